#pragma once
// Whether a switch takes its firmware by the windowed bulk transfer: its model's
// catalogue entry and its firmware revision decide.

#include <QByteArray>
#include <QString>

class IQvzModelRegistry;

enum : int {
    QVZ_BULK_TRANSFER_USE = 0,
    QVZ_BULK_TRANSFER_NONE = 1,
    QVZ_BULK_TRANSFER_REVISION_UNKNOWN = 2,
};

// 0 bulk, 1 no bulk, 2 the revision is needed and empty. The model comes from the
// given registry (no registry counts as no model).
int QVZCMN_JdgBulkTran(const QString &revision, const QByteArray &mac, IQvzModelRegistry *registry);
// The same judgement for a known catalogue index.
int QVZCMN_JdgBulkTranOfModel(const QString &revision, int modelNameType);
