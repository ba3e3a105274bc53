#include "QvzIniStore.h"

#include "QvzIniFormat.h"
#include "QvzIniGuard.h"
#include "QvzLog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A key as QSettings takes it: no empty part before, between or after its parts.
QString Normalised(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

} // namespace

int QvzIniStore::load(ELoad mode)
{
    m_map.clear();
    m_changed = false;
    m_writable = true;
    m_found = false;
    m_oversized = false;
    m_unread = false;
    const QString path = m_file.path();
    QByteArray bytes;
    // Read up to the read bound; what is written stays within the file's bound.
    const QvzUserFile reading(path, qMax(m_bounds.fileBytes, m_bounds.readBytes));
    switch (reading.read(&bytes)) {
    case EQvzUserFileRead::kAbsent:
        return 0;
    case EQvzUserFileRead::kUnreadable:
    case EQvzUserFileRead::kTooLarge:
        // Not a regular file (a FIFO blocks a reader for ever), or larger than any the
        // program reads: no store of ours. Kept as ".bad" before a save makes one.
        if (mode == ELoad::kMend && m_file.setAside()) {
            qCWarning(lcCommon).noquote() << "settings file" << path
                                          << "is no settings file of ours (not a regular file, or too large),"
                                             " kept as .bad";
            return 1;
        }
        qCWarning(lcCommon).noquote() << "settings file" << path << "cannot be read"
                                      << (mode == ELoad::kMend ? "nor set aside" : "") << "; it is left as it is";
        m_writable = false;
        return -1;
    case EQvzUserFileRead::kRead:
        m_found = true;
        break;
    }
    QStringList dropped;
    QStringList unread;
    QvzIniReadMap(bytes, &m_map, &dropped, &unread);
    // Lines no one reads would go with the first save: the file is kept whole as ".bad"
    // before it, and the log says which.
    m_unread = !unread.isEmpty();
    if (m_unread)
        qCWarning(lcCommon).noquote() << "settings file" << path
                                      << "holds lines no key is read from; it is kept as .bad before it is saved:"
                                      << unread.join(QStringLiteral(", "));
    m_oversized = bytes.size() > m_bounds.fileBytes;
    if (m_oversized) {
        qCWarning(lcCommon).noquote() << "settings file" << path << "is larger than its bound of"
                                      << m_bounds.fileBytes << "bytes (" << bytes.size()
                                      << "): read, and saved without what the program does not use";
        // Its save keeps it whole as ".bad" and writes only what the map holds: the
        // lines left out below go with it.
        m_changed = mode == ELoad::kMend;
        m_writable = mode == ELoad::kMend;
    }
    // Whether a line must go is the guard's to say, line by line as Qt's reader would
    // read it, whatever our reader made of it (a line under a section it left out is read
    // by nobody, yet Qt's reader would stream it): the file saved without those lines
    // reads the same as the file read now, since no such line is ever taken.
    QStringList lines;
    const QByteArray mended = QvzIniWithoutStreamedValues(bytes, &lines);
    if (!dropped.isEmpty() || !lines.isEmpty())
        qCWarning(lcCommon).noquote() << "settings file" << path << "holds values written as objects, not read:"
                                      << (dropped + lines).join(QStringLiteral(", "));
    if (lines.isEmpty() || m_oversized)
        return 0;
    if (mode == ELoad::kReadOnly) {
        // A save would lose those lines: the file is only read.
        m_writable = false;
        return 0;
    }
    QString error;
    if (!m_file.keepAsBad() || !m_file.saveWhole(mended, &error)) {
        // The values read stay: they are what the file holds but for those lines.
        qCWarning(lcCommon).noquote() << "settings file" << path << "could not be mended, left as it is:" << error;
        m_writable = false;
        return -1;
    }
    return 1;
}

QString QvzIniStore::FullKey(const QString &key) const
{
    if (m_groups.isEmpty())
        return Normalised(key);
    return Normalised(m_groups.join(QLatin1Char('/')) + QLatin1Char('/') + key);
}

bool QvzIniStore::OwnValueAt(QSettings::SettingsMap::const_iterator it) const
{
    if (m_bounds.ownLineBytes <= 0)
        return true;
    // Text is measured in its longer spelling too, as the bytes the program may take it
    // as and write back (each character up to three bytes, each byte escaped): a value
    // read here is then within the bound however the program writes it again.
    int line = QvzIniLineBytes(it.key(), it.value());
    if (line >= 0 && it.value().userType() == QMetaType::QString)
        line = qMax(line, QvzIniLineBytes(it.key(), QVariant(it.value().toByteArray())));
    return line >= 0 && line <= m_bounds.ownLineBytes;
}

QVariant QvzIniStore::value(const QString &key, const QVariant &fallback) const
{
    const QString full = FullKey(key);
    m_own.insert(full);
    // A value longer than any the program writes for its keys is none it wrote: absent,
    // in every run alike, whether a save kept it or had to leave it out.
    const auto it = m_map.constFind(full);
    return it != m_map.cend() && OwnValueAt(it) ? it.value() : fallback;
}

bool QvzIniStore::contains(const QString &key) const
{
    const QString full = FullKey(key);
    m_own.insert(full);
    const auto it = m_map.constFind(full);
    return it != m_map.cend() && OwnValueAt(it);
}

void QvzIniStore::setValue(const QString &key, const QVariant &value)
{
    const QString full = FullKey(key);
    m_own.insert(full);
    auto it = m_map.find(full);
    if (it != m_map.end() && it.value() == value && it.value().type() == value.type())
        return;
    m_map.insert(full, value);
    m_changed = true;
}

void QvzIniStore::beginGroup(const QString &group)
{
    m_groups.append(group);
}

void QvzIniStore::endGroup()
{
    if (!m_groups.isEmpty())
        m_groups.removeLast();
}

bool QvzIniStore::sync(QString *error, StQvzSaveResult *result)
{
    if (result)
        *result = StQvzSaveResult::Saved(m_file.path());
    if (!m_changed)
        return true;
    const auto refuse = [&](const QString &text) {
        qCWarning(lcCommon).noquote() << text;
        if (error)
            *error = text;
        if (result && result->saved()) {
            result->fault = EQvzSaveFault::kOther;
            result->detail = text;
        }
        return false;
    };
    if (!m_writable)
        return refuse(QStringLiteral("settings file %1 is left as it was: it is not written this run")
                          .arg(m_file.path()));
    QByteArray bytes;
    if (!QvzIniWriteMap(m_map, &bytes))
        return refuse(QStringLiteral("settings file %1 not written: a value has no INI form").arg(m_file.path()));
    QSettings::SettingsMap kept = m_map;
    QStringList left;
    if (bytes.size() > m_bounds.fileBytes) {
        // Qt's writer spells some text longer than a person may have (a raw letter becomes
        // an escape), and a file read past its bound is longer still: what goes to stay
        // within the bound is what the program does not use, never its own values.
        kept.clear();
        for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
            if (m_own.contains(it.key()) && OwnValueAt(it))
                kept.insert(it.key(), it.value());
            else
                left.append(it.key());
        }
        if (!QvzIniWriteMap(kept, &bytes))
            return refuse(QStringLiteral("settings file %1 not written: a value has no INI form").arg(m_file.path()));
        if (bytes.size() > m_bounds.fileBytes)
            return refuse(QStringLiteral("settings file %1 not written, the old one kept: the program's own values"
                                         " alone take %2 bytes, over its bound of %3")
                              .arg(m_file.path())
                              .arg(bytes.size())
                              .arg(m_bounds.fileBytes));
    }
    // The folder is made for a first store, as QSettings made it.
    QDir().mkpath(QFileInfo(m_file.path()).absolutePath());
    // What is left out, or a file read past its bound, is kept whole before the save.
    if ((m_oversized || m_unread || !left.isEmpty()) && !m_file.keepAsBad())
        return refuse(QStringLiteral("settings file %1 not written, the old one kept: no copy of it could be kept"
                                     " as .bad")
                          .arg(m_file.path()));
    QString why;
    const StQvzSaveResult saved = m_file.saveWhole(bytes, &why);
    if (!saved) {
        if (result)
            *result = saved;
        return refuse(QStringLiteral("settings file %1 not written, the old one kept: %2").arg(m_file.path(), why));
    }
    if (!left.isEmpty())
        qCWarning(lcCommon).noquote() << "settings file" << m_file.path() << "saved within its bound of"
                                      << m_bounds.fileBytes
                                      << "bytes without the keys the program does not use, kept in its .bad copy:"
                                      << left.join(QStringLiteral(", "));
    m_map = kept;
    m_changed = false;
    m_oversized = false;
    m_unread = false;
    return true;
}
