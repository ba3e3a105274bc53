// The message texts as a table: prefix and plain forms, resolved forms, port
// numbering, stack, slot and fan texts, watts, link speeds, the catalogue's
// notices and the display decision of the snapshot conditions.

#include "FakeEventContext.h"

#include "events/EventMessageText.h"

#include "catalog/CAddDeviceInfoManager.h"

#include <QTranslator>
#include <QtTest>

using Ports = QList<quint32>;
Q_DECLARE_METATYPE(Ports)

namespace {

// The first argument of Mac is the last byte of the address and the optional second one is the
// first byte, 02 if left out. Mac(0x21, 0x04) appears in the texts as 04:00:00:00:00:21.
const QByteArray kSwitch = Mac(0x0a);
const QByteArray kStacked = Mac(0x0c);
const QByteArray kTerminal = Mac(0x21, 0x04);
const QByteArray kAgent = Mac(0x0d);
const QByteArray kDante = Mac(0x0e);
// Address and label of kSwitch as they open most of its messages. The "core" part has to match the
// label given to that device in initTestCase.
const QString kPrefix = QStringLiteral("[02:00:00:00:00:0a] core:");

// One record's fields as the texts read them.
struct Rec {
    quint32 number = 0;
    // The default parent is the plain switch, so a row that does not set one expects kPrefix,
    // unless its text has no prefix at all.
    QByteArray parent = kSwitch;
    Ports ports;
    CCorrectRouteInfo route;
    quint32 queue = 0;
    QString free;
    quint32 supply = 0;
    QByteArray child;
    QString childIp;
    quint32 maxSupply = 0;
    quint32 status = 0;
};

} // namespace

// The macro specialises a Qt template, so it stands outside the anonymous namespace that holds the
// type.
Q_DECLARE_METATYPE(Rec)

class TestEventTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void numbersWithoutTextLeaveTheMessage_data();
    void numbersWithoutTextLeaveTheMessage();
    void snapshotDisplayDecision_data();
    void snapshotDisplayDecision();
    void powerFigures();
    void derivedParts();
    void recordFormsFeedTheirFields();
    void englishTranslation();

private:
    FakeEventContext m_context;
};

// Runs once before the tests and fills the context that they share. Tests needing other device
// settings build a context of their own, so this one stays as set up here.
void TestEventTexts::initTestCase()
{
    FakeDevice sw;
    sw.modelType = 0;
    sw.messageLabel = QStringLiteral("core");
    // The model selects the maximum supply and the guard band in the catalogue, which powerFigures
    // compares with.
    sw.modelNameType = MODELNAME_JXQ4710P_10G;
    // Port 3 has a status with a known speed, port 4 one without, and port 9 is left out on
    // purpose: the three link up rows need exactly these cases.
    sw.linkStatus.insert(3, 6);
    sw.linkStatus.insert(4, 8);
    m_context.SetDevice(kSwitch, sw);
    // A copy with the same label and links, so a port written differently for this device can only
    // come from the stacked flag.
    FakeDevice stacked = sw;
    stacked.stacked = true;
    m_context.SetDevice(kStacked, stacked);
    FakeDevice terminal;
    terminal.modelType = 4;
    terminal.modelLabel = QStringLiteral("mixer");
    // A decoy: if the prefix took this label for a terminal, the expected "mixer" would be
    // missing.
    terminal.messageLabel = QStringLiteral("not used for a terminal");
    m_context.SetDevice(kTerminal, terminal);
    FakeDevice dante;
    dante.modelType = 1;
    // The tree label and the message label differ so that the word clock row can tell which of
    // them was used.
    dante.treeLabel = QStringLiteral("Stagebox (AVIO-1)");
    dante.messageLabel = QStringLiteral("AVIO");
    m_context.SetDevice(kDante, dante);
    FakeDevice agent;
    agent.modelType = 3;
    // No label is set for this device, which leaves the model name as the fallback for its device
    // name.
    agent.modelName = QStringLiteral("JXQ4600");
    m_context.SetDevice(kAgent, agent);
}

void TestEventTexts::texts_data()
{
    QTest::addColumn<Rec>("rec");
    QTest::addColumn<QString>("expected");
    Rec r;

    // Rows that start with a fresh Rec stand alone. The others keep the fields of the row before
    // and change only what is assigned, so moving or inserting a row can alter the ones after it.
    r = Rec{}; r.number = 1; r.ports = {3};
    QTest::newRow("fan stopped") << r << kPrefix + "コルヴァンスイッチのファンが停止しています。";
    // The number stays 1. The emptied port list is what turns the message into its resolved form.
    r.ports = {};
    QTest::newRow("fan resolved") << r << kPrefix + "コルヴァンスイッチのファン停止が解消されました。";
    // Ports appear in the order of the record, 7 before 3; the text does not sort them.
    r = Rec{}; r.number = 2; r.ports = {7, 3};
    QTest::newRow("loop lists every port") << r << kPrefix + "コルヴァンスイッチのポート(7,3)でループが発生しています。";
    // On a stacked switch a port is written as unit and port, with units 200 apart: 203 is one
    // full step plus 3, so 2.3, and 5 lies in the first unit, so 1.5.
    r.parent = kStacked; r.ports = {203, 5};
    QTest::newRow("loop in stack numbering")
        << r << "[02:00:00:00:00:0c] core:コルヴァンスイッチのポート(2.3,1.5)でループが発生しています。";
    r = Rec{}; r.number = 2;
    QTest::newRow("loop resolved") << r << kPrefix + "コルヴァンスイッチのループが解消されました。";
    // Unlike the loop text, this one names only the first port, so 5 does not appear.
    r = Rec{}; r.number = 11; r.ports = {2, 5};
    QTest::newRow("over-current shows the first port")
        << r << kPrefix + "コルヴァンスイッチのポート(2)で過電流が生じたため、給電が停止しました。";
    // Once resolved, the port list is empty and can no longer name the port, so the number comes
    // from the free string.
    r.ports = {}; r.free = "5";
    QTest::newRow("over-current resolved shows the free string")
        << r << kPrefix + "コルヴァンスイッチのポート(5)の給電停止が解消されました。";
    r.number = 12;
    QTest::newRow("over-supply resolved") << r << kPrefix + "コルヴァンスイッチのポート(5)の給電停止が解消されました。";
    // The list is not empty, but the message concerns the switch as a whole and its port 0 is not
    // shown.
    r = Rec{}; r.number = 18; r.ports = {0};
    QTest::newRow("controller over supply")
        << r << kPrefix + "コルヴァンスイッチの供給電力が最大給電能力を超えています。";
    // Two steps of 200 plus 9 give the third unit, so 409 reads 3.9 and not 4.9.
    r = Rec{}; r.number = 66; r.parent = kStacked; r.ports = {409};
    QTest::newRow("class 8 on a stack member")
        << r << "[02:00:00:00:00:0c] core:コルヴァンスイッチのポート(3.9)でClass8の機器に給電を開始しました。";
    r = Rec{}; r.number = 21; r.ports = {3};
    QTest::newRow("link up at 1000Mbps")
        << r << kPrefix + "コルヴァンスイッチのポート(3)がリンクアップした, 通信速度は(1000Mbps)";
    // Status 8 has no speed text. The sentence is still written, with empty brackets.
    r.ports = {4};
    QTest::newRow("link up, status without a speed")
        << r << kPrefix + "コルヴァンスイッチのポート(4)がリンクアップした, 通信速度は()";
    r.ports = {9};
    QTest::newRow("link up, port without a record")
        << r << kPrefix + "コルヴァンスイッチのポート(9)がリンクアップした, 通信速度は()";
    // Two devices take part: the prefix comes from the parent switch, while the device to be
    // connected and its port 6 come from the route.
    r = Rec{}; r.number = 24; r.route = CCorrectRouteInfo(kTerminal, 6);
    QTest::newRow("port mismatch")
        << r << kPrefix + "接続ポートの異なる機器があります。[04:00:00:00:00:21] mixer をポート6に接続してください。";
    r.number = 25;
    QTest::newRow("model mismatch")
        << r << kPrefix + "接続機器の異なるポートがあります。ポート6に [04:00:00:00:00:21] mixerを接続してください。";
    // An empty route leaves both the address and the label blank, hence the empty brackets
    // followed by two spaces.
    r.number = 26; r.route = CCorrectRouteInfo();
    QTest::newRow("unknown device with an empty route")
        << r << kPrefix + "登録されていない機器 []  が接続されています。";
    r = Rec{}; r.number = 28; r.parent = kSwitch;
    QTest::newRow("snapshot file alone even with a parent") << r << QStringLiteral("スナップショットを作成してください。");
    r = Rec{}; r.number = 40; r.parent = kDante;
    QTest::newRow("word clock names the tree label") << r << QStringLiteral("<Stagebox (AVIO-1)> のワードクロックがUnlockになりました。");
    r.parent = kAgent; r.number = 44;
    QTest::newRow("device name falls back to the model name") << r << QStringLiteral("<JXQ4600> のPrimaryポートがリンクアップしました。");
    // No device is registered for this parent, so the name cannot be looked up and is taken from
    // the free string.
    r = Rec{}; r.number = 46; r.parent = QByteArray(6, '\0'); r.free = "AVIO-2";
    QTest::newRow("safe mode names the free string") << r << QStringLiteral("<AVIO-2> のDanteモジュールがSafeモードで起動しています。");
    r = Rec{}; r.number = 51; r.ports = {12}; r.queue = 3;
    QTest::newRow("QoS with its queue")
        << r << kPrefix + "コルヴァンスイッチのポート(12)の送信負荷が上限に達しました。(QoS送信キュー:3)";
    // Parent and child are the same terminal here. The label belongs to the prefix; the child is
    // shown by its IP address and hardware address only.
    r = Rec{}; r.number = 56; r.parent = kTerminal; r.child = kTerminal; r.childIp = "192.0.2.7";
    QTest::newRow("terminal prefix uses the user label")
        << r << "[04:00:00:00:00:21] mixer:192.0.2.7 (04:00:00:00:00:21) の生存が確認できません。";
    // This parent is not in the context, so it has no label, but the address and the colon stay.
    // The child fields are carried over from the row before.
    r.parent = Mac(0x55, 0x08); r.number = 59;
    QTest::newRow("no label leaves a blank before the colon")
        << r << "[08:00:00:00:00:55] :192.0.2.7 (04:00:00:00:00:21) へのPoE給電を開始しました。";
    r = Rec{}; r.number = 61; r.parent = QByteArray();
    QTest::newRow("history invalid") << r << QStringLiteral("Historyファイルが不正です。Historyファイルを破棄しました。");
    r = Rec{}; r.number = 67; r.ports = {5}; r.child = Mac(0x99, 0x0a);
    QTest::newRow("other manager at a port")
        << r << kPrefix + "このPC以外のVRMPマネージャー(0a:00:00:00:00:99)がポート(5)で検出されました。同一ネットワーク内で使用できるVRMPマネージャーは1台のみです。";
    // Here the end of the condition has a number of its own. The port list still holds 5, unlike
    // the loop and over-current messages, which resolve by an empty list.
    r.number = 68;
    QTest::newRow("other manager gone")
        << r << kPrefix + "ポート(5)で検出されたVRMPマネージャー(0a:00:00:00:00:99)との重複が解消されました。";
    r = Rec{}; r.number = 0x1000000A; r.parent = kStacked; r.ports = {201};
    QTest::newRow("stack port down") << r << "[02:00:00:00:00:0c] core:コルヴァンスイッチのスタックポート(2.1)がリンクダウンしました。";
    // For this number the other manager's address is the parent, not the child as in 67, and the
    // message carries no switch prefix.
    r = Rec{}; r.number = 0x1000000C; r.parent = Mac(0x77, 0x0a); r.ports = {1};
    QTest::newRow("search requests of another manager")
        << r << QStringLiteral("このPC以外のVRMPマネージャー(0a:00:00:00:00:77)が検出されました。同一ネットワーク内で使用できるVRMPマネージャーは1台のみです。");
    // The status packs two values: thousands are the stack unit, and the rest is the slot counted
    // from 0. For 2001 that is unit 2 and rest 1, shown as slot 2.2.
    r = Rec{}; r.number = 0x20150000; r.status = 2001;
    QTest::newRow("slot text with unit")
        << r << kPrefix + "コルヴァンスイッチの電源ユニット(スロット:2.2)で入力側の電流電圧の警告が発生しました。";
    // Unit 0 means no stack, so only the slot is written, and rest 0 becomes slot 1.
    r.status = 0;
    QTest::newRow("slot text without unit")
        << r << kPrefix + "コルヴァンスイッチの電源ユニット(スロット:1)で入力側の電流電圧の警告が発生しました。";
    r = Rec{}; r.number = 0x201D0001; r.status = 1;
    QTest::newRow("power unit removed") << r << kPrefix + "コルヴァンスイッチのスロット:2から電源ユニットが抜去されました。";
    r = Rec{}; r.number = 0x20030000; r.status = 3;
    QTest::newRow("fan number without stack") << r << kPrefix + "コルヴァンスイッチのファン(FAN4)が停止しています。";
    // A rest of 3 gives FAN4 above, but a rest of 5 gives FAN2 here, so the fan number is not
    // simply the rest plus one throughout.
    r.number = 0x20030001; r.status = 2005;
    QTest::newRow("fan number with stack") << r << kPrefix + "コルヴァンスイッチ(スタックID:2)のファン(FAN2)が復旧しました。";
    // 1000 is the smallest status that names a stack. The next row, 999, lies just below it and
    // drops the stack text.
    r = Rec{}; r.number = 0x200A0000; r.status = 1000;
    QTest::newRow("stack id 1") << r << kPrefix + "コルヴァンスイッチ(スタックID:1)の本体温度が閾値を超えています。";
    r.status = 999;
    QTest::newRow("below 1000 no stack text") << r << kPrefix + "コルヴァンスイッチの本体温度が閾値を超えています。";
    r = Rec{}; r.number = 0x20100001;
    QTest::newRow("forced stop released") << r << kPrefix + "コルヴァンスイッチの給電強制停止を解除しました。";
}

void TestEventTexts::texts()
{
    QFETCH(Rec, rec);
    QFETCH(QString, expected);
    // The old content must be replaced as a whole; a text appended to it would fail the
    // comparison.
    QString message = QStringLiteral("stale");
    const bool shown = ConvertEventMessage(m_context, message, rec.number, rec.parent, rec.ports, rec.route, rec.queue,
                                           rec.free, rec.supply, rec.child, rec.childIp, rec.maxSupply, rec.status);
    QCOMPARE(message, expected);
    // The return value is the decision to display, not a sign that a text was written. Only 24 to
    // 27 may return false, as their display depends on the device in the route.
    QVERIFY(shown || (rec.number >= 24 && rec.number <= 27));
}

void TestEventTexts::numbersWithoutTextLeaveTheMessage_data()
{
    QTest::addColumn<quint32>("number");
    QTest::addColumn<quint32>("supply");
    // These lie in gaps or just outside the ranges of numbers with a text. They include
    // 0x20140001, whose raised form exists while the cleared one does not.
    for (quint32 n : {0u, 55u, 62u, 69u, 0x10000001u, 0x10000009u, 0x1000000Eu, 0x20000001u, 0x20140001u, 0x202B0000u})
        QTest::newRow(qPrintable(QString::number(n, 16))) << n << 0u;
    // For 54 the supply level chooses the text: 1 is the exceeded form and 0 the fallen-below
    // form. Level 2 has neither.
    QTest::newRow("54 with supply level 2") << 54u << 2u;
}

void TestEventTexts::numbersWithoutTextLeaveTheMessage()
{
    QFETCH(quint32, number);
    QFETCH(quint32, supply);
    QString message = QStringLiteral("as before");
    // A number without a text still returns true, so a caller cannot tell from the result that the
    // message was left alone.
    QVERIFY(ConvertEventMessage(m_context, message, number, kSwitch, Ports{1}, CCorrectRouteInfo(), 0, QString(),
                                supply, QByteArray(), QString(), 0, 0));
    QCOMPARE(message, QStringLiteral("as before"));
}

void TestEventTexts::snapshotDisplayDecision_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("compTarget");
    QTest::addColumn<bool>("snapshotEnable");
    QTest::addColumn<bool>("shown");
    // The agent and the managed switch are shown with both flags off, so neither flag is needed
    // for them.
    QTest::newRow("agent, setting off") << kAgent << false << false << true;
    QTest::newRow("managed switch") << kSwitch << false << false << true;
    // The snapshot flag of the device alone is not enough: with the setting off, a terminal stays
    // hidden even though it is enabled. The next two rows show that both must be on.
    QTest::newRow("terminal, setting off") << kTerminal << false << true << false;
    QTest::newRow("terminal in the snapshot, setting on") << kTerminal << true << true << true;
    QTest::newRow("terminal out of the snapshot, setting on") << kTerminal << true << false << false;
    QTest::newRow("Dante device, setting off") << kDante << false << true << false;
}

void TestEventTexts::snapshotDisplayDecision()
{
    QFETCH(QByteArray, device);
    QFETCH(bool, compTarget);
    QFETCH(bool, snapshotEnable);
    QFETCH(bool, shown);
    // A context for this row alone: the setting and the device flags vary from row to row and must
    // not leak into the shared one.
    FakeEventContext context;
    FakeDevice d;
    d.modelType = device == kAgent ? 3 : device == kSwitch ? 0 : device == kDante ? 1 : 4;
    d.snapshotEnable = snapshotEnable;
    context.SetDevice(device, d);
    context.compTargetDevice = compTarget;
    // The parent is kSwitch throughout while the route names the device under test, so the
    // decision has to follow the route and not the parent.
    for (quint32 number = 24; number <= 27; ++number) {
        QString message;
        QCOMPARE(ConvertEventMessage(context, message, number, kSwitch, Ports{1}, CCorrectRouteInfo(device, 2), 0,
                                     QString(), 0, QByteArray(), QString(), 0, 0),
                 shown);
        QVERIFY(!message.isEmpty()); // the text is written whatever the decision
    }
    // The helper must give the same answer by itself as the conversion does for the four numbers
    // above.
    QCOMPARE(IsDispNotifyMessage(context, device), shown);
}

void TestEventTexts::powerFigures()
{
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    // Expected texts are built from the catalogue's own figures, so the test does not repeat them
    // and follows a change of the catalogue.
    const double maxSupply = double(catalogue->getSupplyMaxValue(MODELNAME_JXQ4710P_10G));
    const double guard = double(catalogue->getGuardSupplyValue(MODELNAME_JXQ4710P_10G));
    // A model unknown to the catalogue could make both sides agree on a meaningless 0, so a real
    // figure is required first.
    QVERIFY(maxSupply > 0);
    QString message;
    // For 60 the maximum supply level, the last argument but one, picks the text: 1 here means
    // exceeded, 0 in the next call means fallen below.
    ConvertEventMessage(m_context, message, 60, kSwitch, Ports{0}, CCorrectRouteInfo(), 0, QString(), 0, QByteArray(),
                        QString(), 1, 0);
    QCOMPARE(message, kPrefix
                 + QStringLiteral("供給する可能性がある電力量が%1Wを超えました。状況によってPoE給電できなくなる機器があります。")
                       .arg(EventWattText(maxSupply)));
    ConvertEventMessage(m_context, message, 60, kSwitch, Ports{0}, CCorrectRouteInfo(), 0, QString(), 0, QByteArray(),
                        QString(), 0, 0);
    QCOMPARE(message, kPrefix + QStringLiteral("供給する可能性がある電力量が%1Wを下回りました。").arg(EventWattText(maxSupply)));
    // For 54 it is the supply level that decides, here 1. This switch has no guard band of its
    // own, so the catalogue's figure is shown.
    ConvertEventMessage(m_context, message, 54, kSwitch, Ports{0}, CCorrectRouteInfo(), 0, QString(), 1, QByteArray(),
                        QString(), 0, 0);
    QCOMPARE(message, kPrefix + QStringLiteral("供給電力量がガードバンド(%1W)を超えました。").arg(EventWattText(guard)));

    // A guard band read from the switch counts down from the maximum supply.
    FakeEventContext context;
    FakeDevice sw;
    sw.modelType = 0;
    sw.modelNameType = MODELNAME_JXQ4710P_10G;
    sw.hasGuardBand = true;
    // The value is a distance from the maximum, not the threshold itself: a maximum of 100 would
    // give 87.5 in the text.
    sw.guardBand = 12.5;
    context.SetDevice(kSwitch, sw);
    ConvertEventMessage(context, message, 54, kSwitch, Ports{0}, CCorrectRouteInfo(), 0, QString(), 0, QByteArray(),
                        QString(), 0, 0);
    // No label was set for this switch, so a blank stands before the colon instead of "core".
    QCOMPARE(message, QStringLiteral("[02:00:00:00:00:0a] :供給電力量がガードバンド(%1W)を下回りました。")
                          .arg(EventWattText(maxSupply - 12.5)));
}

void TestEventTexts::derivedParts()
{
    // Watts are written without trailing zeros and with six significant digits, so 123.456789 is
    // rounded to 123.457.
    QCOMPARE(EventWattText(70.0), QStringLiteral("70"));
    QCOMPARE(EventWattText(15.4), QStringLiteral("15.4"));
    QCOMPARE(EventWattText(123.456789), QStringLiteral("123.457"));
    QCOMPARE(EventStackText(999), QString());
    // The division by 1000 drops the rest: 3999 still belongs to stack 3.
    QCOMPARE(EventStackText(3999), QStringLiteral("(スタックID:3)"));
    QCOMPARE(EventSlotText(2001), QStringLiteral("スロット:2.2"));
    QCOMPARE(EventSlotText(0), QStringLiteral("スロット:1"));
    QCOMPARE(EventSlotText(1), QStringLiteral("スロット:2"));
    // Some speeds have two status values, such as 2 and 3 for 10Mbps. Values without a speed, here
    // 1 and 8, give an empty text and not an error.
    const QList<QPair<quint32, QString>> speeds = {{2, "10Mbps"},    {3, "10Mbps"},  {4, "100Mbps"}, {5, "100Mbps"},
                                                   {6, "1000Mbps"},  {7, "10Gbps"},  {9, "2.5Gbps"}, {10, "5Gbps"},
                                                   {13, "25Gbps"},   {16, "100Gbps"}, {1, ""},       {8, ""}};
    for (const auto &s : speeds)
        QCOMPARE(EventLinkSpeedText(s.first), s.second);
}

void TestEventTexts::recordFormsFeedTheirFields()
{
    // The notification form passes no free string and no supply levels.
    const CNetworkCautionInfo caution(QDateTime::currentDateTime(), 60, kSwitch, kSwitch, Ports{0},
                                      CCorrectRouteInfo(), true, Ports{}, 0);
    QString fromCaution;
    ConvertEventMessage(m_context, fromCaution, caution);
    // With no supply levels passed on, the maximum supply level counts as 0, so number 60 reads as
    // fallen below although the port list is not empty.
    QVERIFY(fromCaution.contains(QStringLiteral("を下回りました")));
    // The event form does pass its free string: with an empty port list, the "8" in the message
    // can be taken from there.
    const CNetworkEventInfo event(QDateTime::currentDateTime(), 11, kSwitch, kSwitch, Ports{}, CCorrectRouteInfo(), 0,
                                  QStringLiteral("8"), 8);
    QString fromEvent;
    ConvertEventMessage(m_context, fromEvent, event);
    QCOMPARE(fromEvent, kPrefix + QStringLiteral("コルヴァンスイッチのポート(8)の給電停止が解消されました。"));
}

// The English texts are found under the context and source texts used here.
void TestEventTexts::englishTranslation()
{
    QTranslator translator;
    // The environment variable must point to the directory with the translation file. If it is
    // unset, the path starts at the root directory and the load fails.
    QVERIFY(translator.load(qEnvironmentVariable("MESHLOOK_BIN_DIR") + QStringLiteral("/Meshlook_en.qm")));
    QCoreApplication::installTranslator(&translator);
    QString message;
    ConvertEventMessage(m_context, message, 0x20030000, kSwitch, Ports{}, CCorrectRouteInfo(), 0, QString(), 0,
                        QByteArray(), QString(), 0, 2005);
    // Each text is kept before the next call overwrites message. The comparisons wait until the
    // translator is removed, because a failing QCOMPARE leaves the function at once.
    const QString fan = message;
    ConvertEventMessage(m_context, message, 2, kSwitch, Ports{7, 3}, CCorrectRouteInfo(), 0, QString(), 0,
                        QByteArray(), QString(), 0, 0);
    const QString loop = message;
    ConvertEventMessage(m_context, message, 0x20150000, kSwitch, Ports{}, CCorrectRouteInfo(), 0, QString(), 0,
                        QByteArray(), QString(), 0, 2001);
    const QString slot = message;
    QCoreApplication::removeTranslator(&translator);
    // Only the sentence is translated; address and label in front stay the same, so kPrefix serves
    // for English too.
    QCOMPARE(fan, kPrefix + QStringLiteral("Korvane switch (stack ID: 2): fan (FAN2) has stopped."));
    QCOMPARE(loop, kPrefix + QStringLiteral("Korvane switch: a loop has occurred on port (7,3)."));
    QCOMPARE(slot, kPrefix + QStringLiteral("Korvane switch: an input current/voltage warning occurred in power supply unit (slot 2.2)."));
}

// An application object without a GUI is enough here: the translator needs one to be installed in,
// but no window is opened.
QTEST_GUILESS_MAIN(TestEventTexts)
#include "tst_events_texts.moc"
