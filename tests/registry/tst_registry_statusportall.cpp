// The fetch of "status-port-all" into the registry: only the attributes read are
// stored, in one step under the registry's lock, so what another thread stored in the
// detail record while the reads ran is kept; an attribute answered with no entry
// leaves the stored one as it was.

#include "RegistryFixture.h"
#include "registry/QvzStatusDecoders.h"
#include "protocol/codec/StSearchReply.h"

using namespace RegistryTest;

namespace {

stSettingInfoRep Setting(quint32 word3)
{
    stSettingInfoRep rep;
    for (int i = 0; i < 13; ++i)
        rep.settingValues[i] = ExtFuncIntegerValue(0);
    rep.settingValues[3] = ExtFuncIntegerValue(word3);
    return rep;
}

std::list<stStatusPortAllRep> PortAll(int firstValue, quint32 word)
{
    stStatusPortAllRep rep;
    rep.firstValue = ExtFuncIntegerValue(firstValue);
    rep.secondValue = ExtFuncIntegerValue(0);
    rep.entryCount = ExtFuncIntegerValue(2);
    rep.fourthValue = ExtFuncIntegerValue(0);
    rep.headerValueCount = ExtFuncIntegerValue(1);
    stStatusPortAllUnitBlock block;
    block.unitId = ExtFuncIntegerValue(2);
    block.unitValueCount = ExtFuncIntegerValue(0);
    block.portWordCount = ExtFuncIntegerValue(1);
    block.portWords.append(ExtFuncIntegerValue(static_cast<qint32>(word)));
    rep.blocks.append(block);
    return {rep};
}

StSearchReply Reply(const QByteArray &mac)
{
    StSearchReply reply{};
    memcpy(reply.mac, mac.constData(), 6);
    qstrncpy(reply.modelName, "JXQ4810-28GT", sizeof reply.modelName);
    reply.portCount = 28;
    return reply;
}

StatusPortAll Marked(int firstValue)
{
    StatusPortAll value;
    value.FirstValue = firstValue;
    return value;
}

} // namespace

class TestRegistryStatusPortAll : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        PrepareDataFolder();
        m_f.reset(new Fixture);
    }
    void cleanup() { m_f.reset(); }

    void fieldsStoredMeanwhileAreKept();
    void anEmptyReplyKeepsTheStoredAttribute();
    void aFailedReadStoresNothing();

private:
    // A switch offering "status-port-all" with the attributes of setting word 3.
    QByteArray Switch(quint32 word3)
    {
        const QByteArray mac = Mac(31);
        FakeNetworkController::Device d;
        d.offered = {QStringLiteral("setting-info"), QStringLiteral("status-port-all")};
        d.settingInfo = {Setting(word3)};
        d.statusPortAll.insert(0, PortAll(10, 0x0E110005));
        d.statusPortAll.insert(1, PortAll(11, 0x00020002));
        d.statusPortAll.insert(2, PortAll(12, 100));
        m_f->facade.SetDevice(mac, d);
        const StSearchReply reply = Reply(mac);
        m_f->registry->SetModelDataInfoList(&reply);
        m_f->registry->SetModelDataInfoList_Stack(mac);
        return mac;
    }
    CModelDetailInfo Detail(const QByteArray &mac)
    {
        CModelDetailInfo detail;
        m_f->registry->GetModelDetailInfo(mac, detail);
        return detail;
    }

    std::unique_ptr<Fixture> m_f;
};

void TestRegistryStatusPortAll::fieldsStoredMeanwhileAreKept()
{
    const QByteArray mac = Switch(0x5); // attributes 0 and 2
    CModelDetailInfo before = Detail(mac);
    before.SetStatusPortAll_At1(Marked(91));
    before.SetSerialNumber(QStringLiteral("OLD"));
    m_f->registry->SetModelDetailInfo(mac, before);

    // While the fetch waits for attribute 0, another thread stores a new serial number.
    CallGate gate(m_f->facade, QStringLiteral("GetStatusPortAll:0"));
    std::future<int> fetch = std::async(std::launch::async, [&] {
        return ExtFunc_GetStatusPortAll(m_f->registry.get(), &m_f->facade, mac);
    });
    QVERIFY(gate.WaitEntered());
    CModelDetailInfo meanwhile = Detail(mac);
    meanwhile.SetSerialNumber(QStringLiteral("NEW"));
    m_f->registry->SetModelDetailInfo(mac, meanwhile);
    gate.Release();
    QCOMPARE(fetch.get(), 0);

    const CModelDetailInfo after = Detail(mac);
    QCOMPARE(after.GetSerialNumber(), QStringLiteral("NEW"));
    QCOMPARE(after.GetStatusPortAll().FirstValue, 10);
    QCOMPARE(after.GetStatusPortAll_At1().FirstValue, 91); // not offered: kept
    QCOMPARE(after.GetStatusPortAll_At2().FirstValue, 12);
}

void TestRegistryStatusPortAll::anEmptyReplyKeepsTheStoredAttribute()
{
    const QByteArray mac = Switch(0x7);
    CModelDetailInfo before = Detail(mac);
    before.SetStatusPortAll(Marked(90));
    before.SetStatusPortAll_At1(Marked(91));
    m_f->registry->SetModelDetailInfo(mac, before);
    m_f->facade.Edit(mac, [](FakeNetworkController::Device &d) { d.statusPortAll.insert(1, {}); });
    QCOMPARE(ExtFunc_GetStatusPortAll(m_f->registry.get(), &m_f->facade, mac), 0);
    const CModelDetailInfo after = Detail(mac);
    QCOMPARE(after.GetStatusPortAll().FirstValue, 10);
    QCOMPARE(after.GetStatusPortAll_At1().FirstValue, 91);
    QCOMPARE(after.GetStatusPortAll_At2().FirstValue, 12);
}

void TestRegistryStatusPortAll::aFailedReadStoresNothing()
{
    const QByteArray mac = Switch(0x5);
    CModelDetailInfo before = Detail(mac);
    before.SetStatusPortAll(Marked(90));
    m_f->registry->SetModelDetailInfo(mac, before);
    m_f->facade.Fail(QStringLiteral("GetStatusPortAll"), 0x50000002, 2);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("GetStatusPortAll Failed"));
    QCOMPARE(ExtFunc_GetStatusPortAll(m_f->registry.get(), &m_f->facade, mac), -1);
    QCOMPARE(Detail(mac).GetStatusPortAll().FirstValue, 90); // attribute 0 was read, not stored
}

QTEST_GUILESS_MAIN(TestRegistryStatusPortAll)
#include "tst_registry_statusportall.moc"
