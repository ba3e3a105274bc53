#pragma once
// Front panels and tree icons of the catalogued models.

#include <QImage>

#include "catalog/PortPositions.h"

namespace PanelPictures {

// The panel picture at the given position of the model's picture list.
QImage DrawPanel(const stPanelLayout &layout, int pictureIndex);
// The tree icon at the given position of the model's icon list.
QImage DrawTreeIcon(const stPanelLayout &layout, int iconIndex);
// Tree icons of a Dante device and of a device whose model is not known.
QImage DrawDanteIcon();
QImage DrawUnknownDeviceIcon();

} // namespace PanelPictures
