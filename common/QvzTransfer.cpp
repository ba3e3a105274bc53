/*
 * Computes the check value, byte scrambling, names and plain copies that a transfer needs, with no
 * state beyond two tables built at compile time. Both hash functions go through Crc32, which wraps
 * the table step of fcs32 in the inversions at start and end. The array form then turns the number
 * into hex text and back into bytes through QVZCMN_ConvertHash, so its byte order does not depend
 * on the machine.
 */
#include "QvzTransfer.h"

#include "QvzConvert.h"

#include <QCoreApplication>
#include <QDateTime>

#include <array>

namespace {

constexpr std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        // Eight shifts, one for each bit of the index, with the low bit deciding whether the
        // reversed polynomial is mixed in; fcs32 relies on this low-bit-first order when it shifts
        // right.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> kCrcTable = MakeCrcTable();

// The program's own scramble table: a fixed xorshift sequence, so the table is the
// same in every build and no one's published table is copied.
constexpr std::array<quint8, QVZCMN_FW_SALT_LENGTH> MakeSaltTable()
{
    std::array<quint8, QVZCMN_FW_SALT_LENGTH> table{};
    // The seed must not be zero: xorshift maps zero to itself, and a table of zeros would leave
    // the bytes as they are.
    quint32 x = 0x4D53484Cu; // "MSHL"
    for (int i = 0; i < QVZCMN_FW_SALT_LENGTH; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        table[i] = static_cast<quint8>(x >> 11);
    }
    return table;
}

constexpr std::array<quint8, QVZCMN_FW_SALT_LENGTH> kSaltTable = MakeSaltTable();

quint32 Crc32(const unsigned char *data, int length)
{
    if (length <= 0)
        return 0;
    return static_cast<quint32>(fcs32(0xFFFFFFFFul, data, length) ^ 0xFFFFFFFFul);
}

} // namespace

unsigned long fcs32(unsigned long value, const unsigned char *data, int length)
{
    if (!data)
        return value;
    quint32 v = static_cast<quint32>(value);
    for (int i = 0; i < length; ++i)
        v = (v >> 8) ^ kCrcTable[(v ^ data[i]) & 0xFF];
    return v;
}

int QVZCMN_FileDataCalcHash(const unsigned char *data, unsigned long *out, int length)
{
    if (!data || !out)
        return -1;
    *out = Crc32(data, length);
    return 0;
}

int QVZCMN_FileDataCalcHashArrayData(const unsigned char *data, QByteArray *out, int length)
{
    if (!data || !out)
        return -1;
    // Padding to eight digits keeps each byte in its place: 0x1234 becomes "00001234" and then 00
    // 00 12 34, where an unpadded "1234" would give 12 34 00 00.
    const QString text = QStringLiteral("%1").arg(Crc32(data, length), 8, 16, QLatin1Char('0'));
    *out = QVZCMN_ConvertHash(text);
    return 0;
}

QByteArray QVZCMN_ConvertHash(const QString &text)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i) {
        int byte = 0;
        if (text.size() >= 2 * i + 2) {
            const int high = QvzHexDigit(text.at(2 * i));
            const int low = QvzHexDigit(text.at(2 * i + 1));
            if (high >= 0 && low >= 0)
                byte = high << 4 | low;
        }
        out.append(static_cast<char>(byte));
    }
    return out;
}

int libfwSalt(unsigned char *buffer, int length)
{
    if (length > QVZCMN_FW_SALT_LENGTH)
        return -1;
    if (length <= 0 || !buffer)
        return 0;
    for (int i = 0; i < length; ++i)
        buffer[i] ^= kSaltTable[static_cast<size_t>(i)];
    return 0;
}

QString QVZCMN_CreateConfigFilePath_FromMAC(const QByteArray &mac)
{
    const QString hex = QString::fromLatin1(mac.toHex());
    if (hex.size() != 12)
        return hex;
    QStringList pairs;
    for (int i = 0; i < 12; i += 2)
        pairs << hex.mid(i, 2);
    return pairs.join(QLatin1Char('_')) + QStringLiteral(".conf");
}

QString CreateConfigSaveDir(const QString &base)
{
    const QString separator = QCoreApplication::translate("QWidget", "/");
    const QString format = QCoreApplication::translate("QWidget", "yyyyMMddhhmmss");
    // The name is only as fine as one second, so two calls within the same second give the same
    // folder.
    return base + separator + QStringLiteral("config_") + QDateTime::currentDateTime().toString(format);
}

QString CreateOperateFilePath(const QString &folder, const QByteArray &mac)
{
    return folder + QCoreApplication::translate("QWidget", "/") + QVZCMN_CreateConfigFilePath_FromMAC(mac);
}

int QVZCMN_ChgConfigDataCharToStr(const unsigned char *data, QByteArray *out, unsigned length)
{
    if (!out)
        return -1;
    out->clear();
    if (data && length > 0)
        out->append(reinterpret_cast<const char *>(data), static_cast<int>(length));
    return 0;
}

int QVZCMN_ChgBulkFileDataCharToStr(const unsigned char *data, QByteArray *out, int length)
{
    if (!out)
        return -1;
    out->clear();
    // The length test also keeps a negative length from append, which would then measure the data
    // as a zero-terminated string.
    if (data && length > 0)
        out->append(reinterpret_cast<const char *>(data), length);
    return 0;
}
