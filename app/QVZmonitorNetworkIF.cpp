// The main window's choice of network interface and its start-up sequence.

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
#include <QProcess>

#include <cstring>
#include <vector>

namespace {

QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

#define QVZ_WHERE QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__)

} // namespace

int QVZmonitor::init()
{
    if (m_options.startComponents)
        m_networkController->Initialize();
    if (QFile::exists(DataFilePath(QStringLiteral("vlan_setting.ini"))))
        ReadVlanSettingFile(m_vlanList);
    if (m_pModelInfo && m_pModelInfo->Initialize() == static_cast<int>(QVZ_ERR_OUIFILE_OPEN))
        CriticalBox(TrMain(QT_TRANSLATE_NOOP(
            "QMainWindow", "OUIファイルがありません。必要な情報をバックアップし、インストールし直してください。")));
    if (m_pSnapshot)
        m_pSnapshot->Initialize();
    if (m_pNetworkManager)
        m_pNetworkManager->Initialize();
    QMutexLocker lock(&m_vlanMutex);
    EnsureDefaultVlan(m_vlanList);
    return 0;
}

int QVZmonitor::SetStartNetworkIFStartup()
{
    const QList<_NetworkIFInfo> list = UpdateNetworkIFList(
        m_options.systemInterfaces ? m_options.systemInterfaces() : SystemInterfaces(QNetworkInterface::allInterfaces()));
    m_networkIFCount = list.size();
    if (list.isEmpty())
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "PCにネットワークインターフェースがありません。")));
    init();
    if (m_options.startComponents) {
        m_networkController->Start();
        m_pModelInfo->Start();
        m_pSnapshot->Start();
        m_pNetworkManager->Start();
        m_pKeepAliveStateManager->Start();
    }
    SetNetworkIFComboBox(list);

    if (IsEnableDante()) {
        // The interface the local Dante software uses wins over the saved one. The
        // facade bounds the wait; a manager that answers later changes nothing.
        QByteArray primary;
        QByteArray secondary;
        if (m_networkController->GetDanteManagerInterfaces(&primary, &secondary) == 0
            && primary != QByteArray(6, '\0') && primary != m_networkIF)
            m_networkIF = primary;
    }

    if (!list.isEmpty()) {
        int found = -1;
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).mac == m_networkIF) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
            ui.comboBoxNetworkIF->setCurrentIndex(found);
            ui.comboBoxNetworkIF->blockSignals(blocked);
            ProcChangeNewtworkIF(found, m_networkIF);
        } else {
            ui.comboBoxNetworkIF->setCurrentIndex(0);
            ProcChangeNewtworkIF(0, list.first().mac);
        }
    }

    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    connect(&m_networkConfigManager, &QNetworkConfigurationManager::configurationAdded, this,
            [this](const QNetworkConfiguration &config) { configurationAdded(config); });
    connect(&m_networkConfigManager, &QNetworkConfigurationManager::configurationRemoved, this,
            [this](const QNetworkConfiguration &config) { configurationRemoved(config); });
    connect(&m_networkConfigManager, &QNetworkConfigurationManager::configurationChanged, this,
            [this](const QNetworkConfiguration &config) { configurationChanged(config); });
    QT_WARNING_POP
    return 0;
}

QList<_NetworkIFInfo> QVZmonitor::UpdateNetworkIFList(const QList<StSystemInterface> &system)
{
    QList<StAllDevs> devices;
    const int result = m_options.captureDevices ? m_options.captureDevices(&devices)
                                                : m_networkController->GetAllDevs(&devices);
    if (result != 0)
        return QList<_NetworkIFInfo>();
    if (ui.comboBoxNetworkIF->currentIndex() < 0) {
        m_previousMac.clear();
        m_selectedIndex = -1;
    } else {
        m_previousMac = ui.comboBoxNetworkIF->currentData(Qt::UserRole).toByteArray();
        m_selectedIndex = ui.comboBoxNetworkIF->currentIndex();
    }
    return BuildNetworkIFList(devices, system);
}

int QVZmonitor::SetNetworkIFComboBox(const QList<_NetworkIFInfo> &list)
{
    const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
    ui.comboBoxNetworkIF->clear();
    for (int i = 0; i < list.size(); ++i) {
        ui.comboBoxNetworkIF->addItem(QIcon(), list.at(i).name);
        ui.comboBoxNetworkIF->setItemData(i, list.at(i).mac, Qt::UserRole);
        ui.comboBoxNetworkIF->setItemData(i, list.at(i).captureName, Qt::UserRole + 1);
    }
    ui.comboBoxNetworkIF->blockSignals(blocked);
    const bool any = !list.isEmpty();
    ui.actionNew->setEnabled(any);
    ui.actionOpen->setEnabled(any);
    ui.comboBoxNetworkIF->setEnabled(any);
    ui.pushButtonSnap->setEnabled(any);
    ui.pushButtonRefresh->setEnabled(any);
    return 0;
}

int QVZmonitor::RestoreSelectStateNetworkIFComboBox(const QList<_NetworkIFInfo> &list)
{
    if (list.isEmpty()) {
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "PCにネットワークインターフェースがありません。")));
        ProcChangeNewtworkIFAll(-1, QByteArray());
        DispNoSelectTree();
        return QVZ_ERR_NOTEXIST;
    }
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).mac == m_previousMac) {
            ui.comboBoxNetworkIF->setCurrentIndex(i);
            ProcUpdateNewtworkIFIndex(i, list.at(i).mac);
            return 0;
        }
    }
    InitReferenceNode();
    for (int j = 0; j < list.size(); ++j) {
        if (list.at(j).flags & QNetworkInterface::IsUp) {
            ui.comboBoxNetworkIF->setCurrentIndex(j);
            ProcChangeNewtworkIFAll(j, list.at(j).mac);
            return 0;
        }
    }
    DispNoSelectTree();
    ProcChangeNewtworkIFAll(0, list.first().mac);
    return QVZ_ERR_NOTEXIST;
}

int QVZmonitor::ProcUpdateNewtworkIFIndex(int index, const QByteArray &mac)
{
    m_selectedIndex = index;
    m_previousMac = mac;
    const QString captureName = ui.comboBoxNetworkIF->currentIndex() < 0
        ? QString()
        : ui.comboBoxNetworkIF->currentData(Qt::UserRole + 1).toString();
    // Name and MAC change together, under the selection's own lock.
    m_core->SelectInterface(captureName, mac);
    SaveChangedSettings(kSettingsInterface);
    return 0;
}

int QVZmonitor::ProcChangeNewtworkIF(int index, const QByteArray &mac)
{
    ProcUpdateNewtworkIFIndex(index, mac);
    if (!m_options.startComponents)
        return 0;
    const int result = m_networkController->NotifyNetworkIFChange();
    if (result != 0)
        qDebug().noquote() << QVZ_WHERE << "NotifyNetworkIFChange" << result;
    if (IsEnableDante())
        SwitchDanteInterface(index);
    return 0;
}

void QVZmonitor::SwitchDanteInterface(int index)
{
    const QString name = index >= 0 ? ui.comboBoxNetworkIF->itemText(index) : QString();
    // The manager may never answer: the facade bounds the wait, its worker goes on.
    m_networkController->SetDanteManagerInterfaces(name);
    std::vector<wchar_t> wide(128, L'\0');
    const std::wstring text = name.left(127).toStdWString();
    std::copy(text.begin(), text.end(), wide.begin());
    int ifIndex = 0;
    GetInterfaceId(wide.data(), &ifIndex);
    m_networkController->Reset();
    m_networkController->SetUseIfIndexNum(ifIndex);
    m_networkController->Start();
}

void QVZmonitor::ProcChangeNewtworkIFAll(int index, const QByteArray &)
{
    const QByteArray mac = index >= 0 ? ui.comboBoxNetworkIF->itemData(index, Qt::UserRole).toByteArray() : QByteArray();
    ProcChangeNewtworkIF(index, mac);
    if (!m_options.startComponents)
        return;
    m_networkController->SetSuspendCommandRequest(true);
    m_pSnapshot->NotifyNetworkIFChange();
    m_pNetworkManager->NotifyNetworkIFChange();
    m_pModelInfo->NotifyNetworkIFChange();
    m_networkController->SetSuspendCommandRequest(false);
}

void QVZmonitor::on_comboBoxNetworkIF_currentIndexChanged(int index)
{
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 index=%2 -> %3").arg(QVZ_WHERE).arg(m_selectedIndex).arg(index);
    if (index == m_selectedIndex) {
        qCDebug(lcDebug).noquote() << QVZ_WHERE << "前回と同じであれば何もしない";
        return;
    }
    if (index >= 0 && m_selectedIndex != -1) {
        const int answer = DispMessageBoxInformation(TrMain(QT_TRANSLATE_NOOP(
            "QMainWindow",
            "ネットワークインターフェースを変更すると、探索をやり直します。ネットワークインターフェースを変更してもよろしいですか？")));
        if (answer != QMessageBox::Yes) {
            const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
            ui.comboBoxNetworkIF->setCurrentIndex(m_selectedIndex);
            ui.comboBoxNetworkIF->blockSignals(blocked);
            return;
        }
    }
    InitReferenceNode();
    // The snapshot belongs to the old network; it is kept aside before it goes.
    const QString snapshot = DataFilePath(QStringLiteral("snapshot.nms"));
    if (QFile::exists(snapshot) && ReplaceFileWithCopy(snapshot, snapshot + QStringLiteral(".bak")) != 0)
        qWarning().noquote() << QVZ_WHERE << "cannot keep a copy of" << snapshot;
    RemoveSnapshotFile();
    qCDebug(lcDebug).noquote() << QVZ_WHERE << "m_mutex.lock()";
    m_mutex.lock();
    DispNoSelectTree();
    qCDebug(lcDebug).noquote() << QVZ_WHERE << "m_mutex.unlock()";
    m_mutex.unlock();
    ProcChangeNewtworkIFAll(index, ui.comboBoxNetworkIF->itemData(index, Qt::UserRole).toByteArray());
    updateIpAddrDisp();
}

void QVZmonitor::on_comboBoxNetworkIF_activated(int index)
{
    if (index == m_selectedIndex)
        qCDebug(lcDebug).noquote() << QVZ_WHERE << "前回と同じであれば何もしない";
    else
        qCDebug(lcDebug).noquote() << QStringLiteral("%1 index=%2 -> %3").arg(QVZ_WHERE).arg(m_selectedIndex).arg(index);
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

int QVZmonitor::ProcNetworkConfigChanged(const QNetworkConfiguration &)
{
    const QList<_NetworkIFInfo> list = UpdateNetworkIFList(
        m_options.systemInterfaces ? m_options.systemInterfaces() : SystemInterfaces(QNetworkInterface::allInterfaces()));
    m_networkIFCount = list.size();
    SetNetworkIFComboBox(list);
    const bool blocked = ui.comboBoxNetworkIF->blockSignals(true);
    RestoreSelectStateNetworkIFComboBox(list);
    ui.comboBoxNetworkIF->blockSignals(blocked);
    return 0;
}

void QVZmonitor::configurationAdded(const QNetworkConfiguration &config)
{
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 state=0x%2 bearer=0x%3")
                              .arg(QVZ_WHERE)
                              .arg(static_cast<int>(config.state()), 0, 16)
                              .arg(static_cast<int>(config.bearerType()), 0, 16);
    const bool bearer = config.bearerType() == QNetworkConfiguration::BearerUnknown
        || config.bearerType() == QNetworkConfiguration::BearerEthernet;
    const auto state = config.state();
    const bool stateOk = state == QNetworkConfiguration::Active || state == QNetworkConfiguration::Defined;
    if (config.isValid() && bearer && stateOk)
        ProcNetworkConfigChanged(config);
}

void QVZmonitor::configurationRemoved(const QNetworkConfiguration &config)
{
    ProcNetworkConfigChanged(config);
    updateIpAddrDisp();
}

void QVZmonitor::configurationChanged(const QNetworkConfiguration &config)
{
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 state=0x%2 bearer=0x%3")
                              .arg(QVZ_WHERE)
                              .arg(static_cast<int>(config.state()), 0, 16)
                              .arg(static_cast<int>(config.bearerType()), 0, 16);
    if (config.isValid())
        ProcNetworkConfigChanged(config);
}

QT_WARNING_POP

void QVZmonitor::updateIpAddrDisp()
{
    QString text;
    if (m_pNetworkManager) {
        m_pNetworkManager->ClearCmdResult();
        text = m_pNetworkManager->GetIpAddr(QVZCMN_GetSelectIFMacAddr(this));
    }
    ui.label_IpAddr->setText(text.isEmpty() ? QStringLiteral("----") : text);
}

int QVZmonitor::GetInterfaceId(const wchar_t *name, int *index)
{
    const QString text = name ? QString::fromWCharArray(name) : QString();
    ParseInterfaceIndex(IfconfigVerboseLines(), text, index);
    return 0;
}

int QVZmonitor::CmdPromptExec(const QString &command, QString *output)
{
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty())
        return -1;
    QProcess process;
    process.start(words.takeFirst(), words, QIODevice::ReadWrite);
    process.closeWriteChannel();
    if (!process.waitForFinished(1000)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    QByteArray bytes = process.readAllStandardOutput();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (output)
        *output = QString::fromLocal8Bit(bytes);
    return 0;
}
