/*
 * Lets a test drive the agent dialogs with no main window and nobody at the screen. A test sets
 * the public fields, runs a dialog, then compares the log and the recorded boxes with what it
 * expects. Changes to the label and comment are written back to the fields the getters read, so a
 * dialog opened later sees what an earlier one stored. The two classes keep separate records, so
 * the order between a host call and a message box can't be read from them.
 */
#pragma once
// What the per-agent dialog tests share: a host answering from plain fields and
// recording what the dialogs asked and announced, and a dialog service recording
// the boxes and answering the file dialogs and dialog runs from queues.

#include "agents/IQvzAgentDialogsHost.h"
#include "catalog/QvzTransferJudge.h"
#include "registry/CModelInfo.h"
#include "views/QvzUserDialogs.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>

// Stands for a single agent: the MAC is ignored, except that a label change passes it on to the
// registry. The registry is borrowed, never deleted here, and must outlive its use by the dialogs.
class CFakeAgentDialogsHost : public IQvzAgentDialogsHost
{
public:
    QString treeLabel = QStringLiteral("Agent-A");
    QString revision = QStringLiteral("Rev.9.00.00");
    QString systemName = QStringLiteral("switch-a");
    // Answers ModelNameType and also feeds the bulk judgement, so changing it changes both.
    EModelNameType registryType = static_cast<EModelNameType>(17);
    QString label = QStringLiteral("Rack 1");
    QString comment = QStringLiteral("upstairs");
    QString registryIp = QStringLiteral("192.168.0.10");
    // Returned by RunSystemNameDialog, which leaves `systemName` and `treeLabel` as they were.
    QString sysNameAnswer = QStringLiteral("renamed");
    // What the dialogs asked and announced, in order.
    QStringList log;
    // A registry the label changes also go to (its file saved as the window's is), or none.
    CModelInfo *registry = nullptr;

    QString TreeLabel(const QByteArray &) override { return treeLabel; }
    QString FirmwareRevision(const QByteArray &) override { return revision; }
    QString SystemName(const QByteArray &) override { return systemName; }
    EModelNameType ModelNameType(const QByteArray &) override { return registryType; }
    int JudgeBulkTransfer(const QString &rev, const QByteArray &) override
    {
        // Runs the program's real judgement on the revision the caller passes, not on the
        // `revision` field.
        return QVZCMN_JdgBulkTranOfModel(rev, registryType);
    }
    QString ModelLabel(const QByteArray &) override { return label; }
    void ChangeModelLabel(const QByteArray &mac, const QString &text, const StLabelSaveTell &tell) override
    {
        log.append(QStringLiteral("label:") + text);
        label = text;
        // An empty label falls back to the system name: "" gives "switch-a", "Rack 2" gives "Rack
        // 2". Until the first change the tree label is "Agent-A", unrelated to `label`. Without a
        // registry, `tell` is not used at all.
        treeLabel = text.isEmpty() ? systemName : text;
        // A real registry, when given, keeps the label and saves its file as the window's does.
        if (registry)
            registry->ChangeModelLabel(mac, text, tell);
    }
    QString ModelComment(const QByteArray &) override { return comment; }
    void ChangeModelComment(const QByteArray &, const QString &text) override
    {
        log.append(QStringLiteral("comment:") + text);
        comment = text;
    }
    void SetModelDataIpAddr(const QByteArray &, const QString &ip) override
    {
        log.append(QStringLiteral("ip:") + ip);
        registryIp = ip;
    }
    void UpdateRequestModelDetailInfo() override { log.append(QStringLiteral("detailRequest")); }
    void ChangeConfigApplyInfo(const QByteArray &, const QString &time, const QString &file) override
    {
        // Both values go in with one arg() call, so a file name containing "%1" or "%2" is logged
        // as it is.
        log.append(QStringLiteral("config:%1|%2").arg(time, file));
    }
    void EmitDetailDevInfoUpdate() override { log.append(QStringLiteral("NotifyDetailDevInfoUpdate")); }
    void EmitNetworkStateUpdate() override { log.append(QStringLiteral("NotifyNetworkStateUpdate")); }
    void EmitNotifyMessageDispRequest() override { log.append(QStringLiteral("NotifyNotifyMessageDispRequest")); }
    void EmitHistoryMessageDispRequest() override { log.append(QStringLiteral("NotifyHistoryMessageDispRequest")); }
    void EmitIpAddrSettingChange(const QByteArray &, const QString &ip) override
    {
        // A null address compares equal to an empty one in Qt, so it is marked: QString() logs
        // "NotifyIpAddrSettingChange:(null)", while "" logs nothing after the colon.
        log.append(QStringLiteral("NotifyIpAddrSettingChange:%1%2").arg(ip, ip.isNull() ? QStringLiteral("(null)") : QString()));
    }
    QString RunSystemNameDialog(QWidget *, const QByteArray &) override
    {
        log.append(QStringLiteral("sysNameDialog"));
        return sysNameAnswer;
    }
};

// No real box or file dialog opens. About boxes and opened URLs are swallowed without a record, so
// a test can't check for them here.
class CAnsweringDialogs : public IQvzUserDialogs
{
public:
    QStringList boxes; // "title:text"
    QStringList fileAsks; // "open|save|folder:folder"
    // One queue serves the open, save and folder dialogs in the order they are asked. With
    // "a.conf" and "b.conf" queued, an open gets the first, a following save the second, and a
    // third ask gets a null string, as if cancelled.
    QStringList fileAnswers;
    // Receives the dialog in place of a real run, so a test can work its widgets and choose the
    // result. Left unset, each run is answered Rejected.
    std::function<int(QDialog *)> onExec;

    // Answers Ok whatever buttons were offered, so a Yes/No question gets an answer that is
    // neither.
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        boxes.append(title + QLatin1Char(':') + text);
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &folder, const QString &) override
    {
        fileAsks.append(QStringLiteral("open:") + folder);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString GetSaveFileName(QWidget *, const QString &, const QString &folder, const QString &) override
    {
        fileAsks.append(QStringLiteral("save:") + folder);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    int Exec(QDialog *dialog) override { return onExec ? onExec(dialog) : QDialog::Rejected; }
    void OpenUrl(const QUrl &) override {}
    QString GetExistingDirectory(QWidget *, const QString &, const QString &folder) override
    {
        fileAsks.append(QStringLiteral("folder:") + folder);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};
