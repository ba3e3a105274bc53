// Discovery intake: search replies, devices on ports, terminals, and the values the
// snapshot and the address resolution hand over become device records.

#include "RegistryFixture.h"

#include "registry/CModelInfoIntake.h"

#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace RegistryTest;

namespace {

// Builds a search reply as a switch would send it. Names longer than their field are cut, and
// member names after the fourth are dropped.
StSearchReply Reply(const QByteArray &mac, const char *model, const char *systemName, quint32 ports,
                    qint32 stacked = 0, QList<const char *> members = {})
{
    // Zeroing first leaves the unnamed member slots as empty strings. Two replies built from the
    // same arguments then carry the same field values.
    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    // qstrncpy ends the copy with a zero even when it cuts, so at most 64 characters fit the
    // 65-byte field. A test that needs an unterminated field has to fill it itself.
    qstrncpy(reply.modelName, model, sizeof reply.modelName);
    qstrncpy(reply.systemName, systemName, sizeof reply.systemName);
    for (int i = 0; i < members.size() && i < 4; ++i)
        qstrncpy(reply.stackModelName[i], members.at(i), sizeof reply.stackModelName[i]);
    reply.stacked = stacked;
    reply.portCount = ports;
    return reply;
}

// What a record holds besides its time stamp, in one line a test can compare.
QString Describe(const CModelDataInfo &record)
{
    // Ports are written in the order the record lists them, so two records with the same ports in
    // a different order compare as different.
    QStringList ports;
    for (const CModelPortInfo &port : record.GetModelPortInfoList())
        ports << QStringLiteral("%1:%2").arg(port.GetPortNum()).arg(port.GetPortStatus());
    // The arg() call with three strings fills %1 to %3 in one step. Each later call fills the
    // lowest markers left, so the order of the calls must follow the numbering: the port count
    // goes to %4, the port list and address to %5 and %6.
    return QStringLiteral("mac %1 model '%2' system '%3' ports %4 [%5] ip '%6' dante %7")
        .arg(QString::fromLatin1(record.GetMacAddr().toHex()), record.GetModelName(), record.GetSysName())
        .arg(record.GetPortCnt())
        .arg(ports.join(QLatin1Char(' ')), record.GetModelDetailInfo().GetIpAddr())
        .arg(record.GetModelTypeDante());
}

// One terminal of a pass: the switch, the port and the terminal's own MAC number.
struct StSeen {
    // Both this and the terminal's number are inputs for Mac(), which turns them into addresses.
    // Using the same number in both places means the same device.
    int parent;
    unsigned port;
    int mac;
};
using Pass = QList<StSeen>;

// Turns a pass into the registry's own type. Order and duplicates are kept, because one data row
// depends on a terminal appearing twice.
QList<CTermConnectInfo> Terminals(const Pass &pass)
{
    QList<CTermConnectInfo> list;
    for (const StSeen &seen : pass)
        list.append(CTermConnectInfo(Mac(seen.parent), seen.port, Mac(seen.mac), 1));
    return list;
}

// Known before the pass: a name, a system name and a port record of its own, so a
// pass that rebuilt the record would show.
void MakeKnown(CModelInfo &r, int mac)
{
    r.SetModelDataModelName(Mac(mac), QStringLiteral("Terminal %1").arg(mac));
    r.SetModelDataSystemName(Mac(mac), QStringLiteral("desk-%1").arg(mac));
    // The single port entry is what the pass comparison counts later: a record that was rebuilt
    // would no longer have exactly one.
    r.SetModelPortInfo(Mac(mac), 1, 5, 0, 0, 0, 1, 0.0, 0, SET_PORT_INFO_TERMINAL);
}

// Until the clock has moved on, so a stamp taken now differs from every earlier one.
bool ClockMovedPast(const QDateTime &t)
{
    // The comparison is strict because QDateTime counts in milliseconds: two stamps taken within
    // the same millisecond are equal and could not be told apart.
    return QDateTime::currentDateTime() > t;
}

} // namespace

// QFETCH and addColumn need the type known to the meta type system. The macro has to stand at
// global scope, outside the unnamed namespace, and before the first use of Pass as a column.
Q_DECLARE_METATYPE(Pass)

class TestRegistryIntake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newSwitchGetsRecordLabelAndPoeThread();
    void identityChange_data();
    void identityChange();
    void identicalReplyWritesNothing_data();
    void identicalReplyWritesNothing();
    void unsetMacIsIgnored();
    void fullLengthFieldsAreReadWithABound();
    void cutNameEndsOnAWholeCharacter_data();
    void cutNameEndsOnAWholeCharacter();
    void devicesOnPortsAndTerminals();
    void danteTerminalGetsOneNameThread();
    void danteQuestionIsAskedOutsideTheDeviceList();
    void finishedPoeThreadsAreReaped();
    void snapshotValuesAndAddresses();
    void forcedDetailUpdateNeedsTheThread();
    void passOfTerminalsEqualsOneByOne_data();
    void passOfTerminalsEqualsOneByOne();
    void readerNeverSeesHalfAPass();

private:
    // Holds the registry with its fake host and facade. It exists only between init() and
    // cleanup(), so no test sees records, calls or threads of another one.
    std::unique_ptr<Fixture> m_f;
};

// Runs once, before the first fixture exists. The scale shortens the registry's timings to a
// hundredth: a monitoring second becomes 10 ms, so waits for its threads stay short.
void TestRegistryIntake::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

// Qt Test calls this before each test function and also before each data row, so every row starts
// with an empty registry and a call count of zero.
void TestRegistryIntake::init()
{
    m_f.reset(new Fixture);
}

// Also called after a failed check, so the fixture goes even when a test returned early.
void TestRegistryIntake::cleanup()
{
    m_f.reset();
}

void TestRegistryIntake::newSwitchGetsRecordLabelAndPoeThread()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(1);
    // A PoE model: its supply start thread asks every port but the one without PoE pause.
    FakeNetworkController::Device device;
    m_f->facade.SetDevice(mac, device);
    const StSearchReply reply = Reply(mac, "JXQ4600-5PoE", "sw-1", 5);
    QCOMPARE(r.SetModelDataInfoList(&reply), 0);

    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("JXQ4600-5PoE"));
    QCOMPARE(record.GetSysName(), QStringLiteral("sw-1"));
    // The list has one entry for each of the four member slots, also when no member is named.
    QCOMPARE(record.GetStackList(), QStringList({QString(), QString(), QString(), QString()}));
    QCOMPARE(record.GetStackNo(), 0u);
    QCOMPARE(record.GetPortCnt(), 5u);
    QCOMPARE(record.GetDefaultName(), QStringLiteral("JXQ4600-5PoE"));
    QVERIFY(record.GetUpdateTime().isValid());
    CModelLabelInfo label;
    r.GetModelLabelInfo(mac, label);
    QCOMPARE(label.GetModelName(), QStringLiteral("JXQ4600-5PoE"));

    // The thread asks the ports in ascending order and leaves out port 5, so the call for port 4
    // is the last one. Once it is logged, the calls for 1 to 3 are logged as well.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:4")), 1, 5000);
    QStringList asked;
    for (const QString &call : m_f->facade.calls()) {
        if (call.startsWith(QLatin1String("SetPoeSupply")))
            asked.append(call);
    }
    // Comparing the whole list checks the order too, and shows a port that was asked twice.
    QCOMPARE(asked, QStringList({"SetPoeSupply:1", "SetPoeSupply:2", "SetPoeSupply:3", "SetPoeSupply:4"}));
}

void TestRegistryIntake::identityChange_data()
{
    // The text picks the branch in identityChange() that alters the reply. A text without a branch
    // of its own ends in the last else, which changes the port count; the "ports" row uses just
    // that.
    QTest::addColumn<QString>("field");
    QTest::newRow("model name") << "model";
    QTest::newRow("system name") << "system";
    QTest::newRow("stack member names") << "stack";
    QTest::newRow("stacked flag") << "stacked";
    QTest::newRow("port count") << "ports";
    QTest::newRow("system name in UTF-8") << "system utf-8";
    QTest::newRow("system name a status read stored") << "status read";
}

void TestRegistryIntake::identityChange()
{
    QFETCH(QString, field);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(2);
    const StSearchReply first = Reply(mac, "JXQ4600-5PoE", "sw-a", 5, 0, {"", "", "", ""});
    r.SetModelDataInfoList(&first);
    CModelDataInfo before;
    r.GetModelDataInfo(mac, before);
    // The first supply pass must be through before the second reply goes in, so that a second call
    // for port 1 can only come from a new pass.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:4")), 1, 5000);

    // Starting from a copy keeps every other field equal, so the one altered field alone must be
    // enough to count as a change.
    StSearchReply second = first;
    if (field == QLatin1String("model"))
        qstrcpy(second.modelName, "JXQ4600-10PoE");
    else if (field == QLatin1String("system"))
        qstrcpy(second.systemName, "sw-b");
    else if (field == QLatin1String("stack"))
        qstrcpy(second.stackModelName[1], "JXQ4600-5PoE");
    else if (field == QLatin1String("stacked"))
        second.stacked = 1;
    else if (field == QLatin1String("system utf-8"))
        qstrcpy(second.systemName, "B\xc3\xbchne-a"); // "Bühne-a"
    else if (field == QLatin1String("status read"))
        r.SetModelDataSystemName(mac, QStringLiteral("renamed")); // the reply brings the name back
    else
        second.portCount = 4;
    // In the "status read" row this reply is the same as the first and only the record has
    // changed. The registry therefore has to compare with what the record holds now, not with the
    // last reply it received.
    r.SetModelDataInfoList(&second);
    // A new PoE supply start pass runs for the changed switch.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:1")), 2, 5000);

    CModelDataInfo after;
    r.GetModelDataInfo(mac, after);
    // All five identity fields and the default name are rewritten; the time stays.
    QCOMPARE(after.GetModelName(), QString::fromUtf8(second.modelName));
    QCOMPARE(after.GetSysName(), QString::fromUtf8(second.systemName));
    // Slot 1 is the one the stack row fills; in the other rows both sides are empty.
    QCOMPARE(after.GetStackList().at(1), QString::fromUtf8(second.stackModelName[1]));
    QCOMPARE(after.GetStackNo(), static_cast<quint32>(second.stacked));
    QCOMPARE(after.GetPortCnt(), second.portCount);
    // Latin-1 and UTF-8 give the same text here because the model names are plain ASCII.
    QCOMPARE(after.GetDefaultName(), QString::fromLatin1(second.modelName));
    QCOMPARE(after.GetUpdateTime(), before.GetUpdateTime());
}

void TestRegistryIntake::identicalReplyWritesNothing_data()
{
    // The rows cover names whose stored text does not encode back to the bytes sent. For example
    // \xff becomes U+FFFD, which is three bytes in UTF-8, so comparing the raw bytes with the
    // re-encoded text would report a change on every reply.
    QTest::addColumn<QByteArray>("systemName");
    QTest::addColumn<QByteArray>("member");
    QTest::newRow("ASCII names") << QByteArray("sw") << QByteArray();
    QTest::newRow("UTF-8 names") << QByteArray("B\xc3\xbchne \xe2\x80\x93 links") << QByteArray("JXQ4600-5PoE");
    QTest::newRow("invalid UTF-8") << QByteArray("sw\xff\xc3") << QByteArray("\xe2\x80");
}

void TestRegistryIntake::identicalReplyWritesNothing()
{
    QFETCH(QByteArray, systemName);
    QFETCH(QByteArray, member);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(3);
    m_f->facade.SetDevice(mac, FakeNetworkController::Device());
    const StSearchReply reply = Reply(mac, "JXQ4600-5PoE", systemName.constData(), 5, 0, {"", member.constData()});
    r.SetModelDataInfoList(&reply);
    // Lets the first supply pass finish, so the count of calls for port 1 rests at 1 and a further
    // call would stand out.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade.count(QStringLiteral("SetPoeSupply:4")), 1, 5000);
    // The label's model name is the user's now; an identical reply must not touch it.
    r.ChangeModelName(mac, QString());
    // Taken after the label change and before the address change, as the state the second reply
    // must leave alone.
    CModelDataInfo before;
    r.GetModelDataInfo(mac, before);
    r.SetModelDataIpAddr(mac, QStringLiteral("10.0.0.9")); // a change outside the identity

    r.SetModelDataInfoList(&reply);
    CModelDataInfo after;
    r.GetModelDataInfo(mac, after);
    QCOMPARE(after.GetUpdateTime(), before.GetUpdateTime());
    QCOMPARE(after.GetDefaultName(), before.GetDefaultName());
    CModelLabelInfo label;
    r.GetModelLabelInfo(mac, label);
    // The label is still empty, so the reply did not write its model name there again.
    QCOMPARE(label.GetModelName(), QString());
    QTest::qWait(50); // a thread started now would ask the facade within this time
    // Port 1 is the first a supply pass asks, so its count shows a new pass earliest.
    QCOMPARE(m_f->facade.count(QStringLiteral("SetPoeSupply:1")), 1);
}

void TestRegistryIntake::unsetMacIsIgnored()
{
    CModelInfo &r = *m_f->registry;
    // Only the address is unset. With a model name in the reply, a record created by mistake would
    // show up in the list below, which leaves out unnamed records.
    const StSearchReply reply = Reply(QByteArray(6, '\0'), "JXQ4700-8G", "x", 8);
    r.SetModelDataInfoList(&reply);
    QList<CModelDataInfo> all;
    r.GetModelDataInfoList(all);
    QVERIFY(all.isEmpty());
    QVERIFY(r.GetModelLabelInfoList().isEmpty());
    // A null reply is accepted and answered with 0. The cast is needed to choose between the
    // overloads that take a single argument.
    QCOMPARE(r.SetModelDataInfoList(static_cast<const StSearchReply *>(nullptr)), 0);
}

void TestRegistryIntake::fullLengthFieldsAreReadWithABound()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(4);
    // The names start empty and are overwritten below, since Reply() itself would put a zero at
    // the end of each.
    StSearchReply reply = Reply(mac, "", "", 8);
    // Every text field filled to its last byte, no terminating zero anywhere.
    memset(reply.modelName, 'M', sizeof reply.modelName);
    memset(reply.systemName, 'S', sizeof reply.systemName);
    for (auto &member : reply.stackModelName)
        memset(member, 'K', sizeof member);
    r.SetModelDataInfoList(&reply);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    // All 65 bytes are kept and nothing after them. A read that waited for a zero would run on
    // past the end of the field.
    QCOMPARE(record.GetModelName(), QString(65, QLatin1Char('M')));
    QCOMPARE(record.GetSysName(), QString(65, QLatin1Char('S')));
    // Checks the last of the four slots, where an unbounded read would leave the array of names.
    QCOMPARE(record.GetStackList().at(3), QString(65, QLatin1Char('K')));
}

void TestRegistryIntake::cutNameEndsOnAWholeCharacter_data()
{
    // The bytes a switch sends (at most 64) and the name the registry keeps.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("kept");
    // Each of the 24 characters takes three bytes, 72 in all, so left(64) cuts inside the text.
    // Without a prefix 21 characters (63 bytes) and one byte remain; with "aa" it is 2 + 60 bytes
    // and two bytes of the next character; with "a" it is 1 + 63 and nothing is cut.
    const QString studio = QStringLiteral("第二スタジオ・調整室ラック上段配信用分配スイッチ");
    QTest::newRow("22 kanji cut after the first byte of the 22nd")
        << studio.toUtf8().left(64) << QStringLiteral("第二スタジオ・調整室ラック上段配信用分配ス");
    QTest::newRow("kanji cut after its second byte")
        << (QByteArray("aa") + studio.toUtf8()).left(64) << QStringLiteral("aa第二スタジオ・調整室ラック上段配信用分配");
    QTest::newRow("21 kanji and an ASCII letter end whole")
        << (QByteArray("a") + studio.toUtf8()).left(64) << QStringLiteral("a第二スタジオ・調整室ラック上段配信用分配ス");
    QTest::newRow("two-byte character cut") << QByteArray(63, 'b') + "\xc3" << QString(63, QLatin1Char('b'));
    // 61 letters and three bytes make 64; the fourth byte of the character is lost, so all three
    // go.
    QTest::newRow("four-byte character cut after three bytes")
        << QByteArray(61, 'c') + "\xf0\x9f\x8e" << QString(61, QLatin1Char('c'));
    QTest::newRow("four-byte character cut after one byte")
        << QByteArray(63, 'c') + "\xf0" << QString(63, QLatin1Char('c'));
    // 60 letters and the four bytes fill the 64 exactly, so the character must survive.
    QTest::newRow("four-byte character whole at the end")
        << QByteArray(60, 'c') + "\xf0\x9f\x8e\xb5" << QString(60, QLatin1Char('c')) + QString::fromUtf8("\xf0\x9f\x8e\xb5");
    QTest::newRow("64 ASCII bytes stay") << QByteArray(64, 'd') << QString(64, QLatin1Char('d'));
    // The rule does not depend on the length: an unfinished character at the end is dropped from a
    // short name too.
    QTest::newRow("short name ending in a lead byte") << QByteArray("sw\xe3\x81") << QStringLiteral("sw");
    // Only an unfinished end is removed. Bad bytes elsewhere are decoded as U+FFFD, so the name
    // still shows that something was there.
    QTest::newRow("a bad byte inside stays as it came") << QByteArray("sw\xff-a") << QStringLiteral("sw\uFFFD-a");
    QTest::newRow("a stray continuation byte at the end stays") << QByteArray("sw\x80") << QStringLiteral("sw\uFFFD");
    // \xc3\xbc is already a whole character; the extra \xbc belongs to no lead byte, so it is
    // decoded as a bad byte and not cut away.
    QTest::newRow("too many continuation bytes stay")
        << QByteArray("\xc3\xbc\xbc") << QStringLiteral("\u00FC\uFFFD");
    // Dropping the lead byte leaves an empty name, not a replacement character.
    QTest::newRow("only a lead byte") << QByteArray("\xe3") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

// Both roads of a switch's name into its record, the search reply and the common
// information read, keep the name up to its last whole character.
void TestRegistryIntake::cutNameEndsOnAWholeCharacter()
{
    QFETCH(QByteArray, sent);
    QFETCH(QString, kept);
    // With at most 64 bytes the copy into the 65-byte field below leaves the last zero of the
    // zeroed reply in place.
    QVERIFY(sent.size() <= 64);
    // The decoding function is checked alone first, so a failure here is told apart from one in
    // the two ways that lead to the record.
    QCOMPARE(QvzSwitchFieldText(sent.constData(), sent.size()), kept);

    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(6);
    FakeNetworkController::Device device;
    // A name unlike the one in the reply, so the first check on the record cannot pass with the
    // device's name.
    device.systemName = QByteArray("other");
    m_f->facade.SetDevice(mac, device);
    StSearchReply reply = Reply(mac, "JXQ4700-8G", "", 8);
    memcpy(reply.systemName, sent.constData(), static_cast<size_t>(sent.size()));
    r.SetModelDataInfoList(&reply);
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetSysName(), kept);

    device.systemName = sent;
    m_f->facade.SetDevice(mac, device);
    // Both flags stay false for the whole call, so the read is neither stopped nor begun again.
    std::atomic<bool> stop{false};
    std::atomic<bool> restart{false};
    QCOMPARE(r.GetSwCommonInfo(&stop, &restart, mac), 0);
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetSysName(), kept);
}

void TestRegistryIntake::devicesOnPortsAndTerminals()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray device = Mac(5);
    r.SetModelDataInfoList(Mac(90), 3, device);
    CModelDataInfo created;
    r.GetModelDataInfo(device, created);
    QVERIFY(created.GetUpdateTime().isValid());
    QList<CModelDataInfo> named;
    r.GetModelDataInfoList(named);
    QVERIFY(named.isEmpty()); // known, but not identified yet

    // Parent and port have no effect: the same device seen elsewhere is the same record.
    r.SetModelDataInfoList(Mac(91), 7, device);
    r.SetModelDataInfoList(CTermConnectInfo(Mac(92), 1, device, 1));
    // A terminal not seen before gets its own record, which makes two together with the device
    // above.
    r.SetModelDataInfoList(CTermConnectInfo(Mac(92), 2, Mac(6), 1));
    int records = 0;
    for (const QByteArray &mac : {device, Mac(6)}) {
        CModelDataInfo copy;
        // 77 is a port count neither record has. Finding 0 afterwards shows that GetModelDataInfo
        // wrote over the copy; each address adds 1, so the sum must be 2.
        copy.SetPortCnt(77);
        r.GetModelDataInfo(mac, copy);
        records += copy.GetPortCnt() == 0 ? 1 : 0;
    }
    QCOMPARE(records, 2);
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 0); // Dante off: no name thread
}

void TestRegistryIntake::danteTerminalGetsOneNameThread()
{
    CModelInfo &r = *m_f->registry;
    // Has to be set before the terminal is taken in, because that is when the registry decides
    // whether to start a name thread.
    m_f->host.danteEnabled = true;
    const QByteArray mac = Mac(7);
    FakeNetworkController::Device dante;
    dante.danteName = "Stagebox-1";
    m_f->facade.SetDevice(mac, dante);
    // Hold the thread's second request until the test has taken the terminal in again.
    CallGate gate(m_f->facade, QStringLiteral("GetDanteManufacturerName"));
    for (int i = 0; i < 5; ++i)
        r.SetModelDataInfoList(CTermConnectInfo(Mac(93), 1, mac, 1));
    // Once the gate is entered, the thread is known to be alive and held, so the count below
    // cannot miss it by being taken too late.
    QVERIFY(gate.WaitEntered());
    QCOMPARE(r.DanteDevNameUpdateThreadCount(), 1);
    gate.Release();
    QTRY_COMPARE_WITH_TIMEOUT(m_f->host.network.findDante.load(), true, 5000);
    r.Start(); // the controller reaps the finished thread
    QTRY_COMPARE_WITH_TIMEOUT(r.DanteDevNameUpdateThreadCount(), 0, 5000);
    CModelDataInfo record;
    // Read only after the thread is gone, so whatever it stored is in the record by now.
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetModelName(), QStringLiteral("Stagebox-1"));
    QVERIFY(record.GetModelTypeDante());
}

void TestRegistryIntake::danteQuestionIsAskedOutsideTheDeviceList()
{
    CModelInfo &r = *m_f->registry;
    m_f->host.danteEnabled = true;
    const QByteArray mac = Mac(30);
    FakeNetworkController::Device dante;
    dante.danteName = "Slow";
    m_f->facade.SetDevice(mac, dante);
    // Declared outside the block of the gate on purpose: the future of a std::async call waits in
    // its destructor, and a reader stuck on the device list could not finish while the gate is
    // still closed.
    std::vector<std::future<void>> pending;
    bool readable = false;
    {
        // The Dante layer is slow to answer; the device list must stay free meanwhile.
        CallGate gate(m_f->facade, QStringLiteral("GetDanteDeviceName"));
        // The intake blocks at the gate, so it needs a thread of its own; on the test's thread
        // nobody would be left to release it.
        std::future<void> intake = std::async(std::launch::async, [&r, mac]() {
            r.SetModelDataInfoList(CTermConnectInfo(Mac(94), 1, mac, 1));
        });
        QVERIFY(gate.WaitEntered());
        // One read and one write of the device list must both finish within 1000 ms while the
        // Dante question is still unanswered.
        readable = FinishesElsewhere([&r]() {
            QList<CModelDataInfo> all;
            r.GetModelDataInfoList(all);
            r.SetModelDataModelName(Mac(31), QStringLiteral("JXQ4700-8G"));
        }, pending, 1000);
        // Must come before the wait, since the intake cannot return while the gate holds it.
        gate.Release();
        intake.wait();
    }
    pending.clear();
    // Checked last because a failing QVERIFY returns at once; by now the gate is open and all
    // threads have ended.
    QVERIFY(readable);
}

void TestRegistryIntake::finishedPoeThreadsAreReaped()
{
    CModelInfo &r = *m_f->registry;
    r.Start(); // the controller reaps
    // Five different addresses, 40 to 44, so each reply brings a new switch and a supply start
    // thread of its own.
    for (int i = 0; i < 5; ++i) {
        const StSearchReply reply = Reply(Mac(40 + i), "JXQ4600-5PoE", "sw", 5);
        r.SetModelDataInfoList(&reply);
    }
    QTRY_COMPARE_WITH_TIMEOUT(r.PoEPortSupplyAllStartThreadCount(), 0, 5000);
}

void TestRegistryIntake::snapshotValuesAndAddresses()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    r.SetModelDataColorModelName(mac, QStringLiteral("JQZ512_W")); // creates the record
    CModelDataInfo record;
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetColorModelName(), QStringLiteral("JQZ512_W"));
    QVERIFY(record.GetUpdateTime().isValid());

    r.SetModelDataModelName(mac, QStringLiteral("JQZ512"));
    r.SetModelDataColorModelName(mac, QStringLiteral("JQZ512")); // equal to the model name: kept
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetColorModelName(), QStringLiteral("JQZ512_W"));

    r.SetModelDataSystemName(mac, QStringLiteral("ap-1"));
    r.GetModelDataInfo(mac, record);
    QCOMPARE(record.GetSysName(), QStringLiteral("ap-1"));

    // The record exists and has no address yet, so this first value is a change and is signalled.
    r.SetModelDataIpAddr(mac, QStringLiteral("10.0.0.1"));
    r.SetModelDataIpAddr(mac, QStringLiteral("10.0.0.1")); // stored already: no signal
    QCOMPARE(m_f->host.IpChanges().size(), 1);
    QCOMPARE(m_f->host.IpChanges().at(0).second, QStringLiteral("10.0.0.1"));

    const QByteArray fresh = Mac(9);
    r.SetModelDataIpAddr(fresh, QStringLiteral("10.0.0.2")); // creates, no signal
    QCOMPARE(m_f->host.IpChanges().size(), 1);
    CModelDetailInfo detail;
    // The address is stored in the detail part of the record, also when the address itself created
    // the record.
    r.GetModelDetailInfo(fresh, detail);
    QCOMPARE(detail.GetIpAddr(), QStringLiteral("10.0.0.2"));
}

void TestRegistryIntake::forcedDetailUpdateNeedsTheThread()
{
    CModelInfo &r = *m_f->registry;
    QCOMPARE(r.ForceUpdateModelDetailInfo(), 0);
    EndAtProgramEnd(r);
    // The end is only requested above. The refusal with -1 is checked once the threads have really
    // finished, as the update would have no thread to carry it out.
    QTRY_VERIFY_WITH_TIMEOUT(r.IsEndComplete(), 5000);
    QCOMPARE(r.ForceUpdateModelDetailInfo(), -1);
}

// Makes a main() without a GUI application. The tests defined below it still run, because the
// slots declared in the class decide what Qt Test calls.
QTEST_GUILESS_MAIN(TestRegistryIntake)
#include "tst_registry_intake.moc"

void TestRegistryIntake::passOfTerminalsEqualsOneByOne_data()
{
    // "known" lists terminals that get names and a port first, "earlier" is a pass stored before
    // the comparison, and "pass" is the one compared. Each entry in braces reads switch, port,
    // terminal.
    QTest::addColumn<QList<int>>("known");
    QTest::addColumn<Pass>("earlier");
    QTest::addColumn<Pass>("pass");

    QTest::newRow("new terminals") << QList<int>{} << Pass{} << Pass{{90, 1, 1}, {90, 2, 2}, {90, 3, 3}};
    QTest::newRow("seen again keep what they had") << QList<int>{1, 2} << Pass{{90, 1, 1}, {90, 2, 2}}
                                                   << Pass{{90, 1, 1}, {90, 2, 2}, {90, 3, 3}};
    // Terminal 2 is missing from the second pass. Its record must stay, with the stamp of the
    // earlier pass.
    QTest::newRow("a port emptied: its terminal keeps its stamp")
        << QList<int>{} << Pass{{90, 1, 1}, {90, 2, 2}} << Pass{{90, 1, 1}};
    // Terminal 1 goes from switch 90 port 1 to switch 91 port 7. As its record is found by its own
    // address, its name and port entry must survive.
    QTest::newRow("moved to another switch: the same record")
        << QList<int>{1} << Pass{{90, 1, 1}, {90, 2, 2}} << Pass{{91, 7, 1}, {90, 2, 2}};
    // Terminal 4 appears on two switches, so three entries must leave only two records, 4 and 5.
    QTest::newRow("the same terminal twice in one pass")
        << QList<int>{} << Pass{} << Pass{{90, 1, 4}, {91, 2, 4}, {90, 3, 5}};
    QTest::newRow("a switch of the list among the terminals") << QList<int>{} << Pass{{90, 1, 90}}
                                                              << Pass{{91, 1, 90}, {91, 2, 6}};
}

// A pass's terminals go in under one hold of the device list with one stamp; the
// records they leave are those of the same terminals given one at a time.
void TestRegistryIntake::passOfTerminalsEqualsOneByOne()
{
    QFETCH(QList<int>, known);
    QFETCH(Pass, earlier);
    QFETCH(Pass, pass);
    // A second fixture gives the one-by-one way its own registry, so neither way can profit from
    // records the other has made.
    Fixture single;
    CModelInfo &batch = *m_f->registry;
    CModelInfo &oneByOne = *single.registry;
    for (CModelInfo *r : {&batch, &oneByOne}) {
        for (int mac : qAsConst(known))
            MakeKnown(*r, mac);
        r->SetModelDataInfoList(Terminals(earlier));
    }
    // Gathers each terminal of the row once. Switches that appear only as parents are left out.
    QSet<int> macs(known.cbegin(), known.cend());
    for (const StSeen &seen : earlier + pass)
        macs.insert(seen.mac);
    // The stamps are kept apart for the two registries, since each takes its own time when it
    // stores the earlier pass.
    QHash<int, QDateTime> beforeA;
    QHash<int, QDateTime> beforeB;
    for (int mac : qAsConst(macs)) {
        CModelDataInfo a;
        CModelDataInfo b;
        batch.GetModelDataInfo(Mac(mac), a);
        oneByOne.GetModelDataInfo(Mac(mac), b);
        beforeA.insert(mac, a.GetUpdateTime());
        beforeB.insert(mac, b.GetUpdateTime());
    }
    const QDateTime start = QDateTime::currentDateTime();
    // Without this wait the pass could fall into the same millisecond as "start" or the earlier
    // pass, and the strict comparisons below would fail although the records were stamped anew.
    QTRY_VERIFY(ClockMovedPast(start));

    batch.SetModelDataInfoList(Terminals(pass));
    for (const CTermConnectInfo &terminal : Terminals(pass))
        oneByOne.SetModelDataInfoList(terminal);

    QSet<int> inPass;
    for (const StSeen &seen : pass)
        inPass.insert(seen.mac);
    QDateTime stamp;
    for (int mac : qAsConst(macs)) {
        CModelDataInfo a;
        CModelDataInfo b;
        batch.GetModelDataInfo(Mac(mac), a);
        oneByOne.GetModelDataInfo(Mac(mac), b);
        // The text leaves out the stamp, which may differ between the two registries even when all
        // else is equal.
        QCOMPARE(Describe(a), Describe(b));
        QCOMPARE(a.GetMacAddr(), Mac(mac));
        if (known.contains(mac)) {
            QCOMPARE(a.GetSysName(), QStringLiteral("desk-%1").arg(mac));
            QCOMPARE(a.GetModelPortInfoList().size(), 1);
        }
        // Not seen in this pass, so neither way may touch the stamp; the checks after this are for
        // terminals of the pass only.
        if (!inPass.contains(mac)) {
            QCOMPARE(a.GetUpdateTime(), beforeA.value(mac));
            QCOMPARE(b.GetUpdateTime(), beforeB.value(mac));
            continue;
        }
        QVERIFY(a.GetUpdateTime() > start);
        QVERIFY(b.GetUpdateTime() > start);
        // The first terminal of the pass supplies the stamp all the others must match. Only the
        // batch is held to this, as single calls may each take a new time.
        if (!stamp.isValid())
            stamp = a.GetUpdateTime();
        QCOMPARE(a.GetUpdateTime(), stamp); // one stamp for the whole pass
    }
    // Named afterwards, every terminal of the pass and every known one is listed once.
    for (int mac : qAsConst(inPass))
        batch.SetModelDataModelName(Mac(mac), QStringLiteral("named"));
    QList<CModelDataInfo> named;
    batch.GetModelDataInfoList(named);
    // The sum of two sets counts common members once: known 1 and 2 with a pass of 1, 2 and 3
    // gives 3. A terminal seen only in the earlier pass has no name and is not listed.
    QCOMPARE(named.size(), (inPass + QSet<int>(known.cbegin(), known.cend())).size());
}

// Readers copy the list under the same lock: a pass is there whole or not at all.
void TestRegistryIntake::readerNeverSeesHalfAPass()
{
    CModelInfo &r = *m_f->registry;
    const int terminals = 64;
    for (int mac = 1; mac <= terminals; ++mac)
        MakeKnown(r, mac); // named, so the list copy shows them
    Pass pass;
    for (int mac = 1; mac <= terminals; ++mac)
        pass.append({90, unsigned(mac), mac});
    const QList<CTermConnectInfo> list = Terminals(pass);
    r.SetModelDataInfoList(list); // from here on every record carries the stamp of one pass
    std::atomic<bool> done{false};
    // The lambda uses the test's local variables by reference, so the test must not return before
    // the writer has ended.
    std::future<void> writer = std::async(std::launch::async, [&]() {
        for (int round = 0; round < 100; ++round) {
            // Each pass gets a stamp of its own, so a pass stored in part would show.
            const QDateTime last = QDateTime::currentDateTime();
            // Waits for a new millisecond; two passes with equal stamps would hide a list that
            // holds some records of each.
            while (!ClockMovedPast(last))
                QThread::yieldCurrentThread();
            r.SetModelDataInfoList(list);
        }
        done = true;
    });
    int mixed = 0;
    int reads = 0;
    // The second condition forces at least one read, even if the writer has finished all its
    // rounds before the loop begins.
    while (!done.load() || reads == 0) {
        QList<CModelDataInfo> copy;
        r.GetModelDataInfoList(copy);
        QSet<qint64> stamps;
        for (const CModelDataInfo &record : qAsConst(copy))
            stamps.insert(record.GetUpdateTime().toMSecsSinceEpoch());
        // A whole pass gives all 64 records one stamp and a set of size 1. Two or more stamps in a
        // copy mean it was taken in the middle of a pass.
        mixed += stamps.size() > 1 ? 1 : 0;
        ++reads;
    }
    // Waits before the check, because a failing QCOMPARE returns and would leave the writer with
    // references to variables that are going away.
    writer.wait();
    QCOMPARE(mixed, 0);
}
