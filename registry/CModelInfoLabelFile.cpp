// The label-setting file "label_setting.nml": reading, saving, import and its events.

#include "CModelInfo.h"

#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "common/QvzSaveQueue.h"
#include "common/QvzUserFile.h"
#include "registry/LabelSettingFile.h"

#include <QDir>
#include <QMutexLocker>

#include <cstring>
#include <mutex>

namespace {
// Event numbers of a faulty label-setting file.
constexpr unsigned kLabelFileReadFormatFail = 37;
constexpr unsigned kLabelFileReadIllegalValue = 38;
constexpr unsigned kLabelFileReadOverlapValue = 39;
// The value every notice about the system's own files carries.
constexpr unsigned kOwnFileNoticeValue = 11;
} // namespace

struct CModelInfo::StLabelFileSaves {
    // One write at a time: two savers never write the file together.
    std::mutex write;
    // The number of the last state taken (under the label list's mutex, so a larger
    // number is a later state of the labels).
    std::atomic<quint64> taken{0};
    // Under `write`: the last state a save ran for. An older one that runs after it
    // would put an earlier state back on the disk: it is not written.
    quint64 written = 0;
    // The outcome of that save, for the askers whose save a later one stood in for.
    mutable std::mutex lastLock;
    StQvzSaveResult last = StQvzSaveResult::Saved(QString());
    // A faulty file is copied aside before the first save overwrites it.
    std::atomic<bool> faulty{false};

    StQvzSaveResult Last() const
    {
        std::lock_guard<std::mutex> guard(lastLock);
        return last;
    }
};

struct CModelInfo::StLabelFileState {
    quint64 number = 0;
    QString path;
    QList<CModelLabelInfo> labels;
    QList<vlanData_t> vlans;
    LabelSettingFile::MakerLookup maker;
};

QString CModelInfo::LabelSettingFilePath()
{
    return QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) + QDir::separator() + QStringLiteral("label_setting.nml");
}

quint32 CModelInfo::ReadLabelSettingFile()
{
    return TakeLabelFileRead(LabelSettingFile::Read(LabelSettingFilePath(), MakerLookupCopy()), false);
}

std::function<LabelSettingFile::StRead()> CModelInfo::LabelFileReader() const
{
    // A copy of all it needs: it may run after the registry has gone.
    return [path = LabelSettingFilePath(), maker = MakerLookupCopy()] { return LabelSettingFile::Read(path, maker); };
}

quint32 CModelInfo::TakeLabelFileRead(LabelSettingFile::StRead read, bool postSave)
{
    {
        QMutexLocker lock(&m_labelListMutex);
        ModelLabelInfoList = std::move(read.labels);
        ResetModelLabelIndex();
    }
    if (read.keepAside)
        m_labelSaves->faulty.store(true);
    if (read.code != 0)
        return read.code; // a faulty file is not rewritten
    // A file read without fault is rewritten at once in the current form.
    if (read.vlanSeen && m_host)
        m_host->ReadLabelSettingVlanList(&read.vlans);
    else if (postSave)
        PostLabelFileSave();
    else
        SaveLabelSettingFile();
    return 0;
}

quint32 CModelInfo::CheckLabelSettingFile(QTextStream &in)
{
    return LabelSettingFile::CheckHead(in);
}

quint32 CModelInfo::SetLabelSettingFileData(QTextStream &in, bool endsWithLineFeed)
{
    LabelSettingFile::StRead read;
    int vlanRowsUnread = 0;
    read.code = LabelSettingFile::ParseBody(in, &read.labels, &read.vlans, &read.vlanSeen, MakerLookupCopy(),
                                            endsWithLineFeed, &vlanRowsUnread);
    read.keepAside = read.code != 0 || vlanRowsUnread > 0;
    return TakeLabelFileRead(std::move(read), false);
}

int CModelInfo::CheckLabelSettingFileSection(const QString &line)
{
    return LabelSettingFile::CheckSection(line);
}

bool CModelInfo::CheckLabelSettingFileTypeLabel(const QString &line)
{
    return LabelSettingFile::CheckTypeLabel(line);
}

bool CModelInfo::CheckLabelSettingFileVersionLabel(const QString &line)
{
    return LabelSettingFile::CheckVersionLabel(line);
}

quint32 CModelInfo::SetLabelSettingFileDataUserSection(const QString &line, CModelLabelInfo &info)
{
    return LabelSettingFile::ParseUserRow(line, info,
                                          [this](const QByteArray &mac) { return GetOuiFileDataMaker(mac); });
}

quint32 CModelInfo::SetLabelSettingFileVlanListSection(const QString &line, vlanData_t &vlan)
{
    return LabelSettingFile::ParseVlanRow(line, vlan, nullptr);
}

quint32 CModelInfo::SaveLabelSettingFile()
{
    return SaveLabelFile() ? 0 : LabelSettingFile::kErrWrite;
}

std::shared_ptr<CModelInfo::StLabelFileSaves> CModelInfo::NewLabelFileSaves()
{
    return std::make_shared<StLabelFileSaves>();
}

CModelInfo::StLabelFileState CModelInfo::TakeLabelFileState()
{
    // Cheap on any thread: the lists are shared copies until the writer sorts its own.
    StLabelFileState state;
    {
        QMutexLocker lock(&m_labelListMutex);
        state.number = ++m_labelSaves->taken;
        state.labels = ModelLabelInfoList;
    }
    if (m_host)
        m_host->GetLabelSettingVlanList(&state.vlans);
    state.maker = MakerLookupCopy();
    state.path = LabelSettingFilePath();
    return state;
}

StQvzSaveResult CModelInfo::WriteLabelFileState(StLabelFileSaves &saves, StLabelFileState &state)
{
    std::lock_guard<std::mutex> guard(saves.write);
    if (state.number <= saves.written)
        return saves.Last(); // a later state of the labels has been saved (or refused) already
    saves.written = state.number;
    const auto finish = [&saves](const StQvzSaveResult &result) {
        std::lock_guard<std::mutex> last(saves.lastLock);
        saves.last = result;
        return result;
    };

    LabelSettingFile::SortByMac(state.labels);
    int labelRows = 0;
    const QByteArray bytes = LabelSettingFile::Write(state.labels, state.vlans, state.maker, &labelRows);

    // Never more than its reader takes: a file it would refuse whole is not written,
    // and the one there stays.
    const int lines = bytes.count('\n');
    if (labelRows > kMaxLabelRows || lines > kMaxLabelFileLines) {
        StQvzSaveResult refused;
        refused.fault = EQvzSaveFault::kTooManyRows;
        refused.path = state.path;
        refused.size = labelRows > kMaxLabelRows ? labelRows : lines;
        refused.bound = labelRows > kMaxLabelRows ? kMaxLabelRows : kMaxLabelFileLines;
        refused.detail = QStringLiteral("label-setting file not saved: %1 %2, more than its reader takes (%3)")
                             .arg(refused.size)
                             .arg(labelRows > kMaxLabelRows ? QStringLiteral("label rows") : QStringLiteral("lines"))
                             .arg(refused.bound);
        qCWarning(lcRegistry).noquote() << refused.detail;
        return finish(refused);
    }
    const QvzUserFile file(state.path, kMaxLabelFileBytes);
    // The rows a faulty file held beyond what was read would be lost with this save:
    // the file is kept aside first, once.
    // (A second name for the same bytes: nothing is read, whatever the file's size.)
    if (saves.faulty.exchange(false) && !file.keepAsBad()) {
        qCWarning(lcRegistry) << "faulty label-setting file could not be kept aside; not written over";
        saves.faulty.store(true);
        StQvzSaveResult refused;
        refused.fault = EQvzSaveFault::kOther;
        refused.path = file.path();
        refused.detail = QStringLiteral("no copy of the faulty file could be kept as .bad; not written over");
        return finish(refused);
    }

    QString error;
    const StQvzSaveResult saved = file.saveWhole(bytes, &error);
    if (!saved)
        qCWarning(lcRegistry).noquote() << "label-setting file not saved:" << error;
    return finish(saved);
}

StQvzSaveResult CModelInfo::SaveLabelFile()
{
    StLabelFileState state = TakeLabelFileState();
    return WriteLabelFileState(*m_labelSaves, state);
}

void CModelInfo::PostLabelFileSave(const StLabelSaveTell &tell)
{
    struct StOutcome {
        bool ran = false;
        StQvzSaveResult result;
    };
    const std::shared_ptr<StLabelFileSaves> saves = m_labelSaves;
    const auto state = std::make_shared<StLabelFileState>(TakeLabelFileState());
    const auto outcome = std::make_shared<StOutcome>();
    CQvzSaveQueue::Done done;
    if (tell.done) {
        done = [saves, outcome, told = tell.done](bool, const QString &) {
            // A later save that took this one's place holds its state: its outcome is this one's.
            told(outcome->ran ? outcome->result : saves->Last());
        };
    }
    const QString key = state->path;
    CQvzSaveQueue::Shared().Post(
        key,
        [saves, state, outcome](QString *error) {
            outcome->result = WriteLabelFileState(*saves, *state);
            outcome->ran = true;
            if (!outcome->result.saved() && error)
                *error = outcome->result.detail;
            return outcome->result.saved();
        },
        tell.context, std::move(done));
}

unsigned CModelInfo::RegistLabelSettingFileEvent(quint32 code)
{
    unsigned number = 0;
    switch (code) {
    case LabelSettingFile::kErrFormat: number = kLabelFileReadFormatFail; break;
    case LabelSettingFile::kErrIllegalValue: number = kLabelFileReadIllegalValue; break;
    case LabelSettingFile::kErrOverlap: number = kLabelFileReadOverlapValue; break;
    default: return 0;
    }
    IQvzRegistryNetworkManager *network = Network();
    if (!network)
        return 0;
    StEventData data;
    memset(&data, 0, sizeof data);
    return network->UpdateEventInfo(QByteArray(6, '\0'), number, 0, kOwnFileNoticeValue, data, QByteArray());
}

unsigned CModelInfo::DeleteLabelSettingFileEvent()
{
    IQvzRegistryNetworkManager *network = Network();
    if (!network)
        return 0;
    const QByteArray zero(6, '\0');
    unsigned bits = network->DeleteEventInfo(zero, kLabelFileReadFormatFail, 0);
    bits |= network->DeleteEventInfo(zero, kLabelFileReadIllegalValue, 0);
    bits |= network->DeleteEventInfo(zero, kLabelFileReadOverlapValue, 0);
    return bits;
}

void CModelInfo::ImportLabelFileRead(LabelSettingFile::StRead read)
{
    unsigned bits = DeleteLabelSettingFileEvent();
    const quint32 code = TakeLabelFileRead(std::move(read), true);
    if (code != 0)
        bits |= RegistLabelSettingFileEvent(code);
    if (IQvzRegistryNetworkManager *network = Network()) {
        bits |= network->UpdateNetworkInfo(nullptr);
        network->SendNetworkUpdateEventNotify(bits, QStringLiteral("Import LabelSetting File."));
    }
}
