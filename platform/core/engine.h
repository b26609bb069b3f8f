#pragma once
// The engine core: scenes, the building and destruction of objects and components (game_object.h,
// component.h), their lifecycle moments, the engine's services and the frame loop.
// One engine runs at a time: a second live one is refused, a nested one gives the outer back when it
// ends; handles read through the current engine.
//
// Guarantees (the rules game code may lean on):
// - Building a hierarchy (Engine::Build, a template copy, a scene load) makes every object and
//   component first, then runs OnCreate and, for active objects, OnEnable, object by object in
//   hierarchy order, before the call returns; a build that throws leaves nothing behind. Outside a
//   build, CreateObject and AddComponent run those moments at once; an object that starts inactive
//   is created on its first activation.
// - OnEnable/OnDisable run only when "enabled and active in the hierarchy" really changes. Start runs
//   once, before the first moment of a phase that would call it; within a phase components run in
//   creation order. Destroy takes effect at the end of the frame (see Engine::Destroy).
// - The frame, top to bottom: clocks; physics steps (FixedUpdate, services' FixedStep); Update;
//   routines, then delayed calls; services' FrameMove (navigation, animation, tweens); LateUpdate;
//   services' Render; end-of-frame routines; destruction, then scene loads.

#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"

#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace phx {

class Engine;
class GameObject;
class Component;
class Scene;
class Collider;

// ---------------------------------------------------------------------------------------------
// Scenes

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& roots() const {
        Compact();
        return roots_;
    }
    int handle() const { return handle_; }

private:
    friend class Engine;
    friend class GameObject;
    // Roots leave a hole, closed by the next Compact: many roots going in one frame cost each
    // one step, not a shift of the whole list. Each root knows its place.
    void AddRoot(GameObject& o);
    void RemoveRoot(GameObject& o);
    void Compact() const;
    std::string name_;
    int handle_ = 0;
    bool loaded_ = false;
    mutable std::vector<GameObject*> roots_;  // nullptr: a hole
    mutable std::size_t holes_ = 0;
};

enum class LoadSceneMode { Single, Additive };

// A background scene load or unload. Done at the end of a later frame; a load waits while
// allowSceneActivation is false.
struct AsyncOperation {
    std::string sceneName;
    bool isDone = false;
    bool allowSceneActivation = true;
    float progress = 0.0f;
    bool unload = false;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::uint64_t requestedFrame = 0;
};

// A scene is made by a builder registered under its name. Builders run inside Engine::Build.
using SceneBuilder = std::function<void(Engine&, Scene&)>;
void RegisterSceneBuilder(std::string name, SceneBuilder builder);
bool HasSceneBuilder(std::string_view name);  // registered, or known to the scene source

// Scenes not registered in code come from a source (the content files): `has` says whether it knows
// a name; `prepare` reads it and returns its builder, or throws (std::exception) when it has errors,
// before anything of the running scene is touched.
struct SceneSource {
    std::function<bool(std::string_view)> has;
    std::function<SceneBuilder(std::string_view)> prepare;
};
void SetSceneSource(SceneSource source);

// A template: an authored hierarchy copied into the scene on demand. It builds its root object
// (under `parent`, or at the scene's root) and returns it; the copy's creation moments run after.
struct Template {
    std::string name;
    std::function<GameObject&(Engine&, GameObject* parent)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

// ---------------------------------------------------------------------------------------------
// Engine services that the frame drives (physics, navigation, animation, tweens, rendering).

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Frame step 1, after the clocks: read input.
    virtual void BeginFrame() {}
    // Inside a physics step, after FixedUpdate: simulate `step` seconds and deliver trigger entries.
    virtual void FixedStep(float step) {}
    // Frame step 5, after routines and delayed calls, in the order of `order`.
    virtual void FrameMove(float deltaTime) {}
    // Windowed only, after LateUpdate.
    virtual void Render() {}
    // The engine's end-of-frame check (debug and asan builds, Engine::Validate): the service's own
    // lists agree with themselves; a broken one aborts naming the list.
    virtual void Validate() const {}
    // Before the engine frees an object's components (for caches keyed by object).
    virtual void OnObjectDestroyed(GameObject& object) {}
    // When the outermost build ends (Engine::openBuild() still names it), before the creation
    // moments of what it made: what was set up by name inside it (wired calls) resolves here.
    virtual void BuildEnded() {}
};

// Systems every engine gets, in `order` (lower first); registered once by each service's source file.
using SystemFactory = std::function<std::unique_ptr<EngineSystem>(Engine&)>;
void RegisterEngineSystem(std::string name, int order, SystemFactory factory);

// ---------------------------------------------------------------------------------------------
// Clocks

struct Clock {
    double time = 0.0;  // game time, scaled
    double realTime = 0.0;  // unscaled
    double timeSinceLevelLoad = 0.0;  // scaled, reset by each single scene load
    double fixedTime = 0.0;  // physics time
    float deltaTime = 0.0f;  // the last frame's game time; the step length inside a physics step
    float realDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333f;
    float timeScale = 1.0f;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
};

struct EngineConfig {
    float headlessFrameTime = 1.0f / 60.0f;
    bool headless = true;
    // Started inside a live engine (a tool's scratch engine): it is current until it ends, then
    // the engine it was started in is current again. Without this, a second live engine is refused.
    bool nested = false;
    // The seed of the engine's random stream; none: it goes on from the stream it starts beside (the
    // engine it was started in, else the process's), as random.h says.
    std::optional<std::uint32_t> seed{};
};

// Where inside the frame the engine is.
enum class FramePhase { Idle, Fixed, Update, Routines, Move, Late, Render, EndOfFrame, Teardown };

// ---------------------------------------------------------------------------------------------

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine (one at a time); handles resolve through it.
    static Engine* Current();

    // What the engine holds now, for soak runs and leak hunts (each count walks a small table):
    // objects and components not yet destroyed, routines not yet ended, delayed calls and delayed
    // destructions still to come.
    std::size_t LiveObjects() const { return objects_.live(); }
    std::size_t LiveComponents() const { return components_.live(); }
    std::size_t LiveRoutines() const { return routines_.LiveCount(); }
    std::size_t PendingDelayedCalls() const { return calls_.LiveCount(); }

    // The engine's own bookkeeping checked: the creation-ordered lists (every entry a live component
    // at the place it believes, in creation order, in the lists of the moments its type has), the
    // object and component tables, the pending starts, then every service's Validate. A broken one
    // aborts naming the list (PHX_CHECK). Debug and asan builds run it at the end of every frame;
    // frames checked so (0 in release builds, where it is never run by the frame):
    void Validate() const;
    std::uint64_t checkedFrames() const { return checkedFrames_; }

    // Frames.
    void RunFrame(float realDeltaSeconds);  // one frame with that much real time since the last
    void StepFrames(int frames);  // headless frames of the configured frame time
    void StepSeconds(double gameSeconds);  // headless frames until game time has advanced that much
    void SetHeadlessFrameTime(float seconds) { config_.headlessFrameTime = seconds; }
    float headlessFrameTime() const { return config_.headlessFrameTime; }
    bool headless() const { return config_.headless; }
    FramePhase phase() const { return phase_; }

    const Clock& clock() const { return clock_; }
    // This engine's random stream (the front door Random draws from the running engine's).
    RandomStream& random() { return random_; }
    void SetTimeScale(float scale) { clock_.timeScale = scale < 0.0f ? 0.0f : scale; }
    void SetFixedDeltaTime(float step);  // physics time goes on from where it is

    // Objects. Outside Build, creation moments run before these return.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject& Instantiate(const Template& t, GameObject* parent = nullptr);
    GameObject& Instantiate(const Template& t, Vec3 position, Rotation rotation, GameObject* parent = nullptr);
    // Runs `fn`; objects and components made inside get their creation moments after it returns.
    // When `fn` throws, the objects it made are discarded without any moment and the error goes on.
    template <class F>
    void Build(F&& fn) {
        RunBuilding(fn);
        EndBuild();
    }
    // Runs `fn` as Build does, then discards everything it made without any moment (a dry run
    // that shows what building would find); an error of `fn` goes on after the discard.
    template <class F>
    void TrialBuild(F&& fn) {
        RunBuilding(fn);
        AbortBuild();
    }
    // At the end of the frame (or the first frame step 4 after the delay): OnDisable, then
    // OnDestroy, children with their parent (the children it has then: one moved out before is an
    // ordinary object, one moved in goes with it), then every handle to it is absent. Asked for in
    // the creation moments of a scene that loads at the end of a frame, it takes effect at the end
    // of that same frame. Objects being destroyed cannot be switched on again by the moments that
    // run as they go. Asking and carrying out allocate nothing while a frame's destructions fit the
    // room kept for them (256 now, 1024 waiting for a delay).
    void Destroy(GameObject& object, float delaySeconds = 0.0f);
    void Destroy(Component& component);
    void DontDestroyOnLoad(GameObject& object);

    // Lookups over the loaded scenes, in hierarchy order.
    template <class T>
    T* FindFirst(bool includeInactive = false) const;
    template <class T>
    int Count(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;
    GameObject* FindObject(std::string_view name) const;  // first active object of that name
    void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;

    // Scenes.
    void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    // Builds a scene now (tests and start-up). Single mode replaces the loaded scenes at once.
    // Between frames only: inside a frame or a lifecycle moment it would free objects that are still
    // running, so there it throws std::logic_error (use LoadScene). A builder that throws leaves no
    // scene behind.
    Scene& LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* activeScene() const { return activeScene_; }
    void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
    Scene* FindScene(std::string_view name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

    void NotifyApplicationPause(bool paused);

    // Services.
    template <class T>
    T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.system.get())) return t;
        return nullptr;
    }
    // Objects moved since the last call, for services that mirror transforms (physics): every object
    // with a transform listener whose world pose changed, by its own move, a reparent, or, while it
    // is active, an ancestor's move. An object that becomes active is listed as moved, as its
    // ancestors may have moved meanwhile.
    void TakeMovedObjects(std::vector<GameObject*>& out);
    // The same objects handed one by one to visit(object, ahead), each with its world pose up to
    // date, while it is still in the cache: `ahead` is the object a few visits on (or null), for the
    // visitor to fetch what it will need of it. A visit may move objects (they are listed for the
    // next call) but not destroy any.
    template <class F>
    void TakeMovedObjects(F&& visit) {
        taking_.swap(moved_);
        constexpr std::size_t ahead = detail::kPrefetchAhead;
        for (std::size_t i = 0; i < taking_.size(); ++i) {
            const GameObject* next = nullptr;
            if (i + ahead < taking_.size()) {
                next = taking_[i + ahead];
                PrefetchLines(next, 3);  // a pose is the first three cache lines of its object
            }
            GameObject* o = taking_[i];
            o->movedQueued_ = false;
            o->localToWorld();  // a clean world pose keeps the early-out of MarkMoved sound
            visit(*o, next);
        }
        taking_.clear();
    }

    // Whether a build is open, and its number (services that resolve things when it ends keep
    // them by build: the old scenes' moments during a single-mode load run outside the new
    // scene's build, and what they build ends on its own).
    bool building() const { return buildDepth_ > 0; }
    std::uint64_t openBuild() const { return openBuild_; }
    // Problems that services found when the outermost build ended (wiring that names nothing),
    // one a line; each is logged as it is reported and kept until the next build ends.
    void ReportBuildError(std::string error);
    const std::vector<std::string>& lastBuildErrors() const { return buildErrors_; }

private:
    friend class Component;
    friend class GameObject;
    friend class ObjectRef;
    friend class RoutineHandle;
    friend class RoutineScheduler;
    friend class DelayedCalls;
    friend bool detail::ComponentAlive(SlotId id);
    friend Component* ComponentFromSlot(SlotId id);

    struct SystemEntry {
        std::string name;
        int order;
        std::unique_ptr<EngineSystem> system;
    };
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
    };

    // Slot access for handles and the engine's own parts.
    GameObject* ObjectAt(SlotId id) const { return objects_.Live(id) ? objects_[id.index].get() : nullptr; }
    Component* ComponentAt(SlotId id) const { return components_.Live(id) ? components_[id.index].get() : nullptr; }
    RoutineScheduler& routines() { return routines_; }
    const RoutineScheduler& routines() const { return routines_; }

    // For components and game objects.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void SetComponentEnabled(Component& c, bool enabled);
    void SetObjectActive(GameObject& o, bool active);
    Component& Attach(GameObject& o, std::unique_ptr<Component> c);
    void ReportMoved(GameObject& o);
    void RemoveFromParentList(GameObject& o);
    void RefreshDestroyRequests(GameObject& moved);  // after a reparent: requests follow the tree

    void BeginBuild();
    void EndBuild();
    void AbortBuild();  // ends the innermost build, discarding what it made
    // Opens a build and runs `fn` in it; when `fn` throws, the build is discarded and the error goes on.
    template <class F>
    void RunBuilding(F& fn) {
        BeginBuild();
        try {
            fn();
        } catch (...) {
            AbortBuild();
            throw;
        }
    }
    void RunCreation(GameObject& root);
    void CreateComponent(Component& c);
    void RefreshLive(Component& c);
    void RecomputeActive(GameObject& o);
    void QueueStart(Component& c);
    void FlushStarts();
    void ProcessDestroyQueue();
    void DestroyNow(GameObject& o);
    void DestroyComponentNow(Component& c);
    void FreeObject(GameObject& o);
    void DiscardUncreated(GameObject& root);
    void FreeComponent(Component& c);
    void ProcessSceneLoads();
    void DoLoad(const std::string& name, LoadSceneMode mode);
    void DoUnload(Scene& scene);
    void CompactComponents();
    template <class F>
    void Guard(const char* moment, const Component& c, F&& fn);
    Scene& CreateScene(std::string name);
    Scene& keptScene();
    static void Unlist(std::vector<Component*>& list, Component& c, int which);
    // Hierarchy order; `visit` returns false to stop. A template: lookups allocate nothing.
    template <class V>
    void WalkObjects(V&& visit, bool includeInactive) const;
    template <class V>
    static bool WalkObject(GameObject& o, V& visit, bool includeInactive);

    EngineConfig config_;
    Engine* previous_ = nullptr;  // current before this one started (a nested engine's outer one)
    RandomStream random_;
    RandomStream* randomSource_ = nullptr;  // the stream it went on from, which gets its state back
    Clock clock_;
    FramePhase phase_ = FramePhase::Idle;
    // Generations come from a counter shared by every table and engine, so a handle kept from an
    // engine that is gone never names something in the next one.
    SlotTable<std::unique_ptr<GameObject>> objects_{"objects"};
    SlotTable<std::unique_ptr<Component>> components_{"components"};
    std::vector<Component*> ordered_;  // creation order; nullptr = destroyed
    // The components whose types override FixedUpdate, Update and LateUpdate, in creation order.
    std::vector<Component*> fixedOrdered_, updateOrdered_, lateOrdered_;
    bool orderedDirty_ = false;
    std::uint64_t nextOrder_ = 1;
    std::vector<Component*> pendingStarts_;
    RoutineScheduler routines_{*this};
    DelayedCalls calls_{*this};
    std::vector<ObjectRef> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    static constexpr std::size_t kDestroyRoom = 256;
    std::vector<ObjectRef> destroyBatch_;  // the queue being worked through
    std::vector<Ref<Component>> componentDestroyBatch_;
    std::vector<std::unique_ptr<std::vector<GameObject*>>> subtrees_;  // DestroyNow's lists, by depth
    std::size_t subtreeDepth_ = 0;
    void AddSubtreeList();
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* kept_ = nullptr;
    int nextSceneHandle_ = 1;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<SystemEntry> systems_;
    int buildDepth_ = 0;
    std::uint64_t openBuild_ = 0, lastBuild_ = 0;  // the outermost open build's number
    std::vector<SlotId> built_;  // objects made inside the current build
    std::vector<std::size_t> buildMarks_;  // built_.size() at each open BeginBuild
    int momentDepth_ = 0;  // lifecycle moments running now
    std::vector<GameObject*> moved_;
    std::vector<GameObject*> taking_;  // moved_ as a visiting TakeMovedObjects walks it
    Scene* buildScene_ = nullptr;
    Scene* loadedLast_ = nullptr;
    std::uint64_t fixedSteps_ = 0;  // since fixedBase_
    double fixedBase_ = 0.0;  // physics time when the step length was last set
    std::vector<SlotId> activeChanges_;  // a stack: nested SetActive calls push above their caller's part
    std::vector<std::string> buildErrors_;
    std::uint64_t checkedFrames_ = 0;
};

inline bool detail::ComponentAlive(SlotId id) {
    const Engine* e = g_current;
    return e && e->components_.Live(id);
}

inline GameObject* ObjectRef::get() const {
    const Engine* e = detail::g_current;
    return e && e->objects_.Live(id_) ? object_ : nullptr;
}

// Walks a list of component handles in order, calling fn(index, T&) for each live one. A walk
// over members scattered in memory waits on each; this one asks early for the memory of the
// entries ahead (the component two strides on, the object of the one a stride on). The list may
// change under fn: its length is read again at each step.
template <class T, class F>
void ForEachLive(const std::vector<Ref<T>>& list, F&& fn) {
    constexpr std::size_t ahead = detail::kPrefetchAhead;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + 2 * ahead < list.size()) detail::Prefetch(list[i + 2 * ahead].address());
        if (i + ahead < list.size())
            if (T* next = list[i + ahead].get()) detail::Prefetch(&next->gameObject());
        if (T* c = list[i].get()) fn(i, *c);
    }
}

template <class V>
bool Engine::WalkObject(GameObject& o, V& visit, bool includeInactive) {
    if (!includeInactive && !o.activeInHierarchy_) return true;
    if (!visit(o)) return false;
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        if (!WalkObject(*o.children_[i], visit, includeInactive)) return false;
    return true;
}

template <class V>
void Engine::WalkObjects(V&& visit, bool includeInactive) const {
    for (const auto& s : scenes_)
        for (std::size_t i = 0; i < s->roots_.size(); ++i)
            if (GameObject* r = s->roots_[i]; r && !WalkObject(*r, visit, includeInactive)) return;
}

template <class T>
T* Engine::FindFirst(bool includeInactive) const {
    T* found = nullptr;
    WalkObjects(
        [&](GameObject& o) {
            for (Component* c : o.components())
                if (c && !c->destroyRequested())
                    if (T* t = detail::As<T>(c)) {
                        found = t;
                        return false;
                    }
            return true;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> Engine::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    WalkObjects(
        [&](GameObject& o) {
            for (Component* c : o.components())
                if (c && !c->destroyRequested())
                    if (T* t = detail::As<T>(c)) out.push_back(t);
            return true;
        },
        includeInactive);
    return out;
}

template <class T>
int Engine::Count(bool includeInactive) const {
    int n = 0;
    WalkObjects(
        [&](GameObject& o) {
            for (Component* c : o.components())
                if (c && !c->destroyRequested() && detail::As<T>(c)) ++n;
            return true;
        },
        includeInactive);
    return n;
}

}  // namespace phx
