#include "platform/core/delayed_calls.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>
#include <exception>
#include <string>

// Calls live in a slot table; a min-heap of (due, serial, slot) orders the queued ones. A call has
// at most one heap entry: a firing pops it and a repeating call pushes it back with its new due
// time. Cancelling marks the call dead and leaves its entry, freed when it reaches the top (or
// when dead entries outnumber the live, by a rebuild), so a cancel costs no heap search. Entries
// that come up before their frame allows (scheduled in this frame, or rate-0 calls that fired in
// it) wait in `deferred_` and go back after the run. Each owner's calls form a doubly linked list
// through the slots, headed by the owner's component slot index.

namespace phx {

namespace {

template <class E>
bool Later(const E& a, const E& b) {
    return a.due > b.due || (a.due == b.due && a.serial > b.serial);
}

}  // namespace

void DelayedCalls::Link(std::uint32_t index) {
    Call& c = calls_[index];
    const std::uint32_t owner = c.owner.index;
    if (owner >= firstOfOwner_.size()) firstOfOwner_.resize(owner + 1, kNone);
    c.prevOfOwner = kNone;
    c.nextOfOwner = firstOfOwner_[owner];
    if (c.nextOfOwner != kNone) calls_[c.nextOfOwner].prevOfOwner = index;
    firstOfOwner_[owner] = index;
}

void DelayedCalls::Unlink(std::uint32_t index) {
    Call& c = calls_[index];
    if (c.prevOfOwner != kNone)
        calls_[c.prevOfOwner].nextOfOwner = c.nextOfOwner;
    else
        firstOfOwner_[c.owner.index] = c.nextOfOwner;
    if (c.nextOfOwner != kNone) calls_[c.nextOfOwner].prevOfOwner = c.prevOfOwner;
    c.prevOfOwner = c.nextOfOwner = kNone;
}

void DelayedCalls::Push(std::uint32_t index) {
    Call& c = calls_[index];
    c.queued = true;
    heap_.push_back({c.due, c.serial, index, calls_.id(index).generation});
    std::push_heap(heap_.begin(), heap_.end(), Later<Entry>);
}

void DelayedCalls::Drop(std::uint32_t index) {
    Call& c = calls_[index];
    c.live = false;
    Unlink(index);
    if (c.queued) {
        ++deadInHeap_;  // freed when its entry comes up
    }
    // Not queued: it is firing now; Run frees it when the call returns.
}

void DelayedCalls::Schedule(Component& owner, ComponentCall call, std::uintptr_t key, float delay, float rate) {
    if (!owner.gameObject().activeInHierarchy()) return;
    const Clock& clock = engine_.clock();
    const SlotId id = calls_.Acquire();
    Call& c = calls_[id.index];
    c = Call{};
    c.owner = owner.slot();
    c.key = key;
    c.call = call;
    c.due = clock.time + std::max(0.0f, delay);
    c.rate = rate;
    c.serial = nextSerial_++;
    c.frame = clock.frameCount;
    c.live = true;
    Link(id.index);
    Push(id.index);
}

bool DelayedCalls::Has(const Component& owner, std::uintptr_t key) const {
    const std::uint32_t o = owner.slot().index;
    if (o >= firstOfOwner_.size()) return false;
    for (std::uint32_t i = firstOfOwner_[o]; i != kNone; i = calls_[i].nextOfOwner) {
        const Call& c = calls_[i];
        if (c.live && c.owner == owner.slot() && (key == 0 || c.key == key)) return true;
    }
    return false;
}

void DelayedCalls::Cancel(const Component& owner, std::uintptr_t key) {
    const std::uint32_t o = owner.slot().index;
    if (o >= firstOfOwner_.size()) return;
    for (std::uint32_t i = firstOfOwner_[o]; i != kNone;) {
        const std::uint32_t next = calls_[i].nextOfOwner;
        // Calls of an owner gone before it are dropped too: nothing will ever run them.
        if (calls_[i].live && (key == 0 || calls_[i].key == key || calls_[i].owner != owner.slot())) Drop(i);
        i = next;
    }
    Prune();
}

void DelayedCalls::Prune() {
    if (running_ || deadInHeap_ < 64 || deadInHeap_ * 2 < heap_.size()) return;
    std::size_t w = 0;
    for (const Entry& e : heap_) {
        Call& c = calls_[e.index];
        if (c.live) {
            heap_[w++] = e;
        } else {
            c.queued = false;
            calls_.Release(e.id());
        }
    }
    heap_.resize(w);
    std::make_heap(heap_.begin(), heap_.end(), Later<Entry>);
    deadInHeap_ = 0;
}

void DelayedCalls::DestroyLater(GameObject& object, double due) {
    dooms_.push_back({object.slot(), due, nextSerial_++});
    std::push_heap(dooms_.begin(), dooms_.end(), Later<Doom>);
}

void DelayedCalls::Run() {
    const Clock& clock = engine_.clock();
    const double now = clock.time;
    const std::uint64_t frame = clock.frameCount;
    running_ = true;
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later<Entry>);
        const Entry e = heap_.back();
        heap_.pop_back();
        Call& c = calls_[e.index];
        if (!c.live) {
            c.queued = false;
            calls_.Release(e.id());
            --deadInHeap_;
            continue;
        }
        if (c.frame >= frame) {  // scheduled in this frame, or fired in it already (rate 0)
            deferred_.push_back(e);
            continue;
        }
        c.queued = false;
        Component* owner = engine_.ComponentAt(c.owner);
        if (!owner) {
            c.live = false;
            Unlink(e.index);
            calls_.Release(e.id());
            continue;
        }
        const bool repeats = c.rate >= 0.0f;
        if (repeats) {
            if (c.firedFrame != frame) {
                c.firedFrame = frame;
                c.firedInFrame = 0;
            }
            ++c.firedInFrame;
            if (c.rate > 0.0f) {
                c.due += c.rate;
                if (c.due <= now && c.firedInFrame >= kMaxCyclesPerUpdate) {
                    // A backlog no frame could work off: dropped, the phase starts again from now.
                    c.due = now + c.rate;
                    if (c.due <= now) c.frame = frame;  // a rate too small to move the clock
                }
            } else {
                c.frame = frame;  // every frame
            }
        } else {
            c.live = false;
            Unlink(e.index);
        }
        const ComponentCall fn = c.call;  // the table may grow while it runs
        try {
            fn.invoke(*owner, fn);
        } catch (const std::exception& ex) {
            log::Error(std::string(owner->TypeName()) + " delayed call failed: " + ex.what());
        } catch (...) {
            log::Error(std::string(owner->TypeName()) + " delayed call failed");
        }
        if (calls_[e.index].live)
            Push(e.index);
        else
            calls_.Release(e.id());
    }
    for (const Entry& e : deferred_) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later<Entry>);
    }
    deferred_.clear();
    running_ = false;
    Prune();

    dueDooms_.clear();
    while (!dooms_.empty() && dooms_.front().due <= now) {
        std::pop_heap(dooms_.begin(), dooms_.end(), Later<Doom>);
        dueDooms_.push_back(dooms_.back());
        dooms_.pop_back();
    }
    std::sort(dueDooms_.begin(), dueDooms_.end(), [](const Doom& a, const Doom& b) { return a.serial < b.serial; });
    for (const Doom& d : dueDooms_)
        if (GameObject* o = engine_.ObjectAt(d.object)) engine_.Destroy(*o);
}

void DelayedCalls::Clear() {
    calls_.clear();
    heap_.clear();
    deferred_.clear();
    deadInHeap_ = 0;
    firstOfOwner_.clear();
    dooms_.clear();
    dueDooms_.clear();
}

std::size_t DelayedCalls::LiveCount() const {
    std::size_t n = 0;
    for (const Doom& d : dooms_) n += engine_.ObjectAt(d.object) != nullptr;  // not the stale ones
    for (std::size_t i = 0; i < calls_.size(); ++i) n += calls_[static_cast<std::uint32_t>(i)].live;
    return n;
}

}  // namespace phx
