#pragma once
// Debug output by layer, and the one message handler of the program.
//
// Every layer logs through its own category (qCDebug(lcLink) << ...), so a user
// can quieten or raise one layer with QT_LOGGING_RULES, e.g.
// "meshlook.protocol.link.debug=false". The handler writes each message as one
// line of UTF-8 bytes to stderr and, when a debug file is set, appends the same
// line to it: Japanese device names arrive intact whatever the locale's 8-bit
// encoding is.

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcCommon)   // "meshlook.common"
Q_DECLARE_LOGGING_CATEGORY(lcCatalog)  // "meshlook.catalog"
Q_DECLARE_LOGGING_CATEGORY(lcCodec)    // "meshlook.protocol.codec"
Q_DECLARE_LOGGING_CATEGORY(lcLink)     // "meshlook.protocol.link"
Q_DECLARE_LOGGING_CATEGORY(lcEngine)   // "meshlook.protocol.engine"
Q_DECLARE_LOGGING_CATEGORY(lcDante)    // "meshlook.dante"
Q_DECLARE_LOGGING_CATEGORY(lcFacade)   // "meshlook.facade"
Q_DECLARE_LOGGING_CATEGORY(lcRegistry) // "meshlook.registry"
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)  // "meshlook.network"
Q_DECLARE_LOGGING_CATEGORY(lcEvents)   // "meshlook.events"
Q_DECLARE_LOGGING_CATEGORY(lcViews)    // "meshlook.views"
Q_DECLARE_LOGGING_CATEGORY(lcApp)      // "meshlook.app"
// Layers that had no category of their own.
Q_DECLARE_LOGGING_CATEGORY(lcCore)     // "meshlook.core"
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // "meshlook.switchsettings"
Q_DECLARE_LOGGING_CATEGORY(lcTools)    // "meshlook.tools"
Q_DECLARE_LOGGING_CATEGORY(lcAgents)   // "meshlook.agents"
// The window's step-by-step tracing (key presses, selection changes, the shutdown's
// passes): off unless asked for with "meshlook.debug.debug=true". Only app/, the
// window itself, traces through it; the layers below use their own category.
Q_DECLARE_LOGGING_CATEGORY(lcDebug)    // "meshlook.debug"

namespace QvzLog {

// Makes our handler the process's message handler. Safe to call more than once.
void InstallMessageHandler();
// Appends every following line to this file as well; an empty path stops that.
// False (and no file) when it cannot be opened for appending. Each line goes to the
// file whole: one the disk cuts short (full, or a file-size limit) is taken back, and
// the file is closed and written no more; stderr says once why it stopped.
bool SetDebugFile(const QString &path);
// The bytes one message becomes: "<category>: <text>\n" (the category is left
// out for Qt's "default"), UTF-8, one line: line breaks inside the text become
// blanks so a message cannot forge another line.
QByteArray FormatLine(const QMessageLogContext &context, const QString &message);

} // namespace QvzLog
