// Fuzz target for the main window's INI readers at start: "setting.ini" of the data
// folder, and the window's own settings store (~/.config/Korvane/Meshlook.conf, a
// file of the same format the user may edit): its monitoring values and the agent
// list's display flags, with the columns they show.
//
// The readers go through the program's own store (common/QvzIniStore.h), which reads
// only files: each input is written to a file of a name of its own first, and read
// both ways, the store checked first as at start. The process dies the moment anything enters QVariant's stream
// reader; every value read is a plain one, and written by the format and read again
// gives the same keys and values. Beyond not crashing it checks what
// the readers promise: only values that are not empty, and a file that exists is
// never written; every monitoring value within its range (an interval whose check box
// is off is 0); the always-shown columns shown and the others as their flag says; and
// what was read, written to a store of its own, reads back the same.

#include "app/MonitoringSettingsStore.h"
#include "IniFuzzInput.h"
#include "common/QvzFileLimits.h"
#include "common/QvzIniFormat.h"
#include "common/QvzIniGuard.h"
#include "common/QvzIniStore.h"
#include "support/FuzzChecks.h"
#include "support/VariantStreamTrap.h"

#include <QFile>
#include <QSettings>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 16 * 1024;

bool IsPlain(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QSize:
    case QMetaType::QPoint:
    case QMetaType::QRect:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList()) {
            if (item.userType() == QMetaType::QVariantList || !IsPlain(item))
                return false;
        }
        return true;
    default:
        return false;
    }
}

// The format's reader on its own: plain values only, and the same map again after a
// write and a read.
void Format(const QByteArray &bytes)
{
    QSettings::SettingsMap map;
    QvzIniReadMap(bytes, &map);
    for (const QVariant &value : map)
        Fuzz::Check(IsPlain(value));
    QByteArray written;
    Fuzz::Check(QvzIniWriteMap(map, &written));
    QSettings::SettingsMap again;
    QvzIniReadMap(written, &again);
    Fuzz::Check(again == map);
}

void SettingIni(const QString &path)
{
    QMap<INI_KEYDEF_E, QString> map;
    map.insert(INI_KEY_FILETRANSFER_BUNDLESIZE, QString());
    Fuzz::Check(ReadSettingIniFile(path, map) == 0);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        Fuzz::Check(it.key() == INI_KEY_FILETRANSFER_BUNDLESIZE && !it.value().isEmpty());
}

void CheckRanges(const StMonitoringSettings &s)
{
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
}

void CheckColumns(const bool (&flags)[LISTDISP_COUNT])
{
    StSlavesColumn table[13];
    FillSlavesColumnTable(flags, table);
    for (int column = 0; column < 13; ++column) {
        Fuzz::Check(table[column].column == column);
        const int item = table[column].dispItem;
        Fuzz::Check(item == LISTDISP_ALWAYS || Fuzz::Within(item, 0, LISTDISP_COUNT - 1));
        Fuzz::Check(table[column].shown == (item == LISTDISP_ALWAYS || flags[item]));
    }
}

void WindowStore(const QByteArray &bytes)
{
    // The store as the window finds it at start: checked (and mended) before the
    // first read.
    const QString path = IniFuzzInput::Write(bytes, "store");
    const int mended = QvzMendIniFile(path, kMaxWindowSettingsFileBytes);
    Fuzz::Check(mended >= 0);
    Fuzz::Check(QFile::exists(path + QStringLiteral(".bad")) == (mended == 1));
    QFile::remove(path + QStringLiteral(".bad"));
    StMonitoringSettings settings;
    bool flags[LISTDISP_COUNT];
    {
        QvzIniStore store(path, kMaxWindowSettingsFileBytes);
        Fuzz::Check(store.load() == 0);
        settings = ReadMonitoringSettings(store);
        ReadListDisplaySettings(store, flags);
    }
    CheckRanges(settings);
    CheckColumns(flags);

    // Written at the window's end and read at the next start: the same values.
    const QString copy = IniFuzzInput::Write(QByteArray(), "written");
    {
        QvzIniStore store(copy, kMaxWindowSettingsFileBytes);
        Fuzz::Check(store.load() == 0);
        WriteMonitoringSettings(store, settings);
        WriteListDisplaySettings(store, flags);
        Fuzz::Check(store.sync());
    }
    {
        QvzIniStore store(copy, kMaxWindowSettingsFileBytes);
        Fuzz::Check(store.load() == 0);
        Fuzz::Check(ReadMonitoringSettings(store) == settings);
        bool again[LISTDISP_COUNT];
        ReadListDisplaySettings(store, again);
        for (int i = 0; i < LISTDISP_COUNT; ++i)
            Fuzz::Check(again[i] == flags[i]);
    }
    QFile::remove(copy);
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    static const bool armed = VariantStreamTrap::Arm();
    Fuzz::Check(armed);
    Format(bytes);
    const QString path = IniFuzzInput::Write(bytes, "setting");
    SettingIni(path);
    WindowStore(bytes);
    QByteArray after;
    {
        QFile file(path);
        Fuzz::Check(file.open(QIODevice::ReadOnly));
        after = file.readAll();
    }
    QFile::remove(path);
    Fuzz::Check(after == bytes);
    return 0;
}
