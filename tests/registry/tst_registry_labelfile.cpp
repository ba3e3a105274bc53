// The label-setting file: a file written and read back is the same, byte for byte
// the checked-in expected file; faulty files give their code and event and never a
// crash; a faulty file is kept aside before it is overwritten; and a program killed
// during a save leaves the old file or the new one, never a mix.

#include "RegistryFixture.h"
#include "registry/LabelSettingFile.h"
#include "common/QvzConvert.h"
#include "support/CutWrites.h"
#include "support/OwnTestHome.h"
#include "support/SavesDone.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RegistryTest;

namespace {

// Name of the environment variable that turns this same program into the saving child. main()
// tests for it with its own literal, so the two spellings must stay equal; if they differ, the
// child would run the tests instead of saving.
const QString kChildVariable = QStringLiteral("MESHLOOK_LABEL_SAVE_CHILD");

// The checked-in file is both the reference for the writer and the raw material of the damaged
// files in mutatedFilesNeverCrash, so a change to it moves both.
QByteArray Expected()
{
    return ReadAll(QStringLiteral(MESHLOOK_REGISTRY_TEST_DATA "/label_setting_expected.nml"));
}

// The labels and VLANs of the expected file, made through the registry's own setters.
void FillExpectedContent(CModelInfo &r, FakeRegistryHost &host)
{
    // The calls below and the checked-in file go together: a value changed here must be changed in
    // label_setting_expected.nml too, and in the texts that fileReadBackIsTheSame spells out.
    const QByteArray rack = Mac(0x0302);
    r.ChangeModelName(rack, QStringLiteral("JXQ4700-8G"));
    // Comma, quotes, backslash and tab are in one label on purpose. The first three must come back
    // as they were, while the tab comes back as a blank.
    r.ChangeModelLabel(rack, QStringLiteral("Rack, \"left\" \\ side\t"));
    r.ChangeModelIcon(rack, QStringLiteral("switch.png"));
    r.ChangeModelMaker(rack, QStringLiteral("Example Networks"));
    r.ChangeModelPowerConsumption(rack, true, 12.5);
    r.ChangeConfirmExist(rack, true);
    // The reader takes a pause as off when the column before it is off (the row "PoE pause needs
    // keep-alive"), so the confirm flag is set too; without it the pause would not survive the
    // read back.
    r.ChangePoEPause(rack, true);
    r.ChangeAccessBrowseUrl(rack, QStringLiteral("http://192.168.0.1/"));
    // The line feed inside the path would cut the row in two if it were written raw. It is read
    // back as a blank: "cfg,1 .conf".
    r.ChangeConfigApplyInfo(rack, {rack, QStringLiteral("2024/05/06 07:08:09"),
                                   QStringLiteral("/home/user/cfg,1\n.conf")});

    const QByteArray stage = Mac(0x0101);
    r.ChangeModelName(stage, QString());
    r.ChangeModelLabel(stage, QString::fromUtf8("ステージ"));
    r.ChangeModelSnaplShotEnable(stage);

    const QByteArray ap = Mac(0x0200, true);
    r.SetLabelSettingDefaultModelName(ap, QStringLiteral("JQZ512"));
    r.SetModelDataModelName(ap, QStringLiteral("JQZ512"));
    CModelDetailInfo detail;
    detail.SetSerialNumber(QStringLiteral("S2W0001"));
    r.SetModelDetailInfo(ap, detail);
    r.UpdateColorModelName(ap); // JQZ512_W reaches the label of the maker's own device

    // 90 is a limit value: the reader takes 90 and refuses 90.5.
    const QByteArray amp = Mac(0x0400);
    r.ChangeModelPowerConsumption(amp, true, 90.0);

    // "default" is in the host's list but not in the file, so three VLANs here give two rows. The
    // other two names bring a comma and quotes into the [VLAN_LIST] section.
    host.vlans = {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 10, QStringLiteral("Audio, main")),
                  Vlan(3, 20, QStringLiteral("Video \"B\""))};
    // In a plain function a failed QCOMPARE returns from this function only. The test that called
    // it goes on, although it is already marked as failed.
    QCOMPARE(r.SaveLabelSettingFile(), 0u);
}

// b as written: its texts' control characters are blanks in the file.
void CompareLabels(const QList<CModelLabelInfo> &a, const QList<CModelLabelInfo> &b)
{
    const auto clean = [](const QString &text) { return QVZCMN_ChangeCtrlcodeString(text); };
    // A different size returns here, which keeps the at(i) calls below within both lists.
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        const CModelLabelInfo &x = a.at(i);
        const CModelLabelInfo &y = b.at(i);
        QCOMPARE(x.GetMacAddr(), y.GetMacAddr());
        QCOMPARE(x.GetModelLabel(), clean(y.GetModelLabel()));
        QCOMPARE(x.GetModelIconFile(), clean(y.GetModelIconFile()));
        QCOMPARE(x.GetModelMaker(), clean(y.GetModelMaker()));
        QCOMPARE(x.GetModelName(), clean(y.GetModelName()));
        QCOMPARE(x.GetColorModelName(), clean(y.GetColorModelName()));
        QCOMPARE(x.GetSnapShotUse(), y.GetSnapShotUse());
        QCOMPARE(x.GetPowerInputted(), y.GetPowerInputted());
        // The number counts only when one was entered. The flags were found equal on the line
        // before, so asking x is enough.
        if (x.GetPowerInputted())
            QCOMPARE(x.GetPowerConsumption(), y.GetPowerConsumption());
        QCOMPARE(x.GetConfirmExist(), y.GetConfirmExist());
        QCOMPARE(x.GetPoEPause(), y.GetPoEPause());
        QCOMPARE(x.GetAccessBrowseURL(), clean(y.GetAccessBrowseURL()));
        QCOMPARE(x.GetConfigApplyFile(), clean(y.GetConfigApplyFile()));
        QCOMPARE(x.GetConfigApplyTime(), clean(y.GetConfigApplyTime()));
    }
}

// There is no byte order mark in this head. The reader takes files with and without one:
// readerCases puts it in front, importReplacesTheFileEvent does not.
const char kHead[] = "[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n\n";
// A whole row of eleven columns for the device that Mac(1) gives, with its line feed. The cases
// about a cut last row take that line feed off again, so it must stay the last character.
const char kRow[] = "020000000001 = \"L\", \"\", \"\", \"M\", on, \"\", off, off, \"\", \"-\", \"-\"\n";

// The child of the kill test: saves two versions of the file in turn until killed.
int RunSaveChild()
{
    OwnTestHome::Enter(); // inherited: the parent's home and data folder
    FakeRegistryHost host;
    CModelInfo registry(&host, host.Collaborators());
    // The addresses run from Mac(1) to Mac(1000), so Mac(1), whose label changes below, is one of
    // these entries and the two versions differ in that one label.
    for (int i = 0; i < 1000; ++i) // a file of some ten kilobytes: a save takes a while
        registry.SetLabelSettingDefaultModelName(Mac(i + 1), QStringLiteral("Model %1 with a longer name").arg(i));
    const QString path = CModelInfo::LabelSettingFilePath();
    const QByteArray mac = Mac(1);
    registry.ChangeModelLabel(mac, QStringLiteral("version A"));
    // ChangeModelLabel does not wait for its save. Without this wait the copy could be taken from
    // the file as it was before.
    SavesDone();
    // QFile::copy does not overwrite, and the round before has left its copies in the same folder.
    QFile::remove(path + QStringLiteral(".A"));
    QFile::copy(path, path + QStringLiteral(".A"));
    registry.ChangeModelLabel(mac, QStringLiteral("version B"));
    SavesDone();
    QFile::remove(path + QStringLiteral(".B"));
    QFile::copy(path, path + QStringLiteral(".B"));
    fputs("ready\n", stdout);
    // stdout is a pipe here and therefore buffered in blocks. Without the flush the parent would
    // wait for a line that still sits in the child.
    fflush(stdout);
    // Each finished save is told, so the parent can kill while the next one runs.
    for (int i = 0;; ++i) {
        // Version B is on disk when the loop starts, so i = 0 writes A, i = 1 writes B and so on.
        // The label has to change each time, because setting an unchanged label starts no save.
        registry.ChangeModelLabel(mac, (i % 2) ? QStringLiteral("version B") : QStringLiteral("version A"));
        // The line below is sent only after the save has ended, so a "saved" seen by the parent
        // stands for a whole file.
        SavesDone();
        fputs("saved\n", stdout);
        fflush(stdout);
    }
}

// Reads the child's lines until `count` saves were told; false after a bounded wait.
bool WaitForSaves(QProcess &child, int count)
{
    QElapsedTimer clock;
    clock.start();
    int seen = 0;
    while (seen < count) {
        // Lines already in the buffer are looked at first: waitForReadyRead waits for new data and
        // would sit out its second although a line is there.
        if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
            // The time is looked at only when a wait brought nothing, so a child that keeps
            // talking is not cut off. A child that has ended gives false at once instead of after
            // the full minute.
            if (clock.elapsed() > 60000 || child.state() != QProcess::Running)
                return false;
            continue;
        }
        // Stops as soon as the count is reached and leaves later lines unread. Half a line ends
        // the inner loop, and the outer one waits for the rest.
        while (seen < count && child.canReadLine())
            seen += child.readLine().trimmed() == "saved" ? 1 : 0;
    }
    return true;
}

} // namespace

// Qt Test runs init and cleanup around each test function, and for the data-driven ones around
// each row, so a case starts with a new registry and fake host. What a case does to the file is
// seen through CModelInfo::LabelSettingFilePath(), a static path that needs no registry. Q_OBJECT
// in a .cpp file is why the .moc file is included at the end.
class TestRegistryLabelFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writtenFileMatchesTheExpectedBytes();
    void fileReadBackIsTheSame();
    void writerLeavesOutWhatItsReaderRefuses();
    void readerCases_data();
    void readerCases();
    void fifoInPlaceOfTheFileIsNotRead();
    void mutatedFilesNeverCrash_data();
    void mutatedFilesNeverCrash();
    void faultyFileIsKeptAsideBeforeItIsOverwritten_data();
    void faultyFileIsKeptAsideBeforeItIsOverwritten();
    void vlanRowsPastTheListAreKeptAside();
    void importReplacesTheFileEvent();
    void saveThatCannotBeWrittenReportsIt();
    void saveCutShortKeepsTheOldFile();
    void concurrentSavesLeaveTheLatestList();
    void killDuringSaveLeavesOldOrNewFile();

private:
    // Owns the registry and its fake host for one case. It is empty between cases, and the kill
    // test empties it early.
    std::unique_ptr<Fixture> m_f;
    quint32 m_ouiCode = 0; // the OUI list's read code, the same for every case
};

void TestRegistryLabelFile::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
    // The OUI list next to the program is the IEEE's whole one: read once here, not
    // again beside every case's start-up read.
    FakeRegistryHost host;
    // Taken down as only the program's end takes the registry down.
    std::unique_ptr<CModelInfo, CQvzDeleteAtProgramEnd> registry(new CModelInfo(&host, host.Collaborators()));
    // The code is kept and not compared with 0: Initialize() returns this same code, and the cases
    // compare with it, so they hold whatever the result of reading the OUI list is.
    m_ouiCode = registry->ReadOuiFile();
}

void TestRegistryLabelFile::init()
{
    m_f = LabelFileFixture();
}

void TestRegistryLabelFile::cleanup()
{
    // The kill test has already emptied the pointer by then; a second reset does nothing.
    m_f.reset();
}

void TestRegistryLabelFile::writtenFileMatchesTheExpectedBytes()
{
    FillExpectedContent(*m_f->registry, m_f->host);
    const QByteArray written = ReadAll(CModelInfo::LabelSettingFilePath());
    const QByteArray expected = Expected();
    // Two empty arrays would be equal, so an expected file without content must fail here.
    QVERIFY(!expected.isEmpty());
    // Compared as text first, because a failure then prints readable lines. The byte comparison
    // after it is the strict one: decoding can hide differences such as malformed UTF-8.
    QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(expected));
    QCOMPARE(written, expected);
    QVERIFY(written.startsWith("\xEF\xBB\xBF[FORMAT]\n"));
    QVERIFY(!written.contains('\r'));
    // The default VLAN is in the host's list but gets no row of its own.
    QVERIFY(!written.contains("\"default\""));
}

void TestRegistryLabelFile::fileReadBackIsTheSame()
{
    CModelInfo &r = *m_f->registry;
    FillExpectedContent(r, m_f->host);
    // In the file's order: the registry keeps its own.
    QList<CModelLabelInfo> before = r.GetModelLabelInfoList();
    LabelSettingFile::SortByMac(before);
    const QList<vlanData_t> vlansBefore = m_f->host.vlans;
    // Emptied so that what is found afterwards can only come from the read. "default" is back as
    // well, although the file has no row for it: the read puts it in front of the file's VLANs.
    m_f->host.vlans.clear();

    QCOMPARE(r.ReadLabelSettingFile(), 0u);
    CompareLabels(r.GetModelLabelInfoList(), before);
    // The host gets the whole list in one replacement, not one call for each row.
    QCOMPARE(m_f->host.vlanReplacements, 1);
    QCOMPARE(m_f->host.vlans.size(), vlansBefore.size());
    for (int i = 0; i < vlansBefore.size(); ++i) {
        QCOMPARE(m_f->host.vlans.at(i).registNum, vlansBefore.at(i).registNum);
        QCOMPARE(m_f->host.vlans.at(i).vlanId, vlansBefore.at(i).vlanId);
        QCOMPARE(m_f->host.vlans.at(i).vlanName, vlansBefore.at(i).vlanName);
    }
    // Read without fault: rewritten at once, to the same bytes.
    QCOMPARE(ReadAll(CModelInfo::LabelSettingFilePath()), Expected());

    // Control characters came back as blanks, the escapes as the characters themselves.
    CModelLabelInfo rack;
    r.GetModelLabelInfo(Mac(0x0302), rack);
    QCOMPARE(rack.GetModelLabel(), QStringLiteral("Rack, \"left\" \\ side "));
    QCOMPARE(rack.GetConfigApplyFile(), QStringLiteral("/home/user/cfg,1 .conf"));
    CModelLabelInfo ap;
    r.GetModelLabelInfo(Mac(0x0200, true), ap);
    QCOMPARE(ap.GetModelName(), QStringLiteral("JQZ512"));
    QCOMPARE(ap.GetColorModelName(), QStringLiteral("JQZ512_W"));
}

void TestRegistryLabelFile::writerLeavesOutWhatItsReaderRefuses()
{
    CModelInfo &r = *m_f->registry;
    // The test looks only at the file: it does not matter whether the registry refuses the short
    // address or the writer skips it.
    r.ChangeModelName(QByteArray::fromHex("0102030405"), QStringLiteral("five bytes")); // not a MAC
    const QByteArray good = Mac(1);
    // Written with one decimal, 12.345 becomes "12.3". Two decimals would make the file faulty for
    // its own reader, as the row "power 12.55" shows.
    r.ChangeModelPowerConsumption(good, true, 12.345);
    // Values on both sides of the limits: registration numbers 0 and 257 lie just outside and 256
    // just inside, and the ID 10000 is one the reader refuses. One such row in the file would make
    // the reader refuse the whole VLAN list.
    m_f->host.vlans = {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 10000, QStringLiteral("too high")),
                       Vlan(0, 20, QStringLiteral("number 0")), Vlan(257, 21, QStringLiteral("number 257")),
                       Vlan(256, 22, QStringLiteral("number 256"))};
    QCOMPARE(r.SaveLabelSettingFile(), 0u);
    const QByteArray written = ReadAll(CModelInfo::LabelSettingFilePath());
    QVERIFY(!written.contains("five bytes"));
    QVERIFY(written.contains("\"12.3\""));
    QVERIFY(!written.contains("too high"));
    QVERIFY(!written.contains("number 0"));
    QVERIFY(!written.contains("number 257"));
    QVERIFY(written.contains("22 = \"number 256\", \"256\"\n"));
    // The point of the test: whatever was left out, the file must be free of faults for the
    // reader.
    QCOMPARE(r.ReadLabelSettingFile(), 0u);

    // A power that is not a number is written as not entered.
    r.ChangeModelPowerConsumption(good, true, std::nan(""));
    QVERIFY(SavesDone());
    // The pattern spans three columns, snapshot, power and confirm flag, so the empty text is
    // known to stand in the power column.
    QVERIFY(ReadAll(CModelInfo::LabelSettingFilePath()).contains("on, \"\", off"));
    QCOMPARE(r.ReadLabelSettingFile(), 0u);
}

// The codes used in the rows: 0x20000004 for no file, 0x20000005 for a head that is not accepted,
// 0x20000006 for a faulty line, 0x20000007 for a MAC that appears twice. A faulty line does not
// stop the reading, so the label count can be 1 beside an error code.
void TestRegistryLabelFile::readerCases_data()
{
    QTest::addColumn<QByteArray>("file");       // null: no file at all
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("labels");            // entries read
    QTest::addColumn<QString>("check");         // what else to look at

    const QByteArray head(kHead);
    const QByteArray user = head + "[USER_SETTING]\n";
    const QByteArray row(kRow);
    // QByteArray() is null and QByteArray("") is empty but not null. readerCases tells them apart
    // with isNull(), so the first leaves the file out and the second writes one with only the byte
    // order mark.
    QTest::newRow("no file") << QByteArray() << 0x20000004u << 0 << "";
    QTest::newRow("empty file") << QByteArray("") << 0x20000005u << 0 << "";
    QTest::newRow("truncated head") << QByteArray("[FORMAT]\nTYPE = LANMAP_LABEL_KT\n") << 0x20000005u << 0 << "";
    QTest::newRow("[FORMAT] and a blank") << QByteArray("[FORMAT] \nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n")
                                          << 0x20000005u << 0 << "";
    QTest::newRow("[format] in lower case") << QByteArray("[format]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n")
                                            << 0x20000005u << 0 << "";
    // An older type is read without fault, and the file is then written again with the current
    // type and version.
    QTest::newRow("old type, version 2.0") << QByteArray("[FORMAT]\nTYPE = LANMAP_LABEL\nVERSION = 2.0\n\n"
                                                         "[USER_SETTING]\n") + row
                                           << 0u << 1 << "rewritten";
    QTest::newRow("version without a point") << QByteArray("[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1\n")
                                             << 0x20000005u << 0 << "";
    QTest::newRow("version with letters") << QByteArray("[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.a\n")
                                          << 0x20000005u << 0 << "";
    QTest::newRow("wrong type") << QByteArray("[FORMAT]\nTYPE = OTHER\nVERSION = 1.3\n") << 0x20000005u << 0 << "";
    // The row's own line feed is cut off so that the NUL and the junk stand on the same line,
    // behind the last quote. The length 7 has to be given, because the literal would otherwise end
    // at its leading NUL.
    QTest::newRow("CRLF lines and a NUL tail") << QByteArray("[FORMAT]\r\nTYPE = LANMAP_LABEL_KT\r\nVERSION = 1.3\r\n"
                                                             "\r\n[USER_SETTING]\r\n")
                                                      + row.left(row.size() - 1) + QByteArray("\0junk\r\n", 7)
                                               << 0u << 1 << "";
    QTest::newRow("data line before any section") << head + row << 0x20000006u << 0 << "";
    QTest::newRow("line of blanks in [USER_SETTING]") << user + "   \n" + row << 0x20000006u << 1 << "";
    QTest::newRow("unquoted label, later rows read")
        << user + "020000000002 = L, \"\", \"\", \"\", on, \"\", off, off, \"\", \"-\", \"-\"\n" + row
        << 0x20000006u << 1 << "not rewritten";
    // The second row is well formed, so only the repeated address is at fault; the label "L" shows
    // that the first row wins.
    QTest::newRow("MAC twice keeps the first row")
        << user + row + "020000000001 = \"Other\", \"\", \"\", \"\", on, \"\", off, off, \"\", \"-\", \"-\"\n"
        << 0x20000007u << 1 << "label L";
    QTest::newRow("MAC with colons") << user + "02:00:00:00:00:01 = \"L\"\n" << 0x20000006u << 0 << "";
    QTest::newRow("MAC in upper case") << user + "0A0B0C0D0E0F = \"L\"\n" << 0u << 1 << "";
    // The two columns left out at the end are read as "-", the same text a full row carries there.
    QTest::newRow("nine columns") << user + "020000000001 = \"L\", \"\", \"\", \"M\", on, \"\", off, off, \"\"\n"
                                  << 0u << 1 << "config dash";
    QTest::newRow("power 12.5") << user + "020000000001 = \"\", \"\", \"\", \"\", on, \"12.5\"\n" << 0u << 1
                                << "power 12.5";
    QTest::newRow("power 90") << user + "020000000001 = \"\", \"\", \"\", \"\", on, 90\n" << 0u << 1 << "power 90";
    QTest::newRow("power 12.55") << user + "020000000001 = \"\", \"\", \"\", \"\", on, \"12.55\"\n" << 0x20000006u
                                 << 0 << "";
    QTest::newRow("power -1") << user + "020000000001 = \"\", \"\", \"\", \"\", on, \"-1\"\n" << 0x20000006u << 0
                              << "";
    QTest::newRow("power 90.5") << user + "020000000001 = \"\", \"\", \"\", \"\", on, \"90.5\"\n" << 0x20000006u
                                << 0 << "";
    QTest::newRow("power nan") << user + "020000000001 = \"\", \"\", \"\", \"\", on, \"nan\"\n" << 0x20000006u << 0
                               << "";
    QTest::newRow("PoE pause needs keep-alive") << user + "020000000001 = \"\", \"\", \"\", \"\", on, \"\", off, on\n"
                                                << 0u << 1 << "pause off";
    QTest::newRow("snapshot ON in capitals") << user + "020000000001 = \"\", \"\", \"\", \"\", ON\n" << 0u << 1 << "";
    QTest::newRow("snapshot any other word") << user + "020000000001 = \"\", \"\", \"\", \"\", yes\n" << 0x20000006u
                                             << 0 << "";
    // 129 is one character over the limit.
    QTest::newRow("label over 128 characters") << user + "020000000001 = \"" + QByteArray(129, 'x') + "\"\n"
                                               << 0x20000006u << 0 << "";
    // A fault in the VLAN section costs the VLAN list but not the label, which is still counted.
    QTest::newRow("VLAN ID 10000 keeps the window's list")
        << user + row + "\n[VLAN_LIST]\n10000 = \"big\", \"2\"\n" << 0x20000006u << 1 << "vlans kept";
    // An empty registration number takes the next one after the largest: with 5 given, "twenty"
    // gets 6.
    QTest::newRow("VLAN list read") << user + row + "\n[VLAN_LIST]\n10 = \"ten\", \"5\"\n20 = \"twenty\",\n"
                                    << 0u << 1 << "vlans read";
    // Registration numbers 1 (the default's) to 256 (the last the settings window gives).
    QTest::newRow("VLAN registration numbers 1 and 256")
        << user + row + "\n[VLAN_LIST]\n10 = \"ten\", \"1\"\n20 = \"twenty\", \"256\"\n" << 0u << 1 << "";
    // Just below and just above the range, both ends of a 32-bit integer, and a text that is no
    // number. The second row is good each time, yet it is not taken either: the list is read whole
    // or not at all.
    for (const char *number : {"0", "257", "-2147483648", "2147483647", "x"})
        QTest::addRow("VLAN registration number %s keeps the window's list", number)
            << user + row + "\n[VLAN_LIST]\n10 = \"ten\", \"" + number + "\"\n20 = \"twenty\",\n" << 0x20000006u
            << 1 << "vlans kept";
    // The largest number given is 256, so the next would be 257, which is outside the range.
    QTest::newRow("no number left after 256 keeps the window's list")
        << user + row + "\n[VLAN_LIST]\n10 = \"ten\", \"256\"\n20 = \"twenty\",\n" << 0x20000006u << 1
        << "vlans kept";
    QTest::newRow("no VLAN section: the window's list is written")
        << user + row << 0u << 1 << "rewritten with window list";
    QTest::newRow("another section") << user + row + "[OTHER]\n" << 0x20000006u << 1 << "";
    // The end of the file cuts the last row: without a line feed a row is whole only up
    // to its last column's closing quote.
    const QByteArray whole = row.left(row.size() - 1);
    QTest::newRow("last row cut after its icon") << user + row + "020000000002 = \"Stage\", \"speaker.png\", "
                                                  << 0x20000006u << 1 << "not rewritten";
    QTest::newRow("last row cut before its last column")
        << user + row + "020000000002 = \"L\", \"\", \"\", \"M\", on, \"\", off, off, \"\", \"-\""
        << 0x20000006u << 1 << "";
    // Cut by one more character, the closing quote. The address is changed to the second device,
    // or the row would also be a repeated MAC. The replace works on the cut piece only, not on the
    // text before it.
    QTest::newRow("last row cut inside its last column") << user + row + whole.left(whole.size() - 1)
                                                         .replace("000001", "000002")
                                                         << 0x20000006u << 1 << "";
    QTest::newRow("last row cut, NUL bytes after it")
        << user + row + "020000000002 = \"L\", \"\"" + QByteArray(4, '\0') << 0x20000006u << 1 << "";
    QTest::newRow("last row whole without a line feed") << user + whole << 0u << 1 << "";
    // The final quote is replaced by a backslash and a quote, which belong to the column's text.
    // The column is therefore still open at the end of the file, and the only row is lost.
    QTest::newRow("last row ends in an escaped quote")
        << user + whole.left(whole.size() - 1) + "\\\"" << 0x20000006u << 0 << "";
    // The same ending is fine when a line feed follows, as with "twenty" above. Without one the
    // number may have been cut off, so it counts as a fault.
    QTest::newRow("last VLAN row cut after its name")
        << user + row + "\n[VLAN_LIST]\n10 = \"ten\"," << 0x20000006u << 1 << "vlans kept";
    QTest::newRow("last VLAN row whole without a line feed")
        << user + row + "\n[VLAN_LIST]\n10 = \"ten\", \"5\"" << 0u << 1 << "";
    QTest::newRow("[FORMAT] again") << user + row + "[FORMAT]\n" << 0x20000006u << 1 << "";
}

void TestRegistryLabelFile::readerCases()
{
    QFETCH(QByteArray, file);
    QFETCH(quint32, code);
    QFETCH(int, labels);
    QFETCH(QString, check);
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    // A null array leaves the path without a file. All other rows get the byte order mark in
    // front.
    if (!file.isNull())
        QVERIFY(WriteAll(path, QByteArray("\xEF\xBB\xBF") + file));
    // The list the user has before the read. Its second entry, "window", is what the checks look
    // for when the file's list must not be taken.
    m_f->host.vlans = {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 30, QStringLiteral("window"))};

    QCOMPARE(r.Initialize(), static_cast<int>(m_ouiCode)); // the OUI code, whatever the label file
    // Initialize read the file; read again to look at the result code itself.
    const QByteArray afterInit = ReadAll(path);
    const int eventsAfterInit = m_f->host.network.read(m_f->host.network.events).size();
    // The event for each code: 5 gives 37, 6 gives 38, 7 gives 39. A missing file has an error
    // code but raises no event, so it maps to 0 like a good read.
    const int expectedEvent = code == 0x20000005u ? 37 : (code == 0x20000006u ? 38 : (code == 0x20000007u ? 39 : 0));
    QCOMPARE(eventsAfterInit, expectedEvent ? 1 : 0);
    if (expectedEvent) {
        const auto event = m_f->host.network.read(m_f->host.network.events).at(0);
        QCOMPARE(event.number, static_cast<unsigned>(expectedEvent));
        QCOMPARE(event.mac, QByteArray(6, '\0'));
        QCOMPARE(event.value, 11u);
    }
    const auto notes = m_f->host.network.read(m_f->host.network.notifications);
    QCOMPARE(notes.last().second, QStringLiteral("Read LabelSetting File."));

    // A faulty file was left as it is, so the second read meets the same bytes and the same code.
    // A good one may have been rewritten by Initialize and must still read as 0.
    QCOMPARE(r.ReadLabelSettingFile(), code);
    QCOMPARE(r.GetModelLabelInfoList().size(), labels);
    if (code != 0 && !file.isNull()) {
        QCOMPARE(afterInit, QByteArray("\xEF\xBB\xBF") + file); // a faulty file is not rewritten
        // Holds for faults in the label rows as well: with any fault the host's list is not
        // replaced, neither by Initialize nor by the second read.
        QCOMPARE(m_f->host.vlanReplacements, 0);
    }
    if (check == QLatin1String("rewritten"))
        QVERIFY(afterInit.contains("TYPE = LANMAP_LABEL_KT\nVERSION = 1.3"));
    if (check == QLatin1String("label L"))
        QCOMPARE(r.GetModelLabel(Mac(1)), QStringLiteral("L"));
    if (check == QLatin1String("config dash")) {
        CModelLabelInfo e;
        r.GetModelLabelInfo(Mac(1), e);
        QCOMPARE(e.GetConfigApplyFile(), QStringLiteral("-"));
        QCOMPARE(e.GetConfigApplyTime(), QStringLiteral("-"));
    }
    if (check.startsWith(QLatin1String("power "))) {
        CModelLabelInfo e;
        // The check text carries the expected value: mid(6) drops "power ", so "power 12.5" leaves
        // "12.5".
        r.GetModelLabelInfo(Mac(1), e);
        QVERIFY(e.GetPowerInputted());
        QCOMPARE(e.GetPowerConsumption(), check.mid(6).toDouble());
    }
    if (check == QLatin1String("pause off")) {
        CModelLabelInfo e;
        r.GetModelLabelInfo(Mac(1), e);
        QVERIFY(!e.GetPoEPause());
    }
    if (check == QLatin1String("vlans kept"))
        QCOMPARE(m_f->host.vlans.at(1).vlanName, QStringLiteral("window"));
    if (check == QLatin1String("vlans read")) {
        // Two rows in the file and "default" in front of them make three; "window" is gone.
        QCOMPARE(m_f->host.vlans.size(), 3);
        QCOMPARE(m_f->host.vlans.at(0).vlanName, QStringLiteral("default"));
        QCOMPARE(m_f->host.vlans.at(1).registNum, 5);
        QCOMPARE(m_f->host.vlans.at(2).registNum, 6); // no number: the next after the largest
        // The number given to "twenty" is in the file after the rewrite, so it is the same at the
        // next start.
        QVERIFY(afterInit.contains("20 = \"twenty\", \"6\""));
    }
    // Without a [VLAN_LIST] section the window's list stays and is written to the file. "default"
    // is left out, so the section begins with ID 30.
    if (check == QLatin1String("rewritten with window list"))
        QVERIFY(afterInit.contains("[VLAN_LIST]\n30 = \"window\", \"2\"\n"));
}

// The registry reads the file at start: a FIFO in its place must not block it for ever.
void TestRegistryLabelFile::fifoInPlaceOfTheFileIsNotRead()
{
    const QString path = CModelInfo::LabelSettingFilePath();
    // mkfifo fails when something already exists at the path.
    QFile::remove(path);
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    quint32 code = 0;
    // The read runs in its own thread so that the test can go on and report a block. The thread
    // writes to the local `code`, which may be read only after the wait below has ended.
    std::unique_ptr<QThread> reader(QThread::create([&] { code = m_f->registry->ReadLabelSettingFile(); }));
    reader->start();
    // The bound only tells a hang; a reader that works ends at once.
    const bool ended = reader->wait(10000);
    if (!ended) {
        // The reader waits for a writer: one that comes and goes lets it end.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Waits without a bound, because the thread still refers to locals of this function. When it
    // has already ended, this returns at once.
    reader->wait();
    // Removed before the checks: a failing check returns from the function and would leave the
    // FIFO for the cases after it.
    QFile::remove(path);
    QVERIFY2(ended, "the reader blocked on a FIFO");
    QCOMPARE(code, LabelSettingFile::kErrOpen);
}

void TestRegistryLabelFile::mutatedFilesNeverCrash_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("truncate");
    // Fixed seeds, so a failing row damages the same bytes again when it is run alone. The doubled
    // percent sign is for addRow, which takes a printf format.
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("2%% byte errors, seed %u", seed) << seed << false;
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("cut short, seed %u", seed) << seed << true;
}

void TestRegistryLabelFile::mutatedFilesNeverCrash()
{
    QFETCH(quint32, seed);
    QFETCH(bool, truncate);
    QByteArray bytes = Expected();
    QRandomGenerator random(seed);
    if (truncate) {
        // bounded() leaves out its upper end, so at least one byte is cut off and the result may
        // be empty.
        bytes.truncate(static_cast<int>(random.bounded(static_cast<quint32>(bytes.size()))));
    } else {
        // One error for every 50 bytes is the 2% of the row's name, with at least one. Fewer bytes
        // may really change, as a position can be drawn twice or get the value it had.
        const int errors = qMax(1, bytes.size() / 50);
        for (int i = 0; i < errors; ++i)
            bytes[static_cast<int>(random.bounded(static_cast<quint32>(bytes.size())))] =
                static_cast<char>(random.bounded(256u));
    }
    QVERIFY(WriteAll(CModelInfo::LabelSettingFilePath(), bytes));
    CModelInfo &r = *m_f->registry;
    const quint32 code = r.ReadLabelSettingFile();
    // Which code comes out depends on the bytes that were hit. 0x20000004 is not in the list
    // because the file does exist.
    QVERIFY2(code == 0 || code == 0x20000005u || code == 0x20000006u || code == 0x20000007u,
             qPrintable(QString::number(code, 16)));
    const unsigned bits = r.RegistLabelSettingFileEvent(code);
    // An event is reported for a fault and for nothing else.
    QCOMPARE(bits != 0, code != 0);
    // Whatever was read can be written and read back without fault.
    QCOMPARE(r.SaveLabelSettingFile(), 0u);
    QCOMPARE(r.ReadLabelSettingFile(), 0u);
}

void TestRegistryLabelFile::faultyFileIsKeptAsideBeforeItIsOverwritten_data()
{
    QTest::addColumn<QByteArray>("faulty");
    // One good row comes first, so Mac(1) exists with the label "L", and changing it to "changed"
    // is a real change that starts a save.
    const QByteArray user = QByteArray("\xEF\xBB\xBF") + kHead + "[USER_SETTING]\n" + kRow;
    QTest::newRow("unquoted row") << user + "020000000002 = unquoted\n";
    QTest::newRow("last row cut by the end of the file") << user + "020000000002 = \"Stage\", \"speaker.png\", ";
}

void TestRegistryLabelFile::faultyFileIsKeptAsideBeforeItIsOverwritten()
{
    QFETCH(QByteArray, faulty);
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    QVERIFY(WriteAll(path, faulty));
    QCOMPARE(r.ReadLabelSettingFile(), 0x20000006u);
    // Reading alone neither makes the copy nor touches the file; the copy is made by the save that
    // follows.
    QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
    QCOMPARE(ReadAll(path), faulty);
    QVERIFY(r.ChangeModelLabel(Mac(1), QStringLiteral("changed")));
    QVERIFY(SavesDone());
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), faulty);
    QVERIFY(ReadAll(path).contains("\"changed\""));
    // Only before the first rewrite: a later save leaves the copy alone.
    QVERIFY(WriteAll(path + QStringLiteral(".bad"), "kept"));
    r.ChangeModelLabel(Mac(1), QStringLiteral("again"));
    QVERIFY(SavesDone());
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("kept"));
}

// A file of 40 VLAN rows: the registered list takes the first 32 beside "default",
// and the file is written again at once with those. The rows it cannot take stay in
// "label_setting.nml.bad", whole, before that first save.
void TestRegistryLabelFile::vlanRowsPastTheListAreKeptAside()
{
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    const QByteArray fixture = ReadAll(QStringLiteral(MESHLOOK_REGISTRY_TEST_DATA "/label_setting_40_vlans.nml"));
    // Makes sure the test's input still holds the 40th row; with fewer rows nothing would be left
    // over and the test would show nothing.
    QVERIFY(fixture.contains("\n140 = \"Zone 40\", \"41\"\n"));
    QVERIFY(WriteAll(path, fixture));
    m_f->host.vlans = {Vlan(1, 1, QStringLiteral("default"))};

    QCOMPARE(r.Initialize(), static_cast<int>(m_ouiCode));
    // Read without fault: no event, the label and the first 32 VLANs taken.
    QCOMPARE(m_f->host.network.read(m_f->host.network.events).size(), 0);
    QCOMPARE(r.GetModelLabel(Mac(1)), QStringLiteral("Stage left"));
    // 32 from the file and "default". The last one taken is ID 132 with number 33, so the IDs of
    // the file begin at 101 and the numbers at 2.
    QCOMPARE(m_f->host.vlans.size(), 33);
    QCOMPARE(m_f->host.vlans.last().vlanId, 132);
    const QByteArray rewritten = ReadAll(path);
    QVERIFY(rewritten.contains("132 = \"Zone 32\", \"33\"\n"));
    QVERIFY(!rewritten.contains("133 = "));
    // The copy is made here although the read had no fault, because the rewrite drops rows 133 to
    // 140.
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), fixture);

    // Kept once: the saves after it leave the copy alone.
    QVERIFY(WriteAll(path + QStringLiteral(".bad"), "kept"));
    QVERIFY(r.ChangeModelLabel(Mac(1), QStringLiteral("changed")));
    QVERIFY(SavesDone());
    QVERIFY(ReadAll(path).contains("\"changed\""));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("kept"));
}

void TestRegistryLabelFile::importReplacesTheFileEvent()
{
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    QVERIFY(WriteAll(path, QByteArray(kHead) + "[USER_SETTING]\n" + kRow + "020000000002 = unquoted\n"));
    // LabelFileReader() gives a function that does the reading, and ImportLabelFileRead takes over
    // its result. Here the two steps simply run one after the other.
    r.ImportLabelFileRead(r.LabelFileReader()());
    FakeRegistryNetwork &net = m_f->host.network;
    const auto deleted = net.read(net.deletedEvents);
    // All three file events are deleted, whichever was set, before the new one is added. An event
    // from an earlier file therefore cannot remain beside it.
    QCOMPARE(deleted.size(), 3);
    QCOMPARE(deleted.at(0).number, 37u);
    QCOMPARE(deleted.at(1).number, 38u);
    QCOMPARE(deleted.at(2).number, 39u);
    QCOMPARE(net.read(net.events).size(), 1);
    QCOMPARE(net.read(net.events).at(0).number, 38u);
    QCOMPARE(net.read(net.networkUpdates), QList<bool>{true});
    QCOMPARE(net.read(net.notifications).last().first, 2u | 1u);

    QVERIFY(WriteAll(path, QByteArray(kHead) + "[USER_SETTING]\n" + kRow));
    r.ImportLabelFileRead(r.LabelFileReader()());
    // The fake network collects its calls, so the second import brings the count from 3 to 6,
    // while the events stay at the one from the first import.
    QCOMPARE(net.read(net.deletedEvents).size(), 6);
    QCOMPARE(net.read(net.events).size(), 1); // a good file raises no event
    QCOMPARE(r.GetModelLabel(Mac(1)), QStringLiteral("L"));
}

void TestRegistryLabelFile::saveThatCannotBeWrittenReportsIt()
{
    CModelInfo &r = *m_f->registry;
    // A directory where the file should be: no save can replace it (also as root).
    QVERIFY(QDir().mkpath(CModelInfo::LabelSettingFilePath()));
    r.SetLabelSettingDefaultModelName(Mac(1), QStringLiteral("M"));
    QCOMPARE(r.SaveLabelSettingFile(), 0x30000001u);
    // The literal has no u here, unlike the line above: QCOMPARE wants both sides to have the same
    // type, and this call returns a signed code. The value still fits an int.
    QCOMPARE(r.writeVlanIdToFile(), 0x30000001);
    QVERIFY(!r.ChangeModelLabel(Mac(1), QString())); // unchanged: no save attempted
    // The result tells that the label changed, not that it reached the disk. A failed save does
    // not take the change back.
    QVERIFY(r.ChangeModelLabel(Mac(1), QStringLiteral("kept in memory")));
    QCOMPARE(r.GetModelLabel(Mac(1)), QStringLiteral("kept in memory"));
}

// 3,000 labels (some 250 kB) on a disk that takes all but the last byte: the save is
// reported failed and the file saved before stays, byte for byte, with nothing beside it.
void TestRegistryLabelFile::saveCutShortKeepsTheOldFile()
{
    CModelInfo &r = *m_f->registry;
    FillExpectedContent(r, m_f->host);
    const QString path = CModelInfo::LabelSettingFilePath();
    const QByteArray old = ReadAll(path);
    QVERIFY(!old.isEmpty());
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // in the comparison below.
    const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
    for (int i = 0; i < 3000; ++i)
        r.SetLabelSettingDefaultModelName(Mac(0x1000 + i), QStringLiteral("Model %1 of a label file's length").arg(i));
    // Builds the same bytes in memory, from the same labels, VLANs and maker lookup, only to learn
    // the exact size the save will need.
    const QByteArray whole = LabelSettingFile::Write(r.GetModelLabelInfoList(), m_f->host.vlans,
                                                     [&r](const QByteArray &mac) { return r.GetOuiFileDataMaker(mac); });
    QVERIFY(whole.size() > 200000);
    quint32 code = 0;
    {
        // One byte less than needed, so the failure comes as late as it can, when almost all has
        // been written. The block ends the limit before the file is read and saved again.
        CFileSizeLimit limit(static_cast<rlim_t>(whole.size() - 1));
        QVERIFY(limit.IsSet());
        code = r.SaveLabelSettingFile();
    }
    QCOMPARE(code, 0x30000001u);
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), before);
    // With room again the same save is whole.
    QCOMPARE(r.SaveLabelSettingFile(), 0u);
    QCOMPARE(ReadAll(path).size(), whole.size());
}

void TestRegistryLabelFile::concurrentSavesLeaveTheLatestList()
{
    CModelInfo &r = *m_f->registry;
    // Four writers change labels of their own devices and save; whatever the order,
    // the file written last holds every change made before it.
    QList<QThread *> writers;
    for (int w = 0; w < 4; ++w) {
        writers.append(QThread::create([&r, w]() {
            // Each writer has its own addresses: writer 0 uses Mac(100) to Mac(124), writer 3
            // Mac(400) to Mac(424). Nothing overlaps, so all 4 times 25 entries must be there at
            // the end.
            for (int i = 0; i < 25; ++i)
                r.ChangeModelName(Mac(100 + w * 100 + i), QStringLiteral("writer %1 entry %2").arg(w).arg(i));
        }));
        writers.last()->start();
    }
    for (QThread *writer : writers) {
        // A QThread must have finished before it is deleted; deleting a running one ends the
        // program.
        QVERIFY(writer->wait(60000));
        delete writer;
    }
    QVERIFY(SavesDone());
    // Copied before the read, which fills the registry from the file. Taken after it, the list
    // would be compared with itself.
    QList<CModelLabelInfo> memory = r.GetModelLabelInfoList();
    QCOMPARE(memory.size(), 100);
    LabelSettingFile::SortByMac(memory);
    QCOMPARE(r.ReadLabelSettingFile(), 0u);
    CompareLabels(r.GetModelLabelInfoList(), memory);
}

void TestRegistryLabelFile::killDuringSaveLeavesOldOrNewFile()
{
    const QString path = CModelInfo::LabelSettingFilePath();
    m_f.reset(); // the child writes the same data folder
    int sawA = 0;
    int sawB = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child is this same program, started without arguments; only the variable tells
        // main() to save instead of running the tests.
        env.insert(kChildVariable, QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 60000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        // Killed after a few whole saves, in the middle of the next one; the first round
        // kills before any save of the loop has finished.
        QVERIFY(WaitForSaves(child, round == 0 ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(1u, 4u))));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // The file is read only when the child is gone, so no write can still change it between
        // the reads.
        QVERIFY(child.waitForFinished(10000));
        const QByteArray now = ReadAll(path);
        const QByteArray a = ReadAll(path + QStringLiteral(".A"));
        const QByteArray b = ReadAll(path + QStringLiteral(".B"));
        // Without this check the next one could pass for nothing: an empty or identical pair of
        // copies could not tell an old file from a new one.
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
        QVERIFY2(now == a || now == b, "the file is neither the old nor the new version");
        (now == a ? sawA : sawB)++;
    }
    // Only told, not checked: which version is left depends on the moment of the kill, and six
    // rounds may well give the same one.
    qInfo("kills that left version A: %d, version B: %d", sawA, sawB);
}

int main(int argc, char **argv)
{
    // Made before the branch, so the child has an application object as well. The parent needs it
    // for applicationFilePath().
    QCoreApplication app(argc, argv);
    // Checked before the test object exists: a child that went on to the tests would start
    // children of its own.
    if (qEnvironmentVariableIsSet("MESHLOOK_LABEL_SAVE_CHILD"))
        return RunSaveChild();
    TestRegistryLabelFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry_labelfile.moc"
