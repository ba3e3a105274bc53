// The main window's setting rules without a window: the native store's keys and
// ranges, "setting.ini", "vlan_setting.ini", the file copies of the snapshot and
// label commands, the interface list and the single-instance message.

#include "app/NetworkIFList.h"
#include "app/MonitoringSettingsStore.h"
#include "app/QvzSingleApplication.h"
#include "app/WindowSettingFiles.h"
#include "common/QvzFileLimits.h"
#include "common/QvzIniFormat.h"
#include "common/QvzIniStore.h"

#include "facade/CNetworkController.h"
#include "support/OwnTestHome.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// QFETCH hands a column's value over through QVariant, so a type used as a column has to be known
// to Qt's meta-type system. The macro must stand at global scope and before the first addColumn of
// that type.
Q_DECLARE_METATYPE(StMonitoringSettings)
Q_DECLARE_METATYPE(QList<vlanData_t>)
Q_DECLARE_METATYPE(QList<StAllDevs>)
Q_DECLARE_METATYPE(QList<StSystemInterface>)

namespace {

// The hex text must give at least 6 bytes, that is 12 digits, because the copy takes 6 whatever
// the length is. "020000000002" becomes the bytes 02 00 00 00 00 02.
StAllDevs Dev(const QString &name, const char *hex)
{
    StAllDevs dev;
    dev.name = name;
    const QByteArray mac = QByteArray::fromHex(hex);
    memcpy(dev.mac, mac.constData(), 6);
    return dev;
}

// Kept as int so that the rows can join them with | without a cast to QNetworkInterface's flag
// type.
constexpr int kUp = QNetworkInterface::IsUp;
constexpr int kRun = QNetworkInterface::IsRunning;
constexpr int kMulti = QNetworkInterface::CanMulticast;
constexpr int kLoop = QNetworkInterface::IsLoopBack;

// Flattens a list to "registNum:vlanId:vlanName" items in list order, so one string comparison
// checks contents and order together. The entry {5, 20, "B", 0} becomes "5:20:B"; its fourth value
// does not appear, so no test that compares through here notices a change in it.
QString VlanText(const QList<vlanData_t> &list)
{
    QStringList parts;
    for (const vlanData_t &v : list)
        parts.append(QStringLiteral("%1:%2:%3").arg(v.registNum).arg(v.vlanId).arg(v.vlanName));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared here. A slot ending in
// _data fills the table for the slot of the same name without the ending, which then runs once per
// row.
class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void monitoringSettingsRead_data();
    void monitoringSettingsRead();
    void monitoringSettingsWrittenReadBack();
    void listDisplayFlagsGovernColumns();
    void settingIniCreatedWithDefaults();
    void settingIniExistingFileIsNotRewritten();
    void vlanSettingFile_data();
    void vlanSettingFile();
    void defaultVlanAddedOnlyWhenMissing_data();
    void defaultVlanAddedOnlyWhenMissing();
    void readersTakeOnlyRegularFiles_data();
    void readersTakeOnlyRegularFiles();
    void filesAtTheirBoundAreRead();
    void filesPastTheirBoundAreReadForTheirKeys_data();
    void filesPastTheirBoundAreReadForTheirKeys();
    void fileCopyKeepsTheOldFileOnFailure();
    void fileCopyRefusesWhatItsReaderWould_data();
    void fileCopyRefusesWhatItsReaderWould();
    void fileCopyPermissions_data();
    void fileCopyPermissions();
    void interfaceList_data();
    void interfaceList();
    void activationMessageBytes();

private:
    // Shared by most tests and removed with the test object. Tests keep apart by using different
    // file names in it, so a new test needs names of its own.
    QTemporaryDir m_dir;
};

void TestAppSettings::initTestCase()
{
    OwnTestHome::Enter();
    // A failure in initTestCase keeps the test functions from running, so they can use m_dir
    // without checking it again.
    QVERIFY(m_dir.isValid());
}

// Each row stores only the keys it is about. The expected value is the default structure, changed
// just where the stored value is to be taken over.
void TestAppSettings::monitoringSettingsRead_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<StMonitoringSettings>("expected");

    const StMonitoringSettings d;
    QTest::newRow("empty store: every default") << QVariantMap() << d;
    // Works on a copy of the defaults, so a row names only the members that differ and d itself
    // stays untouched for the rows after it.
    auto with = [&d](std::function<void(StMonitoringSettings &)> change) {
        StMonitoringSettings s = d;
        change(s);
        return s;
    };
    QTest::newRow("search interval 1 is below 2") << QVariantMap{{"MoniTimeIntSlave", 1}} << d;
    QTest::newRow("search interval 11 is above 10") << QVariantMap{{"MoniTimeIntSlave", 11}} << d;
    // The 2 and the 10 go to different keys: 2 is the lowest accepted MoniTimeIntSlave, since 1
    // was refused above, and 10 must be kept for MoniNumTimeLossDetectSlave.
    QTest::newRow("search interval 2 and 10 stay")
        << QVariantMap{{"MoniTimeIntSlave", 2}, {"MoniNumTimeLossDetectSlave", 10}}
        << with([](StMonitoringSettings &s) {
               s.MoniTimeIntSlave = 2;
               s.MoniNumTimeLossDetectSlave = 10;
           });
    // Only the 9 is stored here; 86400 is tried in the next row.
    QTest::newRow("terminal interval 9 falls back, 86400 stays")
        << QVariantMap{{"MoniTimeIntTermInfo", 9}} << d;
    QTest::newRow("terminal interval 86400 stays")
        << QVariantMap{{"MoniTimeIntTermInfo", 86400}}
        << with([](StMonitoringSettings &s) { s.MoniTimeIntTermInfo = 86400; });
    QTest::newRow("PoE pause 0 falls back to 5") << QVariantMap{{"MoniTimeStopPoe", 0}} << d;
    QTest::newRow("a text that is no number reads as 0 and falls back")
        << QVariantMap{{"MoniNumDownDetect", "many"}} << d;
    // The switch wins over the number: the stored 60 is a usable interval, yet it must read as 0
    // while the flag is off.
    QTest::newRow("function status off forces its interval to 0")
        << QVariantMap{{"MoniTimeIntFuncStatusCB", false}, {"MoniTimeIntFuncStatus", 60}}
        << with([](StMonitoringSettings &s) {
               s.MoniTimeIntFuncStatusCB = false;
               s.MoniTimeIntFuncStatus = 0;
           });
    // An interval of 0 belongs to the switched-off state only. With the flag on it is replaced by
    // the default, so this row also relies on the default structure having the flag on.
    QTest::newRow("function status on with interval 0 reads 10")
        << QVariantMap{{"MoniTimeIntFuncStatusCB", true}, {"MoniTimeIntFuncStatus", 0}} << d;
    QTest::newRow("bandwidth off forces its interval to 0")
        << QVariantMap{{"MoniTimeIntBandwidthusageCB", false}, {"MoniTimeIntBandwidthusage", 30}}
        << with([](StMonitoringSettings &s) {
               s.MoniTimeIntBandwidthusageCB = false;
               s.MoniTimeIntBandwidthusage = 0;
           });
    QTest::newRow("print size 1 stays") << QVariantMap{{"WholeMapPrintSize", 1}}
                                        << with([](StMonitoringSettings &s) { s.WholeMapPrintSize = 1; });
    QTest::newRow("print size 2 is no paper") << QVariantMap{{"WholeMapPrintSize", 2}} << d;
    QTest::newRow("print size -1 is no paper") << QVariantMap{{"WholeMapPrintSize", -1}} << d;
    QTest::newRow("comparison of terminals off") << QVariantMap{{"CompTargetDevice", false}}
                                                 << with([](StMonitoringSettings &s) { s.CompTargetDevice = false; });
}

// Every row is read twice: from the store that was just filled, and from a second store that loads
// the file. Both must give the same result, although the file holds the values as text.
void TestAppSettings::monitoringSettingsRead()
{
    QFETCH(QVariantMap, stored);
    QFETCH(StMonitoringSettings, expected);
    // Naming the file after the row gives each row a file that does not exist yet, so no value of
    // an earlier row can leak in.
    const QString path = m_dir.filePath(QStringLiteral("%1.conf").arg(QTest::currentDataTag()));
    {
        QvzIniStore store(path, kMaxWindowSettingsFileBytes);
        // Loading a file that does not exist counts as success and leaves an empty store.
        QCOMPARE(store.load(), 0);
        store.beginGroup(QStringLiteral("BasicConfigInfo"));
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            store.setValue(it.key(), it.value());
        store.endGroup();
        QVERIFY(store.sync());
        QVERIFY(ReadMonitoringSettings(store) == expected);
    }
    // As the next start reads them from the file.
    QvzIniStore store(path, kMaxWindowSettingsFileBytes);
    QCOMPARE(store.load(), 0);
    QVERIFY(ReadMonitoringSettings(store) == expected);
}

// Checks that writing and reading are inverse for values inside their ranges. A value out of range
// would come back as its default and could not be compared this way.
void TestAppSettings::monitoringSettingsWrittenReadBack()
{
    StMonitoringSettings s;
    s.MoniTimeIntSlave = 7;
    // The flag and the interval have to be set as a pair: with the flag off the reader gives 0, so
    // another interval here would make the comparisons below fail.
    s.MoniTimeIntFuncStatusCB = false;
    s.MoniTimeIntFuncStatus = 0;
    s.MoniTimeIntExecution = 1800;
    s.MoniTimeWaitResponse = 60;
    s.WholeMapPrintSize = 1;
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.conf"));
    {
        QvzIniStore store(path, kMaxWindowSettingsFileBytes);
        QCOMPARE(store.load(), 0);
        WriteMonitoringSettings(store, s);
        // Read before sync(), so this shows that written values are visible in the store itself,
        // before the file is involved.
        QVERIFY(ReadMonitoringSettings(store) == s);
        QVERIFY(store.sync());
    }
    QvzIniStore store(path, kMaxWindowSettingsFileBytes);
    QCOMPARE(store.load(), 0);
    QVERIFY(ReadMonitoringSettings(store) == s);
    // With the flag off the reader gives 0 whatever is stored, so the comparison above cannot
    // reveal a wrong stored number. This looks at the raw value.
    QCOMPARE(store.value(QStringLiteral("BasicConfigInfo/MoniTimeIntFuncStatus")).toInt(), 0);
}

// Follows the flags from the store through ReadListDisplaySettings into the column table, first
// with nothing stored and then with two keys switched off.
void TestAppSettings::listDisplayFlagsGovernColumns()
{
    QvzIniStore store(m_dir.filePath(QStringLiteral("columns.conf")), kMaxWindowSettingsFileBytes);
    QCOMPARE(store.load(), 0);
    bool flags[LISTDISP_COUNT];
    ReadListDisplaySettings(store, flags);
    StSlavesColumn table[13];
    FillSlavesColumnTable(flags, table);
    // Nothing has been stored yet, so a missing key must count as shown. On failure the message is
    // the number of the hidden column.
    for (const StSlavesColumn &c : table)
        QVERIFY2(c.shown, qPrintable(QString::number(c.column)));

    store.setValue(QStringLiteral("ListDisplaySetting/SerialNum"), false);
    // The key has to keep this spelling. Under another one the stored false would not be found,
    // and column 12 would stay visible.
    store.setValue(QStringLiteral("ListDisplaySetting/Commnet"), false);
    ReadListDisplaySettings(store, flags);
    FillSlavesColumnTable(flags, table);
    QStringList hidden;
    for (const StSlavesColumn &c : table) {
        if (!c.shown)
            hidden.append(QString::number(c.column));
    }
    // Serial number is column 5, the comment column 12; 0, 1 and 3 are never hidden.
    QCOMPARE(hidden, (QStringList{"5", "12"}));
    QCOMPARE(table[6].dispItem, int(LISTDISP_MODELNAME));
    // ModelName has not been stored up to here, and a missing value would convert to false, so the
    // true below can only come from this call.
    WriteListDisplaySettings(store, flags);
    QCOMPARE(store.value(QStringLiteral("ListDisplaySetting/ModelName")).toBool(), true);
}

// With no file at the path, the reader must create one holding the default and return the same
// default in the map. The result is checked in the map, through QSettings and as raw bytes.
void TestAppSettings::settingIniCreatedWithDefaults()
{
    const QString path = m_dir.filePath(QStringLiteral("fresh/setting.ini"));
    // The folder is made beforehand, so only the file itself is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QMap<INI_KEYDEF_E, QString> map;
    // An entry from before the call must be replaced by the value read, not kept.
    map.insert(INI_KEY_FILETRANSFER_BUNDLESIZE, QStringLiteral("stale"));
    QCOMPARE(ReadSettingIniFile(path, map), 0);
    QCOMPARE(map.value(INI_KEY_FILETRANSFER_BUNDLESIZE), QStringLiteral("100"));
    QSettings ini(path, QvzIniFormat());
    QCOMPARE(ini.value(QStringLiteral("FileTransfer/BundleSize")).toString(), QStringLiteral("100"));
    // What Qt's own INI writer writes for it.
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("[FileTransfer]\nBundleSize=100\n"));
}

// An empty value in a file that exists is not the same as a missing file: the default 100 is not
// put in, the key stays out of the map, and the file keeps its bytes. A caller must therefore
// expect the key to be absent.
void TestAppSettings::settingIniExistingFileIsNotRewritten()
{
    const QString path = m_dir.filePath(QStringLiteral("empty-value.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[FileTransfer]\nBundleSize=\n");
    }
    QMap<INI_KEYDEF_E, QString> map;
    ReadSettingIniFile(path, map);
    QVERIFY(!map.contains(INI_KEY_FILETRANSFER_BUNDLESIZE));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[FileTransfer]\nBundleSize=\n"));
}

// The expected texts begin with 1:1:default although no content holds that entry, because the
// reader adds it. The range row fixes both limits: ID 4094 and number 256 are kept, while IDs 0
// and 4095 and numbers 0 and 257 are left out.
void TestAppSettings::vlanSettingFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    // A value is "VLAN ID,name,registration number", so "20,Video,3" shows as 3:20:Video. The
    // order in the result comes from the last field, not from the number in the key: VLAN3 with
    // number 2 stands before VLAN2 with number 3.
    QTest::newRow("three entries sorted by registration number")
        << QByteArray("[VLAN_LIST]\nVLAN2=\"20,Video,3\"\nVLAN3=\"10,Audio,2\"\nVLAN4=\"30,Control,4\"\n")
        << "1:1:default 2:10:Audio 3:20:Video 4:30:Control";
    // Out of range is a bad row: left out, and the rows after it are read.
    QTest::newRow("VLAN IDs and registration numbers out of range left out")
        << QByteArray("[VLAN_LIST]\nVLAN2=\"5,First,0\"\nVLAN3=\"0,B,3\"\nVLAN4=\"4095,C,4\"\n"
                      "VLAN5=\"2147483647,D,5\"\nVLAN6=\"10,E,-2147483648\"\nVLAN7=\"11,F,257\"\n"
                      "VLAN8=\"1,G,256\"\nVLAN9=\"4094,H,6\"\n")
        << "1:1:default 6:4094:H 256:1:G";
    // Keys are read upwards from VLAN2 and the first missing one stops the reading, so VLAN3 is
    // not looked at.
    QTest::newRow("a gap at VLAN2 ends the list at once")
        << QByteArray("[VLAN_LIST]\nVLAN3=\"10,Audio,2\"\n") << "1:1:default";
    // The marker stops the reading just as a missing key does: VLAN6 is valid but comes after it.
    QTest::newRow("NoVlanId ends the list")
        << QByteArray("[VLAN_LIST]\nVLAN2=\"10,A,2\"\nVLAN3=\"11,B,3\"\nVLAN4=\"12,C,4\"\nVLAN5=NoVlanId\n"
                      "VLAN6=\"13,D,5\"\n")
        << "1:1:default 2:10:A 3:11:B 4:12:C";
    QTest::newRow("no group") << QByteArray("[OTHER]\nVLAN2=\"10,A,2\"\n") << "1:1:default";
    // A missing field repeats the whole value, so 7 serves as ID, name and registration number at
    // once.
    QTest::newRow("a value without commas gives every field")
        << QByteArray("[VLAN_LIST]\nVLAN2=7\n") << "1:1:default 7:7:7";
    // "x" and "y" both read as 0, which drops VLAN2 as out of range, but the reading goes on.
    // VLAN3 is kept from its first three fields.
    QTest::newRow("fields that are no numbers read 0, out of range; text after a third comma is dropped")
        << QByteArray("[VLAN_LIST]\nVLAN2=\"x,Name,y,extra\"\nVLAN3=\"12,Kept,3,extra\"\n")
        << "1:1:default 3:12:Kept";
    // Registration numbers need not be unique. Entries that share one are both kept, here in the
    // order of their keys.
    QTest::newRow("equal numbers both stay")
        << QByteArray("[VLAN_LIST]\nVLAN2=\"10,A,2\"\nVLAN3=\"11,B,2\"\n") << "1:1:default 2:10:A 2:11:B";
}

void TestAppSettings::vlanSettingFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // The spaces are replaced in the file name alone, before it is joined to the folder, so the
    // folder's path is not altered.
    const QString path = m_dir.filePath(QStringLiteral("vlan-%1.ini").arg(QTest::currentDataTag()).replace(' ', '_'));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closed so that the buffered bytes are on disk before the reader opens the same path.
    file.close();
    // The entry already in the list must be gone afterwards, which shows that the reader replaces
    // the list and does not append to it.
    QList<vlanData_t> list{{9, 9, QStringLiteral("old"), 1}};
    QCOMPARE(ReadVlanSettingFile(path, list), 0);
    QCOMPARE(VlanText(list), expected);
}

void TestAppSettings::defaultVlanAddedOnlyWhenMissing_data()
{
    QTest::addColumn<QList<vlanData_t>>("list");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty list") << QList<vlanData_t>() << "1:1:default";
    // An entry counts as the default when both its ID 1 and its name match, whatever its number.
    // Nothing is added then, and the list is not sorted either: 5 stays before 3.
    QTest::newRow("present with another number stays unsorted")
        << QList<vlanData_t>{{5, 20, "B", 0}, {3, 1, "default", 0}} << "5:20:B 3:1:default";
    // Only adding the entry brings a sort: 5, 2 and the new 1 end up as 1, 2, 5.
    QTest::newRow("missing: appended and sorted")
        << QList<vlanData_t>{{5, 20, "B", 0}, {2, 10, "A", 0}} << "1:1:default 2:10:A 5:20:B";
    // The ID alone is not enough, so two entries with VLAN ID 1 stand side by side afterwards.
    QTest::newRow("VLAN 1 under another name does not count")
        << QList<vlanData_t>{{2, 1, "main", 0}} << "1:1:default 2:1:main";
}

void TestAppSettings::defaultVlanAddedOnlyWhenMissing()
{
    QFETCH(QList<vlanData_t>, list);
    QFETCH(QString, expected);
    EnsureDefaultVlan(list);
    QCOMPARE(VlanText(list), expected);
}

void TestAppSettings::readersTakeOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind"); // "fifo", "folder", or "sparse:<bytes>" (a group, then zeros)
    const QString vlan = QStringLiteral("vlan_setting.ini");
    const QString setting = QStringLiteral("setting.ini");
    const QString overBound = QStringLiteral("sparse:%1").arg(kMaxSettingIniReadBytes + 1);
    // 1900 MiB are 1,992,294,400 bytes, still below 2^31, so the size is refused for being too
    // large and not because a 32-bit number overflowed.
    const QString huge = QStringLiteral("sparse:%1").arg(1900LL << 20);
    QTest::newRow("vlan_setting.ini a FIFO") << vlan << "fifo";
    QTest::newRow("setting.ini a FIFO") << setting << "fifo";
    QTest::newRow("vlan_setting.ini a folder") << vlan << "folder";
    QTest::newRow("setting.ini a folder") << setting << "folder";
    QTest::newRow("vlan_setting.ini one byte over its read bound") << vlan << overBound;
    QTest::newRow("setting.ini one byte over its read bound") << setting << overBound;
    QTest::newRow("vlan_setting.ini of 1.9 GiB") << vlan << huge;
    QTest::newRow("setting.ini of 1.9 GiB") << setting << huge;
}

// At start the window reads both files; a FIFO in place of one must not block it for
// ever, one larger than the system ever writes is not read, and nothing is written
// over either.
void TestAppSettings::readersTakeOnlyRegularFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    const bool fifo = kind == QLatin1String("fifo");
    // Each row gets a folder of its own, because the rows use the same two file names for
    // different kinds of entry.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    // Stays -1 for a FIFO or a folder; the check at the end uses this to tell them from a regular
    // file.
    qint64 size = -1;
    if (fifo) {
        // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
        // does here. A reader that opens it plainly would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Valid keys on purpose: had the file been read, the result would hold 2:10:A or 50 and
        // not the defaults expected below.
        f.write("[VLAN_LIST]\nVLAN2=\"10,A,2\"\n[FileTransfer]\nBundleSize=50\n");
        f.close();
        // Skips the seven characters of "sparse:" to get at the byte count.
        size = kind.mid(7).toLongLong();
        QVERIFY(QFile::resize(path, size)); // no disk is used
    }

    QList<vlanData_t> vlans{{9, 9, QStringLiteral("old"), 0}};
    QMap<INI_KEYDEF_E, QString> values;
    int result = 0;
    const bool vlanFile = file == QLatin1String("vlan_setting.ini");
    // The reader runs in its own thread so that a hang can be noticed. It writes through
    // references into this function's locals, so the thread must have ended before the function
    // returns.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        result = vlanFile ? ReadVlanSettingFile(path, vlans) : ReadSettingIniFile(path, values);
    }));
    reader->start();
    // The bound only tells a hang; a reader that works ends at once.
    const bool ended = reader->wait(10000);
    if (!ended && fifo) {
        // The reader waits for a writer: one that comes and goes lets it end.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Must come before the first check that can return: destroying a running QThread aborts the
    // program, and the thread still uses the locals. Only after it is result complete.
    reader->wait();
    QVERIFY2(ended, "the reader blocked on what is not a regular file");
    // The refusal is reported, and yet the caller gets usable defaults, as the next checks show.
    QCOMPARE(result, -1);
    if (vlanFile)
        QCOMPARE(VlanText(vlans), QStringLiteral("1:1:default"));
    else
        QCOMPARE(values.value(INI_KEY_FILETRANSFER_BUNDLESIZE), QStringLiteral("100"));
    const QFileInfo after(path);
    if (size >= 0)
        QCOMPARE(after.size(), size);
    else
        QVERIFY(fifo ? !after.isFile() && !after.isDir() && after.exists() : after.isDir());
}

// A file at its bound, with the values the system writes and the comments a person may
// add, is read.
void TestAppSettings::filesAtTheirBoundAreRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Holds the groups of both files, so one file can serve both readers.
    const QByteArray content = "[VLAN_LIST]\nVLAN2=\"10,A,2\"\n[FileTransfer]\nBundleSize=50\n";
    QByteArray padded = content;
    // Each round adds n + 3 bytes: "; ", n letters and a line end, at most 63 in all. The last
    // round shrinks n to fit. With 2 bytes left, n would be -1, which gives no letters and a line
    // of 3, one too many; the truncate below cuts that off.
    while (padded.size() < kMaxSettingIniFileBytes)
        padded += "; " + QByteArray(qMin<qint64>(60, kMaxSettingIniFileBytes - padded.size() - 3), 'c') + "\n";
    padded.truncate(int(kMaxSettingIniFileBytes));
    QCOMPARE(padded.size(), int(kMaxSettingIniFileBytes));
    const QString path = dir.filePath(QStringLiteral("setting.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(padded);
    f.close();
    QMap<INI_KEYDEF_E, QString> values;
    QCOMPARE(ReadSettingIniFile(path, values), 0);
    // The default would be 100, so 50 proves that the file was really read.
    QCOMPARE(values.value(INI_KEY_FILETRANSFER_BUNDLESIZE), QStringLiteral("50"));
    QList<vlanData_t> vlans;
    QCOMPARE(ReadVlanSettingFile(path, vlans), 0);
    QCOMPARE(VlanText(vlans), QStringLiteral("1:1:default 2:10:A"));
    QCOMPARE(QFileInfo(path).size(), kMaxSettingIniFileBytes);
}

// Two limits are at work: a file over kMaxSettingIniFileBytes is still read, up to and including
// kMaxSettingIniReadBytes. One byte over the second is refused, as readersTakeOnlyRegularFiles
// checks.
void TestAppSettings::filesPastTheirBoundAreReadForTheirKeys_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");
    QTest::newRow("vlan_setting.ini one byte past its bound") << "vlan_setting.ini" << kMaxSettingIniFileBytes + 1;
    QTest::newRow("setting.ini one byte past its bound") << "setting.ini" << kMaxSettingIniFileBytes + 1;
    QTest::newRow("setting.ini at its read bound") << "setting.ini" << kMaxSettingIniReadBytes;
}

// A file past its bound (a person's comments) is read for the keys the program reads, as
// the window's store is, and is left as it is.
void TestAppSettings::filesPastTheirBoundAreReadForTheirKeys()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray padded = "[VLAN_LIST]\nVLAN2=\"10,A,2\"\n[FileTransfer]\nBundleSize=50\n";
    // Same padding as in filesAtTheirBoundAreRead. The filler is comment lines, so the two keys at
    // the start are all there is to find.
    while (padded.size() < size)
        padded += "; " + QByteArray(int(qMin<qint64>(60, size - padded.size() - 3)), 'c') + "\n";
    padded.truncate(int(size));
    const QString path = dir.filePath(file);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(padded), qint64(padded.size()));
    }
    if (file == QLatin1String("vlan_setting.ini")) {
        QList<vlanData_t> vlans;
        QCOMPARE(ReadVlanSettingFile(path, vlans), 0);
        QCOMPARE(VlanText(vlans), QStringLiteral("1:1:default 2:10:A"));
    } else {
        QMap<INI_KEYDEF_E, QString> values;
        QCOMPARE(ReadSettingIniFile(path, values), 0);
        QCOMPARE(values.value(INI_KEY_FILETRANSFER_BUNDLESIZE), QStringLiteral("50"));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), padded);
    // The folder must hold this one file and nothing else. Hidden entries are listed too, so that
    // a leftover temporary file with a leading dot would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
}

// Runs the failing copies first, with one read of the stored file vouching for them, and then a
// copy that succeeds and must replace the contents.
void TestAppSettings::fileCopyKeepsTheOldFileOnFailure()
{
    const QString stored = m_dir.filePath(QStringLiteral("snapshot.nms"));
    QFile out(stored);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("old");
    out.close();
    // A missing source and an unreadable one leave the stored file as it was.
    QCOMPARE(ReplaceFileWithCopy(m_dir.filePath(QStringLiteral("missing.nms")), stored), -1);
    QCOMPARE(ReplaceFileWithCopy(m_dir.path(), stored), -1);
    // The stored file as its own source: nothing lost.
    QCOMPARE(ReplaceFileWithCopy(stored, stored), 0);
    QFile in(stored);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("old"));
    // The same QFile object is opened again after the successful copy. It has to be closed first,
    // and the new open then finds whatever file has the name by that time.
    in.close();
    // A target folder that does not exist fails too.
    QCOMPARE(ReplaceFileWithCopy(stored, m_dir.filePath(QStringLiteral("no/such/folder/x.nms"))), -1);

    const QString chosen = m_dir.filePath(QStringLiteral("chosen.nms"));
    QFile source(chosen);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("new contents");
    source.close();
    QCOMPARE(ReplaceFileWithCopy(chosen, stored), 0);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("new contents"));
    // Looks for temporary files named after the target with a leading dot. QDir::Hidden is needed,
    // since such names are left out of a listing otherwise.
    const QStringList left = QDir(m_dir.path()).entryList(QStringList{QStringLiteral(".snapshot*")},
                                                          QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

void TestAppSettings::fileCopyRefusesWhatItsReaderWould_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("expected");
    // The bound is inclusive: 10 bytes pass with a bound of 10, and 11 do not. The casts are
    // needed because a value must have exactly the type of its column.
    QTest::newRow("at the bound") << qint64(10) << qint64(10) << 0;
    QTest::newRow("a byte over") << qint64(11) << qint64(10) << -1;
    // A negative bound switches the size check off.
    QTest::newRow("no bound") << qint64(11) << qint64(-1) << 0;
    // Sparse: refused before a byte is read, however large.
    QTest::newRow("a snapshot over its bound") << kMaxSnapshotFileBytes + 1 << kMaxSnapshotFileBytes << -1;
    QTest::newRow("a label file over its bound") << kMaxLabelFileBytes + 1 << kMaxLabelFileBytes << -1;
    // The cast comes before the shift because 3 << 30 is 3,221,225,472, more than an int can hold.
    QTest::newRow("three gigabytes") << (qint64(3) << 30) << kMaxSnapshotFileBytes << -1;
}

// A file brought in (File > Open, an import, a snapshot given at start) that its reader
// would refuse is refused before it is copied: the stored file stays, and no gigabytes
// are copied first.
void TestAppSettings::fileCopyRefusesWhatItsReaderWould()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, bound);
    QFETCH(int, expected);
    const QString stored = m_dir.filePath(QStringLiteral("bounded-stored.nms"));
    const QString chosen = m_dir.filePath(QStringLiteral("bounded-chosen.nms"));
    QFile out(stored);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("old");
    out.close();
    QFile source(chosen);
    QVERIFY(source.open(QIODevice::WriteOnly));
    // Sets the length without writing any data, so even the row of three gigabytes takes hardly
    // any disk space or time.
    QVERIFY(source.resize(bytes));
    source.close();
    // Does more than silence the warning: the test fails if no matching message comes. It is
    // therefore asked for only in the rows that expect a refusal.
    if (expected != 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("larger than such a file can be")));
    QCOMPARE(ReplaceFileWithCopy(chosen, stored, bound), expected);
    // 3 is the length of "old", so a refused copy must have left the stored file alone.
    QCOMPARE(QFileInfo(stored).size(), expected == 0 ? bytes : qint64(3));
    // The next row uses the same two names and has to start without them.
    QVERIFY(QFile::remove(chosen));
    QVERIFY(QFile::remove(stored));
}

// The modes are octal. For example, 0444 gains owner write and becomes 0644, and 0666 loses write
// for group and others and becomes 0644 as well.
void TestAppSettings::fileCopyPermissions_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("expected");
    // Owner write is added, write for group and others never.
    QTest::newRow("read-only for everyone") << 0444 << 0644;
    QTest::newRow("owner only read") << 0400 << 0600;
    QTest::newRow("writable for everyone loses the others' write") << 0666 << 0644;
    QTest::newRow("owner read-write stays") << 0640 << 0640;
}

void TestAppSettings::fileCopyPermissions()
{
    QFETCH(int, source);
    QFETCH(int, expected);
    // Base 8 puts the mode into the name as it is usually written, such as perm-src-444, and keeps
    // the rows' files apart.
    const QString from = m_dir.filePath(QStringLiteral("perm-src-%1").arg(source, 0, 8));
    const QString to = m_dir.filePath(QStringLiteral("perm-dst-%1").arg(source, 0, 8));
    QFile file(from);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Qt keeps four groups of bits, owner, user, group and others, each in a hex digit of its own,
    // so the octal digits are shifted into place. The owner's digit is used twice, for owner and
    // user: 0640 becomes 0x6640.
    QVERIFY(QFile::setPermissions(from, QFileDevice::Permissions(((source & 0700) << 6) | ((source & 0700) << 2)
                                                                 | ((source & 070) << 1) | (source & 07))));
    QCOMPARE(ReplaceFileWithCopy(from, to), 0);
    const QFileDevice::Permissions p = QFile::permissions(to);
    // Turns Qt's flags back into an octal mode from owner, group and others. Execute bits are left
    // out, so this test says nothing about them.
    const int mode = ((p & QFileDevice::ReadOwner) ? 0400 : 0) | ((p & QFileDevice::WriteOwner) ? 0200 : 0)
        | ((p & QFileDevice::ReadGroup) ? 040 : 0) | ((p & QFileDevice::WriteGroup) ? 020 : 0)
        | ((p & QFileDevice::ReadOther) ? 04 : 0) | ((p & QFileDevice::WriteOther) ? 02 : 0);
    QCOMPARE(mode, expected);
}

// The two lists are matched by MAC address. An expected item is "system name, MAC, capture name",
// so it shows which side each part came from.
void TestAppSettings::interfaceList_data()
{
    QTest::addColumn<QList<StAllDevs>>("devices");
    QTest::addColumn<QList<StSystemInterface>>("system");
    QTest::addColumn<QStringList>("expected");

    // The system lists eth0 first but the capture list starts with cap1, so the result starts with
    // eth1: the order follows the capture devices.
    QTest::newRow("capture order, named by the system")
        << QList<StAllDevs>{Dev("cap1", "020000000002"), Dev("cap0", "020000000001")}
        << QList<StSystemInterface>{{"eth0", "02:00:00:00:00:01", kUp | kRun | kMulti},
                                    {"eth1", "02:00:00:00:00:02", kUp | kRun | kMulti}}
        << QStringList{"eth1 020000000002 cap1", "eth0 020000000001 cap0"};
    QTest::newRow("down, not running and no multicast is not offered")
        << QList<StAllDevs>{Dev("cap0", "020000000001")}
        << QList<StSystemInterface>{{"eth0", "02:00:00:00:00:01", 0}} << QStringList();
    // Being able to multicast is enough by itself, even for an interface that is not up.
    QTest::newRow("down but able to multicast is offered")
        << QList<StAllDevs>{Dev("cap0", "020000000001")}
        << QList<StSystemInterface>{{"eth0", "02:00:00:00:00:01", kMulti}} << QStringList{"eth0 020000000001 cap0"};
    QTest::newRow("loopback is never offered")
        << QList<StAllDevs>{Dev("lo", "000000000000")}
        << QList<StSystemInterface>{{"lo", "00:00:00:00:00:00", kUp | kRun | kLoop}} << QStringList();
    // An entry needs a partner on both sides. Here the addresses end in 09 and 01, so neither
    // device is listed.
    QTest::newRow("capture device without a system partner, and the reverse")
        << QList<StAllDevs>{Dev("cap9", "020000000009")}
        << QList<StSystemInterface>{{"eth0", "02:00:00:00:00:01", kUp}} << QStringList();
    // The capture side holds bytes and the system side text, so the case of the letters must not
    // matter. The result shows lower case because interfaceList prints the bytes with toHex().
    QTest::newRow("upper-case system address matches")
        << QList<StAllDevs>{Dev("cap0", "0200000000ab")}
        << QList<StSystemInterface>{{"eth0", "02:00:00:00:00:AB", kUp}} << QStringList{"eth0 0200000000ab cap0"};
    // Both capture devices take the name of the first match, eth0; the later eth0.5 with the same
    // address is not used.
    QTest::newRow("two capture devices of one MAC give two entries of one name")
        << QList<StAllDevs>{Dev("capA", "020000000001"), Dev("capB", "020000000001")}
        << QList<StSystemInterface>{{"eth0", "02:00:00:00:00:01", kUp}, {"eth0.5", "02:00:00:00:00:01", kUp}}
        << QStringList{"eth0 020000000001 capA", "eth0 020000000001 capB"};
    // The first match does not qualify because its flags are 0, so the search has to go on to br0
    // and not give up on the address.
    QTest::newRow("the first qualifying system interface names a shared MAC")
        << QList<StAllDevs>{Dev("cap0", "020000000001")}
        << QList<StSystemInterface>{{"down", "02:00:00:00:00:01", 0}, {"br0", "02:00:00:00:00:01", kUp}}
        << QStringList{"br0 020000000001 cap0"};
}

void TestAppSettings::interfaceList()
{
    QFETCH(QList<StAllDevs>, devices);
    QFETCH(QList<StSystemInterface>, system);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const _NetworkIFInfo &info : BuildNetworkIFList(devices, system))
        got.append(QStringLiteral("%1 %2 %3").arg(info.name, QString::fromLatin1(info.mac.toHex()), info.captureName));
    QCOMPARE(got, expected);
}

void TestAppSettings::activationMessageBytes()
{
    // The text has 13 characters, and the 14 takes in its closing zero byte, which is the 0x0e in
    // front of it. The leading eight-byte number is 0x12, or 18: the 4 bytes of that inner length
    // plus the 14 of the text. Both numbers have their highest byte first.
    QCOMPARE(QvzActivationMessage(),
             QByteArray::fromHex("0000000000000012") + QByteArray::fromHex("0000000e") + QByteArray("Multi-StartUp", 14));
}

// Starts a QCoreApplication without any GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
