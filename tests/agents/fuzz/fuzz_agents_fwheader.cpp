// Fuzz target for the header check of firmware files.
//
// The first byte picks the model; the second says whether the check uses the
// catalogue's parameters of that model or parameters taken from the next bytes
// (signature, revision place, scramble and ASCII flags), so every path of the check
// is reached whatever the catalogue holds. The rest is the file. Beyond not
// crashing it checks what the check promises: read from the bytes or window by
// window from a device, the outcome is the same, and a revision it accepts is one
// the batch run reads back as a known revision equal to itself.
//
// Built with clang it is a libFuzzer target; built without, the same file gets a
// main that replays the seed corpus, so CTest always runs it.

#include "agents/FwHeaderCheck.h"
#include "common/QvzRevision.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Room for the JXQ4700's header (its signature lies past 69 KB) and an image offset.
constexpr size_t kMaxInput = 256 * 1024;
constexpr int kModels = 68;
constexpr size_t kParamBytes = 8;

quint32 Be24(const uint8_t *p)
{
    return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | quint32(p[2]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > kMaxInput)
        return 0;
    const auto type = static_cast<EModelNameType>(data[0] % kModels);
    StQvzFwFileParams params;
    size_t at = 2;
    if (data[1] & 1) {
        if (size < at + kParamBytes)
            return 0;
        const uint8_t *p = data + at;
        // Places up to a little past the window, so the edges are reached both ways.
        params.signature = QStringLiteral("FW47");
        params.signatureStart = int(Be24(p) % quint32(kQvzFwHeaderWindow + 16));
        params.signatureEnd = params.signatureStart + (p[3] & 0x07);
        params.revisionAt = int(Be24(p + 4) % quint32(kQvzFwHeaderWindow + 16));
        params.scramble = p[7] & 1;
        params.asciiRevision = p[7] & 2;
        at += kParamBytes;
    } else {
        params = QvzFwFileParams(type);
    }
    QByteArray file(reinterpret_cast<const char *>(data + at), static_cast<int>(size - at));

    const StQvzFwHeader fromBytes = QvzCheckFwHeader(file, type, params);
    QBuffer device(&file);
    if (!device.open(QIODevice::ReadOnly))
        abort();
    const StQvzFwHeader fromDevice = QvzCheckFwHeader(device, type, params);
    if (fromBytes.valid != fromDevice.valid || fromBytes.revision != fromDevice.revision)
        abort();
    if (fromBytes.valid) {
        if (QvzUnknownFwRevision(fromBytes.revision) || !QvzSameFwRevision(fromBytes.revision, fromBytes.revision))
            abort();
        // Parsed by the run's rule and written again, the text is the very same.
        const QByteArray parsed = QVZCMN_ConvertFwRev_Build(fromBytes.revision);
        auto number = [&parsed](int i) {
            const int byte = quint8(parsed.at(i));
            return (byte >> 4) * 10 + (byte & 0x0F);
        };
        if (parsed.size() != 4 || QVZCMN_FwRevText(number(0), number(1), number(2), number(3)) != fromBytes.revision)
            abort();
    } else if (!fromBytes.revision.isEmpty()) {
        abort();
    }
    return 0;
}
