// Fuzz target for the agent list's records as they are built from what the switches
// replied: the tree rows of the search replies (parent, port, child, status), each
// switch's stack facts, and the four values the refresh reads from each agent (system
// name, address, serial number, firmware revision, in the buffers the requests fill).
// The bytes are decoded by the fuzzed codec before they get here; this is the step
// after it: the walk that gives each agent its route, the port texts of stacked
// switches, the record itself, and the route sort of the tables.
//
// Built with clang it is a libFuzzer target; built without, the same file gets a
// main that replays the seed corpus, so CTest always runs it. Beyond not crashing it
// checks what the walk and the record promise: each agent once, the base agent first
// at "PC", every other route under it or "-", a record holding its place and the
// values as read, and a sort that keeps every record and settles at once.
//
// Input: one byte of row count, then five bytes a row (parent, port high, port low,
// child, status); the MACs come from a pool of 24 by index, index 0 is the computer.
// Then one byte of stack number and one of model type per switch of the pool, and
// the rest, cut at 0xFF bytes, as texts: stack member names, then the values each
// agent replied with in turn.

#include "agents/AgentRecords.h"
#include "agents/AgentRoutes.h"
#include "catalog/QvzStackPortText.h"
#include "common/QvzConvert.h"
#include "support/FuzzChecks.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxInput = 4096;
constexpr int kPool = 24;
// The size of the buffers the switch reads are made into.
constexpr int kBufferSize = 64;

void Discard(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray PoolMac(int index)
{
    QByteArray mac = QByteArray::fromHex("02a0de000000");
    mac[5] = static_cast<char>(index % kPool);
    return mac;
}

class CInput
{
public:
    CInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    int Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // The next text up to a 0xFF byte (or the end); empty once all is read.
    QByteArray Text()
    {
        const size_t from = m_at;
        while (m_at < m_size && m_data[m_at] != 0xFF)
            ++m_at;
        const QByteArray text(reinterpret_cast<const char *>(m_data + from), static_cast<int>(m_at - from));
        if (m_at < m_size)
            ++m_at;
        return text;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A text as a switch read leaves it: a fixed buffer, not always terminated.
QString FromBuffer(const QByteArray &reply)
{
    char buffer[kBufferSize];
    memset(buffer, 0, sizeof buffer);
    memcpy(buffer, reply.constData(), static_cast<size_t>(qMin(reply.size(), kBufferSize)));
    return QString::fromUtf8(buffer, static_cast<int>(qstrnlen(buffer, kBufferSize)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Unknown model names are logged by the catalogue; the fuzzer's output stays clean.
    qInstallMessageHandler(Discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    CInput in(data, size);

    QList<CCompareMatchInfo> rows;
    const int rowCount = in.Byte();
    for (int i = 0; i < rowCount; ++i) {
        const QByteArray parent = PoolMac(in.Byte());
        const quint32 port = quint32(in.Byte()) << 8 | quint32(in.Byte());
        const QByteArray child = PoolMac(in.Byte());
        rows.append(CCompareMatchInfo(parent, port, child, static_cast<ENetWorkStatus>(in.Byte() % 5)));
    }
    QHash<QByteArray, CModelDataInfo> records;
    QHash<QByteArray, int> modelTypes;
    for (int i = 0; i < kPool; ++i) {
        CModelDataInfo record;
        record.SetMacAddr(PoolMac(i));
        record.SetStackNo(quint32(in.Byte() % 6));
        records.insert(PoolMac(i), record);
        modelTypes.insert(PoolMac(i), in.Byte());
    }
    for (int i = 1; i < kPool; ++i) {
        const QString members = QString::fromUtf8(in.Text());
        if (!members.isEmpty())
            records[PoolMac(i)].SetStackList(members.split(QLatin1Char(','), Qt::KeepEmptyParts).mid(0, 8));
    }

    const QByteArray pc = PoolMac(0);
    // Every fifth of the pool is another kind of device; the computer is none.
    const auto isAgent = [&pc](const QByteArray &mac) { return mac != pc && mac.at(5) % 5 != 4; };
    const auto portText = [&](const QByteArray &parent, quint32 port) {
        return QVZCMN_PortNumToStr(records.value(parent), modelTypes.value(parent), port);
    };
    const QList<StAgentPlace> places = QvzWalkAgentRoutes(rows, pc, isAgent, portText);

    QSet<QByteArray> seen;
    QMap<QByteArray, bool> fwupMarks;
    QMap<QByteArray, bool> configMarks;
    QList<_SlavesInfo> list;
    for (int i = 0; i < places.size(); ++i) {
        const StAgentPlace &place = places.at(i);
        Fuzz::Check(isAgent(place.mac) && !seen.contains(place.mac));
        seen.insert(place.mac);
        Fuzz::Check((i == 0) == (place.route == QLatin1String("PC")));
        Fuzz::Check(i == 0 || place.route == QvzNoRoute() || place.route.startsWith(QLatin1String("PC-")));
        fwupMarks.insert(place.mac, i % 2 == 0);
        configMarks.insert(place.mac, i % 3 == 0);

        // What the agent replied, as the registry stores it.
        const QString sysName = FromBuffer(in.Text());
        const QString ip = QString::fromStdString(in.Text().toStdString());
        const QString serial = FromBuffer(in.Text());
        const QString revision = FromBuffer(in.Text());
        StAgentFacts facts;
        facts.data = records.value(place.mac);
        facts.data.SetSysName(sysName);
        facts.detail.SetIpAddr(ip);
        facts.detail.SetSerialNumber(serial);
        facts.detail.SetFirmwareRevision(revision);
        facts.label.SetModelLabel(QString::fromUtf8(in.Text()));
        const _SlavesInfo info = QvzMakeAgentRecord(place, facts, fwupMarks, configMarks);
        Fuzz::Check(info.mac == place.mac && info.route == place.route && info.status == place.status);
        Fuzz::Check(info.sysName == sysName && info.ipAddr == facts.detail.GetIpAddr());
        Fuzz::Check(info.serialNum == facts.detail.GetSerialNumber() && info.fwRev == revision);
        Fuzz::Check(info.macText == QVZCMN_ConvertMACAddress4Display(place.mac));
        Fuzz::Check(info.fwupCheck == (i % 2 == 0) && info.configCheck == (i % 3 == 0));
        Fuzz::Check(!info.configApplyTime.isEmpty() && !info.configApplyFile.isEmpty());
        list.append(info);
    }

    CAgentList agents;
    agents.SetSlavesInfoList(QString(), 0, &list);
    QList<_SlavesInfo> copy;
    agents.GetSlavesInfoList(QString(), 0, &copy);
    Fuzz::Check(copy.size() == list.size());
    for (const _SortOrder order : {SORT_ORDER_ASCENDING, SORT_ORDER_DESCENDING}) {
        const QList<_SlavesInfo> sorted = SortRoute(copy, order);
        Fuzz::Check(sorted.size() == copy.size());
        QSet<QByteArray> kept;
        for (const _SlavesInfo &info : sorted)
            kept.insert(info.mac);
        Fuzz::Check(kept == seen);
        const QList<_SlavesInfo> again = SortRoute(sorted, order);
        for (int i = 0; i < sorted.size(); ++i)
            Fuzz::Check(again.at(i).mac == sorted.at(i).mac);
    }
    return 0;
}
