#include "QvzStandins.h"

#include "QVZmonitor.h"

#include "common/QvzTiming.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

BaseSettingDialog::BaseSettingDialog(QWidget *parent, const StMonitoringSettings &values)
    : QDialog(parent), m_values(values)
{
    setObjectName(QStringLiteral("BaseSettingDialog"));
}

CQVZVlanIdSetting::CQVZVlanIdSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CQVZVlanIdSetting"));
}

LegalDialog::LegalDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LegalDialog"));
}

PingSendDialog::PingSendDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PingSendDialog"));
}

SnapshotSaveDialog::SnapshotSaveDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SnapshotSaveDialog"));
}

CWholeMapVlanIdUpdateMessageDialog::CWholeMapVlanIdUpdateMessageDialog()
{
    setObjectName(QStringLiteral("CWholeMapVlanIdUpdateMessageDialog"));
}

void CWholeMapVlanIdUpdateMessageDialog::ShowDialog(const QByteArray &, const QByteArray &) {}

CWholeMap::CWholeMap()
{
    setObjectName(QStringLiteral("CWholeMap"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Whole map"), this));
}

void CWholeMap::showWindow(const QByteArray &, const QByteArray &, int)
{
    show();
}

CQVZAccessBrowseSetting::CQVZAccessBrowseSetting(QWidget *parent, CModelInfo *registry, const QByteArray &mac,
                                                 const QString &address)
    : QDialog(parent), m_registry(registry), m_mac(mac)
{
    setObjectName(QStringLiteral("CQVZAccessBrowseSetting"));
    setWindowTitle(QCoreApplication::translate("CQVZAccessBrowseSetting", "アクセス先URLの設定 - [%1]").arg(address));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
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

CSlaveInfoUpdateThread::CSlaveInfoUpdateThread(QVZmonitor *)
{
    setObjectName(QStringLiteral("CSlaveInfoUpdateThread"));
}

void CSlaveInfoUpdateThread::run()
{
    while (!IsStopRequested())
        SleepFor(QvzTiming::Ms(QvzTiming::WorkerTick));
}

CNotifyAddrChangeThread::CNotifyAddrChangeThread(QVZmonitor *)
{
    setObjectName(QStringLiteral("CNotifyAddrChangeThread"));
}
