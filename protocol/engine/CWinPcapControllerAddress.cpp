// Address requests of CWinPcapController: the management address of a switch or access
// point ("ap-ip-vlan-address") and the MAC addresses learned on a port
// ("status-macaddress-port"), with the text conversions between dotted addresses, masks
// and prefix lengths.

#include "CWinPcapController.h"
#include "WinPcapFunctionRequest.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kPortMin = 1;
constexpr int kPortMax = 800;
// A switch that keeps announcing further pages cannot hold the request lock for ever:
// this many pages are far more than any switch's address table fills.
constexpr int kMacTablePageMax = 4096;
constexpr int kMacsPerPageMax = 10;

struct TextPart {
    std::string text;
    bool endsAtLast = false; // the part runs to the text's last character
};

// Cuts at each "."; a "." that is the text's last character belongs to its last part.
std::vector<TextPart> CutAtDots(const std::string &text)
{
    std::vector<TextPart> parts;
    const size_t n = text.size();
    size_t start = 0;
    while (start < n) {
        const size_t dot = text.find('.', start);
        TextPart part;
        if (dot == std::string::npos || dot == n - 1) {
            part.text = text.substr(start);
            part.endsAtLast = true;
            start = n;
        } else {
            part.text = text.substr(start, dot - start);
            start = dot + 1;
        }
        parts.push_back(part);
    }
    return parts;
}

// A decimal number read the way strtol reads it (leading blanks and a sign, up to the
// first other character); false without digits or outside the int range.
bool ReadDecimal(const std::string &text, int *value)
{
    if (text.empty())
        return false;
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const long v = strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

} // namespace

bool WinPcapConvertIpAddress(const std::string &text, std::string &normalised)
{
    normalised.clear();
    const std::vector<TextPart> parts = CutAtDots(text);
    int converted = 0;
    for (const TextPart &part : parts) {
        int value = 0;
        if (part.text.empty() || !ReadDecimal(part.text, &value) || value < 0 || value > 255)
            return false;
        normalised += std::to_string(value);
        if (!part.endsAtLast)
            normalised += '.';
        ++converted;
    }
    const auto dots = std::count(text.begin(), text.end(), '.');
    return dots == 3 && converted == 4;
}

bool WinPcapConvertSubNetMask2CIDR(const std::string &mask, std::string &prefixLength)
{
    const std::vector<TextPart> parts = CutAtDots(mask);
    if (parts.size() != 4)
        return false;
    int ones = 0;
    bool zeroSeen = false;
    for (const TextPart &part : parts) {
        int value = 0;
        if (part.text.empty() || !ReadDecimal(part.text, &value) || value < 0 || value > 255)
            return false;
        for (int bit = 7; bit >= 0; --bit) {
            if ((value >> bit) & 1) {
                if (zeroSeen)
                    return false; // a one after a zero: not a mask
                ++ones;
            } else {
                zeroSeen = true;
            }
        }
    }
    prefixLength = std::to_string(ones);
    return true;
}

bool WinPcapConvertCIDR2SubNetMask(const std::string &prefixLength, std::string &mask)
{
    int remaining = 0;
    if (!ReadDecimal(prefixLength, &remaining))
        return false;
    std::string text;
    for (int octet = 0; octet < 4; ++octet) {
        int value = 0;
        if (remaining >= 8)
            value = 255;
        else if (remaining >= 1)
            value = 256 - (1 << (8 - remaining));
        if (octet > 0)
            text += '.';
        text += std::to_string(value);
        // Far below zero it stays below one; never wraps.
        if (remaining > INT_MIN + 8)
            remaining -= 8;
    }
    mask = text;
    return true;
}

quint32 CWinPcapController::FunctionRequestGetIpAddress(const unsigned char *mac, std::string *text,
                                                        eIPADDRESS_GET_TYPE form)
{
    if (!mac || !text)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    const quint32 rc = FunctionRequestGet(mac, "ap-ip-vlan-address", 9, form, 0, reply);
    if (rc != 0)
        return rc;
    // Not offered leaves an empty value: an empty text.
    const size_t limit = qMin<size_t>(reply.valueLength, WPC_NAME_TEXT_MAX + 1);
    const char *octets = reinterpret_cast<const char *>(reply.value.octets);
    text->assign(octets, strnlen(octets, limit));
    return 0;
}

quint32 CWinPcapController::FunctionRequestSetIpAddress(const unsigned char *mac, const std::string &address,
                                                        const std::string &mask, int vlanNumber, bool dhcp)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    if (!WinPcapGetSwitchFunctionInfo(std::string("ap-ip-vlan-address")))
        return QVZ_ERR_GENERAL;
    std::string text;
    if (dhcp) {
        text = "dhcp";
    } else {
        std::string normalised;
        std::string prefix;
        if (!WinPcapConvertIpAddress(address, normalised) || !WinPcapConvertSubNetMask2CIDR(mask, prefix))
            return QVZ_ERR_PARAM;
        text = normalised + "/" + prefix;
    }
    // The VLAN travels as the index, not in the text.
    return FunctionRequestSetText(mac, "ap-ip-vlan-address", 9, vlanNumber, 0,
                                  QByteArray(text.data(), static_cast<int>(text.size())));
}

quint32 CWinPcapController::FunctionRequestGetStatusMacAddressPort(const unsigned char *mac, int port,
                                                                   std::list<StMacAddr> *list)
{
    if (!mac || !list || port < kPortMin || port > kPortMax)
        return QVZ_ERR_PARAM;
    list->clear();
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(std::string("status-macaddress-port"));
    if (!row)
        return QVZ_ERR_GENERAL;

    // Every page under one hold, read from the first page to the last with no request
    // between them: a user's request that goes between two pages makes the read start
    // over, so the list never mixes pages from before and after what the user did.
    RequestLockHold hold(*this, mac);
    int restarts = 0;
    int page = 0;
    const auto startOver = [&] {
        list->clear();
        hold.SetPagesBelongTogether(false);
        page = 0;
    };
    // Each pass is bounded by its pages, and the passes by the restarts.
    for (;;) {
        if (page >= kMacTablePageMax) {
            qCDebug(lcEngine, "[ERR][%s][%d] port %d: still more pages after %d, read given up", __func__, __LINE__,
                    port, page);
            return QVZ_ERR_NTWK_RECV;
        }
        StWPCFunctionRequest request = WinPcapMakeFunctionRequest(1, port, 0);
        StWPCFunctionReply reply;
        const quint32 rc = FunctionRequestPageLocked(mac, *row, SWITCH_ACCESS_GET, page, request, reply);
        if (rc == kUserWentBetween) {
            startOver();
            continue;
        }
        if (rc == QVZ_ERR_NTWK_TIMEOUT && page != 0) {
            // A later page was lost: the table may have moved meanwhile, so read it again
            // from the start, but not for ever.
            if (restarts >= kMacTableRestartMax) {
                qCDebug(lcEngine, "[ERR][%s][%d] port %d: page %d timed out after %d restarts", __func__, __LINE__,
                        port, page, restarts);
                list->clear();
                return rc;
            }
            startOver();
            ++restarts;
            // A user waiting for the switch goes before the read starts over.
            if (!hold.LetUserGoFirst())
                return QVZ_ERR_GENERAL;
            continue;
        }
        if (rc != 0)
            return rc;
        if (reply.replyType == WPC_REPLY_NOT_OFFERED) {
            list->clear();
            return 0;
        }
        const int count = qMin(static_cast<int>(reply.valueLength / WPC_MAC_LEN), kMacsPerPageMax);
        for (int i = 0; i < count; ++i) {
            StMacAddr address;
            memcpy(address.addr, reply.value.octets + i * WPC_MAC_LEN, WPC_MAC_LEN);
            if (std::find(list->begin(), list->end(), address) == list->end())
                list->push_back(address);
        }
        if (reply.moreFlag == 0)
            return 0;
        ++page;
        if (!hold.NextPageTogether(startOver))
            return QVZ_ERR_GENERAL;
    }
}
