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
    const QString path = m_file.path();
    QByteArray bytes;
    switch (m_file.read(&bytes)) {
    case EQvzUserFileRead::kAbsent:
        return 0;
    case EQvzUserFileRead::kUnreadable:
    case EQvzUserFileRead::kTooLarge:
        // Not a regular file (a FIFO blocks a reader for ever), or larger than any the
        // program writes: no store of ours. Kept as ".bad" before a save makes one.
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
    QvzIniReadMap(bytes, &m_map, &dropped);
    if (dropped.isEmpty())
        return 0;
    // The lines that read as objects to Qt's own reader too are kept in a copy of the
    // file, and the file saved without them, every other byte as it was; any other
    // value read as an object only once decoded is read as absent.
    QStringList lines;
    const QByteArray mended = QvzIniWithoutStreamedValues(bytes, &lines);
    qCWarning(lcCommon).noquote() << "settings file" << path << "holds values written as objects, read as absent:"
                                  << dropped.join(QStringLiteral(", "));
    if (lines.isEmpty())
        return 0;
    if (mode == ELoad::kReadOnly) {
        // A save would lose those lines: the file is only read.
        m_writable = false;
        return 0;
    }
    QString error;
    if (!m_file.keepAsBad() || !m_file.saveWhole(mended, &error)) {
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

QVariant QvzIniStore::value(const QString &key, const QVariant &fallback) const
{
    return m_map.value(FullKey(key), fallback);
}

bool QvzIniStore::contains(const QString &key) const
{
    return m_map.contains(FullKey(key));
}

void QvzIniStore::setValue(const QString &key, const QVariant &value)
{
    const QString full = FullKey(key);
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

bool QvzIniStore::sync(QString *error)
{
    if (!m_changed)
        return true;
    const auto refuse = [&](const QString &text) {
        qCWarning(lcCommon).noquote() << text;
        if (error)
            *error = text;
        return false;
    };
    if (!m_writable)
        return refuse(QStringLiteral("settings file %1 is left as it was: it is not written this run")
                          .arg(m_file.path()));
    QByteArray bytes;
    if (!QvzIniWriteMap(m_map, &bytes))
        return refuse(QStringLiteral("settings file %1 not written: a value has no INI form").arg(m_file.path()));
    // The folder is made for a first store, as QSettings made it.
    QDir().mkpath(QFileInfo(m_file.path()).absolutePath());
    QString why;
    if (!m_file.saveWhole(bytes, &why))
        return refuse(QStringLiteral("settings file %1 not written, the old one kept: %2").arg(m_file.path(), why));
    m_changed = false;
    return true;
}
