#pragma once
// What every registry test builds: a fake main window and network model, a
// scriptable fake facade, and the registry on top of them; the data folder is the
// test-mode location, emptied for each test.

#include "registry/CModelInfo.h"
#include "common/QvzSaveQueue.h"
#include "common/QvzTiming.h"
#include "support/FakeNetworkController.h"
#include "support/FakeRegistryHost.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"

#include <QDir>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>
#include <vector>

namespace RegistryTest {

// A MAC of six bytes: 02:00:00:00:<hi>:<lo>, or one of the maker's own with own = true.
inline QByteArray Mac(int n, bool own = false)
{
    QByteArray mac = own ? QByteArray::fromHex("024b7c000000") : QByteArray::fromHex("020000000000");
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    return mac;
}

// The registry's End as the program makes it: only at its end, after the window
// closed, where its bounded stop of the update threads may wait.
inline int EndAtProgramEnd(CModelInfo &registry)
{
    const CQvzProgramEnd end;
    return registry.End();
}

inline void PrepareDataFolder()
{
    OwnTestHome::Enter();
    QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    data.removeRecursively();
    QVERIFY(QDir().mkpath(data.path()));
}

struct Fixture {
    Fixture()
    {
        host.controller = &facade;
        registry.reset(new CModelInfo(&host, host.Collaborators()));
        host.registry = registry.get();
    }
    ~Fixture()
    {
        // The saves a test queued end within it: none writes into the next one's folder.
        QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
        // The registry ends only at the program's end, which may wait within its bound.
        const CQvzProgramEnd end;
        registry->End();
        QTRY_VERIFY_WITH_TIMEOUT(registry->IsEndComplete(), 10000);
        host.registry = nullptr;
        registry.reset();
    }
    FakeRegistryHost host;
    FakeNetworkController facade;
    std::unique_ptr<CModelInfo> registry;
};

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline vlanData_t Vlan(int registNum, int vlanId, const QString &name)
{
    vlanData_t v;
    v.registNum = registNum;
    v.vlanId = vlanId;
    v.vlanName = name;
    return v;
}

// A registry over an emptied data folder whose saves write the VLAN list as the
// main window's do: what the label-file tests start from.
inline std::unique_ptr<Fixture> LabelFileFixture()
{
    QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    data.removeRecursively();
    QDir().mkpath(data.path());
    std::unique_ptr<Fixture> f(new Fixture);
    CModelInfo *registry = f->registry.get();
    f->host.saveHook = [registry]() { return registry->writeVlanIdToFile(); };
    return f;
}

// Runs `probe` on another thread and waits a bounded time: false when it could not
// finish, as when the caller holds a lock the probe needs. The probe's future goes to
// `pending`, which the test empties once the caller has returned (a probe still
// waiting then finishes).
inline bool FinishesElsewhere(const std::function<void()> &probe, std::vector<std::future<void>> &pending,
                              int ms = 2000)
{
    pending.push_back(std::async(std::launch::async, probe));
    return pending.back().wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

// Holds the first facade call named `call` until Release(), so a test can act while a
// worker thread is inside a request. The gate's state lives as long as any thread uses it.
class CallGate
{
public:
    CallGate(FakeNetworkController &facade, const QString &call) : m_facade(facade), m_state(new State)
    {
        m_state->call = call;
        std::shared_ptr<State> state = m_state;
        facade.SetOnCall([state](const QString &c) {
            if (c != state->call || !state->armed.exchange(false))
                return;
            state->entered.release();
            state->open.acquire();
            state->left.release();
        });
    }
    ~CallGate()
    {
        m_facade.SetOnCall(nullptr);
        Release();
    }
    bool WaitEntered(int ms = 5000) { return m_state->entered.tryAcquire(1, ms); }
    // Lets the held call go on and waits until it has left the gate.
    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        if (m_state->armed.exchange(false))
            return; // never entered
        m_state->open.release();
        m_state->left.tryAcquire(1, 10000);
    }

private:
    struct State {
        QString call;
        std::atomic<bool> armed{true};
        QSemaphore entered;
        QSemaphore open;
        QSemaphore left;
    };
    FakeNetworkController &m_facade;
    std::shared_ptr<State> m_state;
    bool m_released = false;
};

} // namespace RegistryTest
