// Configuring a routing device's flows against our fake ARCP device: transmit flow
// configurations and their commit (format, slots, addresses), re-channelling and
// deleting flows, receive flow configurations (manual flows, AES67 streams, multicast
// and unicast templates) with their checks and commits, the receive templates the
// device answers with, and the receive flows' per-interface error statistics.

#include "RoutingDeviceHarness.h"

#include "dante/src/routing/bundle.h"
#include "dante/src/routing/rx_template.h"
#include "dante/src/routing_device/dr_properties.h"
#include "dante/src/routing_device/dr_rxflow.h"
#include "dante/src/routing_device/dr_rxflow_config.h"
#include "dante/src/routing_device/dr_txflow.h"

#include <QtTest>

#include <arpa/inet.h>

#include <cstring>

namespace {

uint32_t Ip(const char *text)
{
    return inet_addr(text);
}

// An ACTIVE device with its channels, flows and properties read.
dr_device_t *OpenRead(RoutingDeviceHarness &h, bool local = true, uint16_t request_version = 0)
{
    dr_device_t *device = h.OpenActive(local, request_version);
    if (!device)
        return nullptr;
    // Goes through the component enumeration by number, so a component added to it later is read
    // here too.
    for (unsigned c = 0; c < DR_DEVICE_COMPONENT_COUNT; ++c) {
        if (h.Refresh(device, dr_device_component_t(c)) != 0) {
            dr_device_close(device);
            return nullptr;
        }
    }
    // Opening and reading may leave completions and change notices behind. Dropping them lets a
    // test count from zero and treat the first completion it sees as its own.
    h.completions.clear();
    h.changes.clear();
    return device;
}

// Returns the single flow block of the single message in `sent`, or null if there are more or
// fewer of either, so a QVERIFY on the result also proves that nothing was sent twice. The pointer
// leads into sent[0]: the vector has to stay alive while the block is read, which is why the
// callers keep it in a local variable.
const uint8_t *OnlyBlock(const std::vector<std::vector<uint8_t>> &sent, bool transmit)
{
    if (sent.size() != 1 || dgcp_array_msg_count(sent[0].data()) != 1)
        return nullptr;
    return transmit ? arcp_204_tx_bundles_at_index(sent[0].data(), 0)
                    : arcp_204_rx_bundles_at_index(sent[0].data(), 0);
}

// A notice is a mask that may carry several bits at once, so the test is for an overlap and not
// for equality. With several bits given, one of them is enough.
bool AnyChangeOf(const QVector<uint32_t> &changes, uint32_t bits)
{
    for (uint32_t mask : changes) {
        if (mask & bits)
            return true;
    }
    return false;
}

// Commits and waits for the answer. False covers three cases alike: the commit was refused at
// once, it gave no request id, or the request did not complete with success in time. The
// configuration must not be used or discarded after a commit that was accepted.
bool Commit(RoutingDeviceHarness &h, dr_rxflow_config_t *config)
{
    // The completions of earlier commits stay in the list, so the wait is for growth past this
    // count. A second Commit in the same test would otherwise return on the first one's result.
    const int before = h.completions.size();
    dr_request_id_t request = nullptr;
    if (dr_rxflow_config_commit(config, &RoutingDeviceHarness::OnCompleted, &request) != AUD_SUCCESS || !request)
        return false;
    return h.PumpUntil([&] { return h.completions.size() > before; }) && h.completions.last() == AUD_SUCCESS;
}

} // namespace

// Qt Test runs the private slots as test functions, in the order they are declared, and takes a
// slot ending in _data as the source of rows for the one it is named after. Each test function
// builds its own harness and device, so no state passes from one test, or from one row, to the
// next.
class TestRoutingFlowConfig : public QObject
{
    Q_OBJECT

private slots:
    void txFlowCommit_data();
    void txFlowCommit();
    void txFlowConfigChecks();
    void txFlowReplaceAndDelete();
    void rxConstruction_data();
    void rxConstruction();
    void rxAddresses_data();
    void rxAddresses();
    void rxManualChannels();
    void rxLatency_data();
    void rxLatency();
    void associations();
    void sapAnnouncements_data();
    void sapAnnouncements();
    void rxManualCommit();
    void aes67CommitNeedsStreamId();
    void templates();
    void templateQueryContinues();
    void templateCommitNeedsTemplates();
    void rxFlowDelete();
    void rxFlowErrorStatistics_data();
    void rxFlowErrorStatistics();
};

// The rate and encoding columns are what is expected in the message, not what is configured: the
// test configures 96000 Hz and 32 bits in each row. Only the middle row expects something else,
// 48000 and 24, because there the router's version lies below 3.0.0. The last row has router
// version 0 and still expects the configured format, as the device is local.
void TestRoutingFlowConfig::txFlowCommit_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("router");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("encoding");
    QTest::newRow("a router from 3.0.0 takes the configured format") << false << 0x04010200 << 96000 << 32;
    QTest::newRow("an older router takes the first channel's format") << false << 0x02080000 << 48000 << 24;
    QTest::newRow("the device on this computer takes the configured format") << true << 0 << 96000 << 32;
}

// Builds a flow, commits it, checks the bytes that reached the fake device field by field, and
// then checks the flow that the device object reads back.
void TestRoutingFlowConfig::txFlowCommit()
{
    QFETCH(bool, local);
    QFETCH(int, router);
    QFETCH(int, rate);
    QFETCH(int, encoding);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Both node settings have to be in place before the device is opened, since the version is
    // learnt while it is being opened and read.
    h.fake.node().flags = 0x0101; // names through the identity answer, with the router's version
    h.fake.node().router_version = uint32_t(router);
    dr_device_t *device = OpenRead(h, local);
    QVERIFY(device);
    dr_txflow_config_t *config = nullptr;
    QCOMPARE(dr_txflow_config_new(device, 9, 2, &config), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_set_name(config, "My Flow"), AUD_SUCCESS);
    dr_txflow_config_set_samplerate(config, 96000);
    dr_txflow_config_set_encoding(config, 32);
    dr_txflow_config_set_latency_us(config, 1500);
    dr_txflow_config_set_fpp(config, 16);
    // Channel 2 is placed in slot 0 and channel 3 in slot 1, then channel 2 is added to slot 1.
    // That pushes channel 3 out and leaves slot 0 empty.
    dr_txchannel_t *two = dr_device_txchannel_with_id(device, 2);
    QCOMPARE(dr_txflow_config_add_channel(config, two, 0), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_add_channel(config, dr_device_txchannel_with_id(device, 3), 1), AUD_SUCCESS);
    // A channel sits in one slot only: adding it elsewhere moves it.
    QCOMPARE(dr_txflow_config_add_channel(config, two, 1), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_channel_at_slot(config, 0), static_cast<dr_txchannel_t *>(nullptr));
    QCOMPARE(dr_txflow_config_channel_at_slot(config, 1), two);
    // Port 0 leaves the choice of port to the library; the message is expected to carry 4321.
    const dr_txflow_address_t multicast = {Ip("239.1.1.1"), 0};
    QCOMPARE(dr_txflow_config_set_address(config, 0, &multicast), AUD_SUCCESS);
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_txflow_config_commit(config, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    QVERIFY(request);
    // The flows are stale from the moment the commit is accepted, before an answer is there,
    // because what was read earlier no longer describes the device.
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS));
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});

    const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_TX_FLOW_SET);
    const uint8_t *block = OnlyBlock(sent, true);
    QVERIFY(block);
    const uint8_t *message = sent[0].data();
    QCOMPARE(arcp_204_tx_bundle_id(block), uint16_t(9));
    QCOMPARE(arcp_204_tx_bundle_flags(block), uint16_t(6)); // persistent, with addresses
    QCOMPARE(arcp_204_tx_bundle_num_slots(block), uint16_t(2));
    // An empty slot is still sent, as channel id 0, so the slots after it keep their position.
    // Channel ids start from 1 and cannot be mistaken for it.
    QCOMPARE(arcp_204_tx_bundle_slot_channel(block, 0), uint16_t(0));
    QCOMPARE(arcp_204_tx_bundle_slot_channel(block, 1), uint16_t(2));
    QCOMPARE(int(arcp_channel_format_rate(arcp_204_tx_bundle_format(block))), rate);
    QCOMPARE(int(arcp_channel_format_encoding(arcp_204_tx_bundle_format(block))), encoding);
    const arcp_sockaddr *address = arcp_204_tx_bundle_addr(block, message, 0);
    QVERIFY(address);
    QCOMPARE(arcp_sockaddr_inaddr_raw(address), Ip("239.1.1.1"));
    QCOMPARE(dgcp_ntohs(arcp_sockaddr_port_raw(address)), uint16_t(4321));
    const uint8_t *status = arcp_tx_bundle_status(block, message);
    QVERIFY(status);
    // The message counts latency in nanoseconds while the setter takes microseconds: 1500 becomes
    // 1500000.
    QCOMPARE(arcp_tx_bundle_status_latency(status), 1500000u);
    // Word 4 of the status block carries the frames per packet set above, and word 8 the flow
    // class, which is 1 for a flow whose class was never set.
    QCOMPARE(arcp_tx_bundle_status_word(status, 4), uint16_t(16));
    QCOMPARE(arcp_tx_bundle_status_word(status, 8), uint16_t(1));
    QCOMPARE(QString(arcp_tx_bundle_status_string(status, message, 5)), QString("My Flow"));

    // The answer made the device ask its flows again; the new one is among them.
    dr_txflow_t *flow = nullptr;
    // The lookup hands out a handle that has to be released, on top of closing the device.
    QCOMPARE(dr_device_txflow_with_id(device, 9, &flow), AUD_SUCCESS);
    const char *name = nullptr;
    QCOMPARE(dr_txflow_get_name(flow, &name), AUD_SUCCESS);
    QCOMPARE(QString(name), QString("My Flow"));
    aud_bool_t manual = 0;
    QCOMPARE(dr_txflow_is_manual(flow, &manual), AUD_SUCCESS);
    QVERIFY(manual);
    dr_txflow_release(&flow);
    // The re-read that followed the answer has cleared the stale mark that the commit set.
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS));
    dr_device_close(device);
}

// Checks the limits of the transmit setters, first on an AES67 flow that is then committed and
// afterwards on an ordinary one that is discarded. A refused setter leaves the configuration
// usable, so all the refusals can be tried on one object.
void TestRoutingFlowConfig::txFlowConfigChecks()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_txflow_config_t *config = nullptr;
    // Creation refuses both ends of the slot range: 0 here and 9 below. Neither call makes a
    // configuration, so there is nothing to discard before the variable is used again.
    QCOMPARE(dr_txflow_config_new(device, 9, 0, &config), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_txflow_config_new(device, 9, 9, &config), AUD_ERR_INVALIDPARAMETER); // 8 slots a flow
    // Eight slots is the limit itself and is accepted.
    QCOMPARE(dr_txflow_config_new_aes67_multicast(device, 9, 8, &config), AUD_SUCCESS);
    // The character '@' separates channel and device in a subscription such as "Out 4@far-dev", so
    // it cannot be part of a name.
    QCOMPARE(dr_txflow_config_set_name(config, "a@b"), AUD_ERR_INVALIDPARAMETER);
    // A null name is allowed and takes the name away; the getter then reads as an empty string.
    QCOMPARE(dr_txflow_config_set_name(config, nullptr), AUD_SUCCESS);
    QCOMPARE(QString(dr_txflow_config_get_name(config)), QString());
    // The caller cannot choose class 3, although an AES67 flow is sent with it: that value comes
    // from creating the flow with the AES67 constructor.
    QCOMPARE(dr_txflow_config_set_flow_class(config, 3), AUD_ERR_INVALIDPARAMETER);
    // Slots are counted from 0, so with eight of them index 8 is the first one outside.
    QCOMPARE(dr_txflow_config_set_channel_at_slot(config, 8, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_txflow_config_add_channel(config, nullptr, 0), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_txflow_config_set_address(config, 1, nullptr), AUD_ERR_INVALIDPARAMETER); // one interface
    QCOMPARE(dr_txflow_config_set_advertised(config, 0), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_set_persistent(config, 0), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_num_slots(config), uint16_t(8));
    // Neither a callback nor a request id is required. Without a callback no completion is
    // recorded, so the wait below counts the messages that arrived at the fake device instead.
    QCOMPARE(dr_txflow_config_commit(config, nullptr, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.fake.Count(ARCP_OP_TX_FLOW_SET) == 1; }));
    const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_TX_FLOW_SET);
    const uint8_t *block = OnlyBlock(sent, true);
    QVERIFY(block);
    // Neither persistent nor advertised; an AES67 flow's class goes as 3.
    QCOMPARE(arcp_204_tx_bundle_flags(block), uint16_t(0x0010));
    const uint8_t *status = arcp_tx_bundle_status(block, sent[0].data());
    QVERIFY(status);
    QCOMPARE(arcp_tx_bundle_status_word(status, 8), uint16_t(3));

    // The committed configuration is gone, so the variable can take a new one. Classes 0 and 2 are
    // both accepted on an ordinary flow, which shows that the refusal of 3 above is about the
    // value.
    QCOMPARE(dr_txflow_config_new(device, 10, 1, &config), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_set_flow_class(config, 0), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_set_flow_class(config, 2), AUD_SUCCESS);
    dr_txflow_config_discard(config);
    dr_device_close(device);
}

// Checks that flows made by the device itself cannot be changed or deleted, then changes the
// channels of a manual flow and deletes it.
void TestRoutingFlowConfig::txFlowReplaceAndDelete()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_txflow_t *flow = nullptr;
    dr_txflow_config_t *config = nullptr;
    // Flow 2 is the device's own.
    QCOMPARE(dr_device_txflow_with_id(device, 2, &flow), AUD_SUCCESS);
    QCOMPARE(dr_txflow_replace_channels(flow, &config), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_txflow_delete(&flow, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    // A refused delete leaves the handle with the caller, who still has to release it.
    QVERIFY(flow);
    dr_txflow_release(&flow);

    QCOMPARE(dr_device_txflow_with_id(device, 1, &flow), AUD_SUCCESS);
    // The new configuration starts with the channels the flow has now: slot 0 already holds
    // channel 1. It does not need the flow's handle any longer, which is released before the
    // configuration is used.
    QCOMPARE(dr_txflow_replace_channels(flow, &config), AUD_SUCCESS);
    dr_txflow_release(&flow);
    QCOMPARE(dr_txflow_config_channel_at_slot(config, 0), dr_device_txchannel_with_id(device, 1));
    // A configuration for replacing channels changes nothing else about the flow. The setters for
    // its other properties answer with an invalid state even for values that a new flow would
    // accept, such as class 1.
    QCOMPARE(dr_txflow_config_set_advertised(config, 1), AUD_ERR_INVALIDSTATE);
    QCOMPARE(dr_txflow_config_set_persistent(config, 1), AUD_ERR_INVALIDSTATE);
    QCOMPARE(dr_txflow_config_set_flow_class(config, 1), AUD_ERR_INVALIDSTATE);
    QCOMPARE(dr_txflow_config_set_channel_at_slot(config, 1, dr_device_txchannel_with_id(device, 4)), AUD_SUCCESS);
    QCOMPARE(dr_txflow_config_commit(config, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 1; }));
    const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_TX_FLOW_SET);
    const uint8_t *block = OnlyBlock(sent, true);
    QVERIFY(block);
    // A new flow with an address went out with flags 6; replacing channels sends 2, since no
    // address goes along.
    QCOMPARE(arcp_204_tx_bundle_flags(block), uint16_t(2));
    QCOMPARE(arcp_204_tx_bundle_slot_channel(block, 1), uint16_t(4));

    QCOMPARE(dr_device_txflow_with_id(device, 1, &flow), AUD_SUCCESS);
    // A second copy of the handle shows what a delete does to it: the caller's own pointer is set
    // to null, and the copy is recognised as invalid when it is released.
    dr_txflow_t *stale = flow;
    QCOMPARE(dr_txflow_delete(&flow, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QCOMPARE(flow, static_cast<dr_txflow_t *>(nullptr));
    QCOMPARE(dr_txflow_release(&stale), aud_error_t(DR_ERR_INVALID_HANDLE));
    // The first completion, from the channel change, is still in the list, so the delete is the
    // second one.
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    QCOMPARE(h.completions[1], AUD_SUCCESS);
    // The flow disappears from the device object once the answer has been handled: the lookup
    // fails, and two of the flows remain.
    QCOMPARE(dr_device_txflow_with_id(device, 1, &flow), AUD_ERR_NOTFOUND);
    QCOMPARE(dr_device_num_txflows(device), uint16_t(2));
    dr_device_close(device);
}

// A version of 0 leaves the request version at the harness's default. The device name "null"
// stands for a null pointer, which the test puts in its place, because a QString column cannot
// tell null from empty clearly. The result column holds an aud_error_t as an int, with 0 for
// success.
void TestRoutingFlowConfig::rxConstruction_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("flow");
    QTest::addColumn<int>("result");
    QTest::newRow("manual without slots") << "manual" << 0 << 0 << "" << "" << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("manual beyond the slots of a flow") << "manual" << 0 << 9 << "" << "" << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("manual below 0x2600") << "manual" << 0x2500 << 2 << "" << "" << int(AUD_ERR_VERSION);
    QTest::newRow("manual") << "manual" << 0 << 2 << "" << "" << 0;
    // Manual flows are available from 0x2600 and templates only from 0x2700, so 0x2600 is high
    // enough for the one and too low for the other.
    QTest::newRow("unicast template below 0x2700") << "unicast" << 0x2600 << 2 << "far-dev" << ""
                                                   << int(AUD_ERR_VERSION);
    // A missing name and an empty one are told apart: null is a bad parameter, while an empty
    // string is bad data.
    QTest::newRow("unicast template without a name") << "unicast" << 0 << 2 << "null" << "" << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("unicast template with an empty name") << "unicast" << 0 << 2 << "" << "" << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("unicast template beyond the slots") << "unicast" << 0 << 9 << "far-dev" << ""
                                                       << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("unicast template") << "unicast" << 0 << 8 << "far-dev" << "" << 0;
    // Multicast templates take no slot count, so the count of 0 in these rows is not used.
    QTest::newRow("multicast template with a bad flow name") << "multicast" << 0 << 0 << "far-dev" << "a.b"
                                                             << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("multicast template") << "multicast" << 0 << 0 << "far-dev" << "far-flow" << 0;
}

void TestRoutingFlowConfig::rxConstruction()
{
    QFETCH(QString, kind);
    QFETCH(int, version);
    QFETCH(int, count);
    QFETCH(QString, device);
    QFETCH(QString, flow);
    QFETCH(int, result);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The device is only opened here, without reading its components: the checks on creation,
    // including the limit of slots, do not depend on the channels or flows having been read.
    dr_device_t *d = h.OpenActive(true, uint16_t(version));
    QVERIFY(d);
    // These byte arrays own the text that the char pointers below lead to, so they have to live
    // until the constructors have returned.
    const QByteArray tx_device = device.toUtf8();
    const QByteArray tx_flow = flow.toUtf8();
    const char *device_name = device == "null" ? nullptr : tx_device.constData();
    dr_rxflow_config_t *config = nullptr;
    // Starts with an error that no row expects, so a result that was never assigned cannot pass.
    aud_error_t got = AUD_ERR_INVALIDSTATE;
    if (kind == "manual")
        got = dr_rxflow_config_new_manual(d, 5, uint16_t(count), &config);
    else if (kind == "unicast")
        got = dr_rxflow_config_new_unicast(d, 5, device_name, uint16_t(count), &config);
    else
        got = dr_rxflow_config_new_multicast(d, 5, device_name, tx_flow.constData(), &config);
    QCOMPARE(int(got), result);
    // Only a successful call leaves a configuration to look at and to discard. A manual flow has
    // no transmitting device, so its name reads as empty.
    if (result == 0) {
        QCOMPARE(dr_rxflow_config_is_unicast_template(config), aud_bool_t(kind == "unicast"));
        QCOMPARE(dr_rxflow_config_is_multicast_template(config), aud_bool_t(kind == "multicast"));
        QCOMPARE(QString(dr_rxflow_config_get_tx_device_name(config)), kind == "manual" ? QString() : device);
        QCOMPARE(QString(dr_rxflow_config_get_tx_flow_name(config)), flow);
        dr_rxflow_config_discard(config);
    }
    dr_device_close(d);
}

void TestRoutingFlowConfig::rxAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("result");
    QTest::newRow("no address with a port of the manual unicast range") << "0.0.0.0" << 14400 << 0;
    QTest::newRow("no address with a port outside the range") << "0.0.0.0" << 80 << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("a unicast address") << "192.168.1.2" << 5004 << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("a multicast address") << "239.1.1.1" << 5004 << 0;
}

void TestRoutingFlowConfig::rxAddresses()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(int, result);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_manual(device, 5, 1, &config), AUD_SUCCESS);
    // The host goes in with network byte order and the port with host byte order.
    const dr_rxflow_address_t given = {Ip(address.toUtf8().constData()), uint16_t(port)};
    QCOMPARE(int(dr_rxflow_config_set_address(config, 0, &given)), result);
    // Index 1 would be a second interface, which this device does not have, so it is refused even
    // in the rows where the address itself is good.
    QCOMPARE(dr_rxflow_config_set_address(config, 1, &given), AUD_ERR_INVALIDPARAMETER);
    // The AES67 form takes multicast addresses only.
    QCOMPARE(int(dr_rxflow_config_set_aes67_address(config, 0, &given)),
             address.startsWith("239") ? 0 : int(AUD_ERR_INVALIDPARAMETER));
    dr_rxflow_config_discard(config);
    dr_device_close(device);
}

// Covers channels in a manual flow's slots: first on a new configuration, which is discarded, then
// on one made from a flow that exists, which is committed.
void TestRoutingFlowConfig::rxManualChannels()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxchannel_t *one = dr_device_rxchannel_with_id(device, 1);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_manual(device, 5, 2, &config), AUD_SUCCESS);
    // The channels carry 24-bit PCM only.
    QCOMPARE(dr_rxflow_config_set_encoding(config, 32), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_add_manual_channel(config, one, 0), AUD_ERR_INVALIDDATA);
    QCOMPARE(dr_rxflow_config_set_encoding(config, 24), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_add_manual_channel(config, one, 0), AUD_SUCCESS);
    // As in transmit flows, adding a channel to another slot moves it: slot 0 ends up empty and
    // slot 1 holds it alone.
    QCOMPARE(dr_rxflow_config_add_manual_channel(config, one, 1), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_num_slot_channels(config, 0), uint16_t(0));
    QCOMPARE(dr_rxflow_config_slot_channel_at_index(config, 1, 0), one);
    // Reading past the last channel of a slot gives null and not an error.
    QCOMPARE(dr_rxflow_config_slot_channel_at_index(config, 1, 1), static_cast<dr_rxchannel_t *>(nullptr));
    QCOMPARE(dr_rxflow_config_add_manual_channel(config, one, 2), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_rxflow_config_clear_slot(config, 2), AUD_ERR_INVALIDPARAMETER);
    // Removing needs no slot number, since a channel can be in one slot at most.
    QCOMPARE(dr_rxflow_config_remove_manual_channel(config, one), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_num_slot_channels(config, 1), uint16_t(0));
    // Association setters do not apply to a manual flow.
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, one, "Out 1"), AUD_ERR_INVALIDSTATE);
    QCOMPARE(dr_rxflow_config_set_flow_class(config, 3), AUD_ERR_INVALIDPARAMETER);
    dr_rxflow_config_discard(config);

    // A configuration for an existing flow's channels takes no addresses.
    dr_rxflow_t *flow = nullptr;
    QCOMPARE(dr_device_rxflow_with_id(device, 1, &flow), AUD_SUCCESS);
    // Flow 1 is a manual flow without associations. Changing it as a whole is not supported,
    // replacing associations needs a template flow, and changing its channels works.
    QCOMPARE(dr_rxflow_modify_manual_flow(flow, &config, 0), AUD_ERR_NOTSUPPORTED);
    QCOMPARE(dr_rxflow_replace_associations(flow, &config), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_rxflow_modify_manual_channels(flow, &config), AUD_SUCCESS);
    dr_rxflow_release(&flow);
    // The configuration begins with the flow's present channels, so the commit below adds to them
    // and does not start from nothing.
    QCOMPARE(dr_rxflow_config_slot_channel_at_index(config, 0, 0), one);
    const dr_rxflow_address_t multicast = {Ip("239.1.1.1"), 5004};
    // The address would be good for a new flow; here it is the kind of configuration that rules it
    // out, hence an invalid state and not a bad parameter.
    QCOMPARE(dr_rxflow_config_set_address(config, 0, &multicast), AUD_ERR_INVALIDSTATE);
    QCOMPARE(dr_rxflow_config_set_latency_us(config, 1000), AUD_ERR_INVALIDSTATE);
    // A receive slot can feed several channels at once, unlike a transmit slot, which carries one.
    // Channel 2 joins channel 1 in slot 0, and the channel map checked below has both.
    QCOMPARE(dr_rxflow_config_add_manual_channel(config, dr_device_rxchannel_with_id(device, 2), 0), AUD_SUCCESS);
    QVERIFY(Commit(h, config));
    const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_RX_FLOW_SET);
    const uint8_t *block = OnlyBlock(sent, false);
    QVERIFY(block);
    // No addresses are sent with a change of channels only.
    QCOMPARE(arcp_204_rx_bundle_num_addrs(block), uint16_t(0));
    const uint8_t *map = arcp_204_rx_bundle_chan_map(block, sent[0].data(), 0);
    QVERIFY(map);
    QVERIFY(arcp_rx_channel_map_has_chan(map, 1) && arcp_rx_channel_map_has_chan(map, 2));
    dr_device_close(device);
}

// The maximum of 5000 microseconds is included in the range, and one more is a range error. The
// values are tied to what the fake device reports.
void TestRoutingFlowConfig::rxLatency_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("result");
    QTest::newRow("inside the device's range") << 2000 << 0;
    QTest::newRow("the maximum itself") << 5000 << 0;
    QTest::newRow("above the maximum") << 5001 << int(AUD_ERR_RANGE);
}

// Uses a multicast template, which shows that the latency can be set on templates as well as on
// manual flows.
void TestRoutingFlowConfig::rxLatency()
{
    QFETCH(int, latency);
    QFETCH(int, result);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_multicast(device, 5, "far-dev", "far-flow", &config), AUD_SUCCESS);
    QCOMPARE(int(dr_rxflow_config_set_latency_us(config, uint32_t(latency))), result);
    dr_rxflow_config_discard(config);
    dr_device_close(device);
}

// Checks how receive channels are tied to transmit channel names in templates, and which limit is
// met first: the number of channels in a unicast template, or the number of associations in a
// multicast one.
void TestRoutingFlowConfig::associations()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Has to be set before the device is read. The test needs channels up to id 33, one more than
    // a template can take.
    h.fake.node().rx_channels = 40;
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_unicast(device, 5, "far-dev", 8, &config), AUD_SUCCESS);
    // 32 channels in all, over eight transmit channels.
    for (uint16_t id = 1; id <= 32; ++id) {
        // Spreads the channels evenly, four to a name: id 1 goes to "Out 2", id 8 to "Out 1" and
        // id 9 to "Out 2" again. In a unicast template channels with the same name share an
        // association, so eight are enough for all 32.
        const QByteArray name = QString("Out %1").arg(id % 8 + 1).toUtf8();
        QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, id),
                                                         name.constData()),
                 AUD_SUCCESS);
    }
    dr_rxchannel_t *last = dr_device_rxchannel_with_id(device, 33);
    // "Out 1" already has an association, so it is the total of 32 channels that is used up here
    // and not the associations.
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, last, "Out 1"), AUD_ERR_NOBUFS);
    // The configuration is full, yet this reports the channel as already associated: that check
    // comes before the one for space. Channel 3 keeps its first name, "Out 4".
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, 3), "Out 9"),
             AUD_ERR_ALREADY);
    // The name is checked before the space too, so a bad name is reported as such even when the
    // configuration is full.
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, last, "a=b"), AUD_ERR_INVALIDDATA);
    QCOMPARE(QString(dr_rxflow_config_get_associated_channel_subscription(config, dr_device_rxchannel_with_id(device, 9))),
             QString("Out 2"));
    // Channel 33 was refused each time it was tried, so there is nothing to remove.
    QCOMPARE(dr_rxflow_config_remove_associated_channel(config, last), AUD_ERR_NOTFOUND);
    dr_rxflow_config_discard(config);

    // A multicast template gives each call an association of its own.
    QCOMPARE(dr_rxflow_config_new_multicast(device, 6, "far-dev", "far-flow", &config), AUD_SUCCESS);
    // Eight calls with the same name use up the eight associations, and the ninth is refused after
    // only eight channels. In the unicast template above the same calls would have shared one.
    for (uint16_t id = 1; id <= 8; ++id)
        QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, id), "Out 1"),
                 AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, 9), "Out 1"),
             AUD_ERR_NOBUFS);
    // Removing the last channel of an association frees it for another name.
    QCOMPARE(dr_rxflow_config_remove_associated_channel(config, dr_device_rxchannel_with_id(device, 4)), AUD_SUCCESS);
    // A channel without an association has a null subscription, not an empty one.
    QCOMPARE(dr_rxflow_config_get_associated_channel_subscription(config, dr_device_rxchannel_with_id(device, 4)),
             static_cast<const char *>(nullptr));
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, 9), "Out 3"),
             AUD_SUCCESS);
    // The manual setter is refused on a template, just as the association setter is refused on a
    // manual flow.
    QCOMPARE(dr_rxflow_config_add_manual_channel(config, dr_device_rxchannel_with_id(device, 10), 0),
             AUD_ERR_INVALIDSTATE);
    dr_rxflow_config_discard(config);
    dr_device_close(device);
}

// The flow under test has two slots, so a stream must announce exactly two channels: three are
// refused. The 16-bit row is accepted for the flow even though the receive channels cannot carry
// it, which the test goes on to check.
void TestRoutingFlowConfig::sapAnnouncements_data()
{
    QTest::addColumn<bool>("dante");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("result");
    QTest::newRow("a stream the flow can take") << false << 2 << 48000 << 24 << 0;
    QTest::newRow("16-bit samples") << false << 2 << 48000 << 16 << 0;
    QTest::newRow("from a Dante device") << true << 2 << 48000 << 24 << int(AUD_ERR_NOTSUPPORTED);
    QTest::newRow("44100 Hz") << false << 2 << 44100 << 24 << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("another channel count") << false << 3 << 48000 << 24 << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("32-bit samples") << false << 2 << 48000 << 32 << int(AUD_ERR_INVALIDPARAMETER);
}

// Fills an AES67 flow from an announcement and checks that its address, session and clock offset
// arrive in the message unchanged. Neither an address nor a stream id is set by hand, so a commit
// that succeeds shows that the announcement supplied both.
void TestRoutingFlowConfig::sapAnnouncements()
{
    QFETCH(bool, dante);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, encoding);
    QFETCH(int, result);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_aes67_multicast(device, 5, 2, &config), AUD_SUCCESS);
    dante_sdp_descriptor_t sdp;
    // Clears the fields that are not set below, so the outcome does not depend on what was on the
    // stack.
    memset(&sdp, 0, sizeof sdp);
    sdp.is_dante = dante;
    sdp.num_chans = uint16_t(channels);
    sdp.sample_rate = uint32_t(rate);
    sdp.encoding = uint16_t(encoding);
    // The two addresses are in network byte order, while the port is an ordinary number in host
    // byte order.
    sdp.conn_addr = Ip("239.69.1.2");
    sdp.port = 5004;
    sdp.session_id = 77;
    sdp.origin_addr = Ip("192.168.1.9");
    sdp.media_clock_offset = 1234;
    QCOMPARE(int(dr_rxflow_config_set_aes67_params_from_sap(config, &sdp)), result);
    if (result == 0) {
        // The configuration takes over the announced encoding, which is then what the channel is
        // checked against.
        QCOMPARE(int(dr_rxflow_config_get_encoding(config)), encoding);
        // The channels carry 24-bit samples only.
        QCOMPARE(int(dr_rxflow_config_add_aes67_channel(config, dr_device_rxchannel_with_id(device, 1), 0)),
                 encoding == 24 ? 0 : int(AUD_ERR_INVALIDDATA));
        // In the 16-bit row the channel was refused, so this commits a flow with no channels at
        // all, and that is accepted.
        QVERIFY(Commit(h, config));
        const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_RX_FLOW_SET);
        const uint8_t *block = OnlyBlock(sent, false);
        QVERIFY(block);
        const uint8_t *status = arcp_rx_bundle_status(block, sent[0].data());
        QVERIFY(status);
        arcp_aes67_flow_info information;
        QVERIFY(arcp_rx_bundle_status_aes67(status, sent[0].data(), &information));
        QCOMPARE(information.sdp_session_id, uint64_t(77));
        QCOMPARE(information.origin_addr, Ip("192.168.1.9"));
        QCOMPARE(information.media_clock_offset, 1234u);
        const arcp_sockaddr *address = arcp_204_rx_bundle_addr(block, sent[0].data(), 0);
        QVERIFY(address);
        QCOMPARE(arcp_sockaddr_inaddr_raw(address), Ip("239.69.1.2"));
        QCOMPARE(dgcp_ntohs(arcp_sockaddr_port_raw(address)), uint16_t(5004));
    } else {
        // A refused announcement leaves the configuration with the test, which has to discard it.
        dr_rxflow_config_discard(config);
    }
    dr_device_close(device);
}

// Follows a manual flow from a refused commit through a good one to the flow read back, checking
// the message in between.
void TestRoutingFlowConfig::rxManualCommit()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_manual(device, 5, 2, &config), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_add_manual_channel(config, dr_device_rxchannel_with_id(device, 2), 1), AUD_SUCCESS);
    dr_request_id_t request = nullptr;
    // Without an address the flow cannot receive: refused, the configuration kept.
    QCOMPARE(dr_rxflow_config_commit(config, &RoutingDeviceHarness::OnCompleted, &request), AUD_ERR_INVALIDDATA);
    // The refusal comes before a request is allocated, so nothing is left waiting.
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    // The same configuration is used again after the refusal and completed with an address. Port 0
    // is replaced by 4321, both in the message and in the flow read back.
    const dr_rxflow_address_t multicast = {Ip("239.1.1.1"), 0};
    QCOMPARE(dr_rxflow_config_set_address(config, 0, &multicast), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_set_latency_us(config, 3000), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_set_persistent(config, 1), AUD_SUCCESS);
    QVERIFY(Commit(h, config));
    const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_RX_FLOW_SET);
    const uint8_t *block = OnlyBlock(sent, false);
    QVERIFY(block);
    QCOMPARE(arcp_204_rx_bundle_id(block), uint16_t(5));
    QCOMPARE(arcp_204_rx_bundle_flags(block), uint16_t(0x0003)); // persistent, no flow subscription
    QCOMPARE(arcp_204_rx_bundle_num_slots(block), uint16_t(2));
    // Channel 2 was put in slot 1, and the map of that slot has to hold it and not channel 1.
    const uint8_t *map = arcp_204_rx_bundle_chan_map(block, sent[0].data(), 1);
    QVERIFY(map);
    QVERIFY(arcp_rx_channel_map_has_chan(map, 2) && !arcp_rx_channel_map_has_chan(map, 1));
    const arcp_sockaddr *address = arcp_204_rx_bundle_addr(block, sent[0].data(), 0);
    QVERIFY(address);
    QCOMPARE(dgcp_ntohs(arcp_sockaddr_port_raw(address)), uint16_t(4321));
    const uint8_t *status = arcp_rx_bundle_status(block, sent[0].data());
    QVERIFY(status);
    // As for transmit flows, the message counts in nanoseconds: 3000 microseconds become 3000000.
    // The flow read back gives 3000 again.
    QCOMPARE(arcp_rx_bundle_status_latency(status), 3000000u);

    // The answer made the device read its flows again: the new one is there.
    dr_rxflow_t *flow = nullptr;
    QCOMPARE(dr_device_rxflow_with_id(device, 5, &flow), AUD_SUCCESS);
    // Starts at zero so that the values checked below can only come from the call. The port is
    // returned in host byte order.
    dr_rxflow_address_t held = {0, 0};
    QCOMPARE(dr_rxflow_address_at_index(flow, 0, &held), AUD_SUCCESS);
    QCOMPARE(held.host, Ip("239.1.1.1"));
    QCOMPARE(held.port, uint16_t(4321));
    aud_bool_t multicast_flow = 0;
    QCOMPARE(dr_rxflow_is_multicast(flow, &multicast_flow), AUD_SUCCESS);
    QVERIFY(multicast_flow);
    uint32_t latency = 0;
    QCOMPARE(dr_rxflow_get_latency_us(flow, &latency), AUD_SUCCESS);
    QCOMPARE(latency, 3000u);
    dr_rxflow_release(&flow);
    // A channel in two flows takes the latency of the first that holds it.
    QCOMPARE(dr_rxchannel_get_subscription_latency_us(dr_device_rxchannel_with_id(device, 2)), 1000u);
    dr_device_close(device);
}

void TestRoutingFlowConfig::aes67CommitNeedsStreamId()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    // The flow gets a media clock offset but no session id or origin, so the stream is not
    // identified.
    QCOMPARE(dr_rxflow_config_new_aes67_multicast(device, 5, 1, &config), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_set_aes67_media_clock_offset(config, 10), AUD_SUCCESS);
    // Refused and gone: the sanitizer would see a leak or a second free otherwise.
    QCOMPARE(dr_rxflow_config_commit(config, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_rxflow_config_commit(nullptr, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    // Gives a message sent by mistake the time to arrive, since the count below would otherwise be
    // 0 whether or not one was on its way.
    h.PumpFor(20);
    QCOMPARE(h.fake.Count(ARCP_OP_RX_FLOW_SET), 0);
    dr_device_close(device);
}

// Commits a multicast template with two associations, checks what the device object made of the
// answer, then replaces the associations and checks that only those are sent.
void TestRoutingFlowConfig::templates()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_multicast(device, 7, "far-dev", "far-flow", &config), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, 1), "Out 3"),
             AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, 2), "Out 4"),
             AUD_SUCCESS);
    QVERIFY(Commit(h, config));
    // The device answered with the template it took: a flow of its own and the
    // channels' subscriptions.
    QVERIFY(AnyChangeOf(h.changes, 1u << DR_DEVICE_COMPONENT_RXFLOWS));
    dr_rxflow_t *flow = nullptr;
    QCOMPARE(dr_device_rxflow_with_id(device, 7, &flow), AUD_SUCCESS);
    aud_bool_t multicast_template = 0;
    QCOMPARE(dr_rxflow_is_multicast_template(flow, &multicast_template), AUD_SUCCESS);
    QVERIFY(multicast_template);
    const char *name = nullptr;
    QCOMPARE(dr_rxflow_get_tx_flow_name(flow, &name), AUD_SUCCESS);
    QCOMPARE(QString(name), QString("far-flow"));
    dr_rxflow_release(&flow);
    dr_rxchannel_t *two = dr_device_rxchannel_with_id(device, 2);
    // A channel's subscription is put together from its association and the template's device:
    // "Out 4" and "far-dev". The channel also remembers which flow it belongs to.
    QCOMPARE(QString(dr_rxchannel_get_subscription(two)), QString("Out 4@far-dev"));
    QCOMPARE(dr_rxchannel_get_associated_flow_id(two), uint16_t(7));

    // New associations for the template go as a channel list of their own.
    QCOMPARE(dr_device_rxflow_with_id(device, 7, &flow), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_replace_associations(flow, &config), AUD_SUCCESS);
    dr_rxflow_release(&flow);
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, two, "Out 1"), AUD_SUCCESS);
    QVERIFY(Commit(h, config));
    // The first commit sent a template message as well, so the one to look at is the last.
    const std::vector<uint8_t> sent = h.Sent(ARCP_OP_RX_TEMPLATE_SET).back();
    // The flow itself is not described again; the message holds just a list of channels that names
    // flow 7.
    QCOMPARE(arcp_rx_template_next_flow(sent.data(), nullptr), static_cast<const uint8_t *>(nullptr));
    const uint8_t *block = arcp_rx_template_next_chans(sent.data(), nullptr);
    QVERIFY(block);
    static arcp_rx_template_chans chans;
    // The count goes in as the room available and comes back as the number of channels read, so it
    // has to be set before each call.
    chans.count = ARCP_RX_TEMPLATE_MAX_CHANS;
    QCOMPARE(arcp_rx_template_read_chans(sent.data(), block, &chans), AUD_SUCCESS);
    QCOMPARE(chans.flow_id, uint16_t(7));
    QCOMPARE(chans.count, uint16_t(1));
    QCOMPARE(QString(chans.chans[0].tx_channel), QString("Out 1"));
    // The channel changed from "Out 4" to "Out 1" and kept the device name, which belongs to the
    // template and was not sent this time.
    QCOMPARE(QString(dr_rxchannel_get_subscription(two)), QString("Out 1@far-dev"));
    dr_device_close(device);
}

// Checks that an answer announcing more templates leads to a further query without the caller's
// help, and that the request completes when both are done.
void TestRoutingFlowConfig::templateQueryContinues()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_unicast(device, 3, "far-dev", 2, &config), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_config_add_associated_channel(config, dr_device_rxchannel_with_id(device, 1), "Out 2"),
             AUD_SUCCESS);
    QVERIFY(Commit(h, config));
    // Set after the commit, so it applies to the query sent below.
    h.fake.node().template_answers_more = 1;
    // Marks the flows as stale by hand, so that finding them fresh at the end proves the answers
    // to the query did it.
    dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS);
    // Nothing of the device asks for templates by itself: the query is sent as any
    // request goes out.
    dr_request_id_t request = nullptr;
    // The order matters: the request is allocated first, since the packet belongs to it, then the
    // header is written, then the range is added, and only then is it sent.
    QCOMPARE(dr_devices_allocate_request(h.devices, device, &RoutingDeviceHarness::OnCompleted, &request),
             AUD_SUCCESS);
    dgcp_packet_buf *packet = dr_devices_get_request_packet(h.devices, request);
    dr_device_init_packet(device, packet, ARCP_OP_RX_TEMPLATE_QUERY);
    QVERIFY(arcp_query_range_init(packet) && arcp_query_range_add_range(packet, 1, 0));
    QCOMPARE(dr_devices_send_message(h.devices, request, packet, dr_device_get_sockaddrs(device)), AUD_SUCCESS);
    const int before = h.completions.size();
    QVERIFY(h.PumpUntil([&] { return h.completions.size() > before; }));
    QCOMPARE(h.completions.last(), AUD_SUCCESS);
    const std::vector<std::vector<uint8_t>> asked = h.Sent(ARCP_OP_RX_TEMPLATE_QUERY);
    // One request from the test, two queries on the wire, and the completion arrives only when the
    // second has gone out.
    QCOMPARE(int(asked.size()), 2);
    // The second query starts after the last template flow of the first answer.
    QCOMPARE(arcp_range_start(arcp_query_range_at_index(asked[1].data(), 0)), uint16_t(4));
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS));
    dr_rxflow_t *flow = nullptr;
    QCOMPARE(dr_device_rxflow_with_id(device, 3, &flow), AUD_SUCCESS);
    aud_bool_t unicast_template = 0;
    QCOMPARE(dr_rxflow_is_unicast_template(flow, &unicast_template), AUD_SUCCESS);
    QVERIFY(unicast_template);
    dr_rxflow_release(&flow);
    dr_device_close(device);
}

// Checks that the version is looked at again on commit, and not just when the configuration is
// made.
void TestRoutingFlowConfig::templateCommitNeedsTemplates()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.node().flags = 0x0101; // names through the identity answer, which carries the version
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_config_t *config = nullptr;
    QCOMPARE(dr_rxflow_config_new_multicast(device, 7, "far-dev", "far-flow", &config), AUD_SUCCESS);
    // The device now says it is older than receive templates.
    h.fake.node().version = 0x2600;
    // Asking for the name brings a new identity answer, and with it the lower version. The request
    // version follows it down to 0x2600.
    QCOMPARE(dr_device_update_name(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(dr_device_get_request_version(device), uint16_t(0x2600));
    // Refused and freed (a leak or a second free would show under the sanitizer).
    QCOMPARE(dr_rxflow_config_commit(config, nullptr, nullptr), AUD_ERR_VERSION);
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    h.PumpFor(20);
    // The commit does not fall back to an ordinary flow message either: neither kind was sent.
    QCOMPARE(h.fake.Count(ARCP_OP_RX_TEMPLATE_SET) + h.fake.Count(ARCP_OP_RX_FLOW_SET), 0);
    dr_device_close(device);
}

// A flow of the device's own cannot be deleted and its handle stays valid; a manual one can, and
// its handle is taken.
void TestRoutingFlowConfig::rxFlowDelete()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    dr_rxflow_t *flow = nullptr;
    QCOMPARE(dr_device_rxflow_with_id(device, 2, &flow), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_delete(&flow, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER); // the device's own
    dr_rxflow_release(&flow);
    QCOMPARE(dr_device_rxflow_with_id(device, 1, &flow), AUD_SUCCESS);
    QCOMPARE(dr_rxflow_delete(&flow, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QCOMPARE(flow, static_cast<dr_rxflow_t *>(nullptr));
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_RX_FLOW_SET);
    const uint8_t *block = OnlyBlock(sent, false);
    QVERIFY(block);
    QCOMPARE(arcp_204_rx_bundle_id(block), uint16_t(1));
    // There is no separate message for deleting: the flow is set again under its id with zero
    // slots.
    QCOMPARE(arcp_204_rx_bundle_num_slots(block), uint16_t(0));
    QCOMPARE(dr_device_rxflow_with_id(device, 1, &flow), AUD_ERR_NOTFOUND);
    // What remains is flow 2, the one whose deletion was refused.
    QCOMPARE(dr_device_num_rxflows(device), uint16_t(1));
    dr_device_close(device);
}

// Two refusals are kept apart: row 4 is a counter that exists but has no data on this device,
// while row 5 and interface 1 are out of range. The value column is 0 in those rows and is not
// compared.
void TestRoutingFlowConfig::rxFlowErrorStatistics_data()
{
    QTest::addColumn<int>("intf");
    QTest::addColumn<int>("row"); // -1: the error flags
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("value");
    // Flow 1 on interface 0 is the first entry: the fake's values start at 1.
    QTest::newRow("error flags") << 0 << -1 << 0 << 1;
    QTest::newRow("late packets") << 0 << 1 << 0 << 1;
    QTest::newRow("a counter the device does not keep") << 0 << 4 << int(AUD_ERR_NODATA) << 0;
    QTest::newRow("row 5") << 0 << 5 << int(AUD_ERR_INVALIDPARAMETER) << 0;
    QTest::newRow("an interface the flow does not have") << 1 << 1 << int(AUD_ERR_INVALIDPARAMETER) << 0;
}

// Asks the device for its error flags and counters, then reads one of them back from the flow,
// along with the times that came with it.
void TestRoutingFlowConfig::rxFlowErrorStatistics()
{
    QFETCH(int, intf);
    QFETCH(int, row);
    QFETCH(int, result);
    QFETCH(int, value);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The version and the masks describe what the fake device can report, so they are set before
    // it is opened.
    h.fake.node().version = 0x2711;
    h.fake.node().error_flags_mask = 0x0001;
    h.fake.node().error_fields_mask = 0x0003;
    dr_device_t *device = OpenRead(h);
    QVERIFY(device);
    // Flags and counters are two separate requests with a completion each, so the wait below is
    // for two. Reading before both have been answered would depend on their order.
    QCOMPARE(dr_device_update_rxflow_error_flags(device, &RoutingDeviceHarness::OnCompleted, nullptr, 0), AUD_SUCCESS);
    QCOMPARE(dr_device_update_rxflow_error_fields(device, &RoutingDeviceHarness::OnCompleted, nullptr,
                                                  DR_RXFLOW_ERROR_FIELD_LATE, 0),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    dr_rxflow_t *flow = nullptr;
    QCOMPARE(dr_device_rxflow_with_id(device, 1, &flow), AUD_SUCCESS);
    dr_rxflow_error_time_t time = {0, 0};
    uint16_t flags = 0;
    uint32_t counter = 0;
    // A negative row selects the flags; otherwise the row is the number of the counter. Both calls
    // fill in the same time structure.
    const aud_error_t got = row < 0 ? dr_rxflow_get_error_flags(flow, unsigned(intf), &flags, &time)
                                    : dr_rxflow_get_error_field_uint32(flow, unsigned(intf), unsigned(row), &counter,
                                                                       &time);
    QCOMPARE(int(got), result);
    if (result == 0) {
        QCOMPARE(row < 0 ? int(flags) : int(counter), value);
        // The two times are different, so a mix-up of first and second would show.
        QCOMPARE(time.first, 0x11u);
        QCOMPARE(time.second, 0x22u);
    }
    dr_rxflow_release(&flow);
    dr_device_close(device);
}

// Makes a main function with an event loop but no GUI, so the tests run without a display. The moc
// output is included after it because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestRoutingFlowConfig)
#include "tst_dante_routing_flowconfig.moc"
