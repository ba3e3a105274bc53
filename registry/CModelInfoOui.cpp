// The OUI maker list read from "oui.txt" next to the executable.

#include "CModelInfo.h"

#include "common/QvzConvert.h"
#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzUserFile.h"
#include "registry/LabelSettingFile.h"
#include "registry/OuiFile.h"

#include <QDir>
#include <QFile>
#include <QReadLocker>
#include <QWriteLocker>

#include <utility>

namespace {
// The maker's own OUIs, which always name the maker whatever the list says.
const char *const kOwnOuis[] = {"024b7c", "064b7c", "0a4b7c"};
} // namespace

quint32 CModelInfo::ReadOuiFile()
{
    // Only a regular file within the list's bound: a FIFO in its place would block the
    // reader for ever, a giant hold it for minutes.
    QFile file;
    const QvzUserFile list(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION) + QDir::separator()
                               + QStringLiteral("oui.txt"),
                           kMaxOuiFileBytes);
    if (list.open(file) != EQvzUserFileRead::kRead)
        return OuiFile::kErrOpen;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // A faulty line ends the reading; what came before it stays. The table read
    // replaces the one a previous reading left; a file that cannot be opened keeps it.
    SetOuiFileData(in);
    file.close();
    return 0;
}

quint32 CModelInfo::SetOuiFileData(QTextStream &in)
{
    // A file read again replaces what the last reading left, not adds to it.
    COuiInfo table;
    int skipped = 0;
    const quint32 code = OuiFile::Parse(in, &table, &skipped);
    if (skipped > 0)
        qCDebug(lcRegistry) << "OUI list:" << skipped << "lines longer than" << kMaxOuiLineChars
                            << "characters skipped";
    QHash<QByteArray, QString> index;
    const QList<COuiMakerInfo> entries = table.GetOuiMakerInfoList();
    for (const COuiMakerInfo &entry : entries) {
        if (!index.contains(entry.GetMacValue()))
            index.insert(entry.GetMacValue(), entry.GetMakerName());
    }
    QWriteLocker lock(&m_ouiLock);
    OuiInfo = std::move(table);
    m_ouiIndex = std::move(index);
    return code;
}

quint32 CModelInfo::SetOuiFileDataMakerInfo(const QString &line)
{
    QWriteLocker lock(&m_ouiLock);
    const int before = OuiInfo.GetOuiMakerInfoList().size();
    const quint32 code = OuiFile::ParseLine(line, &OuiInfo);
    const QList<COuiMakerInfo> entries = OuiInfo.GetOuiMakerInfoList();
    if (entries.size() > before && !m_ouiIndex.contains(entries.last().GetMacValue()))
        m_ouiIndex.insert(entries.last().GetMacValue(), entries.last().GetMakerName());
    return code;
}

int CModelInfo::CheckOuiFile(QTextStream &)
{
    return 0;
}

namespace {
// The maker of a MAC in an OUI index as GetOuiFileDataMaker answers it.
QString MakerIn(const QHash<QByteArray, QString> &index, const QByteArray &mac)
{
    if (!QVZCMN_IsEnableMacAddress(mac))
        return QStringLiteral("");
    const QByteArray oui = mac.left(3);
    const QByteArray hex = oui.toHex();
    for (const char *own : kOwnOuis) {
        if (hex == own)
            return QString::fromLatin1(LabelSettingFile::kOwnMaker);
    }
    return index.value(oui, QStringLiteral(""));
}
} // namespace

QString CModelInfo::GetOuiFileDataMaker(const QByteArray &mac) const
{
    QReadLocker lock(&m_ouiLock);
    return MakerIn(m_ouiIndex, mac);
}

LabelSettingFile::MakerLookup CModelInfo::MakerLookupCopy() const
{
    QHash<QByteArray, QString> index;
    {
        QReadLocker lock(&m_ouiLock);
        index = m_ouiIndex;
    }
    return [index](const QByteArray &mac) { return MakerIn(index, mac); };
}
