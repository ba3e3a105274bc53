#pragma once
// What the batch firmware tests share: a host answering from plain fields (the agent
// list, the registry's revisions, the bulk judgement) and recording what the run
// asked of it, and synthetic firmware files built the way the maker's are laid out
// (signature, revision field, the scrambled start, the image directory).

#include "agents/FwHeaderCheck.h"
#include "agents/FwSelFileDialog.h"
#include "agents/IQvzBatchFwHost.h"

#include "common/QvzTransfer.h"
#include "views/QvzUserDialogs.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <functional>

class CFakeBatchFwHost : public IQvzBatchFwHost
{
public:
    QList<_SlavesInfo> agents;
    QHash<QByteArray, QString> revisions; // the registry's, by MAC
    IQvzNetworkController *facade = nullptr;
    std::atomic<int> bulk{1};             // the judgement for every agent, unless judge is set
    std::function<int(const QString &, const QByteArray &)> judge; // called on the worker's thread
    EModelNameType type = MODELNAME_JXQ4700_8G;
    SlavesFwupDialog *registered = nullptr;
    QStringList idle; // "hold" / "release", in order

    void GetSlavesInfoList(QString, unsigned, QList<_SlavesInfo> *out) override { *out = agents; }
    void SetThreadConditionChangeIdle(bool hold) override { idle.append(hold ? "hold" : "release"); }
    QString FirmwareRevision(const QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        return revisions.value(mac);
    }
    void SetSlavesFwupDialog(SlavesFwupDialog *dialog) override { registered = dialog; }
    void DeleteSlavesFwupDialog() override { registered = nullptr; }
    IQvzNetworkController *BatchFacade() override { return facade; }
    EModelNameType ModelNameType(const QByteArray &) override { return type; }
    int JudgeBulkTransfer(const QString &revision, const QByteArray &mac) override
    {
        return judge ? judge(revision, mac) : bulk.load();
    }
    void SetFirmwareRevision(const QByteArray &mac, const QString &revision) override
    {
        QMutexLocker lock(&m_lock);
        revisions.insert(mac, revision);
        stored.append(revision);
    }
    QStringList Stored() const
    {
        QMutexLocker lock(&m_lock);
        return stored;
    }

    // One agent of the list.
    _SlavesInfo &Add(const QByteArray &mac, const QString &route, const QString &model, const QString &name)
    {
        _SlavesInfo info;
        info.mac = mac;
        info.route = route;
        info.modelName = model;
        info.sysName = name;
        info.macText = QString::fromLatin1(mac.toHex(':'));
        agents.append(info);
        return agents.last();
    }

private:
    mutable QMutex m_lock;
    QStringList stored;
};

// Records the boxes and answers them, the file dialogs and the dialog runs, from queues.
class CBatchFwDialogs : public IQvzUserDialogs
{
public:
    QStringList boxes; // "title:text"
    QList<QMessageBox::StandardButton> boxDefaults; // the button Return presses, per box
    QList<QMessageBox::StandardButton> boxAnswers; // none queued: the first of Yes and OK offered
    QStringList fileAsks; // "open:folder"
    QStringList fileAnswers; // an empty one cancels
    std::function<int(QDialog *)> onExec;

    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               const QvzBoxButtonTexts &) override
    {
        boxes.append(title + QLatin1Char(':') + text);
        boxDefaults.append(defaultButton);
        if (!boxAnswers.isEmpty())
            return boxAnswers.takeFirst();
        return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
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
};

inline QByteArray FwTestMac(int n)
{
    return QByteArray::fromHex("02AB00000000").left(5) + char(n);
}

// A file of `length` bytes (a body that is not all one byte) with `bytes` put at `at`.
inline QByteArray FwTestFile(int length)
{
    QByteArray file(length, '\0');
    for (int i = 0; i < length; ++i)
        file[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return file;
}

inline void FwTestPut(QByteArray *file, int at, const QByteArray &bytes)
{
    if (file->size() < at + bytes.size())
        file->resize(at + bytes.size());
    file->replace(at, bytes.size(), bytes);
}

// Scrambles (or unscrambles: it is its own inverse) 256 bytes of the file from `at`.
inline void FwTestScramble(QByteArray *file, int at)
{
    libfwSalt(reinterpret_cast<unsigned char *>(file->data()) + at, 256);
}

// Four 16-bit big-endian numbers.
inline QByteArray FwTestBinaryRevision(int major, int minor, int patch, int build)
{
    QByteArray out;
    for (int v : {major, minor, patch, build})
        out.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
    return out;
}

// The 32-byte directory entry of an image.
inline QByteArray FwTestDirectoryEntry(quint32 kind, quint32 offset)
{
    QByteArray entry(32, '\0');
    for (int i = 0; i < 4; ++i) {
        entry[i] = char((kind >> (24 - 8 * i)) & 0xFF);
        entry[8 + i] = char((offset >> (24 - 8 * i)) & 0xFF);
    }
    return entry;
}

inline QByteArray FwTestBe32(quint32 value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (24 - 8 * i)) & 0xFF));
    return out;
}

// A classic-transfer file of the model type `type` (no directory) with a binary or
// ASCII revision where the catalogue puts it, scrambled where the model's are.
inline QByteArray FwTestImage(EModelNameType type, const QByteArray &revisionField, int length = 4096)
{
    const StQvzFwFileParams params = QvzFwFileParams(type);
    QByteArray file = FwTestFile(qMax(length, params.revisionAt + 8));
    const int span = params.signatureEnd - params.signatureStart + 1;
    FwTestPut(&file, params.signatureStart, params.signature.toUtf8().leftJustified(span, '\0', true));
    FwTestPut(&file, params.revisionAt, revisionField);
    const bool jxq4700 = type >= MODELNAME_JXQ4700_8G && type <= MODELNAME_JXQ4700_8POE;
    if (params.scramble && !jxq4700)
        FwTestScramble(&file, type == MODELNAME_JXQ4610_16G ? params.signatureStart : 0);
    return file;
}

// Presses the file button of the model's row (the next queued answer is chosen) and
// waits until the worker's check of the file is back: true when it came back.
inline bool FwChooseFor(FwSelFileDialog *dialog, const QString &model)
{
    QPushButton *button = nullptr;
    // A row's widgets are made again once a file is taken: the newest button is the row's.
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>(QStringLiteral("FwFileSelBtn"))) {
        if (candidate->accessibleName() == model)
            button = candidate;
    }
    if (!button)
        return false;
    button->click();
    return QTest::qWaitFor([dialog] { return !dialog->Reading(); }, 30000);
}

// The same for every model's row, in the table's order.
inline bool FwChooseEveryRow(FwSelFileDialog *dialog)
{
    QStringList models;
    for (const _FwFileSelInfo &row : dialog->Rows())
        models.append(row.modelName);
    for (const QString &model : qAsConst(models)) {
        if (!FwChooseFor(dialog, model))
            return false;
    }
    return true;
}
