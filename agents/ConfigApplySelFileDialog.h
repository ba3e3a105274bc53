#pragma once
// Step 1 of the batch CONFIG import: which file each marked agent receives, chosen in
// one of three ways: a file per agent; one file for all (only when all agents are of
// one model); or a folder searched, subfolders included, for each agent's file named
// after its MAC ("00_11_22_aa_bb_cc.conf", letters in any case). Execute pairs every
// agent with its file and runs the import run dialog (SlavesConfigApplyDialog); when
// some agent has none, a message lists them and the dialog stays open. The folder is
// searched once per Execute, on a worker, for every agent's file at once; the dialog
// answers meanwhile (its choices and Execute off) and its end drops the search.
//
// The transfer's reply counts reach the run dialog through SetMaxReplyCount and
// SetReplyCount (IQvzBatchProgressSink), which the window calls on the GUI thread.

#include "BatchConfigRecords.h"
#include "BatchLaunch.h"

#include "common/QvzRequestSender.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

class CQvzElidedPathField;
class IQvzBatchConfigHost;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class SlavesConfigApplyDialog;

enum _SLAVES_CONFIG_APPLY_SEL : int {
    SLAVES_CONFIG_APPLY_SEL_EVERY = 0,
    SLAVES_CONFIG_APPLY_SEL_ALL = 1,
    SLAVES_CONFIG_APPLY_SEL_DIR = 2,
};

class ConfigApplySelFileDialog : public QDialog, public IQvzBatchProgressSink
{
    Q_OBJECT

public:
    ConfigApplySelFileDialog(const QList<QByteArray> &macs, IQvzBatchConfigHost &host, QWidget *parent);
    ~ConfigApplySelFileDialog() override;

    QList<QByteArray> Macs() const { return m_macs; }
    // The run list of the last Execute.
    QList<_SlavesOperate> RunList() const { return m_runList; }
    int Mode() const { return m_mode; }
    // The run dialog open now (null when none).
    SlavesConfigApplyDialog *RunDialog() const;

    // Passed on to the open run dialog; nothing without one.
    void SetMaxReplyCount(int count) override;
    void SetReplyCount(int count);
    void SetReplyCount(int count, const QByteArray &) override { SetReplyCount(count); }

    // The file of the agent in the current mode; empty when it has none. In the folder
    // mode, the file the last search found (the folder is not searched here).
    QString CreateFilePath(const QByteArray &mac) const;
    // The first non-hidden file below `folder` (subfolders included, hidden folders and
    // links to folders left out) named after the agent, letters in any case.
    static QString CreateFilePathRecursive(const QByteArray &mac, const QString &folder);
    // The same for every name of `names` in one walk of `folder`: the first file of
    // each name found, keyed by the name case-folded. The walk ends once each is found.
    // Any thread; it lists folders, so never the window's.
    static QHash<QString, QString> FindConfigFiles(const QStringList &names, const QString &folder);
    // True while the folder is searched on the worker.
    bool Searching() const { return m_search.Pending() > 0; }

public slots:
    void on_pushButtonSelFileEvery_clicked();
    void on_pushButtonFileSelAll_clicked();
    void on_pushButtonFileSelDir_clicked();
    void on_radioButton_every_toggled(bool checked);
    void on_radioButton_All_toggled(bool checked);
    void on_radioButton_dir_toggled(bool checked);
    void on_pushButtonExecute_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildForm();
    void InitList();
    void DispList();
    QWidget *AddConfigFileSel(const QByteArray &mac);
    void SetPathElided_Every(const QByteArray &mac, const QString &path);
    void SetPathElided_All();
    void SetPathElided_Dir();
    void JdgExcuteButton();
    void InitDisp(int mode);
    void ChooseFileFor(const QByteArray &mac);
    // Pairs every agent with its file (the folder's as `found` gives them) and runs.
    void RunWith(const QHash<QString, QString> &found);
    // The choices and Execute off while the folder is searched.
    void ShowSearching();

    // The form.
    QLabel *label_title = nullptr;
    QLabel *label_detail = nullptr;
    QGroupBox *groupBox = nullptr;
    QRadioButton *radioButton_every = nullptr;
    QRadioButton *radioButton_All = nullptr;
    QRadioButton *radioButton_dir = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QTableWidget *tableWidget_SlaveInfo = nullptr;
    QLineEdit *lineEditPath_All = nullptr;
    QPushButton *pushButtonFileSelAll = nullptr;
    QLineEdit *lineEditPath_Dir = nullptr;
    QPushButton *pushButtonFileSelDir = nullptr;
    QPushButton *pushButtonExecute = nullptr;
    QPushButton *pushButtonCancel = nullptr;
    CQvzElidedPathField *m_allField = nullptr;
    CQvzElidedPathField *m_dirField = nullptr;

    IQvzBatchConfigHost &m_host;
    QList<_SlavesOperate> m_everyChoices;
    QString m_oneFile;
    QString m_folder;
    QPointer<SlavesConfigApplyDialog> m_runDialog;
    int m_mode = SLAVES_CONFIG_APPLY_SEL_EVERY;
    QList<_ConfigOperateDispInfo> m_rows;
    QList<QByteArray> m_macs;
    QList<_SlavesOperate> m_runList;
    // The folder's files, as the search of the last Execute found them.
    QHash<QString, QString> m_folderFiles;
    CQvzRequestSender m_search;
};
