// The main window's start-up before its components start, and its choice of network
// interface, which the interface pane makes.

#include "QVZmonitor.h"

#include "WindowSettingFiles.h"

#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "network/CSnapshot.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cstring>
#include <vector>

namespace {

// Looks the text up under the "QMainWindow" context by name, so a string is found only if it was
// extracted under that same context. Callers therefore wrap the literal in QT_TRANSLATE_NOOP with
// "QMainWindow", as init() does. With no translation loaded, the source text comes back unchanged.
QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

#define QVZ_WHERE QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__)

} // namespace

int QVZmonitor::init()
{
    m_windowSettings->ReadVlanSettingFile();
    // Only the OUI-file result brings up a message. Start-up goes on after it, and init() returns
    // 0 whatever Initialize() gave back.
    if (m_core->Initialize() == static_cast<int>(QVZ_ERR_OUIFILE_OPEN))
        CriticalBox(TrMain(QT_TRANSLATE_NOOP(
            "QMainWindow", "OUIファイルがありません。必要な情報をバックアップし、インストールし直してください。")));
    // After the registry has read its label file, which may bring a list of its own.
    m_windowSettings->EnsureDefaultVlan();
    return 0;
}

int QVZmonitor::SetStartNetworkIFStartup()
{
    // The forwarding methods below use m_networkIFPane without a null test, so this has to run
    // before the first of them, including the combo box handlers.
    m_networkIFPane = new CNetworkIFPane(ui, *this, this);
    return m_networkIFPane->SetStartNetworkIFStartup();
}

QList<_NetworkIFInfo> QVZmonitor::UpdateNetworkIFList(const QList<StSystemInterface> &system)
{
    return m_networkIFPane->UpdateNetworkIFList(system);
}

int QVZmonitor::SetNetworkIFComboBox(const QList<_NetworkIFInfo> &list)
{
    return m_networkIFPane->SetNetworkIFComboBox(list);
}

int QVZmonitor::RestoreSelectStateNetworkIFComboBox(const QList<_NetworkIFInfo> &list)
{
    return m_networkIFPane->RestoreSelectStateNetworkIFComboBox(list);
}

int QVZmonitor::ProcUpdateNewtworkIFIndex(int index, const QByteArray &mac)
{
    return m_networkIFPane->ProcUpdateNewtworkIFIndex(index, mac);
}

int QVZmonitor::ProcChangeNewtworkIF(int index, const QByteArray &mac)
{
    return m_networkIFPane->ProcChangeNewtworkIF(index, mac);
}

void QVZmonitor::SwitchDanteInterface(int index)
{
    m_networkIFPane->SwitchDanteInterface(index);
}

void QVZmonitor::ProcChangeNewtworkIFAll(int index, const QByteArray &mac)
{
    m_networkIFPane->ProcChangeNewtworkIFAll(index, mac);
}

// Qt emits currentIndexChanged for changes made by code as well as by the user, so filling or
// restoring the list can also lead here. The index is -1 when the box becomes empty.
void QVZmonitor::on_comboBoxNetworkIF_currentIndexChanged(int index)
{
    m_networkIFPane->CurrentIndexChanged(index);
}

// Qt emits activated only for a choice the user makes, even when the same entry is picked again.
void QVZmonitor::on_comboBoxNetworkIF_activated(int index)
{
    m_networkIFPane->Activated(index);
}

// Qt 5.15 marks QNetworkConfiguration as deprecated. The warning is turned off just for the four
// methods that take one, and the matching pop restores it.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

int QVZmonitor::ProcNetworkConfigChanged(const QNetworkConfiguration &config)
{
    return m_networkIFPane->ProcNetworkConfigChanged(config);
}

void QVZmonitor::configurationAdded(const QNetworkConfiguration &config)
{
    m_networkIFPane->configurationAdded(config);
}

void QVZmonitor::configurationRemoved(const QNetworkConfiguration &config)
{
    m_networkIFPane->configurationRemoved(config);
}

void QVZmonitor::configurationChanged(const QNetworkConfiguration &config)
{
    m_networkIFPane->configurationChanged(config);
}

QT_WARNING_POP

void QVZmonitor::updateIpAddrDisp()
{
    m_networkIFPane->updateIpAddrDisp();
}
