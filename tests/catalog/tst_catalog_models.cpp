// The model table and the catalogue's look-ups.

#include <QSet>
#include <QtTest>

#include "catalog/CAddDeviceInfoManager.h"
#include "support/OwnTestHome.h"

namespace {
// Asks for the shared instance on each call, so the first access happens inside a test, after
// initTestCase has run.
CAddDeviceInfoManager *cat()
{
    return CAddDeviceInfoManager::getInstance();
}

// Casts as is, so the tests can also pass 1000 or -1, which name no catalogue entry.
EModelNameType T(int type)
{
    return static_cast<EModelNameType>(type);
}

// Gives a braced list its type. In a macro such as QCOMPARE bare braces would also be split at
// their commas, while the parentheses of this call keep them together.
QList<unsigned> ports(std::initializer_list<unsigned> list)
{
    return QList<unsigned>(list);
}

// Both ends are included: range(5, 8) gives 5, 6, 7 and 8. If first is above last, the list is
// empty.
QList<unsigned> range(unsigned first, unsigned last)
{
    QList<unsigned> list;
    for (unsigned p = first; p <= last; ++p)
        list.append(p);
    return list;
}

// The ports 1..60 for which a per-port predicate holds.
template <typename Pred>
QList<unsigned> portsWhere(Pred pred)
{
    // The ports asked about do not depend on the model's port count, so a model that turns all
    // ports, such as type 8, has to expect the full 1 to 60.
    QList<unsigned> list;
    for (unsigned p = 1; p <= 60; ++p) {
        if (pred(p))
            list.append(p);
    }
    return list;
}
} // namespace

// wholeTable checks rules that hold across the entries. The data-driven slots then pin single
// models, each fed by the _data slot of the same name, and a few plain slots cover defaults, list
// copies and colours.
class TestCatalogModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OwnTestHome::Enter(); }

    void wholeTable();
    void identity_data();
    void identity();
    void portLists_data();
    void portLists();
    void poe_data();
    void poe();
    void firmware_data();
    void firmware();
    void viewOptions_data();
    void viewOptions();
    void accessPoints_data();
    void accessPoints();

    void nameLookup_data();
    void nameLookup();
    void defaultsAboveRange();
    void portPredicates_data();
    void portPredicates();
    void portListCopies();
    void energySaveString_data();
    void energySaveString();
    void colourVariants();
    void sysNameRule_data();
    void sysNameRule();
};

// Walks types 1 to 65 for what must hold for each model, then compares the position tables, then
// turns to types 0, 66 and 67, which are valid numbers without a model behind them. Adding a model
// means changing the bounds 65 and 56 and the name count.
void TestCatalogModels::wholeTable()
{
    // 65 models, each found again by its own name (1 and 2 share theirs), kinds by family.
    QSet<QString> names;
    for (int type = 1; type <= 65; ++type) {
        const QString name = cat()->getModelName(T(type));
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(type)));
        // The set drops duplicates, so its size at the end counts distinct names: 65 types less
        // the one name shared by 1 and 2 gives 64.
        names.insert(name);
        // The look-up returns the first entry with a given name, so the name of type 2 leads back
        // to 1.
        QCOMPARE(int(cat()->getModelNameType(name)), type == 2 ? 1 : type);
        // Kind 0 covers types 1 to 56 and kind 2 covers 57 to 65, so a new entry has to be placed
        // inside the range of its family.
        QCOMPARE(int(cat()->getModelType(T(type))), type <= 56 ? 0 : 2);
        QVERIFY(cat()->isPortStatusTabVisible(T(type)));
        QVERIFY(!cat()->isDanteControllerButtonVisible(T(type)));
        QVERIFY(cat()->getMaxPort(T(type)) > 0);
        // Every model is drawn: one panel picture and one icon at least.
        QVERIFY(!cat()->getDetailViewIconImageName(T(type), QString(), false).endsWith(QLatin1Char('/')));
        QVERIFY(!cat()->getConnectViewAndTreeIconImageName(T(type), QString()).endsWith(QLatin1Char('/')));
        // A model with a signature has one exactly as long as its byte range.
        const QString signature = cat()->getstrFwMagicCode(T(type));
        // The byte range is inclusive, hence the + 1: bytes 14 to 23 need a signature of 10
        // characters. Without a signature both bounds can be 0, which would work out as length 1,
        // so such models are skipped.
        if (!signature.isEmpty())
            QCOMPARE(signature.size(),
                     cat()->getFwMagicCodeEnd(T(type)) - cat()->getFwMagicCodeStart(T(type)) + 1);
    }
    QCOMPARE(names.size(), 64);

    // Port positions are wired through: shared layouts share one table.
    for (int type = 1; type <= 65; ++type)
        QVERIFY2(cat()->getPosPortTable(T(type)) != nullptr, qPrintable(QString::number(type)));
    // Compares addresses, not contents: types 15 to 19 must point at the very table of type 14, so
    // an edit to that layout moves the ports of all six.
    for (int type = 15; type <= 19; ++type)
        QCOMPARE(cat()->getPosPortTable(T(type)), cat()->getPosPortTable(T(14)));
    // Spot check of the contents, so that a table which is present but wired to the wrong model
    // shows up.
    QCOMPARE(cat()->getPosPortTable(T(32))[0][0], 140);
    QCOMPARE(cat()->getPosPortTable(T(32))[0][1], 39);

    // Terminal, Dante device and unknown device keep the initial values.
    for (int type : {0, 66, 67}) {
        // Passing checkModelType sets these three apart from numbers outside the catalogue. Their
        // values differ too: 70 W, 63 W, "disable" and true flags for arrival and pause, where
        // defaultsAboveRange expects 0, 0, an empty text and false.
        QVERIFY(cat()->checkModelType(T(type)));
        QCOMPARE(int(cat()->getModelType(T(type))), 4);
        QVERIFY(cat()->getModelName(T(type)).isEmpty());
        QCOMPARE(cat()->getDeviceCommand(T(type)), 21);
        QCOMPARE(int(cat()->getVLANIDCommand(T(type))), 3);
        QCOMPARE(cat()->getSupplyMaxValue(T(type)), 70.0f);
        QCOMPARE(cat()->getGuardSupplyValue(T(type)), 63.0f);
        QCOMPARE(cat()->getBulkFile_Rev(T(type)), QStringLiteral("disable"));
        QVERIFY(cat()->isEnableArrive(T(type)));
        QVERIFY(cat()->isEnablePoePause(T(type)));
        QVERIFY(!cat()->isPortStatusTabVisible(T(type)));
        QVERIFY(cat()->getPosPortTable(T(type)) == nullptr);
        QVERIFY(cat()->getDetailViewIconImageName(T(type), QString(), false).isEmpty());
    }
}

// In the combo column 0xFFFF means that the model has no combo ports. Otherwise the value is the
// first of them, so for type 7 the combo state starts to matter at port 21.
void TestCatalogModels::identity_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("vlanIds");
    QTest::addColumn<int>("vlanStyle");
    QTest::addColumn<int>("maxPort");
    QTest::addColumn<bool>("stack");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("frameCounters");

    QTest::newRow("QVZ8") << 4 << "QVZ8" << 5 << true << 3 << 10 << false << 0xFFFF << 0;
    QTest::newRow("JXQ4600-24G combo from 21") << 7 << "JXQ4600-24G" << 10 << false << 3 << 24 << false << 21 << 0;
    // The one row with a frame counter value other than 0, which shows that the getter reads the
    // entry and not a constant.
    QTest::newRow("JXQ4700-24G frame counters") << 15 << "JXQ4700-24G" << 0 << true << 1 << 24 << false << 0xFFFF << 5;
    QTest::newRow("JXQ4721P-10NT") << 24 << "JXQ4721P-10NT" << 19 << true << 3 << 10 << false << 9 << 0;
    QTest::newRow("JXQ4810-52GT stack") << 33 << "JXQ4810-52GT" << 12 << true << 2 << 52 << true << 0xFFFF << 0;
    QTest::newRow("JXQ4810P-18G combo from 17") << 35 << "JXQ4810P-18G" << 11 << true << 2 << 18 << false << 17 << 0;
    QTest::newRow("JXQ7720-30TCs") << 56 << "JXQ7720-30TCs" << 13 << true << 2 << 30 << true << 0xFFFF << 0;
    QTest::newRow("JQZ802 two LAN ports") << 61 << "JQZ802" << 2 << true << 0 << 2 << false << 0xFFFF << 0;
}

// QTEST needs the result to have the very type of the column, so values of another type, such as
// the quint16 combo port, are turned into int first.
void TestCatalogModels::identity()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(cat()->getModelName(T(type)), name);
    QTEST(cat()->getDeviceCommand(T(type)), "command");
    QTEST(cat()->getEnableVLANID(T(type)), "vlanIds");
    QTEST(int(cat()->getVLANIDCommand(T(type))), "vlanStyle");
    QTEST(cat()->getMaxPort(T(type)), "maxPort");
    QTEST(cat()->isStackUse(T(type)), "stack");
    QTEST(int(cat()->getStartComboPortNum(T(type))), "combo");
    QTEST(cat()->getMaxFrameCounter(T(type)), "frameCounters");
}

// The turned column comes from portsWhere and so runs up to 60, while the SFP and QSFP columns
// hold the lists exactly as the catalogue returns them, order included.
void TestCatalogModels::portLists_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<unsigned>>("sfp");
    QTest::addColumn<QList<unsigned>>("qsfp");
    QTest::addColumn<QList<unsigned>>("turned"); // of ports 1..60
    QTest::addColumn<bool>("fullSize");

    // Expected result for models that turn their ports by the even-number rule and not by a list.
    QList<unsigned> even;
    for (unsigned p = 2; p <= 60; p += 2)
        even.append(p);

    // The parentheses around the chained list are needed: without them each << would go to the
    // test row as a further cell. The result is 1 to 8, 10 and 12 to 16, so ports 9 and 11 stand
    // upright.
    QTest::newRow("QVZ7-16 mini, SFP above its port count")
        << 3 << ports({17, 18}) << QList<unsigned>()
        << (range(1, 8) << 10 << range(12, 16)) << false;
    QTest::newRow("JXQ4600-5PoE all turned") << 8 << QList<unsigned>() << QList<unsigned>() << range(1, 60) << true;
    QTest::newRow("JXQ4610-5G none turned") << 10 << QList<unsigned>() << QList<unsigned>() << QList<unsigned>() << true;
    QTest::newRow("JXQ4800-8G one SFP") << 25 << ports({9}) << QList<unsigned>() << even << true;
    QTest::newRow("JXQ7720-16TMs") << 48 << range(5, 16) << QList<unsigned>() << even << true;
    // With an explicit list parity alone says nothing: 22 and 24 are even but not listed, so they
    // stay upright.
    QTest::newRow("JXQ4720-26NT explicit turned list")
        << 50 << ports({25, 26}) << QList<unsigned>() << ports({2, 4, 6, 8, 10, 12, 14, 16, 18, 20}) << true;
    // The SFP ports 25 to 28 and the QSFP ports 29 and 30 do not overlap, and the turned list ends
    // at 24, before either of them.
    QTest::newRow("JXQ4822P-30MC QSFP") << 54 << range(25, 28) << ports({29, 30})
        << ports({2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}) << true;
    QTest::newRow("JXQ7720-30TCs") << 56 << range(5, 28) << ports({29, 30}) << ports({2, 4}) << true;
    QTest::newRow("JQZ613 all turned") << 62 << QList<unsigned>() << QList<unsigned>() << range(1, 60) << true;
}

// The getters fill a list passed by reference. Their return value is left to portListCopies.
void TestCatalogModels::portLists()
{
    QFETCH(int, type);
    QList<unsigned> sfp;
    QList<unsigned> qsfp;
    cat()->getSfpPortList(T(type), sfp);
    cat()->getQsfpPortList(T(type), qsfp);
    QTEST(sfp, "sfp");
    QTEST(qsfp, "qsfp");
    QTEST(portsWhere([&](unsigned p) { return cat()->isIconRotatePort(T(type), p); }), "turned");
    QTEST(cat()->isIconSizeNormal(T(type)), "fullSize");
}

// In the PoE rows the guard value lies 7 W below the maximum, as in 370 and 363 or 720 and 713.
// Type 4 breaks the pattern: its maximum is 0 while its guard value is 63, so one cannot be
// computed from the other.
void TestCatalogModels::poe_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("supplyType");
    QTest::addColumn<bool>("overSupplyTrap");
    QTest::addColumn<bool>("supplyDetail");
    QTest::addColumn<float>("maxW");
    QTest::addColumn<float>("guardW");
    QTest::addColumn<bool>("poeTab");
    QTest::addColumn<bool>("pauseColumn");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<QList<unsigned>>("noPausePorts"); // of ports 1..60

    QTest::newRow("QVZ8 no PoE, 0 W") << 4 << 0 << false << false << 0.0f << 63.0f << false << false << false << QList<unsigned>();
    QTest::newRow("JXQ4600-10PoE") << 9 << 1 << true << true << 70.0f << 63.0f << true << true << true << ports({10});
    QTest::newRow("JXQ4610P-8G") << 13 << 3 << true << true << 70.0f << 63.0f << true << true << true << range(5, 8);
    // With supply type 2 the PoE tab and pause are on while the over-supply trap and the supply
    // detail are off, so the latter two must not be derived from the tab.
    QTest::newRow("JXQ4700-8PoE by class setting") << 16 << 2 << false << false << 70.0f << 63.0f << true << true << true << QList<unsigned>();
    QTest::newRow("JXQ4710P-28G") << 22 << 3 << true << true << 370.0f << 363.0f << true << true << true << range(25, 28);
    QTest::newRow("JXQ4721P-10NT") << 24 << 3 << true << true << 240.0f << 233.0f << true << true << true << ports({9, 10});
    QTest::newRow("JXQ4720P-26NT") << 52 << 3 << true << true << 370.0f << 363.0f << true << true << true << ports({9, 10});
    // The pause exclusions are a list of their own: type 54 has SFP ports 25 to 28, yet excludes
    // none.
    QTest::newRow("JXQ4822P-30MC 720 W") << 54 << 3 << true << true << 720.0f << 713.0f << true << true << true << QList<unsigned>();
    QTest::newRow("JQZ502") << 57 << 0 << false << false << 70.0f << 63.0f << false << false << false << QList<unsigned>();
}

// The watt columns are float, so their cells need the f suffix; a double literal would not match
// the column type.
void TestCatalogModels::poe()
{
    QFETCH(int, type);
    QTEST(cat()->getSupplyType(T(type)), "supplyType");
    QTEST(cat()->getEnableNotifyPoeTrapOverSupply(T(type)), "overSupplyTrap");
    QTEST(cat()->getMaxSupply(T(type)), "supplyDetail");
    QTEST(cat()->getSupplyMaxValue(T(type)), "maxW");
    QTEST(cat()->getGuardSupplyValue(T(type)), "guardW");
    QTEST(cat()->isPoeTabVisible(T(type)), "poeTab");
    QTEST(cat()->isPoePauseColVisible(T(type)), "pauseColumn");
    QTEST(cat()->isEnablePoePause(T(type)), "pause");
    // The predicate is negated, so the list holds the ports that refuse a pause. Type 4 gives an
    // empty list although its model flag is off, since the port check does not look at that flag.
    QTEST(portsWhere([&](unsigned p) { return !cat()->isEnablePoePausePort(T(type), p); }), "noPausePorts");
}

// The signature length must equal last - first + 1, as in 24 - 14 + 1 = 11 for type 28; the rows
// without a signature use 0 for all positions. The bulk rule is "disable", "enable" or a revision
// text, and bulk is true for the last two.
void TestCatalogModels::firmware_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("updateType");
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<QString>("bulkRule");
    QTest::addColumn<bool>("scramble");
    QTest::addColumn<int>("signatureLength");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("revisionAt");
    QTest::addColumn<bool>("asciiRevision");

    QTest::newRow("QVZ7-8 no signature") << 1 << 1 << false << "disable" << true << 0 << 0 << 0 << 0 << false;
    QTest::newRow("QVZ8") << 4 << 1 << true << "Rev.2.03.14" << true << 4 << 0 << 3 << 12 << false;
    QTest::newRow("JXQ4600-8G") << 5 << 1 << false << "disable" << false << 10 << 14 << 23 << 30 << true;
    QTest::newRow("JXQ4600-24G signature as long as bytes 0-11")
        << 7 << 0 << false << "disable" << false << 12 << 0 << 11 << 16 << true;
    QTest::newRow("JXQ4610-16G") << 12 << 0 << false << "disable" << true << 4 << 12 << 15 << 24 << false;
    // The signature sits deep in the file, and here the revision comes before it, at 69652 against
    // 69660. Code that reads both must not rely on the order found in the other rows.
    QTest::newRow("JXQ4700-8G deep header") << 14 << 1 << false << "disable" << false << 4 << 69660 << 69663 << 69652 << false;
    QTest::newRow("JXQ4720-10NT enable") << 23 << 1 << true << "enable" << true << 4 << 0 << 3 << 12 << false;
    QTest::newRow("ZQJ4600P-5G") << 28 << 0 << false << "disable" << false << 11 << 14 << 24 << 30 << true;
    QTest::newRow("JXQ7700-28GT") << 39 << 1 << true << "Rev.4.00.24" << true << 4 << 0 << 3 << 12 << false;
    QTest::newRow("JXQ4822P-16MT") << 46 << 1 << true << "Rev.2.06.08" << true << 4 << 0 << 3 << 12 << false;
    QTest::newRow("JQZ623") << 65 << 1 << false << "disable" << false << 0 << 0 << 0 << 0 << false;
}

// The signature is compared by its length; its characters are not part of the table.
void TestCatalogModels::firmware()
{
    QFETCH(int, type);
    QTEST(cat()->getFwUpdateType(T(type)), "updateType");
    QTEST(cat()->getBulkFileFlg(T(type)), "bulk");
    QTEST(cat()->getBulkFile_Rev(T(type)), "bulkRule");
    QTEST(cat()->getchkFwSalt(T(type)), "scramble");
    QTEST(cat()->getstrFwMagicCode(T(type)).size(), "signatureLength");
    QTEST(cat()->getFwMagicCodeStart(T(type)), "first");
    QTEST(cat()->getFwMagicCodeEnd(T(type)), "last");
    QTEST(cat()->getFwRevStart(T(type)), "revisionAt");
    QTEST(cat()->getFwRevAscii(T(type)), "asciiRevision");
}

// Each digit is one getter, in the order named beside the flags column. For type 13, 10111011110
// reads: web, IP and SFP power off, the rest on. In energyKind 0 stands for the mode texts, 1 for
// the enabled texts and 2 for no text.
void TestCatalogModels::viewOptions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("flags"); // bandwidth web basic settings batch ip config arrival power keepalive sfpRx
    QTest::addColumn<int>("energyKind");

    QTest::newRow("QVZ8") << 4 << "11100111011" << 1;
    QTest::newRow("JXQ4600-5PoE") << 8 << "10101001110" << 1;
    QTest::newRow("JXQ4610P-8G settings window") << 13 << "10111011110" << 2;
    QTest::newRow("JXQ4700-8G mode texts") << 14 << "10111001010" << 0;
    QTest::newRow("JXQ4800-24G no keep-alive") << 27 << "11100111001" << 1;
    QTest::newRow("ZQJ4811P-10G no SFP power") << 44 << "11100111110" << 1;
    QTest::newRow("JXQ7720-30MC batch firmware") << 55 << "11101111011" << 1;
    QTest::newRow("JQZ512 no bandwidth") << 58 << "01100110010" << 1;
}

// Joining the eleven answers into one string makes a failed row print them all at once, and the
// position of the differing digit names the getter.
void TestCatalogModels::viewOptions()
{
    QFETCH(int, type);
    const EModelNameType t = T(type);
    // The order must stay that of the flags column; a getter put in the middle would shift the
    // digits of every row.
    const bool got[] = {cat()->isBandwidthTabVisible(t), cat()->isWebConfigButtonVisible(t),
                        cat()->isBaseConfigButtonVisible(t), cat()->isJXQ4700ConfigButtonVisible(t),
                        cat()->isFirmwareConfigVisible(t), cat()->isIpAddressConfigVisible(t),
                        cat()->getAPFileSaveApply(t), cat()->isArriveStatusColVisible(t),
                        cat()->isPowerConsumptionColVisible(t), cat()->isEnableArrive(t),
                        cat()->getStatusPortSfpRxPower(t)};
    QString flags;
    for (bool b : got)
        flags += b ? QLatin1Char('1') : QLatin1Char('0');
    QTEST(flags, "flags");

    // The energy text kind shows in which texts value 1 and 0 produce.
    QFETCH(int, energyKind);
    const QString on = cat()->getEnergySaveString(t, 1);
    // Value 1 is enough to tell the kinds apart. endsWith is used because the text begins with a
    // caption, which energySaveString checks in full.
    switch (energyKind) {
    case 0: QVERIFY(on.endsWith(QStringLiteral("エコノミーモード"))); break;
    case 1: QVERIFY(on.endsWith(QStringLiteral("有効"))); break;
    default: QVERIFY(on.isEmpty()); break;
    }
}

// In these rows two radios go together with a second 5 GHz band. Colours are a separate matter:
// type 65 has two panels, chosen by its 6 GHz flag, but reports no colours, unlike 58 and 59.
void TestCatalogModels::accessPoints_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("radios");
    QTest::addColumn<bool>("second5GHz");
    QTest::addColumn<bool>("sixGHz");
    QTest::addColumn<bool>("vcMacCheck");
    QTest::addColumn<bool>("colours");

    QTest::newRow("JQZ502") << 57 << 1 << false << false << false << false;
    QTest::newRow("JQZ512 colours") << 58 << 1 << false << false << true << true;
    QTest::newRow("JQZ522 colours") << 59 << 1 << false << false << true << true;
    QTest::newRow("JQZ613") << 62 << 2 << true << false << false << false;
    QTest::newRow("JQZ813") << 63 << 2 << true << false << true << false;
    QTest::newRow("JQZ622") << 64 << 1 << false << false << true << false;
    QTest::newRow("JQZ623 6 GHz, two panels, no colours") << 65 << 2 << true << true << true << false;
    // A valid type of another kind answers with 0 and false, so these getters can be asked without
    // checking the kind first.
    QTest::newRow("switch has no radios") << 33 << 0 << false << false << false << false;
}

void TestCatalogModels::accessPoints()
{
    QFETCH(int, type);
    QTEST(cat()->getWirelessModuleCount(T(type)), "radios");
    QTEST(cat()->getAirlinkEnable5GHz_2(T(type)), "second5GHz");
    QTEST(cat()->getAirlinkEnable6GHz(T(type)), "sixGHz");
    QTEST(cat()->getVirtualControllerMacChkFlg(T(type)), "vcMacCheck");
    QTEST(cat()->getColorInfoAvailable(T(type)), "colours");
}

// Names match as a whole and with exact letter case. Null and empty both give type 0, while a text
// that matches no model gives 67, the unknown device, so a failed look-up still returns a valid
// type.
void TestCatalogModels::nameLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");

    QTest::newRow("empty name is the terminal") << QString() << 0;
    QTest::newRow("empty, not null") << QStringLiteral("") << 0;
    QTest::newRow("JXQ4700-8G") << "JXQ4700-8G" << 14;
    QTest::newRow("shared name gives the first entry") << "QVZ7-8" << 1;
    QTest::newRow("JXQ7720-30TCs") << "JXQ7720-30TCs" << 56;
    QTest::newRow("JQZ623") << "JQZ623" << 65;
    QTest::newRow("letter case counts") << "jxq4700-8g" << 67;
    QTest::newRow("no partial match") << "JXQ4700-8" << 67;
    QTest::newRow("trailing space") << "JXQ4700-8G " << 67;
    // "None" is handled like other unmatched text and gives 67, not the terminal, which the empty
    // name gives.
    QTest::newRow("stack slot marker") << "None" << 67;
}

void TestCatalogModels::nameLookup()
{
    QFETCH(QString, name);
    QTEST(int(cat()->getModelNameType(name)), "type");
}

// Numbers outside the catalogue must give fixed defaults and no pointer. Some equal those of types
// 0, 66 and 67, such as command 21, VLAN style 3 and kind 4, but the supply values are 0 and the
// flags false. -1 has to be refused like 1000, so the range check must hold at both ends.
void TestCatalogModels::defaultsAboveRange()
{
    for (int type : {68, 69, 1000, -1}) {
        const EModelNameType t = T(type);
        QVERIFY(!cat()->checkModelType(t));
        QCOMPARE(int(cat()->getModelType(t)), 4);
        QVERIFY(cat()->getModelName(t).isEmpty());
        QCOMPARE(cat()->getMaxPort(t), 0);
        QCOMPARE(cat()->getDeviceCommand(t), 21);
        QCOMPARE(int(cat()->getVLANIDCommand(t)), 3);
        QCOMPARE(cat()->getFwUpdateType(t), 1);
        // Both sides of QCOMPARE must have the same type, hence the quint16.
        QCOMPARE(cat()->getStartComboPortNum(t), quint16(0xFFFF));
        QCOMPARE(cat()->getSupplyMaxValue(t), 0.0f);
        QCOMPARE(cat()->getGuardSupplyValue(t), 0.0f);
        QVERIFY(cat()->getBulkFile_Rev(t).isEmpty());
        QVERIFY(!cat()->isEnableArrive(t));
        QVERIFY(!cat()->isEnablePoePause(t));
        QVERIFY(!cat()->isEnablePoePausePort(t, 1));
        QVERIFY(!cat()->isSfpPort(t, 9, 1));
        QVERIFY(!cat()->isIconRotatePort(t, 2));
        QVERIFY(cat()->getEnergySaveString(t, 1).isEmpty());
        // The serial and the revision used here do give a result on a suitable type: S2B picks a
        // colour on type 58, and Rev.9.99.99 is later than the revisions in the rules tested
        // below. The refusal thus comes from the type alone.
        QVERIFY(cat()->getColorModelName(t, QStringLiteral("S2B")).isEmpty());
        QVERIFY(!cat()->getDispSysNameSetting(t, QStringLiteral("Rev.9.99.99")));
        QVERIFY(cat()->getPosPortTable(t) == nullptr);
        // Filled beforehand, so that the empty list afterwards proves that a refused type still
        // clears it.
        QList<unsigned> list = {1, 2};
        QVERIFY(!cat()->getSfpPortList(t, list));
        QVERIFY(list.isEmpty());
    }
    // Stands outside the loop because 14 is a valid type, for which this flag has to be off.
    QVERIFY(!cat()->getFactoryTestFlg(T(14)));
}

// One table serves four predicates, picked by text. The combo cell is passed on for the sfp and
// qsfp rows; the rotate and pause calls take no combo state, so it is 0 there.
void TestCatalogModels::portPredicates_data()
{
    QTest::addColumn<QString>("predicate");
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<bool>("expected");

    QTest::newRow("combo model: copper side is not SFP") << "sfp" << 7 << 21u << 0u << false;
    QTest::newRow("combo model: fibre side is SFP") << "sfp" << 7 << 21u << 1u << true;
    // State 1 is the fibre side; 2 is refused just as 0 is in the first row, so the test must be
    // for 1 and not for "not zero".
    QTest::newRow("combo model: other combo state") << "sfp" << 35 << 17u << 2u << false;
    // Without combo ports the SFP list decides alone, so state 0 does not turn port 25 into
    // copper.
    QTest::newRow("plain SFP ignores combo state") << "sfp" << 27 << 25u << 0u << true;
    QTest::newRow("JXQ7720-30TCs is no combo model") << "sfp" << 56 << 5u << 0u << true;
    // Ports of stack members carry the member in the hundreds: 209 is port 9, 202 is port 2, 430
    // is port 30 and 413 is port 13. The hundreds have to be dropped before a port is looked up in
    // a list.
    QTest::newRow("stack member port 209 is port 9") << "sfp" << 30 << 209u << 0u << true;
    QTest::newRow("copper port is not SFP") << "sfp" << 30 << 8u << 1u << false;
    QTest::newRow("QSFP port") << "qsfp" << 56 << 29u << 0u << true;
    QTest::newRow("QSFP on stack member") << "qsfp" << 53 << 430u << 0u << true;
    QTest::newRow("SFP port is not QSFP") << "qsfp" << 56 << 28u << 0u << false;
    QTest::newRow("even code: port 2") << "rotate" << 14 << 2u << 0u << true;
    QTest::newRow("even code: port 202") << "rotate" << 14 << 202u << 0u << true;
    QTest::newRow("even code: port 3") << "rotate" << 14 << 3u << 0u << false;
    QTest::newRow("all code") << "rotate" << 28 << 3u << 0u << true;
    // 12 and 14 are both even, so the two rows together show that type 49 goes by its list and not
    // by parity.
    QTest::newRow("explicit list hit") << "rotate" << 49 << 12u << 0u << true;
    QTest::newRow("explicit list miss") << "rotate" << 49 << 14u << 0u << false;
    QTest::newRow("no list") << "rotate" << 10 << 2u << 0u << false;
    QTest::newRow("PoE pause excluded port") << "pause" << 8 << 5u << 0u << false;
    QTest::newRow("PoE pause allowed port") << "pause" << 8 << 4u << 0u << true;
    QTest::newRow("PoE pause exclusion on stack member") << "pause" << 46 << 413u << 0u << false;
    QTest::newRow("PoE pause port ignores the model flag") << "pause" << 14 << 3u << 0u << true;
}

// The last branch takes any other text, so a new predicate name needs a branch of its own above
// it, or its rows would run the pause check.
void TestCatalogModels::portPredicates()
{
    QFETCH(QString, predicate);
    QFETCH(int, type);
    QFETCH(unsigned, port);
    QFETCH(unsigned, combo);
    bool result = false;
    if (predicate == QLatin1String("sfp"))
        result = cat()->isSfpPort(T(type), port, combo);
    else if (predicate == QLatin1String("qsfp"))
        result = cat()->isQsfpPort(T(type), port, combo);
    else if (predicate == QLatin1String("rotate"))
        result = cat()->isIconRotatePort(T(type), port);
    else
        result = cat()->isEnablePoePausePort(T(type), port);
    QTEST(result, "expected");
}

// The return value says whether the model has ports of that kind, and the list is replaced in
// either case: 99 and 7, put in beforehand, must be gone after a false.
void TestCatalogModels::portListCopies()
{
    QList<unsigned> list = {99};
    QVERIFY(!cat()->getSfpPortList(T(5), list));
    QVERIFY(list.isEmpty());

    QVERIFY(cat()->getSfpPortList(T(33), list));
    QCOMPARE(list, ports({49, 50, 51, 52}));
    // The caller's copy is its own: changing it leaves the catalogue as it was.
    list.clear();
    QVERIFY(cat()->isSfpPort(T(33), 49, 0));

    list = {7};
    QVERIFY(!cat()->getQsfpPortList(T(33), list));
    QVERIFY(list.isEmpty());
}

// The two text sets treat an unexpected value differently: type 14 returns the caption alone for
// 2, while type 5 returns an empty string for -1. A model without a text and the terminal give an
// empty string even for 1.
void TestCatalogModels::energySaveString_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    // The leading line break and the full-width colon belong to the compared text, so changing
    // either in the catalogue fails the rows built on this caption.
    const QString head = QStringLiteral("\n省電力機能：");
    QTest::newRow("mode texts, economy") << 14 << 1 << head + QStringLiteral("エコノミーモード");
    QTest::newRow("mode texts, normal") << 14 << 0 << head + QStringLiteral("ノーマルモード");
    QTest::newRow("mode texts, other value ends after caption") << 14 << 2 << head;
    QTest::newRow("enabled texts, on") << 5 << 1 << head + QStringLiteral("有効");
    QTest::newRow("enabled texts, off") << 5 << 0 << head + QStringLiteral("無効");
    QTest::newRow("unknown value") << 5 << -1 << QString();
    QTest::newRow("model without text") << 10 << 1 << QString();
    QTest::newRow("terminal") << 0 << 1 << QString();
}

void TestCatalogModels::energySaveString()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QTEST(cat()->getEnergySaveString(T(type), value), "expected");
}

// getColorModelName turns a serial into a colour name, and chkColorModelName tests such a name. An
// empty or unknown serial falls back to the white name; a model without colours gives an empty
// string even for a serial with a known prefix.
void TestCatalogModels::colourVariants()
{
    // Serial prefixes pick the colour; letter case of the serial does not matter.
    const QString white = cat()->getColorModelName(T(58), QString());
    QCOMPARE(white, QStringLiteral("JQZ512_W"));
    QCOMPARE(cat()->getColorModelName(T(58), QStringLiteral("ZZZ0001")), white);
    QCOMPARE(cat()->getColorModelName(T(58), QStringLiteral("S2B00123")), QStringLiteral("JQZ512_B"));
    QCOMPARE(cat()->getColorModelName(T(58), QStringLiteral("s2b00123")), QStringLiteral("JQZ512_B"));
    QCOMPARE(cat()->getColorModelName(T(59), QString()), QStringLiteral("JQZ522_W"));
    QVERIFY(cat()->getColorModelName(T(57), QStringLiteral("S2B00123")).isEmpty());
    QVERIFY(cat()->getColorModelName(T(65), QString()).isEmpty());

    // This check is strict, unlike the serial look-up: it wants the full name, the exact letter
    // case and a colour of this very model, so JQZ512_B is refused for type 59.
    QVERIFY(cat()->chkColorModelName(T(58), QStringLiteral("JQZ512_B")));
    QVERIFY(!cat()->chkColorModelName(T(58), QStringLiteral("jqz512_b")));
    QVERIFY(!cat()->chkColorModelName(T(58), QStringLiteral("JQZ512")));
    QVERIFY(!cat()->chkColorModelName(T(59), QStringLiteral("JQZ512_B")));
}

// A revision rule is met by an equal or later revision, compared from the left: 2.05.00 passes
// against 2.04.10 because 05 beats 04, though its last part is lower, and 2.04.09 fails on the
// last part. The other two rules compare nothing: "show" accepts even Rev.0.00.01 but not an empty
// text, and "hidden" refuses even Rev.9.99.99.
void TestCatalogModels::sysNameRule_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("revision");
    QTest::addColumn<bool>("shown");

    QTest::newRow("rule revision itself") << 30 << "Rev.2.04.10" << true;
    QTest::newRow("older patch") << 30 << "Rev.2.04.09" << false;
    QTest::newRow("newer minor") << 30 << "Rev.2.05.00" << true;
    QTest::newRow("empty revision") << 30 << "" << false;
    QTest::newRow("QVZ8 at its rule") << 4 << "Rev.2.03.14" << true;
    QTest::newRow("JXQ7600-10G below its rule") << 37 << "Rev.4.01.27" << false;
    QTest::newRow("show") << 17 << "Rev.0.00.01" << true;
    QTest::newRow("show needs a revision") << 17 << "" << false;
    QTest::newRow("hidden") << 14 << "Rev.9.99.99" << false;
    QTest::newRow("terminal is hidden") << 0 << "Rev.9.99.99" << false;
}

void TestCatalogModels::sysNameRule()
{
    QFETCH(int, type);
    QFETCH(QString, revision);
    QTEST(cat()->getDispSysNameSetting(T(type), revision), "shown");
}

// This macro defines main(), so the file has to be linked as a program of its own, apart from
// other tests that do the same.
QTEST_GUILESS_MAIN(TestCatalogModels)
#include "tst_catalog_models.moc"
