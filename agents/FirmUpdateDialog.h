#pragma once
// The firmware update of one agent from a file on the computer: loads the file,
// starts the transfer on the facade's firmware worker, turns the statuses that come
// back into a small state machine, a progress bar and button states, and cancels: the
// cancel closes the dialog at once (the worker finishes alone, reporting to nobody).
// The file is not inspected: any file that opens and whose length fits the transfer
// is sent. It is read on a worker (ChosenFileRead.h): the dialog answers meanwhile,
// with its file and update buttons off, and a close drops the read.
//
// GUI thread only. The statuses arrive queued, in the order the worker sent them,
// through the agent settings dialog that opened this one (UpdateStatusFW). The
// worker reads the data buffer until the closing status, so the buffer is replaced
// only in the states 0 and 1 and freed by the destructor.

#include "ChosenFileRead.h"

#include "common/QvzRequestSender.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class CQvzElidedPathField;
class IQvzAgentDialogsHost;
class IQvzNetworkController;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class firmupdatedialog : public QDialog
{
    Q_OBJECT

public:
    enum FW_UPDATE_STATE {
        FWUP_STATE_NO_FILE = 0,   // no firmware data loaded
        FWUP_STATE_READY = 1,     // data loaded (or a transfer has ended); an update can start
        FWUP_STATE_REQUESTING = 2, // the transfer was started; no status yet
        FWUP_STATE_UPDATING = 3,  // statuses arriving; the update button cancels
        FWUP_STATE_CANCELLING = 4, // a cancel was sent; waiting for the closing status
    };

    firmupdatedialog(const unsigned char *mac, IQvzAgentDialogsHost &host, IQvzNetworkController &facade,
                     QWidget *parent = nullptr);
    ~firmupdatedialog() override;

    // One transfer status: the bytes transferred so far, or negative when the
    // transfer failed or was cancelled.
    void UpdateStatusFW(int transferredSize);
    // Sets the state and applies the widget table; 0.
    int ChangeStateFWUpdate(FW_UPDATE_STATE state);
    void ControlWidgetState();
    void OutputFwUpdateFailMessage();
    void SetFWPathElided();

    FW_UPDATE_STATE State() const { return m_state; }
    int DataLength() const { return m_length; }
    QString FilePath() const { return m_path; }
    QString LastFolder() const { return m_lastFolder; }
    // True while a chosen file is read on the worker.
    bool Reading() const { return m_fileReads.Pending() > 0; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_pushButtonFileSelect_clicked();
    void on_pushButtonUpdate_clicked();

private:
    void BuildForm();
    // The transfer ended (finished, failed or cancelled): state 1, bar hidden.
    void EndTransfer();
    // The user's cancel: the transfer is told to stop, and the dialog closes at once,
    // saying the switch may hold part of the image.
    void CancelTransfer();
    void RestoreCursor();
    bool Busy() const;
    // The worker's read of `chosen` came back.
    void FileRead(const QString &chosen, EQvzChosenFile outcome, const QByteArray &data);
    // The dialog ended: a read still out reports to nobody.
    void DropFileRead();

    IQvzAgentDialogsHost &m_host;
    IQvzNetworkController &m_facade;
    QByteArray m_mac;
    QByteArray m_data;
    int m_length = 0;
    QString m_path;
    QString m_lastFolder;
    FW_UPDATE_STATE m_state = FWUP_STATE_NO_FILE;
    // The wait cursor is pushed once per started transfer and popped once.
    bool m_cursorPushed = false;
    CQvzRequestSender m_fileReads;

    QGroupBox *groupBoxFirmware = nullptr;
    QLineEdit *lineEditFirmwarePath = nullptr;
    CQvzElidedPathField *m_pathField = nullptr;
    QPushButton *pushButtonFileSelect = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *pushButtonUpdate = nullptr;
    QLabel *label_3 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
