#pragma once
// What the per-agent dialogs (the agent settings dialog and the IP address,
// firmware update and CONFIG dialogs it opens) need of the registry, the snapshot
// store and the main window. The main window answers with one line each; tests
// answer with a fake. The device-access facade is handed to the dialogs beside it,
// as IQvzNetworkController.
//
// GUI thread only: every dialog runs modally on it.

#include "catalog/CAddDeviceInfoManager.h"
#include "registry/LabelSaveTell.h"

#include <QByteArray>
#include <QString>

class QWidget;

class IQvzAgentDialogsHost
{
public:
    virtual ~IQvzAgentDialogsHost() = default;

    // ---- The registry's records of one agent (empty texts for an unknown MAC) ----
    // The name the tree shows: the label, or the system name without one.
    virtual QString TreeLabel(const QByteArray &mac) = 0;
    virtual QString FirmwareRevision(const QByteArray &mac) = 0;
    virtual QString SystemName(const QByteArray &mac) = 0;
    virtual EModelNameType ModelNameType(const QByteArray &mac) = 0;
    // 0: the agent takes firmware by bulk transfer; 1: it does not; 2: no revision.
    virtual int JudgeBulkTransfer(const QString &revision, const QByteArray &mac) = 0;
    // The user's label; a change is written to the label-setting file only when it
    // differs, and not at all for an agent without a label record. The change is kept
    // in memory at once; the file is written on the save queue and `tell` hears how
    // that went (nothing when no save was made).
    virtual QString ModelLabel(const QByteArray &mac) = 0;
    virtual void ChangeModelLabel(const QByteArray &mac, const QString &label, const StLabelSaveTell &tell) = 0;
    // The user's comment kept with the snapshot (empty when none).
    virtual QString ModelComment(const QByteArray &mac) = 0;
    virtual void ChangeModelComment(const QByteArray &mac, const QString &comment) = 0;
    // The address of the device record.
    virtual void SetModelDataIpAddr(const QByteArray &mac, const QString &ip) = 0;
    // Asks the registry to read the devices' details again.
    virtual void UpdateRequestModelDetailInfo() = 0;
    // The last CONFIG imported into the agent: local time "yyyy/MM/dd hh:mm:ss" and path.
    virtual void ChangeConfigApplyInfo(const QByteArray &mac, const QString &time, const QString &file) = 0;

    // ---- The main window's notices to its views ----
    virtual void EmitDetailDevInfoUpdate() = 0;
    virtual void EmitNetworkStateUpdate() = 0;
    virtual void EmitNotifyMessageDispRequest() = 0;
    virtual void EmitHistoryMessageDispRequest() = 0;
    // The agent's address changed (null text: unknown, e.g. DHCP); the keep-alive
    // pings follow it.
    virtual void EmitIpAddrSettingChange(const QByteArray &mac, const QString &ip) = 0;

    // ---- The tools' system-name dialog ----
    // Runs it modally for the agent over `parent`; the confirmed new name, or the
    // name it started with when the user cancelled.
    virtual QString RunSystemNameDialog(QWidget *parent, const QByteArray &mac) = 0;
};
