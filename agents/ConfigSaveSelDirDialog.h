#pragma once
// Step 1 of the batch CONFIG export: the user picks a destination folder; Execute
// makes the run's folder "config_<yyyyMMddhhmmss>" inside it (on a worker; a folder
// that cannot be made says why in a box), names one file per agent after its MAC and
// runs the export run dialog (SlavesOperateDialog) with them. Escape does not close
// it. GUI thread only.

#include "BatchConfigRecords.h"

#include "common/QvzRequestSender.h"
#include "common/QvzWholeFile.h"

#include <QDialog>
#include <QList>

class CQvzElidedPathField;
class IQvzBatchConfigHost;
class QLabel;
class QLineEdit;
class QPushButton;

class ConfigSaveSelDirDialog : public QDialog
{
    Q_OBJECT

public:
    ConfigSaveSelDirDialog(const QList<QByteArray> &macs, IQvzBatchConfigHost &host, QWidget *parent);
    ~ConfigSaveSelDirDialog() override;

    QList<QByteArray> Macs() const { return m_macs; }
    QString ChosenFolder() const { return m_folder; }
    // The operations the last Execute handed to the run dialog.
    QList<_SlavesOperate> Operations() const { return m_operations; }
    // Shows the chosen folder elided on the left; nothing without one.
    void SetPathElided();

public slots:
    void on_pushButtonDirSelect_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonExecute_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    // The run in the folder the worker made, or the box saying why it is not there.
    void RunInFolder(const QString &runFolder, const StQvzSaveResult &made);

    QLabel *label_4 = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *lineEditPath = nullptr;
    QPushButton *pushButtonDirSelect = nullptr;
    QPushButton *pushButtonExecute = nullptr;
    QPushButton *pushButtonCancel = nullptr;
    CQvzElidedPathField *m_pathField = nullptr;

    IQvzBatchConfigHost &m_host;
    QString m_folder;
    QList<QByteArray> m_macs;
    QList<_SlavesOperate> m_operations;
    // Makes the run's folder off the window's thread.
    CQvzRequestSender m_makeFolder;
};
