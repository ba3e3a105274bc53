// A routing device's channels against our fake ARCP device: the channel collections
// built from the capabilities, refreshed from the channel queries (answers that cover
// only part of the range are asked again from the first channel still stale), signal
// reference levels, the channels' accessors, and the requests that change a channel.

#include "RoutingDeviceHarness.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing/bundle.h"
#include "dante/src/routing/rx_channel.h"
#include "dante/src/routing_device/dr_batch.h"
#include "dante/src/routing_device/dr_channels.h"
#include "dante/src/routing_device/dr_properties.h"
#include "dante/src/routing_device/dr_rxflow.h"
#include "dante/src/routing_device/dr_txflow.h"
#include "dante/src/routing_device/dr_txlabel.h"

#include <QtTest>

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

using Mode = ArcpFakeDevice::Mode;
using BadFormat = ArcpFakeDevice::BadFormat;

// Qt Test keeps row values in QVariant, so these enums have to be registered before
// unresolvedChannelFormats_data can use them as column types. The macro specialises a Qt template
// and belongs at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ArcpFakeDevice::BadFormat)
Q_DECLARE_METATYPE(dr_device_component_t)

namespace {

// The first id of each query of opcode the fake received, in order.
QVector<int> FirstIdsAsked(const ArcpFakeDevice &fake, uint16_t opcode)
{
    // The fake keeps the messages it received across the whole test, including the capability
    // queries sent by OpenActive. Filtering by opcode is what makes the returned list speak of one
    // kind of query.
    QVector<int> ids;
    for (const std::vector<uint8_t> &request : fake.Requests()) {
        if (dgcp_opcode(request.data()) != opcode)
            continue;
        // Just the first range of a query is looked at. That is enough to see where a continued
        // refresh picked up, but a second range in the same query would go unnoticed here.
        const arcp_range *range = arcp_query_range_at_index(request.data(), 0);
        // A range for a single channel carries 0 as its start and the id as its end; the mute
        // request in channelRequests shows this with start 0 and end 2. So a start of 0 falls back
        // to the end. A query without a range gives -1, which matches no expected id and makes the
        // comparison fail visibly.
        ids << (range ? int(arcp_range_start(range) ? arcp_range_start(range) : arcp_range_end(range)) : -1);
    }
    return ids;
}

// Opens a device on the fake's port and drives it to the ACTIVE state, returning null if a step
// fails. The capabilities are read in here, so a test must set node values such as channel counts,
// flags or limits before calling it. The caller owns the device and closes it.
dr_device_t *OpenActive(RoutingDeviceHarness &h)
{
    dr_device_t *device = nullptr;
    if (dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device) != AUD_SUCCESS)
        return nullptr;
    // Watching has to start before the query goes out, or the state changes caused by the query
    // would not reach the harness.
    h.Watch(device);
    // The query call just starts the exchange; the answer is taken in while the harness pumps.
    // Waiting for the state rather than for a completion makes sure the collections built from the
    // capabilities are there when the tests use them.
    if (dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr) != AUD_SUCCESS ||
        !h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_ACTIVE; })) {
        // The device is already open at this point, so it is closed before null is returned; the
        // caller gets no pointer to close it with.
        dr_device_close(device);
        return nullptr;
    }
    // Drops what opening has recorded, so a test can count its own completions from zero and treat
    // each change mask as its own. The fake's request list is not cleared.
    h.completions.clear();
    h.changes.clear();
    return device;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows its
// namesake reads with QFETCH. Tests share no state: each builds its own harness and fake. The
// usual path is to set up the fake's node, call OpenActive, start a request, pump until the
// completion is recorded, then check the accessors and the messages the fake received. A failed
// QVERIFY or QCOMPARE returns from the slot at once, so the lines after it, the closing of the
// device included, run only when the checks pass.
class TestRoutingComponents : public QObject
{
    Q_OBJECT

private slots:
    void channelsStartStale();
    void partialAnswersAskAgainFromFirstStale_data();
    void partialAnswersAskAgainFromFirstStale();
    void signalReferenceLevels();
    void receiveChannels();
    void unresolvedChannelFormats_data();
    void unresolvedChannelFormats();
    void nothingStaleSendsNothing();
    void channelRequests();
    void properties();
    void portRangeAnswers_data();
    void portRangeAnswers();
    void batchSubscribe_data();
    void batchSubscribe();
    void batchRefusals();
    void lockdown();
    void openByNameReadsFlowsAndLatency();
    void txFlowContinuation();
    void txFlowHandles();
    void txFlowWithTooManySlots();
    void rxFlows();
    void labels_data();
    void labels();
    void errorStatistics_data();
    void errorStatistics();
    void enableAnswerSetsTheFlag();
    void deviceWrites();
    void batchTxFlows_data();
    void batchTxFlows();
};

// Looks at the transmit channels when only the capabilities have been read. The objects exist with
// their ids, but they are stale and hold placeholder values, since no channel query was sent.
void TestRoutingComponents::channelsStartStale()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    uint16_t count = 0;
    dr_txchannel_t **channels = nullptr;
    QCOMPARE(dr_device_get_txchannels(device, &count, &channels), AUD_SUCCESS);
    QCOMPARE(count, uint16_t(4));
    QVERIFY(dr_txchannel_is_stale(channels[0]));
    // Array positions count from 0 and ids from 1, so the last of the four channels sits at
    // position 3 and has id 4.
    QCOMPARE(dr_txchannel_get_id(channels[3]), uint16_t(4));
    // QString compares null and empty as equal, so this accepts either a null pointer or an empty
    // string as the name of a channel that was not yet read.
    QCOMPARE(QString(dr_txchannel_get_canonical_name(channels[0])), QString());
    QCOMPARE(dr_txchannel_get_sample_rate(channels[0]), 0u);
    QCOMPARE(dr_txchannel_get_signal_reflevel(channels[0]), int16_t(DR_SIGNAL_REFLEVEL_NONE));
    // With four channels, id 5 is the first one past the end and gives null; id 4 is the last
    // valid one and gives the very object found in the array.
    QCOMPARE(dr_device_get_txchannel_by_id(device, 5), static_cast<dr_txchannel_t *>(nullptr));
    QCOMPARE(dr_device_get_txchannel_by_id(device, 4), channels[3]);
    // A component number the call does not accept is refused by its return value. There is no
    // request to wait for and no callback involved.
    QCOMPARE(dr_device_update_component(device, nullptr, nullptr, dr_device_component_t(6)),
             AUD_ERR_INVALIDPARAMETER);
    dr_device_close(device);
}

void TestRoutingComponents::partialAnswersAskAgainFromFirstStale_data()
{
    // The device has 8 channels in each row, and "asked" lists the first id of each query
    // expected. With three per answer the answers cover 1 to 3, 4 to 6 and 7 to 8, so the queries
    // start at 1, 4 and 7. With 64 allowed, all 8 fit in the first answer.
    QTest::addColumn<int>("perAnswer");
    QTest::addColumn<QVector<int>>("asked");
    QTest::newRow("everything in one answer") << 64 << QVector<int>{1};
    QTest::newRow("three per answer") << 3 << QVector<int>{1, 4, 7};
    QTest::newRow("one per answer") << 1 << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8};
}

void TestRoutingComponents::partialAnswersAskAgainFromFirstStale()
{
    QFETCH(int, perAnswer);
    QFETCH(QVector<int>, asked);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Set before OpenActive, because the number of channel objects comes from the capabilities
    // read there. A later change of the node would not match the collection already built.
    h.fake.node().tx_channels = 8;
    h.fake.node().channels_per_answer = unsigned(perAnswer);
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);

    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_update_component(device, &RoutingDeviceHarness::OnCompleted, &request,
                                        DR_DEVICE_COMPONENT_TXCHANNELS),
             AUD_SUCCESS);
    // A request id is handed out since there is something to ask; nothingStaleSendsNothing shows
    // the opposite case, where it stays null.
    QVERIFY(request);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    // There is one completion for the whole refresh, however many queries it took: with one
    // channel per answer, eight queries still end in a single callback.
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(FirstIdsAsked(h.fake, ARCP_OP_TX_CHANNEL_QUERY), asked);
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS));
    // The change may be reported in several notifications when the refresh takes several answers,
    // so the masks are joined first. The bit tested is the component's number, as in 1 shifted
    // left by that number.
    uint32_t all = 0;
    for (uint32_t mask : h.changes)
        all |= mask;
    QVERIFY(all & (1u << DR_DEVICE_COMPONENT_TXCHANNELS));
    // Each id is checked, not just the first and last, so a channel skipped or filled from the
    // wrong record where two answers meet would show up.
    for (uint16_t id = 1; id <= 8; ++id) {
        dr_txchannel_t *channel = dr_device_txchannel_with_id(device, id);
        QVERIFY(!dr_txchannel_is_stale(channel));
        QCOMPARE(QString(dr_txchannel_get_canonical_name(channel)), QString("Out %1").arg(id));
        QVERIFY(dr_txchannel_is_enabled(channel));
        QVERIFY(!dr_txchannel_is_muted(channel));
        QCOMPARE(dr_txchannel_get_sample_rate(channel), 48000u);
    }
    // The legacy list: 24 stands for PCM; past the count gives 0.
    dr_txchannel_t *first = dr_device_txchannel_with_id(device, 1);
    QCOMPARE(dr_txchannel_num_encodings(first), uint16_t(1));
    QCOMPARE(dr_txchannel_encoding_at_index(first, 0), uint16_t(24));
    QCOMPARE(dr_txchannel_encoding_at_index(first, 1), uint16_t(0));
    QCOMPARE(dr_txchannel_encoding_at_index(first, 9), uint16_t(0));
    dr_device_close(device);
}

void TestRoutingComponents::signalReferenceLevels()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // These flags have to be in place before the capabilities are read; with them the device says
    // it has reference levels, as the check after opening confirms. The transmit channel refresh
    // then includes a level query as well.
    h.fake.node().flags = 0x0201;
    h.fake.node().reflevel = -12;
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QVERIFY(dr_device_has_signal_reference_levels(device));
    QCOMPARE(dr_device_update_txchannels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    // The channel query and the level query belong to one refresh and give one completion. By then
    // the levels must be stored too, otherwise the loop below would not find -12 on the four
    // channels.
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(h.fake.Count(ARCP_OP_TX_REFLEVEL_QUERY), 1);
    for (uint16_t id = 1; id <= 4; ++id)
        QCOMPARE(dr_txchannel_get_signal_reflevel(dr_device_txchannel_with_id(device, id)), int16_t(-12));
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS));
    dr_device_close(device);
}

// Runs the receive channel refresh over several answers, checks the stored values, then repeats it
// with identical records to show that a change is reported only when something differs.
void TestRoutingComponents::receiveChannels()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Five channels at two per answer take three queries: the answers cover 1 to 2, 3 to 4 and 5,
    // so the queries start at 1, 3 and 5.
    h.fake.node().rx_channels = 5;
    h.fake.node().channels_per_answer = 2;
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_component(device, &RoutingDeviceHarness::OnCompleted, nullptr,
                                        DR_DEVICE_COMPONENT_RXCHANNELS),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(FirstIdsAsked(h.fake, ARCP_OP_RX_CHANNEL_QUERY), (QVector<int>{1, 3, 5}));
    // dr_device_get_rxchannel takes a position counted from 0, unlike dr_device_rxchannel_with_id,
    // which takes an id counted from 1. Position 0 is therefore the channel named "In 1".
    dr_rxchannel_t *first = dr_device_get_rxchannel(device, 0);
    QCOMPARE(QString(dr_rxchannel_get_name(first)), QString("In 1"));
    // A subscription reads as the transmit channel, an at sign and the transmit device. A channel
    // without one gives a null pointer, not an empty string, as the second channel shows below, so
    // callers have to test for null.
    QCOMPARE(QString(dr_rxchannel_get_subscription(first)), QString("Out 1@far-dev"));
    QCOMPARE(dr_rxchannel_get_status(first), uint8_t(9));
    QCOMPARE(dr_rxchannel_get_interface_status(first, 0), uint8_t(1));
    QCOMPARE(dr_rxchannel_get_signal_reflevel(first), int16_t(DR_SIGNAL_REFLEVEL_NONE));
    QVERIFY(dr_rxchannel_is_enabled(first));
    dr_rxchannel_t *second = dr_device_get_rxchannel(device, 1);
    QCOMPARE(dr_rxchannel_get_subscription(second), static_cast<const char *>(nullptr));
    QCOMPARE(dr_rxchannel_get_sample_rate(second), 48000u);
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS));

    // The same records again change nothing.
    dr_device_mark_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS);
    QVERIFY(dr_rxchannel_is_stale(first));
    // Only the masks of the second refresh may count below, so those of the first are dropped. The
    // completions are kept, which is why the wait is for a size of 2.
    h.changes.clear();
    QCOMPARE(dr_device_update_rxchannels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    // The absence of the receive channel bit means the records were compared with the stored
    // values. Other bits are allowed here. The stale marks must be cleared all the same, since the
    // channels have been confirmed.
    for (uint32_t mask : h.changes)
        QVERIFY(!(mask & (1u << DR_DEVICE_COMPONENT_RXCHANNELS)));
    QVERIFY(!dr_rxchannel_is_stale(first));
    dr_device_close(device);
}

void TestRoutingComponents::unresolvedChannelFormats_data()
{
    QTest::addColumn<dr_device_component_t>("component");
    QTest::addColumn<BadFormat>("bad");
    // Four kinds of unreadable format block, each tried on both kinds of channel, give eight rows.
    // The transmit and receive records are checked separately because each component has its own
    // channel objects and accessors.
    const std::pair<const char *, BadFormat> formats[] = {{"offset beyond the message", BadFormat::Beyond},
                                                          {"offset into the record table", BadFormat::IntoTable},
                                                          {"offset not aligned", BadFormat::Misaligned},
                                                          {"encodings past the end", BadFormat::Overlong}};
    for (const auto &format : formats) {
        // addRow builds the row name printf style, so the direction becomes part of it and the
        // eight names stay distinct.
        QTest::addRow("transmit, %s", format.first) << DR_DEVICE_COMPONENT_TXCHANNELS << format.second;
        QTest::addRow("receive, %s", format.first) << DR_DEVICE_COMPONENT_RXCHANNELS << format.second;
    }
}

// The second channel's record has a format block that cannot be read: the answer is
// refused there, the first channel keeps what it got and the rest stay stale.
void TestRoutingComponents::unresolvedChannelFormats()
{
    QFETCH(dr_device_component_t, component);
    QFETCH(BadFormat, bad);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The broken record is the second one on purpose: with a good record before it, the test can
    // tell a refusal at the record from a refusal of the whole answer.
    h.fake.node().bad_format_channel = 2;
    h.fake.node().bad_format = bad;
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(h.Refresh(device, component), int(AUD_ERR_INVALIDDATA));
    QVERIFY(dr_device_is_component_stale(device, component));
    // A record that cannot be read fails the refresh but leaves the device ACTIVE. In
    // txFlowWithTooManySlots the answer contradicts the capabilities, and there the device ends in
    // the ERROR state.
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ACTIVE);
    if (component == DR_DEVICE_COMPONENT_TXCHANNELS) {
        dr_txchannel_t *first = dr_device_txchannel_with_id(device, 1);
        dr_txchannel_t *second = dr_device_txchannel_with_id(device, 2);
        QVERIFY(!dr_txchannel_is_stale(first));
        QCOMPARE(dr_txchannel_get_sample_rate(first), 48000u);
        // Nothing of the broken record is stored. The name is still empty as well as the rate
        // being 0, so a maintainer must keep the format check ahead of storing any field.
        QVERIFY(dr_txchannel_is_stale(second));
        QCOMPARE(dr_txchannel_get_sample_rate(second), 0u);
        QCOMPARE(QString(dr_txchannel_get_canonical_name(second)), QString());
    } else {
        // The same expectations as for the transmit side: channel 1 is up to date at 48000, and
        // channel 2 keeps its stale mark and its initial values.
        dr_rxchannel_t *first = dr_device_rxchannel_with_id(device, 1);
        dr_rxchannel_t *second = dr_device_rxchannel_with_id(device, 2);
        QVERIFY(!dr_rxchannel_is_stale(first));
        QCOMPARE(dr_rxchannel_get_sample_rate(first), 48000u);
        QVERIFY(dr_rxchannel_is_stale(second));
        QCOMPARE(dr_rxchannel_get_sample_rate(second), 0u);
        QCOMPARE(QString(dr_rxchannel_get_name(second)), QString());
    }
    dr_device_close(device);
}

// A refresh of a component that is up to date succeeds without sending a message.
void TestRoutingComponents::nothingStaleSendsNothing()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_txchannels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    // The number of messages after the first refresh is the reference value. It includes the
    // capability queries, so it is compared as it stands rather than with a fixed number.
    const size_t sent = h.fake.Requests().size();
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS));
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_update_txchannels(device, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    // Success with a null request id tells the caller that nothing is under way. Code that waits
    // for a completion has to look at the id first.
    QCOMPARE(request, static_cast<dr_request_id_t>(nullptr));
    // Something wrongly sent would reach the fake only while the harness pumps, so time is given
    // before the count is compared.
    h.PumpFor(30);
    QCOMPARE(h.fake.Requests().size(), sent);
    dr_device_close(device);
}

// Sends requests that change a channel and reads back the bytes the fake received. The completions
// are never cleared, so each wait names the running total: 2 after the two refreshes, then 3, 4
// and 5.
void TestRoutingComponents::channelRequests()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    // Both refreshes are started before pumping and run side by side. Waiting for the total of two
    // makes the order in which they finish irrelevant.
    QCOMPARE(dr_device_update_txchannels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QCOMPARE(dr_device_update_rxchannels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));

    dr_txchannel_t *tx = dr_device_txchannel_with_id(device, 2);
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_txchannel_set_muted(tx, &RoutingDeviceHarness::OnCompleted, &request, 1), AUD_SUCCESS);
    QVERIFY(request);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 3; }));
    // The mute request is the last message received: its completion marks the channel stale but
    // does not by itself trigger a new query, which would otherwise be the last one here.
    const std::vector<uint8_t> &mute = h.fake.Requests().back();
    QCOMPARE(dgcp_opcode(mute.data()), uint16_t(ARCP_OP_TX_CHANNEL_MUTE));
    QCOMPARE(arcp_query_range_count(mute.data()), 1u);
    // One channel is written as a range with the id in the end field and 0 in the start field.
    // FirstIdsAsked relies on the same form.
    QCOMPARE(arcp_range_end(arcp_query_range_at_index(mute.data(), 0)), uint16_t(2));
    QCOMPARE(arcp_range_start(arcp_query_range_at_index(mute.data(), 0)), uint16_t(0));
    // Unchanged until the channel is asked again; marked stale meanwhile.
    QVERIFY(!dr_txchannel_is_muted(tx));
    QVERIFY(dr_txchannel_is_stale(tx));
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXCHANNELS));

    dr_rxchannel_t *rx = dr_device_rxchannel_with_id(device, 2);
    // These four calls are refused by their return value, so none of them adds a completion. A
    // device name that is a single dot is told apart from a name containing a dot: the first is
    // not supported, the second invalid. A channel name without a device name is half a pair and
    // invalid too, and so is a null channel object.
    QCOMPARE(dr_rxchannel_subscribe(rx, nullptr, nullptr, ".", "Out 1"), AUD_ERR_NOTSUPPORTED);
    QCOMPARE(dr_rxchannel_subscribe(rx, nullptr, nullptr, "bad.name", "Out 1"), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_rxchannel_subscribe(rx, nullptr, nullptr, nullptr, "Out 1"), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_rxchannel_subscribe(nullptr, nullptr, nullptr, "a", "b"), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_rxchannel_subscribe(rx, &RoutingDeviceHarness::OnCompleted, nullptr, "far-dev", "Out 3"),
             AUD_SUCCESS);
    // Checked before pumping: the receive flows are marked stale when the request is made, not
    // when its answer arrives. A subscription can alter the flows, so the values held are no
    // longer reliable from then on.
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS));
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 4; }));
    const std::vector<uint8_t> &subscribe = h.fake.Requests().back();
    QCOMPARE(dgcp_opcode(subscribe.data()), uint16_t(ARCP_OP_RX_SUBSCRIBE));
    // The entry carries the id of the receive channel, while the two names are read with the start
    // of the message as a second argument. Pass the same message the entry came from.
    const uint8_t *entry = arcp_204_rx_sub_req_at_index(subscribe.data(), 0);
    QVERIFY(entry);
    QCOMPARE(arcp_204_rx_subscription_id(entry), uint16_t(2));
    QCOMPARE(QString(arcp_204_rx_subscription_channel(entry, subscribe.data())), QString("Out 3"));
    QCOMPARE(QString(arcp_204_rx_subscription_host(entry, subscribe.data())), QString("far-dev"));

    // Both names null means that the subscription is to be removed. That is a valid call with an
    // opcode of its own, unlike one name alone, which was refused above.
    QCOMPARE(dr_rxchannel_subscribe(rx, &RoutingDeviceHarness::OnCompleted, nullptr, nullptr, nullptr),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 5; }));
    QCOMPARE(dgcp_opcode(h.fake.Requests().back().data()), uint16_t(ARCP_OP_RX_UNSUBSCRIBE));
    dr_device_close(device);
}

// Refreshes the device's properties and checks each accessor against the fake's values, including
// the properties the answer lacks and a second refresh that has nothing to ask.
void TestRoutingComponents::properties()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    // Before the refresh a latency reads as 0, the same value a property missing from the answer
    // gives. A 0 alone does not tell which of the two it is; the stale mark does.
    QCOMPARE(dr_device_get_tx_latency_us(device), 0u);
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_update_component(device, &RoutingDeviceHarness::OnCompleted, &request,
                                        DR_DEVICE_COMPONENT_PROPERTIES),
             AUD_SUCCESS);
    QVERIFY(request);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    // This component needs two queries, one for the properties and one for the unicast ports. They
    // share one request id and one completion, and the component is up to date only after both.
    QCOMPARE(h.fake.Count(ARCP_OP_PROPERTY_QUERY), 1);
    QCOMPARE(h.fake.Count(ARCP_OP_RX_UNICAST_PORTS_QUERY), 1);
    // 1999999 ns is 1999 us: the remainder is dropped.
    QCOMPARE(dr_device_get_tx_latency_us(device), 1999u);
    QCOMPARE(dr_device_get_rx_latency_us(device), 1000u);
    QCOMPARE(dr_device_get_rx_latency_max_us(device), 5000u);
    // The same maximum in nanoseconds: 5000 us times 1000.
    QCOMPARE(dr_device_get_rx_latency_max_ns(device), 5000000u);
    // Not in the answer: 0.
    QCOMPARE(dr_device_get_rx_latency_network_us(device), 0u);
    QCOMPARE(dr_device_get_tx_latency_min_us(device), 0u);
    QCOMPARE(dr_device_get_rx_fpp(device), uint16_t(16));
    QCOMPARE(dr_device_get_network_loopback(device), 1u);
    QCOMPARE(QString(dr_device_get_clock_subdomain_name(device)), QString("_DFLT"));
    uint16_t low = 0, high = 0;
    QCOMPARE(dr_device_get_manual_unicast_receive_port_range(device, &low, &high), AUD_SUCCESS);
    QCOMPARE(low, uint16_t(14336));
    QCOMPARE(high, uint16_t(14600));
    // 14400 lies between the bounds 14336 and 14600, and 14601 is the first port past the upper
    // one.
    QVERIFY(dr_device_is_valid_manual_unicast_port(device, 14400));
    QVERIFY(!dr_device_is_valid_manual_unicast_port(device, 14601));
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES));
    uint32_t all = 0;
    for (uint32_t mask : h.changes)
        all |= mask;
    QVERIFY(all & (1u << DR_DEVICE_COMPONENT_PROPERTIES));
    // Nothing stale: nothing asked.
    request = nullptr;
    QCOMPARE(dr_device_update_component(device, &RoutingDeviceHarness::OnCompleted, &request,
                                        DR_DEVICE_COMPONENT_PROPERTIES),
             AUD_SUCCESS);
    QCOMPARE(request, static_cast<dr_request_id_t>(nullptr));
    // The AES67 prefix is not among this device's properties.
    uint32_t prefix = 0;
    // A property that this device does not offer gives an error here instead of a 0, so the caller
    // can tell it from a real prefix.
    QCOMPARE(dr_device_get_aes67_mcast_prefix(device, &prefix), AUD_ERR_NOTSUPPORTED);
    dr_device_close(device);
}

void TestRoutingComponents::portRangeAnswers_data()
{
    // The second of the two property queries fails in both rows, with different results. "Not
    // supported" is a final answer, so the refresh ends well and the component is up to date. For
    // the other status the refresh reports invalid data and the component stays stale, so a later
    // refresh asks again.
    QTest::addColumn<uint>("status");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("staysStale");
    QTest::newRow("not supported ends the refresh with bounds 0") << 0x0031u << int(AUD_SUCCESS) << false;
    QTest::newRow("another error keeps the mark") << 0x0105u << int(AUD_ERR_INVALIDDATA) << true;
}

void TestRoutingComponents::portRangeAnswers()
{
    QFETCH(uint, status);
    QFETCH(int, result);
    QFETCH(bool, staysStale);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Only the port query is scripted to fail. The property query is answered normally, which lets
    // the last check show that its values are kept even when the refresh as a whole fails.
    h.fake.Script(ARCP_OP_RX_UNICAST_PORTS_QUERY, Mode::ErrorStatus, uint16_t(status));
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_properties(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(int(h.completions[0]), result);
    QCOMPARE(bool(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES)), staysStale);
    // The bounds start at 1 so that the zeros below must have been written by the call. The getter
    // itself succeeds in both rows, with 0 and 0 standing for no range.
    uint16_t low = 1, high = 1;
    QCOMPARE(dr_device_get_manual_unicast_receive_port_range(device, &low, &high), AUD_SUCCESS);
    QCOMPARE(low, uint16_t(0));
    QCOMPARE(high, uint16_t(0));
    // The properties themselves were read.
    QCOMPARE(dr_device_get_rx_latency_us(device), 1000u);
    dr_device_close(device);
}

void TestRoutingComponents::batchSubscribe_data()
{
    // A message takes at most 16 items. The rows cover the limit itself, one item more, which
    // starts a second message holding a single item, and 40 items, which leave 8 for the third.
    QTest::addColumn<int>("items");
    QTest::addColumn<QVector<int>>("perMessage");
    QTest::newRow("40 items go as 16, 16 and 8") << 40 << QVector<int>{16, 16, 8};
    QTest::newRow("16 items in one message") << 16 << QVector<int>{16};
    QTest::newRow("17 items as 16 and 1") << 17 << QVector<int>{16, 1};
}

void TestRoutingComponents::batchSubscribe()
{
    QFETCH(int, items);
    QFETCH(QVector<int>, perMessage);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The items address receive channels 1 up to 40, so the device needs at least that many; this
    // is set before the capabilities are read.
    h.fake.node().rx_channels = 64;
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    // The channels are brought up to date first. Otherwise the stale marks checked later could be
    // left over from opening and would prove nothing about the batch.
    QCOMPARE(dr_device_update_rxchannels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS));
    h.completions.clear();

    std::vector<dr_device_subscription_t> batch(static_cast<size_t>(items));
    for (int i = 0; i < items; ++i) {
        dr_device_subscription_t &item = batch[size_t(i)];
        // Zeroing first leaves no stray bytes in the name arrays or in members not set here.
        memset(&item, 0, sizeof item);
        item.rxchannel_id = uint16_t(i + 1);
        // The transmit names run from "Out 1" to "Out 8" and start over: index 7 gives 8 and index
        // 8 gives 1 again.
        snprintf(item.tx_channel, sizeof item.tx_channel, "Out %d", i % 8 + 1);
        snprintf(item.tx_device, sizeof item.tx_device, "far-dev");
    }
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_batch_subscribe(device, &RoutingDeviceHarness::OnCompleted, &request, unsigned(items),
                                       batch.data()),
             AUD_SUCCESS);
    // One request id stands for the whole batch, even when it is sent as three messages, and the
    // single completion below comes when the last of them has been answered.
    QVERIFY(request);
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS));
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QVector<int> sent;
    // The expected id runs on across the messages. Comparing each entry with it proves at once
    // that items keep their order, that none is lost where one message ends and the next begins,
    // and that none is sent twice.
    int next = 1;
    for (const std::vector<uint8_t> &message : h.fake.Requests()) {
        if (dgcp_opcode(message.data()) != ARCP_OP_RX_SUBSCRIBE)
            continue;
        const int count = int(dgcp_array_msg_count(message.data()));
        sent << count;
        for (int i = 0; i < count; ++i) {
            const uint8_t *entry = arcp_204_rx_sub_req_at_index(message.data(), unsigned(i));
            QVERIFY(entry);
            QCOMPARE(int(arcp_204_rx_subscription_id(entry)), next);
            QCOMPARE(QString(arcp_204_rx_subscription_host(entry, message.data())), QString("far-dev"));
            ++next;
        }
    }
    QCOMPARE(sent, perMessage);
    // The batch does not read the channels back, so they are still stale after it has completed.
    // The channel of the last item is checked too, which belongs to the last message when there
    // are several.
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXCHANNELS));
    QVERIFY(dr_rxchannel_is_stale(dr_device_rxchannel_with_id(device, uint16_t(items))));
    // The messages that followed the first must not leave an entry behind in the registry's list
    // of pending requests.
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    dr_device_close(device);
}

// First tries batches that are refused at the call on a device that has not become ACTIVE, then
// one that is accepted but fails at its first message.
void TestRoutingComponents::batchRefusals()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // With the node query unanswered the capability exchange cannot finish, so the device stays
    // short of ACTIVE. OpenActive would wait for that state in vain, hence the direct open.
    h.fake.Script(ARCP_OP_NODE_QUERY, Mode::Silence);
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_local_extended(h.devices, h.fake.Port(), 0, &device), AUD_SUCCESS);
    dr_device_subscription_t item;
    memset(&item, 0, sizeof item);
    item.rxchannel_id = 1;
    snprintf(item.tx_device, sizeof item.tx_device, "far-dev");
    dr_request_id_t request = nullptr;
    // Only a transmit device name: refused.
    QCOMPARE(dr_device_batch_subscribe(device, &RoutingDeviceHarness::OnCompleted, &request, 1, &item),
             AUD_ERR_INVALIDPARAMETER);
    // The call differs from the one before only in the null request pointer, yet gives another
    // error. So the pointer is judged before the items, and a batch needs a place for its request
    // id.
    QCOMPARE(dr_device_batch_subscribe(device, &RoutingDeviceHarness::OnCompleted, nullptr, 1, &item),
             AUD_ERR_INVALIDSTATE);
    QCOMPARE(dr_device_batch_subscribe(device, &RoutingDeviceHarness::OnCompleted, &request, 0, &item),
             AUD_ERR_INVALIDPARAMETER);
    // While the capabilities are asked: refused, nothing sent.
    QCOMPARE(dr_device_query_capabilities(device, nullptr, nullptr), AUD_SUCCESS);
    // The item is complete from here on, with a device and a channel name. The refusal that
    // follows can therefore only come from the state of the device, not from the item.
    snprintf(item.tx_channel, sizeof item.tx_channel, "Out 1");
    QCOMPARE(dr_device_batch_subscribe(device, &RoutingDeviceHarness::OnCompleted, &request, 1, &item),
             AUD_ERR_INVALIDSTATE);
    h.PumpFor(30);
    QCOMPARE(h.fake.Count(ARCP_OP_RX_SUBSCRIBE), 0);

    // An error answer ends the batch: the rest is not sent.
    dr_device_close(device);
    // The silence on the node query has to go before OpenActive is called, because that call waits
    // for the capabilities.
    h.fake.ClearScripts();
    h.fake.Script(ARCP_OP_RX_SUBSCRIBE, Mode::ErrorStatus, 0x0105);
    device = OpenActive(h);
    QVERIFY(device);
    // Twenty items need two messages, 16 and 4. The error on the first must keep the second from
    // being sent, which is why the final count is 1. The items all name receive channel 1, so an
    // id may occur more than once in a batch.
    std::vector<dr_device_subscription_t> batch(20, item);
    for (size_t i = 0; i < batch.size(); ++i)
        batch[i].rxchannel_id = 1;
    QCOMPARE(dr_device_batch_subscribe(device, &RoutingDeviceHarness::OnCompleted, &request, 20, batch.data()),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_ERR_INVALIDDATA});
    // Time for a second message to arrive, should one be sent after the failure was reported.
    h.PumpFor(30);
    QCOMPARE(h.fake.Count(ARCP_OP_RX_SUBSCRIBE), 1);
    dr_device_close(device);
}

// Locks a device and reads the lock back from its status flags, then shows that a device just
// opened by address refuses the request.
void TestRoutingComponents::lockdown()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_set_lockdown(device, &RoutingDeviceHarness::OnCompleted, nullptr, 1), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    uint32_t status = 0;
    QCOMPARE(dr_device_get_status_flags(device, &status), AUD_SUCCESS);
    // The whole flag word is compared, so the lock must be the only status set. The change is
    // announced with a status bit of its own, not with the bit of a component.
    QCOMPARE(status, uint32_t(DR_DEVICE_STATUS_LOCKED));
    QVERIFY(!h.changes.isEmpty());
    QVERIFY(h.changes.last() & DR_DEVICE_CHANGE_STATUS);
    dr_device_close(device);

    // The address is passed in network byte order, hence htonl, while the port is used as the fake
    // reports it. No capabilities are asked for on this device before the lock is tried.
    const uint32_t addresses[] = {htonl(INADDR_LOOPBACK)};
    const uint16_t ports[] = {h.fake.Port()};
    QCOMPARE(dr_device_open_addresses_ports(h.devices, 1, addresses, ports, &device), AUD_SUCCESS);
    QCOMPARE(dr_device_set_lockdown(device, nullptr, nullptr, 1), AUD_ERR_INVALIDSTATE);
    dr_device_close(device);
}

// Follows a device from its advertised name to ACTIVE, refreshes five components in turn and reads
// the flows and latencies the way a client would.
void TestRoutingComponents::openByNameReadsFlowsAndLatency()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The name has to be advertised before the open, which resolves it while the harness pumps.
    h.Advertise("fake-dev", {"arcp_vers=2.7.16", "router_vers=4.1.2"});
    dr_device_t *device = nullptr;
    QCOMPARE(dr_device_open_remote(h.devices, "fake-dev", &device), AUD_SUCCESS);
    // Watching starts after the open, when the device is already RESOLVING. That state is
    // therefore missing from the list of recorded states below, which begins with RESOLVED.
    h.Watch(device);
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_RESOLVING);
    QVERIFY(h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_RESOLVED; }));
    QCOMPARE(dr_device_query_capabilities(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_ACTIVE; }));
    QCOMPARE(h.states, (QVector<dr_device_state_t>{DR_DEVICE_STATE_RESOLVED, DR_DEVICE_STATE_QUERYING,
                                                   DR_DEVICE_STATE_ACTIVE}));

    // As the routing reader does: refresh every stale component it can.
    for (const dr_device_component_t component :
         {DR_DEVICE_COMPONENT_TXCHANNELS, DR_DEVICE_COMPONENT_RXCHANNELS, DR_DEVICE_COMPONENT_TXFLOWS,
          DR_DEVICE_COMPONENT_RXFLOWS, DR_DEVICE_COMPONENT_PROPERTIES}) {
        QVERIFY(dr_device_is_component_stale(device, component));
        // Cleared in each round, so that the completion at position 0 is the one of the component
        // just asked.
        h.completions.clear();
        QCOMPARE(dr_device_update_component(device, &RoutingDeviceHarness::OnCompleted, nullptr, component),
                 AUD_SUCCESS);
        QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
        QCOMPARE(h.completions[0], AUD_SUCCESS);
        QVERIFY(!dr_device_is_component_stale(device, component));
    }
    QCOMPARE(dr_device_num_txchannels(device), uint16_t(4));
    QCOMPARE(dr_device_num_rxchannels(device), uint16_t(2));
    QCOMPARE(dr_device_num_txflows(device), uint16_t(3));
    int manual = 0;
    QVector<int> classes;
    QVector<uint32_t> latencies;
    for (unsigned i = 0; i < dr_device_num_txflows(device); ++i) {
        // The flow comes as a handle that must be given back in each round. txFlowHandles shows
        // that the registry has just one by default, so the next flow could not be opened while
        // this one is held. The release also sets the pointer to null.
        dr_txflow_t *flow = nullptr;
        QCOMPARE(dr_device_txflow_at_index(device, i, &flow), AUD_SUCCESS);
        aud_bool_t is_manual = 0;
        QCOMPARE(dr_txflow_is_manual(flow, &is_manual), AUD_SUCCESS);
        // Adds up the flag over the three flows, which relies on true being 1. One manual flow
        // gives a sum of 1.
        manual += is_manual;
        uint16_t flow_class = 0;
        QCOMPARE(dr_txflow_get_flow_class(flow, &flow_class), AUD_SUCCESS);
        classes << flow_class;
        uint32_t latency = 0;
        QCOMPARE(dr_txflow_get_latency_us(flow, &latency), AUD_SUCCESS);
        latencies << latency;
        QCOMPARE(dr_txflow_release(&flow), AUD_SUCCESS);
        QCOMPARE(flow, static_cast<dr_txflow_t *>(nullptr));
    }
    QCOMPARE(manual, 1);
    QCOMPARE(classes, (QVector<int>{1, 1, 2}));
    QCOMPARE(latencies, (QVector<uint32_t>{1000, 2000, 1000}));
    QCOMPARE(dr_device_get_tx_latency_us(device), 1999u);
    QCOMPARE(dr_device_get_rx_latency_us(device), 1000u);
    QCOMPARE(dr_device_get_rx_latency_max_us(device), 5000u);
    QCOMPARE(dr_device_num_rxflows(device), uint16_t(2));
    // Finds the flow that feeds a receive channel and returns that flow's latency, here 2000 us,
    // which differs from the device's own receive latency of 1000 us.
    QCOMPARE(dr_device_rxflow_latency_us_for_channel(device, dr_device_rxchannel_with_id(device, 1)), 2000u);

    dr_txflow_t *aes67 = nullptr;
    QCOMPARE(dr_device_txflow_with_id(device, 3, &aes67), AUD_SUCCESS);
    uint64_t session = 0;
    QCOMPARE(dr_txflow_get_aes67_sdp_session_id(aes67, &session), AUD_SUCCESS);
    QCOMPARE(session, 0x1122334455667788ull);
    const char *name = nullptr;
    QCOMPARE(dr_txflow_get_name(aes67, &name), AUD_SUCCESS);
    QCOMPARE(QString(name), QString("aes67-3"));
    dr_txchannel_t *slot = nullptr;
    QCOMPARE(dr_txflow_channel_at_slot(aes67, 0, &slot), AUD_SUCCESS);
    // The slot gives the same channel object the device holds, not a copy. This flow has one slot,
    // so slot 0 is the last valid one and slot 1 is refused.
    QCOMPARE(slot, dr_device_txchannel_with_id(device, 1));
    QCOMPARE(dr_txflow_channel_at_slot(aes67, 1, &slot), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_txflow_release(&aes67), AUD_SUCCESS);
    dr_device_close(device);
}

// Transmit flows are fetched one per answer. The three flows take three queries, starting at ids
// 1, 2 and 3, and the list is filled only as the answers arrive.
void TestRoutingComponents::txFlowContinuation()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.node().flows_per_answer = 1;
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_txflows(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    // Emptied once the query is out, until the answers come.
    QCOMPARE(dr_device_num_txflows(device), uint16_t(0));
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(FirstIdsAsked(h.fake, ARCP_OP_TX_FLOW_QUERY), (QVector<int>{1, 2, 3}));
    QCOMPARE(dr_device_num_txflows(device), uint16_t(3));
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS));
    dr_device_close(device);
}

// Checks how flow handles are shared and counted: opening the same flow twice gives one handle
// that has to be released twice.
void TestRoutingComponents::txFlowHandles()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_txflows(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    dr_txflow_t *first = nullptr;
    dr_txflow_t *again = nullptr;
    dr_txflow_t *other = nullptr;
    QCOMPARE(dr_device_txflow_at_index(device, 0, &first), AUD_SUCCESS);
    // The second open of the same flow succeeds although the only handle is taken, because it
    // returns that handle again and counts one more use.
    QCOMPARE(dr_device_txflow_at_index(device, 0, &again), AUD_SUCCESS);
    QCOMPARE(again, first);
    // One handle for the whole registry.
    QCOMPARE(dr_device_txflow_at_index(device, 1, &other), aud_error_t(DR_ERR_NO_MORE_HANDLES));
    // The handle is still held here, yet these two calls report a bad index and an unknown id. The
    // lookup therefore comes before the search for a free handle. Index 3 is the first one past
    // the three flows.
    QCOMPARE(dr_device_txflow_at_index(device, 3, &other), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_device_txflow_with_id(device, 9, &other), AUD_ERR_NOTFOUND);
    QCOMPARE(dr_txflow_release(&first), AUD_SUCCESS);
    // A release sets the pointer it is given to null, so a copy is kept to try a third release.
    // Two opens allow two releases; the third finds the handle no longer valid and reports an
    // error.
    dr_txflow_t *stale = again;
    QCOMPARE(dr_txflow_release(&again), AUD_SUCCESS);
    QCOMPARE(dr_txflow_release(&stale), aud_error_t(DR_ERR_INVALID_HANDLE));
    uint16_t id = 0;
    QCOMPARE(dr_txflow_get_id(nullptr, &id), aud_error_t(DR_ERR_INVALID_HANDLE));
    dr_device_close(device);
}

void TestRoutingComponents::txFlowWithTooManySlots()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The device claims two slots per flow at most, while the flow added next has three channels.
    // Its id 4 places it after the three default flows, which are read without trouble.
    h.fake.node().tx_slots = 2;
    h.fake.node().tx_flows.push_back({4, 0x0002, {1, 2, 3}, 1, "wide", 1000000});
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_txflows(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{aud_error_t(DR_ERR_CAPABILITIES_CHANGED)});
    // An answer beyond the limits read at opening means those limits no longer hold, so the device
    // goes to ERROR and the refresh reports changed capabilities. The three flows stored before
    // the offending one remain, which gives the count of 3 below.
    QCOMPARE(dr_device_get_state(device), DR_DEVICE_STATE_ERROR);
    QCOMPARE(dr_device_num_txflows(device), uint16_t(3));
    dr_device_close(device);
}

// Refreshes the receive flows one per answer, then walks them by index and looks one up by the
// channel it feeds.
void TestRoutingComponents::rxFlows()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    h.fake.node().flows_per_answer = 1;
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_component(device, &RoutingDeviceHarness::OnCompleted, nullptr,
                                        DR_DEVICE_COMPONENT_RXFLOWS),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(FirstIdsAsked(h.fake, ARCP_OP_RX_FLOW_QUERY), (QVector<int>{1, 2}));
    QCOMPARE(dr_device_num_rxflows(device), uint16_t(2));
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_RXFLOWS));
    // As the routing reader tells multicast from unicast flows.
    int multicast = 0;
    int manual = 0;
    for (unsigned i = 0; i < dr_device_num_rxflows(device); ++i) {
        dr_rxflow_t *flow = nullptr;
        QCOMPARE(dr_device_rxflow_at_index(device, i, &flow), AUD_SUCCESS);
        uint16_t interfaces = 0;
        QCOMPARE(dr_rxflow_num_interfaces(flow, &interfaces), AUD_SUCCESS);
        QCOMPARE(interfaces, uint16_t(1));
        dr_rxflow_address_t address = {};
        // The device has one interface, so address 0 is the only one and index 1 is refused.
        // Clients should take the count from dr_rxflow_num_interfaces.
        QCOMPARE(dr_rxflow_address_at_index(flow, 0, &address), AUD_SUCCESS);
        QCOMPARE(dr_rxflow_address_at_index(flow, 1, &address), AUD_ERR_INVALIDPARAMETER);
        aud_bool_t is = 0;
        QCOMPARE(dr_rxflow_is_multicast(flow, &is), AUD_SUCCESS);
        multicast += is;
        QCOMPARE(dr_rxflow_is_manual(flow, &is), AUD_SUCCESS);
        manual += is;
        uint16_t flow_class = 0;
        QCOMPARE(dr_rxflow_get_flow_class(flow, &flow_class), AUD_SUCCESS);
        QCOMPARE(flow_class, uint16_t(1));
        QCOMPARE(dr_rxflow_release(&flow), AUD_SUCCESS);
    }
    QCOMPARE(multicast, 1);
    QCOMPARE(manual, 1);

    dr_rxflow_t *flow = nullptr;
    // Channel 2 is fed by the flow with id 2. This search hands out a flow handle just as the
    // access by index does, so it needs a release as well.
    QCOMPARE(dr_device_rxflow_with_channel(device, dr_device_rxchannel_with_id(device, 2), &flow), AUD_SUCCESS);
    uint16_t id = 0;
    QCOMPARE(dr_rxflow_get_id(flow, &id), AUD_SUCCESS);
    QCOMPARE(id, uint16_t(2));
    dr_rxflow_address_t address = {};
    QCOMPARE(dr_rxflow_address_at_index(flow, 0, &address), AUD_SUCCESS);
    // The port is compared in host order, but the address in network order, as inet_addr returns
    // it.
    QCOMPARE(address.port, uint16_t(5004));
    QCOMPARE(address.host, inet_addr("239.1.2.4"));
    dr_rxchannel_t *channel = nullptr;
    QCOMPARE(dr_rxflow_slot_channel_at_index(flow, 0, 0, &channel), AUD_SUCCESS);
    QCOMPARE(channel, dr_device_rxchannel_with_id(device, 2));
    QCOMPARE(dr_rxflow_slot_channel_at_index(flow, 0, 1, &channel), AUD_ERR_INVALIDPARAMETER);
    uint16_t mask = 0;
    QCOMPARE(dr_rxflow_get_connections_active(flow, &mask), AUD_SUCCESS);
    QCOMPARE(mask, uint16_t(1));
    QCOMPARE(dr_rxflow_release(&flow), AUD_SUCCESS);
    dr_device_close(device);
}

void TestRoutingComponents::labels_data()
{
    // The device has three labels. With room for 64 one query brings them all; with one label per
    // answer each needs its own query, which makes three.
    QTest::addColumn<int>("perAnswer");
    QTest::addColumn<int>("queries");
    QTest::newRow("all labels in one answer") << 64 << 1;
    QTest::newRow("one label per answer asks again") << 1 << 3;
}

void TestRoutingComponents::labels()
{
    QFETCH(int, perAnswer);
    QFETCH(int, queries);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The limit sets the valid label ids, 1 to 8. An id inside it without a label, such as 3, is
    // not found; id 9 lies outside and gives a range error.
    h.fake.node().max_tx_labels = 8;
    h.fake.node().labels_per_answer = unsigned(perAnswer);
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS));
    QCOMPARE(dr_device_update_component(device, &RoutingDeviceHarness::OnCompleted, nullptr,
                                        DR_DEVICE_COMPONENT_TXLABELS),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QCOMPARE(h.fake.Count(ARCP_OP_TX_LABEL_QUERY), queries);
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS));
    dr_txlabel_info_t infos[8];
    // On the way in the count is the room offered, on the way out the number of labels there are.
    // Offering 2 and getting 3 tells the caller that one did not fit, so only the first two
    // entries are looked at.
    unsigned count = 2;
    QCOMPARE(dr_txlabels_get(device, &count, infos), AUD_SUCCESS);
    QCOMPARE(count, 3u);
    QCOMPARE(QString(infos[0].name), QString("Lead"));
    QCOMPARE(infos[1].id, uint16_t(2));
    dr_txlabel_info_t info;
    QCOMPARE(dr_txlabel_get_by_id(device, 5, &info), AUD_SUCCESS);
    QCOMPARE(info.channel, dr_device_txchannel_with_id(device, 1));
    QCOMPARE(dr_txlabel_get_by_id(device, 3, &info), AUD_ERR_NOTFOUND);
    QCOMPARE(dr_txlabel_get_by_id(device, 9, &info), AUD_ERR_RANGE);
    QCOMPARE(dr_txlabels_id_for_name(device, "MAIN"), uint16_t(5));
    QVERIFY(dr_txchannel_has_label(dr_device_txchannel_with_id(device, 2), "vocal"));
    // The count is set again because the earlier call has overwritten it. Channel 1 has two
    // labels, so 8 comes back as 2.
    count = 8;
    QCOMPARE(dr_txlabels_get_for_channel(dr_device_txchannel_with_id(device, 1), &count, infos), AUD_SUCCESS);
    QCOMPARE(count, 2u);

    // A label gone from the device is freed by the next query.
    h.fake.node().labels.pop_back();
    // The label taken from the fake is the last in its list, the one with id 5. Marking this one
    // label stale makes the whole component stale, so the refresh below has a reason to ask.
    QCOMPARE(dr_txlabel_mark_stale(device, 5), AUD_SUCCESS);
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS));
    h.completions.clear();
    QCOMPARE(dr_device_update_txlabels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(dr_txlabel_get_by_id(device, 5, &info), AUD_ERR_NOTFOUND);
    // Once the label is freed, deleting it is refused by the return value, and no request is sent
    // for it.
    QCOMPARE(dr_txlabel_delete(device, 5, nullptr), AUD_ERR_NOTFOUND);
    dr_device_close(device);
}

void TestRoutingComponents::errorStatistics_data()
{
    // The device has 16 flows on 2 interfaces, so an answer holds 32 values. A reported flow count
    // of 0 leaves the fake's answer as it should be, while 15 contradicts the 16 flows. Leaving
    // out 1 value makes the array too short by one, and leaving out 32 leaves none.
    QTest::addColumn<int>("flowsReported");
    QTest::addColumn<int>("valuesMissing");
    QTest::addColumn<int>("result");
    QTest::newRow("an answer for every flow and interface") << 0 << 0 << int(AUD_SUCCESS);
    QTest::newRow("another flow count changes nothing") << 15 << 0 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("a value array one short changes nothing") << 0 << 1 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("the head without values changes nothing") << 0 << 32 << int(AUD_ERR_INVALIDDATA);
}

void TestRoutingComponents::errorStatistics()
{
    QFETCH(int, flowsReported);
    QFETCH(int, valuesMissing);
    QFETCH(int, result);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    ArcpFakeDevice::Node &node = h.fake.node();
    node.version = 0x2711;
    node.interfaces = 2;
    node.error_flags_mask = 0x0003;
    node.error_fields_mask = 0x0011; // early packets and maximum latency
    node.error_flows_reported = uint16_t(flowsReported);
    node.error_values_missing = uint16_t(valuesMissing);
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_available_rxflow_error_fields(device), uint16_t(0x0011));
    QCOMPARE(dr_device_rxflow_error_subsecond_range(device), 0u);
    // Field 1 is in the mask of available fields, but no update has asked for it yet, and reading
    // it gives "not supported". The value 5 has two bits set and is no single field, so both the
    // getter and the update refuse it.
    QCOMPARE(dr_device_get_rxflow_error_fields(device, 1, nullptr, nullptr), AUD_ERR_NOTSUPPORTED);
    QCOMPARE(dr_device_get_rxflow_error_fields(device, 5, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(dr_device_update_rxflow_error_fields(device, nullptr, nullptr, 5, 0), AUD_ERR_INVALIDPARAMETER);

    QCOMPARE(dr_device_update_rxflow_error_flags(device, &RoutingDeviceHarness::OnCompleted, nullptr, 0),
             AUD_SUCCESS);
    QCOMPARE(dr_device_update_rxflow_error_fields(device, &RoutingDeviceHarness::OnCompleted, nullptr,
                                                  DR_RXFLOW_ERROR_FIELD_MAX_LATENCY, 1),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    // The flags and the field are two requests, and the fake shapes both answers by the same
    // settings, so both end with the same result.
    QCOMPARE(h.completions, (QVector<aud_error_t>{aud_error_t(result), aud_error_t(result)}));
    const uint16_t *flags = nullptr;
    dr_rxflow_error_time_t time = {};
    // The getters succeed even after a failed update. They give access to the stored arrays, whose
    // contents and time show whether an answer was taken.
    QCOMPARE(dr_device_get_rxflow_error_flags(device, &flags, &time), AUD_SUCCESS);
    const uint32_t *latency = nullptr;
    QCOMPARE(dr_device_get_rxflow_error_fields(device, DR_RXFLOW_ERROR_FIELD_MAX_LATENCY, &latency, nullptr),
             AUD_SUCCESS);
    // 16 flows on 2 interfaces.
    if (result == AUD_SUCCESS) {
        // The fake numbers its values from 1, so the last of the 32 entries, at index 31, holds
        // 32. Checking both ends shows that the array was stored over its full length.
        QCOMPARE(flags[0], uint16_t(1));
        QCOMPARE(flags[31], uint16_t(32));
        QCOMPARE(latency[31], 32u);
        QCOMPARE(time.first, 0x11u);
        QCOMPARE(time.second, 0x22u);
        uint32_t all = 0;
        for (uint32_t mask : h.changes)
            all |= mask;
        QVERIFY(all & (1u << 11));
        QVERIFY(all & (1u << 16));
    } else {
        // A malformed answer is refused before anything is stored. The first flag would be wrong
        // if a short array were copied as far as it goes, and the time stays 0 as well.
        QCOMPARE(flags[0], uint16_t(0));
        QCOMPARE(latency[31], 0u);
        QCOMPARE(time.first, 0u);
    }
    dr_device_close(device);
}

// Disabling and enabling a channel takes effect with the answer, without another channel query.
// Muting differs: in channelRequests the old value stays until the channel is refreshed.
void TestRoutingComponents::enableAnswerSetsTheFlag()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_update_txchannels(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    dr_txchannel_t *channel = dr_device_txchannel_with_id(device, 3);
    QVERIFY(dr_txchannel_is_enabled(channel));
    QCOMPARE(dr_txchannel_set_enabled(channel, &RoutingDeviceHarness::OnCompleted, nullptr, 0), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    QCOMPARE(h.completions[1], AUD_SUCCESS);
    // The answer itself says the channel is disabled; the others keep their state.
    QVERIFY(!dr_txchannel_is_enabled(channel));
    QVERIFY(dr_txchannel_is_enabled(dr_device_txchannel_with_id(device, 2)));
    QCOMPARE(dr_txchannel_set_enabled(channel, &RoutingDeviceHarness::OnCompleted, nullptr, 1), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 3; }));
    QVERIFY(dr_txchannel_is_enabled(channel));
    dr_device_close(device);
}

// Sends writes that concern the device as a whole: its name, the storing of its configuration and
// a reference level.
void TestRoutingComponents::deviceWrites()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    QCOMPARE(dr_device_set_name(device, nullptr, nullptr, "bad name!"), AUD_ERR_INVALIDDATA);
    QCOMPARE(dr_device_set_name(device, nullptr, nullptr, "new-name"), AUD_SUCCESS);
    // The rename was given no callback, so no completion is recorded to wait for. The fake's count
    // of received messages takes its place, and the completions below still start from zero.
    QVERIFY(h.PumpUntil([&] { return h.fake.Count(ARCP_OP_NODE_RELABEL) == 1; }));
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    dr_request_id_t request = nullptr;
    QCOMPARE(dr_device_store_config(device, &RoutingDeviceHarness::OnCompleted, &request), AUD_SUCCESS);
    QCOMPARE(dr_device_set_txchannel_signal_reflevel(device, &RoutingDeviceHarness::OnCompleted, nullptr, -18),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    QCOMPARE(h.completions, (QVector<aud_error_t>{AUD_SUCCESS, AUD_SUCCESS}));
    // The level was requested after the store, so it is the last message the fake received.
    const std::vector<uint8_t> &level = h.fake.Requests().back();
    QCOMPARE(dgcp_opcode(level.data()), uint16_t(ARCP_OP_TX_REFLEVEL_SET));
    const uint8_t *entry = dgcp_array_msg_entry_at_index(level.data(), 0, ARCP_TX_DBU_ENTRY_SIZE);
    QVERIFY(entry);
    // The entry is read as 16-bit big-endian words. The level is signed: -18 travels as 0xFFEE,
    // and without the cast to int16_t it would read as 65518.
    QCOMPARE(aud_get_u16_be(entry), uint16_t(1));
    QCOMPARE(aud_get_u16_be(entry + 2), uint16_t(0));
    QCOMPARE(int16_t(aud_get_u16_be(entry + 4)), int16_t(-18));
    dr_device_close(device);
}

void TestRoutingComponents::batchTxFlows_data()
{
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QVector<int>>("messages");
    // Two limits decide where a message ends. Records of 2 slots are small and reach the limit of
    // 32 records, so 70 items leave 6 for the third message. Records of 16 slots run out of space
    // first, after 25 of them or 1300 bytes.
    QTest::newRow("70 items of 2 slots go as 32, 32 and 6") << 2 << QVector<int>{32, 32, 6};
    // 52 bytes a record: 25 fill a message, the 26th goes in the next.
    QTest::newRow("70 items of 16 slots go as 25, 25 and 20") << 16 << QVector<int>{25, 25, 20};
}

void TestRoutingComponents::batchTxFlows()
{
    QFETCH(int, slotCount);
    QFETCH(QVector<int>, messages);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The items use flow ids 1 to 70, so the device must allow at least 70 flows.
    h.fake.node().max_tx_flows = 80;
    dr_device_t *device = OpenActive(h);
    QVERIFY(device);
    std::vector<dr_device_txflow_item_t> items(70);
    for (size_t i = 0; i < items.size(); ++i) {
        memset(&items[i], 0, sizeof items[i]);
        items[i].flow_id = uint16_t(i + 1);
        items[i].num_slots = uint16_t(slotCount);
        // The channel ids repeat 1, 2, 3, 4 to stay among the four transmit channels the device
        // has: slot 3 gives 4 and slot 4 gives 1 again.
        for (int slot = 0; slot < slotCount; ++slot)
            items[i].channels[slot] = uint16_t(slot % 4 + 1);
    }
    dr_request_id_t request = nullptr;
    // 17 slots is one more than the 16 accepted in the second row. A single bad item refuses the
    // whole batch at the call. None of its other 69 items goes out either, since the ids collected
    // below would otherwise not be 70 in number.
    items[5].num_slots = 17;
    QCOMPARE(dr_device_batch_txflow(device, &RoutingDeviceHarness::OnCompleted, &request, 70, items.data()),
             AUD_ERR_INVALIDPARAMETER);
    items[5].num_slots = uint16_t(slotCount);
    QCOMPARE(dr_device_batch_txflow(device, &RoutingDeviceHarness::OnCompleted, &request, 70, items.data()),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QVector<int> sent;
    QVector<int> ids;
    for (const std::vector<uint8_t> &message : h.fake.Requests()) {
        if (dgcp_opcode(message.data()) != ARCP_OP_TX_FLOW_SET)
            continue;
        sent << int(dgcp_array_msg_count(message.data()));
        for (unsigned i = 0; i < dgcp_array_msg_count(message.data()); ++i) {
            const uint8_t *block = arcp_204_tx_bundles_at_index(message.data(), i);
            QVERIFY(block);
            QCOMPARE(int(arcp_204_tx_bundle_num_slots(block)), slotCount);
            ids << int(arcp_204_tx_bundle_id(block));
        }
    }
    QCOMPARE(sent, messages);
    // Every item went once, in order.
    QCOMPARE(ids.size(), 70);
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(ids[i], i + 1);
    // Writing the flows does not read them back, so the component is stale after the batch and a
    // refresh is needed to see the new flows.
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXFLOWS));
    dr_device_close(device);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRoutingComponents)
#include "tst_dante_routing_components.moc"
