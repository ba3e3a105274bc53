#pragma once
// The one reader of the pictures the views show: the compiled-in resources, and the
// icon folder's files that a user may fill and a label file may name. Every one of
// them is a PNG, so a PNG is all it decodes: whatever else a file holds (a JPEG, a
// GIF, an icon file, a text picture) is refused by its first bytes, however it is named.
//
// What a PNG costs to decode is set by its picture only when its file is held to it.
// A file of a few bytes can say 16,000 x 16,000; the image data's compressed stream can
// go on long past the last row (4 GiB of zeros fit in 4 MB, and the decoder inflates
// all of it) or come in tiny blocks that each build their code tables anew; texts and
// colour profiles beside the image are unpacked too, megabytes from a few kilobytes. So before
// anything is decoded the reader walks every chunk, reads the picture's size from its
// header and the bytes its rows take from that, and inflates the image data itself,
// stopped at the first byte or block past what those rows need: it must yield exactly
// the rows. The file may hold no more than its rows stored without compression and
// kPngMetadataBytes beside them, and the decoder gets only the chunks the pixels are
// made of. A chunk costs the decoder its walk however few bytes it holds (a 2048 x 2048
// file's bytes hold millions of empty ones), so the chunks are bounded as the bytes
// are: in the order the format gives them, each the format allows once at most once,
// the image data one run of a bounded count with a few empty chunks at most, the chunks
// beside the pixels counted and capped, and none the picture cannot be drawn without
// that the reader does not know. A refused picture is logged as a warning of the views
// (callers that show a user's file go through views/QvzPictureCache.h, which reads each
// version of it once, so it is said once) and shown as no picture.
//
// Qt 5.15's QImageReader has no allocation limit of its own; these bounds are it.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <atomic>

class QFile;
class QIODevice;

// A side and an area far beyond any icon or panel picture: the largest the whole map
// prints is a few hundred pixels a side.
constexpr int kMaxPictureSide = 4096;
constexpr qint64 kMaxPicturePixels = qint64(2048) * 2048;
// Room for the largest picture within those bounds stored without compression
// (2048 x 2048 at four bytes a pixel, with its format's overhead).
constexpr qint64 kMaxPictureFileBytes = qint64(32) * 1024 * 1024;
// Room in a PNG file beside its rows stored without compression: a colour profile and
// a few texts as image editors write them.
constexpr qint64 kPngMetadataBytes = qint64(64) * 1024;

// What the headers of a picture file's bytes say, read without decoding anything.
struct StQvzPictureHeader {
    bool accepted = false;
    QByteArray format; // the format the decoder is held to: "png"
    QSize size;        // the picture's size
    int images = 0;    // images whose size was read: 1
    QString reason;    // why the picture is refused, for the log
};

// Reads the picture's size, walks every chunk of `bytes` and inflates its image data,
// checking each against the bounds, without decoding a pixel.
StQvzPictureHeader QvzPictureHeader(const QByteArray &bytes);

// The picture `device` holds, or a null image (logged with `name`) when it is over
// kMaxPictureFileBytes, is no PNG, or is over any of the bounds. A set `stop` ends the
// read between two of its steps with a null image, said to nobody.
QImage QvzReadPicture(QIODevice *device, const QString &name, const std::atomic<bool> *stop = nullptr);

// Opens `path` for QvzReadPicture: a resource (":/..."), or through the one face for a
// user's file a regular file of at most kMaxPictureFileBytes, opened without waiting on
// whatever else stands there and refused before a byte of it is read. False, logged
// with the path, for anything else.
bool QvzOpenPictureFile(const QString &path, QFile &file);

// QvzOpenPictureFile, then QvzReadPicture.
QImage QvzReadPictureFile(const QString &path, const std::atomic<bool> *stop = nullptr);
QPixmap QvzReadPixmapFile(const QString &path);
// An icon of the file's picture; a null icon where QvzReadPictureFile gives none.
QIcon QvzReadIconFile(const QString &path);

// A picture compiled into the program (":/..."), loaded by Qt as it is: no file is
// reached, so nothing can block. Any other path is refused (logged) as a null picture:
// a file's picture is read through QvzReadPixmapFile or the picture cache. Empty gives
// a null picture, unlogged.
QPixmap QvzResourcePixmap(const QString &path);
QIcon QvzResourceIcon(const QString &path);
