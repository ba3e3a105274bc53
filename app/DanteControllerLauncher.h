#pragma once
// The one way the program starts the Dante Controller, a separate application of
// Audinate's. The main window hands its process object to the launcher and reacts
// to the process's signals (a failed start: the "not found" warning); tests put a
// launcher of their own in its place.

#include <QProcess>

#include <functional>

// Starts the Dante Controller on `process` without a shell. On macOS it is opened
// as the application bundle "/Applications/Dante Controller.app"; elsewhere there
// is no Dante Controller to start, and the process reports a failed start
// (QProcess::FailedToStart) as for a missing installation.
void QvzLaunchDanteController(QProcess *process);

using QvzDanteControllerLauncher = std::function<void(QProcess *process)>;
