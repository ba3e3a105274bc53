// Fuzz target for the views' picture reader: the bytes of a file in the icon folder,
// which the reader takes by content whatever the file is called (it decodes PNGs; the
// seed corpus holds the other formats Qt reads too, which it must refuse).
//
// The headers are read from the input itself, a heap block of exactly its size, so a
// read past its end is a finding. Beyond not crashing it checks what the reader
// promises: a picture is decoded only where its headers were accepted, and what is
// decoded is within the size bounds and of the size the headers said. The decoder's
// time per input is bounded by those bounds and by what the picture needs of every
// compressed stream: a run's -timeout finds an input that decodes for longer.

#include "views/QvzPictureReader.h"
#include "support/FuzzChecks.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A picture of the area bound takes a few kilobytes as a PNG; larger inputs only
// slow the fuzzer down.
constexpr size_t kMaxInput = 64 * 1024;

bool Within(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide
        && size.height() <= kMaxPictureSide && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

// The reader says why it refuses a picture and the decoders warn of what they mend;
// a fuzzing run does not want to hear either.
void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArray exact = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const StQvzPictureHeader header = QvzPictureHeader(exact);
    Fuzz::Check(header.accepted == header.reason.isEmpty());
    if (header.accepted) {
        Fuzz::Check(!header.format.isEmpty() && header.images > 0);
        Fuzz::Check(!header.size.isValid() || Within(header.size));
    }

    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = QvzReadPicture(&buffer, QStringLiteral("fuzz"));
    if (image.isNull())
        return 0;
    Fuzz::Check(header.accepted);
    Fuzz::Check(Within(image.size()));
    Fuzz::Check(!header.size.isValid() || image.size() == header.size);
    return 0;
}
