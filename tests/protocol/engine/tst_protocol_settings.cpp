// Setting requests: which value a set sends, which value counts as the switch's default
// (a reset without a value), which values are refused unsent, and how a read converts
// the switch's value; one table of (request, model, replies) -> (requests, output,
// result).

#include <QtTest>

#include "support/OwnTestHome.h"
#include "support/SwitchRequestFixture.h"
#include "support/WorkerMain.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

using namespace SwitchRequestTest;

namespace {

using C = CWinPcapController;
using M = const unsigned char *;

// A request without output.
Call Do(std::function<quint32(C &, M)> request)
{
    // The QVariant is ignored, so it stays invalid after the call. A row built with this helper
    // therefore pairs with an invalid expected output, and settings() then skips the output
    // comparison.
    return [request](C &c, M m, QVariant &) { return request(c, m); };
}

// T has to be named at each use, as in Read<int>(...), because it cannot be deduced from a lambda
// that must first be converted to std::function.
template <typename T>
Call Read(std::function<quint32(C &, M, T *)> read, T sentinel)
{
    // The closure owns copies of the request and the sentinel, because it is stored in the test
    // table and runs only after the data function has returned.
    return [read, sentinel](C &c, M m, QVariant &out) {
        // Starting from the sentinel shows whether the request wrote its output at all. With
        // kUntouched as the start, a reply the method does not accept leaves kUntouched in the
        // result, which a zero start could not tell apart from a read of 0.
        T value = sentinel;
        const quint32 rc = read(c, m, &value);
        // Enums and bools are stored as int so that one comparison serves each output type. A bool
        // read of true becomes 1, and an enum value without a named constant, such as -2, keeps
        // its number. The output is stored even when rc reports an error.
        out = QVariant::fromValue(static_cast<int>(value));
        return rc;
    };
}

// The outputs of the reads, so each row's read has somewhere to write.
struct Out {
    // The request bytes do not depend on these starting values, and requestBytes() never looks at
    // what a read leaves here. Each row creates its own Out inside its lambda, so nothing carries
    // over between rows and the pointers are valid only for the duration of the call.
    int i = 0;
    bool b = false;
    EPortSpeed speed{};
    // This one is also an input: the shaping and policing speed reads take it by value as the unit
    // in which to interpret the reply. Value initialisation makes it unit 0.
    eQos_Speed_Unit unit{};
    eQos_Dscp_Type dscpType{};
    eQos_Dscp_class dscpClass{};
    eShaping_Speed shaping{};
    ePolicing_Speed policing{};
};

// The message of each request sent: its operation octet and body, without the envelope
// (whose message id changes from request to request).
QStringList RequestBodies(const QList<QByteArray> &frames)
{
    // A frame that cannot be parsed adds no entry instead of failing here. The caller compares the
    // whole list, so a dropped frame still shows up as a missing body.
    QStringList bodies;
    for (const QByteArray &frame : frames) {
        // The BER data starts at offset 14. The check keeps the length passed to the reader from
        // going negative on a shorter frame.
        if (frame.size() < 14)
            continue;
        // The readers work on the frame's own memory without a copy, so the frame must outlive
        // them. That holds here because the hex text is built inside the same loop pass.
        BerReader in(reinterpret_cast<const quint8 *>(frame.constData()) + 14, frame.size() - 14);
        BerReader envelope;
        BerReader body;
        quint8 app = 0;
        qint64 number = 0;
        quint8 mac[6];
        // The order of these reads is the envelope's layout: a sequence holding two integers, two
        // six-octet addresses and then the operation element. Each read moves the envelope reader
        // on, and || stops at the first failure. Both integers go into number and both addresses
        // into mac, since the values are only stepped over and not compared.
        if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&number)
            || !envelope.BerDecodeInteger(&number) || !envelope.BerDecodeOctetString(mac, 6)
            || !envelope.BerDecodeOctetString(mac, 6) || !envelope.ReadAnyElement(&app, &body))
            continue;
        // The operation octet is put back in front of the content, but the element's length octets
        // are not. An expected text therefore starts with the operation, here 68, and continues
        // directly with the first field, for example 020100.
        bodies << QString::fromLatin1(
            (QByteArray(1, char(app)) + QByteArray(reinterpret_cast<const char *>(body.Position()), body.Left()))
                .toHex());
    }
    return bodies;
}

} // namespace

// Qt Test runs the private slots as test functions and finds a function's rows through the slot of
// the same name with _data appended. Renaming settings() or requestBytes() without its partner
// would separate the test from its table.
class TestProtocolSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // settings() checks the readable form of the requests, the result and the output on various
    // models. requestBytes() checks the encoded octets, on one model.
    void settings_data();
    void settings();
    void requestBytes_data();
    void requestBytes();
};

void TestProtocolSettings::initTestCase()
{
    // Qt Test calls initTestCase() once, before the first test function, so this and the time
    // scale are in place before the first Engine is built.
    OwnTestHome::Enter();
    // Every row is answered: a request's time-out only bounds a hang, and at real time
    // a reply a busy machine delivers late is not taken for a lost one and sent again.
    QvzTiming::SetScalePercent(100);
}

// Each row streams six values in the order of the columns declared here, and Qt Test checks their
// types. That is why success is written 0u and not 0, and why the shared constants below have
// exact types: an int in the quint32 column would not be accepted.
void TestProtocolSettings::settings_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QList<FakeReply>>("replies");
    // Each text reads as operation, setting name, indexes in brackets and, for a set, the typed
    // value: "set port-speed [2] int:5". A reset has no value, and an empty bracket means the
    // setting has no index.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QVariant>("out");

    // Rows that expect a refusal mostly script this reply as well. A request sent by mistake would
    // then be answered normally and show up as an extra entry in the sent list.
    const QList<FakeReply> ok{FakeReply()};
    // For reads that are expected to finish without asking the switch.
    const QList<FakeReply> none;
    const QStringList nothing;
    const quint32 param = QVZ_ERR_PARAM;
    const quint32 general = QVZ_ERR_GENERAL;
    // An invalid QVariant tells settings() that the row has no output to compare.
    const QVariant noOut;
    auto one = [](const FakeReply &r) { return QList<FakeReply>{r}; };

    // ---- Ranges and defaults of the switch-wide settings ----
    auto count = [](int n) { return Do([n](C &c, M m) { return c.FunctionRequestSetLoopdetectCount(n, m); }); };
    // The lower bound is also the default: 3 becomes a reset without a value, while 4 is the first
    // count sent as a number.
    QTest::newRow("loop count 3 is the default") << kSet1 << count(3) << ok
                                                 << QStringList{"reset loopdetect-count []"} << 0u << noOut;
    QTest::newRow("loop count 4") << kSet1 << count(4) << ok << QStringList{"set loopdetect-count [] int:4"} << 0u
                                  << noOut;
    // The upper bound is pinned from both sides: 65535 is sent and 65536, two rows below, is not.
    QTest::newRow("loop count 65535") << kSet1 << count(65535) << ok
                                      << QStringList{"set loopdetect-count [] int:65535"} << 0u << noOut;
    // A count outside the range gives the general error, not the parameter error, and nothing is
    // sent. A caller that tells the two codes apart depends on this.
    QTest::newRow("loop count 2 is refused") << kSet1 << count(2) << ok << nothing << general << noOut;
    QTest::newRow("loop count 65536 is refused") << kSet1 << count(65536) << ok << nothing << general << noOut;
    auto recovery = [](int s) {
        return Do([s](C &c, M m) { return c.FunctionRequestSetLoopdetectRecovery_timer(s, m); });
    };
    // Unlike the loop count, the default lies inside the range here: 1 and 2 are below it and
    // still valid, so they are sent as values. Only exactly 3 turns into a reset.
    QTest::newRow("recovery 3 s is the default") << kSet1 << recovery(3) << ok
                                                 << QStringList{"reset loopdetect-recovery-timer []"} << 0u << noOut;
    QTest::newRow("recovery 1 s") << kSet1 << recovery(1) << ok
                                  << QStringList{"set loopdetect-recovery-timer [] int:1"} << 0u << noOut;
    QTest::newRow("recovery 2 s") << kSet1 << recovery(2) << ok
                                  << QStringList{"set loopdetect-recovery-timer [] int:2"} << 0u << noOut;
    QTest::newRow("recovery 86400 s") << kSet1 << recovery(86400) << ok
                                      << QStringList{"set loopdetect-recovery-timer [] int:86400"} << 0u << noOut;
    // These two rows are the neighbours of the accepted limits 1 and 86400, so a comparison that
    // is off by one in either direction fails here.
    QTest::newRow("recovery 0 s is refused") << kSet1 << recovery(0) << ok << nothing << general << noOut;
    QTest::newRow("recovery 86401 s is refused") << kSet1 << recovery(86401) << ok << nothing << general << noOut;
    QTest::newRow("power saving 1 is set")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetPSMode(1, m); }) << ok
        << QStringList{"set energy-saving [] int:1"} << 0u << noOut;
    // The default is not always the smallest or the zero value: for power saving 2 is the reset
    // and 1 is written, while for the LED brightness below 0 is the reset.
    QTest::newRow("power saving 2 is a reset")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetPSMode(2, m); }) << ok
        << QStringList{"reset energy-saving []"} << 0u << noOut;
    QTest::newRow("LED brightness 0 is a reset")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetLedBrightness(0, m); }) << ok
        << QStringList{"reset led-brightness []"} << 0u << noOut;
    QTest::newRow("link-down action 0 is a reset")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetLoopdetectLinkdown(0, m); }) << ok
        << QStringList{"reset loopdetect-linkdown []"} << 0u << noOut;
    // Off does not mean reset for every switch-wide flag. Multiple VLAN off is an explicit 0,
    // whereas mirroring off, a few rows below, is a reset. Treating both flags alike would break
    // one of the two rows.
    QTest::newRow("multiple VLAN off is written as 0")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetMultipleVLANUse(false, m); }) << ok
        << QStringList{"set vlan-multiple-use [] int:0"} << 0u << noOut;
    QTest::newRow("speed unit 3 is a reset")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetQosSpeedUnit(QOS_SPEED_UNIT_3, m); }) << ok
        << QStringList{"reset qos-speed-unit []"} << 0u << noOut;
    QTest::newRow("mirroring off is a reset")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetMirroringUse(false, m); }) << ok
        << QStringList{"reset mirroring-use []"} << 0u << noOut;

    // ---- The mirroring destination's default depends on the model ----
    auto dest = [](int port) { return Do([port](C &c, M m) { return c.FunctionRequestSetMirroringDest(port, m); }); };
    // The four rows cross two ports with two models. Port 8 is the default on one and port 24 on
    // the other, and each is an ordinary value on the model where it is not the default. A single
    // fixed default would fail two of the four rows.
    QTest::newRow("destination 8 on an 8-port JXQ4700 is a reset")
        << kSet0 << dest(8) << ok << QStringList{"reset mirroring-dest []"} << 0u << noOut;
    QTest::newRow("destination 8 on a JXQ4700-24G is set")
        << kSet0Dest24 << dest(8) << ok << QStringList{"set mirroring-dest [] int:8"} << 0u << noOut;
    QTest::newRow("destination 24 on an 8-port JXQ4700 is set")
        << kSet0 << dest(24) << ok << QStringList{"set mirroring-dest [] int:24"} << 0u << noOut;
    QTest::newRow("destination 24 on a JXQ4700-24G is a reset")
        << kSet0Dest24 << dest(24) << ok << QStringList{"reset mirroring-dest []"} << 0u << noOut;

    // ---- Indexed settings ----
    QTest::newRow("mirroring source index 0 is port 1")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetMirroringSrcRx(0, true, m); }) << ok
        << QStringList{"set mirroring-src-rx [1] int:1"} << 0u << noOut;
    QTest::newRow("mirroring source off is a reset")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetMirroringSrcTx(4, false, m); }) << ok
        << QStringList{"reset mirroring-src-tx [5]"} << 0u << noOut;
    // From here on the port argument is sent unchanged, so 5 gives [5]. The shift by one belongs
    // to the mirroring sources and must not be applied to these methods.
    QTest::newRow("port on is the default")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetPortAction(true, 5, m); }) << ok
        << QStringList{"reset port-use [5]"} << 0u << noOut;
    // On is the default of this flag, so off has to travel as an explicit 0. Flow control below
    // has its explicit value on the other side: there, on is written as 1.
    QTest::newRow("port off is written as 0")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetPortAction(false, 5, m); }) << ok
        << QStringList{"set port-use [5] int:0"} << 0u << noOut;
    QTest::newRow("auto crossover off is written as 0")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetClossStraightAutoCorrect(false, 2, m); }) << ok
        << QStringList{"set port-auto-crossover [2] int:0"} << 0u << noOut;
    QTest::newRow("speed auto is the default")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetSpeed(PORT_SPEED_AUTO, 2, m); }) << ok
        << QStringList{"reset port-speed [2]"} << 0u << noOut;
    // The enum constant's number is what goes out: PORT_SPEED_100_FULL is sent as 5.
    QTest::newRow("speed 100 full duplex")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetSpeed(PORT_SPEED_100_FULL, 2, m); }) << ok
        << QStringList{"set port-speed [2] int:5"} << 0u << noOut;
    QTest::newRow("downshift on is the default")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetLinkSpeedDownShift(true, 2, m); }) << ok
        << QStringList{"reset port-speed-downshift [2]"} << 0u << noOut;
    QTest::newRow("flow control on is written as 1")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetFlowControl(true, 2, m); }) << ok
        << QStringList{"set port-flow-control [2] int:1"} << 0u << noOut;
    QTest::newRow("loop detection of a port on is the default")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetLoopDetect_Port(true, 2, m); }) << ok
        << QStringList{"reset loopdetect-port-use [2]"} << 0u << noOut;
    QTest::newRow("control-packet blocking off is the default")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetShutoutSwitchControlPacket(false, 2, m); }) << ok
        << QStringList{"reset port-blocking-control-packet [2]"} << 0u << noOut;
    // The value comes first and the index second: class 4 for index 7. Both are small numbers, so
    // swapped arguments would still compile wherever plain ints are used, and only the sent text
    // would show it.
    QTest::newRow("DSCP class 4")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetDscpRemarkingClass(QOS_DSCP_CLASS_4, 7, m); }) << ok
        << QStringList{"set qos-dscp-remark-class [7] int:4"} << 0u << noOut;
    QTest::newRow("DSCP remarking off is the default")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetDscpRemarkingType(QOS_DSCP_TYPE_OFF, 7, m); })
        << ok << QStringList{"reset qos-dscp-remark-type [7]"} << 0u << noOut;
    // Here the index comes first and the value second. The value 0 is still sent as a value and
    // not turned into a reset.
    QTest::newRow("PoE class setting is always written")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetPoeClassSetting(4, 0, m); }) << ok
        << QStringList{"set poe-class [4] int:0"} << 0u << noOut;
    // Both indexes come before the value: 3 and 2 select the counter and 9 is written.
    QTest::newRow("frame counter kinds carry both indexes")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetTxFrameCounter(3, 2, 9, m); }) << ok
        << QStringList{"set counter-frame-tx-type [3,2] int:9"} << 0u << noOut;
    // The value stands between the two indexes: the arguments 1, 7, 2 are sent as [1,2] with value
    // 7. Reordering them to match the frame counter methods would change what is written.
    QTest::newRow("multiple VLAN group: first, second index, value")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetMultipleVLAN(1, 7, 2, m); }) << ok
        << QStringList{"set vlan-multiple [1,2] int:7"} << 0u << noOut;
    // The value comes first: ID 100 goes into register 2. In the access row that follows the order
    // is the other way round, with port 5 as the index and register 3 as the value.
    QTest::newRow("tag VLAN ID of register 2")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetTagVLANId(100, 2, m); }) << ok
        << QStringList{"set vlan-id [2] int:100"} << 0u << noOut;
    QTest::newRow("access register 3 of port 5")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetTagVLANAccess(5, 3, m); }) << ok
        << QStringList{"set vlan-access [5] int:3"} << 0u << noOut;
    // As with the multiple VLAN groups, the middle argument is the value: port 5 and register 3
    // are the indexes and 1 is the membership.
    QTest::newRow("trunk membership of port 5 in register 3")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetTagVLANTrunk(5, 1, 3, m); }) << ok
        << QStringList{"set vlan-trunk [5,3] int:1"} << 0u << noOut;

    // ---- Shaping and policing speeds ----
    QTest::newRow("shaping speed 4 sends 10")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetQosShapingSpeed(eShaping_Speed(4), 3, m); }) << ok
        << QStringList{"set qos-shaping-speed [3] int:10"} << 0u << noOut;
    // -2 is also what a read returns for a speed without a position. Passing such a result
    // straight back to the set is refused with nothing sent.
    QTest::newRow("shaping speed -2 is refused")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetQosShapingSpeed(SHAPING_SPEED_UNKNOWN, 3, m); })
        << ok << nothing << general << noOut;
    // The cast produces a value past the end of the policing table, which has to be caught before
    // the table is used for the lookup.
    QTest::newRow("policing speed 9 is outside the table")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetQosPolicingSpeed(ePolicing_Speed(9), 3, m); })
        << ok << nothing << general << noOut;
    // The number a switch replies with has no meaning without its unit, so the read takes the unit
    // as well and returns the table position. Only the reply is interpreted with it: the request
    // sent is the same for units 3 and 5.
    auto policing = [](int unit) {
        return Read<ePolicing_Speed>(
            [unit](C &c, M m, ePolicing_Speed *o) {
                return c.FunctionRequestGetQosPolicingSpeed(o, eQos_Speed_Unit(unit), 3, m);
            },
            ePolicing_Speed(kUntouched));
    };
    auto shaping = [](int unit) {
        return Read<eShaping_Speed>(
            [unit](C &c, M m, eShaping_Speed *o) {
                return c.FunctionRequestGetQosShapingSpeed(o, eQos_Speed_Unit(unit), 3, m);
            },
            eShaping_Speed(kUntouched));
    };
    QTest::newRow("policing 17 in unit 3 is 8") << kSet1 << policing(3) << one(FakeReply::Int(17))
                                                << QStringList{"get qos-policing-speed [3]"} << 0u << QVariant(8);
    // A number that does not exist in the given unit is not an error. The read succeeds with
    // result 0 and reports -2, so a caller has to check the output as well as the result.
    QTest::newRow("policing 10 in unit 3 has no index") << kSet1 << policing(3) << one(FakeReply::Int(10))
                                                        << QStringList{"get qos-policing-speed [3]"} << 0u
                                                        << QVariant(-2);
    // 17 has a position in unit 3, as the first policing row shows, but unit 5 has none to offer,
    // so an unknown unit also ends in -2 instead of a wrong position.
    QTest::newRow("policing in unit 5 has no index") << kSet1 << policing(5) << one(FakeReply::Int(17))
                                                     << QStringList{"get qos-policing-speed [3]"} << 0u << QVariant(-2);
    QTest::newRow("shaping 1 in unit 1 is 2") << kSet1 << shaping(1) << one(FakeReply::Int(1))
                                              << QStringList{"get qos-shaping-speed [3]"} << 0u << QVariant(2);
    // The same reply of 10 is position 4 in unit 1 and position 6 in unit 2 in the next row. The
    // two rows together fail if the unit is ignored.
    QTest::newRow("shaping 10 in unit 1 is 4") << kSet1 << shaping(1) << one(FakeReply::Int(10))
                                               << QStringList{"get qos-shaping-speed [3]"} << 0u << QVariant(4);
    QTest::newRow("shaping 10 in unit 2 is 6") << kSet1 << shaping(2) << one(FakeReply::Int(10))
                                               << QStringList{"get qos-shaping-speed [3]"} << 0u << QVariant(6);
    // 30 in unit 0 matches no position, and the result is -2 with success, as in the policing
    // case.
    QTest::newRow("shaping 30 in unit 0 has no index") << kSet1 << shaping(0) << one(FakeReply::Int(30))
                                                       << QStringList{"get qos-shaping-speed [3]"} << 0u
                                                       << QVariant(-2);

    // ---- Reads that keep the caller's value ----
    auto getSpeed = Read<EPortSpeed>([](C &c, M m, EPortSpeed *o) { return c.FunctionRequestGetSpeed(o, 2, m); },
                                     EPortSpeed(kUntouched));
    // The switch answered, so the result is 0, but 7 is not accepted as a port speed and the
    // output keeps what the caller put there. A caller must therefore initialise its variable
    // before the read.
    QTest::newRow("port speed 7 leaves the caller's speed") << kSet1 << getSpeed << one(FakeReply::Int(7))
                                                            << QStringList{"get port-speed [2]"} << 0u
                                                            << QVariant(kUntouched);
    // The counterpart of the row above: an accepted number does overwrite the sentinel, so the
    // check is not passed by a read that never writes.
    QTest::newRow("port speed 4") << kSet1 << getSpeed << one(FakeReply::Int(4)) << QStringList{"get port-speed [2]"}
                                  << 0u << QVariant(4);
    auto linkdown = Read<int>([](C &c, M m, int *o) { return c.FunctionRequestGetLoopdetectLinkdown(o, m); },
                              kUntouched);
    // Same rule as for the port speed: 5 is outside the accepted actions, while 2 in the next row
    // is stored.
    QTest::newRow("link-down action 5 leaves the caller's value") << kSet1 << linkdown << one(FakeReply::Int(5))
                                                                  << QStringList{"get loopdetect-linkdown []"} << 0u
                                                                  << QVariant(kUntouched);
    QTest::newRow("link-down action 2") << kSet1 << linkdown << one(FakeReply::Int(2))
                                        << QStringList{"get loopdetect-linkdown []"} << 0u << QVariant(2);
    // When the model does not offer the setting, the read sends nothing, succeeds and writes a
    // fixed value. This differs from an unaccepted reply, which leaves the output alone. The fixed
    // value depends on the setting: -1 here and 0 for the mirroring destination.
    QTest::newRow("link-down action not offered: -1") << kSet19 << linkdown << none << nothing << 0u << QVariant(-1);
    QTest::newRow("mirroring destination not offered: 0")
        << kSet19 << Read<int>([](C &c, M m, int *o) { return c.FunctionRequestGetMirroringDest(o, m); }, kUntouched)
        << none << nothing << 0u << QVariant(0);
    // The sentinel is false, so only a real write can give 1. The reply of 3 also shows that the
    // flag is tested against zero and not compared with 1.
    QTest::newRow("port action reads any non-zero as on")
        << kSet1 << Read<bool>([](C &c, M m, bool *o) { return c.FunctionRequestGetPortAction(o, 2, m); }, false)
        << one(FakeReply::Int(3)) << QStringList{"get port-use [2]"} << 0u << QVariant(1);
    // Read() passes a single output pointer, but this method takes the index by pointer too, so
    // the call is written out. It applies the same shift as the set: index 4 asks for [5].
    QTest::newRow("mirroring source read of index 4 asks port 5")
        << kSet1 << Call([](C &c, M m, QVariant &out) {
               int index = 4;
               bool on = false;
               const quint32 rc = c.FunctionRequestGetMirroringSrcRx(&index, &on, m);
               out = on;
               return rc;
           })
        << one(FakeReply::Int(1)) << QStringList{"get mirroring-src-rx [5]"} << 0u << QVariant(true);
    QTest::newRow("access register read uses index kind 1")
        << kSet1 << Read<int>([](C &c, M m, int *o) { return c.FunctionRequestGetTagVLANAccess(5, o, m); }, kUntouched)
        << one(FakeReply::Int(3)) << QStringList{"get vlan-access [5]"} << 0u << QVariant(3);

    // ---- Reply types of writes and actions ----
    QTest::newRow("a set answered \"not offered\" succeeds")
        << kSet1 << count(4) << one(FakeReply::Type(6)) << QStringList{"set loopdetect-count [] int:4"} << 0u << noOut;
    QTest::newRow("a set answered with type 8 is a bad argument")
        << kSet1 << count(4) << one(FakeReply::Type(8)) << QStringList{"set loopdetect-count [] int:4"} << param
        << noOut;
    QTest::newRow("restart") << kSet1 << Do([](C &c, M m) { return c.FunctionRequestRestart(m); }) << ok
                             << QStringList{"exec restart []"} << 0u << noOut;
    // For an operation the model does not have, restart reports success although nothing was sent,
    // while cold start on the same model reports the general error. A caller cannot conclude from
    // a result of 0 that a restart request went out.
    QTest::newRow("restart refused by the model succeeds unsent")
        << kSet3 << Do([](C &c, M m) { return c.FunctionRequestRestart(m); }) << ok << nothing << 0u << noOut;
    QTest::newRow("cold start refused by the model fails unsent")
        << kSet3 << Do([](C &c, M m) { return c.FunctionRequestExecColdStart(m); }) << ok << nothing << general
        << noOut;
    // Cold start is strict about the reply as well: type 6, which a set accepts, is a failure
    // here.
    QTest::newRow("cold start answered \"not offered\" fails")
        << kSet7 << Do([](C &c, M m) { return c.FunctionRequestExecColdStart(m); }) << one(FakeReply::Type(6))
        << QStringList{"exec cold-start []"} << general << noOut;
    QTest::newRow("cold start") << kSet7 << Do([](C &c, M m) { return c.FunctionRequestExecColdStart(m); }) << ok
                                << QStringList{"exec cold-start []"} << 0u << noOut;
    QTest::newRow("clear counters") << kSet1 << Do([](C &c, M m) { return c.FunctionRequestClearCounter(m); }) << ok
                                    << QStringList{"exec clear-counter []"} << 0u << noOut;

    // ---- PoE supply of a port: "not offered" is a failure ----
    QTest::newRow("start supply") << kSet19 << Do([](C &c, M m) { return c.FunctionRequestExecStartPoeSupply(m, 3); })
                                  << ok << QStringList{"exec start-poe-supply [3]"} << 0u << noOut;
    // Same strictness as cold start: the caller must learn that the supply did not change, so type
    // 6 gives the general error even though the request was sent.
    QTest::newRow("stop supply answered \"not offered\"")
        << kSet19 << Do([](C &c, M m) { return c.FunctionRequestExecStopPoeSupply(m, 3); }) << one(FakeReply::Type(6))
        << QStringList{"exec stop-poe-supply [3]"} << general << noOut;
    // Port numbers start at 1. Port 0 is caught before sending and gives the parameter error,
    // unlike the out-of-range counts and timers above, which give the general one.
    QTest::newRow("stop supply of port 0 is refused")
        << kSet19 << Do([](C &c, M m) { return c.FunctionRequestExecStopPoeSupply(m, 0); }) << ok << nothing << param
        << noOut;
    // The bool chooses the operation: false writes the class given in the last argument, and true,
    // in the next row, sends a reset without a value. Both rows pass class 0, so only the flag
    // makes the difference.
    QTest::newRow("PoE class 0 stops supply")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetPoeClass(m, 2, false, 0); }) << ok
        << QStringList{"set poe-class [2] int:0"} << 0u << noOut;
    QTest::newRow("PoE class reset restores supply")
        << kSet1 << Do([](C &c, M m) { return c.FunctionRequestSetPoeClass(m, 2, true, 0); }) << ok
        << QStringList{"reset poe-class [2]"} << 0u << noOut;
    // Nothing is sent and the call fails, although starting and stopping supply is accepted on
    // this same model.
    QTest::newRow("PoE class refused by the model fails")
        << kSet19 << Do([](C &c, M m) { return c.FunctionRequestSetPoeClass(m, 2, true, 0); }) << ok << nothing
        << general << noOut;

    // ---- The switch name ----
    auto name = [](const QString &text) {
        return Do([text](C &c, M m) { return c.FunctionRequestChangeSwitchName(text, m); });
    };
    // The default name is the model and the serial joined by an underscore: "JXQ4700-8POE" and
    // "S0001" from the record that settings() stores. Changing that record means changing this
    // name too, or the row would expect a reset where a set is sent.
    QTest::newRow("the device's default name is a reset")
        << kSet1 << name(QStringLiteral("JXQ4700-8POE_S0001")) << ok << QStringList{"reset system-name []"} << 0u
        << noOut;
    QTest::newRow("an empty name is a reset") << kSet1 << name(QString()) << ok << QStringList{"reset system-name []"}
                                              << 0u << noOut;
    QTest::newRow("a name is sent as its text") << kSet1 << name(QStringLiteral("core-1")) << ok
                                                << QStringList{"set system-name [] text:core-1"} << 0u << noOut;
    // The limit further down is counted in octets, so text outside ASCII uses it up faster than
    // its length in characters suggests.
    QTest::newRow("a Japanese name travels as UTF-8")
        << kSet1 << name(QStringLiteral("スイッチ1")) << ok << QStringList{"set system-name [] text:スイッチ1"} << 0u
        << noOut;
    // 71 ASCII characters are 71 octets in UTF-8, the longest name that is still sent.
    QTest::newRow("71 octets fit") << kSet1 << name(QString(71, QLatin1Char('a'))) << ok
                                   << QStringList{"set system-name [] text:" + QString(71, QLatin1Char('a'))} << 0u
                                   << noOut;
    // U+65E5 takes three octets in UTF-8, so 24 characters make 72 octets, one more than fits. A
    // check on the character count would let this name through, since 24 is far below 71.
    QTest::newRow("72 octets of UTF-8 do not fit: refused unsent")
        << kSet1 << name(QString(24, QChar(0x65E5))) << ok << nothing << param << noOut;
    // As with restart, a model without the operation gives success with nothing sent, so the
    // result alone does not prove that the name changed.
    QTest::newRow("renaming an access point is refused by its model")
        << kSet2 << name(QStringLiteral("ap-1")) << ok << nothing << 0u << noOut;
}

void TestProtocolSettings::settings()
{
    QFETCH(int, model);
    QFETCH(Call, call);
    QFETCH(QList<FakeReply>, replies);
    QFETCH(QStringList, sent);
    QFETCH(quint32, result);
    QFETCH(QVariant, out);

    // Each row gets a new engine, so scripted replies, sent requests and device records of one row
    // cannot affect the next.
    Engine engine(model);
    // The record gives the controller the model and serial from which the default switch name is
    // formed. It has to be stored before the call, because the name row compares against it.
    engine.models.SetRecord(kSwitchMac, {QStringLiteral("JXQ4700-8POE"), QStringLiteral("S0001"), QString()});
    // The replies must be in place before the call, which needs the answer to return its result.
    engine.sw.Script(replies);
    QVariant value;
    // QCOMPARE leaves the function on failure, so a wrong result is reported first and the later
    // checks do not run for that row.
    QCOMPARE(call(*engine.ctl, Raw(kSwitchMac), value), result);
    // Compares the full list, so an extra, repeated or missing request fails as well as a wrong
    // one.
    QCOMPARE(engine.sw.Sent(), sent);
    // Rows built with Do() leave out invalid. Without this test they would compare two invalid
    // values as 0 and appear to check an output they do not have.
    if (out.isValid())
        QCOMPARE(value.toInt(), out.toInt());
}

// Each setting request by its bytes: the key's function id, the index kind and indexes,
// the value or its absence, one row per method.
void TestProtocolSettings::requestBytes_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("body");

    // The request is wrapped with Do(), so a value that is read gets discarded and only the octets
    // sent matter for these rows.
    auto row = [](const char *name, std::function<quint32(C &, M)> call, const char *hex) {
        QTest::newRow(name) << Do(call) << QString::fromLatin1(hex);
    };
    // Reading the octets: 68 is the operation, 020100 and 020100 are two integers of 0, 04020107
    // is the function id 01 07, 020101 is the value 1, and 30820000 is an empty index list whose
    // length is written in two octets.
    row("SetPSMode", [](C &c, M m) { return c.FunctionRequestSetPSMode(1, m); },
        "680201000201000402010702010130820000");
    // A read differs from the set in two places: the second integer is 2 instead of 0, and 0500,
    // the BER null, stands where the value would be.
    row("GetPSMode", [](C &c, M m) { Out o; return c.FunctionRequestGetPSMode(&o.i, m); },
        "6802010002010204020107050030820000");
    row("SetLedBrightness", [](C &c, M m) { return c.FunctionRequestSetLedBrightness(1, m); },
        "680201000201000402010802010130820000");
    row("GetLedBrightness", [](C &c, M m) { Out o; return c.FunctionRequestGetLedBrightness(&o.i, m); },
        "6802010002010204020108050030820000");
    // The value is not the default, since 3 would be sent as a reset without a value. 40 is
    // encoded as 020128.
    row("SetLoopdetectCount", [](C &c, M m) { return c.FunctionRequestSetLoopdetectCount(40, m); },
        "680201000201000402080102012830820000");
    row("GetLoopdetectCount", [](C &c, M m) { Out o; return c.FunctionRequestGetLoopdetectCount(&o.i, m); },
        "6802010002010204020801050030820000");
    row("SetLoopdetectRecovery_timer", [](C &c, M m) { return c.FunctionRequestSetLoopdetectRecovery_timer(60, m); },
        "680201000201000402080402013c30820000");
    row("GetLoopdetectRecovery_timer",
        [](C &c, M m) {
            Out o;
            return c.FunctionRequestGetLoopdetectRecovery_timer(&o.i, m);
        },
        "6802010002010204020804050030820000");
    row("SetLoopdetectLinkdown", [](C &c, M m) { return c.FunctionRequestSetLoopdetectLinkdown(2, m); },
        "680201000201000402080302010230820000");
    row("GetLoopdetectLinkdown", [](C &c, M m) { Out o; return c.FunctionRequestGetLoopdetectLinkdown(&o.i, m); },
        "6802010002010204020803050030820000");
    row("SetMirroringUse", [](C &c, M m) { return c.FunctionRequestSetMirroringUse(true, m); },
        "680201000201000402060102010130820000");
    row("GetMirroringUse", [](C &c, M m) { Out o; return c.FunctionRequestGetMirroringUse(&o.b, m); },
        "6802010002010204020601050030820000");
    row("SetMirroringDest", [](C &c, M m) { return c.FunctionRequestSetMirroringDest(3, m); },
        "680201000201000402060202010330820000");
    row("GetMirroringDest", [](C &c, M m) { Out o; return c.FunctionRequestGetMirroringDest(&o.i, m); },
        "6802010002010204020602050030820000");
    row("SetMultipleVLANUse", [](C &c, M m) { return c.FunctionRequestSetMultipleVLANUse(true, m); },
        "680201000201000402040502010130820000");
    row("GetMultipleVLANUse", [](C &c, M m) { Out o; return c.FunctionRequestGetMultipleVLANUse(&o.b, m); },
        "6802010002010204020405050030820000");
    row("SetQosSpeedUnit", [](C &c, M m) { return c.FunctionRequestSetQosSpeedUnit(QOS_SPEED_UNIT_1, m); },
        "680201000201000402050302010130820000");
    row("GetQosSpeedUnit", [](C &c, M m) { Out o; return c.FunctionRequestGetQosSpeedUnit(&o.unit, m); },
        "6802010002010204020503050030820000");
    // With one index the list becomes 30820003020107: three octets holding the integer 7, which is
    // argument 6 moved to port 7.
    row("SetMirroringSrcRx", [](C &c, M m) { return c.FunctionRequestSetMirroringSrcRx(6, true, m); },
        "680201000201000402060302010130820003020107");
    row("GetMirroringSrcRx",
        [](C &c, M m) {
            Out o;
            int p = 6;
            return c.FunctionRequestGetMirroringSrcRx(&p, &o.b, m);
        },
        "6802010002010204020603050030820003020107");
    row("SetMirroringSrcTx", [](C &c, M m) { return c.FunctionRequestSetMirroringSrcTx(6, true, m); },
        "680201000201000402060402010130820003020107");
    row("GetMirroringSrcTx",
        [](C &c, M m) {
            Out o;
            int p = 6;
            return c.FunctionRequestGetMirroringSrcTx(&p, &o.b, m);
        },
        "6802010002010204020604050030820003020107");
    row("SetPoeClassSetting", [](C &c, M m) { return c.FunctionRequestSetPoeClassSetting(7, 3, m); },
        "680201000201000402090102010330820003020107");
    row("GetPoeClassSetting", [](C &c, M m) { Out o; return c.FunctionRequestGetPoeClassSetting(7, &o.i, m); },
        "6802010002010204020901050030820003020107");
    // Two indexes make the list six octets long, 30820006 followed by 020103 and 020102, in the
    // order of the arguments. The value 9 stands before the list although it is the last argument.
    row("SetTxFrameCounter", [](C &c, M m) { return c.FunctionRequestSetTxFrameCounter(3, 2, 9, m); },
        "680201000201000402070202010930820006020103020102");
    row("GetTxFrameCounter", [](C &c, M m) { Out o; return c.FunctionRequestGetTxFrameCounter(3, 2, &o.i, m); },
        "6802010002010204020702050030820006020103020102");
    row("SetRxFrameCounter", [](C &c, M m) { return c.FunctionRequestSetRxFrameCounter(3, 2, 9, m); },
        "680201000201000402070102010930820006020103020102");
    row("GetRxFrameCounter", [](C &c, M m) { Out o; return c.FunctionRequestGetRxFrameCounter(3, 2, &o.i, m); },
        "6802010002010204020701050030820006020103020102");
    // The middle argument 7 appears as the value 020107, and the outer arguments 1 and 2 form the
    // index list.
    row("SetMultipleVLAN", [](C &c, M m) { return c.FunctionRequestSetMultipleVLAN(1, 7, 2, m); },
        "680201000201000402040602010730820006020101020102");
    row("GetMultipleVLAN", [](C &c, M m) { Out o; return c.FunctionRequestGetMultipleVLAN(1, &o.i, 2, m); },
        "6802010002010204020406050030820006020101020102");
    row("SetTagVLANId", [](C &c, M m) { return c.FunctionRequestSetTagVLANId(100, 2, m); },
        "680201000201000402040102016430820003020102");
    // The port is the first argument and the mode the second, so 5 ends up in the index list and 2
    // in the value.
    row("SetTagVLANMode", [](C &c, M m) { return c.FunctionRequestSetTagVLANMode(5, 2, m); },
        "680201000201000402040202010230820003020105");
    row("GetTagVLANMode", [](C &c, M m) { Out o; return c.FunctionRequestGetTagVLANMode(5, &o.i, m); },
        "6802010002010204020402050030820003020105");
    row("SetTagVLANAccess", [](C &c, M m) { return c.FunctionRequestSetTagVLANAccess(5, 3, m); },
        "680201000201000402040302010330820003020105");
    row("GetTagVLANAccess", [](C &c, M m) { Out o; return c.FunctionRequestGetTagVLANAccess(5, &o.i, m); },
        "6802010002010204020403050030820003020105");
    row("SetTagVLANTrunk", [](C &c, M m) { return c.FunctionRequestSetTagVLANTrunk(5, 1, 3, m); },
        "680201000201000402040402010130820006020105020103");
    row("GetTagVLANTrunk", [](C &c, M m) { Out o; return c.FunctionRequestGetTagVLANTrunk(5, &o.i, 3, m); },
        "6802010002010204020404050030820006020105020103");
    // Off is used because on is this setting's default and would be sent as a reset. The downshift
    // and port loop detection rows pass false for the same reason.
    row("SetPortAction", [](C &c, M m) { return c.FunctionRequestSetPortAction(false, 5, m); },
        "680201000201000402020202010030820003020105");
    row("GetPortAction", [](C &c, M m) { Out o; return c.FunctionRequestGetPortAction(&o.b, 5, m); },
        "6802010002010204020202050030820003020105");
    row("SetClossStraightAutoCorrect",
        [](C &c, M m) {
            return c.FunctionRequestSetClossStraightAutoCorrect(false, 5, m);
        },
        "680201000201000402020302010030820003020105");
    row("GetClossStraightAutoCorrect",
        [](C &c, M m) {
            Out o;
            return c.FunctionRequestGetClossStraightAutoCorrect(&o.b, 5, m);
        },
        "6802010002010204020203050030820003020105");
    row("SetSpeed", [](C &c, M m) { return c.FunctionRequestSetSpeed(PORT_SPEED_100_FULL, 5, m); },
        "680201000201000402020102010530820003020105");
    row("GetSpeed", [](C &c, M m) { Out o; return c.FunctionRequestGetSpeed(&o.speed, 5, m); },
        "6802010002010204020201050030820003020105");
    row("SetLinkSpeedDownShift", [](C &c, M m) { return c.FunctionRequestSetLinkSpeedDownShift(false, 5, m); },
        "680201000201000402020402010030820003020105");
    row("GetLinkSpeedDownShift", [](C &c, M m) { Out o; return c.FunctionRequestGetLinkSpeedDownShift(&o.b, 5, m); },
        "6802010002010204020204050030820003020105");
    row("SetFlowControl", [](C &c, M m) { return c.FunctionRequestSetFlowControl(true, 5, m); },
        "680201000201000402020502010130820003020105");
    row("GetFlowControl", [](C &c, M m) { Out o; return c.FunctionRequestGetFlowControl(&o.b, 5, m); },
        "6802010002010204020205050030820003020105");
    row("SetLoopDetect_Port", [](C &c, M m) { return c.FunctionRequestSetLoopDetect_Port(false, 5, m); },
        "680201000201000402080502010030820003020105");
    row("GetLoopDetect_Port", [](C &c, M m) { Out o; return c.FunctionRequestGetLoopDetect_Port(&o.b, 5, m); },
        "6802010002010204020805050030820003020105");
    row("SetShutoutSwitchControlPacket",
        [](C &c, M m) {
            return c.FunctionRequestSetShutoutSwitchControlPacket(true, 5, m);
        },
        "680201000201000402020702010130820003020105");
    row("GetShutoutSwitchControlPacket",
        [](C &c, M m) {
            Out o;
            return c.FunctionRequestGetShutoutSwitchControlPacket(&o.b, 5, m);
        },
        "6802010002010204020207050030820003020105");
    row("SetShutoutDataPacket", [](C &c, M m) { return c.FunctionRequestSetShutoutDataPacket(true, 5, m); },
        "680201000201000402020802010130820003020105");
    row("GetShutoutDataPacket", [](C &c, M m) { Out o; return c.FunctionRequestGetShutoutDataPacket(&o.b, 5, m); },
        "6802010002010204020208050030820003020105");
    row("SetDscpRemarkingType",
        [](C &c, M m) {
            return c.FunctionRequestSetDscpRemarkingType(eQos_Dscp_Type(1), 5, m);
        },
        "680201000201000402050102010130820003020105");
    row("GetDscpRemarkingType",
        [](C &c, M m) {
            Out o;
            return c.FunctionRequestGetDscpRemarkingType(&o.dscpType, 5, m);
        },
        "6802010002010204020501050030820003020105");
    row("SetDscpRemarkingClass",
        [](C &c, M m) {
            return c.FunctionRequestSetDscpRemarkingClass(QOS_DSCP_CLASS_4, 5, m);
        },
        "680201000201000402050202010430820003020105");
    row("GetDscpRemarkingClass",
        [](C &c, M m) {
            Out o;
            return c.FunctionRequestGetDscpRemarkingClass(&o.dscpClass, 5, m);
        },
        "6802010002010204020502050030820003020105");
    row("SetQosShapingUse", [](C &c, M m) { return c.FunctionRequestSetQosShapingUse(true, 5, m); },
        "680201000201000402050602010130820003020105");
    row("GetQosShapingUse", [](C &c, M m) { Out o; return c.FunctionRequestGetQosShapingUse(&o.b, 5, m); },
        "6802010002010204020506050030820003020105");
    // Position 4 is translated before encoding, so the value octet is 0a, which is 10, and not 04.
    row("SetQosShapingSpeed", [](C &c, M m) { return c.FunctionRequestSetQosShapingSpeed(eShaping_Speed(4), 5, m); },
        "680201000201000402050702010a30820003020105");
    // The read is given unit 0, but the unit appears nowhere in the octets. It only affects how
    // the reply is converted afterwards.
    row("GetQosShapingSpeed",
        [](C &c, M m) {
            Out o;
            return c.FunctionRequestGetQosShapingSpeed(&o.shaping, o.unit, 5, m);
        },
        "6802010002010204020507050030820003020105");
    row("SetQosPolicingUse", [](C &c, M m) { return c.FunctionRequestSetQosPolicingUse(true, 5, m); },
        "680201000201000402050402010130820003020105");
    row("GetQosPolicingUse", [](C &c, M m) { Out o; return c.FunctionRequestGetQosPolicingUse(&o.b, 5, m); },
        "6802010002010204020504050030820003020105");
    // Position 7 of the policing table goes out as 1e, which is 30. The shaping and policing
    // tables are separate, so a position must not be carried from one to the other.
    row("SetQosPolicingSpeed", [](C &c, M m) { return c.FunctionRequestSetQosPolicingSpeed(ePolicing_Speed(7), 5, m); },
        "680201000201000402050502011e30820003020105");
    row("GetQosPolicingSpeed",
        [](C &c, M m) {
            Out o;
            return c.FunctionRequestGetQosPolicingSpeed(&o.policing, o.unit, 5, m);
        },
        "6802010002010204020505050030820003020105");
}

void TestProtocolSettings::requestBytes()
{
    QFETCH(Call, call);
    QFETCH(QString, body);

    // The same model serves each row, so a request it does not offer would send nothing and fail
    // at the comparison of the bodies.
    Engine engine(kSet1);
    // One integer reply fits both kinds of row: it acknowledges a set and gives a read something
    // to convert. Whether 1 is a meaningful value for the setting does not matter, because the
    // output is not examined.
    engine.sw.Script(QList<FakeReply>{FakeReply::Int(1)});
    QVariant unused;
    // The result is checked first, so a refused request is reported by its error code and not only
    // as a missing body.
    QCOMPARE(call(*engine.ctl, Raw(kSwitchMac), unused), 0u);
    // The frames are taken from the backend as raw octets, while settings() compares the switch's
    // readable rendering. A single-element list also demands that exactly one parseable request
    // was sent.
    QCOMPARE(RequestBodies(engine.backend.Sent()), QStringList{body});
}

// The moc file included after this holds the meta-object code for the class. It is needed because
// the Q_OBJECT class is declared in a source file and not in a header, and the program would not
// link without it.
QVZ_TEST_WORKER_MAIN(TestProtocolSettings)
#include "tst_protocol_settings.moc"
