#pragma once
// Helpers on any indexable list (size() and operator[]: std::vector, std::array, std::span...).
// Random draws come from the shared generator, so results follow its seed.

#include "platform/core/random.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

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
