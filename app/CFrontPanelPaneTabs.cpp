// The bandwidth-usage and PoE-feeding tabs of the front panel: built in code as
// copies of the port-state tab, torn down with every reference to their widgets, and
// their port icons drawn for the selected switch and stack member.

#include "CFrontPanelPane.h"

#include "common/QvzLog.h"
#include "views/PanelTabRules.h"
#include "views/QvzPictureReader.h"

#include "catalog/CAddDeviceInfoManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTransform>
#include <QVBoxLayout>

namespace {

// Hides each port icon of a built tab; the references of a torn-down tab are null.
void HideTabPortIcons(const CFrontPanelPane::StPanelTabWidgets &tab)
{
    // The loop covers the whole array of 52 labels. Hiding leaves a label's pixmap and geometry in
    // place, so a later draw has to show the label again and must refresh both first.
    for (QLabel *label : tab.ports) {
        if (label)
            label->hide();
    }
}

// Hides the member label and the four member buttons and leaves the port icons and the stack
// number label as they are. A tab that has not been built holds null pointers here, so the call
// then does nothing.
void HideTabStackControls(const CFrontPanelPane::StPanelTabWidgets &tab)
{
    if (tab.stackLabel)
        tab.stackLabel->hide();
    for (QPushButton *button : tab.stackButtons) {
        if (button)
            button->hide();
    }
}

} // namespace


namespace {

// Returned when a tab is not added or a draw ends before touching a label; 0 means the method ran
// through, even if no port ended up visible.
constexpr int kRetNotDrawn = 0x10000001;
const char kArrowPicture[] = ":/QVZmonitor/Resources/arrow.png";

} // namespace

// The object names of one optional tab's widgets.
struct CFrontPanelPane::StPanelTabNames {
    // The name sets below fill these fields by position, so a change in their order here must be
    // made in both lists as well.
    const char *page;
    const char *container;
    const char *contents;
    const char *picture;
    // A prefix, not a whole name: the port number from 1 to 52 is appended, so labelUsagePort
    // gives labelUsagePort1 for the first port.
    const char *portPrefix;
    const char *stackNo;
    const char *stackLabel;
    // Also a prefix, completed with the member number 1 to 4.
    const char *buttonPrefix;
    const char *hideButton;
};

namespace {

// The arrow of a hide button while the detail text is folded away.
QIcon TurnedArrow()
{
    // Plain rotation: a half turn needs no smoothing.
    return QIcon(QvzResourcePixmap(QString::fromLatin1(kArrowPicture)).transformed(QTransform().rotate(180)));
}

} // namespace

// Builds one optional tab as a copy of the form's port-state tab and appends it; the
// widgets it creates belong to the page, the pane only keeps their references.
CFrontPanelPane::StPanelTabWidgets CFrontPanelPane::BuildPanelTab(const StPanelTabNames &names, const QString &title,
                                                       const std::array<void (CFrontPanelPane::*)(), 4> &stackSlots)
{
    // Starts with every pointer null and is filled step by step; the caller stores the finished
    // set in its own member.
    StPanelTabWidgets tab;

    // Created without a parent: the tab widget becomes its owner when addTab is called at the end.
    // Everything else built here hangs below this page.
    tab.page = new QWidget;
    tab.page->setObjectName(QString::fromLatin1(names.page));
    tab.page->setStyleSheet(QStringLiteral("background-color: rgb(76, 76, 76);"));
    auto *pageLayout = new QVBoxLayout(tab.page);
    pageLayout->setSpacing(ui.verticalLayout_6->spacing());
    pageLayout->setContentsMargins(ui.verticalLayout_6->contentsMargins());
    // This spacer and its twin below the container both expand vertically, so they take up the
    // spare height and the fixed-size container stays between them.
    pageLayout->addItem(new QSpacerItem(ui.verticalSpacer_3->sizeHint().width(),
                                        ui.verticalSpacer_3->sizeHint().height(), QSizePolicy::Minimum,
                                        QSizePolicy::Expanding));

    // The member row: the label and the four buttons copy the form's as they are now.
    auto *memberRow = new QHBoxLayout;
    memberRow->setSpacing(ui.horizontalLayoutStackID->spacing());
    memberRow->setContentsMargins(ui.horizontalLayoutStackID->contentsMargins());
    tab.stackLabel = new QLabel(tab.page);
    tab.stackLabel->setObjectName(QString::fromLatin1(names.stackLabel));
    tab.stackLabel->setSizePolicy(ui.labelStackID->sizePolicy());
    tab.stackLabel->setPalette(ui.labelStackID->palette());
    tab.stackLabel->setFont(ui.labelStackID->font());
    tab.stackLabel->setText(ui.labelStackID->text());
    memberRow->addWidget(tab.stackLabel);
    // Listed in member order, because the index here must match the index of the new button, its
    // number and its slot.
    QPushButton *const formButtons[4] = {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3,
                                         ui.pushButtonStack4};
    for (int i = 0; i < 4; ++i) {
        const QPushButton *form = formButtons[i];
        auto *button = new QPushButton(tab.page);
        button->setObjectName(QString::fromLatin1(names.buttonPrefix) + QString::number(i + 1));
        // State and sizes are copied once. A later change to the form's button does not reach this
        // copy, which has to be updated by itself.
        button->setEnabled(form->isEnabled());
        button->setSizePolicy(form->sizePolicy());
        button->setMinimumSize(form->minimumSize());
        button->setMaximumSize(form->maximumSize());
        button->setCheckable(form->isCheckable());
        button->setFlat(form->isFlat());
        button->setText(QString::number(i + 1));
        tab.stackButtons[i] = button;
        memberRow->addWidget(button);
    }
    for (int i = 0; i < 4; ++i)
        tab.stackButtons[i]->setStyleSheet(formButtons[i]->styleSheet());
    // Slot i serves button i + 1, so the third entry of the array handles the button marked 3. The
    // array passed in must keep that order or a click would select another member.
    for (int i = 0; i < 4; ++i)
        connect(tab.stackButtons[i], &QPushButton::clicked, this, stackSlots[static_cast<size_t>(i)]);
    // The two spacers take the remaining width, which keeps the label and the buttons together at
    // the left.
    memberRow->addItem(new QSpacerItem(100, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    memberRow->addItem(new QSpacerItem(100, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    pageLayout->addLayout(memberRow);

    // The container of the hide button and the scroll area, kept as wide as the pane
    // by the pane's filter.
    tab.container = new QWidget(tab.page);
    tab.container->setObjectName(QString::fromLatin1(names.container));
    // The container gets no layout: the hide button and the scroll area inside it are positioned
    // by explicit geometry, so a change of width has to be passed on by code.
    tab.container->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tab.container->setMinimumSize(ui.widgetPortState->minimumSize());
    tab.container->setMaximumSize(ui.widgetPortState->maximumSize());
    // The resize events arrive in the pane's eventFilter. Qt drops the filter by itself when the
    // container is deleted, so the teardown needs no counterpart to this call.
    tab.container->installEventFilter(this);

    tab.hideButton = new QPushButton(tab.container);
    tab.hideButton->setObjectName(QString::fromLatin1(names.hideButton));
    tab.hideButton->setStyleSheet(ui.pushButtonDeviceDetailHide->styleSheet());
    tab.hideButton->setGeometry(ui.pushButtonDeviceDetailHide->geometry());
    tab.hideButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // Equal minimum and maximum widths pin the button at 26 pixels, while its height may vary
    // between 100 and 1000.
    tab.hideButton->setMinimumSize(26, 100);
    tab.hideButton->setMaximumSize(26, 1000);
    tab.hideButton->setFlat(true);
    tab.hideButton->setFocusPolicy(Qt::WheelFocus);
    const QPixmap arrow = QvzResourcePixmap(QString::fromLatin1(kArrowPicture));
    // A new tab starts with the unturned arrow; the draw methods swap in the turned one when they
    // find the detail text folded away.
    tab.hideButton->setIcon(QIcon(arrow));
    tab.hideButton->setIconSize(arrow.size());
    // Folding belongs to the window, so the click is handed to the host. Passing the pane as
    // context ends the connection if the pane is destroyed before the button.
    connect(tab.hideButton, &QPushButton::clicked, this, [this] { m_host.DeviceDetailHideButtonClicked(); });

    tab.scrollArea = new QScrollArea(tab.container);
    tab.scrollArea->setMinimumSize(0, 126);
    tab.scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tab.scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab.scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tab.scrollArea->setFrameShape(QFrame::NoFrame);
    tab.scrollArea->setFrameShadow(QFrame::Sunken);
    tab.scrollArea->setWidgetResizable(true);
    QRect area = tab.scrollArea->geometry();
    // Moving the left edge leaves the right edge where it is, so the area also becomes narrower:
    // one at x 0 with width 100 ends at x 32 with width 68. The gap leaves room for the 26 pixel
    // hide button.
    area.setLeft(area.left() + 32);
    tab.scrollArea->setGeometry(area);

    tab.contents = new QWidget;
    tab.contents->setObjectName(QString::fromLatin1(names.contents));
    tab.contents->setMinimumSize(0, 126);
    tab.contents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The scroll area takes ownership of the contents widget here, which is why that one is
    // created without a parent.
    tab.scrollArea->setWidget(tab.contents);

    // The panel picture first, so that the port icons lie above it.
    tab.picture = new QLabel(tab.contents);
    tab.picture->setObjectName(QString::fromLatin1(names.picture));
    tab.picture->setMinimumSize(0, 126);
    // The width of 0 shows nothing until a panel picture is placed and the label is sized to it.
    tab.picture->setGeometry(10, -3, 0, 126);
    // Labels are stored from index 0 but named from port 1, so port 52 sits at index 51. They have
    // no layout; the draw methods set each position.
    for (int i = 0; i < 52; ++i) {
        auto *port = new QLabel(tab.contents);
        port->setObjectName(QString::fromLatin1(names.portPrefix) + QString::number(i + 1));
        // The page's style sheet has no selector and therefore reaches its child widgets too.
        // Without this override each label would paint a grey box over the panel picture.
        port->setStyleSheet(QStringLiteral("background-color: none;"));
        tab.ports[i] = port;
    }
    tab.stackNo = new QLabel(tab.contents);
    tab.stackNo->setObjectName(QString::fromLatin1(names.stackNo));
    tab.stackNo->setStyleSheet(QStringLiteral("background-color: none;"));

    pageLayout->addWidget(tab.container);
    pageLayout->addItem(new QSpacerItem(ui.verticalSpacer_4->sizeHint().width(),
                                        ui.verticalSpacer_4->sizeHint().height(), QSizePolicy::Minimum,
                                        QSizePolicy::Expanding));
    // Appended last, when all widgets exist. This also makes the tab widget the owner of the page.
    ui.tabWidgetSlaveImage->addTab(tab.page, title);
    return tab;
}

// Adds the bandwidth tab, which must be the second one: the method goes ahead when exactly one tab
// exists. A repeated call finds two or more tabs and returns without building, so the stored
// references are not overwritten.
int CFrontPanelPane::AddTabBandwidthUsage()
{
    if (ui.tabWidgetSlaveImage->count() != 1)
        return kRetNotDrawn;
    static const StPanelTabNames names = {
        "tabBandwidthUsage", "widgetBandwidt",    "scrollAreaWidgetContentsUsage", "labelBandwidthUsage",
        "labelUsagePort",    "labelUsageStackNo", "labelUsageStackID",             "pushButtonUsageStack",
        "pushButtonUsageDeviceDetailHide"};
    m_tabUsage = BuildPanelTab(names, QCoreApplication::translate("QVZmonitor", "帯域使用量(％)"),
                               {&CFrontPanelPane::on_PushUsageStack1Button, &CFrontPanelPane::on_PushUsageStack2Button,
                                &CFrontPanelPane::on_PushUsageStack3Button, &CFrontPanelPane::on_PushUsageStack4Button});
    return 0;
}

// Adds the PoE tab as the third one, so the bandwidth tab has to be added first. With a count of 1
// or 3 nothing is built and kRetNotDrawn is returned.
int CFrontPanelPane::AddTabPoEFeedingCondition()
{
    if (ui.tabWidgetSlaveImage->count() != 2)
        return kRetNotDrawn;
    static const StPanelTabNames names = {
        "tabPoEFeeding",       "widgetPoEFeeding",       "scrollAreaWidgetContentsPoE", "labelPoEFeeding",
        "labelPoEFeedingPort", "labelPoEFeedingStackNo", "labelPoEStackID",             "pushButtonPoEStack",
        "pushButtonPoEDeviceDetailHide"};
    m_tabPoE = BuildPanelTab(names, QCoreApplication::translate("QVZmonitor", "PoE給電状態(クラス)"),
                             {&CFrontPanelPane::on_PushPoEStack1Button, &CFrontPanelPane::on_PushPoEStack2Button,
                              &CFrontPanelPane::on_PushPoEStack3Button, &CFrontPanelPane::on_PushPoEStack4Button});
    return 0;
}

// Deletes a tab's page (and with it every widget of the tab) and forgets them all.
// The tab widget's signals stay blocked meanwhile: a current tab taken out would
// otherwise announce a tab change into a redraw that already holds the view mutex.
void CFrontPanelPane::TearDownPanelTab(StPanelTabWidgets &tab)
{
    // The page pointer is saved before the reset, and the reset comes before the delete, so code
    // that runs during the deletion finds null references instead of dangling ones.
    QWidget *page = tab.page;
    tab = {};
    // No page means the tab was not built or is already gone, which makes a repeated teardown
    // harmless.
    if (!page)
        return;
    const QSignalBlocker block(ui.tabWidgetSlaveImage);
    // Deleting the page also removes its tab, which matters for the count tests of the add
    // methods. From three tabs, dropping the PoE tab leaves 2 and it can be added again, whereas
    // the bandwidth tab needs a count of 1, so both must go first.
    delete page;
}

int CFrontPanelPane::ClearTabBandwidthUsage()
{
    TearDownPanelTab(m_tabUsage);
    return 0;
}

int CFrontPanelPane::ClearTabPoEFeedingCondition()
{
    TearDownPanelTab(m_tabPoE);
    return 0;
}

// Redraws the bandwidth icons from the registry's port records. Each record is mapped to a panel
// position for the displayed stack member, then its label gets a picture, a place and its
// visibility.
int CFrontPanelPane::DispBandwidthUsage(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    const auto type = static_cast<EModelNameType>(registry ? registry->GetModelNameType(mac)
                                                                : static_cast<int>(MODELNAME_UNKNOWN));
    // A null registry was turned into the unknown model above, so this one test also guards the
    // registry calls below.
    if (type == MODELNAME_UNKNOWN)
        return kRetNotDrawn;
    QList<CModelPortInfo> ports;
    registry->GetModelPortInfo(mac, ports);
    const int maxPort = CAddDeviceInfoManager::getInstance()->getMaxPort(type);

    // All icons are hidden first, because a port without a record in the new list would otherwise
    // keep showing the previous switch's icon.
    HideBandwidthUsageIcon();
    if (m_host.IsDetailHidden() && m_tabUsage.hideButton)
        m_tabUsage.hideButton->setIcon(TurnedArrow());

    int member = 0;
    const bool stacked = JdgDispStack(&member);
    for (const CModelPortInfo &record : qAsConst(ports)) {
        // Converts the record's port number into a label number from 1 to 52 for the displayed
        // member; 0 means the record has no place on this panel and is skipped.
        const unsigned n = QvzPanelPortNumber(record.GetPortNum(), stacked, member, 52);
        if (n == 0)
            continue;
        QLabel *label = m_tabUsage.ports[n - 1];
        if (!label)
            continue;
        const unsigned status = record.GetPortStatus();
        const bool loop = record.GetLoopStatus();
        const unsigned combo = record.GetComboStatus();
        // The label has room for one level, so the receive and transmit volumes are reduced to a
        // single one.
        const ETrafficeVolume level = GetBandwidthUsageDisplay(record.GetRxVolume(), record.GetTxVolume());
        label->setPixmap(GetIconPortBandwidthUsage(static_cast<int>(n), status, loop, record.GetSfpRecvPortStatus(),
                                                   record.GetSfpSendPortStatus(), level, type, combo,
                                                   QvzIsStackLinkPort(n, maxPort, stacked)));
        label->setGeometry(GetGeometryPortIcon(type, static_cast<int>(n), combo));
        // The picture is set even for a port that stays hidden; port status and loop state decide
        // whether it is seen.
        label->setVisible(IsPortIconDisp(status, loop));
    }
    return 0;
}

int CFrontPanelPane::HideBandwidthUsageIcon()
{
    HideTabPortIcons(m_tabUsage);
    return 0;
}

int CFrontPanelPane::HideBandwidthUsageIconStack()
{
    HideTabStackControls(m_tabUsage);
    return 0;
}

// Draws the PoE class icons of the copper ports from the port records. It hides every icon of the
// tab first, so the SFP, QSFP and combo passes, which hide nothing, have to run after it or their
// pictures are lost.
int CFrontPanelPane::DispPoEFeedingCondition(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    const auto type = static_cast<EModelNameType>(registry ? registry->GetModelNameType(mac)
                                                                : static_cast<int>(MODELNAME_UNKNOWN));
    if (type == MODELNAME_UNKNOWN)
        return kRetNotDrawn;
    QList<CModelPortInfo> ports;
    registry->GetModelPortInfo(mac, ports);

    HidePoEFeedingClassIcon();
    if (m_host.IsDetailHidden() && m_tabPoE.hideButton)
        m_tabPoE.hideButton->setIcon(TurnedArrow());

    int member = 0;
    const bool stacked = JdgDispStack(&member);
    bool passed = false;
    for (const CModelPortInfo &record : qAsConst(ports)) {
        if (!QvzPassesMemberFilter(record.GetPortNum(), stacked, member))
            continue;
        // Set before the label checks on purpose of the refresh below: a record that passes the
        // filter counts even if it ends up with no icon.
        passed = true;
        const unsigned n = QvzPanelPortNumber(record.GetPortNum(), stacked, member, 52);
        unsigned place = 0;
        QLabel *label = n >= 1 ? m_tabPoE.ports[n - 1] : nullptr;
        // The copper check also fills in place, the combo state used for the position. The picture
        // is chosen by the record's own combo state, so the two values must not be swapped.
        if (!label || !QvzPoeCopperPort(type, n, record.GetComboStatus(), &place))
            continue;
        label->setPixmap(GetIconPortPoEFeedingCondition(static_cast<int>(n), record.GetPoeStatus(), type,
                                                        record.GetComboStatus()));
        label->setGeometry(GetGeometryPortIcon(type, static_cast<int>(n), place));
        label->show();
    }
    // Every record that passes the member filter asks for the same refresh of the
    // stack number and member buttons; once after the loop leaves the same state.
    if (passed) {
        stackNumberDisplay(mac);
        stackIDDisplay(mac);
    }
    return 0;
}

// The SFP and QSFP passes: the stop picture on every port of the model's list, for
// models without combo ports (the combo pass draws theirs).
int CFrontPanelPane::DispPoEFeedingStopList(const QByteArray &mac, bool qsfp, const char *function)
{
    CModelInfo *const registry = m_host.Registry();
    const auto type = static_cast<EModelNameType>(registry ? registry->GetModelNameType(mac)
                                                                : static_cast<int>(MODELNAME_UNKNOWN));
    if (type == MODELNAME_UNKNOWN)
        return kRetNotDrawn;
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    // A model with combo ports is left to DispPoEFeedingConditionComboSFP, so its ports are not
    // drawn by two passes.
    if (catalogue->getStartComboPortNum(type) != CAddDeviceInfoManager::NoComboPort)
        return kRetNotDrawn;
    QList<unsigned> list;
    if (!(qsfp ? catalogue->getQsfpPortList(type, list) : catalogue->getSfpPortList(type, list)))
        return kRetNotDrawn;
    for (const unsigned p : qAsConst(list)) {
        // The port number indexes an array of 52 labels. Anything outside 1 to 52 is logged with
        // the calling pass's name and skipped, and the rest of the list is still drawn.
        if (p < 1 || p > 52) {
            qCDebug(lcApp, "[%s]Unknown PortNum : %d", function, static_cast<int>(p));
            continue;
        }
        // The tab may have been torn down meanwhile: a missing label is passed by.
        QLabel *label = m_tabPoE.ports[p - 1];
        if (!label)
            continue;
        // The PoE state is fixed at 0 and the combo state at 1, so these ports get their picture
        // from the model alone, without reading port records.
        label->setPixmap(GetIconPortPoEFeedingCondition(static_cast<int>(p), 0, type, 1));
        label->setGeometry(GetGeometryPortIcon(type, static_cast<int>(p), 1));
        label->show();
    }
    return 0;
}

// Chooses the SFP list of the shared pass; the name handed over serves the log message.
int CFrontPanelPane::DispPoEFeedingConditionSFP(const QByteArray &mac)
{
    return DispPoEFeedingStopList(mac, false, "DispPoEFeedingConditionSFP");
}

int CFrontPanelPane::DispPoEFeedingConditionQSFP(const QByteArray &mac)
{
    return DispPoEFeedingStopList(mac, true, "DispPoEFeedingConditionQSFP");
}

int CFrontPanelPane::DispPoEFeedingConditionComboSFP(const QByteArray &mac)
{
    CModelInfo *const registry = m_host.Registry();
    const auto type = static_cast<EModelNameType>(registry ? registry->GetModelNameType(mac)
                                                                : static_cast<int>(MODELNAME_UNKNOWN));
    if (type == MODELNAME_UNKNOWN)
        return kRetNotDrawn;
    for (const StQvzPoeComboLabel &row : QvzPoeComboLabels(type)) {
        // The row's label number picks the widget, while its port number picks picture and
        // position, so the two may differ. Label numbers must lie within 1 to 52, since they index
        // the array directly.
        QLabel *label = m_tabPoE.ports[row.label - 1];
        if (!label)
            continue;
        label->setPixmap(GetIconPortPoEFeedingCondition(row.port, 0, type, row.combo));
        label->setGeometry(GetGeometryPortIcon(type, row.port, row.combo));
        label->show();
    }
    return 0;
}

int CFrontPanelPane::HidePoEFeedingClassIcon()
{
    HideTabPortIcons(m_tabPoE);
    return 0;
}

int CFrontPanelPane::HidePoEFeedingClassIconStack()
{
    HideTabStackControls(m_tabPoE);
    return 0;
}

// ---- One port's picture and the catalogue's rules ----

QPixmap CFrontPanelPane::GetIconPortBandwidthUsage(int port, unsigned portStatus, bool loop, unsigned sfpReceiveStatus,
                                              unsigned qosSendStatus, ETrafficeVolume level, EModelNameType model,
                                              unsigned comboState, bool stackLinkPort)
{
    // A negative port is raised to 0 before the conversion; cast directly, -1 would become a huge
    // unsigned port number.
    const QString path = QvzBandwidthIconPath(model, static_cast<unsigned>(qMax(port, 0)), portStatus, loop,
                                              sfpReceiveStatus, qosSendStatus, level, comboState, stackLinkPort);
    // An empty path means there is no icon for this state. The null pixmap then clears the label
    // instead of leaving an earlier picture on it.
    return path.isEmpty() ? QPixmap() : Picture(path);
}

QPixmap CFrontPanelPane::GetIconPortPoEFeedingCondition(int port, unsigned poeState, EModelNameType model,
                                                   unsigned comboState)
{
    const QString path = CAddDeviceInfoManager::getInstance()->getPoeClassPortIcon(model, port, poeState, comboState);
    return path.isEmpty() ? QPixmap() : Picture(path);
}

ETrafficeVolume CFrontPanelPane::GetBandwidthUsageDisplay(ETrafficeVolume a, ETrafficeVolume b)
{
    return QvzBandwidthUsageDisplay(a, b);
}

QString CFrontPanelPane::GetPathPortBandwidthUsageIcon(ETrafficeVolume level, unsigned portStatus, EModelNameType model,
                                                  int port, unsigned comboState, bool stackLinkPort)
{
    return CAddDeviceInfoManager::getInstance()->getBandwidthUsagePortIconImegeName(
        model, static_cast<unsigned>(qMax(port, 0)), comboState, level, portStatus, stackLinkPort);
}

bool CFrontPanelPane::JdgStackPortNum(int port, int member)
{
    // The sign is tested first, so a negative port answers false and is not converted to unsigned.
    return port >= 0 && QvzJdgStackPortNum(static_cast<unsigned>(port), member);
}

bool CFrontPanelPane::IsRotateIcon(EModelNameType model, int port)
{
    return port >= 0 && CAddDeviceInfoManager::getInstance()->isIconRotatePort(model, static_cast<unsigned>(port));
}

bool CFrontPanelPane::IsUpIcon(EModelNameType model, int port)
{
    // The plain opposite of IsRotateIcon, which answers false for a negative port; such a port
    // therefore counts as up here.
    return !IsRotateIcon(model, port);
}

bool CFrontPanelPane::IsIconSizeNormal(EModelNameType model)
{
    return CAddDeviceInfoManager::getInstance()->isIconSizeNormal(model);
}
