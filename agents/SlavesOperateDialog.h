#pragma once
// Step 2 of the batch CONFIG export: reads each agent's configuration into its file
// of the run folder, one agent after another, with progress per agent, an abort
// question, a text log and the result report. What it shares with the import run is
// in CConfigRunDialog.

#include "ConfigRunDialog.h"

class SlavesOperateDialog : public CConfigRunDialog
{
    Q_OBJECT

public:
    SlavesOperateDialog(const QList<_SlavesOperate> &operations, IQvzBatchConfigHost &host, QWidget *parent);

protected:
    QString Message(int key, const QStringList &args) const override;
    QString LogMessage(int kind, const _ConfigOperateDispInfo &row) const override;
    CConfigTransferThread *CreateWorker(const _SlavesOperate &agent) override;
};
