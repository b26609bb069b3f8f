#pragma once
// Delayed and repeating calls of components' operations, and delayed destruction of objects, on
// game time; run by their engine in frame step 4, after routines.
//
// Guarantees:
// - A call fires in a later frame than the one it was scheduled in, once game time has reached its
//   due time; calls fire earliest due first, and among equals in the order they were scheduled.
// - A repeating call with a positive rate is due again `rate` after its last due time, so it keeps
//   its phase; with rate 0 it fires once every frame. In one frame a repeating call fires at most
//   kMaxCyclesPerUpdate times; a longer backlog (a rate far below the frame's length) is dropped
//   and the next call falls one rate after now, so no rate can freeze a frame.
// - A call is not scheduled when its owner's object is inactive; it is dropped when its owner is
//   gone. Calls may schedule and cancel calls (their own included) while they run.
// - An object whose destruction was asked for with a delay is destroyed (as Engine::Destroy does)
//   in the first frame step 4 at or after its due time; those that come due in one frame go in the
//   order they were asked for.
// - Scheduling, cancelling and asking about one component's calls cost in proportion to that
//   component's calls; a firing costs the logarithm of all calls.

#include "platform/core/slot_table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace phx {

class Engine;
class Component;
class GameObject;

// The most cycles a repeating call, or a tween's loop, runs in one update.
inline constexpr int kMaxCyclesPerUpdate = 4;

// One of a component's own operations as plain data (made by Component::Invoke and its kin), so a
// call costs no allocation to schedule, fire or cancel.
struct ComponentCall {
    void (*invoke)(Component& self, const ComponentCall& call) = nullptr;
    alignas(std::max_align_t) unsigned char op[2 * sizeof(void*)] = {};
};

class DelayedCalls {
public:
    explicit DelayedCalls(Engine& engine) : engine_(engine) {
        // A fight's dead wait 0.6 s each: room for many at once keeps their removal from allocating.
        dooms_.reserve(kDoomRoom);
        dueDooms_.reserve(kDoomRoom);
    }
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    // `key` names the operation (0 is reserved for "any" in Has and Cancel); rate < 0: once.
    void Schedule(Component& owner, ComponentCall call, std::uintptr_t key, float delay, float rate);
    bool Has(const Component& owner, std::uintptr_t key) const;  // key 0: any
    void Cancel(const Component& owner, std::uintptr_t key);  // key 0: all
    void DestroyLater(GameObject& object, double due);
    // Frame step 4: the calls that are due, then the destructions.
    void Run();
    void Clear();
    // Calls scheduled and not cancelled (a repeating one counts once), and delayed destructions of
    // objects that still exist.
    std::size_t LiveCount() const;

private:
    static constexpr std::uint32_t kNone = ~0u;
    static constexpr std::size_t kDoomRoom = 1024;
    struct Call {
        SlotId owner;
        std::uintptr_t key = 0;
        ComponentCall call;
        double due = 0.0;
        float rate = -1.0f;  // < 0: once
        std::uint64_t serial = 0;
        std::uint64_t frame = 0;  // fires in a later frame than this
        std::uint64_t firedFrame = 0;
        int firedInFrame = 0;
        std::uint32_t prevOfOwner = kNone, nextOfOwner = kNone;
        bool live = false;  // scheduled and not cancelled
        bool queued = false;  // has its entry in the heap
    };
    struct Entry {
        double due;
        std::uint64_t serial;
        std::uint32_t index;
        std::uint32_t generation;  // the call's id, for its release
        SlotId id() const { return {index, generation}; }
    };
    struct Doom {
        SlotId object;
        double due;
        std::uint64_t serial;
    };
    void Link(std::uint32_t index);
    void Unlink(std::uint32_t index);
    void Push(std::uint32_t index);
    void Drop(std::uint32_t index);  // cancels a live call
    void Prune();

    Engine& engine_;
    SlotTable<Call> calls_{"delayed calls"};
    std::vector<Entry> heap_;  // min-heap by (due, serial); one entry per queued call
    std::vector<Entry> deferred_;  // popped in this run, back into the heap after it
    std::size_t deadInHeap_ = 0;  // entries of cancelled calls, freed as they come up
    std::vector<std::uint32_t> firstOfOwner_;  // by owner component slot index
    std::uint64_t nextSerial_ = 1;
    bool running_ = false;  // inside Run: entries may wait outside the heap
    std::vector<Doom> dooms_;  // min-heap by (due, serial)
    std::vector<Doom> dueDooms_;
};

}  // namespace phx
