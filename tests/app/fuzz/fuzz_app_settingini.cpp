// Fuzz target for the reader of "setting.ini".
//
// The reader goes through Qt's INI reader, which reads only files: each input is
// written to a file of a name of its own first (that reader keeps what it read in a
// cache by file name). Beyond not crashing it checks what the reader promises: only
// values that are not empty, and a file that exists is never written.

#include "app/MonitoringSettingsStore.h"
#include "IniFuzzInput.h"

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QString path = IniFuzzInput::Write(bytes, "setting");
    QMap<INI_KEYDEF_E, QString> map;
    map.insert(INI_KEY_FILETRANSFER_BUNDLESIZE, QString());
    const int result = ReadSettingIniFile(path, map);
    QByteArray after;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            abort();
        after = file.readAll();
    }
    QFile::remove(path);
    if (result != 0 || after != bytes)
        abort();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() != INI_KEY_FILETRANSFER_BUNDLESIZE || it.value().isEmpty())
            abort();
    }
    return 0;
}
