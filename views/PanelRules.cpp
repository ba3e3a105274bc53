/*
 * Answers where things lie on the front panel and which picture they take, from the catalogue
 * singleton and the records passed in, with no changing state of its own. Places come from the
 * model's position table: a port, badge or radio is first turned into a row index, which is
 * checked against the row count before x and y are read. Port icons go through one severity
 * ranking, and its result picks the catalogue lookup. The stack functions narrow record numbers to
 * one member's labels and choose its badge picture and buttons.
 */
#include "PanelRules.h"

#include "catalog/PortPositions.h"

#include <QTransform>

namespace {

CAddDeviceInfoManager *catalogue()
{
    return CAddDeviceInfoManager::getInstance();
}

// Rows of the model's position table; entry n − 1 holds port n, then the extra entries.
int tableRows(EModelNameType model)
{
    // A model without a table counts as zero rows, so an index checked against this result is
    // refused for it.
    return catalogue()->getPosPortTable(model) ? PortPositions::GetPosPortCount(model) : 0;
}

bool isThirtyPortModel(EModelNameType model)
{
    // This is a range test on enum order, so a model inserted between these two enumerators is
    // treated as a 30-port model as well.
    return model >= MODELNAME_JXQ4820_30MC && model <= MODELNAME_JXQ7720_30TCS;
}

// The entry of a combo port's SFP cage, or the port's own entry.
int comboEntry(EModelNameType model, int port, unsigned comboState)
{
    const int own = port - 1;
    if (comboState != 1)
        return own;
    // The cage rows follow the rows of the ports, hence the shift by the number of combo ports:
    // port 9 moves from entry 8 to 10, port 17 from 16 to 18, and port 21 from 20 to 24.
    switch (model) {
    case MODELNAME_JXQ4720_10NT:
    case MODELNAME_JXQ4721P_10NT:
    case MODELNAME_JXQ4810P_10G:
    case MODELNAME_ZQJ4811P_10G:
        return (port == 9 || port == 10) ? own + 2 : own;
    case MODELNAME_JXQ4810P_18G:
        return (port == 17 || port == 18) ? own + 2 : own;
    case MODELNAME_JXQ4600_24G:
        return (port >= 21 && port <= 24) ? own + 4 : own;
    default:
        return own;
    }
}

const char kButtonBase[] = "QPushButton{background-color: rgb(76, 76, 76);color: rgb(240, 240, 240);}";

} // namespace

QRect QvzPanelPortIconRect(EModelNameType model, int port, unsigned comboState)
{
    const PosPortTable table = catalogue()->getPosPortTable(model);
    const int rows = tableRows(model);
    // Bounded by the table's own length too: a short table must not be read past its end.
    if (!table || port < 1 || port > kQvzPanelMaxTablePort || port > rows)
        return QRect();
    bool wide = false;
    if (port == 29 || port == 30) {
        // The 30-port models have their QSFP28 cages there. On the 28-port models
        // that entry is the stack badge, so no port; the 52-port models have copper
        // ports there like any other.
        if (isThirtyPortModel(model))
            wide = true;
        else if (catalogue()->getMaxPort(model) < port)
            return QRect();
    }
    const int entry = comboEntry(model, port, comboState);
    // The port check above does not cover the combo shift: port 10 in SFP mode needs entry 11, so
    // a table of only 10 rows gives the null rectangle here.
    if (entry < 0 || entry >= rows)
        return QRect();
    const int x = table[entry][0];
    const int y = table[entry][1];
    // A QRect built from two points includes both corners, so the size is one more than the
    // offsets: 26 by 21 pixels, or 38 by 21 for the wide cages.
    return QRect(QPoint(x, y - 5), QPoint(x + (wide ? 37 : 25), y + 15));
}

bool QvzPanelIsPortIconDisp(unsigned portStatus, bool loop)
{
    // Code 0 lies outside both ranges of the access point rule, so it has to be answered here for
    // a looping port to show at all.
    if (portStatus == 0)
        return loop;
    return QvzPanelIsApPortIconDisp(portStatus);
}

bool QvzPanelIsApPortIconDisp(unsigned portStatus)
{
    return (portStatus >= 2 && portStatus <= 10) || (portStatus >= 13 && portStatus <= 16);
}

EQvzPortIconKind QvzPanelPortIconKind(bool loop, unsigned sfpRecvStatus, unsigned transmitLoadStatus)
{
    // The abnormal test comes first because the conditions can overlap: a looping port with
    // transmit load 1 is abnormal, not a warning.
    if (transmitLoadStatus == 2 || sfpRecvStatus == 1 || sfpRecvStatus == 2 || loop)
        return QVZ_PORT_ICON_ABNORMAL;
    if (transmitLoadStatus == 1)
        return QVZ_PORT_ICON_WARNING;
    return QVZ_PORT_ICON_NORMAL;
}

StQvzPortIcon QvzPanelPortStateIcon(int port, unsigned portStatus, bool loop, unsigned sfpRecvStatus,
                                    unsigned transmitLoadStatus, EModelNameType model, unsigned comboState)
{
    // The catalogue takes unsigned ports; a negative one matches no port list.
    const unsigned p = port < 0 ? 0u : static_cast<unsigned>(port);
    StQvzPortIcon icon;
    switch (QvzPanelPortIconKind(loop, sfpRecvStatus, transmitLoadStatus)) {
    case QVZ_PORT_ICON_ABNORMAL:
        icon.path = catalogue()->getAbnormalIconImageName(model, p, comboState);
        break;
    case QVZ_PORT_ICON_WARNING:
        icon.path = catalogue()->getWarningIconImageName(model, p, comboState);
        break;
    case QVZ_PORT_ICON_NORMAL:
        // Only this lookup is given the port status, so the other two pictures are chosen without
        // regard to it.
        icon.path = catalogue()->getNormalIconImageName(model, p, comboState, portStatus);
        icon.rotate = catalogue()->isIconRotatePort(model, p);
        break;
    }
    return icon;
}

QPixmap QvzPanelRotatePixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return pixmap;
    QTransform turn;
    // Half a turn moves whole pixels onto whole pixels, so the fast transformation loses no
    // detail.
    turn.rotate(180);
    return pixmap.transformed(turn, Qt::FastTransformation);
}

int QvzPanelLabelPort(bool stacked, int member, quint32 port, int lastLabel)
{
    quint32 n = port;
    if (stacked) {
        bool kept = false;
        switch (member) {
        case 0: kept = port <= 200; break;
        case 1: kept = port >= 201 && port <= 400; break;
        case 2: kept = port >= 401 && port <= 600; break;
        case 3: kept = port >= 601; break;
        default: break;
        }
        if (!kept)
            return 0;
        // Port 205 of member 1 becomes 5. Ports 200, 400 and 600 pass their member's test but
        // leave 0, so they get no label. Member 3 has no upper bound, so port 805 also becomes 5.
        n = port % 200;
    } else if (port > 199) {
        return 0;
    }
    // The limit is compared unsigned, so lastLabel must not be negative: it would wrap to a huge
    // bound and let every n from 1 up through.
    return (n >= 1 && n <= quint32(lastLabel)) ? int(n) : 0;
}

int QvzPanelStackBadgeEntry(EModelNameType model)
{
    if (!catalogue()->isStackUse(model))
        return -1;
    switch (model) {
    case MODELNAME_JXQ4810_28GT:
    case MODELNAME_JXQ4810P_28GT:
    case MODELNAME_JXQ7700_28GT:
    case MODELNAME_ZQJ4810_28GT:
        // These values are row indexes counted from 0, so 28 is the row after 28 ports, the one
        // port 29 would use. QvzPanelPortIconRect therefore refuses that port on a model whose
        // highest port is lower.
        return 28;
    case MODELNAME_JXQ4810_52GT:
    case MODELNAME_JXQ7700_52GT:
        return 52;
    case MODELNAME_JXQ4820_16MT:
    case MODELNAME_JXQ4822P_16MT:
    case MODELNAME_JXQ7720_16MT:
    case MODELNAME_JXQ7720_16TMS:
        return 16;
    case MODELNAME_JXQ4820_30MC:
    case MODELNAME_JXQ4822P_30MC:
    case MODELNAME_JXQ7720_30MC:
    case MODELNAME_JXQ7720_30TCS:
        return 30;
    default:
        // A stackable model outside the lists gets entry 0 rather than -1, so its badge is placed
        // by the table's first row.
        return 0;
    }
}

QRect QvzPanelStackBadgeRect(EModelNameType model)
{
    const int entry = QvzPanelStackBadgeEntry(model);
    const PosPortTable table = catalogue()->getPosPortTable(model);
    // The -1 of a model that cannot be stacked must be caught here, before it is used as an index.
    if (entry < 0 || !table || entry >= tableRows(model))
        return QRect();
    const int x = table[entry][0];
    const int y = table[entry][1];
    return QRect(QPoint(x, y), QPoint(x + 14, y + 18));
}

QString QvzPanelStackBadgeImage(unsigned stackNo, int member)
{
    static const QString prefix = QStringLiteral(":/QVZmonitor/Resources/");
    // Without a stack number the member is not looked at, so even an out-of-range member gives the
    // first picture.
    if (stackNo == 0)
        return prefix + QStringLiteral("1.png");
    if (member < 0 || member > 3)
        return QString();
    return prefix + QString::number(member + 1) + QStringLiteral(".png");
}

unsigned QvzPanelStackButtonMask(const StackInfo &stack)
{
    unsigned mask = 0;
    const int count = int(qMin<quint32>(stack.UnitCount, quint32(stack.UnitList.size())));
    for (int i = 0; i < count; ++i) {
        const qint32 id = stack.UnitList.at(i).UnitId;
        // Unit IDs 1 and 3 set bits 0 and 2, a mask of 5, and a repeated ID sets the same bit
        // again. The range check also keeps the shift count from going negative.
        if (id >= 1 && id <= 4)
            mask |= 1u << (id - 1);
    }
    return mask;
}

QString QvzPanelStackButtonChosenStyle()
{
    // Light on the dark panel, with a frame of its own: a checked button left to the
    // platform's frame is drawn sunken and darker than the others, which reads as
    // the one unit not chosen.
    return QStringLiteral("QPushButton{background-color: rgb(240, 240, 240);color: rgb(40, 40, 40);"
                          "border: 1px solid rgb(255, 255, 255);border-radius: 3px;}");
}

QString QvzPanelStackButtonOtherStyle()
{
    // The hover rule sets only the background and borders, so the text colour of the base rule
    // still applies under the pointer.
    return QString::fromLatin1(kButtonBase)
        + QStringLiteral("QPushButton:hover{background-color: rgba(255, 255, 255, 20);border-top: 1.5px solid "
                         "rgba(255, 255, 255, 20);border-bottom: 2px solid rgb(0,0,0);border-right: 2px solid "
                         "rgb(0,0,0);border-left: 1.5px solid rgba(255, 255, 255, 20);}");
}

StQvzRadioEntries QvzPanelRadioEntries(EModelNameType model)
{
    // The entries start at -1, so a case fills in only the radios it has: two-radio models keep -1
    // in the third place, and an unlisted model in all three.
    StQvzRadioEntries e;
    switch (model) {
    case MODELNAME_JQZ502:
    case MODELNAME_JQZ512:
    case MODELNAME_JQZ522:
    case MODELNAME_JQZ602:
    case MODELNAME_JQZ622:
        e.entry[0] = 1;
        e.entry[1] = 2;
        break;
    case MODELNAME_JQZ802:
        e.entry[0] = 2;
        e.entry[1] = 3;
        break;
    case MODELNAME_JQZ613:
    case MODELNAME_JQZ813:
    case MODELNAME_JQZ623:
        e.entry[0] = 1;
        e.entry[1] = 2;
        e.entry[2] = 3;
        break;
    default:
        break;
    }
    return e;
}

void QvzPanelRadioEnabled(EModelNameType model, const CWirelessInfo &radios, bool enabled[3])
{
    // The order matches QvzPanelRadioEntries, so enabled[i] belongs to entry[i]. All three places
    // are written for every model, even where the entry is -1, so the caller must check the entry
    // too.
    enabled[0] = radios.GetZone24GHzEnable();
    enabled[1] = radios.GetZone50GHzEnable();
    enabled[2] = radios.GetZone50GHzEnable_2();
    // The third radio of the 6 GHz model is either a second 5 GHz radio or a 6 GHz one.
    if (model == MODELNAME_JQZ623)
        enabled[2] = enabled[2] || radios.GetZone60GHzEnable();
}

QRect QvzPanelRadioRect(EModelNameType model, int entry)
{
    const PosPortTable table = catalogue()->getPosPortTable(model);
    // The -1 of an absent radio icon is accepted and gives the null rectangle, so entries can be
    // passed in unchecked.
    if (!table || entry < 0 || entry >= tableRows(model))
        return QRect();
    const int x = table[entry][0];
    const int y = table[entry][1];
    return QRect(QPoint(x, y), QPoint(x + 37, y + 26));
}
