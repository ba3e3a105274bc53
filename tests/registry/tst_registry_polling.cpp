// Switch information polling: the common information, the per-port state, the traffic
// counters, the setting and stack information, other VRMP managers and the agent-list
// read, each against the scriptable facade, with the values they store.

#include "RegistryFixture.h"
#include "registry/QvzStatusDecoders.h"
#include "support/OnWorker.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace RegistryTest;

namespace {

using FanMap = QMap<int, int>;

// Passed by address to every polling call here. Two tests leave the stop flag set (a failing
// common pass and the stopped detail pass), so init() has to clear it before each test row.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_restart{false};

// Builds a setting-information reply in which all 13 words are zero except those listed, so a test
// switches on just the feature it needs: {{3, 7}} gives word 3 the value 7 and leaves the other
// twelve at 0. The index is not checked and must lie in 0 to 12.
stSettingInfoRep Setting(std::initializer_list<std::pair<int, quint32>> words)
{
    stSettingInfoRep rep;
    for (int i = 0; i < 13; ++i)
        rep.settingValues[i] = ExtFuncIntegerValue(0);
    for (const auto &w : words)
        rep.settingValues[w.first] = ExtFuncIntegerValue(w.second);
    return rep;
}

// One "status-port-all" attribute of one unit: unit id and port words.
std::list<stStatusPortAllRep> PortAll(int unitId, const QList<quint32> &words, int announcedBlocks = 1,
                                      int announcedWords = -1)
{
    stStatusPortAllRep rep;
    rep.firstValue = ExtFuncIntegerValue(1);
    rep.secondValue = ExtFuncIntegerValue(0);
    // The announced entry count is one more than the announced blocks, so the default of 1 is sent
    // as 2. The reply carries exactly one block whatever is announced.
    rep.entryCount = ExtFuncIntegerValue(announcedBlocks + 1);
    rep.fourthValue = ExtFuncIntegerValue(0);
    rep.headerValueCount = ExtFuncIntegerValue(1);
    stStatusPortAllUnitBlock block;
    block.unitId = ExtFuncIntegerValue(unitId);
    block.unitValueCount = ExtFuncIntegerValue(0);
    // A negative argument means the honest count. A caller that passes a number can announce more
    // words than the block carries, which is how the short-block case is made.
    block.portWordCount = ExtFuncIntegerValue(announcedWords < 0 ? words.size() : announcedWords);
    for (quint32 w : words)
        block.portWords.append(ExtFuncIntegerValue(static_cast<qint32>(w)));
    rep.blocks.append(block);
    return {rep};
}

// Attribute-0 word: speed code, link state, port type.
quint32 LinkWord(quint32 speedCode, quint32 linkState, quint32 type)
{
    // The speed starts at bit 25, the link state at bit 16 and the type fills the low 16 bits:
    // LinkWord(7, 17, 5) is 0x0E000000 | 0x00110000 | 5 = 0x0E110005. Nothing is masked, so a link
    // state of 512 or more, or a type above 0xFFFF, would run into the field above it.
    return (speedCode << 25) | (linkState << 16) | type;
}

// Makes the search answer from which the registry creates a record with a model and a port count.
// The MAC must hold at least 6 bytes, since exactly 6 are copied. The reply is zeroed first, so
// fields not set here are 0, and qstrncpy cuts a long model name but still terminates it.
StSearchReply Reply(const QByteArray &mac, const char *model, quint32 ports)
{
    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    qstrncpy(reply.modelName, model, sizeof reply.modelName);
    reply.portCount = ports;
    return reply;
}

// Builds the one-request traffic reply for one unit. Each tuple is port, received, sent, in that
// order: (1, 100, 200) becomes counter kind 3 with 100 and kind 4 with 200, which the poll must
// store as Rx 100 and Tx 200.
stStatusPortAllV2AttributeId4Rep Counters(int unit, const QList<std::tuple<int, qint64, qint64>> &ports)
{
    stStatusPortAllV2AttributeId4Rep rep;
    rep.firstValue = ExtFuncIntegerValue(1);
    rep.secondValue = ExtFuncIntegerValue(0);
    rep.unitCount = ExtFuncIntegerValue(1);
    stStatusPortALLV2Id4SEQ1 u;
    u.unitNumber = ExtFuncIntegerValue(unit);
    u.portCount = ExtFuncIntegerValue(ports.size());
    for (const auto &p : ports) {
        stStatusPortALLV2Id4SEQ2 port;
        port.portNumber = ExtFuncIntegerValue(std::get<0>(p));
        port.counterCount = ExtFuncIntegerValue(2);
        stStatusPortALLV2Id4SEQ3 rx;
        rx.counterKind = ExtFuncIntegerValue(3);
        rx.counterValue = ExtFuncIntegerValue(std::get<1>(p));
        stStatusPortALLV2Id4SEQ3 tx;
        tx.counterKind = ExtFuncIntegerValue(4);
        tx.counterValue = ExtFuncIntegerValue(std::get<2>(p));
        port.counters = {rx, tx};
        u.ports.append(port);
    }
    rep.units.append(u);
    return rep;
}

} // namespace

// The alias is needed here because the comma in QMap<int, int> would split the macro's argument in
// two.
Q_DECLARE_METATYPE(FanMap)

class TestRegistryPolling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commonInfoFans_data();
    void commonInfoFans();
    void commonInfoChangesOnlyWhatDiffers();
    void commonInfoTellsTheTreeOnlyOfANewSerialNumber_data();
    void commonInfoTellsTheTreeOnlyOfANewSerialNumber();
    void commonInfoFailures_data();
    void commonInfoFailures();
    void peripheralsInOneExtendedRequest();
    void detailPerPortRequests();
    void detailFromStatusPortAll();
    void detailPoeStates_data();
    void detailPoeStates();
    void detailWithAFailedStatusPortAllRemovesPorts();
    void detailComboAndSfp();
    void detailStopsAfterTheCurrentRequest();
    void bandwidthPerPort();
    void bandwidthInOneRequest();
    void bandwidthRereadsANanPower();
    void stackInformation();
    void otherVrmpManagers();
    void duplicateMapNeedsARecord();
    void agentListRead();

private:
    // Created in init() and destroyed in cleanup(), which Qt Test runs around each data row, so no
    // record, scripted device or host counter passes from one row to the next.
    std::unique_ptr<Fixture> m_f;
};

// The time scale belongs to the whole process, not to a fixture. A test that raises it has to put
// it back to 1 percent, or the tests after it run with the longer waits.
void TestRegistryPolling::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryPolling::init()
{
    g_stop = false;
    g_restart = false;
    m_f.reset(new Fixture);
}

void TestRegistryPolling::cleanup()
{
    m_f.reset();
}

// The map goes from fan number to speed, and the second column is how many fans must be stored.
// With fan 1 at -1 the expected count is 0 although fan 2 would answer 3100: the fans are taken in
// order, and the first one refused ends the list.
void TestRegistryPolling::commonInfoFans_data()
{
    QTest::addColumn<FanMap>("rpm");
    QTest::addColumn<int>("fans");
    QTest::newRow("fans 1 and 2, fan 3 rejected") << FanMap{{1, 3000}, {2, 3100}} << 2;
    QTest::newRow("fan 1 not supported") << FanMap{{1, -1}, {2, 3100}} << 0;
    QTest::newRow("sixteen fans at most") << [] {
        FanMap m;
        // Offers 40 fans at 1001 to 1040 rpm, so the list of 16 can only come from the poll's own
        // limit and not from a fan that refuses.
        for (int i = 1; i <= 40; ++i)
            m.insert(i, 1000 + i);
        return m;
    }() << 16;
}

void TestRegistryPolling::commonInfoFans()
{
    QFETCH(FanMap, rpm);
    QFETCH(int, fans);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(1);
    FakeNetworkController::Device d;
    d.fanRpm = rpm;
    d.temperature = 41;
    m_f->facade.SetDevice(mac, d);
    // The pass returns 0 in all three rows: a fan that does not exist ends the fan list but is not
    // a failure of the pass.
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    CModelDetailInfo detail;
    r.GetModelDetailInfo(mac, detail);
    // One unit with number 1 and its temperature is stored even when no fan was found, so an empty
    // fan list does not suppress the unit.
    QCOMPARE(detail.GetPeripheralInfoAll().size(), 1);
    const stPeripheralInfo unit = detail.GetPeripheralInfoAll().at(0);
    QCOMPARE(unit.UnitId, 1);
    QCOMPARE(unit.Temperature, 41);
    QCOMPARE(unit.FanList.size(), fans);
    // The guard keeps at(0) off an empty list, which is what the row without a supported fan
    // produces. The first entry must be fan 1: 3000 in the first row, 1001 in the last.
    if (fans > 0)
        QCOMPARE(unit.FanList.at(0).Rpm, rpm.value(1));
}

// One long sequence on the same fixture, in which each pass is judged against what the passes
// before it stored. The order of the steps matters: the second and third passes compare with the
// time stamp of the first, and the label file is removed once in between so that its presence
// shows a new write.
void TestRegistryPolling::commonInfoChangesOnlyWhatDiffers()
{
    CModelInfo &r = *m_f->registry;
    // An access point of the maker's own with colour variants: its label follows the colour.
    const QByteArray mac = Mac(2, true);
    FakeNetworkController::Device d;
    d.fanRpm = {{1, 3000}};
    // The letter after "S2" decides the colour variant expected below: S2W00001 leads to JQZ512_W,
    // and the later S2B00002 to JQZ512_B.
    d.serial = "S2W00001";
    m_f->facade.SetDevice(mac, d);
    // The model name must be in the record before the pass, because the colour name is that model
    // name with the colour's letter added.
    r.SetModelDataModelName(mac, QStringLiteral("JQZ512"));
    r.SetLabelSettingDefaultModelName(mac, QStringLiteral("JQZ512"));
    m_f->host.Select(mac);

    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->host.IpChanges().size(), 1); // the first address read is announced
    QCOMPARE(m_f->host.IpChanges().at(0).second, QStringLiteral("192.168.0.10"));
    QCOMPARE(m_f->host.detailUpdates.load(), 1);
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 1);
    CModelDataInfo first;
    r.GetModelDataInfo(mac, first);
    QCOMPARE(first.GetSysName(), QStringLiteral("switch"));
    QCOMPARE(first.GetColorModelName(), QStringLiteral("JQZ512_W"));
    QVERIFY(first.GetUpdateTime().isValid());
    CModelLabelInfo label;
    r.GetModelLabelInfo(mac, label);
    QCOMPARE(label.GetColorModelName(), QStringLiteral("JQZ512_W"));
    QVERIFY(QFile::exists(CModelInfo::LabelSettingFilePath()));

    // The same answers again: nothing changes, not even the time; nothing is written.
    QFile::remove(CModelInfo::LabelSettingFilePath());
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    CModelDataInfo second;
    r.GetModelDataInfo(mac, second);
    QCOMPARE(second.GetUpdateTime(), first.GetUpdateTime());
    QCOMPARE(m_f->host.IpChanges().size(), 1);
    // The file was deleted just before this pass, so its absence proves that the pass did not
    // write it again.
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath()));

    // Only the system name: stored and stamped, the detail and the label untouched.
    m_f->facade.Edit(mac, [](FakeNetworkController::Device &dev) { dev.systemName = "renamed"; });
    QTest::qWait(2); // a later time stamp
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    CModelDataInfo third;
    r.GetModelDataInfo(mac, third);
    QCOMPARE(third.GetSysName(), QStringLiteral("renamed"));
    // The strict comparison needs the wait above; two passes within one clock tick could carry
    // equal stamps although the record was stored again.
    QVERIFY(third.GetUpdateTime() > first.GetUpdateTime());
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath()));

    // Another serial number: another colour, reaching the label and its file.
    m_f->facade.Edit(mac, [](FakeNetworkController::Device &dev) { dev.serial = "S2B00002"; });
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    r.GetModelLabelInfo(mac, label);
    QCOMPARE(label.GetColorModelName(), QStringLiteral("JQZ512_B"));
    QVERIFY(QFile::exists(CModelInfo::LabelSettingFilePath()));

    // A switch that reports "@" for its serial number: a repeated pass is no change.
    const QByteArray noSerial = Mac(20);
    // A copy of the first device with only the serial number replaced, so the name, address and
    // fans are ordinary answers and a second stamp could be blamed on "@" alone.
    FakeNetworkController::Device at = d;
    at.serial = "@";
    m_f->facade.SetDevice(noSerial, at);
    r.SetModelDataModelName(noSerial, QStringLiteral("JXQ4700-8G"));
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, noSerial), 0);
    CModelDataInfo before;
    r.GetModelDataInfo(noSerial, before);
    // Without this pause a wrongly renewed stamp could equal the old one, and the check below
    // would pass for the wrong reason.
    QTest::qWait(2);
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, noSerial), 0);
    CModelDataInfo after;
    r.GetModelDataInfo(noSerial, after);
    QCOMPARE(after.GetUpdateTime(), before.GetUpdateTime());

    // A MAC the registry does not hold gets a complete record.
    const QByteArray fresh = Mac(3);
    // Storing the detail creates the record when there is none. The last argument, 2, must come
    // back as the link aggregation type, and the creation counts as a change, so the record is
    // stamped.
    r.SetModelDataSwDetailInfo(fresh, QStringLiteral("new"), QStringLiteral("10.0.0.3"), QStringLiteral("S9"),
                               QStringLiteral("Rev.1"), 1, {}, 2);
    CModelDataInfo created;
    r.GetModelDataInfo(fresh, created);
    QCOMPARE(created.GetSysName(), QStringLiteral("new"));
    QCOMPARE(created.GetModelDetailInfo().GetSerialNumber(), QStringLiteral("S9"));
    QCOMPARE(created.GetModelDetailInfo().GetLinkAggregationType(), 2);
    QVERIFY(created.GetUpdateTime().isValid());
    QCOMPARE(r.GetSwCommonFanStatus(&g_stop, &g_restart, fresh), 0);
}

void TestRegistryPolling::commonInfoTellsTheTreeOnlyOfANewSerialNumber_data()
{
    // What the switch answers anew at its next read, and whether the tree, which names
    // a switch by its serial number, is told of it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("notices");
    QTest::newRow("the same answers again") << QString() << 0;
    QTest::newRow("another serial number") << QStringLiteral("serial") << 1;
    QTest::newRow("another system name") << QStringLiteral("name") << 0;
    QTest::newRow("another address") << QStringLiteral("ip") << 0;
    QTest::newRow("another firmware revision") << QStringLiteral("revision") << 0;
}

// Each row changes one answer between two passes and counts the tree's notices over both. The
// count is never reset, so the first pass accounts for 1 and the total is 1 plus the row's number:
// 2 for another serial number, 1 for another name, address or revision.
void TestRegistryPolling::commonInfoTellsTheTreeOnlyOfANewSerialNumber()
{
    // A network of thousands read again after a break answers as before: no notice
    // reaches the tree for a record that did not change in what it shows.
    QFETCH(QString, change);
    QFETCH(int, notices);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(4);
    m_f->facade.SetDevice(mac, FakeNetworkController::Device());
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
    // Only this exact notice text is counted. Other notices, such as one for a changed address,
    // may arrive as well and must not disturb the number.
    auto told = [this] {
        const auto all = m_f->host.network.read(m_f->host.network.notifications);
        return static_cast<int>(std::count_if(all.cbegin(), all.cend(), [](const QPair<unsigned, QString> &n) {
            return n.second == QLatin1String("Switch Detail Update.");
        }));
    };
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(told(), 1); // the first serial number read
    m_f->facade.Edit(mac, [&change](FakeNetworkController::Device &d) {
        if (change == QLatin1String("serial"))
            d.serial = "S000002";
        else if (change == QLatin1String("name"))
            d.systemName = "renamed";
        else if (change == QLatin1String("ip"))
            d.ip = "192.168.0.11";
        else if (change == QLatin1String("revision"))
            d.revision = "Rev.2.00.00";
    });
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(told(), 1 + notices);
}

// Each request of the common pass fails in turn, so no step can have its error swallowed. The
// additional GetFanRpm row uses another code, because a refused fan is normally just the end of
// the list, while this reply has to fail the pass.
void TestRegistryPolling::commonInfoFailures_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<quint32>("code");
    for (const char *request : {"GetSystemName", "GetIPAddress", "GetSerialNumber", "GetFirmwareRevision",
                                "GetEnergySaving", "GetFanStatus", "GetFanRpm", "GetTemperature",
                                "GetLingAggregationType"})
        QTest::newRow(request) << QString::fromLatin1(request) << 0x50000002u;
    QTest::newRow("GetFanRpm refused reply") << "GetFanRpm" << 0x50000004u;
}

void TestRegistryPolling::commonInfoFailures()
{
    QFETCH(QString, request);
    QFETCH(quint32, code);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(4);
    FakeNetworkController::Device d;
    // Fan 1 exists, so the pass has a fan to ask about when the failure is set on GetFanRpm.
    d.fanRpm = {{1, 3000}};
    m_f->facade.SetDevice(mac, d);
    m_f->facade.Fail(request, code);
    m_f->host.Select(mac);
    // The code is written as eight upper-case hexadecimal digits padded with zeros, so 0x50000002
    // becomes "50000002". Only the number goes through toUpper; the "0x" before it stays in lower
    // case in the pattern.
    const QString hex = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
    // This is a check and not only a filter: Qt Test fails the row if the announced message never
    // arrives. The bracketed number varies, so the pattern accepts any digits there.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[ERR\\]\\[GetSwCommonInfo\\]\\[\\d+\\] ")
                                                        + request + QStringLiteral(" Failed\\. \\(code:0x") + hex
                                                        + QStringLiteral("\\)$")));
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), -1);
    CModelDataInfo record;
    // A marker value. The registry leaves the output object alone when it holds no record for the
    // MAC, so the 5 survives only if the failed pass created none.
    record.SetPortCnt(5);
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetPortCnt(), 5u); // nothing stored, no record made
    // The device is selected, as in the test where a successful pass gave one detail update, so
    // the zero comes from the failure and not from a device nobody is looking at.
    QCOMPARE(m_f->host.detailUpdates.load(), 0);

    // A set stop flag ends the pass after its first request, without a log line.
    m_f->facade.ClearFailures();
    m_f->facade.clearCalls();
    // The failure was cleared first, so the first request succeeds and the -1 can only come from
    // the flag. The call list was emptied as well, so it shows this pass alone.
    g_stop = true;
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), -1);
    QCOMPARE(m_f->facade.calls(), QStringList{QStringLiteral("GetSystemName")});
}

void TestRegistryPolling::peripheralsInOneExtendedRequest()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(5);
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("setting-info")};
    // Word 4 is the only word that is not zero here. With it, the fan and temperature values come
    // from the one extended reply, and the separate fan status request is not made at all.
    d.settingInfo = {Setting({{4, 1}})};
    stStatusPeripheralAllRep rep;
    rep.replyForm = ExtFuncIntegerValue(1);
    rep.unitCount = ExtFuncIntegerValue(1);
    stStatusPeripheralAllUnitRep unit;
    unit.unitId = ExtFuncIntegerValue(2);
    unit.itemCount = ExtFuncIntegerValue(2);
    // Temperature 24 below zero with status 3; fan 2 at 20000 rpm, failed.
    unit.unitValues = {ExtFuncIntegerValue((1 << 24) | (3 << 20) | (24 << 1) | 1),
                       ExtFuncIntegerValue((2 << 24) | (1 << 20) | 0x30000 | 20000)};
    rep.units = {unit};
    d.peripheral = {rep};
    m_f->facade.SetDevice(mac, d);
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4810-28GT"));
    // This call has to come before the polling pass, because it reads and stores the setting words
    // by which the pass chooses its requests. It asks nothing for a MAC without a record, hence
    // the model name set just before it.
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), 0);
    QCOMPARE(r.GetSwCommonInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetFanStatus")), 0);
    CModelDetailInfo detail;
    r.GetModelDetailInfo(mac, detail);
    const stPeripheralInfo p = detail.GetPeripheralInfo(2);
    // The temperature word is 0x01300031. Its low part 0x31 holds the magnitude one bit up, 0x30
    // >> 1 = 24, and the set lowest bit makes it negative; the 3 at bit 20 is the status checked
    // next.
    QCOMPARE(p.Temperature, -24);
    QCOMPARE(p.TemperatureStatus, 3);
    QCOMPARE(p.FanList.size(), 1);
    QCOMPARE(p.FanList.at(0).FanNo, 2);
    // The fan word is 0x02134E20, and its low 16 bits, 0x4E20, are the 20000 expected here. The 1
    // at bit 20 is the status, which is kept for the unit as FanStatus.
    QCOMPARE(p.FanList.at(0).Rpm, 20000);
    QCOMPARE(p.FanStatus, 1);
}

// Runs the detail pass for a switch that offers no combined read, so each port is asked on its
// own. The two models differ only in where the supplied power comes from: 6.5 from the detailed
// request, 7 from the simple one.
void TestRegistryPolling::detailPerPortRequests()
{
    CModelInfo &r = *m_f->registry;
    // A PoE model with detailed supply, and one with the simple supply status.
    struct Case {
        const char *model;
        quint32 ports;
        bool detailed;
    };
    for (const Case &c : {Case{"JXQ4600-5PoE", 5, true}, Case{"JXQ4700-8PoE", 8, false}}) {
        const QByteArray mac = Mac(c.detailed ? 6 : 7);
        FakeNetworkController::Device d;
        // Ports 1 and 2 are up, while port 3 answers 0 for no link. Port 3 gets a record with
        // status 6 further down, so the test can see the pass remove it.
        d.portSpeed = {{1, 6}, {2, 6}, {3, 0}};
        d.poeStatus = {{1, 4}, {2, 7}}; // supplying at class 3; a state that supplies nothing
        d.poeSupplyDetail = {{1, 6.5}};
        d.poeSupply = {{1, 7}};
        m_f->facade.SetDevice(mac, d);
        const StSearchReply reply = Reply(mac, c.model, c.ports);
        r.SetModelDataInfoList(&reply);
        // The port is the third argument. Port 4 has no scripted speed and would have no record
        // after the pass, but a reported loop keeps it.
        r.UpdateModelDataInfoLoopStatus(2, mac, 4, true); // a looping port without link stays
        r.SetModelPortInfo(mac, 3, 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
        m_f->host.Select(mac);
        // The setup calls above can notify the host too. Resetting here makes the counts at the
        // end of each case those of the detail pass alone.
        m_f->host.ResetCounters();
        QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, mac), 0);
        QList<CModelPortInfo> ports;
        r.GetModelPortInfo(mac, ports);
        QList<unsigned> numbers;
        for (const CModelPortInfo &p : ports)
            numbers.append(p.GetPortNum());
        // The registry promises no order of its port records, so the numbers are sorted before
        // they are compared.
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, QList<unsigned>({1, 2, 4})); // port 3 lost its link
        for (const CModelPortInfo &p : ports) {
            if (p.GetPortNum() == 1) {
                QCOMPARE(p.GetPortStatus(), 6u);
                QCOMPARE(p.GetPoeStatus(), 4u);
                // The class follows from the state: state 4 means supplying at class 3, one less
                // than the state. Port 2 with state 7 supplies nothing and gets class 0.
                QCOMPARE(p.GetPoeClass(), 3u);
                QCOMPARE(p.GetPortSupplyElectricEnergy(), c.detailed ? 6.5 : 7.0);
            } else if (p.GetPortNum() == 2) {
                QCOMPARE(p.GetPoeStatus(), 7u);
                QCOMPARE(p.GetPoeClass(), 0u);
                QCOMPARE(p.GetPortSupplyElectricEnergy(), 0.0);
            }
        }
        // No power is read for a port that does not supply. The call list spans both cases, so the
        // zero holds for both models.
        QCOMPARE(m_f->facade.count(QStringLiteral("GetPoeSupplyDetailStatus:2")), 0);
        QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 1);
        QCOMPARE(m_f->host.detailUpdates.load(), 1);
    }
}

void TestRegistryPolling::detailFromStatusPortAll()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("setting-info"), QStringLiteral("status-port-all")};
    // Word 3 goes with reading the port states in one request. The words reach the record through
    // SetModelDataInfoList_Stack, which therefore has to run before the detail pass.
    d.settingInfo = {Setting({{3, 7}})};
    // Port 1 up at 1000 Mbit/s; port 2 down; the block says 8 words but carries 3.
    d.statusPortAll.insert(0, PortAll(1, {LinkWord(7, 17, 5), LinkWord(1, 20, 0), LinkWord(7, 18, 0)}, 1, 8));
    // Attribute 1 holds the PoE state above bit 16 and the function kind below it. Port 1 carries
    // state 2 of kind 2, and port 3 carries 0, whose kind 0 is stored as state 17 whatever the
    // upper half says.
    d.statusPortAll.insert(1, PortAll(1, {(2u << 16) | 2u, 1u, 0u}));
    // Attribute 2 holds the supplied power in tenths, so the 100 of port 1 must be stored as 10.0.
    d.statusPortAll.insert(2, PortAll(1, {100u, 0u, 0xFFF6u}));
    m_f->facade.SetDevice(mac, d);
    const StSearchReply reply = Reply(mac, "JXQ4810P-10G", 10);
    r.SetModelDataInfoList(&reply);
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), 0);
    QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPortSpeed:1")), 0); // no per-port request
    QCOMPARE(m_f->host.network.read(m_f->host.network.stackLinkChecks).size(), 1);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 2); // ports 1 and 3; port 2 has no link; 4 to 10 have no word
    // The two records may come in either order, so each is picked by its port number and not by
    // its place in the list.
    const CModelPortInfo p1 = ports.at(0).GetPortNum() == 1 ? ports.at(0) : ports.at(1);
    // Speed code 7 of the attribute word is stored as port status 6, the same value the per-port
    // request gives for this speed. The two ways of polling must agree on the stored numbers.
    QCOMPARE(p1.GetPortStatus(), 6u);
    QCOMPARE(p1.GetPoeStatus(), 2u);
    // State 2 is the first supplying state and gives class 1.
    QCOMPARE(p1.GetPoeClass(), 1u);
    QCOMPARE(p1.GetPortSupplyElectricEnergy(), 10.0);
    QCOMPARE(p1.GetComboStatus(), 1u); // port type 5 on a link-up port
    const CModelPortInfo p3 = ports.at(0).GetPortNum() == 3 ? ports.at(0) : ports.at(1);
    QCOMPARE(p3.GetPoeStatus(), 17u); // PoE function kind 0: 17
}

void TestRegistryPolling::detailPoeStates_data()
{
    // Every PoE state the detail poll can meet, asked per port and decoded from the
    // attribute words: the state stored, the class it gives and whether the port's
    // supplied power is read.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("storedByRequest");
    QTest::addColumn<int>("storedFromAttribute");
    QTest::addColumn<int>("poeClass");
    QTest::addColumn<bool>("supplies");

    // The supplying states form two runs: 2 to 6 give the state less 1, and 18 to 21 the state
    // less 12, so 18 is class 6 and 21 is class 9. A state outside this map has class 0 and no
    // power.
    const QMap<int, int> classes{{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {18, 6}, {19, 7}, {20, 8}, {21, 9}};
    for (int state = 0; state <= 23; ++state) {
        const bool supplies = classes.contains(state);
        // The attribute word has no room for 15 and nothing above 21: both read as 15.
        const int fromAttribute = (state == 15 || state > 21) ? 15 : state;
        // The state itself is what the per-port request must store, without any change, so it
        // fills the first two columns. Only the value decoded from the attribute can differ: state
        // 22 is stored as 22 when asked per port, but as 15 from the attribute.
        QTest::addRow("state %d%s", state, supplies ? ", supplying" : "")
            << state << state << fromAttribute << classes.value(state, 0) << supplies;
    }
}

// Puts the same PoE state through both ways of polling, on two switches in one registry, and
// expects the same class and power from both. They may differ only in the stored state, for 15 and
// above 21.
void TestRegistryPolling::detailPoeStates()
{
    QFETCH(int, state);
    QFETCH(int, storedByRequest);
    QFETCH(int, storedFromAttribute);
    QFETCH(int, poeClass);
    QFETCH(bool, supplies);
    CModelInfo &r = *m_f->registry;
    // Gives an empty record when port 1 is not there. That is why the port number is checked right
    // after each call, before the other values are compared.
    auto port1 = [&r](const QByteArray &mac) {
        QList<CModelPortInfo> ports;
        r.GetModelPortInfo(mac, ports);
        for (const CModelPortInfo &p : qAsConst(ports)) {
            if (p.GetPortNum() == 1)
                return p;
        }
        return CModelPortInfo();
    };

    // Asked per port.
    const QByteArray asked = Mac(20);
    FakeNetworkController::Device d;
    d.portSpeed = {{1, 6}};
    d.poeStatus = {{1, state}};
    // The power is scripted for every state, including those that supply nothing. A stored 0.0
    // then shows that the poll left it out, not that the switch had none to offer.
    d.poeSupplyDetail = {{1, 6.5}};
    m_f->facade.SetDevice(asked, d);
    const StSearchReply reply = Reply(asked, "JXQ4600-5PoE", 5);
    r.SetModelDataInfoList(&reply);
    QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, asked), 0);
    CModelPortInfo p = port1(asked);
    QCOMPARE(p.GetPortNum(), 1u);
    QCOMPARE(int(p.GetPoeStatus()), storedByRequest);
    QCOMPARE(int(p.GetPoeClass()), poeClass);
    QCOMPARE(p.GetPortSupplyElectricEnergy(), supplies ? 6.5 : 0.0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPoeSupplyDetailStatus:1")), supplies ? 1 : 0);

    // Decoded from "status-port-all": PoE function kind 2 carries the state.
    const QByteArray decoded = Mac(21);
    FakeNetworkController::Device a;
    a.offered = {QStringLiteral("setting-info"), QStringLiteral("status-port-all")};
    a.settingInfo = {Setting({{3, 7}})};
    a.statusPortAll.insert(0, PortAll(1, {LinkWord(7, 17, 0)}));
    a.statusPortAll.insert(1, PortAll(1, {(static_cast<quint32>(state) << 16) | 2u}));
    // 65 tenths are 6.5, the same power the first switch reports, so both halves can use one
    // expected value. The word is present for states that supply nothing too, and must then be
    // ignored.
    a.statusPortAll.insert(2, PortAll(1, {65u}));
    m_f->facade.SetDevice(decoded, a);
    const StSearchReply second = Reply(decoded, "JXQ4810P-10G", 10);
    r.SetModelDataInfoList(&second);
    QCOMPARE(r.SetModelDataInfoList_Stack(decoded), 0);
    QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, decoded), 0);
    p = port1(decoded);
    QCOMPARE(p.GetPortNum(), 1u);
    QCOMPARE(int(p.GetPoeStatus()), storedFromAttribute);
    QCOMPARE(int(p.GetPoeClass()), poeClass);
    QCOMPARE(p.GetPortSupplyElectricEnergy(), supplies ? 6.5 : 0.0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPoeStatus:1")), 1); // only the switch asked per port
}

// When the combined read fails, the pass still returns 0 but has no port state to keep, so the
// records made beforehand go. Of ports 1 to 3 only port 2 stays, because of its loop.
void TestRegistryPolling::detailWithAFailedStatusPortAllRemovesPorts()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(9);
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("setting-info"), QStringLiteral("status-port-all")};
    d.settingInfo = {Setting({{3, 1}})};
    m_f->facade.SetDevice(mac, d);
    const StSearchReply reply = Reply(mac, "JXQ4810-10G", 10);
    r.SetModelDataInfoList(&reply);
    r.SetModelDataInfoList_Stack(mac);
    for (unsigned p = 1; p <= 3; ++p)
        r.SetModelPortInfo(mac, p, 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    // The loop has to be set after the port records exist and before the pass, since it is the
    // only thing that protects port 2 from removal.
    r.UpdateModelDataInfoLoopStatus(2, mac, 2, true);
    m_f->facade.Fail(QStringLiteral("GetStatusPortAll"), 0x50000002u);
    QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, mac), 0);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.at(0).GetPortNum(), 2u);
    QVERIFY(ports.at(0).GetLoopStatus());
}

void TestRegistryPolling::detailComboAndSfp()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(10);
    FakeNetworkController::Device d;
    for (int p = 1; p <= 24; ++p)
        d.portSpeed.insert(p, 6);
    // Only ports 21 and 22 have a scripted combo state, with different values, so a result stored
    // one port off would be noticed.
    d.combo = {{21, 1}, {22, 2}};
    d.sfpRxPower = {{21, 2}};
    m_f->facade.SetDevice(mac, d);
    const StSearchReply reply = Reply(mac, "JXQ4600-24G", 24); // combo ports from 21, SFP power read
    r.SetModelDataInfoList(&reply);
    QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetStatusComboPort:20")), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetStatusComboPort:21")), 1);
    // Port 24 has no scripted receive power and is asked all the same: the requests follow the
    // model, not the values the device happens to have.
    QCOMPARE(m_f->facade.count(QStringLiteral("GetStatusPortSfpRxPower:24")), 1);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    for (const CModelPortInfo &p : ports) {
        if (p.GetPortNum() == 21) {
            QCOMPARE(p.GetComboStatus(), 1u);
            QCOMPARE(p.GetSfpRecvPortStatus(), 2u);
        }
        if (p.GetPortNum() == 22)
            QCOMPARE(p.GetComboStatus(), 2u);
    }

    m_f->facade.Fail(QStringLiteral("GetStatusPortSfpRxPower"), 0x50000003u, 23);
    // A failed receive power request fails the whole pass, unlike a failed combined port read,
    // after which the pass still returns 0.
    QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, mac), -1);
}

// Sets the stop flag from inside the third speed request, to show where a pass may break off. The
// running request ends, but its answer is not stored and the next port is not asked.
void TestRegistryPolling::detailStopsAfterTheCurrentRequest()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(11);
    FakeNetworkController::Device d;
    for (int p = 1; p <= 8; ++p)
        d.portSpeed.insert(p, 6);
    m_f->facade.SetDevice(mac, d);
    const StSearchReply reply = Reply(mac, "JXQ4700-8G", 8);
    r.SetModelDataInfoList(&reply);
    m_f->host.Select(mac);
    m_f->facade.SetOnCall([](const QString &call) {
        if (call == QLatin1String("GetPortSpeed:3"))
            g_stop = true;
    });
    QCOMPARE(r.GetSwDetailInfo(&g_stop, &g_restart, mac), -1);
    // The hook is taken out as soon as the pass is over, so no later call can set the flag again.
    m_f->facade.SetOnCall(nullptr);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPortSpeed:4")), 0);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    // Ports 1 and 2 were stored before the stop and stay: a stopped pass returns -1 but does not
    // undo its work.
    QCOMPARE(ports.size(), 2);
    // The device is selected, so a completed pass would have announced its ports. An interrupted
    // one must not show a half-read list.
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 0);
}

// The traffic pass works from the stored port states, and the three ports cover its three cases:
// port 1 is up and is asked, port 2 has status 8 and only gets its counters cleared, port 3 has no
// record and gets none.
void TestRegistryPolling::bandwidthPerPort()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(12);
    FakeNetworkController::Device d;
    d.tx = {{1, 1000}};
    d.rx = {{1, 2000}};
    m_f->facade.SetDevice(mac, d);
    const StSearchReply reply = Reply(mac, "JXQ4700-8G", 3);
    r.SetModelDataInfoList(&reply);
    r.SetModelPortInfo(mac, 1, 6, 0, 0, 1, 2, 3.5, 0, SET_PORT_INFO_SW_DETAIL);
    // The two 77s are old counters that must fall to 0. The class 2 and the combo state 1 must
    // survive, so the pass may not rebuild the record from nothing.
    r.SetModelPortInfo(mac, 2, 8, 77, 77, 2, 3, 4.5, 1, SET_PORT_INFO_SW_DETAIL); // a stack port
    QCOMPARE(r.GetSwDetailInfo_BandwidthUsage(&g_stop, &g_restart, mac), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPortTxTraffic:2")), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPortTxTraffic:3")), 0);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.size(), 2); // port 3 had no record and status 0: none made
    for (const CModelPortInfo &p : ports) {
        if (p.GetPortNum() == 1) {
            QCOMPARE(p.GetTxTraffic(), 1000ull);
            QCOMPARE(p.GetRxTraffic(), 2000ull);
            // The supplied power was stored by the detail pass and is not read here; writing the
            // counters must carry it over.
            QCOMPARE(p.GetPortSupplyElectricEnergy(), 3.5);
        } else {
            QCOMPARE(p.GetTxTraffic(), 0ull); // status 8: counters 0, the rest unchanged
            QCOMPARE(p.GetPoeClass(), 2u);
            QCOMPARE(p.GetComboStatus(), 1u);
        }
    }
    m_f->facade.Fail(QStringLiteral("GetPortRxTraffic"), 0x50000002u);
    QCOMPARE(r.GetSwDetailInfo_BandwidthUsage(&g_stop, &g_restart, mac), -1);
}

void TestRegistryPolling::bandwidthInOneRequest()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(13);
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("setting-info"), QStringLiteral("status-port-all")};
    // Word 12 is the only one set. With it the counters of all ports come in one reply, and no
    // traffic request per port is made.
    d.settingInfo = {Setting({{12, 0x10}})};
    // Port 2 is missing from the reply.
    d.statusPortAllV2 = {Counters(1, {std::make_tuple(1, 100, 200), std::make_tuple(3, 300, 400)})};
    m_f->facade.SetDevice(mac, d);
    const StSearchReply reply = Reply(mac, "JXQ4810-10G", 3);
    r.SetModelDataInfoList(&reply);
    r.SetModelDataInfoList_Stack(mac);
    for (unsigned p = 1; p <= 3; ++p)
        r.SetModelPortInfo(mac, p, 6, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
    m_f->host.Select(mac);
    // A port that the reply leaves out fails the pass at that port. What was stored before it
    // stays, so port 1 has its counters, while the 300 and 400 of port 3 are never taken.
    QCOMPARE(r.GetSwDetailInfo_BandwidthUsage(&g_stop, &g_restart, mac), -1);
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    for (const CModelPortInfo &p : ports) {
        if (p.GetPortNum() == 1) {
            QCOMPARE(p.GetTxTraffic(), 200ull);
            QCOMPARE(p.GetRxTraffic(), 100ull);
        } else {
            QCOMPARE(p.GetTxTraffic(), 0ull); // port 3 comes after the missing port: not updated
        }
    }
    QCOMPARE(m_f->host.connectPortInfoUpdates.load(), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetPortTxTraffic:1")), 0);
}

void TestRegistryPolling::bandwidthRereadsANanPower()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(14);
    m_f->facade.SetDevice(mac, FakeNetworkController::Device());
    const StSearchReply reply = Reply(mac, "JXQ4700-8G", 1);
    r.SetModelDataInfoList(&reply);
    // The supplied power is taken from the port record, not from the switch, so the test can plant
    // a value that is not a number directly in the registry.
    r.SetModelPortInfo(mac, 1, 6, 0, 0, 0, 0, std::nan(""), 0, SET_PORT_INFO_SW_DETAIL);
    // Read on a worker, as the bandwidth poller reads: its waits between re-reads are a worker's.
    const auto readOnWorker = [&r, &mac] {
        return QvzOnWorker([&r, &mac] { return r.GetSwDetailInfo_BandwidthUsage(&g_stop, &g_restart, mac); });
    };
    QElapsedTimer timer;
    timer.start();
    // Giving up on the value is not an error: the pass returns 0 once the retry time has run out.
    QCOMPARE(readOnWorker(), 0);
    QVERIFY(timer.elapsed() >= QvzTiming::Ms(QvzTiming::PoeSupplyNanRetry)); // re-read for the bounded time
    QList<CModelPortInfo> ports;
    r.GetModelPortInfo(mac, ports);
    QVERIFY(std::isnan(ports.at(0).GetPortSupplyElectricEnergy())); // stored as it stands

    // A value stored meanwhile by another thread is taken.
    std::thread writer([&r, mac]() {
        QThread::msleep(2);
        r.SetModelPortInfo(mac, 1, 6, 0, 0, 0, 0, 5.5, 0, SET_PORT_INFO_SW_DETAIL);
    });
    QvzTiming::SetScalePercent(20); // a re-read window the writer surely falls into
    QCOMPARE(readOnWorker(), 0);
    // The scale is shared by all tests, so it goes back to 1 percent as soon as the widened window
    // is no longer needed.
    QvzTiming::SetScalePercent(1);
    writer.join();
    r.GetModelPortInfo(mac, ports);
    QCOMPARE(ports.at(0).GetPortSupplyElectricEnergy(), 5.5);
}

void TestRegistryPolling::stackInformation()
{
    CModelInfo &r = *m_f->registry;
    // All-zero MAC, or a MAC without record: nothing asked.
    QCOMPARE(r.SetModelDataInfoList_Stack(QByteArray(6, '\0')), 0);
    QCOMPARE(r.SetModelDataInfoList_Stack(Mac(15)), 0);
    // Both calls returned 0, so success alone does not mean that anything was read. Only the empty
    // call list shows that no request was made.
    QVERIFY(m_f->facade.calls().isEmpty());

    const QByteArray mac = Mac(16);
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4810-28GT"));
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("stack-info"), QStringLiteral("status-vrmp-info")};
    m_f->facade.SetDevice(mac, d);
    // The setting information comes first, and the other reads depend on it. The switch offers
    // stack and manager information, yet neither is asked for while the setting information is
    // missing.
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), 0); // setting-info not offered: no other read
    QCOMPARE(m_f->facade.count(QStringLiteral("GetStackInfo")), 0);
    QCOMPARE(m_f->facade.count(QStringLiteral("GetStatusVrmpInfo")), 0);

    m_f->facade.Edit(mac, [](FakeNetworkController::Device &dev) {
        dev.offered.insert(QStringLiteral("setting-info"));
        dev.settingInfo = {Setting({{2, 2}, {3, 1}})};
        stStackInfoRep stack;
        stack.firstValue = ExtFuncIntegerValue(1);
        stack.stackMode = ExtFuncIntegerValue(2);
        // The unit list must follow the units actually present, not the announced number; trusting
        // the 3 would read past the second unit.
        stack.unitCount = ExtFuncIntegerValue(3); // says three, carries two
        for (int id : {1, 2}) {
            stStackInfoUnitRep unit;
            unit.unitId = ExtFuncIntegerValue(id);
            unit.textA = ExtFuncOctetsValue("unit text");
            stack.units.append(unit);
        }
        dev.stackInfo = {stack};
    });
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), 0);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetSettingInfo().Words[2], 2u);
    QCOMPARE(record.GetStackInfo().StackMode, 2u);
    QCOMPARE(record.GetStackInfo().UnitList.size(), 2);
    QCOMPARE(QByteArray(record.GetStackInfo().UnitList.at(0).UnitTextA), QByteArray("unit text"));

    // The setting words are still read well here, so the -1 comes from the stack request: once it
    // is due, its failure fails the whole call.
    m_f->facade.Fail(QStringLiteral("GetStackInfo"), 0x50000002u);
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), -1);
    m_f->facade.Fail(QStringLiteral("GetSettingInfo"), 0x50000002u);
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), -1);
}

void TestRegistryPolling::otherVrmpManagers()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(17);
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4810-28GT"));
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("setting-info"), QStringLiteral("status-vrmp-info")};
    // Word 5 is the only one set, and it goes with the read of the other managers. This read is
    // part of SetModelDataInfoList_Stack, so there is no separate call for it below.
    d.settingInfo = {Setting({{5, 1}})};
    d.vrmpInfo.firstValue = ExtFuncIntegerValue(0);
    d.vrmpInfo.managerCount = ExtFuncIntegerValue(3); // says three, carries two
    for (int i = 0; i < 2; ++i) {
        stStatusVrmpInfoManagerRep m;
        m.entryValue = ExtFuncIntegerValue(i);
        // The two times have different bases, 100 and 200, so the checks below can tell which one
        // was handed over first.
        m.timeValue1 = ExtFuncIntegerValue(100 + i);
        m.timeValue2 = ExtFuncIntegerValue(200 + i);
        m.managerMac = ExtFuncOctetsValue(Mac(50 + i));
        d.vrmpInfo.managers.append(m);
    }
    m_f->facade.SetDevice(mac, d);
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), 0);
    FakeRegistryNetwork &net = m_f->host.network;
    const auto duplicates = net.read(net.duplicates);
    // One report is made for each manager entry the reply carries, again regardless of the
    // announced 3.
    QCOMPARE(duplicates.size(), 2);
    QCOMPARE(duplicates.at(0).mac, mac);
    QCOMPARE(duplicates.at(0).first, 200); // the second time value first
    QCOMPARE(duplicates.at(0).second, 100);
    QCOMPARE(duplicates.at(1).other, Mac(51));
    QCOMPARE(net.read(net.notifications).last().second, QStringLiteral("VRMP Master Duplicate Detected."));

    m_f->facade.Fail(QStringLiteral("GetStatusVrmpInfo"), 0x50000002u);
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), 0); // its result is not a failure of the pass
    QCOMPARE(net.read(net.duplicates).size(), 2);    // and reports nothing
}

// The map of duplicate managers lives inside the switch's record. Without a record, reading,
// storing and clearing all return -1, and the refused store does not create one; setting the model
// name does.
void TestRegistryPolling::duplicateMapNeedsARecord()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(18);
    QMap<QByteArray, qint64> map;
    QCOMPARE(r.GetVrmpDuplicateDataMap(mac, &map), -1);
    QCOMPARE(r.SetVrmpDuplicateDataMap(mac, {{Mac(60), 5}}), -1);
    QCOMPARE(r.ClearVrmpDuplicateDataMap(mac), -1);
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
    QCOMPARE(r.SetVrmpDuplicateDataMap(mac, {{Mac(60), 5}}), 0);
    QCOMPARE(r.GetVrmpDuplicateDataMap(mac, &map), 0);
    QCOMPARE(map.value(Mac(60)), 5);
    QCOMPARE(r.ClearVrmpDuplicateDataMap(mac), 0);
    // The map still holds the entry from the read above. It must end up empty, so the call
    // replaces the caller's content and does not add to it.
    r.GetVrmpDuplicateDataMap(mac, &map);
    QVERIFY(map.isEmpty());
}

// The read behind the agent list fills in a record that already exists. For an unknown MAC it
// returns -1 before any request, so the order here matters: first the refused call, then the model
// name that creates the record.
void TestRegistryPolling::agentListRead()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(19);
    m_f->facade.SetDevice(mac, FakeNetworkController::Device());
    QCOMPARE(r.GetSlaveInfoData(mac), -1); // not in the registry
    QVERIFY(m_f->facade.calls().isEmpty());
    r.SetModelDataModelName(mac, QStringLiteral("JXQ4700-8G"));
    CModelDataInfo before;
    r.GetModelDataInfo(mac, before);
    // Lets the clock move on, so that a stamp set by the read would differ from the one saved
    // above.
    QTest::qWait(2);
    QCOMPARE(r.GetSlaveInfoData(mac), 0);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetUpdateTime(), before.GetUpdateTime()); // stored without a time stamp
    QCOMPARE(record.GetSysName(), QStringLiteral("switch"));
    QCOMPARE(record.GetModelDetailInfo().GetIpAddr(), QStringLiteral("192.168.0.10"));
    QCOMPARE(record.GetModelDetailInfo().GetFirmwareRevision(), QStringLiteral("Rev.1.00.00"));
    m_f->facade.Fail(QStringLiteral("GetSerialNumber"), 0x50000002u);
    QCOMPARE(r.GetSlaveInfoData(mac), -1);
}

// Runs the tests with a QCoreApplication, so no display is needed, while qWait still has an event
// loop to run.
QTEST_GUILESS_MAIN(TestRegistryPolling)
#include "tst_registry_polling.moc"
