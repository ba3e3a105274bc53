// The system-name dialog over the real registry and the fake facade: what is sent,
// what is read back (as UTF-8, whatever the locale), what the user is told and what
// the opener gets; the name field's validator.

#include "tools/CSSysNameSettingDialog.h"

#include "common/QvzCancelScope.h"
#include "common/QvzWindowWait.h"
#include "common/QvzWorkerPool.h"
#include "registry/RegistryFixture.h"
#include "support/Latin1Locale.h"
#include "support/SilentSwitch.h"
#include "support/WindowGap.h"
#include "views/QvzUserDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using namespace RegistryTest;

namespace {

// Records every box and answers OK.
class CBoxLog : public IQvzUserDialogs
{
public:
    // Each box becomes one string of icon number, title and text, so a test compares all three at
    // once. The call returns without opening anything, and so no test has to dismiss a box. The
    // title and text go in through one two-argument arg() call, which keeps a "%3" inside a title
    // from being expanded.
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        boxes.append(QStringLiteral("%1|%2|%3").arg(int(icon)).arg(title, text));
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *dialog) override { return dialog->exec(); }
    void OpenUrl(const QUrl &) override {}

    QStringList boxes;
};

// kSet is more than an expected text: changeAndReadBack derives the icon and the number of
// notifications from whether a row expects it.
const QString kSet = QStringLiteral("機器名を設定しました。");
const QString kFailed = QStringLiteral("機器名の設定に失敗しました。");
const QString kMayHaveReached = QStringLiteral("機器名の変更は取り消しましたが、スイッチに届いている可能性があります。");

// Builds the search answer that seeds the registry's record of a switch. Fields not set here stay
// zero, and a model or system name too long for its array is cut to leave room for the terminator.
StSearchReply Reply(const QByteArray &mac, const QByteArray &model, const QByteArray &systemName)
{
    StSearchReply reply{};
    // Six bytes are read whatever the array's size, so the caller must pass a full MAC address.
    memcpy(reply.mac, mac.constData(), 6);
    qstrncpy(reply.modelName, model.constData(), sizeof reply.modelName);
    qstrncpy(reply.systemName, systemName.constData(), sizeof reply.systemName);
    reply.portCount = 8;
    return reply;
}

// A switch that keeps a new name waiting while the test holds it (and refuses it
// when the hold runs out).
class CSilentNameFacade : public FakeNetworkController
{
public:
    // Runs on a pool thread and blocks there in Hold(), which leaves the test's own thread free to
    // click and to turn its event loop. A hold that runs out returns the error before the device
    // is touched, so the old name stays.
    quint32 ChangeSwitchName(QString name, const unsigned char *mac) override
    {
        if (!silence.Hold())
            return 0x50000002;
        // The device takes the new name before the base class handles the call, so a GetSystemName
        // that follows finds it.
        Edit(QByteArray(reinterpret_cast<const char *>(mac), 6),
             [&name](Device &d) { d.systemName = name.toUtf8(); });
        return FakeNetworkController::ChangeSwitchName(name, mac);
    }
    CSwitchSilence silence;
};

// A silent switch asked for a new name as the request engine asks it: before every
// attempt it looks at the cancel flag, and each attempt waits its time-out.
class CAttemptingNameFacade : public FakeNetworkController
{
public:
    // Left alone, the four attempts take 4 x 600 = 2400 ms. The gap between a cancelled run and a
    // full one is what resetSendsNothingMoreAfterACancel counts.
    static constexpr int kAttempts = 4;
    static constexpr int kAttemptMs = 600;
    quint32 ChangeSwitchName(QString, const unsigned char *) override
    {
        // The flag is looked at only between attempts. A cancel 300 ms into the first sleep lets
        // that attempt run its remaining 300 ms, and then the loop stops with attempts at 1.
        for (int i = 0; i < kAttempts && !CQvzCancelScope::Cancelled(); ++i) {
            // Counted before the sleep, so the test can see that an attempt is under way and
            // cancel in the middle of it.
            ++attempts;
            QThread::msleep(kAttemptMs);
        }
        // Set once no further attempt can start, whether the loop was cancelled or ran out. From
        // here on the attempt count is final.
        ended = true;
        return 0x50000002;
    }
    // Both are written by the thread making the call while the test's thread polls them, hence the
    // atomics.
    std::atomic<int> attempts{0};
    std::atomic<bool> ended{false};
};

} // namespace

class TestToolsSysName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void changeAndReadBack_data();
    void changeAndReadBack();
    void cancelSendsNothing();
    void answersWhileTheSwitchIsSilent();
    void cancelEndsTheWaitForASilentSwitch_data();
    void cancelEndsTheWaitForASilentSwitch();
    void resetSendsNothingMoreAfterACancel_data();
    void resetSendsNothingMoreAfterACancel();
    void nameValidator_data();
    void nameValidator();
    void withoutRegistry();
    void screenshot();

private:
    // Built anew for each test function and each data row, so no record, device or call log
    // carries over.
    std::unique_ptr<Fixture> m_f;
    // Outlives the single tests, unlike the fixture, so init() has to empty it before the next one
    // counts boxes.
    CBoxLog m_boxes;
    const QByteArray m_mac = Mac(0x21);
};

void TestToolsSysName::initTestCase()
{
    PrepareDataFolder();
}

void TestToolsSysName::init()
{
    // The fixture comes first and the box log is installed last. Only a plain pointer to the
    // member is handed over, and cleanup() withdraws it.
    m_f.reset(new Fixture);
    m_boxes.boxes.clear();
    SetQvzUserDialogs(&m_boxes);
}

void TestToolsSysName::cleanup()
{
    SetQvzUserDialogs(nullptr);
    m_f.reset();
}

// Each row sets the name on record, the user's choice and what the switch ends up holding, then
// lists the calls, the box and the final name that must follow.
void TestToolsSysName::changeAndReadBack_data()
{
    QTest::addColumn<QByteArray>("current");   // the record's name, UTF-8
    QTest::addColumn<bool>("any");             // any text chosen, else the default
    QTest::addColumn<QString>("typed");
    // Independent of what was typed: the test's hook puts this in the device when the change is
    // asked for. A row can so have the switch shorten the name or keep a different one.
    QTest::addColumn<QByteArray>("reported");  // what the switch holds after the change, UTF-8
    QTest::addColumn<QString>("failing");      // the facade operation that fails
    QTest::addColumn<QStringList>("sent");     // the facade calls, in order
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("sysName");      // GetSysName afterwards

    const QStringList both{"ChangeSwitchName", "GetSystemName"};
    // Asking for the name already on record counts as success without any traffic. The reported
    // name is left empty because the hook that would use it never fires.
    QTest::newRow("unchanged sends nothing") << QByteArray("core-sw") << true << "core-sw" << QByteArray() << ""
                                             << QStringList() << kSet << "core-sw";
    QTest::newRow("unchanged non-ASCII name sends nothing")
        << QByteArray("コア-1") << true << QString::fromUtf8("コア-1") << QByteArray() << "" << QStringList() << kSet
        << QString::fromUtf8("コア-1");
    QTest::newRow("default over an empty name sends nothing") << QByteArray() << false << "ignored" << QByteArray()
                                                              << "" << QStringList() << kSet << "";
    QTest::newRow("new name") << QByteArray("core-sw") << true << "edge-1" << QByteArray("edge-1") << "" << both
                              << kSet << "edge-1";
    // With the default chosen, the typed column is not put in the field, and any name the switch
    // reports is accepted as the result.
    QTest::newRow("default name read back as UTF-8")
        << QByteArray("core-sw") << false << "core-sw" << QByteArray("スイッチ_S0001") << "" << both << kSet
        << QString::fromUtf8("スイッチ_S0001");
    // The longest name the switch holds. All 64 characters must come back, so nothing may be given
    // up for a terminator.
    QTest::newRow("a 64-byte name read back whole")
        << QByteArray("core-sw") << false << "" << QByteArray(64, 'n') << "" << both << kSet
        << QString(64, QLatin1Char('n'));
    // The switch keeps 64 bytes of a longer name: a character cut by that is left out.
    const QString kanji22 = QString(22, QChar(0x6A5F)); // 66 bytes
    // Each of these characters takes three bytes in UTF-8. The first 64 bytes hold 21 whole ones
    // (63 bytes) and the first byte of the 22nd, which must vanish and not turn into a replacement
    // character.
    QTest::newRow("default name cut inside a kanji")
        << QByteArray("core-sw") << false << "" << kanji22.toUtf8().left(64) << "" << both << kSet
        << kanji22.left(21);
    // 61 + 4 = 65 bytes, so the cut leaves three of the last character's four bytes. All three
    // have to go, leaving the 61 letters.
    QTest::newRow("default name cut inside a four-byte character")
        << QByteArray("core-sw") << false << "" << (QByteArray(61, 'n') + QByteArray("\xF0\x9F\x98\x80")).left(64)
        << "" << both << kSet << QString(61, QLatin1Char('n'));
    // The counterpart of the two cut names: 1 + 21 x 3 = 64 bytes, filled exactly. Trimming the
    // last character merely because the name is full would fail here.
    QTest::newRow("a 64-byte name ending on a whole kanji")
        << QByteArray("core-sw") << false << "" << (QByteArray("n") + QString(21, QChar(0x6A5F)).toUtf8()) << ""
        << both << kSet << QLatin1Char('n') + QString(21, QChar(0x6A5F));
    // For a typed name the read-back must match it. On a mismatch the dialog reports failure and
    // keeps the name it opened with, not the one the switch reported.
    QTest::newRow("switch keeps another name") << QByteArray("core-sw") << true << "edge-1" << QByteArray("edge-2")
                                               << "" << both << kFailed << "core-sw";
    // An empty text is still sent, and the switch then holds a name of its own. That differs from
    // the empty text asked for, so this is told as a failure, unlike the same outcome with the
    // default chosen.
    QTest::newRow("empty any text resets and fails") << QByteArray("core-sw") << true << "" << QByteArray("JXQ_S1")
                                                     << "" << both << kFailed << "core-sw";
    // A refused change ends the sequence, so no read-back is expected.
    QTest::newRow("change refused") << QByteArray("core-sw") << true << "edge-1" << QByteArray() << "ChangeSwitchName"
                                    << QStringList{"ChangeSwitchName"} << kFailed << "core-sw";
    // Here the switch does hold the new name, but without a read-back to confirm it the dialog
    // reports failure and keeps the old one.
    QTest::newRow("read-back refused") << QByteArray("core-sw") << true << "edge-1" << QByteArray("edge-1")
                                       << "GetSystemName" << both << kFailed << "core-sw";
}

// Runs one row from opening the dialog to the message box, then checks the facade calls, the box,
// the result code, the name and the signals. The registry's record and the fake device start with
// the same name.
void TestToolsSysName::changeAndReadBack()
{
    QFETCH(QByteArray, current);
    QFETCH(bool, any);
    QFETCH(QString, typed);
    QFETCH(QByteArray, reported);
    QFETCH(QString, failing);
    QFETCH(QStringList, sent);
    QFETCH(QString, box);
    QFETCH(QString, sysName);
    // Names that the locale's 8-bit encoding cannot carry show any use of it.
    Latin1Locale latin1;
    const StSearchReply reply = Reply(m_mac, "JXQ4600-8", current);
    m_f->registry->SetModelDataInfoList(&reply);
    FakeNetworkController::Device device;
    device.systemName = current;
    m_f->facade.SetDevice(m_mac, device);
    if (!failing.isEmpty())
        m_f->facade.Fail(failing, 0x50000005);
    FakeNetworkController &facade = m_f->facade;
    const QByteArray mac = m_mac;
    // Plays the switch's part: whatever name is asked for, the device ends up with the row's
    // reported one. The address and the reported name are captured by value, so the hook holds its
    // own copies.
    facade.SetOnCall([&facade, mac, reported](const QString &call) {
        if (call == QLatin1String("ChangeSwitchName"))
            facade.Edit(mac, [&reported](FakeNetworkController::Device &d) { d.systemName = reported; });
    });
    // Drops the calls made while the fixture and the record were set up, so the log starts with
    // the dialog.
    m_f->facade.clearCalls();

    CSSysNameSettingDialog dialog(m_f->facade, m_mac, m_f->registry.get());
    QCOMPARE(dialog.GetSysName(), QString::fromUtf8(current));
    QCOMPARE(dialog.Form().lineEditSwitchName->text(), QString::fromUtf8(current));
    QSignalSpy detail(&dialog, &CSSysNameSettingDialog::NotifyDetailDevInfoUpdate);
    QSignalSpy history(&dialog, &CSSysNameSettingDialog::NotifyHistoryMessageDispRequest);
    if (any) {
        dialog.Form().radioButton_Any->setChecked(true);
        dialog.Form().lineEditSwitchName->setText(typed);
    } else {
        dialog.Form().radioButton_Default->setChecked(true);
    }
    // The name field is open for typing only while the free text is chosen.
    QCOMPARE(dialog.Form().lineEditSwitchName->isEnabled(), any);
    // The answer arrives through the event loop after the click, so the appearance of the box is
    // what marks the end of the change.
    dialog.Form().buttonBox->button(QDialogButtonBox::Ok)->click();
    QTRY_COMPARE(m_boxes.boxes.size(), 1);
    m_f->facade.SetOnCall(nullptr);

    QStringList calls = m_f->facade.calls();
    calls.removeAll(QStringLiteral("GetPoeSupply")); // the registry's own start-up pass
    QStringList asked;
    // Keeps just the two name operations, in their order. Other calls the registry makes meanwhile
    // do not disturb the comparison.
    for (const QString &call : calls) {
        if (call == QLatin1String("ChangeSwitchName") || call == QLatin1String("GetSystemName"))
            asked.append(call);
    }
    QCOMPARE(asked, sent);
    if (sent.contains(QStringLiteral("ChangeSwitchName"))) {
        // The default is asked for with a null name.
        const QVariant name = m_f->facade.written(QStringLiteral("ChangeSwitchName"));
        if (failing != QLatin1String("ChangeSwitchName"))
            QCOMPARE(name.toString(), any ? typed : QString());
    }
    QCOMPARE(m_boxes.boxes.size(), 1);
    // Success is shown with the information icon, and both kinds of failure in the rows with the
    // warning icon.
    const int icon = box == kSet ? int(QMessageBox::Information) : int(QMessageBox::Warning);
    QCOMPARE(m_boxes.boxes.first(), QStringLiteral("%1|%2|%3").arg(icon).arg(dialog.windowTitle(), box));
    // A failed change closes the dialog as accepted too. An opener cannot tell success from the
    // result code.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.GetSysName(), sysName);
    // The signals announce a real change. An unchanged name shows the success box but sent
    // nothing, so it gives 0 notifications, and so does every failure.
    const int notified = (box == kSet && !sent.isEmpty()) ? 1 : 0;
    QCOMPARE(detail.size(), notified);
    QCOMPARE(history.size(), notified);
}

void TestToolsSysName::cancelSendsNothing()
{
    const StSearchReply reply = Reply(m_mac, "JXQ4600-8", "core-sw");
    m_f->registry->SetModelDataInfoList(&reply);
    m_f->facade.clearCalls();
    CSSysNameSettingDialog dialog(m_f->facade, m_mac, m_f->registry.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("機器名の設定-[%1]").arg(m_f->registry->GetTreeLabel(m_mac)));
    // The text must differ from the record: an unchanged name would send nothing even with OK, and
    // the test would prove nothing about Cancel.
    dialog.Form().lineEditSwitchName->setText(QStringLiteral("other"));
    dialog.Form().buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_f->facade.count(QStringLiteral("ChangeSwitchName")), 0);
    QVERIFY(m_boxes.boxes.isEmpty());
    QCOMPARE(dialog.GetSysName(), QStringLiteral("core-sw"));
}

// Events posted to the dialog's thread while the switch keeps the new name waiting are
// answered; meanwhile OK is off and Cancel on, and the switch's answer is told once it
// arrives. The change is made as the user's, before the monitor's polls of the switch.
void TestToolsSysName::answersWhileTheSwitchIsSilent()
{
    constexpr int kAnswersWanted = 20;
    // Declared before the dialog that uses it, so it is destroyed after it.
    CSilentNameFacade facade;
    FakeNetworkController::Device device;
    device.systemName = "old-name";
    facade.SetDevice(m_mac, device);
    // Without a registry the dialog opens with an empty name, so "new-name" counts as a change and
    // is sent.
    CSSysNameSettingDialog dialog(facade, m_mac, nullptr);
    dialog.Form().lineEditSwitchName->setText(QStringLiteral("new-name"));
    dialog.show();

    bool heldWhileSilent = false;
    CSilenceProber prober(facade.silence, kAnswersWanted, true, [&](int answered) {
        // Halfway, at the 10th answered event, the request is still held. The second click on OK
        // lands on a disabled button and does nothing, which the count of one ChangeSwitchName
        // call confirms at the end.
        if (answered == kAnswersWanted / 2) {
            dialog.Form().buttonBox->button(QDialogButtonBox::Ok)->click();
            heldWhileSilent = dialog.isVisible() && !dialog.Form().buttonBox->button(QDialogButtonBox::Ok)->isEnabled()
                && dialog.Form().buttonBox->button(QDialogButtonBox::Cancel)->isEnabled();
        }
    });

    dialog.Form().buttonBox->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_boxes.boxes.isEmpty(), 2 * CSwitchSilence::kHangMs);
    // The prober stops before the queue is emptied, so its last events are delivered before the
    // count is read.
    prober.Stop();
    QCoreApplication::sendPostedEvents();

    QVERIFY2(prober.Answered() >= kAnswersWanted,
             qPrintable(QStringLiteral("the dialog answered %1 events while the switch was silent")
                            .arg(prober.Answered())));
    QVERIFY(heldWhileSilent);
    QCOMPARE(m_boxes.boxes,
             QStringList{QStringLiteral("%1|%2|%3").arg(int(QMessageBox::Information)).arg(dialog.windowTitle(), kSet)});
    QCOMPARE(facade.written(QStringLiteral("ChangeSwitchName")).toString(), QStringLiteral("new-name"));
    QCOMPARE(dialog.GetSysName(), QStringLiteral("new-name"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // One call in all and one made as the user's: the click during the silence started no second
    // request.
    QCOMPARE(facade.count(QStringLiteral("ChangeSwitchName")), 1);
    QCOMPARE(facade.userCount(QStringLiteral("ChangeSwitchName")), 1);
}

void TestToolsSysName::cancelEndsTheWaitForASilentSwitch_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("afterMs"); // how long the switch was silent before
    // Zero skips the extra wait, so the user leaves as soon as the request is known to be held.
    // All rows must end the same way.
    QTest::newRow("Cancel at once") << "Cancel" << 0;
    QTest::newRow("Escape at once") << "Escape" << 0;
    QTest::newRow("Escape after a while") << "Escape" << 300;
    QTest::newRow("Close after a while") << "Close" << 300;
}

// A switch that fell silent keeps the new name waiting: Cancel, Escape or Close ends
// the dialog at once, and taking it down as its opener does waits for nothing (the
// window's loop keeps turning); the user is told the change may have reached the
// switch, and the answer that comes later shows nothing.
void TestToolsSysName::cancelEndsTheWaitForASilentSwitch()
{
    QFETCH(QString, how);
    QFETCH(int, afterMs);
    CSilentNameFacade facade;
    FakeNetworkController::Device device;
    device.systemName = "old-name";
    facade.SetDevice(m_mac, device);
    // On the heap, so that its deletion can be placed inside the measured stretch. The title and
    // the name are copied first because the title is still needed once the dialog is gone.
    auto *dialog = new CSSysNameSettingDialog(facade, m_mac, nullptr);
    const QString before = dialog->GetSysName();
    const QString title = dialog->windowTitle();
    dialog->Form().lineEditSwitchName->setText(QStringLiteral("new-name"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->Form().buttonBox->button(QDialogButtonBox::Ok)->click();
    // Makes sure the request has reached the facade and is blocked there. Cancelling earlier would
    // exercise a change that had not yet gone out.
    QTRY_VERIFY_WITH_TIMEOUT(facade.silence.Waiting(), CSwitchSilence::kHangMs);
    if (afterMs)
        QTest::qWait(afterMs);

    CWindowGap gap;
    // The report count is kept across tests, so only its growth from here on matters.
    const int reports = QvzWindowWait::ReportCount();
    // Restarted right before the cancel, which keeps the opening of the window and the waits above
    // out of the measurement.
    gap.Restart();
    if (how == QLatin1String("Escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == QLatin1String("Close"))
        dialog->close();
    else
        dialog->Form().buttonBox->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(dialog->GetSysName(), before);
    delete dialog;
    // Lets the event loop turn after the deletion, so a hold-up caused by taking the dialog down
    // can show.
    QTest::qWait(50);
    const QStringList heldUp = gap.HeldUp();
    QVERIFY2(heldUp.isEmpty(), qPrintable(heldUp.join(QStringLiteral("; "))));
    QCOMPARE(QvzWindowWait::ReportCount(), reports);
    const QStringList told{QStringLiteral("%1|%2|%3").arg(int(QMessageBox::Warning)).arg(title, kMayHaveReached)};
    QCOMPARE(m_boxes.boxes, told);

    // Only now is the held call let go, with its dialog already deleted. It still runs inside the
    // local facade, so the pool must be idle before this function returns and destroys that
    // facade.
    facade.silence.Answer();
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, CSwitchSilence::kHangMs);
    QCoreApplication::sendPostedEvents();
    // The same single warning as before: the late success adds no box.
    QCOMPARE(m_boxes.boxes, told);
}

void TestToolsSysName::resetSendsNothingMoreAfterACancel_data()
{
    QTest::addColumn<bool>("escape"); // else Cancel
    QTest::addColumn<int>("intoTheAttemptMs");
    QTest::newRow("Escape early in the first attempt") << true << 0;
    // Half of 600 ms, so the cancel falls in the middle of the attempt's sleep and well before the
    // next look at the flag.
    QTest::newRow("Escape late in the first attempt") << true << CAttemptingNameFacade::kAttemptMs / 2;
    QTest::newRow("Cancel late in the first attempt") << false << CAttemptingNameFacade::kAttemptMs / 2;
}

// Back to the default name, cancelled while the silent switch is asked: the attempt
// under way is the last one, whenever in it the user cancels.
void TestToolsSysName::resetSendsNothingMoreAfterACancel()
{
    QFETCH(bool, escape);
    QFETCH(int, intoTheAttemptMs);
    CAttemptingNameFacade facade;
    FakeNetworkController::Device device;
    device.systemName = "old-name";
    facade.SetDevice(m_mac, device);
    // The registry knows the switch by another name: the reset is sent.
    const StSearchReply reply = Reply(m_mac, "JXQ4600-8", "old-name");
    m_f->registry->SetModelDataInfoList(&reply);
    {
        // The inner scope destroys the dialog while the attempt is still sleeping, as an opener
        // would after a cancel.
        CSSysNameSettingDialog dialog(facade, m_mac, m_f->registry.get());
        dialog.Form().radioButton_Default->setChecked(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.Form().buttonBox->button(QDialogButtonBox::Ok)->click();
        // The first attempt lasts 600 ms, which is the time the polling has to catch the count at
        // exactly 1.
        QTRY_VERIFY_WITH_TIMEOUT(facade.attempts.load() == 1, CSwitchSilence::kHangMs);
        if (intoTheAttemptMs)
            QTest::qWait(intoTheAttemptMs);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.Form().buttonBox->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!dialog.isVisible());
    }
    // With 1 attempt at the cancel, a final count of 2 is still accepted, while 3 fails. Reaching
    // all 4 fails in any case, since that is what an ignored cancel would give.
    const int atCancel = facade.attempts.load();
    QTRY_VERIFY_WITH_TIMEOUT(facade.ended.load(), CSwitchSilence::kHangMs);
    // One attempt may have passed its look at the flag just before the cancel.
    QVERIFY2(facade.attempts.load() <= atCancel + 1 && facade.attempts.load() < CAttemptingNameFacade::kAttempts,
             qPrintable(QStringLiteral("%1 attempts went out, %2 of them after the cancel")
                            .arg(facade.attempts.load())
                            .arg(facade.attempts.load() - atCancel)));
    // The ended flag is set before the call returns, so it does not prove that the thread has left
    // the facade. An idle pool does, and the facade may then be destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, CSwitchSilence::kHangMs);
}

void TestToolsSysName::nameValidator_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    // Has no question mark, which gets a row of its own. At 54 characters it stays below the
    // length limit, so a missing character here can only mean it was refused.
    const QString printable = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>@ABCXYZ[\\]^_`abcxyz{|}~");
    QTest::newRow("printable ASCII") << printable << printable;
    // A refused key is dropped on its own: the characters before and after it stay and close up.
    QTest::newRow("question mark refused") << "ab?cd" << "abcd";
    QTest::newRow("non-ASCII refused") << QString::fromUtf8("aéb日") << "ab";
    // Of 70 keys the first 63 are kept and the last 7 refused. The limit is one less than the 64
    // bytes a name read back from the switch may have.
    QTest::newRow("64th character refused") << QString(70, QLatin1Char('x')) << QString(63, QLatin1Char('x'));
}

// Types through key events because setText() would bypass the validator. With no registry the
// field starts empty, so its final text comes from the keys alone.
void TestToolsSysName::nameValidator()
{
    QFETCH(QString, keys);
    CSSysNameSettingDialog dialog(m_f->facade, m_mac, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *edit = dialog.Form().lineEditSwitchName;
    edit->setFocus();
    // One key event a character, its text carried as typed (non-ASCII included).
    for (const QChar c : keys) {
        // Letter key codes are those of the capitals: 'a' (0x61) is sent as key 0x41 with the text
        // "a". A character outside ASCII has no such code here, so it gets key 0 and travels only
        // in the text.
        QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? c.toUpper().unicode() : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
    QTEST(edit->text(), "text");
}

// A null registry is a valid argument, and the tests with their own facades rely on it. The name
// and the label in the title are then empty, and the free text is chosen and open for typing.
void TestToolsSysName::withoutRegistry()
{
    CSSysNameSettingDialog dialog(m_f->facade, m_mac, nullptr);
    QCOMPARE(dialog.GetSysName(), QString());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("機器名の設定-[]"));
    QVERIFY(dialog.Form().radioButton_Any->isChecked());
    QVERIFY(dialog.Form().lineEditSwitchName->isEnabled());
}

void TestToolsSysName::screenshot()
{
    const StSearchReply reply = Reply(m_mac, "JXQ4600-8", "core-sw");
    m_f->registry->SetModelDataInfoList(&reply);
    CSSysNameSettingDialog dialog(m_f->facade, m_mac, m_f->registry.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Pins the dialog's size, so a layout change that makes it grow or shrink fails here.
    QCOMPARE(dialog.size(), QSize(360, 180));
    // The picture goes next to the test program and replaces the one from the last run. A folder
    // that cannot be written to fails the test.
    QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_tools_sysname.png")));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestToolsSysName)
#include "tst_tools_sysname.moc"
