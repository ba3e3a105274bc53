// The agent view of the main window, built without components and handed a real
// registry, network model and snapshot store over a scripted facade: twenty switches
// around the one the computer hangs on. Its three tabs in route order, the search per
// tab and shown column, the marks across rebuilds and tab switches, check all and
// release all over rows whose widgets are not made yet, the count texts, the restored
// current cell, the display settings, the CSV export and its failures, the hook rows,
// and screenshots of the three tabs with a search in force.

#include "app/QVZmonitor.h"
#include "AgentNetwork.h"
#include "WindowUnderTest.h"

#include "agents/DispSettingSlavesDialog.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "network/CNetworkManager.h"
#include "support/CutWrites.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace AgentListTest;

namespace {

// Answers boxes and file dialogs from queues; runs a callback on a dialog run.
class CAnsweringDialogs : public IQvzUserDialogs
{
public:
    QStringList log;
    QList<QMessageBox::StandardButton> boxDefaults; // the button Return presses, per box
    QList<QvzBoxButtonTexts> boxTexts;              // the buttons' own texts, per box
    QList<QMessageBox::StandardButton> boxAnswers;
    QStringList saveAnswers;
    std::function<int(QDialog *)> exec;

    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton defaultButton,
                                               const QvzBoxButtonTexts &texts) override
    {
        log.append(QStringLiteral("box:%1:%2").arg(title, text));
        boxDefaults.append(defaultButton);
        boxTexts.append(texts);
        return boxAnswers.isEmpty() ? QMessageBox::Ok : boxAnswers.takeFirst();
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        log.append(QStringLiteral("save:%1:%2:%3").arg(caption, folder, filter));
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    int Exec(QDialog *dialog) override { return exec ? exec(dialog) : QDialog::Rejected; }
    void OpenUrl(const QUrl &) override {}
};

QString ArtefactFolder()
{
    const QByteArray bin = qgetenv("MESHLOOK_BIN_DIR");
    const QString folder = (bin.isEmpty() ? QStringLiteral(QT_TESTCASE_BUILDDIR)
                                          : QFileInfo(QString::fromLocal8Bit(bin)).absolutePath())
        + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

class TestAppAgents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabsInRouteOrder();
    void searchPerTabAndShownColumn();
    void marksAcrossRebuildsAndTabSwitches();
    void checkAllReachesRowsNotMadeYet();
    void tablesBehindTabsWaitForTheirView();
    void hiddenMarkedAgentStillCounts();
    void currentCellIsRestored();
    void updateRedrawsOnlyTheRowsThatChanged();
    void displaySettings();
    void searchKeys();
    void csvExport();
    void csvExportCancelledOrRefused();
    void csvExportCutShortKeepsTheOldFile();
    void csvConfirmationOffersRunAndCancel_data();
    void csvConfirmationOffersRunAndCancel();
    void hookRows();
    void toolButtonLabelsFit_data();
    void toolButtonLabelsFit();
    void screenshots();

private:
    void Build(int count = 20);
    QTableWidget *Table(int kind)
    {
        Ui::QVZmonitorClass &ui = m_window->Form();
        return kind == 1 ? ui.tableWidget_Slaves_FwUp : kind == 2 ? ui.tableWidget_Slaves_Config : ui.tableWidget_Slaves;
    }
    QStringList Column(int kind, int column)
    {
        QStringList texts;
        QTableWidget *table = Table(kind);
        for (int row = 0; row < table->rowCount(); ++row)
            texts.append(table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }
    QCheckBox *Box(int kind, int row)
    {
        QWidget *cell = Table(kind)->cellWidget(row, 0);
        return cell ? cell->findChild<QCheckBox *>(QStringLiteral("SlavesCheckbox")) : nullptr;
    }
    // Every cell of a tab in row order: text, background, sort key, MAC and widget kind.
    QStringList Drawn(int kind)
    {
        QStringList cells;
        QTableWidget *table = Table(kind);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem *item = table->item(row, column);
                const QWidget *widget = table->cellWidget(row, column);
                cells.append(QStringLiteral("%1/%2 %3|%4|%5|%6|%7")
                                 .arg(row)
                                 .arg(column)
                                 .arg(item ? item->text() : QStringLiteral("<none>"),
                                      item ? item->background().color().name() : QString(),
                                      item ? item->data(Qt::UserRole + 1).toString() : QString(),
                                      item ? QString::fromLatin1(item->data(Qt::UserRole).toByteArray().toHex()) : QString(),
                                      widget ? QString::fromLatin1(widget->metaObject()->className()) : QString()));
            }
        }
        return cells;
    }
    // The items and cell widgets of a tab, row by row.
    QList<const void *> Objects(int kind)
    {
        QList<const void *> objects;
        QTableWidget *table = Table(kind);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                objects << table->item(row, column) << table->cellWidget(row, column);
        }
        return objects;
    }
    bool Mark(const QByteArray &mac, int kind)
    {
        return m_window->GetChkState_Slaves(mac, static_cast<_SLAVES_TAB_KIND>(kind));
    }

    CAnsweringDialogs m_dialogs;
    std::unique_ptr<StAgentNetwork> m_net;
    std::unique_ptr<QVZmonitor> m_window;
    QList<QByteArray> m_switches;
    QByteArray m_model;
};

void TestAppAgents::initTestCase()
{
    WindowTest::UseOwnHome();
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
    // A switch family that has the settings button, firmware update and CONFIG files.
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    for (int i = 1; i < 57 && m_model.isEmpty(); ++i) {
        const auto type = static_cast<EModelNameType>(i);
        if (catalogue->isBaseConfigButtonVisible(type) && catalogue->isFirmwareConfigVisible(type)
            && catalogue->getAPFileSaveApply(type) && catalogue->getMaxPort(type) >= 24)
            m_model = catalogue->getModelName(type).toLatin1();
    }
    QVERIFY(!m_model.isEmpty());
}

void TestAppAgents::init()
{
    m_dialogs.log.clear();
    m_dialogs.boxDefaults.clear();
    m_dialogs.boxTexts.clear();
    m_dialogs.boxAnswers.clear();
    m_dialogs.saveAnswers.clear();
    m_dialogs.exec = nullptr;
}

void TestAppAgents::cleanup()
{
    m_window.reset();
    m_net.reset();
    QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).clear();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAppAgents::Build(int count)
{
    m_net.reset(new StAgentNetwork);
    m_switches = m_net->Build(count, m_model);
    StQvzMonitorOptions options = WindowTest::Options(&m_dialogs, MacOf(0xcc, 1));
    options.registry = m_net->registry.get();
    options.network = m_net->network.get();
    options.snapshot = m_net->snapshot.get();
    m_window.reset(new QVZmonitor(options));
    m_window->UpdateSlaveList();
}

void TestAppAgents::tabsInRouteOrder()
{
    Build();
    QStringList routes{"PC"};
    for (int port = 2; port <= 20; ++port)
        routes.append(QStringLiteral("PC-1.%1").arg(port)); // a model that can stack
    QCOMPARE(Column(0, 1), routes);
    QCOMPARE(Column(0, 3).first(), QStringLiteral("agent-0"));
    QCOMPARE(Column(0, 3).last(), QStringLiteral("agent-19"));
    QCOMPARE(Column(0, 5).at(3), QStringLiteral("SN1003"));
    QCOMPARE(Column(0, 7).at(1), QVZCMN_ConvertMACAddress4Display(m_switches.at(1)));
    QCOMPARE(Column(1, 1), routes);
    QCOMPARE(Column(2, 1), routes);
    QCOMPARE(Column(1, 5).first(), QStringLiteral("Rev.1.00.00"));
    Ui::QVZmonitorClass &ui = m_window->Form();
    QCOMPARE(ui.labelDispSlaveNum_List->text(), QStringLiteral("表示件数:20件"));
    QCOMPARE(ui.labelDispSlaveNum->text(), QStringLiteral("表示件数:20件"));
    QCOMPARE(ui.labelDispSlaveNum_Config->text(), QStringLiteral("表示件数:20件"));
    QVERIFY(!ui.labelGetDateTime_Slaves->text().isEmpty());

    // The headers, the settings button of a row near the view, the row height.
    QCOMPARE(Table(0)->horizontalHeaderItem(11)->text(), QStringLiteral("前回インポートしたCONFIGファイル"));
    QCOMPARE(Table(1)->horizontalHeaderItem(3)->text(), QStringLiteral("機器名または機器ラベル"));
    QCOMPARE(Table(2)->columnCount(), 7);
    QWidget *cell = Table(0)->cellWidget(0, 0);
    auto *button = cell ? cell->findChild<QPushButton *>(QStringLiteral("SlavesSettingBtn")) : nullptr;
    QVERIFY(button);
    QCOMPARE(QvzMacFromCellName(button->accessibleName()), m_switches.first());
    QCOMPARE(Table(0)->rowHeight(0), 35);
    // The list carries every agent in route order; its marks start clear.
    QList<_SlavesInfo> list;
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    QCOMPARE(list.size(), 20);
    QVERIFY(!list.first().fwupCheck && !list.first().configCheck);
}

void TestAppAgents::searchPerTabAndShownColumn()
{
    Build();
    Ui::QVZmonitorClass &ui = m_window->Form();
    const QString normal = Table(0)->styleSheet();
    ui.lineEdit_Search->setText(QStringLiteral("agent-1"));
    ui.pushButton_Search->click();
    QCOMPARE(Table(0)->rowCount(), 11); // agent-1 and agent-10 to agent-19
    QCOMPARE(ui.labelSearchDisp_1->text(), QStringLiteral("検索結果を表示中"));
    QVERIFY(Table(0)->styleSheet().contains(QLatin1String("#5f8ca3")));
    QCOMPARE(ui.labelDispSlaveNum_List->text(), QStringLiteral("表示件数:11件"));

    // A serial number is found only while its column is shown, never in the firmware tab.
    ui.lineEdit_Search->setText(QStringLiteral("SN1005"));
    ui.pushButton_Search->click();
    QCOMPARE(Column(0, 3), QStringList{"agent-5"});
    bool flags[LISTDISP_COUNT] = {true, true, true, false, true, true, true, true, true, true};
    m_window->SetDispSettingSlavesItem(flags);
    ui.pushButton_Search->click();
    QCOMPARE(Table(0)->rowCount(), 0);
    ui.lineEdit_Search_FwUp->setText(QStringLiteral("SN1005"));
    ui.pushButton_Search_FwUp->click();
    QCOMPARE(Table(1)->rowCount(), 0);
    ui.lineEdit_Search_FwUp->setText(QStringLiteral("agent-5"));
    ui.pushButton_Search_FwUp->click();
    QCOMPARE(Column(1, 3), QStringList{"agent-5"});
    QCOMPARE(ui.labelSearchDisp_2->text(), QStringLiteral("検索結果を表示中"));

    // Emptying the field and leaving it drops the word and the search style.
    ui.lineEdit_Search->clear();
    emit ui.lineEdit_Search->editingFinished();
    QCOMPARE(Table(0)->rowCount(), 20);
    QCOMPARE(Table(0)->styleSheet(), normal);
    QVERIFY(ui.labelSearchDisp_1->text().isEmpty());
}

void TestAppAgents::marksAcrossRebuildsAndTabSwitches()
{
    Build();
    Ui::QVZmonitorClass &ui = m_window->Form();
    ui.tabWidget_Slaves->setCurrentIndex(1);
    for (int row : {1, 2, 4})
        QTest::mouseClick(Box(1, row), Qt::LeftButton, {}, Box(1, row)->rect().center());
    QCOMPARE(ui.labelDispSlaveNum->text(), QStringLiteral("表示件数:20件 3台を選択中"));
    QVERIFY(Mark(m_switches.at(1), 1) && Mark(m_switches.at(4), 1) && !Mark(m_switches.at(3), 1));
    QVERIFY(!Mark(m_switches.at(1), 2));

    // A rebuild keeps them, and the redrawn boxes show them.
    m_window->UpdateSlaveList();
    QVERIFY(Mark(m_switches.at(2), 1));
    QVERIFY(Box(1, 2)->isChecked() && !Box(1, 3)->isChecked());
    QCOMPARE(ui.labelDispSlaveNum->text(), QStringLiteral("表示件数:20件 3台を選択中"));

    // An agent gone for one rebuild comes back unchecked.
    QList<_SlavesInfo> list;
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    list.removeAt(4);
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    m_window->UpdateSlavesInfo();
    QVERIFY(!Mark(m_switches.at(4), 1));
    QVERIFY(Mark(m_switches.at(1), 1));

    // The CONFIG tab's marks are its own; entering a tab clears the marks it shows.
    ui.tabWidget_Slaves->setCurrentIndex(2);
    QTest::mouseClick(Box(2, 3), Qt::LeftButton, {}, Box(2, 3)->rect().center());
    QVERIFY(Mark(m_switches.at(3), 2));
    QVERIFY(Mark(m_switches.at(1), 1));
    ui.tabWidget_Slaves->setCurrentIndex(0);
    ui.tabWidget_Slaves->setCurrentIndex(1);
    QVERIFY(!Mark(m_switches.at(1), 1));
    QVERIFY(Mark(m_switches.at(3), 2));
    QCOMPARE(ui.labelDispSlaveNum->text(), QStringLiteral("表示件数:20件"));
}

void TestAppAgents::checkAllReachesRowsNotMadeYet()
{
    Build();
    Ui::QVZmonitorClass &ui = m_window->Form();
    ui.tabWidget_Slaves->setCurrentIndex(2);
    // The window is not shown: only the first rows have their widgets.
    QVERIFY(!Table(2)->cellWidget(19, 0));
    ui.pushButton_AllChk_Config->click();
    QCOMPARE(ui.labelDispSlaveNum_Config->text(), QStringLiteral("表示件数:20件 20台を選択中"));
    QVERIFY(Mark(m_switches.at(19), 2));
    // Scrolled into view later, the row's box shows its mark.
    Table(2)->scrollToBottom();
    m_window->DispList_Slaves_Config();
    Table(2)->scrollToBottom();
    QTRY_VERIFY(Box(2, 19));
    ui.pushButton_AllRelease_Config->click();
    QCOMPARE(ui.labelDispSlaveNum_Config->text(), QStringLiteral("表示件数:20件"));
    QVERIFY(!Mark(m_switches.at(19), 2) && !Mark(m_switches.at(0), 2));
    QVERIFY(!Mark(m_switches.at(0), 1));
}

// A table behind another tab has no view to fill: a rebuild makes only its first rows'
// widgets (every row's widgets made on each network update would cost the window
// hundreds of milliseconds); coming into view, its shown rows get theirs.
void TestAppAgents::tablesBehindTabsWaitForTheirView()
{
    Build(60);
    Ui::QVZmonitorClass &ui = m_window->Form();
    m_window->resize(1350, 700);
    m_window->show();
    ui.pushButton_Slaves->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ui.tabWidget_Slaves->setCurrentIndex(0);
    m_window->UpdateSlaveList();
    QCoreApplication::processEvents();
    const auto made = [this](int kind, int column) {
        int count = 0;
        for (int row = 0; row < Table(kind)->rowCount(); ++row)
            count += Table(kind)->cellWidget(row, column) ? 1 : 0;
        return count;
    };
    for (int kind : {1, 2}) {
        QCOMPARE(Table(kind)->rowCount(), 60);
        QVERIFY2(made(kind, 0) <= 16, qPrintable(QString::number(made(kind, 0))));
    }
    // The list tab's view shows fewer than its 60 rows, and each of those has its widgets.
    const int shown = Table(0)->rowAt(Table(0)->viewport()->height() - 1);
    QVERIFY(shown > 0 && shown < 59);
    QCOMPARE(made(0, 2), qMax(shown + 1, 16));

    for (int kind : {1, 2}) {
        ui.tabWidget_Slaves->setCurrentIndex(kind);
        Table(kind)->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(Box(kind, 59));
        const int top = Table(kind)->rowAt(0);
        QVERIFY(top > 16);
        QVERIFY(Box(kind, top));
        QVERIFY(Table(kind)->cellWidget(top, 2));
    }
}

void TestAppAgents::hiddenMarkedAgentStillCounts()
{
    Build();
    Ui::QVZmonitorClass &ui = m_window->Form();
    ui.tabWidget_Slaves->setCurrentIndex(1);
    QTest::mouseClick(Box(1, 7), Qt::LeftButton, {}, Box(1, 7)->rect().center());
    ui.lineEdit_Search_FwUp->setText(QStringLiteral("agent-1"));
    ui.pushButton_Search_FwUp->click();
    QCOMPARE(Table(1)->rowCount(), 11);
    m_window->createFwupTargetCountText();
    QCOMPARE(ui.labelDispSlaveNum->text(), QStringLiteral("表示件数:11件 1台を選択中"));
    QVERIFY(Mark(m_switches.at(7), 1));
    // Check all marks the shown rows only.
    ui.pushButton_AllChk->click();
    QCOMPARE(ui.labelDispSlaveNum->text(), QStringLiteral("表示件数:11件 12台を選択中"));
    QVERIFY(!Mark(m_switches.at(2), 1));
}

void TestAppAgents::currentCellIsRestored()
{
    Build();
    Table(0)->setCurrentCell(9, 12);
    QList<_SlavesInfo> list;
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &(list = list.mid(0, 4)));
    m_window->DispList_Slaves();
    QCOMPARE(Table(0)->currentRow(), 3);
    QCOMPARE(Table(0)->currentColumn(), 12);
    list.clear();
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    m_window->DispList_Slaves();
    QCOMPARE(Table(0)->rowCount(), 0);
    // A redraw of nothing leaves the columns as they were.
    QVERIFY(!Table(0)->isColumnHidden(12));
}

// A network update that changes nothing redraws nothing; one that changes an agent
// redraws that agent's rows only, and they look as a fresh draw draws them.
void TestAppAgents::updateRedrawsOnlyTheRowsThatChanged()
{
    Build();
    const auto redrawAll = [this] {
        m_window->DispList_Slaves();
        m_window->DispList_Slaves_FwUp();
        m_window->DispList_Slaves_Config();
    };
    QList<QList<const void *>> before;
    for (int kind : {0, 1, 2})
        before.append(Objects(kind));
    // The same network, read again: every item and widget stays.
    m_window->UpdateSlaveList();
    for (int kind : {0, 1, 2})
        QCOMPARE(Objects(kind), before.at(kind));

    // Agent 5 gets a name and an address: its rows alone are made again.
    QList<_SlavesInfo> list;
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    QCOMPARE(list.at(5).mac, m_switches.at(5));
    list[5].sysName = QStringLiteral("agent-99");
    list[5].ipAddr = QStringLiteral("192.0.2.99");
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    redrawAll();
    for (int kind : {0, 1, 2}) {
        const QList<const void *> now = Objects(kind);
        const int perRow = 2 * Table(kind)->columnCount();
        QCOMPARE(now.size(), before.at(kind).size());
        for (int i = 0; i < now.size(); ++i) {
            if (i / perRow != 5)
                QVERIFY2(now.at(i) == before.at(kind).at(i), qPrintable(QStringLiteral("tab %1, row %2, column %3")
                                                                             .arg(kind)
                                                                             .arg(i / perRow)
                                                                             .arg(i % perRow / 2)));
        }
    }
    QCOMPARE(Column(0, 3).at(5), QStringLiteral("agent-99"));
    QCOMPARE(Column(1, 3).at(5), QStringLiteral("agent-99"));
    // As a fresh draw of the same list draws them.
    QStringList updated[3];
    for (int kind : {0, 1, 2})
        updated[kind] = Drawn(kind);
    m_window->ClearList_Slaves();
    m_window->ClearList_Slaves_FwUp();
    m_window->ClearList_Slaves_Config();
    redrawAll();
    for (int kind : {0, 1, 2})
        QCOMPARE(Drawn(kind), updated[kind]);

    // Sorted by the name by the user, a changed name takes its place in that order.
    Table(0)->sortByColumn(3, Qt::AscendingOrder);
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    for (_SlavesInfo &info : list) {
        if (info.mac == m_switches.at(2))
            info.sysName = QStringLiteral("zz-last");
    }
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    m_window->DispList_Slaves();
    QStringList names = Column(0, 3);
    QCOMPARE(names.last(), QStringLiteral("zz-last"));
    QStringList ordered = names;
    std::sort(ordered.begin(), ordered.end());
    QCOMPARE(names, ordered);

    // An agent gone: the table is drawn anew, without it.
    list.removeAt(7);
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    redrawAll();
    for (int kind : {0, 1, 2})
        QCOMPARE(Table(kind)->rowCount(), 19);
}

void TestAppAgents::displaySettings()
{
    Build();
    Ui::QVZmonitorClass &ui = m_window->Form();
    for (int column = 0; column < 13; ++column)
        QVERIFY(!Table(0)->isColumnHidden(column));

    // Cancel, Escape and the close button change nothing.
    m_dialogs.exec = [](QDialog *dialog) {
        auto *settings = qobject_cast<DispSettingSlavesDialog *>(dialog);
        if (!settings)
            return int(QDialog::Rejected);
        for (int i = 0; i < DispSettingSlavesDialog::kFlagCount; ++i)
            settings->CheckBox(i)->setChecked(false);
        settings->show();
        QTest::keyClick(settings, Qt::Key_Escape);
        const bool open = settings->isVisible();
        settings->CancelButton()->click();
        return open ? settings->result() : -1;
    };
    ui.toolButton_DispSetting->click();
    QVERIFY(m_window->ListDisplayFlags()[LISTDISP_COMMNET]);
    QVERIFY(!Table(0)->isColumnHidden(12));

    // OK with every box cleared leaves the button, route and name columns.
    QString title;
    QStringList order;
    m_dialogs.exec = [&title, &order](QDialog *dialog) {
        auto *settings = qobject_cast<DispSettingSlavesDialog *>(dialog);
        if (!settings)
            return int(QDialog::Rejected);
        title = settings->windowTitle();
        for (int i = 0; i < DispSettingSlavesDialog::kFlagCount; ++i) {
            order.append(settings->CheckBox(i)->text());
            settings->CheckBox(i)->setChecked(false);
        }
        settings->show();
        const QImage image = settings->grab().toImage();
        image.save(ArtefactFolder() + QStringLiteral("/agents_display_settings.png"));
        settings->OkButton()->click();
        return settings->result();
    };
    ui.toolButton_DispSetting->click();
    QCOMPARE(title, QStringLiteral("表示設定"));
    QCOMPARE(order.at(1), QStringLiteral("機種名"));
    QList<int> shown;
    for (int column = 0; column < 13; ++column) {
        if (!Table(0)->isColumnHidden(column))
            shown.append(column);
    }
    QCOMPARE(shown, (QList<int>{0, 1, 3}));
    QVERIFY(!m_window->ListDisplayFlags()[LISTDISP_KIND]);
    // The firmware tab's columns do not follow the flags.
    QVERIFY(!Table(1)->isColumnHidden(2));
}

void TestAppAgents::searchKeys()
{
    Build();
    Ui::QVZmonitorClass &ui = m_window->Form();
    ui.lineEdit_Search_Config->setText(QStringLiteral("agent-3"));
    QTest::keyClick(ui.lineEdit_Search_Config, Qt::Key_Return);
    QCOMPARE(Column(2, 3), QStringList{"agent-3"});
    ui.lineEdit_Search_Config->clear();
    QTest::keyClick(ui.lineEdit_Search_Config, Qt::Key_Enter);
    QCOMPARE(Table(2)->rowCount(), 20);
    // The list tab's search button stamps the time even though nothing was read.
    ui.labelGetDateTime_Slaves->clear();
    ui.pushButton_Search->click();
    QVERIFY(!ui.labelGetDateTime_Slaves->text().isEmpty());
}

void TestAppAgents::csvExport()
{
    Build(3);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("agents.csv"));
    // The comment column hidden: every line ends with a comma.
    bool flags[LISTDISP_COUNT] = {true, true, true, true, true, true, true, true, true, false};
    m_window->SetDispSettingSlavesItem(flags);
    m_window->DispList_Slaves();
    // The user's sort is the file's order.
    Table(0)->sortItems(3, Qt::DescendingOrder);
    m_dialogs.saveAnswers = QStringList{path};
    m_window->Form().toolButton_ExportCsv->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    QCOMPARE(lines.size(), 5); // header, three agents, and the end after the last line feed
    QCOMPARE(QString::fromUtf8(lines.at(0)),
             QStringLiteral("経路,機器名,機器ラベル,シリアル番号,機種名,MACアドレス,IPアドレス,ファームウェアリビジョン,"
                            "前回のCONFIGインポート日時,インポートしたCONFIGファイル,"));
    QVERIFY(lines.at(1).startsWith("PC-1.3,agent-2,"));
    QVERIFY(lines.at(3).startsWith("PC,agent-0,"));
    QVERIFY(lines.at(3).contains(",SN1000,"));
    QVERIFY(lines.at(3).endsWith(",-,-,"));
    QVERIFY(lines.at(4).isEmpty());
    QCOMPARE(m_dialogs.log.last(),
             QStringLiteral("box:CSVエクスポート:VRMPエージェント一覧のCSVファイルへのエクスポートが完了しました。"));
    QVERIFY(m_dialogs.log.at(1).startsWith(QStringLiteral("save:CSVエクスポート:")));
    QVERIFY(m_dialogs.log.at(1).contains(QStringLiteral("/agent_list_")));

    // A search that hides every agent writes an empty file and still completes.
    m_window->Form().lineEdit_Search->setText(QStringLiteral("nothing like it"));
    m_window->Form().pushButton_Search->click();
    m_dialogs.saveAnswers = QStringList{path};
    m_window->Form().toolButton_ExportCsv->click();
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(m_dialogs.log.last().contains(QStringLiteral("完了しました")));
}

void TestAppAgents::csvExportCancelledOrRefused()
{
    Build(2);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("kept.csv"));
    {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("old");
    }
    // Cancel in the first box: no file dialog, nothing written.
    m_dialogs.boxAnswers = {QMessageBox::Cancel};
    m_dialogs.saveAnswers = QStringList{path};
    m_window->Form().toolButton_ExportCsv->click();
    QCOMPARE(m_dialogs.log.size(), 1);
    // No name chosen: nothing more.
    m_dialogs.saveAnswers.clear();
    m_window->Form().toolButton_ExportCsv->click();
    QCOMPARE(m_dialogs.log.size(), 3);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));

    // A file that cannot be written: "Unable to open file", no completion box.
    m_dialogs.log.clear();
    m_dialogs.saveAnswers = QStringList{path + QStringLiteral("/inside/agents.csv")};
    m_window->Form().toolButton_ExportCsv->click();
    QVERIFY(m_dialogs.log.last().startsWith(QStringLiteral("box:Unable to open file:")));
    QVERIFY(!m_dialogs.log.join(QLatin1Char('\n')).contains(QStringLiteral("完了しました")));
}

// The list on a disk that takes all but the file's last byte: "Unable to open file" in
// place of the completion box, and the older file stays byte for byte.
void TestAppAgents::csvExportCutShortKeepsTheOldFile()
{
    Build(3);
    QTemporaryDir out;
    const QString whole = out.filePath(QStringLiteral("whole.csv"));
    m_dialogs.saveAnswers = QStringList{whole};
    m_window->Form().toolButton_ExportCsv->click();
    const qint64 size = QFileInfo(whole).size();
    QVERIFY(size > 100);
    const QString path = out.filePath(QStringLiteral("kept.csv"));
    {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("old");
    }
    m_dialogs.log.clear();
    m_dialogs.saveAnswers = QStringList{path};
    {
        CFileSizeLimit limit(static_cast<rlim_t>(size - 1));
        QVERIFY(limit.IsSet());
        m_window->Form().toolButton_ExportCsv->click();
    }
    QVERIFY2(m_dialogs.log.last().startsWith(QStringLiteral("box:Unable to open file:")), qPrintable(m_dialogs.log.last()));
    QVERIFY(!m_dialogs.log.join(QLatin1Char('\n')).contains(QStringLiteral("完了しました")));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("kept.csv"), QStringLiteral("whole.csv")}));
}

void TestAppAgents::csvConfirmationOffersRunAndCancel_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Japanese") << false << QStringLiteral("実行") << QStringLiteral("キャンセル");
    QTest::newRow("English") << true << QStringLiteral("Run") << QStringLiteral("Cancel");
}

void TestAppAgents::csvConfirmationOffersRunAndCancel()
{
    QFETCH(bool, english);
    QFETCH(QString, run);
    QFETCH(QString, cancel);
    QTranslator translator;
    if (english) {
        const QString qm = QDir(qEnvironmentVariable("MESHLOOK_BIN_DIR")).filePath(QStringLiteral("Meshlook_en.qm"));
        QVERIFY(translator.load(qm));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    Build(1);
    m_dialogs.boxAnswers = {QMessageBox::Cancel};
    m_window->Form().toolButton_ExportCsv->click();
    if (english)
        QCoreApplication::removeTranslator(&translator);
    QCOMPARE(m_dialogs.boxTexts.size(), 1);
    QCOMPARE(m_dialogs.boxTexts.first(),
             (QvzBoxButtonTexts{{QMessageBox::Ok, run}, {QMessageBox::Cancel, cancel}}));
    QCOMPARE(m_dialogs.boxDefaults.first(), QMessageBox::Ok);
}

void TestAppAgents::hookRows()
{
    Build(3);
    Ui::QVZmonitorClass &ui = m_window->Form();
    QJsonArray rows = m_window->SlaveHookRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("route")).toString(), QStringLiteral("PC"));
    QCOMPARE(rows.at(2).toObject().value(QStringLiteral("mac")).toString(), QString::fromLatin1(m_switches.at(2).toHex()));
    ui.tabWidget_Slaves->setCurrentIndex(1);
    QTest::mouseClick(Box(1, 1), Qt::LeftButton, {}, Box(1, 1)->rect().center());
    rows = m_window->SlaveHookRows();
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("tab")).toInt(), 1);
    QVERIFY(rows.at(1).toObject().value(QStringLiteral("checked")).toBool());
    QVERIFY(!rows.at(0).toObject().value(QStringLiteral("checked")).toBool());
}

void TestAppAgents::toolButtonLabelsFit_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::newRow("refresh") << 0 << "toolButtonRefresh_Slaves";
    QTest::newRow("display settings") << 0 << "toolButton_DispSetting";
    QTest::newRow("CSV export") << 0 << "toolButton_ExportCsv";
    QTest::newRow("firmware update") << 1 << "toolButton_FwUp";
    QTest::newRow("CONFIG import") << 2 << "toolButton_Config_Apply";
    QTest::newRow("CONFIG export") << 2 << "toolButton_Config_Save";
}

// The label under each icon has the room it needs in the shown tab: nothing clipped.
void TestAppAgents::toolButtonLabelsFit()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    Build(3);
    Ui::QVZmonitorClass &ui = m_window->Form();
    m_window->resize(1350, 700);
    m_window->show();
    ui.pushButton_Slaves->click();
    ui.tabWidget_Slaves->setCurrentIndex(tab);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *tool = m_window->findChild<QToolButton *>(button);
    QVERIFY(tool);
    QVERIFY(tool->isVisible());
    const QSize needed = tool->sizeHint();
    QVERIFY2(tool->height() >= needed.height() && tool->width() >= needed.width(),
             qPrintable(QStringLiteral("%1x%2 for %3x%4").arg(tool->width()).arg(tool->height())
                            .arg(needed.width()).arg(needed.height())));
    // The icon keeps its size.
    QCOMPARE(tool->iconSize(), QSize(40, 40));
}

void TestAppAgents::screenshots()
{
    Build();
    Ui::QVZmonitorClass &ui = m_window->Form();
    m_window->resize(1350, 700);
    m_window->show();
    ui.pushButton_Slaves->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const char *names[3] = {"agents_list_tab.png", "agents_firmware_tab.png", "agents_config_tab.png"};
    QLineEdit *fields[3] = {ui.lineEdit_Search, ui.lineEdit_Search_FwUp, ui.lineEdit_Search_Config};
    QPushButton *buttons[3] = {ui.pushButton_Search, ui.pushButton_Search_FwUp, ui.pushButton_Search_Config};
    for (int kind = 0; kind < 3; ++kind) {
        ui.tabWidget_Slaves->setCurrentIndex(kind);
        if (kind == 1)
            ui.pushButton_AllChk->click();
        fields[kind]->setText(QStringLiteral("agent-1"));
        buttons[kind]->click();
        QCOMPARE(Table(kind)->rowCount(), 11);
        QCoreApplication::processEvents();
        // Every row on screen has its widgets.
        const int last = Table(kind)->rowAt(Table(kind)->viewport()->height() - 1);
        QVERIFY(Table(kind)->cellWidget(last < 0 ? 10 : last, 2));
        if (kind == 2) {
            // An empty mark box stands out from the dark row: its square is light.
            QCheckBox *box = Box(kind, 0);
            QVERIFY(box && !box->isChecked());
            const QImage picture = box->grab().toImage();
            int light = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x)
                    light += qGray(picture.pixel(x, y)) >= 200 ? 1 : 0;
            }
            QVERIFY2(light >= 49, qPrintable(QString::number(light)));
        }
        const QString path = ArtefactFolder() + QLatin1Char('/') + QLatin1String(names[kind]);
        QVERIFY(m_window->grab().toImage().save(path));
        qInfo().noquote() << "screenshot of the agent view:" << path;
    }
}

QTEST_MAIN(TestAppAgents)
#include "tst_app_agents.moc"
