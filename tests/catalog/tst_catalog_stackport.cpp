// Port numbers shown and typed: stacked switches by unit, switches that cannot be
// stacked by plain number, and the parse back, which takes no unit below 1 and no
// number outside 0 to 800.

#include <QtTest>

#include "support/FakeHost.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/QvzStackPortText.h"
#include "common/QvzSeams.h"

#include <QHash>

namespace {

// Device records by MAC, as the registry keeps them.
class Records : public IQvzModelRegistry
{
public:
    void Add(const QByteArray &mac, int modelNameType, quint32 stackMode)
    {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        StackInfo stack;
        stack.StackMode = stackMode;
        record.SetStackInfo(stack);
        m_records.insert(mac, record);
        m_types.insert(mac, modelNameType);
    }
    int GetModelNameType(const quint8 *mac) override
    {
        return GetModelNameType(QByteArray(reinterpret_cast<const char *>(mac), 6));
    }
    int GetModelNameType(const QByteArray &mac) override { return m_types.value(mac, 0); }
    int GetModelDataInfo(const QByteArray &mac, CModelDataInfo &info) override
    {
        if (m_records.contains(mac))
            info = m_records.value(mac);
        return 0;
    }
    int GetModelDetailInfo(const QByteArray &, CModelDetailInfo &) override { return 0; }
    int SetModelDetailInfo(const QByteArray &, const CModelDetailInfo &) override { return 0; }
    bool GetModelFwUpdateExec(const quint8 *) override { return false; }
    int SetModelFwUpdateExec(const quint8 *, bool) override { return 0; }
    int FwUpStatusUpdateRequest(int, StQvzRetWithSwitchResult, bool) override { return 0; }
    int SetModelStatusPortAll(const QByteArray &, const StatusPortAll *const[3]) override { return 0; }

private:
    QHash<QByteArray, CModelDataInfo> m_records;
    QHash<QByteArray, int> m_types;
};

const QByteArray kStacked = QByteArray::fromHex("00a0de000001");
const QByteArray kNotStackable = QByteArray::fromHex("00a0de000002"); // JXQ4700-8G
const QByteArray kStackable = QByteArray::fromHex("00a0de000003");    // JXQ4810-28GT, not stacked now
const QByteArray kUnknown = QByteArray::fromHex("00a0de0000ff");

} // namespace

class TestCatalogStackPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void displayText_data();
    void displayText();
    void parse_data();
    void parse();

private:
    FakeHost m_host;
    Records m_records;
};

void TestCatalogStackPort::initTestCase()
{
    m_records.Add(kStacked, MODELNAME_JXQ4810_28GT, 2);
    m_records.Add(kNotStackable, MODELNAME_JXQ4700_8G, 0);
    m_records.Add(kStackable, MODELNAME_JXQ4810_28GT, 1);
    m_host.registry = &m_records;
}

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
    QCOMPARE(QVZCMN_PortNumToStr(mac, port), text);
}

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
    QTest::newRow("a unit that would overflow") << "21474837.5" << false << 0u;
}

void TestCatalogStackPort::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, number);
    quint32 out = 4242;
    QCOMPARE(QVZCMN_PortStrToNum(text, &out), ok);
    QCOMPARE(out, ok ? number : 4242u);
}

QTEST_GUILESS_MAIN(TestCatalogStackPort)
#include "tst_catalog_stackport.moc"
