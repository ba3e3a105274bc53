#include "CHistoryFileWriteThread.h"

#include "CNetworkEventStore.h"
#include "EventMessageText.h"
#include "HistoryFileFormat.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzWholeFile.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <memory>

CHistoryFileWriteThread::CHistoryFileWriteThread(CNetworkEventStore *store, QObject *parent)
    : CQvzWorkerThread(parent), m_store(store)
{
}

CHistoryFileWriteThread::~CHistoryFileWriteThread()
{
    if (isRunning())
        StopAndWait(3000);
}

int CHistoryFileWriteThread::StartRequest()
{
    Restart();
    return 0;
}

void CHistoryFileWriteThread::Request()
{
    StHistoryWriteRequest request;
    request.kind = 1;
    request.path = m_store->HistoryTextPath();
    request.flags = kFlagFullRewrite;
    {
        QMutexLocker lock(&m_queueMutex);
        m_requests.append(request);
    }
    Wake();
}

void CHistoryFileWriteThread::Request(const QString &path, QObject *asker, HistorySaveTold told)
{
    StHistoryWriteRequest request;
    request.kind = 1;
    request.path = path;
    request.flags = kFlagDisplayText;
    request.asker = asker;
    request.told = std::move(told);
    {
        QMutexLocker lock(&m_queueMutex);
        m_requests.append(request);
    }
    Wake();
}

void CHistoryFileWriteThread::RequestDelete(QObject *asker, HistorySaveTold told)
{
    StHistoryWriteRequest request;
    request.kind = 2;
    request.asker = asker;
    request.told = std::move(told);
    {
        QMutexLocker lock(&m_queueMutex);
        m_requests.append(request);
    }
    Wake();
}

void CHistoryFileWriteThread::UnRequest()
{
    QMutexLocker lock(&m_queueMutex);
    if (!m_requests.isEmpty())
        m_requests.removeFirst();
}

bool CHistoryFileWriteThread::IsRequestWrite() const
{
    QMutexLocker lock(&m_queueMutex);
    return !m_requests.isEmpty();
}

bool CHistoryFileWriteThread::IsEnableWrite() const
{
    return !m_execRead.load() && IsRequestWrite();
}

QList<StHistoryWriteRequest> CHistoryFileWriteThread::PendingRequests() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_requests;
}

bool CHistoryFileWriteThread::TakeFirstRequest(StHistoryWriteRequest *request)
{
    QMutexLocker lock(&m_queueMutex);
    if (m_requests.isEmpty())
        return false;
    *request = m_requests.takeFirst();
    return true;
}

quint32 CHistoryFileWriteThread::WriteHistoryFile()
{
    StHistoryWriteRequest request;
    if (!TakeFirstRequest(&request))
        return QVZ_SUCCESS;
    return PerformAndTell(request);
}

quint32 CHistoryFileWriteThread::PerformAndTell(const StHistoryWriteRequest &request)
{
    m_textResult = StQvzSaveResult::Saved(request.path);
    quint32 result = QVZ_SUCCESS;
    if (request.kind == 2) {
        m_textResult = m_store->DeleteHistoryFile();
        if (!m_textResult)
            result = QVZ_ERR_HISTORY_OPEN;
    } else {
        result = PerformRequest(request);
    }
    if (!request.told)
        return result;
    // Looked at again on the asker's thread: one deleted meanwhile is told nothing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [asker = request.asker, told = request.told, saved = m_textResult] {
            if (asker)
                told(saved);
        },
        Qt::QueuedConnection);
    return result;
}

quint32 CHistoryFileWriteThread::PerformRequest(const StHistoryWriteRequest &request)
{
    qCDebug(lcEvents) << "CHistoryFileWriteThread::run History File Write Start";
    QList<CNetworkEventInfo> events;
    quint64 generation = 0;
    QHash<QByteArray, QString> storedTexts;
    m_store->GetNetworkEventInfo(events, &generation, &storedTexts);
    if (events.isEmpty())
        return QVZ_SUCCESS;

    const bool writeCsv = request.flags & kFlagHistoryCsv;
    const bool writeText = request.flags & kFlagDisplayText;
    // A deletion of the whole history outdates this copy only for our own files;
    // an export to the user's file writes what the user saw.
    const bool ownFiles = writeCsv || request.path == m_store->HistoryTextPath();

    // Both files are opened before either is written, and each replaces its old
    // content only when every byte of it was written (commit), so no failure leaves a
    // file cut.
    std::unique_ptr<QvzWholeFile> csv;
    std::unique_ptr<QvzWholeFile> text;
    if (writeCsv) {
        csv = std::make_unique<QvzWholeFile>(m_store->HistoryCsvPath());
        if (!csv->open()) {
            qCDebug(lcEvents) << "CHistoryFileWriteThread: cannot open" << m_store->HistoryCsvPath();
            return QVZ_ERR_HISTORY_OPEN;
        }
    }
    if (writeText) {
        text = std::make_unique<QvzWholeFile>(request.path);
        if (!text->open()) {
            qCDebug(lcEvents) << "CHistoryFileWriteThread: cannot open" << request.path;
            m_textResult = text->result();
            if (csv)
                csv->cancel();
            return QVZ_ERR_HISTORY_OPEN;
        }
    }

    QByteArray csvBytes;
    QByteArray textBytes;
    if (csv)
        csvBytes = QvzHistoryFile::ByteOrderMark();
    if (text)
        textBytes = QvzHistoryFile::ByteOrderMark();
    IQvzEventContext *context = m_store->GetContext();
    for (const CNetworkEventInfo &event : events) {
        const QByteArray line = QvzHistoryFile::FormatHistoryLine(event);
        if (csv)
            csvBytes += line;
        if (text) {
            // A loaded event keeps the text it was stored with: made now, before the
            // devices are known again, it would lose what only they tell.
            const auto stored = storedTexts.constFind(line);
            QString message;
            if (stored != storedTexts.constEnd())
                message = stored.value();
            else if (context)
                ConvertEventMessage(*context, message, event);
            textBytes += QvzHistoryFile::FormatDisplayLine(event, message);
        }
    }
    // A write that failed is remembered by its file, whose commit then fails.
    if (csv)
        csv->write(csvBytes);
    if (text)
        text->write(textBytes);

    quint32 result = QVZ_SUCCESS;
    {
        QMutexLocker fileLock(&m_store->HistoryFileMutex());
        if (ownFiles && generation != m_store->HistoryGeneration()) {
            qCDebug(lcEvents) << "CHistoryFileWriteThread: history deleted meanwhile, request dropped";
            if (csv)
                csv->cancel();
            if (text)
                text->cancel();
            return QVZ_SUCCESS;
        }
        if (csv && !csv->commit())
            result = QVZ_ERR_HISTORY_OPEN;
        if (text && !text->commit()) {
            result = QVZ_ERR_HISTORY_OPEN;
            m_textResult = text->result();
        }
    }
    qCDebug(lcEvents) << "CHistoryFileWriteThread::run History File Write Finish";
    return result;
}

void CHistoryFileWriteThread::WritePendingOnStop()
{
    if (m_execRead.load())
        return;
    bool fullDone = false;
    StHistoryWriteRequest request;
    while (TakeFirstRequest(&request)) {
        // Every full rewrite writes the list as it is now: one is enough.
        if (request.flags == kFlagFullRewrite) {
            if (fullDone)
                continue;
            fullDone = true;
        }
        PerformAndTell(request);
    }
}

void CHistoryFileWriteThread::run()
{
    while (!m_stop.load()) {
        if (IsEnableWrite())
            WriteHistoryFile();
        // One request per tick while requests wait; with none (or while the history
        // is read) it sleeps until a request, the end of the reading or a stop.
        if (IsEnableWrite())
            SleepFor(QvzTiming::Ms(QvzTiming::WorkerTick));
        else
            SleepUntilWoken();
    }
    WritePendingOnStop();
}
