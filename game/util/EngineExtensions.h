#pragma once
// Helpers on engine values: layer masks, safe indexing, component lookups.

#include "platform/core/engine.h"
#include "platform/core/types.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

class EngineExtensions {
public:
    // Whether the mask has bit (layer mod 32): the mask equals itself with that bit added.
    static bool Contains(phx::LayerMask mask, int layer);

    // The element at `index` clamped into the list; the element type's default (none) when empty.
    template <class List>
    static auto GetSafe(const List& list, int index) -> std::remove_cvref_t<decltype(list[0])> {
        using T = std::remove_cvref_t<decltype(list[0])>;
        const int n = static_cast<int>(std::size(list));
        if (n == 0) return T{};
        return list[static_cast<std::size_t>(std::clamp(index, 0, n - 1))];
    }

    template <class T>
    static T& GetOrAddComponent(phx::GameObject& object) {
        if (T* existing = object.GetComponent<T>()) return *existing;
        return object.AddComponent<T>();
    }

    // Depth first over the children of `parent` (not `parent` itself): the first child carrying the
    // tag ends the search at its level with its own component of kind T, or none; other children are
    // searched the same way and their result is taken when it is not none.
    template <class T>
    static T* FindComponentInChildWithTag(const phx::GameObject& parent, std::string_view tag) {
        for (phx::GameObject* child : parent.children()) {
            if (child->CompareTag(tag)) return child->GetComponent<T>();
            if (T* found = FindComponentInChildWithTag<T>(*child, tag)) return found;
        }
        return nullptr;
    }
};
