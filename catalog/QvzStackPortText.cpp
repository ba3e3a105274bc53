/*
 * Converts between flat port numbers, 200 to a stack unit, and their text as plain digits or
 * "unit.port", and turns a stack's model names into port counts per unit. The text functions
 * follow one numbering, so a text made from a number up to 800 reads back as that number.
 * QVZCMN_CalcPortSizeStack fills two parallel lists, counts and running totals, which
 * QVZCMN_ChgPortNumStack then needs to place a running port number in its unit.
 */
#include "QvzStackPortText.h"

#include "CAddDeviceInfoManager.h"
#include "CModelDataInfo.h"
#include "common/QvzSeams.h"

namespace {

constexpr quint32 kUnitPorts = 200;
// Inclusive, since port 200 of the fourth unit is 3 * 200 + 200 = 800.
constexpr qint64 kPortNumberMax = 4 * kUnitPorts;
constexpr quint32 kStackModeStacked = 2;
constexpr unsigned StackUnitPortOffsetTable[4] = {0, 200, 400, 600};
constexpr int kMaxUnits = 4;

QString UnitText(quint32 unit, quint32 portInUnit)
{
    return QString::number(unit) + QLatin1Char('.') + QString::number(portInUnit);
}

} // namespace

QString QVZCMN_PortNumToStr(const CModelDataInfo &record, int modelNameType, quint32 port)
{
    // Capping the unit index keeps 800 in the fourth unit, as "4.200"; 200 itself already reads
    // "2.0".
    if (record.GetStackInfo().StackMode == kStackModeStacked) {
        // Units 1 to 3 own 200 numbers each; everything from 600 up is the fourth unit.
        const quint32 unit = qMin(port / kUnitPorts, 3u);
        return UnitText(unit + 1, port - unit * kUnitPorts);
    }
    // Only a model without stack use gets bare digits, and only up to 200. On a stackable one port
    // 5 reads "1.5".
    if (port <= kUnitPorts
        && !CAddDeviceInfoManager::getInstance()->isStackUse(static_cast<EModelNameType>(modelNameType)))
        return QString::number(port);
    return UnitText(port / kUnitPorts + 1, port % kUnitPorts);
}

QString QVZCMN_PortNumToStr(IQvzModelRegistry *registry, const QByteArray &mac, quint32 port)
{
    // Without a registry these defaults are used, so the caller still gets a text.
    CModelDataInfo record;
    int modelNameType = MODELNAME_TERMINAL;
    if (registry) {
        registry->GetModelDataInfo(mac, record);
        modelNameType = registry->GetModelNameType(mac);
    }
    return QVZCMN_PortNumToStr(record, modelNameType, port);
}

bool QVZCMN_PortStrToNum(const QString &text, quint32 *number)
{
    return QVZCMN_PortStrToNum(QStringRef(&text), number);
}

bool QVZCMN_PortStrToNum(const QStringRef &text, quint32 *number)
{
    if (!number)
        return false;
    // Plain digits, as nearly every port text is, are read in place: a route walks a
    // port a level, and the sort of a deep network reads hundreds of thousands.
    if (!text.isEmpty() && text.size() <= 3) {
        // Three digits cannot overflow; "999" is turned down by the range check alone. A text such
        // as "1.5" leaves the loop and is parsed below.
        qint64 value = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            value = value * 10 + (c.unicode() - '0');
        }
        if (digits) {
            if (value > kPortNumberMax)
                return false;
            *number = static_cast<quint32>(value);
            return true;
        }
    }
    const int dot = text.indexOf(QLatin1Char('.'));
    qint64 value = 0;
    bool ok = false;
    // A leading dot also lands here, and toInt then rejects the text.
    if (dot <= 0) {
        value = text.toInt(&ok, 10);
        if (!ok)
            return false;
    } else {
        bool unitOk = false;
        bool portOk = false;
        const int unit = text.left(dot).toInt(&unitOk, 10);
        const int portInUnit = text.mid(dot + 1).toInt(&portOk, 10);
        // Units count from 1; a unit of 0 or below would name no port of any switch.
        if (!unitOk || !portOk || unit < 1)
            return false;
        // Widened before multiplying, so a huge unit fails the range check instead of wrapping.
        // "2.5" gives 1 * 200 + 5 = 205.
        value = (static_cast<qint64>(unit) - 1) * kUnitPorts + portInUnit;
    }
    if (value < 0 || value > kPortNumberMax)
        return false;
    *number = static_cast<quint32>(value);
    return true;
}

// ---- Port counts and running numbers ----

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
        // An unknown maximum counts as 0 but keeps its row, so list indexes still match the units.
        const int max = catalog->getMaxPort(catalog->getModelNameType(names.at(i)));
        unsigned count = max > 0 ? static_cast<unsigned>(max) : 0u;
        // The two stacking ports of every member are not user ports.
        if (stackNo != 0 && !stackPortsCount && count >= 2)
            count -= 2;
        sizes.append(count);
        total += count;
        // With stackNo set and the flag clear, two 28-port members give sizes 26, 26 and ends 26,
        // 52.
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
        // The first non-empty unit whose end reaches i owns it. With ends 26, 52, running port 30
        // becomes 30 - 26 + 200 = 204.
        if (sizes.at(k) == 0 || ends.at(k) < i)
            continue;
        if (k == 0)
            return i;
        return i - ends.at(k - 1) + StackUnitPortOffsetTable[k];
    }
    // A number past the last end comes back unchanged.
    return i;
}

unsigned GetStackPortNumOffset(int unitId)
{
    // Ids start at 2 here: 2 gives 0 and 3 gives 200. Ids outside the table give 0.
    return (unitId >= 2 && unitId <= 5) ? StackUnitPortOffsetTable[unitId - 2] : 0u;
}
