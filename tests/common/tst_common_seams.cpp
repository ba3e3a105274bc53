#include <QtTest>

#include "common/QvzSeams.h"
#include "common/QvzTiming.h"

#include <atomic>
#include <thread>

class TestCommonSeams : public QObject
{
    Q_OBJECT

private slots:
    void timingScalesDownAndNeverToZero();
    void windowWaitsFollowTheScale_data();
    void windowWaitsFollowTheScale();
    void waitsOnOtherProgramsKeepRealTime_data();
    void waitsOnOtherProgramsKeepRealTime();
    void selectedInterfaceIsHandedOutAsWholePairs();
    void selectedInterfaceSeam();
};

void TestCommonSeams::timingScalesDownAndNeverToZero()
{
    QvzTiming::SetScalePercent(100);
    QCOMPARE(QvzTiming::Ms(QvzTiming::SearchInterval), 3000);
    QCOMPARE(QvzTiming::Ms(QvzTiming::CaptureReopenRetry), 1000);
    QvzTiming::SetScalePercent(10);
    QCOMPARE(QvzTiming::Ms(QvzTiming::SearchInterval), 300);
    QCOMPARE(QvzTiming::BaseMs(QvzTiming::SearchInterval), 3000);
    QvzTiming::SetScalePercent(1);
    QCOMPARE(QvzTiming::Ms(QvzTiming::WorkerTick), 1); // a tenth of a millisecond is still 1 ms
    QvzTiming::SetScalePercent(0);                     // clamped, not zero
    QCOMPARE(QvzTiming::ScalePercent(), 1);
    QvzTiming::SetScalePercent(500);
    QCOMPARE(QvzTiming::ScalePercent(), 100);
    QCOMPARE(QvzTiming::Ms(QvzTiming::IdCount), 0);
}

void TestCommonSeams::waitsOnOtherProgramsKeepRealTime_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("base");
    QTest::newRow("the program's end after its window's close") << int(QvzTiming::ProgramEndLimit) << 2000;
    QTest::newRow("a second start's look for the running one") << int(QvzTiming::InstanceProbeWait) << 1000;
    QTest::newRow("a second start's message") << int(QvzTiming::InstanceDeliverWait) << 1000;
    QTest::newRow("the system's ping starting") << int(QvzTiming::PingStartLimit) << 5000;
    QTest::newRow("a ping past its own wait") << int(QvzTiming::PingHangMargin) << 5000;
    QTest::newRow("the ping tool's -W") << int(QvzTiming::PingToolReplyWait) << 1000;
    QTest::newRow("a Dante device's resolve") << int(QvzTiming::DanteResolveLimit) << 30000;
}

// Waits on another program or on the machine are in the table too, but a scaled test
// cannot make those faster: they keep real time while the rest scales around them.
void TestCommonSeams::waitsOnOtherProgramsKeepRealTime()
{
    QFETCH(int, id);
    QFETCH(int, base);
    const auto entry = static_cast<QvzTiming::Id>(id);
    QVERIFY(!QvzTiming::IsScaled(entry));
    QvzTiming::SetScalePercent(1);
    QCOMPARE(QvzTiming::Ms(entry), base);
    QCOMPARE(QvzTiming::Ms(QvzTiming::SearchInterval), 30); // the rest still scales
    QVERIFY(QvzTiming::IsScaled(QvzTiming::AgentFactsRedraw));
    QvzTiming::SetScalePercent(100);
}

void TestCommonSeams::windowWaitsFollowTheScale_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("base");
    QTest::newRow("the end's pause between looks") << int(QvzTiming::WindowEndPoll) << 100;
    QTest::newRow("the end's 3 s for the components") << int(QvzTiming::WindowEndLimit) << 3000;
    QTest::newRow("a silent connection on the window's socket") << int(QvzTiming::ActivationReadLimit) << 30000;
    QTest::newRow("a worker thread asked to stop (the window's, the history writer)")
        << int(QvzTiming::ThreadStopWait) << 3000;
}

// The main window's own waits come from the table: real time as before, and scaled
// down with the rest in tests.
void TestCommonSeams::windowWaitsFollowTheScale()
{
    QFETCH(int, id);
    QFETCH(int, base);
    const auto entry = static_cast<QvzTiming::Id>(id);
    QCOMPARE(QvzTiming::BaseMs(entry), base);
    QvzTiming::SetScalePercent(100);
    QCOMPARE(QvzTiming::Ms(entry), base);
    QvzTiming::SetScalePercent(10);
    QCOMPARE(QvzTiming::Ms(entry), base / 10);
    QvzTiming::SetScalePercent(1);
    QCOMPARE(QvzTiming::Ms(entry), qMax(1, base / 100));
    QvzTiming::SetScalePercent(100);
}

// A writer flips between two interfaces while another thread takes copies. A copy
// is a name and a MAC from the same Set: were the two fields written or read under
// separate locks (or none), the reader would soon see eth0 with eth1's MAC.
void TestCommonSeams::selectedInterfaceIsHandedOutAsWholePairs()
{
    CSelectedNetworkIF sel;
    QVERIFY(!sel.IsSelected());
    QVERIFY(sel.DeviceName().isEmpty());

    const QString name0 = QStringLiteral("eth0");
    const QString name1 = QStringLiteral("eth1-with-a-longer-name");
    const QByteArray macA = QByteArray::fromHex("020000000001");
    const QByteArray macB = QByteArray::fromHex("020000000002");
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<int> copies{0};
    std::thread reader([&] {
        while (!stop.load()) {
            QString name;
            QByteArray mac;
            sel.Get(&name, &mac);
            const bool whole = (name.isEmpty() && mac.isEmpty()) || (name == name0 && mac == macA)
                               || (name == name1 && mac == macB);
            if (!whole)
                ++mixed;
            ++copies;
        }
    });
    // The writer keeps flipping until the reader has taken its copies (a loaded
    // machine may start the reader late), for ten seconds at most.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; (i < 20000 || copies.load() < 20000) && clock.elapsed() < 10000; ++i)
        sel.Set(i % 2 ? name1 : name0, i % 2 ? macB : macA);
    stop = true;
    reader.join();
    QVERIFY(copies.load() > 0);
    QCOMPARE(mixed.load(), 0);
    QVERIFY(sel.IsSelected());
    sel.Clear();
    QVERIFY(!sel.IsSelected());
}

void TestCommonSeams::selectedInterfaceSeam()
{
    CSelectedNetworkIF sel;
    IQvzSelectedInterface &seam = sel;
    quint8 mac[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    QCOMPARE(seam.GetMACAddressSelectNetworkIF(mac), int(QVZ_ERR_NOTEXIST));
    QCOMPARE(mac[0], quint8(0xAA)); // nothing written without a selection
    QByteArray bytes("x");
    QCOMPARE(seam.GetMACAddressSelectNetworkIF(bytes), 0);
    QVERIFY(bytes.isEmpty());
    sel.Set(QStringLiteral("veth0"), QByteArray::fromHex("0a0b0c0d0e0f"));
    QCOMPARE(seam.GetDeviceNameSelectNetworkIF(), QStringLiteral("veth0"));
    QCOMPARE(seam.GetMACAddressSelectNetworkIF(mac), 0);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(mac), 6), QByteArray::fromHex("0a0b0c0d0e0f"));
    QCOMPARE(seam.GetMACAddressSelectNetworkIF(bytes), 0);
    QCOMPARE(bytes, QByteArray::fromHex("0a0b0c0d0e0f"));
}

QTEST_GUILESS_MAIN(TestCommonSeams)
#include "tst_common_seams.moc"
