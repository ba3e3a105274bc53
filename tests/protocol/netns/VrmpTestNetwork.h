#pragma once
// A private Ethernet segment for protocol tests.
//
// SetUp() makes a network namespace and veth pairs whose far ends live in it;
// simulated switches (vrmp_sim_switch) run there, while the near ends stay in
// this process's namespace for the real capture link. Names carry the PID, so
// parallel test runs never meet; whatever a crashed run left behind is swept
// away by the next one. The destructor tears everything down, so a failing
// test leaves nothing behind.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One running vrmp_sim_switch and the events it has reported.
class SimSwitchProcess : public QObject
{
    Q_OBJECT
public:
    using Match = std::function<bool(const QJsonObject &)>;

    explicit SimSwitchProcess(QObject *parent = nullptr);
    ~SimSwitchProcess() override;

    bool Start(const QString &program, const QStringList &arguments, int timeoutMs, QString *error);
    void Stop();
    bool IsRunning() const { return m_process.state() == QProcess::Running; }

    // Sends one command and waits for its acknowledgement; the "ack" (or
    // "error") event, or an empty object after the time-out.
    QJsonObject Command(QJsonObject command, int timeoutMs = 5000);
    // Sends without waiting.
    void Send(const QJsonObject &command);
    // Returns once every event the peer reported before now has been read: the
    // peer answers commands in order, after what it wrote earlier.
    bool Sync(int timeoutMs = 5000);

    const QList<QJsonObject> &Events() const { return m_events; }
    int Count(const Match &match) const;
    // Waits until at least count events match; false after the time-out.
    bool WaitFor(const Match &match, int count = 1, int timeoutMs = 5000);
    QString StandardError() const { return QString::fromLocal8Bit(m_stderr); }

    // Matches for the events the peer reports.
    static Match Request(int operation, int kind = 0);
    static Match Sent(const QString &what);

signals:
    void eventReceived(const QJsonObject &event);

private:
    void ReadOutput();

    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_stderr;
    QList<QJsonObject> m_events;
    int m_nextTag = 1;
};

class VrmpTestNetwork
{
public:
    VrmpTestNetwork();
    ~VrmpTestNetwork();
    VrmpTestNetwork(const VrmpTestNetwork &) = delete;
    VrmpTestNetwork &operator=(const VrmpTestNetwork &) = delete;

    // Creates the namespace and links veth pairs. False with the reason when
    // the machine does not allow it (no root or CAP_NET_ADMIN, no ip tool);
    // callers skip then (MESHLOOK_SKIP_NEEDS_ROOT). Where root tests are required
    // the running test has failed by then, whatever its caller does.
    bool SetUp(QString *whyNot, int links = 1);
    void TearDown();

    QString Namespace() const { return m_namespace; }
    QString NearInterface(int link = 0) const { return m_links.at(link).near; }
    QByteArray NearMac(int link = 0) const { return m_links.at(link).nearMac; }
    QString FarInterface(int link = 0) const { return m_links.at(link).far; }
    QByteArray FarMac(int link = 0) const { return m_links.at(link).farMac; }

    // Starts vrmp_sim_switch on the far end of a link with these extra
    // arguments and waits until it serves; null with the reason otherwise.
    SimSwitchProcess *StartPeer(const QStringList &arguments, int link = 0, QString *error = nullptr);

    // Sets the near end of a link down or up in this process's namespace; up returns
    // once the link carries frames again (WaitUntilCarried). false with the reason.
    bool SetNearUp(int link, bool up, QString *error);
    // The far end of a veth pair sends again only once the kernel's link watch has run
    // after its carrier came back (a busy machine puts that off), and drops what it
    // sends until then: true once a probe sent from the far end reached the near end,
    // false with the reason after timeoutMs. The near end is in this process's namespace.
    bool WaitUntilCarried(int link, int timeoutMs, QString *error);

    // The adapter pulled out: every peer stopped and the link's veth pair deleted, its
    // near end in the namespace `holder` (this process's when empty). false with the
    // reason when it could not be deleted.
    bool PullLink(int link, const QString &holder, QString *error);
    // The adapter plugged in again: the pair made anew with the same names and MACs, its
    // far end in the segment's namespace and its near end in `holder`, both up. The
    // peers are started again by the caller. false with the reason.
    bool PlugLink(int link, const QString &holder, QString *error);

    // The vrmp_sim_switch program (MESHLOOK_SIM_SWITCH overrides the built one).
    static QString PeerProgram();
    // A locally administered MAC unique to this process: 02:<tag>:<pid>:<n>.
    static QByteArray UniqueMac(quint8 tag, quint8 n);
    static QString MacText(const QByteArray &mac);

private:
    bool SetUpSegment(QString *whyNot, int links);
    struct Link
    {
        QString near;
        QString far;
        QByteArray nearMac;
        QByteArray farMac;
    };

    static bool RunIp(const QStringList &arguments, QString *error = nullptr);
    static void SweepStale();

    QString m_namespace;
    bool m_namespaceMade = false;
    QList<Link> m_links;
    std::vector<std::unique_ptr<SimSwitchProcess>> m_peers;
};
