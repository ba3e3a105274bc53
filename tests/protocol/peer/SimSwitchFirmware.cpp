// The simulated switch's firmware slot: the FwUp (kind 0) and Update (kind 5) ready
// steps and data blocks with busy replies, refusals and the end marker, the abort,
// and the check of a finished image's kind signature.

#include "SimSwitchServer.h"

#include "common/QvzTransfer.h"

namespace {

QString Crc(const QByteArray &data)
{
    QByteArray check;
    QVZCMN_FileDataCalcHashArrayData(reinterpret_cast<const unsigned char *>(data.constData()), &check, data.size());
    return QString::fromLatin1(check.toHex());
}

} // namespace

qint64 SimSwitchServer::CheckFirmwareImage(SimSwitch &sw, const QByteArray &image, const QString &family)
{
    const SimFirmwareSlot &slot = sw.firmware;
    bool accepted = true;
    if (!slot.signature.isEmpty()) {
        // The header is scrambled in the file; the switch unscrambles its own copy.
        QByteArray probe = image;
        if (slot.scrambled) {
            const int header = qMin(probe.size(), QVZCMN_FW_SALT_LENGTH);
            libfwSalt(reinterpret_cast<unsigned char *>(probe.data()), header);
        }
        accepted = probe.mid(slot.signatureAt, slot.signature.size()) == slot.signature;
    }
    // The switch restarts on the new image and reports its revision from then on.
    if (accepted && !image.isEmpty() && !slot.revisionAfter.isEmpty())
        sw.tables.firmwareRevision = slot.revisionAfter;
    Emit({{QStringLiteral("event"), QStringLiteral("firmware")}, {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
          {QStringLiteral("family"), family}, {QStringLiteral("bytes"), image.size()},
          {QStringLiteral("crc"), Crc(image)}, {QStringLiteral("accepted"), accepted}});
    return accepted ? 0 : slot.badFileStatus;
}

void SimSwitchServer::AnswerFirmware(const SimWire::Request &request, SimSwitch &sw)
{
    SimFirmwareSlot &slot = sw.firmware;
    const bool fwUp = request.kind == 0;
    const QString family = fwUp ? QStringLiteral("fwup") : QStringLiteral("update");
    if (fwUp && request.operation == 6) {
        Emit({{QStringLiteral("event"), QStringLiteral("abort")}, {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
              {QStringLiteral("blocks"), static_cast<double>(slot.nextBlock)}});
        slot.image.clear();
        slot.nextBlock = 0;
        return;
    }
    const bool ready = fwUp ? request.operation == 2 : request.operation == 0;
    const bool data = fwUp ? request.operation == 4 : request.operation == 2;
    if (!ready && !data)
        return;
    qint64 status = 0;
    if (ready) {
        slot.image.clear();
        slot.nextBlock = 0;
        if (slot.readyBusy > 0) {
            --slot.readyBusy;
            status = 2;
        } else {
            status = slot.readyStatus;
        }
    } else {
        const qint64 block = request.bodyValues.value(0).number;
        const QByteArray bytes = request.bodyValues.value(1).text;
        if (bytes.isEmpty()) {
            status = CheckFirmwareImage(sw, slot.image, family);
            slot.image.clear();
            slot.nextBlock = 0;
        } else if (block == slot.busyAtBlock && slot.busyCount > 0) {
            --slot.busyCount;
            status = 2;
        } else if (block == slot.refuseAtBlock) {
            status = slot.refuseStatus;
        } else if (block == slot.nextBlock) {
            slot.image.append(bytes);
            ++slot.nextBlock;
        } else if (block > slot.nextBlock) {
            status = slot.badFileStatus; // a block missing
        }
        // A block sent again after a lost reply is acknowledged and not stored twice.
    }
    const quint32 operation = request.operation + 1;
    SendReply(m_replyGroup, SimWire::kEtherType, sw.mac,
              SimWire::BodyReply(request.kind, request.id, sw.mac, request.sender, operation,
                                 {SimWire::IntValue(status)}),
              {{QStringLiteral("what"), ready ? QStringLiteral("readyReply") : QStringLiteral("dataReply")},
               {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
               {QStringLiteral("id"), request.id},
               {QStringLiteral("status"), static_cast<double>(status)}});
}
