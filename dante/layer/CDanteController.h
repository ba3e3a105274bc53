#pragma once
// The program's Dante controller as the device-access facade holds it.
//
// This build carries no Dante layer: the controller behaves in every operation
// as the real one does while the Dante features are switched off (life-cycle
// operations do nothing and give 0, questions give -1, nothing is alive). The
// real Dante layer replaces the bodies of CDanteController.cpp later and keeps
// this interface, so the facade and its callers do not change.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <string>

#include "catalog/CDanteInfo.h"

// The flows of one direction of a Dante device.
struct StDanteFlowData {
    quint32 maxFlows = 0;
    quint32 flowsInUse = 0;
    quint32 multicastFlows = 0;
    quint32 unicastFlows = 0;
};

// Interface statistics of a Dante device, primary interface first.
struct StDantePortStatus {
    quint32 primaryTxUtilization = 0;
    quint32 primaryTxErrors = 0;
    quint32 primaryRxUtilization = 0;
    quint32 primaryRxErrors = 0;
    quint32 secondaryTxUtilization = 0;
    quint32 secondaryTxErrors = 0;
    quint32 secondaryRxUtilization = 0;
    quint32 secondaryRxErrors = 0;
};

// Interface status of a Dante device. Link status: 1 up, 2 down, 0 no secondary.
struct StDanteIfStatus {
    quint32 redundancy = 0;
    quint32 primaryLinkSpeed = 0;
    quint32 primaryLinkStatus = 0;
    quint32 secondaryLinkSpeed = 0;
    quint32 secondaryLinkStatus = 0;
    DanteConnectPort connectPort = DANTE_CONNECT_PORT_PRIMARY;
};

class CDanteController
{
public:
    CDanteController();
    ~CDanteController();

    CDanteController(const CDanteController &) = delete;
    CDanteController &operator=(const CDanteController &) = delete;

    // Life cycle; each gives 0.
    quint32 Initialize();
    quint32 Start();
    quint32 Terminate();
    quint32 Reset();
    // True while a discovery thread still runs; never with Dante off.
    bool IsActive();
    // The network interface number used for Dante discovery; 0.
    quint32 SetUseIfIndexNum(int index);

    // Questions: 0 and the value, -1 with Dante off or the device unknown,
    // 2 for a null argument, or the answering part's failure code.
    quint32 GetDeviceName(const unsigned char *mac, std::string *name);
    quint32 GetInputFlow(const std::string &name, StDanteFlowData *flows);
    quint32 GetOutputFlow(const std::string &name, StDanteFlowData *flows);
    quint32 GetSampleRate(const std::string &name, quint32 *rate);
    quint32 GetBitDepth(const std::string &name, quint32 *depth);
    quint32 GetLatency(const std::string &name, quint32 *latency);
    quint32 GetPortStatus(const std::string &name, StDantePortStatus *status, bool clearErrors);
    quint32 GetIfStatus(const std::string &name, StDanteIfStatus *status, const unsigned char *mac);
    quint32 GetClockStatus(const std::string &name, bool *mute, bool *locked, QList<QString> *portStates);
    quint32 GetManufacturerName(const std::string &name, std::string *manufacturer, std::string *product);
    quint32 GetPullUpDown(const std::string &name, quint32 *pull);
    // Whether the Dante browser lists a live device with this MAC; false with Dante off.
    bool IsAlive(const unsigned char *mac);

private:
    int m_useIfIndexNum = 0;
};
