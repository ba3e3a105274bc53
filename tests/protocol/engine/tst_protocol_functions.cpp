// Switch-function requests: the bodies that go out, the refusals that keep a request
// inside the program, retries and time-outs, and how a reply becomes a result.

#include <QtTest>

#include "support/FakeModelRegistry.h"
#include "support/FakeWinPcap.h"
#include "support/OwnTestHome.h"
#include "support/VrmpTestFrames.h"
#include "support/WindowThreadPart.h"
#include "support/WorkerMain.h"
#include "common/QvzTiming.h"
#include "protocol/engine/CWinPcapController.h"
#include "protocol/engine/WinPcapFunctionRequest.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace VrmpTest;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233"); // set 8: offers every function used here
const QByteArray kSecondSwitchMac = QByteArray::fromHex("00a0de445566");
const QByteArray kApMac = QByteArray::fromHex("00a0de778899");      // an access point, set 2
const QByteArray kTerminalMac = QByteArray::fromHex("001122334455"); // no switch function at all
const QByteArray kSet14Mac = QByteArray::fromHex("00a0de000014");     // writes port flow control
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");

const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

// The application element (identifier to end) of an encoded request frame.
QByteArray RequestBody(const QByteArray &frame)
{
    const QByteArray payload = frame.mid(14);
    BerReader in(reinterpret_cast<const quint8 *>(payload.constData()), payload.size());
    BerReader envelope;
    BerReader body;
    qint64 ignored = 0;
    quint8 mac[6];
    quint8 app = 0;
    if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&ignored)
        || !envelope.BerDecodeInteger(&ignored) || !envelope.BerDecodeOctetString(mac, 6)
        || !envelope.BerDecodeOctetString(mac, 6))
        return QByteArray();
    const quint8 *base = reinterpret_cast<const quint8 *>(payload.constData());
    const int start = int(envelope.Position() - base);
    if (!envelope.ReadAnyElement(&app, &body))
        return QByteArray();
    const int end = int(body.Position() - base) + body.Left();
    return payload.mid(start, end - start);
}

// Plays the switches: answers each function request with the configured reply.
struct Switches {
    FakeWinPcapBackend backend;
    QvzWindowThreadPart<CWinPcapController> ctl;
    FakeModelRegistry &registry;
    QByteArray replyContent = Int(0) + Int(0) + Oct("sw1"); // inside [APPLICATION 9]
    quint32 replyOperation = WPC_OP_FUNCTION_REPLY;
    bool silent = false;

    explicit Switches(FakeModelRegistry &models) : registry(models)
    {
        backend.onSend = [this](const QByteArray &frame) {
            const SentFrame s = Parse(frame);
            if (silent || s.packet.operation != WPC_OP_FUNCTION_REQUEST)
                return;
            const QByteArray sender = Mac(s.packet.targetMac);
            backend.Receive(Frame(kGroup13, sender, WPC_ETHERTYPE_VRMP,
                                  Payload(0, s.packet.messageId, sender, kOwnMac,
                                          App(int(replyOperation), replyContent))));
        };
        // Built and started on the window's thread as the facade's start does it;
        // opened as its interface worker opens it.
        ctl = QvzMakeOnWindowThread<CWinPcapController>(&backend, &registry);
        QvzOnWindowThread([this] {
            ctl->SetAddressSource([] { return QStringList(); });
            ctl->Initialize();
        });
        ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac);
        QvzOnWindowThread([this] { ctl->Start(); });
    }

    QList<QByteArray> Requests()
    {
        QList<QByteArray> bodies;
        for (const QByteArray &f : backend.Sent())
            if (Parse(f).packet.operation == WPC_OP_FUNCTION_REQUEST)
                bodies << RequestBody(f);
        return bodies;
    }

    QList<quint32> Operations()
    {
        QList<quint32> ops;
        for (const QByteArray &f : backend.Sent())
            ops << Parse(f).packet.operation;
        return ops;
    }
};

constexpr int kReplyScale = 20; // a 3000 ms attempt waits 600 ms

// For tests where the switch stays silent: a 3000 ms attempt waits 30 ms.
auto ShortAttempts()
{
    QvzTiming::SetScalePercent(1);
    return qScopeGuard([] { QvzTiming::SetScalePercent(kReplyScale); });
}

enum RequestKind { Get, SetInteger, SetText, Reset, Exec, GetByMac };

} // namespace

Q_DECLARE_METATYPE(QList<quint32>)

class TestProtocolFunctions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void requestBodies_data();
    void requestBodies();
    void replyMapsToResult_data();
    void replyMapsToResult();
    void checkFunctionResultTable_data();
    void checkFunctionResultTable();
    void refusals_data();
    void refusals();
    void retriesByAccess_data();
    void retriesByAccess();
    void laterPageIsNotResent();
    void aSlowSwitchHoldsUpNoOther();
    void swapReversesOctets();

private:
    FakeModelRegistry m_registry;
};

void TestProtocolFunctions::initTestCase()
{
    OwnTestHome::Enter();
    // Replies come at once, so a generous attempt costs nothing and keeps a loaded
    // machine from turning a late reply into a resend; silent tests shorten it.
    QvzTiming::SetScalePercent(kReplyScale);
    m_registry.SetModel(kSwitchMac, 13);
    m_registry.SetModel(kSecondSwitchMac, 13);
    m_registry.SetModel(kApMac, 60);
    m_registry.SetModel(kTerminalMac, 0);
    m_registry.SetModel(kSet14Mac, 17);
}

void TestProtocolFunctions::init()
{
    m_registry.SetIdle(false);
    m_registry.SetFwUpdate(kSwitchMac, false);
}

void TestProtocolFunctions::requestBodies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<quint32>("indexKind");
    QTest::addColumn<int>("index1");
    QTest::addColumn<int>("index2");
    QTest::addColumn<QByteArray>("value"); // INTEGER as decimal text, or the text to write
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("get without index: NULL value, empty index sequence")
        << int(Get) << "system-name" << 0u << 0 << 0 << QByteArray()
        << QByteArray::fromHex("68820010" "020100" "020102" "04020106" "0500" "30820000");
    QTest::newRow("get of one port: INTEGER index")
        << int(Get) << "status-port-speed" << 1u << 5 << 0 << QByteArray()
        << QByteArray::fromHex("68820013" "020100" "020102" "04020206" "0500" "30820003" "020105");
    QTest::newRow("get with two indexes")
        << int(Get) << "status-counter-frame-rx" << 7u << 2 << 9 << QByteArray()
        << QByteArray::fromHex("68820016" "020100" "020102" "04020703" "0500" "30820006" "020102" "020109");
    QTest::newRow("get by MAC index: six octets in their order")
        << int(GetByMac) << "status-macaddress-addr" << 2u << 0 << 0 << QByteArray::fromHex("00a0de010203")
        << QByteArray::fromHex("68820018" "020100" "020102" "04020303" "0500" "30820008" "040600a0de010203");
    QTest::newRow("set INTEGER 128 gets a leading zero")
        << int(SetInteger) << "led-brightness" << 0u << 0 << 0 << QByteArray("128")
        << QByteArray::fromHex("68820012" "020100" "020100" "04020108" "02020080" "30820000");
    QTest::newRow("set INTEGER -1 takes nine octets")
        << int(SetInteger) << "port-speed" << 1u << 3 << 0 << QByteArray("-1")
        << QByteArray::fromHex("6882001c" "020100" "020100" "04020201" "020900ffffffffffffffff" "30820003"
                               "020103");
    QTest::newRow("set text: OCTET STRING of its octets")
        << int(SetText) << "system-name" << 0u << 0 << 0 << QByteArray("sw-01")
        << QByteArray::fromHex("68820015" "020100" "020100" "04020106" "04057377" "2d3031" "30820000");
    QTest::newRow("reset: access 1 with NULL")
        << int(Reset) << "energy-saving" << 0u << 0 << 0 << QByteArray()
        << QByteArray::fromHex("68820010" "020100" "020101" "04020107" "0500" "30820000");
    QTest::newRow("execute: access 3 with NULL")
        << int(Exec) << "restart" << 0u << 0 << 0 << QByteArray()
        << QByteArray::fromHex("68820010" "020100" "020103" "0402010b" "0500" "30820000");
    QTest::newRow("execute on a port")
        << int(Exec) << "stop-poe-supply" << 1u << 7 << 0 << QByteArray()
        << QByteArray::fromHex("68820013" "020100" "020103" "04020907" "0500" "30820003" "020107");
    QTest::newRow("a three-octet function id")
        << int(Exec) << "jxq4610-factory-led" << 0u << 0 << 0 << QByteArray()
        << QByteArray::fromHex("68820011" "020100" "020103" "0403ff031b" "0500" "30820000");
}

void TestProtocolFunctions::requestBodies()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(quint32, indexKind);
    QFETCH(int, index1);
    QFETCH(int, index2);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, body);

    Switches sw(m_registry);
    // Every reply is accepted whatever the row's value kind: only the bytes sent matter here.
    sw.replyContent = Int(0) + Int(0) + QByteArray::fromHex("0500");
    const std::string k = key.toStdString();
    StWPCFunctionReply reply;
    switch (kind) {
    case Get:
        sw.ctl->FunctionRequestGet(Raw(kSwitchMac), k, indexKind, index1, index2, reply);
        break;
    case GetByMac: {
        StWPCFunctionRequest request = WinPcapMakeFunctionRequest();
        WinPcapSetFunctionMacIndex(request, Raw(value));
        sw.ctl->FunctionRequestByKey(Raw(kSwitchMac), k, SWITCH_ACCESS_GET, request, reply);
        break;
    }
    case SetInteger:
        QCOMPARE(sw.ctl->FunctionRequestSetInteger(Raw(kSwitchMac), k, indexKind, index1, index2, value.toLongLong()),
                 0u);
        break;
    case SetText:
        QCOMPARE(sw.ctl->FunctionRequestSetText(Raw(kSwitchMac), k, indexKind, index1, index2, value), 0u);
        break;
    case Reset:
        QCOMPARE(sw.ctl->FunctionRequestReset(Raw(kSwitchMac), k, indexKind, index1, index2), 0u);
        break;
    case Exec:
        QCOMPARE(sw.ctl->FunctionRequestExec(Raw(kSwitchMac), k, indexKind, index1, index2), 0u);
        break;
    }
    const QList<QByteArray> sent = sw.Requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toHex(), body.toHex());
    const SentFrame frame = Parse(sw.backend.Sent().first());
    QCOMPARE(Mac(frame.packet.targetMac), kSwitchMac);
    QCOMPARE(frame.packet.kind, 0u);
}

// A reply as the switch sends it, and the result the caller sees.
void TestProtocolFunctions::replyMapsToResult_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("reply"); // inside [APPLICATION 9]
    QTest::addColumn<quint32>("result");
    QTest::addColumn<quint32>("replyType");

    const QByteArray text = Oct("sw1");
    const QByteArray number = Int(3);
    const QByteArray null = QByteArray::fromHex("0500");
    QTest::newRow("get: type 0 with the row's kind (text)") << "system-name" << 2 << Int(0) + Int(0) + text << 0u << 0u;
    QTest::newRow("get: type 0 with the row's kind (INTEGER)")
        << "energy-saving" << 2 << Int(0) + Int(0) + number << 0u << 0u;
    QTest::newRow("get: text where the row says INTEGER")
        << "energy-saving" << 2 << Int(0) + Int(0) + text << quint32(QVZ_ERR_GENERAL) << 0u;
    QTest::newRow("get: INTEGER where the row says text")
        << "system-name" << 2 << Int(0) + Int(0) + number << quint32(QVZ_ERR_GENERAL) << 0u;
    QTest::newRow("get: type 6 not offered is not a failure") << "system-name" << 2 << Int(6) + Int(0) + null << 0u
                                                              << 6u;
    QTest::newRow("set: type 0, kind not compared") << "system-name" << 0 << Int(0) + Int(0) + number << 0u << 0u;
    QTest::newRow("set: type 6") << "system-name" << 0 << Int(6) + Int(0) + null << 0u << 6u;
    QTest::newRow("execute: type 0") << "restart" << 3 << Int(0) + Int(0) + null << 0u << 0u;
    QTest::newRow("type 8 is a bad argument") << "system-name" << 2 << Int(8) + Int(0) + null
                                              << quint32(QVZ_ERR_PARAM) << 8u;
    QTest::newRow("type 9 on a reset") << "energy-saving" << 1 << Int(9) + Int(0) + null
                                       << quint32(QVZ_ERR_NTWK_NOFILE) << 9u;
    QTest::newRow("type 1 is an error reply") << "system-name" << 2 << Int(1) + Int(0) + text
                                              << quint32(QVZ_ERR_NTWK_RECV) << 1u;
    QTest::newRow("type 7 on an execution") << "restart" << 3 << Int(7) + Int(0) + null
                                            << quint32(QVZ_ERR_NTWK_RECV) << 7u;
    QTest::newRow("type 10") << "system-name" << 0 << Int(10) + Int(0) + null << quint32(QVZ_ERR_NTWK_RECV) << 10u;
}

void TestProtocolFunctions::replyMapsToResult()
{
    QFETCH(QString, key);
    QFETCH(int, access);
    QFETCH(QByteArray, reply);
    QFETCH(quint32, result);
    QFETCH(quint32, replyType);

    Switches sw(m_registry);
    sw.replyContent = reply;
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest();
    if (access == SWITCH_ACCESS_SET)
        QCOMPARE(WinPcapSetFunctionText(request, "name"), 0);
    StWPCFunctionReply out;
    QCOMPARE(sw.ctl->FunctionRequestByKey(Raw(kSwitchMac), key.toStdString(), eSwitchAccess(access), request, out),
             result);
    QCOMPARE(out.replyType, replyType);
    QCOMPARE(sw.Requests().size(), 1);
}

void TestProtocolFunctions::checkFunctionResultTable_data()
{
    QTest::addColumn<quint32>("replyType");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<quint32>("rowKind");
    QTest::addColumn<int>("access");
    QTest::addColumn<quint32>("result");

    QTest::newRow("get, kinds agree") << 0u << 1 << 1u << 2 << 0u;
    QTest::newRow("get, kinds differ") << 0u << 2 << 1u << 2 << quint32(QVZ_ERR_GENERAL);
    QTest::newRow("set, kinds differ") << 0u << 2 << 1u << 0 << 0u;
    QTest::newRow("reset, kinds differ") << 0u << 0 << 1u << 1 << 0u;
    QTest::newRow("execute, kinds differ") << 0u << 0 << 2u << 3 << 0u;
    QTest::newRow("get, not offered") << 6u << 2 << 0u << 2 << 0u;
    QTest::newRow("execute, not offered") << 6u << 2 << 2u << 3 << 0u;
    for (quint32 t : {1u, 2u, 3u, 4u, 5u, 7u, 10u, 0xFFFFFFFFu})
        QTest::addRow("type %u is an error reply", t) << t << 0 << 0u << 2 << quint32(QVZ_ERR_NTWK_RECV);
    QTest::newRow("type 8 on a get") << 8u << 0 << 0u << 2 << quint32(QVZ_ERR_PARAM);
    QTest::newRow("type 8 on a set") << 8u << 0 << 0u << 0 << quint32(QVZ_ERR_PARAM);
    QTest::newRow("type 9 on a get") << 9u << 0 << 0u << 2 << quint32(QVZ_ERR_NTWK_NOFILE);
    QTest::newRow("type 9 on an execution") << 9u << 2 << 2u << 3 << quint32(QVZ_ERR_NTWK_NOFILE);
}

void TestProtocolFunctions::checkFunctionResultTable()
{
    QFETCH(quint32, replyType);
    QFETCH(int, replyKind);
    QFETCH(quint32, rowKind);
    QFETCH(int, access);
    QFETCH(quint32, result);

    StWPCFunctionReply reply{};
    reply.replyType = replyType;
    reply.valueKind = replyKind;
    StWPCFunctionInfo row{"any-function", 0x0101, rowKind, 0, 1, 1};
    QCOMPARE(CWinPcapController::CheckFunctionResult(reply, row, eSwitchAccess(access)), result);
}

// The cases in which a request does not leave the program, and the few close to
// them that do: (MAC, key, access, arguments, what holds the switch) → (result,
// reply type, sent or not).
void TestProtocolFunctions::refusals_data()
{
    QTest::addColumn<QByteArray>("mac"); // empty: no MAC at all
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind");        // RequestKind
    QTest::addColumn<QByteArray>("text"); // the text of a SetText
    QTest::addColumn<quint32>("indexKind");
    QTest::addColumn<int>("valueKind");   // for a Get: a value kind forced into the request, -1 none
    QTest::addColumn<QString>("holds");   // "firmware" (on kSwitchMac), "idle", "suspend" or ""
    QTest::addColumn<bool>("letThrough");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<quint32>("replyType");
    QTest::addColumn<bool>("sent");

    const quint32 general = QVZ_ERR_GENERAL;
    const quint32 param = QVZ_ERR_PARAM;
    const QByteArray none;
    QTest::newRow("firmware transfer: a read is held") << kSwitchMac << "system-name" << int(Get) << none << 0u << -1
                                                       << "firmware" << false << general << 0u << false;
    QTest::newRow("firmware transfer: an execution is held") << kSwitchMac << "restart" << int(Exec) << none << 0u
                                                             << -1 << "firmware" << false << general << 0u << false;
    QTest::newRow("firmware transfer: even a revision read let through is held")
        << kSwitchMac << "firmware-revision" << int(Get) << none << 0u << -1 << "firmware" << true << general << 0u
        << false;
    QTest::newRow("firmware transfer on another switch holds nothing here")
        << kSecondSwitchMac << "system-name" << int(Get) << none << 0u << -1 << "firmware" << false << 0u << 0u
        << true;
    QTest::newRow("an access point may not rename itself: type 6")
        << kApMac << "system-name" << int(SetText) << QByteArray("ap-1") << 0u << -1 << "" << false << 0u << 6u
        << false;
    QTest::newRow("an access point reads its name") << kApMac << "system-name" << int(Get) << none << 0u << -1 << ""
                                                    << false << 0u << 0u << true;
    QTest::newRow("a terminal offers no function: type 6") << kTerminalMac << "model-name" << int(Get) << none << 0u
                                                           << -1 << "" << false << 0u << 6u << false;
    QTest::newRow("airlink-mdm-use is offered by no model: type 6")
        << kSwitchMac << "airlink-mdm-use" << int(Get) << none << 0u << -1 << "" << false << 0u << 6u << false;
    QTest::newRow("held idle: a revision read that does not ask to pass")
        << kSwitchMac << "firmware-revision" << int(Get) << none << 0u << -1 << "idle" << false << general << 0u
        << false;
    QTest::newRow("held idle: another read asking to pass") << kSwitchMac << "serial-number" << int(Get) << none << 0u
                                                            << -1 << "idle" << true << general << 0u << false;
    QTest::newRow("held idle: a write") << kSwitchMac << "system-name" << int(SetText) << QByteArray("x") << 0u << -1
                                        << "idle" << false << general << 0u << false;
    QTest::newRow("held idle: a revision read asking to pass goes out")
        << kSwitchMac << "firmware-revision" << int(Get) << none << 0u << -1 << "idle" << true << 0u << 0u << true;
    QTest::newRow("suspended: a read is refused") << kSwitchMac << "system-name" << int(Get) << none << 0u << -1
                                                  << "suspend" << false << general << 0u << false;
    QTest::newRow("a key not in the table") << kSwitchMac << "system-nam" << int(Get) << none << 0u << -1 << ""
                                            << false << general << 0u << false;
    QTest::newRow("keys are case-sensitive") << kSwitchMac << "System-Name" << int(Get) << none << 0u << -1 << ""
                                             << false << general << 0u << false;
    QTest::newRow("no MAC") << none << "system-name" << int(Get) << none << 0u << -1 << "" << false << param << 0u
                            << false;
    QTest::newRow("index kind 13 is unknown") << kSwitchMac << "system-name" << int(Get) << none << 13u << -1 << ""
                                              << false << param << 0u << false;
    QTest::newRow("value kind 3 is unknown") << kSwitchMac << "system-name" << int(Get) << none << 0u << 3 << ""
                                             << false << param << 0u << false;
    QTest::newRow("a text of 72 octets does not fit") << kSwitchMac << "system-name" << int(SetText)
                                                      << QByteArray(72, 'a') << 0u << -1 << "" << false << general
                                                      << 0u << false;
    QTest::newRow("71 octets still fit beside the terminator")
        << kSwitchMac << "system-name" << int(SetText) << QByteArray(71, 'a') << 0u << -1 << "" << false << 0u << 0u
        << true;
}

void TestProtocolFunctions::refusals()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, key);
    QFETCH(int, kind);
    QFETCH(QByteArray, text);
    QFETCH(quint32, indexKind);
    QFETCH(int, valueKind);
    QFETCH(QString, holds);
    QFETCH(bool, letThrough);
    QFETCH(quint32, result);
    QFETCH(quint32, replyType);
    QFETCH(bool, sent);

    Switches sw(m_registry);
    m_registry.SetFwUpdate(kSwitchMac, holds == QLatin1String("firmware"));
    m_registry.SetIdle(holds == QLatin1String("idle"));
    // The window suspends requests around a change of interface.
    QvzOnWindowThread([&] { sw.ctl->SetSuspendCommandRequest(holds == QLatin1String("suspend")); });
    const unsigned char *m = mac.isEmpty() ? nullptr : Raw(mac);
    const std::string k = key.toStdString();
    const EWPCIdlePass idle = letThrough ? EWPCIdlePass::LetThrough : EWPCIdlePass::Hold;
    if ((holds == QLatin1String("firmware") || holds == QLatin1String("idle")) && result == QVZ_ERR_GENERAL)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused: (firmware transfer running|monitoring held idle)"));
    if (result == QVZ_ERR_GENERAL && (key == "system-nam" || key == "System-Name"))
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("unknown function key"));

    StWPCFunctionReply reply;
    memset(&reply, 0x5A, sizeof reply);
    quint32 rc = 0;
    if (kind == SetText) {
        rc = sw.ctl->FunctionRequestSetText(m, k, indexKind, 0, 0, text, &reply);
    } else {
        StWPCFunctionRequest request = WinPcapMakeFunctionRequest(indexKind, 0, 0);
        if (valueKind >= 0)
            request.valueKind = quint32(valueKind);
        const eSwitchAccess access = kind == Exec ? SWITCH_ACCESS_EXEC : SWITCH_ACCESS_GET;
        rc = sw.ctl->FunctionRequestByKey(m, k, access, request, reply, idle);
    }
    QCOMPARE(rc, result);
    if (rc == 0 || replyType != 0)
        QCOMPARE(reply.replyType, replyType);
    QCOMPARE(sw.Requests().size(), sent ? 1 : 0);
    QCOMPARE(sw.backend.Sent().isEmpty(), !sent);
    if (sent && kind == Get)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.value.octets)), QByteArray("sw1"));
}

// Without a reply, each attempt is followed by an abort; the number of attempts
// comes from the row by access kind.
void TestProtocolFunctions::retriesByAccess_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("access");
    QTest::addColumn<QList<quint32>>("frames");
    QTest::addColumn<QByteArray>("mac");

    QTest::newRow("get of energy-saving is resent once")
        << "energy-saving" << 2 << QList<quint32>{8, 6, 8, 6} << kSwitchMac;
    QTest::newRow("set of energy-saving goes once") << "energy-saving" << 0 << QList<quint32>{8, 6} << kSwitchMac;
    QTest::newRow("reset is resent once whatever the row says")
        << "energy-saving" << 1 << QList<quint32>{8, 6, 8, 6} << kSwitchMac;
    QTest::newRow("get of port-flow-control is resent once")
        << "port-flow-control" << 2 << QList<quint32>{8, 6, 8, 6} << kSet14Mac;
    QTest::newRow("set of port-flow-control goes once") << "port-flow-control" << 0 << QList<quint32>{8, 6}
                                                        << kSet14Mac;
    QTest::newRow("get of system-name is resent once") << "system-name" << 2 << QList<quint32>{8, 6, 8, 6}
                                                       << kSwitchMac;
    QTest::newRow("execute is resent once") << "restart" << 3 << QList<quint32>{8, 6, 8, 6} << kSwitchMac;
}

void TestProtocolFunctions::retriesByAccess()
{
    QFETCH(QString, key);
    QFETCH(int, access);
    QFETCH(QList<quint32>, frames);
    QFETCH(QByteArray, mac);

    const auto restore = ShortAttempts();
    Switches sw(m_registry);
    sw.silent = true;
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest(key == "port-flow-control" ? 1 : 0, 1);
    if (access == SWITCH_ACCESS_SET)
        WinPcapSetFunctionInteger(request, 1);
    StWPCFunctionReply reply;
    QCOMPARE(sw.ctl->FunctionRequestByKey(Raw(mac), key.toStdString(), eSwitchAccess(access), request, reply),
             quint32(QVZ_ERR_NTWK_TIMEOUT));
    QCOMPARE(sw.Operations(), frames);
}

void TestProtocolFunctions::laterPageIsNotResent()
{
    const auto restore = ShortAttempts();
    Switches sw(m_registry);
    sw.silent = true;
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest(1, 1);
    request.sequenceIndex = 1;
    request.access = SWITCH_ACCESS_GET;
    request.functionId = 0x0304; // status-macaddress-port, resent once as a first page
    StWPCFunctionReply reply{};
    QCOMPARE(sw.ctl->SendFunctionRequest(request, reply, Raw(kSwitchMac)), quint32(QVZ_ERR_NTWK_TIMEOUT));
    QCOMPARE(sw.Operations(), (QList<quint32>{8, 6}));

    // A reply of another operation with the request's id is not a function reply.
    Switches other(m_registry);
    other.replyOperation = WPC_OP_FWUP_DATA_REPLY;
    other.replyContent = Int(0);
    QCOMPARE(other.ctl->FunctionRequestGet(Raw(kSwitchMac), "system-name", 0, 0, 0, reply),
             quint32(QVZ_ERR_NTWK_RECV));
}

// Each switch answers on its own: a switch slow to answer keeps no other switch's
// request from going out and being answered meanwhile.
void TestProtocolFunctions::aSlowSwitchHoldsUpNoOther()
{
    // The slow switch's attempts outlast anything a loaded machine takes for the quick one.
    QvzTiming::SetScalePercent(100);
    const auto restore = qScopeGuard([] { QvzTiming::SetScalePercent(kReplyScale); });
    Switches sw(m_registry);
    std::mutex heldLock;
    QByteArray heldReply; // the slow switch's, sent once the quick one has been answered
    std::atomic<bool> slowAsked{false};
    sw.backend.onSend = [&](const QByteArray &frame) {
        const SentFrame s = Parse(frame);
        if (s.packet.operation != WPC_OP_FUNCTION_REQUEST)
            return;
        const QByteArray sender = Mac(s.packet.targetMac);
        const QByteArray reply = Frame(kGroup13, sender, WPC_ETHERTYPE_VRMP,
                                       Payload(0, s.packet.messageId, sender, kOwnMac,
                                               App(WPC_OP_FUNCTION_REPLY, Int(0) + Int(0) + Oct("sw1"))));
        if (sender != kSwitchMac) {
            sw.backend.Receive(reply);
            return;
        }
        std::lock_guard<std::mutex> lock(heldLock);
        heldReply = reply;
        slowAsked.store(true);
    };

    std::atomic<quint32> slowResult{0xFFFFFFFFu};
    std::atomic<bool> slowDone{false};
    std::thread slow([&] {
        StWPCFunctionReply reply;
        slowResult.store(sw.ctl->FunctionRequestGet(Raw(kSwitchMac), "system-name", 0, 0, 0, reply));
        slowDone.store(true);
    });
    const auto join = qScopeGuard([&] { slow.join(); });
    QTRY_VERIFY_WITH_TIMEOUT(slowAsked.load(), 60000);

    StWPCFunctionReply reply;
    QCOMPARE(sw.ctl->FunctionRequestGet(Raw(kSecondSwitchMac), "system-name", 0, 0, 0, reply), 0u);
    const bool slowStillOut = !slowDone.load();
    {
        std::lock_guard<std::mutex> lock(heldLock);
        sw.backend.Receive(heldReply);
    }
    QTRY_VERIFY_WITH_TIMEOUT(slowDone.load(), 60000);
    QVERIFY2(slowStillOut, "the quick switch was asked only once the slow switch's request had ended");
    QCOMPARE(slowResult.load(), 0u);
}

void TestProtocolFunctions::swapReversesOctets()
{
    QCOMPARE(WinPcapCommonSwap(static_cast<unsigned short>(0x0106)), static_cast<unsigned short>(0x0601));
    QCOMPARE(WinPcapCommonSwap(0x11223344u), 0x44332211u);
    QCOMPARE(WinPcapCommonSwap(0x0102030405060708ull), 0x0807060504030201ull);
    QCOMPARE(WinPcapCommonSwap(WinPcapCommonSwap(0xFF031Bu)), 0xFF031Bu);
}

QVZ_TEST_WORKER_MAIN(TestProtocolFunctions)
#include "tst_protocol_functions.moc"
