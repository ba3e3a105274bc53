#pragma once
// Where the system keeps its files, time-stamped debug lines, the text logs of
// the batch operations and the reason texts they show and log.

#include <QByteArray>
#include <QString>

#include "QvzResult.h"

// Folder kinds. A fixed underlying type, because callers may hand in any number
// and get an empty path for one that is not listed.
enum _KIND_SPECIAL_FOLDER : int {
    SPECIAL_FOLDER_APPLICATION = 0, // the directory of the running executable
    SPECIAL_FOLDER_DATA = 1,        // the per-user writable application data folder
    SPECIAL_FOLDER_DOCUMENTS = 2,   // the user's documents folder
    SPECIAL_FOLDER_LOG = 3,         // data folder + "/log"
    SPECIAL_FOLDER_RESULT = 4,      // data folder + "/result"
};

// The folder path of a kind, without a trailing separator; empty for an unknown
// kind. Nothing is created.
QString QVZCMN_GetSpecialFolder(_KIND_SPECIAL_FOLDER kind);

// One debug line: "yyyy/MM/dd HH:mm:ss.zzz <text>".
void QVZCMN_OutputDebugString(const QString &text);
// "yyyy/MM/dd HH:mm:ss.zzz <text> <text2> L:<line>".
void QVZCMN_OutputDebugString(const QString &text, const QString &text2, int line);

// Appends `text` (complete entries with their line ends) to the file `file` in
// the log folder + "/" + `subfolder`; callers pass the subfolder with its
// trailing "/". Each append starts with a UTF-8 byte-order mark. Missing folders
// are created. 0 on success, -1 when the folder cannot be made or the file
// cannot be opened or written.
int SlavesWriteLogMsg(const QString &subfolder, const QString &file, const QString &text);

// The catalogue's reason text for a code, with the code in decimal as %1; empty
// for a code without a text.
QString CreateLogMsgReason(EQvzRet code);
QString CreateLogMsgReason(_eSwitchResult code);
QString CreateLogMsgReason(_eGeneralError code);

// Whether full device information may be fetched now: not while the main window
// shows the agent list (dispStatus 1), not for an empty MAC (raw six bytes).
bool IsGetAll(int dispStatus, const QByteArray &mac);
