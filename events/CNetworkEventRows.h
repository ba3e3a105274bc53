#pragma once
// The event numbers as rows: for each number how the intake takes it, how a condition
// of it ends, how the periodic re-check tests it again, its fixed text and its flags.
// The intake, the clearing, the re-check and the message texts all read this one
// table, so a number is added or changed in one place; a number without a row is
// ignored by all of them. The switches' system-monitoring values have a table of their
// own (SystemMonitoringStatusTable) and no rows here.
//
// The handler columns name members of CNetworkEventHandlers; the table itself is a
// static member of that class (CNetworkEventRows.cpp), so its rows may name the
// class's own shapes. The text column is read by EventMessageText.cpp.

#include "protocol/codec/StEventData.h"

#include <QByteArray>
#include <QtGlobal>

class CNetworkEventHandlers;

// The arguments of one intake call.
struct StEventCall {
    const QByteArray &mac;
    quint32 number;
    quint32 port;
    quint32 value;
    StEventData &event;
    const QByteArray &terminalMac;
};

namespace EventText {

enum Form { Prefix, Alone };

// Choice of the second text.
enum Choice {
    Single,        // one text
    ResolvedEmpty, // second text when the port list is empty
};

// What fills the placeholders.
enum Args {
    ArgNone,
    ArgPortText,
    ArgAllPorts,         // number 2: every port, joined by ","
    ArgPortOrFree,       // 11, 12: port text, or the free string for the resolved text
    ArgPortSpeed,        // 21
    ArgSnapPortUnMatch,  // 24
    ArgSnapModelUnMatch, // 25
    ArgSnapUnknown,      // 26
    ArgSnapLack,         // 27
    ArgDeviceName,       // 40 to 45
    ArgFreeString,       // 46
    ArgPortQueue,        // 50 to 52
    ArgGuardBand,        // 54
    ArgChild,            // 56 to 59
    ArgMaxSupply,        // 60
};

// A fixed Japanese text in the context "QMainWindow"; first is null for a number whose
// text is not a fixed one (the catalogue's notices) or that has none.
struct Text {
    Form form;
    Choice choice;
    Args args;
    const char *first;
    const char *second;
};

} // namespace EventText

// Row flags.
enum : quint32 {
    // A keep-alive or PoE-pause event of one terminal: the intake refuses it without
    // the terminal's MAC, and its clearing and re-check are those of the terminal.
    kEventRowTerminal = 1u << 0,
};

struct StEventRow {
    using Intake = quint32 (CNetworkEventHandlers::*)(const StEventCall &call);
    using Target = quint32 (CNetworkEventHandlers::*)(const QByteArray &mac, quint32 number, quint32 port,
                                                       const QByteArray &terminalMac);

    quint32 number;
    quint32 flags;
    Intake intake; // null: the intake ignores the number
    Target clear;  // null: the number leaves nothing to end
    Target check;  // null: the re-check does not test it again
    EventText::Text text;
};

// The rows in ascending order of number, and their count.
const StEventRow *EventRows(int *count);
// The row of a number, or null.
const StEventRow *FindEventRow(quint32 number);
