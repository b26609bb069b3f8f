#pragma once
// Object removal on a designer's terms: removes its whole object `delay` game seconds after its first
// frame (the wait stops, and the object stays, if it is deactivated meanwhile).

#include "platform/core/engine.h"

class DestroyDelayed : public phx::Component {
public:
    float delay = 0.0f;

    void Start() override;

private:
    phx::Routine WaitAndDestroy();
};
