// The one cache of the pictures of users' files: a file is read once for each version
// of it and size it is shown at, however often the views redraw; every file is read
// and decoded off the thread that asks, which makes no call on a path, and a refused
// one is warned of once for each version of its file.

#include "support/FifoWatchdog.h"
#include "support/PictureFixtures.h"
#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "views/DeviceListRules.h"
#include "views/QvzPictureCache.h"

#include "support/ThreadSyscalls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <condition_variable>
#include <mutex>

#include <cstdio>
#include <utime.h>

using namespace PictureFixtures;

namespace {

const QSize kIcon(kQvzIconPictureWidth, kQvzIconPictureHeight);

// Varied pixels, so the picture takes its full time to decode.
QImage Varied(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgba((x + int(random.bounded(16))) & 255, (y + int(random.bounded(16))) & 255, (x + y) & 255,
                            255);
    }
    return image;
}

// Counts the views' warnings, handing every message on to QtTest's handler (so that
// QTest::ignoreMessage still sees them).
int g_viewWarnings = 0;
QtMessageHandler g_previous = nullptr;
void CountViewWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "meshlook.views")
        ++g_viewWarnings;
    if (g_previous)
        g_previous(type, context, text);
}

// The decode hook's record: which thread decoded each file.
std::mutex g_decodedLock;
QHash<QString, QThread *> g_decodedOn; // under g_decodedLock

void RecordDecode(const QString &path)
{
    std::lock_guard<std::mutex> lock(g_decodedLock);
    g_decodedOn.insert(path, QThread::currentThread());
}

// A decode held at work until the cache that asked for it has gone: the hook waits for
// that, and says when it waited in vain (the cache's end waited for the decode).
std::mutex g_holdLock;
std::condition_variable g_holdWake;
bool g_holdEntered = false; // under g_holdLock
bool g_cacheGone = false;   // under g_holdLock
bool g_heldInVain = false;  // under g_holdLock
bool g_holdLeft = false;    // under g_holdLock
int g_holdMs = 0;           // under g_holdLock

void HoldDecode(const QString &)
{
    std::unique_lock<std::mutex> lock(g_holdLock);
    g_holdEntered = true;
    g_holdWake.notify_all();
    if (!g_holdWake.wait_for(lock, std::chrono::milliseconds(g_holdMs), [] { return g_cacheGone; }))
        g_heldInVain = true;
    g_holdLeft = true;
    g_holdWake.notify_all();
}

} // namespace

class TestPictureCache : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Write(const QString &name, const QByteArray &bytes, qint64 modified = 0)
    {
        const QString path = m_dir.filePath(name);
        // Whole, by a rename: the cache's worker may look at it meanwhile.
        const QString written = path + QStringLiteral(".new");
        QFile file(written);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        file.close();
        if (modified > 0) {
            const utimbuf times{time_t(modified), time_t(modified)};
            if (utime(QFile::encodeName(written).constData(), &times) != 0)
                return QString();
        }
        if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0)
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        g_previous = qInstallMessageHandler(CountViewWarnings);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previous); }

    // An icon is read on the worker, once: a hundred redraws read it once. The same
    // file changed (its size, or only its time) is read again and shows as it is now,
    // once the worker has looked at it again.
    void iconReadOncePerVersion()
    {
        CQvzPictureCache cache;
        const QString path = Write(QStringLiteral("icon.png"), SmallPicture("PNG", QSize(16, 16)), 1700000000);
        QVERIFY(!path.isEmpty());
        QSignalSpy ready(&cache, &CQvzPictureCache::Ready);
        QVERIFY(cache.Pixmap(path, kIcon).isNull());
        QVERIFY(ready.wait(30000));
        for (int i = 0; i < 100; ++i)
            QCOMPARE(cache.Pixmap(path, kIcon).size(), QSize(16, 16));
        QCOMPARE(cache.Reads(), 1);
        QCOMPARE(cache.Pending(), 0);

        // Another size, another file: one more read.
        QVERIFY(cache.Pixmap(path, QSize(8, 8)).isNull());
        QVERIFY(ready.wait(30000));
        QCOMPARE(cache.Pixmap(path, QSize(8, 8)).size(), QSize(8, 8));
        QCOMPARE(cache.Reads(), 2);

        // Looked at again every hundredth of its interval from here.
        QvzTiming::SetScalePercent(1);
        QVERIFY(!Write(QStringLiteral("icon.png"), SmallPicture("PNG", QSize(20, 10)), 1700000000).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(cache.Pixmap(path, kIcon).size(), QSize(20, 10), 30000);
        QCOMPARE(cache.Reads(), 3);

        // The same bytes' length, another picture, only the time tells.
        QImage red(QSize(20, 10), QImage::Format_ARGB32);
        red.fill(Qt::red);
        QImage blue(QSize(20, 10), QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        const QByteArray redBytes = Encoded(red, "PNG");
        const QByteArray blueBytes = Encoded(blue, "PNG");
        QCOMPARE(redBytes.size(), blueBytes.size());
        QVERIFY(!Write(QStringLiteral("icon.png"), redBytes, 1700000100).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(cache.Image(path, kIcon).pixel(0, 0), QColor(Qt::red).rgb(), 30000);
        QVERIFY(!Write(QStringLiteral("icon.png"), blueBytes, 1700000200).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(cache.Image(path, kIcon).pixel(0, 0), QColor(Qt::blue).rgb(), 30000);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(cache.Image(path, kIcon).pixel(0, 0), QColor(Qt::blue).rgb());
        QvzTiming::SetScalePercent(100);
        QCOMPARE(cache.Reads(), 5);
    }

    // The window's thread makes no call on a path for what the views show of the icon
    // folder: neither its list, nor whether a picture is there, nor its bytes. The
    // worker learns them, and the next redraw shows them.
    void noPathCallOnTheAskingThread()
    {
        const QString folder = m_dir.filePath(QStringLiteral("icons/"));
        QVERIFY(QDir().mkpath(folder));
        for (const char *name : {"a.png", "b.png"})
            QVERIFY(!Write(QStringLiteral("icons/") + QLatin1String(name), SmallPicture("PNG", QSize(16, 16))).isEmpty());
        const QString named = folder + QStringLiteral("b.png");
        CQvzPictureCache *cache = CQvzPictureCache::Shared();
        QVERIFY(cache);

        CThreadSyscalls trace;
        THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
        for (int redraw = 0; redraw < 3; ++redraw) {
            QvzIconList(folder, QStringLiteral("a.png"));
            QvzChosenIconPath(folder, QStringLiteral("b.png"));
            cache->Pixmap(named, kIcon);
            QCoreApplication::processEvents();
        }
        const QStringList calls = trace.Stop();
        QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

        QTRY_COMPARE_WITH_TIMEOUT(QvzChosenIconPath(folder, QStringLiteral("b.png")), named, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!cache->Pixmap(named, kIcon).isNull(), 30000);
        QList<CIconItem> icons;
        QTRY_VERIFY_WITH_TIMEOUT((icons = QvzIconList(folder, QStringLiteral("a.png"))).size() == 3
                                     && !icons.at(0).getIcon().isNull() && !icons.at(1).getIcon().isNull(),
                                 30000);
        QVERIFY(icons.at(0).getSelected());
    }

    // A picture larger than an icon is not decoded where it is asked: it shows as none,
    // is decoded on the worker, and then shows fitted within the size asked, read once.
    void largePictureDecodedOffThread()
    {
        CQvzPictureCache cache;
        const QString path = Write(QStringLiteral("large.png"), Encoded(Varied(QSize(2048, 1024)), "PNG"));
        QVERIFY(!path.isEmpty());
        QSignalSpy ready(&cache, &CQvzPictureCache::Ready);
        QVERIFY(cache.Pixmap(path, kIcon).isNull());
        QCOMPARE(cache.Pending(), 1);
        QCOMPARE(cache.Reads(), 0);
        for (int i = 0; i < 50; ++i)
            QVERIFY(cache.Pixmap(path, kIcon).isNull());
        QCOMPARE(cache.Pending(), 1);
        QVERIFY(ready.wait(30000));
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().first().toStringList(), QStringList{path});
        QCOMPARE(cache.Pixmap(path, kIcon).size(), QSize(64, 32));
        QCOMPARE(cache.Reads(), 1);
        QCOMPARE(cache.Pending(), 0);
    }

    // A refused picture is warned of once for each version of its file, whether it is
    // refused where it is asked (an icon's bytes) or on the worker.
    void refusedWarnedOncePerVersion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a 16 x 16 bitmap") << SmallPicture("BMP");
        QTest::newRow("a PNG of 16,000 x 16,000") << BlackPng(16000, 16000);
        QTest::newRow("a PNG of many empty tRNS")
            << BeforeImageData(SmallPicture("PNG"), Repeated(Chunk("tRNS", QByteArray()), 5541));
    }

    void refusedWarnedOncePerVersion()
    {
        QFETCH(QByteArray, bytes);
        CQvzPictureCache cache;
        const QString path = Write(QStringLiteral("refused.png"), bytes, 1700000000);
        QVERIFY(!path.isEmpty());
        QSignalSpy ready(&cache, &CQvzPictureCache::Ready);
        const QRegularExpression said(QStringLiteral("^picture .*refused\\.png not shown: "));
        g_viewWarnings = 0;
        QTest::ignoreMessage(QtWarningMsg, said);
        QVERIFY(cache.Pixmap(path, kIcon).isNull());
        QVERIFY(ready.wait(30000));
        for (int i = 0; i < 20; ++i)
            QVERIFY(cache.Pixmap(path, kIcon).isNull());
        QCOMPARE(g_viewWarnings, 1);
        QCOMPARE(cache.Reads(), 1);

        // The file changed: refused again once the worker looks at it again, and said
        // again, once.
        QVERIFY(!Write(QStringLiteral("refused.png"), bytes, 1700000100).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, said);
        QvzTiming::SetScalePercent(1);
        QTRY_VERIFY_WITH_TIMEOUT(cache.Pixmap(path, kIcon).isNull() && cache.Reads() == 2, 30000);
        QvzTiming::SetScalePercent(100);
        for (int i = 0; i < 20; ++i)
            QVERIFY(cache.Pixmap(path, kIcon).isNull());
        QCOMPARE(g_viewWarnings, 2);
        QCOMPARE(cache.Reads(), 2);
    }

    // The cache's end waits for a decode at work no longer than a worker's stop bound,
    // and one that has not begun is dropped.
    void endDoesNotWaitBeyondTheBound()
    {
        const QString path = Write(QStringLiteral("end.png"), Encoded(Varied(QSize(2048, 2048)), "PNG"));
        QVERIFY(!path.isEmpty());
        QElapsedTimer timer;
        {
            CQvzPictureCache cache;
            for (int i = 0; i < 10; ++i)
                QVERIFY(cache.Pixmap(path, QSize(10 + i, 10 + i)).isNull());
            QCOMPARE(cache.Pending(), 10);
            timer.start();
        }
        // Ten decodes would take seconds; at most the one at work is waited for.
        QVERIFY2(timer.elapsed() <= QvzTiming::Ms(QvzTiming::ThreadStopWait) + 500,
                 qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    }

    // A FIFO named as a picture, however it is reached, is refused where it is asked,
    // without waiting for a writer and without a byte read; the worker is never handed
    // it. (The device list, the tree, the map's terminals and the agent tables all ask
    // this cache at their own sizes; the way to the file is what differs.)
    void notRegularFileNeverWaits_data()
    {
        QTest::addColumn<QString>("reached");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("a FIFO, at the device list's and tree's size") << "fifo" << kIcon;
        QTest::newRow("a link to a FIFO, at the map's terminal size") << "link" << QSize(65, 50);
        QTest::newRow("a FIFO named from the working folder, as is") << "relative" << QSize();
    }

    void notRegularFileNeverWaits()
    {
        QFETCH(QString, reached);
        QFETCH(QSize, shown);
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.png"));
        QVERIFY(CFifoWatchdog::Make(fifo));
        QString path = fifo;
        if (reached == QLatin1String("link")) {
            path = m_dir.filePath(QStringLiteral("link.png"));
            QFile::remove(path);
            QVERIFY(QFile::link(fifo, path));
        }
        const QString before = QDir::currentPath();
        if (reached == QLatin1String("relative")) {
            QVERIFY(QDir::setCurrent(m_dir.path()));
            path = QStringLiteral("fifo.png");
        }
        CQvzPictureCache cache;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^picture .*\\.png not shown: no regular file$")));
        QSignalSpy ready(&cache, &CQvzPictureCache::Ready);
        CFifoWatchdog watchdog(fifo);
        const QPixmap picture = cache.Pixmap(path, shown);
        const bool answered = ready.wait(30000);
        const bool waited = watchdog.Stop();
        QDir::setCurrent(before);
        QVERIFY2(!waited, "a FIFO was waited on");
        QVERIFY(answered);
        QVERIFY(picture.isNull());
        QVERIFY(cache.Pixmap(path, shown).isNull());
        QCOMPARE(cache.Pending(), 0);
        QCOMPARE(cache.Reads(), 1);
    }

    // A picture of a file is decoded on the worker whatever its area and its bytes:
    // a 2048 x 2048 picture in a few kilobytes, and an icon's area too.
    void decodedWhereItsAreaSays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("here");
        QTest::newRow("2048 x 2048 in a few kilobytes") << BlackPng(2048, 2048) << false;
        QTest::newRow("129 x 128, an icon's area and a column more") << BlackPng(129, 128) << false;
        QTest::newRow("128 x 128, an icon's area") << BlackPng(128, 128) << false;
    }

    void decodedWhereItsAreaSays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, here);
        QVERIFY(bytes.size() < CQvzPictureCache::kInlineFileBytes);
        const QString path = Write(QStringLiteral("area%1.png").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')),
                                   bytes);
        QVERIFY(!path.isEmpty());
        {
            std::lock_guard<std::mutex> lock(g_decodedLock);
            g_decodedOn.clear();
        }
        CQvzPictureCache::SetDecodeHook(RecordDecode);
        CQvzPictureCache cache;
        QSignalSpy ready(&cache, &CQvzPictureCache::Ready);
        const bool shownAtOnce = !cache.Pixmap(path, kIcon).isNull();
        if (!here)
            QVERIFY(ready.wait(30000));
        CQvzPictureCache::SetDecodeHook(nullptr);
        QThread *decodedOn = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_decodedLock);
            decodedOn = g_decodedOn.value(path);
        }
        QVERIFY2(decodedOn, "never decoded");
        QVERIFY2((decodedOn == QThread::currentThread()) == here,
                 here ? "an icon was sent to the worker" : "decoded on the window's thread");
        QCOMPARE(shownAtOnce, here);
        QVERIFY(!cache.Pixmap(path, kIcon).isNull());
    }

    // The cache's end waits for no decode: the one at work is held until the cache has
    // gone, and the window's thread reports no wait.
    void endWaitsForNoDecode()
    {
        const QString path = Write(QStringLiteral("held.png"), BlackPng(2048, 2048));
        QVERIFY(!path.isEmpty());
        {
            std::lock_guard<std::mutex> lock(g_holdLock);
            g_holdEntered = g_cacheGone = g_heldInVain = g_holdLeft = false;
            // Two thirds of the longest a worker's stop is waited for: an end that waits
            // for the decode at all outlasts the hold, one that does not is seconds early.
            g_holdMs = QvzTiming::Ms(QvzTiming::ThreadStopWait) * 2 / 3;
        }
        CQvzPictureCache::SetDecodeHook(HoldDecode);
        const int reports = QvzWindowWait::ReportCount();
        {
            CQvzPictureCache cache;
            QVERIFY(cache.Pixmap(path, kIcon).isNull());
            std::unique_lock<std::mutex> lock(g_holdLock);
            QVERIFY(g_holdWake.wait_for(lock, std::chrono::seconds(30), [] { return g_holdEntered; }));
        }
        bool heldInVain = false;
        {
            std::unique_lock<std::mutex> lock(g_holdLock);
            g_cacheGone = true;
            heldInVain = g_heldInVain;
            g_holdWake.notify_all();
            QVERIFY(g_holdWake.wait_for(lock, std::chrono::seconds(30), [] { return g_holdLeft; }));
        }
        CQvzPictureCache::SetDecodeHook(nullptr);
        // The worker, left to end, is deleted by this thread's event loop.
        QTest::qWait(100);
        QVERIFY2(!heldInVain, "the window waited for the decoder at the cache's end");
        QCOMPARE(QvzWindowWait::ReportCount(), reports);
    }
};

QTEST_MAIN(TestPictureCache)
#include "tst_views_picturecache.moc"
