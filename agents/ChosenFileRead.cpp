/*
 * Opens and reads a user-chosen file within a size bound, and words the refusal when it cannot be
 * used. QvzSendChosenFileRead runs QvzReadChosenFile on the sender's worker, which opens through
 * QvzOpenChosenFile and then takes the bytes. The outcome and bytes return through shared state to
 * the callback, whose owner can pass a refusal to QvzShowChosenFileRefused.
 */
#include "ChosenFileRead.h"

#include "AgentDialogShared.h"

#include "common/QvzFileLimits.h"
#include "common/QvzRequestSender.h"
#include "common/QvzUserFile.h"
#include "views/QvzUserDialogs.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>

#include <sys/stat.h>

static_assert(kMaxFirmwareFileBytes <= kQvzAgentFileMax && kMaxConfigFileBytes <= kQvzAgentFileMax,
              "a chosen file within its bound fits the one byte array it is sent from");

namespace {

// Atomic because it may be set on one thread while a worker is about to open a file.
std::atomic<QvzChosenFileHook> g_hook{nullptr};

// Must equal the context in the QT_TRANSLATE_NOOP marks below, or the translations are not found.
const char kContext[] = "ChosenFile";

} // namespace

void QvzSetChosenFileHook(QvzChosenFileHook hook)
{
    g_hook.store(hook);
}

EQvzChosenFile QvzOpenChosenFile(const QString &path, qint64 maxBytes, QFile &file)
{
    // Loaded once, so the pointer tested is the one called even if the hook is changed in between.
    if (const QvzChosenFileHook hook = g_hook.load())
        hook(path);
    switch (QvzUserFile(path, maxBytes).open(file)) {
    case EQvzUserFileRead::kRead:
        return EQvzChosenFile::kTaken;
    case EQvzUserFileRead::kTooLarge:
        qCDebug(lcAgentDialogs).noquote() << path << "is larger than a transfer can carry";
        return EQvzChosenFile::kTooLarge;
    case EQvzUserFileRead::kAbsent:
        return EQvzChosenFile::kUnreadable;
    case EQvzUserFileRead::kUnreadable:
        break;
    }
    // Only for the word the user is given: the face refused it before reading a byte.
    struct stat st {};
    // stat examines the path without opening it, so a FIFO cannot hold it up waiting for a writer.
    // A FIFO or folder gives kNotAFile; a regular file that could not be opened, or a failing
    // stat, falls through to kUnreadable.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return EQvzChosenFile::kNotAFile;
    return EQvzChosenFile::kUnreadable;
}

// bytes must not be null. It is cleared first and filled only at the end, so a failed read never
// leaves part of a file in it. An empty file counts as taken, with no bytes.
EQvzChosenFile QvzReadChosenFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    bytes->clear();
    QFile file;
    const EQvzChosenFile opened = QvzOpenChosenFile(path, maxBytes, file);
    if (opened != EQvzChosenFile::kTaken)
        return opened;
    // Exactly the length it had when opened: one that shrinks or fails meanwhile is
    // not read whole.
    const qint64 size = file.size();
    QByteArray taken = file.read(size);
    // If the file had 1000 bytes when measured and 600 arrive, it is refused. One that grows
    // meanwhile passes with its first 1000 bytes, as read asks for no more.
    if (taken.size() != size || file.error() != QFileDevice::NoError) {
        qCDebug(lcAgentDialogs).noquote() << path << "cannot be read whole:" << file.errorString();
        return EQvzChosenFile::kUnreadable;
    }
    *bytes = taken;
    return EQvzChosenFile::kTaken;
}

void QvzShowChosenFileRefused(QWidget *parent, const QString &title, EQvzChosenFile outcome, EQvzChosenKind kind)
{
    const bool firmware = kind == EQvzChosenKind::kFirmware;
    const char *text = nullptr;
    // Each outcome either returns or sets text, so the translation below is not handed a null
    // pointer.
    switch (outcome) {
    case EQvzChosenFile::kTaken:
        return;
    case EQvzChosenFile::kNotAFile:
        text = firmware ? QT_TRANSLATE_NOOP("ChosenFile", "選択したものは通常のファイルではないため、ファームウェアファイルとして使用できません。")
                        : QT_TRANSLATE_NOOP("ChosenFile", "選択したものは通常のファイルではないため、CONFIGファイルとして使用できません。");
        break;
    case EQvzChosenFile::kUnreadable:
        text = firmware ? QT_TRANSLATE_NOOP("ChosenFile", "選択したファイルを読み込めないため、ファームウェアファイルとして使用できません。")
                        : QT_TRANSLATE_NOOP("ChosenFile", "選択したファイルを読み込めないため、CONFIGファイルとして使用できません。");
        break;
    case EQvzChosenFile::kTooLarge:
        text = firmware ? QT_TRANSLATE_NOOP("ChosenFile", "選択したファイルはサイズが大きすぎるため、ファームウェアファイルとして使用できません。")
                        : QT_TRANSLATE_NOOP("ChosenFile", "選択したファイルはサイズが大きすぎるため、CONFIGファイルとして使用できません。");
        break;
    }
    QvzUserDialogs().ShowMessageBox(parent, QMessageBox::Warning, title, QCoreApplication::translate(kContext, text),
                                    QMessageBox::Ok);
}

void QvzSendChosenFileRead(CQvzRequestSender &sender, const QString &path, qint64 maxBytes,
                           std::function<void(EQvzChosenFile, const QByteArray &)> read)
{
    // Both closures share ownership of the results, so these outlive this function's return and
    // are freed with the last closure, even if the reply is never delivered.
    auto data = std::make_shared<QByteArray>();
    auto outcome = std::make_shared<EQvzChosenFile>(EQvzChosenFile::kUnreadable);
    sender.Send(
        [path, maxBytes, data, outcome] {
            *outcome = QvzReadChosenFile(path, maxBytes, data.get());
            // The outcome travels in the shared state; this code is a constant that the reply
            // ignores.
            return quint32(0);
        },
        [read = std::move(read), data, outcome](quint32) { read(*outcome, *data); });
}
