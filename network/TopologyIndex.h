#pragma once
// Look-up indexes kept beside the network model's own link, terminal and agent
// lists, so a search reply of a switch with hundreds of ports finds each port's
// link without walking every link of the network.
//
// An index belongs to one list and is read and changed only under that list's
// mutex. Appends update it in place; any other change of the list (removal,
// clearing, replacement) must call Invalidate(), and the next look-up rebuilds it
// from the list in one walk.

#include "NetworkModelRecords.h"

#include <QHash>
#include <QList>
#include <QVector>

// (parent, port) -> the MACs recorded there, in list order; and, each built only
// when asked, parent -> the positions of its records in the list, and MAC -> the
// positions of the records naming it.
template <typename Record>
class CPlaceIndex
{
public:
    void Invalidate()
    {
        ++m_changes;
        m_valid = false;
        m_byPort.clear();
        m_parentsValid = false;
        m_byParent.clear();
        m_macsValid = false;
        m_byMac.clear();
    }
    // The record was appended to the list.
    void Added(const Record &record)
    {
        ++m_changes;
        if (m_valid)
            m_byPort[StPortKey{record.GetParentMacAddr(), record.GetPortNum()}].append(record.GetMacAddr());
        if (m_parentsValid)
            m_byParent[record.GetParentMacAddr()].append(m_listSize);
        if (m_macsValid)
            m_byMac[record.GetMacAddr()].append(m_listSize);
        ++m_listSize;
    }
    // The MACs under (parent, port); null when there are none.
    const QVector<QByteArray> *At(const QList<Record> &list, const QByteArray &parent, quint32 port)
    {
        Build(list);
        auto it = m_byPort.constFind(StPortKey{parent, port});
        return it == m_byPort.constEnd() ? nullptr : &it.value();
    }
    // The positions of the parent's records, ascending; null when it has none. A pass
    // over one switch's records costs what that switch has, not the whole list.
    const QVector<int> *PositionsOf(const QList<Record> &list, const QByteArray &parent)
    {
        return Positions(list, parent, &Record::GetParentMacAddr, m_parentsValid, m_byParent);
    }
    // The positions of the records whose own MAC is `mac`, ascending; null when none.
    const QVector<int> *PositionsOfMac(const QList<Record> &list, const QByteArray &mac)
    {
        return Positions(list, mac, &Record::GetMacAddr, m_macsValid, m_byMac);
    }

    // The changes of the list the index was told of, counted: the same count, the
    // same list.
    quint64 Changes() const { return m_changes; }

private:
    // The positions under `key` in a map by `keyOf`, the map built in one walk when invalid.
    template <typename KeyOf>
    const QVector<int> *Positions(const QList<Record> &list, const QByteArray &key, KeyOf keyOf, bool &valid,
                                  QHash<QByteArray, QVector<int>> &byKey)
    {
        if (!valid) {
            byKey.clear();
            byKey.reserve(list.size() / 8 + 1);
            for (int i = 0; i < list.size(); ++i)
                byKey[(list.at(i).*keyOf)()].append(i);
            m_listSize = list.size();
            valid = true;
        }
        auto it = byKey.constFind(key);
        return it == byKey.constEnd() ? nullptr : &it.value();
    }

    void Build(const QList<Record> &list)
    {
        if (m_valid)
            return;
        m_byPort.clear();
        m_byPort.reserve(list.size());
        for (const Record &record : list)
            m_byPort[StPortKey{record.GetParentMacAddr(), record.GetPortNum()}].append(record.GetMacAddr());
        m_valid = true;
    }

    quint64 m_changes = 0;
    bool m_valid = false;
    QHash<StPortKey, QVector<QByteArray>> m_byPort;
    bool m_parentsValid = false;
    int m_listSize = 0; // while either position map is valid: the list's size
    QHash<QByteArray, QVector<int>> m_byParent;
    bool m_macsValid = false;
    QHash<QByteArray, QVector<int>> m_byMac;
};

// MAC -> position of the first agent with that MAC.
class CAgentIndex
{
public:
    void Invalidate()
    {
        m_valid = false;
        m_position.clear();
    }
    void Added(const CSlaveConnectInfo &agent, int position)
    {
        if (m_valid && !m_position.contains(agent.GetParentMacAddr()))
            m_position.insert(agent.GetParentMacAddr(), position);
    }
    // The position of the first agent with the MAC, or -1.
    int Find(const QList<CSlaveConnectInfo> &list, const QByteArray &mac)
    {
        if (!m_valid) {
            m_position.clear();
            m_position.reserve(list.size());
            for (int i = 0; i < list.size(); ++i) {
                if (!m_position.contains(list.at(i).GetParentMacAddr()))
                    m_position.insert(list.at(i).GetParentMacAddr(), i);
            }
            m_valid = true;
        }
        return m_position.value(mac, -1);
    }

private:
    bool m_valid = false;
    QHash<QByteArray, int> m_position;
};
