#pragma once
// The reader of "oui.txt", the IEEE's list of OUI assignments in its text form, as
// plain functions over text so that the registry, the tests and the fuzz target use
// the same code. Line 1 is the list's generation note; every later line holding
// "(base 16)" is an entry: six hex digits before it, the maker after it.

#include "catalog/CModelLabelInfo.h"

#include <QString>
#include <QTextStream>

namespace OuiFile {

constexpr quint32 kErrOpen = 0x20000001;
constexpr quint32 kErrPrefix = 0x20000003;

// One line: 0 (an entry appended for a "(base 16)" line, nothing for any other) or
// kErrPrefix when its OUI part is not three hex pairs.
quint32 ParseLine(const QString &line, COuiInfo *table);
// The generation note and every entry line up to the first faulty one: 0 or kErrPrefix.
// A line longer than kMaxOuiLineChars (common/QvzFileLimits.h) is no line of the list:
// it is skipped without being held whole, counted in `skipped`, and the reading goes on.
quint32 Parse(QTextStream &in, COuiInfo *table, int *skipped = nullptr);

} // namespace OuiFile
