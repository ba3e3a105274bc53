// Fuzz target for the snapshot file reader ("snapshot.nms").
//
// Built with clang it is a libFuzzer target. Built without, the same file gets a
// small main that replays every file of the seed corpus (and each of its prefixes),
// so CTest always runs it. Beyond not crashing, it checks what the reader promises:
// one of its documented codes, and only records the store can hold (six-byte MACs,
// a port other than 0, comments of at most 128 characters, one comment per MAC).

#include "network/SnapshotFileFormat.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 64 * 1024; // a snapshot of a large network is about this size

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QvzSnapshotFile::StData parsed;
    const quint32 result = QvzSnapshotFile::Parse(bytes, &parsed);
    if (result != 0 && result != QvzSnapshotFile::kFormat && result != QvzSnapshotFile::kWarData
        && result != QvzSnapshotFile::kOverlap)
        abort();
    if (result == QvzSnapshotFile::kFormat && (!parsed.connections.isEmpty() || !parsed.comments.isEmpty()))
        abort();
    for (const CSnapConnectInfo &entry : parsed.connections) {
        if (entry.GetParentMacAddr().size() != 6 || entry.GetMacAddr().size() != 6 || entry.GetPortNum() == 0)
            abort();
    }
    QSet<QByteArray> commented;
    for (const CModelCommentInfo &comment : parsed.comments) {
        if (comment.GetMacAddr().size() != 6 || comment.GetModelComment().size() > CModelCommentInfo::kMaxCommentLength
            || commented.contains(comment.GetMacAddr()))
            abort();
        commented.insert(comment.GetMacAddr());
    }
    for (const QvzSnapshotFile::StModelType &type : parsed.modelTypes) {
        if (type.mac.size() != 6)
            abort();
    }
    // The same bytes read again give the same result.
    QvzSnapshotFile::StData again;
    if (QvzSnapshotFile::Parse(bytes, &again) != result || again.connections.size() != parsed.connections.size())
        abort();
    return 0;
}
