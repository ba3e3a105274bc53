#include "QvzStandins.h"

#include "QVZmonitor.h"

#include "common/QvzTiming.h"

#include <QCloseEvent>
#include <QCoreApplication>

ConfigApplySelFileDialog::ConfigApplySelFileDialog(const QList<QByteArray> &macs, QWidget *parent)
    : QDialog(parent), m_macs(macs)
{
    setObjectName(QStringLiteral("ConfigApplySelFileDialog"));
}

ConfigSaveSelDirDialog::ConfigSaveSelDirDialog(const QList<QByteArray> &macs, QWidget *parent)
    : QDialog(parent), m_macs(macs)
{
    setObjectName(QStringLiteral("ConfigSaveSelDirDialog"));
}

CNotifyAddrChangeThread::CNotifyAddrChangeThread(QVZmonitor *)
{
    setObjectName(QStringLiteral("CNotifyAddrChangeThread"));
}
