// The VLANs of a port as the network model wants them (VLAN IDs, each untagged or
// tagged), read in whichever way the model's catalogue entry says its firmware answers.

#include "CNetworkController.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzResult.h"

namespace {

// Drops whatever the list already held, so the caller finds exactly one entry, {-1, -1}, and can
// tell "not offered" from an empty list, which means no VLANs.
void MarkNotOffered(std::list<StWPCVlan> *list)
{
    list->clear();
    StWPCVlan unknown;
    unknown.vlanId = -1;
    unknown.untagged = -1;
    list->push_back(unknown);
}

StVlanRegNo Register(int number, int untagged)
{
    StVlanRegNo entry;
    entry.registerNumber = number;
    entry.untagged = untagged;
    return entry;
}

} // namespace

// Picks the read by the model's catalogue style. The two register styles first collect register
// numbers with their tagging and then resolve them to IDs through GetVlanIdFromVlanRegsiterNumber;
// the other styles get the IDs from one call. Except for the not-offered marker, the register
// styles append to the list without clearing it, so a caller wanting only this port's VLANs passes
// an empty one.
quint32 CNetworkController::GetVlanId(const unsigned char *mac, int port, std::list<StWPCVlan> *list)
{
    const GetVlanIdCommandType_e style =
        CAddDeviceInfoManager::getInstance()->getVLANIDCommand(static_cast<EModelNameType>(ModelNameType(mac)));
    switch (style) {
    case GETVLANID_REGISTER_NUMBER: {
        if (!list)
            return QVZ_ERR_PARAM;
        std::list<int> numbers;
        quint32 rc = m_winPcapController.FunctionRequestGetVlanRegisterNumber(mac, port, &numbers);
        if (rc != 0)
            return rc;
        std::list<StVlanRegNo> registers;
        for (int number : numbers)
            registers.push_back(Register(number, 0));
        int access = 0;
        rc = m_winPcapController.FunctionRequestGetVlanAccess(mac, port, &access);
        if (rc != 0)
            return rc;
        // The access register goes in last and is the only untagged one: numbers 3 and 5 with
        // access 2 give {3,0}, {5,0}, {2,1}.
        registers.push_back(Register(access, 1));
        return GetVlanIdFromVlanRegsiterNumber(mac, registers, list);
    }
    case GETVLANID_PORT_MODE: {
        if (!list)
            return QVZ_ERR_PARAM;
        int mode = 0;
        quint32 rc = m_winPcapController.FunctionRequestGetVlanPortMode(mac, port, &mode);
        if (rc != 0)
            return rc;
        // A mode of -1 counts as success with the marker entry, so callers must look at the list
        // as well as the result.
        if (mode == -1) {
            MarkNotOffered(list);
            return 0;
        }
        // Modes 1 and 2 carry trunk registers, modes 0 and 2 an access register; an
        // unknown mode (3) carries neither.
        std::list<StVlanRegNo> registers;
        if (mode == 1 || mode == 2) {
            std::list<int> trunks;
            rc = m_winPcapController.FunctionRequestGetVlanTrunk(mac, port, &trunks);
            if (rc != 0)
                return rc;
            for (int number : trunks)
                registers.push_back(Register(number, 0));
        }
        if (mode == 0 || mode == 2) {
            int access = 0;
            rc = m_winPcapController.FunctionRequestGetVlanAccess(mac, port, &access);
            if (rc != 0)
                return rc;
            registers.push_back(Register(access, 1));
        }
        // With mode 3 the register list is empty here, so this returns 0 and leaves the caller's
        // list unchanged.
        return GetVlanIdFromVlanRegsiterNumber(mac, registers, list);
    }
    case GETVLANID_ID_ALL_9: {
        const quint32 rc = m_winPcapController.FunctionRequestGetVlanIdAll(mac, style, port, list);
        // These switches carry VLAN 1 untagged on every port, whichever list names it.
        if (list) {
            // Runs whatever the result was; the result is kept aside and returned unchanged.
            for (StWPCVlan &vlan : *list) {
                if (vlan.vlanId == 1)
                    vlan.untagged = 1;
            }
        }
        return rc;
    }
    default:
        return m_winPcapController.FunctionRequestGetVlanIdAll(mac, style, port, list);
    }
}

// Sends one request per register, in list order. A failure part way returns at once and leaves the
// VLANs appended so far in the list.
quint32 CNetworkController::GetVlanIdFromVlanRegsiterNumber(const unsigned char *mac,
                                                            std::list<StVlanRegNo> &registers,
                                                            std::list<StWPCVlan> *list)
{
    if (!list)
        return QVZ_ERR_PARAM;
    for (const StVlanRegNo &entry : registers) {
        if (entry.registerNumber == 0)
            continue;
        // Even when this is the last register, the marker replaces the VLANs already resolved for
        // the earlier ones.
        if (entry.registerNumber == -1) {
            MarkNotOffered(list);
            return 0;
        }
        int vlanId = 0;
        const quint32 rc = m_winPcapController.FunctionRequestGetVlanId(mac, entry.registerNumber, &vlanId);
        if (rc != 0)
            return rc;
        if (vlanId == -1) {
            MarkNotOffered(list);
            return 0;
        }
        StWPCVlan vlan;
        vlan.vlanId = vlanId;
        vlan.untagged = entry.untagged;
        list->push_back(vlan);
    }
    return 0;
}
