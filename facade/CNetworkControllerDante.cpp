// Dante reads of the facade: a device is found by its MAC among the browsed Dante
// devices, then asked by its Dante name. The local Dante software's interfaces, through
// its ConMon manager, with a bounded wait for the caller.

#include "CNetworkController.h"

#include "common/QvzWindowWait.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzWorkerThread.h"
#include "dante/layer/cmm_interfaces.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <vector>

quint32 CNetworkController::GetDanteDeviceName(const unsigned char *mac, std::string *name)
{
    if (!mac || !name)
        return QVZ_ERR_PARAM;
    return m_danteController.GetDeviceName(mac, name);
}

quint32 CNetworkController::GetDanteInputFlow(const unsigned char *mac, StDanteFlowData *flows)
{
    if (!mac || !flows)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetInputFlow(name, flows);
}

quint32 CNetworkController::GetDanteOutputFlow(const unsigned char *mac, StDanteFlowData *flows)
{
    if (!mac || !flows)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetOutputFlow(name, flows);
}

quint32 CNetworkController::GetDanteSampleRate(const unsigned char *mac, quint32 *rate)
{
    if (!mac || !rate)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetSampleRate(name, rate);
}

quint32 CNetworkController::GetDanteBitDepth(const unsigned char *mac, quint32 *depth)
{
    if (!mac || !depth)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetBitDepth(name, depth);
}

quint32 CNetworkController::GetDanteLatency(const unsigned char *mac, quint32 *latency)
{
    if (!mac || !latency)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetLatency(name, latency);
}

quint32 CNetworkController::GetDantePortStatus(const unsigned char *mac, StDantePortStatus *status, bool clearErrors)
{
    if (!mac || !status)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetPortStatus(name, status, clearErrors);
}

quint32 CNetworkController::GetDanteIfStatus(const unsigned char *mac, StDanteIfStatus *status)
{
    if (!mac || !status)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetIfStatus(name, status, mac);
}

quint32 CNetworkController::GetDanteClockStatus(const unsigned char *mac, bool *mute, bool *locked,
                                                QList<QString> *portStates)
{
    if (!mac || !mute || !locked)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetClockStatus(name, mute, locked, portStates);
}

quint32 CNetworkController::GetDanteManufacturerName(const unsigned char *mac, std::string *manufacturer,
                                                     std::string *product)
{
    if (!mac || !manufacturer || !product)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetManufacturerName(name, manufacturer, product);
}

quint32 CNetworkController::GetDantePullUpDown(const unsigned char *mac, quint32 *pull)
{
    if (!mac || !pull)
        return QVZ_ERR_PARAM;
    std::string name;
    if (const quint32 rc = m_danteController.GetDeviceName(mac, &name))
        return rc; // not browsed: the getter is not asked
    return m_danteController.GetPullUpDown(name, pull);
}

bool CNetworkController::IsDanteAlive(const unsigned char *mac)
{
    return m_danteController.IsAlive(mac);
}

// ---- The ConMon manager's interfaces ----

// A manager operation on a worker thread of its own: the caller waits a bounded time,
// and a worker still talking to a silent manager outlives that wait with its own copies.
// The job (its result and end) is shared by the caller and the worker; the worker object
// is the controller's to delete, never while it runs.
struct CNetworkController::StDanteManagerJob {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    quint32 result = 0;
    CQvzWorkerThread *worker = nullptr; // the controller's
};

namespace {

// Runs one manager operation. The manager's calls have their own bound
// (DanteManagerConnect): the stop flag has nothing to cut short.
class CDanteManagerWorker : public CQvzWorkerThread
{
public:
    explicit CDanteManagerWorker(std::function<void()> operation) : m_operation(std::move(operation)) {}

protected:
    void run() override { m_operation(); }

private:
    const std::function<void()> m_operation;
};

} // namespace

quint32 CNetworkController::RunDanteManagerJob(const std::function<quint32()> &work)
{
    return RunDanteManagerJob(work, nullptr);
}

quint32 CNetworkController::RunDanteManagerJob(const std::function<quint32()> &work, const std::atomic<bool> *cancel)
{
    ReapDanteManagerJobs(false);
    auto job = std::make_shared<StDanteManagerJob>();
    job->worker = new CDanteManagerWorker([job, work] {
        const quint32 result = work();
        std::lock_guard<std::mutex> lock(job->lock);
        job->result = result;
        job->finished = true;
        job->done.notify_all();
    });
    job->worker->start();
    bool finished = false;
    quint32 result = QVZ_ERR_NTWK_TIMEOUT;
    QvzWindowWait::Note("Dante manager", QvzTiming::Ms(QvzTiming::DanteManagerCallerWait));
    {
        // A cancel is looked at every request step; without one the wait is one piece.
        const auto bound = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteManagerCallerWait));
        const auto step = std::chrono::milliseconds(std::max<qint64>(1, QvzTiming::Ms(QvzTiming::DanteRequestStep)));
        std::unique_lock<std::mutex> lock(job->lock);
        while (!job->finished && !(cancel && cancel->load())) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= bound)
                break;
            job->done.wait_until(lock, cancel ? std::min(bound, now + step) : bound);
        }
        finished = job->finished;
        if (finished)
            result = job->result;
    }
    if (finished) {
        // Its run has returned its result: the thread is at most returning.
        QvzRetireWorker(job->worker, QvzTiming::Ms(QvzTiming::ThreadStopWait));
    } else {
        qCDebug(lcFacade, "[%s][%d] the ConMon manager did not answer in time; its worker goes on", __func__, __LINE__);
        std::lock_guard<std::mutex> lock(m_danteManagerJobsLock);
        m_danteManagerJobs.push_back(job);
    }
    return result;
}

void CNetworkController::ReapDanteManagerJobs(bool finalWait)
{
    std::list<std::shared_ptr<StDanteManagerJob>> jobs;
    {
        std::lock_guard<std::mutex> lock(m_danteManagerJobsLock);
        jobs.swap(m_danteManagerJobs);
    }
    std::list<std::shared_ptr<StDanteManagerJob>> running;
    for (const auto &job : jobs) {
        bool finished = false;
        if (finalWait)
            QvzWindowWait::Note("Dante manager end", QvzTiming::Ms(QvzTiming::ThreadStopWait));
        {
            std::unique_lock<std::mutex> lock(job->lock);
            finished = finalWait ? job->done.wait_for(lock,
                                                      std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::ThreadStopWait)),
                                                      [&] { return job->finished; })
                                 : job->finished;
        }
        if (finished) {
            QvzRetireWorker(job->worker, QvzTiming::Ms(QvzTiming::ThreadStopWait));
        } else if (finalWait) {
            // The worker holds only its own copies and the job; it ends within the
            // manager's bound and is deleted then.
            qCDebug(lcFacade, "[%s][%d] a ConMon manager worker still runs; left to end alone", __func__, __LINE__);
            QvzRetireWorker(job->worker, 0);
        } else {
            running.push_back(job);
        }
    }
    std::lock_guard<std::mutex> lock(m_danteManagerJobsLock);
    m_danteManagerJobs.splice(m_danteManagerJobs.end(), running);
}

quint32 CNetworkController::GetDanteManagerInterfaces(QByteArray *primary, QByteArray *secondary)
{
    if (!primary || !secondary)
        return QVZ_ERR_PARAM;
    auto macs = std::make_shared<std::vector<unsigned char>>(2 * WPC_MAC_LEN, 0);
    const quint32 result = RunDanteManagerJob([macs] {
        return static_cast<quint32>(cmm_get_interfaces(macs->data(), macs->data() + WPC_MAC_LEN));
    });
    if (result != 0)
        return result;
    *primary = QByteArray(reinterpret_cast<const char *>(macs->data()), WPC_MAC_LEN);
    *secondary = QByteArray(reinterpret_cast<const char *>(macs->data() + WPC_MAC_LEN), WPC_MAC_LEN);
    return 0;
}

quint32 CNetworkController::SetDanteManagerInterfaces(const QString &primary)
{
    return SetDanteManagerInterfaces(primary, nullptr);
}

quint32 CNetworkController::SetDanteManagerInterfaces(const QString &primary, const std::atomic<bool> *cancel)
{
    // The manager takes interface names of at most 127 wide characters.
    std::vector<wchar_t> wide(128, L'\0');
    const std::wstring text = primary.left(127).toStdWString();
    std::copy(text.begin(), text.end(), wide.begin());
    return RunDanteManagerJob([wide] { return static_cast<quint32>(cmm_set_interfaces(wide.data(), nullptr)); },
                              cancel);
}

// ---- The Dante worker ----

int CNetworkController::SwitchDanteInterface(const QString &name, int ifIndex)
{
    QueueDanteStep(true, [this, name, ifIndex] {
        // The manager's answer changes nothing of what follows: the layer is reset and
        // started on the interface asked for either way, as the window did before.
        const quint32 result = SetDanteManagerInterfaces(name, &m_danteEnding);
        if (result != 0)
            qCDebug(lcFacade, "[%s][%d] the ConMon manager's interface: 0x%x", __func__, __LINE__, result);
        if (m_danteEnding.load())
            return;
        m_danteController.Reset();
        m_danteController.SetUseIfIndexNum(ifIndex);
        if (!m_danteEnding.load())
            m_danteController.Start();
    });
    return 0;
}

void CNetworkController::QueueDanteStep(bool isSwitch, std::function<void()> run)
{
    {
        std::lock_guard<std::mutex> lock(m_danteStepsLock);
        if (isSwitch)
            m_danteSteps.remove_if([](const StDanteStep &queued) { return queued.isSwitch; });
        StDanteStep step;
        step.isSwitch = isSwitch;
        step.run = std::move(run);
        m_danteSteps.push_back(std::move(step));
    }
    // Started once, at the first step; it sleeps between steps until the next one.
    if (!m_danteWorker.HasStarted())
        m_danteWorker.Restart();
    m_danteWorker.Wake();
}

void CNetworkController::RunDanteSteps(CQvzCallWorker &worker)
{
    while (!worker.IsStopRequested()) {
        std::function<void()> run;
        {
            std::lock_guard<std::mutex> lock(m_danteStepsLock);
            if (!m_danteSteps.empty()) {
                run = std::move(m_danteSteps.front().run);
                m_danteSteps.pop_front();
                m_danteStepRunning = true;
            }
        }
        if (!run) {
            worker.SleepUntilWoken();
            continue;
        }
        run();
        std::lock_guard<std::mutex> lock(m_danteStepsLock);
        m_danteStepRunning = false;
    }
}

bool CNetworkController::DanteStepsIdle()
{
    std::lock_guard<std::mutex> lock(m_danteStepsLock);
    return m_danteSteps.empty() && !m_danteStepRunning;
}
