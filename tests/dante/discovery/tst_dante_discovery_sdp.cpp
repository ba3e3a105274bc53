// Reading SAP announcements and their SDP text: the header checks, line
// splitting, the order the line table enforces, each line handler, and the
// stream fields an AES67 receiver needs.

#include "dante/DanteCapture.h"
#include "dante/platform_shared/aud_sockaddr.h"
#include "dante/src/discovery/dante_sdp.h"

#include <QtTest>

#include <cstring>

// Feeds hand-built SAP datagrams to get_sdp_parsed_structure and checks the status, the text
// printed to stdout and the filled descriptor. Header and PayloadType supply the envelope, ReadSdp
// puts them before a piece of SDP text, and ReadDatagram makes the call and gathers the outcome in
// a Read. Two kinds of refusal are kept apart: a bad envelope gives AUD_ERR_INVALIDDATA with a
// printed message, bad text gives AUD_ERR_NOTSUPPORTED in silence. lineSplitting goes around the
// envelope and drives the line cursor directly.
Q_DECLARE_METATYPE(aud_error_t)

namespace {

// Lays out the eight fixed bytes high byte first: hash 0x1234 goes out as 12 34, source 0x0a000001
// as 0a 00 00 01. Flags 0x20 put 1 in the three version bits at the top. A test overrides the
// argument it is about, so the defaults must stay a header the reader accepts.
QByteArray Header(uint8_t flags = 0x20, uint8_t authWords = 0, uint16_t hash = 0x1234, uint32_t source = 0x0a000001)
{
    QByteArray header;
    header.append(char(flags));
    header.append(char(authWords));
    header.append(char(hash >> 8));
    header.append(char(hash & 0xff));
    header.append(char(source >> 24));
    header.append(char((source >> 16) & 0xff));
    header.append(char((source >> 8) & 0xff));
    header.append(char(source & 0xff));
    header.append(QByteArray(4 * authWords, '\x5a'));
    return header;
}

QByteArray PayloadType()
{
    // The length is spelled out because the one-argument constructor stops at the NUL: 15
    // characters and the terminator make 16 bytes.
    return QByteArray("application/sdp", 16); // with its NUL
}

const QByteArray kSession = "v=0\r\n"
                            "o=- 1311738121 1311738121 IN IP4 192.168.1.10\r\n"
                            "s=Stage left\r\n"
                            "c=IN IP4 239.69.1.2/32\r\n"
                            "t=0 0\r\n"
                            "a=keywds:Dante\r\n"
                            "m=audio 5004 RTP/AVP 97\r\n"
                            "i=2 channels: Left, Right\r\n"
                            "a=recvonly\r\n"
                            "a=rtpmap:97 L24/48000/2\r\n"
                            "a=ptime:1\r\n"
                            "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:0\r\n"
                            "a=mediaclk:direct=142820596\r\n";

struct Read
{
    aud_error_t result = AUD_ERR_NOTINITIALISED;
    sdp_parsed_structure_t parsed;
    QByteArray printed;
};

Read ReadDatagram(const QByteArray &bytes)
{
    Read read;
    memset(&read.parsed, 0, sizeof read.parsed);
    // The parser takes a writable pointer. Calling data() on this non-const copy detaches it from
    // the shared bytes, so a write during parsing can't alter kSession or a row of test data.
    QByteArray copy = bytes;
    DanteCapture capture(stdout);
    read.result = get_sdp_parsed_structure(reinterpret_cast<uint8_t *>(copy.data()), static_cast<size_t>(copy.size()),
                                           &read.parsed);
    read.printed = capture.take();
    return read;
}

Read ReadSdp(const QByteArray &text)
{
    return ReadDatagram(Header() + PayloadType() + text);
}

uint32_t Ipv4(const char *text)
{
    uint32_t address = 0;
    aud_inet_aton(text, &address);
    return address;
}

} // namespace

// A slot with the _data suffix fills the rows for the slot of the same name; QFETCH there must
// repeat the column name and type given to addColumn.
class TestDanteDiscoverySdp : public QObject
{
    Q_OBJECT

private slots:
    void wholeAnnouncement();
    void badHeaders_data();
    void badHeaders();
    void authenticationIsSkipped();
    void deletionMessage();
    void textFailures_data();
    void textFailures();
    void lineEnds_data();
    void lineEnds();
    void lineOutOfOrderEndsReadingWithSuccess();
    void connection_data();
    void connection();
    void videoStreamIsSkipped();
    void rtpmapRefusals_data();
    void rtpmapRefusals();
    void refclk_data();
    void refclk();
    void keywords_data();
    void keywords();
    void packetTime_data();
    void packetTime();
    void lineSplitting();
};

void TestDanteDiscoverySdp::wholeAnnouncement()
{
    const Read read = ReadSdp(kSession);
    QCOMPARE(read.result, AUD_SUCCESS);
    QVERIFY(read.printed.isEmpty());
    const dante_sdp_descriptor_t &sdp = read.parsed.sdp;
    QCOMPARE(int(read.parsed.message_type), int(SAP_MESSAGE_ANNOUNCEMENT));
    QCOMPARE(read.parsed.message_id_hash, uint16_t(0x1234));
    QCOMPARE(dante_sdp_get_session_id(&sdp), Q_UINT64_C(1311738121));
    QCOMPARE(dante_sdp_get_origin_addr(&sdp), Ipv4("192.168.1.10"));
    QCOMPARE(QByteArray(dante_sdp_get_origin_username(&sdp)), QByteArray("-"));
    QCOMPARE(QByteArray(dante_sdp_get_session_name(&sdp)), QByteArray("Stage left"));
    QCOMPARE(dante_sdp_get_session_conn_addr(&sdp), Ipv4("239.69.1.2"));
    // The connection line ends in /32 with no second number, so 32 is the TTL and the address
    // count falls back to 1.
    QCOMPARE(int(sdp.ttl), 32);
    QCOMPARE(int(sdp.num_addrs), 1);
    QCOMPARE(int(dante_sdp_source_is_dante(&sdp)), 1);
    QCOMPARE(int(dante_sdp_get_stream_dir(&sdp)), int(DANTE_SDP_DIRECTION_RECVONLY));
    QCOMPARE(int(dante_sdp_get_stream_encoding(&sdp)), 24);
    QCOMPARE(int(dante_sdp_get_stream_sample_rate(&sdp)), 48000);
    QCOMPARE(int(dante_sdp_get_stream_num_chans(&sdp)), 2);
    QCOMPARE(int(dante_sdp_stream_get_port(&sdp)), 5004);
    QCOMPARE(int(sdp.num_ports), 1);
    QCOMPARE(int(dante_sdp_get_stream_payload_type(&sdp)), 97);
    QCOMPARE(int(sdp.packet_time_us), 1000);
    // The eight-byte clock identity 00-1D-C1-FF-FE-12-34-56 is stored as six bytes: the FF-FE in
    // the middle is taken out, leaving 00 1d c1 12 34 56.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(dante_sdp_get_network_clock_ref(&sdp)), 6),
             QByteArray::fromHex("001dc1123456"));
    QCOMPARE(QByteArray(dante_sdp_get_network_clock_ref_domain(&sdp)), QByteArray("0"));
    QCOMPARE(dante_sdp_get_media_clock_offset(&sdp), 142820596u);
    QCOMPARE(QByteArray(dante_sdp_get_media_title(&sdp)), QByteArray("2 channels: Left, Right"));
    QCOMPARE(int(sdp.session_lines), 0xf);
    QCOMPARE(int(sdp.stream_attributes), 0xf);
}

void TestDanteDiscoverySdp::badHeaders_data()
{
    QTest::addColumn<QByteArray>("datagram");
    const QByteArray body = PayloadType() + kSession;
    QTest::newRow("exactly 8 bytes") << Header();
    // The flags byte in bits: 0x40 puts 2 in the version bits, 0x22 is version 1 plus 0x02 for
    // encryption, and 0x21 is version 1 plus 0x01 for compression.
    QTest::newRow("version 2") << Header(0x40) + body;
    QTest::newRow("encrypted") << Header(0x22) + body;
    QTest::newRow("compressed") << Header(0x21) + body;
    QTest::newRow("zero hash") << Header(0x20, 0, 0) + body;
    QTest::newRow("zero source") << Header(0x20, 0, 1, 0) + body;
    // The type runs straight into v=0, so its sixteenth byte is 'v' where the NUL belongs.
    QTest::newRow("payload type without its NUL") << Header() + QByteArray("application/sdpv=0\r\n");
    QTest::newRow("another payload type") << Header() + QByteArray("application/xyz", 16) + kSession;
    QTest::newRow("no SDP byte after the type") << Header() + PayloadType();
    // The authentication length points past the datagram: refused before any
    // byte beyond it is looked at.
    QTest::newRow("authentication past the end") << Header(0x20, 0) .replace(1, 1, QByteArray(1, char(200))) + body;
}

void TestDanteDiscoverySdp::badHeaders()
{
    QFETCH(QByteArray, datagram);
    const Read read = ReadDatagram(datagram);
    QCOMPARE(read.result, AUD_ERR_INVALIDDATA);
    QCOMPARE(read.printed, QByteArray("get_sdp_parsed_structure : sanity check error\n"));
}

void TestDanteDiscoverySdp::authenticationIsSkipped()
{
    // One word of authentication moves the payload type from byte 8 to byte 12. The port comes
    // from the media line, so finding 5004 shows that the text was read from the right place.
    const Read read = ReadDatagram(Header(0x20, 1) + PayloadType() + kSession);
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(int(read.parsed.sdp.port), 5004);
}

void TestDanteDiscoverySdp::deletionMessage()
{
    // 0x24 is the version bit 0x20 plus the message type bit 0x04. The text is the same as in an
    // announcement, so the flag alone tells the two apart.
    const Read read = ReadDatagram(Header(0x24) + PayloadType() + kSession);
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(int(read.parsed.message_type), int(SAP_MESSAGE_DELETION));
}

void TestDanteDiscoverySdp::textFailures_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("version 1") << QByteArray("v=1\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\n");
    QTest::newRow("begins with its origin") << QByteArray("o=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\n");
    QTest::newRow("last line without an end") << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x");
    QTest::newRow("no time before the media") << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nm=audio 5004 RTP/AVP 96\r\n");
    QTest::newRow("no session name") << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\nt=0 0\r\n");
    // The origin needs six words: user, session id, session version, network type, address type
    // and address. With one number left out there are five.
    QTest::newRow("origin with five words") << QByteArray("v=0\r\no=- 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\n");
    QTest::newRow("origin with a bad address") << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.x\r\ns=x\r\nt=0 0\r\n");
    QTest::newRow("empty session name") << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=\r\nt=0 0\r\n");
    QTest::newRow("a line without '='") << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\nsx\r\n");
    // The clock standard must be followed by another part. With none the whole text fails, whereas
    // a part that can't be used, such as "traceable" in refclk_data, is passed over.
    QTest::newRow("refclk with its kind alone")
        << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\na=ts-refclk:ptp=IEEE1588-2008\r\n");
    QTest::newRow("time that is no number") << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=x\r\n");
    QTest::newRow("ptime that is no number")
        << QByteArray("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\na=ptime:x\r\n");
}

void TestDanteDiscoverySdp::textFailures()
{
    QFETCH(QByteArray, text);
    const Read read = ReadSdp(text);
    QCOMPARE(read.result, AUD_ERR_NOTSUPPORTED);
    QVERIFY(read.printed.isEmpty());
}

void TestDanteDiscoverySdp::lineEnds_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray lf = kSession;
    lf.replace("\r\n", "\n");
    QByteArray many = kSession;
    // Each CRLF becomes CRLF, CRLF, LF, which puts two empty lines after every line of text. They
    // must be skipped, not taken for lines without '='.
    many.replace("\r\n", "\r\n\r\n\n");
    QTest::newRow("CRLF") << kSession;
    QTest::newRow("LF") << lf;
    QTest::newRow("several line breaks") << many;
}

void TestDanteDiscoverySdp::lineEnds()
{
    QFETCH(QByteArray, text);
    const Read read = ReadSdp(text);
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(int(read.parsed.sdp.sample_rate), 48000);
    // The media clock stands on the last line, so its value proves that reading got to the end.
    QCOMPARE(dante_sdp_get_media_clock_offset(&read.parsed.sdp), 142820596u);
}

void TestDanteDiscoverySdp::lineOutOfOrderEndsReadingWithSuccess()
{
    QByteArray text = kSession;
    // The inserted line is well formed, but a version can't follow the session lines. Reading
    // stops there without an error, and the caller keeps what was read so far.
    text.insert(text.indexOf("m=audio"), "v=0\r\n");
    Read read = ReadSdp(text);
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(QByteArray(read.parsed.sdp.session_name), QByteArray("Stage left")); // read before it stands
    QCOMPARE(int(read.parsed.sdp.port), 0); // nothing after it

    // A second session name after the time comes out of order too.
    read = ReadSdp("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\ns=y\r\nm=audio 5004 RTP/AVP 96\r\n");
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(int(read.parsed.sdp.port), 0);
}

void TestDanteDiscoverySdp::connection_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<bool>("taken");
    QTest::newRow("TTL") << QByteArray("c=IN IP4 239.69.1.2/32") << 32 << 1 << true;
    QTest::newRow("TTL and count") << QByteArray("c=IN IP4 239.69.1.2/32/2") << 32 << 2 << true;
    QTest::newRow("address alone") << QByteArray("c=IN IP4 239.69.1.2") << 0 << 1 << true;
    QTest::newRow("IPv6 is dropped") << QByteArray("c=IN IP6 ff02::1") << 0 << 0 << false;
    // A ttl of -1 marks a row whose text must fail; its address count is not looked at.
    QTest::newRow("TTL above 255 fails") << QByteArray("c=IN IP4 239.69.1.2/256") << -1 << -1 << false;
}

void TestDanteDiscoverySdp::connection()
{
    QFETCH(QByteArray, line);
    QFETCH(int, ttl);
    QFETCH(int, addresses);
    QFETCH(bool, taken);
    // The line under test is followed by a valid one with its own address, TTL 9 and count 9, so
    // the address in the descriptor tells which of the two was taken.
    const QByteArray text = "v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\n" + line + "\r\nc=IN IP4 239.1.1.1/9/9\r\nt=0 0\r\n";
    const Read read = ReadSdp(text);
    if (ttl < 0) {
        QCOMPARE(read.result, AUD_ERR_NOTSUPPORTED);
        return;
    }
    QCOMPARE(read.result, AUD_SUCCESS);
    if (!taken) {
        // The dropped line leaves room for the next one.
        QCOMPARE(read.parsed.sdp.conn_addr, Ipv4("239.1.1.1"));
        return;
    }
    // Only the first connection line counts; the second one is dropped.
    QCOMPARE(read.parsed.sdp.conn_addr, Ipv4("239.69.1.2"));
    QCOMPARE(int(read.parsed.sdp.ttl), ttl);
    QCOMPARE(int(read.parsed.sdp.num_addrs), addresses);
}

void TestDanteDiscoverySdp::videoStreamIsSkipped()
{
    // The video lines carry values that differ from the expected ones, so any that leaked through
    // would show. The first audio stream is taken; the one after it, with port 6000, 44100 Hz and
    // 8 channels, must not overwrite it.
    const QByteArray text = "v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\n"
                            "m=video 5004 RTP/AVP 96\r\n"
                            "i=video title\r\n"
                            "a=rtpmap:96 L16/90000/9\r\n"
                            "a=ptime:20\r\n"
                            "m=audio 5006 RTP/AVP 97\r\n"
                            "a=rtpmap:97 L24/48000/2\r\n"
                            "m=audio 6000 RTP/AVP 98\r\n"
                            "a=rtpmap:98 L16/44100/8\r\n";
    const Read read = ReadSdp(text);
    QCOMPARE(read.result, AUD_SUCCESS);
    const dante_sdp_descriptor_t &sdp = read.parsed.sdp;
    QCOMPARE(int(sdp.encoding), 24);
    QCOMPARE(int(sdp.sample_rate), 48000);
    QCOMPARE(int(sdp.num_chans), 2);
    QCOMPARE(int(sdp.payload_type), 97);
    QCOMPARE(int(sdp.port), 5006);
    QCOMPARE(int(sdp.packet_time_us), 0);
    QCOMPARE(QByteArray(sdp.media_title), QByteArray());
}

// The media line names payload type 96. A mapping needs four values, the type, encoding, rate and
// channel count, and its type must match that of the media line.
void TestDanteDiscoverySdp::rtpmapRefusals_data()
{
    QTest::addColumn<QByteArray>("attribute");
    QTest::newRow("20-bit samples") << QByteArray("a=rtpmap:96 L20/48000/2");
    QTest::newRow("another payload type") << QByteArray("a=rtpmap:98 L24/48000/2");
    QTest::newRow("fewer than four values") << QByteArray("a=rtpmap:96 L24/48000");
}

void TestDanteDiscoverySdp::rtpmapRefusals()
{
    QFETCH(QByteArray, attribute);
    const Read read = ReadSdp("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\nm=audio 5004 RTP/AVP 96\r\n" + attribute
                              + "\r\na=ptime:0.250\r\n");
    QCOMPARE(read.result, AUD_SUCCESS);
    // A refused mapping is no error: the result is success, and the clear flag is what tells a
    // caller that no format was read.
    QCOMPARE(int(read.parsed.sdp.stream_attributes & DANTE_SDP_STREAM_RTPMAP), 0);
    QCOMPARE(int(read.parsed.sdp.encoding), 0);
    QCOMPARE(int(read.parsed.sdp.packet_time_us), 250); // the lines after it are still read
}

void TestDanteDiscoverySdp::refclk_data()
{
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("clock");
    QTest::addColumn<QByteArray>("domain");
    QTest::newRow("with a domain number") << QByteArray("ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:domain-nmbr=3")
                                          << true << QByteArray("001dc1123456") << QByteArray("3");
    QTest::newRow("without a domain") << QByteArray("ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56") << true
                                      << QByteArray("001dc1123456") << QByteArray();
    QTest::newRow("traceable") << QByteArray("ts-refclk:ptp=IEEE1588-2008:traceable") << false << QByteArray()
                               << QByteArray();
    // The two middle bytes are 00-00 where an identity made from an EUI-48 has FF-FE, so no
    // six-byte address can be taken out of it.
    QTest::newRow("not made from an EUI-48") << QByteArray("ts-refclk:ptp=IEEE1588-2008:00-1D-C1-00-00-12-34-56:0")
                                             << false << QByteArray() << QByteArray();
    QTest::newRow("another standard") << QByteArray("ts-refclk:ptp=IEEE1588-2002:00-1D-C1-FF-FE-12-34-56:0") << false
                                      << QByteArray() << QByteArray();
}

void TestDanteDiscoverySdp::refclk()
{
    QFETCH(QByteArray, attribute);
    QFETCH(bool, taken);
    QFETCH(QByteArray, clock);
    QFETCH(QByteArray, domain);
    const Read read = ReadSdp("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\na=" + attribute + "\r\n");
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(bool(read.parsed.sdp.stream_attributes & DANTE_SDP_STREAM_TS_REFCLK), taken);
    if (!taken)
        return;
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.parsed.sdp.ptp_clock), 6), QByteArray::fromHex(clock));
    const char *d = dante_sdp_get_network_clock_ref_domain(&read.parsed.sdp);
    QCOMPARE(d ? QByteArray(d) : QByteArray(), domain);
    // QByteArray treats null and empty as equal, so the comparison above can't tell them apart.
    // This one requires a null pointer, not an empty string, when no domain was given.
    QCOMPARE(d == nullptr, domain.isEmpty());
}

void TestDanteDiscoverySdp::keywords_data()
{
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<int>("dante");
    QTest::newRow("Dante") << QByteArray("keywds:Dante") << 1;
    // The words are tried one by one, and a word matches if Dante begins with it: Dan counts,
    // AES67 doesn't, and Dantes fails because it has a letter more.
    QTest::newRow("a leading part of it") << QByteArray("keywds:AES67 Dan") << 1;
    QTest::newRow("other words") << QByteArray("keywds:AES67 Ravenna") << 0;
    QTest::newRow("longer than Dante") << QByteArray("keywds:Dantes") << 0;
}

void TestDanteDiscoverySdp::keywords()
{
    QFETCH(QByteArray, attribute);
    QFETCH(int, dante);
    const Read read = ReadSdp("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\na=" + attribute + "\r\n");
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(int(read.parsed.sdp.is_dante), dante);
}

void TestDanteDiscoverySdp::packetTime_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("microseconds");
    QTest::newRow("1") << QByteArray("1") << 1000;
    QTest::newRow("0.250") << QByteArray("0.250") << 250;
    // The digits after the point are fractions of a millisecond: 0.5 is 500 µs.
    QTest::newRow("0.5") << QByteArray("0.5") << 500;
    QTest::newRow("1.5") << QByteArray("1.5") << 1500;
    QTest::newRow("0.125") << QByteArray("0.125") << 125;
    // 0.0625 ms is 62.5 µs, and the half is cut off, not rounded up.
    QTest::newRow("0.0625 keeps whole microseconds") << QByteArray("0.0625") << 62;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestDanteDiscoverySdp::packetTime()
{
    QFETCH(QByteArray, value);
    QFETCH(int, microseconds);
    const Read read = ReadSdp("v=0\r\no=- 1 1 IN IP4 1.2.3.4\r\ns=x\r\nt=0 0\r\na=ptime:" + value + "\r\n");
    QCOMPARE(read.result, AUD_SUCCESS);
    QCOMPARE(int(read.parsed.sdp.packet_time_us), microseconds);
    // The flag is set even for the empty value, so a packet time of 0 with it means an empty
    // ptime, while 0 without it means that none was taken.
    QVERIFY(read.parsed.sdp.stream_attributes & DANTE_SDP_STREAM_PTIME);
}

// Each call answers 0 for a line, 1 at the end of the text, or an error for a line that can't be
// split.
void TestDanteDiscoverySdp::lineSplitting()
{
    QByteArray text("a=x\r\n\r\nb=\r\nc");
    sdp_parse_t cursor;
    sdp_line_t line;
    sdp_parse_init(&cursor, text.data(), static_cast<uint32_t>(text.size()));
    QCOMPARE(sdp_parse_next_line(&cursor, &line), 0);
    QCOMPARE(line.type, 'a');
    QCOMPARE(QByteArray(line.value), QByteArray("x"));
    QCOMPARE(int(line.value_length), 1);
    QCOMPARE(sdp_parse_next_line(&cursor, &line), 0);
    QCOMPARE(line.type, 'b');
    QCOMPARE(int(line.value_length), 0);
    QCOMPARE(sdp_parse_next_line(&cursor, &line), int(AUD_ERR_INVALIDDATA)); // "c" alone
    // The count takes in a, b and the rejected c, but not the empty line between the first two.
    QCOMPARE(int(cursor.lines), 3);

    QByteArray done("v=0\n");
    sdp_parse_init(&cursor, done.data(), static_cast<uint32_t>(done.size()));
    QCOMPARE(sdp_parse_next_line(&cursor, &line), 0);
    QCOMPARE(sdp_parse_next_line(&cursor, &line), 1);
}

// The test class is declared in this source file, so the generated moc file has to be included
// after it.
QTEST_APPLESS_MAIN(TestDanteDiscoverySdp)
#include "tst_dante_discovery_sdp.moc"
