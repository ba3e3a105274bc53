#pragma once
// What the VLAN registration dialog needs of the main window: the program's registered
// VLAN list, and replacing it (which saves the label-setting file at once). The main
// window implements it; tests give a fake that counts the saves.

#include "common/QvzWholeFile.h"
#include "registry/IQvzRegistryHost.h"

#include <QList>

class IQvzVlanRegistrationHost
{
public:
    virtual ~IQvzVlanRegistrationHost() = default;

    // Replaces *out with a copy of the registered list (default entry first).
    virtual void GetLabelSettingVlanList(QList<vlanData_t> *out) = 0;
    // Makes *list the registered list and saves the label-setting file; the save's
    // outcome. The list stays registered in memory whether or not the file took it.
    virtual StQvzSaveResult SaveRegisteredVlanList(QList<vlanData_t> *list) = 0;
};
