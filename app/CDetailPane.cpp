// The detail pane: the selection shown, its detail text and the pane's buttons.

#include "CDetailPane.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "events/ENetworkEventNum.h"
#include "network/CSnapshot.h"
#include "views/DetailText.h"
#include "views/QvzPictureReader.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QLabel>
#include <QPixmap>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTransform>

#include <cstring>

namespace {

// SelectTree returns this when it leaves the pane as it was, for an empty MAC or a new selection
// of the device already shown; a drawn selection returns 0.
constexpr int kRetNotDrawn = 0x10000001;
const char kArrowPicture[] = ":/QVZmonitor/Resources/arrow.png";

// The records the detail text reads, copied from the core's components; absent
// components give default records.
class CWindowDetailFacts : public IQvzDetailFacts
{
public:
    // The pointers are borrowed and may be null. The pane builds one of these on the stack for
    // each call, so a component the host swaps or drops is not remembered between calls.
    CWindowDetailFacts(CModelInfo *registry, CNetworkManager *network, CSnapshot *snapshot)
        : m_registry(registry), m_network(network), m_snapshot(snapshot)
    {
    }

    CModelDataInfo Record(const QByteArray &mac) override
    {
        CModelDataInfo record;
        if (m_registry)
            m_registry->GetModelDataInfo(mac, record);
        return record;
    }
    CModelDetailInfo Detail(const QByteArray &mac) override
    {
        CModelDetailInfo detail;
        if (m_registry)
            m_registry->GetModelDetailInfo(mac, detail);
        return detail;
    }
    CModelLabelInfo Label(const QByteArray &mac) override
    {
        CModelLabelInfo label;
        if (m_registry)
            m_registry->GetModelLabelInfo(mac, label);
        return label;
    }
    // The comment text comes from the snapshot component, not from the registry that supplies the
    // record and the label.
    QString Comment(const QByteArray &mac) override
    {
        CModelCommentInfo comment;
        if (m_snapshot)
            m_snapshot->GetModelCommentInfo(mac, comment);
        return comment.GetModelComment();
    }
    QList<CModelPortInfo> Ports(const QByteArray &mac) override
    {
        QList<CModelPortInfo> ports;
        if (m_registry)
            m_registry->GetModelPortInfo(mac, ports);
        return ports;
    }
    int NameType(const QByteArray &mac) override { return m_registry ? m_registry->GetModelNameType(mac) : 0; }
    CDanteInfo Dante(const QByteArray &mac) override
    {
        CDanteInfo info;
        if (m_registry)
            m_registry->GetDanteInfo(mac, info);
        return info;
    }
    QList<CConnectInfo> Links(const QByteArray &switchMac) override
    {
        QList<CConnectInfo> links;
        if (m_network)
            m_network->GetConnectInfo(switchMac, links);
        return links;
    }
    // Takes no switch MAC, unlike Links: the whole terminal list is handed over, and narrowing it
    // to a switch or port is left to the reader.
    QList<CTermConnectInfo> Terminals() override
    {
        QList<CTermConnectInfo> terminals;
        if (m_network)
            m_network->GetTermConnectInfoList(terminals);
        return terminals;
    }

private:
    CModelInfo *m_registry;
    CNetworkManager *m_network;
    CSnapshot *m_snapshot;
};

// A half turn keeps width and height, so the button icon does not change size when the arrow
// flips. The picture passed in stays unchanged.
QPixmap TurnedHalfway(const QPixmap &picture)
{
    return picture.transformed(QTransform().rotate(180));
}

} // namespace

// Both the form and the host are kept as references, so they must outlive the pane.
CDetailPane::CDetailPane(Ui::QVZmonitorClass &form, IDetailPaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
}

// ---- The selection ----

int CDetailPane::SelectTree(const QByteArray &mac, bool newSelection)
{
    // Draws in a fixed order: detail text and buttons first, then the panel for the device kind,
    // then the PoE tab. The bandwidth tab has to be settled before the PoE tab, because the code
    // addresses tabs by index.
    CModelInfo *const registry = m_host.Registry();
    if (mac.isEmpty())
        return kRetNotDrawn;
    // Only a new selection of the same MAC is dropped. With device A shown, SelectTree(A, true)
    // returns here, while SelectTree(A, false) goes on and redraws it.
    if (newSelection && mac == m_lastSelectTreeMac)
        return kRetNotDrawn;

    // Without a registry the device counts as MODELTYPE_OTHER, which leads to emptied pictures and
    // hidden setting buttons.
    const int type = registry ? static_cast<int>(registry->GetModelType(mac)) : MODELTYPE_OTHER;
    DispDetailInfoDevice(mac, newSelection);
    BaseButtonShwAndHide(mac);
    m_host.HidePortIcon();
    const auto nameType =
        static_cast<EModelNameType>(registry ? registry->GetModelNameType(mac) : MODELNAME_TERMINAL);
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    QTabWidget *tabs = ui.tabWidgetSlaveImage;

    switch (type) {
    case MODELTYPE_DANTE: {
        tabs->hide();
        m_host.ClearDANTEInfo();
        ui.widgetDANTEImage->show();
        ControlShowConnectDevice(false);
        CDanteInfo info;
        if (registry)
            registry->GetDanteInfo(mac, info);
        // The panel was cleared above, so values of the Dante device shown before do not mix with
        // this one. Without a registry the record passed here is a default one.
        m_host.DispDetailImageDevice4DANTE(mac, info);
        // A Dante device always shows its detail text.
        if (m_detailHidden)
            DeviceDetailHideButtonClicked();
        break;
    }
    case MODELTYPE_UNSUPPORTED_SWITCH:
        m_host.DispFormatDetailImageDevice4Slave(mac, m_host.DetailTab());
        break;
    case MODELTYPE_OTHER:
        ui.widgetDANTEImage->hide();
        tabs->show();
        ui.labelPortState->setPixmap(QPixmap());
        if (m_host.UsageTab().picture)
            m_host.UsageTab().picture->setPixmap(QPixmap());
        // The minimum widths are dropped together with the pictures, so a width set for an earlier
        // picture cannot keep the scroll area wide.
        ui.labelPortState->setMinimumWidth(0);
        ui.scrollAreaWidgetContents->setMinimumWidth(0);
        break;
    case MODELTYPE_SWITCH:
    case MODELTYPE_ACCESS_POINT: {
        if (catalog->isBandwidthTabVisible(nameType)) {
            m_host.AddTabBandwidthUsage();
            m_host.ProcTabChange(m_host.DetailTab());
        } else {
            int tab = m_host.DetailTab();
            {
                // The tab widget's own current index decides as well: a tab about to go
                // may be current even when the remembered one says otherwise.
                const QSignalBlocker block(tabs);
                // Tabs 1 and 2 can both disappear below, so either index, remembered or current,
                // falls back to tab 0. For example, remembered 0 with current 2 still moves to 0.
                // The blocker keeps currentChanged from reaching its handlers while the tabs are
                // half rebuilt.
                if (tab == 1 || tab == 2 || tabs->currentIndex() == 1 || tabs->currentIndex() == 2) {
                    tabs->setCurrentIndex(0);
                    tab = 0;
                }
                m_host.ClearTabBandwidthUsage();
                // A PoE tab has moved to index 1 by now and leaves with it.
                if (tabs->count() > 1)
                    tabs->removeTab(1);
            }
            // Called by hand because the signal was blocked, and only after the blocker's scope
            // has ended and the tab set is settled.
            m_host.ProcTabChange(tab);
        }
        ControlShowConnectDevice(true);
        // The tab is drawn below, once the PoE tab is settled.
        m_host.DispConnectDeviceList(mac);
        break;
    }
    default:
        break;
    }

    // Repeated because the drawing and tab calls in the switch ran after the first HidePortIcon.
    m_host.HidePortIcon();

    if (type != MODELTYPE_DANTE) {
        // Read again rather than carried over, since the bandwidth step above may have changed the
        // tab. Dante devices skip this block because their tab widget is hidden.
        int tab = m_host.DetailTab();
        if (catalog->isPoeTabVisible(nameType)) {
            m_host.AddTabPoEFeedingCondition();
        } else {
            const QSignalBlocker block(tabs);
            // Here only index 2 is at stake: a current tab 2 goes back to 0, while tab 1 stays
            // selected. The move comes before the removal so that Qt does not choose the next
            // current tab itself.
            if (tab == 2 || tabs->currentIndex() == 2) {
                tabs->setCurrentIndex(0);
                tab = 0;
            }
            m_host.ClearTabPoEFeedingCondition();
            if (tabs->count() > 2)
                tabs->removeTab(2);
        }
        m_host.ProcTabChange(tab);
    }

    // Only a new selection asks for fresh details; a redraw of the same device does not trigger
    // another request.
    if (newSelection && registry)
        registry->UpdateRequestModelDetailInfo();
    // Stored last, so a call that returned early leaves the previous MAC in place for the repeat
    // check.
    m_lastSelectTreeMac = mac;
    return 0;
}

// Empties the detail text but remembers the scroll position for DispDetailInfoDevice. While
// KeepTextForReselect(true) is in force, the emptying is only noted in m_textClearHeld and the
// text stays on screen.
int CDetailPane::ClearDetailInfoDevice()
{
    QPlainTextEdit *box = ui.plainTextEditDetailInfo;
    // A second clear must not overwrite the saved position: the box may already be empty with its
    // bars at 0, or an earlier clear may still be held.
    if (!box->document()->isEmpty() && !m_textClearHeld) {
        // The point is used as a pair: x holds the vertical bar and y the horizontal one.
        // DispDetailInfoDevice reads it back in that order, and -1 means nothing is saved.
        m_scrollBeforeClear = QPoint(box->verticalScrollBar()->value(), box->horizontalScrollBar()->value());
    }
    if (m_keepTextForReselect) {
        m_textClearHeld = true;
        return 0;
    }
    m_textClearHeld = false;
    box->setPlainText(QString());
    return 0;
}

// Brackets a tree rebuild: true before it, false after. If a device is drawn in between,
// DispDetailInfoDevice settles the held clear; if none is, passing false carries it out here, so
// text of a device no longer selected does not linger.
void CDetailPane::KeepTextForReselect(bool keep)
{
    m_keepTextForReselect = keep;
    if (!keep && m_textClearHeld) {
        m_textClearHeld = false;
        ui.plainTextEditDetailInfo->setPlainText(QString());
    }
}

// Builds the text first, then decides whether the box needs touching, and restores the scroll
// position last. For switches and access points, building the text also updates the PoE event,
// even when the box is then left alone.
int CDetailPane::DispDetailInfoDevice(const QByteArray &mac, bool newSelection)
{
    CModelInfo *const registry = m_host.Registry();
    const int type = registry ? static_cast<int>(registry->GetModelType(mac)) : MODELTYPE_OTHER;
    QPlainTextEdit *box = ui.plainTextEditDetailInfo;
    QScrollBar *vertical = box->verticalScrollBar();
    QScrollBar *horizontal = box->horizontalScrollBar();
    int verticalValue = vertical ? vertical->value() : -1;
    int horizontalValue = horizontal ? horizontal->value() : -1;

    // Stays empty for MODELTYPE_OTHER and unlisted kinds, so drawing such a device blanks the box.
    QString text;
    switch (type) {
    case MODELTYPE_SWITCH:
    case MODELTYPE_ACCESS_POINT:
        text = CreateOutputDetailDeviceInfo4Slave(mac);
        break;
    case MODELTYPE_DANTE:
        text = CreateOutputDetailDeviceInfo4DANTE(mac);
        break;
    case MODELTYPE_UNSUPPORTED_SWITCH:
        text = CreateOutputDetailDeviceInfo4UnsupportSlave(mac);
        break;
    default:
        break;
    }
    if (m_textClearHeld) {
        m_textClearHeld = false;
        // The same device's text put back after a tree redraw: one that reads the same
        // stays, at the place it had, which the emptying and redraw would restore.
        if (!newSelection && mac == m_detailTextMac && box->toPlainText() == text) {
            m_scrollBeforeClear = QPoint(-1, -1);
            return 0;
        }
        // Carries out the held clear and reads the bars again, now at the top. Say 120 was saved:
        // the same device gets 120 back from m_scrollBeforeClear below, while another device
        // starts at 0 instead of inheriting 120.
        box->setPlainText(QString());
        verticalValue = vertical ? vertical->value() : -1;
        horizontalValue = horizontal ? horizontal->value() : -1;
    }
    // The tree rebuild empties the box before it selects the same device again: the
    // place it had then is the one to keep.
    if (!newSelection && mac == m_detailTextMac && box->document()->isEmpty()) {
        verticalValue = m_scrollBeforeClear.x();
        horizontalValue = m_scrollBeforeClear.y();
    }

    box->setPlainText(text);
    m_detailTextMac = mac;
    // The saved position serves one redraw only; left in place, it could be applied to a later,
    // unrelated one.
    m_scrollBeforeClear = QPoint(-1, -1);

    // A refresh of the same device keeps the reader's place.
    if (!newSelection) {
        // Has to follow setPlainText, which puts the view back at the top; that is also why 0
        // needs no restoring. The bar limits the value to its range, so a shorter text ends at its
        // last position.
        if (vertical && verticalValue > 0)
            vertical->setValue(verticalValue);
        if (horizontal && horizontalValue > 0)
            horizontal->setValue(horizontalValue);
    }
    return 0;
}

void CDetailPane::updateDetailDevInfo()
{
    // Held across both the lookup of the selected MAC and the redraw, so the text drawn belongs to
    // the selection read under the same lock.
    QMutexLocker view(&m_host.ViewMutex());
    DispDetailInfoDevice(m_host.GetMACAddressSelectTree(), false);
}

void CDetailPane::BaseButtonShwAndHide(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    const int type = registry ? static_cast<int>(registry->GetModelType(mac)) : MODELTYPE_OTHER;
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    switch (type) {
    case MODELTYPE_SWITCH:
    case MODELTYPE_ACCESS_POINT:
        // A disconnected switch loses both setting buttons whatever its model offers.
        if (m_host.IsNetworkDisconnectSlave(mac)) {
            ui.pushButtonBaseSetting->hide();
            ui.pushButtonWebSetting->hide();
        } else if (!m_detailHidden) {
            // Reached only while the detail is unfolded. With it folded, the buttons stay hidden,
            // and DeviceDetailHideButtonClicked calls this method again when unfolding.
            const auto nameType =
                static_cast<EModelNameType>(registry ? registry->GetModelNameType(mac) : MODELNAME_TERMINAL);
            ui.pushButtonBaseSetting->setVisible(catalog->isBaseConfigButtonVisible(nameType));
            ui.pushButtonWebSetting->setVisible(catalog->isWebConfigButtonVisible(nameType));
        }
        if (m_host.IsEnableDante())
            ui.pushButtonDANTEController->hide();
        break;
    case MODELTYPE_DANTE:
        ui.pushButtonBaseSetting->hide();
        ui.pushButtonWebSetting->hide();
        // Shown without looking at m_detailHidden: SelectTree unfolds a folded detail for a Dante
        // device right afterwards.
        if (m_host.IsEnableDante())
            ui.pushButtonDANTEController->show();
        break;
    case MODELTYPE_UNSUPPORTED_SWITCH:
    case MODELTYPE_OTHER:
        ui.pushButtonBaseSetting->hide();
        ui.pushButtonWebSetting->hide();
        if (m_host.IsEnableDante())
            ui.pushButtonDANTEController->hide();
        break;
    default:
        break;
    }
}

int CDetailPane::ControlShowConnectDevice(bool show)
{
    // The label is emptied rather than hidden, unlike the widgets below. The translation is looked
    // up under the context "QVZmonitor", so changing that string would lose the translated text.
    ui.labelConnectDevice->setText(show ? QCoreApplication::translate("QVZmonitor", "接続機器") : QString());
    ui.labelGetDateTimeTitle->setVisible(show);
    ui.labelGetDateTime->setVisible(show);
    ui.pushButtonRefresh->setVisible(show);
    ui.tableWidget->setVisible(show);
    return 0;
}

// Toggles between folded and unfolded detail. Besides the button, SelectTree calls it to unfold
// the detail for a Dante device, so it must stay a pure toggle of m_detailHidden.
void CDetailPane::DeviceDetailHideButtonClicked()
{
    const QPixmap arrow = QvzResourcePixmap(QString::fromLatin1(kArrowPicture));
    QIcon icon;
    if (m_detailHidden) {
        // Must be cleared before BaseButtonShwAndHide runs, which would otherwise skip showing the
        // setting buttons of a switch.
        m_detailHidden = false;
        ui.plainTextEditDetailInfo->show();
        // Which buttons return depends on the device selected now, which may differ from the one
        // selected when the detail was folded.
        BaseButtonShwAndHide(m_host.GetMACAddressSelectTree());
        ui.horizontalLayoutBaseSetting->setGeometry(m_savedButtonRowGeometry);
        ui.labelDeviceDetail->show();
        icon = QIcon(arrow);
    } else {
        m_detailHidden = true;
        ui.plainTextEditDetailInfo->hide();
        ui.pushButtonBaseSetting->hide();
        ui.pushButtonWebSetting->hide();
        ui.pushButtonDANTEController->hide();
        // Has to be read before the row is set to an empty rectangle; the other way round,
        // unfolding would restore a 0 by 0 row.
        m_savedButtonRowGeometry = ui.horizontalLayoutBaseSetting->geometry();
        ui.horizontalLayoutBaseSetting->setGeometry(QRect(0, 0, 0, 0));
        ui.labelDeviceDetail->hide();
        icon = QIcon(TurnedHalfway(arrow));
    }
    // The bandwidth and PoE tabs carry their own copies of this button. Those that exist get the
    // same icon, so they all show one folded state.
    ui.pushButtonDeviceDetailHide->setIcon(icon);
    if (m_host.UsageTab().hideButton)
        m_host.UsageTab().hideButton->setIcon(icon);
    if (m_host.PoETab().hideButton)
        m_host.PoETab().hideButton->setIcon(icon);
}

// Only sends the request to the registry; nothing is redrawn here. The result is 0 even without a
// registry.
int CDetailPane::UpdateInformationDeviceSelectTree()
{
    CModelInfo *const registry = m_host.Registry();
    if (registry)
        registry->NotifyPortConnectUpdateRequest();
    return 0;
}

void CDetailPane::UpdateSelectedSlaveInfo()
{
    UpdateInformationDeviceSelectTree();
}

// ---- The detail text ----

QString CDetailPane::CreateOutputDetailDeviceInfo4Slave(const QByteArray &mac)
{
    // Does more than build text: when the PoE supply was checked, the resulting level is also
    // reported as an event. Redrawing a switch therefore repeats that report.
    CNetworkManager *const network = m_host.Network();
    CWindowDetailFacts facts(m_host.Registry(), network, m_host.Snapshot());
    const StQvzSwitchDetailText text = QvzDetailTextSlave(facts, mac);
    if (text.poeChecked && network) {
        StEventData data;
        // Zeroed so the event carries no stray stack bytes. This holds only while StEventData
        // stays a plain struct without members that need construction.
        std::memset(&data, 0, sizeof data);
        const unsigned bits = network->UpdateEventInfo(mac, ENetworkEventNum::PoeSupplyTotalOver, 0, 11,
                                                                 data, text.overLevel);
        // Passes on the bits UpdateEventInfo returned, so the update has to come first.
        network->SendNetworkUpdateEventNotify(bits, QStringLiteral("PoE Over Max Supply State."));
    }
    return text.text;
}

QString CDetailPane::CreateOutputDetailDeviceInfo4DANTE(const QByteArray &mac)
{
    CWindowDetailFacts facts(m_host.Registry(), m_host.Network(), m_host.Snapshot());
    return QvzDetailTextDante(facts, mac);
}

QString CDetailPane::CreateOutputDetailDeviceInfo4UnsupportSlave(const QByteArray &mac)
{
    CWindowDetailFacts facts(m_host.Registry(), m_host.Network(), m_host.Snapshot());
    return QvzDetailTextUnsupportSlave(facts, mac);
}

// This and the similar CreateStr methods only forward to the shared detail text functions, so
// wording changes belong there.
QString CDetailPane::CreateStrLabel(const QString &label)
{
    return QvzCreateStrLabel(label);
}

QString CDetailPane::CreateStrDeviceName(const QString &name)
{
    return QvzCreateStrDeviceName(name);
}

QString CDetailPane::CreateStrComment(const QString &comment)
{
    return QvzCreateStrComment(comment);
}

QString CDetailPane::CreateStrMaker(const QString &maker)
{
    return QvzCreateStrMaker(maker);
}

QString CDetailPane::CreateStrMACAddress(const QString &mac)
{
    return QvzCreateStrMACAddress(mac);
}

QString CDetailPane::CreateStrSnapshotFunc(bool on)
{
    return QvzCreateStrSnapshotFunc(on);
}

QString CDetailPane::CreateStringEnergySave(EModelNameType type, int value)
{
    // The wording comes from the device catalog because it depends on the model type as well as
    // the value.
    return CAddDeviceInfoManager::getInstance()->getEnergySaveString(type, value);
}

QString CDetailPane::CreateLeaderFollower(const QList<QString> &states)
{
    return QvzCreateLeaderFollower(states);
}

int CDetailPane::GetConnectPortMacAddr(const QByteArray &switchMac, unsigned port, QByteArray &mac)
{
    // The answer goes into the caller's mac, and the helper's return code is passed on unchanged.
    // The two lookups below work the same way with their info records.
    CWindowDetailFacts facts(m_host.Registry(), m_host.Network(), m_host.Snapshot());
    return QvzGetConnectPortMacAddr(facts, switchMac, port, &mac);
}

int CDetailPane::GetConnectPortInfo(const QByteArray &switchMac, unsigned port, CConnectInfo &info)
{
    CWindowDetailFacts facts(m_host.Registry(), m_host.Network(), m_host.Snapshot());
    return QvzGetConnectPortInfo(facts, switchMac, port, &info);
}

int CDetailPane::GetTermConnectPortInfo(const QByteArray &switchMac, unsigned port, CTermConnectInfo &info)
{
    CWindowDetailFacts facts(m_host.Registry(), m_host.Network(), m_host.Snapshot());
    return QvzGetTermConnectPortInfo(facts, switchMac, port, &info);
}

int CDetailPane::ConvertPowerConsumption(double &watts, unsigned poeClass)
{
    // watts is handed over by address, so the helper works directly on the caller's variable; the
    // return value is the helper's own code, not the power.
    return QvzConvertPowerConsumption(&watts, poeClass);
}
