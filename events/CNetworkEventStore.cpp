/*
 * Keeps two bounded lists in memory, the cautions that stand now and the log of events, and has a
 * writer thread put the events into the history files. Each list has its own mutex, and the
 * context (device tree, IP addresses) is read before either is taken. Registering and clearing
 * calls search a list, change it under its mutex and return bits saying which list changed, 0 for
 * no change. A cleared caution is removed or loses a port, whereas a cleared event condition adds
 * a new record without the port, so older records stay as history. ReadHistoryFile fills the event
 * list from disk while rewrites are held back. Deleting the events also raises a generation number
 * that outdates the writer's earlier copies.
 */
#include "CNetworkEventStore.h"

#include "HistoryFileFormat.h"

#include "common/QvzLocalTime.h"
#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzUserFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>


namespace {

// Change bits for the quint32 results below. They are separate bits, so a caller can OR the
// results of several calls: 2 | 4 = 6 means both lists changed.
constexpr quint32 kCautionsChanged = 2;
constexpr quint32 kEventsChanged = 4;

// The two numbers are the two levels of one queue's condition, so the queue functions below search
// for either of them and not for the number given.
bool IsQosCaution(quint32 number)
{
    return number == ENetworkEventNum::QosRecvHi || number == ENetworkEventNum::QosRecvOver;
}

bool ListsPort(const QList<quint32> &ports, quint32 port)
{
    return ports.contains(port);
}

// Sets a file that is about to be discarded aside: its bytes kept as "<name>.bad", or
// the next free name after it (an earlier copy is never replaced), then its name
// removed. A copy, never a rename: a linked history's ".bad" would be the link, a
// hard-linked one would share the user's inode, and a later save would reach either.
// (A FIFO in its place, which a copy would block on, is moved aside unopened; a
// folder is left where it is: nothing is written over it.)
void KeepAside(const QString &path, qint64 maxBytes)
{
    if (!QvzUserFile(path, maxBytes).setAside())
        qCDebug(lcEvents) << "could not keep" << path << "aside";
}

} // namespace

// An empty folder name selects the application's data folder. The writer object is made here but
// not started; until it runs, DeleteAllNetworkEventInfo removes the files itself and
// WriteRequestForSaveToFile refuses.
CNetworkEventStore::CNetworkEventStore(IQvzEventContext *context, const QString &historyFolder)
    : m_context(context),
      m_historyFolder(historyFolder.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) : historyFolder),
      m_writer(new CHistoryFileWriteThread(this))
{
}

CNetworkEventStore::~CNetworkEventStore()
{
    // One still writing is left to end, and deleted then.
    QvzRetireWorker(m_writer, static_cast<unsigned long>(QvzTiming::Ms(QvzTiming::ThreadStopWait)));
}

QString CNetworkEventStore::HistoryCsvPath() const
{
    return m_historyFolder + QLatin1Char('/') + QStringLiteral("history.csv");
}

QString CNetworkEventStore::HistoryTextPath() const
{
    return m_historyFolder + QLatin1Char('/') + QStringLiteral("history.txt");
}

// ---- Copies ----

int CNetworkEventStore::GetNetowrkCautionInfo(CautionList &list)
{
    // The caller gets a copy, so it can search or even erase from it without the mutex, as the
    // stack link functions below do.
    QMutexLocker lock(&m_cautionMutex);
    list = m_cautionList;
    return 0;
}

int CNetworkEventStore::GetNetworkEventInfo(EventList &list)
{
    return GetNetworkEventInfo(list, nullptr);
}

// List, generation and stored texts are copied under one lock, so they belong to the same moment.
// DeleteAllNetworkEventInfo changes all three under the same mutex, so a holder of the copy can
// compare generations later to learn that its events have been deleted. Both pointers may be null.
int CNetworkEventStore::GetNetworkEventInfo(EventList &list, quint64 *generation,
                                            QHash<QByteArray, QString> *storedTexts)
{
    QMutexLocker lock(&m_eventMutex);
    list = m_eventList;
    if (generation)
        *generation = m_historyGeneration.load();
    if (storedTexts)
        *storedTexts = m_storedTexts;
    return 0;
}

// ---- Primitives ----

int CNetworkEventStore::AppendCautionInfoList(CautionList *list, const CNetworkCautionInfo &caution)
{
    // The caller holds the list's mutex. At kMaxListCount entries the oldest makes way for the new
    // one, so iterators into the list must not be used after this call; callers that extend a
    // found entry copy it first.
    if (list->size() >= kMaxListCount)
        list->removeFirst();
    list->append(caution);
    return 0;
}

// The caller holds the event mutex. Besides the size limit, each append asks the writer for a
// rewrite of the history, except while ReadHistoryFile runs: otherwise every event read from the
// file would ask for the file to be written again.
int CNetworkEventStore::AppendEventInfoList(EventList *list, const CNetworkEventInfo &event)
{
    if (list->size() >= kMaxListCount)
        list->removeFirst();
    list->append(event);
    if (m_writer && !m_writer->IsExecRead())
        m_writer->Request();
    return 0;
}

// ---- Searches ----

bool CNetworkEventStore::SearchNetworkCautionInfo(const QByteArray &mac, quint32 number, CautionList *list,
                                                  CautionList::iterator *it)
{
    // Searches from the oldest entry and stops at the first match. *it is set only on success, so
    // callers must test the result before they use it.
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetParentMacAddr() == mac && i->GetCautionNum() == number) {
            *it = i;
            return true;
        }
    }
    return false;
}

// Also compares the monitoring value, since one device can have several cautions of one number
// that differ only in that value.
bool CNetworkEventStore::SearchNetworkCautionInfo(const QByteArray &mac, quint32 number, CautionList *list,
                                                  CautionList::iterator *it, quint32 monitoringStatusNumber)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetParentMacAddr() == mac && i->GetCautionNum() == number
            && i->GetMonitoringStatusNumber() == monitoringStatusNumber) {
            *it = i;
            return true;
        }
    }
    return false;
}

// Also compares the child, for cautions where one parent device has an entry for each of several
// other devices. The port is not compared; callers test it on the result.
bool CNetworkEventStore::SearchNetworkCautionInfo(const QByteArray &mac, quint32 number, const QByteArray &childMac,
                                                  CautionList *list, CautionList::iterator *it)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetParentMacAddr() == mac && i->GetCautionNum() == number && i->GetChildMacAddr() == childMac) {
            *it = i;
            return true;
        }
    }
    return false;
}

bool CNetworkEventStore::SearchNetworkCautionInfoPort(const QByteArray &mac, quint32 number, CautionList *list,
                                                      CautionList::iterator *it, quint32 port)
{
    for (auto i = list->begin(); i != list->end(); ++i) {
        if (i->GetParentMacAddr() == mac && i->GetCautionNum() == number && ListsPort(i->GetPortNum(), port)) {
            *it = i;
            return true;
        }
    }
    return false;
}

// Searches from the newest record back, because the last record of a number holds its present
// state and older ones are only history. After the records {1}, {1,2}, {2} for one device and
// number, it finds {2}, so port 1 counts as ended.
bool CNetworkEventStore::SearchNetworkEventInfo(const QByteArray &mac, quint32 number, EventList *list,
                                                EventList::iterator *it)
{
    for (auto i = list->end(); i != list->begin();) {
        --i;
        if (i->GetParentMacAddr() == mac && i->GetEventNum() == number) {
            *it = i;
            return true;
        }
    }
    return false;
}

// Compares the global port number, not the port list. Of the registering calls here only
// RegistNetworkEventInfoList1Port1Row sets it to the port, the others leave it 0. A match
// therefore says only that the record is about this port; callers ask the port list whether the
// condition still stands.
bool CNetworkEventStore::SearchNetworkEventInfoPort(const QByteArray &mac, quint32 number, EventList *list,
                                                    EventList::iterator *it, quint32 port)
{
    for (auto i = list->end(); i != list->begin();) {
        --i;
        if (i->GetParentMacAddr() == mac && i->GetEventNum() == number && i->GetGlobalPortNum() == port) {
            *it = i;
            return true;
        }
    }
    return false;
}

// ---- Context reads (never under a list mutex) ----

bool CNetworkEventStore::FindTreeChild(const QByteArray &mac, quint32 port, const QByteArray &childMac,
                                       QByteArray *found)
{
    // Without a context there is no tree, and the answer is the same as for a device that is not
    // in it.
    if (!m_context)
        return false;
    const QList<StEventTreeRow> rows = m_context->GetTreeRows();
    for (const StEventTreeRow &row : rows) {
        if (row.parentMac != mac || row.port != port)
            continue;
        // An empty childMac accepts whichever device is first in the rows on that port; a given
        // one must be on exactly this port. *found is written only when a row matches.
        if (!childMac.isEmpty() && row.mac != childMac)
            continue;
        *found = row.mac;
        return true;
    }
    return false;
}

QString CNetworkEventStore::ChildIpAddr(const QByteArray &mac)
{
    return m_context ? m_context->GetIpAddr(mac) : QString();
}

// ---- Cautions ----

CNetworkCautionInfo CNetworkEventStore::NewCaution(const QByteArray &mac, quint32 number, quint32 port,
                                                   quint32 queueNum)
{
    // The device stands as both parent and child, because the condition is its own. The port is
    // given twice, once for each of the two port lists the constructor takes.
    return CNetworkCautionInfo(QvzCurrentDateTime(), number, mac, mac, QList<quint32>{port},
                               CCorrectRouteInfo(mac, port), true, QList<quint32>{port}, queueNum);
}

// Keeps one caution for a device and number and gathers its ports there. For ports 3, 7, 3 in
// turn: the first call adds {3} and returns 2, the second makes it {3,7} and returns 2, the third
// only marks it as received and returns 0. The queue number is not compared, so a caution that
// exists keeps the one it was made with.
quint32 CNetworkEventStore::RegistCautionPorts(const QByteArray &mac, quint32 number, quint32 port, quint32 queueNum)
{
    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    if (SearchNetworkCautionInfo(mac, number, &m_cautionList, &it)) {
        if (ListsPort(it->GetPortNum(), port)) {
            // A repeat is no change to show, but the mark must be renewed, as ResetReceiveMarks
            // may have cleared it.
            it->SetRecvFlg(true);
            if (number == ENetworkEventNum::LoopTrap)
                it->AddRecvLoopPortNum(port);
            return 0;
        }
        // The copy is taken before the erase, which ends the iterator. With its new date the
        // caution moves to the end, so the oldest entries stay in front, where the size limit
        // removes them.
        CNetworkCautionInfo copy = *it;
        copy.AddCautionPortInfo(port);
        copy.SetDate(QvzCurrentDateTime());
        m_cautionList.erase(it);
        AppendCautionInfoList(&m_cautionList, copy);
        return kCautionsChanged;
    }
    AppendCautionInfoList(&m_cautionList, NewCaution(mac, number, port, queueNum));
    return kCautionsChanged;
}

quint32 CNetworkEventStore::RegistNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, quint32 port,
                                                            quint32 /*value*/, quint32 queueNum)
{
    return RegistCautionPorts(mac, number, port, queueNum);
}

quint32 CNetworkEventStore::RegistNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, StEventData event)
{
    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    // The detail value is part of the identity: the same number with another detail becomes a
    // caution of its own, while an exact repeat changes nothing.
    if (SearchNetworkCautionInfo(mac, number, &m_cautionList, &it, event.detail))
        return 0;
    AppendCautionInfoList(&m_cautionList,
                          CNetworkCautionInfo(QvzCurrentDateTime(), number, mac, mac, true, event.detail));
    return kCautionsChanged;
}

// Unlike RegistCautionPorts, this one does not gather ports: each new port gets its own caution.
// Ports 3 and 7 give two entries, which can then be cleared one at a time.
quint32 CNetworkEventStore::RegistNetworkCautionInfoListCmn1Port(const QByteArray &mac, quint32 number, quint32 port,
                                                                 quint32 /*value*/, quint32 queueNum)
{
    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    if (SearchNetworkCautionInfoPort(mac, number, &m_cautionList, &it, port)) {
        it->SetRecvFlg(true);
        return 0;
    }
    AppendCautionInfoList(&m_cautionList, NewCaution(mac, number, port, queueNum));
    return kCautionsChanged;
}

quint32 CNetworkEventStore::RegistNetworkCautionInfoListCmn1PortQueue(const QByteArray &mac, quint32 number,
                                                                      quint32 port, quint32 /*value*/,
                                                                      quint32 queueNum)
{
    QMutexLocker lock(&m_cautionMutex);
    // The number is left out of the search on purpose, so that a queue now reported at the other
    // level finds its existing caution and does not get a second one beside it.
    for (auto it = m_cautionList.begin(); it != m_cautionList.end(); ++it) {
        if (!IsQosCaution(it->GetCautionNum()) || it->GetParentMacAddr() != mac
            || !ListsPort(it->GetPortNum(), port) || it->GetQueueNum() != queueNum)
            continue;
        it->SetRecvFlg(true);
        // The same level again is only a renewed mark. A queue held as QosRecvHi and now reported
        // as QosRecvOver goes on to the renumbering and returns 2.
        if (it->GetCautionNum() == number)
            return 0;
        // High and over-limit are one condition of the queue: renumbered in place.
        it->SetCautionNum(number);
        // The caution keeps its place in the list here, so after a change of level its date can be
        // later than that of the entries behind it.
        it->SetDate(QvzCurrentDateTime());
        return kCautionsChanged;
    }
    AppendCautionInfoList(&m_cautionList, NewCaution(mac, number, port, queueNum));
    return kCautionsChanged;
}

quint32 CNetworkEventStore::RegistNetworkCautionInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port,
                                                                  quint32 /*value*/, quint32 queueNum,
                                                                  bool displayOff, const QByteArray &childMac)
{
    // The tree and the address are read before the caution mutex is taken, because the context may
    // need locks of its own. When the tree has no matching device on the port, nothing is
    // registered and 0 is returned.
    QByteArray child;
    if (!FindTreeChild(mac, port, childMac, &child))
        return 0;
    const QString childIp = ChildIpAddr(child);

    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    // Without a given child the port alone identifies the caution, even if the tree now names
    // another device there. With a child the search goes by that device, and the port is tested
    // afterwards.
    const bool found = childMac.isEmpty() ? SearchNetworkCautionInfoPort(mac, number, &m_cautionList, &it, port)
                                          : SearchNetworkCautionInfo(mac, number, childMac, &m_cautionList, &it);
    if (found && ListsPort(it->GetPortNum(), port)) {
        it->SetRecvFlg(true);
        if (number == ENetworkEventNum::LoopTrap)
            it->AddRecvLoopPortNum(port);
        return 0;
    }
    CNetworkCautionInfo caution(QvzCurrentDateTime(), number, mac, child, QList<quint32>{port},
                                CCorrectRouteInfo(mac, port), true, QList<quint32>{port}, queueNum, childIp);
    // Set only on a new caution. One that was found above keeps the display setting it already
    // has, whatever this call passes.
    caution.SetDisplayOff(displayOff);
    AppendCautionInfoList(&m_cautionList, caution);
    return kCautionsChanged;
}

quint32 CNetworkEventStore::RegistNetworkCautionInfoListVrmpMasterDuplicate(const QByteArray &mac, quint32 number,
                                                                            quint32 port, quint32 queueNum,
                                                                            const QByteArray &otherMac)
{
    // The other device need not be in the tree, so there is no FindTreeChild here. Its address is
    // still asked for before the mutex is taken, and is an empty string when there is no context.
    const QString childIp = ChildIpAddr(otherMac);

    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    if (SearchNetworkCautionInfo(mac, number, otherMac, &m_cautionList, &it) && ListsPort(it->GetPortNum(), port)) {
        it->SetRecvFlg(true);
        if (number == ENetworkEventNum::LoopTrap)
            it->AddRecvLoopPortNum(port);
        return 0;
    }
    AppendCautionInfoList(&m_cautionList,
                          CNetworkCautionInfo(QvzCurrentDateTime(), number, mac, otherMac, QList<quint32>{port},
                                              CCorrectRouteInfo(mac, port), true, QList<quint32>{port}, queueNum,
                                              childIp));
    return kCautionsChanged;
}

namespace {

// Removes the port from the caution at it: the whole caution when it was its
// last, otherwise a re-dated copy without the port moves to the end.
quint32 RemovePortFromCaution(CNetworkEventStore *store, CNetworkEventStore::CautionList *list,
                              CNetworkEventStore::CautionList::iterator it, quint32 port)
{
    // A port the caution does not list changes nothing. The caller holds the caution mutex and
    // passes an iterator that is valid; it must not use it after a result other than 0.
    if (!ListsPort(it->GetPortNum(), port))
        return 0;
    if (it->GetCautionPortInfoCount() < 2) {
        list->erase(it);
        return kCautionsChanged;
    }
    // With ports {3,7}, clearing 3 leaves a caution {7} at the end of the list, and clearing 7
    // after that takes the branch above and removes it.
    CNetworkCautionInfo copy = *it;
    copy.DelCautionPortInfo(port);
    copy.SetDate(QvzCurrentDateTime());
    // Erasing before appending also frees a place: in a full list the append would otherwise push
    // out the oldest caution, which has nothing to do with this one.
    list->erase(it);
    store->AppendCautionInfoList(list, copy);
    return kCautionsChanged;
}

} // namespace

quint32 CNetworkEventStore::DeleteNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, quint32 port)
{
    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    // Looking at the first match is enough for cautions made by RegistCautionPorts, which holds
    // all ports of a device and number in one entry.
    if (!SearchNetworkCautionInfo(mac, number, &m_cautionList, &it))
        return 0;
    return RemovePortFromCaution(this, &m_cautionList, it, port);
}

quint32 CNetworkEventStore::DeleteNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, quint32 port,
                                                            const QByteArray &childMac)
{
    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    if (!SearchNetworkCautionInfo(mac, number, childMac, &m_cautionList, &it))
        return 0;
    return RemovePortFromCaution(this, &m_cautionList, it, port);
}

quint32 CNetworkEventStore::DeleteNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, StEventData event)
{
    // The clearing code 0x20NN0001 ends the condition its raising code 0x20NN0000 holds.
    const quint32 raised = number & 0xFFFF0000u;
    QMutexLocker lock(&m_cautionMutex);
    const int before = m_cautionList.size();
    // The detail must match too, so the end of one monitoring value leaves the others of that
    // number standing. For number 0x20050001 the cautions sought carry 0x20050000.
    for (auto it = m_cautionList.begin(); it != m_cautionList.end();) {
        if (it->GetParentMacAddr() == mac && it->GetCautionNum() == raised
            && it->GetMonitoringStatusNumber() == event.detail)
            it = m_cautionList.erase(it);
        else
            ++it;
    }
    return m_cautionList.size() != before ? kCautionsChanged : 0;
}

// Takes no number: whichever of the two levels the queue is held at, its end removes it. Other
// queues of the same port are left alone.
quint32 CNetworkEventStore::DeleteNetworkCautionInfoListCmn1Port1Queue(const QByteArray &mac, quint32 port,
                                                                       quint32 queueNum)
{
    QMutexLocker lock(&m_cautionMutex);
    const int before = m_cautionList.size();
    for (auto it = m_cautionList.begin(); it != m_cautionList.end();) {
        if (IsQosCaution(it->GetCautionNum()) && it->GetParentMacAddr() == mac && ListsPort(it->GetPortNum(), port)
            && it->GetQueueNum() == queueNum)
            it = m_cautionList.erase(it);
        else
            ++it;
    }
    return m_cautionList.size() != before ? kCautionsChanged : 0;
}

quint32 CNetworkEventStore::DeleteNetworkCautionInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port,
                                                                  const QByteArray &childMac)
{
    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    const bool found = childMac.isEmpty() ? SearchNetworkCautionInfoPort(mac, number, &m_cautionList, &it, port)
                                          : SearchNetworkCautionInfo(mac, number, childMac, &m_cautionList, &it);
    // The port test comes after the search because the search by child does not look at it. The
    // entry is then erased whole, since the matching registration gives each caution a single
    // port.
    if (!found || !ListsPort(it->GetPortNum(), port))
        return 0;
    m_cautionList.erase(it);
    return kCautionsChanged;
}

quint32 CNetworkEventStore::DeleteNetworkCautionInfoListVrmpMasterDuplicate(const QByteArray &mac, quint32 number,
                                                                            quint32 port, const QByteArray &otherMac)
{
    QMutexLocker lock(&m_cautionMutex);
    CautionList::iterator it;
    // The search goes by the pair of devices and the port is tested on its result; the || order
    // matters, as the iterator is only set when the search succeeds.
    if (!SearchNetworkCautionInfo(mac, number, otherMac, &m_cautionList, &it) || !ListsPort(it->GetPortNum(), port))
        return 0;
    m_cautionList.erase(it);
    return kCautionsChanged;
}

quint32 CNetworkEventStore::GetQosSendPortStatus(const QByteArray &mac, quint32 port)
{
    QMutexLocker lock(&m_cautionMutex);
    // Sums up all queues of the port: 0 for none, 1 for high, 2 for at least one over its limit.
    // The order in the list does not matter, because a high queue raises the status only from 0:
    // over then high stays 2, high then over becomes 2.
    quint32 status = 0;
    for (const CNetworkCautionInfo &c : qAsConst(m_cautionList)) {
        if (!IsQosCaution(c.GetCautionNum()) || c.GetParentMacAddr() != mac || !ListsPort(c.GetPortNum(), port))
            continue;
        if (c.GetCautionNum() == ENetworkEventNum::QosRecvOver)
            status = 2;
        else if (status == 0)
            status = 1;
    }
    return status;
}

// ---- Events ----

quint32 CNetworkEventStore::RegistNetworkEventInfoListCmn(const QByteArray &mac, quint32 number, quint32 port,
                                                          quint32 /*value*/, quint32 queueNum)
{
    // No search here: each call adds a record, repeats included. The record is built before the
    // lock so that the mutex is held only for the append.
    const CNetworkEventInfo event(QvzCurrentDateTime(), number, mac, mac, QList<quint32>{port},
                                  CCorrectRouteInfo(mac, port), queueNum, QString(), 0);
    QMutexLocker lock(&m_eventMutex);
    AppendEventInfoList(&m_eventList, event);
    return kEventsChanged;
}

quint32 CNetworkEventStore::RegistNetworkEventInfoListCmn(const QByteArray &mac, quint32 number, StEventData event)
{
    const CNetworkEventInfo record(QvzCurrentDateTime(), number, mac, mac, event.detail, QString(), 0);
    QMutexLocker lock(&m_eventMutex);
    AppendEventInfoList(&m_eventList, record);
    return kEventsChanged;
}

// The newest record of a device and number carries all ports where the condition stands. For ports
// 1 and 2 raised and then 1 cleared, the log holds {1}, {1,2}, {2}. Raising a port the newest
// record already lists adds nothing. Number and device keep the conditions apart, so the fan and
// PoE functions below share this code.
quint32 CNetworkEventStore::RegistNetworkEventInfoListLoopTrap(const QByteArray &mac, quint32 number, quint32 port)
{
    QMutexLocker lock(&m_eventMutex);
    EventList::iterator it;
    if (SearchNetworkEventInfo(mac, number, &m_eventList, &it)) {
        if (ListsPort(it->GetPortNum(), port))
            return 0;
        // The newest record is copied and the copy extended; the found one stays unchanged as
        // history. Copying first is also needed because the append may remove entries and end the
        // iterator.
        CNetworkEventInfo copy = *it;
        copy.AddEventPortInfo(port);
        copy.SetDate(QvzCurrentDateTime());
        AppendEventInfoList(&m_eventList, copy);
        return kEventsChanged;
    }
    AppendEventInfoList(&m_eventList, CNetworkEventInfo(QvzCurrentDateTime(), number, mac, mac,
                                                        QList<quint32>{port}, CCorrectRouteInfo(), 0, QString(), 0));
    return kEventsChanged;
}

// The number alone separates these records from loop records, so nothing else differs. A change to
// the loop function changes this and the PoE forms below as well.
quint32 CNetworkEventStore::RegistNetworkEventInfoListFanTrap(const QByteArray &mac, quint32 number, quint32 port,
                                                              quint32 /*value*/)
{
    return RegistNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventStore::RegistNetworkEventInfoListPoeContTrapOverTemp(const QByteArray &mac, quint32 number,
                                                                          quint32 port)
{
    return RegistNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventStore::RegistNetworkEventInfoListPoeContTrapPowerFailure(const QByteArray &mac, quint32 number,
                                                                              quint32 port)
{
    return RegistNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventStore::RegistNetworkEventInfoListPoeContTrapOverSupply(const QByteArray &mac, quint32 number,
                                                                            quint32 port)
{
    return RegistNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventStore::RegistNetworkEventInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port)
{
    QMutexLocker lock(&m_eventMutex);
    EventList::iterator it;
    // Both tests are needed: the first finds the newest record about this port, the second whether
    // it still lists the port. A record written by the clearing call below no longer lists it, so
    // the condition can be raised again.
    if (SearchNetworkEventInfoPort(mac, number, &m_eventList, &it, port) && ListsPort(it->GetPortNum(), port))
        return 0;
    // The port is also stored as text and as the global port number. The latter is what
    // SearchNetworkEventInfoPort compares; without it neither a repeat nor the clearing would find
    // this record.
    AppendEventInfoList(&m_eventList,
                        CNetworkEventInfo(QvzCurrentDateTime(), number, mac, mac, QList<quint32>{port},
                                          CCorrectRouteInfo(), 0, QString::number(port), port));
    return kEventsChanged;
}

quint32 CNetworkEventStore::RegistNetworkEventInfoListSafemode(const QByteArray &mac, quint32 number, quint32 port,
                                                               quint32 /*value*/, const QString &deviceName)
{
    // The device name travels in the record's free string, where other calls put an empty one.
    // Each call adds a record.
    const CNetworkEventInfo event(QvzCurrentDateTime(), number, mac, mac, QList<quint32>{port},
                                  CCorrectRouteInfo(), 0, deviceName, 0);
    QMutexLocker lock(&m_eventMutex);
    AppendEventInfoList(&m_eventList, event);
    return kEventsChanged;
}

quint32 CNetworkEventStore::RegistNetworkEventInfoListPoeStartStop(const QByteArray &mac, quint32 number, quint32 port,
                                                                   quint32 /*value*/, quint32 queueNum,
                                                                   const QByteArray &childMac)
{
    // The tree and the registry are read before the event mutex is taken: the
    // tree-locking workers hold the tree and then append events.
    QByteArray child;
    // Unlike the caution for a port's device, an event needs a named child, and that child must be
    // on this port in the tree. Otherwise no record is made.
    if (childMac.isEmpty() || !FindTreeChild(mac, port, childMac, &child))
        return 0;
    const CNetworkEventInfo event(QvzCurrentDateTime(), number, mac, childMac, QList<quint32>{port},
                                  CCorrectRouteInfo(mac, port), queueNum, QString(), 0, 0, ChildIpAddr(childMac));
    QMutexLocker lock(&m_eventMutex);
    AppendEventInfoList(&m_eventList, event);
    return kEventsChanged;
}

quint32 CNetworkEventStore::RegistNetworkEventInfoListVrmpMasterDuplicate(const QByteArray &mac, quint32 number,
                                                                          quint32 port, quint32 queueNum,
                                                                          const QByteArray &otherMac)
{
    // Neither the tree nor the address is asked for here, so the record names the other device by
    // its MAC only.
    CNetworkEventInfo event(QvzCurrentDateTime(), number, mac, mac, QList<quint32>{port},
                            CCorrectRouteInfo(mac, port), queueNum, QString(), 0);
    event.SetChildMacAddr(otherMac);
    QMutexLocker lock(&m_eventMutex);
    AppendEventInfoList(&m_eventList, event);
    return kEventsChanged;
}

quint32 CNetworkEventStore::RegistNetworkStatusPoeSupplyLevel(const QByteArray &mac, quint32 number, quint32 port,
                                                              quint32 /*value*/, quint32 supplyLevel)
{
    QMutexLocker lock(&m_eventMutex);
    EventList::iterator it;
    // A record is made only when the level differs from the newest one, and no record at all
    // counts as level 0. Levels 0, 2, 2, 0 in turn therefore give two records: the rise to 2 and
    // the return to 0.
    const bool changed = SearchNetworkEventInfo(mac, number, &m_eventList, &it) ? it->GetSupplyLevel() != supplyLevel
                                                                               : supplyLevel != 0;
    if (!changed)
        return 0;
    AppendEventInfoList(&m_eventList, CNetworkEventInfo(QvzCurrentDateTime(), number, mac, mac,
                                                        QList<quint32>{port}, CCorrectRouteInfo(), 0, QString(), 0,
                                                        supplyLevel));
    return kEventsChanged;
}

quint32 CNetworkEventStore::RegistNetworkStatusPoeMaxSupplyLevel(const QByteArray &mac, quint32 number, quint32 port,
                                                                 quint32 /*value*/, quint32 maxSupplyLevel)
{
    QMutexLocker lock(&m_eventMutex);
    EventList::iterator it;
    // Works as for the supply level, with the maximum compared instead. The two values must arrive
    // under different numbers, since the search finds the newest record by device and number
    // alone.
    const bool changed = SearchNetworkEventInfo(mac, number, &m_eventList, &it)
        ? it->GetMaxSupplyLevel() != maxSupplyLevel
        : maxSupplyLevel != 0;
    if (!changed)
        return 0;
    AppendEventInfoList(&m_eventList, CNetworkEventInfo(QvzCurrentDateTime(), number, mac, mac,
                                                        QList<quint32>{port}, CCorrectRouteInfo(), 0, QString(), 0, 0,
                                                        QString(), maxSupplyLevel));
    return kEventsChanged;
}

// Ending a condition adds a record, it does not erase one: a copy of the newest without the port,
// with the present time. If that was the last port, the copy's list is empty, and this is how a
// later call knows that nothing stands. A port not listed returns 0, so clearing twice adds one
// record only.
quint32 CNetworkEventStore::DeleteNetworkEventInfoListLoopTrap(const QByteArray &mac, quint32 number, quint32 port)
{
    QMutexLocker lock(&m_eventMutex);
    EventList::iterator it;
    if (!SearchNetworkEventInfo(mac, number, &m_eventList, &it) || !ListsPort(it->GetPortNum(), port))
        return 0;
    CNetworkEventInfo copy = *it;
    copy.DelEventPortInfo(port);
    copy.SetDate(QvzCurrentDateTime());
    AppendEventInfoList(&m_eventList, copy);
    return kEventsChanged;
}

quint32 CNetworkEventStore::DeleteNetworkEventInfoListFanTrap(const QByteArray &mac, quint32 number, quint32 port)
{
    return DeleteNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventStore::DeleteNetworkEventInfoListPoeContTrapOverTemp(const QByteArray &mac, quint32 number,
                                                                          quint32 port)
{
    return DeleteNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventStore::DeleteNetworkEventInfoListPoeContTrapPowerFailure(const QByteArray &mac, quint32 number,
                                                                              quint32 port)
{
    return DeleteNetworkEventInfoListLoopTrap(mac, number, port);
}

quint32 CNetworkEventStore::DeleteNetworkEventInfoListPoeContTrapOverSupply(const QByteArray &mac, quint32 number,
                                                                            quint32 port)
{
    return DeleteNetworkEventInfoListLoopTrap(mac, number, port);
}

// Follows the same scheme for records kept per port: the newest one about this port is copied
// without it. The copy is what lets the next registration see the condition as ended.
quint32 CNetworkEventStore::DeleteNetworkEventInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port)
{
    QMutexLocker lock(&m_eventMutex);
    EventList::iterator it;
    if (!SearchNetworkEventInfoPort(mac, number, &m_eventList, &it, port) || !ListsPort(it->GetPortNum(), port))
        return 0;
    CNetworkEventInfo copy = *it;
    copy.DelEventPortInfo(port);
    copy.SetDate(QvzCurrentDateTime());
    AppendEventInfoList(&m_eventList, copy);
    return kEventsChanged;
}

// Events of this kind are single happenings with no state to end, so the records stay and no
// change is reported.
quint32 CNetworkEventStore::DeleteNetworkEventInfoListCmn(const QByteArray &, quint32, quint32)
{
    return 0;
}

// ---- Snapshot being created ----

quint32 CNetworkEventStore::UpdateEventSnapFileCreateExcute(const QByteArray &mac, quint32 number, quint32 port)
{
    // A snapshot being created is a state, not a happening, so it is held as a caution and leaves
    // no record in the history. It is ended by DeleteEventSnapFileCreateExcute with the same
    // device, number and port.
    return RegistNetworkCautionInfoListCmn(mac, number, port, 0, 0);
}

quint32 CNetworkEventStore::DeleteEventSnapFileCreateExcute(const QByteArray &mac, quint32 number, quint32 port)
{
    return DeleteNetworkCautionInfoListCmn(mac, number, port);
}

quint32 CNetworkEventStore::CheckEventSnapFileCreateExcute(const QByteArray &, quint32, quint32)
{
    return 0;
}

// ---- Whole-list operations ----

int CNetworkEventStore::DeleteAllNetworkCautionInfo()
{
    // The result is a plain 0, not a change bit, even when cautions were removed. A caller that
    // shows the list must refresh it without being told.
    QMutexLocker lock(&m_cautionMutex);
    m_cautionList.clear();
    return 0;
}

// Clears the marks but keeps the cautions. Registering a port that is already listed sets its mark
// again, so marks found later come from reports after this call.
void CNetworkEventStore::ResetReceiveMarks()
{
    QMutexLocker lock(&m_cautionMutex);
    for (CNetworkCautionInfo &caution : m_cautionList) {
        caution.SetRecvFlg(false);
        caution.SetRecvLoopPortNum(QList<quint32>());
    }
}

// An empty mac means the cautions of any device. Entries taken out are appended to removed, which
// is not emptied first and may be null; AppendNetworkCautionInfo can put such a list back.
quint32 CNetworkEventStore::DeleteNetworkCautionInfoNumbers(const QSet<quint32> &numbers, const QByteArray &mac,
                                                            CautionList *removed)
{
    QMutexLocker lock(&m_cautionMutex);
    const int before = m_cautionList.size();
    for (auto it = m_cautionList.begin(); it != m_cautionList.end();) {
        if (numbers.contains(it->GetCautionNum()) && (mac.isEmpty() || it->GetParentMacAddr() == mac)) {
            if (removed)
                removed->append(*it);
            it = m_cautionList.erase(it);
        } else {
            ++it;
        }
    }
    return m_cautionList.size() != before ? kCautionsChanged : 0;
}

// keep is called with the caution mutex held, once for each port, so it must not call back into
// this store for cautions or wait for a lock whose holder may do so. For ports {1,2,3} with 2
// refused, the caution becomes {1,3} and the result is 2.
quint32 CNetworkEventStore::KeepNetworkCautionPorts(const QSet<quint32> &numbers,
                                                    const std::function<bool(const QByteArray &, quint32)> &keep)
{
    quint32 bits = 0;
    QMutexLocker lock(&m_cautionMutex);
    for (auto it = m_cautionList.begin(); it != m_cautionList.end();) {
        if (!numbers.contains(it->GetCautionNum())) {
            ++it;
            continue;
        }
        const QList<quint32> ports = it->GetPortNum();
        QList<quint32> kept;
        for (quint32 port : ports) {
            if (keep(it->GetParentMacAddr(), port))
                kept.append(port);
            else
                bits |= kCautionsChanged;
        }
        // A caution with no port left is removed. This also applies to one that listed no ports to
        // begin with, for which keep is never asked.
        if (kept.isEmpty()) {
            it = m_cautionList.erase(it);
            bits |= kCautionsChanged;
            continue;
        }
        // The list is written back only when it became shorter. Date and place stay as they are,
        // because losing a port this way is not a new report.
        if (kept.size() != ports.size())
            it->SetPortNum(kept);
        ++it;
    }
    return bits;
}

// The cautions go in with their own dates and without a search for duplicates. The size limit
// applies to each one, so a long list can push out older entries.
quint32 CNetworkEventStore::AppendNetworkCautionInfo(const CautionList &cautions)
{
    if (cautions.isEmpty())
        return 0;
    QMutexLocker lock(&m_cautionMutex);
    for (const CNetworkCautionInfo &caution : cautions)
        AppendCautionInfoList(&m_cautionList, caution);
    return kCautionsChanged;
}

quint32 CNetworkEventStore::AppendNetworkEventInfo(const EventList &events)
{
    if (events.isEmpty())
        return 0;
    QMutexLocker lock(&m_eventMutex);
    // All events go in under one lock, so no other thread's event comes between them. Each append
    // still asks the writer for a rewrite.
    for (const CNetworkEventInfo &event : events)
        AppendEventInfoList(&m_eventList, event);
    return kEventsChanged;
}

// ---- Stack links ----

bool CNetworkEventStore::GetEventStackLinkDownNotice(const QByteArray &mac, QList<quint32> *ports)
{
    if (!ports)
        return false;
    CautionList copy;
    // Works on a copy, because the loop below erases each match to make the search find the next
    // one; the real list stays as it is. Ports are added behind what the caller's list already
    // holds, and a port can occur twice if two cautions list it.
    GetNetowrkCautionInfo(copy);
    bool found = false;
    CautionList::iterator it;
    while (SearchNetworkCautionInfo(mac, ENetworkEventNum::StackLinkDownNotice, &copy, &it)) {
        ports->append(it->GetPortNum());
        copy.erase(it);
        found = true;
    }
    return found;
}

bool CNetworkEventStore::CheckEventStackLinkDownNotice(const QByteArray &mac, quint32 port)
{
    CautionList copy;
    // The iterator points into the local copy and only the yes or no leaves the function.
    GetNetowrkCautionInfo(copy);
    CautionList::iterator it;
    return SearchNetworkCautionInfoPort(mac, ENetworkEventNum::StackLinkDownNotice, &copy, &it, port);
}

// ---- History ----

quint32 CNetworkEventStore::ReadHistoryFile()
{
    qCDebug(lcEvents) << "CNetworkManager::ReadHistoryFile Start";
    // Holds back the rewrites that AppendEventInfoList would otherwise request for each event
    // read, which could replace the file while it is still being parsed. Every way out of this
    // function must set it back to false.
    m_writer->SetExecRead(true);
    QFile file;
    // Only a regular file is opened: a FIFO in its place would block the start for ever.
    // One larger than the writer ever writes is not ours: not a line of it is read.
    const EQvzUserFileRead opened = QvzUserFile(HistoryCsvPath(), kMaxHistoryFileBytes).open(file);
    // No history yet is the normal state of a first start and counts as success.
    if (opened == EQvzUserFileRead::kAbsent) {
        qCDebug(lcEvents) << "ReadHistoryFile:HistoryFileNotExist";
        m_writer->SetExecRead(false);
        return QVZ_SUCCESS;
    }
    if (opened == EQvzUserFileRead::kUnreadable) {
        qCDebug(lcEvents) << "ReadHistoryFile:HistoryFileOpenError";
        // Kept as it is before the next event writes a history in its place.
        KeepAside(HistoryCsvPath(), kMaxHistoryFileBytes);
        m_writer->SetExecRead(false);
        return QVZ_ERR_HISTORY_OPEN;
    }
    // Starts as a data error so that a file too large to be read, which skips the parser, goes
    // through the same discarding as one the parser rejects.
    quint32 result = QVZ_ERR_HISTORY_DATA;
    if (opened == EQvzUserFileRead::kRead) {
        // The mutex is taken for each event and not for the whole parse, so other threads can use
        // the list in between. The size limit applies to these events too.
        result = QvzHistoryFile::ParseHistory(file, [this](const CNetworkEventInfo &event) {
            QMutexLocker lock(&m_eventMutex);
            AppendEventInfoList(&m_eventList, event);
        });
    } else {
        qCDebug(lcEvents) << "ReadHistoryFile: history file larger than it can be";
    }
    file.close();

    // The stored texts belong to the events just read, so they are only looked at when the history
    // itself was good.
    if (result == QVZ_SUCCESS) {
        QFile text;
        bool whole = false;
        QStringList lines;
        // whole stays false when the text file is absent or cannot be opened, and such a file is
        // handled like an incomplete one: its texts are not used.
        if (QvzUserFile(HistoryTextPath(), kMaxHistoryTextFileBytes).open(text) == EQvzUserFileRead::kRead)
            lines = QvzHistoryFile::ReadDisplayLines(text, kMaxListCount, &whole);
        text.close();
        if (whole) {
            // The texts are matched against the list itself, so the list must not change
            // meanwhile, and the result is stored under the same lock that GetNetworkEventInfo
            // copies it with.
            QMutexLocker lock(&m_eventMutex);
            m_storedTexts = QvzHistoryFile::MatchDisplayTexts(m_eventList, lines);
        } else {
            // Its texts are made anew from the history just read, written in its
            // place: what stands there now is kept aside first.
            KeepAside(HistoryTextPath(), kMaxHistoryTextFileBytes);
        }
    }
    // Must come before the discarding below: the event added there is to be written to the new
    // history, and its append asks for that only when reading has ended.
    m_writer->SetExecRead(false);

    if (result == QVZ_ERR_HISTORY_DATA) {
        qCDebug(lcEvents) << "ReadHistoryFile: history file invalid, discarded";
        // The user's history is not ours to destroy: both files are kept aside.
        KeepAside(HistoryCsvPath(), kMaxHistoryFileBytes);
        // Both copies must be made before the next call, which removes the files. A parse that
        // failed midway may have added events already; that call takes them out as well.
        KeepAside(HistoryTextPath(), kMaxHistoryTextFileBytes);
        // Takes the event mutex itself, so it is called before the lock below. It also has to
        // precede the append, or it would remove the very event that tells of the discarded
        // history.
        DeleteAllNetworkEventInfo();
        QMutexLocker lock(&m_eventMutex);
        AppendEventInfoList(&m_eventList,
                            CNetworkEventInfo(QvzCurrentDateTime(), ENetworkEventNum::HistoryFileInvalid));
    }
    // Reached after a good read and after a discard alike; an absent or unreadable history has
    // returned above.
    m_writer->Request(HistoryTextPath());
    qCDebug(lcEvents) << "CNetworkManager::ReadHistoryFile Finish";
    return result;
}

StQvzSaveResult CNetworkEventStore::DeleteHistoryFile()
{
    qCDebug(lcEvents) << "CNetworkManager::DeleteHistoryFile Start";
    StQvzSaveResult removed = StQvzSaveResult::Saved(HistoryCsvPath());
    {
        // Keeps the removal of the two files together under the history file lock.
        // DeleteAllNetworkEventInfo can call this with the event mutex held, so code that holds
        // the history file lock must not then wait for the event mutex.
        QMutexLocker lock(&m_historyFileMutex);
        for (const QString &path : {HistoryCsvPath(), HistoryTextPath()}) {
            // A failed remove counts only if the file is still there, since a file that never
            // existed is as good as removed. The last test keeps the first fault: if both files
            // stay, the result names history.csv, yet the second removal is still tried.
            if (!QFile::remove(path) && QFileInfo::exists(path) && removed) {
                removed.fault = EQvzSaveFault::kOther;
                removed.path = path;
                removed.detail = QStringLiteral("history file %1 not removed").arg(path);
            }
        }
    }
    if (!removed)
        qCWarning(lcEvents).noquote() << removed.detail;
    qCDebug(lcEvents) << "CNetworkManager::DeleteHistoryFile Finish";
    return removed;
}

int CNetworkEventStore::DeleteAllNetworkEventInfo(QObject *asker, std::function<void(const StQvzSaveResult &)> told)
{
    // Held to the end, so that no event can be added between emptying the list, raising the
    // generation and queuing the removal.
    QMutexLocker lock(&m_eventMutex);
    m_eventList.clear();
    m_storedTexts.clear();
    // Outdates every copy the writer has taken so far: none may write the deleted
    // events back into the files removed here.
    m_historyGeneration.fetch_add(1);
    // The files go on the writer's thread, never the window's: a disk that stalls would
    // hold the window under the history file lock. Queued under the event mutex, as
    // every event's rewrite is, so a rewrite of an event that comes after comes after it.
    if (m_writer && m_writer->isRunning()) {
        // Returns before the files are gone. The 0 says only that the list is empty; how the
        // removal went is for told to report.
        m_writer->RequestDelete(asker, std::move(told));
        return 0;
    }
    // With no running writer there is no queue to keep in order, so the files are removed on the
    // calling thread, still under the event mutex.
    const StQvzSaveResult removed = DeleteHistoryFile();
    // Queued even if asker lives on this thread, so told runs after this function has returned and
    // released the mutex. The lambda holds its own copies, and Qt drops the call if asker is
    // destroyed first. Without an asker a failure appears only in the log.
    if (told && asker)
        QMetaObject::invokeMethod(asker, [told, removed] { told(removed); }, Qt::QueuedConnection);
    return 0;
}

void CNetworkEventStore::WriteRequestForSaveToFile(const QString &path, QObject *asker,
                                                   std::function<void(const StQvzSaveResult &)> told)
{
    // The request is only queued here, so the caller does not wait for the disk.
    if (m_writer && m_writer->isRunning()) {
        m_writer->Request(path, asker, std::move(told));
        return;
    }
    if (!told || !asker)
        return;
    // A stopped writer would never take up the request, so the caller gets a failed result for its
    // path and is not left waiting. It comes through the event loop, so told is not called from
    // inside this function.
    StQvzSaveResult refused;
    refused.fault = EQvzSaveFault::kOther;
    refused.path = path;
    refused.detail = QStringLiteral("the history writer has stopped");
    QMetaObject::invokeMethod(asker, [told, refused] { told(refused); }, Qt::QueuedConnection);
}
