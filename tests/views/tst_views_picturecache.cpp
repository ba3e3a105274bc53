// The one cache of the pictures of users' files: a file is read once for each version
// of it and size it is shown at, however often the views redraw; a picture larger than
// an icon is decoded off the thread that asks, and a refused one is warned of once for
// each version of its file.

#include "support/PictureFixtures.h"
#include "common/QvzTiming.h"
#include "views/QvzPictureCache.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class TestPictureCache : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Write(const QString &name, const QByteArray &bytes, qint64 modified = 0)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        file.close();
        if (modified > 0) {
            const utimbuf times{time_t(modified), time_t(modified)};
            if (utime(QFile::encodeName(path).constData(), &times) != 0)
                return QString();
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        g_previous = qInstallMessageHandler(CountViewWarnings);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previous); }

    // An icon is decoded where it is asked, once: a hundred redraws read it once. The
    // same file changed (its size, or only its time) is read again and shows as it is now.
    void iconReadOncePerVersion()
    {
        CQvzPictureCache cache;
        const QString path = Write(QStringLiteral("icon.png"), SmallPicture("PNG", QSize(16, 16)), 1700000000);
        QVERIFY(!path.isEmpty());
        for (int i = 0; i < 100; ++i)
            QCOMPARE(cache.Pixmap(path, kIcon).size(), QSize(16, 16));
        QCOMPARE(cache.Reads(), 1);
        QCOMPARE(cache.Pending(), 0);

        // Another size, another file: one more read.
        QCOMPARE(cache.Pixmap(path, QSize(8, 8)).size(), QSize(8, 8));
        QCOMPARE(cache.Reads(), 2);

        QVERIFY(!Write(QStringLiteral("icon.png"), SmallPicture("PNG", QSize(20, 10)), 1700000000).isEmpty());
        QCOMPARE(cache.Pixmap(path, kIcon).size(), QSize(20, 10));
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
        QCOMPARE(cache.Image(path, kIcon).pixel(0, 0), QColor(Qt::red).rgb());
        QVERIFY(!Write(QStringLiteral("icon.png"), blueBytes, 1700000200).isEmpty());
        for (int i = 0; i < 10; ++i)
            QCOMPARE(cache.Image(path, kIcon).pixel(0, 0), QColor(Qt::blue).rgb());
        QCOMPARE(cache.Reads(), 5);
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
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("a 16 x 16 bitmap") << SmallPicture("BMP") << false;
        QTest::newRow("a PNG of 16,000 x 16,000") << BlackPng(16000, 16000) << true;
        QTest::newRow("a PNG of many empty tRNS")
            << BeforeImageData(SmallPicture("PNG"), Repeated(Chunk("tRNS", QByteArray()), 5541)) << true;
    }

    void refusedWarnedOncePerVersion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, onWorker);
        CQvzPictureCache cache;
        const QString path = Write(QStringLiteral("refused.png"), bytes, 1700000000);
        QVERIFY(!path.isEmpty());
        QSignalSpy ready(&cache, &CQvzPictureCache::Ready);
        const QRegularExpression said(QStringLiteral("^picture .*refused\\.png not shown: "));
        g_viewWarnings = 0;
        QTest::ignoreMessage(QtWarningMsg, said);
        QVERIFY(cache.Pixmap(path, kIcon).isNull());
        if (onWorker)
            QVERIFY(ready.wait(30000));
        for (int i = 0; i < 20; ++i)
            QVERIFY(cache.Pixmap(path, kIcon).isNull());
        QCOMPARE(g_viewWarnings, 1);
        QCOMPARE(cache.Reads(), 1);

        // The file changed: refused again, and said again, once.
        QVERIFY(!Write(QStringLiteral("refused.png"), bytes, 1700000100).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, said);
        QVERIFY(cache.Pixmap(path, kIcon).isNull());
        if (onWorker)
            QVERIFY(ready.wait(30000));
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
};

QTEST_MAIN(TestPictureCache)
#include "tst_views_picturecache.moc"
