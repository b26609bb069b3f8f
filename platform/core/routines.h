#pragma once
// Waiting routines: coroutines owned by a component, resumed by their engine's scheduler.
//
// Guarantees (with the engine's frame, see engine.h):
// - A routine's first leg runs inside StartRoutine; it resumes in a later frame, never in the frame
//   its wait began (end-of-frame waits resume at the end of the current frame), in start order.
// - A routine stops without finishing when its owner's object is deactivated or destroyed, or the
//   owner destroyed; switching the owner off does not stop it. A routine that throws is logged and
//   ends. A routine may co_await another Routine and continues when that one finishes.
// - A RoutineHandle is absent once its routine has ended or been stopped; Running() is one check.
// - Waits read the clock of the engine that owns the routine.
// - Stopping every routine of one component, starting one and asking whether one runs each cost in
//   proportion to that component's routines, not to all the engine's.

#include "platform/core/coroutine.h"
#include "platform/core/slot_table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace phx {

class Engine;
class Component;
namespace detail {
struct RoutineState;  // the scheduler's entry, private to routines.cpp
}  // namespace detail

// The return type of a waiting routine: `Routine Fade() { ...; co_await WaitSeconds{1}; ... }`.
class Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
#if PHALANX_PLAIN_RESUME
        bool await_suspend(Handle h) noexcept;
#else
        coro::coroutine_handle<> await_suspend(Handle h) noexcept;
#endif
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;
        coro::coroutine_handle<> continuation;
        bool insideParent = false;  // PHALANX_PLAIN_RESUME: running its first leg from the parent's co_await
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Awaiting a nested routine.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
#if PHALANX_PLAIN_RESUME
    bool await_suspend(Handle parent) noexcept;
#else
    coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
#endif
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// What a routine can wait for. Each awaiter records its wait in the routine's scheduler entry.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitSeconds {
    float seconds;  // game time
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {
    float seconds;  // real (unscaled) time
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> predicate;  // checked once per frame, from the next frame on
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Names a started routine so it can be stopped or tested. Absent once the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool Running() const;  // through the current engine, as every handle's read
    explicit operator bool() const { return Running(); }
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class RoutineScheduler;
    SlotId id_;
};

// One engine's routines. The engine owns it; components reach it through their engine.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first leg now. Refused (logged) when the owner's object is inactive.
    RoutineHandle Start(Component& owner, Routine routine);
    bool Running(RoutineHandle handle) const;
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component& owner);
    // Frame step 4 (endOfFrame false) and step 8 (true).
    void Resume(bool endOfFrame);
    // Frees the entries of ended routines; between phases only.
    void Compact();
    bool dirty() const { return dirty_; }
    // Routines started and not yet ended (stopped ones count until they end).
    std::size_t LiveCount() const;
    // Ends every routine without running it further (the engine going).
    void Clear();
    Engine& engine() const { return engine_; }

private:
    using State = detail::RoutineState;
    static constexpr std::uint32_t kNone = ~0u;
    void Finish(State& st);
    void Link(State& st);
    void Unlink(State& st);

    Engine& engine_;
    SlotTable<std::unique_ptr<State>> states_;  // pooled: a freed entry keeps its allocation
    std::vector<SlotId> order_;  // start order; ended entries leave at Compact
    // By the owner component's slot index: the first of its routines (a list through the entries).
    std::vector<std::uint32_t> firstOfOwner_;
    bool dirty_ = false;
};

}  // namespace phx
