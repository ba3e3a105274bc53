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

StQvzFwHeader QvzCheckFwHeader(const QByteArray &file, EModelNameType type, const StQvzFwFileParams &params)
{
    QByteArray window = QvzFwHeaderWindow(file, 0);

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
        window = QvzFwHeaderWindow(file, offset);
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

    if (type == MODELNAME_JXQ4600_8G || type == MODELNAME_JXQ4600_16G) {
        int parts[5];
        for (int i = 0; i < 5; ++i) {
            const quint8 byte = Byte(window, r + 3 + i);
            parts[i] = ascii ? Digit(byte) : byte;
            if (parts[i] < 0)
                return Bad();
        }
        if (parts[0] == 0 && parts[1] == 0 && parts[2] == 0 && parts[3] == 0 && parts[4] == 0)
            return Bad();
        return {true, QStringLiteral("Rev.%1.%2%3.%4%5")
                          .arg(parts[0])
                          .arg(parts[1])
                          .arg(parts[2])
                          .arg(parts[3])
                          .arg(parts[4])};
    }

    const int major = RevisionNumber(window, r, ascii);
    const int minor = RevisionNumber(window, r + 2, ascii);
    int patch = RevisionNumber(window, r + 4, ascii);
    const int build = RevisionNumber(window, r + 6, ascii);
    if (major < 0 || minor < 0 || patch < 0 || build < 0)
        return Bad();
    if (major == 0 && minor == 0 && patch == 0 && build == 0)
        return Bad();
    // These models' files of 3.07 and 3.08 carry patch 0 for what the switch reports as patch 1.
    if (patch == 0 && major == 3
        && (((type == MODELNAME_JXQ4610_5G || type == MODELNAME_JXQ4610_8G) && minor == 7)
            || (type == MODELNAME_JXQ4610P_8G && minor == 8)))
        patch = 1;
    QString text = QStringLiteral("Rev.%1.%2.%3").arg(major).arg(minor, 2, 10, QLatin1Char('0')).arg(patch, 2, 10, QLatin1Char('0'));
    if (build != 0)
        text += QStringLiteral(" (build %1)").arg(build);
    return {true, text};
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
