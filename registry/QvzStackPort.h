#pragma once
// Stack port numbering of a search reply: the per-unit port counts of a switch before
// the registry holds a record of it, a thin wrapper that reads the reply's member names
// for the catalogue's rule. The rules themselves, the record-based forms and the
// display texts are the catalogue's (catalog/QvzStackPortText.h), included here for
// the callers of both.

#include "catalog/QvzStackPortText.h"

#include <QList>

struct StSearchReply;

// From a search reply: its four member names ("None" in an empty slot) and its stacked
// flag, without a record, so a stacked member always loses its two stacking ports.
void QVZCMN_CalcPortSizeStack_UCI(const StSearchReply *reply, QList<unsigned> &sizes, QList<unsigned> &ends);
