#pragma once
// Where a file transfer reports its progress and reply counts.
//
// The answers go above the protocol (the registry forwards progress to the per-agent
// and batch firmware dialogs; the open file dialogs count replies). The engine owns
// this interface and the facade implements it with the seams it was given; tests
// record the calls. Calls come on the transfer's own thread.

#include "common/QvzResult.h"

#include <QtGlobal>

class IWPCTransferReport
{
public:
    virtual ~IWPCTransferReport() = default;
    // Bytes sent so far, the whole length at success, -1 with the result at a failure;
    // noBatch keeps the result from the batch firmware dialog.
    virtual void FwUpStatusUpdate(int progress, const StQvzRetWithSwitchResult &result, bool noBatch) = 0;
    virtual void SetFwMaxReplyCount(int count) = 0;
    // Replies so far, or -1 when the transfer failed.
    virtual void SetFwReplyCount(int count, const quint8 *mac) = 0;
    virtual void SetConfigMaxReplyCount(int count) = 0;
    virtual void SetConfigReplyCount(int count) = 0;
};
