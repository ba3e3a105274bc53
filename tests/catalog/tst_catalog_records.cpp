// The device records: defaults, value copies, searches, refusals, traffic levels.

#include <QtTest>

#include <limits>

#include "catalog/CDanteInfo.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"
#include "catalog/CModelPortInfo.h"
#include "support/OwnTestHome.h"

namespace {
// Everything except the status keeps its default. That is enough for CalcTrafficVolume(), which
// gets the times and counters as arguments and takes the link speed from the status.
CModelPortInfo portWithStatus(quint32 status)
{
    CModelPortInfo port;
    port.SetPortStatus(status);
    return port;
}

// Two calls with the same arguments give equal records, which the comparison test relies on: it
// changes a single field and expects that field alone to be noticed. Each unit has one fan and one
// power supply, so index 0 is valid in both lists.
stPeripheralInfo unit(qint32 unitId, qint32 fanRpm)
{
    stPeripheralInfo info;
    info.UnitId = unitId;
    info.FanStatus = 0;
    info.FanList = {stPeripheralFan{1, fanRpm}};
    info.Temperature = 40;
    info.TemperatureStatus = 0;
    stPeripheralPsu psu;
    psu.SlotId = 1;
    psu.PsuStatusText = QStringLiteral("Powered");
    info.PsuList = {psu};
    return info;
}
} // namespace

// Exercises the plain value records that hold what is known about a device. Each test builds its
// own records, so no state passes from one to the next apart from the home entered at the start.
// Many setters answer 0 for accepted and -1 for refused, and the tests then read the value back to
// see what was kept. Where an unset text matters, null and empty are told apart.
class TestCatalogRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OwnTestHome::Enter(); }

    void deviceRecordDefaults();
    void deviceRecordCopiesAreIndependent();
    void searchFindsFirstAndEditsInPlace();
    void updateColorModelName();

    void detailDefaults();
    void serialNumberAtSign_data();
    void serialNumberAtSign();
    void peripheralLookup();
    void peripheralRefusesEmptyList();
    void comparePeripheralInfo();

    void trafficLevel_data();
    void trafficLevel();
    void trafficSamples();
    void smallRecordDefaults();

    void danteDefaultsAndClear();

    void labelDefaults();
    void labelLengthRefusals_data();
    void labelLengthRefusals();
    void labelFullConstructor();
    void labelAccessUrl();
    void ouiMakerLookup();
};

void TestCatalogRecords::deviceRecordDefaults()
{
    const CModelDataInfo record;
    QVERIFY(record.GetMacAddr().isEmpty());
    QVERIFY(!record.GetUpdateTime().isValid());
    // The model name starts empty but not null, while the colour name starts null. isEmpty() is
    // true for both, so only isNull() can tell them apart.
    QVERIFY(!record.GetModelName().isNull());
    QVERIFY(record.GetModelName().isEmpty());
    QVERIFY(record.GetColorModelName().isNull());
    QCOMPARE(record.GetStackNo(), 0u);
    QCOMPARE(record.GetPortCnt(), 0u);
    const SettingInfo words = record.GetSettingInfo();
    for (int i = 0; i < SettingInfo::WordCount; ++i)
        QCOMPARE(words.Words[i], 0u);
    QCOMPARE(record.GetStackInfo().StackMode, 0u);
    QVERIFY(record.GetStackInfo().UnitList.isEmpty());
    QVERIFY(!record.GetFwUpdateExec());
    QVERIFY(!record.GetModelTypeDante());
    QVERIFY(!record.GetWirelessInfo().GetZone60GHzBinding());
    // Energy saving starts at -1 rather than 0, so a value not yet read differs from a real zero.
    QCOMPARE(record.GetModelDetailInfo().GetEnergySaving(), -1);
}

void TestCatalogRecords::deviceRecordCopiesAreIndependent()
{
    CModelDataInfo original;
    original.SetMacAddr(QByteArray::fromHex("0011223344ff"));
    // The record gets one entry of each kind it can hold, a list, a fixed array, a map and nested
    // units, because each could be shared by mistake in its own way.
    original.AddModelPortInfo(CModelPortInfo(1, 6, false, 0, 0, TRAFFICE_VOLUME_0, TRAFFICE_VOLUME_0, 0, 0));
    SettingInfo words;
    words.Words[2] = 2;
    original.SetSettingInfo(words);
    original.SetVrmpDuplicateData({{QByteArray::fromHex("aabbccddeeff"), 42}});

    StackInfo stack;
    stack.StackMode = 2;
    stack.UnitCount = 3;
    for (int id = 1; id <= 3; ++id) {
        StackUnitInfo u;
        u.UnitId = id;
        u.UnitNumberE = id * 10;
        qstrncpy(u.UnitTextA, "member", sizeof(u.UnitTextA));
        // Only the byte at index 5 is set, not those before it. A copy that treated the array as
        // text could stop early and lose this byte, while a copy of the whole array keeps it.
        u.UnitTextB[5] = char(id);
        stack.UnitList.append(u);
    }
    original.SetStackInfo(stack);

    CModelDataInfo copy = original;
    QList<CModelPortInfo>::iterator it;
    // The iterator points into the copy's own list, so the write through it on the next line must
    // not reach the original. If both still shared one list here, the port of the original would
    // change too.
    QVERIFY(copy.SearchModelPortInfo(1, &it));
    it->SetLoopStatus(true);
    // GetSettingInfo() returns a value, so the change takes effect only once it is set back.
    SettingInfo changed = copy.GetSettingInfo();
    changed.Words[2] = 0;
    copy.SetSettingInfo(changed);
    copy.ClearVrmpDuplicateData();

    QVERIFY(!original.GetModelPortInfoList().at(0).GetLoopStatus());
    QVERIFY(copy.GetModelPortInfoList().at(0).GetLoopStatus());
    QCOMPARE(original.GetSettingInfo().Words[2], 2u);
    QCOMPARE(original.GetVrmpDuplicateData().value(QByteArray::fromHex("aabbccddeeff")), qint64(42));
    QVERIFY(copy.GetVrmpDuplicateData().isEmpty());

    const StackInfo back = original.GetStackInfo();
    QCOMPARE(back.UnitList.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The values differ from unit to unit (ids 1 to 3, numbers 10 to 30), so a swapped or
        // repeated unit would show.
        QCOMPARE(back.UnitList.at(i).UnitId, i + 1);
        QCOMPARE(back.UnitList.at(i).UnitNumberE, (i + 1) * 10);
        QCOMPARE(QByteArray(back.UnitList.at(i).UnitTextA), QByteArray("member"));
        QCOMPARE(int(back.UnitList.at(i).UnitTextB[5]), i + 1);
    }
}

void TestCatalogRecords::searchFindsFirstAndEditsInPlace()
{
    CModelDataInfo record;
    QList<CModelPortInfo>::iterator it;
    // On an empty record the search returns false. The iterator has no usable target after that
    // and must not be dereferenced.
    QVERIFY(!record.SearchModelPortInfo(5, &it));

    // Port 5 is added twice. Adding doesn't refuse or merge duplicates, so the record then holds
    // three entries.
    for (quint32 port : {1u, 5u, 5u}) {
        CModelPortInfo info;
        info.SetPortNum(port);
        record.AddModelPortInfo(info);
    }
    QVERIFY(record.SearchModelPortInfo(5, &it));
    it->SetPortStatus(7);
    // The list is fetched only after the write through the iterator. Qt containers share their
    // data on copy, and writing through an iterator obtained earlier doesn't detach, so a copy
    // taken before the write could change along with the record.
    const QList<CModelPortInfo> ports = record.GetModelPortInfoList();
    QCOMPARE(ports.at(1).GetPortStatus(), 7u); // the first port-5 entry
    QCOMPARE(ports.at(2).GetPortStatus(), 0u);

    QVERIFY(!record.SearchModelPortInfo(9, &it));
    CModelDataInfo other = record; // shares the list until the search detaches it
    QVERIFY(other.SearchModelPortInfo(1, &it));
    it->SetPortStatus(6);
    // The status 6 must be found only in the second record. Without the detach during the search,
    // both records would show it.
    QCOMPARE(record.GetModelPortInfoList().at(0).GetPortStatus(), 0u);
    QCOMPARE(other.GetModelPortInfoList().at(0).GetPortStatus(), 6u);

    QList<CModelVlanInfo>::iterator vit;
    record.AddModelVlanInfo(CModelVlanInfo(3, {CModelVlanPortInfo(10, VLAN_PORT_KIND_TAGGED)}));
    QVERIFY(record.SearchModelVlanInfo(3, &vit));
    QCOMPARE(vit->GetVlanPortInfoList().at(0).GetVlanId(), 10);
    QVERIFY(!record.SearchModelVlanInfo(4, &vit));

    QList<CModelPoeInfo>::iterator pit;
    record.AddModelPoeInfo(CModelPoeInfo(2, true, PING_RESULT_UP, AUTO_PAUSE_POE_CHECKED_ENABLED, PAUSE_POE_PAUSED));
    QVERIFY(record.SearchModelPoeInfo(2, &pit));
    // The state goes from paused to supplied through the iterator, and the next line reads it back
    // from the record, which shows that the search hands out the stored entry and not a copy.
    pit->SetAutoPausePoeState(PAUSE_POE_SUPPLIED);
    QCOMPARE(record.GetModelPoeInfoList().at(0).GetAutoPausePoeState(), PAUSE_POE_SUPPLIED);
}

void TestCatalogRecords::updateColorModelName()
{
    CModelDataInfo record;
    // The colour is worked out from the serial number in the stored detail info, so this call has
    // to come after SetModelDetailInfo() to see a new serial. Storing the detail info does not by
    // itself stand in for the update.
    record.UpdateColorModelName(MODELNAME_JQZ512);
    // No serial number yet: the model's first colour.
    QCOMPARE(record.GetColorModelName(), QStringLiteral("JQZ512_W"));

    CModelDetailInfo detail;
    // With this serial the answer moves from JQZ512_W to JQZ512_B, so the second result can't be a
    // leftover of the first.
    detail.SetSerialNumber(QStringLiteral("S2B0042"));
    record.SetModelDetailInfo(detail);
    record.UpdateColorModelName(MODELNAME_JQZ512);
    QCOMPARE(record.GetColorModelName(), QStringLiteral("JQZ512_B"));

    // A model without colours stores the empty answer too.
    record.UpdateColorModelName(MODELNAME_JQZ502);
    // The record still held JQZ512_B before this update. An implementation that skipped models
    // without colours would leave that stale name in place.
    QVERIFY(record.GetColorModelName().isEmpty());
}

void TestCatalogRecords::detailDefaults()
{
    const CModelDetailInfo detail;
    QCOMPARE(detail.GetEnergySaving(), -1);
    QCOMPARE(detail.GetLinkAggregationType(), -1);
    QCOMPARE(detail.GetVlanId(), 0);
    QCOMPARE(detail.GetChoiceStackID(), 0);
    QVERIFY(!detail.GetSerialNumber().isNull());
    // The three port status blocks are separate members, so each has to start with a zero count
    // and empty lists.
    for (const StatusPortAll &attr :
         {detail.GetStatusPortAll(), detail.GetStatusPortAll_At1(), detail.GetStatusPortAll_At2()}) {
        QCOMPARE(attr.EntryCount, 0);
        QVERIFY(attr.UnitList.isEmpty());
        QVERIFY(attr.HeaderValueList.isEmpty());
    }
}

void TestCatalogRecords::serialNumberAtSign_data()
{
    QTest::addColumn<QString>("given");
    // The column says whether the getter must return a null string afterwards; in the other rows
    // the text must come back unchanged.
    QTest::addColumn<bool>("storedNull");

    QTest::newRow("one at-sign means none") << "@" << true;
    QTest::newRow("two at-signs kept") << "@@" << false;
    QTest::newRow("ending in an at-sign kept") << "A123@" << false;
    QTest::newRow("ordinary serial") << "S2B0042" << false;
}

void TestCatalogRecords::serialNumberAtSign()
{
    QFETCH(QString, given);
    QFETCH(bool, storedNull);
    CModelDetailInfo detail;
    // The setter reports success in each row, also where it stores null for a lone at-sign, so the
    // return value can't be used to detect that case.
    QCOMPARE(detail.SetSerialNumber(given), 0);
    QCOMPARE(detail.GetSerialNumber().isNull(), storedNull);
    if (!storedNull)
        QCOMPARE(detail.GetSerialNumber(), given);
}

void TestCatalogRecords::peripheralLookup()
{
    CModelDetailInfo detail;
    stPeripheralInfo second = unit(2, 3000);
    second.Temperature = 50;
    // Unit id 2 occurs twice, with 2000 rpm at 40 degrees first and 3000 rpm at 50 degrees second.
    // The lookups below must give 2000 and 40, so the first match wins. The setter accepts the
    // duplicate and still returns 0.
    QCOMPARE(detail.SetPeripheralInfo({unit(1, 1000), unit(2, 2000), second}), 0);

    QCOMPARE(detail.GetPeripheralInfo(2).FanList.at(0).Rpm, 2000); // the first of unit id 2
    QCOMPARE(detail.GetFanRpm(1).at(0).Rpm, 1000);
    QCOMPARE(detail.GetTemperature(2), 40);
    QCOMPARE(detail.GetPsuInfo(1).at(0).PsuStatusText, QStringLiteral("Powered"));

    const stPeripheralInfo missing = detail.GetPeripheralInfo(3);
    // A missing unit yields a record filled with -1 instead of an error, so callers recognise it
    // by its UnitId.
    QCOMPARE(missing.UnitId, -1);
    QCOMPARE(missing.TemperatureStatus, -1);
    // The temperature getter answers 255 for an unknown unit, not -1 like the fan status, so a
    // caller can't use one test for both.
    QCOMPARE(detail.GetTemperature(3), 255);
    QCOMPARE(detail.GetFanStatus(3), -1);
    QVERIFY(detail.GetFanRpm(3).isEmpty());
    QVERIFY(detail.GetPsuInfo(3).isEmpty());
}

void TestCatalogRecords::peripheralRefusesEmptyList()
{
    CModelDetailInfo detail;
    QCOMPARE(detail.SetPeripheralInfo({unit(1, 1000)}), 0);
    // An empty list is refused with -1 and the stored units stay. After this call there is still
    // one unit, at 1000 rpm.
    QCOMPARE(detail.SetPeripheralInfo({}), -1);
    QCOMPARE(detail.GetPeripheralInfoAll().size(), 1);
    QCOMPARE(detail.GetFanRpm(1).at(0).Rpm, 1000);

    CModelDetailInfo fresh;
    QCOMPARE(fresh.SetPeripheralInfo({}), -1);
    QVERIFY(fresh.GetPeripheralInfoAll().isEmpty());
}

void TestCatalogRecords::comparePeripheralInfo()
{
    CModelDetailInfo detail;
    // Two empty lists count as equal, so a fresh record compared with nothing gives 0.
    QCOMPARE(detail.ComparePeripheralInfo({}), 0);
    detail.SetPeripheralInfo({unit(1, 1000), unit(2, 2000)});

    QCOMPARE(detail.ComparePeripheralInfo({unit(1, 1000), unit(2, 2000)}), 0);
    // Units are compared place by place: the same two units in the other order are reported as
    // different.
    QCOMPARE(detail.ComparePeripheralInfo({unit(2, 2000), unit(1, 1000)}), -1);
    // One rpm of difference is enough, as no tolerance is applied.
    QCOMPARE(detail.ComparePeripheralInfo({unit(1, 1000), unit(2, 2001)}), -1);
    // A shorter list differs even though the unit it holds matches the stored one.
    QCOMPARE(detail.ComparePeripheralInfo({unit(1, 1000)}), -1);

    // Here and in the two cases below, only one field of the second unit is changed. The first
    // unit is equal each time, so the comparison has to go beyond it and into the nested power
    // supply and temperature fields.
    stPeripheralInfo psuText = unit(2, 2000);
    psuText.PsuList[0].PsuStatusText = QStringLiteral("Failed(FAN)");
    QCOMPARE(detail.ComparePeripheralInfo({unit(1, 1000), psuText}), -1);
    stPeripheralInfo psuRpm = unit(2, 2000);
    psuRpm.PsuList[0].PsuFanRpm = 1;
    QCOMPARE(detail.ComparePeripheralInfo({unit(1, 1000), psuRpm}), -1);
    stPeripheralInfo tempStatus = unit(2, 2000);
    tempStatus.TemperatureStatus = 3;
    QCOMPARE(detail.ComparePeripheralInfo({unit(1, 1000), tempStatus}), -1);
}

void TestCatalogRecords::trafficLevel_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<quint64>("t0");
    QTest::addColumn<quint64>("t1");
    QTest::addColumn<quint64>("c0");
    QTest::addColumn<quint64>("c1");
    QTest::addColumn<int>("level");

    // The largest 64-bit counter value, used below to place a counter just before its wrap.
    const quint64 max = std::numeric_limits<quint64>::max();
    // 1000 Mbit/s over one second: 125,000,000 bytes is 100 %.
    QTest::newRow("50 % is level 5") << 6u << quint64(1000) << quint64(2000) << quint64(0) << quint64(62500000) << 5;
    QTest::newRow("70 % is level 7") << 6u << quint64(1000) << quint64(2000) << quint64(0) << quint64(87500000) << 7;
    // 118,750,000 bytes are 950 Mbit in one second on a 1000 Mbit/s link, exactly 95 %, and that
    // already counts as the top level.
    QTest::newRow("exactly 95 % is level 10") << 6u << quint64(1000) << quint64(2000) << quint64(0) << quint64(118750000) << 10;
    // This row and the next lie on either side of the first step: 9,250,000 bytes are 74 Mbit, or
    // 7.4 %, and stay at level 0, while 9,375,000 bytes are 75 Mbit, or 7.5 %, and reach level 1.
    QTest::newRow("7.4 % is level 0") << 6u << quint64(1000) << quint64(2000) << quint64(0) << quint64(9250000) << 0;
    QTest::newRow("exactly 7.5 % is level 1") << 6u << quint64(1000) << quint64(2000) << quint64(0) << quint64(9375000) << 1;
    // A previous time of 0 means there is no earlier sample. The counters alone would give 50 %,
    // yet the level is 0.
    QTest::newRow("no previous sample") << 6u << quint64(0) << quint64(2000) << quint64(0) << quint64(62500000) << 0;
    QTest::newRow("no traffic") << 6u << quint64(1000) << quint64(1000) << quint64(7) << quint64(7) << 0;
    // The time stands still here as in the row before, but the counter has moved, so no rate can
    // be worked out and the answer is -1. With unchanged counters the answer is 0, so the lack of
    // traffic takes precedence over the lack of elapsed time.
    QTest::newRow("time did not advance") << 6u << quint64(1000) << quint64(1000) << quint64(0) << quint64(5) << -1;
    // Unsigned subtraction carries across the wrap: from max - 62,499,999 to 0 is 62,500,000
    // bytes, the same 50 % as in the first row.
    QTest::newRow("counter that wrapped counts on") << 6u << quint64(1000) << quint64(2000) << (max - 62499999) << quint64(0) << 5;
    QTest::newRow("10 Mbit/s half used") << 3u << quint64(1) << quint64(1001) << quint64(0) << quint64(625000) << 5;
    QTest::newRow("100 Mbit/s full") << 4u << quint64(1) << quint64(1001) << quint64(0) << quint64(12500000) << 10;
    // 375,000,000 bytes are 3 Gbit in one second, 30 % of the link. Reading the counter as bits
    // would give under 4 % and level 0.
    QTest::newRow("10 Gbit/s in bytes") << 7u << quint64(1) << quint64(1001) << quint64(0) << quint64(375000000) << 3;
    QTest::newRow("2.5 Gbit/s") << 9u << quint64(1) << quint64(1001) << quint64(0) << quint64(156250000) << 5;
    QTest::newRow("5 Gbit/s") << 10u << quint64(1) << quint64(1001) << quint64(0) << quint64(62500000) << 1;
    // 2,500,000,000 bytes are 20 Gbit, 80 % of 25 Gbit/s. The count is beyond the range of a
    // signed 32-bit integer, and the one in the next row is beyond 32 bits altogether.
    QTest::newRow("25 Gbit/s") << 13u << quint64(1) << quint64(1001) << quint64(0) << quint64(2500000000) << 8;
    QTest::newRow("100 Gbit/s") << 16u << quint64(1) << quint64(1001) << quint64(0) << quint64(12500000000) << 10;
    // A status without a known speed gives nothing to divide by. Traffic that is seen all the same
    // is shown as level 1, and the stack link below follows the same rule.
    QTest::newRow("link down with traffic") << 0u << quint64(1) << quint64(1001) << quint64(0) << quint64(100) << 1;
    QTest::newRow("stack link speed unknown") << 8u << quint64(1) << quint64(1001) << quint64(0) << quint64(100) << 1;
    // The counter falls from 10 to 0 within one millisecond, so the unsigned difference is 2^64 -
    // 10. Multiplying that by 8 in 64 bits would overflow; the result has to stay at the top level
    // instead of turning into some small number.
    QTest::newRow("counter restart does not overflow") << 16u << quint64(1) << quint64(2) << quint64(10) << quint64(0) << 10;
}

void TestCatalogRecords::trafficLevel()
{
    QFETCH(quint32, status);
    QFETCH(quint64, t0);
    QFETCH(quint64, t1);
    QFETCH(quint64, c0);
    QFETCH(quint64, c1);
    // QTEST compares with the "level" column of the current row. The cast to int lets the -1 of
    // the impossible case be compared as a plain number.
    QTEST(int(portWithStatus(status).CalcTrafficVolume(t0, t1, c0, c1)), "level");
}

void TestCatalogRecords::trafficSamples()
{
    // First sample of a fresh record: levels 0, counters kept as the reference.
    CModelPortInfo port = portWithStatus(6);
    // The level is set to 9 beforehand, so the 0 found below must have been written by
    // SetTxRxTraffic() and isn't just the default.
    port.SetTxVolume(TRAFFICE_VOLUME_9);
    QCOMPARE(port.SetTxRxTraffic(1000, 2000), 0);
    QCOMPARE(int(port.GetTxVolume()), 0);
    QCOMPARE(int(port.GetRxVolume()), 0);
    QCOMPARE(port.GetTxTraffic(), quint64(1000));
    QCOMPARE(port.GetRxTraffic(), quint64(2000));

    // The arguments have neighbouring but different numbers, so a constructor that stored one in
    // the wrong field would show up: the last one, 5, must arrive as the SFP send status. This
    // shorter form leaves the combo status at 0.
    const CModelPortInfo built(3, 6, true, 10, 20, TRAFFICE_VOLUME_2, TRAFFICE_VOLUME_3, 4, 5);
    QCOMPARE(built.GetPoeStatus(), 1u);
    QCOMPARE(built.GetComboStatus(), 0u);
    QCOMPARE(built.GetSfpSendPortStatus(), 5u);
    // The longer form adds four arguments. 12.5 must come back as the supplied energy, 3 as the
    // PoE class and the final 1 as the combo status.
    const CModelPortInfo full(3, 6, false, 0, 0, TRAFFICE_VOLUME_0, TRAFFICE_VOLUME_0, 0, 0, 12.5, 4, 3, 1);
    QCOMPARE(full.GetPortSupplyElectricEnergy(), 12.5);
    QCOMPARE(full.GetPoeClass(), 3u);
    QCOMPARE(full.GetComboStatus(), 1u);
}

void TestCatalogRecords::smallRecordDefaults()
{
    const CModelPortInfo port;
    QCOMPARE(port.GetRecvMonoTime(), quint64(0));
    // The PoE status of a fresh port is 1, not 0, so zero-filling a record doesn't give the same
    // result as constructing it.
    QCOMPARE(port.GetPoeStatus(), 1u);
    QCOMPARE(int(port.GetTxVolume()), 0);

    const CModelPoeInfo poe;
    // The enum values are compared as plain integers, which fixes their numbers as well as the
    // defaults.
    QCOMPARE(int(poe.GetAutoPausePoeEnable()), 1);
    QCOMPARE(int(poe.GetConfirmationSurvivalState()), 0);
    QCOMPARE(int(poe.GetAutoPausePoeState()), 0);

    const CModelVlanPortInfo vlan;
    // An unset VLAN id is -1, whereas the port number of an unset VLAN record is 0.
    QCOMPARE(vlan.GetVlanId(), -1);
    QCOMPARE(int(vlan.GetVlanPortKind()), 0);

    const CModelVlanInfo vlans;
    QCOMPARE(vlans.GetPortNum(), 0u);
    QVERIFY(vlans.GetVlanPortInfoList().isEmpty());
}

void TestCatalogRecords::danteDefaultsAndClear()
{
    // A fresh status holds six dashes rather than an empty list, so callers can read any of the
    // six places before data arrives.
    const QStringList unknown = {"-", "-", "-", "-", "-", "-"};
    CDanteInfo dante;
    // The link speeds, the redundancy mode and the pull-up/down status use the largest 32-bit
    // value for "not known", because 0 could be taken for a reading.
    QCOMPARE(dante.GetPrimaryLinkSpeed(), 0xFFFFFFFFu);
    QCOMPARE(dante.GetSecondaryLinkSpeed(), 0xFFFFFFFFu);
    QCOMPARE(dante.GetRedundancyMode(), 0xFFFFFFFFu);
    QCOMPARE(dante.GetPullUpDownStatus(), 0xFFFFFFFFu);
    QVERIFY(dante.GetLockStatus());
    QVERIFY(!dante.GetMuteStatus());
    QCOMPARE(dante.GetPortState(), unknown);
    QVERIFY(dante.GetDeviceName().isEmpty());

    // Name, product type and connect port set here are expected to survive the clear; the other
    // values set below are expected to fall back to their defaults. Each value differs from its
    // default, so a field that was missed shows.
    dante.SetDeviceName(QStringLiteral("Stage-Box"));
    dante.SetProductType(QStringLiteral("Rio"));
    dante.SetConnectPort(DANTE_CONNECT_PORT_SECONDARY);
    dante.SetPortState({"Leader", "Follower", "Leader", "-", "Passive", "Follower"});
    dante.SetFrequency(48000);
    dante.SetLatency(1000);
    dante.SetRxError(9);
    dante.SetPrimaryLinkSpeed(1000);
    dante.SetPrimaryLinkStatus(1);
    dante.SetMuteStatus(true);
    dante.SetLockStatus(false);
    dante.SetPullUpDownStatus(2);

    // The clear is repeated because one that appended its six dashes instead of replacing the list
    // would pass only on an empty one; three rounds must still leave exactly six.
    for (int round = 0; round < 3; ++round)
        QCOMPARE(dante.ClearDanteInfo(), 0);
    QCOMPARE(dante.GetPortState(), unknown);
    QCOMPARE(dante.GetFrequency(), 0u);
    QCOMPARE(dante.GetLatency(), 0u);
    QCOMPARE(dante.GetRxError(), 0u);
    QCOMPARE(dante.GetPrimaryLinkSpeed(), 0xFFFFFFFFu);
    QCOMPARE(dante.GetPrimaryLinkStatus(), 0u);
    QCOMPARE(dante.GetPullUpDownStatus(), 0xFFFFFFFFu);
    QVERIFY(!dante.GetMuteStatus());
    QVERIFY(dante.GetLockStatus());
    QCOMPARE(dante.GetDeviceName(), QStringLiteral("Stage-Box"));
    QCOMPARE(dante.GetProductType(), QStringLiteral("Rio"));
    QCOMPARE(dante.GetConnectPort(), DANTE_CONNECT_PORT_SECONDARY);

    // The new list replaces the six dashes as a whole. It isn't padded, so the size becomes four,
    // and code that reads a fixed place has to check the size first.
    dante.SetPortState({"a", "b", "Leader", "d"});
    QCOMPARE(dante.GetPortState().size(), 4);
    QCOMPARE(dante.GetPortState().at(2), QStringLiteral("Leader"));

    // The device record's clear reaches its own Dante status only.
    CModelDataInfo record;
    record.SetDanteInfo(dante);
    // The copy is cleared and the original keeps its four entries, so neither the record's copy
    // nor the Dante status inside it shares changeable state.
    CModelDataInfo copy = record;
    copy.ClearDanteInfo();
    QCOMPARE(record.GetDanteInfo().GetPortState().size(), 4);
    QCOMPARE(copy.GetDanteInfo().GetPortState(), unknown);
}

void TestCatalogRecords::labelDefaults()
{
    const CModelLabelInfo label;
    QVERIFY(label.GetSnapShotUse());
    QCOMPARE(label.GetConfigApplyFile(), QStringLiteral("-"));
    QCOMPARE(label.GetConfigApplyTime(), QStringLiteral("-"));
    // The URL starts null while the label starts as a non-null string, and the two configuration
    // texts start as a dash. The three forms of "nothing" are not interchangeable for code that
    // tests with isNull().
    QVERIFY(label.GetAccessBrowseURL().isNull());
    QVERIFY(!label.GetModelLabel().isNull());
    QCOMPARE(label.GetPowerConsumption(), 0.0);
    QVERIFY(!label.GetPowerInputted());
}

void TestCatalogRecords::labelLengthRefusals_data()
{
    // The three setters follow the same length rule, so the row only names the field and the two
    // lambdas in the test pick the matching setter and getter.
    QTest::addColumn<QString>("field");
    QTest::newRow("label") << "label";
    QTest::newRow("maker") << "maker";
    QTest::newRow("model name") << "model";
}

void TestCatalogRecords::labelLengthRefusals()
{
    QFETCH(QString, field);
    CModelLabelInfo label;
    // Both lambdas fall through to the model name for any other text, so a misspelt row name would
    // silently test that field. The label is captured by reference; with a copy, the getter would
    // not see what the setter stored.
    auto set = [&](const QString &text) {
        if (field == QLatin1String("label"))
            return label.SetModelLabel(text);
        if (field == QLatin1String("maker"))
            return label.SetModelMaker(text);
        return label.SetModelName(text);
    };
    auto get = [&]() {
        if (field == QLatin1String("label"))
            return label.GetModelLabel();
        if (field == QLatin1String("maker"))
            return label.GetModelMaker();
        return label.GetModelName();
    };

    // In UTF-8 these 128 characters would take 384 bytes, so a limit counted in bytes would refuse
    // the text.
    const QString longest(128, QChar(0x30A2)); // counted in UTF-16 units, not bytes
    QCOMPARE(set(longest), 0);
    QCOMPARE(get(), longest);
    // One unit over the limit is refused as a whole, not cut to fit, and the earlier text stays in
    // place.
    QCOMPARE(set(QString(129, QLatin1Char('x'))), -1);
    QCOMPARE(get(), longest);
    // A surrogate pair is two units: 64 of them fit, one more does not.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // 64 pairs make exactly 128 units. The same text with one more letter makes 129 and is
    // refused, leaving the pairs as they were.
    QCOMPARE(set(pair.repeated(64)), 0);
    QCOMPARE(set(pair.repeated(64) + QLatin1Char('x')), -1);
    QCOMPARE(get(), pair.repeated(64));
}

void TestCatalogRecords::labelFullConstructor()
{
    const QByteArray mac = QByteArray::fromHex("001122334455");
    // A constructor can't return -1, so an overlong text shows up only as a null field. Label and
    // maker are one unit too long here and end up null, while the model name between the icon and
    // the flags is kept: one refused field doesn't spoil the rest.
    const CModelLabelInfo label(mac, QString(129, QLatin1Char('l')), QStringLiteral("icon.png"),
                                QString(129, QLatin1Char('m')), QStringLiteral("Cam-1"), false,
                                4.5, true, true, true, QString(), QStringLiteral("-"), QString());
    QCOMPARE(label.GetMacAddr(), mac);
    QVERIFY(label.GetModelLabel().isNull());
    QVERIFY(label.GetModelMaker().isNull());
    QCOMPARE(label.GetModelName(), QStringLiteral("Cam-1"));
    QCOMPARE(label.GetModelIconFile(), QStringLiteral("icon.png"));
    QVERIFY(!label.GetSnapShotUse());
    QCOMPARE(label.GetPowerConsumption(), 4.5);
    QVERIFY(label.GetPowerInputted());
    QVERIFY(label.GetConfirmExist());
    QVERIFY(label.GetPoEPause());
    QVERIFY(label.GetAccessBrowseURL().isNull());
    QVERIFY(label.GetColorModelName().isNull());
    // The default constructor gives a dash for both configuration texts, but this one leaves them
    // null.
    QVERIFY(label.GetConfigApplyFile().isNull());
    QVERIFY(label.GetConfigApplyTime().isNull());

    // The second record shows that the URL and the maker are stored when they are acceptable, so
    // the nulls above are due to the values and not to ignored arguments.
    const CModelLabelInfo withUrl(mac, QString(), QString(), QStringLiteral("Maker"), QString(), true,
                                  0.0, false, false, false, QStringLiteral("http://192.168.0.5/"),
                                  QStringLiteral("-"), QString());
    QCOMPARE(withUrl.GetAccessBrowseURL(), QStringLiteral("http://192.168.0.5/"));
    QCOMPARE(withUrl.GetModelMaker(), QStringLiteral("Maker"));
}

void TestCatalogRecords::labelAccessUrl()
{
    CModelLabelInfo label;
    // The URL comes back exactly as given. The second call replaces it and also returns 0, yet the
    // getter then answers null, so success doesn't mean that a URL is stored.
    QCOMPARE(label.SetAccessBrowseURL(QStringLiteral("http://10.0.0.1/")), 0);
    QCOMPARE(label.GetAccessBrowseURL(), QStringLiteral("http://10.0.0.1/"));
    QCOMPARE(label.SetAccessBrowseURL(QStringLiteral("")), 0);
    QVERIFY(label.GetAccessBrowseURL().isNull());
}

void TestCatalogRecords::ouiMakerLookup()
{
    COuiInfo oui;
    // Two makers share the prefix 00a0de and a third has only its first two bytes. The shorter one
    // lies between the duplicates, so both the order and the exact length matter in the lookups
    // below.
    oui.AddOuiMakerInfo(COuiMakerInfo(QByteArray::fromHex("00a0de"), QStringLiteral("First")));
    oui.AddOuiMakerInfo(COuiMakerInfo(QByteArray::fromHex("00a0"), QStringLiteral("Short")));
    oui.AddOuiMakerInfo(COuiMakerInfo(QByteArray::fromHex("00a0de"), QStringLiteral("Second")));

    QCOMPARE(oui.GetMakerName(QByteArray::fromHex("00a0de")), QStringLiteral("First"));
    // The whole prefix has to match. 00a0 finds its own entry, not the earlier 00a0de that starts
    // with it, and 00a0de00 finds nothing because lengths must agree too.
    QCOMPARE(oui.GetMakerName(QByteArray::fromHex("00a0")), QStringLiteral("Short"));
    QVERIFY(oui.GetMakerName(QByteArray::fromHex("00a1")).isNull());
    QVERIFY(oui.GetMakerName(QByteArray::fromHex("00a0de00")).isNull());
    QVERIFY(oui.GetMakerName(QByteArray()).isNull());
    // Adding keeps the duplicate; it is only hidden from the lookup, which stops at the first
    // match.
    QCOMPARE(oui.GetOuiMakerInfoList().size(), 3);
}

// The records are plain data with no pictures or windows, so the test runs with a QCoreApplication
// only.
QTEST_GUILESS_MAIN(TestCatalogRecords)
#include "tst_catalog_records.moc"
