// Extended functions: the request bodies byte for byte, the page parsers with the
// joining of split entries, and the exchange's paging, restarts and reply types
// against a switch played through the fake capture library.

#include <QtTest>

#include "support/FakeModelRegistry.h"
#include "support/FakeWinPcap.h"
#include "support/VrmpTestFrames.h"
#include "support/WindowThreadPart.h"
#include "support/WorkerMain.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "protocol/engine/CWinPcapController.h"
#include "protocol/engine/WinPcapExtendedParsers.h"

#include <functional>
#include <memory>
#include <mutex>

using namespace VrmpTest;

// QFETCH and addColumn only work with types known to the meta-type system, so each unusual column
// type is declared here. The std::function signature has to be the same type as ExtCall below.
Q_DECLARE_METATYPE(std::shared_ptr<void>)
Q_DECLARE_METATYPE(QVector<ExtFuncStdValue>)
Q_DECLARE_METATYPE(QList<QVector<ExtFuncStdValue>>)
Q_DECLARE_METATYPE(std::function<quint32(CWinPcapController &, const unsigned char *)>)

namespace {

// The controller is opened with this address, and the played switch puts it into its replies.
const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kStatusSwitch = QByteArray::fromHex("00a0de300001"); // JXQ4810-10G, command set 12
const QByteArray kSettingSwitch = QByteArray::fromHex("00a0de130001"); // JXQ4610P-8G, command set 8
const QByteArray kTerminal = QByteArray::fromHex("001122334455");
// The first octet, 03, has its lowest bit set, which makes this an Ethernet group address. The
// played switch sends its replies to it and not to kOwnMac.
const QByteArray kGroup13 = QByteArray::fromHex("034b7c00e813");
// These numbers are what init() stores in the registry. They decide which extended functions the
// controller offers for an address, so changing one changes which methods send anything.
constexpr int kModelJxq4810_10G = 30;
constexpr int kModelJxq4610P_8G = 13;

const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Gives back the encoded octets only if the encoder returned 0 and the writer did not run out of
// room, otherwise an empty array. The encoder's own code goes out through rc, so a caller can tell
// a refusal (2) from a record that did not fit (-1).
QByteArray EncodeBody(const StWPCExtendedFunctionRequest &request, int *rc)
{
    quint8 buffer[WPC_PAYLOAD_MAX];
    BerWriter w(buffer, sizeof buffer);
    *rc = CWinPcapBer::BerEncodeExtendedFunctionRequest(w, request);
    return *rc == 0 && w.Ok() ? QByteArray(reinterpret_cast<const char *>(buffer), w.Size()) : QByteArray();
}

// The element is passed untyped and not owned: the caller keeps it alive until the request is
// encoded, and its real type has to be the one that belongs to functionId. A null element gives an
// element count of 0, which is encoded differently from an element holding NULL.
StWPCExtendedFunctionRequest Request(quint32 functionId, int access, const void *element, int sequenceIndex = 0)
{
    StWPCExtendedFunctionRequest r{};
    r.sequenceIndex = sequenceIndex;
    r.access = access;
    r.functionId = functionId;
    r.elements = element;
    r.elementCount = element ? 1 : 0;
    return r;
}

ExtFuncStdValue I(qint64 v) { return ExtFuncIntegerValue(v); }
ExtFuncStdValue O(const char *text) { return ExtFuncOctetsValue(QByteArray(text)); }
ExtFuncStdValue N() { return ExtFuncNullValue(); }

QVector<ExtFuncStdValue> Ints(std::initializer_list<qint64> list)
{
    QVector<ExtFuncStdValue> v;
    for (qint64 n : list)
        v.append(I(n));
    return v;
}

// The reply's head as the page parsers get it. Paging is the exchange's work, so the parser tests
// leave the more flag at 0 even where they feed several pages.
StWPCExtendedFunctionReply Head(int replyType = 0, quint32 more = 0)
{
    StWPCExtendedFunctionReply r{};
    r.replyType = replyType;
    r.moreFlag = more;
    return r;
}

qint64 V(const ExtFuncStdValue &v) { return ExtFuncValueInteger(v); }

QList<qint64> Values(const QList<ExtFuncStdValue> &list)
{
    QList<qint64> out;
    for (const ExtFuncStdValue &v : list)
        out << V(v);
    return out;
}

// One extended request as the switch reads it.
struct SeenRequest {
    qint32 id = 0;
    QByteArray target;
    // The -1 here and in access differs from the values the tests compare with, so a field that
    // was not filled in shows up.
    qint64 sequenceIndex = -1;
    qint64 access = -1;
    quint32 functionId = 0;
    QByteArray body; // the application element's content
};

// Returns false for a frame that is not an extended request, and the played switch then stays
// quiet. The function id is shifted into out, so out has to be freshly made for each frame.
bool ParseExtendedRequest(const QByteArray &frame, SeenRequest *out)
{
    // Parse() reads the envelope and gives the message id and the target. The payload is then
    // walked a second time, because the fields inside the application element are needed as well.
    const SentFrame s = Parse(frame);
    if (!s.decoded || s.packet.kind != WPC_KIND_EXTENDED || s.packet.operation != WPC_OP_EXTENDED_REQUEST)
        return false;
    // 14 octets of Ethernet header: two addresses of 6 and the type of 2.
    const QByteArray payload = frame.mid(14);
    BerReader in(reinterpret_cast<const quint8 *>(payload.constData()), payload.size());
    BerReader envelope, body;
    qint64 ignored = 0;
    quint8 mac[6];
    quint8 app = 0;
    // Steps over the envelope's two integers and two addresses to reach the application element,
    // whose content becomes the body reader.
    in.ReadElement(BER_OCTET_SEQUENCE, &envelope);
    envelope.BerDecodeInteger(&ignored);
    envelope.BerDecodeInteger(&ignored);
    envelope.BerDecodeOctetString(mac, 6);
    envelope.BerDecodeOctetString(mac, 6);
    envelope.ReadAnyElement(&app, &body);
    // Copied before the fields are read, since each read moves the reader's position on and the
    // copy would lose its beginning.
    out->body = QByteArray(reinterpret_cast<const char *>(body.Position()), body.Left());
    quint8 id[4] = {};
    int full = 0;
    if (!body.BerDecodeInteger(&ignored) || !body.BerDecodeInteger(&out->sequenceIndex)
        || !body.BerDecodeInteger(&out->access) || !body.BerDecodeOctetString(id, 4, nullptr, &full))
        return false;
    // Big-endian and of variable length: the octets 12 02 give 0x12 and then 0x1202, while a
    // three-octet id such as 01 23 45 gives 0x012345.
    for (int i = 0; i < full; ++i)
        out->functionId = (out->functionId << 8) | id[i];
    out->id = s.packet.messageId;
    out->target = Mac(s.packet.targetMac);
    return true;
}

// What the played switch answers one request with: nothing, or a reply.
struct Answer {
    // An Answer left as it is made stands for a successful, empty last page: reply type 0, no more
    // pages, no values.
    bool silent = false;
    int replyType = 0;
    // Not 0 makes the controller ask for the next sequence index.
    int more = 0;
    QByteArray values; // the encoded values inside the reply's SEQUENCE
    int operation = WPC_OP_EXTENDED_REPLY;
};

// A switch made of the fake capture library and a real controller. What the controller sends lands
// in onSend, is recorded in seen, and is answered as script decides, so a test calls a method of
// ctl and then looks at both the result and the recorded requests.
struct ExtendedSwitch {
    FakeWinPcapBackend backend;
    FakeModelRegistry &registry;
    // Declared after backend, which it is given a pointer to, and therefore destroyed before it.
    QvzWindowThreadPart<CWinPcapController> ctl;
    // Guards seen, which the send callback fills while the test reads it through Seen().
    std::mutex lock;
    QList<SeenRequest> seen;
    // Without a script each request gets the default Answer. Set it between calls of the
    // controller and not during one, because the assignment does not take the lock.
    std::function<Answer(const SeenRequest &, int)> script; // (request, how many were seen before)

    explicit ExtendedSwitch(FakeModelRegistry &models) : registry(models)
    {
        // Frames other than extended requests are neither recorded nor answered, so counts of seen
        // requests are not disturbed by anything else the controller sends.
        backend.onSend = [this](const QByteArray &frame) {
            SeenRequest r;
            if (!ParseExtendedRequest(frame, &r))
                return;
            Answer a;
            {
                // The lock is given up before the reply is delivered, so a next request sent in
                // the course of that delivery can take it again. The script runs with the lock
                // held and so must not call Seen() or SequenceIndexes().
                std::lock_guard<std::mutex> guard(lock);
                // Taken before the append, so the first request has 0 here and the third has 2.
                const int before = seen.size();
                seen.append(r);
                if (script)
                    a = script(r, before);
            }
            if (a.silent)
                return;
            // Message id and target are taken from the request, so that the reply belongs to the
            // exchange that is waiting. The application element holds the reply type, the more
            // flag and the SEQUENCE of values, in that order.
            backend.Receive(Frame(kGroup13, r.target, WPC_ETHERTYPE_VRMP,
                                  Payload(3, r.id, r.target, kOwnMac,
                                          App(a.operation, Int(a.replyType) + Int(a.more) + Seq(a.values)))));
        };
        // Built and started on the window's thread as the facade's start does it;
        // opened as its interface worker opens it.
        ctl = QvzMakeOnWindowThread<CWinPcapController>(&backend, &registry);
        QvzOnWindowThread([this] {
            // An empty list of addresses keeps the machine's real network settings out of the
            // test.
            ctl->SetAddressSource([] { return QStringList(); });
            ctl->Initialize();
        });
        // Called from the test's own thread, between the two steps that run on the window's
        // thread: after Initialize() and before Start().
        ctl->OpenDevice(QStringLiteral("fake0"), kOwnMac);
        QvzOnWindowThread([this] { ctl->Start(); });
    }

    // Returns a copy made under the lock, so the test can walk it while further requests come in.
    QList<SeenRequest> Seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
    // Takes the lock only through Seen(). Locking here as well would block for good, as std::mutex
    // cannot be taken twice by one thread.
    QList<qint64> SequenceIndexes()
    {
        QList<qint64> list;
        for (const SeenRequest &r : Seen())
            list << r.sequenceIndex;
        return list;
    }
};

// The values of a reply as the switch writes them: encoded INTEGERs one after another, without the
// SEQUENCE around them, which the reply adds.
QByteArray IntsBytes(std::initializer_list<qint64> list)
{
    QByteArray b;
    for (qint64 n : list)
        b += Int(n);
    return b;
}

} // namespace

// Tests of bodies and parsers call the functions directly. Tests of the exchange build their own
// ExtendedSwitch, so requests recorded by one test are not seen by the next, and only the registry
// is shared.
class TestProtocolExtended : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestBodies_data();
    void requestBodies();
    void methodRequests_data();
    void methodRequests();
    void encoderRefusals_data();
    void encoderRefusals();

    void vlanPortVlanAllPages_data();
    void vlanPortVlanAllPages();
    void statusPortAllPages();
    void statusPortAllV2Pages();
    void settingInfoPages_data();
    void settingInfoPages();
    void stackInfoPages();
    void peripheralPages_data();
    void peripheralPages();
    void vrmpInfoPages();
    void mirroringPages_data();
    void mirroringPages();
    void vlanPortModePages();

    void pagingFollowsTheMoreFlag();
    void timeOutRestartsFromTheFirstPage();
    void restartsAreBoundedInAll();
    void replyTypesMapToResults_data();
    void replyTypesMapToResults();
    void notOfferedSendsNothing();
    void firmwareTransferRefusesExtendedRequests();
    void singleElements();
    void flowControlWriteIsSentOnce();
    void recordReadsAndWrites();

private:
    // Handed by reference to each ExtendedSwitch, so a change made in the middle of a test reaches
    // a controller that is already running.
    FakeModelRegistry m_registry;
};

void TestProtocolExtended::initTestCase()
{
    QvzTiming::SetScalePercent(25); // a page waits 500 ms: long enough on a loaded machine
}

void TestProtocolExtended::init()
{
    // QtTest calls init() before each test function and each data row, which undoes the firmware
    // flag one test sets. kTerminal is left without a model on purpose: the tests use it as a
    // device that offers nothing.
    m_registry.SetModel(kStatusSwitch, kModelJxq4810_10G);
    m_registry.SetModel(kSettingSwitch, kModelJxq4610P_8G);
    m_registry.SetFwUpdate(kStatusSwitch, false);
}

// ---- Request bodies --------------------------------------------------------------------

void TestProtocolExtended::requestBodies_data()
{
    QTest::addColumn<quint32>("functionId");
    QTest::addColumn<int>("access");
    // A shared_ptr<void> remembers how to delete the object it was made from, so one column can
    // hold elements of different types.
    QTest::addColumn<std::shared_ptr<void>>("element");
    QTest::addColumn<QByteArray>("body");

    // Makes an element whose value kind stays at its default, which is encoded as a lone NULL
    // (0500). fill sets whatever else the row needs.
    auto common = [](quint32 indexKind, std::function<void(stVlanPortVlanAllReq &)> fill = {}) {
        auto e = std::make_shared<stVlanPortVlanAllReq>();
        e->indexKind = indexKind;
        if (fill)
            fill(*e);
        return std::shared_ptr<void>(e);
    };
    // The start shared by the read rows: a 0, sequence index 0 and access 2. After it come the
    // function id, the SEQUENCE of values and the SEQUENCE of index values.
    const QByteArray head = Hex("020100 020100 020102");

    QTest::newRow("setting-info read: id in two octets, NULL, empty index")
        << quint32(0x0110) << 2 << common(0)
        << Hex("020100 020100 020102 04020110 30820002 0500 30820000");
    // Differs from the row above in the value SEQUENCE: without an element it is empty, with an
    // element that has no value it holds a NULL.
    QTest::newRow("no element: two empty sequences")
        << quint32(0x0110) << 2 << std::shared_ptr<void>()
        << Hex("020100 020100 020102 04020110 30820000 30820000");
    // The id is written in as many octets as it needs, with two as seen for 0x0110, where the
    // first octet is 01.
    QTest::newRow("an id above 0xFFFF takes three octets")
        << quint32(0x012345) << 2 << std::shared_ptr<void>()
        << Hex("020100 020100 020102 0403012345 30820000 30820000");
    // Index kind 13 writes index1 and index2 as two INTEGERs of 3 octets, hence the length 6.
    QTest::newRow("status-port-all attribute 2 (index kind 13)")
        << quint32(0x020D) << 2 << common(13, [](stVlanPortVlanAllReq &e) { e.index1 = 1; e.index2 = 2; })
        << head + Hex("0402020D 30820002 0500 30820006 020101 020102");
    // Index kind 14 writes four values and then a nested SEQUENCE. index3 and index4 are not set
    // and go out as NULL. The inner length is 4 INTEGERs of 3 octets, 0x0C, and the outer is 3 + 3
    // + 2 + 2 + 4 + 12 = 26, 0x1A.
    QTest::newRow("status-port-all version 2 attribute 4, as the registry asks")
        << quint32(0x020D) << 2 << common(14, [](stVlanPortVlanAllReq &e) {
               e.index1 = 2; e.index2 = 4; e.index5 = 1; e.index6 = 2; e.indexList = {3, 4};
           })
        << head + Hex("0402020D 30820002 0500 3082001A 020102 020104 0500 0500 3082000C 020101 020102 020103 020104");
    // 200 is 0xC8, whose top bit would read as a minus sign, so a zero octet goes in front and the
    // INTEGER takes 02 02 00 C8. Index kind 1 writes index1 alone.
    QTest::newRow("vlan-port-vlan-all with an INTEGER 200 value and index kind 1")
        << quint32(0x1202) << 2 << common(1, [](stVlanPortVlanAllReq &e) {
               const qint64 v = 200;
               // The value field holds raw octets, and for an INTEGER those of a qint64 in the
               // machine's own order, so the whole 8 octets have to be copied.
               memcpy(e.value, &v, sizeof v);
               e.valueKind = WPC_VALUE_INTEGER;
               e.index1 = 0;
           })
        << head + Hex("04021202 30820004 020200C8 30820003 020100");
    {
        // Index kind 15 writes index1, index2 and the list one after another, without the nested
        // SEQUENCE of kind 14: 3 INTEGERs, 9 octets.
        auto e = std::make_shared<stStatusPeripheralAllReq>();
        e->indexKind = 15;
        e->index1 = 1;
        e->index2 = 1;
        e->indexList = {0};
        QTest::newRow("status-peripheral-all, as the registry asks") << quint32(0x1502) << 2
            << std::shared_ptr<void>(e) << head + Hex("04021502 30820002 0500 30820009 020101 020101 020100");
    }
    {
        auto e = std::make_shared<stSingleElementExtendedFunctionReq>();
        e->value = 1;
        // The value follows a NULL in the same SEQUENCE: 2 + 3 = 5 octets. The index SEQUENCE
        // stays empty.
        QTest::newRow("single element write: NULL and the value")
            << quint32(0x080A) << 0 << std::shared_ptr<void>(e)
            << Hex("020100 020100 020100 0402080A 30820005 0500 020101 30820000");
    }
    {
        auto record = std::make_shared<stMirroringAll>();
        record->mirrorCount = 1;
        stMirroringAllEntry entry;
        entry.snifferPort = 24;
        entry.monitoredCount = 1;
        entry.monitoredPorts.push_back(qMakePair(1, 0));
        record->mirrors.push_back(entry);
        auto e = std::make_shared<stMirroringAllReq>();
        // The element only holds a plain pointer to the record. The deleter does nothing itself,
        // but its captures own both objects, so they live as long as the last copy of holder.
        e->record = record.get();
        // The element keeps its record alive through the row.
        auto holder = std::shared_ptr<void>(e.get(), [e, record](void *) {});
        // After the NULL come the number of mirrors, the sniffer port (24 is 0x18), the number of
        // monitored ports and then a port and a direction for each: 2 + 5 * 3 = 17 octets, 0x11.
        QTest::newRow("mirroring-all write: sniffer 24 copies both directions of port 1")
            << quint32(0x0605) << 0 << holder
            << Hex("020100 020100 020100 04020605 30820011 0500 020101 020118 020101 020101 020100 30820000");
    }
    {
        auto record = std::make_shared<stMirroringAll>();
        auto e = std::make_shared<stMirroringAllReq>();
        e->record = record.get();
        auto holder = std::shared_ptr<void>(e.get(), [e, record](void *) {});
        QTest::newRow("mirroring-all write of no entries: NULL and 0")
            << quint32(0x0605) << 0 << holder << Hex("020100 020100 020100 04020605 30820005 0500 020100 30820000");
        // Same element as in the row before. Access 2 alone makes the encoder leave the record
        // out, down to its count of 0.
        QTest::newRow("mirroring-all read: NULL alone")
            << quint32(0x0605) << 2 << holder << head + Hex("04020605 30820002 0500 30820000");
    }
    {
        // Unlike the mirroring record this one has no NULL and no count in front. Each port is its
        // number, mode, native VLAN id and number of pairs, followed by the pairs.
        auto record = std::make_shared<stVlanPortModeAll>();
        stVlanPortModeAllEntry trunk;
        trunk.portNumber = 3;
        trunk.vlanMode = 1;
        trunk.nativeVlanId = 1;
        trunk.vlanPairCount = 2;
        trunk.vlanPairs = {qMakePair(1, 1), qMakePair(10, 1)};
        stVlanPortModeAllEntry access;
        access.portNumber = 5;
        access.vlanMode = 0;
        access.nativeVlanId = 20;
        stVlanPortModeAllEntry none;
        none.portNumber = 6;
        // -1 stands for no native VLAN and is written as NULL. That makes this entry 11 octets,
        // and the total is 24 + 12 + 11 = 47, 0x2F.
        none.nativeVlanId = -1;
        record->ports = {trunk, access, none};
        auto e = std::make_shared<stVlanPortModeAllReq>();
        e->record = record.get();
        auto holder = std::shared_ptr<void>(e.get(), [e, record](void *) {});
        QTest::newRow("vlan-port-mode-all write: trunk, access, native none as NULL")
            << quint32(0x1201) << 0 << holder
            << Hex("020100 020100 020100 04021201 3082002F"
                   " 020103 020101 020101 020102 020101 020101 02010A 020101"
                   " 020105 020100 020114 020100"
                   " 020106 020100 0500 020100 30820000");
    }
}

void TestProtocolExtended::requestBodies()
{
    QFETCH(quint32, functionId);
    QFETCH(int, access);
    QFETCH(std::shared_ptr<void>, element);
    QFETCH(QByteArray, body);
    // A value the encoder is not expected to return, so the comparison also fails if rc is never
    // written.
    int rc = -9;
    const QByteArray written = EncodeBody(Request(functionId, access, element.get()), &rc);
    QCOMPARE(rc, 0);
    // The application element always takes the 0x82 length form.
    QCOMPARE(written.left(4), QByteArray::fromHex("6082") + char(body.size() >> 8) + char(body.size() & 0xFF));
    // The first four octets are the tag, 82 and the length in two octets. The first row's body has
    // 23 octets, so it begins with 60 82 00 17. Hex with spaces keeps a failed comparison
    // readable.
    QCOMPARE(written.mid(4).toHex(' '), body.toHex(' '));
}

// Each extended method by what it sends and how it takes a "not offered" answer: the
// function's key, its element and whether reply type 6 reads as an empty answer.
using ExtCall = std::function<quint32(CWinPcapController &, const unsigned char *)>;

void TestProtocolExtended::methodRequests_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<ExtCall>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<quint32>("notOffered");

    // Typed as quint32 because the data has to have exactly the type its column was added with.
    const quint32 general = QVZ_ERR_GENERAL;
    using C = CWinPcapController;
    using M = const unsigned char *;
    // An empty hex text means that the method is expected to send nothing at all.
    auto row = [](const char *name, const QByteArray &mac, ExtCall call, const char *hex, quint32 notOffered) {
        QTest::newRow(name) << mac << call << Hex(hex) << notOffered;
    };
    // Reply type 6 counts as an empty answer here and gives 0, while the list reads below turn the
    // same reply into the general error.
    row("vlan-port-vlan-all", kSettingSwitch,
        [](C &c, M m) {
            std::list<stVlanPortVlanAllRep> list;
            return c.ExtendedFunctionRequestGetVlanPortVlanAll(m, &list);
        },
        "0201000201000201020402120230820002050030820000", 0u);
    row("setting-info", kStatusSwitch,
        [](C &c, M m) {
            std::list<stSettingInfoRep> list;
            return c.ExtendedFunctionRequestGetSettingInfo(m, &list);
        },
        "0201000201000201020402011030820002050030820000", general);
    row("stack-info", kStatusSwitch,
        [](C &c, M m) {
            std::list<stStackInfoRep> list;
            return c.ExtendedFunctionRequestGetStackInfo(m, &list);
        },
        "0201000201000201020402011130820002050030820000", general);
    // Form version 1 leads to the short index of just the attribute wanted, the same octets as the
    // index kind 13 body above.
    row("status-port-all", kStatusSwitch,
        [](C &c, M m) {
            std::list<stStatusPortAllRep> list;
            StatusPortAllReq request;
            request.formVersion = 1;
            request.attributeId = 2;
            return c.ExtendedFunctionRequestGetStatusPortAll(m, &list, request);
        },
        "0201000201000201020402020d30820002050030820006020101020102", general);
    // With selector3 and selector4 set, 3 and 4 stand where the body row above has NULLs, so the
    // index is 4 * 3 + 4 + 4 * 3 = 28 octets, 0x1C. The nested SEQUENCE holds selector5, the
    // number of kinds and the kinds themselves: 5, 2, 7, 9.
    row("status-port-all version 2 attribute 4", kStatusSwitch,
        [](C &c, M m) {
            std::list<stStatusPortAllV2AttributeId4Rep> list;
            StatusPortAllV2AttrbuteID4Req request;
            request.formVersion = 2;
            request.attributeId = 4;
            request.selector3 = 3;
            request.selector4 = 4;
            request.selector5 = 5;
            request.counterKindCount = 2;
            request.counterKinds = {7, 9};
            return c.ExtendedFunctionRequestGetStatusPortAllV2AttributeId4(m, &list, request);
        },
        "0201000201000201020402020d3082000205003082001c0201020201040201030201043082000c02"
        "0105020102020107020109",
        general);
    // selectorCount goes out in front of the list and is not worked out from it, so the caller has
    // to keep the two in step: 1, 2, 0, 1.
    row("status-peripheral-all", kStatusSwitch,
        [](C &c, M m) {
            std::list<stStatusPeripheralAllRep> list;
            StatusPeripheralAllReq request;
            request.selectorA = 1;
            request.selectorCount = 2;
            request.selectorList = {0, 1};
            return c.ExtendedFunctionRequestGetStatusPeripheralAll(m, request, &list);
        },
        "020100020100020102040215023082000205003082000c020101020102020100020101", general);
    row("status-vrmp-info", kStatusSwitch,
        [](C &c, M m) {
            stStatusVrmpInfoRep record;
            return c.ExtendedFunctionRequestGetStatusVrmpInfo(m, &record);
        },
        "0201000201000201020402011730820002050030820000", general);
    // The method has to refuse before it sends, as the result is the general error and no request
    // may be seen.
    row("vlan-port-mode-all read: no model offers it", kStatusSwitch,
        [](C &c, M m) {
            stVlanPortModeAll record;
            return c.ExtendedFunctionRequestVlanPortModeAll(m, SWITCH_ACCESS_GET, &record);
        },
        "", general);
    // An entry left as it is made goes out as 0, 0, NULL, 0, that is 3 + 3 + 2 + 3 = 11 octets,
    // 0x0B.
    row("vlan-port-mode-all write", kSettingSwitch,
        [](C &c, M m) {
            stVlanPortModeAll record;
            record.ports.append(stVlanPortModeAllEntry());
            return c.ExtendedFunctionRequestVlanPortModeAll(m, SWITCH_ACCESS_SET, &record);
        },
        "020100020100020100040212013082000b020100020100050002010030820000", 0u);
    // Reading and writing the same record differ in how they take reply type 6: the read has
    // nothing to give back and fails, the write below gives 0.
    row("mirroring-all read", kSettingSwitch,
        [](C &c, M m) {
            stMirroringAll record;
            return c.ExtendedFunctionRequestMirroringAll(m, SWITCH_ACCESS_GET, &record);
        },
        "0201000201000201020402060530820002050030820000", general);
    row("mirroring-all write", kSettingSwitch,
        [](C &c, M m) {
            stMirroringAll record;
            return c.ExtendedFunctionRequestMirroringAll(m, SWITCH_ACCESS_SET, &record);
        },
        "0201000201000201000402060530820005050002010030820000", 0u);
    // A single element read carries the caller's present value as well, here 3, after the NULL.
    row("single element read", kSettingSwitch,
        [](C &c, M m) {
            int value = 3;
            return c.ExtendedFunctionRequestSingleElement(m, "qos-system-use", SWITCH_ACCESS_GET, &value);
        },
        "0201000201000201020402050b30820005050002010330820000", 0u);
    row("single element write", kSettingSwitch,
        [](C &c, M m) {
            int value = 1;
            return c.ExtendedFunctionRequestSingleElement(m, "igmp-snooping-system-use", SWITCH_ACCESS_SET, &value);
        },
        "0201000201000201000402180130820005050002010130820000", 0u);
}

// The switch answers with reply type 6 throughout, so one call shows both the octets sent and how
// the method takes the refusal. Exactly one request may be seen, which also shows that this reply
// is not followed by a restart or another page.
void TestProtocolExtended::methodRequests()
{
    QFETCH(QByteArray, mac);
    QFETCH(ExtCall, call);
    QFETCH(QByteArray, body);
    QFETCH(quint32, notOffered);

    ExtendedSwitch sw(m_registry);
    sw.script = [](const SeenRequest &, int) {
        Answer a;
        a.replyType = 6;
        return a;
    };
    QCOMPARE(call(*sw.ctl, Raw(mac)), notOffered);
    const QList<SeenRequest> seen = sw.Seen();
    QCOMPARE(seen.size(), body.isEmpty() ? 0 : 1);
    if (!body.isEmpty())
        QCOMPARE(seen.first().body.toHex(), body.toHex());
}

// Two kinds of failure: 2 when the encoder does not accept the element for that function, and -1
// when the record does not fit into the buffer.
void TestProtocolExtended::encoderRefusals_data()
{
    QTest::addColumn<quint32>("functionId");
    QTest::addColumn<std::shared_ptr<void>>("element");
    QTest::addColumn<int>("result");

    auto common = [](quint32 valueKind, quint32 indexKind) {
        auto e = std::make_shared<stVlanPortVlanAllReq>();
        e->valueKind = valueKind;
        e->indexKind = indexKind;
        return std::shared_ptr<void>(e);
    };
    // Index kind 0 is accepted elsewhere, so the value kind is what is refused. The four rows
    // after this keep value kind 2 and change the index kind or the function id.
    QTest::newRow("value kind 3") << quint32(0x1202) << common(3, 0) << 2;
    QTest::newRow("vlan-port-vlan-all takes no index kind 13") << quint32(0x1202) << common(2, 13) << 2;
    QTest::newRow("setting-info takes index kind 0 only") << quint32(0x0110) << common(2, 1) << 2;
    QTest::newRow("status-port-all takes no index kind 15") << quint32(0x020D) << common(2, 15) << 2;
    QTest::newRow("a function without an element type") << quint32(0x0106) << common(2, 0) << 2;
    {
        // The record pointer is left unset. That matters because encoderRefusals() encodes with
        // access 0, and a write has to take its values from the record.
        auto e = std::make_shared<stMirroringAllReq>();
        QTest::newRow("a mirroring write without its record") << quint32(0x0605) << std::shared_ptr<void>(e) << 2;
    }
    {
        // A list far too long for one frame.
        auto record = std::make_shared<stVlanPortModeAll>();
        // The ids 1000 to 1399 take 4 octets each and the second value 3, so the pairs alone need
        // 400 * 7 = 2800 octets, well above the 1500 an Ethernet frame can carry.
        stVlanPortModeAllEntry entry;
        entry.vlanPairCount = 400;
        for (int i = 0; i < 400; ++i)
            entry.vlanPairs.append(qMakePair(1000 + i, 1));
        record->ports = {entry};
        auto e = std::make_shared<stVlanPortModeAllReq>();
        e->record = record.get();
        QTest::newRow("a record too long for the frame")
            << quint32(0x1201) << std::shared_ptr<void>(e.get(), [e, record](void *) {}) << -1;
    }
}

void TestProtocolExtended::encoderRefusals()
{
    QFETCH(quint32, functionId);
    QFETCH(std::shared_ptr<void>, element);
    QFETCH(int, result);
    // No row expects 0, so an encoder that accepts the element fails the comparison.
    int rc = 0;
    const QByteArray written = EncodeBody(Request(functionId, 0, element.get()), &rc);
    QCOMPARE(rc, result);
    QVERIFY(written.isEmpty());
}

// ---- Page parsers ------------------------------------------------------------------------

void TestProtocolExtended::vlanPortVlanAllPages_data()
{
    // Each page is a flat run of values. An entry is the port number, three more values, the
    // number of ids and the ids, so the parser knows where the next entry starts only from that
    // count.
    QTest::addColumn<QList<QVector<ExtFuncStdValue>>>("pages");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<qint64>>("ports");      // port numbers in list order
    QTest::addColumn<QList<qint64>>("firstIds");   // VLAN ids of the first entry
    QTest::addColumn<qint64>("firstCount");

    // Read as port 3, the values 1, 0 and 10, then 2 ids, 10 and 20.
    QTest::newRow("a trunk port with two ids") << QList<QVector<ExtFuncStdValue>>{Ints({3, 1, 0, 10, 2, 10, 20})}
        << 0 << QList<qint64>{3} << QList<qint64>{10, 20} << qint64(2);
    // The second page starts with port 5 again, so its one id is added to the entry already in the
    // list and the counts are summed, 2 + 1 = 3. Port 7 after it becomes an entry of its own.
    QTest::newRow("a port split over two pages is joined in order")
        << QList<QVector<ExtFuncStdValue>>{Ints({5, 1, 0, 1, 2, 100, 200}), Ints({5, 1, 0, 1, 1, 300, 7, 0, 0, 20, 0})}
        << 0 << QList<qint64>{5, 7} << QList<qint64>{100, 200, 300} << qint64(3);
    QTest::newRow("an access port has no ids") << QList<QVector<ExtFuncStdValue>>{Ints({7, 0, 0, 20, 0})} << 0
        << QList<qint64>{7} << QList<qint64>{} << qint64(0);
    // The count is not trimmed to what is there: running out of values inside an entry fails the
    // page with -1.
    QTest::newRow("three ids announced, two there") << QList<QVector<ExtFuncStdValue>>{Ints({3, 1, 0, 10, 3, 10, 20})}
        << -1 << QList<qint64>{} << QList<qint64>{} << qint64(0);
    QTest::newRow("a NULL where an id belongs")
        << QList<QVector<ExtFuncStdValue>>{QVector<ExtFuncStdValue>{I(3), I(1), I(0), I(10), I(1), N()}} << -1
        << QList<qint64>{} << QList<qint64>{} << qint64(0);
    QTest::newRow("an empty page adds nothing") << QList<QVector<ExtFuncStdValue>>{{}} << 0 << QList<qint64>{}
        << QList<qint64>{} << qint64(0);
}

void TestProtocolExtended::vlanPortVlanAllPages()
{
    QFETCH(QList<QVector<ExtFuncStdValue>>, pages);
    QFETCH(int, result);
    QFETCH(QList<qint64>, ports);
    QFETCH(QList<qint64>, firstIds);
    QFETCH(qint64, firstCount);
    std::list<stVlanPortVlanAllRep> list;
    int rc = 0;
    // The list is carried from page to page, which is what makes joining possible. Once a page has
    // failed the rest are not parsed, so the first failure is the one compared.
    for (const QVector<ExtFuncStdValue> &page : pages)
        rc = rc != 0 ? rc : CreateReplyDataVlanPortVlanAll(Head(), page, &list);
    QCOMPARE(rc, result);
    // For a failed page only the code is checked, and the port and id columns of those rows are
    // not looked at.
    if (result != 0)
        return;
    QList<qint64> got;
    for (const stVlanPortVlanAllRep &e : list)
        got << V(e.portNumber);
    QCOMPARE(got, ports);
    if (!list.empty()) {
        QCOMPARE(Values(list.front().vlanIds), firstIds);
        QCOMPARE(V(list.front().vlanIdCount), firstCount);
    }
}

void TestProtocolExtended::statusPortAllPages()
{
    // Two blocks, no header values.
    std::list<stStatusPortAllRep> list;
    // The third value, 3, is one more than the number of blocks, and the fifth, 0, says there are
    // no header values. Then come the blocks: unit 2 with no status values and two words, and unit
    // 3 with no status values and one word.
    QCOMPARE(CreateReplyDataStatusPortAll(Head(), Ints({1, 0, 3, 0, 0, 2, 0, 2, 0x11, 0x12, 3, 0, 1, 0x13}), &list), 0);
    QCOMPARE(int(list.size()), 1);
    const stStatusPortAllRep &e = list.front();
    QCOMPARE(V(e.entryCount), qint64(3));
    QVERIFY(e.headerValues.isEmpty());
    QCOMPARE(e.blocks.size(), 2);
    QCOMPARE(V(e.blocks.at(0).unitId), qint64(2));
    QCOMPARE(Values(e.blocks.at(0).portWords), (QList<qint64>{0x11, 0x12}));
    QCOMPARE(Values(e.blocks.at(1).portWords), (QList<qint64>{0x13}));

    // Header values, then a continuation with the same key joins both lists.
    std::list<stStatusPortAllRep> joined;
    // A header count of 3 is followed by two values, 70 and 71, so a count that is not 0 is one
    // too high here as well. The block gives both of its counts first: unit 2, 3 status values, 1
    // word, then 7, 8, 9 and 0x21.
    QCOMPARE(CreateReplyDataStatusPortAll(Head(), Ints({9, 0, 2, 0, 3, 70, 71, 2, 3, 1, 7, 8, 9, 0x21}), &joined), 0);
    QCOMPARE(Values(joined.front().headerValues), (QList<qint64>{70, 71}));
    QCOMPARE(Values(joined.front().blocks.at(0).unitStatusValues), (QList<qint64>{7, 8, 9}));
    QCOMPARE(CreateReplyDataStatusPortAll(Head(), Ints({9, 0, 2, 0, 2, 72, 3, 0, 1, 0x31}), &joined), 0);
    QCOMPARE(int(joined.size()), 1);
    QCOMPARE(Values(joined.front().headerValues), (QList<qint64>{70, 71, 72}));
    // Joining keeps the extra one only once: 3 + 2 - 1 = 4 for the header values, and likewise 2 +
    // 2 - 1 = 3 for the blocks.
    QCOMPARE(V(joined.front().headerValueCount), qint64(4));
    QCOMPARE(V(joined.front().entryCount), qint64(3));
    QCOMPARE(joined.front().blocks.size(), 2);

    // A block cut short fails the page; a reply type other than 0 is refused.
    std::list<stStatusPortAllRep> cut;
    // The block announces three words and only 0x11 is there.
    QCOMPARE(CreateReplyDataStatusPortAll(Head(), Ints({1, 0, 2, 0, 0, 2, 0, 3, 0x11}), &cut), -1);
    QCOMPARE(CreateReplyDataStatusPortAll(Head(6), {}, &cut), -1);
}

void TestProtocolExtended::statusPortAllV2Pages()
{
    std::list<stStatusPortAllV2AttributeId4Rep> list;
    // Unit 1, port 5 with received 1000 and transmitted 2000, then a kind-7 counter of one value
    // and an item list of one pair.
    QCOMPARE(CreateReplyDataStatusPortAllV2AttributeId4(
                 Head(), Ints({1, 0, 1, 1, 1, 5, 4, 3, 1000, 4, 2000, 7, 1, 1, 11, 12}), &list),
             0);
    const stStatusPortALLV2Id4SEQ2 &port = list.front().units.at(0).ports.at(0);
    QCOMPARE(V(port.portNumber), qint64(5));
    // Equal to the 4 that follows port number 5 in the page: two plain counters, the kind-7
    // counter and the item list each count as one.
    QCOMPARE(port.counters.size(), 4);
    QCOMPARE(V(port.counters.at(0).counterValue), qint64(1000));
    QCOMPARE(V(port.counters.at(1).counterValue), qint64(2000));
    QCOMPARE(V(port.counters.at(2).counterKind), qint64(7));
    QCOMPARE(port.counters.at(3).items.size(), 1);
    QCOMPARE(V(port.counters.at(3).items.at(0).second), qint64(12));

    // A continuation starting with the last unit joins its ports; another unit is appended.
    QCOMPARE(CreateReplyDataStatusPortAllV2AttributeId4(Head(), Ints({1, 0, 2, 1, 1, 6, 0, 2, 1, 1, 0}), &list), 0);
    QCOMPARE(int(list.size()), 1);
    // The page announces 2 units, but its first one continues unit 1, so the total is 1 + 2 - 1 =
    // 2.
    QCOMPARE(V(list.front().unitCount), qint64(2));
    QCOMPARE(list.front().units.size(), 2);
    // Ports of the joined unit are simply added up: port 5 from the first page and port 6 from the
    // second.
    QCOMPARE(V(list.front().units.at(0).portCount), qint64(2));
    QCOMPARE(list.front().units.at(0).ports.size(), 2);

    // The one announced counter has its kind, 3, but no value after it.
    std::list<stStatusPortAllV2AttributeId4Rep> cut;
    QCOMPARE(CreateReplyDataStatusPortAllV2AttributeId4(Head(), Ints({1, 0, 1, 1, 1, 5, 1, 3}), &cut), -1);
}

// An empty list of words means that no entry is expected, whether the page failed or just had
// nothing in it.
void TestProtocolExtended::settingInfoPages_data()
{
    QTest::addColumn<QVector<ExtFuncStdValue>>("values");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<qint64>>("words");

    // 0x1F without bit 4 (0x10) is 0x0F. The first twelve words come through unchanged.
    QTest::newRow("thirteen words: bit 4 of the last is cleared")
        << Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x1F}) << 0
        << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x0F};
    // An entry always shows thirteen words, so readers need not check the length after a short
    // page.
    QTest::newRow("five words: the rest are zero") << Ints({1, 2, 3, 4, 5}) << 0
        << QList<qint64>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("two words fail") << Ints({1, 2}) << -1 << QList<qint64>{};
    // No values at all is a success without an entry, while one or more words below the minimum,
    // as in the row above, is an error.
    QTest::newRow("no words: nothing added") << QVector<ExtFuncStdValue>{} << 0 << QList<qint64>{};
    QTest::newRow("an OCTET STRING among the words fails")
        << QVector<ExtFuncStdValue>{I(1), I(2), O("x"), I(4)} << -1 << QList<qint64>{};
}

void TestProtocolExtended::settingInfoPages()
{
    QFETCH(QVector<ExtFuncStdValue>, values);
    QFETCH(int, result);
    QFETCH(QList<qint64>, words);
    std::list<stSettingInfoRep> list;
    QCOMPARE(CreateReplyDataSettingInfo(Head(), values, &list), result);
    QCOMPARE(int(list.size()), words.isEmpty() ? 0 : 1);
    if (!words.isEmpty()) {
        QList<qint64> got;
        for (const ExtFuncStdValue &v : list.front().settingValues)
            got << V(v);
        QCOMPARE(got, words);
    }
}

void TestProtocolExtended::stackInfoPages()
{
    // One unit as it stands in a page: three INTEGERs, three OCTET STRINGs and three INTEGERs,
    // nine values in all.
    auto unit = [](qint64 id) {
        return QVector<ExtFuncStdValue>{I(id), I(1), I(2), O("model"), O("\x02\x00\x00\x00\x00\x01"), O("serial"),
                                        I(3), I(4), I(5)};
    };
    std::list<stStackInfoRep> list;
    // Both pages begin with the same three values, the last of which is the number of units in
    // that page, so the second is joined to the first entry instead of starting another.
    QCOMPARE(CreateReplyDataStackInfo(Head(), QVector<ExtFuncStdValue>{I(1), I(2), I(1)} + unit(1), &list), 0);
    QCOMPARE(CreateReplyDataStackInfo(Head(), QVector<ExtFuncStdValue>{I(1), I(2), I(1)} + unit(2), &list), 0);
    QCOMPARE(int(list.size()), 1);
    QCOMPARE(V(list.front().unitCount), qint64(2));
    QCOMPARE(V(list.front().units.at(1).unitId), qint64(2));
    // Read up to the first zero octet, so this also checks that the copied text is terminated.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(list.front().units.at(0).textA.value)), QByteArray("model"));

    QVector<ExtFuncStdValue> wrong = QVector<ExtFuncStdValue>{I(5), I(2), I(2)} + unit(1) + unit(2);
    // Index 16: 3 values at the head, 9 of the first unit and 4 of the second come before it.
    wrong[3 + 9 + 4] = I(9); // the second unit's fifth value is no OCTET STRING
    std::list<stStackInfoRep> failed;
    QCOMPARE(CreateReplyDataStackInfo(Head(), wrong, &failed), -1);
    // The first unit was complete, yet nothing of the page is added: an entry goes into the list
    // only when the whole page could be read.
    QVERIFY(failed.empty());
}

void TestProtocolExtended::peripheralPages_data()
{
    QTest::addColumn<QVector<ExtFuncStdValue>>("values");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("unitValues");

    // The leading 3 is the marker, and the eleven values after it belong to it.
    QVector<ExtFuncStdValue> supply{I(3), I(1), O("PSU"), O("A"), I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(1)};
    // The head says 3 markers, not 3 values. Marker 1 and marker 2 stand alone and marker 3 brings
    // its eleven values, so the unit keeps 1 + 12 + 1 = 14 values, markers included.
    QTest::newRow("form 2: markers 1, 3 with its values, and 2 make fourteen")
        << (QVector<ExtFuncStdValue>{I(2), I(1), I(1), I(3), I(1)} + supply + QVector<ExtFuncStdValue>{I(2)}) << 0
        << 14;
    // In form 1 the count is that of the words themselves, 2 here, and no markers are looked for.
    QTest::newRow("form 1: status words") << Ints({1, 1, 1, 2, 0x01300030, 0x02104E20}) << 0 << 2;
    QTest::newRow("form 3 fails") << Ints({3, 0}) << -1 << 0;
    QTest::newRow("form 2: an unknown marker fails") << Ints({2, 1, 1, 1, 4}) << -1 << 0;
    QTest::newRow("a unit cut short fails") << Ints({1, 1, 1, 3, 1, 2}) << -1 << 0;
}

void TestProtocolExtended::peripheralPages()
{
    QFETCH(QVector<ExtFuncStdValue>, values);
    QFETCH(int, result);
    QFETCH(int, unitValues);
    std::list<stStatusPeripheralAllRep> list;
    QCOMPARE(CreateReplyDataStatusPeripheralAll(Head(), values, &list), result);
    // Only looked at for a page that was accepted, since a failed one may leave no front entry to
    // read.
    if (result == 0)
        QCOMPARE(list.front().units.at(0).unitValues.size(), unitValues);
}

void TestProtocolExtended::vrmpInfoPages()
{
    stStatusVrmpInfoRep record;
    // The second value is the number of managers. Each of them takes four values, the last an
    // OCTET STRING, so 20 is the third value of the first manager.
    QCOMPARE(CreateReplyDataVrmpInfo(Head(), QVector<ExtFuncStdValue>{I(0), I(1), I(0), I(10), I(20),
                                                                      O("\x02\x00\x00\x00\x00\x09")},
                                     &record),
             0);
    QCOMPARE(record.managers.size(), 1);
    QCOMPARE(V(record.managers.at(0).timeValue2), qint64(20));
    // A page cut short leaves the record as it was.
    QCOMPARE(CreateReplyDataVrmpInfo(Head(), Ints({0, 2, 0, 1, 2}), &record), -1);
    QCOMPARE(record.managers.size(), 1);
    // No values: unchanged; 0, 0: no managers.
    QCOMPARE(CreateReplyDataVrmpInfo(Head(), {}, &record), 0);
    QCOMPARE(record.managers.size(), 1);
    // The difference from an empty page is the explicit count of 0, which does replace the old
    // managers.
    QCOMPARE(CreateReplyDataVrmpInfo(Head(), Ints({0, 0}), &record), 0);
    QVERIFY(record.managers.isEmpty());
}

void TestProtocolExtended::mirroringPages_data()
{
    QTest::addColumn<QVector<ExtFuncStdValue>>("values");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mirrorCount");
    // An empty list means that the record has to end up without mirrors, as any mirror would at
    // least add its sniffer port.
    QTest::addColumn<QList<int>>("firstEntry"); // sniffer, then (port, direction) pairs

    // After the NULL: 1 mirror, sniffer 24, 2 monitored ports, then the pairs 1, 0 and 2, 1.
    QTest::newRow("sniffer 24 monitors port 1 both ways and port 2 received")
        << (QVector<ExtFuncStdValue>{N()} + Ints({1, 24, 2, 1, 0, 2, 1})) << 0 << 1 << QList<int>{24, 1, 0, 2, 1};
    // A further NULL starts a new group, and its mirrors replace those read before. Sniffer 24 is
    // gone and the count is that of the last group.
    QTest::newRow("two groups: the second stays")
        << (QVector<ExtFuncStdValue>{N()} + Ints({1, 24, 0}) + QVector<ExtFuncStdValue>{N()} + Ints({1, 8, 1, 3, 2}))
        << 0 << 1 << QList<int>{8, 3, 2};
    // A failed page still empties the list of mirrors, but mirrorCount keeps the 7 it had.
    QTest::newRow("two pairs announced, one there")
        << (QVector<ExtFuncStdValue>{N()} + Ints({1, 24, 2, 1, 0})) << -1 << 7 << QList<int>{};
    QTest::newRow("no values: empty, the count kept") << QVector<ExtFuncStdValue>{} << 0 << 7 << QList<int>{};
}

void TestProtocolExtended::mirroringPages()
{
    QFETCH(QVector<ExtFuncStdValue>, values);
    QFETCH(int, result);
    QFETCH(int, mirrorCount);
    QFETCH(QList<int>, firstEntry);
    stMirroringAll record;
    // Filled beforehand with 7 and three entries, so that what the parser clears and what it
    // leaves alone can be told apart.
    record.mirrorCount = 7;
    record.mirrors.resize(3);
    QCOMPARE(CreateReplyDataMirroringAll(Head(), values, &record), result);
    QCOMPARE(record.mirrorCount, mirrorCount);
    QList<int> got;
    if (!record.mirrors.empty()) {
        got << record.mirrors.front().snifferPort;
        for (const QPair<int, int> &p : record.mirrors.front().monitoredPorts)
            got << p.first << p.second;
    }
    QCOMPARE(got, firstEntry);
}

void TestProtocolExtended::vlanPortModePages()
{
    stVlanPortModeAll record;
    // The encoder's layout read backwards: NULL as native VLAN becomes -1, and the port is 3, 1,
    // NULL, 1 pair, 10, 1. Port 5 follows with native VLAN 20 and no pairs.
    QCOMPARE(CreateReplyDataVlanPortModeAll(
                 Head(), QVector<ExtFuncStdValue>{I(3), I(1), N(), I(1), I(10), I(1), I(5), I(0), I(20), I(0)},
                 &record),
             0);
    QCOMPARE(record.ports.size(), 2);
    QCOMPARE(record.ports.at(0).nativeVlanId, -1);
    QCOMPARE(record.ports.at(0).vlanPairs.at(0), qMakePair(10, 1));
    QCOMPARE(record.ports.at(1).nativeVlanId, 20);
    // Two pairs are announced and only half of the first is there.
    QCOMPARE(CreateReplyDataVlanPortModeAll(Head(), Ints({3, 1, 1, 2, 10}), &record), -1);
}

// ---- The exchange --------------------------------------------------------------------------

void TestProtocolExtended::pagingFollowsTheMoreFlag()
{
    ExtendedSwitch sw(m_registry);
    sw.script = [](const SeenRequest &r, int) {
        Answer a;
        // Pages 0 and 1 announce a further one, page 2 does not, so exactly three requests are
        // expected.
        a.more = r.sequenceIndex < 2 ? 1 : 0;
        // The port number differs from page to page, 10, 11 and 12, which keeps the parser from
        // joining them into one entry.
        a.values = IntsBytes({10 + r.sequenceIndex, 0, 0, 1, 1, 100 + r.sequenceIndex});
        return a;
    };
    std::list<stVlanPortVlanAllRep> list;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetVlanPortVlanAll(Raw(kStatusSwitch), &list), 0u);
    QCOMPARE(sw.SequenceIndexes(), (QList<qint64>{0, 1, 2}));
    QCOMPARE(int(list.size()), 3);
    QCOMPARE(sw.Seen().first().functionId, 0x1202u);
    QCOMPARE(sw.Seen().first().access, qint64(2));
    // Each page is a fresh message id.
    QVERIFY(sw.Seen().at(0).id != sw.Seen().at(1).id);
}

void TestProtocolExtended::timeOutRestartsFromTheFirstPage()
{
    ExtendedSwitch sw(m_registry);
    // Page 2 goes unanswered once; the list read so far is dropped and read again.
    sw.script = [](const SeenRequest &r, int before) {
        Answer a;
        // Both conditions are needed: before == 2 is the first time page 2 is asked for. After the
        // restart the same page is asked for with before == 5 and gets its answer.
        a.silent = r.sequenceIndex == 2 && before == 2;
        a.more = r.sequenceIndex < 2 ? 1 : 0;
        a.values = IntsBytes({10 + r.sequenceIndex, 0, 0, 1, 0});
        return a;
    };
    std::list<stVlanPortVlanAllRep> list;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetVlanPortVlanAll(Raw(kStatusSwitch), &list), 0u);
    // A time-out on page 2 leads back to page 0 and not to a repeat of page 2.
    QCOMPARE(sw.SequenceIndexes(), (QList<qint64>{0, 1, 2, 0, 1, 2}));
    QCOMPARE(int(list.size()), 3);

    // Six time-outs in a row (page 2, then five of page 0) end it.
    ExtendedSwitch silent(m_registry);
    silent.script = [](const SeenRequest &r, int before) {
        Answer a;
        // The first two requests are answered and nothing after them, so the time-outs follow one
        // another without an answer in between that would start their count again.
        a.silent = before >= 2;
        a.more = r.sequenceIndex < 2 ? 1 : 0;
        return a;
    };
    QCOMPARE(silent.ctl->ExtendedFunctionRequestGetVlanPortVlanAll(Raw(kStatusSwitch), &list), quint32(QVZ_ERR_NTWK_TIMEOUT));
    QCOMPARE(silent.SequenceIndexes(), (QList<qint64>{0, 1, 2, 0, 0, 0, 0, 0}));
    // The list still held the three entries of the exchange above, so this also shows that a
    // failed read does not leave old entries behind.
    QVERIFY(list.empty());
}

void TestProtocolExtended::restartsAreBoundedInAll()
{
    // Page 0 is always answered, page 1 never: without a bound in all, the answered
    // page would clear the count of restarts in a row for ever.
    ExtendedSwitch sw(m_registry);
    sw.script = [](const SeenRequest &r, int) {
        Answer a;
        a.silent = r.sequenceIndex == 1;
        a.more = 1;
        return a;
    };
    std::list<stVlanPortVlanAllRep> list;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetVlanPortVlanAll(Raw(kStatusSwitch), &list), quint32(QVZ_ERR_NTWK_TIMEOUT));
    // Each run sends two requests, page 0 and page 1, and there is the first run plus
    // kExtRestartTotalMax restarts.
    QCOMPARE(sw.Seen().size(), 2 * (CWinPcapController::kExtRestartTotalMax + 1));
}

void TestProtocolExtended::replyTypesMapToResults_data()
{
    // One reply type is checked against three families of methods: a list read that takes type 6
    // as an error, the VLAN read that takes it as an empty list, and writes.
    QTest::addColumn<int>("replyType");
    QTest::addColumn<int>("operation");
    QTest::addColumn<quint32>("listRead");
    QTest::addColumn<quint32>("vlanRead");
    QTest::addColumn<quint32>("write");

    QTest::newRow("0") << 0 << 1 << 0u << 0u << 0u;
    // The one row whose three results differ.
    QTest::newRow("6") << 6 << 1 << quint32(QVZ_ERR_GENERAL) << 0u << 0u;
    QTest::newRow("8") << 8 << 1 << quint32(QVZ_ERR_PARAM) << quint32(QVZ_ERR_PARAM) << quint32(QVZ_ERR_PARAM);
    QTest::newRow("9") << 9 << 1 << quint32(QVZ_ERR_NTWK_NOFILE) << quint32(QVZ_ERR_NTWK_NOFILE)
                       << quint32(QVZ_ERR_NTWK_NOFILE);
    // 7 and -1 have no result of their own and both come back as a receive error.
    QTest::newRow("7") << 7 << 1 << quint32(QVZ_ERR_NTWK_RECV) << quint32(QVZ_ERR_NTWK_RECV)
                       << quint32(QVZ_ERR_NTWK_RECV);
    QTest::newRow("-1") << -1 << 1 << quint32(QVZ_ERR_NTWK_RECV) << quint32(QVZ_ERR_NTWK_RECV)
                        << quint32(QVZ_ERR_NTWK_RECV);
}

void TestProtocolExtended::replyTypesMapToResults()
{
    QFETCH(int, replyType);
    QFETCH(int, operation);
    QFETCH(quint32, listRead);
    QFETCH(quint32, vlanRead);
    QFETCH(quint32, write);
    ExtendedSwitch sw(m_registry);
    sw.script = [replyType, operation](const SeenRequest &, int) {
        Answer a;
        a.replyType = replyType;
        a.operation = operation;
        return a;
    };
    // The four calls share one switch and one answer, so a result can only differ by the method
    // called. The answer has no values, which each of them has to accept when the reply type is 0.
    std::list<stSettingInfoRep> settings;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetSettingInfo(Raw(kStatusSwitch), &settings), listRead);
    std::list<stVlanPortVlanAllRep> vlans;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetVlanPortVlanAll(Raw(kStatusSwitch), &vlans), vlanRead);
    int value = 1;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "qos-system-use", 0, &value), write);
    stMirroringAll mirroring;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestMirroringAll(Raw(kSettingSwitch), 0, &mirroring), write);
}

void TestProtocolExtended::notOfferedSendsNothing()
{
    ExtendedSwitch sw(m_registry);
    std::list<stVlanPortVlanAllRep> vlans;
    std::list<stSettingInfoRep> settings;
    // No model is registered for this address, so the controller gives its "not offered" result by
    // itself. It is the same result the switch's reply type 6 leads to: 0 with an empty list here,
    // the general error for the setting read.
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetVlanPortVlanAll(Raw(kTerminal), &vlans), 0u);
    QVERIFY(vlans.empty());
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetSettingInfo(Raw(kTerminal), &settings), quint32(QVZ_ERR_GENERAL));
    // Set 8 offers no "setting-info".
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetSettingInfo(Raw(kSettingSwitch), &settings), quint32(QVZ_ERR_GENERAL));
    QVERIFY(sw.Seen().isEmpty());
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetSettingInfo(Raw(kStatusSwitch), nullptr), quint32(QVZ_ERR_PARAM));
}

void TestProtocolExtended::firmwareTransferRefusesExtendedRequests()
{
    ExtendedSwitch sw(m_registry);
    // Set while the controller is already running, so the flag has to be looked up for each
    // request. This model does offer the function, as the rows of methodRequests() show, so the
    // refusal comes from the flag alone.
    m_registry.SetFwUpdate(kStatusSwitch, true);
    std::list<stStatusPortAllRep> list;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetStatusPortAll(Raw(kStatusSwitch), &list, StatusPortAllReq{}),
             quint32(QVZ_ERR_GENERAL));
    QVERIFY(sw.Seen().isEmpty());
}

void TestProtocolExtended::singleElements()
{
    ExtendedSwitch sw(m_registry);
    QByteArray reply;
    // The answer is taken by reference, so each assignment to reply below sets what the next call
    // gets.
    sw.script = [&reply](const SeenRequest &, int) {
        Answer a;
        a.values = reply;
        return a;
    };
    int value = 5;
    // The new value is the one after the NULL. Starting from 5 and ending at 1 shows that it was
    // taken over.
    reply = Hex("0500") + Int(1);
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "loopdetect-system-use", 2, &value), 0u);
    QCOMPARE(value, 1);
    // The current value goes out with the read.
    QCOMPARE(sw.Seen().last().body.toHex(), Hex("020100 020100 020102 0402080a 30820005 0500 020105 30820000").toHex());
    // A reply that ends after the NULL is still a success and leaves the caller's value alone. The
    // same goes for the next one, where a second NULL stands in the value's place.
    reply = Hex("0500");
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "loopdetect-system-use", 2, &value), 0u);
    QCOMPARE(value, 1);
    reply = Hex("0500 0500");
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "loopdetect-system-use", 2, &value), 0u);
    QCOMPARE(value, 1);
    // Access is 0 for a write and 2 for a read; 1 is refused as a bad parameter. A key no function
    // belongs to is the general error instead.
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "loopdetect-system-use", 1, &value),
             quint32(QVZ_ERR_PARAM));
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "no-such-key", 2, &value),
             quint32(QVZ_ERR_GENERAL));
}

void TestProtocolExtended::flowControlWriteIsSentOnce()
{
    ExtendedSwitch sw(m_registry);
    sw.script = [](const SeenRequest &, int) {
        Answer a;
        a.silent = true;
        return a;
    };
    int value = 1;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "flow-control-system-use", 0, &value),
             quint32(QVZ_ERR_NTWK_TIMEOUT));
    // For this element a write without an answer ends at the first time-out. Other writes are
    // repeated, as the end of recordReadsAndWrites() shows, so this is an exception to keep when
    // changing the restarts.
    QCOMPARE(sw.Seen().size(), 1);
    // A read of it is restarted like any other exchange.
    QCOMPARE(sw.ctl->ExtendedFunctionRequestSingleElement(Raw(kSettingSwitch), "flow-control-system-use", 2, &value),
             quint32(QVZ_ERR_NTWK_TIMEOUT));
    // The requests add up over both calls: the one write, the read's first try and its
    // kExtRestartMax restarts.
    QCOMPARE(sw.Seen().size(), 1 + 1 + CWinPcapController::kExtRestartMax);
}

void TestProtocolExtended::recordReadsAndWrites()
{
    ExtendedSwitch sw(m_registry);
    sw.script = [](const SeenRequest &r, int) {
        Answer a;
        // Only the mirroring read gets values. The writes are answered with reply type 0 and an
        // empty SEQUENCE, which is enough for success.
        if (r.functionId == 0x0605 && r.access == 2)
            a.values = Hex("0500") + IntsBytes({1, 24, 1, 3, 0});
        return a;
    };
    stMirroringAll record;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestMirroringAll(Raw(kSettingSwitch), 2, &record), 0u);
    QCOMPARE(record.mirrorCount, 1);
    QCOMPARE(record.mirrors.front().snifferPort, 24);
    // Writes back the record just read, so the same structure has to serve both directions.
    QCOMPARE(sw.ctl->ExtendedFunctionRequestMirroringAll(Raw(kSettingSwitch), 0, &record), 0u);
    QCOMPARE(sw.Seen().last().access, qint64(0));
    // Neither a read nor a write, so it is refused whatever the record holds.
    QCOMPARE(sw.ctl->ExtendedFunctionRequestMirroringAll(Raw(kSettingSwitch), 3, &record), quint32(QVZ_ERR_PARAM));
    stVlanPortModeAll modes;
    QCOMPARE(sw.ctl->ExtendedFunctionRequestVlanPortModeAll(Raw(kSettingSwitch), 0, &modes), 0u);
    QCOMPARE(sw.Seen().last().functionId, 0x1201u);
    stStatusVrmpInfoRep vrmp;
    // Replaced between two calls, while no request is under way.
    sw.script = [](const SeenRequest &, int) {
        Answer a;
        // The explicit count of 0 managers, which the parser takes as a complete answer.
        a.values = IntsBytes({0, 0});
        return a;
    };
    QCOMPARE(sw.ctl->ExtendedFunctionRequestGetStatusVrmpInfo(Raw(kStatusSwitch), &vrmp), 0u);
    // A record write left unanswered is sent six times in all.
    sw.script = [](const SeenRequest &, int) {
        Answer a;
        a.silent = true;
        return a;
    };
    // The recorded requests pile up through the whole test, so only the difference counts for the
    // last call.
    const int before = sw.Seen().size();
    QCOMPARE(sw.ctl->ExtendedFunctionRequestMirroringAll(Raw(kSettingSwitch), 0, &record),
             quint32(QVZ_ERR_NTWK_TIMEOUT));
    // The first try and five restarts.
    QCOMPARE(sw.Seen().size() - before, 6);
}

QVZ_TEST_WORKER_MAIN(TestProtocolExtended)
#include "tst_protocol_extended.moc"
