// The detail pane of the main window: the device selected in the tree put into the
// detail text, the device buttons, the front panel or the Dante panel and the
// connected-device list; the refresh of its text on the registry's notice; the fold
// of the text; and the port tabs' scroll areas kept as wide as their containers.
//
// Everything here runs on the GUI thread. SelectTree is called with the view mutex
// held (tree selection, network-state redraw, reference node) or without it (Dante
// clock redraw, snapshot redisplay); nothing it calls may take m_mutex again. The tab
// widget's signals are blocked around every change of its current tab and every
// removal of a tab here, so its currentChanged slot, which takes m_mutex, never runs
// inside a selection.

#include "QVZmonitor.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "events/ENetworkEventNum.h"
#include "network/CSnapshot.h"
#include "views/DetailText.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTransform>

#include <cstring>

namespace {

// SelectTree's answer when it left the pane as it was, as opposed to 0 for a completed draw.
constexpr int kRetNotDrawn = 0x10000001;
const char kArrowPicture[] = ":/QVZmonitor/Resources/arrow.png";
// What the port tabs' scroll areas leave of their containers' width for the hide button.
constexpr int kScrollAreaInset = 35;

// The records the detail text reads, copied from the window's components; absent
// components give default records.
class CWindowDetailFacts : public IQvzDetailFacts
{
public:
    // The three pointers are borrowed and each may be null. The window makes a fresh object on the
    // stack for every text or lookup, so a component that appears or goes away between two calls
    // is picked up without any update here.
    CWindowDetailFacts(CModelInfo *registry, CNetworkManager *network, CSnapshot *snapshot)
        : m_registry(registry), m_network(network), m_snapshot(snapshot)
    {
    }

    CModelDataInfo Record(const QByteArray &mac) override
    {
        // The registry's result code is not looked at in these getters. A device it does not know
        // therefore looks the same to the text code as a missing registry: a record that was left
        // at its defaults.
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
    // Without a registry the answer is 0, the same fallback as ModelNameType, whereas SelectTree
    // falls back to MODELNAME_TERMINAL.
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

// One picture serves both states of the fold button, so the folded arrow is derived here and needs
// no second resource. A half turn keeps the picture's width and height.
QPixmap TurnedHalfway(const QPixmap &picture)
{
    return picture.transformed(QTransform().rotate(180));
}

} // namespace

// ---- The selection ----

int QVZmonitor::SelectTree(const QByteArray &mac, bool newSelection)
{
    if (mac.isEmpty())
        return kRetNotDrawn;
    // Only a repeated user selection is skipped. A redraw passes newSelection as false and goes
    // through even for the same device, which is how changed data reaches the pane.
    if (newSelection && mac == m_lastSelectTreeMac)
        return kRetNotDrawn;

    // Without a registry the type falls back to MODELTYPE_OTHER, which leads to an empty detail
    // text, cleared port pictures and hidden setting buttons.
    const int type = m_pModelInfo ? static_cast<int>(m_pModelInfo->GetModelType(mac)) : MODELTYPE_OTHER;
    DispDetailInfoDevice(mac, newSelection);
    BaseButtonShwAndHide(mac);
    HidePortIcon();
    const auto nameType =
        static_cast<EModelNameType>(m_pModelInfo ? m_pModelInfo->GetModelNameType(mac) : MODELNAME_TERMINAL);
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    QTabWidget *tabs = ui.tabWidgetSlaveImage;

    switch (type) {
    case MODELTYPE_DANTE: {
        tabs->hide();
        ClearDANTEInfo();
        ui.widgetDANTEImage->show();
        ControlShowConnectDevice(false);
        CDanteInfo info;
        if (m_pModelInfo)
            m_pModelInfo->GetDanteInfo(mac, info);
        DispDetailImageDevice4DANTE(mac, info);
        // A Dante device always shows its detail text.
        if (m_detailHidden)
            DeviceDetailHideButtonClicked();
        break;
    }
    case MODELTYPE_UNSUPPORTED_SWITCH:
        DispFormatDetailImageDevice4Slave(mac, m_detailTab);
        break;
    case MODELTYPE_OTHER:
        ui.widgetDANTEImage->hide();
        tabs->show();
        ui.labelPortState->setPixmap(QPixmap());
        if (m_tabUsage.picture)
            m_tabUsage.picture->setPixmap(QPixmap());
        ui.labelPortState->setMinimumWidth(0);
        ui.scrollAreaWidgetContents->setMinimumWidth(0);
        break;
    case MODELTYPE_SWITCH:
    case MODELTYPE_ACCESS_POINT: {
        if (catalog->isBandwidthTabVisible(nameType)) {
            AddTabBandwidthUsage();
            ProcTabChange(m_detailTab);
        } else {
            // A local copy, so that falling back to the first tab steers this draw without writing
            // to the remembered m_detailTab here.
            int tab = m_detailTab;
            {
                // The tab widget's own current index decides as well: a tab about to go
                // may be current even when the remembered one says otherwise.
                const QSignalBlocker block(tabs);
                // Index 1 is the bandwidth tab and index 2 the PoE tab, and both may go below. The
                // first tab is made current beforehand, since QTabWidget would otherwise pick a
                // neighbour by itself when its current page is removed.
                if (tab == 1 || tab == 2 || tabs->currentIndex() == 1 || tabs->currentIndex() == 2) {
                    tabs->setCurrentIndex(0);
                    tab = 0;
                }
                // With three tabs, the bandwidth tab goes first and leaves two, so the check below
                // finds a count of 2 and takes out index 1. With no PoE tab only one is left, and
                // the check keeps the first tab from being touched.
                ClearTabBandwidthUsage();
                // A PoE tab has moved to index 1 by now and leaves with it.
                if (tabs->count() > 1)
                    tabs->removeTab(1);
            }
            // The blocked signals kept currentChanged from reporting a move to the first tab, so
            // the change is processed by this direct call. The blocker's scope has already ended
            // here.
            ProcTabChange(tab);
        }
        ControlShowConnectDevice(true);
        DispConnectDevice(mac);
        break;
    }
    default:
        break;
    }

    HidePortIcon();

    // Unsupported switches and other devices come through here as well, so a PoE tab left over
    // from the device shown before is taken away for them too. The Dante case has hidden the tab
    // widget and needs none of this.
    if (type != MODELTYPE_DANTE) {
        int tab = m_detailTab;
        if (catalog->isPoeTabVisible(nameType)) {
            AddTabPoEFeedingCondition();
        } else {
            const QSignalBlocker block(tabs);
            // Both the remembered tab and the widget's own index are checked, since the two can
            // differ. If either is 2, the draw below goes to tab 0.
            if (tab == 2 || tabs->currentIndex() == 2) {
                tabs->setCurrentIndex(0);
                tab = 0;
            }
            ClearTabPoEFeedingCondition();
            if (tabs->count() > 2)
                tabs->removeTab(2);
        }
        ProcTabChange(tab);
    }

    // Only a new selection asks for fresh details. If redraws asked too, an update that leads to a
    // redraw could keep requesting the next one.
    if (newSelection && m_pModelInfo)
        m_pModelInfo->UpdateRequestModelDetailInfo();
    // Set only after the whole draw, and not on the early returns, so the repeat check above
    // compares against the device that is really on show.
    m_lastSelectTreeMac = mac;
    return 0;
}

int QVZmonitor::ClearDetailInfoDevice()
{
    QPlainTextEdit *box = ui.plainTextEditDetailInfo;
    // An empty box is not measured. Clearing twice in a row would otherwise overwrite the saved
    // place with 0, 0 and the reader would be sent back to the top.
    if (!box->document()->isEmpty()) {
        // The point is used as a plain pair: x holds the vertical value and y the horizontal one.
        // DispDetailInfoDevice reads it back the same way round.
        m_scrollBeforeClear = QPoint(box->verticalScrollBar()->value(), box->horizontalScrollBar()->value());
    }
    box->setPlainText(QString());
    return 0;
}

int QVZmonitor::DispDetailInfoDevice(const QByteArray &mac, bool newSelection)
{
    const int type = m_pModelInfo ? static_cast<int>(m_pModelInfo->GetModelType(mac)) : MODELTYPE_OTHER;
    QPlainTextEdit *box = ui.plainTextEditDetailInfo;
    QScrollBar *vertical = box->verticalScrollBar();
    QScrollBar *horizontal = box->horizontalScrollBar();
    // Must be read before setPlainText, which puts the view back to the start. A missing bar gives
    // -1, which the checks for a value above 0 further down ignore.
    int verticalValue = vertical ? vertical->value() : -1;
    int horizontalValue = horizontal ? horizontal->value() : -1;
    // The tree rebuild empties the box before it selects the same device again: the
    // place it had then is the one to keep.
    if (!newSelection && mac == m_detailTextMac && box->document()->isEmpty()) {
        verticalValue = m_scrollBeforeClear.x();
        horizontalValue = m_scrollBeforeClear.y();
    }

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
    box->setPlainText(text);
    m_detailTextMac = mac;
    // The saved place is good for one draw only. Left in memory, it could be applied later to a
    // text it was not taken from.
    m_scrollBeforeClear = QPoint(-1, -1);

    // A refresh of the same device keeps the reader's place.
    if (!newSelection) {
        // Example: the reader is at vertical 40, the rebuild clears the box and saves (40, 0), and
        // the redraw finds the box empty and sets 40 again. The horizontal 0 is skipped because
        // the new text starts there anyway. If the new text is shorter, the scroll bar limits the
        // value to its own range.
        if (vertical && verticalValue > 0)
            vertical->setValue(verticalValue);
        if (horizontal && horizontalValue > 0)
            horizontal->setValue(horizontalValue);
    }
    return 0;
}

void QVZmonitor::updateDetailDevInfo()
{
    // Takes the view mutex itself, so it must not be called from SelectTree or anything else that
    // may already hold it. Those paths call DispDetailInfoDevice directly.
    QMutexLocker view(&m_mutex);
    DispDetailInfoDevice(GetMACAddressSelectTree(), false);
}

void QVZmonitor::BaseButtonShwAndHide(const QByteArray &mac)
{
    const int type = m_pModelInfo ? static_cast<int>(m_pModelInfo->GetModelType(mac)) : MODELTYPE_OTHER;
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    switch (type) {
    case MODELTYPE_SWITCH:
    case MODELTYPE_ACCESS_POINT:
        // A switch that has dropped off the network loses both buttons whether the text is folded
        // or not. While it is connected but folded, neither branch runs and the buttons stay
        // hidden, until unfolding calls this function again.
        if (IsNetworkDisconnectSlave(mac)) {
            ui.pushButtonBaseSetting->hide();
            ui.pushButtonWebSetting->hide();
        } else if (!m_detailHidden) {
            const auto nameType =
                static_cast<EModelNameType>(m_pModelInfo ? m_pModelInfo->GetModelNameType(mac) : MODELNAME_TERMINAL);
            ui.pushButtonBaseSetting->setVisible(catalog->isBaseConfigButtonVisible(nameType));
            ui.pushButtonWebSetting->setVisible(catalog->isWebConfigButtonVisible(nameType));
        }
        if (IsEnableDante())
            ui.pushButtonDANTEController->hide();
        break;
    case MODELTYPE_DANTE:
        ui.pushButtonBaseSetting->hide();
        ui.pushButtonWebSetting->hide();
        // Shown without looking at the fold, because SelectTree unfolds the text for a Dante
        // device later in the same pass.
        if (IsEnableDante())
            ui.pushButtonDANTEController->show();
        break;
    case MODELTYPE_UNSUPPORTED_SWITCH:
    case MODELTYPE_OTHER:
        ui.pushButtonBaseSetting->hide();
        ui.pushButtonWebSetting->hide();
        if (IsEnableDante())
            ui.pushButtonDANTEController->hide();
        break;
    default:
        break;
    }
}

int QVZmonitor::ControlShowConnectDevice(bool show)
{
    // The title is blanked and not hidden, unlike the widgets below it, so the label itself stays
    // in the layout.
    ui.labelConnectDevice->setText(show ? tr("接続機器") : QString());
    ui.labelGetDateTimeTitle->setVisible(show);
    ui.labelGetDateTime->setVisible(show);
    ui.pushButtonRefresh->setVisible(show);
    ui.tableWidget->setVisible(show);
    return 0;
}

// A toggle: each call turns the fold round. Code that wants one particular state must check
// m_detailHidden first, as SelectTree does before it unfolds for a Dante device.
void QVZmonitor::DeviceDetailHideButtonClicked()
{
    const QPixmap arrow(QString::fromLatin1(kArrowPicture));
    QIcon icon;
    if (m_detailHidden) {
        // Cleared before the buttons are worked out, because BaseButtonShwAndHide leaves a
        // connected switch's setting buttons alone while the flag is still set.
        m_detailHidden = false;
        ui.plainTextEditDetailInfo->show();
        BaseButtonShwAndHide(GetMACAddressSelectTree());
        ui.horizontalLayoutBaseSetting->setGeometry(m_savedButtonRowGeometry);
        ui.labelDeviceDetail->show();
        icon = QIcon(arrow);
    } else {
        m_detailHidden = true;
        ui.plainTextEditDetailInfo->hide();
        ui.pushButtonBaseSetting->hide();
        ui.pushButtonWebSetting->hide();
        ui.pushButtonDANTEController->hide();
        // Saved before the row is shrunk to nothing. The other way round, an empty rectangle would
        // be saved and unfolding would bring back a row of no size.
        m_savedButtonRowGeometry = ui.horizontalLayoutBaseSetting->geometry();
        ui.horizontalLayoutBaseSetting->setGeometry(QRect(0, 0, 0, 0));
        ui.labelDeviceDetail->hide();
        icon = QIcon(TurnedHalfway(arrow));
    }
    ui.pushButtonDeviceDetailHide->setIcon(icon);
    // The port tabs carry their own copies of the button, which exist only while their tab does,
    // hence the null checks.
    if (m_tabUsage.hideButton)
        m_tabUsage.hideButton->setIcon(icon);
    if (m_tabPoE.hideButton)
        m_tabPoE.hideButton->setIcon(icon);
}

bool QVZmonitor::eventFilter_scrollArea(QObject *watched, QEvent *event)
{
    // The null check matters for the comparisons below: the containers of absent tabs may be null,
    // and a null watched object would match one of them.
    if (!watched || event->type() != QEvent::Resize)
        return false;
    QScrollArea *area = nullptr;
    if (watched == ui.widgetPortState)
        area = ui.scrollArea;
    else if (watched == m_tabUsage.container)
        area = m_tabUsage.scrollArea;
    else if (watched == m_tabPoE.container)
        area = m_tabPoE.scrollArea;
    if (!area)
        return false;
    // The width comes from the event, as the size the container is changing to. A container 435
    // wide gives a scroll area of 400, while its position and height stay as they were.
    const int width = static_cast<QResizeEvent *>(event)->size().width();
    const QRect old = area->geometry();
    area->setGeometry(old.x(), old.y(), width - kScrollAreaInset, old.height());
    return true;
}

// Does not draw. It asks the registry to renew the port connections, and returns 0 even if there
// is no registry to ask.
int QVZmonitor::UpdateInformationDeviceSelectTree()
{
    if (m_pModelInfo)
        m_pModelInfo->NotifyPortConnectUpdateRequest();
    return 0;
}

void QVZmonitor::UpdateSelectedSlaveInfo()
{
    UpdateInformationDeviceSelectTree();
}

// ---- The detail text ----

QString QVZmonitor::CreateOutputDetailDeviceInfo4Slave(const QByteArray &mac)
{
    CWindowDetailFacts facts(m_pModelInfo, m_pNetworkManager, m_pSnapshot);
    const StQvzSwitchDetailText text = QvzDetailTextSlave(facts, mac);
    // Building a switch's text has a side effect: when the text code has checked the PoE supply,
    // the level it found is entered as an event and the resulting bits are sent out. This happens
    // on every refresh of the text, not only on selection.
    if (text.poeChecked && m_pNetworkManager) {
        StEventData data;
        // Zeroed by bytes, so StEventData has to stay a plain structure. Giving it a member such
        // as QString would make this line corrupt it.
        std::memset(&data, 0, sizeof data);
        const unsigned bits = m_pNetworkManager->UpdateEventInfo(mac, ENetworkEventNum::PoeSupplyTotalOver, 0, 11,
                                                                 data, text.overLevel);
        m_pNetworkManager->SendNetworkUpdateEventNotify(bits, QStringLiteral("PoE Over Max Supply State."));
    }
    return text.text;
}

// Unlike the switch text, this one and the unsupported switch's only read, and raise no event.
QString QVZmonitor::CreateOutputDetailDeviceInfo4DANTE(const QByteArray &mac)
{
    CWindowDetailFacts facts(m_pModelInfo, m_pNetworkManager, m_pSnapshot);
    return QvzDetailTextDante(facts, mac);
}

QString QVZmonitor::CreateOutputDetailDeviceInfo4UnsupportSlave(const QByteArray &mac)
{
    CWindowDetailFacts facts(m_pModelInfo, m_pNetworkManager, m_pSnapshot);
    return QvzDetailTextUnsupportSlave(facts, mac);
}

QString QVZmonitor::CreateStrLabel(const QString &label)
{
    return QvzCreateStrLabel(label);
}

QString QVZmonitor::CreateStrDeviceName(const QString &name)
{
    return QvzCreateStrDeviceName(name);
}

QString QVZmonitor::CreateStrComment(const QString &comment)
{
    return QvzCreateStrComment(comment);
}

QString QVZmonitor::CreateStrMaker(const QString &maker)
{
    return QvzCreateStrMaker(maker);
}

QString QVZmonitor::CreateStrMACAddress(const QString &mac)
{
    return QvzCreateStrMACAddress(mac);
}

QString QVZmonitor::CreateStrSnapshotFunc(bool on)
{
    return QvzCreateStrSnapshotFunc(on);
}

QString QVZmonitor::CreateStringEnergySave(EModelNameType type, int value)
{
    // The wording comes from the device catalog because it depends on the model as well as the
    // value.
    return CAddDeviceInfoManager::getInstance()->getEnergySaveString(type, value);
}

QString QVZmonitor::CreateLeaderFollower(const QList<QString> &states)
{
    return QvzCreateLeaderFollower(states);
}

int QVZmonitor::GetConnectPortMacAddr(const QByteArray &switchMac, unsigned port, QByteArray &mac)
{
    CWindowDetailFacts facts(m_pModelInfo, m_pNetworkManager, m_pSnapshot);
    // The facts object lives only for this call. The result goes into the caller's variable
    // through the pointer, and the helper's return code is passed back unchanged, so callers
    // should check it before using mac.
    return QvzGetConnectPortMacAddr(facts, switchMac, port, &mac);
}

int QVZmonitor::GetConnectPortInfo(const QByteArray &switchMac, unsigned port, CConnectInfo &info)
{
    CWindowDetailFacts facts(m_pModelInfo, m_pNetworkManager, m_pSnapshot);
    return QvzGetConnectPortInfo(facts, switchMac, port, &info);
}

int QVZmonitor::GetTermConnectPortInfo(const QByteArray &switchMac, unsigned port, CTermConnectInfo &info)
{
    CWindowDetailFacts facts(m_pModelInfo, m_pNetworkManager, m_pSnapshot);
    return QvzGetTermConnectPortInfo(facts, switchMac, port, &info);
}

int QVZmonitor::ConvertPowerConsumption(double &watts, unsigned poeClass)
{
    return QvzConvertPowerConsumption(&watts, poeClass);
}
