#pragma once
// The confirmation before the network's connection state is saved as the snapshot.
// Accepted: the window asks the snapshot store to save, passing GetUpdateConnectState.

#include <QDialog>

class QDialogButtonBox;
class QLabel;

class SnapshotSaveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SnapshotSaveDialog(QWidget *parent = nullptr);

    // Whether the terminals are read again before the save. The form offers no
    // control for it, so it stays false.
    bool GetUpdateConnectState() const { return m_updateConnectState; }

public slots:
    void accept() override;
    void on_checkBoxUpdateConnectState_clicked(bool checked) { m_updateConnectState = checked; }

private:
    bool m_updateConnectState = false;
    QLabel *m_label = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
