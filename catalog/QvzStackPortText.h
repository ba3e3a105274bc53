#pragma once
// Port numbers as the user sees and types them. A stack gives each unit 200 numbers
// (unit k from 200 x (k - 1)); a port is shown as "<unit>.<port in unit>", or as its
// plain number on a switch that cannot be stacked. The device's record and model come
// from the registry through the main window; a MAC it does not know counts as a switch
// that is neither stacked nor stackable.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The display text of port `port` of the switch with this six-octet MAC.
QString QVZCMN_PortNumToStr(const QByteArray &mac, quint32 port);
// "2.5" -> 205, "12" -> 12: true and *number written when the text is a decimal
// number, or "<unit>.<port>" with a unit of 1 or more, and the result is a port
// number 0 to 800; false (nothing written) otherwise.
bool QVZCMN_PortStrToNum(const QString &text, quint32 *number);
