#pragma once
// Stack port numbering: how many ports each unit of a stacked switch has, and how a
// running port number (1 up to the last port of the last unit) maps to the system's
// stack numbering, where unit k owns the block of 200 numbers from 200 × (k − 1).

#include <QList>
#include <QStringList>
#include <QtGlobal>

class CModelDataInfo;
struct StSearchReply;

// Fills `sizes` with each member's catalogue port count (less 2 for a member of a
// stack, unless bit 0 of word 3 of the record's setting information says the stack
// ports count too) and `ends` with their running totals; at most four members.
void QVZCMN_CalcPortSizeStack(const CModelDataInfo *record, const QStringList &names, quint32 stackNo,
                              QList<unsigned> &sizes, QList<unsigned> &ends);
// From a device record's member model names and stack number.
void QVZCMN_CalcPortSizeStack_MDI(const CModelDataInfo *record, QList<unsigned> &sizes, QList<unsigned> &ends);
// From a search reply (its four member names, "None" in an empty slot, and its stacked flag).
void QVZCMN_CalcPortSizeStack_UCI(const StSearchReply *reply, QList<unsigned> &sizes, QList<unsigned> &ends);
// The stack number of running port i; i itself for the first unit or when it cannot be mapped.
unsigned QVZCMN_ChgPortNumStack(unsigned i, const QList<unsigned> &sizes, const QList<unsigned> &ends);
// The stack-numbering offset of a status-port-all unit id: ids 2 to 5 give 0, 200, 400, 600; others 0.
unsigned GetStackPortNumOffset(int unitId);
