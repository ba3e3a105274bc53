#pragma once
// The rules of the connected-device list and its in-place editing, as free
// functions: the column table, the VLAN text, the address a row shows, the current
// cell a rebuild restores, the icon list, the web-access URL, the edit popup's title
// and which cells open it, and how a typed power figure is read.

#include "views/CTableWidgetItemChangeDialog.h"

#include "catalog/CModelPortInfo.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Columns of the connected-device list.
enum EQvzDeviceListColumn : int {
    kListColumnPort = 0,
    kListColumnVlan = 1,
    kListColumnSnapshot = 2,
    kListColumnKind = 3,
    kListColumnLabel = 4,
    kListColumnModelName = 5,
    kListColumnComment = 6,
    kListColumnMaker = 7,
    kListColumnPower = 8,
    kListColumnAddress = 9,
    kListColumnMac = 10,
    kListColumnKeepAlive = 11,
    kListColumnPoePause = 12,
    kListColumnCount = 13,
};

struct StQvzListColumn {
    int column;
    int width;
    const char *header; // translated in the window's context
};
// The 13 columns in order, with their widths and header texts.
const StQvzListColumn *QvzDeviceListColumns();

// The text of a port's VLAN memberships: "..." for none, "10" for one access VLAN,
// "1(A),10(T)" for a mix; an ID of -1 or -2 turns the whole text into "unknown" or
// "failed". Texts are translated in the window's context.
QString QvzVlanText(const QList<CModelVlanPortInfo> &memberships);

// The keep-alive pings that run, as (terminal MAC, address its ping uses).
using QvzPingAddresses = QList<QPair<QByteArray, QString>>;
// The address a row shows: that of the first ping of the device with an address,
// else the detail record's.
QString QvzListAddressText(const QByteArray &mac, const QvzPingAddresses &pings, const QString &detailAddress);
// The address the web page opens: that of the first ping of the device, else the
// detail record's.
QString QvzBrowseAddressText(const QByteArray &mac, const QvzPingAddresses &pings, const QString &detailAddress);
// Whether the address text stands for no address ("" or "0.0.0.0").
bool QvzIsNoAddress(const QString &address);

// The current cell a rebuild restores from the remembered one.
struct StQvzCell {
    int row;
    int column;
};
StQvzCell QvzRestoreCurrentCell(int rememberedRow, int rememberedColumn, int rowCount, int columnCount);

// The icons a user may give a device: the PNG files of the folder by name, then the
// built-in "others.png" last; entries whose file name equals `selected` are marked.
QList<CIconItem> QvzIconList(const QString &folder, const QString &selected);
// The icon path the kind column shows for a device whose own picture is the
// user's choice: the first selected entry's, else "icon/A00_default.png".
QString QvzChosenIconPath(const QList<CIconItem> &icons);
// The same path for the list QvzIconList(folder, selected) would build, read from the
// folder's names alone: no picture is loaded.
QString QvzChosenIconPath(const QString &folder, const QString &selected);
// Where a picture path of the kind column is loaded from: the catalogue names the
// terminal picture relative to the application folder ("icon/A00_default.png"),
// which is not the working directory; resource and absolute paths stay as they are.
QString QvzIconPicturePath(const QString &path, const QString &applicationFolder);

// The web page of a device: the template with every "<IP_ADDR>" replaced by the
// address, or "http://<address>" without a template.
QString QvzBrowseUrlText(const QString &urlTemplate, const QString &address);
// The URL to open, or an invalid QUrl when the address is not a dotted IPv4 address
// or the URL is not http or https: a page is opened only for a real device address.
QUrl QvzCheckedBrowseUrl(const QString &urlTemplate, const QString &address);
// Whether the text is a dotted-quad IPv4 address (four decimal numbers 0 to 255).
bool QvzIsIpv4Address(const QString &address);

// The two arguments of the edit popup's title. The device list writes the MAC text
// in place of an empty model name (and then no suffix); the agent list keeps the
// model name even when empty.
QPair<QString, QString> QvzEditTitleArgs(bool agentList, const QString &modelName, const QString &label,
                                         const QString &serial, const QString &macText);
// Whether a double-click on the column opens the popup for a device of this kind.
bool QvzListCellEditable(int column, bool switchOrAp, bool dante);

// A typed power figure: true with the watts (one decimal, cut not rounded, held to
// 0 to 90) when the text is a number; false when it is not, which clears the figure.
bool QvzParsePowerText(const QString &text, double *watts);
// A text the label and comment stores keep: at most 128 characters.
QString QvzLimitEditText(const QString &text);
