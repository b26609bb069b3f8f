// Multicast events, the component registry, wired events and the shared random generator.

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/content/wired.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace phx;

namespace {

// Several listeners write to the one vector behind out, so a single comparison shows both who was
// called and in what order. Braces fill the members in the order they are declared, as in {&out,
// "a", &ev, &b}; reordering them would break those initialisers.
struct Listener {
    std::vector<std::string>* out;
    std::string name;
    Event<int>* ev = nullptr;
    Listener* other = nullptr;
    void On(int v) { out->push_back(name + ":" + std::to_string(v)); }
    // Records the call first, then swaps its own subscription for the other listener's On while
    // the raise is still running. It dereferences ev and passes on other, so both must be set on a
    // listener subscribed with it; one that uses just On can leave them null.
    void OnAndLeave(int v) {
        On(v);
        ev->Unsubscribe(this, &Listener::OnAndLeave);
        ev->Subscribe(other, &Listener::On);
    }
};

}  // namespace

TEST(Event, RaiseWithoutSubscribersDoesNothing) {
    Event<int> ev;
    EXPECT_FALSE(ev.HasSubscribers());
    ev.Raise(1);
}

TEST(Event, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    std::vector<std::string> out;
    Event<int> ev;
    Listener b{&out, "b"};
    Listener a{&out, "a", &ev, &b};
    ev.Subscribe(&a, &Listener::OnAndLeave);
    ev.Subscribe(&a, &Listener::On);
    ev.Raise(1);  // a unsubscribes itself and subscribes b: this raise still sees the old list
    EXPECT_EQ(out, (std::vector<std::string>{"a:1", "a:1"}));
    out.clear();
    ev.Raise(2);
    EXPECT_EQ(out, (std::vector<std::string>{"a:2", "b:2"}));
}

// The list goes from a, b, a to a, b. Removing the first match instead would leave b, a, and the
// raise would record b:7 before a:7.
TEST(Event, DuplicatesAreCalledPerOccurrenceAndUnsubscribeRemovesTheLast) {
    std::vector<std::string> out;
    Event<int> ev;
    Listener a{&out, "a"}, b{&out, "b"};
    ev.Subscribe(&a, &Listener::On);
    ev.Subscribe(&b, &Listener::On);
    ev.Subscribe(&a, &Listener::On);
    ev.Unsubscribe(&a, &Listener::On);
    ev.Raise(7);
    EXPECT_EQ(out, (std::vector<std::string>{"a:7", "b:7"}));
    // Equality needs both the object and the operation.
    ev.Unsubscribe(&a, &Listener::OnAndLeave);
    // Both remaining entries were subscribed with On, so naming another operation of the same
    // object matches nothing and the count stays at two.
    ev.Unsubscribe(&b, &Listener::OnAndLeave);
    EXPECT_EQ(ev.Count(), 2u);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The values skip 1, so a number written through the registry has to arrive as the enumerator's
// own value: 2 is Angry, though it is the second in the list.
enum class Mood { Calm = 0, Angry = 2 };

// The member initialisers double as test data: the registry must report them as the fields'
// defaults, so changing one means changing the expected text too. Operations append to got, which
// therefore shows which ones ran, with what argument and in what order.
struct Target : Component {
    float speed = 3.5f;
    int count = 4;
    bool loud = false;
    std::string label = "hello";
    Mood mood = Mood::Calm;
    std::vector<std::string> got;
    void Ping() { got.push_back("ping"); }
    void SetCount(int c) { got.push_back("count=" + std::to_string(c)); }
    // Formatted with the log's own function, which writes 2.0f as "2"; std::to_string would give
    // "2.000000" and the expected strings would no longer match.
    void SetSpeed(float s) { got.push_back("speed=" + log::FormatFloat(s)); }
    void Hit(Target& other) { got.push_back("hit " + other.gameObject().name()); }
};

// Binds the strings used in wired calls and field lookups to the members. The order of the
// operations matters: the error for an unknown operation lists them as registered here, and a test
// compares that list literally.
PHX_REGISTER_COMPONENT(Target, [](auto& t) {
    t.Field("speed", &Target::speed);
    t.Field("count", &Target::count);
    t.Field("loud", &Target::loud);
    t.Field("label", &Target::label);
    t.Field("mood", &Target::mood);
    t.Operation("Ping", &Target::Ping);
    t.Operation("SetCount", &Target::SetCount);
    t.Operation("SetSpeed", &Target::SetSpeed);
    t.Operation("Hit", &Target::Hit);
});

}  // namespace

TEST(Registry, KnowsFieldsWithTheirDefaultsAndTypes) {
    const TypeInfo* t = Registry::Get().Find("Target");
    ASSERT_NE(t, nullptr);
    std::map<std::string, std::pair<ValueType, std::string>> fields;
    // Keyed by name so that the checks don't depend on registration order. Defaults are compared
    // as described text, in which a string carries its own quotes and an enum shows as its number.
    for (const auto& f : t->fields) fields[f.name] = {f.type, DescribeValue(f.defaultValue)};
    EXPECT_EQ(fields["speed"], std::make_pair(ValueType::Float, std::string("3.5")));
    EXPECT_EQ(fields["count"], std::make_pair(ValueType::Int, std::string("4")));
    EXPECT_EQ(fields["loud"], std::make_pair(ValueType::Bool, std::string("false")));
    EXPECT_EQ(fields["label"], std::make_pair(ValueType::String, std::string("\"hello\"")));
    EXPECT_EQ(fields["mood"], std::make_pair(ValueType::Int, std::string("0")));

    Engine e;
    auto made = Registry::Get().Create("Target");
    ASSERT_NE(made, nullptr);
    // The object takes over the component, leaving made empty, so from here on it is reached
    // through the reference.
    Component& c = e.CreateObject("o").AddComponent(std::move(made));
    EXPECT_EQ(c.TypeName(), "Target");
    // The setter reports whether the value was accepted. An enum field is registered as an Int, so
    // a plain 2 is enough to make the mood Angry.
    EXPECT_TRUE(t->FindField("mood")->set(c, Value(2)));
    EXPECT_EQ(static_cast<Target&>(c).mood, Mood::Angry);
    EXPECT_FALSE(t->FindField("count")->set(c, Value(std::string("x"))));  // wrong type refused
    EXPECT_EQ(Registry::Get().Create("Nope"), nullptr);
}

// All three calls are wired while neither object has its Target yet. An empty error list therefore
// shows that names were looked up after the build's function had finished, not when each call was
// added.
TEST(WiredEvent, ResolvesAtTheEndOfTheBuildAndCallsTargetsInOrder) {
    Engine e;
    WiredEvent<int> ev;
    Target* a = nullptr;
    Target* b = nullptr;
    e.Build([&] {
        GameObject& ao = e.CreateObject("a");
        GameObject& bo = e.CreateObject("b");
        ev.AddCall(ao, "Target", "SetCount");  // gets the event's argument
        ev.AddCall(bo, "Target", "Ping");  // takes none
        ev.AddCall(ao, "Target", "SetSpeed", Value(2));  // a constant; int widens to float
        a = &ao.AddComponent<Target>();  // added after the call: resolution waits
        b = &bo.AddComponent<Target>();
    });
    EXPECT_TRUE(e.lastBuildErrors().empty());
    ev.Invoke(9);
    EXPECT_EQ(a->got, (std::vector<std::string>{"count=9", "speed=2"}));
    EXPECT_EQ(b->got, (std::vector<std::string>{"ping"}));

    // A destroyed target is skipped.
    e.Destroy(b->gameObject());
    // The step carries out the destruction, so b must not be read after it; the checks that follow
    // look at a alone.
    e.StepFrames(1);
    ev.Invoke(1);
    // The first invocation left two entries in a and this one adds count=1 and speed=2, which
    // makes four: the missing target didn't stop the call wired after it.
    EXPECT_EQ(a->got.size(), 4u);
}

// The operation runs on the attacker's component and receives the victim's as its argument, so the
// text lands in a.got and names the victim. The code listener gets the same object. No build is
// involved: a call added outside one works by the time the event is invoked.
TEST(WiredEvent, PassesComponentsByReference) {
    Engine e;
    GameObject& ao = e.CreateObject("attacker");
    auto& a = ao.AddComponent<Target>();
    auto& v = e.CreateObject("victim").AddComponent<Target>();
    WiredEvent<Target&> ev;
    ev.AddCall(ao, "Target", "Hit");
    std::string seen;
    ev.AddListener([&](Target& t) { seen = t.gameObject().name(); });
    ev.Invoke(v);
    EXPECT_EQ(a.got, (std::vector<std::string>{"hit victim"}));
    EXPECT_EQ(seen, "victim");
}

TEST(WiredEvent, NamesThatDoNotExistAreClearErrors) {
    struct Case {
        std::string type, op;
        std::optional<Value> arg;
        std::string expect;
    };
    // Each row spoils one thing and leaves the rest valid: the type name, the operation name, an
    // argument where none is taken, and an argument of the wrong type.
    const std::vector<Case> cases = {
        {"Targett", "Ping", std::nullopt, "no component type 'Targett'"},
        {"Target", "Pong", std::nullopt, "has no operation 'Pong' (it has: Ping, SetCount, SetSpeed, Hit)"},
        {"Target", "Ping", Value(1), "takes no argument"},
        {"Target", "SetCount", Value(std::string("x")), "takes a int, not \"x\""},
    };
    Engine e;
    GameObject& o = e.CreateObject("o");
    o.AddComponent<Target>();
    GameObject& bare = e.CreateObject("bare");
    for (const auto& c : cases) {
        WiredCall call;
        call.target = o;
        call.componentType = c.type;
        call.operation = c.op;
        call.argument = c.arg;
        // Text saying where the call was written. Every error has to repeat it, so that whoever
        // edits the level can find the entry.
        call.where = "level.json#/objects/0/events/0";
        std::string error;
        EXPECT_FALSE(ResolveWiredCall(call, error)) << c.expect;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_NE(error.find("level.json#/objects/0/events/0"), std::string::npos) << error;
    }
    // Here both names are valid and the object itself is at fault, as it carries no Target.
    WiredCall missing;
    missing.target = bare;
    missing.componentType = "Target";
    missing.operation = "Ping";
    std::string error;
    EXPECT_FALSE(ResolveWiredCall(missing, error));
    EXPECT_NE(error.find("object 'bare' has no Target component"), std::string::npos);

    // Inside a build, errors are logged and kept.
    log::LogCapture cap;
    // The capture above must exist before the build ends, since that is when the failed lookup is
    // logged.
    WiredEvent<> ev;
    e.Build([&] { ev.AddCall(o, "Target", "Missing"); });
    EXPECT_EQ(e.lastBuildErrors().size(), 1u);
    EXPECT_TRUE(cap.Contains(log::Level::Error, "no operation 'Missing'"));
}

// ---------------------------------------------------------------------------------------------

TEST(Random, IsReproducibleAndStaysInItsHalfOpenRange) {
    // The generator is shared by the whole process, so the test seeds it before each sequence it
    // compares and doesn't rely on what ran earlier.
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(-3, 4));
    Random::Seed(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(-3, 4), first[i]);
    std::map<int, int> seen;
    for (int v : first) {
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
        ++seen[v];
    }
    // The upper bound is excluded, so the range -3 to 4 holds the seven values -3 to 3.
    EXPECT_EQ(seen.size(), 7u);  // every value of the range turns up in 50 draws
    // An empty or reversed range isn't an error: it yields the lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 1), 5);
    // The stream itself is fixed: mt19937 seeded 42 gives 1608637542 first.
    Random::Seed(42);
    EXPECT_EQ(Random::Next(), 1608637542u);
}

// The first invocation runs the two original listeners, taking added from 0 to 2, and leaves ten
// in the list. In the second, the first listener records 2 and adds eight more, the other clears
// the list, and the eight from before still record 102 each: nine entries in seen.
TEST(WiredEvent, ListenersMayAddOrRemoveListenersWhileTheEventRuns) {
    WiredEvent<int> ev;
    std::vector<int> seen;
    int added = 0;
    // Small captures are kept inside the listener list itself: a listener that grows the list while
    // it runs must not find its own captures moved away.
    ev.AddListener([&ev, &seen](int v) {
        for (int i = 0; i < 8; ++i) ev.AddListener([&seen](int x) { seen.push_back(100 + x); });
        seen.push_back(v);
    });
    ev.AddListener([&added, &ev](int) {
        ++added;
        // The increment after the clearing is deliberate: it uses a capture once the listener has
        // been removed from the list, so the running listener must outlive its own removal.
        if (added == 3) ev.RemoveAllListeners();
        ++added;
    });
    ev.Invoke(1);  // the added listeners run from the next invocation
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(added, 2);
    seen.clear();
    ev.Invoke(2);  // the second listener clears the list halfway: this invocation still finishes
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(added, 4);
    EXPECT_EQ(ev.listenerCount(), 0u);
    ev.Invoke(3);
    EXPECT_EQ(added, 4);
}

TEST(WiredEvent, ACopyMadeInsideABuildIsResolvedWhenTheBuildEnds) {
    Engine e;
    std::vector<WiredEvent<>> events(1);  // growing the list copies its events elsewhere
    e.Build([&] {
        GameObject& o = e.CreateObject("o");
        o.AddComponent<Target>();
        events[0].AddCall(o, "Target", "NoSuchOperation");
        events.resize(8);
    });
    // Exactly one error means the call was neither lost with the old element nor resolved a second
    // time for it.
    ASSERT_EQ(e.lastBuildErrors().size(), 1u);
    EXPECT_NE(e.lastBuildErrors()[0].find("NoSuchOperation"), std::string::npos);
}

namespace {

// Subscribers that are components, through the types game code uses: an interface declared
// second, so a pointer to it is not the component's own address.
struct Hearing {
    virtual ~Hearing() = default;
    virtual void Hear(int v) = 0;
};

// Hear stores the number as it is and Count stores it times ten, so the recorded values tell which
// operation ran. Both write through heard, which must be set before an event reaches the
// component.
struct Ear : Component, Hearing {
    std::vector<int>* heard = nullptr;
    void Hear(int v) override { heard->push_back(v); }
    void Count(int v) { heard->push_back(v * 10); }
};

// The exception's text is searched for in the log line, so it has to stay the same in both places.
struct Thrower : Component {
    void Throw(int) { throw std::runtime_error("no room on the disk"); }
};

}  // namespace

TEST(Event, ASubscriberComponentDestroyedWithoutUnsubscribingIsSkipped) {
    Engine e;
    std::vector<int> heard;
    Event<int> ev("Test::OnNumber");
    auto& first = e.CreateObject("first").AddComponent<Ear>();
    auto& second = e.CreateObject("second").AddComponent<Ear>();
    first.heard = second.heard = &heard;
    ev.Subscribe(&first, &Ear::Count);
    ev.Subscribe(&second, &Ear::Count);
    ev.Raise(1);
    EXPECT_EQ(heard, (std::vector<int>{10, 10}));
    e.Destroy(first.gameObject());
    e.StepFrames(1);  // freed now, still subscribed
    heard.clear();
    ev.Raise(2);
    EXPECT_EQ(heard, (std::vector<int>{20}));
    // Its slot taken by a new component: still nobody there for the old entry.
    auto& third = e.CreateObject("third").AddComponent<Ear>();
    // Set although this component isn't subscribed yet: if the old entry reached it by mistake, a
    // second 30 would be recorded.
    third.heard = &heard;
    heard.clear();
    ev.Raise(3);
    EXPECT_EQ(heard, (std::vector<int>{30}));
    EXPECT_EQ(ev.Count(), 2u);
    // As the list grows, the dead entry goes.
    for (int i = 0; i < 8; ++i) ev.Subscribe(&third, &Ear::Count);
    // Two entries plus eight new ones make ten, less the one whose component was destroyed.
    EXPECT_EQ(ev.Count(), 9u);
}

// The throwing subscriber sits between two others, so the second 40 can only come from a raise
// that carried on past the exception.
TEST(Event, ASubscriberThatThrowsIsLoggedAndTheRaiseGoesOn) {
    Engine e;
    std::vector<int> heard;
    Event<int> ev("Test::OnNumber");
    auto& before = e.CreateObject("before").AddComponent<Ear>();
    auto& thrower = e.CreateObject("Writer").AddComponent<Thrower>();
    auto& after = e.CreateObject("after").AddComponent<Ear>();
    before.heard = after.heard = &heard;
    ev.Subscribe(&before, &Ear::Count);
    ev.Subscribe(&thrower, &Thrower::Throw);
    ev.Subscribe(&after, &Ear::Count);
    log::LogCapture cap;
    ev.Raise(4);
    EXPECT_EQ(heard, (std::vector<int>{40, 40}));
    // Stops the test here on a mismatch, because the next line takes the first captured line and
    // needs one to exist.
    ASSERT_EQ(cap.Count(log::Level::Error), 1);
    const std::string& line = cap.lines().front().text;
    for (const char* part : {"Test::OnNumber", "'Writer'", "no room on the disk"})
        EXPECT_NE(line.find(part), std::string::npos) << line;
}

// However the subscriber's pointer is typed, the same object and operation are one subscription.
TEST(Event, UnsubscribingThroughABasePointerRemovesTheSubscription) {
    Engine e;
    std::vector<int> heard;
    auto& ear = e.CreateObject("ear").AddComponent<Ear>();
    ear.heard = &heard;
    struct Case {
        const char* what;
        void (*subscribe)(Event<int>&, Ear&);
        void (*unsubscribe)(Event<int>&, Ear&);
    };
    // In the first two rows the pointers used to subscribe and unsubscribe hold different
    // addresses for the same object; in the third they differ only in const. Lambdas without
    // captures convert to function pointers, which lets one table hold all the combinations.
    const Case cases[] = {
        {"derived then interface", [](Event<int>& ev, Ear& x) { ev.Subscribe(&x, &Hearing::Hear); },
         [](Event<int>& ev, Ear& x) { ev.Unsubscribe(static_cast<Hearing*>(&x), &Hearing::Hear); }},
        {"interface then derived",
         [](Event<int>& ev, Ear& x) { ev.Subscribe(static_cast<Hearing*>(&x), &Hearing::Hear); },
         [](Event<int>& ev, Ear& x) { ev.Unsubscribe(&x, &Hearing::Hear); }},
        {"derived then const derived", [](Event<int>& ev, Ear& x) { ev.Subscribe(&x, &Ear::Count); },
         [](Event<int>& ev, Ear& x) { ev.Unsubscribe(static_cast<const Ear*>(&x), &Ear::Count); }},
    };
    for (const Case& c : cases) {
        Event<int> ev;
        c.subscribe(ev, ear);
        EXPECT_EQ(ev.Count(), 1u) << c.what;
        c.unsubscribe(ev, ear);
        EXPECT_EQ(ev.Count(), 0u) << c.what;
        heard.clear();
        ev.Raise(5);
        EXPECT_TRUE(heard.empty()) << c.what;
    }
}
