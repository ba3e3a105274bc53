#pragma once
// The built-in catalogue of the maker's switch and access-point models: what
// every part of the program asks about a model (ports, capabilities, firmware
// files, view options, pictures). Filled once on first use, read-only after
// that, so it is read from any thread without a lock.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "CModelPortInfo.h"

// The catalogue index of a device's model, and the index of its entry.
enum EModelNameType : int {
    MODELNAME_TERMINAL = 0, // not one of the maker's models (empty model name)
    MODELNAME_QVZ7_8 = 1,
    MODELNAME_QVZ7_8_MMF = 2, // same model name as 1; reached only by index
    MODELNAME_QVZ7_16 = 3,
    MODELNAME_QVZ8 = 4,
    MODELNAME_JXQ4600_8G = 5,
    MODELNAME_JXQ4600_16G = 6,
    MODELNAME_JXQ4600_24G = 7,
    MODELNAME_JXQ4600_5POE = 8,
    MODELNAME_JXQ4600_10POE = 9,
    MODELNAME_JXQ4610_5G = 10,
    MODELNAME_JXQ4610_8G = 11,
    MODELNAME_JXQ4610_16G = 12,
    MODELNAME_JXQ4610P_8G = 13,
    MODELNAME_JXQ4700_8G = 14,
    MODELNAME_JXQ4700_24G = 15,
    MODELNAME_JXQ4700_8POE = 16,
    MODELNAME_JXQ4710_8G = 17,
    MODELNAME_JXQ4710_16G = 18,
    MODELNAME_JXQ4710_24G = 19,
    MODELNAME_JXQ4710P_10G = 20,
    MODELNAME_JXQ4710P_18G = 21,
    MODELNAME_JXQ4710P_28G = 22,
    MODELNAME_JXQ4720_10NT = 23,
    MODELNAME_JXQ4721P_10NT = 24,
    MODELNAME_JXQ4800_8G = 25,
    MODELNAME_JXQ4800_16G = 26,
    MODELNAME_JXQ4800_24G = 27,
    MODELNAME_ZQJ4600P_5G = 28,
    MODELNAME_ZQJ4600P_10G = 29,
    MODELNAME_JXQ4810_10G = 30,
    MODELNAME_JXQ4810_18GT = 31,
    MODELNAME_JXQ4810_28GT = 32,
    MODELNAME_JXQ4810_52GT = 33,
    MODELNAME_JXQ4810P_10G = 34,
    MODELNAME_JXQ4810P_18G = 35,
    MODELNAME_JXQ4810P_28GT = 36,
    MODELNAME_JXQ7600_10G = 37,
    MODELNAME_JXQ7600_18GT = 38,
    MODELNAME_JXQ7700_28GT = 39,
    MODELNAME_JXQ7700_52GT = 40,
    MODELNAME_ZQJ4810_10G = 41,
    MODELNAME_ZQJ4810_18GT = 42,
    MODELNAME_ZQJ4810_28GT = 43,
    MODELNAME_ZQJ4811P_10G = 44,
    MODELNAME_JXQ4820_16MT = 45,
    MODELNAME_JXQ4822P_16MT = 46,
    MODELNAME_JXQ7720_16MT = 47,
    MODELNAME_JXQ7720_16TMS = 48,
    MODELNAME_JXQ4720_18NT = 49,
    MODELNAME_JXQ4720_26NT = 50,
    MODELNAME_JXQ4720P_18NT = 51,
    MODELNAME_JXQ4720P_26NT = 52,
    MODELNAME_JXQ4820_30MC = 53,
    MODELNAME_JXQ4822P_30MC = 54,
    MODELNAME_JXQ7720_30MC = 55,
    MODELNAME_JXQ7720_30TCS = 56,
    MODELNAME_JQZ502 = 57,
    MODELNAME_JQZ512 = 58,
    MODELNAME_JQZ522 = 59,
    MODELNAME_JQZ602 = 60,
    MODELNAME_JQZ802 = 61,
    MODELNAME_JQZ613 = 62,
    MODELNAME_JQZ813 = 63,
    MODELNAME_JQZ622 = 64,
    MODELNAME_JQZ623 = 65,
    MODELNAME_DANTE = 66,   // Dante device
    MODELNAME_UNKNOWN = 67, // the result of a failed name look-up
    MODELNAME_NONE = 68,
};

// The kind of a device. The catalogue carries 0, 2 and 4; the registry
// assigns 1 and 3 from other evidence.
enum EModelType : int {
    MODELTYPE_SWITCH = 0,
    MODELTYPE_DANTE = 1,
    MODELTYPE_ACCESS_POINT = 2,
    MODELTYPE_UNSUPPORTED_SWITCH = 3,
    MODELTYPE_OTHER = 4,
};

// How the device-access facade reads the VLAN IDs of a port.
enum GetVlanIdCommandType_e : int {
    GETVLANID_REGISTER_NUMBER = 0, // register numbers plus the access register
    GETVLANID_PORT_MODE = 1,       // VLAN mode, then trunk and/or access registers
    GETVLANID_ID_ALL_9 = 2,        // "port-vlan-id-all", 9 IDs per list, VLAN 1 untagged
    GETVLANID_ID_ALL_8 = 3,        // "port-vlan-id-all", 8 IDs per list
};

// One (x, y) position of a port icon on a model's panel picture.
using PosPortTable = const int (*)[2];

// One catalogue entry; see initDeviceInfo for the values an entry starts with.
struct stAddDeviceInfo {
    EModelType modelType;
    QString modelName;
    int deviceCommand;
    bool enableVLANID;
    GetVlanIdCommandType_e vlanIdCommand;
    bool enableNotifyPoeTrapOverSupply;
    int supplyType;
    int fwUpdateType;
    int maxPort;
    int maxFrameCounter;
    bool virtualControllerMacChkFlg;
    bool apFileSaveApply;
    bool bulkFileFlg;
    QString bulkFileRev;
    bool chkFwSalt;
    QString strFwMagicCode;
    int fwMagicCodeStart;
    int fwMagicCodeEnd;
    int fwRevStart;
    bool fwRevAscii;
    bool statusPortSfpRxPower;
    QString dispSysNameSetting;
    int wirelessModuleCount;
    bool airlinkEnable6GHz;
    bool webConfigButtonVisible;
    bool baseConfigButtonVisible;
    bool jxq4700ConfigButtonVisible;
    bool danteControllerButtonVisible;
    int energySaveString;
    bool maxSupply;
    bool firmwareConfigVisible;
    bool ipAddressConfigVisible;
    double supplyMaxValue;
    double guardSupplyValue;
    bool portStatusTabVisible;
    bool bandwidthTabVisible;
    bool poeTabVisible;
    PosPortTable posPortTable;
    QList<unsigned> iconRotatePort; // 1000: every port, 1001: even ports
    bool iconSizeNormal;
    QList<unsigned> sfpPort;
    QList<unsigned> qsfpPort;
    bool stackUse;
    quint16 startComboPortNum; // 0xFFFF: none
    bool airlinkEnable5GHz_2;
    bool arriveStatusColVisible;
    bool powerConsumptionColVisible;
    bool poePauseColVisible;
    bool enableArrive;
    bool enablePoePause;
    QList<unsigned> enablePoePausePort; // ports on which PoE pause is not allowed
    QStringList colorSerialPrefix;
    QStringList colorModelName;
    QStringList detailViewIconImageName;
    QStringList connectViewAndTreeIconImageName;
};

class CAddDeviceInfoManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int EntryCount = 68; // indexes 0 to 67
    static constexpr quint16 NoComboPort = 0xFFFF;
    static constexpr unsigned RotateAllPorts = 1000;
    static constexpr unsigned RotateEvenPorts = 1001;

    // The one catalogue of the process, built completely on the first call.
    static CAddDeviceInfoManager *getInstance();

    // Look-ups: a type above 67 answers with the operation's default.
    bool checkModelType(EModelNameType type) const;
    EModelType getModelType(EModelNameType type) const;
    // The first entry (0 to 67) with exactly this name; 67 when none has it.
    EModelNameType getModelNameType(const QString &name) const;
    QString getModelName(EModelNameType type) const;
    int getDeviceCommand(EModelNameType type) const;
    bool getEnableVLANID(EModelNameType type) const;
    GetVlanIdCommandType_e getVLANIDCommand(EModelNameType type) const;
    bool getEnableNotifyPoeTrapOverSupply(EModelNameType type) const;
    int getSupplyType(EModelNameType type) const;
    int getFwUpdateType(EModelNameType type) const;
    int getMaxPort(EModelNameType type) const;
    int getMaxFrameCounter(EModelNameType type) const;
    bool isWebConfigButtonVisible(EModelNameType type) const;
    bool isBaseConfigButtonVisible(EModelNameType type) const;
    bool isJXQ4700ConfigButtonVisible(EModelNameType type) const;
    bool isDanteControllerButtonVisible(EModelNameType type) const;
    bool isFirmwareConfigVisible(EModelNameType type) const;
    bool isIpAddressConfigVisible(EModelNameType type) const;
    bool isStackUse(EModelNameType type) const;
    // Ports are taken modulo 200 (stack units). On combo-port models an SFP-list
    // port counts only while its combo state is 1 (fibre side in use).
    bool isSfpPort(EModelNameType type, unsigned port, unsigned comboState) const;
    bool isQsfpPort(EModelNameType type, unsigned port, unsigned unused) const;
    bool isIconRotatePort(EModelNameType type, unsigned port) const;
    quint16 getStartComboPortNum(EModelNameType type) const;
    // Line break, the energy-saving caption and the text for the value; empty
    // when the model shows none or the value is negative (unknown).
    QString getEnergySaveString(EModelNameType type, int value) const;
    bool getMaxSupply(EModelNameType type) const;
    float getSupplyMaxValue(EModelNameType type) const;
    float getGuardSupplyValue(EModelNameType type) const;
    bool isPortStatusTabVisible(EModelNameType type) const;
    bool isBandwidthTabVisible(EModelNameType type) const;
    bool isPoeTabVisible(EModelNameType type) const;
    bool getColorInfoAvailable(EModelNameType type) const;
    QString getColorModelName(EModelNameType type, const QString &serial) const;
    bool chkColorModelName(EModelNameType type, const QString &text) const;
    PosPortTable getPosPortTable(EModelNameType type) const;
    bool isIconSizeNormal(EModelNameType type) const;
    bool isArriveStatusColVisible(EModelNameType type) const;
    bool isPowerConsumptionColVisible(EModelNameType type) const;
    bool isPoePauseColVisible(EModelNameType type) const;
    bool isEnableArrive(EModelNameType type) const;
    bool isEnablePoePause(EModelNameType type) const;
    bool isEnablePoePausePort(EModelNameType type, unsigned port) const;
    bool getAirlinkEnable5GHz_2(EModelNameType type) const;
    bool getAirlinkEnable6GHz(EModelNameType type) const;
    bool getVirtualControllerMacChkFlg(EModelNameType type) const;
    // Empty the caller's list, then fill it; false when the model has no such ports.
    bool getSfpPortList(EModelNameType type, QList<unsigned> &list) const;
    bool getQsfpPortList(EModelNameType type, QList<unsigned> &list) const;
    bool getAPFileSaveApply(EModelNameType type) const;
    bool getBulkFileFlg(EModelNameType type) const;
    QString getBulkFile_Rev(EModelNameType type) const;
    bool getchkFwSalt(EModelNameType type) const;
    QString getstrFwMagicCode(EModelNameType type) const;
    int getFwMagicCodeStart(EModelNameType type) const;
    int getFwMagicCodeEnd(EModelNameType type) const;
    int getFwRevStart(EModelNameType type) const;
    bool getFwRevAscii(EModelNameType type) const;
    bool getStatusPortSfpRxPower(EModelNameType type) const;
    // "hidden" false, "show" true, otherwise whether the firmware is at least the rule's revision.
    bool getDispSysNameSetting(EModelNameType type, const QString &firmwareRevision) const;
    int getWirelessModuleCount(EModelNameType type) const;
    bool getFactoryTestFlg(EModelNameType type) const;

    // Resource paths of the pictures that draw a model and its ports; an empty
    // path, or the resource folder alone, means nothing is drawn.
    QString getStackNoIcon(EModelNameType type, unsigned stackNo) const;
    QString getPoeClassPortIcon(EModelNameType type, int port, unsigned poeState,
                                unsigned comboState) const;
    QString getAbnormalIconImageName(EModelNameType type, unsigned port, unsigned comboState) const;
    QString getWarningIconImageName(EModelNameType type, unsigned port, unsigned comboState) const;
    QString getNormalIconImageName(EModelNameType type, unsigned port, unsigned comboState,
                                   unsigned portStatus) const;
    QString getBandwidthUsagePortIconImegeName(EModelNameType type, unsigned port,
                                               unsigned comboState, ETrafficeVolume level,
                                               unsigned portStatus, bool stackPort) const;
    QString getDetailViewIconImageName(EModelNameType type, const QString &colorModelName,
                                       bool sixGHz) const;
    QString getConnectViewAndTreeIconImageName(EModelNameType type,
                                               const QString &colorModelName) const;

private:
    CAddDeviceInfoManager();
    Q_DISABLE_COPY(CAddDeviceInfoManager)

    void initDeviceInfo(EModelNameType type);
    void setDeviceInfo(EModelNameType type);
    // The entry of a catalogue index, or null above 67.
    const stAddDeviceInfo *entry(EModelNameType type) const;
    int colorIndex(const stAddDeviceInfo &info, const QString &colorModelName) const;

    stAddDeviceInfo m_info[EntryCount];
};
