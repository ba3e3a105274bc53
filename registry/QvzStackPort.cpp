#include "QvzStackPort.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"
#include "protocol/codec/StSearchReply.h"

#include <cstring>

namespace {
constexpr unsigned StackUnitPortOffsetTable[4] = {0, 200, 400, 600};
constexpr int kMaxUnits = 4;
}

void QVZCMN_CalcPortSizeStack(const CModelDataInfo *record, const QStringList &names, quint32 stackNo,
                              QList<unsigned> &sizes, QList<unsigned> &ends)
{
    sizes.clear();
    ends.clear();
    const int n = qMin(names.size(), kMaxUnits);
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const bool stackPortsCount = record && (record->GetSettingInfo().Words[3] & 0x1u) != 0;
    unsigned total = 0;
    for (int i = 0; i < n; ++i) {
        const int max = catalog->getMaxPort(catalog->getModelNameType(names.at(i)));
        unsigned count = max > 0 ? static_cast<unsigned>(max) : 0u;
        // The two stacking ports of every member are not user ports.
        if (stackNo != 0 && !stackPortsCount && count >= 2)
            count -= 2;
        sizes.append(count);
        total += count;
        ends.append(total);
    }
}

void QVZCMN_CalcPortSizeStack_MDI(const CModelDataInfo *record, QList<unsigned> &sizes, QList<unsigned> &ends)
{
    if (!record) {
        sizes.clear();
        ends.clear();
        return;
    }
    QVZCMN_CalcPortSizeStack(record, record->GetStackList(), record->GetStackNo(), sizes, ends);
}

void QVZCMN_CalcPortSizeStack_UCI(const StSearchReply *reply, QList<unsigned> &sizes, QList<unsigned> &ends)
{
    if (!reply) {
        sizes.clear();
        ends.clear();
        return;
    }
    QStringList names;
    for (const auto &field : reply->stackModelName) {
        const QString name = QString::fromUtf8(field, static_cast<int>(qstrnlen(field, sizeof field)));
        names.append(name.isEmpty() ? QStringLiteral("None") : name);
    }
    QVZCMN_CalcPortSizeStack(nullptr, names, static_cast<quint32>(reply->stacked), sizes, ends);
}

unsigned QVZCMN_ChgPortNumStack(unsigned i, const QList<unsigned> &sizes, const QList<unsigned> &ends)
{
    if (sizes.isEmpty() || sizes.size() != ends.size())
        return i;
    const int n = qMin(sizes.size(), kMaxUnits);
    for (int k = 0; k < n; ++k) {
        if (sizes.at(k) == 0 || ends.at(k) < i)
            continue;
        if (k == 0)
            return i;
        return i - ends.at(k - 1) + StackUnitPortOffsetTable[k];
    }
    return i;
}

unsigned GetStackPortNumOffset(int unitId)
{
    return (unitId >= 2 && unitId <= 5) ? StackUnitPortOffsetTable[unitId - 2] : 0u;
}
