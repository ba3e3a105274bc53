#pragma once
// The system-name dialog of one agent switch: back to the switch's default name
// (model name and serial number joined by "_") or any text of up to 63 printable
// ASCII characters without "?". The name is written through the facade, read back to
// confirm it, and the outcome shown in a box; the opener reads GetSysName afterwards.
// The write and its read-back go out from a worker, as the user's requests (before the
// monitor's polls of the switch): the dialog keeps answering while the switch is
// silent, OK off until the switch answered, so one OK sends once. Cancel and Escape end
// the wait at once: the dialog closes rejected, the request sends no further attempt,
// a late answer shows nothing, and a change that may have reached the switch is told.

#include "common/QvzRequestSender.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class CModelInfo;
class IQvzNetworkController;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class Ui_SysNameSettingDialog
{
public:
    QGroupBox *groupBoxSwitchNameSet;
    QRadioButton *radioButton_Default;
    QRadioButton *radioButton_Any;
    QLineEdit *lineEditSwitchName;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog);
};

// What the name field accepts: 0 to 63 printable ASCII characters, "?" excepted.
extern const char *const kQvzSysNamePattern;

class CSSysNameSettingDialog : public QDialog
{
    Q_OBJECT
public:
    // `registry` gives the current name and the tree label of the title; without one
    // (or for an unknown MAC) both are empty.
    CSSysNameSettingDialog(IQvzNetworkController &facade, const QByteArray &mac, CModelInfo *registry = nullptr,
                           QWidget *parent = nullptr);

    QString GetSysName() const { return m_sysName; }
    const Ui_SysNameSettingDialog &Form() const { return ui; }
    // The change sent and not yet answered.
    bool ChangeOut() const { return m_requests.Pending() > 0; }

signals:
    // After a confirmed change: the detail view and the history list are to be redrawn.
    void NotifyDetailDevInfoUpdate();
    void NotifyHistoryMessageDispRequest();

public slots:
    void on_okbtn_clicked();
    void reject() override;
    void on_radiobutton_Default_checked(bool checked);
    void on_radiobutton_Any_checked(bool checked);

private:
    void Finish(bool succeeded);
    void ChangeAnswered(const QString &name, quint32 result, const QByteArray &readBack);
    void ApplyRadioRule();
    QString CurrentName() const;

    Ui_SysNameSettingDialog ui;
    IQvzNetworkController &m_facade;
    CModelInfo *m_registry;
    QByteArray m_mac;
    QString m_sysName;
    // Last member: it goes first, so no answer arrives to a dialog being taken down.
    CQvzRequestSender m_requests;
};
