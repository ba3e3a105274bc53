#pragma once
// The network tree's rules, apart from the widgets: which devices are drawn and in
// which order, how an item is marked for what hangs below it, which colour a row
// gets from its snapshot status, the leader mark of a Dante device, the joined icon
// canvas, the access point's own interface MACs, and the reference-node choice.
// The main window's members are thin wrappers around these; the facts they need of
// a device come through IQvzTreeFacts, so a table of cases drives them directly.

#include "common/QvzFlatHash.h"
#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>
#include <vector>

// How a device's item is marked for the devices below it.
enum _KIND_ABNORMAL_ICON : int {
    KIND_ABNORMAL_ICON_NONE = 0,
    KIND_ABNORMAL_ICON_ALERT = 1, // something below is missing or misplaced (status 1, 2 or 4)
    KIND_ABNORMAL_ICON_INFO = 2,  // something below is not in the snapshot (status 3)
};

// The pictures of the marks.
extern const char kTreeAlertMarkPath[];
extern const char kTreeInfoMarkPath[];
extern const char kLeaderPrimaryPath[];
extern const char kLeaderSecondaryPath[];

// Model types (EModelType) as the registry gives them, compared as unsigned numbers.
bool QvzIsAgentModelType(int type);  // managed switch, access point, unsupported switch of the maker
bool QvzIsDeviceModelType(int type); // an agent or a Dante device
bool QvzIsDanteModelType(int type);

// What the rules read of the registry, the network model and the settings.
class IQvzTreeFacts
{
public:
    virtual ~IQvzTreeFacts() = default;
    // EModelType of the device; 4 for a MAC the registry does not know.
    virtual int ModelType(const QByteArray &mac) = 0;
    // The snapshot-use flag of the device's label; true for a device without a label.
    virtual bool SnapshotUse(const QByteArray &mac) = 0;
    // Whether devices other than agents take part in the snapshot comparison.
    virtual bool CompTargetDevice() = 0;
    // The tree rows hanging from the device, in parent-then-port order.
    virtual QList<CCompareMatchInfo> Children(const QByteArray &mac) = 0;
};

// Shown or not: every agent; another device unless it lacks and is not compared.
bool QvzIsDisp(IQvzTreeFacts &facts, const QByteArray &mac, ENetWorkStatus status);
// The row colour of a snapshot status; false (colour untouched) when the status has
// none or the device is no agent and is not compared.
bool QvzIsChangeColor(IQvzTreeFacts &facts, const QByteArray &mac, bool snapshotUse, ENetWorkStatus status,
                      QColor *colour);
// The mark a device's item gets for its children (in parent-then-port order).
int QvzChildrenMarkKind(IQvzTreeFacts &facts, const QList<CCompareMatchInfo> &children);
// The number of children that are not LACK, devices and terminals alike.
int QvzPresentChildCount(const QList<CCompareMatchInfo> &children);

// The leader mark of a Dante device attached by connectPort (0 primary, 1 secondary)
// with these port-state texts; empty for none.
QString QvzLeaderMarkPath(bool dante, unsigned connectPort, const QStringList &portStates);

// The images side by side, 2 pixels apart, on a transparent canvas 2 pixels higher
// than the image at referenceIndex, each centred vertically (rounded down).
QImage QvzCombineImagesHorizontally(const QList<QImage> &images, int referenceIndex);

// An access point's own interfaces: the virtual controller (last byte + 1, no wrap),
// checked only for models that have one, and the radio modules (a window of last
// bytes from + 8 to + 23 for one module, + 31 for two, taken modulo 256; a window
// that would wrap matches nothing). The first five bytes must be equal.
bool QvzIsVirtualControllerMac(const QByteArray &ap, const QByteArray &mac, bool modelChecks);
bool QvzIsWirelessModuleMac(const QByteArray &ap, const QByteArray &mac, int moduleCount);
// Whether either of the two can hold for any MAC under such an access point.
bool QvzHasAccessPointOwnMacs(bool modelChecks, int moduleCount);

// Parent MAC (byte-wise unsigned, a prefix first), then port as an unsigned number:
// an access point's wireless clients (port 0xFFFFFFFF) come after every wired port.
bool QvzParentPortLess(const CCompareMatchInfo &a, const CCompareMatchInfo &b);
void QvzSortByParentPort(QList<CCompareMatchInfo> &rows);
// The indices of rows in the order QvzSortByParentPort puts them in.
QVector<int> QvzParentPortOrder(const QList<CCompareMatchInfo> &rows);

// MACs mapped to numbers, only added to. A redraw looks up its thousand devices
// several times each: six-byte MACs are kept by value in one array, without hashing
// their bytes or allocating a node each; other byte strings go to a QHash.
class CQvzMacIndex
{
public:
    void Reserve(int expected) { m_six.Reserve(expected); }
    // The number of mac, or null.
    const int *Find(const QByteArray &mac) const
    {
        if (mac.size() == 6)
            return m_six.Find(QvzMacValue(mac));
        const auto it = m_other.constFind(mac);
        return it == m_other.constEnd() ? nullptr : &*it;
    }
    bool Contains(const QByteArray &mac) const { return Find(mac) != nullptr; }
    // The number of mac, given `value` when it is new; the flag says whether it was.
    std::pair<int, bool> Insert(const QByteArray &mac, int value)
    {
        if (mac.size() == 6) {
            const std::pair<int *, bool> slot = m_six.Insert(QvzMacValue(mac), value);
            return {*slot.first, slot.second};
        }
        const auto it = m_other.constFind(mac);
        if (it != m_other.constEnd())
            return {*it, false};
        m_other.insert(mac, value);
        return {value, true};
    }

private:
    struct StKey {
        quint64 operator()(quint64 mac) const { return QvzMix64(mac); }
    };
    mutable CQvzFlatHash<quint64, int, StKey> m_six; // its look-up is not const
    QHash<QByteArray, int> m_other;
};

// One item of a planned subtree: its device, the row's status, and the index of its
// parent node in the plan (-1: the item the plan starts from).
struct StQvzTreeNode {
    QByteArray mac;
    ENetWorkStatus status = NETWORK_STATUS_OK;
    int parent = -1;
};

// The indices of one parent's rows, in the order CQvzTreeRows keeps them.
class CQvzRowSpan
{
public:
    CQvzRowSpan() = default;
    CQvzRowSpan(const int *first, const int *last) : m_first(first), m_last(last) {}
    const int *begin() const { return m_first; }
    const int *end() const { return m_last; }
    int size() const { return static_cast<int>(m_last - m_first); }
    bool isEmpty() const { return m_first == m_last; }
    int at(int i) const { return m_first[i]; }

private:
    const int *m_first = nullptr;
    const int *m_last = nullptr;
};

// The rows of one redraw, indexed by parent MAC (in list order).
class CQvzTreeRows
{
public:
    explicit CQvzTreeRows(const QList<CCompareMatchInfo> &rows);
    // The rows taken in the given order of their indices (QvzParentPortOrder): the
    // same as indexing the rows sorted so, without copying them.
    CQvzTreeRows(const QList<CCompareMatchInfo> &rows, const QVector<int> &order);
    // The rows of a redraw planned with these facts, each parent's in port order. Rows
    // of one parent and port (terminals behind a hub) keep the order of the list unless
    // two of them are devices: only the order of devices reaches what is drawn, and
    // theirs is then the one QvzParentPortOrder gives. Cheaper than sorting all rows:
    // each parent's few rows are sorted apart.
    CQvzTreeRows(const QList<CCompareMatchInfo> &rows, IQvzTreeFacts &facts);
    // The rows hanging from mac, in list order.
    QList<CCompareMatchInfo> ChildrenOf(const QByteArray &mac) const;
    // The same, as indices of the rows given.
    CQvzRowSpan ChildIndices(const QByteArray &mac) const;
    const CCompareMatchInfo &Row(int index) const { return m_rows.at(index); }
    int RowCount() const { return m_rows.size(); }
    // The rows hanging from child that are devices other than mac: whether child
    // has device children of its own when it is drawn below mac.
    unsigned ChildCount(IQvzTreeFacts &facts, const QByteArray &mac, const QByteArray &child) const;
    // QvzChildrenMarkKind and QvzPresentChildCount of mac's children.
    int ChildrenMarkKind(IQvzTreeFacts &facts, const QByteArray &mac) const;
    int PresentChildCount(const QByteArray &mac) const;
    // Whether the row's own device is a device (QvzIsDeviceModelType), read once per
    // row: a redraw asks for a row as a child and again as a grandchild. The rows are
    // read with one facts' answers; other facts read them afresh.
    bool IsDeviceRow(IQvzTreeFacts &facts, int index) const;
    // Whether rows is the very list indexed here (the same data, not only equal rows).
    bool Indexes(const QList<CCompareMatchInfo> &rows) const;
    // QvzReferenceNodeCandidates of the rows, from their groups: a look-up per parent
    // instead of one per row.
    QList<QByteArray> ReferenceNodeCandidates(IQvzTreeFacts &facts) const;

private:
    struct StGroup {
        int first = 0;   // into m_order
        int last = 0;    // past the group
        int present = 0; // rows that are not LACK
        int marking = 0; // rows of a status that can mark the parent
        int offering = -1; // the first row (list index) that offers the parent as a reference node
        const QByteArray *parent = nullptr; // in m_rows
    };
    // Groups the row indices of sequence by parent, each group in sequence's order.
    // Given facts, every row's IsDeviceRow is read with them in the same pass.
    void Group(const int *sequence, int count, IQvzTreeFacts *facts = nullptr);
    // Sorts each group by port, keeping the order of ties; false when a tie holds two
    // devices (the groups are then sorted but the caller must order them anew).
    bool SortGroupsByPort(IQvzTreeFacts &facts);
    const StGroup *FindGroup(const QByteArray &mac) const;

    static constexpr signed char kUnread = -1;
    mutable const IQvzTreeFacts *m_deviceFacts = nullptr;
    mutable std::vector<signed char> m_deviceRows;
    QList<CCompareMatchInfo> m_rows;
    std::vector<int> m_order;         // the row indices, grouped by parent
    std::vector<StGroup> m_groups;
    CQvzMacIndex m_byParent; // into m_groups
};

// The items drawn below mac: first its children without device children, by row
// order, then those with device children, each followed at once by its own subtree.
// A device already in drawn (or drawn earlier in this plan) is skipped, as is one
// IsDisp refuses, with everything below it from there. drawn gains the planned MACs.
QList<StQvzTreeNode> QvzPlanChildren(IQvzTreeFacts &facts, const CQvzTreeRows &rows, const QByteArray &mac,
                                     QSet<QByteArray> *drawn);
// The same with the devices drawn kept in an index (their numbers do not matter).
QList<StQvzTreeNode> QvzPlanChildren(IQvzTreeFacts &facts, const CQvzTreeRows &rows, const QByteArray &mac,
                                     CQvzMacIndex *drawn);

// The devices the reference-node box offers: each agent that is the parent of a row
// that is not LACK, once, in the order of its first such row.
QList<QByteArray> QvzReferenceNodeCandidates(IQvzTreeFacts &facts, const QList<CCompareMatchInfo> &rows);
// The entry that becomes current after a refill: the remembered node, else the
// device the computer hangs from, else none (-1).
int QvzReferenceNodeIndex(const QList<QByteArray> &entries, const QByteArray &remembered,
                          const QByteArray &nearestOwn);
