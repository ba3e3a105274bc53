// The tool log: its initial settings, output forms, thresholds, the network
// output on loopback, and the segmented send.
//
// The process runs in a network namespace of its own with only loopback up (where the
// system grants one), so what the network output meets is the same wherever the test
// runs. Every address it sends to is on loopback.

#include "DanteCapture.h"
#include "LoopbackOnly.h"

#include "dante/src/tools/dt_log.h"
#include "dante/src/tools/dt_stringbuf.h"

#include "dante/platform_shared/aud_socket.h"

#include "support/RootTests.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <syslog.h>

namespace {

// "Jan 31 23:59:59 " then the level text.
const QString kStamp = QStringLiteral("[A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d ");

// The socket binds to loopback with port 0, so the system picks a free port. The address is read
// back after the bind because it is what a test has to pass on as the destination.
struct Receiver
{
    aud_socket_t socket = AUD_SOCKET_INVALID;
    aud_sockaddr_t address;
    Receiver()
    {
        aud_sockaddr_t local;
        aud_sockaddr_init_loopback(&local, AUD_AF_INET, 0);
        aud_socket_bind_datagram(&socket, &local);
        aud_socket_get_name(socket, &address);
        // Non-blocking, so that datagrams() ends once the queue is empty instead of waiting for
        // the next arrival.
        aud_socket_set_blocking(socket, 0);
    }
    ~Receiver() { aud_socket_close(&socket); }
    // Drains the queue, so a second call returns just what has arrived since the first.
    QList<QByteArray> datagrams()
    {
        QList<QByteArray> out;
        char buffer[2048];
        // The size goes in as the capacity and comes back as the received length. It has to be
        // reset on each round, or a short datagram would shrink the room for the next one.
        size_t size = sizeof buffer;
        while (aud_socket_recv(socket, buffer, &size) == AUD_SUCCESS) {
            out << QByteArray(buffer, int(size));
            size = sizeof buffer;
        }
        return out;
    }
};

} // namespace

// The log keeps its settings for the whole process, so cleanup() has to undo what each test sets.
// Qt Test runs the slots in declaration order, which lets initialSettings() see the values the log
// starts with and not those cleanup() put back.
class TestDanteToolLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void initialSettings();
    void lowLevelsAreNotFormatted();
    void streamForms();
    void levelTexts();
    void overallThreshold();
    void stringBuffers();
    void networkOutput();
    void networkFailureIsLogged();
    void segmentedSend();
};

void TestDanteToolLog::initTestCase()
{
    // main() has already tried to enter the namespace. An empty reason means it is usable;
    // otherwise the tests are skipped, not failed.
    const std::string whyNot = LoopbackOnly::WhyNotUsable();
    if (!whyNot.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(whyNot.c_str());
}

void TestDanteToolLog::cleanup()
{
    // Back to the initial settings for the next test.
    dt_logto(DT_LOG_TO_STDERR);
    dt_log_set_stream_threshold(DT_LOG_WARNING);
    dt_log_set_socket_threshold(DT_LOG_INFO);
    // Tests hand the log streams they then close and buffers on their own stack, so both pointers
    // must be dropped before the next test logs. Qt Test also calls cleanup() after a test that
    // failed halfway.
    dt_log_set_stream(nullptr);
    dt_log_set_tempbuf(0, nullptr);
    dt_log_set_socket_interface(nullptr);
}

void TestDanteToolLog::initialSettings()
{
    // Literal numbers, so that a renumbering of the levels or output bits fails here.
    QCOMPARE(dt_logto_get(), 0x02u);
    QCOMPARE(dt_log_threshold(), 4u);
    QCOMPARE(dt_log_get_stream_threshold(), 4u);
    // The active stream follows from the output mask, while dt_log_get_stream() returns the one
    // that was set, which is still null.
    QCOMPARE(dt_log_get_stream_active(), stderr);
    QVERIFY(!dt_log_get_stream());

    DanteCapture err(stderr);
    dt_log(DT_LOG_NOTICE, "quiet %d", 3);
    dt_log(DT_LOG_ERROR, "%s failed: %d", "dnssd_init_shared", -65563);
    const QByteArray written = err.take();
    // The anchor at the start also proves that the notice, below the warning threshold, wrote
    // nothing ahead of the error.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1Error: dnssd_init_shared failed: -65563\\n$").arg(kStamp))
                 .match(QString::fromLatin1(written))
                 .hasMatch(),
             written.constData());
}

void TestDanteToolLog::lowLevelsAreNotFormatted()
{
    char scratch[32];
    // The fill shows whether the buffer was touched: an unchanged first byte means the level was
    // checked before any formatting.
    memset(scratch, 'z', sizeof scratch);
    dt_log_set_tempbuf(sizeof scratch, scratch);
    DanteCapture err(stderr);
    dt_log(DT_LOG_NOTICE, "below %s", "threshold");
    QCOMPARE(scratch[0], 'z'); // never formatted
    dt_log(DT_LOG_WARNING, "a long message cut to the temporary buffer %d", 42);
    const QByteArray written = err.take();
    // 32 bytes hold 31 characters and the terminator. The newline is added after the cut, so the
    // output still ends its line.
    QCOMPARE(QByteArray(scratch), QByteArray("a long message cut to the tempo"));
    QVERIFY2(written.endsWith("Warning: a long message cut to the tempo\n"), written.constData());
}

void TestDanteToolLog::streamForms()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // The stream gets a duplicate descriptor, so fclose() flushes and closes that one and leaves
    // the file open for reading. Both share one file offset, hence the seek before reading.
    FILE *stream = fdopen(dup(file.handle()), "w");
    dt_log_set_stream(stream);
    QCOMPARE(dt_logto_get(), 0x02u); // setting a stream changes neither mask nor threshold
    dt_logto(DT_LOG_TO_STREAM);
    QCOMPARE(dt_log_get_stream_active(), stream);
    dt_log(DT_LOG_ERROR, "ends with a newline\n");
    dt_log_str(DT_LOG_CRITICAL, "ready text");
    dt_log_str(DT_LOG_CRITICAL, "");
    dt_log(12, "beyond the table");
    fclose(stream);
    file.seek(0);
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // Three lines and the empty rest after the last newline. The empty text wrote no line, and the
    // text that brought its own newline did not get a second one.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(QRegularExpression(QStringLiteral("^%1Error: ends with a newline$").arg(kStamp)).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY(lines[1].endsWith(QStringLiteral(" Critical error: ready text")));
    QVERIFY(lines[2].endsWith(QStringLiteral(" Undefined error: beyond the table")));
    QCOMPARE(lines[3], QString());

    dt_logto(DT_LOG_TO_STDOUT);
    QCOMPARE(dt_log_get_stream_active(), stdout);
    dt_logto(0);
    QVERIFY(!dt_log_get_stream_active());
}

void TestDanteToolLog::levelTexts()
{
    QCOMPARE(QByteArray(dt_loglevel_to_str(0)), QByteArray("No error"));
    QCOMPARE(QByteArray(dt_loglevel_to_str(DT_LOG_FATAL)), QByteArray("Fatal error"));
    QCOMPARE(QByteArray(dt_loglevel_to_str(12)), QByteArray("Undefined error"));
    // Syslog priorities fall as severity rises while the log's levels grow with it, so the levels
    // go through a table.
    QCOMPARE(k_log_syslog[DT_LOG_UNDEFINED], LOG_ERR);
    QCOMPARE(k_log_syslog[DT_LOG_FATAL], LOG_ALERT);
    QCOMPARE(k_log_syslog[DT_LOG_DEBUG], LOG_DEBUG);
}

void TestDanteToolLog::overallThreshold()
{
    dt_logto(DT_LOG_TO_STDERR | DT_LOG_TO_SYSLOG);
    // The overall threshold is the lowest one among the selected outputs. Syslog has no threshold
    // of its own and brings it down to 0.
    QCOMPARE(dt_log_threshold(), 0u);
    dt_logto(DT_LOG_TO_STDERR);
    QCOMPARE(dt_log_threshold(), 4u);
    dt_logto(0);
    // With no output selected the result is 8, above the levels used here.
    QCOMPARE(dt_log_threshold(), 8u);
    dt_logto(DT_LOG_TO_STDOUT);
    dt_log_set_stream_threshold(DT_LOG_DEBUG);
    QCOMPARE(dt_log_threshold(), 1u);
    dt_log_set_stream_threshold(DT_LOG_ERROR);
    dt_log_set_socket_threshold(DT_LOG_INFO);
    QCOMPARE(dt_log_threshold(), 5u); // the network bit is off
    dt_logto(DT_LOG_TO_STDOUT | DT_LOG_TO_SOCKET);
    // The stream takes 5 and up, the network 2 and up, so the lower one, 2, decides.
    QCOMPARE(dt_log_threshold(), 2u);
    dt_logto(0x08); // selects nothing
    QCOMPARE(dt_log_threshold(), 8u);
}

void TestDanteToolLog::stringBuffers()
{
    dt_stringbuf_t *buf = nullptr;
    QCOMPARE(dt_stringbuf_new(&buf, 4), AUD_SUCCESS);
    dt_stringbuf_append_str(buf, "routing ");
    dt_stringbuf_append_str(buf, "table");
    DanteCapture err(stderr);
    dt_log_strbuf(DT_LOG_WARNING, buf);
    dt_log_strbuf(DT_LOG_NOTICE, buf);
    dt_log_strbuf(DT_LOG_WARNING, nullptr);
    char scratch[8];
    dt_log_set_tempbuf(sizeof scratch, scratch);
    dt_log_strbuf(DT_LOG_WARNING, buf);
    const QStringList lines = QString::fromLatin1(err.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The notice is below the threshold and the null buffer has no text, so two of the four calls
    // write a line.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral("Warning: routing table")));
    // The temporary buffer limits ready text too: 8 bytes leave 7 characters, "routing".
    QVERIFY(lines[1].endsWith(QStringLiteral("Warning: routing")));
    dt_stringbuf_free(buf);
}

void TestDanteToolLog::networkOutput()
{
    Receiver receiver;
    dt_log_set_socket_addr(&receiver.address);
    dt_log_set_socket_interface("lo");
    dt_logto(DT_LOG_TO_SOCKET);
    QCOMPARE(dt_log_threshold(), 2u);
    dt_log(DT_LOG_INFO, "browse %s", "started");
    dt_log(DT_LOG_DEBUG, "below the network threshold");
    // A datagram carries the level's letter, a space, the text and the terminator, without a time
    // stamp: 16 characters and one zero byte. The explicit length keeps that zero in the
    // comparison.
    QCOMPARE(receiver.datagrams(), QList<QByteArray>({QByteArray("I browse started", 17)}));

    // Cut to 4095 characters; with the terminator 4096 bytes in three datagrams.
    const QByteArray longText(5000, 'n');
    dt_log(DT_LOG_WARNING, "%s", longText.constData());
    const QList<QByteArray> datagrams = receiver.datagrams();
    QCOMPARE(datagrams.size(), 3);
    QCOMPARE(datagrams[0].size(), 1458);
    QCOMPARE(datagrams[1].size(), 1458);
    // 4096 - 2 * 1458 = 1180. The "W " prefix counts towards the 4095 characters, which leaves
    // 4093 of the text.
    QCOMPARE(datagrams[2].size(), 1180);
    QVERIFY(datagrams[0].startsWith("W nnn"));
    QCOMPARE(datagrams[2].right(1), QByteArray(1, '\0'));

    dt_logto(DT_LOG_TO_STDERR); // closes the socket
    DanteCapture err(stderr);
    dt_log(DT_LOG_WARNING, "local only");
    // Taken just to keep the message off the real stderr.
    err.take();
    QVERIFY(receiver.datagrams().isEmpty());
}

void TestDanteToolLog::networkFailureIsLogged()
{
    aud_sockaddr_t broadcast;
    // The system refuses a send to a broadcast address from a socket without broadcast permission,
    // which gives a failure that needs no outside host.
    aud_sockaddr_init_inet(&broadcast, LoopbackOnly::Broadcast(), 9);
    dt_log_set_socket_addr(&broadcast);
    QTemporaryFile file;
    QVERIFY(file.open());
    FILE *stream = fdopen(dup(file.handle()), "w");
    dt_log_set_stream(stream);
    dt_logto(DT_LOG_TO_SOCKET | DT_LOG_TO_STREAM);
    // The failure is reported as a notice, which the initial warning threshold would drop.
    dt_log_set_stream_threshold(DT_LOG_NOTICE);
    dt_log(DT_LOG_ERROR, "refused");
    fclose(stream);
    file.seek(0);
    const QByteArray written = file.readAll();
    QVERIFY2(written.contains("Error: refused\n"), written.constData());
    QVERIFY2(written.contains("Notice: log_socket: network logging failed: ACCES (16)\n"), written.constData());
}

void TestDanteToolLog::segmentedSend()
{
    Receiver receiver;
    aud_socket_t socket = AUD_SOCKET_INVALID;
    QCOMPARE(aud_socket_init_datagram(&socket, AUD_AF_INET), AUD_SUCCESS);
    const QByteArray data(1000, 's');
    size_t length = size_t(data.size());
    // 1000 bytes in segments of 300 make 300, 300, 300 and 100. The length goes in as the size of
    // the data and comes back as the bytes sent.
    QCOMPARE(dt_sendto_segments(socket, data.constData(), &length, &receiver.address, 300), AUD_SUCCESS);
    QCOMPARE(length, size_t(1000));
    const QList<QByteArray> datagrams = receiver.datagrams();
    QCOMPARE(datagrams.size(), 4);
    QCOMPARE(datagrams.last().size(), 100);
    // A segment size of zero could never advance through the data and is refused.
    QCOMPARE(dt_sendto_segments(socket, data.constData(), &length, &receiver.address, 0), AUD_ERR_INVALIDPARAMETER);

    aud_sockaddr_t broadcast;
    aud_sockaddr_init_inet(&broadcast, LoopbackOnly::Broadcast(), 9);
    length = size_t(data.size());
    QCOMPARE(dt_sendto_segments(socket, data.constData(), &length, &broadcast, 300), AUD_ERR_ACCES);
    // The first segment already failed, so the count of bytes sent is zero.
    QCOMPARE(length, size_t(0));
    aud_socket_close(&socket);
}

// Written out in place of Qt's main macro, because the namespace has to be entered before the
// tests start.
int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    LoopbackOnly::Enter();
    TestDanteToolLog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dante_tool_log.moc"
