#pragma once
// Something a wired event can do to a physics body: the object passed in is the body's object.
// Objects without a body are left alone.

#include "platform/core/engine.h"

class IBodyModifier : public phx::Component {
public:
    virtual void Modify(phx::ObjectRef body) = 0;
};
