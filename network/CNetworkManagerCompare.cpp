// The comparison of the live network with the snapshot into the rows of the
// network tree, the keep-alive moves and the removal of duplicate rows.
//
// The steps walk the working connections and the remaining snapshot entries in
// list order and take out what they place. Taken entries are only marked, never
// erased from the middle, and every "first entry with this key" is found through a
// hash of the keys with a cursor that moves past taken entries: a network of
// thousands of devices compares in one pass over each list.

#include "CNetworkManager.h"

#include "CSnapshot.h"

#include "common/QvzConvert.h"
#include "common/QvzFlatHash.h"
#include "common/QvzLog.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"

#include <QHash>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QVector>

#include <memory>

namespace {

using MatchList = QList<CCompareMatchInfo>;

constexpr unsigned kNetworkState = 1;

// Entries with one key, in list order, chained through one array; each key's head
// moves past the entries that are taken, so "the first one still there" costs no
// more than the entries taken before it.
template <typename Key, typename Hash>
class CBuckets
{
public:
    void Reserve(int count) { m_ends.Reserve(count); }
    void Clear()
    {
        m_ends.Clear();
        m_next.clear();
    }
    // Positions are added in increasing order.
    void Add(const Key &key, int position)
    {
        if (m_next.size() <= static_cast<size_t>(position))
            m_next.resize(static_cast<size_t>(position) + 1, -1);
        const auto added = m_ends.Insert(key, StEnds{position, position});
        if (added.second)
            return;
        m_next[static_cast<size_t>(added.first->tail)] = position;
        added.first->tail = position;
    }
    // The first entry with the key that is still there, or -1.
    int FirstAlive(const Key &key, const QVector<bool> &alive)
    {
        StEnds *ends = m_ends.Find(key);
        if (!ends)
            return -1;
        while (ends->head >= 0 && !alive.at(ends->head))
            ends->head = m_next[static_cast<size_t>(ends->head)];
        return ends->head;
    }
    // Every entry with the key that is still there, in list order, into `found`.
    void AllAlive(const Key &key, const QVector<bool> &alive, QVector<int> *found)
    {
        found->clear();
        const int first = FirstAlive(key, alive);
        for (int i = first; i >= 0; i = m_next[static_cast<size_t>(i)]) {
            if (alive.at(i))
                found->append(i);
        }
    }

private:
    struct StEnds {
        int head = -1;
        int tail = -1;
    };
    CQvzFlatHash<Key, StEnds, Hash> m_ends;
    std::vector<int> m_next;
};

const char *StatusName(ENetWorkStatus status)
{
    switch (status) {
    case NETWORK_STATUS_OK:
        return "OK";
    case NETWORK_STATUS_PORT_UNMATCH:
        return "PORT_UNMATCH";
    case NETWORK_STATUS_MODEL_UNMATCH:
        return "MODEL_UNMATCH";
    case NETWORK_STATUS_UNKNOW:
        return "UNKNOW";
    case NETWORK_STATUS_LACK:
        return "LACK";
    }
    return "?";
}

} // namespace

// Every MAC of one comparison as a number, so the look-ups hash plain integers and
// never touch the byte arrays again once the lists are read in. A MAC of six bytes
// is its own value (48 bits); anything else (never seen from a switch) gets a
// number above those through a hash of its bytes.
class CMacKeys
{
public:
    quint64 Of(const QByteArray &mac)
    {
        if (mac.size() == 6)
            return QvzMacValue(mac);
        auto it = m_others.constFind(mac);
        if (it == m_others.constEnd())
            it = m_others.insert(mac, (quint64(1) << 63) | quint64(m_others.size()));
        return it.value();
    }
    // A record's MAC from the number it keeps (RecordMacValue), its bytes only read
    // when it has none.
    quint64 Of(quint64 value, const QByteArray &mac) { return value != kRecordMacOther ? value : Of(mac); }

private:
    QHash<QByteArray, quint64> m_others;
};

struct StIdPlace {
    quint64 parent = 0;
    quint64 mac = 0;
    quint32 port = 0;
};

inline bool operator==(const StIdPlace &a, const StIdPlace &b)
{
    return a.mac == b.mac && a.parent == b.parent && a.port == b.port;
}

struct StIdPlaceHash {
    quint64 operator()(const StIdPlace &key) const
    {
        return QvzMix64((key.parent * 0x9E3779B97F4A7C15ULL) ^ key.mac ^ (quint64(key.port) << 47));
    }
};

// A row as the duplicate removal compares it: place and status.
struct StIdRow {
    StIdPlace place;
    int status = 0;
};

inline bool operator==(const StIdRow &a, const StIdRow &b)
{
    return a.status == b.status && a.place == b.place;
}

struct StIdRowHash {
    quint64 operator()(const StIdRow &key) const { return StIdPlaceHash()(key.place) ^ quint64(key.status); }
};

// (parent, MAC) or (parent, port).
struct StIdPair {
    quint64 parent = 0;
    quint64 second = 0;
};

inline bool operator==(const StIdPair &a, const StIdPair &b)
{
    return a.second == b.second && a.parent == b.parent;
}

struct StIdPairHash {
    quint64 operator()(const StIdPair &key) const
    {
        return QvzMix64((key.parent * 0x9E3779B97F4A7C15ULL) ^ key.second);
    }
};

struct StMacHash {
    quint64 operator()(quint64 mac) const { return QvzMix64(mac); }
};

// A comparison's MAC number as the records keep it (RecordMacValue): one of other than
// six bytes has a number above 48 bits here and none there.
inline quint64 MacNumber(quint64 key)
{
    return key >> 48 ? kRecordMacOther : key;
}

// The buffer a MAC's bytes are in: two arrays on one buffer hold the same bytes, which
// is found without reading them.
inline QByteArrayData *BufferOf(const QByteArray &mac)
{
    return const_cast<QByteArray &>(mac).data_ptr();
}

// A MAC's bytes as an array on the buffer they are in (BufferOf), shared as a copy of
// the array would share it; a buffer that may not be shared is copied.
QByteArray ArrayOn(const QByteArrayData *buffer)
{
    QByteArrayData *data = const_cast<QByteArrayData *>(buffer);
    if (!data->ref.ref())
        return QByteArray(static_cast<const char *>(data->data()), data->size);
    return QByteArray(QByteArrayDataPtr{data});
}

// One connection or snapshot entry: the buffers of its MACs, held by the record it
// came from (the lists are not changed while the comparison runs), and its MACs as
// numbers; for a terminal, its recognition count. Forty bytes: a large network's
// entries are written on every pass.
struct StIdEntry {
    const QByteArrayData *parentBuffer = nullptr;
    const QByteArrayData *macBuffer = nullptr;
    quint64 parent = 0;
    quint64 mac = 0;
    quint32 port = 0;
    quint32 count = 0;
};

// A link or terminal as the steps compare it, from the MAC numbers it keeps.
template <typename Record>
StIdEntry IdsOfRecord(CMacKeys &keys, const Record &record)
{
    const QByteArray &parent = record.GetParentMacAddr();
    const QByteArray &mac = record.GetMacAddr();
    return StIdEntry{BufferOf(parent),
                     BufferOf(mac),
                     keys.Of(record.GetParentMacValue(), parent),
                     keys.Of(record.GetMacValue(), mac),
                     record.GetPortNum(),
                     0};
}

// Asks ahead for the record `kNode` places on in a list and for the MAC buffers of the
// one `kBuffers` places on (its record asked for before): the passes over tens of
// thousands of records then do not wait on each one's cache misses in turn. Links and
// terminals keep their MACs as numbers: only their records are asked for.
// Asks for a record whole: one that lies across two cache lines would otherwise still
// wait on the second.
template <typename Record>
void PrefetchRecord(const Record &record)
{
    QvzPrefetch(&record);
    QvzPrefetch(reinterpret_cast<const char *>(&record) + sizeof(Record) - 1);
}

template <typename List>
void PrefetchAhead(const List &list, int i, bool buffers = true)
{
    constexpr int kNode = 8;
    constexpr int kBuffers = 4;
    if (i + kNode < list.size())
        PrefetchRecord(list.at(i + kNode));
    if (buffers && i + kBuffers < list.size()) {
        const auto &record = list.at(i + kBuffers);
        QvzPrefetch(BufferOf(record.GetParentMacAddr()));
        QvzPrefetch(BufferOf(record.GetMacAddr()));
    }
}

// Asks for the slot of `places` where the place of the record `kSlot` places ahead
// will be looked up, from the numbers the record keeps (the record itself was asked
// for by PrefetchAhead): a large network's places table does not fit in the cache,
// and each row's look-up in it would otherwise wait on a miss of its own.
template <typename List>
void PrefetchPlace(const List &list, int i, const CQvzFlatHash<StIdPlace, bool, StIdPlaceHash> &places)
{
    constexpr int kSlot = 4;
    if (i + kSlot >= list.size())
        return;
    const auto &record = list.at(i + kSlot);
    if (record.GetParentMacValue() != kRecordMacOther && record.GetMacValue() != kRecordMacOther)
        places.Prefetch(StIdPlace{record.GetParentMacValue(), record.GetMacValue(), record.GetPortNum()});
}

// Every terminal's numbers, read in one walk of the list before anything is looked up:
// on a large network each record is a cache miss, and a walk that does nothing else
// between them has many in flight at once, where the comparison's own work between two
// records would wait on each in turn. False when a MAC of other than six bytes was
// read (its number holds for this comparison only).
bool ReadTerminals(CMacKeys &keys, const QList<CTermConnectInfo> &terminals, QVector<StIdEntry> *out)
{
    out->resize(terminals.size());
    StIdEntry *to = out->data();
    bool allSix = true;
    for (int i = 0; i < terminals.size(); ++i) {
        PrefetchAhead(terminals, i, false);
        const CTermConnectInfo &terminal = terminals.at(i);
        to[i] = IdsOfRecord(keys, terminal);
        to[i].count = terminal.GetRecognitionCnt();
        allSix = allSix && terminal.GetParentMacValue() != kRecordMacOther && terminal.GetMacValue() != kRecordMacOther;
    }
    return allSix;
}

// The entries read of the model's own terminal list, and the list's change count
// (m_termIndex) when they were read; kept while every MAC read has six bytes.
struct StTermEntries {
    QVector<StIdEntry> entries;
    quint64 changes = 0;
    bool kept = false;
};

// One row of the tree as the steps make it: the entry of the working list or the
// snapshot it shows (in StCompareTables::work or ::snap, which do not change while
// the rows are read). A row is a quarter of a cache line: the rows are written anew
// on every pass, and on a large network each line of them written is a miss.
struct StIdOut {
    const StIdEntry *entry = nullptr;
    ENetWorkStatus status = NETWORK_STATUS_OK;
    int pass = 0;
};

// The tables of a comparison, kept from one to the next (TakeCompareTables): a large
// network's tree is rebuilt again and again, and fresh tables of its size cost more in
// page faults than the look-ups made in them. Each is cleared before it is filled.
struct StCompareTables {
    // The working list's places, true for a link's (see CWorkPlaces).
    CQvzFlatHash<StIdPlace, bool, StIdPlaceHash> places;
    // The places of one device's terminals, and the devices whose terminals were read.
    CQvzFlatHash<StIdPlace, bool, StIdPlaceHash> runPlaces;
    CQvzFlatHash<quint64, bool, StMacHash> parentsRead;
    // A bit per hash of the links' places (see CWorkPlaces::AtLink).
    QVector<quint64> linkPlaceBits;
    CQvzFlatHash<StIdRow, bool, StIdRowHash> rows;
    CQvzFlatHash<quint64, bool, StMacHash> macs;
    CBuckets<StIdPlace, StIdPlaceHash> byPlace;
    CBuckets<StIdPair, StIdPairHash> byPair;
    // The terminals' entries of a list other than the model's own.
    QVector<StIdEntry> terminals;
    QVector<StIdEntry> work;
    QVector<bool> workAlive;
    QVector<StIdEntry> snap;
    QVector<bool> snapAlive;
    // The rows the steps made, in order.
    QVector<StIdOut> out;
    // The snapshot `snap` was read from, held so that it cannot change unseen: while a
    // comparison is given the same list, its entries are not read again.
    QList<CSnapConnectInfo> snapSource;
    bool snapRead = false;
    // Each place of `snap` and where it is, when no place repeats (as in a snapshot
    // saved from a network): the exact-match step then needs no index of its own.
    CQvzFlatHash<StIdPlace, int, StIdPlaceHash> snapPlaces;
    bool snapPlacesUnique = false;
    // No two rows of `out` are the same (place and status), as the steps found while
    // making them: the repeat removal then needs no table of every row.
    bool outRepeatFree = false;
    // Whether the host may hide MACs under each parent (by its number), asked once per
    // parent in a comparison instead of once per terminal.
    CQvzFlatHash<quint64, bool, StMacHash> parentsHiding;
};

// The places of the working list, to leave out a terminal at a link's place and to see
// a place given twice. A place names its parent, so only places under one parent can be
// the same, and a device's terminals are one run in their list (its terminal pass puts
// them at the end together): each run's places go into a small table of their own
// instead of one table of every place of a large network, whose slots would each be a
// cache miss. Should a device's terminals come again after another's, every terminal
// place so far goes into the one table and the rest are looked up there.
class CWorkPlaces
{
public:
    CWorkPlaces(StCompareTables &tables, int links, int terminals)
        : m_places(tables.places), m_run(tables.runPlaces), m_parentsRead(tables.parentsRead),
          m_linkBits(tables.linkPlaceBits)
    {
        m_places.Clear();
        m_places.Reserve(links);
        m_run.Clear();
        m_parentsRead.Clear();
        m_terminals = terminals;
        int words = 64;
        while (words * 4 < links)
            words *= 2;
        m_linkBits.fill(0, words);
        m_bitMask = quint64(words) * 64 - 1;
    }
    // False when an earlier link gave the place.
    bool AddLink(const StIdPlace &place)
    {
        const quint64 bit = StIdPlaceHash()(place) & m_bitMask;
        m_linkBits[int(bit >> 6)] |= quint64(1) << (bit & 63);
        return m_places.Insert(place, true).second;
    }
    // Nearly every terminal is at no link's place: a bit of its place's hash, clear,
    // says so from a few kilobytes instead of a look-up in the places table.
    bool AtLink(const StIdPlace &place)
    {
        const quint64 bit = StIdPlaceHash()(place) & m_bitMask;
        if (!(m_linkBits.at(int(bit >> 6)) & (quint64(1) << (bit & 63))))
            return false;
        const bool *link = m_places.Find(place);
        return link && *link;
    }
    // Adds a terminal's place (not a link's); false when an earlier terminal gave it.
    // `earlier(add)` calls add with the place of every terminal added before.
    template <typename Earlier>
    bool AddTerminal(const StIdPlace &place, Earlier earlier)
    {
        if (!m_oneTable && (!m_inRun || place.parent != m_runParent)) {
            if (m_inRun)
                m_parentsRead.Insert(m_runParent, true);
            if (m_parentsRead.Find(place.parent)) {
                m_oneTable = true;
                m_places.Reserve(m_places.Size() + m_terminals);
                earlier([this](const StIdPlace &before) { m_places.Insert(before, false); });
            } else {
                m_inRun = true;
                m_runParent = place.parent;
                m_run.Clear();
            }
        }
        if (m_oneTable)
            return m_places.Insert(place, false).second;
        return m_run.Insert(place, true).second;
    }

private:
    CQvzFlatHash<StIdPlace, bool, StIdPlaceHash> &m_places;
    CQvzFlatHash<StIdPlace, bool, StIdPlaceHash> &m_run;
    CQvzFlatHash<quint64, bool, StMacHash> &m_parentsRead;
    QVector<quint64> &m_linkBits;
    quint64 m_bitMask = 0;
    int m_terminals = 0;
    quint64 m_runParent = 0;
    bool m_inRun = false;
    bool m_oneTable = false;
};

namespace {

// The rows as records, after what the tree holds.
void AppendRows(const QVector<StIdOut> &out, MatchList *tree)
{
    tree->reserve(tree->size() + out.size());
    for (const StIdOut &row : out) {
        tree->append(CCompareMatchInfo(ArrayOn(row.entry->parentBuffer), row.entry->port, ArrayOn(row.entry->macBuffer),
                                       row.status));
        tree->last().m_passNum = row.pass;
    }
}

// The tree made the rows, keeping each record that is already right: a large network
// compares again and again to the same tree, and making every record anew cost each
// pass an allocation and two count updates in scattered memory per row. `written`
// (may be null) holds the rows as the last call wrote them, good when `asWritten`: a
// row found right there is not read from its record. It is left as this call wrote
// the rows: a list made afresh beside it and taken whole at the end, so that the last
// call's rows stay as they were while they are compared with.
template <typename Written>
void WriteRows(const QVector<StIdOut> &out, MatchList *tree, QVector<Written> *written, bool asWritten)
{
    if (tree->size() > out.size())
        tree->erase(tree->begin() + out.size(), tree->end());
    const int kept = tree->size();
    const int known = written && asWritten ? qMin(written->size(), kept) : 0;
    auto wanted = [&out](int i) {
        const StIdOut &want = out.at(i);
        return Written{want.entry->parentBuffer, want.entry->macBuffer, want.entry->port, int(want.status), want.pass};
    };
    auto same = [](const Written &a, const Written &b) {
        return a.parentBuffer == b.parentBuffer && a.macBuffer == b.macBuffer && a.port == b.port
               && a.status == b.status && a.pass == b.pass;
    };
    QVector<Written> next;
    if (written)
        next.reserve(out.size());
    for (int i = 0; i < kept; ++i) {
        const Written wantWritten = wanted(i);
        if (written)
            next.append(wantWritten);
        if (i < known && same(written->at(i), wantWritten))
            continue;
        if (i + 8 < kept)
            PrefetchRecord(tree->at(i + 8));
        const StIdOut &want = out.at(i);
        const CCompareMatchInfo &now = tree->at(i);
        const StIdEntry &entry = *want.entry;
        const bool sameParent = BufferOf(now.GetParentMacAddr()) == entry.parentBuffer;
        const bool sameMac = BufferOf(now.GetMacAddr()) == entry.macBuffer;
        if (!(sameParent && sameMac && now.GetPortNum() == entry.port && now.GetStatusFlg() == want.status
              && now.m_passNum == want.pass)) {
            CCompareMatchInfo &row = (*tree)[i];
            if (!sameParent)
                row.SetParentMacAddr(ArrayOn(entry.parentBuffer));
            if (!sameMac)
                row.SetMacAddr(ArrayOn(entry.macBuffer));
            row.SetPortNum(entry.port);
            row.SetStatusFlg(want.status);
            row.m_passNum = want.pass;
        }
    }
    AppendRows(out.mid(kept), tree);
    if (written) {
        for (int i = kept; i < out.size(); ++i)
            next.append(wanted(i));
        *written = std::move(next);
    }
}

// Takes out every row that repeats an earlier one (place and status); `idOf(i)` is row
// i as numbers. Usually nothing repeats: the list is only rebuilt when a repeat is found.
template <typename IdOf>
bool RemoveRepeatedRows(CQvzFlatHash<StIdRow, bool, StIdRowHash> &seen, MatchList *tree, IdOf idOf)
{
    seen.Clear();
    seen.Reserve(tree->size());
    QVector<int> repeats;
    constexpr int kAhead = 8;
    for (int i = 0; i < qMin(kAhead, int(tree->size())); ++i)
        seen.Prefetch(idOf(i));
    for (int i = 0; i < tree->size(); ++i) {
        if (i + kAhead < tree->size())
            seen.Prefetch(idOf(i + kAhead));
        if (!seen.Insert(idOf(i), true).second)
            repeats.append(i);
    }
    if (repeats.isEmpty())
        return false;
    MatchList kept;
    kept.reserve(tree->size() - repeats.size());
    int next = 0;
    for (int i = 0; i < tree->size(); ++i) {
        if (next < repeats.size() && repeats.at(next) == i)
            ++next;
        else
            kept.append(tree->at(i));
    }
    *tree = kept;
    return true;
}

} // namespace

std::shared_ptr<StCompareTables> CNetworkManager::TakeCompareTables()
{
    std::shared_ptr<StCompareTables> tables;
    {
        QMutexLocker lock(&m_compareTablesMutex);
        tables.swap(m_spareCompareTables);
    }
    return tables ? tables : std::make_shared<StCompareTables>();
}

void CNetworkManager::GiveBackCompareTables(std::shared_ptr<StCompareTables> tables)
{
    QMutexLocker lock(&m_compareTablesMutex);
    m_spareCompareTables = std::move(tables);
}

// The working state of one comparison with a snapshot. The indexes a step needs are
// built when it starts, over what is still there: when the network matches its
// snapshot, the exact-match step places everything and the later ones build nothing.
struct StCompareState {
    explicit StCompareState(StCompareTables &with)
        : tables(with), work(with.work), workAlive(with.workAlive), snap(with.snap), snapAlive(with.snapAlive)
    {
        work.clear();
        tables.out.clear();
    }
    StCompareTables &tables;
    CMacKeys keys;
    QVector<StIdEntry> &work;
    QVector<bool> &workAlive;
    QVector<StIdEntry> &snap;
    QVector<bool> &snapAlive;
    int workLeft = 0;
    int snapLeft = 0;
    QVector<int> expected; // the model-mismatch step's entries of one port
    quint64 own = 0;
    bool hasOwn = false;

    StIdEntry Ids(const QByteArray &parent, quint32 port, const QByteArray &mac)
    {
        return StIdEntry{BufferOf(parent), BufferOf(mac), keys.Of(parent), keys.Of(mac), port, 0};
    }
    void TakeWork(int i)
    {
        workAlive[i] = false;
        --workLeft;
    }
    void TakeSnap(int j)
    {
        snapAlive[j] = false;
        --snapLeft;
    }
    // `entry` is one of `work` or `snap`.
    void Row(const StIdEntry &entry, ENetWorkStatus status, int pass) { tables.out.append(StIdOut{&entry, status, pass}); }
    // The snapshot entries still there, by a key of each, in list order.
    template <typename Key, typename Hash, typename KeyOf>
    void IndexSnap(CBuckets<Key, Hash> *index, KeyOf keyOf) const
    {
        index->Clear();
        index->Reserve(snapLeft);
        for (int j = 0; j < snap.size(); ++j) {
            if (snapAlive.at(j))
                index->Add(keyOf(snap.at(j)), j);
        }
    }
};

// The model's own terminal list changes only where its index is told (m_termIndex):
// while the count of those changes is the same, its entries are those read last time
// and are not read again. Only recognition counts rise in place, and every count in
// that list is above 0 (a terminal is only ever entered seen), so what the comparison
// takes of a count is the same. Their buffers are held by the list's records. Any
// other list is read into the tables.
const QVector<StIdEntry> &CNetworkManager::ReadTerminalEntries(StCompareTables &tables, CMacKeys &keys,
                                                               TermList *terminals)
{
    if (terminals != &TermConnectInfoList) {
        ReadTerminals(keys, *terminals, &tables.terminals);
        return tables.terminals;
    }
    if (!m_termEntries)
        m_termEntries = std::make_shared<StTermEntries>();
    StTermEntries &read = *m_termEntries;
    if (!read.kept || read.changes != m_termIndex.Changes() || read.entries.size() != terminals->size()) {
        read.kept = ReadTerminals(keys, *terminals, &read.entries);
        read.changes = m_termIndex.Changes();
    }
    return read.entries;
}

bool CNetworkManager::IsEligibleTerminal(quint32 count, quint64 parent, const CTermConnectInfo &terminal,
                                         StCompareTables &tables)
{
    if (count == 0)
        return false;
    if (!m_host)
        return true;
    // Most parents are switches, which have no such addresses: their terminals are
    // taken without a question each (the host's answer reads the registry).
    if (parent != kRecordMacOther) {
        const auto asked = tables.parentsHiding.Insert(parent, false);
        if (asked.second)
            *asked.first = m_host->HasDispAPMACs(terminal.GetParentMacAddr());
        if (!*asked.first)
            return true;
    }
    return m_host->CheckDispAPMAC(&terminal.GetParentMacAddr(), &terminal.GetMacAddr()) == 0;
}

unsigned CNetworkManager::UpdateLatestNetwork(unsigned flags, LinkList *links, TermList *terminals,
                                              QList<CSnapConnectInfo> *snapshot, MatchList *tree)
{
    const bool snapshotInUse = !snapshot->isEmpty();
    if (flags & kNetworkState) {
        // Each row as numbers for the label upkeep and its MAC's for the comment upkeep,
        // as the comparison has them (empty when rows were taken out: the upkeeps then
        // read the rows themselves).
        QVector<quint64> macValues;
        QVector<StRowNumbers> rowNumbers;
        // The rows whose status is not OK, for the snapshot cautions, and the snapshot
        // they were compared with as numbers when those cautions ask it something.
        QVector<int> notOk;
        QVector<StRowNumbers> snapshotNumbers;
        {
            const std::shared_ptr<StCompareTables> tables = TakeCompareTables();
            const auto giveBack = qScopeGuard([&] { GiveBackCompareTables(tables); });
            if (!snapshot->isEmpty())
                CompareRowsSnapEnable(*tables, links, terminals, snapshot);
            else
                CompareRowsSnapDisable(*tables, links, terminals);
            // Only the tree list's own rows are known as written: any other list is
            // read whole.
            const bool ownTree = tree == &CompareMatchInfoList;
            WriteRows(tables->out, tree, ownTree ? &m_treeWritten : nullptr, ownTree && m_treeAsWritten);
            const int compared = tree->size();
            UpdateConnectMatchListKeepAliveConnect(tree);
            // The compared rows' numbers are known; only rows the keep-alive added are read.
            // Rows the comparison made without a repeat are not looked at again unless
            // the keep-alive added some.
            CMacKeys keys;
            const bool mayRepeat = !tables->outRepeatFree || tree->size() > compared;
            const bool repeated = mayRepeat && RemoveRepeatedRows(tables->rows, tree, [&](int i) {
                if (i < compared) {
                    const StIdOut &row = tables->out.at(i);
                    return StIdRow{StIdPlace{row.entry->parent, row.entry->mac, row.entry->port},
                                   static_cast<int>(row.status)};
                }
                const CCompareMatchInfo &row = tree->at(i);
                return StIdRow{StIdPlace{keys.Of(row.GetParentMacAddr()), keys.Of(row.GetMacAddr()), row.GetPortNum()},
                               static_cast<int>(row.GetStatusFlg())};
            });
            // Rows taken out moved the rest: the next comparison reads them again. The
            // keep-alive only adds rows after the compared ones.
            if (ownTree)
                m_treeAsWritten = !repeated;
            bool asksSnapshot = false;
            for (int i = 0; snapshotInUse && i < tree->size(); ++i) {
                const ENetWorkStatus status = !repeated && i < compared ? tables->out.at(i).status
                                                                         : tree->at(i).GetStatusFlg();
                if (status != NETWORK_STATUS_OK)
                    notOk.append(i);
                if (status == NETWORK_STATUS_PORT_UNMATCH || status == NETWORK_STATUS_UNKNOW)
                    asksSnapshot = true;
            }
            if (asksSnapshot) {
                snapshotNumbers.reserve(tables->snap.size());
                for (const StIdEntry &entry : qAsConst(tables->snap))
                    snapshotNumbers.append(StRowNumbers{MacNumber(entry.parent), MacNumber(entry.mac), entry.port});
            }
            if (!repeated) {
                rowNumbers.resize(tree->size());
                macValues.resize(tree->size());
                for (int i = 0; i < tree->size(); ++i) {
                    if (i < compared) {
                        const StIdEntry &entry = *tables->out.at(i).entry;
                        rowNumbers[i] = StRowNumbers{MacNumber(entry.parent), MacNumber(entry.mac), entry.port};
                    } else {
                        const CCompareMatchInfo &row = tree->at(i);
                        rowNumbers[i] = StRowNumbers{RecordMacValue(row.GetParentMacAddr()),
                                                     RecordMacValue(row.GetMacAddr()), row.GetPortNum()};
                    }
                    macValues[i] = rowNumbers.at(i).mac;
                }
            }
        }

        if (CModelInfo *registry = Registry()) {
            if (rowNumbers.isEmpty())
                registry->UpdateModelLabelInfoList(*tree);
            else
                registry->UpdateModelLabelInfoList(*tree, rowNumbers);
        }
        if (CSnapshot *store = Snapshot()) {
            if (macValues.isEmpty())
                store->UpdateModelCommentInfoList(*tree);
            else
                store->UpdateModelCommentInfoList(*tree, macValues);
        }

        if (!snapshotInUse)
            flags |= DeleteNetworkCautionInfoListSnapEvent(nullptr);
        else
            flags |= UpdateNetworkEventInfo(*tree, notOk, snapshotNumbers.isEmpty() ? nullptr : &snapshotNumbers);
    }
    return flags | UpdatePortEventInfo(*links, *terminals);
}

int CNetworkManager::UpdateConnectMatchList(LinkList *links, TermList *terminals, QList<CSnapConnectInfo> *snapshot,
                                            MatchList *tree)
{
    tree->clear();
    if (!snapshot->isEmpty())
        UpdateConnectMatchListSnapEnable(links, terminals, snapshot, tree);
    else
        UpdateConnectMatchListSnapDisable(links, terminals, tree);
    UpdateConnectMatchListKeepAliveConnect(tree);
    return 0;
}

int CNetworkManager::UpdateConnectMatchListSnapDisable(LinkList *links, TermList *terminals, MatchList *tree)
{
    const std::shared_ptr<StCompareTables> tables = TakeCompareTables();
    const auto giveBack = qScopeGuard([&] { GiveBackCompareTables(tables); });
    CompareRowsSnapDisable(*tables, links, terminals);
    AppendRows(tables->out, tree);
    return 0;
}

void CNetworkManager::CompareRowsSnapDisable(StCompareTables &tables, LinkList *links, TermList *terminals)
{
    CMacKeys keys;
    tables.parentsHiding.Clear();
    CWorkPlaces rows(tables, links->size(), terminals->size());
    // The rows' entries, then the rows: each row is one entry of `work`.
    QVector<StIdEntry> &entries = tables.work;
    entries.clear();
    entries.reserve(links->size() + terminals->size());
    // Every row is OK: only a place given twice by the links repeats one.
    tables.outRepeatFree = true;
    for (int i = 0; i < links->size(); ++i) {
        PrefetchAhead(*links, i, false);
        PrefetchPlace(*links, i, tables.places);
        const CConnectInfo &link = links->at(i);
        const StIdEntry entry = IdsOfRecord(keys, link);
        entries.append(entry);
        if (!rows.AddLink(StIdPlace{entry.parent, entry.mac, entry.port}))
            tables.outRepeatFree = false;
    }
    const int linkEntries = entries.size();
    auto earlierTerminals = [&entries, linkEntries](const auto &add) {
        for (int k = linkEntries; k < entries.size(); ++k)
            add(StIdPlace{entries.at(k).parent, entries.at(k).mac, entries.at(k).port});
    };
    const QVector<StIdEntry> &terminalEntries = ReadTerminalEntries(tables, keys, terminals);
    for (int i = 0; i < terminals->size(); ++i) {
        const StIdEntry &entry = terminalEntries.at(i);
        if (!IsEligibleTerminal(entry.count, MacNumber(entry.parent), terminals->at(i), tables))
            continue;
        const StIdPlace place{entry.parent, entry.mac, entry.port};
        if (rows.AtLink(place) || !rows.AddTerminal(place, earlierTerminals))
            continue;
        entries.append(entry);
    }
    tables.out.clear();
    tables.out.reserve(entries.size());
    for (const StIdEntry &entry : qAsConst(entries))
        tables.out.append(StIdOut{&entry, NETWORK_STATUS_OK, 0});
}

int CNetworkManager::UpdateConnectMatchListSnapEnable(LinkList *links, TermList *terminals,
                                                      QList<CSnapConnectInfo> *snapshot, MatchList *tree)
{
    const std::shared_ptr<StCompareTables> tables = TakeCompareTables();
    const auto giveBack = qScopeGuard([&] { GiveBackCompareTables(tables); });
    CompareRowsSnapEnable(*tables, links, terminals, snapshot);
    AppendRows(tables->out, tree);
    return 0;
}

void CNetworkManager::CompareRowsSnapEnable(StCompareTables &tables, LinkList *links, TermList *terminals,
                                            QList<CSnapConnectInfo> *snapshot)
{
    StCompareState state(tables);
    tables.parentsHiding.Clear();
    const QByteArray own = OwnMac();
    state.hasOwn = !own.isEmpty();
    state.own = state.hasOwn ? state.keys.Of(own) : 0;
    tables.out.reserve(links->size() + terminals->size() + snapshot->size());

    // A terminal at a link's place is left out, and a place given twice is noted for
    // the repeat removal.
    CWorkPlaces workPlaces(tables, links->size(), terminals->size());
    bool workRepeatFree = true;
    state.work.reserve(links->size() + terminals->size());
    for (int i = 0; i < links->size(); ++i) {
        PrefetchAhead(*links, i, false);
        PrefetchPlace(*links, i, tables.places);
        const CConnectInfo &link = links->at(i);
        const StIdEntry ids = IdsOfRecord(state.keys, link);
        state.work.append(ids);
        if (!workPlaces.AddLink(StIdPlace{ids.parent, ids.mac, ids.port}))
            workRepeatFree = false;
    }
    const int linkEntries = state.work.size();
    QVector<StIdEntry> &work = state.work;
    auto earlierTerminals = [&work, linkEntries](const auto &add) {
        for (int k = linkEntries; k < work.size(); ++k)
            add(StIdPlace{work.at(k).parent, work.at(k).mac, work.at(k).port});
    };
    const QVector<StIdEntry> &terminalEntries = ReadTerminalEntries(tables, state.keys, terminals);
    for (int i = 0; i < terminals->size(); ++i) {
        const StIdEntry &ids = terminalEntries.at(i);
        if (!IsEligibleTerminal(ids.count, MacNumber(ids.parent), terminals->at(i), tables))
            continue;
        const StIdPlace place{ids.parent, ids.mac, ids.port};
        if (workPlaces.AtLink(place))
            continue;
        if (!workPlaces.AddTerminal(place, earlierTerminals))
            workRepeatFree = false;
        state.work.append(ids);
    }
    state.workAlive.fill(true, state.work.size());
    state.workLeft = state.work.size();

    // The snapshot seldom changes: its entries are read again only when it is another
    // list. Numbers of MACs other than six bytes hold for one comparison only, so a
    // snapshot with one is read every time.
    if (!tables.snapRead || !snapshot->isSharedWith(tables.snapSource)) {
        tables.snapSource = *snapshot;
        state.snap.clear();
        state.snap.reserve(tables.snapSource.size());
        bool numbersLast = true;
        for (int j = 0; j < tables.snapSource.size(); ++j) {
            PrefetchAhead(tables.snapSource, j);
            const CSnapConnectInfo &entry = tables.snapSource.at(j);
            numbersLast = numbersLast && entry.GetParentMacAddr().size() == 6 && entry.GetMacAddr().size() == 6;
            state.snap.append(state.Ids(entry.GetParentMacAddr(), entry.GetPortNum(), entry.GetMacAddr()));
        }
        tables.snapRead = numbersLast;
        tables.snapPlaces.Clear();
        tables.snapPlaces.Reserve(state.snap.size());
        tables.snapPlacesUnique = true;
        for (int j = 0; j < state.snap.size() && tables.snapPlacesUnique; ++j) {
            const StIdEntry &e = state.snap.at(j);
            tables.snapPlacesUnique = tables.snapPlaces.Insert(StIdPlace{e.parent, e.mac, e.port}, j).second;
        }
    }
    state.snapAlive.fill(true, state.snap.size());
    state.snapLeft = state.snap.size();
    // The working list's rows have other statuses than the snapshot's (OK, PORT_UNMATCH
    // and UNKNOW against MODEL_UNMATCH and LACK): rows repeat only when one of the two
    // lists gives a place twice.
    tables.outRepeatFree = workRepeatFree && tables.snapPlacesUnique;

    auto trace = [&state](int step) {
        qCDebug(lcNetwork, "[%d] Cnct:%d  Snap:%d  Match:%d", step, state.workLeft, state.snapLeft,
                static_cast<int>(state.tables.out.size()));
    };
    UpdateConnectMatchListSelectIFCheck(state);
    trace(1);
    UpdateConnectMatchListWLAPConnect(state);
    trace(2);
    UpdateConnectMatchListAllMatchCheck(state);
    trace(3);
    UpdateConnectMatchListPortUnMatchCheck(state);
    trace(4);
    UpdateConnectMatchListModelUnMatchCheck(state);
    trace(5);
    UpdateConnectMatchListUnknowCheck(state);
    trace(6);
    UpdateConnectMatchListLackCheck(state);
    trace(7);
    UpdateConnectMatchListOther(state);
    trace(8);

    // What is left of the snapshot goes back to the caller, as the steps left it.
    QList<CSnapConnectInfo> remaining;
    for (int j = 0; j < state.snap.size() && state.snapLeft > 0; ++j) {
        if (state.snapAlive.at(j))
            remaining.append(tables.snapSource.at(j));
    }
    *snapshot = remaining;
}

void CNetworkManager::UpdateConnectMatchListSelectIFCheck(StCompareState &state)
{
    if (!state.hasOwn)
        return;
    for (int i = 0; i < state.work.size(); ++i) {
        const StIdEntry &w = state.work.at(i);
        if (!state.workAlive.at(i) || w.mac != state.own)
            continue;
        state.Row(w, NETWORK_STATUS_OK, 1);
        state.TakeWork(i);
        return;
    }
}

void CNetworkManager::UpdateConnectMatchListWLAPConnect(StCompareState &state)
{
    CModelInfo *registry = Registry();
    QHash<quint64, bool> accessPoint;
    for (int i = 0; i < state.work.size(); ++i) {
        const StIdEntry &w = state.work.at(i);
        if (!state.workAlive.at(i) || w.port != 0xFFFFFFFFu)
            continue;
        auto known = accessPoint.constFind(w.parent);
        bool isAccessPoint = false;
        if (known != accessPoint.constEnd()) {
            isAccessPoint = known.value();
        } else {
            isAccessPoint = registry && registry->GetModelType(ArrayOn(w.parentBuffer)) == MODELTYPE_ACCESS_POINT;
            accessPoint.insert(w.parent, isAccessPoint);
        }
        if (!isAccessPoint)
            continue;
        state.Row(w, NETWORK_STATUS_OK, 2);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListAllMatchCheck(StCompareState &state)
{
    if (state.workLeft == 0 || state.snapLeft == 0)
        return;
    if (state.tables.snapPlacesUnique) {
        // One entry per place: the first one still there is that one, if still there.
        // The network is mostly in the snapshot's order, so the entry after the last
        // one taken is tried before the index.
        int cursor = 0;
        for (int i = 0; i < state.work.size(); ++i) {
            if (!state.workAlive.at(i))
                continue;
            const StIdEntry &w = state.work.at(i);
            const StIdPlace place{w.parent, w.mac, w.port};
            int j = -1;
            if (cursor < state.snap.size()) {
                const StIdEntry &s = state.snap.at(cursor);
                if (StIdPlace{s.parent, s.mac, s.port} == place)
                    j = cursor;
            }
            if (j < 0) {
                const int *at = state.tables.snapPlaces.Find(place);
                j = at ? *at : -1;
            }
            if (j < 0 || !state.snapAlive.at(j))
                continue;
            state.Row(w, NETWORK_STATUS_OK, 3);
            state.TakeWork(i);
            state.TakeSnap(j);
            cursor = j + 1;
        }
        return;
    }
    CBuckets<StIdPlace, StIdPlaceHash> &byPlace = state.tables.byPlace;
    state.IndexSnap(&byPlace, [](const StIdEntry &e) { return StIdPlace{e.parent, e.mac, e.port}; });
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        const int j = byPlace.FirstAlive(StIdPlace{w.parent, w.mac, w.port}, state.snapAlive);
        if (j < 0)
            continue;
        state.Row(w, NETWORK_STATUS_OK, 3);
        state.TakeWork(i);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListPortUnMatchCheck(StCompareState &state)
{
    if (state.workLeft == 0 || state.snapLeft == 0)
        return;
    CBuckets<StIdPair, StIdPairHash> &byPair = state.tables.byPair;
    state.IndexSnap(&byPair, [](const StIdEntry &e) { return StIdPair{e.parent, e.mac}; });
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        const int j = byPair.FirstAlive(StIdPair{w.parent, w.mac}, state.snapAlive);
        if (j < 0)
            continue;
        state.Row(w, NETWORK_STATUS_PORT_UNMATCH, 4);
        state.TakeWork(i);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListModelUnMatchCheck(StCompareState &state)
{
    if (state.workLeft == 0 || state.snapLeft == 0)
        return;
    CBuckets<StIdPair, StIdPairHash> &byPort = state.tables.byPair;
    state.IndexSnap(&byPort, [](const StIdEntry &e) { return StIdPair{e.parent, e.port}; });
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        byPort.AllAlive(StIdPair{w.parent, w.port}, state.snapAlive, &state.expected);
        if (state.expected.isEmpty())
            continue;
        for (int j : qAsConst(state.expected)) {
            state.Row(state.snap.at(j), NETWORK_STATUS_MODEL_UNMATCH, 5);
            state.TakeSnap(j);
        }
        state.Row(w, NETWORK_STATUS_UNKNOW, 5);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListUnknowCheck(StCompareState &state)
{
    if (state.workLeft == 0)
        return;
    // The snapshot does not change in this step: which MACs it still has is read once.
    CQvzFlatHash<quint64, bool, StMacHash> &snapMacs = state.tables.macs;
    snapMacs.Clear();
    snapMacs.Reserve(state.snapLeft);
    for (int j = 0; j < state.snap.size(); ++j) {
        if (state.snapAlive.at(j))
            snapMacs.Insert(state.snap.at(j).mac, true);
    }
    for (int i = 0; i < state.work.size(); ++i) {
        if (!state.workAlive.at(i))
            continue;
        const StIdEntry &w = state.work.at(i);
        if (snapMacs.Find(w.mac))
            continue;
        state.Row(w, NETWORK_STATUS_UNKNOW, 6);
        state.TakeWork(i);
    }
}

void CNetworkManager::UpdateConnectMatchListLackCheck(StCompareState &state)
{
    if (state.snapLeft == 0)
        return;
    // Nor does the working list in this one.
    CQvzFlatHash<quint64, bool, StMacHash> &workMacs = state.tables.macs;
    workMacs.Clear();
    workMacs.Reserve(state.workLeft);
    for (int i = 0; i < state.work.size(); ++i) {
        if (state.workAlive.at(i))
            workMacs.Insert(state.work.at(i).mac, true);
    }
    for (int j = 0; j < state.snap.size(); ++j) {
        if (!state.snapAlive.at(j))
            continue;
        const StIdEntry &s = state.snap.at(j);
        if (workMacs.Find(s.mac))
            continue;
        state.Row(s, NETWORK_STATUS_LACK, 7);
        state.TakeSnap(j);
    }
}

void CNetworkManager::UpdateConnectMatchListOther(StCompareState &state)
{
    for (int i = 0; i < state.work.size() && state.workLeft > 0; ++i) {
        if (state.workAlive.at(i))
            state.Row(state.work.at(i), NETWORK_STATUS_UNKNOW, 8);
    }
    for (int j = 0; j < state.snap.size() && state.snapLeft > 0; ++j) {
        if (state.snapAlive.at(j))
            state.Row(state.snap.at(j), NETWORK_STATUS_LACK, 9);
    }
}

int CNetworkManager::UpdateConnectMatchListKeepAliveConnect(MatchList *tree)
{
    CKeepAliveStateManager *keepAlive = KeepAlive();
    if (!keepAlive)
        return 0;
    CModelInfo *registry = Registry();
    QList<CKeepAliveConnectInfo> targets = keepAlive->GetKeepAliveConnectInfoList();
    if (targets.isEmpty())
        return 0;

    // First row per MAC and per place; rows appended here are found too.
    QHash<QByteArray, int> firstByMac;
    QHash<StPlaceKey, int> firstByPlace;
    auto index = [&](int i) {
        const CCompareMatchInfo &row = tree->at(i);
        if (!firstByMac.contains(row.GetMacAddr()))
            firstByMac.insert(row.GetMacAddr(), i);
        const StPlaceKey place{row.GetParentMacAddr(), row.GetPortNum(), row.GetMacAddr()};
        if (!firstByPlace.contains(place))
            firstByPlace.insert(place, i);
    };
    for (int i = 0; i < tree->size(); ++i)
        index(i);

    QList<CKeepAliveConnectInfo> moved;
    bool changed = false;
    for (auto it = targets.begin(); it != targets.end();) {
        const CKeepAliveConnectInfo target = *it;
        const int r = firstByMac.value(target.GetMacAddr(), -1);
        if (r < 0) {
            // A watched terminal that vanished stays at its last place, as OK.
            tree->append(CCompareMatchInfo(target.GetParentMacAddr(), target.GetPortNum(), target.GetMacAddr(),
                                           NETWORK_STATUS_OK));
            index(tree->size() - 1);
            ++it;
            continue;
        }
        const CCompareMatchInfo found = tree->at(r);

        CModelDataInfo record;
        CModelDetailInfo detail;
        if (registry) {
            registry->GetModelDataInfo(target.GetMacAddr(), record);
            registry->GetModelDetailInfo(target.GetMacAddr(), detail);
        }
        CModelPoeInfo poe;
        for (const CModelPoeInfo &entry : record.GetModelPoeInfoList()) {
            if (entry.GetPortNum() == target.GetPortNum()) {
                poe = entry;
                break;
            }
        }
        if (detail.GetIpAddr().isEmpty()) {
            ++it;
            continue;
        }
        if (!poe.GetConfirmationSurvivalEnable()) {
            it = targets.erase(it);
            changed = true;
            continue;
        }
        const int there = firstByPlace.value(StPlaceKey{target.GetParentMacAddr(), target.GetPortNum(),
                                                        target.GetMacAddr()},
                                             -1);
        const bool lackingThereFoundElsewhere = there >= 0 && found.GetStatusFlg() == NETWORK_STATUS_UNKNOW
            && tree->at(there).GetStatusFlg() == NETWORK_STATUS_LACK;
        if (there >= 0 && !lackingThereFoundElsewhere) {
            ++it;
            continue;
        }

        // The terminal moved to the found row's place: its ping follows it.
        if (registry) {
            registry->SetModelPortInfoConfirmationSurveivalState(found.GetMacAddr(), found.GetPortNum(), true,
                                                                 poe.GetConfirmationSurvivalState());
            registry->SetModelPortInfoPoEAutoPauseState(found.GetMacAddr(), found.GetPortNum(),
                                                        AUTO_PAUSE_POE_UNCHECKED_ENABLED, PAUSE_POE_SUPPLIED);
        }
        if (m_host)
            m_host->RequestConfirmExecutionThreadInfChange(found.GetMacAddr(), found.GetParentMacAddr(),
                                                           found.GetPortNum());
        CKeepAliveConnectInfo place;
        place.SetParentMacAddr(found.GetParentMacAddr());
        place.SetPortNum(found.GetPortNum());
        place.SetMacAddr(found.GetMacAddr());
        moved.append(place);
        if (registry) {
            registry->SetModelPortInfoConfirmationSurveivalState(target.GetMacAddr(), target.GetPortNum(), false,
                                                                 PING_RESULT_NONE);
            registry->SetModelPortInfoPoEAutoPauseState(target.GetMacAddr(), target.GetPortNum(),
                                                        AUTO_PAUSE_POE_UNCHECKED_DISABLED, PAUSE_POE_SUPPLIED);
        }
        changed = true;
        if (found.GetStatusFlg() == NETWORK_STATUS_OK)
            it = targets.erase(it);
        else
            ++it;
    }
    if (changed) {
        targets.append(moved);
        keepAlive->SetKeepAliveConnectInfoList(targets);
    }
    return 0;
}

int CNetworkManager::DeleteCompareMatchInfoListOverlap(MatchList *tree)
{
    const std::shared_ptr<StCompareTables> tables = TakeCompareTables();
    const auto giveBack = qScopeGuard([&] { GiveBackCompareTables(tables); });
    CMacKeys keys;
    RemoveRepeatedRows(tables->rows, tree, [&](int i) {
        const CCompareMatchInfo &row = tree->at(i);
        return StIdRow{StIdPlace{keys.Of(row.GetParentMacAddr()), keys.Of(row.GetMacAddr()), row.GetPortNum()},
                       static_cast<int>(row.GetStatusFlg())};
    });
    return 0;
}

int CNetworkManager::DebugOutputAll(int step, TermList *terminals, LinkList *working, QList<CSnapConnectInfo> *snapshot,
                                    MatchList *tree)
{
    if (!lcNetwork().isDebugEnabled())
        return 0;
    qCDebug(lcNetwork, "---- comparison step %d: terminals %d, connections %d, snapshot %d, rows %d ----", step,
            terminals ? static_cast<int>(terminals->size()) : 0, working ? static_cast<int>(working->size()) : 0,
            snapshot ? static_cast<int>(snapshot->size()) : 0, tree ? static_cast<int>(tree->size()) : 0);
    if (tree) {
        for (const CCompareMatchInfo &row : qAsConst(*tree)) {
            qCDebug(lcNetwork, "  [%d] Parent:%s  Port:%02d  MacAddr:%s  %s", row.m_passNum,
                    qPrintable(QVZCMN_ConvertMACAddress4Display(row.GetParentMacAddr())),
                    static_cast<int>(row.GetPortNum()), qPrintable(QVZCMN_ConvertMACAddress4Display(row.GetMacAddr())),
                    StatusName(row.GetStatusFlg()));
        }
    }
    return 0;
}
