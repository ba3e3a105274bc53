// The levelled log: thresholds per sink, timestamps, the format buffer, level
// names, and the network sink's datagrams and failures on loopback.
//
// The process runs in a network namespace of its own with only loopback up (where the
// system grants one), so what the network sink meets is the same wherever the test
// runs: in a namespace of a container, or one whose loopback is down, as well as on a
// desktop. Every address it sends to is on loopback.

#include "DanteCapture.h"
#include "LoopbackOnly.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"

#include "support/RootTests.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <unistd.h>

namespace {

// One call of the custom sink, with its texts copied, because the log uses its format buffer again
// for the next line.
struct CustomLine
{
    QByteArray timestamp;
    unsigned level;
    QByteArray text;
};

// Global so that the sink function can reach it without a context pointer. init() empties it
// before each test, so the sizes checked below count from zero.
QList<CustomLine> g_custom;

// Deletes the log also when a failed check leaves the test early.
struct LogHolder
{
    // Made together with the holder and owned by it. Tests keep a plain pointer beside it, valid
    // until the holder goes out of scope.
    aud_log_t *log = aud_log_new();
    ~LogHolder() { aud_log_delete(log); }
};

// Takes the text by its length rather than by a terminator. A null timestamp becomes a null byte
// array, which lets a test tell "no timestamp" from an empty one.
void customSink(aud_log_t *, const char *timestamp, aud_loglevel_t level, const char *text, size_t length)
{
    g_custom.append({timestamp ? QByteArray(timestamp) : QByteArray(), level, QByteArray(text, int(length))});
}

// A loopback UDP receiver for the network sink.
struct Receiver
{
    aud_socket_t socket = AUD_SOCKET_INVALID;
    aud_sockaddr_t address;
    Receiver()
    {
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        // The real port is then read back into address, which is where the log is told to send.
        aud_sockaddr_t local;
        aud_sockaddr_init_loopback(&local, AUD_AF_INET, 0);
        aud_socket_bind_datagram(&socket, &local);
        aud_socket_get_name(socket, &address);
        // Needed by datagrams(), which reads until nothing is left; a blocking socket would wait
        // there for ever.
        aud_socket_set_blocking(socket, 0);
    }
    ~Receiver() { aud_socket_close(&socket); }
    // Returns what has arrived since the last call and leaves the queue empty. On loopback a
    // datagram is queued by the time the send returns, so no waiting is needed after aud_log().
    QList<QByteArray> datagrams()
    {
        QList<QByteArray> out;
        // Larger than the 1458 bytes expected of the longest datagram, so nothing is cut on
        // receipt.
        char buffer[2048];
        size_t size = sizeof buffer;
        while (aud_socket_recv(socket, buffer, &size) == AUD_SUCCESS) {
            out << QByteArray(buffer, int(size));
            // The size goes in as room and comes back as length. Without the reset a short
            // datagram would shrink the room for the next one.
            size = sizeof buffer;
        }
        return out;
    }
};

} // namespace

// Every test makes its own log, so thresholds, buffers and endpoints do not carry over from one to
// the next; g_custom is the state they share.
class TestDanteLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { g_custom.clear(); }
    void newLogIsSilent();
    void levelZeroPassesEveryThreshold();
    void stderrThreshold();
    void maximumFollowsThresholds();
    void streamLines();
    void customSinkAndTimestamps();
    void externalBufferCutsLines();
    void bufferSizes();
    void levelNames_data();
    void levelNames();
    void networkDatagrams();
    void networkTimestamp();
    void networkToTwoEndpoints();
    void networkNotSocketDisablesEndpoint();
    void networkSendFailureIsLogged();
};

// An empty reason means loopback can be used. The string is kept in a variable so that the pointer
// passed to the skip stays valid.
void TestDanteLog::initTestCase()
{
    const std::string whyNot = LoopbackOnly::WhyNotUsable();
    if (!whyNot.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(whyNot.c_str());
}

// A new log has threshold 0 on every sink, and a sink takes a line only when its level is not
// above the threshold. Even a critical line is therefore dropped until a threshold is raised.
void TestDanteLog::newLogIsSilent()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    QVERIFY(log);
    QCOMPARE(QByteArray(aud_log_get_name(log)), QByteArray(""));
    // One bit per sink, so three sinks start with timestamps on. The custom and network sinks are
    // not among them.
    QCOMPARE(log->timestamp_mask, 0x0eu);
    for (unsigned sink = 0; sink < AUD_NUM_LOG_SINKS; ++sink)
        QCOMPARE(aud_log_threshold(log, sink), 0u);
    // Set so that the silence comes from the threshold and not from a missing function.
    aud_log_set_custom_fn(log, customSink);
    DanteCapture out(stdout);
    DanteCapture err(stderr);
    aud_log(log, AUD_LOGLEVEL_CRITICAL, "dropped %d", 1);
    aud_log_str(log, AUD_LOGLEVEL_CRITICAL, "dropped");
    QVERIFY(out.take().isEmpty());
    QVERIFY(err.take().isEmpty());
    QVERIFY(g_custom.isEmpty());
    QVERIFY(!log->buf); // nothing formatted
    // A null log is accepted, even with level 0, which would pass any threshold.
    aud_log(nullptr, 0, "no log");
    aud_log_set_name(log, "dante");
    QCOMPARE(QByteArray(aud_log_get_name(log)), QByteArray("dante"));
    aud_log_delete(nullptr);
}

// Level 0 is not above a threshold of 0, so such a line reaches every sink of a fresh log. Each
// file sink adds the level name and a newline, while the custom sink receives the bare text.
void TestDanteLog::levelZeroPassesEveryThreshold()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_custom_fn(log, customSink);
    // Without timestamps the complete lines are known in advance and can be compared exactly.
    aud_log_set_all_timestamping(log, AUD_FALSE);
    QTemporaryFile streamFile;
    QVERIFY(streamFile.open());
    // The stream gets a duplicate descriptor, so closing it leaves the temporary file open for
    // reading.
    FILE *stream = fdopen(dup(streamFile.handle()), "w");
    aud_log_set_stream(log, stream);
    QCOMPARE(aud_log_stream(log), stream);
    DanteCapture out(stdout);
    DanteCapture err(stderr);
    aud_log(log, AUD_LOGLEVEL_NONE, "every %s", "sink");
    QCOMPARE(out.take(), QByteArray("None every sink\n"));
    QCOMPARE(err.take(), QByteArray("None every sink\n"));
    // Closing flushes the stream; before that the line may still sit in its buffer. Both
    // descriptors share one file position, now at the end, hence the seek before reading.
    fclose(stream);
    streamFile.seek(0);
    QCOMPARE(streamFile.readAll(), QByteArray("None every sink\n"));
    QCOMPARE(g_custom.size(), 1);
    QCOMPARE(g_custom.first().text, QByteArray("every sink"));
}

void TestDanteLog::stderrThreshold()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_threshold(log, AUD_LOG_SINK_STDERR, AUD_LOGLEVEL_NOTICE);
    // The highest threshold of all sinks, here Notice with the value 4. Info is 5 and so falls
    // above it.
    QCOMPARE(log->max_threshold, 4u);
    DanteCapture out(stdout);
    DanteCapture err(stderr);
    aud_log(log, AUD_LOGLEVEL_NOTICE, "%s: device %d", "conmon_client", 7);
    aud_log(log, AUD_LOGLEVEL_INFO, "too chatty");
    QVERIFY(out.take().isEmpty());
    // The line carries the current time, so a pattern is matched instead of a fixed text. The day
    // may be padded with a space, as in "Jan  3", which the pattern allows for.
    const QByteArray line = err.take();
    // "Jan 31 23:59:59 Notice conmon_client: device 7\n"
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d Notice "
                                               "conmon_client: device 7\\n$"))
                 .match(QString::fromLatin1(line))
                 .hasMatch(),
             line.constData());
}

// The maximum is worked out again on every change, not just raised. Taking stderr from 5 to 0 lets
// it fall to the 3 of the custom sink, and clearing that one brings it to 0.
void TestDanteLog::maximumFollowsThresholds()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_threshold(log, AUD_LOG_SINK_STDERR, 5);
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, 3);
    QCOMPARE(log->max_threshold, 5u);
    aud_log_set_threshold(log, AUD_LOG_SINK_STDERR, 0);
    QCOMPARE(log->max_threshold, 3u);
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, 0);
    QCOMPARE(log->max_threshold, 0u);
    aud_log_set_all_thresholds(log, 6);
    QCOMPARE(log->max_threshold, 6u);
    QCOMPARE(aud_log_threshold(log, AUD_LOG_SINK_SYSLOG), 6u);
    // Must change nothing: had the 7 been stored, the maximum would have risen above 6.
    aud_log_set_threshold(log, 9, 7); // no such sink
    QCOMPARE(log->max_threshold, 6u);
    aud_log_set_timestamping(log, AUD_LOG_SINK_STDERR, AUD_FALSE);
    // 0x0e without the stderr bit 0x04 leaves 0x0a.
    QCOMPARE(log->timestamp_mask, 0x0au);
    aud_log_set_all_timestamping(log, AUD_TRUE);
    QCOMPARE(log->timestamp_mask, 0x3fu);
}

// Four lines are logged and two come out. A text that already ends in a newline gets no second
// one, an empty text writes nothing at all, not even the level name, and level 12 lies above the
// threshold.
void TestDanteLog::streamLines()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_timestamping(log, AUD_LOG_SINK_STDOUT, AUD_FALSE);
    aud_log_set_threshold(log, AUD_LOG_SINK_STDOUT, AUD_LOGLEVEL_VERBOSE);
    DanteCapture out(stdout);
    aud_log(log, AUD_LOGLEVEL_ERROR, "ends with a newline\n");
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s", "");
    aud_log_str(log, AUD_LOGLEVEL_VERBOSE, "ready text");
    aud_log(log, 12, "beyond the names");
    QCOMPARE(out.take(), QByteArray("Error ends with a newline\nVerbose ready text\n"));
}

void TestDanteLog::customSinkAndTimestamps()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_custom_fn(log, customSink);
    // The log hands back the pointer it was given; what it points to plays no part here.
    int context = 0;
    aud_log_set_custom_context(log, &context);
    QCOMPARE(aud_log_get_custom_context(log), static_cast<void *>(&context));
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, AUD_LOGLEVEL_INFO);

    aud_log(log, AUD_LOGLEVEL_INFO, "plain");
    QCOMPARE(g_custom.size(), 1);
    QVERIFY(g_custom.last().timestamp.isNull()); // the custom bit is off by default
    QCOMPARE(g_custom.last().level, 5u);

    aud_log_set_timestamping(log, AUD_LOG_SINK_CUSTOM, AUD_TRUE);
    // A fixed time makes the stamp predictable, where aud_log() would use the present moment.
    const aud_utime_t when = {1700000000, 0};
    aud_log_timestamp(log, AUD_LOGLEVEL_WARNING, &when, "at %d", 1);
    char expected[AUD_CTIME_BUFSIZE];
    aud_utime_ctime(&when, expected);
    // A ctime text begins with the weekday and ends with the year. Skipping 4 characters and
    // taking 15 leaves month, day and time: in UTC, "Tue Nov 14 22:13:20 2023" becomes "Nov 14
    // 22:13:20".
    QCOMPARE(g_custom.last().timestamp, QByteArray(expected + 4, 15));
    QCOMPARE(g_custom.last().text, QByteArray("at 1"));
    aud_log_str_timestamp(log, AUD_LOGLEVEL_WARNING, &when, "ready");
    QCOMPARE(g_custom.last().timestamp, QByteArray(expected + 4, 15));
    aud_log(log, AUD_LOGLEVEL_DEBUG, "above the threshold");
    // "plain", "at 1" and "ready"; the debug line has level 6 against a threshold of 5.
    QCOMPARE(g_custom.size(), 3);
}

// With a caller's buffer the log works within its size and cuts longer lines. Without one it
// allocates its own when the first line needs it.
void TestDanteLog::externalBufferCutsLines()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_custom_fn(log, customSink);
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, AUD_LOGLEVEL_INFO);
    char buffer[64];
    aud_log_set_external_buf(log, buffer, sizeof buffer);
    const QByteArray hundred(100, 'c');
    aud_log(log, AUD_LOGLEVEL_INFO, "%s", hundred.constData());
    // 64 bytes hold 63 characters and the terminator.
    QCOMPARE(g_custom.last().text, QByteArray(63, 'c'));
    // The log cannot resize memory that belongs to the caller, so a new size is refused while that
    // buffer is in use.
    QCOMPARE(aud_log_set_bufsize(log, 128), AUD_ERR_INVALIDSTATE);
    // Dropping the external buffer: the next line allocates the default one.
    aud_log_set_external_buf(log, nullptr, 0);
    QVERIFY(!log->buf);
    aud_log(log, AUD_LOGLEVEL_INFO, "%s", hundred.constData());
    QCOMPARE(g_custom.last().text, hundred);
    // Setting null with size 0 also clears the old size, so the default applies and all 100
    // characters fit.
    QCOMPARE(log->bufsize, size_t(AUD_LOG_DEFAULT_BUFSIZE));
    // Deleting the log never frees the caller's buffer.
}

void TestDanteLog::bufferSizes()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    // Allocates at once, unlike a log left at its default, which has no buffer until a line is
    // formatted.
    QCOMPARE(aud_log_set_bufsize(log, 32), AUD_SUCCESS);
    char *first = log->buf;
    QCOMPARE(log->bufsize, size_t(32));
    QCOMPARE(aud_log_set_bufsize(log, 16), AUD_SUCCESS); // only the size in use shrinks
    QCOMPARE(log->buf, first);
    QCOMPARE(log->bufsize, size_t(16));
    // Larger than the 32 bytes allocated at first, so the buffer may move; the earlier pointer is
    // not compared any more.
    QCOMPARE(aud_log_set_bufsize(log, 256), AUD_SUCCESS);
    QCOMPARE(log->bufsize, size_t(256));
    aud_log_set_custom_fn(log, customSink);
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, 1);
    aud_log(log, 1, "%s", QByteArray(300, 'q').constData());
    // 256 bytes less the terminator: 45 of the 300 characters are lost.
    QCOMPARE(g_custom.last().text.size(), 255);
    // Size 0 releases the buffer and puts the log back to having none.
    QCOMPARE(aud_log_set_bufsize(log, 0), AUD_SUCCESS);
    QVERIFY(!log->buf);
}

// Levels run from 0 to 7. Names match in any case and digits are read as numbers. Whatever fits
// neither gives 8, one past the last level, so a caller can detect it with a single comparison.
void TestDanteLog::levelNames_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<unsigned>("level");
    QTest::newRow("name in lower case") << QByteArray("warning") << 3u;
    QTest::newRow("name in capitals") << QByteArray("DEBUG") << 6u;
    QTest::newRow("None") << QByteArray("None") << 0u;
    QTest::newRow("number") << QByteArray("7") << 7u;
    QTest::newRow("number out of range") << QByteArray("9") << 8u;
    QTest::newRow("unknown word") << QByteArray("loud") << 8u;
}

void TestDanteLog::levelNames()
{
    QFETCH(QByteArray, text);
    // Compares the result with the "level" column of the current row. The checks below do not
    // depend on the row and simply repeat.
    QTEST(aud_loglevel_from_string(text.constData()), "level");
    QCOMPARE(QByteArray(aud_loglevel_to_string(12)), QByteArray("Undef"));
    QCOMPARE(QByteArray(aud_loglevel_to_string(AUD_LOGLEVEL_VERBOSE)), QByteArray("Verbose"));
    QCOMPARE(QByteArray(AUD_LOGLEVEL_STRINGS[AUD_LOGLEVEL_CRITICAL]), QByteArray("Critical"));
}

// A long line is split over several datagrams. The first holds a 3-byte prefix and 1455
// characters, the second 1458 characters and the third the remaining 87, together the 3000 that
// were logged.
void TestDanteLog::networkDatagrams()
{
    Receiver receiver;
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_sockaddr(log, &receiver.address);
    QVERIFY(aud_sockaddr_equal(aud_log_sockaddr(log), &receiver.address));
    aud_log_set_threshold(log, AUD_LOG_SINK_NETWORK, AUD_LOGLEVEL_NOTICE);
    // A running alphabet instead of one repeated letter, so that a piece lost or sent twice at a
    // boundary would show.
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text.append(char('a' + i % 26));
    aud_log(log, AUD_LOGLEVEL_NOTICE, "%s", text.constData());
    const QList<QByteArray> datagrams = receiver.datagrams();
    QCOMPARE(datagrams.size(), 3);
    QCOMPARE(datagrams[0].size(), 1458);
    // The prefix is the first letter of the level name between two spaces. It stands in the first
    // datagram only; the others continue the text directly.
    QCOMPARE(datagrams[0].left(3), QByteArray(" N "));
    QCOMPARE(datagrams[0].mid(3), text.left(1455));
    QCOMPARE(datagrams[1], text.mid(1455, 1458));
    QCOMPARE(datagrams[2], text.mid(1455 + 1458));
    QCOMPARE(datagrams[2].size(), 87);

    // Clearing the address closes the endpoint.
    aud_log_set_sockaddr(log, nullptr);
    QCOMPARE(log->endpoints[0].socket, AUD_SOCKET_INVALID);
    aud_log(log, AUD_LOGLEVEL_NOTICE, "nowhere");
    QVERIFY(receiver.datagrams().isEmpty());
}

// A timestamp takes 15 characters in front of the 3-byte prefix, so the first datagram has room
// for 1458 - 18 = 1440 characters of text.
void TestDanteLog::networkTimestamp()
{
    Receiver receiver;
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_sockaddr(log, &receiver.address);
    aud_log_set_threshold(log, AUD_LOG_SINK_NETWORK, AUD_LOGLEVEL_NOTICE);
    aud_log_set_timestamping(log, AUD_LOG_SINK_NETWORK, AUD_TRUE);
    const QByteArray text(3000, 't');
    aud_log(log, AUD_LOGLEVEL_WARNING, "%s", text.constData());
    const QList<QByteArray> datagrams = receiver.datagrams();
    QCOMPARE(datagrams.size(), 3);
    QCOMPARE(datagrams[0].size(), 1458);
    QCOMPARE(datagrams[0].mid(15, 3), QByteArray(" W "));
    QCOMPARE(datagrams[0].mid(18), text.left(1440));
}

// One log sends the same line to two receivers. The functions without "by_endpoint" in their name
// work on endpoint 0, as networkDatagrams() shows for the address.
void TestDanteLog::networkToTwoEndpoints()
{
    Receiver first;
    Receiver second;
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_interface_t loopback;
    QCOMPARE(aud_interface_get_loopback(&loopback), AUD_SUCCESS);
    // Set before the endpoint has an address. The destination is not a multicast one, so the line
    // must arrive as usual.
    aud_log_set_multicast_interface_by_endpoint(log, &loopback, 1);
    aud_log_set_sockaddr_by_endpoint(log, &first.address, 0);
    aud_log_set_sockaddr_by_endpoint(log, &second.address, 1);
    QVERIFY(aud_sockaddr_equal(aud_log_sockaddr_by_endpoint(log, 1), &second.address));
    aud_log_set_threshold(log, AUD_LOG_SINK_NETWORK, AUD_LOGLEVEL_ERROR);
    aud_log(log, AUD_LOGLEVEL_ERROR, "both");
    QCOMPARE(first.datagrams(), QList<QByteArray>({" E both"}));
    QCOMPARE(second.datagrams(), QList<QByteArray>({" E both"}));
    aud_log_set_multicast_interface(log, nullptr);
}

// A descriptor that is no socket cannot recover, so the log switches that endpoint off and reports
// it through its other sinks. Both endpoints point at the same receiver, which shows that endpoint
// 1 goes on working.
void TestDanteLog::networkNotSocketDisablesEndpoint()
{
    Receiver receiver;
    LogHolder holder;
    aud_log_t *log = holder.log;
    aud_log_set_sockaddr_by_endpoint(log, &receiver.address, 1);
    aud_log_set_custom_fn(log, customSink);
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, AUD_LOGLEVEL_ERROR);
    aud_log_set_threshold(log, AUD_LOG_SINK_NETWORK, AUD_LOGLEVEL_ERROR);
    // Endpoint 0 gets a descriptor that is not a socket.
    int pipeFds[2];
    QCOMPARE(pipe(pipeFds), 0);
    aud_log_set_sockaddr_by_endpoint(log, &receiver.address, 0);
    // The log's own socket is closed before its field is overwritten, otherwise the descriptor
    // would be lost.
    aud_socket_close(&log->endpoints[0].socket);
    log->endpoints[0].socket = pipeFds[0];
    aud_log(log, AUD_LOGLEVEL_ERROR, "first");
    QCOMPARE(log->endpoints[0].socket, AUD_SOCKET_INVALID);
    // The destination is cleared along with the socket, so the endpoint counts as not configured.
    QCOMPARE(int(log->endpoints[0].destination.sa.family), 0);
    // Built at run time because the report names the descriptor, whose number differs from run to
    // run.
    const QByteArray expected = QStringLiteral("aud_log: bad network logging socket %1 - network logging disabled: "
                                               "NOTSOCK (42)")
                                    .arg(pipeFds[0])
                                    .toLatin1();
    bool reported = false;
    // Searched by level and text instead of position, so the test does not depend on whether the
    // report or the line itself comes first.
    for (const CustomLine &line : g_custom)
        reported = reported || (line.level == 2 && line.text == expected);
    QVERIFY(reported);
    // The other endpoint still got the line (and the report).
    QVERIFY(receiver.datagrams().contains(" E first"));
    close(pipeFds[1]);
}

// Counterpart of the test above: a refused send may succeed later, so the log reports it but
// leaves the endpoint alone.
void TestDanteLog::networkSendFailureIsLogged()
{
    LogHolder holder;
    aud_log_t *log = holder.log;
    // Loopback's broadcast address without permission to broadcast: the system
    // refuses the send (EACCES) wherever loopback is up, and nothing leaves the machine.
    aud_sockaddr_t broadcast;
    aud_sockaddr_init_inet(&broadcast, LoopbackOnly::Broadcast(), 9);
    aud_log_set_sockaddr(log, &broadcast);
    // Remembered before the send, both for the expected report and to show at the end that the
    // socket is still the same.
    const aud_socket_t socket = log->endpoints[0].socket;
    aud_log_set_custom_fn(log, customSink);
    // Notice and not Error, because the report has level 4 and would otherwise be dropped before
    // reaching the custom sink.
    aud_log_set_threshold(log, AUD_LOG_SINK_CUSTOM, AUD_LOGLEVEL_NOTICE);
    aud_log_set_threshold(log, AUD_LOG_SINK_NETWORK, AUD_LOGLEVEL_NOTICE);
    aud_log(log, AUD_LOGLEVEL_ERROR, "refused");
    // The network sink runs before the custom one, so the report comes first.
    QCOMPARE(g_custom.size(), 2);
    // Two entries in all: the report concerns the network sink, but it does not lead to a further
    // report about itself.
    QCOMPARE(g_custom[1].text, QByteArray("refused"));
    QCOMPARE(g_custom[0].level, 4u);
    // The length of 16 is that of the IPv4 socket address; the datagram " E refused" would have 10
    // bytes.
    QCOMPARE(g_custom[0].text, QStringLiteral("aud_log: network logging to 127.255.255.255:9 (len=16) (fd %1) "
                                              "failed: ACCES (16)")
                                   .arg(socket)
                                   .toLatin1());
    // The endpoint keeps its socket for later lines.
    QCOMPARE(log->endpoints[0].socket, socket);
}

// Whether loopback can be used is not decided here but in initTestCase(), so a system that does
// not allow it gets a skip with a reason.
int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    LoopbackOnly::Enter();
    TestDanteLog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dante_log.moc"
