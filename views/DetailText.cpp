/*
 * Composes the multi-line detail texts of devices from the facts behind IQvzDetailFacts and, for
 * switches, the device catalog. Small builders each translate a pattern and insert one value, and
 * Identity() joins them into the block that opens all three detail texts. The text for a switch
 * then adds its hardware, power and link sections, and hands back the power demand beside the
 * text. The port lookups it uses return 0 or -1 and write their output only on success, so callers
 * can preset a default.
 */
#include "DetailText.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/QvzStackPortText.h"
#include "common/QvzConvert.h"
#include "network/CNetworkManager.h"

#include <QCoreApplication>
#include <QPair>

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks; with another one the lookup fails
// and the Japanese source text is shown.
QString Tr(const char *text)
{
    return QCoreApplication::translate("QVZmonitor", text);
}

const QString kBreak = QStringLiteral("\n");

// The pattern is translated with its %1 still in place and filled afterwards, so a translation has
// to keep the marker.
QString ValueLine(const char *pattern, const QString &value)
{
    return Tr(pattern).arg(value) + kBreak;
}

// Watts per stored PoE class value: the PSE output power of IEEE 802.3bt classes 0-8,
// with 0 and 10 meaning no class.
constexpr double kClassWatts[] = {0.0, 15.4, 4.0, 7.0, 15.4, 30.0, 45.0, 60.0, 75.0, 90.0, 0.0};
// Eleven entries, so stored values 0 to 10 are accepted.
constexpr unsigned kClassCount = sizeof kClassWatts / sizeof kClassWatts[0];

// Not translated: the clock ports as the Dante library names them.
const char *const kClockPortPrefixes[] = {
    "Primary v1 Multicast : ",
    "Primary v2 Multicast : ",
    "Secondary v1 Multicast : ",
    "Secondary v2 Multicast : ",
};

// The stored status code of a port whose link is known to be down with nothing behind it.
constexpr unsigned kPortStatusNoDevice = 8;
constexpr quint32 kStackModeStacked = 2;

// Short leaves out the address, serial number and firmware lines and so never reads the detail
// record; its callers pass an empty one.
enum class EIdentity { Short, Switch };

QString Identity(IQvzDetailFacts &facts, const QByteArray &mac, EIdentity kind, const CModelDetailInfo &detail)
{
    const CModelLabelInfo label = facts.Label(mac);
    QString text = QvzCreateStrLabel(label.GetModelLabel()) + QvzCreateStrDeviceName(label.GetModelName())
        + QvzCreateStrComment(facts.Comment(mac)) + QvzCreateStrMaker(label.GetModelMaker());
    if (kind == EIdentity::Switch)
        text += ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "IPアドレス：%1"), detail.GetIpAddr());
    text += QvzCreateStrMACAddress(QVZCMN_ConvertMACAddress4Display(mac));
    if (kind == EIdentity::Switch) {
        text += ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "シリアル番号：%1"), detail.GetSerialNumber());
        text += ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "ファームウェア：%1"), detail.GetFirmwareRevision());
    }
    return text + QvzCreateStrSnapshotFunc(label.GetSnapShotUse());
}

// The peripheral unit whose fans, temperature and power supplies are shown: 1 for a
// switch alone, 2 to 5 for the stack member chosen for display.
int PeripheralUnit(const CModelDataInfo &record, const CModelDetailInfo &detail)
{
    if (record.GetSettingInfo().Words[4] != 1 || record.GetStackInfo().StackMode != kStackModeStacked)
        return 1;
    const int member = detail.GetChoiceStackID();
    // Members 0 to 3 map to units 2 to 5; anything else, such as -1 for no choice, falls back to
    // unit 1.
    return member >= 0 && member <= 3 ? member + 2 : 1;
}

QString LinkAggregationText(int type)
{
    switch (type) {
    case 1:
        return Tr(QT_TRANSLATE_NOOP("QVZmonitor", "タイプA (ポート21-22)"));
    case 2:
        return Tr(QT_TRANSLATE_NOOP("QVZmonitor", "タイプB (ポート21-22・ポート23-24)"));
    case 3:
        return Tr(QT_TRANSLATE_NOOP("QVZmonitor", "タイプC (ポート21-24)"));
    // 0 and values above 3 read as disabled. A negative type does not get here, because
    // QvzDetailTextSlave leaves the whole line out.
    default:
        return Tr(QT_TRANSLATE_NOOP("QVZmonitor", "無効 "));
    }
}

} // namespace

QString QvzCreateStrLabel(const QString &value)
{
    return ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "ラベル：%1"), value);
}

QString QvzCreateStrDeviceName(const QString &value)
{
    return ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "機種名：%1"), value);
}

QString QvzCreateStrComment(const QString &value)
{
    return ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "コメント：%1"), value);
}

QString QvzCreateStrMaker(const QString &value)
{
    return ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "メーカー：%1"), value);
}

QString QvzCreateStrMACAddress(const QString &value)
{
    return ValueLine(QT_TRANSLATE_NOOP("QVZmonitor", "MACアドレス：%1"), value);
}

// Adds no break at its end, unlike the other line builders: it closes the identity block, and the
// clock, fan and later lines bring their own leading break.
QString QvzCreateStrSnapshotFunc(bool on)
{
    return Tr(QT_TRANSLATE_NOOP("QVZmonitor", "スナップショット機能：%1"))
        .arg(on ? Tr(QT_TRANSLATE_NOOP("QVZmonitor", "On")) : Tr(QT_TRANSLATE_NOOP("QVZmonitor", "Off")));
}

QString QvzCreateLeaderFollower(const QStringList &states)
{
    QString text;
    // States are matched to the names by position. Two states give the two Primary lines, a fifth
    // state is ignored and an empty list gives an empty text.
    const int shown = qMin(states.size(), static_cast<int>(sizeof kClockPortPrefixes / sizeof kClockPortPrefixes[0]));
    for (int i = 0; i < shown; ++i)
        text += kBreak + QLatin1String(kClockPortPrefixes[i]) + states.at(i);
    return text;
}

// The stored value is one above the class it stands for: 5 is class 4 and gives 30 W. A value
// above 10 returns -1 and leaves *watts as it was; a null pointer just checks the value.
int QvzConvertPowerConsumption(double *watts, unsigned poeClass)
{
    if (poeClass >= kClassCount)
        return -1;
    if (watts)
        *watts = kClassWatts[poeClass];
    return 0;
}

// The iterator points into the local list, so the entry is copied out before that list goes away.
// -1 means no link on this port, with *out untouched.
int QvzGetConnectPortInfo(IQvzDetailFacts &facts, const QByteArray &switchMac, unsigned port, CConnectInfo *out)
{
    CNetworkManager::LinkList links = facts.Links(switchMac);
    CNetworkManager::LinkList::iterator it;
    if (!CNetworkManager::SearchConnectInfoList(switchMac, port, &links, &it))
        return -1;
    if (out)
        *out = *it;
    return 0;
}

// Works like QvzGetConnectPortInfo, but the list is not fetched per switch, so the search has to
// match the switch address as well as the port.
int QvzGetTermConnectPortInfo(IQvzDetailFacts &facts, const QByteArray &switchMac, unsigned port,
                              CTermConnectInfo *out)
{
    CNetworkManager::TermList terminals = facts.Terminals();
    CNetworkManager::TermList::iterator it;
    if (!CNetworkManager::SearchTermConnectInfoList(switchMac, port, &terminals, &it))
        return -1;
    if (out)
        *out = *it;
    return 0;
}

int QvzGetConnectPortMacAddr(IQvzDetailFacts &facts, const QByteArray &switchMac, unsigned port, QByteArray *out)
{
    // A switch or access point on the port wins over the terminals learned there.
    CConnectInfo link;
    if (QvzGetConnectPortInfo(facts, switchMac, port, &link) == 0) {
        if (out)
            *out = link.GetMacAddr();
        return 0;
    }
    // Reached only when no link was found. If this fails too, *out keeps its old value.
    CTermConnectInfo terminal;
    if (QvzGetTermConnectPortInfo(facts, switchMac, port, &terminal) == 0) {
        if (out)
            *out = terminal.GetMacAddr();
        return 0;
    }
    return -1;
}

QString QvzDetailTextUnsupportSlave(IQvzDetailFacts &facts, const QByteArray &mac)
{
    return Identity(facts, mac, EIdentity::Short, CModelDetailInfo());
}

QString QvzDetailTextDante(IQvzDetailFacts &facts, const QByteArray &mac)
{
    return Identity(facts, mac, EIdentity::Short, CModelDetailInfo())
        + QvzCreateLeaderFollower(facts.Dante(mac).GetPortState());
}

// Appends the sections in display order. One without data leaves no line: a negative fan status or
// aggregation type, a temperature of 255, a model without power supply in the catalog, an empty
// list of power units. The three PoE fields of the result are set only in the PoE section and
// otherwise keep their defaults.
StQvzSwitchDetailText QvzDetailTextSlave(IQvzDetailFacts &facts, const QByteArray &mac)
{
    StQvzSwitchDetailText result;
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const CModelDetailInfo detail = facts.Detail(mac);
    const CModelDataInfo record = facts.Record(mac);
    const int nameTypeValue = facts.NameType(mac);
    const auto nameType = static_cast<EModelNameType>(nameTypeValue);

    QString text = Identity(facts, mac, EIdentity::Switch, detail);
    text += catalog->getEnergySaveString(nameType, detail.GetEnergySaving());

    // Fans, temperature and power units must all use this one number, or the text would mix values
    // of different stack members.
    const int unit = PeripheralUnit(record, detail);
    const int fanStatus = detail.GetFanStatus(unit);
    // A status above 1 gives the heading without a verdict; the fan speeds follow in any case.
    if (fanStatus >= 0) {
        text += kBreak + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "ファンの状態："));
        if (fanStatus == 0)
            text += Tr(QT_TRANSLATE_NOOP("QVZmonitor", "正常"));
        else if (fanStatus == 1)
            text += Tr(QT_TRANSLATE_NOOP("QVZmonitor", "異常"));
        for (const stPeripheralFan &fan : detail.GetFanRpm(unit))
            text += kBreak
                + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "ファン%1回転数：%2rpm"))
                      .arg(QString::number(fan.FanNo), QString::number(fan.Rpm));
    }
    const int temperature = detail.GetTemperature(unit);
    if (temperature != 255)
        text += kBreak + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "内部温度：%1℃")).arg(QString::number(temperature));

    if (catalog->getMaxSupply(nameType)) {
        // Two separate sums: demand adds what the attached devices may draw, supplied adds what
        // the ports report as delivered.
        double demand = 0.0;
        double supplied = 0.0;
        bool acquiring = false;
        QList<QPair<unsigned, QString>> portLines;
        for (const CModelPortInfo &port : facts.Ports(mac)) {
            const unsigned number = port.GetPortNum();
            const unsigned poeClass = port.GetPoeClass();
            double portDemand = 0.0;
            QByteArray device;
            // A port with nothing known behind it adds no demand. Unless its status says that
            // nothing is attached, one such port is enough to replace the total by the "acquiring"
            // text.
            if (QvzGetConnectPortMacAddr(facts, mac, number, &device) != 0) {
                if (port.GetPortStatus() != kPortStatusNoDevice)
                    acquiring = true;
            } else {
                const CModelLabelInfo label = facts.Label(device);
                // A consumption entered for the device wins over the class: with 12.5 W entered, a
                // class 4 port counts 12.5, not 30. An unknown class leaves the 0 set above.
                if (label.GetPowerInputted())
                    portDemand = label.GetPowerConsumption();
                else
                    QvzConvertPowerConsumption(&portDemand, poeClass);
            }
            // Stored 1 to 9 are classes 0 to 8, hence the minus one in the line's text. This does
            // not depend on a device being found, so a port still being acquired is listed and
            // counted as supplying.
            if (poeClass >= 1 && poeClass <= 9) {
                const double watts = port.GetPortSupplyElectricEnergy();
                const QString line = kBreak
                    + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "    ポート%1：%2W (クラス%3)"))
                          .arg(QVZCMN_PortNumToStr(record, nameTypeValue, number), QString::number(watts),
                               QString::number(poeClass - 1));
                // After every line of a port number not greater: equal numbers keep
                // the registry's order.
                int at = 0;
                while (at < portLines.size() && portLines.at(at).first <= number)
                    ++at;
                portLines.insert(at, qMakePair(number, line));
                supplied += watts;
            }
            demand += portDemand;
        }
        text += kBreak;
        if (acquiring)
            text += Tr(QT_TRANSLATE_NOOP("QVZmonitor", "接続機器への最大供給電力量の合計：%1"))
                        .arg(Tr(QT_TRANSLATE_NOOP("QVZmonitor", "取得中")));
        else
            text += Tr(QT_TRANSLATE_NOOP("QVZmonitor", "接続機器への最大供給電力量の合計：%1W"))
                        .arg(QString::number(demand));
        const double max = static_cast<double>(catalog->getSupplyMaxValue(nameType));
        text += kBreak
            + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "供給電力量：%1W / %2W"))
                  .arg(QString::number(supplied), QString::number(max));
        // Held back until here because the totals, known only after the loop, stand above the port
        // lines.
        for (const auto &line : qAsConst(portLines))
            text += line.second;
        // The demand is handed back even while the text says "acquiring"; it then covers only the
        // devices known so far. The level compares demand, not the delivered power, and reaching
        // the maximum exactly is not over it: with a maximum of 120, 120 gives 0 and 120.4 gives
        // 1.
        result.poeChecked = true;
        result.demand = demand;
        result.overLevel = demand > max ? 1u : 0u;
    }

    const int aggregation = detail.GetLinkAggregationType();
    if (aggregation >= 0)
        text += kBreak + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "リンクアグリゲーション：%1")).arg(LinkAggregationText(aggregation));

    for (const stPeripheralPsu &psu : detail.GetPsuInfo(unit)) {
        // The arg() with three strings fills all markers in one pass, so a percent sequence inside
        // the status text is not replaced by the fan speed.
        text += kBreak + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "電源ユニット")) + kBreak
            + Tr(QT_TRANSLATE_NOOP("QVZmonitor", "  Power slot %1 : %2(FAN : %3rpm)"))
                  .arg(QString::number(psu.SlotId), psu.PsuStatusText, QString::number(psu.PsuFanRpm));
    }
    result.text = text;
    return result;
}
