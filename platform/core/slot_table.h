#pragma once
// SlotTable<T>: values in numbered slots with generations, for handles that must notice when what
// they named has gone (objects, components, routines, delayed calls, tweens).
//
// Guarantees:
// - Acquire returns a slot (a free one first, else a new one) and its id: the index and the slot's
//   current generation. Release gives a new generation to the slot at once, so every id taken
//   before is stale from then on, and puts the slot on the free list for a later Acquire.
// - Generations come from one counter shared by every table, so an id never names anything in
//   another table or in a later engine, and 0 is never a live generation.
// - Live(id) is one comparison against a dense table of generations (apart from the values, so a
//   walk of handle checks touches few cache lines). Releasing never allocates.
// - The value in a slot is the caller's: Acquire hands it over as the last Release left it (a
//   pooled record keeps its buffers), Release does not touch it.
//
// Assumes: one thread.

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
}  // namespace detail

template <class T>
class SlotTable {
public:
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

    void Release(std::uint32_t index) {
        generations_[index] = detail::NextSlotGeneration();
        free_.push_back(index);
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
    void clear() {
        values_.clear();
        generations_.clear();
        free_.clear();
    }

private:
    std::vector<T> values_;
    std::vector<std::uint32_t> generations_;
    std::vector<std::uint32_t> free_;
};

}  // namespace phx
