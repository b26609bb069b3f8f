// The engine's live counts and the count of event subscribers follow what is made and what goes:
// they are what soak runs compare, so a count that misses a kind of removal would hide a leak.

#include "platform/core/engine.h"
#include "platform/core/event.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

struct Busy : Component {
    void Tick() {}
    Routine Forever() {
        for (;;) co_await NextFrame{};
    }
    Routine OneFrame() { co_await NextFrame{}; }
};

struct Counts {
    std::size_t objects, components, routines, calls;
    bool operator==(const Counts&) const = default;
};

Counts Of(const Engine& e) { return {e.LiveObjects(), e.LiveComponents(), e.LiveRoutines(), e.PendingDelayedCalls()}; }

TEST(LiveCounts, FollowWhatIsMadeAndWhatGoes) {
    Engine engine;
    const Counts empty = Of(engine);
    GameObject& parent = engine.CreateObject("Parent");
    GameObject& child = engine.CreateObject("Child", &parent);
    Busy& busy = child.AddComponent<Busy>();
    busy.StartRoutine(busy.Forever());
    busy.StartRoutine(busy.OneFrame());
    busy.Invoke(&Busy::Tick, 5.0f);
    busy.InvokeRepeating(&Busy::Tick, 0.1f, 0.1f);
    engine.Destroy(parent, 10.0f);
    EXPECT_EQ(Of(engine), (Counts{empty.objects + 2, empty.components + 1, empty.routines + 2, empty.calls + 3}));

    engine.StepFrames(2);  // the one-frame routine ends, the repeating call fires and stays
    EXPECT_EQ(Of(engine), (Counts{empty.objects + 2, empty.components + 1, empty.routines + 1, empty.calls + 3}));
    busy.CancelInvoke(&Busy::Tick);
    EXPECT_EQ(Of(engine).calls, empty.calls + 1);  // the delayed destruction is still to come

    engine.Destroy(parent);
    engine.StepFrames(1);
    EXPECT_EQ(Of(engine), empty) << "objects, components, routines or delayed calls outlive their object";
}

TEST(LiveCounts, EventSubscribersAreCountedAcrossCopiesAndRemovals) {
    struct Listener {
        void On(int) {}
    } a, b;
    const std::size_t before = EventSubscriberCount();
    {
        Event<int> e;
        e.Subscribe(&a, &Listener::On);
        e.Subscribe(&b, &Listener::On);
        e.Subscribe(&a, &Listener::On);
        EXPECT_EQ(EventSubscriberCount(), before + 3);
        Event<int> copy = e;  // shares the list until one side changes it
        EXPECT_EQ(EventSubscriberCount(), before + 6);
        copy.Unsubscribe(&a, &Listener::On);
        EXPECT_EQ(EventSubscriberCount(), before + 5);
        EXPECT_EQ(e.Count(), 3u);
        Event<int> moved = std::move(copy);
        EXPECT_EQ(EventSubscriberCount(), before + 5);
        moved.Clear();
        EXPECT_EQ(EventSubscriberCount(), before + 3);
        moved = e;
        EXPECT_EQ(EventSubscriberCount(), before + 6);
    }
    EXPECT_EQ(EventSubscriberCount(), before);
}

TEST(LiveCounts, EntriesOfDestroyedComponentsLeaveTheCountWhenDropped) {
    Engine engine;
    Event<> e;
    const std::size_t before = EventSubscriberCount();
    GameObject& o = engine.CreateObject("Subscribers");
    std::vector<Busy*> subscribers;
    for (int i = 0; i < 4; ++i) subscribers.push_back(&o.AddComponent<Busy>());
    for (Busy* s : subscribers) e.Subscribe(s, &Busy::Tick);
    EXPECT_EQ(EventSubscriberCount(), before + 4);
    engine.Destroy(o);
    engine.StepFrames(1);
    EXPECT_EQ(EventSubscriberCount(), before + 4);  // still held, skipped by a raise
    GameObject& other = engine.CreateObject("Later");
    Busy& later = other.AddComponent<Busy>();
    e.Subscribe(&later, &Busy::Tick);  // the list is full: the dead go before it grows
    EXPECT_EQ(EventSubscriberCount(), before + 1);
    EXPECT_EQ(e.Count(), 1u);
}

}  // namespace
