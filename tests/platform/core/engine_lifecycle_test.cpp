// The order of lifecycle moments, destruction and handles.

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"
#include "platform/animation/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace phx;

namespace {

// One list for all recorders, so the tests can check the order between components and not just
// within one. It outlives each test: the fixture clears it in SetUp, and a plain TEST that reads
// it has to clear it itself.
std::vector<std::string> g_trace;

// Records every moment it sees as "<name>.<moment>".
class Recorder : public Component {
public:
    explicit Recorder(std::string n = "r") : tag_(std::move(n)) {}
    // The entry is logged before the hook runs, so whatever the hook causes appears after it in
    // the trace.
    void OnCreate() override {
        Log("create");
        if (onCreate) onCreate();
    }
    void OnEnable() override { Log("enable"); }
    void OnDisable() override { Log("disable"); }
    void Start() override { Log("start"); }
    // The per-frame moments are logged only on request, which keeps them out of traces that are
    // about creation, switching and destruction.
    void Update() override {
        if (traceFrames) Log("update");
    }
    void FixedUpdate() override {
        if (traceFrames) Log("fixed");
        // The hook runs once, however many physics steps follow. It is moved out and cleared
        // before the call, so it may set a new hook without having it wiped afterwards; the
        // explicit clearing is needed because a moved-from function has no specified content.
        if (onFixed) {
            auto f = std::move(onFixed);
            onFixed = nullptr;
            f();
        }
    }
    void LateUpdate() override {
        if (traceFrames) Log("late");
    }
    void OnDestroy() override {
        Log("destroy");
        if (onDestroy) onDestroy();
    }

    void Log(const char* m) { g_trace.push_back(tag_ + "." + m); }

    std::string tag_;
    bool traceFrames = false;
    std::function<void()> onFixed;
    std::function<void()> onCreate;
    std::function<void()> onDestroy;
};

// Makes a two-level copy with a recorder on each level. The tags are captured by value because the
// template's function runs after this one has returned.
Template RecorderTemplate(std::string rootTag, std::string childTag) {
    return Template{"recorder", [rootTag, childTag](Engine& e, GameObject* parent) -> GameObject& {
                        GameObject& root = e.CreateObject("copy", parent);
                        root.AddComponent<Recorder>(rootTag);
                        GameObject& child = e.CreateObject("copy-child", &root);
                        child.AddComponent<Recorder>(childTag);
                        return root;
                    }};
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace.clear(); }
};

}  // namespace

TEST_F(LifecycleTest, SceneLoadCopiesDeactivationAndEarlyDestructionFollowTheEngineOrder) {
    RegisterSceneBuilder("lifecycle-scene", [](Engine& e, Scene&) {
        GameObject& a = e.CreateObject("a");
        a.AddComponent<Recorder>("a");
        GameObject& b = e.CreateObject("b", &a);
        b.AddComponent<Recorder>("b");
        // Inactive from the start: created only when first activated.
        GameObject& c = e.CreateObject("c");
        c.AddComponent<Recorder>("c");
        // The component was added while the object was still active, yet it gets no creation
        // moment: those wait until the whole builder has finished, and by then the object is off.
        c.SetActive(false);
        // Lookups during creation see the whole new scene.
        a.AddComponent<Recorder>("a2");
    });

    Engine e;
    e.SetHeadlessFrameTime(0.02f);  // one physics step a frame
    e.LoadScene("lifecycle-scene");
    // The load comes after this frame's updates, so the trace holds creation and enabling but no
    // starts. The order goes object by object: "a2" comes before "b" although it was added later.
    e.StepFrames(1);  // the load happens at the end of frame 1
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"a.create", "a.enable", "a2.create", "a2.enable", "b.create", "b.enable"}));
    g_trace.clear();

    Recorder* a = e.FindObject("a")->GetComponent<Recorder>();
    ASSERT_NE(a, nullptr);
    a->traceFrames = true;
    // A copy made in the middle of a physics step is created at once and starts at the next phase.
    a->onFixed = [&] {
        // The two markers show that creation and enabling of the copy happen inside the
        // Instantiate call itself.
        g_trace.push_back("copy-begin");
        e.Instantiate(RecorderTemplate("t", "tc"));
        g_trace.push_back("copy-end");
        // Destroyed before its start: it never starts, and goes at the end of the frame.
        GameObject& doomed = e.CreateObject("doomed");
        doomed.AddComponent<Recorder>("d");
        // The object was already created and enabled, so it still gets its disable and destroy
        // moments, though it gets no start.
        e.Destroy(doomed);
    };
    e.StepFrames(1);
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{// the scene's starts, flushed at the beginning of the first physics step
                                        "a.start", "a2.start", "b.start", "a.fixed", "copy-begin", "t.create",
                                        "t.enable", "tc.create", "tc.enable", "copy-end", "d.create", "d.enable",
                                        // new starts are flushed before the frame's update
                                        "t.start", "tc.start", "a.update", "a.late",
                                        // deferred destruction at the end of the frame
                                        "d.disable", "d.destroy"}));
    g_trace.clear();
    a->traceFrames = false;

    // Activation creates the inactive object; deactivation runs only on a real change.
    GameObject* c = nullptr;
    // The walk also reaches inactive objects, and "c" has been inactive since the scene was built.
    e.ForEachObject([&](GameObject& o) {
        if (o.name() == "c") c = &o;
    });
    ASSERT_NE(c, nullptr);
    c->SetActive(true);
    c->SetActive(true);
    // Creation and enabling happen inside SetActive, but the start needs a frame, so one is run
    // before switching off.
    e.StepFrames(1);
    c->SetActive(false);
    // The repeated calls add nothing to the trace, because the flag already has that value.
    c->SetActive(false);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"c.create", "c.enable", "c.start", "c.disable"}));
    g_trace.clear();

    // A parent that is switched off masks its children: both get their deactivation once.
    GameObject* parent = e.FindObject("a");
    parent->SetActive(false);
    // An object's own components are told first, in order, and then those of its children.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.disable", "a2.disable", "b.disable"}));
    g_trace.clear();
    GameObject* b = parent->FindChild("b");
    b->SetActive(false);  // own flag off while masked: nothing changes now
    parent->SetActive(true);
    // "b" is missing because its own flag went off while the parent hid it, so the parent's return
    // does not bring it back.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.enable", "a2.enable"}));
}

TEST_F(LifecycleTest, DestructionTakesEffectAtTheEndOfTheFrame) {
    Engine e;
    GameObject& o = e.CreateObject("o");
    auto& r = o.AddComponent<Recorder>("o");
    GameObject& child = e.CreateObject("child", &o);
    child.AddComponent<Recorder>("child");
    e.StepFrames(1);
    g_trace.clear();

    // The handles are taken before the destruction so that their state can be checked after the
    // memory is gone; the references o, child and r must not be used then.
    ObjectRef ref = o;
    ObjectRef childRef = child;
    Ref<Recorder> comp = r;
    r.traceFrames = true;
    // The request comes in the physics step, early in the frame, so that the update and late
    // moments after it show the object still working.
    r.onFixed = [&] { e.Destroy(o); };
    e.SetHeadlessFrameTime(0.02f);
    e.StepFrames(1);
    // Still updated in the frame of the request; gone after it, children with it.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"o.fixed", "o.update", "o.late", "o.disable", "child.disable", "o.destroy",
                                        "child.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(comp);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, HandlesStayValidUntilTheEndOfTheFrameAndNeverComeBack) {
    Engine e;
    GameObject& o = e.CreateObject("o");
    ObjectRef ref = o;
    e.Destroy(o);
    EXPECT_TRUE(ref);  // requested, not yet gone
    e.StepFrames(1);
    EXPECT_FALSE(ref);
    // The slot is reused by a new object, but the stale handle does not follow it.
    GameObject& n = e.CreateObject("n");
    // An equal index shows that the slot really was reused, so the stale handle has to be told
    // apart by more than its index.
    EXPECT_EQ(n.slot().index, ref.id().index);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ObjectRef(n));
}

TEST_F(LifecycleTest, DestroyAfterADelayCountsGameSeconds) {
    Engine e;
    e.SetHeadlessFrameTime(0.1f);
    GameObject& o = e.CreateObject("o");
    ObjectRef ref = o;
    // At 0.1 s a frame, 5 frames give 0.5 s, the 10 frozen frames add nothing, and 2 more reach
    // 0.7 s. The delay of 0.6 lies between frame counts that leave room for rounding.
    e.Destroy(o, 0.6f);
    e.StepFrames(5);  // 0.5 s
    EXPECT_TRUE(ref);
    e.SetTimeScale(0.0f);
    e.StepFrames(10);
    EXPECT_TRUE(ref);  // a frozen clock holds it
    e.SetTimeScale(1.0f);
    e.StepFrames(2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, SwitchingAComponentOffStopsOnlyItsFrameMoments) {
    Engine e;
    e.SetHeadlessFrameTime(0.02f);
    GameObject& o = e.CreateObject("o");
    auto& r = o.AddComponent<Recorder>("o");
    e.StepFrames(1);
    g_trace.clear();
    r.traceFrames = true;
    // Switching off between frames is logged at once, and the frame that follows adds nothing.
    // Switching on again brings back the frame moments without a second create or start.
    r.SetEnabled(false);
    e.StepFrames(1);
    r.SetEnabled(true);
    e.StepFrames(1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"o.disable", "o.enable", "o.fixed", "o.update", "o.late"}));
}

TEST_F(LifecycleTest, ComponentsRunInCreationOrderAcrossObjects) {
    Engine e;
    GameObject& x = e.CreateObject("x");
    GameObject& y = e.CreateObject("y");
    // The components are added alternately to two objects, and "x" is the older object, so neither
    // object order nor grouping by object could give the expected y1, x1, y2.
    auto& y1 = y.AddComponent<Recorder>("y1");
    auto& x1 = x.AddComponent<Recorder>("x1");
    auto& y2 = y.AddComponent<Recorder>("y2");
    for (Recorder* r : {&y1, &x1, &y2}) r->traceFrames = true;
    e.StepFrames(1);
    std::vector<std::string> updates;
    for (auto& s : g_trace)
        if (s.ends_with(".update")) updates.push_back(s);
    EXPECT_EQ(updates, (std::vector<std::string>{"y1.update", "x1.update", "y2.update"}));
}

TEST_F(LifecycleTest, SingleLoadReplacesScenesButKeepsObjectsMarkedToSurvive) {
    RegisterSceneBuilder("one", [](Engine& e, Scene&) { e.CreateObject("from-one").AddComponent<Recorder>("one"); });
    RegisterSceneBuilder("two", [](Engine& e, Scene&) { e.CreateObject("from-two").AddComponent<Recorder>("two"); });
    Engine e;
    // Outside a frame the immediate load is allowed and the scene is there when the call returns.
    e.LoadSceneNow("one");
    GameObject& keeper = e.CreateObject("keeper");
    keeper.AddComponent<Recorder>("keeper");
    // The mark is the only thing that keeps this object when the single load below removes the
    // scene it was made in.
    e.DontDestroyOnLoad(keeper);
    e.StepFrames(1);
    g_trace.clear();

    e.LoadScene("two");
    EXPECT_EQ(e.activeScene()->name(), "one");  // a load happens at the end of the frame
    e.StepFrames(1);
    EXPECT_EQ(e.activeScene()->name(), "two");
    // The old scene is taken down completely before the new one is built, and the keeper gets no
    // moment at all.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"one.disable", "one.destroy", "two.create", "two.enable"}));
    EXPECT_NE(e.FindObject("keeper"), nullptr);
    EXPECT_EQ(e.FindObject("from-one"), nullptr);
    // The load came at the end of the stepped frame, so no time has passed since.
    EXPECT_EQ(e.clock().timeSinceLevelLoad, 0.0);
}

TEST_F(LifecycleTest, BackgroundLoadWaitsForActivationAndFinishesInALaterFrame) {
    RegisterSceneBuilder("bg", [](Engine& e, Scene&) { e.CreateObject("bg-object"); });
    Engine e;
    auto op = e.LoadSceneAsync("bg");
    // While this is false the load stops short of the end: progress holds at 0.9 and isDone stays
    // false for as many frames as are run.
    op->allowSceneActivation = false;
    e.StepFrames(3);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    op->allowSceneActivation = true;
    // One frame after the permission is enough to finish the load.
    e.StepFrames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(e.FindObject("bg-object"), nullptr);

    // A scene that is not loaded gives no operation to wait for, so callers have to check the
    // result for null.
    EXPECT_EQ(e.UnloadSceneAsync("no-such-scene"), nullptr);
    auto un = e.UnloadSceneAsync("bg");
    ASSERT_NE(un, nullptr);
    e.StepFrames(2);
    EXPECT_TRUE(un->isDone);
    EXPECT_EQ(e.FindScene("bg"), nullptr);
}

TEST_F(LifecycleTest, UnknownSceneIsAnErrorThatKeepsTheCurrentScene) {
    Engine e;
    e.CreateObject("here");
    log::LogCapture cap;
    // This load is only a request carried out at the end of the frame, so its failure is logged
    // then; LoadSceneNow fails while its caller is still there and throws to it.
    e.LoadScene("does-not-exist");
    e.StepFrames(1);
    EXPECT_TRUE(cap.Contains(log::Level::Error, "does-not-exist"));
    EXPECT_NE(e.FindObject("here"), nullptr);
    EXPECT_THROW(e.LoadSceneNow("does-not-exist"), std::runtime_error);
}

TEST_F(LifecycleTest, AFailingMomentIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    Engine e;
    // The failing component is made first and so updates first. An entry from "good" therefore
    // shows that the frame went on past the exception.
    e.CreateObject("bad").AddComponent<Thrower>();
    auto& r = e.CreateObject("good").AddComponent<Recorder>("good");
    r.traceFrames = true;
    log::LogCapture cap;
    e.StepFrames(1);
    EXPECT_TRUE(cap.Contains(log::Level::Error, "boom"));
    EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "good.update"), g_trace.end());
}

TEST_F(LifecycleTest, ACreationMomentThatDeactivatesItsObjectDefersTheObjectsOtherComponents) {
    Engine e;
    GameObject* o = nullptr;
    // Build holds back the creation moments until its callback returns. Without it AddComponent
    // would run OnCreate at once, before the hook could be assigned to the new component.
    e.Build([&] {
        o = &e.CreateObject("o");
        o->AddComponent<Recorder>("a").onCreate = [&] { o->SetActive(false); };
        o->AddComponent<Recorder>("b");
    });
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.create"}));
    // The first component is not created twice; it only receives the enable it missed. The second
    // one, held back until now, gets both of its moments.
    o->SetActive(true);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
}

TEST_F(LifecycleTest, ACopyWhoseBuildFailsLeavesNothingBehind) {
    Engine e;
    // The template fails only after making a root and a child, each with a component, so there is
    // something half-built to clear away.
    Template broken{"broken", [](Engine& en, GameObject* parent) -> GameObject& {
                        GameObject& root = en.CreateObject("half", parent);
                        root.AddComponent<Recorder>("half");
                        en.CreateObject("half-child", &root).AddComponent<Recorder>("half-child");
                        throw std::runtime_error("bad template");
                    }};
    GameObject& holder = e.CreateObject("holder");
    EXPECT_THROW(e.Instantiate(broken), std::runtime_error);
    // With a parent given, the half-built root had already been attached to it, so the failure
    // must also take it off the parent's list of children.
    EXPECT_THROW(e.Instantiate(broken, &holder), std::runtime_error);
    // A surrounding build that catches the failure goes on with its own objects only.
    e.Build([&] {
        // This object is made before the failure inside the same build, and it must survive while
        // the objects of the inner copy are dropped.
        e.CreateObject("kept").AddComponent<Recorder>("kept");
        try {
            e.Instantiate(broken);
        } catch (const std::runtime_error&) {}
    });
    e.StepFrames(2);
    // The trace has no entry for "half", not even a creation: its moments were still held back
    // when the exception came.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"kept.create", "kept.enable", "kept.start"}));
    EXPECT_EQ(holder.childCount(), 0u);
    int objects = 0;
    e.ForEachObject([&](GameObject&) { ++objects; });
    EXPECT_EQ(objects, 2);  // holder and kept
}

TEST_F(LifecycleTest, ASceneWhoseBuilderFailsIsNotLoaded) {
    RegisterSceneBuilder("fails-halfway", [](Engine& e, Scene&) {
        e.CreateObject("early").AddComponent<Recorder>("early");
        throw std::runtime_error("bad scene");
    });
    Engine e;
    log::LogCapture cap;
    // The additive mode leaves the loaded scenes alone, so the failed scene has only its own
    // objects to drop.
    e.LoadScene("fails-halfway", LoadSceneMode::Additive);
    e.StepFrames(2);
    EXPECT_TRUE(cap.Contains(log::Level::Error, "bad scene"));
    // An empty trace shows that a component of a builder that throws never reaches its creation
    // moment.
    EXPECT_TRUE(g_trace.empty());
    EXPECT_EQ(e.FindScene("fails-halfway"), nullptr);
    EXPECT_EQ(e.FindObject("early"), nullptr);
}

// A global lets the hook set inside the scene builder, which captures only the engine, hand the
// handle to the test.
ObjectRef g_madeWhileUnloading;

TEST_F(LifecycleTest, ObjectsMadeWhileTheirSceneUnloadsGoWithIt) {
    RegisterSceneBuilder("leaves-a-trace", [](Engine& e, Scene&) {
        auto& r = e.CreateObject("leaving").AddComponent<Recorder>("leaving");
        // The object is made while the scene it would belong to is already being taken down, after
        // the list of things to remove might be thought complete.
        r.onDestroy = [&e] { g_madeWhileUnloading = e.CreateObject("made-while-unloading"); };
    });
    RegisterSceneBuilder("next-scene", [](Engine& e, Scene&) { e.CreateObject("next"); });
    Engine e;
    e.LoadSceneNow("leaves-a-trace");
    e.LoadScene("next-scene");
    e.StepFrames(1);
    EXPECT_EQ(e.activeScene()->name(), "next-scene");
    EXPECT_TRUE(std::find(g_trace.begin(), g_trace.end(), "leaving.destroy") != g_trace.end());
    // Gone with its scene, not left behind holding a freed scene.
    EXPECT_FALSE(g_madeWhileUnloading);
}

TEST_F(LifecycleTest, AnImmediateLoadInsideAMomentIsRefusedWithAClearError) {
    RegisterSceneBuilder("immediate-target", [](Engine& e, Scene&) { e.CreateObject("target"); });
    struct Loader : Component {
        bool after = false;
        void Update() override {
            // The call throws, the engine logs the exception as it does for other failing moments,
            // and the line after it is not reached. Carrying the load out here would destroy the
            // component whose method is still running.
            engine().LoadSceneNow("immediate-target");
            after = true;  // the component must still exist here
        }
    };
    Engine e;
    auto& loader = e.CreateObject("loader").AddComponent<Loader>();
    Ref<Loader> ref = loader;
    log::LogCapture cap;
    e.StepFrames(1);
    EXPECT_TRUE(cap.Contains(log::Level::Error, "LoadScene"));
    // The handle is checked before it is followed below; going through the plain reference would
    // be undefined if the component had gone.
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->after);
    EXPECT_EQ(e.FindObject("target"), nullptr);
}

TEST_F(LifecycleTest, MomentsThatSwitchOtherObjectsWhileASwitchRunsSeeOneMomentPerRealChange) {
    Engine e;
    GameObject& p = e.CreateObject("p");
    auto& pr = p.AddComponent<Recorder>("p");
    GameObject& c = e.CreateObject("c", &p);
    c.AddComponent<Recorder>("c");
    GameObject& other = e.CreateObject("other");
    auto& otherRec = other.AddComponent<Recorder>("other");
    e.CreateObject("other-child", &other).AddComponent<Recorder>("other-child");
    g_trace.clear();

    // Switching p off runs a moment that switches another hierarchy off before p's child is done.
    struct Hook : Component {
        std::function<void()> onDisable, onEnable;
        void OnDisable() override {
            if (onDisable) onDisable();
        }
        void OnEnable() override {
            if (onEnable) onEnable();
        }
    };
    // The hook is added after the recorder, so "p.disable" is logged before the hook switches the
    // other objects.
    auto& hook = p.AddComponent<Hook>();
    hook.onDisable = [&] { other.SetActive(false); };
    hook.onEnable = [&] { c.SetActive(false); };  // p's child goes off before its turn comes
    g_trace.clear();
    p.SetActive(false);
    // The nested switch runs to its end, both "other" objects included, before the outer one goes
    // on to p's child.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"p.disable", "other.disable", "other-child.disable", "c.disable"}));
    g_trace.clear();
    p.SetActive(true);
    // The hook turns the child's own flag off before the child has been told it is on, so from its
    // view nothing changed and it gets neither an enable nor a disable.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"p.enable"}));
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(pr.isActiveAndEnabled());
    // Only p was switched on again, and what its hook switched off earlier stays off.
    EXPECT_FALSE(otherRec.isActiveAndEnabled());
}

TEST_F(LifecycleTest, HandlesFromAnEngineThatIsGoneStayAbsentInTheNextOne) {
    struct Looper : Component {
        Routine Forever() {
            // The routine never ends by itself, so only the end of its engine can stop it.
            for (;;) co_await NextFrame{};
        }
    };
    ObjectRef staleObject;
    Ref<Recorder> staleComponent;
    RoutineHandle staleRoutine;
    {
        // The block ends the first engine before the second is made, because two cannot be live at
        // once unless one is nested.
        Engine first;
        GameObject& o = first.CreateObject("old");
        staleObject = o;
        staleComponent = o.AddComponent<Recorder>("old");
        staleRoutine = o.AddComponent<Looper>().StartRoutine(o.GetComponent<Looper>()->Forever());
    }
    Engine second;  // same slots, same first generation, same first routine number
    GameObject& n = second.CreateObject("new");
    n.AddComponent<Recorder>("new");
    auto& looper = n.AddComponent<Looper>();
    // A routine is started in the new engine as well, so that a stale handle matching by number
    // alone would wrongly report this one as running.
    RoutineHandle fresh = looper.StartRoutine(looper.Forever());
    EXPECT_TRUE(fresh.Running());
    EXPECT_FALSE(staleObject);
    EXPECT_FALSE(staleComponent);
    EXPECT_FALSE(staleRoutine.Running());
}

TEST_F(LifecycleTest, ReparentingDuringDestructionNeitherRevivesNorLeavesDanglingChildren) {
    Engine e;
    GameObject& pool = e.CreateObject("pool");
    GameObject& dying = e.CreateObject("dying");
    dying.AddComponent<Recorder>("p");
    GameObject& child = e.CreateObject("child", &dying);
    auto& c = child.AddComponent<Recorder>("c");
    GameObject& outsider = e.CreateObject("outsider");
    auto& out = outsider.AddComponent<Recorder>("x");
    // The child returns itself to a pool as it is switched off; the parent's last act adopts an
    // object from outside.
    struct Hook : Component {
        std::function<void()> onDisable, onDestroy;
        void OnDisable() override {
            if (onDisable) onDisable();
        }
        void OnDestroy() override {
            if (onDestroy) onDestroy();
        }
    };
    // Moving the child to the pool comes too late to save it: the destruction has already begun
    // and has taken the child in.
    child.AddComponent<Hook>().onDisable = [&] { child.SetParent(&pool); };
    dying.AddComponent<Hook>().onDestroy = [&] { outsider.SetParent(&dying); };
    ObjectRef childRef = child;
    e.StepFrames(1);
    g_trace.clear();
    (void)c;

    e.Destroy(dying);
    e.StepFrames(1);
    // Adopting the outsider under a parent that is already off switches it off, which logs
    // "x.disable" between the two destructions. When the parent goes, the outsider is set free and
    // switched on again, so its enable comes last.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"p.disable", "c.disable", "p.destroy", "x.disable", "c.destroy", "x.enable"}));
    EXPECT_FALSE(childRef);
    EXPECT_EQ(pool.childCount(), 0u);  // no pointer to the freed child
    ASSERT_TRUE(ObjectRef(outsider));  // the adopted object was not part of what was destroyed
    EXPECT_EQ(outsider.parent(), nullptr);
    EXPECT_TRUE(out.isActiveAndEnabled());
    int objects = 0;
    e.ForEachObject([&](GameObject&) { ++objects; });
    EXPECT_EQ(objects, 2);  // pool and outsider
}

TEST_F(LifecycleTest, ManyDestructionsInOneFrameLeaveTheOthersInCreationOrder) {
    Engine e;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 60; ++i) {
        objects.push_back(&e.CreateObject("o" + std::to_string(i)));
        objects.back()->AddComponent<Recorder>(std::to_string(i)).traceFrames = true;
    }
    e.StepFrames(1);
    // Out of order, and some component by component, so tombstones lie on both sides.
    for (int i : {7, 3, 59, 0, 31, 30, 32, 12, 44, 45, 46, 47, 1}) {
        // Odd numbers lose only their component and even ones the whole object; either way the
        // recorder is gone, and 47 of the 60 remain.
        if (i % 2)
            e.Destroy(*objects[i]->GetComponent<Recorder>());
        else
            e.Destroy(*objects[i]);
    }
    e.StepFrames(1);
    // The frame before this one carried out the removals, so only the next frame's updates are
    // measured.
    g_trace.clear();
    e.StepFrames(1);
    std::vector<std::string> updates, expect;
    for (auto& s : g_trace)
        if (s.ends_with(".update")) updates.push_back(s);
    const std::vector<int> gone{7, 3, 59, 0, 31, 30, 32, 12, 44, 45, 46, 47, 1};
    // Counting upwards gives the creation order, whatever the order of the removals was.
    for (int i = 0; i < 60; ++i)
        if (std::find(gone.begin(), gone.end(), i) == gone.end()) expect.push_back(std::to_string(i) + ".update");
    EXPECT_EQ(updates, expect);
}

// The frame calls each per-frame moment on the components whose types have it, however the type
// came by it: its own override, a private one, a base class's, or a component made by type name.
class LateOnly : public Component {
public:
    void LateUpdate() override { g_trace.push_back("late-only.late"); }
};
class PrivateUpdate : public Component {
private:
    // Access is checked on the type a call goes through, so the engine can still reach this
    // override through the base class.
    void Update() override { g_trace.push_back("private.update"); }
};
class FixedBase : public Component {
public:
    void FixedUpdate() override { g_trace.push_back(std::string(name) + ".fixed"); }
    const char* name = "base";
};
class FixedDerived : public FixedBase {
public:
    // No override here, only a different name, so the trace tells whether the moment inherited
    // from the base class is found for the derived type.
    FixedDerived() { name = "derived"; }
};
class ByNameUpdate : public Component {
public:
    void Update() override { g_trace.push_back("by-name.update"); }
};
// Registration makes the type available under its name as a string, which is how the test below
// creates it.
PHX_REGISTER_COMPONENT(ByNameUpdate, [](auto&) {});

TEST(EngineFrame, EachMomentReachesTheComponentsThatHaveIt) {
    g_trace.clear();
    Engine e;
    GameObject& o = e.CreateObject("o");
    o.AddComponent<LateOnly>();
    o.AddComponent<PrivateUpdate>();
    o.AddComponent<FixedDerived>();
    // The component comes from the registry without its concrete type being named at the call, so
    // the moments it has cannot be worked out from a template argument here.
    o.AddComponent(Registry::Get().Find("ByNameUpdate")->create());
    o.AddComponent<FixedBase>();
    e.SetHeadlessFrameTime(0.02f);
    e.StepFrames(1);  // one physics step
    // The moments are grouped by phase and only then by creation order: LateOnly was added first
    // but comes last, since it has nothing to do before the late phase.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"derived.fixed", "base.fixed", "private.update", "by-name.update",
                                        "late-only.late"}));
}

namespace {

// The flag turns true only when the wait is over, so a test can see on which engine's clock the
// routine is running.
struct Sleeper : Component {
    bool woke = false;
    Routine Nap(float seconds) {
        co_await WaitSeconds{seconds};
        woke = true;
    }
};

// One engine at a time: a second live engine is refused and leaves the first as it was.
TEST(OneEngine, ASecondLiveEngineIsRefusedWithAClearError) {
    Engine first;
    GameObject& o = first.CreateObject("kept");
    ObjectRef kept = o;
    try {
        // The constructor throws, so the failure on the next line is reached only if a second
        // engine was accepted.
        Engine second;
        ADD_FAILURE() << "a second live engine was made";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("one engine runs at a time"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Engine::Current(), &first);
    EXPECT_TRUE(kept);
    // A frame is run to show that the first engine still works and not only that it is still
    // registered as current.
    first.StepFrames(1);
    EXPECT_TRUE(kept);
}

// A nested engine is current while it lives; when it ends the outer one is current again, with
// its handles, and what the outer's components start meanwhile runs on the outer's clock.
TEST(OneEngine, ANestedEngineEndsGivingBackTheOuterOne) {
    Engine outer;
    outer.SetHeadlessFrameTime(0.25f);
    outer.StepFrames(10);  // t = 2.5
    auto& sleeper = outer.CreateObject("sleeper").AddComponent<Sleeper>();
    GameObject& box = outer.CreateObject("box");
    ObjectRef outerRef = sleeper.gameObject();
    Tween grow;
    {
        // The nested flag is what allows a second live engine here; without it the constructor
        // would throw.
        Engine inner(EngineConfig{.nested = true});
        EXPECT_EQ(Engine::Current(), &inner);
        // The sleeper still exists, but its handle is looked up in the inner engine while that one
        // is current.
        EXPECT_FALSE(outerRef);  // handles read through the current engine
        sleeper.StartRoutine(sleeper.Nap(1.0f));  // due at the outer's 3.5, not the inner's 1
        grow = Tweens::Scale(box, 3.0f, 1.0f);  // made in the box's engine
        // The outer engine cannot run a frame while another one is current; its clock therefore
        // stays at 2.5 through the inner engine's two frames.
        EXPECT_THROW(outer.RunFrame(0.1f), std::logic_error);
        inner.StepFrames(2);
    }
    EXPECT_EQ(Engine::Current(), &outer);
    EXPECT_TRUE(outerRef);
    EXPECT_TRUE(grow.IsActive());
    // At 0.25 s a frame, two frames reach 3.0, short of the 3.5 at which the nap ends, and four
    // more reach 4.0. The tween, also 1 s long and started at 2.5, is over by then too.
    outer.StepFrames(2);  // t = 3
    EXPECT_FALSE(sleeper.woke);
    outer.StepFrames(4);  // t = 4
    EXPECT_TRUE(sleeper.woke);
    EXPECT_FLOAT_EQ(box.localScale().x, 3.0f);
}

}  // namespace

TEST_F(LifecycleTest, AChildTakenOutOfADoomedParentBeforeTheFrameEndsIsAnOrdinaryObject) {
    // Where the child goes after its parent's destruction was asked for, and whether it survives.
    const struct {
        const char* name;
        bool toAnotherDoomed;  // moved under another object that is being destroyed
        bool destroyedItself;  // its own destruction was asked for too
        bool survives;
    } cases[] = {
        {"to the root", false, false, true},
        {"under another doomed parent", true, false, false},
        {"itself destroyed", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        GameObject& parent = e.CreateObject("parent");
        GameObject& other = e.CreateObject("other");
        GameObject& child = e.CreateObject("child", &parent);
        GameObject& grandchild = e.CreateObject("grandchild", &child);
        grandchild.AddComponent<Recorder>("grandchild");
        e.StepFrames(1);
        g_trace.clear();

        // The destruction is asked for first and the child moved out afterwards. What counts is
        // where the child hangs when the frame ends, not where it was at the time of the request.
        e.Destroy(parent);
        if (c.toAnotherDoomed) e.Destroy(other);
        // A request for the child itself stays with it, so moving it to the root does not help in
        // that case.
        if (c.destroyedItself) e.Destroy(child);
        child.SetParent(c.toAnotherDoomed ? &other : nullptr);
        // The handles are taken before the frame runs, because in two of the cases the references
        // dangle after it.
        const ObjectRef childRef = child, grandchildRef = grandchild;
        e.StepFrames(1);
        EXPECT_EQ(static_cast<bool>(childRef), c.survives);
        // The grandchild is never moved or destroyed directly; it shares the fate of the child
        // above it.
        EXPECT_EQ(static_cast<bool>(grandchildRef), c.survives);
        if (!c.survives) continue;
        EXPECT_EQ(e.FindObject("child"), &child);
        EXPECT_EQ(e.FindObject("grandchild"), &grandchild);
        // A component added now starts; a later destruction takes it away.
        child.AddComponent<Recorder>("late");
        e.StepFrames(1);
        EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "late.start"), g_trace.end());
        // The rescued child must not be left with a mark that makes the engine skip a later
        // request.
        e.Destroy(child);
        e.StepFrames(1);
        EXPECT_FALSE(childRef);
        EXPECT_FALSE(grandchildRef);
        EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "grandchild.destroy"), g_trace.end());
    }
}

TEST_F(LifecycleTest, AnObjectThatDestroysItselfWhileItsSceneLoadsIsGoneAtTheEndOfThatFrame) {
    // Static storage lets the builder set the handle without capturing it, and the test can read
    // it after the load.
    static ObjectRef duplicate;
    RegisterSceneBuilder("self-removing", [](Engine& e, Scene&) {
        GameObject& keep = e.CreateObject("kept");
        keep.AddComponent<Recorder>("kept");
        GameObject& dup = e.CreateObject("duplicate");
        duplicate = dup;
        auto& r = dup.AddComponent<Recorder>("duplicate");
        // The hook can still be set here because creation moments wait for the builder to finish.
        // The request thus comes during the load, which itself happens at the end of the frame,
        // and must be served in that same frame.
        r.onCreate = [&e, &dup] { e.Destroy(dup); };  // as a second loading canvas does
    });
    Engine e;
    e.StepFrames(1);
    e.LoadScene("self-removing");  // at the end of the next frame
    e.StepFrames(1);
    EXPECT_EQ(e.activeScene()->name(), "self-removing");
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(e.FindObject("duplicate"), nullptr);
    EXPECT_NE(e.FindObject("kept"), nullptr);
    // Counting the entries catches a destruction that runs twice as well as one that does not run.
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "duplicate.destroy"), 1);
    // Starts left over from the load would run in this frame, so it is needed before the absence
    // of "duplicate.start" means anything.
    e.StepFrames(1);
    EXPECT_EQ(std::find(g_trace.begin(), g_trace.end(), "duplicate.start"), g_trace.end());
}

namespace {

TEST(ForEachLive, VisitsTheLiveHandlesInOrderWithTheirPlaces) {
    Engine e;
    std::vector<Ref<Sleeper>> list;
    for (int i = 0; i < 20; ++i) list.push_back(&e.CreateObject("s" + std::to_string(i)).AddComponent<Sleeper>());
    // The first, one middle and the last handle go stale, while the list itself keeps all 20
    // places.
    for (int i : {0, 7, 19}) e.Destroy(list[static_cast<std::size_t>(i)]->gameObject());
    e.StepFrames(1);
    std::vector<std::size_t> seen;
    ForEachLive(list, [&](std::size_t i, Sleeper& s) {
        // The name carries the number the object was made with, so the check fails if the place
        // passed in were a running count of live handles: the first visit must give 1, not 0.
        EXPECT_EQ(s.gameObject().name(), "s" + std::to_string(i));
        seen.push_back(i);
    });
    // Of 20 handles 3 are stale, which leaves 17, from place 1 to place 18. The count has to hold
    // before front and back may be read.
    ASSERT_EQ(seen.size(), 17u);
    EXPECT_EQ(seen.front(), 1u);
    EXPECT_EQ(seen.back(), 18u);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), 7u) == seen.end());
}

}  // namespace
