// The routing device registry and its devices against our fake ARCP device on
// loopback, found through the scripted DNS-SD daemon: opening by name through
// RESOLVING, RESOLVED, QUERYING to ACTIVE; address queries; answers from strangers and
// silence, which end in a time-out; error answers and the empty error head; the request table's limit; and the
// tables of the registry's texts and conversions.

#include "RoutingDeviceHarness.h"

#include "common/QvzTiming.h"

#include "dante/WallClockStep.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing_device/dr_properties.h"

#include <QtTest>

#include <QTemporaryDir>

#include <arpa/inet.h>

#include <map>

using Mode = ArcpFakeDevice::Mode;

// Needed for Mode to serve as a test data column and to be fetched by QFETCH. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(ArcpFakeDevice::Mode)

namespace {

// 2.7.16 becomes request version 0x2710: one hex digit each for 2 and 7, then one byte for 16,
// which is 0x10.
const std::vector<std::string> kTxt = {"arcp_vers=2.7.16", "router_vers=4.1.2"};

// In network byte order, the form in which the open calls take addresses and dr_device_get_address
// returns them.
uint32_t Loopback()
{
    return htonl(INADDR_LOOPBACK);
}

// The routing request time-out at a fifth of its real length for the cases that sit
// it out, back to real time afterwards.
struct ScaledRequestTime
{
    // Member initialisers run before the constructor body, so this holds the scale from before the
    // change. The destructor puts it back even when a failed check leaves the test early.
    const int before = QvzTiming::ScalePercent();
    ScaledRequestTime() { QvzTiming::SetScalePercent(20); }
    ~ScaledRequestTime() { QvzTiming::SetScalePercent(before); }
    // Computed on each call under the scale then in force, so it is the shortened time while the
    // object lives. Tests use it as the lower limit for how long a time-out may take.
    int Bound() const { return QvzTiming::Ms(QvzTiming::DanteRoutingRequest); }
    // Room for a machine with every core busy.
    int Generous() const { return 10 * Bound() + 5000; }
};

} // namespace

// Every test that needs a device builds its own harness, so registry, fake device and DNS-SD
// daemon start fresh. The usual course is to script the fake, open a device, start a request, pump
// until a state or completion shows up, and close the device. Scripts must be in place before the
// request they are meant for.
class TestRoutingOpening : public QObject
{
    Q_OBJECT

private slots:
    void openByNameBecomesActive();
    void openByNameThroughAddressQuery();
    void textRecordVersions_data();
    void textRecordVersions();
    void unansweredRequestsTimeOut_data();
    void unansweredRequestsTimeOut();
    void requestTimeOutIgnoresWallClockSteps_data();
    void requestTimeOutIgnoresWallClockSteps();
    void localPathAnswers_data();
    void localPathAnswers();
    void emptyErrorHeadMeansNoRouting();
    void errorStatusEndsInError_data();
    void errorStatusEndsInError();
    void closingDropsAPendingRequest();
    void answersThatKeepComingAreDropped();
    void repeatedCapabilities();
    void capabilityCeilings_data();
    void capabilityCeilings();
    void capabilityMaximaByRequestVersion_data();
    void capabilityMaximaByRequestVersion();
    void identityAnswerNames();
    void requestTableLimit();
    void openRefusals();
    void statusConversion_data();
    void statusConversion();
    void rangeCheck_data();
    void rangeCheck();
    void texts();
};

// Follows one device through the whole normal course and checks what each stage leaves behind,
// including the order of states and requests.
void TestRoutingOpening::openByNameBecomesActive()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.Advertise("fake-dev", kTxt);

    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_remote(h.devices, "fake-dev", &device), AUD_SUCCESS);
    QVERIFY(device);
    // Watching starts after the open call has already put the device in RESOLVING, which is why
    // the list of states checked further down begins with RESOLVED.
    h.Watch(device);
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_RESOLVING);
    QCOMPARE(dr_device_num_txchannels(device), uint16_t(0));

    QVERIFY(h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_RESOLVED; }));
    // The state change reached the callback once, merged with the address change.
    QCOMPARE(h.changes.size(), 1);
    QCOMPARE(h.changes[0], uint32_t(DR_DEVICE_CHANGE_STATE | DR_DEVICE_CHANGE_ADDRESSES));
    dr_device_address_t address;
    QCOMPARE(dr_device_get_address(device, &address), AUD_SUCCESS);
    QCOMPARE(address.host, Loopback());
    QCOMPARE(address.port, h.fake.Port());
    QCOMPARE(dr_device_get_request_version(device), uint16_t(0x2710));

    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    QVERIFY(request);
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_QUERYING);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));

    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(h.states, (QVector<dr_device_state_t>{DR_DEVICE_STATE_RESOLVED, DR_DEVICE_STATE_QUERYING,
                                                   DR_DEVICE_STATE_ACTIVE}));
    // A single call to dr_device_query_capabilities runs three requests one after the other, yet
    // reports one completion, after the last of them.
    QCOMPARE(h.fake.Opcodes(), (std::vector<uint16_t>{ARCP_OP_NODE_QUERY, ARCP_OP_PROPERTY_AVAIL,
                                                      ARCP_OP_NAMES_QUERY}));
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    QCOMPARE(dr_device_num_txchannels(device), uint16_t(4));
    QCOMPARE(dr_device_num_rxchannels(device), uint16_t(2));
    QCOMPARE(dr_device_num_interfaces(device), uint16_t(1));
    QCOMPARE(dr_device_max_txflow_slots(device), uint16_t(8));
    uint16_t maximum = 0;
    QCOMPARE(dr_device_max_txflows(device, &maximum), AUD_SUCCESS);
    QCOMPARE(maximum, uint16_t(32));
    QCOMPARE(dr_device_max_rxflows(device, &maximum), AUD_SUCCESS);
    QCOMPARE(maximum, uint16_t(16));
    // Starts at a non-zero value so that the 0 expected below must have been written by the call.
    uint32_t status = 0xFF;
    QCOMPARE(dr_device_get_status_flags(device, &status), AUD_SUCCESS);
    QCOMPARE(status, 0u);
    // Keys 0x8204 (available, settable), 0x8301 (available) and 0x0303 (settable only).
    QCOMPARE(dr_device_get_property_availability(device), (1u << 0) | (1u << 4));
    // Property keys map to bit positions: 0x8204 is bit 0, 0x8301 is bit 4 and 0x0303 is bit 10.
    // Availability and settability are separate masks, so bit 10 appears here without being
    // available, and bit 4 is available without appearing here.
    QCOMPARE(dr_device_get_property_settable(device), (1u << 0) | (1u << 10));
    QCOMPARE(QString(dr_device_get_actual_name(device)), QString("fake-dev"));
    QCOMPARE(QString(dr_device_get_name(device)), QString("fake-dev"));
    // Becoming ACTIVE fetches the counts and names but not the contents of the components, so each
    // one starts out stale.
    for (unsigned c = 0; c < DR_DEVICE_COMPONENT_COUNT; ++c)
        QVERIFY2(dr_device_is_component_stale(device, dr_device_component_t(c)), dr_device_component_to_string(c));
    uint32_t apec = 0;
    QCOMPARE(dr_device_get_apec_version(device, &apec), AUD_SUCCESS);
    // One byte for the major number, one for the minor and two for the last: 4.1.2, the same
    // digits as router_vers in kTxt.
    QCOMPARE(apec, 0x04010002u);

    dr_device_close(device);
    QCOMPARE(dr_devices_delete(h.devices), AUD_SUCCESS);
    // The registry is gone at this point, so the harness must not keep a pointer to it.
    h.devices = nullptr;
}

// The resolve answer gives only a host name and port here; the address comes from a second
// question about that host. The device must stay away from RESOLVED until both are known.
void TestRoutingOpening::openByNameThroughAddressQuery()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Seen on an interface other than loopback: the host's address must be asked for.
    const uint32_t lan = h.loopbackIndex + 100;
    // Both answers are registered under the same interface index, one for the service and one for
    // the host name it points to. Adding 100 merely yields an index other than that of loopback.
    h.dnssd.SetResolveAnswer(lan, "far-dev", "_netaudio-arc._udp.", "far-host.local.", h.fake.Port(),
                             dnssd::ScriptedDaemon::Txt(kTxt));
    h.dnssd.SetAddress(lan, "far-host.local.", Loopback());

    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_remote(h.devices, "far-dev", &device), AUD_SUCCESS);
    h.Watch(device);
    QVERIFY(h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_RESOLVED; }));
    dr_device_address_t address;
    QCOMPARE(dr_device_get_address(device, &address), AUD_SUCCESS);
    QCOMPARE(address.host, Loopback());
    QCOMPARE(address.port, h.fake.Port());
    // Once an address has been found, no resolve is left running.
    QCOMPARE(h.dnssd.RunningResolves(), 0);

    // Reaching ACTIVE shows that the address and port found this way really lead to the fake
    // device.
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_ACTIVE; }));
    dr_device_close(device);
}

// Rows that resolve give the expected request version; rows that are refused leave the last two
// columns unused. The request version is the device's own up to 0x271D: 2.5.3 becomes 0x2503 and
// is used as it is, while 4.1.7 becomes 0x4107 and is held down to 0x271D.
void TestRoutingOpening::textRecordVersions_data()
{
    QTest::addColumn<QStringList>("txt");
    QTest::addColumn<bool>("resolves");
    QTest::addColumn<bool>("safe");
    QTest::addColumn<uint>("requestVersion");

    QTest::newRow("4.1.7 is 0x4107, requests stay at 0x271D")
        << QStringList{"arcp_vers=4.1.7", "router_vers=1.0.0"} << true << false << 0x271Du;
    QTest::newRow("2.5.3 is 0x2503") << QStringList{"arcp_vers=2.5.3", "router_vers=3.2.1"} << true << false
                                     << 0x2503u;
    // With safe=1 the version entries may be absent. The same absence of arcp_vers without it is
    // refused two rows below.
    QTest::newRow("safe mode still yields an address") << QStringList{"safe=1"} << true << true << 0x271Du;
    QTest::newRow("router major 0 is refused") << QStringList{"arcp_vers=2.7.0", "router_vers=0.1.2"} << false
                                               << false << 0u;
    QTest::newRow("missing arcp_vers is refused") << QStringList{"router_vers=1.1.1"} << false << false << 0u;
    QTest::newRow("arcp_vers that is not a version") << QStringList{"arcp_vers=two", "router_vers=1.1.1"} << false
                                                     << false << 0u;
}

void TestRoutingOpening::textRecordVersions()
{
    QFETCH(QStringList, txt);
    QFETCH(bool, resolves);
    QFETCH(bool, safe);
    QFETCH(uint, requestVersion);

    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    std::vector<std::string> entries;
    for (const QString &entry : txt)
        entries.push_back(entry.toStdString());
    h.Advertise("txt-dev", entries);
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_remote(h.devices, "txt-dev", &device), AUD_SUCCESS);
    if (resolves) {
        QVERIFY(h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_RESOLVED; }));
        QCOMPARE(bool(dr_device_is_safe_mode(device)), safe);
        QCOMPARE(uint(dr_device_get_request_version(device)), requestVersion);
    } else {
        // The processing step returns the record's error and stops the resolve; the
        // device stays unresolved until it is closed and opened anew.
        QVERIFY(h.PumpUntil([&] { return h.dnssd.RunningResolves() == 0; }));
        // The end of the resolve alone does not show that the state stays put, so a little more
        // time is given for a late change to appear.
        h.PumpFor(50);
        QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_RESOLVING);
    }
    dr_device_close(device);
}

// The device either says nothing or is answered for from the wrong source. All three rows must end
// alike, so an answer from a stranger has the same effect as silence.
void TestRoutingOpening::unansweredRequestsTimeOut_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("silent device") << Mode::Silence;
    QTest::newRow("answer from another port") << Mode::OtherPort;
    QTest::newRow("answer from another address") << Mode::OtherAddress;
}

// Only the device itself may answer its request; when it does not, the request ends
// with a time-out and the device in ERROR, so that the reader above never waits for ever.
void TestRoutingOpening::unansweredRequestsTimeOut()
{
    QFETCH(Mode, mode);
    // Declared before the harness, so the shortened time is in force when the request is sent and
    // is restored only after the harness has been destroyed.
    ScaledRequestTime scaled;
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.Script(ARCP_OP_NODE_QUERY, mode);
    const uint32_t addresses[] = {Loopback()};
    const uint16_t ports[] = {h.fake.Port()};
    dr_device_t *device = nullptr;
    // Opening by address and port involves no DNS-SD, so the device is RESOLVED as soon as the
    // call returns.
    QCOMPARE(dr_device_open_addresses_ports(h.devices, 1, addresses, ports, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_RESOLVED);
    h.Watch(device);
    // Started before the request is sent, so the measured time cannot come out shorter than the
    // wait itself.
    QElapsedTimer timer;
    timer.start();
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }, scaled.Generous()));
    const qint64 elapsed = timer.elapsed();
    // Whatever the stranger said was not taken for the device's answer.
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_ERR_TIMEDOUT});
    QVERIFY2(elapsed >= scaled.Bound(), qPrintable(QString::number(elapsed)));
    // The request went out once: it is not sent again while waiting.
    QCOMPARE(h.fake.Count(ARCP_OP_NODE_QUERY), 1);
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ERROR);
    QCOMPARE(h.states.last(), DR_DEVICE_STATE_ERROR);
    QCOMPARE(dr_device_get_error_state_error(device), AUD_ERR_TIMEDOUT);
    QCOMPARE(QString(dr_device_get_error_state_action(device)), QString("No answer to request"));
    // The id stops being valid when the request times out, not only when the device is closed.
    QVERIFY(!dr_device_is_request_active(device, request));
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    // Preset to a non-zero time, so that the zero below must come from the call. Zero means that
    // nothing is scheduled any more, in line with no request pending.
    aud_utime_t next = {1, 1};
    QCOMPARE(dr_devices_get_next_action_time(h.devices, &next), AUD_SUCCESS);
    QVERIFY(next.tv_sec == 0 && next.tv_usec == 0);
    dr_device_close(device);

    // The registry stays usable: the device opened again answers for itself.
    h.fake.ClearScripts();
    device = h.OpenActive(false);
    QVERIFY(device);
    dr_device_close(device);
}

// Steps in seconds, an hour each way, far larger than the request time so that a deadline tied to
// the wall clock could not pass by chance.
void TestRoutingOpening::requestTimeOutIgnoresWallClockSteps_data()
{
    QTest::addColumn<qint64>("step");
    QTest::newRow("wall clock an hour forward") << qint64(3600);
    QTest::newRow("wall clock an hour back") << qint64(-3600);
}

// A step of the wall clock while a request waits neither ends the wait early nor
// holds it for the hour: the request times out after its own time.
void TestRoutingOpening::requestTimeOutIgnoresWallClockSteps()
{
    QFETCH(qint64, step);
    ScaledRequestTime scaled;
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.Script(ARCP_OP_NODE_QUERY, Mode::Silence);
    const uint32_t addresses[] = {Loopback()};
    const uint16_t ports[] = {h.fake.Port()};
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_addresses_ports(h.devices, 1, addresses, ports, &device), AUD_SUCCESS);
    h.Watch(device);
    QElapsedTimer timer;
    timer.start();
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    // The step comes after the request has been sent, so a deadline already exists. If it were
    // kept in wall clock time, a step forward would make it expire at once and a step back would
    // put it off by an hour.
    WallClockStep stepped(step);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }, scaled.Generous()));
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_ERR_TIMEDOUT});
    // This lower limit catches a wait cut short by the step forward; the limit given to PumpUntil
    // above catches one prolonged by the step back.
    QVERIFY2(elapsed >= scaled.Bound(), qPrintable(QString::number(elapsed)));
    dr_device_close(device);
}

// The modes have their socket path counterparts here: OtherPort answers from a different path,
// OtherAddress from a socket that has no path at all.
void TestRoutingOpening::localPathAnswers_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("taken");
    QTest::newRow("from the device's own path") << Mode::Answer << true;
    QTest::newRow("from another path") << Mode::OtherPort << false;
    QTest::newRow("from a socket without a path") << Mode::OtherAddress << false;
}

// The device on this computer at a local socket path: only answers from that path
// complete its requests; a request answered from elsewhere runs out of time.
void TestRoutingOpening::localPathAnswers()
{
    QFETCH(Mode, mode);
    QFETCH(bool, taken);
    ScaledRequestTime scaled;
    // Gives each run a path of its own. It is declared before the harness, so the directory is
    // removed only after the harness has been destroyed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("arcp")));
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    QVERIFY(h.fake.OpenPath(path.toStdString()));
    h.fake.Script(ARCP_OP_NODE_QUERY, mode);
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_path(h.devices, path.constData(), 0, &device), AUD_SUCCESS);
    QVERIFY(dr_device_is_local(device));
    // Like opening by address, opening by path needs no resolving.
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_RESOLVED);
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    if (taken) {
        QVERIFY(h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_ACTIVE; }));
        QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
        QCOMPARE(dr_device_num_txchannels(device), uint16_t(4));
    } else {
        // The request was received, as the count below shows, so the time-out comes from turning
        // the answer away and not from a lost request.
        QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }, scaled.Generous()));
        QCOMPARE(h.fake.Count(ARCP_OP_NODE_QUERY), 1);
        QCOMPARE(h.completions, QVector<aud_error_t>{AUD_ERR_TIMEDOUT});
        QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ERROR);
        QVERIFY(!dr_device_is_request_active(device, request));
    }
    dr_device_close(device);
}

// An answer to the node query that consists of an empty error head is not a failure. The device
// becomes ACTIVE with the NO_ROUTING status and no channels, and the request completes with
// success.
void TestRoutingOpening::emptyErrorHeadMeansNoRouting()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.Script(ARCP_OP_NODE_QUERY, Mode::EmptyErrorHead);
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    QVERIFY(dr_device_is_local(device));
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ACTIVE);
    // The sequence ends after its first request; neither the property availability nor the names
    // are asked for.
    QCOMPARE(h.fake.Opcodes(), std::vector<uint16_t>{ARCP_OP_NODE_QUERY});
    uint32_t status = 0;
    QCOMPARE(dr_device_get_status_flags(device, &status), AUD_SUCCESS);
    QCOMPARE(status, uint32_t(DR_DEVICE_STATUS_NO_ROUTING));
    QCOMPARE(dr_device_num_txchannels(device), uint16_t(0));
    // Here only the properties are stale, while after a normal opening all components are.
    for (unsigned c = 0; c < DR_DEVICE_COMPONENT_COUNT; ++c)
        QCOMPARE(bool(dr_device_is_component_stale(device, dr_device_component_t(c))),
                 c == DR_DEVICE_COMPONENT_PROPERTIES);
    dr_device_close(device);
}

// Both statuses complete the request with the same error and differ only in bit 0x8000. That bit
// decides whether the device moves to ERROR or remains in QUERYING, so a completion with an error
// does not by itself mean the ERROR state.
void TestRoutingOpening::errorStatusEndsInError_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("action");
    // A plain error status only completes the request; one with the warning bit
    // reaches the availability handler, which records the failure.
    QTest::newRow("0x0105 completes with invalid data") << 0x0105u << int(DR_DEVICE_STATE_QUERYING) << QString();
    QTest::newRow("0x8105 puts the device in error")
        << 0x8105u << int(DR_DEVICE_STATE_ERROR) << QString("QueryCapabilities: Error handling PROP_AVAIL");
}

void TestRoutingOpening::errorStatusEndsInError()
{
    QFETCH(uint, status);
    QFETCH(int, state);
    QFETCH(QString, action);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The availability request is the second of the sequence. The node query before it is answered
    // normally, so the failure strikes a device that is already QUERYING.
    h.fake.Script(ARCP_OP_PROPERTY_AVAIL, Mode::ErrorStatus, uint16_t(status));
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    h.Watch(device);
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_ERR_INVALIDDATA});
    QCOMPARE(int(dr_device_get_state(device)), state);
    QCOMPARE(QString(dr_device_get_error_state_action(device)), action);
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);

    // Setting the same state again neither fires nor records.
    const int fired = h.changes.size();
    // The error and text passed here differ from those recorded earlier, so they would show up
    // below if the call stored them.
    dr_device_set_state(device, dr_device_get_state(device), AUD_ERR_NOMEMORY, "other");
    QCOMPARE(h.changes.size(), fired);
    QVERIFY(dr_device_get_error_state_error(device) != AUD_ERR_NOMEMORY);
    dr_device_close(device);
}

// A request still waiting for its answer keeps the registry from being deleted;
// closing its device drops it without a callback.
void TestRoutingOpening::closingDropsAPendingRequest()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.Script(ARCP_OP_NODE_QUERY, Mode::Silence);
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    // Waits until the fake has received the query, so that the request is truly on its way and
    // unanswered when the deletion is tried.
    QVERIFY(h.PumpUntil([&] { return h.fake.Count(ARCP_OP_NODE_QUERY) == 1; }));
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 1u);
    // The refusal leaves the registry intact: the device and the registry are used again right
    // after it.
    QCOMPARE(dr_devices_delete(h.devices), AUD_ERR_INVALIDSTATE);
    dr_device_close(device);
    // Closing the device is what frees its entry in the request table; no answer or time-out has
    // to be awaited.
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    QVERIFY(h.completions.isEmpty());
}

// Late repeats of an answer must not match a newer request nor complete the old one again.
void TestRoutingOpening::answersThatKeepComingAreDropped()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.Script(ARCP_OP_PING, Mode::KeepAnswering);
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_ping(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    // The device goes on answering the finished ping, 22 times 100 ms or more apart;
    // meanwhile the capabilities sequence runs to its end and the ping completes only
    // once.
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    // The ping accounts for the first completion and the capabilities sequence for the second,
    // although repeated ping answers arrive in between.
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ACTIVE);
    // A bound that only a hang reaches, even with every core busy.
    QVERIFY(h.PumpUntil([&] { return h.fake.Repeated() >= 20; }, 30000));
    // Checked again after at least 20 repeats: a repeat taken for an answer would have added a
    // third entry.
    QCOMPARE(h.completions, (QVector<aud_error_t>{AUD_SUCCESS, AUD_SUCCESS}));
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ACTIVE);
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    dr_device_close(device);
}

// Queries the capabilities three times on one device: first to become ACTIVE, then with only the
// status changed, then with a changed channel count. The first result is what the later ones are
// measured against.
void TestRoutingOpening::repeatedCapabilities()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    h.Watch(device);
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 1; }));
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ACTIVE);

    // Unchanged capabilities, a new status: STALE and STATUS in one change.
    dr_device_clear_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS);
    h.fake.node().status = 0x2; // locked
    // Drops the changes from the opening, so that the first entry belongs to the query that
    // follows.
    h.changes.clear();
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    QCOMPARE(h.completions[1], AUD_SUCCESS);
    // The mark was cleared before the query, so the query itself must have set it again: even
    // unchanged capabilities make the components stale.
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS));
    QVERIFY(!h.changes.isEmpty());
    // Tested bit by bit, since the same change may carry further bits.
    QVERIFY(h.changes[0] & DR_DEVICE_CHANGE_STALE);
    QVERIFY(h.changes[0] & DR_DEVICE_CHANGE_STATUS);
    uint32_t status = 0;
    QCOMPARE(dr_device_get_status_flags(device, &status), AUD_SUCCESS);
    QCOMPARE(status, uint32_t(DR_DEVICE_STATUS_LOCKED));

    // One more receive channel: capabilities changed.
    h.fake.node().rx_channels += 1;
    // A different count is not taken over in place. The request completes with the error and the
    // device goes to ERROR with that same error recorded.
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 3; }));
    QCOMPARE(h.completions[2], aud_error_t(DR_ERR_CAPABILITIES_CHANGED));
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ERROR);
    QCOMPARE(dr_device_get_error_state_error(device), aud_error_t(DR_ERR_CAPABILITIES_CHANGED));
    dr_device_close(device);
}

namespace {

using NodeCount = uint16_t ArcpFakeDevice::Node::*;

// Pointers to members, keyed by the name used in the data rows, so that the test can set all
// counts in a loop and raise one of them by name.
const std::map<QString, NodeCount> kNodeCounts = {
    {"interfaces", &ArcpFakeDevice::Node::interfaces},       {"tx_channels", &ArcpFakeDevice::Node::tx_channels},
    {"rx_channels", &ArcpFakeDevice::Node::rx_channels},     {"tx_slots", &ArcpFakeDevice::Node::tx_slots},
    {"rx_slots", &ArcpFakeDevice::Node::rx_slots},           {"max_tx_flows", &ArcpFakeDevice::Node::max_tx_flows},
    {"max_rx_flows", &ArcpFakeDevice::Node::max_rx_flows}, {"max_tx_labels", &ArcpFakeDevice::Node::max_tx_labels}};

// The highest value accepted for each count. The keys must match those of kNodeCounts, because the
// test looks them up with at(), which throws for a missing key.
const std::map<QString, uint16_t> kCeilings = {{"interfaces", 2},     {"tx_channels", 1024},  {"rx_channels", 1024},
                                               {"tx_slots", 1024},    {"rx_slots", 1024},     {"max_tx_flows", 1024},
                                               {"max_rx_flows", 1024}, {"max_tx_labels", 4096}};

} // namespace

// Each refused row names the one count that goes over, by its key in kNodeCounts.
void TestRoutingOpening::capabilityCeilings_data()
{
    // The count one above its ceiling, or every count at its ceiling when empty.
    QTest::addColumn<QString>("over");
    QTest::newRow("every count at its ceiling is taken") << QString();
    QTest::newRow("a third interface is refused") << QString("interfaces");
    QTest::newRow("1025 transmit channels are refused") << QString("tx_channels");
    QTest::newRow("1025 receive channels are refused") << QString("rx_channels");
    QTest::newRow("1025 transmit flow slots are refused") << QString("tx_slots");
    QTest::newRow("1025 receive flow slots are refused") << QString("rx_slots");
    QTest::newRow("1025 transmit flows are refused") << QString("max_tx_flows");
    QTest::newRow("1025 receive flows are refused") << QString("max_rx_flows");
    QTest::newRow("4097 transmit labels are refused") << QString("max_tx_labels");
}

void TestRoutingOpening::capabilityCeilings()
{
    QFETCH(QString, over);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    ArcpFakeDevice::Node &node = h.fake.node();
    // Every error statistic, so that the arrays sized by flows and interfaces are built.
    node.version = 0x2711;
    node.error_flags_mask = 0x0001;
    node.error_fields_mask = 0x001F;
    for (const auto &count : kNodeCounts)
        node.*count.second = kCeilings.at(count.first);
    // Raises a single count, for example tx_channels from 1024 to 1025, and leaves the others at
    // their ceilings, which are accepted. A refusal can thus only come from the count named in the
    // row.
    if (!over.isEmpty())
        node.*kNodeCounts.at(over) += 1;
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    if (over.isEmpty()) {
        QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
        QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ACTIVE);
        QCOMPARE(dr_device_num_interfaces(device), uint16_t(2));
        QCOMPARE(dr_device_num_rxchannels(device), uint16_t(1024));
        // Ids start at 1, so 1024 is the last channel.
        QVERIFY(dr_device_rxchannel_with_id(device, 1024));
        const uint32_t *values = nullptr;
        // The fields mask 0x001F has bits 0 to 4 set, so 4 is the highest field available.
        QCOMPARE(dr_device_get_rxflow_error_fields(device, 4, &values, nullptr), AUD_SUCCESS);
        // Two interfaces times 1024 flows make 2048 values, and index 2047 is the last. Reading it
        // shows that the array has its full size and starts out zeroed.
        QCOMPARE(values[2 * 1024 - 1], 0u);
    } else {
        // Refused before any collection is sized from it: nothing more is asked.
        QCOMPARE(h.completions, QVector<aud_error_t>{AUD_ERR_INVALIDDATA});
        QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ERROR);
        QCOMPARE(dr_device_get_error_state_error(device), AUD_ERR_INVALIDDATA);
        QCOMPARE(QString(dr_device_get_error_state_action(device)), QString("Querying capabilities"));
        QCOMPARE(h.fake.Opcodes(), std::vector<uint16_t>{ARCP_OP_NODE_QUERY});
        QVERIFY(!dr_device_rxchannel_with_id(device, 1));
        // The node offered these statistics, but the refusal came before their arrays were built,
        // so they count as not supported.
        QCOMPARE(dr_device_get_rxflow_error_flags(device, nullptr, nullptr), AUD_ERR_NOTSUPPORTED);
    }
    dr_device_close(device);
}

// 0x25FF and 0x2600 lie on either side of the boundary, and 0x2601 shows that the newer behaviour
// goes on above it.
void TestRoutingOpening::capabilityMaximaByRequestVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("maxima");
    QTest::newRow("0x25FF: counts only, one interface") << 0x25FF << false;
    QTest::newRow("0x2600: maxima and interfaces") << 0x2600 << true;
    QTest::newRow("0x2601: maxima and interfaces") << 0x2601 << true;
}

// The flow and label maxima and the interface count of a capabilities answer are read
// only from a device asked in a request version that carries them.
void TestRoutingOpening::capabilityMaximaByRequestVersion()
{
    QFETCH(int, version);
    QFETCH(bool, maxima);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    ArcpFakeDevice::Node &node = h.fake.node();
    node.version = uint16_t(version);
    node.interfaces = 2;
    dr_device_t *device = h.OpenActive(true, uint16_t(version));
    QVERIFY(device);
    QCOMPARE(int(dr_device_get_request_version(device)), version);
    // The node announces 2 interfaces in every row. Below 0x2600 that number is not read and the
    // device is given one interface.
    QCOMPARE(dr_device_num_interfaces(device), uint16_t(maxima ? 2 : 1));
    QCOMPARE(dr_device_num_txchannels(device), node.tx_channels);
    uint16_t flows = 0xFFFF;
    uint16_t receive = 0xFFFF;
    uint16_t labels = 0xFFFF;
    // For an older version the getters return a version error instead of a made-up maximum, so
    // callers must check the result before using the value.
    const aud_error_t expected = maxima ? AUD_SUCCESS : AUD_ERR_VERSION;
    QCOMPARE(dr_device_max_txflows(device, &flows), expected);
    QCOMPARE(dr_device_max_rxflows(device, &receive), expected);
    QCOMPARE(dr_device_max_txlabels(device, &labels), expected);
    if (maxima) {
        QCOMPARE(flows, node.max_tx_flows);
        QCOMPARE(receive, node.max_rx_flows);
        QCOMPARE(labels, node.max_tx_labels);
    }
    dr_device_close(device);
}

// With the capability bit set, the actual, default and advertised names all come from one identity
// query. The status then tells whether the advertised name differs from the actual one.
void TestRoutingOpening::identityAnswerNames()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Capability bit 8: names come from the identity answer.
    h.fake.node().flags = 0x0101;
    h.fake.node().version = 0x2702;
    // Differs from the actual name "fake-dev" by more than letter case, which raises the name
    // conflict status.
    h.fake.node().advertised_name = "Fake-Dev-Adv";
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions[0], AUD_SUCCESS);
    QCOMPARE(h.fake.Count(ARCP_OP_IDENTITY_QUERY), 1);
    QCOMPARE(QString(dr_device_get_actual_name(device)), QString("fake-dev"));
    QCOMPARE(QString(dr_device_get_default_name(device)), QString("fake-default"));
    QCOMPARE(QString(dr_device_get_advertised_name(device)), QString("Fake-Dev-Adv"));
    uint32_t status = 0;
    QCOMPARE(dr_device_get_status_flags(device, &status), AUD_SUCCESS);
    QCOMPARE(status, uint32_t(DR_DEVICE_STATUS_NAME_CONFLICT));
    // The device's own version from now on.
    QCOMPARE(dr_device_get_request_version(device), uint16_t(0x2702));

    // The same name in other letters is no conflict.
    h.fake.node().advertised_name = "FAKE-DEV";
    dr_request_id_t request = nullptr;
    // Reading the names again also works out the conflict anew, so the status goes back to 0
    // without another capabilities query.
    QCOMPARE(dr_device_update_name(device, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    QCOMPARE(dr_device_get_status_flags(device, &status), AUD_SUCCESS);
    QCOMPARE(status, 0u);
    dr_device_close(device);
}

void TestRoutingOpening::requestTableLimit()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Unanswered pings stay in the table, which is what allows it to be filled.
    h.fake.Script(ARCP_OP_PING, Mode::Silence);
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    // Neither a callback nor a place for the request id is given; both are optional.
    for (int i = 0; i < DR_DEVICES_DEFAULT_REQUEST_LIMIT; ++i)
        QCOMPARE(dr_device_ping(device, nullptr, nullptr), AUD_SUCCESS);
    // One request more than the limit is refused at once, and the ones already waiting stay as
    // they are.
    QCOMPARE(dr_device_ping(device, nullptr, nullptr), AUD_ERR_NOBUFS);
    // The limit can only be changed while no request is pending. After the device is closed the
    // same call succeeds.
    QCOMPARE(dr_devices_set_request_limit(h.devices, 32), AUD_ERR_INVALIDSTATE);
    dr_device_close(device);
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    QCOMPARE(dr_devices_set_request_limit(h.devices, 0), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_devices_set_request_limit(h.devices, 32), AUD_SUCCESS);

    // A ping the device answers completes with 0.
    h.fake.ClearScripts();
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_ping(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions[0], AUD_SUCCESS);
    dr_device_close(device);
}

// Goes through ways of opening that must be refused, each with its own error, and then the two
// plain forms, by name and by address, for comparison.
void TestRoutingOpening::openRefusals()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // A marker that is never dereferenced. It shows that a refused opening leaves the caller's
    // pointer as it was.
    dr_device_t *untouched = reinterpret_cast<dr_device_t *>(0x1);
    dr_device_open_config_t config;
    // Without a name and without the addresses flag the config does not say what to open.
    dr_device_open_config_init(&config, nullptr);
    QCOMPARE(dr_device_open_with_config(h.devices, &config, &untouched), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(untouched, reinterpret_cast<dr_device_t *>(0x1));

    // Addresses chosen, all of them 0.0.0.0: no slot holds an address.
    config.flags = DR_DEVICE_OPEN_FLAG_ADDRESSES;
    config.num_interfaces = 1;
    dr_device_t *device = nullptr;
    // The same empty address gives two errors depending on the call: through a config it is not
    // found, while dr_device_open_addresses below rejects it as an invalid parameter.
    QCOMPARE(dr_device_open_with_config(h.devices, &config, &device), AUD_ERR_NOTFOUND);
    const uint32_t zero[] = {0};
    QCOMPARE(dr_device_open_addresses(h.devices, 1, zero, &device), AUD_ERR_INVALIDPARAMETER);
    const unsigned indexes[] = {h.loopbackIndex};
    QCOMPARE(dr_device_open_remote_on_interfaces_extended(h.devices, "x", 1, indexes, 0, &device),
             AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_device_open_local_on_port(), AUD_ERR_NOTSUPPORTED);

    // A name with a default config: resolved on any interface, config narrowed.
    dr_device_open_config_init(&config, "named");
    QCOMPARE(dr_device_open_with_config(h.devices, &config, &device), AUD_SUCCESS);
    // The config is also an output: after the call it describes what was actually used, one
    // interface and no flags.
    QCOMPARE(config.num_interfaces, 1u);
    QCOMPARE(config.flags, 0u);
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_RESOLVING);
    QCOMPARE(h.dnssd.RunningResolves(), 1);
    dr_device_address_t address;
    // There is no address to give while the device is still resolving; the caller has to wait for
    // RESOLVED.
    QCOMPARE(dr_device_get_address(device, &address), AUD_ERR_INVALIDSTATE);
    // Closing also stops the resolve that was still running, as the count below shows.
    dr_device_close(device);
    QCOMPARE(h.dnssd.RunningResolves(), 0);

    // An explicit address without a port gets 4440.
    const uint32_t one[] = {Loopback()};
    QCOMPARE(dr_device_open_addresses(h.devices, 1, one, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_get_address(device, &address), AUD_SUCCESS);
    QCOMPARE(address.port, uint16_t(4440));
    // A device opened by address has no name until one is learnt, and the getter returns null for
    // it.
    QCOMPARE(dr_device_get_name(device), static_cast<const char *>(nullptr));
    dr_device_close(device);
}

void TestRoutingOpening::statusConversion_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<int>("result");
    QTest::newRow("0x0001 success") << 0x0001u << int(AUD_SUCCESS);
    // Bit 0x8000 marks a warning and does not alter the result: 0x8001 converts like 0x0001.
    QTest::newRow("0x8001 success with warning") << 0x8001u << int(AUD_SUCCESS);
    // Success does not hang on the exact value 1. 0x000F is the last value below 0x0010, where the
    // errors begin.
    QTest::newRow("0x000F still success") << 0x000Fu << int(AUD_SUCCESS);
    QTest::newRow("0x0010 version") << 0x0010u << int(AUD_ERR_VERSION);
    QTest::newRow("0x0022 message size") << 0x0022u << int(AUD_ERR_MSGSIZE);
    // Two different statuses, 0x0022 and this one, share one error, so the status cannot be
    // recovered from the result.
    QTest::newRow("0x0112 message size") << 0x0112u << int(AUD_ERR_MSGSIZE);
    QTest::newRow("0x0031 not supported") << 0x0031u << int(AUD_ERR_NOTSUPPORTED);
    QTest::newRow("0x00F2 invalid state") << 0x00F2u << int(AUD_ERR_INVALIDSTATE);
    QTest::newRow("0x0105 invalid data") << 0x0105u << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("0x0601 fault") << 0x0601u << int(AUD_ERR_FAULT);
}

void TestRoutingOpening::statusConversion()
{
    QFETCH(uint, status);
    QFETCH(int, result);
    QCOMPARE(int(dgcp_status_to_aud_error(uint16_t(status))), result);
}

// The count is 4 in every row, and 0 stands for an id that was not given.
void TestRoutingOpening::rangeCheck_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("last");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("outFirst");
    QTest::addColumn<uint>("outLast");
    // Without a first id the last one stands for a single id, and 5 is beyond the count. Both
    // values come back unchanged.
    QTest::newRow("no first, last beyond count") << 0u << 5u << false << 0u << 5u;
    // A missing last id is replaced by the count, so 2 to the end becomes 2 to 4.
    QTest::newRow("open end runs to the count") << 2u << 0u << true << 2u << 4u;
    QTest::newRow("single id") << 0u << 3u << true << 3u << 3u;
    QTest::newRow("no first, no last") << 0u << 0u << false << 0u << 0u;
    // The missing last id is filled in with 4 before the range is rejected, so the arguments may
    // be altered even when the result is false.
    QTest::newRow("first beyond count") << 5u << 0u << false << 5u << 4u;
    // A last id beyond the count is cut down to it as long as a first id is given: 1 to 9 becomes
    // 1 to 4.
    QTest::newRow("last clipped") << 1u << 9u << true << 1u << 4u;
}

void TestRoutingOpening::rangeCheck()
{
    QFETCH(uint, first);
    QFETCH(uint, last);
    QFETCH(bool, valid);
    QFETCH(uint, outFirst);
    QFETCH(uint, outLast);
    // Copies, because the check writes its results back through the pointers.
    uint16_t f = uint16_t(first);
    uint16_t l = uint16_t(last);
    QCOMPARE(dr_check_arcp_range(&f, &l, 4), valid);
    QCOMPARE(uint(f), outFirst);
    QCOMPARE(uint(l), outLast);
}

// Checks entries at the upper end of the text tables together with the first index past them,
// where an entry added without its text would show.
void TestRoutingOpening::texts()
{
    char buffer[AUD_ERROR_MESSAGE_SIZE];
    QCOMPARE(QString(dr_error_message(0x140, buffer)), QString("capabilities changed"));
    QCOMPARE(QString(dr_error_message(0x153, buffer)), QString("label error: the label doesn't exist"));
    QCOMPARE(QString(dr_error_message(0, buffer)), QString("success"));
    QCOMPARE(QString(dr_device_state_to_string(4)), QString("ACTIVE"));
    // State 4 is the last one with a name, so 5 gets the fallback text.
    QCOMPARE(QString(dr_device_state_to_string(5)), QString("UNKNOWN"));
    QCOMPARE(QString(dr_device_component_to_string(5)), QString("PROPERTIES"));
    QCOMPARE(QString(dr_device_change_index_to_string(10)), QString("ADDRESSES"));
    QCOMPARE(QString(dr_device_change_index_to_string(16)), QString("RXFLOW_MAX_LATENCY"));
    QCOMPARE(QString(dr_device_change_index_to_string(17)), QString("UNKNOWN"));
    QCOMPARE(QString(dr_device_property_to_string(11)), QString("NETWORK_LOOPBACK"));
    // Properties have a fallback of their own, "?", where states and changes use "UNKNOWN".
    QCOMPARE(QString(dr_device_property_to_string(12)), QString("?"));
}

// Provides a QCoreApplication without any GUI, so the test runs on machines without a display.
QTEST_GUILESS_MAIN(TestRoutingOpening)
#include "tst_dante_routing_opening.moc"
