#pragma once
// The product's name and version as the About box and the batch reports show them.

#include <QString>

inline QString QvzProductName() { return QStringLiteral("Korvane Meshlook"); }
inline QString QvzProductVersion() { return QStringLiteral("1.10.1"); }
