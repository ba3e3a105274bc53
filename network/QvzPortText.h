#pragma once
// The port texts of the snapshot file and the messages ("4.3" is port 3 of the
// fourth stack unit, port number 603) from the model's own registry, and the model
// text a device is saved under. Texts are read back with the catalogue's
// QVZCMN_PortStrToNum.

#include <QByteArray>
#include <QString>

#include "catalog/QvzStackPortText.h"

class CModelInfo;
class CModelDataInfo;

// The port text of a port of the device parentMac, from its registry record (see
// the catalogue's form); a null registry counts as an unknown device.
QString QVZCMN_PortNumToStr(CModelInfo *registry, const QByteArray &parentMac, unsigned port);
// The record's colour model name; when it has none and its model comes in colours,
// the catalogue's colour name for its serial number; otherwise empty.
QString QvzModelNameWithColorInformation(const CModelDataInfo &record);
