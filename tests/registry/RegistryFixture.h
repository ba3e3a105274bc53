#pragma once
// What every registry test builds: a fake main window and network model, a
// scriptable fake facade, and the registry on top of them; the data folder is the
// test-mode location, emptied for each test.

#include "registry/CModelInfo.h"
#include "common/QvzTiming.h"
#include "support/FakeNetworkController.h"
#include "support/FakeRegistryHost.h"

#include <QDir>
#include <QStandardPaths>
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

inline void PrepareDataFolder()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    data.removeRecursively();
    QVERIFY(QDir().mkpath(data.path()));
}

struct Fixture {
    Fixture()
    {
        host.controller = &facade;
        registry.reset(new CModelInfo(&host));
    }
    ~Fixture()
    {
        registry->End();
        QTRY_VERIFY_WITH_TIMEOUT(registry->IsEndComplete(), 10000);
        registry.reset();
    }
    FakeRegistryHost host;
    FakeNetworkController facade;
    std::unique_ptr<CModelInfo> registry;
};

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

} // namespace RegistryTest
