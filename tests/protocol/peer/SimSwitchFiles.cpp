// The simulated switch's configuration file: the access-point transfer both ways
// (kind 2) and the windowed bulk transfer (kind 8) with its window and block
// negotiation, acknowledgements that go missing, and reads window by window.

#include "SimSwitchServer.h"

#include "common/QvzTransfer.h"

#include <QJsonArray>

namespace {

// Keeps a simulated switch's configuration file and moves it in both directions over two
// protocols, with the state of each transfer held in sw.files between requests. For both, an init
// request sets the direction, 0 to write into the switch and 2 to read from it, and later block
// requests depend on it. Written data is collected first and compared with the check value
// announced at the start, which Check computes for the received bytes. AnswerApFile replies to
// every block, while AnswerBulk acknowledges whole windows and can also pass a firmware image to
// CheckFirmwareImage.
QByteArray Check(const QByteArray &data)
{
    QByteArray check;
    QVZCMN_FileDataCalcHashArrayData(reinterpret_cast<const unsigned char *>(data.constData()), &check, data.size());
    return check;
}

// Also the end marker of a write: a block shorter than this closes the file, so a file of exactly
// 1024 bytes needs an empty third block.
constexpr int kApBlock = 512;
constexpr int kBulkBlockMax = 1452;

} // namespace

// Operation 2 opens a transfer and operation 4 moves one block; others get no reply. Body values
// are read with value(), so a missing one counts as 0 or empty text and cannot run out of range.
void SimSwitchServer::AnswerApFile(const SimWire::Request &request, SimSwitch &sw)
{
    SimFileStore &files = sw.files;
    const QList<SimValue> &v = request.bodyValues;
    const QString mac = SimConfig::MacText(sw.mac);
    if (request.operation == 2) {
        files.apDirection = static_cast<int>(v.value(0).number);
        files.apCheck = v.value(2).text;
        files.apIncoming.clear();
        SendReply(m_replyGroup, SimWire::kEtherType, sw.mac,
                  SimWire::BodyReply(2, request.id, sw.mac, request.sender, 3,
                                     {SimWire::IntValue(files.apInitStatus), SimValue()}),
                  {{QStringLiteral("what"), QStringLiteral("apInitReply")}, {QStringLiteral("switch"), mac},
                   {QStringLiteral("status"), static_cast<double>(files.apInitStatus)}});
        return;
    }
    if (request.operation != 4)
        return;
    const qint64 block = v.value(1).number;
    qint64 status = 0;
    QByteArray data;
    if (files.apDirection == 2) {
        // Blocks count from 1. A 1300-byte file gives 512, 512 and 276 bytes for blocks 1 to 3,
        // and block 4 is empty. Reading changes no state, so a block can be asked for again.
        if (block >= 1 && (block - 1) * kApBlock < files.config.size())
            data = files.config.mid(static_cast<int>((block - 1) * kApBlock), kApBlock);
    } else if (files.apDirection == 0) {
        const QByteArray bytes = v.value(2).text;
        // Blocks are joined in order of arrival; the block number only goes into the event.
        files.apIncoming.append(bytes);
        if (bytes.size() < kApBlock) {
            // The stored configuration is replaced only if the complete file matches the check
            // value from the init. Otherwise it stays as it was and the reply has status 3.
            const bool accepted = Check(files.apIncoming) == files.apCheck;
            if (accepted)
                files.config = files.apIncoming;
            else
                status = 3;
            Emit({{QStringLiteral("event"), QStringLiteral("config")}, {QStringLiteral("switch"), mac},
                  {QStringLiteral("bytes"), files.apIncoming.size()},
                  {QStringLiteral("crc"), QString::fromLatin1(Check(files.apIncoming).toHex())},
                  {QStringLiteral("accepted"), accepted}});
            // Closes the transfer, so a further block is answered with status 1 until a new init
            // arrives.
            files.apDirection = -1;
        }
    } else {
        status = 1; // no transfer opened
    }
    SendReply(m_replyGroup, SimWire::kEtherType, sw.mac,
              SimWire::BodyReply(2, request.id, sw.mac, request.sender, 5,
                                 {SimWire::IntValue(status), SimWire::IntValue(0), SimWire::TextValue(data)}),
              {{QStringLiteral("what"), QStringLiteral("apTransferReply")}, {QStringLiteral("switch"), mac},
               {QStringLiteral("block"), static_cast<double>(block)}, {QStringLiteral("bytes"), data.size()}});
}

// Operation 0 negotiates and operation 2 carries a block or asks for a window of them. For a
// write, the window agreed on here decides which blocks are acknowledged later.
void SimSwitchServer::AnswerBulk(const SimWire::Request &request, SimSwitch &sw)
{
    SimFileStore &files = sw.files;
    const QList<SimValue> &v = request.bodyValues;
    const QString mac = SimConfig::MacText(sw.mac);
    // Bulk replies go to the manager's own address.
    const auto reply = [&](quint32 operation, const QList<SimValue> &values, const QJsonObject &what) {
        SendReply(request.sender, SimWire::kBulkEtherType, sw.mac,
                  SimWire::BodyReply(8, request.id, sw.mac, request.sender, operation, values), what);
    };
    if (request.operation == 0) {
        const int direction = static_cast<int>(v.value(0).number);
        const int window = static_cast<int>(v.value(4).number);
        const int block = static_cast<int>(v.value(5).number);
        qint64 status = 0;
        int answerWindow = window;
        int answerBlock = block;
        if (direction == 0) {
            // The lower bound on window matters beyond the negotiation, because the window is
            // later the divisor that finds the blocks to acknowledge.
            const bool fits = window >= 1 && window <= files.bulkWindowMax
                              && (block == files.bulkBlockSize || block == 512);
            // With limits of 100 and 1452, an init asking for window 200 gets status 2 and the
            // proposal 100 and 1452, and repeating the init with those values is accepted. While
            // bulkProposals is above 0, even a fitting init is answered this way.
            if (files.bulkProposals > 0 || !fits) {
                if (files.bulkProposals > 0)
                    --files.bulkProposals;
                status = 2;
                answerWindow = files.bulkWindowMax;
                answerBlock = files.bulkBlockSize;
            } else {
                files.bulkLength = v.value(2).number;
                files.bulkFileType = v.value(1).number;
                files.bulkCheck = v.value(3).text;
                files.bulkWindow = window;
                files.bulkBlock = block;
                // Blocks left from an earlier write would otherwise be counted and joined into the
                // new file.
                files.bulkBlocks.clear();
            }
        } else {
            // A read is not refused over its window, only limited: 0 becomes 1, and 250 becomes
            // bulkReadWindowMax. The block size asked for is ignored, as reads always use 1452.
            files.bulkWindow = qBound(1, window, files.bulkReadWindowMax);
            answerWindow = files.bulkWindow;
            answerBlock = kBulkBlockMax;
        }
        // A proposal opens nothing: at -1, blocks are ignored until an init is accepted.
        files.bulkDirection = status == 0 ? direction : -1;
        reply(1, {SimWire::IntValue(status), SimWire::IntValue(0), SimValue(), SimWire::IntValue(answerWindow),
                  SimWire::IntValue(answerBlock)},
              {{QStringLiteral("what"), QStringLiteral("bulkInitReply")}, {QStringLiteral("switch"), mac},
               {QStringLiteral("status"), static_cast<double>(status)}, {QStringLiteral("window"), answerWindow},
               {QStringLiteral("block"), answerBlock}});
        return;
    }
    if (request.operation != 2)
        return;
    const qint64 number = v.value(1).number;
    if (files.bulkDirection == 2) {
        // One window of frames with the request's id; a frame numbered 0 ends the file.
        const qint64 chunks = (files.config.size() + kBulkBlockMax - 1) / kBulkBlockMax;
        QList<QByteArray> frames;
        // With 3 chunks and a window of 2, a request from 1 sends frames 1 and 2, and a request
        // from 3 sends frame 3 and the end frame. If the window fills exactly at the last chunk,
        // the end frame waits for the next request.
        for (qint64 k = number; frames.size() < files.bulkWindow; ++k) {
            const bool end = k > chunks || k < 1;
            const QByteArray data = end ? QByteArray() : files.config.mid(static_cast<int>((k - 1) * kBulkBlockMax),
                                                                          kBulkBlockMax);
            frames.append(SimWire::Frame(request.sender, sw.mac, SimWire::kBulkEtherType,
                                         SimWire::BodyReply(8, request.id, sw.mac, request.sender, 3,
                                                            {SimWire::IntValue(0), SimWire::IntValue(end ? 0 : k),
                                                             SimWire::TextValue(data)})));
            if (end)
                break;
        }
        QString error;
        if (!m_socket.SendAll(frames, &error))
            Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), error}});
        Emit({{QStringLiteral("event"), QStringLiteral("sent")}, {QStringLiteral("what"), QStringLiteral("bulkRead")},
              {QStringLiteral("switch"), mac}, {QStringLiteral("frames"), frames.size()}});
        return;
    }
    if (files.bulkDirection != 0)
        return;
    // Stored by number and before any acknowledgement is dropped, so a window sent again
    // overwrites its blocks instead of doubling them.
    files.bulkBlocks.insert(number, v.value(2).text);
    const bool last = number == 0;
    if (!last && number % files.bulkWindow != 0)
        return; // only the window's last block is acknowledged
    // Returns ahead of the final check, so when the acknowledgement of block 0 is dropped the
    // transfer stays open and a repeated block 0 can still complete it.
    if (files.bulkDropAcks > 0) {
        --files.bulkDropAcks;
        Emit({{QStringLiteral("event"), QStringLiteral("silent")}, {QStringLiteral("switch"), mac},
              {QStringLiteral("block"), static_cast<double>(number)}});
        return;
    }
    qint64 status = 0;
    if (last) {
        QByteArray file;
        // Block 0 was inserted above and only marks the end, so it is not counted. If blocks 1, 2
        // and 4 arrived, count is 3, block 3 reads as empty, and the length comparison fails with
        // status 3.
        const qint64 count = files.bulkBlocks.size() - 1;
        for (qint64 k = 1; k <= count; ++k)
            file.append(files.bulkBlocks.value(k));
        const bool whole = file.size() == files.bulkLength && Check(file) == files.bulkCheck;
        // The firmware check runs only on a complete file of type 1, and its result becomes the
        // status of the last acknowledgement.
        if (!whole)
            status = 3;
        else if (files.bulkFileType == 1)
            status = CheckFirmwareImage(sw, file, QStringLiteral("bulk"));
        Emit({{QStringLiteral("event"), QStringLiteral("bulk")}, {QStringLiteral("switch"), mac},
              {QStringLiteral("bytes"), file.size()}, {QStringLiteral("whole"), whole},
              {QStringLiteral("status"), static_cast<double>(status)}});
        files.bulkDirection = -1;
    }
    reply(3, {SimWire::IntValue(status), SimWire::IntValue(number), SimWire::TextValue(QByteArray())},
          {{QStringLiteral("what"), QStringLiteral("bulkAck")}, {QStringLiteral("switch"), mac},
           {QStringLiteral("block"), static_cast<double>(number)}});
}
