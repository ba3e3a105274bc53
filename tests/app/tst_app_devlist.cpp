// The connected-device list of the main window, built without components and handed
// a real registry, network model and snapshot store: its rows and columns, sorting
// kept over rebuilds, the restored current cell, the cell widgets (snapshot box,
// browser button with its URL check), the cell edit popup opened by double-click or
// F2, and each in-place edit stored through the registry or the snapshot store.

#include "DeviceListNetwork.h"

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "tools/CQVZAccessBrowseSetting.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "support/CutWrites.h"
#include "support/FifoWatchdog.h"
#include "support/PictureFixtures.h"
#include "support/ProgramEnd.h"
#include "support/ReadOnlyFolder.h"
#include "support/LabelSaveRefused.h"
#include "support/RootTests.h"
#include "support/SavesDone.h"
#include "support/ThreadSyscalls.h"
#include "views/CTableWidgetItemChangeDialog.h"
#include "views/CPingExecuteThread.h"
#include "views/QvzPictureCache.h"
#include "views/PingRunner.h"
#include "views/ViewShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>

#include <algorithm>
#include <functional>
#include <memory>

using namespace DeviceListTest;

namespace {

// Records the boxes and the URLs the window opens; answers OK.
class CRecordingDialogs : public IQvzUserDialogs
{
public:
    QStringList log;
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon icon, const QString &,
                                               const QString &text, QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        log.append(QStringLiteral("box:%1:%2").arg(static_cast<int>(icon)).arg(text));
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return execResult; }
    void OpenUrl(const QUrl &url) override { log.append(QStringLiteral("url:%1").arg(url.toString())); }
    bool OpenUrlInBrowser(const QUrl &url) override
    {
        OpenUrl(url);
        return browserStarts;
    }
    bool browserStarts = true;
    int execResult = QDialog::Rejected;
};



// The popup the next double-click opens: `act` answers it (and must press OK or
// Cancel); *opened tells whether one came.
void AnswerPopup(bool *opened, const std::function<void(CTableWidgetItemChangeDialog *)> &act)
{
    *opened = false;
    QTimer::singleShot(0, [opened, act] {
        auto *popup = qobject_cast<CTableWidgetItemChangeDialog *>(QApplication::activeModalWidget());
        if (!popup)
            return;
        *opened = true;
        act(popup);
    });
}

void TypeAndOk(CTableWidgetItemChangeDialog *popup, const QString &text)
{
    popup->form().lineEdit->setText(text);
    popup->form().OK->click();
}

} // namespace

class TestAppDevList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnsAndHeaders();
    void rowsOfASwitch();
    void vlanAndPowerColumns();
    void sortOrderSurvivesARebuild();
    void currentCellIsRestored();
    void listUpdateRequestAndNoSelection();
    void snapshotBoxToggles();
    void browserButton_data();
    void browserButton();
    void addressInTheRowsSize();
    void doubleClickEdits_data();
    void doubleClickEdits();
    void labelEditRefusedSaysWhy_data();
    void labelEditRefusedSaysWhy();
    void labelEditsMakeNoFileCallOnTheWindowThread_data();
    void labelEditsMakeNoFileCallOnTheWindowThread();
    void configApplyStampRefusedIsLogged_data();
    void configApplyStampRefusedIsLogged();
    void commentAndSnapshotSavesRefusedSayWhy_data();
    void commentAndSnapshotSavesRefusedSayWhy();
    void iconEditStoresTheFileName_data();
    void iconEditStoresTheFileName();
    void terminalKindShowsItsPicture();
    void terminalKindPictureBounds_data();
    void terminalKindPictureBounds();
    void terminalKindPictureNotRegularNeverWaits_data();
    void terminalKindPictureNotRegularNeverWaits();
    void iconReadOnceAcrossRedraws();
    void tenLargeIconsKeepTheWindowAnswering();
    void cancelStoresNothing();
    void editTitles();
    void editsCreateTheMissingLabelEntry_data();
    void editsCreateTheMissingLabelEntry();
    void powerEdits_data();
    void powerEdits();
    void labelEditRenamesTreeAndReferenceNode();
    void commentWithoutSnapshotCreatesTheFile();
    void keys();
    void agentListEdits();
    void keepAliveAndPauseCells();
    void keepAliveFollowsTheLabel();
    void longListMakesCellsNearTheView();
    void englishTexts();
    void f5RefreshesTheSelectedDevice_data();
    void f5RefreshesTheSelectedDevice();
    void acquisitionTimeInTheLongFormat();
    void labelEditRefillsTheOpenNotificationList();
    void keepAliveToggleMakesItsCellCurrent();
    void closingDuringASnapshotSave_data();
    void closingDuringASnapshotSave();

private:
    void Build(const QList<int> &terminals);
    int RowOf(const QByteArray &mac);
    QTableWidget *Table() { return m_window->Form().tableWidget; }
    // Draws the list of `mac`, and again each time the picture cache's worker has
    // answered what the drawing asked (the icon folder's list, then the pictures it
    // names): the list as the window shows it once those are known.
    void DrawLearned(const QByteArray &mac)
    {
        CQvzPictureCache *pictures = CQvzPictureCache::Shared();
        for (int round = 0; round < 5; ++round) {
            m_window->DispList(mac);
            if (!pictures || pictures->Pending() == 0)
                return;
            (void)QTest::qWaitFor([pictures] { return pictures->Pending() == 0; }, 30000);
        }
    }
    QString Text(const QByteArray &mac, int column) { return Table()->item(RowOf(mac), column)->text(); }
    // The snapshot store's writes and reads on the save queue have run and their
    // outcomes are back.
    bool SnapshotSettled()
    {
        return QTest::qWaitFor([this] { return m_net->snapshot->FileWorkDone(); }, 30000);
    }
    CModelLabelInfo Label(const QByteArray &mac)
    {
        CModelLabelInfo label;
        m_net->registry->GetModelLabelInfo(mac, label);
        return label;
    }

    CRecordingDialogs m_dialogs;
    std::unique_ptr<StListNetwork> m_net;
    std::unique_ptr<QVZmonitor> m_window;
    QList<QByteArray> m_switches;
    EModelNameType m_model = MODELNAME_TERMINAL;
};

void TestAppDevList::initTestCase()
{
    WindowTest::UseOwnHome();
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
    m_model = FullColumnModel();
    QVERIFY(m_model != MODELNAME_TERMINAL);
}

void TestAppDevList::init()
{
    m_dialogs.log.clear();
    m_dialogs.browserStarts = true;
    m_dialogs.execResult = QDialog::Rejected;
}

void TestAppDevList::cleanup()
{
    // The saves a test queued end within it: none writes into the next one's folder.
    QVERIFY(SavesDone());
    m_window.reset();
    m_net.reset();
    QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).clear();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// Switch 0 has the computer on port 1, switch 1 on port 2 and its terminals from port
// 3. The window's interface is the computer's, and its tree is drawn from switch 0
// with switch 0 selected, as a redraw leaves it.
void TestAppDevList::Build(const QList<int> &terminals)
{
    m_net.reset(new StListNetwork);
    const QByteArray name = CAddDeviceInfoManager::getInstance()->getModelName(m_model).toLatin1();
    m_switches = m_net->Build(terminals, 10, name.constData());
    const QByteArray pc = MacOf(0xcc, 1);
    StQvzMonitorOptions options = WindowTest::Options(&m_dialogs, pc);
    options.registry = m_net->registry.get();
    options.network = m_net->network.get();
    options.snapshot = m_net->snapshot.get();
    m_window.reset(new QVZmonitor(options));
    m_window->SetPingRunnerFactory([] { return new CAnsweringPing; });
    QCOMPARE(m_window->GetSelectIFMacAddr(), pc);
    QComboBox *reference = m_window->Form().comboBoxReferenceNode;
    {
        const QSignalBlocker block(reference);
        reference->addItem(QStringLiteral("switch 0"), m_switches.first());
        reference->setCurrentIndex(0);
    }
    QList<CCompareMatchInfo> rows;
    m_net->network->GetNetworkTreeInfo(rows);
    QVERIFY(!rows.isEmpty());
    m_window->ProcTreeDisp(m_switches.first(), rows, m_switches.first());
    QCOMPARE(m_window->GetMACAddressSelectTree(), m_switches.first());
}

int TestAppDevList::RowOf(const QByteArray &mac)
{
    const QString text = QVZCMN_ConvertMACAddress4Display(mac);
    for (int row = 0; row < Table()->rowCount(); ++row) {
        if (Table()->item(row, 10) && Table()->item(row, 10)->text() == text)
            return row;
    }
    return -1;
}

void TestAppDevList::columnsAndHeaders()
{
    Build({1});
    QStringList headers;
    for (int column = 0; column < Table()->columnCount(); ++column)
        headers.append(Table()->horizontalHeaderItem(column)->text());
    QCOMPARE(headers, (QStringList{"ポート", "VLAN ID", "Snapshot", "種類", "機器ラベル", "機種名", "コメント",
                                   "メーカー", "消費電力(Ｗ)", "IPアドレス", "MACアドレス", "生存確認",
                                   "PoE給電一時停止"}));
}

void TestAppDevList::rowsOfASwitch()
{
    Build({3, 1});
    const QByteArray pc = MacOf(0xcc, 1);
    const QByteArray t0 = MacOf(0x7e, 0);
    m_window->DispConnectDevice(m_switches.first());

    // The computer, the child switch and three terminals, by port.
    QCOMPARE(Table()->rowCount(), 5);
    QStringList ports;
    for (int row = 0; row < 5; ++row)
        ports.append(Table()->item(row, 0)->text());
    QCOMPARE(ports, (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(Table()->rowHeight(0), 35);

    // Snapshot column: "----" for the computer, a ticked disabled box for the switch,
    // an enabled box by the label's flag for a terminal.
    QCOMPARE(Text(pc, 2), QStringLiteral("----"));
    QCOMPARE(Table()->item(RowOf(pc), 2)->data(kRoleSortKey).toString(), QStringLiteral("----"));
    auto *agentBox = Table()->cellWidget(RowOf(m_switches.at(1)), 2)->findChild<QCheckBox *>("SnapshotCheckbox");
    QVERIFY(agentBox && agentBox->isChecked() && !agentBox->isEnabled());
    auto *box = Table()->cellWidget(RowOf(t0), 2)->findChild<QCheckBox *>("SnapshotCheckbox");
    QVERIFY(box && box->isChecked() && box->isEnabled());
    QCOMPARE(QvzMacFromCellName(box->accessibleName()), t0);
    QCOMPARE(Table()->item(RowOf(t0), 2)->data(kRoleSortKey).toString(), QStringLiteral("ON"));

    // Kind: the item names the device and opens the icon choice; the label carries no edit type.
    const QTableWidgetItem *kind = Table()->item(RowOf(t0), 3);
    QCOMPARE(kind->data(kRoleDeviceMac).toByteArray(), t0);
    QCOMPARE(kind->data(kRoleEditType).value<eEditType>(), eEditType_Icon);
    QVERIFY(kind->flags() & Qt::ItemIsEditable);
    QVERIFY(!Table()->item(RowOf(t0), 4)->data(kRoleEditType).isValid());
    QVERIFY(!(Table()->item(RowOf(t0), 4)->flags() & Qt::ItemIsEditable));
    QCOMPARE(Table()->item(RowOf(t0), 6)->data(kRoleEditType).value<eEditType>(), eEditType_Text);
    QVERIFY(qobject_cast<QLabel *>(Table()->cellWidget(RowOf(t0), 3)));

    // A terminal without an address: "----" address, keep-alive and PoE pause.
    QCOMPARE(Table()->cellWidget(RowOf(t0), 9)->findChild<QLabel *>()->text(), QStringLiteral("----"));
    QVERIFY(!Table()->cellWidget(RowOf(t0), 9)->findChild<QToolButton *>());
    QCOMPARE(Table()->item(RowOf(t0), 11)->data(kRoleSortKey).toInt(), 0);
    QCOMPARE(Table()->item(RowOf(t0), 12)->data(kRoleSortKey).toInt(), 0);
    QCOMPARE(Table()->item(RowOf(t0), 11)->data(kRoleDeviceMac).toByteArray(), t0);

    // Every listed port now has a PoE record (not watched).
    CModelDataInfo record;
    m_net->registry->GetModelDataInfo(t0, record);
    QCOMPARE(record.GetModelPoeInfoList().size(), 1);
    QCOMPARE(record.GetModelPoeInfoList().first().GetPortNum(), 3u);

    // The child switch lists its own terminal.
    m_window->DispList(m_switches.at(1));
    QCOMPARE(Table()->rowCount(), 2);
}

void TestAppDevList::vlanAndPowerColumns()
{
    Build({2});
    const QByteArray t0 = MacOf(0x7e, 0);
    const QByteArray t1 = MacOf(0x7e, 1);
    m_net->registry->UpdateModelVlanInfo(
        m_switches.first(),
        {CModelVlanInfo(3, {CModelVlanPortInfo(1, VLAN_PORT_KIND_ACCESS), CModelVlanPortInfo(10, VLAN_PORT_KIND_TAGGED)})},
        false);
    m_net->registry->ChangeModelPowerConsumption(t0, true, 12.345);
    m_window->DispList(m_switches.first());
    QCOMPARE(Text(t0, 1), QStringLiteral("1(A),10(T)"));
    QCOMPARE(Text(t1, 1), QStringLiteral("..."));
    QVERIFY(!Table()->isColumnHidden(8));
    QCOMPARE(Text(t0, 8), QStringLiteral("12.3"));
    QCOMPARE(Table()->item(RowOf(t0), 8)->data(kRoleSortKey).toDouble(), 12.345);
    QCOMPARE(Text(t1, 8), QString());
    QCOMPARE(Table()->item(RowOf(t1), 8)->data(kRoleSortKey), QVariant(-1));
}

void TestAppDevList::sortOrderSurvivesARebuild()
{
    Build({4});
    m_window->DispList(m_switches.first());
    Table()->sortItems(0, Qt::DescendingOrder);
    m_window->DispList(m_switches.first());
    QStringList ports;
    for (int row = 0; row < Table()->rowCount(); ++row)
        ports.append(Table()->item(row, 0)->text());
    QCOMPARE(ports, (QStringList{"6", "5", "4", "3", "1"}));
}

void TestAppDevList::currentCellIsRestored()
{
    Build({6, 1});
    m_window->DispList(m_switches.first());
    // No cell was ever current: none becomes current.
    QCOMPARE(Table()->currentRow(), -1);
    const int rows = Table()->rowCount();
    Table()->setCurrentCell(rows - 1, 4);
    m_window->DispList(m_switches.first());
    QCOMPARE(Table()->currentRow(), rows - 1);
    QCOMPARE(Table()->currentColumn(), 4);

    // Fewer rows: the last one.
    m_window->DispList(m_switches.at(1));
    QVERIFY(Table()->rowCount() < rows);
    QCOMPARE(Table()->currentRow(), Table()->rowCount() - 1);
    // None: row 0 is remembered and no cell is current.
    m_window->DispList(MacOf(0x7e, 0));
    QCOMPARE(Table()->rowCount(), 0);
    QCOMPARE(m_window->CurrentListRow(), 0);
    QCOMPARE(m_window->CurrentListColumn(), 4);
    m_window->DispList(m_switches.first());
    QCOMPARE(Table()->currentRow(), 0);
    QCOMPARE(Table()->currentColumn(), 4);
}

void TestAppDevList::listUpdateRequestAndNoSelection()
{
    Build({2});
    emit m_window->NotifyListUpdateRequest();
    QCOMPARE(Table()->rowCount(), 3);
    m_window->DispNoSelectTree();
    QCOMPARE(Table()->rowCount(), 0);
    QCOMPARE(m_window->Form().labelGetDateTime->text(), QString());
    // Nothing selected: nothing listed.
    emit m_window->NotifyListUpdateRequest();
    QCOMPARE(Table()->rowCount(), 0);
}

void TestAppDevList::snapshotBoxToggles()
{
    Build({2});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_window->DispList(m_switches.first());
    const QString file = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) + QStringLiteral("/label_setting.nml");
    QVERIFY(SavesDone());
    QFile::remove(file);

    // The click redraws the list, box and all.
    QTest::mouseClick(Table()->cellWidget(RowOf(t0), 2)->findChild<QCheckBox *>("SnapshotCheckbox"), Qt::LeftButton);
    QVERIFY(!Label(t0).GetSnapShotUse());
    QVERIFY(SavesDone());
    QVERIFY(QFile::exists(file));
    QCOMPARE(Table()->item(RowOf(t0), 2)->data(kRoleSortKey).toString(), QStringLiteral("OFF"));
    QVERIFY(!Table()->cellWidget(RowOf(t0), 2)->findChild<QCheckBox *>("SnapshotCheckbox")->isChecked());

    // An agent's box changes nothing.
    QFile::remove(file);
    m_window->ChangeSnapshot(m_switches.at(0), nullptr);
    QVERIFY(SavesDone());
    QVERIFY(!QFile::exists(file));
}

void TestAppDevList::browserButton_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QString>("opened"); // empty: a warning, nothing opened
    QTest::addColumn<bool>("browserStarts");
    QTest::newRow("default page") << "192.168.0.20" << "" << "http://192.168.0.20" << true;
    QTest::newRow("template") << "192.168.0.20" << "https://<IP_ADDR>:8443/" << "https://192.168.0.20:8443/" << true;
    QTest::newRow("other scheme refused") << "192.168.0.20" << "file:///<IP_ADDR>" << "" << true;
    QTest::newRow("address not IPv4 refused") << "gw.example/x" << "" << "" << true;
    QTest::newRow("no browser: a warning") << "192.168.0.20" << "" << "http://192.168.0.20" << false;
}

// The address is a widget of its own in its cell: it must speak in the row's size,
// whatever size the system gives the window's font.
void TestAppDevList::addressInTheRowsSize()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->SetModelDataIpAddr(t0, QStringLiteral("192.168.0.20"));
    Table()->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    m_window->DispList(m_switches.first());
    QLabel *address = Table()->cellWidget(RowOf(t0), 9)->findChild<QLabel *>();
    QVERIFY(address);
    address->ensurePolished();
    QCOMPARE(QFontInfo(address->font()).pointSize(), QFontInfo(Table()->font()).pointSize());
}

void TestAppDevList::browserButton()
{
    QFETCH(QString, address);
    QFETCH(QString, urlTemplate);
    QFETCH(QString, opened);
    QFETCH(bool, browserStarts);
    m_dialogs.browserStarts = browserStarts;
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->SetModelDataIpAddr(t0, address);
    m_net->registry->ChangeAccessBrowseUrl(t0, urlTemplate);
    m_window->DispList(m_switches.first());
    QWidget *cell = Table()->cellWidget(RowOf(t0), 9);
    QCOMPARE(cell->findChild<QLabel *>()->text(), address);
    QCOMPARE(Table()->item(RowOf(t0), 9)->data(kRoleSortKey).toString(), address);
    auto *button = cell->findChild<QToolButton *>();
    QVERIFY(button);
    button->click();
    if (opened.isEmpty()) {
        QCOMPARE(m_dialogs.log.size(), 1);
        QVERIFY(m_dialogs.log.first().startsWith(QStringLiteral("box:%1:").arg(int(QMessageBox::Warning))));
    } else if (browserStarts) {
        QCOMPARE(m_dialogs.log, QStringList{"url:" + opened});
    } else {
        QCOMPARE(m_dialogs.log, (QStringList{"url:" + opened, QStringLiteral("box:%1:Webブラウザを起動できませんでした。").arg(int(QMessageBox::Warning))}));
    }
    // The menu's first action opens the same page; the second the URL setting of the device.
    const int asked = m_dialogs.log.size();
    m_dialogs.log.clear();
    button->menu()->actions().first()->trigger();
    QCOMPARE(m_dialogs.log.size(), asked);
    button->menu()->actions().at(1)->trigger();
    auto *setting = m_window->findChild<CQVZAccessBrowseSetting *>();
    QVERIFY(setting && setting->isVisible());
    QCOMPARE(setting->Mac(), t0);
    QVERIFY(setting->windowTitle().contains(QVZCMN_ConvertMACAddress4Display(t0)));
    QCOMPARE(setting->Form().radioButton_AnyURL->isChecked(), !urlTemplate.isEmpty());
    QVERIFY(!(setting->windowFlags() & Qt::WindowContextHelpButtonHint));
    setting->close();
}

void TestAppDevList::doubleClickEdits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("onSwitch");
    QTest::addColumn<bool>("opens");
    QTest::newRow("label of a terminal") << 4 << false << true;
    QTest::newRow("label of a switch") << 4 << true << true;
    QTest::newRow("model name of a terminal") << 5 << false << true;
    QTest::newRow("model name of a switch") << 5 << true << false;
    QTest::newRow("comment of a switch") << 6 << true << true;
    QTest::newRow("maker of a terminal") << 7 << false << true;
    QTest::newRow("maker of a switch") << 7 << true << false;
    QTest::newRow("kind of a switch") << 3 << true << false;
    QTest::newRow("port") << 0 << false << false;
    QTest::newRow("MAC") << 10 << false << false;
}

void TestAppDevList::doubleClickEdits()
{
    QFETCH(int, column);
    QFETCH(bool, onSwitch);
    QFETCH(bool, opens);
    Build({1, 0});
    const QByteArray device = onSwitch ? m_switches.at(1) : MacOf(0x7e, 0);
    m_window->DispList(m_switches.first());
    const QString style = Table()->styleSheet();

    bool opened = false;
    QString editingStyle;
    int editingMode = -1;
    const QString typed = QString(200, QLatin1Char('x'));
    AnswerPopup(&opened, [&](CTableWidgetItemChangeDialog *popup) {
        editingStyle = Table()->styleSheet();
        editingMode = Table()->selectionMode();
        TypeAndOk(popup, typed);
    });
    emit Table()->cellDoubleClicked(RowOf(device), column);
    QCoreApplication::processEvents();
    QCOMPARE(opened, opens);
    QCOMPARE(Table()->styleSheet(), style);
    QCOMPARE(Table()->selectionMode(), QAbstractItemView::NoSelection);
    if (!opens)
        return;
    QVERIFY(editingStyle.contains(QStringLiteral("selection-background-color:rgb(96, 96, 96)")));
    QCOMPARE(editingMode, int(QAbstractItemView::SingleSelection));

    // Stored cut to 128 characters, and shown by the final redraw.
    const QString stored = QString(128, QLatin1Char('x'));
    CModelCommentInfo comment;
    m_net->snapshot->GetModelCommentInfo(device, comment);
    const QString actual = column == 4 ? Label(device).GetModelLabel()
        : column == 5                  ? Label(device).GetModelName()
        : column == 6                  ? comment.GetModelComment()
                                       : Label(device).GetModelMaker();
    QCOMPARE(actual, stored);
    QCOMPARE(Text(device, column), stored);
}

void TestAppDevList::commentAndSnapshotSavesRefusedSayWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("fault");
    for (const char *action : {"comment", "snapshot button"}) {
        QTest::addRow("%s: a full disk", action) << action << "full" << int(EQvzSaveFault::kNoSpace);
        QTest::addRow("%s: a read-only folder", action) << action << "read-only" << int(EQvzSaveFault::kReadOnly);
    }
}

// A comment, or a snapshot taken with the button, whose save does not reach the
// snapshot file says why in a box; the comment the user wrote stays in memory (a failed
// snapshot save does not take the store back to the older file) and the file as it was.
void TestAppDevList::commentAndSnapshotSavesRefusedSayWhy()
{
    QFETCH(QString, action);
    QFETCH(QString, place);
    QFETCH(int, fault);
    if (place == QLatin1String("read-only") && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only bind mount is made by root");
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    const QString file = m_net->snapshot->SnapshotFilePath();
    m_window->UpdateComment(t0, QStringLiteral("rack 1"));
    QVERIFY(SnapshotSettled());
    const QByteArray before = CutWritesReadAll(file);
    QVERIFY(before.contains("\"rack 1\""));
    m_window->DispList(m_switches.first());
    m_dialogs.log.clear();
    {
        std::unique_ptr<CDiskFull> full;
        std::unique_ptr<CReadOnlyFolder> readOnly;
        if (place == QLatin1String("full"))
            full = std::make_unique<CDiskFull>(0);
        else {
            readOnly = std::make_unique<CReadOnlyFolder>(QFileInfo(file).absolutePath());
            QVERIFY(readOnly->IsSet());
        }
        bool opened = false;
        AnswerPopup(&opened, [](CTableWidgetItemChangeDialog *popup) { TypeAndOk(popup, QStringLiteral("typed")); });
        emit Table()->cellDoubleClicked(RowOf(t0), 6);
        QCoreApplication::processEvents();
        QVERIFY(opened);
        // The write runs on the save queue's worker, the disk still full or read-only.
        QVERIFY(SnapshotSettled());
        if (action == QLatin1String("snapshot button")) {
            // The store tells its host the save is complete; the program's host is the window.
            QVZmonitor *window = m_window.get();
            m_net->host.SetOnSignal([window](const QString &name) {
                if (name == QLatin1String("NotifySnapshotFileSaveComplete"))
                    emit window->NotifySnapshotFileSaveComplete();
            });
            m_dialogs.execResult = QDialog::Accepted;
            QTest::mouseClick(m_window->Form().pushButtonSnap, Qt::LeftButton);
            QVERIFY(SnapshotSettled());
            QCoreApplication::processEvents();
            m_net->host.SetOnSignal({});
        }
    }
    StQvzSaveResult refused;
    refused.fault = EQvzSaveFault(fault);
    refused.path = file;
    const QString box = QStringLiteral("box:%1:%2").arg(int(QMessageBox::Warning)).arg(refused.userText());
    QCOMPARE(m_dialogs.log, action == QLatin1String("comment") ? QStringList{box} : (QStringList{box, box}));
    CModelCommentInfo kept;
    m_net->snapshot->GetModelCommentInfo(t0, kept);
    QCOMPARE(kept.GetModelComment(), QStringLiteral("typed"));
    QCOMPARE(CutWritesReadAll(file), before);
    // The next save that succeeds writes it.
    QCOMPARE(m_net->snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    QVERIFY(CutWritesReadAll(file).contains("\"typed\""));
}

void TestAppDevList::labelEditRefusedSaysWhy_data()
{
    QTest::addColumn<int>("column"); // 2: the snapshot box, else the cell edited
    QTest::addColumn<QString>("place");
    const QList<QPair<const char *, int>> edits{
        {"label", 4}, {"model name", 5}, {"maker", 7}, {"snapshot box", 2}};
    for (const auto &edit : edits) {
        QTest::addRow("%s: a file at its reader's row bound", edit.first) << edit.second << "bound";
        QTest::addRow("%s: a full disk", edit.first) << edit.second << "full";
        QTest::addRow("%s: a read-only folder", edit.first) << edit.second << "read-only";
    }
}

// A label edit whose save does not reach the file says why in a box, once the save
// queue has run it; the edit stays in memory and the file as it was.
void TestAppDevList::labelEditRefusedSaysWhy()
{
    QFETCH(int, column);
    QFETCH(QString, place);
    if (place == QLatin1String("read-only") && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only bind mount is made by root");
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    if (place == QLatin1String("bound")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than its reader takes")));
        QVERIFY(LabelSaveRefused::FillToTheBound(*m_net->registry));
    }
    m_net->registry->ChangeModelName(t0, QStringLiteral("NAS-1"));
    QVERIFY(SavesDone());
    const QString file = CModelInfo::LabelSettingFilePath();
    const QByteArray before = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());
    m_window->DispList(m_switches.first());
    m_dialogs.log.clear();
    {
        const LabelSaveRefused::CDisk disk(place);
        QVERIFY(disk.IsSet());
        if (column == 2) {
            QTest::mouseClick(Table()->cellWidget(RowOf(t0), 2)->findChild<QCheckBox *>("SnapshotCheckbox"),
                              Qt::LeftButton);
        } else {
            bool opened = false;
            AnswerPopup(&opened, [](CTableWidgetItemChangeDialog *popup) { TypeAndOk(popup, QStringLiteral("typed")); });
            emit Table()->cellDoubleClicked(RowOf(t0), column);
            QCoreApplication::processEvents();
            QVERIFY(opened);
        }
        QVERIFY(SavesDone());
    }
    QCOMPARE(m_dialogs.log, QStringList{QStringLiteral("box:%1:%2")
                                            .arg(int(QMessageBox::Warning))
                                            .arg(LabelSaveRefused::Refusal(place).userText())});
    const CModelLabelInfo kept = Label(t0);
    const QString edited = column == 4 ? kept.GetModelLabel()
        : column == 5                  ? kept.GetModelName()
        : column == 7                  ? kept.GetModelMaker()
                                       : (kept.GetSnapShotUse() ? QStringLiteral("on") : QStringLiteral("off"));
    QCOMPARE(edited, column == 2 ? QStringLiteral("off") : QStringLiteral("typed"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), before);
}

// The window's thread hands every label save over: an edit in the list makes no call
// on the label file's path there (a disk or mount that stalls would stall the window),
// and the file then holds the edit.
void TestAppDevList::labelEditsMakeNoFileCallOnTheWindowThread_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("label") << "label" << QByteArray("\"typed\"");
    QTest::newRow("model name") << "model name" << QByteArray("\"typed\"");
    QTest::newRow("maker") << "maker" << QByteArray("\"typed\"");
    QTest::newRow("power") << "power" << QByteArray("\"7.5\"");
    QTest::newRow("snapshot box") << "snapshot box" << QByteArray("\"NAS-1\", off, ");
}

void TestAppDevList::labelEditsMakeNoFileCallOnTheWindowThread()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, stored);
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeModelName(t0, QStringLiteral("NAS-1"));
    m_window->DispList(m_switches.first());
    QVERIFY(SavesDone());
    const QString file = CModelInfo::LabelSettingFilePath();
    QCheckBox *box = Table()->cellWidget(RowOf(t0), 2)->findChild<QCheckBox *>("SnapshotCheckbox");
    QVERIFY(box);

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    if (edit == QLatin1String("label"))
        m_window->UpdateLabel(t0, QStringLiteral("typed"));
    else if (edit == QLatin1String("model name"))
        m_window->UpdateModelName(t0, QStringLiteral("typed"));
    else if (edit == QLatin1String("maker"))
        m_window->UpdateMaker(t0, QStringLiteral("typed"));
    else if (edit == QLatin1String("power"))
        m_window->UpdatePowerConsumption(t0, QStringLiteral("7.5"));
    else
        emit box->clicked();
    QCoreApplication::processEvents();
    QStringList calls = trace.Stop();
    calls = calls.filter(QStringLiteral("label_setting"));
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    // Written on the save queue's worker all the same.
    QVERIFY(SavesDone());
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray row;
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line.startsWith(t0.toHex()))
            row = line;
    }
    QVERIFY2(row.contains(stored), row.constData());
}

void TestAppDevList::configApplyStampRefusedIsLogged_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("a file at its reader's row bound") << "bound";
    QTest::newRow("a full disk") << "full";
    QTest::newRow("a read-only folder") << "read-only";
}

// The stamp of a CONFIG applied to an agent is no edit of the user's: a file that does
// not take it is logged, with no box; the stamp stays in memory.
void TestAppDevList::configApplyStampRefusedIsLogged()
{
    QFETCH(QString, place);
    if (place == QLatin1String("read-only") && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only bind mount is made by root");
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    if (place == QLatin1String("bound")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than its reader takes")));
        QVERIFY(LabelSaveRefused::FillToTheBound(*m_net->registry));
    }
    m_net->registry->ChangeModelName(t0, QStringLiteral("NAS-1"));
    QVERIFY(SavesDone());
    m_dialogs.log.clear();
    {
        const LabelSaveRefused::CDisk disk(place);
        QVERIFY(disk.IsSet());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not recorded in the label file: ")
                                                              + QRegularExpression::escape(
                                                                  LabelSaveRefused::Refusal(place).userText())));
        // Asked as the CONFIG dialogs ask it (the window answers them through a private base).
        IQvzAgentDialogsHost &host = (IQvzAgentDialogsHost &)(*m_window);
        host.ChangeConfigApplyInfo(t0, QStringLiteral("2024/05/06 07:08:09"), QStringLiteral("/home/u/a.conf"));
        QVERIFY(SavesDone());
    }
    QCOMPARE(m_dialogs.log, QStringList());
    QCOMPARE(Label(t0).GetConfigApplyTime(), QStringLiteral("2024/05/06 07:08:09"));
    QCOMPARE(Label(t0).GetConfigApplyFile(), QStringLiteral("/home/u/a.conf"));
}

// The popup offers the icons of the folder next to the executable, the device's
// own pre-selected, then the built-in one; the choice is stored by file name, also
// for a terminal that had no label entry yet.
void TestAppDevList::iconEditStoresTheFileName_data()
{
    QTest::addColumn<bool>("labelEntry");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("choice");
    QTest::newRow("built-in icon for a terminal with a label entry") << true << "A02_speaker.png" << "others.png";
    QTest::newRow("folder icon for a terminal without a label entry") << false << "" << "A03_mixer.png";
}

void TestAppDevList::iconEditStoresTheFileName()
{
    QFETCH(bool, labelEntry);
    QFETCH(QString, current);
    QFETCH(QString, choice);
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    if (labelEntry) {
        m_net->registry->ChangeModelName(t0, QStringLiteral("NAS-1"));
        m_net->registry->ChangeModelIcon(t0, current);
    }
    QCOMPARE(Label(t0).GetMacAddr().isEmpty(), !labelEntry);
    m_window->DispList(m_switches.first());
    bool opened = false;
    QStringList offered;
    QString preselected;
    bool black = false;
    AnswerPopup(&opened, [&](CTableWidgetItemChangeDialog *popup) {
        QComboBox *box = popup->form().comboBox;
        for (int i = 0; i < box->count(); ++i)
            offered.append(QFileInfo(box->itemData(i).toString()).fileName());
        preselected = QFileInfo(box->currentData().toString()).fileName();
        black = !box->styleSheet().isEmpty();
        box->setCurrentIndex(offered.lastIndexOf(choice));
        popup->form().OK->click();
    });
    emit Table()->cellDoubleClicked(RowOf(t0), 3);
    QVERIFY(opened);
    QCOMPARE(offered, (QStringList{"A00_default.png", "A01_computer.png", "A02_speaker.png", "A03_mixer.png",
                                   "A04_camera.png", "A05_printer.png", "others.png"}));
    // Without an icon of its own the first entry is current.
    QCOMPARE(preselected, labelEntry ? current : offered.first());
    QVERIFY(black);
    QCOMPARE(Label(t0).GetModelIconFile(), choice);
    QCOMPARE(Table()->item(RowOf(t0), 3)->data(kRoleSortKey).toString(), choice);
}

// A plain terminal's kind cell shows its picture from the icon folder next to the
// executable, whatever the working directory: the default one, or the user's choice.
void TestAppDevList::terminalKindShowsItsPicture()
{
    Build({2});
    const QByteArray t0 = MacOf(0x7e, 0);
    const QByteArray t1 = MacOf(0x7e, 1);
    m_net->registry->ChangeModelName(t1, QStringLiteral("PC-1"));
    m_net->registry->ChangeModelIcon(t1, QStringLiteral("A01_computer.png"));
    const QString cwd = QDir::currentPath();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    m_window->DispList(m_switches.first());
    QVERIFY(QDir::setCurrent(cwd));

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/icon/");
    const auto shown = [this](const QByteArray &mac) {
        auto *label = qobject_cast<QLabel *>(Table()->cellWidget(RowOf(mac), 3));
        return label ? label->pixmap(Qt::ReturnByValue).toImage() : QImage();
    };
    const QImage expected0(folder + QStringLiteral("A00_default.png"));
    const QImage expected1(folder + QStringLiteral("A01_computer.png"));
    QVERIFY(!expected0.isNull() && !expected1.isNull());
    QVERIFY(expected0 != expected1);
    QCOMPARE(shown(t0).convertToFormat(QImage::Format_ARGB32), expected0.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(shown(t1).convertToFormat(QImage::Format_ARGB32), expected1.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(Table()->item(RowOf(t1), 3)->data(kRoleSortKey).toString(), QStringLiteral("A01_computer.png"));
}

// The kind cell takes the user's picture from the icon folder through the one picture
// reader: a picture over its bounds shows as none and is never decoded.
void TestAppDevList::terminalKindPictureBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    for (const PictureFixtures::Case &c : PictureFixtures::Cases())
        QTest::newRow(c.name) << c.bytes << c.shown;
}

void TestAppDevList::terminalKindPictureBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    // The folder next to the executable is the only one read: the picture stays there
    // for this test alone, under a name of this process.
    const QString name = QStringLiteral("zz_bound_%1.png").arg(QCoreApplication::applicationPid());
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/icon/") + name;
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{path};
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();

    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeModelName(t0, QStringLiteral("PC-0"));
    m_net->registry->ChangeModelIcon(t0, name);
    const long peakBefore = PictureFixtures::PeakResidentKb();
    DrawLearned(m_switches.first());
    auto *label = qobject_cast<QLabel *>(Table()->cellWidget(RowOf(t0), 3));
    QVERIFY(label);
    const QPixmap picture = label->pixmap(Qt::ReturnByValue);
    QCOMPARE(picture.isNull(), !shown.isValid());
    // Decoded at the size the cell shows: a larger picture fitted within it.
    const QSize cell(kQvzIconPictureWidth, kQvzIconPictureHeight);
    if (shown.isValid())
        QCOMPARE(picture.size(), shown.boundedTo(cell) == shown
                                     ? shown
                                     : shown.scaled(cell, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QCOMPARE(Table()->item(RowOf(t0), 3)->data(kRoleSortKey).toString(), name);
    // A 16,000 x 16,000 grey picture takes 250 MB decoded.
    QVERIFY2(PictureFixtures::PeakResidentKb() - peakBefore < 128 * 1024,
             qPrintable(QStringLiteral("grew by %1 kB").arg(PictureFixtures::PeakResidentKb() - peakBefore)));
}

// The label file names a terminal's picture, and what stands under that name in the
// icon folder is a FIFO (or a link to one): the list is drawn at once and nothing waits
// on the FIFO. The folder's list of pictures leaves a FIFO out (the kind cell shows the
// default picture); a link to one is in it, and is refused where it is read.
void TestAppDevList::terminalKindPictureNotRegularNeverWaits_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a FIFO") << false;
    QTest::newRow("a link to a FIFO") << true;
}

void TestAppDevList::terminalKindPictureNotRegularNeverWaits()
{
    QFETCH(bool, link);
    const CIconFolderFifo icon(link);
    QVERIFY(icon.Made());
    const QString fifo = icon.Fifo();
    const QString name = icon.Name();

    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeModelName(t0, QStringLiteral("PC-0"));
    m_net->registry->ChangeModelIcon(t0, name);
    if (link) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^picture .*zz_fifo.*\\.png not shown: no regular file$")));
    }
    CFifoWatchdog watchdog(fifo);
    DrawLearned(m_switches.first());
    const bool waited = watchdog.Stop();
    QVERIFY2(!waited, "a FIFO was waited on");
    auto *label = qobject_cast<QLabel *>(Table()->cellWidget(RowOf(t0), 3));
    QVERIFY(label);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).isNull(), link);
}

// The kind cell's picture is read once for each version of its file, however often the
// list is drawn again (as it is while a device is selected); a changed file is read
// again and shows as it is now.
void TestAppDevList::iconReadOnceAcrossRedraws()
{
    const QString name = QStringLiteral("zz_once_%1.png").arg(QCoreApplication::applicationPid());
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/icon/") + name;
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{path};
    const auto write = [&path](const QColor &colour, const QDateTime &modified) {
        QImage image(QSize(16, 16), QImage::Format_ARGB32);
        image.fill(colour);
        const QByteArray bytes = PictureFixtures::Encoded(image, "PNG");
        // Whole, by a rename: the picture cache's worker may look at it meanwhile.
        QFile file(path + QStringLiteral(".new"));
        const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
            && file.setFileTime(modified, QFileDevice::FileModificationTime);
        file.close();
        return written
            && std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) == 0;
    };
    const QDateTime first = QDateTime::currentDateTime().addSecs(-100);
    QVERIFY(write(Qt::red, first));

    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeModelName(t0, QStringLiteral("PC-0"));
    m_net->registry->ChangeModelIcon(t0, name);
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    QVERIFY(pictures);
    // Its own reads: the switch's and the other pictures the list shows are read as the
    // list first meets them, which earlier cases may or may not have done.
    const int before = pictures->Reads(path);
    const auto shownColour = [this, &t0]() {
        auto *label = qobject_cast<QLabel *>(Table()->cellWidget(RowOf(t0), 3));
        return label ? label->pixmap(Qt::ReturnByValue).toImage().pixel(0, 0) : QRgb(0);
    };
    DrawLearned(m_switches.first());
    for (int i = 0; i < 20; ++i)
        m_window->DispList(m_switches.first());
    QCOMPARE(shownColour(), QColor(Qt::red).rgb());
    QCOMPARE(pictures->Reads(path) - before, 1);

    // The same bytes' length, a new time: read again, and shown.
    QVERIFY(write(Qt::blue, first.addSecs(50)));
    // Looked at again every hundredth of its interval from here.
    QvzTiming::SetScalePercent(1);
    QTRY_VERIFY_WITH_TIMEOUT((DrawLearned(m_switches.first()), shownColour() == QColor(Qt::blue).rgb()), 30000);
    QvzTiming::SetScalePercent(100);
    for (int i = 0; i < 20; ++i)
        m_window->DispList(m_switches.first());
    QCOMPARE(shownColour(), QColor(Qt::blue).rgb());
    QCOMPARE(pictures->Reads(path) - before, 2);
}

// Ten ordinary 2048 x 2048 pictures as terminals' icons, the list drawn again every
// 50 ms as while a device is selected: the window keeps answering. Each picture is
// decoded once, off the GUI thread, and shows fitted in its cell once it is there.
// What is measured is the round trip of an event posted to the GUI thread; the bound
// shows a hang (seconds a redraw when the pictures were decoded in it), not speed.
void TestAppDevList::tenLargeIconsKeepTheWindowAnswering()
{
    QImage image = PictureFixtures::NoisyImage(QSize(2048, 2048), 3);
    const QByteArray bytes = PictureFixtures::Encoded(image, "PNG");
    QStringList paths;
    struct Remove {
        QStringList *paths;
        ~Remove()
        {
            for (const QString &path : *paths)
                QFile::remove(path);
        }
    } remove{&paths};
    Build({10});
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("zz_large_%1_%2.png").arg(QCoreApplication::applicationPid()).arg(i);
        paths.append(QCoreApplication::applicationDirPath() + QStringLiteral("/icon/") + name);
        QFile file(paths.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        const QByteArray t = MacOf(0x7e, i);
        m_net->registry->ChangeModelName(t, QStringLiteral("PC-%1").arg(i));
        m_net->registry->ChangeModelIcon(t, name);
    }
    const auto shownCount = [this]() {
        int shown = 0;
        for (int i = 0; i < 10; ++i) {
            auto *label = qobject_cast<QLabel *>(Table()->cellWidget(RowOf(MacOf(0x7e, i)), 3));
            shown += label && label->pixmap(Qt::ReturnByValue).size() == QSize(32, 32);
        }
        return shown;
    };

    QTimer redraw;
    redraw.setInterval(50);
    connect(&redraw, &QTimer::timeout, this, [this] { m_window->DispList(m_switches.first()); });
    // The answers while the list is drawn again and again, for at least `ms` and on
    // until `done` says so: sorted.
    const auto answers = [&redraw](qint64 ms, const std::function<bool()> &done) {
        QElapsedTimer clock;
        clock.start();
        QVector<qint64> times;
        redraw.start();
        while (clock.elapsed() < ms || (!done() && clock.elapsed() < 120000)) {
            QEventLoop loop;
            QElapsedTimer posted;
            posted.start();
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
            loop.exec();
            times.append(posted.elapsed());
        }
        redraw.stop();
        std::sort(times.begin(), times.end());
        return times;
    };
    const auto p99 = [](const QVector<qint64> &times) { return times.at(int(times.size() * 99 / 100)); };
    // What a redraw of these ten rows costs on this machine now, with the default icon.
    for (int i = 0; i < 10; ++i)
        m_net->registry->ChangeModelIcon(MacOf(0x7e, i), QStringLiteral("A00_default.png"));
    const QVector<qint64> plain = answers(1000, [] { return true; });
    for (int i = 0; i < 10; ++i)
        m_net->registry->ChangeModelIcon(MacOf(0x7e, i), QFileInfo(paths.at(i)).fileName());
    const QVector<qint64> large = answers(2000, [&shownCount] { return shownCount() == 10; });
    qInfo("GUI thread answers, ten 2048 x 2048 icons: %d, p99 %lld ms, the longest %lld ms; default icons: %d, p99 "
          "%lld ms, the longest %lld ms",
          int(large.size()), static_cast<long long>(p99(large)), static_cast<long long>(large.last()),
          int(plain.size()), static_cast<long long>(p99(plain)), static_cast<long long>(plain.last()));
    // A redraw that decodes the ten pictures on this thread takes each picture's decode
    // more, seconds in this build (ten 2048 x 2048 decodes); a stall of a busy machine
    // is not one.
    const qint64 bound = 4000 + 2 * plain.last();
    QVERIFY2(large.last() < bound,
             qPrintable(QStringLiteral("an answer took %1 ms, more than %2 ms").arg(large.last()).arg(bound)));
    QCOMPARE(shownCount(), 10);
}

void TestAppDevList::cancelStoresNothing()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeModelPowerConsumption(t0, true, 7.5);
    m_window->DispList(m_switches.first());
    bool opened = false;
    QString initial;
    AnswerPopup(&opened, [&](CTableWidgetItemChangeDialog *popup) {
        initial = popup->form().lineEdit->text();
        popup->form().lineEdit->setText(QStringLiteral("80"));
        popup->form().Cancel->click();
    });
    emit Table()->cellDoubleClicked(RowOf(t0), 8);
    QVERIFY(opened);
    QCOMPARE(initial, QStringLiteral("7.5"));
    QCOMPARE(Label(t0).GetPowerConsumption(), 7.5);
    QCOMPARE(Table()->rowCount(), 2);
    QCOMPARE(Table()->selectionMode(), QAbstractItemView::NoSelection);
}

void TestAppDevList::editTitles()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_window->DispList(m_switches.first());
    const QString macText = QVZCMN_ConvertMacAddr(t0).toUpper();
    QStringList titles;
    const auto titleOf = [&](int column) {
        bool opened = false;
        AnswerPopup(&opened, [&](CTableWidgetItemChangeDialog *popup) {
            titles.append(popup->windowTitle());
            popup->form().Cancel->click();
        });
        emit Table()->cellDoubleClicked(RowOf(t0), column);
    };
    titleOf(6);
    m_net->registry->ChangeModelName(t0, QStringLiteral("NAS-1"));
    titleOf(4);
    m_net->registry->ChangeModelLabel(t0, QStringLiteral("backup"));
    titleOf(7);
    QCOMPARE(titles, (QStringList{"コメントの変更-[" + macText + " ]", "機器ラベルの変更-[NAS-1 (" + macText + ")]",
                                  "メーカーの変更-[NAS-1 (backup)]"}));
}

void TestAppDevList::editsCreateTheMissingLabelEntry_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("label") << 0;
    QTest::newRow("maker") << 1;
    QTest::newRow("model name") << 2;
}

void TestAppDevList::editsCreateTheMissingLabelEntry()
{
    QFETCH(int, what);
    Build({0});
    const QByteArray stranger = QByteArray::fromHex("0200000a0b0c");
    QVERIFY(Label(stranger).GetMacAddr().isEmpty());
    if (what == 0)
        m_window->UpdateLabel(stranger, QStringLiteral("printer"));
    else if (what == 1)
        m_window->UpdateMaker(stranger, QStringLiteral("printer"));
    else
        m_window->UpdateModelName(stranger, QStringLiteral("printer"));
    const CModelLabelInfo label = Label(stranger);
    QCOMPARE(label.GetMacAddr(), stranger);
    QCOMPARE(what == 0 ? label.GetModelLabel() : what == 1 ? label.GetModelMaker() : label.GetModelName(),
             QStringLiteral("printer"));
    // An empty MAC stores nothing.
    m_window->UpdateLabel(QByteArray(), QStringLiteral("x"));
    m_window->UpdatePowerConsumption(QByteArray(), QStringLiteral("5"));
    CModelLabelInfo none;
    m_net->registry->GetModelLabelInfo(QByteArray(), none);
    QVERIFY(none.GetMacAddr().isEmpty());
}

void TestAppDevList::powerEdits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<double>("watts");
    QTest::newRow("12.345") << "12.345" << true << 12.3;
    QTest::newRow("12.39") << "12.39" << true << 12.3;
    QTest::newRow("-5") << "-5" << true << 0.0;
    QTest::newRow("120") << "120" << true << 90.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("1,5") << "1,5" << false << 0.0;
    QTest::newRow("12.3x") << "12.3x" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
}

void TestAppDevList::powerEdits()
{
    QFETCH(QString, text);
    QFETCH(bool, entered);
    QFETCH(double, watts);
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeModelPowerConsumption(t0, true, 50.0);
    m_window->UpdatePowerConsumption(t0, text);
    QCOMPARE(Label(t0).GetPowerInputted(), entered);
    if (entered)
        QCOMPARE(Label(t0).GetPowerConsumption(), watts);
    m_window->DispList(m_switches.first());
    QCOMPARE(Text(t0, 8), entered ? QString::number(watts, 'f', 1) : QString());
}

void TestAppDevList::labelEditRenamesTreeAndReferenceNode()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    QTreeWidget *tree = m_window->Form().treeWidget;
    auto *item = new QTreeWidgetItem(tree->topLevelItem(0));
    item->setData(0, kRoleDeviceMac, t0);
    item->setText(0, QStringLiteral("old"));
    QComboBox *box = m_window->Form().comboBoxReferenceNode;
    const int first = box->count();
    box->addItem(QStringLiteral("other"), QByteArray::fromHex("0200000a0b0c"));
    box->addItem(QStringLiteral("old"), t0);

    m_window->UpdateLabel(t0, QString(200, QLatin1Char('p')));
    const QString text = m_net->registry->GetTreeLabel(t0);
    QVERIFY(text.contains(QString(128, QLatin1Char('p')) + QLatin1Char(')')));
    QCOMPARE(item->text(0), text);
    QCOMPARE(box->itemText(first + 1), text);
    QCOMPARE(box->itemText(first), QStringLiteral("other"));

    // The same label again renames nothing and writes no file.
    const QString file = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) + QStringLiteral("/label_setting.nml");
    QVERIFY(SavesDone());
    QVERIFY(QFile::remove(file));
    item->setText(0, QStringLiteral("kept"));
    m_window->UpdateLabel(t0, QString(200, QLatin1Char('p')));
    QCOMPARE(item->text(0), QStringLiteral("kept"));
    QVERIFY(SavesDone());
    QVERIFY(!QFile::exists(file));
}

void TestAppDevList::commentWithoutSnapshotCreatesTheFile()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    const QString file = m_net->snapshot->SnapshotFilePath();
    QVERIFY(!QFile::exists(file));
    m_window->UpdateComment(t0, QStringLiteral("rack 3"));
    QVERIFY(SnapshotSettled());
    m_window->DispList(m_switches.first());
    QCOMPARE(Text(t0, 6), QStringLiteral("rack 3"));

    // The comment survives a restart: the file is made with an empty connection list,
    // which the comparison takes as no snapshot in use.
    {
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray content = saved.readAll();
        QVERIFY(content.contains("[CONNECTION]"));
        QVERIFY(content.contains("\"rack 3\""));
    }
    QCOMPARE(m_net->snapshot->ReadSnapshotFile(), 0u);
    QVERIFY(m_net->snapshot->GetSnapConnectInfoList().isEmpty());

    // With a snapshot read from the file, a comment is written at once.
    QCOMPARE(m_net->snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    QCOMPARE(m_net->snapshot->ReadSnapshotFile(), 0u);
    m_window->UpdateComment(t0, QStringLiteral("rack 4"));
    QVERIFY(SnapshotSettled());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("\"rack 4\""));
}

void TestAppDevList::keys()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_window->DispList(m_switches.first());
    const int row = RowOf(t0);

    // F2 on the label cell opens the same popup as a double-click.
    bool opened = false;
    AnswerPopup(&opened, [](CTableWidgetItemChangeDialog *popup) { TypeAndOk(popup, QStringLiteral("nas")); });
    Table()->setCurrentCell(row, 4);
    QTest::keyClick(Table(), Qt::Key_F2);
    QVERIFY(opened);
    QCOMPARE(Label(t0).GetModelLabel(), QStringLiteral("nas"));

    // Consumed or not, by the filter's own answer.
    const auto consumed = [this](int column, Qt::Key key) {
        Table()->setCurrentCell(RowOf(MacOf(0x7e, 0)), column);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        return m_window->eventFilter_tablewidget(Table(), &press);
    };
    bool none = false;
    AnswerPopup(&none, [](CTableWidgetItemChangeDialog *popup) { popup->form().Cancel->click(); });
    QVERIFY(consumed(0, Qt::Key_F2));
    QCoreApplication::processEvents();
    QVERIFY(!none);
    QVERIFY(!consumed(4, Qt::Key_Return));
    QVERIFY(!consumed(11, Qt::Key_Space)); // no box there
    QVERIFY(!consumed(4, Qt::Key_A));

    // Space on the snapshot column works its box.
    QVERIFY(consumed(2, Qt::Key_Space));
    QVERIFY(!Label(t0).GetSnapShotUse());
    QVERIFY(consumed(2, Qt::Key_Return));
    QVERIFY(Label(t0).GetSnapShotUse());
}

void TestAppDevList::agentListEdits()
{
    Build({0, 0});
    const QByteArray agent = m_switches.at(1);
    QTableWidget *agents = m_window->Form().tableWidget_Slaves;
    m_window->UpdateSlaveList();
    // The agent's row, found again after each edit's redraw.
    const auto agentRow = [agents, &agent] {
        for (int row = 0; row < agents->rowCount(); ++row) {
            if (agents->item(row, 7) && agents->item(row, 7)->text() == QVZCMN_ConvertMACAddress4Display(agent))
                return row;
        }
        return -1;
    };
    QVERIFY(agentRow() >= 0);
    bool opened = false;
    QString title;
    AnswerPopup(&opened, [&](CTableWidgetItemChangeDialog *popup) {
        title = popup->windowTitle();
        TypeAndOk(popup, QStringLiteral("core"));
    });
    emit agents->cellDoubleClicked(agentRow(), 4);
    QVERIFY(opened);
    QCOMPARE(Label(agent).GetModelLabel(), QStringLiteral("core"));
    // The redraw after the edit shows it.
    QCOMPARE(agents->item(agentRow(), 4)->text(), QStringLiteral("core"));
    QVERIFY(title.startsWith(QStringLiteral("機器ラベルの変更-[")));

    AnswerPopup(&opened, [](CTableWidgetItemChangeDialog *popup) { TypeAndOk(popup, QStringLiteral("rack 1")); });
    emit agents->cellDoubleClicked(agentRow(), 12);
    QVERIFY(opened);
    CModelCommentInfo comment;
    m_net->snapshot->GetModelCommentInfo(agent, comment);
    QCOMPARE(comment.GetModelComment(), QStringLiteral("rack 1"));

    // Other columns open nothing; F2 opens the current cell's popup.
    AnswerPopup(&opened, [](CTableWidgetItemChangeDialog *popup) { popup->form().Cancel->click(); });
    emit agents->cellDoubleClicked(agentRow(), 2);
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    AnswerPopup(&opened, [](CTableWidgetItemChangeDialog *popup) { popup->form().Cancel->click(); });
    agents->setCurrentCell(agentRow(), 4);
    QTest::keyClick(agents, Qt::Key_F2);
    QVERIFY(opened);
}

void TestAppDevList::keepAliveAndPauseCells()
{
    Build({4, 0});
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    for (int t = 0; t < 3; ++t)
        m_net->registry->SetModelDataIpAddr(MacOf(0x7e, t), QStringLiteral("192.168.0.%1").arg(20 + t));
    m_net->registry->SetModelDataIpAddr(m_switches.at(1), QStringLiteral("192.168.0.2"));
    m_window->DispList(m_switches.first());
    QVERIFY(!Table()->isColumnHidden(11));
    QVERIFY(!Table()->isColumnHidden(12));

    const auto box = [this](const QByteArray &mac, int column, const char *name) {
        QWidget *cell = Table()->cellWidget(RowOf(mac), column);
        return cell ? cell->findChild<QCheckBox *>(QLatin1String(name)) : nullptr;
    };
    const auto key = [this](const QByteArray &mac, int column) {
        return Table()->item(RowOf(mac), column)->data(kRoleSortKey).toInt();
    };
    for (int t = 0; t < 4; ++t) {
        const QByteArray mac = MacOf(0x7e, t);
        const bool address = t < 3;
        const bool pause = address && catalogue->isEnablePoePausePort(m_model, 3 + t);
        QCOMPARE(box(mac, 11, "ConfirmExistCheckbox") != nullptr, address);
        QCOMPARE(key(mac, 11), address ? 1 : 0);
        QCOMPARE(box(mac, 12, "AutoExecCheckbox") != nullptr, pause);
        QCOMPARE(key(mac, 12), pause ? int(AUTO_PAUSE_POE_UNCHECKED_DISABLED) : 0);
    }
    // A managed switch may be watched but never paused.
    QVERIFY(box(m_switches.at(1), 11, "ConfirmExistCheckbox"));
    QVERIFY(!box(m_switches.at(1), 12, "AutoExecCheckbox"));
    QCOMPARE(key(m_switches.at(1), 12), 0);

    // The user's switch by key: Space on the keep-alive cell watches the terminal.
    const QByteArray t0 = MacOf(0x7e, 0);
    Table()->setCurrentCell(RowOf(t0), 11);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QVERIFY(m_window->eventFilter_tablewidget(Table(), &space));
    QVERIFY(Label(t0).GetConfirmExist());
    int watching = 0;
    for (const _PingThreadInfo *entry : qAsConst(m_window->PingThreadInfoList))
        watching += entry->MacAddr == t0 && entry->ParentMacAddr == m_switches.first() && !entry->StopRequested;
    QCOMPARE(watching, 1);
}

void TestAppDevList::keepAliveFollowsTheLabel()
{
    Build({2});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->SetModelDataIpAddr(t0, QStringLiteral("192.168.0.20"));
    m_window->DispList(m_switches.first());
    QVERIFY(m_window->PingThreadInfoList.isEmpty());

    // The label wants the terminal watched while the registry has its port unwatched:
    // the rebuild starts its ping, whose address the row then shows.
    m_net->registry->ChangeConfirmExist(t0, true);
    m_window->DispList(m_switches.first());
    QCOMPARE(m_window->PingThreadInfoList.size(), 1);
    QCOMPARE(m_window->PingThreadInfoList.first()->MacAddr, t0);
    m_net->registry->SetModelDataIpAddr(t0, QStringLiteral("192.168.0.99"));
    m_window->DispList(m_switches.first());
    QCOMPARE(Table()->item(RowOf(t0), 9)->data(kRoleSortKey).toString(), QStringLiteral("192.168.0.20"));
    QCOMPARE(m_window->PingThreadInfoList.size(), 1);

    // And the other way round: a cleared label stops it.
    m_net->registry->ChangeConfirmExist(t0, false);
    m_window->DispList(m_switches.first());
    QVERIFY(m_window->PingThreadInfoList.first()->StopRequested);
}

void TestAppDevList::longListMakesCellsNearTheView()
{
    Build({80});
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->DispList(m_switches.first());
    const int last = Table()->rowCount() - 1;
    QCOMPARE(last, 80);
    // Every row has its items; the cell widgets come with the rows near the view.
    QVERIFY(Table()->item(last, 9));
    QVERIFY(Table()->cellWidget(0, 9));
    QVERIFY(!Table()->cellWidget(last, 9));
    Table()->scrollToBottom();
    QVERIFY(Table()->cellWidget(last, 9));
    QVERIFY(Table()->cellWidget(last, 2)->findChild<QCheckBox *>("SnapshotCheckbox"));
    // A sort brings other rows to the top: they get theirs too.
    Table()->scrollToTop();
    Table()->sortItems(10, Qt::DescendingOrder);
    QVERIFY(Table()->cellWidget(0, 9));
    QVERIFY(Table()->cellWidget(1, 3));
}

// With the English translation loaded the list's own texts have no Japanese left:
// headers, VLAN texts, the browser menu and the URL warning.
void TestAppDevList::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QCoreApplication::applicationDirPath() + QStringLiteral("/Meshlook_en.qm")));
    QCoreApplication::installTranslator(&english);
    const auto japanese = [](const QString &text) {
        for (const QChar c : text) {
            if (c.unicode() >= 0x3000)
                return true;
        }
        return false;
    };
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->SetModelDataIpAddr(t0, QStringLiteral("192.168.0.20"));
    m_net->registry->ChangeAccessBrowseUrl(t0, QStringLiteral("file:///<IP_ADDR>"));
    m_window->DispList(m_switches.first());
    QStringList texts;
    for (int column = 0; column < Table()->columnCount(); ++column)
        texts.append(Table()->horizontalHeaderItem(column)->text());
    auto *button = Table()->cellWidget(RowOf(t0), 9)->findChild<QToolButton *>();
    QVERIFY(button);
    for (const QAction *action : button->menu()->actions())
        texts.append(action->text());
    for (qint32 id : {-1, -2})
        texts.append(QvzVlanText({CModelVlanPortInfo(id, VLAN_PORT_KIND_ACCESS)}));
    texts.append(QvzVlanText({CModelVlanPortInfo(1, VLAN_PORT_KIND_ACCESS), CModelVlanPortInfo(2, VLAN_PORT_KIND_ACCESS)}));
    button->click();
    texts.append(m_dialogs.log);

    // As the user sees it: the longest address whole beside its browser button.
    m_net->registry->SetModelDataIpAddr(t0, QStringLiteral("192.168.100.200"));
    m_window->resize(1400, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->DispList(m_switches.first());
    QCoreApplication::processEvents();
    QLabel *address = Table()->cellWidget(RowOf(t0), 9)->findChild<QLabel *>();
    QVERIFY(address);
    QCOMPARE(address->text(), QStringLiteral("192.168.100.200"));
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    Table()->scrollToItem(Table()->item(RowOf(t0), 9), QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    QVERIFY(Table()->grab().save(folder + QStringLiteral("/devlist_english_address.png")));
    QVERIFY2(address->width() >= address->fontMetrics().horizontalAdvance(address->text()),
             qPrintable(QStringLiteral("%1 < %2").arg(address->width()).arg(
                 address->fontMetrics().horizontalAdvance(address->text()))));
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(texts.first(), QStringLiteral("Port"));
    for (const QString &text : qAsConst(texts))
        QVERIFY2(!japanese(text), qPrintable(text));
}

// F5 asks the registry to read the selected device again (its update time is set
// anew); with nothing selected, or another key, nothing is asked.
void TestAppDevList::f5RefreshesTheSelectedDevice_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("F5 with the switch selected") << true << int(Qt::Key_F5) << true;
    QTest::newRow("F5 with nothing selected") << false << int(Qt::Key_F5) << false;
    QTest::newRow("F6 with the switch selected") << true << int(Qt::Key_F6) << false;
}

void TestAppDevList::f5RefreshesTheSelectedDevice()
{
    QFETCH(bool, selected);
    QFETCH(int, key);
    QFETCH(bool, refreshed);
    Build({1});
    const QByteArray s = m_switches.first();
    m_net->host.Select(s);
    if (!selected)
        m_window->DispNoSelectTree();
    const auto updated = [this, s] {
        CModelDataInfo record;
        m_net->registry->GetModelDataInfo(s, record);
        return record.GetUpdateTime();
    };
    // The switch's common information is read in the background: at once after the
    // network changed, then the selected device's at every status interval. The first
    // read fills the record and moves its time; a later one finds nothing new. Only
    // the key may move the time read below.
    const auto read = [this, s] {
        CModelDetailInfo detail;
        m_net->registry->GetModelDetailInfo(s, detail);
        return !detail.GetFirmwareRevision().isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(read(), 20000);
    const auto reads = [this, s] { return m_net->facade.macsOf(QStringLiteral("GetSystemName")).count(s); };
    const QDateTime before = updated();
    const int readsBefore = reads();
    // A refresh now must give a later time than the one read.
    QTRY_VERIFY(QDateTime::currentDateTime() > before || !before.isValid());
    // A whole background read after the time was read (the second to begin began
    // after the first had ended) is no refresh.
    QTRY_VERIFY_WITH_TIMEOUT(reads() >= readsBefore + 2, 20000);
    QTest::keyClick(m_window.get(), Qt::Key(key));
    QCOMPARE(updated() != before, refreshed);
}

// The time the shown device was read, in the locale's long format (with seconds).
void TestAppDevList::acquisitionTimeInTheLongFormat()
{
    Build({1});
    const QByteArray s = m_switches.first();
    m_net->registry->SetModelUpdateTime(s);
    CModelDataInfo record;
    m_net->registry->GetModelDataInfo(s, record);
    QVERIFY(record.GetUpdateTime().isValid());
    m_window->DispConnectDevice(s);
    const QString shown = m_window->Form().labelGetDateTime->text();
    QCOMPARE(shown, QLocale::system().toString(record.GetUpdateTime(), QLocale::LongFormat));
    QVERIFY2(shown != QLocale::system().toString(record.GetUpdateTime(), QLocale::ShortFormat), qPrintable(shown));
}

// The notification list names devices by their labels: a label edited while the
// list is open shows in it at once.
void TestAppDevList::labelEditRefillsTheOpenNotificationList()
{
    Build({1});
    const QByteArray s = m_switches.first();
    m_net->network->RegistNetworkCautionInfoListCmn(s, ENetworkEventNum::StackLinkDownNotice, 3, 0, 0);
    Ui::QVZmonitorClass &ui = m_window->Form();
    ui.pushButtonNotify->click();
    QVERIFY(ui.pushButtonNotify->isChecked());
    QTableWidget *messages = m_window->findChild<QTableWidget *>(QStringLiteral("tableWidgetMessage"));
    QVERIFY(messages);
    const auto texts = [messages] {
        QStringList rows;
        for (int row = 0; row < messages->rowCount(); ++row)
            rows.append(messages->item(row, 1) ? messages->item(row, 1)->text() : QString());
        return rows;
    };
    CNetworkEventStore::CautionList cautions;
    m_net->network->EventStore().GetNetowrkCautionInfo(cautions);
    QCOMPARE(cautions.size(), 1);
    QCOMPARE(texts().size(), 1);
    QVERIFY(!texts().first().contains(QStringLiteral("core-7")));
    m_window->UpdateLabel(s, QStringLiteral("core-7"));
    QCOMPARE(texts().size(), 1);
    QVERIFY2(texts().first().contains(QStringLiteral("core-7")), qPrintable(texts().first()));
}

// A click on a keep-alive box makes its cell the current one, as a keyboard user
// would find it again after the redraw.
void TestAppDevList::keepAliveToggleMakesItsCellCurrent()
{
    Build({2});
    const QByteArray t1 = MacOf(0x7e, 1);
    m_net->registry->SetModelDataIpAddr(t1, QStringLiteral("192.168.0.21"));
    m_window->DispList(m_switches.first());
    QCOMPARE(Table()->currentRow(), -1);
    QCheckBox *box = Table()->cellWidget(RowOf(t1), 11)->findChild<QCheckBox *>("ConfirmExistCheckbox");
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(Label(t1).GetConfirmExist());
    QCOMPARE(Table()->currentRow(), RowOf(t1));
    QCOMPARE(Table()->currentColumn(), 11);
}

// While a snapshot is being taken the close asks first; an answer other than Yes
// cancels the snapshot and keeps the window open. Without one it asks nothing.
void TestAppDevList::closingDuringASnapshotSave_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("snapshot being taken: asked, window kept") << true;
    QTest::newRow("no snapshot being taken: closed without a question") << false;
}

void TestAppDevList::closingDuringASnapshotSave()
{
    QFETCH(bool, saving);
    Build({1});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The snapshot's read of the switches waits at its first request until let go.
    QSemaphore entered;
    QSemaphore go;
    m_net->facade.SetOnCall([&entered, &go](const QString &) {
        entered.release();
        go.acquire();
    });
    if (saving) {
        QCOMPARE(m_net->snapshot->NotifySnapShotSaveRequest(true), 0);
        QVERIFY(entered.tryAcquire(1, 30000));
        QVERIFY(m_net->snapshot->GetSnapshotStatus());
    }
    m_dialogs.log.clear();
    const CQvzEndsWithClosing end(m_window.get());
    const bool closed = m_window->close();
    m_net->facade.SetOnCall(nullptr);
    go.release(1000);
    const QString question = QStringLiteral("スナップショット機能が動作中です。アプリを終了してもよろしいですか？");
    QCOMPARE(m_dialogs.log.filter(question).size(), saving ? 1 : 0);
    QCOMPARE(closed, !saving);
    QCOMPARE(m_window->isVisible(), saving);
    if (saving)
        QTRY_VERIFY_WITH_TIMEOUT(!m_net->snapshot->GetSnapshotStatus(), 30000);
}

QTEST_MAIN(TestAppDevList)
#include "tst_app_devlist.moc"
