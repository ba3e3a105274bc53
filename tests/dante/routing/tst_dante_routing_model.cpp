// The receive routing model: flow modes, copying, comparing, clearing and allocating
// receive flow records, and the receive model's channels and flows.

#include "dante/src/routing/routing_model_rx.h"

#include <QtTest>

#include <arpa/inet.h>
#include <memory>

namespace {

// Deleter that pairs drm_rxflow_memory_new with drm_rxflow_memory_delete. Since QVERIFY and
// QCOMPARE return from the test function on failure, holding records in Flow frees them on that
// path too; unique_ptr does not call the deleter for a null pointer.
struct FlowFree
{
    void operator()(drm_rxflow_t *flow) const { drm_rxflow_memory_delete(flow); }
};
using Flow = std::unique_ptr<drm_rxflow_t, FlowFree>;

// The three arguments are capacities, not counts in use: a new record has room for 4 slots and 2
// interfaces, but num_slots and num_interfaces must be set separately. A zero capacity makes the
// allocation return null, which callers that dereference the result at once must avoid.
Flow NewFlow(uint16_t slot_count = 4, uint16_t interfaces = 2, uint16_t channels = 16)
{
    return Flow(drm_rxflow_memory_new(slot_count, interfaces, channels));
}

// A configured flow: two slots of channels and one address.
Flow ConfiguredFlow()
{
    Flow flow = NewFlow();
    flow->id = 3;
    flow->config_flags = DRM_RXFLOW_CONFIG_PERSISTENT;
    // The same value as the multicast template row in modes_data, so this record has mode 2.
    // persistentFields relies on that.
    flow->manual_flags = 0x61;
    strcpy(flow->name, "flow-3");
    strcpy(flow->tx_device, "amp-1");
    strcpy(flow->tx_flow, "tx-1");
    flow->format = dante_format_t{48000, 24};
    flow->latency_ns = 1000000;
    // Two of the four allocated slots are in use. Slot 0 carries channel 1, slot 1 carries
    // channels 2 and 9.
    flow->num_slots = 2;
    drm_idset_add(flow->slot_sets[0], 1);
    drm_idset_add(flow->slot_sets[1], 2);
    drm_idset_add(flow->slot_sets[1], 9);
    // One of two allocated interfaces is in use; copyStatus depends on the second one being
    // allocated but not counted.
    flow->num_interfaces = 1;
    aud_sockaddr_init_inet(&flow->interfaces[0]->address, inet_addr("239.1.2.3"), 5004);
    return flow;
}

} // namespace

class TestDanteRoutingModel : public QObject
{
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void copyWholeConfig();
    void copyIgnoresLetterCase();
    void copyManualFlags();
    void copyAes67Group();
    void copyStatus();
    void compareManual_data();
    void compareManual();
    void clearing();
    void removeChannelFromSlots();
    void allocation();
    void modelLookups();
    void persistentFields();
    void modelEquality();
};

// Manual flags are looked at before names. 0x0780, 0x0061 and 0x00A9 give modes 1, 2 and 3 with no
// names set, while another non-zero value gives 0 even when device, flow and slot are filled in.
// With the flags at zero, a device with a flow name gives 4, a device with slots gives 5, and a
// device alone gives 0.
void TestDanteRoutingModel::modes_data()
{
    QTest::addColumn<uint>("manual");
    QTest::addColumn<QByteArray>("txDevice");
    QTest::addColumn<QByteArray>("txFlow");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<uint>("mode");
    QTest::newRow("manual flow") << 0x0780u << QByteArray() << QByteArray() << 0 << 1u;
    QTest::newRow("multicast template") << 0x0061u << QByteArray() << QByteArray() << 0 << 2u;
    QTest::newRow("unicast template") << 0x00A9u << QByteArray() << QByteArray() << 0 << 3u;
    QTest::newRow("other manual fields") << 0x0010u << QByteArray("amp") << QByteArray("tx") << 1 << 0u;
    QTest::newRow("named by the device") << 0u << QByteArray("amp") << QByteArray("tx") << 0 << 4u;
    QTest::newRow("device and slots") << 0u << QByteArray("amp") << QByteArray() << 2 << 5u;
    QTest::newRow("device alone") << 0u << QByteArray("amp") << QByteArray() << 0 << 0u;
    QTest::newRow("nothing") << 0u << QByteArray() << QByteArray() << 0 << 0u;
}

void TestDanteRoutingModel::modes()
{
    QFETCH(uint, manual);
    QFETCH(QByteArray, txDevice);
    QFETCH(QByteArray, txFlow);
    QFETCH(int, slotCount);
    QFETCH(uint, mode);
    Flow flow = NewFlow();
    flow->manual_flags = manual;
    strcpy(flow->tx_device, txDevice.constData());
    strcpy(flow->tx_flow, txFlow.constData());
    // Only the count is set and the slot sets stay empty, so mode 5 follows from num_slots alone.
    flow->num_slots = static_cast<uint16_t>(slotCount);
    QCOMPARE(drm_rxflow_get_mode(flow.get()), mode);
}

// Copies a full record into a blank one, then repeats the copy, then copies under narrow masks.
// The two output masks report what differed before the copy, not what was asked for.
void TestDanteRoutingModel::copyWholeConfig()
{
    Flow source = ConfiguredFlow();
    Flow destination = NewFlow();
    uint32_t changed = 0;
    uint32_t changed_manual = 0;
    drm_rxflow_copy_config(destination.get(), source.get(), &changed, &changed_manual);
    QCOMPARE(changed, 0x07F7u); // every field but aux_value, AES67 and the flow subscription bit
    QCOMPARE(changed_manual, 0x61u);
    QVERIFY(drm_rxflow_equal_config(destination.get(), source.get()));
    QVERIFY(drm_idset_contains(destination->slot_sets[1], 9));
    QCOMPARE(aud_sockaddr_port(&destination->interfaces[0]->address), uint16_t(5004));
    QCOMPARE(int(destination->id), 0); // the id is not configuration

    // The same copy again finds nothing to change. The outputs still hold 0x07F7 and 0x61 from the
    // first call, so reading 0 here also shows that they are overwritten and not added to.
    drm_rxflow_copy_config(destination.get(), source.get(), &changed, &changed_manual);
    QCOMPARE(changed, 0u);
    QCOMPARE(changed_manual, 0u);

    // If the first copy had shared the slot storage instead of copying its contents, this addition
    // would appear in both records and they would still compare equal.
    drm_idset_add(source->slot_sets[0], 4);
    QVERIFY(!drm_rxflow_equal_config(destination.get(), source.get()));
    // Copying the slots alone restores equality, so the added channel was the sole difference. The
    // manual mask of 0 keeps manual flags out of the copy.
    drm_rxflow_copy_config_masked(destination.get(), source.get(), DRM_RXFLOW_FIELD_SLOTS, 0, &changed,
                                  &changed_manual);
    QCOMPARE(changed, uint32_t(DRM_RXFLOW_FIELD_SLOTS));
    QVERIFY(drm_rxflow_equal_config(destination.get(), source.get()));

    // Only the masked fields move.
    Flow other = NewFlow();
    drm_rxflow_copy_config_masked(other.get(), source.get(), DRM_RXFLOW_FIELD_LATENCY | DRM_RXFLOW_FIELD_NAME, 0,
                                  &changed, &changed_manual);
    QCOMPARE(changed, uint32_t(DRM_RXFLOW_FIELD_LATENCY | DRM_RXFLOW_FIELD_NAME));
    QCOMPARE(QByteArray(other->tx_device), QByteArray());
    QCOMPARE(other->latency_ns, 1000000u);
    QCOMPARE(other->manual_flags, 0u);
}

// Names that differ only in letter case count as equal, both when copying and when comparing, so
// such a copy reports no change and writes nothing.
void TestDanteRoutingModel::copyIgnoresLetterCase()
{
    Flow source = ConfiguredFlow();
    Flow destination = ConfiguredFlow();
    strcpy(destination->name, "FLOW-3");
    strcpy(destination->tx_device, "AMP-1");
    // Starts at 1 so that a call that never wrote its output would fail the check below. The last
    // argument shows that a caller may pass null for the mask it does not need.
    uint32_t changed = 1;
    drm_rxflow_copy_config(destination.get(), source.get(), &changed, nullptr);
    QCOMPARE(changed, 0u);
    // The destination keeps its own spelling; the source's "flow-3" does not replace it.
    QCOMPARE(QByteArray(destination->name), QByteArray("FLOW-3"));
    QVERIFY(drm_rxflow_equal_config(destination.get(), source.get()));
}

void TestDanteRoutingModel::copyManualFlags()
{
    Flow source = NewFlow();
    Flow destination = NewFlow();
    source->manual_flags = 0x30010;
    destination->manual_flags = 0x00600;
    uint32_t changed_manual = 0;
    // Inside the mask 0x10010 the bits come from the source, outside it they stay: 0x30010 &
    // 0x10010 = 0x10010, joined with the destination's 0x00600, gives 0x10610. The source's
    // 0x20000 lies outside the mask and is left behind.
    drm_rxflow_copy_config_masked(destination.get(), source.get(), 0, 0x10010, nullptr, &changed_manual);
    QCOMPARE(destination->manual_flags, 0x10610u);
    QCOMPARE(changed_manual, 0x10010u);
}

void TestDanteRoutingModel::copyAes67Group()
{
    Flow source = NewFlow();
    Flow destination = NewFlow();
    source->flow_class = DRM_RXFLOW_CLASS_AES67;
    destination->flow_class = DRM_RXFLOW_CLASS_AES67;
    // Both records already have the AES67 class, so their different session ids, 42 and 7, neither
    // count as a change nor get copied.
    drm_rxflow_set_rtp_sdp_session_id(source.get(), 42);
    drm_rxflow_set_rtp_sdp_session_id(destination.get(), 7);
    uint32_t changed = 0;
    // The group goes only when the class changes.
    drm_rxflow_copy_config(destination.get(), source.get(), &changed, nullptr);
    QCOMPARE(changed, 0u);
    QCOMPARE(drm_rxflow_get_rtp_sdp_session_id(destination.get()), 7ull);

    // Now the classes differ, and the whole group crosses in one go: class, session id, session
    // version, transmitter address and clock offset, all reported by the single AES67 bit. The
    // remaining fields are blank in both records, so no other bit appears.
    destination->flow_class = DRM_RXFLOW_CLASS_ORDINARY;
    drm_rxflow_set_rtp_sdp_session_version(source.get(), 3);
    drm_rxflow_set_rtp_transmitter_addr(source.get(), inet_addr("10.0.0.9"));
    drm_rxflow_set_media_clock_offset(source.get(), 99);
    drm_rxflow_copy_config(destination.get(), source.get(), &changed, nullptr);
    QCOMPARE(changed, uint32_t(DRM_RXFLOW_FIELD_AES67));
    QCOMPARE(int(drm_rxflow_get_flow_class(destination.get())), int(DRM_RXFLOW_CLASS_AES67));
    QCOMPARE(drm_rxflow_get_rtp_sdp_session_id(destination.get()), 42ull);
    QCOMPARE(drm_rxflow_get_rtp_sdp_session_version(destination.get()), 3ull);
    QCOMPARE(drm_rxflow_get_rtp_transmitter_addr(destination.get()), inet_addr("10.0.0.9"));
    QCOMPARE(drm_rxflow_get_media_clock_offset(destination.get()), 99u);
}

// Status travels apart from configuration: the per-interface status and the record's own status
// are copied, within the interfaces in use.
void TestDanteRoutingModel::copyStatus()
{
    Flow source = ConfiguredFlow();
    Flow destination = ConfiguredFlow();
    source->interfaces[0]->status = 1;
    source->status = 1;
    source->status_word = 0x55;
    uint32_t changed = 0;
    drm_rxflow_copy_status(destination.get(), source.get(), &changed);
    // A changed interface status is reported under the addresses bit.
    QCOMPARE(changed, uint32_t(DRM_RXFLOW_FIELD_ADDRESSES));
    QCOMPARE(int(drm_rxflow_status_on_interface(destination.get(), 0)), 1);
    QVERIFY(drm_rxflow_is_active(destination.get()));
    QCOMPARE(int(destination->status_word), 0); // the status word is not copied
    drm_rxflow_copy_status(destination.get(), source.get(), &changed);
    QCOMPARE(changed, 0u);
    // Only interfaces both records use.
    source->interfaces[1]->status = 1;
    drm_rxflow_copy_status(destination.get(), source.get(), &changed);
    // Both records have room for two interfaces but count one, so index 1 is left alone although
    // its storage exists.
    QCOMPARE(int(destination->interfaces[1]->status), 0);

    drm_rxflow_clear_status(destination.get());
    QVERIFY(!drm_rxflow_is_active(destination.get()));
    QCOMPARE(int(drm_rxflow_status_on_interface(destination.get(), 0)), 0);
}

// The A record keeps the latency and persistent flag of ConfiguredFlow, and the columns vary the B
// record. The result is a mask of manual fields that differ: a field set in one record only is
// reported without comparing values, a field set in both is compared by value, and a field set in
// neither is passed over.
void TestDanteRoutingModel::compareManual_data()
{
    QTest::addColumn<uint>("manualA");
    QTest::addColumn<uint>("manualB");
    QTest::addColumn<uint>("latencyB");
    QTest::addColumn<uint>("configB");
    QTest::addColumn<uint>("include");
    QTest::addColumn<uint>("exclude");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<uint>("result");
    const uint persistent = DRM_RXFLOW_CONFIG_PERSISTENT;
    QTest::newRow("set in one record only, values not compared")
        << 0x0010u << 0u << 1000000u << persistent << 0u << 0u << false << 0x0010u;
    QTest::newRow("set in both, latencies differ")
        << 0x0010u << 0x0010u << 5u << persistent << 0u << 0u << false << 0x0010u;
    QTest::newRow("set in both, latencies equal")
        << 0x0010u << 0x0010u << 1000000u << persistent << 0u << 0u << false << 0u;
    QTest::newRow("fields set in neither are not compared")
        << 0x0002u << 0x0002u << 5u << persistent << 0u << 0u << false << 0u;
    QTest::newRow("excluded") << 0x0012u << 0x0012u << 5u << persistent << 0u << 0x0010u << false << 0u;
    // The records disagree on flag 0x0010, but the include mask limits the comparison to 0x0002,
    // which both have set with equal values. An include mask of 0, as in most rows, means no such
    // limit.
    QTest::newRow("included") << 0x0012u << 0x0002u << 5u << persistent << 0x0002u << 0u << false << 0u;
    // Flags 0x0400, 0x0200, 0x0020 and 0x0010 are set in both records. 0x0400 compares equal and
    // drops out, which leaves 0x0230.
    QTest::newRow("two differences") << 0x0630u << 0x0630u << 5u << persistent << 0u << 0u << false << 0x0230u;
    // The same input as the row above, but only 0x0010, the lowest bit of 0x0230, comes back.
    QTest::newRow("stop at the first") << 0x0630u << 0x0630u << 5u << persistent << 0u << 0u << true << 0x0010u;
    QTest::newRow("field 0x0001 compares configuration bit 0")
        << 0x0001u << 0x0001u << 1000000u << 0u << 0u << 0u << false << 0x0001u;
    QTest::newRow("field 0x8000 compares configuration bit 15")
        << 0x8000u << 0x8000u << 1000000u << (persistent | 0x8000u) << 0u << 0u << false << 0x8000u;
    QTest::newRow("field 0x8000 passes over the flow subscription bit")
        << 0x8000u << 0x8000u << 1000000u << (persistent | uint(DRM_RXFLOW_CONFIG_FLOW_SUBSCRIPTION)) << 0u << 0u << false << 0u;
    // Field 0x0001 covers the persistent flag and not the whole configuration word, so a
    // difference in bit 15 needs field 0x8000 to be noticed.
    QTest::newRow("configuration bit 15 unseen without field 0x8000")
        << 0x0001u << 0x0001u << 1000000u << (persistent | 0x8000u) << 0u << 0u << false << 0u;
    QTest::newRow("field 0x8000 excluded")
        << 0x8000u << 0x8000u << 1000000u << (persistent | 0x8000u) << 0u << 0x8000u << false << 0u;
}

void TestDanteRoutingModel::compareManual()
{
    QFETCH(uint, manualA);
    QFETCH(uint, manualB);
    QFETCH(uint, latencyB);
    QFETCH(uint, configB);
    QFETCH(uint, include);
    QFETCH(uint, exclude);
    QFETCH(bool, stop);
    QFETCH(uint, result);
    Flow a = ConfiguredFlow();
    Flow b = ConfiguredFlow();
    a->manual_flags = manualA;
    b->manual_flags = manualB;
    b->latency_ns = latencyB;
    b->config_flags = uint16_t(configB);
    // Device and slots differ in every row. Rows that expect 0 therefore also show that such
    // differences go unreported unless a manual flag selects them.
    strcpy(b->tx_device, "amp-2");
    drm_idset_add(b->slot_sets[0], 5);
    const drm_rxflow_compare_options options = {include, exclude, stop ? AUD_TRUE : AUD_FALSE};
    QCOMPARE(uint(drm_rxflow_compare_manual_config(a.get(), b.get(), &options)), result);
    // The plain equality call takes no options. In the rows with an include or exclude mask the
    // filter hides a real difference, so equality is expected to be false there; a new filtered
    // row whose records really match would need another expectation.
    QCOMPARE(drm_rxflow_equal_manual_config(a.get(), b.get()) != 0, result == 0 && include == 0 && exclude == 0);
}

void TestDanteRoutingModel::clearing()
{
    Flow flow = ConfiguredFlow();
    flow->flow_class = DRM_RXFLOW_CLASS_AES67;
    drm_rxflow_set_media_clock_offset(flow.get(), 5);
    flow->status = 1;
    drm_rxflow_clear_config(flow.get());
    QCOMPARE(flow->manual_flags, 0u);
    QCOMPARE(int(flow->config_flags), 0);
    QCOMPARE(QByteArray(drm_rxflow_get_tx_device(flow.get())), QByteArray());
    QCOMPARE(drm_rxflow_get_format(flow.get())->samplerate, 0u);
    QCOMPARE(int(drm_rxflow_num_slots(flow.get())), 0);
    QCOMPARE(int(drm_rxflow_num_interfaces(flow.get())), 0);
    QCOMPARE(drm_rxflow_get_media_clock_offset(flow.get()), 0u);
    QCOMPARE(int(drm_rxflow_get_flow_class(flow.get())), 0);
    // Slot and interface lookups are bounded by capacity, not by the count in use. With num_slots
    // now 0, slot 1 still returns its emptied set, while slot 4 of 4 and interface 2 of 2 return
    // null.
    QCOMPARE(int(drm_rxflow_channels_at_slot(flow.get(), 1)->num_ids), 0);
    QCOMPARE(int(drm_rxflow_address_on_interface(flow.get(), 0)->sa.family), int(AUD_AF_UNSPEC));
    QCOMPARE(int(drm_rxflow_get_status(flow.get())), 1); // the status is its own part
    QVERIFY(!drm_rxflow_channels_at_slot(flow.get(), 4));
    QVERIFY(!drm_rxflow_address_on_interface(flow.get(), 2));

    // Two cleared flows compare equal, unset addresses included.
    Flow other = NewFlow();
    // The cleared record still has status 1 and the new one does not, yet the copy must report 0,
    // because status is no part of the configuration.
    uint32_t changed = 1;
    drm_rxflow_copy_config(other.get(), flow.get(), &changed, nullptr);
    QCOMPARE(changed, 0u);
}

void TestDanteRoutingModel::removeChannelFromSlots()
{
    Flow flow = ConfiguredFlow();
    // Brings slot 2 into use, so that channel 2 sits in slots 0, 1 and 2.
    flow->num_slots = 3;
    drm_idset_add(flow->slot_sets[0], 2);
    drm_idset_add(flow->slot_sets[2], 2);
    // The second argument is the channel and the third the slot that keeps it. Channel 2 leaves
    // slots 0 and 2, hence the result of 2, and channel 1 in slot 0 is not touched.
    QCOMPARE(drm_rxflow_remove_channel_from_slots_except(flow.get(), 2, 1), 2u);
    QVERIFY(!drm_idset_contains(flow->slot_sets[0], 2));
    QVERIFY(drm_idset_contains(flow->slot_sets[1], 2));
    QVERIFY(!drm_idset_contains(flow->slot_sets[2], 2));
    QVERIFY(drm_idset_contains(flow->slot_sets[0], 1));
}

void TestDanteRoutingModel::allocation()
{
    QVERIFY(!drm_rxflow_memory_new(0, 2, 8));
    QVERIFY(!drm_rxflow_memory_new(2, 0, 8));
    QVERIFY(!drm_rxflow_memory_new(2, 2, 0));
    drm_rxflow_memory_delete(nullptr);

    // Nine channels are the smallest number that needs a second byte in a slot set, which shows
    // the rounding up.
    Flow flow = NewFlow(4, 2, 9);
    QCOMPARE(int(flow->max_slots), 4);
    QCOMPARE(int(flow->slot_sets[3]->num_bytes), 2); // (9 + 7) / 8
    drm_rxflow_buffers_t buffers;
    drm_rxflow_t bare = {};
    // Zero interfaces are accepted here, unlike in drm_rxflow_memory_new: the slots are allocated
    // and the interfaces can follow through drm_rxflow_buffers_update_interfaces.
    QCOMPARE(drm_rxflow_buffers_alloc(&bare, &buffers, 4, 0, 8), AUD_SUCCESS);
    // Asking again for the present size succeeds, a smaller size is an invalid state, and a zero
    // is an invalid parameter. The interface calls below follow the same pattern.
    QCOMPARE(drm_rxflow_buffers_update_slots(&buffers, 4, 8), AUD_SUCCESS);
    QCOMPARE(drm_rxflow_buffers_update_slots(&buffers, 3, 8), AUD_ERR_INVALIDSTATE);
    QCOMPARE(drm_rxflow_buffers_update_slots(&buffers, 0, 8), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(drm_rxflow_buffers_update_slots(&buffers, 4, 0), AUD_ERR_INVALIDPARAMETER);
    QVERIFY(!bare.interfaces);
    QCOMPARE(drm_rxflow_buffers_update_interfaces(&buffers, 0), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(drm_rxflow_buffers_update_interfaces(&buffers, 2), AUD_SUCCESS);
    QCOMPARE(drm_rxflow_buffers_update_interfaces(&buffers, 2), AUD_SUCCESS);
    QCOMPARE(drm_rxflow_buffers_update_interfaces(&buffers, 1), AUD_ERR_INVALIDSTATE);
    QCOMPARE(int(bare.max_interfaces), 2);
    // The record itself lives on the stack, so only its arrays are released. The record's pointer
    // and the link back from the buffers are both reset.
    drm_rxflow_buffers_delete(&buffers);
    QVERIFY(!bare.slot_sets);
    QVERIFY(!buffers.flow);
    drm_rxflow_buffers_delete(nullptr);

    // A failing part leaves nothing allocated.
    drm_rxflow_t half = {};
    QCOMPARE(drm_rxflow_buffers_alloc(&half, &buffers, 2, 2, 0), AUD_ERR_INVALIDPARAMETER);
    QVERIFY(!half.slot_sets);
    QVERIFY(!half.interfaces);
}

void TestDanteRoutingModel::modelLookups()
{
    Flow first = NewFlow();
    Flow second = NewFlow();
    drm_rxflow_t *flows[] = {first.get(), second.get()};
    drm_rxchannel_t channels[3] = {};
    drm_rxchannel_t *channel_list[] = {&channels[0], &channels[1], &channels[2]};
    drm_rx_t rx = {};
    rx.num_flows = 2;
    rx.flows = flows;
    rx.num_channels = 3;
    rx.channels = channel_list;
    rx.goal_latency_ns = 2000000;
    // Ids start at 1 and indexes at 0, so id 2 is flows[1], and both 0 and count + 1 give null.
    // The lookup goes by position: the id field of these records was never set.
    QVERIFY(!drm_rx_flow_with_id(&rx, 0));
    QVERIFY(!drm_rx_flow_with_id(&rx, 3));
    QCOMPARE(drm_rx_flow_with_id(&rx, 2), second.get());
    QCOMPARE(drm_rx_flow_at_index(&rx, 0), first.get());
    QVERIFY(!drm_rx_flow_at_index(&rx, 2));
    QVERIFY(!drm_rx_channel_with_id(&rx, 0));
    QCOMPARE(drm_rx_channel_with_id(&rx, 3), &channels[2]);
    QVERIFY(!drm_rx_channel_with_id(&rx, 4));
    QCOMPARE(drm_rx_get_goal_latency_ns(&rx), 2000000u);

    uint8_t status[2] = {1, 0};
    channels[0].num_interfaces = 2;
    channels[0].interface_status[0] = &status[0];
    channels[0].interface_status[1] = &status[1];
    QCOMPARE(int(drm_rxchannel_status_on_interface(&channels[0], 0)), 1);
    // An interface beyond num_interfaces reads as status 0 instead of being an error.
    QCOMPARE(int(drm_rxchannel_status_on_interface(&channels[0], 2)), 0);
    // An empty device name is returned as null, not as an empty string, so callers must check
    // before using it.
    QVERIFY(!drm_rxchannel_get_subscribed_device(&channels[0]));
    strcpy(channels[0].subscribed_device, "amp-1");
    QCOMPARE(QByteArray(drm_rxchannel_get_subscribed_device(&channels[0])), QByteArray("amp-1"));
}

void TestDanteRoutingModel::persistentFields()
{
    Flow flow = ConfiguredFlow(); // multicast template, persistent
    drm_rxchannel_t channel = {};
    // 0x2B is 0x20 + 0x08 + 0x03. When 0x20 is set but the channel has no persistent template
    // flow, both 0x20 and 0x08 are masked out, leaving 0x03.
    channel.persistent_fields = 0x2B;
    QCOMPARE(int(drm_rxchannel_get_persistent_fields(&channel)), 0x03); // no flow
    channel.flow = flow.get();
    QCOMPARE(int(drm_rxchannel_get_persistent_fields(&channel)), 0x2B);
    flow->config_flags = 0; // not persistent
    QCOMPARE(int(drm_rxchannel_get_persistent_fields(&channel)), 0x03);
    flow->config_flags = DRM_RXFLOW_CONFIG_PERSISTENT;
    flow->manual_flags = 0x0780; // a manual flow, not a template
    QCOMPARE(int(drm_rxchannel_get_persistent_fields(&channel)), 0x03);
    // With 0x20 clear the 0x08 bit stays, even though the flow is still a manual one: 0x0B comes
    // back whole.
    channel.persistent_fields = 0x0B; // without the flow association nothing is taken away
    QCOMPARE(int(drm_rxchannel_get_persistent_fields(&channel)), 0x0B);
}

void TestDanteRoutingModel::modelEquality()
{
    Flow flow_a = ConfiguredFlow();
    Flow flow_b = ConfiguredFlow();
    Flow other_id = ConfiguredFlow();
    // Same configuration as the other two flows, different id, so only the channel's association
    // with its flow can tell them apart.
    other_id->id = 4;
    drm_rxchannel_t channels_a[2] = {};
    drm_rxchannel_t channels_b[2] = {};
    for (drm_rxchannel_t *channels : {channels_a, channels_b}) {
        strcpy(channels[0].name, "In 1");
        strcpy(channels[0].subscribed_channel, "Out 1");
        channels[0].persistent_fields = 0x20;
    }
    channels_a[0].flow = flow_a.get();
    channels_b[0].flow = flow_b.get();
    drm_rxchannel_t *list_a[] = {&channels_a[0], &channels_a[1]};
    drm_rxchannel_t *list_b[] = {&channels_b[0], &channels_b[1]};
    drm_rxflow_t *flows_a[] = {flow_a.get()};
    drm_rxflow_t *flows_b[] = {flow_b.get()};
    // Positional initialisation: 2 channels, 1 flow, and the two lists last. A member added or
    // moved in drm_rx_t would shift these values.
    drm_rx_t a = {nullptr, 0, 2, 1, 0, 0, list_a, flows_a};
    drm_rx_t b = {nullptr, 0, 2, 1, 0, 0, list_b, flows_b};
    QVERIFY(drm_rx_equal_config(&a, &b));

    strcpy(channels_b[0].subscribed_channel, "OUT 1");
    QVERIFY(drm_rx_equal_config(&a, &b));
    channels_b[0].flow = other_id.get();
    QVERIFY(!drm_rx_equal_config(&a, &b));
    // The flow association is compared only while the persistent fields hold 0x20. Without it,
    // channels pointing at flows 3 and 4 are equal again.
    channels_b[0].persistent_fields = channels_a[0].persistent_fields = 0;
    QVERIFY(drm_rx_equal_config(&a, &b));
    channels_b[1].config_flags = 1;
    QVERIFY(!drm_rx_equal_config(&a, &b));
    channels_b[1].config_flags = 0;
    // Flows are compared in their own right as well: channels_b[0] no longer points at flow_b, yet
    // its latency still makes the models differ.
    flow_b->latency_ns = 5;
    QVERIFY(!drm_rx_equal_config(&a, &b));
    flow_b->latency_ns = flow_a->latency_ns;
    // A missing channel equals only another missing channel at the same position.
    list_b[1] = nullptr;
    QVERIFY(!drm_rx_equal_config(&a, &b));
    list_a[1] = nullptr;
    QVERIFY(drm_rx_equal_config(&a, &b));
    b.num_flows = 0;
    QVERIFY(!drm_rx_equal_config(&a, &b));
}

// The model functions need no event loop, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestDanteRoutingModel)
#include "tst_dante_routing_model.moc"
