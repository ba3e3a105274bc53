/*
 * Turns numeric ids from the switch settings screens into translated display text, and formats,
 * compares and copies port-mirroring settings. Most getters pass a constant table and a key to
 * lookUp, which finds the source text and hands it to translated for the current language. The
 * tables are built on first use and hold only untranslated text, so a change of translator shows
 * at the next call without rebuilding them. A key that is not registered gives an empty string and
 * a debug line naming the getter, while a key registered with empty text gives an empty string
 * silently. The mirroring functions work on caller-owned structures and keep no state between
 * calls.
 */
#include "CJXQ4700SettingCommon.h"

#include "common/QvzLog.h"
#include "common/SettingsGridTables.h"

#include <QByteArray>
#include <QMap>
#include <QWidget>

#include <array>
#include <initializer_list>
#include <utility>

namespace {

// Marks a literal for the translation tools and yields it unchanged, so nothing is translated
// here. The context name has to match the class whose tr() is called in translated, or the
// run-time lookup would search a different context and fall back to the source text.
#define SETTING_TEXT(text) QT_TRANSLATE_NOOP("CJXQ4700SettingCommon", text)

// A table: key -> untranslated source text (UTF-8). Built once per getter.
using TextTable = QMap<int, QByteArray>;

// Each text is copied into its own QByteArray, so the table does not depend on the initializer
// list after the call. If a key occurs twice, the later pair replaces the earlier one.
TextTable makeTable(std::initializer_list<std::pair<int, const char *>> pairs)
{
    TextTable table;
    for (const auto &pair : pairs)
        table.insert(pair.first, QByteArray(pair.second));
    return table;
}

// Keys first..last, all with the same text.
void fillRange(TextTable &table, int first, int last, const char *text)
{
    // Both ends are included, and a first greater than last adds nothing. Existing keys are
    // overwritten, so the order of this call and single inserts decides which text stays.
    for (int key = first; key <= last; ++key)
        table.insert(key, QByteArray(text));
}

// Translation happens at each call, not when the table is built. The bytes must be zero-terminated
// source text exactly as registered, because tr() uses that text as its search key.
QString translated(const QByteArray &source)
{
    // Rows that are blank on purpose end here without asking the translator. The result is an
    // empty QString, not a null one, the same as for a key that is missing.
    if (source.isEmpty())
        return QStringLiteral("");
    return CJXQ4700SettingCommon::tr(source.constData());
}

// The getter name serves only the debug line. Callers get the same empty string for an
// unregistered key as for a blank row, so only the log tells the two apart.
QString lookUp(const char *getter, const TextTable &table, int key)
{
    const auto it = table.constFind(key);
    if (it == table.constEnd()) {
        // Reaching this means the key is absent from the table. Rows meant to stay blank must
        // therefore be registered with an empty text, as fillRange does, or each request for them
        // would be logged.
        qCDebug(lcSettings, "[%s]No Regist String : %d", getter, key);
        return QStringLiteral("");
    }
    return translated(*it);
}

const TextTable &messageTable()
{
    // Initialised once, on the first call, and constant afterwards; C++ guarantees that concurrent
    // first calls do not build it twice. The keys are the integer values of SETTING_MESSAGE_E, so
    // renumbering either side alone would show the wrong message. Texts 9 and 29 end in a line
    // break, so whatever is appended to them begins on a new line.
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("設定を変更しています。")},
        {1, SETTING_TEXT("設定が完了しました。")},
        {2, SETTING_TEXT("設定に失敗しました。")},
        {3, SETTING_TEXT("VLANは32個までしか登録できません。")},
        {4, SETTING_TEXT("隣接機器ポートはトランクポートに設定できません。")},
        {5, SETTING_TEXT("再起動を実施します。")},
        {6, SETTING_TEXT("再起動を実行しました。")},
        {7, SETTING_TEXT("削除対象のVLANは使用されているため、削除できません。")},
        {8, SETTING_TEXT("現在の設定は全て削除されます。")},
        {9, SETTING_TEXT("工場出荷時の状態に戻しました。\n使用しているVLANがあるため、以下のVLAN IDは削除されませんでした。\n")},
        {10, SETTING_TEXT("工場出荷時の状態に戻しました。")},
        {11, SETTING_TEXT("フレームカウンターをリセットします。")},
        {12, SETTING_TEXT("異常です。")},
        {13, SETTING_TEXT("QoS機能の設定に失敗しました。\n送信シェーピングと受信ポリシングが使用できない組み合わせです。")},
        {14, SETTING_TEXT("設定を以下の通り変更します。")},
        {15, SETTING_TEXT("の設定を以下の通り変更します。")},
        {16, SETTING_TEXT("実行してもよろしいですか？")},
        {17, SETTING_TEXT("自動解除までの時間 :")},
        {18, SETTING_TEXT("MACアドレス移動回数閾値 : ")},
        {19, SETTING_TEXT("ループ検出時の動作 : ")},
        {20, SETTING_TEXT("ポートミラーリング : ")},
        {21, SETTING_TEXT("追加するVLAN ID")},
        {22, SETTING_TEXT("変更するVLAN ID")},
        {23, SETTING_TEXT("削除するVLAN ID")},
        {24, SETTING_TEXT("設定できるVLAN IDは2～4096です。")},
        {25, SETTING_TEXT("すでに登録されているIDです。")},
        {26, SETTING_TEXT("選択されていません。")},
        {27, SETTING_TEXT("設定できるMACアドレス移動回数閾値は3～65535です。")},
        {28, SETTING_TEXT("設定できる自動解除までの時間は1-86400です。")},
        {29, SETTING_TEXT("使用しているVLANがあるため、以下のVLAN IDは削除されませんでした。\n")},
        {30, SETTING_TEXT("各ポートのVLAN設定情報取得中のため、VLANを削除できません。\nVLAN設定情報の取得が完了してから再度実行してください。\n")},
    });
    return table;
}

const TextTable &otherStringTable()
{
    // Keyed by the integer values of OTHER_STRING_TABLE_E. Separators such as the comma, colon and
    // line feed are entries too, so they pass through the translator like words do.
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("On")},
        {1, SETTING_TEXT("Off")},
        {2, SETTING_TEXT("VLAN ID : ")},
        {3, SETTING_TEXT("名前 : ")},
        {4, SETTING_TEXT("VLAN ID : 1")},
        {5, SETTING_TEXT("名前 : default")},
        {6, SETTING_TEXT("回(3～65535)")},
        {7, SETTING_TEXT("秒(1～86400)")},
        {8, SETTING_TEXT("VLAN ID")},
        {9, SETTING_TEXT("名前")},
        {10, SETTING_TEXT("参加")},
        {11, SETTING_TEXT("未参加")},
        {12, SETTING_TEXT(",")},
        {13, SETTING_TEXT("取得中")},
        {14, SETTING_TEXT("取得失敗")},
        {15, SETTING_TEXT("\n")},
        {16, SETTING_TEXT(":")},
        {17, SETTING_TEXT(" ")},
        {18, SETTING_TEXT("ポート")},
        {19, SETTING_TEXT("回")},
        {20, SETTING_TEXT("秒")},
        {21, SETTING_TEXT("VLAN IDの作成")},
        {22, SETTING_TEXT("キャンセル")},
        {23, SETTING_TEXT("詳細")},
        {24, SETTING_TEXT("グループ")},
        {25, SETTING_TEXT("なし")},
    });
    return table;
}

const TextTable &switchItemNameTable()
{
    static const TextTable table = [] {
        // The fixed names leave keys 10 to 33 and 35 to 67 free for the numbered rows added below.
        // Key 34 sits between the two blocks as the heading of the VLAN rows.
        TextTable t = makeTable({
            {0, SETTING_TEXT("スイッチの名称")},
            {1, SETTING_TEXT("ラベル")},
            {2, SETTING_TEXT("コメント")},
            {3, SETTING_TEXT("スナップショット")},
            {4, SETTING_TEXT("省電力機能")},
            {5, SETTING_TEXT("ループ検出機能")},
            {6, SETTING_TEXT("MACアドレス移動回数閾値")},
            {7, SETTING_TEXT("ループ検出時の動作")},
            {8, SETTING_TEXT("ポートミラーリング機能")},
            {9, SETTING_TEXT("動作モード")},
            {34, SETTING_TEXT("VLAN ID")},
            {68, SETTING_TEXT("LEDモード")},
            {69, SETTING_TEXT("EEE")},
            {70, SETTING_TEXT("フロー制御")},
            {71, SETTING_TEXT("ループ検出機能")},
            {72, SETTING_TEXT("ポートミラーリング機能")},
            {73, SETTING_TEXT("QoS")},
            {74, SETTING_TEXT("IGMPスヌーピング")},
            {75, SETTING_TEXT("フレームカウンターのリセット")},
            {76, SETTING_TEXT("ファームウェア更新")},
            {77, SETTING_TEXT("CONFIGのエクスポート")},
            {78, SETTING_TEXT("CONFIGのインポート")},
            {79, SETTING_TEXT("再起動")},
            {80, SETTING_TEXT("工場出荷時の状態に戻す")},
        });
        // Each port and each VLAN row is a source text of its own.
        for (int n = 1; n <= 24; ++n)
            t.insert(9 + n, QByteArray("ポート") + QByteArray::number(n));
        // The offset is the heading's key, so n = 1 gives key 35 and n = 33 gives key 67, the last
        // one before the LED row at 68. The port loop works the same way: 1 lands on 10 and 24 on
        // 33. A larger limit in either loop would overwrite the fixed names that follow.
        for (int n = 1; n <= 33; ++n)
            t.insert(34 + n, QByteArray("VLAN ") + QByteArray::number(n));
        return t;
    }();
    return table;
}

// Builds the port row names shared by two variants that differ only in row 7. The caller must pass
// item7 already marked with SETTING_TEXT, since the text arrives here as a plain pointer and
// cannot be marked at this point.
TextTable portItemNames(const char *item7)
{
    TextTable t = makeTable({
        {0, SETTING_TEXT("基本機能")},
        {1, SETTING_TEXT("ポートの動作")},
        {2, SETTING_TEXT("クロスストレート自動判別")},
        {3, SETTING_TEXT("速度")},
        {4, SETTING_TEXT("リンクスピードダウンシフト")},
        {5, SETTING_TEXT("フロー制御")},
        {6, SETTING_TEXT("ループ検出機能")},
        {7, item7},
        {8, SETTING_TEXT("VRMP以外のフレームの遮断")},
        {9, SETTING_TEXT("QoS")},
        {10, SETTING_TEXT("DSCPリマーキング")},
        {11, SETTING_TEXT("送信シェーピング")},
        {12, SETTING_TEXT("受信ポリシング")},
        {13, SETTING_TEXT("タグVLAN")},
        {14, SETTING_TEXT("動作モード")},
        {15, SETTING_TEXT("アクセスVLAN ID")},
        {16, SETTING_TEXT("トランクVLAN ID")},
        {49, SETTING_TEXT("マルチプルVLAN")},
        {50, SETTING_TEXT("参加グループ")},
        {74, SETTING_TEXT("フレームカウンター")},
        {75, SETTING_TEXT("送信フレーム")},
        {80, SETTING_TEXT("受信フレーム")},
        {85, SETTING_TEXT("給電クラス")},
        {86, SETTING_TEXT("PoE給電")},
    });
    // The continuation rows of the blocks carry no name.
    fillRange(t, 17, 48, "");
    // These ranges fill exactly the gaps between the named rows: 17 to 48 follows the trunk VLAN
    // row at 16 and stops before 49. They run after the names are inserted, so a range that
    // reached a named key would blank it.
    fillRange(t, 51, 73, "");
    fillRange(t, 76, 79, "");
    fillRange(t, 81, 84, "");
    return t;
}

const TextTable &portItemNameTable()
{
    static const TextTable table = portItemNames(SETTING_TEXT("VRMPフレームの遮断"));
    return table;
}

const TextTable &portItemNameTable_JXQ4610()
{
    // A separate static from portItemNameTable, so both variants can be in use at the same time.
    static const TextTable table = portItemNames(SETTING_TEXT("VRMPフィルター"));
    return table;
}

const TextTable &switchButtonTable()
{
    static const TextTable table = [] {
        TextTable t;
        // The blank fill must come first. It registers each row from 0 to 80, so a row without a
        // button, such as 3, returns empty text without a debug line; the inserts below then
        // replace only the rows that do have a button. Filling last would erase all the labels.
        fillRange(t, 0, 80, "");
        for (int id : {0, 1, 2, 4, 6, 9, 35, 68, 69, 70, 71, 72, 73, 74})
            t.insert(id, SETTING_TEXT("設定"));
        t.insert(34, SETTING_TEXT("新規"));
        // Rows 75 to 80 are one-off actions such as the counter reset, firmware update and
        // restart, so they are labelled as something to execute and not as something to set.
        fillRange(t, 75, 80, SETTING_TEXT("実行"));
        return t;
    }();
    return table;
}

const TextTable &portButtonTable()
{
    static const TextTable table = [] {
        TextTable t;
        // Same order as in switchButtonTable: blanks for 0 to 86 first, then the labelled rows on
        // top. Rows 13 and 49 show the name of their feature in place of the general label.
        fillRange(t, 0, 86, "");
        for (int id : {1, 10, 14, 50, 75, 85, 86})
            t.insert(id, SETTING_TEXT("設定"));
        t.insert(13, SETTING_TEXT("タグVLAN"));
        t.insert(49, SETTING_TEXT("マルチプルVLAN"));
        return t;
    }();
    return table;
}

// The switch's frame-counter keywords; the receive and transmit lists share 0-17.
TextTable frameCounterTable(std::initializer_list<std::pair<int, const char *>> tail)
{
    // Only keys 0 to 17 mean the same in both directions. From 18 on the lists part: 18 is
    // "backward-drops" for receive but "drops" for transmit, so a key must be used with the table
    // of its own direction.
    TextTable t = makeTable({
        {0, SETTING_TEXT("packets")},
        {1, SETTING_TEXT("broadcast-and-multicast-packets")},
        {2, SETTING_TEXT("total-error-packets")},
        {3, SETTING_TEXT("broadcast-packets")},
        {4, SETTING_TEXT("multicast-packets")},
        {5, SETTING_TEXT("packets-64-octets")},
        {6, SETTING_TEXT("packets-65-to-127-octets")},
        {7, SETTING_TEXT("packets-128-to-255-octets")},
        {8, SETTING_TEXT("packets-256-to-511-octets")},
        {9, SETTING_TEXT("packets-512-to-1023-octets")},
        {10, SETTING_TEXT("packets-1024-to-1526-octets")},
        {11, SETTING_TEXT("pause")},
        {12, SETTING_TEXT("fifo-drops")},
        {13, SETTING_TEXT("total-good-packets")},
        {14, SETTING_TEXT("class-0")},
        {15, SETTING_TEXT("class-1")},
        {16, SETTING_TEXT("class-2")},
        {17, SETTING_TEXT("class-3")},
    });
    // The direction's own entries are added last, so a tail that reused a key below 18 would
    // replace the shared keyword.
    for (const auto &pair : tail)
        t.insert(pair.first, QByteArray(pair.second));
    return t;
}

// Radio-button sets: three positions each, empty where a set has no text.
using RadioRow = std::array<const char *, 3>;

const QMap<int, RadioRow> &radioTable()
{
    // The position in a row is the index the caller passes, so gaps are kept and not closed up.
    // Set 1 has its second choice at index 2, and index 1 is blank.
    static const QMap<int, RadioRow> table = {
        {0, {{SETTING_TEXT("ノーマルモード"), SETTING_TEXT("エコノミーモード"), ""}}},
        {1, {{SETTING_TEXT("ポートを自動シャットダウンしない"), "",
              SETTING_TEXT("ポートを自動シャットダウンして自動解除する")}}},
        {2, {{SETTING_TEXT("使用しない"), SETTING_TEXT("使用する"), ""}}},
        {3, {{SETTING_TEXT("遮断しない"), SETTING_TEXT("遮断する"), ""}}},
    };
    return table;
}

// Puts the row name behind its indentation. The id is used both as the key for the name and as the
// row in the layout, so the two tables have to number their rows alike. A blank row still receives
// its indentation.
QString itemName(const char *getter, const TextTable &names, const QMap<int, cellFormat_t> &layout, int id,
                 bool indent, bool indentOnce)
{
    // The lookup (and its debug line) comes first, so an unknown id with indent set
    // still gives the indentation.
    const QString name = lookUp(getter, names, id);
    QString result = QStringLiteral("");
    if (indent) {
        // The unit goes through tr(), so a translation can change the width of one level.
        // Untranslated it is four spaces.
        const QString unit = CJXQ4700SettingCommon::tr("    ");
        // With indentOnce the layout is not consulted and the depth is one unit. Otherwise the
        // row's indentLevel decides: level 2 gives two units, eight spaces if untranslated, and
        // level 0 gives none.
        const int depth = indentOnce ? 1 : SettingsGridCellFormat(layout, id).indentLevel;
        for (int i = 0; i < depth; ++i)
            result += unit;
    }
    return result + name;
}

} // namespace

CJXQ4700SettingCommon::CJXQ4700SettingCommon(QWidget *parent) : QObject(nullptr)
{
    // The parent is not handed to QObject, so destroying that widget does not delete this object.
    // Whoever creates it must also delete it.
    Q_UNUSED(parent)
}

QString CJXQ4700SettingCommon::getMessageTable(SETTING_MESSAGE_E id) const
{
    return lookUp("getMessageTable", messageTable(), int(id));
}

QString CJXQ4700SettingCommon::getOtherStringTable(OTHER_STRING_TABLE_E id) const
{
    return lookUp("getOtherStringTable", otherStringTable(), int(id));
}

QString CJXQ4700SettingCommon::getItemNameTableSwitch(int id, bool indent, bool indentOnce) const
{
    // With indent false, indentOnce has no effect and the bare name is returned.
    return itemName("getItemNameTableSwitch", switchItemNameTable(), switchRowFormatMap(), id, indent, indentOnce);
}

QString CJXQ4700SettingCommon::getItemNameTablePort(int id, bool indent, bool indentOnce) const
{
    return itemName("getItemNameTablePort", portItemNameTable(), portRowFormatMap(), id, indent, indentOnce);
}

QString CJXQ4700SettingCommon::getItemNameTablePort_JXQ4610(int id, bool indent, bool indentOnce) const
{
    // Uses the same row layout as getItemNameTablePort, so indentation is identical and only the
    // text of row 7 differs.
    return itemName("getItemNameTablePort_JXQ4610", portItemNameTable_JXQ4610(), portRowFormatMap(), id, indent,
                    indentOnce);
}

QString CJXQ4700SettingCommon::getHeaderNameTable(int column) const
{
    // Columns 0 and 3 are registered as blank so that asking for them is not logged as an error.
    // getHeaderName has the same columns but labels column 3 for deletion, so the two are not
    // interchangeable.
    static const TextTable table = makeTable({
        {0, ""}, {1, SETTING_TEXT("設定項目")}, {2, SETTING_TEXT("設定値")}, {3, ""}});
    return lookUp("getHeaderNameTable", table, column);
}

QString CJXQ4700SettingCommon::getHeaderName(int column) const
{
    static const TextTable table = makeTable({
        {0, ""}, {1, SETTING_TEXT("設定項目")}, {2, SETTING_TEXT("設定値")}, {3, SETTING_TEXT("削除")}});
    return lookUp("getHeaderName", table, column);
}

QString CJXQ4700SettingCommon::getButtonNameTableSwitch(int id) const
{
    return lookUp("getButtonNameTableSwitch", switchButtonTable(), id);
}

QString CJXQ4700SettingCommon::getButtonNameTablePort(int id) const
{
    return lookUp("getButtonNameTablePort", portButtonTable(), id);
}

QString CJXQ4700SettingCommon::getPortSettingExplanString(int id, int port) const
{
    // The cases are row ids of the port table, not port numbers: 1 is the port operation row, 14
    // the tag VLAN mode row and 86 the PoE supply row. Other ids are logged and give empty text,
    // even if they have a button.
    switch (id) {
    case 1:
        return tr("ポート%1の基本機能を設定します。").arg(port);
    case 14:
        // Each sentence is translated separately and the results are joined with the shared line
        // feed text. arg() applies only to the first sentence, because the call binds tighter than
        // the plus sign, so a percent sign in the later ones is left alone.
        return tr("ポート%1のタグVLANを設定します。").arg(port) + getOtherStringTable(OTHER_STRING_LINE_FEED)
            + tr("「VLANの登録」で登録したVLANに参加させることができます。") + getOtherStringTable(OTHER_STRING_LINE_FEED)
            + tr("「VLANの登録」はこのダイアログの左下のボタンまたは設定メニューから開くことができます。");
    case 86:
        return tr("ポート%1のPoE給電を設定します。").arg(port);
    default:
        qCDebug(lcSettings, "[%s]No Regist String : %d", "getPortSettingExplanString", id);
        return QStringLiteral("");
    }
}

QString CJXQ4700SettingCommon::getPortTableRowNameAccessVlan(int kind) const
{
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("アクセスVLAN ID")}, {1, SETTING_TEXT("ネイティブVLAN ID")}});
    return lookUp("getPortTableRowNameAccessVlan", table, kind);
}

QString CJXQ4700SettingCommon::getTagVlanTrunkJoinLeaveTable(int value) const
{
    // The order is the reverse of the same two words in otherStringTable: here 0 means not joined
    // and 1 joined, while there 10 is joined and 11 not joined. The keys cannot be converted by
    // adding an offset.
    static const TextTable table = makeTable({{0, SETTING_TEXT("未参加")}, {1, SETTING_TEXT("参加")}});
    return lookUp("getTagVlanTrunkJoinLeaveTable", table, value);
}

QString CJXQ4700SettingCommon::getPoeClassSettingTable(int value) const
{
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("給電しない")}, {1, SETTING_TEXT("Class3(15.4W)")}, {2, SETTING_TEXT("Class4(30W)")}});
    return lookUp("getPoeClassSettingTable", table, value);
}

QString CJXQ4700SettingCommon::getRxFrameCounterTable(int value) const
{
    // The list is used only on the first call, when the static is built; later calls go straight
    // to the lookup.
    static const TextTable table = frameCounterTable({
        {18, SETTING_TEXT("backward-drops")},
        {19, SETTING_TEXT("classifier-drops")},
        {20, SETTING_TEXT("crc-align-errors")},
        {21, SETTING_TEXT("under-size-packets")},
        {22, SETTING_TEXT("over-size-packets")},
        {23, SETTING_TEXT("fragments")},
        {24, SETTING_TEXT("jabbers")},
        {25, SETTING_TEXT("control-packets")},
    });
    return lookUp("getRxFrameCounterTable", table, value);
}

QString CJXQ4700SettingCommon::getTxFrameCounterTable(int value) const
{
    static const TextTable table = frameCounterTable({
        {18, SETTING_TEXT("drops")},
        {19, SETTING_TEXT("collisions")},
        {20, SETTING_TEXT("cfi-drop")},
    });
    return lookUp("getTxFrameCounterTable", table, value);
}

QString CJXQ4700SettingCommon::getTagVlanModeTable(int value) const
{
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("ハイブリッドポート")}, {1, SETTING_TEXT("アクセスポート")}, {2, SETTING_TEXT("トランクポート")}});
    return lookUp("getTagVlanModeTable", table, value);
}

QString CJXQ4700SettingCommon::getShapingTable(int value) const
{
    // The value is a position in the choice list, not a rate: 3 gives 1Mbps and 9 gives 540Mbps.
    // Inserting a rate in the middle would change the meaning of the values after it.
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("使用しない")},
        {1, SETTING_TEXT("128kbps")},
        {2, SETTING_TEXT("512kbps")},
        {3, SETTING_TEXT("1Mbps")},
        {4, SETTING_TEXT("5Mbps")},
        {5, SETTING_TEXT("10Mbps")},
        {6, SETTING_TEXT("50Mbps")},
        {7, SETTING_TEXT("100Mbps")},
        {8, SETTING_TEXT("300Mbps")},
        {9, SETTING_TEXT("540Mbps")},
    });
    return lookUp("getShapingTable", table, value);
}

QString CJXQ4700SettingCommon::getRemarkingTable(int value) const
{
    // For values 1 to 4 the priority runs against the value and equals 5 minus it: 1 shows
    // priority 4, the highest, and 4 shows priority 1. Value 0 stands outside this rule and means
    // not used.
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("使用しない")},
        {1, SETTING_TEXT("優先度4(最高優先度)")},
        {2, SETTING_TEXT("優先度3")},
        {3, SETTING_TEXT("優先度2")},
        {4, SETTING_TEXT("優先度1")},
    });
    return lookUp("getRemarkingTable", table, value);
}

QString CJXQ4700SettingCommon::getSpeedTable(int value) const
{
    // For 10 and 100 Mbit/s the half-duplex entry comes before the full-duplex one. At 1000 Mbit/s
    // there is only full duplex, so the duplex mode cannot be read from whether the value is odd
    // or even.
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("自動判別(auto)")},
        {1, SETTING_TEXT("10BASE-T半二重(10-hdx)")},
        {2, SETTING_TEXT("10BASE-T全二重(10-fdx)")},
        {3, SETTING_TEXT("100BASE-TX半二重(100-hdx)")},
        {4, SETTING_TEXT("100BASE-TX全二重(100-fdx)")},
        {5, SETTING_TEXT("1000BASE-T全二重(1000-fdx)")},
    });
    return lookUp("getSpeedTable", table, value);
}

QString CJXQ4700SettingCommon::getPortMirroringTable(int value) const
{
    // This numbering differs from the direction codes in getMirroringString. Here 3 is receive and
    // 4 is both directions, while there 1 is receive, 0 is both and 3 is not registered. Value 2
    // is transmit in both, which can hide a mix-up.
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("スニファポート")},
        {1, SETTING_TEXT("監視しない")},
        {2, SETTING_TEXT("送信")},
        {3, SETTING_TEXT("受信")},
        {4, SETTING_TEXT("送信, 受信")},
    });
    return lookUp("getPortMirroringTable", table, value);
}

QString CJXQ4700SettingCommon::getSelectRadiobuttonTable(int set, int index) const
{
    // The table is fetched by reference from one static, so the iterator and the end it is
    // compared with belong to the same map.
    const auto it = radioTable().constFind(set);
    if (it == radioTable().constEnd()) {
        qCDebug(lcSettings, "[%s]No Regist String : index1:%d  index2:%d", "getSelectRadiobuttonTable", set, index);
        return QStringLiteral("");
    }
    // std::array does not check its subscript, so an index outside 0 to 2 has to be stopped here.
    // Unlike an unknown set, it returns empty text without a debug line.
    if (index < 0 || index >= int(it->size()))
        return QStringLiteral("");
    return translated(QByteArray((*it)[size_t(index)]));
}

QString CJXQ4700SettingCommon::getLedBrihtnessModeString(int value) const
{
    static const TextTable table = makeTable({{0, SETTING_TEXT("LINK/ACTモード")}, {1, SETTING_TEXT("OFFモード")}});
    return lookUp("getLedBrihtnessModeString", table, value);
}

QString CJXQ4700SettingCommon::getSystemUseSettingString(int value) const
{
    static const TextTable table = makeTable({{0, SETTING_TEXT("使用しない")}, {1, SETTING_TEXT("使用する")}});
    return lookUp("getSystemUseSettingString", table, value);
}

QString CJXQ4700SettingCommon::getPoESupplyModeString(int value) const
{
    // Here 0 means enabled and 1 disabled, the opposite sense to getSystemUseSettingString, where
    // 0 means not used. A flag has to go to the getter that matches its own encoding.
    static const TextTable table = makeTable({{0, SETTING_TEXT("有効")}, {1, SETTING_TEXT("無効")}});
    return lookUp("getPoESupplyModeString", table, value);
}

QString CJXQ4700SettingCommon::getMirroringString(int key) const
{
    // One table serves two purposes: keys 0 to 2 are the direction codes stored in the monitored
    // port pairs, and keys from 100 up are labels. The gap keeps the labels clear of the codes.
    static const TextTable table = makeTable({
        {0, SETTING_TEXT("送信, 受信")},
        {1, SETTING_TEXT("受信")},
        {2, SETTING_TEXT("送信")},
        {100, SETTING_TEXT("スニファポート")},
        {101, SETTING_TEXT("監視ポート")},
        {102, SETTING_TEXT("監視方向")},
    });
    return lookUp("getMirroringString", table, key);
}

// Builds a multi-line summary with no indentation on the first line, so it can follow other text.
// Untranslated, sniffer port 5 with the pairs (1, 0) and (2, 1) gives five lines: the sniffer
// port, then port 1 with both directions, then port 2 with receive. A null pointer gives empty
// text.
QString CJXQ4700SettingCommon::getMirroringAllSettingString(const stMirroringAll *setting) const
{
    if (!setting)
        return QStringLiteral("");
    // The count alone decides whether mirroring is shown as not used, while the loop below follows
    // the list. Whoever fills the structure must keep the two in step, because a nonzero count
    // with an empty list would give empty text.
    if (setting->mirrorCount == 0)
        return getSystemUseSettingString(0);

    // The indent is layout, not language: it is not translated.
    const QString indent = QStringLiteral("    ");
    const QString lineFeed = getOtherStringTable(OTHER_STRING_LINE_FEED);
    const QString colon = getOtherStringTable(OTHER_STRING_COLON);
    const QString snifferLabel = getMirroringString(100);
    const QString portLabel = getMirroringString(101);
    const QString directionLabel = getMirroringString(102);

    QString text = QStringLiteral("");
    bool firstEntry = true;
    for (const stMirroringAllEntry &entry : setting->mirrors) {
        // Separators go before an entry or pair and are skipped for the first one, so the last
        // pair leaves no trailing line break behind it.
        if (!firstEntry)
            text += lineFeed + indent;
        firstEntry = false;
        text += snifferLabel + colon + QString::number(entry.snifferPort) + lineFeed + indent;
        bool firstPair = true;
        for (const QPair<int, int> &pair : entry.monitoredPorts) {
            if (!firstPair)
                text += lineFeed + indent;
            firstPair = false;
            text += portLabel + colon + QString::number(pair.first) + lineFeed + indent;
            // The second number of a pair is a direction code from 0 to 2, the first a port
            // number. Any other code that is not in the table leaves the direction blank and
            // writes a debug line.
            text += directionLabel + colon + getMirroringString(pair.second);
        }
    }
    return text;
}

// Compares by position, so the same ports in a different order count as different: (1, 0), (2, 1)
// does not equal (2, 1), (1, 0). A null on either side gives false, even when both are null.
bool CJXQ4700SettingCommon::compairMirroringSetData(const stMirroringAll *first, const stMirroringAll *second) const
{
    if (!first || !second)
        return false;
    // The list sizes are compared as well as the stored counts because the loop moves through the
    // second list without testing for its end. Equal sizes guarantee that this iterator stays
    // valid; the check on monitoredPorts does the same for the inner loop.
    if (first->mirrorCount != second->mirrorCount || first->mirrors.size() != second->mirrors.size())
        return false;
    auto other = second->mirrors.cbegin();
    for (const stMirroringAllEntry &entry : first->mirrors) {
        if (entry.snifferPort != other->snifferPort || entry.monitoredCount != other->monitoredCount
            || entry.monitoredPorts.size() != other->monitoredPorts.size())
            return false;
        auto otherPair = other->monitoredPorts.cbegin();
        for (const QPair<int, int> &pair : entry.monitoredPorts) {
            if (pair.first != otherPair->first || pair.second != otherPair->second)
                return false;
            ++otherPair;
        }
        ++other;
    }
    return true;
}

// Replaces the whole content of the destination and drops its former entries. If either pointer is
// null, nothing is changed and the caller is not told.
void CJXQ4700SettingCommon::copyMirroringSetData(const stMirroringAll *source, stMirroringAll *destination) const
{
    // The test for the same object is needed because clear() below would otherwise empty the
    // source before its entries could be read.
    if (!source || !destination || source == destination)
        return;
    destination->mirrors.clear();
    destination->mirrorCount = source->mirrorCount;
    for (const stMirroringAllEntry &entry : source->mirrors)
        destination->mirrors.push_back(entry);
}
