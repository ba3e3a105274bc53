#pragma once
// The main window as the layers above the device-access facade reach it.
//
// Free functions of the common layer and the workers of the registry, the network
// model and the views ask the one main window for components and for GUI state.
// The main window implements IQvzHost and installs itself with SetQVZmonitorWindow()
// before it builds any component; tests install a fake. The protocol and the facade
// never call it: they are handed the small seams of QvzSeams.h instead.

#include "QvzSeams.h"

class IQvzNetworkController;

// Keys of "setting.ini" values kept by the main window.
enum INI_KEYDEF_E {
    INI_KEY_FILETRANSFER_BUNDLESIZE = 0, // group FileTransfer, key BundleSize, default "100"
};

// "setting.ini" values and the Dante switch, as the main window keeps them.
class IQvzSettings
{
public:
    virtual ~IQvzSettings() = default;
    virtual QString GetSettingIniData(INI_KEYDEF_E key) = 0;
    virtual bool IsEnableDante() = 0;
};

// The agent list's view state: which main view is shown and the idle hold of the
// monitoring threads during a batch operation.
class IQvzAgentListState
{
public:
    virtual ~IQvzAgentListState() = default;
    // 0 the network map, 1 the agent list.
    virtual int GetDispStatus() = 0;
    virtual bool GetThreadConditionChangeIdle() = 0;
};

// The reply counters of the open firmware and CONFIG file dialogs.
class IQvzFileDialogReplies
{
public:
    virtual ~IQvzFileDialogReplies() = default;
    virtual void SetFwMaxReplyCount(int count) = 0;
    virtual void SetFwReplyCount(int count, const quint8 *mac) = 0;
    virtual void SetConfigMaxReplyCount(int count) = 0;
    virtual void SetConfigReplyCount(int count) = 0;
};

// What the layers above the facade ask of the main window (QVZmonitor).
class IQvzHost : public IQvzSelectedInterface,
                 public IQvzSettings,
                 public IQvzAgentListState,
                 public IQvzFileDialogReplies
{
public:
    ~IQvzHost() override = default;

    // The device-access facade as the layers above it use it (its interface, so a
    // fake can stand in).
    virtual IQvzNetworkController *GetCNetworkController() = 0;
    virtual IQvzNetworkManager *GetCNetworkManager() = 0;
    virtual IQvzModelRegistry *GetCModelInfo() = 0;
};

// The one host of the process; the main window installs itself before it builds
// any component that calls it, tests install a fake.
IQvzHost *GetQVZmonitorWindow();
void SetQVZmonitorWindow(IQvzHost *host);
