/*
 * Settles the bulk-transfer question in a fixed order: the model's flag first, then a catalogue
 * rule that is a plain word, and last a comparison of the switch's revision with the rule's.
 */
#include "QvzTransferJudge.h"

#include "CAddDeviceInfoManager.h"

#include "common/QvzSeams.h"
#include "common/QvzRevision.h"

int QVZCMN_JdgBulkTranOfModel(const QString &revision, int modelNameType)
{
    const QByteArray parsed = QVZCMN_ConvertFwRev(revision);
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    const EModelNameType type = static_cast<EModelNameType>(modelNameType);
    if (!catalogue->getBulkFileFlg(type))
        return QVZ_BULK_TRANSFER_NONE;
    const QString rule = catalogue->getBulkFile_Rev(type);
    if (rule == QLatin1String("disable"))
        return QVZ_BULK_TRANSFER_NONE;
    if (rule == QLatin1String("enable"))
        return QVZ_BULK_TRANSFER_USE;
    // Tested only after the plain words, so an empty revision does not matter for a model whose
    // rule is "enable" or "disable".
    if (revision.isEmpty())
        return QVZ_BULK_TRANSFER_REVISION_UNKNOWN;
    return QVZCMN_JdgFwRev(QVZCMN_ConvertFwRev(rule), parsed) ? QVZ_BULK_TRANSFER_USE : QVZ_BULK_TRANSFER_NONE;
}

int QVZCMN_JdgBulkTran(const QString &revision, const QByteArray &mac, IQvzModelRegistry *registry)
{
    return QVZCMN_JdgBulkTranOfModel(revision, registry ? registry->GetModelNameType(mac) : 0);
}
