#include "QvzPictureCache.h"

#include "QvzPictureReader.h"

#include "common/QvzTiming.h"
#include "common/QvzWorkerThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <deque>
#include <mutex>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

quint32 Be32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Whether the file is an icon's worth to decode: its bytes and the area its header
// says. Anything that cannot be told from its first bytes goes to the worker, which
// reads it whole (and refuses it there, when it is no picture).
bool IconSized(const QString &path, qint64 bytes)
{
    if (bytes > CQvzPictureCache::kInlineFileBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return true; // the reader says why, at once
    if (!path.startsWith(QLatin1Char(':')) && file.isSequential())
        return true; // refused by the reader as no regular file, without a read
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith(QByteArray(kPngSignature, 8)) || head.mid(12, 4) != "IHDR")
        return true; // refused by its first bytes
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    return qint64(Be32(p + 16)) * qint64(Be32(p + 20)) <= CQvzPictureCache::kInlinePixels;
}

} // namespace

QImage QvzReadFittedPicture(const QString &path, const QSize &shown)
{
    const QImage image = QvzReadPictureFile(path);
    if (image.isNull() || !shown.isValid() || (image.width() <= shown.width() && image.height() <= shown.height()))
        return image;
    // At least a pixel each way: a 4096 x 1 picture in a 65 x 32 cell stays a line.
    const QSize fitted = image.size().scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The cache's worker: decodes the pictures handed to it one after another, and hands
// each back to the cache on the cache's thread. It runs until it is asked to stop, and
// sleeps without a tick while there is nothing to decode.
class CQvzPictureDecoder : public CQvzWorkerThread
{
public:
    struct StJob {
        QString key;
        QString path;
        QSize shown;
        qint64 bytes;
        qint64 modified;
    };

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
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (!m_jobs.empty()) {
                    job = m_jobs.front();
                    m_jobs.pop_front();
                }
            }
            if (job.key.isEmpty()) {
                SleepUntilWoken();
                continue;
            }
            const QImage image = QvzReadFittedPicture(job.path, job.shown);
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_cache)
                return;
            CQvzPictureCache *cache = m_cache;
            QMetaObject::invokeMethod(
                cache, [cache, job, image] { cache->TakeDecoded(job.key, job.path, job.bytes, job.modified, image); },
                Qt::QueuedConnection);
        }
    }

private:
    std::mutex m_lock;
    CQvzPictureCache *m_cache; // under m_lock; null once the cache has let go
    std::deque<StJob> m_jobs;  // under m_lock
};

CQvzPictureCache::CQvzPictureCache(QObject *parent) : QObject(parent) {}

CQvzPictureCache::~CQvzPictureCache()
{
    if (!m_decoder)
        return;
    m_decoder->Detach();
    QvzRetireWorker(m_decoder, static_cast<unsigned long>(QvzTiming::Ms(QvzTiming::ThreadStopWait)));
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

const CQvzPictureCache::StEntry &CQvzPictureCache::Find(const QString &path, const QSize &shown)
{
    const QFileInfo info(path);
    StVersion version;
    if (info.exists()) {
        version.bytes = info.size();
        version.modified = info.lastModified().toMSecsSinceEpoch();
    }
    const QString key = Key(path, shown);
    auto it = m_entries.find(key);
    if (it != m_entries.end() && it->version == version)
        return *it;
    if (it == m_entries.end())
        it = m_entries.insert(key, StEntry());
    StEntry &entry = *it;
    // A new version drops what the old one showed: a changed file never shows stale.
    entry = StEntry();
    entry.version = version;
    if (path.isEmpty())
        return entry;
    if (!IconSized(path, version.bytes)) {
        entry.state = Decoding;
        if (!m_decoder)
            m_decoder = new CQvzPictureDecoder(this);
        ++m_pending;
        m_decoder->Add({key, path, shown, version.bytes, version.modified});
        return entry;
    }
    ++m_reads;
    entry.image = QvzReadFittedPicture(path, shown);
    entry.state = entry.image.isNull() ? Refused : Decoded;
    if (!entry.image.isNull())
        entry.pixmap = QPixmap::fromImage(entry.image);
    return entry;
}

void CQvzPictureCache::TakeDecoded(const QString &key, const QString &path, qint64 bytes, qint64 modified,
                               const QImage &image)
{
    --m_pending;
    ++m_reads;
    auto it = m_entries.find(key);
    // A version asked for since is the one that counts; it has its own decode.
    if (it == m_entries.end() || it->state != Decoding || it->version.bytes != bytes
        || it->version.modified != modified)
        return;
    it->image = image;
    it->state = image.isNull() ? Refused : Decoded;
    it->pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    if (!m_ready.contains(path))
        m_ready.append(path);
    // Results that come back together are said together: each view that shows one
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
