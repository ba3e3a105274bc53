#include "CNetworkIFPane.h"

#include "QVZmonitor.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"
#include "tools/PingSendDialog.h"

#include <QDebug>
#include <QMessageBox>
#include <QMutex>

#include <memory>
#include <vector>

namespace {

QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

#define QVZ_WHERE QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__)

} // namespace

CNetworkIFPane::CNetworkIFPane(Ui::QVZmonitorClass &form, INetworkIFPaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
}

CNetworkIFPane::StListSources CNetworkIFPane::ListSources() const
{
    const StQvzMonitorOptions &options = m_host.Options();
    StListSources sources;
    sources.captureDevices = options.captureDevices;
    sources.systemInterfaces = options.systemInterfaces;
    sources.facade = m_host.Facade();
    return sources;
}

CNetworkIFPane::StListFacts CNetworkIFPane::ReadListFacts(const StListSources &sources)
{
    StListFacts facts;
    if (sources.captureDevices)
        facts.devicesResult = sources.captureDevices(&facts.devices);
    else if (sources.facade)
        facts.devicesResult = sources.facade->GetAllDevs(&facts.devices);
    facts.system = sources.systemInterfaces ? sources.systemInterfaces()
                                            : SystemInterfaces(QNetworkInterface::allInterfaces());
    return facts;
}

QList<_NetworkIFInfo> CNetworkIFPane::ListOf(const StListFacts &facts)
{
    if (facts.devicesResult != 0)
        return QList<_NetworkIFInfo>();
    // The choice kept across the refill is the interface in use (m_previousMac, as the
    // last switch recorded it), not the combo's current entry: while the user is asked
    // about another entry, that one is current without being open.
    if (m_previousMac.isEmpty())
        m_selectedIndex = -1;
    return BuildNetworkIFList(facts.devices, facts.system);
}

int CNetworkIFPane::SetStartNetworkIFStartup()
{
    // Before the window is shown: read here.
    const QList<_NetworkIFInfo> list = ListOf(ReadListFacts(ListSources()));
    m_networkIFCount = list.size();
    m_noInterfaceWarned = list.isEmpty();
    if (list.isEmpty())
        m_host.WarnUser(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                        TrMain(QT_TRANSLATE_NOOP("QMainWindow", "PCにネットワークインターフェースがありません。")));
    m_host.InitComponentsAtStart();
    if (m_host.Options().startComponents)
        m_host.StartComponents();
    SetNetworkIFComboBox(list);

    // The saved one is taken at once, Dante or not: the local Dante software's own
    // interface, which wins over it, is asked for on a worker after the choice below.
    const QByteArray saved = m_host.SavedNetworkIF();

    // Until an interface is chosen, the saved one is the one to take when it is listed,
    // and it stays the user's choice while another is used in its place.
    m_lastSwitchedMac = saved;
    m_chosenMac = saved;
    if (!list.isEmpty()) {
        int found = -1;
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).mac == saved) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
            ui.comboBoxNetworkIF->setCurrentIndex(found);
            ui.comboBoxNetworkIF->blockSignals(blocked);
            ProcChangeNewtworkIF(found, saved);
        } else {
            ui.comboBoxNetworkIF->setCurrentIndex(0);
            ProcChangeNewtworkIF(0, list.first().mac);
        }
    }
    // Nothing saved (a first start): the interface taken is the one kept.
    Choose(m_chosenMac.isEmpty() ? m_lastSwitchedMac : m_chosenMac);
    if (m_host.DanteEnabled())
        AskDanteManagerInterface();

    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    connect(&m_networkConfigManager, &QNetworkConfigurationManager::configurationAdded, this,
            [this](const QNetworkConfiguration &config) { configurationAdded(config); });
    connect(&m_networkConfigManager, &QNetworkConfigurationManager::configurationRemoved, this,
            [this](const QNetworkConfiguration &config) { configurationRemoved(config); });
    connect(&m_networkConfigManager, &QNetworkConfigurationManager::configurationChanged, this,
            [this](const QNetworkConfiguration &config) { configurationChanged(config); });
    QT_WARNING_POP
    connect(&m_addressNotices, &CQvzAddressNotices::changed, this, [this] { AddressesChanged(); });
    return 0;
}

QList<_NetworkIFInfo> CNetworkIFPane::UpdateNetworkIFList(const QList<StSystemInterface> &system)
{
    StListSources sources = ListSources();
    sources.systemInterfaces = [system] { return system; };
    return ListOf(ReadListFacts(sources));
}

int CNetworkIFPane::SetNetworkIFComboBox(const QList<_NetworkIFInfo> &list)
{
    const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
    ui.comboBoxNetworkIF->clear();
    for (int i = 0; i < list.size(); ++i) {
        ui.comboBoxNetworkIF->addItem(QIcon(), list.at(i).name);
        ui.comboBoxNetworkIF->setItemData(i, list.at(i).mac, Qt::UserRole);
        ui.comboBoxNetworkIF->setItemData(i, list.at(i).captureName, Qt::UserRole + 1);
        ui.comboBoxNetworkIF->setItemData(i, list.at(i).index, Qt::UserRole + 2);
    }
    ui.comboBoxNetworkIF->blockSignals(blocked);
    const bool any = !list.isEmpty();
    ui.actionNew->setEnabled(any);
    ui.actionOpen->setEnabled(any);
    ui.comboBoxNetworkIF->setEnabled(any);
    ui.pushButtonSnap->setEnabled(any);
    ui.pushButtonRefresh->setEnabled(any);
    return 0;
}

int CNetworkIFPane::RestoreSelectStateNetworkIFComboBox(const QList<_NetworkIFInfo> &list)
{
    if (list.isEmpty()) {
        // The change comes before the box: while it is open, the interface may come back
        // and a refresh take it; nothing after the box may undo that.
        ProcChangeNewtworkIFAll(-1, QByteArray());
        m_host.ShowNoTreeSelection();
        // One box for one loss: the kernel and Qt each report it, in several notices,
        // and the refreshes they bring while the list stays empty tell nothing new.
        if (!m_noInterfaceWarned) {
            m_noInterfaceWarned = true;
            m_host.WarnUser(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                            TrMain(QT_TRANSLATE_NOOP("QMainWindow", "PCにネットワークインターフェースがありません。")));
        }
        return QVZ_ERR_NOTEXIST;
    }
    // The interface the user chose, back and up while another stands in for it, is
    // taken again: an adapter plugged in again is monitored again.
    int chosen = -1;
    for (int j = 0; j < list.size() && !m_chosenMac.isEmpty() && m_chosenMac != m_previousMac; ++j) {
        if (list.at(j).mac == m_chosenMac && (list.at(j).flags & QNetworkInterface::IsUp)) {
            chosen = j;
            break;
        }
    }
    if (chosen >= 0) {
        m_host.ResetReferenceNode();
        ui.comboBoxNetworkIF->setCurrentIndex(chosen);
        ProcChangeNewtworkIFAll(chosen, list.at(chosen).mac);
        return 0;
    }
    if (!m_previousMac.isEmpty()) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).mac == m_previousMac) {
                ui.comboBoxNetworkIF->setCurrentIndex(i);
                ProcUpdateNewtworkIFIndex(i, list.at(i).mac);
                return 0;
            }
        }
    }
    m_host.ResetReferenceNode();
    // The interface last in use, listed again after a gap, is taken before any other.
    for (int j = 0; j < list.size() && !m_lastSwitchedMac.isEmpty(); ++j) {
        if (list.at(j).mac == m_lastSwitchedMac && (list.at(j).flags & QNetworkInterface::IsUp)) {
            chosen = j;
            break;
        }
    }
    for (int j = 0; j < list.size() && chosen < 0; ++j) {
        if (list.at(j).flags & QNetworkInterface::IsUp)
            chosen = j;
    }
    if (chosen >= 0) {
        ui.comboBoxNetworkIF->setCurrentIndex(chosen);
        ProcChangeNewtworkIFAll(chosen, list.at(chosen).mac);
        return 0;
    }
    // None is up (one just created is listed before it is brought up): nothing is
    // opened and nothing shows as chosen; the refresh that sees one up takes it.
    ui.comboBoxNetworkIF->setCurrentIndex(-1);
    m_host.ShowNoTreeSelection();
    ProcChangeNewtworkIFAll(-1, QByteArray());
    return QVZ_ERR_NOTEXIST;
}

int CNetworkIFPane::ProcUpdateNewtworkIFIndex(int index, const QByteArray &mac)
{
    m_selectedIndex = index;
    m_previousMac = mac;
    // The name of the entry chosen, never of another one that happens to be current:
    // name and MAC are opened together.
    const QString captureName = index >= 0 && index < ui.comboBoxNetworkIF->count() && !mac.isEmpty()
        ? ui.comboBoxNetworkIF->itemData(index, Qt::UserRole + 1).toString()
        : QString();
    m_host.SelectInterface(captureName, mac);
    if (!mac.isEmpty())
        m_noInterfaceWarned = false;
    return 0;
}

void CNetworkIFPane::Choose(const QByteArray &mac)
{
    // No interface in use is no choice: the one saved stays for the next start.
    if (mac.isEmpty())
        return;
    m_danteManagerAnswerWanted = false;
    m_chosenMac = mac;
    m_host.SaveInterfaceSetting(mac);
}

int CNetworkIFPane::ProcChangeNewtworkIF(int index, const QByteArray &mac)
{
    return SwitchInterface(index, mac, true);
}

int CNetworkIFPane::SwitchInterface(int index, const QByteArray &mac, bool tellSearch)
{
    ProcUpdateNewtworkIFIndex(index, mac);
    if (!mac.isEmpty())
        m_lastSwitchedMac = mac;
    if (!m_host.Options().startComponents)
        return 0;
    // The capture's close and open run on the facade's worker: the window waits for
    // neither.
    CNetworkManager *network = tellSearch && !mac.isEmpty() ? m_host.Network() : nullptr;
    m_host.Facade()->RequestNetworkIFChange([network](int result) {
        if (result != 0)
            qCDebug(lcApp).noquote() << QVZ_WHERE << "NotifyNetworkIFChange" << result;
        else if (network)
            // The first search found no interface open at start; the next goes out now,
            // not a search cycle later.
            network->NotifyNetworkIFOpen();
    });
    if (m_host.DanteEnabled())
        SwitchDanteInterface(index);
    return 0;
}

void CNetworkIFPane::SwitchDanteInterface(int index)
{
    const QString name = index >= 0 ? ui.comboBoxNetworkIF->itemText(index) : QString();
    // The system's index of the entry itself, as the list was read: never looked up
    // again by name here.
    const int ifIndex = index >= 0 ? ui.comboBoxNetworkIF->itemData(index, Qt::UserRole + 2).toInt() : 0;
    // The manager may never answer and the Dante threads take their time to end: the
    // facade runs the whole switch on its Dante worker, and the window goes on.
    m_host.Facade()->SwitchDanteInterface(name, ifIndex);
}

void CNetworkIFPane::AskDanteManagerInterface()
{
    IQvzNetworkController *facade = m_host.Facade();
    if (!facade)
        return;
    // The manager may never answer: the facade bounds its wait on the worker, and an
    // answer later than that changes nothing, as at a start that waited for it.
    m_danteManagerAnswerWanted = true;
    auto primary = std::make_shared<QByteArray>();
    m_danteManagerAsk.Send(
        [facade, primary] {
            QByteArray secondary;
            return facade->GetDanteManagerInterfaces(primary.get(), &secondary);
        },
        [this, primary](quint32 result) {
            if (result != 0)
                qCDebug(lcApp).noquote() << QVZ_WHERE << "GetDanteManagerInterfaces" << result;
            else
                DanteManagerInterfaceAnswered(*primary);
        });
}

void CNetworkIFPane::DanteManagerInterfaceAnswered(const QByteArray &primary)
{
    // A choice of the user's since the start stands over the manager's interface.
    if (!m_danteManagerAnswerWanted)
        return;
    m_danteManagerAnswerWanted = false;
    if (primary.size() != 6 || primary == QByteArray(6, '\0') || primary == m_previousMac)
        return;
    const int found = ui.comboBoxNetworkIF->findData(primary, Qt::UserRole);
    if (found < 0)
        return;
    // Taken as the start takes the saved one, but the components already run on the
    // interface taken then: what they found and still ask of it goes as at any change.
    // The snapshot is kept, as it was when the start waited for the manager.
    m_lastSwitchedMac = primary;
    m_chosenMac = primary;
    const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
    ui.comboBoxNetworkIF->setCurrentIndex(found);
    ui.comboBoxNetworkIF->blockSignals(blocked);
    IQvzNetworkController *facade = m_host.Options().startComponents ? m_host.Facade() : nullptr;
    if (facade)
        facade->SetSuspendCommandRequest(true);
    ProcChangeNewtworkIF(found, primary);
    if (facade) {
        m_host.Network()->NotifyNetworkIFChange();
        m_host.Registry()->NotifyNetworkIFChange();
        facade->SetSuspendCommandRequest(false);
    }
    Choose(primary);
    updateIpAddrDisp();
}

void CNetworkIFPane::ProcChangeNewtworkIFAll(int index, const QByteArray &)
{
    const QByteArray mac = index >= 0 ? ui.comboBoxNetworkIF->itemData(index, Qt::UserRole).toByteArray() : QByteArray();
    IQvzNetworkController *facade = m_host.Options().startComponents ? m_host.Facade() : nullptr;
    // The requests still waiting for switches of the interface left give up before the
    // capture changes: their replies cannot come any more, and nothing of the switch of
    // interface waits for them.
    if (facade)
        facade->SetSuspendCommandRequest(true);
    // The network model below restarts its search cycle with a search of its own.
    SwitchInterface(index, mac, false);
    if (!facade)
        return;
    m_host.Snapshot()->NotifyNetworkIFChange();
    m_host.Network()->NotifyNetworkIFChange();
    m_host.Registry()->NotifyNetworkIFChange();
    facade->SetSuspendCommandRequest(false);
}

void CNetworkIFPane::CurrentIndexChanged(int index)
{
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 index=%2 -> %3").arg(QVZ_WHERE).arg(m_selectedIndex).arg(index);
    if (index == m_selectedIndex) {
        qCDebug(lcDebug).noquote() << QVZ_WHERE << "前回と同じであれば何もしない";
        return;
    }
    if (index >= 0 && m_selectedIndex != -1) {
        // The entry asked about, by its MAC and capture name (two capture devices may
        // share a MAC): a refresh while the question is open may refill the list and
        // move or drop it.
        const QByteArray wantedMac = ui.comboBoxNetworkIF->itemData(index, Qt::UserRole).toByteArray();
        const QString wantedName = ui.comboBoxNetworkIF->itemData(index, Qt::UserRole + 1).toString();
        const int answer = m_host.AskUser(TrMain(QT_TRANSLATE_NOOP(
            "QMainWindow",
            "ネットワークインターフェースを変更すると、探索をやり直します。ネットワークインターフェースを変更してもよろしいですか？")));
        index = -1;
        for (int i = 0; answer == QMessageBox::Yes && i < ui.comboBoxNetworkIF->count() && index < 0; ++i) {
            if (ui.comboBoxNetworkIF->itemData(i, Qt::UserRole).toByteArray() == wantedMac
                && ui.comboBoxNetworkIF->itemData(i, Qt::UserRole + 1).toString() == wantedName)
                index = i;
        }
        if (index < 0 || index == m_selectedIndex) {
            const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
            ui.comboBoxNetworkIF->setCurrentIndex(m_selectedIndex);
            ui.comboBoxNetworkIF->blockSignals(blocked);
            return;
        }
        if (ui.comboBoxNetworkIF->currentIndex() != index) {
            const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
            ui.comboBoxNetworkIF->setCurrentIndex(index);
            ui.comboBoxNetworkIF->blockSignals(blocked);
        }
    }
    m_host.ResetReferenceNode();
    // The snapshot file belongs to the old network; it is kept aside before it goes.
    m_host.RemoveSnapshot();
    qCDebug(lcDebug).noquote() << QVZ_WHERE << "m_mutex.lock()";
    m_host.DisplayMutex().lock();
    m_host.ShowNoTreeSelection();
    qCDebug(lcDebug).noquote() << QVZ_WHERE << "m_mutex.unlock()";
    m_host.DisplayMutex().unlock();
    const QByteArray mac = index >= 0 ? ui.comboBoxNetworkIF->itemData(index, Qt::UserRole).toByteArray() : QByteArray();
    ProcChangeNewtworkIFAll(index, mac);
    Choose(mac);
    updateIpAddrDisp();
}

void CNetworkIFPane::Activated(int index)
{
    if (index == m_selectedIndex) {
        qCDebug(lcDebug).noquote() << QVZ_WHERE << "前回と同じであれば何もしない";
        // The user picks the interface standing in for the one chosen: it is the choice now.
        if (index >= 0)
            Choose(ui.comboBoxNetworkIF->itemData(index, Qt::UserRole).toByteArray());
    } else
        qCDebug(lcDebug).noquote() << QStringLiteral("%1 index=%2 -> %3").arg(QVZ_WHERE).arg(m_selectedIndex).arg(index);
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

int CNetworkIFPane::ProcNetworkConfigChanged(const QNetworkConfiguration &)
{
    ReadList();
    return 0;
}

void CNetworkIFPane::ReadList()
{
    if (m_listRead != ERead::None) {
        m_listRead = ERead::Again;
        return;
    }
    m_listRead = ERead::Running;
    auto facts = std::make_shared<StListFacts>();
    const StListSources sources = ListSources();
    m_reads.Send(
        [sources, facts] {
            *facts = ReadListFacts(sources);
            return quint32(0);
        },
        [this, facts](quint32) {
            const bool again = m_listRead == ERead::Again;
            m_listRead = ERead::None;
            ApplyList(*facts);
            if (again)
                ReadList();
        });
}

void CNetworkIFPane::ApplyList(const StListFacts &facts)
{
    const QList<_NetworkIFInfo> list = ListOf(facts);
    m_networkIFCount = list.size();
    SetNetworkIFComboBox(list);
    const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
    RestoreSelectStateNetworkIFComboBox(list);
    ui.comboBoxNetworkIF->blockSignals(blocked);
}

void CNetworkIFPane::configurationAdded(const QNetworkConfiguration &config)
{
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 state=0x%2 bearer=0x%3")
                              .arg(QVZ_WHERE)
                              .arg(static_cast<int>(config.state()), 0, 16)
                              .arg(static_cast<int>(config.bearerType()), 0, 16);
    const bool bearer = config.bearerType() == QNetworkConfiguration::BearerUnknown
        || config.bearerType() == QNetworkConfiguration::BearerEthernet;
    const auto state = config.state();
    const bool stateOk = state == QNetworkConfiguration::Active || state == QNetworkConfiguration::Defined;
    if (config.isValid() && bearer && stateOk)
        ProcNetworkConfigChanged(config);
}

void CNetworkIFPane::configurationRemoved(const QNetworkConfiguration &config)
{
    ProcNetworkConfigChanged(config);
    updateIpAddrDisp();
}

void CNetworkIFPane::configurationChanged(const QNetworkConfiguration &config)
{
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 state=0x%2 bearer=0x%3")
                              .arg(QVZ_WHERE)
                              .arg(static_cast<int>(config.state()), 0, 16)
                              .arg(static_cast<int>(config.bearerType()), 0, 16);
    if (config.isValid())
        ProcNetworkConfigChanged(config);
}

QT_WARNING_POP

void CNetworkIFPane::AddressesChanged()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    ProcNetworkConfigChanged(QNetworkConfiguration());
    QT_WARNING_POP
    updateIpAddrDisp();
}

// The address of the interface with that MAC, and its netmask (empty: none).
static QPair<QString, QString> ReadOwnAddress(const CNetworkManager::StNeighbourSource &source, const QByteArray &mac)
{
    const QString address = CNetworkManager::ReadIpAddr(source, mac);
    return {address, address.isEmpty() ? QString() : QvzNetmaskOfAddress(address)};
}

void CNetworkIFPane::ShowOwnAddress(const QString &address, const QString &netmask)
{
    m_ownAddress = address;
    m_ownNetmask = netmask;
    ui.label_IpAddr->setText(address.isEmpty() ? QStringLiteral("----") : address);
}

void CNetworkIFPane::ReadIpAddrAtStart()
{
    CNetworkManager *network = m_host.Network();
    if (!network) {
        ShowOwnAddress(QString(), QString());
        return;
    }
    const QPair<QString, QString> read =
        ReadOwnAddress(*network->NeighbourSource(), QVZCMN_GetSelectIFMacAddr(&m_host.SelectedInterface()));
    ShowOwnAddress(read.first, read.second);
}

void CNetworkIFPane::updateIpAddrDisp()
{
    CNetworkManager *network = m_host.Network();
    if (!network) {
        ui.label_IpAddr->setText(QStringLiteral("----"));
        return;
    }
    if (m_addressRead != ERead::None) {
        m_addressRead = ERead::Again;
        return;
    }
    m_addressRead = ERead::Running;
    // The worker holds what it reads through, never the network model itself.
    const std::shared_ptr<const CNetworkManager::StNeighbourSource> source = network->NeighbourSource();
    const QByteArray mac = QVZCMN_GetSelectIFMacAddr(&m_host.SelectedInterface());
    auto read = std::make_shared<QPair<QString, QString>>();
    m_reads.Send(
        [source, mac, read] {
            *read = ReadOwnAddress(*source, mac);
            return quint32(0);
        },
        [this, read](quint32) {
            const bool again = m_addressRead == ERead::Again;
            m_addressRead = ERead::None;
            ShowOwnAddress(read->first, read->second);
            if (again)
                updateIpAddrDisp();
        });
}
