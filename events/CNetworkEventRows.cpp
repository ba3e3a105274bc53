// The rows of the event numbers: one per number, in ascending order.

#include "CNetworkEventHandlers.h"

#include "ENetworkEventNum.h"

#include <QtGlobal>

#include <algorithm>

namespace {

using namespace EventText;

// For numbers that have no text in this table. Both text pointers are null, so code that shows a
// row's text tests the pointer first. The value Single says nothing about the second pointer: the
// PoeSupplyOver and PoeSupplyTotalOver rows are Single and still carry two texts, while the
// ResolvedEmpty rows each carry both. ArgNone goes with texts without a %1 marker; a text that
// gains a marker needs another argument kind in its row.
constexpr EventText::Text kNoText{Alone, Single, ArgNone, nullptr, nullptr};

} // namespace

using H = CNetworkEventHandlers;
using E = ENetworkEventNum;

// The columns of a row: the intake handler in its form (PORT: mac, number, port,
// value; DATA: and the event record; TERMINAL: and the terminal's MAC; MANAGER: mac,
// number, port and the record; ENDS: the shape that ends another number's condition),
// then the clearing and the re-check (END: of the port; END_TERMINAL: of the terminal).
#define PORT(F) &H::ByPort<&H::F>
// Puts the handler into the template argument, so each use names a separate instance that fits the
// intake column: DATA(UpdateEventSfpRecvOver) becomes &H::WithData<&H::UpdateEventSfpRecvOver>. A
// misspelt handler stops the build rather than failing at run time. Since the event number is
// among the arguments of the port form, one handler can serve many rows there, as EventOnly does
// for PoeTrapTerminate and SnapMatchOk.
#define DATA(F) &H::WithData<&H::F>
// The rows with this form are also the rows that carry kEventRowTerminal in the second column. The
// form and the flag are written separately and nothing here ties them, so a new terminal row needs
// both, and a row moved to another form drops both.
#define TERMINAL(F) &H::WithTerminal<&H::F>
// Differs from DATA in leaving out the value: the handler gets the MAC, the number, the port and
// the record. The parameter list of the handler decides which of these macros a row uses, not the
// subject of the event. The rows using it have neither a clearing nor a re-check.
#define MANAGER(F) &H::WithManager<&H::F>
// Takes an event number instead of a handler, and it is the number of the condition to end, not
// the row's own. The PoeTrapSupply3 row holds ENDS(PoeTrapOverSupply), which becomes
// &H::Ends<E::PoeTrapOverSupply>. Rows of this shape have no clearing or re-check themselves;
// those stand in the row of the condition they end. A further supply class needs the same entry,
// or its start would leave the over-supply condition standing.
#define ENDS(N) &H::Ends<E::N>
// Fills the clearing and the re-check column alike, so only the position tells them apart: in the
// FanTrap row DeleteEventFanTrap comes first and CheckEventFanTrap second. Exchanging the two
// still compiles, because both columns take the same type. Rows that clear with the shared
// DeleteCautionOnly have no re-check. The macros are undefined right after the table, which keeps
// short names such as END out of the code below it.
#define END(F) &H::OfPort<&H::F>
// The counterpart of END for conditions kept per terminal rather than per port. PingDetectedDown
// uses it in both columns, PingDetectedUp for the clearing alone, and the two PoE supply rows of a
// terminal not at all. A terminal row therefore need not have a target, and the flag in its second
// column is no proof of one.
#define END_TERMINAL(F) &H::OfTerminal<&H::F>
// Marks a number for which the table offers no intake handler, so code that calls through the
// column tests for null first. The row must exist all the same, because the count check in
// EventRows wants one for each number, and it can still supply a text: SnapFileCreateExcute has
// one although its intake is null. In this table a row without an intake has no clearing or
// re-check either.
constexpr StEventRow::Intake kNoIntake = nullptr;
// Stands for an absent clearing or an absent re-check, and each column has to be tested
// separately: LinkUpTrap can be cleared but has no re-check, while LinkDownTrap has neither. No
// row has a re-check without a clearing.
constexpr StEventRow::Target kNothing = nullptr;

// clang-format off
const StEventRow CNetworkEventHandlers::s_eventRows[] = {
    // No event.
    {E::None, 0, kNoIntake, kNothing, kNothing, kNoText},
    {E::FanTrap, 0, PORT(CautionAndMergedEvent), END(DeleteEventFanTrap), END(CheckEventFanTrap),
     {Prefix, ResolvedEmpty, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのファンが停止しています。"),
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのファン停止が解消されました。")}},
    {E::LoopTrap, 0, PORT(UpdateEventLoopTrap), END(DeleteEventLoopTrap), END(CheckEventLoopTrap),
     {Prefix, ResolvedEmpty, ArgAllPorts,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でループが発生しています。"),
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのループが解消されました。")}},
    {E::PoeTrapTerminate, 0, PORT(EventOnly), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)の給電が停止しました。"), nullptr}},
    // A supply start of any class ends the port's over-supply condition.
    {E::PoeTrapSupply0, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass0の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapSupply1, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass1の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapSupply2, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass2の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapSupply3, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass3の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapSupply4, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass4の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapClassFailure, 0, PORT(EventOnly), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow",
                        "コルヴァンスイッチのポート(%1)で給電クラス設定より大きなクラスを認識したため、給電が停止しています。"),
      nullptr}},
    {E::PoeTrapForcedTerminate, 0, PORT(EventOnly), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow",
                        "コルヴァンスイッチのポート(%1)でClass4(30W)給電により、Class3(15.4W)を給電していたポートの給電が停止しました。"),
      nullptr}},
    {E::PoeTrapOverCurrent, 0, PORT(UpdateEventPoeTrapOverCurrent),
     END(DeleteEventPoeTrapOverCurrent), END(CheckEventPoeTrapOverCurrent),
     {Prefix, ResolvedEmpty, ArgPortOrFree,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)で過電流が生じたため、給電が停止しました。"),
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)の給電停止が解消されました。")}},
    {E::PoeTrapOverSupply, 0, PORT(UpdateEventPoeTrapOverSupply),
     END(DeleteEventPoeTrapOverSupply), END(CheckEventPoeTrapOverSupply),
     {Prefix, ResolvedEmpty, ArgPortOrFree,
      QT_TRANSLATE_NOOP("QMainWindow",
                        "コルヴァンスイッチのポート(%1)で供給電力が最大給電能力を超えたため、給電が停止しました。"),
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)の給電停止が解消されました。")}},
    {E::PoeTrapOverTemp, 0, PORT(EventOnly), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)で温度異常が発生したため、給電が停止しました。"),
      nullptr}},
    {E::PoeTrapFanLock, 0, PORT(EventOnly), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でファンが停止したため、給電が停止しました。"),
      nullptr}},
    {E::PoeTrapPowerFailure, 0, PORT(EventOnly), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)で電源が故障したため、給電が停止しました。"),
      nullptr}},
    {E::PoeContTrapOverTemp, 0, PORT(CautionAndMergedEvent),
     END(DeleteEventPoeContTrapOverTemp), END(CheckEventPoeContTrapOverTemp),
     {Prefix, ResolvedEmpty, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの給電が停止しています。"),
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの給電停止が解消されました。")}},
    {E::PoeContTrapPowerFailure, 0, PORT(CautionAndMergedEvent),
     END(DeleteEventPoeContTrapPowerFailure), END(CheckEventPoeContTrapPowerFailure),
     {Prefix, ResolvedEmpty, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源に異常が発生しています。"),
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの電源異常が解消されました。")}},
    {E::PoeContTrapOverSupply, 0, PORT(CautionAndMergedEvent),
     END(DeleteEventPoeContTrapOverSupply), END(CheckEventPoeContTrapOverSupply),
     {Prefix, ResolvedEmpty, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの供給電力が最大給電能力を超えています。"),
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの供給電力の最大給電能力超過が解消されました。")}},
    {E::BkupTrapBlocking, 0, PORT(CautionAndEvent), END(DeleteEventBkupTrapBlocking), END(CheckEventBkupTrapBlocking),
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "バックアップ経路で接続されています。(マスター経路:ポート(%1))"), nullptr}},
    // The master route back in use ends the blocking condition.
    {E::BkupTrapActive, 0, ENDS(BkupTrapBlocking), kNothing, kNothing,
     {Prefix, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "マスター経路で接続されました。"), nullptr}},
    {E::LinkUpTrap, 0, PORT(UpdateEventLinkUpTrap), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgPortSpeed,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)がリンクアップした, 通信速度は(%2)"), nullptr}},
    {E::LinkDownTrap, 0, PORT(UpdateEventLinkDownTrap), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)がリンクダウンした"), nullptr}},
    {E::SnapMatchOk, 0, PORT(EventOnly), kNothing, kNothing,
     {Prefix, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "機器の状態がスナップショットと一致しました。"),
      nullptr}},
    {E::SnapMatchPortUnMatch, 0, PORT(CautionAndEvent), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgSnapPortUnMatch,
      QT_TRANSLATE_NOOP("QMainWindow", "接続ポートの異なる機器があります。[%1] %2 をポート%3に接続してください。"),
      nullptr}},
    {E::SnapMatchModelUnMatch, 0, PORT(CautionAndEvent), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgSnapModelUnMatch,
      QT_TRANSLATE_NOOP("QMainWindow", "接続機器の異なるポートがあります。ポート%1に [%2] %3を接続してください。"),
      nullptr}},
    {E::SnapMatchUnknow, 0, PORT(CautionAndEvent), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgSnapUnknown,
      QT_TRANSLATE_NOOP("QMainWindow", "登録されていない機器 [%1] %2 が接続されています。"), nullptr}},
    {E::SnapMathcLack, 0, PORT(CautionAndEvent), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgSnapLack, QT_TRANSLATE_NOOP("QMainWindow", "ポート%1に [%2] %3 が接続されていません。"),
      nullptr}},
    {E::SnapFileNone, 0, PORT(CautionOnly), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "スナップショットを作成してください。"), nullptr}},
    {E::SnapFileCreateStart, 0, PORT(EventOnly), kNothing, kNothing,
     {Alone, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "スナップショットの作成を開始しました。"), nullptr}},
    {E::SnapFileComplete, 0, PORT(EventOnly), kNothing, kNothing,
     {Alone, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "スナップショットの作成が完了しました。"), nullptr}},
    // The snapshot save registers and ends its own condition; the intake ignores it.
    {E::SnapFileCreateExcute, 0, kNoIntake, kNothing, kNothing,
     {Alone, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "スナップショットの作成中です。"), nullptr}},
    {E::SnapFileCreateStop, 0, PORT(EventOnly), kNothing, kNothing,
     {Alone, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "スナップショットの作成を中断しました。"), nullptr}},
    {E::SnapFileCreateFail, 0, PORT(EventOnly), kNothing, kNothing,
     {Alone, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "スナップショットの作成に失敗しました。"), nullptr}},
    {E::SnapFileReadFormatFail, 0, PORT(CautionOnly), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイルが不正です。スナップショットファイルの読み込みを中止しました。"),
      nullptr}},
    {E::SnapFileReadIllegalValue, 0, PORT(CautionOnly), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイルの情報に不正値が含まれていました。正常な情報のみ反映しました。"),
      nullptr}},
    {E::SnapFileReadOverlapValue, 0, PORT(CautionOnly), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow",
                        "スナップショットファイルに重複したMACアドレスがありました。先に記述されているMACアドレスの情報を反映しました。"),
      nullptr}},
    {E::LabelFileReadFormatFail, 0, PORT(CautionOnly), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルが不正です。ラベル設定ファイルの読み込みを中止しました。"),
      nullptr}},
    {E::LabelFileReadIllegalValue, 0, PORT(CautionOnly), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルの情報に不正値が含まれていました。正常な情報のみ反映しました。"),
      nullptr}},
    {E::LabelFileReadOverlapValue, 0, PORT(CautionOnly), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow",
                        "ラベル設定ファイルに重複したMACアドレスがありました。先に記述されているMACアドレスの情報を反映しました。"),
      nullptr}},
    {E::DanteWordClkUnlocked, 0, PORT(UpdateEventDanteWordClkUnlocked), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgDeviceName, QT_TRANSLATE_NOOP("QMainWindow", "<%1> のワードクロックがUnlockになりました。"),
      nullptr}},
    {E::DanteWordClkLocked, 0, PORT(UpdateEventDanteWordClkLocked), kNothing, kNothing,
     {Alone, Single, ArgDeviceName, QT_TRANSLATE_NOOP("QMainWindow", "<%1> のワードクロックがLockしました。"), nullptr}},
    {E::DantePrimaryNoneActive, 0, DATA(UpdateEventDantePrimaryNoneActive), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgDeviceName,
      QT_TRANSLATE_NOOP("QMainWindow", "<%1> のPrimaryポートがリンクダウンしました。DanteはSecondaryポートのみで動作中です。"),
      nullptr}},
    {E::DanteSecondaryNoneActive, 0, DATA(UpdateEventDanteSecondaryNoneActive), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgDeviceName,
      QT_TRANSLATE_NOOP("QMainWindow", "<%1> のSecondaryポートがリンクダウンしました。DanteはPrimaryポートのみで動作中です。"),
      nullptr}},
    {E::DantePrimaryActive, 0, DATA(UpdateEventDantePrimaryActive), kNothing, kNothing,
     {Alone, Single, ArgDeviceName, QT_TRANSLATE_NOOP("QMainWindow", "<%1> のPrimaryポートがリンクアップしました。"),
      nullptr}},
    {E::DanteSecondaryActive, 0, DATA(UpdateEventDanteSecondaryActive), kNothing, kNothing,
     {Alone, Single, ArgDeviceName, QT_TRANSLATE_NOOP("QMainWindow", "<%1> のSecondaryポートがリンクアップしました。"),
      nullptr}},
    {E::DanteSafemode, 0, DATA(UpdateEventDanteSafemode), END(DeleteCautionOnly), kNothing,
     {Alone, Single, ArgFreeString,
      QT_TRANSLATE_NOOP("QMainWindow", "<%1> のDanteモジュールがSafeモードで起動しています。"), nullptr}},
    {E::SfpRecvUnder, 0, DATA(UpdateEventSfpRecvUnder), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)のSFP受光レベルが下限閾値を下回っています。"), nullptr}},
    {E::SfpRecvOver, 0, DATA(UpdateEventSfpRecvOver), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)のSFP受光レベルが上限閾値を超えています。"), nullptr}},
    {E::SfpRecvNormal, 0, DATA(UpdateEventSfpRecvNormal), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)のSFP受光レベルが正常に戻りました。"), nullptr}},
    {E::QosRecvHi, 0, DATA(UpdateEventQosRecvHi), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgPortQueue,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)の送信負荷が高くなっています。(QoS送信キュー:%2)"),
      nullptr}},
    {E::QosRecvOver, 0, DATA(UpdateEventQosRecvOver), END(DeleteCautionOnly), kNothing,
     {Prefix, Single, ArgPortQueue,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)の送信負荷が上限に達しました。(QoS送信キュー:%2)"),
      nullptr}},
    {E::QosRecvNormal, 0, DATA(UpdateEventQosRecvNormal), kNothing, kNothing,
     {Prefix, Single, ArgPortQueue,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)の送信負荷が正常に戻りました。(QoS送信キュー:%2)"),
      nullptr}},
    {E::PoeTrapOverGuardBand, 0, PORT(UpdateEventPoeTrapOverGuardBand), kNothing, kNothing,
     {Prefix, Single, ArgNone,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチの供給電力量がガードバンドの範囲に入りました。"), nullptr}},
    // The supply levels come in through the intake of levels, not as an event.
    {E::PoeSupplyOver, 0, kNoIntake, kNothing, kNothing,
     {Prefix, Single, ArgGuardBand, QT_TRANSLATE_NOOP("QMainWindow", "供給電力量がガードバンド(%1W)を超えました。"),
      QT_TRANSLATE_NOOP("QMainWindow", "供給電力量がガードバンド(%1W)を下回りました。")}},
    // Keep-alive and PoE-pause events of one terminal.
    {E::PingDetectedDown, kEventRowTerminal, TERMINAL(UpdateEventPingDetectedDown),
     END_TERMINAL(DeleteEventPingDetectedDown), END_TERMINAL(CheckEventPingDetectedDown),
     {Prefix, Single, ArgChild, QT_TRANSLATE_NOOP("QMainWindow", "%1 (%2) の生存が確認できません。"), nullptr}},
    {E::PingDetectedUp, kEventRowTerminal, TERMINAL(UpdateEventPingDetectedUp),
     END_TERMINAL(DeleteEventPingDetectedUp), kNothing,
     {Prefix, Single, ArgChild, QT_TRANSLATE_NOOP("QMainWindow", "%1 (%2) の生存が確認できました。"), nullptr}},
    {E::PoeSupplyStopped, kEventRowTerminal, TERMINAL(UpdateEventPoeSupplyStopped), kNothing, kNothing,
     {Prefix, Single, ArgChild, QT_TRANSLATE_NOOP("QMainWindow", "%1 (%2) へのPoE給電を停止しました。"), nullptr}},
    {E::PoeSupplyStarted, kEventRowTerminal, TERMINAL(UpdateEventPoeSupplyStarted), kNothing, kNothing,
     {Prefix, Single, ArgChild, QT_TRANSLATE_NOOP("QMainWindow", "%1 (%2) へのPoE給電を開始しました。"), nullptr}},
    // The supply levels come in through the intake of levels, not as an event.
    {E::PoeSupplyTotalOver, 0, kNoIntake, kNothing, kNothing,
     {Prefix, Single, ArgMaxSupply,
      QT_TRANSLATE_NOOP("QMainWindow",
                        "供給する可能性がある電力量が%1Wを超えました。状況によってPoE給電できなくなる機器があります。"),
      QT_TRANSLATE_NOOP("QMainWindow", "供給する可能性がある電力量が%1Wを下回りました。")}},
    {E::HistoryFileInvalid, 0, kNoIntake, kNothing, kNothing,
     {Alone, Single, ArgNone, QT_TRANSLATE_NOOP("QMainWindow", "Historyファイルが不正です。Historyファイルを破棄しました。"),
      nullptr}},
    {E::StackInfoTrap, 0, &H::StackInfo, kNothing, kNothing, kNoText},
    {E::PoeTrapSupply5, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass5の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapSupply6, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass6の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapSupply7, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass7の機器に給電を開始しました。"), nullptr}},
    {E::PoeTrapSupply8, 0, ENDS(PoeTrapOverSupply), kNothing, kNothing,
     {Prefix, Single, ArgPortText,
      QT_TRANSLATE_NOOP("QMainWindow", "コルヴァンスイッチのポート(%1)でClass8の機器に給電を開始しました。"), nullptr}},
    // Other VRMP managers seen by a switch; their texts are the catalogue's notices.
    {E::VrmpMasterDuplicateDetect, 0, MANAGER(UpdateVrmpMasterDuplicateDetect), kNothing, kNothing, kNoText},
    {E::VrmpMasterDuplicateResolve, 0, MANAGER(UpdateVrmpMasterDuplicateResolve), kNothing, kNothing, kNoText},
    // The Dante layer's status records.
    {E::DanteInputflowChanged, 0, DATA(UpdateInternalEventDanteInputflowChanged), kNothing, kNothing, kNoText},
    {E::DanteOutputflowChanged, 0, DATA(UpdateInternalEventDanteOutputflowChanged), kNothing, kNothing, kNoText},
    {E::DanteSampleRateChanged, 0, DATA(UpdateInternalEventDanteSampleRateChanged), kNothing, kNothing, kNoText},
    {E::DanteBitDepthChanged, 0, DATA(UpdateInternalEventDanteBitDepthChanged), kNothing, kNothing, kNoText},
    // The network model hands the latency to its own handler.
    {E::DanteLatencyChanged, 0, kNoIntake, kNothing, kNothing, kNoText},
    {E::DanteModeChanged, 0, DATA(UpdateInternalEventDanteModeChanged), kNothing, kNothing, kNoText},
    {E::DanteClockChanged, 0, DATA(UpdateInternalEventDanteClockChanged), kNothing, kNothing, kNoText},
    {E::DantePullStatusChanged, 0, DATA(UpdateInternalEventDantePullStatusChanged), kNothing, kNothing, kNoText},
    {E::DanteSafeChanged, 0, DATA(UpdateInternalEventDanteSafeChanged), kNothing, kNothing, kNoText},
    // Stack links and other managers' search requests: their texts are the catalogue's notices, and
    // they are registered by the notices themselves, not through the intake.
    {E::StackLinkDownNotice, 0, kNoIntake, kNothing, kNothing, kNoText},
    {E::StackLinkUpNotice, 0, kNoIntake, kNothing, kNothing, kNoText},
    {E::SearchRequestRcvNotice, 0, kNoIntake, kNothing, kNothing, kNoText},
    {E::SearchRequestRcvLost, 0, kNoIntake, kNothing, kNothing, kNoText},
};
// clang-format on

#undef PORT
#undef DATA
#undef TERMINAL
#undef MANAGER
#undef ENDS
#undef END
#undef END_TERMINAL

// Gives access to the whole table, for walking all numbers or, through FindEventRow, for picking
// one. The caller owns nothing and must not free the result. The texts in the rows are
// untranslated, since QT_TRANSLATE_NOOP only marks a string for the translation tools. Code that
// shows one passes it through Qt's translation with the context "QMainWindow". The literal is also
// the lookup key, so rewording a text here loses its translation until the catalogue follows.
const StEventRow *EventRows(int *count)
{
    // The array takes its length from its initialiser, so this count follows when rows are added
    // or removed and there is no number to maintain by hand. If a row took 64 bytes and the array
    // 192, the result would be 3. It is constexpr so that the assertion below can use it at
    // compile time.
    constexpr int rows = int(sizeof CNetworkEventHandlers::s_eventRows / sizeof(StEventRow));
    // A number added to EventNumberList without a row, or a row without a number, stops the build
    // here. Only the two counts are compared. The ascending order and the single row per number
    // are kept by hand in the table, and FindEventRow depends on both.
    static_assert(rows == int(sizeof EventNumberList / sizeof EventNumberList[0]), "one row per event number");
    // A null count is allowed, for a caller that wants the first row alone; otherwise the number
    // of rows is stored before the pointer is returned. A caller that walks the table needs the
    // count, because no end marker follows the last row.
    if (count)
        *count = rows;
    // The array decays to a pointer to its first row, the one for None. The table has static
    // storage, so this pointer and the address of any row in it stay the same for the rest of the
    // run and may be kept.
    return CNetworkEventHandlers::s_eventRows;
}

// Finds the row of one number by binary search, which works only while the rows ascend by number.
// A new row therefore goes where its value belongs, not beside related events: PoeTrapSupply5
// stands after StackInfoTrap, far from PoeTrapSupply4. Null means the number has no row. That
// differs from the row of None, which is found but has no handlers and no text, so callers test
// the row first and then the column they want.
const StEventRow *FindEventRow(quint32 number)
{
    int count = 0;
    // Going through EventRows gives the search the very count that was checked against the list of
    // numbers, so the range grows with the table.
    const StEventRow *rows = EventRows(&count);
    // One past the last row: it serves as a limit and as the result for a number above all others,
    // and must not be read.
    const StEventRow *end = rows + count;
    // Yields the first row whose number is not below the one sought. With rows 1, 2 and 5, looking
    // for 2 stops at 2, looking for 3 stops at 5, and looking for 9 gives the end. The comparison
    // takes the row first and the number second, as lower_bound calls it, and must stay a strict
    // "less than", or an exact match would be skipped. A hundred rows need about seven
    // comparisons.
    const StEventRow *row =
        std::lower_bound(rows, end, number, [](const StEventRow &r, quint32 n) { return r.number < n; });
    // The end test has to come first, because reading the number of the end position would read
    // past the array. The second test is needed since the search also stops at the next higher row
    // when the number is absent: in the example above, 3 stops at 5, the numbers differ, and the
    // result is null.
    return row != end && row->number == number ? row : nullptr;
}
