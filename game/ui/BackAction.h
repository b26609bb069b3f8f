#pragma once
// Gives an on-screen button the back press: wire its click to InvokeBackAction.

#include "platform/core/engine.h"

class BackAction : public phx::Component {
public:
    void InvokeBackAction();
};
