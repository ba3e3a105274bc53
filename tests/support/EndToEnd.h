#pragma once
// What the end-to-end tests share to start their child processes and wait for them:
// the simulated switches (vrmp_sim_switch) on the far end of a private segment, and
// the Meshlook program itself, offscreen with a fresh home, in a network namespace
// of its own that holds the segment's near end.
//
// A step that cannot be taken records the outcome on the running test function (a
// skip where the machine does not allow it, a failure otherwise) and gives false or
// null: the test function then returns at once.

#include "app/MeshlookProcess.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/RootTests.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace EndToEnd {

// The simulator's command line: one "--switch" with each switch as compact JSON.
inline QStringList SwitchArguments(const QList<QJsonObject> &switches)
{
    QStringList arguments;
    for (const QJsonObject &sw : switches)
        arguments << QStringLiteral("--switch") << QString::fromUtf8(QJsonDocument(sw).toJson(QJsonDocument::Compact));
    return arguments;
}

// A private segment of `links` veth pairs for the simulated switches; null (the test
// skipped with the reason) where the machine does not allow one.
inline std::unique_ptr<VrmpTestNetwork> Segment(int links = 1)
{
    auto net = std::make_unique<VrmpTestNetwork>();
    QString whyNot;
    if (!net->SetUp(&whyNot, links)) {
        RootTests::SkipOrFail(whyNot, __FILE__, __LINE__);
        return nullptr;
    }
    return net;
}

// The simulated switches on a link of the segment; null (the test failed) when they
// did not start.
inline SimSwitchProcess *StartSwitches(VrmpTestNetwork &net, const QList<QJsonObject> &switches, int link = 0)
{
    QString error;
    SimSwitchProcess *peer = net.StartPeer(SwitchArguments(switches), link, &error);
    if (!peer)
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return peer;
}

// The Meshlook program on a simulated network: SetUp, then StartSwitches, then
// whatever the test puts into Home(), then StartMeshlook.
class CMeshlookOnSimulatedNetwork
{
public:
    // tag: a few letters that keep the program's namespace apart from those of the
    // other tests of the same process.
    explicit CMeshlookOnSimulatedNetwork(const QString &tag) : m_netns(tag) {}

    // The segment, and the program's namespace holding the segment's near end.
    bool SetUp()
    {
        if (!QFileInfo(AppTest::MeshlookProgram()).isExecutable()) {
            QTest::qFail(qPrintable(AppTest::MeshlookProgram()), __FILE__, __LINE__);
            return false;
        }
        QString whyNot;
        if (!m_net.SetUp(&whyNot) || !m_netns.Make(&whyNot)) {
            RootTests::SkipOrFail(whyNot, __FILE__, __LINE__);
            return false;
        }
        QString error;
        if (!m_netns.Adopt(m_net.NearInterface(), &error)) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    SimSwitchProcess *StartSwitches(const QList<QJsonObject> &switches)
    {
        return EndToEnd::StartSwitches(m_net, switches);
    }

    // The program's home folder; a path below it for a relative path.
    QString Home(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_home.path() : m_home.filePath(relative);
    }

    // Starts the program and waits until its window is shown; false (the test failed)
    // when it did not start or show.
    bool StartMeshlook(const QStringList &extraEnvironment = {})
    {
        if (!m_home.isValid()) {
            QTest::qFail("no temporary home folder", __FILE__, __LINE__);
            return false;
        }
        m_app = std::make_unique<AppTest::CMeshlookProcess>(m_home.path(), m_home.filePath(QStringLiteral("run")));
        if (!m_app->Start(m_netns.Name(), extraEnvironment)) {
            QTest::qFail("the program did not start", __FILE__, __LINE__);
            return false;
        }
        if (m_app->WaitFor(AppTest::CMeshlookProcess::Event(QStringLiteral("shown")), 30000).isEmpty()) {
            QTest::qFail(m_app->StandardError().constData(), __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    // The program, once started.
    AppTest::CMeshlookProcess &App() { return *m_app; }

    // Sends a test-hook command to the started program and waits for the event that
    // answers it; empty when none came within timeoutMs.
    QJsonObject Ask(const QByteArray &command, const QString &event, int timeoutMs = 30000)
    {
        const int from = m_app->Events().size();
        m_app->Send(command);
        return m_app->WaitFor(AppTest::CMeshlookProcess::Event(event), timeoutMs, from);
    }

    // Waits until the started program's tree lists the device mac; false when it did not
    // within timeoutMs.
    bool WaitInTree(const QByteArray &mac, int timeoutMs = 90000)
    {
        const QString wanted = QString::fromLatin1(mac.toHex());
        return QTest::qWaitFor(
            [&] {
                for (const QJsonValue &item : Ask("tree", QStringLiteral("tree")).value(QStringLiteral("items")).toArray()) {
                    if (item.toObject().value(QStringLiteral("mac")).toString() == wanted)
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    VrmpTestNetwork &Net() { return m_net; }
    // The program's own namespace, which holds the segment's near end.
    QString AppNamespace() const { return m_netns.Name(); }

private:
    // Declared in the order of their making: the program ends first, then its home and
    // its namespace go, and the segment with the simulator last.
    VrmpTestNetwork m_net;
    AppTest::CAppNamespace m_netns;
    QTemporaryDir m_home;
    std::unique_ptr<AppTest::CMeshlookProcess> m_app;
};

} // namespace EndToEnd
