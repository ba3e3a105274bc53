// VLAN reads of CWinPcapController: the two VLAN ID lists of a port, its register
// numbers, trunk and access registers and mode, and the VLAN ID of a register.
//
// Only the first page of a VLAN list is read; a switch announcing more is told to drop
// the rest (the lists are short by the catalogue's own limits).

#include "CWinPcapController.h"
#include "WinPcapFunctionRequest.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"

namespace {

constexpr int kPortMin = 1;
constexpr int kPortMax = 800;
// The most VLAN IDs taken from one list of "port-vlan-id-all", by command style.
constexpr int kVlanIdsPerList[4] = {8, 8, 9, 8};
// Style 2 lists VLAN 1 beside at most this many others.
constexpr int kStyle2OtherIdsMax = 8;
constexpr int kRegisterOctetsMax = 9;
constexpr int kTrunkRegisterMax = 9;

bool PortInRange(int port)
{
    return port >= kPortMin && port <= kPortMax;
}

void MarkNotOffered(std::list<StWPCVlan> *list)
{
    list->clear();
    StWPCVlan unknown;
    unknown.vlanId = -1;
    unknown.untagged = -1;
    list->push_back(unknown);
}

} // namespace

quint32 CWinPcapController::FunctionRequestGetVlanIdAll(const unsigned char *mac, GetVlanIdCommandType_e style,
                                                        int port, std::list<StWPCVlan> *list)
{
    if (!mac || !list || style < 0 || style > GETVLANID_ID_ALL_8 || !PortInRange(port))
        return QVZ_ERR_PARAM;
    list->clear();
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(std::string("port-vlan-id-all"));
    if (!row)
        return QVZ_ERR_GENERAL;

    // Both lists under one hold, with no request to the switch between them: a user's
    // request that goes between them makes the read start again from list 0.
    RequestLockHold hold(*this, mac);
    for (int listNumber = 0; listNumber <= 1; ++listNumber) {
        if (listNumber == 1) {
            hold.SetPagesBelongTogether(true);
            bool wentBetween = false;
            if (!hold.LetUserGoFirst(&wentBetween))
                return QVZ_ERR_GENERAL;
            if (wentBetween) {
                list->clear();
                hold.SetPagesBelongTogether(false);
                listNumber = -1;
                continue;
            }
        }
        StWPCFunctionRequest request = WinPcapMakeFunctionRequest(10, listNumber, port);
        StWPCFunctionReply reply;
        const quint32 rc = FunctionRequestPageLocked(mac, *row, SWITCH_ACCESS_GET, 0, request, reply);
        if (rc == kUserWentBetween) {
            list->clear();
            hold.SetPagesBelongTogether(false);
            listNumber = -1;
            continue;
        }
        if (rc != 0)
            return rc;
        if (reply.replyType == WPC_REPLY_NOT_OFFERED) {
            MarkNotOffered(list);
            return 0;
        }
        const int count = qMin(static_cast<int>(reply.valueLength / 2), kVlanIdsPerList[style]);
        int others = 0;
        for (int i = 0; i < count; ++i) {
            const int id = (reply.value.octets[2 * i] << 8) | reply.value.octets[2 * i + 1];
            if (style == GETVLANID_ID_ALL_9 && id != 1) {
                if (others >= kStyle2OtherIdsMax)
                    continue;
                ++others;
            }
            StWPCVlan vlan;
            vlan.vlanId = id;
            vlan.untagged = listNumber;
            list->push_back(vlan);
        }
        if (reply.moreFlag != 0)
            AbortFurtherPages(mac);
    }
    return 0;
}

quint32 CWinPcapController::FunctionRequestGetVlanRegisterNumber(const unsigned char *mac, int port,
                                                                 std::list<int> *registers)
{
    if (!mac || !registers || !PortInRange(port))
        return QVZ_ERR_PARAM;
    registers->clear();
    StWPCFunctionReply reply;
    const quint32 rc = FunctionRequestGet(mac, "ap-vlan-register-number", 10, 0, port, reply);
    if (rc != 0)
        return rc;
    if (reply.replyType == WPC_REPLY_NOT_OFFERED) {
        registers->push_back(-1);
        return 0;
    }
    // Each octet is a register counted from 0.
    const int count = qMin(static_cast<int>(reply.valueLength), kRegisterOctetsMax);
    for (int i = 0; i < count; ++i)
        registers->push_back(reply.value.octets[i] + 1);
    if (reply.moreFlag != 0)
        AbortFurtherPages(mac);
    return 0;
}

quint32 CWinPcapController::FunctionRequestGetVlanId(const unsigned char *mac, int registerNumber, int *vlanId)
{
    if (!mac || !vlanId || registerNumber <= 0)
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "vlan-id", 4, registerNumber, 0, &v, &notOffered);
    if (rc == 0)
        *vlanId = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetVlanPortMode(const unsigned char *mac, int port, int *mode)
{
    if (!mac || !mode || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "vlan-port-mode", 1, port, 0, &v, &notOffered);
    if (rc == 0)
        *mode = notOffered ? -1 : (v >= 0 && v <= 2 ? static_cast<int>(v) : 3);
    return rc;
}

quint32 CWinPcapController::FunctionRequestGetVlanTrunk(const unsigned char *mac, int port,
                                                        std::list<int> *registers)
{
    if (!mac || !registers || !PortInRange(port))
        return QVZ_ERR_PARAM;
    registers->clear();
    if (!WinPcapGetSwitchFunctionInfo(std::string("vlan-trunk")))
        return QVZ_ERR_GENERAL;
    // One request per register, each under its own hold of the request lock.
    for (int r = 1; r <= kTrunkRegisterMax; ++r) {
        qint64 v = 0;
        bool notOffered = false;
        const quint32 rc = GetInteger(mac, "vlan-trunk", 8, port, r, &v, &notOffered);
        if (rc != 0)
            return rc;
        if (notOffered) {
            registers->clear();
            registers->push_back(-1);
            return 0;
        }
        if (v == 1)
            registers->push_back(r);
    }
    return 0;
}

quint32 CWinPcapController::FunctionRequestGetVlanAccess(const unsigned char *mac, int port, int *registerNumber)
{
    if (!mac || !registerNumber || !PortInRange(port))
        return QVZ_ERR_PARAM;
    qint64 v = 0;
    bool notOffered = false;
    const quint32 rc = GetInteger(mac, "vlan-access", 1, port, 0, &v, &notOffered);
    if (rc == 0)
        *registerNumber = notOffered ? -1 : static_cast<int>(v);
    return rc;
}

bool CWinPcapController::IsEnableFunctionRequestGetVlanId(const unsigned char *mac)
{
    return CAddDeviceInfoManager::getInstance()->getEnableVLANID(static_cast<EModelNameType>(ModelNameType(mac)));
}
