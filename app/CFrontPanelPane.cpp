// The front panel's picture, tab dispatch, port-state tab, stack members and the
// registry's notices; the bandwidth and PoE tabs are in CFrontPanelPaneTabs.cpp.

#include "CFrontPanelPane.h"

#include "views/PanelRules.h"
#include "views/QvzPictureCache.h"
#include "views/QvzPictureReader.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QRect>
#include <QResizeEvent>
#include <QScrollArea>

namespace {

// What the port tabs' scroll areas leave of their containers' width for the hide button.
constexpr int kScrollAreaInset = 35;

} // namespace

CFrontPanelPane::CFrontPanelPane(Ui::QVZmonitorClass &form, IFrontPanelPaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
    // The port-state container comes with the form, so it can be watched from construction on. The
    // containers in m_tabUsage and m_tabPoE are recognised by eventFilter as well.
    ui.widgetPortState->installEventFilter(this);
}

bool CFrontPanelPane::eventFilter(QObject *watched, QEvent *event)
{
    // The tab containers are pointers that can be null. Without the test of `watched`, a null
    // `watched` would match a null container.
    if (watched == ui.widgetPortState || (watched && (watched == m_tabUsage.container || watched == m_tabPoE.container)))
        return eventFilter_scrollArea(watched, event);
    return QObject::eventFilter(watched, event);
}

bool CFrontPanelPane::eventFilter_scrollArea(QObject *watched, QEvent *event)
{
    // Of the events that reach a watched container only a resize is handled. The rest return false
    // and go on to the container as usual.
    if (!watched || event->type() != QEvent::Resize)
        return false;
    QScrollArea *area = nullptr;
    if (watched == ui.widgetPortState)
        area = ui.scrollArea;
    else if (watched == m_tabUsage.container)
        area = m_tabUsage.scrollArea;
    else if (watched == m_tabPoE.container)
        area = m_tabPoE.scrollArea;
    // Returning false here lets the container handle the resize itself, because there is no scroll
    // area to fit.
    if (!area)
        return false;
    const int width = static_cast<QResizeEvent *>(event)->size().width();
    const QRect old = area->geometry();
    // Only the width follows the container; position and height stay as they were. A container
    // resized to 800 pixels gives its scroll area 765.
    area->setGeometry(old.x(), old.y(), width - kScrollAreaInset, old.height());
    // True ends the event here, so the container's own resize handling does not run for it.
    return true;
}

int CFrontPanelPane::InitTab()
{
    // The two tabs are added before the lines below that clear the pictures, since
    // m_tabUsage.picture is one of them. All pictures start empty, with no minimum width, until a
    // device is selected.
    AddTabBandwidthUsage();
    AddTabPoEFeedingCondition();
    ui.tabWidgetSlaveImage->setStyleSheet(QStringLiteral(
        "QTabWidget::pane{border:0px}QTabBar::tab{background:rgb(56, 56, 56);color:white;margin-right:5px;min-height:"
        "30px;min-width:80px;padding: 5px;}QTabBar::tab:selected, QTabBar::tab:hover{background:rgb(96, 96, "
        "96);color:white;}QTabBar::tab:selected{background:rgb(76, 76, 76);color:white;}"));
    ui.labelPortState->setPixmap(QPixmap());
    if (m_tabUsage.picture)
        m_tabUsage.picture->setPixmap(QPixmap());
    ui.labelPortState->setMinimumWidth(0);
    ui.scrollAreaWidgetContents->setMinimumWidth(0);
    ui.labelStackNo->hide();
    HidePortIcon();
    return 0;
}

// ---- Tab change and the panel picture ----

int CFrontPanelPane::ProcTabChange(int index)
{
    // Remembered for updateImageDevice, which replays the change with this index.
    m_detailTab = index;
    // The drawing methods touch only the labels their kind of device uses. After a switch with
    // many ports, an access point's drawing would leave labels 3 and up showing, so everything is
    // hidden first.
    HidePortIcon();
    const QByteArray mac = m_host.GetMACAddressSelectTree();
    if (!mac.isEmpty()) {
        // The order matters: first the panel picture with its stack controls, then the port icons
        // that lie on top of it.
        DispFormatDetailImageDevice4Slave(mac, index);
        DispDetailImageDevice4Slave(mac);
    } else {
        // With nothing selected, only the tab changed to is emptied. The port icons of the others
        // were already hidden above.
        ClearFormatDetailImageDevice4Slave(index);
    }
    return 0;
}

void CFrontPanelPane::PlacePanelPicture(QLabel *picture, QWidget *container, const QPixmap &pixmap)
{
    // The width leaves 15 pixels beside the picture, so a picture 600 wide asks for 615. An empty
    // pixmap has width 0 and asks for 15.
    const int width = pixmap.width() + 15;
    container->setMinimumWidth(width);
    picture->setMinimumWidth(width);
    // The port-position tables are in the picture's own pixels and the icon labels
    // share the picture's parent: the picture's top-left corner must be that parent's
    // origin, whole, for the icons to land on its sockets.
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label grows to fit but is not shrunk. With a pixmap of 600 by 120, a label already 700
    // by 100 becomes 700 by 120.
    picture->setGeometry(0, 0, qMax(width, picture->width()), qMax(pixmap.height(), picture->height()));
    picture->setPixmap(pixmap);
}

int CFrontPanelPane::DispFormatDetailImageDevice4Slave(const QByteArray &mac, int tab)
{
    // The DANTE image and the tab widget are alternatives: showing a device's panel here means
    // hiding the other.
    ui.widgetDANTEImage->hide();
    ui.tabWidgetSlaveImage->show();
    const QString path = GetPathPanelIcon(mac);
    // An empty path gives an empty pixmap, which is still placed below, so the previous device's
    // picture does not stay under the new icons.
    const QPixmap pixmap = path.isEmpty() ? QPixmap() : Picture(path);
    QLabel *picture = nullptr;
    QWidget *container = nullptr;
    switch (tab) {
    case 0:
        picture = ui.labelPortState;
        container = ui.scrollAreaWidgetContents;
        break;
    case 1:
        picture = m_tabUsage.picture;
        container = m_tabUsage.contents;
        break;
    case 2:
        picture = m_tabPoE.picture;
        container = m_tabPoE.contents;
        break;
    default:
        // An index outside the three tabs ends here, before the stack controls are touched.
        return 0;
    }
    if (picture && container)
        PlacePanelPicture(picture, container, pixmap);
    // Both stack methods choose their widgets by the tab widget's current index, not by `tab`.
    stackNumberDisplay(mac);
    stackIDDisplay(mac);
    return 0;
}

int CFrontPanelPane::DispDetailImageDevice4Slave(const QByteArray &mac)
{
    // PushStackButton can get here with nothing selected. Nothing is drawn then, and the caller
    // gets a nonzero result.
    if (mac.isEmpty())
        return 0x10000001;
    // The tab widget's own index, not the remembered tab: a tab removed with its
    // signals blocked leaves the remembered one behind.
    switch (ui.tabWidgetSlaveImage->currentIndex()) {
    // The picture must already be in place: these calls draw only what lies on it, so that
    // updateConnectPortInfo can refresh the icons without loading the picture again.
    case 0:
        DispPortState(mac);
        break;
    case 1:
        DispBandwidthUsage(mac);
        break;
    case 2:
        DispPoEFeedingCondition(mac);
        DispPoEFeedingConditionSFP(mac);
        DispPoEFeedingConditionQSFP(mac);
        DispPoEFeedingConditionComboSFP(mac);
        break;
    default:
        break;
    }
    return 0;
}

int CFrontPanelPane::HidePortIcon()
{
    // Covers the icons and stack buttons of all three tabs, whichever one is current. The stack
    // number badges are left alone; stackNumberDisplay and ClearFormatDetailImageDevice4Slave deal
    // with those.
    HidePortStateIcon();
    HideBandwidthUsageIcon();
    HidePoEFeedingClassIcon();
    HidePortStateIconStack();
    for (const StPanelTabWidgets *tab : {&m_tabUsage, &m_tabPoE}) {
        if (tab->stackLabel)
            tab->stackLabel->hide();
        for (QPushButton *button : tab->stackButtons) {
            if (button)
                button->hide();
        }
    }
    return 0;
}

int CFrontPanelPane::ClearFormatDetailImageDevice4Slave(int tab)
{
    switch (tab) {
    case 0:
        ui.labelPortState->setPixmap(QPixmap());
        // Undoes the minimum widths PlacePanelPicture set. Otherwise the contents would keep the
        // width of a picture that is gone, and the area would still scroll over nothing.
        ui.labelPortState->setMinimumWidth(0);
        ui.scrollAreaWidgetContents->setMinimumWidth(0);
        ui.labelStackNo->hide();
        HidePortStateIcon();
        HidePortStateIconStack();
        break;
    case 1:
    case 2: {
        // The bandwidth and PoE tabs hold the same set of widgets, so one branch clears either.
        // Each pointer is tested because the widgets are not part of the form's fixed members.
        const StPanelTabWidgets &w = tab == 1 ? m_tabUsage : m_tabPoE;
        if (w.picture) {
            w.picture->setPixmap(QPixmap());
            w.picture->setMinimumWidth(0);
        }
        if (w.contents)
            w.contents->setMinimumWidth(0);
        if (w.stackNo)
            w.stackNo->hide();
        if (tab == 1)
            HideBandwidthUsageIcon();
        else
            HidePoEFeedingClassIcon();
        if (w.stackLabel)
            w.stackLabel->hide();
        for (QPushButton *button : w.stackButtons) {
            if (button)
                button->hide();
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

QString CFrontPanelPane::GetPathPanelIcon(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    // The empty path makes DispFormatDetailImageDevice4Slave show an empty picture.
    if (!registry)
        return QString();
    CModelDataInfo record;
    CWirelessInfo wireless;
    registry->GetModelDataInfo(mac, record);
    registry->GetWlessApInfo(mac, wireless);
    const EModelNameType model = EModelNameType(registry->GetModelNameType(mac));
    // The picture depends on three things: the model, the colour name kept in its record and the
    // 60 GHz binding of its radios. A change in any of them can call for another picture.
    return CAddDeviceInfoManager::getInstance()->getDetailViewIconImageName(model, record.GetColorModelName(),
                                                                           wireless.GetZone60GHzBinding());
}

QString CFrontPanelPane::GetModelNameWithColorInformation(CModelDataInfo *record)
{
    CModelInfo *const registry = m_host.Registry();
    if (!record)
        return QString();
    const QString colour = record->GetColorModelName();
    // A colour name in the record wins over one worked out from the serial number. Without a
    // registry there is no serial number to look up, so the record's value goes back even when it
    // is empty.
    if (!colour.isEmpty() || !registry)
        return colour;
    const EModelNameType model = EModelNameType(registry->GetModelNameType(record->GetMacAddr()));
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    // Models without colour information in the catalogue have no colour name, so the serial number
    // is not consulted for them.
    if (!catalogue->getColorInfoAvailable(model))
        return QString();
    CModelDetailInfo detail;
    registry->GetModelDetailInfo(record->GetMacAddr(), detail);
    return catalogue->getColorModelName(model, detail.GetSerialNumber());
}

// ---- Port icons ----

QPixmap CFrontPanelPane::GetIconPortSpeed(int port, unsigned portStatus, bool loop, unsigned sfpRecvStatus,
                                     unsigned transmitLoadStatus, EModelNameType model, unsigned comboState)
{
    const StQvzPortIcon icon =
        QvzPanelPortStateIcon(port, portStatus, loop, sfpRecvStatus, transmitLoadStatus, model, comboState);
    return Picture(icon.path, icon.rotate);
}

QPixmap CFrontPanelPane::Picture(const QString &path, bool turned)
{
    if (!path.startsWith(QLatin1String(":/"))) {
        // The catalogue names compiled-in pictures only; any other path is a file, which
        // only the picture cache opens (never one that would block this thread).
        CQvzPictureCache *cache = CQvzPictureCache::Shared();
        // A file's picture is not kept in m_pictures, so each call asks the shared cache again and
        // gets whatever it holds by then. No cache or an empty path gives an empty pixmap.
        const QPixmap file = cache && !path.isEmpty() ? cache->Pixmap(path) : QPixmap();
        return turned ? QvzPanelRotatePixmap(file) : file;
    }
    // Index 0 holds the pictures as they are and index 1 the turned ones, so a picture used both
    // ways is turned only once.
    QHash<QString, QPixmap> &pictures = m_pictures[turned ? 1 : 0];
    auto it = pictures.constFind(path);
    if (it == pictures.constEnd())
        it = pictures.insert(path, turned ? QvzPanelRotatePixmap(Picture(path)) : QvzResourcePixmap(path));
    return *it;
}

QPixmap CFrontPanelPane::RotateIcon(EModelNameType model, int port, QPixmap pixmap)
{
    // The sign is tested before the cast, because -1 as unsigned would be 4294967295 and would be
    // asked for as a port. A negative port keeps its picture unturned.
    if (port >= 0 && CAddDeviceInfoManager::getInstance()->isIconRotatePort(model, unsigned(port)))
        return QvzPanelRotatePixmap(pixmap);
    return pixmap;
}

QString CFrontPanelPane::GetPathPortSpeedIcon(unsigned portStatus, EModelNameType model, int port, unsigned comboState)
{
    // A negative port is passed as 0 so that the cast cannot turn it into a huge number. The
    // abnormal and warning lookups below do the same.
    return CAddDeviceInfoManager::getInstance()->getNormalIconImageName(model, port < 0 ? 0u : unsigned(port),
                                                                       comboState, portStatus);
}

QString CFrontPanelPane::GetPathAbnormalIcon(EModelNameType model, int port, unsigned comboState)
{
    return CAddDeviceInfoManager::getInstance()->getAbnormalIconImageName(model, port < 0 ? 0u : unsigned(port),
                                                                         comboState);
}

QString CFrontPanelPane::GetPathWarningIcon(EModelNameType model, int port, unsigned comboState)
{
    return CAddDeviceInfoManager::getInstance()->getWarningIconImageName(model, port < 0 ? 0u : unsigned(port),
                                                                        comboState);
}

PosPortTable CFrontPanelPane::GetPosModel(EModelNameType model)
{
    return CAddDeviceInfoManager::getInstance()->getPosPortTable(model);
}

QRect CFrontPanelPane::GetGeometryPortIcon(EModelNameType model, int port, unsigned comboState)
{
    return QvzPanelPortIconRect(model, port, comboState);
}

bool CFrontPanelPane::IsPortIconDisp(unsigned portStatus, bool loop)
{
    return QvzPanelIsPortIconDisp(portStatus, loop);
}

QLabel *CFrontPanelPane::PortStateLabel(int port)
{
    // Ports count from 1 and the array from 0, so port 1 is element 0. The range test comes before
    // the array is indexed, and callers rely on the null result to skip a port that has no label.
    if (port < 1 || port > kQvzPanelPortLabels)
        return nullptr;
    // The labels are looked up by name once, on first use, and the first element tells whether
    // that was done. The names labelPort1, labelPort2 and so on in the form must stay, and the
    // labels must remain direct children of the scroll area's contents.
    if (!m_portStateLabels[0]) {
        for (int n = 1; n <= kQvzPanelPortLabels; ++n)
            m_portStateLabels[n - 1] = ui.scrollAreaWidgetContents->findChild<QLabel *>(
                QStringLiteral("labelPort%1").arg(n), Qt::FindDirectChildrenOnly);
    }
    return m_portStateLabels[port - 1];
}

QJsonObject CFrontPanelPane::PanelHookState()
{
    auto key = [](const QLabel *label) {
        // One fixed format makes equal pictures give equal keys whatever format the pixmap had.
        // With four bytes to a pixel the lines have no padding, so only pixels are hashed.
        const QImage image = label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
        return image.isNull() ? QString() : QString::number(qHashBits(image.constBits(), size_t(image.sizeInBytes())), 16);
    };
    auto rect = [](const QRect &r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; };
    // Visibility is judged relative to the window: a label counts as shown even while the window
    // itself is not, but not when it lies on a tab page that is not current.
    const QWidget *const window = ui.tabWidgetSlaveImage->window();
    QJsonArray ports;
    for (int n = 1; n <= kQvzPanelPortLabels; ++n) {
        const QLabel *label = PortStateLabel(n);
        if (label && label->isVisibleTo(window))
            ports.append(QJsonObject{{"port", n}, {"rect", rect(label->geometry())}, {"key", key(label)}});
    }
    QJsonArray buttons;
    const QPushButton *const stack[4] = {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3,
                                         ui.pushButtonStack4};
    for (int k = 0; k < 4; ++k) {
        if (stack[k]->isVisibleTo(window))
            buttons.append(QJsonObject{{"button", k + 1}, {"checked", stack[k]->isChecked()}});
    }
    const QPixmap picture = ui.labelPortState->pixmap(Qt::ReturnByValue);
    return QJsonObject{{"mac", QString::fromLatin1(m_host.GetMACAddressSelectTree().toHex())},
                       {"tab", ui.tabWidgetSlaveImage->currentIndex()},
                       {"picture", QJsonArray{picture.width(), picture.height()}},
                       {"ports", ports},
                       {"badge", ui.labelStackNo->isVisibleTo(window) ? key(ui.labelStackNo) : QString()},
                       {"stackButtons", buttons}};
}

// ---- Port-state tab ----

int CFrontPanelPane::DispPortState(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    if (!registry)
        return 0;
    QList<CModelPortInfo> ports;
    registry->GetModelPortInfo(mac, ports);
    const EModelNameType model = EModelNameType(registry->GetModelNameType(mac));
    // Switches and access points draw from the same port records but by different rules. Any other
    // type of model draws no icons.
    switch (CAddDeviceInfoManager::getInstance()->getModelType(model)) {
    case MODELTYPE_SWITCH:
        SetPortStateSlave(ports, model);
        break;
    case MODELTYPE_ACCESS_POINT: {
        CWirelessInfo radios;
        registry->GetWlessApInfo(mac, radios);
        SetPortStateWLAN(ports, radios);
        break;
    }
    default:
        break;
    }
    return 0;
}

int CFrontPanelPane::SetPortStateSlave(QList<CModelPortInfo> ports, EModelNameType model)
{
    // JdgDispStack writes the member only for a stacked device, so it stays 0 for a single one.
    int member = 0;
    const bool stacked = JdgDispStack(&member);
    // The registry drops the record of a port whose link went down (a port with a
    // loop keeps it): a label left without a record now is hidden, or a port that went
    // down would keep showing its link until the device is selected again.
    bool drawn[kQvzPanelPortLabels + 1] = {};
    for (const CModelPortInfo &port : qAsConst(ports)) {
        // In a stack the registry's port number is translated to a label of the chosen member's
        // panel. A result outside the labels' range gives a null label, and the record is skipped.
        const int n = QvzPanelLabelPort(stacked, member, port.GetPortNum(), kQvzPanelPortLabels);
        QLabel *label = PortStateLabel(n);
        if (!label)
            continue;
        // A label that is not null proves n lies between 1 and kQvzPanelPortLabels, so the index
        // is within the array.
        drawn[n] = true;
        label->setPixmap(GetIconPortSpeed(n, port.GetPortStatus(), port.GetLoopStatus(), port.GetSfpRecvPortStatus(),
                                          port.GetSfpSendPortStatus(), model, port.GetComboStatus()));
        // The combo state goes into both the picture and the position, so the two must come from
        // the same record.
        label->setGeometry(GetGeometryPortIcon(model, n, port.GetComboStatus()));
        label->setVisible(IsPortIconDisp(port.GetPortStatus(), port.GetLoopStatus()));
    }
    for (int n = 1; n <= kQvzPanelPortLabels; ++n) {
        if (!drawn[n])
            PortStateLabel(n)->hide();
    }
    return 0;
}

int CFrontPanelPane::SetPortStateWLAN(QList<CModelPortInfo> ports, CWirelessInfo radios)
{
    CModelInfo *const registry = m_host.Registry();
    const EModelNameType model =
        registry ? EModelNameType(registry->GetModelNameType(m_host.GetMACAddressSelectTree())) : MODELNAME_UNKNOWN;
    // Three elements so that ports 1 and 2 index it directly; element 0 is not used.
    bool drawn[3] = {};
    for (const CModelPortInfo &port : qAsConst(ports)) {
        const quint32 n = port.GetPortNum();
        // Only LAN ports 1 and 2 are drawn for an access point. The test also keeps the index
        // below inside the array.
        if (n != 1 && n != 2)
            continue;
        drawn[n] = true;
        QLabel *label = PortStateLabel(int(n));
        label->setPixmap(GetIconPortSpeed(int(n), port.GetPortStatus(), false, 0, 0, model, 0));
        label->setGeometry(GetGeometryPortIcon(model, int(n), 0));
        label->setVisible(QvzPanelIsApPortIconDisp(port.GetPortStatus()));
    }
    // As on a switch: a LAN port whose record went with its link shows nothing.
    for (int n = 1; n <= 2; ++n) {
        if (!drawn[n])
            PortStateLabel(n)->hide();
    }
    const StQvzRadioEntries entries = QvzPanelRadioEntries(model);
    bool enabled[3];
    QvzPanelRadioEnabled(model, radios, enabled);
    QLabel *const labels[3] = {ui.labelPort24GHz, ui.labelPort5GHz, ui.labelPort5GHz_2};
    for (int i = 0; i < 3; ++i) {
        // A negative entry means the model has no place for this radio. Its label is not touched
        // and stays hidden from the HidePortIcon call made when the device was shown.
        if (entries.entry[i] < 0)
            continue;
        if (enabled[i]) {
            // Only position and visibility change here; no picture is set on the radio labels.
            labels[i]->setGeometry(QvzPanelRadioRect(model, entries.entry[i]));
            labels[i]->show();
        } else {
            labels[i]->hide();
        }
    }
    return 0;
}

int CFrontPanelPane::HidePortStateIcon()
{
    for (int n = 1; n <= kQvzPanelPortLabels; ++n) {
        if (QLabel *label = PortStateLabel(n))
            label->hide();
    }
    // The radio labels are not among the numbered ones, so the loop above does not reach them.
    ui.labelPort24GHz->hide();
    ui.labelPort5GHz->hide();
    ui.labelPort5GHz_2->hide();
    return 0;
}

int CFrontPanelPane::HidePortStateIconStack()
{
    // These are the port-state tab's controls alone; HidePortIcon hides those of the other two
    // tabs itself.
    ui.labelStackID->hide();
    ui.pushButtonStack1->hide();
    ui.pushButtonStack2->hide();
    ui.pushButtonStack3->hide();
    ui.pushButtonStack4->hide();
    return 0;
}

// ---- Stack members ----

bool CFrontPanelPane::JdgDispStack(int *member)
{
    CModelInfo *const registry = m_host.Registry();
    if (!registry)
        return false;
    // The answer is about the device selected in the tree, not one the caller names.
    const QByteArray mac = m_host.GetMACAddressSelectTree();
    CModelDataInfo record;
    CModelDetailInfo detail;
    registry->GetModelDataInfo(mac, record);
    registry->GetModelDetailInfo(mac, detail);
    // Mode 2 is the one treated as a stack, here and in stackIDDisplay. For any other mode
    // `member` is left unwritten, so a caller must give it a starting value.
    if (record.GetStackInfo().StackMode != 2)
        return false;
    if (member)
        *member = detail.GetChoiceStackID();
    return true;
}

void CFrontPanelPane::stackNumberDisplay(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    if (!registry)
        return;
    const EModelNameType model = EModelNameType(registry->GetModelNameType(mac));
    // The badges of all three tabs are hidden first, so neither a model without stacking nor a
    // change of tab leaves an old number showing.
    ui.labelStackNo->hide();
    if (m_tabUsage.stackNo)
        m_tabUsage.stackNo->hide();
    if (m_tabPoE.stackNo)
        m_tabPoE.stackNo->hide();
    if (!CAddDeviceInfoManager::getInstance()->isStackUse(model))
        return;
    CModelDetailInfo detail;
    registry->GetModelDetailInfo(mac, detail);
    const QString image = QvzPanelStackBadgeImage(registry->GetStackNo(mac), detail.GetChoiceStackID());
    QLabel *badge = nullptr;
    switch (ui.tabWidgetSlaveImage->currentIndex()) {
    case 0: badge = ui.labelStackNo; break;
    case 1: badge = m_tabUsage.stackNo; break;
    case 2: badge = m_tabPoE.stackNo; break;
    default: return;
    }
    if (!badge)
        return;
    badge->setGeometry(QvzPanelStackBadgeRect(model));
    badge->show();
    // An empty pixmap is set when there is no image, which clears the number a previous device or
    // member left on the badge.
    badge->setPixmap(image.isEmpty() ? QPixmap() : Picture(image));
}

void CFrontPanelPane::stackIDDisplay(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    // Hidden before any early return, so a device that is not stacked shows no member buttons on
    // the port-state tab.
    HidePortStateIconStack();
    if (!registry)
        return;
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    const StackInfo stack = record.GetStackInfo();
    const int tab = ui.tabWidgetSlaveImage->currentIndex();
    if (stack.StackMode != 2 || tab < 0 || tab > 2)
        return;
    QLabel *label = ui.labelStackID;
    QPushButton *const *buttons = nullptr;
    // Declared outside the branch because `buttons` may point to it until the end of the method.
    QPushButton *const formButtons[4] = {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3,
                                         ui.pushButtonStack4};
    if (tab == 0) {
        buttons = formButtons;
    } else {
        const StPanelTabWidgets &w = tab == 1 ? m_tabUsage : m_tabPoE;
        label = w.stackLabel;
        buttons = w.stackButtons;
    }
    if (label)
        label->show();
    // Bit k stands for button k + 1. A mask of 5, binary 101, shows buttons 1 and 3.
    const unsigned shown = QvzPanelStackButtonMask(stack);
    for (int k = 0; k < 4; ++k) {
        if ((shown & (1u << k)) && buttons[k])
            buttons[k]->show();
    }
    if (tab == 0)
        UpdateStackIDCheckedPortState();
    else if (tab == 1)
        UpdateStackIDCheckedUsage();
    else
        UpdateStackIDCheckedPoE();
}

void CFrontPanelPane::MarkStackButtons(QPushButton *const buttons[4], int chosen)
{
    // A member outside 0 to 3 has no button, so the marks stay as they are.
    if (chosen < 0 || chosen > 3)
        return;
    for (int k = 0; k < 4; ++k) {
        if (buttons[k])
            buttons[k]->setChecked(k == chosen);
    }
    const QString chosenStyle = QvzPanelStackButtonChosenStyle();
    const QString otherStyle = QvzPanelStackButtonOtherStyle();
    for (int k = 0; k < 4; ++k) {
        if (buttons[k])
            buttons[k]->setStyleSheet(k == chosen ? chosenStyle : otherStyle);
    }
}

// The mark comes from the member stored in the registry for the selected device, not from the
// buttons, so it is right again after another device was selected. The two methods below do the
// same for their tabs.
void CFrontPanelPane::UpdateStackIDCheckedPortState()
{
    CModelInfo *const registry = m_host.Registry();
    if (!registry)
        return;
    CModelDetailInfo detail;
    registry->GetModelDetailInfo(m_host.GetMACAddressSelectTree(), detail);
    QPushButton *const buttons[4] = {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3,
                                     ui.pushButtonStack4};
    MarkStackButtons(buttons, detail.GetChoiceStackID());
}

void CFrontPanelPane::UpdateStackIDCheckedUsage()
{
    CModelInfo *const registry = m_host.Registry();
    if (!registry)
        return;
    CModelDetailInfo detail;
    registry->GetModelDetailInfo(m_host.GetMACAddressSelectTree(), detail);
    MarkStackButtons(m_tabUsage.stackButtons, detail.GetChoiceStackID());
}

void CFrontPanelPane::UpdateStackIDCheckedPoE()
{
    CModelInfo *const registry = m_host.Registry();
    if (!registry)
        return;
    CModelDetailInfo detail;
    registry->GetModelDetailInfo(m_host.GetMACAddressSelectTree(), detail);
    MarkStackButtons(m_tabPoE.stackButtons, detail.GetChoiceStackID());
}

void CFrontPanelPane::PushStackButton(int tab, int button)
{
    CModelInfo *const registry = m_host.Registry();
    QPushButton *const formButtons[4] = {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3,
                                         ui.pushButtonStack4};
    // Any tab other than 0 and 1 is taken as the PoE tab.
    QPushButton *const *buttons = tab == 0 ? formButtons : tab == 1 ? m_tabUsage.stackButtons : m_tabPoE.stackButtons;
    // Buttons count from 1 and members from 0: button 3 marks and stores member 2.
    MarkStackButtons(buttons, button - 1);
    const QByteArray mac = m_host.GetMACAddressSelectTree();
    if (registry && !mac.isEmpty()) {
        CModelDetailInfo detail;
        // The record is read, changed and written back whole, so its other fields keep their
        // values.
        registry->GetModelDetailInfo(mac, detail);
        detail.SetChoiceStackID(button - 1);
        // This must come before the drawing below, which reads the chosen member back from the
        // registry. Drawn earlier, the icons and the badge would still be the previous member's.
        registry->SetModelDetailInfo(mac, detail);
    }
    // The bandwidth and PoE drawings hide their own icons before they draw.
    HidePortStateIcon();
    DispDetailImageDevice4Slave(mac);
    // Follows the store as well, because the badge image depends on the chosen member.
    stackNumberDisplay(mac);
}

// ---- The registry's notices and the tab widget ----

void CFrontPanelPane::on_tabWidgetSlaveImage_currentChanged(int index)
{
    // ProcTabChange takes no lock itself, so the slot holds the view mutex through the whole
    // redraw.
    QMutexLocker view(&m_host.ViewMutex());
    ProcTabChange(index);
}

void CFrontPanelPane::updateConnectPortInfo()
{
    QMutexLocker view(&m_host.ViewMutex());
    const QByteArray mac = m_host.GetMACAddressSelectTree();
    // Icons only: the picture and the member controls stay as they are.
    if (m_host.IsSlave(mac))
        DispDetailImageDevice4Slave(mac);
}

void CFrontPanelPane::updateWirelessAPInfo()
{
    QMutexLocker view(&m_host.ViewMutex());
    // Port-state is the tab that shows the radios. The call also makes tab 0 the remembered one,
    // which a later updateImageDevice then uses.
    ProcTabChange(0);
}

void CFrontPanelPane::updateImageDevice()
{
    // Replays the last tab change in full, picture and stack controls included, unlike
    // updateConnectPortInfo. This is what a changed device picture needs.
    ProcTabChange(m_detailTab);
}
