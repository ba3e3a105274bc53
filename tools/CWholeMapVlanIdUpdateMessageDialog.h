#pragma once
// The box "VLAN情報の取得中" shown before the whole map opens: a collector thread asks
// the network model to read the VLANs of every device in the tree afresh and waits
// until every reading has ended; Cancel stops the readings and waits for them too.
//
// The box and its slots run on the GUI thread, the collector's run() on its own; the
// collector object lives on the GUI thread, so the box's requests reach it directly
// (its flags are atomic) and its two reports reach the box queued. The box never
// deletes a collector that still runs.

#include "common/QvzWorkerThread.h"

#include <QByteArray>
#include <QDialog>

#include <atomic>

class IQvzToolsHost;
class QKeyEvent;
class QLabel;
class QPushButton;

class CWholeMapVlanIdUpdateConfirmThread : public CQvzWorkerThread
{
    Q_OBJECT

public:
    // first: the interface MAC, whose rows get no reading; second: the reference
    // node, whose reading starts first.
    CWholeMapVlanIdUpdateConfirmThread(const QByteArray &firstMac, const QByteArray &secondMac, IQvzToolsHost &host,
                                       QObject *owner);
    ~CWholeMapVlanIdUpdateConfirmThread() override;

    bool IsCancelRequested() const { return m_cancel.load(); }
    // How many devices the last Get started (read after the thread has ended).
    int StartedCount() const { return m_started.load(); }
    // Undoes the connections with the box (the destructor does it too).
    void Finalize();

signals:
    void Finished();
    void CancelCompleted();

public slots:
    // Starts the collection when the thread is not running (both flags cleared).
    void StartRequest();
    // Sets the cancel flag while the thread runs: no further reading is started,
    // the running ones are asked to stop and waited for. (The stop request of the
    // base ends the run at its next tick instead.)
    void Canceled();

protected:
    void run() override;

private:
    bool Wait();
    bool Cancel();
    void Get();
    void Initialize();

    QObject *m_owner;
    QByteArray m_firstMac;
    QByteArray m_secondMac;
    IQvzToolsHost &m_host;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_started{0};
    QList<QMetaObject::Connection> m_connections;
};

class CWholeMapVlanIdUpdateMessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CWholeMapVlanIdUpdateMessageDialog(IQvzToolsHost &host, QWidget *parent = nullptr);
    ~CWholeMapVlanIdUpdateMessageDialog() override;

    // Collects the VLANs and returns when the collection has ended: true when it
    // finished, false when it was cancelled (or the run ended otherwise).
    bool ShowDialog(const QByteArray &firstMac, const QByteArray &secondMac);
    bool IsFinishedGettingVlanID() const { return m_finished; }
    void SetFinishedGettingVlanID(bool finished) { m_finished = finished; }
    QPushButton *CancelButton() const { return m_cancelButton; }
    CWholeMapVlanIdUpdateConfirmThread *Collector() const { return m_collector; }

signals:
    void StartRequest();
    void StopRequest();
    void Canceled();

public slots:
    void OnCancelButtonClicked();
    void Finished();
    void CancelCompleted();

    // Ends the box only once the collection has reported its end: the map must not
    // open on VLANs that are still being read. A close of the window (Alt+F4, the
    // window manager) or a reject from anywhere else is refused until then.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Initialize();
    void Finalize();
    void StartVlanIdUpdateConfirmThread(const QByteArray &firstMac, const QByteArray &secondMac);
    void RetireCollector();

    IQvzToolsHost &m_host;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_textLabel = nullptr;
    bool m_finished = false;
    bool m_ended = false; // the collector reported the end of the collection
    CWholeMapVlanIdUpdateConfirmThread *m_collector = nullptr;
};
