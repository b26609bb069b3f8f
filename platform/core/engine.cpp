#include "platform/core/engine.h"

// Objects and components live in slot tables (platform/core/slot_table.h); a handle (ObjectRef, Ref<T>)
// is an index, a generation and the pointer, which it gives out only while the slot's generation
// still matches, so a stale handle is detected, never followed; generations are unique across
// engines, so a handle outliving its engine stays absent. Components are kept in creation-ordered
// lists, one of all and one for each per-frame moment of the components whose types override it,
// which each phase walks by index; each component knows its place in them, destroyed entries are
// tombstones compacted at the end of the frame. Scene roots work the same way. Routines and delayed
// calls are their own parts (routines.cpp, delayed_calls.cpp); transforms are game_object.cpp's.

#include "platform/core/assert.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace phx {

namespace detail {
Engine* g_current = nullptr;
}  // namespace detail

namespace {

using detail::g_current;

struct SystemRegistration {
    std::string name;
    int order;
    SystemFactory factory;
};

std::vector<SystemRegistration>& SystemRegistrations() {
    static std::vector<SystemRegistration> r;
    return r;
}

std::map<std::string, SceneBuilder, std::less<>>& SceneBuilders() {
    static std::map<std::string, SceneBuilder, std::less<>> b;
    return b;
}

}  // namespace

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

// ---------------------------------------------------------------------------------------------
// Event subscribers

bool detail::SubscriberAlive(SlotId component) { return ComponentAlive(component); }

SlotId detail::SubscriberSlot(const Component& component) { return component.slot(); }

void detail::ReportSubscriberFailure(const char* event, SlotId component, const void* target, const char* what) {
    std::string who;
    if (const Component* c = ComponentFromSlot(component)) {
        who = std::string(c->TypeName()) + " on '" + c->gameObject().name() + "'";
    } else {
        char address[32];
        std::snprintf(address, sizeof address, "%p", target);
        who = std::string("the subscriber at ") + address;
    }
    log::Error(std::string("Event ") + event + ": " + who + " failed: " + what);
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (object_)
        object_->engine().SetComponentEnabled(*this, enabled);
    else
        enabled_ = enabled;
}

RoutineHandle Component::StartRoutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle& handle) {
    engine().routines_.Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() { engine().routines_.StopAllOf(*this); }

void Component::ScheduleCall(ComponentCall call, OpKey key, float delay, float rate) {
    engine().calls_.Schedule(*this, call, key, delay, rate);
}

bool Component::HasCall(OpKey key) const { return engine().calls_.Has(*this, key); }
void Component::CancelCall(OpKey key) { engine().calls_.Cancel(*this, key); }
void Component::CancelInvoke() { engine().calls_.Cancel(*this, 0); }
bool Component::IsInvoking() const { return engine().calls_.Has(*this, 0); }

// ---------------------------------------------------------------------------------------------
// Engine: construction

Engine::Engine(EngineConfig config) : config_(config) {
    if (g_current && !config_.nested)
        throw std::logic_error(
            "a second engine cannot start while another is live: one engine runs at a time (a tool that needs "
            "one inside another asks for a nested engine)");
    previous_ = g_current;
    g_current = this;
    randomSource_ = previous_ ? &previous_->random_ : &Random::ProcessStream();
    random_ = *randomSource_;
    if (config_.seed) random_.Seed(*config_.seed);
    activeScene_ = &CreateScene("Untitled");
    activeScene_->loaded_ = true;
    // Room for the destructions of a busy frame (a fight's dead), so they allocate nothing.
    destroyQueue_.reserve(kDestroyRoom);
    destroyBatch_.reserve(kDestroyRoom);
    AddSubtreeList();  // and for the subtree of the first object removed, at the usual depth
    auto regs = SystemRegistrations();
    std::stable_sort(regs.begin(), regs.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& r : regs) {
        if (auto s = r.factory(*this)) systems_.push_back({r.name, r.order, std::move(s)});
    }
}

Engine::~Engine() {
    if (g_current != this) log::Error("an engine was destroyed while a nested engine inside it was still live");
    Engine* const restore = g_current == this ? previous_ : g_current;
    g_current = this;  // handles read in destruction moments resolve here
    phase_ = FramePhase::Teardown;
    // Objects go first, with their moments, while the services they lean on still exist.
    std::vector<SlotId> roots;
    for (int pass = 0; pass < 4; ++pass) {
        bool any = false;
        // By index: destruction moments may add scenes.
        for (std::size_t si = 0; si < scenes_.size(); ++si) {
            roots.clear();
            for (GameObject* r : scenes_[si]->roots()) roots.push_back(r->slot_);
            for (SlotId id : roots) {
                if (GameObject* r = ObjectAt(id); r && !r->parent_) {
                    DestroyNow(*r);
                    any = true;
                }
            }
        }
        ProcessDestroyQueue();
        if (!any) break;
    }
    routines_.Clear();
    calls_.Clear();
    systems_.clear();
    // Components before objects: their destructors may still look at their object. Each handle
    // turns absent as its target goes.
    for (std::uint32_t i = 0; i < components_.size(); ++i) {
        components_.Retire(i);
        components_[i].reset();
    }
    components_.clear();
    for (std::uint32_t i = 0; i < objects_.size(); ++i) {
        objects_.Retire(i);
        objects_[i].reset();
    }
    objects_.clear();
    *randomSource_ = random_;  // a process playing engine after engine draws one sequence
    g_current = restore;
}

Engine* Engine::Current() { return g_current; }

void Engine::ReportBuildError(std::string error) {
    log::Error(error);
    buildErrors_.push_back(std::move(error));
}

void Scene::AddRoot(GameObject& o) {
    o.rootPlace_ = static_cast<std::uint32_t>(roots_.size());
    roots_.push_back(&o);
}

void Scene::RemoveRoot(GameObject& o) {
    const std::uint32_t at = o.rootPlace_;
    if (at >= roots_.size() || roots_[at] != &o) return;
    roots_[at] = nullptr;
    ++holes_;
}

void Scene::Compact() const {
    if (holes_ == 0) return;
    std::size_t w = 0;
    for (GameObject* r : roots_) {
        if (!r) continue;
        r->rootPlace_ = static_cast<std::uint32_t>(w);
        roots_[w++] = r;
    }
    roots_.resize(w);
    holes_ = 0;
}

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
// Moments

template <class F>
void Engine::Guard(const char* moment, const Component& c, F&& fn) {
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

void Engine::CreateComponent(Component& c) {
    c.created_ = true;
    Guard("OnCreate", c, [&] { c.OnCreate(); });
}

void Engine::RefreshLive(Component& c) {
    const bool want =
        c.created_ && c.enabled_ && c.object_->activeInHierarchy_ && !c.object_->dying_ && ComponentAt(c.slot_);
    if (want == c.live_) return;
    c.live_ = want;
    if (want) {
        QueueStart(c);
        Guard("OnEnable", c, [&] { c.OnEnable(); });
    } else {
        Guard("OnDisable", c, [&] { c.OnDisable(); });
    }
}

void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startPending_ || c.destroyRequested_) return;
    c.startPending_ = true;
    c.startIndex_ = static_cast<std::uint32_t>(pendingStarts_.size());
    pendingStarts_.push_back(&c);
}

void Engine::FlushStarts() {
    // Starts may create components whose starts join this same flush.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (!c) continue;
        c->startPending_ = false;
        if (c->destroyRequested_ || c->object_->destroyRequested_ || !c->live_ || c->started_) continue;
        c->started_ = true;
        Guard("Start", *c, [&] { c->Start(); });
    }
    pendingStarts_.clear();
}

Component& Engine::Attach(GameObject& o, std::unique_ptr<Component> cp) {
    Component* c = cp.get();
    c->object_ = &o;
    const SlotId id = components_.Acquire();
    c->slot_ = id;
    components_[id.index] = std::move(cp);
    c->order_ = nextOrder_++;
    auto list = [&](std::vector<Component*>& l, int which) {
        c->orderPlace_[which] = static_cast<std::uint32_t>(l.size());
        l.push_back(c);
    };
    list(ordered_, 0);
    if (c->moments_ & detail::kFixedUpdateMoment) list(fixedOrdered_, 1);
    if (c->moments_ & detail::kUpdateMoment) list(updateOrdered_, 2);
    if (c->moments_ & detail::kLateUpdateMoment) list(lateOrdered_, 3);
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
    const SlotId id = objects_.Acquire();
    o->slot_ = id;
    objects_[id.index] = std::move(up);
    if (parent) {
        o->parent_ = parent;
        o->scene_ = parent->scene_;
        parent->children_.push_back(o);
        o->SetActiveInHierarchy(parent->activeInHierarchy_);
        if (parent->destroyRequested_) o->destroyRequested_ = true;
    } else {
        Scene* s = buildScene_ ? buildScene_ : activeScene_;
        if (!s) s = activeScene_ = &CreateScene("Untitled");
        o->scene_ = s;
        s->AddRoot(*o);
        o->SetActiveInHierarchy(true);
    }
    if (buildDepth_ > 0) {
        o->building_ = true;
        built_.push_back(o->slot_);
    } else if (o->activeInHierarchy_) {
        o->created_ = true;
    }
    return *o;
}

void Engine::BeginBuild() {
    if (buildDepth_ == 0) openBuild_ = ++lastBuild_;
    ++buildDepth_;
    buildMarks_.push_back(built_.size());
}

void Engine::EndBuild() {
    if (!buildMarks_.empty()) buildMarks_.pop_back();
    if (--buildDepth_ > 0) return;
    std::vector<SlotId> built;
    built.swap(built_);
    buildErrors_.clear();
    for (auto& s : systems_) s.system->BuildEnded();
    openBuild_ = 0;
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
    EndBuild();
}

void Engine::DiscardUncreated(GameObject& root) {
    // Nothing here has had a moment yet, so nothing runs now either.
    std::vector<GameObject*> sub;
    GameObject::CollectSubtree(root, sub);
    for (GameObject* o : sub)
        for (Component* c : o->components_) {
            routines_.StopAllOf(*c);
            calls_.Cancel(*c, 0);
        }
    for (auto& s : systems_)
        for (GameObject* o : sub) s.system->OnObjectDestroyed(*o);
    RemoveFromParentList(root);
    for (GameObject* o : sub)
        for (Component* c : o->components_) FreeComponent(*c);
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) FreeObject(**it);
}

void Engine::RunCreation(GameObject& o) {
    o.building_ = false;
    if (o.activeInHierarchy_) {
        o.created_ = true;
        // A creation moment that deactivates the object leaves the rest for its first activation.
        for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
            Component* c = o.components_[i];
            if (!c->created_) CreateComponent(*c);
            if (ComponentAt(c->slot_)) RefreshLive(*c);
        }
    }
    std::vector<SlotId> kids;
    kids.reserve(o.children_.size());
    for (GameObject* k : o.children_) kids.push_back(k->slot_);
    for (SlotId id : kids)
        if (GameObject* k = ObjectAt(id); k && k->building_) RunCreation(*k);
}

void Engine::RecomputeActive(GameObject& o) {
    const bool now = !o.dying_ && o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
    // A child's state follows only its own flag and its parent's state: where nothing changed,
    // nothing below changes either.
    if (now == o.activeInHierarchy_) return;
    o.SetActiveInHierarchy(now);
    activeChanges_.push_back(o.slot_);
    for (GameObject* c : o.children_) RecomputeActive(*c);
}

void Engine::SetObjectActive(GameObject& o, bool active) {
    o.activeSelf_ = active;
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
                routines_.StopAllOf(*c);
                calls_.Cancel(*c, 0);
            }
        }
    }
    activeChanges_.resize(first);
}

void Engine::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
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
        root->SetPose(position, rotation);
    });
    return *root;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    Scene& kept = keptScene();
    if (root->scene_ == &kept) return;
    RemoveFromParentList(*root);
    kept.AddRoot(*root);
    std::vector<GameObject*> sub;
    GameObject::CollectSubtree(*root, sub);
    for (GameObject* o : sub) {
        o->scene_ = &kept;
        o->keptAcrossLoads_ = true;
    }
}

void Engine::RemoveFromParentList(GameObject& o) {
    if (!o.parent_) {
        o.scene_->RemoveRoot(o);
        return;
    }
    auto& list = o.parent_->children_;
    auto it = std::find(list.begin(), list.end(), &o);
    if (it == list.end()) return;
    list.erase(it);
    if (o.parent_ && o.activeInHierarchy_) --o.parent_->activeChildren_;
    o.AddListenersAbove(-static_cast<std::int64_t>(o.listenersBelow_));
}

void Engine::ReportMoved(GameObject& o) {
    if (o.movedQueued_) return;
    o.movedQueued_ = true;
    moved_.push_back(&o);
}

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
    if (delaySeconds > 0.0f) {
        calls_.DestroyLater(object, clock_.time + delaySeconds);
        return;
    }
    // Its own request even under a doomed parent: it may be moved out of there before the frame ends.
    if (object.destroyOwn_ || object.dying_) return;
    object.destroyOwn_ = true;
    // Marked in place, without a list: a death in the thick of a fight allocates nothing.
    auto mark = [](auto& self, GameObject& o) -> void {
        o.destroyRequested_ = true;
        for (Component* c : o.components_) c->destroyRequested_ = true;
        for (GameObject* child : o.children_) self(self, *child);
    };
    mark(mark, object);
    destroyQueue_.push_back(ObjectRef(object));
}

void Engine::Destroy(Component& component) {
    if (component.destroyOwn_) return;
    component.destroyOwn_ = true;
    component.destroyRequested_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(&component));
}

void Engine::RefreshDestroyRequests(GameObject& moved) {
    if (moved.dying_) return;
    std::vector<GameObject*> sub;
    GameObject::CollectSubtree(moved, sub);  // parents before children
    for (GameObject* o : sub) {
        o->destroyRequested_ = o->destroyOwn_ || (o->parent_ && o->parent_->destroyRequested_);
        for (Component* c : o->components_) {
            const bool was = c->destroyRequested_;
            c->destroyRequested_ = c->destroyOwn_ || o->destroyRequested_;
            // Its start may have been dropped while it was doomed.
            if (was && !c->destroyRequested_ && c->live_) QueueStart(*c);
        }
    }
}

void Engine::ProcessDestroyQueue() {
    // The queues and the batches being worked through trade places, so both keep their room and a
    // destruction asked for meanwhile lands in the queue for the next pass.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        destroyBatch_.swap(destroyQueue_);
        for (std::size_t i = 0; i < destroyBatch_.size(); ++i)
            if (GameObject* o = ObjectAt(destroyBatch_[i].id())) DestroyNow(*o);
        destroyBatch_.clear();
        componentDestroyBatch_.swap(componentDestroyQueue_);
        for (std::size_t i = 0; i < componentDestroyBatch_.size(); ++i)
            if (Component* c = ComponentAt(componentDestroyBatch_[i].id())) DestroyComponentNow(*c);
        componentDestroyBatch_.clear();
    }
    for (auto& s : scenes_) s->Compact();
}

void Engine::AddSubtreeList() {
    subtrees_.push_back(std::make_unique<std::vector<GameObject*>>());
    subtrees_.back()->reserve(kDestroyRoom);
}

void Engine::DestroyNow(GameObject& root) {
    if (root.dying_) return;
    // A scratch list per nesting depth (a destruction moment may end a scene), kept for the next.
    if (subtreeDepth_ == subtrees_.size()) AddSubtreeList();
    std::vector<GameObject*>& sub = *subtrees_[subtreeDepth_];
    struct Release {
        std::size_t& depth;
        std::vector<GameObject*>& list;
        ~Release() {
            list.clear();
            --depth;
        }
    } release{++subtreeDepth_, sub};
    GameObject::CollectSubtree(root, sub);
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
            if (wasActive || c->live_) RefreshLive(*c);
            routines_.StopAllOf(*c);
            calls_.Cancel(*c, 0);
        }
    }
    for (GameObject* o : sub)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i];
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
            k->SetParent(nullptr);
            if (i < o->children_.size() && o->children_[i] == k) ++i;  // it refused to move
        }
    for (auto& s : systems_)
        for (GameObject* o : sub) s.system->OnObjectDestroyed(*o);
    for (GameObject* o : sub)
        if (!o->parent_ || !o->parent_->dying_) RemoveFromParentList(*o);
    // Components first: their destructors may still look at their object.
    for (GameObject* o : sub)
        for (Component* c : o->components_) FreeComponent(*c);
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) FreeObject(**it);
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.live_) {
        c.live_ = false;
        Guard("OnDisable", c, [&] { c.OnDisable(); });
    }
    routines_.StopAllOf(c);
    calls_.Cancel(c, 0);
    if (c.created_) Guard("OnDestroy", c, [&] { c.OnDestroy(); });
    if (!ComponentAt(c.slot_)) return;
    auto& list = c.object_->components_;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    FreeComponent(c);
}

// Leaves a tombstone where `c` stands: each component knows its place in each list it is in
// (places change only when the lists are compacted, at the end of a frame).
void Engine::Unlist(std::vector<Component*>& list, Component& c, int which) {
    std::uint32_t& at = c.orderPlace_[which];
    PHX_ASSERT(at < list.size() && list[at] == &c);
    list[at] = nullptr;
}

void Engine::FreeComponent(Component& c) {
    // A level unloaded before its first frame frees thousands of components still waiting to
    // start: each finds its own entry at once.
    if (c.startPending_) pendingStarts_[c.startIndex_] = nullptr;
    Unlist(ordered_, c, 0);
    if (c.moments_ & detail::kFixedUpdateMoment) Unlist(fixedOrdered_, c, 1);
    if (c.moments_ & detail::kUpdateMoment) Unlist(updateOrdered_, c, 2);
    if (c.moments_ & detail::kLateUpdateMoment) Unlist(lateOrdered_, c, 3);
    orderedDirty_ = true;
    // Nothing of its own may outlive it, whichever path it went by.
    routines_.StopAllOf(c);
    calls_.Cancel(c, 0);
    const std::uint32_t index = c.slot_.index;
    components_.Release(c.slot_);
    components_[index].reset();
}

void Engine::FreeObject(GameObject& o) {
    if (o.movedQueued_) moved_.erase(std::remove(moved_.begin(), moved_.end(), &o), moved_.end());
    const std::uint32_t index = o.slot_.index;
    objects_.Release(o.slot_);
    objects_[index].reset();
}

void Engine::CompactComponents() {
    if (!orderedDirty_) return;
    int which = 0;
    for (auto* list : {&ordered_, &fixedOrdered_, &updateOrdered_, &lateOrdered_}) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < list->size(); ++r) {
            Component* c = (*list)[r];
            if (!c) continue;
            c->orderPlace_[which] = static_cast<std::uint32_t>(w);
            (*list)[w++] = c;
        }
        list->resize(w);
        ++which;
    }
    orderedDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    ++momentDepth_;  // its first leg runs inside the caller, like a moment
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{momentDepth_};
    return routines_.Start(owner, std::move(routine));
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::RunFrame(float realDeltaSeconds) {
    if (g_current != this)
        throw std::logic_error("an engine cannot run a frame while a nested engine started inside it is live");
    ++clock_.frameCount;
    clock_.realDeltaTime = realDeltaSeconds;
    clock_.realTime += realDeltaSeconds;
    const float dt = std::min(realDeltaSeconds, clock_.maximumDeltaTime) * clock_.timeScale;
    clock_.time += dt;
    clock_.timeSinceLevelLoad += dt;
    for (auto& s : systems_) s.system->BeginFrame();

    // 2. Physics steps until physics time has caught up with game time.
    phase_ = FramePhase::Fixed;
    const double step = clock_.fixedDeltaTime;
    while (step > 0.0 && fixedBase_ + static_cast<double>(fixedSteps_ + 1) * step <= clock_.time + 1e-7) {
        ++fixedSteps_;
        clock_.fixedTime = fixedBase_ + static_cast<double>(fixedSteps_) * step;
        clock_.inFixedStep = true;
        clock_.deltaTime = clock_.fixedDeltaTime;
        FlushStarts();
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
    routines_.Resume(false);
    calls_.Run();

    // 5. Services that move things: navigation, animation, tweens.
    phase_ = FramePhase::Move;
    for (auto& s : systems_) s.system->FrameMove(dt);

    // 6. Late update.
    phase_ = FramePhase::Late;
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
    routines_.Resume(true);
    routines_.Compact();

    // 9. Destruction, then scene loads.
    phase_ = FramePhase::Teardown;
    ProcessDestroyQueue();
    ProcessSceneLoads();
    ProcessDestroyQueue();  // asked for by the creation moments of a scene just loaded
    CompactComponents();
    routines_.Compact();
    phase_ = FramePhase::Idle;
#ifndef NDEBUG
    Validate();
    ++checkedFrames_;
#endif
}

void Engine::Validate() const {
    PHX_CHECK(objects_.FreeListSound(), "objects", "the free list names a slot past the end");
    PHX_CHECK(components_.FreeListSound(), "components", "the free list names a slot past the end");
    static constexpr const char* kLists[4] = {"creation-ordered components", "FixedUpdate components",
                                              "Update components", "LateUpdate components"};
    static constexpr std::uint8_t kMoments[4] = {0, detail::kFixedUpdateMoment, detail::kUpdateMoment,
                                                 detail::kLateUpdateMoment};
    const std::vector<Component*>* lists[4] = {&ordered_, &fixedOrdered_, &updateOrdered_, &lateOrdered_};
    std::size_t listed[4] = {}, wanted[4] = {};
    for (int which = 0; which < 4; ++which) {
        const std::vector<Component*>& list = *lists[which];
        const char* name = kLists[which];
        std::uint64_t last = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Component* c = list[i];
            if (!c) {
                PHX_CHECK(orderedDirty_, name, "a hole with no compaction pending");
                continue;
            }
            PHX_CHECK(components_.Live(c->slot_) && components_[c->slot_.index].get() == c, name,
                      "an entry that is not a live component");
            PHX_CHECK(c->orderPlace_[which] == i, name, "a component's place is not where it stands");
            PHX_CHECK(c->order_ > last, name, "entries out of creation order");
            PHX_CHECK(which == 0 || (c->moments_ & kMoments[which]), name, "a component whose type has no such moment");
            last = c->order_;
            ++listed[which];
            if (which == 0)
                for (int m = 1; m < 4; ++m) wanted[m] += (c->moments_ & kMoments[m]) != 0;
        }
    }
    PHX_CHECK(listed[0] == components_.live(), kLists[0], "live components missing from the list");
    for (int m = 1; m < 4; ++m)
        PHX_CHECK(listed[m] == wanted[m], kLists[m], "components of the moment missing from the list");
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i)
        if (const Component* c = pendingStarts_[i])
            PHX_CHECK(c->startPending_ && c->startIndex_ == i, "pending starts", "an entry not at its own place");
    for (const auto& s : systems_) s.system->Validate();
}

void Engine::SetFixedDeltaTime(float step) {
    // Steps are counted from a base (no drift from summing); a new length starts a new base.
    fixedBase_ = clock_.fixedTime;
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
    const double target = clock_.time + gameSeconds;
    while (clock_.time < target - 1e-9) RunFrame(config_.headlessFrameTime);
}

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
    now.swap(pendingLoads_);
    for (auto& p : now) {
        if (p.op) {
            // Background work completes in a later frame than the request, once allowed.
            if (p.op->requestedFrame >= clock_.frameCount) {
                waiting.push_back(std::move(p));
                continue;
            }
            if (!p.op->unload && !p.op->allowSceneActivation) {
                p.op->progress = 0.9f;
                waiting.push_back(std::move(p));
                continue;
            }
        }
        if (p.op && p.op->unload) {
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
        if (p.op) {
            p.op->progress = 1.0f;
            p.op->isDone = true;
        }
    }
    for (auto& p : pendingLoads_) waiting.push_back(std::move(p));
    pendingLoads_.swap(waiting);
}

void Engine::DoUnload(Scene& scene) {
    // Destruction moments may make new objects in this scene; they go with it.
    std::vector<SlotId> roots;
    for (int pass = 0; pass < 8 && !scene.roots().empty(); ++pass) {
        roots.clear();
        for (GameObject* r : scene.roots()) roots.push_back(r->slot_);
        for (SlotId id : roots)
            if (GameObject* r = ObjectAt(id); r && r->scene_ == &scene && !r->parent_) DestroyNow(*r);
        ProcessDestroyQueue();
    }
    if (!scene.roots().empty()) {
        // Objects that keep making objects as they go: keep them rather than leave them sceneless.
        log::Error("Scene '" + scene.name_ + "' kept making objects while it unloaded; they are kept across loads");
        std::vector<GameObject*> left = scene.roots();
        for (GameObject* r : left) DontDestroyOnLoad(*r);
    }
    scene.loaded_ = false;
    Scene* gone = &scene;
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
        parkedBuilt.swap(built_);
        std::vector<std::size_t> parkedMarks;
        parkedMarks.swap(buildMarks_);
        const std::uint64_t parkedBuild = std::exchange(openBuild_, 0);
        const int parkedDepth = std::exchange(buildDepth_, 0);
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (s.get() != kept_ && s.get() != &scene) old.push_back(s.get());
        for (Scene* s : old) DoUnload(*s);
        clock_.timeSinceLevelLoad = 0.0;
        buildDepth_ = parkedDepth;
        for (SlotId id : built_) parkedBuilt.push_back(id);
        built_.swap(parkedBuilt);
        buildMarks_.swap(parkedMarks);
        openBuild_ = parkedBuild;
    }
    scene.loaded_ = true;
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
    loadedLast_ = &scene;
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
