#pragma once
// The real registry, keep-alive store, network model and snapshot store standing on
// the fake host and facade, linked to each other through the host as the window links
// them. Ended in the window's order, each waited for (bounded) before it goes.

#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "support/FakeNetworkController.h"
#include "support/FakeNetworkHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

struct StModelStack {
    StModelStack()
    {
        host.controller = &facade;
        registry.reset(new CModelInfo(&host));
        host.registry = registry.get();
        keepAlive.reset(new CKeepAliveStateManager(&host));
        host.keepAlive = keepAlive.get();
        network.reset(new CNetworkManager(&host, nullptr, dir.path()));
        host.network = network.get();
        snapshot.reset(new CSnapshot(&host, network.get(), nullptr, dir.path()));
        host.snapshot = snapshot.get();
    }
    ~StModelStack()
    {
        EndAll();
        host.snapshot = nullptr;
        snapshot.reset();
        host.network = nullptr;
        network.reset();
        host.keepAlive = nullptr;
        keepAlive.reset();
        host.registry = nullptr;
        registry.reset();
    }
    StModelStack(const StModelStack &) = delete;
    StModelStack &operator=(const StModelStack &) = delete;

    // Ends the components that are still there (a test may have destroyed the
    // snapshot store itself), one after the other, each waited for before the next is
    // asked; false when one did not end in time.
    bool EndAll(int waitMs = 10000)
    {
        auto endOne = [waitMs](auto *component) {
            if (!component)
                return true;
            component->End();
            const QDeadlineTimer deadline(waitMs);
            while (!component->IsEndComplete()) {
                if (deadline.hasExpired())
                    return false;
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QThread::msleep(10);
            }
            return true;
        };
        return endOne(snapshot.get()) && endOne(network.get()) && endOne(registry.get());
    }

    QTemporaryDir dir;
    FakeNetworkHost host;
    FakeNetworkController facade;
    std::unique_ptr<CModelInfo> registry;
    std::unique_ptr<CKeepAliveStateManager> keepAlive;
    std::unique_ptr<CNetworkManager> network;
    std::unique_ptr<CSnapshot> snapshot;
};
