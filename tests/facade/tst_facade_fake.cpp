// The fake facade as the layers above reach it: through the interface pointer, a
// read answers what the test scripted for that device (and port), a write keeps what
// it wrote, a scripted failure wins, and an unknown switch stays silent. A few of the
// settings, transfer and lifecycle operations stand for the rest.

#include "support/FakeNetworkController.h"

#include <QtTest>

namespace {

// Only this address gets a device in init(). The one below is deliberately left unscripted, so a
// read for it shows how the fake treats a switch it does not know.
const QByteArray kSwitch = QByteArray::fromHex("00a0de000001");
const QByteArray kUnknown = QByteArray::fromHex("00a0de0000ff");

const unsigned char *Raw(const QByteArray &mac)
{
    return reinterpret_cast<const unsigned char *>(mac.constData());
}

} // namespace

// Scripting and inspection go through m_fake, the calls under test through m_facade, which points
// at the same object. All cases share that one fake, so init() has to put it back to a known state
// before each of them.
class TestFacadeFake : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsAnswerTheScriptedValue_data();
    void readsAnswerTheScriptedValue();
    void writesKeepTheirValue();
    void transfersAndLifecycle();

private:
    FakeNetworkController m_fake;
    IQvzNetworkController *m_facade = &m_fake;
};

// QtTest runs this before every test function and every data row. Clearing the call log matters as
// much as clearing the failures, because readsAnswerTheScriptedValue() compares the whole log with
// its own three calls.
void TestFacadeFake::init()
{
    m_fake.ClearFailures();
    m_fake.clearCalls();
    FakeNetworkController::Device device;
    // A key is the operation's name, then a colon and the port if there is one, then a comma and
    // the second index: "GetPSMode", "GetSpeed:3", "GetTxFrameCounter:1,2".
    device.values.insert(QStringLiteral("GetPSMode"), 2);
    device.values.insert(QStringLiteral("GetSpeed:3"), int(PORT_SPEED_100_FULL));
    device.values.insert(QStringLiteral("GetTxFrameCounter:1,2"), 77);
    device.values.insert(QStringLiteral("GetMirroringUse"), true);
    m_fake.SetDevice(kSwitch, device);
}

void TestFacadeFake::readsAnswerTheScriptedValue_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<int>("psMode");
    QTest::addColumn<int>("speedOfPort3");
    QTest::addColumn<int>("txCounter");
    QTest::newRow("scripted values, by port and by two indexes")
        << kSwitch << QString() << 0u << 2 << int(PORT_SPEED_100_FULL) << 77;
    // Just the speed of port 3 fails: it returns 0x50000004 and its output stays at -1, while the
    // mode 2 and the counter 77 are still read with result 0.
    QTest::newRow("a scripted failure of one port") << kSwitch << QStringLiteral("GetSpeed:3") << 0x50000004u << 2
                                                    << -1 << 77;
    // All three reads return kSilent here and leave their outputs at the starting -1.
    QTest::newRow("an unknown switch is silent") << kUnknown << QString() << FakeNetworkController::kSilent << -1
                                                 << -1 << -1;
}

void TestFacadeFake::readsAnswerTheScriptedValue()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, failing);
    QFETCH(quint32, result);
    QFETCH(int, psMode);
    QFETCH(int, speedOfPort3);
    QFETCH(int, txCounter);
    // The key is split at the colon: "GetSpeed:3" becomes the operation "GetSpeed" and the index
    // 3.
    if (!failing.isEmpty())
        m_fake.Fail(failing.section(QLatin1Char(':'), 0, 0), result, failing.section(QLatin1Char(':'), 1).toInt());
    // The outputs start at -1, a value no device here is scripted with, so an output the read did
    // not write can be told from an answer.
    int mode = -1;
    EPortSpeed speed = static_cast<EPortSpeed>(-1);
    int counter = -1;
    const quint32 modeResult = m_facade->GetPSMode(&mode, Raw(mac));
    const quint32 speedResult = m_facade->GetSpeed(&speed, 3, Raw(mac));
    const quint32 counterResult = m_facade->GetTxFrameCounter(1, 2, &counter, Raw(mac));
    QCOMPARE(speedResult, result);
    // With a failure scripted, the result column belongs to GetSpeed alone and the other two reads
    // must return 0. Without one, all three share it.
    QCOMPARE(modeResult, failing.isEmpty() ? result : 0u);
    QCOMPARE(counterResult, failing.isEmpty() ? result : 0u);
    QCOMPARE(mode, psMode);
    QCOMPARE(int(speed), speedOfPort3);
    QCOMPARE(counter, txCounter);
    // The log is compared in call order and must also hold the calls that failed or went to the
    // unknown switch.
    QCOMPARE(m_fake.calls(), (QStringList{QStringLiteral("GetPSMode"), QStringLiteral("GetSpeed:3"),
                                          QStringLiteral("GetTxFrameCounter:1,2")}));
    QCOMPARE(m_fake.macsOf(QStringLiteral("GetSpeed:3")), QList<QByteArray>{mac});
}

void TestFacadeFake::writesKeepTheirValue()
{
    QCOMPARE(m_facade->SetPSMode(1, Raw(kSwitch)), 0u);
    QCOMPARE(m_fake.written(QStringLiteral("SetPSMode")), QVariant(1));
    QCOMPARE(m_facade->SetPortAction(false, 5, Raw(kSwitch)), 0u);
    QCOMPARE(m_fake.written(QStringLiteral("SetPortAction:5")), QVariant(false));
    QCOMPARE(m_facade->FunctionRequestSetText(Raw(kSwitch), "system-name", 0, 0, 0, "core"), 0u);
    QCOMPARE(m_fake.written(QStringLiteral("FunctionRequestSetText:system-name")), QVariant(QByteArray("core")));
    // A refused write keeps nothing.
    m_fake.Fail(QStringLiteral("SetLedBrightness"), 0xFFFFFFFFu);
    QCOMPARE(m_facade->SetLedBrightness(3, Raw(kSwitch)), 0xFFFFFFFFu);
    // An invalid QVariant means that nothing was recorded under the key; a kept value would be
    // valid even if it were 0 or false.
    QVERIFY(!m_fake.written(QStringLiteral("SetLedBrightness")).isValid());
    QCOMPARE(m_facade->SetIPAddress(Raw(kSwitch), "192.168.1.2", "255.255.255.0", 1, false), 0u);
    std::string address;
    std::string mask;
    bool dhcp = true;
    int vlan = 0;
    // The address written a moment ago through SetIPAddress must come back from this read,
    // although init() scripted none.
    QCOMPARE(m_facade->GetIPAddressSetting(Raw(kSwitch), &address, &mask, &dhcp, &vlan), 0u);
    QCOMPARE(QString::fromStdString(address), QStringLiteral("192.168.1.2"));
}

void TestFacadeFake::transfersAndLifecycle()
{
    // Edit changes the device that init() installed in place, so its other scripted values stay.
    m_fake.Edit(kSwitch, [](FakeNetworkController::Device &d) { d.configFile = "hostname core\n"; });
    QByteArray config;
    QCOMPARE(int(m_facade->GetConfigFile(Raw(kSwitch), &config).eQvzRet), 0);
    QCOMPARE(config, QByteArray("hostname core\n"));
    const QByteArray image("\x01\x02\x03", 3);
    QCOMPARE(int(m_facade->UpdateFirmware(Raw(kSwitch), Raw(image), image.size()).eQvzRet), 0);
    QCOMPARE(m_fake.written(QStringLiteral("UpdateFirmware")), QVariant(image));
    m_fake.Fail(QStringLiteral("SetConfigFile"), 0x50000002u);
    QCOMPARE(quint32(m_facade->SetConfigFile(Raw(kSwitch), Raw(image), image.size()).eQvzRet), 0x50000002u);

    StAllDevs device;
    device.name = QStringLiteral("veth0");
    m_fake.SetCaptureDevices({device});
    QList<StAllDevs> devices;
    QCOMPARE(m_facade->GetAllDevs(&devices), 0);
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().name, QStringLiteral("veth0"));
    QCOMPARE(m_facade->Initialize(), 0);
    QVERIFY(m_facade->IsEndComplete());
    // For an operation that returns a bool, a scripted failure shows as false.
    m_fake.Fail(QStringLiteral("IsEndComplete"), 1);
    QVERIFY(!m_facade->IsEndComplete());

    m_fake.ScriptDanteManagerInterfaces(QByteArray::fromHex("001dc1aabbcc"), QByteArray(6, '\0'));
    QByteArray primary;
    QByteArray secondary;
    QCOMPARE(m_facade->GetDanteManagerInterfaces(&primary, &secondary), 0u);
    QCOMPARE(primary, QByteArray::fromHex("001dc1aabbcc"));
    QCOMPARE(m_facade->SetDanteManagerInterfaces(QStringLiteral("veth0")), 0u);
    QCOMPARE(m_fake.written(QStringLiteral("SetDanteManagerInterfaces")), QVariant(QStringLiteral("veth0")));
}

QTEST_GUILESS_MAIN(TestFacadeFake)
#include "tst_facade_fake.moc"
