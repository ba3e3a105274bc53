#pragma once
// The port texts of the snapshot file and the messages ("4.3" is port 3 of the
// fourth stack unit, port number 603), and the model text a device is saved under.

#include <QByteArray>
#include <QString>

class CModelInfo;
class CModelDataInfo;

// The port text of a port of the device parentMac, from its registry record: for a
// stacked switch (stack mode 2) "unit.port" (unit 1 below 200, 2 from 200, 3 from
// 400, 4 from 600); otherwise the plain number when the port is at most 200 and the
// model cannot be stacked, else "port / 200 + 1" "." "port % 200". A null registry
// counts as an unknown device.
QString QVZCMN_PortNumToStr(CModelInfo *registry, const QByteArray &parentMac, unsigned port);
// "u.p" gives (u - 1) × 200 + p; a text without a point (or with the point first) is
// taken as a plain decimal number. true and *out written on success; no range check.
bool QVZCMN_PortStrToNum(const QString &text, unsigned *out);
// The record's colour model name; when it has none and its model comes in colours,
// the catalogue's colour name for its serial number; otherwise empty.
QString QvzModelNameWithColorInformation(const CModelDataInfo &record);
