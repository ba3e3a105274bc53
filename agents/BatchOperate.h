#pragma once
// One agent of a batch run as a step-1 dialog hands it to its run dialog.

#include <QByteArray>
#include <QString>

struct _SlavesOperate {
    QByteArray macAddress; // six raw bytes
    QString filePath;      // the file sent to the agent (or, for an export, written)
    QString fileRevision;  // firmware update: the revision read from the file's header, or the bad-file text
};
