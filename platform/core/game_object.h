#pragma once
// Game objects: a name, a tag, a layer, an active flag, a place in a hierarchy, a transform and a
// list of components.
//
// Guarantees:
// - Local poses are relative to the parent; world poses are read through the hierarchy and cached,
//   so a read after a move is exact and a read without one is cheap. A move touches only the
//   objects below that something must hear of at once (transform listeners and their ancestors);
//   the others see their ancestors' versions change when they are next read. Reparenting keeps the world
//   pose unless told otherwise; an object cannot be parented under its own descendant.
// - activeInHierarchy is its own flag and every ancestor's; an inactive object keeps no world pose
//   between reads, so moving an object never touches its inactive children.
// - GetComponent and its kin skip a component whose destruction was asked for while another fits;
//   lookups in children go depth first in hierarchy order.
//
// Assumes: objects are made by their engine (Engine::CreateObject, a template, a scene). Include
// platform/core/engine.h, which brings this header with the engine its handles read through.

#include "platform/core/component.h"

#include <string>

namespace phx {

// ---------------------------------------------------------------------------------------------
// Objects

class alignas(64) GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // From slabs (object_pool.h): the objects of a crowd lie side by side in creation order.
    static void* operator new(std::size_t size, std::align_val_t align) {
        return object_pool::Allocate(size, static_cast<std::size_t>(align));
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        object_pool::Free(p, size, static_cast<std::size_t>(align));
    }

    Engine& engine() const { return *engine_; }
    Scene* scene() const { return scene_; }
    ObjectRef ref() const { return ObjectRef(this); }
    SlotId slot() const { return slot_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return *tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return *tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroyRequested() const { return destroyRequested_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return children_[i]; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Reparent (nullptr: to the scene's root), keeping the world pose unless told otherwise.
    void SetParent(GameObject* parent, bool keepWorldPose = true);
    void Detach(bool keepWorldPose = true) { SetParent(nullptr, keepWorldPose); }
    GameObject* FindChild(std::string_view name) const;  // direct children only
    bool IsDescendantOf(const GameObject& ancestor) const;

    // Transform, local to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Rotation localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Rotation r);
    void SetLocalScale(Vec3 s);
    void SetLocalPose(Vec3 p, Rotation r);

    // Transform in world space.
    Vec3 position() const;
    Rotation rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Rotation r);
    void SetPose(Vec3 p, Rotation r);
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 forward() const { return rotation() * kVec3Forward; }
    Vec3 up() const { return rotation() * kVec3Up; }
    Vec3 right() const { return rotation() * kVec3Right; }
    void SetForward(Vec3 direction);
    void SetUp(Vec3 direction);

    Vec3 TransformPoint(Vec3 local) const;  // with position, rotation and scale
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;  // rotation only, length kept
    Vec3 InverseTransformDirection(Vec3 world) const;
    Vec3 TransformVector(Vec3 local) const;  // rotation and scale
    Vec3 InverseTransformVector(Vec3 world) const;

    // Components.
    template <class T, class... A>
    T& AddComponent(A&&... args);
    Component& AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    // This object or its nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // This object or its descendants, depth first in hierarchy order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<Component*>& components() const { return components_; }

    // For engine services: physics wants to hear which objects moved since it last synced. A listener
    // is reported by Engine::TakeMovedObjects whenever its world pose changes: its own move, an
    // ancestor's, or a reparent.
    void SetTransformListener(bool listen);
    // Changes whenever the world pose may have: its own move, an ancestor's, a reparent, an activation.
    std::uint32_t transformVersion() const {
        if (parent_) SyncAncestry();
        return transformVersion_;
    }

private:
    friend class Engine;
    friend class Component;
    friend class Scene;
    explicit GameObject(Engine& engine) : engine_(&engine) {}
    static void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);  // root first, hierarchy order
    void MarkMoved();
    void SetActiveInHierarchy(bool now);  // keeps the parent's count; a newly active pose is re-read
    void RecomputeWorld() const;
    // Catches up with the ancestors' moves that were not walked down to this object: a parent whose
    // version moved on since this object last looked means a new world pose here too.
    void SyncAncestry() const;
    void AddListenersAbove(std::int64_t delta);  // to every ancestor's count of listeners below

    // Laid out by use: a move, a read of the world pose and the physics sync (which also reads the
    // slot and the layer) touch the first three cache lines only; a read of the world position, the
    // commonest, only the first two (the world matrix is the whole second line).
    GameObject* parent_ = nullptr;
    Engine* engine_;
    mutable std::uint32_t transformVersion_ = 0;
    mutable std::uint32_t seenParentVersion_ = 0;  // the parent's version when this object last looked
    // Transform listeners in this subtree, itself included. A move walks down only into children
    // that have some; a soldier's weapons and blows are left to catch up when read.
    std::uint32_t listenersBelow_ = 0;
    // Children active in the hierarchy. A move marks only those: an inactive object keeps no world
    // pose between reads, so moving a soldier never touches its stowed-away shield.
    std::uint32_t activeChildren_ = 0;
    mutable bool worldDirty_ = true;
    mutable bool inverseValid_ = true;
    bool activeInHierarchy_ = false;
    bool transformListener_ = false;
    bool movedQueued_ = false;
    int layer_ = 0;
    SlotId slot_;
    Vec3 localPosition_{0.0f};
    mutable Mat4 world_{1.0f};  // its last column is the world position
    Rotation localRotation_ = IdentityRotation();
    Vec3 localScale_{1.0f};
    // Read with the world matrix: the world rotation and the product of the scales down the chain.
    mutable Rotation worldRotation_ = IdentityRotation();
    mutable Vec3 worldScale_{1.0f};
    mutable Mat4 inverseWorld_{1.0f};  // valid while inverseValid_: children placed in world space need it
    std::vector<GameObject*> children_;
    std::vector<Component*> components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool created_ = false;
    bool building_ = false;
    bool destroyRequested_ = false;  // its own request, or an ancestor's as the tree stands now
    bool destroyOwn_ = false;  // Destroy was called on this object itself
    bool keptAcrossLoads_ = false;
    bool dying_ = false;  // its destruction moments are running: it cannot come back
    std::uint32_t rootPlace_ = 0;  // its place in its scene's roots while it has no parent
    std::string name_;
    // Tags are few and shared: each object points at the one copy of its tag's text.
    const std::string* tag_ = UntaggedTag();
    static const std::string* UntaggedTag();
};

inline Engine& Component::engine() const { return object_->engine(); }

namespace detail {
template <class T>
T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);  // interfaces a component implements
    }
}
}  // namespace detail

template <class T, class... A>
T& GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T&>(AddComponent(detail::MakeComponent(std::make_unique<T>(std::forward<A>(args)...))));
}

template <class T>
T* GameObject::GetComponent() const {
    for (Component* c : components_)
        if (c && !c->destroyRequested_)
            if (T* t = detail::As<T>(c)) return t;
    for (Component* c : components_)  // a component asked to go still answers until it is gone
        if (c)
            if (T* t = detail::As<T>(c)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
        if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (Component* c : components_)
        if (c)
            if (T* t = detail::As<T>(c)) out.push_back(t);
    for (GameObject* c : children_) c->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool inc) const {
    return object_->GetComponentInParent<T>(inc);
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
    return object_->GetComponentInChildren<T>(inc);
}

}  // namespace phx
