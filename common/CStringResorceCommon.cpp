/*
 * Turns an enumeration value held in a QVariant into a finished, translated message.
 * getMsgStringList picks a getter by the variant's type name. The file-filter getter joins several
 * texts itself; the others hand their table to lookUp, which reads the number, finds the entry and
 * passes it to createMsgString for translating and filling. The tables are function-local statics,
 * built on first use and constant afterwards, so readers need no lock. A new enumeration needs a
 * table, a getter, a name in getMsgStringList and a registration.
 */
#include "CStringResorceCommon.h"

#include "QvzLog.h"

#include <QDebug>
#include <QMetaType>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using MsgInfo = CStringResorceCommon::_stMsgDataInfo;
using MsgTable = std::map<int, MsgInfo>;

// Must equal the context written in each QT_TRANSLATE_NOOP here; with another context, translate()
// would find no translation and return the Japanese source text.
const char *const kContext = "CStringResorceCommon";

// The fallback of a switch result without an entry: the switch may report codes
// this program does not know, and the user still needs to see the number.
const MsgInfo kUnknownSwitchResult = {QT_TRANSLATE_NOOP("CStringResorceCommon", "不明なエラー(%1)"), 1};

// Separator between two filters of a file dialog; translated like the filters.
const char *const kFilterSeparator = QT_TRANSLATE_NOOP("CStringResorceCommon", ";;");

// Keys are the numbers of eFwupMessageType, which the compiler does not check against the
// enumeration. The count beside each text must equal its highest place marker, because
// createMsgString cuts or pads the arguments to that count.
const MsgTable &fwupMessageTable()
{
    // Entry 1 with the arguments "3", "1", "2" reads "3台中1台目を更新中です…（残り2台）". Entry 5 keeps the
    // first four positions of entry 3 and adds the interrupted count as the fifth. The "(0%)" of
    // entry 9 is literal text, which is kept because an entry with count 0 is never filled.
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファイルが不正または破損の可能性があります"), 0}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1台中%2台目を更新中です…（残り%3台）"), 3}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "更新後のファームウェアリビジョンを確認中です。この処理は最大で5分間実行されます。"), 0}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェアの更新が完了しました。（完了：%1台、転送のみ完了：%2台、失敗：%3台、未実施：%4台）"), 4}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェアの更新が完了しました。（完了：%1台、一部完了または失敗：%2台）\n詳細は以下の表または「実行結果をファイルに出力」からご確認ください。"), 2}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェアの更新が中断されました。（完了：%1台、転送のみ完了：%2台、失敗：%3台、未実施：%4台、中断：%5台）"), 5}},
        {6, {QT_TRANSLATE_NOOP("CStringResorceCommon", "リビジョン不一致"), 0}},
        {7, {QT_TRANSLATE_NOOP("CStringResorceCommon", "リビジョン取得失敗"), 0}},
        {8, {QT_TRANSLATE_NOOP("CStringResorceCommon", "待機中"), 0}},
        {9, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファイル転送中\n(0%)"), 0}},
        {10, {QT_TRANSLATE_NOOP("CStringResorceCommon", "転送完了"), 0}},
        {11, {QT_TRANSLATE_NOOP("CStringResorceCommon", "リビジョン確認中"), 0}},
        {12, {QT_TRANSLATE_NOOP("CStringResorceCommon", "完了"), 0}},
        {13, {QT_TRANSLATE_NOOP("CStringResorceCommon", "転送のみ完了\n(リビジョン不一致)"), 0}},
        {14, {QT_TRANSLATE_NOOP("CStringResorceCommon", "転送のみ完了\n(リビジョン取得失敗)"), 0}},
        {15, {QT_TRANSLATE_NOOP("CStringResorceCommon", "転送のみ完了\n(ファイルリビジョン不明)"), 0}},
        {16, {QT_TRANSLATE_NOOP("CStringResorceCommon", "未実施"), 0}},
        {17, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1 が適用済みのため、更新は実行されませんでした。"), 1}},
        {18, {QT_TRANSLATE_NOOP("CStringResorceCommon", "完了"), 0}},
        {19, {QT_TRANSLATE_NOOP("CStringResorceCommon", "一部完了(%1)"), 1}},
        {20, {QT_TRANSLATE_NOOP("CStringResorceCommon", "中断"), 0}},
        {21, {QT_TRANSLATE_NOOP("CStringResorceCommon", "失敗"), 0}},
        {22, {QT_TRANSLATE_NOOP("CStringResorceCommon", "失敗\n(%1)"), 1}},
    };
    return table;
}

// The transfer entries 1 to 3 share the order device, file, revision; a failure adds the reason as
// the fourth argument. Entry 6 takes the revision found before the revision of the file, so
// swapping the two would give a wrong but plausible log line.
const MsgTable &fwupLogMessageTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1 %2の更新を開始しました。"), 2}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1への%2 (%3) の転送を開始しました。"), 3}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1への%2 (%3) の転送が完了しました。"), 3}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1への%2 (%3) の転送に失敗しました。（理由：%4）"), 4}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1は %2 に更新されました。"), 2}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1の更新後のリビジョンを確認できませんでした。"), 1}},
        {6, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1の更新後のリビジョンとして%2を検出しましたが、転送したファイルのリビジョン(%3)とは異なっています。"), 3}},
        {7, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1のファームウェア更新を中止しました。"), 1}},
        {8, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1 と %2 (%3) がリビジョン一致のため、更新をスキップしました。"), 3}},
        {9, {QT_TRANSLATE_NOOP("CStringResorceCommon", "リビジョン不明"), 0}},
    };
    return table;
}

// Numbered differently from the firmware table: the progress line is 0 here and 1 there, so a bare
// number must not be carried from one to the other.
const MsgTable &configImportMessageTable()
{
    // Entries 1 and 2 hold the same text under two numbers. Entries 7 and 8 differ only in what
    // stands before the bracket, a space or a line feed.
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1台中%2台目をインポート中です…（残り%3台）"), 3}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポートが完了しました。（完了：%1台、失敗：%2台）"), 2}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポートが完了しました。（完了：%1台、失敗：%2台）"), 2}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポートが中断されました。（完了：%1台、失敗：%2台、中断：%3台）"), 3}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "完了"), 0}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "実行中"), 0}},
        {6, {QT_TRANSLATE_NOOP("CStringResorceCommon", "中断"), 0}},
        {7, {QT_TRANSLATE_NOOP("CStringResorceCommon", "失敗 (%1)"), 1}},
        {8, {QT_TRANSLATE_NOOP("CStringResorceCommon", "失敗\n(%1)"), 1}},
    };
    return table;
}

// The start entry takes device and file, while the completion entry takes the device alone; the
// export log has these two counts the other way round.
const MsgTable &configImportLogMessageTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1へのCONFIGの適用を開始しました。（使用ファイル：%2）"), 2}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1へのCONFIGの適用が完了しました。"), 1}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1へのCONFIGの適用に失敗しました。（理由：%2）"), 2}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1へのCONFIGの適用を中止しました。"), 1}},
    };
    return table;
}

// Has the same numbers and argument counts as the import table, only with the wording of the
// export, so a change to the shape of one normally concerns the other.
const MsgTable &configExportMessageTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1台中%2台目をエクスポート中です…（残り%3台）"), 3}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのエクスポートが完了しました。（完了：%1台、失敗：%2台）"), 2}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのエクスポートが完了しました。（完了：%1台、失敗：%2台）"), 2}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのエクスポートが中断されました。（完了：%1台、失敗：%2台、中断：%3台）"), 3}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "完了"), 0}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "実行中"), 0}},
        {6, {QT_TRANSLATE_NOOP("CStringResorceCommon", "中断"), 0}},
        {7, {QT_TRANSLATE_NOOP("CStringResorceCommon", "失敗 (%1)"), 1}},
        {8, {QT_TRANSLATE_NOOP("CStringResorceCommon", "失敗\n(%1)"), 1}},
    };
    return table;
}

// The file name belongs to the completion entry here, as it is the name the CONFIG was saved
// under; the start entry takes the device only.
const MsgTable &configExportLogMessageTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1からのCONFIGの取得を開始しました。"), 1}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1からのCONFIGの取得が完了し、%2として保存しました。"), 2}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1からのCONFIGの取得に失敗しました。（理由：%2）"), 2}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1からのCONFIGの取得を中止しました。"), 1}},
    };
    return table;
}

// Three blocks of four follow the same order: title, question, abort in progress, aborted. Export
// starts at 0, import at 4 and firmware update at 8.
const MsgTable &cancelMessageTable()
{
    // Entry 14 ends in a line feed, so the lines for several agents can be appended one after
    // another. With the arguments "SW1" and "M" it gives "SW1 (M)" and the line feed.
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのエクスポート"), 0}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのエクスポートを中断しますか？"), 0}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのエクスポートの中断処理中です。"), 0}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのエクスポートを中断しました。"), 0}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポート"), 0}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポートを中断しますか？"), 0}},
        {6, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポートの中断処理中です。"), 0}},
        {7, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポートを中断しました。"), 0}},
        {8, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェア更新"), 0}},
        {9, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェア更新を中断しますか？"), 0}},
        {10, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェア更新の中断処理中です。"), 0}},
        {11, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェア更新を中断しました。"), 0}},
        {12, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGのインポート"), 0}},
        {13, {QT_TRANSLATE_NOOP("CStringResorceCommon", "以下のエージェントのCONFIGファイルが見つかりません。\n指定したディレクトリ内にCONFIGファイルが存在することを確認してください。"), 0}},
        {14, {QT_TRANSLATE_NOOP("CStringResorceCommon", "%1 (%2)\n"), 2}},
    };
    return table;
}

// No header takes arguments, so any that are passed are dropped by createMsgString.
const MsgTable &tableHeaderTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "更新後のファームウェアリビジョン"), 0}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "機器名または機器ラベル"), 0}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "機種名"), 0}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "進捗状況"), 0}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "実行結果"), 0}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "経路"), 0}},
    };
    return table;
}

// Every title takes two arguments, shown in the order given with a space between them; if the
// second is left out, the space remains before the closing bracket.
const MsgTable &changeDialogTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "機器ラベルの変更-[%1 %2]"), 2}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "コメントの変更-[%1 %2]"), 2}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "メーカーの変更-[%1 %2]"), 2}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "機種名の変更-[%1 %2]"), 2}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "消費電力の変更-[%1 %2]"), 2}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "種類の変更-[%1 %2]"), 2}},
    };
    return table;
}

// Entry 5 names %2 before %1 in its sentence, yet the caller passes manager and then port, as for
// entry 4. The markers, not the order of the words, decide where an argument goes.
const MsgTable &notificationTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "コルヴァンスイッチのスタックポート(%1)がリンクダウンしました。"), 1}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "コルヴァンスイッチのスタックポート(%1)がリンクアップしました。"), 1}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "このPC以外のVRMPマネージャー(%1)が検出されました。同一ネットワーク内で使用できるVRMPマネージャーは1台のみです。"), 1}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "VRMPマネージャー(%1)との重複が解消されました。"), 1}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "このPC以外のVRMPマネージャー(%1)がポート(%2)で検出されました。同一ネットワーク内で使用できるVRMPマネージャーは1台のみです。"), 2}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ポート(%2)で検出されたVRMPマネージャー(%1)との重複が解消されました。"), 2}},
    };
    return table;
}

// A table for a single text, so that the history goes through the same lookup as the other
// enumerations.
const MsgTable &historyTable()
{
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファイルに保存"), 0}},
    };
    return table;
}

// Only 0x50000001 to 0x50000004 and the general failure are shown to the user;
// every other code has an empty text. The three search-request outcomes
// 0x50050000 to 0x50050002 have no entry at all.
const std::map<quint32, MsgInfo> &qvzRetTable()
{
    // The key is unsigned because 0xFFFFFFFF does not fit a signed 32-bit int. The codes listed
    // with an empty text are found by lookUp and reported by its second debug line, whereas a code
    // that is not listed is reported by the first.
    static const std::map<quint32, MsgInfo> table = {
        {0x00000000, {"", 0}},
        {0x00000002, {"", 0}},
        {0x00000003, {"", 0}},
        {0x10000000, {"", 0}},
        {0x10000001, {"", 0}},
        {0x20000000, {"", 0}},
        {0x20000001, {"", 0}},
        {0x20000002, {"", 0}},
        {0x20000003, {"", 0}},
        {0x20000004, {"", 0}},
        {0x20000005, {"", 0}},
        {0x20000006, {"", 0}},
        {0x20000007, {"", 0}},
        {0x20000008, {"", 0}},
        {0x30000000, {"", 0}},
        {0x30000001, {"", 0}},
        {0x30000002, {"", 0}},
        {0x30000003, {"", 0}},
        {0x30000004, {"", 0}},
        {0x30000005, {"", 0}},
        {0x40000000, {"", 0}},
        {0x50000000, {"", 0}},
        {0x50000001, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファイル送信エラー"), 0}},
        {0x50000002, {QT_TRANSLATE_NOOP("CStringResorceCommon", "タイムアウト"), 0}},
        {0x50000003, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファイル受信エラー"), 0}},
        {0x50000004, {QT_TRANSLATE_NOOP("CStringResorceCommon", "送信ファイルなし"), 0}},
        {0x50010001, {"", 0}},
        {0x50010002, {"", 0}},
        {0x50010003, {"", 0}},
        {0x50030000, {"", 0}},
        {0x50030001, {"", 0}},
        {0x50040000, {"", 0}},
        {0x50040001, {"", 0}},
        {0x60000000, {"", 0}},
        {0x60000001, {"", 0}},
        {0x60000002, {"", 0}},
        {0xFFFFFFFF, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ネットワークエラー"), 0}},
    };
    return table;
}

// The %1 of the unknown-error text is the caller's first argument, not the key used for the
// lookup. A caller that passes no number gets the text with empty brackets.
const MsgTable &switchResultTable()
{
    // Codes 3, 4 and 5 share one wording, so the text alone does not tell them apart. Codes 0, 2,
    // 6, 8 and 100 use the same wording as the fallback for codes that are not listed.
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不明なエラー(%1)"), 1}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "他の処理を実行中"), 0}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不明なエラー(%1)"), 1}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不正なファイル"), 0}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不正なファイル"), 0}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不正なファイル"), 0}},
        {6, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不明なエラー(%1)"), 1}},
        {7, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アクセス権限エラー"), 0}},
        {8, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不明なエラー(%1)"), 1}},
        {9, {QT_TRANSLATE_NOOP("CStringResorceCommon", "CONFIGが存在しない"), 0}},
        {100, {QT_TRANSLATE_NOOP("CStringResorceCommon", "不明なエラー(%1)"), 1}},
    };
    return table;
}

// As with the switch results, the number in the brackets is the caller's argument. It is the only
// thing that separates most of these errors for the user, so it should not be left out.
const MsgTable &generalErrorTable()
{
    // There is no entry 6, and no fallback is given for this table, so the value 6 yields an empty
    // text and a debug line.
    static const MsgTable table = {
        {0, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {1, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {2, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {3, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {4, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {5, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {7, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {8, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {9, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {10, {QT_TRANSLATE_NOOP("CStringResorceCommon", "アプリケーションエラー(%1)"), 1}},
        {11, {QT_TRANSLATE_NOOP("CStringResorceCommon", "ファイルサイズが大きすぎます(%1)"), 1}},
    };
    return table;
}

// filterKindTable refers to these texts by position, so inserting or reordering one means changing
// the numbers there as well.
const char *const kFilterTexts[] = {
    QT_TRANSLATE_NOOP("CStringResorceCommon", "ファームウェアファイル (*.bin)"),
    QT_TRANSLATE_NOOP("CStringResorceCommon", "confファイル(*.conf)"),
    QT_TRANSLATE_NOOP("CStringResorceCommon", "テキストファイル (*.txt)"),
    QT_TRANSLATE_NOOP("CStringResorceCommon", "すべてのファイル (*.*)"),
};

// Per filter kind, the filter texts in the order the dialog lists them.
const std::map<int, std::vector<int>> &filterKindTable()
{
    // Each number must be a valid position in kFilterTexts, as the getter indexes that array
    // without a check. FILESELECT_FILTER_CONFIG, for example, takes 1, 2, 3: conf files, text
    // files, then all files.
    static const std::map<int, std::vector<int>> table = {
        {FILESELECT_FILTER_FIRMWARE, {0, 3}},
        {FILESELECT_FILTER_CONFIG, {1, 2, 3}},
        {FILESELECT_FILTER_TEXT, {2}},
    };
    return table;
}

// A variant of the getter's own type gives its value; any other variant is
// converted, and one that does not convert counts as 0.
template <typename Enum>
Enum readValue(const QVariant &value)
{
    // The usual path through getMsgStringList, since the getter was chosen by the variant's type
    // name.
    if (value.userType() == qMetaTypeId<Enum>())
        return value.value<Enum>();
    // convert() changes the variant in place, so it works on a copy and leaves the caller's value
    // as it was.
    QVariant copy = value;
    if (copy.convert(qMetaTypeId<Enum>()))
        return copy.value<Enum>();
    // 0 is a real key in all these tables, so a value that cannot be converted yields the text of
    // entry 0 rather than an empty one.
    return Enum(0);
}

// Key is deduced from the table: quint32 for the eQvzRet codes, int for the others. The getter's
// name serves the debug lines only. A fallback, where given, stands in for a missing entry and is
// filled with the caller's arguments like any other.
template <typename Enum, typename Key>
QString lookUp(const char *getter, const std::map<Key, MsgInfo> &table, const QVariant &value,
               const QStringList &args, const MsgInfo *fallback = nullptr)
{
    const Key key = static_cast<Key>(readValue<Enum>(value));
    // find() rather than operator[], which would insert an empty entry and cannot be used on a
    // constant table.
    const auto it = table.find(key);
    const MsgInfo *entry = it != table.end() ? &it->second : fallback;
    if (!entry) {
        // The key is logged as a signed decimal number, also for codes usually written in
        // hexadecimal: 0x50050000 appears as 1342504960.
        qCDebug(lcCommon, "[%s]No Regist String : %d", getter, static_cast<int>(key));
        return QString();
    }
    const QString text = CStringResorceCommon::createMsgString(*entry, args);
    // Reached for an entry whose text is empty and for one whose argument count createMsgString
    // rejects. The empty text is still returned, so a caller has to expect one.
    if (text.isEmpty())
        qCDebug(lcCommon, "[%s](%d) No Regist String : %d", getter, __LINE__, static_cast<int>(key));
    return text;
}

} // namespace

// The twelve enumerations of the catalogue's own header are registered here, the three result
// types by the call at the top. Registering a type again is harmless in Qt, so the function may be
// called more than once.
void QVZCMN_RegisterCatalogueTypes()
{
    QVZCMN_RegisterResultTypes();
    qRegisterMetaType<eFileselectDialogFilterType>();
    qRegisterMetaType<eFwupMessageType>();
    qRegisterMetaType<eFwupLogMessageType>();
    qRegisterMetaType<eConfigImportMessageType>();
    qRegisterMetaType<eConfigImportLogMessageType>();
    qRegisterMetaType<eConfigExportMessageType>();
    qRegisterMetaType<eConfigExportLogMessageType>();
    qRegisterMetaType<eCancelMessageType>();
    qRegisterMetaType<eFwupConfigTableHeaderStringType>();
    qRegisterMetaType<eLabelCommentChangeDialog>();
    qRegisterMetaType<eNotificationMsg>();
    qRegisterMetaType<eHistoryMsg>();
}

QString CStringResorceCommon::getMsgStringList(const QVariant &value, const QStringList &args)
{
    using Getter = QString (*)(const QVariant &, const QStringList &);
    // Built once; the static's initialisation is thread-safe, so concurrent
    // first calls from worker threads are fine.
    static const std::map<std::string, Getter> getters = [] {
        // Registration happens as part of building the map, so the first message request performs
        // it even if nobody has called it before. The keys below must match the names given to
        // Q_DECLARE_METATYPE letter for letter.
        QVZCMN_RegisterCatalogueTypes();
        return std::map<std::string, Getter>{
            {"eFileselectDialogFilterType", &CStringResorceCommon::getFileselectDialogFilterStr},
            {"eFwupMessageType", &CStringResorceCommon::getFwupMessageStr},
            {"eFwupLogMessageType", &CStringResorceCommon::getFwupLogMessageStr},
            {"eConfigImportMessageType", &CStringResorceCommon::getConfigImportMessageStr},
            {"eConfigImportLogMessageType", &CStringResorceCommon::getConfigImportLogMessageStr},
            {"eConfigExportMessageType", &CStringResorceCommon::getConfigExportMessageStr},
            {"eConfigExportLogMessageType", &CStringResorceCommon::getConfigExportLogMessageStr},
            {"eCancelMessageType", &CStringResorceCommon::getCancelMessageStr},
            {"eFwupConfigTableHeaderStringType", &CStringResorceCommon::getFwupConfigTableHeaderStr},
            {"eSwitchResult", &CStringResorceCommon::getSwitchResultMsg},
            {"eGeneralError", &CStringResorceCommon::getGeneralErrorMsg},
            {"eQvzRet", &CStringResorceCommon::getQvzRetMsg},
            {"eLabelCommentChangeDialog", &CStringResorceCommon::getTableWidgetItemChangeDialogMsg},
            {"eNotificationMsg", &CStringResorceCommon::getNotificationMsg},
            {"eHistoryMsg", &CStringResorceCommon::getHistoryMsg},
        };
    }();
    // A null name is replaced by "" in the lookup, because building a std::string from a null
    // pointer is undefined. No getter is listed under "", so such a variant ends in
    // std::out_of_range like any other foreign type.
    const char *typeName = value.typeName();
    // Checked lookup: a variant of another type is a programming error.
    const Getter getter = getters.at(typeName ? typeName : "");
    return getter(value, args);
}

// Works on any entry, not only on those in the tables, and therefore checks the count itself.
QString CStringResorceCommon::createMsgString(const _stMsgDataInfo &entry, const QStringList &args)
{
    // A negative count would make mid() return the whole list, and a count above 5 would reach the
    // default branch with its markers unfilled. Both give an empty text instead.
    if (entry.argNum < 0 || entry.argNum > 5) {
        qCDebug(lcCommon, "[%s]param num lack : %d", "createMsgString", entry.argNum);
        return QString();
    }
    // Translated before filling, since the text with its markers is the key of the translation. A
    // translation may place the markers in another order.
    const QString text = QCoreApplication::translate(kContext, entry.text);
    // Brings the list to exactly argNum elements, so the indexes in the switch are valid. With a
    // count of 2, the list "A" becomes "A" and "", and "A", "B", "C" becomes "A", "B".
    QStringList a = args.mid(0, entry.argNum);
    while (a.size() < entry.argNum)
        a.append(QString());
    // The multi-argument form fills all markers in one pass. Filling them one
    // call at a time would let a "%2" inside the first argument (a device name,
    // a file name) be replaced by the second argument.
    switch (entry.argNum) {
    case 1:
        return text.arg(a[0]);
    case 2:
        return text.arg(a[0], a[1]);
    case 3:
        return text.arg(a[0], a[1], a[2]);
    case 4:
        return text.arg(a[0], a[1], a[2], a[3]);
    case 5:
        return text.arg(a[0], a[1], a[2], a[3], a[4]);
    default:
        // No arguments: returned as translated, even with a "%" in it.
        return text;
    }
}

// The arguments are ignored, as filter texts have no markers. An unlisted kind throws
// std::out_of_range from at(), unlike the lookUp getters, which return an empty text.
QString CStringResorceCommon::getFileselectDialogFilterStr(const QVariant &value, const QStringList &)
{
    // Checked lookup, as for the variant's type: an unknown kind is a programming error.
    const std::vector<int> &keys = filterKindTable().at(readValue<eFileselectDialogFilterType>(value));
    QString filter;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The separator goes before each text but the first, so a list of one has none. Firmware
        // gives "ファームウェアファイル (*.bin);;すべてのファイル (*.*)" when nothing is translated, and ";;" is what
        // Qt's file dialogs split on.
        if (i > 0)
            filter += QCoreApplication::translate(kContext, kFilterSeparator);
        filter += QCoreApplication::translate(kContext, kFilterTexts[keys[i]]);
    }
    return filter;
}

// Like the getters that follow, it only ties an enumeration to its table. Type, table and name
// must change together: a wrong table would still compile and return the text of another message
// with the same number.
QString CStringResorceCommon::getFwupMessageStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eFwupMessageType>("getFwupMessageStr", fwupMessageTable(), value, args);
}

QString CStringResorceCommon::getFwupLogMessageStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eFwupLogMessageType>("getFwupLogMessageStr", fwupLogMessageTable(), value, args);
}

QString CStringResorceCommon::getConfigImportMessageStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eConfigImportMessageType>("getConfigImportMessageStr", configImportMessageTable(), value, args);
}

QString CStringResorceCommon::getConfigImportLogMessageStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eConfigImportLogMessageType>("getConfigImportLogMessageStr", configImportLogMessageTable(), value, args);
}

QString CStringResorceCommon::getConfigExportMessageStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eConfigExportMessageType>("getConfigExportMessageStr", configExportMessageTable(), value, args);
}

QString CStringResorceCommon::getConfigExportLogMessageStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eConfigExportLogMessageType>("getConfigExportLogMessageStr", configExportLogMessageTable(), value, args);
}

// Serves the dialogs of all three batch operations, so the caller chooses the operation through
// the value, not through an argument.
QString CStringResorceCommon::getCancelMessageStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eCancelMessageType>("getCancelMessageStr", cancelMessageTable(), value, args);
}

QString CStringResorceCommon::getFwupConfigTableHeaderStr(const QVariant &value, const QStringList &args)
{
    return lookUp<eFwupConfigTableHeaderStringType>("getFwupConfigTableHeaderStr", tableHeaderTable(), value, args);
}

QString CStringResorceCommon::getTableWidgetItemChangeDialogMsg(const QVariant &value, const QStringList &args)
{
    return lookUp<eLabelCommentChangeDialog>("getTableWidgetItemChangeDialogMsg", changeDialogTable(), value, args);
}

// For the two notices with a port, the arguments are manager and then port, whichever the sentence
// names first.
QString CStringResorceCommon::getNotificationMsg(const QVariant &value, const QStringList &args)
{
    return lookUp<eNotificationMsg>("getNotificationMsg", notificationTable(), value, args);
}

QString CStringResorceCommon::getHistoryMsg(const QVariant &value, const QStringList &args)
{
    return lookUp<eHistoryMsg>("getHistoryMsg", historyTable(), value, args);
}

// The only getter that passes a fallback: code 50 with the argument "50" gives "不明なエラー(50)"
// instead of an empty text.
QString CStringResorceCommon::getSwitchResultMsg(const QVariant &value, const QStringList &args)
{
    return lookUp<_eSwitchResult>("getSwitchResultMsg", switchResultTable(), value, args, &kUnknownSwitchResult);
}

// Without a fallback, a number missing from the table gives an empty text, so a new general error
// needs its entry here before it can be shown.
QString CStringResorceCommon::getGeneralErrorMsg(const QVariant &value, const QStringList &args)
{
    return lookUp<_eGeneralError>("getGeneralErrorMsg", generalErrorTable(), value, args);
}

// An empty result is normal here, as most codes carry no text for the user. A caller that builds a
// reason from it must handle that case.
QString CStringResorceCommon::getQvzRetMsg(const QVariant &value, const QStringList &args)
{
    return lookUp<EQvzRet>("getQvzRetMsg", qvzRetTable(), value, args);
}
