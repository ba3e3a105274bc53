/*
 * Checks the texts that CJXQ4700SettingCommon hands out and its helpers for mirroring records. The
 * text tables are driven by rows holding a Getter, so that one test body can call lookups with
 * quite different signatures. Keys that are registered must write no debug line, which MissLines
 * counts through Qt's message handler; keys that are not must write exactly the line given in
 * their row. MarkingTranslator is installed for a few calls to show which texts pass through
 * translation and which do not. The mirroring tests build their records with mirroring() and check
 * the text, the comparison and the copy made from them.
 */
#include <QtTest>

#include "switchsettings/CJXQ4700SettingCommon.h"

#include <QTranslator>

#include <functional>

namespace {

using Getter = std::function<QString(const CJXQ4700SettingCommon &)>;

// Translates a few texts of the settings context; every other text stays.
class MarkingTranslator : public QTranslator
{
public:
    // Maps a source text to its replacement. A test may fill it before installing the translator,
    // because translate() reads it anew at each lookup.
    QHash<QString, QString> texts;

    // A QTranslator without a loaded file reports itself empty. The texts here live in the hash
    // instead, so the translator has to say that it has content when installTranslator asks.
    bool isEmpty() const override { return false; }
    // Qt asks the installed translators at each lookup. A null result means "no translation here",
    // and when no translator has one Qt falls back to the source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Texts such as ":" or a line feed are short enough to occur in other contexts too.
        // Answering for one context only keeps those unchanged while the translator is installed.
        if (QLatin1String(context) != QLatin1String("CJXQ4700SettingCommon"))
            return QString();
        // The source arrives as UTF-8 bytes, so it is decoded before the lookup; otherwise the
        // Japanese keys would not match. For a missing key value() gives a null QString, which is
        // the "not translated" answer.
        return texts.value(QString::fromUtf8(source));
    }
};

using Pairs = QList<QPair<int, int>>;
using Entries = QList<QPair<int, Pairs>>; // sniffer port, (port, direction) pairs

// Builds a record whose mirrorCount is the given number and not the length of the list. The tests
// rely on this to make records that contradict themselves: mirroring(2, {{5, {}}}) claims two
// mirrors and holds one.
stMirroringAll mirroring(int count, const Entries &entries)
{
    stMirroringAll record;
    record.mirrorCount = count;
    for (const auto &e : entries) {
        stMirroringAllEntry entry;
        entry.snifferPort = e.first;
        // Unlike mirrorCount, this count is taken from the list and so agrees with it. {5, {{1,
        // 2}, {3, 0}}} gives sniffer port 5, a count of 2 and the pairs (1, 2) and (3, 0). Tests
        // that need a disagreement change the record afterwards.
        entry.monitoredCount = e.second.size();
        for (const auto &pair : e.second)
            entry.monitoredPorts.push_back(pair);
        record.mirrors.push_back(entry);
    }
    return record;
}

// Counts the "No Regist" lines written while it lives.
class MissLines
{
public:
    // The counter is shared by all instances and set back to zero here, so a test sees only the
    // lines written since its own object was made. Two objects alive at once would disturb each
    // other's count.
    MissLines() : m_previous(qInstallMessageHandler(&MissLines::handler)) { count() = 0; }
    // Putting the earlier handler back matters for the tests that follow: QTest::ignoreMessage
    // works through QtTest's own handler, which must be in place again to see the debug lines.
    ~MissLines() { qInstallMessageHandler(m_previous); }
    // Qt takes a plain function pointer as handler, which carries no object. The count therefore
    // sits in a static that both the handler and the tests can reach.
    static int &count()
    {
        static int lines = 0;
        return lines;
    }

private:
    // Messages are not passed on to the earlier handler, so while an object lives they do not
    // appear in the test log.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (message.contains(QLatin1String("No Regist")))
            ++count();
    }
    QtMessageHandler m_previous;
};

} // namespace

// QtTest stores row values by meta type, so both types need a declaration before addColumn and
// QFETCH can use them. The macro specialises a Qt template and must stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(stMirroringAll)

class TestSwitchSettingsTexts : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests. A slot whose name ends in _data is not a test
    // itself: it fills the table for the slot of the same name, which then runs once for each row.
    void exactTexts_data();
    void exactTexts();
    void unregisteredKeys_data();
    void unregisteredKeys();
    void itemNameIndentation_data();
    void itemNameIndentation();
    void portFamiliesDifferOnlyInItem7();
    void everyGridRowHasANameAndAButtonText();
    void portExplanationHasThreeLines();
    void textsAreTranslatedAtEachCall();
    void mirroringText_data();
    void mirroringText();
    void mirroringTextFollowsTranslatedShortTexts();
    void mirroringCompare_data();
    void mirroringCompare();
    void mirroringCopyIsIndependent();
};

// Rows for registered keys. Many pin details that are easily lost when a text is edited, such as
// trailing blanks, line feeds and full-width characters. Others pin keys that are registered with
// an empty text.
void TestSwitchSettingsTexts::exactTexts_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("expected");

    // Taking a Getter by value turns each lambda into the std::function type of the column.
    // Streaming a bare lambda into the row would not match the type that addColumn declared.
    auto row = [](const char *name, Getter g, const QString &text) { QTest::newRow(name) << g << text; };
    row("message 0", [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_CHANGING); },
        QStringLiteral("設定を変更しています。"));
    row("message 13 keeps its line feed",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_QOS_FAILED); },
        QStringLiteral("QoS機能の設定に失敗しました。\n送信シェーピングと受信ポリシングが使用できない組み合わせです。"));
    // The character is written as its UTF-8 bytes and decoded with fromUtf8. In a QStringLiteral,
    // which is UTF-16, each of the three escapes would become a character of its own.
    row("message 16 full-width question mark",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_EXECUTE_CONFIRM); },
        QString::fromUtf8("実行してもよろしいですか\xef\xbc\x9f"));
    row("message 17 colon without blank",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_LABEL_RECOVERY_TIME); },
        QStringLiteral("自動解除までの時間 :"));
    row("message 18 trailing blank",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_LABEL_MOVE_THRESHOLD); },
        QStringLiteral("MACアドレス移動回数閾値 : "));
    row("message 20 trailing blank",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_LABEL_PORT_MIRRORING); },
        QStringLiteral("ポートミラーリング : "));
    // The expected literal is split before "4096" on purpose. A hex escape takes in all hex digits
    // that follow, so without the split the digits would be read as part of the last escape. The
    // adjacent pieces are joined only after the escapes have been read.
    row("message 24 full-width tilde",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_VLAN_ID_RANGE); },
        QString::fromUtf8("設定できるVLAN IDは2\xef\xbd\x9e" "4096です。"));
    row("message 28 hyphen",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_RECOVERY_TIME_RANGE); },
        QStringLiteral("設定できる自動解除までの時間は1-86400です。"));
    row("message 29 ends in a line feed",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_VLAN_KEPT); },
        QStringLiteral("使用しているVLANがあるため、以下のVLAN IDは削除されませんでした。\n"));
    row("message 30 two lines and a line feed",
        [](const CJXQ4700SettingCommon &c) { return c.getMessageTable(SETTING_MESSAGE_VLAN_READING); },
        QStringLiteral("各ポートのVLAN設定情報取得中のため、VLANを削除できません。\n"
                       "VLAN設定情報の取得が完了してから再度実行してください。\n"));
    row("other 2 trailing blank", [](const CJXQ4700SettingCommon &c) { return c.getOtherStringTable(OTHER_STRING_VLAN_ID_LABEL); },
        QStringLiteral("VLAN ID : "));
    // Split before "65535" for the same reason as the VLAN ID range text: the digits must not run
    // into the hex escape.
    row("other 6 full-width tilde",
        [](const CJXQ4700SettingCommon &c) { return c.getOtherStringTable(OTHER_STRING_MOVE_THRESHOLD_UNIT); },
        QString::fromUtf8("回(3\xef\xbd\x9e" "65535)"));
    row("other 13 reading", [](const CJXQ4700SettingCommon &c) { return c.getOtherStringTable(OTHER_STRING_READING); },
        QStringLiteral("取得中"));
    row("other 15 a line feed, not trimmed",
        [](const CJXQ4700SettingCommon &c) { return c.getOtherStringTable(OTHER_STRING_LINE_FEED); }, QStringLiteral("\n"));
    row("other 17 a blank, not trimmed",
        [](const CJXQ4700SettingCommon &c) { return c.getOtherStringTable(OTHER_STRING_BLANK); }, QStringLiteral(" "));
    row("other 25 none", [](const CJXQ4700SettingCommon &c) { return c.getOtherStringTable(OTHER_STRING_NONE); },
        QStringLiteral("なし"));
    // Ports 1 and 24 are the two ends of a run in which the port number is the item number less 9:
    // 10 - 9 = 1 and 33 - 9 = 24.
    row("switch item 10 port 1, no blank",
        [](const CJXQ4700SettingCommon &c) { return c.getItemNameTableSwitch(10, false, false); }, QStringLiteral("ポート1"));
    row("switch item 33 port 24",
        [](const CJXQ4700SettingCommon &c) { return c.getItemNameTableSwitch(33, false, false); }, QStringLiteral("ポート24"));
    // VLAN rows follow the same pattern with 34 as the difference: 35 - 34 = 1 here and 67 - 34 =
    // 33 in the next row.
    row("switch item 35 VLAN 1", [](const CJXQ4700SettingCommon &c) { return c.getItemNameTableSwitch(35, false, false); },
        QStringLiteral("VLAN 1"));
    row("switch item 67 VLAN 33",
        [](const CJXQ4700SettingCommon &c) { return c.getItemNameTableSwitch(67, false, false); }, QStringLiteral("VLAN 33"));
    row("switch item 68", [](const CJXQ4700SettingCommon &c) { return c.getItemNameTableSwitch(68, false, false); },
        QStringLiteral("LEDモード"));
    row("switch item 72 repeats 8", [](const CJXQ4700SettingCommon &c) { return c.getItemNameTableSwitch(72, false, false); },
        QStringLiteral("ポートミラーリング機能"));
    // Item 7 is the one item whose name differs between the two port tables, so both variants are
    // pinned here. portFamiliesDifferOnlyInItem7 compares the rest.
    row("port item 7 JXQ4700", [](const CJXQ4700SettingCommon &c) { return c.getItemNameTablePort(7, false, false); },
        QStringLiteral("VRMPフレームの遮断"));
    row("port item 7 JXQ4610", [](const CJXQ4700SettingCommon &c) { return c.getItemNameTablePort_JXQ4610(7, false, false); },
        QStringLiteral("VRMPフィルター"));
    row("port item 86", [](const CJXQ4700SettingCommon &c) { return c.getItemNameTablePort(86, false, false); },
        QStringLiteral("PoE給電"));
    row("grid header 2", [](const CJXQ4700SettingCommon &c) { return c.getHeaderNameTable(2); }, QStringLiteral("設定値"));
    // An empty text that is registered: header 3 must stay silent, whereas header 4 in
    // unregisteredKeys_data writes a debug line.
    row("grid header 3 empty", [](const CJXQ4700SettingCommon &c) { return c.getHeaderNameTable(3); }, QString());
    row("editor header 3", [](const CJXQ4700SettingCommon &c) { return c.getHeaderName(3); }, QStringLiteral("削除"));
    row("switch button 34", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTableSwitch(34); }, QStringLiteral("新規"));
    row("switch button 35", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTableSwitch(35); }, QStringLiteral("設定"));
    row("switch button 36 none", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTableSwitch(36); }, QString());
    row("switch button 75", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTableSwitch(75); }, QStringLiteral("実行"));
    row("port button 13", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTablePort(13); }, QStringLiteral("タグVLAN"));
    row("port button 49", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTablePort(49); },
        QStringLiteral("マルチプルVLAN"));
    row("port button 85", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTablePort(85); }, QStringLiteral("設定"));
    row("port button 2 none", [](const CJXQ4700SettingCommon &c) { return c.getButtonNameTablePort(2); }, QString());
    row("access VLAN row 1", [](const CJXQ4700SettingCommon &c) { return c.getPortTableRowNameAccessVlan(1); },
        QStringLiteral("ネイティブVLAN ID"));
    row("PoE class 2", [](const CJXQ4700SettingCommon &c) { return c.getPoeClassSettingTable(2); }, QStringLiteral("Class4(30W)"));
    row("receive counter 25", [](const CJXQ4700SettingCommon &c) { return c.getRxFrameCounterTable(25); },
        QStringLiteral("control-packets"));
    row("transmit counter 17 shared", [](const CJXQ4700SettingCommon &c) { return c.getTxFrameCounterTable(17); },
        QStringLiteral("class-3"));
    row("transmit counter 20", [](const CJXQ4700SettingCommon &c) { return c.getTxFrameCounterTable(20); },
        QStringLiteral("cfi-drop"));
    row("tag VLAN mode 0", [](const CJXQ4700SettingCommon &c) { return c.getTagVlanModeTable(0); },
        QStringLiteral("ハイブリッドポート"));
    row("shaping 9", [](const CJXQ4700SettingCommon &c) { return c.getShapingTable(9); }, QStringLiteral("540Mbps"));
    row("remarking 1", [](const CJXQ4700SettingCommon &c) { return c.getRemarkingTable(1); },
        QStringLiteral("優先度4(最高優先度)"));
    row("speed 5", [](const CJXQ4700SettingCommon &c) { return c.getSpeedTable(5); },
        QStringLiteral("1000BASE-T全二重(1000-fdx)"));
    row("port mirroring 4", [](const CJXQ4700SettingCommon &c) { return c.getPortMirroringTable(4); },
        QStringLiteral("送信, 受信"));
    row("radio 1 2", [](const CJXQ4700SettingCommon &c) { return c.getSelectRadiobuttonTable(1, 2); },
        QStringLiteral("ポートを自動シャットダウンして自動解除する"));
    // Set 1 has a gap at index 1, although index 2 holds a text. The gap gives an empty text
    // without a debug line.
    row("radio 1 1 empty position", [](const CJXQ4700SettingCommon &c) { return c.getSelectRadiobuttonTable(1, 1); },
        QString());
    // An index past the end of a known set is also silent. By contrast set 4, which is not
    // registered at all, writes a line in unregisteredKeys_data.
    row("radio 3 index 3 beyond the row", [](const CJXQ4700SettingCommon &c) { return c.getSelectRadiobuttonTable(3, 3); },
        QString());
    row("LED mode 1", [](const CJXQ4700SettingCommon &c) { return c.getLedBrihtnessModeString(1); }, QStringLiteral("OFFモード"));
    row("system use 1", [](const CJXQ4700SettingCommon &c) { return c.getSystemUseSettingString(1); }, QStringLiteral("使用する"));
    // The order is the reverse of what a flag would suggest: 0 stands for the enabled text.
    row("PoE supply 0 is enabled", [](const CJXQ4700SettingCommon &c) { return c.getPoESupplyModeString(0); },
        QStringLiteral("有効"));
    // Item 17 has no name of its own, but the indentation is still put in front: depth 2 times
    // four blanks gives eight blanks.
    row("port item 17 with indent: indentation only",
        [](const CJXQ4700SettingCommon &c) { return c.getItemNameTablePort(17, true, false); }, QStringLiteral("        "));
}

void TestSwitchSettingsTexts::exactTexts()
{
    QFETCH(Getter, getter);
    QFETCH(QString, expected);
    const CJXQ4700SettingCommon common(nullptr);
    // Registered keys, the empty ones included, write no debug line.
    MissLines misses;
    // The counter must already be running when the getter is called, hence the order of these two
    // statements.
    const QString text = getter(common);
    QCOMPARE(MissLines::count(), 0);
    QCOMPARE(text, expected);
    // QCOMPARE treats a null and an empty QString as equal, so the rows that expect QString()
    // would pass with either. This line adds the stricter rule that a getter returns an empty text
    // and never a null one for these keys.
    QVERIFY(!text.isNull());
    QCOMPARE(common.parent(), nullptr);
}

// Rows for keys just outside the tables, for instance message 31 after the last registered key 30,
// or -1 below the first. Each row carries the full debug line, which names the getter and the key.
void TestSwitchSettingsTexts::unregisteredKeys_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("debugLine");

    QTest::newRow("message 31") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getMessageTable(SETTING_MESSAGE_E(31));
    }) << QString() << QByteArray("[getMessageTable]No Regist String : 31");
    QTest::newRow("message -1") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getMessageTable(SETTING_MESSAGE_E(-1));
    }) << QString() << QByteArray("[getMessageTable]No Regist String : -1");
    QTest::newRow("other 26") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getOtherStringTable(OTHER_STRING_TABLE_E(26));
    }) << QString() << QByteArray("[getOtherStringTable]No Regist String : 26");
    // With both flags true the indentation is one fixed unit of four blanks and does not depend on
    // the item, so it survives a failed name lookup.
    QTest::newRow("switch item 81 keeps the indentation") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(81, true, true);
    }) << QStringLiteral("    ") << QByteArray("[getItemNameTableSwitch]No Regist String : 81");
    // With the last flag false the indentation comes from the depth of the item. An unregistered
    // item has no depth, so nothing at all is left.
    QTest::newRow("switch item 81 by depth has none") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(81, true, false);
    }) << QString() << QByteArray("[getItemNameTableSwitch]No Regist String : 81");
    QTest::newRow("port item 87") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTablePort(87, false, false);
    }) << QString() << QByteArray("[getItemNameTablePort]No Regist String : 87");
    QTest::newRow("JXQ4610 port item -1") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTablePort_JXQ4610(-1, false, false);
    }) << QString() << QByteArray("[getItemNameTablePort_JXQ4610]No Regist String : -1");
    QTest::newRow("switch button 81") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getButtonNameTableSwitch(81);
    }) << QString() << QByteArray("[getButtonNameTableSwitch]No Regist String : 81");
    QTest::newRow("header 4") << Getter([](const CJXQ4700SettingCommon &c) { return c.getHeaderNameTable(4); })
                              << QString() << QByteArray("[getHeaderNameTable]No Regist String : 4");
    // The arguments are the item and then the port. Only the item, 2, appears in the debug line;
    // port 3 does not.
    QTest::newRow("explanation of item 2") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getPortSettingExplanString(2, 3);
    }) << QString() << QByteArray("[getPortSettingExplanString]No Regist String : 2");
    // This getter has two keys and its debug line reports both, set first and then the index
    // within the set.
    QTest::newRow("radio set 4") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getSelectRadiobuttonTable(4, 0);
    }) << QString() << QByteArray("[getSelectRadiobuttonTable]No Regist String : index1:4  index2:0");
    QTest::newRow("shaping 10") << Getter([](const CJXQ4700SettingCommon &c) { return c.getShapingTable(10); })
                                << QString() << QByteArray("[getShapingTable]No Regist String : 10");
    QTest::newRow("receive counter 26") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getRxFrameCounterTable(26);
    }) << QString() << QByteArray("[getRxFrameCounterTable]No Regist String : 26");
    QTest::newRow("transmit counter 21") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getTxFrameCounterTable(21);
    }) << QString() << QByteArray("[getTxFrameCounterTable]No Regist String : 21");
    // Directions run from 0 to 2, so 3 is the first value past them.
    QTest::newRow("mirroring 3") << Getter([](const CJXQ4700SettingCommon &c) { return c.getMirroringString(3); })
                                 << QString() << QByteArray("[getMirroringString]No Regist String : 3");
    QTest::newRow("mirroring 103") << Getter([](const CJXQ4700SettingCommon &c) { return c.getMirroringString(103); })
                                   << QString() << QByteArray("[getMirroringString]No Regist String : 103");
    QTest::newRow("PoE supply 2") << Getter([](const CJXQ4700SettingCommon &c) { return c.getPoESupplyModeString(2); })
                                  << QString() << QByteArray("[getPoESupplyModeString]No Regist String : 2");
}

void TestSwitchSettingsTexts::unregisteredKeys()
{
    QFETCH(Getter, getter);
    QFETCH(QByteArray, debugLine);
    const CJXQ4700SettingCommon common(nullptr);
    // This does two things: it keeps the line out of the log, and it makes the test fail if the
    // line is not written. It has to come before the call that writes the line.
    QTest::ignoreMessage(QtDebugMsg, debugLine.constData());
    const QString text = getter(common);
    // QTEST fetches the "expected" column itself, which is why there is no QFETCH for it above.
    QTEST(text, "expected");
    QVERIFY(!text.isNull());
}

// The two flags give three cases. Without indent there are no blanks; with both flags set there is
// one unit of four; with indent alone there are four blanks for each level of the item's depth.
// Switch item 9 has depth 2 and so gets 8 blanks.
void TestSwitchSettingsTexts::itemNameIndentation_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<QString>("name");

    QTest::newRow("switch 5 once") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(5, true, true);
    }) << 4 << QStringLiteral("ループ検出機能");
    QTest::newRow("switch 5 by depth 1") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(5, true, false);
    }) << 4 << QStringLiteral("ループ検出機能");
    QTest::newRow("switch 9 by depth 2") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(9, true, false);
    }) << 8 << QStringLiteral("動作モード");
    // Items 8 and 9 show why the last flag matters. By depth, item 8 gets no blanks at all, while
    // the next row asks for the fixed unit and gets four.
    QTest::newRow("switch 8 depth 0") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(8, true, false);
    }) << 0 << QStringLiteral("ポートミラーリング機能");
    QTest::newRow("switch 8 once") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(8, true, true);
    }) << 4 << QStringLiteral("ポートミラーリング機能");
    // The first flag decides: when it is false the second has no effect, even for an item of depth
    // 2.
    QTest::newRow("switch 9 without indent") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTableSwitch(9, false, true);
    }) << 0 << QStringLiteral("動作モード");
    QTest::newRow("port 13 depth 0") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTablePort(13, true, false);
    }) << 0 << QStringLiteral("タグVLAN");
    QTest::newRow("JXQ4610 port 86 depth 1") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTablePort_JXQ4610(86, true, false);
    }) << 4 << QStringLiteral("PoE給電");
    QTest::newRow("port 15 depth 2") << Getter([](const CJXQ4700SettingCommon &c) {
        return c.getItemNameTablePort(15, true, false);
    }) << 8 << QStringLiteral("アクセスVLAN ID");
}

void TestSwitchSettingsTexts::itemNameIndentation()
{
    QFETCH(Getter, getter);
    QFETCH(int, blanks);
    QFETCH(QString, name);
    const CJXQ4700SettingCommon common;
    QCOMPARE(getter(common), QString(blanks, QLatin1Char(' ')) + name);
}

void TestSwitchSettingsTexts::portFamiliesDifferOnlyInItem7()
{
    const CJXQ4700SettingCommon common;
    for (int id = 0; id <= 86; ++id) {
        // Asking for the indentation by depth makes this compare the depths as well as the names
        // of the two tables.
        const bool same = common.getItemNameTablePort(id, true, false)
            == common.getItemNameTablePort_JXQ4610(id, true, false);
        // One condition covers both directions: items other than 7 must be equal, and item 7 must
        // differ. The item number is given as the message because a failure inside a loop would
        // not show which pass it came from.
        QVERIFY2(same == (id != 7), QByteArray::number(id).constData());
    }
}

void TestSwitchSettingsTexts::everyGridRowHasANameAndAButtonText()
{
    const CJXQ4700SettingCommon common;
    // One counter covers both loops below. It is read only at the end, so a miss from any of the
    // four getters fails the test.
    MissLines misses;
    int named = 0;
    for (int id = 0; id <= 80; ++id) {
        named += common.getItemNameTableSwitch(id, false, false).isEmpty() ? 0 : 1;
        // The result is dropped on purpose. Many rows have no button text, so the call is made
        // only to have a missing registration counted.
        common.getButtonNameTableSwitch(id);
    }
    // Items 0 to 80 are 81 rows, and on the switch grid each of them must have a name.
    QCOMPARE(named, 81);
    named = 0;
    int buttons = 0;
    for (int id = 0; id <= 86; ++id) {
        named += common.getItemNameTablePort(id, false, false).isEmpty() ? 0 : 1;
        buttons += common.getButtonNameTablePort(id).isEmpty() ? 0 : 1;
    }
    // 32 + 23 + 4 + 4 continuation rows carry no name.
    QCOMPARE(named, 87 - 63);
    // Only nine port rows carry a button text, items 13, 49 and 85 among them. The other rows must
    // be registered with an empty text, which the miss count below confirms.
    QCOMPARE(buttons, 9);
    QCOMPARE(MissLines::count(), 0);
}

void TestSwitchSettingsTexts::portExplanationHasThreeLines()
{
    const CJXQ4700SettingCommon common;
    const QString text = common.getPortSettingExplanString(14, 3);
    // Two line feeds make three lines, since the text does not end in one, as the endsWith check
    // below shows.
    QCOMPARE(text.count(QLatin1Char('\n')), 2);
    QVERIFY(text.startsWith(QStringLiteral("ポート3のタグVLANを設定します。\n")));
    QVERIFY(text.endsWith(QStringLiteral("設定メニューから開くことができます。")));
    // Items 1 and 86 have a single sentence. As before, the first argument picks the item and the
    // second the port number put into the text.
    QCOMPARE(common.getPortSettingExplanString(1, 12), QStringLiteral("ポート12の基本機能を設定します。"));
    QCOMPARE(common.getPortSettingExplanString(86, 7), QStringLiteral("ポート7のPoE給電を設定します。"));
}

// Reads the same text from the same object before, during and after the translator is installed. A
// text stored when the object was made, or kept from the first call, would fail one of these
// steps.
void TestSwitchSettingsTexts::textsAreTranslatedAtEachCall()
{
    const CJXQ4700SettingCommon common;
    QCOMPARE(common.getOtherStringTable(OTHER_STRING_READING), QStringLiteral("取得中"));
    MarkingTranslator translator;
    translator.texts.insert(QStringLiteral("取得中"), QStringLiteral("Reading"));
    // The key is the unit of four blanks. Item 9 has depth 2, so the unit is used twice and ">>"
    // shows up as ">>>>" in front of the name.
    translator.texts.insert(QStringLiteral("    "), QStringLiteral(">>"));
    // The translator is a local object. Should a check below fail and leave the function early,
    // the QTranslator destructor takes it out of the application again.
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(common.getOtherStringTable(OTHER_STRING_READING), QStringLiteral("Reading"));
    // The item names' indentation unit is translated too.
    QCOMPARE(common.getItemNameTableSwitch(9, true, false), QStringLiteral(">>>>動作モード"));
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(common.getOtherStringTable(OTHER_STRING_READING), QStringLiteral("取得中"));
}

// The direction values appear in the texts as 1 for receiving, 2 for sending and 0 for both.
void TestSwitchSettingsTexts::mirroringText_data()
{
    QTest::addColumn<stMirroringAll>("record");
    QTest::addColumn<QString>("expected");

    // A count of 0 decides on its own: the entry for port 5 is ignored and the "not used" text
    // comes back.
    QTest::newRow("count 0 whatever the entries")
        << mirroring(0, {{5, {{1, 2}}}}) << QStringLiteral("使用しない");
    // The line feed and the four blanks follow the sniffer line even when no pair comes after
    // them, so the text ends in blanks.
    QTest::newRow("sniffer without pairs ends in the indent")
        << mirroring(1, {{5, {}}}) << QStringLiteral("スニファポート:5\n    ");
    // Pair (1, 2) gives port 1 sending, and pair (3, 0) gives port 3 in both directions. Pairs are
    // joined by a line feed and the indent, with nothing after the last one.
    QTest::newRow("sniffer 5 with two pairs")
        << mirroring(1, {{5, {{1, 2}, {3, 0}}}})
        << QStringLiteral("スニファポート:5\n    監視ポート:1\n    監視方向:送信\n    監視ポート:3\n    監視方向:送信, 受信");
    QTest::newRow("two entries joined by a line feed and the indent")
        << mirroring(2, {{5, {{1, 1}}}, {8, {{2, 0}}}})
        << QStringLiteral("スニファポート:5\n    監視ポート:1\n    監視方向:受信\n    "
                          "スニファポート:8\n    監視ポート:2\n    監視方向:送信, 受信");
    // Once the count is not 0 it plays no further part: the text is built from the list, and an
    // empty list gives an empty text. The row with -1 takes the same path.
    QTest::newRow("count without entries") << mirroring(1, {}) << QString();
    QTest::newRow("not read yet follows the list") << mirroring(-1, {}) << QString();
}

void TestSwitchSettingsTexts::mirroringText()
{
    QFETCH(stMirroringAll, record);
    const CJXQ4700SettingCommon common;
    QTEST(common.getMirroringAllSettingString(&record), "expected");
}

void TestSwitchSettingsTexts::mirroringTextFollowsTranslatedShortTexts()
{
    const CJXQ4700SettingCommon common;
    stMirroringAll record = mirroring(1, {{5, {{1, 7}}}});
    // A direction outside 0-2 gives its label with nothing after the colon.
    QTest::ignoreMessage(QtDebugMsg, "[getMirroringString]No Regist String : 7");
    QCOMPARE(common.getMirroringAllSettingString(&record),
             QStringLiteral("スニファポート:5\n    監視ポート:1\n    監視方向:"));
    // A null record gives an empty text and not a crash.
    QCOMPARE(common.getMirroringAllSettingString(nullptr), QString());

    MarkingTranslator translator;
    translator.texts.insert(QStringLiteral("\n"), QStringLiteral("|"));
    translator.texts.insert(QStringLiteral(":"), QStringLiteral("="));
    // "XX" must not turn up in the result. The indent looks the same as the translated unit of the
    // item names, but here it is a fixed text.
    translator.texts.insert(QStringLiteral("    "), QStringLiteral("XX"));
    QCoreApplication::installTranslator(&translator);
    record = mirroring(1, {{5, {{1, 2}}}});
    // The line feed and colon are the short texts; the indent is not translated.
    QCOMPARE(common.getMirroringAllSettingString(&record),
             QStringLiteral("スニファポート=5|    監視ポート=1|    監視方向=送信"));
    QCoreApplication::removeTranslator(&translator);
}

void TestSwitchSettingsTexts::mirroringCompare_data()
{
    QTest::addColumn<stMirroringAll>("first");
    QTest::addColumn<stMirroringAll>("second");
    QTest::addColumn<bool>("equal");

    // The reference record, with counts that agree with its lists. The unequal rows based on it
    // each change one thing, so a failure points at the rule that broke.
    const stMirroringAll base = mirroring(2, {{5, {{1, 2}, {3, 0}}}, {8, {{2, 1}}}});
    QTest::newRow("equal") << base << base << true;
    QTest::newRow("both unused") << mirroring(0, {}) << mirroring(0, {}) << true;
    // The same pairs in another order count as a different setting, because the comparison goes
    // position by position.
    QTest::newRow("pairs in another order")
        << base << mirroring(2, {{5, {{3, 0}, {1, 2}}}, {8, {{2, 1}}}}) << false;
    QTest::newRow("other direction") << base << mirroring(2, {{5, {{1, 1}, {3, 0}}}, {8, {{2, 1}}}}) << false;
    QTest::newRow("other sniffer port") << base << mirroring(2, {{6, {{1, 2}, {3, 0}}}, {8, {{2, 1}}}}) << false;
    // The lists are identical here and only mirrorCount differs, so the counts must be compared as
    // well as the lists.
    QTest::newRow("different counts") << mirroring(1, {{5, {}}}) << mirroring(2, {{5, {}}}) << false;
    // Records from a switch whose counts disagree with their lists: the lists decide,
    // and a shorter second list is never walked past its end.
    stMirroringAll shortList = base;
    // Only the list shrinks. The record still says two mirrors, just like base, so a comparison
    // that trusted the counts would read past the end of this list.
    shortList.mirrors.pop_back();
    QTest::newRow("second list shorter than its count") << base << shortList << false;
    QTest::newRow("first list shorter than its count") << shortList << base << false;
    stMirroringAll fewerPairs = base;
    // The same disagreement one level down: the first entry still counts two pairs but holds one.
    fewerPairs.mirrors.front().monitoredPorts.pop_back();
    QTest::newRow("second pairs shorter than their count") << base << fewerPairs << false;
    QTest::newRow("first pairs shorter than their count") << fewerPairs << base << false;
    stMirroringAll otherPairCount = base;
    // The reverse case: both pairs are still there and only the stored count is wrong.
    otherPairCount.mirrors.front().monitoredCount = 9;
    QTest::newRow("different pair count") << base << otherPairCount << false;
}

void TestSwitchSettingsTexts::mirroringCompare()
{
    QFETCH(stMirroringAll, first);
    QFETCH(stMirroringAll, second);
    QFETCH(bool, equal);
    const CJXQ4700SettingCommon common;
    QCOMPARE(common.compairMirroringSetData(&first, &second), equal);
    // The swapped call makes sure that the result does not depend on which record is the shorter
    // one.
    QCOMPARE(common.compairMirroringSetData(&second, &first), equal);
    // A missing record is never equal to an existing one, whichever side it is on.
    QVERIFY(!common.compairMirroringSetData(&first, nullptr));
    QVERIFY(!common.compairMirroringSetData(nullptr, &second));
}

void TestSwitchSettingsTexts::mirroringCopyIsIndependent()
{
    const CJXQ4700SettingCommon common;
    const stMirroringAll source = mirroring(2, {{5, {{1, 2}, {3, 0}}}, {8, {}}});
    // The target starts with more entries than the source, three against two, and with other
    // values. Entries left over from before the copy would show up in the comparison or the size
    // check.
    stMirroringAll copy = mirroring(3, {{1, {{2, 2}}}, {2, {}}, {3, {}}});
    common.copyMirroringSetData(&source, &copy);
    QVERIFY(common.compairMirroringSetData(&source, &copy));
    QCOMPARE(copy.mirrors.size(), size_t(2));

    // Changes a pair deep inside the copy. If the two records shared their lists, the source would
    // change too and still compare equal.
    copy.mirrors.front().monitoredPorts.front().second = 1;
    QVERIFY(!common.compairMirroringSetData(&source, &copy));
    QCOMPARE(source.mirrors.front().monitoredPorts.front().second, 2);

    // Copying a record onto itself keeps it.
    common.copyMirroringSetData(&copy, &copy);
    // A copy that emptied its target before reading the source would leave nothing here.
    QCOMPARE(copy.mirrors.size(), size_t(2));
    // A null source leaves the target as it was, so the count of 2 from the first copy must still
    // be there.
    common.copyMirroringSetData(nullptr, &copy);
    QCOMPARE(copy.mirrorCount, 2);
}

// QTEST_MAIN creates the application object on which the translators are installed. The moc file
// has to be included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSwitchSettingsTexts)
#include "tst_switchsettings_texts.moc"
