#pragma once
// Results kept by the exact input that made them, for work a process repeats on the same input: a
// level played again bakes the same navigation mesh and builds the same path. Inputs compare bit for
// bit (SameBits), so a kept result is exactly what doing the work again would give. The newest
// `capacity` results are kept; the oldest goes first. Not for use from several threads.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace phx {

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class Input, class Result>
class KeptResults {
public:
    explicit KeptResults(std::size_t capacity) : capacity_(capacity) {}

    // The result kept for the first input that `same` accepts, or nullptr.
    template <class Same>
    const Result* Find(Same&& same) const {
        for (const Entry& e : entries_)
            if (same(e.input)) return &e.result;
        return nullptr;
    }
    void Keep(Input input, Result result) {
        if (entries_.size() >= capacity_) entries_.erase(entries_.begin());
        entries_.push_back({std::move(input), std::move(result)});
    }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        Input input;
        Result result;
    };
    std::size_t capacity_;
    std::vector<Entry> entries_;
};

}  // namespace phx
