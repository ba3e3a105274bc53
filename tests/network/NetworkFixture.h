#pragma once
// What every network-model test builds: a fake main window, a scriptable fake facade,
// the real registry, keep-alive store, network model and snapshot store on top of
// them, all files in a temporary folder. Devices are named ("S1", "PC", "T3"): each
// name gets its own MAC, and rows read back as text in those names.

#include "network/CNetworkManager.h"
#include "network/CNetworkThreads.h"
#include "network/CSnapshot.h"

#include "common/QvzConvert.h"
#include "common/QvzTiming.h"
#include "events/ENetworkEventNum.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "support/FakeNetworkController.h"
#include "support/FakeNetworkHost.h"
#include "support/ModelStack.h"
#include "support/OwnTestHome.h"

#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace NetworkTest {

struct StNames {
    QMutex lock;
    QHash<QString, QByteArray> macs;
    QHash<QByteArray, QString> names;
};

inline StNames &Names()
{
    static StNames names;
    return names;
}

// The MAC of a named device: 02:00:00:<n> counted from the name's first use.
inline QByteArray M(const QString &name)
{
    StNames &all = Names();
    QMutexLocker locker(&all.lock);
    auto it = all.macs.constFind(name);
    if (it != all.macs.constEnd())
        return it.value();
    const int n = all.macs.size() + 1;
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[3] = static_cast<char>((n >> 16) & 0xFF);
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    all.macs.insert(name, mac);
    all.names.insert(mac, name);
    return mac;
}

// The name of a MAC made by M, else its display text.
inline QString N(const QByteArray &mac)
{
    StNames &all = Names();
    QMutexLocker locker(&all.lock);
    return all.names.value(mac, QVZCMN_ConvertMACAddress4Display(mac));
}

// A row as "PARENT.port MAC status pass", ports 0xFFFFFFFF as "w".
inline QString RowText(const CCompareMatchInfo &row)
{
    const QString port = row.GetPortNum() == 0xFFFFFFFFu ? QStringLiteral("w") : QString::number(row.GetPortNum());
    return QStringLiteral("%1.%2 %3 %4 %5")
        .arg(N(row.GetParentMacAddr()), port, N(row.GetMacAddr()))
        .arg(static_cast<int>(row.GetStatusFlg()))
        .arg(row.m_passNum);
}

inline QStringList RowTexts(const QList<CCompareMatchInfo> &rows)
{
    QStringList texts;
    for (const CCompareMatchInfo &row : rows)
        texts.append(RowText(row));
    return texts;
}

// A caution as "number PARENT CHILD ports route", the route as "MAC.port".
inline QString CautionText(const CNetworkCautionInfo &caution)
{
    QStringList ports;
    for (quint32 port : caution.GetPortNum())
        ports.append(QString::number(port));
    const CCorrectRouteInfo route = caution.GetCorrectRouteInfo();
    return QStringLiteral("%1 %2 %3 %4 %5.%6")
        .arg(caution.GetCautionNum())
        .arg(N(caution.GetParentMacAddr()), N(caution.GetChildMacAddr()), ports.join(QLatin1Char(',')),
             route.GetCorrectMacAddr().isEmpty() ? QStringLiteral("-") : N(route.GetCorrectMacAddr()))
        .arg(route.GetCorrectPortNum());
}

// A search reply of switch `mac` of `model` whose port entries name devices.
inline StSearchReply Reply(const QByteArray &mac, const QMap<int, QByteArray> &ports, int portCount = 8,
                           const char *model = "JXQ4710-8G")
{
    StSearchReply reply;
    memset(&reply, 0, sizeof reply);
    memcpy(reply.mac, mac.constData(), 6);
    qstrncpy(reply.modelName, model, sizeof reply.modelName);
    qstrncpy(reply.stackModelName[0], model, sizeof reply.stackModelName[0]);
    reply.portCount = static_cast<quint32>(portCount);
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
        if (it.key() >= 1 && it.key() <= WPC_SEARCH_PORT_MAX)
            memcpy(reply.portMacs[it.key() - 1], it.value().constData(), 6);
    }
    return reply;
}

// The debug lines of the network model as written, for the reasons of notifications.
struct StNetworkLog {
    QMutex lock;
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

inline StNetworkLog &NetworkLog()
{
    static StNetworkLog log;
    return log;
}

inline void CaptureNetworkLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    StNetworkLog &log = NetworkLog();
    if (context.category && qstrcmp(context.category, "meshlook.network") == 0) {
        QMutexLocker lock(&log.lock);
        log.lines.append(message);
    }
    if (log.previous)
        log.previous(type, context, message);
}

// Installs the capture (call once, in initTestCase, after QtTest's own handler).
inline void StartNetworkLog()
{
    NetworkLog().previous = qInstallMessageHandler(CaptureNetworkLog);
}

inline QStringList NetworkLogLines()
{
    QMutexLocker lock(&NetworkLog().lock);
    return NetworkLog().lines;
}

inline int Logged(const QString &line)
{
    return NetworkLogLines().count(line);
}

inline void ClearNetworkLog()
{
    QMutexLocker lock(&NetworkLog().lock);
    NetworkLog().lines.clear();
}

// Test paths before the registry reads its data folder; the program's finish flag,
// which ending the components raises, lowered again once they are gone.
struct StTestGlobals {
    StTestGlobals() { OwnTestHome::Enter(); }
    ~StTestGlobals() { bAppFinishRequest.store(false); }
};

struct Fixture : StTestGlobals, StModelStack {
    explicit Fixture(bool start = false)
    {
        if (start)
            network->Start();
    }
    ~Fixture() { QVERIFY(EndAll()); }

    // The registry learns a switch (or access point) of this model.
    void Switch(const QByteArray &mac, const char *model = "JXQ4710-8G", int ports = 8)
    {
        StSearchReply reply = Reply(mac, {}, ports, model);
        registry->SetModelDataInfoList(&reply);
    }
    QList<CCompareMatchInfo> Tree()
    {
        QList<CCompareMatchInfo> rows;
        network->GetCompareMatchInfoList(rows);
        return rows;
    }
    QList<CNetworkCautionInfo> Cautions()
    {
        QList<CNetworkCautionInfo> list;
        network->GetNetowrkCautionInfo(list);
        return list;
    }
    QList<CNetworkEventInfo> Events()
    {
        QList<CNetworkEventInfo> list;
        network->GetNetworkEventInfo(list);
        return list;
    }
};

} // namespace NetworkTest
