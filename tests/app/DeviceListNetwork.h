#pragma once
// A network for the connected-device list, fed straight into the real registry,
// network model and snapshot store (on a fake host and a scripted facade, files in a
// temporary folder): switches in a chain, each reporting its parent on port 1 and its
// child on port 2, and terminals learned on further ports. The main window, built
// without components, is handed the three to read.

#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "support/FakeNetworkController.h"
#include "support/FakeNetworkHost.h"
#include "support/ModelStack.h"
#include "views/PingRunner.h"

#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>

namespace DeviceListTest {

// Answers every keep-alive ping at once, without sending anything.
class CAnsweringPing : public IQvzPingRunner
{
public:
    EPingOutcome Ping(const QByteArray &, int, const std::atomic<bool> &) override { return EPingOutcome::Reply; }
};

// A switch model whose list shows every optional column (power, keep-alive, PoE pause).
inline EModelNameType FullColumnModel()
{
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    for (int i = 1; i < 57; ++i) {
        const auto type = static_cast<EModelNameType>(i);
        if (catalogue->isPowerConsumptionColVisible(type) && catalogue->isArriveStatusColVisible(type)
            && catalogue->isPoePauseColVisible(type) && catalogue->getMaxPort(type) >= 10)
            return type;
    }
    return MODELNAME_TERMINAL;
}

// Kind 0x5c: switches; 0x7e: terminals; 0xcc: the computer.
inline QByteArray MacOf(quint8 kind, int n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[1] = static_cast<char>(kind);
    mac[3] = static_cast<char>((n >> 16) & 0xFF);
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    return mac;
}

struct StListNetwork : StModelStack {
    StListNetwork() { host.SetOwnInterface(MacOf(0xcc, 1)); }

    // `switches` switches of `model` in a chain below the computer; switch i has
    // terminals[i] terminals on ports 3, 4, ... (several on a port beyond the last one,
    // as behind a hub). Returns the switches' MACs.
    QList<QByteArray> Build(const QList<int> &terminals, int ports = 52, const char *model = "JXQ4810-52GT")
    {
        QList<StSearchReply> replies;
        QList<QByteArray> switches;
        int terminalNumber = 0;
        for (int i = 0; i < terminals.size(); ++i) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            const QByteArray mac = MacOf(0x5c, i);
            switches.append(mac);
            memcpy(reply.mac, mac.constData(), 6);
            qstrncpy(reply.modelName, model, sizeof reply.modelName);
            qstrncpy(reply.stackModelName[0], model, sizeof reply.stackModelName[0]);
            reply.portCount = static_cast<quint32>(ports);
            const QByteArray up = i == 0 ? MacOf(0xcc, 1) : MacOf(0x5c, i - 1);
            memcpy(reply.portMacs[0], up.constData(), 6);
            if (i + 1 < terminals.size())
                memcpy(reply.portMacs[1], MacOf(0x5c, i + 1).constData(), 6);
            replies.append(reply);

            FakeNetworkController::Device device;
            for (int t = 0; t < terminals.at(i); ++t) {
                const int port = qMin(3 + t, ports);
                device.portSpeed.insert(port, 5);
                device.learned[port].append(MacOf(0x7e, terminalNumber++));
            }
            facade.SetDevice(mac, device);
        }
        // The terminal threads the replies start are held idle and stopped: the
        // terminals are read below, on this thread.
        host.SetIdle(true);
        for (StSearchReply &reply : replies)
            network->UpdateNetworkInfo(&reply);
        network->StopRequestTermConnectUpdateThread();
        while (!network->IsFinishTermConnectUpdateThread())
            QThread::msleep(10);
        host.SetIdle(false);
        std::atomic<bool> stop{false};
        std::atomic<bool> force{false};
        for (const QByteArray &mac : qAsConst(switches))
            network->UpdateTermConnectInfo(&stop, &force, mac);
        network->UpdateNetworkInfo(nullptr);
        facade.clearCalls();
        return switches;
    }
};

} // namespace DeviceListTest
