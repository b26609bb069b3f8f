#pragma once
// Formation slots: index 0 is the anchor, the others fill concentric rings at a fixed spacing.
// A slot's ring comes from a table of how many slots the rings up to each one hold, kept for the
// spacing it was built with and grown as larger indices are asked for (never in a formation that
// has not grown). GetSpot is O(1); GetSpots gives the first N slots in O(N), the same points.
// A slot's place around the anchor depends on the spacing alone, so the cursor keeps the places it
// has worked out (sines and all) and, while the spacing stays, only moves them with the anchor.
// A spacing of 0, or one that is not finite (content refuses those; code may still set one), puts
// every slot at the anchor, so no spacing can make a search run for ever.

#include "platform/core/engine.h"

#include <cstdint>
#include <span>
#include <vector>

class SpotFinder : public phx::Component {
public:
    float betweenSpace = 0.5f;

    phx::Vec3 GetSpot(int index) const;
    // Slots 0 .. out.size() - 1, in order.
    void GetSpots(std::span<phx::Vec3> out) const;

    static constexpr float kTwoPi = 6.2831855f;
    int ShellPlaces(int shell) const;
    int FindPlaceShell(int index) const;

    // Hands out slots in increasing order of index, each in O(1) past the first: the anchor's pose
    // is read once, the ring moves on as the index passes its end. For a walk over a whole crowd.
    class Cursor {
    public:
        explicit Cursor(const SpotFinder& finder);
        phx::Vec3 Spot(int index);  // index no smaller than the last one asked for

    private:
        const SpotFinder& finder_;
        phx::Mat4 toWorld_;
        phx::Vec3 anchor_;
        bool degenerate_;
    };

private:
    static float Circumference(float radius) { return radius * kTwoPi; }
    static int Places(float space, float circumference);
    phx::Vec3 GetPositionOnShell(int shell, int index) const;
    // The table reaches past `index`, or to the last ring that holds anything.
    void EnsureShells(std::int64_t index) const;
    // places_ holds slot `index`'s place around the anchor, and every one before it.
    void EnsurePlaces(int index) const;
    // The cumulative count of ring `shell` (1-based); 0 for shell 0.
    std::int64_t Through(int shell) const { return through_[static_cast<std::size_t>(shell)]; }
    int ShellFrom(int guess, int index) const;

    // through_[k]: the slots in rings 1..k, for through_.size() - 1 rings; built for tableSpace_.
    mutable std::vector<std::int64_t> through_;
    mutable float tableSpace_ = 0.0f;
    mutable bool tableEnds_ = false;  // a ring past the table's last holds nothing
    // places_[i]: slot i's place in the anchor's frame (i > 0), GetPositionOnShell's own result; for
    // tableSpace_, emptied with the table.
    mutable std::vector<phx::Vec3> places_;
    mutable int placesShell_ = 1;  // the ring of places_.back()
};
