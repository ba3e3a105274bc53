// The views' one picture reader: every image a file holds is measured from its own
// header before anything is decoded, and a picture over the bounds shows as none.

#include "support/PictureFixtures.h"
#include "views/QvzPictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace PictureFixtures;

class TestPictureReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void everyReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        for (const Case &c : Cases())
            QTest::newRow(c.name) << c.bytes << c.shown;
    }

    // The file, the pixmap, the icon and a device of the same bytes agree, and a
    // refused picture is never decoded: the process never grows by what it would take.
    void everyReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        const QString path = Write(QStringLiteral("picture.png"), bytes);
        QVERIFY(!path.isEmpty());
        const long peakBefore = PeakResidentKb();

        const StQvzPictureHeader header = QvzPictureHeader(bytes);
        QCOMPARE(header.accepted, shown.isValid());
        QCOMPARE(header.accepted, header.reason.isEmpty());

        // What shows: the picture's size, or nothing.
        const QSize none(0, 0);
        const QSize size = shown.isValid() ? shown : none;
        QCOMPARE(QvzReadPictureFile(path).size(), size);
        QCOMPARE(QvzReadPixmapFile(path).size(), size);
        const QIcon icon = QvzReadIconFile(path);
        QCOMPARE(icon.isNull(), !shown.isValid());
        if (shown.isValid())
            QCOMPARE(icon.availableSizes(), QList<QSize>{shown});
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(QvzReadPicture(&buffer, QStringLiteral("buffer")).size(), size);

        // A 16,000 x 16,000 grey picture takes 250 MB decoded.
        QVERIFY2(PeakResidentKb() - peakBefore < 128 * 1024,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(PeakResidentKb() - peakBefore)));
    }

    // The file's size is bounded before a byte of it is read; at the bound it is read.
    void fileBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("at the bound") << kMaxPictureFileBytes << true;
        QTest::newRow("one byte past the bound") << kMaxPictureFileBytes + 1 << false;
    }

    void fileBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, shown);
        QByteArray file = SmallPicture("PNG");
        file.append(QByteArray(int(bytes - file.size()), '\0')); // after IEND: not read by the decoder
        const QString path = Write(QStringLiteral("long.png"), file);
        QVERIFY(!path.isEmpty());
        QCOMPARE(!QvzReadPictureFile(path).isNull(), shown);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(!QvzReadPicture(&buffer, QStringLiteral("buffer")).isNull(), shown);
        QFile::remove(path);
    }

    // Only regular files and resources are opened.
    void notAFile()
    {
        QVERIFY(QvzReadPictureFile(QString()).isNull());
        QVERIFY(QvzReadPictureFile(m_dir.path()).isNull());
        QVERIFY(QvzReadPictureFile(m_dir.filePath(QStringLiteral("missing.png"))).isNull());
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.png"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QvzReadPictureFile(fifo).isNull());
        QVERIFY(QvzReadIconFile(fifo).isNull());
        QVERIFY(QvzReadPicture(nullptr, QStringLiteral("none")).isNull());
    }
};

QTEST_MAIN(TestPictureReader)
#include "tst_views_picturereader.moc"
