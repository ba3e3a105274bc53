/*
 * Converts MAC addresses, IPv4 addresses and text values between their raw and written forms. Hex
 * reading runs from QvzHexDigit through HexPair to the MAC check and conversion, while JoinPairs
 * serves both separator styles and the display text. Bad input comes back as -1, false, an empty
 * result or the text unchanged, depending on the function, so callers must test for the form that
 * applies.
 */
#include "QvzConvert.h"

#include "QvzSeams.h"

#include <QStringList>

#include <cstring>

namespace {

// The byte of the two hex digits at pos, or -1; pos + 1 must lie inside text.
int HexPair(const QString &text, int pos)
{
    const int hi = QvzHexDigit(text.at(pos));
    const int lo = QvzHexDigit(text.at(pos + 1));
    // A valid pair lies in 0..255, so -1 cannot be mistaken for a byte; "7f" gives 7 * 16 + 15 =
    // 127.
    if (hi < 0 || lo < 0)
        return -1;
    return hi * 16 + lo;
}

QString JoinPairs(const QString &text, QChar separator)
{
    if (text.size() != 12)
        return text;
    QString out;
    // Twelve digits plus five separators make 17 characters.
    out.reserve(17);
    for (int i = 0; i < 12; i += 2) {
        if (i)
            out += separator;
        out += text.midRef(i, 2);
    }
    return out;
}

// A decimal octet of an IPv4 text: ASCII digits only, value at most 255.
int DecimalOctet(const QString &part)
{
    // Without this test an empty part, as in "1..2.3", would pass as 0.
    if (part.isEmpty())
        return -1;
    int value = 0;
    for (const QChar c : part) {
        const ushort u = c.unicode();
        if (u < '0' || u > '9')
            return -1;
        value = value * 10 + (u - '0');
        // Testing after each digit keeps value at 2559 or less (255 * 10 + 9), so a long run of
        // digits cannot overflow. Leading zeros are accepted and stay decimal: "010" is 10.
        if (value > 255)
            return -1;
    }
    return value;
}

} // namespace

int QvzHexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool QVZCMN_IsEnableMacAddress(const QString &text, bool colonForm)
{
    const int length = colonForm ? 17 : 12;
    const int step = colonForm ? 3 : 2;
    if (text.size() != length)
        return false;
    // In colon form the last pair starts at 15 and ends at 16, the last index of the 17 characters
    // the length test guarantees.
    for (int pos = 0; pos < length; pos += step) {
        if (HexPair(text, pos) < 0)
            return false;
    }
    return true;
}

bool QVZCMN_IsEnableMacAddress(const QByteArray &mac)
{
    return mac.size() == 6;
}

bool QVZCMN_IsInitMacAddress(const unsigned char *mac, unsigned length)
{
    if (length != 6 || mac == nullptr)
        return true;
    for (unsigned i = 0; i < 6; ++i) {
        if (mac[i] != 0)
            return false;
    }
    return true;
}

QString QVZCMN_AddColonMacAddr(const QString &text)
{
    return JoinPairs(text, QLatin1Char(':'));
}

QString QVZCMN_AddHyphenMacAddr(const QString &text)
{
    return JoinPairs(text, QLatin1Char('-'));
}

QString QVZCMN_DelColonMacAddr(const QString &text)
{
    if (text.size() != 17)
        return text;
    QString out;
    out.reserve(12);
    for (int pos = 0; pos < 17; pos += 3)
        out += text.midRef(pos, 2);
    return out;
}

QByteArray QVZCMN_ConvertMacAddr(const QString &text)
{
    // The check must come first: it keeps the indexes below inside the text, and HexPair's -1
    // would otherwise be stored as the byte 0xff.
    if (!QVZCMN_IsEnableMacAddress(text, false))
        return QByteArray();
    QByteArray mac(6, '\0');
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<char>(HexPair(text, i * 2));
    return mac;
}

QString QVZCMN_ConvertMacAddr(const QByteArray &mac)
{
    if (mac.size() != 6)
        return QString();
    return QString::fromLatin1(mac.toHex());
}

int QVZCMN_ChgMacAddrStrToChar(const QByteArray &mac, unsigned char *out)
{
    if (mac.size() != 6 || out == nullptr)
        return -1;
    memcpy(out, mac.constData(), 6);
    return 0;
}

int QVZCMN_ChgMacAddrCharToStr(const unsigned char *mac, QByteArray *out)
{
    if (out == nullptr)
        return -1;
    if (mac == nullptr) {
        // An empty key matches no device, where a stale one would address the wrong switch.
        out->clear();
        return -1;
    }
    *out = QByteArray(reinterpret_cast<const char *>(mac), 6);
    return 0;
}

QString QVZCMN_ConvertMACAddress4Display(const QByteArray &mac)
{
    const QByteArray hex = mac.toHex();
    if (mac.size() != 6)
        return QString::fromLatin1(hex);
    return QVZCMN_AddColonMacAddr(QString::fromLatin1(hex));
}

int QVZCMN_ChgCharToStr(const unsigned char *buffer, QByteArray &out, int length)
{
    // Tested before the null check, so a null buffer with length 0 is an empty success, not an
    // error.
    if (length <= 0) {
        out.clear();
        return 0;
    }
    if (buffer == nullptr) {
        out.clear();
        return -1;
    }
    out = QByteArray(reinterpret_cast<const char *>(buffer), length);
    return 0;
}

QByteArray QVZCMN_GetSelectIFMacAddr(IQvzSelectedInterface *selection)
{
    if (selection == nullptr)
        return QByteArray();
    QByteArray mac;
    selection->GetMACAddressSelectNetworkIF(mac);
    // The array starts empty, so a selection that fills nothing in also ends here.
    if (mac.size() != 6)
        return QByteArray();
    return mac;
}

int QVZCMN_ChgIpAddrStrToByteArray(const std::string &text, QByteArray *out)
{
    if (out == nullptr)
        return -1;
    const QString address = QString::fromUtf8(text.data(), int(text.size()));
    // Keeping empty parts makes "1.2.3.4." five parts, which the count refuses; skipping them
    // would let it pass as four.
    const QStringList parts = address.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return -1;
    // Octets are gathered locally so that a bad later part leaves the caller's array as it was.
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        const int octet = DecimalOctet(parts.at(i));
        if (octet < 0)
            return -1;
        bytes[i] = static_cast<char>(octet);
    }
    *out = bytes;
    return 0;
}

QString QVZCMN_ConvertIpAddress4Display(const QByteArray &address)
{
    if (address.size() != 4)
        return QString();
    // Read as unsigned because plain char may be signed: the byte 192 would otherwise print as
    // -64.
    const auto *b = reinterpret_cast<const unsigned char *>(address.constData());
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

QString QVZCMN_EnCodeEscapeString(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char(','))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString QVZCMN_DecodeEscapeString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            // Steps over the backslash so the character after it is appended untested; two
            // backslashes therefore yield one, and the second does not start a new escape.
            ++i;
            if (i >= text.size())
                break;
        }
        out += text.at(i);
    }
    return out;
}

bool QVZCMN_CutBothEndsOneChar(QString *text)
{
    // A lone quote both starts and ends with a quote, so the length test keeps it from counting as
    // a quoted text.
    if (text == nullptr || text->size() < 2)
        return false;
    if (!text->startsWith(QLatin1Char('"')) || !text->endsWith(QLatin1Char('"')))
        return false;
    *text = text->mid(1, text->size() - 2);
    return true;
}

QString QVZCMN_ChangeCtrlcodeString(const QString &text)
{
    QString out = text;
    // Replaces one for one, so the length stays the same; a line feed, for example, becomes a
    // blank and cannot split a row in two.
    for (QChar &c : out) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    }
    return out;
}
