#pragma once
// The program's Dante controller as the device-access facade holds it.
//
// While the Dante features are switched off the controller does nothing in any
// operation (life-cycle operations give 0, questions give -1, nothing is alive). Its
// interface stays as the facade and its callers know it.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <string>

#include "catalog/CDanteInfo.h"

// ---- Device browser, routing reader, subscription client ----
#include "CDanteBrowse.h"
#include "CDanteClient.h"
#include "CDanteRouting.h"

#include <functional>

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

    // ---- Device browser, routing reader, subscription client ----
    // The parts, for the parts: null while Dante is off.
    CDanteBrowse *GetDanteBrowse();
    CDanteRouting *GetDanteRouting();
    CDanteClient *GetDanteClient();
    // Where the three parts take the Dante switch, queue their events and ask for a
    // clock-status poll; until set, Dante is off for them.
    void SetPartsSeams(std::function<bool()> isEnableDante, std::function<void(const StEventData &)> setEventData,
                       std::function<void()> requestClockStatus);

private:
    // ---- Device browser, routing reader, subscription client ----
    // What the three parts ask of the controller, answered in one line each.
    class CPartsHost : public IDantePartsHost
    {
    public:
        explicit CPartsHost(CDanteController &owner) : m_owner(owner) {}
        bool IsEnableDante() override { return m_isEnableDante && m_isEnableDante(); }
        void SetEventData(const StEventData &event) override;
        void RequestDanteClockStatus() override;
        bool IsListenerActive() override { return false; }
        quint32 GetMacAddr(const std::string &, std::vector<DanteMacAddress> *) override;
        quint32 GetVersionsStatus(const std::string &, quint32 *) override;
        CDanteBrowse *GetDanteBrowse() override { return m_owner.GetDanteBrowse(); }
        CDanteClient *GetDanteClient() override { return m_owner.GetDanteClient(); }

        std::function<bool()> m_isEnableDante;
        std::function<void(const StEventData &)> m_setEventData;
        std::function<void()> m_requestClockStatus;

    private:
        CDanteController &m_owner;
    };
    CPartsHost m_partsHost{*this};
    CDanteBrowse m_danteBrowse{&m_partsHost};
    CDanteRouting m_danteRouting{&m_partsHost};
    CDanteClient m_danteClient{&m_partsHost};
};
