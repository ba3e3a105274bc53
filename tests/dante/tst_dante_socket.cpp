// Datagram sockets on loopback: creating and binding, options, receiving with
// the destination and interface of a datagram, non-blocking receive, waiting,
// and local sockets with stale paths.

#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_socket.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Kept in network byte order, so it can go straight into a record and be compared with s_addr.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// A UDP socket bound to an ephemeral loopback port.
aud_socket_t boundUdp(aud_sockaddr_t *address)
{
    aud_socket_t socket = AUD_SOCKET_INVALID;
    aud_sockaddr_t any;
    // Port 0 lets the system choose a free port, so tests do not collide with services already
    // running.
    aud_sockaddr_init_inet(&any, kLoopback, 0);
    if (aud_socket_bind_datagram(&socket, &any) != AUD_SUCCESS)
        return AUD_SOCKET_INVALID;
    // Only the bound socket knows the chosen port, so the name is read back after the bind. On
    // failure the address is not written. The caller owns the socket and has to close it.
    aud_socket_get_name(socket, address);
    return socket;
}

// lstat does not follow links, so a dangling link still counts as existing. A failure for another
// reason, such as a missing directory, reads as absent.
bool pathExists(const char *path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

} // namespace

// The tests use real system sockets, and each one creates and closes its own. Sender and receiver
// run in the same thread, so a datagram has to be sent before the matching receive, or a blocking
// receive would never return.
class TestDanteSocket : public QObject
{
    Q_OBJECT

private slots:
    void initAndClose();
    void argumentChecks();
    void sendAndReceive();
    void nonBlockingReceiveTimesOut();
    void connectedPeerWithoutListener();
    void receiveDestination();
    void options();
    void membership();
    void waitForRead();
    void descriptorBeyondSelectIsRefused();
    void localSocketsAndStalePaths();
    void onInterface();
};

void TestDanteSocket::initAndClose()
{
    aud_socket_t socket = AUD_SOCKET_INVALID;
    QVERIFY(!aud_socket_is_valid(socket));
    QCOMPARE(aud_socket_init_datagram(&socket, AUD_AF_INET), AUD_SUCCESS);
    QVERIFY(aud_socket_is_valid(socket));
    // A handle already holding a socket opens no second one.
    const aud_socket_t held = socket;
    QCOMPARE(aud_socket_init_datagram(&socket, AUD_AF_INET), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(socket, held);
    // Close-on-exec keeps the descriptor from leaking into programs the process starts.
    QVERIFY(fcntl(socket, F_GETFD) & FD_CLOEXEC);
    QCOMPARE(aud_socket_close(&socket), AUD_SUCCESS);
    // Closing resets the handle to the invalid value. That makes a second close succeed without
    // effect and lets the same variable be used for a new socket.
    QCOMPARE(socket, AUD_SOCKET_INVALID);
    QCOMPARE(aud_socket_close(&socket), AUD_SUCCESS);
    QCOMPARE(aud_socket_close(nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_init_datagram(nullptr, AUD_AF_INET), AUD_ERR_INVALIDPARAMETER);
    // A family the system refuses leaves -1 and the translated error.
    QCOMPARE(aud_socket_init_datagram(&socket, 0x7f), AUD_ERR_AFNOSUPPORT);
    QCOMPARE(socket, AUD_SOCKET_INVALID);
}

// The wrappers refuse -1 themselves with the invalid-parameter code. Descriptors and sizes are
// passed as in real calls, so the bad socket is the only reason for refusal.
void TestDanteSocket::argumentChecks()
{
    aud_sockaddr_t address;
    aud_sockaddr_init_loopback(&address, AUD_AF_INET, 9);
    char buffer[4];
    size_t size = sizeof buffer;
    QCOMPARE(aud_socket_bind(-1, &address), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_connect(-1, &address), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_recv(-1, buffer, &size), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_send(-1, buffer, &size), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_sendto(-1, buffer, &size, &address), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_get_name(-1, &address), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_set_blocking(-1, 1), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_set_reuse_address(-1, 1), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_set_multicast_ttl(-1, 1), AUD_ERR_INVALIDPARAMETER);
    // Without a check of its own a bad socket fails in the system.
    QCOMPARE(aud_socket_set_tos(-1, 0x10), AUD_ERR_BADF);
    QCOMPARE(aud_socket_set_bind_to_interface(0, nullptr), AUD_ERR_NOTSUPPORTED);
    // A refused call must not alter the size, which is also the output for the byte count.
    QCOMPARE(size, sizeof buffer);
}

void TestDanteSocket::sendAndReceive()
{
    aud_sockaddr_t serverAddress;
    aud_socket_t server = boundUdp(&serverAddress);
    QVERIFY(aud_socket_is_valid(server));
    QCOMPARE(aud_sockaddr_is_loopback(&serverAddress), AUD_TRUE);
    QVERIFY(aud_sockaddr_port(&serverAddress) != 0);

    aud_socket_t client = AUD_SOCKET_INVALID;
    // Creates the socket and connects it in one step. The fixed peer lets the client send without
    // naming an address, and also restricts what it receives to datagrams from that peer.
    QCOMPARE(aud_socket_connect_datagram(&client, &serverAddress), AUD_SUCCESS);
    aud_sockaddr_t peer;
    QCOMPARE(aud_socket_get_peer_name(client, &peer), AUD_SUCCESS);
    QVERIFY(aud_sockaddr_equal(&peer, &serverAddress));

    // The size is the number of bytes to send on input and the number sent on output, so it is set
    // again before each call.
    size_t size = 5;
    QCOMPARE(aud_socket_send(client, "hello", &size), AUD_SUCCESS);
    QCOMPARE(size, size_t(5));
    char buffer[16];
    size = sizeof buffer;
    // Peeking leaves the datagram in the queue, which is why the recvfrom below gets "hello"
    // again. Nothing waits here, so the datagram must already have been queued by the send.
    QCOMPARE(aud_socket_recv_peek_no_wait(server, buffer, &size), AUD_SUCCESS);
    QCOMPARE(QByteArray(buffer, int(size)), QByteArray("hello"));
    aud_sockaddr_t from;
    size = 3; // a longer datagram is cut
    // The buffer takes only 3 of the 5 bytes. The rest of a datagram is dropped, not kept for the
    // next receive.
    QCOMPARE(aud_socket_recvfrom(server, buffer, &size, &from), AUD_SUCCESS);
    QCOMPARE(QByteArray(buffer, int(size)), QByteArray("hel"));
    aud_sockaddr_t clientAddress;
    aud_socket_get_name(client, &clientAddress);
    // Connecting gave the client a local address and port without a bind, and the server must see
    // exactly these as the source.
    QVERIFY(aud_sockaddr_equal(&from, &clientAddress));

    size = 3;
    // The reply reaches the connected client because it comes from the server's own address.
    QCOMPARE(aud_socket_sendto(server, "abc", &size, &from), AUD_SUCCESS);
    size = sizeof buffer;
    QCOMPARE(aud_socket_recv(client, buffer, &size), AUD_SUCCESS);
    QCOMPARE(QByteArray(buffer, int(size)), QByteArray("abc"));
    size = 2;
    QCOMPARE(aud_socket_send_non_blocking(client, "zz", &size), AUD_SUCCESS);
    aud_socket_close(&client);
    aud_socket_close(&server);
}

void TestDanteSocket::nonBlockingReceiveTimesOut()
{
    aud_sockaddr_t address;
    aud_socket_t socket = boundUdp(&address);
    QCOMPARE(aud_socket_set_blocking(socket, 0), AUD_SUCCESS);
    QVERIFY(fcntl(socket, F_GETFL) & O_NONBLOCK);
    char buffer[8];
    size_t size = sizeof buffer;
    QCOMPARE(aud_socket_recv(socket, buffer, &size), AUD_ERR_TIMEDOUT);
    // A receive that times out leaves the size alone, so the same variable can be used for the
    // next attempt.
    QCOMPARE(size, sizeof buffer);
    QCOMPARE(aud_socket_set_blocking(socket, 1), AUD_SUCCESS);
    QVERIFY(!(fcntl(socket, F_GETFL) & O_NONBLOCK));
    // A receive time-out on a blocking socket reports the same.
    const aud_utime_t timeout = {0, 20000};
    QCOMPARE(aud_socket_set_recv_timeout(socket, &timeout), AUD_SUCCESS);
    QCOMPARE(aud_socket_recv(socket, buffer, &size), AUD_ERR_TIMEDOUT);
    size = sizeof buffer;
    // The socket is blocking again at this point, yet an empty queue still yields the timed-out
    // code.
    QCOMPARE(aud_socket_recv_peek_no_wait(socket, buffer, &size), AUD_ERR_TIMEDOUT);
    aud_socket_close(&socket);
}

void TestDanteSocket::connectedPeerWithoutListener()
{
    // Find a free port, then let it go.
    aud_sockaddr_t address;
    aud_socket_t probe = boundUdp(&address);
    aud_socket_close(&probe);
    aud_socket_t client = AUD_SOCKET_INVALID;
    QCOMPARE(aud_socket_connect_datagram(&client, &address), AUD_SUCCESS);
    size_t size = 1;
    QCOMPARE(aud_socket_send(client, "x", &size), AUD_SUCCESS);
    // Nobody listens on the port, so the system answers the datagram with an error, which it holds
    // for the connected socket. A pending error makes a socket readable, so the wait succeeds
    // although no data came.
    QCOMPARE(aud_socket_wait_for_read(client, nullptr), AUD_SUCCESS);
    char buffer[4];
    size = sizeof buffer;
    // The receive collects the pending error. The earlier send had succeeded, so a missing
    // listener shows up only here.
    QCOMPARE(aud_socket_recv(client, buffer, &size), AUD_ERR_CONNREFUSED);
    aud_socket_close(&client);
}

void TestDanteSocket::receiveDestination()
{
    aud_sockaddr_t serverAddress;
    // This first socket serves only to find a free port; it is closed before the port is bound
    // again.
    aud_socket_t server = boundUdp(&serverAddress);
    // Bound to the any-address so the destination really tells something.
    aud_socket_close(&server);
    aud_sockaddr_t any;
    aud_sockaddr_init_unspec(&any, AUD_AF_INET, aud_sockaddr_port(&serverAddress));
    QCOMPARE(aud_socket_bind_datagram(&server, &any), AUD_SUCCESS);
    // Turned on before the first datagram is sent, so the option is already in force when it
    // arrives.
    QCOMPARE(aud_socket_set_recv_destination(server, 1), AUD_SUCCESS);

    aud_socket_t client = AUD_SOCKET_INVALID;
    aud_sockaddr_t to;
    // On Linux the whole 127/8 block is local, so this address reaches the server too. An address
    // used nowhere else shows that the reported destination comes from the datagram and not from
    // the bound address.
    aud_sockaddr_init_inet(&to, inet_addr("127.0.0.5"), aud_sockaddr_port(&serverAddress));
    QCOMPARE(aud_socket_init_datagram(&client, AUD_AF_INET), AUD_SUCCESS);
    size_t size = 4;
    QCOMPARE(aud_socket_sendto(client, "ping", &size, &to), AUD_SUCCESS);

    char buffer[16];
    size = sizeof buffer;
    aud_recv_destination_t arrival;
    memset(&arrival, 0, sizeof arrival);
    // The flags are a request on input and list the items delivered on output, so they are set
    // again before each receive.
    arrival.flags = AUD_RECV_DEST_SOURCE | AUD_RECV_DEST_DESTINATION | AUD_RECV_DEST_IFINDEX;
    QCOMPARE(aud_socket_recv_destination(server, buffer, &size, &arrival), AUD_SUCCESS);
    QCOMPARE(QByteArray(buffer, int(size)), QByteArray("ping"));
    // 0x0b is 1 + 2 + 8: exactly these bits must come back for the three requested items.
    QCOMPARE(arrival.flags, uint32_t(0x0b));
    char text[64];
    aud_sockaddr_host_str(&arrival.destination, text, sizeof text);
    QCOMPARE(QByteArray(text), QByteArray("127.0.0.5"));
    // The destination information carries an address but no port, so the port stays 0.
    QCOMPARE(aud_sockaddr_port(&arrival.destination), uint16_t(0));
    // Only the low byte of the interface index is kept; an index of 257 would be reported as 1.
    QCOMPARE(uint32_t(arrival.ifindex), if_nametoindex("lo") & 0xff);
    aud_sockaddr_t clientAddress;
    aud_socket_get_name(client, &clientAddress);
    // The client was never bound or connected, so its own name holds the any-address. Only the
    // port can be compared with the source.
    QCOMPARE(aud_sockaddr_port(&arrival.source), aud_sockaddr_port(&clientAddress));

    // The TTL item; the name item needs a buffer.
    size = 4;
    aud_socket_sendto(client, "pong", &size, &to);
    size = sizeof buffer;
    memset(&arrival, 0, sizeof arrival);
    arrival.flags = AUD_RECV_DEST_TTL | 0x100; // only the low byte is the request
    QCOMPARE(aud_socket_recv_destination(server, buffer, &size, &arrival), AUD_SUCCESS);
    QCOMPARE(arrival.flags, uint32_t(AUD_RECV_DEST_TTL));
    // 64 is the usual default TTL on Linux, and a datagram over loopback crosses no router that
    // would lower it.
    QCOMPARE(int(arrival.ttl), 64);
    arrival.flags = AUD_RECV_DEST_IFNAME;
    arrival.ifname = nullptr;
    // No datagram is queued now and the socket blocks, so the missing name buffer has to be
    // noticed before receiving; otherwise the test would hang.
    QCOMPARE(aud_socket_recv_destination(server, buffer, &size, &arrival), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_recv_destination(server, buffer, &size, nullptr), AUD_ERR_INVALIDPARAMETER);
    aud_socket_close(&client);
    aud_socket_close(&server);
}

// Most settings are read back with getsockopt directly, so the wrapper is checked against the
// system's state and not against itself.
void TestDanteSocket::options()
{
    aud_sockaddr_t address;
    aud_socket_t socket = boundUdp(&address);
    int value = 0;
    socklen_t length = sizeof value;
    QCOMPARE(aud_socket_set_reuse_address(socket, 1), AUD_SUCCESS);
    getsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, &length);
    QCOMPARE(value, 1);
    // Only 1 means on.
    QCOMPARE(aud_socket_set_reuse_address(socket, 2), AUD_SUCCESS);
    getsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, &length);
    QCOMPARE(value, 0);
    QCOMPARE(aud_socket_set_reuse_port(socket, 1), AUD_SUCCESS);
    getsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &value, &length);
    QCOMPARE(value, 1);
    QCOMPARE(aud_socket_set_broadcast(socket, 1), AUD_SUCCESS);
    // Only the low byte is used: 0x1b8 becomes 0xb8. The multicast TTL below behaves the same way,
    // 0x104 becoming 4.
    QCOMPARE(aud_socket_set_tos(socket, 0x1b8), AUD_SUCCESS);
    getsockopt(socket, IPPROTO_IP, IP_TOS, &value, &length);
    QCOMPARE(value, 0xb8);
    QCOMPARE(aud_socket_set_multicast_ttl(socket, 0x104), AUD_SUCCESS);
    getsockopt(socket, IPPROTO_IP, IP_MULTICAST_TTL, &value, &length);
    QCOMPARE(value, 4);
    QCOMPARE(aud_socket_set_multicast_loopback(socket, 0), AUD_SUCCESS);
    // Starts at 1, so the 0 read back must come from the system. This option is read as a single
    // byte here.
    unsigned char loop = 1;
    socklen_t loopLength = sizeof loop;
    getsockopt(socket, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, &loopLength);
    QCOMPARE(int(loop), 0);

    QCOMPARE(aud_socket_set_recv_buffer_size(socket, 65536), AUD_SUCCESS);
    int size = 0;
    QCOMPARE(aud_socket_get_recv_buffer_size(socket, &size), AUD_SUCCESS);
    // The system may grant more than requested; Linux doubles the value for its own bookkeeping,
    // so 65536 can read back as 131072. Only a lower bound is checked.
    QVERIFY(size >= 65536);
    QCOMPARE(aud_socket_set_send_buffer_size(socket, 32768), AUD_SUCCESS);
    QCOMPARE(aud_socket_get_send_buffer_size(socket, &size), AUD_SUCCESS);
    QVERIFY(size >= 32768);

    aud_interface_t loopback;
    QCOMPARE(aud_interface_get_loopback(&loopback), AUD_SUCCESS);
    QCOMPARE(aud_socket_set_multicast_interface(socket, &loopback), AUD_SUCCESS);
    struct in_addr chosen;
    socklen_t chosenLength = sizeof chosen;
    getsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &chosen, &chosenLength);
    QCOMPARE(chosen.s_addr, kLoopback);
    QCOMPARE(aud_socket_set_multicast_interface(socket, nullptr), AUD_SUCCESS);
    aud_socket_close(&socket);
}

void TestDanteSocket::membership()
{
    aud_sockaddr_t address;
    aud_socket_t socket = boundUdp(&address);
    // Not a group: refused before any system call.
    QCOMPARE(aud_socket_add_membership(socket, inet_addr("192.168.0.1"), nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_add_membership(-1, inet_addr("239.255.255.255"), nullptr), AUD_ERR_INVALIDPARAMETER);
    aud_interface_t loopback;
    QCOMPARE(aud_interface_get_loopback(&loopback), AUD_SUCCESS);
    // Naming the loopback interface makes the join independent of the machine's routes.
    QCOMPARE(aud_socket_add_membership(socket, inet_addr("239.255.255.255"), &loopback), AUD_SUCCESS);
    // Joining the same group twice on one interface is an error, so joins and drops have to be
    // paired by the caller.
    QCOMPARE(aud_socket_add_membership(socket, inet_addr("239.255.255.255"), &loopback), AUD_ERR_ADDRINUSE);
    QCOMPARE(aud_socket_drop_membership(socket, inet_addr("239.255.255.255"), &loopback), AUD_SUCCESS);
    aud_socket_close(&socket);
}

void TestDanteSocket::waitForRead()
{
    aud_sockaddr_t firstAddress;
    aud_sockaddr_t secondAddress;
    aud_socket_t first = boundUdp(&firstAddress);
    aud_socket_t second = boundUdp(&secondAddress);
    // The array is input and output. After a time-out it is unchanged and can be used again; after
    // a success the sockets that are not ready are replaced by the invalid value, so the caller
    // has to keep its own handles and refill the array.
    aud_socket_t sockets[2] = {first, second};
    const aud_utime_t shortWait = {0, 10000};
    QCOMPARE(aud_sockets_wait_for_read(sockets, 2, &shortWait), AUD_ERR_TIMEDOUT);
    QCOMPARE(sockets[0], first);
    QCOMPARE(sockets[1], second);

    size_t size = 1;
    // The first socket sends to the second, so only the second becomes readable.
    aud_socket_sendto(first, "x", &size, &secondAddress);
    QCOMPARE(aud_sockets_wait_for_read(sockets, 2, &shortWait), AUD_SUCCESS);
    QCOMPARE(sockets[0], AUD_SOCKET_INVALID);
    QCOMPARE(sockets[1], second);
    // The one-socket form works on a copy.
    aud_socket_t mine = second;
    // The datagram has not been read, so the second socket is still ready. Waiting does not
    // consume anything.
    QCOMPARE(aud_socket_wait_for_read(mine, &shortWait), AUD_SUCCESS);
    QCOMPARE(mine, second);
    QCOMPARE(aud_socket_wait_for_read(first, &shortWait), AUD_ERR_TIMEDOUT);
    aud_socket_close(&first);
    aud_socket_close(&second);
}

void TestDanteSocket::descriptorBeyondSelectIsRefused()
{
    // A select set has room for descriptors 0 to FD_SETSIZE - 1, and setting a larger one would
    // write outside it. The number need not belong to an open socket, as the range check has to
    // come first.
    aud_socket_t sockets[1] = {FD_SETSIZE};
    const aud_utime_t none = {0, 0};
    QCOMPARE(aud_sockets_wait_for_read(sockets, 1, &none), AUD_ERR_INVALIDPARAMETER);
    // A negative entry is refused as well, so an array in which a wait has invalidated entries
    // cannot be passed again as it is.
    sockets[0] = -1;
    QCOMPARE(aud_sockets_wait_for_read(sockets, 1, &none), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_wait_for_read(FD_SETSIZE + 100, &none), AUD_ERR_INVALIDPARAMETER);
}

void TestDanteSocket::localSocketsAndStalePaths()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("server")));
    aud_sockaddr_t address;
    QCOMPARE(aud_sockaddr_init_unix(&address, path.constData()), AUD_SUCCESS);

    // A stale socket file from an earlier run.
    aud_socket_t stale = AUD_SOCKET_INVALID;
    QCOMPARE(aud_socket_bind_datagram(&stale, &address), AUD_SUCCESS);
    // Closed with the plain system call on purpose: aud_socket_close would remove the path and
    // leave nothing stale.
    close(stale); // gone without removing its path
    QVERIFY(pathExists(path.constData()));

    aud_socket_t server = AUD_SOCKET_INVALID;
    // A plain bind fails when the path exists, even if no socket uses it any more. Success here
    // means the stale socket file was cleared away first.
    QCOMPARE(aud_socket_bind_datagram(&server, &address), AUD_SUCCESS);

    aud_socket_t client = AUD_SOCKET_INVALID;
    aud_sockaddr_t clientAddress;
    // Picks a generated path, binds to it and reports it. The client needs a bound path of its
    // own, because otherwise the server would have no source address to compare below.
    QCOMPARE(aud_socket_bind_auto_datagram(&client, AUD_AF_UNIX, &clientAddress), AUD_SUCCESS);
    QVERIFY(QByteArray(clientAddress.un.path).startsWith("/tmp/s"));
    size_t size = 3;
    QCOMPARE(aud_socket_sendto(client, "arc", &size, &address), AUD_SUCCESS);
    char buffer[8];
    size = sizeof buffer;
    aud_sockaddr_t from;
    QCOMPARE(aud_socket_recvfrom(server, buffer, &size, &from), AUD_SUCCESS);
    QCOMPARE(QByteArray(buffer, int(size)), QByteArray("arc"));
    QVERIFY(aud_sockaddr_equal(&from, &clientAddress));

    // Closing removes the bound paths.
    const QByteArray clientPath(clientAddress.un.path);
    aud_socket_close(&client);
    aud_socket_close(&server);
    QVERIFY(!pathExists(path.constData()));
    QVERIFY(!pathExists(clientPath.constData()));

    // A file that is not a socket or an empty placeholder is never removed:
    // the bind fails instead.
    QFile keep(dir.filePath(QStringLiteral("keep")));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    // The content matters, since an empty file would pass for a placeholder. Closing the file
    // writes the data out before the bind looks at it.
    keep.write("data");
    keep.close();
    const QByteArray keepPath = QFile::encodeName(keep.fileName());
    aud_sockaddr_init_unix(&address, keepPath.constData());
    QCOMPARE(aud_socket_bind_datagram(&server, &address), AUD_ERR_ADDRINUSE);
    // The handle was reset by the close above, and a failed bind must not leave a half-made socket
    // in it.
    QCOMPARE(server, AUD_SOCKET_INVALID);
    QVERIFY(pathExists(keepPath.constData()));

    QCOMPARE(aud_socket_bind_auto_datagram(&client, AUD_AF_INET, nullptr), AUD_ERR_NOTSUPPORTED);
}

void TestDanteSocket::onInterface()
{
    aud_sockaddr_t serverAddress;
    aud_socket_t server = boundUdp(&serverAddress);
    aud_interface_t loopback;
    QCOMPARE(aud_interface_get_loopback(&loopback), AUD_SUCCESS);
    aud_socket_t client = AUD_SOCKET_INVALID;
    // A null interface is refused and the handle stays invalid, so the next call can use it.
    QCOMPARE(aud_socket_connect_datagram_on_interface(&client, &serverAddress, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_socket_connect_datagram_on_interface(&client, &serverAddress, &loopback), AUD_SUCCESS);
    aud_sockaddr_t local;
    aud_socket_get_name(client, &local);
    // The client's local address is that of the given interface.
    QVERIFY(aud_sockaddr_is_loopback(&local));
    size_t size = 2;
    QCOMPARE(aud_socket_send(client, "ok", &size), AUD_SUCCESS);
    char buffer[4];
    size = sizeof buffer;
    QCOMPARE(aud_socket_recv(server, buffer, &size), AUD_SUCCESS);
    // The close also resets the handle, which the next connect needs, as a handle still holding a
    // socket is refused.
    aud_socket_close(&client);

    // An interface whose address cannot be bound closes what was made.
    aud_interface_t bogus = loopback;
    aud_sockaddr_init_inet(&bogus.address, inet_addr("192.0.2.77"), 0);
    QCOMPARE(aud_socket_connect_datagram_on_interface(&client, &serverAddress, &bogus), AUD_ERR_ADDRNOTAVAIL);
    QCOMPARE(client, AUD_SOCKET_INVALID);
    aud_socket_close(&server);
}

// This test has its own main function, so it is built as a program separate from the address
// record tests.
QTEST_APPLESS_MAIN(TestDanteSocket)
#include "tst_dante_socket.moc"
