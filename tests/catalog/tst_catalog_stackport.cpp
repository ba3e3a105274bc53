// Stack port numbering: the per-unit port counts of a stack, running numbers mapped to
// stack numbers, the unit offsets of status-port-all blocks; and port numbers shown and
// typed: stacked switches by unit, switches that cannot be stacked by plain number, and
// the parse back, which takes no unit below 1 and no number outside 0 to 800.

#include <QtTest>

#include "support/FakeModelRegistry.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/QvzStackPortText.h"

namespace {

// The addresses are raw six-byte arrays, not hex text, and serve as the lookup keys for m_records.
const QByteArray kStacked = QByteArray::fromHex("00a0de000001");
const QByteArray kNotStackable = QByteArray::fromHex("00a0de000002"); // JXQ4700-8G
const QByteArray kStackable = QByteArray::fromHex("00a0de000003");    // JXQ4810-28GT, not stacked now
// initTestCase sets neither a model nor a record for this address, which is what makes it unknown
// in displayText.
const QByteArray kUnknown = QByteArray::fromHex("00a0de0000ff");

// Sets just the member list, the stack number and settings word 3, the three inputs that the
// portSizes rows vary. Everything else in the record keeps its default.
CModelDataInfo Stack(const QStringList &members, quint32 stackNo, quint32 word3)
{
    CModelDataInfo record;
    record.SetStackList(members);
    record.SetStackNo(stackNo);
    SettingInfo setting;
    setting.Words[3] = word3;
    record.SetSettingInfo(setting);
    return record;
}

} // namespace

// Qt Test calls a slot once for each row of its _data partner, so both names must stay in step.
// Only displayText reads m_records; the other tests work on plain values or on a record from
// Stack.
class TestCatalogStackPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void portSizes_data();
    void portSizes();
    void runningToStackNumber_data();
    void runningToStackNumber();
    void unitOffsets();
    void displayText_data();
    void displayText();
    void parse_data();
    void parse();

private:
    FakeModelRegistry m_records;
};

// Qt Test runs this once before the first test. The rows tie stack mode 2 to a switch that is
// stacked, 1 to one that could be but is not, and 0 to one that cannot be stacked.
void TestCatalogStackPort::initTestCase()
{
    const struct {
        QByteArray mac;
        int modelNameType;
        quint32 stackMode;
    } switches[] = {{kStacked, MODELNAME_JXQ4810_28GT, 2},
                    {kNotStackable, MODELNAME_JXQ4700_8G, 0},
                    {kStackable, MODELNAME_JXQ4810_28GT, 1}};
    for (const auto &sw : switches) {
        m_records.SetModel(sw.mac, sw.modelNameType);
        FakeModelRegistry::Record record;
        record.stackMode = sw.stackMode;
        m_records.SetRecord(sw.mac, record);
    }
}

// The ends are running sums of the sizes: sizes 26, 0, 26 give ends 26, 26, 52.
void TestCatalogStackPort::portSizes_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<quint32>("stackNo");
    QTest::addColumn<quint32>("word3");
    QTest::addColumn<QList<unsigned>>("sizes");
    QTest::addColumn<QList<unsigned>>("ends");
    const QString m28 = QStringLiteral("JXQ4810-28GT");
    // With stack number 1 and word 3 at 0, a 28-port unit counts 26 ports, its two stack ports
    // left out. With word 3 at 1 it counts 28, as it also does when the stack number is 0.
    QTest::newRow("two stacked units") << QStringList{m28, m28} << 1u << 0u << QList<unsigned>{26, 26}
                                       << QList<unsigned>{26, 52};
    QTest::newRow("stack ports counted") << QStringList{m28, m28} << 1u << 1u << QList<unsigned>{28, 28}
                                         << QList<unsigned>{28, 56};
    QTest::newRow("not stacked") << QStringList{m28} << 0u << 0u << QList<unsigned>{28} << QList<unsigned>{28};
    // An empty slot keeps its place with size 0 and repeats the previous end, so the units after
    // it keep their unit numbers.
    QTest::newRow("empty slots count nothing") << QStringList{m28, QStringLiteral("None"), m28} << 1u << 0u
                                               << QList<unsigned>{26, 0, 26} << QList<unsigned>{26, 26, 52};
    QTest::newRow("at most four units") << QStringList{m28, m28, m28, m28, m28} << 1u << 0u
                                        << QList<unsigned>{26, 26, 26, 26} << QList<unsigned>{26, 52, 78, 104};
    QTest::newRow("no members") << QStringList{} << 1u << 0u << QList<unsigned>{} << QList<unsigned>{};
}

void TestCatalogStackPort::portSizes()
{
    QFETCH(QStringList, members);
    QFETCH(quint32, stackNo);
    QFETCH(quint32, word3);
    QFETCH(QList<unsigned>, sizes);
    QFETCH(QList<unsigned>, ends);
    const CModelDataInfo record = Stack(members, stackNo, word3);
    // The lists start with a stray 99 so that a calculation that appends instead of replacing
    // fails, even in the row without members.
    QList<unsigned> s = {99};
    QList<unsigned> e = {99};
    QVZCMN_CalcPortSizeStack_MDI(&record, s, e);
    QCOMPARE(s, sizes);
    QCOMPARE(e, ends);
}

// A stack number is (unit - 1) * 200 plus the port within the unit. Running port 27 lies past end
// 26, so it is port 1 of unit 2: 200 + 1 = 201.
void TestCatalogStackPort::runningToStackNumber_data()
{
    QTest::addColumn<QList<unsigned>>("sizes");
    QTest::addColumn<QList<unsigned>>("ends");
    QTest::addColumn<unsigned>("running");
    QTest::addColumn<unsigned>("port");
    const QList<unsigned> s = {26, 26};
    const QList<unsigned> e = {26, 52};
    QTest::newRow("last port of unit 1") << s << e << 26u << 26u;
    QTest::newRow("first port of unit 2") << s << e << 27u << 201u;
    QTest::newRow("last port of unit 2") << s << e << 52u << 226u;
    // A running number that fits no unit comes back unchanged, and so does 0.
    QTest::newRow("beyond the last unit") << s << e << 53u << 53u;
    QTest::newRow("running port 0") << s << e << 0u << 0u;
    QTest::newRow("counted stack ports") << QList<unsigned>{28, 28} << QList<unsigned>{28, 56} << 29u << 201u;
    // Units 1 and 2 both end at 26, so running port 27 passes over the empty unit 2 and becomes
    // port 1 of unit 3: 400 + 1 = 401.
    QTest::newRow("an empty unit is skipped") << QList<unsigned>{26, 0, 26} << QList<unsigned>{26, 26, 52} << 27u
                                              << 401u;
    // With matching lists 30 would be port 4 of unit 2, or 204. Lists that do not match in length
    // leave the number as it is.
    QTest::newRow("lists of unequal length") << s << QList<unsigned>{26} << 30u << 30u;
    QTest::newRow("empty lists") << QList<unsigned>{} << QList<unsigned>{} << 30u << 30u;
}

void TestCatalogStackPort::runningToStackNumber()
{
    QFETCH(QList<unsigned>, sizes);
    QFETCH(QList<unsigned>, ends);
    QFETCH(unsigned, running);
    QFETCH(unsigned, port);
    QCOMPARE(QVZCMN_ChgPortNumStack(running, sizes, ends), port);
}

// The ids start at 2 for the first unit, so the offset is (id - 2) * 200. An id outside 2 to 5
// also gives 0, which a caller cannot tell from the first unit.
void TestCatalogStackPort::unitOffsets()
{
    QCOMPARE(GetStackPortNumOffset(2), 0u);
    QCOMPARE(GetStackPortNumOffset(3), 200u);
    QCOMPARE(GetStackPortNumOffset(5), 600u);
    for (int id : {0, 1, 6, -1})
        QCOMPARE(GetStackPortNumOffset(id), 0u);
}

// The unit is port / 200 + 1 and the rest is port % 200: 599 gives unit 3 and 199. A multiple of
// 200 therefore shows as port 0 of the next unit, as in "2.0".
void TestCatalogStackPort::displayText_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<quint32>("port");
    QTest::addColumn<QString>("text");
    QTest::newRow("stacked 5") << kStacked << 5u << "1.5";
    QTest::newRow("stacked 205") << kStacked << 205u << "2.5";
    QTest::newRow("stacked 599") << kStacked << 599u << "3.199";
    QTest::newRow("stacked 0") << kStacked << 0u << "1.0";
    QTest::newRow("stacked 200") << kStacked << 200u << "2.0";
    QTest::newRow("stacked 603 is unit 4") << kStacked << 603u << "4.3";
    QTest::newRow("not stackable 24") << kNotStackable << 24u << "24";
    // 200 is the last plain number for a switch that cannot be stacked; from 201 on the unit form
    // appears here too.
    QTest::newRow("not stackable 200") << kNotStackable << 200u << "200";
    QTest::newRow("not stackable 201") << kNotStackable << 201u << "2.1";
    QTest::newRow("stackable, not stacked: 24") << kStackable << 24u << "1.24";
    QTest::newRow("an unknown switch: 7") << kUnknown << 7u << "7";
}

void TestCatalogStackPort::displayText()
{
    QFETCH(QByteArray, mac);
    QFETCH(quint32, port);
    QFETCH(QString, text);
    QCOMPARE(QVZCMN_PortNumToStr(&m_records, mac, port), text);
}

// Text with a dot reads as (unit - 1) * 200 + port, so "4.200" is 600 + 200 = 800. The number in a
// failing row is a filler that parse() does not compare.
void TestCatalogStackPort::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("number");
    QTest::newRow("2.5") << "2.5" << true << 205u;
    QTest::newRow("12") << "12" << true << 12u;
    QTest::newRow("4.1") << "4.1" << true << 601u;
    QTest::newRow("1.0 is port 0") << "1.0" << true << 0u;
    QTest::newRow("4.200 is the last port") << "4.200" << true << 800u;
    QTest::newRow("800") << "800" << true << 800u;
    QTest::newRow("1.x") << "1.x" << false << 0u;
    QTest::newRow(".5") << ".5" << false << 0u;
    QTest::newRow("1.2.3") << "1.2.3" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("unit 0") << "0.5" << false << 0u;
    QTest::newRow("unit -1") << "-1.300" << false << 0u;
    QTest::newRow("beyond the fourth unit") << "5.1" << false << 0u;
    QTest::newRow("801") << "801" << false << 0u;
    QTest::newRow("negative") << "-3" << false << 0u;
    // The offset of this unit would be 21474836 * 200 = 4294967200, more than a signed 32-bit
    // integer holds, so a wrapped result must not pass the range check.
    QTest::newRow("a unit that would overflow") << "21474837.5" << false << 0u;
    QTest::newRow("leading zeros") << "007" << true << 7u;
    QTest::newRow("0") << "0" << true << 0u;
    QTest::newRow("a sign, as a number reads") << "+5" << true << 5u;
    QTest::newRow("8000") << "8000" << false << 0u;
    QTest::newRow("a letter") << "5a" << false << 0u;
}

void TestCatalogStackPort::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, number);
    // 4242 lies outside the valid range 0 to 800, so it shows whether a failed parse left the
    // output untouched.
    quint32 out = 4242;
    QCOMPARE(QVZCMN_PortStrToNum(text, &out), ok);
    QCOMPARE(out, ok ? number : 4242u);
    // The same text read in place inside a route, as the route sort reads it.
    const QString route = QStringLiteral("PC-3-") + text + QStringLiteral("-9");
    // Reset first, because a successful first parse has overwritten the marker value.
    out = 4242;
    // "PC-3-" is five characters long, so the view starts at the text and "-9" follows it
    // directly. The parser must stop at the view's length and not read on. The view does not own
    // its characters, so route has to outlive the call.
    QCOMPARE(QVZCMN_PortStrToNum(route.midRef(5, text.size()), &out), ok);
    QCOMPARE(out, ok ? number : 4242u);
}

QTEST_GUILESS_MAIN(TestCatalogStackPort)
#include "tst_catalog_stackport.moc"
