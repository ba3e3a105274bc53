// The model table: what setDeviceInfo sets for each catalogue entry 1 to 65.
// One array per group of fields, one row per model, so each row can be read
// against the model's data sheet. Fields a row does not name keep the values
// initDeviceInfo gives them; entries 0, 66 and 67 have no rows at all. The
// pictures and port positions come from the panel layouts (PortPositions),
// which the picture generator draws from as well.

// Included first: its layout record has a member that Qt's keyword macros
// (pulled in by QObject) would otherwise rewrite.
#include "PortPositions.h"

#include "CAddDeviceInfoManager.h"

namespace {

// The catalogue constant is a quint16, while the column it fills is an unsigned. The value 0xFFFF
// therefore travels through the table as 65535, and setDeviceInfo narrows it back to 0xFFFF, so
// comparisons with NoComboPort still hold.
constexpr unsigned NoCombo = CAddDeviceInfoManager::NoComboPort;

// The rows are plain aggregates of numbers and string literals, so the tables are initialised at
// compile time and are ready even if the catalogue is first asked for during static
// initialisation. Values are matched to fields by position, and trailing values left out of a row
// silently become zero, false or null, so a new field needs a value in each row.
struct IdentityRow {
    // The EModelNameType index, and the key findRow searches for. It must be unique within a
    // table, because a second row with the same number would never be reached. The order of the
    // rows does not matter to the search.
    int type;
    const char *modelName;
    // An EModelType value written as a number: 0 for the switches in rows 1 to 56 and 2 for the
    // access points in rows 57 to 65. It is cast without a check, so a number outside the enum
    // would go into the entry unnoticed.
    int kind;
    int deviceCommand;
    bool enableVlanId;
    // A GetVlanIdCommandType_e value, 0 to 3. It is filled in even where enableVlanId is false:
    // rows 5 to 9 carry style 3 with VLAN IDs switched off. The style alone therefore does not
    // tell whether a model offers VLAN IDs.
    int vlanIdCommand;
    // Not an upper bound for the numbers in the SFP list. Row 1 has 8 ports here with SFP ports 9
    // and 10, while row 30 has 10 here and the same SFP ports. Check the port lists too before
    // using this as the size of a port loop.
    int maxPort;
    bool stackUse;
    // The first port of the combo group, or NoCombo. In the rows that have one it equals the first
    // SFP port of the same model in kPorts: row 7 has 21 here and "21-24" there, row 35 has 17
    // here and "17, 18" there. Change the two together.
    unsigned startComboPort;
    // Zero except for rows 14 to 16, which hold 3, 5 and 3.
    int maxFrameCounter;
};

// Port lists are written as "9, 10" or "1-8, 10, 12-16"; "all" and "even"
// stand for the rotate codes.
struct PortRow {
    // Same key as in the other tables. Each table is searched on its own, so a model missing from
    // one of them loses that group of fields alone, with no message.
    int type;
    // Port numbers inside a single stack unit, since isSfpPort reduces a port modulo 200 before
    // the comparison. An empty string means the model has no SFP ports.
    const char *sfpPorts;
    // Filled for rows 53 to 56 alone, with ports 29 and 30. These ports are kept out of the SFP
    // list, so code that wants every optical port has to read both lists.
    const char *qsfpPorts;
    // Takes a port list or one of the two code words. The code words stay compact whatever the
    // port count: "even" becomes the single element 1001 instead of 2, 4, 6 and so on, so readers
    // must test for the codes and not just look the port up.
    const char *turnedIcons;
    bool iconSizeNormal;
};

// The PoE flags move together: poeTab, poePauseColumn and poePause have the same value within each
// row, and supplyType is non-zero exactly in the rows where they are true. Keep that agreement
// when adding a model, as the entry stores each of them separately and nothing cross-checks them.
struct PoeRow {
    int type;
    int supplyType;
    // Has the same value as supplyDetail in each row. Row 16 is the PoE model in which both are
    // false, so this flag cannot stand in for "has PoE".
    bool overSupplyTrap;
    bool supplyDetail;
    // Can be non-zero on a model without PoE (row 1 has 70.0) and zero on others (row 4 has 0.0).
    // Decide whether a model supplies power from the PoE flags, not from this figure.
    double maxWatts;
    // In the PoE rows this is the maximum less 7 W: 124 gives 117, 370 gives 363, 720 gives 713.
    // Rows without PoE hold 63.0 whatever their maximum, even when that is 0.0, so the difference
    // means nothing there.
    double guardWatts;
    bool poeTab;
    bool poePauseColumn;
    bool poePause;
    // Lists the exceptions, not the permitted ports. An empty string on a PoE model, as in rows 16
    // and 54, therefore excludes no port at all.
    const char *portsWithoutPoePause;
};

// The byte positions are zero-based offsets, and the first and last byte are both counted. For row
// 5 the range 14 to 23 covers 23 - 14 + 1 = 10 bytes, the length of "JXQ4600-8G". When a signature
// changes, its last byte has to move with it.
struct FirmwareRow {
    int type;
    int fwUpdateType;
    bool bulk;
    // Holds "disable", "enable" or a revision such as "Rev.2.03.14". It agrees with the bulk flag:
    // "disable" appears exactly where bulk is false, so the two must be edited as a pair.
    const char *bulkRule;
    bool scramble;
    // Rows with null here have 0 for both byte positions, which read literally would still
    // describe a range of one byte. Whether a signature exists must be judged from the text, not
    // from the range.
    const char *signature; // null: no signature is compared
    int signatureFirstByte;
    int signatureLastByte; // inclusive
    // An offset of its own, not one relative to the signature. It can lie after the signature, as
    // in row 4 (signature 0 to 3, revision at 12), or before it, as in row 14 (signature 69660 to
    // 69663, revision at 69652).
    int revisionAt;
    // True for rows 5 to 9, 28 and 29, the rows whose signature is a long model name instead of a
    // four-character code.
    bool asciiRevision;
    // Holds "hidden", "show" or a revision. Where it is a revision it equals the bulk rule of the
    // same row, but the reverse does not hold: row 17 has a revision as its bulk rule and "show"
    // here.
    const char *sysNameRule;
};

// Ten bools stand side by side, so two swapped values still compile and merely show the wrong tab,
// button or column. Count the position against the heading line of kView when editing a row.
struct ViewRow {
    int type;
    bool bandwidthTab;
    bool webButton;
    bool basicButton;
    // True for rows 10 to 16, which covers the JXQ4610 models as well as the JXQ4700 ones,
    // although the entry's field carries the name of the JXQ4700 family.
    bool settingsWindowButton;
    bool batchFirmware;
    bool ipSetting;
    bool configSaveApply;
    // Independent of keepAliveAllowed. Rows 25 to 27 show the column but do not allow keep-alive,
    // while the access points in rows 57 to 65 allow it and have no column. Neither flag can be
    // derived from the other.
    bool arrivalColumn;
    bool powerColumn;
    bool keepAliveAllowed;
    // A selector with the values 0, 1 and 2, not a flag, so testing it as a bool would merge 1 and
    // 2.
    int energyText;
    bool sfpReceivePower;
};

// Covers rows 57 to 65. Switch entries find no row here, so their radio and colour fields stay
// exactly as initDeviceInfo left them.
struct AccessPointRow {
    int type;
    // Is 2 exactly in the rows where second5GHz is true (62, 63 and 65) and 1 in the others.
    int radioModules;
    bool second5GHz;
    bool sixGHz;
    bool virtualControllerMacCheck;
    // No spaces may follow the commas, because parseNames does not trim: a space would become part
    // of the name and an exact comparison with that name would fail.
    const char *colorModelNames; // comma-separated
    // Tied to colorModelNames by position. In row 58 "S2W" belongs to JQZ512_W and "S2B" to
    // JQZ512_B. Adding or reordering a colour in one string requires the same change in the other,
    // since nothing checks that the counts match.
    const char *serialPrefixes;  // comma-separated, one per colour model name
};


// Table: identity and protocol
const IdentityRow kIdentity[] = {
    // type, model name, kind, command set, VLAN IDs, VLAN-ID style, ports, stack, combo from, frame counters
    {1, "QVZ7-8", 0, 4, true, 3, 8, false, NoCombo, 0},
    {2, "QVZ7-8", 0, 4, true, 3, 8, false, NoCombo, 0},
    {3, "QVZ7-16", 0, 4, true, 3, 16, false, NoCombo, 0},
    {4, "QVZ8", 0, 5, true, 3, 10, false, NoCombo, 0},
    {5, "JXQ4600-8G", 0, 6, false, 3, 8, false, NoCombo, 0},
    {6, "JXQ4600-16G", 0, 6, false, 3, 16, false, NoCombo, 0},
    {7, "JXQ4600-24G", 0, 10, false, 3, 24, false, 21, 0},
    {8, "JXQ4600-5PoE", 0, 9, false, 3, 5, false, NoCombo, 0},
    {9, "JXQ4600-10PoE", 0, 9, false, 3, 10, false, NoCombo, 0},
    {10, "JXQ4610-5G", 0, 7, true, 1, 5, false, NoCombo, 0},
    {11, "JXQ4610-8G", 0, 7, true, 1, 8, false, NoCombo, 0},
    {12, "JXQ4610-16G", 0, 7, true, 1, 16, false, NoCombo, 0},
    {13, "JXQ4610P-8G", 0, 8, true, 1, 8, false, NoCombo, 0},
    {14, "JXQ4700-8G", 0, 0, true, 1, 8, false, NoCombo, 3},
    {15, "JXQ4700-24G", 0, 0, true, 1, 24, false, NoCombo, 5},
    {16, "JXQ4700-8PoE", 0, 1, true, 1, 8, false, NoCombo, 3},
    {17, "JXQ4710-8G", 0, 14, true, 3, 8, false, NoCombo, 0},
    {18, "JXQ4710-16G", 0, 14, true, 3, 16, false, NoCombo, 0},
    {19, "JXQ4710-24G", 0, 14, true, 3, 24, false, NoCombo, 0},
    {20, "JXQ4710P-10G", 0, 15, true, 3, 10, false, NoCombo, 0},
    {21, "JXQ4710P-18G", 0, 15, true, 3, 18, false, NoCombo, 0},
    {22, "JXQ4710P-28G", 0, 15, true, 3, 28, false, NoCombo, 0},
    {23, "JXQ4720-10NT", 0, 16, true, 3, 10, false, 9, 0},
    {24, "JXQ4721P-10NT", 0, 19, true, 3, 10, false, 9, 0},
    {25, "JXQ4800-8G", 0, 3, true, 2, 8, false, NoCombo, 0},
    {26, "JXQ4800-16G", 0, 3, true, 2, 16, false, NoCombo, 0},
    {27, "JXQ4800-24G", 0, 3, true, 2, 24, false, NoCombo, 0},
    {28, "ZQJ4600P-5G", 0, 9, false, 3, 5, false, NoCombo, 0},
    {29, "ZQJ4600P-10G", 0, 9, false, 3, 10, false, NoCombo, 0},
    {30, "JXQ4810-10G", 0, 12, true, 2, 10, false, NoCombo, 0},
    {31, "JXQ4810-18GT", 0, 12, true, 2, 18, false, NoCombo, 0},
    {32, "JXQ4810-28GT", 0, 12, true, 2, 28, true, NoCombo, 0},
    {33, "JXQ4810-52GT", 0, 12, true, 2, 52, true, NoCombo, 0},
    {34, "JXQ4810P-10G", 0, 11, true, 2, 10, false, 9, 0},
    {35, "JXQ4810P-18G", 0, 11, true, 2, 18, false, 17, 0},
    {36, "JXQ4810P-28GT", 0, 11, true, 2, 28, true, NoCombo, 0},
    {37, "JXQ7600-10G", 0, 12, true, 2, 10, false, NoCombo, 0},
    {38, "JXQ7600-18GT", 0, 12, true, 2, 18, false, NoCombo, 0},
    {39, "JXQ7700-28GT", 0, 13, true, 2, 28, true, NoCombo, 0},
    {40, "JXQ7700-52GT", 0, 13, true, 2, 52, true, NoCombo, 0},
    {41, "ZQJ4810-10G", 0, 12, true, 2, 10, false, NoCombo, 0},
    {42, "ZQJ4810-18GT", 0, 12, true, 2, 18, false, NoCombo, 0},
    {43, "ZQJ4810-28GT", 0, 12, true, 2, 28, true, NoCombo, 0},
    {44, "ZQJ4811P-10G", 0, 11, true, 2, 10, false, 9, 0},
    {45, "JXQ4820-16MT", 0, 12, true, 2, 16, true, NoCombo, 0},
    {46, "JXQ4822P-16MT", 0, 11, true, 2, 16, true, NoCombo, 0},
    {47, "JXQ7720-16MT", 0, 12, true, 2, 16, true, NoCombo, 0},
    {48, "JXQ7720-16TMs", 0, 12, true, 2, 16, true, NoCombo, 0},
    {49, "JXQ4720-18NT", 0, 17, true, 3, 18, false, NoCombo, 0},
    {50, "JXQ4720-26NT", 0, 17, true, 3, 26, false, NoCombo, 0},
    {51, "JXQ4720P-18NT", 0, 18, true, 3, 18, false, NoCombo, 0},
    {52, "JXQ4720P-26NT", 0, 18, true, 3, 26, false, NoCombo, 0},
    {53, "JXQ4820-30MC", 0, 12, true, 2, 30, true, NoCombo, 0},
    {54, "JXQ4822P-30MC", 0, 11, true, 2, 30, true, NoCombo, 0},
    {55, "JXQ7720-30MC", 0, 12, true, 2, 30, true, NoCombo, 0},
    {56, "JXQ7720-30TCs", 0, 13, true, 2, 30, true, NoCombo, 0},
    {57, "JQZ502", 2, 2, true, 0, 1, false, NoCombo, 0},
    {58, "JQZ512", 2, 2, true, 0, 1, false, NoCombo, 0},
    {59, "JQZ522", 2, 2, true, 0, 1, false, NoCombo, 0},
    {60, "JQZ602", 2, 2, true, 0, 1, false, NoCombo, 0},
    {61, "JQZ802", 2, 2, true, 0, 2, false, NoCombo, 0},
    {62, "JQZ613", 2, 2, true, 0, 1, false, NoCombo, 0},
    {63, "JQZ813", 2, 2, true, 0, 1, false, NoCombo, 0},
    {64, "JQZ622", 2, 2, true, 0, 1, false, NoCombo, 0},
    {65, "JQZ623", 2, 2, true, 0, 1, false, NoCombo, 0},
};

// Table: port lists and icon size ("all" and "even" are the rotate-all and rotate-even codes)
const PortRow kPorts[] = {
    // type, SFP ports, QSFP28 ports, turned icons, full-size icons
    {1, "9, 10", "", "1-8", false},
    {2, "9, 10", "", "1-8", false},
    {3, "17, 18", "", "1-8, 10, 12-16", false},
    {4, "11, 12", "", "1-10", false},
    {5, "", "", "even", true},
    {6, "", "", "even", true},
    {7, "21-24", "", "even", true},
    {8, "", "", "all", true},
    {9, "", "", "even", true},
    {10, "", "", "", true},
    {11, "", "", "", true},
    {12, "", "", "even", true},
    {13, "", "", "", true},
    {14, "", "", "even", true},
    {15, "", "", "even", true},
    {16, "", "", "even", true},
    {17, "", "", "even", true},
    {18, "", "", "even", true},
    {19, "", "", "even", true},
    {20, "", "", "even", true},
    {21, "", "", "even", true},
    {22, "", "", "even", true},
    {23, "9, 10", "", "", true},
    {24, "9, 10", "", "", true},
    {25, "9", "", "even", true},
    {26, "17, 18", "", "even", true},
    {27, "25-28", "", "even", true},
    {28, "", "", "all", true},
    {29, "", "", "even", true},
    {30, "9, 10", "", "even", true},
    {31, "17, 18", "", "even", true},
    {32, "25-28", "", "even", true},
    {33, "49-52", "", "even", true},
    {34, "9, 10", "", "even", true},
    {35, "17, 18", "", "even", true},
    {36, "25-28", "", "even", true},
    {37, "9, 10", "", "even", true},
    {38, "17, 18", "", "even", true},
    {39, "25-28", "", "even", true},
    {40, "49-52", "", "even", true},
    {41, "9, 10", "", "even", true},
    {42, "17, 18", "", "even", true},
    {43, "25-28", "", "even", true},
    {44, "9, 10", "", "even", true},
    {45, "13-16", "", "even", true},
    {46, "13-16", "", "even", true},
    {47, "13-16", "", "even", true},
    {48, "5-16", "", "even", true},
    {49, "17, 18", "", "2, 4, 6, 8, 10, 12", true},
    {50, "25, 26", "", "2, 4, 6, 8, 10, 12, 14, 16, 18, 20", true},
    {51, "17, 18", "", "2, 4, 6, 8, 10, 12", true},
    {52, "25, 26", "", "2, 4, 6, 8, 10, 12, 14, 16, 18, 20", true},
    {53, "25-28", "29, 30", "2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24", true},
    {54, "25-28", "29, 30", "2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24", true},
    {55, "25-28", "29, 30", "2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24", true},
    {56, "5-28", "29, 30", "2, 4", true},
    {57, "", "", "even", true},
    {58, "", "", "even", true},
    {59, "", "", "even", true},
    {60, "", "", "even", true},
    {61, "", "", "all", true},
    {62, "", "", "all", true},
    {63, "", "", "even", true},
    {64, "", "", "even", true},
    {65, "", "", "even", true},
};

// Table: PoE
const PoeRow kPoe[] = {
    // type, supply type, over-supply trap, supply detail, max W, guard W, PoE tab, pause column, PoE pause, ports without pause
    {1, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {2, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {3, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {4, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {5, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {6, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {7, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {8, 1, true, true, 70.0, 63.0, true, true, true, "5"},
    {9, 1, true, true, 70.0, 63.0, true, true, true, "10"},
    {10, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {11, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {12, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {13, 3, true, true, 70.0, 63.0, true, true, true, "5-8"},
    {14, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {15, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {16, 2, false, false, 70.0, 63.0, true, true, true, ""},
    {17, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {18, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {19, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {20, 3, true, true, 124.0, 117.0, true, true, true, "9, 10"},
    {21, 3, true, true, 247.0, 240.0, true, true, true, "17, 18"},
    {22, 3, true, true, 370.0, 363.0, true, true, true, "25-28"},
    {23, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {24, 3, true, true, 240.0, 233.0, true, true, true, "9, 10"},
    {25, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {26, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {27, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {28, 1, true, true, 70.0, 63.0, true, true, true, "5"},
    {29, 1, true, true, 70.0, 63.0, true, true, true, "10"},
    {30, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {31, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {32, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {33, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {34, 3, true, true, 124.0, 117.0, true, true, true, "9, 10"},
    {35, 3, true, true, 247.0, 240.0, true, true, true, "17, 18"},
    {36, 3, true, true, 370.0, 363.0, true, true, true, "25-28"},
    {37, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {38, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {39, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {40, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {41, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {42, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {43, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {44, 3, true, true, 240.0, 233.0, true, true, true, "9, 10"},
    {45, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {46, 3, true, true, 250.0, 243.0, true, true, true, "13-16"},
    {47, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {48, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {49, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {50, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {51, 3, true, true, 247.0, 240.0, true, true, true, "9, 10"},
    {52, 3, true, true, 370.0, 363.0, true, true, true, "9, 10"},
    {53, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {54, 3, true, true, 720.0, 713.0, true, true, true, ""},
    {55, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {56, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {57, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {58, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {59, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {60, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {61, 0, false, false, 70.0, 63.0, false, false, false, ""},
    {62, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {63, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {64, 0, false, false, 0.0, 63.0, false, false, false, ""},
    {65, 0, false, false, 0.0, 63.0, false, false, false, ""},
};

// Table: firmware files and revision rules. The signature is as long as its byte range.
const FirmwareRow kFirmware[] = {
    // type, update method, bulk, bulk rule, scramble, signature, first byte, last byte, revision at, ASCII revision, system-name rule
    {1, 1, false, "disable", true, nullptr, 0, 0, 0, false, "hidden"},
    {2, 1, false, "disable", true, nullptr, 0, 0, 0, false, "hidden"},
    {3, 1, false, "disable", true, nullptr, 0, 0, 0, false, "hidden"},
    {4, 1, true, "Rev.2.03.14", true, "QVZ8", 0, 3, 12, false, "Rev.2.03.14"},
    {5, 1, false, "disable", false, "JXQ4600-8G", 14, 23, 30, true, "hidden"},
    {6, 1, false, "disable", false, "JXQ4600-16G", 0, 10, 16, true, "hidden"},
    {7, 0, false, "disable", false, "JXQ4600-24GC", 0, 11, 16, true, "hidden"},
    {8, 0, false, "disable", false, "JXQ4600-5P", 14, 23, 30, true, "hidden"},
    {9, 0, false, "disable", false, "JXQ4600-10PE", 0, 11, 16, true, "hidden"},
    {10, 0, false, "disable", false, "J461", 12, 15, 24, false, "hidden"},
    {11, 0, false, "disable", false, "J461", 12, 15, 24, false, "hidden"},
    {12, 0, false, "disable", true, "J461", 12, 15, 24, false, "hidden"},
    {13, 0, false, "disable", false, "J461", 12, 15, 24, false, "hidden"},
    {14, 1, false, "disable", false, "J470", 69660, 69663, 69652, false, "hidden"},
    {15, 1, false, "disable", false, "J470", 69660, 69663, 69652, false, "hidden"},
    {16, 1, false, "disable", false, "J470", 69660, 69663, 69652, false, "hidden"},
    {17, 1, true, "Rev.1.02.10", true, "J471", 0, 3, 12, false, "show"},
    {18, 1, true, "Rev.1.02.10", true, "J471", 0, 3, 12, false, "show"},
    {19, 1, true, "Rev.1.02.10", true, "J471", 0, 3, 12, false, "show"},
    {20, 1, true, "Rev.1.03.08", true, "J47P", 0, 3, 12, false, "show"},
    {21, 1, true, "Rev.1.03.08", true, "J47P", 0, 3, 12, false, "show"},
    {22, 1, true, "Rev.1.03.08", true, "J47P", 0, 3, 12, false, "show"},
    {23, 1, true, "enable", true, "J472", 0, 3, 12, false, "show"},
    {24, 1, true, "enable", true, "J472", 0, 3, 12, false, "show"},
    {25, 1, false, "disable", true, nullptr, 0, 0, 0, false, "hidden"},
    {26, 1, false, "disable", true, nullptr, 0, 0, 0, false, "hidden"},
    {27, 1, false, "disable", true, nullptr, 0, 0, 0, false, "hidden"},
    {28, 0, false, "disable", false, "ZQJ4600P-5G", 14, 24, 30, true, "hidden"},
    {29, 0, false, "disable", false, "ZQJ4600P-10G", 0, 11, 16, true, "hidden"},
    {30, 1, true, "Rev.2.04.10", true, "J481", 0, 3, 12, false, "Rev.2.04.10"},
    {31, 1, true, "Rev.2.04.10", true, "J481", 0, 3, 12, false, "Rev.2.04.10"},
    {32, 1, true, "Rev.2.04.10", true, "J481", 0, 3, 12, false, "Rev.2.04.10"},
    {33, 1, true, "Rev.2.04.10", true, "J481", 0, 3, 12, false, "Rev.2.04.10"},
    {34, 1, true, "Rev.2.02.23", true, "J48P", 0, 3, 12, false, "Rev.2.02.23"},
    {35, 1, true, "Rev.2.02.23", true, "J48P", 0, 3, 12, false, "Rev.2.02.23"},
    {36, 1, true, "Rev.2.02.23", true, "J48P", 0, 3, 12, false, "Rev.2.02.23"},
    {37, 1, true, "Rev.4.01.28", true, "J760", 0, 3, 12, false, "Rev.4.01.28"},
    {38, 1, true, "Rev.4.01.28", true, "J760", 0, 3, 12, false, "Rev.4.01.28"},
    {39, 1, true, "Rev.4.00.24", true, "J770", 0, 3, 12, false, "Rev.4.00.24"},
    {40, 1, true, "Rev.4.00.24", true, "J770", 0, 3, 12, false, "Rev.4.00.24"},
    {41, 1, true, "Rev.2.04.10", true, "J481", 0, 3, 12, false, "Rev.2.04.10"},
    {42, 1, true, "Rev.2.04.10", true, "J481", 0, 3, 12, false, "Rev.2.04.10"},
    {43, 1, true, "Rev.2.04.10", true, "J481", 0, 3, 12, false, "Rev.2.04.10"},
    {44, 1, true, "Rev.2.02.23", true, "J48P", 0, 3, 12, false, "Rev.2.02.23"},
    {45, 1, true, "Rev.2.05.08", true, "J482", 0, 3, 12, false, "Rev.2.05.08"},
    {46, 1, true, "Rev.2.06.08", true, "J482", 0, 3, 12, false, "Rev.2.06.08"},
    {47, 1, true, "Rev.4.02.08", true, "J482", 0, 3, 12, false, "Rev.4.02.08"},
    {48, 1, true, "Rev.4.02.08", true, "J482", 0, 3, 12, false, "Rev.4.02.08"},
    {49, 1, true, "enable", true, "J472", 0, 3, 12, false, "show"},
    {50, 1, true, "enable", true, "J472", 0, 3, 12, false, "show"},
    {51, 1, true, "enable", true, "J472", 0, 3, 12, false, "show"},
    {52, 1, true, "enable", true, "J472", 0, 3, 12, false, "show"},
    {53, 1, true, "enable", true, "J483", 0, 3, 12, false, "show"},
    {54, 1, true, "enable", true, "J483", 0, 3, 12, false, "show"},
    {55, 1, true, "enable", true, "J483", 0, 3, 12, false, "show"},
    {56, 1, true, "enable", true, "J483", 0, 3, 12, false, "show"},
    {57, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {58, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {59, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {60, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {61, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {62, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {63, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {64, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
    {65, 1, false, "disable", false, nullptr, 0, 0, 0, false, "hidden"},
};

// Table: view options
const ViewRow kView[] = {
    // type, bandwidth tab, web, basic, settings window, batch firmware, IP setting, CONFIG save/apply, arrival column, power column, keep-alive, energy text, SFP receive power
    {1, true, true, true, false, false, true, false, true, false, true, 1, true},
    {2, true, true, true, false, false, true, false, true, false, true, 1, true},
    {3, true, true, true, false, false, true, false, true, false, true, 1, true},
    {4, true, true, true, false, false, true, true, true, false, true, 1, true},
    {5, true, false, true, false, true, false, false, true, false, true, 1, false},
    {6, true, false, true, false, true, false, false, true, false, true, 1, false},
    {7, true, false, true, false, true, false, false, true, false, true, 1, true},
    {8, true, false, true, false, true, false, false, true, true, true, 1, false},
    {9, true, false, true, false, true, false, false, true, true, true, 1, false},
    {10, true, false, true, true, true, false, true, true, false, true, 2, false},
    {11, true, false, true, true, true, false, true, true, false, true, 2, false},
    {12, true, false, true, true, true, false, true, true, false, true, 2, false},
    {13, true, false, true, true, true, false, true, true, true, true, 2, false},
    {14, true, false, true, true, true, false, false, true, false, true, 0, false},
    {15, true, false, true, true, true, false, false, true, false, true, 0, false},
    {16, true, false, true, true, true, false, false, true, false, true, 0, false},
    {17, true, true, true, false, false, true, true, true, false, true, 2, false},
    {18, true, true, true, false, false, true, true, true, false, true, 2, false},
    {19, true, true, true, false, false, true, true, true, false, true, 2, false},
    {20, true, true, true, false, false, true, true, true, true, true, 2, false},
    {21, true, true, true, false, false, true, true, true, true, true, 2, false},
    {22, true, true, true, false, false, true, true, true, true, true, 2, false},
    {23, true, true, true, false, false, true, true, true, false, true, 2, true},
    {24, true, true, true, false, false, true, true, true, true, true, 2, true},
    {25, true, true, true, false, false, true, true, true, false, false, 1, true},
    {26, true, true, true, false, false, true, true, true, false, false, 1, true},
    {27, true, true, true, false, false, true, true, true, false, false, 1, true},
    {28, true, false, true, false, true, false, false, true, true, true, 1, false},
    {29, true, false, true, false, true, false, false, true, true, true, 1, false},
    {30, true, true, true, false, false, true, true, true, false, true, 1, true},
    {31, true, true, true, false, false, true, true, true, false, true, 1, true},
    {32, true, true, true, false, false, true, true, true, false, true, 1, true},
    {33, true, true, true, false, false, true, true, true, false, true, 1, true},
    {34, true, true, true, false, false, true, true, true, true, true, 1, true},
    {35, true, true, true, false, false, true, true, true, true, true, 1, true},
    {36, true, true, true, false, false, true, true, true, true, true, 1, true},
    {37, true, true, true, false, false, true, true, true, false, true, 1, true},
    {38, true, true, true, false, false, true, true, true, false, true, 1, true},
    {39, true, true, true, false, false, true, true, true, false, true, 1, true},
    {40, true, true, true, false, false, true, true, true, false, true, 1, true},
    {41, true, true, true, false, false, true, true, true, false, true, 1, true},
    {42, true, true, true, false, false, true, true, true, false, true, 1, true},
    {43, true, true, true, false, false, true, true, true, false, true, 1, true},
    {44, true, true, true, false, false, true, true, true, true, true, 1, false},
    {45, true, true, true, false, false, true, true, true, false, true, 1, true},
    {46, true, true, true, false, false, true, true, true, true, true, 1, true},
    {47, true, true, true, false, false, true, true, true, false, true, 1, true},
    {48, true, true, true, false, false, true, true, true, false, true, 1, true},
    {49, true, true, true, false, false, true, true, true, false, true, 2, true},
    {50, true, true, true, false, false, true, true, true, false, true, 2, true},
    {51, true, true, true, false, false, true, true, true, true, true, 2, true},
    {52, true, true, true, false, false, true, true, true, true, true, 2, true},
    {53, true, true, true, false, true, true, true, true, false, true, 1, true},
    {54, true, true, true, false, true, true, true, true, true, true, 1, true},
    {55, true, true, true, false, true, true, true, true, false, true, 1, true},
    {56, true, true, true, false, true, true, true, true, false, true, 1, true},
    {57, false, true, true, false, false, true, true, false, false, true, 1, false},
    {58, false, true, true, false, false, true, true, false, false, true, 1, false},
    {59, false, true, true, false, false, true, true, false, false, true, 1, false},
    {60, false, true, true, false, false, true, true, false, false, true, 1, false},
    {61, false, true, true, false, false, true, true, false, false, true, 1, false},
    {62, false, true, true, false, false, true, true, false, false, true, 1, false},
    {63, false, true, true, false, false, true, true, false, false, true, 1, false},
    {64, false, true, true, false, false, true, true, false, false, true, 1, false},
    {65, false, true, true, false, false, true, true, false, false, true, 1, false},
};

// Table: access points. Each colour model name has a three-character serial prefix, in the same order.
const AccessPointRow kAccessPoint[] = {
    // type, radio modules, second 5 GHz, 6 GHz, virtual-controller MAC check, colour model names, serial prefixes
    {57, 1, false, false, false, "", ""},
    {58, 1, false, false, true, "JQZ512_W,JQZ512_B", "S2W,S2B"},
    {59, 1, false, false, true, "JQZ522_W,JQZ522_B", "S3W,S3B"},
    {60, 1, false, false, false, "", ""},
    {61, 1, false, false, false, "", ""},
    {62, 2, true, false, false, "", ""},
    {63, 2, true, false, true, "", ""},
    {64, 1, false, false, true, "", ""},
    {65, 2, true, true, true, "", ""},
};


// Turns a port text from the tables into a list, in the order written. For "1-8, 10, 12-16" it
// splits at the commas into three parts and expands each one, giving 1 to 8, then 10, then 12 to
// 16: 14 numbers in all. Empty text gives an empty list. Duplicates are kept, and nothing is
// checked against the model's port count.
QList<unsigned> parsePorts(const char *text)
{
    QList<unsigned> ports;
    const QString written = QString::fromLatin1(text);
    // The code words must be the whole text. Mixed with numbers, as in "even, 3", the word would
    // miss this test, reach toUInt below and be read as port 0. The tables use the words in the
    // turned-icons column alone; in another list 1000 or 1001 would be taken as an ordinary port
    // number.
    if (written == QLatin1String("all"))
        return {CAddDeviceInfoManager::RotateAllPorts};
    if (written == QLatin1String("even"))
        return {CAddDeviceInfoManager::RotateEvenPorts};
    // SkipEmptyParts is what makes "" produce no ports. Without it the split would return one
    // empty part, which toUInt reads as 0, and each model with no ports of a kind would get a port
    // 0.
    for (const QString &part : written.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The text has a space after each comma, so the second part of "9, 10" arrives as " 10"
        // and is trimmed before it is cut at the dash.
        const QStringList range = part.trimmed().split(QLatin1Char('-'));
        const unsigned first = range.at(0).toUInt();
        // A part without a dash is treated as a range of one, so a single port and a range share
        // the loop below: "10" runs once with 10, and "21-24" runs four times. A range written
        // backwards, such as "8-1", adds nothing.
        const unsigned last = range.size() > 1 ? range.at(1).toUInt() : first;
        for (unsigned p = first; p <= last; ++p)
            ports.append(p);
    }
    return ports;
}

// Splits a comma-separated text into names and keeps their order, which is what pairs each colour
// model name with its serial prefix. "JQZ512_W,JQZ512_B" gives two elements. Empty text gives an
// empty list instead of a list holding one empty name, so a model without colours has no element
// to match.
QStringList parseNames(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Takes the table by reference to an array, so the compiler supplies the row count and a table can
// grow without a separate length to maintain. It works for any row struct with a member called
// type. The result points into the constant table, so it stays valid and must not be freed.
template <typename Row, size_t N>
const Row *findRow(const Row (&rows)[N], int type)
{
    // A linear search from the top that compares numbers, not positions, so a table may skip
    // models, as kAccessPoint does. The cost hardly matters, because the catalogue is filled once.
    for (const Row &row : rows) {
        if (row.type == type)
            return &row;
    }
    // Null is a normal answer, not an error: it is how the entries 0, 66 and 67, and the switches
    // in kAccessPoint, are passed over.
    return nullptr;
}

} // namespace

// Fills one entry by looking the index up in each of the six tables and copying the row it finds,
// then fetching the panel data. The tables do not depend on each other, so the order of the blocks
// is free. The entry must already hold its starting values, since a missing row writes nothing. It
// changes shared data without a lock, so it belongs to the building of the catalogue, before other
// threads can read it.
void CAddDeviceInfoManager::setDeviceInfo(EModelNameType type)
{
    // The index is used unchecked, so type must be 0 to 67. MODELNAME_NONE (68) would be one past
    // the end of the array. The reference lets the blocks below write straight into the stored
    // entry.
    stAddDeviceInfo &e = m_info[type];

    // For the entries 0, 66 and 67 this and the following look-ups return null, so calling the
    // method for them is harmless and leaves them unchanged.
    if (const IdentityRow *r = findRow(kIdentity, type)) {
        e.modelType = static_cast<EModelType>(r->kind);
        e.modelName = QString::fromLatin1(r->modelName);
        e.deviceCommand = r->deviceCommand;
        e.enableVLANID = r->enableVlanId;
        e.vlanIdCommand = static_cast<GetVlanIdCommandType_e>(r->vlanIdCommand);
        e.maxPort = r->maxPort;
        e.stackUse = r->stackUse;
        // Narrows the column's unsigned back to the 16-bit field: 21 stays 21, and NoCombo (65535)
        // becomes 0xFFFF again.
        e.startComboPortNum = static_cast<quint16>(r->startComboPort);
        e.maxFrameCounter = r->maxFrameCounter;
        // Every catalogued model has a port-status tab and no Dante Controller button.
        e.portStatusTabVisible = true;
        e.danteControllerButtonVisible = false;
    }
    if (const PortRow *r = findRow(kPorts, type)) {
        e.sfpPort = parsePorts(r->sfpPorts);
        e.qsfpPort = parsePorts(r->qsfpPorts);
        // This list can hold a rotate code in place of port numbers. Row 5 stores the one element
        // 1001, while row 56 stores the real ports 2 and 4.
        e.iconRotatePort = parsePorts(r->turnedIcons);
        e.iconSizeNormal = r->iconSizeNormal;
    }
    if (const PoeRow *r = findRow(kPoe, type)) {
        e.supplyType = r->supplyType;
        e.enableNotifyPoeTrapOverSupply = r->overSupplyTrap;
        // maxSupply is a yes/no flag in spite of its name; the figure in watts goes into
        // supplyMaxValue on the next line.
        e.maxSupply = r->supplyDetail;
        e.supplyMaxValue = r->maxWatts;
        // Stored as double although the getters return float. The wattages in the table are small
        // whole numbers, which float holds exactly, so nothing is lost on the way out.
        e.guardSupplyValue = r->guardWatts;
        e.poeTabVisible = r->poeTab;
        e.poePauseColVisible = r->poePauseColumn;
        e.enablePoePause = r->poePause;
        // The field name suggests permitted ports, but the list holds the excluded ones. Row 13
        // stores 5, 6, 7 and 8, the ports that cannot be paused.
        e.enablePoePausePort = parsePorts(r->portsWithoutPoePause);
    }
    if (const FirmwareRow *r = findRow(kFirmware, type)) {
        e.fwUpdateType = r->fwUpdateType;
        e.bulkFileFlg = r->bulk;
        // Despite the name this can be a word instead of a revision, so it must be tested for
        // "enable" and "disable" before it is parsed as one.
        e.bulkFileRev = QString::fromLatin1(r->bulkRule);
        e.chkFwSalt = r->scramble;
        // A null signature is kept as a null QString, for which isEmpty() is true, so readers have
        // a plain test for "nothing to compare".
        e.strFwMagicCode = r->signature ? QString::fromLatin1(r->signature) : QString();
        e.fwMagicCodeStart = r->signatureFirstByte;
        // Inclusive, as in the table: the number of bytes to compare is the end minus the start
        // plus one, so 0 to 3 means the four characters of "J481".
        e.fwMagicCodeEnd = r->signatureLastByte;
        e.fwRevStart = r->revisionAt;
        e.fwRevAscii = r->asciiRevision;
        e.dispSysNameSetting = QString::fromLatin1(r->sysNameRule);
    }
    if (const ViewRow *r = findRow(kView, type)) {
        e.bandwidthTabVisible = r->bandwidthTab;
        e.webConfigButtonVisible = r->webButton;
        e.baseConfigButtonVisible = r->basicButton;
        e.jxq4700ConfigButtonVisible = r->settingsWindowButton;
        e.firmwareConfigVisible = r->batchFirmware;
        e.ipAddressConfigVisible = r->ipSetting;
        // The name speaks of access points, but switches have it set as well, row 4 for example,
        // so it does not tell the two kinds apart.
        e.apFileSaveApply = r->configSaveApply;
        e.arriveStatusColVisible = r->arrivalColumn;
        e.powerConsumptionColVisible = r->powerColumn;
        // Takes the keep-alive permission, whereas the visibility of the matching column went into
        // arriveStatusColVisible above. They differ for rows 25 to 27 and for the access points.
        e.enableArrive = r->keepAliveAllowed;
        e.energySaveString = r->energyText;
        e.statusPortSfpRxPower = r->sfpReceivePower;
    }
    if (const AccessPointRow *r = findRow(kAccessPoint, type)) {
        e.wirelessModuleCount = r->radioModules;
        e.airlinkEnable5GHz_2 = r->second5GHz;
        e.airlinkEnable6GHz = r->sixGHz;
        e.virtualControllerMacChkFlg = r->virtualControllerMacCheck;
        // Both lists are made by the same splitter from texts in the same order, so an index found
        // in one is valid in the other. For row 59, index 1 is JQZ522_B here and S3B in
        // colorSerialPrefix.
        e.colorModelName = parseNames(r->colorModelNames);
        e.colorSerialPrefix = parseNames(r->serialPrefixes);
    }
    // The three entries without a model are excluded by name, so they keep their starting pictures
    // and positions. Any other index is passed on, which means that a newly added model needs its
    // layout in PortPositions as well as its rows in the tables above.
    if (type != MODELNAME_TERMINAL && type != MODELNAME_DANTE && type != MODELNAME_UNKNOWN) {
        // Stores a bare pointer to pairs of numbers, not a copy. The positions must therefore
        // outlive the catalogue, and since the pointer carries no length, readers need to know
        // from elsewhere how many ports they may index.
        e.posPortTable = PortPositions::GetPosPortTable(type);
        e.detailViewIconImageName = PortPositions::GetPanelPictureNames(type);
        e.connectViewAndTreeIconImageName = PortPositions::GetTreeIconNames(type);
    }
}
