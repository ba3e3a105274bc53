// The agent view of the main window, built without components and handed a real
// registry, network model and snapshot store over a scripted facade: twenty switches
// around the one the computer hangs on. Its three tabs in route order, each drawn from
// the model of the moment it comes into view (whatever brings it there), the facts the
// registry reads drawn in the table in view at every redraw interval (a firmware
// revision alone among them), the search per tab and shown column, the marks across
// rebuilds and tab switches, check all and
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
#include "common/QvzTiming.h"
#include "network/CNetworkManager.h"
#include "support/CutWrites.h"
#include "support/FailingSave.h"
#include "support/FileKind.h"
#include "support/RootTests.h"
#include "support/ThreadSyscalls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTabBar>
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
    // Called once a file dialog has its answer, before the program goes on with it.
    std::function<void()> saveAnswered;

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
        const QString answer = saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        if (saveAnswered)
            saveAnswered();
        return answer;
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
    void tabsComeIntoViewDrawnFromTheModelOfThatMoment_data();
    void tabsComeIntoViewDrawnFromTheModelOfThatMoment();
    void tableInViewFollowsTheRegistry_data();
    void tableInViewFollowsTheRegistry();
    void tabClickRebuildsTheListOnce_data();
    void tabClickRebuildsTheListOnce();
    void everyWayIntoViewDrawsTheModelOfThatMoment_data();
    void everyWayIntoViewDrawsTheModelOfThatMoment();
    void aStreamOfFactsIsDrawnAtEveryInterval_data();
    void aStreamOfFactsIsDrawnAtEveryInterval();
    void aRevisionReadAloneReachesTheTableInView_data();
    void aRevisionReadAloneReachesTheTableInView();
    void hiddenMarkedAgentStillCounts();
    void currentCellIsRestored();
    void updateRedrawsOnlyTheRowsThatChanged();
    void updateDrawsWhatAFreshDrawDraws_data();
    void updateDrawsWhatAFreshDrawDraws();
    void displaySettings();
    void searchKeys();
    void csvExport();
    void csvExportCancelledOrRefused();
    void csvExportReplacesOnlyAFile_data();
    void csvExportReplacesOnlyAFile();
    void csvExportCutShortKeepsTheOldFile();
    void csvExportWindowThreadMakesNoFileCall_data();
    void csvExportWindowThreadMakesNoFileCall();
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
    // Every cell of a tab in row order: every value and flag of its item, and what its
    // cell widget shows.
    QStringList Drawn(int kind)
    {
        QStringList cells;
        QTableWidget *table = Table(kind);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                cells.append(QStringLiteral("%1/%2 %3 %4")
                                 .arg(row)
                                 .arg(column)
                                 .arg(ItemLooks(table->item(row, column)), WidgetLooks(table->cellWidget(row, column))));
        }
        return cells;
    }
    static QString Shown(const QVariant &value)
    {
        QString text;
        QDebug(&text).nospace() << value;
        return text;
    }
    // An item's flags and its values by role, whatever order they were given in.
    static QString ItemLooks(const QTableWidgetItem *item)
    {
        if (!item)
            return QStringLiteral("<none>");
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            item->write(out);
        }
        QDataStream in(bytes);
        quint32 count = 0;
        in >> count;
        QMap<int, QString> values;
        for (quint32 i = 0; i < count; ++i) {
            qint32 role = 0;
            QVariant value;
            in >> role >> value;
            if (value.isValid())
                values.insert(role, Shown(value));
        }
        QString text = QStringLiteral("flags %1").arg(int(item->flags()));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            text += QStringLiteral(" [%1]%2").arg(it.key()).arg(it.value());
        return text;
    }
    // A cell widget and every widget in it: kind, names, style, text, mark and picture.
    static QString WidgetLooks(const QWidget *widget)
    {
        if (!widget)
            return QString();
        QList<const QWidget *> all{widget};
        for (const QWidget *child : widget->findChildren<QWidget *>())
            all.append(child);
        QStringList parts;
        for (const QWidget *part : qAsConst(all)) {
            // A long style sheet by its hash, so a failure reads.
            const QString style = part->styleSheet().size() <= 40
                ? part->styleSheet()
                : QStringLiteral("#%1").arg(qHash(part->styleSheet()), 0, 16);
            QString text = QStringLiteral("%1 '%2' '%3' {%4}")
                               .arg(QLatin1String(part->metaObject()->className()), part->objectName(),
                                    part->accessibleName(), style);
            if (const auto *button = qobject_cast<const QAbstractButton *>(part))
                text += QStringLiteral(" text '%1' checked %2").arg(button->text()).arg(button->isChecked());
            if (const auto *label = qobject_cast<const QLabel *>(part))
                text += QStringLiteral(" text '%1' picture %2")
                            .arg(label->text())
                            .arg(label->pixmap(Qt::ReturnByValue).cacheKey());
            parts.append(text);
        }
        return parts.join(QStringLiteral("; "));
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
    QLabel *CountLabel(int kind)
    {
        Ui::QVZmonitorClass &ui = m_window->Form();
        return kind == 1 ? ui.labelDispSlaveNum : kind == 2 ? ui.labelDispSlaveNum_Config : ui.labelDispSlaveNum_List;
    }
    // The MACs of a tab's rows, in row order.
    QList<QByteArray> RowMacs(int kind)
    {
        QList<QByteArray> macs;
        QTableWidget *table = Table(kind);
        for (int row = 0; row < table->rowCount(); ++row)
            macs.append(table->item(row, 2) ? table->item(row, 2)->data(Qt::UserRole).toByteArray() : QByteArray());
        return macs;
    }
    // What the registry learns of every agent in one round of reads, with no redraw of
    // the tree of its own (the list's refresh reads and the switches' polling bring
    // such facts in): a name and a firmware revision of that round.
    void LearnAgents(int round)
    {
        for (int i = 0; i < m_switches.size(); ++i) {
            m_net->facade.Edit(m_switches.at(i), [i, round](FakeNetworkController::Device &device) {
                device.systemName = "agent-" + QByteArray::number(i) + "-r" + QByteArray::number(round);
                device.revision = "Rev.1.0" + QByteArray::number(round) + ".00";
            });
            QCOMPARE(m_net->registry->GetSlaveInfoData(m_switches.at(i)), 0);
        }
    }
    // What a fresh draw of the model shows on a tab: the list rebuilt, the table emptied
    // and drawn; and its count line.
    QStringList DrawnFresh(int kind, QString *count)
    {
        m_window->UpdateSlavesInfo();
        if (kind == 0) {
            m_window->ClearList_Slaves();
            m_window->DispList_Slaves();
        } else if (kind == 1) {
            m_window->ClearList_Slaves_FwUp();
            m_window->DispList_Slaves_FwUp();
        } else {
            m_window->ClearList_Slaves_Config();
            m_window->DispList_Slaves_Config();
        }
        *count = CountLabel(kind)->text();
        return Drawn(kind);
    }
    // The window shown with the agent view, on a tab other than `kind`'s.
    void ShowAgentsBeside(int kind)
    {
        Ui::QVZmonitorClass &ui = m_window->Form();
        m_window->resize(1350, 700);
        m_window->show();
        ui.pushButton_Slaves->click();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ui.tabWidget_Slaves->setCurrentIndex(kind == 0 ? 1 : 0);
    }
    // A click on the tab of `kind`, as a user gives it.
    void ClickTab(int kind)
    {
        QTabBar *bar = m_window->Form().tabWidget_Slaves->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kind).center());
        QCOMPARE(m_window->Form().tabWidget_Slaves->currentIndex(), kind);
        QVERIFY(Table(kind)->isVisible());
    }
    // Every event posted so far served, the agent lists' refresh after the tree among them.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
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
    m_dialogs.saveAnswered = nullptr;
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

void TestAppAgents::tabsComeIntoViewDrawnFromTheModelOfThatMoment_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("timing");
    const char *tabs[3] = {"list", "firmware", "CONFIG"};
    // When the model changes, and when the tab comes into view after it.
    const QStringList timings{"learned without an update, then shown", "update, shown at once",
                              "update processed, then shown", "several updates, shown at once",
                              "several updates processed, then shown", "update while shown"};
    for (int kind = 0; kind < 3; ++kind) {
        for (const QString &timing : timings)
            QTest::newRow(qPrintable(QStringLiteral("%1 tab: %2").arg(QLatin1String(tabs[kind]), timing)))
                << kind << timing;
    }
}

// A tab drawn when it comes into view draws the model as it is at that moment, never a
// copy of it taken earlier: the list was built while the registry knew no firmware
// revision (no agent qualified for the firmware tab), the registry then learns names
// and revisions, with or without network updates, and the tab brought into view (by a
// click on its tab) shows what a fresh draw of the same model shows, row for row, and
// still does once every posted event has run. Check all on the firmware and CONFIG tabs
// then marks every agent that qualifies.
void TestAppAgents::tabsComeIntoViewDrawnFromTheModelOfThatMoment()
{
    QFETCH(int, kind);
    QFETCH(QString, timing);
    Build(12);
    Ui::QVZmonitorClass &ui = m_window->Form();
    m_window->resize(1350, 700);
    m_window->show();
    ui.pushButton_Slaves->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Another tab in view; the list built while the registry has read no revision.
    ui.tabWidget_Slaves->setCurrentIndex(kind == 0 ? 1 : 0);
    for (const QByteArray &mac : qAsConst(m_switches)) {
        m_net->facade.Edit(mac, [](FakeNetworkController::Device &device) { device.revision.clear(); });
        QCOMPARE(m_net->registry->GetSlaveInfoData(mac), 0);
    }
    m_window->updateNetworkState();
    Settle();
    QList<_SlavesInfo> list;
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    QCOMPARE(list.size(), 12);
    QVERIFY(list.first().fwRev.isEmpty());

    QTabBar *bar = ui.tabWidget_Slaves->tabBar();
    const auto bringIntoView = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kind).center());
        QCOMPARE(ui.tabWidget_Slaves->currentIndex(), kind);
        QVERIFY(Table(kind)->isVisible());
    };
    if (timing == QLatin1String("learned without an update, then shown")) {
        LearnAgents(1);
        bringIntoView();
    } else if (timing == QLatin1String("update, shown at once")) {
        LearnAgents(1);
        m_window->updateNetworkState();
        bringIntoView();
    } else if (timing == QLatin1String("update processed, then shown")) {
        LearnAgents(1);
        m_window->updateNetworkState();
        Settle();
        LearnAgents(2);
        bringIntoView();
    } else if (timing == QLatin1String("several updates, shown at once")) {
        for (int round = 1; round <= 3; ++round) {
            LearnAgents(round);
            m_window->updateNetworkState();
        }
        bringIntoView();
    } else if (timing == QLatin1String("several updates processed, then shown")) {
        for (int round = 1; round <= 3; ++round) {
            LearnAgents(round);
            m_window->updateNetworkState();
            Settle();
        }
        bringIntoView();
    } else {
        bringIntoView();
        LearnAgents(1);
        m_window->updateNetworkState();
        Settle();
    }
    if (QTest::currentTestFailed())
        return;

    // What the tab shows as it comes into view, and once every posted event has run.
    const QStringList shown = Drawn(kind);
    const QString count = CountLabel(kind)->text();
    if (kind == 1 && timing == QLatin1String("learned without an update, then shown")) {
        const QString path = ArtefactFolder() + QStringLiteral("/agents_firmware_tab_into_view.png");
        QVERIFY(m_window->grab().toImage().save(path));
        qInfo().noquote() << "screenshot of the firmware tab as it comes into view:" << path;
    }
    Settle();
    const QStringList settled = Drawn(kind);
    const QString settledCount = CountLabel(kind)->text();

    // Check all marks every row the tab shows.
    QSet<QByteArray> marked;
    if (kind != 0) {
        (kind == 1 ? ui.pushButton_AllChk : ui.pushButton_AllChk_Config)->click();
        for (const QByteArray &mac : qAsConst(m_switches)) {
            if (Mark(mac, kind))
                marked.insert(mac);
        }
        (kind == 1 ? ui.pushButton_AllRelease : ui.pushButton_AllRelease_Config)->click();
    }

    // A fresh draw of the same model: the list rebuilt, the table emptied and drawn.
    m_window->UpdateSlavesInfo();
    if (kind == 0) {
        m_window->ClearList_Slaves();
        m_window->DispList_Slaves();
    } else if (kind == 1) {
        m_window->ClearList_Slaves_FwUp();
        m_window->DispList_Slaves_FwUp();
    } else {
        m_window->ClearList_Slaves_Config();
        m_window->DispList_Slaves_Config();
    }
    const QStringList fresh = Drawn(kind);
    const QList<QByteArray> qualifying = RowMacs(kind);
    QCOMPARE(qualifying.size(), 12);
    const auto firstDifference = [&fresh](const QStringList &drawn) {
        for (int i = 0; i < qMax(drawn.size(), fresh.size()); ++i) {
            if (drawn.value(i) != fresh.value(i))
                return QStringLiteral("drawn '%1', fresh '%2'").arg(drawn.value(i), fresh.value(i));
        }
        return QString();
    };
    QVERIFY2(shown == fresh, qPrintable(QStringLiteral("in view at once: %1 (count '%2'); %3")
                                            .arg(shown.size())
                                            .arg(count)
                                            .arg(firstDifference(shown))));
    QCOMPARE(count, CountLabel(kind)->text());
    QVERIFY2(settled == fresh, qPrintable(QStringLiteral("in view, settled: %1 (count '%2'); %3")
                                              .arg(settled.size())
                                              .arg(settledCount)
                                              .arg(firstDifference(settled))));
    QCOMPARE(settledCount, CountLabel(kind)->text());
    if (kind != 0)
        QCOMPARE(marked, QSet<QByteArray>(qualifying.cbegin(), qualifying.cend()));
}

void TestAppAgents::tableInViewFollowsTheRegistry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("afterMs");
    QTest::newRow("firmware tab: revisions read as it comes into view") << 1 << 0;
    QTest::newRow("firmware tab: revisions read 0.5 s after") << 1 << 500;
    QTest::newRow("firmware tab: revisions read 2 s after") << 1 << 2000;
    QTest::newRow("list tab: names read as it comes into view") << 0 << 0;
    QTest::newRow("CONFIG tab: names read 0.5 s after") << 2 << 500;
}

// A table in view follows what the registry learns with no change of the network: the
// list was built while the registry knew no firmware revision (no agent qualified for
// the firmware tab, which shows "表示件数:0件"), the tab is clicked into view, and the
// registry reads every agent's name and revision at once or later. Within a bounded
// wait the tab shows what a fresh draw of the same model shows, row for row, and the
// twelve reads are drawn with one rebuild of the list, not twelve.
void TestAppAgents::tableInViewFollowsTheRegistry()
{
    QFETCH(int, kind);
    QFETCH(int, afterMs);
    Build(12);
    // The registry's notices reach the window, as the core wires them in the program.
    QVZmonitor *window = m_window.get();
    m_net->host.SetOnAgentFacts([window] { window->NotifyAgentFactsChange(); });
    ShowAgentsBeside(kind);
    for (const QByteArray &mac : qAsConst(m_switches)) {
        m_net->facade.Edit(mac, [](FakeNetworkController::Device &device) { device.revision.clear(); });
        QCOMPARE(m_net->registry->GetSlaveInfoData(mac), 0);
    }
    m_window->updateNetworkState();
    Settle();
    ClickTab(kind);
    if (QTest::currentTestFailed())
        return;
    if (kind == 1)
        QCOMPARE(CountLabel(kind)->text(), QStringLiteral("表示件数:0件"));
    if (afterMs > 0)
        QTest::qWait(afterMs);

    const int rebuilds = m_window->AgentListRebuilds();
    LearnAgents(1);
    const auto learned = [&] {
        if (kind == 1)
            return RowMacs(kind).size() == m_switches.size();
        return Column(kind, 3).filter(QStringLiteral("-r1")).size() == m_switches.size();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(learned(), qPrintable(QStringLiteral("in view: %1 rows, '%2', names %3")
                                                        .arg(Table(kind)->rowCount())
                                                        .arg(CountLabel(kind)->text(),
                                                             Column(kind, 3).join(QLatin1Char(',')))),
                              10000);
    Settle();
    QCOMPARE(m_window->AgentListRebuilds() - rebuilds, 1);
    const QStringList shown = Drawn(kind);
    const QString count = CountLabel(kind)->text();
    QString freshCount;
    const QStringList fresh = DrawnFresh(kind, &freshCount);
    QCOMPARE(RowMacs(kind).size(), m_switches.size());
    QCOMPARE(shown, fresh);
    QCOMPARE(count, freshCount);
}

void TestAppAgents::tabClickRebuildsTheListOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("list tab clicked") << 0 << true;
    QTest::newRow("firmware tab clicked") << 1 << true;
    QTest::newRow("CONFIG tab clicked") << 2 << true;
    QTest::newRow("firmware tab of a window not on screen") << 1 << false;
}

// A tab switched to rebuilds the agent list once: its page is shown (a table coming
// into view) and then the tab widget tells of the switch, and only one of the two
// rebuilds the list; nothing rebuilds it again once the posted events are served. The
// tab then shows what a fresh draw shows.
void TestAppAgents::tabClickRebuildsTheListOnce()
{
    QFETCH(int, kind);
    QFETCH(bool, onScreen);
    Build(12);
    Ui::QVZmonitorClass &ui = m_window->Form();
    if (onScreen) {
        ShowAgentsBeside(kind);
    } else {
        ui.pushButton_Slaves->click();
        ui.tabWidget_Slaves->setCurrentIndex(kind == 0 ? 1 : 0);
    }
    Settle();
    const int before = m_window->AgentListRebuilds();
    if (onScreen)
        ClickTab(kind);
    else
        ui.tabWidget_Slaves->setCurrentIndex(kind);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_window->AgentListRebuilds() - before, 1);
    Settle();
    QCOMPARE(m_window->AgentListRebuilds() - before, 1);
    const QStringList shown = Drawn(kind);
    const QString count = CountLabel(kind)->text();
    QString freshCount;
    QCOMPARE(DrawnFresh(kind, &freshCount), shown);
    QCOMPARE(count, freshCount);
    QCOMPARE(count, QStringLiteral("表示件数:12件"));
}

void TestAppAgents::everyWayIntoViewDrawsTheModelOfThatMoment_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("way");
    const char *tabs[3] = {"list", "firmware", "CONFIG"};
    const QStringList ways{"its tab clicked", "its tab set by the program", "the agent view opened again after the map",
                           "the window shown again", "the window restored"};
    for (int kind = 0; kind < 3; ++kind) {
        for (const QString &way : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1 tab: %2").arg(QLatin1String(tabs[kind]), way))) << kind << way;
    }
}

// Whatever brings a table into view draws the model of that moment: the list was built
// while the registry knew no firmware revision, the table is taken out of view (another
// tab, the map, the window hidden or minimised), the registry then learns every agent's
// name and revision with no change of the network (and no word of it reaches the
// window), and the table brought back shows what a fresh draw of the same model shows,
// at once and once every posted event has run.
void TestAppAgents::everyWayIntoViewDrawsTheModelOfThatMoment()
{
    QFETCH(int, kind);
    QFETCH(QString, way);
    Build(12);
    Ui::QVZmonitorClass &ui = m_window->Form();
    const bool byTab = way.startsWith(QLatin1String("its tab"));
    if (byTab) {
        ShowAgentsBeside(kind);
    } else {
        m_window->resize(1350, 700);
        m_window->show();
        ui.pushButton_Slaves->click();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ui.tabWidget_Slaves->setCurrentIndex(kind);
    }
    for (const QByteArray &mac : qAsConst(m_switches)) {
        m_net->facade.Edit(mac, [](FakeNetworkController::Device &device) { device.revision.clear(); });
        QCOMPARE(m_net->registry->GetSlaveInfoData(mac), 0);
    }
    m_window->updateNetworkState();
    Settle();
    QList<_SlavesInfo> list;
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    QCOMPARE(list.size(), 12);
    QVERIFY(list.first().fwRev.isEmpty());

    // Out of view.
    if (way == QLatin1String("the agent view opened again after the map")) {
        ui.pushButton_Map->click();
        QVERIFY(!Table(kind)->isVisible());
    } else if (way == QLatin1String("the window shown again")) {
        m_window->hide();
        QVERIFY(!Table(kind)->isVisible());
    } else if (way == QLatin1String("the window restored")) {
        m_window->showMinimized();
    } else {
        QVERIFY(!Table(kind)->isVisible());
    }
    Settle();
    LearnAgents(1);

    // Back into view.
    if (way == QLatin1String("its tab clicked")) {
        ClickTab(kind);
    } else if (way == QLatin1String("its tab set by the program")) {
        ui.tabWidget_Slaves->setCurrentIndex(kind);
    } else if (way == QLatin1String("the agent view opened again after the map")) {
        ui.pushButton_Slaves->click();
    } else if (way == QLatin1String("the window shown again")) {
        m_window->show();
    } else {
        m_window->showNormal();
    }
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Table(kind)->isVisible());
    const QStringList shown = Drawn(kind);
    const QString count = CountLabel(kind)->text();
    Settle();
    const QStringList settled = Drawn(kind);
    const QString settledCount = CountLabel(kind)->text();

    QString freshCount;
    const QStringList fresh = DrawnFresh(kind, &freshCount);
    QCOMPARE(RowMacs(kind).size(), 12);
    const auto firstDifference = [&fresh](const QStringList &drawn) {
        for (int i = 0; i < qMax(drawn.size(), fresh.size()); ++i) {
            if (drawn.value(i) != fresh.value(i))
                return QStringLiteral("drawn '%1', fresh '%2'").arg(drawn.value(i), fresh.value(i));
        }
        return QString();
    };
    QVERIFY2(shown == fresh, qPrintable(QStringLiteral("in view at once: %1 cells (count '%2'); %3")
                                            .arg(shown.size())
                                            .arg(count, firstDifference(shown))));
    QCOMPARE(count, freshCount);
    QVERIFY2(settled == fresh, qPrintable(QStringLiteral("in view, settled: %1 cells (count '%2'); %3")
                                              .arg(settled.size())
                                              .arg(settledCount, firstDifference(settled))));
    QCOMPARE(settledCount, freshCount);
}

void TestAppAgents::aStreamOfFactsIsDrawnAtEveryInterval_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("list tab") << 0;
    QTest::newRow("firmware tab") << 1;
}

// The registry reads a new fact every half redraw interval for ten intervals: the table
// in view is drawn again at least once in every interval or so, not held back until
// the stream stops, and after the last fact it shows what a fresh draw shows.
void TestAppAgents::aStreamOfFactsIsDrawnAtEveryInterval()
{
    QFETCH(int, kind);
    Build(12);
    QVZmonitor *window = m_window.get();
    m_net->host.SetOnAgentFacts([window] { window->NotifyAgentFactsChange(); });
    ShowAgentsBeside(kind);
    ClickTab(kind);
    if (QTest::currentTestFailed())
        return;
    Settle();
    // The redraw interval as the program has it: a stream one interval apart shows
    // the timer's restart, not the machine's timer resolution.
    const int scale = QvzTiming::ScalePercent();
    const auto restoreScale = qScopeGuard([scale] { QvzTiming::SetScalePercent(scale); });
    QvzTiming::SetScalePercent(100);
    const int interval = QvzTiming::Ms(QvzTiming::AgentFactsRedraw);
    QVERIFY(interval >= 100);
    const int revisionColumn = kind == 0 ? 9 : 5;
    const int rebuilds = m_window->AgentListRebuilds();
    const int facts = 20;
    QByteArray last;
    QElapsedTimer stream;
    stream.start();
    for (int i = 0; i < facts; ++i) {
        const QByteArray mac = m_switches.at(i % m_switches.size());
        last = "Rev.1." + QByteArray::number(10 + i) + ".00";
        const QByteArray revision = last;
        m_net->facade.Edit(mac, [revision](FakeNetworkController::Device &device) { device.revision = revision; });
        QCOMPARE(m_net->registry->GetSlaveInfoData(mac), 0);
        QTest::qWait(interval / 2);
    }
    const qint64 streamed = stream.elapsed();
    const int drawnDuringStream = m_window->AgentListRebuilds() - rebuilds;
    QVERIFY2(drawnDuringStream >= 4,
             qPrintable(QStringLiteral("%1 redraws for %2 facts over %3 ms (interval %4 ms)")
                            .arg(drawnDuringStream)
                            .arg(facts)
                            .arg(streamed)
                            .arg(interval)));
    // The last fact is drawn within its interval; the bound only shows a hang.
    QTRY_VERIFY_WITH_TIMEOUT(Column(kind, revisionColumn).contains(QString::fromLatin1(last)), 10000);
    Settle();
    const QStringList shown = Drawn(kind);
    QString freshCount;
    QCOMPARE(shown, DrawnFresh(kind, &freshCount));
}

void TestAppAgents::aRevisionReadAloneReachesTheTableInView_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("writer");
    const QStringList writers{"the agent's facts read", "the switch's polling", "a firmware update's new revision"};
    for (int kind : {0, 1}) {
        for (const QString &writer : writers)
            QTest::newRow(qPrintable(QStringLiteral("%1 tab: %2").arg(kind == 0 ? "list" : "firmware", writer)))
                << kind << writer;
    }
}

// A firmware revision the registry reads that differs from the one shown, while nothing
// else of the agent changed, tells the window and reaches the table in view: whichever
// way the registry learned it.
void TestAppAgents::aRevisionReadAloneReachesTheTableInView()
{
    QFETCH(int, kind);
    QFETCH(QString, writer);
    Build(12);
    QVZmonitor *window = m_window.get();
    m_net->host.SetOnAgentFacts([window] { window->NotifyAgentFactsChange(); });
    ShowAgentsBeside(kind);
    ClickTab(kind);
    if (QTest::currentTestFailed())
        return;
    Settle();
    const QByteArray mac = m_switches.at(3);
    const QString revision = QStringLiteral("Rev.1.77.00");
    const int revisionColumn = kind == 0 ? 9 : 5;
    QVERIFY(!Column(kind, revisionColumn).contains(revision));
    CModelDataInfo before;
    m_net->registry->GetModelDataInfo(mac, before);
    const int notices = m_net->host.agentFactsChanges;

    if (writer == QLatin1String("the agent's facts read")) {
        m_net->facade.Edit(mac, [&revision](FakeNetworkController::Device &device) {
            device.revision = revision.toLatin1();
        });
        QCOMPARE(m_net->registry->GetSlaveInfoData(mac), 0);
    } else if (writer == QLatin1String("the switch's polling")) {
        const CModelDetailInfo detail = before.GetModelDetailInfo();
        QCOMPARE(m_net->registry->SetModelDataSwDetailInfo(mac, before.GetSysName(), detail.GetIpAddr(),
                                                           detail.GetSerialNumber(), revision,
                                                           detail.GetEnergySaving(), detail.GetPeripheralInfoAll(),
                                                           detail.GetLinkAggregationType()),
                 0);
    } else {
        // Stored as the window stores the revision a firmware update reads back.
        CModelDetailInfo detail = before.GetModelDetailInfo();
        detail.SetFirmwareRevision(revision);
        QCOMPARE(m_net->registry->SetModelDetailInfo(mac, detail), 0);
    }
    CModelDataInfo after;
    m_net->registry->GetModelDataInfo(mac, after);
    QCOMPARE(after.GetModelDetailInfo().GetFirmwareRevision(), revision);
    QCOMPARE(after.GetSysName(), before.GetSysName());
    QCOMPARE(after.GetModelDetailInfo().GetIpAddr(), before.GetModelDetailInfo().GetIpAddr());
    QCOMPARE(after.GetModelDetailInfo().GetSerialNumber(), before.GetModelDetailInfo().GetSerialNumber());
    QVERIFY2(m_net->host.agentFactsChanges > notices, "the window was not told of the new revision");
    // Drawn within the redraw interval; the bound only shows a hang.
    QTRY_VERIFY_WITH_TIMEOUT(Column(kind, revisionColumn).contains(revision), 10000);
    Settle();
    const QStringList shown = Drawn(kind);
    QString freshCount;
    QCOMPARE(shown, DrawnFresh(kind, &freshCount));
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

void TestAppAgents::updateDrawsWhatAFreshDrawDraws_data()
{
    // Each edit: "agent|field|value", applied to a list where many agents share each
    // value (names by three, labels by four, a revision seven have, ...).
    QTest::addColumn<QStringList>("edits");
    QTest::newRow("renamed to a name others have, before and after them")
        << QStringList{"2|sysName|sw-2", "10|sysName|sw-1"};
    QTest::newRow("revision changed to the one seven others have, and back")
        << QStringList{"9|fwRev|Rev.2.00.00", "2|fwRev|Rev.1.00.00"};
    QTest::newRow("labels edited to labels others have") << QStringList{"1|label|L2", "9|label|L0", "5|label|"};
    QTest::newRow("status colours") << QStringList{"3|status|3", "8|status|1", "5|status|2"};
    QTest::newRow("routes exchanged, their count kept") << QStringList{"4|route|PC-1.8", "7|route|PC-1.5"};
    QTest::newRow("every other field to a value others have")
        << QStringList{"6|serialNum|SN1", "6|modelName|QX-0", "6|macText|02:5C:00:00:00:07",
                       "6|ipAddr|192.168.0.11", "6|configApplyTime|2026/01/01", "6|configApplyFile|/cfg/0.cfg",
                       "6|comment|c0", "11|ipAddr|192.168.0.10"};
    QTest::newRow("marks") << QStringList{"4|fwupCheck|1", "5|configCheck|1"};
}

// The in-place update of a network update against a fresh draw of the same list, cell
// by cell, in every tab, sorted by every column both ways, with and without a search
// word: the rows, their order among equal values, every item value and every cell
// widget are the same.
void TestAppAgents::updateDrawsWhatAFreshDrawDraws()
{
    QFETCH(QStringList, edits);
    Build(12);
    Ui::QVZmonitorClass &ui = m_window->Form();
    QList<_SlavesInfo> base;
    m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &base);
    QCOMPARE(base.size(), 12);
    for (int i = 0; i < base.size(); ++i) {
        _SlavesInfo &info = base[i];
        info.sysName = QStringLiteral("sw-%1").arg(i / 3);
        info.label = QStringLiteral("L%1").arg(i / 4);
        info.serialNum = QStringLiteral("SN%1").arg(i / 2);
        info.ipAddr = QStringLiteral("192.168.0.%1").arg(10 + i / 2);
        info.fwRev = QStringList{"0", "2", "3", "5", "7", "8", "11"}.contains(QString::number(i))
            ? QStringLiteral("Rev.2.00.00")
            : QStringLiteral("Rev.1.00.00");
        info.configApplyTime = QStringLiteral("2026/01/0%1").arg(1 + i / 4);
        info.configApplyFile = QStringLiteral("/cfg/%1.cfg").arg(i / 5);
        info.comment = QStringLiteral("c%1").arg(i / 3);
    }
    QList<_SlavesInfo> edited = base;
    for (const QString &edit : qAsConst(edits)) {
        const QStringList part = edit.split(QLatin1Char('|'));
        QCOMPARE(part.size(), 3);
        _SlavesInfo &info = edited[part.at(0).toInt()];
        const QString &value = part.at(2);
        const QString field = part.at(1);
        if (field == QLatin1String("sysName"))
            info.sysName = value;
        else if (field == QLatin1String("label"))
            info.label = value;
        else if (field == QLatin1String("fwRev"))
            info.fwRev = value;
        else if (field == QLatin1String("status"))
            info.status = static_cast<ENetWorkStatus>(value.toInt());
        else if (field == QLatin1String("route"))
            info.route = value;
        else if (field == QLatin1String("serialNum"))
            info.serialNum = value;
        else if (field == QLatin1String("modelName"))
            info.modelName = value;
        else if (field == QLatin1String("macText"))
            info.macText = value;
        else if (field == QLatin1String("ipAddr"))
            info.ipAddr = value;
        else if (field == QLatin1String("configApplyTime"))
            info.configApplyTime = value;
        else if (field == QLatin1String("configApplyFile"))
            info.configApplyFile = value;
        else if (field == QLatin1String("comment"))
            info.comment = value;
        else if (field == QLatin1String("fwupCheck"))
            info.fwupCheck = value == QLatin1String("1");
        else if (field == QLatin1String("configCheck"))
            info.configCheck = value == QLatin1String("1");
        else
            QFAIL(qPrintable(field));
    }

    QLineEdit *fields[3] = {ui.lineEdit_Search, ui.lineEdit_Search_FwUp, ui.lineEdit_Search_Config};
    QPushButton *buttons[3] = {ui.pushButton_Search, ui.pushButton_Search_FwUp, ui.pushButton_Search_Config};
    const std::function<void()> clear[3] = {[this] { m_window->ClearList_Slaves(); },
                                            [this] { m_window->ClearList_Slaves_FwUp(); },
                                            [this] { m_window->ClearList_Slaves_Config(); }};
    const std::function<void()> draw[3] = {[this] { m_window->DispList_Slaves(); },
                                           [this] { m_window->DispList_Slaves_FwUp(); },
                                           [this] { m_window->DispList_Slaves_Config(); }};
    bool seen = false;
    for (int kind : {0, 1, 2}) {
        ui.tabWidget_Slaves->setCurrentIndex(kind);
        for (const QString &word : {QString(), QStringLiteral("PC-1.")}) {
            QList<_SlavesInfo> list = base;
            m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
            fields[kind]->setText(word);
            buttons[kind]->click();
            for (int column = 0; column < Table(kind)->columnCount(); ++column) {
                for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                    const QString where = QStringLiteral("tab %1, column %2, %3, word '%4'")
                                              .arg(kind)
                                              .arg(column)
                                              .arg(order == Qt::AscendingOrder ? "ascending" : "descending", word);
                    // From the list before the edits, drawn by the update of the last round
                    // (the first round's table is fresh), sorted by the column.
                    list = base;
                    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
                    draw[kind]();
                    QVERIFY2(Table(kind)->rowCount() >= 11, qPrintable(where));
                    Table(kind)->sortByColumn(column, order);
                    const QStringList before = Drawn(kind);
                    QSet<const QTableWidgetItem *> items;
                    for (int row = 0; row < Table(kind)->rowCount(); ++row) {
                        for (int c = 0; c < Table(kind)->columnCount(); ++c)
                            items.insert(Table(kind)->item(row, c));
                    }

                    list = edited;
                    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
                    draw[kind]();
                    const QStringList updated = Drawn(kind);
                    seen = seen || updated != before;
                    // The update took its new values in place: no item was made anew.
                    for (int row = 0; row < Table(kind)->rowCount(); ++row) {
                        for (int c = 0; c < Table(kind)->columnCount(); ++c)
                            QVERIFY2(items.contains(Table(kind)->item(row, c)), qPrintable(where));
                    }

                    clear[kind]();
                    draw[kind]();
                    const QStringList fresh = Drawn(kind);
                    // Rows of equal values stay in route order, whichever way the column is sorted.
                    QTableWidget *table = Table(kind);
                    const auto key = [table, column](int row) {
                        const QTableWidgetItem *item = table->item(row, column);
                        return item ? item->text() + QLatin1Char('|') + item->data(Qt::UserRole + 1).toString()
                                    : QString();
                    };
                    for (int row = 0; row + 1 < table->rowCount(); ++row) {
                        if (key(row) == key(row + 1))
                            QVERIFY2(m_switches.indexOf(table->item(row, 2)->data(Qt::UserRole).toByteArray())
                                         < m_switches.indexOf(table->item(row + 1, 2)->data(Qt::UserRole).toByteArray()),
                                     qPrintable(QStringLiteral("%1: rows %2 and %3").arg(where).arg(row).arg(row + 1)));
                    }
                    for (int i = 0; i < qMax(fresh.size(), updated.size()); ++i)
                        QVERIFY2(updated.value(i) == fresh.value(i),
                                 qPrintable(QStringLiteral("%1: updated %2, fresh %3")
                                                .arg(where, updated.value(i), fresh.value(i))));
                }
            }
        }
    }
    // The edits show: the test compares drawings that differ from the first.
    QVERIFY(seen);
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
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.log.last().startsWith(QStringLiteral("box:CSVエクスポート:VRMP")), 30000);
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
    m_dialogs.log.clear();
    m_window->Form().toolButton_ExportCsv->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.log.size(), 3, 30000);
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
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.log.last().startsWith(QStringLiteral("box:Unable to open file:")), 30000);
    QVERIFY(!m_dialogs.log.join(QLatin1Char('\n')).contains(QStringLiteral("完了しました")));
}

void TestAppAgents::csvExportReplacesOnlyAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fault");
    QTest::newRow("a FIFO") << "fifo" << int(EQvzSaveFault::kFifo);
    QTest::newRow("a socket") << "socket" << int(EQvzSaveFault::kSocket);
    QTest::newRow("a device node") << "device" << int(EQvzSaveFault::kDevice);
    QTest::newRow("a link to a device node") << "link to a device" << int(EQvzSaveFault::kDevice);
    QTest::newRow("a folder") << "folder" << int(EQvzSaveFault::kFolder);
}

// The list exported to what is no file (or a link to one): refused with its kind in the
// box, no completion box, and the node stays as it was.
void TestAppAgents::csvExportReplacesOnlyAFile()
{
    QFETCH(QString, kind);
    QFETCH(int, fault);
    if (kind.contains(QLatin1String("device")) && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a device node is made by root only");
    Build(2);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("agents.csv"));
    QVERIFY(MakeFileKindAt(path, kind));
    const QString node = kind.startsWith(QLatin1String("link ")) ? path + QStringLiteral(".node") : path;
    struct stat before {};
    QCOMPARE(::lstat(QFile::encodeName(node).constData(), &before), 0);
    m_dialogs.log.clear();
    m_dialogs.saveAnswers = QStringList{path};
    m_window->Form().toolButton_ExportCsv->click();
    StQvzSaveResult refused;
    refused.fault = EQvzSaveFault(fault);
    refused.path = path;
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.log.last(), QStringLiteral("box:Unable to open file:%1").arg(refused.userText()),
                              30000);
    QVERIFY(!m_dialogs.log.join(QLatin1Char('\n')).contains(QStringLiteral("完了しました")));
    struct stat after {};
    QCOMPARE(::lstat(QFile::encodeName(node).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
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
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.log.last().contains(QStringLiteral("完了しました")), 30000);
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
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.log.last().startsWith(QStringLiteral("box:")), 30000);
    }
    QVERIFY2(m_dialogs.log.last().startsWith(QStringLiteral("box:Unable to open file:")), qPrintable(m_dialogs.log.last()));
    QVERIFY(!m_dialogs.log.join(QLatin1Char('\n')).contains(QStringLiteral("完了しました")));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("kept.csv"), QStringLiteral("whole.csv")}));
}

void TestAppAgents::csvExportWindowThreadMakesNoFileCall_data()
{
    CFailingSave::AddRows();
}

// Once the user named the file, the window's thread hands the write over and makes no
// call on a path (a disk or mount that stalls would stall the window): the file is
// written, or the box says why not, when the worker is done.
void TestAppAgents::csvExportWindowThreadMakesNoFileCall()
{
    QFETCH(QString, failing);
    Build(3);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("agents.csv"));
    CFailingSave save(failing);
    if (!save.Place(out.path(), path))
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
    CThreadSyscalls trace;
    bool traced = false;
    m_dialogs.saveAnswered = [&] {
        THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
        traced = true;
        QVERIFY(save.Arm());
    };
    m_dialogs.log.clear();
    m_dialogs.saveAnswers = QStringList{path};
    m_window->Form().toolButton_ExportCsv->click();
    if (!traced)
        return; // the trace could not start: skipped (or failed) there
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.log.last().startsWith(QStringLiteral("box:")), 30000);
    // The export's own calls: those that name its folder (the network model's timers
    // run on this thread meanwhile and are no part of the export).
    const QStringList calls = trace.Stop().filter(out.path());
    save.Disarm();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));
    if (save.Fault() == EQvzSaveFault::kNone) {
        QVERIFY(m_dialogs.log.last().contains(QStringLiteral("完了しました")));
        QVERIFY(CutWritesReadAll(path).startsWith("\xEF\xBB\xBF"));
    } else {
        QCOMPARE(m_dialogs.log.last(), QStringLiteral("box:Unable to open file:%1").arg(save.UserText(path)));
    }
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
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("revision")).toString(), QStringLiteral("Rev.1.00.00"));
    ui.tabWidget_Slaves->setCurrentIndex(1);
    QTest::mouseClick(Box(1, 1), Qt::LeftButton, {}, Box(1, 1)->rect().center());
    rows = m_window->SlaveHookRows();
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("tab")).toInt(), 1);
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("revision")).toString(), QStringLiteral("Rev.1.00.00"));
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
