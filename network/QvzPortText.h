#pragma once
// The model text a device is saved under. The port texts of the snapshot file and the
// messages ("4.3" is port 3 of the fourth stack unit, port number 603) are the
// catalogue's, given the model's own registry; they are read back with the
// catalogue's QVZCMN_PortStrToNum.

#include <QByteArray>
#include <QString>

#include "catalog/QvzStackPortText.h"

class CModelDataInfo;

// The record's colour model name; when it has none and its model comes in colours,
// the catalogue's colour name for its serial number; otherwise empty.
QString QvzModelNameWithColorInformation(const CModelDataInfo &record);
