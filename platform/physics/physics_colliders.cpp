// Collider components: box, sphere and capsule. They join the physics world while they are live
// (created, enabled, active in the hierarchy) and ask for a rebuild when their shape changes.

#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"
#include "platform/content/registry.h"

#include <atomic>

namespace phx {

using physics_detail::World;

namespace {
// Creation order of colliders: the order trigger entries and query results follow.
std::atomic<std::uint32_t> nextColliderSerial{1};

World* WorldOf(Component& c) {
    GameObject& o = c.gameObject();
    return World::Of(o.engine().system<Physics>());
}
}  // namespace

Collider::Collider() : link_(std::make_unique<physics_detail::ColliderLink>()) {
    link_->serial = nextColliderSerial.fetch_add(1, std::memory_order_relaxed);
}

Collider::~Collider() {
    if (World* w = World::Of(link_->physics)) w->Leave(*this);
}

void Collider::OnEnable() {
    if (World* w = WorldOf(*this)) w->Join(*this);
}

void Collider::OnDisable() {
    if (World* w = World::Of(link_->physics)) w->Leave(*this);
}

void Collider::OnDestroy() { OnDisable(); }

bool Collider::inWorld() const { return link_->physics != nullptr; }

RigidBody* Collider::attachedRigidbody() const {
    if (World* w = World::Of(link_->physics)) return w->ResolveBody(gameObject());
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (RigidBody* b = o->GetComponent<RigidBody>()) return b;
    return nullptr;
}

void Collider::MarkChanged() {
    if (World* w = World::Of(link_->physics)) w->MarkDirty(*this);
}

void Collider::SetCenter(Vec3 c) {
    center = c;
    MarkChanged();
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger == trigger) return;
    isTrigger = trigger;
    // A collider that becomes or stops being a trigger starts afresh: its overlaps mean something else now.
    if (World* w = World::Of(link_->physics)) w->Purge(*this);
    MarkChanged();
}

void BoxCollider::SetSize(Vec3 s) {
    size = s;
    MarkChanged();
}

void SphereCollider::SetRadius(float r) {
    radius = r;
    MarkChanged();
}

void CapsuleCollider::SetRadius(float r) {
    radius = r;
    MarkChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height = h;
    MarkChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction = axis;
    MarkChanged();
}

template <class T>
static void ColliderFields(TypeBuilder<T>& t) {
    t.Field("center", static_cast<Vec3 T::*>(&Collider::center));
    t.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
}

PHX_REGISTER_COMPONENT(BoxCollider, [](auto& t) {
    ColliderFields(t);
    t.Field("size", &BoxCollider::size);
});

PHX_REGISTER_COMPONENT(SphereCollider, [](auto& t) {
    ColliderFields(t);
    t.Field("radius", &SphereCollider::radius);
});

PHX_REGISTER_COMPONENT(CapsuleCollider, [](auto& t) {
    ColliderFields(t);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
});

}  // namespace phx
