#include "QvzPictureCache.h"

#include "QvzPictureReader.h"

#include "common/QvzWorkerThread.h"

#include <QBuffer>
#include <QCoreApplication>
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
            CallDecodeHook(job.path);
            const QImage image = QvzReadFittedPicture(job.path, job.shown, StopFlag());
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
    // Opened through the face: a FIFO or a device named as a picture is refused here at
    // once, and the worker is never handed a path that was not a regular file.
    QFile file;
    if (!QvzOpenPictureFile(path, file)) {
        ++m_reads;
        return entry;
    }
    // Only an icon's bytes are read here, and only an icon's area is decoded from them:
    // the area their own header says, so no file, however small, costs this thread more.
    QByteArray bytes;
    if (file.size() <= kInlineFileBytes)
        bytes = file.read(kInlineFileBytes + 1);
    const bool here = file.size() <= kInlineFileBytes && bytes.size() <= kInlineFileBytes
        && HeaderPixels(bytes) <= kInlinePixels;
    file.close();
    if (!here) {
        entry.state = Decoding;
        if (!m_decoder)
            m_decoder = new CQvzPictureDecoder(this);
        ++m_pending;
        m_decoder->Add({key, path, shown, version.bytes, version.modified});
        return entry;
    }
    ++m_reads;
    CallDecodeHook(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    entry.image = Fitted(QvzReadPicture(&buffer, path), shown);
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
