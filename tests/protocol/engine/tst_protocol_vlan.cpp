// VLAN reads: the two VLAN ID lists of a port, its register numbers, mode, trunk and
// access registers and the VLAN ID of a register; one table of (read, model, switch)
// -> (requests, list, result, aborts).

#include <QtTest>

#include "support/OwnTestHome.h"
#include "support/SwitchRequestFixture.h"
#include "support/WorkerMain.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

using namespace SwitchRequestTest;
using Responder = FakeSwitchReplies::Responder;

namespace {

using C = CWinPcapController;
using M = const unsigned char *;

// Writes each entry as "id/untagged" in list order, so one string comparison checks IDs, flags and
// order together: {30, 0} and {1, 1} become "30/0 1/1".
QString Text(const std::list<StWPCVlan> &list)
{
    QStringList parts;
    for (const StWPCVlan &v : list)
        parts << QStringLiteral("%1/%2").arg(v.vlanId).arg(v.untagged);
    return parts.join(QLatin1Char(' '));
}

// Overload for plain number lists, used for register numbers and trunk registers.
QString Text(const std::list<int> &list)
{
    QStringList parts;
    for (int v : list)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

// A list read into a list that already holds an entry, so a row sees it emptied.
Call IdAll(int style, int port)
{
    // The style is an int cast to the enum, so a row can also pass a value that the read must
    // refuse, such as 4.
    return [style, port](C &c, M m, QVariant &out) {
        // Rows refused for their arguments expect "99/9" back: the list may be emptied only after
        // the checks have passed.
        std::list<StWPCVlan> list{StWPCVlan{99, 9}};
        const quint32 rc = c.FunctionRequestGetVlanIdAll(m, GetVlanIdCommandType_e(style), port, &list);
        out = Text(list);
        return rc;
    };
}

// Same idea as IdAll for lists of ints: the 99 must be gone from the output of a read that went
// through.
Call IntList(std::function<quint32(C &, M, std::list<int> *)> read)
{
    return [read](C &c, M m, QVariant &out) {
        std::list<int> list{99};
        const quint32 rc = read(c, m, &list);
        out = Text(list);
        return rc;
    };
}

// The number is turned into text so that single values and lists can share the one QString column.
Call Int(std::function<quint32(C &, M, int *)> read)
{
    return [read](C &c, M m, QVariant &out) {
        int value = kUntouched;
        const quint32 rc = read(c, m, &value);
        out = QString::number(value);
        return rc;
    };
}

// Big-endian 16-bit VLAN IDs.
QByteArray Ids(const QList<int> &ids)
{
    QByteArray text;
    for (int id : ids) {
        // High octet first: 300 becomes 1 and 44, and 7 becomes 0 and 7. Swapping the two appends
        // would turn 7 into 1792.
        text.append(char(id >> 8));
        text.append(char(id & 0xFF));
    }
    return text;
}

// Turns a fixed list into a Responder, so ordered replies and the computed trunk replies fit the
// same column.
Responder InOrder(const QList<FakeReply> &replies) { return FakeSwitchReplies::InOrder(replies); }

// Trunk membership: 1 for the registers listed, 0 for the others.
Responder Trunks(const QList<int> &members, int failAt = 0, quint32 failType = 3)
{
    // Answers from the request itself, not from its position: the second index is the register,
    // the first the port. value(1) gives 0 if that index is absent, which matches the default
    // failAt and so yields a failure reply. Registers asked for start at 1, so the default never
    // disturbs a proper request.
    return [members, failAt, failType](const FakeRequest &r) {
        const int reg = int(r.indexes.value(1));
        // Tested before membership, so the failing register fails even if it is also listed as a
        // member.
        if (reg == failAt)
            return FakeReply::Type(failType);
        return FakeReply::Int(members.contains(reg) ? 1 : 0);
    };
}

// Expands one request line per number, both ends included: from 1 to 4 gives four lines.
QStringList Repeat(const QString &format, int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << format.arg(i);
    return lines;
}

} // namespace

// Qt Test calls reads() once for each row that reads_data() adds; the whole class is this one
// table, with different responders taking the part of the switch.
class TestProtocolVlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
};

void TestProtocolVlan::initTestCase()
{
    OwnTestHome::Enter();
    // Every row is answered: the request time-out only tells a hang, so it keeps its
    // full length on a machine busy with other work.
    QvzTiming::SetScalePercent(100);
}

void TestProtocolVlan::reads_data()
{
    // Rows stream their values in this order and with exactly these types. The last column counts
    // aborted requests, which is how a row shows that a further page was turned down.
    QTest::addColumn<int>("model");
    QTest::addColumn<Call>("call");
    QTest::addColumn<Responder>("responder");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("aborts");

    const QStringList nothing;
    // The first index picks the list, 0 for tagged and 1 for untagged, and the second is the port.
    // List 0 is always asked for first.
    const QStringList bothLists{"get port-vlan-id-all [0,5]", "get port-vlan-id-all [1,5]"};
    const quint32 param = QVZ_ERR_PARAM;

    // ---- "port-vlan-id-all" ----
    QTest::newRow("list 0 tagged first, then list 1 untagged, each in the switch's order")
        << kSet19 << IdAll(3, 5)
        << InOrder({FakeReply::Text(Ids({30})), FakeReply::Text(Ids({1, 10, 20}))}) << bothLists << 0u
        << QStringLiteral("30/0 1/1 10/1 20/1") << 0;
    // Nine IDs arrive, 2 to 10, and the last one is dropped.
    QTest::newRow("style 3 takes 8 IDs of a list")
        << kSet19 << IdAll(3, 5) << InOrder({FakeReply::Text(Ids({2, 3, 4, 5, 6, 7, 8, 9, 10})), FakeReply::Text("")})
        << bothLists << 0u << QStringLiteral("2/0 3/0 4/0 5/0 6/0 7/0 8/0 9/0") << 0;
    // VLAN 1 does not use up one of the eight places: of twelve IDs, 1 and 2 to 9 stay while 10,
    // 11 and 12 are dropped.
    QTest::newRow("style 2 takes VLAN 1 and eight others")
        << kSet19 << IdAll(2, 5)
        << InOrder({FakeReply::Text(Ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), FakeReply::Text("")}) << bothLists
        << 0u << QStringLiteral("1/0 2/0 3/0 4/0 5/0 6/0 7/0 8/0 9/0") << 0;
    // 10 is the ninth ID other than 1 and is left out, yet the 1 on the second list is still taken
    // afterwards, so a full list must not end the reading early.
    QTest::newRow("style 2 skips a ninth ID other than 1")
        << kSet19 << IdAll(2, 5)
        << InOrder({FakeReply::Text(Ids({2, 3, 4, 5, 6, 7, 8, 9, 10})), FakeReply::Text(Ids({1}))}) << bothLists << 0u
        << QStringLiteral("2/0 3/0 4/0 5/0 6/0 7/0 8/0 9/0 1/1") << 0;
    // The reply has three octets, 0, 7 and 1. The first two form ID 7 and the last has no partner,
    // so it is ignored without an error.
    QTest::newRow("an odd octet is no ID") << kSet19 << IdAll(3, 5)
                                           << InOrder({FakeReply::Text(Ids({7}) + "\x01"), FakeReply::Text("")})
                                           << bothLists << 0u << QStringLiteral("7/0") << 0;
    // The second argument of Text announces more pages. The first page's ID is kept, one abort is
    // counted, and the second list is still requested.
    QTest::newRow("a further page is aborted, not read")
        << kSet19 << IdAll(3, 5) << InOrder({FakeReply::Text(Ids({30}), 1), FakeReply::Text(Ids({40}))}) << bothLists
        << 0u << QStringLiteral("30/0 40/1") << 1;
    // The 30 already collected is thrown away: a half-known list is replaced by the single entry
    // -1/-1, with result 0.
    QTest::newRow("not offered on the second list: the list is unknown")
        << kSet19 << IdAll(3, 5) << InOrder({FakeReply::Text(Ids({30})), FakeReply::Type(6)}) << bothLists << 0u
        << QStringLiteral("-1/-1") << 0;
    QTest::newRow("not offered by the model: unknown, nothing sent")
        << kSet1 << IdAll(3, 5) << InOrder({}) << nothing << 0u << QStringLiteral("-1/-1") << 0;
    // In contrast to type 6, an error here leaves the IDs read so far in the list, so callers have
    // to check the result before using it.
    QTest::newRow("type 8 on the second list keeps the first list's IDs")
        << kSet19 << IdAll(3, 5) << InOrder({FakeReply::Text(Ids({30})), FakeReply::Type(8)}) << bothLists << param
        << QStringLiteral("30/0") << 0;
    // A failure on the first list ends the read, so the second request is never sent. The null
    // QString tells reads() not to compare the list.
    QTest::newRow("type 9") << kSet19 << IdAll(3, 5) << InOrder({FakeReply::Type(9)})
                            << QStringList{"get port-vlan-id-all [0,5]"} << quint32(QVZ_ERR_NTWK_NOFILE)
                            << QString() << 0;
    QTest::newRow("an INTEGER where the IDs belong is refused")
        << kSet19 << IdAll(3, 5) << InOrder({FakeReply::Int(30)}) << QStringList{"get port-vlan-id-all [0,5]"}
        << quint32(QVZ_ERR_GENERAL) << QString() << 0;
    QTest::newRow("style 4 is refused") << kSet19 << IdAll(4, 5) << InOrder({}) << nothing << param
                                        << QStringLiteral("99/9") << 0;
    QTest::newRow("port 0 is refused") << kSet19 << IdAll(3, 0) << InOrder({}) << nothing << param
                                       << QStringLiteral("99/9") << 0;

    // ---- Register numbers of an access point ----
    auto numbers = IntList([](C &c, M m, std::list<int> *l) { return c.FunctionRequestGetVlanRegisterNumber(m, 4, l); });
    // Each octet is one register, counted from zero, so octets 0 and 4 become registers 1 and 5.
    // The request's indexes are 0 and then the port, 4.
    QTest::newRow("register octets count from 0") << kSet2 << numbers << InOrder({FakeReply::Text(QByteArray::fromHex("0004"))})
                                                  << QStringList{"get ap-vlan-register-number [0,4]"} << 0u
                                                  << QStringLiteral("1 5") << 0;
    // Twelve octets arrive, 0 to 11; the first nine become registers 1 to 9 and the rest are
    // dropped.
    QTest::newRow("at most 9 registers")
        << kSet2 << numbers << InOrder({FakeReply::Text(QByteArray::fromHex("000102030405060708090a0b"))})
        << QStringList{"get ap-vlan-register-number [0,4]"} << 0u << QStringLiteral("1 2 3 4 5 6 7 8 9") << 0;
    QTest::newRow("a further page of registers is aborted")
        << kSet2 << numbers << InOrder({FakeReply::Text("\x01", 1)}) << QStringList{"get ap-vlan-register-number [0,4]"}
        << 0u << QStringLiteral("2") << 1;
    QTest::newRow("registers not offered: -1") << kSet1 << numbers << InOrder({}) << nothing << 0u
                                               << QStringLiteral("-1") << 0;

    // ---- One register's VLAN ID, mode and access register ----
    QTest::newRow("VLAN ID of register 3")
        << kSet1 << Int([](C &c, M m, int *o) { return c.FunctionRequestGetVlanId(m, 3, o); })
        << InOrder({FakeReply::Int(100)}) << QStringList{"get vlan-id [3]"} << 0u << QStringLiteral("100") << 0;
    QTest::newRow("register 0 is refused")
        << kSet1 << Int([](C &c, M m, int *o) { return c.FunctionRequestGetVlanId(m, 0, o); }) << InOrder({})
        << nothing << param << QString::number(kUntouched) << 0;
    // This model offers the list read above but not the register read, while kSet1 is the other
    // way round, so both "not offered" paths are covered.
    QTest::newRow("VLAN ID not offered: -1")
        << kSet19 << Int([](C &c, M m, int *o) { return c.FunctionRequestGetVlanId(m, 3, o); }) << InOrder({})
        << nothing << 0u << QStringLiteral("-1") << 0;
    auto mode = Int([](C &c, M m, int *o) { return c.FunctionRequestGetVlanPortMode(m, 6, o); });
    QTest::newRow("mode 2") << kSet1 << mode << InOrder({FakeReply::Int(2)}) << QStringList{"get vlan-port-mode [6]"}
                            << 0u << QStringLiteral("2") << 0;
    // Unknown modes become 3, which is different from the -1 of a model that has no modes.
    QTest::newRow("mode 5 is unknown (3)") << kSet1 << mode << InOrder({FakeReply::Int(5)})
                                           << QStringList{"get vlan-port-mode [6]"} << 0u << QStringLiteral("3") << 0;
    QTest::newRow("mode not offered: -1") << kSet19 << mode << InOrder({}) << nothing << 0u << QStringLiteral("-1")
                                          << 0;
    QTest::newRow("access register")
        << kSet1 << Int([](C &c, M m, int *o) { return c.FunctionRequestGetVlanAccess(m, 6, o); })
        << InOrder({FakeReply::Int(4)}) << QStringList{"get vlan-access [6]"} << 0u << QStringLiteral("4") << 0;

    // ---- Trunk registers: one request per register ----
    auto trunk = IntList([](C &c, M m, std::list<int> *l) { return c.FunctionRequestGetVlanTrunk(m, 6, l); });
    // All nine registers are asked for one by one, also those that answer 0; only the ones
    // answering 1 enter the list.
    QTest::newRow("member of registers 2 and 5") << kSet1 << trunk << Trunks({2, 5})
                                                 << Repeat(QStringLiteral("get vlan-trunk [6,%1]"), 1, 9) << 0u
                                                 << QStringLiteral("2 5") << 0;
    // The loop stops at the failing register: 2 was already found and stays, while 5 is never
    // asked for.
    QTest::newRow("a failure at register 4 keeps registers 1 to 3's")
        << kSet1 << trunk << Trunks({2, 5}, 4) << Repeat(QStringLiteral("get vlan-trunk [6,%1]"), 1, 4)
        << quint32(QVZ_ERR_NTWK_RECV) << QStringLiteral("2") << 0;
    // Reply type 6 counts as success but replaces what was collected: the 2 found earlier gives
    // way to a lone -1, and no further register is asked for.
    QTest::newRow("not offered at register 3: -1") << kSet1 << trunk << Trunks({2, 5}, 3, 6)
                                                   << Repeat(QStringLiteral("get vlan-trunk [6,%1]"), 1, 3) << 0u
                                                   << QStringLiteral("-1") << 0;
}

// Plays one row against a new Engine, with the responder set before the call so that the first
// request already finds an answer.
void TestProtocolVlan::reads()
{
    QFETCH(int, model);
    QFETCH(Call, call);
    QFETCH(Responder, responder);
    QFETCH(QStringList, sent);
    QFETCH(quint32, result);
    QFETCH(QString, out);
    QFETCH(int, aborts);

    Engine engine(model);
    engine.sw.Script(responder);
    QVariant value;
    QCOMPARE(call(*engine.ctl, Raw(kSwitchMac), value), result);
    QCOMPARE(engine.sw.Sent(), sent);
    // Null and empty differ here: a row giving QString() skips this check, while any other text
    // has to match the list exactly.
    if (!out.isNull())
        QCOMPARE(value.toString(), out);
    // Polled, since an abort may be counted shortly after the read has returned.
    QTRY_COMPARE(engine.sw.Aborts(), aborts);
}

// Provides main() for this class; the .moc file follows because the Q_OBJECT class lives in this
// source file.
QVZ_TEST_WORKER_MAIN(TestProtocolVlan)
#include "tst_protocol_vlan.moc"
