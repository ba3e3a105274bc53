#pragma once
// Helpers around firmware and configuration transfers: the CRC-32 check value that
// announces a file sent to a switch, the firmware-header unscramble, the names of
// configuration files and batch export folders, and the copy of received blocks.
//
// None of them keeps state, locks or logs; any thread may call them. A null pointer is
// bad input and is reported through the result, never read.

#include <QByteArray>
#include <QString>

// ---- Check value (CRC-32 of IEEE 802.3 / zlib) ----

// The table step over length bytes, without the initial and final inversion.
unsigned long fcs32(unsigned long value, const unsigned char *data, int length);
// 0 and the CRC-32 of the bytes in out; -1 (out unchanged) for a null data or out.
int QVZCMN_FileDataCalcHash(const unsigned char *data, unsigned long *out, int length);
// 0 and the CRC-32 as four bytes, most significant first; -1 (out unchanged) for a null pointer.
int QVZCMN_FileDataCalcHashArrayData(const unsigned char *data, QByteArray *out, int length);
// Four bytes from the hex pairs at characters 1-2, 3-4, 5-6, 7-8 (0 for a pair missing or not hex).
QByteArray QVZCMN_ConvertHash(const QString &text);

// ---- Firmware header ----

// XORs the first length bytes with the program's scramble table: 0; -1 for a length
// above 512 (the buffer unchanged); a length of 0 or below changes nothing. Applying
// it twice restores the bytes.
int libfwSalt(unsigned char *buffer, int length);
constexpr int QVZCMN_FW_SALT_LENGTH = 512;

// ---- Configuration files ----

// "02_1a_2b_3c_4d_ff.conf" for a six-byte MAC; the plain lower-case hex of any other length.
QString QVZCMN_CreateConfigFilePath_FromMAC(const QByteArray &mac);
// base + "/config_" + the local time as yyyyMMddhhmmss; the folder is not created.
QString CreateConfigSaveDir(const QString &base);
// folder + "/" + the configuration file name of the MAC.
QString CreateOperateFilePath(const QString &folder, const QByteArray &mac);
// 0; out replaced by exactly length bytes of data (none for a null data).
int QVZCMN_ChgConfigDataCharToStr(const unsigned char *data, QByteArray *out, unsigned length);
// 0; out replaced by exactly length bytes of data (empty for a length of 0 or below); -1 for a null out.
int QVZCMN_ChgBulkFileDataCharToStr(const unsigned char *data, QByteArray *out, int length);
