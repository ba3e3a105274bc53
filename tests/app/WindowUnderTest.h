#pragma once
// The main window built without its components, for offscreen tests: a home of its
// own for each test program, and the options of a window on one capture interface.

#include "app/QVZmonitor.h"

#include "common/QvzConvert.h"
#include "common/QvzTiming.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

namespace WindowTest {

// From initTestCase(): the window's data, settings and activation socket never meet
// those of the tests running beside this one.
inline void UseOwnHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStandardPaths::setTestModeEnabled(true);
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
