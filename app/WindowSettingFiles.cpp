#include "WindowSettingFiles.h"

#include "common/QvzFileLimits.h"
#include "common/QvzIniStore.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzUserFile.h"
#include "network/SnapshotFileFormat.h"
#include "registry/LabelSettingFile.h"
#include "registry/RegisteredVlanBounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <limits>

#include <sys/stat.h>

int ReadVlanSettingFile(const QString &path, QList<vlanData_t> &list)
{
    list.clear();
    list.append({1, 1, QStringLiteral("default"), 0});
    // A FIFO or a device would block the INI reader for ever, at start, and one of a
    // size no VLAN list has would hold it for minutes: only a regular file within the
    // bound is read, and nothing is written.
    QvzIniStore ini(path, StQvzIniBounds{kMaxSettingIniFileBytes, kMaxSettingIniReadBytes, 0});
    if (ini.load(QvzIniStore::ELoad::kReadOnly) < 0) {
        qCWarning(lcApp) << "VLAN list file is not a regular file of a VLAN list's size, not read:" << path;
        return -1;
    }
    ini.beginGroup(QStringLiteral("VLAN_LIST"));
    const QString end = QStringLiteral("NoVlanId");
    for (int n = 2; n <= 33; ++n) {
        const QString key = QStringLiteral("VLAN%1").arg(n);
        const QVariant raw = ini.value(key, end);
        // A value holding commas comes back from the INI reader as a list of its fields:
        // a list of strings, or of variants when a field starts with '@' (a name "@home").
        const bool fields = raw.type() == QVariant::StringList || raw.type() == QVariant::List;
        const QString text = fields ? raw.toStringList().join(QLatin1Char(',')) : raw.toString();
        if (text == end)
            break;
        int c = text.indexOf(QLatin1Char(','));
        const QString idText = c < 0 ? text : text.left(c);
        QString rest = c < 0 ? text : text.mid(c + 1);
        c = rest.indexOf(QLatin1Char(','));
        const QString name = c < 0 ? rest : rest.left(c);
        rest = c < 0 ? rest : rest.mid(c + 1);
        c = rest.indexOf(QLatin1Char(','));
        const QString numberText = c < 0 ? rest : rest.left(c);
        const vlanData_t entry{numberText.toInt(), idText.toInt(), name, 0};
        // Not a number reads as 0, which is out of range too.
        if (entry.vlanId < kVlanIdFirst || entry.vlanId > kVlanIdLast || entry.registNum < kVlanRegistNumFirst
            || entry.registNum > kVlanRegistNumLast) {
            qCWarning(lcApp) << "VLAN list file: row" << key << "out of range, left out:" << entry.vlanId
                             << entry.registNum;
            continue;
        }
        list.append(entry);
    }
    ini.endGroup();
    vlanListSortByRegistNum(list);
    return 0;
}

void vlanListSortByRegistNum(QList<vlanData_t> &list)
{
    for (int p = 0; p + 1 < list.size(); ++p) {
        int smallest = p;
        for (int i = p + 1; i < list.size(); ++i) {
            if (list.at(i).registNum < list.at(smallest).registNum)
                smallest = i;
        }
        if (smallest != p)
            list.swapItemsAt(p, smallest);
    }
}

void EnsureDefaultVlan(QList<vlanData_t> &list)
{
    for (const vlanData_t &entry : list) {
        if (entry.vlanId == 1 && entry.vlanName == QLatin1String("default"))
            return;
    }
    list.append({1, 1, QStringLiteral("default"), 0});
    vlanListSortByRegistNum(list);
}

int ReplaceFileWithCopy(const QString &source, const QString &destination, qint64 maxBytes, StQvzSaveResult *result)
{
    const QFileInfo from(source);
    const QFileInfo to(destination);
    if (!from.isFile())
        return -1;
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return 0;
    // (Checked again as it is opened: a FIFO put there since would block the copy.)
    const qint64 bound = maxBytes >= 0 ? maxBytes : std::numeric_limits<qint64>::max();
    QFile in;
    switch (QvzUserFile(source, bound).open(in)) {
    case EQvzUserFileRead::kRead:
        break;
    case EQvzUserFileRead::kTooLarge:
        qCWarning(lcApp).noquote() << source << "is larger than such a file can be:" << from.size() << "bytes";
        return -1;
    default:
        return -1;
    }
    // The source's permissions, writable by its owner and by no one else.
    int mode = -1;
    struct stat st {};
    if (::fstat(in.handle(), &st) == 0)
        mode = static_cast<int>((st.st_mode | S_IWUSR) & ~static_cast<mode_t>(S_IWGRP | S_IWOTH) & 0777);
    // Staged beside the destination and renamed over it only when every byte is there,
    // and never more than the bound: a source that grows while it is copied is refused.
    const StQvzSaveResult saved = QvzUserFile(destination, bound).saveCopyOf(in, mode);
    if (result)
        *result = saved;
    return saved ? 0 : -1;
}

bool IsSnapshotFileToTake(const QString &path)
{
    // Opened and bounded as the snapshot store opens its own file; nothing is kept.
    QFile file;
    if (QvzUserFile(path, kMaxSnapshotFileBytes).open(file, QIODevice::ReadOnly | QIODevice::Text)
        != EQvzUserFileRead::kRead)
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    if (QvzSnapshotFile::CheckHead(in) != 0)
        return false;
    QvzSnapshotFile::StData data;
    const quint32 code = QvzSnapshotFile::ReadData(in, &data);
    return code != QvzSnapshotFile::kFormat && code != QvzSnapshotFile::kOpen;
}

bool IsLabelFileToTake(const QString &path)
{
    const quint32 code = LabelSettingFile::CheckFile(path);
    return code != LabelSettingFile::kErrOpen && code != LabelSettingFile::kErrFormat;
}

int ReplaceSnapshotFileWithCopy(const QString &source, const QString &destination, StQvzSaveResult *result)
{
    if (!IsSnapshotFileToTake(source)) {
        qCWarning(lcApp).noquote() << source << "is not a snapshot file the program can read; the stored one is kept";
        return -1;
    }
    return ReplaceFileWithCopy(source, destination, kMaxSnapshotFileBytes, result);
}

int ReplaceLabelFileWithCopy(const QString &source, const QString &destination, StQvzSaveResult *result)
{
    if (!IsLabelFileToTake(source)) {
        qCWarning(lcApp).noquote() << source
                                   << "is not a label-setting file the program can read; the stored one is kept";
        return -1;
    }
    return ReplaceFileWithCopy(source, destination, kMaxLabelFileBytes, result);
}

int RemoveSnapshotFileAt(const QString &path, const QString &keepCopyAs)
{
    if (!QFileInfo::exists(path))
        return QVZ_ERR_NOTEXIST;
    if (!keepCopyAs.isEmpty() && ReplaceFileWithCopy(path, keepCopyAs) != 0)
        qCWarning(lcApp).noquote() << "cannot keep a copy of" << path;
    if (!QFile::remove(path)) {
        qCWarning(lcApp).noquote() << "cannot remove" << path;
        return -1;
    }
    return 0;
}
