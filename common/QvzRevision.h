#pragma once
// Firmware revision texts ("Rev.1.02.10", "Rev.1.02.10 (build 3)") parsed and compared.
//
// A parsed revision is three bytes (major, minor, patch) or four with the build
// number. Each part is read as hexadecimal and keeps its low 8 bits, so the
// two-digit decimal parts the switches report keep their order. A missing byte
// compares as 0. None of these functions reports an error: a text that is not a
// revision parses as zero bytes. Safe from any thread.

#include <QByteArray>
#include <QString>

// 2 first older, 3 first newer, 0 equal, empty or not "Rev.<n>.<n>.<n>"; numbers compared as decimal.
int QVZCMN_CompareRevision(const QString &first, const QString &second);
// Three bytes major, minor, patch; a part that is not hex gives 0.
QByteArray QVZCMN_ConvertFwRev(const QString &revision);
// true when revision (3 bytes) is the same as or newer than minimum; compared unsigned, byte by byte.
bool QVZCMN_JdgFwRev(const QByteArray &minimum, const QByteArray &revision);
// Four bytes major, minor, patch, build ("(build n)", 0 when absent); a part that is not hex gives 0.
QByteArray QVZCMN_ConvertFwRev_Build(const QString &revision);
// true when the first four bytes of both are equal.
bool QVZCMN_JdgFwRev_Build(const QByteArray &first, const QByteArray &second);

// The text of a firmware revision read from a file's own numbers, in the form the
// batch run reads back with QVZCMN_ConvertFwRev_Build: "Rev.<major>.<minor>.<patch>",
// minor and patch with two digits, and " (build <n>)" when the build is not 0.
// Empty when the run could not read these very numbers from it (it takes at most two
// decimal digits per part, so every number must lie within 0 to 99) and for all
// zeros, which the run reads as no revision: the file's revision is then unknown.
QString QVZCMN_FwRevText(int major, int minor, int patch, int build);
