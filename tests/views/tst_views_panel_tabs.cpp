// The rules of the bandwidth-usage and PoE-feeding tabs: member blocks and label
// numbers, stack-link ports, the shown level, the bandwidth picture of a port and the
// ports the PoE passes draw.

#include "views/PanelTabRules.h"

#include <QtTest>

// QTest keeps table cells as meta-type values, so both enums must be declared here, at global
// scope, before shownLevel_data, bandwidthPicture_data and poeCopperPass_data use them as column
// types.
Q_DECLARE_METATYPE(EModelNameType)
Q_DECLARE_METATYPE(ETrafficeVolume)

namespace {

// Prepended in bandwidthPicture(), so the rows there hold bare file names while the comparison
// still covers the full resource path.
const QString kPrefix = QStringLiteral(":/QVZmonitor/Resources/");

} // namespace

// Qt Test finds the private slots through the meta-object and runs each as a test. A slot ending
// in _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once per row. The class has no members, so no test depends on another having run first.
class TestViewsPanelTabs : public QObject
{
    Q_OBJECT

private slots:
    void memberBlock_data();
    void memberBlock();
    void panelPortNumber_data();
    void panelPortNumber();
    void stackLinkPort_data();
    void stackLinkPort();
    void shownLevel_data();
    void shownLevel();
    void bandwidthPicture_data();
    void bandwidthPicture();
    void poeCopperPass_data();
    void poeCopperPass();
    // Has no _data partner, so it runs once and makes its comparisons inline.
    void poeComboPass();
};

// Blocks are 200 ports wide and end on a multiple of 200, so the rows sit on both sides of each
// edge: 200 belongs to member 0, 201 to member 1. Member 3 is open-ended, and a member outside 0
// to 3 matches nothing.
void TestViewsPanelTabs::memberBlock_data()
{
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("inBlock");
    QTest::newRow("member 0 ends at 200") << 200u << 0 << true;
    QTest::newRow("201 is not member 0's") << 201u << 0 << false;
    QTest::newRow("member 1 starts at 201") << 201u << 1 << true;
    QTest::newRow("member 1 ends at 400") << 400u << 1 << true;
    QTest::newRow("member 2 starts at 401") << 401u << 2 << true;
    QTest::newRow("member 2 ends at 600") << 600u << 2 << true;
    QTest::newRow("600 is not member 3's") << 600u << 3 << false;
    QTest::newRow("member 3 has no upper bound") << 5000u << 3 << true;
    QTest::newRow("member 4 has no port") << 1u << 4 << false;
    QTest::newRow("a negative member has no port") << 1u << -1 << false;
}

void TestViewsPanelTabs::memberBlock()
{
    QFETCH(unsigned, port);
    QFETCH(int, member);
    QFETCH(bool, inBlock);
    QCOMPARE(QvzJdgStackPortNum(port, member), inBlock);
}

// An unstacked port keeps its own number. A stacked one must first lie in the member's block and
// then becomes its remainder by 200, so 453 gives 53. Either way the result is 0, meaning no
// label, when the number exceeds the label count. Cells must have exactly the column's type, hence
// the u suffixes.
void TestViewsPanelTabs::panelPortNumber_data()
{
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<int>("member");
    QTest::addColumn<unsigned>("labels");
    QTest::addColumn<unsigned>("n");
    QTest::newRow("not stacked: port 1") << 1u << false << 0 << 52u << 1u;
    QTest::newRow("not stacked: port 52") << 52u << false << 0 << 52u << 52u;
    QTest::newRow("not stacked: no label 53") << 53u << false << 0 << 52u << 0u;
    QTest::newRow("not stacked: port 0") << 0u << false << 0 << 52u << 0u;
    QTest::newRow("not stacked: member ignored") << 5u << false << 3 << 52u << 5u;
    // The remainder by 200 would be 1 here; expecting 0 shows that the reduction applies to
    // stacked ports only.
    QTest::newRow("not stacked: 201 is not drawn") << 201u << false << 0 << 52u << 0u;
    QTest::newRow("member 2: 401 on label 1") << 401u << true << 2 << 52u << 1u;
    QTest::newRow("member 2: 453 on the 53rd label") << 453u << true << 2 << 53u << 53u;
    QTest::newRow("member 2: 453 without a 53rd label") << 453u << true << 2 << 52u << 0u;
    // 600 does belong to member 2, but its remainder is 0, which is also the value for no label,
    // so the last port of a block is never placed.
    QTest::newRow("member 2: 600 is number 0") << 600u << true << 2 << 53u << 0u;
    // 205 would reduce to label 5; the block check has to reject it first, or member 1's port
    // would show up on member 2's panel.
    QTest::newRow("member 2: member 1's port") << 205u << true << 2 << 53u << 0u;
    QTest::newRow("member 0: 200 is number 0") << 200u << true << 0 << 52u << 0u;
    QTest::newRow("member 3: 801 on label 1") << 801u << true << 3 << 52u << 1u;
    QTest::newRow("member 5: nothing") << 1u << true << 5 << 52u << 0u;
}

void TestViewsPanelTabs::panelPortNumber()
{
    QFETCH(unsigned, port);
    QFETCH(bool, stacked);
    QFETCH(int, member);
    QFETCH(unsigned, labels);
    QFETCH(unsigned, n);
    QCOMPARE(QvzPanelPortNumber(port, stacked, member, labels), n);
}

// On a stacked switch the link ports start at the second to last one: with a maximum of 28, port
// 27 is a link and 26 is not. There is no upper limit, so 40 counts too.
void TestViewsPanelTabs::stackLinkPort_data()
{
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<int>("maxPort");
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<bool>("stackLink");
    QTest::newRow("28-port member: 27") << 27u << 28 << true << true;
    QTest::newRow("28-port member: 28") << 28u << 28 << true << true;
    QTest::newRow("28-port member: 26") << 26u << 28 << true << false;
    QTest::newRow("28-port member: above the last port") << 40u << 28 << true << true;
    QTest::newRow("not stacked: 28") << 28u << 28 << false << false;
    // A maximum of 0 must give no link ports, although ports 1 and 52 both lie above it; a plain
    // comparison with the maximum would mark them all.
    QTest::newRow("maximum port 0: port 1") << 1u << 0 << true << false;
    QTest::newRow("maximum port 0: port 52") << 52u << 0 << true << false;
}

void TestViewsPanelTabs::stackLinkPort()
{
    QFETCH(unsigned, n);
    QFETCH(int, maxPort);
    QFETCH(bool, stacked);
    QFETCH(bool, stackLink);
    QCOMPARE(QvzIsStackLinkPort(n, maxPort, stacked), stackLink);
}

// The shown level is the larger of the two directions. The 3 and 7 rows come in both orders, so
// returning one fixed argument would fail.
void TestViewsPanelTabs::shownLevel_data()
{
    QTest::addColumn<ETrafficeVolume>("rx");
    QTest::addColumn<ETrafficeVolume>("tx");
    QTest::addColumn<ETrafficeVolume>("shown");
    QTest::newRow("receive 3, transmit 7") << TRAFFICE_VOLUME_3 << TRAFFICE_VOLUME_7 << TRAFFICE_VOLUME_7;
    QTest::newRow("receive 7, transmit 3") << TRAFFICE_VOLUME_7 << TRAFFICE_VOLUME_3 << TRAFFICE_VOLUME_7;
    QTest::newRow("both 0") << TRAFFICE_VOLUME_0 << TRAFFICE_VOLUME_0 << TRAFFICE_VOLUME_0;
    QTest::newRow("full and idle") << TRAFFICE_VOLUME_0 << TRAFFICE_VOLUME_10 << TRAFFICE_VOLUME_10;
    // Compared unsigned: the not-advanced marker is above every level.
    QTest::newRow("marker against 10") << TRAFFICE_VOLUME_TIME_NOT_ADVANCED << TRAFFICE_VOLUME_10
                                       << TRAFFICE_VOLUME_TIME_NOT_ADVANCED;
}

void TestViewsPanelTabs::shownLevel()
{
    QFETCH(ETrafficeVolume, rx);
    QFETCH(ETrafficeVolume, tx);
    QFETCH(ETrafficeVolume, shown);
    QCOMPARE(QvzBandwidthUsageDisplay(rx, tx), shown);
}

// The rows fix an order of precedence. A loop, a nonzero SFP receive value or a send queue value
// of 2 gives the abnormal picture; a send queue value of 1 gives the warning; a stack link then
// gets the stopped picture; only after these does the traffic level choose the file.
void TestViewsPanelTabs::bandwidthPicture_data()
{
    QTest::addColumn<EModelNameType>("model");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<unsigned>("status");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<unsigned>("sfpReceive");
    QTest::addColumn<unsigned>("qosSend");
    QTest::addColumn<ETrafficeVolume>("level");
    QTest::addColumn<bool>("stackLink");
    QTest::addColumn<QString>("picture");

    const auto m28 = MODELNAME_JXQ4810_28GT;   // SFP 25-28, even ports turned
    const auto m30 = MODELNAME_JXQ4822P_30MC;  // QSFP 29 and 30
    const auto mini = MODELNAME_QVZ7_16;       // "_mini" pictures, SFP 17 and 18
    // Level 7 becomes 70 in the file name, ten per level. The plain literal fits the QString
    // column because QtTest's overload for const char * stores a QString.
    QTest::newRow("level 7 on an upright copper port")
        << m28 << 1u << 6u << false << 0u << 0u << TRAFFICE_VOLUME_7 << false << "bandwidth_up_70.png";
    // Level 0 breaks the ten-per-level pattern: its picture ends in 5.
    QTest::newRow("level 0 on a turned port")
        << m28 << 2u << 6u << false << 0u << 0u << TRAFFICE_VOLUME_0 << false << "bandwidth_down_5.png";
    QTest::newRow("level 4 on an SFP port")
        << m28 << 25u << 7u << false << 0u << 0u << TRAFFICE_VOLUME_4 << false << "sfp_bandwidth_40.png";
    QTest::newRow("level 10 on a QSFP port")
        << m30 << 29u << 16u << false << 0u << 0u << TRAFFICE_VOLUME_10 << false << "qsfp28_bandwidth_100.png";
    QTest::newRow("small icons, copper")
        << mini << 9u << 6u << false << 0u << 0u << TRAFFICE_VOLUME_3 << false << "bandwidth_up_30_mini.png";
    QTest::newRow("small icons, SFP")
        << mini << 17u << 6u << false << 0u << 0u << TRAFFICE_VOLUME_3 << false << "sfp_bandwidth_up_30_mini.png";
    QTest::newRow("a speed without capacity moving")
        << m28 << 1u << 8u << false << 0u << 0u << TRAFFICE_VOLUME_1 << false << "bandwidth_up_10.png";
    QTest::newRow("link down: no picture")
        << m28 << 1u << 0u << false << 0u << 0u << TRAFFICE_VOLUME_5 << false << "";
    // Status is 0 here as well, yet the loop must still be drawn, so the loop has to be tested
    // before the link state ends the choice.
    QTest::newRow("link down with a loop: abnormal")
        << m28 << 1u << 0u << true << 0u << 0u << TRAFFICE_VOLUME_5 << false << "abnormal_upward.png";
    QTest::newRow("loop on a turned port")
        << m28 << 2u << 6u << true << 0u << 0u << TRAFFICE_VOLUME_5 << false << "abnormal_down.png";
    QTest::newRow("send queue over its threshold: warning")
        << m28 << 1u << 6u << false << 0u << 1u << TRAFFICE_VOLUME_5 << false << "abnormal_up_ylw.png";
    QTest::newRow("send queue at its limit: abnormal")
        << m28 << 1u << 6u << false << 0u << 2u << TRAFFICE_VOLUME_5 << false << "abnormal_upward.png";
    // Both conditions hold at once, and the abnormal picture has to win over the warning that the
    // send queue value 1 would give alone.
    QTest::newRow("SFP receive above: abnormal over the warning")
        << m28 << 1u << 6u << false << 2u << 1u << TRAFFICE_VOLUME_5 << false << "abnormal_upward.png";
    QTest::newRow("SFP receive below: abnormal")
        << m28 << 1u << 6u << false << 1u << 0u << TRAFFICE_VOLUME_5 << false << "abnormal_upward.png";
    QTest::newRow("loop wins over the warning")
        << m28 << 1u << 6u << true << 0u << 1u << TRAFFICE_VOLUME_5 << false << "abnormal_upward.png";
    // The level is 9 but does not affect the result: a stack link shows the stopped picture
    // instead of a bandwidth one.
    QTest::newRow("stack link: stopped SFP")
        << m28 << 27u << 7u << false << 0u << 0u << TRAFFICE_VOLUME_9 << true << "sfp_color_stop.png";
    QTest::newRow("stack link: stopped QSFP")
        << m30 << 29u << 8u << false << 0u << 0u << TRAFFICE_VOLUME_9 << true << "qsfp28_color_stop.png";
    // The same port with a send queue value of 1: the warning is chosen ahead of the stopped
    // picture.
    QTest::newRow("stack link warned: warning")
        << m28 << 27u << 7u << false << 0u << 1u << TRAFFICE_VOLUME_9 << true << "sfp_!_ylw.png";
}

void TestViewsPanelTabs::bandwidthPicture()
{
    QFETCH(EModelNameType, model);
    QFETCH(unsigned, port);
    QFETCH(unsigned, status);
    QFETCH(bool, loop);
    QFETCH(unsigned, sfpReceive);
    QFETCH(unsigned, qosSend);
    QFETCH(ETrafficeVolume, level);
    QFETCH(bool, stackLink);
    QFETCH(QString, picture);
    // The eighth argument is 0 for every row, so the expected pictures hold for that value.
    QCOMPARE(QvzBandwidthIconPath(model, port, status, loop, sfpReceive, qosSend, level, 0, stackLink),
             kPrefix + picture);
}

// This pass covers ports 1 to 24, minus those that the model's combo pass draws. The last column
// is the combo value handed back for placing the picture.
void TestViewsPanelTabs::poeCopperPass_data()
{
    QTest::addColumn<EModelNameType>("model");
    QTest::addColumn<unsigned>("n");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<unsigned>("placeCombo");
    // The combo value passed in is 1 but 0 comes back: on this model the copper ports are placed
    // without regard to it.
    QTest::newRow("port 1") << MODELNAME_JXQ4810P_28GT << 1u << 1u << true << 0u;
    QTest::newRow("port 24") << MODELNAME_JXQ4810P_28GT << 24u << 2u << true << 0u;
    QTest::newRow("port 25 never") << MODELNAME_JXQ4810P_28GT << 25u << 0u << false << 0u;
    QTest::newRow("port 0 never") << MODELNAME_JXQ4810P_28GT << 0u << 0u << false << 0u;
    QTest::newRow("combo port 9 of a 10NT, SFP side") << MODELNAME_JXQ4721P_10NT << 9u << 1u << true << 1u;
    QTest::newRow("combo port 10 of a 10NT, copper side") << MODELNAME_JXQ4721P_10NT << 10u << 2u << true << 2u;
    // Ports 9 and 10 of the two 10G models are listed by QvzPoeComboLabels, as poeComboPass()
    // checks; accepting them here too would draw them twice.
    QTest::newRow("JXQ4810P-10G port 9 left to the combo pass") << MODELNAME_JXQ4810P_10G << 9u << 2u << false << 0u;
    QTest::newRow("ZQJ4811P-10G port 10 left to the combo pass") << MODELNAME_ZQJ4811P_10G << 10u << 1u << false << 0u;
    QTest::newRow("JXQ4810P-10G port 17") << MODELNAME_JXQ4810P_10G << 17u << 1u << true << 1u;
    // The excluded ports depend on the model: 17 is left out here but drawn on the JXQ4810P-10G,
    // while 9 is the other way round.
    QTest::newRow("JXQ4810P-18G port 17 left to the combo pass") << MODELNAME_JXQ4810P_18G << 17u << 1u << false << 0u;
    QTest::newRow("JXQ4810P-18G port 9") << MODELNAME_JXQ4810P_18G << 9u << 2u << true << 2u;
}

void TestViewsPanelTabs::poeCopperPass()
{
    QFETCH(EModelNameType, model);
    QFETCH(unsigned, n);
    QFETCH(unsigned, combo);
    QFETCH(bool, drawn);
    QFETCH(unsigned, placeCombo);
    // 99 matches none of the expected values 0, 1 and 2, so a drawn port whose place was never
    // written fails the comparison below.
    unsigned place = 99;
    QCOMPARE(QvzPoeCopperPort(model, n, combo, &place), drawn);
    // For a port that is not drawn the place is not compared, so the 0 in those rows is only a
    // filler.
    if (drawn)
        QCOMPARE(place, placeCombo);
}

void TestViewsPanelTabs::poeComboPass()
{
    // Turns the rows into lists of integers, which QCOMPARE can compare whole, including their
    // order and count, without an equality operator for the row type.
    auto rows = [](EModelNameType model) {
        QList<QList<int>> out;
        for (const StQvzPoeComboLabel &row : QvzPoeComboLabels(model))
            out.append({row.label, row.port, static_cast<int>(row.combo)});
        return out;
    };
    // Each entry is label, port, combo value. A port appears twice, once per combo value: port 9
    // is on label 9 with value 2 and on label 11 with value 1.
    const QList<QList<int>> ten = {{9, 9, 2}, {10, 10, 2}, {11, 9, 1}, {12, 10, 1}};
    QCOMPARE(rows(MODELNAME_JXQ4810P_10G), ten);
    QCOMPARE(rows(MODELNAME_ZQJ4811P_10G), ten);
    // The parentheses around the list are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    QCOMPARE(rows(MODELNAME_JXQ4810P_18G), (QList<QList<int>>{{17, 17, 2}, {18, 18, 2}, {19, 17, 1}, {20, 18, 1}}));
    // Empty because the copper pass already draws ports 9 and 10 of this model, as the 10NT rows
    // of poeCopperPass_data() show.
    QVERIFY(rows(MODELNAME_JXQ4721P_10NT).isEmpty());
    QVERIFY(rows(MODELNAME_UNKNOWN).isEmpty());
}

// A core application is enough, since the tests compare numbers and path strings and load no
// picture. The moc file is included afterwards because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestViewsPanelTabs)
#include "tst_views_panel_tabs.moc"
