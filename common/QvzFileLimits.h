#pragma once
// Bounds on what the readers of the system's own files take in. Each file is bounded
// by what the system itself can write (its rows times its longest row) and each line
// by its longest row. A file beyond its bound, or one line beyond the line bound, is
// a file that cannot be read: refused as a whole with its format's error, its size
// checked before a byte of it is read and an over-long line never held whole. What
// could not be read is kept as "<name>.bad" before anything is written over it.
//
// Lengths in "characters" are UTF-16 units as a text stream reads them; a character
// takes at most three bytes of UTF-8 (one outside the BMP is two units of two bytes).

// ---- "snapshot.nms" ----

// Rows of one section of "snapshot.nms" (and lines of any other kind after its head).
// The largest network served is 2,000 switches of up to 52 ports: 104,000 switch
// ports, each holding a link or a terminal, with room to spare for the terminals that
// sit behind hubs and access points. A network of that size writes at most about
// 110,000 rows in a section; 200,000 leaves it nearly twice that.
constexpr int kMaxSnapshotRows = 200000;

// The longest text of a [COMMENT], [MODELTYPE] or [SYSTEMNAME] line: a comment is at
// most 128 characters (its reader refuses a longer one), and so is every name the
// registry holds (64 bytes from a switch, 128 characters from a label). The writer
// leaves out a line whose text is longer, so no line it writes is refused.
constexpr int kMaxSnapshotTextChars = 128;

// The longest line as written is a [COMMENT] line: 12 digits, " = ", two quotes and
// 128 characters, each two at most once escaped: 273 characters. 512 leaves room for
// the blanks a person may put around "=" or at the line's ends.
constexpr int kMaxSnapshotLineChars = 512;

// A "snapshot.nms" larger than this is refused before a line of it is read. Its rows
// as written: a [CONNECTION] row is at most 48 bytes (two MACs, " = ", "_" and a port
// text of at most 11 characters, a line feed); a [COMMENT], [MODELTYPE] or
// [SYSTEMNAME] row at most 402 (12 + 3 + 2 quotes + 128 characters of three bytes
// each, or two once escaped, + a line feed). kMaxSnapshotRows of each come to
// 200,000 x (48 + 3 x 402) = 250.8 MB, the head and section lines a few bytes more.
constexpr long long kMaxSnapshotFileBytes = 256LL * 1024 * 1024;

// ---- "label_setting.nml" ----

// Label rows of "label_setting.nml". Labels are kept per device MAC, and the label
// upkeep adds one for every device the tree shows, switches and terminals alike,
// keeping those of devices gone since. The largest network we serve is 2,000
// switches of 52 ports with their terminals, about 100,000 devices; twice that
// leaves room for devices replaced over the years.
constexpr int kMaxLabelRows = 200000;

// The longest label row as written, in characters (each text quoted, each character
// of it at most two once escaped): MAC, " = " and ten ", " (35); label, maker and
// model name of at most 128 characters each (3 x 258); an icon file name of at most
// 255 bytes (512); snapshot use, power, keep-alive and PoE pause (at most 17); a
// web-access URL as the dialog takes it, 200 characters (402); a configuration file
// path of at most 4,096 bytes (8,194) and its time (at most 64): 9,998. The writer
// leaves out a row that would be longer, so no row it writes is refused; 16,384
// leaves room for the blanks a person may add.
constexpr int kMaxLabelLineChars = 16384;

// Lines of a "label_setting.nml" of any kind, empty ones and those outside the known
// sections included: the head (4), kMaxLabelRows label rows, at most 10,000 VLAN rows
// (IDs 0-9999) and the three section headers with their empty lines, with room to
// spare.
constexpr int kMaxLabelFileLines = kMaxLabelRows + 10000 + 1000;

// A "label_setting.nml" larger than this is refused before a line of it is read. A
// label row as written takes at most 1,990 bytes without its configuration file:
// 35, three texts of 128 characters of three bytes (3 x 386), the icon name (512),
// 17, the URL (200 characters of three bytes, 602) and two empty configuration
// columns (6). Only a switch is given a configuration file (at most 8,194 + 66
// bytes more): at most 2,000 switches, twice that over the years. A VLAN row is at
// most an ID of 4 digits, " = ", its name quoted (32 characters as the registration
// dialog takes them, of three bytes: 98), ", ", its quoted number (5) and a line feed:
// 113 bytes. 200,000 x 1,990 + 4,000 x 8,260 + 10,000 x 113 = 432.2 MB.
constexpr long long kMaxLabelFileBytes = 448LL * 1024 * 1024;

// ---- "history.csv" and "history.txt" ----

// Events the history holds, and so lines the writer writes into either file.
constexpr int kMaxHistoryRows = 1000;

// Ports the writer writes for one event: the ports of one switch, numbered below 800
// (four stacked units of at most 200 port numbers each). An event whose list holds
// more (numbers no switch of ours has, sent by a faulty peer) keeps its first ones in
// the file.
constexpr int kMaxHistoryPorts = 800;

// The longest text the writer writes in a free-text field of "history.csv" (the free
// string, a device name of at most 128 bytes; the child's IP address): longer texts
// are cut there.
constexpr int kMaxHistoryTextChars = 256;

// The longest "history.csv" line as written, in bytes: the date (14), seven numbers
// of at most 10 digits (70), three MACs (36), kMaxHistoryPorts ports of at most 10
// digits and a "-" (8,800), two texts of kMaxHistoryTextChars characters of three
// bytes (1,536), 13 commas and the line feed: 10,470. 16,384 leaves room to spare.
constexpr int kMaxHistoryLineBytes = 16384;
constexpr long long kMaxHistoryFileBytes = 3 + static_cast<long long>(kMaxHistoryRows) * kMaxHistoryLineBytes;

// The longest "history.txt" line: its date, the message with its prefix and two
// labels of 128 characters, a list of up to kMaxHistoryPorts port texts of up to 11
// characters and a separator, and the message's own text, each character at most
// three bytes: under 32,000 bytes. 65,536 leaves room to spare.
constexpr int kMaxHistoryTextLineBytes = 65536;
constexpr long long kMaxHistoryTextFileBytes =
    3 + static_cast<long long>(kMaxHistoryRows) * kMaxHistoryTextLineBytes;

// ---- "setting.ini" and "vlan_setting.ini" ----

// "setting.ini" as the system writes it is one group with one value (under 40
// bytes); "vlan_setting.ini" holds at most 32 rows "VLANnn=<ID>,<name>,<number>" of
// under 120 bytes each (under 4 KB). Both are read whole by the INI reader: 64 KiB
// leaves room for comments and blank lines a person may add.
constexpr long long kMaxSettingIniFileBytes = 64 * 1024;

// ---- The window's own settings store ("~/.config/Korvane/Meshlook.conf") ----

// What the window writes there, each line at its longest: the window's geometry
// (66 bytes from QWidget::saveGeometry, each byte at most four once escaped: under
// 300 bytes with its key) and its state (the main window has no tool bar and no dock
// widget: under 100 bytes, 400 escaped), the interface's six MAC bytes (under 40),
// four splitter sizes and the thirteen monitoring values of at most 11 digits (under
// 40 bytes each), the ten column flags (under 30 each) and three group lines: under
// 2 KB. 64 KiB leaves room for the comments and blank lines a person may add; a store
// larger than that is no store of ours, and the INI reader, which reads it whole at
// every open, would take minutes over one of a few hundred megabytes.
constexpr long long kMaxWindowSettingsFileBytes = 64 * 1024;

// The longest line the window writes there: the geometry's (under 300 bytes) or the
// state's (under 400). A value of one of its keys whose line is longer is none the
// window wrote: when a save must leave out what the window does not use, it goes too.
constexpr int kMaxWindowSettingsLineBytes = 1024;

// A store larger than kMaxWindowSettingsFileBytes (a person's comments, keys of another
// program's) is still read, up to this, for the values the window uses: the window
// starts from what it read, the store is kept whole as ".bad" and saved again without
// what the window does not use (its forty-odd keys of at most a line of
// kMaxWindowSettingsLineBytes each: far within kMaxWindowSettingsFileBytes). Our own
// INI reader takes a few milliseconds over such a file; a larger one is no store of
// ours and is set aside whole.
constexpr long long kMaxWindowSettingsReadBytes = 1024 * 1024;
static_assert(64LL * kMaxWindowSettingsLineBytes <= kMaxWindowSettingsFileBytes,
              "the window's own keys, each a line at its longest, fit a store within its bound");

// "setting.ini" and "vlan_setting.ini" take the window's store's rule: one larger than
// kMaxSettingIniFileBytes (a person's comments) is still read, up to this, for the keys
// the program reads; they are only read then, never written past their bound.
constexpr long long kMaxSettingIniReadBytes = kMaxWindowSettingsReadBytes;

// ---- "oui.txt" ----

// The IEEE's list of OUI assignments (Debian's ieee-data), copied next to the
// executable: about 5 MB for some 35,000 assignments of six lines each. 64 MiB leaves
// room for the list to grow tenfold; a file larger than that is no such list.
constexpr long long kMaxOuiFileBytes = 64LL * 1024 * 1024;

// The longest line of "oui.txt" taken: an assignment's lines are under 100 characters
// (an OUI, its marker and a maker's name), its address lines a little longer. A longer
// line is no line of such a list: it is skipped, never held whole, and the reading
// goes on with the next.
constexpr int kMaxOuiLineChars = 4096;

// ---- "/etc/os-release" ----

// The system's description of itself: a few hundred bytes of KEY=value lines. The
// Dante library reads one field of it; a file larger than this is no such description.
constexpr long long kMaxOsReleaseFileBytes = 64 * 1024;

// ---- The batch runs' result reports (per-agent CSV) ----

// A report holds a head of a dozen short lines and one line per agent of the run: at
// most every switch of the largest network served (2,000). Its longest line is a
// firmware update's: a result text and a route (under 512 bytes), the model and the
// device name (128 characters of three bytes each, twice once quoted: 1,536), the file
// used (a path of at most 4,096 bytes, twice once quoted: 8,192) and three revisions
// (under 64 bytes each): under 10,500 bytes. 2,000 such lines come to 21 MB; no reader
// of ours reads a report, and one of more than this is no report the program makes.
constexpr long long kMaxExecutionReportFileBytes = 32LL * 1024 * 1024;

// ---- The agent list's CSV export ----

// One line per agent (at most 2,000 switches) of thirteen columns, each a name or a
// number of at most 128 characters of three bytes, twice once quoted: under 10,000
// bytes a line, 20 MB in all.
constexpr long long kMaxAgentListCsvFileBytes = 32LL * 1024 * 1024;

// ---- Firmware images and CONFIG files the user sends to a switch ----

// A firmware image or a CONFIG is sent to the switch whole, and every transfer gives
// its length as a signed 32-bit number (the facade's length of a firmware or CONFIG
// write, the bulk transfer's total length): no image the transfers can carry is
// longer. The program holds the file whole in one byte array while it goes out, the
// largest of which Qt 5 allocates is that number less the array's header (24 bytes on
// the 64-bit systems the program is built for) and its closing zero byte. The bound
// takes the largest image the transfers allow; a larger file could never be sent, and
// is refused before a byte of it is read.
constexpr long long kMaxFirmwareFileBytes = 2147483647LL - 24 - 1;
// A CONFIG goes out through the same kind of write, its length a signed 32-bit number.
constexpr long long kMaxConfigFileBytes = kMaxFirmwareFileBytes;
