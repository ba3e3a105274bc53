// The keep-alive target store: copies in and out, the change mark, the searches,
// and the clearing on an interface change.

#include "RegistryFixture.h"
#include "registry/CKeepAliveStateManager.h"

#include <QtTest>

using namespace RegistryTest;

namespace {
// Fills only the parent MAC, port and own MAC, the values the searches match on; other fields keep
// what the constructor gave them.
CKeepAliveConnectInfo Target(const QByteArray &parent, quint32 port, const QByteArray &mac)
{
    CKeepAliveConnectInfo t;
    t.SetParentMacAddr(parent);
    t.SetPortNum(port);
    t.SetMacAddr(mac);
    return t;
}
} // namespace

// Each slot builds its own store and fake host, so no state passes between them and their order is
// free. The searches are static and work on a caller's list, so their test needs neither.
class TestRegistryKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void changeMarkIsReadOnce();
    void searchesFindTheFirstMatch();
    void interfaceChangeEmptiesTheListButKeepsTheMark();
};

void TestRegistryKeepAlive::changeMarkIsReadOnce()
{
    FakeRegistryHost host;
    CKeepAliveStateManager store(&host.network);
    QCOMPARE(store.Start(), 0);
    QVERIFY(!store.isInformationUpdate());
    const QList<CKeepAliveConnectInfo> list = {Target(Mac(1), 3, Mac(10))};
    store.SetKeepAliveConnectInfoList(list);
    // Reading the mark clears it, so the same call gives true and then false. An extra read added
    // here, even inside a check, would change the result of the next one.
    QVERIFY(store.isInformationUpdate());
    QVERIFY(!store.isInformationUpdate());
    // Storing the unchanged list marks it again.
    store.SetKeepAliveConnectInfoList(store.GetKeepAliveConnectInfoList());
    QVERIFY(store.isInformationUpdate());
    QCOMPARE(store.GetKeepAliveConnectInfoList().size(), 1);
    QCOMPARE(store.GetKeepAliveConnectInfoList().at(0).GetMacAddr(), Mac(10));
}

void TestRegistryKeepAlive::searchesFindTheFirstMatch()
{
    QList<CKeepAliveConnectInfo> list = {Target(Mac(1), 3, Mac(10)), Target(Mac(1), 3, Mac(11)),
                                         Target(Mac(2), 4, Mac(12))};
    QList<CKeepAliveConnectInfo>::iterator it;
    QVERIFY(CKeepAliveStateManager::SearchKeepAliveConnectInfoList(Mac(1), 3u, &list, &it));
    QCOMPARE(it->GetMacAddr(), Mac(10)); // the first of two targets on the same port
    QVERIFY(CKeepAliveStateManager::SearchKeepAliveConnectInfoList(Mac(1), 3u, Mac(11), &list, &it));
    // Parent and port alone stop at index 0; adding the target's own MAC moves the match to index
    // 1.
    QCOMPARE(it - list.begin(), 1);
    QVERIFY(CKeepAliveStateManager::SearchKeepAliveConnectInfoList(Mac(2), Mac(12), &list, &it));
    QCOMPARE(it->GetPortNum(), 4u);
    QVERIFY(CKeepAliveStateManager::SearchKeepAliveConnectInfoList(Mac(2), &list, &it));
    // Parent Mac(2) and port 3 both occur in the list, but never on one target. A failed search
    // leaves the iterator at the end, so it must not be dereferenced.
    QVERIFY(!CKeepAliveStateManager::SearchKeepAliveConnectInfoList(Mac(2), 3u, &list, &it));
    QVERIFY(it == list.end());
    QVERIFY(!CKeepAliveStateManager::SearchKeepAliveConnectInfoList(Mac(1), 3u, Mac(12), &list, &it));
}

void TestRegistryKeepAlive::interfaceChangeEmptiesTheListButKeepsTheMark()
{
    FakeRegistryHost host;
    CKeepAliveStateManager store(&host.network);
    store.SetKeepAliveConnectInfoList({Target(Mac(1), 1, Mac(2))});
    QCOMPARE(store.NotifyNetworkIFChange(), 0);
    QVERIFY(store.GetKeepAliveConnectInfoList().isEmpty());
    QVERIFY(store.isInformationUpdate()); // the mark set before the clearing stays
    QCOMPARE(host.network.read(host.network.networkUpdates), QList<bool>{true});
    const auto notes = host.network.read(host.network.notifications);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).first, 1u);
    QCOMPARE(notes.at(0).second, QStringLiteral("Network IF Change."));

    // The check above used up the mark, so this second change shows that clearing the list sets
    // none itself.
    store.NotifyNetworkIFChange();
    QVERIFY(!store.isInformationUpdate());
}

QTEST_GUILESS_MAIN(TestRegistryKeepAlive)
#include "tst_registry_keepalive.moc"
