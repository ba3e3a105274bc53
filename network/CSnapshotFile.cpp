// The two ends of "snapshot.nms": the reader fills the store and tells the registry
// the model types and system names; the writer writes the file whole through
// QvzUserFile, so a crash, a kill or a full disk during a save leaves the old file or
// the new one, and a save of more than its reader takes is refused.

#include "CSnapshot.h"

#include "CNetworkManager.h"
#include "QvzPortText.h"
#include "SnapshotFileFormat.h"

#include "common/QvzConvert.h"
#include "common/QvzFileLimits.h"
#include "common/QvzLog.h"
#include "common/QvzUserFile.h"
#include "registry/CModelInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QBuffer>

#include <algorithm>
#include <cerrno>

namespace {

bool MacLess(const QByteArray &a, const QByteArray &b)
{
    // Byte by byte as unsigned values; a shorter MAC before a longer one it begins.
    return a < b;
}

template <typename Record>
bool PlaceLess(const Record &a, const Record &b)
{
    if (a.GetParentMacAddr() != b.GetParentMacAddr())
        return MacLess(a.GetParentMacAddr(), b.GetParentMacAddr());
    return a.GetPortNum() < b.GetPortNum();
}

// A switch's or a user's text as one field value: it can add no line, section or field.
QString FieldText(const QString &text)
{
    return QVZCMN_ChangeCtrlcodeString(text);
}

// The most rows one section of the file as written holds (each section is written
// once, and no row begins with '[').
int MostSectionRows(const QByteArray &bytes)
{
    int most = 0;
    int rows = 0;
    int from = 0;
    while (from < bytes.size()) {
        int end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        if (end > from) {
            if (bytes.at(from) == '[')
                rows = 0;
            else
                most = qMax(most, ++rows);
        }
        from = end + 1;
    }
    return most;
}

} // namespace

// ---- Reading ----

int CSnapshot::CheckSnapshotFileSection(const QString &line)
{
    return QvzSnapshotFile::CheckSection(line);
}

bool CSnapshot::CheckSnapshotFileTypeLabel(const QString &line)
{
    return QvzSnapshotFile::CheckTypeLabel(line);
}

bool CSnapshot::CheckSnapshotFileVersionLabel(const QString &line)
{
    return QvzSnapshotFile::CheckVersionLabel(line);
}

quint32 CSnapshot::CheckSnapshotFile(QTextStream &in)
{
    return QvzSnapshotFile::CheckHead(in);
}

quint32 CSnapshot::SetSnapshotFileData(QTextStream &in)
{
    StFileRead read;
    read.code = QvzSnapshotFile::ReadData(in, &read.data);
    read.parsed = true;
    ApplyRead(read, false);
    return read.code;
}

void CSnapshot::ApplyRead(const StFileRead &read, bool initLabels)
{
    if (read.absent) {
        // No file, no snapshot.
        QMutexLocker snapLock(&m_snapMutex);
        QMutexLocker commentLock(&m_commentMutex);
        SnapConnectInfoList.clear();
        ModelCommentInfoList.clear();
        m_commentMacs.clear();
        m_commentMacValuesValid = false;
        return;
    }
    if (!read.parsed)
        return;
    const QvzSnapshotFile::StData &data = read.data;
    if (data.tooLarge) {
        // Refused whole: nothing of it reaches the store or the registry.
        qCDebug(lcNetwork, "[CSnapshot] the snapshot file holds more than %d rows of a kind; refused, the snapshot "
                           "in memory is kept",
                kMaxSnapshotRows);
        return;
    }
    {
        QMutexLocker snapLock(&m_snapMutex);
        QMutexLocker commentLock(&m_commentMutex);
        SnapConnectInfoList = data.connections;
        ModelCommentInfoList = data.comments;
        m_commentMacs = data.commentMacs;
        m_commentMacValuesValid = false;
    }
    // The registry learns the devices after the store's lists are free again.
    CModelInfo *registry = Registry();
    if (!registry)
        return;
    for (const CSnapConnectInfo &entry : qAsConst(data.connections))
        registry->SetModelDataInfoList(entry.GetParentMacAddr(), entry.GetPortNum(), entry.GetMacAddr());
    for (const QvzSnapshotFile::StModelType &type : qAsConst(data.modelTypes)) {
        if (!type.colorModelName.isNull())
            registry->SetModelDataColorModelName(type.mac, type.colorModelName);
        registry->SetModelDataModelName(type.mac, type.modelName);
        if (registry->GetModelType(type.mac) == MODELTYPE_DANTE)
            registry->SetDanteDeviceName(type.mac, type.modelName);
    }
    for (const QvzSnapshotFile::StSystemName &name : qAsConst(data.systemNames))
        registry->SetModelDataSystemName(name.mac, name.systemName);
    if (initLabels && read.code == 0)
        registry->InitLabelSettingData();
}

quint32 CSnapshot::ReadSnapshotFile()
{
    const StFileRead read = ReadFileAt(SnapshotFilePath());
    // Read whole, or not there: the store holds all the file holds. Otherwise the file
    // holds lines, or a whole snapshot, that the store does not.
    m_fileState->unheld = read.code != 0 && read.code != QvzSnapshotFile::kNone;
    ApplyRead(read, true);
    return read.code;
}

bool CSnapshot::HoldsSnapshot()
{
    {
        QMutexLocker lock(&m_snapMutex);
        if (!SnapConnectInfoList.isEmpty())
            return true;
    }
    QMutexLocker lock(&m_commentMutex);
    return !ModelCommentInfoList.isEmpty();
}

quint32 CSnapshot::ReloadSnapshotFile()
{
    const quint32 code = ReadSnapshotFile();
    // The store goes on with what it had, which a restart would not find in the file:
    // the file is kept aside and the store's snapshot written in its place.
    if ((code == QvzSnapshotFile::kOpen || code == QvzSnapshotFile::kFormat) && HoldsSnapshot()) {
        m_writeDue = true;
        EndReplace(false);
    }
    return code;
}

CSnapshot::StFileRead CSnapshot::ReadFileAt(const QString &path)
{
    // Only a regular file within a snapshot's bound is read: a FIFO in its place would
    // block the reader for ever, and one larger than the system could write is no
    // snapshot of ours. A file that cannot be read as a whole leaves the snapshot in
    // memory as it was.
    StFileRead read;
    QFile file;
    switch (QvzUserFile(path, kMaxSnapshotFileBytes).open(file, QIODevice::ReadOnly | QIODevice::Text)) {
    case EQvzUserFileRead::kAbsent:
        read.absent = true;
        read.code = QvzSnapshotFile::kNone;
        return read;
    case EQvzUserFileRead::kUnreadable:
        qCDebug(lcNetwork, "[CSnapshot] %s cannot be opened; the snapshot in memory is kept", qPrintable(path));
        read.code = QvzSnapshotFile::kOpen;
        return read;
    case EQvzUserFileRead::kTooLarge:
        qCDebug(lcNetwork, "[CSnapshot] %s is %lld bytes, more than a snapshot can be; refused, the snapshot in memory "
                           "is kept",
                qPrintable(path), static_cast<long long>(QFileInfo(path).size()));
        read.code = QvzSnapshotFile::kFormat;
        return read;
    case EQvzUserFileRead::kRead:
        break;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    read.code = QvzSnapshotFile::CheckHead(in);
    if (read.code != 0) {
        qCDebug(lcNetwork, "[CSnapshot] %s has no snapshot head; the snapshot in memory is kept",
                qPrintable(file.fileName()));
        return read;
    }
    read.code = QvzSnapshotFile::ReadData(in, &read.data);
    read.parsed = true;
    return read;
}

// ---- Writing ----

quint32 CSnapshot::SaveSnapshotFile(ESnapBaseData base, StQvzSaveResult *result)
{
    const StQvzSaveResult written = WriteFileAt(SnapshotFilePath(), SnapshotFileBytes(base), *m_fileState);
    if (result)
        *result = written;
    return written ? 0 : QvzSnapshotFile::kNone;
}

QByteArray CSnapshot::SnapshotFileBytes(ESnapBaseData base)
{
    // The text is made in memory: a QTextStream on the file would not show a write
    // that the disk cut short. Only the whole-file write counts the bytes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream out(&buffer);
    out.setCodec("UTF-8");
    out.setGenerateByteOrderMark(true);
    SaveSnapshotFileFormatSection(out);
    SaveSnapshotFileConnectionSection(out, base);
    SaveSnapshotFileCommentSection(out);
    SaveSnapshotFileModelTypeSection(out);
    SaveSnapshotFileSystemNameSection(out);
    out.flush();
    return bytes;
}

StQvzSaveResult CSnapshot::WriteFileAt(const QString &path, const QByteArray &bytes, StFileState &state)
{
    // What the file holds beyond the store is kept before anything replaces it; if it
    // cannot be, the file stays as it is.
    const QvzUserFile snapshot(path, kMaxSnapshotFileBytes);
    if (state.unheld && !snapshot.keepAsBad()) {
        const int error = errno;
        qCDebug(lcNetwork, "[CSnapshot] %s cannot be kept aside; it is not written over", qPrintable(path));
        // The copy beside it is what the folder or the disk refused.
        return StQvzSaveResult::FromErrno(path, error, QStringLiteral("the file there cannot be kept as .bad first"));
    }
    // Its reader refuses a section of more rows than a snapshot can hold: such a file
    // is not written, and the one there stays.
    const int rows = MostSectionRows(bytes);
    if (rows > kMaxSnapshotRows) {
        qCDebug(lcNetwork, "[CSnapshot] %s not saved: a section would hold more than %d rows, more than its reader "
                           "takes",
                qPrintable(path), kMaxSnapshotRows);
        StQvzSaveResult refused;
        refused.fault = EQvzSaveFault::kTooManyRows;
        refused.path = path;
        refused.size = rows;
        refused.bound = kMaxSnapshotRows;
        return refused;
    }
    QString error;
    const StQvzSaveResult outcome = snapshot.saveWhole(bytes, &error);
    if (!outcome) {
        qCDebug(lcNetwork, "[CSnapshot] %s could not be saved: %s", qPrintable(path), qPrintable(error));
        return outcome;
    }
    state.unheld = false;
    return outcome;
}

int CSnapshot::SaveSnapshotFileFormatSection(QTextStream &out)
{
    out << "[FORMAT]\n";
    out << "TYPE" << " = " << "NETWORK_SNAPSHOT_KT" << "\n";
    out << "VERSION" << " = " << "1.1" << "\n";
    out << "\n";
    return 0;
}

int CSnapshot::SaveSnapshotFileConnectionSection(QTextStream &out, ESnapBaseData base)
{
    CModelInfo *registry = Registry();
    // A line is written only when its reader would take it back.
    auto line = [&](const QByteArray &parent, quint32 port, const QByteArray &mac) {
        if (parent.size() != 6 || mac.size() != 6 || port == 0)
            return;
        out << QVZCMN_ConvertMacAddr(parent) << "_" << QVZCMN_PortNumToStr(registry, parent, port) << " = "
            << QVZCMN_ConvertMacAddr(mac) << "\n";
    };
    out << "[CONNECTION]\n";
    if (base == ESnapBaseData::StoredSnapshot) {
        QList<CSnapConnectInfo> entries = GetSnapConnectInfoList();
        std::stable_sort(entries.begin(), entries.end(), PlaceLess<CSnapConnectInfo>);
        const QByteArray own = OwnMac();
        for (const CSnapConnectInfo &entry : qAsConst(entries)) {
            if (!own.isEmpty() && entry.GetMacAddr() == own)
                continue;
            line(entry.GetParentMacAddr(), entry.GetPortNum(), entry.GetMacAddr());
        }
    } else if (base == ESnapBaseData::CurrentNetwork || base == ESnapBaseData::UpdatedNetwork) {
        QList<CConnectInfo> links;
        QList<CTermConnectInfo> terminals;
        if (base == ESnapBaseData::CurrentNetwork) {
            if (m_network) {
                m_network->GetConnectInfoList(links);
                m_network->GetTermConnectInfoList(terminals);
            }
        } else if (m_saveThread) {
            m_saveThread->GetUpdateConnectInfoList(links);
            m_saveThread->GetUpdateTermConnectInfoList(terminals);
            for (CTermConnectInfo &terminal : terminals)
                terminal.SetRecognitionCnt(1);
        }
        std::stable_sort(links.begin(), links.end(), PlaceLess<CConnectInfo>);
        std::stable_sort(terminals.begin(), terminals.end(), PlaceLess<CTermConnectInfo>);
        CheckConnectEnable(&links, &terminals);
        for (const CConnectInfo &link : qAsConst(links))
            line(link.GetParentMacAddr(), link.GetPortNum(), link.GetMacAddr());
        for (const CTermConnectInfo &terminal : qAsConst(terminals)) {
            if (terminal.GetRecognitionCnt() == 0)
                continue;
            if (registry && registry->GetModelType(terminal.GetParentMacAddr()) == MODELTYPE_ACCESS_POINT)
                continue;
            line(terminal.GetParentMacAddr(), terminal.GetPortNum(), terminal.GetMacAddr());
        }
    }
    out << "\n";
    return 0;
}

int CSnapshot::SaveSnapshotFileCommentSection(QTextStream &out)
{
    QMutexLocker lock(&m_commentMutex);
    out << "[COMMENT]\n";
    std::stable_sort(ModelCommentInfoList.begin(), ModelCommentInfoList.end(),
                     [](const CModelCommentInfo &a, const CModelCommentInfo &b) {
                         return MacLess(a.GetMacAddr(), b.GetMacAddr());
                     });
    for (const CModelCommentInfo &record : qAsConst(ModelCommentInfoList)) {
        // Its reader refuses a comment longer than this, and the line with it.
        if (record.GetMacAddr().size() != 6 || record.GetModelComment().size() > kMaxSnapshotTextChars)
            continue;
        out << QVZCMN_ConvertMacAddr(record.GetMacAddr()) << " = " << "\""
            << QVZCMN_EnCodeEscapeString(FieldText(record.GetModelComment())) << "\"" << "\n";
    }
    out << "\n";
    return 0;
}

namespace {

QList<CModelDataInfo> SortedRecords(CModelInfo *registry)
{
    QList<CModelDataInfo> records;
    if (registry)
        registry->GetModelDataInfoList(records);
    std::stable_sort(records.begin(), records.end(), [](const CModelDataInfo &a, const CModelDataInfo &b) {
        if (a.GetMacAddr() != b.GetMacAddr())
            return MacLess(a.GetMacAddr(), b.GetMacAddr());
        return a.GetModelName() < b.GetModelName();
    });
    return records;
}

} // namespace

int CSnapshot::SaveSnapshotFileModelTypeSection(QTextStream &out)
{
    out << "[MODELTYPE]\n";
    for (const CModelDataInfo &record : SortedRecords(Registry())) {
        if (record.GetMacAddr().size() != 6)
            continue;
        QString type = QvzModelNameWithColorInformation(record);
        if (type.isEmpty())
            type = record.GetModelName();
        // No name of ours is longer; a longer line would have the whole file refused.
        if (type.size() > kMaxSnapshotTextChars)
            continue;
        out << QVZCMN_ConvertMacAddr(record.GetMacAddr()) << " = " << "\"" << FieldText(type) << "\"" << "\n";
    }
    out << "\n";
    return 0;
}

int CSnapshot::SaveSnapshotFileSystemNameSection(QTextStream &out)
{
    out << "[SYSTEMNAME]\n";
    for (const CModelDataInfo &record : SortedRecords(Registry())) {
        if (record.GetMacAddr().size() != 6 || record.GetSysName().size() > kMaxSnapshotTextChars)
            continue;
        out << QVZCMN_ConvertMacAddr(record.GetMacAddr()) << " = " << "\"" << FieldText(record.GetSysName()) << "\""
            << "\n";
    }
    out << "\n";
    return 0;
}
