/*
 * Moves the monitoring values and the list's display flags between plain structs and an INI store,
 * derives the column table from those flags, and loads the text values of the "setting.ini" file
 * into a map. The monitoring and list functions work on a store the caller has already loaded: a
 * read checks or defaults what it finds, and a write only sets keys, which reach the disk when the
 * caller syncs. ReadSettingIniFile instead opens, reads and, for a new file, writes its own store.
 * Key tables shared by the loops keep keys, indexes and defaults in step.
 */
#include "MonitoringSettingsStore.h"

#include "common/QvzFileLimits.h"
#include "common/QvzIniStore.h"
#include "common/QvzLog.h"

namespace {

// An integer key outside [low, high] (or not a number, which reads as 0) takes its default.
int ReadChecked(QvzIniStore &store, const char *key, int fallback, int low, int high)
{
    const int value = store.value(QLatin1String(key), fallback).toInt();
    // An outlying value is replaced, not clamped: with the range 2 to 10, a stored 15 gives the
    // default and not 10. The 0 read from text that is no number is refused only where low is 1 or
    // more.
    return (value < low || value > high) ? fallback : value;
}

// Ties a key as it is spelled in the file to its place in the flags array. Reading and writing
// both walk this one table, so a respelled key would no longer find the flag saved under the old
// spelling, and that flag would read as true.
struct StListKey {
    const char *key;
    int index;
};

// The read and write order of group ListDisplaySetting.
const StListKey kListKeys[] = {
    {"Kind", LISTDISP_KIND},           {"Label", LISTDISP_LABEL},
    {"SerialNum", LISTDISP_SERIALNUM}, {"ModelName", LISTDISP_MODELNAME},
    {"MacAddress", LISTDISP_MACADDRESS}, {"IpAddress", LISTDISP_IPADDRESS},
    {"FwRev", LISTDISP_FWREV},         {"ConfigApplyTime", LISTDISP_CONFIGAPPLYTIME},
    {"ConfigFile", LISTDISP_CONFIGFILE}, {"Commnet", LISTDISP_COMMNET},
};

// The default is kept as text because the map hands out strings; the same text is written to a new
// file and used when a key is missing.
struct StIniEntry {
    INI_KEYDEF_E id;
    const char *key;
    const char *fallback;
};

struct StIniGroup {
    const char *group;
    QList<StIniEntry> entries;
};

// The table is built on the first call and then shared. A key added here is read, defaulted and
// written to a new file without a change to the loops that walk it.
const QList<StIniGroup> &IniKeyTable()
{
    static const QList<StIniGroup> table{
        {"FileTransfer", {{INI_KEY_FILETRANSFER_BUNDLESIZE, "BundleSize", "100"}}},
    };
    return table;
}

} // namespace

// The members are compared one by one, so a field added to the struct must be added here too, or
// two settings that differ only in it compare as equal.
bool StMonitoringSettings::operator==(const StMonitoringSettings &o) const
{
    return MoniTimeIntSlave == o.MoniTimeIntSlave && MoniNumTimeLossDetectSlave == o.MoniNumTimeLossDetectSlave
        && MoniTimeIntFuncStatusCB == o.MoniTimeIntFuncStatusCB && MoniTimeIntFuncStatus == o.MoniTimeIntFuncStatus
        && MoniTimeIntBandwidthusageCB == o.MoniTimeIntBandwidthusageCB
        && MoniTimeIntBandwidthusage == o.MoniTimeIntBandwidthusage && MoniTimeIntTermInfo == o.MoniTimeIntTermInfo
        && MoniTimeIntExecution == o.MoniTimeIntExecution && MoniTimeWaitResponse == o.MoniTimeWaitResponse
        && MoniNumDownDetect == o.MoniNumDownDetect && MoniTimeStopPoe == o.MoniTimeStopPoe
        && CompTargetDevice == o.CompTargetDevice && WholeMapPrintSize == o.WholeMapPrintSize;
}

StMonitoringSettings ReadMonitoringSettings(QvzIniStore &store)
{
    // A default-constructed object supplies the fallbacks, so the defaults are defined in the
    // struct alone and not repeated here.
    const StMonitoringSettings d;
    StMonitoringSettings s;
    store.beginGroup(QStringLiteral("BasicConfigInfo"));
    s.MoniTimeIntSlave = ReadChecked(store, "MoniTimeIntSlave", d.MoniTimeIntSlave, 2, 10);
    s.MoniNumTimeLossDetectSlave = ReadChecked(store, "MoniNumTimeLossDetectSlave", d.MoniNumTimeLossDetectSlave, 2, 10);
    s.MoniTimeIntFuncStatusCB = store.value(QStringLiteral("MoniTimeIntFuncStatusCB"), d.MoniTimeIntFuncStatusCB).toBool();
    // With the check box off the interval becomes 0 whatever the file holds, so a stored 60 is
    // dropped and the next save writes 0. If the box is later on in the file beside that 0, the
    // range 3 to 300 refuses it and the default is taken.
    s.MoniTimeIntFuncStatus = s.MoniTimeIntFuncStatusCB
        ? ReadChecked(store, "MoniTimeIntFuncStatus", d.MoniTimeIntFuncStatus, 3, 300)
        : 0;
    s.MoniTimeIntBandwidthusageCB =
        store.value(QStringLiteral("MoniTimeIntBandwidthusageCB"), d.MoniTimeIntBandwidthusageCB).toBool();
    s.MoniTimeIntBandwidthusage = s.MoniTimeIntBandwidthusageCB
        ? ReadChecked(store, "MoniTimeIntBandwidthusage", d.MoniTimeIntBandwidthusage, 3, 300)
        : 0;
    s.MoniTimeIntTermInfo = ReadChecked(store, "MoniTimeIntTermInfo", d.MoniTimeIntTermInfo, 10, 86400);
    s.MoniTimeIntExecution = ReadChecked(store, "MoniTimeIntExecution", d.MoniTimeIntExecution, 1, 1800);
    s.MoniTimeWaitResponse = ReadChecked(store, "MoniTimeWaitResponse", d.MoniTimeWaitResponse, 1, 60);
    s.MoniNumDownDetect = ReadChecked(store, "MoniNumDownDetect", d.MoniNumDownDetect, 1, 100);
    s.MoniTimeStopPoe = ReadChecked(store, "MoniTimeStopPoe", d.MoniTimeStopPoe, 1, 60);
    s.CompTargetDevice = store.value(QStringLiteral("CompTargetDevice"), d.CompTargetDevice).toBool();
    // Only A4 (0) and A6 (1) exist: a negative value would index past the paper table.
    s.WholeMapPrintSize = ReadChecked(store, "WholeMapPrintSize", d.WholeMapPrintSize, 0, 1);
    // The group has to be closed before returning, since the window passes the same store on to
    // ReadListDisplaySettings, which opens a group of its own.
    store.endGroup();
    return s;
}

// Values go in as given, with no range check; the ranges are applied when they are next read. The
// caller has to sync the store afterwards, as WriteStore does.
void WriteMonitoringSettings(QvzIniStore &store, const StMonitoringSettings &s)
{
    store.beginGroup(QStringLiteral("BasicConfigInfo"));
    store.setValue(QStringLiteral("MoniTimeIntSlave"), s.MoniTimeIntSlave);
    store.setValue(QStringLiteral("MoniNumTimeLossDetectSlave"), s.MoniNumTimeLossDetectSlave);
    store.setValue(QStringLiteral("MoniTimeIntFuncStatusCB"), s.MoniTimeIntFuncStatusCB);
    store.setValue(QStringLiteral("MoniTimeIntFuncStatus"), s.MoniTimeIntFuncStatus);
    store.setValue(QStringLiteral("MoniTimeIntBandwidthusageCB"), s.MoniTimeIntBandwidthusageCB);
    store.setValue(QStringLiteral("MoniTimeIntBandwidthusage"), s.MoniTimeIntBandwidthusage);
    store.setValue(QStringLiteral("MoniTimeIntTermInfo"), s.MoniTimeIntTermInfo);
    store.setValue(QStringLiteral("MoniTimeIntExecution"), s.MoniTimeIntExecution);
    store.setValue(QStringLiteral("MoniTimeWaitResponse"), s.MoniTimeWaitResponse);
    store.setValue(QStringLiteral("MoniNumDownDetect"), s.MoniNumDownDetect);
    store.setValue(QStringLiteral("MoniTimeStopPoe"), s.MoniTimeStopPoe);
    store.setValue(QStringLiteral("CompTargetDevice"), s.CompTargetDevice);
    store.setValue(QStringLiteral("WholeMapPrintSize"), s.WholeMapPrintSize);
    store.endGroup();
}

void ReadListDisplaySettings(QvzIniStore &store, bool (&flags)[LISTDISP_COUNT])
{
    store.beginGroup(QStringLiteral("ListDisplaySetting"));
    // A key the file lacks counts as shown, so a first start displays all the listed items.
    for (const StListKey &k : kListKeys)
        flags[k.index] = store.value(QLatin1String(k.key), true).toBool();
    store.endGroup();
}

void WriteListDisplaySettings(QvzIniStore &store, const bool (&flags)[LISTDISP_COUNT])
{
    store.beginGroup(QStringLiteral("ListDisplaySetting"));
    for (const StListKey &k : kListKeys)
        store.setValue(QLatin1String(k.key), flags[k.index]);
    store.endGroup();
}

// Gives each of the 13 columns its number, its display item and whether it is shown. The table is
// a snapshot of the flags and must be filled again after they change, as SetListDisplayFlags does.
void FillSlavesColumnTable(const bool (&flags)[LISTDISP_COUNT], StSlavesColumn (&table)[13])
{
    // The position in this array is the column number: columns 0, 1 and 3 are always shown, and
    // the other ten each follow one flag. Clearing the LISTDISP_LABEL flag, for example, hides
    // column 4.
    static const int kDispItem[13] = {LISTDISP_ALWAYS,     LISTDISP_ALWAYS,          LISTDISP_KIND,
                                      LISTDISP_ALWAYS,     LISTDISP_LABEL,           LISTDISP_SERIALNUM,
                                      LISTDISP_MODELNAME,  LISTDISP_MACADDRESS,      LISTDISP_IPADDRESS,
                                      LISTDISP_FWREV,      LISTDISP_CONFIGAPPLYTIME, LISTDISP_CONFIGFILE,
                                      LISTDISP_COMMNET};
    for (int column = 0; column < 13; ++column) {
        table[column].column = column;
        table[column].dispItem = kDispItem[column];
        // LISTDISP_ALWAYS is tested first because it marks a column without a flag and must not be
        // used as an index into them.
        table[column].shown = kDispItem[column] == LISTDISP_ALWAYS ? true : flags[kDispItem[column]];
    }
}

// Returns 0, or -1 when the file is refused; the map is usable either way, since a refusal fills
// it with the defaults. Whatever it held before is dropped.
int ReadSettingIniFile(const QString &path, QMap<INI_KEYDEF_E, QString> &map)
{
    map.clear();
    const auto takeDefaults = [&map] {
        for (const StIniGroup &group : IniKeyTable()) {
            for (const StIniEntry &entry : group.entries) {
                const QString value = QLatin1String(entry.fallback);
                // An empty value gets no entry, and GetSettingIniData then finds no key and
                // returns a null string.
                if (!value.isEmpty())
                    map.insert(entry.id, value);
            }
        }
    };
    // Only a regular file within the bound is read: a FIFO or a device would block the
    // reader for ever, at start, and a file of a size the system never writes would
    // hold it for minutes. Otherwise its values are the defaults, and nothing is written
    // over it.
    QvzIniStore ini(path, StQvzIniBounds{kMaxSettingIniFileBytes, kMaxSettingIniReadBytes, 0});
    if (ini.load(QvzIniStore::ELoad::kReadOnly) < 0) {
        qCWarning(lcApp) << "setting file is not a regular file of a setting file's size, not read:" << path;
        takeDefaults();
        return -1;
    }
    // A file that is not there is written with the defaults; one that is, only read.
    const bool existed = ini.found();
    for (const StIniGroup &group : IniKeyTable()) {
        ini.beginGroup(QLatin1String(group.group));
        for (const StIniEntry &entry : group.entries) {
            // With no file, the default is set first and read back below: BundleSize is stored as
            // 100 and the map gets "100". With a file holding 50, nothing is set and the map gets
            // "50".
            if (!existed)
                ini.setValue(QLatin1String(entry.key), QLatin1String(entry.fallback));
            const QString value = ini.value(QLatin1String(entry.key), QLatin1String(entry.fallback)).toString();
            if (!value.isEmpty())
                map.insert(entry.id, value);
        }
        ini.endGroup();
    }
    // A failed write is only logged and the result stays 0, because the map already holds the
    // defaults.
    if (!existed && !ini.sync())
        qCWarning(lcApp) << "setting file could not be written with its defaults:" << path;
    return 0;
}
