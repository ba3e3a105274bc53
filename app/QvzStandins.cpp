#include "QvzStandins.h"

#include "QVZmonitor.h"

#include "common/QvzTiming.h"

#include <QCloseEvent>
#include <QCoreApplication>

CQVZVlanIdSetting::CQVZVlanIdSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CQVZVlanIdSetting"));
}

FwSelFileDialog::FwSelFileDialog(const QList<QByteArray> &macs, QWidget *parent) : QDialog(parent), m_macs(macs)
{
    setObjectName(QStringLiteral("FwSelFileDialog"));
}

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
