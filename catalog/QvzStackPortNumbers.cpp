// The per-unit port counts of a stack and the mapping of running port numbers to stack
// numbers. Kept apart from the port texts so that a program needing only the numbers
// does not link the texts' registry look-ups.

#include "QvzStackPortText.h"

#include "CAddDeviceInfoManager.h"
#include "CModelDataInfo.h"

namespace {

constexpr unsigned StackUnitPortOffsetTable[4] = {0, 200, 400, 600};
constexpr int kMaxUnits = 4;

} // namespace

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
