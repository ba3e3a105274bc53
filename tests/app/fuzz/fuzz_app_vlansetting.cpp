// Fuzz target for the reader of the older VLAN list file "vlan_setting.ini".
//
// The reader goes through Qt's INI reader, which reads only files: each input is
// written to a file of a name of its own first (that reader keeps what it read in a
// cache by file name). Beyond not crashing it checks what the reader promises: the
// "default" VLAN and at most 32 entries more, every one within the bounds of a
// registered VLAN, in order of registration number.

#include "app/WindowSettingFiles.h"
#include "IniFuzzInput.h"
#include "registry/RegisteredVlanBounds.h"

#include <QFile>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 16 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QString path = IniFuzzInput::Write(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)),
                                             "vlan_setting");
    QList<vlanData_t> list{{7, 7, QStringLiteral("before"), 1}};
    const int result = ReadVlanSettingFile(path, list);
    QFile::remove(path);
    if (result != 0 || list.isEmpty() || list.size() > 33)
        abort();
    bool sawDefault = false;
    for (int i = 0; i < list.size(); ++i) {
        const vlanData_t &entry = list.at(i);
        if (entry.vlanId < kVlanIdFirst || entry.vlanId > kVlanIdLast || entry.registNum < kVlanRegistNumFirst
            || entry.registNum > kVlanRegistNumLast || entry.joinFlag != 0)
            abort();
        if (i > 0 && list.at(i - 1).registNum > entry.registNum)
            abort();
        sawDefault = sawDefault || (entry.registNum == 1 && entry.vlanId == 1 && entry.vlanName == QLatin1String("default"));
    }
    if (!sawDefault)
        abort();
    return 0;
}
