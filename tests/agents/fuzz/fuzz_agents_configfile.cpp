// Fuzz target for the reading of a CONFIG file that a batch import sends.
//
// The input is the file's content, written to a file of its own and read back
// through the import's reader: an empty file is refused with its reason, any other
// is read whole, byte for byte, as it stands (a CONFIG file is sent unchanged).
//
// Built with clang it is a libFuzzer target; built without, the same file gets a
// main that replays the seed corpus, so CTest always runs it.

#include "agents/ConfigTransferThreads.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 64 * 1024;

QString Path()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        abort();
    return folder.filePath(QStringLiteral("agent.conf"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The reader logs each refusal; the fuzzer's output stays clean.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    {
        QFile file(Path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            abort();
    }
    QByteArray read("left over");
    const _eGeneralError error = QvzReadConfigFile(Path(), &read);
    if (bytes.isEmpty()) {
        if (error != GENERAL_ERROR_5 || !read.isEmpty())
            abort();
    } else if (error != GENERAL_ERROR_NONE || read != bytes) {
        abort();
    }
    return 0;
}
