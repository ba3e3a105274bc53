#pragma once
// The monitoring settings and list-column choice the main window keeps in its
// settings store, with their defaults and accepted ranges, and the values of
// "setting.ini". The window holds one StMonitoringSettings; readSettings and
// writeSettings move it through these functions, so the rules are tested on a store
// of their own (common/QvzIniStore.h).

#include "common/QvzSeams.h"

#include <QMap>
#include <QString>

class QvzIniStore;

// Paper of the whole-map print preview.
enum _eWHOLEMAPPRINTSIZE : int {
    WHOLEMAP_PRINT_SIZE_A4 = 0,
    WHOLEMAP_PRINT_SIZE_A6 = 1,
};

// Index of the agent list's display flags (group ListDisplaySetting).
enum _eLISTDISPITEM : int {
    LISTDISP_KIND = 0,
    LISTDISP_MODELNAME,
    LISTDISP_LABEL,
    LISTDISP_SERIALNUM,
    LISTDISP_MACADDRESS,
    LISTDISP_IPADDRESS,
    LISTDISP_FWREV,
    LISTDISP_CONFIGAPPLYTIME,
    LISTDISP_CONFIGFILE,
    LISTDISP_COMMNET,
    LISTDISP_COUNT,
    LISTDISP_ALWAYS = 11, // a column that is always shown
};

// Group BasicConfigInfo. Intervals are seconds; an interval whose check box is off
// holds 0.
struct StMonitoringSettings {
    int MoniTimeIntSlave = 3;
    int MoniNumTimeLossDetectSlave = 3;
    bool MoniTimeIntFuncStatusCB = true;
    int MoniTimeIntFuncStatus = 10;
    bool MoniTimeIntBandwidthusageCB = true;
    int MoniTimeIntBandwidthusage = 3;
    int MoniTimeIntTermInfo = 1800;
    int MoniTimeIntExecution = 10;
    int MoniTimeWaitResponse = 1;
    int MoniNumDownDetect = 3;
    int MoniTimeStopPoe = 5;
    bool CompTargetDevice = true;
    int WholeMapPrintSize = WHOLEMAP_PRINT_SIZE_A4;

    bool operator==(const StMonitoringSettings &o) const;
    bool operator!=(const StMonitoringSettings &o) const { return !(*this == o); }
};

// One column of the agent list: its number, the display flag that governs it
// (LISTDISP_ALWAYS for none) and whether it is shown.
struct StSlavesColumn {
    int column = 0;
    int dispItem = LISTDISP_ALWAYS;
    bool shown = true;
};

// Reads group BasicConfigInfo; values outside their range take their default.
StMonitoringSettings ReadMonitoringSettings(QvzIniStore &store);
void WriteMonitoringSettings(QvzIniStore &store, const StMonitoringSettings &settings);
// Group ListDisplaySetting, every flag true by default.
void ReadListDisplaySettings(QvzIniStore &store, bool (&flags)[LISTDISP_COUNT]);
void WriteListDisplaySettings(QvzIniStore &store, const bool (&flags)[LISTDISP_COUNT]);
// The thirteen agent-list columns, the governed ones shown as their flag says.
void FillSlavesColumnTable(const bool (&flags)[LISTDISP_COUNT], StSlavesColumn (&table)[13]);

// Fills `map` from the INI file at `path`, writing the defaults first when the file
// does not exist; a key read as empty stays out of the map. 0. A path that names
// anything but a regular file (a FIFO would block the reader), or a file larger than
// kMaxSettingIniFileBytes, is neither read nor written: -1, with the defaults in the
// map.
int ReadSettingIniFile(const QString &path, QMap<INI_KEYDEF_E, QString> &map);
