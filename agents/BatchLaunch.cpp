/*
 * Runs a batch's dialog modally and relays transfer counts to it. Launch publishes the dialog in
 * its kind's slot of m_open for the length of the run. The setters look at that slot, then emit a
 * signal whose queued connection brings the value to a Deliver slot, and Forward hands it to the
 * dialog found there on arrival. Single-agent firmware statuses skip the slots and go to the
 * settings dialog the host names.
 */
#include "BatchLaunch.h"

#include "AgentDialogShared.h"
#include "SlaveSettingDialog.h"

#include "views/QvzUserDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

namespace {

int Index(EQvzBatchKind kind)
{
    return static_cast<int>(kind);
}

// Looks the text up under the context the QT_TRANSLATE_NOOP marks in Launch use; with a different
// context the lookup would miss and the Japanese source text would be shown.
QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

} // namespace

CBatchLaunch::CBatchLaunch(IQvzBatchLaunchHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    // Queued is stated outright so that a post made on the GUI thread is also deferred to the
    // event loop instead of running the slot inside the caller.
    connect(this, &CBatchLaunch::maxReplyCountPosted, this, &CBatchLaunch::DeliverMaxReplyCount,
            Qt::QueuedConnection);
    connect(this, &CBatchLaunch::replyCountPosted, this, &CBatchLaunch::DeliverReplyCount, Qt::QueuedConnection);
    connect(this, &CBatchLaunch::firmwareStatusPosted, this, &CBatchLaunch::DeliverFirmwareStatus,
            Qt::QueuedConnection);
}

CBatchLaunch::~CBatchLaunch() = default;

QDialog *CBatchLaunch::OpenDialog(EQvzBatchKind kind) const
{
    return m_open[Index(kind)].load();
}

void CBatchLaunch::Launch(EQvzBatchKind kind)
{
    // Indexed by the operation's number, so the order must stay that of EQvzBatchKind.
    static const char *const titles[] = {
        QT_TRANSLATE_NOOP("QMainWindow", "ファームウェア更新"),
        QT_TRANSLATE_NOOP("QMainWindow", "CONFIGのインポート"),
        QT_TRANSLATE_NOOP("QMainWindow", "CONFIGのエクスポート"),
    };
    // Import and export share the CONFIG marks, so both ask for tab 2.
    const int tabKind = kind == EQvzBatchKind::FirmwareUpdate ? 1 : 2;
    QWidget *parent = m_host.LaunchParent();
    const QList<QByteArray> macs = m_host.CheckedAgentMacs(tabKind);
    if (macs.isEmpty()) {
        QvzUserDialogs().ShowMessageBox(parent, QMessageBox::NoIcon, TrMain(titles[Index(kind)]),
                                        TrMain(QT_TRANSLATE_NOOP("QMainWindow",
                                                                 "操作対象となるエージェントが選択されていません。")),
                                        QMessageBox::Ok);
        return;
    }
    // A batch runs inside its modal dialog; a second one of the same kind cannot start.
    if (m_open[Index(kind)].load())
        return;
    // The guarded pointer turns null if something else, such as the parent, destroys the dialog
    // during its nested event loop; the delete at the end then does nothing.
    QPointer<QDialog> dialog = m_host.CreateBatchDialog(kind, macs, parent);
    if (!dialog)
        return;
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Published before Exec, since the setters drop counts while the slot is null.
    m_open[Index(kind)].store(dialog.data());
    QvzUserDialogs().Exec(dialog);
    // Cleared before the dialog goes: a count still queued finds no dialog.
    m_open[Index(kind)].store(nullptr);
    delete dialog.data();
}

void CBatchLaunch::SetFwMaxReplyCount(int count)
{
    if (m_open[Index(EQvzBatchKind::FirmwareUpdate)].load())
        emit maxReplyCountPosted(Index(EQvzBatchKind::FirmwareUpdate), count);
}

void CBatchLaunch::SetFwReplyCount(int count, const unsigned char *mac)
{
    if (m_open[Index(EQvzBatchKind::FirmwareUpdate)].load())
        emit replyCountPosted(Index(EQvzBatchKind::FirmwareUpdate), count, QvzAgentMac(mac));
}

void CBatchLaunch::SetConfigMaxReplyCount(int count)
{
    if (m_open[Index(EQvzBatchKind::ConfigApply)].load())
        emit maxReplyCountPosted(Index(EQvzBatchKind::ConfigApply), count);
}

void CBatchLaunch::SetConfigReplyCount(int count)
{
    if (m_open[Index(EQvzBatchKind::ConfigApply)].load())
        emit replyCountPosted(Index(EQvzBatchKind::ConfigApply), count, QByteArray());
}

// Posts without looking for a dialog, so true does not mean a dialog received the status;
// DeliverFirmwareStatus drops it when none is shown.
bool CBatchLaunch::NotifyStatusFWUpdate(int transferredSize)
{
    emit firmwareStatusPosted(transferredSize);
    return true;
}

// Zero until a first count is forwarded. Launch does not reset it, so a finished run's value stays
// until the next one arrives.
int CBatchLaunch::LastMaxReplyCount(EQvzBatchKind kind) const
{
    return m_maxCount[Index(kind)].load();
}

int CBatchLaunch::LastReplyCount(EQvzBatchKind kind) const
{
    return m_count[Index(kind)].load();
}

bool CBatchLaunch::Forward(EQvzBatchKind kind, int count, const QByteArray &mac, bool maximum)
{
    QDialog *dialog = m_open[Index(kind)].load();
    // A null dialog casts to null, so a closed dialog and one that takes no progress both end in
    // false with the stored counts unchanged.
    auto *sink = dynamic_cast<IQvzBatchProgressSink *>(dialog);
    if (!sink)
        return false;
    if (maximum) {
        m_maxCount[Index(kind)].store(count);
        sink->SetMaxReplyCount(count);
    } else {
        m_count[Index(kind)].store(count);
        sink->SetReplyCount(count, mac);
    }
    return true;
}

void CBatchLaunch::DeliverMaxReplyCount(int kind, int count)
{
    // The kind crosses the signal as a plain int; 3 or a negative number would index outside the
    // three-element arrays.
    if (kind >= 0 && kind < 3)
        Forward(static_cast<EQvzBatchKind>(kind), count, QByteArray(), true);
}

void CBatchLaunch::DeliverReplyCount(int kind, int count, const QByteArray &mac)
{
    if (kind >= 0 && kind < 3)
        Forward(static_cast<EQvzBatchKind>(kind), count, mac, false);
}

void CBatchLaunch::DeliverFirmwareStatus(int transferredSize)
{
    if (SlaveSettingDialog *dialog = m_host.CurrentSettingDialog())
        emit dialog->NotifyStatusFWUpdate(transferredSize);
}
