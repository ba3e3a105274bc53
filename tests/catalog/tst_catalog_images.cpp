// Picture names the catalogue builds for panels, ports and tree icons.

#include <QtTest>

#include "catalog/CAddDeviceInfoManager.h"
#include "support/OwnTestHome.h"

namespace {
// Prefix of the expected picture names. A row that expects P alone wants the folder without a file
// name, which is a different result from the empty string expected for type 68.
const QString P = QStringLiteral(":/QVZmonitor/Resources/");

CAddDeviceInfoManager *cat()
{
    return CAddDeviceInfoManager::getInstance();
}

// Casts without a range check, which lets rows pass numbers such as 68 or 69 that the catalogue
// has to refuse.
EModelNameType T(int type)
{
    return static_cast<EModelNameType>(type);
}
} // namespace

// Qt Test runs initTestCase first, then each test slot once per row that its _data partner has
// filled in. The rows carry plain numbers and the slots cast them to the enum.
class TestCatalogImages : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first row, so Enter() is done before the first cat() call of this
    // program.
    void initTestCase() { OwnTestHome::Enter(); }

    void stackNoIcon_data();
    void stackNoIcon();
    void poeClassPortIcon_data();
    void poeClassPortIcon();
    void abnormalAndWarning_data();
    void abnormalAndWarning();
    void normalIcon_data();
    void normalIcon();
    void bandwidthIcon_data();
    void bandwidthIcon();
    void panelPicture_data();
    void panelPicture();
    void treeIcon_data();
    void treeIcon();
};

// Numbers 1, 2 and 4 select their own picture, while 0 and 7 fall back to 1.png. A model without
// stacking and a type above the catalogue give an empty name even for 2, which is a valid number
// on type 33.
void TestCatalogImages::stackNoIcon_data()
{
    // Column types have to match the cells and the QFETCH types exactly, hence the u suffix on the
    // unsigned cells.
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("stackNo");
    QTest::addColumn<QString>("expected");

    QTest::newRow("stack 0 shows 1") << 33 << 0u << P + "1.png";
    QTest::newRow("stack 1") << 33 << 1u << P + "1.png";
    QTest::newRow("stack 2") << 33 << 2u << P + "2.png";
    QTest::newRow("stack 4") << 56 << 4u << P + "4.png";
    QTest::newRow("stack 7 shows 1") << 33 << 7u << P + "1.png";
    QTest::newRow("model without stacking") << 30 << 2u << QString();
    QTest::newRow("above the catalogue") << 68 << 2u << QString();
}

void TestCatalogImages::stackNoIcon()
{
    QFETCH(int, type);
    QFETCH(unsigned, stackNo);
    QTEST(cat()->getStackNoIcon(T(type), stackNo), "expected");
}

// The port kind decides first: an SFP or QSFP port, or a combo port on its fibre side, gets its
// stop picture and ignores the PoE class. Otherwise poeState picks the class, and a turned port
// adds _r. An empty name means that nothing is drawn.
void TestCatalogImages::poeClassPortIcon_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    QTest::addColumn<unsigned>("poeState");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<QString>("expected");

    // Port 3 is odd yet turned, because type 8 turns all its ports: state 4 gives class 2 and the
    // suffix _r.
    QTest::newRow("all-turned model, class 2") << 8 << 3 << 4u << 0u << P + "poe_class2_r.png";
    QTest::newRow("not supplied draws nothing") << 8 << 3 << 1u << 0u << QString();
    QTest::newRow("model without PoE tab") << 5 << 3 << 4u << 0u << QString();
    // Both combo rows use port 9 of type 24. Combo 1 hides the class that state 4 would give,
    // while combo 0 lets state 2 show as class 0.
    QTest::newRow("combo fibre side") << 24 << 9 << 4u << 1u << P + "sfp_color_stop.png";
    QTest::newRow("combo copper side, class 0") << 24 << 9 << 2u << 0u << P + "poe_class0.png";
    QTest::newRow("stopped, upright port") << 13 << 1 << 0u << 0u << P + "poe_stop.png";
    QTest::newRow("stopped, turned port") << 16 << 2 << 14u << 0u << P + "poe_stop_r.png";
    // Combo state 1 wins over the turned copper picture that port 2 of type 16 gives in the row
    // before.
    QTest::newRow("stopped with combo state 1") << 16 << 2 << 17u << 1u << P + "sfp_color_stop.png";
    QTest::newRow("class 4") << 16 << 1 << 6u << 0u << P + "poe_class4.png";
    QTest::newRow("irregular") << 16 << 1 << 15u << 0u << P + "poe_irregular.png";
    QTest::newRow("irregular turned") << 16 << 4 << 7u << 0u << P + "poe_irregular_r.png";
    // The states do not run on without a gap: 2, 3, 4 and 6 stand for classes 0, 1, 2 and 4, but
    // class 5 is 18 and class 8 is 21, with the irregular values 7 and 15 in between. 22 is past
    // the end and gives an empty name.
    QTest::newRow("class 5") << 20 << 1 << 18u << 0u << P + "poe_class5.png";
    QTest::newRow("class 8 turned") << 20 << 2 << 21u << 0u << P + "poe_class8_r.png";
    QTest::newRow("state above 21") << 20 << 1 << 22u << 0u << QString();
    QTest::newRow("stack member port 202 turned") << 46 << 202 << 3u << 0u << P + "poe_class1_r.png";
    QTest::newRow("SFP port of a PoE switch") << 46 << 13 << 3u << 0u << P + "sfp_color_stop.png";
    QTest::newRow("QSFP port of a PoE switch") << 54 << 29 << 3u << 0u << P + "qsfp28_color_stop.png";
}

// The port column is a signed int here, unlike the unsigned port columns of the other tests, so
// port cells in new rows must not carry the u suffix.
void TestCatalogImages::poeClassPortIcon()
{
    QFETCH(int, type);
    QFETCH(int, port);
    QFETCH(unsigned, poeState);
    QFETCH(unsigned, combo);
    QTEST(cat()->getPoeClassPortIcon(T(type), port, poeState, combo), "expected");
}

void TestCatalogImages::abnormalAndWarning_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<QString>("abnormal");
    QTest::addColumn<QString>("warning");

    QTest::newRow("SFP, mini") << 1 << 9u << 0u << P + "mmf_!_mini.png" << P + "sfp_!_ylw_mini.png";
    QTest::newRow("SFP, full") << 30 << 9u << 0u << P + "sfp_!.png" << P + "sfp_!_ylw.png";
    QTest::newRow("QSFP, full") << 53 << 30u << 0u << P + "qsfp28_!.png" << P + "qsfp28_!_ylw.png";
    QTest::newRow("turned, mini") << 1 << 3u << 0u << P + "abnormal_down_mini.png" << P + "abnormal_down_ylw_mini.png";
    QTest::newRow("turned, full") << 14 << 2u << 0u << P + "abnormal_down.png" << P + "abnormal_down_ylw.png";
    QTest::newRow("upright, full") << 14 << 3u << 0u << P + "abnormal_upward.png" << P + "abnormal_up_ylw.png";
    QTest::newRow("upright, mini") << 3 << 9u << 0u << P + "abnormal_upward_mini.png" << P + "abnormal_up_ylw_mini.png";
    // Port 22 of type 7 is judged by its combo state. With 0 it is a turned copper port; with 1 it
    // takes the SFP pictures, which have no turned form.
    QTest::newRow("combo copper side is turned") << 7 << 22u << 0u << P + "abnormal_down.png" << P + "abnormal_down_ylw.png";
    QTest::newRow("combo fibre side") << 7 << 22u << 1u << P + "sfp_!.png" << P + "sfp_!_ylw.png";
    QTest::newRow("above the catalogue") << 68 << 1u << 0u << QString() << QString();
}

// Both getters receive the same arguments, so a row also checks that they classify the port alike.
// If the first comparison fails, the second is not run for that row.
void TestCatalogImages::abnormalAndWarning()
{
    QFETCH(int, type);
    QFETCH(unsigned, port);
    QFETCH(unsigned, combo);
    QTEST(cat()->getAbnormalIconImageName(T(type), port, combo), "abnormal");
    QTEST(cat()->getWarningIconImageName(T(type), port, combo), "warning");
}

// A status without a picture for the port kind leaves mmf_1000_mini.png, even on full-size models
// such as type 30. Status 0 is a case of its own: copper gives the bare folder, an SFP port the
// 1000base picture.
void TestCatalogImages::normalIcon_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<unsigned>("status");
    QTest::addColumn<QString>("expected");

    QTest::newRow("link down: folder alone") << 30 << 3u << 0u << 0u << P;
    QTest::newRow("10M") << 30 << 3u << 0u << 2u << P + "link_color_10base.png";
    QTest::newRow("100M mini") << 1 << 3u << 0u << 5u << P + "link_color_100base_mini.png";
    QTest::newRow("1000M") << 30 << 3u << 0u << 6u << P + "link_color_1000base_t.png";
    QTest::newRow("2.5G") << 30 << 3u << 0u << 9u << P + "link_color_2.5gbase_t.png";
    QTest::newRow("5G mini") << 4 << 1u << 0u << 10u << P + "link_color_5gbase_t_mini.png";
    QTest::newRow("abnormal state") << 30 << 3u << 0u << 11u << P + "abnormal_upward.png";
    QTest::newRow("status 1 keeps the start name") << 30 << 3u << 0u << 1u << P + "mmf_1000_mini.png";
    QTest::newRow("status 8 on copper keeps it") << 30 << 3u << 0u << 8u << P + "mmf_1000_mini.png";
    QTest::newRow("combo copper side 10G") << 7 << 21u << 0u << 7u << P + "link_color_10gbase_t.png";
    QTest::newRow("combo fibre side 10G") << 7 << 21u << 1u << 7u << P + "sfp_color_10g.png";
    QTest::newRow("SFP 10G mini") << 1 << 9u << 0u << 7u << P + "link_color_sfp_10g_mini.png";
    QTest::newRow("SFP 25G") << 56 << 5u << 0u << 13u << P + "sfp_color_25g.png";
    // Status 13 gives sfp_color_25g.png on full-size type 56 but has no mini picture, so the start
    // name stays.
    QTest::newRow("SFP 25G mini keeps it") << 1 << 10u << 0u << 13u << P + "mmf_1000_mini.png";
    QTest::newRow("SFP link down shows 1000base") << 30 << 9u << 0u << 0u << P + "sfp_color_1000base.png";
    // Status 8 has a picture on a QSFP port, while the copper row above keeps the start name for
    // it.
    QTest::newRow("QSFP stack link") << 53 << 29u << 0u << 8u << P + "qsfp28_color_stack-link.png";
    QTest::newRow("QSFP 100G") << 53 << 30u << 0u << 16u << P + "qsfp28_color_100g.png";
    QTest::newRow("QSFP other status") << 53 << 29u << 0u << 7u << P + "mmf_1000_mini.png";
    QTest::newRow("above the catalogue") << 68 << 1u << 0u << 6u << QString();
}

void TestCatalogImages::normalIcon()
{
    QFETCH(int, type);
    QFETCH(unsigned, port);
    QFETCH(unsigned, combo);
    QFETCH(unsigned, status);
    QTEST(cat()->getNormalIconImageName(T(type), port, combo, status), "expected");
}

// Level n maps to n times 10 in the file name, so 7 gives 70. The ends differ: level 0 gives 5,
// and 11 has no picture. Status 0 gives the bare folder whatever the usage.
void TestCatalogImages::bandwidthIcon_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<int>("level");
    QTest::addColumn<unsigned>("status");
    QTest::addColumn<bool>("stackPort");
    QTest::addColumn<QString>("expected");

    QTest::newRow("SFP level 0 is 5") << 30 << 10u << 0u << 0 << 6u << false << P + "sfp_bandwidth_5.png";
    QTest::newRow("SFP level 10") << 30 << 10u << 0u << 10 << 6u << false << P + "sfp_bandwidth_100.png";
    QTest::newRow("level 11 keeps the start name") << 30 << 10u << 0u << 11 << 6u << false << P + "mmf_1000_mini.png";
    // A stack port shows the stop picture of its kind, so level 3 leaves no trace in the name.
    QTest::newRow("stack port, SFP") << 30 << 10u << 0u << 3 << 6u << true << P + "sfp_color_stop.png";
    QTest::newRow("stack port, QSFP") << 53 << 29u << 0u << 3 << 8u << true << P + "qsfp28_color_stop.png";
    QTest::newRow("turned copper") << 14 << 2u << 0u << 3 << 6u << false << P + "bandwidth_down_30.png";
    QTest::newRow("upright copper") << 14 << 3u << 0u << 7 << 6u << false << P + "bandwidth_up_70.png";
    QTest::newRow("QSFP") << 53 << 30u << 0u << 5 << 16u << false << P + "qsfp28_bandwidth_50.png";
    QTest::newRow("mini upright") << 3 << 9u << 0u << 1 << 6u << false << P + "bandwidth_up_10_mini.png";
    QTest::newRow("mini turned") << 3 << 10u << 0u << 2 << 6u << false << P + "bandwidth_down_20_mini.png";
    // Mini SFP names contain "up" although the full-size ones name no direction: compare
    // sfp_bandwidth_up_90_mini.png with sfp_bandwidth_100.png.
    QTest::newRow("mini SFP") << 3 << 17u << 0u << 9 << 6u << false << P + "sfp_bandwidth_up_90_mini.png";
    QTest::newRow("link down: folder alone") << 14 << 3u << 0u << 7 << 0u << false << P;
    // Status 11 replaces the usage picture except on a mini SFP port, which keeps the name built
    // from level 4. Copper expects the upward picture even for turned port 2, where
    // getAbnormalIconImageName returns abnormal_down.png.
    QTest::newRow("abnormal SFP full") << 30 << 9u << 0u << 4 << 11u << false << P + "sfp_!.png";
    QTest::newRow("abnormal SFP mini keeps its name") << 3 << 17u << 0u << 4 << 11u << false << P + "sfp_bandwidth_up_40_mini.png";
    QTest::newRow("abnormal copper full") << 14 << 2u << 0u << 4 << 11u << false << P + "abnormal_upward.png";
    QTest::newRow("abnormal copper mini") << 3 << 2u << 0u << 4 << 11u << false << P + "abnormal_upward_mini.png";
    QTest::newRow("combo copper side") << 7 << 22u << 0u << 6 << 6u << false << P + "bandwidth_down_60.png";
    QTest::newRow("combo fibre side") << 7 << 22u << 1u << 6 << 6u << false << P + "sfp_bandwidth_60.png";
    QTest::newRow("above the catalogue") << 68 << 1u << 0u << 3 << 6u << false << QString();
}

// The level is cast only here, so a row can carry any int, such as 11.
void TestCatalogImages::bandwidthIcon()
{
    QFETCH(int, type);
    QFETCH(unsigned, port);
    QFETCH(unsigned, combo);
    QFETCH(int, level);
    QFETCH(unsigned, status);
    QFETCH(bool, stackPort);
    QTEST(cat()->getBandwidthUsagePortIconImegeName(T(type), port, combo,
                                                    static_cast<ETrafficeVolume>(level), status,
                                                    stackPort),
          "expected");
}

// A colour matches by its beginning and without regard to letter case, so jqz512_b and JQZ522_B2
// both find a -B panel. An empty or unknown colour takes the first picture. The 6 GHz flag changes
// the result for type 65 but not for type 64.
void TestCatalogImages::panelPicture_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("sixGHz");
    QTest::addColumn<QString>("expected");

    QTest::newRow("second colour") << 58 << "JQZ512_B" << false << P + "panel_jqz512-B.png";
    QTest::newRow("colour in other letter case") << 58 << "jqz512_b" << false << P + "panel_jqz512-B.png";
    QTest::newRow("no colour: first picture") << 58 << "" << false << P + "panel_jqz512.png";
    QTest::newRow("unknown colour: first picture") << 58 << "JQZ512_R" << false << P + "panel_jqz512.png";
    QTest::newRow("name that begins with a colour") << 59 << "JQZ522_B2" << false << P + "panel_jqz522-B.png";
    QTest::newRow("6 GHz variant") << 65 << "" << true << P + "panel_jqz623_6g.png";
    QTest::newRow("6 GHz model without the flag") << 65 << "" << false << P + "panel_jqz623.png";
    QTest::newRow("flag ignored by other models") << 64 << "" << true << P + "panel_jqz622.png";
    QTest::newRow("switch") << 20 << "" << false << P + "JXQ4710P-10G.png";
    QTest::newRow("entries 1 and 2 share a panel") << 2 << "" << false << P + "panel_QVZ7-8MMF.png";
    // Types 0, 66 and 67 belong to the catalogue yet have no panel; they give an empty string like
    // 68, not the bare folder.
    QTest::newRow("terminal has no panel") << 0 << "" << false << QString();
    QTest::newRow("Dante device has no panel") << 66 << "" << false << QString();
    QTest::newRow("unknown device has no panel") << 67 << "" << false << QString();
    QTest::newRow("above the catalogue") << 68 << "" << false << QString();
}

void TestCatalogImages::panelPicture()
{
    QFETCH(int, type);
    QFETCH(QString, colour);
    QFETCH(bool, sixGHz);
    QTEST(cat()->getDetailViewIconImageName(T(type), colour, sixGHz), "expected");
}

// Models can share an icon: types 59 and 65 both use icon-jqz512.png, so renaming that resource
// touches more than one entry.
void TestCatalogImages::treeIcon_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("expected");

    // The terminal skips both the prefix and the colour: a colour is passed in, yet the expected
    // path is the plain relative one.
    QTest::newRow("terminal: icon folder, no resource prefix") << 0 << "JQZ512_B" << "icon/A00_default.png";
    QTest::newRow("Dante device") << 66 << "" << P + "icon_Dante.png";
    QTest::newRow("unknown device") << 67 << "" << P + "icon_unknowndevice.png";
    QTest::newRow("above the catalogue") << 69 << "" << QString();
    QTest::newRow("entry 1") << 1 << "" << P + "icon_qvz7-8_65x32.png";
    QTest::newRow("entry 2 differs only in its icon") << 2 << "" << P + "icon_qvz7-8MMF_65x32.png";
    QTest::newRow("second colour") << 59 << "JQZ522_B" << P + "icon-jqz512B.png";
    QTest::newRow("first colour") << 59 << "JQZ522_W" << P + "icon-jqz512.png";
    QTest::newRow("6 GHz model has one icon") << 65 << "" << P + "icon-jqz512.png";
}

// The icon getter takes no 6 GHz flag, unlike the panel getter, so type 65 has one icon for both
// variants.
void TestCatalogImages::treeIcon()
{
    QFETCH(int, type);
    QFETCH(QString, colour);
    QTEST(cat()->getConnectViewAndTreeIconImageName(T(type), colour), "expected");
}

QTEST_GUILESS_MAIN(TestCatalogImages)
#include "tst_catalog_images.moc"
