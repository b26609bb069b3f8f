#include "platform/core/routines.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>
#include <exception>
#include <string>

// A routine and the routines it awaits share one entry: `leaf` is the innermost suspended frame,
// `root` owns them all. Entries live in a slot table (a handle is an index and a generation, so
// Running is one check) and are pooled. Resumption walks `order_`, the start order, bounded to the
// length it had when the walk began; ended entries are left in place and freed by Compact between
// phases, never while a leg of theirs may be running. Each owner's entries form a doubly linked
// list through the entries, headed by the owner's component slot index, so stopping one
// component's routines visits only those.

namespace phx {

namespace detail {

struct RoutineState {
    enum class Kind { None, Frame, Seconds, RealSeconds, Until, EndOfFrame };

    RoutineScheduler* scheduler = nullptr;
    SlotId self;
    SlotId owner;
    Routine::Handle root;
    coro::coroutine_handle<> leaf;
    Kind kind = Kind::None;
    double until = 0.0;
    std::uint64_t frame = 0;  // the frame the current wait began in
    std::function<bool()> predicate;
    std::uint32_t prevOfOwner = ~0u, nextOfOwner = ~0u;
    bool linked = false;
    bool running = false;
    bool stopped = false;
    bool failed = false;
    bool finished = false;
};

}  // namespace detail

using detail::RoutineState;

// ---------------------------------------------------------------------------------------------
// The coroutine types

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {}
    log::Error("A waiting routine stopped on an error: " + what);
    if (state) state->failed = true;
}

#if PHALANX_PLAIN_RESUME
bool Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (!p.continuation || !p.state || p.state->failed) return true;
    p.state->leaf = p.continuation;
    // Inside the parent's co_await, the parent goes on when that returns (it sees this one done).
    if (p.insideParent) return true;
    // The parent may finish and destroy this frame before resume() returns: nothing here is
    // touched after it.
    p.continuation.resume();
    return true;
}

bool Routine::await_suspend(Handle parent) noexcept {
    RoutineState* st = parent.promise().state;
    promise_type& p = h_.promise();
    p.state = st;
    p.continuation = parent;
    if (st) st->leaf = h_;
    p.insideParent = true;
    h_.resume();
    // The parent is suspended, so this awaiter and the nested frame it owns are still there.
    p.insideParent = false;
    return !(h_.done() && !(st && st->failed));
}
#else
coro::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation && p.state && !p.state->failed) {
        p.state->leaf = p.continuation;
        return p.continuation;
    }
    return coro::noop_coroutine();
}

coro::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    RoutineState* st = parent.promise().state;
    h_.promise().state = st;
    h_.promise().continuation = parent;
    if (st) st->leaf = h_;
    return h_;
}
#endif

namespace {

// A wait reads the clock of the engine that runs the routine.
const Clock* ClockOf(const RoutineState* st) { return st ? &st->scheduler->engine().clock() : nullptr; }

void BeginWait(Routine::Handle h, RoutineState::Kind kind, double until) {
    RoutineState* st = h.promise().state;
    if (!st) return;
    st->leaf = h;
    st->kind = kind;
    st->until = until;
    st->frame = ClockOf(st)->frameCount;
}

}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept { BeginWait(h, RoutineState::Kind::Frame, 0.0); }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    const Clock* c = ClockOf(h.promise().state);
    BeginWait(h, RoutineState::Kind::Seconds, (c ? c->time : 0.0) + seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
    const Clock* c = ClockOf(h.promise().state);
    BeginWait(h, RoutineState::Kind::RealSeconds, (c ? c->realTime : 0.0) + seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    BeginWait(h, RoutineState::Kind::Until, 0.0);
    if (RoutineState* st = h.promise().state) st->predicate = std::move(predicate);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, RoutineState::Kind::EndOfFrame, 0.0);
}

bool RoutineHandle::Running() const {
    const Engine* e = Engine::Current();
    return e && e->routines().Running(*this);
}

// ---------------------------------------------------------------------------------------------
// The scheduler

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(engine), states_("routines") {}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Link(State& st) {
    const std::uint32_t owner = st.owner.index;
    if (owner >= firstOfOwner_.size()) firstOfOwner_.resize(owner + 1, kNone);
    st.prevOfOwner = kNone;
    st.nextOfOwner = firstOfOwner_[owner];
    if (st.nextOfOwner != kNone) states_[st.nextOfOwner]->prevOfOwner = st.self.index;
    firstOfOwner_[owner] = st.self.index;
    st.linked = true;
}

void RoutineScheduler::Unlink(State& st) {
    if (!st.linked) return;
    st.linked = false;
    if (st.prevOfOwner != kNone)
        states_[st.prevOfOwner]->nextOfOwner = st.nextOfOwner;
    else
        firstOfOwner_[st.owner.index] = st.nextOfOwner;
    if (st.nextOfOwner != kNone) states_[st.nextOfOwner]->prevOfOwner = st.prevOfOwner;
    st.prevOfOwner = st.nextOfOwner = kNone;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    RoutineHandle handle;
    if (!owner.gameObject().activeInHierarchy()) {
        log::Warning("Routine on '" + owner.gameObject().name() + "' not started: the object is inactive");
        return handle;
    }
    Routine::Handle h = routine.Release();
    if (!h) return handle;
    const SlotId id = states_.Acquire();
    std::unique_ptr<State>& slot = states_[id.index];
    if (!slot) slot = std::make_unique<State>();
    State& st = *slot;
    st = State{};
    st.scheduler = this;
    st.self = id;
    st.owner = owner.slot();
    st.root = h;
    st.leaf = h;
    h.promise().state = &st;
    Link(st);
    order_.push_back(id);
    handle.id_ = id;
    st.running = true;
    st.leaf.resume();  // the entry stays put: entries are allocated one by one
    st.running = false;
    if (st.root.done() || st.failed || st.stopped) Finish(st);
    return handle;
}

void RoutineScheduler::Finish(State& st) {
    if (st.finished) return;
    st.finished = true;
    Unlink(st);
    if (st.root) {
        st.root.destroy();
        st.root = {};
    }
    st.predicate = nullptr;
    dirty_ = true;
}

bool RoutineScheduler::Running(RoutineHandle handle) const {
    if (!states_.Live(handle.id_)) return false;
    const State& st = *states_[handle.id_.index];
    return !st.finished && !st.stopped;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!states_.Live(handle.id_)) return;
    State& st = *states_[handle.id_.index];
    if (st.finished) return;
    st.stopped = true;
    if (!st.running) Finish(st);
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    const std::uint32_t index = owner.slot().index;
    if (index >= firstOfOwner_.size()) return;
    for (std::uint32_t i = firstOfOwner_[index]; i != kNone;) {
        State& st = *states_[i];
        i = st.nextOfOwner;
        if (st.finished || st.owner != owner.slot()) continue;
        st.stopped = true;
        if (!st.running) Finish(st);  // unlinks st; `i` was read before
    }
}

void RoutineScheduler::Resume(bool endOfFrame) {
    const Clock& clock = engine_.clock();
    const std::size_t n = order_.size();
    for (std::size_t k = 0; k < n; ++k) {
        State& st = *states_[order_[k].index];
        if (st.finished || st.stopped) continue;
        if (!engine_.ComponentAt(st.owner)) {  // its owner went by a path that did not stop it
            Finish(st);
            continue;
        }
        bool ready = false;
        const bool later = clock.frameCount > st.frame;
        switch (st.kind) {
        case State::Kind::EndOfFrame:
            ready = endOfFrame;
            break;
        case State::Kind::Frame:
            ready = !endOfFrame && later;
            break;
        case State::Kind::Seconds:
            ready = !endOfFrame && later && clock.time >= st.until;
            break;
        case State::Kind::RealSeconds:
            ready = !endOfFrame && later && clock.realTime >= st.until;
            break;
        case State::Kind::Until: {
            if (!endOfFrame && later && st.predicate) {
                // Running while its condition runs: a condition that stops the routine (by
                // switching its object off, say) must not free itself mid-call.
                st.running = true;
                try {
                    ready = st.predicate();
                } catch (const std::exception& e) {
                    log::Error(std::string("A waiting routine's condition failed: ") + e.what());
                    st.stopped = true;
                } catch (...) {
                    log::Error("A waiting routine's condition failed");
                    st.stopped = true;
                }
                st.running = false;
            }
            break;
        }
        case State::Kind::None:
            break;
        }
        if (st.stopped) {
            Finish(st);
            continue;
        }
        if (!ready) continue;
        st.kind = State::Kind::None;
        st.predicate = nullptr;
        st.running = true;
        st.leaf.resume();  // may start routines: order_ grows, entries stay put
        st.running = false;
        if (st.root.done() || st.failed || st.stopped) Finish(st);
    }
}

std::size_t RoutineScheduler::LiveCount() const {
    std::size_t n = 0;
    for (SlotId id : order_) n += !states_[id.index]->finished;
    return n;
}

void RoutineScheduler::Compact() {
    if (!dirty_) return;
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [&](SlotId id) {
                                    State& st = *states_[id.index];
                                    if (!st.finished) return false;
                                    states_.Release(id);
                                    return true;
                                }),
                 order_.end());
    dirty_ = false;
}

void RoutineScheduler::Clear() {
    for (SlotId id : order_) {
        State& st = *states_[id.index];
        st.stopped = true;
        Finish(st);
    }
    order_.clear();
    states_.clear();
    firstOfOwner_.clear();
    dirty_ = false;
}

}  // namespace phx
