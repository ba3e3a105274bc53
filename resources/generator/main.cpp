// Draws every picture of the resource folder ":/QVZmonitor/Resources/" and the
// .qrc that compiles them in: the panels and tree icons of the catalogued
// models (from the same layout tables the catalogue uses), the port-state,
// PoE, bandwidth and stack-number icons whose names the catalogue returns, and
// the main window's own pictures and program icon.
//
// Usage: meshlook_picture_generator <output folder>
//        meshlook_picture_generator --terminal-icons <icon folder>
// The second form writes the terminal icons a user may choose (plain PNG files,
// no .qrc) into the folder that ships next to the executable.
// The output depends on nothing but this program: same build, same bytes.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QSaveFile>
#include <QString>
#include <QTextStream>
#include <cstdio>

#include "PanelPictures.h"
#include "PictureKit.h"
#include "TerminalIcons.h"
#include "WindowPictures.h"
#include "catalog/PortPositions.h"

using PictureKit::Fill;
using PictureKit::Mark;
using PictureKit::Socket;
namespace Colors = PictureKit::Colors;

namespace {

// The catalogue's models run from 1 to 65.
constexpr int FirstModel = 1;
// Both bounds are inclusive. Every number between them must have a layout in PortPositions,
// because addModelPictures ends the program at the first gap; raise this only together with the
// tables.
constexpr int LastModel = 65;

// Holds the whole output in memory until write() puts it on disk. A name serves as map key, file
// name and .qrc entry alike, so pictures and ready-made files share one set of names.
class Pictures
{
public:
    // Two models may share a picture name; the first one draws it.
    void add(const QString &name, const QImage &image)
    {
        // Looks in both maps, so a name can never stand in the two at once and write() can merge
        // them without one replacing the other. A repeated name is dropped without a message;
        // callers for whom that would be an error ask claimName first.
        if (!m_images.contains(name) && !m_files.contains(name))
            m_images.insert(name, image);
    }
    // A file whose bytes are ready, for the formats other than PNG.
    void addFile(const QString &name, const QByteArray &bytes)
    {
        // The bytes are kept as they come. An empty array is accepted here and is reported only by
        // write().
        if (!m_images.contains(name) && !m_files.contains(name))
            m_files.insert(name, bytes);
    }
    bool contains(const QString &name) const { return m_images.contains(name) || m_files.contains(name); }
    bool write(const QString &folder) const;

private:
    // Appears as a step of its own so that write() can turn every picture into bytes before the
    // first file is touched.
    bool encode(const QString &name, const QImage &image, QByteArray *png) const;

    // Sorted by name, so the .qrc is stable.
    QMap<QString, QImage> m_images;
    QMap<QString, QByteArray> m_files;
};

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves an
// older file of that name as it was.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The order counts: commit() is reached only after the file opened and took every byte. On a
    // short write the function returns without it, and the destructor throws the temporary file
    // away.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Works in two rounds: encode all pictures, then write all files. A picture that cannot be encoded
// therefore stops the run before any file is written, while a failure in the second round leaves
// the files already written but no new .qrc.
bool Pictures::write(const QString &folder) const
{
    // mkpath creates missing parent folders too and also succeeds when the folder is already
    // there, so a repeated run is fine.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return false;
    }
    // A copy, since the method is const. Encoded pictures join the ready files in one map, which
    // gives a single order by name across both kinds.
    QMap<QString, QByteArray> files = m_files;
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        QByteArray png;
        if (!encode(it.key(), it.value(), &png))
            return false;
        files.insert(it.key(), png);
    }
    QString qrc;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/QVZmonitor/Resources\">\n";
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Encoded pictures were checked by encode(); this also covers bytes handed in through
        // addFile(), which nothing has looked at before.
        if (it.value().isEmpty()) {
            std::fprintf(stderr, "empty file %s\n", qPrintable(it.key()));
            return false;
        }
        if (!writeFile(folder + QLatin1Char('/') + it.key(), it.value()))
            return false;
        // The bare name is enough because the .qrc lies in the same folder. It goes into the XML
        // unescaped, so names must be free of characters such as & and <.
        out << "  <file>" << it.key() << "</file>\n";
    }
    out << "</qresource>\n</RCC>\n";
    out.flush();
    // Written last, so a new .qrc lists only files that were written completely.
    return writeFile(folder + QStringLiteral("/meshlook_pictures.qrc"), qrc.toUtf8());
}

bool Pictures::encode(const QString &name, const QImage &image, QByteArray *png) const
{
    if (image.isNull()) {
        std::fprintf(stderr, "empty picture %s\n", qPrintable(name));
        return false;
    }
    QBuffer buffer(png);
    buffer.open(QIODevice::WriteOnly);
    // Converting first gives every PNG the same 32-bit pixel layout with alpha, whatever format
    // the drawing code used for its image.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
        std::fprintf(stderr, "cannot encode %s\n", qPrintable(name));
        return false;
    }
    return true;
}

QImage socket(Socket s, bool turned, const QColor &color, const Mark &mark = Mark())
{
    Fill fill;
    fill.kind = Fill::Solid;
    fill.color = color;
    return PictureKit::DrawSocket(s, fill, turned, mark);
}

// Differs from socket() in setting fill.module and in taking no direction: these pictures exist
// upright only.
QImage linkSocket(Socket s, const QColor &color, const Mark &mark = Mark())
{
    Fill fill;
    fill.kind = Fill::Solid;
    fill.color = color;
    fill.module = true;
    return PictureKit::DrawSocket(s, fill, false, mark);
}

// One number drives three things: 30 picks the colour of BandwidthLevel(30), sets the fill to 30
// percent and is written on the socket as "30".
QImage levelSocket(Socket s, bool turned, int percent)
{
    Fill fill;
    fill.kind = Fill::Level;
    fill.color = Colors::BandwidthLevel(percent);
    fill.percent = percent;
    const Mark mark{QString::number(percent), QColor(0xff, 0xff, 0xff), QColor(0x10, 0x10, 0x12)};
    return PictureKit::DrawSocket(s, fill, turned, mark);
}

// The second colour stays an invalid QColor, unlike the texts of levelSocket and the QSFP28 link
// icons, which pass a dark one.
Mark bang(const QColor &color)
{
    return Mark{QStringLiteral("!"), color, QColor()};
}

void addModelPictures(Pictures &pictures)
{
    // Models go in ascending order, so where several share a picture name the lowest number
    // supplies the picture.
    for (int type = FirstModel; type <= LastModel; ++type) {
        const stPanelLayout *layout = PortPositions::GetPanelLayout(type);
        if (!layout) {
            // Ending here leaves the output folder untouched, since nothing is written before all
            // pictures are collected. Status 2 sets this apart from a failed write, which gives 1.
            std::fprintf(stderr, "no layout for model %d\n", type);
            std::exit(2);
        }
        // Each model has two slots for panels and two for tree icons. Any of them may be null, and
        // each is tested on its own; the slot index tells the drawing code which of the two is
        // wanted.
        for (int i = 0; i < 2; ++i) {
            if (layout->panelPictures[i])
                pictures.add(QString::fromLatin1(layout->panelPictures[i]),
                             PanelPictures::DrawPanel(*layout, i));
            if (layout->treeIcons[i])
                pictures.add(QString::fromLatin1(layout->treeIcons[i]),
                             PanelPictures::DrawTreeIcon(*layout, i));
        }
    }
    pictures.add(QStringLiteral("icon_Dante.png"), PanelPictures::DrawDanteIcon());
    pictures.add(QStringLiteral("icon_unknowndevice.png"), PanelPictures::DrawUnknownDeviceIcon());
}

void addStackNumbers(Pictures &pictures)
{
    for (int n = 1; n <= 4; ++n)
        pictures.add(QStringLiteral("%1.png").arg(n), PictureKit::DrawStackDisplay(n));
}

// Link icons are drawn upright only: the panel turns them itself for face-down ports.
void addLinkIcons(Pictures &pictures)
{
    // Each row gives two pictures in one colour, a full-size and a mini RJ45 socket. The SFP icons
    // below take their colours from the same speed functions, so a speed keeps its colour across
    // socket kinds.
    const struct {
        const char *full;
        const char *mini;
        QColor color;
    } copper[] = {
        {"link_color_10base.png", "link_color_10base_mini.png", Colors::Speed10M()},
        {"link_color_100base.png", "link_color_100base_mini.png", Colors::Speed100M()},
        {"link_color_1000base_t.png", "link_color_1000base_t_mini.png", Colors::Speed1G()},
        {"link_color_2.5gbase_t.png", "link_color_2.5gbase_t_mini.png", Colors::Speed2_5G()},
        {"link_color_5gbase_t.png", "link_color_5gbase_t_mini.png", Colors::Speed5G()},
        {"link_color_10gbase_t.png", "link_color_10gbase_t_mini.png", Colors::Speed10G()},
    };
    for (const auto &c : copper) {
        pictures.add(QString::fromLatin1(c.full), socket(Socket::Rj45, false, c.color));
        pictures.add(QString::fromLatin1(c.mini), socket(Socket::MiniRj45, false, c.color));
    }
    pictures.add(QStringLiteral("sfp_color_1000base.png"), linkSocket(Socket::Sfp, Colors::Speed1G()));
    pictures.add(QStringLiteral("sfp_color_10g.png"), linkSocket(Socket::Sfp, Colors::Speed10G()));
    pictures.add(QStringLiteral("sfp_color_25g.png"), linkSocket(Socket::Sfp, Colors::Speed25G()));
    pictures.add(QStringLiteral("mmf_1000_mini.png"), linkSocket(Socket::MiniSfp, Colors::Speed1G()));
    pictures.add(QStringLiteral("link_color_sfp_10g_mini.png"),
                 linkSocket(Socket::MiniSfp, Colors::Speed10G()));
    const QColor white(0xff, 0xff, 0xff);
    const QColor ink(0x10, 0x10, 0x12);
    // No model turns its QSFP28 ports, so these carry their text.
    pictures.add(QStringLiteral("qsfp28_color_100g.png"),
                 socket(Socket::Qsfp, false, Colors::Speed100G(), Mark{QStringLiteral("100G"), white, ink}));
    pictures.add(QStringLiteral("qsfp28_color_stack-link.png"),
                 socket(Socket::Qsfp, false, Colors::StackLink(), Mark{QStringLiteral("STACK"), white, ink}));
}

void addAlertIcons(Pictures &pictures)
{
    const QColor white(0xff, 0xff, 0xff);
    const QColor ink(0x3a, 0x2c, 0x00);
    const QColor red = Colors::Abnormal();
    const QColor yellow = Colors::Warning();
    // Only the RJ45 shapes come in both directions. The names must match the catalogue's letter
    // for letter, uneven as they are: the red mini SFP icon starts with "mmf", the yellow one with
    // "sfp".
    pictures.add(QStringLiteral("abnormal_upward.png"), socket(Socket::Rj45, false, red, bang(white)));
    pictures.add(QStringLiteral("abnormal_down.png"), socket(Socket::Rj45, true, red, bang(white)));
    pictures.add(QStringLiteral("abnormal_upward_mini.png"), socket(Socket::MiniRj45, false, red, bang(white)));
    pictures.add(QStringLiteral("abnormal_down_mini.png"), socket(Socket::MiniRj45, true, red, bang(white)));
    pictures.add(QStringLiteral("sfp_!.png"), socket(Socket::Sfp, false, red, bang(white)));
    pictures.add(QStringLiteral("qsfp28_!.png"), socket(Socket::Qsfp, false, red, bang(white)));
    pictures.add(QStringLiteral("mmf_!_mini.png"), socket(Socket::MiniSfp, false, red, bang(white)));

    pictures.add(QStringLiteral("abnormal_up_ylw.png"), socket(Socket::Rj45, false, yellow, bang(ink)));
    pictures.add(QStringLiteral("abnormal_down_ylw.png"), socket(Socket::Rj45, true, yellow, bang(ink)));
    pictures.add(QStringLiteral("abnormal_up_ylw_mini.png"), socket(Socket::MiniRj45, false, yellow, bang(ink)));
    pictures.add(QStringLiteral("abnormal_down_ylw_mini.png"), socket(Socket::MiniRj45, true, yellow, bang(ink)));
    pictures.add(QStringLiteral("sfp_!_ylw.png"), socket(Socket::Sfp, false, yellow, bang(ink)));
    pictures.add(QStringLiteral("qsfp28_!_ylw.png"), socket(Socket::Qsfp, false, yellow, bang(ink)));
    pictures.add(QStringLiteral("sfp_!_ylw_mini.png"), socket(Socket::MiniSfp, false, yellow, bang(ink)));
}

void addPoeIcons(Pictures &pictures)
{
    const QColor white(0xff, 0xff, 0xff);
    // The direction is both the drawing flag and the name's ending: class 4 gives "poe_class4.png"
    // upright and "poe_class4_r.png" turned. Each round adds eleven pictures, two states and nine
    // classes.
    for (int turned = 0; turned < 2; ++turned) {
        const QString suffix = turned ? QStringLiteral("_r.png") : QStringLiteral(".png");
        pictures.add(QStringLiteral("poe_stop") + suffix, socket(Socket::Rj45, turned, Colors::Stopped()));
        pictures.add(QStringLiteral("poe_irregular") + suffix,
                     socket(Socket::Rj45, turned, Colors::PoeIrregular(), bang(white)));
        for (int poeClass = 0; poeClass <= 8; ++poeClass) {
            pictures.add(QStringLiteral("poe_class%1").arg(poeClass) + suffix,
                         socket(Socket::Rj45, turned, Colors::PoeClass(poeClass),
                                Mark{QString::number(poeClass), white, QColor()}));
        }
    }
    // Ports that give no power: SFP and QSFP28 cages, and the fibre side of combo ports.
    pictures.add(QStringLiteral("sfp_color_stop.png"), socket(Socket::Sfp, false, Colors::NoPoe()));
    pictures.add(QStringLiteral("qsfp28_color_stop.png"), socket(Socket::Qsfp, false, Colors::NoPoe()));
}

void addBandwidthIcons(Pictures &pictures)
{
    // Level 0 shows 5 %, every other level ten times its number.
    for (int level = 0; level <= 10; ++level) {
        // Level 0 becomes 5, level 1 becomes 10 and level 10 becomes 100. The file name carries
        // this number and not the level, so the lowest step is found under 5.
        const int n = level == 0 ? 5 : level * 10;
        pictures.add(QStringLiteral("bandwidth_up_%1.png").arg(n), levelSocket(Socket::Rj45, false, n));
        pictures.add(QStringLiteral("bandwidth_down_%1.png").arg(n), levelSocket(Socket::Rj45, true, n));
        pictures.add(QStringLiteral("sfp_bandwidth_%1.png").arg(n), levelSocket(Socket::Sfp, false, n));
        pictures.add(QStringLiteral("qsfp28_bandwidth_%1.png").arg(n), levelSocket(Socket::Qsfp, false, n));
        pictures.add(QStringLiteral("bandwidth_up_%1_mini.png").arg(n),
                     levelSocket(Socket::MiniRj45, false, n));
        pictures.add(QStringLiteral("bandwidth_down_%1_mini.png").arg(n),
                     levelSocket(Socket::MiniRj45, true, n));
        pictures.add(QStringLiteral("sfp_bandwidth_up_%1_mini.png").arg(n),
                     levelSocket(Socket::MiniSfp, false, n));
    }
}

// The window's pictures share no name with a model's: one would hide the other.
void claimName(const Pictures &pictures, const QString &name)
{
    // Must run before the name is added, as it would find it every time afterwards. Where add()
    // would silently keep the older picture, this ends the program with nothing written.
    if (pictures.contains(name)) {
        std::fprintf(stderr, "%s is drawn twice\n", qPrintable(name));
        std::exit(2);
    }
}

void addWindowPictures(Pictures &pictures)
{
    // Claiming and adding one by one also catches a name that occurs twice within this list, not
    // just a clash with the model pictures.
    const auto drawn = WindowPictures::DrawAll();
    for (const auto &picture : drawn) {
        claimName(pictures, picture.first);
        pictures.add(picture.first, picture.second);
    }
    const QString icon = QStringLiteral("meshlook.ico");
    claimName(pictures, icon);
    pictures.addFile(icon, WindowPictures::DrawProgramIcon());
}

bool writeTerminalIcons(const QString &folder)
{
    // Unlike Pictures::write, this encodes and writes icon by icon, so a failure halfway leaves
    // the earlier icons in the folder.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return false;
    }
    for (const auto &icon : TerminalIcons::DrawAll()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The null test comes first, so an empty icon is never converted; both cases end with the
        // same message.
        if (icon.second.isNull() || !icon.second.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
            std::fprintf(stderr, "cannot encode %s\n", qPrintable(icon.first));
            return false;
        }
        if (!writeFile(folder + QLatin1Char('/') + icon.first, png))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Tested before the argument count below: three arguments with any other option fall through
    // to the usage text. The exit status is 0 when all was written, 1 when writing failed and 2
    // for wrong usage or inconsistent picture tables.
    if (argc == 3 && QByteArray(argv[1]) == "--terminal-icons")
        return writeTerminalIcons(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder> | --terminal-icons <icon folder>\n",
                     argc > 0 ? argv[0] : "generator");
        return 2;
    }
    Pictures pictures;
    addModelPictures(pictures);
    addStackNumbers(pictures);
    addLinkIcons(pictures);
    addAlertIcons(pictures);
    addPoeIcons(pictures);
    addBandwidthIcons(pictures);
    // Goes last on purpose: claimName can only report a clash with names that are already in the
    // collection.
    addWindowPictures(pictures);
    return pictures.write(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
