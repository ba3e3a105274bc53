// The user's labels: the setters and when they save, the upkeep after a comparison
// with the snapshot, the default model names, and the tree and message texts.

#include "RegistryFixture.h"
#include "support/SavesDone.h"

#include <QFile>
#include <QTextStream>
#include <QtTest>

using namespace RegistryTest;

namespace {

// Drives a freshly built registry through its label functions and checks two things: the entries
// it then returns, and whether the settings file appeared on disk. The file serves as the trace of
// a save: init deletes it, and several tests delete it again midway, so finding it later means
// that something was saved since. That reading holds only when SavesDone has been waited for
// first, both before deleting the file and before looking for it. The host and facade fakes in the
// fixture supply the computer's own address, the Dante switch and a hook into device requests.
QByteArray FileBytes()
{
    QFile file(CModelInfo::LabelSettingFilePath());
    // A missing file gives an empty array, so a content check on it fails as an ordinary test
    // failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists one maker for the prefix 020000. Mac(n) addresses start with it and carry n at the end,
// for example Mac(40) is 020000000028, so the registry can name their maker. An address starting
// with 0a0000 has none here.
const char kOuiFixture[] =
    "Generated: fixture\n"
    "02-00-00   (hex)\t\tExample Networks\n"
    "020000     (base 16)\t\tExample Networks\n"
    "\t\t\t\tSomewhere 1\n";

} // namespace

// Qt Test runs init and cleanup around each test function and around each row of its data
// function, so no row sees the entries of another. A function ending in _data supplies the rows
// for the slot with the same name before it.
class TestRegistryLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void labelSetterSavesOnlyRealChanges();
    void settersWithoutEntry_data();
    void settersWithoutEntry();
    void powerFlagAloneIsAChange();
    void snapshotToggle();
    void configApplyInfoStoresWhatChanged();
    void urlNullAndEmptyAreEqual();
    void upkeepRules_data();
    void upkeepRules();
    void upkeepMaker();
    void upkeepWhileASaveSortsTheList();
    void upkeepSeesChangesMadeSinceTheLast_data();
    void upkeepSeesChangesMadeSinceTheLast();
    void defaultModelNames();
    void displayTexts_data();
    void displayTexts();

private:
    // Owned here and alive only from init to cleanup. The tests hold plain references into it, so
    // nothing they start may use those after the test returns.
    std::unique_ptr<Fixture> m_f;
};

void TestRegistryLabels::initTestCase()
{
    // Set before the first fixture exists, so that every registry in this run works under the same
    // time scale.
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryLabels::init()
{
    // Deleted before the new registry is built, so that labels saved by an earlier test cannot
    // reach it.
    QFile::remove(CModelInfo::LabelSettingFilePath());
    m_f.reset(new Fixture);
    // The stream works on this array through a pointer and does not copy it, so the array has to
    // be a modifiable copy that outlives the stream.
    QByteArray oui(kOuiFixture);
    QTextStream in(&oui);
    QCOMPARE(m_f->registry->SetOuiFileData(in), 0u);
}

void TestRegistryLabels::cleanup()
{
    m_f.reset();
}

// Steps through the outcomes of one setter: same text, new text, text too long, and no entry. The
// return value reports a difference from the stored label, not that the new text was taken, which
// is why the label is read back as well.
void TestRegistryLabels::labelSetterSavesOnlyRealChanges()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(1);
    r.SetLabelSettingDefaultModelName(mac, QStringLiteral("JXQ4700-8G")); // an entry, not saved
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath()));
    // The new entry has no label yet, so a null text is no change.
    QVERIFY(!r.ChangeModelLabel(mac, QString()));
    // Waited for even though no save is expected: without it, a missing file could just mean that
    // a save had not finished yet.
    QVERIFY(SavesDone());
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath()));
    QVERIFY(r.ChangeModelLabel(mac, QStringLiteral("Stage left")));
    QVERIFY(SavesDone());
    QVERIFY(FileBytes().contains("\"Stage left\""));
    QCOMPARE(r.GetModelLabel(mac), QStringLiteral("Stage left"));

    // A text over 128 characters differs, so the file is saved, but the record keeps its label.
    QVERIFY(r.ChangeModelLabel(mac, QString(129, QLatin1Char('x'))));
    QCOMPARE(r.GetModelLabel(mac), QStringLiteral("Stage left"));
    // False here means that there is no entry to change. It is the same answer as for an unchanged
    // label, so the caller cannot tell the two apart.
    QVERIFY(!r.ChangeModelLabel(Mac(2), QStringLiteral("no entry")));
}

// The setters fall into two groups. Icon, maker and configuration info are dropped for a device
// without an entry, while the other five create one and save it.
void TestRegistryLabels::settersWithoutEntry_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<bool>("creates");
    QTest::newRow("ChangeModelIcon") << "icon" << false;
    QTest::newRow("ChangeModelMaker") << "maker" << false;
    QTest::newRow("ChangeConfigApplyInfo") << "config" << false;
    QTest::newRow("ChangeModelName") << "name" << true;
    QTest::newRow("ChangeModelPowerConsumption") << "power" << true;
    QTest::newRow("ChangeConfirmExist") << "keepalive" << true;
    QTest::newRow("ChangePoEPause") << "pause" << true;
    QTest::newRow("ChangeAccessBrowseUrl") << "url" << true;
}

void TestRegistryLabels::settersWithoutEntry()
{
    QFETCH(QString, setter);
    QFETCH(bool, creates);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(3);
    // The keys must match those of the data function. The last branch takes whatever is left, so a
    // new key without a branch of its own would run the URL setter.
    if (setter == QLatin1String("icon"))
        r.ChangeModelIcon(mac, QStringLiteral("pc.png"));
    else if (setter == QLatin1String("maker"))
        r.ChangeModelMaker(mac, QStringLiteral("Maker"));
    else if (setter == QLatin1String("config"))
        r.ChangeConfigApplyInfo(mac, {mac, QStringLiteral("2024/01/02 03:04:05"), QStringLiteral("/tmp/a.conf")});
    else if (setter == QLatin1String("name"))
        r.ChangeModelName(mac, QStringLiteral("Model"));
    else if (setter == QLatin1String("power"))
        r.ChangeModelPowerConsumption(mac, true, 12.5);
    else if (setter == QLatin1String("keepalive"))
        r.ChangeConfirmExist(mac, true);
    else if (setter == QLatin1String("pause"))
        r.ChangePoEPause(mac, true);
    else
        r.ChangeAccessBrowseUrl(mac, QStringLiteral("http://10.0.0.1/"));
    QVERIFY(SavesDone());
    // The registry starts without labels, so the size alone shows whether the setter made an
    // entry.
    QCOMPARE(r.GetModelLabelInfoList().size(), creates ? 1 : 0);
    QCOMPARE(QFile::exists(CModelInfo::LabelSettingFilePath()), creates);
    if (creates) {
        // A default entry that carries the one value given.
        const CModelLabelInfo entry = r.GetModelLabelInfoList().at(0);
        // What a default entry holds: it takes part in the snapshot, and both configuration fields
        // show a dash.
        QVERIFY(entry.GetSnapShotUse());
        QCOMPARE(entry.GetConfigApplyFile(), QStringLiteral("-"));
        QCOMPARE(entry.GetConfigApplyTime(), QStringLiteral("-"));
        // Each of these four expects a value only in the row of its own setter and the default in
        // the others, so a setter that also touched a neighbouring field would fail. In the URL
        // row all four stay at their defaults.
        QCOMPARE(entry.GetModelName(), setter == QLatin1String("name") ? QStringLiteral("Model") : QString());
        QCOMPARE(entry.GetPowerInputted(), setter == QLatin1String("power"));
        QCOMPARE(entry.GetConfirmExist(), setter == QLatin1String("keepalive"));
        QCOMPARE(entry.GetPoEPause(), setter == QLatin1String("pause"));
    }
}

// Uses the file to detect a change: it is deleted after the first save, must stay away when the
// same pair is set again, and must return when only the flag differs.
void TestRegistryLabels::powerFlagAloneIsAChange()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(4);
    r.ChangeModelPowerConsumption(mac, true, 12.5);
    // The first save must have ended before the file is deleted, or it could write the file again
    // and look like a save by the second call.
    QVERIFY(SavesDone());
    QFile::remove(CModelInfo::LabelSettingFilePath());
    r.ChangeModelPowerConsumption(mac, true, 12.5);
    QVERIFY(SavesDone());
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath()));
    r.ChangeModelPowerConsumption(mac, false, 12.5);
    QVERIFY(SavesDone());
    QVERIFY(QFile::exists(CModelInfo::LabelSettingFilePath()));
    CModelLabelInfo entry;
    r.GetModelLabelInfo(mac, entry);
    QVERIFY(!entry.GetPowerInputted());
}

// The toggle returns the new state, so a false result means that the device is now off, not that
// the call failed.
void TestRegistryLabels::snapshotToggle()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(5);
    r.SetLabelSettingDefaultModelName(mac, QString());
    QVERIFY(!r.ChangeModelSnaplShotEnable(mac)); // on → off
    QVERIFY(!r.GetSnapShotEnable(mac));
    QVERIFY(r.ChangeModelSnaplShotEnable(mac));
    QVERIFY(r.GetSnapShotEnable(mac));

    // Without an entry the device takes part; turning it off creates the entry to keep it.
    const QByteArray other = Mac(6);
    QVERIFY(r.GetSnapShotEnable(other));
    // The two toggles above may still be saving. Once they are done and the file is deleted, the
    // file found at the end can only come from the toggle of the second device.
    QVERIFY(SavesDone());
    QFile::remove(CModelInfo::LabelSettingFilePath());
    QVERIFY(!r.ChangeModelSnaplShotEnable(other));
    QVERIFY(!r.GetSnapShotEnable(other));
    QVERIFY(SavesDone());
    QVERIFY(QFile::exists(CModelInfo::LabelSettingFilePath()));

    // The all-zero address has no entry either and gets the same default answer.
    QVERIFY(r.GetSnapShotEnable(QByteArray(6, '\0')));
}

void TestRegistryLabels::configApplyInfoStoresWhatChanged()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(7);
    // The entry has to exist first, since this setter ignores a device without one.
    r.SetLabelSettingDefaultModelName(mac, QString());
    r.ChangeConfigApplyInfo(mac, {mac, QStringLiteral("2024/01/01 00:00:00"), QStringLiteral("/x/a.conf")});
    QVERIFY(SavesDone());
    QFile::remove(CModelInfo::LabelSettingFilePath());
    r.ChangeConfigApplyInfo(mac, {mac, QStringLiteral("2024/01/01 00:00:00"), QStringLiteral("/x/a.conf")});
    QVERIFY(SavesDone());
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath()));
    // Only the time differs from the stored pair. That is enough for a save, and the file path
    // must come through it unchanged.
    r.ChangeConfigApplyInfo(mac, {mac, QStringLiteral("2024/02/02 00:00:00"), QStringLiteral("/x/a.conf")});
    QVERIFY(SavesDone());
    QVERIFY(QFile::exists(CModelInfo::LabelSettingFilePath()));
    CModelLabelInfo entry;
    r.GetModelLabelInfo(mac, entry);
    QCOMPARE(entry.GetConfigApplyTime(), QStringLiteral("2024/02/02 00:00:00"));
    QCOMPARE(entry.GetConfigApplyFile(), QStringLiteral("/x/a.conf"));
}

void TestRegistryLabels::urlNullAndEmptyAreEqual()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(8);
    r.SetLabelSettingDefaultModelName(mac, QString());
    // The text is empty but not null, while the new entry holds no URL. The two count as equal, so
    // nothing is saved.
    r.ChangeAccessBrowseUrl(mac, QStringLiteral(""));
    QVERIFY(SavesDone());
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath()));
    r.ChangeAccessBrowseUrl(mac, QStringLiteral("http://a/"));
    // Clearing a real URL is a change. It is read back from memory below, so no save has to be
    // waited for.
    r.ChangeAccessBrowseUrl(mac, QString());
    CModelLabelInfo entry;
    r.GetModelLabelInfo(mac, entry);
    // Comparing with QString() would also accept an empty text that is not null, so null is asked
    // for directly.
    QVERIFY(entry.GetAccessBrowseURL().isNull());
}

// The same rules whether the rows come alone or with their numbers, as the comparison
// hands them over.
void TestRegistryLabels::upkeepRules_data()
{
    QTest::addColumn<bool>("asNumbers");
    QTest::newRow("rows") << false;
    QTest::newRow("rows with their numbers") << true;
}

// Sets the user's choices first, runs one upkeep over a small tree, then checks each device
// against its rule. The address names tell the role of each device, and the rows are ordered so
// that a state carried over from one row to the next would show.
void TestRegistryLabels::upkeepRules()
{
    QFETCH(bool, asNumbers);
    CModelInfo &r = *m_f->registry;
    const QByteArray sw = Mac(10);
    const QByteArray ap = Mac(11);
    const QByteArray wired = Mac(12);
    const QByteArray wireless = Mac(13);
    const QByteArray pc = Mac(14);
    const QByteArray next = Mac(15);
    // These two test the ends of the number form. As a number, 00a0de000016 loses its leading zero
    // byte and becomes a0de000016, and ffffffffffff is the largest value six bytes can hold. Both
    // devices must still be matched to their own entries.
    const QByteArray leadingZero = QByteArray::fromHex("00a0de000016");
    const QByteArray allOnes = QByteArray::fromHex("ffffffffffff");
    // The model names must be known before the upkeep runs, since they make one device a switch
    // and the other an access point.
    r.SetModelDataModelName(sw, QStringLiteral("JXQ4700-8G"));
    r.SetModelDataModelName(ap, QStringLiteral("JQZ512"));
    // The host now reports this address as the computer's own, which is what takes its entry out
    // of the snapshot below.
    m_f->host.ownInterface = pc;
    // The user turned the switch and the wired terminal off.
    r.ChangeModelSnaplShotEnable(sw);
    r.ChangeModelSnaplShotEnable(wired);

    const QList<CCompareMatchInfo> rows = {
        CCompareMatchInfo(QByteArray(), 0, sw, NETWORK_STATUS_OK),
        CCompareMatchInfo(sw, 1, wired, NETWORK_STATUS_OK),
        CCompareMatchInfo(sw, 2, ap, NETWORK_STATUS_OK),
        CCompareMatchInfo(ap, 0xFFFFFFFFu, wireless, NETWORK_STATUS_OK),
        CCompareMatchInfo(sw, 3, next, NETWORK_STATUS_OK), // new, right after a wireless client
        CCompareMatchInfo(sw, 4, pc, NETWORK_STATUS_OK),
        CCompareMatchInfo(sw, 5, leadingZero, NETWORK_STATUS_OK),
        CCompareMatchInfo(leadingZero, 1, allOnes, NETWORK_STATUS_OK),
    };
    // The user turned the all-ones device off too: it is found by its number.
    r.ChangeModelSnaplShotEnable(allOnes);
    // Runs parallel to the rows: the entry at each index holds the parent, device and port of the
    // row at that index, so both lists need the same order and length.
    QVector<StRowNumbers> numbers;
    for (const CCompareMatchInfo &row : rows)
        numbers.append({RecordMacValue(row.GetParentMacAddr()), RecordMacValue(row.GetMacAddr()), row.GetPortNum()});
    // The toggles above do save. They have to finish before the file is deleted, or the check that
    // the upkeep saves nothing could fail because of them.
    QVERIFY(SavesDone());
    QFile::remove(CModelInfo::LabelSettingFilePath());
    QCOMPARE(asNumbers ? r.UpdateModelLabelInfoList(rows, numbers) : r.UpdateModelLabelInfoList(rows), 0);
    QVERIFY(SavesDone());
    QVERIFY(!QFile::exists(CModelInfo::LabelSettingFilePath())); // the upkeep does not save
    QVERIFY(r.GetSnapShotEnable(sw));       // switches always take part
    QVERIFY(r.GetSnapShotEnable(ap));
    QVERIFY(!r.GetSnapShotEnable(wired));   // the user's choice stays
    QVERIFY(!r.GetSnapShotEnable(wireless)); // a wireless client does not
    QVERIFY(r.GetSnapShotEnable(next));     // every new entry starts from "takes part"
    QVERIFY(!r.GetSnapShotEnable(pc));      // nor does the computer itself
    QVERIFY(r.GetSnapShotEnable(leadingZero));
    QVERIFY(!r.GetSnapShotEnable(allOnes));
    CModelLabelInfo upkeep;
    // A default entry would show a dash as its configuration file, as settersWithoutEntry checks,
    // so an empty text tells the two kinds apart.
    r.GetModelLabelInfo(next, upkeep);
    QVERIFY(upkeep.GetConfigApplyFile().isEmpty()); // an upkeep entry, not a default one
    QVERIFY(upkeep.GetModelName().isEmpty());
}

// Covers three sources of the maker: looked up by address prefix, not found, and typed by the
// user. The upkeep fills in the first, leaves the second empty and must not replace the third.
void TestRegistryLabels::upkeepMaker()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray known = Mac(20);                   // the fixture's OUI
    const QByteArray unknown = QByteArray::fromHex("0a0000000021");
    const QByteArray typed = Mac(22);
    r.SetLabelSettingDefaultModelName(known, QString());
    // Needed before the maker is typed, because ChangeModelMaker does nothing without an entry.
    r.SetLabelSettingDefaultModelName(typed, QString());
    r.ChangeModelMaker(typed, QStringLiteral("My maker"));
    r.UpdateModelLabelInfoList({CCompareMatchInfo(QByteArray(), 0, known, NETWORK_STATUS_OK),
                                CCompareMatchInfo(QByteArray(), 0, unknown, NETWORK_STATUS_OK),
                                CCompareMatchInfo(QByteArray(), 0, typed, NETWORK_STATUS_OK)});
    CModelLabelInfo entry;
    r.GetModelLabelInfo(known, entry);
    QCOMPARE(entry.GetModelMaker(), QStringLiteral("Example Networks"));
    // The variable still holds the previous device, so a lookup that left it untouched would show
    // that device's maker and fail the next check.
    r.GetModelLabelInfo(unknown, entry);
    QCOMPARE(entry.GetModelMaker(), QString());
    r.GetModelLabelInfo(typed, entry);
    QCOMPARE(entry.GetModelMaker(), QStringLiteral("My maker"));
    // The one-row form names only the row's own entry.
    r.UpdateModelLabelInfoList({CCompareMatchInfo(Mac(23, true), 1, Mac(24), NETWORK_STATUS_OK)});
    r.GetModelLabelInfo(known, entry);
    QCOMPARE(entry.GetModelMaker(), QStringLiteral("Example Networks"));
}

// The upkeep lets go of the label list while it classifies devices; a save meanwhile
// sorts the list, and the upkeep must then find its entries again, not write to the
// places they had.
void TestRegistryLabels::upkeepWhileASaveSortsTheList()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray known = Mac(40);                               // the fixture's OUI
    const QByteArray unknown = QByteArray::fromHex("0a0000000041"); // no maker, sorted after `known`
    const QByteArray ap = Mac(42);
    // Entries made without a save stay in the order made.
    r.SetLabelSettingDefaultModelName(unknown, QString());
    // The list is now unknown, known. A save sorts it to known, unknown, since 02 comes before 0a.
    // An upkeep that wrote to the old places would give the maker of the known device to the
    // unknown one.
    r.SetLabelSettingDefaultModelName(known, QString());
    // With Dante on, the upkeep asks devices for their Dante names, and that request is the moment
    // at which the hook below steps in.
    m_f->host.danteEnabled = true;
    bool renamed = false;
    m_f->facade.SetOnCall([&](const QString &call) {
        if (call != QLatin1String("GetDanteDeviceName") || renamed)
            return;
        // Set before the label is changed, so that a further name request cannot rename and save a
        // second time.
        renamed = true;
        r.ChangeModelLabel(unknown, QStringLiteral("Renamed")); // saved, so sorted
    });
    r.UpdateModelLabelInfoList({CCompareMatchInfo(QByteArray(), 0, known, NETWORK_STATUS_OK),
                                CCompareMatchInfo(QByteArray(), 0, unknown, NETWORK_STATUS_OK),
                                CCompareMatchInfo(ap, 0xFFFFFFFFu, Mac(43), NETWORK_STATUS_OK)});
    // The hook refers to local variables of this function, so it has to be removed before they go.
    m_f->facade.SetOnCall({});
    // Without this check the test would also pass if the upkeep never made the request and no save
    // had come between.
    QVERIFY(renamed);
    CModelLabelInfo entry;
    r.GetModelLabelInfo(known, entry);
    QCOMPARE(entry.GetModelMaker(), QStringLiteral("Example Networks"));
    r.GetModelLabelInfo(unknown, entry);
    QCOMPARE(entry.GetModelMaker(), QString());
    QCOMPARE(entry.GetModelLabel(), QStringLiteral("Renamed"));
}

// An entry the upkeep has seen is changed by the user before the next upkeep, which
// must start from the entry as it is now.
void TestRegistryLabels::upkeepSeesChangesMadeSinceTheLast_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asNumbers");
    // Four changes in two forms give eight rows. The form is added to the row name because the
    // name is how a failing row is told from its twin.
    for (bool asNumbers : {false, true}) {
        const char *form = asNumbers ? " (rows with their numbers)" : "";
        QTest::addRow("a switch turned off: on again%s", form) << "snapshot use" << asNumbers;
        QTest::addRow("the maker typed away: the file's again%s", form) << "maker" << asNumbers;
        QTest::addRow("the list sorted by a save: each entry found again%s", form) << "sorted" << asNumbers;
        QTest::addRow("another device at a known place%s", form) << "another device" << asNumbers;
    }
}

// Brings the entries to a settled state with two upkeeps, makes one change from outside, runs a
// third and checks that its result fits the new state and not a remembered one.
void TestRegistryLabels::upkeepSeesChangesMadeSinceTheLast()
{
    QFETCH(QString, change);
    QFETCH(bool, asNumbers);
    CModelInfo &r = *m_f->registry;
    const QByteArray sw = Mac(50); // the fixture's OUI
    // Made before `sw`, sorted after it by a save.
    const QByteArray terminal = Mac(60);
    r.SetModelDataModelName(sw, QStringLiteral("JXQ4700-8G"));
    QList<CCompareMatchInfo> rows{CCompareMatchInfo(sw, 1, terminal, NETWORK_STATUS_OK),
                                  CCompareMatchInfo(QByteArray(), 0, sw, NETWORK_STATUS_OK)};
    // Captures the rows by reference and rebuilds the numbers on each call, so a row replaced
    // later in the test reaches the next upkeep in both forms.
    auto upkeep = [&] {
        if (!asNumbers)
            return r.UpdateModelLabelInfoList(rows);
        QVector<StRowNumbers> numbers;
        for (const CCompareMatchInfo &row : qAsConst(rows))
            numbers.append({RecordMacValue(row.GetParentMacAddr()), RecordMacValue(row.GetMacAddr()), row.GetPortNum()});
        return r.UpdateModelLabelInfoList(rows, numbers);
    };
    upkeep();
    upkeep(); // the second reads what the first did
    CModelLabelInfo entry;
    r.GetModelLabelInfo(sw, entry);
    QVERIFY(entry.GetSnapShotUse());
    QCOMPARE(entry.GetModelMaker(), QStringLiteral("Example Networks"));

    if (change == QLatin1String("snapshot use")) {
        QVERIFY(!r.ChangeModelSnaplShotEnable(sw));
        QVERIFY(!r.GetSnapShotEnable(sw));
    } else if (change == QLatin1String("maker")) {
        // A null text clears the maker. An empty maker no longer counts as the user's choice, so
        // the next upkeep fills it from the prefix again.
        r.ChangeModelMaker(sw, QString());
        r.GetModelLabelInfo(sw, entry);
        QCOMPARE(entry.GetModelMaker(), QString());
    } else if (change == QLatin1String("sorted")) {
        // The sort swaps the two entries: the terminal, Mac(60), was made first and now stands
        // after the switch, Mac(50). Marking the terminal as the computer itself then shows
        // whether the upkeep writes to the right one.
        QCOMPARE(r.SaveLabelSettingFile(), 0u);
        // Now the computer itself: its entry, and only its, leaves the snapshot.
        m_f->host.ownInterface = terminal;
    } else {
        // The first row now names a device not seen before, and that device is the computer. Its
        // new entry must be turned off, while the terminal that had this place stays on.
        rows[0] = CCompareMatchInfo(sw, 1, Mac(61), NETWORK_STATUS_OK);
        m_f->host.ownInterface = Mac(61);
    }
    upkeep();
    r.GetModelLabelInfo(sw, entry);
    QVERIFY(entry.GetSnapShotUse()); // switches always take part
    QCOMPARE(entry.GetModelMaker(), QStringLiteral("Example Networks"));
    if (change == QLatin1String("sorted"))
        QVERIFY(!r.GetSnapShotEnable(terminal));
    if (change == QLatin1String("another device")) {
        QVERIFY(r.GetSnapShotEnable(terminal));
        QVERIFY(!r.GetSnapShotEnable(Mac(61)));
    }
}

// The default name only fills a gap: it replaces an empty model name in the label but never one
// the user typed. The record keeps its own default name, so the two can differ.
void TestRegistryLabels::defaultModelNames()
{
    CModelInfo &r = *m_f->registry;
    const QByteArray user = Mac(30);
    const QByteArray empty = Mac(31);
    const QByteArray dante = Mac(32);
    r.ChangeModelName(user, QStringLiteral("Typed by the user"));
    r.SetLabelSettingDefaultModelName(user, QStringLiteral("JXQ4700-8G"));
    r.SetLabelSettingDefaultModelName(empty, QString());
    // The first call made the entry with an empty name. The second finds that gap and fills it.
    r.SetLabelSettingDefaultModelName(empty, QStringLiteral("JXQ4700-8G"));
    CModelLabelInfo entry;
    r.GetModelLabelInfo(user, entry);
    QCOMPARE(entry.GetModelName(), QStringLiteral("Typed by the user"));
    r.GetModelLabelInfo(empty, entry);
    QCOMPARE(entry.GetModelName(), QStringLiteral("JXQ4700-8G"));

    // InitLabelSettingData: the default name of every record with a label.
    r.SetLabelSettingDefaultModelName(dante, QString());
    // The device gets a name and a product type. The default name must come from the product type,
    // not from Console-1.
    r.SetDanteDeviceName(dante, QStringLiteral("Console-1"));
    r.SetDanteProductType(dante, QStringLiteral("Dante Product"));
    // The record's model is now JXQ4610-8G, so its default name follows, while the label still
    // keeps the typed text.
    r.SetModelDataModelName(user, QStringLiteral("JXQ4610-8G"));
    QCOMPARE(r.InitLabelSettingData(), 0);
    CModelDataInfo record;
    r.GetModelDataInfo(dante, record);
    QCOMPARE(record.GetDefaultName(), QStringLiteral("Dante Product"));
    r.GetModelLabelInfo(dante, entry);
    QCOMPARE(entry.GetModelName(), QStringLiteral("Dante Product"));
    r.GetModelDataInfo(user, record);
    QCOMPARE(record.GetDefaultName(), QStringLiteral("JXQ4610-8G"));
    r.GetModelLabelInfo(user, entry);
    QCOMPARE(entry.GetModelName(), QStringLiteral("Typed by the user"));
}

// The tree text is a product followed by an identifier in brackets, and the message text is that
// identifier alone. The label comes first as identifier. Without one, a switch shows its serial
// number and a Dante device its own name.
void TestRegistryLabels::displayTexts_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("dante");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("message");

    QTest::newRow("switch with label") << "JXQ4700-8G" << "S1" << "Rack 1" << false << "JXQ4700-8G (Rack 1)"
                                       << "Rack 1";
    QTest::newRow("switch with serial") << "JXQ4700-8G" << "S1" << "" << false << "JXQ4700-8G (S1)" << "S1";
    // A serial of @ counts as none, so the address in hex takes its place: Mac(40) ends in 28
    // because 40 is 0x28.
    QTest::newRow("switch with serial @") << "JXQ4700-8G" << "@" << "" << false << "JXQ4700-8G (020000000028)"
                                          << "020000000028";
    QTest::newRow("Dante device without label") << "Console-1" << "" << "" << true << "Product X (Console-1)"
                                                << "Console-1";
    QTest::newRow("Dante device with label") << "Console-1" << "" << "FOH" << true << "Product X (FOH)" << "FOH";
}

void TestRegistryLabels::displayTexts()
{
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(QString, label);
    QFETCH(bool, dante);
    QFETCH(QString, tree);
    QFETCH(QString, message);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(40);
    m_f->host.danteEnabled = dante;
    CModelDetailInfo detail;
    detail.SetSerialNumber(serial);
    r.SetModelDetailInfo(mac, detail);
    r.SetModelDataModelName(mac, model);
    if (dante) {
        r.SetDanteDeviceName(mac, model);
        r.SetDanteProductType(mac, QStringLiteral("Product X"));
    }
    // ChangeModelLabel needs an entry to write to, so one with an empty model name is made first.
    r.SetLabelSettingDefaultModelName(mac, QString());
    // The result is not checked, because it differs by row: with an empty label there is nothing
    // to change and the call returns false.
    r.ChangeModelLabel(mac, label);
    QCOMPARE(r.GetTreeLabel(mac), tree);
    QCOMPARE(r.GetMessageLabel(mac), message);
}

// Runs the tests under a core application without a window system, so nothing here may create a
// widget.
QTEST_GUILESS_MAIN(TestRegistryLabels)
#include "tst_registry_labels.moc"
