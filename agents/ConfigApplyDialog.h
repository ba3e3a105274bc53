#pragma once
// The CONFIG import of one agent: the user picks a file, Execute sends it whole
// through the facade and the dialog shows the outcome on its result page; a
// successful import is recorded in the agent's label (file and local time). The
// agent restarts by itself afterwards.
//
// GUI thread only. The chosen file is read on a worker (ChosenFileRead.h): the dialog
// answers meanwhile with its file and Execute buttons off, and its end drops the
// read. The transfer goes out from a worker too, so an agent slow to answer never
// holds the window (no progress is shown). Escape or Close while it is out cancels it
// (nothing more of it goes out but its abort) and closes the dialog at once, saying
// the agent may hold part of it.

#include "ChosenFileRead.h"

#include "common/QvzRequestSender.h"
#include "common/QvzResult.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class CQvzElidedPathField;
class IQvzAgentDialogsHost;
class IQvzNetworkController;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class configapplydialog : public QDialog
{
    Q_OBJECT

public:
    configapplydialog(const unsigned char *mac, IQvzAgentDialogsHost &host, IQvzNetworkController &facade,
                      QWidget *parent = nullptr);

    void SetPathElided();
    QString FilePath() const { return m_path; }
    int DataLength() const { return m_length; }
    // True while the transfer is out: a close then cancels it.
    bool ImportOut() const { return m_requests.Pending() > 0; }
    // True while a chosen file is read on the worker.
    bool Reading() const { return m_fileReads.Pending() > 0; }

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButtonFileSelect_clicked();
    void on_pushButtonExecute_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonOK_clicked();

private:
    void BuildForm();
    // Fixes the height to the form's full height less the two widgets hidden.
    void FixHeightWithout(const QWidget *first, const QWidget *second);
    void ImportEnded(const StQvzRetWithSwitchResult &result);
    // The worker's read of `chosen` came back.
    void FileRead(const QString &chosen, EQvzChosenFile outcome, const QByteArray &data);
    // The choice buttons as the dialog stands: off while a file is read, Execute on
    // once a file was taken.
    void ShowChoiceState();

    IQvzAgentDialogsHost &m_host;
    IQvzNetworkController &m_facade;
    QByteArray m_mac;
    QByteArray m_data;
    int m_length = 0;
    QString m_path;
    CQvzRequestSender m_requests;
    CQvzRequestSender m_fileReads;

    QLabel *label_3 = nullptr;
    QGroupBox *groupBoxFirmware = nullptr;
    QLineEdit *lineEditFirmwarePath = nullptr;
    CQvzElidedPathField *m_pathField = nullptr;
    QPushButton *pushButtonFileSelect = nullptr;
    QLabel *label_title = nullptr;
    QLabel *label_detail = nullptr;
    QPushButton *pushButtonCancel = nullptr;
    QPushButton *pushButtonExecute = nullptr;
    QPushButton *pushButtonOK = nullptr;
};

// Runs the CONFIG import of the agent `mac` (six bytes; six zero bytes otherwise)
// modally over `parent` and deletes it.
void ConfigApplyClicked(QWidget *parent, const QByteArray &mac, IQvzAgentDialogsHost &host,
                        IQvzNetworkController &facade);
