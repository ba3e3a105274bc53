// Fuzz target for the whole map's readers of outside input.
//
// The first byte chooses what the rest is: 0 an icon file name as the label file
// gives it, 1 a port's VLAN list (three bytes an entry: a signed 16-bit ID, big
// endian, and a kind), 2 the bytes of a picture in the icon folder. Beyond not
// crashing it checks what the map promises: a name reaches no file outside the icon
// folder, a row's VLAN text stays within its bound, and a picture that is read stays
// within the size bound.

#include "tools/WholeMapRules.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLoggingCategory>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 64 * 1024;

void IconName(const QByteArray &bytes)
{
    const QString folder = QStringLiteral("/opt/meshlook");
    const QString path = QvzWholeMap::TerminalIconPath(QString::fromUtf8(bytes), folder);
    if (path == QLatin1String(":/QVZmonitor/Resources/icon_undefined.png")
        || path == QLatin1String(":/QVZmonitor/Resources/others.png"))
        return;
    const QString prefix = QStringLiteral("/opt/meshlook/icon/");
    if (!path.startsWith(prefix))
        abort();
    const QString name = path.mid(prefix.size());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        abort();
}

void VlanList(const QByteArray &bytes)
{
    QList<CModelVlanPortInfo> list;
    for (int i = 0; i + 2 < bytes.size(); i += 3) {
        const auto id = static_cast<qint16>((quint8(bytes.at(i)) << 8) | quint8(bytes.at(i + 1)));
        list.append(CModelVlanPortInfo(id, static_cast<EVlanPortKind>(quint8(bytes.at(i + 2)) % 4)));
    }
    const QString text = QvzWholeMap::VlanText(list);
    // At most kMaxVlanLines lines. A line break follows each shown entry unless that
    // entry is the list's last element, so the end marker (or an entry of a kind that
    // shows nothing) after the last shown line adds a break of its own: as many
    // breaks as lines, the last line empty.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int breaks = lines.size() - 1;
    if (breaks > QvzWholeMap::kMaxVlanLines)
        abort();
    for (int i = 0; i < breaks; ++i) {
        if (lines.at(i).isEmpty())
            abort();
    }
    if (breaks == QvzWholeMap::kMaxVlanLines && !lines.last().isEmpty())
        abort();
    const int height = QvzWholeMap::RowHeight(text);
    if (height < QvzWholeMap::kRowHeight || height > 68 + 28 * QvzWholeMap::kMaxVlanLines)
        abort();
}

void Picture(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = QvzWholeMap::ReadPicture(&buffer, QStringLiteral("fuzz"));
    if (image.isNull())
        return;
    if (image.width() > QvzWholeMap::kMaxPictureSide || image.height() > QvzWholeMap::kMaxPictureSide
        || qint64(image.width()) * image.height() > QvzWholeMap::kMaxPicturePixels)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    // The readers say why they refuse a picture; a fuzzing run does not want to hear it.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("meshlook.*.debug=false"));
        return true;
    }();
    (void)quiet;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, static_cast<int>(size - 1));
    switch (data[0] % 3) {
    case 0:
        IconName(rest);
        break;
    case 1:
        VlanList(rest);
        break;
    default:
        Picture(rest);
        break;
    }
    return 0;
}
