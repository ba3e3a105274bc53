#pragma once
// The one cache of the pictures of files the views show: the icon folder's, which a
// user may fill and a label file may name. A file is read once for each version of it
// (its size and modification time) and each size it is shown at, and decoded at that
// size: a redraw finds it here. Every file is opened through the one face for a user's
// file (no FIFO, device or other non-regular file is ever opened in a way that waits,
// nor read), and every picture is made of the bytes read so. What the thread that asks
// decodes is bounded by the picture's area as its header says, read from those same
// bytes, and by an icon's bytes; a larger picture is decoded on the cache's own worker,
// and shows as no picture until it is there (Ready then says so, queued to the
// thread the cache lives on: once for all the pictures that came back meanwhile, so
// that every view showing one redraws once). A picture the reader refuses is logged once for each
// version of its file, as a warning, and shows as no picture until the file changes.
//
// Lives on the GUI thread: its pixmaps are made there, and its calls come from there.

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>

class CQvzPictureDecoder;

// The size the device list's kind cell and the network tree draw a device's icon at:
// the icons the program ships are drawn at it, and a larger picture is fitted within it.
constexpr int kQvzIconPictureWidth = 65;
constexpr int kQvzIconPictureHeight = 32;

class CQvzPictureCache : public QObject
{
    Q_OBJECT

public:
    // What a picture may take to be decoded where it is asked: an icon's area, in a
    // file of an icon's bytes. Beyond either it goes to the worker.
    static constexpr qint64 kInlinePixels = qint64(128) * 128;
    static constexpr qint64 kInlineFileBytes = qint64(64) * 1024;

    explicit CQvzPictureCache(QObject *parent = nullptr);
    // Waits for nothing: a decode at work is asked to stop and left to end on its own
    // (its worker deleted once it has), its result dropped and said to nobody.
    ~CQvzPictureCache() override;
    CQvzPictureCache(const CQvzPictureCache &) = delete;
    CQvzPictureCache &operator=(const CQvzPictureCache &) = delete;

    // The program's cache, made on first use as a child of the application (so it ends
    // with it, before its pixmaps could outlive it). Null without an application.
    static CQvzPictureCache *Shared();

    // The picture of `path` (a resource ":/..." or a regular file), fitted within
    // `shown` keeping its proportions and never enlarged (an invalid size: as it is).
    // Null while it is decoded on the worker, and for a refused or missing file.
    QPixmap Pixmap(const QString &path, const QSize &shown = QSize());
    QImage Image(const QString &path, const QSize &shown = QSize());
    // An icon of that picture; a null icon where Pixmap gives none.
    QIcon Icon(const QString &path, const QSize &shown = QSize());

    // Files read so far (each decode, accepted or refused): a redraw adds none.
    int Reads() const { return m_reads; }
    // Decodes handed to the worker and not yet back.
    int Pending() const { return m_pending; }

    // Called on the thread that decodes, just before it reads a picture's file to decode
    // it (tests: which thread decodes, and a decode held at work). Null: none.
    using DecodeHook = void (*)(const QString &path);
    static void SetDecodeHook(DecodeHook hook);

signals:
    // The pictures of `paths` (each once) have been decoded on the worker (or refused
    // there) since the last time this was said: a view that shows one of them as none
    // asks again. Said once an event-loop turn, however many came back in it.
    void Ready(const QStringList &paths);

private:
    struct StVersion {
        qint64 bytes = -1;
        qint64 modified = -1;
        bool operator==(const StVersion &o) const { return bytes == o.bytes && modified == o.modified; }
    };
    enum EState { Decoded, Decoding, Refused };
    struct StEntry {
        StVersion version;
        EState state = Refused;
        QImage image;
        QPixmap pixmap;
    };

    // The entry of the file's current version at that size, read or handed to the
    // worker as needed.
    const StEntry &Find(const QString &path, const QSize &shown);
    void TakeDecoded(const QString &key, const QString &path, qint64 bytes, qint64 modified, const QImage &image);
    void SayReady();
    static QString Key(const QString &path, const QSize &shown);

    QHash<QString, StEntry> m_entries;
    CQvzPictureDecoder *m_decoder = nullptr;
    int m_reads = 0;
    int m_pending = 0;
    QStringList m_ready;    // decoded since Ready was last said
    bool m_readyAsked = false; // SayReady is queued

    friend class CQvzPictureDecoder;
};

// Reads `path` through the picture reader and fits it within `shown` (an invalid size:
// as it is), never enlarging it; a set `stop` ends it between two steps, with a null
// image. Any thread.
QImage QvzReadFittedPicture(const QString &path, const QSize &shown, const std::atomic<bool> *stop = nullptr);
