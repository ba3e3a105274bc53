#pragma once
// The web-access URL of one device: the default address "http://<IP_ADDR>/" or any
// URL, kept in the device's label record (a null text is the default). "<IP_ADDR>"
// stands for the device's address; the window fills it in when it opens the page,
// and opens only what its own check lets through. Application-modal, and gone when
// closed.

#include <QByteArray>
#include <QDialog>
#include <QString>

class CModelInfo;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Ui_AccessBrowseSettingDialog
{
public:
    QRadioButton *radioButton_Default;
    QRadioButton *radioButton_AnyURL;
    QLineEdit *lineEdit_AnyURL;
    QLabel *label;
    QPushButton *settingOK;
    QPushButton *settingCancel;

    void setupUi(QDialog *dialog);
};

enum BROWSESETTING_STRING_E {
    BROWSESETTING_STRING_TITLE = 0,
    BROWSESETTING_STRING_DEFAULT_URL = 1,
    BROWSESETTING_STRING_ANY_URL = 2,
    BROWSESETTING_STRING_NOTE = 3,
};

// The longest URL kept.
constexpr int kQvzAccessUrlMaxLength = 200;
// A URL as it is stored: as typed, control characters (line breaks among them) taken
// out, at most kQvzAccessUrlMaxLength characters.
QString QvzSanitiseAccessUrl(const QString &typed);

class CQVZAccessBrowseSetting : public QDialog
{
    Q_OBJECT
public:
    // `address`: the device's address text as the opener knows it (kept, not shown).
    CQVZAccessBrowseSetting(QWidget *parent, CModelInfo *registry, const QByteArray &mac, const QString &address);

    static QString getDispString(BROWSESETTING_STRING_E id);

    QByteArray Mac() const { return m_mac; }
    const Ui_AccessBrowseSettingDialog &Form() const { return ui; }

public slots:
    void onSettingOkSlot();
    void onSettingCancelSlot();
    void onSelectDefaultUrl(bool checked);
    void onSelectAnyUrl(bool checked);

private:
    void Choose(bool any);

    Ui_AccessBrowseSettingDialog ui;
    CModelInfo *m_registry;
    QByteArray m_mac;
    QString m_address;
};
