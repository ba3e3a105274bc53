#pragma once
// The keep-alive target store: the terminals whose existence the user has the system
// confirm by pinging, each with the switch and port where it was last seen, and a
// mark that tells the network model the list was stored since it last asked.
//
// Usage: the main window creates one, calls Start() and deletes it at the end. Every
// user works on a copy: GetKeepAliveConnectInfoList(), change it, and store it back
// with SetKeepAliveConnectInfoList() (a change another thread stores in between is
// overwritten). The four searches work on a list the caller holds and take no lock.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class IQvzRegistryNetworkManager;

class CKeepAliveConnectInfo
{
public:
    CKeepAliveConnectInfo() = default;
    virtual ~CKeepAliveConnectInfo() = default;
    CKeepAliveConnectInfo(const CKeepAliveConnectInfo &) = default;
    CKeepAliveConnectInfo &operator=(const CKeepAliveConnectInfo &) = default;

    QByteArray GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value) { m_parentMacAddr = value; return 0; }
    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    QByteArray GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value) { m_macAddr = value; return 0; }

private:
    QByteArray m_parentMacAddr; // the switch
    quint32 m_portNum = 0;      // its port
    QByteArray m_macAddr;       // the pinged terminal
};

class CKeepAliveStateManager : public QObject
{
    Q_OBJECT

public:
    // The parent is not used: only its owner's explicit delete destroys it.
    // `network` is told when the list is cleared; null: nobody is.
    explicit CKeepAliveStateManager(IQvzRegistryNetworkManager *network, QObject *parent = nullptr);
    ~CKeepAliveStateManager() override;

    int Start() { return 0; }

    QList<CKeepAliveConnectInfo> GetKeepAliveConnectInfoList();
    // Stores the list and marks the store changed, also for an unchanged list. 0.
    int SetKeepAliveConnectInfoList(QList<CKeepAliveConnectInfo> list);
    // The mark, cleared by the reading.
    bool isInformationUpdate();

    // First target of `list` with that switch MAC (and port, and terminal MAC).
    static bool SearchKeepAliveConnectInfoList(const QByteArray &parentMac, QList<CKeepAliveConnectInfo> *list,
                                               QList<CKeepAliveConnectInfo>::iterator *it);
    static bool SearchKeepAliveConnectInfoList(const QByteArray &parentMac, quint32 port,
                                               QList<CKeepAliveConnectInfo> *list,
                                               QList<CKeepAliveConnectInfo>::iterator *it);
    static bool SearchKeepAliveConnectInfoList(const QByteArray &parentMac, const QByteArray &mac,
                                               QList<CKeepAliveConnectInfo> *list,
                                               QList<CKeepAliveConnectInfo>::iterator *it);
    static bool SearchKeepAliveConnectInfoList(const QByteArray &parentMac, quint32 port, const QByteArray &mac,
                                               QList<CKeepAliveConnectInfo> *list,
                                               QList<CKeepAliveConnectInfo>::iterator *it);

    // Empties the list (the mark stays) and has the tree recomputed. 0.
    int NotifyNetworkIFChange();

    int LockKeepAliveConnectInfoList(const QString &function, unsigned line);
    int UnLockKeepAliveConnectInfoList(const QString &function, unsigned line);

private:
    int ClearKeepAliveConnectData(const QString &reason);

    IQvzRegistryNetworkManager *m_network;
    QList<CKeepAliveConnectInfo> KeepAliveConnectInfoList;
    bool InformationUpdateFlg = false;
    QMutex m_mutex;
};
