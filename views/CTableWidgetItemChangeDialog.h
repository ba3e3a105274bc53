#pragma once
// The small modal popup that edits one value of a table row: a text in a line edit,
// or a device icon chosen in a combo box. It knows nothing about devices: it shows
// what it is given and hands back what the user chose; the caller stores it.
//
// It closes only through its OK and Cancel buttons (Escape, Return and Enter typed at
// the popup itself are dropped), and both accept the dialog: the caller tells them
// apart only by the result of show().

#include "views/ViewShared.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QPushButton;

// One icon a user may give a device.
class CIconItem
{
public:
    CIconItem() = default;
    CIconItem(const QIcon &icon, const QString &path) : m_icon(icon), m_iconPath(path) {}

    QIcon getIcon() const { return m_icon; }
    void setIcon(const QIcon &icon) { m_icon = icon; }
    QString getIconPath() const { return m_iconPath; }
    void setIconPath(const QString &path) { m_iconPath = path; }
    bool getSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    // The file-name part of the path: what a device's label stores as its icon.
    QString getIconName() const;

private:
    QIcon m_icon;
    QString m_iconPath;
    bool m_selected = false;
};
// QList<CIconItem> travels in a QVariant too: Qt declares lists of declared types itself.
Q_DECLARE_METATYPE(CIconItem)

// What the popup edits and with which first value.
class CTableWidgetItemChangeDialogItem
{
public:
    CTableWidgetItemChangeDialogItem() = default;
    // Icon mode takes the value as a QList<CIconItem>, text mode as a QString.
    CTableWidgetItemChangeDialogItem(eEditType type, const QVariant &value, bool black);

    eEditType getEditType() const { return m_editType; }
    void setEditType(eEditType type) { m_editType = type; }
    QString getLineEditText() const { return m_lineEditText; }
    void setLineEditText(const QString &text) { m_lineEditText = text; }
    QList<CIconItem> getComboBoxItem() const { return m_comboBoxItems; }
    void setComboBoxItem(const QList<CIconItem> &items) { m_comboBoxItems = items; }
    bool isBackgroundColorIsBlack() const { return m_black; }
    void setBackgroundColorIsBlack(bool black) { m_black = black; }

private:
    eEditType m_editType = eEditType_Text;
    QString m_lineEditText;
    QList<CIconItem> m_comboBoxItems;
    bool m_black = false;
};

// The popup's form.
class Ui_TableWidgetItemChangeDialog
{
public:
    QLineEdit *lineEdit = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *OK = nullptr;
    QComboBox *comboBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

class CTableWidgetItemChangeDialog : public QDialog
{
    Q_OBJECT

public:
    CTableWidgetItemChangeDialog(const CTableWidgetItemChangeDialogItem &item, const QString &title,
                                 QObject *parent);
    ~CTableWidgetItemChangeDialog() override;

    // Runs the popup modally. True after OK: value holds the chosen CIconItem (icon
    // mode) or the text as typed (text mode). False after Cancel: value untouched.
    bool show(QVariant &value);
    void setResult(bool result) { m_result = result; }
    bool getResult() const { return m_result; }
    void hideAllControl();

    const Ui_TableWidgetItemChangeDialog &form() const { return ui; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_okButtonClicked();
    void on_cancelButtonClicked();

private:
    Ui_TableWidgetItemChangeDialog ui;
    bool m_result = false;
    eEditType m_editType = eEditType_Text;
    QString m_text;
    QList<CIconItem> m_items;
    bool m_black = false;
};
