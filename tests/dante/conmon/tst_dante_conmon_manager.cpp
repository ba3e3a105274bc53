// The ConMon manager client and the interface selection against our own ConMon
// manager on 127.0.0.1:8850, in a network namespace of their own. The operations'
// waits come from the timing table, scaled down so a missing manager costs
// milliseconds while one that answers still has room on a loaded machine.

#include "ClientTestSupport.h"

#include "common/QvzTiming.h"
#include "dante/DanteCapture.h"
#include "dante/layer/cmm_interfaces.h"
#include "dante/peers/CmmTestManager.h"
#include "dante/peers/NetnsLoopback.h"
#include "dante/src/conmon_client/cmm_client_private.h"
#include "dante/src/dgcp2/dgcp2_heap.h"
#include "support/RootTests.h"

#include <QtTest>

#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <memory>
#include <unistd.h>

namespace {

// Filled by main() before Qt starts and read by initTestCase(). It is empty when the loopback
// namespace was entered, and otherwise holds the reason shown for skipping.
std::string g_skipReason;

// 5 s to connect and 31 s in all become 1 s and 6.2 s: a manager that answers
// never misses the connection wait.
const int kAnsweringScale = 20;
// 500 ms and 3.1 s, for the cases that sit out the whole wait after connecting.
const int kWholeWaitScale = 10;
// 100 ms and 620 ms, where nothing answers the connect.
const int kUnansweredScale = 2;

// The two addresses differ only in their last byte, so a comparison with one of them also fails
// when the other interface was taken by mistake.
const uint8_t kMacEn0[6] = {0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0xCC};
const uint8_t kMacEn1[6] = {0x00, 0x1D, 0xC1, 0xAA, 0xBB, 0xCD};

// Returned by value, so a test can change its own copy, such as cutting num_interfaces to 1, while
// kOptions keeps both entries. The memset gives the unused interface slots a defined content.
cmm_options_t twoOptions()
{
    cmm_options_t options;
    memset(&options, 0, sizeof options);
    options.num_interfaces = 2;
    options.interfaces[0] = CmmTestManager::makeInterface(L"en0", kMacEn0);
    options.interfaces[1] = CmmTestManager::makeInterface(L"en1", kMacEn1);
    return options;
}

const cmm_options_t kOptions = twoOptions();

// One interface in slot 0 and zeros in the remaining slots. It serves both as the manager's
// current configuration and as the change a client sends.
cmm_config_t configOf(const cmm_interface_t &first)
{
    cmm_config_t config;
    memset(&config, 0, sizeof config);
    config.num_interfaces = 1;
    config.interfaces[0] = first;
    return config;
}

// A received body as a message the readers take.
std::unique_ptr<dgcp2_message_t> asMessage(const CmmTestManager::Bytes &body)
{
    std::unique_ptr<dgcp2_message_t> m(new dgcp2_message_t);
    memset(m.get(), 0, sizeof *m);
    dgcp2_message_prepare(m.get(), 2);
    memcpy(m->body, body.data(), body.size());
    dgcp2_head_set_size(dgcp2_message_get_head(m.get()), uint16_t(DGCP2_HEAD2_SIZE + body.size()));
    return m;
}

// Collects a copy of each event a client reports, in order of arrival. The tests clear the list
// before each step, so what it holds afterwards belongs to that step alone.
struct Events
{
    std::vector<cmm_client_event_info_t> list;

    // Static, so that it can be handed over as a plain callback; it finds its object through the
    // client's context. The context must therefore be an Events before the first event is raised.
    static void record(cmm_client *client, const cmm_client_event_info_t *info)
    {
        static_cast<Events *>(cmm_client_get_context(client))->list.push_back(*info);
    }
    // True only when a single event carries all the given bits; extra bits in that event do no
    // harm. Two events with one of the bits each do not count, so a combined mask also checks that
    // the changes came together.
    bool has(uint32_t flags) const
    {
        for (const auto &event : list) {
            if ((event.flags & flags) == flags)
                return true;
        }
        return false;
    }
};

} // namespace

// Each test configures the manager that init() made, starts it and then takes one of two ways. The
// interface tests call cmm_get_interfaces and cmm_set_interfaces, which run a whole connection
// inside the call, and check the result, the printed text and what the manager received. The
// client tests hold a cmm_client in m_client and move it along with pump().
class TestDanteConmonManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void getInterfacesGivesTheCurrentConfiguration_data();
    void getInterfacesGivesTheCurrentConfiguration();
    void setInterfacesSendsOneInterface();
    void setInterfacesOnARedundantSystem();
    void refusedNames_data();
    void refusedNames();
    void pendingConfigurationIsWaitedFor_data();
    void pendingConfigurationIsWaitedFor();
    void boundedWithoutAnAnsweringManager_data();
    void boundedWithoutAnAnsweringManager();
    void socketAboveTheSelectLimitIsNotWatched();

    void clientConnectsAndFollowsTheManager();
    void clientRequestsOneAtATime();
    void clientKeepalivesAndLostManager();

private:
    cmm_client *connectedClient(Events *events);
    bool pump(cmm_client *client, const std::function<bool()> &done, int timeoutMs = 3000);

    std::unique_ptr<CmmTestManager> m_manager;
    TestEnv m_env;
    // Null except in the client tests. They keep the client here and not in a local, so that
    // cleanup() releases it even when a check ends the test early.
    cmm_client *m_client = nullptr;
};

// QtTest runs no test function once initTestCase() has skipped or failed, so without the namespace
// nothing here reaches the manager's port.
void TestDanteConmonManager::initTestCase()
{
    if (!g_skipReason.empty())
        MESHLOOK_SKIP_NEEDS_ROOT(g_skipReason.c_str());
}

// Runs before each test function and each data row, so a scale or mode set by one row does not
// leak into the next. The manager is configured but not started: a test first changes its mode,
// info or status and then calls start() itself.
void TestDanteConmonManager::init()
{
    QvzTiming::SetScalePercent(kAnsweringScale);
    m_manager.reset(new CmmTestManager);
    m_manager->setOptions(twoOptions());
    m_manager->setCurrentConfig(configOf(CmmTestManager::makeInterface(L"en0", kMacEn0)));
}

// Runs after failed tests too. The client goes first, while the manager still exists to receive
// its disconnect, and m_client is set back to null so that the next cleanup does not delete it
// again.
void TestDanteConmonManager::cleanup()
{
    if (m_client) {
        cmm_client_disconnect(m_client);
        cmm_client_terminate(m_client);
        cmm_client_delete(m_client);
        m_client = nullptr;
    }
    m_manager.reset();
}

// Runs the client on the test's own thread: cmm_client_process is called from here, until done()
// holds or timeoutMs is over. The socket is asked for once, at the start, so the client must have
// it by then.
bool TestDanteConmonManager::pump(cmm_client *client, const std::function<bool()> &done, int timeoutMs)
{
    return pumpUntil(cmm_client_get_socket(client), [client] { cmm_client_process(client, nullptr); }, done,
                     timeoutMs);
}

// Creates a client and brings it up to having both the system options and the state. When a later
// step fails the client is still returned, so that m_client owns it and cleanup() can release it;
// callers check cmm_client_get_system_state to learn whether it got there.
cmm_client *TestDanteConmonManager::connectedClient(Events *events)
{
    cmm_client *client = cmm_client_new(m_env.env());
    if (!client || cmm_client_init(client, "test") != AUD_SUCCESS)
        return client;
    // Context, then callback, then connect: the connect already raises an event, and
    // Events::record uses the context without a check.
    cmm_client_set_context(client, events);
    cmm_client_set_event_cb(client, Events::record);
    if (cmm_client_connect(client) != AUD_SUCCESS)
        return client;
    // Being connected is not enough, as options and state arrive after the connect has been
    // answered. The result of the wait is not used here; a timeout shows as a missing state in the
    // caller.
    pump(client, [client] { return cmm_client_get_system_options(client) && cmm_client_get_system_state(client); });
    return client;
}

void TestDanteConmonManager::getInterfacesGivesTheCurrentConfiguration_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("known");
    QTest::newRow("ready") << int(CMM_SYSTEM_STATUS_READY) << true;
    QTest::newRow("status unknown") << int(CMM_SYSTEM_STATUS_UNKNOWN) << false;
}

void TestDanteConmonManager::getInterfacesGivesTheCurrentConfiguration()
{
    QFETCH(int, status);
    QFETCH(bool, known);
    m_manager->setSystemStatus(uint16_t(status));
    QVERIFY(m_manager->start());
    unsigned char primary[6] = {};
    unsigned char secondary[6] = {};
    DanteCapture out(stdout);
    // The return value is 0 here in both rows, and also in the tests where no manager answers, so
    // the addresses have to show whether a configuration was found.
    QCOMPARE(cmm_get_interfaces(primary, secondary), 0);
    const QByteArray printed = out.take();
    QCOMPARE(QByteArray(reinterpret_cast<char *>(primary), 6),
             known ? QByteArray(reinterpret_cast<const char *>(kMacEn0), 6) : QByteArray(6, '\0'));
    // The current configuration has one interface, so the secondary address is zero in both rows,
    // even though the options also offer en1.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(secondary), 6), QByteArray(6, '\0'));
    QVERIFY2(printed.contains("  Client connection state is now CONNECTED\n  Info is:\n  Version: 1.2.3\n"
                              "  Max Dante Networks: 1\n"),
             printed.constData());
    QVERIFY(printed.contains("  Options have changed, now:\n  Interfaces:\n    en0(00:1d:c1:aa:bb:cc)\n"
                             "    en1(00:1d:c1:aa:bb:cd)\n"));
    // The operation said goodbye.
    QVERIFY(m_manager->waitForRequest(DGCP2_OPCODE_DISCONNECT, 1, 2000));
}

void TestDanteConmonManager::setInterfacesSendsOneInterface()
{
    // Start from en1, so that setting en0 is a real change and the final comparison cannot pass on
    // the configuration init() gave the manager.
    m_manager->setCurrentConfig(configOf(CmmTestManager::makeInterface(L"en1", kMacEn1)));
    QVERIFY(m_manager->start());
    DanteCapture out(stdout);
    QCOMPARE(cmm_set_interfaces(L"en0", nullptr), aud_error_t(AUD_SUCCESS));
    const QByteArray printed = out.take();
    QVERIFY2(printed.contains("Action complete, no pending changes\n"), printed.constData());
    QVERIFY(m_manager->waitForRequest(CMM_OPCODE_SET_CONFIG, 1, 2000));
    // Compared byte for byte, so a change of layout, padding or byte order in the writer fails
    // here. The redundant case below reads its request back through cmmp_read_system_config
    // instead.
    const QByteArray expected = QByteArray::fromHex("0003000100080000"
                                                    "0001000c"
                                                    "00010010"
                                                    "000200180028"
                                                    "0000"
                                                    "000000650000006e0000003000000000"
                                                    "001dc1aabbcc");
    QCOMPARE(toBytes(m_manager->requestBodies(CMM_OPCODE_SET_CONFIG).at(0)).toHex(), expected.toHex());
    QVERIFY(m_manager->waitForRequest(DGCP2_OPCODE_DISCONNECT, 1, 2000));
    // Read after the goodbye has arrived. That follows the change on the same connection, so the
    // new configuration is in place by now.
    const cmm_state_t state = m_manager->state();
    QVERIFY(cmm_interface_equals(cmm_config_interface_at_index(&state.current_config, 0),
                                 &kOptions.interfaces[0]));
}

void TestDanteConmonManager::setInterfacesOnARedundantSystem()
{
    // Version 1.2.3 with two networks. The second number is what makes the system redundant, and
    // with it the secondary interface becomes part of the request.
    m_manager->setInfo({{1, 2, 3}, 2});
    QVERIFY(m_manager->start());
    DanteCapture out(stdout);
    QCOMPARE(cmm_set_interfaces(L"en0", nullptr), aud_error_t(AUD_SUCCESS));
    out.take();
    QVERIFY(m_manager->waitForRequest(CMM_OPCODE_SET_CONFIG, 1, 2000));
    const auto request = asMessage(m_manager->requestBodies(CMM_OPCODE_SET_CONFIG).at(0));
    cmm_config_t config;
    // The reader fills the configuration through this pointer, so the checks below look at config
    // itself.
    cmm_system_config_t change = {0, &config, 0};
    QCOMPARE(cmmp_read_system_config(request.get(), 0, &change), AUD_SUCCESS);
    QCOMPARE(int(cmm_config_num_interfaces(&config)), 2);
    QVERIFY(cmm_interface_equals(cmm_config_interface_at_index(&config, 0), &kOptions.interfaces[0]));
    // With a null secondary the request still has two entries, the second marked as not
    // configured. On a system with one network the same call sends a single entry.
    QVERIFY(!cmm_interface_is_configured(cmm_config_interface_at_index(&config, 1)));
}

void TestDanteConmonManager::refusedNames_data()
{
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QByteArray>("printed");
    // The text is compared as it is printed, spelling included.
    QTest::newRow("secondary on a non-redundant system")
        << "en0" << "en1" << QByteArray("Eror: cannot configure secondary interface a non-redundant system!\n");
    // The manager offers en0 and en1 only. The null QString makes the test pass a null pointer as
    // the secondary name.
    QTest::newRow("unknown primary") << "eth9" << QString() << QByteArray("Unknown interface \"eth9\"!\n");
}

void TestDanteConmonManager::refusedNames()
{
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(QByteArray, printed);
    QVERIFY(m_manager->start());
    const std::wstring first = primary.toStdWString();
    const std::wstring second = secondary.toStdWString();
    DanteCapture out(stdout);
    // isNull() and not isEmpty(): a null string means no secondary argument at all, while an empty
    // one would be passed on as a name.
    QCOMPARE(cmm_set_interfaces(first.c_str(), secondary.isNull() ? nullptr : second.c_str()),
             aud_error_t(AUD_ERR_INVALIDDATA));
    const QByteArray all = out.take();
    QVERIFY2(all.contains(printed), all.constData());
    // Waiting for the goodbye first gives the next check its meaning: the operation is over, so a
    // change it had sent would have come in before.
    QVERIFY(m_manager->waitForRequest(DGCP2_OPCODE_DISCONNECT, 1, 2000));
    QVERIFY(m_manager->requestBodies(CMM_OPCODE_SET_CONFIG).empty());
}

void TestDanteConmonManager::pendingConfigurationIsWaitedFor_data()
{
    QTest::addColumn<bool>("applies");
    QTest::newRow("applied after 200 ms") << true;
    QTest::newRow("pending for ever") << false;
}

void TestDanteConmonManager::pendingConfigurationIsWaitedFor()
{
    QFETCH(bool, applies);
    if (applies) {
        m_manager->setPendingDelay(std::chrono::milliseconds(200));
    } else {
        m_manager->setMode(CmmTestManager::Mode::NeverApplying);
        // At 10 percent the 31 s for the whole operation become 3.1 s, which this row sits out in
        // full. The other row keeps 20 percent, and its 6.2 s leave ample room for the 200 ms
        // delay.
        QvzTiming::SetScalePercent(kWholeWaitScale);
    }
    QVERIFY(m_manager->start());
    DanteCapture out(stdout);
    // The first change is pending when its call ends; the second call finds it so
    // and waits until the manager has applied the configuration, or gives up when
    // the whole wait on the manager is over.
    QCOMPARE(cmm_set_interfaces(L"en1", nullptr), aud_error_t(AUD_SUCCESS));
    QVERIFY(m_manager->waitForRequest(CMM_OPCODE_SET_CONFIG, 1, 2000));
    QCOMPARE(int(m_manager->state().system_status), int(CMM_SYSTEM_STATUS_CHANGING));
    // Started after the first call, so that the elapsed time is that of the second call alone.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(cmm_set_interfaces(L"en0", nullptr), applies ? aud_error_t(AUD_SUCCESS) : aud_error_t(AUD_ERR_TIMEDOUT));
    const qint64 elapsed = timer.elapsed();
    const QByteArray printed = out.take();
    // The captured text covers both calls: this line comes from the first, the waiting line from
    // the second.
    QVERIFY2(printed.contains("Action complete, no pending changes\n"), printed.constData());
    QVERIFY(printed.contains("Action complete, waiting for pending configuration to be applied..\n"));
    QCOMPARE(printed.contains("Action complete, configuration has been applied!\n"), applies);
    const cmm_state_t state = m_manager->state();
    if (applies) {
        QCOMPARE(int(state.system_status), int(CMM_SYSTEM_STATUS_READY));
        QVERIFY(cmm_interface_equals(cmm_config_interface_at_index(&state.current_config, 0),
                                     &kOptions.interfaces[0]));
    } else {
        QCOMPARE(int(state.system_status), int(CMM_SYSTEM_STATUS_CHANGING));
        // 3100 ms at this scale, so the second call has to end between 3100 and 4900 ms.
        const qint64 bound = QvzTiming::Ms(QvzTiming::DanteManagerTotal);
        QVERIFY2(elapsed >= bound && elapsed < bound + 1800, qPrintable(QString::number(elapsed)));
        // It still said goodbye.
        QVERIFY(m_manager->waitForRequest(DGCP2_OPCODE_DISCONNECT, 2, 2000));
    }
}

// A mode of -1 means the manager is not started, and a bound of -1 that no wait is expected to run
// out. Otherwise bound is the QvzTiming id of the wait that ends each call. Enums travel as int,
// which QtTest columns take without a metatype declaration.
void TestDanteConmonManager::boundedWithoutAnAnsweringManager_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("result");
    const int connect = QvzTiming::DanteManagerConnect;
    const int timedOut = AUD_ERR_TIMEDOUT;
    // Nothing on the port: the refused datagram says so at once, so the calls end
    // long before the whole connection wait, which is kept at its real 5 s.
    QTest::newRow("no manager running") << -1 << -1 << 100 << int(AUD_ERR_CONNREFUSED);
    QTest::newRow("manager refusing") << int(CmmTestManager::Mode::Refusing) << connect << kUnansweredScale
                                      << timedOut;
    QTest::newRow("manager silent") << int(CmmTestManager::Mode::Silent) << connect << kUnansweredScale << timedOut;
    QTest::newRow("connected, never any options or state")
        << int(CmmTestManager::Mode::Mute) << int(QvzTiming::DanteManagerTotal) << kWholeWaitScale << timedOut;
}

void TestDanteConmonManager::boundedWithoutAnAnsweringManager()
{
    QFETCH(int, mode);
    QFETCH(int, bound);
    QFETCH(int, scale);
    QFETCH(int, result);
    // Replaces the scale from init(). It must come before the calls and before the limits further
    // down, as QvzTiming::Ms gives scaled values.
    QvzTiming::SetScalePercent(scale);
    if (mode >= 0) {
        m_manager->setMode(CmmTestManager::Mode(mode));
        QVERIFY(m_manager->start());
    }
    unsigned char primary[6];
    unsigned char secondary[6];
    // A filler other than zero shows that the buffers were left alone; with zeros, an untouched
    // buffer would look like one that had been cleared.
    memset(primary, 0xAB, sizeof primary);
    memset(secondary, 0xAB, sizeof secondary);
    DanteCapture out(stdout);
    QElapsedTimer timer;
    timer.start();
    // Without a usable manager this still returns 0 and leaves the addresses as they were; only
    // cmm_set_interfaces reports the failure in its result.
    const int got = cmm_get_interfaces(primary, secondary);
    const aud_error_t set = cmm_set_interfaces(L"en0", nullptr);
    const qint64 elapsed = timer.elapsed();
    const QByteArray printed = out.take();
    QCOMPARE(got, 0);
    QCOMPARE(set, aud_error_t(result));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(primary), 6), QByteArray(6, char(0xAB)));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(secondary), 6), QByteArray(6, char(0xAB)));
    QVERIFY(m_manager->requestBodies(CMM_OPCODE_SET_CONFIG).empty());
    if (bound < 0) {
        // Both calls together, on a machine as busy as it gets, well inside one wait.
        const qint64 limit = QvzTiming::Ms(QvzTiming::DanteManagerConnect);
        QVERIFY2(elapsed < limit, qPrintable(QString::number(elapsed)));
        QVERIFY(!printed.contains("  Client connection state is now CONNECTED\n"));
        return;
    }
    // Only the manager that answers the connect gets the whole wait.
    const bool total = bound == QvzTiming::DanteManagerTotal;
    QCOMPARE(printed.contains("  Client connection state is now CONNECTED\n"), total);
    // Two calls, each bounded by its scaled wait, counted from the call's start.
    const qint64 limit = QvzTiming::Ms(QvzTiming::Id(bound));
    // For the managers that never accept a connect, 2 percent of 5 s is 100 ms, so both calls take
    // from 200 ms to just under 2000 ms. For the mute one, 10 percent of 31 s gives 6200 ms to
    // just under 8000 ms.
    QVERIFY2(elapsed >= 2 * limit, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < 2 * limit + 1800, qPrintable(QString::number(elapsed)));
}

void TestDanteConmonManager::socketAboveTheSelectLimitIsNotWatched()
{
    // Every descriptor select can watch is taken, so the operation's socket lands
    // above them; it must give up rather than put that socket into a set.
    if (!roomAboveSelectLimit())
        QSKIP("no room for descriptors above FD_SETSIZE");
    // Started before the descriptors are used up, so that it is the operation's socket and not the
    // manager's that lands above the limit.
    QVERIFY(m_manager->start());
    unsigned char primary[6];
    memset(primary, 0xAB, sizeof primary);
    DanteCapture out(stdout);
    std::vector<int> taken;
    // Closes the descriptors on every way out, including a failed check, as the tests that follow
    // need them. Declared after taken, the guard runs before the vector is destroyed.
    const auto release = qScopeGuard([&taken] {
        for (int descriptor : taken)
            close(descriptor);
    });
    // open() gives the lowest free descriptor, so the first one at FD_SETSIZE or above proves that
    // all below are in use. With a limit of 1024, number 1024 is closed again and is then the
    // lowest one left for the operation's socket.
    for (;;) {
        const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
        QVERIFY(descriptor >= 0);
        if (descriptor >= FD_SETSIZE) {
            close(descriptor);
            break;
        }
        taken.push_back(descriptor);
    }
    // A null secondary is accepted. The call reports 0 here as well, so the untouched primary
    // below is what shows that it gave up.
    QCOMPARE(cmm_get_interfaces(primary, nullptr), 0);
    QCOMPARE(cmm_set_interfaces(L"en0", nullptr), aud_error_t(AUD_ERR_TIMEDOUT));
    out.take();
    QCOMPARE(QByteArray(reinterpret_cast<char *>(primary), 6), QByteArray(6, char(0xAB)));
    QVERIFY(m_manager->requestBodies(CMM_OPCODE_SET_CONFIG).empty());
}

void TestDanteConmonManager::clientConnectsAndFollowsTheManager()
{
    m_manager->setInfo({{1, 2, 3}, 2});
    QVERIFY(m_manager->start());
    Events events;
    m_client = connectedClient(&events);
    QVERIFY(cmm_client_get_system_state(m_client));
    // The first event is the start of the connect, with no request completed yet. The manager's
    // answer is the second, which reports the completed request and the new connection state
    // together.
    QCOMPARE(events.list.at(0).flags, uint32_t(CMM_CLIENT_EVENT_FLAG_CONNECTION_STATE_CHANGED));
    QCOMPARE(events.list.at(1).flags,
             uint32_t(CMM_CLIENT_EVENT_FLAG_REQUEST_COMPLETED | CMM_CLIENT_EVENT_FLAG_CONNECTION_STATE_CHANGED));
    QCOMPARE(events.list.at(1).result, aud_error_t(AUD_SUCCESS));
    cmm_version_t version;
    cmm_info_get_version(cmm_client_get_system_info(m_client), &version);
    QCOMPARE(int(version.minor), 2);
    QCOMPARE(int(cmm_info_max_dante_networks(cmm_client_get_system_info(m_client))), 2);
    QVERIFY(events.has(CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED));
    QVERIFY(events.has(CMM_CLIENT_EVENT_FLAG_STATE_CHANGED));

    // The connect request named this process, unlocked.
    const auto connect = asMessage(m_manager->requestBodies(DGCP2_OPCODE_CONNECT).at(0));
    cmm_process_t process;
    QCOMPARE(cmmp_read_process(connect.get(), 0, &process), AUD_SUCCESS);
    QCOMPARE(QByteArray(process.name), QByteArray("test"));
    QCOMPARE(process.id, int32_t(getpid()));
    QCOMPARE(process.locking_configuration, 0);
    // Every head names the client by its socket's local port, on no device: the
    // manager tells its clients apart by that id.
    sockaddr_in local;
    socklen_t length = sizeof local;
    QCOMPARE(getsockname(cmm_client_get_socket(m_client), reinterpret_cast<sockaddr *>(&local), &length), 0);
    // Everything the manager has received so far, the connect request included, so the id has to
    // be right from the first message on.
    const std::vector<CmmTestManager::Bytes> heads = m_manager->received();
    QVERIFY(!heads.empty());
    for (const CmmTestManager::Bytes &message : heads) {
        QVERIFY(message.size() >= DGCP2_HEAD2_SIZE);
        const auto *head = reinterpret_cast<const dgcp2_head2_t *>(message.data());
        // The port from getsockname is in network order and the accessor gives host order, hence
        // the ntohs.
        QCOMPARE(dgcp2_head2_get_process_id(head), ntohs(local.sin_port));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(head->device_id), 8), QByteArray(8, '\0'));
    }

    // The same options again change nothing; other options are reported once.
    events.list.clear();
    cmm_options_t options = twoOptions();
    m_manager->announceOptions(options);
    options.num_interfaces = 1;
    m_manager->announceOptions(options);
    // The pump ends at the first event. Had the repeated options raised one, the client could
    // still show two interfaces or the list would hold two events, and one of the next checks
    // would fail.
    QVERIFY(pump(m_client, [&] { return !events.list.empty(); }));
    QCOMPARE(events.list.size(), size_t(1));
    QCOMPARE(events.list[0].flags, uint32_t(CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED));
    QCOMPARE(int(cmm_options_num_interfaces(cmm_client_get_system_options(m_client))), 1);

    // The manager gives this process the lock.
    events.list.clear();
    // The pid is the one the connect request carried, which is how the manager's process entry is
    // matched to this client. State and process change arrive as one event.
    m_manager->setProcessLocking(getpid(), true);
    QVERIFY(pump(m_client, [&] { return !events.list.empty(); }));
    QCOMPARE(events.list[0].flags,
             uint32_t(CMM_CLIENT_EVENT_FLAG_STATE_CHANGED | CMM_CLIENT_EVENT_FLAG_PROCESS_CHANGED));
    QCOMPARE(cmm_process_is_locking_configuration(cmm_client_get_process(m_client)), 1);

    // A refused change still brings the state, and its status as the result.
    events.list.clear();
    m_manager->setConfigAnswer(CMMP_SC_INVALID_STATE);
    cmm_config_t config = configOf(twoOptions().interfaces[1]);
    const cmm_system_config_t change = {CMM_SYSTEM_CONFIG_FLAG_CONFIG, &config, 0};
    // Success only means that the request was sent. It stays active until the manager answers, and
    // the outcome comes in the completing event.
    QCOMPARE(cmm_client_set_system_config(m_client, &change), AUD_SUCCESS);
    QVERIFY(cmm_client_has_active_request(m_client));
    QVERIFY(pump(m_client, [&] { return events.has(CMM_CLIENT_EVENT_FLAG_REQUEST_COMPLETED); }));
    // The manager's CMMP_SC_INVALID_STATE is reported as AUD_ERR_INVALIDSTATE. The event that
    // completes the request is the last one, as the pump stops once it is there.
    QCOMPARE(events.list.back().result, aud_error_t(AUD_ERR_INVALIDSTATE));
    QVERIFY(!cmm_client_has_active_request(m_client));

    // Disconnecting drops what the connection brought.
    events.list.clear();
    QCOMPARE(cmm_client_disconnect(m_client), AUD_SUCCESS);
    QCOMPARE(cmm_client_get_connection_state(m_client), CMM_CLIENT_STATE_INITIALISED);
    QVERIFY(!cmm_client_get_system_state(m_client));
    // No pump is needed: the event is raised inside cmm_client_disconnect, and one event covers
    // everything that was dropped.
    QCOMPARE(events.list.size(), size_t(1));
    QCOMPARE(events.list[0].flags,
             uint32_t(CMM_CLIENT_EVENT_FLAG_CONNECTION_STATE_CHANGED | CMM_CLIENT_EVENT_FLAG_PROCESS_CHANGED
                      | CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED | CMM_CLIENT_EVENT_FLAG_STATE_CHANGED));
}

void TestDanteConmonManager::clientRequestsOneAtATime()
{
    // A silent manager leaves the connect unanswered, so that request stays active for the checks
    // that follow.
    m_manager->setMode(CmmTestManager::Mode::Silent);
    QVERIFY(m_manager->start());
    m_client = cmm_client_new(m_env.env());
    QCOMPARE(cmm_client_init(m_client, "test"), AUD_SUCCESS);
    // Never connected: disconnecting sends nothing.
    QCOMPARE(cmm_client_disconnect(m_client), AUD_SUCCESS);
    QCOMPARE(cmm_client_connect(m_client), AUD_SUCCESS);
    QVERIFY(m_manager->waitForRequest(DGCP2_OPCODE_CONNECT, 1, 2000));
    // Only the connect has arrived, which also shows that the earlier disconnect sent nothing.
    QCOMPARE(m_manager->received().size(), size_t(1));
    QCOMPARE(cmm_client_connect(m_client), aud_error_t(AUD_ERR_INVALIDSTATE));
    cmm_config_t config = configOf(twoOptions().interfaces[0]);
    const cmm_system_config_t change = {CMM_SYSTEM_CONFIG_FLAG_CONFIG, &config, 0};
    QCOMPARE(cmm_client_set_system_config(m_client, &change), aud_error_t(AUD_ERR_INVALIDSTATE));
    // The first cancel ends the pending connect; the second finds no active request and is
    // refused.
    QCOMPARE(cmm_client_cancel_active_request(m_client), AUD_SUCCESS);
    QCOMPARE(cmm_client_cancel_active_request(m_client), aud_error_t(AUD_ERR_INVALIDSTATE));
}

void TestDanteConmonManager::clientKeepalivesAndLostManager()
{
    QVERIFY(m_manager->start());
    Events events;
    m_client = connectedClient(&events);
    QVERIFY(cmm_client_get_system_state(m_client));
    // The manager's 10 s and 31 s, a hundredfold shorter.
    const aud_utime_t send = {0, 100000};
    const aud_utime_t receive = {0, 310000};
    QCOMPARE(dgcp2_client_set_keepalives(m_client->dgcp2, CMMP_VERSION, &send, &receive), AUD_SUCCESS);
    // The test sends nothing itself; pumping an idle client is enough for it to send the empty
    // keepalive request.
    QVERIFY(pump(m_client, [&] { return !m_manager->requestBodies(DGCP2_OPCODE_NULL).empty(); }));
    const auto keepalive = m_manager->received().back();
    QCOMPARE(toBytes(keepalive.data(), 2).toHex(), QByteArray("1001"));

    events.list.clear();
    // From here on nothing arrives from the manager, so the receive limit of 310 ms runs out while
    // the client is pumped.
    m_manager->setMode(CmmTestManager::Mode::Silent);
    QVERIFY(pump(m_client, [&] { return !events.list.empty(); }));
    QCOMPARE(events.list[0].result, aud_error_t(AUD_ERR_TIMEDOUT));
    // has() wants all three bits in one event: losing the manager drops connection, options and
    // state together, and leaves the client initialised as a disconnect does.
    QVERIFY(events.has(CMM_CLIENT_EVENT_FLAG_CONNECTION_STATE_CHANGED | CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED
                       | CMM_CLIENT_EVENT_FLAG_STATE_CHANGED));
    QCOMPARE(cmm_client_get_connection_state(m_client), CMM_CLIENT_STATE_INITIALISED);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    g_skipReason = enterLoopbackNamespace();
    QCoreApplication app(argc, argv);
    TestDanteConmonManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dante_conmon_manager.moc"
