/*
 * Turns the outcome of a batch run into comma-separated report text and writes it, or single event
 * records, to disk. The header and body builders produce text that ExecutionResultReportBytes
 * joins and encodes, and all three ways of saving a report take their bytes from there. The queued
 * writes receive finished values made on the calling thread, so the worker never reads the
 * caller's report structure. One table indexed by operation type supplies folder and file names,
 * and an empty folder name is how the saving and logging functions further down recognise an
 * unknown type.
 */
#include "ExecutionResultLog.h"

#include "AgentDialogShared.h"
#include "AgentViewRules.h"

#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzFileLimits.h"
#include "common/QvzUserFile.h"
#include "common/QvzProduct.h"
#include "common/QvzSaveQueue.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzUserDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QWidget>

#include <atomic>

namespace {

// The report's fixed texts share the translation context "QWidget".
QString Tr(const char *text)
{
    // The same context as in the QT_TRANSLATE_NOOP marks below; a text marked under another
    // context would stay untranslated.
    return QCoreApplication::translate("QWidget", text);
}

// Guards both the builders and the table index, since a cast can put any int into the enum. A new
// type has to be added here, in AutoLogTable and in the header's switch, and the body needs its
// own file column.
bool KnownType(E_ExecutionType type)
{
    return type == EXECUTION_TYPE_FIRMWARE_UPDATE || type == EXECUTION_TYPE_CONFIG_IMPORT
            || type == EXECUTION_TYPE_CONFIG_EXPORT;
}

// One line of fields joined by ",", each written as a CSV field.
QString Line(std::initializer_list<QString> fields)
{
    // Each field is quoted before joining, so the commas added here are the only bare ones: the
    // fields "a,b" and "3" give two columns, not three.
    QStringList written;
    for (const QString &field : fields)
        written.append(QvzCsvField(field));
    return written.join(QLatin1Char(',')) + QLatin1Char('\n');
}

// The fields of a detail line, each followed by "," (the line ends with one).
QString DetailLine(const QStringList &fields)
{
    // The fields "OK" and "R1" become "OK,R1,", which a CSV reader takes as two values and an
    // empty third cell.
    QString line;
    for (const QString &field : fields)
        line += QvzCsvField(field) + QLatin1Char(',');
    return line + QLatin1Char('\n');
}

// Rows stand in the numeric order of E_ExecutionType, because GetAutoLogInfo uses the value as the
// index: 1 gives cfg_import. The entries point at string literals, so a copied entry stays valid
// for the whole program.
const QList<ST_AutoLogInfo> &AutoLogTable()
{
    static const QList<ST_AutoLogInfo> table = {
        {"revup", "revup_%1.csv"},
        {"cfg_import", "cfg_import_%1.csv"},
        {"cfg_export", "cfg_export_%1.csv"},
    };
    return table;
}

// Local time with fixed-width parts, largest unit first, so file names that differ only in the
// stamp sort by time. It holds digits only and so fits in a file name.
QString Stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Builds, writes and reports on the calling thread. The error text goes to the log with the path,
// while the box is given the result object.
bool WriteReport(E_ExecutionType type, const QString &path, QWidget *parent, const ST_ExecutionLogInfo &info,
                 bool byteOrderMark)
{
    QString error;
    // Whole or not at all, and refused when larger than any report the program makes.
    const StQvzSaveResult written = QvzUserFile(path, kMaxExecutionReportFileBytes)
                                        .saveWhole(ExecutionResultReportBytes(type, info, byteOrderMark), &error);
    if (!written)
        qCWarning(lcAgentDialogs).noquote() << QStringLiteral("report not written: %1 (%2)").arg(path, error);
    return QvzShowSaveResult(parent, QStringLiteral("Unable to open file"), written);
}

} // namespace

QString CreateExecutionResultLogHeader(E_ExecutionType type, ST_ExecutionLogInfo info)
{
    QString title;
    switch (type) {
    case EXECUTION_TYPE_FIRMWARE_UPDATE:
        // The line break is part of the translatable text, here and in the rule lines, so a
        // translation has to keep it or the next line joins this one.
        title = Tr(QT_TRANSLATE_NOOP("QWidget", "ファームウェア更新の実行結果\n"));
        break;
    case EXECUTION_TYPE_CONFIG_IMPORT:
        title = Tr(QT_TRANSLATE_NOOP("QWidget", "CONFIGインポートの実行結果\n"));
        break;
    case EXECUTION_TYPE_CONFIG_EXPORT:
        title = Tr(QT_TRANSLATE_NOOP("QWidget", "CONFIGエクスポートの実行結果\n"));
        break;
    // Leaves before any text is added, so an unknown type gives an empty string and not a header
    // without a title.
    default:
        return QString();
    }
    // Name and version form a single field. Passing both to one arg call fills them in a single
    // pass, so a "%2" inside the name would not be taken for a placeholder.
    QString text = Line({QStringLiteral("%1 %2").arg(QvzProductName(), QvzProductVersion())});
    text += title;
    text += Tr(QT_TRANSLATE_NOOP("QWidget", "-----\n"));
    text += Tr(QT_TRANSLATE_NOOP("QWidget", "[サマリー]\n"));
    text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "実行台数")), info.agentCount});
    text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "開始日時")), info.startTime});
    return text;
}

QString CreateExecutionResultLogBody(E_ExecutionType type, ST_ExecutionLogInfo info)
{
    if (!KnownType(type))
        return QString();
    // Selects the longer form of the report: two more count lines, and four file and revision
    // columns where the CONFIG reports have one.
    const bool firmware = type == EXECUTION_TYPE_FIRMWARE_UPDATE;
    QString text = Line({Tr(QT_TRANSLATE_NOOP("QWidget", "完了日時")), info.endTime});
    text += Tr(QT_TRANSLATE_NOOP("QWidget", "-----\n"));
    text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "結果")), Tr(QT_TRANSLATE_NOOP("QWidget", "台数"))});
    text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "完了")), info.completedCount});
    if (firmware)
        text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "転送のみ完了")), info.transferOnlyCount});
    text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "失敗")), info.failedCount});
    if (firmware)
        text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "未実施")), info.notExecutedCount});
    text += Line({Tr(QT_TRANSLATE_NOOP("QWidget", "中断")), info.suspendedCount});
    text += Tr(QT_TRANSLATE_NOOP("QWidget", "-----\n"));
    text += Tr(QT_TRANSLATE_NOOP("QWidget", "[実行結果の詳細]\n"));

    QStringList columns = {Tr(QT_TRANSLATE_NOOP("QWidget", "実行結果")), Tr(QT_TRANSLATE_NOOP("QWidget", "経路")), Tr(QT_TRANSLATE_NOOP("QWidget", "機種名")), Tr(QT_TRANSLATE_NOOP("QWidget", "機器名または機器ラベル"))};
    if (firmware) {
        columns << Tr(QT_TRANSLATE_NOOP("QWidget", "更新に使用したファイル")) << Tr(QT_TRANSLATE_NOOP("QWidget", "ファイルのリビジョン")) << Tr(QT_TRANSLATE_NOOP("QWidget", "更新前のファームウェアリビジョン"))
                << Tr(QT_TRANSLATE_NOOP("QWidget", "更新後のファームウェアリビジョン"));
        text += DetailLine(columns); // the firmware column line ends with a comma
    } else {
        columns << (type == EXECUTION_TYPE_CONFIG_IMPORT ? Tr(QT_TRANSLATE_NOOP("QWidget", "インポートしたCONFIGファイル"))
                                                         : Tr(QT_TRANSLATE_NOOP("QWidget", "エクスポートされたCONFIGのファイル名")));
        // The CONFIG column line is joined without a closing comma, while the detail lines below
        // end with one: five titles stand over five values and an empty sixth cell.
        QStringList written;
        for (const QString &column : qAsConst(columns))
            written.append(QvzCsvField(column));
        text += written.join(QLatin1Char(',')) + QLatin1Char('\n');
    }

    // qAsConst keeps the loop from detaching the list, which is still shared with the caller's
    // copy.
    for (const ST_ExecutionLogDetail &detail : qAsConst(info.details)) {
        // The order here has to follow the column titles above; nothing else ties a value to its
        // title.
        QStringList fields = {detail.resultText, detail.route, detail.modelName, detail.deviceName};
        if (firmware)
            fields << detail.updateFile << detail.fileRevision << detail.revisionBefore << detail.revisionAfter;
        else if (type == EXECUTION_TYPE_CONFIG_IMPORT)
            fields << detail.importFile;
        else
            fields << detail.exportFile;
        text += DetailLine(fields);
    }
    return text;
}

// This and the next five functions only fix the type, so a change to the report belongs in the two
// general builders.
QString CreateExecutionResultLogHeaderUpdateFirmware(ST_ExecutionLogInfo info)
{
    return CreateExecutionResultLogHeader(EXECUTION_TYPE_FIRMWARE_UPDATE, info);
}

QString CreateExecutionResultLogHeaderConfigImport(ST_ExecutionLogInfo info)
{
    return CreateExecutionResultLogHeader(EXECUTION_TYPE_CONFIG_IMPORT, info);
}

QString CreateExecutionResultLogHeaderConfigExport(ST_ExecutionLogInfo info)
{
    return CreateExecutionResultLogHeader(EXECUTION_TYPE_CONFIG_EXPORT, info);
}

QString CreateExecutionResultLogBodyUpdateFirmware(ST_ExecutionLogInfo info)
{
    return CreateExecutionResultLogBody(EXECUTION_TYPE_FIRMWARE_UPDATE, info);
}

QString CreateExecutionResultLogBodyConfigImport(ST_ExecutionLogInfo info)
{
    return CreateExecutionResultLogBody(EXECUTION_TYPE_CONFIG_IMPORT, info);
}

QString CreateExecutionResultLogBodyConfigExport(ST_ExecutionLogInfo info)
{
    return CreateExecutionResultLogBody(EXECUTION_TYPE_CONFIG_EXPORT, info);
}

// The type is checked before it becomes an index, because at() requires one inside the list.
void GetAutoLogInfo(E_ExecutionType type, ST_AutoLogInfo *out)
{
    if (!out || !KnownType(type))
        return;
    *out = AutoLogTable().at(static_cast<int>(type));
}

QString GetLogDirName(E_ExecutionType type)
{
    // Both pointers start as null and an unknown type leaves them so; the null is what turns into
    // the empty string below.
    ST_AutoLogInfo info;
    GetAutoLogInfo(type, &info);
    return info.dirName ? QString::fromUtf8(info.dirName) : QString();
}

// The "%1" is still in the returned pattern; the caller fills in the time stamp.
QString GetLogFileName(E_ExecutionType type)
{
    ST_AutoLogInfo info;
    GetAutoLogInfo(type, &info);
    return info.fileName ? QString::fromUtf8(info.fileName) : QString();
}

QByteArray ExecutionResultReportBytes(E_ExecutionType type, const ST_ExecutionLogInfo &info, bool byteOrderMark)
{
    // Checked before the mark is added, otherwise an unknown type would give three bytes instead
    // of none.
    if (!KnownType(type))
        return QByteArray();
    QByteArray bytes;
    // The mark tells programs that would otherwise assume the local code page that the Japanese
    // text is UTF-8.
    if (byteOrderMark)
        bytes = QByteArray("\xEF\xBB\xBF", 3);
    bytes += (CreateExecutionResultLogHeader(type, info) + CreateExecutionResultLogBody(type, info)).toUtf8();
    return bytes;
}

// Unlike the two saves below, this one waits for the disk, which is why it can return the real
// outcome.
bool WriteLog(E_ExecutionType type, QString path, QWidget *parent, ST_ExecutionLogInfo info)
{
    return WriteReport(type, path, parent, info, false);
}

void ResultAutoSaveCsv(E_ExecutionType type, QWidget *, ST_ExecutionLogInfo info)
{
    const QString dirName = GetLogDirName(type);
    if (dirName.isEmpty())
        return;
    // The closing slash lets the file name be appended directly: a CONFIG export lands in
    // "cfg_export/cfg_export_<stamp>.csv" under the result folder.
    const QString folder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QLatin1Char('/') + dirName + QLatin1Char('/');
    const QString path = folder + GetLogFileName(type).arg(Stamp());
    // Encoded before posting, so the worker needs only the folder, the path and these bytes, all
    // captured by value.
    const QByteArray bytes = ExecutionResultReportBytes(type, info, false);
    // On the save queue's worker, folder and all: a disk that stalls never holds the
    // window. No one is asked here, so what became of it goes to the log.
    CQvzSaveQueue::Shared().Post(path, [folder, path, bytes](QString *error) {
        // The folder has to exist before the file can be created in it; mkpath also makes missing
        // parents. Failure ends the job here, with the reason both in the log and in the queue's
        // error text.
        if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
            *error = QStringLiteral("result folder not made: %1").arg(folder);
            qCWarning(lcAgentDialogs).noquote() << *error;
            return false;
        }
        const StQvzSaveResult saved = QvzUserFile(path, kMaxExecutionReportFileBytes).saveWhole(bytes, error);
        if (!saved)
            qCWarning(lcAgentDialogs).noquote() << QStringLiteral("report not written: %1 (%2)").arg(path, *error);
        return saved.saved();
    });
}

bool SaveExecutionResultCsvAs(E_ExecutionType type, QWidget *dialog, const ST_ExecutionLogInfo &info)
{
    const QString dirName = GetLogDirName(type);
    if (dirName.isEmpty())
        return false;
    // The lookup context is the dialog's runtime class, so each run dialog uses its own
    // translations; the SlavesOperateDialog marks below only register the texts for extraction.
    // Without a dialog the context is "QWidget".
    const char *context = dialog ? dialog->metaObject()->className() : "QWidget";
    // For a firmware update the proposed name is "result_revup_<stamp>", without an extension.
    const QString proposed = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) + QDir::separator()
            + QStringLiteral("result_") + dirName + QLatin1Char('_') + Stamp();
    const QString path = QvzUserDialogs().GetSaveFileName(dialog, QCoreApplication::translate(context, QT_TRANSLATE_NOOP("SlavesOperateDialog", "CSVエクスポート")),
                                                          proposed,
                                                          QCoreApplication::translate(context, QT_TRANSLATE_NOOP("SlavesOperateDialog", "CSV (*.csv);;All Files (*)")));
    // An empty path means the user cancelled, and nothing has been built or posted yet.
    if (path.isEmpty())
        return false;
    // Written on the save queue's worker; a refusal says why in a box on the dialog,
    // unless it is gone by then.
    const QByteArray bytes = ExecutionResultReportBytes(type, info, true);
    // The first function does the disk work and captures no widget; the second shows the outcome
    // and is the only one that uses the dialog.
    QvzPostUserSave(
        path,
        [path, bytes] {
            QString error;
            // Whole or not at all, and refused when larger than any report the program makes.
            const StQvzSaveResult written = QvzUserFile(path, kMaxExecutionReportFileBytes).saveWhole(bytes, &error);
            if (!written)
                qCWarning(lcAgentDialogs).noquote() << QStringLiteral("report not written: %1 (%2)").arg(path, error);
            return written;
        },
        dialog, [dialog](const StQvzSaveResult &written) {
            QvzShowSaveResult(dialog, QStringLiteral("Unable to open file"), written);
        });
    return true;
}

// The record is completed here, and the worker only writes it. An unknown type or an empty file
// name returns before anything is queued.
int AppendExecutionTextLog(E_ExecutionType type, const QString &logFile, const QString &message)
{
    const QString dirName = GetLogDirName(type);
    if (dirName.isEmpty() || logFile.isEmpty())
        return -1;
    // Stamped now, when the outcome is known, whenever the worker writes it.
    const QString record = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))
            + QLatin1Char(' ') + QVZCMN_ChangeCtrlcodeString(message) + QLatin1Char('\n');
    // On the save queue's worker, which runs what it is given in order: a key of its
    // own for each record, so no record ever takes another's place.
    static std::atomic<quint64> appends{0};
    // One counter serves all logs, so the numbers are unique but not consecutive within a file:
    // the program's first record ends in "#1", and the next gets "#2" even if it belongs to
    // another log.
    const QString key = QStringLiteral("%1/%2/%3 #%4")
                            .arg(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG), dirName, logFile)
                            .arg(++appends);
    CQvzSaveQueue::Shared().Post(key, [dirName, logFile, record](QString *error) {
        // Zero is the success value of this call. On failure the record's text goes into the
        // warning, trimmed of its line break, so what was lost can still be read there.
        if (SlavesWriteLogMsg(dirName + QLatin1Char('/'), logFile, record) == 0)
            return true;
        *error = QStringLiteral("log record lost (%1/%2): %3").arg(dirName, logFile, record.trimmed());
        qCWarning(lcAgentDialogs).noquote() << *error;
        return false;
    });
    // Means queued, not written: a later failure shows up only in the program's log.
    return 0;
}
