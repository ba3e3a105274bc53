// The requests that change a routing device, against our fake ARCP device: transmit
// labels (add, replace, remove, and what the device's answer does to the table), label
// batches, property sets with the follow-up messages that make the device apply them,
// deleting all flows and closing with a new name.

#include "RoutingDeviceHarness.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing/rx_channel.h"
#include "dante/src/routing_device/dr_batch.h"
#include "dante/src/routing_device/dr_properties.h"
#include "dante/src/routing_device/dr_rxflow.h"
#include "dante/src/routing_device/dr_txflow.h"
#include "dante/src/routing_device/dr_txlabel.h"

#include <QtTest>

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace {

// An ACTIVE device whose transmit channels ("Out 1" to "Out 4") and labels (Lead and
// Main on channel 1, Vocal on channel 2) are read.
dr_device_t *OpenWithLabels(RoutingDeviceHarness &h)
{
    // A null device is passed on to the caller, whose own check then fails the test.
    dr_device_t *device = h.OpenActive();
    if (!device)
        return nullptr;
    // The two reads run in order, and the second is skipped when the first fails. On failure the
    // device is closed here, because the caller gets a null pointer and has nothing left to close.
    if (h.Refresh(device, DR_DEVICE_COMPONENT_TXCHANNELS) != 0 || h.Refresh(device, DR_DEVICE_COMPONENT_TXLABELS) != 0) {
        dr_device_close(device);
        return nullptr;
    }
    // Opening and reading leave their own completions and change masks in the harness. They are
    // dropped so that a test waiting for a non-empty completion list wakes for its own request and
    // not for these.
    h.completions.clear();
    h.changes.clear();
    return device;
}

// Gives the id of the channel that carries the label, or 0 when no channel does. The test rows use
// 0 for "no such label", which works because the channels used here are numbered from 1.
int LabelChannel(dr_device_t *device, const QString &name)
{
    // The lookup also writes the label's id here. It is not used, since the tests ask for the id
    // separately through dr_txlabels_id_for_name.
    uint16_t id = 0;
    const dr_txchannel_t *channel = dr_txlabels_channel_for_name(device, name.toUtf8().constData(), &id);
    return channel ? dr_txchannel_get_id(channel) : 0;
}

// True when at least one recorded mask shares a bit with the given bits. Callers pass a mask such
// as 1u << DR_DEVICE_COMPONENT_TXLABELS, not the bare component number. Changes of other
// components in the list do no harm.
bool AnyChange(const QVector<uint32_t> &changes, uint32_t bits)
{
    for (uint32_t mask : changes) {
        if (mask & bits)
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs a slot that has a partner named with _data once for each row of that partner. Each
// test builds its own harness and fake device, so no row sees labels, flows or messages left by
// another and the order of the rows does not matter.
class TestRoutingWrites : public QObject
{
    Q_OBJECT

private slots:
    void labelRequests_data();
    void labelRequests();
    void labelAnswers_data();
    void labelAnswers();
    void labelTable();
    void labelBatches_data();
    void labelBatches();
    void labelBatchRefusals_data();
    void labelBatchRefusals();
    void propertySets_data();
    void propertySets();
    void refusedProperty();
    void deleteAllFlows();
    void closeRename();
};

// Each row starts from the same table: Lead in slot 1 and Main in slot 5 on channel 1, Vocal in
// slot 2 on channel 2. Requests are made on channel 1, apart from the removal by id, which goes
// through the device. The last three columns describe the table after the request, so for a
// refused request they show that nothing moved.
void TestRoutingWrites::labelRequests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("sentId");      // -1: nothing sent
    QTest::addColumn<int>("sentChannel");
    QTest::addColumn<QString>("sentText");
    QTest::addColumn<QString>("label");   // after the answer: this label
    QTest::addColumn<int>("labelId");     // has this id (0: no such label)
    QTest::addColumn<int>("labelChannel");

    // Success without a message: the channel already has what is asked for, so no completion will
    // come either. A caller that waits for one must look at the request handle first.
    QTest::newRow("a label the channel has: nothing sent")
        << "add" << "Lead" << "" << 0 << 0 << -1 << 0 << "" << "Lead" << 1 << 1;
    QTest::newRow("this channel's canonical name") << "add" << "Out 1" << "" << 0 << int(DR_ERR_LABEL_CANONICAL_NAME)
                                                   << -1 << 0 << "" << "Out 1" << 0 << 0;
    QTest::newRow("another channel's name in other letter case")
        << "add" << "out 2" << "" << 0 << int(DR_ERR_LABEL_OTHER_CANONICAL_NAME) << -1 << 0 << "" << "out 2" << 0 << 0;
    QTest::newRow("another channel's label without the move option")
        << "add" << "Vocal" << "" << 0 << int(DR_ERR_LABEL_EXISTS) << -1 << 0 << "" << "Vocal" << 2 << 2;
    // Vocal sits in slot 2 on channel 2. The message names slot 2 with channel 1, so the label
    // changes its channel in one message and needs no removal before it.
    QTest::newRow("moving a label reuses its id")
        << "add" << "Vocal" << "" << int(DR_TXLABEL_OPTION_MOVE) << 0 << 2 << 1 << "Vocal" << "Vocal" << 2 << 1;
    // The request goes out with id 0, and the label ends up in slot 3, the lowest one free when 1,
    // 2 and 5 are taken. Because 0 is a real value for a sent id, "nothing sent" has to be -1.
    QTest::newRow("a new label takes the first free slot")
        << "add" << "Keys" << "" << 0 << 0 << 0 << 1 << "Keys" << "Keys" << 3 << 1;
    QTest::newRow("a label with a full stop") << "add" << "a.b" << "" << 0 << int(AUD_ERR_INVALIDPARAMETER) << -1 << 0
                                              << "" << "a.b" << 0 << 0;
    // The message carries Lead's own slot, 1, with the new text, so the id stays the same across
    // the rename.
    QTest::newRow("replacing renames in place")
        << "replace" << "Lead" << "Lead 2" << 0 << 0 << 1 << 1 << "Lead 2" << "Lead 2" << 1 << 1;
    // Replacing looks only among this channel's labels, so Vocal counts as not found. Removing it
    // through the wrong channel, further down, gives DR_ERR_LABEL_EXISTS instead.
    QTest::newRow("replacing a label of another channel")
        << "replace" << "Vocal" << "Voice" << 0 << int(AUD_ERR_NOTFOUND) << -1 << 0 << "" << "Vocal" << 2 << 2;
    QTest::newRow("replacing with a canonical name") << "replace" << "Lead" << "Out 3" << 0
                                                     << int(DR_ERR_LABEL_OTHER_CANONICAL_NAME) << -1 << 0 << ""
                                                     << "Lead" << 1 << 1;
    // A removal is the label's slot sent with channel 0 and no text. Main is in slot 5, so 5 is
    // the id expected in the message.
    QTest::newRow("removing a label") << "remove" << "Main" << "" << 0 << 0 << 5 << 0 << "" << "Main" << 0 << 0;
    QTest::newRow("removing a label nobody has") << "remove" << "Ghost" << "" << 0 << int(DR_ERR_LABEL_MISSING) << -1
                                                 << 0 << "" << "Ghost" << 0 << 0;
    QTest::newRow("removing another channel's label")
        << "remove" << "Vocal" << "" << 0 << int(DR_ERR_LABEL_EXISTS) << -1 << 0 << "" << "Vocal" << 2 << 2;
    QTest::newRow("removing a canonical name") << "remove" << "Out 1" << "" << 0 << int(DR_ERR_LABEL_CANONICAL_NAME)
                                               << -1 << 0 << "" << "Out 1" << 0 << 0;
    // The first column holds the id as text here. Vocal belongs to channel 2, yet it can be
    // removed, because this call names a slot of the device and does not go through a channel.
    QTest::newRow("removing by id") << "removeId" << "2" << "" << 0 << 0 << 2 << 0 << "" << "Vocal" << 0 << 0;
}

void TestRoutingWrites::labelRequests()
{
    // The names and types fetched must match the columns of the data function exactly, or Qt Test
    // stops the test at run time.
    QFETCH(QString, op);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, options);
    QFETCH(int, result);
    QFETCH(int, sentId);
    QFETCH(int, sentChannel);
    QFETCH(QString, sentText);
    QFETCH(QString, label);
    QFETCH(int, labelId);
    QFETCH(int, labelChannel);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenWithLabels(h);
    QVERIFY(device);
    dr_txchannel_t *channel = dr_device_txchannel_with_id(device, 1);
    const QByteArray a = first.toUtf8();
    const QByteArray b = second.toUtf8();
    // The handle starts as a non-null value that is no request. For a row that sends nothing it
    // must be null afterwards, which proves that the call wrote to it; starting from null would
    // prove nothing.
    dr_request_id_t request = reinterpret_cast<dr_request_id_t>(&h);
    aud_error_t got = AUD_SUCCESS;
    // The channel calls take the label by name, and the last branch takes it by id. Each op that
    // is not add, replace or remove ends up there, so a misspelt op in a row would be read as a
    // removal by id.
    if (op == "add")
        got = dr_txchannel_add_txlabel(channel, &RoutingDeviceHarness::OnCompleted, &request, a.constData(),
                                       unsigned(options));
    else if (op == "replace")
        got = dr_txchannel_replace_txlabel(channel, &RoutingDeviceHarness::OnCompleted, &request, a.constData(),
                                           b.constData(), unsigned(options));
    else if (op == "remove")
        got = dr_txchannel_remove_txlabel(channel, &RoutingDeviceHarness::OnCompleted, &request, a.constData());
    else
        got = dr_device_remove_txlabel_with_id(device, &RoutingDeviceHarness::OnCompleted, &request,
                                               uint16_t(first.toInt()));
    QCOMPARE(int(got), result);
    // The place is cleared once the channel passes, whatever follows.
    QCOMPARE(request != nullptr, sentId >= 0);
    // A sent request is followed to its answer. The single message must hold a single entry, and
    // the table is compared only after the completion, since the label's final slot may come from
    // the device.
    if (sentId >= 0) {
        QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
        QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
        const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_TX_LABEL_SET);
        QCOMPARE(int(sent.size()), 1);
        const uint8_t *message = sent[0].data();
        QCOMPARE(dgcp_array_msg_count(message), 1u);
        const uint8_t *entry = arcp_tx_aliases_at_index(message, 0);
        QVERIFY(entry);
        QCOMPARE(int(arcp_tx_alias_id(entry)), sentId);
        QCOMPARE(int(arcp_tx_alias_channel_id(entry)), sentChannel);
        // A removal may give a null text. It is compared as an empty string, so that building the
        // QString does not depend on the pointer.
        const char *text = arcp_tx_alias_label(entry, message);
        QCOMPARE(QString(text ? text : ""), sentText);
        // Listeners must also be told: a completion alone does not show that the change of the
        // label table was announced.
        QVERIFY(AnyChange(h.changes, 1u << DR_DEVICE_COMPONENT_TXLABELS));
    } else {
        // There is no event to wait for when nothing should happen. Pumping for a while gives a
        // message sent by mistake the time to reach the fake device before the count is taken.
        h.PumpFor(30);
        QCOMPARE(h.fake.Count(ARCP_OP_TX_LABEL_SET), 0);
    }
    // The table is asked in both directions that matter, name to id and name to channel. For the
    // moved label only the channel differs from before, and for the renamed one only the name.
    QCOMPARE(int(dr_txlabels_id_for_name(device, label.toUtf8().constData())), labelId);
    QCOMPARE(LabelChannel(device, label), labelChannel);
    dr_device_close(device);
}

// In all these rows the call itself succeeds and the failure arrives with the completion. The
// results are therefore compared with the completion's error, not with the return value.
void TestRoutingWrites::labelAnswers_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("removeId"); // 0 or more: remove by this id; -1: rename Lead (id 1) to Keys
    QTest::addColumn<int>("result");
    QTest::newRow("an answer naming another slot than the one asked") << 1 << -1 << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("removing label id 0") << 0 << 0 << int(AUD_ERR_INVALIDDATA);
    // Slots 1, 2 and 5 are taken, so 7 is free. The request is still sent and the error passes
    // through as not found, where the other two rows end in invalid data.
    QTest::newRow("removing a free slot keeps not found") << 0 << 7 << int(AUD_ERR_NOTFOUND);
}

void TestRoutingWrites::labelAnswers()
{
    QFETCH(int, shift);
    QFETCH(int, removeId);
    QFETCH(int, result);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The fake device is set up before the device is opened, so the setting is in place for every
    // answer it gives in this test.
    h.fake.node().label_answer_shift = shift;
    dr_device_t *device = OpenWithLabels(h);
    QVERIFY(device);
    // Both calls get a null place for the request handle and still return success: a caller that
    // does not want to keep the handle need not supply one.
    if (removeId < 0)
        QCOMPARE(dr_txchannel_replace_txlabel(dr_device_txchannel_with_id(device, 1),
                                              &RoutingDeviceHarness::OnCompleted, nullptr, "Lead", "Keys", 0),
                 AUD_SUCCESS);
    else
        QCOMPARE(dr_device_remove_txlabel_with_id(device, &RoutingDeviceHarness::OnCompleted, nullptr,
                                                  uint16_t(removeId)),
                 AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(int(h.completions[0]), result);
    // The failures with invalid data must still announce a change of the labels. Not found is let
    // off, with or without an announcement.
    QVERIFY(AnyChange(h.changes, 1u << DR_DEVICE_COMPONENT_TXLABELS) || result == int(AUD_ERR_NOTFOUND));
    // A failed rename must not leave the new name in the table, and the three labels must all
    // still be there.
    QCOMPARE(int(dr_txlabels_id_for_name(device, "Keys")), 0);
    // With a null array and room for 0 entries the call only counts, and it still reports the full
    // number.
    unsigned count = 0;
    QCOMPARE(dr_txlabels_get(device, &count, nullptr), AUD_SUCCESS);
    QCOMPARE(count, 3u);
    dr_device_close(device);
}

void TestRoutingWrites::labelTable()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = OpenWithLabels(h);
    QVERIFY(device);
    // The array is smaller than the table on purpose. The count goes in as the room available and
    // comes back as the total, so 2 goes in and 3 comes out while two entries are written. They
    // come in slot order: Lead from slot 1, Vocal from slot 2, and Main from slot 5 no longer
    // fits.
    dr_txlabel_info_t infos[2];
    unsigned count = 2;
    QCOMPARE(dr_device_get_txlabels(device, &count, infos), AUD_SUCCESS);
    QCOMPARE(count, 3u);
    QCOMPARE(QString(infos[0].name), QString("Lead"));
    QCOMPARE(QString(infos[1].name), QString("Vocal"));
    dr_txchannel_t *one = dr_device_txchannel_with_id(device, 1);
    // The count must be set again before each call. The last call left 3 in it, and passing that
    // on would claim room for three entries in an array of two.
    count = 2;
    QCOMPARE(dr_txchannel_get_txlabels(one, &count, infos), AUD_SUCCESS);
    QCOMPARE(count, 2u);
    // Asked through channel 1, Vocal is passed over and Main takes the second place.
    QCOMPARE(QString(infos[1].name), QString("Main"));
    QCOMPARE(dr_txchannel_get_txlabels(nullptr, &count, infos), AUD_ERR_INVALIDPARAMETER);
    // Names match whatever their letter case, but only within the kind asked for: "Main" is a
    // label of channel 1 and so is not found among canonical names.
    QVERIFY(dr_txchannel_has_name(one, "MAIN", DR_TXCHANNEL_NAME_LABEL));
    QVERIFY(!dr_txchannel_has_name(one, "Main", DR_TXCHANNEL_NAME_CANONICAL));
    QVERIFY(dr_txchannel_has_name(one, "out 1", DR_TXCHANNEL_NAME_CANONICAL));
    QCOMPARE(dr_device_txchannel_with_name(device, "vocal", DR_TXCHANNEL_NAME_LABEL),
             dr_device_txchannel_with_id(device, 2));
    dr_txlabel_info_t info;
    // Three kinds of id are told apart: 5 holds Main, 4 is a valid slot with no label in it, and
    // 65 lies outside the range of slots.
    QCOMPARE(dr_device_txlabel_with_id(device, 5, &info), AUD_SUCCESS);
    QCOMPARE(info.channel, one);
    QCOMPARE(dr_device_txlabel_with_id(device, 4, &info), AUD_ERR_NOTFOUND);
    QCOMPARE(dr_device_txlabel_with_id(device, 65, &info), AUD_ERR_RANGE);
    // Deleting from an empty slot reports not found and leaves changed at 0, so a caller can tell
    // that the table is as it was.
    dr_txlabel_changes_t changes = {0, 1};
    QCOMPARE(dr_txlabel_delete(device, 4, &changes), AUD_ERR_NOTFOUND);
    QCOMPARE(changes.changed, 0);
    // A slot marked stale makes the component stale and is asked again alone.
    QCOMPARE(dr_device_mark_txlabel_stale(device, 5), AUD_SUCCESS);
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS));
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_TXLABELS), 0);
    // Opening the device has already sent label queries, so the last one is the query that belongs
    // to this refresh.
    const std::vector<uint8_t> asked = h.Sent(ARCP_OP_TX_LABEL_QUERY).back();
    QCOMPARE(arcp_query_range_count(asked.data()), 1u);
    const arcp_range *range = arcp_query_range_at_index(asked.data(), 0);
    // The range may name the slot by its start or, when the start is 0, by its end. Either form is
    // accepted as long as the slot is 5.
    QCOMPARE(int(arcp_range_start(range) ? arcp_range_start(range) : arcp_range_end(range)), 5);
    // Deleting a channel frees its labels.
    dr_txchannel_clear_txlabels(one);
    // Lead and Main go with channel 1, so of three labels only Vocal is left.
    count = 0;
    QCOMPARE(dr_txlabels_get(device, &count, nullptr), AUD_SUCCESS);
    QCOMPARE(count, 1u);
    dr_device_close(device);

    // A device without labels has no table.
    h.fake.node().max_tx_labels = 0;
    // The fake device counts queries over the whole life of the harness, including those of the
    // device just closed. The number is kept so that the end of the test can show that it has not
    // grown.
    const int queries = h.fake.Count(ARCP_OP_TX_LABEL_QUERY);
    device = h.OpenActive();
    QVERIFY(device);
    // A value other than 0 goes in, so that the 0 that comes out must have been written by the
    // call.
    count = 9;
    QCOMPARE(dr_txlabels_get(device, &count, nullptr), AUD_SUCCESS);
    QCOMPARE(count, 0u);
    // The refresh succeeds without asking the device, and the component does not stay stale.
    // Otherwise a caller that refreshes until nothing is stale would never finish.
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_TXLABELS), 0);
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_TXLABELS));
    QCOMPARE(h.fake.Count(ARCP_OP_TX_LABEL_QUERY), queries);
    dr_device_close(device);
}

// The last column lists the entries expected in each message, in the order sent. A transmit
// message takes at most 16 labels and a receive message 32, so 20 becomes 16 + 4 and 40 becomes 32
// + 8.
void TestRoutingWrites::labelBatches_data()
{
    QTest::addColumn<bool>("transmit");
    QTest::addColumn<int>("items");
    QTest::addColumn<QVector<int>>("perMessage");
    QTest::newRow("20 transmit labels go as 16 and 4") << true << 20 << QVector<int>{16, 4};
    QTest::newRow("40 receive labels go as 32 and 8") << false << 40 << QVector<int>{32, 8};
    QTest::newRow("one receive label") << false << 1 << QVector<int>{1};
}

void TestRoutingWrites::labelBatches()
{
    QFETCH(bool, transmit);
    QFETCH(int, items);
    QFETCH(QVector<int>, perMessage);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // The largest receive batch names channels 1 to 40, so the fake device needs at least that
    // many. It is set before opening, as the device is read from then on.
    h.fake.node().rx_channels = 64;
    dr_device_t *device = OpenWithLabels(h);
    QVERIFY(device);
    // The receive channels are read first, so that finding them stale at the end is due to the
    // batch. The completions are cleared again because this refresh comes after the clearing in
    // OpenWithLabels.
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_RXCHANNELS), 0);
    h.completions.clear();
    std::vector<dr_device_txlabel_item_t> tx(static_cast<size_t>(items));
    std::vector<dr_device_rxlabel_item_t> rx(static_cast<size_t>(items));
    // Both arrays are filled, though a row uses one of them. Transmit slots start at 10 to stay
    // clear of 1, 2 and 5, and channels go round from 1 to 4: item 19 gets slot 29, channel 4 and
    // the text "Label 19".
    for (int i = 0; i < items; ++i) {
        memset(&tx[size_t(i)], 0, sizeof tx[0]);
        tx[size_t(i)].label_id = uint16_t(i + 10);
        tx[size_t(i)].channel_id = uint16_t(i % 4 + 1);
        snprintf(tx[size_t(i)].label, sizeof tx[0].label, "Label %d", i);
        memset(&rx[size_t(i)], 0, sizeof rx[0]);
        rx[size_t(i)].rxchannel_id = uint16_t(i + 1);
        snprintf(rx[size_t(i)].name, sizeof rx[0].name, "Input %d", i);
    }
    dr_request_id_t request = nullptr;
    const aud_error_t started =
        transmit ? dr_device_batch_txlabel(device, &RoutingDeviceHarness::OnCompleted, &request, unsigned(items),
                                           tx.data())
                 : dr_device_batch_rxlabel(device, &RoutingDeviceHarness::OnCompleted, &request, unsigned(items),
                                           rx.data());
    QCOMPARE(started, AUD_SUCCESS);
    // The caller gets one completion for the whole batch, however many messages it took.
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    QVector<int> sent;
    // This index runs on across the messages, which proves that no item is lost, repeated or out
    // of order at the split. With 20 labels the second message starts at item 16, so its first
    // entry must have slot 26.
    int next = 0;
    for (const std::vector<uint8_t> &message : h.Sent(transmit ? ARCP_OP_TX_LABEL_SET : ARCP_OP_RX_CHANNEL_RENAME)) {
        const int count = int(dgcp_array_msg_count(message.data()));
        sent << count;
        for (int i = 0; i < count; ++i, ++next) {
            // The two kinds of entry differ in size, and a wrong size would read the id from the
            // middle of an entry. Both begin with a 16-bit big-endian id: the label slot for
            // transmit, the channel for receive.
            const uint8_t *entry = dgcp_array_msg_entry_at_index(
                message.data(), unsigned(i), transmit ? ARCP_TX_ALIAS_ENTRY_SIZE : ARCP_RX_RELABEL_ENTRY_SIZE);
            QVERIFY(entry);
            QCOMPARE(int(aud_get_u16_be(entry)), transmit ? next + 10 : next + 1);
        }
    }
    QCOMPARE(sent, perMessage);
    QCOMPARE(next, items);
    // After the batch the component is stale, so the new names have to be read back from the
    // device before they can be relied on.
    QVERIFY(dr_device_is_component_stale(
        device, transmit ? DR_DEVICE_COMPONENT_TXLABELS : DR_DEVICE_COMPONENT_RXCHANNELS));
    if (transmit) {
        // The device took the labels: a refresh reads them back.
        QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_TXLABELS), 0);
        // Checking the last label covers the last message too: item 19 must be on channel 19 % 4 +
        // 1 = 4.
        QCOMPARE(LabelChannel(device, QString("Label %1").arg(items - 1)), (items - 1) % 4 + 1);
    }
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    dr_device_close(device);
}

// Each row describes the second item of a batch of two. The same kind of mistake gives a different
// error on each side: invalid parameter for transmit labels, invalid data for receive names.
void TestRoutingWrites::labelBatchRefusals_data()
{
    QTest::addColumn<bool>("transmit");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::newRow("transmit label without id or label") << true << 0 << "" << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("transmit label that is not a label") << true << 3 << "a=b" << int(AUD_ERR_INVALIDPARAMETER);
    QTest::newRow("receive channel 0") << false << 0 << "In" << int(AUD_ERR_INVALIDDATA);
    QTest::newRow("receive name with an at sign") << false << 1 << "x@y" << int(AUD_ERR_INVALIDDATA);
}

void TestRoutingWrites::labelBatchRefusals()
{
    QFETCH(bool, transmit);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, result);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = h.OpenActive();
    QVERIFY(device);
    dr_device_txlabel_item_t tx[2];
    dr_device_rxlabel_item_t rx[2];
    memset(tx, 0, sizeof tx);
    memset(rx, 0, sizeof rx);
    // The first item is valid, so the refusal can only come from the second. As nothing may be
    // sent, it also shows that a batch is checked whole before its first message goes out.
    tx[0] = {1, 1, "Fine"};
    rx[0] = {1, "Fine"};
    tx[1].label_id = uint16_t(id);
    tx[1].channel_id = 1;
    rx[1].rxchannel_id = uint16_t(id);
    snprintf(tx[1].label, sizeof tx[1].label, "%s", name.toUtf8().constData());
    snprintf(rx[1].name, sizeof rx[1].name, "%s", name.toUtf8().constData());
    dr_request_id_t request = nullptr;
    const aud_error_t got =
        transmit ? dr_device_batch_txlabel(device, &RoutingDeviceHarness::OnCompleted, &request, 2, tx)
                 : dr_device_batch_rxlabel(device, &RoutingDeviceHarness::OnCompleted, &request, 2, rx);
    QCOMPARE(int(got), result);
    h.PumpFor(20);
    // The two counts are added so that one check serves both kinds of row.
    QCOMPARE(h.fake.Count(ARCP_OP_TX_LABEL_SET) + h.fake.Count(ARCP_OP_RX_CHANNEL_RENAME), 0);
    dr_device_close(device);
}

// The keys are compared in the order in which they stand in the message, and the follow-ups in the
// order in which the device receives them. A refused row has both lists empty.
void TestRoutingWrites::propertySets_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("router"); // 0x04010200: 4.1.2
    QTest::addColumn<bool>("settable");
    QTest::addColumn<int>("result");
    QTest::addColumn<QVector<int>>("keys");
    QTest::addColumn<QVector<int>>("followUps");
    const int v = 0x2710;
    const int r4 = 0x04010200;
    // Read like the router version above, this is 2.8.0, which puts it below the 3.0.0 that one of
    // the rows turns on.
    const int r2 = 0x02080000;
    QTest::newRow("transmit performance") << "tx" << v << r4 << false << 0 << QVector<int>{0x8204, 0x0210}
                                          << QVector<int>{0x1F11};
    QTest::newRow("receive latency without apply on 0x2600")
        << "rxlat" << 0x2600 << r4 << false << 0 << QVector<int>{0x8301} << QVector<int>{};
    // The same call passes with version 0x2710 in the next row. Without the apply step, the row
    // before shows that 0x2600 is enough.
    QTest::newRow("receive latency with apply on 0x2600")
        << "rxlatapply" << 0x2600 << r4 << false << int(AUD_ERR_VERSION) << QVector<int>{} << QVector<int>{};
    QTest::newRow("receive latency with apply") << "rxlatapply" << v << r4 << false << 0 << QVector<int>{0x8301}
                                                << QVector<int>{0x1F11, 0x3210};
    // A router of 2.8.0 gets the additional key 0x8304. The next row differs only in the router's
    // version and must not have it.
    QTest::newRow("receive performance on a router before 3.0.0")
        << "rxperf" << v << r2 << false << 0 << QVector<int>{0x8301, 0x0310, 0x8304} << QVector<int>{0x1F11, 0x3210};
    QTest::newRow("receive performance") << "rxperf" << v << r4 << false << 0 << QVector<int>{0x8301, 0x0310}
                                         << QVector<int>{0x1F11, 0x3210};
    // Key 0x0211 is sent only when the device lists it as settable. The row after this one leaves
    // it out and still succeeds, so a missing key is passed over here and is not an error.
    QTest::newRow("unicast performance with a settable suggested fpp")
        << "unicast" << v << r4 << true << 0 << QVector<int>{0x8205, 0x0211, 0x8301, 0x0310}
        << QVector<int>{0x1F11, 0x3210};
    QTest::newRow("unicast performance") << "unicast" << v << r4 << false << 0
                                         << QVector<int>{0x8205, 0x8301, 0x0310} << QVector<int>{0x1F11, 0x3210};
    QTest::newRow("network loopback") << "loopback" << v << r4 << false << 0 << QVector<int>{0x00F0}
                                      << QVector<int>{};
    QTest::newRow("advert scopes") << "scopes" << v << r4 << true << 0 << QVector<int>{0x0022, 0x0201}
                                   << QVector<int>{};
    QTest::newRow("advert scopes the device cannot set")
        << "scopes" << v << r4 << false << int(AUD_ERR_NOTSUPPORTED) << QVector<int>{} << QVector<int>{};
    QTest::newRow("no advert scope") << "noscope" << v << r4 << true << int(AUD_ERR_INVALIDPARAMETER)
                                     << QVector<int>{} << QVector<int>{};
    // The first scope is 7 and is dropped without an error, while the second, 2, still goes out
    // under 0x0201. Success therefore does not mean that both scopes were sent.
    QTest::newRow("a scope above 3 is not sent") << "bigscope" << v << r4 << true << 0 << QVector<int>{0x0201}
                                                 << QVector<int>{};
    QTest::newRow("AES67 prefix") << "prefix" << v << r4 << true << 0 << QVector<int>{0x8060} << QVector<int>{};
    // The top byte decides: 0xEF is 239 and passes, while the value used here begins with 0xC0,
    // which is 192.
    QTest::newRow("AES67 prefix outside 239/8")
        << "badprefix" << v << r4 << true << int(AUD_ERR_INVALIDDATA) << QVector<int>{} << QVector<int>{};
    QTest::newRow("AES67 prefix the device cannot set")
        << "prefix" << v << r4 << false << int(AUD_ERR_NOTSUPPORTED) << QVector<int>{} << QVector<int>{};
}

void TestRoutingWrites::propertySets()
{
    QFETCH(QString, op);
    QFETCH(int, version);
    QFETCH(int, router);
    QFETCH(bool, settable);
    QFETCH(int, result);
    QFETCH(QVector<int>, keys);
    QFETCH(QVector<int>, followUps);
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    ArcpFakeDevice::Node &node = h.fake.node();
    // The identity answer gives the device's own version and its router's.
    node.flags = 0x0101;
    // These values must stand before the device is opened, because the identity is asked for while
    // opening.
    node.version = uint16_t(version);
    node.router_version = uint32_t(router);
    if (settable) {
        // Just the four keys that the rows turn on are added. Without them the device does not
        // list these properties, which is what the "cannot set" rows need.
        for (uint16_t key : {0x0211, 0x0022, 0x0201, 0x8060})
            node.properties.push_back({key, 3});
    }
    dr_device_t *device = h.OpenActive(false);
    QVERIFY(device);
    // Makes sure that the row really runs with its version; otherwise the version rows could pass
    // for the wrong reason.
    QCOMPARE(int(dr_device_get_request_version(device)), version);
    dr_device_response_fn *done = &RoutingDeviceHarness::OnCompleted;
    // The scopes are handed over by pointer, and a null pointer means that this scope is not
    // given. Two null pointers together are refused.
    const uint32_t scope1 = 1;
    const uint32_t scope2 = 2;
    const uint32_t scope7 = 7;
    // No row expects this error, so an op that matches no branch below fails the comparison and
    // does not pass unnoticed.
    aud_error_t got = AUD_ERR_INVALIDSTATE;
    if (op == "tx")
        got = dr_device_set_tx_performance_us(device, done, nullptr, 2000, 32);
    else if (op == "rxlat" || op == "rxlatapply")
        got = dr_device_set_rx_latency(device, done, nullptr, 2000, op == "rxlatapply");
    else if (op == "rxperf")
        got = dr_device_set_rx_performance_us(device, done, nullptr, 2000, 32);
    else if (op == "unicast")
        got = dr_device_set_unicast_performance_us(device, done, nullptr, 2000, 32);
    else if (op == "loopback")
        got = dr_device_set_network_loopback(device, done, nullptr, 0);
    else if (op == "scopes")
        got = dr_device_set_advert_scope(device, done, nullptr, &scope1, &scope2);
    else if (op == "noscope")
        got = dr_device_set_advert_scope(device, done, nullptr, nullptr, nullptr);
    else if (op == "bigscope")
        got = dr_device_set_advert_scope(device, done, nullptr, &scope7, &scope2);
    else if (op == "prefix")
        got = dr_device_set_aes67_mcast_prefix(device, done, nullptr, 0xEF450000u);
    else if (op == "badprefix")
        got = dr_device_set_aes67_mcast_prefix(device, done, nullptr, 0xC0A80000u);
    QCOMPARE(int(got), result);
    // A refusal is known from the return value alone. No completion follows, so waiting for one
    // here would only run out of time.
    if (result != 0) {
        h.PumpFor(20);
        QCOMPARE(h.fake.Count(ARCP_OP_PROPERTY_SET), 0);
        dr_device_close(device);
        return;
    }
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_SUCCESS});
    const std::vector<std::vector<uint8_t>> sent = h.Sent(ARCP_OP_PROPERTY_SET);
    // All keys of one call travel in a single message, so the device answers for them together.
    QCOMPARE(int(sent.size()), 1);
    QVector<int> sentKeys;
    for (unsigned i = 0; i < dgcp_array_msg_count(sent[0].data()); ++i)
        sentKeys << dgcp_prop_key(dgcp_array_msg_entry_at_index(sent[0].data(), i, DGCP_PROP_ENTRY_SIZE));
    QCOMPARE(sentKeys, keys);
    // The follow-ups may still be on their way when the completion arrives. The wait asks for at
    // least the expected number; for a row without any it ends at once.
    QVERIFY(h.PumpUntil([&] {
        return h.fake.Count(ARCP_OP_DEVICE_REFRESH) + h.fake.Count(ARCP_OP_RX_FLOW_REFRESH) >= followUps.size();
    }));
    // Pumping on after the expected number gives surplus follow-ups time to show up, and they
    // would then fail the comparison of the lists.
    h.PumpFor(20);
    QVector<int> followed;
    for (uint16_t opcode : h.fake.Opcodes()) {
        if (opcode == ARCP_OP_DEVICE_REFRESH || opcode == ARCP_OP_RX_FLOW_REFRESH)
            followed << opcode;
    }
    QCOMPARE(followed, followUps);
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
    // What the device took is what the getters give.
    if (keys.contains(0x8301)) {
        // Key 0x8301 feeds two getters: the receive latency and the lower bound for the transmit
        // latency both become 2000.
        QCOMPARE(dr_device_get_rx_latency_us(device), 2000u);
        QCOMPARE(dr_device_get_tx_latency_min_us(device), 2000u);
    }
    if (op == "tx")
        QCOMPARE(dr_device_get_tx_latency_us(device), 2000u);
    if (op == "prefix") {
        // The comparison of the keys has already shown that this entry is there. The entry holds
        // only an offset, and the 4-byte value it points to lies elsewhere in the message, in
        // big-endian order.
        const uint8_t *entry = dgcp_props_by_key(sent[0].data(), 0x8060);
        const uint8_t *value = dgcp_array_msg_buffer_get_data(sent[0].data(), dgcp_prop_offset(entry),
                                                              DGCP_PROP_ENTRY_SIZE, DGCP_OFFSET_ALIGN_8, 4);
        QVERIFY(value);
        QCOMPARE(aud_get_u32_be(value), 0xEF450000u);
    }
    if (op == "scopes") {
        // The two scopes must not be swapped: the first one given, 1, belongs to dbcp and the
        // second, 2, to transmit.
        QCOMPARE(dr_device_get_dbcp_advert_scope(device), 1u);
        QCOMPARE(dr_device_get_tx_advert_scope(device), 2u);
    }
    dr_device_close(device);
}

void TestRoutingWrites::refusedProperty()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // Only the latency key is refused. The call below sends the frames per packet as well, so the
    // device takes one part of the request and turns down the other.
    h.fake.node().refused_properties = {0x8301};
    dr_device_t *device = h.OpenActive(false);
    QVERIFY(device);
    // The properties are read and shown to be up to date first, so that their being stale later
    // can only come from the refused request.
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_PROPERTIES), 0);
    QVERIFY(!dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES));
    h.completions.clear();
    // The call succeeds because the request could be sent. The refusal is known only from the
    // completion.
    QCOMPARE(dr_device_set_rx_performance_us(device, &RoutingDeviceHarness::OnCompleted, nullptr, 3000, 32),
             AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return !h.completions.isEmpty(); }));
    QCOMPARE(h.completions, QVector<aud_error_t>{AUD_ERR_INVALIDDATA});
    // After a partial refusal the properties count as stale, so the next refresh asks the device
    // for what it really holds.
    QVERIFY(dr_device_is_component_stale(device, DR_DEVICE_COMPONENT_PROPERTIES));
    // The refused latency stays; the frames per packet the device took are kept.
    QCOMPARE(dr_device_get_rx_latency_us(device), 1000u);
    QCOMPARE(dr_device_get_rx_fpp(device), uint16_t(32));
    dr_device_close(device);
}

void TestRoutingWrites::deleteAllFlows()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    dr_device_t *device = h.OpenActive();
    QVERIFY(device);
    // The channels are read before the flows, so that they are known by the time the flows that
    // refer to them arrive.
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_TXCHANNELS), 0);
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_RXCHANNELS), 0);
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_TXFLOWS), 0);
    QCOMPARE(h.Refresh(device, DR_DEVICE_COMPONENT_RXFLOWS), 0);
    QCOMPARE(dr_device_num_txflows(device), uint16_t(3));
    QCOMPARE(dr_device_num_rxflows(device), uint16_t(2));
    h.completions.clear();
    QCOMPARE(dr_device_delete_all_txflows(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    // The count drops to 0 as soon as the call returns, before the test has pumped for an answer.
    // The same holds for the receive flows below.
    QCOMPARE(dr_device_num_txflows(device), uint16_t(0));
    QCOMPARE(dr_device_delete_all_rxflows(device, &RoutingDeviceHarness::OnCompleted, nullptr), AUD_SUCCESS);
    QCOMPARE(dr_device_num_rxflows(device), uint16_t(0));
    // Each of the two calls has its own completion, so both have to arrive before the messages are
    // looked at.
    QVERIFY(h.PumpUntil([&] { return h.completions.size() == 2; }));
    QCOMPARE(h.completions, (QVector<aud_error_t>{AUD_SUCCESS, AUD_SUCCESS}));
    // The two opcodes are those of the transmit and receive deletions. Three flows and two flows
    // give the same range, start 1 and end 0, so the message does not depend on how many flows are
    // known.
    for (uint16_t opcode : {uint16_t(0x2202), uint16_t(0x3202)}) {
        const std::vector<std::vector<uint8_t>> sent = h.Sent(opcode);
        QCOMPARE(int(sent.size()), 1);
        const arcp_range *range = arcp_query_range_at_index(sent[0].data(), 0);
        QVERIFY(range);
        QCOMPARE(arcp_range_start(range), uint16_t(1));
        QCOMPARE(arcp_range_end(range), uint16_t(0));
    }
    dr_device_close(device);
}

void TestRoutingWrites::closeRename()
{
    RoutingDeviceHarness h;
    QVERIFY(h.Setup());
    // A null device is refused with an error, and there is nothing to close in that case.
    QCOMPARE(dr_device_close_rename(nullptr, "x"), AUD_ERR_INVALIDPARAMETER);
    dr_device_t *device = h.OpenActive();
    QVERIFY(device);
    // The device must not be used or closed after this call, as it is closed here too. The rename
    // still has to reach the fake device afterwards, which the wait below checks.
    QCOMPARE(dr_device_close_rename(device, "renamed-dev"), AUD_SUCCESS);
    QVERIFY(h.PumpUntil([&] { return h.fake.Count(ARCP_OP_NODE_RELABEL) == 1; }));
    const std::vector<uint8_t> sent = h.Sent(ARCP_OP_NODE_RELABEL)[0];
    // The name is searched for in the raw bytes. The length is passed along, so zero bytes earlier
    // in the message do not end the search.
    QVERIFY(QByteArray(reinterpret_cast<const char *>(sent.data()), int(sent.size())).contains("renamed-dev"));
    // No callback is given for the rename, so the count of pending requests is what shows that
    // none is left behind once the device is gone.
    QCOMPARE(dr_devices_num_requests_pending(h.devices), 0u);
}

// This main function creates a core application without any GUI, so the tests have an event loop
// and run without a display.
QTEST_GUILESS_MAIN(TestRoutingWrites)
#include "tst_dante_routing_writes.moc"
