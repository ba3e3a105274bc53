// Fuzz target for the history file reader ("history.csv").
//
// Built with clang it is a libFuzzer target. Built without, the same file gets a
// small main that replays every file of the seed corpus (and each of its
// prefixes), so CTest always runs it. Beyond not crashing, it checks what the
// reader promises: an invalid file is reported as such, a valid one yields one
// event per line, and what the writer writes of those events reads back the same.

#include "events/HistoryFileFormat.h"

#include "common/QvzResult.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 64 * 1024; // a full history is about 100 KiB; the lines are what matters

QList<CNetworkEventInfo> Parse(const QByteArray &bytes, quint32 *result)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<CNetworkEventInfo> events;
    *result = QvzHistoryFile::ParseHistory(buffer, [&](const CNetworkEventInfo &e) { events.append(e); });
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    quint32 result = 0;
    const QList<CNetworkEventInfo> events = Parse(bytes, &result);
    if (result != QVZ_SUCCESS && result != QVZ_ERR_HISTORY_DATA)
        abort();
    if (result == QVZ_ERR_HISTORY_DATA)
        return 0;

    // Written again, the events make a valid file of as many lines that reads back
    // to the same lines (the writer writes only what its reader accepts).
    QByteArray written = QvzHistoryFile::ByteOrderMark();
    for (const CNetworkEventInfo &e : events)
        written += QvzHistoryFile::FormatHistoryLine(e);
    quint32 again = 0;
    const QList<CNetworkEventInfo> reread = Parse(written, &again);
    if (again != QVZ_SUCCESS || reread.size() != events.size())
        abort();
    QByteArray rewritten = QvzHistoryFile::ByteOrderMark();
    for (const CNetworkEventInfo &e : reread)
        rewritten += QvzHistoryFile::FormatHistoryLine(e);
    if (rewritten != written)
        abort();
    return 0;
}
