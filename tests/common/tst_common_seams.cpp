#include <QtTest>

#include "common/QvzTiming.h"
#include "support/FakeHost.h"

#include <thread>

class TestCommonSeams : public QObject
{
    Q_OBJECT

private slots:
    void timingScalesDownAndNeverToZero();
    void selectedInterfaceIsCopiedUnderLock();
    void hostIsInstalledAndRemoved();
};

void TestCommonSeams::timingScalesDownAndNeverToZero()
{
    QvzTiming::SetScalePercent(100);
    QCOMPARE(QvzTiming::Ms(QvzTiming::SearchInterval), 3000);
    QvzTiming::SetScalePercent(10);
    QCOMPARE(QvzTiming::Ms(QvzTiming::SearchInterval), 300);
    QCOMPARE(QvzTiming::BaseMs(QvzTiming::SearchInterval), 3000);
    QvzTiming::SetScalePercent(1);
    QCOMPARE(QvzTiming::Ms(QvzTiming::RequestPollTick), 1); // 1 ms stays 1 ms
    QvzTiming::SetScalePercent(0);                          // clamped, not zero
    QCOMPARE(QvzTiming::ScalePercent(), 1);
    QvzTiming::SetScalePercent(500);
    QCOMPARE(QvzTiming::ScalePercent(), 100);
    QCOMPARE(QvzTiming::Ms(QvzTiming::IdCount), 0);
}

void TestCommonSeams::selectedInterfaceIsCopiedUnderLock()
{
    CSelectedNetworkIF sel;
    QVERIFY(!sel.IsSelected());
    QVERIFY(sel.DeviceName().isEmpty());

    const QByteArray macA = QByteArray::fromHex("020000000001");
    const QByteArray macB = QByteArray::fromHex("020000000002");
    // A writer flips between two interfaces while another thread copies them;
    // every copy must be whole (the sanitizer build catches an unguarded copy).
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const QString name = sel.DeviceName();
            const QByteArray mac = sel.Mac();
            Q_UNUSED(name);
            if (!mac.isEmpty() && mac != macA && mac != macB)
                torn++;
        }
    });
    for (int i = 0; i < 20000; ++i)
        sel.Set(i % 2 ? QStringLiteral("eth1") : QStringLiteral("eth0"), i % 2 ? macB : macA);
    stop = true;
    reader.join();
    QCOMPARE(torn.load(), 0);
    QVERIFY(sel.IsSelected());
    sel.Clear();
    QVERIFY(!sel.IsSelected());
}

void TestCommonSeams::hostIsInstalledAndRemoved()
{
    QVERIFY(GetQVZmonitorWindow() == nullptr);
    {
        FakeHost host;
        QCOMPARE(GetQVZmonitorWindow(), static_cast<IQvzHost *>(&host));
        quint8 mac[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        QCOMPARE(host.GetMACAddressSelectNetworkIF(mac), int(QVZ_ERR_NOTEXIST));
        QCOMPARE(mac[0], quint8(0xAA)); // nothing written without a selection
        host.selected.Set(QStringLiteral("veth0"), QByteArray::fromHex("0a0b0c0d0e0f"));
        QCOMPARE(host.GetMACAddressSelectNetworkIF(mac), 0);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(mac), 6), QByteArray::fromHex("0a0b0c0d0e0f"));
    }
    QVERIFY(GetQVZmonitorWindow() == nullptr);
}

QTEST_GUILESS_MAIN(TestCommonSeams)
#include "tst_common_seams.moc"
