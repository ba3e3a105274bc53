/*
 * Turns the number and fields of an event or caution into one line of Japanese text plus a display
 * decision. The long ConvertEventMessage first derives labels, port names and power limits from
 * the context and the device catalogue. It then tries three sources in turn: the catalogue
 * notices, the system monitoring table here, and the text rows reached through FindText; the first
 * that knows the number ends the search. The two short overloads unpack a record and forward to
 * it. The output message is assigned just where a text was found, so a caller must give it a
 * sensible value beforehand.
 */
#include "EventMessageText.h"

#include "CNetworkEventRows.h"
#include "ENetworkEventNum.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzConvert.h"

#include <QCoreApplication>

using namespace EventText;

namespace {

// Qt looks a translation up by context and source text together, so this has to stay equal to the
// context in the QT_TRANSLATE_NOOP marks. With another value the lookup finds nothing and the
// source text is shown.
const char *const kContext = "QMainWindow";

// The text arrives as a variable, which Qt's extraction tool cannot read; each literal that ends
// up here therefore needs its own QT_TRANSLATE_NOOP where it is written.
QString Tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// The fixed texts of the event numbers are their rows' (CNetworkEventRows.cpp).

// System monitoring, one row per item NN: the raised text, the cleared text (none
// for some items) and whether %1 is the stack text or the slot text.
struct StSystemMonitoringText {
    // Set in every row, so a raised condition has a text for each item.
    const char *raised;
    // A null here makes ConvertEventMessage return without touching the message.
    const char *cleared;
    // True for the items 15 to 1E, whose %1 comes from EventSlotText; the rest use EventStackText.
    bool slot;
};

// The item number is used directly as the index, so the position of a row is its meaning: a row
// inserted in the middle would shift the texts of all items after it. Row 03 is the one with a %2
// and gets special treatment where the text is filled.
const StSystemMonitoringText kSystemMonitoringTexts[] = {
    /* 00 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の電源電圧が上限閾値を超えました。"), nullptr, false},
    /* 01 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の電源で過電流が発生しました。"), nullptr, false},
    /* 02 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のファン回転速度が上がりました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のファン回転速度が下がりました。"), false},
    /* 03 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のファン(FAN%2)が停止しています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のファン(FAN%2)が復旧しました。"), false},
    /* 04 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のCPU温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のCPU温度が正常に戻りました。"), false},
    /* 05 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のCPUで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のCPUで温度異常が解消されました。"), false},
    /* 06 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY温度が正常に戻りました。"), false},
    /* 07 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHYで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHYで温度異常が解消されました。"), false},
    /* 08 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFPモジュール温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFPモジュール温度が正常に戻りました。"), false},
    /* 09 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFPモジュールで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFPモジュールで温度異常が解消されました。"), false},
    /* 0A */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の本体温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の本体温度が正常に戻りました。"), false},
    /* 0B */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の本体で温度異常が発生しました。"), nullptr, false},
    /* 0C */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPSE温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPSE温度が正常に戻りました。"), false},
    /* 0D */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPSEで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPSEで温度異常が解消されました。"), false},
    /* 0E */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の給電能力オーバーにより給電を強制停止しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の給電強制停止を解除しました。"), false},
    /* 0F */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の温度異常により給電を強制停止しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の給電強制停止を解除しました。"), false},
    /* 10 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のファン停止により給電を強制停止しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の給電強制停止を解除しました。"), false},
    /* 11 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の電源異常により給電を強制停止しました。"), nullptr, false},
    /* 12 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のMAC温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のMAC温度が正常に戻りました。"), false},
    /* 13 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のMACで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のMACで温度異常が解消されました。"), false},
    /* 14 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1の温度センサーで異常が発生しました。"), nullptr, false},
    /* 15 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧の警告が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧が正常に戻りました。"), true},
    /* 16 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧の異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧の異常が解消されました。"),
              true},
    /* 17 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧の警告が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧が正常に戻りました。"), true},
    /* 18 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧の異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧の異常が解消されました。"),
              true},
    /* 19 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で温度の警告が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で温度が正常に戻りました。"), true},
    /* 1A */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で温度の異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)で温度の異常が解消されました。"), true},
    /* 1B */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)でファンの警告が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)でファンが正常に戻りました。"), true},
    /* 1C */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)でファンの異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)でファンの異常が解消されました。"), true},
    /* 1D */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの%1に電源ユニットが挿入されました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの%1から電源ユニットが抜去されました。"), true},
    /* 1E */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)に電源ケーブルが挿入されました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源ユニット(%1)から電源ケーブルが抜去されました。"), true},
    /* 1F */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY1温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY1温度が正常に戻りました。"), false},
    /* 20 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY1で温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY1で温度異常が解消されました。"), false},
    /* 21 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY2温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY2温度が正常に戻りました。"), false},
    /* 22 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY2で温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY2で温度異常が解消されました。"), false},
    /* 23 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY3温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY3温度が正常に戻りました。"), false},
    /* 24 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY3で温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のPHY3で温度異常が解消されました。"), false},
    /* 25 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のDDR温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のDDR温度が正常に戻りました。"), false},
    /* 26 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のDDRで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のDDRで温度異常が解消されました。"), false},
    /* 27 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFP28モジュール温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFP28モジュール温度が正常に戻りました。"), false},
    /* 28 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFP28モジュールで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のSFP28モジュールで温度異常が解消されました。"), false},
    /* 29 */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のQSFP28モジュール温度が閾値を超えています。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のQSFP28モジュール温度が正常に戻りました。"), false},
    /* 2A */ {QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のQSFP28モジュールで温度異常が発生しました。"),
              QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチ%1のQSFP28モジュールで温度異常が解消されました。"), false},
};
// This checks the count (0x2B is 43 rows, items 0 to 42), not the order, so two swapped rows would
// still compile.
static_assert(sizeof kSystemMonitoringTexts / sizeof kSystemMonitoringTexts[0] == 0x2B, "one row per item 00..2A");

// Gives null both for a number without a row and for a row without a first text, so the caller
// needs a single test. The result points into the row itself and is not a copy.
const EventText::Text *FindText(quint32 number)
{
    const StEventRow *row = FindEventRow(number);
    return row && row->text.first ? &row->text : nullptr;
}

// The static initialiser registers the catalogue's types once, before the first lookup that passes
// a key in a QVariant. C++ guarantees that such an initialiser runs once even when two threads
// arrive together, which matters because the history writer calls from its own thread.
QString CatalogueText(eNotificationMsg key, const QString &a1, const QString &a2 = QString())
{
    static const bool registered = (QVZCMN_RegisterCatalogueTypes(), true);
    Q_UNUSED(registered);
    return CStringResorceCommon::getMsgString(QVariant::fromValue(key), a1, a2);
}

} // namespace

// The thousands of the number are the stack ID: 2001 gives ID 2. Below 1000 the result is empty,
// so the placeholder simply vanishes from the sentence.
QString EventStackText(quint32 n)
{
    return n >= 1000 ? Tr(QT_TRANSLATE_NOOP("QMainWindow", "(スタックID:%1)")).arg(n / 1000) : QString();
}

QString EventSlotText(quint32 n)
{
    // The slot is 1 or 2, taken from the parity of the number. As 1000 is even, the thousands do
    // not disturb it: 2001 gives stack 2, slot 2, shown as "2.2", while 1 gives plain slot 2.
    if (n >= 1000)
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "スロット:%1.%2")).arg(QString::number(n / 1000), QString::number(n % 2 + 1));
    return Tr(QT_TRANSLATE_NOOP("QMainWindow", "スロット:%1")).arg(n % 2 + 1);
}

// Codes without a case, such as 8 or 11, give an empty text; the sentence is then still shown,
// with nothing in place of the speed.
QString EventLinkSpeedText(quint32 status)
{
    switch (status) {
    case 2:
    case 3:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "10Mbps"));
    case 4:
    case 5:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "100Mbps"));
    case 6:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "1000Mbps"));
    case 7:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "10Gbps"));
    case 9:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "2.5Gbps"));
    case 10:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "5Gbps"));
    case 13:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "25Gbps"));
    case 16:
        return Tr(QT_TRANSLATE_NOOP("QMainWindow", "100Gbps"));
    default:
        return QString();
    }
}

// Six significant digits without trailing zeros: 370.0 becomes "370" and 123.4567 becomes
// "123.457". From a million upwards this format changes to exponent notation.
QString EventWattText(double watts)
{
    return QString::number(watts, 'g', 6);
}

bool IsDispNotifyMessage(IQvzEventContext &context, const QByteArray &mac)
{
    const int type = context.GetModelType(mac);
    // Type 1 is left out on purpose of the condition and falls to the test below, so this is not
    // the same split as the "less than 4" that chooses the label in ConvertEventMessage.
    if (type == 0 || type == 2 || type == 3)
        return true;
    return context.IsCompTargetDevice() && context.GetSnapShotEnable(mac);
}

// Besides a number without a text, two cases return true with the message untouched: a cleared
// monitoring item that has no cleared text, and a guard band event whose supply level is neither 0
// nor 1.
bool ConvertEventMessage(IQvzEventContext &context, QString &message, quint32 number, const QByteArray &parentMac,
                         const QList<quint32> &ports, const CCorrectRouteInfo &route, quint32 queueNum,
                         const QString &freeString, quint32 supplyLevel, const QByteArray &childMac,
                         const QString &childIpAddr, quint32 maxSupplyLevel, quint32 monitoringStatusNumber)
{
    // Derived for every call, whatever the chosen text uses.
    const int modelType = context.GetModelType(parentMac);
    // Model types below 4 are named by their message label, the others by their model label.
    const QString label = modelType < 4 ? context.GetMessageLabel(parentMac) : context.GetModelLabel(parentMac);
    // Both values go in with one arg call, which replaces in a single pass, so a "%1" inside a
    // label is not filled again. For the same reason the prefix is joined to a body whose
    // placeholders are already filled.
    const QString prefix = QStringLiteral("[%1] %2:").arg(QVZCMN_ConvertMACAddress4Display(parentMac), label);
    // Texts with a single port name the first of the list. The empty test is needed because
    // first() must not be called on an empty list.
    const QString portText = ports.isEmpty() ? QString() : context.PortNumToStr(parentMac, ports.first());
    QString deviceName = context.GetTreeLabel(parentMac);
    // A device without a tree label is named by its model name instead.
    if (deviceName.isEmpty())
        deviceName = context.GetModelName(parentMac);
    const EModelNameType nameType = EModelNameType(context.GetModelNameType(parentMac));
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    const double maxSupply = double(catalogue->getSupplyMaxValue(nameType));
    double guardBand = 0.0;
    // The limit is the maximum supply less the guard band when the context knows one: 370 W with a
    // band of 7 W gives 363 W. Otherwise the catalogue's fixed value for the model is used. The
    // condition is evaluated before either branch, so guardBand is already filled in when it is
    // subtracted.
    const double guardBandValue =
        context.GetGuardBandValue(parentMac, guardBand) ? maxSupply - guardBand
                                                        : double(catalogue->getGuardSupplyValue(nameType));
    // One number carries several things: the thousands are the stack ID, and the rest gives the
    // slot or the fan by its remainder.
    const quint32 n = monitoringStatusNumber;

    // Catalogue notices and system monitoring first: they are not in the plain table.
    switch (number) {
    // Here the child is the other manager and the port is the parent's port.
    case ENetworkEventNum::VrmpMasterDuplicateDetect:
        message = prefix
            + CatalogueText(NOTIFY_OTHER_MANAGER_FOUND_AT_PORT, QVZCMN_ConvertMACAddress4Display(childMac), portText);
        return true;
    case ENetworkEventNum::VrmpMasterDuplicateResolve:
        message = prefix
            + CatalogueText(NOTIFY_OTHER_MANAGER_RESOLVED_AT_PORT, QVZCMN_ConvertMACAddress4Display(childMac),
                            portText);
        return true;
    case ENetworkEventNum::StackLinkDownNotice:
        message = prefix + CatalogueText(NOTIFY_STACK_PORT_LINK_DOWN, portText);
        return true;
    case ENetworkEventNum::StackLinkUpNotice:
        message = prefix + CatalogueText(NOTIFY_STACK_PORT_LINK_UP, portText);
        return true;
    // These two notices carry no device prefix, as the parent's address is already the argument of
    // the text.
    case ENetworkEventNum::SearchRequestRcvNotice:
        message = CatalogueText(NOTIFY_OTHER_MANAGER_FOUND, QVZCMN_ConvertMACAddress4Display(parentMac));
        return true;
    case ENetworkEventNum::SearchRequestRcvLost:
        message = CatalogueText(NOTIFY_OTHER_MANAGER_RESOLVED, QVZCMN_ConvertMACAddress4Display(parentMac));
        return true;
    default:
        break;
    }

    // The item is bits 16 to 23 and the low word tells the state: low 24 bits of 0x150001 mean
    // item 15, cleared. A low word other than 1 counts as raised. The item indexes the table
    // without a further check, so the numbers accepted by IsSystemMonitoringEventNumber and the
    // rows have to be extended together.
    if (IsSystemMonitoringEventNumber(number)) {
        const quint32 item = (number >> 16) & 0xFF;
        const bool cleared = (number & 0xFFFF) == 1;
        const StSystemMonitoringText &row = kSystemMonitoringTexts[item];
        const char *text = cleared ? row.cleared : row.raised;
        // Some conditions have no text for their end; the message then stays as the caller gave
        // it.
        if (!text)
            return true;
        // Item 03 also names the fan, 1 to 4, from the remainder by 4. As 1000 is divisible by 4,
        // the stack part does not affect it: 2002 gives stack ID 2 and FAN3.
        QString body = Tr(text);
        if (row.slot)
            body = body.arg(EventSlotText(n));
        else if (item == 0x03)
            body = body.arg(EventStackText(n), QString::number(n % 4 + 1));
        else
            body = body.arg(EventStackText(n));
        message = prefix + body;
        return true;
    }

    const EventText::Text *entry = FindText(number);
    if (!entry)
        return true;

    bool display = true;
    // The second text is taken when the row asks for this choice and the port list is empty; a row
    // with another choice keeps its first text even without ports.
    const bool resolved = entry->choice == ResolvedEmpty && ports.isEmpty();
    const char *text = resolved ? entry->second : entry->first;
    QString body;
    const QString correctMac = QVZCMN_ConvertMACAddress4Display(route.GetCorrectMacAddr());
    const QString correctLabel = context.GetModelLabel(route.GetCorrectMacAddr());
    // The correct port is named in the numbering of the parent, not of the device that belongs
    // there.
    const QString correctPort = context.PortNumToStr(parentMac, route.GetCorrectPortNum());
    // There is no default, so a new kind of argument needs its own case; without one the body
    // would stay empty and the message would be the prefix at most.
    switch (entry->args) {
    case ArgNone:
        body = Tr(text);
        break;
    case ArgPortText:
        body = Tr(text).arg(portText);
        break;
    case ArgAllPorts: {
        // The resolved text is used without arg, as there is no port to put into it.
        if (resolved) {
            body = Tr(text);
            break;
        }
        QStringList all;
        for (quint32 p : ports)
            all.append(context.PortNumToStr(parentMac, p));
        // The separator is itself a translatable text, so a language can join the ports
        // differently.
        body = Tr(text).arg(all.join(Tr(QT_TRANSLATE_NOOP("QMainWindow", ","))));
        break;
    }
    case ArgPortOrFree:
        // With no port left, the resolved text is filled from the free string instead.
        body = Tr(text).arg(resolved ? freeString : portText);
        break;
    case ArgPortSpeed: {
        quint32 status = 0;
        // The speed is asked for when the text is made, not read from the record. A failed query
        // or an empty port list leaves it empty, and the sentence is still produced.
        const QString speed = !ports.isEmpty() && context.GetPortLinkStatus(parentMac, ports.first(), status)
            ? EventLinkSpeedText(status)
            : QString();
        body = Tr(text).arg(portText, speed);
        break;
    }
    case ArgSnapPortUnMatch:
        // The order of the arguments belongs to the row's text: here address, label, port, but
        // port first in the next case. Translations must keep the placeholder numbers.
        body = Tr(text).arg(correctMac, correctLabel, correctPort);
        // The device judged is the one of the correct route, not the parent. The message is
        // written in either case; the caller decides by the return value.
        display = IsDispNotifyMessage(context, route.GetCorrectMacAddr());
        break;
    case ArgSnapModelUnMatch:
    case ArgSnapLack:
        body = Tr(text).arg(correctPort, correctMac, correctLabel);
        display = IsDispNotifyMessage(context, route.GetCorrectMacAddr());
        break;
    case ArgSnapUnknown:
        body = Tr(text).arg(correctMac, correctLabel);
        display = IsDispNotifyMessage(context, route.GetCorrectMacAddr());
        break;
    case ArgDeviceName:
        body = Tr(text).arg(deviceName);
        break;
    case ArgFreeString:
        body = Tr(text).arg(freeString);
        break;
    case ArgPortQueue:
        body = Tr(text).arg(portText, QString::number(queueNum));
        break;
    case ArgGuardBand:
        // Level 1 takes the first text and level 0 the second, whatever was chosen above. Other
        // levels produce no message.
        if (supplyLevel == 1)
            body = Tr(entry->first).arg(EventWattText(guardBandValue));
        else if (supplyLevel == 0)
            body = Tr(entry->second).arg(EventWattText(guardBandValue));
        else
            return true;
        break;
    case ArgChild:
        body = Tr(text).arg(childIpAddr, QVZCMN_ConvertMACAddress4Display(childMac));
        break;
    case ArgMaxSupply:
        // Unlike the guard band, each level other than 1 takes the second text here.
        body = Tr(maxSupplyLevel == 1 ? entry->first : entry->second).arg(EventWattText(maxSupply));
        break;
    }
    message = entry->form == Prefix ? prefix + body : body;
    return display;
}

bool ConvertEventMessage(IQvzEventContext &context, QString &message, const CNetworkEventInfo &event)
{
    // Several neighbouring parameters are plain quint32 values, so a mistake in their order would
    // compile without complaint.
    return ConvertEventMessage(context, message, event.GetEventNum(), event.GetParentMacAddr(), event.GetPortNum(),
                               event.GetCorrectRouteInfo(), event.GetQueueNum(), event.GetFreeString(),
                               event.GetSupplyLevel(), event.GetChildMacAddr(), event.GetChildIPAddr(),
                               event.GetMaxSupplyLevel(), event.GetMonitoringStatusNumber());
}

bool ConvertEventMessage(IQvzEventContext &context, QString &message, const CNetworkCautionInfo &caution)
{
    // With both levels fixed at 0, the guard band and maximum supply kinds yield their second text
    // in this form, and a text filled from the free string gets nothing there.
    return ConvertEventMessage(context, message, caution.GetCautionNum(), caution.GetParentMacAddr(),
                               caution.GetPortNum(), caution.GetCorrectRouteInfo(), caution.GetQueueNum(), QString(), 0,
                               caution.GetChildMacAddr(), caution.GetChildIPAddr(), 0,
                               caution.GetMonitoringStatusNumber());
}
