#pragma once
// Who hears how a save of the label-setting file went. The save runs on the ordered
// save queue (common/QvzSaveQueue.h), never on the asker's thread: `done` is called
// queued on `context`'s thread once it, or a later save that took its place (and so
// holds its state), has run; nobody is told when `context` is gone by then. A tell
// without `done` hears nothing: the save's refusal is only logged.

#include "common/QvzWholeFile.h"

#include <QObject>

#include <functional>

struct StLabelSaveTell {
    QObject *context = nullptr;
    std::function<void(const StQvzSaveResult &)> done;
};
