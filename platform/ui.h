#pragma once
// User-interface widgets: their state and logic, without drawing. The renderer reads them.
//
// GroupOpacity is the alpha and interactivity of a widget and everything beneath it; fades tween it.

#include "platform/engine.h"

namespace phx {

class GroupOpacity : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace phx
