#pragma once
// The question a batch run dialog shows when the user presses its abort button, the
// notice while the abort goes on, and the notice that the run was aborted. One class
// for the three operations, chosen by type:
//   0 firmware update, 1 CONFIG import, 2 CONFIG export: the question (Yes / No);
//   3, 4, 5 the same operations: the aborted notice with OK at once.
//
// Firmware (0 and 3): the dialog drives its parent, the firmware run dialog, through
// four connections made by name: its Signal_Pause/Signal_Resume/Signal_Abort to the
// parent's Slot_Pause/Slot_Resume/Slot_Abort, and the parent's Signal_AbortComplete
// to Slot_AbortComplete. The worker pauses from the moment the question opens.
// CONFIG (1 and 2): Yes polls the batch running flag once a second (timing table)
// and accepts as soon as the worker has stopped; No rejects.
//
// The caller sets the window flags (a tool window with a title bar only), runs it and
// deletes it. Escape never closes it. GUI thread only.

#include <QDialog>
#include <QString>

class CAgentBatchState;
class QLabel;
class QPushButton;

class CancelMsgDialog : public QDialog
{
    Q_OBJECT

public:
    // `batchState` is the running flag the CONFIG types wait on; without one (or for
    // the firmware types) a CONFIG abort counts as done at the first poll.
    CancelMsgDialog(int type, QWidget *parent, const CAgentBatchState *batchState = nullptr);
    ~CancelMsgDialog() override;

    int Type() const { return m_type; }

signals:
    void SelYes(); // kept for callers that connect to it; never emitted
    void Abort();
    void Signal_Abort();
    void Signal_Pause();
    void Signal_Resume();

public slots:
    void Slot_AbortComplete();
    void on_pushButtonOK_clicked();
    void on_pushButtonYes_clicked();
    void on_pushButtonNo_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    bool IsFirmware() const { return m_type == 0 || m_type == 3; }
    void ShowAborted();

    // The form.
    QLabel *label_title = nullptr;
    QLabel *label_detail = nullptr;
    QPushButton *pushButtonOK = nullptr;
    QPushButton *pushButtonYes = nullptr;
    QPushButton *pushButtonNo = nullptr;

    QWidget *m_parent = nullptr;
    int m_type = 0;
    QString m_title;
    QString m_question;
    QString m_aborting;
    QString m_aborted;
    int m_timerId = 0;
    const CAgentBatchState *m_batchState = nullptr;
    QList<QMetaObject::Connection> m_parentConnections;
};
