/*
 * Runs the settings window's command object against a fake switch and checks which requests go out
 * and in what order, what is reported, and what the working records hold afterwards. Most cases
 * are rows of one table: a row prepares a fresh fixture, builds the command's value from it, runs
 * the command until it is idle and then checks the records. The other tests hold a request at the
 * facade with a semaphore, or make it fail, and meanwhile change the records, queue more commands,
 * stop the object or delete it. Requests run on pool workers that use the fixture's facade, so
 * tests that hold one wait for the pool to rest before the fixture goes.
 */
#include <QtTest>

#include "switchsettings/CJXQ4700SettingThread.h"
#include "SettingFixture.h"

#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "common/QvzWorkerPool.h"
#include "support/WindowGap.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <functional>

namespace {

// The reports are compared word for word. In order they say: settings done, setting failed, a port
// to a neighbouring device cannot be made a trunk port, restart carried out, factory state
// restored, and abnormal.
const QString kComplete = QStringLiteral("設定が完了しました。");
const QString kFailed = QStringLiteral("設定に失敗しました。");
const QString kNeighbour = QStringLiteral("隣接機器ポートはトランクポートに設定できません。");
const QString kRestarted = QStringLiteral("再起動を実行しました。");
const QString kReset = QStringLiteral("工場出荷時の状態に戻しました。");
const QString kAbnormal = QStringLiteral("異常です。");

using Step = std::function<void(Fixture &)>;
using Value = std::function<QVariant(Fixture &)>;

// The working port record with one port's basic settings changed.
nowData_Port_t portValue(Fixture &f, const std::function<void(nowData_Port_t &)> &change)
{
    // port() hands out a reference to the working record, so the copy matters: the change must not
    // reach the working record, or the command would find nothing different and send nothing.
    nowData_Port_t value = f.port();
    change(value);
    return value;
}

// Checks what the switch received by the last write of each call, as "call=value" (a
// flag as 0 or 1, "none" when nothing was written), then runs `more`.
Step received(const QStringList &expected, const Step &more = [](Fixture &) {})
{
    // Captured by value, because the step is stored in the test table and runs long after the row
    // that built it has been left.
    return [expected, more](Fixture &f) {
        QStringList got;
        for (const QString &entry : expected) {
            // Splits at the equals sign: "SetTagVLANTrunk:1,3=0" asks for the call
            // "SetTagVLANTrunk:1,3" and expects 0. The part after the colon belongs to the call's
            // name.
            const QString call = entry.section(QLatin1Char('='), 0, 0);
            const QVariant value = f.facade.written(call);
            // Everything goes through toInt(), so a flag that was written as false reads "0" and
            // stays distinct from "none". Text values cannot be compared this way and are checked
            // with written() directly.
            got << call + QLatin1Char('=') + (value.isValid() ? QString::number(value.toInt()) : QStringLiteral("none"));
        }
        // On a mismatch this returns from the lambda alone: the row is marked as failed and the
        // further checks are skipped.
        QCOMPARE(got, expected);
        more(f);
    };
}

// Holds the named call at the facade until Open(), and notes whether any call was made
// on the test's (the window's) thread.
struct Gate {
    // Starts without permits, so the first held call blocks until open() grants one. Each held
    // call uses up one permit.
    QSemaphore released;
    // Counted on the worker's thread and polled from the test's, hence atomic, like the flag
    // below.
    std::atomic<int> held{0};
    std::atomic<bool> onWindowThread{false};
    // Taken when the gate is constructed, so a gate has to be made on the test's own thread for
    // the comparison in install() to mean anything.
    QThread *window = QThread::currentThread();

    void install(Fixture &f, const QString &heldCall)
    {
        // The hook runs on whichever thread makes the request and sees every call, not just the
        // held one. It keeps a pointer to this gate, so the gate has to outlive the last request.
        f.facade.SetOnCall([this, heldCall](const QString &call) {
            if (QThread::currentThread() == window)
                onWindowThread = true;
            if (call == heldCall) {
                // Raised before blocking, so waitHeld() returns while the worker is still stuck
                // inside the call.
                ++held;
                // Bounded at 20 seconds: if a test fails before it opens the gate, the worker gets
                // free by itself and does not hang the whole program.
                released.tryAcquire(1, 20000);
            }
        });
    }
    bool waitHeld(int count = 1)
    {
        // Waits with the event loop running, so the command object can go on handling its own
        // events on this thread meanwhile.
        return QTest::qWaitFor([this, count] { return held.load() >= count; }, 10000);
    }
    // Permits may be given in advance: open(2) frees the call held now and lets a later one pass
    // without stopping.
    void open(int count = 1) { released.release(count); }
};

// A command object over the fixture, whose switch holds the named call until the gate opens.
struct HeldCommand {
    // The order of the members matters. The spy needs a constructed command, and destruction runs
    // backwards, so the command goes before the gate and the fixture that its requests use.
    Fixture f;
    Gate gate;
    CJXQ4700SettingThread command;
    QSignalSpy messages{&command, &CJXQ4700SettingThread::MessageUpdate};

    explicit HeldCommand(const QString &heldCall)
    {
        // The gate goes in before the command object starts, so no request can slip past it.
        gate.install(f, heldCall);
        command.startRequest(&f);
    }
};

// Every worker of the pool at rest: nothing of a command still touches the fixture.
bool workersAtRest()
{
    // Counts the workers of the shared pool, not of one command. A command's message can arrive
    // while its worker is still finishing, so waiting for the message alone is not enough before
    // the fixture is destroyed or the gate's flags are read.
    return QTest::qWaitFor([] { return CQvzWorkerPool::Shared().BusyCount() == 0; }, 20000);
}

} // namespace

// The table columns carry functions, and Qt Test can store and fetch a column's type only when it
// is declared as a metatype.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Value)

class TestSwitchSettingsCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commands_data();
    void commands();
    void factoryResetOfAJXQ4610();
    void factoryResetWritesTheNameBackOnATimer();
    void factoryResetGivesUpAfterElevenNames();
    void factoryResetKeepsVlansOtherSwitchesUse();
    void stoppedResetReportsNothing();
    void windowNeverWaitsForTheSwitch_data();
    void windowNeverWaitsForTheSwitch();
    void valuesReadMeanwhileStay();
    void commandsRunInOrderEachFromTheLast();
    void commandGivenDuringAResetGoesAfterItsName();
    void resultForAnotherSwitchIsDropped();
    void goneWhileItsCommandRuns();

private:
    // Hands back the command's only message. When there is no such message it returns a
    // description of what went wrong, which matches no expected text, so the caller's comparison
    // fails with a readable reason.
    static QString runCommand(Fixture &f, bool portItem, int item, const QVariant &value, QStringList *calls);
};

void TestSwitchSettingsCommands::initTestCase()
{
    RegisterSettingCommandTypes();
    // Shrinks the pauses to one percent, among them those between tries to write the switch name
    // back. Waits derived from QvzTiming::Ms() shrink along with them.
    QvzTiming::SetScalePercent(1);
}

QString TestSwitchSettingsCommands::runCommand(Fixture &f, bool portItem, int item, const QVariant &value,
                                               QStringList *calls)
{
    CJXQ4700SettingThread command;
    command.startRequest(&f);
    QSignalSpy messages(&command, &CJXQ4700SettingThread::MessageUpdate);
    // Cleared right before the command, so the list handed back holds this command's requests and
    // nothing from starting up.
    f.facade.clearCalls();
    if (portItem)
        command.execVRMPMessage_Port(item, value, false, 0);
    else
        command.execVRMPMessage_Switch(item, value);
    // Waits for idleness and not for the first message, so a command that reports nothing or
    // reports twice is caught by the count below.
    if (!QTest::qWaitFor([&] { return command.isIdle(); }, 10000))
        return QStringLiteral("the command did not end");
    *calls = f.facade.calls();
    // Each command has to report exactly once, even when it sends nothing.
    if (messages.count() != 1)
        return QStringLiteral("%1 messages").arg(messages.count());
    return messages.first().first().toString();
}

// Two negative numbers recur in the rows. In the working records -1 is a value not read yet and -2
// one that failed to read; in a command's value -1 means that the user made no choice, so the
// switch keeps what it has.
void TestSwitchSettingsCommands::commands_data()
{
    QTest::addColumn<Step>("prepare");
    QTest::addColumn<bool>("portItem");
    QTest::addColumn<int>("item");
    // Built from the prepared fixture, so a record value starts as the working one.
    QTest::addColumn<Value>("value");
    // The complete list in order: a request too many, too few or out of turn fails the row. A
    // call's arguments follow the colon, as in "SetTagVLANTrunk:1,3" for port 1 and registration
    // number 3.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Step>("check");

    // For values that do not depend on the prepared fixture. The lambda owns a copy, since it runs
    // after this function has returned.
    auto constant = [](const QVariant &v) { return Value([v](Fixture &) { return v; }); };
    const Step nothing = [](Fixture &) {};

    // ---- Switch items ----
    QTest::newRow("power saving unchanged still restarts")
        << Step([](Fixture &f) { f.sw().powerSavingMode = 1; }) << false << 4 << constant(1)
        << QStringList{"ReqRestart"} << kRestarted << nothing;
    // Fixes the order: brightness, then the mode, then the restart. The restart has to come last,
    // as the switch must have taken both settings by then.
    QTest::newRow("power saving changed")
        << Step([](Fixture &f) { f.sw().powerSavingMode = 0; }) << false << 4 << constant(1)
        << QStringList{"SetLedBrightness", "SetPSMode", "ReqRestart"} << kRestarted
        << Step([](Fixture &f) { QCOMPARE(f.sw().powerSavingMode, 1); });
    // The brightness has already been accepted when the mode is refused. The command ends there:
    // no restart is sent and the working record still says 0.
    QTest::newRow("power saving refused stops before the restart")
        << Step([](Fixture &f) {
               f.sw().powerSavingMode = 0;
               f.facade.Fail("SetPSMode", 0x50000002);
           })
        << false << 4 << constant(1) << QStringList{"SetLedBrightness", "SetPSMode"} << kFailed
        << Step([](Fixture &f) { QCOMPARE(f.sw().powerSavingMode, 0); });
    QTest::newRow("LED mode failed to read and not chosen sends nothing")
        << Step([](Fixture &f) { f.sw().ledMode = -2; }) << false << 68 << constant(-1) << QStringList{} << kComplete
        << received({"SetLedBrightness=none"});
    // The counterpart of the unchanged case, which restarts: with no choice made even the restart
    // is left out, and the command still reports that it is done.
    QTest::newRow("power saving failed to read and not chosen: no restart")
        << Step([](Fixture &f) { f.sw().powerSavingMode = -2; }) << false << 4 << constant(-1) << QStringList{}
        << kComplete << received({"SetPSMode=none", "ReqRestart=none"});
    // Unlike power saving, an LED mode equal to the working one costs no request at all.
    QTest::newRow("LED mode unchanged sends nothing")
        << Step([](Fixture &f) { f.sw().ledMode = 1; }) << false << 68 << constant(1) << QStringList{} << kComplete
        << nothing;
    // The fresh record holds -1, which counts as different from 0. A value not read yet must not
    // be taken for "unchanged".
    QTest::newRow("LED mode not read yet is sent")
        << nothing << false << 68 << constant(0) << QStringList{"SetLedBrightness"} << kComplete
        << Step([](Fixture &f) { QCOMPARE(f.sw().ledMode, 0); });
    // The working record follows the switch and not the user's wish: it changes once the request
    // is accepted, so a refusal leaves 0.
    QTest::newRow("EEE refused keeps the working value")
        << Step([](Fixture &f) {
               f.sw().eee = 0;
               f.facade.Fail("SetEnergySaving", 0x50000004);
           })
        << false << 69 << constant(1) << QStringList{"SetEnergySaving"} << kFailed
        << Step([](Fixture &f) { QCOMPARE(f.sw().eee, 0); });
    QTest::newRow("IGMP snooping")
        << Step([](Fixture &f) { f.sw().igmpSnoopingSystemUse = 0; }) << false << 74 << constant(1)
        << QStringList{"SetIGMPSnoopingSystemUse"} << kComplete
        << Step([](Fixture &f) { QCOMPARE(f.sw().igmpSnoopingSystemUse, 1); });
    // Both the link-down setting (2 to 0) and the time (300 to 100) differ from the record, yet
    // only the first goes out. The time applies to automatic release alone, so the record keeps
    // 300 too.
    QTest::newRow("loop detection without automatic release never sends the time")
        << Step([](Fixture &f) {
               f.sw().loopDetectCount = 3;
               f.sw().loopDetectLinkdown = 2;
               f.sw().loopRecoveryTimer = 300;
           })
        << false << 6 << Value([](Fixture &f) {
               nowData_Switch_t edited = f.sw();
               edited.loopDetectLinkdown = 0;
               edited.loopRecoveryTimer = 100;
               return QVariant::fromValue(edited);
           })
        << QStringList{"SetLoopdetectLinkdown"} << kComplete
        << Step([](Fixture &f) { QCOMPARE(f.sw().loopRecoveryTimer, 300); });
    // The link-down setting stays at 2, automatic release, so the time is the single difference
    // and the single request.
    QTest::newRow("loop detection with automatic release sends the time")
        << Step([](Fixture &f) {
               f.sw().loopDetectCount = 3;
               f.sw().loopDetectLinkdown = 2;
               f.sw().loopRecoveryTimer = 300;
           })
        << false << 6 << Value([](Fixture &f) {
               nowData_Switch_t edited = f.sw();
               edited.loopRecoveryTimer = 100;
               return QVariant::fromValue(edited);
           })
        << QStringList{"SetLoopdetectRecovery_timer"} << kComplete
        << Step([](Fixture &f) { QCOMPARE(f.sw().loopRecoveryTimer, 100); });
    // Automatic release is on here, so the time would be sent if one had been chosen. The -1 must
    // neither reach the switch nor replace the 300 in the record.
    QTest::newRow("loop detection: a recovery time not chosen is kept")
        << Step([](Fixture &f) {
               f.sw().loopDetectCount = 3;
               f.sw().loopDetectLinkdown = 2;
               f.sw().loopRecoveryTimer = 300;
           })
        << false << 6 << Value([](Fixture &f) {
               nowData_Switch_t edited = f.sw();
               edited.loopRecoveryTimer = -1;
               return QVariant::fromValue(edited);
           })
        << QStringList{} << kComplete
        << received({"SetLoopdetectRecovery_timer=none"}, [](Fixture &f) { QCOMPARE(f.sw().loopRecoveryTimer, 300); });
    // Mirroring requests count ports from 0: port 5 is index 4 in the record and ":4" in the call.
    // The tag-VLAN and speed requests count from 1, as the rows further down show.
    QTest::newRow("mirroring: only port 5 changed to both directions")
        << Step([](Fixture &f) {
               f.sw().mirroringUse = 1;
               f.sw().mirroringDestPort = 8;
               f.sw().mirroringSrc.fill(0);
           })
        << false << 9 << Value([](Fixture &f) {
               nowData_Switch_t edited = f.sw();
               edited.mirroringSrc[4] = 3;
               return QVariant::fromValue(edited);
           })
        << QStringList{"SetMirroringSrcRx:4", "SetMirroringSrcTx:4"} << kComplete
        << Step([](Fixture &f) {
               QCOMPARE(f.sw().mirroringSrc[4], 3);
               QCOMPARE(f.facade.written("SetMirroringSrcRx:4").toBool(), true);
               QCOMPARE(f.facade.written("SetMirroringSrcTx:4").toBool(), true);
           });
    // Starts from the working record and changes port 5 alone, so the other ports compare equal
    // and cause no requests.
    auto mirrorPort5 = [](int direction) {
        return Value([direction](Fixture &f) {
            nowData_Switch_t edited = f.sw();
            edited.mirroringSrc[4] = direction;
            return QVariant::fromValue(edited);
        });
    };
    // Each port starts at 3, both directions, so 2, 1 and 0 all count as changes in the rows that
    // follow.
    const Step mirroringOn = [](Fixture &f) {
        f.sw().mirroringUse = 1;
        f.sw().mirroringDestPort = 8;
        f.sw().mirroringSrc.fill(3);
    };
    // A direction is a sum: 2 for receive and 1 for transmit. The value 2 therefore writes receive
    // on and transmit off. Both requests go out even though receive was already on under the old
    // 3.
    QTest::newRow("mirroring: port 5 receive only")
        << mirroringOn << false << 9 << mirrorPort5(2) << QStringList{"SetMirroringSrcRx:4", "SetMirroringSrcTx:4"}
        << kComplete << received({"SetMirroringSrcRx:4=1", "SetMirroringSrcTx:4=0"});
    // The mirror image: 1 has no receive part, so receive is written as 0 and transmit as 1.
    QTest::newRow("mirroring: port 5 transmit only")
        << mirroringOn << false << 9 << mirrorPort5(1) << QStringList{"SetMirroringSrcRx:4", "SetMirroringSrcTx:4"}
        << kComplete << received({"SetMirroringSrcRx:4=0", "SetMirroringSrcTx:4=1"});
    // Removing a port takes two explicit writes of 0; a direction that is merely left out would
    // stay on at the switch.
    QTest::newRow("mirroring: port 5 mirrored no more")
        << mirroringOn << false << 9 << mirrorPort5(0) << QStringList{"SetMirroringSrcRx:4", "SetMirroringSrcTx:4"}
        << kComplete << received({"SetMirroringSrcRx:4=0", "SetMirroringSrcTx:4=0"});
    // The editor has no option for a direction that failed to read and hands back -1.
    QTest::newRow("mirroring: a direction that failed to read is never written")
        << Step([](Fixture &f) {
               f.sw().mirroringUse = 1;
               f.sw().mirroringDestPort = 8;
               f.sw().mirroringSrc.fill(0);
               f.sw().mirroringSrc[1] = -2;
           })
        << false << 9 << Value([](Fixture &f) {
               nowData_Switch_t edited = f.sw();
               // The -1 differs from the record's -2, but it must not count as a change. Port 5 in
               // the same command is still written, so one unreadable port does not hold up the
               // rest.
               edited.mirroringSrc[1] = -1;
               edited.mirroringSrc[4] = 3;
               return QVariant::fromValue(edited);
           })
        << QStringList{"SetMirroringSrcRx:4", "SetMirroringSrcTx:4"} << kComplete
        << Step([](Fixture &f) { QCOMPARE(f.sw().mirroringSrc[1], -2); });
    // Shows how far a partly refused command gets. Port 2 has both its requests accepted and is
    // stored. Port 3 has its receive accepted and its transmit refused, so its record keeps 0.
    // Port 4 is never tried.
    QTest::newRow("mirroring refused on port 3 keeps port 2's new direction")
        << Step([](Fixture &f) {
               f.sw().mirroringUse = 1;
               f.sw().mirroringDestPort = 8;
               f.sw().mirroringSrc.fill(0);
               // Names the argument as well, so the failure hits this one port; a name without
               // arguments, as in the other rows, fails the call for any port.
               f.facade.Fail("SetMirroringSrcTx:2", 0x50000002);
           })
        << false << 9 << Value([](Fixture &f) {
               nowData_Switch_t edited = f.sw();
               edited.mirroringSrc[1] = 2;
               edited.mirroringSrc[2] = 1;
               edited.mirroringSrc[3] = 1;
               return QVariant::fromValue(edited);
           })
        << QStringList{"SetMirroringSrcRx:1", "SetMirroringSrcTx:1", "SetMirroringSrcRx:2", "SetMirroringSrcTx:2"}
        << kFailed << Step([](Fixture &f) {
               QCOMPARE(f.sw().mirroringSrc[1], 2);
               QCOMPARE(f.sw().mirroringSrc[2], 0);
           });
    // Items that have no command end normally: nothing is sent and the report says done. The same
    // holds for a number that is no item at all.
    QTest::newRow("an item without a command") << nothing << false << 1 << constant(QString("x")) << QStringList{}
                                               << kComplete << nothing;
    QTest::newRow("item 77 has no command") << nothing << false << 77 << constant(0) << QStringList{} << kComplete
                                            << nothing;
    QTest::newRow("item 100 is no item") << nothing << false << 100 << constant(0) << QStringList{} << kComplete
                                         << nothing;
    // Item 75 depends on the kind of command: for the switch it resets the counters, for a port it
    // chooses what the counters count.
    QTest::newRow("frame counters reset") << nothing << false << 75 << constant(QVariant()) << QStringList{"ClearCounter"}
                                          << kComplete << nothing;
    QTest::newRow("restart refused") << Step([](Fixture &f) { f.facade.Fail("ReqRestart", 0x50000002); }) << false << 79
                                     << constant(QVariant()) << QStringList{"ReqRestart"} << kFailed << nothing;
    // Without a facade there is nobody to ask, so the command has to report a failure and must not
    // use the null pointer.
    QTest::newRow("no facade fails without a request")
        << Step([](Fixture &f) { f.withoutFacade = true; }) << false << 75 << constant(QVariant()) << QStringList{}
        << kFailed << nothing;
    // This item carries no value: the edited record waits in mirroringAllEdit of the setting data
    // and is compared with the working one. Both count zero mirrors here, so nothing goes out.
    QTest::newRow("mirroring record unchanged sends nothing")
        << Step([](Fixture &f) {
               f.sw().mirroringAll.mirrorCount = 0;
               f.data.mirroringAllEdit.mirrorCount = 0;
           })
        << false << 72 << constant(QVariant()) << QStringList{} << kComplete << nothing;
    // After an accepted write the working record is filled from what the switch answers, not
    // copied from the edit. That is why a read follows the write, and why the check looks for
    // sniffer port 5 in the working record.
    QTest::newRow("mirroring record is read back from the switch")
        << Step([](Fixture &f) {
               f.sw().mirroringAll.mirrorCount = 0;
               stMirroringAllEntry entry;
               entry.snifferPort = 5;
               entry.monitoredCount = 1;
               entry.monitoredPorts.push_back(qMakePair(2, 0));
               f.data.mirroringAllEdit.mirrorCount = 1;
               f.data.mirroringAllEdit.mirrors.push_back(entry);
           })
        << false << 72 << constant(QVariant()) << QStringList{"SetMirroringAll", "GetMirroringAll"} << kComplete
        << Step([](Fixture &f) {
               QCOMPARE(f.sw().mirroringAll.mirrorCount, 1);
               QCOMPARE(f.sw().mirroringAll.mirrors.front().snifferPort, 5);
           });
    // The write was accepted but its effect is unknown. The record must show neither the old 0 nor
    // the edited 1, so it is marked with -2 as failed to read, and the command reports a failure.
    QTest::newRow("mirroring record not read back")
        << Step([](Fixture &f) {
               f.sw().mirroringAll.mirrorCount = 0;
               f.data.mirroringAllEdit.mirrorCount = 1;
               f.data.mirroringAllEdit.mirrors.push_back(stMirroringAllEntry{5, 0, {}});
               f.facade.Fail("GetMirroringAll", 0x50000002);
           })
        << false << 72 << constant(QVariant()) << QStringList{"SetMirroringAll", "GetMirroringAll"} << kFailed
        << Step([](Fixture &f) { QCOMPARE(f.sw().mirroringAll.mirrorCount, -2); });

    // ---- VLAN deletion: every port is visited, the last result set stands ----
    auto modes = [](Fixture &f, QList<int> m) {
        // Gives each of the eight ports a mode: 0 for access, 1 for trunk, 2 for hybrid. Ports the
        // list does not name become access ports, since a fresh -1 would make the deletion report
        // an abnormal state.
        for (int i = 0; i < 8; ++i)
            f.port().tagVlan[size_t(i)].mode = i < m.size() ? m.at(i) : 0;
    };
    // The VLANs to delete are those with registration numbers 3 and 4, ids 10 and 20. The rows
    // below can be followed by these numbers.
    const QVariant deleted = QVariant::fromValue(QList<vlanData_t>{vlan(3, 10, "audio"), vlan(4, 20, "control")});
    // Port 1 loses its VLAN 10 and is given the default one. The other seven ports do not use a
    // deleted VLAN and send nothing. The ports are announced as changed once for the whole
    // deletion.
    QTest::newRow("deletion: access port of a deleted VLAN goes back to the default")
        << Step([modes](Fixture &f) {
               modes(f, {0});
               f.port().tagVlan[0].accessVlan = vlan(3, 10, "audio");
           })
        << false << 34 << constant(deleted) << QStringList{"SetTagVLANAccess:1"} << kComplete
        << Step([](Fixture &f) {
               QCOMPARE(f.port().tagVlan[0].accessVlan.vlanId, 1);
               QCOMPARE(f.facade.written("SetTagVLANAccess:1").toInt(), 1);
               QCOMPARE(f.notified, 1);
           });
    // A trunk port whose link is up must not be touched. The seven access ports after it have
    // nothing to do and set no result, so the refusal remains the final report.
    QTest::newRow("deletion: a linked trunk port sends nothing")
        << Step([modes](Fixture &f) {
               modes(f, {1});
               f.linkedPorts.insert(1);
           })
        << false << 34 << constant(deleted) << QStringList{} << kNeighbour << nothing;
    // Port 1 sets the neighbour result, then port 2 fails and replaces it. The refused membership
    // also ends the work on port 2: registration number 4 is not tried.
    QTest::newRow("deletion: a later failure outranks the linked trunk port")
        << Step([modes](Fixture &f) {
               modes(f, {1, 1});
               f.linkedPorts.insert(1);
               f.facade.Fail("SetTagVLANTrunk", 0x50000002);
           })
        << false << 34 << constant(deleted) << QStringList{"SetTagVLANId:3", "SetTagVLANTrunk:2,3"} << kFailed
        << nothing;
    // The same two results the other way round. Port 1 fails at its very first request, the visit
    // goes on, and the linked port 2 replaces the failure with its own result.
    QTest::newRow("deletion: a failure before the linked trunk port is outranked")
        << Step([modes](Fixture &f) {
               modes(f, {1, 1});
               f.linkedPorts.insert(2);
               f.facade.Fail("SetTagVLANId", 0x50000002);
           })
        << false << 34 << constant(deleted) << QStringList{"SetTagVLANId:3"} << kNeighbour << nothing;
    // Port 2 has no known mode, so it cannot be decided what to undo there, and nothing is sent
    // for it.
    QTest::newRow("deletion: a port not read is abnormal")
        << Step([modes](Fixture &f) { modes(f, {0, -1}); }) << false << 34 << constant(deleted) << QStringList{}
        << kAbnormal << nothing;
    // A hybrid port needs both kinds of work: first its access VLAN goes back to the default, then
    // it leaves each deleted VLAN. Before each membership is written, the id of its registration
    // number is sent, such as 10 for number 3.
    QTest::newRow("deletion: hybrid port")
        << Step([modes](Fixture &f) {
               modes(f, {2});
               f.port().tagVlan[0].accessVlan = vlan(3, 10, "audio");
           })
        << false << 34 << constant(deleted)
        << QStringList{"SetTagVLANAccess:1", "SetTagVLANId:3", "SetTagVLANTrunk:1,3", "SetTagVLANId:4",
                       "SetTagVLANTrunk:1,4"}
        << kComplete
        << received({"SetTagVLANAccess:1=1", "SetTagVLANId:3=10", "SetTagVLANTrunk:1,3=0", "SetTagVLANId:4=20",
                     "SetTagVLANTrunk:1,4=0"});

    // ---- Port items (the selected port is 1 unless said otherwise) ----
    QTest::newRow("basic: only the speed changed")
        << Step([](Fixture &f) { f.port() = portValue(f, [](nowData_Port_t &p) {
               // All eight settings get a known value, so that the edited copy differs from the
               // record in the speed alone and the row can demand a single request.
               p.portUse.fill(1); p.autoCrossover.fill(1); p.speed.fill(1); p.speedDownshift.fill(1);
               p.flowControl.fill(0); p.loopDetectPortUse.fill(1); p.blockingControlPacket.fill(0);
               p.blockingDataPacket.fill(0); }); })
        << true << 1 << Value([](Fixture &f) {
               // Built when the row runs, after the preparation. A record copied while the table
               // was being filled would still hold -1 everywhere.
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) { p.speed[0] = 6; }));
           })
        << QStringList{"SetSpeed:1"} << kComplete << Step([](Fixture &f) { QCOMPARE(f.port().speed[0], 6); });
    // The record holds -1 in every field. The chosen 0 for the port's use has to be sent, since
    // "not read" is not the same as 0, while the other seven fields carry no choice and stay as
    // they are.
    QTest::newRow("basic: a value not read yet is replaced, even by 0; one not chosen is kept")
        << nothing << true << 1 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.portUse[0] = 0; p.autoCrossover[0] = -1; p.speed[0] = -1; p.speedDownshift[0] = -1;
                   p.flowControl[0] = -1; p.loopDetectPortUse[0] = -1; p.blockingControlPacket[0] = -1;
                   p.blockingDataPacket[0] = -1;
               }));
           })
        << QStringList{"SetPortAction:1"} << kComplete
        // -1 in the command is no choice: those flags are left as the switch has them.
        << received({"SetPortAction:1=0", "SetClossStraightAutoCorrect:1=none", "SetShutoutDataPacket:1=none"},
                    [](Fixture &f) {
                        QCOMPARE(f.port().portUse[0], 0);
                        QCOMPARE(f.port().autoCrossover[0], -1);
                        QCOMPARE(f.port().speed[0], -1);
                    });
    // A setting going from 1 to 0 is a real change and has to be written as 0, not mistaken for a
    // missing choice.
    QTest::newRow("basic: flow control alone switched off")
        << Step([](Fixture &f) { f.port() = portValue(f, [](nowData_Port_t &p) {
               p.portUse.fill(1); p.autoCrossover.fill(1); p.speed.fill(1); p.speedDownshift.fill(1);
               p.flowControl.fill(1); p.loopDetectPortUse.fill(1); p.blockingControlPacket.fill(0);
               p.blockingDataPacket.fill(0); }); })
        << true << 1 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) { p.flowControl[0] = 0; }));
           })
        << QStringList{"SetFlowControl:1"} << kComplete << received({"SetFlowControl:1=0"});
    // The editor hands back -1 for a flag that failed to read and that the user left unchosen.
    QTest::newRow("basic: a use that failed to read and was not chosen is kept")
        << Step([](Fixture &f) { f.port() = portValue(f, [](nowData_Port_t &p) {
               p.portUse.fill(-2); p.autoCrossover.fill(1); p.speed.fill(1); p.speedDownshift.fill(1);
               p.flowControl.fill(1); p.loopDetectPortUse.fill(1); p.blockingControlPacket.fill(0);
               p.blockingDataPacket.fill(0); }); })
        << true << 1 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.portUse[0] = -1;
                   p.flowControl[0] = 0;
               }));
           })
        << QStringList{"SetFlowControl:1"} << kComplete
        << received({"SetPortAction:1=none", "SetFlowControl:1=0"}, [](Fixture &f) { QCOMPARE(f.port().portUse[0], -2); });
    // The JXQ4610's list stops at 100 full duplex: the editor selects no option for 1000
    // full duplex and the command carries no speed, while another setting changes.
    QTest::newRow("basic JXQ4610: a speed without an option is kept")
        << Step([](Fixture &f) {
               f.makeJXQ4610(MODELNAME_JXQ4610_8G);
               f.port().portUse.fill(0);
               f.port().autoCrossover.fill(1);
               f.port().speed.fill(6);
               f.port().blockingControlPacket.fill(0);
           })
        << true << 1 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.portUse[0] = 1;
                   p.speed[0] = -1;
               }));
           })
        << QStringList{"SetPortAction:1"} << kComplete
        << received({"SetPortAction:1=1", "SetSpeed:1=none"}, [](Fixture &f) { QCOMPARE(f.port().speed[0], 6); });
    // This family has four basic settings, sent as use, crossover, speed and control packets. The
    // refusal of the speed ends the command: the two before it are kept in the record, while the
    // speed and the control packets stay at -1.
    QTest::newRow("basic JXQ4610: the third of four refused")
        << Step([](Fixture &f) {
               f.makeJXQ4610(MODELNAME_JXQ4610_8G);
               f.facade.Fail("SetSpeed", 0x50000002);
           })
        << true << 1 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.portUse[0] = 1; p.autoCrossover[0] = 1; p.speed[0] = 2; p.speedDownshift[0] = 1;
                   p.flowControl[0] = 1; p.loopDetectPortUse[0] = 1; p.blockingControlPacket[0] = 1;
                   p.blockingDataPacket[0] = 1;
               }));
           })
        << QStringList{"SetPortAction:1", "SetClossStraightAutoCorrect:1", "SetSpeed:1"} << kFailed
        << Step([](Fixture &f) {
               QCOMPARE(f.port().portUse[0], 1);
               QCOMPARE(f.port().autoCrossover[0], 1);
               QCOMPARE(f.port().speed[0], -1);
               QCOMPARE(f.port().blockingControlPacket[0], -1);
           });
    // Five fields differ from the record, but four of them belong to the other family. Only the
    // control packet setting goes out.
    QTest::newRow("basic JXQ4610 never sends the other family's settings")
        << Step([](Fixture &f) {
               f.makeJXQ4610(MODELNAME_JXQ4610_8G);
               f.port().portUse.fill(1);
               f.port().autoCrossover.fill(1);
               f.port().speed.fill(1);
               f.port().blockingControlPacket.fill(0);
           })
        << true << 1 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.speedDownshift[0] = 1; p.flowControl[0] = 1; p.loopDetectPortUse[0] = 1;
                   p.blockingDataPacket[0] = 1; p.blockingControlPacket[0] = 1;
               }));
           })
        << QStringList{"SetShutoutSwitchControlPacket:1"} << kComplete << nothing;
    QTest::newRow("a port outside the records is refused")
        << Step([](Fixture &f) { f.data.selectedPort = 25; }) << true << 85 << constant(4) << QStringList{} << kFailed
        << nothing;
    // An empty member list is still a valid trunk setting. The entry has to be sent with a pair
    // count of 0 and the native id taken from the access VLAN, here 0.
    QTest::newRow("tag VLAN JXQ4610: a trunk entry without elements")
        << Step([](Fixture &f) { f.makeJXQ4610(MODELNAME_JXQ4610_8G); }) << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.tagVlan[0].mode = 1;
                   p.tagVlan[0].accessVlan = vlan(0, 0, "none");
                   p.tagVlan[0].trunkVlanList.clear();
               }));
           })
        << QStringList{"SetVlanPortModeAll"} << kComplete << Step([](Fixture &f) {
               // Worked out inside the callback and judged outside it, because a failed check
               // within the lambda would leave the lambda alone. The size is tested first, as
               // first() needs a list that is not empty.
               bool found = false;
               f.facade.Edit(kSettingMac, [&](FakeNetworkController::Device &d) {
                   found = d.vlanPortModesWritten.size() == 1;
                   if (!found)
                       return;
                   const stVlanPortModeAllEntry &e = d.vlanPortModesWritten.first().ports.first();
                   found = e.portNumber == 1 && e.vlanMode == 1 && e.nativeVlanId == 0 && e.vlanPairCount == 0
                       && e.vlanPairs.isEmpty();
               });
               QVERIFY(found);
               QCOMPARE(f.port().tagVlan[0].mode, 1);
               QCOMPARE(f.notified, 1);
           });
    // The edited record still carries a trunk member from an earlier choice. In access mode it has
    // no meaning, so it must not travel with the entry.
    QTest::newRow("tag VLAN JXQ4610: an access entry carries no elements")
        << Step([](Fixture &f) { f.makeJXQ4610(MODELNAME_JXQ4610_8G); }) << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.tagVlan[0].mode = 0;
                   p.tagVlan[0].accessVlan = vlan(3, 10, "audio");
                   p.tagVlan[0].trunkVlanList = {vlan(4, 20, "control", 1)};
               }));
           })
        << QStringList{"SetVlanPortModeAll"} << kComplete << Step([](Fixture &f) {
               // Start at -1, a number that neither count can have, so a callback that never
               // filled them in cannot pass for 0.
               int count = -1;
               int pairs = -1;
               f.facade.Edit(kSettingMac, [&](FakeNetworkController::Device &d) {
                   count = d.vlanPortModesWritten.first().ports.first().vlanPairCount;
                   pairs = d.vlanPortModesWritten.first().ports.first().vlanPairs.size();
               });
               QCOMPARE(count, 0);
               QCOMPARE(pairs, 0);
           });
    // The tag-VLAN dialog hands back the stored entry when the user changed nothing.
    QTest::newRow("tag VLAN JXQ4610: the entry as the port has it sends nothing")
        << Step([](Fixture &f) {
               // The stored VLAN 99 is not among the registered ids 1, 10, 20 and 30. The edited
               // entry is compared with the port's own, so an unregistered VLAN is neither sent
               // nor replaced by a registered one.
               f.makeJXQ4610(MODELNAME_JXQ4610_8G);
               f.port().tagVlan[0].mode = 0;
               f.port().tagVlan[0].accessVlan = vlan(0, 99, "");
           })
        << true << 14 << Value([](Fixture &f) { return QVariant::fromValue(portValue(f, [](nowData_Port_t &) {})); })
        << QStringList{} << kComplete << Step([](Fixture &f) { QCOMPARE(f.port().tagVlan[0].accessVlan.vlanId, 99); });
    // VLAN 10 changes from member to non-member, while the mark of VLAN 20 is unknown. Only the
    // pair (10, 0) is sent, and the count says 1, matching the pairs sent and not the two entries
    // of the list.
    QTest::newRow("tag VLAN JXQ4610: a trunk mark never read is not sent")
        << Step([](Fixture &f) {
               f.makeJXQ4610(MODELNAME_JXQ4610_8G);
               f.port().tagVlan[0].mode = 1;
               f.port().tagVlan[0].accessVlan = vlan(1, 1, "default");
               f.port().tagVlan[0].trunkVlanList = {vlan(2, 10, "audio", 1), vlan(3, 20, "video", -1)};
           })
        << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) { p.tagVlan[0].trunkVlanList[0].joinFlag = 0; }));
           })
        << QStringList{"SetVlanPortModeAll"} << kComplete << Step([](Fixture &f) {
               QList<QPair<int, int>> pairs;
               int count = -1;
               f.facade.Edit(kSettingMac, [&](FakeNetworkController::Device &d) {
                   count = d.vlanPortModesWritten.first().ports.first().vlanPairCount;
                   pairs = d.vlanPortModesWritten.first().ports.first().vlanPairs;
               });
               QCOMPARE(pairs, (QList<QPair<int, int>>{qMakePair(10, 0)}));
               QCOMPARE(count, 1);
           });
    // The request for a fresh look at the ports does not depend on success: it is made once
    // although the switch refused and the record still holds -1.
    QTest::newRow("tag VLAN JXQ4610 refused still asks for the ports again")
        << Step([](Fixture &f) {
               f.makeJXQ4610(MODELNAME_JXQ4610_8G);
               f.facade.Fail("SetVlanPortModeAll", 0x50000002);
           })
        << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) { p.tagVlan[0].mode = 0; }));
           })
        << QStringList{"SetVlanPortModeAll"} << kFailed << Step([](Fixture &f) {
               QCOMPARE(f.notified, 1);
               QCOMPARE(f.port().tagVlan[0].mode, -1);
           });
    // The refusal comes before any request, and even then the ports are asked for again.
    QTest::newRow("tag VLAN JXQ4700: trunk on a linked port")
        << Step([](Fixture &f) { f.linkedPorts.insert(1); }) << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) { p.tagVlan[0].mode = 1; }));
           })
        << QStringList{} << kNeighbour << Step([](Fixture &f) { QCOMPARE(f.notified, 1); });
    // Modes run from 0 to 2. A 3 is reported as abnormal before anything is sent.
    QTest::newRow("tag VLAN JXQ4700: mode 3") << nothing << true << 14 << Value([](Fixture &f) {
        return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) { p.tagVlan[0].mode = 3; }));
    }) << QStringList{} << kAbnormal << nothing;
    // The mode goes first. VLAN 10 is both the access VLAN and a trunk entry here, yet its id is
    // sent once. The access request carries the registration number 3, not the id 10, and each
    // trunk entry is written with its own mark, the 0 included.
    QTest::newRow("tag VLAN JXQ4700: hybrid leaves the access VLAN's number alone")
        << nothing << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.tagVlan[0].mode = 2;
                   p.tagVlan[0].accessVlan = vlan(3, 10, "audio");
                   p.tagVlan[0].trunkVlanList = {vlan(3, 10, "audio", 0), vlan(4, 20, "control", 1)};
               }));
           })
        << QStringList{"SetTagVLANMode:1", "SetTagVLANId:3", "SetTagVLANAccess:1", "SetTagVLANTrunk:1,3",
                       "SetTagVLANId:4", "SetTagVLANTrunk:1,4"}
        << kComplete
        << received({"SetTagVLANMode:1=2", "SetTagVLANAccess:1=3", "SetTagVLANTrunk:1,3=0", "SetTagVLANTrunk:1,4=1"},
                    [](Fixture &f) {
                        QCOMPARE(f.port().tagVlan[0].mode, 2);
                        QCOMPARE(f.port().tagVlan[0].trunkVlanList.at(1).joinFlag, 1);
                    });
    // The editor hands back -1 for a membership that failed to read and that the user left as it was.
    QTest::newRow("tag VLAN JXQ4700: a trunk membership not chosen is kept")
        << nothing << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.tagVlan[0].mode = 1;
                   // The entry without a choice is skipped as a whole: neither its id nor its
                   // membership is written. The one after it goes out as usual.
                   p.tagVlan[0].trunkVlanList = {vlan(3, 10, "audio", -1), vlan(4, 20, "control", 1)};
               }));
           })
        << QStringList{"SetTagVLANMode:1", "SetTagVLANId:4", "SetTagVLANTrunk:1,4"} << kComplete
        << received({"SetTagVLANTrunk:1,3=none", "SetTagVLANTrunk:1,4=1"});
    // A hybrid port normally writes its access VLAN. With -1 in both numbers that step is left
    // out, and the mode and the trunk entries are still sent.
    QTest::newRow("tag VLAN JXQ4700: an access VLAN not chosen is kept")
        << nothing << true << 14 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.tagVlan[0].mode = 2;
                   p.tagVlan[0].accessVlan = vlanData_t{-1, -1, QString(), 0};
                   p.tagVlan[0].trunkVlanList = {vlan(4, 20, "control", 1)};
               }));
           })
        << QStringList{"SetTagVLANMode:1", "SetTagVLANId:4", "SetTagVLANTrunk:1,4"} << kComplete
        << received({"SetTagVLANAccess:1=none", "SetTagVLANTrunk:1,4=1"});
    QTest::newRow("PoE supply already stored sends nothing")
        << Step([](Fixture &f) { f.port().poeSupply[0] = 1; }) << true << 86 << constant(1) << QStringList{}
        << kComplete << nothing;
    // The record and the request use different codes. In the record 1 means stopped and 0
    // supplying; the request takes 1 to stop and, as the next row shows, 2 to start.
    QTest::newRow("PoE supply stop")
        << Step([](Fixture &f) { f.port().poeSupply[0] = 0; }) << true << 86 << constant(1)
        << QStringList{"SetPoeSupply:1"} << kComplete
        << received({"SetPoeSupply:1=1"}, [](Fixture &f) { QCOMPARE(f.port().poeSupply[0], 1); });
    // Starting is 0 in the record but goes out as 2. After the switch accepts it, the record holds
    // 0 again in its own code.
    QTest::newRow("PoE supply start")
        << Step([](Fixture &f) { f.port().poeSupply[0] = 1; }) << true << 86 << constant(0)
        << QStringList{"SetPoeSupply:1"} << kComplete
        << received({"SetPoeSupply:1=2"}, [](Fixture &f) { QCOMPARE(f.port().poeSupply[0], 0); });
    // A value that is neither 0 nor 1 has no request to go with it and fails, in contrast to -1,
    // which means no choice and ends as done.
    QTest::newRow("PoE supply of another value") << nothing << true << 86 << constant(5) << QStringList{} << kFailed
                                                 << nothing;
    // The editor hands back -1 for a value that failed to read and that the user left
    // unchosen: the switch keeps it, and the command says it is done.
    QTest::newRow("PoE supply failed to read and not chosen sends nothing")
        << Step([](Fixture &f) { f.port().poeSupply[0] = -2; }) << true << 86 << constant(-1) << QStringList{}
        << kComplete << received({"SetPoeSupply:1=none"});
    QTest::newRow("PoE class failed to read and not chosen sends nothing")
        << Step([](Fixture &f) { f.port().poeClass[0] = -2; }) << true << 85 << constant(-1) << QStringList{}
        << kComplete << received({"SetPoeClassSetting:1=none"});
    QTest::newRow("PoE class accepted")
        << nothing << true << 85 << constant(4) << QStringList{"SetPoeClassSetting:1"} << kComplete
        << received({"SetPoeClassSetting:1=4"}, [](Fixture &f) { QCOMPARE(f.port().poeClass[0], 4); });
    // The largest port number the rows use successfully: it lands at index 23 of the record, so
    // this row guards the upper end of the port check.
    QTest::newRow("PoE class on port 24 of a 24-port switch")
        << Step([](Fixture &f) {
               f.data.settingModel = MODELNAME_JXQ4700_24G;
               f.data.maxPort = 24;
               f.data.selectedPort = 24;
           })
        << true << 85 << constant(4) << QStringList{"SetPoeClassSetting:24"} << kComplete
        << Step([](Fixture &f) { QCOMPARE(f.port().poeClass[23], 4); });
    QTest::newRow("PoE class refused")
        << Step([](Fixture &f) { f.facade.Fail("SetPoeClassSetting", 0x50000002); }) << true << 85 << constant(4)
        << QStringList{"SetPoeClassSetting:1"} << kFailed << Step([](Fixture &f) { QCOMPARE(f.port().poeClass[0], -1); });
    // An option the editors had none for comes back as -1: the switch keeps its value.
    QosSetval_t remarkingNotChosen;
    // The index alone says whether a choice was made. Type and class are given real values here to
    // show that they are ignored when the index is -1.
    remarkingNotChosen.dscpIndex = -1;
    remarkingNotChosen.dscpType = 1;
    remarkingNotChosen.dscpClass = 4;
    QTest::newRow("QoS: DSCP remarking not chosen is kept")
        << Step([](Fixture &f) { f.port().dscpRemarking[0] = 2; }) << true << 10
        << constant(QVariant::fromValue(remarkingNotChosen)) << QStringList{} << kComplete
        << received({"SetDscpRemarkingType:1=none", "SetDscpRemarkingClass:1=none"},
                    [](Fixture &f) { QCOMPARE(f.port().dscpRemarking[0], 2); });
    QosSetval_t shapingOnly;
    // The index is what the record keeps, the speed is what the switch is sent. They differ on
    // purpose, so a mix-up of 5 and 4 would show.
    shapingOnly.shapingIndex = 5;
    shapingOnly.shapingSpeed = 4;
    shapingOnly.speedUnit = 1;
    // The chosen shaping differs from the record's 0, but this model has no such setting, so it is
    // passed over without a request and without an error.
    QTest::newRow("QoS on a JXQ4700-8G never shapes")
        << Step([](Fixture &f) {
               f.port().dscpRemarking[0] = 0;
               f.port().shaping[0] = 0;
           })
        << true << 10 << constant(QVariant::fromValue(shapingOnly)) << QStringList{} << kComplete << nothing;
    // Use is switched on before the speed is written. The unit in the value causes no request of
    // its own, and the record takes the index 5 while the switch receives 4.
    QTest::newRow("QoS on a JXQ4700-24G: shaping alone writes no unit")
        << Step([](Fixture &f) {
               f.data.settingModel = MODELNAME_JXQ4700_24G;
               f.port().dscpRemarking[0] = 0;
               f.port().shaping[0] = 0;
               f.port().policing[0] = 0;
           })
        << true << 10 << constant(QVariant::fromValue(shapingOnly))
        << QStringList{"SetQosShapingUse:1", "SetQosShapingSpeed:1"} << kComplete
        << Step([](Fixture &f) {
               QCOMPARE(f.port().shaping[0], 5);
               QCOMPARE(f.facade.written("SetQosShapingSpeed:1").toInt(), 4);
           });
    // A default-constructed value chooses 0 everywhere. Turning shaping and policing off still
    // writes a speed for each, 2, after the use. The remarking already is 0 and causes nothing.
    QTest::newRow("QoS on a JXQ4700-24G: shaping and policing off")
        << Step([](Fixture &f) {
               f.data.settingModel = MODELNAME_JXQ4700_24G;
               f.port().dscpRemarking[0] = 0;
               f.port().shaping[0] = 5;
               f.port().policing[0] = 3;
           })
        << true << 10 << constant(QVariant::fromValue(QosSetval_t{}))
        << QStringList{"SetQosShapingUse:1", "SetQosShapingSpeed:1", "SetQosPolicingUse:1", "SetQosPolicingSpeed:1"}
        << kComplete
        << received({"SetQosShapingUse:1=0", "SetQosShapingSpeed:1=2", "SetQosPolicingUse:1=0",
                     "SetQosPolicingSpeed:1=2"},
                    [](Fixture &f) {
                        QCOMPARE(f.port().shaping[0], 0);
                        QCOMPARE(f.port().policing[0], 0);
                    });
    // The list holds one membership per group, and entry 1 is group 2. With no group left, the use
    // is written as 0 first, then the one membership that changed.
    QTest::newRow("multiple VLAN: leaving the last group ends the use")
        << Step([](Fixture &f) {
               f.port().multipleVlan[0].fill(0);
               f.port().multipleVlan[0][1] = 1;
           })
        << true << 50 << constant(QVariant::fromValue(QList<int>{0, 0, 0}))
        << QStringList{"SetMultipleVLANUse", "SetMultipleVLAN:1,2"} << kComplete
        << received({"SetMultipleVLANUse=0", "SetMultipleVLAN:1,2=0"});
    // Joining a first group turns the use on before the membership is written. Groups 1 and 3 are
    // 0 on both sides and are not sent.
    QTest::newRow("multiple VLAN: the use always, then the changed groups")
        << Step([](Fixture &f) { f.port().multipleVlan[0].fill(0); }) << true << 50
        << constant(QVariant::fromValue(QList<int>{0, 1, 0})) << QStringList{"SetMultipleVLANUse", "SetMultipleVLAN:1,2"}
        << kComplete << Step([](Fixture &f) {
               QCOMPARE(f.facade.written("SetMultipleVLANUse").toBool(), true);
               QCOMPARE(f.port().multipleVlan[0][1], 1);
           });
    // Five kinds are given for each direction, but the fixture's model has three counters.
    // Transmit and receive alternate slot by slot, and index 3, the fourth slot, stays unread in
    // the record.
    QTest::newRow("frame counters: only the model's slots")
        << nothing << true << 75 << Value([](Fixture &f) {
               return QVariant::fromValue(portValue(f, [](nowData_Port_t &p) {
                   p.txCounterType[0] = {{1, 2, 3, 4, 5}};
                   p.rxCounterType[0] = {{1, 2, 3, 4, 5}};
               }));
           })
        << QStringList{"SetTxFrameCounter:1,1", "SetRxFrameCounter:1,1", "SetTxFrameCounter:1,2",
                       "SetRxFrameCounter:1,2", "SetTxFrameCounter:1,3", "SetRxFrameCounter:1,3"}
        << kComplete << Step([](Fixture &f) { QCOMPARE(f.port().txCounterType[0][3], -1); });
}

void TestSwitchSettingsCommands::commands()
{
    QFETCH(Step, prepare);
    QFETCH(bool, portItem);
    QFETCH(int, item);
    QFETCH(Value, value);
    QFETCH(Step, check);
    // New for every row, so failures, links and record values set by one row cannot leak into the
    // next.
    Fixture f;
    prepare(f);
    QStringList calls;
    // The value is built here, after prepare() has run, because many values are copies of the
    // prepared record with one change.
    const QString message = runCommand(f, portItem, item, value(f), &calls);
    QTEST(calls, "calls");
    QTEST(message, "message");
    // Runs after the calls and the message have matched. A mismatch there leaves the function, so
    // a check can rely on the requests that the row lists.
    check(f);
    // The window's user waits for each of them: every one goes before the monitor's polls.
    for (const QString &call : calls)
        QVERIFY2(f.facade.userCount(call) == f.facade.count(call), qPrintable(call + " not made as the user's"));
}

void TestSwitchSettingsCommands::factoryResetOfAJXQ4610()
{
    Fixture f;
    f.makeJXQ4610(MODELNAME_JXQ4610_16G);
    // The fixture's constructor imported the list with 0. It is imported again with 1, the same
    // number that makeJXQ4610() gives to dispType, so the list belongs to this family.
    f.data.ReadVlanSettingFile(registered(), 1);
    f.facade.Fail("execColdStart", 0x50000002);
    QStringList calls;
    // The JXQ4610-16G restarts before it answers: a time-out is success.
    QCOMPARE(runCommand(f, false, 80, QVariant::fromValue(InitReqSetval_t{}), &calls), kReset);
    QCOMPARE(calls, QStringList{"execColdStart"});
    // The recovery time of 300 is the sign used here that the factory defaults were put into the
    // working records.
    QCOMPARE(f.sw().loopRecoveryTimer, 300);
    QCOMPARE(f.data.getVlanList().size(), 1);
    // The shortened VLAN list is handed to the window once, so the registered list follows the
    // reset.
    QCOMPARE(f.saved.size(), 1);
    QCOMPARE(f.saved.first(), QList<vlanData_t>{vlan(1, 1, "default")});
    QCOMPARE(f.notified, 1);

    // The same failure on the 8-port model is a real one. No defaults go into the records and no
    // list is handed over.
    Fixture other;
    other.makeJXQ4610(MODELNAME_JXQ4610_8G);
    other.facade.Fail("execColdStart", 0x50000002);
    QCOMPARE(runCommand(other, false, 80, QVariant::fromValue(InitReqSetval_t{}), &calls), kFailed);
    QCOMPARE(other.sw().loopRecoveryTimer, -1);
    QVERIFY(other.saved.isEmpty());
}

void TestSwitchSettingsCommands::factoryResetWritesTheNameBackOnATimer()
{
    Fixture f;
    // Sets a membership beforehand, so the empty trunk list at the end shows that the reset
    // cleared a used list.
    f.port().tagVlan[2].trunkVlanList[0].joinFlag = 1;
    int attempts = 0;
    // The third attempt clears the failures before the facade answers it, so exactly two tries are
    // refused. The counter is touched in this hook alone.
    f.facade.SetOnCall([&](const QString &call) {
        if (call == QLatin1String("ChangeSwitchName") && ++attempts == 3)
            f.facade.ClearFailures();
    });
    f.facade.Fail("ChangeSwitchName", 0x50000002);
    CJXQ4700SettingThread command;
    command.startRequest(&f);
    QSignalSpy messages(&command, &CJXQ4700SettingThread::MessageUpdate);
    InitReqSetval_t value;
    value.switchName = QStringLiteral("stage-left");
    command.execVRMPMessage_Switch(80, QVariant::fromValue(value));
    // The pauses run on a timer: the reset is waiting for the name and nothing is
    // reported yet.
    QVERIFY(QTest::qWaitFor([&] { return command.isNameRetryPending(); }, 10000));
    // The reset itself has succeeded by now, but the command counts as running until the name is
    // back, so the window must not hear of success yet.
    QCOMPARE(messages.count(), 0);
    QVERIFY(messages.wait(10000));
    QCOMPARE(messages.first().first().toString(), kReset);
    QCOMPARE(f.facade.count("ChangeSwitchName"), 3);
    QCOMPARE(f.facade.written("ChangeSwitchName").toString(), QStringLiteral("stage-left"));
    // The name is what gets repeated. The reset is sent once, as a second one would wipe the
    // switch again.
    QCOMPARE(f.facade.count("setInitRequest"), 1);
    // The working VLAN list is the default VLAN alone; the trunk lists end empty.
    QCOMPARE(f.data.getVlanList().size(), 1);
    QVERIFY(f.port().tagVlan[2].trunkVlanList.isEmpty());
    QCOMPARE(f.saved.size(), 1);
}

void TestSwitchSettingsCommands::factoryResetGivesUpAfterElevenNames()
{
    Fixture f;
    // Never cleared in this test, so each try is refused until the command gives up.
    f.facade.Fail("ChangeSwitchName", 0x50000002);
    CJXQ4700SettingThread command;
    command.startRequest(&f);
    QSignalSpy messages(&command, &CJXQ4700SettingThread::MessageUpdate);
    command.execVRMPMessage_Switch(80, QVariant::fromValue(InitReqSetval_t{}));
    QVERIFY(messages.wait(20000));
    QCOMPARE(messages.first().first().toString(), kFailed);
    // The constant counts all the tries including the first, not just the repeats.
    QCOMPARE(f.facade.count("ChangeSwitchName"), CJXQ4700SettingThread::NameRetryCount);
    // The factory defaults are in, the VLAN lists untouched.
    QCOMPARE(f.sw().loopRecoveryTimer, 300);
    QCOMPARE(f.data.getVlanList().size(), 4);
    QVERIFY(f.saved.isEmpty());
}

void TestSwitchSettingsCommands::factoryResetKeepsVlansOtherSwitchesUse()
{
    Fixture f;
    // Id 20 is registered here and used elsewhere, so it has to stay. Id 99 is used elsewhere but
    // not registered, so it must not appear in the report or in the list.
    f.otherIds = {20, 99};
    QStringList calls;
    const QString message = runCommand(f, false, 80, QVariant::fromValue(InitReqSetval_t{}), &calls);
    // The report has two parts: the reset is done, and because some VLANs are in use the ids
    // listed were not deleted.
    QCOMPARE(message, QStringLiteral("工場出荷時の状態に戻しました。\n使用しているVLANがあるため、以下のVLAN IDは削除されませんでした。\n20"));
    // The kept VLAN retains its registration number 4 although 2 and 3 are now free: the entries
    // are not renumbered.
    QCOMPARE(f.data.getVlanList(), (QList<vlanData_t>{vlan(1, 1, "default"), vlan(4, 20, "control")}));
    QCOMPARE(f.saved.first(), f.data.getVlanList());
    // The trunk lists are rebuilt from the kept VLANs with the mark 0, since no port is a member
    // after a reset. The default VLAN does not appear in them.
    QCOMPARE(f.port().tagVlan[0].trunkVlanList, QList<vlanData_t>{vlan(4, 20, "control", 0)});
    // Ports beyond the model's keep empty trunk lists.
    QVERIFY(f.port().tagVlan[8].trunkVlanList.isEmpty());
}

void TestSwitchSettingsCommands::stoppedResetReportsNothing()
{
    Fixture f;
    f.facade.Fail("ChangeSwitchName", 0x50000002);
    CJXQ4700SettingThread command;
    command.startRequest(&f);
    QSignalSpy messages(&command, &CJXQ4700SettingThread::MessageUpdate);
    command.execVRMPMessage_Switch(80, QVariant::fromValue(InitReqSetval_t{}));
    // Stops at the moment when no request is running and the timer is the only thing that would
    // carry the reset on.
    QVERIFY(QTest::qWaitFor([&] { return command.isNameRetryPending(); }, 10000));
    command.stopRequest();
    QVERIFY(!command.isNameRetryPending());
    // Several pauses long: no further try and no report.
    QVERIFY(!messages.wait(QvzTiming::Ms(QvzTiming::SettingNameRetryPause) * 5));
    // The one try is the first, made before the stop.
    QCOMPARE(f.facade.count("ChangeSwitchName"), 1);
}

// Each row names a command and the request to be held during it. The rows cover both kinds of
// commands and, with the factory reset, a request that comes late in a chain of several.
void TestSwitchSettingsCommands::windowNeverWaitsForTheSwitch_data()
{
    QTest::addColumn<bool>("portItem");
    QTest::addColumn<int>("item");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("heldCall");
    QTest::addColumn<QString>("message");

    QTest::newRow("restart") << false << 79 << QVariant() << "ReqRestart" << kRestarted;
    QTest::newRow("system name") << false << 0 << QVariant(QStringLiteral("foh")) << "ChangeSwitchName" << kComplete;
    QTest::newRow("counter reset") << false << 75 << QVariant() << "ClearCounter" << kComplete;
    // Holds the name and not the reset, to show that the later step runs on a worker as well.
    QTest::newRow("factory reset, the name written back") << false << 80 << QVariant::fromValue(InitReqSetval_t{})
                                                          << "ChangeSwitchName" << kReset;
    QTest::newRow("PoE class") << true << 85 << QVariant(4) << "SetPoeClassSetting:1" << kComplete;
}

void TestSwitchSettingsCommands::windowNeverWaitsForTheSwitch()
{
    QFETCH(bool, portItem);
    QFETCH(int, item);
    QFETCH(QVariant, value);
    QFETCH(QString, heldCall);
    QFETCH(QString, message);

    HeldCommand h(heldCall);
    if (portItem)
        h.command.execVRMPMessage_Port(item, value, false, 0);
    else
        h.command.execVRMPMessage_Switch(item, value);
    // The switch holds its reply: the window's thread goes on meanwhile.
    QVERIFY2(h.gate.waitHeld(), "(the request never reached the switch)");
    // The request has no answer yet, so the command must neither count as finished nor have
    // reported.
    QVERIFY(!h.command.isIdle());
    QCOMPARE(h.messages.count(), 0);
    h.gate.open();
    QVERIFY(h.messages.wait(10000));
    QCOMPARE(h.messages.count(), 1);
    QCOMPARE(h.messages.first().first().toString(), message);
    // Before the flag is read, the worker has to be done: it might otherwise still make a request
    // after the test has looked.
    QVERIFY(workersAtRest());
    QVERIFY2(!h.gate.onWindowThread, "(a request was sent on the window's thread)");
}

void TestSwitchSettingsCommands::valuesReadMeanwhileStay()
{
    HeldCommand h(QStringLiteral("SetPortAction:1"));
    Fixture &f = h.f;
    f.port().portUse[0] = 1;
    f.port().portUse[1] = 1;
    f.port().speed[0] = PORT_SPEED_AUTO;
    // A snapshot taken before the reading pass stores anything. It holds the old use of port 2 and
    // the old speed of port 1, so writing it back as a whole would undo the newer values. Only the
    // use of port 1 is changed in it.
    nowData_Port_t edited = f.port();
    edited.portUse[0] = 0;
    h.command.execVRMPMessage_Port(1, QVariant::fromValue(edited), true, 0);
    QVERIFY(h.gate.waitHeld());
    // The reading pass stores what it read while the switch works on the command.
    f.port().portUse[1] = 0;
    // A different field of the very port the command works on, so keeping the other ports apart is
    // not enough: the result has to be merged setting by setting.
    f.port().speed[0] = PORT_SPEED_100_FULL;
    f.sw().ledMode = 1;
    h.gate.open();
    QVERIFY(h.messages.wait(10000));
    QCOMPARE(h.messages.first().first().toString(), kComplete);
    QCOMPARE(f.port().portUse[0], 0); // the command's
    QCOMPARE(f.port().portUse[1], 0); // read meanwhile
    QCOMPARE(f.port().speed[0], int(PORT_SPEED_100_FULL));
    QCOMPARE(f.sw().ledMode, 1);
    QVERIFY(workersAtRest());
}

void TestSwitchSettingsCommands::commandsRunInOrderEachFromTheLast()
{
    HeldCommand h(QStringLiteral("SetLedBrightness"));
    // The starting value decides the outcome. Compared with this 1 when they were given, the
    // second command would send 0 again and the third would send nothing. Compared when their turn
    // comes, the second sends nothing and the third sends 1.
    h.f.sw().ledMode = 1;
    h.command.execVRMPMessage_Switch(68, 0);
    QVERIFY(h.gate.waitHeld());
    // Given while the first runs: the second finds 0 already set and sends nothing, the
    // third sends 1 after it.
    h.command.execVRMPMessage_Switch(68, 0);
    h.command.execVRMPMessage_Switch(68, 1);
    // Two permits, one for the first command and one for the third. The second makes no request
    // and needs none.
    h.gate.open(2);
    // Three reports for two requests: the command that had nothing to send answers too.
    QVERIFY(QTest::qWaitFor([&] { return h.messages.count() == 3; }, 10000));
    QCOMPARE(h.f.facade.count("SetLedBrightness"), 2);
    QCOMPARE(h.f.facade.written("SetLedBrightness").toInt(), 1);
    QCOMPARE(h.f.sw().ledMode, 1);
    QVERIFY(h.command.isIdle());
    QVERIFY(workersAtRest());
}

void TestSwitchSettingsCommands::commandGivenDuringAResetGoesAfterItsName()
{
    // A command given while the factory reset runs reaches the switch only once the
    // switch has its name back, so it is not lost to the restart or named by default.
    HeldCommand h(QStringLiteral("setInitRequest"));
    InitReqSetval_t value;
    value.switchName = QStringLiteral("stage-left");
    h.command.execVRMPMessage_Switch(80, QVariant::fromValue(value));
    QVERIFY(h.gate.waitHeld());
    // The LED mode has not been read in this fixture, so this command is certain to send a request
    // whose place in the order can be checked.
    h.command.execVRMPMessage_Switch(68, 1);
    h.gate.open();
    QVERIFY(QTest::qWaitFor([&] { return h.messages.count() == 2; }, 10000));
    QStringList order;
    // The other requests of the reset are left out, so the comparison states just the one order
    // that matters.
    for (const QString &call : h.f.facade.calls()) {
        if (call == QLatin1String("ChangeSwitchName") || call == QLatin1String("SetLedBrightness"))
            order << call;
    }
    QCOMPARE(order, (QStringList{"ChangeSwitchName", "SetLedBrightness"}));
    // The reports follow the same order as the commands, and the reset's comes first.
    QCOMPARE(h.messages.at(0).first().toString(), kReset);
    QCOMPARE(h.messages.at(1).first().toString(), kComplete);
    QVERIFY(workersAtRest());
}

void TestSwitchSettingsCommands::resultForAnotherSwitchIsDropped()
{
    HeldCommand h(QStringLiteral("SetLedBrightness"));
    h.command.execVRMPMessage_Switch(68, 0);
    QVERIFY(h.gate.waitHeld());
    // Queued behind the held command, to see what becomes of work that has not started when the
    // window moves on.
    h.command.execVRMPMessage_Switch(69, 1);
    // The window goes on to another switch before the first answers.
    h.f.data.settingMacAddr = QByteArray("\x00\x11\x22\x33\x44\x66", 6);
    h.gate.open();
    // Dropping the work must still leave the object idle, ready for commands to the new switch.
    QVERIFY(QTest::qWaitFor([&] { return h.command.isIdle(); }, 10000));
    QVERIFY(workersAtRest());
    QCOMPARE(h.messages.count(), 0);
    // The first command did reach the old switch, but its result must not be stored: the records
    // now belong to another one. The queued command is not sent at all, neither to the old switch
    // nor to the new.
    QCOMPARE(h.f.sw().ledMode, -1);
    QCOMPARE(h.f.facade.count("SetEnergySaving"), 0);
}

void TestSwitchSettingsCommands::goneWhileItsCommandRuns()
{
    Fixture f;
    Gate gate;
    gate.install(f, QStringLiteral("ReqRestart"));
    // On the heap, so the test can choose the moment of deletion while the fixture and the gate,
    // which the worker still uses, stay alive.
    auto *command = new CJXQ4700SettingThread;
    command->startRequest(&f);
    QSignalSpy messages(command, &CJXQ4700SettingThread::MessageUpdate);
    command->execVRMPMessage_Switch(79, QVariant());
    QVERIFY(gate.waitHeld());
    // Its end waits for nothing, however briefly: no wait of ours is told, the thread
    // sleeps nowhere, and the switch is still holding the worker when the delete returns.
    const int reports = QvzWindowWait::ReportCount();
    // Started after waitHeld(), whose own waiting would otherwise count against the deletion.
    CWindowGap gap;
    delete command;
    const QStringList heldUp = gap.HeldUp();
    QVERIFY2(heldUp.isEmpty(), qPrintable(heldUp.join(QStringLiteral("; "))));
    QCOMPARE(QvzWindowWait::ReportCount(), reports);
    // The worker is still inside the held call, so the deletion cannot have waited for it.
    QCOMPARE(CQvzWorkerPool::Shared().BusyCount(), 1);
    // The worker ends alone and reports to nobody.
    gate.open();
    QVERIFY(workersAtRest());
    // Delivers anything the worker may have posted at its end. Without this, a late message could
    // sit in the queue and the count of 0 would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(messages.count(), 0);
}

// Needs no display: a core application supplies the event loop that the timers, the waits and the
// messages from the workers depend on.
QTEST_GUILESS_MAIN(TestSwitchSettingsCommands)
#include "tst_switchsettings_commands.moc"
