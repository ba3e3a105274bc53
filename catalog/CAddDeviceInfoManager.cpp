/*
 * Answers, per device model, which ports, tabs, buttons, commands and pictures the program has to
 * use. The constructor fills one table entry per model, general defaults first and the model's own
 * values second; after that the query methods only read the table. Lookups by type go through
 * entry(), which turns a type out of range into null, and the caller then gets a fixed fallback
 * such as false, 0 or an empty text. The picture methods build on the port tests, isSfpPort(),
 * isQsfpPort() and isIconRotatePort(), which reduce a stack port to its number within the unit
 * before they look it up.
 */
#include "CAddDeviceInfoManager.h"

#include "common/QvzRevision.h"

namespace {
// Ends with the slash, so a file name is appended as it is. With an empty name the result is the
// folder alone: a text that is not empty, yet names no picture.
const QString kResourcePrefix = QStringLiteral(":/QVZmonitor/Resources/");

// Ports of stack members carry an offset of 200 per member; the port lists
// hold port numbers within one unit.
unsigned unitPort(unsigned port)
{
    // Port 205 and port 405 both become 5. The port 200 itself becomes 0, so the scheme holds only
    // while a unit's own port numbers stay below 200.
    return port % 200;
}

// Read-only scan: the catalogue's lists are shared by every thread.
bool listContains(const QList<unsigned> &list, unsigned value)
{
    // The list is const, so the loop uses const iterators. Iterating a non-const QList may detach
    // it from its other holders, which is a write and would race with threads reading the same
    // list.
    for (const unsigned element : list) {
        if (element == value)
            return true;
    }
    return false;
}
} // namespace

// The caller borrows the object and must not delete it. The first call pays for filling the whole
// table; later calls only return the pointer.
CAddDeviceInfoManager *CAddDeviceInfoManager::getInstance()
{
    // A function-local static is built exactly once even when two threads
    // arrive together, and lives until the process ends.
    static CAddDeviceInfoManager instance;
    return &instance;
}

CAddDeviceInfoManager::CAddDeviceInfoManager()
{
    for (int i = 0; i < EntryCount; ++i) {
        // The defaults must come first: run after setDeviceInfo(), they would wipe the values just
        // set for the same entry.
        initDeviceInfo(static_cast<EModelNameType>(i));
        setDeviceInfo(static_cast<EModelNameType>(i));
    }
}

// Gives an entry a known value in each field listed here, so a model needs to set only what
// differs. Optional tabs, buttons and columns start hidden and the port lists empty, while
// enableArrive and enablePoePause start true: a model without them has to switch them off. The
// index is not checked here; the constructor's loop keeps it below EntryCount.
void CAddDeviceInfoManager::initDeviceInfo(EModelNameType type)
{
    stAddDeviceInfo &e = m_info[type];
    e.modelType = MODELTYPE_OTHER;
    e.modelName = QString();
    e.deviceCommand = 21;
    e.enableVLANID = false;
    e.vlanIdCommand = GETVLANID_ID_ALL_8;
    e.enableNotifyPoeTrapOverSupply = false;
    e.supplyType = 0;
    e.fwUpdateType = 1;
    e.maxPort = 0;
    e.maxFrameCounter = 0;
    e.virtualControllerMacChkFlg = false;
    e.apFileSaveApply = false;
    e.bulkFileFlg = false;
    e.bulkFileRev = QStringLiteral("disable");
    e.chkFwSalt = false;
    e.strFwMagicCode = QString();
    e.fwMagicCodeStart = 0;
    e.fwMagicCodeEnd = 0;
    e.fwRevStart = 0;
    e.fwRevAscii = false;
    e.statusPortSfpRxPower = false;
    e.dispSysNameSetting = QStringLiteral("hidden");
    e.wirelessModuleCount = 0;
    e.airlinkEnable6GHz = false;
    e.webConfigButtonVisible = false;
    e.baseConfigButtonVisible = false;
    e.jxq4700ConfigButtonVisible = false;
    e.danteControllerButtonVisible = false;
    e.energySaveString = 2;
    e.maxSupply = false;
    e.firmwareConfigVisible = false;
    e.ipAddressConfigVisible = false;
    e.supplyMaxValue = 70.0;
    e.guardSupplyValue = 63.0;
    e.portStatusTabVisible = false;
    e.bandwidthTabVisible = false;
    e.poeTabVisible = false;
    e.posPortTable = nullptr;
    e.iconRotatePort.clear();
    e.iconSizeNormal = false;
    e.sfpPort.clear();
    e.qsfpPort.clear();
    e.stackUse = false;
    e.startComboPortNum = NoComboPort;
    e.airlinkEnable5GHz_2 = false;
    e.arriveStatusColVisible = false;
    e.powerConsumptionColVisible = false;
    e.poePauseColVisible = false;
    e.enableArrive = true;
    e.enablePoePause = true;
    e.enablePoePausePort.clear();
    e.colorSerialPrefix.clear();
    e.colorModelName.clear();
    e.detailViewIconImageName.clear();
    e.connectViewAndTreeIconImageName.clear();
}

// The single range check of the table. A type of -1 becomes the largest unsigned value, fails the
// comparison and gives null, as does a type equal to EntryCount. The pointer refers into the table
// itself, so it stays valid as long as the catalogue does, and a caller must test it before use.
const stAddDeviceInfo *CAddDeviceInfoManager::entry(EModelNameType type) const
{
    // Unsigned so that a negative value never indexes the array.
    const unsigned index = static_cast<unsigned>(type);
    return index < static_cast<unsigned>(EntryCount) ? &m_info[index] : nullptr;
}

bool CAddDeviceInfoManager::checkModelType(EModelNameType type) const
{
    return entry(type) != nullptr;
}

EModelType CAddDeviceInfoManager::getModelType(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->modelType : MODELTYPE_OTHER;
}

// The reverse of getModelName(): a linear search for an exact, case-sensitive match, where the
// first entry wins if two share a name. A null and an empty QString compare equal, so an empty
// name would match the first entry that has no name.
EModelNameType CAddDeviceInfoManager::getModelNameType(const QString &name) const
{
    for (int i = 0; i < EntryCount; ++i) {
        if (m_info[i].modelName == name)
            return static_cast<EModelNameType>(i);
    }
    return MODELNAME_UNKNOWN;
}

QString CAddDeviceInfoManager::getModelName(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->modelName : QString();
}

// The fallback 21 repeats the default of initDeviceInfo(), so a type out of range is treated like
// a model that sets no command. Change both together. The fallbacks of getVLANIDCommand(),
// getSupplyType() and getFwUpdateType() mirror their defaults in the same way.
int CAddDeviceInfoManager::getDeviceCommand(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->deviceCommand : 21;
}

bool CAddDeviceInfoManager::getEnableVLANID(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->enableVLANID;
}

GetVlanIdCommandType_e CAddDeviceInfoManager::getVLANIDCommand(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->vlanIdCommand : GETVLANID_ID_ALL_8;
}

bool CAddDeviceInfoManager::getEnableNotifyPoeTrapOverSupply(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->enableNotifyPoeTrapOverSupply;
}

int CAddDeviceInfoManager::getSupplyType(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->supplyType : 0;
}

int CAddDeviceInfoManager::getFwUpdateType(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->fwUpdateType : 1;
}

int CAddDeviceInfoManager::getMaxPort(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->maxPort : 0;
}

int CAddDeviceInfoManager::getMaxFrameCounter(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->maxFrameCounter : 0;
}

bool CAddDeviceInfoManager::isWebConfigButtonVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->webConfigButtonVisible;
}

bool CAddDeviceInfoManager::isBaseConfigButtonVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->baseConfigButtonVisible;
}

bool CAddDeviceInfoManager::isJXQ4700ConfigButtonVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->jxq4700ConfigButtonVisible;
}

bool CAddDeviceInfoManager::isDanteControllerButtonVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->danteControllerButtonVisible;
}

bool CAddDeviceInfoManager::isFirmwareConfigVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->firmwareConfigVisible;
}

bool CAddDeviceInfoManager::isIpAddressConfigVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->ipAddressConfigVisible;
}

bool CAddDeviceInfoManager::isStackUse(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->stackUse;
}

// A port counts as SFP when its number within the unit is on the model's list and, on a combo-port
// model, comboState is 1 as well. With 5 on the list, port 205 is found as 5; on a combo model it
// is still refused with comboState 0. The picture methods rely on this answer, so they need the
// port's current combo state and not a remembered one.
bool CAddDeviceInfoManager::isSfpPort(EModelNameType type, unsigned port, unsigned comboState) const
{
    const stAddDeviceInfo *e = entry(type);
    if (!e || e->sfpPort.isEmpty())
        return false;
    if (!listContains(e->sfpPort, unitPort(port)))
        return false;
    // On the combo-port models every SFP-list port is a combo port: it is an
    // SFP port only while its fibre side is in use.
    if (e->startComboPortNum != NoComboPort)
        return comboState == 1;
    return true;
}

// The combo state has no influence here; the unnamed parameter only keeps the call in the same
// form as isSfpPort().
bool CAddDeviceInfoManager::isQsfpPort(EModelNameType type, unsigned port, unsigned) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && listContains(e->qsfpPort, unitPort(port));
}

// Tells whether the port's picture is drawn turned. The list holds plain port numbers or one of
// two markers, and the loop ends at the first marker it meets, so numbers placed after a marker
// are not looked at. With RotateEvenPorts alone on the list, port 206 becomes 6 and is turned,
// while 207 becomes 7 and is not.
bool CAddDeviceInfoManager::isIconRotatePort(EModelNameType type, unsigned port) const
{
    const stAddDeviceInfo *e = entry(type);
    if (!e)
        return false;
    const unsigned p = unitPort(port);
    // The entry is reached through a pointer to const, so this loop does not detach the shared
    // list either.
    for (const unsigned element : e->iconRotatePort) {
        if (element == RotateAllPorts)
            return true;
        if (element == RotateEvenPorts)
            return p % 2 == 0;
        if (element == p)
            return true;
    }
    return false;
}

quint16 CAddDeviceInfoManager::getStartComboPortNum(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->startComboPortNum : NoComboPort;
}

// Builds a line that begins with a line break and a label, followed by the state in words. The
// entry's energySaveString picks the wording: 0 for economy or normal mode, 1 for enabled or
// disabled, and 2, the default, for no text at all. A negative value also gives an empty text; a
// value above 1 leaves the label with nothing after it.
QString CAddDeviceInfoManager::getEnergySaveString(EModelNameType type, int value) const
{
    const stAddDeviceInfo *e = entry(type);
    if (!e || e->energySaveString == 2 || value < 0)
        return QString();
    QString text = QStringLiteral("\n") + QObject::tr("省電力機能：");
    if (e->energySaveString == 0) {
        if (value == 1)
            text += QObject::tr("エコノミーモード");
        else if (value == 0)
            text += QObject::tr("ノーマルモード");
    } else if (e->energySaveString == 1) {
        if (value == 1)
            text += QObject::tr("有効");
        else if (value == 0)
            text += QObject::tr("無効");
    }
    return text;
}

bool CAddDeviceInfoManager::getMaxSupply(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->maxSupply;
}

// A type out of range gives 0, not the 70.0 an entry starts from, so a caller that divides by the
// result has to rule out 0 first. getGuardSupplyValue() answers in the same way.
float CAddDeviceInfoManager::getSupplyMaxValue(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? static_cast<float>(e->supplyMaxValue) : 0.0f;
}

float CAddDeviceInfoManager::getGuardSupplyValue(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? static_cast<float>(e->guardSupplyValue) : 0.0f;
}

bool CAddDeviceInfoManager::isPortStatusTabVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->portStatusTabVisible;
}

bool CAddDeviceInfoManager::isBandwidthTabVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->bandwidthTabVisible;
}

bool CAddDeviceInfoManager::isPoeTabVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->poeTabVisible;
}

// One prefix alone leaves no colour to tell apart, so at least two are required.
// getColorModelName() applies the same limit; keep the two in step.
bool CAddDeviceInfoManager::getColorInfoAvailable(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->colorSerialPrefix.size() > 1;
}

// Finds the colour variant of a model from the start of the serial number, ignoring case. Prefixes
// and names are parallel lists: the prefix at position 1 belongs to the name at position 1. The
// first match wins, so a longer prefix has to stand before a shorter one that it begins with. A
// serial that matches none gets the first name, so an empty result means the model has no colour
// choice.
QString CAddDeviceInfoManager::getColorModelName(EModelNameType type, const QString &serial) const
{
    const stAddDeviceInfo *e = entry(type);
    if (!e || e->colorSerialPrefix.size() < 2 || e->colorModelName.isEmpty())
        return QString();
    // Both sizes bound the loop, so a prefix without a name of its own is never used as an index
    // past the end of the names.
    for (int i = 0; i < e->colorSerialPrefix.size() && i < e->colorModelName.size(); ++i) {
        if (serial.startsWith(e->colorSerialPrefix.at(i), Qt::CaseInsensitive))
            return e->colorModelName.at(i);
    }
    return e->colorModelName.at(0);
}

// Compares the whole text with case, unlike colorIndex(), which accepts a text that merely begins
// with the name and ignores case. A text accepted there can therefore be refused here.
bool CAddDeviceInfoManager::chkColorModelName(EModelNameType type, const QString &text) const
{
    const stAddDeviceInfo *e = entry(type);
    if (!e)
        return false;
    for (const QString &name : e->colorModelName) {
        if (name == text)
            return true;
    }
    return false;
}

PosPortTable CAddDeviceInfoManager::getPosPortTable(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->posPortTable : nullptr;
}

bool CAddDeviceInfoManager::isIconSizeNormal(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->iconSizeNormal;
}

bool CAddDeviceInfoManager::isArriveStatusColVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->arriveStatusColVisible;
}

bool CAddDeviceInfoManager::isPowerConsumptionColVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->powerConsumptionColVisible;
}

bool CAddDeviceInfoManager::isPoePauseColVisible(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->poePauseColVisible;
}

bool CAddDeviceInfoManager::isEnableArrive(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->enableArrive;
}

bool CAddDeviceInfoManager::isEnablePoePause(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->enablePoePause;
}

// The list names the ports that cannot pause, in spite of its name: a port found on it gives
// false, and an empty list allows all ports of the model. The model-wide isEnablePoePause() is not
// consulted, so a caller has to ask both.
bool CAddDeviceInfoManager::isEnablePoePausePort(EModelNameType type, unsigned port) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && !listContains(e->enablePoePausePort, unitPort(port));
}

bool CAddDeviceInfoManager::getAirlinkEnable5GHz_2(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->airlinkEnable5GHz_2;
}

bool CAddDeviceInfoManager::getAirlinkEnable6GHz(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->airlinkEnable6GHz;
}

bool CAddDeviceInfoManager::getVirtualControllerMacChkFlg(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->virtualControllerMacChkFlg;
}

// The caller's list is emptied before the lookup, so after false it holds nothing from an earlier
// call. The combo state plays no part: combo ports are included even while isSfpPort() would
// refuse them. getQsfpPortList() clears and fills its list in the same way.
bool CAddDeviceInfoManager::getSfpPortList(EModelNameType type, QList<unsigned> &list) const
{
    list.clear();
    const stAddDeviceInfo *e = entry(type);
    if (!e || e->sfpPort.isEmpty())
        return false;
    list = e->sfpPort;
    return true;
}

bool CAddDeviceInfoManager::getQsfpPortList(EModelNameType type, QList<unsigned> &list) const
{
    list.clear();
    const stAddDeviceInfo *e = entry(type);
    if (!e || e->qsfpPort.isEmpty())
        return false;
    list = e->qsfpPort;
    return true;
}

bool CAddDeviceInfoManager::getAPFileSaveApply(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->apFileSaveApply;
}

bool CAddDeviceInfoManager::getBulkFileFlg(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->bulkFileFlg;
}

// A type out of range gives an empty text, while an entry left at its default gives "disable"; a
// caller has to handle the two separately.
QString CAddDeviceInfoManager::getBulkFile_Rev(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->bulkFileRev : QString();
}

bool CAddDeviceInfoManager::getchkFwSalt(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->chkFwSalt;
}

QString CAddDeviceInfoManager::getstrFwMagicCode(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->strFwMagicCode : QString();
}

int CAddDeviceInfoManager::getFwMagicCodeStart(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->fwMagicCodeStart : 0;
}

int CAddDeviceInfoManager::getFwMagicCodeEnd(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->fwMagicCodeEnd : 0;
}

int CAddDeviceInfoManager::getFwRevStart(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->fwRevStart : 0;
}

bool CAddDeviceInfoManager::getFwRevAscii(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->fwRevAscii;
}

bool CAddDeviceInfoManager::getStatusPortSfpRxPower(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e && e->statusPortSfpRxPower;
}

// The setting is "hidden", "show" or a firmware revision to compare with the device's. An empty
// device revision is refused before any of these is read, so even a "show" model answers false
// until its revision is known.
bool CAddDeviceInfoManager::getDispSysNameSetting(EModelNameType type,
                                                  const QString &firmwareRevision) const
{
    const stAddDeviceInfo *e = entry(type);
    if (!e || e->dispSysNameSetting.isEmpty() || firmwareRevision.isEmpty())
        return false;
    if (e->dispSysNameSetting == QLatin1String("hidden"))
        return false;
    if (e->dispSysNameSetting == QLatin1String("show"))
        return true;
    // Both texts pass through the same conversion before the comparison. The order of the
    // arguments matters: the catalogue's revision first, the device's second.
    return QVZCMN_JdgFwRev(QVZCMN_ConvertFwRev(e->dispSysNameSetting),
                           QVZCMN_ConvertFwRev(firmwareRevision));
}

int CAddDeviceInfoManager::getWirelessModuleCount(EModelNameType type) const
{
    const stAddDeviceInfo *e = entry(type);
    return e ? e->wirelessModuleCount : 0;
}

bool CAddDeviceInfoManager::getFactoryTestFlg(EModelNameType) const
{
    // Fixed for all models; the table is not consulted.
    return false;
}

// ---- Image names ----------------------------------------------------------

QString CAddDeviceInfoManager::getStackNoIcon(EModelNameType type, unsigned stackNo) const
{
    // Only units 2 to 4 get a number of their own. Any other stack number, 0 and 5 included, falls
    // through to the picture for unit 1, so a stacking model always gets a name.
    if (!isStackUse(type))
        return QString();
    if (stackNo >= 2 && stackNo <= 4)
        return kResourcePrefix + QString::number(stackNo) + QStringLiteral(".png");
    return kResourcePrefix + QStringLiteral("1.png");
}

// Picks the PoE picture for a port, or an empty name where none is drawn. SFP and QSFP ports are
// settled before the state is read, so for them poeState changes nothing. The other ports choose
// by state, and a turned port gets the "_r" form of the same picture.
QString CAddDeviceInfoManager::getPoeClassPortIcon(EModelNameType type, int port,
                                                   unsigned poeState, unsigned comboState) const
{
    if (!isPoeTabVisible(type))
        return QString();
    // A negative port from a caller matches no port list.
    const unsigned p = port < 0 ? 200u : static_cast<unsigned>(port);
    if (isSfpPort(type, p, comboState))
        return kResourcePrefix + QStringLiteral("sfp_color_stop.png");
    if (isQsfpPort(type, p, comboState))
        return kResourcePrefix + QStringLiteral("qsfp28_color_stop.png");

    const bool turned = isIconRotatePort(type, p);
    const QString suffix = turned ? QStringLiteral("_r.png") : QStringLiteral(".png");
    switch (poeState) {
    case 0: case 9: case 14: case 17:
        // Ports that isSfpPort() accepts have already returned, so this serves a port that is not
        // on the model's SFP list but is reported with comboState 1.
        if (comboState == 1)
            return kResourcePrefix + QStringLiteral("sfp_color_stop.png");
        return kResourcePrefix + QStringLiteral("poe_stop") + suffix;
    // The class is the state less 2: state 2 gives poe_class0 and state 6 gives poe_class4. The
    // case labels keep the unsigned subtraction from going below zero.
    case 2: case 3: case 4: case 5: case 6:
        return kResourcePrefix + QStringLiteral("poe_class") + QString::number(poeState - 2) + suffix;
    case 7: case 8: case 10: case 11: case 12: case 13: case 15: case 16:
        return kResourcePrefix + QStringLiteral("poe_irregular") + suffix;
    // The higher classes continue the series with another offset, because the states between are
    // taken: state 18 gives poe_class5 and state 21 gives poe_class8.
    case 18: case 19: case 20: case 21:
        return kResourcePrefix + QStringLiteral("poe_class") + QString::number(poeState - 13) + suffix;
    default: // 1 (not supplied) and unknown states: nothing drawn
        return QString();
    }
}

// The port's kind is tested before its rotation, since a model that turns all its ports would
// otherwise give its SFP and QSFP ports the turned copper picture. In the small size both fibre
// kinds share one picture.
QString CAddDeviceInfoManager::getAbnormalIconImageName(EModelNameType type, unsigned port,
                                                        unsigned comboState) const
{
    if (!checkModelType(type))
        return QString();
    const bool full = isIconSizeNormal(type);
    QString name;
    if (isSfpPort(type, port, comboState))
        name = full ? QStringLiteral("sfp_!.png") : QStringLiteral("mmf_!_mini.png");
    else if (isQsfpPort(type, port, comboState))
        name = full ? QStringLiteral("qsfp28_!.png") : QStringLiteral("mmf_!_mini.png");
    else if (isIconRotatePort(type, port))
        name = full ? QStringLiteral("abnormal_down.png") : QStringLiteral("abnormal_down_mini.png");
    else
        name = full ? QStringLiteral("abnormal_upward.png") : QStringLiteral("abnormal_upward_mini.png");
    return kResourcePrefix + name;
}

// Takes the same decisions as getAbnormalIconImageName(), but the names do not follow by adding
// "_ylw": the upright picture is "abnormal_up_ylw", not "abnormal_upward_ylw". A new picture has
// to be entered in both methods by its exact file name.
QString CAddDeviceInfoManager::getWarningIconImageName(EModelNameType type, unsigned port,
                                                       unsigned comboState) const
{
    if (!checkModelType(type))
        return QString();
    const bool full = isIconSizeNormal(type);
    QString name;
    if (isSfpPort(type, port, comboState))
        name = full ? QStringLiteral("sfp_!_ylw.png") : QStringLiteral("sfp_!_ylw_mini.png");
    else if (isQsfpPort(type, port, comboState))
        name = full ? QStringLiteral("qsfp28_!_ylw.png") : QStringLiteral("sfp_!_ylw_mini.png");
    else if (isIconRotatePort(type, port))
        name = full ? QStringLiteral("abnormal_down_ylw.png") : QStringLiteral("abnormal_down_ylw_mini.png");
    else
        name = full ? QStringLiteral("abnormal_up_ylw.png") : QStringLiteral("abnormal_up_ylw_mini.png");
    return kResourcePrefix + name;
}

// Chooses the link picture from the port's kind, the icon size and portStatus. The same status can
// mean another picture on another kind of port: 7 gives sfp_color_10g on a full-size SFP port and
// link_color_10gbase_t on a copper one.
QString CAddDeviceInfoManager::getNormalIconImageName(EModelNameType type, unsigned port,
                                                      unsigned comboState,
                                                      unsigned portStatus) const
{
    if (!checkModelType(type))
        return QString();
    const bool full = isIconSizeNormal(type);
    // The starting name is also the fallback: it stays for combinations the branches below do not
    // name, such as a small QSFP port or a copper port with status 1.
    QString name = QStringLiteral("mmf_1000_mini.png");
    if (isSfpPort(type, port, comboState)) {
        if (portStatus == 7)
            name = full ? QStringLiteral("sfp_color_10g.png") : QStringLiteral("link_color_sfp_10g_mini.png");
        else if (full)
            name = portStatus == 13 ? QStringLiteral("sfp_color_25g.png") : QStringLiteral("sfp_color_1000base.png");
    } else if (isQsfpPort(type, port, comboState)) {
        if (full && portStatus == 8)
            name = QStringLiteral("qsfp28_color_stack-link.png");
        else if (full && portStatus == 16)
            name = QStringLiteral("qsfp28_color_100g.png");
    } else {
        // Copper pictures exist in both sizes under one stem, so only this part differs: status 9
        // gives link_color_2.5gbase_t.png in full size and link_color_2.5gbase_t_mini.png in the
        // small one.
        const QString mini = full ? QString() : QStringLiteral("_mini");
        switch (portStatus) {
        case 0: name.clear(); break; // link down: the folder alone, nothing drawn
        case 2: case 3: name = QStringLiteral("link_color_10base") + mini + QStringLiteral(".png"); break;
        case 4: case 5: name = QStringLiteral("link_color_100base") + mini + QStringLiteral(".png"); break;
        case 6: name = QStringLiteral("link_color_1000base_t") + mini + QStringLiteral(".png"); break;
        case 7: name = QStringLiteral("link_color_10gbase_t") + mini + QStringLiteral(".png"); break;
        case 9: name = QStringLiteral("link_color_2.5gbase_t") + mini + QStringLiteral(".png"); break;
        case 10: name = QStringLiteral("link_color_5gbase_t") + mini + QStringLiteral(".png"); break;
        case 11: name = QStringLiteral("abnormal_upward") + mini + QStringLiteral(".png"); break;
        default: break;
        }
    }
    return kResourcePrefix + name;
}

// Works in two steps: the traffic level first picks a bandwidth picture, then portStatus may clear
// or replace it. The second step has to stay last, or a port with status 0 would still show a
// traffic level.
QString CAddDeviceInfoManager::getBandwidthUsagePortIconImegeName(EModelNameType type,
                                                                  unsigned port,
                                                                  unsigned comboState,
                                                                  ETrafficeVolume level,
                                                                  unsigned portStatus,
                                                                  bool stackPort) const
{
    if (!checkModelType(type))
        return QString();
    const bool sfp = isSfpPort(type, port, comboState);
    const bool qsfp = isQsfpPort(type, port, comboState);
    // A stack port returns here, so neither its traffic level nor its status affects the picture.
    if (stackPort)
        return kResourcePrefix + (qsfp ? QStringLiteral("qsfp28_color_stop.png")
                                       : QStringLiteral("sfp_color_stop.png"));

    const bool full = isIconSizeNormal(type);
    const bool turned = isIconRotatePort(type, port);
    QString name = QStringLiteral("mmf_1000_mini.png");
    const int lvl = static_cast<int>(level);
    if (lvl >= 0 && lvl <= 10) {
        // The level counts in tens of percent, except that level 0 is drawn with the 5 picture:
        // level 3 gives "30" and level 10 gives "100". A level outside 0 to 10 skips this block
        // and keeps the fallback name.
        const QString n = QString::number(lvl == 0 ? 5 : lvl * 10);
        if (full) {
            name = QStringLiteral("bandwidth_up_%1.png").arg(n);
            // Later tests overwrite earlier ones, so a QSFP port that is also turned ends with its
            // qsfp28 picture. Reordering them would change which picture wins.
            if (turned)
                name = QStringLiteral("bandwidth_down_%1.png").arg(n);
            if (sfp)
                name = QStringLiteral("sfp_bandwidth_%1.png").arg(n);
            if (qsfp)
                name = QStringLiteral("qsfp28_bandwidth_%1.png").arg(n);
        } else {
            name = QStringLiteral("bandwidth_up_%1_mini.png").arg(n);
            if (turned)
                name = QStringLiteral("bandwidth_down_%1_mini.png").arg(n);
            // The small size has no QSFP test, so a QSFP port keeps the up or down picture chosen
            // just above.
            if (sfp)
                name = QStringLiteral("sfp_bandwidth_up_%1_mini.png").arg(n);
        }
    }

    if (portStatus == 0) {
        name.clear();
    } else if (portStatus == 11) {
        if (sfp) {
            if (full)
                name = QStringLiteral("sfp_!.png");
        } else {
            name = full ? QStringLiteral("abnormal_upward.png") : QStringLiteral("abnormal_upward_mini.png");
        }
    }
    return kResourcePrefix + name;
}

// Finds the position of a colour among the model's names; the pictures are stored in the same
// order. The given text may continue after the name, and case is ignored, so a name that begins
// another one has to stand after it. No match and an empty list both give 0, the first picture.
int CAddDeviceInfoManager::colorIndex(const stAddDeviceInfo &info, const QString &colorModelName) const
{
    for (int i = 0; i < info.colorModelName.size(); ++i) {
        if (colorModelName.startsWith(info.colorModelName.at(i), Qt::CaseInsensitive))
            return i;
    }
    return 0;
}

// Names the device panel picture. Most models choose it by colour; a model with airlinkEnable6GHz
// ignores the colour name and chooses by sixGHz alone.
QString CAddDeviceInfoManager::getDetailViewIconImageName(EModelNameType type,
                                                          const QString &colorModelName,
                                                          bool sixGHz) const
{
    const stAddDeviceInfo *e = entry(type);
    if (!e)
        return QString();
    const QStringList &pictures = e->detailViewIconImageName;
    // The 6 GHz model's second picture is its 6 GHz variant, not a colour.
    const int index = e->airlinkEnable6GHz ? (sixGHz ? 1 : 0) : colorIndex(*e, colorModelName);
    // Covers an empty picture list, where index 0 is already too large, and a list shorter than
    // the colour names.
    if (index >= pictures.size())
        return QString(); // terminal, Dante and unknown devices have no panel
    return kResourcePrefix + pictures.at(index);
}

QString CAddDeviceInfoManager::getConnectViewAndTreeIconImageName(EModelNameType type,
                                                                  const QString &colorModelName) const
{
    // These three types have fixed icons and are answered before the table is read, so icons
    // stored in their entries would have no effect here.
    switch (type) {
    case MODELNAME_TERMINAL:
        // The icon folder next to the executable, not the resource tree.
        return QStringLiteral("icon/A00_default.png");
    case MODELNAME_DANTE:
        return kResourcePrefix + QStringLiteral("icon_Dante.png");
    case MODELNAME_UNKNOWN:
        return kResourcePrefix + QStringLiteral("icon_unknowndevice.png");
    default:
        break;
    }
    const stAddDeviceInfo *e = entry(type);
    if (!e)
        return QString();
    const QStringList &icons = e->connectViewAndTreeIconImageName;
    // Colour alone decides here, for 6 GHz models too. The index may exceed a shorter icon list,
    // so it is checked before use.
    const int index = colorIndex(*e, colorModelName);
    if (index >= icons.size())
        return QString();
    return kResourcePrefix + icons.at(index);
}
