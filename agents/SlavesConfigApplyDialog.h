#pragma once
// Step 2 of the batch CONFIG import: imports the chosen file into each agent, one
// agent after another, with a progress bar that also follows the transfer's replies,
// an abort question, a text log and the result report. What it shares with the
// export run is in CConfigRunDialog.
//
// SetMaxReplyCount and SetReplyCount are called from the transfer's thread: the first
// stores an atomic, the second only emits a signal that reaches the GUI thread queued.

#include "ConfigRunDialog.h"

#include <atomic>

class SlavesConfigApplyDialog : public CConfigRunDialog
{
    Q_OBJECT

public:
    SlavesConfigApplyDialog(const QList<_SlavesOperate> &agents, IQvzBatchConfigHost &host, QWidget *parent);
    ~SlavesConfigApplyDialog() override;

    // ---- Any thread ----
    void SetMaxReplyCount(int count) { m_maxReplyCount.store(count); }
    void SetReplyCount(int count) { emit UpdateProgressSignal(count); }

signals:
    void UpdateProgressSignal(qint32 count);

public slots:
    // One reply of the running transfer, or -1 when it failed.
    void UpdateProgress(qint32 count);

protected:
    QString Message(int key, const QStringList &args) const override;
    QString LogMessage(int kind, const _ConfigOperateDispInfo &row) const override;
    CConfigTransferThread *CreateWorker(const _SlavesOperate &agent) override;
    void RowCompleted(const _ConfigOperateDispInfo &row) override;

private:
    std::atomic<int> m_maxReplyCount{0};
    CQvzReplyProgress m_replyProgress;
};
