// The dialog service as code below the main window reaches it, answered by the
// scripted form and driven by the test hooks over a pipe as a harness drives the
// program: boxes get the queued buttons, file dialogs the queued paths, a dialog run
// is a top-level window until its answer comes, and `grab` saves it as drawn. No
// main window on the path: the hooks read a stand-in of it.

#include "events/FakeEventContext.h"

#include "views/CMessageArea.h"
#include "views/QvzTestHooks.h"
#include "views/QvzUserDialogs.h"
#include "support/OwnTestHome.h"
#include "support/ReturnKeys.h"

#include <QDialog>
#include <QMessageBox>
#include <QApplication>
#include <QMetaEnum>
#include <QTimer>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <unistd.h>

#include <functional>

namespace {

// Where the focus is when Return comes: on the box, on the default (the button shown
// where the default is hidden), or on a shown button that is not the default.
enum { kFocusOnBox, kFocusOnShownDefault, kFocusOnOtherButton };

class CMainStandIn : public IQvzHookWindow
{
public:
    CMainStandIn()
    {
        main.setObjectName(QStringLiteral("mainStandIn"));
        new QLabel(QStringLiteral("Main window"), &main);
    }
    QWidget *HookMainWindow() override { return &main; }
    QJsonArray HookTreeItems() override { return {}; }
    QJsonArray HookListRows() override { return {}; }
    QJsonObject HookPanelState() override { return {}; }
    QJsonObject HookWindowState() override { return {}; }
    bool HookSelectDevice(const QByteArray &) override { return false; }

    QWidget main;
};

// A dialog of its own: a button that accepts it, a label in a frame.
class CProbeDialog : public QDialog
{
public:
    CProbeDialog()
    {
        setObjectName(QStringLiteral("probeDialog"));
        setWindowTitle(QStringLiteral("Probe"));
        auto *layout = new QVBoxLayout(this);
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("probeFrame"));
        frame->setFixedSize(120, 40);
        frame->setFrameShape(QFrame::Box);
        layout->addWidget(frame);
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("probeOk"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(ok);
        resize(260, 140);
    }
};

QList<QJsonObject> Named(const QList<QJsonObject> &lines, const QString &event)
{
    QList<QJsonObject> found;
    for (const QJsonObject &line : lines) {
        if (line.value(QStringLiteral("event")).toString() == event)
            found.append(line);
    }
    return found;
}

QString ButtonName(QMessageBox::StandardButton button)
{
    const QMetaObject &meta = QMessageBox::staticMetaObject;
    return QString::fromLatin1(meta.enumerator(meta.indexOfEnumerator("StandardButtons")).valueToKey(button));
}

// More than one colour: something is drawn, not a blank surface.
bool Drawn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() > 1;
}

QString ArtefactPath(const QString &name)
{
    return qEnvironmentVariable("MESHLOOK_BIN_DIR", QDir::tempPath()) + QStringLiteral("/tst_views_dialogs_%1.png").arg(name);
}

} // namespace

class TestViewsDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxAnswers_data();
    void boxAnswers();
    void answersNoDialogCanTake_data();
    void answersNoDialogCanTake();
    void boxKeepsItsDefaultAndTexts_data();
    void boxKeepsItsDefaultAndTexts();
    void builtBoxAnswersReturnAsRecorded_data();
    void builtBoxAnswersReturnAsRecorded();
    void fileAnswerReachesTheMessageAreaSave();
    void dialogWaitsForTheHarness_data();
    void dialogWaitsForTheHarness();
    void dialogWithoutHarness_data();
    void dialogWithoutHarness();
    void harnessGoneRejectsTheWaitingDialog();
    void commandsQueuedBehindAClickReachItsDialog();
    void grabFindsEveryTopLevel_data();
    void grabFindsEveryTopLevel();
    void tabIsClickedAsAUserClicksIt_data();
    void tabIsClickedAsAUserClicksIt();

private:
    // Sends a command line down the pipe, as a harness writes to standard input.
    void Send(const QByteArray &line)
    {
        const QByteArray bytes = line + '\n';
        QCOMPARE(::write(m_pipe[1], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }

    int m_pipe[2] = {-1, -1};
    QList<QJsonObject> m_lines;
    // Called with each line the program writes.
    std::function<void(const QJsonObject &)> m_onLine;
    CMainStandIn *m_window = nullptr;
    CQvzScriptedUserDialogs *m_dialogs = nullptr;
    CQvzTestHooks *m_hooks = nullptr;
};

void TestViewsDialogs::initTestCase()
{
    OwnTestHome::Enter();
}

void TestViewsDialogs::init()
{
    m_lines.clear();
    m_onLine = nullptr;
    QVERIFY(::pipe(m_pipe) == 0);
    const QvzHookWriter writer = [this](const QJsonObject &line) {
        m_lines.append(line);
        if (m_onLine)
            m_onLine(line);
    };
    m_window = new CMainStandIn;
    m_dialogs = new CQvzScriptedUserDialogs(writer);
    SetQvzUserDialogs(m_dialogs);
    m_hooks = new CQvzTestHooks(*m_window, *m_dialogs, writer);
    m_hooks->StartReading(m_pipe[0]);
}

void TestViewsDialogs::cleanup()
{
    delete m_hooks;
    SetQvzUserDialogs(nullptr);
    delete m_dialogs;
    delete m_window;
    for (int &fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TestViewsDialogs::boxAnswers_data()
{
    QTest::addColumn<QByteArrayList>("queued");
    QTest::addColumn<QList<int>>("offered"); // one box each
    QTest::addColumn<QStringList>("answers");
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    QTest::newRow("nothing queued: Yes where offered") << QByteArrayList{} << QList<int>{yesNo} << QStringList{"Yes"};
    QTest::newRow("nothing queued: OK otherwise") << QByteArrayList{} << QList<int>{okCancel} << QStringList{"Ok"};
    QTest::newRow("the queued button comes back") << QByteArrayList{"No"} << QList<int>{yesNo} << QStringList{"No"};
    QTest::newRow("answers in the order queued")
        << QByteArrayList{"Cancel", "Ok"} << QList<int>{okCancel, okCancel} << QStringList{"Cancel", "Ok"};
    QTest::newRow("one answer one box: the next has the default")
        << QByteArrayList{"No"} << QList<int>{yesNo, yesNo} << QStringList{"No", "Yes"};
    QTest::newRow("a button the box lacks is never pressed")
        << QByteArrayList{"Cancel"} << QList<int>{yesNo, yesNo} << QStringList{"Yes", "Yes"};
}

void TestViewsDialogs::boxAnswers()
{
    QFETCH(QByteArrayList, queued);
    QFETCH(QList<int>, offered);
    QFETCH(QStringList, answers);
    for (const QByteArray &button : queued)
        Send("answer box " + button);
    QTRY_COMPARE(Named(m_lines, QStringLiteral("answer")).size(), queued.size());
    if (QTest::currentDataTag() == QByteArray("a button the box lacks is never pressed"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not offer Cancel")));

    QStringList got;
    for (int i = 0; i < offered.size(); ++i) {
        const auto buttons = QMessageBox::StandardButtons(offered.at(i));
        const QMessageBox::StandardButton pressed = QvzUserDialogs().ShowMessageBox(
            nullptr, QMessageBox::Question, QStringLiteral("Box %1").arg(i), QStringLiteral("Go on?"), buttons);
        QVERIFY(buttons & pressed);
        const QJsonObject line = Named(m_lines, QStringLiteral("box")).value(i);
        QCOMPARE(line.value(QStringLiteral("title")).toString(), QStringLiteral("Box %1").arg(i));
        QCOMPARE(line.value(QStringLiteral("answer")).toString(), ButtonName(pressed));
        got.append(ButtonName(pressed));
    }
    QCOMPARE(got, answers);
}

void TestViewsDialogs::answersNoDialogCanTake_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("no such button") << QByteArray("answer box Maybe");
    QTest::newRow("no button at all") << QByteArray("answer box NoButton");
    QTest::newRow("a mask of buttons") << QByteArray("answer box ButtonMask");
    QTest::newRow("box without a button") << QByteArray("answer box");
    QTest::newRow("neither accept nor reject") << QByteArray("answer exec later");
    QTest::newRow("no such kind") << QByteArray("answer sound loud");
}

void TestViewsDialogs::answersNoDialogCanTake()
{
    QFETCH(QByteArray, command);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no such answer")));
    Send(command);
    QTRY_COMPARE(Named(m_lines, QStringLiteral("answer")).size(), 1);
    QCOMPARE(Named(m_lines, QStringLiteral("answer")).first().value(QStringLiteral("queued")).toBool(), false);
    // Nothing was queued: the next questions get the defaults.
    QCOMPARE(QvzUserDialogs().ShowMessageBox(nullptr, QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"),
                                             QMessageBox::Yes | QMessageBox::No),
             QMessageBox::Yes);
    CProbeDialog dialog;
    m_dialogs->SetAwaitAnswers(false);
    QCOMPARE(QvzUserDialogs().Exec(&dialog), int(QDialog::Rejected));
}

// The real box and the scripted form agree on the button Return presses and on the
// texts the buttons read; a default or a text for a button the box lacks is dropped.
void TestViewsDialogs::boxKeepsItsDefaultAndTexts_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QVariantMap>("texts"); // button name: its text
    QTest::addColumn<QString>("returnAnswers");
    QTest::addColumn<QVariantMap>("shown"); // button name: the text on screen
    QTest::addColumn<QString>("key");       // pressed on the box
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const QString plain = QStringLiteral("Return");
    QTest::newRow("Cancel named") << okCancel << int(QMessageBox::Cancel) << QVariantMap() << QStringLiteral("Cancel")
                                  << QVariantMap{{"Ok", "OK"}, {"Cancel", "Cancel"}} << plain;
    QTest::newRow("No named") << yesNo << int(QMessageBox::No) << QVariantMap() << QStringLiteral("No")
                              << QVariantMap{{"Yes", "&Yes"}, {"No", "&No"}} << plain;
    QTest::newRow("Yes named") << yesNo << int(QMessageBox::Yes) << QVariantMap() << QStringLiteral("Yes")
                               << QVariantMap{{"Yes", "&Yes"}, {"No", "&No"}} << plain;
    QTest::newRow("a default the box lacks")
        << int(QMessageBox::Ok) << int(QMessageBox::Cancel) << QVariantMap() << QStringLiteral("Ok")
        << QVariantMap{{"Ok", "OK"}} << plain;
    QTest::newRow("texts of their own")
        << okCancel << int(QMessageBox::Ok)
        << QVariantMap{{"Ok", QStringLiteral("実行")}, {"Cancel", QStringLiteral("キャンセル")}, {"Help", "Help"}}
        << QStringLiteral("Ok") << QVariantMap{{"Ok", QStringLiteral("実行")}, {"Cancel", QStringLiteral("キャンセル")}}
        << plain;
    // Every other key a hand may press for Return answers the same, where the focus is
    // no button too.
    for (const StReturnKey &key : ReturnKeys()) {
        if (key.name == plain)
            continue;
        QTest::newRow(qPrintable(QStringLiteral("Cancel named, ") + key.name))
            << okCancel << int(QMessageBox::Cancel) << QVariantMap() << QStringLiteral("Cancel")
            << QVariantMap{{"Ok", "OK"}, {"Cancel", "Cancel"}} << key.name;
        QTest::newRow(qPrintable(QStringLiteral("Yes named, ") + key.name))
            << yesNo << int(QMessageBox::Yes) << QVariantMap() << QStringLiteral("Yes")
            << QVariantMap{{"Yes", "&Yes"}, {"No", "&No"}} << key.name;
    }
}

void TestViewsDialogs::boxKeepsItsDefaultAndTexts()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QVariantMap, texts);
    QFETCH(QString, returnAnswers);
    QFETCH(QVariantMap, shown);
    QFETCH(QString, key);
    const StReturnKey hand = ReturnKeyNamed(key);
    const QMetaEnum names = QMessageBox::staticMetaObject.enumerator(
        QMessageBox::staticMetaObject.indexOfEnumerator("StandardButtons"));
    QvzBoxButtonTexts named;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        named.append({QMessageBox::StandardButton(names.keyToValue(it.key().toLatin1().constData())),
                      it.value().toString()});
    const QString title = QString::fromLatin1(QTest::currentDataTag());

    // The real box, answered by Return as a user would.
    QVariantMap onScreen;
    const QString png = ArtefactPath(QStringLiteral("box_") + title.split(QLatin1Char(' ')).join(QLatin1Char('_')));
    bool saved = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton *button : box->buttons())
                onScreen.insert(ButtonName(box->standardButton(button)), button->text());
            saved = box->grab().save(png);
            QTest::keyClick(box, hand.key, hand.modifiers);
            // Return that pressed nothing ends the box without an answer, not the test.
            if (box->isVisible())
                box->done(0);
        }
    });
    CQvzUserDialogs real;
    const QMessageBox::StandardButton pressed =
        real.ShowMessageBox(nullptr, QMessageBox::Question, title, QStringLiteral("Go on?"),
                            QMessageBox::StandardButtons(buttons), QMessageBox::StandardButton(defaultButton), named);
    QCOMPARE(ButtonName(pressed), returnAnswers);
    QCOMPARE(onScreen, shown);
    QVERIFY(saved);

    // The scripted form writes what the real box showed.
    QvzUserDialogs().ShowMessageBox(nullptr, QMessageBox::Question, title, QStringLiteral("Go on?"),
                                    QMessageBox::StandardButtons(buttons), QMessageBox::StandardButton(defaultButton),
                                    named);
    const QJsonObject line = Named(m_lines, QStringLiteral("box")).value(0);
    const bool offered = buttons & defaultButton;
    QCOMPARE(line.value(QStringLiteral("default")).toString(),
             offered ? ButtonName(QMessageBox::StandardButton(defaultButton)) : QStringLiteral("NoButton"));
    QVariantMap ownTexts = shown;
    for (auto it = ownTexts.begin(); it != ownTexts.end();) {
        if (!texts.contains(it.key()))
            it = ownTexts.erase(it);
        else
            ++it;
    }
    QCOMPARE(line.value(QStringLiteral("buttonTexts")).toObject().toVariantMap(), ownTexts);

    // A box its caller built and runs as a dialog: its default is written too.
    QMessageBox built(QMessageBox::Question, title, QStringLiteral("Go on?"), QMessageBox::StandardButtons(buttons));
    built.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    m_dialogs->SetAwaitAnswers(false);
    QvzUserDialogs().Exec(&built);
    QCOMPARE(Named(m_lines, QStringLiteral("dialog")).value(0).value(QStringLiteral("default")).toString(),
             line.value(QStringLiteral("default")).toString());
}

// A box its caller built, run as a dialog: Return answers on the real box what the
// scripted form writes as its default, whether it goes to the box, to the button that
// has the focus, or to a shown button that is not the default (the user moved the
// focus there), and a hidden default (OK shown alone) still takes it. Enter, of the
// keypad or not, and either key under any modifier answer the same.
void TestViewsDialogs::builtBoxAnswersReturnAsRecorded_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<bool>("hideDefault");
    QTest::addColumn<bool>("disableDefault");
    QTest::addColumn<bool>("details");
    QTest::addColumn<QString>("returnAnswers");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("focus");

    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const int ok = QMessageBox::Ok;
    const int cancel = QMessageBox::Cancel;
    for (const StReturnKey &key : ReturnKeys()) {
        for (const int focus : {kFocusOnBox, kFocusOnShownDefault, kFocusOnOtherButton}) {
            const QString where = QStringLiteral(", ") + key.name
                                  + (focus == kFocusOnBox            ? QStringLiteral(" to the box")
                                     : focus == kFocusOnShownDefault ? QStringLiteral(" to the shown button")
                                                                     : QStringLiteral(" to the other shown button"));
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QLatin1String(name) + where));
            };
            // Two buttons shown: the focus can be on either.
            row("Cancel shown") << okCancel << cancel << false << false << false << QStringLiteral("Cancel")
                                << key.name << focus;
            row("OK shown") << okCancel << ok << false << false << false << QStringLiteral("Ok") << key.name
                            << focus;
            if (focus == kFocusOnOtherButton)
                continue;
            row("Cancel hidden, OK alone") << okCancel << cancel << true << false << false << QStringLiteral("Cancel")
                                           << key.name << focus;
            row("Cancel hidden, details open") << okCancel << cancel << true << false << true
                                               << QStringLiteral("Cancel") << key.name << focus;
            row("hidden default disabled") << okCancel << cancel << true << true << false
                                           << QStringLiteral("NoButton") << key.name << focus;
            row("Cancel alone, hidden") << cancel << cancel << true << false << false << QStringLiteral("Cancel")
                                        << key.name << focus;
        }
    }
}

void TestViewsDialogs::builtBoxAnswersReturnAsRecorded()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(bool, hideDefault);
    QFETCH(bool, disableDefault);
    QFETCH(bool, details);
    QFETCH(QString, returnAnswers);
    QFETCH(QString, key);
    QFETCH(int, focus);
    const StReturnKey pressed = ReturnKeyNamed(key);

    const auto build = [&](QMessageBox &box) {
        box.setWindowTitle(QStringLiteral("Return"));
        box.setText(QStringLiteral("Change the setting?"));
        box.setStandardButtons(QMessageBox::StandardButtons(buttons));
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
        if (details)
            box.setDetailedText(QStringLiteral("name : stage-left"));
        box.show();
        if (hideDefault)
            box.defaultButton()->hide();
        if (disableDefault)
            box.defaultButton()->setEnabled(false);
    };

    // The real box: a key press as a user's reaches it.
    QMessageBox box;
    build(box);
    bool pressedOnScreen = false;
    QTimer::singleShot(0, [&] {
        QWidget *target = &box;
        if (focus == kFocusOnShownDefault) {
            // The shown default has the focus; a hidden one leaves it to the button shown.
            target = box.defaultButton();
            for (QAbstractButton *button : box.buttons()) {
                if (target->isHidden() && box.buttonRole(button) != QMessageBox::ActionRole && !button->isHidden())
                    target = button;
            }
        } else if (focus == kFocusOnOtherButton) {
            for (QAbstractButton *button : box.buttons()) {
                if (button != box.defaultButton() && box.buttonRole(button) != QMessageBox::ActionRole
                    && !button->isHidden())
                    target = button;
            }
        }
        if (target != &box)
            target->setFocus(Qt::TabFocusReason);
        pressedOnScreen = true;
        QTest::keyClick(target, pressed.key, pressed.modifiers);
        // Return that pressed nothing ends the box without an answer, not the test.
        if (box.isVisible())
            box.done(-5);
    });
    CQvzUserDialogs real;
    const int result = real.Exec(&box);
    QVERIFY(pressedOnScreen);
    const QString answered = result == -5 ? QStringLiteral("NoButton") : ButtonName(QMessageBox::StandardButton(result));
    QCOMPARE(answered, returnAnswers);
    QCOMPARE(ButtonName(QvzBoxReturnButton(&box)), returnAnswers);

    // The scripted form writes that answer as the box's default.
    QMessageBox scripted;
    build(scripted);
    m_dialogs->SetAwaitAnswers(false);
    QvzUserDialogs().Exec(&scripted);
    QCOMPARE(Named(m_lines, QStringLiteral("dialog")).value(0).value(QStringLiteral("default")).toString(), answered);
}

// The history's save asks for its file through the service: the queued path is
// where the history goes, and with nothing queued the save is cancelled.
void TestViewsDialogs::fileAnswerReachesTheMessageAreaSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeEventContext context;
    const QByteArray sw = Mac(0x0a);
    FakeDevice device;
    device.modelType = 0;
    device.messageLabel = QStringLiteral("core");
    context.SetDevice(sw, device);
    CNetworkEventStore store(&context, dir.path());
    QWidget toolbar;
    auto *notify = new QPushButton(&toolbar);
    notify->setCheckable(true);
    auto *history = new QPushButton(&toolbar);
    history->setCheckable(true);
    CMessageArea area(&store, &context, notify, history);
    area.InitMessageArea();
    store.RegistNetworkEventInfoListCmn(sw, 23, 0, 11, 0);
    store.GetHistoryFileWriteThread()->StartRequest();
    history->click();

    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString path = out + QStringLiteral("/kept history.txt");
    Send("answer file " + path.toUtf8());
    Send("click pushButtonSaveToFile");
    QTRY_COMPARE(Named(m_lines, QStringLiteral("click")).size(), 1);
    QVERIFY(Named(m_lines, QStringLiteral("click")).first().value(QStringLiteral("found")).toBool());
    QCOMPARE(Named(m_lines, QStringLiteral("file")).value(0).value(QStringLiteral("path")).toString(), path);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
    QCOMPARE(area.ExportFolder(), out + QLatin1Char('/'));

    Send("click pushButtonSaveToFile"); // nothing queued: cancelled
    QTRY_COMPARE(Named(m_lines, QStringLiteral("click")).size(), 2);
    QCOMPARE(Named(m_lines, QStringLiteral("file")).value(1).value(QStringLiteral("path")).toString(), QString());
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("kept history.txt")});
    store.GetHistoryFileWriteThread()->StopRequest();
    QVERIFY(store.GetHistoryFileWriteThread()->wait(30000));
}

void TestViewsDialogs::dialogWaitsForTheHarness_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("queued accept") << QByteArray("answer exec accept") << int(QDialog::Accepted);
    QTest::newRow("queued reject") << QByteArray("answer exec reject") << int(QDialog::Rejected);
    QTest::newRow("its own button clicked") << QByteArray("click probeOk") << int(QDialog::Accepted);
}

// The run shows the dialog as a window of its own and waits; the harness, told of it,
// grabs it and then ends it. The commands arrive while the run waits, as they do
// from a harness reading the "dialog" line.
void TestViewsDialogs::dialogWaitsForTheHarness()
{
    QFETCH(QByteArray, ending);
    QFETCH(int, result);
    CProbeDialog dialog;
    const QString png = ArtefactPath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    QFile::remove(png);
    bool shownAsTopLevel = false;
    bool grabbedWhileShown = false;
    m_onLine = [&](const QJsonObject &line) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("grab"))
            grabbedWhileShown = dialog.isVisible();
        if (line.value(QStringLiteral("event")).toString() != QLatin1String("dialog"))
            return;
        shownAsTopLevel = dialog.isVisible() && QApplication::topLevelWidgets().contains(&dialog)
            && m_dialogs->OpenDialogs() == QList<QDialog *>{&dialog};
        Send("grab probeDialog " + png.toUtf8());
        Send(ending);
    };

    const int got = QvzUserDialogs().Exec(&dialog);
    QCOMPARE(got, result);
    QVERIFY(shownAsTopLevel);
    QVERIFY(!dialog.isVisible());
    QVERIFY(m_dialogs->OpenDialogs().isEmpty());
    const QJsonObject shown = Named(m_lines, QStringLiteral("dialog")).value(0);
    QCOMPARE(shown.value(QStringLiteral("name")).toString(), QStringLiteral("probeDialog"));
    QCOMPARE(shown.value(QStringLiteral("title")).toString(), QStringLiteral("Probe"));
    QCOMPARE(shown.value(QStringLiteral("class")).toString(), QStringLiteral("QDialog"));
    // The grab ran while the dialog waited, before the answer.
    const QList<QJsonObject> grabs = Named(m_lines, QStringLiteral("grab"));
    QCOMPARE(grabs.size(), 1);
    QVERIFY(grabs.first().value(QStringLiteral("saved")).toBool());
    QVERIFY(grabbedWhileShown);
    QImageReader reader(png);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), dialog.size());
    QVERIFY(Drawn(image));
}

void TestViewsDialogs::dialogWithoutHarness_data()
{
    QTest::addColumn<QByteArray>("queued"); // before the run; empty: none
    QTest::addColumn<int>("result");
    QTest::newRow("nothing queued: rejected, never shown") << QByteArray() << int(QDialog::Rejected);
    QTest::newRow("queued accept taken at once") << QByteArray("answer exec accept") << int(QDialog::Accepted);
}

// Without a harness waiting to answer, a run never blocks: the queued answer or a reject.
void TestViewsDialogs::dialogWithoutHarness()
{
    QFETCH(QByteArray, queued);
    QFETCH(int, result);
    m_dialogs->SetAwaitAnswers(false);
    if (!queued.isEmpty())
        m_hooks->Command(queued);
    CProbeDialog dialog;
    bool everShown = false;
    m_onLine = [&](const QJsonObject &line) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("dialog"))
            everShown = dialog.isVisible();
    };
    QCOMPARE(QvzUserDialogs().Exec(&dialog), result);
    QCOMPARE(everShown, !queued.isEmpty());
    QCOMPARE(Named(m_lines, QStringLiteral("dialog")).size(), 1);
    QVERIFY(!dialog.isVisible());
}

// The harness's end of the pipe closes while a dialog waits: the run ends rejected
// instead of waiting for an answer that cannot come.
void TestViewsDialogs::harnessGoneRejectsTheWaitingDialog()
{
    CProbeDialog dialog;
    m_onLine = [&](const QJsonObject &line) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("dialog")) {
            ::close(m_pipe[1]);
            m_pipe[1] = -1;
        }
    };
    QCOMPARE(QvzUserDialogs().Exec(&dialog), int(QDialog::Rejected));
    QVERIFY(!m_dialogs->AwaitsAnswers());
}

// A harness that writes a click and the answers to the dialog it opens in one go: the
// lines behind the click still run while the click's handler waits in the dialog.
void TestViewsDialogs::commandsQueuedBehindAClickReachItsDialog()
{
    CProbeDialog dialog;
    int result = -1;
    QPushButton open(QStringLiteral("Open"), &m_window->main);
    open.setObjectName(QStringLiteral("openProbe"));
    connect(&open, &QPushButton::clicked, this, [&] { result = QvzUserDialogs().Exec(&dialog); });
    const QString png = ArtefactPath(QStringLiteral("behind_a_click"));
    QFile::remove(png);
    Send("click openProbe\ngrab probeDialog " + png.toUtf8() + "\nanswer exec accept");
    QTRY_COMPARE_WITH_TIMEOUT(Named(m_lines, QStringLiteral("click")).size(), 1, 30000);
    QCOMPARE(result, int(QDialog::Accepted));
    QStringList order;
    for (const QJsonObject &line : qAsConst(m_lines))
        order.append(line.value(QStringLiteral("event")).toString());
    // The click's line comes once its handler is done, after the dialog's own.
    QCOMPARE(order, (QStringList{"dialog", "grab", "answer", "click"}));
    QVERIFY(Named(m_lines, QStringLiteral("grab")).first().value(QStringLiteral("saved")).toBool());
    QCOMPARE(QImage(png).size(), dialog.size());
}

void TestViewsDialogs::grabFindsEveryTopLevel_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QSize>("size"); // invalid: not found
    QTest::newRow("the main window") << QStringLiteral("mainStandIn") << QSize(300, 200);
    QTest::newRow("a second top-level") << QStringLiteral("probeDialog") << QSize(260, 140);
    QTest::newRow("a widget inside a second top-level") << QStringLiteral("probeFrame") << QSize(120, 40);
    QTest::newRow("no such object") << QStringLiteral("nowhere") << QSize();
}

void TestViewsDialogs::grabFindsEveryTopLevel()
{
    QFETCH(QString, object);
    QFETCH(QSize, size);
    m_window->main.resize(300, 200);
    m_window->main.show();
    CProbeDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString png = ArtefactPath(QStringLiteral("grab_") + object);
    QFile::remove(png);
    Send(QStringLiteral("grab %1 %2").arg(object, png).toUtf8());
    QTRY_COMPARE(Named(m_lines, QStringLiteral("grab")).size(), 1);
    const QJsonObject grab = Named(m_lines, QStringLiteral("grab")).first();
    QCOMPARE(grab.value(QStringLiteral("found")).toBool(), size.isValid());
    QCOMPARE(grab.value(QStringLiteral("saved")).toBool(), size.isValid());
    QCOMPARE(grab.value(QStringLiteral("path")).toString(), png);
    if (!size.isValid()) {
        QVERIFY(!QFile::exists(png));
        return;
    }
    const QImage image(png);
    QCOMPARE(image.size(), size);
    QVERIFY(Drawn(image));
}

void TestViewsDialogs::tabIsClickedAsAUserClicksIt_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("current");
    QTest::newRow("a page behind another tab") << QByteArray("tab probeTabs pageTwo") << true << true << 1;
    QTest::newRow("the page in view already") << QByteArray("tab probeTabs pageOne") << true << true << 0;
    QTest::newRow("a tab widget not on screen takes no click")
        << QByteArray("tab probeTabs pageTwo") << false << true << 0;
    QTest::newRow("no such page") << QByteArray("tab probeTabs pageNine") << true << false << 0;
    QTest::newRow("no such tab widget") << QByteArray("tab noTabs pageTwo") << true << false << -1;
}

// The tab hook clicks the tab on the tab bar: the bar reports a click and the tab
// widget its switch, the same signals a user's click gives, before the answer; the
// text hook reads a label.
void TestViewsDialogs::tabIsClickedAsAUserClicksIt()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, shown);
    QFETCH(bool, found);
    QFETCH(int, current);
    auto *tabs = new QTabWidget(&m_window->main);
    tabs->setObjectName(QStringLiteral("probeTabs"));
    for (const char *name : {"pageOne", "pageTwo"}) {
        auto *page = new QLabel(QString::fromLatin1(name));
        page->setObjectName(QString::fromLatin1(name));
        tabs->addTab(page, QString::fromLatin1(name));
    }
    tabs->resize(280, 160);
    auto *count = new QLabel(QStringLiteral("表示件数:3件"), &m_window->main);
    count->setObjectName(QStringLiteral("probeCount"));
    if (shown) {
        m_window->main.resize(300, 200);
        m_window->main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->main));
    }
    QSignalSpy clicks(tabs->tabBar(), &QTabBar::tabBarClicked);
    QSignalSpy switches(tabs, &QTabWidget::currentChanged);
    QList<int> seenAtAnswer;
    m_onLine = [&](const QJsonObject &line) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("tab"))
            seenAtAnswer = {clicks.count(), switches.count()};
    };
    Send(command);
    QTRY_COMPARE(Named(m_lines, QStringLiteral("tab")).size(), 1);
    const QJsonObject answer = Named(m_lines, QStringLiteral("tab")).first();
    QCOMPARE(answer.value(QStringLiteral("found")).toBool(), found);
    QCOMPARE(answer.value(QStringLiteral("clicked")).toBool(), shown && found);
    QCOMPARE(answer.value(QStringLiteral("current")).toInt(), current);
    QCOMPARE(tabs->currentIndex(), qMax(current, 0));
    const int clicked = shown && found ? 1 : 0;
    const int switched = current == 1 ? 1 : 0;
    QCOMPARE(seenAtAnswer, (QList<int>{clicked, switched}));
    QCOMPARE(clicks.count(), clicked);
    QCOMPARE(switches.count(), switched);

    Send("text probeCount");
    QTRY_COMPARE(Named(m_lines, QStringLiteral("text")).size(), 1);
    QCOMPARE(Named(m_lines, QStringLiteral("text")).first().value(QStringLiteral("text")).toString(),
             QStringLiteral("表示件数:3件"));
    QVERIFY(Named(m_lines, QStringLiteral("text")).first().value(QStringLiteral("found")).toBool());
}

QTEST_MAIN(TestViewsDialogs)
#include "tst_views_dialogs.moc"
