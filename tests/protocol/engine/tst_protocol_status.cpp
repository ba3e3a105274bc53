// Status reads: which request goes out (or none), what a switch's reply becomes, and the
// result, as one table of (read, model, replies) -> (requests, output, result).

#include <QtTest>

#include "support/OwnTestHome.h"
#include "support/SwitchRequestFixture.h"
#include "support/WorkerMain.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

using namespace SwitchRequestTest;

namespace {

// Adapts a typed read to the shared Call shape, so int, bool, double and 64-bit outputs fit one
// table column. The output variable starts at the sentinel and is copied into the QVariant
// whatever the result code is. A row that expects the sentinel therefore proves the read left its
// output alone: the counter of port 0 must come back as 777.
template <typename T>
Call Read(std::function<quint32(CWinPcapController &, const unsigned char *, T *)> read, T sentinel)
{
    // Captured by value because the Call is stored in the table and runs later, in reads(), when
    // the arguments of this function are gone.
    return [read, sentinel](CWinPcapController &c, const unsigned char *mac, QVariant &out) {
        T value = sentinel;
        const quint32 rc = read(c, mac, &value);
        out = QVariant::fromValue(value);
        return rc;
    };
}

// Int reads share kUntouched as their sentinel, so refused rows can name it as the expected
// output.
Call IntRead(std::function<quint32(CWinPcapController &, const unsigned char *, int *)> read)
{
    return Read<int>(read, kUntouched);
}

// A text read into a buffer of length octets pre-filled with 'x'.
Call TextRead(quint32 (CWinPcapController::*read)(const unsigned char *, char *, int), int length)
{
    // The read is a pointer to a member function, hence the (c.*read) call; one helper then serves
    // the name, serial number and MAC reads, which share this signature.
    return [read, length](CWinPcapController &c, const unsigned char *mac, QVariant &out) {
        QByteArray buffer(length, 'x');
        const quint32 rc = (c.*read)(mac, buffer.data(), length);
        // The whole buffer goes out, not just the text up to a terminator, so a row checks every
        // octet the read wrote or left as 'x'.
        out = buffer;
        return rc;
    };
}

// Builds the expected content of a whole buffer: the text, then zero octets up to length, which
// must not be smaller than the text. "core-1" in 65 octets is 6 letters and 59 zeros, so the read
// has to clear all of the 'x' filling, not just write one terminator.
QByteArray Zeroed(const QByteArray &text, int length)
{
    return text + QByteArray(length - text.size(), '\0');
}

using C = CWinPcapController;
using M = const unsigned char *;

} // namespace

// Qt Test runs the private slots: initTestCase first, then reads() once for each row of
// reads_data(), then the two single tests. Those stand apart because they need more than one call,
// a second look at the request count or an idle model.
class TestProtocolStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs this with reads() by the _data suffix, so the two names have to change
    // together.
    void reads_data();
    void reads();
    void silentSwitchTimesOutAfterTheGetRetry();
    void revisionReadPassesTheIdleHoldOnlyWhenAsked();
};

void TestProtocolStatus::initTestCase()
{
    OwnTestHome::Enter();
    // Replies come at once; a silent switch costs two 150 ms attempts.
    QvzTiming::SetScalePercent(5);
}

void TestProtocolStatus::reads_data()
{
    // Each row streams its values in this column order, and Qt Test checks each value's type
    // against its column. That is why rows write 0u, cast error codes to quint32 and wrap plain
    // lambdas in Call(...).
    QTest::addColumn<int>("model");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QList<FakeReply>>("replies");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QVariant>("out");

    // Rows that pair an empty script with an empty request list state that the call ends before
    // anything goes out.
    const QList<FakeReply> none;
    const QStringList nothing;
    const quint32 param = QVZ_ERR_PARAM;
    const quint32 general = QVZ_ERR_GENERAL;
    auto one = [](const FakeReply &r) { return QList<FakeReply>{r}; };
    // Port 3 is fixed here and shows up again as the index in "get status-port-speed [3]"; rows
    // for other ports build their own read.
    auto speed = IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPortSpeed(m, 3, o); });

    // ---- Texts ----
    QTest::newRow("system name needs more than 64 octets: nothing sent")
        << kSet1 << TextRead(&C::FunctionRequestGetSystemName, 64) << none << nothing << param
        << QVariant(QByteArray(64, 'x'));
    // With the row before it, this sets 65 octets as the smallest buffer this read accepts.
    QTest::newRow("system name fills a 65-octet buffer")
        << kSet1 << TextRead(&C::FunctionRequestGetSystemName, 65) << one(FakeReply::Text("core-1"))
        << QStringList{"get system-name []"} << 0u << QVariant(Zeroed("core-1", 65));
    // The buffer has 80 octets, so the cut at 65 comes from the read's own limit and not from lack
    // of room; the last 15 octets must be zero.
    QTest::newRow("a 100-octet name is cut to 65 octets")
        << kSet1 << TextRead(&C::FunctionRequestGetSerialNumber, 80) << one(FakeReply::Text(QByteArray(100, 'n')))
        << QStringList{"get serial-number []"} << 0u << QVariant(Zeroed(QByteArray(65, 'n'), 80));
    QTest::newRow("MAC buffer of 5 octets is too short")
        << kSet1 << TextRead(&C::FunctionRequestGetMacAddress, 5) << none << nothing << param
        << QVariant(QByteArray(5, 'x'));
    // The first octet is 0x00, so the address has to be copied by length; treating it as a C
    // string would stop at once. No room is needed for a terminator.
    QTest::newRow("MAC into 6 octets")
        << kSet1 << TextRead(&C::FunctionRequestGetMacAddress, 6)
        << one(FakeReply::Text(QByteArray::fromHex("00a0de010203"))) << QStringList{"get system-macaddress []"} << 0u
        << QVariant(QByteArray::fromHex("00a0de010203"));
    // The reply's type has to be checked before the buffer is cleared or filled, otherwise the 'x'
    // octets would be gone.
    QTest::newRow("text read answered with an INTEGER is refused, buffer untouched")
        << kSet1 << TextRead(&C::FunctionRequestGetSystemName, 65) << one(FakeReply::Int(5))
        << QStringList{"get system-name []"} << general << QVariant(QByteArray(65, 'x'));

    // ---- Port speed codes ----
    QTest::newRow("speed 12 is code 11") << kSet1 << speed << one(FakeReply::Int(12))
                                         << QStringList{"get status-port-speed [3]"} << 0u << QVariant(11);
    // 13 is the one value in this group that passes through. 12, 17, 1 and -1 all fold into 11, so
    // values on both sides of the kept one share a single fallback code.
    QTest::newRow("speed 13 stays") << kSet1 << speed << one(FakeReply::Int(13))
                                    << QStringList{"get status-port-speed [3]"} << 0u << QVariant(13);
    QTest::newRow("speed 17 is code 11") << kSet1 << speed << one(FakeReply::Int(17))
                                         << QStringList{"get status-port-speed [3]"} << 0u << QVariant(11);
    QTest::newRow("speed -1 is code 11") << kSet1 << speed << one(FakeReply::Int(-1))
                                         << QStringList{"get status-port-speed [3]"} << 0u << QVariant(11);
    QTest::newRow("speed 1 is code 11") << kSet1 << speed << one(FakeReply::Int(1))
                                        << QStringList{"get status-port-speed [3]"} << 0u << QVariant(11);
    // The port is checked before sending: the request list stays empty and the sentinel survives.
    // The row for 801 does the same above the range.
    QTest::newRow("speed read of port 0 is refused")
        << kSet1 << IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPortSpeed(m, 0, o); }) << none
        << nothing << param << QVariant(kUntouched);
    QTest::newRow("speed read of port 801 is refused")
        << kSet1 << IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPortSpeed(m, 801, o); }) << none
        << nothing << param << QVariant(kUntouched);
    QTest::newRow("speed answered with text is refused, output untouched")
        << kSet1 << speed << one(FakeReply::Text("5")) << QStringList{"get status-port-speed [3]"} << general
        << QVariant(kUntouched);
    // Same result code as a port refused locally, but here a request did go out; the request list
    // tells the two cases apart.
    QTest::newRow("reply type 8 is a bad argument") << kSet1 << speed << one(FakeReply::Type(8))
                                                    << QStringList{"get status-port-speed [3]"} << param
                                                    << QVariant(kUntouched);
    QTest::newRow("reply type 9") << kSet1 << speed << one(FakeReply::Type(9))
                                  << QStringList{"get status-port-speed [3]"} << quint32(QVZ_ERR_NTWK_NOFILE)
                                  << QVariant(kUntouched);
    // The three failing reply types each give their own result code, and none of them may touch
    // the output.
    QTest::newRow("reply type 3 is unexpected") << kSet1 << speed << one(FakeReply::Type(3))
                                                << QStringList{"get status-port-speed [3]"}
                                                << quint32(QVZ_ERR_NTWK_RECV) << QVariant(kUntouched);
    // Type 6 is no failure for this read: the result is 0 and the output is written as 0. The
    // supply detail read further down treats the same reply as an error.
    QTest::newRow("not offered by the switch: link down")
        << kSet1 << speed << one(FakeReply::Type(6)) << QStringList{"get status-port-speed [3]"} << 0u << QVariant(0);

    // ---- Clamped states ----
    auto poe = IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPoeState(m, 2, o); });
    // 15 is both a state the switch can send and the fallback for unknown ones, so a caller cannot
    // tell a real 15 from a clamped 22.
    QTest::newRow("PoE state 15 stays") << kSet1 << poe << one(FakeReply::Int(15))
                                        << QStringList{"get status-poe-state [2]"} << 0u << QVariant(15);
    QTest::newRow("PoE state 22 is 15") << kSet1 << poe << one(FakeReply::Int(22))
                                        << QStringList{"get status-poe-state [2]"} << 0u << QVariant(15);
    // 21 is kept and 22 is not, which puts the upper edge of the known states between them.
    QTest::newRow("PoE state 21 stays") << kSet1 << poe << one(FakeReply::Int(21))
                                        << QStringList{"get status-poe-state [2]"} << 0u << QVariant(21);
    // A model without the feature gives result 0 and the value -1, so callers have to look at the
    // value as well as the result.
    QTest::newRow("PoE state on a model without it: -1, nothing sent")
        << kSet0 << poe << none << nothing << 0u << QVariant(-1);
    // An out-of-range power gives the same pair, -1 with result 0, but only after a request; 2 is
    // still kept and 3 is not.
    QTest::newRow("SFP receive power 3 is -1 with result 0")
        << kSet19 << IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPortSfpRxPower(m, 9, o); })
        << one(FakeReply::Int(3)) << QStringList{"get status-port-sfp-rx-power [9]"} << 0u << QVariant(-1);
    QTest::newRow("SFP receive power 2 stays")
        << kSet19 << IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPortSfpRxPower(m, 9, o); })
        << one(FakeReply::Int(2)) << QStringList{"get status-port-sfp-rx-power [9]"} << 0u << QVariant(2);
    auto loop = [](int port) {
        // The port is a parameter here because these rows vary it, and it is captured by value for
        // the later run.
        return IntRead([port](C &c, M m, int *o) { return c.FunctionRequestGetStatusLoopDetectPort(m, port, o); });
    };
    // Unlike the speed read, this one does not check the port: 0 here and 900 in the next row both
    // reach the switch unchanged.
    QTest::newRow("loop state of port 0 is sent as it is")
        << kSet1 << loop(0) << one(FakeReply::Int(2)) << QStringList{"get status-loopdetect-port [0]"} << 0u
        << QVariant(2);
    QTest::newRow("loop state of port 900 is sent as it is, 7 is 3")
        << kSet1 << loop(900) << one(FakeReply::Int(7)) << QStringList{"get status-loopdetect-port [900]"} << 0u
        << QVariant(3);
    auto backup = IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusRoutebackupPort(m, 4, o); });
    QTest::newRow("backup state 3 stays") << kSet1 << backup << one(FakeReply::Int(3))
                                          << QStringList{"get status-routebackup-port [4]"} << 0u << QVariant(3);
    // Negative values take the fallback too, so the range check has to cover both ends.
    QTest::newRow("backup state -2 is 4") << kSet1 << backup << one(FakeReply::Int(-2))
                                          << QStringList{"get status-routebackup-port [4]"} << 0u << QVariant(4);
    auto detect = IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPoeDetectClass(m, 4, o); });
    QTest::newRow("PoE class 9 stays") << kSet1 << detect << one(FakeReply::Int(9))
                                       << QStringList{"get status-poe-detect-class [4]"} << 0u << QVariant(9);
    // Each clamped read has its own fallback: 10 here, 4 for the backup state, 3 for loop and
    // combo states. A shared constant would break these rows.
    QTest::newRow("PoE class 11 is 10") << kSet1 << detect << one(FakeReply::Int(11))
                                        << QStringList{"get status-poe-detect-class [4]"} << 0u << QVariant(10);
    auto combo = IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusComboPort(m, 25, o); });
    QTest::newRow("combo state 2 stays") << kSet10 << combo << one(FakeReply::Int(2))
                                         << QStringList{"get status-combo-port [25]"} << 0u << QVariant(2);
    QTest::newRow("combo state 5 is 3") << kSet10 << combo << one(FakeReply::Int(5))
                                        << QStringList{"get status-combo-port [25]"} << 0u << QVariant(3);
    auto lag = IntRead([](C &c, M m, int *o) { return c.GetLingAggregationType(m, o); });
    // This read takes no port, so its request carries an empty index list.
    QTest::newRow("aggregation type 3 stays")
        << kSet10 << lag << one(FakeReply::Int(3)) << QStringList{"get lag-type []"} << 0u << QVariant(3);
    QTest::newRow("aggregation type 9 is 4")
        << kSet10 << lag << one(FakeReply::Int(9)) << QStringList{"get lag-type []"} << 0u << QVariant(4);
    QTest::newRow("aggregation type not offered: -1") << kSet1 << lag << none << nothing << 0u << QVariant(-1);

    // ---- Values ----
    auto fan = IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusFan(m, o); });
    QTest::newRow("fan fault 1") << kSet1 << fan << one(FakeReply::Int(1)) << QStringList{"get status-fan []"} << 0u
                                 << QVariant(1);
    // Only 1 counts as a fault; the value is compared with 1, not tested for being non-zero.
    QTest::newRow("fan value 2 is no fault") << kSet1 << fan << one(FakeReply::Int(2))
                                             << QStringList{"get status-fan []"} << 0u << QVariant(0);
    QTest::newRow("fan speed of fan 2")
        << kSet1 << IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusFanRpm(m, 2, o); })
        << one(FakeReply::Int(4200)) << QStringList{"get status-fan-rpm [2]"} << 0u << QVariant(4200);
    auto temperature = IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPoeTemperature(m, o); });
    QTest::newRow("temperature") << kSet1 << temperature << one(FakeReply::Int(41))
                                 << QStringList{"get status-poe-temperature []"} << 0u << QVariant(41);
    // The marker for an unsupported temperature is 255, not the -1 used by the PoE state on the
    // same model.
    QTest::newRow("temperature refused by the model: 255, nothing sent")
        << kSet0 << temperature << none << nothing << 0u << QVariant(255);
    // The value is handed on unscaled, unlike the detail read below, which divides by ten.
    QTest::newRow("PoE supply")
        << kSet1 << IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetStatusPoeSupply(m, 1, o); })
        << one(FakeReply::Int(154)) << QStringList{"get status-poe-supply [1]"} << 0u << QVariant(154);
    // The type argument is written out because T cannot be deduced from a lambda. The sentinel
    // -7.5 differs from -1.0, so the "not offered" row proves that -1.0 was really written.
    auto detail = Read<double>([](C &c, M m, double *o) { return c.FunctionRequestGetStatusPoeSupplyDetail(m, 6, o); },
                               -7.5);
    QTest::newRow("supply detail 157 is 15.7 W") << kSet19 << detail << one(FakeReply::Int(157))
                                                 << QStringList{"get status-poe-supply-detail [6]"} << 0u
                                                 << QVariant(15.7);
    // Here reply type 6 gives an error result and also writes the output, so a failed result does
    // not always mean an untouched value.
    QTest::newRow("supply detail not offered: -1.0 and -1")
        << kSet19 << detail << one(FakeReply::Type(6)) << QStringList{"get status-poe-supply-detail [6]"} << general
        << QVariant(-1.0);
    auto frames = Read<quint64>([](C &c, M m, quint64 *o) { return c.FunctionRequestGetStatusCounterFrameTx(m, 3, o); },
                                777);
    // 5000000000 is above 4294967296, the first value past 32 bits; a 32-bit step anywhere on the
    // way would leave 705032704. Frame counters send a second index, 1, after the port, while
    // octet counters do not.
    QTest::newRow("frame counter sends port and 1, keeps 64 bits")
        << kSet1 << frames << one(FakeReply::Int(5000000000LL)) << QStringList{"get status-counter-frame-tx [3,1]"}
        << 0u << QVariant::fromValue<quint64>(5000000000ULL);
    QTest::newRow("octet counter sends the port alone")
        << kSet1 << Read<quint64>([](C &c, M m, quint64 *o) { return c.FunctionRequestGetStatusCounterOctetRx(m, 3, o); },
                                  777)
        << one(FakeReply::Int(1234)) << QStringList{"get status-counter-octet-rx [3]"} << 0u
        << QVariant::fromValue<quint64>(1234);
    QTest::newRow("counter of port 0 is refused") << kSet1
        << Read<quint64>([](C &c, M m, quint64 *o) { return c.FunctionRequestGetStatusCounterOctetTx(m, 0, o); }, 777)
        << none << nothing << param << QVariant::fromValue<quint64>(777);

    // ---- Energy saving, both directions ----
    auto energy = [](eSwitchAccess access, int value) {
        // One function serves both directions through the same int: for a set it holds the value
        // to send, for a get it starts as the sentinel, and afterwards it is what the caller sees.
        return [access, value](C &c, M m, QVariant &out) {
            int v = value;
            const quint32 rc = c.FunctionRequestEnergySaving(m, access, &v);
            out = v;
            return rc;
        };
    };
    // Any reading is reduced to on or off here: 5 comes out as 1.
    QTest::newRow("energy saving 5 reads as on") << kSet1 << Call(energy(SWITCH_ACCESS_GET, kUntouched))
                                                 << one(FakeReply::Int(5)) << QStringList{"get energy-saving []"} << 0u
                                                 << QVariant(1);
    QTest::newRow("energy saving not offered: -1") << kSet19 << Call(energy(SWITCH_ACCESS_GET, kUntouched)) << none
                                                   << nothing << 0u << QVariant(-1);
    // The value to set appears in the request after the index list, as "int:1".
    QTest::newRow("energy saving set sends the value, reads back the reply")
        << kSet1 << Call(energy(SWITCH_ACCESS_SET, 1)) << one(FakeReply::Int(1))
        << QStringList{"set energy-saving [] int:1"} << 0u << QVariant(1);
    // The access is checked before the value is used, so nothing is sent and the 1 passed in comes
    // back.
    QTest::newRow("energy saving with access 3 is refused")
        << kSet1 << Call(energy(SWITCH_ACCESS_EXEC, 1)) << none << nothing << param << QVariant(1);

    // ---- Access points ----
    auto enable = Read<bool>([](C &c, M m, bool *o) { return c.FunctionRequestGetAirlinkEnable(m, 18, o); }, true);
    QTest::newRow("wireless module 18 enabled") << kSet2 << enable << one(FakeReply::Int(1))
                                                << QStringList{"get airlink-enable [18]"} << 0u << QVariant(true);
    // The sentinel is true, so the expected false shows that the read wrote its output; as with
    // the fan, only 1 means yes.
    QTest::newRow("wireless module value 2 is not enabled") << kSet2 << enable << one(FakeReply::Int(2))
                                                            << QStringList{"get airlink-enable [18]"} << 0u
                                                            << QVariant(false);
    QTest::newRow("wireless bandwidth")
        << kSet2 << IntRead([](C &c, M m, int *o) { return c.FunctionRequestGetAirlinkBandWidth(m, 1, o); })
        << one(FakeReply::Int(80)) << QStringList{"get airlink-bandwidth [1]"} << 0u << QVariant(80);

    // ---- Factory-test LED: checks only ----
    auto led = [](int pattern, bool withMac) {
        // There is no output to report, so the QVariant stays invalid and the rows expect
        // QVariant(). The cast lets a row pass patterns outside the enum.
        return [pattern, withMac](C &c, M m, QVariant &) {
            return c.FunctionRequestSetJXQ4610FactoryLED(static_cast<eFactTest_LedPattern>(pattern),
                                                         withMac ? m : nullptr);
        };
    };
    // A result of 0 with an empty request list is the expected outcome: an accepted pattern does
    // not lead to a request.
    QTest::newRow("LED pattern -1 passes the check, nothing sent")
        << kSet7 << Call(led(-1, true)) << none << nothing << 0u << QVariant();
    QTest::newRow("LED pattern 5 is refused") << kSet7 << Call(led(5, true)) << none << nothing << param << QVariant();
    QTest::newRow("LED without a MAC is refused") << kSet7 << Call(led(0, false)) << none << nothing << param
                                                  << QVariant();
}

// Runs one row: script the replies, make the call, then compare result, requests and output in
// that order. A failed QCOMPARE returns from the function, so the first mismatch is the one
// reported.
void TestProtocolStatus::reads()
{
    QFETCH(int, model);
    QFETCH(Call, call);
    QFETCH(QList<FakeReply>, replies);
    QFETCH(QStringList, sent);
    QFETCH(quint32, result);
    QFETCH(QVariant, out);

    // A new Engine for each row keeps scripted replies and recorded requests from leaking into the
    // next one.
    Engine engine(model);
    engine.sw.Script(replies);
    QVariant value;
    QCOMPARE(call(*engine.ctl, Raw(kSwitchMac), value), result);
    QCOMPARE(engine.sw.Sent(), sent);
    // Scaled doubles such as 15.7 have no exact binary form, so they are compared with a
    // tolerance; everything else has to match exactly.
    if (out.userType() == QMetaType::Double)
        QVERIFY2(qFuzzyCompare(value.toDouble(), out.toDouble()), qPrintable(value.toString()));
    else
        QCOMPARE(value, out);
}

void TestProtocolStatus::silentSwitchTimesOutAfterTheGetRetry()
{
    Engine engine(kSet1);
    // One silent entry is scripted although two requests are expected below.
    engine.sw.Script(QList<FakeReply>{FakeReply::Silent()});
    int value = kUntouched;
    QCOMPARE(engine.ctl->FunctionRequestGetStatusPortSpeed(Raw(kSwitchMac), 1, &value), quint32(QVZ_ERR_NTWK_TIMEOUT));
    QCOMPARE(value, kUntouched);
    // The first attempt and one retry. More retries would lengthen the wait of every caller facing
    // a dead switch.
    QCOMPARE(engine.sw.Sent().size(), 2);
    // Each attempt that times out is aborted. The count is polled because an abort may be recorded
    // only after the read has returned.
    QTRY_COMPARE(engine.sw.Aborts(), 2);
}

// While the models are idle, reads are held back with a general error before anything is sent;
// only the revision read has a flag to pass this hold.
void TestProtocolStatus::revisionReadPassesTheIdleHoldOnlyWhenAsked()
{
    Engine engine(kSet1);
    engine.models.SetIdle(true);
    engine.sw.Script(QList<FakeReply>{FakeReply::Text("Rev.1.02.10")});
    // Left unset on purpose of the flow: its content is looked at only after the one read that
    // succeeds.
    char buffer[65];
    QCOMPARE(engine.ctl->FunctionRequestGetFirmwareRevision(Raw(kSwitchMac), buffer, sizeof buffer, false),
             quint32(QVZ_ERR_GENERAL));
    // The serial number read has no such flag, so it stands for the ordinary reads that are held.
    QCOMPARE(engine.ctl->FunctionRequestGetSerialNumber(Raw(kSwitchMac), buffer, sizeof buffer),
             quint32(QVZ_ERR_GENERAL));
    // Must come before the last read. It also means the single scripted reply is still unused and
    // will answer that read.
    QVERIFY(engine.sw.Sent().isEmpty());
    QCOMPARE(engine.ctl->FunctionRequestGetFirmwareRevision(Raw(kSwitchMac), buffer, sizeof buffer, true), 0u);
    // Building the QByteArray from a char pointer stops at the first zero, so this also needs the
    // read to have terminated the text.
    QCOMPARE(QByteArray(buffer), QByteArray("Rev.1.02.10"));
    QCOMPARE(engine.sw.Sent(), QStringList{"get firmware-revision []"});
}

// Supplies the program's entry point for this class. The .moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp file.
QVZ_TEST_WORKER_MAIN(TestProtocolStatus)
#include "tst_protocol_status.moc"
