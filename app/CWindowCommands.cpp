#include "CWindowCommands.h"

#include "tools/PingSendDialog.h"

#include <QPointer>
#include "switchsettings/CQVZVlanIdSetting.h"
#include "tools/LegalDialog.h"
#include "tools/SnapshotSaveDialog.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzUserDialogs.h"
#include "WindowSettingFiles.h"

#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzFileLimits.h"
#include "common/QvzLog.h"
#include "common/QvzProduct.h"
#include "common/QvzSaveQueue.h"
#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"
#include "registry/CModelInfo.h"
#include "views/CMessageArea.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPointer>
#include <QTableWidget>
#include <QUrl>

#include <memory>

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

CWindowCommands::CWindowCommands(Ui::QVZmonitorClass &form, IWindowCommandsHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host), m_documentsFolder(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS))
{
}

void CWindowCommands::OnFileWorker(const QString &path, std::function<void()> work, std::function<void()> then)
{
    // A key of its own: a later command on the same file never takes this one's place
    // in the queue, each is done and answered.
    const QString key = QStringLiteral("%1 #%2").arg(path).arg(++m_fileWorks);
    CQvzSaveQueue::Shared().Post(
        key,
        [work](QString *) {
            work();
            return true;
        },
        this, [then](bool, const QString &) { then(); });
}

// ---- Confirmations ----

int CWindowCommands::DispMessageBoxInformation(const QString &text)
{
    return m_host.Dialogs().ShowMessageBox(m_host.DialogParent(), QMessageBox::Information,
                                           QStringLiteral("Korvane Meshlook"), text, QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::No);
}

bool CWindowCommands::ConfirmSnapshotFunctionRunning()
{
    CSnapshot *snapshot = m_host.Snapshot();
    if (!snapshot || !snapshot->GetSnapshotStatus())
        return true;
    const int answer = DispMessageBoxInformation(
        TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショット機能が動作中です。中断して実行してもよろしいですか？")));
    if (answer != QMessageBox::Yes)
        return false;
    snapshot->CancelSnapshotFileSaveRequest();
    return true;
}

void CWindowCommands::RemoveSnapshotFile(const QString &keepCopyAs, std::function<void(int)> done)
{
    const QString path = m_host.DataFile(QStringLiteral("snapshot.nms"));
    auto result = std::make_shared<int>(-1);
    OnFileWorker(
        path, [path, keepCopyAs, result] { *result = RemoveSnapshotFileAt(path, keepCopyAs); },
        [this, result, done] {
            if (*result == -1)
                m_host.ShowWarning(
                    TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                    TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイルを削除できませんでした。")));
            if (done)
                done(*result);
        });
}

// ---- Snapshot and label-setting files ----

QString CWindowCommands::StartFolder()
{
    if (m_lastFolder.isEmpty())
        m_lastFolder = m_documentsFolder;
    return m_lastFolder;
}

void CWindowCommands::NewClicked()
{
    if (!ConfirmSnapshotFunctionRunning())
        return;
    const QString path = m_host.DataFile(QStringLiteral("snapshot.nms"));
    auto there = std::make_shared<bool>(false);
    OnFileWorker(path, [path, there] { *there = QFileInfo::exists(path); }, [this, there] {
        if (!*there) {
            qCDebug(lcDebug).noquote() << QVZ_WHERE << "無ければ何もしない";
            return;
        }
        if (DispMessageBoxInformation(
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "現在のスナップショットを初期化しますか？")))
            != QMessageBox::Yes)
            return;
        // The store's comment writes wait for the removal, and go to the new snapshot.
        const QPointer<CSnapshot> snapshot = m_host.Snapshot();
        if (snapshot)
            snapshot->NotifySnapshotFileReplaceAsked();
        RemoveSnapshotFile(QString(), [snapshot](int result) {
            if (!snapshot)
                return;
            if (result == 0)
                snapshot->NotifySnapshotFileDelete();
            else
                snapshot->NotifySnapshotFileReplaceRefused();
        });
    });
}

void CWindowCommands::ShowCopyRefused(const StQvzSaveResult &written, const QString &text)
{
    const QString title = TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告"));
    // Once the file chosen was read, what stopped the copy is the place it goes to or
    // the disk: the box names it.
    if (!written.path.isEmpty() && !written.saved())
        QvzShowSaveResult(m_host.DialogParent(), title, written);
    else
        m_host.ShowWarning(title, text);
}

void CWindowCommands::OpenClicked()
{
    if (!ConfirmSnapshotFunctionRunning())
        return;
    const QString file = m_host.Dialogs().GetOpenFileName(
        m_host.DialogParent(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "開く")), StartFolder(),
        TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイル(*.nms)")));
    if (file.isEmpty())
        return;
    // A file the snapshot reader refuses is refused here, before it takes our file's place.
    const QString stored = m_host.DataFile(QStringLiteral("snapshot.nms"));
    // A comment written while the copy waits is applied to the snapshot opened: the
    // store holds its writes until it has read what the copy brought.
    const QPointer<CSnapshot> snapshot = m_host.Snapshot();
    if (snapshot)
        snapshot->NotifySnapshotFileReplaceAsked();
    auto copied = std::make_shared<StCopied>();
    OnFileWorker(
        stored, [file, stored, copied] { copied->result = ReplaceSnapshotFileWithCopy(file, stored, &copied->written); },
        [this, file, copied, snapshot] {
            if (copied->result != 0) {
                if (snapshot)
                    snapshot->NotifySnapshotFileReplaceRefused();
                ShowCopyRefused(copied->written,
                                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイルが開けませんでした。")));
                return;
            }
            if (snapshot)
                snapshot->NotifySnapshotFileOpenRequest();
            m_lastFolder = QFileInfo(file).absolutePath();
        });
}

void CWindowCommands::SaveAsClicked()
{
    // No network model flags a missing QVZ7 series yet: the check passes.
    const QString stored = m_host.DataFile(QStringLiteral("snapshot.nms"));
    auto there = std::make_shared<bool>(false);
    OnFileWorker(stored, [stored, there] { *there = QFileInfo::exists(stored); }, [this, stored, there] {
        if (!*there) {
            m_host.ShowWarning(
                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")),
                TrMain(QT_TRANSLATE_NOOP(
                    "QMainWindow",
                    "スナップショットがありません。スナップショットボタンをクリックしてスナップショットを作成してください。")));
            return;
        }
        const QString file = m_host.Dialogs().GetSaveFileName(
            m_host.DialogParent(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "名前を付けて保存")), StartFolder(),
            TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショットファイル(*.nms)")));
        if (file.isEmpty())
            return;
        // Never more than File > Open takes back.
        auto copied = std::make_shared<StCopied>();
        OnFileWorker(
            file,
            [stored, file, copied] {
                copied->result = ReplaceFileWithCopy(stored, file, kMaxSnapshotFileBytes, &copied->written);
            },
            [this, file, copied] {
                if (copied->result == 0)
                    m_lastFolder = QFileInfo(file).absolutePath();
                else
                    ShowCopyRefused(copied->written, TrMain(QT_TRANSLATE_NOOP(
                                                         "QMainWindow", "スナップショットファイルを保存できませんでした。")));
            });
    });
}

void CWindowCommands::ImportClicked()
{
    const QString file = m_host.Dialogs().GetOpenFileName(
        m_host.DialogParent(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルのインポート")),
        StartFolder(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイル(*.nml)")));
    if (file.isEmpty())
        return;
    // A file the label reader refuses is refused here: the user's labels stay.
    const QString stored = m_host.DataFile(QStringLiteral("label_setting.nml"));
    auto copied = std::make_shared<StCopied>();
    // The file taken is read on the worker too, right after its copy: the window only
    // applies what was read.
    CModelInfo *registry = m_host.Registry();
    std::function<LabelSettingFile::StRead()> reader = registry ? registry->LabelFileReader() : nullptr;
    auto read = std::make_shared<LabelSettingFile::StRead>();
    OnFileWorker(
        stored,
        [file, stored, copied, reader, read] {
            copied->result = ReplaceLabelFileWithCopy(file, stored, &copied->written);
            if (copied->result == 0 && reader)
                *read = reader();
        },
        [this, file, copied, reader, read] {
            if (copied->result != 0) {
                ShowCopyRefused(copied->written,
                                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルを開けませんでした。")));
                return;
            }
            CModelInfo *current = m_host.Registry();
            if (current && reader)
                current->ImportLabelFileRead(std::move(*read));
            const QByteArray selected = m_host.SelectedTreeMac();
            if (m_host.IsDeviceMac(selected))
                m_host.ShowConnectDevices(selected);
            m_lastFolder = QFileInfo(file).absolutePath();
        });
}

void CWindowCommands::ExportClicked()
{
    const QString file = m_host.Dialogs().GetSaveFileName(
        m_host.DialogParent(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルのエクスポート")),
        StartFolder(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイル(*.nml)")));
    if (file.isEmpty())
        return;
    const QString stored = m_host.DataFile(QStringLiteral("label_setting.nml"));
    auto copied = std::make_shared<StCopied>();
    OnFileWorker(
        file,
        [stored, file, copied] {
            copied->result = ReplaceFileWithCopy(stored, file, kMaxLabelFileBytes, &copied->written);
        },
        [this, file, copied] {
            if (copied->result == 0)
                m_lastFolder = QFileInfo(file).absolutePath();
            else
                ShowCopyRefused(copied->written,
                                TrMain(QT_TRANSLATE_NOOP("QMainWindow", "ラベル設定ファイルの保存に失敗しました。")));
        });
}

void CWindowCommands::RedisplaySnapshotChange()
{
    const QByteArray selected = m_host.SelectedTreeMac();
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 mac=%2").arg(QVZ_WHERE, QVZCMN_ConvertMACAddress4Display(selected));
    QList<CCompareMatchInfo> rows;
    if (CNetworkManager *network = m_host.Network())
        network->GetNetworkTreeInfo(rows);
    m_host.RedrawTree(m_host.ReferenceNodeMac(ui.comboBoxReferenceNode->currentIndex()), rows, selected);
    m_host.RedrawConnectDeviceList(selected);
    CMessageArea *messages = m_host.Messages();
    if (messages && ui.pushButtonNotify->isChecked()) {
        messages->DispNotifyMessage();
        if (ui.pushButtonNotify->isChecked() && messages->tableWidgetMessage()->rowCount() == 0)
            messages->ControlShowMessageArea(true, false);
    }
}

void CWindowCommands::completeSnapshotFileSave()
{
    qCDebug(lcDebug).noquote() << QVZ_WHERE;
    CSnapshot *snapshot = m_host.Snapshot();
    if (!snapshot)
        return;
    const StQvzSaveResult written = snapshot->LastSnapshotSave();
    if (written.saved())
        return;
    // The store kept what it had (the snapshot in use, the comments); the box says why the
    // file did not take the new snapshot. Shown once the save's own work is done.
    QMetaObject::invokeMethod(
        this,
        [this, written] { QvzShowSaveResult(m_host.DialogParent(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "警告")), written); },
        Qt::QueuedConnection);
}

// ---- Views and toolbar ----

int CWindowCommands::CtrlTogglebutton_MapSlaves(bool select)
{
    m_host.SetDispStatus(select ? 0 : 1);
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

void CWindowCommands::MapClicked()
{
    CtrlTogglebutton_MapSlaves(true);
}

void CWindowCommands::SlavesClicked()
{
    CtrlTogglebutton_MapSlaves(false);
    if (CModelInfo *registry = m_host.Registry())
        registry->ForceExecModelCmnInfoUpdateThread();
}

void CWindowCommands::PingClicked()
{
    PingSendDialog dialog(m_host.PingToolHost(), m_host.DialogParent());
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_host.Dialogs().Exec(&dialog);
}

void CWindowCommands::SnapClicked()
{
    // No network model flags a missing QVZ7 series yet: the check passes.
    if (!ConfirmSnapshotFunctionRunning())
        return;
    SnapshotSaveDialog dialog(m_host.DialogParent());
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (m_host.Dialogs().Exec(&dialog) == QDialog::Accepted && m_host.Snapshot())
        m_host.Snapshot()->NotifySnapShotSaveRequest(dialog.GetUpdateConnectState());
}

int CWindowCommands::GetToolInformation(StQvzFileVersionInfo &info)
{
    info.FileVersion = QStringLiteral("1.10.1.0");
    info.LegalCopyright = QStringLiteral("Copyright (C) Korvane");
    info.CompanyName = QStringLiteral("Korvane");
    info.FileDescription = QStringLiteral("Korvane Meshlook");
    info.Unnamed = QString();
    info.ProductName = QvzProductName();
    info.ProductVersion = QvzProductVersion();
    return 0;
}

void CWindowCommands::aboutMenuClicked()
{
    StQvzFileVersionInfo info;
    GetToolInformation(info);
    const QString text = QStringLiteral("<h2>%1 %2</h2> \n<p>%3.").arg(info.ProductName, info.ProductVersion,
                                                                       info.LegalCopyright);
    m_host.Dialogs().ShowAbout(m_host.DialogParent(), TrMain(QT_TRANSLATE_NOOP("QMainWindow", "バージョン情報")), text);
}

void CWindowCommands::UserGuideMenuClicked()
{
    const bool japanese = QLocale::system().language() == QLocale::Japanese;
    m_host.Dialogs().OpenUrl(QUrl(QLatin1String(japanese ? kUserGuideJapanese : kUserGuideEnglish), QUrl::TolerantMode));
}

void CWindowCommands::clickVlanIdSetting()
{
    // It deletes itself when it closes; a run answered without closing it (a test's) leaves it to go here.
    QPointer<CQVZVlanIdSetting> dialog = new CQVZVlanIdSetting(m_host.VlanRegistrationHost(), m_host.DialogParent());
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_host.Dialogs().Exec(dialog);
    if (dialog)
        dialog->deleteLater();
}

void CWindowCommands::ShowVlanIdSetting()
{
    CQVZVlanIdSetting::ShowOn(m_host.VlanRegistrationHost(), m_host.DialogParent());
}

void CWindowCommands::LegalMenuClicked()
{
    LegalDialog dialog(m_host.DialogParent());
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_host.Dialogs().Exec(&dialog);
}

void CWindowCommands::setIPAddressMenuClicked()
{
    // The system settings application of the original platform does not exist here,
    // and its action is never shown.
    qCDebug(lcApp).noquote() << QVZ_WHERE << "not offered on this system";
}
