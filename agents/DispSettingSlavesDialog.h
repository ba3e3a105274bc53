#pragma once
// The agent list's display settings: ten check boxes, one per optional column (in
// the order of the ten display flags), OK applies them, Cancel and the close button
// change nothing, Escape is ignored.

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QPushButton;

class DispSettingSlavesDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFlagCount = 10;
    // `flags`: the ten display flags, only read here. `apply` receives the ten check
    // states when OK is pressed, before the dialog ends with Accepted.
    DispSettingSlavesDialog(const bool *flags, QWidget *parent,
                            std::function<void(const bool *)> apply = std::function<void(const bool *)>());

    QCheckBox *CheckBox(int index) const { return m_boxes.at(static_cast<size_t>(index)); }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::array<QCheckBox *, kFlagCount> m_boxes{};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    std::function<void(const bool *)> m_apply;
};
