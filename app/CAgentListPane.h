#pragma once
// The agent view of the main window: its three tables over the one agent list (the
// list tab, the firmware tab and the CONFIG tab), the rebuild of the list from the
// tree, the search word, the check marks and counts, the tab switch, the display
// settings and the CSV export. The rules live in agents/ (route walk, filter, counts,
// CSV bytes); this pane wires them to the form and reaches the core and the rest of
// the window through IAgentListPaneHost.
//
// The cell widgets of a long table (settings buttons, check boxes, kind icons,
// address buttons) are made for the rows near the view only, as the device list's
// are; a row's check box state is kept with the row until its widget exists.
//
// GUI thread only.

#include "agents/AgentViewRules.h"
#include "agents/IQvzAgentsHost.h"

#include "app/forms/QVZmonitorForm.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class CNetworkManager;
class IQvzUserDialogs;
class QEvent;
class QTableWidget;
class QTableWidgetItem;
class CQvzViewRedraw;
class QTimer;
class QWidget;
struct _PingThreadInfo;

// What the agent view needs of the window beyond the agents' own host.
class IAgentListPaneHost : public IQvzAgentsHost
{
public:
    virtual IQvzUserDialogs &Dialogs() = 0;
    virtual QWidget *DialogParent() = 0;
    virtual CNetworkManager *Network() = 0;
    // The computer's capture interface.
    virtual QByteArray GetSelectIFMacAddr() = 0;
    virtual const QList<_PingThreadInfo *> &KeepAlivePingThreads() = 0;
    // The row colour of a device's snapshot status; true when the row is coloured.
    virtual bool IsChangeColor(const QByteArray &mac, bool snapshotUse, ENetWorkStatus status, QColor &colour) = 0;
    virtual QString GetPathIcon(const QByteArray &mac) = 0;
    // The address cell of the device list, with its browser button.
    virtual QWidget *AgentAddressCell(const QByteArray &mac, const QString &address, bool coloured,
                                      const QColor &colour) = 0;
    // A row's settings button was clicked (the agent is its accessible name).
    virtual void AgentSettingsButtonClicked(QObject *button) = 0;
    // The list tab's shown columns (the display settings).
    virtual QvzAgentColumnsShown AgentColumnsShown() = 0;
    // The ten display flags, and their change by the display-settings dialog.
    virtual const bool *ListDisplayFlagArray() = 0;
    virtual void SetDispSettingSlavesItem(bool *flags) = 0;
};

class CAgentListPane : public QObject
{
    Q_OBJECT

public:
    CAgentListPane(Ui::QVZmonitorClass &ui, IAgentListPaneHost &host, QObject *parent);

    // ---- The list ----
    int UpdateSlavesInfo();
    // The records of a rebuild, route order not yet applied.
    void SearchBaseDevice(QList<_SlavesInfo> *list);
    void CreateDispListSlaves(QList<_SlavesInfo> *list, const QByteArray &mac, ENetWorkStatus status,
                              const QString &route);

    // ---- Tables ----
    int InitList_Slaves();
    int InitList_Slaves_FwUp();
    int InitList_Slaves_Config();
    int DispList_Slaves();
    int DispList_Slaves_FwUp();
    int DispList_Slaves_Config();
    void ClearList_Slaves();
    void ClearList_Slaves_FwUp();
    void ClearList_Slaves_Config();
    bool JdgDispData_Slaves(const _SlavesInfo &info, int kind);
    QWidget *AddSlavesSettingBtnCell(const QByteArray &mac, const QColor &colour);
    QWidget *AddSlavesChkBoxCell(const QByteArray &mac, QTableWidget *table, int kind, const QColor &colour);

    // ---- Search ----
    void SetSearchWordSlaves(int kind);
    QString SearchWord() const { return m_searchWord; }
    void on_pushButton_Search();
    void on_pushButton_Search_FwUp();
    void on_pushButton_Search_Config();
    void on_pushButton_Search_Del();
    void on_pushButton_Search_Del_FwUp();
    void on_pushButton_Search_Del_Config();
    int DispSlaves(bool stamp);
    // After a redraw of the tree: the list rebuilt, and each table drawn at once when
    // it is in view, else when it comes into view, from the model of that moment.
    void RefreshAfterTree();
    // Any thread. The registry learned a fact the agent list shows (a name, a firmware
    // revision): the list is rebuilt and the tables in view drawn again, at most once
    // an AgentFactsRedraw for all the facts learned meanwhile; tables out of view wait
    // for their view.
    void RegistryFactsChanged();
    // The agent list's rebuilds from the tree and the registry so far.
    int ListRebuilds() const { return m_rebuilds; }
    // The list tab's time of retrieval: now.
    void StampRetrieved();
    int DispSlaves_FwUp() { return DispList_Slaves_FwUp(); }
    int DispSlaves_Config() { return DispList_Slaves_Config(); }
    void UpdateSlaveList();

    // ---- Marks and counts ----
    void SetChkState_Slaves(int kind, QTableWidget *table);
    bool GetChkState_Slaves(const QByteArray &mac, int kind);
    unsigned Get_CheckedNum_Slaves(int kind);
    void SetAllChkState_Slaves(bool on, int kind, QTableWidget *table);
    void ClearChkBox_Slaves(int kind, QTableWidget *table);
    QString createListTargetCountText();
    QString createFwupTargetCountText();
    QString createConfigExecTargetCountText();
    void on_checkboxSlavesExec_btnClicked() { createFwupTargetCountText(); }
    void on_checkboxSlavesConfigExec_btnClicked() { createConfigExecTargetCountText(); }
    void on_pushButton_AllChk_clicked();
    void on_pushButton_AllRelease_clicked();
    void on_pushButton_AllChk_Config_clicked();
    void on_pushButton_AllRelease_Config_clicked();
    // The MACs of the rows each tab's last redraw showed, in drawing order.
    const QList<QByteArray> &ShownMacs(int kind) const;

    // ---- Tabs, keys and cells ----
    void on_tabWidget_Slaves_currentChanged(int index);
    bool eventFilter_LineEdit_Search(QObject *watched, QEvent *event, int kind);
    bool eventFilter_tablewidget_slaves(QObject *watched, QEvent *event);
    void on_tableWidget_Slaves_currentCellChanged(int nowRow, int nowClm);
    void on_tableWidget_Slaves_FwUp_currentCellChanged(int nowRow, int nowClm);
    void on_tableWidget_Slaves_Config_currentCellChanged(int nowRow, int nowClm);

    // ---- Display settings and export ----
    void on_pushButton_DispSetting();
    void on_pushButton_ExportCsv();

    // The current tab's rows for the test harness: route, name, MAC text, colour,
    // firmware revision (list and firmware tabs), mark.
    QJsonArray SlaveHookRows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct StRowCells {
        QByteArray mac;
        bool coloured = false;
        QColor colour;
        QString icon;
        QString address;
        bool button = false; // list tab: the settings button
        bool checked = false; // firmware and CONFIG tabs: the box until its widget exists
        bool made = false;
    };
    // What one row shows: its record and the looks its cells are made from.
    struct StRowPlan {
        _SlavesInfo info;
        StRowCells cells;
        bool noRevision = false; // list tab: the revision shows as "-"
        bool operator==(const StRowPlan &other) const;
    };
    struct StTab {
        QTableWidget *table = nullptr;
        int row = 0;
        int column = 0;
        QList<QByteArray> shown;
        std::vector<StRowCells> cells;
        bool filling = false;
        // The last full draw's search word and shown columns, and the plans the rows
        // now show; drawn is false once the table was emptied.
        bool drawn = false;
        QString drawnWord;
        QvzAgentColumnsShown drawnColumns{};
        std::vector<StRowPlan> plans;
    };

    StTab &Tab(int kind);
    void RememberCurrentCell(int kind, int row, int column);
    bool PlanRow(int kind, const _SlavesInfo &info, const QvzAgentColumnsShown &shown, StRowPlan *plan);
    // A row's items by column (null where the tab has none), to be put in the table.
    using StRowItems = std::array<QTableWidgetItem *, 13>;
    StRowItems MakeRowItems(int kind, int index, const StRowPlan &plan);
    void FillRow(int kind, int row, int index, const StRowPlan &plan);
    void RefillRow(int kind, QTableWidgetItem *anchor, int index, const StRowPlan &plan);
    void RemoveRowWidgets(int kind, int row);
    int Redraw(int kind);
    // A table coming into view: the list rebuilt from the tree and the registry of
    // this moment, and the table drawn from it; a tab switched to (`switched`) has its
    // marks cleared first.
    void DrawComingIntoView(int kind, bool switched = false);
    // The registry's facts of the last AgentFactsRedraw, drawn into the tables in view.
    void DrawFactsInView();
    void UpdateChangedRows(int kind, const std::vector<StRowPlan> &plans);
    int KindOf(const QTableWidget *table) const;
    int InitTable(int kind);
    void ClearTable(int kind);
    void BeginRedraw(int kind, int rows);
    void EndRedraw(int kind, int drawn);
    void ShowCountsAndCells(int kind);
    void MakeVisibleCells(int kind);
    void MakeRowCells(int kind, int row);
    // A row's box state and MAC (whether or not its widget exists yet).
    int CellIndex(int kind, int row) const;
    // The picture cache's word that these files' pictures are decoded.
    void PicturesReady(const QStringList &files);
    bool RowBoxChecked(int kind, int row) const;
    void SetRowBox(int kind, int row, bool on);
    QString SearchLabelText();
    void RedrawAfterSearch(int kind);

    Ui::QVZmonitorClass &ui;
    IAgentListPaneHost &m_host;
    QString m_searchWord;
    StTab m_tabs[3];
    QString m_normalStyle[3];
    // The route order of the last rebuild's routes.
    CAgentRouteOrder m_routeOrder;
    // The marks of the list a rebuild replaces, by MAC; used inside one rebuild only.
    QMap<QByteArray, bool> m_fwupMarks;
    QMap<QByteArray, bool> m_configMarks;
    CQvzViewRedraw *m_facts = nullptr;
    int m_rebuilds = 0;
    // The tab the last tab switch drew; a tab coming into view before its switch is
    // drawn by the switch, right after.
    int m_switchedTab = 0;
};
