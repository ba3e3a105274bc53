#include "QvzFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QVariant>

#include "CStringResorceCommon.h"
#include "QvzLog.h"
#include "QvzWholeFile.h"

QString QVZCMN_GetSpecialFolder(_KIND_SPECIAL_FOLDER kind)
{
    switch (kind) {
    case SPECIAL_FOLDER_APPLICATION:
        return QCoreApplication::applicationDirPath();
    case SPECIAL_FOLDER_DATA:
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    case SPECIAL_FOLDER_DOCUMENTS:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case SPECIAL_FOLDER_LOG:
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/log");
    case SPECIAL_FOLDER_RESULT:
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/result");
    }
    return QString();
}

static QString debugStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Our message handler writes the line as UTF-8 whatever the locale's 8-bit
// encoding is, so Japanese device names are never mangled.
void QVZCMN_OutputDebugString(const QString &text)
{
    qCDebug(lcCommon).noquote() << debugStamp() + QLatin1Char(' ') + text;
}

void QVZCMN_OutputDebugString(const QString &text, const QString &text2, int line)
{
    qCDebug(lcCommon).noquote() << debugStamp() + QLatin1Char(' ') + text + QLatin1Char(' ') + text2
            + QStringLiteral(" L:") + QString::number(line);
}

int SlavesWriteLogMsg(const QString &subfolder, const QString &file, const QString &text)
{
    const QString folder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QLatin1Char('/') + subfolder;
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return -1;

    // Every append carries its own byte-order mark: readers of these logs expect
    // one before each step's lines. The text is always UTF-8, never the locale's
    // encoding. All of it is appended or none: a record cut short is taken back.
    // (The separator comes from the trailing "/" of the subfolder argument.)
    QByteArray bytes("\xEF\xBB\xBF", 3);
    bytes += text.toUtf8();
    return QvzAppendWholeFile(folder + file, bytes) ? 0 : -1;
}

QString CreateLogMsgReason(EQvzRet code)
{
    const QByteArray number = QByteArray::number(static_cast<quint32>(code));
    return CStringResorceCommon::getMsgString(QVariant::fromValue(code), number);
}

QString CreateLogMsgReason(_eSwitchResult code)
{
    const QByteArray number = QByteArray::number(static_cast<int>(code));
    return CStringResorceCommon::getMsgString(QVariant::fromValue(code), number);
}

QString CreateLogMsgReason(_eGeneralError code)
{
    const QByteArray number = QByteArray::number(static_cast<int>(code));
    return CStringResorceCommon::getMsgString(QVariant::fromValue(code), number);
}

bool IsGetAll(int dispStatus, const QByteArray &mac)
{
    return dispStatus != 1 && !mac.isEmpty();
}
