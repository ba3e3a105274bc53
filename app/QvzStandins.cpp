#include "QvzStandins.h"

#include "QVZmonitor.h"

#include "common/QvzTiming.h"

#include <QCloseEvent>
#include <QCoreApplication>

CQVZVlanIdSetting::CQVZVlanIdSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CQVZVlanIdSetting"));
}

CJXQ4700SettingDisplay::CJXQ4700SettingDisplay(QVZmonitor *window) : m_window(window)
{
    setObjectName(QStringLiteral("CJXQ4700SettingDisplay"));
}

void CJXQ4700SettingDisplay::closeEvent(QCloseEvent *event)
{
    // The real window stops its reader and lets go of its dialogs here.
    ++m_closes;
    if (m_window)
        m_window->DeleteSlaveSettingDialog();
    QWidget::closeEvent(event);
}

FwSelFileDialog::FwSelFileDialog(const QList<QByteArray> &macs, QWidget *parent) : QDialog(parent), m_macs(macs)
{
    setObjectName(QStringLiteral("FwSelFileDialog"));
}

CNotifyAddrChangeThread::CNotifyAddrChangeThread(QVZmonitor *)
{
    setObjectName(QStringLiteral("CNotifyAddrChangeThread"));
}
