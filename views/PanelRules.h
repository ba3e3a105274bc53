#pragma once
// The rules of the front panel: where a port's icon lies on the panel picture,
// which icon a port's state calls for, which ports a stack member's view draws,
// where the stack-number badge and an access point's radios go, and which stack
// buttons a stack shows. Every answer comes from the catalogue and the records
// handed in; nothing here touches a widget.
//
// Rectangles are in the coordinates of the widget that holds both the panel
// picture (drawn at its origin) and the icon labels.

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/CModelPortInfo.h"

#include <QPixmap>
#include <QRect>
#include <QString>

// Highest port label of the port-state tab ("labelPort1" … "labelPort53").
constexpr int kQvzPanelPortLabels = 53;
// Highest port a position table is read for.
constexpr int kQvzPanelMaxTablePort = 52;

// A port icon's rectangle: (x, y − 5) to (x + 25, y + 15), 38 wide on the QSFP28
// cages of the 30-port models; the combo ports in SFP mode (combo state 1) take their
// cage's entry. The null rectangle for a port without a place: no table, a port
// outside 1-52 or past the model's own table, ports 29 and 30 of a model without
// them (the 28-port models keep their stack badge in that entry).
QRect QvzPanelPortIconRect(EModelNameType model, int port, unsigned comboState);

// Whether a switch port's icon shows on the port-state and bandwidth tabs: codes 2-10
// and 13-16, and code 0 while a loop is reported (then with the abnormal icon).
bool QvzPanelIsPortIconDisp(unsigned portStatus, bool loop);
// An access point's wired port: codes 2-10 and 13-16 only.
bool QvzPanelIsApPortIconDisp(unsigned portStatus);

// Which of the three pictures a port shows; the first match wins.
enum EQvzPortIconKind {
    QVZ_PORT_ICON_NORMAL = 0,
    QVZ_PORT_ICON_WARNING = 1,  // transmit load high
    QVZ_PORT_ICON_ABNORMAL = 2, // transmit load at its limit, SFP level out of range, or a loop
};
EQvzPortIconKind QvzPanelPortIconKind(bool loop, unsigned sfpRecvStatus, unsigned transmitLoadStatus);

// The port-state icon's picture path, and whether it is to be turned by half a
// turn (only a normal icon on a port the catalogue turns: the abnormal and warning
// pictures come in both directions already).
struct StQvzPortIcon {
    QString path;
    bool rotate = false;
};
StQvzPortIcon QvzPanelPortStateIcon(int port, unsigned portStatus, bool loop, unsigned sfpRecvStatus,
                                    unsigned transmitLoadStatus, EModelNameType model, unsigned comboState);
// The pixmap turned by 180 degrees, without smoothing.
QPixmap QvzPanelRotatePixmap(const QPixmap &pixmap);

// The label a port record is drawn on in the view of one stack member, or 0 when the
// view skips it. Stacked: member 0 keeps ports up to 200, member 1 201-400, member 2
// 401-600, member 3 from 601, drawn on port modulo 200; another member keeps
// nothing. Not stacked: ports up to 199 on their own number. Labels run 1 to
// `lastLabel`.
int QvzPanelLabelPort(bool stacked, int member, quint32 port, int lastLabel);

// The position-table entry of the stack-number badge, or -1 for a model that cannot
// be stacked.
int QvzPanelStackBadgeEntry(EModelNameType model);
// The badge's rectangle (x, y) to (x + 14, y + 18); null without a badge place.
QRect QvzPanelStackBadgeRect(EModelNameType model);
// "1.png" while the switch reports no stack number; else the chosen member's
// (0-3 → "1.png"-"4.png"); empty for any other member.
QString QvzPanelStackBadgeImage(unsigned stackNo, int member);

// The stack buttons a stack shows: bit k − 1 for button k, from the unit IDs of its
// first `UnitCount` entries (never past the entries present; IDs outside 1-4 show
// nothing).
unsigned QvzPanelStackButtonMask(const StackInfo &stack);

// The style sheets of the chosen stack button and of the others.
QString QvzPanelStackButtonChosenStyle();
QString QvzPanelStackButtonOtherStyle();

// The position-table entries of an access point's three radio icons (2.4 GHz, 5 GHz,
// the second 5 GHz or the 6 GHz radio); -1 where the model leaves that icon alone.
struct StQvzRadioEntries {
    int entry[3] = {-1, -1, -1};
};
StQvzRadioEntries QvzPanelRadioEntries(EModelNameType model);
// Whether each of those radios is on.
void QvzPanelRadioEnabled(EModelNameType model, const CWirelessInfo &radios, bool enabled[3]);
// A radio icon's rectangle (x, y) to (x + 37, y + 26); null when the table lacks the entry.
QRect QvzPanelRadioRect(EModelNameType model, int entry);
