// Fuzz target for the older VLAN list file "vlan_setting.ini", and where its list
// goes: the registered VLAN list of the window, saved into the label-setting file,
// and imported by the switch settings editor.
//
// The reader goes through Qt's INI reader, which reads only files: each input is
// written to a file of a name of its own first (that reader keeps what it read in a
// cache by file name). Beyond not crashing it checks what the reader promises: the
// "default" VLAN and at most 32 entries more, every one within the bounds of a
// registered VLAN, in order of registration number. And what the list promises
// further on: it keeps its "default" VLAN; saved into the label-setting file it reads
// back the same (a control character of a name is saved as a space, another
// "default" VLAN 1 is the one already there) and is saved again to the same bytes;
// the settings editor takes it whole and proposes a free VLAN ID of its range.

#include "app/WindowSettingFiles.h"
#include "IniFuzzInput.h"
#include "registry/LabelSettingFile.h"
#include "registry/RegisteredVlanBounds.h"
#include "switchsettings/JXQ4700SettingData.h"
#include "support/FuzzChecks.h"
#include "support/VariantStreamTrap.h"

#include <QFile>
#include <QTextStream>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 16 * 1024;

bool IsDefault(const vlanData_t &entry)
{
    return entry.vlanId == 1 && entry.vlanName == QLatin1String("default");
}

QString Saved(QString name)
{
    for (QChar &c : name) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    }
    return name;
}

QString NoMaker(const QByteArray &)
{
    return QString();
}

QList<vlanData_t> ReadLabelFile(QByteArray bytes)
{
    QTextStream in(&bytes);
    in.setCodec("UTF-8");
    Fuzz::Check(LabelSettingFile::CheckHead(in) == 0);
    QList<CModelLabelInfo> labels;
    QList<vlanData_t> vlans;
    bool seen = false;
    Fuzz::Check(LabelSettingFile::ParseBody(in, &labels, &vlans, &seen, &NoMaker) == 0);
    Fuzz::Check(seen && labels.isEmpty());
    return vlans;
}

void CheckRead(const QList<vlanData_t> &list)
{
    Fuzz::Check(!list.isEmpty() && list.size() <= 33);
    bool sawDefault = false;
    for (int i = 0; i < list.size(); ++i) {
        const vlanData_t &entry = list.at(i);
        Fuzz::Check(entry.vlanId >= kVlanIdFirst && entry.vlanId <= kVlanIdLast && entry.registNum >= kVlanRegistNumFirst
              && entry.registNum <= kVlanRegistNumLast && entry.joinFlag == 0);
        Fuzz::Check(i == 0 || list.at(i - 1).registNum <= entry.registNum);
        sawDefault = sawDefault || (entry.registNum == 1 && IsDefault(entry));
    }
    Fuzz::Check(sawDefault);
}

void SaveIntoLabelFile(const QList<vlanData_t> &list)
{
    const QByteArray written = LabelSettingFile::Write({}, list, &NoMaker);
    const QList<vlanData_t> reread = ReadLabelFile(written);
    // The file's reader puts its own "default" first; the writer leaves every other out.
    QList<vlanData_t> expected{{1, 1, QStringLiteral("default"), 0}};
    for (const vlanData_t &entry : list) {
        if (!IsDefault(entry))
            expected.append({entry.registNum, entry.vlanId, Saved(entry.vlanName), 0});
    }
    Fuzz::Check(reread.size() == expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        Fuzz::Check(reread.at(i).registNum == expected.at(i).registNum && reread.at(i).vlanId == expected.at(i).vlanId
              && reread.at(i).vlanName == expected.at(i).vlanName);
    }
    Fuzz::Check(LabelSettingFile::Write({}, reread, &NoMaker) == written);
}

void ImportIntoEditor(const QList<vlanData_t> &list, int model)
{
    CJXQ4700SettingData data;
    data.ReadVlanSettingFile(list, model);
    Fuzz::Check(data.getVlanList().size() == list.size());
    const int proposal = data.searchMostSmallVlanId();
    Fuzz::Check(proposal >= 101 && proposal <= 133);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The reader never streams a variant: the process dies if anything does.
    static const bool armed = VariantStreamTrap::Arm();
    Fuzz::Check(armed);
    const QString path = IniFuzzInput::Write(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)),
                                             "vlan_setting");
    QList<vlanData_t> list{{7, 7, QStringLiteral("before"), 1}};
    const int result = ReadVlanSettingFile(path, list);
    QFile::remove(path);
    Fuzz::Check(result == 0);
    CheckRead(list);

    // The window keeps its default VLAN: nothing to add to a list read from the file.
    QList<vlanData_t> kept = list;
    EnsureDefaultVlan(kept);
    Fuzz::Check(kept.size() == list.size());

    SaveIntoLabelFile(list);
    ImportIntoEditor(list, size % 2 == 0 ? 0 : 1);
    return 0;
}
