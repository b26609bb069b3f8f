// The rigid body component: kinematic (posed by its object) or dynamic (posed by Bullet, written
// back to its object). Forces and moves wait in the body's record for the next step.

#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"
#include "platform/content/registry.h"

namespace phx {

using physics_detail::BodyLink;
using physics_detail::FromBt;
using physics_detail::ToBt;
using physics_detail::World;

RigidBody::RigidBody() : link_(std::make_unique<BodyLink>()) {}

RigidBody::~RigidBody() {
    // The world is found through the link rather than through gameObject(), so teardown doesn't
    // depend on the owning object. A body that never joined has a null link and nothing to leave.
    if (World* w = World::Of(link_->physics)) w->Leave(*this);
}

void RigidBody::OnEnable() {
    // Only joining looks the service up through the engine. The other methods go through
    // link_->physics, so they act on the world this body is in, and an engine without physics
    // leaves the body outside.
    if (World* w = World::Of(gameObject().engine().system<Physics>())) w->Join(*this);
}

void RigidBody::OnDisable() {
    if (World* w = World::Of(link_->physics)) w->Leave(*this);
}

void RigidBody::OnDestroy() { OnDisable(); }

bool RigidBody::inWorld() const { return link_->physics != nullptr; }

void RigidBody::MarkChanged() {
    if (World* w = World::Of(link_->physics)) w->MarkDirty(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
    // Setting the same value again must not discard forces already waiting for the next step.
    if (isKinematic == kinematic) return;
    isKinematic = kinematic;
    if (kinematic) {
        // Forces queued while dynamic are dropped, so they can't act if the body turns dynamic
        // again later. A waiting MovePosition or MoveRotation is kept.
        link_->force = link_->torque = link_->impulse = link_->torqueImpulse = btVector3(0, 0, 0);
        link_->pendingForce = false;
    }
    MarkChanged();
}

void RigidBody::SetUseGravity(bool gravity) {
    useGravity = gravity;
    MarkChanged();
}

void RigidBody::SetMass(float m) {
    mass = m;
    MarkChanged();
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
    MarkChanged();
}

void RigidBody::SetDrag(float linear, float angular) {
    drag = linear;
    angularDrag = angular;
    MarkChanged();
}

namespace {
// Force and Acceleration act over the step (Bullet integrates force ÷ mass × step); Impulse and
// VelocityChange change the velocity at once.
void Scale(ForceMode mode, float mass, const btVector3& v, btVector3& overStep, btVector3& atOnce) {
    // Multiplying by mass cancels Bullet's later division. With mass 2, an Acceleration of 3 adds
    // a force of 6, which Bullet turns back into 3. Every case adds to the total, so several calls
    // before one step combine.
    switch (mode) {
    case ForceMode::Force:
        overStep += v;
        break;
    case ForceMode::Acceleration:
        overStep += v * mass;
        break;
    case ForceMode::Impulse:
        atOnce += v;
        break;
    case ForceMode::VelocityChange:
        atOnce += v * mass;
        break;
    }
}
}  // namespace

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    World* w = World::Of(link_->physics);
    if (!w || isKinematic) return;
    // The floor keeps a zero or negative mass from cancelling or reversing the modes that multiply
    // by mass. The mass field itself is unchanged.
    Scale(mode, std::max(mass, 1e-6f), ToBt(force), link_->force, link_->impulse);
    link_->pendingForce = true;
    w->Pending(*this);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
    World* w = World::Of(link_->physics);
    if (!w || isKinematic) return;
    // The lever arm starts at the primary collider's centre, or at the object's position when
    // there is none. A force (0, 10, 0) applied one unit along x from there gives the torque (0,
    // 0, 10).
    Vec3 centre = link_->primary ? link_->primary->worldCenter() : gameObject().position();
    btVector3 torque = ToBt(glm::cross(worldPosition - centre, force));
    float m = std::max(mass, 1e-6f);
    Scale(mode, m, ToBt(force), link_->force, link_->impulse);
    Scale(mode, m, torque, link_->torque, link_->torqueImpulse);
    link_->pendingForce = true;
    w->Pending(*this);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    World* w = World::Of(link_->physics);
    if (!w || isKinematic) return;
    Scale(mode, std::max(mass, 1e-6f), ToBt(torque), link_->torque, link_->torqueImpulse);
    link_->pendingForce = true;
    w->Pending(*this);
}

Vec3 RigidBody::velocity() const {
    if (!link_->rigid || isKinematic) return Vec3(0.0f);
    return FromBt(link_->rigid->getLinearVelocity());
}

void RigidBody::SetVelocity(Vec3 v) {
    // Unlike a force, a velocity isn't queued: it is written straight to the Bullet body, and is
    // lost if there is none yet.
    if (!link_->rigid || isKinematic) return;
    link_->rigid->setLinearVelocity(ToBt(v));
}

Vec3 RigidBody::angularVelocity() const {
    if (!link_->rigid || isKinematic) return Vec3(0.0f);
    return FromBt(link_->rigid->getAngularVelocity());
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (!link_->rigid || isKinematic) return;
    link_->rigid->setAngularVelocity(ToBt(w));
}

void RigidBody::MovePosition(Vec3 position) {
    World* w = World::Of(link_->physics);
    if (!w) {
        gameObject().SetPosition(position);  // no world to wait for
        return;
    }
    // A second call before the step replaces the first target. Position and rotation have separate
    // flags, so moving one doesn't impose a stale value for the other.
    link_->movePosition = position;
    link_->hasMovePosition = true;
    link_->movePending = true;
    w->Pending(*this);
}

void RigidBody::MoveRotation(Rotation rotation) {
    World* w = World::Of(link_->physics);
    if (!w) {
        gameObject().SetRotation(rotation);
        return;
    }
    link_->moveRotation = rotation;
    link_->hasMoveRotation = true;
    link_->movePending = true;
    w->Pending(*this);
}

// These entries point at the fields themselves, so a write through them bypasses the setters and
// doesn't call MarkChanged.
PHX_REGISTER_COMPONENT(RigidBody, [](auto& t) {
    t.Field("mass", &RigidBody::mass);
    t.Field("isKinematic", &RigidBody::isKinematic);
    t.Field("useGravity", &RigidBody::useGravity);
    t.Field("freezeRotationX", &RigidBody::freezeRotationX);
    t.Field("freezeRotationY", &RigidBody::freezeRotationY);
    t.Field("freezeRotationZ", &RigidBody::freezeRotationZ);
    t.Field("drag", &RigidBody::drag);
    t.Field("angularDrag", &RigidBody::angularDrag);
});

}  // namespace phx
