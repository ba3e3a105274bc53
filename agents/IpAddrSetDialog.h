#pragma once
// The IP address dialog of one agent: the address obtained by DHCP, or a fixed
// address and mask typed into four octet fields each. OK sends the setting through
// the facade and reports the outcome in a box; a failure keeps the dialog open with
// what was typed. The VLAN number the setting belongs to goes back unchanged.
//
// GUI thread only. The setting goes out from a pooled worker, as the user's request
// (before the monitor's polls of the agent): the dialog keeps answering while the agent
// is silent, OK off until the agent answered, so one OK sends once. Cancel and Escape
// end the wait at once: the dialog closes rejected, the setting sends no further
// attempt, a late answer shows nothing and announces nothing (the monitor shows the
// address the agent reports), and a setting that may have reached the agent is told.

#include "common/QvzRequestSender.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class IQvzAgentDialogsHost;
class IQvzNetworkController;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class ipaddrsetdialog : public QDialog
{
    Q_OBJECT

public:
    // `mac`: the agent's six bytes; `dhcp`, `address`, `mask`: its setting as read.
    ipaddrsetdialog(const unsigned char *mac, bool dhcp, const QString &address, const QString &mask, int vlanNumber,
                    IQvzAgentDialogsHost &host, IQvzNetworkController &facade, QWidget *parent = nullptr);
    ~ipaddrsetdialog() override;

    // Sends the setting as typed; the outcome is shown once the agent answers: on
    // success the dialog closes accepted, a refusal or failure warns and keeps it open.
    void SetIpAddr();
    // The setting sent and not yet answered.
    bool ChangeOut() const { return m_requests.Pending() > 0; }
    // Enables or disables the eight octet fields; their texts stay.
    void DispIPAddressSetting(bool enable);
    // The key handling of an octet field; true when the key was consumed.
    bool on_lineEditIpSubnet_KeyPress(QObject *watched, QEvent *event);

    // The fields of the open dialog, in order 1 to 4 (one dialog at a time is open).
    QList<QLineEdit *> IPAddrLineEditList;
    QList<QLineEdit *> SubnetLineEditList;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_okbtn_clicked();
    void on_radioButtonDHCP_toggled(bool checked);
    void on_radioButtonNoDHCP_toggled(bool checked);
    void on_lineEditIpSubnet_textChanged(const QString &text);

private:
    void BuildForm();
    // The widget before or after `from` in the focus order that can take focus.
    QWidget *FocusNeighbour(QWidget *from, bool forward) const;
    void ChangeAnswered(const QString &address, quint32 result);

    IQvzAgentDialogsHost &m_host;
    IQvzNetworkController &m_facade;
    QByteArray m_mac;
    int m_vlanNumber;

    QGroupBox *groupBoxIPAddressSet = nullptr;
    QRadioButton *radioButtonDHCP = nullptr;
    QRadioButton *radioButtonNoDHCP = nullptr;
    QLabel *label_2 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    // Last member: it goes first, so no answer arrives to a dialog being taken down.
    CQvzRequestSender m_requests;
};
