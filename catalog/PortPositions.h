#pragma once
// Where each model's panel picture shows its ports, and what it shows there.
//
// The device panel lays a port icon over every port position (x, y) of a model's
// table with the icon's top-left corner at (x, y - PortIconLift) on the panel
// picture, and the stack-number badge and the radio indicators with theirs at (x, y). The picture
// generator (resources/) draws the panel pictures from these same tables, so a
// socket on a picture always sits exactly under the icon that covers it.
//
// A switch table holds port 1 to its last port (SFP ports numbered above the
// copper ports included), then on combo-port models the fibre side of each
// combo port in port order, then on stackable models the stack-number display.
// An access-point table holds its LAN ports, then its radio indicators
// (2.4 GHz, 5 GHz, and a second 5 GHz or a 6 GHz radio where it has one).
// Models that share a layout share a table; a smaller model uses its first rows.

#include <QSize>
#include <QStringList>

// The sockets and indicators a panel picture draws, one letter per table row.
// A turned socket is mounted face down: the picture is the upright one turned
// by half a turn, as the panel turns the link icons of those ports.
enum EPanelSlot : char {
    PANEL_SLOT_RJ45 = 'u',
    PANEL_SLOT_RJ45_TURNED = 'd',
    PANEL_SLOT_MINI_RJ45 = 'U',        // models drawn with the "_mini" icons
    PANEL_SLOT_MINI_RJ45_TURNED = 'D',
    PANEL_SLOT_SFP = 's',
    PANEL_SLOT_SFP_TURNED = 'S',
    PANEL_SLOT_MINI_SFP = 'm',
    PANEL_SLOT_COMBO_SFP = 'f',        // fibre side of a combo port
    PANEL_SLOT_COMBO_SFP_TURNED = 'F',
    PANEL_SLOT_QSFP = 'q',
    PANEL_SLOT_STACK_NUMBER = 'n',
    PANEL_SLOT_RADIO_24GHZ = 'a',
    PANEL_SLOT_RADIO_5GHZ = 'b',
    PANEL_SLOT_RADIO_THIRD = 'c',      // second 5 GHz radio, or 6 GHz on the 6 GHz picture
};

// What the second picture of a model with two panel pictures shows.
enum EPanelVariant : int {
    PANEL_VARIANT_NONE = 0,
    PANEL_VARIANT_DARK = 1, // the black colour model
    PANEL_VARIANT_6GHZ = 2, // the third radio bound to 6 GHz
};

// One catalogued model's pictures.
struct stPanelLayout {
    int modelNameType;
    const char *label;            // model name printed on the panel
    const char *panelPictures[2]; // file names, one per colour variant; unused: null
    const char *treeIcons[2];
    EPanelVariant secondPicture;
    int width;                    // size of the panel picture in pixels
    int height;
    const int (*positions)[2];
    int positionCount;            // rows of the table
    const char *slotKinds;        // EPanelSlot letters of the rows this model uses
};

namespace PortPositions {

// The model's position table, or null for types without a panel (0, 66, 67 and above).
const int (*GetPosPortTable(int modelNameType))[2];
// Rows of that table; 0 without one.
int GetPosPortCount(int modelNameType);
// The model's pictures, or null without a panel.
const stPanelLayout *GetPanelLayout(int modelNameType);
// File names in the resource folder; empty without a panel.
QStringList GetPanelPictureNames(int modelNameType);
QStringList GetTreeIconNames(int modelNameType);
// Size of the icon laid on a slot, and so of the socket drawn under it; empty for an unknown letter.
QSize GetSlotSize(char slot);

// How far above its table position a port's icon, and so its socket, lies.
constexpr int PortIconLift = 5;

// Sizes of the pictures that are not panels.
constexpr int TreeIconWidth = 65;
constexpr int TreeIconHeight = 32;

} // namespace PortPositions
