/*
 * Runs the thread that reads a switch's settings against a scripted fake facade and compares the
 * working data it fills. The thread only queues its values; they reach the data when the test's
 * event loop runs, so each test joins the thread or waits for its end signal and then processes
 * events. In the results, -1 marks a setting that was not read and -2 one whose reading failed or
 * gave no usable value. Later tests step in while a pass runs, through the facade's call hook, to
 * stop it or let go of the thread.
 */
#include <QtTest>

#include "SettingFixture.h"
#include "switchsettings/CJXQ4700DataUpdateThread.h"

#include "common/QvzTiming.h"

#include <QSemaphore>

namespace {

// Builds one port's entry of the JXQ4610 VLAN table. The ID count is taken from the list, so the
// two always agree.
stVlanPortVlanAllRep tableEntry(qint64 port, qint64 mode, qint64 native, const QList<qint64> &ids)
{
    stVlanPortVlanAllRep rep;
    rep.portNumber = ExtFuncIntegerValue(port);
    rep.vlanMode = ExtFuncIntegerValue(mode);
    rep.thirdHeaderValue = ExtFuncIntegerValue(0);
    rep.nativeVlanId = ExtFuncIntegerValue(native);
    rep.vlanIdCount = ExtFuncIntegerValue(ids.size());
    for (qint64 id : ids)
        rep.vlanIds.append(ExtFuncIntegerValue(id));
    return rep;
}

// Runs one pass and lets its values reach the working data; true when it completed.
bool runPass(Fixture &f, CJXQ4700DataUpdateThread &reader, QObject &receiver)
{
    // The spy is connected before the start, because a short pass could otherwise end unnoticed.
    QSignalSpy finished(&reader, &CJXQ4700DataUpdateThread::PassFinished);
    if (reader.startRequest(&f, &receiver) != 0)
        return false;
    if (!finished.wait(30000))
        return false;
    // The end signal is sent while the thread is still running. Joining it makes sure that all its
    // values are queued before the events are processed.
    reader.wait(30000);
    QCoreApplication::processEvents(); // the values queued behind the end
    // The signal's argument is true for a pass that was stopped, so it is inverted here.
    return !finished.first().first().toBool();
}

} // namespace

class TestSwitchSettingsReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jxq4700Pass();
    void failedSpeedUnitMarksShapingAndPolicing();
    void jxq4610Pass();
    void failedVlanTableMarksEveryPort();
    void stopEndsThePassAtOnce();
    void valuesOfAnEarlierPassAreDropped();
    void aThreadInARequestIsNeverDestroyed();
};

void TestSwitchSettingsReader::initTestCase()
{
    QvzTiming::SetScalePercent(1);
}

void TestSwitchSettingsReader::jxq4700Pass()
{
    Fixture f;
    // Limits the loops over the ports. Entries from index 3 on must keep their initial -1, which
    // the checks below use.
    f.data.maxPort = 3;
    f.facade.Edit(kSettingMac, [](FakeNetworkController::Device &d) {
        // Keys are the request name, then the port and, where there is one, the slot, group or
        // registration number. Ports count from 1, except in the mirroring source requests, which
        // count from 0.
        d.values = {
            {"GetLoopdetectCount", 5}, {"GetLoopdetectLinkdown", 2}, {"GetLoopdetectRecovery_timer", 600},
            {"GetMirroringUse", true}, {"GetMirroringDest", 8},
            {"GetMirroringSrcRx:0", true}, {"GetMirroringSrcTx:0", true},
            {"GetMirroringSrcRx:1", true}, {"GetMirroringSrcTx:1", false},
            {"GetPortAction:1", true}, {"GetSpeed:1", 5}, {"GetFlowControl:1", true},
            {"GetDscpRemarkingType:1", 1}, {"GetDscpRemarkingClass:1", 2},
            {"GetDscpRemarkingType:2", 1}, {"GetDscpRemarkingClass:2", 5},
            {"GetQosSpeedUnit", 1}, {"GetQosShapingSpeed:1", 4}, {"GetQosPolicingSpeed:1", 3},
            {"GetTagVLANMode:1", 1}, {"GetTagVLANAccess:1", 3},
            {"GetTagVLANId:2", 31}, {"GetTagVLANId:3", 10}, {"GetTagVLANId:4", 20},
            {"GetTagVLANTrunk:1,2", 1}, {"GetTagVLANTrunk:1,3", 1}, {"GetTagVLANTrunk:1,4", 1},
            {"GetMultipleVLAN:1,2", 1}, {"GetTxFrameCounter:1,3", 7}, {"GetRxFrameCounter:1,3", 20},
            {"GetPoeClassSetting:1", 2},
        };
    });
    f.facade.Fail("GetMirroringSrcRx:2", 0x50000002);
    QObject receiver;
    CJXQ4700DataUpdateThread reader;
    QVERIFY(runPass(f, reader, receiver));

    QCOMPARE(f.sw().loopDetectCount, 5);
    QCOMPARE(f.sw().loopRecoveryTimer, 600);
    QCOMPARE(f.sw().mirroringUse, 1);
    // Receive counts 2 and transmit 1: both together give 3, and receive alone gives 2 for the
    // next port.
    QCOMPARE(f.sw().mirroringSrc[0], 3);
    QCOMPARE(f.sw().mirroringSrc[1], 2);
    QCOMPARE(f.sw().mirroringSrc[2], -2); // receive failed: no transmit read
    QVERIFY(!f.facade.calls().contains("GetMirroringSrcTx:2"));
    QCOMPARE(f.sw().mirroringSrc[3], -1); // beyond the model's ports
    QCOMPARE(f.port().portUse[0], 1);
    QCOMPARE(f.port().speed[0], 5);
    QCOMPARE(f.port().flowControl[0], 1);
    // The option is 5 minus the class: 5 - 2 = 3. Class 5 on port 2 would give 0, which is no
    // remarking class, so it is marked -2 although the request itself succeeded.
    QCOMPARE(f.port().dscpRemarking[0], 3);
    QCOMPARE(f.port().dscpRemarking[1], -2);
    // The speed is kept as a list option, one above the switch's value, since 0 stands for off: 4
    // becomes 5.
    QCOMPARE(f.port().shaping[0], 5);
    QCOMPARE(f.port().policing[0], 0);
    QCOMPARE(f.port().tagVlan[0].mode, 1);
    // The switch answers with registration number 3, and the reader looks up the VLAN registered
    // under it.
    QCOMPARE(f.port().tagVlan[0].accessVlan.vlanName, QStringLiteral("audio"));
    // Trunk list of port 1 by VLAN ID: 10 (3), 20 (4), 30 (2); the switch has 31 under
    // number 2, so VLAN 30 is not joined.
    QCOMPARE(f.port().tagVlan[0].trunkVlanList.at(0).joinFlag, 1);
    QCOMPARE(f.port().tagVlan[0].trunkVlanList.at(1).joinFlag, 1);
    QCOMPARE(f.port().tagVlan[0].trunkVlanList.at(2).joinFlag, 0);
    QCOMPARE(f.port().multipleVlan[0][1], 1);
    QCOMPARE(f.port().multipleVlan[0][3], -1); // groups up to the port count only
    QCOMPARE(f.port().txCounterType[0][2], 7);
    QCOMPARE(f.port().rxCounterType[0][2], 20);
    QCOMPARE(f.port().txCounterType[0][3], -1); // three counter slots on this model
    QCOMPARE(f.port().poeClass[0], 2);
    QCOMPARE(f.port().poeSupply[0], -1); // not a JXQ4700 setting
    // The fourth slot is not even requested; checking the value alone would not show a wasted
    // request.
    QCOMPARE(f.facade.count("GetTxFrameCounter:1,4"), 0);
    QCOMPARE(f.facade.count("GetVlanPortVlanAll"), 0);
    // The window the user opened waits for the pass: every read goes before the
    // monitor's polls to the switch.
    const QStringList calls = f.facade.calls();
    QVERIFY(!calls.isEmpty());
    for (const QString &call : calls)
        QVERIFY2(f.facade.userCount(call) == f.facade.count(call), qPrintable(call + " not read as the user's"));
}

void TestSwitchSettingsReader::failedSpeedUnitMarksShapingAndPolicing()
{
    Fixture f;
    f.data.maxPort = 1;
    f.facade.Fail("GetQosSpeedUnit", 0x50000002);
    QObject receiver;
    CJXQ4700DataUpdateThread reader;
    QVERIFY(runPass(f, reader, receiver));
    QCOMPARE(f.port().shaping[0], -2);
    QCOMPARE(f.port().policing[0], -2);
    // Speeds cannot be interpreted without the unit, so the port's shaping and policing requests
    // are left out altogether once it has failed.
    QCOMPARE(f.facade.count("GetQosShapingUse:1"), 0);
    QCOMPARE(f.facade.count("GetQosPolicingSpeed:1"), 0);
}

void TestSwitchSettingsReader::jxq4610Pass()
{
    Fixture f;
    f.makeJXQ4610(MODELNAME_JXQ4610P_8G);
    f.data.maxPort = 3;
    f.data.ReadVlanSettingFile(registered(), 1);
    f.facade.Edit(kSettingMac, [](FakeNetworkController::Device &d) {
        d.values = {{"GetLedBrightness", 1}, {"GetQosSystemUse", 1}, {"GetSpeed:2", 6}};
        d.energySaving = 1;
        d.poeStatus = {{1, 0}, {2, 3}};
        // Port 30 lies beyond the table's ports and stands before port 2 on purpose: the reader
        // stops there, so port 2's entry must have no effect.
        d.vlanPortVlanAll = {tableEntry(1, 1, 1, {1, 10, 20}), tableEntry(30, 0, 10, {10}), tableEntry(2, 0, 10, {10})};
        stMirroringAllEntry entry;
        entry.snifferPort = 8;
        entry.monitoredCount = 1;
        entry.monitoredPorts.push_back(qMakePair(1, 0));
        d.mirroringAll.mirrorCount = 1;
        d.mirroringAll.mirrors.push_back(entry);
    });
    // Fails for port 3 only, so ports 1 and 2 show that one failed port does not spoil the others.
    f.facade.Fail("GetPoeStatus", 0x50000002, 3);
    QObject receiver;
    CJXQ4700DataUpdateThread reader;
    QVERIFY(runPass(f, reader, receiver));

    QCOMPARE(f.sw().ledMode, 1);
    QCOMPARE(f.sw().eee, 1);
    QCOMPARE(f.sw().qosSystemUse, 1);
    QCOMPARE(f.sw().mirroringAll.mirrorCount, 1);
    QCOMPARE(f.sw().mirroringAll.mirrors.front().snifferPort, 8);
    QCOMPARE(f.sw().loopDetectCount, -1); // not a JXQ4610 setting
    QCOMPARE(f.port().speed[1], 6);
    // The supply setting is 1 when it is stopped, status 0, and 0 for any other status scripted
    // here, such as 3 on port 2.
    QCOMPARE(f.port().poeSupply[0], 1);
    QCOMPARE(f.port().poeSupply[1], 0);
    QCOMPARE(f.port().poeSupply[2], -2);
    // The table is read in the rounds of ports 1 and 2; port 30 ends it.
    QCOMPARE(f.facade.count("GetVlanPortVlanAll"), 2);
    QCOMPARE(f.port().tagVlan[0].mode, 1);
    QCOMPARE(f.port().tagVlan[0].trunkVlanList.size(), 3);
    QCOMPARE(f.port().tagVlan[0].trunkVlanList.at(0).joinFlag, 0); // the native VLAN
    QCOMPARE(f.port().tagVlan[0].trunkVlanList.at(1).registNum, 3);
    QCOMPARE(f.port().tagVlan[1].mode, -1);
    QCOMPARE(f.facade.count("GetPortAction:4"), 0);
}

void TestSwitchSettingsReader::failedVlanTableMarksEveryPort()
{
    Fixture f;
    f.makeJXQ4610(MODELNAME_JXQ4610_8G);
    f.data.maxPort = 1;
    f.facade.Fail("GetVlanPortVlanAll", 0x50000002);
    QObject receiver;
    CJXQ4700DataUpdateThread reader;
    QVERIFY(runPass(f, reader, receiver));
    // Goes over the whole array although the model was cut to one port, since the one table covers
    // all ports and its failure is recorded for each of them.
    for (const tagVlanData_t &entry : f.port().tagVlan)
        QCOMPARE(entry.mode, -2);
}

void TestSwitchSettingsReader::stopEndsThePassAtOnce()
{
    Fixture f;
    f.data.maxPort = 8;
    CJXQ4700DataUpdateThread reader;
    // The hook runs inside the facade call, so the stop arrives at an exact point: during the
    // speed request of port 2. It is set before the start, or the call could be missed.
    f.facade.SetOnCall([&](const QString &call) {
        if (call == QLatin1String("GetSpeed:2"))
            reader.stopRequest();
    });
    QObject receiver;
    QSignalSpy finished(&reader, &CJXQ4700DataUpdateThread::PassFinished);
    QCOMPARE(reader.startRequest(&f, &receiver), 0L);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(reader.wait(30000));
    QCoreApplication::processEvents();
    // No request after the one during which the stop came.
    QCOMPARE(f.facade.calls().last(), QStringLiteral("GetSpeed:2"));
    QCOMPARE(f.port().speed[1], 0); // its answer still arrives
    // The downshift follows the speed within the same port's round and still has its initial
    // value, so the stop acts between two requests and not just between ports.
    QCOMPARE(f.port().speedDownshift[1], -1);
    QCOMPARE(f.port().portUse[2], -1);
}

void TestSwitchSettingsReader::valuesOfAnEarlierPassAreDropped()
{
    Fixture f;
    f.data.maxPort = 1;
    f.facade.Edit(kSettingMac, [](FakeNetworkController::Device &d) { d.values = {{"GetLoopdetectCount", 5}}; });
    QObject receiver;
    CJXQ4700DataUpdateThread reader;
    QCOMPARE(reader.startRequest(&f, &receiver), 0L);
    // Joins the thread without running the event loop, so the values are queued but not yet
    // delivered when the generation changes.
    QVERIFY(reader.wait(30000));
    // Another opening started its own pass before these values were delivered.
    ++f.data.readerGeneration;
    QCoreApplication::processEvents();
    // The 5 was read, but it belongs to the old generation and is discarded on delivery.
    QCOMPARE(f.sw().loopDetectCount, -1);
}

void TestSwitchSettingsReader::aThreadInARequestIsNeverDestroyed()
{
    Fixture f;
    f.data.maxPort = 1;
    // The first semaphore reports that the thread is inside the request, the second holds it
    // there. The test can thus let go of a thread that is certainly busy.
    QSemaphore inRequest;
    QSemaphore release;
    f.facade.SetOnCall([&](const QString &call) {
        if (call == QLatin1String("GetLoopdetectCount")) {
            inRequest.release();
            release.acquire();
        }
    });
    QObject receiver;
    auto *reader = new CJXQ4700DataUpdateThread;
    // Becomes null when the object is deleted, which is the only way to follow it after the plain
    // pointer has been cleared.
    QPointer<CJXQ4700DataUpdateThread> watch(reader);
    QCOMPARE(reader->startRequest(&f, &receiver), 0L);
    QVERIFY(inRequest.tryAcquire(1, 30000));
    // The window lets go of it without waiting, as it does at a new opening or its
    // close: the thread is left to finish.
    QVERIFY(!QvzRetireWorker(reader, 0));
    // The caller's pointer is cleared even though the thread was still running, so nobody can use
    // it any more. The object itself must live on until its run has ended.
    QVERIFY(!reader);
    QVERIFY(watch);
    // Lets the held request return. The polling that follows runs the event loop while the
    // finished thread is being deleted.
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!watch, 30000);
    // Letting go also stops the pass: the request in progress is completed and no further one is
    // made.
    QCOMPARE(f.facade.calls(), QStringList{"GetLoopdetectCount"});
}

// No widgets are involved, so a QCoreApplication is enough; its event loop is still needed to
// deliver the queued values.
QTEST_GUILESS_MAIN(TestSwitchSettingsReader)
#include "tst_switchsettings_reader.moc"
