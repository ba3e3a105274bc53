#pragma once
// The real registry, network model, snapshot store and keep-alive store standing on
// the fake host and facade, built in the core's order and wired to each other as the
// core wires them (the host's members name the parts; Wire() hands them over again
// after a test replaced one). Ended in the window's order, each waited for (bounded)
// before it goes.

#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "support/FakeNetworkController.h"
#include "support/FakeNetworkHost.h"
#include "support/ProgramEnd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

struct StModelStack {
    StModelStack()
    {
        host.controller = &facade;
        registry.reset(new CModelInfo(&host, host.RegistryCollaborators()));
        host.registry = registry.get();
        network.reset(new CNetworkManager(&host, host.NetworkCollaborators(), nullptr, dir.path()));
        host.network = network.get();
        snapshot.reset(new CSnapshot(&host, network.get(), registry.get(), &host, nullptr, dir.path()));
        host.snapshot = snapshot.get();
        keepAlive.reset(new CKeepAliveStateManager(network.get()));
        host.keepAlive = keepAlive.get();
        Wire();
    }
    // Taking the parts down is the program's end: marked, its waits are the end's.
    ~StModelStack()
    {
        const CQvzProgramEnd end;
        EndAll();
        host.keepAlive = nullptr;
        host.snapshot = nullptr;
        Wire();
        keepAlive.reset();
        snapshot.reset();
        host.network = nullptr;
        Wire();
        network.reset();
        host.registry = nullptr;
        registry.reset();
    }
    // Hands the host's members to the registry and the network model again.
    void Wire()
    {
        if (registry)
            registry->SetCollaborators(host.RegistryCollaborators());
        if (network)
            network->SetCollaborators(host.NetworkCollaborators());
    }
    StModelStack(const StModelStack &) = delete;
    StModelStack &operator=(const StModelStack &) = delete;

    // Ends the components that are still there (a test may have destroyed the
    // snapshot store itself), one after the other, each waited for before the next is
    // asked; false when one did not end in time.
    bool EndAll(int waitMs = 10000)
    {
        // The parts end only at the program's end, which may wait within its bound.
        const CQvzProgramEnd end;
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
