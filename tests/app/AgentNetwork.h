#pragma once
// A network of agents for the agent view, fed straight into the real registry,
// network model and snapshot store (on a fake host and a scripted facade): switch 0
// has the computer on port 1, and every switch has up to `fanOut` switches below it
// on its ports 2, 3, ..., each reporting its parent on its port 1. Every switch
// answers the agent list's reads (name "agent-<n>", serial "SN<1000 + n>", an
// address), which the registry has taken in once the network is built.

#include "support/ModelStack.h"

#include <QThread>

#include <atomic>
#include <cstring>
#include <string>

namespace AgentListTest {

// Kind 0x5c: switches; 0xcc: the computer.
inline QByteArray MacOf(quint8 kind, int n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[1] = static_cast<char>(kind);
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    return mac;
}

struct StAgentNetwork : StModelStack {
    StAgentNetwork() { host.SetOwnInterface(MacOf(0xcc, 1)); }

    QList<QByteArray> Build(int count, const QByteArray &model, int fanOut = 40)
    {
        QList<QByteArray> switches;
        for (int i = 0; i < count; ++i)
            switches.append(MacOf(0x5c, i));
        QList<StSearchReply> replies;
        for (int i = 0; i < count; ++i) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            memcpy(reply.mac, switches.at(i).constData(), 6);
            qstrncpy(reply.modelName, model.constData(), sizeof reply.modelName);
            qstrncpy(reply.stackModelName[0], model.constData(), sizeof reply.stackModelName[0]);
            const QByteArray name = "agent-" + QByteArray::number(i);
            qstrncpy(reply.systemName, name.constData(), sizeof reply.systemName);
            reply.portCount = 52;
            const QByteArray up = i == 0 ? MacOf(0xcc, 1) : switches.at((i - 1) / fanOut);
            memcpy(reply.portMacs[0], up.constData(), 6);
            for (int k = 0; k < fanOut; ++k) {
                const int child = i * fanOut + 1 + k;
                if (child < count)
                    memcpy(reply.portMacs[1 + k], switches.at(child).constData(), 6);
            }
            replies.append(reply);
            FakeNetworkController::Device device;
            device.systemName = name;
            device.serial = "SN" + QByteArray::number(1000 + i);
            device.ip = "192.168." + std::to_string(i / 200) + "." + std::to_string(10 + i % 200);
            facade.SetDevice(switches.at(i), device);
        }
        // The terminal threads the replies start are held idle and stopped.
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
        // What the refresh reads from each switch: serial number, revision, address.
        for (const QByteArray &mac : qAsConst(switches))
            registry->GetSlaveInfoData(mac);
        facade.clearCalls();
        return switches;
    }
};

} // namespace AgentListTest
