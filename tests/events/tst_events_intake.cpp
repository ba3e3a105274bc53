// The event intake and its handlers over a fake tree, registry and facade: which
// events are taken, what each number leaves in the caution and event lists, the
// clearing operations, the periodic re-check, the stack-link and other-manager
// notices and the Dante status handlers.

#include "FakeEventContext.h"

#include "events/CNetworkEventHandlers.h"
#include "events/CNetworkEventStore.h"
#include "events/ENetworkEventNum.h"
#include "support/FakeNetworkController.h"
#include "support/OwnTestHome.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

using Raised = QList<QPair<quint32, quint32>>; // (number, port) through the intake

namespace {

using E = ENetworkEventNum;

// The expected texts name a child by the last byte of its MAC in hex, so "/20" in a row means
// kTerminal and "/30" means kOther. Changing these constants changes every such text.
const QByteArray kSwitch = Mac(0x10);
const QByteArray kTerminal = Mac(0x20);
const QByteArray kOther = Mac(0x30);
// Six zero bytes with the length given explicitly, because the literal alone would end at its
// first zero. It stands for conditions that belong to no device, and intake() pairs it with port
// 0.
const QByteArray kNoDevice(6, '\0');

// Gives a record whose bytes are all zero, so that a test sets only the fields it is about and the
// rest reads as 0. The memset is valid only while StEventData stays a plain, trivially copyable
// struct.
StEventData Record()
{
    StEventData event;
    memset(&event, 0, sizeof event);
    return event;
}

// Joins the ports in list order: {3, 5} gives "3,5" and an empty list gives an empty text. That is
// why an event that carries no port any more appears as "2:" in the expected lists.
QString PortsText(const QList<quint32> &ports)
{
    QStringList texts;
    for (quint32 port : ports)
        texts.append(QString::number(port));
    return texts.join(QLatin1Char(','));
}

// "number:ports", with "/child" when the child is not the parent.
QString CautionText(const CNetworkCautionInfo &c)
{
    // The child suffix takes the last two hex digits of the MAC and " off" marks a caution that is
    // not displayed. Over-current on port 5 with the terminal therefore reads "11:5/20 off".
    QString text = QStringLiteral("%1:%2").arg(c.GetCautionNum()).arg(PortsText(c.GetPortNum()));
    if (c.GetChildMacAddr() != c.GetParentMacAddr())
        text += QLatin1Char('/') + QString::fromLatin1(c.GetChildMacAddr().toHex().right(2));
    if (c.GetDisplayOff())
        text += QStringLiteral(" off");
    return text;
}

// Builds the same form as CautionText, but without the display mark, so cautions and events of one
// intake can be compared side by side: over-current leaves "11:5/20 off" in one list and "11:5" in
// the other.
QString EventText(const CNetworkEventInfo &e)
{
    QString text = QStringLiteral("%1:%2").arg(e.GetEventNum()).arg(PortsText(e.GetPortNum()));
    if (e.GetChildMacAddr() != e.GetParentMacAddr())
        text += QLatin1Char('/') + QString::fromLatin1(e.GetChildMacAddr().toHex().right(2));
    return text;
}

// Where kSwitch stands in the tree when the event arrives: as a device under kOther, only as the
// parent of a link, not at all, or with no tree built yet. intake() turns each value into a
// SetTree call.
enum TreeState { TreeHasDevice, TreeHasParentOnly, TreeWithoutDevice, TreeEmpty };

// Puts a real store and real handlers on top of the fake context and facade. Each test function or
// data row builds its own Bench, so cautions, events and stored states do not carry over from one
// row to the next.
struct Bench {
    Bench()
    {
        // The home is switched before the store and the handlers are created, so that whatever
        // they look up there already finds the test's own one.
        OwnTestHome::Enter();
        // The context hands the facade on to the code under test, so it must be set before a
        // re-check asks the switch for a state.
        context.facade = &facade;
        // The store works in the temporary directory, which QTemporaryDir removes together with
        // its content when the Bench goes away.
        store.reset(new CNetworkEventStore(&context, dir.path()));
        handlers.reset(new CNetworkEventHandlers(store.get(), &context));
    }
    // The switch as a managed switch in the tree, with the terminal on its port 5.
    void SwitchWithTerminal(int kind = 0)
    {
        // The kind goes into modelType. As the intake rows use it, 0 is a managed switch, 1 a
        // Dante device, 2 an access point and 3 an unsupported switch.
        FakeDevice device;
        device.modelType = kind;
        context.SetDevice(kSwitch, device);
        // A link is written as parent, port, child. Tests that need another shape call SetTree
        // again afterwards, which replaces this one.
        context.SetTree({{kSwitch, 5, kTerminal}});
        CModelDataInfo record;
        record.SetMacAddr(kSwitch);
        // The registry needs a record of its own besides the device and the tree. Without one the
        // duplicate-manager map cannot be kept, as unknownSwitchRepeatsNoEvent shows with a MAC
        // that was never set here.
        context.records.Set(kSwitch, record);
        facade.SetDevice(kSwitch, FakeNetworkController::Device());
    }
    // Passes an event through the main intake and returns its result bits. As the tests read them,
    // 1 is the network state, 2 the caution list, 4 the event list and 8 the Dante state, so 6
    // means that both a caution and an event changed and 0 that nothing is reported.
    quint32 Intake(const QByteArray &mac, quint32 number, quint32 port, StEventData event = Record(),
                   const QByteArray &terminal = QByteArray())
    {
        return handlers->UpdateEventInfo(mac, number, port, 11, event, terminal);
    }
    // Reads the caution list through the store's public getter and turns it into texts in list
    // order, so a comparison covers the order as well as the content.
    QStringList Cautions()
    {
        QList<CNetworkCautionInfo> list;
        store->GetNetowrkCautionInfo(list);
        QStringList texts;
        for (const CNetworkCautionInfo &c : list)
            texts.append(CautionText(c));
        return texts;
    }
    // The event list in the order the store returns it. The tests rely on the newest line being
    // last, for example when they look at Events().last() or at the tail of the list.
    QStringList Events()
    {
        QList<CNetworkEventInfo> list;
        store->GetNetworkEventInfo(list);
        QStringList texts;
        for (const CNetworkEventInfo &e : list)
            texts.append(EventText(e));
        return texts;
    }

    // Members are destroyed in reverse order, so the handlers go before the store they point to,
    // and both go before the facade, the context and the directory. Keep the two pointers last
    // when adding members.
    QTemporaryDir dir;
    FakeEventContext context;
    FakeNetworkController facade;
    std::unique_ptr<CNetworkEventStore> store;
    std::unique_ptr<CNetworkEventHandlers> handlers;
};

// Writes a 32-bit value in the machine's byte order at a word index, so index 2 fills bytes 8 to
// 11. memcpy avoids an unaligned access into the byte array.
void PutWord(StEventData &event, int index, quint32 word)
{
    memcpy(event.eventData + index * 4, &word, sizeof word);
}

// Builds the data of a Dante mode event: word 0 is the redundancy mode, word 2 the primary link
// status and word 4 the secondary one. macIndex tells which of the device's two MACs reports, and
// the handler judges different links depending on it.
StEventData ModeRecord(quint32 redundancy, quint32 primary, quint32 secondary, quint32 macIndex)
{
    StEventData event = Record();
    PutWord(event, 0, redundancy);
    PutWord(event, 1, 1000);
    PutWord(event, 2, primary);
    PutWord(event, 3, 1000);
    PutWord(event, 4, secondary);
    event.macIndex = macIndex;
    return event;
}

// Builds the data of a Dante clock event. The lock flag is byte 1, inside word 0, so the port
// states start at word 1 and do not overwrite it.
StEventData ClockRecord(bool locked, quint32 macIndex)
{
    StEventData event = Record();
    event.eventData[1] = locked ? 1 : 0;
    // Words 1 to 6 get the values 0 to 5, one of each state, so that danteClock can check the
    // whole translation from number to name with a single record.
    for (int i = 0; i < 6; ++i)
        PutWord(event, 1 + i, static_cast<quint32>(i));
    event.macIndex = macIndex;
    return event;
}

// A port word of status-port-all attribute 0: link code in bits 16-23, type in the low byte.
qint32 PortWord(bool up, int type)
{
    // A port that is up with type 11 gives 0x0011000B and one that is down with type 6 gives
    // 0x00000006. The code 17 stands for a link that is up and 0 for one that is down.
    return static_cast<qint32>(((up ? 17u : 0u) << 16) | static_cast<quint32>(type));
}

// Builds the status of a whole stack from pairs of unit id and port words. The position of a word
// in its list is the port's position in the unit, so the first word of unit 3 is reported as port
// 201.
StatusPortAll PortData(const QList<QPair<int, QList<qint32>>> &units)
{
    StatusPortAll data;
    // The entry count is one more than the number of units, so a stack of two units is announced
    // with 3 entries.
    data.EntryCount = units.size() + 1;
    for (const auto &unit : units) {
        StatusPortAllUnit block;
        block.UnitId = unit.first;
        block.PortCount = unit.second.size();
        block.PortWordList = unit.second;
        data.UnitList.append(block);
    }
    return data;
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot named like another with
// "_data" at the end is not run as a test but supplies the rows for it, so the two names must be
// changed together.
class TestEventsIntake : public QObject
{
    Q_OBJECT

private slots:
    void intake_data();
    void intake();
    void mergedPortsAndRepeats();
    void supplyLevelIntake();
    void linkTrapsAskForAReread();
    void safeModeNameFillsItsField();
    void clearing_data();
    void clearing();
    void overCurrentEndRemovesItsCaution();
    void recheckAsksTheSwitch_data();
    void recheckAsksTheSwitch();
    void recheckAsksOnlyAgents_data();
    void recheckAsksOnlyAgents();
    void recheckReceiveMarks();
    void recheckPingAndLinkTest();
    void recheckNumbersWithoutACheck_data();
    void recheckNumbersWithoutACheck();
    void stackLinks();
    void otherManagers();
    void unknownSwitchRepeatsNoEvent();
    void danteInterfaces_data();
    void danteInterfaces();
    void danteClock();
    void qosAndSfpPortStatus();
};

// ---- Intake: (number × device kind × tree state) → (bits, cautions, events) ----

void TestEventsIntake::intake_data()
{
    // The columns must have the same order and types as the values streamed into a row, since
    // QtTest checks the types when the row is filled and again when the test fetches them.
    QTest::addColumn<quint32>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tree");
    QTest::addColumn<bool>("noDevice");
    QTest::addColumn<bool>("withTerminal");
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QStringList>("cautions");
    QTest::addColumn<QStringList>("events");

    const QStringList none;
    // Taking the number as quint32 lets enumerators and raw codes such as 0x20030000 go into the
    // same column type. The two flags come last with defaults because few rows need them, and they
    // are streamed before the expected values to match the columns.
    auto row = [](const char *name, quint32 number, int kind, int tree, quint32 bits, const QStringList &cautions,
                  const QStringList &events, bool noDevice = false, bool terminal = false) {
        QTest::newRow(name) << number << kind << tree << noDevice << terminal << bits << cautions << events;
    };
    // Switch-only numbers and the device kind.
    row("fan from a managed switch", E::FanTrap, 0, TreeHasDevice, 6, {"1:5"}, {"1:5"});
    row("fan from an access point", E::FanTrap, 2, TreeHasDevice, 6, {"1:5"}, {"1:5"});
    // Here the switch appears in the tree only as the parent of port 7. Being a parent is enough
    // to be accepted, although the reported port 5 carries nothing.
    row("fan from a switch known only as parent", E::FanTrap, 0, TreeHasParentOnly, 6, {"1:5"}, {"1:5"});
    row("fan from a Dante device refused", E::FanTrap, 1, TreeHasDevice, 0, none, none);
    row("fan from an unsupported switch refused", E::FanTrap, 3, TreeHasDevice, 0, none, none);
    row("fan from a switch outside the tree refused", E::FanTrap, 0, TreeWithoutDevice, 0, none, none);
    row("fan before the first search refused", E::FanTrap, 0, TreeEmpty, 0, none, none);
    row("loop", E::LoopTrap, 0, TreeHasDevice, 6, {"2:5"}, {"2:5"});
    row("PoE terminated: event only", E::PoeTrapTerminate, 0, TreeHasDevice, 4, none, {"3:5"});
    row("PoE class 1 started: event only", E::PoeTrapSupply1, 0, TreeHasDevice, 4, none, {"5:5"});
    row("PoE class 8 started: event only", E::PoeTrapSupply8, 0, TreeHasDevice, 4, none, {"66:5"});
    // The caution belongs to the terminal on port 5 and is not displayed, while the event names
    // only the switch and the port.
    row("PoE over-current: hidden caution and event", E::PoeTrapOverCurrent, 0, TreeHasDevice, 6,
        {"11:5/20 off"}, {"11:5"});
    // The tree has the terminal on port 7, so port 5 has no child to attach a caution to and only
    // the event bit is left.
    row("PoE over-current on an empty port: event only", E::PoeTrapOverCurrent, 0, TreeHasParentOnly, 4, none,
        {"11:5"});
    row("PoE controller over-temperature", E::PoeContTrapOverTemp, 0, TreeHasDevice, 6, {"16:5"}, {"16:5"});
    row("route blocked", E::BkupTrapBlocking, 0, TreeHasDevice, 6, {"19:5"}, {"19:5"});
    // The good state adds an event line only. The caution that such an end removes belongs to the
    // blocking number, which was not raised here.
    row("route restored without caution", E::BkupTrapActive, 0, TreeHasDevice, 4, none, {"20:5"});
    // Link traps are accepted but leave nothing in either list. Their effect, fetching details and
    // reading the terminals again, is checked in linkTrapsAskForAReread.
    row("link up: nothing recorded", E::LinkUpTrap, 0, TreeHasDevice, 0, none, none);
    row("link down: nothing recorded", E::LinkDownTrap, 0, TreeHasDevice, 0, none, none);
    row("link down from a Dante device refused", E::LinkDownTrap, 1, TreeHasDevice, 0, none, none);
    // Conditions that belong to no device.
    row("snapshot file missing", E::SnapFileNone, 4, TreeEmpty, 2, {"28:0"}, none, true);
    // The same number as the row before, but with a real MAC. Such a MAC must be in the tree even
    // for a condition that belongs to no device, and only kNoDevice is taken without one.
    row("snapshot file missing from a MAC outside the tree", E::SnapFileNone, 4, TreeWithoutDevice, 0, none, none);
    row("snapshot save started", E::SnapFileCreateStart, 4, TreeEmpty, 4, none, {"29:0"}, true);
    row("snapshot being created is the save's own", E::SnapFileCreateExcute, 4, TreeEmpty, 0, none, none, true);
    row("label file malformed", E::LabelFileReadFormatFail, 4, TreeEmpty, 2, {"37:0"}, none, true);
    // Numbers any device kind may report.
    row("word clock unlocked from a Dante device", E::DanteWordClkUnlocked, 1, TreeHasDevice, 6, {"40:5"},
        {"40:5"});
    row("word clock from a Dante device outside the tree", E::DanteWordClkUnlocked, 1, TreeWithoutDevice, 0, none,
        none);
    row("SFP receive under", E::SfpRecvUnder, 0, TreeHasDevice, 6, {"47:5"}, {"47:5"});
    row("SFP receive from a Dante device refused", E::SfpRecvUnder, 1, TreeHasDevice, 0, none, none);
    row("QoS send load high", E::QosRecvHi, 0, TreeHasDevice, 6, {"50:5"}, {"50:5"});
    row("guard band", E::PoeTrapOverGuardBand, 0, TreeHasDevice, 4, none, {"53:5"});
    // The supply levels need a level argument that this overload does not have, so they are
    // dropped here. supplyLevelIntake covers the overload that takes the level.
    row("supply level through the main intake", E::PoeSupplyOver, 0, TreeHasDevice, 0, none, none);
    row("total supply through the main intake", E::PoeSupplyTotalOver, 0, TreeHasDevice, 0, none, none);
    // Ping down concerns a terminal, so without its MAC there is nothing to record. The next row
    // passes kTerminal and gets both a caution and an event with "/20".
    row("ping down without terminal", E::PingDetectedDown, 0, TreeHasDevice, 0, none, none);
    row("ping down of the terminal on the port", E::PingDetectedDown, 0, TreeHasDevice, 6, {"56:5/20"}, {"56:5/20"},
        false, true);
    row("PoE pause stopped the supply", E::PoeSupplyStopped, 0, TreeHasDevice, 4, none, {"58:5/20"}, false, true);
    row("history invalid has no handler", E::HistoryFileInvalid, 0, TreeHasDevice, 0, none, none);
    row("number 0", E::None, 0, TreeHasDevice, 0, none, none);
    row("number 69", 69, 0, TreeHasDevice, 0, none, none);
    row("Dante latency is dropped", E::DanteLatencyChanged, 1, TreeHasDevice, 0, none, none);
    row("Dante sample rate only stores", E::DanteSampleRateChanged, 1, TreeHasDevice, 0, none, none);
    row("Dante safe mode without its flag", E::DanteSafeChanged, 4, TreeEmpty, 0, none, none, true);
    row("stack link down is not a trap", E::StackLinkDownNotice, 0, TreeHasDevice, 0, none, none);
    // The code 0x20030000 is 537067520 in decimal. The text ends at the colon because these codes
    // are recorded without a port, although the intake is given port 5.
    row("system monitoring raised", 0x20030000u, 0, TreeHasDevice, 6, {"537067520:"}, {"537067520:"});
    row("system monitoring raised by a Dante device refused", 0x20030000u, 1, TreeHasDevice, 0, none, none);
    // 0x201D0000, or 538771456, lies in the same range but raises no caution, so a code from this
    // range does not imply one.
    row("system monitoring raised without caution", 0x201D0000u, 0, TreeHasDevice, 4, none, {"538771456:"});
    row("a code outside the monitoring table", 0x20140001u, 0, TreeHasDevice, 0, none, none);
    row("a number above every range", 0x30000000u, 0, TreeHasDevice, 0, none, none);
}

// Runs one row: one event into a fresh Bench, then the bits and both lists. QTEST fetches the
// expected column by its name, which is why "bits", "cautions" and "events" have no QFETCH here.
void TestEventsIntake::intake()
{
    QFETCH(quint32, number);
    QFETCH(int, kind);
    QFETCH(int, tree);
    QFETCH(bool, noDevice);
    QFETCH(bool, withTerminal);

    Bench b;
    b.SwitchWithTerminal(kind);
    switch (tree) {
    case TreeHasDevice:
        // The link under kOther is what makes the switch a device of the tree and not merely a
        // parent in it.
        b.context.SetTree({{kOther, 1, kSwitch}, {kSwitch, 5, kTerminal}});
        break;
    case TreeHasParentOnly:
        b.context.SetTree({{kSwitch, 7, kTerminal}});
        break;
    case TreeWithoutDevice:
        b.context.SetTree({{kOther, 1, kTerminal}});
        break;
    case TreeEmpty:
        b.context.SetTree({});
        break;
    }
    StEventData event = Record();
    event.detail = 3;
    // Events without a device go in with port 0, which is why their expected texts read "28:0" or
    // "29:0".
    const quint32 bits = b.Intake(noDevice ? kNoDevice : kSwitch, number, noDevice ? 0 : 5, event,
                                  withTerminal ? kTerminal : QByteArray());
    QTEST(bits, "bits");
    QTEST(b.Cautions(), "cautions");
    QTEST(b.Events(), "events");
}

void TestEventsIntake::mergedPortsAndRepeats()
{
    Bench b;
    b.SwitchWithTerminal();
    // Loop on 3, then 5, then 3 again: one caution with both ports, two merged lines,
    // and the registry's loop state set each time.
    QCOMPARE(b.Intake(kSwitch, E::LoopTrap, 3), 6u);
    QCOMPARE(b.Intake(kSwitch, E::LoopTrap, 5), 6u);
    // A port already in the caution changes neither list, so the answer is 0, yet the loop state
    // is still written, as loopWrites shows below.
    QCOMPARE(b.Intake(kSwitch, E::LoopTrap, 3), 0u);
    QCOMPARE(b.Cautions(), QStringList{"2:3,5"});
    // The second line lists all ports in loop at that moment, not just the new one. The third trap
    // adds no line because the set of ports stayed the same.
    QCOMPARE(b.Events(), (QStringList{"2:3", "2:3,5"}));
    QCOMPARE(b.context.loopWrites, 3);
    // The same snapshot-file condition twice: one caution, the second answers 0.
    QCOMPARE(b.Intake(kNoDevice, E::SnapFileReadFormatFail, 0), 2u);
    QCOMPARE(b.Intake(kNoDevice, E::SnapFileReadFormatFail, 0), 0u);
    // Over-supply from a model whose catalogue entry disables the notice: event only;
    // a supply start on the port then has no caution to end.
    QCOMPARE(b.Intake(kSwitch, E::PoeTrapOverSupply, 5), 4u);
    // 4 and not 6: the supply start is recorded as an event, but as the over-supply left no
    // caution there is nothing to remove and the caution bit stays off.
    QCOMPARE(b.Intake(kSwitch, E::PoeTrapSupply1, 5), 4u);
    // The loop caution and the one for the malformed snapshot file remain, and neither PoE event
    // has added to them.
    QCOMPARE(b.Cautions(), (QStringList{"2:3,5", "34:0"}));
}

void TestEventsIntake::supplyLevelIntake()
{
    Bench b;
    b.SwitchWithTerminal();
    // The last argument is the level and selects the overload of the intake that takes it. Level 0
    // on a switch without an earlier level is no change and reports nothing.
    QCOMPARE(b.handlers->UpdateEventInfo(kSwitch, E::PoeSupplyTotalOver, 0, 11, Record(), 0u), 0u);
    QCOMPARE(b.handlers->UpdateEventInfo(kSwitch, E::PoeSupplyTotalOver, 0, 11, Record(), 1u), 4u);
    // The same level again is not reported a second time, which keeps a switch that repeats its
    // level from filling the event list.
    QCOMPARE(b.handlers->UpdateEventInfo(kSwitch, E::PoeSupplyTotalOver, 0, 11, Record(), 1u), 0u);
    // The two supply numbers keep their levels apart: level 1 is already known for the total, yet
    // it is still new for this one.
    QCOMPARE(b.handlers->UpdateEventInfo(kSwitch, E::PoeSupplyOver, 0, 11, Record(), 1u), 4u);
    // This overload takes only the supply numbers, so a fan trap is ignored even with a valid
    // switch and a level.
    QCOMPARE(b.handlers->UpdateEventInfo(kSwitch, E::FanTrap, 0, 11, Record(), 1u), 0u);
    FakeDevice dante;
    dante.modelType = 1;
    b.context.SetDevice(kSwitch, dante);
    // Going from level 1 back to 0 would be a change, so the 0 returned here comes from the device
    // kind and not from an unchanged level.
    QCOMPARE(b.handlers->UpdateEventInfo(kSwitch, E::PoeSupplyOver, 0, 11, Record(), 0u), 0u);
    QCOMPARE(b.Events(), (QStringList{"60:0", "54:0"}));
}

// Sends an up and a down trap for the same port and looks at the requests they make on the
// context, since neither trap leaves a line in the lists.
void TestEventsIntake::linkTrapsAskForAReread()
{
    Bench b;
    b.SwitchWithTerminal();
    b.Intake(kSwitch, E::LinkUpTrap, 5);
    b.Intake(kSwitch, E::LinkDownTrap, 5);
    // Two traps lead to a single detail fetch, but each of them asks for its own reading of the
    // terminals: the first with 3000, the second with 0.
    QCOMPARE(b.context.detailFetches, 1);
    QCOMPARE(b.context.terminalRereads,
             (QList<QPair<QByteArray, quint32>>{qMakePair(kSwitch, 3000u), qMakePair(kSwitch, 0u)}));
}

void TestEventsIntake::safeModeNameFillsItsField()
{
    Bench b;
    StEventData event = Record();
    const quint64 safe = 1;
    // The flag is a 64-bit value at the start of the data. With it at 0 the event is dropped,
    // which is the row "Dante safe mode without its flag" in intake_data.
    memcpy(event.eventData, &safe, sizeof safe);
    // A name as long as the field has no terminator: it ends at the field.
    memset(event.deviceName, 'D', sizeof event.deviceName);
    QCOMPARE(b.Intake(kNoDevice, E::DanteSafeChanged, 0, event), 4u);
    QList<CNetworkEventInfo> events;
    b.store->GetNetworkEventInfo(events);
    QCOMPARE(events.size(), 1);
    // The event is stored under DanteSafemode and not under the number that came in, so a search
    // for DanteSafeChanged in the list would find nothing.
    QCOMPARE(events.first().GetEventNum(), quint32(E::DanteSafemode));
    // The field holds 128 bytes. A longer text here would mean that the conversion had read past
    // the field into what follows it.
    QCOMPARE(events.first().GetFreeString(), QString(128, QLatin1Char('D')));
}

// ---- Clearing ----

void TestEventsIntake::clearing_data()
{
    // The events to raise come first, then the number and port to clear, then what must be left.
    // lastEvents holds only the newest lines, not the whole list.
    QTest::addColumn<Raised>("raised");
    QTest::addColumn<quint32>("number");
    QTest::addColumn<quint32>("port");
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QStringList>("cautions");
    QTest::addColumn<QStringList>("lastEvents");

    using L = Raised;
    // Clearing port 3 leaves port 5 in the caution, and the new event line lists the ports that
    // remain, hence "2:5".
    QTest::newRow("loop cleared on one of two ports") << L{{2, 3}, {2, 5}} << 2u << 3u << 6u << QStringList{"2:5"}
                                                      << QStringList{"2:3,5", "2:5"};
    // With the last port gone the caution disappears and the event line has an empty port list,
    // hence "2:".
    QTest::newRow("loop cleared on its last port") << L{{2, 3}} << 2u << 3u << 6u << QStringList{}
                                                   << QStringList{"2:3", "2:"};
    // Blocking was never raised, so the caution bit stays off. The end is still recorded, and
    // under 20, the number of the restored state, with the port that was cleared.
    QTest::newRow("route blocking ends as route restored") << L{} << 19u << 4u << 4u << QStringList{}
                                                           << QStringList{"20:4"};
    // The over-supply left only an event, as in mergedPortsAndRepeats, so its end adds a line
    // without touching the caution list and answers 4.
    QTest::newRow("over-supply cleared") << L{{12, 5}} << 12u << 5u << 4u << QStringList{}
                                         << QStringList{"12:5", "12:"};
    QTest::newRow("snapshot file condition not raised") << L{} << 28u << 0u << 0u << QStringList{} << QStringList{};
    // The end of a duplicate manager needs the manager's MAC, which this call cannot pass. It is
    // handled by the resolve notice tested in otherManagers.
    QTest::newRow("other manager ends elsewhere") << L{} << 67u << 5u << 0u << QStringList{} << QStringList{};
    QTest::newRow("PoE controller supply back") << L{{18, 0}} << 18u << 0u << 6u << QStringList{}
                                                << QStringList{"18:0", "18:"};
    QTest::newRow("number without clearing") << L{{3, 5}} << 3u << 5u << 0u << QStringList{} << QStringList{"3:5"};
    // The good state a caution ends with has nothing to end of its own; the caution of
    // its port stays.
    QTest::newRow("route restored leaves the blocking") << L{{19, 5}} << 20u << 5u << 0u << QStringList{"19:5"}
                                                        << QStringList{"19:5"};
    QTest::newRow("SFP normal leaves the SFP caution") << L{{47, 5}} << 49u << 5u << 0u << QStringList{"47:5"}
                                                       << QStringList{"47:5"};
    QTest::newRow("QoS normal leaves the QoS caution") << L{{50, 5}} << 52u << 5u << 0u << QStringList{"50:5"}
                                                       << QStringList{"50:5"};
    QTest::newRow("class 5 start leaves the over-current") << L{{11, 5}} << 63u << 5u << 0u
                                                           << QStringList{"11:5/20 off"} << QStringList{"11:5"};
    QTest::newRow("number 0 leaves the loop") << L{{2, 5}} << 0u << 5u << 0u << QStringList{"2:5"}
                                              << QStringList{"2:5"};
}

// Raises the row's events on a switch with the terminal on port 5, then clears one number on one
// port and compares what is left.
void TestEventsIntake::clearing()
{
    QFETCH(Raised, raised);
    QFETCH(quint32, number);
    QFETCH(quint32, port);

    Bench b;
    b.SwitchWithTerminal();
    for (const auto &event : raised)
        b.Intake(kSwitch, event.first, event.second);
    QTEST(b.handlers->DeleteEventInfo(kSwitch, number, port), "bits");
    QTEST(b.Cautions(), "cautions");
    QFETCH(QStringList, lastEvents);
    const QStringList events = b.Events();
    // Only the tail of the list is compared, as many lines as the row names. In the first row
    // raising adds "2:3" and "2:3,5" and clearing adds "2:5"; the last two of these three lines
    // are checked.
    QCOMPARE(events.mid(qMax(0, events.size() - lastEvents.size())), lastEvents);
}

void TestEventsIntake::overCurrentEndRemovesItsCaution()
{
    Bench b;
    b.SwitchWithTerminal();
    QCOMPARE(b.Intake(kSwitch, E::PoeTrapOverCurrent, 5), 6u);
    QCOMPARE(b.Cautions(), QStringList{"11:5/20 off"});
    // The end is recorded and the hidden caution goes with it, so the next re-check
    // does not ask the switch again.
    QCOMPARE(b.handlers->DeleteEventInfo(kSwitch, E::PoeTrapOverCurrent, 5), 6u);
    QVERIFY(b.Cautions().isEmpty());
    QCOMPARE(b.Events(), (QStringList{"11:5", "11:"}));
    // A second end finds no caution and adds no further line, so a repeated end is harmless to the
    // event list.
    QCOMPARE(b.handlers->DeleteEventInfo(kSwitch, E::PoeTrapOverCurrent, 5), 0u);
    // PoE state 3 is one that ends an over-current in the re-check. Had the caution stayed, the
    // re-check would have asked for port 5, and the call list would show it.
    b.facade.Edit(kSwitch, [](FakeNetworkController::Device &d) { d.poeStatus = {{5, 3}}; });
    b.handlers->UpdateEventInfo();
    QVERIFY(!b.facade.calls().contains(QStringLiteral("GetPoeStatus:5")));
}

// ---- Periodic re-check ----

void TestEventsIntake::recheckAsksTheSwitch_data()
{
    QTest::addColumn<quint32>("number");
    QTest::addColumn<QString>("failing"); // the request that fails, or empty
    QTest::addColumn<int>("state");        // what the switch answers
    QTest::addColumn<bool>("peripheral");  // the fan is read per stack unit
    QTest::addColumn<bool>("cleared");

    QTest::newRow("fan still stopped") << 1u << QString() << 1 << false << false;
    QTest::newRow("fan running again") << 1u << QString() << 0 << false << true;
    QTest::newRow("fan request fails") << 1u << QStringLiteral("GetFanStatus") << 0 << false << false;
    QTest::newRow("second unit's fan stopped") << 1u << QString() << 1 << true << false;
    QTest::newRow("every unit's fan running") << 1u << QString() << 0 << true << true;
    QTest::newRow("peripheral read fails") << 1u << QStringLiteral("GetStatusPeripheralAll") << 0 << true << false;
    // States 0 and 7 keep the over-current caution and state 3 ends it. A failed request must keep
    // it too, even though the fake holds state 3 behind the failure.
    QTest::newRow("over-current: PoE state 0") << 11u << QString() << 0 << false << false;
    QTest::newRow("over-current: PoE state 7") << 11u << QString() << 7 << false << false;
    QTest::newRow("over-current: PoE state 3") << 11u << QString() << 3 << false << true;
    QTest::newRow("over-current: request fails") << 11u << QStringLiteral("GetPoeStatus") << 3 << false << false;
    QTest::newRow("over-supply: PoE state 6") << 12u << QString() << 6 << false << true;
    QTest::newRow("route backup state 2") << 19u << QString() << 2 << false << false;
    QTest::newRow("route backup state 1") << 19u << QString() << 1 << false << true;
    QTest::newRow("route backup request fails") << 19u << QStringLiteral("GetBackupPortStatus") << 1 << false
                                                << false;
}

// Raises one caution, lets the switch answer with the row's state or fail, and runs one re-check
// cycle. The row tells whether the caution must be gone afterwards.
void TestEventsIntake::recheckAsksTheSwitch()
{
    QFETCH(quint32, number);
    QFETCH(QString, failing);
    QFETCH(int, state);
    QFETCH(bool, peripheral);
    QFETCH(bool, cleared);

    Bench b;
    b.SwitchWithTerminal();
    FakeNetworkController::Device device;
    device.fanStatus = state;
    // All three kinds of answer carry the row's state, so the same device serves the fan, PoE and
    // route rows. The pairs are port and state, and port 5 is where the caution is raised.
    device.poeStatus = {{5, state}};
    device.backupState = {{5, state}};
    if (peripheral) {
        // Two units of one fan each; the second unit's fan reports the state.
        stStatusPeripheralAllRep reply;
        reply.replyForm = ExtFuncIntegerValue(1);
        reply.unitCount = ExtFuncIntegerValue(2);
        for (int unit = 1; unit <= 2; ++unit) {
            stStatusPeripheralAllUnitRep block;
            block.unitId = ExtFuncIntegerValue(unit);
            block.itemCount = ExtFuncIntegerValue(1);
            // Only unit 2 ever reports the failure, so a check that stops after the first unit
            // would take the fan for running and clear the caution wrongly.
            const quint32 failed = (unit == 2 && state == 1) ? 0x30000u : 0u;
            block.unitValues = {ExtFuncIntegerValue((2u << 24) | failed | 3000u)};
            reply.units.append(block);
        }
        device.peripheral.push_back(reply);
        CModelDataInfo record;
        record.SetMacAddr(kSwitch);
        SettingInfo setting;
        // This setting in the registry record goes with the rows that read the fan per unit.
        // Setting the record again replaces the plain one made by SwitchWithTerminal, for which
        // GetFanStatus is asked.
        setting.Words[4] = 1;
        record.SetSettingInfo(setting);
        b.context.records.Set(kSwitch, record);
    }
    b.facade.SetDevice(kSwitch, device);
    if (!failing.isEmpty())
        b.facade.Fail(failing, 0x50000002);
    // The intake records over-supply as an event only for this model, which would leave nothing to
    // re-check, so the caution is placed by calling the handler directly.
    if (number == E::PoeTrapOverSupply)
        b.handlers->UpdateEventPoeTrapOverCurrent(kSwitch, number, 5, 0); // a listed caution for 12 as well
    else
        b.Intake(kSwitch, number, 5);
    const QStringList cautionsBefore = b.Cautions();
    const QStringList eventsBefore = b.Events();
    // Makes sure that there is a caution to judge. Without it, a row that expects nothing to
    // change would pass even if raising had failed.
    QCOMPARE(cautionsBefore.size(), 1);

    // The overload without arguments is the periodic re-check: it goes through the cautions in the
    // list and returns the same kind of bits as the intake.
    const quint32 bits = b.handlers->UpdateEventInfo();
    if (cleared) {
        QVERIFY(bits & 2);
        QVERIFY(b.Cautions().isEmpty());
        // An ended condition adds exactly one line. Its number is not compared, because the end
        // may carry another number than the caution, as with the route.
        QCOMPARE(b.Events().size(), eventsBefore.size() + 1);
    } else {
        // A switch that stays in the condition or does not answer keeps it, with no end line.
        QCOMPARE(bits, 0u);
        QCOMPARE(b.Cautions(), cautionsBefore);
        QCOMPARE(b.Events(), eventsBefore);
    }
}

void TestEventsIntake::recheckAsksOnlyAgents_data()
{
    // The request is written as the fake logs it, with the port after a colon where the request
    // has one, so that its calls can be counted.
    QTest::addColumn<quint32>("number");
    QTest::addColumn<QString>("request");

    QTest::newRow("fan") << 1u << QStringLiteral("GetFanStatus");
    QTest::newRow("over-current") << 11u << QStringLiteral("GetPoeStatus:5");
    QTest::newRow("over-supply") << 12u << QStringLiteral("GetPoeStatus:5");
    QTest::newRow("route backup") << 19u << QStringLiteral("GetBackupPortStatus:5");
}

void TestEventsIntake::recheckAsksOnlyAgents()
{
    // A switch that no longer answers the search is not asked: each request would
    // wait out its time-out in every cycle. Its caution waits for the lost detection.
    QFETCH(quint32, number);
    QFETCH(QString, request);

    Bench b;
    b.SwitchWithTerminal();
    FakeNetworkController::Device device; // would report every condition ended
    device.poeStatus = {{5, 3}};
    device.backupState = {{5, 1}};
    b.facade.SetDevice(kSwitch, device);
    if (number == E::PoeTrapOverSupply)
        b.handlers->UpdateEventPoeTrapOverCurrent(kSwitch, number, 5, 0);
    else
        b.Intake(kSwitch, number, 5);
    const QStringList cautionsBefore = b.Cautions();
    const QStringList eventsBefore = b.Events();
    QCOMPARE(cautionsBefore.size(), 1);
    FakeDevice gone;
    gone.modelType = 0;
    // Only the agent flag differs from the device the caution was raised on: the kind stays 0, so
    // the missing request cannot come from the kind. The change comes after raising so that the
    // caution is already there.
    gone.agent = false;
    b.context.SetDevice(kSwitch, gone);

    QCOMPARE(b.handlers->UpdateEventInfo(), 0u);
    // The caution would also survive a request that failed, so the count is what proves that the
    // switch was not asked at all.
    QCOMPARE(b.facade.count(request), 0);
    QCOMPARE(b.Cautions(), cautionsBefore);
    QCOMPARE(b.Events(), eventsBefore);
}

// These numbers cannot be asked from the switch, so a receive mark decides: a trap sets it, each
// re-check takes it off, and a caution found without its mark is ended. A caution therefore
// outlives the cycle in which it last arrived and ends in the next one.
void TestEventsIntake::recheckReceiveMarks()
{
    Bench b;
    b.SwitchWithTerminal();
    b.Intake(kSwitch, E::LoopTrap, 3);
    b.Intake(kSwitch, E::PoeContTrapPowerFailure, 0);
    // Registered during this cycle: both stay, and their marks are cleared.
    QCOMPARE(b.handlers->UpdateEventInfo(), 0u);
    QList<CNetworkCautionInfo> cautions;
    b.store->GetNetowrkCautionInfo(cautions);
    for (const CNetworkCautionInfo &c : qAsConst(cautions)) {
        QVERIFY(!c.GetRecvFlg());
        QVERIFY(c.GetRecvLoopPortNum().isEmpty());
    }
    // The loop trap comes again, the controller trap does not.
    b.Intake(kSwitch, E::LoopTrap, 3);
    // The loop was marked again and stays, while the controller caution has no new mark and goes.
    // Its end line gives the event bit next to the caution bit.
    QCOMPARE(b.handlers->UpdateEventInfo(), 6u);
    QCOMPARE(b.Cautions(), QStringList{"2:3"});
    // Now neither came: the loop is cleared with the network-state bit and its loop
    // mark in the registry taken off.
    QCOMPARE(b.handlers->UpdateEventInfo(), 7u);
    QVERIFY(b.Cautions().isEmpty());
    QCOMPARE(b.context.loopState.value(qMakePair(kSwitch, 3u)), false);
    // The first two lines come from raising. The repeated loop trap added none, so the two ends
    // follow directly, in the order of the two cycles.
    QCOMPARE(b.Events().mid(2), (QStringList{"17:", "2:"}));
}

void TestEventsIntake::recheckPingAndLinkTest()
{
    Bench b;
    b.SwitchWithTerminal();
    QCOMPARE(b.Intake(kSwitch, E::PingDetectedDown, 5, Record(), kTerminal), 6u);
    // The context's link test will answer 2, the value of the caution bit, so the cycle returns 2
    // although no caution changes.
    b.context.portLinkResult = 2;
    // The terminal still hangs on the port: the caution stays; the link test is ORed in.
    QCOMPARE(b.handlers->UpdateEventInfo(), 2u);
    QCOMPARE(b.context.portLinkTests, 1);
    QCOMPARE(b.Cautions(), QStringList{"56:5/20"});
    // It moved to another port of the switch: cleared, without an event.
    b.context.SetTree({{kSwitch, 6, kTerminal}});
    // With the link test silent, the 2 returned by the next cycle can only come from the removed
    // caution.
    b.context.portLinkResult = 0;
    QCOMPARE(b.handlers->UpdateEventInfo(), 2u);
    QVERIFY(b.Cautions().isEmpty());
    QCOMPARE(b.Events(), QStringList{"56:5/20"});
    // Only 56 has a check with a child; numbers above 66 have none.
    QCOMPARE(b.handlers->CheckEventInfo(kSwitch, E::PingDetectedUp, 5, kTerminal), 0u);
    QCOMPARE(b.handlers->CheckEventInfo(kSwitch, 67, 5), 0u);
    QCOMPARE(b.handlers->CheckEventInfo(kSwitch, E::PoeTrapOverTemp, 5), 0u);
}

// A number without a check of its own leaves its port's cautions alone, although the
// switch would answer that every condition has ended.
void TestEventsIntake::recheckNumbersWithoutACheck_data()
{
    QTest::addColumn<Raised>("raised");
    QTest::addColumn<quint32>("number");

    using L = Raised;
    QTest::newRow("SFP receive under") << L{{47, 5}} << 47u;
    QTest::newRow("QoS send load high") << L{{50, 5}} << 50u;
    QTest::newRow("word clock unlocked") << L{{40, 5}} << 40u;
    QTest::newRow("route restored beside a blocking") << L{{19, 5}} << 20u;
    QTest::newRow("PoE class 0 start beside an over-current") << L{{11, 5}} << 4u;
    QTest::newRow("ping up beside a ping down") << L{{56, 5}} << 57u;
}

// Gives the fake only answers that would end a condition and calls the check for one number
// directly. The call list must also stay as it was, which shows that nothing was even asked.
void TestEventsIntake::recheckNumbersWithoutACheck()
{
    QFETCH(Raised, raised);
    QFETCH(quint32, number);

    Bench b;
    b.SwitchWithTerminal();
    FakeNetworkController::Device device;
    device.fanStatus = 0;
    device.poeStatus = {{5, 3}};
    device.backupState = {{5, 1}};
    b.facade.SetDevice(kSwitch, device);
    for (const auto &event : raised)
        b.Intake(kSwitch, event.first, event.second, Record(),
                 event.first == E::PingDetectedDown ? kTerminal : QByteArray());
    const QStringList cautions = b.Cautions();
    const QStringList events = b.Events();
    // Taken after raising, so that requests made by the intake itself do not count against the
    // check.
    const QStringList asked = b.facade.calls();
    QCOMPARE(cautions.size(), 1);

    QCOMPARE(b.handlers->CheckEventInfo(kSwitch, number, 5), 0u);
    QCOMPARE(b.Cautions(), cautions);
    QCOMPARE(b.Events(), events);
    QCOMPARE(b.facade.calls(), asked);
}

// ---- Stack links ----

void TestEventsIntake::stackLinks()
{
    Bench b;
    b.SwitchWithTerminal();
    // Stands for a refresh of the switch's details: it replaces the registry record with one
    // holding the given port status and then lets the handler compare that status with the
    // cautions it already has.
    auto refresh = [&b](const StatusPortAll &data) {
        CModelDataInfo record;
        record.SetMacAddr(kSwitch);
        CModelDetailInfo detail;
        detail.SetStatusPortAll(data);
        record.SetModelDetailInfo(detail);
        b.context.records.Set(kSwitch, record);
        return b.handlers->UpdateStackLinkStatusNotification(kSwitch);
    };
    // Unit 3 (offset 200): its first port is a stack port, its second a plain port that is down.
    const StatusPortAll down = PortData({{1, {PortWord(true, 0)}}, {3, {PortWord(false, 6), PortWord(false, 0)}}});
    // 6 is the new caution together with its event. The plain port, which would be 202, is down as
    // well but must not appear, since only ports of a stack type count.
    QCOMPARE(refresh(down), 6u);
    QCOMPARE(refresh(down), 0u);
    QCOMPARE(b.Cautions(), QStringList{"268435466:201"});
    QCOMPARE(b.Events(), QStringList{"268435466:201"});
    // The port comes back up with type 11 instead of 6. Both are stack types, so the caution of
    // port 201 ends with a line under the next number, 268435467.
    QCOMPARE(refresh(PortData({{1, {PortWord(true, 0)}}, {3, {PortWord(true, 11), PortWord(false, 0)}}})), 6u);
    QVERIFY(b.Cautions().isEmpty());
    QCOMPARE(b.Events().last(), QStringLiteral("268435467:201"));
    // Down again on the other stack type, then the unit leaves the stack: the caution
    // goes without a line.
    QCOMPARE(refresh(PortData({{3, {PortWord(false, 11)}}})), 6u);
    const int lines = b.Events().size();
    QCOMPARE(refresh(PortData({{1, {PortWord(true, 0)}}})), 2u);
    QVERIFY(b.Cautions().isEmpty());
    QCOMPARE(b.Events().size(), lines);
}

// ---- Other VRMP managers ----

void TestEventsIntake::otherManagers()
{
    Bench b;
    b.SwitchWithTerminal();
    // The other manager's MAC travels in the record's peerMac field, and it becomes the child of
    // the caution and the event, hence "/30".
    auto trap = [&b](quint32 number, quint32 port) {
        StEventData event = Record();
        memcpy(event.peerMac, kOther.constData(), 6);
        return b.Intake(kSwitch, number, port, event);
    };
    QCOMPARE(trap(E::VrmpMasterDuplicateDetect, 5), 6u);
    QCOMPARE(b.context.duplicateMaps.value(kSwitch), (QMap<QByteArray, qint64>{{kOther, 5}}));
    // The manager is already in the map, so the repeated notice changes nothing and adds no second
    // event.
    QCOMPARE(trap(E::VrmpMasterDuplicateDetect, 5), 0u);
    // The third argument tells detection (0) from resolution (1). Any other value, such as 2 here,
    // leaves everything as it is.
    QCOMPARE(b.handlers->UpdateVrmpMasterDuplicate(kSwitch, 5, 2, kOther), 0u);
    // The resolution names another port: the caution of the detection goes all the same.
    QCOMPARE(trap(E::VrmpMasterDuplicateResolve, 9), 6u);
    QVERIFY(b.Cautions().isEmpty());
    QVERIFY(b.context.duplicateMaps.value(kSwitch).isEmpty());
    QCOMPARE(trap(E::VrmpMasterDuplicateResolve, 5), 0u);
    // The event of the resolution carries port 5, where the manager had been detected, and not the
    // 9 of its own trap.
    QCOMPARE(b.Events(), (QStringList{"67:5/30", "68:5/30"}));
}

void TestEventsIntake::unknownSwitchRepeatsNoEvent()
{
    Bench b;
    b.SwitchWithTerminal();
    const QByteArray unknown = Mac(0x11);
    // The registry has no record, so the map cannot hold the manager.
    QCOMPARE(b.handlers->UpdateVrmpMasterDuplicate(unknown, 4, 0, kOther), 6u);
    // The map cannot tell that the manager is known, so the repeat has to be recognised from the
    // caution that is already listed.
    QCOMPARE(b.handlers->UpdateVrmpMasterDuplicate(unknown, 4, 0, kOther), 0u);
    QCOMPARE(b.Cautions(), QStringList{"67:4/30"});
    QCOMPARE(b.Events(), QStringList{"67:4/30"});
    // A resolution looks for the manager in the map, which holds nothing for this MAC, so it
    // reports no change.
    QCOMPARE(b.handlers->UpdateVrmpMasterDuplicate(unknown, 4, 1, kOther), 0u);
}

// ---- Dante status ----

void TestEventsIntake::danteInterfaces_data()
{
    // The first three columns are the state stored before the event and the next three the state
    // it brings. A storedMode of 0xFFFFFFFF means that nothing is stored for the device. In the
    // link status 1 is up and 2 is down.
    QTest::addColumn<quint32>("storedMode");
    QTest::addColumn<quint32>("storedPrimary");
    QTest::addColumn<quint32>("storedSecondary");
    QTest::addColumn<quint32>("redundancy");
    QTest::addColumn<quint32>("primary");
    QTest::addColumn<quint32>("secondary");
    QTest::addColumn<quint32>("macIndex");
    QTest::addColumn<QStringList>("cautionsBefore");
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QStringList>("cautions");
    QTest::addColumn<QStringList>("events");

    const QStringList none;
    // The primary is down and judged on this MAC, but there is no earlier state to compare with,
    // so the values are only stored.
    QTest::newRow("unknown device only stores") << 0xFFFFFFFFu << 0u << 0u << 1u << 2u << 1u << 1u << none << 0u
                                               << none << none;
    // The primary goes from 1 to 2, which raises 42. The caution 43 of the other interface,
    // present before, is gone afterwards.
    QTest::newRow("primary down judged on the second MAC")
        << 1u << 1u << 1u << 1u << 2u << 1u << 1u << QStringList{"43"} << 6u << QStringList{"42:0"}
        << QStringList{"42:0"};
    // The same change as in the row before, but reported by the first MAC, which judges the
    // secondary link only.
    QTest::newRow("primary down on the first MAC changes nothing")
        << 1u << 1u << 1u << 1u << 2u << 1u << 0u << none << 0u << none << none;
    QTest::newRow("secondary down on the first MAC")
        << 1u << 1u << 1u << 1u << 1u << 2u << 0u << none << 6u << QStringList{"43:0"} << QStringList{"43:0"};
    // The primary goes from 2 back to 1. Both interface cautions go, but there is a single line,
    // 44.
    QTest::newRow("primary back") << 1u << 2u << 1u << 1u << 1u << 1u << 1u << QStringList{"42", "43"} << 6u << none
                                  << QStringList{"44:0"};
    // Without redundancy the interface cautions have no meaning any more. They go without an
    // event, so only the caution bit is set, although the primary is reported down.
    QTest::newRow("redundancy off drops the interface cautions")
        << 1u << 1u << 1u << 0u << 2u << 1u << 1u << QStringList{"42", "43"} << 2u << none << none;
}

void TestEventsIntake::danteInterfaces()
{
    QFETCH(quint32, storedMode);
    QFETCH(quint32, storedPrimary);
    QFETCH(quint32, storedSecondary);
    QFETCH(quint32, redundancy);
    QFETCH(quint32, primary);
    QFETCH(quint32, secondary);
    QFETCH(quint32, macIndex);
    QFETCH(QStringList, cautionsBefore);

    Bench b;
    b.SwitchWithTerminal(1);
    if (storedMode != 0xFFFFFFFFu) {
        CDanteInfo stored;
        stored.SetRedundancyMode(storedMode);
        stored.SetPrimaryLinkStatus(storedPrimary);
        stored.SetSecondaryLinkStatus(storedSecondary);
        b.context.dante.insert(kSwitch, stored);
    }
    for (const QString &number : cautionsBefore)
        b.store->RegistNetworkCautionInfoListCmn(kSwitch, number.toUInt(), 0, 0, 0);
    const quint32 bits =
        b.Intake(kSwitch, E::DanteModeChanged, 0, ModeRecord(redundancy, primary, secondary, macIndex));
    QTEST(bits, "bits");
    QTEST(b.Cautions(), "cautions");
    QTEST(b.Events(), "events");
    // Whatever was raised, the new values are stored for this MAC.
    const CDanteInfo now = b.context.dante.value(kSwitch);
    QCOMPARE(now.GetRedundancyMode(), redundancy);
    QCOMPARE(now.GetPrimaryLinkStatus(), primary);
    QCOMPARE(now.GetSecondaryLinkStatus(), secondary);
}

// Follows the stored lock state through five clock events. A change raises or ends a caution only
// on the first MAC, while the second MAC changes the stored value silently.
void TestEventsIntake::danteClock()
{
    Bench b;
    b.SwitchWithTerminal(1);
    // A new record holds lock status true: an unlocked clock raises 40 at once.
    QCOMPARE(b.Intake(kSwitch, E::DanteClockChanged, 0, ClockRecord(false, 0)), 6u);
    // The second MAC only stores.
    QCOMPARE(b.Intake(kSwitch, E::DanteClockChanged, 0, ClockRecord(true, 1)), 0u);
    QCOMPARE(b.context.dante.value(kSwitch).GetLockStatus(), true);
    // Puts the stored state back to unlocked. Without this step the next event would bring the
    // value already stored, and no end of 40 would be recorded.
    QCOMPARE(b.Intake(kSwitch, E::DanteClockChanged, 0, ClockRecord(false, 1)), 0u);
    QCOMPARE(b.Intake(kSwitch, E::DanteClockChanged, 0, ClockRecord(true, 0)), 6u);
    QVERIFY(b.Cautions().isEmpty());
    QCOMPARE(b.Events(), (QStringList{"40:0", "41:0"}));
    // Unchanged, but the device is the selected one: the Dante bit alone.
    b.context.selected = kSwitch;
    QCOMPARE(b.Intake(kSwitch, E::DanteClockChanged, 0, ClockRecord(true, 0)), 8u);
    // One notice for each of the five clock events, including the two from the second MAC that
    // answered 0.
    QCOMPARE(b.context.clockNotices, 5);
    QCOMPARE(b.context.dante.value(kSwitch).GetPortState(),
             (QStringList{"-", "Leader", "Follower", "Listening", "Pre-Leader", "Passive"}));
}

void TestEventsIntake::qosAndSfpPortStatus()
{
    Bench b;
    b.SwitchWithTerminal();
    // Sends a QoS notice for port 5 with a queue number, because the load is tracked for each
    // queue while caution and port status belong to the port.
    auto qos = [&b](quint32 number, quint32 queue) {
        StEventData event = Record();
        event.queueNum = queue;
        return b.Intake(kSwitch, number, 5, event);
    };
    const auto port5 = qMakePair(kSwitch, 5u);
    QCOMPARE(qos(E::QosRecvHi, 1), 6u);
    QCOMPARE(qos(E::QosRecvOver, 1), 6u);
    // The stronger state has replaced 50 on the same port, so the two never stand side by side
    // there.
    QCOMPARE(b.Cautions(), QStringList{"51:5"});
    QCOMPARE(b.context.sfpSend.value(port5), 2u);
    QCOMPARE(qos(E::QosRecvHi, 2), 6u);
    QCOMPARE(qos(E::QosRecvNormal, 1), 6u);
    // Queue 1 is normal again, but queue 2 is still high, so the port falls from 2 to 1 and not to
    // 0. The port shows the worst of its queues.
    QCOMPARE(b.context.sfpSend.value(port5), 1u);
    QCOMPARE(qos(E::QosRecvNormal, 2), 6u);
    QCOMPARE(b.context.sfpSend.value(port5), 0u);

    QCOMPARE(b.Intake(kSwitch, E::SfpRecvUnder, 5), 6u);
    QCOMPARE(b.Intake(kSwitch, E::SfpRecvOver, 5), 6u);
    QCOMPARE(b.Cautions(), QStringList{"48:5"});
    // The SFP receive side works without queues: 48 replaces 47 and the port status follows the
    // last notice, until the normal one sets it back to 0.
    QCOMPARE(b.context.sfpRecv.value(port5), 2u);
    QCOMPARE(b.Intake(kSwitch, E::SfpRecvNormal, 5), 6u);
    QVERIFY(b.Cautions().isEmpty());
    QCOMPARE(b.context.sfpRecv.value(port5), 0u);
}

// Supplies a main() with a QCoreApplication only, so the test runs without a display. The moc file
// included after it is needed because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestEventsIntake)
#include "tst_events_intake.moc"
