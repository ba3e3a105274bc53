#pragma once
// The network model's own records: an agent switch found by search, one expected
// connection of the snapshot, one device comment, and the source of a snapshot
// save. Links, terminals and tree rows (CConnectInfo, CTermConnectInfo,
// CCompareMatchInfo) live in the registry's NetworkRecords.h, which reads them too.
//
// Plain values, copied whole; every setter returns 0. MACs are six raw bytes, port
// numbers the switch's own (stack members at offsets of 200).

#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

// One agent switch found by search.
class CSlaveConnectInfo
{
public:
    CSlaveConnectInfo() = default;
    CSlaveConnectInfo(const QByteArray &parentMacAddr, int lostCnt, bool findFlg)
        : m_parentMacAddr(parentMacAddr), m_lostCnt(lostCnt), m_findFlg(findFlg) {}

    const QByteArray &GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value) { m_parentMacAddr = value; return 0; }
    // Search cycles in a row without a reply.
    int GetLostCnt() const { return m_lostCnt; }
    int SetLostCnt(int value) { m_lostCnt = value; return 0; }
    // A reply came in the current search cycle.
    bool GetFindFlg() const { return m_findFlg; }
    int SetFindFlg(bool value) { m_findFlg = value; return 0; }

private:
    QByteArray m_parentMacAddr;
    int m_lostCnt = 0;
    bool m_findFlg = false;
};

// One expected connection of the snapshot: the device on a port of a parent switch.
class CSnapConnectInfo
{
public:
    CSnapConnectInfo() = default;
    CSnapConnectInfo(const QByteArray &parentMacAddr, quint32 portNum, const QByteArray &macAddr)
        : m_parentMacAddr(parentMacAddr), m_portNum(portNum), m_macAddr(macAddr) {}

    const QByteArray &GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value) { m_parentMacAddr = value; return 0; }
    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    const QByteArray &GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value) { m_macAddr = value; return 0; }

private:
    QByteArray m_parentMacAddr;
    quint32 m_portNum = 0;
    QByteArray m_macAddr;
};

// The user's comment on one device, at most 128 characters.
class CModelCommentInfo
{
public:
    static constexpr int kMaxCommentLength = 128;

    CModelCommentInfo() = default;
    // A text over 128 characters leaves the comment empty.
    CModelCommentInfo(const QByteArray &macAddr, const QString &comment) : m_macAddr(macAddr)
    {
        SetModelComment(comment);
    }

    const QByteArray &GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value) { m_macAddr = value; return 0; }
    QString GetModelComment() const { return m_comment; }
    // -1 (the old text kept) for a text over 128 characters, else 0.
    int SetModelComment(const QString &value)
    {
        if (value.size() > kMaxCommentLength)
            return -1;
        m_comment = value;
        return 0;
    }

private:
    QByteArray m_macAddr;
    QString m_comment;
};

// Where the [CONNECTION] lines of a snapshot save come from.
enum class ESnapBaseData : int {
    CurrentNetwork = 0, // the network model's current links and terminals
    UpdatedNetwork = 1, // the save thread's re-read links and terminals
    StoredSnapshot = 2, // the snapshot list itself (a rewrite after a comment change)
};

// Hash keys of the look-ups by place: (parent, port) and (parent, port, MAC). The
// lists stay in the order the system gives them; these keys index them.
struct StPortKey {
    QByteArray parent;
    quint32 port = 0;
};

inline bool operator==(const StPortKey &a, const StPortKey &b)
{
    return a.port == b.port && a.parent == b.parent;
}

inline uint qHash(const StPortKey &key, uint seed = 0)
{
    return qHash(key.parent, seed) ^ (key.port * 0x9E3779B1u);
}

struct StPlaceKey {
    QByteArray parent;
    quint32 port = 0;
    QByteArray mac;
};

inline bool operator==(const StPlaceKey &a, const StPlaceKey &b)
{
    return a.port == b.port && a.parent == b.parent && a.mac == b.mac;
}

inline uint qHash(const StPlaceKey &key, uint seed = 0)
{
    return qHash(key.parent, seed) ^ (key.port * 0x9E3779B1u) ^ (qHash(key.mac, seed) * 31u);
}

// (parent, MAC): a device under a parent, whatever the port.
struct StPairKey {
    QByteArray parent;
    QByteArray mac;
};

inline bool operator==(const StPairKey &a, const StPairKey &b)
{
    return a.parent == b.parent && a.mac == b.mac;
}

inline uint qHash(const StPairKey &key, uint seed = 0)
{
    return qHash(key.parent, seed) ^ (qHash(key.mac, seed) * 31u);
}
