#pragma once
// The main window's own pictures: the banner logo and program icon, the toolbar
// and agent-list buttons, the tree's marks, the device list's small pictures and
// the Dante device panel with its indicators; and the few pictures of the
// whole-network map, the batch dialogs and the switch settings window.
//
// Each picture is drawn at the size its place in the window gives it, so the
// form shows it pixel for pixel.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace WindowPictures {

// File name and picture of every PNG of these windows.
QList<QPair<QString, QImage>> DrawAll();

// The program icon as an .ico file: one PNG-compressed entry per size, from
// 16 to 256 pixels, which Qt's ICO reader and the desktops read alike.
QByteArray DrawProgramIcon();

} // namespace WindowPictures
