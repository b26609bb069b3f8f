#pragma once

#include "platform/core/engine.h"

#include <string_view>

class DeepChildSearch {
public:
    // A direct child called `name` (the first), else the first match in each child's subtree in
    // order; none when no descendant has the name. `root` itself is not tested.
    static phx::GameObject* FindDeepChild(const phx::GameObject& root, std::string_view name);
};
