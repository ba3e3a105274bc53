#pragma once
// What one simulated switch is and how it answers, read from JSON.
//
// A switch is described by an object such as
//   {"mac": "02:00:00:00:10:01", "model": "JXQ4710-8G", "systemName": "sw-1",
//    "ports": 8, "portMacs": {"1": "manager", "2": "02:00:00:00:10:02"},
//    "values": [{"function": "0x0106", "text": "sw-1"}],
//    "rules": [{"function": "0x0107", "access": "get", "silent": true, "times": 1}]}
// See README.md beside this file for every key.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

struct SimValue
{
    enum Kind { Null, Int, Text };
    Kind kind = Null;
    qint64 number = 0;
    QByteArray text;

    QJsonObject ToJson() const;
};

// ---- Switch reads and settings (SimSwitchSettings.cpp) ----

// The VLANs of one port, in both ways the switch families report them.
struct SimVlanPort
{
    int mode = 0;          // "vlan-port-mode": 0 hybrid, 1 access, 2 trunk
    int access = 1;        // "vlan-access": the access register
    QList<int> registers;  // "vlan-trunk" and "ap-vlan-register-number": registers 1 to 9
    QList<int> tagged;     // "port-vlan-id-all" list 0
    QList<int> untagged;   // "port-vlan-id-all" list 1
};

// What the switch's status reads, settings, VLAN tables, learned addresses and
// management address answer when no stored value does.
struct SimSwitchTables
{
    QString firmwareRevision;
    QHash<QString, SimValue> perIndex;      // by SimSwitch::ValueKey: per port, fan or stack unit
    QHash<quint32, SimValue> defaults;      // by function id: what a get answers after a reset
    QHash<int, int> vlanRegisters;          // register -> VLAN ID
    QHash<int, SimVlanPort> vlanPorts;      // by port
    QHash<int, QList<QByteArray>> learnedMacs; // by port, ten to a page
    bool hasIp = false;
    QByteArray ipAddress;
    int ipPrefix = 24;
    int ipVlan = 1;
    bool ipDhcp = false;
};

// Overrides the switch's ordinary answer to matching function requests.
struct SimFunctionRule
{
    quint32 functionId = 0;
    int access = -1;          // -1 matches every access kind
    bool matchIndex1 = false;
    qint64 index1 = 0;
    int page = -1;            // matches this sequence index only; -1 every page
    int times = -1;           // how many more requests it applies to; -1 for ever
    bool silent = false;      // no reply at all
    quint32 replyType = 0;
    bool hasValue = false;    // replaces the stored value in the reply
    SimValue value;
    quint32 moreFlag = 0;
    QList<SimValue> pages;    // answer per sequence index; more flag set on all but the last
    int delayMs = 0;          // reply this late
    int copies = 1;           // send the reply this many times
    int operation = 9;        // a different operation number makes a wrong reply
};

// ---- Extended functions, firmware and files ----------------------------------------

// One value of an extended-function reply as a test describes it; a Seq nests values.
struct SimExtValue
{
    enum Kind { Int, Text, Null, Seq };
    Kind kind = Null;
    qint64 number = 0;
    QByteArray text;
    QList<SimExtValue> items;
};

// How a switch answers one extended function (matched by id and, optionally, the
// first index values of the request).
struct SimExtendedFunction
{
    quint32 functionId = 0;
    QList<qint64> index;   // the request's index values must start with these
    qint64 replyType = 0;
    QList<QList<SimExtValue>> pages; // page i answers sequence index i; more on all but the last
    QHash<int, int> drops; // sequence index -> how many more requests of it go unanswered
};

// The firmware image slot: what the FwUp, Update and bulk transfers write into.
struct SimFirmwareSlot
{
    qint64 readyStatus = 0;  // status of the ready replies (after the busy ones)
    int readyBusy = 0;       // ready requests answered "busy" first
    int busyAtBlock = -1;    // this data block is answered "busy" busyCount times
    int busyCount = 0;
    int refuseAtBlock = -1;  // this data block is refused with refuseStatus
    qint64 refuseStatus = 3;
    QByteArray signature;    // checked at signatureAt when the image ends (none: any image)
    int signatureAt = 0;
    bool scrambled = false;  // the header's first 512 bytes are unscrambled for the check
    qint64 badFileStatus = 3;
    QString revisionAfter;   // "firmware-revision" answers this once an accepted image is complete (empty: unchanged)
    // State of the transfer in progress.
    QByteArray image;
    qint64 nextBlock = 0;
};

// The configuration file and the bulk transfer's negotiation.
struct SimFileStore
{
    QByteArray config;
    qint64 apInitStatus = 0;
    int bulkWindowMax = 100;     // larger windows are answered with a proposal
    int bulkBlockSize = 1452;    // other block sizes are answered with a proposal
    int bulkProposals = 0;       // inits answered "2" (a proposal of bulkWindowMax, bulkBlockSize) first
    int bulkDropAcks = 0;        // acknowledgements not sent
    int bulkReadWindowMax = 100; // frames per read request at most
    // State.
    int apDirection = -1;
    QByteArray apCheck;
    QByteArray apIncoming;
    int bulkDirection = -1;
    qint64 bulkLength = 0;
    qint64 bulkFileType = 0;
    QByteArray bulkCheck;
    int bulkWindow = 100;
    int bulkBlock = 1452;
    QHash<qint64, QByteArray> bulkBlocks;
};

struct SimSwitch
{
    QByteArray mac; // six bytes
    QByteArray modelText;
    QByteArray systemName;
    qint64 firstNumber = 0;
    qint64 secondNumber = 0;
    QByteArray bodyMac;           // defaults to mac
    QList<QByteArray> portMacs;   // entry i is what port i + 1 sees
    QSet<int> managerPorts;       // ports (1-based) that see the requesting manager
    bool answerSearch = true;
    bool answerFunctions = true;
    bool answerInit = true;
    // False: the firmware, CONFIG and bulk transfer requests are read and reported (the
    // bulk blocks each as a request) and never answered; an abort still empties the slot.
    bool answerTransfers = true;
    int searchDelayMs = 0;
    // The searches still answered; -1 answers every one (a switch that answers only
    // the first search shows whether its replies to that one are kept).
    qint64 searchAnswers = -1;
    qint64 initStatus = 0;
    bool initHasStatus = true;
    QList<SimFunctionRule> rules;
    // Values by function id and index; a set stores, a reset removes, a get reads.
    QHash<QString, SimValue> values;
    SimSwitchTables tables; // switch reads and settings

    static QString ValueKey(quint32 functionId, const QList<qint64> &indexes, const QByteArray &indexMac);

    // ---- Extended functions, firmware and files ----
    QList<SimExtendedFunction> extended;
    SimFirmwareSlot firmware;
    SimFileStore files;
};

namespace SimConfig {

QByteArray ParseMac(const QString &text, bool *ok);
QString MacText(const QByteArray &mac);
// Reads "0x0106", "262" or a JSON number.
bool ParseNumber(const QJsonValue &v, qint64 *out);

// Fills (or, with merge, updates) a switch from its JSON description.
bool ParseSwitch(const QJsonObject &o, SimSwitch *sw, QString *error, bool merge = false);
bool ParseRule(const QJsonObject &o, SimFunctionRule *rule, QString *error);
bool ParseValue(const QJsonObject &o, SimValue *value, QString *error);

// The keys "extended", "firmware" and "files" of a switch (SimSwitchExtended.cpp).
bool ParseTransferKeys(const QJsonObject &o, SimSwitch *sw, QString *error);
bool ParseExtValue(const QJsonValue &v, SimExtValue *value);
bool ParseFunctionKey(const QJsonValue &v, quint32 *functionId);

// A chain of count switches for watching discovery by hand: the first one's
// port 1 sees the manager, switch i's port 2 sees switch i + 1, whose port 1
// sees switch i. MACs count up from base. With terminals >= 0 every switch also
// reports link up on ports 1, 2 and kChainTerminalPort, and that many terminals
// learned on kChainTerminalPort (ChainTerminalMac); with -1 it reports neither.
// Chains of several processes make one network: a chain's first switch may see another
// switch on its port 1 in place of the manager (uplink), and the first switch of
// another chain on its kChainBranchPort (branch). Empty: not linked.
constexpr int kChainTerminalPort = 3;
constexpr int kChainBranchPort = 4;
constexpr int kChainTerminalsMax = 10000;
struct StChainLinks {
    QByteArray uplink;
    QByteArray branch;
};
QList<SimSwitch> MakeChain(int count, const QByteArray &baseMac, int terminals = -1, const StChainLinks &links = {});
// Terminal t (0-based) of chain switch switchIndex when each has terminals of them:
// distinct for every switch and terminal of a chain of up to 1000, locally
// administered unicast, and never a MAC of a chain switch with the same base.
QByteArray ChainTerminalMac(const QByteArray &baseMac, int switchIndex, int terminal, int terminals);

} // namespace SimConfig
