#include "QvzPictureCache.h"

#include "QvzPictureReader.h"

#include "common/QvzTiming.h"
#include "common/QvzWorkerThread.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <deque>
#include <mutex>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngHeadBytes = 24; // signature, IHDR's length and type, width, height

std::atomic<CQvzPictureCache::DecodeHook> g_decodeHook{nullptr};

void CallDecodeHook(const QString &path)
{
    if (const CQvzPictureCache::DecodeHook hook = g_decodeHook.load())
        hook(path);
}

quint32 Be32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The area a PNG's header says, read from the bytes that are then decoded: what those
// bytes cost to decode whatever their size. 0 when they are no PNG with its header
// first: the reader refuses them by their first bytes, without decoding a pixel.
qint64 HeaderPixels(const QByteArray &bytes)
{
    if (bytes.size() < kPngHeadBytes || !bytes.startsWith(QByteArray(kPngSignature, 8)) || bytes.mid(12, 4) != "IHDR")
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    return qint64(Be32(p + 16)) * qint64(Be32(p + 20));
}

QImage Fitted(const QImage &image, const QSize &shown)
{
    if (image.isNull() || !shown.isValid() || (image.width() <= shown.width() && image.height() <= shown.height()))
        return image;
    // At least a pixel each way: a 4096 x 1 picture in a 65 x 32 cell stays a line.
    const QSize fitted = image.size().scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage QvzReadFittedPicture(const QString &path, const QSize &shown, const std::atomic<bool> *stop)
{
    const QImage image = QvzReadPictureFile(path, stop);
    if (stop && stop->load())
        return QImage();
    return Fitted(image, shown);
}

// What the worker is asked: a picture's file at a size (its version as known, when
// one is), or a folder's list of pictures.
struct StQvzPictureJob {
    QString key; // a picture's entry; empty for a folder
    QString path;
    QSize shown;
    bool known = false; // the version below is the one shown
    qint64 bytes = -1;
    qint64 modified = -1;
};

namespace {

// The pictures of a folder, by name without regard to case; none when there is none.
QStringList ListFolderPictures(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    return dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace

// The cache's worker: learns what it is asked one look after another (a file's version
// and, when it is new, its picture; a folder's list), and hands each answer back to the
// cache on the cache's thread. It runs until it is asked to stop, and sleeps without a
// tick while there is nothing to do.
class CQvzPictureDecoder : public CQvzWorkerThread
{
public:
    using StJob = StQvzPictureJob;

    explicit CQvzPictureDecoder(CQvzPictureCache *cache) : m_cache(cache) {}

    void Add(const StJob &job)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_jobs.push_back(job);
        }
        if (!isRunning())
            start(QThread::LowPriority);
        Wake();
    }

    // After this no result reaches the cache; the jobs not begun are dropped.
    void Detach()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_cache = nullptr;
        m_jobs.clear();
    }

protected:
    void run() override
    {
        while (!IsStopRequested()) {
            StJob job;
            bool have = false;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (!m_jobs.empty()) {
                    job = m_jobs.front();
                    m_jobs.pop_front();
                    have = true;
                }
            }
            if (!have) {
                SleepUntilWoken();
                continue;
            }
            if (job.key.isEmpty()) {
                const QStringList pictures = ListFolderPictures(job.path);
                Hand([job, pictures](CQvzPictureCache *cache) { cache->TakeFolder(job.path, pictures); });
                continue;
            }
            const QFileInfo info(job.path);
            qint64 bytes = -1;
            qint64 modified = -1;
            if (info.exists()) {
                bytes = info.size();
                modified = info.lastModified().toMSecsSinceEpoch();
            }
            const bool changed = !job.known || bytes != job.bytes || modified != job.modified;
            QImage image;
            if (changed && !job.path.isEmpty()) {
                CallDecodeHook(job.path);
                image = QvzReadFittedPicture(job.path, job.shown, StopFlag());
            }
            Hand([job, bytes, modified, changed, image](CQvzPictureCache *cache) {
                cache->TakeDecoded(job.key, job.path, bytes, modified, changed, image);
            });
        }
    }

private:
    template <typename Answer>
    void Hand(Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_cache)
            return;
        CQvzPictureCache *cache = m_cache;
        QMetaObject::invokeMethod(cache, [cache, answer] { answer(cache); }, Qt::QueuedConnection);
    }

    std::mutex m_lock;
    CQvzPictureCache *m_cache; // under m_lock; null once the cache has let go
    std::deque<StJob> m_jobs;  // under m_lock
};

CQvzPictureCache::CQvzPictureCache(QObject *parent) : QObject(parent)
{
    m_clock.start();
}

CQvzPictureCache::~CQvzPictureCache()
{
    if (!m_decoder)
        return;
    // The window's thread waits for no decode: the one at work sees the stop between
    // its steps, and its worker is deleted by this thread's event loop once it has
    // ended (not even a finished thread is joined here). At the program's end, with no
    // event loop left, it is left to the process's end.
    m_decoder->Detach();
    m_decoder->RequestStop();
    m_decoder->DeleteWhenFinished();
    m_decoder = nullptr;
}

void CQvzPictureCache::SetDecodeHook(DecodeHook hook)
{
    g_decodeHook.store(hook);
}

CQvzPictureCache *CQvzPictureCache::Shared()
{
    static QPointer<CQvzPictureCache> shared;
    QCoreApplication *app = QCoreApplication::instance();
    if (!shared && app) {
        Q_ASSERT(QThread::currentThread() == app->thread());
        shared = new CQvzPictureCache(app);
    }
    return shared;
}

QString CQvzPictureCache::Key(const QString &path, const QSize &shown)
{
    return QStringLiteral("%1x%2:%3").arg(shown.width()).arg(shown.height()).arg(path);
}

bool CQvzPictureCache::Due(qint64 learnedMs) const
{
    return learnedMs < 0 || m_clock.elapsed() - learnedMs >= QvzTiming::Ms(QvzTiming::FileFactsRecheck);
}

void CQvzPictureCache::Ask(const StQvzPictureJob &job)
{
    if (!m_decoder)
        m_decoder = new CQvzPictureDecoder(this);
    ++m_pending;
    m_decoder->Add(job);
}

const CQvzPictureCache::StEntry &CQvzPictureCache::Find(const QString &path, const QSize &shown)
{
    const QString key = Key(path, shown);
    auto it = m_entries.find(key);
    if (path.startsWith(QLatin1Char(':'))) {
        // Compiled in: it never changes, and reading it makes no call on a path.
        if (it == m_entries.end()) {
            it = m_entries.insert(key, StEntry());
            DecodeResource(*it, path, shown);
        }
        return *it;
    }
    if (it == m_entries.end()) {
        it = m_entries.insert(key, StEntry());
        if (path.isEmpty())
            return *it;
        it->state = Decoding;
    } else if (path.isEmpty() || it->asking || !Due(it->learnedMs)) {
        return *it;
    }
    // First asked, or looked at long enough ago: the worker learns whether it changed;
    // meanwhile what is known shows.
    it->asking = true;
    StQvzPictureJob job;
    job.key = key;
    job.path = path;
    job.shown = shown;
    job.known = it->learnedMs >= 0;
    job.bytes = it->version.bytes;
    job.modified = it->version.modified;
    Ask(job);
    return *it;
}

void CQvzPictureCache::DecodeResource(StEntry &entry, const QString &path, const QSize &shown)
{
    QFile file;
    if (!QvzOpenPictureFile(path, file)) {
        CountRead(path);
        return;
    }
    // Only an icon's bytes are read here, and only an icon's area is decoded from them:
    // the area their own header says, so no picture, however small, costs this thread more.
    QByteArray bytes;
    if (file.size() <= kInlineFileBytes)
        bytes = file.read(kInlineFileBytes + 1);
    const bool here = file.size() <= kInlineFileBytes && bytes.size() <= kInlineFileBytes
        && HeaderPixels(bytes) <= kInlinePixels;
    file.close();
    entry.learnedMs = m_clock.elapsed();
    if (!here) {
        entry.state = Decoding;
        entry.asking = true;
        StQvzPictureJob job;
        job.key = Key(path, shown);
        job.path = path;
        job.shown = shown;
        Ask(job);
        return;
    }
    CountRead(path);
    CallDecodeHook(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    entry.image = Fitted(QvzReadPicture(&buffer, path), shown);
    entry.state = entry.image.isNull() ? Refused : Decoded;
    if (!entry.image.isNull())
        entry.pixmap = QPixmap::fromImage(entry.image);
}

void CQvzPictureCache::TakeDecoded(const QString &key, const QString &path, qint64 bytes, qint64 modified,
                                   bool changed, const QImage &image)
{
    --m_pending;
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    it->asking = false;
    it->learnedMs = m_clock.elapsed();
    if (!changed)
        return;
    CountRead(path);
    // A new version drops what the old one showed.
    it->version.bytes = bytes;
    it->version.modified = modified;
    it->image = image;
    it->state = image.isNull() ? Refused : Decoded;
    it->pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    AddReady(path);
}

void CQvzPictureCache::CountRead(const QString &path)
{
    ++m_reads;
    ++m_readsOf[path];
}

QStringList CQvzPictureCache::FolderPictures(const QString &folder)
{
    auto it = m_folders.find(folder);
    if (it == m_folders.end())
        it = m_folders.insert(folder, StFolder());
    if (!folder.isEmpty() && !it->asking && Due(it->learnedMs)) {
        it->asking = true;
        StQvzPictureJob job;
        job.path = folder;
        Ask(job);
    }
    return it->pictures;
}

void CQvzPictureCache::TakeFolder(const QString &folder, const QStringList &pictures)
{
    --m_pending;
    auto it = m_folders.find(folder);
    if (it == m_folders.end())
        return;
    const bool first = it->learnedMs < 0;
    it->asking = false;
    it->learnedMs = m_clock.elapsed();
    if (it->pictures == pictures && !first)
        return;
    it->pictures = pictures;
    AddReady(folder);
}

void CQvzPictureCache::AddReady(const QString &path)
{
    if (!m_ready.contains(path))
        m_ready.append(path);
    // Answers that come back together are said together: each view that shows one
    // redraws once for all of them.
    if (!m_readyAsked) {
        m_readyAsked = true;
        QMetaObject::invokeMethod(this, &CQvzPictureCache::SayReady, Qt::QueuedConnection);
    }
}

void CQvzPictureCache::SayReady()
{
    m_readyAsked = false;
    QStringList paths;
    paths.swap(m_ready);
    if (!paths.isEmpty())
        emit Ready(paths);
}

QPixmap CQvzPictureCache::Pixmap(const QString &path, const QSize &shown)
{
    return Find(path, shown).pixmap;
}

QImage CQvzPictureCache::Image(const QString &path, const QSize &shown)
{
    return Find(path, shown).image;
}

QIcon CQvzPictureCache::Icon(const QString &path, const QSize &shown)
{
    const QPixmap pixmap = Pixmap(path, shown);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
