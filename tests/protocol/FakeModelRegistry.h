/*
 * Keeps two tables under one mutex, keyed by the six raw bytes of a MAC: setters fill them and the
 * interface's getters read them. Pointer arguments are first turned into the same key, so both
 * overloads reach the same entries.
 */
#pragma once
// A stand-in for the device registry as the protocol sees it: a catalogue index and
// a firmware-transfer flag per MAC. Install it with FakeHost::registry.

#include "common/QvzHost.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

class FakeModelRegistry : public IQvzModelRegistry
{
public:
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
        // A MAC that was never set reads as 0.
        return m_types.value(mac, 0);
    }
    // Leaves the info argument untouched, so the caller keeps whatever it held.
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
        // Must not hold m_lock here: SetFwUpdate takes it, and a QMutex is not recursive.
        SetFwUpdate(Key(mac), running);
        return 0;
    }
    int FwUpStatusUpdateRequest(int, StQvzRetWithSwitchResult, bool) override { return 0; }

private:
    // The explicit length keeps zero octets in the key; mac must point to six readable bytes.
    static QByteArray Key(const quint8 *mac) { return QByteArray(reinterpret_cast<const char *>(mac), 6); }

    QMutex m_lock;
    QHash<QByteArray, int> m_types;
    QSet<QByteArray> m_fwUpdate;
};
