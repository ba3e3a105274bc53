#pragma once
// The workers of the batch CONFIG transfer: one thread per agent, so the transfer,
// which blocks until it ends, never runs on the GUI thread.
//   CSlavesOperateThread (export): reads the agent's configuration through the facade
//   and writes it whole to its file (QvzWholeFile: the old file or the new, never a mix).
//   CConfigApplyThread (import): reads its file and sends it to the agent.
// Each appends its agent's result to the batch state and then emits FinUpdate(),
// once; a run dialog starts one at a time and reads the result after the signal.
// They are workers (CQvzWorkerThread): the stop request asks one that has not begun
// its transfer to skip it and cancels a transfer under way (nothing more of it goes
// out but its abort; its result is the cancel's, QVZ_ERR_NTWK_CANCELLED), and an owner
// ends one through the worker's retirement.
//
// Program-side errors of their own, with the result code -1:
//   2 no file path; 3 the import file cannot be read (also: it is no regular file);
//   4 the export file cannot be written; 5 the import file is empty; 11 the import
//   file is larger than a transfer can hold (kQvzAgentFileMax, just under 2 GiB).

#include "BatchConfigRecords.h"

#include "common/QvzWorkerThread.h"

class IQvzBatchConfigHost;

// Reads a CONFIG file to import whole into `data`: GENERAL_ERROR_NONE, or the
// program-side error above (3, 5 or 11; `data` then empty). The size is judged
// before a byte is read; only a regular file is opened.
_eGeneralError QvzReadConfigFile(const QString &path, QByteArray *data);

class CConfigTransferThread : public CQvzWorkerThread
{
    Q_OBJECT

public:
    // Empties the batch state's results: the previous agent's result goes.
    CConfigTransferThread(QObject *parent, const _SlavesOperate &agent, IQvzBatchConfigHost &host);
    // Starts the thread (Restart: nothing while it still runs); 0. The worker's
    // StopRequest() asks a thread that has not begun its transfer to skip it.
    int StartRequest();

signals:
    void FinUpdate();

protected:
    void run() override;
    virtual StQvzRetWithSwitchResult Transfer(const QByteArray &mac, const QString &path) = 0;

    // Why the file was not written, in the user's words: set by a transfer whose save
    // the disk refused (the worker's own thread).
    QString m_saveRefusal;

    IQvzBatchConfigHost &m_host;
    QByteArray macAddress;
    QString filePath;
    QString fileRevision;
};

class CSlavesOperateThread : public CConfigTransferThread
{
    Q_OBJECT

public:
    CSlavesOperateThread(QObject *parent, const _SlavesOperate &agent, IQvzBatchConfigHost &host);
    StQvzRetWithSwitchResult ConfigSave(QByteArray mac, QString path);

protected:
    StQvzRetWithSwitchResult Transfer(const QByteArray &mac, const QString &path) override
    {
        return ConfigSave(mac, path);
    }
};

class CConfigApplyThread : public CConfigTransferThread
{
    Q_OBJECT

public:
    CConfigApplyThread(QObject *parent, const _SlavesOperate &agent, IQvzBatchConfigHost &host);
    StQvzRetWithSwitchResult ConfigApply(QByteArray mac, QString path);

protected:
    StQvzRetWithSwitchResult Transfer(const QByteArray &mac, const QString &path) override
    {
        return ConfigApply(mac, path);
    }
};
