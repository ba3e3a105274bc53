#pragma once
// The choice of network interface: the list of interfaces both the capture library
// and the system know, the combo box that offers them, the selection handed to the
// facade and the components, its restore when the computer's configurations change,
// and the address label of the chosen interface. The main window keeps the names as
// delegations; what the pane needs of the rest reaches it through INetworkIFPaneHost.

#include "NetworkIFList.h"
#include "QvzAddressNotices.h"

#include "common/QvzRequestSender.h"

#include <QByteArray>
#include <QList>
#include <QNetworkConfigurationManager>
#include <QObject>
#include <QString>

#include <functional>

struct StAllDevs;
class CKeepAliveStateManager;
class CModelInfo;
class CNetworkManager;
class IQvzSelectedInterface;
class CSnapshot;
class IQvzNetworkController;
class QMutex;
struct StQvzMonitorOptions;

namespace Ui {
class QVZmonitorClass;
}

class INetworkIFPaneHost
{
public:
    virtual ~INetworkIFPaneHost() = default;

    // The components; null where the window was built without them.
    virtual IQvzNetworkController *Facade() = 0;
    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual CSnapshot *Snapshot() = 0;
    // How the window was built: whether components run, the injected interface lists.
    virtual const StQvzMonitorOptions &Options() = 0;
    // The selected interface the facade reads; name and MAC change together.
    virtual void SelectInterface(const QString &captureName, const QByteArray &mac) = 0;
    virtual IQvzSelectedInterface &SelectedInterface() = 0;
    // The interface the settings kept from the last run.
    virtual QByteArray SavedNetworkIF() = 0;
    virtual bool DanteEnabled() = 0;

    // The window's start-up before the components start (init).
    virtual void InitComponentsAtStart() = 0;
    // Starts the components the window was built with, in start-up order.
    virtual void StartComponents() = 0;
    // The interface the user chose: the one saved, whatever is in use meanwhile.
    virtual void SaveInterfaceSetting(const QByteArray &chosen) = 0;
    virtual void WarnUser(const QString &title, const QString &text) = 0;
    // DispMessageBoxInformation: the button pressed.
    virtual int AskUser(const QString &text) = 0;

    // The tree's share of a change of interface.
    virtual void ResetReferenceNode() = 0;
    virtual void ShowNoTreeSelection() = 0;
    // The display mutex of the redraw slots.
    virtual QMutex &DisplayMutex() = 0;
    // The snapshot file of the network left: kept as "snapshot.nms.bak" and removed, on
    // a worker (the window's thread makes no file call); a removal refused says so in a box.
    virtual void RemoveSnapshot() = 0;
};

class CNetworkIFPane : public QObject
{
    Q_OBJECT

public:
    CNetworkIFPane(Ui::QVZmonitorClass &ui, INetworkIFPaneHost &host, QObject *parent);

    int SetStartNetworkIFStartup();
    QList<_NetworkIFInfo> UpdateNetworkIFList(const QList<StSystemInterface> &system);
    int SetNetworkIFComboBox(const QList<_NetworkIFInfo> &list);
    int RestoreSelectStateNetworkIFComboBox(const QList<_NetworkIFInfo> &list);
    int ProcUpdateNewtworkIFIndex(int index, const QByteArray &mac);
    int ProcChangeNewtworkIF(int index, const QByteArray &mac);
    void ProcChangeNewtworkIFAll(int index, const QByteArray &mac);
    void SwitchDanteInterface(int index);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    int ProcNetworkConfigChanged(const QNetworkConfiguration &config);
    void configurationAdded(const QNetworkConfiguration &config);
    void configurationRemoved(const QNetworkConfiguration &config);
    void configurationChanged(const QNetworkConfiguration &config);
    QT_WARNING_POP
    void CurrentIndexChanged(int index);
    void Activated(int index);
    // The chosen interface's address is read again, on a worker; the label shows it
    // when it comes.
    void updateIpAddrDisp();
    // The start's read of the chosen interface's address, made in place before the
    // window is shown (as the start's lists are), so the label never shows a placeholder.
    void ReadIpAddrAtStart();
    // An address or interface changed, as the kernel tells it: the list and the
    // PC address are read again at once.
    void AddressesChanged();
    // The chosen interface's IPv4 address and netmask as last read (empty: none).
    QString OwnAddress() const { return m_ownAddress; }
    QString OwnNetmask() const { return m_ownNetmask; }
    // A read of the interfaces or of the address is under way or due.
    bool ReadsPending() const { return m_reads.Pending() > 0; }

    int SelectedIndex() const { return m_selectedIndex; }
    int NetworkIFCount() const { return m_networkIFCount; }

private:
    void ShowOwnAddress(const QString &address, const QString &netmask);
    // What the list is made of: the capture library's interfaces and the system's.
    struct StListFacts {
        int devicesResult = -1;
        QList<StAllDevs> devices;
        QList<StSystemInterface> system;
    };
    // Where they are read: the window's injected lists, else the facade and the system.
    struct StListSources {
        std::function<int(QList<StAllDevs> *)> captureDevices;
        std::function<QList<StSystemInterface>()> systemInterfaces;
        IQvzNetworkController *facade = nullptr;
    };
    StListSources ListSources() const;
    // Runs on any thread: it touches nothing of the pane.
    static StListFacts ReadListFacts(const StListSources &sources);
    QList<_NetworkIFInfo> ListOf(const StListFacts &facts);
    // Once the window is shown the facts are read on a worker (they are file and socket
    // calls of the system and the capture library) and shown when they come. A read
    // asked for while one of its kind is under way is made once after it: a burst of
    // notices costs two reads, not one per notice.
    enum class ERead { None, Running, Again };
    void ReadList();
    void ApplyList(const StListFacts &facts);
    // ProcChangeNewtworkIF; tellSearch: the network model is told of the opening
    // (at start, where it is not told of a change).
    int SwitchInterface(int index, const QByteArray &mac, bool tellSearch);
    // The user's choice (at start the saved one), kept and saved. The manager's
    // interface asked for at start no longer counts once it has been called again.
    void Choose(const QByteArray &mac);
    // Dante on: the local Dante software's interface wins over the saved one at start.
    // It is asked for on a worker; its answer switches to it unless the user has chosen
    // an interface meanwhile, or it is not listed, or already in use.
    void AskDanteManagerInterface();
    void DanteManagerInterfaceAnswered(const QByteArray &primary);

    Ui::QVZmonitorClass &ui;
    INetworkIFPaneHost &m_host;
    int m_selectedIndex = -1;
    // The MAC of the interface in use; empty while none is.
    QByteArray m_previousMac;
    // The MAC last switched to (at start the saved one): kept while no interface is in
    // use, so the interface is taken again when it is listed again.
    QByteArray m_lastSwitchedMac;
    // The interface the user chose (at start the saved one, else the first taken). One
    // taken while it is away stands in for it only until it is listed and up again.
    QByteArray m_chosenMac;
    // The box that no interface is left has been shown since one was last in use: the
    // system tells one loss in several notices, each of which refreshes the list.
    bool m_noInterfaceWarned = false;
    int m_networkIFCount = -1;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QNetworkConfigurationManager m_networkConfigManager;
    QT_WARNING_POP
    // What Qt's signals leave out: an address added to or removed from an interface.
    CQvzAddressNotices m_addressNotices;
    // The start's question to the Dante manager is still open, and nothing chosen since.
    bool m_danteManagerAnswerWanted = false;
    // Its answer comes back on the window's thread; a pane gone before it gets none.
    CQvzRequestSender m_danteManagerAsk;
    // The reads of the interfaces and of the address, one after another.
    CQvzRequestSender m_reads;
    ERead m_listRead = ERead::None;
    ERead m_addressRead = ERead::None;
    QString m_ownAddress;
    QString m_ownNetmask;
};
