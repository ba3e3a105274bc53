#pragma once
// The icons a user may give a plain terminal in the connected-device list. They
// are not compiled in: they go into the "icon" folder next to the executable,
// where a user may add PNG icons of their own. "A00_default.png" is the icon of
// a terminal whose label names none.

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace TerminalIcons {

// File name and picture of every icon, each at the size of the list's kind cell.
QList<QPair<QString, QImage>> DrawAll();

} // namespace TerminalIcons
