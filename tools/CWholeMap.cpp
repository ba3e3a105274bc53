/*
 * Draws the whole device tree in one scrollable window and prints it. A build walks the host's
 * tree rows depth-first from the reference device; createTreeLabel places a box for a device and
 * createLayerInfo appends the matching row to m_layers, while m_depth and m_rowsHeight carry the
 * position along. Once the rows are complete, createTreeLine draws the connectors from them and
 * the canvas gets its size. Printing works from the same rows: PaintPages spreads them over pages
 * and renders the canvas slice by slice. A rebuild therefore has to reset the rows and the canvas
 * together.
 */
#include "CWholeMap.h"

#include "CWholeMapVlanIdUpdateMessageDialog.h"
#include "IQvzToolsHost.h"

#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"
#include "catalog/CModelPortInfo.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzSaveQueue.h"
#include "common/QvzUserFile.h"
#include "views/QvzPictureCache.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzUserDialogs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

const char kContext[] = "CWholeMapUi";

// The form's texts are looked up under the context "CWholeMapUi", while the printing messages use
// "CWholeMap"; a text moved between the two needs its translation moved as well.
QString TrForm(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// Changes the colour of the text, not its words. Child labels without a WindowText colour of their
// own inherit it, which is how one call recolours the whole map or legend.
void SetWindowText(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A switch's or a Dante device's picture: the program's own are compiled in; any other
// file goes through the one picture cache, which never waits on it and decodes a large
// one off this thread.
QPixmap DevicePicture(const QString &path)
{
    if (path.startsWith(QLatin1String(":/")))
        return QPixmap::fromImage(QvzWholeMap::ReadPictureFile(path));
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    // Without a shared cache or a path the result is a null pixmap, and the device's box shows its
    // text alone.
    return pictures && !path.isEmpty() ? pictures->Pixmap(path) : QPixmap();
}

QToolButton *MapButton(QWidget *parent, const char *name, const char *text, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(TrForm(text));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(48, 21));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(70, 43);
    button->setMaximumWidth(120);
    button->setAutoRaise(true);
    return button;
}

// A plain QWidget paints no background of its own as a child; the auto-fill together with the
// Window colour is what makes the bar visible.
QWidget *Bar(QWidget *parent, const QRect &geometry, const QColor &colour)
{
    auto *bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colour);
    bar->setPalette(palette);
    bar->setGeometry(geometry);
    return bar;
}

// Plain text is set explicitly, since QLabel would otherwise guess and could read a port or VLAN
// text containing markup characters as rich text.
QLabel *ConnectorText(QWidget *parent, const QRect &geometry, const QString &text, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    return label;
}

} // namespace

// Stacks three strips in one layout without margins: the buttons, the legend and the scroll area.
// The dark grey of the window is the map's background, so the legend and the scroll area are left
// unfilled to let it show through.
void CWholeMapUi::setupUi(QWidget *window)
{
    window->setObjectName(QStringLiteral("CWholeMap"));
    window->resize(1052, 808);
    window->setMinimumSize(870, 640);
    window->setWindowTitle(TrForm("一覧マップ"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(70, 70, 70));
    palette.setColor(QPalette::Base, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    auto *verticalLayout = new QVBoxLayout(window);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    // The buttons, right-aligned on a white strip.
    buttonAreaWidget = new QWidget(window);
    buttonAreaWidget->setObjectName(QStringLiteral("buttonAreaWidget"));
    buttonAreaWidget->setAutoFillBackground(true);
    QPalette white = buttonAreaWidget->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    white.setColor(QPalette::ButtonText, Qt::black);
    buttonAreaWidget->setPalette(white);
    auto *horizontalLayout_5 = new QHBoxLayout(buttonAreaWidget);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(0);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    updateButton = MapButton(buttonAreaWidget, "updateButton", "表示の更新", ":/QVZmonitor/Resources/icon_refresh_black.png");
    horizontalLayout->addWidget(updateButton);
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    printButton = MapButton(buttonAreaWidget, "printButton", "印刷画面", ":/QVZmonitor/Resources/whole_map_print.png");
    horizontalLayout->addWidget(printButton);
    horizontalLayout->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout_5->addLayout(horizontalLayout);
    buttonAreaWidget->setFixedHeight(49);
    verticalLayout->addWidget(buttonAreaWidget);

    // The legend: the build time, the connector's parts and the link colours.
    legendLabelWidget = new QWidget(window);
    legendLabelWidget->setObjectName(QStringLiteral("legendLabelWidget"));
    legendLabelWidget->setMinimumSize(870, 101);
    legendLabelWidget->setAttribute(Qt::WA_TranslucentBackground);
    SetWindowText(legendLabelWidget, Qt::white);
    QPalette legendPalette = legendLabelWidget->palette();
    legendPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    legendLabelWidget->setPalette(legendPalette);
    auto *horizontalLayout_6 = new QHBoxLayout(legendLabelWidget);
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->setSpacing(6);
    horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    updateWidget = new QWidget(legendLabelWidget);
    updateWidget->setObjectName(QStringLiteral("updateWidget"));
    updateWidget->setFixedWidth(220);
    updateWidget->setMaximumHeight(400);
    updateWidget->setMinimumHeight(49);
    auto *horizontalLayoutWidget_4 = new QWidget(updateWidget);
    horizontalLayoutWidget_4->setObjectName(QStringLiteral("horizontalLayoutWidget_4"));
    auto *horizontalLayout_4 = new QHBoxLayout(horizontalLayoutWidget_4);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    updateString = new QLabel(TrForm("表示日時 : "), updateWidget);
    updateString->setObjectName(QStringLiteral("updateString"));
    updateString->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The two labels are placed by hand and fill the fixed width of 220 exactly: 80 for the
    // caption, then 140 for the time.
    updateString->setGeometry(0, 0, 80, 49);
    date = new QLabel(updateWidget);
    date->setObjectName(QStringLiteral("date"));
    date->setFrameShadow(QFrame::Sunken);
    date->setGeometry(80, 0, 140, 49);
    date->setMinimumSize(110, 49);
    horizontalLayout_2->addWidget(updateWidget);
    horizontalLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    portNumVlanIdWidget = new QWidget(legendLabelWidget);
    portNumVlanIdWidget->setObjectName(QStringLiteral("portNumVlanIdWidget"));
    // The line picture's corner splits the texts: the parent's port left of its
    // upright, the own port above and the VLAN below its foot (picture rows 28-29),
    // with room for the English texts.
    portNumVlanIdWidget->setFixedWidth(210);
    portNumVlanIdWidget->setMinimumHeight(61);
    portNumVlanIdWidget->setMaximumHeight(61);
    lineLabel = new QLabel(portNumVlanIdWidget);
    lineLabel->setObjectName(QStringLiteral("lineLabel"));
    lineLabel->setPixmap(QPixmap(QStringLiteral(":/QVZmonitor/Resources/legend_line.png")));
    lineLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lineLabel->setGeometry(100, 10, 81, 30);
    parentPortNum = new QLabel(TrForm("   ポート番号"), portNumVlanIdWidget);
    parentPortNum->setObjectName(QStringLiteral("parentPortNum"));
    parentPortNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    parentPortNum->setGeometry(0, 10, 106, 18);
    vlanid = new QLabel(TrForm(" VLANID"), portNumVlanIdWidget);
    vlanid->setObjectName(QStringLiteral("vlanid"));
    vlanid->setGeometry(110, 41, 95, 18);
    myPortNum = new QLabel(TrForm(" ポート番号"), portNumVlanIdWidget);
    myPortNum->setObjectName(QStringLiteral("myPortNum"));
    myPortNum->setGeometry(113, 10, 97, 18);
    horizontalLayout_2->addWidget(portNumVlanIdWidget);
    horizontalLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    linkSpeedLegendWidget = new QWidget(legendLabelWidget);
    linkSpeedLegendWidget->setObjectName(QStringLiteral("linkSpeedLegendWidget"));
    linkSpeedLegendWidget->setFixedSize(130, 130);
    auto *horizontalLayout_7 = new QHBoxLayout(linkSpeedLegendWidget);
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
    auto *horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    Hanrei_Pic = new QLabel(linkSpeedLegendWidget);
    Hanrei_Pic->setObjectName(QStringLiteral("Hanrei_Pic"));
    Hanrei_Pic->setPixmap(QPixmap(QStringLiteral(":/QVZmonitor/Resources/Link_speed.png")));
    Hanrei_Pic->setScaledContents(true);
    Hanrei_Pic->setFixedSize(20, 100);
    horizontalLayout_3->addWidget(Hanrei_Pic);
    Hanrei_Text = new QLabel(QStringLiteral("100Gbps\n25Gbps\n10Gbps\n5Gbps\n2.5Gbps\n1Gbps\n100Mbps\n10Mbps"),
                             linkSpeedLegendWidget);
    Hanrei_Text->setObjectName(QStringLiteral("Hanrei_Text"));
    Hanrei_Text->setStyleSheet(QStringLiteral("QLabel { font-size: 11pt; }"));
    Hanrei_Text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Hanrei_Text->setMinimumSize(90, 56);
    // One colour bar of the picture per line of the text, whatever size the text
    // comes out in on this screen: a bar beside the wrong speed would mislead.
    Hanrei_Text->ensurePolished();
    // The 8 is the number of speeds in the text above and must change with it. At a line spacing
    // of 18 the picture becomes 144 high and the legend box 148; at 12 the 96 needed stays below
    // the minimums, so 100 and 130 hold.
    const int legendLines = QFontMetrics(Hanrei_Text->font()).lineSpacing() * 8;
    Hanrei_Pic->setFixedSize(20, qMax(100, legendLines));
    linkSpeedLegendWidget->setFixedSize(130, qMax(130, legendLines + 4));
    horizontalLayout_3->addWidget(Hanrei_Text);
    horizontalLayout_7->addLayout(horizontalLayout_3);
    horizontalLayout_2->addWidget(linkSpeedLegendWidget);
    horizontalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout_6->addLayout(horizontalLayout_2);
    verticalLayout->addWidget(legendLabelWidget);

    // The map itself.
    scrollArea = new QScrollArea(window);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The contents keep the size createTree gives them; a resizable widget would be stretched to
    // the viewport instead.
    scrollArea->setWidgetResizable(false);
    scrollArea->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below takes ownership of it.
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setAutoFillBackground(false);
    SetWindowText(scrollAreaWidgetContents, Qt::white);
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout->addWidget(scrollArea);
}

CWholeMap::CWholeMap(IQvzToolsHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    // The font is set before the form is built, because setupUi measures the legend's line spacing
    // and the legend text takes its font family from this window.
    QFont font(QStringLiteral("Meiryo UI"));
    font.setPointSize(9);
    setFont(font);
    m_ui.setupUi(this);
    SetWindowText(m_ui.legendLabelWidget, Qt::white);
    SetWindowText(m_ui.Hanrei_Text, Qt::white);
    // Closing deletes the window, so it has to be created with new, as QvzOpenWholeMap does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // A large picture is decoded off this thread: the map shows it once it is there.
    if (CQvzPictureCache *pictures = CQvzPictureCache::Shared())
        connect(pictures, &CQvzPictureCache::Ready, this, &CWholeMap::picturesReady);
}

CWholeMap::~CWholeMap() = default;

// Meant to run once for a window: a second call would connect the buttons again, and one click
// would then rebuild or print twice. The tree is built before show, so the window appears with its
// map in place.
void CWholeMap::showWindow(const QByteArray &referenceMac, const QByteArray &interfaceMac, int printSize)
{
    m_referenceMac = referenceMac;
    m_interfaceMac = interfaceMac;
    m_printSize = printSize;
    connect(m_ui.updateButton, &QToolButton::clicked, this, &CWholeMap::updateTree);
    connect(m_ui.printButton, &QToolButton::clicked, this, &CWholeMap::printTree);
    createTree();
    show();
}

// Throws the drawn map away and builds it anew. The host is asked again for both addresses, so the
// new tree starts at whatever reference device it names now.
void CWholeMap::updateTree()
{
    QMutexLocker lock(&m_mutex);
    // Deleting the canvas takes the boxes, icons and connector lines with it. The QPointers kept
    // in m_terminalPictures turn null, so a picture arriving late finds no dangling label.
    delete m_canvas;
    m_canvas = nullptr;
    m_host.ToolsTreeViewInfo(m_referenceMac, m_interfaceMac);
    SetTextColour(Qt::black, false);
    createTree();
}

// Resets what a walk accumulates. createTreeLabel takes its position from m_rowsHeight and
// m_depth, so values left from the last build would shift the new map down or to the right.
void CWholeMap::init()
{
    m_visited.clear();
    m_visitedSet.clear();
    m_layers.clear();
    m_rowsHeight = 0;
    m_depth = 0;
    m_ui.scrollArea->horizontalScrollBar()->setValue(0);
    m_ui.scrollArea->verticalScrollBar()->setValue(0);
    // An empty geometry leaves nothing to scroll if the build ends early for want of a reference
    // device.
    m_ui.scrollAreaWidgetContents->setGeometry(QRect());
    m_totalHeight = 0;
}

// Expects the previous canvas to be deleted already, since the pointer is simply overwritten. The
// order matters: the root row comes first, then its descendants, then the lines, which need the
// finished row list, and last the size.
void CWholeMap::createTree()
{
    init();
    m_terminalPictures.clear();
    m_ui.date->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    m_canvas = new QWidget(m_ui.scrollAreaWidgetContents);
    m_canvas->setObjectName(QStringLiteral("wholeMapCanvas"));
    // On a rebuild the window is already on screen, and a child widget added then stays hidden
    // until it is shown explicitly.
    m_canvas->show();
    if (!createMostTopLevelItem())
        return;
    createChildren(m_referenceMac);
    createTreeLine();

    // The first build runs before the window is shown: its layout is settled first,
    // so the scroll area's height is the one the window will show.
    if (layout())
        layout()->activate();
    // The height of the scroll area goes into the canvas size along with the rows, which is why
    // the layout had to be settled just before.
    const QSize size = QvzWholeMap::CanvasSize(m_layers, m_ui.scrollArea->height());
    m_canvas->setGeometry(0, 0, size.width(), size.height());
    m_ui.scrollAreaWidgetContents->setGeometry(0, 0, size.width(), size.height());
    m_totalHeight = size.height();
    SetTextColour(Qt::white, false);
}

// Adds the root row if the reference device occurs in the host's rows, either as a device or as
// the parent of one. Otherwise it adds nothing and returns false, and the map stays empty.
bool CWholeMap::createMostTopLevelItem()
{
    const QList<CCompareMatchInfo> rows = m_host.ToolsTreeRows();
    const bool found = std::any_of(rows.cbegin(), rows.cend(), [this](const CCompareMatchInfo &row) {
        return row.GetMacAddr() == m_referenceMac || row.GetParentMacAddr() == m_referenceMac;
    });
    if (!found)
        return false;
    m_depth = 0;
    // The empty parent address and port -1 mark the root: the port, VLAN and link status lookups
    // further down test for them and are skipped.
    createSlave(m_referenceMac, QByteArray(), -1);
    return true;
}

// Adds the rows below one parent, descending into a switch before going on to its next sibling. If
// A has the children B and C, and D hangs on B, the rows come out as A, B, D, C with depths 0, 1,
// 2, 1, which is the order they have on screen.
void CWholeMap::createChildren(const QByteArray &parentMac)
{
    ++m_depth;
    const QList<CCompareMatchInfo> rows = m_host.ToolsTreeRows();
    for (const CCompareMatchInfo &row : rows) {
        if (row.GetParentMacAddr() != parentMac)
            continue;
        const QByteArray mac = row.GetMacAddr();
        // The root is tested by itself because it is not entered in m_visitedSet. A device listed
        // twice is drawn under the parent met first. Unmatched and lacking rows are passed over
        // before they are marked, so another row of the same device can still draw it.
        if (mac == m_referenceMac || m_visitedSet.contains(mac) || row.GetStatusFlg() == NETWORK_STATUS_MODEL_UNMATCH
            || row.GetStatusFlg() == NETWORK_STATUS_LACK)
            continue;
        const EModelType type = m_host.ToolsModelType(mac);
        m_visited.append(mac);
        // Marked before the descent: where B reports C and C reports B, the second meeting with B
        // is then skipped instead of recursing without end.
        m_visitedSet.insert(mac);
        const int parentPort = static_cast<int>(row.GetPortNum());
        // There is no default branch, so a type not listed would be marked as visited but get no
        // row.
        switch (type) {
        case MODELTYPE_DANTE:
            createDANTE(mac, parentMac, parentPort);
            break;
        case MODELTYPE_OTHER:
            createTerm(mac, parentMac, parentPort);
            break;
        case MODELTYPE_SWITCH:
        case MODELTYPE_ACCESS_POINT:
        case MODELTYPE_UNSUPPORTED_SWITCH:
            // Only the three kinds handled here are searched for children; a Dante device or a
            // terminal ends its branch.
            createSlave(mac, parentMac, parentPort);
            createChildren(mac);
            break;
        }
    }
    --m_depth;
}

// Serves the root and the access points as well as the switches; they share the switch text and
// the switch kind of label.
void CWholeMap::createSlave(const QByteArray &mac, const QByteArray &parentMac, int parentPort)
{
    QString text;
    createSlaveInfo(mac, text);
    createTreeLabel(TREE_LABEL_SWITCH, mac, text, parentMac, parentPort);
}

// Differs from createTerm only in the label kind, which decides in createTreeLabel where the
// picture comes from.
void CWholeMap::createDANTE(const QByteArray &mac, const QByteArray &parentMac, int parentPort)
{
    QString text;
    createTerminalInfo(mac, text);
    createTreeLabel(TREE_LABEL_DANTE, mac, text, parentMac, parentPort);
}

void CWholeMap::createTerm(const QByteArray &mac, const QByteArray &parentMac, int parentPort)
{
    QString text;
    createTerminalInfo(mac, text);
    createTreeLabel(TREE_LABEL_TERMINAL, mac, text, parentMac, parentPort);
}

void CWholeMap::createSlaveInfo(const QByteArray &mac, QString &text)
{
    CModelDataInfo data;
    CModelDetailInfo detail;
    m_host.ToolsModelData(mac, data);
    m_host.ToolsModelDetail(mac, detail);
    text = QvzWholeMap::SwitchText(data.GetSysName(), mac, data.GetModelName(), detail.GetIpAddr());
}

// Maker and model are taken from the label record here, whereas createSlaveInfo takes the model
// name from the device's own data record.
void CWholeMap::createTerminalInfo(const QByteArray &mac, QString &text)
{
    CModelDetailInfo detail;
    CModelLabelInfo label;
    m_host.ToolsModelDetail(mac, detail);
    m_host.ToolsModelLabel(mac, label);
    text = QvzWholeMap::TerminalText(detail.GetIpAddr(), label.GetModelMaker(), label.GetModelName(),
                                     m_host.ToolsComment(mac));
}

// Builds the box of one device, picture left and text right, and has createLayerInfo record the
// row that the connectors and the printout work from. The box and the row have to be made as a
// pair, or the lines and page cuts would no longer fit the boxes.
void CWholeMap::createTreeLabel(ETreeLabelKind kind, const QByteArray &mac, const QString &text,
                                const QByteArray &parentMac, int parentPort)
{
    auto *box = new QWidget(m_canvas);
    auto *layout = new QHBoxLayout(box);
    layout->setAlignment(Qt::AlignLeft);
    auto *icon = new QLabel(box);
    // 0 stands for no known port and makes createTreeLine leave the text out. Dante devices and
    // terminals keep it, as the lookup is made for the switch kind alone.
    int ownPort = 0;
    switch (kind) {
    case TREE_LABEL_SWITCH:
        icon->setPixmap(DevicePicture(m_host.ToolsDeviceIconPath(mac)));
        ownPort = static_cast<int>(getPortNum(mac, parentMac));
        break;
    case TREE_LABEL_DANTE:
        icon->setPixmap(DevicePicture(m_host.ToolsDeviceIconPath(mac)));
        break;
    case TREE_LABEL_TERMINAL: {
        const QString path = terminalPicturePath(mac);
        CQvzPictureCache *pictures = CQvzPictureCache::Shared();
        icon->setPixmap(pictures ? pictures->Pixmap(path, QSize(QvzWholeMap::kTerminalPictureWidth, QvzWholeMap::kTerminalPictureHeight)) : QPixmap());
        // The pixmap may still be null here. The label is remembered with its path so that
        // picturesReady can fill it in when the cache has decoded the file.
        m_terminalPictures.append(qMakePair(QPointer<QLabel>(icon), path));
        break;
    }
    }
    layout->addWidget(icon);
    auto *label = new QLabel(box);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    layout->addWidget(label);

    // Has to be read before createLayerInfo adds this row's height to the sum. With rows 60, 80
    // and 60 high, the boxes start at 0, 60 and 140.
    const int y = m_rowsHeight;
    // The label's own font metrics are handed over, so that the width is computed for the font the
    // text is drawn in.
    const int width = createLayerInfo(mac, parentMac, ownPort, parentPort, text, label->fontMetrics());
    box->setGeometry(m_depth * QvzWholeMap::kIndent + QvzWholeMap::kLabelLeft, y, width, QvzWholeMap::kLabelHeight);
    box->show();
}

// Records one row, adds its height to the running sum and returns the width for its box. The VLAN
// text and the link status both belong to the parent's port, the one this device is plugged into,
// not to the device's own.
int CWholeMap::createLayerInfo(const QByteArray &mac, const QByteArray &parentMac, int ownPort, int parentPort,
                               const QString &text, const QFontMetrics &metrics)
{
    stLayerInfo row;
    row.Depth = m_depth;
    row.ParentMacAddr = parentMac;
    row.MacAddr = mac;
    row.ParentPortNum = parentPort;
    row.PortNum = ownPort;
    row.VlanText = getVLANID(parentMac, parentPort);
    row.Width = QvzWholeMap::LabelWidth(text, metrics);
    // The row height depends on the VLAN text, so that text has to be filled in first.
    row.Height = QvzWholeMap::RowHeight(row.VlanText);
    // Looks up the link status of the parent's port, which later colours the horizontal bar. For
    // the root, or when the parent's list lacks the port, PortStatus keeps its initial value.
    if (!parentMac.isEmpty() && parentPort >= 0) {
        QList<CModelPortInfo> ports;
        m_host.ToolsPortList(parentMac, ports);
        for (const CModelPortInfo &port : qAsConst(ports)) {
            if (port.GetPortNum() == static_cast<quint32>(parentPort)) {
                row.PortStatus = static_cast<int>(port.GetPortStatus());
                break;
            }
        }
    }
    m_layers.append(row);
    m_rowsHeight += row.Height;
    return row.Width;
}

// Finds the port on which a device itself sees its parent, by searching the rows that device
// reported. The result is 0 if there is no parent or none of those rows names it.
unsigned CWholeMap::getPortNum(const QByteArray &mac, const QByteArray &parentMac)
{
    if (parentMac.isEmpty())
        return 0;
    for (const CCompareMatchInfo &row : m_host.ToolsRowsReportedBy(mac)) {
        if (row.GetMacAddr() == parentMac)
            return row.GetPortNum();
    }
    return 0;
}

QString CWholeMap::getVLANID(const QByteArray &mac, int port)
{
    // Only a negative port is turned away, which is the root's -1; port 0 is still passed on to
    // the host.
    if (mac.isEmpty() || port < 0)
        return QString();
    CModelVlanInfo vlans;
    m_host.ToolsPortVlans(mac, static_cast<unsigned>(port), vlans);
    return QvzWholeMap::VlanText(vlans.GetVlanPortInfoList());
}

// Works out the path and reads no pixels; createTreeLabel asks the cache for the picture.
QString CWholeMap::terminalPicturePath(const QByteArray &mac)
{
    CModelLabelInfo label;
    m_host.ToolsModelLabel(mac, label);
    // A user's picture, through the program's one picture cache: read once for each
    // version of the file, decoded at what the label shows (not the whole picture),
    // and a large one off this thread (none until it is there).
    return QvzWholeMap::TerminalIconPath(label.GetModelIconFile(),
                                         QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION));
}

// Called when the cache has files ready. Goes through the remembered terminal labels, since
// several devices may share one picture file, and requests the same size as createTreeLabel did.
void CWholeMap::picturesReady(const QStringList &files)
{
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    if (!pictures)
        return;
    for (const QPair<QPointer<QLabel>, QString> &shown : qAsConst(m_terminalPictures)) {
        if (shown.first && files.contains(shown.second))
            shown.first->setPixmap(pictures->Pixmap(shown.second, QSize(QvzWholeMap::kTerminalPictureWidth, QvzWholeMap::kTerminalPictureHeight)));
    }
}

void CWholeMap::createTreeLine()
{
    const QList<QvzWholeMap::StConnector> connectors = QvzWholeMap::Connectors(m_layers);
    for (int i = 0; i < connectors.size(); ++i) {
        const QvzWholeMap::StConnector &c = connectors.at(i);
        // Connector i belongs to row i + 1, because row 0 is the root and has no line leading to
        // it.
        const stLayerInfo &row = m_layers.at(i + 1);
        auto *line = new QWidget(m_canvas);
        line->setGeometry(c.Widget);
        line->setFixedHeight(c.Widget.height());
        // Port numbers of 0 or below mean that no port is known, and the text is left out.
        if (row.ParentPortNum > 0)
            ConnectorText(line, c.ParentPort,
                          m_host.ToolsPortText(row.ParentMacAddr, static_cast<quint32>(row.ParentPortNum)),
                          Qt::AlignRight | Qt::AlignBottom);
        if (row.PortNum != 0)
            ConnectorText(line, c.OwnPort, m_host.ToolsPortText(row.MacAddr, static_cast<quint32>(row.PortNum)),
                          Qt::AlignRight | Qt::AlignBottom);
        if (!row.VlanText.isEmpty())
            ConnectorText(line, c.Vlan, row.VlanText, Qt::AlignRight | Qt::AlignTop);
        // The horizontal bar carries the link's colour, matching the legend, while the upright is
        // a fixed grey. Both are created after the texts and so lie on top where they overlap.
        Bar(line, c.HorizontalBar, QvzWholeMap::LinkColour(row.PortStatus));
        Bar(line, c.VerticalBar, QColor(200, 200, 200));
        // Showing the line also shows its texts and bars, which were created while it was still
        // hidden.
        line->show();
    }
}

// Switches the map and legend between white for the dark screen and black for paper. The speed
// list was given its own text colour in the constructor and does not follow its parent, hence the
// separate flag.
void CWholeMap::SetTextColour(const QColor &colour, bool withLegendText)
{
    SetWindowText(m_ui.scrollAreaWidgetContents, colour);
    SetWindowText(m_ui.legendLabelWidget, colour);
    if (withLegendText)
        SetWindowText(m_ui.Hanrei_Text, colour);
}

// ---- Printing ----

QString CWholeMap::getMessageTable(EMessageIndex index)
{
    // The texts containing %1 are templates: the caller fills in a file path or a printer name.
    // The text about memory has no such place.
    switch (index) {
    case MESSAGE_PRINT_OUT_OF_MEMORY:
        return QCoreApplication::translate(
            "CWholeMap", "メモリ不足のため、印刷 または 印刷プレビュー に失敗しました。\nメモリ使用量を抑えるために、[設定] > "
                         "[基本設定] から\n一覧マップのプレビューサイズ を A6 に変更してください。");
    case MESSAGE_PRINT_FILE_NOT_WRITTEN:
        return QCoreApplication::translate("CWholeMap", "ファイル「%1」に書き込めないため、印刷できませんでした。\n"
                                                        "保存先のフォルダーと書き込みの権限を確認してください。");
    case MESSAGE_PRINT_NOT_STARTED:
        return QCoreApplication::translate("CWholeMap", "プリンター「%1」で印刷を開始できませんでした。\n"
                                                        "プリンターの状態を確認してください。");
    case MESSAGE_PRINT_FILE_CUT:
        return QCoreApplication::translate("CWholeMap", "ファイル「%1」への書き込みが途中で失敗したため、印刷できませんでした。\n"
                                                        "保存先の空き容量を確認して、もう一度印刷してください。");
    case MESSAGE_PRINT_FAILED:
        return QCoreApplication::translate("CWholeMap", "プリンター「%1」での印刷に失敗しました。\n"
                                                        "プリンターの状態を確認してください。");
    }
    return QString();
}

void CWholeMap::PaperSizeSpecific(QPrinter *printer) const
{
    // A print size other than the A6 value gives A4. With the margins of 5 left, 5 top, 10 right
    // and 15 bottom, an A6 sheet of 105 by 148 mm keeps 90 by 128 mm for the map.
    printer->setPageSize(QPageSize(m_printSize == QvzWholeMap::kPrintSizeA6 ? QPageSize::A6 : QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(5, 5, 10, 15), QPageLayout::Millimeter);
}

// The preview asks for its pages through paintRequested, both for display and for the actual
// printout, so redrawPreview can run several times while Exec is active. The printer and the
// dialog can live on the stack because Exec returns after the dialog is finished.
void CWholeMap::printTree()
{
    QPrinter printer(QPrinter::HighResolution);
    PaperSizeSpecific(&printer);
    QPrintPreviewDialog preview(&printer, m_canvas ? m_canvas : this);
    preview.setWindowFlags(preview.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    preview.setGeometry(QRect(geometry().topLeft(), QSize(870, 640)));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &CWholeMap::redrawPreview);
    QvzUserDialogs().Exec(&preview);
}

void CWholeMap::ShowOutOfMemory()
{
    QvzUserDialogs().ShowMessageBox(this, QMessageBox::Warning, windowTitle(),
                                    getMessageTable(MESSAGE_PRINT_OUT_OF_MEMORY), QMessageBox::Ok);
}

void CWholeMap::ShowNotStarted(const QPrinter &printer)
{
    // A painter that cannot begin has asked for no picture yet: memory is not what
    // failed, so the advice to print smaller would mislead.
    const QString text = printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()
        ? getMessageTable(MESSAGE_PRINT_FILE_NOT_WRITTEN).arg(QDir::toNativeSeparators(printer.outputFileName()))
        : getMessageTable(MESSAGE_PRINT_NOT_STARTED).arg(printer.printerName());
    qCWarning(lcTools).noquote() << "whole map: printing did not start:" << text;
    QvzUserDialogs().ShowMessageBox(this, QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok);
}

namespace {

// The file a printer writes to, or an empty text when it prints on paper or draws the
// preview (whose pages go to the preview's own engine, whatever file the printer names).
QString PrintFileOf(QPrinter &printer)
{
    QPaintEngine *engine = printer.paintEngine();
    // A PDF engine without an output file name also yields an empty text and is treated like
    // paper.
    if (!engine || engine->type() != QPaintEngine::Pdf)
        return QString();
    return printer.outputFileName();
}

} // namespace

bool CWholeMap::IsWholePdf(const QByteArray &bytes)
{
    // A PDF ends with "startxref", the offset of its cross-reference table and "%%EOF",
    // and the table starts where that offset says. A write that failed part-way leaves
    // the end missing, or a stretch missing so that the offset misses.
    const int size = bytes.size();
    // The ending is short, so 64 bytes are enough to hold it. From "startxref\n1234\n%%EOF\n" the
    // split gives the keyword, the offset 1234 and the end mark as the first three lines.
    const QByteArray tail = bytes.right(64);
    const int at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    const QList<QByteArray> lines = tail.mid(at).split('\n');
    if (lines.size() < 3 || lines.at(2).trimmed() != "%%EOF")
        return false;
    bool ok = false;
    const qint64 offset = lines.at(1).trimmed().toLongLong(&ok);
    if (!ok || offset < 0 || offset + 4 > size)
        return false;
    // The word "xref" has to stand exactly at the offset. This fits a plain cross-reference table;
    // a PDF that keeps its references in a stream object would be judged incomplete.
    return bytes.mid(static_cast<int>(offset), 4) == "xref";
}

// Serves the preview, paper and files. The first two are painted straight onto the printer and
// their failures shown at once, while a file is painted into memory, checked and then queued for
// saving, so its write errors arrive later in the callback.
void CWholeMap::redrawPreview(QPrinter *printer)
{
    if (!printer)
        return;
    const QString target = PrintFileOf(*printer);
    if (target.isEmpty()) {
        // FailureShown is not handled here because PaintPages has already told the user; a second
        // box would repeat it.
        const EPaintResult result = PaintPages(printer);
        if (result == EPaintResult::NotStarted)
            ShowNotStarted(*printer);
        else if (result == EPaintResult::Failed)
            ShowPrintFailed(MESSAGE_PRINT_FAILED, printer->printerName());
        return;
    }
    // A printout to a file is drawn into memory here, on the printer's paper, and the
    // bytes handed to the save queue's worker: the window's thread never waits for a
    // disk or opens a path that can block. The worker writes them through the
    // whole-file writer (its temporary recorded, so a save killed half-way leaves
    // nothing after the next start), which gives them the file's name only when every
    // byte is written: a disk that fills up part-way leaves no cut map where the user
    // looks for it, and an older map of that name stays as it was. A link keeps
    // pointing where it pointed; what stands at the path must be nothing yet or a
    // regular file (a device, a FIFO or a folder there is refused).
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EPaintResult result = EPaintResult::NotStarted;
    {
        // The writer lives in its own block so that it is destroyed, and finished with the buffer,
        // before the buffer is closed and its bytes are examined.
        QPdfWriter pdf(&buffer);
        // Resolution and page layout are copied from the printer, so the pages are divided as they
        // would be on the printer itself.
        pdf.setResolution(printer->resolution());
        pdf.setPageLayout(printer->pageLayout());
        pdf.setCreator(printer->creator());
        pdf.setTitle(printer->docName());
        result = PaintPages(&pdf);
    }
    buffer.close();
    if (result == EPaintResult::NotStarted) {
        ShowNotStarted(*printer);
        return;
    }
    if (result == EPaintResult::FailureShown)
        return;
    const QString shown = QDir::toNativeSeparators(target);
    // Two tests: the painter's own report, and the structure of the bytes, which catches a
    // document that ended incomplete although painting reported success.
    if (result != EPaintResult::Painted || !IsWholePdf(buffer.data())) {
        ShowPrintFailed(MESSAGE_PRINT_FILE_CUT, shown);
        return;
    }
    // The job captures its own copy of the byte array, because the buffer is gone once this method
    // returns.
    const QByteArray bytes = buffer.data();
    QvzPostUserSave(
        target,
        [target, bytes] {
            QString error;
            const StQvzSaveResult saved = QvzUserFile(target, std::numeric_limits<qint64>::max()).saveWhole(bytes, &error);
            if (!saved)
                qCWarning(lcTools).noquote() << "whole map: printout not saved:" << target << error;
            return saved;
        },
        this,
        [this, shown](const StQvzSaveResult &saved) {
            // Sorts the outcome by what the user can do about it. Success shows no box; the faults
            // not named here lead to the advice to check the folder and the write permission.
            switch (saved.fault) {
            case EQvzSaveFault::kNone:
                return;
            // What stands at the path is no file to replace: the box says what it is.
            case EQvzSaveFault::kFolder:
            case EQvzSaveFault::kFifo:
            case EQvzSaveFault::kSocket:
            case EQvzSaveFault::kDevice:
                QvzShowSaveResult(this, windowTitle(), saved);
                return;
            // The disk took part of it: room or a size limit ran out on the way.
            case EQvzSaveFault::kNoSpace:
            case EQvzSaveFault::kSizeLimit:
                ShowPrintFailed(MESSAGE_PRINT_FILE_CUT, shown);
                return;
            default:
                ShowPrintFailed(MESSAGE_PRINT_FILE_NOT_WRITTEN, shown);
                return;
            }
        });
}

void CWholeMap::ShowPrintFailed(EMessageIndex message, const QString &where)
{
    const QString text = getMessageTable(message).arg(where);
    qCWarning(lcTools).noquote() << "whole map: printing failed:" << text;
    QvzUserDialogs().ShowMessageBox(this, QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok);
}

// Paints the legend and then the rows onto a paged device, scaling the map to the page width and
// breaking pages between rows. It returns NotStarted if painting could not begin, Failed if a new
// page or the end failed, and FailureShown if the user has already been told.
CWholeMap::EPaintResult CWholeMap::PaintPages(QPagedPaintDevice *printer)
{
    // Filled again below as pages are begun, so after a failure it holds just the pages reached.
    m_lastPlan.clear();
    // Texts come out black on paper; the screen gets its white back at the end.
    SetTextColour(Qt::black, true);
    // The destructor restores the white text on whichever return is taken, the early ones for
    // failures included.
    struct WhiteAgain {
        CWholeMap *map;
        ~WhiteAgain() { map->SetTextColour(Qt::white, true); }
    } whiteAgain{this};

    QPainter painter;
    if (!painter.begin(printer))
        return EPaintResult::NotStarted;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect viewport = painter.viewport();
    const qreal ratio = devicePixelRatioF();

    // Grabbed after the switch to black, since white text would vanish on the paper.
    QPixmap header = m_ui.legendLabelWidget->grab();
    // A wide window gives a wide legend whose contents stand at the right behind a stretching
    // spacer. The rightmost part is therefore kept: at ratio 1 a legend 1900 wide loses its left
    // 160 pixels.
    const int headerLimit = qRound(1740 * ratio);
    if (header.width() > headerLimit)
        header = header.copy(header.width() - headerLimit, 0, headerLimit, header.height());

    const int pageWidth = viewport.width();
    const int pageHeight = viewport.height();
    int firstFree = pageHeight;
    if (!header.isNull() && header.width() > 0) {
        // Scales the legend to the page width in proportion. One of 870 by 130 on a page 4350 wide
        // becomes 650 high, and a page height of 6000 then leaves 5350 for rows on the first page.
        const int headerHeight = qRound(qreal(header.height()) * pageWidth / header.width());
        painter.drawPixmap(QRect(0, 0, pageWidth, headerHeight), header);
        firstFree = pageHeight - headerHeight;
    }

    const int mapWidth = m_canvas && !m_layers.isEmpty() ? m_canvas->width() : 0;
    // Device pixels per map pixel: a canvas 1000 wide on a page of 4350 gives 4.35. The factor is
    // 0 without rows, and the plan below is then a single default page instead of one computed
    // from heights.
    const double f = mapWidth > 0 ? double(pageWidth) / mapWidth : 0.0;
    QList<int> needed;
    for (const stLayerInfo &row : qAsConst(m_layers))
        needed.append(QvzWholeMap::NeededPixels(f, row.Height));
    const QList<int> tops = QvzWholeMap::RowTops(m_layers);
    const QList<QvzWholeMap::StPage> plan =
        mapWidth > 0 ? QvzWholeMap::PagePlan(needed, firstFree, pageHeight) : QList<QvzWholeMap::StPage>{{}};

    for (int i = 0; i < plan.size(); ++i) {
        const QvzWholeMap::StPage &page = plan.at(i);
        // The first page is open since begin, so a new one is requested from the second on.
        if (i > 0 && !printer->newPage()) {
            painter.end();
            return EPaintResult::Failed;
        }
        m_lastPlan.append(page);
        // A page without rows is still counted in the plan; as the first page it carries the
        // legend alone.
        if (page.RowCount == 0)
            continue;
        const int free = i == 0 ? firstFree : pageHeight;
        int sliceHeight = 0;
        for (int r = page.FirstRow; r < page.FirstRow + page.RowCount; ++r)
            sliceHeight += m_layers.at(r).Height;
        // The slice is in canvas coordinates: the full width, from the top of the page's first row
        // down to the end of its last.
        const QRect slice(0, tops.at(page.FirstRow), mapWidth, sliceHeight);

        // Only this page's rows are drawn into a picture, so a large map never needs
        // one picture of the whole canvas. The picture is opaque, on the paper's white:
        // a transparent one would carry an alpha mask into the file that costs more to
        // write than the picture itself, and shows the same white paper through it.
        QImage picture(QSize(qCeil(mapWidth * ratio), qCeil(sliceHeight * ratio)), QImage::Format_RGB32);
        if (picture.isNull()) {
            // Said once, as a lack of memory; the pages so far are no map to keep.
            ShowOutOfMemory();
            painter.end();
            return EPaintResult::FailureShown;
        }
        // With the ratio set, render goes on working in canvas units while the picture holds the
        // finer pixels: a slice of 1000 by 300 at ratio 1.5 fills 1500 by 450.
        picture.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, and the render call below draws the children
        // without the canvas background, so the white has to be laid first.
        picture.fill(Qt::white);
        m_canvas->render(&picture, QPoint(), QRegion(slice), QWidget::DrawChildren);

        // A row too tall for its page is marked ScaledAlone and shrunk to fit. With f = 4.35, 5000
        // pixels free and a slice 1250 high, the scale becomes 4.0, and the row prints narrower
        // than the page, starting at the left edge.
        double scale = f;
        if (page.ScaledAlone)
            scale = qMin(f, double(free) / sliceHeight);
        // The top is the space already used: the legend's height on the first page, and 0 on the
        // later ones, where free equals the page height.
        const QRectF target(0, pageHeight - free, mapWidth * scale, sliceHeight * scale);
        painter.drawImage(target, picture);
    }
    // The end of painting can fail too, so its result decides between Painted and Failed.
    return painter.end() ? EPaintResult::Painted : EPaintResult::Failed;
}

// Asks the host for the two addresses, runs the collecting dialog and then opens the map. The
// returned window has no parent and deletes itself on closing, so the pointer must not be used
// after that.
CWholeMap *QvzOpenWholeMap(IQvzToolsHost &host, int printSize)
{
    QByteArray referenceMac;
    QByteArray interfaceMac;
    host.ToolsTreeViewInfo(referenceMac, interfaceMac);
    {
        CWholeMapVlanIdUpdateMessageDialog collect(host);
        // The addresses go in here in the reverse of the order used by the calls around it. The
        // block ends the dialog before the map is created.
        collect.ShowDialog(interfaceMac, referenceMac);
    }
    auto *map = new CWholeMap(host);
    map->showWindow(referenceMac, interfaceMac, printSize);
    return map;
}
