#pragma once
// The page parsers of the extended functions: one reply page (its head and its flat
// list of values) read into the function's records, with entries that a switch split
// over two pages joined again by key.
//
// Usage: the extended exchange of CWinPcapController hands each answered page to its
// function's parser; tests and fuzz targets call them directly. Every parser returns
// 0, or -1 for a page that does not fit its layout (a missing value, a value of
// another kind, a reply type it does not read), and stops there: entries completed
// before stay in the list, callers use the list only after a 0. Counts announced by
// the switch never size anything: each item read consumes a value that is there.

#include "protocol/codec/WinPcapExtendedRecords.h"

#include <QVector>

#include <list>

// Reads a page's values one after another.
class ExtValueCursor
{
public:
    explicit ExtValueCursor(const QVector<ExtFuncStdValue> &values) : m_values(values) {}
    int Left() const { return m_values.size() - m_pos; }
    int Used() const { return m_pos; }
    bool AtEnd() const { return m_pos >= m_values.size(); }
    // The next value when it is of this kind.
    bool Take(quint32 kind, ExtFuncStdValue *out);
    bool Integer(ExtFuncStdValue *out) { return Take(WPC_VALUE_INTEGER, out); }
    bool Octets(ExtFuncStdValue *out) { return Take(WPC_VALUE_OCTETS, out); }
    // The next value whatever its kind.
    bool Any(ExtFuncStdValue *out);

private:
    const QVector<ExtFuncStdValue> &m_values;
    int m_pos = 0;
};

// ---- Port and VLAN status ----
// Reads reply types 0 and 6 (a switch without the function gives an empty list).
int CreateReplyDataVlanPortVlanAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                   std::list<stVlanPortVlanAllRep> *list);
int CreateReplyDataStatusPortAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                 std::list<stStatusPortAllRep> *list);
int CreateReplyDataStatusPortAllV2AttributeId4(const StWPCExtendedFunctionReply &reply,
                                               const QVector<ExtFuncStdValue> &values,
                                               std::list<stStatusPortAllV2AttributeId4Rep> *list);
// The three nested levels of the version-2 form: each fills its record from the
// cursor (values left and used are the cursor's) and gives 0 or -1.
int CreateReplyDataStatusPortAllV2Id4Seq1(stStatusPortALLV2Id4SEQ1 *unit, ExtValueCursor &cursor);
int CreateReplyDataStatusPortAllV2Id4Seq2(stStatusPortALLV2Id4SEQ2 *port, ExtValueCursor &cursor);
int CreateReplyDataStatusPortAllV2Id4Seq3(stStatusPortALLV2Id4SEQ3 *counter, ExtValueCursor &cursor);

// ---- System status ----
int CreateReplyDataSettingInfo(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                               std::list<stSettingInfoRep> *list);
int CreateReplyDataStackInfo(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                             std::list<stStackInfoRep> *list);
int CreateReplyDataStatusPeripheralAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                       std::list<stStatusPeripheralAllRep> *list);
// The record changes only when the whole page parsed.
int CreateReplyDataVrmpInfo(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                            stStatusVrmpInfoRep *record);

// ---- VLAN port mode and mirroring (each page replaces the record's list) ----
int CreateReplyDataVlanPortModeAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                   stVlanPortModeAll *record);
int CreateReplyDataMirroringAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                stMirroringAll *record);

// ---- Joining split entries: the stored entry with the same key, and the join ----
stVlanPortVlanAllRep *isExistSamePortInfoVlanPortVlanAll(std::list<stVlanPortVlanAllRep> *list, qint64 key);
stStackInfoRep *isExistSamePortInfoStackInfo(std::list<stStackInfoRep> *list, qint64 key);
stStatusPortAllRep *isExistSamePortInfoStatusPortAll(std::list<stStatusPortAllRep> *list, qint64 key);
stStatusPortAllV2AttributeId4Rep *isExistSamePortInfoStatusPortAllV2(std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                                                    qint64 key);
void IntegrateSplitPacketVlanPortVlanAll(stVlanPortVlanAllRep *stored, const stVlanPortVlanAllRep &continuation);
void IntegrateSplitPacketStackInfo(stStackInfoRep *stored, const stStackInfoRep &continuation);
void IntegrateSplitPacketStatusPortAll(stStatusPortAllRep *stored, const stStatusPortAllRep &continuation);
void IntegrateSplitPacketStatusPortAllV2Id4(stStatusPortAllV2AttributeId4Rep *stored,
                                            const stStatusPortAllV2AttributeId4Rep &continuation);
