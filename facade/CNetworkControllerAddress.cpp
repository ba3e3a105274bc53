// The management address of a switch or access point, plain and as its setting, and the
// terminals learned behind a port.

#include "CNetworkController.h"

#include "common/QvzResult.h"

#include <cstdlib>

quint32 CNetworkController::GetIPAddress(const unsigned char *mac, std::string *text)
{
    return m_winPcapController.FunctionRequestGetIpAddress(mac, text, IPADDRESS_GET_ADDRESS);
}

quint32 CNetworkController::GetIPAddressSetting(const unsigned char *mac, std::string *address, std::string *mask,
                                                bool *dhcp, int *vlanNumber)
{
    if (!address || !mask || !dhcp || !vlanNumber)
        return QVZ_ERR_PARAM;
    std::string text;
    const quint32 rc = m_winPcapController.FunctionRequestGetIpAddress(mac, &text, IPADDRESS_GET_SETTING);
    if (rc != 0)
        return rc;

    // "<vlan> <address>/<prefix>" or "<vlan> dhcp".
    const size_t blank = text.find(' ');
    *vlanNumber = atoi(text.substr(0, blank).c_str());
    if (text.find("dhcp") != std::string::npos) {
        *dhcp = true;
        return 0;
    }
    *dhcp = false;
    const size_t begin = blank == std::string::npos ? 0 : blank + 1;
    const size_t slash = text.find('/');
    if (slash == std::string::npos || slash < begin)
        *address = text.substr(begin);
    else
        *address = text.substr(begin, slash - begin);
    const std::string prefix = slash == std::string::npos ? text : text.substr(slash + 1);
    std::string converted;
    if (!WinPcapConvertCIDR2SubNetMask(prefix, converted))
        return QVZ_ERR_GENERAL;
    *mask = converted;
    return 0;
}

quint32 CNetworkController::SetIPAddress(const unsigned char *mac, std::string address, std::string mask,
                                         int vlanNumber, bool dhcp)
{
    return m_winPcapController.FunctionRequestSetIpAddress(mac, address, mask, vlanNumber, dhcp);
}

quint32 CNetworkController::GetMacAddrConnectPort(const unsigned char *mac, int port, std::list<StMacAddr> *list,
                                                  int speedCode)
{
    int code = speedCode;
    if (code == -1) {
        const quint32 rc = m_winPcapController.FunctionRequestGetStatusPortSpeed(mac, port, &code);
        if (rc != 0)
            return rc;
    }
    // Only a port with link has terminals behind it (codes 8, 11 and 12 are not link up).
    static const bool kLinkUp[17] = {false, false, true,  true,  true, true, true, true, false,
                                     true,  true,  false, false, true, true, true, true};
    if (code < 0 || code > 16 || !kLinkUp[code])
        return 0;
    const quint32 rc = m_winPcapController.FunctionRequestGetStatusMacAddressPort(mac, port, list);
    if (rc != 0)
        return rc;
    // Group and multicast addresses (lowest bit of the first octet) are no terminals.
    list->remove_if([](const StMacAddr &address) { return (address.addr[0] & 0x01) != 0; });
    return 0;
}
