#pragma once
// MAC, IPv4 and text-value conversions shared by every layer.
//
// A MAC is kept everywhere as a QByteArray of exactly six raw bytes, first octet
// first; it is written as twelve hex digits (lower case when made here, either
// case when read) or shown as six lower-case pairs joined by ":". An IPv4
// address is four raw bytes. None of these functions keeps state, locks, logs
// or throws: each reports failure only through its result, so any thread may
// call them. A null pointer is treated as bad input, never dereferenced.

#include <QByteArray>
#include <QString>

#include <string>

class IQvzSelectedInterface;

// ---- MAC checks and conversions ----

// true when text is a MAC text: 12 hex digits (colonForm false) or six hex pairs
// at 0,3,..,15 of a 17-character text (colonForm true; separators not examined).
// The value of one ASCII hex digit, or -1. Only these count: Qt's number parsing
// would also take blanks, a sign or an "0x" prefix.
int QvzHexDigit(QChar c);

bool QVZCMN_IsEnableMacAddress(const QString &text, bool colonForm);
// true when mac holds exactly six bytes.
bool QVZCMN_IsEnableMacAddress(const QByteArray &mac);
// true (unset) when length is not 6, mac is null or all six bytes are 0; else false.
bool QVZCMN_IsInitMacAddress(const unsigned char *mac, unsigned length);

// The six pairs of a 12-character text joined by ":" (case kept); any other text unchanged.
QString QVZCMN_AddColonMacAddr(const QString &text);
// The six pairs of a 12-character text joined by "-" (case kept); any other text unchanged.
QString QVZCMN_AddHyphenMacAddr(const QString &text);
// A 17-character text without the characters at 2,5,8,11,14 (whatever they are); any other text unchanged.
QString QVZCMN_DelColonMacAddr(const QString &text);

// The six bytes of a 12-hex-digit text; an empty array for anything else.
QByteArray QVZCMN_ConvertMacAddr(const QString &text);
// Twelve lower-case hex digits of a six-byte MAC; a null text for any other length.
QString QVZCMN_ConvertMacAddr(const QByteArray &mac);
// 0 and the six bytes copied into out; -1 (out untouched) when mac is not 6 bytes or out is null.
int QVZCMN_ChgMacAddrStrToChar(const QByteArray &mac, unsigned char *out);
// 0 and out replaced by the six bytes at mac; -1 for a null pointer (out, if given, emptied).
int QVZCMN_ChgMacAddrCharToStr(const unsigned char *mac, QByteArray *out);
// Display text: six lower-case pairs joined by ":"; another length gives plain lower-case hex (empty for empty).
QString QVZCMN_ConvertMACAddress4Display(const QByteArray &mac);
// 0 and out replaced by the first length bytes of buffer (empty for length <= 0);
// -1 and out emptied when buffer is null and length > 0. The caller vouches for the buffer's size.
int QVZCMN_ChgCharToStr(const unsigned char *buffer, QByteArray &out, int length);
// The six-byte MAC of the chosen interface; empty when none is chosen (or no selection).
QByteArray QVZCMN_GetSelectIFMacAddr(IQvzSelectedInterface *selection);

// ---- IPv4 ----

// 0 and out replaced by the four bytes of a dotted UTF-8 text of four decimal parts 0..255;
// -1 (out untouched) for any other text or a null out.
int QVZCMN_ChgIpAddrStrToByteArray(const std::string &text, QByteArray *out);
// The four bytes as dotted decimal text; empty when address is not 4 bytes.
QString QVZCMN_ConvertIpAddress4Display(const QByteArray &address);

// ---- Text values of the label-setting and snapshot files ----
// A writer cleans a value (ChangeCtrlcodeString), escapes it and quotes it; a
// reader strips the quotes (CutBothEndsOneChar), cleans and unescapes it.

// A copy with a backslash before every backslash, double quote and comma.
QString QVZCMN_EnCodeEscapeString(const QString &text);
// A copy with every backslash removed and the next character kept literally; a final lone backslash dropped.
QString QVZCMN_DecodeEscapeString(const QString &text);
// true and both removed when *text has >= 2 characters and starts and ends with '"'; else false, unchanged.
bool QVZCMN_CutBothEndsOneChar(QString *text);
// A copy with every character below 32 or equal to 127 replaced by a blank.
QString QVZCMN_ChangeCtrlcodeString(const QString &text);
