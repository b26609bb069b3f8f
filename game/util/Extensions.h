#pragma once
// The small extension helpers, one class each as the game names them: static functions on plain
// values, lists, colours, graphics and objects.

#include "game/util/DeepChildSearch.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/types.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class BoolExtension {
public:
    static int ToInt(bool value) { return value ? 1 : 0; }
};

class ColorExtension {
public:
    static phx::Color GetWithAlpha(phx::Color colour, float alpha) { return {colour.r, colour.g, colour.b, alpha}; }
};

// The alpha of a UI graphic (an image or a text: anything with a `phx::Color color`).
template <class G>
concept ColouredGraphic = requires(G& g) {
    { g.color } -> std::convertible_to<phx::Color>;
};

class DrawableExtension {
public:
    // Keeps the graphic's red, green and blue; sets its alpha.
    template <ColouredGraphic G>
    static void SetAlpha(G& graphic, float alpha) {
        graphic.color = ColorExtension::GetWithAlpha(graphic.color, alpha);
    }
};

// Helpers on engine values: layer masks, safe indexing, component lookups.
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

// Linear maps between a range and 0..1, not clamped. Callers keep min and max apart.
class FloatExtension {
public:
    static float Normalize01(float value, float min, float max);
    static float NormalizeFrom01(float value, float toMin, float toMax);
};

class GenericExtensions {
public:
    // Whether `t` equals its type's default value (nullptr for pointers) under the type's equality.
    template <class T>
    static bool IsDefault(const T& t) {
        return t == T{};
    }
};

// Helpers on any indexable list (size() and operator[]: std::vector, std::array, std::span...).
// Random draws come from the shared generator, so results follow its seed.
class ListExtension {
public:
    template <class List>
    using Element = std::remove_cvref_t<decltype(std::declval<const List&>()[0])>;

    // The element at a uniform random index; the element type's default (none) for an empty list.
    template <class List>
    static Element<List> GetRandom(const List& list) {
        if (list.size() == 0) return Element<List>{};
        return list[static_cast<std::size_t>(phx::Random::Range(0, static_cast<int>(list.size())))];
    }

    // `count` elements from distinct positions, in random order; the whole list, in its own order,
    // when count is at least its size.
    template <class List>
    static std::vector<Element<List>> GetRandom(const List& list, int count) {
        std::vector<Element<List>> copy(std::begin(list), std::end(list));
        if (count >= static_cast<int>(copy.size())) return copy;
        Shuffle(copy);
        copy.resize(static_cast<std::size_t>(std::max(count, 0)));
        return copy;
    }

    // In place: for each i from the first to the last but one, swap with a uniform j in [i, n).
    template <class List>
    static void Shuffle(List& list) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n - 1; ++i) {
            const int j = phx::Random::Range(i, n);
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    }

    template <class List>
    static bool IsInRange(const List& list, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < list.size();
    }
};

class MathExtension {
public:
    // Distance of `point` from the infinite line through `start` and `end`:
    // |(point - start) × (point - end)| / |end - start|. Callers keep start and end apart.
    static float PointToLineDistance(phx::Vec3 start, phx::Vec3 end, phx::Vec3 point);
};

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

class Vec2Extension {
public:
    static phx::Vec2 ToVec2(phx::Vec3 v);  // (x, y)
    static phx::Vec3 ToVec3(phx::Vec2 v);  // (x, y, 0)
    // The direction's angle in degrees, counter-clockwise from the x axis, in -180..180.
    static float GetRotation(phx::Vec2 v);
};
