/*
 * Keeps one list of ping targets behind a single mutex, together with a flag that says the list
 * was stored since the last question. Readers and writers exchange whole copies, so the mutex is
 * held just for the copy and not while a caller works on its list. The searches share one linear
 * scan over a list the caller owns and differ only in the condition they hand it. A change of
 * network interface empties the store, and then, with the mutex free again, has the network
 * manager recompute and announce the result.
 */
#include "CKeepAliveStateManager.h"

#include "registry/IQvzRegistryHost.h"

#include <QMutexLocker>

#include <functional>

CKeepAliveStateManager::CKeepAliveStateManager(IQvzRegistryNetworkManager *network, QObject * /*parent*/)
    : QObject(nullptr), m_network(network)
{
    LockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
    KeepAliveConnectInfoList.clear();
    UnLockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
}

CKeepAliveStateManager::~CKeepAliveStateManager() = default;

int CKeepAliveStateManager::LockKeepAliveConnectInfoList(const QString &, unsigned)
{
    // The mutex is not recursive: a thread that holds it and calls GetKeepAliveConnectInfoList,
    // SetKeepAliveConnectInfoList or isInformationUpdate waits for itself. The function name and
    // line arguments are ignored.
    m_mutex.lock();
    return 0;
}

int CKeepAliveStateManager::UnLockKeepAliveConnectInfoList(const QString &, unsigned)
{
    m_mutex.unlock();
    return 0;
}

QList<CKeepAliveConnectInfo> CKeepAliveStateManager::GetKeepAliveConnectInfoList()
{
    LockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
    const QList<CKeepAliveConnectInfo> copy = KeepAliveConnectInfoList;
    UnLockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
    return copy;
}

int CKeepAliveStateManager::SetKeepAliveConnectInfoList(QList<CKeepAliveConnectInfo> list)
{
    LockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
    KeepAliveConnectInfoList = list;
    // Set under the same lock as the list, so a reader that sees the flag also finds the list that
    // raised it.
    InformationUpdateFlg = true;
    UnLockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
    return 0;
}

bool CKeepAliveStateManager::isInformationUpdate()
{
    // Asked for every search reply: the lock is taken without naming its caller.
    QMutexLocker lock(&m_mutex);
    // Reading and clearing happen under one lock, so of two threads asking at once only one gets
    // true for a given store.
    const bool updated = InformationUpdateFlg;
    InformationUpdateFlg = false;
    return updated;
}

namespace {
bool FindFirst(QList<CKeepAliveConnectInfo> *list, QList<CKeepAliveConnectInfo>::iterator *it,
               const std::function<bool(const CKeepAliveConnectInfo &)> &match)
{
    if (!list) {
        return false;
    }
    // The non-const begin() gives the caller's list its own data if it was shared, so the iterator
    // handed back can be used to change that list.
    QList<CKeepAliveConnectInfo>::iterator i = list->begin();
    for (; i != list->end(); ++i) {
        if (match(*i))
            break;
    }
    // On a miss the iterator is the list's end() and must not be dereferenced; with a null list it
    // is not written at all.
    if (it)
        *it = i;
    return i != list->end();
}
} // namespace

bool CKeepAliveStateManager::SearchKeepAliveConnectInfoList(const QByteArray &parentMac,
                                                            QList<CKeepAliveConnectInfo> *list,
                                                            QList<CKeepAliveConnectInfo>::iterator *it)
{
    return FindFirst(list, it, [&](const CKeepAliveConnectInfo &t) { return t.GetParentMacAddr() == parentMac; });
}

bool CKeepAliveStateManager::SearchKeepAliveConnectInfoList(const QByteArray &parentMac, quint32 port,
                                                            QList<CKeepAliveConnectInfo> *list,
                                                            QList<CKeepAliveConnectInfo>::iterator *it)
{
    return FindFirst(list, it, [&](const CKeepAliveConnectInfo &t) {
        return t.GetParentMacAddr() == parentMac && t.GetPortNum() == port;
    });
}

bool CKeepAliveStateManager::SearchKeepAliveConnectInfoList(const QByteArray &parentMac, const QByteArray &mac,
                                                            QList<CKeepAliveConnectInfo> *list,
                                                            QList<CKeepAliveConnectInfo>::iterator *it)
{
    return FindFirst(list, it, [&](const CKeepAliveConnectInfo &t) {
        return t.GetParentMacAddr() == parentMac && t.GetMacAddr() == mac;
    });
}

bool CKeepAliveStateManager::SearchKeepAliveConnectInfoList(const QByteArray &parentMac, quint32 port,
                                                            const QByteArray &mac,
                                                            QList<CKeepAliveConnectInfo> *list,
                                                            QList<CKeepAliveConnectInfo>::iterator *it)
{
    return FindFirst(list, it, [&](const CKeepAliveConnectInfo &t) {
        return t.GetParentMacAddr() == parentMac && t.GetPortNum() == port && t.GetMacAddr() == mac;
    });
}

int CKeepAliveStateManager::NotifyNetworkIFChange()
{
    return ClearKeepAliveConnectData(QStringLiteral("Network IF Change."));
}

int CKeepAliveStateManager::ClearKeepAliveConnectData(const QString &reason)
{
    LockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
    KeepAliveConnectInfoList.clear();
    UnLockKeepAliveConnectInfoList(QString::fromLatin1(__func__), __LINE__);
    // The lock is already released here, so a recomputation that reads this store does not block
    // on it.
    IQvzRegistryNetworkManager *network = m_network;
    if (network) {
        const unsigned bits = network->UpdateNetworkInfo(nullptr);
        network->SendNetworkUpdateEventNotify(bits, reason);
    }
    return 0;
}
