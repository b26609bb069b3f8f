#include "platform/core/engine.h"

#include "platform/core/log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <mutex>
#include <set>

// A world pose is cached per object. A move marks it dirty and walks down the active children that
// have transform listeners below them (listeners must be queued at once); the walk stops at an
// object already dirty, which is sound because every active listener below a dirty object is dirty
// and queued already. Every other object notices at its next read: each remembers its parent's
// version from when it last looked, and a parent that moved on since makes it dirty and moves its own
// version on, so a move never touches the children nobody listens to (a soldier's blows). An
// inactive object caches nothing: its pose is computed when read. Moves count only the children
// active in the hierarchy, so moving a soldier never touches its stowed-away shield.

namespace phx {

void GameObject::CollectSubtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (GameObject* c : o.children_) CollectSubtree(*c, out);
}

GameObject::~GameObject() = default;

namespace {
// The texts of the tags objects carry, each kept once for the life of the process.
std::set<std::string, std::less<>>& Tags() {
    static auto* tags = new std::set<std::string, std::less<>>{"Untagged"};
    return *tags;
}
std::mutex g_tagsLock;
}  // namespace

const std::string* GameObject::UntaggedTag() {
    static const std::string* untagged = &*Tags().find("Untagged");
    return untagged;
}

void GameObject::SetTag(std::string tag) {
    if (*tag_ == tag) return;
    const std::lock_guard lock(g_tagsLock);
    auto& tags = Tags();
    auto it = tags.find(tag);
    if (it == tags.end()) it = tags.insert(std::move(tag)).first;
    tag_ = &*it;
}

void GameObject::SetLayer(int layer) {
    layer_ = layer;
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

void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->IsDescendantOf(*this))) {
        log::Error("Cannot parent '" + name_ + "' under its own descendant '" + parent->name_ + "'");
        return;
    }
    const Vec3 worldPos = position();
    const Rotation worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    engine_->RemoveFromParentList(*this);
    parent_ = parent;
    if (parent) {
        AddListenersAbove(listenersBelow_);
        parent->children_.push_back(this);
        if (activeInHierarchy_) ++parent->activeChildren_;
        if (parent->scene_ != scene_) {
            std::vector<GameObject*> sub;
            CollectSubtree(*this, sub);
            for (GameObject* o : sub) o->scene_ = parent->scene_;
        }
    } else {
        scene_->AddRoot(*this);
    }

    if (keepWorldPose) {
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * worldRot);
            const Vec3 ps = parent->lossyScale();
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
    // Destruction takes the children an object has at the end of the frame, not when it was asked.
    if (destroyRequested_ || (parent && parent->destroyRequested_)) engine_->RefreshDestroyRequests(*this);
    // Active-in-hierarchy may change with the new parent.
    engine_->SetObjectActive(*this, activeSelf_);
}

void GameObject::AddListenersAbove(std::int64_t delta) {
    if (delta == 0) return;
    for (GameObject* p = parent_; p; p = p->parent_)
        p->listenersBelow_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(p->listenersBelow_) + delta);
}

void GameObject::SetTransformListener(bool listen) {
    if (listen != transformListener_) {
        const std::int64_t delta = listen ? 1 : -1;
        listenersBelow_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(listenersBelow_) + delta);
        AddListenersAbove(delta);
    }
    transformListener_ = listen;
    // MarkMoved stops at an object that is dirty already, trusting that every listener below it is
    // queued. A listener that starts out dirty and unqueued would break that, so clean its pose (and
    // its ancestors') now: the next move anywhere above it walks down to it again.
    if (listen && !movedQueued_) localToWorld();
}

void GameObject::MarkMoved() {
    ++transformVersion_;
    if (transformListener_ && !movedQueued_) engine_->ReportMoved(*this);
    if (worldDirty_) {
        // Dirty already: every active descendant is dirty and queued since the last read.
        return;
    }
    worldDirty_ = true;
    // No listener below: the children catch up when read.
    if (activeChildren_ == 0 || listenersBelow_ == (transformListener_ ? 1u : 0u)) return;
    for (GameObject* c : children_)
        if (c->activeInHierarchy_ && c->listenersBelow_ > 0) {
            c->MarkMoved();
            c->seenParentVersion_ = transformVersion_;
        }
}

void GameObject::SyncAncestry() const {
    parent_->transformVersion();  // the parent catches up with its own ancestors first
    if (parent_->transformVersion_ != seenParentVersion_) {
        seenParentVersion_ = parent_->transformVersion_;
        worldDirty_ = true;
        ++transformVersion_;
    }
}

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

void GameObject::RecomputeWorld() const {
    // Translation × rotation × scale written out: the rotation's columns scaled, the position last.
    // The same numbers as the three 4×4 products give, for a third of the work.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const Mat4 local(Vec4(r[0] * localScale_.x, 0.0f), Vec4(r[1] * localScale_.y, 0.0f),
                     Vec4(r[2] * localScale_.z, 0.0f), Vec4(localPosition_, 1.0f));
    if (parent_) {
        world_ = parent_->localToWorld() * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
    inverseValid_ = false;
}

const Mat4& GameObject::localToWorld() const {
    if (parent_) SyncAncestry();
    if (worldDirty_ || !activeInHierarchy_ || (parent_ && parent_->worldDirty_)) RecomputeWorld();
    return world_;
}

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

Vec3 GameObject::position() const {
    localToWorld();
    return Vec3(world_[3]);
}

Rotation GameObject::rotation() const {
    localToWorld();
    return worldRotation_;
}

Vec3 GameObject::lossyScale() const {
    localToWorld();
    return worldScale_;
}

void GameObject::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkMoved();
}

void GameObject::SetRotation(Rotation r) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r;
    MarkMoved();
}

void GameObject::SetPose(Vec3 p, Rotation r) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r;
    MarkMoved();
}

void GameObject::SetForward(Vec3 direction) { SetRotation(LookRotation(direction, kVec3Up)); }

void GameObject::SetUp(Vec3 direction) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return;
    const Vec3 to = direction / len;
    const Vec3 from = up();
    const float d = glm::clamp(glm::dot(from, to), -1.0f, 1.0f);
    Rotation delta;
    if (d > 0.999999f) {
        return;
    } else if (d < -0.999999f) {
        Vec3 axis = glm::cross(from, right());
        delta = glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    } else {
        delta = glm::angleAxis(std::acos(d), glm::normalize(glm::cross(from, to)));
    }
    SetRotation(glm::normalize(delta * rotation()));
}

Vec3 GameObject::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 GameObject::InverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }
Vec3 GameObject::TransformDirection(Vec3 local) const { return rotation() * local; }
Vec3 GameObject::InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }
Vec3 GameObject::TransformVector(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 0.0f)); }
Vec3 GameObject::InverseTransformVector(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 0.0f)); }

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    return engine_->Attach(*this, std::move(component));
}

}  // namespace phx
