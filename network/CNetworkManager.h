#pragma once
// The network model: the agent switches found by search, the links their replies
// report, the terminals learned behind their ports, the rows of the network tree
// after the comparison with the snapshot, and (through the event store) the cautions
// and the event history. It owns the worker threads that keep the model current and
// is the one place through which the windows learn of a change
// (SendNetworkUpdateEventNotify, bits 1 network state, 2 cautions, 4 history,
// 8 Dante).
//
// Usage: the main window creates one with itself as host, calls Initialize() and
// Start(), switches the two pollers with NotifyNetworkFuncStatus() and
// NotifyNetworkBandwidthUsage(), calls NotifyNetworkIFOpen() once the facade has opened
// the interface chosen at start and NotifyNetworkIFChange() after the interface changed,
// End() and IsEndComplete() every 100 ms at shutdown, and deletes it. Every other part
// reads copies.
//
// Locks, outermost first: agents (1), links (2), terminals (3), tree (4), then the
// event store's caution and event mutexes; the thread-list mutexes (7, 8, 9, 11, 12),
// the command-output mutex (10) and the VRMP-duplicate mutex (14) are leaves taken
// alone or inside 1-4; the sender map (13) is held while cautions and events are
// registered. A topology update holds 1-4 from its first read through its last
// write, so the terminal refresh and the lost detection never lose its changes. The
// registry's device-list mutex is taken inside these, never around them, and no
// signal is emitted and no device is asked while 1-4 are held, except the registry's
// and the threads' own short locks.

#include "IQvzNetworkHost.h"
#include "NetworkModelRecords.h"
#include "TopologyIndex.h"

#include "catalog/CModelDataInfo.h"
#include "common/QvzSeams.h"
#include "events/CNetworkEventHandlers.h"
#include "events/CNetworkEventStore.h"
#include "events/IQvzEventContext.h"
#include "facade/IQvzNetworkController.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "registry/IQvzRegistryHost.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <functional>
#include <memory>

class CModelInfo;
class CKeepAliveStateManager;
class CSnapshot;
class CNetworkMonitorThread;
class CVlanInfoUpdateThread;
class CTermConnectUpdateThread;
class CIpAddrUpdateThread;
class CPortInfoUpdateThread;
class CPortInfoGetThread;
class CNetmngThreadController;
class CUpdateFuncStatus;
class CUpdateBandwidthUsage;
class CGetDanteClockStatusThread;
class CNetworkEventContext;
struct StCompareState;
struct StCompareTables;
class CMacKeys;
struct StIdEntry;
struct StTermEntries;

// Set once by CNetworkManager::End: no new IP-address thread starts afterwards.
extern std::atomic<bool> bAppFinishRequest;

// The order of a port's VLAN memberships: by VLAN ID (markers first), then access
// before tagged.
bool SortVlanPortInfoByVlanId(const CModelVlanPortInfo &a, const CModelVlanPortInfo &b);

class CNetworkManager : public QObject, public IQvzRegistryNetworkManager, public IQvzNetworkManager
{
    Q_OBJECT

public:
    using SlaveList = QList<CSlaveConnectInfo>;
    using LinkList = QList<CConnectInfo>;
    using TermList = QList<CTermConnectInfo>;
    using MatchList = QList<CCompareMatchInfo>;

    // The neighbour facts the address lookup reads, as the lines of "ifconfig" and of
    // "arp -a -n" (QvzNeighbourListing by default; tests hand in their own). Each
    // fills the lines and answers false when the facts cannot be read.
    struct StNeighbourSource {
        std::function<bool(QStringList *lines)> interfaceListing;
        std::function<bool(QStringList *lines)> arpListing;
    };

    // host: the main window. historyFolder: where the history files live; empty for
    // the data folder. The parent is not used: the owner deletes the model.
    explicit CNetworkManager(IQvzNetworkHost *host, QObject *parent = nullptr,
                             const QString &historyFolder = QString());
    CNetworkManager(IQvzNetworkHost *host, const StNetworkCollaborators &with, QObject *parent = nullptr,
                    const QString &historyFolder = QString());
    ~CNetworkManager() override;

    IQvzNetworkHost *Host() const { return m_host; }
    // Replaces the collaborators; called before Start, or after End has completed (a
    // worker reads each of them once per use).
    void SetCollaborators(const StNetworkCollaborators &with);
    CNetworkEventStore &EventStore() { return m_eventStore; }
    IQvzEventContext *EventContext() const;
    void SetNeighbourSource(const StNeighbourSource &source);
    // The neighbour facts' source as it stands, taken without waiting: a reader that
    // must not wait for the cache's lock (the window) reads the facts itself through it.
    std::shared_ptr<const StNeighbourSource> NeighbourSource() const { return std::atomic_load(&m_neighbourSource); }
    // The IPv4 address of mac read afresh through source, the cache left alone: the
    // computer's own interface first, then the neighbour table; as GetIpAddr answers,
    // empty when unknown or when either listing cannot be read.
    static QString ReadIpAddr(const StNeighbourSource &source, const QByteArray &mac);

    // ---- Lifecycle (GUI thread) ----
    int Initialize();
    int Start();
    int End();
    // True once every thread of the end mask has ended (and been deleted).
    bool IsEndComplete();

    // ---- Thread control: 0, or -1 (0xFFFFFFFF) when the thread object is gone ----
    int StartReqNetworkMonitorThread();
    int StartReqNetmngThreadController();
    int StartHistoryFileWriteThread();
    int StopReqNetworkMonitorThread();
    int StopReqNetmngThreadController();
    int StopHistoryFileWriteThread();
    int StopRequestVlanInfoUpdateThread();
    int StopRequestTermConnectUpdateThread();
    int StopRequestIpAddrUpdateThread();
    int StopRequestPortInfoUpdateThread();
    int StopRequestPortInfoGetThread();
    // True when the thread is gone or has ended (and is deleted now); false while it runs.
    bool IsFinishNetworkMonitorThread();
    bool IsFinishNetmngThreadController();
    bool IsFinishHistoryFileWriteThread();
    // Deletes the ended threads of the list; running ones get a stop request (the VLAN
    // ones only with stop). True when none was running.
    bool IsFinishVlanInfoUpdateThread(bool stop);
    bool IsFinishTermConnectUpdateThread();
    bool IsFinishIpAddrUpdateThread();
    bool IsFinishPortInfoUpdateThread();
    bool IsFinishPortInfoGetThread();

    // ---- Settings notices (GUI thread) ----
    int NotifyNetworkSearchIntervalChange();
    int NotifyModelLostJudgeCountChange();
    int NotifyNetworkExecuteIntervalTimeChange() { return 0; }
    int NotifyNetworkWaitResponseTimeChange() { return 0; }
    int NotifyNetworkDownDetectNumChange() { return 0; }
    int NotifyNetworkFuncStatus(bool on);
    int NotifyNetworkBandwidthUsage(bool on);
    // The device selected in the tree changed: the pollers of the selected switch,
    // asleep while nothing is selected, look again. 0.
    int NotifySelectionChange();
    // The monitoring was held idle by a batch operation or let go again: the pollers,
    // asleep while it is held, look again, and the per-switch passes the pool parked
    // for the hold are queued again. 0.
    int NotifyHoldChange();
    // The view switched between the network and the agent list: the function-status
    // poller, asleep while the agent list is shown, looks again. 0.
    int NotifyDisplayChange();
    int ClearConnectInfoListLostCnt();
    // The user chose another interface: the model is emptied (the history kept) and
    // the search cycle restarts. 0.
    int NotifyNetworkIFChange();
    // The interface chosen at start has been opened: a search goes out now, as the
    // first one found no interface open, rather than a search cycle later (a change of
    // interface restarts the cycle through NotifyNetworkIFChange instead). Any thread. 0.
    int NotifyNetworkIFOpen();

    // ---- Reads: copies taken under the list's mutex. 0 ----
    int GetSlaveConnectInfoList(SlaveList &list);
    int GetConnectInfoList(LinkList &list) override;
    // The links a terminal pass of `mac` reads (those on its ports and the one to it),
    // in list order, copied apart from the live list. A pass holds them while its
    // requests run; a copy of the whole list would stay shared with the live one that
    // long, and each reply merged meanwhile would copy every link of the network.
    LinkList LinksOfSwitch(const QByteArray &mac);
    int GetTermConnectInfoList(TermList &list);
    int GetCompareMatchInfoList(MatchList &list) override;
    // The tree, only when a row holds the computer's own interface; else list untouched.
    int GetNetworkTreeInfo(MatchList &list);
    // Appends the rows under `parent`, then sorts the whole list by parent and port.
    int GetConnectInfo(QByteArray parent, MatchList &list);
    int GetConnectInfo(QByteArray parent, LinkList &list) override;
    // Appends the terminals of `parent` with a recognition count of 0 or 1.
    int GetTermConnectInfo(QByteArray parent, TermList &list) override;
    int GetNetowrkCautionInfo(QList<CNetworkCautionInfo> &list);
    int GetNetworkEventInfo(QList<CNetworkEventInfo> &list);
    bool GetFindDanteFlg() const { return m_findDanteFlg.load(); }

    // ---- Writes ----
    int DeleteAllNetworkCautionInfo();
    // Empties the event list and deletes the history files. 0.
    int DeleteAllNetworkEventInfo();
    int SetFindDanteFlg(bool found) override;
    int ClearCmdResult();

    // Milliseconds until the first of the other managers' notices runs out (0 when
    // one has), or -1 when none is held: the monitor thread's due time.
    qint64 SearchRequestSenderDueMs();

    // ---- Notification: emits the main window's signals by bit. 0 ----
    int SendNetworkUpdateEventNotify(unsigned flags, QString reason) override;

    // ---- Dante clock status ----
    int GetDanteClockStatusRequest() override;
    // A search is sent at once, as when the interface opened.
    void NotifyCaptureReopened() override { NotifyNetworkIFOpen(); }
    int GetDanteClockStatusForceRequest();

    // ---- List locks (the tracing arguments are not used). 0 ----
    int LockSlaveConnectInfoList(const QString &function, unsigned line);
    int UnLockSlaveConnectInfoList(const QString &function, unsigned line);
    int LockConnectInfoList(const QString &function, unsigned line);
    int UnLockConnectInfoList(const QString &function, unsigned line);
    int LockTermConnectInfoList(const QString &function, unsigned line);
    int UnLockTermConnectInfoList(const QString &function, unsigned line);
    int LockCompareMatchInfoList(const QString &function, unsigned line);
    int UnLockCompareMatchInfoList(const QString &function, unsigned line);
    int LockVlanInfoUpdateThreadList(const QString &function, unsigned line);
    int UnLockVlanInfoUpdateThreadList(const QString &function, unsigned line);
    int LockTermConnectUpdateThreadList(const QString &function, unsigned line);
    int UnLockTermConnectUpdateThreadList(const QString &function, unsigned line);
    int LockIpAddrUpdateThreadList(const QString &function, unsigned line);
    int UnLockIpAddrUpdateThreadList(const QString &function, unsigned line);
    int LockIpGetCommand(const QString &function, unsigned line);
    int UnLockIpGetCommand(const QString &function, unsigned line);
    int LockPortInfoUpdateThreadList(const QString &function, unsigned line);
    int UnLockPortInfoUpdateThreadList(const QString &function, unsigned line);
    int LockPortInfoGetThreadList(const QString &function, unsigned line);
    int UnLockPortInfoGetThreadList(const QString &function, unsigned line);
    int LockSearchReqRcvNoticeInfoList(const QString &function, unsigned line);
    int UnLockSearchReqRcvNoticeInfoList(const QString &function, unsigned line);
    int LockVrmpDuplicateDataList(const QString &function, unsigned line);
    int UnLockVrmpDuplicateDataList(const QString &function, unsigned line);

    // Debug dumps: kept for their callers, they write nothing.
    int DebugOutputCnctList(const QString &, bool) { return 0; }
    int DebugOutputMatchList(const QString &, bool) { return 0; }
    int DebugOutputCautionList(const QString &, bool) { return 0; }
    int DebugOutputEventList(const QString &, bool) { return 0; }

    // ---- Events and cautions: the event store and its handlers do the work ----
    // The intake of one event (terminalMac for the keep-alive and PoE-pause events);
    // the change bits. Events of devices the tree does not show are refused.
    unsigned UpdateEventInfo(QByteArray mac, unsigned number, unsigned port, unsigned value, StEventData &data,
                             QByteArray terminalMac) override;
    // The supply-level intake (54, 60).
    unsigned UpdateEventInfo(QByteArray mac, unsigned number, unsigned port, unsigned value, StEventData data,
                             unsigned level);
    // The periodic re-check of the lasting cautions (the monitor thread, once per cycle).
    unsigned UpdateEventInfo();
    unsigned CheckEventInfo(QByteArray mac, unsigned number, unsigned port);
    unsigned CheckEventInfo(QByteArray mac, unsigned number, unsigned port, QByteArray childMac);
    // Ends the condition of a number for a device and port.
    unsigned DeleteEventInfo(QByteArray mac, unsigned number, unsigned port) override;
    unsigned DeleteEventInfo(QByteArray mac, unsigned number, unsigned port, QByteArray terminalMac);

    unsigned RegistNetworkCautionInfoListCmn(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                             unsigned queue);
    unsigned DeleteNetworkCautionInfoListCmn(QByteArray mac, unsigned number, unsigned port);
    unsigned RegistNetworkEventInfoListCmn(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                           unsigned queue);
    unsigned RegistNetworkEventInfoListCmn(QByteArray mac, unsigned number, StEventData data);
    unsigned RegistNetworkEventInfoListLoopTrap(QByteArray mac, unsigned number, unsigned port);
    unsigned RegistNetworkEventInfoListFanTrap(QByteArray mac, unsigned number, unsigned port, unsigned value);
    unsigned RegistNetworkEventInfoListPoeContTrapOverTemp(QByteArray mac, unsigned number, unsigned port);
    unsigned RegistNetworkEventInfoListPoeContTrapPowerFailure(QByteArray mac, unsigned number, unsigned port);
    unsigned RegistNetworkEventInfoListPoeContTrapOverSupply(QByteArray mac, unsigned number, unsigned port);
    unsigned RegistNetworkEventInfoList1Port1Row(QByteArray mac, unsigned number, unsigned port);
    unsigned RegistNetworkEventInfoListSafemode(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                                QString deviceName);
    unsigned RegistNetworkEventInfoListPoeStartStop(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                                    unsigned queue, QByteArray childMac);
    unsigned RegistNetworkEventInfoListVrmpMasterDuplicate(QByteArray mac, unsigned number, unsigned port,
                                                           unsigned queue, QByteArray otherMac);
    unsigned RegistNetworkStatusPoeSupplyLevel(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                               unsigned level);
    unsigned RegistNetworkStatusPoeMaxSupplyLevel(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                                  unsigned level);
    unsigned DeleteNetworkEventInfoListLoopTrap(QByteArray mac, unsigned number, unsigned port);
    unsigned DeleteNetworkEventInfoListFanTrap(QByteArray mac, unsigned number, unsigned port);
    unsigned DeleteNetworkEventInfoListPoeContTrapOverTemp(QByteArray mac, unsigned number, unsigned port);
    unsigned DeleteNetworkEventInfoListPoeContTrapPowerFailure(QByteArray mac, unsigned number, unsigned port);
    unsigned DeleteNetworkEventInfoListPoeContTrapOverSupply(QByteArray mac, unsigned number, unsigned port);
    unsigned DeleteNetworkEventInfoList1Port1Row(QByteArray mac, unsigned number, unsigned port);
    unsigned DeleteNetworkEventInfoListCmn(QByteArray mac, unsigned number, unsigned port);
    unsigned UpdateNetworkStatusPortLoop(QByteArray mac, unsigned number, unsigned port, unsigned value, bool loop);
    unsigned UpdateNetworkStatusLinkUpDown(QByteArray mac, unsigned number, unsigned port, unsigned status);
    unsigned UpdateNetworkStatusFanStop(QByteArray mac, unsigned number, unsigned port, unsigned value);
    unsigned UpdateInternalEventDanteLatencyChanged(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                                    StEventData data);
    // Caution 31 while a snapshot is being saved: the save registers and ends it itself.
    unsigned UpdateEventSnapFileCreateExcute(QByteArray mac, unsigned number, unsigned port);
    unsigned DeleteEventSnapFileCreateExcute(QByteArray mac, unsigned number, unsigned port);
    unsigned CheckEventSnapFileCreateExcute(QByteArray mac, unsigned number, unsigned port);
    // The message area's export of the history to a file the user chose.
    void WriteRequestForSaveToFile(QString path);
    quint32 ReadHistoryFile();
    void DeleteHistoryFile();

    // Stack-link and other-manager notices.
    unsigned UpdateStackLinkStatusNotification(QByteArray mac) override;
    bool GetEventStackLinkDownNotice(QByteArray mac, QList<unsigned int> *ports);
    bool CheckEventStackLinkDownNotice(QByteArray mac, unsigned port);
    // value: the port the switch saw the other manager on; mode 0 detected, 1 resolved.
    unsigned UpdateVrmpMasterDuplicate(QByteArray mac, qint64 value, qint64 mode, QByteArray otherMac) override;
    unsigned UpdateVrmpMasterDupulicate(QByteArray mac, qint64 value, QByteArray otherMac);
    unsigned DeleteVrmpMasterDupulicate(QByteArray mac, qint64 value, QByteArray otherMac);
    int ClearVrmpDuplicateDataMap(QByteArray mac);

    // ---- Search cycle ----
    // Count 1 without agents; else the first agent's MAC and count 2. 0.
    int GetNetworkSearchSwitchInfo(quint8 (*macs)[6], int &count) override;
    int GetNetworkSearchSwitchInfo(unsigned char (*macs)[6], int *count);
    // The other managers seen this turn; the change bits.
    unsigned UpdateSearchRequestRcvNotification(QList<QByteArray> *senders);
    unsigned UpdateRcvSerchRequestNotice(QByteArray mac);
    unsigned DeleteRcvSerchRequestNotice(QByteArray mac);
    // The senders in the map (tests and the debug view).
    QList<QByteArray> SearchRequestSenders();

    // ---- Topology from search replies ----
    // One reply (or none: a rebuild of the tree) merged into the model; the change bits.
    unsigned UpdateNetworkInfo(StSearchReply *reply) override;
    // The computation on the given lists; the caller holds what they need.
    unsigned UpdateNetworkInfo(SlaveList *agents, LinkList *links, TermList *terminals, MatchList *tree,
                               StSearchReply *reply);
    // The replies one drain of the queue takes: each is merged into the lists as it
    // comes, and the tree is compared once with them all (CompareMergedReplies at the
    // drain's end), not once a reply. A switch's second reply in one drain first has
    // its first compared, so every state a switch reported meets the snapshot.
    struct StReplyDrain {
        unsigned change = 0;
        bool merged = false;
        // A merged reply found or changed a switch: its details are asked for once
        // the drain's comparison has put it in the tree.
        bool detailsDue = false;
        // The devices whose details are due, in the order found.
        QList<QByteArray> found;
        QSet<QByteArray> switches;
    };
    // The change bits of a comparison this reply made due; the merge's own are kept
    // for the drain's comparison.
    unsigned MergeSearchReply(StSearchReply *reply, StReplyDrain *drain);
    unsigned CompareMergedReplies(StReplyDrain *drain);
    // Asks the registry to read again the details of the devices found (and only
    // theirs); called after a comparison that took a switch found or changed.
    void RequestDetailsOfFound(const QList<QByteArray> &found);
    // *found (when given) takes the switch the reply came from when it is new, found
    // again, or differing from the reply kept from it, and each device the reply
    // newly links: their details are to be read.
    unsigned AnalyzeSearchReplay(StSearchReply *reply, SlaveList *agents, LinkList *links, TermList *terminals,
                                 QList<QByteArray> *found = nullptr);
    // The tree compared after the lists changed by `change` (the terminal passes'
    // waiting change and the keep-alive's taken with it); the change bits.
    unsigned CompareAfterReplies(unsigned change, LinkList *links, TermList *terminals, MatchList *tree,
                                 QList<CSnapConnectInfo> *snapshot);
    unsigned UpdateConnectInfoList(StSearchReply *reply, SlaveList *agents, LinkList *links, TermList *terminals,
                                   QList<QByteArray> *found = nullptr);
    // *found (when given) takes each device a link is made to.
    unsigned UpdateConnectInfoList1st(StSearchReply *reply, SlaveList *agents, LinkList *links, TermList *terminals,
                                      QList<QByteArray> *found = nullptr);
    unsigned UpdateConnectInfoList2nd(StSearchReply *reply, SlaveList *agents, LinkList *links, TermList *terminals,
                                      QList<QByteArray> *found = nullptr);

    // ---- Searches: linear from the front of a list the caller holds; no lock ----
    static bool SearchSlaveConnectInfoList(const QByteArray &mac, SlaveList *list, SlaveList::iterator *it);
    static bool SearchConnectInfoList(const QByteArray &parent, quint32 port, LinkList *list, LinkList::iterator *it);
    static bool SearchConnectInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac, LinkList *list,
                                      LinkList::iterator *it);
    // By the device's MAC (not the parent's).
    static bool SearchConnectInfoList(const QByteArray &mac, LinkList *list, LinkList::iterator *it);
    static bool SearchConnectInfoList(const QByteArray &parent, const QByteArray &mac, LinkList *list,
                                      LinkList::iterator *it);
    static bool SearchCompareMatchInfoList(const QByteArray &mac, MatchList *list, MatchList::iterator *it);
    static bool SearchCompareMatchInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac,
                                           MatchList *list, MatchList::iterator *it);
    static bool SearchCompareMatchInfoList(const QByteArray &parent, quint32 port, MatchList *list,
                                           MatchList::iterator *it);
    static bool SearchTermConnectInfoList(const QByteArray &parent, quint32 port, TermList *list,
                                          TermList::iterator *it);
    static bool SearchTermConnectInfoList(const QByteArray &parent, quint32 port, const QByteArray &mac,
                                          TermList *list, TermList::iterator *it);
    static unsigned GetModelConnectPortCnt(const QByteArray &mac, const LinkList &links);

    // ---- Snapshot comparison and tree rows ----
    // Rebuilds the tree when bit 0 of flags is set, then the snapshot cautions and
    // events; always the port-bound caution clean-up. The change bits.
    unsigned UpdateLatestNetwork(unsigned flags, LinkList *links, TermList *terminals,
                                 QList<CSnapConnectInfo> *snapshot, MatchList *tree);
    int UpdateConnectMatchList(LinkList *links, TermList *terminals, QList<CSnapConnectInfo> *snapshot,
                               MatchList *tree);
    int UpdateConnectMatchListSnapDisable(LinkList *links, TermList *terminals, MatchList *tree);
    int UpdateConnectMatchListSnapEnable(LinkList *links, TermList *terminals, QList<CSnapConnectInfo> *snapshot,
                                         MatchList *tree);
    int UpdateConnectMatchListKeepAliveConnect(MatchList *tree);
    int DeleteCompareMatchInfoListOverlap(MatchList *tree);
    int DebugOutputAll(int step, TermList *terminals, LinkList *working, QList<CSnapConnectInfo> *snapshot,
                       MatchList *tree);

    // ---- Tree change events and lost detection ----
    unsigned UpdateNetworkEventInfo(MatchList tree);
    // The same with the positions of the rows whose status is not OK, ascending, as the
    // comparison knows them (the rows that match are not read), and the snapshot the
    // rows were compared with, as numbers in its order (null: the snapshot list is read).
    unsigned UpdateNetworkEventInfo(const MatchList &tree, const QVector<int> &notOk,
                                    const QVector<StRowNumbers> *snapshotNumbers);
    // Removes the snapshot cautions (24 to 27), appending them to *removed when given. 2/0.
    unsigned DeleteNetworkCautionInfoListSnapEvent(QList<CNetworkCautionInfo> *removed);
    // Ends the port-bound cautions of ports with nothing connected any more. On the
    // model's own lists (their mutexes held) each named port is looked up in their
    // indexes; on copies the lists are walked.
    unsigned UpdatePortEventInfo(const LinkList &links, const TermList &terminals);
    unsigned DeleteCautionEventTermLinkdown(QByteArray mac);
    // Once per search cycle: agents without a reply for the set number of cycles are
    // removed with what hangs from them, and the cautions only they could end end
    // with them. The change bits.
    unsigned DeleteConnectInfoListLostCntOver();
    // Whether the switch is in the agent list (answers the search).
    bool IsAgent(const QByteArray &mac);
    int DeleteDeviceFromCompareMatchList();

    // ---- Terminals behind switch ports ----
    // One refresh of a switch's or access point's terminals: 0, or -1 when a flag
    // was raised or the read failed (then nothing is written).
    int UpdateTermConnectInfo(const std::atomic<bool> *stop, const std::atomic<bool> *force,
                              QByteArray mac) override;
    // The terminals of the device read into the caller's lists (the snapshot save). 0.
    int UpdateTermConnectInfo(const std::atomic<bool> *stop, QByteArray mac, LinkList *links, TermList *terminals);
    int UpdateTermConnectInfoSW(const std::atomic<bool> *stop, const std::atomic<bool> *force, QByteArray mac,
                                LinkList *links, TermList *terminals);
    int UpdateTermConnectInfoWLAP(const std::atomic<bool> *stop, const std::atomic<bool> *force, QByteArray mac,
                                  LinkList *links, TermList *terminals);
    int UpdateTermConnectInfo_UpdateMacAddr(const std::atomic<bool> *stop, const std::atomic<bool> *force,
                                            QByteArray mac) override;
    int UpdateTermConnectInfoSW_UpdateMacAddr(const std::atomic<bool> *stop, const std::atomic<bool> *force,
                                              QByteArray mac, LinkList *links, TermList *terminals);
    unsigned DeleteTermConnectInfo(TermList *list, QByteArray parent, quint32 port);
    int UpdateTermConnectUpdateThread(StSearchReply *reply);
    int NotifyTermConnectInfoForceUpdateRequest(QByteArray mac, unsigned delayMs) override;
    int StopRequestTermConnectUpdateThread(QByteArray mac);
    // The switch's worker, or null; the caller holds m_termThreadMutex.
    CTermConnectUpdateThread *TermConnectUpdateThreadOf(const QByteArray &mac) const;

    // ---- IP addresses ----
    QString GetIpAddr(QByteArray mac);
    int ExecCmdIpConfig();
    int ExecCmdArp();
    static QString GetOwnPcIpAddr(const QString &mac, const QStringList &lines);
    static QString GetArpTableIpAddr(const QString &mac, const QStringList &lines);
    // The address of key (hex MAC) in the two listings: the computer's own first.
    static QString IpAddrIn(const QString &key, const QStringList &interfaces, const QStringList &neighbours);
    int StartIpAddrUpdateThread(QByteArray mac) override;
    static bool SearchIpAddrUpdateThreadList(const QByteArray &mac, QList<CIpAddrUpdateThread *> *list,
                                             QList<CIpAddrUpdateThread *>::iterator *it);
    int TerminateIpAddrUpdateThread();

    // ---- Port information ----
    int StartPortInfoGetThread(QByteArray mac, QList<unsigned> ports);
    static bool SearchPortInfoGetThreadList(const QByteArray &mac, const QList<unsigned> &ports,
                                            QList<CPortInfoGetThread *> *list,
                                            QList<CPortInfoGetThread *>::iterator *it);
    int TerminatePortInfoGetThread();
    int StartPortInfoUpdateThread(QByteArray mac, unsigned port, unsigned char flags);
    static bool SearchPortInfoUpdateThreadList(const QByteArray &mac, unsigned port,
                                               QList<CPortInfoUpdateThread *> *list,
                                               QList<CPortInfoUpdateThread *>::iterator *it);
    int TerminatePortInfoUpdateThread();

    // ---- VLAN membership ----
    // -1 when the switch is not the one selected in the tree (or nothing is selected).
    int StartVlanInfoUpdateThread(QByteArray mac, unsigned portCount) override;
    // Asked by the user, who waits for it: its reads are the user's (a collection of the
    // switch already under way makes its remaining reads as the user's too).
    int StartVlanInfoUpdateThreadForce(QByteArray mac, unsigned portCount);
    // -1 when the MAC is not six bytes, else 0.
    int StartVlanInfoUpdateThreadBody(QByteArray mac, unsigned portCount, bool force);
    int TerminateVlanInfoUpdateThread();

    // ---- Thread counts (tests and the debug view) ----
    int VlanInfoUpdateThreadCount();
    int TermConnectUpdateThreadCount();
    int IpAddrUpdateThreadCount();
    int PortInfoUpdateThreadCount();
    int PortInfoGetThreadCount();

private:
    friend class CNetworkMonitorThread;
    friend class CTermConnectUpdateThread;
    friend class CIpAddrUpdateThread;
    friend class CPortInfoGetThread;
    friend class CPortInfoUpdateThread;
    friend class CVlanInfoUpdateThread;
    friend class CUpdateFuncStatus;
    friend class CUpdateBandwidthUsage;
    friend class CNetmngThreadController;
    friend class CGetDanteClockStatusThread;
    friend class CNetworkEventContext;

    IQvzNetworkController *Facade() const;
    CModelInfo *Registry() const;
    CSnapshot *Snapshot() const;
    CKeepAliveStateManager *KeepAlive() const;
    QList<CSnapConnectInfo> SnapConnectList() const;
    QByteArray OwnMac() const;
    QByteArray SelectedMac() const;
    bool IsIdle() const;
    // Full information may be fetched for the MAC: the network view is shown.
    bool IsGetAll(const QByteArray &mac) const;

    // The index of a list when it is the model's own (held under that list's mutex).
    CPlaceIndex<CConnectInfo> *LinkIndexOf(const LinkList *links);
    CPlaceIndex<CTermConnectInfo> *TermIndexOf(const TermList *terminals);
    CAgentIndex *AgentIndexOf(const SlaveList *agents);
    void LinksChanged(const LinkList *links);
    void TermsChanged(const TermList *terminals);
    void AgentsChanged(const SlaveList *agents);

    // The comparison's steps on the working state.
    void UpdateConnectMatchListSelectIFCheck(StCompareState &state);
    void UpdateConnectMatchListWLAPConnect(StCompareState &state);
    void UpdateConnectMatchListAllMatchCheck(StCompareState &state);
    void UpdateConnectMatchListPortUnMatchCheck(StCompareState &state);
    void UpdateConnectMatchListModelUnMatchCheck(StCompareState &state);
    void UpdateConnectMatchListUnknowCheck(StCompareState &state);
    void UpdateConnectMatchListLackCheck(StCompareState &state);
    void UpdateConnectMatchListOther(StCompareState &state);
    // `count` and `parent` are the terminal's recognition count and parent MAC value, as
    // read beforehand; the record itself is read only when the host is asked.
    bool IsEligibleTerminal(quint32 count, quint64 parent, const CTermConnectInfo &terminal, StCompareTables &tables);
    // The terminals' entries of a comparison (under the list mutexes).
    const QVector<StIdEntry> &ReadTerminalEntries(StCompareTables &tables, CMacKeys &keys, TermList *terminals);
    // ---- The comparison into the tables' rows (as numbers and the records they name) ----
    void CompareRowsSnapEnable(StCompareTables &tables, LinkList *links, TermList *terminals,
                               QList<CSnapConnectInfo> *snapshot);
    void CompareRowsSnapDisable(StCompareTables &tables, LinkList *links, TermList *terminals);
    // ---- end of the comparison into rows ----

    // Removes the terminals of a lost agent, its own cautions and its links (the
    // topology mutexes are held). The change bits.
    unsigned RemoveLostAgent(const QByteArray &mac);
    // Ends the fan, PoE-port and route-backup cautions of a switch that has left the
    // network, as a failed request of the re-check ends them (no list mutex held).
    unsigned DeleteSwitchFaultCautions(const QByteArray &mac);
    // The tree after terminal passes. A pass that changed the terminals leaves the
    // recompute due (under the tree mutex); the last pass under way, or one that finds
    // a batch of passes waiting, runs it once for all of them, and any other recompute
    // of the tree takes the due mark with it.
    // The due mark's bits (the network state and the passes' own), cleared; 0 when
    // nothing is due. The caller holds the four topology mutexes.
    unsigned TakeTerminalTreeChange();
    // Recomputes the tree when a pass left it due, and tells the window.
    void RecomputeTreeAfterTerminals();
    // The comparison's tables, reused from one comparison to the next; one that runs
    // beside another gets tables of its own.
    std::shared_ptr<StCompareTables> TakeCompareTables();
    void GiveBackCompareTables(std::shared_ptr<StCompareTables> tables);
    // Fill the cached listings; the caller holds the command-output mutex.
    int FillIpConfigCache();
    int FillArpCache();

    IQvzNetworkHost *m_host;
    std::atomic<IQvzNetworkController *> m_facade{nullptr};
    std::atomic<CModelInfo *> m_registry{nullptr};
    std::atomic<CSnapshot *> m_snapshot{nullptr};
    std::atomic<CKeepAliveStateManager *> m_keepAlive{nullptr};
    std::atomic<IQvzRegistrySelection *> m_selection{nullptr};
    // Declared before the event store: it outlives the history writer that reads it.
    std::unique_ptr<CNetworkEventContext> m_eventContext;

    // Members 1 to 4 and their mutexes.
    SlaveList SlaveConnectInfoList;
    LinkList ConnectInfoList;
    TermList TermConnectInfoList;
    MatchList CompareMatchInfoList;
    QMutex m_slaveMutex;
    QMutex m_connectMutex;
    QMutex m_termMutex;
    QMutex m_matchMutex;
    CAgentIndex m_agentIndex;
    CPlaceIndex<CConnectInfo> m_linkIndex;
    CPlaceIndex<CTermConnectInfo> m_termIndex;
    // Parent -> its rows in the tree list, for the per-device reads; every change of
    // the tree list (a recompute, a removal, a clear) invalidates it.
    CPlaceIndex<CCompareMatchInfo> m_matchIndex;
    // The tree list's rows as the last comparison wrote them (MAC buffers, port,
    // status, step), while m_treeAsWritten says nothing else has changed the list
    // since: the next comparison then finds a row already right here, in order,
    // instead of in the row's own record (on a large network each is a cache miss).
    // Every other change of the tree list clears m_treeAsWritten; under m_matchMutex.
    struct StTreeRowWritten {
        const void *parentBuffer = nullptr;
        const void *macBuffer = nullptr;
        quint32 port = 0;
        int status = 0;
        int pass = 0;
    };
    QVector<StTreeRowWritten> m_treeWritten;
    bool m_treeAsWritten = false;
    // What the comparison read of TermConnectInfoList, kept while the list is unchanged
    // (see ReadTerminalEntries); under m_termMutex.
    std::shared_ptr<StTermEntries> m_termEntries;
    // Per agent, everything its last search reply carried and the changes of the link
    // and terminal lists counted after it (under the four list mutexes): a reply that
    // repeats it while neither list changed has nothing to change. Dropped when the
    // agent misses a search, is lost or the interface changes: what the agent sends
    // next is read as a new switch's.
    struct StReplyPrint {
        QByteArray bytes;
        quint64 links = 0;
        quint64 terminals = 0;
    };
    QHash<QByteArray, StReplyPrint> m_replyPrints;
    bool SameAsKeptReply(const StSearchReply *reply, const QByteArray &mac) const;
    bool ListsAsKept(const QByteArray &mac, const LinkList *links, const TermList *terminals);
    void KeepReplyPrint(const StSearchReply *reply, const QByteArray &mac, const LinkList *links,
                        const TermList *terminals);
    // Set once when the lost detection finds no agent; under the agent mutex.
    bool m_emptyNetwork = false;
    // Terminal passes under way; what they left for the tree (under the tree mutex).
    std::atomic<int> m_terminalPassesRunning{0};
    bool m_terminalTreeDue = false;
    unsigned m_terminalTreeBits = 0;
    int m_terminalPassesWaiting = 0;
    // A pass has asked for the recompute that will take the due mark (under the tree
    // mutex): passes merged before it runs need not ask again.
    bool m_terminalTreeClaimed = false;
    // The comparison's spare tables (a leaf mutex).
    QMutex m_compareTablesMutex;
    std::shared_ptr<StCompareTables> m_spareCompareTables;

    // Cautions, events, the history files and their writer; the intake and handlers.
    CNetworkEventStore m_eventStore;
    CNetworkEventHandlers m_eventHandlers;

    std::atomic<bool> m_findDanteFlg{false};

    // The running monitor thread while it sleeps until something is queued (set and
    // cleared by the thread itself), so that other threads' changes wake it.
    void SetMonitorToWake(CNetworkMonitorThread *thread);
    void WakeMonitor();
    std::mutex m_monitorWakeLock;
    CNetworkMonitorThread *m_monitorToWake = nullptr; // under m_monitorWakeLock

    // The cached neighbour listings (mutex 10).
    QMutex m_ipCommandMutex;
    QStringList IpConfigCmdResult;
    QStringList ArpCmdResult;
    // Replaced whole (atomic_store), never changed in place: a reader holds its copy.
    std::shared_ptr<const StNeighbourSource> m_neighbourSource;

    // Other managers seen sending search requests (mutex 13).
    QMutex m_searchReqMutex;
    QMap<QByteArray, QElapsedTimer> SearchReqRcvNoticeInfoList;

    // Long-lived threads: their pointers are changed on the GUI thread only.
    CNetworkMonitorThread *m_monitorThread = nullptr;
    CNetmngThreadController *m_threadController = nullptr;
    CUpdateFuncStatus *m_funcStatusThread = nullptr;
    CUpdateBandwidthUsage *m_bandwidthThread = nullptr;
    CGetDanteClockStatusThread *m_danteClockThread = nullptr;
    bool m_historyWriterEnded = false;

    // Per-switch threads, each list under its own mutex.
    QMutex m_vlanThreadMutex;
    QList<CVlanInfoUpdateThread *> VlanInfoUpdateThreadList;
    QMutex m_termThreadMutex;
    QList<CTermConnectUpdateThread *> TermConnectUpdateThreadList;
    // The same workers by their switch's MAC; changed with the list, under its mutex.
    QHash<QByteArray, CTermConnectUpdateThread *> m_termThreadByMac;
    QMutex m_ipThreadMutex;
    QList<CIpAddrUpdateThread *> IpAddrUpdateThreadList;
    QMutex m_portUpdateThreadMutex;
    QList<CPortInfoUpdateThread *> PortInfoUpdateThreadList;
    QMutex m_portGetThreadMutex;
    QList<CPortInfoGetThread *> PortInfoGetThreadList;
};
