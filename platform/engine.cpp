/*
 * Runs the game: it owns the scenes, objects and components, takes them through the stages of a
 * frame, and carries out their routines, delayed calls, destruction and scene loads. Objects and
 * components live in numbered slots with generations, so an id can be looked up again after a
 * callback that may have freed its target. New objects in a build wait for the outermost build to
 * end before their creation moments run. Destroy and LoadScene queue work for the teardown stage.
 * Lists walked by index during a frame get holes or marks, and are compacted later.
 */
#include "platform/engine.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/routine_state.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace phx {

namespace detail {
// The engine that handles and waits resolve against. The constructor, the destructor and RunFrame
// each set it, so with two engines the one constructed or stepped last answers. It is null after a
// destructor until another engine is constructed or stepped.
Engine* g_current = nullptr;
}  // namespace detail

namespace {

using detail::g_current;

// Shared by every engine: see Engine's data.
std::uint32_t g_lastGeneration = 0;
// Serials start at 1, so an empty handle's 0 matches no routine, and a handle from an earlier
// engine does not match a routine in a later one.
std::uint64_t g_lastRoutineSerial = 0;

std::uint32_t NextGeneration() {
    if (++g_lastGeneration == 0) ++g_lastGeneration;  // 0 never names a live slot
    return g_lastGeneration;
}

struct SystemRegistration {
    std::string name;
    int order;
    SystemFactory factory;
};

// Built on first use, so a registration from another file's static initializer finds the list
// ready whatever order those run in. SceneBuilders and TheSceneSource work alike.
std::vector<SystemRegistration>& SystemRegistrations() {
    static std::vector<SystemRegistration> r;
    return r;
}

std::map<std::string, SceneBuilder, std::less<>>& SceneBuilders() {
    static std::map<std::string, SceneBuilder, std::less<>> b;
    return b;
}

// Depth first, each parent before its children. Callers depend on it: moments run parents first,
// and walking the result backwards frees children before parents.
void CollectSubtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (GameObject* c : o.children()) CollectSubtree(*c, out);
}

}  // namespace

// A second registration under the same name replaces the first in its place, so an engine does not
// get both. The Engine constructor reads this list, so a change reaches engines created
// afterwards.
void RegisterEngineSystem(std::string name, int order, SystemFactory factory) {
    auto& r = SystemRegistrations();
    for (auto& e : r)
        if (e.name == name) {
            e.order = order;
            e.factory = std::move(factory);
            return;
        }
    r.push_back({std::move(name), order, std::move(factory)});
}

void RegisterSceneBuilder(std::string name, SceneBuilder builder) {
    SceneBuilders()[std::move(name)] = std::move(builder);
}

namespace {
SceneSource& TheSceneSource() {
    static SceneSource s;
    return s;
}
}  // namespace

void SetSceneSource(SceneSource source) { TheSceneSource() = std::move(source); }

// Registered builders win over the scene source, the same order DoLoad follows when it picks a
// builder.
bool HasSceneBuilder(std::string_view name) {
    if (SceneBuilders().find(name) != SceneBuilders().end()) return true;
    const SceneSource& source = TheSceneSource();
    return source.has && source.has(name);
}

// ---------------------------------------------------------------------------------------------
// Handles

ObjectRef::ObjectRef(const GameObject* object) {
    if (!object) return;
    id_ = object->slot();
    object_ = const_cast<GameObject*>(object);
}

Component* ComponentFromSlot(SlotId id) { return g_current ? g_current->ComponentAt(id) : nullptr; }

bool RoutineHandle::Running() const { return serial_ != 0 && g_current && g_current->RoutineRunning(serial_); }

// ---------------------------------------------------------------------------------------------
// Routines

Routine& Routine::operator=(Routine&& o) noexcept {
    // Without this check, an object assigned to itself would destroy its frame and then keep a
    // handle to it. The exchange below empties the source, so each coroutine frame is destroyed
    // once.
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

// Rethrows the exception in flight to reach its message. The error stops here and does not reach
// the engine's loop; `failed` tells the code that resumed the routine to finish it.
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

// When an awaited routine ends, its parent becomes the leaf and runs on directly. After a failure
// nothing is continued: control returns to the engine, which sees `failed` and finishes the chain
// from its root. A root has no continuation, so it also ends in the no-op.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation && p.state && !p.state->failed) {
        p.state->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

// One routine awaiting another: the inner one shares the outer's RoutineState and becomes its
// leaf, so the engine tracks a nested chain as one entry and resumes the innermost. Returning the
// handle starts it at once, without waiting a frame.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    RoutineState* st = parent.promise().state;
    h_.promise().state = st;
    h_.promise().continuation = parent;
    if (st) st->leaf = h_;
    return h_;
}

namespace {
// Records what the suspended routine waits for; ResumeRoutines reads it. The frame number is kept
// so that a wait other than WaitEndOfFrame cannot end in the frame it began.
void BeginWait(Routine::Handle h, RoutineState::Kind kind, double until) {
    RoutineState* st = h.promise().state;
    if (!st) return;
    st->leaf = h;
    st->kind = kind;
    st->until = until;
    st->frame = g_current ? g_current->clock().frameCount : 0;
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept { BeginWait(h, RoutineState::Kind::Frame, 0.0); }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    // `until` is a point on the game clock: 0.5 seconds asked for at time 2.0 is due at 2.5, and a
    // time scale of 0 holds the wait for as long as it lasts. WaitRealSeconds counts on the real
    // clock.
    BeginWait(h, RoutineState::Kind::Seconds, (g_current ? g_current->clock().time : 0.0) + seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, RoutineState::Kind::RealSeconds, (g_current ? g_current->clock().realTime : 0.0) + seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    BeginWait(h, RoutineState::Kind::Until, 0.0);
    if (RoutineState* st = h.promise().state) st->predicate = std::move(predicate);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, RoutineState::Kind::EndOfFrame, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

std::string_view Component::TypeName() const { return RegisteredName(*this); }

void Component::SetEnabled(bool enabled) {
    // A component not yet attached has no engine to run OnEnable or OnDisable, so the flag is just
    // stored; RefreshLive reads it later.
    if (object_)
        object_->engine().SetComponentEnabled(*this, enabled);
    else
        enabled_ = enabled;
}

RoutineHandle Component::StartRoutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle& handle) {
    engine().StopRoutine(handle.serial_);
    handle = {};
}

void Component::StopAllRoutines() { engine().StopRoutinesOf(*this); }

void Component::ScheduleCall(std::function<void()> call, OpKey key, float delay, float rate) {
    engine().ScheduleCall(*this, std::move(call), key, delay, rate);
}

bool Component::HasCall(OpKey key) const { return engine().HasCall(*this, key); }
void Component::CancelCall(OpKey key) { engine().CancelCalls(*this, key); }
// Key 0 matches each of the component's calls, whatever key it was scheduled with.
void Component::CancelInvoke() { engine().CancelCalls(*this, 0); }
bool Component::IsInvoking() const { return engine().HasCall(*this, 0); }

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    layer_ = layer;
    // Queued as moved though the pose is unchanged, so that whoever drains TakeMovedObjects also
    // gets the object after a layer change.
    if (transformListener_) engine_->ReportMoved(*this);
}

void GameObject::SetActive(bool active) { engine_->SetObjectActive(*this, active); }

GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

// Moves the object under another parent, or to the roots of its scene for null. A parent from its
// own subtree is refused, as that would make a cycle the recursive walks could not leave. The
// active state is worked out again last, which may run enable or disable moments before this
// returns.
void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->IsDescendantOf(*this))) {
        log::Error("Cannot parent '" + name_ + "' under its own descendant '" + parent->name_ + "'");
        return;
    }
    // Read while the old parent still applies; after the relink below these would give the pose
    // under the new parent.
    const Vec3 worldPos = position();
    const Rotation worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    // Must run while parent_ still names the old parent: RemoveFromParentList finds the list and
    // the active count through it.
    engine_->RemoveFromParentList(*this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        // Counted with the state the object has now. If the new parent is inactive,
        // SetObjectActive below switches the object off and lowers the count again.
        if (activeInHierarchy_) ++parent->activeChildren_;
        if (parent->scene_ != scene_) {
            std::vector<GameObject*> sub;
            CollectSubtree(*this, sub);
            for (GameObject* o : sub) o->scene_ = parent->scene_;
        }
    } else {
        scene_->roots_.push_back(this);
    }

    if (keepWorldPose) {
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * worldRot);
            const Vec3 ps = parent->lossyScale();
            // World scale divided by the parent's, axis by axis: 6 under a parent scale of 2 gives
            // 3. A parent scale of 0 cannot be divided by and gives 0.
            localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                               ps.z != 0 ? worldScale.z / ps.z : 0.0f);
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    worldDirty_ = false;  // force the subtree walk below to mark everything
    MarkMoved();
    // Active-in-hierarchy may change with the new parent.
    engine_->SetObjectActive(*this, activeSelf_);
}

void GameObject::SetTransformListener(bool listen) {
    transformListener_ = listen;
    // MarkMoved stops at an object that is dirty already, trusting that every listener below it is
    // queued. A listener that starts out dirty and unqueued would break that, so clean its pose (and
    // its ancestors') now: the next move anywhere above it walks down to it again.
    if (listen && !movedQueued_) localToWorld();
}

// Marks this object and its active descendants as needing a new world matrix without computing it;
// localToWorld does that on the next read. Ten moves between two reads therefore cost one walk
// down the tree.
void GameObject::MarkMoved() {
    ++transformVersion_;
    if (transformListener_ && !movedQueued_) engine_->ReportMoved(*this);
    if (worldDirty_) {
        // Dirty already: every active descendant is dirty and queued since the last read.
        return;
    }
    worldDirty_ = true;
    // Inactive children are skipped: they recompute on each read, and SetActiveInHierarchy marks
    // them dirty when they come back.
    if (activeChildren_ == 0) return;
    for (GameObject* c : children_)
        if (c->activeInHierarchy_) c->MarkMoved();
}

// Changes the flag and the parent's count of active children together, because MarkMoved skips the
// children when that count is 0. No moments run here; SetObjectActive and DestroyNow run them
// after the flag is set.
void GameObject::SetActiveInHierarchy(bool now) {
    if (activeInHierarchy_ == now) return;
    activeInHierarchy_ = now;
    if (parent_) {
        if (now)
            ++parent_->activeChildren_;
        else
            --parent_->activeChildren_;
    }
    if (now) {
        // Its ancestors may have moved while it was inactive: its pose is new to everyone.
        worldDirty_ = true;
        ++transformVersion_;
        if (transformListener_ && !movedQueued_) engine_->ReportMoved(*this);
    }
}

// The matrix is translate * rotate * scale, so scale applies first. Asking the parent for its
// matrix brings the ancestors up to date, and the parent's cached rotation and scale can be read
// only after that. World scale is a product per axis and leaves out the shear a turned child gets
// under an uneven scale.
void GameObject::RecomputeWorld() const {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
        glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorld() * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldPosition_ = Vec3(world_[3]);
    worldDirty_ = false;
    inverseValid_ = false;
}

// An active object can rely on its own flag, because MarkMoved reaches active descendants. An
// inactive one gets no such marks, so it is recomputed on each read.
const Mat4& GameObject::localToWorld() const {
    if (worldDirty_ || !activeInHierarchy_ || (parent_ && parent_->worldDirty_)) RecomputeWorld();
    return world_;
}

// The inverse is computed on first need and then kept. localToWorld must come first, as its
// recompute is what clears inverseValid_ after a move.
Mat4 GameObject::worldToLocal() const {
    const Mat4& world = localToWorld();
    if (!inverseValid_) {
        inverseWorld_ = glm::inverse(world);
        inverseValid_ = true;
    }
    return inverseWorld_;
}

void GameObject::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkMoved();
}
void GameObject::SetLocalRotation(Rotation r) {
    localRotation_ = r;
    MarkMoved();
}
void GameObject::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkMoved();
}
void GameObject::SetLocalPose(Vec3 p, Rotation r) {
    localPosition_ = p;
    localRotation_ = r;
    MarkMoved();
}

// The call is made to refresh the cached members, not for its result; rotation and lossyScale do
// the same.
Vec3 GameObject::position() const {
    localToWorld();
    return worldPosition_;
}

Rotation GameObject::rotation() const {
    localToWorld();
    return worldRotation_;
}

Vec3 GameObject::lossyScale() const {
    localToWorld();
    return worldScale_;
}

// Takes the world point into the parent's space: under an unturned parent at x 10 with scale 2,
// world x 14 becomes local x 2.
void GameObject::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkMoved();
}

void GameObject::SetRotation(Rotation r) {
    // World is parent * local, so local is inverse(parent) * world. Normalizing keeps rounding
    // from building up in a rotation that is set again and again.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r;
    MarkMoved();
}

void GameObject::SetPose(Vec3 p, Rotation r) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r;
    MarkMoved();
}

void GameObject::SetForward(Vec3 direction) { SetRotation(LookRotation(direction, kVec3Up)); }

// Turns the object by the shortest arc that takes its up to `direction`, so it keeps as much of
// its heading as that allows. A direction of almost no length is ignored.
void GameObject::SetUp(Vec3 direction) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return;
    const Vec3 to = direction / len;
    const Vec3 from = up();
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const float d = glm::clamp(glm::dot(from, to), -1.0f, 1.0f);
    Rotation delta;
    if (d > 0.999999f) {
        return;
    } else if (d < -0.999999f) {
        // Opposite directions have a zero cross product and so give no axis; the half turn is made
        // about the object's own forward line.
        Vec3 axis = glm::cross(from, right());
        delta = glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    } else {
        delta = glm::angleAxis(std::acos(d), glm::normalize(glm::cross(from, to)));
    }
    SetRotation(glm::normalize(delta * rotation()));
}

// For an unturned object at (5,0,0) with scale 2, local (1,0,0) becomes (7,0,0) as a point,
// (2,0,0) as a vector and (1,0,0) as a direction: a vector drops the position, a direction drops
// the scale too.
Vec3 GameObject::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 GameObject::InverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }
Vec3 GameObject::TransformDirection(Vec3 local) const { return rotation() * local; }
Vec3 GameObject::InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }
Vec3 GameObject::TransformVector(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 0.0f)); }
Vec3 GameObject::InverseTransformVector(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 0.0f)); }

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    return engine_->Attach(*this, std::move(component));
}

// ---------------------------------------------------------------------------------------------
// Engine: construction

Engine::Engine(EngineConfig config) : config_(config) {
    if (g_current) log::Warning("A second engine was created; the newest one is current");
    g_current = this;
    activeScene_ = &CreateScene("Untitled");
    activeScene_->loaded_ = true;
    // A copy is sorted, so the shared list keeps registration order and a factory may register
    // more systems while the loop runs. The stable sort leaves systems of equal order as
    // registered.
    auto regs = SystemRegistrations();
    std::stable_sort(regs.begin(), regs.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& r : regs) {
        // A factory that returns null leaves its system out of this engine.
        if (auto s = r.factory(*this)) systems_.push_back({r.name, r.order, std::move(s)});
    }
}

// Tears down in stages: objects with their moments, then routines and calls, then systems, then
// whatever components and objects are left. The first line makes handles resolve against this
// engine while that happens.
Engine::~Engine() {
    g_current = this;
    phase_ = FramePhase::Teardown;
    // Objects go first, with their moments, while the services they lean on still exist.
    std::vector<SlotId> roots;
    // Destruction moments can create new roots, so the sweep repeats until a pass finds none. The
    // limit ends it for objects that make new ones each time; those left over are freed further
    // down without moments.
    for (int pass = 0; pass < 4; ++pass) {
        bool any = false;
        // By index: destruction moments may add scenes.
        for (std::size_t si = 0; si < scenes_.size(); ++si) {
            roots.clear();
            for (GameObject* r : scenes_[si]->roots_) roots.push_back(r->slot_);
            for (SlotId id : roots) {
                // Ids are taken first and looked up one by one, because destroying one root can
                // free or reparent another.
                if (GameObject* r = ObjectAt(id); r && !r->parent_) {
                    DestroyNow(*r);
                    any = true;
                }
            }
        }
        ProcessDestroyQueue();
        if (!any) break;
    }
    routines_.clear();
    calls_.clear();
    systems_.clear();
    // Components before objects: their destructors may still look at their object. Each handle
    // turns absent as its target goes.
    for (std::size_t i = 0; i < componentSlots_.size(); ++i) {
        // NextGeneration does not hand out 0, so handles to the component are stale before its
        // destructor runs.
        componentGenerations_[i] = 0;
        componentSlots_[i].component.reset();
    }
    componentSlots_.clear();
    componentGenerations_.clear();
    for (std::size_t i = 0; i < objectSlots_.size(); ++i) {
        objectGenerations_[i] = 0;
        objectSlots_[i].object.reset();
    }
    objectSlots_.clear();
    objectGenerations_.clear();
    g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

Scene& Engine::CreateScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->handle_ = nextSceneHandle_++;
    Scene& ref = *s;
    // The kept scene stays last, so lookups visit loaded scenes first.
    if (kept_)
        scenes_.insert(scenes_.end() - 1, std::move(s));
    else
        scenes_.push_back(std::move(s));
    return ref;
}

// Made on first use and marked loaded, yet FindScene, a Single load and DoUnload's choice of a new
// active scene all step over it.
Scene& Engine::keptScene() {
    if (!kept_) {
        auto s = std::make_unique<Scene>();
        s->name_ = "DontDestroyOnLoad";
        s->handle_ = nextSceneHandle_++;
        s->loaded_ = true;
        kept_ = s.get();
        scenes_.push_back(std::move(s));
    }
    return *kept_;
}

// ---------------------------------------------------------------------------------------------
// Slots

SlotId Engine::AllocObject(std::unique_ptr<GameObject> o) {
    std::uint32_t index;
    if (!freeObjectSlots_.empty()) {
        index = freeObjectSlots_.back();
        freeObjectSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(objectSlots_.size());
        objectSlots_.emplace_back();
        objectGenerations_.push_back(NextGeneration());
    }
    ObjectSlot& s = objectSlots_[index];
    // A reused slot already got a new generation when it was freed. If slot 5 had generation 12
    // and was freed with 40, the new object is {5, 40} and a handle that holds {5, 12} finds
    // nothing.
    SlotId id{index, objectGenerations_[index]};
    o->slot_ = id;
    s.object = std::move(o);
    return id;
}

SlotId Engine::AllocComponent(std::unique_ptr<Component> c) {
    std::uint32_t index;
    if (!freeComponentSlots_.empty()) {
        index = freeComponentSlots_.back();
        freeComponentSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(componentSlots_.size());
        componentSlots_.emplace_back();
        componentGenerations_.push_back(NextGeneration());
    }
    ComponentSlot& s = componentSlots_[index];
    SlotId id{index, componentGenerations_[index]};
    c->slot_ = id;
    s.component = std::move(c);
    return id;
}

GameObject* Engine::ObjectAt(SlotId id) const {
    return ObjectSlotLive(id) ? objectSlots_[id.index].object.get() : nullptr;
}

Component* Engine::ComponentAt(SlotId id) const {
    return ComponentSlotLive(id) ? componentSlots_[id.index].component.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Moments

template <class F>
void Engine::Guard(const char* moment, const Component& c, F&& fn) {
    // Counts moments in progress and counts back down even when fn throws, as the destructor runs
    // while the stack unwinds. LoadSceneNow reads the count to refuse a load from inside a moment.
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    };
    try {
        Depth depth(momentDepth_);
        fn();
    } catch (const std::exception& e) {
        log::Error(std::string(c.TypeName()) + "." + moment + " on '" + c.gameObject().name() +
                   "' failed: " + e.what());
    } catch (...) {
        log::Error(std::string(c.TypeName()) + "." + moment + " on '" + c.gameObject().name() + "' failed");
    }
}

// The flag is set before the call, so an activation from inside OnCreate does not create the
// component a second time.
void Engine::CreateComponent(Component& c) {
    c.created_ = true;
    Guard("OnCreate", c, [&] { c.OnCreate(); });
}

// Brings live_ in line with the conditions for it and runs OnEnable or OnDisable when the answer
// changed, so a repeated call does nothing. live_ is set before the moment, so a nested call from
// inside it sees the new state and does not run the moment again.
void Engine::RefreshLive(Component& c) {
    const bool want =
        c.created_ && c.enabled_ && c.object_->activeInHierarchy_ && !c.object_->dying_ && ComponentAt(c.slot_);
    if (want == c.live_) return;
    c.live_ = want;
    if (want) {
        // Start runs once in a component's life. It is queued here, and startIndex_ remembers the
        // place so that FreeComponent can blank the entry without a search.
        if (!c.started_ && !c.startPending_ && !c.destroyRequested_) {
            c.startPending_ = true;
            c.startIndex_ = static_cast<std::uint32_t>(pendingStarts_.size());
            pendingStarts_.push_back(&c);
        }
        Guard("OnEnable", c, [&] { c.OnEnable(); });
    } else {
        Guard("OnDisable", c, [&] { c.OnDisable(); });
    }
}

void Engine::FlushStarts() {
    // Starts may create components whose starts join this same flush.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (!c) continue;
        c->startPending_ = false;
        // An entry that fails this test is dropped. If its component was merely switched off, the
        // next enable queues it again, since startPending_ is cleared and started_ is still false.
        if (c->destroyRequested_ || c->object_->destroyRequested_ || !c->live_ || c->started_) continue;
        c->started_ = true;
        Guard("Start", *c, [&] { c->Start(); });
    }
    pendingStarts_.clear();
}

// Takes ownership and lists the component in creation order. It joins just the lists for the
// moments in its mask, so a component without Update costs the update loop nothing. On an object
// that is building or inactive, OnCreate waits for RunCreation or the first activation.
Component& Engine::Attach(GameObject& o, std::unique_ptr<Component> cp) {
    Component* c = cp.get();
    c->object_ = &o;
    AllocComponent(std::move(cp));
    c->order_ = nextOrder_++;
    ordered_.push_back(c);
    if (c->moments_ & detail::kFixedUpdateMoment) fixedOrdered_.push_back(c);
    if (c->moments_ & detail::kUpdateMoment) updateOrdered_.push_back(c);
    if (c->moments_ & detail::kLateUpdateMoment) lateOrdered_.push_back(c);
    o.components_.push_back(c);
    if (o.destroyRequested_) c->destroyRequested_ = true;
    if (!o.building_ && o.activeInHierarchy_) {
        o.created_ = true;
        CreateComponent(*c);
        if (ComponentAt(c->slot_)) RefreshLive(*c);
    }
    return *c;
}

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    auto up = std::unique_ptr<GameObject>(new GameObject(*this));
    GameObject* o = up.get();
    o->name_ = std::move(name);
    AllocObject(std::move(up));
    if (parent) {
        o->parent_ = parent;
        o->scene_ = parent->scene_;
        parent->children_.push_back(o);
        o->SetActiveInHierarchy(parent->activeInHierarchy_);
        if (parent->destroyRequested_) o->destroyRequested_ = true;
    } else {
        // While a scene is being built, new roots go there, and not to the active scene, which may
        // still be the old one.
        Scene* s = buildScene_ ? buildScene_ : activeScene_;
        if (!s) s = activeScene_ = &CreateScene("Untitled");
        o->scene_ = s;
        s->roots_.push_back(o);
        o->SetActiveInHierarchy(true);
    }
    // No moment may run inside a build; the id is recorded so that EndBuild can run creation or
    // AbortBuild can discard the object.
    if (buildDepth_ > 0) {
        o->building_ = true;
        built_.push_back(o->slot_);
    } else if (o->activeInHierarchy_) {
        o->created_ = true;
    }
    return *o;
}

// Builds nest, and each remembers how many objects were built before it. With 3 made outside and 2
// inside, the inner mark is 3 and AbortBuild discards the last 2.
void Engine::BeginBuild() {
    ++buildDepth_;
    buildMarks_.push_back(built_.size());
}

// An inner build just closes. The outermost one wires events first and then runs creation, so
// creation moments find the tree built and its events wired.
void Engine::EndBuild() {
    if (!buildMarks_.empty()) buildMarks_.pop_back();
    if (--buildDepth_ > 0) return;
    std::vector<SlotId> built;
    // Taken out first, because creation moments may open builds of their own, which fill and drain
    // built_ again.
    built.swap(built_);
    ResolvePendingWiring();
    // Objects built under an object of the same build are reached through their root.
    for (SlotId id : built) {
        GameObject* o = ObjectAt(id);
        if (!o || !o->building_) continue;
        if (o->parent_ && o->parent_->building_) continue;
        RunCreation(*o);
    }
}

void Engine::AbortBuild() {
    const std::size_t mark = buildMarks_.empty() ? 0 : buildMarks_.back();
    // Latest first, so a child goes before the parent it was made under.
    while (built_.size() > mark) {
        const SlotId id = built_.back();
        built_.pop_back();
        if (GameObject* o = ObjectAt(id); o && o->building_) DiscardUncreated(*o);
    }
    // Discarding leaves the depth and the mark in place; EndBuild takes both back, so an outer
    // build can go on after an inner one is aborted.
    EndBuild();
}

// Systems are told while the objects and components still exist. Then the root leaves its parent's
// list, components are freed before the objects they point to, and objects go children first.
void Engine::DiscardUncreated(GameObject& root) {
    // Nothing here has had a moment yet, so nothing runs now either.
    std::vector<GameObject*> sub;
    CollectSubtree(root, sub);
    for (GameObject* o : sub)
        for (Component* c : o->components_) {
            StopRoutinesOf(*c);
            CancelCalls(*c, 0);
        }
    for (auto& s : systems_)
        for (GameObject* o : sub) s.system->OnObjectDestroyed(*o);
    RemoveFromParentList(root);
    for (GameObject* o : sub)
        for (Component* c : o->components_) FreeComponent(*c);
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) FreeObject(**it);
}

// Creates one object and then its children, so a parent's OnCreate and OnEnable come before its
// child's. The building mark is cleared before the moments: a component they add, or an object
// they switch, then acts at once and does not wait for a build that is over.
void Engine::RunCreation(GameObject& o) {
    o.building_ = false;
    if (o.activeInHierarchy_) {
        o.created_ = true;
        // A creation moment that deactivates the object leaves the rest for its first activation.
        for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
            Component* c = o.components_[i];
            // A moment may add components, so the loop reads the size again each round. Attach has
            // created those already, and this test skips them.
            if (!c->created_) CreateComponent(*c);
            if (ComponentAt(c->slot_)) RefreshLive(*c);
        }
    }
    // Ids are collected because creation moments may add, move or free children, which would break
    // a walk over children_ itself.
    std::vector<SlotId> kids;
    kids.reserve(o.children_.size());
    for (GameObject* k : o.children_) kids.push_back(k->slot_);
    for (SlotId id : kids)
        if (GameObject* k = ObjectAt(id); k && k->building_) RunCreation(*k);
}

// First half of a switch: sets the flags through the subtree and records what changed, parents
// first. Moments follow in SetObjectActive, so they do not see a half-switched tree.
void Engine::RecomputeActive(GameObject& o) {
    const bool now = !o.dying_ && o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
    // A child's state follows only its own flag and its parent's state: where nothing changed,
    // nothing below changes either.
    if (now == o.activeInHierarchy_) return;
    o.SetActiveInHierarchy(now);
    activeChanges_.push_back(o.slot_);
    for (GameObject* c : o.children_) RecomputeActive(*c);
}

// Runs the moments of the objects whose state changed. Going on, a component is created if this is
// its first activation, then enabled. Going off, it is disabled and its routines and delayed calls
// stop.
void Engine::SetObjectActive(GameObject& o, bool active) {
    o.activeSelf_ = active;
    // activeChanges_ is a stack shared by nested calls. If this call records entries 0 to 2, a
    // moment that switches another object records from 3 on and cuts the list back to 3 before it
    // returns.
    const std::size_t first = activeChanges_.size();
    RecomputeActive(o);
    const std::size_t last = activeChanges_.size();
    if (o.building_) {  // moments run when the build ends
        activeChanges_.resize(first);
        return;
    }
    // Moments below may set objects active again; those calls use the stack above `last`.
    for (std::size_t k = first; k < last; ++k) {
        GameObject* g = ObjectAt(activeChanges_[k]);
        if (!g || g->building_) continue;
        // Tests the state as it is now, not as it was recorded: an earlier moment in this loop may
        // have switched the object back.
        if (g->activeInHierarchy_) {
            g->created_ = true;
            for (std::size_t i = 0; i < g->components_.size() && g->activeInHierarchy_; ++i) {
                Component* c = g->components_[i];
                if (!c->created_) CreateComponent(*c);
                if (ComponentAt(c->slot_)) RefreshLive(*c);
            }
        } else {
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i];
                RefreshLive(*c);
                StopRoutinesOf(*c);
                CancelCalls(*c, 0);
            }
        }
    }
    activeChanges_.resize(first);
}

void Engine::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // During a build the flag alone is enough; RunCreation calls RefreshLive later with the value
    // it finds then.
    if (!c.object_->building_) RefreshLive(c);
}

GameObject& Engine::Instantiate(const Template& t, GameObject* parent) {
    if (!t.build) throw std::runtime_error("cannot copy an empty template '" + t.name + "'");
    GameObject* root = nullptr;
    Build([&] { root = &t.build(*this, parent); });
    return *root;
}

GameObject& Engine::Instantiate(const Template& t, Vec3 position, Rotation rotation, GameObject* parent) {
    if (!t.build) throw std::runtime_error("cannot copy an empty template '" + t.name + "'");
    GameObject* root = nullptr;
    Build([&] {
        root = &t.build(*this, parent);
        // Posed inside the build, so the copy's creation moments see its final place.
        root->SetPose(position, rotation);
    });
    return *root;
}

// Applies to the whole tree: a child lives in its root's scene, so keeping a child means keeping
// its root.
void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    Scene& kept = keptScene();
    if (root->scene_ == &kept) return;
    RemoveFromParentList(*root);
    kept.roots_.push_back(root);
    std::vector<GameObject*> sub;
    CollectSubtree(*root, sub);
    for (GameObject* o : sub) {
        o->scene_ = &kept;
        o->keptAcrossLoads_ = true;
    }
}

// Unlinks from the parent's children or the scene's roots but leaves parent_ and scene_ for the
// caller to set. An object missing from the list returns early, so the active count is not lowered
// twice.
void Engine::RemoveFromParentList(GameObject& o) {
    auto& list = o.parent_ ? o.parent_->children_ : o.scene_->roots_;
    auto it = std::find(list.begin(), list.end(), &o);
    if (it == list.end()) return;
    list.erase(it);
    if (o.parent_ && o.activeInHierarchy_) --o.parent_->activeChildren_;
}

void Engine::ReportMoved(GameObject& o) {
    if (o.movedQueued_) return;
    o.movedQueued_ = true;
    moved_.push_back(&o);
}

// Hands over the objects reported since the last call, each once however often it moved. These are
// plain pointers, not handles, so they must not be kept past a destruction.
void Engine::TakeMovedObjects(std::vector<GameObject*>& out) {
    out.clear();
    for (GameObject* o : moved_) {
        o->movedQueued_ = false;
        o->localToWorld();  // a clean world pose keeps the early-out of MarkMoved sound
        out.push_back(o);
    }
    moved_.clear();
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Engine::Destroy(GameObject& object, float delaySeconds) {
    // Kept as a reference and not marked: the object lives on until game time reaches `due`, and
    // if it goes earlier the entry finds nothing.
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back({ObjectRef(object), clock_.time + delaySeconds});
        return;
    }
    if (object.destroyRequested_) return;
    std::vector<GameObject*> sub;
    CollectSubtree(object, sub);
    for (GameObject* o : sub) {
        // The marks count from now on, though freeing waits: FindObject skips the object and
        // FlushStarts starts none of its components. Just the root is queued, as DestroyNow
        // collects the subtree again.
        o->destroyRequested_ = true;
        for (Component* c : o->components_) c->destroyRequested_ = true;
    }
    destroyQueue_.push_back(ObjectRef(object));
}

void Engine::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(&component));
}

void Engine::ProcessDestroyQueue() {
    // Moments may ask for more destruction, so the queues are swapped out and the loop runs until
    // both stay empty. A reference to something that already went with its parent gives null and
    // is skipped.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<ObjectRef> objects;
        objects.swap(destroyQueue_);
        for (ObjectRef& r : objects)
            if (GameObject* o = r.get()) DestroyNow(*o);
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue_);
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyComponentNow(*c);
    }
}

// Destroys a subtree in strict steps: mark all of it as dying, run OnDisable, run OnDestroy, move
// out what does not belong, tell the systems, unlink, free. Each step covers the whole subtree
// before the next begins. dying_ is set before the first moment, so a moment that leads back here
// for the same object returns.
void Engine::DestroyNow(GameObject& root) {
    if (root.dying_) return;
    std::vector<GameObject*> sub;
    CollectSubtree(root, sub);
    for (GameObject* o : sub) {
        o->destroyRequested_ = true;
        o->dying_ = true;
        for (Component* c : o->components_) c->destroyRequested_ = true;
    }
    // Deactivation moments, then destruction moments, parents before children.
    for (GameObject* o : sub) {
        const bool wasActive = o->activeInHierarchy_;
        o->SetActiveInHierarchy(false);
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i];
            // dying_ makes RefreshLive settle on off whatever the other flags say, so a live
            // component gets OnDisable and cannot be enabled again.
            if (wasActive || c->live_) RefreshLive(*c);
            StopRoutinesOf(*c);
            CancelCalls(*c, 0);
        }
    }
    for (GameObject* o : sub)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i];
            // A component that was not created, because its object was not active yet, gets no
            // OnDestroy either.
            if (c->created_) Guard("OnDestroy", *c, [&] { c->OnDestroy(); });
        }
    if (!ObjectAt(root.slot_)) return;
    // The moments may have reparented things: what was adopted from outside goes back to the scene
    // root, and whatever moved out leaves its new parent's list; nothing points at freed objects.
    for (GameObject* o : sub)
        for (std::size_t i = 0; i < o->children_.size();) {
            GameObject* k = o->children_[i];
            if (k->dying_) {
                ++i;
                continue;
            }
            // SetParent takes the child out of this list, so the next child slides into place i
            // and i stays put.
            k->SetParent(nullptr);
            if (i < o->children_.size() && o->children_[i] == k) ++i;  // it refused to move
        }
    for (auto& s : systems_)
        for (GameObject* o : sub) s.system->OnObjectDestroyed(*o);
    // Only the tops need to leave a list that lives on; lists inside the subtree go with their
    // objects.
    for (GameObject* o : sub)
        if (!o->parent_ || !o->parent_->dying_) RemoveFromParentList(*o);
    // Components first: their destructors may still look at their object.
    for (GameObject* o : sub)
        for (Component* c : o->components_) FreeComponent(*c);
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) FreeObject(**it);
}

// Takes one component off a living object. live_ is dropped directly, because RefreshLive would
// still find the component created, enabled and on an active object, and would leave it on.
void Engine::DestroyComponentNow(Component& c) {
    if (c.live_) {
        c.live_ = false;
        Guard("OnDisable", c, [&] { c.OnDisable(); });
    }
    StopRoutinesOf(c);
    CancelCalls(c, 0);
    if (c.created_) Guard("OnDestroy", c, [&] { c.OnDestroy(); });
    if (!ComponentAt(c.slot_)) return;
    auto& list = c.object_->components_;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    FreeComponent(c);
}

// Leaves a tombstone where `c` stands in a list sorted by creation order around its tombstones:
// a binary search that steps over tombstones finds the entry without a scan, even when many
// components go in one frame.
void Engine::Unlist(std::vector<Component*>& list, const Component& c) {
    std::size_t lo = 0, hi = list.size(), at = list.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // With orders 1, hole, hole, 4, 7, a search for 7 starts at place 2, steps over the hole
        // to 4, goes right and finds 7 at place 4. If there are only holes up to hi, the search
        // goes on left of mid.
        std::size_t m = mid;
        while (m < hi && !list[m]) ++m;
        if (m == hi) {
            hi = mid;
        } else if (list[m]->order_ < c.order_) {
            lo = m + 1;
        } else if (list[m] == &c) {
            at = m;
            break;
        } else {
            hi = mid;
        }
    }
    if (at == list.size()) {  // not where its order says: never expected, but never leave it
        auto it = std::find(list.begin(), list.end(), &c);
        if (it != list.end()) at = static_cast<std::size_t>(it - list.begin());
    }
    // Blanked, not erased: a loop in RunFrame may be walking this list by index, and an erase
    // would shift the entries under it.
    if (at != list.size()) list[at] = nullptr;
}

void Engine::FreeComponent(Component& c) {
    // A level unloaded before its first frame frees thousands of components still waiting to
    // start: each finds its own entry at once.
    if (c.startPending_) pendingStarts_[c.startIndex_] = nullptr;
    Unlist(ordered_, c);
    if (c.moments_ & detail::kFixedUpdateMoment) Unlist(fixedOrdered_, c);
    if (c.moments_ & detail::kUpdateMoment) Unlist(updateOrdered_, c);
    if (c.moments_ & detail::kLateUpdateMoment) Unlist(lateOrdered_, c);
    orderedDirty_ = true;
    ComponentSlot& s = componentSlots_[c.slot_.index];
    // Handles go stale before the destructor runs. The reset on the last line frees `c`, so its
    // slot index has to be read before that.
    componentGenerations_[c.slot_.index] = NextGeneration();
    freeComponentSlots_.push_back(c.slot_.index);
    s.component.reset();
}

void Engine::FreeObject(GameObject& o) {
    // Otherwise TakeMovedObjects would read and hand out a pointer to a freed object.
    if (o.movedQueued_) moved_.erase(std::remove(moved_.begin(), moved_.end(), &o), moved_.end());
    const std::uint32_t index = o.slot_.index;
    ObjectSlot& s = objectSlots_[index];
    objectGenerations_[index] = NextGeneration();
    freeObjectSlots_.push_back(index);
    s.object.reset();
}

// RunFrame calls this in teardown, after its walks over the lists are done. Closing the holes
// keeps the creation order, which Unlist's search relies on.
void Engine::CompactComponents() {
    if (!orderedDirty_) return;
    for (auto* list : {&ordered_, &fixedOrdered_, &updateOrdered_, &lateOrdered_})
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    orderedDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Routines and delayed calls

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    RoutineHandle handle;
    if (!owner.object_->activeInHierarchy_) {
        log::Warning("Routine on '" + owner.gameObject().name() + "' not started: the object is inactive");
        return handle;
    }
    Routine::Handle h = routine.Release();
    if (!h) return handle;
    auto st = std::make_unique<RoutineState>();
    st->serial = ++g_lastRoutineSerial;
    st->owner = owner.slot_;
    st->root = h;
    st->leaf = h;
    h.promise().state = st.get();
    // The state is allocated on its own, so this pointer stays good when the first leg starts more
    // routines and routines_ grows.
    RoutineState* raw = st.get();
    routines_.push_back(std::move(st));
    handle.serial_ = raw->serial;
    // While this is set, a stop just marks the routine, as destroying a coroutine frame from
    // inside its own code would pull the frame away under it. The test after the resume finishes
    // it.
    raw->running = true;
    ++momentDepth_;  // its first leg runs inside the caller, like a moment
    // Runs up to the first wait before StartRoutine returns. A routine that ends without waiting
    // is finished right here, and its handle reads as not running.
    raw->leaf.resume();
    --momentDepth_;
    raw->running = false;
    if (raw->root.done() || raw->failed || raw->stopped) FinishRoutine(*raw);
    return handle;
}

// Destroys the root frame, and with it the nested routines that frame owns, but leaves the entry
// for CompactRoutines, as a loop may be standing on it. `finished` is set first, so a destructor
// in the frame that stops this routine finds nothing to do.
void Engine::FinishRoutine(RoutineState& st) {
    if (st.finished) return;
    st.finished = true;
    if (st.root) {
        st.root.destroy();
        st.root = {};
    }
    st.predicate = nullptr;
    routinesDirty_ = true;
}

bool Engine::RoutineRunning(std::uint64_t serial) const {
    for (const auto& st : routines_)
        if (st->serial == serial) return !st->finished && !st->stopped;
    return false;
}

void Engine::StopRoutine(std::uint64_t serial) {
    for (auto& st : routines_)
        if (st->serial == serial && !st->finished) {
            st->stopped = true;
            if (!st->running) FinishRoutine(*st);
        }
}

// Owners are matched by slot id with its generation, so a new component in a reused slot is not
// taken for the old owner.
void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& st : routines_)
        if (st->owner == owner.slot_ && !st->finished) {
            st->stopped = true;
            if (!st->running) FinishRoutine(*st);
        }
}

// RunFrame calls this twice: with false after Update and with true at the end of the frame.
// Routines started during the walk lie past `n` and first come up in a later call.
void Engine::ResumeRoutines(bool endOfFrame) {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState& st = *routines_[i];
        if (st.finished || st.stopped) continue;
        if (!ComponentAt(st.owner)) {  // its owner went by a path that did not stop it
            FinishRoutine(st);
            continue;
        }
        bool ready = false;
        // False in the frame the wait began: a wait begun in frame 10 ends in frame 11 at the
        // earliest, even when its time has come.
        const bool later = clock_.frameCount > st.frame;
        switch (st.kind) {
        case RoutineState::Kind::EndOfFrame:
            // No frame test here: a wait begun earlier in this frame ends with it. The walk then
            // moves on, so a routine that loops on WaitEndOfFrame runs once a frame.
            ready = endOfFrame;
            break;
        case RoutineState::Kind::Frame:
            ready = !endOfFrame && later;
            break;
        case RoutineState::Kind::Seconds:
            ready = !endOfFrame && later && clock_.time >= st.until;
            break;
        case RoutineState::Kind::RealSeconds:
            ready = !endOfFrame && later && clock_.realTime >= st.until;
            break;
        case RoutineState::Kind::Until: {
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
        case RoutineState::Kind::None:
            break;
        }
        if (st.stopped) {
            FinishRoutine(st);
            continue;
        }
        if (!ready) continue;
        // Cleared before the resume, not after it: the routine may reach its next wait during the
        // resume, and that wait fills these same fields.
        st.kind = RoutineState::Kind::None;
        st.predicate = nullptr;
        st.running = true;
        // Resuming may start routines: routines_ can grow, so hold the entry by pointer.
        RoutineState* p = routines_[i].get();
        p->leaf.resume();
        p->running = false;
        if (p->root.done() || p->failed || p->stopped) FinishRoutine(*p);
    }
    if (routinesDirty_ && phase_ == FramePhase::EndOfFrame) CompactRoutines();
}

void Engine::CompactRoutines() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& st) { return st->finished; }),
                    routines_.end());
    routinesDirty_ = false;
}

// `rate` chooses the kind of call: below 0 runs once, 0 runs every frame once due, above 0 repeats
// at that interval. A negative delay counts as 0, and the frame stamp still holds the first run
// back to a later frame. A call for an inactive object is dropped.
void Engine::ScheduleCall(Component& owner, std::function<void()> call, std::uintptr_t key, float delay, float rate) {
    if (!owner.object_->activeInHierarchy_) return;
    calls_.push_back({owner.slot_, key, std::move(call), clock_.time + std::max(0.0f, delay), rate, nextCallSerial_++,
                      clock_.frameCount});
}

bool Engine::HasCall(const Component& owner, std::uintptr_t key) const {
    for (const auto& c : calls_)
        if (c.live && c.owner == owner.slot_ && (key == 0 || c.key == key)) return true;
    return false;
}

// Just marks the calls dead. RunDelayedCalls may be in the middle of one and finds its entry again
// by index, so erasing is left to the end of that function.
void Engine::CancelCalls(const Component& owner, std::uintptr_t key) {
    for (auto& c : calls_)
        if (c.live && c.owner == owner.slot_ && (key == 0 || c.key == key)) c.live = false;
}

void Engine::RunDelayedCalls() {
    // Earliest due first; among equals, the earlier scheduled.
    // Entries are only appended while calls run (and erased after), so an index stays valid.
    for (int guard = 0; guard < 100000; ++guard) {
        // One call is picked per round, since each may add or cancel others. The limit on rounds
        // bounds a frame where an interval is tiny next to the time passed; calls still due then
        // run in a later frame.
        std::size_t next = calls_.size();
        for (std::size_t i = 0; i < calls_.size(); ++i) {
            const DelayedCall& c = calls_[i];
            if (!c.live || c.due > clock_.time || c.frame >= clock_.frameCount) continue;
            if (next == calls_.size() || c.due < calls_[next].due ||
                (c.due == calls_[next].due && c.serial < calls_[next].serial))
                next = i;
        }
        if (next == calls_.size()) break;
        DelayedCall& d = calls_[next];
        const bool repeats = d.rate >= 0.0f;
        // `due` steps on from the old due time, so the interval does not drift and missed runs are
        // made up. With rate 0.5, due 1.0 and the clock at 2.2, the call runs for 1.0, 1.5 and 2.0
        // and is next due at 2.5.
        if (d.rate > 0.0f) {
            d.due += d.rate;
        } else if (d.rate == 0.0f) {
            d.frame = clock_.frameCount;  // every frame
        } else {
            // Dead before it runs, so HasCall no longer counts it and it can schedule itself again
            // under the same key.
            d.live = false;
        }
        Component* c = ComponentAt(d.owner);
        if (!c) {
            d.live = false;
            continue;
        }
        // Moved out, not copied: a repeating call costs no allocation per firing.
        std::function<void()> fn = std::move(d.call);
        d.call = nullptr;
        try {
            fn();
        } catch (const std::exception& e) {
            log::Error(std::string(c->TypeName()) + " delayed call failed: " + e.what());
        }
        // The entry is reached by index again because the call may have grown calls_ and left `d`
        // dangling. A call that cancelled itself is not put back.
        if (repeats && calls_[next].live) calls_[next].call = std::move(fn);
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return !c.live; }),
                 calls_.end());

    // Runs before teardown, so an object whose time is up is marked here and freed in the same
    // frame.
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= clock_.time) {
            ObjectRef r = delayedDestroys_[i].object;
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            if (GameObject* o = r.get()) Destroy(*o);
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::RunFrame(float realDeltaSeconds) {
    g_current = this;
    ++clock_.frameCount;
    clock_.realDeltaTime = realDeltaSeconds;
    clock_.realTime += realDeltaSeconds;
    // A long frame is cut to the maximum before scaling. With a maximum of 0.1 and a scale of 0.5,
    // a hitch of 0.3 real seconds moves game time by 0.05, while realTime moves by the full 0.3.
    const float dt = std::min(realDeltaSeconds, clock_.maximumDeltaTime) * clock_.timeScale;
    clock_.time += dt;
    clock_.timeSinceLevelLoad += dt;
    for (auto& s : systems_) s.system->BeginFrame();

    // 2. Physics steps until physics time has caught up with game time.
    phase_ = FramePhase::Fixed;
    const double step = clock_.fixedDeltaTime;
    // With base 0, step 0.02 and game time 0.05, steps run at 0.02 and 0.04 and the loop stops, as
    // 0.06 lies ahead. The small margin keeps a step that is due exactly now from slipping a frame
    // through rounding. A step of 0 or less runs none.
    while (step > 0.0 && fixedBase_ + static_cast<double>(fixedSteps_ + 1) * step <= clock_.time + 1e-7) {
        ++fixedSteps_;
        clock_.fixedTime = fixedBase_ + static_cast<double>(fixedSteps_) * step;
        clock_.inFixedStep = true;
        // During a fixed step deltaTime is the step length; the line after the loop sets it to the
        // frame's own.
        clock_.deltaTime = clock_.fixedDeltaTime;
        FlushStarts();
        // Components added during the walk lie past `n` and wait for the next one. Freed ones
        // leave null entries, hence the test on `c` below.
        const std::size_t n = fixedOrdered_.size();
        for (std::size_t i = 0; i < n; ++i) {
            detail::PrefetchAhead(fixedOrdered_, i);
            Component* c = fixedOrdered_[i];
            if (c && c->live_ && c->started_) Guard("FixedUpdate", *c, [&] { c->FixedUpdate(); });
        }
        for (auto& s : systems_) s.system->FixedStep(clock_.fixedDeltaTime);
        clock_.inFixedStep = false;
    }
    clock_.deltaTime = dt;

    // 3. Update.
    phase_ = FramePhase::Update;
    // Flushed before the walk, so a component's Start comes before its first Update; started_
    // holds back those that came too late for the flush.
    FlushStarts();
    {
        const std::size_t n = updateOrdered_.size();
        for (std::size_t i = 0; i < n; ++i) {
            detail::PrefetchAhead(updateOrdered_, i);
            Component* c = updateOrdered_[i];
            if (c && c->live_ && c->started_) Guard("Update", *c, [&] { c->Update(); });
        }
    }

    // 4. Routines, then delayed calls.
    phase_ = FramePhase::Routines;
    ResumeRoutines(false);
    RunDelayedCalls();

    // 5. Services that move things: navigation, animation, tweens.
    phase_ = FramePhase::Move;
    for (auto& s : systems_) s.system->FrameMove(dt);

    // 6. Late update.
    phase_ = FramePhase::Late;
    // Components made during Update, routines or movement start here, in time for LateUpdate in
    // the same frame.
    FlushStarts();
    {
        const std::size_t n = lateOrdered_.size();
        for (std::size_t i = 0; i < n; ++i) {
            detail::PrefetchAhead(lateOrdered_, i);
            Component* c = lateOrdered_[i];
            if (c && c->live_ && c->started_) Guard("LateUpdate", *c, [&] { c->LateUpdate(); });
        }
    }

    // 7. Rendering.
    phase_ = FramePhase::Render;
    if (!config_.headless)
        for (auto& s : systems_) s.system->Render();

    // 8. End of frame.
    phase_ = FramePhase::EndOfFrame;
    ResumeRoutines(true);

    // 9. Destruction, then scene loads.
    phase_ = FramePhase::Teardown;
    ProcessDestroyQueue();
    // Loads follow destruction, so objects already marked get their moments before an old scene is
    // unloaded.
    ProcessSceneLoads();
    CompactComponents();
    if (routinesDirty_) CompactRoutines();
    phase_ = FramePhase::Idle;
}

void Engine::SetFixedDeltaTime(float step) {
    // Steps are counted from a base (no drift from summing); a new length starts a new base.
    fixedBase_ = clock_.fixedTime;
    // With 1.0 seconds of fixed time done, a new step of 0.05 puts the next steps at 1.05 and
    // 1.10. Keeping the old count would multiply past steps by the new length.
    fixedSteps_ = 0;
    clock_.fixedDeltaTime = step;
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) RunFrame(config_.headlessFrameTime);
}

void Engine::StepSeconds(double gameSeconds) {
    if (clock_.timeScale <= 0.0f || config_.headlessFrameTime <= 0.0f) {
        log::Warning("StepSeconds with a frozen clock does nothing");
        return;
    }
    // Whole frames are run, so the clock may end past the target: at time scale 1, 0.05 seconds in
    // frames of 0.02 takes three.
    const double target = clock_.time + gameSeconds;
    while (clock_.time < target - 1e-9) RunFrame(config_.headlessFrameTime);
}

// Reaches live components that have not started yet, unlike the update loops.
void Engine::NotifyApplicationPause(bool paused) {
    const std::size_t n = ordered_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = ordered_[i];
        if (c && c->live_) Guard("OnApplicationPause", *c, [&] { c->OnApplicationPause(paused); });
    }
}

// ---------------------------------------------------------------------------------------------
// Lookups

GameObject* Engine::FindObject(std::string_view name) const {
    GameObject* found = nullptr;
    WalkObjects(
        [&](GameObject& o) {
            if (o.name() == name && !o.destroyRequested_) {
                found = &o;
                return false;
            }
            return true;
        },
        false);
    return found;
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    WalkObjects(
        [&](GameObject& o) {
            fn(o);
            return true;
        },
        includeInactive);
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene* Engine::FindScene(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s.get() != kept_ && s->loaded_ && s->name_ == name) return s.get();
    return nullptr;
}

// The name is not checked here; ProcessSceneLoads logs an unknown one when the request comes up.
void Engine::LoadScene(std::string_view name, LoadSceneMode mode) {
    pendingLoads_.push_back({std::string(name), mode, nullptr});
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = std::string(name);
    op->mode = mode;
    op->requestedFrame = clock_.frameCount;
    pendingLoads_.push_back({std::string(name), mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> Engine::UnloadSceneAsync(std::string_view name) {
    if (!FindScene(name)) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = std::string(name);
    op->unload = true;
    op->requestedFrame = clock_.frameCount;
    pendingLoads_.push_back({std::string(name), LoadSceneMode::Additive, op});
    return op;
}

Scene& Engine::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    // A Single load destroys the old scenes at once, which would pull objects away under a running
    // frame, moment or build. An Additive load may run inside a build, and its creation then waits
    // for the outermost EndBuild.
    if (phase_ != FramePhase::Idle || momentDepth_ > 0 || (mode == LoadSceneMode::Single && buildDepth_ > 0))
        throw std::logic_error("LoadSceneNow('" + std::string(name) +
                               "') cannot run inside a frame, a lifecycle moment or a build; use LoadScene");
    if (!HasSceneBuilder(name)) throw std::runtime_error("no scene named '" + std::string(name) + "'");
    DoLoad(std::string(name), mode);
    return *loadedLast_;
}

void Engine::ProcessSceneLoads() {
    std::vector<PendingLoad> waiting;
    std::vector<PendingLoad> now;
    // Swapped out, so a load requested by a moment during these loads goes to pendingLoads_ and
    // waits for the next frame.
    now.swap(pendingLoads_);
    for (auto& p : now) {
        if (p.op) {
            // Background work completes in a later frame than the request, once allowed.
            if (p.op->requestedFrame >= clock_.frameCount) {
                waiting.push_back(std::move(p));
                continue;
            }
            if (!p.op->unload && !p.op->allowSceneActivation) {
                // Progress stays at 0.9 until activation is allowed; the request goes back in the
                // queue and is tried again each frame.
                p.op->progress = 0.9f;
                waiting.push_back(std::move(p));
                continue;
            }
        }
        if (p.op && p.op->unload) {
            // Looked up again by name, as another load may have removed the scene since the
            // request; the operation then still completes.
            if (Scene* s = FindScene(p.name)) DoUnload(*s);
        } else if (!HasSceneBuilder(p.name)) {
            log::Error("Scene '" + p.name + "' couldn't be loaded: no scene has that name");
        } else {
            try {
                DoLoad(p.name, p.mode);
            } catch (const std::exception& e) {
                log::Error("Scene '" + p.name + "' couldn't be loaded: " + e.what());
            }
        }
        // Reached after a logged failure too, so code waiting for isDone is not left waiting.
        if (p.op) {
            p.op->progress = 1.0f;
            p.op->isDone = true;
        }
    }
    // Held-back requests go in front of the new ones, which keeps the order of asking.
    for (auto& p : pendingLoads_) waiting.push_back(std::move(p));
    pendingLoads_.swap(waiting);
}

void Engine::DoUnload(Scene& scene) {
    // Destruction moments may make new objects in this scene; they go with it.
    std::vector<SlotId> roots;
    for (int pass = 0; pass < 8 && !scene.roots_.empty(); ++pass) {
        roots.clear();
        for (GameObject* r : scene.roots_) roots.push_back(r->slot_);
        for (SlotId id : roots)
            if (GameObject* r = ObjectAt(id); r && r->scene_ == &scene && !r->parent_) DestroyNow(*r);
        ProcessDestroyQueue();
    }
    if (!scene.roots_.empty()) {
        // Objects that keep making objects as they go: keep them rather than leave them sceneless.
        log::Error("Scene '" + scene.name_ + "' kept making objects while it unloaded; they are kept across loads");
        // A copy, because DontDestroyOnLoad takes each root out of scene.roots_.
        std::vector<GameObject*> left = scene.roots_;
        for (GameObject* r : left) DontDestroyOnLoad(*r);
    }
    scene.loaded_ = false;
    Scene* gone = &scene;
    // Cleared before the erase below frees the scene. The first scene other than the kept one
    // takes over; if there is none, CreateObject makes a new one on demand.
    if (activeScene_ == gone) activeScene_ = nullptr;
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == gone; }),
                  scenes_.end());
    if (!activeScene_)
        for (auto& s : scenes_)
            if (s.get() != kept_) {
                activeScene_ = s.get();
                break;
            }
}

void Engine::DoLoad(const std::string& name, LoadSceneMode mode) {
    // The new scene is read and built before the old one goes: a scene with errors leaves the game
    // where it was. Its creation moments run only once the old scenes are gone, so they see the new
    // scene alone.
    SceneBuilder builder;
    if (auto it = SceneBuilders().find(name); it != SceneBuilders().end()) {
        builder = it->second;  // a copy: a builder may register scenes while it runs
    } else if (const SceneSource& source = TheSceneSource(); source.has && source.prepare && source.has(name)) {
        builder = source.prepare(name);
    } else {
        throw std::runtime_error("no scene named '" + name + "'");
    }
    Scene& scene = CreateScene(name);
    Scene* previousBuildScene = buildScene_;
    buildScene_ = &scene;
    BeginBuild();
    try {
        builder(*this, scene);
    } catch (...) {
        // Nothing of the new scene has had a moment: it goes without any, and the old scenes stay.
        AbortBuild();
        buildScene_ = previousBuildScene;
        Scene* gone = &scene;
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == gone; }),
                      scenes_.end());
        throw;
    }
    buildScene_ = previousBuildScene;
    if (mode == LoadSceneMode::Single) {
        // The old scenes' destruction moments run outside the new scene's build: what they make is
        // theirs and goes with them.
        std::vector<SlotId> parkedBuilt;
        // The new scene's build is still open here. Its lists and depth are set aside, and at
        // depth 0 the objects made by the old scenes' moments are created at once and do not join
        // it.
        parkedBuilt.swap(built_);
        std::vector<std::size_t> parkedMarks;
        parkedMarks.swap(buildMarks_);
        std::vector<WiredEventBase*> parkedWiring;
        parkedWiring.swap(pendingWiring_);
        const int parkedDepth = std::exchange(buildDepth_, 0);
        std::vector<Scene*> old;
        // Collected first, since DoUnload erases from scenes_.
        for (auto& s : scenes_)
            if (s.get() != kept_ && s.get() != &scene) old.push_back(s.get());
        for (Scene* s : old) DoUnload(*s);
        clock_.timeSinceLevelLoad = 0.0;
        buildDepth_ = parkedDepth;
        // Anything recorded meanwhile goes behind the parked entries, so the swap back loses
        // nothing.
        for (SlotId id : built_) parkedBuilt.push_back(id);
        built_.swap(parkedBuilt);
        buildMarks_.swap(parkedMarks);
        for (WiredEventBase* w : pendingWiring_) parkedWiring.push_back(w);
        pendingWiring_.swap(parkedWiring);
    }
    scene.loaded_ = true;
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
    loadedLast_ = &scene;
    // Set again for the creation moments, so that roots they make land in the new scene even when
    // an Additive load left another scene active.
    buildScene_ = &scene;
    try {
        EndBuild();
    } catch (...) {
        buildScene_ = previousBuildScene;
        throw;
    }
    buildScene_ = previousBuildScene;
}

}  // namespace phx

#include "platform/wired.h"

namespace phx {

// These are raw pointers: an event that dies before the build ends must be taken out with
// ForgetPendingWiring, or ResolvePendingWiring would call into freed memory. Registering twice
// keeps one entry.
void Engine::RegisterPendingWiring(WiredEventBase* event) {
    if (std::find(pendingWiring_.begin(), pendingWiring_.end(), event) == pendingWiring_.end())
        pendingWiring_.push_back(event);
}

void Engine::ForgetPendingWiring(WiredEventBase* event) {
    pendingWiring_.erase(std::remove(pendingWiring_.begin(), pendingWiring_.end(), event), pendingWiring_.end());
}

void Engine::ResolvePendingWiring() {
    // Holds the errors of the latest run alone, so an outermost build without wiring errors leaves
    // it empty.
    buildErrors_.clear();
    std::vector<WiredEventBase*> events;
    // Swapped out, so an event registered while others resolve waits for the next run and does not
    // disturb this walk.
    events.swap(pendingWiring_);
    for (WiredEventBase* e : events) {
        std::string errors;
        if (!e->Resolve(errors)) {
            log::Error(errors);
            buildErrors_.push_back(errors);
        }
    }
}

}  // namespace phx
