// The browse tree: device order without regard to case, exact-name withdrawals,
// bits per network and the local host, channels and labels with their
// notifications (children before parents), and the growth of its arrays.

#include "dante/src/discovery/db_browse_private.h"

#include <QtTest>

#include <cstring>

namespace {

// Drives a db_browse_network_t through adverts and withdrawals and checks both the resulting tree
// and the notifications it sent. Each test starts on a fresh tree from init, whose callback Record
// appends an Event to the shared g_events. Events renders that list as text and empties it, so a
// test can call it once to discard the set-up and again after the step it is about. AddMedia and
// Formats supply the same arguments each time, so a repeated advert differs just where a test
// makes it differ.
struct Event
{
    uint32_t type;
    QByteArray name;
    db_node_change_t change;
};

QList<Event> g_events;

// The type field says which pointer in _ may be read. A channel made for a label has no name yet
// and gives an empty text, which Events shows as two spaces in a row.
QByteArray NodeName(const db_node_t *node)
{
    switch (node->type) {
    case DB_NODE_TYPE_DEVICE: return db_browse_device_get_name(node->_.device);
    case DB_NODE_TYPE_CHANNEL: return db_browse_channel_get_canonical_name(node->_.channel);
    case DB_NODE_TYPE_LABEL: return db_browse_label_get_name(node->_.label);
    }
    return QByteArray();
}

void Record(db_browse_t *, const db_node_t *node, db_node_change_t change)
{
    // The name is copied while the callback runs, because after a removal the node may no longer
    // be there when the test looks at the list.
    g_events.append(Event{node->type, NodeName(node), change});
}

QStringList Events()
{
    // Both tables are indexed straight by the enum values, so their order has to follow the enums,
    // starting at 0. A new enumerator needs an entry here, or the lookup runs past the end.
    static const char *kinds[] = {"device", "channel", "label"};
    static const char *changes[] = {"added", "modified", "removed"};
    QStringList out;
    for (const Event &e : g_events)
        out << QStringLiteral("%1 %2 %3").arg(kinds[e.type], QString::fromLatin1(e.name), changes[e.change]);
    // Emptying the list makes each call cover the time since the one before; a second call for the
    // same step gives an empty list.
    g_events.clear();
    return out;
}

dante_formats_t Formats()
{
    dante_formats_t formats;
    memset(&formats, 0, sizeof formats);
    formats._reserved = 8;
    formats.samplerate = 48000;
    dante_formats_add_encoding(&formats, 24);
    return formats;
}

const dante_version_t kVersion = {1, 2, 3};

// Calling this again with the same network and name is a repeated advert; calling it with another
// network adds that network to the device. It passes no manufacturer, so tests about one call the
// tree directly.
aud_error_t AddMedia(db_browse_network_t *tree, unsigned int network, const char *name, aud_bool_t *changed = nullptr)
{
    return db_browse_network_add_media_device_on_network(tree, network, name, "host", &kVersion, &kVersion, &kVersion,
                                                         "info", nullptr, nullptr, changed);
}

QStringList DeviceNames(const db_browse_network_t *tree)
{
    QStringList names;
    for (unsigned int i = 0; i < db_browse_network_get_num_devices(tree); ++i)
        names << QString::fromLatin1(db_browse_device_get_name(db_browse_network_device_at_index(tree, i)));
    return names;
}

} // namespace

class TestDanteDiscoveryTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void orderWithoutRegardToCase();
    void repeatedAdvertReportsNothing();
    void withdrawalOnOneOfTwoNetworks();
    void lastWithdrawalClearsItsData();
    void deviceWithChannelOutlivesItsAdvert();
    void repeatedChannelAdvertKeepsItsName();
    void labelBeforeItsChannel();
    void labelWithdrawnOnOneNetwork();
    void channelWithdrawalsAndMisses();
    void arraysGrow();
    void networksForBrowseType();
    void conmonAndModeDevices();
    void refusals();

private:
    // Made by init and freed by cleanup, so a device, channel or label pointer taken from it must
    // not be kept beyond the test or past the removal of its node.
    db_browse_network_t *m_tree = nullptr;
};

void TestDanteDiscoveryTree::init()
{
    m_tree = db_browse_network_new(nullptr, DB_TYPE_MEDIA_DEVICE | DB_TYPE_MEDIA_CHANNEL | DB_TYPE_CONMON_DEVICE);
    QVERIFY(m_tree);
    db_browse_network_set_node_changed_callback(m_tree, Record);
    g_events.clear();
}

void TestDanteDiscoveryTree::cleanup()
{
    // Qt runs cleanup after a failed check too, so a test that stops early doesn't leak its tree.
    db_browse_network_delete(m_tree);
    m_tree = nullptr;
}

void TestDanteDiscoveryTree::orderWithoutRegardToCase()
{
    QCOMPARE(AddMedia(m_tree, 0, "b"), AUD_SUCCESS);
    QCOMPARE(AddMedia(m_tree, 0, "A"), AUD_SUCCESS);
    QCOMPARE(AddMedia(m_tree, 0, "c"), AUD_SUCCESS);
    QCOMPARE(DeviceNames(m_tree), QStringList({"A", "b", "c"}));
    // The same name in another case finds A...
    QCOMPARE(AddMedia(m_tree, 1, "a"), AUD_SUCCESS);
    QCOMPARE(DeviceNames(m_tree), QStringList({"A", "b", "c"}));
    // ...but withdrawals compare exactly.
    QCOMPARE(db_browse_network_remove_media_device_on_network(m_tree, 1, "a", nullptr), aud_error_t(512));
    QVERIFY(db_browse_network_device_with_name(m_tree, "A"));
    QVERIFY(!db_browse_network_device_with_name(m_tree, "a"));
    // This list covers the whole test. The advert for "a" shows up as a change to A, because it
    // brought network 1, and the refused withdrawal adds nothing.
    QCOMPARE(Events(), QStringList({"device b added", "device A added", "device c added", "device A modified"}));
}

void TestDanteDiscoveryTree::repeatedAdvertReportsNothing()
{
    aud_bool_t changed = AUD_FALSE;
    QCOMPARE(AddMedia(m_tree, 0, "dev", &changed), AUD_SUCCESS);
    QVERIFY(changed);
    Events();
    changed = AUD_FALSE;
    QCOMPARE(AddMedia(m_tree, 0, "dev", &changed), AUD_SUCCESS);
    QVERIFY(!changed);
    QVERIFY(Events().isEmpty());
    // A changed field is a modification.
    const dante_version_t other = {2, 0, 0};
    QCOMPARE(db_browse_network_add_media_device_on_network(m_tree, 0, "dev", "host", &other, &kVersion, &kVersion,
                                                           "info", nullptr, nullptr, &changed),
             AUD_SUCCESS);
    QVERIFY(changed);
    QCOMPARE(Events(), QStringList({"device dev modified"}));
}

void TestDanteDiscoveryTree::withdrawalOnOneOfTwoNetworks()
{
    const dante_id64_t maker = {{'A', 'u', 'd'}};
    db_browse_network_add_media_device_on_network(m_tree, 0, "dev", "host", &kVersion, &kVersion, &kVersion, "info",
                                                  &maker, nullptr, nullptr);
    AddMedia(m_tree, 1, "dev");
    Events();
    QCOMPARE(db_browse_network_remove_media_device_on_network(m_tree, 0, "dev", nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"device dev modified"}));
    db_browse_device_t *device = db_browse_network_device_with_name(m_tree, "dev");
    QVERIFY(device);
    // Types are held per network: the combined view still has the media device through network 1,
    // while network 0 is down to 0.
    QCOMPARE(int(db_browse_device_get_browse_types(device)), int(DB_TYPE_MEDIA_DEVICE));
    QCOMPARE(int(db_browse_device_get_browse_types_on_network(device, 0)), 0);
    QCOMPARE(QByteArray(db_browse_device_get_router_info(device)), QByteArray("info"));
    QCOMPARE(int(db_browse_device_get_arcp_version(device)->major), 1);
    // A second withdrawal on the same network is no change.
    aud_bool_t changed = AUD_FALSE;
    // The name is still in the tree, so this counts as a success without a change and not as an
    // unknown device.
    QCOMPARE(db_browse_network_remove_media_device_on_network(m_tree, 0, "dev", &changed), AUD_SUCCESS);
    QVERIFY(!changed);
    QVERIFY(Events().isEmpty());
}

void TestDanteDiscoveryTree::lastWithdrawalClearsItsData()
{
    const dante_instance_id_t instance = {{{1, 2, 3, 4, 5, 6, 7, 8}}, 9};
    const uint8_t broadcast[4] = {10, 0, 0, 255};
    // Two kinds of advert feed one device. Withdrawing one kind clears what came with it, here the
    // instance id, and keeps what the other still supports; withdrawing the last one removes the
    // device.
    db_browse_network_add_conmon_device_on_network(m_tree, 0, "dev", "host", &instance, nullptr, broadcast, nullptr,
                                                   nullptr, nullptr);
    AddMedia(m_tree, 0, "dev");
    db_browse_device_t *device = db_browse_network_device_with_name(m_tree, "dev");
    QVERIFY(db_browse_network_device_with_instance_id(m_tree, &instance) == device);
    Events();
    QCOMPARE(db_browse_network_remove_conmon_device_on_network(m_tree, 0, "dev", nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"device dev modified"}));
    QVERIFY(!db_browse_device_get_instance_id(device));
    // The lookup by id must forget the device together with the field, or it would return a device
    // that no longer carries the id.
    QVERIFY(!db_browse_network_device_with_instance_id(m_tree, &instance));
    QCOMPARE(QByteArray(db_browse_device_get_default_name(device)), QByteArray("host"));
    QCOMPARE(db_browse_network_remove_media_device_on_network(m_tree, 0, "dev", nullptr), AUD_SUCCESS);
    // From here on the device pointer must not be used, so the last check asks the tree for its
    // count.
    QCOMPARE(Events(), QStringList({"device dev removed"}));
    QCOMPARE(db_browse_network_get_num_devices(m_tree), 0u);
}

void TestDanteDiscoveryTree::deviceWithChannelOutlivesItsAdvert()
{
    const dante_formats_t formats = Formats();
    AddMedia(m_tree, 0, "dev");
    QCOMPARE(db_browse_network_add_media_channel_on_network(m_tree, 0, "dev", "01", 1, &formats, nullptr), AUD_SUCCESS);
    Events();
    // The channel keeps its device in the tree after the device's own advert is gone, but the host
    // name that came with that advert is cleared.
    QCOMPARE(db_browse_network_remove_media_device_on_network(m_tree, 0, "dev", nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"device dev modified"}));
    QCOMPARE(QByteArray(db_browse_device_get_default_name(db_browse_network_device_with_name(m_tree, "dev"))),
             QByteArray());
    QCOMPARE(db_browse_network_remove_media_channel_or_label_on_network(m_tree, 0, "dev", "01", nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"channel 01 removed", "device dev removed"}));
}

void TestDanteDiscoveryTree::repeatedChannelAdvertKeepsItsName()
{
    dante_formats_t formats = Formats();
    QCOMPARE(db_browse_network_add_media_channel_on_network(m_tree, 0, "dev", "01", 1, &formats, nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"device dev added", "channel 01 added"}));
    dante_formats_add_encoding(&formats, 32);
    aud_bool_t changed = AUD_FALSE;
    // A channel is found by its id, 1 here, not by its name. On the same network this counts as a
    // repeat, so neither the new name nor the added 32-bit encoding gets in.
    QCOMPARE(db_browse_network_add_media_channel_on_network(m_tree, 0, "dev", "Other", 1, &formats, &changed),
             AUD_SUCCESS);
    QVERIFY(!changed);
    QVERIFY(Events().isEmpty());
    db_browse_device_t *device = db_browse_network_device_with_name(m_tree, "dev");
    db_browse_channel_t *channel = db_browse_device_channel_at_index(device, 0);
    QCOMPARE(QByteArray(db_browse_channel_get_canonical_name(channel)), QByteArray("01"));
    // Still the map for 24 bits alone. The 32-bit encoding was added to the local struct after the
    // first advert, so this also shows that the tree holds its own copy of the formats.
    QCOMPARE(int(db_browse_channel_get_formats(channel)->pcm_map), 0x4);
    QCOMPARE(db_browse_channel_get_num_encodings(channel), 1u);
    QCOMPARE(int(db_browse_channel_encoding_at_index(channel, 0)), 24);
    QCOMPARE(int(db_browse_channel_get_sample_rate(channel)), 48000);
    QCOMPARE(int(db_browse_device_get_browse_types(device)), 0); // no device advert of its own yet
}

void TestDanteDiscoveryTree::labelBeforeItsChannel()
{
    const dante_formats_t formats = Formats();
    // A label refers to its channel by id, so the device and channel 3 are made on the spot,
    // parents first. The channel stays nameless until its own advert comes.
    QCOMPARE(db_browse_network_add_media_label_on_network(m_tree, 0, "dev", "Vocal", 3, &formats, nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"device dev added", "channel  added", "label Vocal added"}));
    db_browse_device_t *device = db_browse_network_device_with_name(m_tree, "dev");
    db_browse_channel_t *channel = db_browse_device_channel_at_index(device, 0);
    QCOMPARE(int(db_browse_channel_get_id(channel)), 3);
    QCOMPARE(int(db_browse_channel_get_browse_types(channel)), 0);
    // The flag picks what is searched: the same text finds the channel as a label and misses it as
    // a name.
    QCOMPARE(db_browse_device_channel_with_name(device, "Vocal", DB_BROWSE_CHANNEL_MATCH_LABEL), channel);
    QVERIFY(!db_browse_device_channel_with_name(device, "Vocal", DB_BROWSE_CHANNEL_MATCH_NAME));
    // Its channel advert names it later.
    QCOMPARE(db_browse_network_add_media_channel_on_network(m_tree, 0, "dev", "03", 3, &formats, nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"channel 03 modified"}));
    // Comparing with the earlier pointer shows that the advert filled in the existing channel and
    // didn't make a second one with id 3.
    QCOMPARE(db_browse_device_channel_with_name(device, "03", DB_BROWSE_CHANNEL_MATCH_NAME), channel);
}

void TestDanteDiscoveryTree::labelWithdrawnOnOneNetwork()
{
    const dante_formats_t formats = Formats();
    db_browse_network_add_media_label_on_network(m_tree, 0, "dev", "Vocal", 3, &formats, nullptr);
    db_browse_network_add_media_label_on_network(m_tree, 1, "dev", "Vocal", 3, &formats, nullptr);
    QCOMPARE(Events(), QStringList({"device dev added", "channel  added", "label Vocal added", "label Vocal modified"}));
    aud_bool_t changed = AUD_FALSE;
    QCOMPARE(db_browse_network_remove_media_channel_or_label_on_network(m_tree, 1, "dev", "Vocal", &changed),
             AUD_SUCCESS);
    QVERIFY(changed);
    // A label dropped from one of two networks sets the flag but sends no event, unlike a device
    // in the same position, which reports a modification.
    QVERIFY(Events().isEmpty());
    QCOMPARE(db_browse_network_remove_media_channel_or_label_on_network(m_tree, 0, "dev", "Vocal", nullptr),
             AUD_SUCCESS);
    // The last withdrawal climbs the tree: the label goes, then the unannounced channel it held
    // up, then the device left without advert or child.
    QCOMPARE(Events(), QStringList({"label Vocal removed", "channel  removed", "device dev removed"}));
}

void TestDanteDiscoveryTree::channelWithdrawalsAndMisses()
{
    const dante_formats_t formats = Formats();
    db_browse_network_add_media_channel_on_network(m_tree, 0, "dev", "01", 1, &formats, nullptr);
    db_browse_network_add_media_label_on_network(m_tree, 0, "dev", "Kick", 1, &formats, nullptr);
    Events();
    // The two errors tell how far the search got: 512 when the device is unknown, 513 when the
    // device exists but has no channel or label of that name.
    QCOMPARE(db_browse_network_remove_media_channel_or_label_on_network(m_tree, 0, "nodev", "01", nullptr),
             aud_error_t(512));
    QCOMPARE(db_browse_network_remove_media_channel_or_label_on_network(m_tree, 0, "dev", "none", nullptr),
             aud_error_t(513));
    // The channel's own withdrawal leaves it while a label keeps it.
    QCOMPARE(db_browse_network_remove_media_channel_or_label_on_network(m_tree, 0, "dev", "01", nullptr), AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"channel 01 modified"}));
    QCOMPARE(db_browse_network_remove_media_channel_or_label_on_network(m_tree, 0, "dev", "Kick", nullptr),
             AUD_SUCCESS);
    QCOMPARE(Events(), QStringList({"label Kick removed", "channel 01 removed", "device dev removed"}));
}

void TestDanteDiscoveryTree::arraysGrow()
{
    // qPrintable points into a temporary that dies with the statement, so finding dev0 later works
    // because the tree keeps its own copy of the name.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(AddMedia(m_tree, 0, qPrintable(QStringLiteral("dev%1").arg(i))), AUD_SUCCESS);
    // Nine devices sit in an array of 16, and three channels or three labels in one of 4, which
    // fits capacities that double. Another growth step would change these numbers.
    QCOMPARE(m_tree->max_devices, 16u);
    QCOMPARE(DeviceNames(m_tree).size(), 9);
    const dante_formats_t formats = Formats();
    // Added from 3 down to 1, so reading them back as 1, 2, 3 proves that they are kept in order
    // of id, not of arrival.
    for (int id = 3; id >= 1; --id)
        db_browse_network_add_media_channel_on_network(m_tree, 0, "dev0", qPrintable(QString::number(id)),
                                                       static_cast<uint16_t>(id), &formats, nullptr);
    db_browse_device_t *device = db_browse_network_device_with_name(m_tree, "dev0");
    QCOMPARE(device->max_channels, 4u);
    QCOMPARE(db_browse_device_get_num_channels(device), 3u);
    for (unsigned int i = 0; i < 3; ++i)
        QCOMPARE(int(db_browse_channel_get_id(db_browse_device_channel_at_index(device, i))), int(i + 1));
    // The array has room for four channels but holds three, so index 3 must be refused by the
    // count, not by the capacity.
    QVERIFY(!db_browse_device_channel_at_index(device, 3));
    for (const char *label : {"c", "a", "b"})
        db_browse_network_add_media_label_on_network(m_tree, 0, "dev0", label, 1, &formats, nullptr);
    db_browse_channel_t *channel = db_browse_device_channel_at_index(device, 0);
    QCOMPARE(channel->max_labels, 4u);
    QCOMPARE(QByteArray(db_browse_label_get_name(db_browse_channel_label_at_index(channel, 0))), QByteArray("a"));
    QCOMPARE(QByteArray(db_browse_label_get_name(db_browse_channel_label_at_index(channel, 2))), QByteArray("c"));
}

void TestDanteDiscoveryTree::networksForBrowseType()
{
    // Without a browser the tree serves two networks; index 2 is the local host.
    AddMedia(m_tree, 1, "dev");
    AddMedia(m_tree, DB_BROWSE_NETWORK_LOCALHOST, "dev");
    db_browse_device_t *device = db_browse_network_device_with_name(m_tree, "dev");
    // Bit 1 stands for network 1 and bit 2 for the local host: 0x2 + 0x4 = 0x6.
    QCOMPARE(int(db_browse_device_get_networks_for_browse_type(device, DB_TYPE_MEDIA_DEVICE)), 0x6);
    QCOMPARE(int(db_browse_device_get_networks_for_browse_type(device, DB_TYPE_CONMON_DEVICE)), 0);
    QCOMPARE(int(db_browse_device_get_browse_types_on_localhost(device)), int(DB_TYPE_MEDIA_DEVICE));
    // Any index past the networks is the local host too.
    QCOMPARE(db_browse_network_remove_media_device_on_network(m_tree, 7, "dev", nullptr), AUD_SUCCESS);
    QCOMPARE(int(db_browse_device_get_browse_types_on_localhost(device)), 0);
}

void TestDanteDiscoveryTree::conmonAndModeDevices()
{
    const dante_instance_id_t instance = {{{0, 0x1d, 0xc1, 1, 2, 3, 4, 5}}, 2};
    const dante_id64_t vendor = {{0, 0, 0, 0, 0, 0, 0, 1}};
    const dante_id64_t maker = {{'K', 'o', 'r'}};
    const dante_id64_t mediaMaker = {{'M', 'e', 'd'}};
    const uint8_t broadcast[4] = {10, 0, 0, 255};
    db_browse_network_add_media_device_on_network(m_tree, 0, "dev", "host", &kVersion, &kVersion, &kVersion, nullptr,
                                                  &mediaMaker, nullptr, nullptr);
    db_browse_device_t *device = db_browse_network_device_with_name(m_tree, "dev");
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(db_browse_device_get_manufacturer_id(device)->data), 3),
             QByteArray("Med"));
    db_browse_network_add_conmon_device_on_network(m_tree, 0, "dev", "host", &instance, &vendor, broadcast, &maker,
                                                   nullptr, nullptr);
    // The manufacturer from the conmon advert takes precedence over the one from the media advert,
    // which the getter returned before.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(db_browse_device_get_manufacturer_id(device)->data), 3),
             QByteArray("Kor"));
    QVERIFY(!db_browse_device_get_model_id(device));
    QVERIFY(memcmp(db_browse_device_get_instance_id(device), &instance, sizeof instance) == 0);
    QVERIFY(memcmp(db_browse_device_get_vendor_id(device), &vendor, sizeof vendor) == 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(db_browse_device_get_vendor_broadcast_address(device)), 4),
             QByteArray::fromHex("0a0000ff"));

    const dante_instance_id_t zero = {};
    QCOMPARE(db_browse_network_add_safe_mode_device_on_network(m_tree, 0, "dev", "host", &zero, nullptr, 4),
             AUD_SUCCESS);
    QCOMPARE(int(db_browse_device_get_safe_mode_version(device)), 4);
    QVERIFY(!db_browse_device_get_safe_mode_instance_id(device)); // zero device id
    db_browse_network_add_safe_mode_device_on_network(m_tree, 0, "dev", "host", &instance, nullptr, 5);
    // The getter returns an id once an advert brings one that isn't zero, so the null before
    // depended on the content, not on a missing advert.
    QVERIFY(db_browse_device_get_safe_mode_instance_id(device));
    db_browse_network_add_upgrade_mode_device_on_network(m_tree, 0, "dev", "host", &instance, nullptr, 6);
    QCOMPARE(int(db_browse_device_get_upgrade_mode_version(device)), 6);

    const dante_version_t minimum = {1, 0, 0};
    // The minimum version is passed before the current one. The check for build 3 below would
    // notice a swap, since the minimum has 0 there.
    db_browse_network_add_via_device_on_network(m_tree, 0, "via", "vhost", 8080, &instance, &minimum, &kVersion,
                                                nullptr);
    db_browse_device_t *via = db_browse_network_device_with_name(m_tree, "via");
    QCOMPARE(int(db_browse_device_get_via_port(via)), 8080);
    QVERIFY(db_browse_device_get_instance_id(via));
    QCOMPARE(int(db_browse_device_get_via_curr_version(via)->build), 3);
    QVERIFY(!db_browse_device_get_via_min_version(device));
}

void TestDanteDiscoveryTree::refusals()
{
    const dante_formats_t formats = Formats();
    QCOMPARE(AddMedia(m_tree, 0, QByteArray(32, 'd').constData()), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(AddMedia(nullptr, 0, "dev"), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(db_browse_network_add_media_channel_on_network(m_tree, 0, "dev", nullptr, 1, &formats, nullptr),
             AUD_ERR_INVALIDPARAMETER);
    // A label that does not fit leaves nothing half-made behind.
    aud_bool_t changed = AUD_FALSE;
    // The device and the channel are made before the label's name is refused, so the failing call
    // has to take both back.
    QCOMPARE(db_browse_network_add_media_label_on_network(m_tree, 0, "dev", QByteArray(40, 'l').constData(), 1,
                                                          &formats, &changed),
             AUD_ERR_INVALIDPARAMETER);
    // Set although the call failed, because the tree did change on the way, even if it ends up as
    // it was.
    QVERIFY(changed);
    QCOMPARE(db_browse_network_get_num_devices(m_tree), 0u);
    // Nothing has emptied the list before, so it also shows that the three refusals above sent no
    // event. The removals undo the additions in reverse, child before parent.
    QCOMPARE(Events(), QStringList({"device dev added", "channel  added", "channel  removed", "device dev removed"}));
}

// No event loop is needed, as the notifications arrive inside the call that causes them.
QTEST_APPLESS_MAIN(TestDanteDiscoveryTree)
#include "tst_dante_discovery_tree.moc"
