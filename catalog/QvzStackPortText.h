#pragma once
// Stack port numbering. A stack gives each unit 200 numbers (unit k from 200 x (k - 1));
// a stacked switch reports its ports by running number (1 up to the last port of the
// last unit), which maps to that numbering. A port is shown as "<unit>.<port in unit>",
// or as its plain number on a switch that cannot be stacked. Pure functions: the
// device's record and model come from the caller (a registry it hands in, where it
// has one); a MAC the registry does not know, or no registry, counts as a switch that
// is neither stacked nor stackable. The search-reply form of the port counts is the
// registry's thin wrapper, as the registry reads search replies.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class CModelDataInfo;
class IQvzModelRegistry;

// Fills `sizes` with each member's catalogue port count (less 2 for a member of a
// stack, unless bit 0 of word 3 of the record's setting information says the stack
// ports count too; without a record always less 2) and `ends` with their running
// totals; at most four members.
void QVZCMN_CalcPortSizeStack(const CModelDataInfo *record, const QStringList &names, quint32 stackNo,
                              QList<unsigned> &sizes, QList<unsigned> &ends);
// From a device record's member model names and stack number.
void QVZCMN_CalcPortSizeStack_MDI(const CModelDataInfo *record, QList<unsigned> &sizes, QList<unsigned> &ends);
// The stack number of running port i; i itself for the first unit or when it cannot be mapped.
unsigned QVZCMN_ChgPortNumStack(unsigned i, const QList<unsigned> &sizes, const QList<unsigned> &ends);
// The stack-numbering offset of a status-port-all unit id: ids 2 to 5 give 0, 200, 400, 600; others 0.
unsigned GetStackPortNumOffset(int unitId);

// The display text of port `port` of a switch from its record and its EModelNameType.
QString QVZCMN_PortNumToStr(const CModelDataInfo &record, int modelNameType, quint32 port);
// The same text for the switch with this six-octet MAC, its record and model read
// from the given registry (null: an unknown switch).
QString QVZCMN_PortNumToStr(IQvzModelRegistry *registry, const QByteArray &mac, quint32 port);
// "2.5" -> 205, "12" -> 12: true and *number written when the text is a decimal
// number, or "<unit>.<port>" with a unit of 1 or more, and the result is a port
// number 0 to 800; false (nothing written) otherwise.
bool QVZCMN_PortStrToNum(const QString &text, quint32 *number);
bool QVZCMN_PortStrToNum(const QStringRef &text, quint32 *number);
