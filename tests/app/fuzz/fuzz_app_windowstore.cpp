// Fuzz target for the window's own settings store as the window reads it at start and
// writes it at its end (CWindowSettings::readSettings and writeSettings, on a form of
// the main window that is never shown), with the same bytes in every file QSettings
// would fall back on for a key the store lacks: "Korvane.conf" beside the store's
// folder and both files under each folder of XDG_CONFIG_DIRS.
//
// Beyond not crashing it checks what the window promises: the fallback files are never
// read nor touched; the store is kept as ".bad" and mended exactly when it holds
// values the INI reader would stream into objects, kept whole as ".bad" and saved
// within its bound exactly when it is past that bound, and otherwise only read; every
// monitoring value lies within its range and the columns follow their flags; a change
// of the user's is saved; and what the window writes at its end stays within the
// store's bound, holds no such value, needs no mending, and reads back the same at the
// next start. The process dies the moment anything enters QVariant's
// stream reader, whatever the value it was about to decode.

#include "app/CWindowSettings.h"
#include "app/MonitoringSettingsStore.h"
#include "common/QvzFileLimits.h"
#include "common/QvzIniGuard.h"
#include "views/QvzUserDialogs.h"
#include "support/FuzzChecks.h"
#include "support/VariantStreamTrap.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Past the store's bound, so a store the window reads past it, keeps whole as ".bad" and
// saves within it is fuzzed too; far below the largest it reads at all.
constexpr size_t kMaxInput = size_t(kMaxWindowSettingsFileBytes) + 16 * 1024;
static_assert(kMaxInput < size_t(kMaxWindowSettingsReadBytes), "inputs the window reads");

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

class CNoHost : public IWindowSettingsHost
{
public:
    CModelInfo *Registry() override { return nullptr; }
    CNetworkManager *Network() override { return nullptr; }
    IQvzUserDialogs &Dialogs() override { return m_dialogs; }
    QString DataFilePath(const QString &name) const override { return name; }
    void RestartPoePauseTimers() override {}
    void RedisplaySnapshotChange() override {}

private:
    CQvzScriptedUserDialogs m_dialogs;
};

// What lives for the whole run: the application, the folders, the window's form.
struct StWorld {
    QTemporaryDir root;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMainWindow> window;
    Ui::QVZmonitorClass form;
    CNoHost host;
    QString config;
    QString system[2];
    quint64 serial = 0;
};

StWorld *g_world = nullptr;

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    Fuzz::Check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    Fuzz::Check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

void CheckRead(const CWindowSettings &settings)
{
    const StMonitoringSettings &s = settings.Monitoring();
    Fuzz::Check(Fuzz::Within(s.MoniTimeIntSlave, 2, 10));
    Fuzz::Check(Fuzz::Within(s.MoniNumTimeLossDetectSlave, 2, 10));
    Fuzz::Check(s.MoniTimeIntFuncStatusCB ? Fuzz::Within(s.MoniTimeIntFuncStatus, 3, 300) : s.MoniTimeIntFuncStatus == 0);
    Fuzz::Check(s.MoniTimeIntBandwidthusageCB ? Fuzz::Within(s.MoniTimeIntBandwidthusage, 3, 300)
                                        : s.MoniTimeIntBandwidthusage == 0);
    Fuzz::Check(Fuzz::Within(s.MoniTimeIntTermInfo, 10, 86400));
    Fuzz::Check(Fuzz::Within(s.MoniTimeIntExecution, 1, 1800));
    Fuzz::Check(Fuzz::Within(s.MoniTimeWaitResponse, 1, 60));
    Fuzz::Check(Fuzz::Within(s.MoniNumDownDetect, 1, 100));
    Fuzz::Check(Fuzz::Within(s.MoniTimeStopPoe, 1, 60));
    Fuzz::Check(s.WholeMapPrintSize == WHOLEMAP_PRINT_SIZE_A4 || s.WholeMapPrintSize == WHOLEMAP_PRINT_SIZE_A6);
    for (int column = 0; column < 13; ++column) {
        const StSlavesColumn &c = settings.SlavesColumnTable()[column];
        Fuzz::Check(c.column == column);
        Fuzz::Check(c.dispItem == LISTDISP_ALWAYS || Fuzz::Within(c.dispItem, 0, LISTDISP_COUNT - 1));
        Fuzz::Check(c.shown == (c.dispItem == LISTDISP_ALWAYS || settings.ListDisplayFlags()[c.dispItem]));
    }
}

} // namespace

// A form of the main window lays itself out and loads fonts, and fontconfig keeps
// growing caches it reaches no more: the leak checker would report them on input after
// input. Nothing of this target's own code is what leaks there, so it is off here.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&Quiet);
    Fuzz::Check(VariantStreamTrap::Arm());
    // Never destroyed: an application torn down among the static destructors, after
    // Qt's own, crashes the exit.
    StWorld &world = *new StWorld;
    Fuzz::Check(world.root.isValid());
    world.config = world.root.filePath(QStringLiteral("config"));
    world.system[0] = world.root.filePath(QStringLiteral("xdg1"));
    world.system[1] = world.root.filePath(QStringLiteral("xdg2"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(world.root.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(world.config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(world.system[0] + QLatin1Char(':') + world.system[1]));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(world.root.path()));
    static int argc = 1;
    static char name[] = "fuzz_app_windowstore";
    static char *argv[] = {name, nullptr};
    world.app = std::make_unique<QApplication>(argc, argv);
    world.window = std::make_unique<QMainWindow>();
    world.form.setupUi(world.window.get());
    g_world = &world;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    StWorld &world = *g_world;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    // QSettings keeps what it read in a cache by file name: an application name of
    // each input's own gives each a store of its own.
    const QString application = QStringLiteral("w%1").arg(++world.serial);
    QCoreApplication::setApplicationName(application);
    const QString store = WindowSettingsStorePath();
    Fuzz::Check(store == world.config + QStringLiteral("/Korvane/") + application + QStringLiteral(".conf"));
    const QStringList fallbacks{world.config + QStringLiteral("/Korvane.conf"),
                                world.system[0] + QStringLiteral("/Korvane/") + application + QStringLiteral(".conf"),
                                world.system[0] + QStringLiteral("/Korvane.conf"),
                                world.system[1] + QStringLiteral("/Korvane.conf")};
    WriteFile(store, bytes);
    for (const QString &fallback : fallbacks)
        WriteFile(fallback, bytes);
    const QByteArray mended = QvzIniWithoutStreamedValues(bytes);
    const bool oversized = bytes.size() > kMaxWindowSettingsFileBytes;
    const QString bad = store + QStringLiteral(".bad");

    StMonitoringSettings read;
    bool flags[LISTDISP_COUNT];
    QByteArray networkIF;
    {
        CWindowSettings settings(world.form, *world.window, world.host, nullptr);
        Fuzz::Check(settings.readSettings() == 0);
        CheckRead(settings);
        read = settings.Monitoring();
        for (int i = 0; i < LISTDISP_COUNT; ++i)
            flags[i] = settings.ListDisplayFlags()[i];
        networkIF = settings.SavedNetworkIF();
        // Kept whole and mended exactly when it held such values, kept whole and saved
        // within its bound exactly when it was past it; otherwise only read.
        Fuzz::Check(QFile::exists(bad) == (oversized || mended != bytes));
        if (oversized || mended != bytes)
            Fuzz::Check(FileBytes(bad) == bytes);
        if (oversized) {
            const QByteArray saved = FileBytes(store);
            Fuzz::Check(saved.size() <= kMaxWindowSettingsFileBytes);
            Fuzz::Check(QvzIniWithoutStreamedValues(saved) == saved);
        } else {
            Fuzz::Check(FileBytes(store) == mended);
        }
        // A change of the user's: every store the window reads takes it.
        settings.SetWritable();
        StMonitoringSettings changed = read;
        changed.MoniTimeStopPoe = read.MoniTimeStopPoe % 60 + 1;
        settings.ApplyMonitoringSettings(changed);
        read = settings.Monitoring();
        Fuzz::Check(read.MoniTimeStopPoe == changed.MoniTimeStopPoe);
        settings.writeSettings();
    }
    // What the window writes stays within its bound, needs no mending at the next start,
    // and reads back the same, the user's change with it.
    const QByteArray written = FileBytes(store);
    Fuzz::Check(written.size() <= kMaxWindowSettingsFileBytes);
    Fuzz::Check(QvzIniWithoutStreamedValues(written) == written);
    QFile::remove(bad);
    {
        CWindowSettings settings(world.form, *world.window, world.host, nullptr);
        Fuzz::Check(settings.readSettings() == 0);
        Fuzz::Check(!QFile::exists(bad));
        Fuzz::Check(settings.Monitoring() == read);
        for (int i = 0; i < LISTDISP_COUNT; ++i)
            Fuzz::Check(settings.ListDisplayFlags()[i] == flags[i]);
        Fuzz::Check(settings.SavedNetworkIF() == networkIF);
    }
    for (const QString &fallback : fallbacks) {
        Fuzz::Check(FileBytes(fallback) == bytes);
        Fuzz::Check(!QFile::exists(fallback + QStringLiteral(".bad")));
        QFile::remove(fallback);
    }
    QFile::remove(store);
    return 0;
}
