#pragma once
// SlotTable<T>: values in numbered slots with generations, for handles that must notice when what
// they named has gone (objects, components, routines, delayed calls, tweens).
//
// Guarantees:
// - Acquire returns a slot (a free one first, else a new one) and its id: the index and the slot's
//   current generation. Release gives a new generation to the slot at once, so every id taken
//   before is stale from then on, and puts the slot on the free list for a later Acquire.
// - Release takes the id, not the index: in debug and asan builds a release of a slot that is
//   neither live under that id nor retired by its holder (a second release, an id from elsewhere)
//   aborts with a line naming the table, instead of putting the slot on the free list twice.
// - Generations come from one counter shared by every table, so an id never names anything in
//   another table or in a later engine, and 0 is never a live generation.
// - Live(id) is one comparison against a dense table of generations (apart from the values, so a
//   walk of handle checks touches few cache lines). Releasing never allocates.
// - The value in a slot is the caller's: Acquire hands it over as the last Release left it (a
//   pooled record keeps its buffers), Release does not touch it.
//
// Assumes: one thread; the table's name is a literal (it outlives the table).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace phx {

struct SlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live slot
    bool operator==(const SlotId&) const = default;
    bool IsNull() const { return generation == 0; }
};

namespace detail {
std::uint32_t NextSlotGeneration();
[[noreturn]] void SlotReleaseFailed(const char* table, SlotId id, std::uint32_t now, bool onFreeList);
}  // namespace detail

template <class T>
class SlotTable {
public:
    // `name` is what an assertion about this table calls it ("objects", "routines"...).
    explicit SlotTable(const char* name) : name_(name) {}

    SlotId Acquire() {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(values_.size());
            values_.emplace_back();
            generations_.push_back(detail::NextSlotGeneration());
            free_.reserve(values_.size());  // so that Release never allocates
        }
        return {index, generations_[index]};
    }

    // `id` is live, or its slot was retired by the holder (its ids already stale, the slot not yet
    // freed).
    void Release(SlotId id) {
#ifndef NDEBUG
        if (!Held(id)) {
            const bool inRange = id.index < generations_.size();
            detail::SlotReleaseFailed(name_, id, inRange ? generations_[id.index] : 0, inRange && OnFreeList(id.index));
        }
#endif
        generations_[id.index] = detail::NextSlotGeneration();
        free_.push_back(id.index);
    }

    bool Live(SlotId id) const {
        return id.generation != 0 && id.index < generations_.size() && generations_[id.index] == id.generation;
    }
    // Makes every id of the slot stale without freeing it (a table going away, slot by slot).
    void Retire(std::uint32_t index) { generations_[index] = 0; }

    T& operator[](std::uint32_t index) { return values_[index]; }
    const T& operator[](std::uint32_t index) const { return values_[index]; }
    SlotId id(std::uint32_t index) const { return {index, generations_[index]}; }
    std::size_t size() const { return values_.size(); }
    // Slots acquired and not released (retired slots count until the table is cleared).
    std::size_t live() const { return values_.size() - free_.size(); }
    const char* name() const { return name_; }
    // Engine checks (Engine::Validate): whether the slot waits on the free list. Linear in the free
    // list; for debug checks only.
    bool OnFreeList(std::uint32_t index) const {
        for (std::uint32_t f : free_)
            if (f == index) return true;
        return false;
    }
    // Every free slot in range, no more of them than slots (a slot twice is caught as it is
    // released). Allocates nothing.
    bool FreeListSound() const {
        if (free_.size() > values_.size() || generations_.size() != values_.size()) return false;
        for (std::uint32_t f : free_)
            if (f >= values_.size()) return false;
        return true;
    }
    void clear() {
        values_.clear();
        generations_.clear();
        free_.clear();
    }

private:
    bool Held(SlotId id) const {
        if (id.index >= generations_.size()) return false;
        const std::uint32_t now = generations_[id.index];
        return id.generation != 0 && (now == id.generation || now == 0);
    }

    const char* name_;
    std::vector<T> values_;
    std::vector<std::uint32_t> generations_;
    std::vector<std::uint32_t> free_;
};

}  // namespace phx
