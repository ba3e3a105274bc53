#pragma once
// The event store: the caution list and the event list of the network model,
// their mutexes, the history files and the history writer.
//
// Usage: the network model (CNetworkManager) holds one and keeps the member
// names of its operations as thin wrappers that forward here. The store reads
// what it needs of the tree, the registry and the main window through
// IQvzEventContext. Every registration and deletion returns change bits for
// CNetworkManager::SendNetworkUpdateEventNotify: 2 the caution list changed,
// 4 the event list changed; the caller ORs them and notifies.
//
// Lists: oldest first, at most 1000 entries each (an append at the cap drops
// exactly the oldest). Cautions are found oldest first, events newest first.
//
// Locks, in the program's order: caution mutex, event mutex, the history file
// mutex, the writer's queue mutex. No operation holds the caution and the event
// mutex together, and none reads the tree or the registry (the context) while it
// holds either: those facts are read first. The mutexes are not recursive; the
// append and search primitives take none (their caller holds the list's mutex).

#include "CHistoryFileWriteThread.h"
#include "CNetworkEventRecords.h"
#include "ENetworkEventNum.h"
#include "IQvzEventContext.h"

#include "facade/CEventDataQueue.h" // StEventData

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

class CNetworkEventStore
{
public:
    static constexpr int kMaxListCount = 1000;

    using CautionList = QList<CNetworkCautionInfo>;
    using EventList = QList<CNetworkEventInfo>;

    // context: may be null only in tests that need no tree or registry facts.
    // historyFolder: where "history.csv" and "history.txt" live; empty for the
    // data folder (QVZCMN_GetSpecialFolder kind 1).
    explicit CNetworkEventStore(IQvzEventContext *context, const QString &historyFolder = QString());
    ~CNetworkEventStore();
    CNetworkEventStore(const CNetworkEventStore &) = delete;
    CNetworkEventStore &operator=(const CNetworkEventStore &) = delete;

    IQvzEventContext *GetContext() const { return m_context; }
    CHistoryFileWriteThread *GetHistoryFileWriteThread() const { return m_writer; }
    QString HistoryCsvPath() const;
    QString HistoryTextPath() const;

    // ---- Copies of the lists, in list order (oldest first) ----
    int GetNetowrkCautionInfo(CautionList &list);
    int GetNetworkEventInfo(EventList &list);
    // The same with the history generation taken under the same lock (the writer),
    // and the display texts "history.txt" held for the loaded events (by history line).
    int GetNetworkEventInfo(EventList &list, quint64 *generation, QHash<QByteArray, QString> *storedTexts = nullptr);

    // ---- List primitives (the caller holds the list's mutex) ----
    int AppendCautionInfoList(CautionList *list, const CNetworkCautionInfo &caution);
    int AppendEventInfoList(EventList *list, const CNetworkEventInfo &event);

    // ---- Searches (no lock; the caller holds the mutex or passes a copy) ----
    static bool SearchNetworkCautionInfo(const QByteArray &mac, quint32 number, CautionList *list,
                                         CautionList::iterator *it);
    static bool SearchNetworkCautionInfo(const QByteArray &mac, quint32 number, CautionList *list,
                                         CautionList::iterator *it, quint32 monitoringStatusNumber);
    static bool SearchNetworkCautionInfo(const QByteArray &mac, quint32 number, const QByteArray &childMac,
                                         CautionList *list, CautionList::iterator *it);
    static bool SearchNetworkCautionInfoPort(const QByteArray &mac, quint32 number, CautionList *list,
                                             CautionList::iterator *it, quint32 port);
    static bool SearchNetworkEventInfo(const QByteArray &mac, quint32 number, EventList *list, EventList::iterator *it);
    static bool SearchNetworkEventInfoPort(const QByteArray &mac, quint32 number, EventList *list,
                                           EventList::iterator *it, quint32 port);

    // ---- Caution registration and deletion: 2 when the caution list changed, else 0 ----
    quint32 RegistNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                            quint32 queueNum);
    quint32 RegistNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, StEventData event);
    quint32 RegistNetworkCautionInfoListCmn1Port(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                 quint32 queueNum);
    quint32 RegistNetworkCautionInfoListCmn1PortQueue(const QByteArray &mac, quint32 number, quint32 port,
                                                      quint32 value, quint32 queueNum);
    quint32 RegistNetworkCautionInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                  quint32 queueNum, bool displayOff, const QByteArray &childMac);
    quint32 RegistNetworkCautionInfoListVrmpMasterDuplicate(const QByteArray &mac, quint32 number, quint32 port,
                                                            quint32 queueNum, const QByteArray &otherMac);
    quint32 DeleteNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, quint32 port,
                                            const QByteArray &childMac);
    quint32 DeleteNetworkCautionInfoListCmn(const QByteArray &mac, quint32 number, StEventData event);
    quint32 DeleteNetworkCautionInfoListCmn1Port1Queue(const QByteArray &mac, quint32 port, quint32 queueNum);
    quint32 DeleteNetworkCautionInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port,
                                                  const QByteArray &childMac);
    quint32 DeleteNetworkCautionInfoListVrmpMasterDuplicate(const QByteArray &mac, quint32 number, quint32 port,
                                                            const QByteArray &otherMac);
    // The worst send load of a port over its QoS cautions: 2 a 51 lists it, else 1 a 50 does, else 0.
    quint32 GetQosSendPortStatus(const QByteArray &mac, quint32 port);

    // ---- Event registration and ends: 4 when an event was appended, else 0 ----
    quint32 RegistNetworkEventInfoListCmn(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                          quint32 queueNum);
    quint32 RegistNetworkEventInfoListCmn(const QByteArray &mac, quint32 number, StEventData event);
    quint32 RegistNetworkEventInfoListLoopTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 RegistNetworkEventInfoListFanTrap(const QByteArray &mac, quint32 number, quint32 port, quint32 value);
    quint32 RegistNetworkEventInfoListPoeContTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port);
    quint32 RegistNetworkEventInfoListPoeContTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 RegistNetworkEventInfoListPoeContTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port);
    quint32 RegistNetworkEventInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port);
    quint32 RegistNetworkEventInfoListSafemode(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                               const QString &deviceName);
    quint32 RegistNetworkEventInfoListPoeStartStop(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                   quint32 queueNum, const QByteArray &childMac);
    quint32 RegistNetworkEventInfoListVrmpMasterDuplicate(const QByteArray &mac, quint32 number, quint32 port,
                                                          quint32 queueNum, const QByteArray &otherMac);
    quint32 RegistNetworkStatusPoeSupplyLevel(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                              quint32 supplyLevel);
    quint32 RegistNetworkStatusPoeMaxSupplyLevel(const QByteArray &mac, quint32 number, quint32 port, quint32 value,
                                                 quint32 maxSupplyLevel);
    quint32 DeleteNetworkEventInfoListLoopTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteNetworkEventInfoListFanTrap(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteNetworkEventInfoListPoeContTrapOverTemp(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteNetworkEventInfoListPoeContTrapPowerFailure(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteNetworkEventInfoListPoeContTrapOverSupply(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteNetworkEventInfoList1Port1Row(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteNetworkEventInfoListCmn(const QByteArray &mac, quint32 number, quint32 port);

    // ---- Whole-list operations of the network model ----
    // Empties the caution list; the events (the history) stay. 0.
    int DeleteAllNetworkCautionInfo();
    // The end of a re-check cycle: every caution's receive flag off and its
    // receive-loop ports emptied, so the next cycle's registrations mark afresh.
    void ResetReceiveMarks();
    // Removes every caution whose number is in `numbers` (of parent `mac` only, unless
    // it is empty), appending each removed one to *removed when given, in list order.
    // 2 when one was removed, else 0.
    quint32 DeleteNetworkCautionInfoNumbers(const QSet<quint32> &numbers, const QByteArray &mac,
                                            CautionList *removed);
    // For every caution whose number is in `numbers`, drops the ports that
    // keep(parent MAC, port) refuses and removes a caution left without a port. keep
    // runs under the caution mutex: it must work on the caller's copies and take no
    // lock. 2 when a port or a caution went, else 0.
    quint32 KeepNetworkCautionPorts(const QSet<quint32> &numbers,
                                    const std::function<bool(const QByteArray &, quint32)> &keep);
    // Appends the records in order, each under the cap: 2 (cautions) or 4 (events)
    // when there was one, else 0.
    quint32 AppendNetworkCautionInfo(const CautionList &cautions);
    quint32 AppendNetworkEventInfo(const EventList &events);

    // ---- Snapshot being created (31): the snapshot save registers and ends it itself ----
    quint32 UpdateEventSnapFileCreateExcute(const QByteArray &mac, quint32 number, quint32 port);
    quint32 DeleteEventSnapFileCreateExcute(const QByteArray &mac, quint32 number, quint32 port);
    quint32 CheckEventSnapFileCreateExcute(const QByteArray &mac, quint32 number, quint32 port);

    // ---- Stack-link-down cautions (0x1000000A) of a switch, read from a copy ----
    // Appends the ports of every such caution, in list order; true when there was one.
    bool GetEventStackLinkDownNotice(const QByteArray &mac, QList<quint32> *ports);
    // true when such a caution lists the port.
    bool CheckEventStackLinkDownNotice(const QByteArray &mac, quint32 port);

    // ---- History ----
    // Loads "history.csv" into the event list: 0 (also for a missing file),
    // 0x60000001 the file exists but cannot be opened, 0x60000002 it was invalid
    // (a line of 15 fields or more): the history is then discarded and event 61
    // recorded, both files being kept first as "history.csv.bad" and
    // "history.txt.bad". The texts "history.txt" holds for the loaded events are
    // kept, so that its rewrites write them again instead of texts made before the
    // devices are known.
    quint32 ReadHistoryFile();
    // Removes "history.csv" and "history.txt" (missing ones are passed over), under the
    // history file lock: the history writer's thread, or no window shown. The outcome:
    // refused, with the first name that stays, when one could not be removed.
    StQvzSaveResult DeleteHistoryFile();
    // Empties the event list and removes both history files; the cautions stay. 0.
    // The files are removed on the history writer's thread, in turn after the writes
    // asked before (here when the writer does not run); `told`, when given, is told how
    // it went on `asker`'s thread, unless `asker` is gone by then.
    int DeleteAllNetworkEventInfo(QObject *asker = nullptr, std::function<void(const StQvzSaveResult &)> told = {});
    // Hands the path to the history writer while its thread runs. `told`, when given,
    // is told how the file fared on `asker`'s thread (refused at once while the writer
    // does not run), unless `asker` is gone by then.
    void WriteRequestForSaveToFile(const QString &path, QObject *asker = nullptr,
                                   std::function<void(const StQvzSaveResult &)> told = {});

    // The history writer's side of a deletion of the whole history.
    QMutex &HistoryFileMutex() { return m_historyFileMutex; }
    quint64 HistoryGeneration() const { return m_historyGeneration.load(); }

private:
    // The registration's "new caution" with [port], route (mac, port), receive flags set.
    static CNetworkCautionInfo NewCaution(const QByteArray &mac, quint32 number, quint32 port, quint32 queueNum);
    quint32 RegistCautionPorts(const QByteArray &mac, quint32 number, quint32 port, quint32 queueNum);
    // Finds the tree row under (mac, port) — of that child, or the first one.
    bool FindTreeChild(const QByteArray &mac, quint32 port, const QByteArray &childMac, QByteArray *found);
    QString ChildIpAddr(const QByteArray &mac);

    IQvzEventContext *m_context;
    QString m_historyFolder;
    QMutex m_cautionMutex;
    QMutex m_eventMutex;
    QMutex m_historyFileMutex;
    CautionList m_cautionList;
    EventList m_eventList;
    // The display texts of the events loaded at start, by history line; under the
    // event mutex.
    QHash<QByteArray, QString> m_storedTexts;
    std::atomic<quint64> m_historyGeneration{0};
    CHistoryFileWriteThread *m_writer;
};
