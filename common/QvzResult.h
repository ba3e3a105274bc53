#pragma once
// Result codes carried through the whole system. Failures are returned, never thrown.

#include <QMetaType>
#include <QtGlobal>

// The program's own result. Grouped by origin in the top hexadecimal digits.
enum EQvzRet : quint32 {
    QVZ_SUCCESS = 0x00000000,
    QVZ_ERR_PARAM = 0x00000002,            // a required argument missing or too small
    QVZ_ERR_NOIFLIST = 0x00000003,         // the capture library could not list interfaces
    QVZ_ERR_COMMON = 0x10000000,
    QVZ_ERR_NOTEXIST = 0x10000001,         // the thing asked for is not there
    QVZ_ERR_OUIFILE = 0x20000000,
    QVZ_ERR_OUIFILE_OPEN = 0x20000001,
    QVZ_ERR_OUIFILE_READ = 0x20000002,
    QVZ_ERR_OUIFILE_PREFIX = 0x20000003,
    QVZ_ERR_LBLFILE_OPEN = 0x20000004,
    QVZ_ERR_LBLFILE_FORMAT = 0x20000005,
    QVZ_ERR_LBLFILE_WARDATA = 0x20000006,
    QVZ_ERR_LBLFILE_OVERLAP = 0x20000007,
    QVZ_ERR_LBLFILE_RESERVED = 0x20000008,
    QVZ_ERR_SNAPFILE = 0x30000000,
    QVZ_ERR_SNAPFILE_NONE = 0x30000001,
    QVZ_ERR_SNAPFILE_OPEN = 0x30000002,
    QVZ_ERR_SNAPFILE_FORMAT = 0x30000003,
    QVZ_ERR_SNAPFILE_WARDATA = 0x30000004,
    QVZ_ERR_SNAPFILE_OVERLAP = 0x30000005,
    QVZ_ERR_RESERVED_4 = 0x40000000,
    QVZ_ERR_NTWK = 0x50000000,
    QVZ_ERR_NTWK_SEND = 0x50000001,        // encode or send failed
    QVZ_ERR_NTWK_TIMEOUT = 0x50000002,     // no reply after the retries
    QVZ_ERR_NTWK_RECV = 0x50000003,        // error result or unusable reply
    QVZ_ERR_NTWK_NOFILE = 0x50000004,
    QVZ_ERR_NTWK_CANCELLED = 0x50000010,   // the user cancelled the request: nothing more went out for it
    QVZ_ERR_DANTE_SEND = 0x50010001,
    QVZ_ERR_DANTE_TIMEOUT = 0x50010002,
    QVZ_ERR_DANTE_NG = 0x50010003,
    QVZ_NTWK_SEARCHREP_EXIST = 0x50030000, // a search reply was taken
    QVZ_NTWK_SEARCHREP_NONE = 0x50030001,  // no search reply queued
    QVZ_NTWK_EVENT_EXIST = 0x50040000,     // an event was taken
    QVZ_NTWK_EVENT_NONE = 0x50040001,      // the event queue is empty
    QVZ_NTWK_SEARCHREQ_NOIF = 0x50050000,
    QVZ_NTWK_SEARCHREQ_RECV = 0x50050001,
    QVZ_NTWK_SEARCHREQ_LOCKFAIL = 0x50050002,
    QVZ_ERR_HISTORY = 0x60000000,
    QVZ_ERR_HISTORY_OPEN = 0x60000001,
    QVZ_ERR_HISTORY_DATA = 0x60000002,
    QVZ_ERR_GENERAL = 0xFFFFFFFF,          // general failure (-1)
};
using eQvzRet = EQvzRet;

// What a switch reports for a firmware or CONFIG file operation.
enum _eSwitchResult : int {
    SWITCH_RESULT_NONE = 0,
    SWITCH_RESULT_BUSY = 1,
    SWITCH_RESULT_UNKNOWN_2 = 2,
    SWITCH_RESULT_INVALID_FILE_3 = 3,
    SWITCH_RESULT_INVALID_FILE_4 = 4,
    SWITCH_RESULT_INVALID_FILE_5 = 5,
    SWITCH_RESULT_UNKNOWN_6 = 6,
    SWITCH_RESULT_ACCESS_RIGHTS = 7,
    SWITCH_RESULT_UNKNOWN_8 = 8,
    SWITCH_RESULT_NO_CONFIG = 9,
    SWITCH_RESULT_UNKNOWN_100 = 100,
};

// A program-side failure of one agent in a batch operation; 0 is none.
enum _eGeneralError : int {
    GENERAL_ERROR_NONE = 0,
    GENERAL_ERROR_1 = 1,
    GENERAL_ERROR_2 = 2,
    GENERAL_ERROR_3 = 3,
    GENERAL_ERROR_4 = 4,
    GENERAL_ERROR_5 = 5,
    GENERAL_ERROR_7 = 7,
    GENERAL_ERROR_8 = 8,
    GENERAL_ERROR_9 = 9,
    GENERAL_ERROR_10 = 10,
    // A file larger than a transfer can hold, refused before it is read.
    GENERAL_ERROR_FILE_TOO_LARGE = 11,
};

// The result of one operation on an agent: program result, switch status word, other error.
struct StQvzRetWithSwitchResult {
    EQvzRet eQvzRet = QVZ_SUCCESS;
    _eSwitchResult eSwitchResult = SWITCH_RESULT_NONE;
    _eGeneralError eGeneralError = GENERAL_ERROR_NONE;
};

// Declared through the aliases so that a variant's type name is the catalogue's name.
using eSwitchResult = _eSwitchResult;
using eGeneralError = _eGeneralError;
Q_DECLARE_METATYPE(eQvzRet)
Q_DECLARE_METATYPE(eSwitchResult)
Q_DECLARE_METATYPE(eGeneralError)
Q_DECLARE_METATYPE(StQvzRetWithSwitchResult)

// Registers the result types under the names the message catalogue and queued
// connections look them up by ("eQvzRet", "eSwitchResult", "eGeneralError").
void QVZCMN_RegisterResultTypes();
