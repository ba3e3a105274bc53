#pragma once
// The one reader of the pictures the views show: the compiled-in resources, and the
// icon folder's files that a user may fill and a label file may name.
//
// A picture file is small, but what it decodes to need not be: a PNG of a few bytes
// can say 16,000 x 16,000, an icon file lists many images behind a directory that
// claims any size it likes, and a progressive JPEG of a few kilobytes can hold
// thousands of scans, each a pass over the whole picture. So the reader opens only regular files (or resources),
// refuses a file over kMaxPictureFileBytes before reading it, then reads the size of
// every image the file holds from the image's own header (for an icon file each
// directory entry and the PNG or bitmap header it points to, not only what the
// directory says, and the bytes it says each image takes) and decodes nothing unless
// every one is within the bounds below. A JPEG's scans are counted before it is decoded.
// A refused picture is logged and shown as no picture. Only the file's first image is
// decoded: a view shows one picture per file.
//
// Qt 5.15's QImageReader has no allocation limit of its own; these bounds are it.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QIODevice;

// A side and an area far beyond any icon or panel picture: the largest the whole map
// prints is a few hundred pixels a side.
constexpr int kMaxPictureSide = 4096;
constexpr qint64 kMaxPicturePixels = qint64(2048) * 2048;
// Room for the largest picture within those bounds stored without compression
// (2048 x 2048 at four bytes a pixel, with its format's overhead).
constexpr qint64 kMaxPictureFileBytes = qint64(32) * 1024 * 1024;
// A JPEG decoder passes over the whole picture once per scan; a progressive JPEG as
// encoders write it has about ten. The bound libjpeg's own tools suggest.
constexpr int kMaxJpegScans = 100;

// What the headers of a picture file's bytes say, read without decoding anything.
struct StQvzPictureHeader {
    bool accepted = false;
    QByteArray format; // the format the decoder is held to ("png", "ico", ...)
    QSize size;        // the first image's size where the header gives it exactly
    int images = 0;    // images whose size was read
    QString reason;    // why the picture is refused, for the log
};

// Reads the size of every image `bytes` holds and checks each against the bounds.
StQvzPictureHeader QvzPictureHeader(const QByteArray &bytes);

// The first image of what `device` holds, or a null image (logged with `name`) when it
// is over kMaxPictureFileBytes, is no picture, or any image it holds is over the bounds.
QImage QvzReadPicture(QIODevice *device, const QString &name);

// The same for a file: a resource (":/...") or a regular file; anything else, or a
// file that cannot be opened, gives a null image.
QImage QvzReadPictureFile(const QString &path);
QPixmap QvzReadPixmapFile(const QString &path);
// An icon of the file's first image; a null icon where QvzReadPictureFile gives none.
QIcon QvzReadIconFile(const QString &path);
