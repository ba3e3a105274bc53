#pragma once
// What the VLAN registration dialog needs of the main window: the program's registered
// VLAN list, and replacing it (which has the label-setting file saved). The main window
// implements it; tests give a fake that counts the saves.

#include "registry/IQvzRegistryHost.h"
#include "registry/LabelSaveTell.h"

#include <QList>

class IQvzVlanRegistrationHost
{
public:
    virtual ~IQvzVlanRegistrationHost() = default;

    // Replaces *out with a copy of the registered list (default entry first).
    virtual void GetLabelSettingVlanList(QList<vlanData_t> *out) = 0;
    // Makes `list` the registered list at once; the label-setting file is written on the
    // save queue and `tell` hears how that went (nothing when no save was made). The
    // list stays registered in memory whether or not the file took it.
    virtual void SaveRegisteredVlanList(const QList<vlanData_t> &list, const StLabelSaveTell &tell) = 0;
};
