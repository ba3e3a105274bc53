// The main window's confirmations, snapshot and label-file commands, other menus and
// toolbar buttons.

#include "QVZmonitor.h"

#include "WindowSettingFiles.h"

#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "views/CMessageArea.h"
#include "network/CSnapshot.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTableWidget>

namespace {

QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

#define QVZ_WHERE QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__)

const char kUserGuideJapanese[] = "https://korvane.example/meshlook/guide/ja/";
const char kUserGuideEnglish[] = "https://korvane.example/meshlook/guide/en/";

const char kMapButtonBlack[] = "QPushButton{background-color: rgb(0, 0, 0);color: rgb(255, 255, 255);}";
const char kMapButtonWhite[] =
    "QPushButton{background-color: rgb(255, 255, 255);color: rgb(0, 0, 0);}QPushButton:hover{background-color: "
    "#E0DEDE;color: rgb(0, 0, 0);border-top: 1.5px solid #E0DEDE;border-bottom: 2px solid rgb(0,0,0);border-right: "
    "2px solid rgb(0,0,0);border-left: 1.5px solid #E0DEDE;}QPushButton:pressed{background-color: #E0DEDE;color: "
    "rgb(0, 0, 0);border-top: 2px solid rgb(0,0,0);border-bottom: 1.5px solid #E0DEDE;border-right: 1.5px solid "
    "#E0DEDE;border-left: 2px solid rgb(0,0,0);}";

} // namespace

// ---- Confirmations ----

int QVZmonitor::DispMessageBoxInformation(const QString &text)
{
    return m_dialogs->ShowMessageBox(this, QMessageBox::Information, QStringLiteral("Korvane Meshlook"), text,
                                     QMessageBox::Yes | QMessageBox::No);
}

bool QVZmonitor::ConfirmSnapshotFunctionRunning()
{
    if (!m_pSnapshot || !m_pSnapshot->GetSnapshotStatus())
        return true;
    const int answer = DispMessageBoxInformation(
        TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショット機能が動作中です。中断して実行してもよろしいですか？")));
    if (answer != QMessageBox::Yes)
        return false;
    m_pSnapshot->CancelSnapshotFileSaveRequest();
    return true;
}

int QVZmonitor::RemoveSnapshotFile()
{
    const QString path = DataFilePath(QStringLiteral("snapshot.nms"));
    if (!QFile::exists(path))
        return QVZ_ERR_NOTEXIST;
    if (!QFile::remove(path)) {
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイルを削除できませんでした。")));
        return -1;
    }
    return 0;
}

// ---- Snapshot and label-setting files ----

QString QVZmonitor::StartFolder()
{
    if (m_lastFolder.isEmpty())
        m_lastFolder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS);
    return m_lastFolder;
}

void QVZmonitor::NewClicked()
{
    if (!ConfirmSnapshotFunctionRunning())
        return;
    if (!QFile::exists(DataFilePath(QStringLiteral("snapshot.nms")))) {
        qCDebug(lcDebug).noquote() << QVZ_WHERE << "無ければ何もしない";
        return;
    }
    if (DispMessageBoxInformation(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "現在のスナップショットを初期化しますか？")))
        != QMessageBox::Yes)
        return;
    if (RemoveSnapshotFile() == 0 && m_pSnapshot)
        m_pSnapshot->NotifySnapshotFileDelete();
}

void QVZmonitor::OpenClicked()
{
    if (!ConfirmSnapshotFunctionRunning())
        return;
    const QString file = m_dialogs->GetOpenFileName(this, TrMain(QT_TRANSLATE_NOOP("QMainWindow", "開く")),
                                                    StartFolder(),
                                                    TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイル(*.nms)")));
    if (file.isEmpty())
        return;
    if (ReplaceFileWithCopy(file, DataFilePath(QStringLiteral("snapshot.nms"))) != 0) {
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイルが開けませんでした。")));
        return;
    }
    if (m_pSnapshot)
        m_pSnapshot->NotifySnapshotFileOpenRequest();
    m_lastFolder = QFileInfo(file).absolutePath();
}

void QVZmonitor::SaveAsClicked()
{
    // No network model flags a missing QVZ7 series yet: the check passes.
    const QString stored = DataFilePath(QStringLiteral("snapshot.nms"));
    if (!QFile::exists(stored)) {
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP(
                    "QMainWindow",
                    "スナップショットがありません。スナップショットボタンをクリックしてスナップショットを作成してください。")));
        return;
    }
    const QString file = m_dialogs->GetSaveFileName(this, TrMain(QT_TRANSLATE_NOOP("QMainWindow", "名前を付けて保存")),
                                                    StartFolder(),
                                                    TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイル(*.nms)")));
    if (file.isEmpty())
        return;
    if (ReplaceFileWithCopy(stored, file) == 0)
        m_lastFolder = QFileInfo(file).absolutePath();
    else
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイルを保存できませんでした。")));
}

void QVZmonitor::ImportClicked()
{
    const QString file = m_dialogs->GetOpenFileName(
        this, TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルのインポート")), StartFolder(),
        TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイル(*.nml)")));
    if (file.isEmpty())
        return;
    if (ReplaceFileWithCopy(file, DataFilePath(QStringLiteral("label_setting.nml"))) != 0) {
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルを開けませんでした。")));
        return;
    }
    if (m_pModelInfo)
        m_pModelInfo->ImportLabelSettingFile();
    const QByteArray selected = GetMACAddressSelectTree();
    if (IsDevice(selected))
        DispConnectDevice(selected);
    m_lastFolder = QFileInfo(file).absolutePath();
}

void QVZmonitor::ExportClicked()
{
    const QString file = m_dialogs->GetSaveFileName(
        this, TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルのエクスポート")), StartFolder(),
        TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイル(*.nml)")));
    if (file.isEmpty())
        return;
    if (ReplaceFileWithCopy(DataFilePath(QStringLiteral("label_setting.nml")), file) == 0)
        m_lastFolder = QFileInfo(file).absolutePath();
    else
        WarnBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルの保存に失敗しました。")));
}

void QVZmonitor::RedisplaySnapshotChange()
{
    const QByteArray selected = GetMACAddressSelectTree();
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 mac=%2").arg(QVZ_WHERE, QVZCMN_ConvertMACAddress4Display(selected));
    QList<CCompareMatchInfo> rows;
    if (m_pNetworkManager)
        m_pNetworkManager->GetNetworkTreeInfo(rows);
    ProcTreeDisp(GetMACAddressReferenceNode(ui.comboBoxReferenceNode->currentIndex()), rows, selected);
    DispList(selected);
    if (m_messageArea && ui.pushButtonNotify->isChecked()) {
        m_messageArea->DispNotifyMessage();
        if (ui.pushButtonNotify->isChecked() && m_messageArea->tableWidgetMessage()->rowCount() == 0)
            m_messageArea->ControlShowMessageArea(true, false);
    }
}

void QVZmonitor::completeSnapshotFileSave()
{
    qCDebug(lcDebug).noquote() << QVZ_WHERE;
}

// ---- Views and toolbar ----

int QVZmonitor::CtrlTogglebutton_MapSlaves(bool select)
{
    m_dispStatus = select ? 0 : 1;
    QPushButton *current = select ? ui.pushButton_Map : ui.pushButton_Slaves;
    QPushButton *other = select ? ui.pushButton_Slaves : ui.pushButton_Map;
    current->setCheckable(true);
    current->setChecked(true);
    current->setEnabled(false);
    current->setStyleSheet(QLatin1String(kMapButtonBlack));
    other->setEnabled(true);
    other->setChecked(false);
    other->setCheckable(false);
    other->setStyleSheet(QLatin1String(kMapButtonWhite));
    ui.splitter_2->setVisible(select);
    ui.splitter_6->setVisible(!select);
    return 0;
}

void QVZmonitor::on_pushButton_Map_clicked()
{
    CtrlTogglebutton_MapSlaves(true);
}

void QVZmonitor::on_pushButton_Slaves_clicked()
{
    CtrlTogglebutton_MapSlaves(false);
    if (m_pModelInfo)
        m_pModelInfo->ForceExecModelCmnInfoUpdateThread();
}

void QVZmonitor::on_pushButtonPing_clicked()
{
    PingSendDialog dialog(this);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_dialogs->Exec(&dialog);
}

void QVZmonitor::on_pushButtonSnap_clicked()
{
    // No network model flags a missing QVZ7 series yet: the check passes.
    if (!ConfirmSnapshotFunctionRunning())
        return;
    SnapshotSaveDialog dialog(this);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (m_dialogs->Exec(&dialog) == QDialog::Accepted && m_pSnapshot)
        m_pSnapshot->NotifySnapShotSaveRequest(dialog.GetUpdateConnectState());
}

void QVZmonitor::on_WholeMapButton()
{
    const QByteArray referenceMac = ui.comboBoxReferenceNode->currentData(Qt::UserRole).toByteArray();
    const QByteArray interfaceMac = ui.comboBoxNetworkIF->currentData(Qt::UserRole).toByteArray();
    {
        CWholeMapVlanIdUpdateMessageDialog collect;
        collect.ShowDialog(interfaceMac, referenceMac);
    }
    auto *map = new CWholeMap();
    map->showWindow(referenceMac, interfaceMac, m_settings.WholeMapPrintSize);
}

int QVZmonitor::GetToolInformation(_FileVersionInfo &info)
{
    info.FileVersion = QStringLiteral("1.10.1.0");
    info.LegalCopyright = QStringLiteral("Copyright (C) Korvane");
    info.CompanyName = QStringLiteral("Korvane");
    info.FileDescription = QStringLiteral("Korvane Meshlook");
    info.Unnamed = QString();
    info.ProductName = QStringLiteral("Korvane Meshlook");
    info.ProductVersion = QStringLiteral("1.10.1");
    return 0;
}

void QVZmonitor::aboutMenuClicked()
{
    _FileVersionInfo info;
    GetToolInformation(info);
    const QString text = QStringLiteral("<h2>%1 %2</h2> \n<p>%3.").arg(info.ProductName, info.ProductVersion,
                                                                       info.LegalCopyright);
    m_dialogs->ShowAbout(this, TrMain(QT_TRANSLATE_NOOP("QMainWindow", "バージョン情報")), text);
}

void QVZmonitor::UserGuideMenuClicked()
{
    const bool japanese = QLocale::system().language() == QLocale::Japanese;
    m_dialogs->OpenUrl(QUrl(QLatin1String(japanese ? kUserGuideJapanese : kUserGuideEnglish), QUrl::TolerantMode));
}

void QVZmonitor::clickVlanIdSetting()
{
    CQVZVlanIdSetting dialog(this);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_dialogs->Exec(&dialog);
}

void QVZmonitor::LegalMenuClicked()
{
    LegalDialog dialog(this);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_dialogs->Exec(&dialog);
}

void QVZmonitor::setIPAddressMenuClicked()
{
    // The system settings application of the original platform does not exist here,
    // and its action is never shown.
    qDebug().noquote() << QVZ_WHERE << "not offered on this system";
}

void QVZmonitor::on_FactoryTestButton() {}
