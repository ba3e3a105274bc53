#pragma once
// The settings window's host as a test scripts it: device records by MAC, the
// registered VLANs, and a count of every notice and request the window makes.

#include "support/OutlivesLeftWorkers.h"
#include "registry/CModelInfo.h"
#include "support/FakeNetworkController.h"
#include "switchsettings/IQvzSettingEditorLauncher.h"
#include "switchsettings/IQvzSettingsWindowHost.h"
#include "views/QvzUserDialogs.h"

#include <QHash>
#include <QStringList>

#include <functional>

class FakeSettingsWindowHost : public IQvzSettingsWindowHost
{
public:
    struct Record {
        QString modelName; // as the catalogue names it
        QString treeLabel;
        QString systemName;
        QString serialNumber;
        QString label;
        bool snapShotUse = true;
        int energySaving = 0;
        QString comment;
        QList<CModelPortInfo> ports;
        QMap<unsigned, QList<int>> portVlans;
    };

    IQvzNetworkController *facade = nullptr;
    QHash<QByteArray, Record> records;
    QList<vlanData_t> registered = {vlanData_t{1, 1, QStringLiteral("default"), 0}};
    QList<QList<vlanData_t>> savedVlanLists;
    QStringList calls; // notices and requests, in order
    std::function<void()> onRefill;
    // A registry the label changes also go to (its file saved as the window's is), or none.
    CModelInfo *registry = nullptr;

    Record &record(const QByteArray &mac) { return records[mac]; }

    IQvzNetworkController *SettingsFacade() override { return facade; }
    EModelNameType ModelNameType(const QByteArray &mac) override
    {
        return CAddDeviceInfoManager::getInstance()->getModelNameType(records.value(mac).modelName);
    }
    QString DeviceModelName(const QByteArray &mac) override { return records.value(mac).modelName; }
    QString TreeLabel(const QByteArray &mac) override { return records.value(mac).treeLabel; }
    QString SystemName(const QByteArray &mac) override { return records.value(mac).systemName; }
    QString SerialNumber(const QByteArray &mac) override { return records.value(mac).serialNumber; }
    QString ModelLabel(const QByteArray &mac) override { return records.value(mac).label; }
    bool SnapShotUse(const QByteArray &mac) override { return records.value(mac).snapShotUse; }
    int EnergySaving(const QByteArray &mac) override { return records.contains(mac) ? records.value(mac).energySaving : -1; }
    QString ModelComment(const QByteArray &mac) override { return records.value(mac).comment; }
    void ChangeModelLabel(const QByteArray &mac, const QString &label, const StLabelSaveTell &tell) override
    {
        records[mac].label = label;
        calls << QStringLiteral("ChangeModelLabel");
        // A real registry, when given, keeps the label and saves its file as the window's does.
        if (registry)
            registry->ChangeModelLabel(mac, label, tell);
    }
    void ChangeModelComment(const QByteArray &mac, const QString &comment) override
    {
        records[mac].comment = comment;
        calls << QStringLiteral("ChangeModelComment");
    }
    QList<CModelPortInfo> ModelPortInfo(const QByteArray &mac) override { return records.value(mac).ports; }
    CModelVlanInfo PortVlanInfo(const QByteArray &mac, unsigned port) override
    {
        QList<CModelVlanPortInfo> vlans;
        for (int id : records.value(mac).portVlans.value(port))
            vlans.append(CModelVlanPortInfo(id, VLAN_PORT_KIND_TAGGED));
        return CModelVlanInfo(port, vlans);
    }
    void NotifyPortConnectUpdateRequest() override { calls << QStringLiteral("NotifyPortConnectUpdateRequest"); }
    QList<vlanData_t> RegisteredVlanList() override { return registered; }
    int ReadLabelSettingVlanList(QList<vlanData_t> *list) override
    {
        savedVlanLists.append(*list);
        registered = *list;
        return 0;
    }
    void RefillOtherSwitches() override
    {
        calls << QStringLiteral("RefillOtherSwitches");
        if (onRefill)
            onRefill();
    }
    void DeleteSlaveSettingDialog() override { calls << QStringLiteral("DeleteSlaveSettingDialog"); }
    void EmitDetailDevInfoUpdate() override { calls << QStringLiteral("DetailDevInfoUpdate"); }
    void EmitNetworkStateUpdate() override { calls << QStringLiteral("NetworkStateUpdate"); }
    void EmitNotifyMessageDispRequest() override { calls << QStringLiteral("NotifyMessageDispRequest"); }
    void EmitHistoryMessageDispRequest() override { calls << QStringLiteral("HistoryMessageDispRequest"); }
    void ConfigSaveClicked(QWidget *, const QByteArray &) override { calls << QStringLiteral("ConfigSaveClicked"); }
    void ConfigApplyClicked(QWidget *, const QByteArray &) override { calls << QStringLiteral("ConfigApplyClicked"); }
    void OpenVlanRegistration() override { calls << QStringLiteral("OpenVlanRegistration"); }

    // Last: waits for the workers left to finish that reach this host before any
    // other member goes.
    CQvzOutlivesLeftWorkers m_outlivesLeftWorkers;
};

// Answers the window's editors from a queue: each Run… takes the next answer (a
// confirmed value, or none for a cancelled editor) and records what was asked.
class FakeSettingEditorLauncher : public IQvzSettingEditorLauncher
{
public:
    struct Answer {
        bool confirmed = false;
        QVariant value;
        stMirroringAll mirroring;
        tagVlanData_t tagVlan;
    };
    QList<Answer> answers;
    QStringList asked; // "item <tab>:<id>", "tagVlan <port>", "mirroring"
    int closed = 0;
    // Runs while an editor is "open" (as the nested loop would), before it answers.
    std::function<void()> whileOpen;

    void confirm(const QVariant &value) { answers.append(Answer{true, value, {}, {}}); }
    void cancel() { answers.append(Answer{}); }

    bool RunItemEditor(IQvzSettingEditorWindow &, int tab, int itemId, const nowData_Switch_t &, const nowData_Port_t &,
                       QVariant &value) override
    {
        asked << QStringLiteral("item %1:%2").arg(tab).arg(itemId);
        const Answer answer = next();
        if (answer.confirmed)
            value = answer.value;
        return answer.confirmed;
    }
    bool RunTagVlanDialog(IQvzSettingEditorWindow &, int port, const nowData_Switch_t &, const nowData_Port_t &,
                          tagVlanData_t &entry) override
    {
        asked << QStringLiteral("tagVlan %1").arg(port);
        const Answer answer = next();
        if (answer.confirmed)
            entry = answer.tagVlan;
        return answer.confirmed;
    }
    bool RunMirroringDialog(IQvzSettingEditorWindow &, const stMirroringAll &, stMirroringAll &value) override
    {
        asked << QStringLiteral("mirroring");
        const Answer answer = next();
        if (answer.confirmed)
            value = answer.mirroring;
        return answer.confirmed;
    }
    void CloseOpenEditor() override { ++closed; }

private:
    Answer next()
    {
        if (whileOpen)
            whileOpen();
        return answers.isEmpty() ? Answer{} : answers.takeFirst();
    }
};

// Answers message boxes from a queue (Cancel when empty) and records them.
class FakeSettingsDialogs : public IQvzUserDialogs
{
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    QList<Box> boxes;
    QList<QMessageBox::StandardButton> answers;

    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        boxes.append(Box{title, text, buttons});
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return 0; }
    void OpenUrl(const QUrl &) override {}
};
