/*
 * Feeds an editor from public fields that a test can assign at any time, because the getters read
 * them afresh on each call. Requests that would change something are only counted or stored, so
 * the test checks the recording fields afterwards. The fields don't follow one another: a change
 * to the VLAN list moves neither the trunk list nor the proposed ID.
 */
#pragma once
// A settings window for the editors under test, answering from fields: an 8-port
// JXQ4700-8G with three registered VLANs besides the default one, port 3 selected.

#include "switchsettings/IQvzSettingEditorWindow.h"

#include <QHash>
#include <QPair>
#include <QSet>

inline vlanData_t editorVlan(int registNum, int vlanId, const QString &name, int joined = 0)
{
    return vlanData_t{registNum, vlanId, name, joined};
}

// Default first, then by VLAN ID, as the window keeps its working list.
inline QList<vlanData_t> editorVlans()
{
    // Registration numbers run 1, 3, 4, 2 while the VLAN IDs rise 1, 10, 20, 30, so code that
    // confuses position, number and ID picks a different VLAN.
    return {editorVlan(1, 1, QStringLiteral("default")), editorVlan(3, 10, QStringLiteral("audio")),
            editorVlan(4, 20, QStringLiteral("control")), editorVlan(2, 30, QStringLiteral("video"))};
}

class FakeEditorWindow : public IQvzSettingEditorWindow
{
public:
    int maxPort = 8;
    int port = 3;
    int frameCounters = 5;
    int dispType = 0;
    EModelNameType model = MODELNAME_JXQ4700_8G;
    QList<vlanData_t> vlans = editorVlans();
    QList<vlanData_t> trunk;
    QSet<unsigned> linked;
    // Returned as it stands by searchMostSmallVlanId, which doesn't search vlans for a free ID.
    int proposal = 101;
    QList<QList<vlanData_t>> deleteLists;
    int registrationOpened = 0;
    QList<QByteArray> others;
    int othersRefreshed = 0;
    // Per other switch: the VLANs its ports use and the port record the registry holds.
    QHash<QByteArray, QPair<QList<vlanData_t>, nowData_Port_t>> otherTagVlans;
    QString sysName = QStringLiteral("core-switch");
    QString modelName = QStringLiteral("JXQ4700-8G");
    QString serial = QStringLiteral("SN0042");
    QString label = QStringLiteral("Rack A");
    QString comment = QStringLiteral("stage left");
    int energySaving = 0;

    // The copy is taken once, after the member initialisers have filled vlans, so trunk starts
    // with IDs 10, 20 and 30. A test that replaces vlans later must set trunk too.
    FakeEditorWindow()
    {
        // The JXQ4700 trunk list: the working list without the default VLAN.
        trunk = vlans.mid(1);
    }

    int getSettingSwitchMaxPort() override { return maxPort; }
    QList<vlanData_t> getVlanList() override { return vlans; }
    QList<vlanData_t> getTrunkVlanList() override { return trunk; }
    QString SettingWindowTitle() override { return QStringLiteral("スイッチの設定 - core-switch"); }
    QWidget *SettingWindowWidget() override { return nullptr; }
    void OpenVlanRegistrationAndClose() override { ++registrationOpened; }
    // The length is passed because the first byte is zero: read as a C string, the address would
    // come out empty.
    QByteArray getSettingMacAddr() const override { return QByteArray("\x00\x11\x22\x33\x44\x55", 6); }
    int getSettingPort() const override { return port; }
    int getSettingSwitchMaxFrameCounter() const override { return frameCounters; }
    EModelNameType getSettingModel() const override { return model; }
    int getDispModelType(const QByteArray &) override { return dispType; }
    bool isPortLinkup(unsigned p) override { return linked.contains(p); }
    int searchMostSmallVlanId() const override { return proposal; }
    void setDeleteVlanList(const QList<vlanData_t> &list) override { deleteLists.append(list); }
    QList<QByteArray> getOtherJXQ4700MacAddr() const override { return others; }
    void updateOtherJXQ4700MacAddr() override { ++othersRefreshed; }
    int getPortMax_OtherSw(const QByteArray &) override { return 8; }
    bool getTagVlanInf(const QByteArray &mac, int *maxPort, nowData_Port_t *portData,
                       QList<vlanData_t> &list) override
    {
        // The caller must pass in 8, the count getPortMax_OtherSw reports; otherwise, or for an
        // unknown switch, both outputs stay untouched.
        if (!otherTagVlans.contains(mac) || *maxPort != 8)
            return false;
        const auto &facts = otherTagVlans.value(mac);
        // Adds to whatever the caller's list already holds, whereas the port record is
        // overwritten.
        list.append(facts.first);
        *portData = facts.second;
        return true;
    }
    QString SettingSwitchSysName() override { return sysName; }
    QString SettingSwitchModelName() override { return modelName; }
    QString SettingSwitchSerialNumber() override { return serial; }
    QString SettingSwitchLabel() override { return label; }
    QString SettingSwitchComment() override { return comment; }
    int SettingSwitchEnergySaving() override { return energySaving; }
};
