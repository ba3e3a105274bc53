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

#ifndef MESHLOOK_LIBFUZZER
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        fprintf(stderr, "no corpus in %s\n", argv[1]);
        return 1;
    }
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        for (int cut = 0; cut <= bytes.size(); ++cut)
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(cut));
    }
    printf("replayed %d files\n", static_cast<int>(files.size()));
    return 0;
}
#endif
