// The simulated switch's extended functions: pages by sequence index (nested or flat
// values, split entries as the test writes them, pages that go unanswered), writes
// stored for the next read, and the JSON keys of every transfer.

#include "SimSwitchServer.h"

#include <QJsonArray>

namespace SimConfig {

// Turns the JSON description of a switch's extended functions, firmware slot and files into
// SimSwitch fields, and answers requests from them. ParseTransferKeys fills the switch and uses
// ParseExtValue, which calls itself for nested arrays, for the reply values. At run time
// HandleTransferRequest picks the answering method by request kind and tells its caller whether
// the request was taken. AnswerExtended works on the same sw.extended list that the parser fills,
// so a write or a used-up drop changes later answers. Its replies leave through SendReply, which
// pairs each frame with its JSON event.
bool ParseExtValue(const QJsonValue &v, SimExtValue *value)
{
    // A number is an INTEGER, a string an OCTET STRING, null a NULL, an array a
    // nested SEQUENCE; {"hex": ".."} is an OCTET STRING of those bytes.
    if (v.isArray()) {
        value->kind = SimExtValue::Seq;
        for (const QJsonValue &item : v.toArray()) {
            SimExtValue nested;
            if (!ParseExtValue(item, &nested))
                return false;
            // Items are appended and the list is not cleared first, so value must arrive freshly
            // constructed, as both calls here pass it. [1, [2, "a"]] becomes a Seq holding the Int
            // 1 and a second Seq with the Int 2 and the Text "a".
            value->items.append(nested);
        }
        return true;
    }
    if (v.isNull()) {
        value->kind = SimExtValue::Null;
        return true;
    }
    if (v.isString()) {
        value->kind = SimExtValue::Text;
        value->text = v.toString().toUtf8();
        return true;
    }
    // An object without "hex" falls through to ParseNumber below. fromHex skips characters that
    // are not hex digits, so "02:0a" and "020a" give the same two bytes.
    if (v.isObject() && v.toObject().contains(QStringLiteral("hex"))) {
        value->kind = SimExtValue::Text;
        value->text = QByteArray::fromHex(v.toObject().value(QStringLiteral("hex")).toString().toLatin1());
        return true;
    }
    qint64 n = 0;
    if (!ParseNumber(v, &n))
        return false;
    value->kind = SimExtValue::Int;
    value->number = n;
    return true;
}

// Serves as an update as well as a first fill: an absent "firmware" or "files" key leaves that
// part of the switch as it was, and extended entries are merged one by one. Only a malformed
// extended entry sets error and returns false, and by then the entries ahead of it are already in
// sw.
bool ParseTransferKeys(const QJsonObject &o, SimSwitch *sw, QString *error)
{
    // Scratch for numbers whose target field is an int. The field is assigned only after
    // ParseNumber succeeds, so a number that does not parse keeps the field's present value.
    qint64 n = 0;
    for (const QJsonValue &e : o.value(QStringLiteral("extended")).toArray()) {
        const QJsonObject eo = e.toObject();
        SimExtendedFunction f;
        if (!ParseFunctionKey(eo.value(QStringLiteral("function")), &f.functionId)) {
            *error = QStringLiteral("extended function without a known \"function\"");
            return false;
        }
        for (const QJsonValue &i : eo.value(QStringLiteral("index")).toArray()) {
            if (!ParseNumber(i, &n)) {
                *error = QStringLiteral("bad extended \"index\"");
                return false;
            }
            f.index.append(n);
        }
        ParseNumber(eo.value(QStringLiteral("replyType")), &f.replyType);
        for (const QJsonValue &page : eo.value(QStringLiteral("pages")).toArray()) {
            QList<SimExtValue> values;
            for (const QJsonValue &v : page.toArray()) {
                SimExtValue value;
                if (!ParseExtValue(v, &value)) {
                    *error = QStringLiteral("bad extended value");
                    return false;
                }
                values.append(value);
            }
            f.pages.append(values);
        }
        for (const QJsonValue &d : eo.value(QStringLiteral("drop")).toArray()) {
            const QJsonObject dobj = d.toObject();
            qint64 page = 0;
            qint64 times = 1;
            ParseNumber(dobj.value(QStringLiteral("page")), &page);
            ParseNumber(dobj.value(QStringLiteral("times")), &times);
            // {"page": 1, "times": 2} leaves the next two reads of sequence index 1 unanswered. A
            // second entry for the same page overwrites the first, as QHash::insert does not add
            // up the counts.
            f.drops.insert(static_cast<int>(page), static_cast<int>(times));
        }
        // A later description of the same function and index replaces the earlier one.
        for (int i = 0; i < sw->extended.size(); ++i) {
            // Id and index must both be equal: entries with index [1] and [1, 2] of one function
            // stay side by side, and AnswerExtended chooses between them. The whole entry is
            // swapped, so the remaining drop counts of the earlier one go with it.
            if (sw->extended.at(i).functionId == f.functionId && sw->extended.at(i).index == f.index) {
                sw->extended.removeAt(i);
                break;
            }
        }
        sw->extended.append(f);
    }
    if (o.contains(QStringLiteral("firmware"))) {
        const QJsonObject fo = o.value(QStringLiteral("firmware")).toObject();
        // Only the settings are read here. image and nextBlock, the state of a transfer in
        // progress, are left alone, so changing the settings does not restart a transfer.
        SimFirmwareSlot &slot = sw->firmware;
        ParseNumber(fo.value(QStringLiteral("readyStatus")), &slot.readyStatus);
        if (ParseNumber(fo.value(QStringLiteral("readyBusy")), &n))
            slot.readyBusy = static_cast<int>(n);
        if (ParseNumber(fo.value(QStringLiteral("busyAtBlock")), &n))
            slot.busyAtBlock = static_cast<int>(n);
        if (ParseNumber(fo.value(QStringLiteral("busyCount")), &n))
            slot.busyCount = static_cast<int>(n);
        if (ParseNumber(fo.value(QStringLiteral("refuseAtBlock")), &n))
            slot.refuseAtBlock = static_cast<int>(n);
        ParseNumber(fo.value(QStringLiteral("refuseStatus")), &slot.refuseStatus);
        if (fo.contains(QStringLiteral("signature")))
            slot.signature = fo.value(QStringLiteral("signature")).toString().toLatin1();
        if (ParseNumber(fo.value(QStringLiteral("signatureAt")), &n))
            slot.signatureAt = static_cast<int>(n);
        if (fo.contains(QStringLiteral("scrambled")))
            slot.scrambled = fo.value(QStringLiteral("scrambled")).toBool();
        ParseNumber(fo.value(QStringLiteral("badFileStatus")), &slot.badFileStatus);
        if (fo.contains(QStringLiteral("revisionAfter")))
            slot.revisionAfter = fo.value(QStringLiteral("revisionAfter")).toString();
    }
    if (o.contains(QStringLiteral("files"))) {
        const QJsonObject fo = o.value(QStringLiteral("files")).toObject();
        SimFileStore &files = sw->files;
        if (fo.contains(QStringLiteral("config")))
            files.config = fo.value(QStringLiteral("config")).toString().toUtf8();
        // Tested after "config", so the hex form wins when both keys are given.
        if (fo.contains(QStringLiteral("configHex")))
            files.config = QByteArray::fromHex(fo.value(QStringLiteral("configHex")).toString().toLatin1());
        // Must follow the two keys above, since it multiplies whatever config holds by now: 10
        // bytes with a repeat of 3 become 30. Without either key it multiplies the content already
        // stored. The count is capped at 1048576 before the cast to int.
        if (ParseNumber(fo.value(QStringLiteral("configRepeat")), &n) && n > 1)
            files.config = files.config.repeated(static_cast<int>(qMin<qint64>(n, 1 << 20)));
        ParseNumber(fo.value(QStringLiteral("apInitStatus")), &files.apInitStatus);
        if (ParseNumber(fo.value(QStringLiteral("bulkWindowMax")), &n))
            files.bulkWindowMax = static_cast<int>(n);
        if (ParseNumber(fo.value(QStringLiteral("bulkBlockSize")), &n))
            files.bulkBlockSize = static_cast<int>(n);
        if (ParseNumber(fo.value(QStringLiteral("bulkProposals")), &n))
            files.bulkProposals = static_cast<int>(n);
        if (ParseNumber(fo.value(QStringLiteral("bulkDropAcks")), &n))
            files.bulkDropAcks = static_cast<int>(n);
        // AnswerBulk uses this as the upper limit of a qBound whose lower limit is 1, so it must
        // not fall below 1. 0 becomes 1 and 500 becomes 100.
        if (ParseNumber(fo.value(QStringLiteral("bulkReadWindowMax")), &n))
            files.bulkReadWindowMax = static_cast<int>(qBound<qint64>(1, n, 100));
    }
    return true;
}

} // namespace SimConfig

namespace {

// The two Kind enums list their members in different orders (Int is 1 in SimValue and 0 in
// SimExtValue), so the kind is mapped by name and must not be cast. The result is never a Seq.
SimExtValue FromValue(const SimValue &v)
{
    SimExtValue e;
    e.kind = v.kind == SimValue::Int ? SimExtValue::Int : (v.kind == SimValue::Text ? SimExtValue::Text
                                                                                     : SimExtValue::Null);
    e.number = v.number;
    e.text = v.text;
    return e;
}

// An empty prefix matches every list, which makes an extended function without an index the
// fallback for its id. The size test comes first so that at() stays in range: [1, 2] is a prefix
// of [1, 2, 5] but not of [1].
bool StartsWith(const QList<qint64> &list, const QList<qint64> &prefix)
{
    if (prefix.size() > list.size())
        return false;
    for (int i = 0; i < prefix.size(); ++i) {
        if (list.at(i) != prefix.at(i))
            return false;
    }
    return true;
}

} // namespace

// Returns true when the request is dealt with here, even if nothing is sent back, and false when
// the caller has to handle it.
bool SimSwitchServer::HandleTransferRequest(const SimWire::Request &request, SimSwitch &sw)
{
    // Kind 0 with operation 6 is left out on purpose of this test: it still reaches AnswerFirmware
    // when answerTransfers is false. Extended functions (kind 3) are not transfers either and go
    // on being answered.
    const bool transfer = (request.kind == 0 && (request.operation == 2 || request.operation == 4))
                          || request.kind == 2 || request.kind == 5 || request.kind == 8;
    if (transfer && !sw.answerTransfers) {
        // Every frame counts for a test of what still reaches a switch that went silent:
        // the bulk blocks, reported with their window's acknowledgement otherwise, too.
        if (request.kind == 8 && request.operation == 2)
            Emit({{QStringLiteral("event"), QStringLiteral("request")}, {QStringLiteral("kind"), 8},
                  {QStringLiteral("operation"), 2}, {QStringLiteral("id"), request.id},
                  {QStringLiteral("target"), SimConfig::MacText(sw.mac)}});
        Emit({{QStringLiteral("event"), QStringLiteral("silent")}, {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
              {QStringLiteral("kind"), static_cast<double>(request.kind)},
              {QStringLiteral("operation"), static_cast<double>(request.operation)}, {QStringLiteral("id"), request.id}});
        return true;
    }
    switch (request.kind) {
    case 0:
        if (request.operation != 2 && request.operation != 4 && request.operation != 6)
            return false;
        AnswerFirmware(request, sw);
        return true;
    case 2:
        AnswerApFile(request, sw);
        return true;
    case 3:
        // Other operations of kind 3 are swallowed: no reply goes out, yet the request counts as
        // handled.
        if (request.operation == 0)
            AnswerExtended(request, sw);
        return true;
    case 5:
        AnswerFirmware(request, sw);
        return true;
    case 8:
        AnswerBulk(request, sw);
        return true;
    default:
        return false;
    }
}

// Common way out for single replies. sentEvent carries the details of the reply, and the "event"
// name is added here, so callers leave it out.
void SimSwitchServer::SendReply(const QByteArray &destination, quint16 etherType, const QByteArray &source,
                                const QByteArray &payload, const QJsonObject &sentEvent, qint64 delayUs)
{
    // An empty payload is taken as a reply that could not be built within the size limit. It is
    // reported as an error event, and no frame is sent.
    if (payload.isEmpty()) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")},
              {QStringLiteral("message"), QStringLiteral("reply does not fit in 1600 bytes")}});
        return;
    }
    QJsonObject event = sentEvent;
    event.insert(QStringLiteral("event"), QStringLiteral("sent"));
    const QByteArray frame = SimWire::Frame(destination, source, etherType, payload);
    // The event travels with its frame into the queue. Without m_paced a delay has no effect and
    // the frame goes out at once.
    if (delayUs > 0 && m_paced)
        m_paced->Queue({{delayUs, frame, event}});
    else
        SendFrame(frame, event);
}

// Handles one request for one page. Access 0 is a write that replaces a stored description, and
// any other access reads a page from the best matching one.
void SimSwitchServer::AnswerExtended(const SimWire::Request &request, SimSwitch &sw)
{
    const QString mac = SimConfig::MacText(sw.mac);
    // QJsonValue has no constructor for unsigned integers, so the function id is cast to double,
    // which holds every quint32 exactly.
    QJsonObject sent{{QStringLiteral("what"), QStringLiteral("extendedReply")},
                     {QStringLiteral("switch"), mac},
                     {QStringLiteral("id"), request.id},
                     {QStringLiteral("function"), static_cast<double>(request.functionId)},
                     {QStringLiteral("sequenceIndex"), request.sequenceIndex}};
    if (request.access == 0) {
        // A write: what it carried answers the next read of the function.
        SimExtendedFunction stored;
        // The index stays empty, so the stored values match a read with any index values. Reply
        // type 0 and an empty drop table come from the defaults.
        stored.functionId = request.functionId;
        QList<SimExtValue> page;
        QJsonArray written;
        for (const SimValue &v : request.extValues) {
            page.append(FromValue(v));
            written.append(v.ToJson());
        }
        stored.pages.append(page);
        // The older entry has to go before the new one is appended: between equally long indexes
        // the read below keeps the first in the list, so an old entry without an index would go on
        // answering.
        for (int i = 0; i < sw.extended.size(); ++i) {
            if (sw.extended.at(i).functionId == request.functionId) {
                sw.extended.removeAt(i);
                break;
            }
        }
        sw.extended.append(stored);
        Emit({{QStringLiteral("event"), QStringLiteral("extendedWrite")}, {QStringLiteral("switch"), mac},
              {QStringLiteral("function"), static_cast<double>(request.functionId)},
              {QStringLiteral("values"), written}, {QStringLiteral("id"), request.id},
              {QStringLiteral("sequenceIndex"), request.sequenceIndex}});
        sent.insert(QStringLiteral("replyType"), 0);
        SendReply(m_replyGroup, SimWire::kEtherType, sw.mac, SimWire::ExtendedReply(request.id, sw.mac, request.sender,
                                                                                    0, 0, {}), sent,
                  FunctionDelayUs(sw.mac));
        return;
    }
    // The entry with the longest matching index wins. With entries [] and [1], a request for [1,
    // 7] takes [1] and a request for [2] takes []. The pointer refers into sw.extended, so the
    // list must not be changed while match is in use.
    SimExtendedFunction *match = nullptr;
    for (SimExtendedFunction &f : sw.extended) {
        if (f.functionId == request.functionId && StartsWith(request.extIndexes, f.index)
            && (!match || f.index.size() > match->index.size()))
            match = &f;
    }
    // An unknown function still gets a reply, of type 6 and without values, which keeps it
    // distinct from a page that is dropped.
    if (!match) {
        sent.insert(QStringLiteral("replyType"), 6);
        SendReply(m_replyGroup, SimWire::kEtherType, sw.mac, SimWire::ExtendedReply(request.id, sw.mac, request.sender,
                                                                                    6, 0, {}), sent,
                  FunctionDelayUs(sw.mac));
        return;
    }
    const int page = request.sequenceIndex;
    // value() gives 0 for a page that has no entry and does not insert one. The decrement goes
    // through match into the switch itself, so the count carries over to the next request.
    if (match->drops.value(page) > 0) {
        match->drops[page] -= 1;
        Emit({{QStringLiteral("event"), QStringLiteral("silent")}, {QStringLiteral("switch"), mac},
              {QStringLiteral("id"), request.id}, {QStringLiteral("sequenceIndex"), page}});
        return;
    }
    // A sequence index past the last page gives an empty list here, so it is answered without
    // values and with more at 0. With three pages, indexes 0 and 1 answer more 1, and index 2
    // answers more 0.
    const QList<SimExtValue> values = match->pages.value(page);
    const qint64 more = page + 1 < match->pages.size() ? 1 : 0;
    sent.insert(QStringLiteral("replyType"), static_cast<double>(match->replyType));
    sent.insert(QStringLiteral("more"), static_cast<double>(more));
    SendReply(m_replyGroup, SimWire::kEtherType, sw.mac,
              SimWire::ExtendedReply(request.id, sw.mac, request.sender, match->replyType, more, values), sent,
              FunctionDelayUs(sw.mac));
}
