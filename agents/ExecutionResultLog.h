#pragma once
// The records a batch run (firmware update, CONFIG import, CONFIG export) leaves: the
// result report (a summary and one line per agent, comma-separated) and the text log
// of its events.
//
// The report is written automatically into the data folder's "result" folder when
// the run ends, and on request to a file the user chooses. Values are written as CSV
// fields (control characters blanked, quoted when they hold a comma or a quote), so a
// device name cannot shift a column or add a line. The automatic report is UTF-8
// without a byte-order mark whatever the locale; the one the user saves starts with
// the mark. Both are written whole through QvzUserFile, never more than a report can
// be (kMaxExecutionReportFileBytes).
//
// GUI thread: the run dialogs call these from their slots. WriteLog writes where it is
// called; the automatic report, the save on request and the text log's records are
// written on the save queue's worker.

#include <QList>
#include <QString>

class QWidget;

enum E_ExecutionType : int {
    EXECUTION_TYPE_FIRMWARE_UPDATE = 0,
    EXECUTION_TYPE_CONFIG_IMPORT = 1,
    EXECUTION_TYPE_CONFIG_EXPORT = 2,
};

// One agent of a report; a kind of operation leaves the fields it does not use empty.
struct ST_ExecutionLogDetail {
    QString resultText;     // as the run's table shows it, on one line
    QString route;
    QString modelName;
    QString deviceName;     // label, or the system name without one
    QString updateFile;     // firmware update
    QString fileRevision;   // firmware update
    QString revisionBefore; // firmware update
    QString revisionAfter;  // firmware update
    QString importFile;     // CONFIG import: the file name without its folder
    QString exportFile;     // CONFIG export: the file name
};

// One run's report; counts are decimal texts as the run dialog formatted them.
struct ST_ExecutionLogInfo {
    QString startTime; // "yyyy/MM/dd hh:mm:ss"
    QString agentCount;
    QString endTime;
    QString completedCount;
    QString suspendedCount;    // interrupted
    QString transferOnlyCount; // firmware update only
    QString failedCount;
    QString notExecutedCount;  // firmware update only
    QList<ST_ExecutionLogDetail> details;
};

// The automatic report's folder and file-name pattern ("%1" takes the time stamp).
struct ST_AutoLogInfo {
    const char *dirName = nullptr;
    const char *fileName = nullptr;
};

// Header: product line, title, "-----", "[サマリー]", agent count, start time.
// Empty for an unknown type.
QString CreateExecutionResultLogHeader(E_ExecutionType type, ST_ExecutionLogInfo info);
// Body: end time, the counts, the column line and one line per detail. Empty for an
// unknown type.
QString CreateExecutionResultLogBody(E_ExecutionType type, ST_ExecutionLogInfo info);

QString CreateExecutionResultLogHeaderUpdateFirmware(ST_ExecutionLogInfo info);
QString CreateExecutionResultLogHeaderConfigImport(ST_ExecutionLogInfo info);
QString CreateExecutionResultLogHeaderConfigExport(ST_ExecutionLogInfo info);
QString CreateExecutionResultLogBodyUpdateFirmware(ST_ExecutionLogInfo info);
QString CreateExecutionResultLogBodyConfigImport(ST_ExecutionLogInfo info);
QString CreateExecutionResultLogBodyConfigExport(ST_ExecutionLogInfo info);

// Copies the type's entry into `out`; an unknown type leaves `out` as it was.
void GetAutoLogInfo(E_ExecutionType type, ST_AutoLogInfo *out);
// "revup", "cfg_import", "cfg_export"; empty for an unknown type. Also the subfolder
// of the run's text log in the data folder's "log" folder.
QString GetLogDirName(E_ExecutionType type);
// "revup_%1.csv", "cfg_import_%1.csv", "cfg_export_%1.csv"; empty for an unknown type.
QString GetLogFileName(E_ExecutionType type);

// The report's bytes: header then body as UTF-8, with the byte-order mark first when
// `byteOrderMark`. An unknown type gives no bytes (and no mark).
QByteArray ExecutionResultReportBytes(E_ExecutionType type, const ST_ExecutionLogInfo &info, bool byteOrderMark);

// Writes the report (no byte-order mark) into `path`, replacing it. When the file
// cannot be written or committed: the information box "Unable to open file" on
// `parent` with the error text, and the old file is left as it was. True when written.
bool WriteLog(E_ExecutionType type, QString path, QWidget *parent, ST_ExecutionLogInfo info);

// The automatic report at the end of a run: "<result folder>/<dir>/<pattern with the
// time stamp yyyyMMddhhmmss>", folder and file made on the save queue's worker. A
// folder or file that cannot be made is said in the log, not in a box.
void ResultAutoSaveCsv(E_ExecutionType type, QWidget *parent, ST_ExecutionLogInfo info);

// The save on request of a run dialog: asks for a file ("CSVエクスポート", filter
// "CSV (*.csv);;All Files (*)", both in the dialog's translation context) starting
// at "<documents>/result_<dir>_<yyyyMMddhhmmss>", and hands the report, with a
// byte-order mark, to the save queue's worker. Cancelling writes nothing; a file that
// cannot be written shows "Unable to open file" on `dialog` once the worker reports
// (nothing when `dialog` is gone by then). True when a file was chosen.
bool SaveExecutionResultCsvAs(E_ExecutionType type, QWidget *dialog, const ST_ExecutionLogInfo &info);

// Appends one record, "yyyy/MM/dd hh:mm:ss <message>\n" (local time now), to the
// run's text log `logFile` in the log folder's subfolder of the type, through
// SlavesWriteLogMsg on the save queue's worker: records are written in the order
// given, each whole, and the program's end flushes them with its other saves.
// Control characters of the message become blanks, so a device name cannot add a
// record. A record that cannot be written goes to the log as a warning; the run goes
// on. 0 when handed over, -1 for an unknown type or no file name.
int AppendExecutionTextLog(E_ExecutionType type, const QString &logFile, const QString &message);
