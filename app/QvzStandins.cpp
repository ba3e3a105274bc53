/*
 * Names the idle thread object; the window passed in is not used.
 */
#include "QvzStandins.h"

#include "QVZmonitor.h"

#include "common/QvzTiming.h"

#include <QCloseEvent>
#include <QCoreApplication>

CNotifyAddrChangeThread::CNotifyAddrChangeThread(QVZmonitor *)
{
    setObjectName(QStringLiteral("CNotifyAddrChangeThread"));
}
