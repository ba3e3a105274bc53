#pragma once
// The main window's form, Ui_QVZmonitorClass (QVZmonitor.ui).
//
// setupUi() loads the banner, toolbar and panel pictures from ":/QVZmonitor/Resources/",
// which live in a static library: call InitMeshlookResources() (resources/MeshlookResources.h)
// before it, or the pictures stay empty. Its texts are translated in the context
// "QVZmonitorClass"; retranslateUi() sets them again after a translator changes.

#include "ui_QVZmonitor.h"
