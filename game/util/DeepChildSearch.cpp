/*
 * Finds a named descendant depth-first: a match deep under the first child wins over one under the
 * second.
 */
#include "game/util/DeepChildSearch.h"

phx::GameObject* DeepChildSearch::FindDeepChild(const phx::GameObject& root, std::string_view name) {
    if (phx::GameObject* direct = root.FindChild(name)) return direct;
    for (phx::GameObject* child : root.children())
        if (phx::GameObject* found = FindDeepChild(*child, name)) return found;
    return nullptr;
}
