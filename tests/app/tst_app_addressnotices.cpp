// The kernel's address notices: an address added to or removed from an interface that
// stays is heard at once (Qt's configuration signals say nothing of it), a notice
// sent by any process other than the kernel is not taken, and notices lost to a full
// socket still make the addresses be read again. The whole process runs in a
// network namespace of its own, so the interfaces it changes are its own.

#include "app/QvzAddressNotices.h"
#include "support/RootTests.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <memory>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString g_skipReason;
constexpr int kHangMs = 20000; // bounds a hang; a notice comes within milliseconds

int Ip(const QStringList &arguments)
{
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return ip.isEmpty() ? -1 : QProcess::execute(ip, arguments);
}

} // namespace

class TestAppAddressNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressChangesAreHeard_data();
    void addressChangesAreHeard();
    void noticeFromAnotherProcessIsNotTaken();
    void lostNoticesAreReadAgain();
};

void TestAppAddressNotices::initTestCase()
{
    if (!g_skipReason.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(g_skipReason));
    QCOMPARE(Ip({"link", "set", "lo", "up"}), 0);
    QCOMPARE(Ip({"link", "add", "mlan0", "type", "veth", "peer", "name", "mlan1"}), 0);
    QCOMPARE(Ip({"link", "set", "mlan0", "up"}), 0);
}

void TestAppAddressNotices::addressChangesAreHeard_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("address added") << QStringList{"addr", "add", "192.0.2.5/24", "dev", "mlan0"};
    QTest::newRow("second address added") << QStringList{"addr", "add", "198.51.100.7/24", "dev", "mlan0"};
    QTest::newRow("address removed") << QStringList{"addr", "del", "192.0.2.5/24", "dev", "mlan0"};
    QTest::newRow("interface down") << QStringList{"link", "set", "mlan0", "down"};
}

void TestAppAddressNotices::addressChangesAreHeard()
{
    QFETCH(QStringList, command);
    CQvzAddressNotices notices;
    QVERIFY(notices.IsListening());
    QSignalSpy changed(&notices, &CQvzAddressNotices::changed);
    QCOMPARE(Ip(command), 0);
    QVERIFY(changed.count() > 0 || changed.wait(kHangMs));
}

void TestAppAddressNotices::noticeFromAnotherProcessIsNotTaken()
{
    CQvzAddressNotices notices;
    QVERIFY(notices.IsListening());
    QSignalSpy changed(&notices, &CQvzAddressNotices::changed);

    // A user process (root may) sends a forged "address added" to the kernel's group.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    QVERIFY(fd >= 0);
    sockaddr_nl local {};
    local.nl_family = AF_NETLINK;
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local), 0);
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } forged {};
    forged.header.nlmsg_len = sizeof forged;
    forged.header.nlmsg_type = RTM_NEWADDR;
    forged.body.ifa_family = AF_INET;
    sockaddr_nl group {};
    group.nl_family = AF_NETLINK;
    group.nl_groups = RTMGRP_IPV4_IFADDR;
    const ssize_t sent = ::sendto(fd, &forged, sizeof forged, 0, reinterpret_cast<const sockaddr *>(&group), sizeof group);
    const int sendError = errno;
    if (sent < 0) {
        ::close(fd);
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(QStringLiteral("the kernel refuses a user's notice here: %1").arg(strerror(sendError))));
    }
    // A real change after it: the socket holds the forged notice before the kernel's,
    // so once the kernel's is taken the forged one has been read, and must not count.
    QCOMPARE(Ip({"addr", "add", "203.0.113.9/24", "dev", "mlan1"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(notices.NoticesTaken() >= 1, kHangMs);
    QCOMPARE(notices.NoticesTaken(), 1);
    QVERIFY(changed.count() >= 1);
    ::close(fd);
}

void TestAppAddressNotices::lostNoticesAreReadAgain()
{
    CQvzAddressNotices notices;
    QVERIFY(notices.IsListening());
    QSignalSpy changed(&notices, &CQvzAddressNotices::changed);

    // While the event loop is busy elsewhere, more notices come than the socket holds:
    // the kernel drops the rest and says so once (ENOBUFS). These are all forged, so
    // what the socket still holds is dropped as not the kernel's; only the loss itself
    // tells that the addresses must be read again.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    QVERIFY(fd >= 0);
    sockaddr_nl local {};
    local.nl_family = AF_NETLINK;
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local), 0);
    struct Forged {
        nlmsghdr header;
        ifaddrmsg body;
        char padding[8192];
    };
    auto forged = std::make_unique<Forged>();
    memset(forged.get(), 0, sizeof *forged);
    forged->header.nlmsg_len = sizeof *forged;
    forged->header.nlmsg_type = RTM_NEWADDR;
    forged->body.ifa_family = AF_INET;
    sockaddr_nl group {};
    group.nl_family = AF_NETLINK;
    group.nl_groups = RTMGRP_IPV4_IFADDR;
    // Several times the receive buffer a new socket gets.
    QFile rmem(QStringLiteral("/proc/sys/net/core/rmem_default"));
    const qint64 buffer = rmem.open(QIODevice::ReadOnly) ? rmem.readAll().trimmed().toLongLong() : 0;
    const qint64 messages = qMax<qint64>(400, 4 * buffer / qint64(sizeof *forged));
    for (qint64 i = 0; i < messages; ++i) {
        const ssize_t sent =
            ::sendto(fd, forged.get(), sizeof *forged, 0, reinterpret_cast<const sockaddr *>(&group), sizeof group);
        const int sendError = errno;
        if (sent < 0) {
            ::close(fd);
            MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(QStringLiteral("the kernel refuses a user's notice here: %1").arg(strerror(sendError))));
        }
    }
    ::close(fd);
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, kHangMs);
    // Every notice read was a forged one: the signal came from the loss alone.
    QCOMPARE(notices.NoticesTaken(), 0);
}

int main(int argc, char **argv)
{
    // Before any thread exists: the namespace is the whole process's.
    if (unshare(CLONE_NEWNET) != 0)
        g_skipReason = QStringLiteral("no network namespace of our own (needs root): %1").arg(strerror(errno));
    QCoreApplication app(argc, argv);
    TestAppAddressNotices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_addressnotices.moc"
