// The browse tree at scale: 1,000 devices with 64 channels each, added, renamed
// and withdrawn as DNS-SD adverts would do it. Prints the time per operation of
// each phase (the CPU time of the one thread that runs them, so other work on the
// machine does not count), the heap in use after each phase and the highest of those, and the
// peak resident set. Beside the adds, the renames and the withdrawal, the reference
// measured in the same run: the same names added, renamed and withdrawn in the same
// order in a plain std::map of devices, each holding a std::map of its channels. Not
// part of the test run; build it in a release configuration for figures worth quoting.

#include "dante/src/discovery/db_browse.h"

#include "support/BenchFigures.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannels = 64;

double ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

int g_notifications = 0;

void Count(db_browse_t *, const db_node_t *, db_node_change_t)
{
    ++g_notifications;
}

std::string DeviceName(int device, int generation)
{
    return "Dev" + std::to_string(generation) + "-" + std::to_string(device);
}

std::string ChannelName(int channel, int generation)
{
    return (generation ? "In " : "Ch") + std::to_string(channel + 1);
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const size_t g_heapBefore = HeapInUse();
size_t g_heapPeak = 0;

struct Phase
{
    const char *name;
    double start = ThreadCpuNs();
    long operations = 0;

    explicit Phase(const char *n) : name(n) {}
    // The heap is read after the clock stops, so it costs the phase nothing. Returns
    // the time per operation in ns.
    double Report() const
    {
        const double ns = ThreadCpuNs() - start;
        const size_t heap = HeapInUse() - g_heapBefore;
        if (heap > g_heapPeak)
            g_heapPeak = heap;
        printf("%-28s %9ld ops  %8.1f ns/op  %7.1f us/device  %7.1f ms CPU  heap after %6.1f MiB\n", name,
               operations, ns / operations, ns / 1e3 / kDevices, ns / 1e6, double(heap) / 1048576.0);
        return ns / double(operations);
    }
};

// The reference: devices and their channels by name in plain maps.
using PlainTree = std::map<std::string, std::map<std::string, int>>;

void PlainAdd(PlainTree &tree, int d, int generation, long &operations)
{
    std::map<std::string, int> &channels = tree[DeviceName(d, generation)];
    ++operations;
    for (int c = 0; c < kChannels; ++c) {
        channels.emplace(ChannelName(c, 0), c + 1);
        ++operations;
    }
}

void PlainRemove(PlainTree &tree, int d, int generation, long &operations)
{
    const auto device = tree.find(DeviceName(d, generation));
    if (device == tree.end())
        return;
    for (int c = 0; c < kChannels; ++c) {
        device->second.erase(ChannelName(c, 0));
        ++operations;
    }
    tree.erase(device);
    ++operations;
}

// The time per operation in ns of a plain pass.
template <typename Pass>
double PlainNsPerOp(const Pass &pass)
{
    long operations = 0;
    const double start = BenchFigures::ThreadCpuMs();
    pass(operations);
    return (BenchFigures::ThreadCpuMs() - start) * 1e6 / double(qMax(1L, operations));
}

void Check(aud_error_t result)
{
    if (result != AUD_SUCCESS) {
        fprintf(stderr, "unexpected result %d\n", result);
        exit(1);
    }
}

} // namespace

int main()
{
    db_browse_network_t *tree = db_browse_network_new(nullptr, DB_TYPE_MEDIA_DEVICE | DB_TYPE_MEDIA_CHANNEL);
    db_browse_network_set_node_changed_callback(tree, Count);
    dante_formats_t formats = {};
    formats._reserved = 8;
    formats.samplerate = 48000;
    dante_formats_add_encoding(&formats, 24);
    const dante_version_t version = {4, 2, 1};

    auto addDevice = [&](int d, int generation, Phase &phase) {
        const std::string name = DeviceName(d, generation);
        Check(db_browse_network_add_media_device_on_network(tree, 0, name.c_str(), "host", &version, &version, &version,
                                                            "router", nullptr, nullptr, nullptr));
        ++phase.operations;
        for (int c = 0; c < kChannels; ++c) {
            Check(db_browse_network_add_media_channel_on_network(tree, 0, name.c_str(), ChannelName(c, 0).c_str(),
                                                                 static_cast<uint16_t>(c + 1), &formats, nullptr));
            ++phase.operations;
        }
    };
    auto removeDevice = [&](int d, int generation, Phase &phase) {
        const std::string name = DeviceName(d, generation);
        for (int c = 0; c < kChannels; ++c) {
            Check(db_browse_network_remove_media_channel_or_label_on_network(tree, 0, name.c_str(),
                                                                             ChannelName(c, 0).c_str(), nullptr));
            ++phase.operations;
        }
        Check(db_browse_network_remove_media_device_on_network(tree, 0, name.c_str(), nullptr));
        ++phase.operations;
    };

    // Devices arrive in an order unrelated to their names, as on a network.
    Phase add("add (device+channel adverts)");
    for (int i = 0; i < kDevices; ++i)
        addDevice((i * 379) % kDevices, 0, add);
    const double addNs = add.Report();
    const size_t heapDevices = HeapInUse() - g_heapBefore;

    Phase labels("add a label per channel");
    for (int d = 0; d < kDevices; ++d) {
        for (int c = 0; c < kChannels; ++c) {
            const std::string text = "Label " + std::to_string(c);
            Check(db_browse_network_add_media_label_on_network(tree, 0, DeviceName(d, 0).c_str(), text.c_str(),
                                                               static_cast<uint16_t>(c + 1), &formats, nullptr));
            ++labels.operations;
        }
    }
    labels.Report();
    Phase unlabel("withdraw the labels");
    for (int d = 0; d < kDevices; ++d) {
        for (int c = 0; c < kChannels; ++c) {
            const std::string text = "Label " + std::to_string(c);
            Check(db_browse_network_remove_media_channel_or_label_on_network(tree, 0, DeviceName(d, 0).c_str(),
                                                                             text.c_str(), nullptr));
            ++unlabel.operations;
        }
    }
    unlabel.Report();

    // A device renamed: every advert withdrawn under the old name, then
    // announced under the new one.
    Phase rename("rename device (per advert)");
    for (int d = 0; d < kDevices; ++d) {
        removeDevice(d, 0, rename);
        addDevice(d, 1, rename);
    }
    const double renameNs = rename.Report();

    Phase withdraw("withdraw everything");
    for (int i = 0; i < kDevices; ++i)
        removeDevice((i * 613) % kDevices, 1, withdraw);
    const double withdrawNs = withdraw.Report();

    if (db_browse_network_get_num_devices(tree) != 0) {
        fprintf(stderr, "tree not empty\n");
        return 1;
    }
    db_browse_network_delete(tree);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("heap for %d devices x %d channels: %.1f MiB (%.0f bytes per channel); highest after a phase: %.1f MiB\n", kDevices,
           kChannels, double(heapDevices) / 1048576.0, double(heapDevices) / (kDevices * kChannels),
           double(g_heapPeak) / 1048576.0);
    printf("peak resident set: %.1f MiB; notifications: %d\n", usage.ru_maxrss / 1024.0, g_notifications);

    // The reference, after the tree is gone: the same names in the same order.
    PlainTree plain;
    const double plainAddNs = PlainNsPerOp([&](long &operations) {
        for (int i = 0; i < kDevices; ++i)
            PlainAdd(plain, (i * 379) % kDevices, 0, operations);
    });
    const double plainRenameNs = PlainNsPerOp([&](long &operations) {
        for (int d = 0; d < kDevices; ++d) {
            PlainRemove(plain, d, 0, operations);
            PlainAdd(plain, d, 1, operations);
        }
    });
    const double plainWithdrawNs = PlainNsPerOp([&](long &operations) {
        for (int i = 0; i < kDevices; ++i)
            PlainRemove(plain, (i * 613) % kDevices, 1, operations);
    });
    if (!plain.empty()) {
        fprintf(stderr, "plain maps not empty\n");
        return 1;
    }
    printf("reference, plain std::map of the same names: add %.1f ns/op, rename %.1f ns/op, withdraw %.1f ns/op\n",
           plainAddNs, plainRenameNs, plainWithdrawNs);
    const std::string what = "browse tree add, " + std::to_string(kDevices) + " devices x " + std::to_string(kChannels)
        + " channels (CPU per advert; ref. plain std::map, same names)";
    BenchFigures::TableRow(what.c_str(), addNs, plainAddNs, "ns");
    BenchFigures::TableRow("browse tree rename (CPU per advert; ref. plain std::map, same names)", renameNs,
                           plainRenameNs, "ns");
    BenchFigures::TableRow("browse tree withdraw (CPU per advert; ref. plain std::map, same names)", withdrawNs,
                           plainWithdrawNs, "ns");
    return 0;
}
