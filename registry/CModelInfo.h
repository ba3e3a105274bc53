#pragma once
// The device model registry: one record per device seen on the network (switches,
// access points, terminals, Dante devices), the user's label per device, the OUI
// maker table, and the worker threads that keep the records current.
//
// Usage: the main window creates the one instance (after the device catalogue,
// before the network manager), calls Initialize() and Start() during start-up,
// NotifyNetworkIFChange() after switching the interface, End() and then
// IsEndComplete() every 100 ms while it closes, and deletes it last. Everyone else
// reads copies and writes through the setters; every list is touched only under its
// own mutex.
//
// Locks, outermost first: label list → device list → Dante-name list; the label
// file's write lock is taken alone, by the one writing it. The
// thread-object lock and the PoE-thread list lock are taken alone. No operation
// calls the network model, the main window or the facade while it holds a list
// mutex, and every change notice is emitted after the mutex is released.

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/CModelLabelInfo.h"
#include "common/QvzFlatHash.h"
#include "common/QvzSeams.h"
#include "common/QvzWholeFile.h"
#include "dante/layer/CDanteController.h"
#include "facade/IQvzNetworkController.h"
#include "protocol/engine/WinPcapRequestPolicy.h"
#include "registry/IQvzRegistryHost.h"
#include "registry/LabelSaveTell.h"
#include "registry/LabelSettingFile.h"
#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

class CModelInfoAllUpdateThread;
class CModelCmnInfoUpdateThread;
class CModelDetailInfoUpdateThread;
class CModelConnectModelUpdateThread;
class CModelThreadController;
class CPoEPortSupplyAllStartThread;
class CDanteDevNameUpdateThread;
class CDanteMakerUpdateThread;

// Which fields of an existing port record SetModelPortInfo writes.
enum eSetModelPortInfoType : int {
    SET_PORT_INFO_PORT_THREAD = 0, // port-information thread: status, PoE, class, power, combo
    SET_PORT_INFO_WLAP = 1,        // access-point detail fetch: as 0
    SET_PORT_INFO_SW_DETAIL = 2,   // switch detail fetch: as 0
    SET_PORT_INFO_BANDWIDTH = 3,   // bandwidth fetch: as 0, plus the octet counters
    SET_PORT_INFO_TERMINAL = 4,    // terminal update of a switch: status only
};

// What a configuration import hands in.
struct _SlavesConfigApplyInfo {
    QByteArray mac;
    QString time; // "yyyy/MM/dd hh:mm:ss"
    QString file; // the configuration file applied
};

// The registry is also what the layers below it ask of it: the registry seam of the
// common layer, and the request engine's policy (hand it to the facade's seams).
class CModelInfo : public QObject, public IQvzModelRegistry, public IWinPcapRequestPolicy
{
    Q_OBJECT

public:
    // The parent is not used: only its owner's explicit delete destroys it.
    explicit CModelInfo(IQvzRegistryHost *host, QObject *parent = nullptr);
    CModelInfo(IQvzRegistryHost *host, const StRegistryCollaborators &with, QObject *parent = nullptr);
    ~CModelInfo() override;

    IQvzRegistryHost *Host() const { return m_host; }
    // Replaces the collaborators; called before Start, or after End has completed (a
    // worker reads each of them once per use).
    void SetCollaborators(const StRegistryCollaborators &with);
    // The selected tree device as the selection hands it out; empty without one.
    QByteArray SelectedMac() const;
    // The chosen interface's own MAC; empty without one.
    QByteArray OwnInterfaceMac() const;

    // ---- Lifecycle ----
    // The OUI file reader's code; a faulty label-setting file becomes an event.
    int Initialize();
    int Start();
    // Stops the common, detail and connect-model threads and starts the all-update
    // and common threads again from a fresh start, waiting for none of them (the
    // window's thread asks it). 0.
    int NotifyNetworkIFChange();
    int End();
    // True once every worker thread has stopped and been deleted.
    bool IsEndComplete();
    // Appends a copy of every record that has a model name. 0.
    int GetModelDataInfoList(QList<CModelDataInfo> &list);
    // How many records GetModelDataInfoList gives, without copying them.
    int NamedModelDataCount();

    // ---- Thread control ----
    // Every connected device's common facts are read again in one forced pass. 0.
    int UpdateRequestModelDetailInfo();
    // Only these devices' (found again: back after a break, new, or answering
    // otherwise than before) are read again, one by one and spaced, however many
    // come at once; the others keep their own schedule. 0.
    int UpdateRequestModelDetailInfo(const QList<QByteArray> &found);
    int ForceExecModelCmnInfoUpdateThread();
    // The tree selection changed: the common-information poller, asleep while no
    // switch is selected, looks again. 0.
    int NotifySelectionChange();
    // The monitoring was held idle by a batch operation or let go again: the pollers,
    // asleep while it is held, look again. 0.
    int NotifyHoldChange();
    // The function-status interval was changed: the common- and detail-information
    // pollers, asleep while it is 0 (polling off), read it again. 0.
    int NotifyFuncStatusIntervalChange();
    int CancelModelDetailInfoUpdateRequest();
    int CancelPortConnectUpdateRequest();
    // A device was selected in the tree, or its settings changed: refresh it. 0.
    int NotifyPortConnectUpdateRequest();
    int NotifyModelMonitoringIntervalTimeChange();
    // Single-thread variants: -1 when the thread object is gone, else 0.
    int StartReqModelInfoAllUpdateThread();
    int StartReqModelThreadController();
    int StartReqModelCmnUpdateThread();
    int StartReqModelDetailUpdateThread();
    int RestartReqModelDetailUpdateThread();
    int StartReqConnectModelUpdateThread(QByteArray mac);
    int StopReqModelInfoAllUpdateThread();
    int StopReqModelCmnUpdateThread();
    int StopReqModelDetailUpdateThread();
    int StopReqConnectModelUpdateThread();
    int StopReqModelThreadController();
    // Delete the thread once it has stopped; true when it is gone.
    bool IsFinishModelInfoAllUpdateThread();
    bool IsFinishModelCmnUpdateThread();
    bool IsFinishModelDetailUpdateThread();
    bool IsFinishConnectModelUpdateThread();
    bool IsFinishModelThreadController();
    int StopRequestDanteMakerUpdateThread();
    int StopRequestDanteDevNameUpdateThread();
    // Delete the stopped Dante threads; true when none of the list runs.
    bool IsFinishDanteMakerUpdateThread();
    bool IsFinishDanteDevNameUpdateThread();
    // Deletes the finished PoE supply start threads. 0.
    int TerminatePoEPortSupplyAllStartThread();
    // The PoE supply start threads in the list (running or not reaped yet).
    int PoEPortSupplyAllStartThreadCount();

    // ---- List locks (the tracing arguments are not used). 0. ----
    int LockModelLabelInfoList(const QString &function, unsigned line);
    int UnLockModelLabelInfoList(const QString &function, unsigned line);
    int LockModelDataInfoList(const QString &function, unsigned line);
    int UnLockModelDataInfoList(const QString &function, unsigned line);
    int LockDanteMakerUpdateThreadList(const QString &function, unsigned line);
    int UnLockDanteMakerUpdateThreadList(const QString &function, unsigned line);
    int LockDanteDevNameUpdateThreadList(const QString &function, unsigned line);
    int UnLockDanteDevNameUpdateThreadList(const QString &function, unsigned line);

    // ---- Record access: a MAC without record leaves the caller's object as it was. 0. ----
    static bool SearchModelDataInfo(const QByteArray &mac, QList<CModelDataInfo> *list,
                                    QList<CModelDataInfo>::iterator *it);
    int GetModelDataInfo(const QByteArray &mac, CModelDataInfo &info) override;
    int GetModelDetailInfo(const QByteArray &mac, CModelDetailInfo &info) override;
    int GetModelVlanInfo(const QByteArray &mac, unsigned port, CModelVlanInfo &info);
    int GetModelPortInfo(const QByteArray &mac, QList<CModelPortInfo> &list);
    int GetDanteInfo(const QByteArray &mac, CDanteInfo &info);
    int GetWlessApInfo(const QByteArray &mac, CWirelessInfo &info);
    bool GetModelFwUpdateExec(const unsigned char *mac) override;

    // ---- Setters (see the registry's table of which create, stamp and notify). 0. ----
    int SetModelDetailInfo(const QByteArray &mac, const CModelDetailInfo &detail) override;
    int SetModelStatusPortAll(const QByteArray &mac, const StatusPortAll *const attributes[3]) override;
    int SetModelPortInfo(const QByteArray &mac, unsigned port, int portStatus, unsigned long long txOctets,
                         unsigned long long rxOctets, int poeClass, int poeStatus, double suppliedPower,
                         int comboStatus, eSetModelPortInfoType type);
    int DelModelPortInfo(const QByteArray &mac, unsigned port, bool keepLoopPort);
    // Port records of `mac` were rewritten by another reader (the terminal read after a
    // link trap): the window is told when it shows that device.
    void NotifyPortInfoChanged(const QByteArray &mac);
    int SetModelPortInfoSfpRecvPortStatus(const QByteArray &mac, unsigned port, unsigned status);
    int SetModelPortInfoSfpSendPortStatus(const QByteArray &mac, unsigned port, unsigned status);
    int SetModelPortInfoConfirmationSurveivalState(const QByteArray &mac, unsigned port, bool enable,
                                                   EPingResultState state);
    int SetModelPortInfoPoEAutoPauseState(const QByteArray &mac, unsigned port, EAutoPausePoeCheckState check,
                                          EPausePoeState pause);
    int SetDanteDeviceName(const QByteArray &mac, const QString &name);
    int SetDanteInfo(const QByteArray &mac, const QString &name, const StDanteFlowData *inputFlows,
                     const StDanteFlowData *outputFlows, unsigned frequency, unsigned bitDepth, unsigned latency,
                     const StDantePortStatus *portStatus, bool mute, bool lock, const QList<QString> &portStates,
                     unsigned pullUpDown, const StDanteIfStatus *ifStatus, const QString &productType);
    int SetDanteInfo(const QByteArray &mac, const CDanteInfo &info);
    // Reads, changes and writes back the device's Dante record in one pass under the
    // device-list mutex, so a poll storing the record meanwhile is not lost; a MAC
    // without a record gets one (change sees a new CDanteInfo). change must take no
    // lock. 0.
    int UpdateDanteInfo(const QByteArray &mac, const std::function<void(CDanteInfo &)> &change);
    int SetWlessApInfo(const QByteArray &mac, const CWirelessInfo &info);
    int SetModelFwUpdateExec(const unsigned char *mac, bool exec) override;
    int SetModelDataModelName(const QByteArray &mac, const QString &name);
    int SetModelUpdateTime(const QByteArray &mac);
    int UpdateModelDataInfoPortStatus(unsigned event, const QByteArray &mac, unsigned port, unsigned status);
    int UpdateModelDataInfoLoopStatus(unsigned event, const QByteArray &mac, unsigned port, bool loop);
    int UpdateModelVlanInfo(const QByteArray &mac, const QList<CModelVlanInfo> &list, bool notify);
    int FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool progressOnly) override;
    int SetDanteTrafficClearFlg(bool clear);
    bool GetDanteTrafficClearFlg() const;
    int SetModelFunStatus(const QByteArray &mac, int status);
    int UpdateModelDataInfoFanStop(unsigned event, const QByteArray &mac);

    // ---- The request engine's policy ----
    // A firmware transfer runs on the switch (its record's flag).
    bool IsFwUpdateRunning(const quint8 *mac) override;
    // A batch operation holds monitoring idle (the main window's idle hold).
    bool IsMonitoringHeldIdle() override;
    // The command set of the device's catalogue model; "none" for a device without one.
    int GetCommandSet(const quint8 *mac) override;

    // ---- Device kind and model ----
    EModelType GetModelType(const QByteArray &mac);
    // The kind of a device from a copy of its record (a default record for an unknown MAC).
    EModelType ModelTypeOf(const QByteArray &mac, const CModelDataInfo &record);
    // 0 yes, -1 no.
    int IsModelKindDante(const QByteArray &mac, const CModelDataInfo *info);
    int IsModelKindSwitch(const QByteArray &mac, const CModelDataInfo *info);
    int IsModelKindWlap(const QByteArray &mac, const CModelDataInfo *info);
    int IsModelUnSupportSwitch(const QByteArray &mac, const CModelDataInfo *info);
    // The EModelNameType of a device (the protocol's seam asks for it as an int).
    int GetModelNameType(const QByteArray &mac) override;
    int GetModelNameType(const unsigned char *mac) override;
    EModelNameType GetModelNameType(const QByteArray &mac, const CModelDataInfo *info);
    unsigned GetStackNo(const QByteArray &mac);
    unsigned GetStackNo(const unsigned char *mac);
    unsigned GetModelDataInfoPortCnt(const QByteArray &mac);
    int UpdateColorModelName(const QByteArray &mac);
    bool syncColorModelNameInfo(const QByteArray &mac, const CModelDataInfo &info);

    // ---- Discovery intake. 0. ----
    int SetModelDataInfoList(const StSearchReply *reply);
    int SetModelDataInfoList(const QByteArray &parentMac, unsigned port, const QByteArray &mac);
    int SetModelDataInfoList(CTermConnectInfo terminal);
    // The new terminals of one pass at once: one time stamp and one hold of the list.
    int SetModelDataInfoList(const QList<CTermConnectInfo> &terminals);
    int SetModelDataColorModelName(const QByteArray &mac, const QString &colorModelName);
    int SetModelDataSystemName(const QByteArray &mac, const QString &systemName);
    int SetModelDataIpAddr(const QByteArray &mac, const QString &ip);
    // -1 when the detail thread is gone.
    int ForceUpdateModelDetailInfo();

    // ---- Switch polling: 0, or -1 for a failure or a pass cut short by either flag ----
    int GetSwCommonInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart, const QByteArray &mac);
    int SetModelDataSwDetailInfo(const QByteArray &mac, const QString &systemName, const QString &ip,
                                 const QString &serial, const QString &revision, int energySaving,
                                 const QList<stPeripheralInfo> &peripherals, int linkAggregationType);
    int GetSwCommonFanStatus(const std::atomic<bool> *stop, const std::atomic<bool> *restart, const QByteArray &mac);
    int GetSwDetailInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart, const QByteArray &mac);
    int GetSwDetailInfo_BandwidthUsage(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                       const QByteArray &mac);
    int SetModelDataInfoList_Stack(const QByteArray &mac);
    void VrmpMasterDuplicateNotify(const QByteArray &mac, const stStatusVrmpInfoRep *reply);
    // -1 without a record.
    int GetVrmpDuplicateDataMap(const QByteArray &mac, QMap<QByteArray, qint64> *map);
    int SetVrmpDuplicateDataMap(const QByteArray &mac, const QMap<QByteArray, qint64> &map);
    int ClearVrmpDuplicateDataMap(const QByteArray &mac);
    int GetSlaveInfoData(const QByteArray &mac);

    // ---- Dante and access points ----
    int GetDanteCommonInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart, const QByteArray &mac);
    int GetDanteDetailInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart, const QByteArray &mac);
    int GetDanteDetailInfo2nd(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                              const QByteArray &mac);
    int GetClockStatus(const QByteArray &mac, bool notify);
    void SetDanteClockStatus(const QByteArray &mac, bool mute, bool lock, const QList<QString> &portStates);
    int GetWlapDetailInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart, const QByteArray &mac);
    bool IsWirelessConnectTerm(const QByteArray &mac);
    int SetDanteProductType(const QByteArray &mac, const QString &productType);
    // 0 when the Dante layer knows a Dante name for the MAC, else -1.
    int IsDanteDevice(const QByteArray &mac);
    int TryGetDanteDevName(const QByteArray &switchMac);
    int StartDanteDevNameUpdateThread(const QByteArray &mac);
    int StartDanteMakerUpdateThread(const QByteArray &mac);
    static bool SearchDanteDevNameUpdateThreadList(const QByteArray &mac, QList<CDanteDevNameUpdateThread *> *list,
                                                   QList<CDanteDevNameUpdateThread *>::iterator *it);
    static bool SearchDanteMakerUpdateThreadList(const QByteArray &mac, QList<CDanteMakerUpdateThread *> *list,
                                                 QList<CDanteMakerUpdateThread *>::iterator *it);
    int TerminateDanteDevNameUpdateThread();
    int TerminateDanteMakerUpdateThread();
    int ClearDanteInfo(const QByteArray &mac);
    int ClearModelTypeDante(const QByteArray &mac);
    // The Dante-name threads in the list (running or not reaped yet).
    int DanteDevNameUpdateThreadCount();

    // ---- User labels and display names ----
    static bool SearchModelLabelInfo(const QByteArray &mac, QList<CModelLabelInfo> *list,
                                     QList<CModelLabelInfo>::iterator *it);
    int GetModelLabelInfo(const QByteArray &mac, CModelLabelInfo &info);
    QString GetModelLabel(const QByteArray &mac);
    bool GetSnapShotEnable(const QByteArray &mac);
    // Each change that changed something queues a save of the label file (the window's
    // thread never writes it); `tell` hears that save's outcome, for the view that
    // shows it. Nothing changed: no save, and `tell` hears nothing.
    int ChangeModelIcon(const QByteArray &mac, const QString &iconFile, const StLabelSaveTell &tell = {});
    bool ChangeModelLabel(const QByteArray &mac, const QString &label, const StLabelSaveTell &tell = {});
    bool ChangeModelSnaplShotEnable(const QByteArray &mac, const StLabelSaveTell &tell = {});
    int ChangeModelMaker(const QByteArray &mac, const QString &maker, const StLabelSaveTell &tell = {});
    int ChangeModelName(const QByteArray &mac, const QString &modelName, const StLabelSaveTell &tell = {});
    int ChangeModelPowerConsumption(const QByteArray &mac, bool entered, double watts,
                                    const StLabelSaveTell &tell = {});
    int ChangeConfirmExist(const QByteArray &mac, bool on, const StLabelSaveTell &tell = {});
    int ChangePoEPause(const QByteArray &mac, bool on, const StLabelSaveTell &tell = {});
    int ChangeAccessBrowseUrl(const QByteArray &mac, const QString &url, const StLabelSaveTell &tell = {});
    int ChangeConfigApplyInfo(const QByteArray &mac, const _SlavesConfigApplyInfo &info,
                              const StLabelSaveTell &tell = {});
    int UpdateModelLabelInfoList(QList<CCompareMatchInfo> rows);
    QString CreateLabelSettingDefaultModelName(const CModelDataInfo &record);
    int SetLabelSettingDefaultModelName(const QByteArray &mac, const QString &name);
    int InitLabelSettingData();
    QString GetTreeLabel(const QByteArray &mac);
    QString GetMessageLabel(const QByteArray &mac);
    int writeVlanIdToFile();
    // A copy of the whole label list (for the views and the tests).
    QList<CModelLabelInfo> GetModelLabelInfoList();

    // ---- Label-setting file ----
    // 0, 0x20000004 (cannot open), 0x20000005 (head), 0x20000006 (value), 0x20000007 (MAC twice).
    // Reads and rewrites the file on the calling thread: for the start, before the
    // window is shown, and the registry's own threads.
    quint32 ReadLabelSettingFile();
    // The same read as a call that runs on any thread (the file worker), touching
    // nothing of the registry; what it gives goes to ImportLabelFileRead.
    std::function<LabelSettingFile::StRead()> LabelFileReader() const;
    // 0, or 0x30000001 when the file cannot be written whole.
    quint32 SaveLabelSettingFile();
    // The same save, and why it was refused (more rows than its reader takes, the disk):
    // the labels in memory stay as they are either way. It writes on the calling thread:
    // for the start's read and the registry's own threads, never the window's.
    StQvzSaveResult SaveLabelFile();
    // The same save of the labels as they are now, on the save queue: the window's
    // thread hands it over and goes on; `tell` hears the outcome.
    void PostLabelFileSave(const StLabelSaveTell &tell = {});
    unsigned RegistLabelSettingFileEvent(quint32 code);
    unsigned DeleteLabelSettingFileEvent();
    // Import on the window's thread, once the file worker has read the file with
    // LabelFileReader: the labels read replace the registry's, the file's events are
    // raised again and the network told; the rewrite goes to the save queue.
    void ImportLabelFileRead(LabelSettingFile::StRead read);
    quint32 CheckLabelSettingFile(QTextStream &in);
    // The labels of the rest of a file replace the registry's (the calling thread
    // rewrites the file). endsWithLineFeed: false when the file's last byte is not a
    // line feed, so that its last row may have been cut short.
    quint32 SetLabelSettingFileData(QTextStream &in, bool endsWithLineFeed = true);
    int CheckLabelSettingFileSection(const QString &line);
    bool CheckLabelSettingFileTypeLabel(const QString &line);
    bool CheckLabelSettingFileVersionLabel(const QString &line);
    quint32 SetLabelSettingFileDataUserSection(const QString &line, CModelLabelInfo &info);
    quint32 SetLabelSettingFileVlanListSection(const QString &line, vlanData_t &vlan);
    // The path of "label_setting.nml" in the data folder.
    static QString LabelSettingFilePath();

    // ---- OUI maker list ----
    // 0, or 0x20000001 when "oui.txt" cannot be opened.
    quint32 ReadOuiFile();
    quint32 SetOuiFileData(QTextStream &in);
    quint32 SetOuiFileDataMakerInfo(const QString &line);
    int CheckOuiFile(QTextStream &in);
    QString GetOuiFileDataMaker(const QByteArray &mac) const;
    // The same answers from a copy of the OUI list as it is now, for a worker that
    // may outlive the registry.
    std::function<QString(const QByteArray &mac)> MakerLookupCopy() const;

private:
    friend class CModelInfoAllUpdateThread;
    friend class CModelCmnInfoUpdateThread;
    friend class CModelDetailInfoUpdateThread;
    friend class CModelConnectModelUpdateThread;
    friend class CModelThreadController;
    friend class CPoEPortSupplyAllStartThread;
    friend class CDanteDevNameUpdateThread;

    // The record of mac in the device list, through the list's index (the caller
    // holds the device-list mutex): true and *it on it, else false and *it at the end.
    bool FindModelDataInfo(const QByteArray &mac, QList<CModelDataInfo>::iterator *it);
    // The agent list's facts of a record's detail (address, serial number, revision)
    // are the same in both.
    static bool SameShownDetail(const CModelDetailInfo &a, const CModelDetailInfo &b);
    // Tells the host that a fact the agent list shows changed; never under a list mutex.
    void NotifyAgentFacts();
    // A record holding only what a device's kind is judged by (model name, Dante mark).
    CModelDataInfo KindFacts(const QByteArray &mac);
    // The same for the label list (the caller holds the label-list mutex).
    bool FindModelLabelInfo(const QByteArray &mac, QList<CModelLabelInfo>::iterator *it);
    // Records for terminals, or their time seen (takes the device-list mutex).
    int SetTerminalRecords(const QList<CTermConnectInfo> &terminals, const QDateTime &seen);
    // The label list was emptied or reordered: its index starts again.
    void ResetModelLabelIndex();

    IQvzNetworkController *Facade() const;
    IQvzRegistryNetworkManager *Network() const;
    bool IsSelected(const QByteArray &mac) const;
    bool IsIdle() const;
    // Runs a label change: store(entry) on the entry, or create(default entry) for a MAC
    // without one when create is set; queues a save when something changed, whose
    // outcome `tell` hears.
    bool ChangeLabel(const QByteArray &mac, const std::function<bool(CModelLabelInfo &)> &change, bool create,
                     const StLabelSaveTell &tell);

    IQvzRegistryHost *m_host;
    std::atomic<IQvzNetworkController *> m_facade{nullptr};
    std::atomic<IQvzRegistryNetworkManager *> m_network{nullptr};
    std::atomic<IQvzRegistrySelection *> m_selection{nullptr};

    QList<CModelLabelInfo> ModelLabelInfoList;
    // MAC -> position in ModelLabelInfoList, as for the device list; emptied whenever the
    // list is emptied or sorted. Under the label-list mutex.
    // Keyed by the six bytes as a number: a tree pass looks every row's MAC up here.
    struct StLabelKeyHash {
        quint64 operator()(quint64 mac) const { return QvzMix64(mac); }
    };
    // Beside each position, what the upkeep after a comparison reads of the entry: it
    // looks up every row of a large network, and the entry, its MAC and its maker are
    // each a cache miss of their own where the slot is one. The list is only appended to
    // between the index's restarts and an entry's MAC never changes, so a slot names its
    // entry; the two facts are set when the entry is indexed and again whenever a change
    // (ChangeLabel, the upkeep) may have altered them.
    struct StLabelSlot {
        int position = -1;
        bool snapshotUse = true;
        bool makerSet = false;
    };
    CQvzFlatHash<quint64, StLabelSlot, StLabelKeyHash> m_labelIndex;
    int m_labelIndexed = 0;
    // Indexes the entries appended since the last call (under the label-list mutex).
    void CatchUpModelLabelIndex();
    // The slot of the first entry with a six-byte MAC (as a number), or null.
    StLabelSlot *FindModelLabelSlot(quint64 value);
    // Sets the facts of the slot of the entry at `position`, when the slot is its.
    void RefreshModelLabelSlot(int position);
    // Counts every change of a slot's facts or positions (a refresh, a restart of the
    // index); under the label-list mutex.
    quint64 m_labelSlotsChanged = 0;
    // What the last upkeep read for each row, good while m_labelSlotsChanged is still
    // m_labelRowsAt: a row with the same MAC at the same place has the same slot, read
    // without a look-up (the tree seldom changes between two passes, and on a large
    // network each look-up is a cache miss). A row that had no entry is looked up.
    struct StLabelRowKnown {
        quint64 mac = 0;
        StLabelSlot slot;
    };
    QVector<StLabelRowKnown> m_labelRowsKnown;
    quint64 m_labelRowsAt = 0;
    // ---- The tree pass's label look-ups ----
    // The position of mac in the label list, or -1 (the caller holds the label-list
    // mutex); `value` is the MAC as a number (RecordMacValue). Only the bytes of a MAC
    // that is not six bytes are read.
    int FindModelLabelPosition(const QByteArray &mac, quint64 value);
    // The label upkeep; `numbers` (may be null) holds each row as numbers.
    int UpkeepModelLabels(const QList<CCompareMatchInfo> &rows, const QVector<StRowNumbers> *numbers);

public:
    // UpdateModelLabelInfoList with each row already as numbers, as the tree comparison
    // has them.
    int UpdateModelLabelInfoList(const QList<CCompareMatchInfo> &rows, const QVector<StRowNumbers> &numbers);

private:
    // ---- end of the tree pass's label look-ups ----
    QList<CModelDataInfo> ModelDataInfoList;
    // MAC -> position in ModelDataInfoList, for its first `m_dataIndexed` records.
    // Records are only ever appended, so a position once indexed stays right; every hit
    // is checked against the record all the same. Under the device-list mutex.
    QHash<QByteArray, int> m_dataIndex;
    int m_dataIndexed = 0;
    // Filled once at start and read from every thread afterwards.
    mutable QReadWriteLock m_ouiLock;
    COuiInfo OuiInfo;
    QHash<QByteArray, QString> m_ouiIndex; // first entry of each OUI

    // Guards the five long-lived thread pointers, which other threads' requests and
    // the end check (which deletes them) may touch at the same time.
    mutable QMutex m_threadObjectsMutex;
    CModelInfoAllUpdateThread *m_allUpdateThread = nullptr;
    CModelCmnInfoUpdateThread *m_cmnInfoUpdateThread = nullptr;
    CModelDetailInfoUpdateThread *m_detailInfoUpdateThread = nullptr;
    CModelConnectModelUpdateThread *m_connectModelUpdateThread = nullptr;
    QList<CDanteMakerUpdateThread *> DanteMakerUpdateThreadList;
    QList<CDanteDevNameUpdateThread *> DanteDevNameUpdateThreadList;
    CModelThreadController *m_threadController = nullptr;
    QList<CPoEPortSupplyAllStartThread *> PoEPortSupplyAllStartThreadList;

    QMutex m_labelListMutex;
    QMutex m_dataListMutex;
    QMutex m_danteMakerListMutex;
    QMutex m_danteNameListMutex;
    QMutex m_poeThreadListMutex;
    // The label file's saves: shared with the saves still queued, which may run after
    // the registry is gone. A save writes a copy of the labels taken when it was asked.
    struct StLabelFileSaves;
    struct StLabelFileState;
    static std::shared_ptr<StLabelFileSaves> NewLabelFileSaves();
    std::shared_ptr<StLabelFileSaves> m_labelSaves = NewLabelFileSaves();
    StLabelFileState TakeLabelFileState();
    static StQvzSaveResult WriteLabelFileState(StLabelFileSaves &saves, StLabelFileState &state);
    // What a read learned replaces the labels; a file read without fault is rewritten,
    // on the save queue when `postSave`, else on the calling thread. The read's code.
    quint32 TakeLabelFileRead(LabelSettingFile::StRead read, bool postSave);

    std::atomic<bool> DanteTrafficClearFlg{false};

    // ---- The network tree's read ----
public:
    // What the network tree draws of a device: the same answers as GetModelType,
    // GetModelNameType, GetTreeLabel and the label's snapshot use, with the Dante
    // device's connect port and port states.
    struct StTreeDeviceRead {
        EModelType type = MODELTYPE_OTHER;
        EModelNameType nameType = MODELNAME_TERMINAL;
        QString treeLabel;
        QString colorModelName;
        bool snapshotUse = true;
        unsigned danteConnectPort = 0;
        QStringList dantePortStates;
    };
    // The same for many devices at once, in the order given: the devices a redraw
    // draws take the device list and the label list once each instead of copying a
    // record several times per device.
    QVector<StTreeDeviceRead> ReadTreeDevices(const QVector<QByteArray> &macs);

    // The kind of a device as its record gives it, before the Dante layer is asked.
    struct StTreeKind {
        EModelType type = MODELTYPE_OTHER; // without the Dante layer's names
        bool danteFlag = false;            // the record's own Dante flag (counts only with Dante)
    };
    struct StTreeKindKey {
        quint64 operator()(quint64 mac) const { return QvzMix64(mac); }
    };
    // Every device's kind at once, for a redraw's tens of thousands of rows: each list
    // is walked once instead of a look-up per device.
    struct StTreeKinds {
        // The first record of each six-byte MAC (by QvzMacValue); a device without a
        // record is of MODELTYPE_OTHER. With Dante, a device without the flag is of
        // MODELTYPE_DANTE when IsDanteDevice knows it.
        CQvzFlatHash<quint64, StTreeKind, StTreeKindKey> records;
        bool dante = false;
        // The devices whose label leaves them out of the snapshot.
        QSet<QByteArray> outOfSnapshot;
    };
    StTreeKinds ReadTreeKinds();

    // The model names of these devices, in the order given (empty for a device without
    // a record), under one take of the list's lock instead of a record copied per device.
    QVector<QString> ReadModelNames(const QVector<QByteArray> &macs);
};
