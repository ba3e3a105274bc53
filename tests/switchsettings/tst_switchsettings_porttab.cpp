// The port tab's rules without a window: the value text of each row, when a row's
// button is ready, and how an editor's answer becomes a port command.

#include <QtTest>

#include "switchsettings/JXQ4700PortTab.h"

#include <functional>

namespace {

using Change = std::function<void(nowData_Port_t &)>;
constexpr int kPort3 = 2; // index of port 3

// The four leading blanks belong to the text PortValueText returns, so they are part of the
// comparison. The tag VLAN functions return the same words without them, which is why those tests
// use their own unpadded string.
const QString kReading = QStringLiteral("    取得中");
const QString kFailed = QStringLiteral("    取得失敗");
// Marks a row whose cell is left as it was.
const QString kNoUpdate = QStringLiteral("<no update>");

// The braces fill vlanData_t by position. registNum and vlanId are both int, so swapping them
// would still compile and break the lookups below, where one switch type searches by registration
// number and the other by VLAN ID.
vlanData_t vlan(int registNum, int vlanId, const QString &name, int joined = 0)
{
    return vlanData_t{registNum, vlanId, name, joined};
}

// Registration numbers deliberately run out of step with both position and VLAN ID: registration 2
// is VLAN 30 and sits at index 3. A lookup using the wrong key therefore yields another name or
// none. The last name contains %2, which a chained QString::arg would treat as a placeholder.
QList<vlanData_t> workingList()
{
    return {vlan(1, 1, QStringLiteral("default")), vlan(3, 10, QStringLiteral("audio")),
            vlan(4, 20, QStringLiteral("control")), vlan(2, 30, QStringLiteral("video")),
            vlan(5, 40, QStringLiteral("50%2 off"))};
}

tagVlanData_t tagEntry(int mode, vlanData_t access, QList<vlanData_t> trunk)
{
    tagVlanData_t entry;
    entry.mode = mode;
    entry.accessVlan = access;
    entry.trunkVlanList = trunk;
    return entry;
}

// A port record read completely: every value 0, tag VLAN access on the default VLAN.
nowData_Port_t readRecord()
{
    // Rows that pass the empty change depend on the plain fields being 0 after this default
    // construction, for example row 8, which then shows 遮断しない. The tag VLAN entries need the loop
    // because 0 is not a registration number in the working list.
    nowData_Port_t data;
    for (size_t i = 0; i < size_t(SETTING_PORT_COUNT); ++i)
        data.tagVlan[i] = tagEntry(0, vlan(1, 1, QStringLiteral("default")), {});
    return data;
}

// A Qt message handler is a plain function pointer and cannot carry captured state, so the target
// list is reached through this pointer. It points at a local of loggedBy and is null outside that
// call.
QStringList *g_logged = nullptr;

// Drops the message type and context, so the tests compare the text alone. Messages arriving while
// no list is set are discarded.
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_logged)
        g_logged->append(message);
}

// What the step logs.
QStringList loggedBy(const std::function<void()> &step)
{
    // The list is set before the handler is installed and cleared after the previous one is back,
    // so collect does not see a stale pointer. The handler is process-wide, so messages from
    // anything running during the step are captured too. Calls must not be nested: the inner one
    // would leave g_logged null for the rest of the outer step.
    QStringList logged;
    g_logged = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    step();
    qInstallMessageHandler(previous);
    g_logged = nullptr;
    return logged;
}

} // namespace

// Qt Test stores column values by meta type, so both types must be declared before addColumn or
// QFETCH uses them. The macro specialises a Qt template and therefore has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(tagVlanData_t)

class TestSwitchSettingsPortTab : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through the meta-object and pairs them by name: X_data builds a
    // table, then X runs once for each of its rows. Renaming one of a pair separates the test from
    // its table.
    void valueText_data();
    void valueText();
    void tagVlanText_data();
    void tagVlanText();
    void jxq4610TrunkRowsListJoinedVlansInOrder_data();
    void jxq4610TrunkRowsListJoinedVlansInOrder();
    void accessRowName_data();
    void accessRowName();
    void ready_data();
    void ready();
    void basicCommand_data();
    void basicCommand();
    void frameCounterCommand();
    void optionConversions_data();
    void optionConversions();
    void qosSpeedUnit_data();
    void qosSpeedUnit();
    void qosCommand_data();
    void qosCommand();
};

void TestSwitchSettingsPortTab::valueText_data()
{
    // Rows must stream their values in the order and with the exact types declared here. QFETCH
    // finds them again by column name, so the strings must match the variable names in the test
    // body.
    QTest::addColumn<int>("row");
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("dispType");
    QTest::addColumn<int>("maxFrameCounter");
    QTest::addColumn<QString>("text");

    // Streaming into a row checks the value's type against the column. A bare lambda has its own
    // unnamed type and would not match, so it is wrapped in a Change first.
    auto set = [](std::function<void(nowData_Port_t &)> f) { return Change(f); };
    const Change none = [](nowData_Port_t &) {};

    // Read state is carried in the value itself: -1 means not read yet and -2 means the read
    // failed. Both are turned into a message before any table lookup of the value.
    QTest::newRow("port use not read") << 1 << set([](nowData_Port_t &d) { d.portUse[kPort3] = -1; }) << 0 << 5
                                       << kReading;
    QTest::newRow("port use read failed") << 1 << set([](nowData_Port_t &d) { d.portUse[kPort3] = -2; }) << 0 << 5
                                          << kFailed;
    QTest::newRow("crossover on") << 2 << set([](nowData_Port_t &d) { d.autoCrossover[kPort3] = 1; }) << 1 << 0
                                  << QStringLiteral("    使用する");
    // Stored speeds count from 1, so auto is 1 and 1000 full duplex is 6. This is one more than
    // the option index the editor returns; PortBasicCommand adds the difference.
    QTest::newRow("speed 1 is auto") << 3 << set([](nowData_Port_t &d) { d.speed[kPort3] = 1; }) << 0 << 5
                                     << QStringLiteral("    自動判別(auto)");
    QTest::newRow("speed 4 is 100 half duplex") << 3 << set([](nowData_Port_t &d) { d.speed[kPort3] = 4; }) << 1 << 0
                                                << QStringLiteral("    100BASE-TX半二重(100-hdx)");
    // An unknown speed still draws the four blanks and so clears the cell. That differs from the
    // rows marked kNoUpdate, where no text is returned and the old cell content stays.
    QTest::newRow("speed 0 is no speed the table knows") << 3 << set([](nowData_Port_t &d) { d.speed[kPort3] = 0; })
                                                         << 0 << 5 << QStringLiteral("    ");
    QTest::newRow("shaping option 10 is none the table knows")
        << 11 << set([](nowData_Port_t &d) { d.shaping[kPort3] = 10; }) << 0 << 5 << QStringLiteral("    ");
    // Rows 75 to 79 are transmit slots 0 to 4 and rows 80 to 84 receive slots 0 to 4. Transmit
    // kinds have a gap in their numbering: 21 has no text, while 27 does.
    QTest::newRow("transmit kind 21 is none the table knows")
        << 75 << set([](nowData_Port_t &d) { d.txCounterType[kPort3][0] = 21; }) << 0 << 5 << QStringLiteral("    ");
    QTest::newRow("receive kind 25")
        << 80 << set([](nowData_Port_t &d) { d.rxCounterType[kPort3][0] = 25; }) << 0 << 5
        << QStringLiteral("    control-packets");
    QTest::newRow("speed 6 is 1000 full duplex") << 3 << set([](nowData_Port_t &d) { d.speed[kPort3] = 6; }) << 0 << 5
                                                 << QStringLiteral("    1000BASE-T全二重(1000-fdx)");
    // The next two cases use the same row and the same stored value 1. The display type alone
    // changes the wording, from blocking frames to using a filter.
    QTest::newRow("VRMP frames blocked on a JXQ4700")
        << 7 << set([](nowData_Port_t &d) { d.blockingControlPacket[kPort3] = 1; }) << 0 << 5
        << QStringLiteral("    遮断する");
    QTest::newRow("VRMP filter used on a JXQ4610")
        << 7 << set([](nowData_Port_t &d) { d.blockingControlPacket[kPort3] = 1; }) << 1 << 0
        << QStringLiteral("    使用する");
    QTest::newRow("other frames not blocked") << 8 << none << 0 << 5 << QStringLiteral("    遮断しない");
    // The stored option runs opposite to the priority: option 1 is priority 4. PortQosCommand
    // applies the same reversal when it derives the DSCP class.
    QTest::newRow("DSCP option 1 is the highest priority")
        << 10 << set([](nowData_Port_t &d) { d.dscpRemarking[kPort3] = 1; }) << 0 << 5
        << QStringLiteral("    優先度4(最高優先度)");
    QTest::newRow("shaping option 9") << 11 << set([](nowData_Port_t &d) { d.shaping[kPort3] = 9; }) << 0 << 5
                                      << QStringLiteral("    540Mbps");
    // Shaping and policing options share one speed scale with 0 kept for not used, so option 2 is
    // entry 1 of the speed table, 512kbps, and option 9 is entry 8, 540Mbps.
    QTest::newRow("policing option 2") << 12 << set([](nowData_Port_t &d) { d.policing[kPort3] = 2; }) << 0 << 5
                                       << QStringLiteral("    512kbps");
    QTest::newRow("tag VLAN mode 0 is access") << 14 << none << 0 << 5 << QStringLiteral("    アクセスポート");
    QTest::newRow("tag VLAN mode 1 is trunk") << 14 << set([](nowData_Port_t &d) { d.tagVlan[kPort3].mode = 1; })
                                              << 1 << 0 << QStringLiteral("    トランクポート");
    QTest::newRow("tag VLAN mode 2 is hybrid") << 14 << set([](nowData_Port_t &d) { d.tagVlan[kPort3].mode = 2; })
                                               << 0 << 5 << QStringLiteral("    ハイブリッドポート");
    QTest::newRow("tag VLAN mode read failed") << 14 << set([](nowData_Port_t &d) { d.tagVlan[kPort3].mode = -2; })
                                               << 1 << 0 << kFailed;
    // A mode outside 0 to 2 that is not a read state gives no text at all, so the cell keeps what
    // it showed.
    QTest::newRow("tag VLAN mode 3 leaves the cell") << 14 << set([](nowData_Port_t &d) { d.tagVlan[kPort3].mode = 3; })
                                                     << 0 << 5 << kNoUpdate;
    // The group index is the row minus 50, and the label counts from 1: row 52 reads index 2 and
    // shows group 3, row 73 reads index 23 and shows group 24.
    QTest::newRow("group 3 joined") << 52 << set([](nowData_Port_t &d) { d.multipleVlan[kPort3][2] = 1; }) << 0 << 5
                                    << QStringLiteral("    グループ3 : 参加");
    QTest::newRow("group 24 not joined") << 73 << none << 0 << 5 << QStringLiteral("    グループ24 : 未参加");
    // Group values other than joined, not joined and the read states leave the cell alone and also
    // log a message, which valueText checks separately.
    QTest::newRow("group value 7 leaves the cell")
        << 50 << set([](nowData_Port_t &d) { d.multipleVlan[kPort3][0] = 7; }) << 0 << 5 << kNoUpdate;
    // On the transmit side, kind 27 takes the text of list entry 19, undoing the offset of 8 that
    // PortFrameCounterCommand adds. The receive side has no offset, so its kind 19 is a different
    // counter, classifier-drops.
    QTest::newRow("transmit kind 27 shows kind 19")
        << 76 << set([](nowData_Port_t &d) { d.txCounterType[kPort3][1] = 27; }) << 0 << 5
        << QStringLiteral("    collisions");
    QTest::newRow("receive kind 19 as it is")
        << 81 << set([](nowData_Port_t &d) { d.rxCounterType[kPort3][1] = 19; }) << 0 << 5
        << QStringLiteral("    classifier-drops");
    // Row 78 is transmit index 3, past the three slots of this model. The slot limit is tested
    // before the value, otherwise the -1 would show the reading text.
    QTest::newRow("transmit slot 4 of a three-slot model leaves the cell")
        << 78 << set([](nowData_Port_t &d) { d.txCounterType[kPort3][3] = -1; }) << 0 << 3 << kNoUpdate;
    // Receive slots keep starting at row 80 even when a model has fewer than five transmit slots,
    // so the third receive slot is row 82 here too.
    QTest::newRow("receive slot 3 of a three-slot model not read")
        << 82 << set([](nowData_Port_t &d) { d.rxCounterType[kPort3][2] = -1; }) << 0 << 3 << kReading;
    // Stored classes 4 and 5 show as Class3 and Class4, one lower than the number. Value 3 has no
    // text and leaves the cell unchanged.
    QTest::newRow("PoE class 4") << 85 << set([](nowData_Port_t &d) { d.poeClass[kPort3] = 4; }) << 0 << 5
                                 << QStringLiteral("    Class3(15.4W)");
    QTest::newRow("PoE class 5") << 85 << set([](nowData_Port_t &d) { d.poeClass[kPort3] = 5; }) << 0 << 5
                                 << QStringLiteral("    Class4(30W)");
    QTest::newRow("PoE class 3 leaves the cell") << 85 << set([](nowData_Port_t &d) { d.poeClass[kPort3] = 3; }) << 0
                                                 << 5 << kNoUpdate;
    // The supply value is inverted: 0 means enabled. A nonzero value such as 7 shows as disabled,
    // but -1 and -2 must be caught first as read states.
    QTest::newRow("PoE supply 0 is enabled") << 86 << none << 1 << 0 << QStringLiteral("    有効");
    QTest::newRow("PoE supply 7 is disabled") << 86 << set([](nowData_Port_t &d) { d.poeSupply[kPort3] = 7; }) << 1
                                              << 0 << QStringLiteral("    無効");
    QTest::newRow("PoE supply not read") << 86 << set([](nowData_Port_t &d) { d.poeSupply[kPort3] = -1; }) << 1 << 0
                                         << kReading;
    QTest::newRow("PoE supply read failed") << 86 << set([](nowData_Port_t &d) { d.poeSupply[kPort3] = -2; }) << 1
                                            << 0 << kFailed;
    QTest::newRow("a heading holds the blanks") << 74 << none << 0 << 5 << QStringLiteral("    ");
}

void TestSwitchSettingsPortTab::valueText()
{
    QFETCH(int, row);
    QFETCH(Change, change);
    QFETCH(int, dispType);
    QFETCH(int, maxFrameCounter);
    QFETCH(QString, text);

    // Each table row starts from a fresh record, so a change made for one case cannot leak into
    // the next.
    nowData_Port_t data = readRecord();
    change(data);
    std::optional<QString> drawn;
    const QStringList logged = loggedBy([&] { drawn = PortValueText(row, data, kPort3, dispType, maxFrameCounter); });
    // An empty optional is replaced by the marker so that leaving the cell alone and drawing
    // blanks stay distinguishable in one string comparison.
    QCOMPARE(drawn.value_or(kNoUpdate), text);
    // The refresh draws every row ten times a second: only a group value the row
    // cannot show says so.
    QCOMPARE(logged, text == kNoUpdate && row >= 50 && row <= 73 ? QStringList{"MultipleVLAM_Unknown_Type"}
                                                                   : QStringList{});
}

void TestSwitchSettingsPortTab::tagVlanText_data()
{
    QTest::addColumn<int>("dispType");
    QTest::addColumn<tagVlanData_t>("entry");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("texts");

    const QString reading = QStringLiteral("取得中");
    // The third entry has joined flag 5, neither 0 nor 1, to show that an unknown flag reads as
    // not yet fetched rather than as joined.
    const QList<vlanData_t> trunk = {vlan(3, 10, "audio", 1), vlan(4, 20, "control", 0), vlan(2, 30, "video", 5)};

    // This display type finds the access VLAN by registration number. Entry 4 carries VLAN ID -1
    // and no name, so the expected control[VID=20] can come only from the working list.
    QTest::newRow("JXQ4700 access VLAN by registration number")
        << 0 << tagEntry(0, vlan(4, -1, QString()), trunk) << QList<int>{15} << QStringList{"control[VID=20]"};
    // Registration 9 is missing from the working list. The entry's own name and ID are not used as
    // a fallback; the row shows the reading text instead.
    QTest::newRow("JXQ4700 access VLAN not in the list")
        << 0 << tagEntry(0, vlan(9, 90, "gone"), trunk) << QList<int>{15} << QStringList{reading};
    QTest::newRow("JXQ4700 access VLAN not read") << 0 << tagEntry(-1, vlan(-1, -1, QString()), {}) << QList<int>{15}
                                                  << QStringList{reading};
    // The trunk index is the row minus 16, so rows 16 to 18 show the three entries in place. Row
    // 19 asks for index 3 and row 48 for index 32, both past the end.
    QTest::newRow("JXQ4700 trunk rows: joined, not joined, unknown flag, beyond the list")
        << 0 << tagEntry(1, vlan(1, 1, "default"), trunk) << QList<int>{16, 17, 18, 19, 48}
        << QStringList{"audio[VID=10] : 参加", "control[VID=20] : 未参加", reading, reading, reading};
    // Name and ID must be inserted in one step. Inserting the name first and the ID afterwards
    // would let the %2 inside the name be taken for the next placeholder.
    QTest::newRow("JXQ4700 a VLAN name with a place marker stays as written")
        << 0 << tagEntry(1, vlan(5, 40, QString()), {vlan(5, 40, "50%2 off", 1)}) << QList<int>{15, 16}
        << QStringList{"50%2 off[VID=40]", "50%2 off[VID=40] : 参加"};
    // This display type searches by VLAN ID instead, so the registration number 0 in the entry
    // does not matter. An ID missing from the list keeps its number and gets - for the name.
    QTest::newRow("JXQ4610 access VLAN with its name") << 1 << tagEntry(0, vlan(0, 20, QString()), {})
                                                       << QList<int>{15} << QStringList{"20(control)"};
    QTest::newRow("JXQ4610 native VLAN unknown to the list") << 1 << tagEntry(1, vlan(0, 99, QString()), {})
                                                             << QList<int>{15} << QStringList{"99(-)"};
    // VLAN ID 0 stands for no access VLAN and shows a bare dash, whereas -1 with an unread mode
    // shows the reading text.
    QTest::newRow("JXQ4610 no access VLAN") << 1 << tagEntry(1, vlan(0, 0, QString()), {}) << QList<int>{15}
                                            << QStringList{"-"};
    QTest::newRow("JXQ4610 access VLAN not read") << 1 << tagEntry(-1, vlan(-1, -1, QString()), {}) << QList<int>{15}
                                                  << QStringList{reading};
    // In access mode the trunk list is ignored, even though this one holds a joined VLAN and rows
    // 30 and 48 lie far beyond its three entries.
    QTest::newRow("JXQ4610 access port shows - in every trunk row")
        << 1 << tagEntry(0, vlan(0, 10, QString()), trunk) << QList<int>{16, 17, 18, 30, 48}
        << QStringList{"-", "-", "-", "-", "-"};
    QTest::newRow("JXQ4610 mode not read") << 1 << tagEntry(-1, vlan(-1, -1, QString()), {}) << QList<int>{16, 17}
                                           << QStringList{reading, reading};
    QTest::newRow("JXQ4610 trunk without elements") << 1 << tagEntry(1, vlan(0, 0, QString()), {})
                                                    << QList<int>{16, 17} << QStringList{"-", "-"};
    // A failed mode read gives the reading text in the trunk rows, not the failure text that row
    // 14 shows for the same value.
    QTest::newRow("JXQ4610 mode read failed") << 1 << tagEntry(-2, vlan(0, 0, QString()), {}) << QList<int>{16}
                                              << QStringList{reading};
}

void TestSwitchSettingsPortTab::tagVlanText()
{
    QFETCH(int, dispType);
    QFETCH(tagVlanData_t, entry);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, texts);

    // The cursor is passed by reference and outlives a single call: it keeps the position in the
    // trunk list between rows. The other display type addresses its rows by index and needs none.
    int cursor = 0;
    QStringList drawn;
    for (int row : rows)
        drawn << (dispType == 0 ? PortTagVlanText_JXQ4700(row, entry, workingList())
                                : PortTagVlanText_JXQ4610(row, entry, workingList(), cursor));
    QCOMPARE(drawn, texts);
}

void TestSwitchSettingsPortTab::jxq4610TrunkRowsListJoinedVlansInOrder_data()
{
    QTest::addColumn<QList<vlanData_t>>("trunk");
    QTest::addColumn<QStringList>("rows16to22");

    const QString reading = QStringLiteral("取得中");
    // Five entries cover rows 16 to 20. Row 16 finds VLAN 10 at index 1, row 17 goes on and finds
    // VLAN 30 at index 3, and rows 18 to 20 find nothing more and show a dash. Rows 21 and 22 are
    // past the entry count and show the reading text.
    QTest::newRow("joined 10 and 30 of five")
        << QList<vlanData_t>{vlan(0, 5, "", 0), vlan(0, 10, "", 1), vlan(0, 20, "", 0), vlan(0, 30, "", 1),
                             vlan(0, 40, "", 0)}
        << QStringList{"10(audio)", "30(video)", "-", "-", "-", reading, reading};
    QTest::newRow("none joined") << QList<vlanData_t>{vlan(0, 10, "", 0), vlan(0, 20, "", 0)}
                                 << QStringList{"-", "-", reading, reading, reading, reading, reading};
    // One entry covers row 16 alone, so row 17 already shows the reading text. The joined VLAN
    // stays listed although its name is unknown.
    QTest::newRow("a joined VLAN the list does not know")
        << QList<vlanData_t>{vlan(0, 77, "", 1)} << QStringList{"77(-)", reading, reading, reading, reading, reading, reading};
}

void TestSwitchSettingsPortTab::jxq4610TrunkRowsListJoinedVlansInOrder()
{
    QFETCH(QList<vlanData_t>, trunk);
    QFETCH(QStringList, rows16to22);

    const tagVlanData_t entry = tagEntry(1, vlan(0, 0, QString()), trunk);
    // Two passes with the cursor back at 0 in between, as the redraw does after row 48.
    for (int pass = 0; pass < 2; ++pass) {
        int cursor = 0;
        QStringList drawn;
        // Rows must be drawn in ascending order from 16 with one shared cursor, because each row
        // continues the search where the previous one stopped.
        for (int row = 16; row <= 22; ++row)
            drawn << PortTagVlanText_JXQ4610(row, entry, workingList(), cursor);
        QCOMPARE(drawn, rows16to22);
    }
}

void TestSwitchSettingsPortTab::accessRowName_data()
{
    QTest::addColumn<int>("dispType");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");

    // The first display type ignores the mode for this label. The other changes it to the native
    // VLAN for trunk mode and keeps the access label while the mode is still unread.
    QTest::newRow("JXQ4700 trunk still names the access VLAN") << 0 << 1 << QStringLiteral("        アクセスVLAN ID");
    QTest::newRow("JXQ4610 access") << 1 << 0 << QStringLiteral("        アクセスVLAN ID");
    QTest::newRow("JXQ4610 trunk names the native VLAN") << 1 << 1 << QStringLiteral("        ネイティブVLAN ID");
    QTest::newRow("JXQ4610 not read") << 1 << -1 << QStringLiteral("        アクセスVLAN ID");
}

void TestSwitchSettingsPortTab::accessRowName()
{
    QFETCH(int, dispType);
    QFETCH(int, mode);
    QFETCH(QString, name);
    QCOMPARE(PortAccessVlanRowName(dispType, mode), name);
}

void TestSwitchSettingsPortTab::ready_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("dispType");
    QTest::addColumn<bool>("unset");
    QTest::addColumn<bool>("ready");

    auto set = [](std::function<void(nowData_Port_t &)> f) { return Change(f); };
    const Change none = [](nowData_Port_t &) {};

    // The rows with a button in this table are 1, 10, 14, 50, 75, 85 and 86. Each stands for a
    // block of settings, and its button waits for the values that block edits.
    QTest::newRow("basic: all read") << 1 << none << 0 << false << true;
    QTest::newRow("basic: JXQ4700 waits for data-packet blocking")
        << 1 << set([](nowData_Port_t &d) { d.blockingDataPacket[kPort3] = -1; }) << 0 << false << false;
    QTest::newRow("basic: JXQ4610 does not wait for data-packet blocking")
        << 1 << set([](nowData_Port_t &d) { d.blockingDataPacket[kPort3] = -1; }) << 1 << false << true;
    QTest::newRow("basic: JXQ4610 waits for the VRMP filter")
        << 1 << set([](nowData_Port_t &d) { d.blockingControlPacket[kPort3] = -1; }) << 1 << false << false;
    // Readiness waits on -1 alone. A value that failed with -2 does not hold the button back, so
    // the setting can still be edited after a failed read.
    QTest::newRow("basic: a failed read counts as read")
        << 1 << set([](nowData_Port_t &d) { d.speed[kPort3] = -2; }) << 0 << false << true;
    QTest::newRow("basic: another port not read does not matter")
        << 1 << set([](nowData_Port_t &d) { d.speed[kPort3 + 1] = -1; }) << 0 << false << true;
    QTest::newRow("QoS waits for policing") << 10 << set([](nowData_Port_t &d) { d.policing[kPort3] = -1; }) << 0
                                            << false << false;
    QTest::newRow("tag VLAN never before a switch is known") << 14 << none << 0 << true << false;
    // The access VLAN is located by registration number on this display type, so an unread number
    // blocks the editor. The next case shows the other type ready with the same gap.
    QTest::newRow("tag VLAN: JXQ4700 waits for the access VLAN")
        << 14 << set([](nowData_Port_t &d) { d.tagVlan[kPort3].accessVlan.registNum = -1; }) << 0 << false << false;
    QTest::newRow("tag VLAN: JXQ4610 needs the mode only")
        << 14 << set([](nowData_Port_t &d) { d.tagVlan[kPort3].accessVlan.registNum = -1; }) << 1 << false << true;
    // The test passes a port count of 8, which also limits the groups checked: index 7 is the last
    // that counts and index 8 is ignored.
    QTest::newRow("groups: group 8 of eight not read")
        << 50 << set([](nowData_Port_t &d) { d.multipleVlan[kPort3][7] = -1; }) << 0 << false << false;
    QTest::newRow("groups: group 9 of an eight-port switch does not matter")
        << 50 << set([](nowData_Port_t &d) { d.multipleVlan[kPort3][8] = -1; }) << 0 << false << true;
    // With three counter slots, index 2 is the last one checked in both directions. Index 3 may
    // stay unread without holding the button back.
    QTest::newRow("counters: receive slot 3 of three not read")
        << 75 << set([](nowData_Port_t &d) { d.rxCounterType[kPort3][2] = -1; }) << 0 << false << false;
    QTest::newRow("counters: slot 4 of three does not matter")
        << 75 << set([](nowData_Port_t &d) { d.txCounterType[kPort3][3] = -1; }) << 0 << false << true;
    QTest::newRow("PoE class not read") << 85 << set([](nowData_Port_t &d) { d.poeClass[kPort3] = -1; }) << 0 << false
                                        << false;
    QTest::newRow("PoE supply read") << 86 << none << 1 << false << true;
    QTest::newRow("a row without a button") << 3 << none << 0 << false << false;
}

void TestSwitchSettingsPortTab::ready()
{
    QFETCH(int, row);
    QFETCH(Change, change);
    QFETCH(int, dispType);
    QFETCH(bool, unset);
    QFETCH(bool, ready);

    nowData_Port_t data = readRecord();
    change(data);
    QCOMPARE(PortRowReady(row, data, kPort3, dispType, 8, 3, unset), ready);
    // SETTING_PORT_COUNT is one past the last valid port index. It must give false even for rows
    // that are otherwise ready, before any per-port array is read with it.
    QVERIFY(!PortRowReady(row, data, SETTING_PORT_COUNT, dispType, 8, 3, unset));
}

void TestSwitchSettingsPortTab::basicCommand_data()
{
    // The answer's order is fixed: port use, crossover, speed option, downshift, flow control,
    // loop detection, control-packet blocking, data-packet blocking. Speed is the one value
    // converted, to option + 1.
    QTest::addColumn<QList<int>>("answer");
    QTest::addColumn<int>("speed");

    QTest::newRow("speed option 0 is auto (1)") << QList<int>{1, 1, 0, 0, 1, 0, 1, 0} << 1;
    QTest::newRow("speed option 5 is 1000 full duplex (6)") << QList<int>{0, 1, 5, 1, 0, 1, 0, 1} << 6;
    // Adding 1 blindly would turn the missing choice -1 into 0. It has to remain -1, the value for
    // not read.
    QTest::newRow("no speed option chosen: no speed") << QList<int>{0, 1, -1, 1, 0, 1, 0, 1} << -1;
}

void TestSwitchSettingsPortTab::basicCommand()
{
    QFETCH(QList<int>, answer);
    QFETCH(int, speed);

    const nowData_Port_t value = PortBasicCommand(answer, kPort3);
    QCOMPARE(value.portUse[kPort3], answer[0]);
    QCOMPARE(value.autoCrossover[kPort3], answer[1]);
    QCOMPARE(value.speed[kPort3], speed);
    QCOMPARE(value.speedDownshift[kPort3], answer[3]);
    QCOMPARE(value.flowControl[kPort3], answer[4]);
    QCOMPARE(value.loopDetectPortUse[kPort3], answer[5]);
    QCOMPARE(value.blockingControlPacket[kPort3], answer[6]);
    QCOMPARE(value.blockingDataPacket[kPort3], answer[7]);
    // Every other port and every other field stays "not read".
    QCOMPARE(value.portUse[kPort3 + 1], -1);
    QCOMPARE(value.speed[0], -1);
    QCOMPARE(value.dscpRemarking[kPort3], -1);
    QCOMPARE(value.tagVlan[kPort3].mode, -1);
}

void TestSwitchSettingsPortTab::frameCounterCommand()
{
    // Three slots: transmit 0, 19, 20, then receive 19, 2, 12.
    const nowData_Port_t value = PortFrameCounterCommand({0, 19, 20, 19, 2, 12}, kPort3, 3);
    QCOMPARE(value.txCounterType[kPort3][0], 0);
    // The answer lists all transmit slots first, then the receive slots. Transmit option 19
    // becomes 19 + 8 = 27 and 20 becomes 28, while 0 stays 0. Receive option 19 goes through
    // unchanged.
    QCOMPARE(value.txCounterType[kPort3][1], 27);
    QCOMPARE(value.txCounterType[kPort3][2], 28);
    QCOMPARE(value.rxCounterType[kPort3][0], 19);
    QCOMPARE(value.rxCounterType[kPort3][1], 2);
    QCOMPARE(value.rxCounterType[kPort3][2], 12);
    QCOMPARE(value.txCounterType[kPort3][3], -1);
    QCOMPARE(value.rxCounterType[kPort3][3], -1);
    // A short answer leaves the missing slots not read.
    const nowData_Port_t shortAnswer = PortFrameCounterCommand({18}, kPort3, 3);
    QCOMPARE(shortAnswer.txCounterType[kPort3][0], 26);
    QCOMPARE(shortAnswer.txCounterType[kPort3][1], -1);
    QCOMPARE(shortAnswer.rxCounterType[kPort3][0], -1);
}

void TestSwitchSettingsPortTab::optionConversions_data()
{
    // The rule column selects the function under test; a string other than class or supply falls
    // through to the tag VLAN mode conversion.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("command"); // -100: none

    QTest::newRow("PoE class option 0") << "class" << 0 << 0;
    // Options 1 and 2 jump to the command values 4 and 5, the same values row 85 shows as Class3
    // and Class4. An option outside the mapping, such as 7, is passed on as it is.
    QTest::newRow("PoE class option 1") << "class" << 1 << 4;
    QTest::newRow("PoE class option 2") << "class" << 2 << 5;
    QTest::newRow("PoE class option 7 unchanged") << "class" << 7 << 7;
    QTest::newRow("PoE supply option 0 on") << "supply" << 0 << 0;
    QTest::newRow("PoE supply option 1 off") << "supply" << 1 << 1;
    QTest::newRow("PoE supply option 3 off") << "supply" << 3 << 1;
    QTest::newRow("PoE supply no option chosen: none") << "supply" << -1 << -1;
    QTest::newRow("PoE class no option chosen: none") << "class" << -1 << -1;
    // The editor lists hybrid, access, trunk, while the stored mode counts access 0, trunk 1,
    // hybrid 2, so an option must not be written as a mode directly.
    QTest::newRow("tag mode option 0 hybrid") << "mode" << 0 << 2;
    QTest::newRow("tag mode option 1 access") << "mode" << 1 << 0;
    QTest::newRow("tag mode option 2 trunk") << "mode" << 2 << 1;
    // An option outside 0 to 2 gives an empty optional. The test maps it to -100, which no
    // conversion here returns.
    QTest::newRow("tag mode option 3 none") << "mode" << 3 << -100;
    QTest::newRow("tag mode option -1 none") << "mode" << -1 << -100;
}

void TestSwitchSettingsPortTab::optionConversions()
{
    QFETCH(QString, rule);
    QFETCH(int, option);
    QFETCH(int, command);
    if (rule == "class")
        QCOMPARE(PortPoeClassCommand(option), command);
    else if (rule == "supply")
        QCOMPARE(PortPoeSupplyCommand(option), command);
    else
        QCOMPARE(PortTagVlanModeFromOption(option).value_or(-100), command);
}

void TestSwitchSettingsPortTab::qosSpeedUnit_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("unit");

    // The argument is a speed table entry, not an editor option; the entry is the option minus 1.
    // Speeds in one unit can be combined, and the cases sit on the edges where the unit changes: 1
    // to 2, 4 to 5 and 7 to 8.
    QTest::newRow("128kbps") << 0 << 0;
    QTest::newRow("512kbps") << 1 << 0;
    QTest::newRow("1Mbps") << 2 << 1;
    QTest::newRow("10Mbps") << 4 << 1;
    QTest::newRow("50Mbps") << 5 << 2;
    QTest::newRow("300Mbps") << 7 << 2;
    QTest::newRow("540Mbps") << 8 << 3;
    QTest::newRow("beyond the table") << 9 << -2;
    // Not used and beyond the table both give -2, so a caller has to test for -1 itself before
    // treating -2 as an invalid speed.
    QTest::newRow("not used") << -1 << -2;
}

void TestSwitchSettingsPortTab::qosSpeedUnit()
{
    QFETCH(int, speed);
    QFETCH(int, unit);
    QCOMPARE(PortQosSpeedUnit(speed), unit);
}

void TestSwitchSettingsPortTab::qosCommand_data()
{
    // The answer holds the DSCP option, then the shaping option and the policing option. With
    // type15 false, one element is enough.
    QTest::addColumn<QList<int>>("answer");
    QTest::addColumn<bool>("type15");
    QTest::addColumn<Change>("others");
    QTest::addColumn<int>("lastUnitBefore");
    QTest::addColumn<bool>("refused");
    // dscpType, dscpClass, speedUnit, shapingSpeed, policingSpeed, shapingIndex, policingIndex, dscpIndex
    QTest::addColumn<QList<int>>("command");
    QTest::addColumn<int>("lastUnitAfter");

    auto set = [](std::function<void(nowData_Port_t &)> f) { return Change(f); };
    const Change none = [](nowData_Port_t &) {};

    // Shaping option 3 is speed 2 and policing option 5 is speed 4; both belong to unit 1, so the
    // command is accepted and the last unit moves from 3 to 1.
    QTest::newRow("shaping 1Mbps and policing 10Mbps share unit 1")
        << QList<int>{0, 3, 5} << true << none << 3 << false << QList<int>{0, 0, 1, 2, 4, 3, 5, 0} << 1;
    // Shaping option 2 is speed 1 in unit 0, policing option 6 is speed 5 in unit 2. One port
    // cannot mix units, so there is no command and the last unit stays 3.
    QTest::newRow("shaping 512kbps and policing 50Mbps are refused")
        << QList<int>{0, 2, 6} << true << none << 3 << true << QList<int>{} << 3;
    // With no speed in use on any port, the unit goes to 3 whatever the last one was. DSCP option
    // 2 gives class 5 - 2 = 3.
    QTest::newRow("neither used takes unit 3") << QList<int>{2, 0, 0} << true << none << 1 << false
                                               << QList<int>{1, 3, 3, -1, -1, 0, 0, 2} << 3;
    // Another port still uses shaping, so the fallback to unit 3 is not taken and the last unit,
    // 1, is sent again.
    QTest::newRow("neither used beside a port at 100Mbps keeps the last unit")
        << QList<int>{0, 0, 0} << true << set([](nowData_Port_t &d) { d.shaping[0] = 7; }) << 1 << false
        << QList<int>{0, 0, 1, -1, -1, 0, 0, 0} << 1;
    // The unit is shared by the whole switch: option 3 here needs unit 1, while policing option 6
    // on port 6 needs unit 2.
    QTest::newRow("shaping at unit 1 beside a port policing at unit 2 is refused")
        << QList<int>{0, 3, 0} << true << set([](nowData_Port_t &d) { d.policing[5] = 6; }) << 3 << true
        << QList<int>{} << 3;
    // The old shaping option 9 would need unit 3. It is about to be replaced, so the comparison
    // with other ports must skip the edited port.
    QTest::newRow("the edited port's own old speed never clashes")
        << QList<int>{0, 3, 0} << true << set([](nowData_Port_t &d) { d.shaping[kPort3] = 9; }) << 3 << false
        << QList<int>{0, 0, 1, 2, -1, 3, 0, 0} << 1;
    // The switch has 8 ports, so the scan covers indexes 0 to 7 and the option at index 8 is left
    // out.
    QTest::newRow("a port beyond the switch's ports never clashes")
        << QList<int>{0, 0, 2} << true << set([](nowData_Port_t &d) { d.shaping[8] = 9; }) << 3 << false
        << QList<int>{0, 0, 0, -1, 1, 0, 2, 0} << 0;
    // Option 10 on the other port has no unit to compare with. The request is not refused, but the
    // command carries unit -1, while the last unit still takes 1 from the new shaping speed.
    QTest::newRow("another port's unreadable shaping keeps the switch's unit")
        << QList<int>{0, 3, 0} << true << set([](nowData_Port_t &d) { d.shaping[1] = 10; }) << 3 << false
        << QList<int>{0, 0, -1, 2, -1, 3, 0, 0} << 1;
    // Option 10 turns into speed -2, distinct from -1 for not used. The unit in the command
    // becomes -1, and the last unit follows the valid policing option 5, which is unit 1.
    QTest::newRow("a shaping option beyond the table is not representable")
        << QList<int>{0, 10, 5} << true << none << 3 << false << QList<int>{0, 0, -1, -2, 4, 10, 5, 0} << 1;
    QTest::newRow("another port not read never clashes")
        << QList<int>{0, 3, 0} << true << set([](nowData_Port_t &d) { d.shaping.fill(-1); d.policing.fill(-2); })
        << 3 << false << QList<int>{0, 0, 1, 2, -1, 3, 0, 0} << 1;
    // Without type15 the speeds stay -1, their indexes stay 0, and the other port's shaping is not
    // considered. The last unit must come back unchanged.
    QTest::newRow("other models: DSCP only, the unit is never written")
        << QList<int>{1} << false << set([](nowData_Port_t &d) { d.shaping[0] = 7; }) << 2 << false
        << QList<int>{1, 4, -1, -1, -1, 0, 0, 1} << 2;
    QTest::newRow("DSCP option 4 is class 1") << QList<int>{4} << false << none << 3 << false
                                              << QList<int>{1, 1, -1, -1, -1, 0, 0, 4} << 3;
}

void TestSwitchSettingsPortTab::qosCommand()
{
    QFETCH(QList<int>, answer);
    QFETCH(bool, type15);
    QFETCH(Change, others);
    QFETCH(int, lastUnitBefore);
    QFETCH(bool, refused);
    QFETCH(QList<int>, command);
    QFETCH(int, lastUnitAfter);

    nowData_Port_t data = readRecord();
    others(data);
    int lastUnit = lastUnitBefore;
    // lastUnit is both input and output: it supplies the unit to keep and receives the new one.
    const std::optional<QosSetval_t> q = PortQosCommand(answer, type15, kPort3, 8, data, lastUnit);
    QCOMPARE(!q.has_value(), refused);
    // Checked before the early return, so refused commands are also proven to leave the last unit
    // alone.
    QCOMPARE(lastUnit, lastUnitAfter);
    if (refused)
        return;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments. The optional may be dereferenced here because refused cases have already
    // returned.
    QCOMPARE((QList<int>{q->dscpType, q->dscpClass, q->speedUnit, q->shapingSpeed, q->policingSpeed, q->shapingIndex,
                         q->policingIndex, q->dscpIndex}),
             command);
}

// Creates a core application without a GUI, so the tests need no display. The moc include after it
// supplies the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestSwitchSettingsPortTab)
#include "tst_switchsettings_porttab.moc"
