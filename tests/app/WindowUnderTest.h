#pragma once
// The main window built without its components, for offscreen tests: a home of its
// own for each test program, and the options of a window on one capture interface.

#include "app/QVZmonitor.h"

#include "common/QvzConvert.h"
#include "common/QvzTiming.h"
#include "support/OwnTestHome.h"

#include <QNetworkInterface>

#include <cstring>

namespace WindowTest {

// From initTestCase(): the window's data, settings and activation socket never meet
// those of the tests running beside this one.
inline void UseOwnHome()
{
    OwnTestHome::Enter();
    QvzTiming::SetScalePercent(1);
}

// A window that starts no component, whose only capture interface (and system
// interface) carries the computer's MAC `pc`, with its boxes answered by `dialogs`.
// The caller adds the registry, network model and whatever else it holds.
inline StQvzMonitorOptions Options(IQvzUserDialogs *dialogs, const QByteArray &pc,
                                   const QString &captureName = QStringLiteral("cap0"),
                                   const QString &systemName = QStringLiteral("eth0"))
{
    StQvzMonitorOptions options;
    options.startComponents = false;
    options.dialogs = dialogs;
    options.useArguments = true;
    options.arguments = QStringList{QStringLiteral("Meshlook")};
    options.captureDevices = [pc, captureName](QList<StAllDevs> *list) {
        StAllDevs dev;
        dev.name = captureName;
        memcpy(dev.mac, pc.constData(), 6);
        *list = {dev};
        return 0;
    };
    options.systemInterfaces = [pc, systemName] {
        return QList<StSystemInterface>{
            {systemName, QVZCMN_ConvertMACAddress4Display(pc),
             QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast}};
    };
    return options;
}

} // namespace WindowTest
