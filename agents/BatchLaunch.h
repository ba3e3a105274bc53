#pragma once
// The launch of the three batch operations on the marked agents (firmware update,
// CONFIG import, CONFIG export) and the road their transfer progress takes to the
// open batch dialog; also the road of the single-agent firmware statuses to the
// agent settings dialog the window holds.
//
// Threads: Launch and the host's answers run on the GUI thread. The forwarding
// operations (SetFwMaxReplyCount and the others, NotifyStatusFWUpdate) are called
// by the protocol's transfer code on the thread doing the transfer: they only read
// atomics and post the value queued to the GUI thread, where the dialog open at
// that moment (if any) receives it. They never touch a widget.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

class QDialog;
class QWidget;
class SlaveSettingDialog;

// The three batch operations; also the index of their open dialog.
enum class EQvzBatchKind : int { FirmwareUpdate = 0, ConfigApply = 1, ConfigSave = 2 };

// What the step-1 dialog of a batch takes of the transfer progress. A firmware
// count names the agent; a CONFIG count comes with an empty MAC.
class IQvzBatchProgressSink
{
public:
    virtual ~IQvzBatchProgressSink() = default;
    virtual void SetMaxReplyCount(int count) = 0;
    virtual void SetReplyCount(int count, const QByteArray &mac) = 0;
};

// What the launch needs of the agent list and the main window (GUI thread).
class IQvzBatchLaunchHost
{
public:
    virtual ~IQvzBatchLaunchHost() = default;
    // The MACs of every agent whose mark of tab `tabKind` (1 firmware, 2 CONFIG) is
    // set, in the agent list's (route) order, hidden rows included.
    virtual QList<QByteArray> CheckedAgentMacs(int tabKind) = 0;
    virtual QWidget *LaunchParent() = 0;
    // A new step-1 dialog of the operation for these agents; the launch runs and
    // deletes it. It takes the progress when it is an IQvzBatchProgressSink.
    virtual QDialog *CreateBatchDialog(EQvzBatchKind kind, const QList<QByteArray> &macs, QWidget *parent) = 0;
    // The agent settings dialog shown now (null when none).
    virtual SlaveSettingDialog *CurrentSettingDialog() = 0;
};

class CBatchLaunch : public QObject
{
    Q_OBJECT

public:
    explicit CBatchLaunch(IQvzBatchLaunchHost &host, QObject *parent = nullptr);
    ~CBatchLaunch() override;

    // Refuses with a box when no agent is marked; otherwise runs the operation's
    // step-1 dialog modally with the marked agents and deletes it.
    void Launch(EQvzBatchKind kind);
    // The step-1 dialog running now (GUI thread), null when none.
    QDialog *OpenDialog(EQvzBatchKind kind) const;

    // ---- Any thread ----
    void SetFwMaxReplyCount(int count);
    void SetFwReplyCount(int count, const unsigned char *mac);
    void SetConfigMaxReplyCount(int count);
    void SetConfigReplyCount(int count);
    // A single-agent firmware status for the agent settings dialog; true when posted.
    bool NotifyStatusFWUpdate(int transferredSize);
    // The last counts forwarded to an open dialog.
    int LastMaxReplyCount(EQvzBatchKind kind) const;
    int LastReplyCount(EQvzBatchKind kind) const;

signals:
    // Carry a count from the transfer thread to the GUI thread (connected queued).
    void maxReplyCountPosted(int kind, int count);
    void replyCountPosted(int kind, int count, QByteArray mac);
    void firmwareStatusPosted(int transferredSize);

private:
    void DeliverMaxReplyCount(int kind, int count);
    void DeliverReplyCount(int kind, int count, const QByteArray &mac);
    void DeliverFirmwareStatus(int transferredSize);
    bool Forward(EQvzBatchKind kind, int count, const QByteArray &mac, bool maximum);

    IQvzBatchLaunchHost &m_host;
    // Written on the GUI thread around a dialog's run; read by the transfer thread
    // only to drop progress while no dialog runs, never followed.
    std::atomic<QDialog *> m_open[3] = {{nullptr}, {nullptr}, {nullptr}};
    std::atomic<int> m_maxCount[3] = {{0}, {0}, {0}};
    std::atomic<int> m_count[3] = {{0}, {0}, {0}};
};
