// Fuzz target for the reader of the OUI maker list ("oui.txt").
//
// Built as a libFuzzer target in the fuzzing build; otherwise the same file gets a
// small main that replays the seed corpus (and every prefix of each file), so CTest
// always runs it. Beyond not crashing it checks that the reader answers one of its
// codes, that every entry is a three-byte OUI, and that there are no more entries
// than lines.

#include "registry/OuiFile.h"

#include <QByteArray>
#include <QTextStream>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr size_t kMaxInput = 64 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QTextStream in(&bytes);
    in.setCodec("UTF-8");
    COuiInfo table;
    const quint32 code = OuiFile::Parse(in, &table);
    if (code != 0 && code != OuiFile::kErrPrefix)
        abort();
    const QList<COuiMakerInfo> entries = table.GetOuiMakerInfoList();
    if (entries.size() > bytes.count('\n') + 1)
        abort();
    for (const COuiMakerInfo &entry : entries) {
        if (entry.GetMacValue().size() != 3)
            abort();
        if (table.GetMakerName(entry.GetMacValue()).isNull())
            abort();
    }
    return 0;
}
