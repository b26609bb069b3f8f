#pragma once
// ServiceList<T, Index>: an engine service's dense list of its live components (the agents it
// steers, the animators it advances, the effects it simulates).
//
// Guarantees:
// - Add appends an item that is not listed; Remove takes a listed item out in constant time by
//   moving the last item into its place, so the order is not kept. Adding a listed item or
//   removing one that is not listed does nothing.
// - Between BeginPass and EndPass a removal leaves a hole (a null entry) instead, so a walk by
//   index sees every other item once and in place; EndPass closes the holes in order. Items added
//   during a pass are appended and are not reached by a walk bounded to the size it started with.
// - Each item remembers its own place in its `Index` member (-1 while unlisted); the list keeps it.
//
// Assumes: an item is in at most one list of a given kind at a time, and it leaves the list (or
// the list is cleared) before it is freed.

#include "platform/core/assert.h"

#include <cstddef>
#include <vector>

namespace phx {

template <class T, int T::*Index>
class ServiceList {
public:
    bool Contains(const T& item) const {
        const int i = item.*Index;
        return i >= 0 && static_cast<std::size_t>(i) < items_.size() && items_[static_cast<std::size_t>(i)] == &item;
    }

    void Add(T& item) {
        if (Contains(item)) return;
        item.*Index = static_cast<int>(items_.size());
        items_.push_back(&item);
        ++live_;
    }

    void Remove(T& item) {
        if (!Contains(item)) return;
        const auto i = static_cast<std::size_t>(item.*Index);
        item.*Index = -1;
        --live_;
        if (passing_ > 0) {
            items_[i] = nullptr;
            holes_ = true;
            return;
        }
        items_[i] = items_.back();
        items_.pop_back();
        if (i < items_.size()) items_[i]->*Index = static_cast<int>(i);
    }

    void BeginPass() { ++passing_; }
    void EndPass() {
        PHX_ASSERT(passing_ > 0);
        if (--passing_ > 0 || !holes_) return;
        holes_ = false;
        std::size_t w = 0;
        for (std::size_t r = 0; r < items_.size(); ++r) {
            if (!items_[r]) continue;
            items_[w] = items_[r];
            items_[w]->*Index = static_cast<int>(w);
            ++w;
        }
        items_.resize(w);
    }

    // Unlists every item (a service going before its components).
    void Clear() {
        for (T* t : items_)
            if (t) t->*Index = -1;
        items_.clear();
        live_ = 0;
        holes_ = false;
    }

    // The engine's end-of-frame check (debug builds): no pass open, every item's own index its place,
    // holes only while closing them is pending, the count the items listed. `what` names the list.
    void Validate(const char* what) const {
        PHX_CHECK(passing_ == 0, what, "a pass is still open at the end of the frame");
        std::size_t n = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const T* t = items_[i];
            if (!t) {
                PHX_CHECK(holes_, what, "a hole that no pass will close");
                continue;
            }
            PHX_CHECK(t->*Index == static_cast<int>(i), what, "an item's own index is not its place");
            ++n;
        }
        PHX_CHECK(n == live_, what, "the count is not the number of items listed");
    }

    void reserve(std::size_t n) { items_.reserve(n); }
    // Entries, holes included during a pass.
    std::size_t size() const { return items_.size(); }
    bool empty() const { return live_ == 0; }
    // Items listed, holes not counted.
    std::size_t count() const { return live_; }
    T* operator[](std::size_t i) const { return items_[i]; }
    const std::vector<T*>& items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
    std::size_t live_ = 0;
    int passing_ = 0;
    bool holes_ = false;
};

}  // namespace phx
