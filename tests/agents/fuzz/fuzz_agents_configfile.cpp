// Fuzz target for the CONFIG files of the batch runs, through the workers the run
// dialogs start: an import worker reads its file and sends it to the agent, an
// export worker writes what the agent answered to its file.
//
// The first byte chooses the run: 0 an import, 1 an export that is then imported
// again, 2 an import for a MAC of another length than six, 3 an import without a
// file path. The rest is the file (or what the agent answers). The agent is the fake
// device-access facade of the tests. Beyond not crashing it checks what the workers
// promise: a file is sent as it stands, byte for byte, once; an empty file is refused
// with its reason and nothing is sent; an exported file holds exactly what the agent
// answered and imports again unchanged; a MAC that names no agent or a missing path
// sends nothing; the result a worker records is the one it returned, for its agent.
//
// Built with clang it is a libFuzzer target; built without, the same file gets a
// main that replays the seed corpus, so CTest always runs it.

#include "agents/AgentBatchState.h"
#include "agents/ConfigTransferThreads.h"
#include "agents/IQvzBatchConfigHost.h"
#include "support/FakeNetworkController.h"
#include "support/FuzzChecks.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 64 * 1024;
const QByteArray kMac = QByteArray::fromHex("024b7c000001");

class Host : public IQvzBatchConfigHost
{
public:
    FakeNetworkController facade;
    CAgentBatchState state;

    void GetSlavesInfoList(QString, unsigned, QList<_SlavesInfo> *out) override { out->clear(); }
    CAgentBatchState &AgentBatchState() override { return state; }
    void SetThreadConditionChangeIdle(bool) override {}
    IQvzNetworkController *BatchFacade() override { return &facade; }
    void ChangeConfigApplyInfo(const QByteArray &, const QString &, const QString &) override {}
};

QString FilePath(const char *name)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        abort();
    return folder.filePath(QLatin1String(name));
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    Fuzz::Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    Fuzz::Check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Runs the worker on its own thread, as the run dialog does, and checks that the
// one result it recorded is for its agent.
StQvzRetWithSwitchResult RunWorker(CConfigTransferThread &worker, Host &host, const QByteArray &mac)
{
    worker.StartRequest();
    Fuzz::Check(worker.wait(60000));
    const QList<_SlavesOperateResult> results = host.state.GetSlavesOperateResult();
    Fuzz::Check(results.size() == 1 && results.at(0).mac == mac);
    const StQvzRetWithSwitchResult result = results.at(0).result;
    Fuzz::Check(results.at(0).status == (result.eQvzRet == QVZ_SUCCESS ? 1 : 4));
    return result;
}

int SendCount(const Host &host)
{
    return host.facade.calls().count(QStringLiteral("SetConfigFile"));
}

void Import(Host &host, const QByteArray &mac, const QString &path, const QByteArray &bytes)
{
    CConfigApplyThread worker(nullptr, _SlavesOperate{mac, path, QString()}, host);
    const StQvzRetWithSwitchResult result = RunWorker(worker, host, mac);
    if (mac.size() != 6 || path.isEmpty()) {
        Fuzz::Check(result.eQvzRet == QVZ_ERR_GENERAL && result.eGeneralError == GENERAL_ERROR_2);
        Fuzz::Check(SendCount(host) == 0);
    } else if (bytes.isEmpty()) {
        Fuzz::Check(result.eQvzRet == QVZ_ERR_GENERAL && result.eGeneralError == GENERAL_ERROR_5);
        Fuzz::Check(SendCount(host) == 0);
    } else {
        Fuzz::Check(result.eQvzRet == QVZ_SUCCESS && result.eGeneralError == GENERAL_ERROR_NONE);
        Fuzz::Check(SendCount(host) == 1);
        Fuzz::Check(host.facade.written(QStringLiteral("SetConfigFile")).toByteArray() == bytes);
    }
}

void Export(Host &host, const QByteArray &bytes)
{
    host.facade.Edit(kMac, [&bytes](FakeNetworkController::Device &device) { device.configFile = bytes; });
    const QString path = FilePath("exported.conf");
    QFile::remove(path);
    CSlavesOperateThread worker(nullptr, _SlavesOperate{kMac, path, QString()}, host);
    const StQvzRetWithSwitchResult result = RunWorker(worker, host, kMac);
    Fuzz::Check(result.eQvzRet == QVZ_SUCCESS && result.eGeneralError == GENERAL_ERROR_NONE);
    Fuzz::Check(ReadFile(path) == bytes);

    // What was exported is imported again as it stands.
    Host again;
    again.facade.SetDevice(kMac, FakeNetworkController::Device());
    Import(again, kMac, path, bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The workers log each refusal; the fuzzer's output stays clean.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, static_cast<int>(size - 1));
    Host host;
    host.facade.SetDevice(kMac, FakeNetworkController::Device());
    const QString path = FilePath("agent.conf");
    WriteFile(path, bytes);
    switch (data[0] % 4) {
    case 0:
        Import(host, kMac, path, bytes);
        break;
    case 1:
        Export(host, bytes);
        break;
    case 2:
        Import(host, kMac.left(5), path, bytes);
        break;
    default:
        Import(host, kMac, QString(), bytes);
        break;
    }
    return 0;
}
