#pragma once
// Stand-ins for the device registry and the network manager as the protocol sees
// them: a catalogue index and a firmware-transfer flag per MAC, and a network with
// no known switch. Install them with FakeHost::registry and FakeHost::networkManager.

#include "common/QvzHost.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

class FakeModelRegistry : public IQvzModelRegistry
{
public:
    // The catalogue index of every MAC without one of its own (0, a terminal, by default).
    void SetDefaultModel(int nameType)
    {
        QMutexLocker lock(&m_lock);
        m_default = nameType;
    }
    void SetModel(const QByteArray &mac, int nameType)
    {
        QMutexLocker lock(&m_lock);
        m_types.insert(mac, nameType);
    }
    void SetFwUpdate(const QByteArray &mac, bool running)
    {
        QMutexLocker lock(&m_lock);
        if (running)
            m_fwUpdate.insert(mac);
        else
            m_fwUpdate.remove(mac);
    }

    int GetModelNameType(const quint8 *mac) override { return GetModelNameType(Key(mac)); }
    int GetModelNameType(const QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        return m_types.value(mac, m_default);
    }
    int GetModelDataInfo(const QByteArray &, CModelDataInfo &) override { return 0; }
    int GetModelDetailInfo(const QByteArray &, CModelDetailInfo &) override { return 0; }
    int SetModelDetailInfo(const QByteArray &, const CModelDetailInfo &) override { return 0; }
    bool GetModelFwUpdateExec(const quint8 *mac) override
    {
        QMutexLocker lock(&m_lock);
        return m_fwUpdate.contains(Key(mac));
    }
    int SetModelFwUpdateExec(const quint8 *mac, bool running) override
    {
        SetFwUpdate(Key(mac), running);
        return 0;
    }
    int FwUpStatusUpdateRequest(int, StQvzRetWithSwitchResult, bool) override { return 0; }

private:
    static QByteArray Key(const quint8 *mac) { return QByteArray(reinterpret_cast<const char *>(mac), 6); }

    QMutex m_lock;
    QHash<QByteArray, int> m_types;
    int m_default = 0;
    QSet<QByteArray> m_fwUpdate;
};

class FakeNetworkManager : public IQvzNetworkManager
{
public:
    int GetNetworkSearchSwitchInfo(quint8 (*)[6], int &count) override
    {
        count = 1;
        return 0;
    }
};
