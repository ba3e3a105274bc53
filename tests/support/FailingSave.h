#pragma once
// A place a save fails at, by name, for the `_data` rows of tests of a user's save: a
// read-only folder, a full disk, a FIFO at the path, a file-size limit; or none, where
// the save reaches its file. Made in two steps: Place() makes what stands in the folder
// before the test looks (file calls of the test's own), Arm() the limits of the process
// once a trace of the window's thread runs (a limit set before would be inherited by the
// tracer and cut its own output). Everything is undone when it goes.

#include "CutWrites.h"
#include "FileKind.h"
#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"
#include "RootTests.h"

#include "common/QvzWholeFile.h"

#include <QString>
#include <QtTest>

#include <memory>

class CFailingSave
{
public:
    // "none", "read-only folder", "full disk", "fifo at the path" or "size bound".
    explicit CFailingSave(const QString &kind) : m_kind(kind) {}

    // The fault a save to `path` is refused with; kNone for "none".
    EQvzSaveFault Fault() const
    {
        if (m_kind == QLatin1String("read-only folder"))
            return EQvzSaveFault::kReadOnly;
        if (m_kind == QLatin1String("full disk"))
            return EQvzSaveFault::kNoSpace;
        if (m_kind == QLatin1String("fifo at the path"))
            return EQvzSaveFault::kFifo;
        if (m_kind == QLatin1String("size bound"))
            return EQvzSaveFault::kSizeLimit;
        return EQvzSaveFault::kNone;
    }
    // What the refusal box says for `path`; empty for "none".
    QString UserText(const QString &path) const
    {
        StQvzSaveResult refused;
        refused.fault = Fault();
        refused.path = path;
        return refused.userText();
    }

    // Makes what the save meets at `path` in `folder` (a FIFO, the folder read-only);
    // false when it cannot be made here.
    bool Place(const QString &folder, const QString &path)
    {
        if (m_kind == QLatin1String("fifo at the path"))
            return MakeFileKindAt(path, QStringLiteral("fifo"));
        if (m_kind == QLatin1String("read-only folder")) {
            m_readOnly = std::make_unique<CReadOnlyFolder>(folder);
            return m_readOnly->IsSet();
        }
        return true;
    }
    // Sets the limit a save meets on the disk (no byte free, a file-size limit of a
    // few bytes) until Disarm() or the end.
    bool Arm()
    {
        if (m_kind == QLatin1String("full disk"))
            m_full = std::make_unique<CDiskFull>(0);
        if (m_kind == QLatin1String("size bound")) {
            m_limit = std::make_unique<CFileSizeLimit>(4);
            return m_limit->IsSet();
        }
        return true;
    }
    void Disarm()
    {
        m_full.reset();
        m_limit.reset();
    }

    static void AddRows()
    {
        QTest::addColumn<QString>("failing");
        for (const char *kind : {"none", "read-only folder", "full disk", "fifo at the path", "size bound"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

private:
    QString m_kind;
    std::unique_ptr<CReadOnlyFolder> m_readOnly;
    std::unique_ptr<CDiskFull> m_full;
    std::unique_ptr<CFileSizeLimit> m_limit;
};
