// The interface pane against the components it switches: the real registry, network
// model and snapshot store on a facade that opens its capture as the real one does
// (on the selected interface's name and MAC, refused without the MAC) and cannot send
// a search while none is open. The interface lists are injected; the boxes are
// answered by the scripted dialogs, and the interface disappears and comes back while
// they are open, as the system reports it to a window whose boxes wait for the user.
// What the list shows chosen must be what the capture has open, and the first search
// must go out as soon as the interface opens, not a search cycle later.

#include "app/CNetworkIFPane.h"
#include "app/QVZmonitor.h"
#include "app/forms/QVZmonitorForm.h"
#include "network/CNetworkManager.h"

#include "common/QvzConvert.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "common/QvzWorkerPool.h"
#include "support/ModelStack.h"
#include "support/OutlivesLeftWorkers.h"
#include "support/OwnTestHome.h"
#include "support/SilentSwitch.h"
#include "views/QvzUserDialogs.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMainWindow>
#include <QMutex>
#include <QNetworkInterface>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QByteArray kMacA = QByteArray::fromHex("020000000b01");
const QByteArray kMacB = QByteArray::fromHex("020000000b02");
const int kUp = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast;
// A link just created, before it is brought up: listed, as it can multicast.
const int kDown = QNetworkInterface::CanMulticast;
// A wait that ends at all ends well within it.
constexpr int kHangMs = 60000;

// The facade's capture as the real one keeps it: opened on the selected interface by
// NotifyNetworkIFChange, refused without a MAC, and no search sent while none is open.
class CCaptureFacade : public FakeNetworkController
{
public:
    IQvzSelectedInterface *selection = nullptr;
    // A search while none is open goes out all the same (a capture being opened): its
    // replies are never read.
    bool sendsWhileClosed = false;

    int NotifyNetworkIFChange() override
    {
        FakeNetworkController::NotifyNetworkIFChange();
        const QString name = selection->GetDeviceNameSelectNetworkIF();
        QByteArray mac;
        selection->GetMACAddressSelectNetworkIF(mac);
        QMutexLocker lock(&m_captureLock);
        m_openName.clear();
        m_openMac.clear();
        if (name.isEmpty())
            return 0;
        if (mac.size() != 6)
            return 2;
        m_openName = name;
        m_openMac = mac;
        m_opened.restart();
        return 0;
    }
    quint32 SendSearchRequest() override
    {
        {
            QMutexLocker lock(&m_captureLock);
            ++m_tries;
            if (m_openMac.isEmpty())
                return sendsWhileClosed ? 0 : quint32(-1);
            m_sentAfterOpen.append(m_opened.elapsed());
        }
        return FakeNetworkController::SendSearchRequest();
    }

    QString OpenName()
    {
        QMutexLocker lock(&m_captureLock);
        return m_openName;
    }
    QByteArray OpenMac()
    {
        QMutexLocker lock(&m_captureLock);
        return m_openMac;
    }
    // Every search tried, sent or not.
    int Tries()
    {
        QMutexLocker lock(&m_captureLock);
        return m_tries;
    }
    // Milliseconds from the last open to each search sent.
    QList<qint64> SentAfterOpen()
    {
        QMutexLocker lock(&m_captureLock);
        return m_sentAfterOpen;
    }

private:
    QMutex m_captureLock;
    QString m_openName;
    QByteArray m_openMac;
    QElapsedTimer m_opened;
    int m_tries = 0;
    QList<qint64> m_sentAfterOpen;
};

// The window as the pane sees it: the components of the stack, the selection the
// facade reads, the boxes through the scripted dialogs.
class CPaneHost : public INetworkIFPaneHost, public IQvzSelectedInterface
{
public:
    StQvzMonitorOptions options;
    IQvzNetworkController *facade = nullptr;
    StModelStack *stack = nullptr;
    IQvzUserDialogs *dialogs = nullptr;
    QString dataFolder;
    // The settings store's NetworkIF: read at start, written by the pane.
    QByteArray saved;
    QMutex displayMutex;
    int noSelectionShown = 0;

    IQvzNetworkController *Facade() override { return facade; }
    CModelInfo *Registry() override { return stack->registry.get(); }
    CNetworkManager *Network() override { return stack->network.get(); }
    CSnapshot *Snapshot() override { return stack->snapshot.get(); }
    const StQvzMonitorOptions &Options() override { return options; }
    void SelectInterface(const QString &captureName, const QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        m_name = captureName;
        m_mac = mac;
    }
    IQvzSelectedInterface &SelectedInterface() override { return *this; }
    QByteArray SavedNetworkIF() override { return saved; }
    bool dante = false;
    bool DanteEnabled() override { return dante; }
    void InitComponentsAtStart() override {}
    void StartComponents() override
    {
        stack->network->Start();
        if (onStarted)
            onStarted();
    }
    void SaveInterfaceSetting(const QByteArray &chosen) override { saved = chosen; }
    void WarnUser(const QString &title, const QString &text) override
    {
        dialogs->ShowMessageBox(nullptr, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
    }
    int AskUser(const QString &text) override
    {
        return dialogs->ShowMessageBox(nullptr, QMessageBox::Information, QString(), text,
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    }
    void ResetReferenceNode() override {}
    void ShowNoTreeSelection() override { ++noSelectionShown; }
    QMutex &DisplayMutex() override { return displayMutex; }
    void RemoveSnapshot() override {}

    QString GetDeviceNameSelectNetworkIF() override
    {
        QMutexLocker lock(&m_lock);
        return m_name;
    }
    int GetMACAddressSelectNetworkIF(quint8 *mac) override
    {
        QMutexLocker lock(&m_lock);
        if (m_mac.isEmpty())
            return 0x10000001;
        memcpy(mac, m_mac.constData(), 6);
        return 0;
    }
    int GetMACAddressSelectNetworkIF(QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        mac = m_mac;
        return 0;
    }

    // Runs after the components started, before the interface is chosen.
    std::function<void()> onStarted;

private:
    QMutex m_lock;
    QString m_name;
    QByteArray m_mac;
};

StAllDevs Dev(const QString &name, const QByteArray &mac)
{
    StAllDevs dev;
    dev.name = name;
    memcpy(dev.mac, mac.constData(), 6);
    return dev;
}

// One interface as both the capture library and the system list it.
struct StListed {
    QString capture;
    QByteArray mac;
    int flags;
};

// The system's index of a capture's interface: distinct, and none of the machine's.
int IndexOf(const QString &capture)
{
    return capture == QLatin1String("capA") ? 71 : capture == QLatin1String("capB") ? 72 : 73;
}

// The interfaces the system lists: set by the test, read by the pane's worker.
class CListed
{
public:
    explicit CListed(const QList<StListed> &list) : m_list(list) {}
    CListed &operator=(const QList<StListed> &list)
    {
        QMutexLocker lock(&m_lock);
        m_list = list;
        return *this;
    }
    operator QList<StListed>() const
    {
        QMutexLocker lock(&m_lock);
        return m_list;
    }
    void clear() { *this = QList<StListed>(); }

private:
    mutable QMutex m_lock;
    QList<StListed> m_list;
};

// The pane on a form of its own, its host, the components and the boxes. The facade
// is declared before the stack: the stack's threads call it until the stack has ended.
struct StPane {
    // Counts from before the pane: a read it left on a worker ends before what it reads.
    std::optional<CQvzOutlivesLeftWorkers> paneWorkers{std::in_place};
    CCaptureFacade facade;
    StModelStack stack;
    CPaneHost host;
    QMainWindow window;
    Ui::QVZmonitorClass ui;
    std::unique_ptr<CNetworkIFPane> pane;
    // Called for each box as it opens, with the box; what happens while it waits.
    std::function<void(const QJsonObject &)> whileOpen;
    QList<QJsonObject> boxes;
    CQvzScriptedUserDialogs dialogs{[this](const QJsonObject &box) {
        boxes.append(box);
        if (whileOpen)
            whileOpen(box);
    }};
    CListed listed;
    // Reads of the interfaces made on the window's thread once the pane has started.
    std::atomic<int> windowThreadReads{0};
    bool started = false;

    explicit StPane(const QList<StListed> &interfaces) : listed(interfaces)
    {
        stack.host.controller = &facade;
        stack.Wire();
        facade.selection = &host;
        host.facade = &facade;
        host.stack = &stack;
        host.dialogs = &dialogs;
        host.dataFolder = stack.dir.path();
        host.options.startComponents = true;
        host.options.captureDevices = [this](QList<StAllDevs> *list) {
            CountRead();
            list->clear();
            const QList<StListed> now = listed;
            for (const StListed &one : now)
                list->append(Dev(one.capture, one.mac));
            return 0;
        };
        host.options.systemInterfaces = [this] {
            CountRead();
            QList<StSystemInterface> system;
            const QList<StListed> now = listed;
            for (const StListed &one : now)
                system.append({QStringLiteral("eth-") + one.capture, QVZCMN_ConvertMACAddress4Display(one.mac),
                               one.flags, IndexOf(one.capture)});
            return system;
        };
        ui.setupUi(&window);
        pane.reset(new CNetworkIFPane(ui, host, nullptr));
        QObject::connect(ui.comboBoxNetworkIF, QOverload<int>::of(&QComboBox::currentIndexChanged), pane.get(),
                         [this](int index) { pane->CurrentIndexChanged(index); });
        QObject::connect(ui.comboBoxNetworkIF, QOverload<int>::of(&QComboBox::activated), pane.get(),
                         [this](int index) { pane->Activated(index); });
    }
    ~StPane()
    {
        // The pane goes before the components it switches, and what it left reading
        // before what that reads.
        pane.reset();
        paneWorkers.reset();
        stack.EndAll();
    }

    void CountRead()
    {
        if (started && QvzWindowWait::OnWindowThread())
            ++windowThreadReads;
    }
    // The pane's start, before the window is shown: the lists are read there.
    int Start()
    {
        const int result = pane->SetStartNetworkIFStartup();
        started = true;
        return result;
    }
    // The system reports a changed configuration; the list read is shown when it comes.
    void Refresh()
    {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        pane->ProcNetworkConfigChanged(QNetworkConfiguration());
        QT_WARNING_POP
        Settle();
    }
    // What the pane is reading has been read and shown.
    void Settle()
    {
        if (!QTest::qWaitFor([this] { return !pane->ReadsPending(); }, kHangMs))
            qFatal("the interface pane's reads did not end in %d ms", kHangMs);
    }
    // The entry the list shows chosen: capture name and MAC, empty when none.
    QPair<QString, QByteArray> Shown() const
    {
        const int index = ui.comboBoxNetworkIF->currentIndex();
        if (index < 0)
            return {};
        return {ui.comboBoxNetworkIF->itemData(index, Qt::UserRole + 1).toString(),
                ui.comboBoxNetworkIF->itemData(index, Qt::UserRole).toByteArray()};
    }
    QPair<QString, QByteArray> Open() { return {facade.OpenName(), facade.OpenMac()}; }
    QPair<QString, QByteArray> Selected()
    {
        QByteArray mac;
        host.GetMACAddressSelectNetworkIF(mac);
        return {host.GetDeviceNameSelectNetworkIF(), mac};
    }
};

QString Describe(const QPair<QString, QByteArray> &one)
{
    return one.first.isEmpty() && one.second.isEmpty() ? QStringLiteral("none")
                                                        : one.first + QLatin1Char('/') + QString::fromLatin1(one.second.toHex());
}

// Interfaces by letter, in the capture library's order: "A" is capA up, "a" capA
// listed but not up yet, "" none at all.
QList<StListed> Listed(const QString &letters)
{
    QList<StListed> list;
    for (const QChar letter : letters) {
        const bool a = letter.toUpper() == QLatin1Char('A');
        list.append(StListed{a ? QStringLiteral("capA") : QStringLiteral("capB"), a ? kMacA : kMacB,
                     letter.isUpper() ? kUp : kDown});
    }
    return list;
}

QByteArray MacOf(const QString &letter)
{
    return letter == QLatin1String("A") ? kMacA : letter == QLatin1String("B") ? kMacB : QByteArray();
}

QString LetterOf(const QByteArray &mac)
{
    return mac == kMacA ? QStringLiteral("A") : mac == kMacB ? QStringLiteral("B") : QString::fromLatin1(mac.toHex());
}

// One step as the user or the system takes it: "choose B" (the user picks B in the
// list and answers Yes), "decline B" (answers No), "pick B" (the user picks the entry
// already in use), else the system's list after a change ("BA", "Ba", "").
void Step(StPane &p, const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    if (words.size() == 2) {
        const int index = p.ui.comboBoxNetworkIF->findData(MacOf(words.at(1)), Qt::UserRole);
        QVERIFY2(index >= 0, qPrintable(step));
        if (words.first() == QLatin1String("pick")) {
            emit p.ui.comboBoxNetworkIF->activated(index);
            return;
        }
        p.dialogs.QueueBoxAnswer(words.first() == QLatin1String("choose") ? QMessageBox::Yes : QMessageBox::No);
        p.ui.comboBoxNetworkIF->setCurrentIndex(index);
        emit p.ui.comboBoxNetworkIF->activated(index);
        return;
    }
    p.listed = Listed(step);
    p.Refresh();
}

} // namespace

// What the scenarios do while the box is open.
enum EWhileOpen {
    // The loss is reported twice more (no box more); then the link is created (listed,
    // not up yet) and brought up, each reported.
    CreatedThenUpWhileTheBoxWaits,
    // The interface is listed again, up, while the box waits.
    BackUpInTheFirstBox,
    // Reported twice more and listed again but never brought up while the box waits;
    // brought up after.
    BackDownThenUpAfterTheBox,
};
Q_DECLARE_METATYPE(EWhileOpen)

class TestAppNetworkIF : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void interfaceBackWhileBoxesOpen_data();
    void interfaceBackWhileBoxesOpen();
    void interfaceInUseTakenAgainFirst();
    void refreshWhileTheUserIsAsked_data();
    void refreshWhileTheUserIsAsked();
    void entrySharingTheMacInUseChosen();
    void chosenInterfaceTakenAgain_data();
    void chosenInterfaceTakenAgain();
    void oneBoxForOneLoss_data();
    void oneBoxForOneLoss();
    void firstSearchGoesOutWhenTheInterfaceOpens_data();
    void firstSearchGoesOutWhenTheInterfaceOpens();
    void requestsGiveUpBeforeTheCaptureChanges_data();
    void requestsGiveUpBeforeTheCaptureChanges();
    void danteManagerInterfaceAfterTheStart_data();
    void danteManagerInterfaceAfterTheStart();
    void factsAreReadOffTheWindowThread();

private:
    const QDir m_home{OwnTestHome::Enter()};
};

void TestAppNetworkIF::initTestCase()
{
    QVERIFY(m_home.exists());
    // Real times: the search cycle of the start test must be long.
    QvzTiming::SetScalePercent(100);
}

void TestAppNetworkIF::interfaceBackWhileBoxesOpen_data()
{
    QTest::addColumn<EWhileOpen>("scenario");
    QTest::addColumn<int>("boxCount");
    // One loss is one box, however many times the system reports it while it waits.
    QTest::newRow("created then up after the loss is told thrice") << CreatedThenUpWhileTheBoxWaits << 1;
    QTest::newRow("back up in the first box") << BackUpInTheFirstBox << 1;
    QTest::newRow("back but down while the box waits, up after") << BackDownThenUpAfterTheBox << 1;
}

void TestAppNetworkIF::interfaceBackWhileBoxesOpen()
{
    QFETCH(EWhileOpen, scenario);
    QFETCH(int, boxCount);
    StPane p({{QStringLiteral("capA"), kMacA, kUp}});
    QCOMPARE(p.Start(), 0);
    const QPair<QString, QByteArray> a{QStringLiteral("capA"), kMacA};
    QCOMPARE(p.Open(), a);

    // The box waits for the user while the system reports more changes. A box more
    // (the fault) is counted below, and does nothing while it waits.
    p.whileOpen = [&](const QJsonObject &) {
        if (p.boxes.size() > 1)
            return;
        if (scenario == BackUpInTheFirstBox) {
            p.listed = {{QStringLiteral("capA"), kMacA, kUp}};
            p.Refresh();
            return;
        }
        p.Refresh();
        p.Refresh();
        p.listed = {{QStringLiteral("capA"), kMacA, kDown}};
        p.Refresh();
        if (scenario == CreatedThenUpWhileTheBoxWaits) {
            p.listed = {{QStringLiteral("capA"), kMacA, kUp}};
            p.Refresh();
        }
    };
    p.listed.clear();
    p.Refresh();
    p.whileOpen = {};
    QCOMPARE(p.boxes.size(), boxCount);
    for (const QJsonObject &box : qAsConst(p.boxes))
        QCOMPARE(box.value("text").toString(), QStringLiteral("PCにネットワークインターフェースがありません。"));
    if (scenario == BackDownThenUpAfterTheBox) {
        // Listed but not up: nothing is opened, and nothing shows as chosen.
        QCOMPARE(p.Open(), (QPair<QString, QByteArray>()));
        QCOMPARE(p.Shown(), (QPair<QString, QByteArray>()));
        p.listed = {{QStringLiteral("capA"), kMacA, kUp}};
        p.Refresh();
    }

    // The interface shown is the one open, and it is the one in use before.
    QCOMPARE(Describe(p.Shown()), Describe(a));
    QCOMPARE(Describe(p.Open()), Describe(a));
    QCOMPARE(Describe(p.Selected()), Describe(a));
    QCOMPARE(p.pane->SelectedIndex(), 0);
    // And it stays so at the next report.
    p.Refresh();
    QCOMPARE(Describe(p.Open()), Describe(a));
    QCOMPARE(p.boxes.size(), boxCount);
}

void TestAppNetworkIF::interfaceInUseTakenAgainFirst()
{
    // B is in use (the saved one); the list empties, then both come back, A first.
    StPane p({{QStringLiteral("capA"), kMacA, kUp}, {QStringLiteral("capB"), kMacB, kUp}});
    p.host.saved = kMacB;
    QCOMPARE(p.Start(), 0);
    const QPair<QString, QByteArray> b{QStringLiteral("capB"), kMacB};
    QCOMPARE(Describe(p.Open()), Describe(b));

    const QList<StListed> both = p.listed;
    p.listed.clear();
    p.Refresh();
    QCOMPARE(p.boxes.size(), 1);
    QCOMPARE(Describe(p.Open()), QStringLiteral("none"));
    QCOMPARE(Describe(p.Shown()), QStringLiteral("none"));

    p.listed = both;
    p.Refresh();
    QCOMPARE(Describe(p.Shown()), Describe(b));
    QCOMPARE(Describe(p.Open()), Describe(b));
    QCOMPARE(p.ui.comboBoxNetworkIF->currentIndex(), 1);
    QCOMPARE(p.pane->SelectedIndex(), 1);
}

void TestAppNetworkIF::refreshWhileTheUserIsAsked_data()
{
    QTest::addColumn<bool>("keepChosen");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    // The list is reordered while the question waits: B moves to the front.
    QTest::newRow("entry moved, Yes") << true << int(QMessageBox::Yes) << "capB";
    QTest::newRow("entry moved, No") << true << int(QMessageBox::No) << "capA";
    // The entry asked about disappears while the question waits.
    QTest::newRow("entry gone, Yes") << false << int(QMessageBox::Yes) << "capA";
}

void TestAppNetworkIF::refreshWhileTheUserIsAsked()
{
    QFETCH(bool, keepChosen);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    StPane p({{QStringLiteral("capA"), kMacA, kUp}, {QStringLiteral("capB"), kMacB, kUp}});
    QCOMPARE(p.Start(), 0);
    QCOMPARE(p.Open().first, QStringLiteral("capA"));

    p.whileOpen = [&](const QJsonObject &) {
        p.listed = keepChosen ? QList<StListed>{{QStringLiteral("capB"), kMacB, kUp}, {QStringLiteral("capA"), kMacA, kUp}}
                              : QList<StListed>{{QStringLiteral("capA"), kMacA, kUp}};
        p.Refresh();
    };
    p.dialogs.QueueBoxAnswer(static_cast<QMessageBox::StandardButton>(answer));
    p.ui.comboBoxNetworkIF->setCurrentIndex(1);
    p.whileOpen = {};
    QCOMPARE(p.boxes.size(), 1);

    QCOMPARE(p.Open().first, expected);
    QCOMPARE(Describe(p.Shown()), Describe(p.Open()));
    QCOMPARE(Describe(p.Selected()), Describe(p.Open()));
    QCOMPARE(p.pane->SelectedIndex(), p.ui.comboBoxNetworkIF->currentIndex());
}

// Two capture devices of one MAC are two entries: choosing the other one switches to it.
void TestAppNetworkIF::entrySharingTheMacInUseChosen()
{
    StPane p({{QStringLiteral("capA"), kMacA, kUp}, {QStringLiteral("capA2"), kMacA, kUp}});
    QCOMPARE(p.Start(), 0);
    QCOMPARE(p.Open().first, QStringLiteral("capA"));
    p.dialogs.QueueBoxAnswer(QMessageBox::Yes);
    p.ui.comboBoxNetworkIF->setCurrentIndex(1);
    QCOMPARE(p.boxes.size(), 1);
    QCOMPARE(Describe(p.Open()), Describe({QStringLiteral("capA2"), kMacA}));
    QCOMPARE(Describe(p.Shown()), Describe(p.Open()));
    QCOMPARE(p.pane->SelectedIndex(), 1);
}

void TestAppNetworkIF::chosenInterfaceTakenAgain_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<QString>("savedAfter");
    QTest::newRow("A removed: B stands in, told twice") << "A" << "AB" << QStringList{"B", "B"} << "B" << "A";
    QTest::newRow("A back: taken again") << "A" << "AB" << QStringList{"B", "BA"} << "A" << "A";
    QTest::newRow("A back listed first: taken again") << "A" << "AB" << QStringList{"B", "AB"} << "A" << "A";
    QTest::newRow("A back listed first, up a moment later") << "A" << "AB" << QStringList{"B", "aB", "AB"} << "A"
                                                            << "A";
    QTest::newRow("A back, up a moment later") << "A" << "AB" << QStringList{"B", "Ba", "BA"} << "A" << "A";
    QTest::newRow("A back but not up: B stays") << "A" << "AB" << QStringList{"B", "Ba"} << "B" << "A";
    QTest::newRow("A absent at start, plugged in later") << "A" << "B" << QStringList{"Ba", "BA"} << "A" << "A";
    QTest::newRow("all gone, B back before A") << "A" << "AB" << QStringList{"", "B", "BA"} << "A" << "A";
    QTest::newRow("first start: the one taken is kept") << "" << "AB" << QStringList{"B", "BA"} << "A" << "A";
    QTest::newRow("user chooses B, A removed and back") << "A" << "AB" << QStringList{"choose B", "B", "BA"} << "B"
                                                        << "B";
    QTest::newRow("user chooses B, B removed and back") << "A" << "AB" << QStringList{"choose B", "A", "AB"} << "B"
                                                        << "B";
    QTest::newRow("user declines B") << "A" << "AB" << QStringList{"decline B", "B", "BA"} << "A" << "A";
    QTest::newRow("user picks the stand-in B") << "A" << "AB" << QStringList{"B", "pick B", "BA"} << "B" << "B";
}

// The interface the user chose is taken again whenever it is back and up, and stays
// the one saved while another stands in for it; the next start takes it.
void TestAppNetworkIF::chosenInterfaceTakenAgain()
{
    QFETCH(QString, saved);
    QFETCH(QString, atStart);
    QFETCH(QStringList, steps);
    QFETCH(QString, inUse);
    QFETCH(QString, savedAfter);
    StPane p(Listed(atStart));
    p.host.saved = MacOf(saved);
    QCOMPARE(p.Start(), 0);
    for (const QString &step : qAsConst(steps)) {
        Step(p, step);
        // What the list shows chosen is what is open, after every step.
        QCOMPARE(Describe(p.Shown()), Describe(p.Open()));
        QCOMPARE(Describe(p.Selected()), Describe(p.Open()));
        QCOMPARE(p.pane->SelectedIndex(), p.ui.comboBoxNetworkIF->currentIndex());
    }
    const QString capture = QStringLiteral("cap") + inUse;
    QCOMPARE(Describe(p.Open()), Describe({capture, MacOf(inUse)}));
    QCOMPARE(LetterOf(p.host.saved), savedAfter);
    // A stand-in is not worth a box; only the loss of every interface is.
    const int questions = steps.filter(QStringLiteral("choose ")).size() + steps.filter(QStringLiteral("decline ")).size();
    QCOMPARE(p.boxes.size(), questions + int(steps.contains(QString())));
    // And again at the next report.
    p.Refresh();
    QCOMPARE(Describe(p.Open()), Describe({capture, MacOf(inUse)}));

    // The next start, with the other one listed first, takes the one saved.
    StPane again(Listed(QStringLiteral("BA")));
    again.host.saved = p.host.saved;
    QCOMPARE(again.pane->SetStartNetworkIFStartup(), 0);
    QCOMPARE(Describe(again.Open()), Describe({QStringLiteral("cap") + savedAfter, MacOf(savedAfter)}));
    QVERIFY(again.boxes.isEmpty());
}

void TestAppNetworkIF::oneBoxForOneLoss_data()
{
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("boxCount");
    QTest::newRow("last one removed, told three times") << "A" << QStringList{"", "", ""} << 1;
    QTest::newRow("removed, back, removed again") << "A" << QStringList{"", "", "A", "", ""} << 2;
    QTest::newRow("none at start, told twice more") << "" << QStringList{"", ""} << 1;
    QTest::newRow("listed but never up between") << "A" << QStringList{"", "a", ""} << 1;
    QTest::newRow("one of two removed") << "AB" << QStringList{"B", "B"} << 0;
    QTest::newRow("both removed one after the other") << "AB" << QStringList{"B", "", ""} << 1;
}

// The system tells one loss in several notices (the kernel's and Qt's, in batches);
// each refreshes the list, and only the first that finds none left shows the box.
void TestAppNetworkIF::oneBoxForOneLoss()
{
    QFETCH(QString, atStart);
    QFETCH(QStringList, steps);
    QFETCH(int, boxCount);
    StPane p(Listed(atStart));
    QCOMPARE(p.Start(), 0);
    for (const QString &step : qAsConst(steps))
        Step(p, step);
    QCOMPARE(p.boxes.size(), boxCount);
    for (const QJsonObject &box : qAsConst(p.boxes))
        QCOMPARE(box.value("text").toString(), QStringLiteral("PCにネットワークインターフェースがありません。"));
}

void TestAppNetworkIF::firstSearchGoesOutWhenTheInterfaceOpens_data()
{
    QTest::addColumn<bool>("sendsWhileClosed");
    QTest::newRow("refused while none is open") << false;
    QTest::newRow("sent while the capture is being opened") << true;
}

void TestAppNetworkIF::firstSearchGoesOutWhenTheInterfaceOpens()
{
    QFETCH(bool, sendsWhileClosed);
    StPane p({{QStringLiteral("capA"), kMacA, kUp}});
    p.facade.sendsWhileClosed = sendsWhileClosed;
    // A cycle far longer than the bound below: a first search lost waits all of it.
    p.stack.host.searchSeconds = 60;
    // The components start before the interface is chosen; the monitor's first turn
    // comes before the choice (on a busy machine it does; here it is waited for).
    bool triedBeforeChoice = false;
    p.host.onStarted = [&] {
        triedBeforeChoice = QTest::qWaitFor([&] { return p.facade.Tries() >= 1; }, 30000);
    };
    QCOMPARE(p.Start(), 0);
    QVERIFY(triedBeforeChoice);
    QCOMPARE(p.Open().first, QStringLiteral("capA"));

    // Goes out right after the open, not a cycle (60 s) later.
    QTRY_VERIFY_WITH_TIMEOUT(!p.facade.SentAfterOpen().isEmpty(), 10000);
    QVERIFY2(p.facade.SentAfterOpen().first() < 10000, qPrintable(QString::number(p.facade.SentAfterOpen().first())));
    // One search for the open, not one for every wake.
    QTest::qWait(300);
    QCOMPARE(p.facade.SentAfterOpen().size(), 1);
}

void TestAppNetworkIF::requestsGiveUpBeforeTheCaptureChanges_data()
{
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("the user chooses another") << "AB" << QStringList{"choose B"};
    QTest::newRow("the chosen one back") << "AB" << QStringList{"B", "BA"};
    QTest::newRow("the one in use removed") << "AB" << QStringList{"B"};
    QTest::newRow("none left") << "A" << QStringList{""};
}

// The requests waiting for switches of the interface left are told to give up before
// its capture is closed: the change (on the window's thread) never waits for replies
// that cannot come any more, and the requests are let go again after it.
void TestAppNetworkIF::requestsGiveUpBeforeTheCaptureChanges()
{
    QFETCH(QString, atStart);
    QFETCH(QStringList, steps);
    StPane p(Listed(atStart));
    QCOMPARE(p.Start(), 0);
    for (const QString &step : qAsConst(steps)) {
        p.facade.clearCalls();
        Step(p, step);
        QStringList order;
        for (const QString &call : p.facade.calls()) {
            if (call.startsWith(QLatin1String("SetSuspendCommandRequest")) || call == QLatin1String("NotifyNetworkIFChange"))
                order.append(call);
        }
        QCOMPARE(order, (QStringList{QStringLiteral("SetSuspendCommandRequest:1"), QStringLiteral("NotifyNetworkIFChange"),
                                     QStringLiteral("SetSuspendCommandRequest:0")}));
    }
}

void TestAppNetworkIF::danteManagerInterfaceAfterTheStart_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("taken");
    QTest::newRow("another listed one") << "B" << "" << "B";
    QTest::newRow("the user declined another") << "B" << "decline B" << "B";
    QTest::newRow("the user chose the one in use") << "B" << "pick A" << "A";
    QTest::newRow("the user chose another") << "A" << "choose B" << "B";
    QTest::newRow("the one in use") << "A" << "" << "A";
    QTest::newRow("one not listed") << "C" << "" << "A";
    QTest::newRow("none") << "0" << "" << "A";
    QTest::newRow("no answer in time") << "timeout" << "" << "A";
    QTest::newRow("the pane gone before the answer") << "B" << "gone" << "A";
}

// With Dante on, the interface the local Dante software uses wins over the saved one.
// The manager may keep the question waiting: the start takes the saved interface at
// once and switches when the answer comes, unless the user has chosen one meanwhile.
void TestAppNetworkIF::danteManagerInterfaceAfterTheStart()
{
    QFETCH(QString, manager);
    QFETCH(QString, meanwhile);
    QFETCH(QString, taken);
    StPane p(Listed("AB"));
    p.host.dante = true;
    p.host.saved = kMacA;
    const QByteArray answer = manager == QLatin1String("C") ? QByteArray::fromHex("020000000b03")
        : manager == QLatin1String("0")                    ? QByteArray(6, '\0')
                                                           : MacOf(manager);
    p.facade.ScriptDanteManagerInterfaces(answer, QByteArray(6, '\0'));
    if (manager == QLatin1String("timeout"))
        p.facade.Fail(QStringLiteral("GetDanteManagerInterfaces"), QVZ_ERR_NTWK_TIMEOUT);
    CSwitchSilence manager_;
    p.facade.SetOnCall([&manager_](const QString &call) {
        if (call == QLatin1String("GetDanteManagerInterfaces"))
            manager_.Hold();
    });

    QCOMPARE(p.Start(), 0);
    // The saved one is open, and the question is still waiting.
    QCOMPARE(Describe(p.Open()), Describe({QStringLiteral("capA"), kMacA}));
    QCOMPARE(p.host.saved, kMacA);
    QTRY_VERIFY_WITH_TIMEOUT(manager_.Waiting(), 10000);
    if (meanwhile == QLatin1String("gone"))
        p.pane.reset();
    else if (!meanwhile.isEmpty())
        Step(p, meanwhile);

    manager_.Answer();
    QTRY_VERIFY_WITH_TIMEOUT(!manager_.Waiting(), 10000);
    // The answer, if any, has come back once the worker is at rest and its notice read.
    QTRY_VERIFY_WITH_TIMEOUT(CQvzWorkerPool::Shared().BusyCount() == 0, 10000);
    QCoreApplication::sendPostedEvents();
    const QByteArray mac = MacOf(taken);
    const QString capture = taken == QLatin1String("A") ? QStringLiteral("capA") : QStringLiteral("capB");
    QCOMPARE(Describe(p.Open()), Describe({capture, mac}));
    QCOMPARE(Describe(p.Shown()), Describe({capture, mac}));
    QCOMPARE(LetterOf(p.host.saved), taken);
    // The Dante layer follows, by the name the list shows and that entry's own index.
    QCOMPARE(p.facade.written(QStringLiteral("SetDanteManagerInterfaces")).toString(), QStringLiteral("eth-") + capture);
    QString lastIndex;
    for (const QString &call : p.facade.calls()) {
        if (call.startsWith(QLatin1String("SetUseIfIndexNum:")))
            lastIndex = call;
    }
    QCOMPARE(lastIndex, QStringLiteral("SetUseIfIndexNum:%1").arg(IndexOf(capture)));
    QCOMPARE(manager_.Asked(), 1);
}

// Once the window is shown, the interface lists and the chosen interface's address
// are read on a worker, however the change is told: the window's thread makes none
// of those system calls (a listing, the neighbour table) and waits for no lock of
// theirs. What was read is shown.
void TestAppNetworkIF::factsAreReadOffTheWindowThread()
{
    // Before the pane: a read it left on a worker may still reach them.
    std::atomic<int> addressReads{0};
    std::atomic<int> addressReadsOnWindow{0};
    StPane p(Listed("AB"));
    CNetworkManager::StNeighbourSource source;
    const QString macA = QVZCMN_AddColonMacAddr(QVZCMN_ConvertMacAddr(kMacA));
    source.interfaceListing = [&, macA](QStringList *lines) {
        ++addressReads;
        if (QvzWindowWait::OnWindowThread())
            ++addressReadsOnWindow;
        *lines = QStringList{"eth-capA: flags=<UP> mtu 1500", "\tether " + macA, "\tinet 10.1.2.3 netmask 0xffffff00", ""};
        return true;
    };
    source.arpListing = [](QStringList *lines) {
        *lines = QStringList{""};
        return true;
    };
    p.stack.network->SetNeighbourSource(source);
    QCOMPARE(p.Start(), 0);
    QCOMPARE(Describe(p.Open()), Describe({QStringLiteral("capA"), kMacA}));

    // The system's notice, the kernel's notice, a reorder, a loss and a return.
    p.Refresh();
    p.listed = Listed("BA");
    p.pane->AddressesChanged();
    p.Settle();
    p.listed = Listed("");
    p.Refresh();
    p.listed = Listed("AB");
    p.Refresh();
    p.pane->updateIpAddrDisp();
    p.Settle();

    QCOMPARE(p.windowThreadReads.load(), 0);
    QCOMPARE(addressReadsOnWindow.load(), 0);
    QVERIFY(addressReads.load() > 0);
    QCOMPARE(Describe(p.Open()), Describe({QStringLiteral("capA"), kMacA}));
    QCOMPARE(p.ui.label_IpAddr->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(p.pane->OwnAddress(), QStringLiteral("10.1.2.3"));
}

QTEST_MAIN(TestAppNetworkIF)
#include "tst_app_networkif.moc"
