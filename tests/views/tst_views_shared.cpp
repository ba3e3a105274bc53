/*
 * Checks that a MAC address and its cell name, twelve hex digits without separators, convert into
 * each other: a name is read in either letter case and written in lower case, and input of another
 * length or with a character that is not hex gives an empty result.
 */
#include "views/ViewShared.h"

#include <QtTest>

class TestViewsShared : public QObject
{
    Q_OBJECT

private slots:
    void cellName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("mac");
        QTest::newRow("lower") << "00a0de01020f" << QByteArray::fromHex("00a0de01020f");
        QTest::newRow("upper read") << "00A0DE01020F" << QByteArray::fromHex("00a0de01020f");
        QTest::newRow("short") << "00a0de01020" << QByteArray();
        QTest::newRow("long") << "00a0de01020f0" << QByteArray();
        QTest::newRow("not hex") << "00a0de01020g" << QByteArray();
        // Twelve characters, the length of a valid name, so the colons alone must get it refused.
        QTest::newRow("separators") << "00:a0:de:01:" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
    }
    void cellName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, mac);
        QCOMPARE(QvzMacFromCellName(name), mac);
        if (!mac.isEmpty()) {
            QCOMPARE(QvzCellNameFromMac(mac), name.toLower());
        }
    }
    void cellNameOfBadMac()
    {
        QCOMPARE(QvzCellNameFromMac(QByteArray()), QString());
        QCOMPARE(QvzCellNameFromMac(QByteArray(5, '\1')), QString());
    }
};

QTEST_APPLESS_MAIN(TestViewsShared)
#include "tst_views_shared.moc"
