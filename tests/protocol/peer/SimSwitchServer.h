#pragma once
// Serves any number of simulated switches on one interface.
//
// Requests arrive on a raw socket; answers follow each switch's description
// (SimSwitchConfig.h). Commands arrive as JSON lines on a control descriptor
// (standard input or a FIFO); everything that happens is reported as JSON
// lines on standard output, which tests read to see what reached the wire.

#include "PacketSocket.h"
#include "SimPacedSender.h"
#include "SimSwitchConfig.h"
#include "SimSwitchWire.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <memory>
#include <random>

class QSocketNotifier;

class SimSwitchServer : public QObject
{
    Q_OBJECT
public:
    explicit SimSwitchServer(QObject *parent = nullptr);
    ~SimSwitchServer() override;

    bool Start(const QString &interfaceName, QString *error);
    // Adds a switch, or replaces the one with the same MAC.
    void AddSwitch(const SimSwitch &sw);
    int SwitchCount() const { return m_switches.size(); }
    // Reads commands from fd; with endOnEof the program ends when it closes.
    void OpenControl(int fd, bool endOnEof);
    void SetReplyGroup(const QByteArray &mac) { m_replyGroup = mac; }
    void SetTrapGroup(const QByteArray &mac) { m_trapGroup = mac; }
    // How a search is answered by the switches without a searchDelayMs of their own:
    // each switch after a delay of its own, drawn once from 0 to spreadUs microseconds
    // by a generator seeded with the seed and the switch's MAC (so each run answers
    // alike); spreadUs 0 sends every reply at once, back to back. A negative spreadUs
    // (the default) spreads them over 100 us a switch, as independent switches answer.
    void SetSearchSpread(qint64 spreadUs, quint32 seed)
    {
        m_searchSpreadUs = spreadUs;
        m_seed = seed;
    }
    static constexpr qint64 kSpreadUsPerSwitch = 100;
    // How long a switch takes to answer a function request (plain or extended): each
    // switch its own delay, drawn once from 0 to delayUs microseconds by a generator
    // seeded with the seed and the switch's MAC, as independent switches answer in
    // milliseconds. 0 (the default): at once. A rule's own delayMs stands instead.
    // eachReply: every reply draws its own delay from the switch's generator, as a
    // switch busy with its own traffic answers one request sooner than the next.
    void SetFunctionDelay(qint64 delayUs, bool eachReply = false)
    {
        m_functionDelayUs = delayUs;
        m_functionDelayEachReply = eachReply;
    }
    qint64 FunctionDelayUs(const QByteArray &mac);

    // Handles one command; public so a config file can carry commands too.
    void HandleCommand(const QJsonObject &command);
    void Emit(QJsonObject event);

private:
    void OnReadable();
    void OnControlReadable();
    void HandleRequest(const SimWire::Request &request);
    void AnswerSearch(const SimWire::Request &request);
    void AnswerFunction(const SimWire::Request &request, SimSwitch &sw);
    void AnswerInit(const SimWire::Request &request, const SimSwitch &sw);
    // delayUs (with no delayMs) sends it that much later from the paced sender's thread.
    void SendPayload(const QByteArray &destination, const QByteArray &source, const QByteArray &payload,
                     QJsonObject sentEvent, int delayMs = 0, int copies = 1, qint64 delayUs = 0);
    void SendFrame(const QByteArray &frame, const QJsonObject &sentEvent);
    SimSwitch *FindSwitch(const QByteArray &mac);
    bool CommandTrap(const QJsonObject &command, QString *error);
    bool CommandRaw(const QJsonObject &command, QString *error);

    // ---- Extended functions and file transfers (SimSwitchExtended.cpp, SimSwitchFirmware.cpp,
    // SimSwitchFiles.cpp) ----
    // True when the request was one of these and has been answered (or dropped on purpose).
    bool HandleTransferRequest(const SimWire::Request &request, SimSwitch &sw);
    void AnswerExtended(const SimWire::Request &request, SimSwitch &sw);
    void AnswerFirmware(const SimWire::Request &request, SimSwitch &sw);
    void AnswerApFile(const SimWire::Request &request, SimSwitch &sw);
    void AnswerBulk(const SimWire::Request &request, SimSwitch &sw);
    // Checks a finished image against the slot's signature: 0 accepted, else the refusal.
    qint64 CheckFirmwareImage(SimSwitch &sw, const QByteArray &image, const QString &family);
    void SendReply(const QByteArray &destination, quint16 etherType, const QByteArray &source,
                   const QByteArray &payload, const QJsonObject &sentEvent, qint64 delayUs = 0);

    PacketSocket m_socket;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_controlNotifier = nullptr;
    int m_controlFd = -1;
    bool m_endOnEof = true;
    QByteArray m_controlBuffer;
    QList<SimSwitch> m_switches;
    QByteArray m_replyGroup;
    QByteArray m_trapGroup;
    qint32 m_ownId = 0; // message ids of what the switches send on their own
    QByteArray m_interfaceMac;
    qint64 m_searchSpreadUs = -1;
    quint32 m_seed = 1;
    qint64 m_functionDelayUs = 0;
    QHash<QByteArray, qint64> m_functionDelays; // drawn once a switch
    bool m_functionDelayEachReply = false;
    QHash<QByteArray, std::mt19937> m_functionDelayDraws; // a generator a switch, for each reply's
    std::unique_ptr<SimPacedSender> m_paced;
};
