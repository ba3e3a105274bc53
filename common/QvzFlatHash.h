#pragma once
// An open-addressing hash table in one array, for the passes that look up tens of
// thousands of MACs and places at once (the tree comparison, the label upkeep): a
// node-based QHash allocates and frees one node per entry, which costs those passes
// more than the look-ups themselves. Entries are only added, never removed; Clear()
// empties the table at once and keeps its storage, so a pass that runs again and
// again reuses one table instead of faulting fresh pages in each time.

#include <QByteArray>
#include <QtGlobal>

#include <utility>
#include <vector>

// A MAC of six bytes as a number (the bytes in order); only valid for size 6.
inline quint64 QvzMacValue(const QByteArray &mac)
{
    const auto *b = reinterpret_cast<const quint8 *>(mac.constData());
    return (quint64(b[0]) << 40) | (quint64(b[1]) << 32) | (quint64(b[2]) << 24) | (quint64(b[3]) << 16)
        | (quint64(b[4]) << 8) | quint64(b[5]);
}

// Spreads a number over all 64 bits, so consecutive MACs do not share probe runs.
inline quint64 QvzMix64(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Asks for the memory at p ahead of its use: a pass over tens of thousands of
// scattered records waits on one cache miss after the other unless the next ones are
// on their way while the current one is handled.
// On x86-64 the instruction is written out: GCC drops __builtin_prefetch from many of
// the inlined loops that need it (seen with GCC 12 at -O2 and -O3).
inline void QvzPrefetch(const void *p)
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    __asm__ volatile("prefetcht0 (%0)" : : "r"(p));
#elif defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    Q_UNUSED(p);
#endif
}

// Key needs ==; Hash is a callable giving a quint64 for a key.
template <typename Key, typename Value, typename Hash>
class CQvzFlatHash
{
public:
    explicit CQvzFlatHash(int expected = 0) { Reserve(expected); }

    void Reserve(int expected)
    {
        int capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        if (capacity > static_cast<int>(m_slots.size()))
            Rehash(capacity);
    }
    int Size() const { return m_size; }
    // Empties the table; the storage stays. Each slot carries the generation it was
    // filled in, so nothing is walked.
    void Clear()
    {
        m_size = 0;
        if (++m_generation == 0) {
            for (Slot &slot : m_slots)
                slot.generation = 0;
            m_generation = 1;
        }
    }

    // Asks for the slot a look-up of the key starts at (see QvzPrefetch).
    void Prefetch(const Key &key) const { QvzPrefetch(&m_slots[Hash()(key) & (m_slots.size() - 1)]); }
    // The value of the key, or null.
    Value *Find(const Key &key)
    {
        const quint64 mask = m_slots.size() - 1;
        for (quint64 i = Hash()(key) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.generation != m_generation)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }
    // The value of the key, added with `initial` when it is new; the flag says whether
    // it was added.
    std::pair<Value *, bool> Insert(const Key &key, const Value &initial)
    {
        if (2 * (m_size + 1) > static_cast<int>(m_slots.size()))
            Rehash(static_cast<int>(m_slots.size()) * 2);
        const quint64 mask = m_slots.size() - 1;
        for (quint64 i = Hash()(key) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.generation != m_generation) {
                slot.generation = m_generation;
                slot.key = key;
                slot.value = initial;
                ++m_size;
                return {&slot.value, true};
            }
            if (slot.key == key)
                return {&slot.value, false};
        }
    }

private:
    struct Slot {
        Key key{};
        Value value{};
        quint32 generation = 0; // in use when it is the table's
    };

    void Rehash(int capacity)
    {
        std::vector<Slot> old(static_cast<size_t>(capacity));
        old.swap(m_slots);
        const quint32 filled = m_generation;
        m_generation = 1;
        m_size = 0;
        for (Slot &slot : old) {
            if (slot.generation == filled)
                Insert(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    int m_size = 0;
    quint32 m_generation = 1;
};
