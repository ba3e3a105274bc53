#pragma once
// A save of the label-setting file that does not reach it, three ways, for the tests
// of every view that saves it: "bound" (the registry holds one label row more than
// the file's reader takes: the writer refuses it before a byte is written), "full" (a
// disk with no room left) and "read-only" (the data folder on a read-only mount, made
// by root). The file that was there stays as it was.

#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "common/QvzWholeFile.h"
#include "registry/CModelInfo.h"
#include "support/CutWrites.h"
#include "support/ReadOnlyFolder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace LabelSaveRefused {

// A label file of `labels` rows, of MACs 02:00:00:00:00:00 on.
inline QByteArray FileOfRows(int labels)
{
    QByteArray bytes("\xEF\xBB\xBF[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n\n[USER_SETTING]\n");
    bytes.reserve(labels * 110 + 100);
    for (int i = 0; i < labels; ++i) {
        bytes += QByteArray::number(0x020000000000LL + i, 16).rightJustified(12, '0') + " = \"Label "
            + QByteArray::number(i) + "\", \"\", \"Example Networks\", \"Model\", on, \"\", off, off, \"\", \"-\", \"-\"\n";
    }
    return bytes + "\n[VLAN_LIST]\n\n";
}

// The places the rows of a test go through.
inline QStringList Places()
{
    return {QStringLiteral("bound"), QStringLiteral("full"), QStringLiteral("read-only")};
}

// For "bound": the registry takes a file at its reader's row bound; with the entry of
// a device of the test's own (made after this), it holds one row more than that.
// False when the file could not be written or read.
inline bool FillToTheBound(CModelInfo &registry)
{
    QFile file(CModelInfo::LabelSettingFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = FileOfRows(kMaxLabelRows);
    if (file.write(bytes) != bytes.size())
        return false;
    file.close();
    return registry.ReadLabelSettingFile() == 0 && registry.GetModelLabelInfoList().size() == kMaxLabelRows;
}

// What the user is told of the refusal at `place`.
inline StQvzSaveResult Refusal(const QString &place)
{
    StQvzSaveResult refused;
    refused.path = CModelInfo::LabelSettingFilePath();
    if (place == QLatin1String("bound")) {
        refused.fault = EQvzSaveFault::kTooManyRows;
        refused.size = kMaxLabelRows + 1;
        refused.bound = kMaxLabelRows;
    } else {
        refused.fault = place == QLatin1String("full") ? EQvzSaveFault::kNoSpace : EQvzSaveFault::kReadOnly;
    }
    return refused;
}

// The disk of `place` while it lives ("bound" needs none).
class CDisk
{
public:
    explicit CDisk(const QString &place)
    {
        if (place == QLatin1String("full"))
            m_full = std::make_unique<CDiskFull>(0);
        else if (place == QLatin1String("read-only"))
            m_readOnly = std::make_unique<CReadOnlyFolder>(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA));
    }
    bool IsSet() const { return !m_readOnly || m_readOnly->IsSet(); }

private:
    std::unique_ptr<CDiskFull> m_full;
    std::unique_ptr<CReadOnlyFolder> m_readOnly;
};

} // namespace LabelSaveRefused
