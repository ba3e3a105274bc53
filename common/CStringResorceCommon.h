#pragma once
// The message catalogue: fixed Japanese texts of the batch operations, the
// table-cell change dialog, the file-dialog filters, the network notices, the
// history and the reason texts of failed operations.
//
// Each text is reached through a value of one of the enumerations below, wrapped
// in a QVariant; the variant's registered type name picks the table. That is why
// every enumeration is declared with Q_DECLARE_METATYPE under its own name (the
// three result enumerations are declared in QvzResult.h through their aliases).

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "QvzResult.h"

// Filter lists of the file dialogs.
enum eFileselectDialogFilterType : int {
    FILESELECT_FILTER_FIRMWARE = 0, // firmware files, all files
    FILESELECT_FILTER_CONFIG = 1,   // conf files, text files, all files
    FILESELECT_FILTER_TEXT = 2,     // text files
};

// Batch firmware update dialog: progress line, summaries, status cells.
enum eFwupMessageType : int {
    FWUP_MSG_FILE_INVALID = 0,
    FWUP_MSG_PROGRESS = 1,                          // %1 total, %2 current, %3 remaining
    FWUP_MSG_REVISION_CHECKING = 2,
    FWUP_MSG_SUMMARY_DONE = 3,                      // done, transfer only, failed, not run
    FWUP_MSG_SUMMARY_DETAIL = 4,                    // done, partly done or failed
    FWUP_MSG_SUMMARY_INTERRUPTED = 5,               // ... and interrupted
    FWUP_MSG_REVISION_MISMATCH = 6,
    FWUP_MSG_REVISION_GET_FAILED = 7,
    FWUP_MSG_STATUS_WAITING = 8,
    FWUP_MSG_STATUS_TRANSFERRING = 9,
    FWUP_MSG_STATUS_TRANSFERRED = 10,
    FWUP_MSG_STATUS_REVISION_CHECKING = 11,
    FWUP_MSG_STATUS_DONE = 12,
    FWUP_MSG_STATUS_TRANSFER_ONLY_MISMATCH = 13,
    FWUP_MSG_STATUS_TRANSFER_ONLY_GET_FAILED = 14,
    FWUP_MSG_STATUS_TRANSFER_ONLY_FILE_UNKNOWN = 15,
    FWUP_MSG_STATUS_NOT_RUN = 16,
    FWUP_MSG_ALREADY_APPLIED = 17,                  // %1 the revision
    FWUP_MSG_RESULT_DONE = 18,
    FWUP_MSG_RESULT_PARTLY_DONE = 19,               // %1 the reason
    FWUP_MSG_RESULT_INTERRUPTED = 20,
    FWUP_MSG_RESULT_FAILED = 21,
    FWUP_MSG_RESULT_FAILED_REASON = 22,             // %1 the reason
};

// Entries of the firmware update's text log.
enum eFwupLogMessageType : int {
    FWUP_LOG_START = 0,             // %1 device, %2 file
    FWUP_LOG_TRANSFER_START = 1,    // %1 device, %2 file, %3 revision
    FWUP_LOG_TRANSFER_DONE = 2,
    FWUP_LOG_TRANSFER_FAILED = 3,   // ... %4 reason
    FWUP_LOG_UPDATED = 4,           // %1 device, %2 revision
    FWUP_LOG_REVISION_UNCONFIRMED = 5,
    FWUP_LOG_REVISION_MISMATCH = 6, // %1 device, %2 found, %3 file revision
    FWUP_LOG_ABORTED = 7,
    FWUP_LOG_SKIPPED = 8,           // %1 device, %2 file, %3 revision
    FWUP_LOG_REVISION_UNKNOWN = 9,
};

// Batch CONFIG import dialog.
enum eConfigImportMessageType : int {
    CFG_IMPORT_MSG_PROGRESS = 0,
    CFG_IMPORT_MSG_SUMMARY_DONE = 1,
    CFG_IMPORT_MSG_SUMMARY_DONE_2 = 2,
    CFG_IMPORT_MSG_SUMMARY_INTERRUPTED = 3,
    CFG_IMPORT_MSG_STATUS_DONE = 4,
    CFG_IMPORT_MSG_STATUS_RUNNING = 5,
    CFG_IMPORT_MSG_STATUS_INTERRUPTED = 6,
    CFG_IMPORT_MSG_STATUS_FAILED = 7,
    CFG_IMPORT_MSG_STATUS_FAILED_2LINES = 8,
};

// Entries of the CONFIG import's text log.
enum eConfigImportLogMessageType : int {
    CFG_IMPORT_LOG_START = 0,  // %1 device, %2 file
    CFG_IMPORT_LOG_DONE = 1,
    CFG_IMPORT_LOG_FAILED = 2, // %1 device, %2 reason
    CFG_IMPORT_LOG_ABORTED = 3,
};

// Batch CONFIG export dialog.
enum eConfigExportMessageType : int {
    CFG_EXPORT_MSG_PROGRESS = 0,
    CFG_EXPORT_MSG_SUMMARY_DONE = 1,
    CFG_EXPORT_MSG_SUMMARY_DONE_2 = 2,
    CFG_EXPORT_MSG_SUMMARY_INTERRUPTED = 3,
    CFG_EXPORT_MSG_STATUS_DONE = 4,
    CFG_EXPORT_MSG_STATUS_RUNNING = 5,
    CFG_EXPORT_MSG_STATUS_INTERRUPTED = 6,
    CFG_EXPORT_MSG_STATUS_FAILED = 7,
    CFG_EXPORT_MSG_STATUS_FAILED_2LINES = 8,
};

// Entries of the CONFIG export's text log.
enum eConfigExportLogMessageType : int {
    CFG_EXPORT_LOG_START = 0,
    CFG_EXPORT_LOG_DONE = 1,   // %1 device, %2 saved file
    CFG_EXPORT_LOG_FAILED = 2, // %1 device, %2 reason
    CFG_EXPORT_LOG_ABORTED = 3,
};

// Abort dialogs of the three batch operations, and the list of agents whose
// CONFIG file was not found.
enum eCancelMessageType : int {
    CANCEL_MSG_EXPORT_TITLE = 0,
    CANCEL_MSG_EXPORT_QUESTION = 1,
    CANCEL_MSG_EXPORT_ABORTING = 2,
    CANCEL_MSG_EXPORT_ABORTED = 3,
    CANCEL_MSG_IMPORT_TITLE = 4,
    CANCEL_MSG_IMPORT_QUESTION = 5,
    CANCEL_MSG_IMPORT_ABORTING = 6,
    CANCEL_MSG_IMPORT_ABORTED = 7,
    CANCEL_MSG_FWUP_TITLE = 8,
    CANCEL_MSG_FWUP_QUESTION = 9,
    CANCEL_MSG_FWUP_ABORTING = 10,
    CANCEL_MSG_FWUP_ABORTED = 11,
    CANCEL_MSG_CONFIG_MISSING_TITLE = 12,
    CANCEL_MSG_CONFIG_MISSING = 13,
    CANCEL_MSG_CONFIG_MISSING_LINE = 14, // %1 name, %2 MAC, then a line feed
};

// Column headers of the batch operations' tables.
enum eFwupConfigTableHeaderStringType : int {
    TABLE_HEADER_REVISION_AFTER = 0,
    TABLE_HEADER_DEVICE_NAME = 1,
    TABLE_HEADER_MODEL_NAME = 2,
    TABLE_HEADER_PROGRESS = 3,
    TABLE_HEADER_RESULT = 4,
    TABLE_HEADER_ROUTE = 5,
};

// Titles of the dialog that changes one cell of the agent list; %1 %2 name the device.
enum eLabelCommentChangeDialog : int {
    CHANGE_DIALOG_LABEL = 0,
    CHANGE_DIALOG_COMMENT = 1,
    CHANGE_DIALOG_MAKER = 2,
    CHANGE_DIALOG_MODEL_NAME = 3,
    CHANGE_DIALOG_POWER = 4,
    CHANGE_DIALOG_KIND = 5,
};

// Notices about stack-port links and other VRMP managers.
enum eNotificationMsg : int {
    NOTIFY_STACK_PORT_LINK_DOWN = 0,
    NOTIFY_STACK_PORT_LINK_UP = 1,
    NOTIFY_OTHER_MANAGER_FOUND = 2,
    NOTIFY_OTHER_MANAGER_RESOLVED = 3,
    NOTIFY_OTHER_MANAGER_FOUND_AT_PORT = 4,    // %1 manager, %2 port
    NOTIFY_OTHER_MANAGER_RESOLVED_AT_PORT = 5, // %1 manager, %2 port (named in reverse)
};

// History.
enum eHistoryMsg : int {
    HISTORY_MSG_SAVE_TO_FILE = 0,
};

Q_DECLARE_METATYPE(eFileselectDialogFilterType)
Q_DECLARE_METATYPE(eFwupMessageType)
Q_DECLARE_METATYPE(eFwupLogMessageType)
Q_DECLARE_METATYPE(eConfigImportMessageType)
Q_DECLARE_METATYPE(eConfigImportLogMessageType)
Q_DECLARE_METATYPE(eConfigExportMessageType)
Q_DECLARE_METATYPE(eConfigExportLogMessageType)
Q_DECLARE_METATYPE(eCancelMessageType)
Q_DECLARE_METATYPE(eFwupConfigTableHeaderStringType)
Q_DECLARE_METATYPE(eLabelCommentChangeDialog)
Q_DECLARE_METATYPE(eNotificationMsg)
Q_DECLARE_METATYPE(eHistoryMsg)

// Registers the catalogue's fifteen enumerations (the result types included)
// under the names the catalogue picks its tables by.
void QVZCMN_RegisterCatalogueTypes();

class CStringResorceCommon : public QObject
{
    // A QObject only for the translation context "CStringResorceCommon"; never
    // instantiated.
    Q_OBJECT

public:
    struct _stMsgDataInfo {
        const char *text; // UTF-8; may hold %1 to %5 and line feeds
        int argNum;       // how many arguments the text takes, 0 to 5
    };

    // The catalogue text of the enumeration value held in `value`, translated,
    // with %1, %2 ... filled from the further arguments (UTF-8 byte strings,
    // QByteArray or QString; a null pointer is an empty text). Arguments beyond
    // the entry's count are ignored. A value without an entry gives an empty text
    // and a debug line. A variant of any other type throws std::out_of_range:
    // that is a programming error, not input.
    template <typename... Args>
    static QString getMsgString(const QVariant &value, const Args &...args)
    {
        static_assert(sizeof...(Args) <= 5, "catalogue texts take at most five arguments");
        QStringList list;
        (list.append(toArg(args)), ...);
        return getMsgStringList(value, list);
    }

    // The final text of one entry: translated, then every argument filled in one
    // pass, so a place marker inside an argument stays as it is.
    static QString createMsgString(const _stMsgDataInfo &entry, const QStringList &args);

private:
    CStringResorceCommon() = delete;

    static QString getMsgStringList(const QVariant &value, const QStringList &args);

    static QString toArg(const char *arg) { return arg ? QString::fromUtf8(arg) : QString(); }
    static QString toArg(const QByteArray &arg) { return QString::fromUtf8(arg); }
    static QString toArg(const QString &arg) { return arg; }

    static QString getFileselectDialogFilterStr(const QVariant &value, const QStringList &args);
    static QString getFwupMessageStr(const QVariant &value, const QStringList &args);
    static QString getFwupLogMessageStr(const QVariant &value, const QStringList &args);
    static QString getConfigImportMessageStr(const QVariant &value, const QStringList &args);
    static QString getConfigImportLogMessageStr(const QVariant &value, const QStringList &args);
    static QString getConfigExportMessageStr(const QVariant &value, const QStringList &args);
    static QString getConfigExportLogMessageStr(const QVariant &value, const QStringList &args);
    static QString getCancelMessageStr(const QVariant &value, const QStringList &args);
    static QString getFwupConfigTableHeaderStr(const QVariant &value, const QStringList &args);
    static QString getSwitchResultMsg(const QVariant &value, const QStringList &args);
    static QString getGeneralErrorMsg(const QVariant &value, const QStringList &args);
    static QString getQvzRetMsg(const QVariant &value, const QStringList &args);
    static QString getTableWidgetItemChangeDialogMsg(const QVariant &value, const QStringList &args);
    static QString getNotificationMsg(const QVariant &value, const QStringList &args);
    static QString getHistoryMsg(const QVariant &value, const QStringList &args);
};
