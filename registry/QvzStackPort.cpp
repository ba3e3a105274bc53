/*
 * Prepares a search reply's fixed-size member names for the catalogue's port-size rule.
 */
#include "QvzStackPort.h"

#include "protocol/codec/StSearchReply.h"

#include <QStringList>

void QVZCMN_CalcPortSizeStack_UCI(const StSearchReply *reply, QList<unsigned> &sizes, QList<unsigned> &ends)
{
    if (!reply) {
        sizes.clear();
        ends.clear();
        return;
    }
    QStringList names;
    for (const auto &field : reply->stackModelName) {
        // A name that fills its field has no terminating zero, so the field size caps the scan.
        const QString name = QString::fromUtf8(field, static_cast<int>(qstrnlen(field, sizeof field)));
        names.append(name.isEmpty() ? QStringLiteral("None") : name);
    }
    QVZCMN_CalcPortSizeStack(nullptr, names, static_cast<quint32>(reply->stacked), sizes, ends);
}
