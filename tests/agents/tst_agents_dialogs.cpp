// The dialogs that act on one agent, built offscreen over a fake host and the fake
// facade: the IP address dialog (its fields, keys and request), the firmware update
// dialog's states, the CONFIG import and export dialogs' outcomes and files, the
// agent settings dialog's groups per model (with a screenshot each), its label,
// comment, address and firmware paths, and the batch launch with its progress
// forwarding from a transfer thread.

#include "AgentDialogsHarness.h"

#include "agents/BatchLaunch.h"
#include "agents/ChosenFileRead.h"
#include "agents/ConfigApplyDialog.h"
#include "agents/ConfigSaveDialog.h"
#include "agents/FirmUpdateDialog.h"
#include "agents/IpAddrSetDialog.h"
#include "agents/SlaveSettingDialog.h"
#include "support/CutWrites.h"
#include "support/EnglishTexts.h"
#include "support/FailingSave.h"
#include "support/FakeNetworkController.h"
#include "support/FakeRegistryHost.h"
#include "support/FifoWatchdog.h"
#include "support/LabelSaveRefused.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"
#include "support/SavesDone.h"
#include "support/SilentSwitch.h"
#include "support/ThreadSyscalls.h"
#include "support/WindowGap.h"

#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "common/QvzWorkerPool.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QPointer>
#include <QRadioButton>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address every test in the class uses. init() registers the fake device under these six
// bytes, and progressFromATransferThread expects their hex form, 00a0de112233, in the recorded
// count.
const QByteArray kMac = QByteArray::fromHex("00a0de112233");

// The timing table at its own scale for one test: the stop bound a wait would last is
// then the program's, not the suite's scaled-down one.
struct StProgramTiming {
    // The destructor sets 1 percent, the value initTestCase chose, and not whatever held before.
    // An object of this type therefore fits a single test body, and a different suite scale would
    // have to be changed in both places.
    StProgramTiming() { QvzTiming::SetScalePercent(100); }
    ~StProgramTiming() { QvzTiming::SetScalePercent(1); }
};
// The box texts here and in the data rows have the form in which the answering dialogs record a
// message box: the title, a colon, then the text. Comparing the whole list m_dialogs.boxes checks
// the title, the wording and the number of boxes at once.
const char kFwFail[] = "警告:ファームウェア更新に失敗しました。";
const char kFwTooLarge[] = "警告:選択したファイルはサイズが大きすぎるため、ファームウェアファイルとして使用できません。";
const char kFwUnreadable[] = "警告:選択したファイルを読み込めないため、ファームウェアファイルとして使用できません。";
const char kFwCancelled[] =
    "警告:ファームウェア更新を中断しました。スイッチにはファームウェアが途中まで書き込まれている可能性があります。";

// Gives the dialogs the bare byte pointer they take for an address. The pointer is borrowed from
// the array and carries no length, so the array has to outlive its use. kMac does, while a
// temporary QByteArray would be gone at the end of the statement.
const unsigned char *Raw(const QByteArray &mac)
{
    return reinterpret_cast<const unsigned char *>(mac.constData());
}

// An agent that keeps its address read (or, with settingHeld, the read of its
// address setting) waiting while the test holds it.
class CSilentAddressFacade : public FakeNetworkController
{
public:
    // The flag picks one of the two reads to hold back, and the other answers at once. A test can
    // so stop the settings dialog either at the address read of its opening or at the read behind
    // its IP button.
    explicit CSilentAddressFacade(bool settingHeld) : m_settingHeld(settingHeld) {}
    quint32 GetIPAddress(const unsigned char *mac, std::string *text) override
    {
        // The order of the two conditions matters: with settingHeld set, Hold() is not called
        // here, so silence.Asked() counts the chosen read alone. A hold that gives false returns
        // the code of the time-out rows and skips the base class, which then sees no such request.
        if (!m_settingHeld && !silence.Hold())
            return 0x50000002;
        return FakeNetworkController::GetIPAddress(mac, text);
    }
    quint32 GetIPAddressSetting(const unsigned char *mac, std::string *address, std::string *mask, bool *dhcp,
                                int *vlanNumber) override
    {
        if (m_settingHeld && !silence.Hold())
            return 0x50000002;
        return FakeNetworkController::GetIPAddressSetting(mac, address, mask, dhcp, vlanNumber);
    }
    // Public because two threads meet in it: the worker making the request waits inside Hold(),
    // while the test looks at Asked() and Waiting() from the window's thread and ends the wait
    // with Answer().
    CSwitchSilence silence;

private:
    const bool m_settingHeld;
};

// An agent that keeps the change of its address waiting while the test holds it.
class CSilentSetAddressFacade : public FakeNetworkController
{
public:
    quint32 SetIPAddress(const unsigned char *mac, std::string address, std::string mask, int vlanNumber,
                         bool dhcp) override
    {
        // The hold comes before the base class is called, so the fake records the written address
        // only once the wait is over. ipDialogCancelEndsTheWaitForASilentAgent relies on this to
        // see that the request went on after the dialog was cancelled.
        if (!silence.Hold())
            return 0x50000002;
        return FakeNetworkController::SetIPAddress(mac, std::move(address), std::move(mask), vlanNumber, dhcp);
    }
    CSwitchSilence silence;
};

// An agent that keeps a CONFIG transfer (export or import) waiting while the test
// holds it; a hold that runs out is a time-out.
class CSilentConfigFacade : public FakeNetworkController
{
public:
    StQvzRetWithSwitchResult GetConfigFile(const unsigned char *mac, QByteArray *out) override
    {
        // Held before the base class fills the output, so no configuration bytes exist for the
        // dialog until the agent has answered. That is what lets the export case check that the
        // old file is still there in the meantime.
        if (!silence.Hold())
            return {QVZ_ERR_NTWK_TIMEOUT, SWITCH_RESULT_NONE, GENERAL_ERROR_NONE};
        return FakeNetworkController::GetConfigFile(mac, out);
    }
    StQvzRetWithSwitchResult SetConfigFile(const unsigned char *mac, const unsigned char *data, int length) override
    {
        if (!silence.Hold())
            return {QVZ_ERR_NTWK_TIMEOUT, SWITCH_RESULT_NONE, GENERAL_ERROR_NONE};
        return FakeNetworkController::SetConfigFile(mac, data, length);
    }
    CSwitchSilence silence;
};

// Searches the whole tree below the parent by object name and type. A name that is missing, or
// belongs to a widget of another type, gives null and a warning carrying the name, so the log
// tells which widget was asked for when a form has been changed.
template <typename T>
T *Child(QWidget *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        qWarning("no child %s", name);
    return child;
}

// mkpath() also succeeds on a folder that is already there, so each caller may ask for the path
// without checking whether an earlier test made it.
QString Artefacts()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

// "<artefacts>/<stem>_<data row>.png", the row's blanks and colons made underscores.
QString ArtefactOfRow(const QString &stem)
{
    // The tag goes into a file name, and a slash in it would be taken for a folder. With the stem
    // "agent_settings", the row "QVZ8 revision not read" becomes
    // "agent_settings_QVZ8_revision_not_read.png". Both texts are put in by one arg() call, so a
    // percent sign in a tag is not taken for a place marker.
    QString tag = QString::fromUtf8(QTest::currentDataTag());
    tag.replace(QRegularExpression(QStringLiteral("[ :/]")), QStringLiteral("_"));
    return Artefacts() + QStringLiteral("/%1_%2.png").arg(stem, tag);
}

// A step-1 dialog that records the counts it was handed, on which thread.
class CRecordingBatchDialog : public QDialog, public IQvzBatchProgressSink
{
public:
    explicit CRecordingBatchDialog(QWidget *parent) : QDialog(parent) {}
    QStringList counts;
    // Starts true and is only ever narrowed by Record(): one count arriving on another thread
    // turns it false for good. With no counts recorded it stays true, so a test has to check the
    // list of counts as well.
    bool onGuiThread = true;
    void SetMaxReplyCount(int count) override { Record(QStringLiteral("max:%1").arg(count)); }
    void SetReplyCount(int count, const QByteArray &mac) override
    {
        // A firmware count carries the agent's address and gives, say, "count:3:00a0de112233". A
        // CONFIG count comes without one and ends in the bare colon, "count:2:".
        Record(QStringLiteral("count:%1:%2").arg(count).arg(QString::fromLatin1(mac.toHex())));
    }

private:
    void Record(const QString &text)
    {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        counts.append(text);
    }
};

// Stands in for the main window towards CBatchLaunch: it answers which agents are marked, builds
// the batch dialog and names the settings dialog that is open. What it was asked is kept in
// askedKinds and created, so a test can tell a launch that was refused from one that went on to a
// dialog.
class CFakeLaunchHost : public IQvzBatchLaunchHost
{
public:
    QList<QByteArray> marked;
    QList<int> askedKinds;
    QStringList created; // "kind:mac,mac"
    SlaveSettingDialog *current = nullptr;
    // Builds the dialog for each launch. progressFromATransferThread casts the running dialog to
    // CRecordingBatchDialog without a check, so a test that puts another maker here cannot use
    // that cast.
    std::function<QDialog *(QWidget *)> make = [](QWidget *parent) { return new CRecordingBatchDialog(parent); };

    QList<QByteArray> CheckedAgentMacs(int tabKind) override
    {
        // Noted before the answer is given, so a launch that ends because nothing is marked still
        // shows which tab it looked at.
        askedKinds.append(tabKind);
        return marked;
    }
    QWidget *LaunchParent() override { return nullptr; }
    QDialog *CreateBatchDialog(EQvzBatchKind kind, const QList<QByteArray> &macs, QWidget *parent) override
    {
        // The addresses are written in the order they were handed over, which makes the order part
        // of the comparison. Kind 2 with agents 1, 3 and 2 gives
        // "2:000000000001,000000000003,000000000002".
        QStringList texts;
        for (const QByteArray &mac : macs)
            texts.append(QString::fromLatin1(mac.toHex()));
        created.append(QStringLiteral("%1:%2").arg(int(kind)).arg(texts.join(QLatin1Char(','))));
        return make(parent);
    }
    SlaveSettingDialog *CurrentSettingDialog() override { return current; }
};

// A read of a chosen file held on its worker until the test lets it go (at most 30 s,
// so a broken test never hangs).
struct StHeldRead {
    // Shared between the worker that reads and the window's thread that checks, hence the atomics.
    // entered is raised before the wait and left after it, so entered 1 with left 0 means that one
    // read is being held at this moment.
    std::atomic<bool> hold{false};
    std::atomic<int> entered{0};
    std::atomic<int> left{0};
    std::atomic<bool> onWindowThread{false};
    QSemaphore go;

    void Reset(bool holding)
    {
        // Takes back every permit left over from an earlier test. StHoldChosenFiles releases a
        // hundred at its end, and any that stayed would let the next held read pass without
        // waiting.
        go.tryAcquire(go.available());
        entered.store(0);
        left.store(0);
        onWindowThread.store(false);
        hold.store(holding);
    }
};
// One object for the whole program because HoldChosenFile is a plain function and has no object of
// its own to keep state in. StHoldChosenFiles resets it at both ends of a test.
StHeldRead g_heldRead;

void HoldChosenFile(const QString &)
{
    // Only noted here and checked by the test afterwards: this code usually runs on a worker, and
    // a test macro failing there would return from the hook and not from the test.
    if (QThread::currentThread() == qApp->thread())
        g_heldRead.onWindowThread.store(true);
    g_heldRead.entered.fetch_add(1);
    if (g_heldRead.hold.load())
        g_heldRead.go.tryAcquire(1, 30000);
    g_heldRead.left.fetch_add(1);
}

// The hook installed for one test, and the held read let go at its end.
struct StHoldChosenFiles {
    // The state is reset before the hook goes in, so a read that reaches the hook finds hold
    // already set and the counters at zero.
    StHoldChosenFiles()
    {
        g_heldRead.Reset(true);
        QvzSetChosenFileHook(&HoldChosenFile);
    }
    ~StHoldChosenFiles()
    {
        // The order matters. Clearing hold lets reads that start from now on pass, and the permits
        // free those already waiting. Only when the pool is at rest does the hook go and the state
        // get reset, since a read still inside HoldChosenFile would otherwise lose its permit to
        // the draining and wait out its 30 seconds.
        g_heldRead.hold.store(false);
        g_heldRead.go.release(100);
        // Each read ends before the next test: the pool is at rest.
        (void)QTest::qWaitFor([] { return CQvzWorkerPool::Shared().BusyCount() == 0; }, 30000);
        QvzSetChosenFileHook(nullptr);
        g_heldRead.Reset(false);
    }
};

// A regular file this process cannot read. Root reads a file of mode 000; a kernel
// attribute that can only be written refuses every reader, root too.
QString UnreadableFile(const QString &folder)
{
    if (::geteuid() != 0) {
        const QString path = folder + QStringLiteral("/unreadable.bin");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("secret") != 6)
            return QString();
        file.close();
        return ::chmod(QFile::encodeName(path).constData(), 0) == 0 ? path : QString();
    }
    const QString attribute = QStringLiteral("/sys/bus/platform/drivers_probe");
    // The attribute is tried out before it is handed over: it must exist as a regular file and an
    // open for reading must fail in this very process. Otherwise the empty path tells the caller
    // to skip the row, as a readable file would prove nothing.
    QFile probe(attribute);
    if (!QFileInfo(attribute).isFile() || probe.open(QIODevice::ReadOnly))
        return QString();
    return attribute;
}

} // namespace

// Each test builds its dialogs directly on m_host and the facade in m_fake, with m_dialogs
// answering file questions, message boxes and nested dialogs. The tests share these members, so
// what one test scripts is removed by init() before the next row, and requests made on workers
// have to be waited for before a test ends.
class TestAgentsDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ipDialogOpensWithTheSetting_data();
    void ipDialogOpensWithTheSetting();
    void ipDialogKeys_data();
    void ipDialogKeys();
    void ipDialogRadioKeepsFieldTexts();
    void ipDialogSends_data();
    void ipDialogSends();
    void ipDialogAnswersWhileTheAgentIsSilent_data();
    void ipDialogAnswersWhileTheAgentIsSilent();
    void ipDialogCancelEndsTheWaitForASilentAgent_data();
    void ipDialogCancelEndsTheWaitForASilentAgent();
    void ipDialogScreenshot();

    void firmwareStates_data();
    void firmwareStates();
    void firmwareClosesOnlyWhenIdle();
    void firmwareNewFileReplacesAndStartsInItsFolder();
    void fileThatIsNoRegularFileIsRefused_data();
    void fileThatIsNoRegularFileIsRefused();
    void chosenFileRefusedWithItsWord_data();
    void chosenFileRefusedWithItsWord();
    void chosenFileReadLeavesTheWindowAnswering_data();
    void chosenFileReadLeavesTheWindowAnswering();
    void closedDuringTheReadDropsIt_data();
    void closedDuringTheReadDropsIt();
    void firmwareScreenshot();

    void configImport_data();
    void configImport();
    void configImportSecondChoiceStartsAtTheFirst();
    void configExport_data();
    void configExport();
    void configExportCutShortKeepsTheOldFile();
    void configExportCancelledChoiceStaysReady();
    void configExportStartsInAnExistingFolder_data();
    void configExportStartsInAnExistingFolder();
    void configExportWindowThreadMakesNoFileCall_data();
    void configExportWindowThreadMakesNoFileCall();
    void configTransferAnswersWhileTheAgentIsSilent_data();
    void configTransferAnswersWhileTheAgentIsSilent();

    void settingsGroups_data();
    void settingsGroups();
    void settingsLabelAndComment();
    void settingsLabelRefusedSaysWhy_data();
    void settingsLabelRefusedSaysWhy();
    void settingsEscapeRestores();
    void settingsAddressAfterIpDialog_data();
    void settingsAddressAfterIpDialog();
    void settingsAnswersWhileTheAgentIsSilent_data();
    void settingsAnswersWhileTheAgentIsSilent();
    void settingsIpButtonSaysWhenTheReadFails();
    void settingsClosedEndTheWaitForTheIpSetting_data();
    void settingsClosedEndTheWaitForTheIpSetting();
    void settingsSystemName();
    void settingsFirmwareOwnButton();
    void settingsFirmwareOfTheSettingsWindow();

    void launchRefusedWithoutMarks_data();
    void launchRefusedWithoutMarks();
    void launchHandsTheMarkedAgents();
    void progressFromATransferThread();
    void progressWithoutDialogIsDropped();
    void firmwareStatusReachesTheSettingsDialog();

    void everyRequestOfADialogIsTheUsers_data();
    void everyRequestOfADialogIsTheUsers();

    void englishTexts_data();
    void englishTexts();

private:
    QString WriteFile(const QString &name, const QByteArray &bytes);
    std::unique_ptr<firmupdatedialog> NewFirmwareDialog();

    QTemporaryDir m_dir;
    CFakeAgentDialogsHost m_host;
    CAnsweringDialogs m_dialogs;
    // Returns the fake that m_fake holds at the moment of the call. Dialogs keep the reference, so
    // a test that brings its own facade resets m_fake first and builds the dialog afterwards.
    // Replacing it under a living dialog would leave that dialog with a destroyed object.
    FakeNetworkController &Facade() { return *m_fake; }
    std::unique_ptr<FakeNetworkController> m_fake;
};

void TestAgentsDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before any test runs: configExportStartsInAnExistingFolder removes the documents
    // folder with everything in it, and settingsLabelRefusedSaysWhy does the same to the data
    // folder. Both must belong to the test and not to the person running it.
    OwnTestHome::Enter();
    // Runs the program's timing table at one hundredth so that waits cost the suite little. Tests
    // that measure whether the window is held up go back to full scale through StProgramTiming.
    QvzTiming::SetScalePercent(1);
    // The address of the member is installed once for the whole run. That is why init() empties
    // m_dialogs field by field and the object itself is never replaced.
    SetQvzUserDialogs(&m_dialogs);
}

// Qt Test calls this before every data row and not just once per test function, so rows cannot see
// each other's boxes, file questions, scripted failures or call counts.
void TestAgentsDialogs::init()
{
    m_host = CFakeAgentDialogsHost();
    m_dialogs.boxes.clear();
    m_dialogs.fileAsks.clear();
    m_dialogs.fileAnswers.clear();
    m_dialogs.onExec = nullptr;
    // A new fake starts with all counts at zero and no failure scripted. Tests may therefore
    // compare absolute counts, such as one SetIPAddress, without taking a value beforehand.
    m_fake.reset(new FakeNetworkController);
    FakeNetworkController::Device device;
    device.ip = "192.168.0.10";
    // The length is given because the bytes contain a zero: 13 for the first line, 8 for the
    // second and 2 after them make 23. Taken as a plain C string the array would end after 21, and
    // the export tests could not show that a zero byte and 0xff survive.
    device.configFile = QByteArray("hostname sw\r\nvlan 1\r\n\x00\xff", 23);
    device.values.insert(QStringLiteral("GetIPAddressSetting:mask"), QByteArray("255.255.255.0"));
    device.values.insert(QStringLiteral("GetIPAddressSetting:vlan"), 3);
    Facade().SetDevice(kMac, device);
}

void TestAgentsDialogs::cleanup()
{
    // A test macro that fails returns from the middle of the test and may leave cursors pushed.
    // They are all popped here, so that the cursor checks in firmwareStates begin from an empty
    // stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QString TestAgentsDialogs::WriteFile(const QString &name, const QByteArray &bytes)
{
    // Replaces a file of the same name left by an earlier row and returns the full path, or an
    // empty string when not every byte was taken. Folders in the name are not created:
    // firmwareNewFileReplacesAndStartsInItsFolder makes "second" before it asks for
    // "second/fw2.bin".
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// ---- IP address dialog ----

void TestAgentsDialogs::ipDialogOpensWithTheSetting_data()
{
    // The rows separate a wrong number of parts from empty parts. "192.168.0" has three parts and
    // leaves all four address fields empty, though the mask is still filled in. "10..1.2" has four
    // parts, one of them empty, and is shown as 10, nothing, 1, 2.
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("fields"); // eight texts joined by "|"
    QTest::addColumn<bool>("enabled");
    QTest::newRow("fixed address fills all eight") << false << "192.168.0.10" << "255.255.255.0"
                                                   << "192|168|0|10|255|255|255|0" << true;
    QTest::newRow("DHCP: empty and disabled") << true << "192.168.0.10" << "255.255.255.0" << "|||||||" << false;
    QTest::newRow("three parts leave the address empty") << false << "192.168.0" << "255.255.255.0"
                                                         << "||||255|255|255|0" << true;
    QTest::newRow("empty texts (a failed read)") << false << "" << "" << "|||||||" << true;
    QTest::newRow("empty parts kept") << false << "10..1.2" << "255.0.0.0" << "10||1|2|255|0|0|0" << true;
}

void TestAgentsDialogs::ipDialogOpensWithTheSetting()
{
    QFETCH(bool, dhcp);
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, fields);
    QFETCH(bool, enabled);
    // The 3 is the VLAN number. It has no field among the eight checked here and comes back
    // unchanged as the third part of what ipDialogSends finds written.
    ipaddrsetdialog dialog(Raw(kMac), dhcp, address, mask, 3, m_host, Facade());
    QStringList texts;
    // The two lists together run from the first address field to the last mask field, the same
    // order as the eight texts of the data row.
    for (QLineEdit *field : dialog.IPAddrLineEditList + dialog.SubnetLineEditList) {
        texts.append(field->text());
        QCOMPARE(field->isEnabled(), enabled);
    }
    QCOMPARE(texts.join(QLatin1Char('|')), fields);
    QCOMPARE(Child<QRadioButton>(&dialog, "radioButtonDHCP")->isChecked(), dhcp);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("IPアドレス設定-[Agent-A]"));
    // Fixed at the form's 240, or more where the platform's font needs it.
    QVERIFY(dialog.height() >= 240);
    QCOMPARE(dialog.minimumHeight(), dialog.maximumHeight());
}

void TestAgentsDialogs::ipDialogKeys_data()
{
    // Each row names a starting field, types keys one at a time and gives the focus, all eight
    // texts and optionally the cursor afterwards. Checking every text shows that a key which moves
    // the focus does not also leave its character in the field it came to.
    QTest::addColumn<QString>("start");     // field focused first
    QTest::addColumn<QString>("texts");     // eight texts before, "|"-joined
    QTest::addColumn<int>("cursor");        // cursor of the start field (-1: end)
    QTest::addColumn<QString>("keys");      // blank-separated: a character, BS, Left, Right
    QTest::addColumn<QString>("focus");     // focused field after
    QTest::addColumn<QString>("after");     // eight texts after
    QTest::addColumn<int>("focusCursor");   // cursor of the focused field after (-2: not checked)
    QTest::newRow("a third digit moves on") << "lineEditIpAddr1" << "|||||||" << -1 << "1 9 2"
                                            << "lineEditIpAddr2" << "192|||||||" << -2;
    QTest::newRow("two digits and a dot move on, no dot typed")
        << "lineEditIpAddr2" << "192|||||||" << -1 << "1 6 ." << "lineEditIpAddr3" << "192|16||||||" << -2;
    QTest::newRow("plus is never typed") << "lineEditIpAddr1" << "|||||||" << -1 << "+ 7 +" << "lineEditIpAddr1"
                                         << "7|||||||" << -2;
    // Field 3 is empty, so the key acts on field 2: the focus goes back, "168" loses its 8 and the
    // cursor stands at 2, the end of "16". The next row has text in the field itself, and there
    // the same key stays where it is.
    QTest::newRow("backspace in an empty field deletes the previous field's last digit")
        << "lineEditIpAddr3" << "192|168||||||" << -1 << "BS" << "lineEditIpAddr2" << "192|16||||||" << 2;
    QTest::newRow("backspace with text deletes in place")
        << "lineEditIpAddr2" << "192|168||||||" << -1 << "BS" << "lineEditIpAddr2" << "192|16||||||" << -2;
    QTest::newRow("right at the end moves on to the next field's start")
        << "lineEditIpAddr1" << "10|20||||||" << -1 << "Right" << "lineEditIpAddr2" << "10|20||||||" << 0;
    QTest::newRow("right inside the text moves the cursor")
        << "lineEditIpAddr1" << "10|20||||||" << 0 << "Right" << "lineEditIpAddr1" << "10|20||||||" << 1;
    QTest::newRow("left at the start goes back to the previous field's end")
        << "lineEditIpAddr2" << "10|20||||||" << 0 << "Left" << "lineEditIpAddr1" << "10|20||||||" << 2;
    // Address field 4 and mask field 1 are neighbours in the chain, so the third digit of 254
    // carries the focus across from the address to the mask.
    QTest::newRow("a third digit in address field 4 goes on to mask field 1")
        << "lineEditIpAddr4" << "1|2|3||||||" << -1 << "2 5 4" << "lineEditSubnet1" << "1|2|3|254||||" << -2;
    // The third digit already moves on to mask field 2. The dot is then typed into that empty
    // field and moves on once more, which leaves mask field 2 empty and the focus in field 3.
    QTest::newRow("the mask fields move alike") << "lineEditSubnet1" << "|||||||" << -1 << "2 5 5 ."
                                                << "lineEditSubnet3" << "||||255|||" << -2;
    QTest::newRow("letters are refused") << "lineEditIpAddr1" << "|||||||" << -1 << "a 1" << "lineEditIpAddr1"
                                         << "1|||||||" << -2;
}

void TestAgentsDialogs::ipDialogKeys()
{
    QFETCH(QString, start);
    QFETCH(QString, texts);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    QFETCH(QString, after);
    QFETCH(int, focusCursor);
    // The eight texts enter through the constructor as two dotted addresses. A row that starts
    // empty gives "...", which has four empty parts and so leaves the fields empty instead of
    // being turned away for a wrong number of parts.
    const QStringList before = texts.split(QLatin1Char('|'));
    ipaddrsetdialog dialog(Raw(kMac), false, before.mid(0, 4).join(QLatin1Char('.')),
                           before.mid(4, 4).join(QLatin1Char('.')), 3, m_host, Facade());
    dialog.show();
    // The focus moves under test need a window that really has the keyboard focus, so the dialog
    // is made active and waited for before the first field is chosen.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *first = Child<QLineEdit>(&dialog, start.toLatin1().constData());
    first->setFocus();
    QTRY_COMPARE(dialog.focusWidget(), first);
    // With -1 the cursor stays where filling the field put it, behind the last character. The rows
    // about Left and Right set it themselves, as their outcome depends on whether the key is
    // pressed at an edge or inside the text.
    if (cursor >= 0)
        first->setCursorPosition(cursor);

    for (const QString &key : keys.split(QLatin1Char(' '))) {
        // Looked up again for every key, because the key before may have moved the focus. In the
        // row "2 5 5 ." the digits go to mask field 1 and the dot to mask field 2, as they would
        // for someone typing.
        QWidget *target = dialog.focusWidget();
        QVERIFY(target);
        if (key == QLatin1String("BS"))
            QTest::keyClick(target, Qt::Key_Backspace);
        else if (key == QLatin1String("Left"))
            QTest::keyClick(target, Qt::Key_Left);
        else if (key == QLatin1String("Right"))
            QTest::keyClick(target, Qt::Key_Right);
        else
            QTest::keyClick(target, key.at(0).toLatin1());
    }
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
    QStringList now;
    for (QLineEdit *field : dialog.IPAddrLineEditList + dialog.SubnetLineEditList)
        now.append(field->text());
    QCOMPARE(now.join(QLatin1Char('|')), after);
    if (focusCursor != -2)
        QCOMPARE(qobject_cast<QLineEdit *>(dialog.focusWidget())->cursorPosition(), focusCursor);
}

void TestAgentsDialogs::ipDialogRadioKeepsFieldTexts()
{
    // A dialog opened on DHCP shows empty fields, but one switched to DHCP by its radio button
    // keeps its texts in the disabled fields. Switching back therefore brings the address back
    // without typing, and one address field and one mask field are checked for it.
    ipaddrsetdialog dialog(Raw(kMac), false, QStringLiteral("10.0.0.2"), QStringLiteral("255.0.0.0"), 3, m_host,
                           Facade());
    Child<QRadioButton>(&dialog, "radioButtonDHCP")->click();
    for (QLineEdit *field : dialog.IPAddrLineEditList + dialog.SubnetLineEditList)
        QVERIFY(!field->isEnabled());
    QCOMPARE(dialog.IPAddrLineEditList.at(3)->text(), QStringLiteral("2"));
    Child<QRadioButton>(&dialog, "radioButtonNoDHCP")->click();
    for (QLineEdit *field : dialog.IPAddrLineEditList + dialog.SubnetLineEditList)
        QVERIFY(field->isEnabled());
    QCOMPARE(dialog.SubnetLineEditList.at(0)->text(), QStringLiteral("255"));
}

void TestAgentsDialogs::ipDialogSends_data()
{
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<quint32>("facadeCode");
    QTest::addColumn<QString>("sent");  // what the fake recorded, empty: nothing
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("log");
    QTest::newRow("a fixed address") << false << "192.168.1.20" << "255.255.255.0" << 0u
                                     << "192.168.1.20/255.255.255.0/3/0" << 0
                                     << "Korvane Meshlook:IPアドレスを設定しました。"
                                     << "detailRequest NotifyIpAddrSettingChange:192.168.1.20";
    // With DHCP the dialog cannot know which address the agent will get, so the change is
    // announced with a null text. The expected "(null)" keeps that apart from an empty address.
    QTest::newRow("DHCP announces a null address") << true << "" << "" << 0u << "//3/1" << 0
                                                   << "Korvane Meshlook:IPアドレスを設定しました。"
                                                   << "detailRequest NotifyIpAddrSettingChange:(null)";
    // The octet is left empty on purpose. The dialog still makes the request, and the refusal,
    // scripted as code 2, comes from the facade: the row expects one SetIPAddress call, nothing
    // recorded as written and the dialog's warning.
    QTest::newRow("an empty octet: the facade refuses, the dialog warns")
        << false << "192.168..1" << "255.255.255.0" << 2u << "" << -1 << "警告:IPアドレスの設定に失敗しました。"
        << "";
    QTest::newRow("the agent does not answer") << false << "192.168.1.20" << "255.255.255.0" << 0x50000002u << ""
                                               << -1 << "警告:IPアドレスの設定に失敗しました。" << "";
}

void TestAgentsDialogs::ipDialogSends()
{
    QFETCH(bool, dhcp);
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(quint32, facadeCode);
    QFETCH(QString, sent);
    QFETCH(int, result);
    QFETCH(QString, box);
    QFETCH(QString, log);
    // Scripted before the dialog is built and sent, as the code must be in place when the worker
    // makes the request.
    if (facadeCode != 0)
        Facade().Fail(QStringLiteral("SetIPAddress"), facadeCode);
    ipaddrsetdialog dialog(Raw(kMac), dhcp, address, mask, 3, m_host, Facade());
    if (!dhcp) {
        // As typed (an empty field included), not as the caller handed it in.
        const QStringList parts = address.split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            dialog.IPAddrLineEditList.at(i)->setText(parts.value(i));
    }
    bool finished = false;
    connect(&dialog, &QDialog::finished, this, [&] { finished = true; });
    dialog.show();
    // The click only starts the request, which is answered on a worker. ChangeOut() falls when the
    // answer has been taken in, so the boxes and the log are compared after that wait.
    Child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!dialog.ChangeOut());
    // The call is counted even when it fails, while the written value stays empty on failure. The
    // two checks together tell a request that was refused from one that was not made.
    QCOMPARE(Facade().count(QStringLiteral("SetIPAddress")), 1);
    QCOMPARE(Facade().written(QStringLiteral("SetIPAddress")).toString(), sent);
    QCOMPARE(m_dialogs.boxes, QStringList{box});
    QCOMPARE(m_host.log.join(QLatin1Char(' ')), log);
    // A failure keeps the dialog open with what was typed.
    QCOMPARE(finished, result == 0);
    // result() is 0, the value of Rejected, also on a dialog that has not finished. This check
    // alone could not tell an open dialog from a cancelled one, hence the separate finished flag.
    QCOMPARE(dialog.result(), result == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

// The dialog keeps answering while the agent keeps the change waiting, and holds
// meanwhile: a second OK sends nothing, and Cancel stays on (it ends the wait: see
// ipDialogCancelEndsTheWaitForASilentAgent).
void TestAgentsDialogs::ipDialogAnswersWhileTheAgentIsSilent_data()
{
    QTest::addColumn<quint32>("facadeCode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("log");
    QTest::newRow("taken") << 0u << "Korvane Meshlook:IPアドレスを設定しました。"
                           << "detailRequest NotifyIpAddrSettingChange:192.168.1.20";
    QTest::newRow("refused") << 2u << "警告:IPアドレスの設定に失敗しました。" << "";
}

void TestAgentsDialogs::ipDialogAnswersWhileTheAgentIsSilent()
{
    QFETCH(quint32, facadeCode);
    QFETCH(QString, box);
    QFETCH(QString, log);
    constexpr int kAnswersWanted = 20;
    // The plain pointer is kept for its silence member, and m_fake becomes the owner a few lines
    // on. That has to happen before the dialog is built, since the dialog takes whatever Facade()
    // gives at that moment.
    auto *silent = new CSilentSetAddressFacade;
    silent->SetDevice(kMac, FakeNetworkController::Device());
    if (facadeCode != 0)
        silent->Fail(QStringLiteral("SetIPAddress"), facadeCode);
    m_fake.reset(silent);
    ipaddrsetdialog dialog(Raw(kMac), false, QStringLiteral("192.168.1.20"), QStringLiteral("255.255.255.0"), 3,
                           m_host, Facade());
    int finished = 0;
    connect(&dialog, &QDialog::finished, this, [&] { ++finished; });
    dialog.show();
    QPushButton *ok = Child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    QPushButton *cancel = Child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel);

    bool heldWhileSilent = false;
    // On the tenth of the twenty answers the test tries to send again in two ways. The click meets
    // a disabled button and does nothing. The direct call of the slot goes round the button, so it
    // shows that the slot itself refuses while a change is out.
    CSilenceProber prober(silent->silence, kAnswersWanted, true, [&](int answered) {
        if (answered == kAnswersWanted / 2) {
            ok->click();
            QMetaObject::invokeMethod(&dialog, "on_okbtn_clicked", Qt::DirectConnection);
            heldWhileSilent = dialog.isVisible() && !ok->isEnabled() && cancel->isEnabled() && finished == 0;
        }
    });

    ok->click();
    // The box is the first visible sign that the answer has arrived. The limit is twice the length
    // of a hang, so a hold that runs out by itself still ends in a readable failure of the checks
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs.boxes.isEmpty(), 2 * CSwitchSilence::kHangMs);
    prober.Stop();
    // Delivers what is still queued for the dialog before the state is compared, so that an effect
    // of the answer that was posted and not yet handled is counted too.
    QCoreApplication::sendPostedEvents();

    QVERIFY2(prober.Answered() >= kAnswersWanted,
             qPrintable(QStringLiteral("the dialog answered %1 events while the agent was silent")
                            .arg(prober.Answered())));
    QVERIFY(heldWhileSilent);
    // One request in all: neither the second click nor the direct call of the slot reached the
    // agent.
    QCOMPARE(silent->silence.Asked(), 1);
    QCOMPARE(m_dialogs.boxes, QStringList{box});
    QCOMPARE(m_host.log.join(QLatin1Char(' ')), log);
    // A change that was taken finishes the dialog once and hides it, and a refused one leaves it
    // open and unfinished. Counting the finishes also shows that the attempts made during the
    // silence did not close it a second time.
    QCOMPARE(finished, facadeCode == 0 ? 1 : 0);
    QCOMPARE(dialog.isVisible(), facadeCode != 0);
    // A refusal gives the dialog back as it was: it can be sent again or cancelled.
    QCOMPARE(ok->isEnabled(), true);
    if (facadeCode != 0) {
        // After a refusal the way out has to work again: reject() ends the dialog with exactly one
        // finish.
        dialog.reject();
        QCOMPARE(finished, 1);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    } else {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
}

void TestAgentsDialogs::ipDialogCancelEndsTheWaitForASilentAgent_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("deleted"); // the dialog is gone before the agent answers, as its opener deletes it
    QTest::newRow("Cancel") << false << false;
    QTest::newRow("Escape") << true << false;
    QTest::newRow("Cancel, the dialog deleted") << false << true;
    QTest::newRow("Escape, the dialog deleted") << true << true;
}

// An agent that fell silent keeps the new address waiting: Cancel or Escape ends the
// dialog at once, and taking it down waits for nothing (the window's loop keeps
// turning). The user is told the setting may have reached the agent; the answer that
// comes later shows no further box and announces nothing, whether the dialog is still
// there or gone.
void TestAgentsDialogs::ipDialogCancelEndsTheWaitForASilentAgent()
{
    QFETCH(bool, escape);
    QFETCH(bool, deleted);
    const StProgramTiming programTiming;
    auto *silent = new CSilentSetAddressFacade;
    silent->SetDevice(kMac, FakeNetworkController::Device());
    m_fake.reset(silent);
    // Two of the rows delete the dialog in the middle of the test. The QPointer turns null then,
    // so the guard below deletes nothing in those rows, and still deletes the dialog when a check
    // returns early.
    QPointer<ipaddrsetdialog> dialog = new ipaddrsetdialog(Raw(kMac), false, QStringLiteral("192.168.1.20"),
                                                           QStringLiteral("255.255.255.0"), 3, m_host, Facade());
    const auto deleteDialog = qScopeGuard([&] { delete dialog.data(); });
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    auto *buttons = Child<QDialogButtonBox>(dialog.data(), "buttonBox");
    buttons->button(QDialogButtonBox::Ok)->click();
    // Cancel must arrive while the worker is inside the held request. Before that point it would
    // only test a request that had not started.
    QTRY_VERIFY_WITH_TIMEOUT(silent->silence.Waiting(), CSwitchSilence::kHangMs);

    CWindowGap gap;
    // The counter runs on over the whole program, so its value before the cancel is kept and
    // compared afterwards. The gap measurement is restarted at the same point, which leaves out
    // the time spent building and showing the dialog.
    const int reports = QvzWindowWait::ReportCount();
    gap.Restart();
    if (escape)
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
    else
        buttons->button(QDialogButtonBox::Cancel)->click();
    // Checked straight after the key or click with no waiting in between, since the dialog has to
    // close within that very event. ChangeOut() is false as well, although the agent has still not
    // answered.
    QVERIFY2(!dialog->isVisible(), "the dialog is still open while the agent is silent");
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->ChangeOut());
    // Destroys the dialog while its request is still held on the worker. A destructor that waited
    // for that worker would stop the window's loop and show up in the gap.
    if (deleted)
        delete dialog.data();
    // Gives the loop some turns before the gap is read, so that a hold-up during closing or
    // deleting has been noticed by then.
    QTest::qWait(50);
    const QStringList heldUp = gap.HeldUp();
    QVERIFY2(heldUp.isEmpty(), qPrintable(heldUp.join(QStringLiteral("; "))));
    QCOMPARE(QvzWindowWait::ReportCount(), reports);
    const QStringList told{QStringLiteral("警告:IPアドレスの設定は取り消しましたが、機器に届いている可能性があります。")};
    QCOMPARE(m_dialogs.boxes, told);

    silent->silence.Answer();
    // The agent took the setting after all; its answer is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(silent->written(QStringLiteral("SetIPAddress")).toString(),
                              QStringLiteral("192.168.1.20/255.255.255.0/3/0"), CSwitchSilence::kHangMs);
    QCOMPARE(silent->count(QStringLiteral("SetIPAddress")), 1);
    // An idle pool means that the worker is through and has queued whatever it had to report.
    // Delivering the posted events then gives a late box or announcement its chance to appear
    // before the lists are compared. Without both steps the comparison could simply come too
    // early.
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, CSwitchSilence::kHangMs);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_dialogs.boxes, told);
    QCOMPARE(m_host.log, QStringList());
}

void TestAgentsDialogs::ipDialogScreenshot()
{
    ipaddrsetdialog dialog(Raw(kMac), false, QStringLiteral("192.168.0.10"), QStringLiteral("255.255.255.0"), 3,
                           m_host, Facade());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Nothing is compared with an earlier picture: the test fails only when the dialog cannot be
    // shown or the file cannot be saved.
    QVERIFY(dialog.grab().save(Artefacts() + QStringLiteral("/agent_ipaddress_dialog.png")));
}

// ---- Firmware update dialog ----

std::unique_ptr<firmupdatedialog> TestAgentsDialogs::NewFirmwareDialog()
{
    return std::make_unique<firmupdatedialog>(Raw(kMac), m_host, Facade());
}

void TestAgentsDialogs::firmwareStates_data()
{
    // The steps are typed as words and the state is noted after each. 0 is no file, 1 ready, 2
    // requesting and 3 updating. "refuse" only scripts the facade and adds no state, so "file:100
    // refuse update" has the two states "1 1".
    QTest::addColumn<QString>("steps"); // blank-separated: file:<bytes|2G|missing> update status:<n> refuse
    QTest::addColumn<QString>("states"); // the state after each step
    QTest::addColumn<QString>("bar");    // after the last step: hidden, or its value
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("cancels");
    QTest::newRow("no file: update disabled") << "" << "" << "hidden" << QStringList() << 0;
    QTest::newRow("a file read: ready") << "file:100" << "1" << "hidden" << QStringList() << 0;
    QTest::newRow("a start accepted: requesting, bar at 0") << "file:100 update" << "1 2" << "0" << QStringList() << 0;
    // A status is the number of bytes sent so far. With a file of 100 bytes, 40 and 80 both mean
    // updating and the bar shows the last of them; 100 would be the whole length and end the
    // transfer.
    QTest::newRow("progress") << "file:100 update status:40 status:80" << "1 2 3 3" << "80" << QStringList() << 0;
    QTest::newRow("first status already the whole length: 2 → 3 → 1")
        << "file:100 update status:100" << "1 2 1" << "hidden" << QStringList() << 0;
    QTest::newRow("a failed start: warning, ready again")
        << "file:100 update status:-1" << "1 2 1" << "hidden" << QStringList{kFwFail} << 0;
    QTest::newRow("a failure midway") << "file:100 update status:30 status:-1" << "1 2 3 1" << "hidden"
                                      << QStringList{kFwFail} << 0;
    // Here the facade turns the start down in its return value and no transfer begins. The dialog
    // stays ready, shows no box and leaves the bar in view at 0, unlike a transfer that starts and
    // then reports -1.
    QTest::newRow("a refused start: ready, bar left at 0")
        << "file:100 refuse update" << "1 1" << "0" << QStringList() << 0;
    // An empty file is accepted when it is chosen, hence state 1. The update click is what gives
    // the warning, without passing through state 2.
    QTest::newRow("an empty file: warning on update")
        << "file:0 update" << "1 1" << "hidden" << QStringList{kFwFail} << 0;
    // The same button starts and cancels: the second "update" comes in state 3 and is the cancel.
    // Its box is the only one, so the -1 that follows does not add the failure warning although it
    // would during a transfer.
    QTest::newRow("a cancel closes at once; the statuses after it change nothing")
        << "file:100 update status:40 update status:60 status:-1" << "1 2 3 1 1 1" << "hidden"
        << QStringList{kFwCancelled} << 1;
    QTest::newRow("a cancel after the final status was sent: ready again")
        << "file:100 update status:40 update status:100" << "1 2 3 1 1" << "hidden" << QStringList{kFwCancelled}
        << 1;
    QTest::newRow("statuses after the end change nothing")
        << "file:100 update status:100 status:50 status:-1" << "1 2 1 1 1" << "hidden" << QStringList() << 0;
    QTest::newRow("a file of 2 GiB: warning, nothing loaded")
        << "file:2G" << "0" << "hidden" << QStringList{kFwTooLarge} << 0;
    QTest::newRow("a file that does not open: warning, nothing changes")
        << "file:missing" << "0" << "hidden" << QStringList{kFwUnreadable} << 0;
}

void TestAgentsDialogs::firmwareStates()
{
    QFETCH(QString, steps);
    QFETCH(QString, states);
    QFETCH(QString, bar);
    QFETCH(QStringList, boxes);
    QFETCH(int, cancels);

    // Someone else's wait cursor: the dialog pops only what it pushed.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    auto dialog = NewFirmwareDialog();
    auto *progress = Child<QProgressBar>(dialog.get(), "progressBar");
    // The bar's isVisible() is false in any dialog that is not shown, whatever the dialog set for
    // the bar itself, so the dialog has to be up before the steps run.
    dialog->show();
    QStringList seen;
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("file:"))) {
            const QString what = step.mid(5);
            QString path;
            if (what == QLatin1String("missing")) {
                path = m_dir.filePath(QStringLiteral("missing.bin"));
            } else if (what == QLatin1String("2G")) {
                path = m_dir.filePath(QStringLiteral("huge.bin"));
                QFile huge(path);
                QVERIFY(huge.open(QIODevice::WriteOnly));
                // 1 shifted by 31 is 2147483648, one more than the largest 32-bit int. The shift
                // is made on a qint64 because it would not fit in a plain int.
                QVERIFY(huge.resize(qint64(1) << 31)); // sparse: nothing is written
            } else {
                path = WriteFile(QStringLiteral("fw.bin"), QByteArray(what.toInt(), 'F'));
            }
            // Queued before the click, as the fake file question takes its answer from this list
            // the moment the button asks.
            m_dialogs.fileAnswers.append(path);
            Child<QPushButton>(dialog.get(), "pushButtonFileSelect")->click();
            // The file is read on a worker, and Reading() falls once the dialog has accepted or
            // refused it. Noting the state before that would give the old state for the step.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
        } else if (step == QLatin1String("update")) {
            Child<QPushButton>(dialog.get(), "pushButtonUpdate")->click();
        } else if (step == QLatin1String("refuse")) {
            // The next step has to be the start that is refused. The loop goes on without noting a
            // state, because nothing has happened in the dialog yet.
            Facade().Fail(QStringLiteral("UpdateFirmware"), 0xFFFFFFFFu);
            continue;
        } else if (step.startsWith(QLatin1String("status:"))) {
            dialog->UpdateStatusFW(step.mid(7).toInt());
        }
        seen.append(QString::number(dialog->State()));
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), states);
    QCOMPARE(progress->isVisible() ? QString::number(progress->value()) : QStringLiteral("hidden"), bar);
    QCOMPARE(m_dialogs.boxes, boxes);
    QCOMPARE(Facade().count(QStringLiteral("CancelUpdateFirmware")), cancels);
    // The buttons follow the state.
    const bool ready = dialog->State() == firmupdatedialog::FWUP_STATE_READY;
    // In state 3 the button is enabled because it cancels there. In state 2 it is disabled:
    // between the start and the first status there is neither a second start nor a cancel.
    QCOMPARE(Child<QPushButton>(dialog.get(), "pushButtonUpdate")->isEnabled(),
             ready || dialog->State() == firmupdatedialog::FWUP_STATE_UPDATING);
    // Relies on the order of the state values: no file and ready lie below requesting and
    // updating, so another file can be chosen in the first two only.
    QCOMPARE(Child<QPushButton>(dialog.get(), "pushButtonFileSelect")->isEnabled(),
             dialog->State() <= firmupdatedialog::FWUP_STATE_READY);
    // Only a transfer still waiting for its first status keeps the wait cursor it set.
    QVERIFY(QApplication::overrideCursor());
    // The cross cursor pushed at the start shows whether the dialog keeps its pushes and pops in
    // balance. One pop too many would uncover no cursor at all, and one too few would leave the
    // wait cursor on top.
    QCOMPARE(QApplication::overrideCursor()->shape(),
             dialog->State() == firmupdatedialog::FWUP_STATE_REQUESTING ? Qt::WaitCursor : Qt::CrossCursor);
    // The row that ends in state 2 destroys the dialog while its wait cursor is still pushed. The
    // cross must be on top again afterwards, and popping it must leave the stack empty.
    dialog.reset();
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

void TestAgentsDialogs::firmwareClosesOnlyWhenIdle()
{
    auto dialog = NewFirmwareDialog();
    m_dialogs.fileAnswers.append(WriteFile(QStringLiteral("fw.bin"), QByteArray(100, 'F')));
    Child<QPushButton>(dialog.get(), "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
    Child<QPushButton>(dialog.get(), "pushButtonUpdate")->click();
    // 10 of 100 bytes puts the dialog in the updating state, the one in which it must not be
    // closed.
    dialog->UpdateStatusFW(10);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(dialog->isVisible());
    // Escape, the window's close button and Return do nothing while it transfers.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    // close() gives false when the dialog refuses the close event, so this checks the refusal
    // itself, and the next line checks that the window is still there.
    QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QVERIFY(!Child<QDialogButtonBox>(dialog.get(), "buttonBox")->isEnabled());
    // Done: Escape closes it.
    dialog->UpdateStatusFW(100);
    // The status just before was 100, the full length of the file, so the transfer is over and the
    // same key that did nothing above now rejects the dialog.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestAgentsDialogs::firmwareNewFileReplacesAndStartsInItsFolder()
{
    auto dialog = NewFirmwareDialog();
    // WriteFile() creates no folders, so the second file's folder is made before the answers are
    // written.
    QDir(m_dir.path()).mkpath(QStringLiteral("second"));
    m_dialogs.fileAnswers = QStringList{WriteFile(QStringLiteral("fw.bin"), QByteArray(10, 'A')),
                                        WriteFile(QStringLiteral("second/fw2.bin"), QByteArray(20, 'B'))};
    auto *select = Child<QPushButton>(dialog.get(), "pushButtonFileSelect");
    select->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
    Child<QPushButton>(dialog.get(), "pushButtonUpdate")->click();
    // 10 is the whole length of the first file, so this ends the transfer and makes the dialog
    // ready again. With a smaller count the select button would be disabled and the next click
    // would do nothing.
    dialog->UpdateStatusFW(10);
    select->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
    QCOMPARE(dialog->DataLength(), 20);
    QCOMPARE(dialog->FilePath(), m_dir.filePath(QStringLiteral("second/fw2.bin")));
    QCOMPARE(m_dialogs.fileAsks.size(), 2);
    QVERIFY(m_dialogs.fileAsks.at(0).startsWith(QStringLiteral("open:")));
    // The second question starts in the folder of the first file and not at the file itself. The
    // CONFIG import differs in this: it starts at the file, see
    // configImportSecondChoiceStartsAtTheFirst.
    QCOMPARE(m_dialogs.fileAsks.at(1), QStringLiteral("open:") + m_dir.path());
    // The sent image is the first file, whole.
    QCOMPARE(Facade().written(QStringLiteral("UpdateFirmware")).toByteArray(), QByteArray(10, 'A'));
}

void TestAgentsDialogs::fileThatIsNoRegularFileIsRefused_data()
{
    QTest::addColumn<bool>("firmware"); // else the CONFIG import
    QTest::newRow("firmware update") << true;
    QTest::newRow("CONFIG import") << false;
}

void TestAgentsDialogs::fileThatIsNoRegularFileIsRefused()
{
    QFETCH(bool, firmware);
    // A FIFO with no writer: opening it for reading as a plain file waits for ever.
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.bin"));
    // Both rows use the same path and mkfifo() fails on a name that exists, so the pipe of the row
    // before is removed first.
    QFile::remove(fifo);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString good = WriteFile(QStringLiteral("good.bin"), QByteArray(12, 'G'));
    // A proper file is chosen first, so the refusal of the second has something to leave
    // untouched. Starting with the pipe could not tell "kept the old choice" from "took nothing".
    m_dialogs.fileAnswers = QStringList{good, fifo};
    std::unique_ptr<firmupdatedialog> update;
    std::unique_ptr<configapplydialog> import;
    QDialog *dialog = nullptr;
    if (firmware) {
        update = NewFirmwareDialog();
        dialog = update.get();
    } else {
        import = std::make_unique<configapplydialog>(Raw(kMac), m_host, Facade());
        dialog = import.get();
    }
    // Lets one test body serve both dialogs, which have the same methods but no common base class
    // declaring them. Only the pointer that was filled for this row is used.
    const auto reading = [&] { return firmware ? update->Reading() : import->Reading(); };
    auto *select = Child<QPushButton>(dialog, "pushButtonFileSelect");
    select->click();
    QTRY_VERIFY_WITH_TIMEOUT(!reading(), 30000);
    select->click();
    QTRY_VERIFY_WITH_TIMEOUT(!reading(), 30000);
    QCOMPARE(m_dialogs.fileAsks.size(), 2);
    // Refused with its word: the earlier choice stands.
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QCOMPARE(firmware ? update->FilePath() : import->FilePath(), good);
    QCOMPARE(firmware ? update->DataLength() : import->DataLength(), 12);
}

void TestAgentsDialogs::chosenFileRefusedWithItsWord_data()
{
    QTest::addColumn<bool>("firmware"); // else the CONFIG import
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    const QString notAFile = QStringLiteral("選択したものは通常のファイルではないため、%1ファイルとして使用できません。");
    const QString unreadable = QStringLiteral("選択したファイルを読み込めないため、%1ファイルとして使用できません。");
    const QString tooLarge = QStringLiteral("選択したファイルはサイズが大きすぎるため、%1ファイルとして使用できません。");
    // Two dialogs with six kinds each make twelve rows. Title and file word come from the dialog
    // and the reason from the kind: a folder chosen for the import expects the CONFIG import
    // title, then the sentence about something that is no regular file with CONFIG put in for %1.
    for (const bool firmware : {true, false}) {
        const QString head = firmware ? QStringLiteral("警告:") : QStringLiteral("CONFIGのインポート:");
        const QString what = firmware ? QStringLiteral("ファームウェア") : QStringLiteral("CONFIG");
        const char *dialog = firmware ? "firmware" : "CONFIG";
        const auto row = [&](const char *kind, const QString &text) {
            QTest::addRow("%s: %s", dialog, kind) << firmware << QString::fromLatin1(kind) << head + text.arg(what);
        };
        row("FIFO", notAFile);
        row("folder", notAFile);
        row("socket", notAFile);
        row("device", notAFile);
        row("unreadable", unreadable);
        row("over the bound", tooLarge);
    }
}

void TestAgentsDialogs::chosenFileRefusedWithItsWord()
{
    QFETCH(bool, firmware);
    QFETCH(QString, kind);
    QFETCH(QString, box);
    // Each kind gets a name of its own in the test folder. The device and unreadable rows replace
    // it, as those things exist elsewhere or under another name.
    QString path = m_dir.filePath(QStringLiteral("chosen-") + kind);
    std::unique_ptr<CFifoWatchdog> watchdog;
    // The descriptor stays open until the test returns, on every way out, so the path names a
    // bound socket for as long as the dialog looks at it.
    int socketFd = -1;
    const auto closeSocket = qScopeGuard([&] {
        if (socketFd >= 0)
            ::close(socketFd);
    });
    if (kind == QLatin1String("FIFO")) {
        QVERIFY(CFifoWatchdog::Make(path));
        watchdog = std::make_unique<CFifoWatchdog>(path);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("socket")) {
        // bind() fails on a path that already exists, and closing a socket does not remove its
        // file. The second dialog's row would otherwise find the one left by the first.
        QFile::remove(path);
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketFd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // sun_path is a fixed array, and the name must be strictly shorter than it to leave room
        // for the closing zero that qstrcpy() writes. The check turns a long temporary path into a
        // clear failure instead of a write past the end.
        QVERIFY(name.size() < int(sizeof address.sun_path));
        qstrcpy(address.sun_path, name.constData());
        QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    } else if (kind == QLatin1String("device")) {
        // /dev/null opens and reads without any error and gives no bytes, so it would pass for an
        // empty file. Only a look at what kind of thing it is can refuse it.
        path = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("unreadable")) {
        path = UnreadableFile(m_dir.path());
        if (path.isEmpty())
            QSKIP("no regular file here refuses this process: root reads a file of mode 000, and this kernel "
                  "offers no write-only attribute at /sys/bus/platform/drivers_probe");
    } else {
        // One byte over the bound of the chosen dialog is the smallest size that has to be
        // refused. A limit that is off by one would let it through.
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Sparse: nothing is written.
        if (!huge.resize((firmware ? kMaxFirmwareFileBytes : kMaxConfigFileBytes) + 1))
            QSKIP("the file system takes no 2 GiB sparse file");
    }
    std::unique_ptr<firmupdatedialog> update;
    std::unique_ptr<configapplydialog> import;
    QDialog *dialog = nullptr;
    if (firmware) {
        update = NewFirmwareDialog();
        dialog = update.get();
    } else {
        import = std::make_unique<configapplydialog>(Raw(kMac), m_host, Facade());
        dialog = import.get();
    }
    m_dialogs.fileAnswers = QStringList{path};
    Child<QPushButton>(dialog, "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!(firmware ? update->Reading() : import->Reading()), 30000);
    QCOMPARE(m_dialogs.boxes, QStringList{box});
    // Nothing taken, and nothing can be sent.
    QCOMPARE(firmware ? update->FilePath() : import->FilePath(), QString());
    QCOMPARE(firmware ? update->DataLength() : import->DataLength(), 0);
    // The send button has to stay off after a refusal, while the select button stays on so that
    // another file can be chosen.
    QVERIFY(!Child<QPushButton>(dialog, firmware ? "pushButtonUpdate" : "pushButtonExecute")->isEnabled());
    QVERIFY(Child<QPushButton>(dialog, "pushButtonFileSelect")->isEnabled());
    QCOMPARE(Facade().count(QStringLiteral("UpdateFirmware")) + Facade().count(QStringLiteral("SetConfigFile")), 0);
    // Only the FIFO row has a watchdog. Stop() answers true when something waited on the pipe,
    // which would mean that the dialog had opened it like an ordinary file.
    if (watchdog)
        QVERIFY2(!watchdog->Stop(), "the FIFO was waited on");
}

void TestAgentsDialogs::chosenFileReadLeavesTheWindowAnswering_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::newRow("firmware update") << true;
    QTest::newRow("CONFIG import") << false;
}

void TestAgentsDialogs::chosenFileReadLeavesTheWindowAnswering()
{
    QFETCH(bool, firmware);
    // Declared before the dialogs and so destroyed after them. When a check returns early the
    // dialog goes first, and then the held read is let go and waited for, so it cannot run on into
    // the next test.
    const StHoldChosenFiles held;
    const QString path = WriteFile(QStringLiteral("held.bin"), QByteArray(1000, 'H'));
    std::unique_ptr<firmupdatedialog> update;
    std::unique_ptr<configapplydialog> import;
    QDialog *dialog = nullptr;
    if (firmware) {
        update = NewFirmwareDialog();
        dialog = update.get();
    } else {
        import = std::make_unique<configapplydialog>(Raw(kMac), m_host, Facade());
        dialog = import.get();
    }
    const auto chosen = [&] { return firmware ? update->FilePath() : import->FilePath(); };
    auto *select = Child<QPushButton>(dialog, "pushButtonFileSelect");
    // The send button has another name in each dialog, while the select button is called the same
    // in both.
    auto *send = Child<QPushButton>(dialog, firmware ? "pushButtonUpdate" : "pushButtonExecute");
    dialog->show();
    m_dialogs.fileAnswers = QStringList{path};
    CWindowGap gap;
    gap.Restart();
    // Right after this click the path is still empty. A dialog that read the file inside the click
    // would already show it, or would hang in the hook on the window's thread.
    select->click();
    // The click only hands the file to the worker.
    QCOMPARE(chosen(), QString());
    // The window turns while the read is held: no choice and no send meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(g_heldRead.entered.load(), 1, 10000);
    bool answered = false;
    // A timer of zero fires only when the event loop turns, so it proves that the window can
    // handle events during the read.
    QTimer::singleShot(0, dialog, [&] { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    const QStringList heldUp = gap.HeldUp();
    QVERIFY2(heldUp.isEmpty(), qPrintable(heldUp.join(QStringLiteral("; "))));
    // Confirms that the read was still held while the timer fired. Without this the timer might
    // have run after the read had ended, and the test would prove nothing.
    QCOMPARE(g_heldRead.left.load(), 0);
    QVERIFY(!g_heldRead.onWindowThread.load());
    QVERIFY(!select->isEnabled());
    QVERIFY(!send->isEnabled());
    QCOMPARE(chosen(), QString());
    // One permit for the one read being held. The result then comes back to the dialog, which
    // shows the path and turns both buttons on again.
    g_heldRead.go.release();
    QTRY_VERIFY_WITH_TIMEOUT(!(firmware ? update->Reading() : import->Reading()), 30000);
    QCOMPARE(chosen(), path);
    QCOMPARE(firmware ? update->DataLength() : import->DataLength(), 1000);
    QVERIFY(select->isEnabled());
    QVERIFY(send->isEnabled());
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestAgentsDialogs::closedDuringTheReadDropsIt_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<QString>("how"); // button, Escape or deleted
    // Three ways to go for each dialog. The button row is named Close for the firmware dialog and
    // Cancel for the import, because the two forms label it differently, but both use the value
    // "button".
    for (const bool firmware : {true, false}) {
        const char *dialog = firmware ? "firmware" : "CONFIG";
        QTest::addRow("%s: %s", dialog, firmware ? "Close" : "Cancel") << firmware << "button";
        QTest::addRow("%s: Escape", dialog) << firmware << "Escape";
        QTest::addRow("%s: the dialog deleted", dialog) << firmware << "deleted";
    }
}

void TestAgentsDialogs::closedDuringTheReadDropsIt()
{
    QFETCH(bool, firmware);
    QFETCH(QString, how);
    const StHoldChosenFiles held;
    const QString path = WriteFile(QStringLiteral("dropped.bin"), QByteArray(500, 'D'));
    std::unique_ptr<firmupdatedialog> update;
    std::unique_ptr<configapplydialog> import;
    QDialog *dialog = nullptr;
    if (firmware) {
        update = NewFirmwareDialog();
        dialog = update.get();
    } else {
        import = std::make_unique<configapplydialog>(Raw(kMac), m_host, Facade());
        dialog = import.get();
    }
    const auto chosen = [&] { return firmware ? update->FilePath() : import->FilePath(); };
    dialog->show();
    m_dialogs.fileAnswers = QStringList{path};
    Child<QPushButton>(dialog, "pushButtonFileSelect")->click();
    QCOMPARE(chosen(), QString());
    // Closing only counts as closing during the read once the worker is inside the hook, so the
    // test waits for that before it acts.
    QTRY_COMPARE_WITH_TIMEOUT(g_heldRead.entered.load(), 1, 10000);
    if (how == QLatin1String("button")) {
        if (firmware)
            Child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Close)->click();
        else
            Child<QPushButton>(dialog, "pushButtonCancel")->click();
    } else if (how == QLatin1String("Escape")) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        // One of the two pointers is null in any row, and resetting it does nothing. The plain
        // pointer is cleared too, because the later checks use it to tell a hidden dialog from a
        // deleted one.
        update.reset();
        import.reset();
        dialog = nullptr;
    }
    if (dialog)
        QVERIFY(!dialog->isVisible());
    // The read ends on its worker and reports to nobody.
    g_heldRead.go.release();
    // left shows only that the hook has returned, and the read itself comes after it. The pool
    // must be idle as well, and then the queued events are delivered, so that a result meant for
    // the closed dialog would have arrived before the checks.
    QTRY_COMPARE_WITH_TIMEOUT(g_heldRead.left.load(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, 10000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_dialogs.boxes.isEmpty());
    // A closed dialog still exists and must have taken nothing: neither the path nor the length
    // may come from the read that ended later.
    if (dialog) {
        QCOMPARE(chosen(), QString());
        QCOMPARE(firmware ? update->DataLength() : import->DataLength(), 0);
    }
}

void TestAgentsDialogs::firmwareScreenshot()
{
    auto dialog = NewFirmwareDialog();
    // The slash becomes an underscore because that folder does not exist, which gives one long
    // file name. The whole path is then too wide for the field, as the check on the shortened text
    // needs.
    m_dialogs.fileAnswers.append(WriteFile(QStringLiteral("a-rather-long-folder-name/firmware-image-v2.bin").replace(
                                               QLatin1Char('/'), QLatin1Char('_')),
                                           QByteArray(1000, 'F')));
    Child<QPushButton>(dialog.get(), "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
    Child<QPushButton>(dialog.get(), "pushButtonUpdate")->click();
    dialog->UpdateStatusFW(400);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The path keeps its end (the file name) visible at the field's width.
    const auto *path = Child<QLineEdit>(dialog.get(), "lineEditFirmwarePath");
    QVERIFY(dialog->grab().save(Artefacts() + QStringLiteral("/agent_firmware_dialog.png")));
    // The text starts with an ellipsis, so the path was shortened at its front and the file name
    // at the end stays readable.
    QVERIFY2(path->text().startsWith(QChar(0x2026)) && path->text().endsWith(QStringLiteral("image-v2.bin")),
             qPrintable(path->text()));
    // The file has 1000 bytes, so this status completes the transfer and the dialog is idle again
    // when it is destroyed.
    dialog->UpdateStatusFW(1000);
}

// ---- CONFIG import and export ----

void TestAgentsDialogs::configImport_data()
{
    // The transfer code and the switch result together choose the sentence. A time-out is told by
    // the code alone. 0x50000003 needs the second number: with 7 it is the Dante or access
    // sentence, with 3 the general one.
    QTest::addColumn<int>("size"); // -1: no file chosen
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("switchResult");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("contacted");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("imported and recorded") << 40 << 0u << 0 << "CONFIGのインポートが完了しました。" << true << true;
    QTest::newRow("time-out") << 40 << 0x50000002u << 0 << "タイムアウトが発生したため、CONFIGのインポートに失敗しました。"
                              << true << false;
    QTest::newRow("Dante mode or no access")
        << 40 << 0x50000003u << 7 << "DANTEモードを使用中またはアクセス権限が無いため、CONFIGのインポートに失敗しました。"
        << true << false;
    QTest::newRow("another failure") << 40 << 0x50000003u << 3 << "CONFIGのインポートに失敗しました。" << true << false;
    // Execute is enabled for an empty file too. The failure is decided in the dialog, so the
    // facade must not see a call at all.
    QTest::newRow("an empty file: the agent is not asked")
        << 0 << 0u << 0 << "CONFIGのインポートに失敗しました。" << false << false;
}

void TestAgentsDialogs::configImport()
{
    QFETCH(int, size);
    QFETCH(quint32, code);
    QFETCH(int, switchResult);
    QFETCH(QString, detail);
    QFETCH(bool, contacted);
    QFETCH(bool, recorded);
    // The rows with two zeros script nothing and use the fake's normal success.
    if (code != 0 || switchResult != 0)
        Facade().ScriptTransferResult(QStringLiteral("SetConfigFile"), code, static_cast<_eSwitchResult>(switchResult));
    configapplydialog dialog(Raw(kMac), m_host, Facade());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("CONFIGのインポート-[Agent-A]"));
    auto *execute = Child<QPushButton>(&dialog, "pushButtonExecute");
    QVERIFY(!execute->isEnabled());
    // An unreadable file enables nothing.
    m_dialogs.fileAnswers.append(m_dir.filePath(QStringLiteral("none.conf")));
    Child<QPushButton>(&dialog, "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Reading(), 30000);
    QVERIFY(!execute->isEnabled());
    const QByteArray content(size, 'c');
    const QString path = WriteFile(QStringLiteral("in.conf"), content);
    // The second answer of this test: the first named a file that does not exist. The valid choice
    // must work after a failed one in the same dialog.
    m_dialogs.fileAnswers.append(path);
    Child<QPushButton>(&dialog, "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Reading(), 30000);
    QVERIFY(execute->isEnabled());
    dialog.show();
    // The chosen path shows whole in height inside its box.
    auto *box = Child<QGroupBox>(&dialog, "groupBoxFirmware");
    auto *field = Child<QLineEdit>(&dialog, "lineEditFirmwarePath");
    // geometry() is given in the coordinates of the field's parent, so the comparison holds as
    // long as the field sits directly in the group box. The height check on the next line catches
    // a field squeezed by a larger font.
    QVERIFY(box->contentsRect().contains(field->geometry()));
    QVERIFY(field->height() >= field->sizeHint().height());
    // Saved in one row only and before the import starts, because the result page hides the group
    // box with the chosen path.
    if (QTest::currentDataTag() == QByteArray("imported and recorded"))
        QVERIFY(dialog.grab().save(Artefacts() + QStringLiteral("/agent_config_import_chosen.png")));
    execute->click();

    QCOMPARE(Child<QLabel>(&dialog, "label_title")->text(), QStringLiteral("CONFIGのインポート"));
    // The worker's answer sets this text. Waiting for the final sentence and not for ImportOut()
    // first keeps the test from reading the text shown while the import runs.
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(&dialog, "label_detail")->text(), detail, 30000);
    QCOMPARE(dialog.ImportOut(), false);
    // The result page offers OK alone: the execute and cancel buttons and the file box are gone,
    // so a finished import cannot be run a second time.
    QVERIFY(Child<QPushButton>(&dialog, "pushButtonOK")->isVisible());
    QVERIFY(!execute->isVisible());
    QVERIFY(!Child<QPushButton>(&dialog, "pushButtonCancel")->isVisible());
    QVERIFY(!Child<QGroupBox>(&dialog, "groupBoxFirmware")->isVisible());
    QCOMPARE(Facade().count(QStringLiteral("SetConfigFile")), contacted ? 1 : 0);
    // The content is compared for the successful import only, where the bytes given to the agent
    // must be those of the file.
    if (contacted && code == 0)
        QCOMPARE(Facade().written(QStringLiteral("SetConfigFile")).toByteArray(), content);
    if (recorded) {
        QCOMPARE(m_host.log.size(), 1);
        // The record has the form "config:2000/01/31 12:00:00|<path>". The time is the moment of
        // the import, so it is held against the clock with ten minutes to spare and not against a
        // fixed value.
        const QRegularExpression line(QStringLiteral("^config:(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d)\\|(.*)$"));
        const QRegularExpressionMatch match = line.match(m_host.log.first());
        QVERIFY2(match.hasMatch(), qPrintable(m_host.log.first()));
        QCOMPARE(match.captured(2), path);
        const QDateTime when = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 600);
    } else {
        QVERIFY(m_host.log.isEmpty());
    }
    QVERIFY(dialog.grab().save(ArtefactOfRow(QStringLiteral("agent_config_import"))));
    // Escape on the result page closes it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void TestAgentsDialogs::configImportSecondChoiceStartsAtTheFirst()
{
    configapplydialog dialog(Raw(kMac), m_host, Facade());
    const QString first = WriteFile(QStringLiteral("first.conf"), "a");
    // The second answer is an empty path, which is how the fake file question stands for a
    // cancelled choice.
    m_dialogs.fileAnswers = QStringList{first, QString()};
    Child<QPushButton>(&dialog, "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Reading(), 30000);
    Child<QPushButton>(&dialog, "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.Reading(), 30000);
    QCOMPARE(m_dialogs.fileAsks.size(), 2);
    // The second question starts at the file chosen before, with its full path, not just in its
    // folder.
    QCOMPARE(m_dialogs.fileAsks.at(1), QStringLiteral("open:") + first);
    // The cancelled second choice keeps the first file.
    QCOMPARE(dialog.FilePath(), first);
    QCOMPARE(dialog.DataLength(), 1);
}

void TestAgentsDialogs::configExport_data()
{
    // As in the import rows, the code and the switch result pick the sentence. Export has one more
    // case: 0x50000003 with 9 means that the agent has no configuration to give. The last row has
    // a transfer that works and a file that cannot be saved.
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("switchResult");
    QTest::addColumn<bool>("writableFolder");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("saved");
    QTest::newRow("exported byte for byte") << 0u << 0 << true << "CONFIGのエクスポートが完了しました。" << true;
    QTest::newRow("time-out: the file is not touched")
        << 0x50000002u << 0 << true << "タイムアウトが発生したため、CONFIGのエクスポートに失敗しました。" << false;
    QTest::newRow("Dante mode or no access")
        << 0x50000003u << 7 << true << "DANTEモードを使用中またはアクセス権限が無いため、CONFIGのエクスポートに失敗しました。"
        << false;
    QTest::newRow("no configuration on the agent")
        << 0x50000003u << 9 << true << "CONFIGファイルが存在しないため、CONFIGのエクスポートに失敗しました。" << false;
    QTest::newRow("another failure") << 0x50000001u << 0 << true << "CONFIGのエクスポートに失敗しました。" << false;
    QTest::newRow("a folder that cannot be written") << 0u << 0 << false << "CONFIGのエクスポートに失敗しました。"
                                                      << false;
}

void TestAgentsDialogs::configExport()
{
    QFETCH(quint32, code);
    QFETCH(int, switchResult);
    QFETCH(bool, writableFolder);
    QFETCH(QString, detail);
    QFETCH(bool, saved);
    if (code != 0 || switchResult != 0)
        Facade().ScriptTransferResult(QStringLiteral("GetConfigFile"), code, static_cast<_eSwitchResult>(switchResult));
    // An older export there stays whole unless the new one is saved.
    const QString old = WriteFile(QStringLiteral("out.conf"), "old export");
    // The folder named here is not created by anyone, so saving into it fails after the agent has
    // already delivered its configuration. The test later makes sure that the export did not
    // create the folder's file either.
    const QString target = writableFolder ? old : m_dir.filePath(QStringLiteral("no-such-folder/out.conf"));
    m_dialogs.fileAnswers.append(target);
    ConfiglSaveDialog dialog(Raw(kMac), m_host, Facade());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("CONFIGのエクスポート-[Agent-A]"));
    QCOMPARE(Child<QLabel>(&dialog, "label_detail")->text(), QStringLiteral("エージェントのCONFIGをファイルにエクスポートします。"));
    dialog.show();
    Child<QPushButton>(&dialog, "pushButtonExecute")->click();
    // The question does not have to come within the click, so it is waited for before the outcome
    // is.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.fileAsks.size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(&dialog, "label_detail")->text(), detail, 30000);
    QCOMPARE(dialog.ExportOut(), false);
    QVERIFY(Child<QPushButton>(&dialog, "pushButtonOK")->isVisible());
    QVERIFY(!Child<QPushButton>(&dialog, "pushButtonExecute")->isVisible());
    QFile file(old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved ? QByteArray("hostname sw\r\nvlan 1\r\n\x00\xff", 23) : QByteArray("old export"));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("no-such-folder/out.conf"))));
    // The folder is remembered from the choice and not from the success: the rows that fail, the
    // one with the missing folder included, expect it as well.
    QCOMPARE(dialog.LastFolder(), QFileInfo(target).absolutePath());
    QVERIFY(dialog.grab().save(ArtefactOfRow(QStringLiteral("agent_config_export"))));
}

// The agent's CONFIG on a disk that takes all but its last byte: the export fails as
// a file that cannot be written does, and the older export stays byte for byte.
void TestAgentsDialogs::configExportCutShortKeepsTheOldFile()
{
    const QString old = WriteFile(QStringLiteral("cut.conf"), "old export");
    m_dialogs.fileAnswers.append(old);
    ConfiglSaveDialog dialog(Raw(kMac), m_host, Facade());
    dialog.show();
    {
        // 22 of the 23 bytes fit, so the save fails at the very last one. That is the case in
        // which a file written in place would already have lost its old content.
        CFileSizeLimit limit(22); // the CONFIG is 23 bytes
        QVERIFY(limit.IsSet());
        Child<QPushButton>(&dialog, "pushButtonExecute")->click();
        // The question is waited for first. Before it the transfer has not begun, and the wait for
        // ExportOut() to be false could end at once, lifting the limit before the save has run.
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.fileAsks.size(), 1, 30000);
        // The save runs on the worker: the limit holds until it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.ExportOut(), 30000);
    }
    QCOMPARE(Child<QLabel>(&dialog, "label_detail")->text(), QStringLiteral("CONFIGのエクスポートに失敗しました。"));
    QFile file(old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old export"));
    // Looks for anything left over from the failed save. The pattern takes names with something
    // before or after "cut.conf", and hidden files too, so a half-written copy beside the real
    // file would be found.
    QCOMPARE(QDir(m_dir.path()).entryList(QStringList{QStringLiteral("*cut.conf*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("cut.conf")});
}

void TestAgentsDialogs::configExportCancelledChoiceStaysReady()
{
    // No file answer is queued for this test, so the question comes back cancelled. The dialog
    // must then be as it was before Execute.
    ConfiglSaveDialog dialog(Raw(kMac), m_host, Facade());
    dialog.show();
    Child<QPushButton>(&dialog, "pushButtonExecute")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.fileAsks.size(), 1, 30000);
    QVERIFY(Child<QPushButton>(&dialog, "pushButtonExecute")->isVisible());
    QVERIFY(Child<QPushButton>(&dialog, "pushButtonCancel")->isVisible());
    QVERIFY(!Child<QPushButton>(&dialog, "pushButtonOK")->isVisible());
    // The file is chosen before the agent is asked, so a cancelled choice costs no transfer.
    QCOMPARE(Facade().count(QStringLiteral("GetConfigFile")), 0);
    // Cancel closes it accepted.
    Child<QPushButton>(&dialog, "pushButtonCancel")->click();
    // Accepted although Cancel was pressed, so a caller of this dialog cannot learn from result()
    // whether anything was exported.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestAgentsDialogs::configExportStartsInAnExistingFolder_data()
{
    QTest::addColumn<bool>("documentsExist");
    QTest::newRow("documents folder") << true;
    QTest::newRow("no documents folder: home") << false;
}

void TestAgentsDialogs::configExportStartsInAnExistingFolder()
{
    QFETCH(bool, documentsExist);
    // Asked from Qt at run time, because the place of the documents folder depends on the home the
    // test runs in. The program has to look at the same location for the comparison to hold.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(!documents.isEmpty());
    if (documentsExist)
        QVERIFY(QDir().mkpath(documents));
    else
        QVERIFY(QDir(documents).removeRecursively());
    ConfiglSaveDialog dialog(Raw(kMac), m_host, Facade());
    dialog.show();
    Child<QPushButton>(&dialog, "pushButtonExecute")->click();
    // No answer is queued, so the test ends at the question. The recorded text is "save:" and the
    // starting folder: the documents folder where it exists, the home folder otherwise.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.fileAsks,
                              QStringList{QStringLiteral("save:") + (documentsExist ? documents : QDir::homePath())}, 30000);
    // Leaves no documents folder behind, so other tests do not depend on which of the two rows ran
    // last.
    QVERIFY(QDir(documents).removeRecursively());
}

void TestAgentsDialogs::configExportWindowThreadMakesNoFileCall_data()
{
    CFailingSave::AddRows();
}

// From Execute to the outcome the window's thread makes no call on a path (a disk or
// mount that stalls would stall the window): the look at the last folder and the save
// run on workers, and the file is written, or the box says why not, when they are done.
void TestAgentsDialogs::configExportWindowThreadMakesNoFileCall()
{
    QFETCH(QString, failing);
    // Every kind of failure gets its own folder, so a full disk or a read-only mount placed for
    // one row does not touch the files of another.
    const QString folder = m_dir.filePath(QStringLiteral("exports ") + failing);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/out.conf");
    CFailingSave save(failing);
    // Place() prepares the failure before the dialog exists, and Arm() switches it on just before
    // Execute. A false here means that the row needs rights this process lacks.
    if (!save.Place(folder, path))
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
    m_dialogs.fileAnswers.append(path);
    ConfiglSaveDialog dialog(Raw(kMac), m_host, Facade());
    dialog.show();
    CThreadSyscalls trace;
    // Tracing starts when the dialog is already shown, so the files read while building and
    // showing it are not counted. It watches the thread the test itself runs on, which is the
    // window's.
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    QVERIFY(save.Arm());
    Child<QPushButton>(&dialog, "pushButtonExecute")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>(&dialog, "pushButtonOK")->isVisible(), 30000);
    // Stopped as soon as the result page is up and before the test's own reading of the file
    // further down, which would otherwise be reported as a call of the window's thread.
    const QStringList calls = trace.Stop();
    save.Disarm();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));
    QCOMPARE(m_dialogs.fileAsks.size(), 1);
    // The row without a failure checks the saved bytes and that no box came. In the others the box
    // must carry the dialog's title and the reason that belongs to the failure and this path.
    if (save.Fault() == EQvzSaveFault::kNone) {
        QVERIFY(m_dialogs.boxes.isEmpty());
        QCOMPARE(CutWritesReadAll(path), QByteArray("hostname sw\r\nvlan 1\r\n\x00\xff", 23));
    } else {
        QCOMPARE(m_dialogs.boxes, QStringList{dialog.windowTitle() + QLatin1Char(':') + save.UserText(path)});
    }
}

// An agent slow to answer a CONFIG transfer never holds the window: the dialog answers
// events while the transfer waits. An export stays (Escape, close, reject and accept all
// held) until the agent has answered, and its file is written only then; an import is
// cancelled by Escape, which closes the dialog at once, saying the agent may hold part
// of it, and its worker reports to nobody.
void TestAgentsDialogs::configTransferAnswersWhileTheAgentIsSilent_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("export") << false;
    QTest::newRow("import") << true;
}

void TestAgentsDialogs::configTransferAnswersWhileTheAgentIsSilent()
{
    QFETCH(bool, import);
    constexpr int kAnswersWanted = 20;
    const QByteArray config("hostname sw\r\nvlan 1\r\n\x00\xff", 23);
    auto *silent = new CSilentConfigFacade;
    FakeNetworkController::Device device;
    device.configFile = config;
    silent->SetDevice(kMac, device);
    m_fake.reset(silent);
    // The import gets 40 bytes to send. The export gets an older file at its target, so the test
    // can see that it is untouched while the agent is silent.
    const QString file = WriteFile(import ? QStringLiteral("silent-in.conf") : QStringLiteral("silent-out.conf"),
                                   import ? QByteArray(40, 'c') : QByteArray("old export"));
    m_dialogs.fileAnswers.append(file);
    std::unique_ptr<QDialog> dialog;
    if (import) {
        auto *importDialog = new configapplydialog(Raw(kMac), m_host, Facade());
        dialog.reset(importDialog);
        Child<QPushButton>(importDialog, "pushButtonFileSelect")->click();
        // The file must be read in before Execute can do anything, since the button is off until
        // then. The hold concerns the transfer only, so this read runs normally.
        QTRY_VERIFY_WITH_TIMEOUT(!importDialog->Reading(), 30000);
    } else {
        dialog.reset(new ConfiglSaveDialog(Raw(kMac), m_host, Facade()));
    }
    int finished = 0;
    connect(dialog.get(), &QDialog::finished, this, [&] { ++finished; });
    dialog->show();
    auto *detail = Child<QLabel>(dialog.get(), "label_detail");
    const QString busy = import ? QStringLiteral("CONFIGをインポート中です。") : QStringLiteral("CONFIGをエクスポート中です。");

    bool heldWhileSilent = false;
    bool closedAtOnce = false;
    QByteArray fileWhileSilent;
    // Runs in the middle of the silence, at the tenth answer. The import is closed once by Escape.
    // The export is attacked by four routes in a row, because a key, reject(), close() and
    // accept() reach a dialog by different methods and each has to be held.
    CSilenceProber prober(silent->silence, kAnswersWanted, true, [&](int answered) {
        if (answered != kAnswersWanted / 2)
            return;
        if (import) {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            closedAtOnce = !dialog->isVisible() && finished == 1;
            return;
        }
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog->reject();
        dialog->close();
        dialog->accept();
        heldWhileSilent = dialog->isVisible() && finished == 0 && detail->text() == busy;
        // Read while the transfer is still held. "old export" here shows that the target is not
        // opened for writing, and so emptied, before the agent has delivered.
        QFile written(file);
        if (written.open(QIODevice::ReadOnly))
            fileWhileSilent = written.readAll();
    });
    Child<QPushButton>(dialog.get(), "pushButtonExecute")->click();
    // Both halves are needed: before the request starts nothing is waiting either, and during the
    // hold the request has already been asked. Only together do they mean that the silence is
    // over.
    QTRY_VERIFY_WITH_TIMEOUT(silent->silence.Asked() == 1 && !silent->silence.Waiting(), 2 * CSwitchSilence::kHangMs);
    prober.Stop();
    QVERIFY2(prober.Answered() >= kAnswersWanted,
             qPrintable(QStringLiteral("the dialog answered %1 events while the agent was silent (%2)")
                            .arg(prober.Answered())
                            .arg(prober.AnswerTimes())));
    if (import) {
        QVERIFY(closedAtOnce);
        QCOMPARE(m_dialogs.boxes, QStringList{QStringLiteral("警告:CONFIGのインポートは中断しましたが、"
                                                             "エージェントに途中まで届いている可能性があります。")});
        // The worker's answer, had it been delivered, would have arrived by now.
        QTest::qWait(100);
        // The hidden dialog still shows the busy text: the late result did not switch it to the
        // result page. Nothing was recorded with the host either, and the dialog finished just
        // once.
        QCOMPARE(detail->text(), busy);
        QCOMPARE(m_host.log.size(), 0);
        QCOMPARE(finished, 1);
        return;
    }
    const QString done = QStringLiteral("CONFIGのエクスポートが完了しました。");
    // The agent's answer is followed by the save on a worker, so the text can come some time after
    // the silence has ended.
    QTRY_COMPARE_WITH_TIMEOUT(detail->text(), done, 30000);
    QVERIFY(heldWhileSilent);
    QCOMPARE(silent->silence.Asked(), 1);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    if (import) {
        QCOMPARE(silent->written(QStringLiteral("SetConfigFile")).toByteArray(), QByteArray(40, 'c'));
        QCOMPARE(m_host.log.size(), 1);
    } else {
        QCOMPARE(fileWhileSilent, QByteArray("old export"));
        QCOMPARE(written.readAll(), config);
    }
    // Once the agent has answered, the dialog closes as before.
    Child<QPushButton>(dialog.get(), "pushButtonOK")->click();
    QCOMPARE(finished, 1);
    QVERIFY(!dialog->isVisible());
}

// ---- Agent settings dialog ----

void TestAgentsDialogs::settingsGroups_data()
{
    // The groups are written in a fixed order with "-" for a hidden one. The rows with an empty
    // revision show that the same model offers less until its revision is known: QVZ8 has all four
    // groups with one and only the address and CONFIG without.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("revision");
    QTest::addColumn<QString>("groups"); // system name, IP address, firmware, CONFIG
    // One model of each row of the catalogue's table; "revision" rows with a new
    // revision and, once, with none read yet.
    QTest::newRow("QVZ7") << 1 << "Rev.9.00.00" << "- ip - -";
    QTest::newRow("QVZ8") << 4 << "Rev.9.00.00" << "name ip fw config";
    QTest::newRow("QVZ8 revision not read") << 4 << "" << "- ip - config";
    QTest::newRow("JXQ4600") << 5 << "Rev.9.00.00" << "- - fw -";
    QTest::newRow("JXQ4610") << 10 << "Rev.9.00.00" << "- - fw config";
    QTest::newRow("JXQ4700") << 14 << "Rev.9.00.00" << "- - fw -";
    QTest::newRow("JXQ4710") << 17 << "Rev.9.00.00" << "name ip fw config";
    QTest::newRow("JXQ4720") << 23 << "Rev.9.00.00" << "name ip fw config";
    QTest::newRow("JXQ4800") << 25 << "Rev.9.00.00" << "- ip - config";
    QTest::newRow("ZQJ4600P") << 28 << "Rev.9.00.00" << "- - fw -";
    QTest::newRow("JXQ4810") << 30 << "Rev.9.00.00" << "name ip fw config";
    QTest::newRow("JXQ4810 revision not read") << 30 << "" << "- ip - config";
    QTest::newRow("JXQ4820-30MC") << 53 << "Rev.9.00.00" << "name ip fw config";
    QTest::newRow("JQZ access point") << 57 << "Rev.9.00.00" << "- ip - config";
}

void TestAgentsDialogs::settingsGroups()
{
    QFETCH(int, type);
    QFETCH(QString, revision);
    QFETCH(QString, groups);
    m_host.registryType = static_cast<EModelNameType>(type);
    m_host.revision = revision;
    SlaveSettingDialog dialog(kMac, m_host.registryType, true, m_host, Facade());
    // isHidden() tells what the dialog itself decided. isVisible() would be false for every group
    // here, as the dialog has not been shown yet.
    const auto shown = [&](const char *name) { return !Child<QGroupBox>(&dialog, name)->isHidden(); };
    const QString seen = QStringList{shown("groupBoxSwitchNameSet") ? QStringLiteral("name") : QStringLiteral("-"),
                                     shown("groupBoxIPAddressSet") ? QStringLiteral("ip") : QStringLiteral("-"),
                                     shown("groupBoxFirmware1") ? QStringLiteral("fw") : QStringLiteral("-"),
                                     shown("groupConfig") ? QStringLiteral("config") : QStringLiteral("-")}
                             .join(QLatin1Char(' '));
    QCOMPARE(seen, groups);
    // Label, comment and the snapshot box always; the height fixed without what is hidden.
    QVERIFY(shown("groupBox"));
    QVERIFY(Child<QCheckBox>(&dialog, "checkBoxSnapshotUse")->isChecked());
    QVERIFY(!Child<QCheckBox>(&dialog, "checkBoxSnapshotUse")->isEnabled());
    // The full form is 414 high and each hidden group takes its own height away. For QVZ7 only the
    // address stays: 414 less 58, 58 and 60 is 238. A group whose height changes in the form has
    // to be changed in the list below as well.
    int height = 414;
    for (const auto &[name, size] : {std::pair<const char *, int>{"groupBoxSwitchNameSet", 58}, {"groupBoxIPAddressSet", 58},
                                    {"groupBoxFirmware1", 58}, {"groupConfig", 60}}) {
        if (!shown(name))
            height -= size;
    }
    // With all four groups shown the line compares the minimum with itself, so nothing is asked of
    // it. The height of the full form is checked once the dialog is shown.
    QCOMPARE(dialog.minimumHeight(), height == 414 ? dialog.minimumHeight() : height);
    if (height != 414)
        QCOMPARE(dialog.maximumHeight(), height);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("機器設定-[Agent-A]"));
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEditSwitchName")->text(), QStringLiteral("switch-a"));
    // The address is read on a worker after the constructor has returned, so the field and the
    // call count are compared when no request is out any more.
    QTRY_COMPARE(dialog.RequestsOut(), 0);
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEditIPAddress")->text(),
             groups.contains(QLatin1String("ip")) ? QStringLiteral("192.168.0.10") : QString());
    // The address is only read (and nothing stored) when the dialog opens.
    QCOMPARE(Facade().count(QStringLiteral("GetIPAddress")), groups.contains(QLatin1String("ip")) ? 1 : 0);
    QVERIFY(m_host.log.isEmpty());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.height(), height);
    QVERIFY(dialog.grab().save(ArtefactOfRow(QStringLiteral("agent_settings"))));
}

void TestAgentsDialogs::settingsLabelAndComment()
{
    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    auto *label = Child<QLineEdit>(&dialog, "lineEdit_ModelLabel");
    auto *comment = Child<QLineEdit>(&dialog, "lineEdit_ModelComment");
    QCOMPARE(label->text(), QStringLiteral("Rack 1"));
    QCOMPARE(comment->text(), QStringLiteral("upstairs"));
    // The cursor stands at the front, so a label longer than the field shows its beginning.
    QCOMPARE(label->cursorPosition(), 0);
    label->setText(QStringLiteral("Rack 2"));
    // Sent by hand because setText() does not count as an edit by the user and sends no
    // editingFinished by itself. The dialog stores the text on this signal.
    emit label->editingFinished();
    // Storing comes first and the announcements follow, so those who listen find the new label. A
    // label has four of them and a comment only two, as the second list shows.
    QCOMPARE(m_host.log, (QStringList{"label:Rack 2", "NotifyDetailDevInfoUpdate", "NotifyNetworkStateUpdate",
                                      "NotifyNotifyMessageDispRequest", "NotifyHistoryMessageDispRequest"}));
    // The title names the agent by its label once one is typed: "Agent-A" at first, "Rack 2" now.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("機器設定-[Rack 2]"));
    m_host.log.clear();
    comment->setText(QStringLiteral("downstairs"));
    emit comment->editingFinished();
    QCOMPARE(m_host.log,
             (QStringList{"comment:downstairs", "NotifyDetailDevInfoUpdate", "NotifyHistoryMessageDispRequest"}));
}

namespace {
// A missing file and an empty one both give an empty array. The caller checks that its first
// reading is not empty, or comparing two missing files would count as "unchanged".
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestAgentsDialogs::settingsLabelRefusedSaysWhy_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("a file at its reader's row bound") << "bound";
    QTest::newRow("a full disk") << "full";
    QTest::newRow("a read-only folder") << "read-only";
}

// A label typed in the dialog whose save does not reach the file says why in a box
// over the dialog; the label stays as typed, in the field and in memory, and the file
// as it was.
void TestAgentsDialogs::settingsLabelRefusedSaysWhy()
{
    QFETCH(QString, place);
    if (place == QLatin1String("read-only") && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only bind mount is made by root");
    const QString data = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA);
    QVERIFY(QDir().mkpath(data));
    // Clears the pointer in the shared host and removes the data folder on every way out, a failed
    // check included. The next row so starts without the label file of this one.
    const auto emptied = qScopeGuard([&] {
        m_host.registry = nullptr;
        QDir(data).removeRecursively();
    });
    FakeRegistryHost registryHost;
    // The registry goes only at the program's end, which joins its threads.
    const std::unique_ptr<CModelInfo, CQvzDeleteAtProgramEnd> registryPart(
        new CModelInfo(&registryHost, registryHost.Collaborators()));
    CModelInfo &registry = *registryPart;
    if (place == QLatin1String("bound")) {
        // The warning is expected while the rows are filled in. Qt Test fails the test if an
        // announced message does not come, so this also confirms that the bound was really
        // reached.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than its reader takes")));
        QVERIFY(LabelSaveRefused::FillToTheBound(registry));
    }
    // A first label is stored while the disk still works, and SavesDone() waits until it is in the
    // file. The bytes read after that are what the refused save must leave in place.
    registry.ChangeModelName(kMac, QStringLiteral("Switch"));
    registry.ChangeModelLabel(kMac, QStringLiteral("Rack 1"));
    QVERIFY(SavesDone());
    const QByteArray before = ReadFile(CModelInfo::LabelSettingFilePath());
    QVERIFY(!before.isEmpty());
    m_host.registry = &registry;

    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    auto *label = Child<QLineEdit>(&dialog, "lineEdit_ModelLabel");
    {
        // The bad disk lasts for this block only. SavesDone() stands inside it, because the save
        // runs later than the signal: leaving the block first could let the save succeed on a good
        // disk again.
        const LabelSaveRefused::CDisk disk(place);
        QVERIFY(disk.IsSet());
        label->setText(QStringLiteral("Rack 2"));
        emit label->editingFinished();
        QVERIFY(SavesDone());
    }
    QCOMPARE(m_dialogs.boxes.size(), 1);
    // Only the start of the title and the end of the text are compared. What lies between, the
    // name in the brackets, is left open.
    QVERIFY2(m_dialogs.boxes.first().startsWith(QStringLiteral("機器設定-[")), qPrintable(m_dialogs.boxes.first()));
    QVERIFY2(m_dialogs.boxes.first().endsWith(QLatin1Char(':') + LabelSaveRefused::Refusal(place).userText()),
             qPrintable(m_dialogs.boxes.first()));
    QCOMPARE(label->text(), QStringLiteral("Rack 2"));
    // Memory and file now differ on purpose: the registry has "Rack 2" while the file still holds
    // the bytes with "Rack 1".
    QCOMPARE(registry.GetModelLabel(kMac), QStringLiteral("Rack 2"));
    QCOMPARE(ReadFile(CModelInfo::LabelSettingFilePath()), before);
}

void TestAgentsDialogs::settingsEscapeRestores()
{
    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const char *name : {"lineEdit_ModelLabel", "lineEdit_ModelComment"}) {
        auto *field = Child<QLineEdit>(&dialog, name);
        field->setText(QStringLiteral("typed"));
        // The key goes to the field, which puts its old text back and keeps the key to itself.
        // Passed on to the dialog it would close the settings, which is why the next line looks at
        // the dialog.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    }
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEdit_ModelLabel")->text(), QStringLiteral("Rack 1"));
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEdit_ModelComment")->text(), QStringLiteral("upstairs"));
    // The unchanged label finished anyway: stored as it is, announced all the same.
    emit Child<QLineEdit>(&dialog, "lineEdit_ModelLabel")->editingFinished();
    // Being the first entry, it also shows that the two Escapes before stored nothing. Five
    // entries are the label and its four announcements.
    QCOMPARE(m_host.log.first(), QStringLiteral("label:Rack 1"));
    QCOMPARE(m_host.log.size(), 5);
}

void TestAgentsDialogs::settingsAddressAfterIpDialog_data()
{
    QTest::addColumn<QString>("newAddress"); // what the agent answers after the dialog; "fail": no answer
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("registry");
    QTest::newRow("a new address is stored and announced")
        << "192.168.5.5" << "192.168.5.5" << "ip:192.168.5.5 NotifyDetailDevInfoUpdate NotifyIpAddrSettingChange:192.168.5.5"
        << "192.168.5.5";
    QTest::newRow("0.0.0.0 shows as ----") << "0.0.0.0" << "----"
                                           << "ip:0.0.0.0 NotifyDetailDevInfoUpdate NotifyIpAddrSettingChange:0.0.0.0"
                                           << "0.0.0.0";
    QTest::newRow("a failed read keeps the known address") << "fail" << "----" << "" << "192.168.0.10";
}

void TestAgentsDialogs::settingsAddressAfterIpDialog()
{
    QFETCH(QString, newAddress);
    QFETCH(QString, field);
    QFETCH(QString, log);
    QFETCH(QString, registry);
    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    QString opened;
    bool helpHint = true;
    // Stands in for the time in which the IP dialog is open. The agent's answer is changed in
    // here, between the read that filled the fields and the read that follows the dialog, so the
    // two differ as they would after a real change.
    m_dialogs.onExec = [&](QDialog *run) -> int {
        auto *ip = qobject_cast<ipaddrsetdialog *>(run);
        if (!ip)
            return int(QDialog::Rejected);
        QStringList texts;
        for (QLineEdit *octet : ip->IPAddrLineEditList + ip->SubnetLineEditList)
            texts.append(octet->text());
        opened = texts.join(QLatin1Char('|'));
        helpHint = ip->windowFlags() & Qt::WindowContextHelpButtonHint;
        // The user's change reached the agent; the dialog is then cancelled.
        if (newAddress == QLatin1String("fail"))
            Facade().Fail(QStringLiteral("GetIPAddress"), 0x50000002u);
        else
            Facade().Edit(kMac, [&](FakeNetworkController::Device &d) { d.ip = newAddress.toStdString(); });
        return int(QDialog::Rejected);
    };
    Child<QPushButton>(&dialog, "pushButtonDispIPSetting")->click();
    // The dialog opens only when the worker has delivered the address setting, so the click alone
    // is not enough. The eight texts show that the device's address and mask both arrived.
    QTRY_COMPARE(opened, QStringLiteral("192|168|0|10|255|255|255|0"));
    QVERIFY(!helpHint);
    // The new address is read after the dialog was left, although it was left with Rejected. The
    // field, the log and the host are compared when that read has ended.
    QTRY_COMPARE(dialog.RequestsOut(), 0);
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEditIPAddress")->text(), field);
    QCOMPARE(m_host.log.join(QLatin1Char(' ')), log);
    QCOMPARE(m_host.registryIp, registry);
}

// The settings keep answering while the agent keeps a read waiting: the address read
// when they open, shown once the agent has answered, and the read of the address
// setting behind the IP button, whose dialog opens once the agent has answered.
void TestAgentsDialogs::settingsAnswersWhileTheAgentIsSilent_data()
{
    QTest::addColumn<bool>("button");
    QTest::newRow("the address read as the settings open") << false;
    QTest::newRow("the setting read behind the IP button") << true;
}

void TestAgentsDialogs::settingsAnswersWhileTheAgentIsSilent()
{
    QFETCH(bool, button);
    constexpr int kAnswersWanted = 20;
    auto *silent = new CSilentAddressFacade(button);
    FakeNetworkController::Device device;
    device.ip = "192.168.0.10";
    device.values.insert(QStringLiteral("GetIPAddressSetting:mask"), QByteArray("255.255.255.0"));
    silent->SetDevice(kMac, device);
    m_fake.reset(silent);
    QString opened;
    m_dialogs.onExec = [&](QDialog *run) -> int {
        if (auto *ip = qobject_cast<ipaddrsetdialog *>(run))
            opened = ip->IPAddrLineEditList.first()->text();
        return int(QDialog::Rejected);
    };
    // Made before the settings dialog, because the address read starts with the constructor and
    // the prober must already be running when that request falls silent.
    CSilenceProber prober(silent->silence, kAnswersWanted);
    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    if (button)
        Child<QPushButton>(&dialog, "pushButtonDispIPSetting")->click();
    QTRY_VERIFY_WITH_TIMEOUT(silent->silence.Asked() == 1 && !silent->silence.Waiting(), 2 * CSwitchSilence::kHangMs);
    prober.Stop();
    QCoreApplication::sendPostedEvents();
    QVERIFY2(prober.Answered() >= kAnswersWanted,
             qPrintable(QStringLiteral("the settings answered %1 events while the agent was silent").arg(prober.Answered())));
    // The IP dialog opens after the held read has been answered. Its first field must carry the
    // address that was waited for, not an empty text.
    if (button)
        QTRY_COMPARE(opened, QStringLiteral("192"));
    // More than one read may have been started by now: the one at the opening, the setting and the
    // address read after the IP dialog. The field is compared when none is left.
    QTRY_COMPARE(dialog.RequestsOut(), 0);
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEditIPAddress")->text(), QStringLiteral("192.168.0.10"));
}

// The address setting behind the IP button could not be read: a warning says so, and
// no dialog opens with empty fields and a fixed address that OK would write. The read
// is made as the user's, before the monitor's polls of the agent.
void TestAgentsDialogs::settingsIpButtonSaysWhenTheReadFails()
{
    Facade().Fail(QStringLiteral("GetIPAddressSetting"), 0x50000002u);
    bool opened = false;
    m_dialogs.onExec = [&](QDialog *run) -> int {
        // Once true it stays true, so the flag would also catch an IP dialog that opened before
        // some other dialog.
        opened = opened || qobject_cast<ipaddrsetdialog *>(run);
        return int(QDialog::Rejected);
    };
    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    Child<QPushButton>(&dialog, "pushButtonDispIPSetting")->click();
    QTRY_COMPARE(dialog.RequestsOut(), 0);
    QVERIFY(!opened);
    QCOMPARE(m_dialogs.boxes, QStringList{QStringLiteral("警告:IPアドレス設定の取得に失敗しました。")});
    // The button works again after the failure, so the user can try once more without reopening
    // the settings.
    QVERIFY(Child<QPushButton>(&dialog, "pushButtonDispIPSetting")->isEnabled());
    QCOMPARE(Facade().userCount(QStringLiteral("GetIPAddressSetting")), 1);
}

// Closing the settings (Close, Escape) while the agent is asked for the address setting
// ends the wait: its dialog does not open afterwards.
void TestAgentsDialogs::settingsClosedEndTheWaitForTheIpSetting_data()
{
    QTest::addColumn<bool>("settingHeld"); // else the address read at the opening
    QTest::newRow("closed during the address read") << false;
    QTest::newRow("closed during the IP setting's read") << true;
}

// The settings dialog closed while the agent keeps one of its reads waiting: taking it
// down waits for nothing (the window's loop keeps turning), and the IP setting's
// dialog never opens after it.
void TestAgentsDialogs::settingsClosedEndTheWaitForTheIpSetting()
{
    QFETCH(bool, settingHeld);
    const StProgramTiming programTiming;
    // The flag goes straight to the facade: one row stops the address read made at the opening,
    // the other the read behind the button.
    auto *silent = new CSilentAddressFacade(settingHeld);
    FakeNetworkController::Device device;
    device.ip = "192.168.0.10";
    silent->SetDevice(kMac, device);
    m_fake.reset(silent);
    bool opened = false;
    m_dialogs.onExec = [&](QDialog *run) -> int {
        opened = opened || qobject_cast<ipaddrsetdialog *>(run);
        return int(QDialog::Rejected);
    };
    auto *dialog = new SlaveSettingDialog(kMac, m_host.registryType, false, m_host, Facade());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    if (settingHeld)
        Child<QPushButton>(dialog, "pushButtonDispIPSetting")->click();
    // The dialog must be closed while the worker is inside the held read. The limit keeps a
    // request that never starts from blocking the test.
    QTRY_VERIFY_WITH_TIMEOUT(silent->silence.Waiting(), CSwitchSilence::kHangMs);

    CWindowGap gap;
    const int reports = QvzWindowWait::ReportCount();
    gap.Restart();
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    // Zero although the agent has not answered: closing gives the requests up at once instead of
    // waiting for them to come back.
    QCOMPARE(dialog->RequestsOut(), 0);
    // Deleting must not wait for the worker that is still held. The gap and the report counter,
    // taken before the Escape, cover the closing and this line together.
    delete dialog;
    QTest::qWait(50);
    const QStringList heldUp = gap.HeldUp();
    QVERIFY2(heldUp.isEmpty(), qPrintable(heldUp.join(QStringLiteral("; "))));
    QCOMPARE(QvzWindowWait::ReportCount(), reports);

    silent->silence.Answer();
    // First the worker ends, then its queued answer is delivered. Only after both can the test say
    // that no IP dialog and no box came of it.
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount(), 0, CSwitchSilence::kHangMs);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!opened);
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestAgentsDialogs::settingsSystemName()
{
    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEditSwitchName")->text(), QStringLiteral("switch-a"));
    // The fake host plays the whole name dialog and changes the name. The field has to be filled
    // again from the host after that call, hence "renamed" without any further step.
    Child<QPushButton>(&dialog, "pushButtonSetSwitchName")->click();
    QCOMPARE(m_host.log, QStringList{QStringLiteral("sysNameDialog")});
    QCOMPARE(Child<QLineEdit>(&dialog, "lineEditSwitchName")->text(), QStringLiteral("renamed"));
}

void TestAgentsDialogs::settingsFirmwareOwnButton()
{
    SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
    const QString image = WriteFile(QStringLiteral("fw.bin"), QByteArray(100, 'F'));
    QPointer<firmupdatedialog> ran;
    QString states;
    bool ended = false;
    m_dialogs.onExec = [&](QDialog *run) -> int {
        ran = qobject_cast<firmupdatedialog *>(run);
        // The dialog must already be registered as the current firmware dialog while it runs,
        // because statuses are passed on to whatever FirmwareUpdateDialog() gives. If it is not,
        // the test leaves here and the checks after the click fail.
        if (!ran || dialog.FirmwareUpdateDialog() != ran)
            return int(QDialog::Rejected);
        m_dialogs.fileAnswers.append(image);
        Child<QPushButton>(ran, "pushButtonFileSelect")->click();
        (void)QTest::qWaitFor([ran] { return !ran->Reading(); }, 30000);
        Child<QPushButton>(ran, "pushButtonUpdate")->click();
        // The facade's worker reports from its own thread.
        QThread *worker = QThread::create([&] {
            emit dialog.NotifyStatusFWUpdate(50);
            emit dialog.NotifyStatusFWUpdate(100);
        });
        worker->start();
        // Blocks the window's thread until both statuses have been sent, so no queued one can be
        // handled meanwhile. The state read next is therefore still 2, and the statuses take
        // effect only in the wait that follows.
        worker->wait();
        delete worker;
        states = QString::number(ran->State());
        ended = QTest::qWaitFor([&] { return ran->State() == firmupdatedialog::FWUP_STATE_READY; }, 20000);
        return int(QDialog::Rejected);
    };
    Child<QPushButton>(&dialog, "pushButtonUpdate")->click();
    QCOMPARE(states, QStringLiteral("2")); // nothing handled on the worker's thread
    QVERIFY(ended);
    QVERIFY(!ran);                          // deleted after its run
    QVERIFY(!dialog.FirmwareUpdateDialog());
    // A status with no firmware dialog is dropped.
    emit dialog.NotifyStatusFWUpdate(10);
    QCoreApplication::processEvents();
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestAgentsDialogs::settingsFirmwareOfTheSettingsWindow()
{
    QWidget window;
    QPointer<firmupdatedialog> held;
    {
        SlaveSettingDialog dialog(kMac, static_cast<EModelNameType>(10), false, m_host, Facade());
        QList<QDialog *> runs;
        m_dialogs.onExec = [&](QDialog *run) {
            runs.append(run);
            return int(QDialog::Rejected);
        };
        // This entry opens the firmware dialog over another window and keeps it. The second call
        // has to run the same object again, unlike the dialog's own button, whose firmware dialog
        // is gone after its run.
        dialog.on_pushButtonUpdate_clicked_JXQ4700(QPointer<QWidget>(&window), kMac);
        dialog.on_pushButtonUpdate_clicked_JXQ4700(QPointer<QWidget>(&window), kMac);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.at(0), runs.at(1));
        held = qobject_cast<firmupdatedialog *>(runs.at(0));
        QVERIFY(held);
        // The dialog's parent is the window, yet it is deleted together with the agent settings
        // dialog when the block ends. The QPointer held outside the block shows that.
        QCOMPARE(held->parentWidget(), &window);
        QCOMPARE(dialog.FirmwareUpdateDialog(), held.data());
        // The function refers to the list runs, which ends with this block. Left in place, it
        // would be called with a dead list by the dialog further down.
        m_dialogs.onExec = nullptr;
    }
    // Gone with the agent settings dialog.
    QVERIFY(!held);

    // A settings window already gone: the firmware dialog has no parent.
    auto *gone = new QWidget;
    // Taken before the window is deleted, so the pointer has turned null by the time of the call.
    // The firmware dialog is then made without a parent instead of with a dangling one.
    QPointer<QWidget> parent = gone;
    delete gone;
    SlaveSettingDialog dialog(kMac, static_cast<EModelNameType>(10), false, m_host, Facade());
    dialog.on_pushButtonUpdate_clicked_JXQ4700(parent, QByteArray("short"));
    QVERIFY(dialog.FirmwareUpdateDialog());
    QVERIFY(!dialog.FirmwareUpdateDialog()->parentWidget());
}

// ---- Batch launch ----

void TestAgentsDialogs::launchRefusedWithoutMarks_data()
{
    // Each kind looks for marked agents in its own tab: the firmware update in 1, the CONFIG
    // import and export both in 2. The box takes its title from the kind too.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::newRow("firmware update") << 0 << 1 << "ファームウェア更新";
    QTest::newRow("CONFIG import") << 1 << 2 << "CONFIGのインポート";
    QTest::newRow("CONFIG export") << 2 << 2 << "CONFIGのエクスポート";
}

void TestAgentsDialogs::launchRefusedWithoutMarks()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, title);
    CFakeLaunchHost host;
    CBatchLaunch launch(host);
    launch.Launch(static_cast<EQvzBatchKind>(kind));
    QCOMPARE(host.askedKinds, QList<int>{tab});
    QCOMPARE(m_dialogs.boxes, QStringList{title + QStringLiteral(":操作対象となるエージェントが選択されていません。")});
    // The launch ends at the question for marks: no dialog is built, so the box is all the user
    // sees.
    QVERIFY(host.created.isEmpty());
}

void TestAgentsDialogs::launchHandsTheMarkedAgents()
{
    CFakeLaunchHost host;
    // Deliberately out of numeric order, so a launch that sorted the agents would be noticed.
    host.marked = {QByteArray::fromHex("000000000001"), QByteArray::fromHex("000000000003"),
                   QByteArray::fromHex("000000000002")};
    CBatchLaunch launch(host);
    QPointer<QDialog> ran;
    bool helpHint = true;
    m_dialogs.onExec = [&](QDialog *run) {
        ran = run;
        helpHint = run->windowFlags() & Qt::WindowContextHelpButtonHint;
        // OpenDialog() has to give the dialog during its run, since progress from other threads
        // finds its target that way. The two results are different, but the checks below do not
        // look at them.
        return launch.OpenDialog(EQvzBatchKind::ConfigSave) == run ? int(QDialog::Accepted) : -1;
    };
    launch.Launch(EQvzBatchKind::ConfigSave);
    QCOMPARE(host.created, QStringList{QStringLiteral("2:000000000001,000000000003,000000000002")});
    QVERIFY(!helpHint);
    QVERIFY(!ran); // deleted after its run
    QVERIFY(!launch.OpenDialog(EQvzBatchKind::ConfigSave));
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestAgentsDialogs::progressFromATransferThread()
{
    CFakeLaunchHost host;
    host.marked = {kMac};
    CBatchLaunch launch(host);
    QStringList fw;
    QStringList config;
    bool guiThread = false;
    m_dialogs.onExec = [&](QDialog *run) -> int {
        // Holds because the fake host's own maker is used here, and that builds this type.
        auto *dialog = static_cast<CRecordingBatchDialog *>(run);
        QThread *transfer = QThread::create([&] {
            // The same function serves both launches and finds out from the open dialog which one
            // is running. Each run also sends one count of the other kind, marked by the value 99,
            // which must not turn up in the list.
            if (launch.OpenDialog(EQvzBatchKind::FirmwareUpdate)) {
                launch.SetFwMaxReplyCount(10);
                launch.SetFwReplyCount(3, Raw(kMac));
                launch.SetConfigReplyCount(99); // no CONFIG dialog open: dropped
            } else {
                launch.SetConfigMaxReplyCount(5);
                launch.SetConfigReplyCount(2);
                launch.SetFwReplyCount(99, Raw(kMac)); // no firmware dialog open: dropped
            }
        });
        transfer->start();
        // The window's thread stands still until all counts are sent, so they can reach the dialog
        // only as queued events afterwards. onGuiThread then tells on which thread they were
        // handled.
        transfer->wait();
        delete transfer;
        (void)QTest::qWaitFor([&] { return dialog->counts.size() >= 2; }, 20000);
        // The two expected counts have arrived by now. One more pass over the queue gives a
        // wrongly forwarded 99 the chance to be recorded before the list is taken.
        QCoreApplication::processEvents();
        (launch.OpenDialog(EQvzBatchKind::FirmwareUpdate) ? fw : config) = dialog->counts;
        guiThread = dialog->onGuiThread;
        return int(QDialog::Accepted);
    };
    launch.Launch(EQvzBatchKind::FirmwareUpdate);
    QCOMPARE(fw, (QStringList{"max:10", "count:3:00a0de112233"}));
    QVERIFY(guiThread);
    // The last count can still be asked for when the dialog is gone, here 3 from the firmware run.
    QCOMPARE(launch.LastReplyCount(EQvzBatchKind::FirmwareUpdate), 3);
    launch.Launch(EQvzBatchKind::ConfigApply);
    QCOMPARE(config, (QStringList{"max:5", "count:2:"}));
    QVERIFY(guiThread);
    QCOMPARE(launch.LastMaxReplyCount(EQvzBatchKind::ConfigApply), 5);
}

void TestAgentsDialogs::progressWithoutDialogIsDropped()
{
    CFakeLaunchHost host;
    host.marked = {kMac};
    CBatchLaunch launch(host);
    // Watches the signal that carries a count to the window's thread. It tells a count dropped at
    // once, with no signal, from one that was posted and found nobody at delivery.
    QSignalSpy posted(&launch, &CBatchLaunch::replyCountPosted);
    launch.SetFwMaxReplyCount(1);
    launch.SetFwReplyCount(1, Raw(kMac));
    launch.SetConfigMaxReplyCount(1);
    launch.SetConfigReplyCount(1);
    // A null address must be survived as well. With no dialog open the call ends like the others
    // and posts nothing.
    launch.SetFwReplyCount(1, nullptr);
    QCOMPARE(posted.count(), 0);
    // A count posted while the dialog ran but delivered after it went finds no dialog.
    m_dialogs.onExec = [&](QDialog *) {
        launch.SetFwReplyCount(4, Raw(kMac));
        return int(QDialog::Accepted);
    };
    launch.Launch(EQvzBatchKind::FirmwareUpdate);
    // The one count was posted because the dialog was open when it was sent. Events run only after
    // Launch() has returned, when the dialog is gone, and so the value 4 is not taken over: the
    // last count stays 0.
    QCOMPARE(posted.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(launch.LastReplyCount(EQvzBatchKind::FirmwareUpdate), 0);
}

void TestAgentsDialogs::firmwareStatusReachesTheSettingsDialog()
{
    CFakeLaunchHost host;
    CBatchLaunch launch(host);
    SlaveSettingDialog settings(kMac, static_cast<EModelNameType>(10), false, m_host, Facade());
    host.current = &settings;
    m_dialogs.onExec = [](QDialog *) { return int(QDialog::Rejected); };
    // Creates the firmware dialog, whose run ends at once through the handler above. The object
    // stays with the settings dialog and can be worked by the test directly.
    settings.on_pushButtonUpdate_clicked_JXQ4700(QPointer<QWidget>(), kMac);
    firmupdatedialog *fw = settings.FirmwareUpdateDialog();
    QVERIFY(fw);
    m_dialogs.fileAnswers.append(WriteFile(QStringLiteral("fw.bin"), QByteArray(100, 'F')));
    Child<QPushButton>(fw, "pushButtonFileSelect")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!fw->Reading(), 30000);
    Child<QPushButton>(fw, "pushButtonUpdate")->click();
    QCOMPARE(int(fw->State()), int(firmupdatedialog::FWUP_STATE_REQUESTING));
    // Sent from another thread as a transfer would do it. The answer is true because the host
    // names a settings dialog to pass the status to.
    QThread *worker = QThread::create([&] { QVERIFY(launch.NotifyStatusFWUpdate(40)); });
    worker->start();
    worker->wait();
    delete worker;
    // The worker has finished and the state is unchanged, so the status was not handled on its
    // thread. It arrives when the loop turns in the next line: 40 of 100 bytes, which means
    // updating.
    QCOMPARE(int(fw->State()), int(firmupdatedialog::FWUP_STATE_REQUESTING)); // not yet: queued
    QTRY_COMPARE(int(fw->State()), int(firmupdatedialog::FWUP_STATE_UPDATING));
    QCOMPARE(Child<QProgressBar>(fw, "progressBar")->value(), 40);
    // Without a settings dialog the status goes nowhere.
    host.current = nullptr;
    launch.NotifyStatusFWUpdate(100);
    QCoreApplication::processEvents();
    // The status of 100 would have ended the transfer had it arrived. Still updating means that it
    // was dropped for want of a settings dialog.
    QCOMPARE(int(fw->State()), int(firmupdatedialog::FWUP_STATE_UPDATING));
    // Given to the settings dialog directly, the same status does get through. It also ends the
    // transfer before the dialogs are destroyed.
    settings.UpdateStatusFW(100);
    QCOMPARE(int(fw->State()), int(firmupdatedialog::FWUP_STATE_READY));
}

// ---- English ----

void TestAgentsDialogs::everyRequestOfADialogIsTheUsers_data()
{
    // asked is a lower limit: these calls must be among those made. Whatever else the action asks
    // of the agent is covered by the count comparison at the end of the test.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("asked"); // what the action asks of the agent, at least
    QTest::newRow("the IP setting written") << "ip write" << QStringList{"SetIPAddress"};
    QTest::newRow("the settings' address and IP setting read")
        << "settings" << QStringList{"GetIPAddress", "GetIPAddressSetting"};
    QTest::newRow("a CONFIG exported") << "export" << QStringList{"GetConfigFile"};
    QTest::newRow("a CONFIG imported") << "import" << QStringList{"SetConfigFile"};
}

// Every request a dialog sends the agent while the user waits for it is made as the
// user's, so it goes before the monitor's polls waiting for the same switch: the
// action's requests are all made, and each of them inside a user request.
void TestAgentsDialogs::everyRequestOfADialogIsTheUsers()
{
    QFETCH(QString, action);
    QFETCH(QStringList, asked);
    if (action == QLatin1String("ip write")) {
        ipaddrsetdialog dialog(Raw(kMac), false, QStringLiteral("192.168.1.20"), QStringLiteral("255.255.255.0"), 3,
                               m_host, Facade());
        dialog.show();
        Child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!dialog.ChangeOut());
    } else if (action == QLatin1String("settings")) {
        bool opened = false;
        m_dialogs.onExec = [&](QDialog *run) -> int {
            opened = opened || qobject_cast<ipaddrsetdialog *>(run);
            return int(QDialog::Rejected);
        };
        SlaveSettingDialog dialog(kMac, m_host.registryType, false, m_host, Facade());
        Child<QPushButton>(&dialog, "pushButtonDispIPSetting")->click();
        QTRY_VERIFY(opened);
        QTRY_COMPARE(dialog.RequestsOut(), 0);
    } else if (action == QLatin1String("export")) {
        m_dialogs.fileAnswers.append(m_dir.filePath(QStringLiteral("user.conf")));
        ConfiglSaveDialog dialog(Raw(kMac), m_host, Facade());
        dialog.show();
        Child<QPushButton>(&dialog, "pushButtonExecute")->click();
        // ExportOut() may also be false before the export has started, so the visible OK button on
        // the next line is what shows that the export is through.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.ExportOut(), false, 30000);
        QTRY_VERIFY(Child<QPushButton>(&dialog, "pushButtonOK")->isVisible());
    } else {
        configapplydialog dialog(Raw(kMac), m_host, Facade());
        m_dialogs.fileAnswers.append(WriteFile(QStringLiteral("user.conf"), QByteArray(40, 'c')));
        Child<QPushButton>(&dialog, "pushButtonFileSelect")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.Reading(), 30000);
        dialog.show();
        Child<QPushButton>(&dialog, "pushButtonExecute")->click();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.ImportOut(), false, 30000);
        QTRY_VERIFY(Child<QPushButton>(&dialog, "pushButtonOK")->isVisible());
    }
    // The list is taken after the dialog of the chosen action has been destroyed, and holds every
    // request made to the fake since init().
    const QStringList calls = Facade().calls();
    for (const QString &call : qAsConst(asked))
        QVERIFY2(calls.contains(call), qPrintable(call + " not asked; asked: " + calls.join(QLatin1Char(','))));
    // Goes over each name once. The two counts must be equal, so a single request made outside a
    // user request is enough to fail, even when the same call was also made correctly.
    for (const QString &call : QSet<QString>(calls.cbegin(), calls.cend())) {
        QVERIFY2(Facade().userCount(call) == Facade().count(call),
                 qPrintable(QStringLiteral("%1: %2 of %3 made as the user's")
                                .arg(call)
                                .arg(Facade().userCount(call))
                                .arg(Facade().count(call))));
    }
}

void TestAgentsDialogs::englishTexts_data()
{
    // The titles are compared by their beginning only, because most of them go on with the agent's
    // name in brackets.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::newRow("IP address") << "ip" << QStringLiteral("IP address setting");
    QTest::newRow("firmware update") << "firmware" << QStringLiteral("Firmware Update");
    QTest::newRow("CONFIG import") << "import" << QStringLiteral("CONFIG Import");
    QTest::newRow("CONFIG export") << "export" << QStringLiteral("CONFIG Export-[%1]");
    QTest::newRow("agent settings") << "settings" << QStringLiteral("Device settings");
}

// With the English file loaded each dialog says everything in English, hidden parts too.
void TestAgentsDialogs::englishTexts()
{
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    // Installed before the dialog is built, since the texts are fetched while it is constructed.
    // The empty pointer of a failed load stops the test at once, as it would otherwise report
    // every text as untranslated.
    const std::unique_ptr<QTranslator> english = EnglishTexts::Install();
    QVERIFY(english);
    std::unique_ptr<QDialog> shown;
    if (dialog == QLatin1String("ip"))
        shown.reset(new ipaddrsetdialog(Raw(kMac), false, QStringLiteral("192.168.0.10"),
                                        QStringLiteral("255.255.255.0"), 3, m_host, Facade()));
    else if (dialog == QLatin1String("firmware"))
        shown = NewFirmwareDialog();
    else if (dialog == QLatin1String("import"))
        shown.reset(new configapplydialog(Raw(kMac), m_host, Facade()));
    else if (dialog == QLatin1String("export"))
        shown.reset(new ConfiglSaveDialog(Raw(kMac), m_host, Facade()));
    else
        shown.reset(new SlaveSettingDialog(kMac, m_host.registryType, true, m_host, Facade()));
    // Cuts the expected title at the place marker: "CONFIG Export-[%1]" is compared as "CONFIG
    // Export-[". A title without a percent sign is used whole.
    QVERIFY2(shown->windowTitle().startsWith(title.section(QLatin1Char('%'), 0, 0)), qPrintable(shown->windowTitle()));
    const QStringList left = EnglishTexts::JapaneseLeft(shown.get());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    shown->show();
    // The import form is measured again here, because English labels have other widths and could
    // push the path field out of its box.
    if (dialog == QLatin1String("import")) {
        auto *box = Child<QGroupBox>(shown.get(), "groupBoxFirmware");
        auto *field = Child<QLineEdit>(shown.get(), "lineEditFirmwarePath");
        QVERIFY(box->contentsRect().contains(field->geometry()));
        QVERIFY(field->height() >= field->sizeHint().height());
    }
    QVERIFY(shown->grab().save(ArtefactOfRow(QStringLiteral("agent_english"))));
    // The dialog goes before the translator. Removing a translator sends a language change to the
    // widgets that exist, and this dialog should not be translated back while it is being taken
    // down.
    shown.reset();
    QCoreApplication::removeTranslator(english.get());
}

QTEST_MAIN(TestAgentsDialogs)
#include "tst_agents_dialogs.moc"
