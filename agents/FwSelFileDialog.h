#pragma once
// Step 1 of the batch firmware update: the marked agents grouped by model, one
// firmware file chosen per model and checked by its header (FwHeaderCheck.h), the
// option to confirm the revision on the agents after the transfer, and Execute,
// which runs the run dialog (SlavesFwupDialog) modally on top of this one.
//
// GUI thread only. A chosen file is opened and its header checked on a worker
// (ChosenFileRead.h): the dialog answers meanwhile, its choice and Execute buttons off,
// and its end drops the check. The transfer's reply counts reach it queued through the batch
// launch (IQvzBatchProgressSink) and go on to the run dialog while one is open.

#include "BatchLaunch.h"
#include "BatchConfigRecords.h"
#include "ChosenFileRead.h"

#include "common/QvzRequestSender.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class CQvzElidedPathField;
class IQvzBatchFwHost;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class SlavesFwupDialog;

// One row of the table: one model of the marked agents.
struct _FwFileSelInfo {
    QString modelName;
    int count = 0;        // marked agents of this model
    QString filePath;     // empty until a file is chosen
    QString revisionText; // "-" until then; the file's revision, or the bad-file text
};

class FwSelFileDialog : public QDialog, public IQvzBatchProgressSink
{
    Q_OBJECT

public:
    FwSelFileDialog(const QList<QByteArray> &macs, IQvzBatchFwHost &host, QWidget *parent);
    ~FwSelFileDialog() override;

    // Passed on to the run dialog while one is open.
    void SetMaxReplyCount(int count) override;
    void SetReplyCount(int count, const QByteArray &mac) override;

    QList<_FwFileSelInfo> Rows() const { return m_rows; }
    QList<_SlavesOperate> RunList() const { return m_operations; }
    QList<QByteArray> Macs() const { return m_macs; }
    bool CompareFlag() const { return m_compare; }
    QString LastFile() const { return m_lastFile; }
    SlavesFwupDialog *RunDialog() const { return m_runDialog; }
    // True while a chosen file is checked on the worker.
    bool Reading() const { return m_fileReads.Pending() > 0; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButtonSelFileEvery_clicked();
    void on_pushButtonExecute_clicked();
    void on_pushButtonCancel_clicked();
    void on_checkBoxFwUpCompare_clicked(bool checked);

private:
    void BuildForm();
    void InitList();
    void DispList();
    void JdgExcuteButton();
    QWidget *AddFwFileSel(const QString &model, const QString &path);
    void SetPathElided_All();
    void SetPathElided_Column(const QString &model, const QString &path);
    QString CreateFilePath(const QString &model, QString *revision) const;
    bool ChkMagicCode() const;
    // The worker's check of the file chosen for the model's row came back. Taken: the
    // row shows the file and its revision. Too large: no run could send it, so the row
    // is cleared rather than keep an earlier file. Otherwise the row is unchanged.
    void FileChecked(const QString &model, const QString &path, EQvzChosenFile outcome, const QString &revision);
    // The choice buttons off while a file is checked.
    void ShowReading();

    IQvzBatchFwHost &m_host;
    QString m_lastFile;
    SlavesFwupDialog *m_runDialog = nullptr;
    QList<_FwFileSelInfo> m_rows;
    QList<QByteArray> m_macs;
    QList<_SlavesOperate> m_operations;
    QList<QPair<QByteArray, QString>> m_agentModels;
    bool m_compare = true;
    CQvzRequestSender m_fileReads;

    QLabel *m_title = nullptr;
    QLabel *m_explanation = nullptr;
    QTableWidget *m_table = nullptr;
    QCheckBox *m_checkBoxFwUpCompare = nullptr;
    QPushButton *m_pushButtonExecute = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
    QList<CQvzElidedPathField *> m_pathFields;
};
