// Device kind and model classification: the kind and catalogue index of a device,
// its stack number and the number of ports to scan, and the colour model name that
// reaches the user's label.

#include "RegistryFixture.h"

#include <QtTest>

using namespace RegistryTest;

// Every test works through one fixture: the fake host switches Dante on or off, the fake facade
// holds the devices, and the registry under test answers from its records and from those two.
// Tests set up the host and device first, then store records, then ask.
class TestRegistryKind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void classification_data();
    void classification();
    void invalidMacIsOtherWithoutAnyQuestion();
    void stackNumber();
    void portCount_data();
    void portCount();
    void colourNameReachesOwnLabelsOnly();

private:
    // Replaced around every test function and every data row, so references taken from it hold
    // only within one run of a test.
    std::unique_ptr<Fixture> m_f;
};

void TestRegistryKind::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
}

void TestRegistryKind::init()
{
    // Qt Test calls this before each data row too, so records and the Dante switch of one row
    // cannot reach the next.
    m_f.reset(new Fixture);
}

void TestRegistryKind::cleanup()
{
    m_f.reset();
}

void TestRegistryKind::classification_data()
{
    QTest::addColumn<bool>("known");        // the device has a record
    QTest::addColumn<QString>("modelName"); // its model name
    QTest::addColumn<bool>("danteMark");    // its record is marked Dante
    QTest::addColumn<bool>("danteListed");  // the Dante layer knows a name for it
    QTest::addColumn<bool>("danteOn");      // Dante features enabled
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("nameType");

    // The last two columns are the raw numbers of the kind and the catalogue index, so renumbering
    // either breaks these rows. Kind 0 goes with a catalogue switch, 1 with Dante, 2 with an
    // access point, 3 with a name the catalogue lacks, and 4 with no usable name.
    QTest::newRow("unknown MAC, Dante off") << false << "" << false << false << false << 4 << 0;
    QTest::newRow("unknown MAC the Dante layer knows") << false << "" << false << true << true << 1 << 66;
    QTest::newRow("unknown MAC, Dante layer does not know it") << false << "" << false << false << true << 4 << 0;
    QTest::newRow("record without model name") << true << "" << false << false << false << 4 << 0;
    QTest::newRow("model the catalogue does not know") << true << "XYZ-1" << false << false << false << 3 << 67;
    QTest::newRow("catalogue switch") << true << "JXQ4700-8G" << false << false << false << 0 << 14;
    QTest::newRow("catalogue access point") << true << "JQZ512" << false << false << false << 2 << 58;
    // With Dante on, either the mark or the Dante layer's listing is enough to outrank the
    // catalogue. With Dante off both are ignored: "Stagebox" is then looked up as a plain model
    // name, is not found, and gives 3 and 67.
    QTest::newRow("Dante mark wins over a switch name") << true << "JXQ4700-8G" << true << false << true << 1 << 66;
    QTest::newRow("Dante mark with Dante off") << true << "Stagebox" << true << true << false << 3 << 67;
    QTest::newRow("switch name the Dante layer lists") << true << "JXQ4700-8G" << false << true << true << 1 << 66;
}

void TestRegistryKind::classification()
{
    QFETCH(bool, known);
    QFETCH(QString, modelName);
    QFETCH(bool, danteMark);
    QFETCH(bool, danteListed);
    QFETCH(bool, danteOn);
    QFETCH(int, type);
    QFETCH(int, nameType);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(1);
    m_f->host.danteEnabled = danteOn;
    FakeNetworkController::Device device;
    if (danteListed)
        device.danteName = "Stagebox";
    m_f->facade.SetDevice(mac, device);
    // Without this block the registry has no record for the MAC, and only the Dante layer can
    // still identify the device.
    if (known) {
        r.SetModelDetailInfo(mac, CModelDetailInfo());
        r.SetModelDataModelName(mac, modelName);
        if (danteMark)
            r.SetDanteDeviceName(mac, modelName);
    }
    // The overloads must agree whether they get a byte array, a raw pointer or a copied record.
    // The rows without a record also go through the copy, so an empty copy must still give 66 for
    // a MAC that the Dante layer knows.
    QCOMPARE(static_cast<int>(r.GetModelType(mac)), type);
    QCOMPARE(r.GetModelNameType(mac), nameType);
    QCOMPARE(r.GetModelNameType(reinterpret_cast<const unsigned char *>(mac.constData())), nameType);
    CModelDataInfo copy;
    r.GetModelDataInfo(mac, copy);
    QCOMPARE(static_cast<int>(r.GetModelNameType(mac, &copy)), nameType);
}

void TestRegistryKind::invalidMacIsOtherWithoutAnyQuestion()
{
    // Dante is on because a valid unknown MAC would then be looked up in the Dante layer; the
    // five-byte one must be turned down before that. Clearing the call log leaves only what
    // GetModelType itself asks.
    m_f->host.danteEnabled = true;
    m_f->facade.clearCalls();
    QCOMPARE(m_f->registry->GetModelType(QByteArray::fromHex("0102030405")), MODELTYPE_OTHER);
    QVERIFY(m_f->facade.calls().isEmpty());
}

void TestRegistryKind::stackNumber()
{
    CModelInfo &r = *m_f->registry;
    // No record: 0, not an uninitialised value.
    QCOMPARE(r.GetStackNo(Mac(2)), 0u);
    QCOMPARE(CModelDataInfo().GetStackNo(), 0u);

    // Zeroed first, so every field not set below is 0 or an empty string.
    StSearchReply reply{};
    const QByteArray mac = Mac(3);
    memcpy(reply.mac, mac.constData(), 6);
    qstrcpy(reply.modelName, "JXQ4810-28GT");
    reply.stacked = 1;
    reply.portCount = 52;
    r.SetModelDataInfoList(&reply);
    QCOMPARE(r.GetStackNo(mac), 1u);
    QCOMPARE(r.GetStackNo(reinterpret_cast<const unsigned char *>(mac.constData())), 1u);

    // A Dante device's stack number is 0 whatever its record holds.
    m_f->host.danteEnabled = true;
    // The record still says stacked, and gave 1 just above; only the Dante state has changed.
    r.SetDanteDeviceName(mac, QStringLiteral("dante"));
    QCOMPARE(r.GetStackNo(mac), 0u);
}

void TestRegistryKind::portCount_data()
{
    QTest::addColumn<quint32>("word2");
    QTest::addColumn<quint32>("word3");
    QTest::addColumn<QStringList>("stack");
    QTest::addColumn<quint32>("portCount");
    QTest::addColumn<unsigned>("expected");

    const QString j28 = QStringLiteral("JXQ4810-28GT");
    const QString none = QStringLiteral("None");
    const QStringList two = {j28, j28, none, none};
    // Read from the catalogue instead of written as a number, so the last row follows the table if
    // the unknown entry changes.
    const unsigned unknownMax =
        static_cast<unsigned>(CAddDeviceInfoManager::getInstance()->getMaxPort(MODELNAME_UNKNOWN));
    QTest::newRow("not stacked: the reported count") << 0u << 1u << two << 52u << 52u;
    QTest::newRow("stacked without stack-port bit: the reported count") << 2u << 0u << two << 52u << 52u;
    // Two members are in use: 50 + 2 * 2 = 54, below the members' sum of 28 + 28 = 56. In the next
    // row 100 + 4 = 104 is cut to 56.
    QTest::newRow("stacked: reported count plus two per member") << 2u << 1u << two << 50u << 54u;
    QTest::newRow("stacked: never above the members' maximums") << 2u << 1u << two << 100u << 56u;
    // "None" slots add neither ports nor a maximum, so the limit is 0 and the reported 52 is cut
    // to it.
    QTest::newRow("stacked with only empty slots: no ports") << 2u << 1u << QStringList{none, none, none, none}
                                                              << 52u << 0u;
    // "Other" counts as a member, unlike "None": 40 + 2 * 2 = 44, limited by 28 plus the unknown
    // entry's maximum.
    QTest::newRow("unknown member counts the unknown entry's maximum")
        << 2u << 1u << QStringList{j28, QStringLiteral("Other"), none, none} << 40u << qMin(44u, 28u + unknownMax);
}

void TestRegistryKind::portCount()
{
    QFETCH(quint32, word2);
    QFETCH(quint32, word3);
    QFETCH(QStringList, stack);
    QFETCH(quint32, portCount);
    QFETCH(unsigned, expected);
    CModelInfo &r = *m_f->registry;
    const QByteArray mac = Mac(4);
    // No record exists yet, so the count is 0.
    QCOMPARE(r.GetModelDataInfoPortCnt(mac), 0u);

    // Setting information reaches the record through the stack read of a switch.
    FakeNetworkController::Device device;
    device.offered = {QStringLiteral("setting-info")};
    stSettingInfoRep setting;
    // All thirteen values get a defined 0 first, so only words 2 and 3 differ between rows.
    for (int i = 0; i < 13; ++i)
        setting.settingValues[i] = ExtFuncIntegerValue(0);
    setting.settingValues[2] = ExtFuncIntegerValue(word2);
    setting.settingValues[3] = ExtFuncIntegerValue(word3);
    device.settingInfo = {setting};
    m_f->facade.SetDevice(mac, device);

    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    qstrcpy(reply.modelName, "JXQ4810-28GT");
    // A failed QCOMPARE leaves the function, so the loop below never indexes past a shorter list.
    QCOMPARE(stack.size(), 4);
    for (int i = 0; i < 4; ++i)
        qstrcpy(reply.stackModelName[i], stack.at(i).toLatin1().constData());
    // Set in every row, even the "not stacked" one, so the setting words alone decide whether the
    // stack sum applies.
    reply.stacked = 1;
    reply.portCount = portCount;
    // The reply must come first: it creates the record with the model and stack names, and the
    // stack read then adds the setting words to it.
    r.SetModelDataInfoList(&reply);
    QCOMPARE(r.SetModelDataInfoList_Stack(mac), 0);
    QCOMPARE(r.GetModelDataInfoPortCnt(mac), expected);
}

void TestRegistryKind::colourNameReachesOwnLabelsOnly()
{
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    for (bool own : {false, true}) {
        QFile::remove(path);
        // The bool adds 0 or 1, giving each pass its own MAC; both passes share one fixture, so
        // the same MAC would carry over the first pass's record and label.
        const QByteArray mac = Mac(40 + own, own);
        r.SetModelDataModelName(mac, QStringLiteral("JQZ512"));
        CModelDetailInfo detail;
        detail.SetSerialNumber(QStringLiteral("s2b00123"));
        r.SetModelDetailInfo(mac, detail);
        r.SetLabelSettingDefaultModelName(mac, QStringLiteral("JQZ512"));
        // Returns 0 in both passes, so the result does not tell whether a label was changed. The
        // record gets the colour name either way; only an own device's label does.
        QCOMPARE(r.UpdateColorModelName(mac), 0);

        CModelDataInfo record;
        r.GetModelDataInfo(mac, record);
        QCOMPARE(record.GetColorModelName(), QStringLiteral("JQZ512_B")); // prefix match ignores case
        CModelLabelInfo label;
        r.GetModelLabelInfo(mac, label);
        QCOMPARE(label.GetColorModelName(), own ? QStringLiteral("JQZ512_B") : QString());
        QCOMPARE(QFile::exists(path), own); // only a changed label is written
        QVERIFY(r.syncColorModelNameInfo(mac, record));
    }
}

QTEST_GUILESS_MAIN(TestRegistryKind)
#include "tst_registry_kind.moc"
