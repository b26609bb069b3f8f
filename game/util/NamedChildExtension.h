#pragma once

#include "game/util/DeepChildSearch.h"

#include "platform/core/engine.h"

#include <string_view>

class NamedChildExtension {
public:
    // The component of kind T on FindDeepChild(root, childName); none without such a descendant or
    // component.
    template <class T>
    static T* FindInNamedChild(const phx::GameObject& root, std::string_view childName) {
        phx::GameObject* child = DeepChildSearch::FindDeepChild(root, childName);
        return child ? child->GetComponent<T>() : nullptr;
    }
};
