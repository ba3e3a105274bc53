#pragma once
// The one cache of the pictures of files the views show, and of the icon folder's list:
// the icon folder's pictures, which a user may fill and a label file may name. What the
// views show of a file is learned on the cache's own worker and kept: the thread that
// asks (the window's) makes no call on a path, so a slow or hung mount holds the
// worker, never a redraw. A file is read once for each version of it (its size and
// modification time) and each size it is shown at, and decoded at that size: a redraw
// finds it here. Until the worker has answered, a picture shows as none and a folder
// lists nothing; what was learned is looked at again on the worker, at most every
// FileFactsRecheck, while the old answer is shown. Every answer that changes what a
// view shows is said by Ready, queued to the thread the cache lives on: once for all
// the answers that came back meanwhile, so that every view showing one redraws once.
// Every file is opened through the one face for a user's file (no FIFO, device or
// other non-regular file is ever opened in a way that waits, nor read), and every
// picture is made of the bytes read so. A picture the reader refuses is logged once
// for each version of its file, as a warning, and shows as no picture until the file
// changes. The program's own pictures (":/...") are compiled in: an icon's area of one
// is decoded where it is asked.
//
// Lives on the GUI thread: its pixmaps are made there, and its calls come from there.

#include <QDateTime>
#include <QElapsedTimer>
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
struct StQvzPictureJob;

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
    // The names of the pictures ("*.png" files) of `folder`, by name without regard to
    // case, as last learned: none until the worker has listed it, and none for a
    // missing folder. A list that changed is said by Ready with the folder's path.
    QStringList FolderPictures(const QString &folder);

    // Files read so far (each decode, accepted or refused): a redraw adds none. With a
    // path: the reads of that file alone, at every size.
    int Reads() const { return m_reads; }
    int Reads(const QString &path) const { return m_readsOf.value(path); }
    // Looks handed to the worker and not yet back.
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
        qint64 learnedMs = -1; // when the worker last answered (the cache's clock)
        bool asking = false;   // a look is with the worker
    };
    struct StFolder {
        QStringList pictures;
        qint64 learnedMs = -1;
        bool asking = false;
    };

    // The entry of the file at that size as known, the worker asked to learn it (again)
    // as needed.
    const StEntry &Find(const QString &path, const QSize &shown);
    // A picture of the program's own, decoded here.
    void DecodeResource(StEntry &entry, const QString &path, const QSize &shown);
    void TakeDecoded(const QString &key, const QString &path, qint64 bytes, qint64 modified, bool changed,
                     const QImage &image);
    void TakeFolder(const QString &folder, const QStringList &pictures);
    void Ask(const StQvzPictureJob &job);
    void AddReady(const QString &path);
    bool Due(qint64 learnedMs) const;
    void SayReady();
    static QString Key(const QString &path, const QSize &shown);

    QHash<QString, StEntry> m_entries;
    QHash<QString, StFolder> m_folders;
    CQvzPictureDecoder *m_decoder = nullptr;
    QElapsedTimer m_clock;
    void CountRead(const QString &path);

    int m_reads = 0;
    QHash<QString, int> m_readsOf;
    int m_pending = 0;
    QStringList m_ready;    // decoded since Ready was last said
    bool m_readyAsked = false; // SayReady is queued

    friend class CQvzPictureDecoder;
};

// Reads `path` through the picture reader and fits it within `shown` (an invalid size:
// as it is), never enlarging it; a set `stop` ends it between two steps, with a null
// image. Any thread.
QImage QvzReadFittedPicture(const QString &path, const QSize &shown, const std::atomic<bool> *stop = nullptr);
