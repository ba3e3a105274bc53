// Writes the worked packets into the seed corpora of the routing fuzz targets:
//   make_dante_routing_corpus <corpus directory>
// Not part of the test run; run it by hand after a worked packet changes.

#include "dante/routing/RoutingWorkedPackets.h"

#include <cstdio>
#include <map>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::map<std::string, std::string> kinds = {
        {"node_query", "node"},       {"identity", "node"},           {"address_query", "node"},
        {"reload_defaults", "node"},  {"soft_limits", "node"},        {"tx_channels", "channels"},
        {"tx_labels", "channels"},    {"rx_channels", "channels"},    {"subscriptions", "channels"},
        {"tx_flows", "flows"},        {"rx_flows", "flows"},          {"templates", "flows"},
    };
    for (const WorkedPacket &packet : AllWorkedPackets()) {
        const std::string path = std::string(argv[1]) + "/" + kinds.at(packet.name) + "/" + packet.name + ".bin";
        FILE *file = fopen(path.c_str(), "wb");
        if (!file || fwrite(packet.bytes.data(), 1, packet.bytes.size(), file) != packet.bytes.size()) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        fclose(file);
    }
    return 0;
}
