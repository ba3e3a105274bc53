#pragma once
// The settings of one agent: its label and comment, its system name, its IP
// address, its firmware (from a file on the computer) and its CONFIG (import and
// export), and, shown but not changeable, whether it takes part in snapshots. Which
// groups appear depends on the agent's model in the catalogue and, for the firmware
// and system-name groups, on its firmware revision.
//
// Everything it changes is stored at once through the host (registry and snapshot
// store); closing changes nothing. For the switch settings window of the JXQ4610
// family the main window keeps one hidden: it hosts that window's firmware update
// (on_pushButtonUpdate_clicked_JXQ4700) and the update's progress.
//
// GUI thread only. NotifyStatusFWUpdate may be emitted from any thread: it reaches
// UpdateStatusFW queued.

#include "FirmUpdateDialog.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzRequestSender.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

class IQvzAgentDialogsHost;
class IQvzNetworkController;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SlaveSettingDialog : public QDialog
{
    Q_OBJECT

public:
    SlaveSettingDialog(const QByteArray &mac, EModelNameType modelType, bool snapshotUse, IQvzAgentDialogsHost &host,
                       IQvzNetworkController &facade, QWidget *parent = nullptr);
    ~SlaveSettingDialog() override;

    QByteArray Mac() const { return m_mac; }
    EModelNameType ModelNameType() const { return m_modelType; }
    bool SnapshotUse() const { return m_snapshotUse; }
    // The firmware update dialog held now (null when none).
    firmupdatedialog *FirmwareUpdateDialog() const { return m_fwDialog; }

    // Fills the IP address field from the agent; with `store` a successfully read
    // address is also stored in the registry and announced.
    // Asks the agent for its address; the field shows it (and, with store, the
    // registry takes it) once the agent has answered.
    void lineEditIPAddress_SetIpAddr(bool store);
    // Address reads sent and not yet answered.
    int RequestsOut() const { return m_requests.Pending(); }

signals:
    // Bytes of the firmware file transferred so far, or -1 when the transfer failed
    // or was cancelled.
    void NotifyStatusFWUpdate(int TransferredFWSize);

public slots:
    void UpdateStatusFW(int TransferredFWSize);
    // Also ends the wait for the address setting behind the IP button.
    void reject() override;
    // The switch settings window's firmware update of `macAddr` over `parent`; the
    // same firmware dialog runs again on the next request.
    void on_pushButtonUpdate_clicked_JXQ4700(QPointer<QWidget> parent, QByteArray macAddr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pushButtonUpdate_clicked();
    void on_lineEdit_ModelLabel_changed();
    void on_lineEdit_ModelComment_changed();
    void on_pushButtonConfigSave_clicked();
    void on_pushButtonConfigApply_clicked();
    void on_pushButtonSetSwitchName_clicked();
    void on_pushButtonIPSetting_clicked();

private:
    void BuildForm();
    // Hides a group and fixes the dialog's height without it.
    void HideGroup(QGroupBox *group);
    const unsigned char *RawMac() const { return reinterpret_cast<const unsigned char *>(m_mac.constData()); }
    void IpAddrAnswered(bool store, quint32 rc, const QString &address);

    IQvzAgentDialogsHost &m_host;
    IQvzNetworkController &m_facade;
    QByteArray m_mac;
    EModelNameType m_modelType;
    QPointer<firmupdatedialog> m_fwDialog;
    QString m_formTitle;
    bool m_snapshotUse;

    QCheckBox *checkBoxSnapshotUse = nullptr;
    QLabel *label = nullptr;
    QGroupBox *groupBox = nullptr;
    QLineEdit *lineEdit_ModelLabel = nullptr;
    QLineEdit *lineEdit_ModelComment = nullptr;
    QGroupBox *groupBoxSwitchNameSet = nullptr;
    QLineEdit *lineEditSwitchName = nullptr;
    QPushButton *pushButtonSetSwitchName = nullptr;
    QGroupBox *groupBoxIPAddressSet = nullptr;
    QLineEdit *lineEditIPAddress = nullptr;
    QPushButton *pushButtonDispIPSetting = nullptr;
    QGroupBox *groupBoxFirmware1 = nullptr;
    QPushButton *pushButtonUpdate = nullptr;
    QGroupBox *groupConfig = nullptr;
    QPushButton *pushButtonConfigApply = nullptr;
    QPushButton *pushButtonConfigSave = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    // Last member: it goes first, so no answer arrives to a dialog being taken down.
    CQvzRequestSender m_requests;
};
