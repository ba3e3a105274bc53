#pragma once
// Decoders of the switches' extended status replies: the converters from reply
// records into the device record's SettingInfo, StackInfo, StatusPortAll and
// peripheral list, the decoders of the 32-bit per-port words of "status-port-all",
// and the fetch of "status-port-all" into the registry.
//
// Every walk over a reply is bounded by the values, blocks and words actually
// present, whatever counts the switch announces. Converters given an empty reply
// list leave their output as it was.

#include "catalog/CModelDataInfo.h"
#include "facade/IQvzNetworkController.h"

#include <QByteArray>
#include <QList>

#include <list>

class IQvzModelRegistry;

// ---- Converters (0; ConvertExtFuncToPeripheralInfo -1 for a null pointer) ----
int ConvertExtFuncToModelInfo_SettingInfo(const std::list<stSettingInfoRep> *replies, SettingInfo *out);
int ConvertExtFuncToModelInfo_StackInfo(const std::list<stStackInfoRep> *replies, StackInfo *out);
int ConvertExtFuncToModelInfo_StatusPortAll(const std::list<stStatusPortAllRep> *replies, StatusPortAll *out);
int ConvertExtFuncToPeripheralInfo(const std::list<stStatusPeripheralAllRep> *replies, QList<stPeripheralInfo> *out);

// ---- Per-port words of "status-port-all" ----
// Attribute 0: the port status code of "status-port-speed" (0 no link).
int AnalysisSPA_StatusPortSpeed(int word);
// Attribute 0: 0 link up, 1 link down.
int AnalysisSPA_LinkDownUp(int word);
// Attribute 0: port type 0 to 11.
int AnalysisSPA_PortTypeInfo(int word);
// Attribute 0: combo state 1 (type 5), 2 (type 4), else 0.
int AnalysisSPA_StatusComboPort(int word);
// Attribute 1: PoE function kind 0 to 2.
int AnalysisSPA_PoeFuncJdg(int word);
// Attribute 1: PoE state code 0 to 14 or 16 to 21, else 15.
int AnalysisSPA_StatusPoeState(int word);
int AnalysisSPA_StatusPoeDetectClass(int word);
// PoE states 2 to 6 give classes 1 to 5, 18 to 21 give 6 to 9, anything else 0.
int PoEFuncStatus2PoEDetectClass(int state);
// Attribute 2: supplied power in watts.
double AnalysisSPA_StatusPoeSupplyDetail(int word);

// ---- Unit values of attribute 1 ----
// Both read the block of the displayed stack unit (unit id = choice stack id + 2, else
// the first block) of the detail record's attribute 1.
// The unit's overall PoE status (its second unit value); false when there is none.
bool GetPoEOverallStatus_FromAttribute1(const CModelDetailInfo *detail, qint32 &status);
// The unit's PoE guard band in watts (its third unit value / 10); false when bit 1 of
// the setting word 3 says attribute 1 is not offered or the unit has no such value:
// the caller then takes the catalogue's guard value for the model.
bool GetGuardBandValue_FromAttribute1(const CModelDetailInfo *detail, qint32 word3, double &watts);

// ---- Fetches ----
// Reads the attributes of "status-port-all" that the switch's setting word 3 offers
// and stores them in its detail record: 0 stored; -1 for a MAC that is not six bytes,
// a switch that does not offer them, or a failed request (then nothing is stored).
int ExtFunc_GetStatusPortAll(IQvzModelRegistry *registry, IQvzNetworkController *facade, const QByteArray &mac);
// The traffic counters of every port in the version-2 attribute-4 form, when setting
// word 12 bit 4 offers it: 0 read, -1 not done.
int ExtFunc_GetStatusPortAllV2_AttributeID4(IQvzModelRegistry *registry, IQvzNetworkController *facade,
                                            const QByteArray &mac, int selector3, int selector4, int selector5,
                                            int counterKindCount, const QList<int> *counterKinds,
                                            std::list<stStatusPortAllV2AttributeId4Rep> *replies);
