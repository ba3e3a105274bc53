#pragma once
// Where the Dante layer's events go: the device-access facade implements it with its
// event queue, so events reach the network model's intake without the layer knowing
// the facade.

#include "protocol/codec/StEventData.h"

class IDanteEventSink
{
public:
    virtual ~IDanteEventSink() = default;
    // Queues a copy; a record without a MAC is dropped (the safe-mode event excepted).
    virtual int SetEventData(const StEventData &record) = 0;
};
