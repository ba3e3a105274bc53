#include "FwHeaderCheck.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzRevision.h"
#include "common/QvzTransfer.h"

#include <cstring>

namespace {

// The part of the window unscrambled, and where the JXQ4610-16G keeps it.
constexpr int kScrambledBytes = 256;
// Files that begin with a directory of images.
constexpr int kDirectoryEntryBytes = 32;
constexpr quint32 kImageKindFirmware = 1;

bool HasImageDirectory(EModelNameType type)
{
    switch (type) {
    case MODELNAME_JXQ4600_24G:
    case MODELNAME_JXQ4600_5POE:
    case MODELNAME_JXQ4600_10POE:
    case MODELNAME_ZQJ4600P_5G:
    case MODELNAME_ZQJ4600P_10G:
        return true;
    default:
        return false;
    }
}

bool IsJxq4700(EModelNameType type)
{
    return type == MODELNAME_JXQ4700_8G || type == MODELNAME_JXQ4700_24G || type == MODELNAME_JXQ4700_8POE;
}

bool InWindow(qint64 first, qint64 count)
{
    return first >= 0 && count >= 0 && first + count <= kQvzFwHeaderWindow;
}

quint32 Be32(const QByteArray &window, int at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(window.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint8 Byte(const QByteArray &window, int at)
{
    return static_cast<quint8>(window.at(at));
}

// One ASCII digit as its value; -1 for any other byte.
int Digit(quint8 byte)
{
    return (byte >= '0' && byte <= '9') ? byte - '0' : -1;
}

// One of the four numbers of the revision field at `at`: 16-bit big-endian, or two
// ASCII decimal digits ("12" is 12). -1 when the ASCII field holds another byte.
int RevisionNumber(const QByteArray &window, int at, bool ascii)
{
    const quint8 high = Byte(window, at);
    const quint8 low = Byte(window, at + 1);
    if (!ascii)
        return (high << 8) | low;
    const int tens = Digit(high);
    const int ones = Digit(low);
    return (tens < 0 || ones < 0) ? -1 : tens * 10 + ones;
}

// The image the directory names as firmware: its offset, or -1 for a bad directory.
qint64 FirmwareImageOffset(const QByteArray &window)
{
    int entries = 0;
    switch (Be32(window, 0)) {
    case 1: entries = 1; break;
    case 3:
    case 5: entries = 2; break;
    case 7: entries = 3; break;
    default: return -1;
    }
    for (int i = 0; i < entries; ++i) {
        const int entry = 4 + i * kDirectoryEntryBytes;
        if (Be32(window, entry) == kImageKindFirmware)
            return Be32(window, entry + 8);
    }
    return -1;
}

StQvzFwHeader Bad()
{
    return {};
}

} // namespace

StQvzFwFileParams QvzFwFileParams(EModelNameType type)
{
    StQvzFwFileParams params;
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    if (!catalogue)
        return params;
    params.scramble = catalogue->getchkFwSalt(type);
    params.signature = catalogue->getstrFwMagicCode(type);
    params.signatureStart = catalogue->getFwMagicCodeStart(type);
    params.signatureEnd = catalogue->getFwMagicCodeEnd(type);
    params.revisionAt = catalogue->getFwRevStart(type);
    params.asciiRevision = catalogue->getFwRevAscii(type);
    return params;
}

QByteArray QvzFwHeaderWindow(const QByteArray &data, qint64 offset)
{
    QByteArray window(kQvzFwHeaderWindow, '\0');
    if (offset < 0 || offset >= data.size())
        return window;
    const qint64 count = qMin<qint64>(kQvzFwHeaderWindow, data.size() - offset);
    std::memcpy(window.data(), data.constData() + offset, static_cast<size_t>(count));
    return window;
}

namespace {

// The check over a file reached through `windowAt`, which gives the header window at
// a byte offset: only the start of the file and, for a file with an image directory,
// the window at the image's offset are ever read.
template <typename WindowAt>
StQvzFwHeader CheckFwHeader(WindowAt windowAt, EModelNameType type, const StQvzFwFileParams &params)
{
    QByteArray window = windowAt(0);

    if (params.scramble && !IsJxq4700(type)) {
        const int first = type == MODELNAME_JXQ4610_16G ? params.signatureStart : 0;
        if (!InWindow(first, kScrambledBytes))
            return Bad();
        if (libfwSalt(reinterpret_cast<unsigned char *>(window.data()) + first, kScrambledBytes) != 0)
            return Bad();
    }

    if (HasImageDirectory(type)) {
        const qint64 offset = FirmwareImageOffset(window);
        if (offset < 0)
            return Bad();
        window = windowAt(offset);
    }

    // A model without a known signature cannot have its files recognised.
    const int start = params.signatureStart;
    const int end = params.signatureEnd;
    if (params.signature.isEmpty() || end < start || !InWindow(start, end - start + 1))
        return Bad();
    QByteArray signature = window.mid(start, end - start + 1);
    const int zero = signature.indexOf('\0');
    if (zero >= 0)
        signature.truncate(zero);
    if (QString::fromUtf8(signature) != params.signature)
        return Bad();

    const int r = params.revisionAt;
    if (!InWindow(r, 8))
        return Bad();
    const bool ascii = params.asciiRevision;

    // The revision shown is the one the run compares: a number the run cannot read
    // back from the text (QVZCMN_FwRevText) makes the revision unknown, as does zero.
    QString text;
    if (type == MODELNAME_JXQ4600_8G || type == MODELNAME_JXQ4600_16G) {
        int parts[5];
        for (int i = 0; i < 5; ++i) {
            const quint8 byte = Byte(window, r + 3 + i);
            parts[i] = ascii ? Digit(byte) : byte;
            if (parts[i] < 0)
                return Bad();
        }
        // Minor and patch are two single digits each ("Rev.%1.%2%3.%4%5").
        for (int i = 1; i < 5; ++i) {
            if (parts[i] > 9)
                return Bad();
        }
        text = QVZCMN_FwRevText(parts[0], parts[1] * 10 + parts[2], parts[3] * 10 + parts[4], 0);
    } else {
        const int major = RevisionNumber(window, r, ascii);
        const int minor = RevisionNumber(window, r + 2, ascii);
        int patch = RevisionNumber(window, r + 4, ascii);
        const int build = RevisionNumber(window, r + 6, ascii);
        if (major < 0 || minor < 0 || patch < 0 || build < 0)
            return Bad();
        // These models' files of 3.07 and 3.08 carry patch 0 for what the switch reports as patch 1.
        if (patch == 0 && major == 3
            && (((type == MODELNAME_JXQ4610_5G || type == MODELNAME_JXQ4610_8G) && minor == 7)
                || (type == MODELNAME_JXQ4610P_8G && minor == 8)))
            patch = 1;
        text = QVZCMN_FwRevText(major, minor, patch, build);
    }
    if (text.isEmpty())
        return Bad();
    return {true, text};
}

} // namespace

StQvzFwHeader QvzCheckFwHeader(const QByteArray &file, EModelNameType type, const StQvzFwFileParams &params)
{
    return CheckFwHeader([&file](qint64 offset) { return QvzFwHeaderWindow(file, offset); }, type, params);
}

QByteArray QvzFwHeaderWindow(QIODevice &file, qint64 offset)
{
    QByteArray window(kQvzFwHeaderWindow, '\0');
    if (offset < 0 || offset >= file.size() || !file.seek(offset))
        return window;
    // What cannot be read stays zero, as past the end of the data.
    qint64 filled = 0;
    while (filled < kQvzFwHeaderWindow) {
        const qint64 got = file.read(window.data() + filled, kQvzFwHeaderWindow - filled);
        if (got <= 0)
            break;
        filled += got;
    }
    return window;
}

StQvzFwHeader QvzCheckFwHeader(QIODevice &file, EModelNameType type, const StQvzFwFileParams &params)
{
    return CheckFwHeader([&file](qint64 offset) { return QvzFwHeaderWindow(file, offset); }, type, params);
}

QString QvzFwBadFileText()
{
    return CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_FILE_INVALID));
}

QString QvzFwFileRevisionText(const QByteArray &file, EModelNameType type)
{
    const StQvzFwHeader header = QvzCheckFwHeader(file, type, QvzFwFileParams(type));
    return header.valid ? header.revision : QvzFwBadFileText();
}

QString QvzFwFileRevisionText(QIODevice &file, EModelNameType type)
{
    const StQvzFwHeader header = QvzCheckFwHeader(file, type, QvzFwFileParams(type));
    return header.valid ? header.revision : QvzFwBadFileText();
}

bool QvzUnknownFwRevision(const QString &revision)
{
    const QByteArray parsed = QVZCMN_ConvertFwRev_Build(revision);
    for (char part : parsed) {
        if (part != 0)
            return false;
    }
    return true;
}

bool QvzSameFwRevision(const QString &first, const QString &second)
{
    if (QvzUnknownFwRevision(first) || QvzUnknownFwRevision(second))
        return false;
    return QVZCMN_JdgFwRev_Build(QVZCMN_ConvertFwRev_Build(first), QVZCMN_ConvertFwRev_Build(second));
}
