// The monitoring values as the window applies them: every value taken, where the
// model's threads read them, before any component is told of its change, and each
// change told once.

#include "app/CWindowSettings.h"
#include "common/QvzFileLimits.h"
#include "common/QvzIniFormat.h"
#include "common/QvzIniGuard.h"
#include "registry/RegisteredVlanBounds.h"
#include "tools/BaseSettingDialog.h"
#include "views/QvzUserDialogs.h"

#include "support/FailingSave.h"
#include "support/FileSizeLimit.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/ThreadSyscalls.h"

#include <QDir>
#include <QMainWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {

// The window's side of the settings: counts the two notices that reach the window
// itself and, at each, reads every value the way the model's threads do.
class CSettingsHost : public IWindowSettingsHost
{
public:
    CModelInfo *Registry() override { return nullptr; }
    CNetworkManager *Network() override { return nullptr; }
    IQvzUserDialogs &Dialogs() override { return answering ? *answering : dialogs; }
    QString DataFilePath(const QString &name) const override { return name; }
    void RestartPoePauseTimers() override
    {
        ++poeRestarts;
        seenAtNotice.append(Read());
    }
    void RedisplaySnapshotChange() override
    {
        ++redisplays;
        seenAtNotice.append(Read());
    }
    // Every value through the threads' way in.
    StMonitoringSettings Read() const
    {
        StMonitoringSettings v;
        v.MoniTimeIntSlave = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntSlave);
        v.MoniNumTimeLossDetectSlave = settings->MonitoringValue(&StMonitoringSettings::MoniNumTimeLossDetectSlave);
        v.MoniTimeIntFuncStatusCB = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntFuncStatusCB);
        v.MoniTimeIntFuncStatus = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntFuncStatus);
        v.MoniTimeIntBandwidthusageCB = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntBandwidthusageCB);
        v.MoniTimeIntBandwidthusage = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntBandwidthusage);
        v.MoniTimeIntTermInfo = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntTermInfo);
        v.MoniTimeIntExecution = settings->MonitoringValue(&StMonitoringSettings::MoniTimeIntExecution);
        v.MoniTimeWaitResponse = settings->MonitoringValue(&StMonitoringSettings::MoniTimeWaitResponse);
        v.MoniNumDownDetect = settings->MonitoringValue(&StMonitoringSettings::MoniNumDownDetect);
        v.MoniTimeStopPoe = settings->MonitoringValue(&StMonitoringSettings::MoniTimeStopPoe);
        v.CompTargetDevice = settings->MonitoringValue(&StMonitoringSettings::CompTargetDevice);
        v.WholeMapPrintSize = settings->MonitoringValue(&StMonitoringSettings::WholeMapPrintSize);
        return v;
    }

    CQvzScriptedUserDialogs dialogs;
    IQvzUserDialogs *answering = nullptr; // in place of `dialogs` when set
    CWindowSettings *settings = nullptr;
    int poeRestarts = 0;
    int redisplays = 0;
    QList<StMonitoringSettings> seenAtNotice;
};

// Every value other than the defaults, the print size one that does not exist.
StMonitoringSettings Changed()
{
    StMonitoringSettings v;
    v.MoniTimeIntSlave = 7;
    v.MoniNumTimeLossDetectSlave = 5;
    v.MoniTimeIntFuncStatusCB = false;
    v.MoniTimeIntFuncStatus = 0;
    v.MoniTimeIntBandwidthusageCB = false;
    v.MoniTimeIntBandwidthusage = 9;
    v.MoniTimeIntTermInfo = 600;
    v.MoniTimeIntExecution = 20;
    v.MoniTimeWaitResponse = 3;
    v.MoniNumDownDetect = 4;
    v.MoniTimeStopPoe = 12;
    v.CompTargetDevice = false;
    v.WholeMapPrintSize = 7;
    return v;
}

// A save held on the queue's worker until the test lets it go (bounded: a test that
// fails never hangs), and the saves that ran.
std::mutex g_holdLock;
std::condition_variable g_holdChanged;
bool g_holding = false;
int g_savesSeen = 0;

void HoldSave(const QString &)
{
    std::unique_lock<std::mutex> lock(g_holdLock);
    ++g_savesSeen;
    g_holdChanged.notify_all();
    g_holdChanged.wait_for(lock, std::chrono::seconds(60), [] { return !g_holding; });
}

void SetHolding(bool holding)
{
    std::lock_guard<std::mutex> lock(g_holdLock);
    g_holding = holding;
    g_holdChanged.notify_all();
}

int SavesSeen()
{
    std::lock_guard<std::mutex> lock(g_holdLock);
    return g_savesSeen;
}

// The window's store as a window reading it at its start sees it.
StMonitoringSettings StoredMonitoring(Ui::QVZmonitorClass &form, QMainWindow &window, CSettingsHost &host,
                                      QByteArray *networkIF = nullptr)
{
    CWindowSettings reader(form, window, host, nullptr);
    reader.readSettings();
    if (networkIF)
        *networkIF = reader.SavedNetworkIF();
    return reader.Monitoring();
}

// Accepts the monitoring dialog with the slave interval at 9 and records each box.
class CAcceptingDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                               const QvzBoxButtonTexts &) override
    {
        boxes.append(title + QLatin1Char(':') + text);
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *dialog) override
    {
        auto *monitoring = qobject_cast<BaseSettingDialog *>(dialog);
        if (!monitoring)
            return QDialog::Rejected;
        StMonitoringSettings v = monitoring->Values();
        v.MoniTimeIntSlave = 9;
        monitoring->SetValues(v);
        return QDialog::Accepted;
    }
    void OpenUrl(const QUrl &) override {}

    QStringList boxes;
};

} // namespace

class TestAppWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OwnTestHome::Enter(); }
    void valuesAreTakenBeforeAnyoneIsTold();
    void vlanListHoldsWhatTheWindowsShow_data();
    void vlanListHoldsWhatTheWindowsShow();
    void storeAsWrittenIsFarWithinItsBound();
    void everyKeyWrittenReadsBackAsQtReadsIt();
    void storeNearItsBoundTakesTheUsersChange_data();
    void storeNearItsBoundTakesTheUsersChange();
    void fullDiskDuringTheMendKeepsWhatWasRead_data();
    void fullDiskDuringTheMendKeepsWhatWasRead();
    void monitoringOkRefusedSaysWhyAndKeepsTheValues_data();
    void monitoringOkRefusedSaysWhyAndKeepsTheValues();
    void storeReadsTheSameAfterItsWriteBack_data();
    void storeReadsTheSameAfterItsWriteBack();
    void windowThreadMakesNoFileCall_data();
    void windowThreadMakesNoFileCall();
    void lastStateWinsAndTheEndWritesIt();
};

// The window's thread hands every save over: a resize, a move, a monitoring value, an
// interface chosen make no call on a path there (a disk or mount that stalls would
// stall the window), and the store then holds the change.
void TestAppWindowSettings::windowThreadMakesNoFileCall_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("resizes and moves") << "layout";
    QTest::newRow("a monitoring value") << "monitoring";
    QTest::newRow("the interface chosen") << "interface";
}

void TestAppWindowSettings::windowThreadMakesNoFileCall()
{
    QFETCH(QString, change);
    QFile::remove(WindowSettingsStorePath());
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;
    QCOMPARE(settings.readSettings(), 0);
    settings.SetWritable();
    const QByteArray mac = QByteArray::fromHex("02005e0000aa");
    StMonitoringSettings changed = settings.Monitoring();
    changed.MoniTimeIntSlave = 7;

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    if (change == QLatin1String("layout")) {
        for (int i = 0; i < 20; ++i) {
            window.resize(1400 + i, 760 + i);
            window.move(10 + i, 20);
            settings.ScheduleLayoutSave();
            QCoreApplication::processEvents();
        }
    } else if (change == QLatin1String("monitoring")) {
        settings.ApplyMonitoringSettings(changed);
    } else {
        settings.SaveChosenNetworkIF(mac);
    }
    QCoreApplication::processEvents();
    const QStringList calls = trace.Stop();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    // Written on the worker all the same.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(WindowSettingsStorePath()), 30000);
    QByteArray stored;
    if (change == QLatin1String("monitoring"))
        QTRY_COMPARE_WITH_TIMEOUT(StoredMonitoring(form, window, host).MoniTimeIntSlave, 7, 30000);
    if (change == QLatin1String("interface"))
        QTRY_VERIFY_WITH_TIMEOUT((StoredMonitoring(form, window, host, &stored), stored == mac), 30000);
}

// Saves given while one is at work wait, and the newest takes the place of those
// waiting: the store then holds the last state of every change (a save of one
// setting writes the others changed before it), and the window's end writes what is
// due before it goes on.
void TestAppWindowSettings::lastStateWinsAndTheEndWritesIt()
{
    QFile::remove(WindowSettingsStorePath());
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;
    QCOMPARE(settings.readSettings(), 0);
    settings.SetWritable();
    QTRY_VERIFY(CQvzSaveQueue::Shared().Idle());

    {
        std::lock_guard<std::mutex> lock(g_holdLock);
        g_savesSeen = 0;
    }
    SetHolding(true);
    CQvzSaveQueue::SetSaveHook(HoldSave);
    StMonitoringSettings v = settings.Monitoring();
    v.MoniTimeIntSlave = 1;
    settings.ApplyMonitoringSettings(v);
    QTRY_COMPARE_WITH_TIMEOUT(SavesSeen(), 1, 30000);
    // The first is held at work; these wait, each in the place of the one before.
    QList<bool> told;
    QList<bool> toldOnWindowThread;
    const auto tell = [&](bool saved, const QString &) {
        told.append(saved);
        toldOnWindowThread.append(QThread::currentThread() == qApp->thread());
    };
    for (int slave = 2; slave <= 4; ++slave) {
        v.MoniTimeIntSlave = slave;
        settings.ApplyMonitoringSettings(v);
    }
    const QByteArray mac = QByteArray::fromHex("02005e0000bb");
    settings.SaveChosenNetworkIF(mac);
    settings.SaveChangedSettings(CWindowSettings::kSettingsLayout, tell);
    SetHolding(false);
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    QTRY_COMPARE(told.size(), 1);
    CQvzSaveQueue::SetSaveHook(nullptr);
    QCOMPARE(SavesSeen(), 2);
    QCOMPARE(told, QList<bool>{true});
    QCOMPARE(toldOnWindowThread, QList<bool>{true});
    QByteArray stored;
    QCOMPARE(StoredMonitoring(form, window, host, &stored).MoniTimeIntSlave, 4);
    QCOMPARE(stored, mac);

    // The end: the last change is in the store once writeSettings returns.
    v.MoniTimeIntSlave = 9;
    settings.ApplyMonitoringSettings(v);
    QvzWriteSettingsAtProgramEnd(settings);
    QCOMPARE(StoredMonitoring(form, window, host).MoniTimeIntSlave, 9);
}

void TestAppWindowSettings::valuesAreTakenBeforeAnyoneIsTold()
{
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;

    StMonitoringSettings expected = Changed();
    expected.WholeMapPrintSize = 0; // only A4 and A6 exist
    settings.ApplyMonitoringSettings(Changed());
    QCOMPARE(host.poeRestarts, 1);
    QCOMPARE(host.redisplays, 1);
    // Each notice found every new value in place, the one told last as the first.
    QCOMPARE(host.seenAtNotice.size(), 2);
    for (const StMonitoringSettings &seen : qAsConst(host.seenAtNotice))
        QVERIFY(seen == expected);
    QVERIFY(host.Read() == expected);
    QVERIFY(settings.Monitoring() == expected);

    // The same values again: nobody is told.
    settings.ApplyMonitoringSettings(expected);
    QCOMPARE(host.poeRestarts, 1);
    QCOMPARE(host.redisplays, 1);
}

// The registered list every settings window and editor copies whole when it opens
// holds the default VLAN and 32 more, whatever it is handed.
void TestAppWindowSettings::vlanListHoldsWhatTheWindowsShow_data()
{
    QTest::addColumn<int>("handed");
    QTest::addColumn<int>("kept");
    QTest::newRow("the default alone") << 1 << 1;
    QTest::newRow("the default and 32 more") << kMaxRegisteredVlans << kMaxRegisteredVlans;
    QTest::newRow("one more than that") << kMaxRegisteredVlans + 1 << kMaxRegisteredVlans;
    QTest::newRow("10,000 entries") << 10000 << kMaxRegisteredVlans;
}

void TestAppWindowSettings::vlanListHoldsWhatTheWindowsShow()
{
    QFETCH(int, handed);
    QFETCH(int, kept);
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    QList<vlanData_t> list{{1, 1, QStringLiteral("default"), 0}};
    for (int i = 1; i < handed; ++i)
        list.append({i + 1, i + 100, QStringLiteral("VLAN%1").arg(i + 100), 0});
    QCOMPARE(settings.ReadLabelSettingVlanList(&list), 0);
    const QList<vlanData_t> held = settings.VlanList();
    QCOMPARE(held, list.mid(0, kept));
    QList<vlanData_t> copy;
    settings.GetLabelSettingVlanList(&copy);
    QCOMPARE(copy, held);
}

// The store's bound is derived from what the window writes: a store written with the
// longest values (a MAC of bytes each escaped in four characters, every interval at
// its largest) stays far within it, and reads back without being set aside.
void TestAppWindowSettings::storeAsWrittenIsFarWithinItsBound()
{
    QFile::remove(WindowSettingsStorePath());
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    window.setGeometry(-30000, -30000, 30000, 20000);
    form.comboBoxNetworkIF->addItem(QStringLiteral("eth0"), QByteArray(6, '\xff'));
    form.comboBoxNetworkIF->setCurrentIndex(0);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;
    StMonitoringSettings largest;
    largest.MoniTimeIntSlave = 10;
    largest.MoniNumTimeLossDetectSlave = 10;
    largest.MoniTimeIntFuncStatus = 300;
    largest.MoniTimeIntBandwidthusage = 300;
    largest.MoniTimeIntTermInfo = 86400;
    largest.MoniTimeIntExecution = 1800;
    largest.MoniTimeWaitResponse = 60;
    largest.MoniNumDownDetect = 100;
    largest.MoniTimeStopPoe = 60;
    largest.CompTargetDevice = false;
    largest.WholeMapPrintSize = 1;
    settings.ApplyMonitoringSettings(largest);
    const bool hidden[LISTDISP_COUNT] = {};
    settings.SetListDisplayFlags(hidden);
    settings.SaveChosenNetworkIF(QByteArray(6, '\xff'));
    QvzWriteSettingsAtProgramEnd(settings);

    const QFileInfo written(WindowSettingsStorePath());
    QVERIFY(written.isFile());
    QVERIFY2(written.size() * 16 <= kMaxWindowSettingsFileBytes, qPrintable(QString::number(written.size())));
    CWindowSettings again(form, window, host, nullptr);
    QCOMPARE(again.readSettings(), 0);
    QVERIFY(again.Monitoring() == largest);
    QCOMPARE(again.SavedNetworkIF(), QByteArray(6, '\xff'));
    QVERIFY(!QFile::exists(WindowSettingsStorePath() + QStringLiteral(".bad")));
}

// Every key the window writes, with values that take every escape: the window reads
// back what it wrote, Qt's own INI reader reads the file the same, and Qt's own INI
// writer, given what it read, writes the same bytes.
void TestAppWindowSettings::everyKeyWrittenReadsBackAsQtReadsIt()
{
    QFile::remove(WindowSettingsStorePath());
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    window.setGeometry(-30, 40, 1400, 800);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;
    StMonitoringSettings changed = Changed();
    changed.WholeMapPrintSize = 1;
    // An interval whose check box is off reads as 0.
    changed.MoniTimeIntBandwidthusage = 0;
    settings.ApplyMonitoringSettings(changed);
    bool flags[LISTDISP_COUNT] = {};
    for (int i = 0; i < LISTDISP_COUNT; i += 3)
        flags[i] = true;
    settings.SetListDisplayFlags(flags);
    const QByteArray mac("\x00\x22\\\x7f\xff\n", 6);
    settings.SaveChosenNetworkIF(mac);
    QvzWriteSettingsAtProgramEnd(settings);

    const QString path = WindowSettingsStorePath();
    // Each reader parses a copy of its own: QSettings keeps one parse per path and
    // hands it to every later reader of that path, whatever its format.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::copy(path, dir.filePath(QStringLiteral("ours.conf"))));
    QVERIFY(QFile::copy(path, dir.filePath(QStringLiteral("qt-read.conf"))));
    QSettings ours(dir.filePath(QStringLiteral("ours.conf")), QvzIniFormat());
    QSettings qt(dir.filePath(QStringLiteral("qt-read.conf")), QSettings::IniFormat);
    QStringList keys = ours.allKeys();
    QCOMPARE(keys.size(), 7 + 13 + LISTDISP_COUNT);
    QCOMPARE(keys, qt.allKeys());
    QSettings::SettingsMap read;
    for (const QString &key : keys) {
        QCOMPARE(ours.value(key).userType(), qt.value(key).userType());
        QCOMPARE(ours.value(key), qt.value(key));
        read.insert(key, ours.value(key));
    }
    QCOMPARE(ours.value(QStringLiteral("NetworkIF")).toByteArray(), mac);
    QCOMPARE(ours.value(QStringLiteral("geometry")).toByteArray(), window.saveGeometry());

    {
        QSettings qtWritten(dir.filePath(QStringLiteral("qt.conf")), QSettings::IniFormat);
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            qtWritten.setValue(it.key(), it.value());
    }
    QFile mine(path);
    QFile theirs(dir.filePath(QStringLiteral("qt.conf")));
    QVERIFY(mine.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), theirs.readAll());

    CWindowSettings again(form, window, host, nullptr);
    QCOMPARE(again.readSettings(), 0);
    QVERIFY(again.Monitoring() == changed);
    QCOMPARE(again.SavedNetworkIF(), mac);
    for (int i = 0; i < LISTDISP_COUNT; ++i)
        QCOMPARE(again.ListDisplayFlags()[i], flags[i]);
}

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PutStore(const QByteArray &bytes)
{
    const QString path = WindowSettingsStorePath();
    QFile::remove(path);
    for (const QString &name : QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + "*"}))
        QFile::remove(QFileInfo(path).absolutePath() + QLatin1Char('/') + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A store of `size` bytes holding a value of the window's and a key it does not use,
// whose text Qt's writer spells longer than a person did (a raw letter becomes a
// four-byte escape).
QByteArray StoreWithUnknownKey(qint64 size, const QByteArray &bulkKey = "[Other]\nunknown=")
{
    QByteArray bytes = "[BasicConfigInfo]\nMoniTimeStopPoe=12\n\n" + bulkKey;
    const QByteArray letter = "\xc3\xa9"; // U+00E9, written back as "\\xe9"
    while (bytes.size() + letter.size() + 1 <= size)
        bytes += letter;
    bytes += QByteArray(int(size - 1 - bytes.size()), 'a') + "\n";
    return bytes;
}

} // namespace

// A store the window reads can always be saved again with the user's change, however
// near its bound or past it: what goes to keep the save within the bound is the key the
// window does not use, kept in ".bad" (the user's file byte for byte), and the change
// is there at the next start with the values read.
void TestAppWindowSettings::storeNearItsBoundTakesTheUsersChange_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("bulkKey"); // where the bulk of the store stands
    QTest::addColumn<QString>("leftOut");    // the key the save leaves out
    const QByteArray unknown = "[Other]\nunknown=";
    const QString unknownKey = QStringLiteral("Other/unknown");
    QTest::newRow("65,535 bytes") << qint64(kMaxWindowSettingsFileBytes - 1) << unknown << unknownKey;
    QTest::newRow("65,536 bytes, the bound") << qint64(kMaxWindowSettingsFileBytes) << unknown << unknownKey;
    QTest::newRow("65,537 bytes") << qint64(kMaxWindowSettingsFileBytes + 1) << unknown << unknownKey;
    QTest::newRow("500,000 bytes") << qint64(500000) << unknown << unknownKey;
    QTest::newRow("the largest read") << qint64(kMaxWindowSettingsReadBytes) << unknown << unknownKey;
    // A value of one of the window's own keys longer than any the window writes is
    // none it wrote: it goes like an unknown key's, or no save could ever be made.
    const QByteArray own = "[General]\nNetworkIF=";
    const QString ownKey = QStringLiteral("NetworkIF"); // [General] holds the keys of no group
    QTest::newRow("65,537 bytes, the bulk in a key of the window's") << qint64(kMaxWindowSettingsFileBytes + 1) << own
                                                                     << ownKey;
    QTest::newRow("the largest read, the bulk in a key of the window's") << qint64(kMaxWindowSettingsReadBytes) << own
                                                                         << ownKey;
}

void TestAppWindowSettings::storeNearItsBoundTakesTheUsersChange()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, bulkKey);
    QFETCH(QString, leftOut);
    const QString path = WindowSettingsStorePath();
    const QByteArray bytes = StoreWithUnknownKey(size, bulkKey);
    QCOMPARE(bytes.size(), int(size));
    QVERIFY(PutStore(bytes));

    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    {
        CWindowSettings settings(form, window, host, nullptr);
        host.settings = &settings;
        QCOMPARE(settings.readSettings(), 0);
        QCOMPARE(settings.Monitoring().MoniTimeStopPoe, 12);
        settings.SetWritable();
        StMonitoringSettings changed = settings.Monitoring();
        changed.MoniTimeIntSlave = 7;
        settings.ApplyMonitoringSettings(changed);
        QvzWriteSettingsAtProgramEnd(settings);
    }
    QVERIFY2(QFileInfo(path).size() <= kMaxWindowSettingsFileBytes,
             qPrintable(QStringLiteral("the store was written at %1 bytes").arg(QFileInfo(path).size())));
    QCOMPARE(FileBytes(path + QStringLiteral(".bad")), bytes);
    QVERIFY(!QFile::exists(path + QStringLiteral(".bad.2")));
    QSettings written(path, QvzIniFormat());
    QVERIFY(!written.contains(leftOut));

    CWindowSettings again(form, window, host, nullptr);
    host.settings = &again;
    QCOMPARE(again.readSettings(), 0);
    QCOMPARE(again.Monitoring().MoniTimeIntSlave, 7);
    QCOMPARE(again.Monitoring().MoniTimeStopPoe, 12);
}

// A disk that takes no byte more while the store is mended at the start: the file stays
// as it was, nothing more is written this run, and the window uses what it read of it,
// never the defaults.
void TestAppWindowSettings::fullDiskDuringTheMendKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a value written as an object")
        << QByteArray("[General]\nsplitter1=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\0)\n\n[BasicConfigInfo]\n"
                      "MoniTimeStopPoe=12\n");
    QTest::newRow("past the bound") << StoreWithUnknownKey(kMaxWindowSettingsFileBytes + 1);
}

void TestAppWindowSettings::fullDiskDuringTheMendKeepsWhatWasRead()
{
    QFETCH(QByteArray, bytes);
    const QString path = WindowSettingsStorePath();
    QVERIFY(PutStore(bytes));

    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;
    {
        // Every write past the first 16 bytes of a file is refused (EFBIG), as on a full disk.
        CFileSizeLimit full(16);
        QVERIFY(full.IsSet());
        QCOMPARE(settings.readSettings(), 0);
    }
    QCOMPARE(settings.Monitoring().MoniTimeStopPoe, 12);
    QCOMPARE(FileBytes(path), bytes);
    settings.SetWritable();
    StMonitoringSettings changed = settings.Monitoring();
    changed.MoniTimeIntSlave = 7;
    settings.ApplyMonitoringSettings(changed);
    QvzWriteSettingsAtProgramEnd(settings);
    QCOMPARE(settings.Monitoring().MoniTimeStopPoe, 12);
    QCOMPARE(FileBytes(path), bytes);
}

void TestAppWindowSettings::monitoringOkRefusedSaysWhyAndKeepsTheValues_data()
{
    QTest::addColumn<QString>("failing");
    for (const char *kind : {"none", "read-only folder", "full disk", "size bound"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// OK in the monitoring settings on a disk that refuses the store: a box says why, and
// the values the user gave stay in use (the store keeps what it had).
void TestAppWindowSettings::monitoringOkRefusedSaysWhyAndKeepsTheValues()
{
    QFETCH(QString, failing);
    const QString path = WindowSettingsStorePath();
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    CAcceptingDialogs dialogs;
    host.answering = &dialogs;
    SetQvzUserDialogs(&dialogs);
    const auto restore = qScopeGuard([] { SetQvzUserDialogs(nullptr); });
    CWindowSettings settings(form, window, host, nullptr);
    host.settings = &settings;
    QCOMPARE(settings.readSettings(), 0);
    settings.SetWritable();
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);

    CFailingSave save(failing);
    if (!save.Place(QFileInfo(path).absolutePath(), path))
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
    QVERIFY(save.Arm());
    settings.EditMonitoringSettings(&window);
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    QCoreApplication::processEvents();
    save.Disarm();

    QCOMPARE(settings.Monitoring().MoniTimeIntSlave, 9);
    if (save.Fault() == EQvzSaveFault::kNone) {
        QCOMPARE(dialogs.boxes, QStringList());
        QCOMPARE(StoredMonitoring(form, window, host).MoniTimeIntSlave, 9);
    } else {
        QCOMPARE(dialogs.boxes, QStringList{QStringLiteral("基本設定:") + save.UserText(path)});
        QVERIFY(!QFileInfo::exists(path));
    }
}

// A key given twice, one of its lines a value the INI reader would stream, and such a
// line under a section name no reader takes: the window reads at its start what it reads
// after it wrote the store back, and the store is mended (kept as ".bad") exactly when
// it held such a line.
void TestAppWindowSettings::storeReadsTheSameAfterItsWriteBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("networkIF");
    QTest::addColumn<bool>("mended");
    const QByteArray streamed = "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\0)";
    QTest::newRow("the later line streamed") << "[General]\nNetworkIF=abc\nNetworkIF=" + streamed << QByteArray("abc")
                                             << true;
    QTest::newRow("the earlier line streamed") << "[General]\nNetworkIF=" + streamed + "\nNetworkIF=abc\n"
                                               << QByteArray("abc") << true;
    QTest::newRow("plain lines, the later counts") << QByteArray("[General]\nNetworkIF=abc\nNetworkIF=def\n")
                                                   << QByteArray("def") << false;
    QTest::newRow("a NUL in a section name") << QByteArray("[\0General]\nNetworkIF=", 21) + streamed
                                             << QByteArray() << true;
    QTest::newRow("a control character in a section name")
        << "[\x01General]\nNetworkIF=abc\n[General]\nNetworkIF=" + streamed << QByteArray() << true;
}

void TestAppWindowSettings::storeReadsTheSameAfterItsWriteBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, networkIF);
    QFETCH(bool, mended);
    const QString path = WindowSettingsStorePath();
    QVERIFY(PutStore(bytes));

    QMainWindow window;
    Ui::QVZmonitorClass form;
    form.setupUi(&window);
    CSettingsHost host;
    {
        CWindowSettings settings(form, window, host, nullptr);
        host.settings = &settings;
        QCOMPARE(settings.readSettings(), 0);
        QCOMPARE(settings.SavedNetworkIF(), networkIF);
        QCOMPARE(QFile::exists(path + QStringLiteral(".bad")), mended);
        if (mended)
            QCOMPARE(FileBytes(path + QStringLiteral(".bad")), bytes);
        QCOMPARE(FileBytes(path), QvzIniWithoutStreamedValues(bytes));
        QvzWriteSettingsAtProgramEnd(settings);
    }
    QCOMPARE(QvzIniWithoutStreamedValues(FileBytes(path)), FileBytes(path));
    CWindowSettings again(form, window, host, nullptr);
    host.settings = &again;
    QCOMPARE(again.readSettings(), 0);
    QCOMPARE(again.SavedNetworkIF(), networkIF);
}

QTEST_MAIN(TestAppWindowSettings)
#include "tst_app_window_settings.moc"
