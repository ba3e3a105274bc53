#pragma once
// Values and records of the switch reads and settings: the option values the settings
// window writes, the VLANs of a port, the learned MAC addresses of a port, the forms of
// the management address, and the text conversions of that address.
//
// The option enums carry the switch's own numbers (what travels in the request), not
// positions in a combo box. Every record is a plain value copied into the caller's lists.

#include <QtGlobal>

#include <string>

// "port-speed": speed and duplex of a port; 1 is the switch's default.
enum EPortSpeed : int {
    PORT_SPEED_AUTO = 1,
    PORT_SPEED_10_HALF = 2,
    PORT_SPEED_10_FULL = 3,
    PORT_SPEED_100_HALF = 4,
    PORT_SPEED_100_FULL = 5,
    PORT_SPEED_1000_FULL = 6,
};

// "qos-dscp-remark-type": 0 (the default) off, 1 remarking on.
enum eQos_Dscp_Type : int {
    QOS_DSCP_TYPE_OFF = 0,
    QOS_DSCP_TYPE_ON = 1,
};

// "qos-dscp-remark-class": 0 (the default) off, 1 to 4 the priority (4 highest).
enum eQos_Dscp_class : int {
    QOS_DSCP_CLASS_OFF = 0,
    QOS_DSCP_CLASS_1 = 1,
    QOS_DSCP_CLASS_2 = 2,
    QOS_DSCP_CLASS_3 = 3,
    QOS_DSCP_CLASS_4 = 4,
};

// "qos-speed-unit": the unit the shaping and policing speeds are read in; 3 is the default.
enum eQos_Speed_Unit : int {
    QOS_SPEED_UNIT_0 = 0, // speeds 0 and 1
    QOS_SPEED_UNIT_1 = 1, // speeds 2 to 4
    QOS_SPEED_UNIT_2 = 2, // speeds 5 to 7
    QOS_SPEED_UNIT_3 = 3, // speed 8
};

// A transmit shaping or receive policing speed: an index into the speed table (0 to 8)
// whose entry is the value the switch stores; -2 a value that has no index.
enum eShaping_Speed : int {
    SHAPING_SPEED_UNKNOWN = -2,
    SHAPING_SPEED_NOT_USED = -1,
};
enum ePolicing_Speed : int {
    POLICING_SPEED_UNKNOWN = -2,
    POLICING_SPEED_NOT_USED = -1,
};

// The factory-test LED pattern of a JXQ4610.
enum eFactTest_LedPattern : int {
    FACTTEST_LED_NORMAL = 0,
    FACTTEST_LED_GREEN = 1,
    FACTTEST_LED_AMBER = 2,
    FACTTEST_LED_MIXED = 3,
    FACTTEST_LED_OFF = 4,
};

// One VLAN of a port. A list holding the single entry {-1, -1} means the device does
// not offer the VLAN read, so the port's VLANs are not known.
struct StWPCVlan {
    int vlanId = 0;
    int untagged = 0; // 1 the port's access (native) VLAN, 0 carried tagged
};

// One VLAN register a port belongs to: 0 is skipped, -1 means the read was not offered.
struct StVlanRegNo {
    int registerNumber = 0;
    int untagged = 0; // 1 the access (native) register, 0 a trunk register
};

// One learned MAC address, six octets in wire order.
struct StMacAddr {
    quint8 addr[6] = {};
};

inline bool operator==(const StMacAddr &a, const StMacAddr &b)
{
    for (int i = 0; i < 6; ++i) {
        if (a.addr[i] != b.addr[i])
            return false;
    }
    return true;
}

// The form in which "ap-ip-vlan-address" is read (sent as the first index).
enum eIPADDRESS_GET_TYPE : int {
    IPADDRESS_GET_ADDRESS = 0, // the address the views show
    IPADDRESS_GET_SETTING = 1, // "<vlan> <address>/<prefix>" or "<vlan> dhcp"
};

// Text conversions of the management address. Each returns true on success and writes
// its output only as stated.
// "010.1.2.003" -> "10.1.2.3": four decimal parts 0 to 255 joined by three dots. The
// output is emptied first and holds the parts converted before a failure.
bool WinPcapConvertIpAddress(const std::string &text, std::string &normalised);
// "255.255.240.0" -> "20": four parts whose bits are ones followed by zeros.
bool WinPcapConvertSubNetMask2CIDR(const std::string &mask, std::string &prefixLength);
// "20" -> "255.255.240.0"; a length of 0 or below gives 0.0.0.0, above 32 all ones.
bool WinPcapConvertCIDR2SubNetMask(const std::string &prefixLength, std::string &mask);
