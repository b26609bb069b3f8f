#pragma once
// Inside the physics service (platform/physics.h): the Bullet world and the records that tie
// components to Bullet objects. Included only by the physics sources; game code never sees Bullet.
//
// Guarantees: every Bullet collision object in the world carries, in its user pointer, the collider it
// stands for (null for a body with no solid collider of its own), and in its user indices the flags the
// pair filter reads (trigger, has a body, dynamic) and its body's id; the filter and the trigger pass
// read only those, never the components.
//
// Data: ObjectEntry per object that has a collider or body in the world, found by slot index;
// ColliderLink and BodyLink inside each component; flat sorted lists of trigger overlaps.

#include "platform/physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace phx::physics_detail {

// Flags in btCollisionObject::getUserIndex().
enum ObjectFlags : int { kTrigger = 1, kHasBody = 2, kDynamic = 4 };

// Resizes a Bullet box in place. Bullet keeps the margin inside the extents; boxes thinner than the
// usual margin get a smaller one.
void SetBox(btBoxShape& box, const btVector3& halfExtents);

// Bullet's capsule with its axis chosen at run time and a size that may be changed in place.
class CapsuleShape : public btCapsuleShape {
public:
    explicit CapsuleShape(int axis);
    void Set(float radius, float halfHeight);  // halfHeight: half the distance between the cap centres
};

struct ObjectEntry;

struct ColliderLink {
    Physics* physics = nullptr;  // the world it joined; null when out
    ObjectEntry* entry = nullptr;
    std::uint32_t serial = 0;    // creation order (construction)
    std::unique_ptr<btConvexInternalShape> shape;
    int shapeAxis = -1;          // capsule axis the shape was built for
    std::unique_ptr<btCollisionObject> own;
    btCollisionObject* co = nullptr;  // in Bullet (own, or the body's), or null
    RigidBody* body = nullptr;        // resolved at the last rebuild
};

struct BodyLink {
    Physics* physics = nullptr;
    ObjectEntry* entry = nullptr;
    std::uint32_t id = 0;
    std::unique_ptr<btRigidBody> rigid;
    Collider* primary = nullptr;  // the solid collider whose shape the body uses
    bool inBullet = false;
    bool dynamic = false;         // in Bullet as a dynamic body
    btVector3 force{0, 0, 0}, torque{0, 0, 0}, impulse{0, 0, 0}, torqueImpulse{0, 0, 0};
    bool pendingForce = false;
    bool inPending = false;
    bool movePending = false, hasMovePosition = false, hasMoveRotation = false;
    Vec3 movePosition{0.0f};
    Rotation moveRotation = IdentityRotation();
    std::uint32_t writtenVersion = 0;  // object transform version after our last write-back
    bool written = false;
    btTransform lastWritten;
};

struct ObjectEntry {
    GameObject* object = nullptr;
    SlotId slot;
    std::vector<Collider*> colliders;  // in the world, in serial order
    RigidBody* body = nullptr;         // the body in the world on this object
    bool dirty = false;
    GameObject* builtParent = nullptr;
    int builtLayer = 0;
    Vec3 builtScale{1.0f};
};

// A trigger overlapping a collider, ordered by (trigger serial, collider serial).
struct TriggerOverlap {
    std::uint32_t triggerSerial;
    std::uint32_t otherSerial;
    Collider* trigger;
    Collider* other;
    bool operator<(const TriggerOverlap& o) const {
        return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial : otherSerial < o.otherSerial;
    }
    bool operator==(const TriggerOverlap& o) const { return triggerSerial == o.triggerSerial && otherSerial == o.otherSerial; }
};

struct Entry {
    Ref<Collider> trigger;
    Ref<Collider> other;
};

// Keeps the pairs that need work: solid pairs with a dynamic side, trigger pairs with a body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet computes contacts only for solid pairs; trigger pairs are ours.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

struct World {
    explicit World(Engine& engine, Physics& owner);
    ~World();

    Engine& engine;
    Physics& owner;
    btDefaultCollisionConfiguration configuration;
    Dispatcher dispatcher{&configuration};
    PairFilter filter;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    btEmptyShape emptyShape;
    int broadphaseCapacity = 0;
    int broadphaseCount = 0;

    std::array<LayerMask, 32> layerMasks{};
    bool refreshAll = false;

    std::vector<std::unique_ptr<ObjectEntry>> entries;  // by object slot index
    std::vector<ObjectEntry*> dirty;
    std::vector<GameObject*> moved;
    std::vector<RigidBody*> dynamicBodies;  // in Bullet as dynamic, join order
    std::vector<RigidBody*> pendingBodies;  // with forces or moves waiting for the step
    std::uint32_t nextSerial = 1;
    std::uint32_t nextBodyId = 1;
    int collidersInWorld = 0;
    int bodiesInWorld = 0;

    std::vector<TriggerOverlap> previous, current;
    std::vector<Entry> entriesOut;
    std::vector<Collider*> found;  // query scratch

    // Membership.
    void Join(Collider& c);
    void Leave(Collider& c);
    void Join(RigidBody& b);
    void Leave(RigidBody& b);
    void MarkDirty(ObjectEntry& e);
    void MarkSubtreeDirty(GameObject& o);
    void MarkDirty(Collider& c);
    void MarkDirty(RigidBody& b);
    void Pending(RigidBody& b);
    ObjectEntry* Find(const GameObject& o) const;
    ObjectEntry& Ensure(GameObject& o);
    void FreeEntry(ObjectEntry& e);
    void Purge(const Collider& c);
    void DropFromLists(RigidBody& b);

    // Bullet upkeep.
    void Prepare();  // sync moved objects, then rebuild what is dirty
    void Sync(ObjectEntry& e);
    void Rebuild(ObjectEntry& e);
    void TakeOut(ObjectEntry& e);
    void UpdateShape(Collider& c, const Vec3& scale);
    void ConfigureBody(RigidBody& b);
    void AddObject(btCollisionObject* co, int layer, bool dynamicBody);
    void RemoveObject(btCollisionObject* co, bool dynamicBody);
    void UpdateBounds(btCollisionObject* co, bool force);
    void EnsureCapacity(int count);
    btTransform ColliderTransform(const Collider& c) const;
    RigidBody* ResolveBody(GameObject& o) const;

    // The step.
    void Step(float step);
    void ApplyPending();
    void WriteBack();
    void DetectTriggers();
    void Deliver();

    // Shape tests.
    static bool Overlapping(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb);
    static bool Contains(const btConvexShape& shape, const btTransform& t, const btVector3& point);

    int Query(const btConvexShape& shape, const btTransform& t, LayerMask mask, QueryTriggers triggers,
                std::span<Collider*> out, std::vector<Collider*>* all);

    static ColliderLink& Link(const Collider& c) { return *c.link_; }
    static BodyLink& Link(const RigidBody& b) { return *b.link_; }
    static World* Of(Physics* p) { return p ? p->world_.get() : nullptr; }
};

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Rotation r) { return btQuaternion(r.x, r.y, r.z, r.w); }
inline Rotation FromBt(const btQuaternion& q) { return Rotation(q.w(), q.x(), q.y(), q.z()); }

}  // namespace phx::physics_detail
