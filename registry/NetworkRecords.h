#pragma once
// The network model's records that the registry reads: links, learned terminals and
// the rows of the network tree. Plain values, copied whole. They live here, below the
// network model that keeps the lists, because the registry's polling walks them.

#include "common/QvzFlatHash.h"

#include <QByteArray>
#include <QtGlobal>

// A link's or terminal's MACs are kept as numbers too, beside their bytes: the passes
// over every record of a large network (the tree comparison above all) compare the
// numbers in the record itself instead of reading two separate buffers per record,
// each a cache miss once the network outgrows the caches. The number of a six-byte
// MAC is its bytes in order (48 bits); any other length (never seen from a switch)
// has kRecordMacOther, and its bytes decide.
constexpr quint64 kRecordMacOther = ~quint64(0);

inline quint64 RecordMacValue(const QByteArray &mac)
{
    return mac.size() == 6 ? QvzMacValue(mac) : kRecordMacOther;
}

// A tree row as numbers: its MACs (RecordMacValue) and its port. The comparison hands
// these to the upkeep passes after it, one per row in the rows' order, so that those
// walk one compact array instead of every row's record.
struct StRowNumbers {
    quint64 parent = kRecordMacOther;
    quint64 mac = kRecordMacOther;
    quint32 port = 0;
};

// The status of a tree row after the comparison with the snapshot.
enum ENetWorkStatus : int {
    NETWORK_STATUS_OK = 0,            // where the snapshot has it, or no snapshot in use
    NETWORK_STATUS_PORT_UNMATCH = 1,  // on another port of the same parent
    NETWORK_STATUS_MODEL_UNMATCH = 2, // the snapshot expects it on a port where another device was found
    NETWORK_STATUS_UNKNOW = 3,        // not in the snapshot at that place
    NETWORK_STATUS_LACK = 4,          // in the snapshot, not found there
};

// One link reported by a switch's search reply.
class CConnectInfo
{
public:
    CConnectInfo() = default;
    CConnectInfo(const QByteArray &parentMacAddr, quint32 portNum, const QByteArray &macAddr)
        : m_parentMacAddr(parentMacAddr), m_macAddr(macAddr), m_parentMacValue(RecordMacValue(parentMacAddr)),
          m_macValue(RecordMacValue(macAddr)), m_portNum(portNum) {}

    const QByteArray &GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value)
    {
        m_parentMacAddr = value;
        m_parentMacValue = RecordMacValue(value);
        return 0;
    }
    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    const QByteArray &GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value)
    {
        m_macAddr = value;
        m_macValue = RecordMacValue(value);
        return 0;
    }
    // The MACs as numbers (RecordMacValue).
    quint64 GetParentMacValue() const { return m_parentMacValue; }
    quint64 GetMacValue() const { return m_macValue; }

private:
    QByteArray m_parentMacAddr;
    QByteArray m_macAddr;
    quint64 m_parentMacValue = kRecordMacOther;
    quint64 m_macValue = kRecordMacOther;
    quint32 m_portNum = 0;
};

// One terminal learned behind a switch port, or behind an access point (port 0xFFFFFFFF).
class CTermConnectInfo
{
public:
    CTermConnectInfo() = default;
    CTermConnectInfo(const QByteArray &parentMacAddr, quint32 portNum, const QByteArray &macAddr,
                     quint32 recognitionCnt)
        : m_parentMacAddr(parentMacAddr), m_macAddr(macAddr), m_parentMacValue(RecordMacValue(parentMacAddr)),
          m_macValue(RecordMacValue(macAddr)), m_portNum(portNum), m_recognitionCnt(recognitionCnt) {}

    const QByteArray &GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value)
    {
        m_parentMacAddr = value;
        m_parentMacValue = RecordMacValue(value);
        return 0;
    }
    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    const QByteArray &GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value)
    {
        m_macAddr = value;
        m_macValue = RecordMacValue(value);
        return 0;
    }
    quint32 GetRecognitionCnt() const { return m_recognitionCnt; }
    int SetRecognitionCnt(quint32 value) { m_recognitionCnt = value; return 0; }
    // The MACs as numbers (RecordMacValue).
    quint64 GetParentMacValue() const { return m_parentMacValue; }
    quint64 GetMacValue() const { return m_macValue; }

private:
    QByteArray m_parentMacAddr;
    QByteArray m_macAddr;
    quint64 m_parentMacValue = kRecordMacOther;
    quint64 m_macValue = kRecordMacOther;
    quint32 m_portNum = 0;
    quint32 m_recognitionCnt = 0;
};

// One row of the network tree.
class CCompareMatchInfo
{
public:
    CCompareMatchInfo() = default;
    CCompareMatchInfo(const QByteArray &parentMacAddr, quint32 portNum, const QByteArray &macAddr,
                      ENetWorkStatus statusFlg)
        : m_parentMacAddr(parentMacAddr), m_portNum(portNum), m_macAddr(macAddr), m_statusFlg(statusFlg) {}

    // The comparison step that made the row; read only by the comparison's debug dump.
    qint32 m_passNum = 0;

    const QByteArray &GetParentMacAddr() const { return m_parentMacAddr; }
    int SetParentMacAddr(const QByteArray &value) { m_parentMacAddr = value; return 0; }
    quint32 GetPortNum() const { return m_portNum; }
    int SetPortNum(quint32 value) { m_portNum = value; return 0; }
    const QByteArray &GetMacAddr() const { return m_macAddr; }
    int SetMacAddr(const QByteArray &value) { m_macAddr = value; return 0; }
    ENetWorkStatus GetStatusFlg() const { return m_statusFlg; }
    int SetStatusFlg(ENetWorkStatus value) { m_statusFlg = value; return 0; }

private:
    QByteArray m_parentMacAddr;
    quint32 m_portNum = 0;
    QByteArray m_macAddr;
    ENetWorkStatus m_statusFlg = NETWORK_STATUS_OK;
};
