#pragma once
// Inside the physics service (platform/physics/physics.h): the Bullet world and the records that tie
// components to Bullet objects. Included only by the physics sources; game code never sees Bullet.
//
// Guarantees: every Bullet collision object in the world carries, in its user pointer, the collider it
// stands for (null for a body with no solid collider of its own), and in its user indices the flags the
// pair filter reads (trigger, has a body, dynamic) and its body's id; the filter and the trigger pass
// read only those, never the components.
//
// Kinematic non-trigger colliders ("movers": a kinematic body's own collider, or a collider on a
// body's descendant) stay out of the sweep and prune: they need pairs only with triggers and with
// dynamic bodies, and a crowd of them shuffling every step would re-sort endpoints for pairs the
// filter throws away. They live in a flat list with their layer masks and, after every move, in a
// uniform grid over x and z rebuilt on demand (counting sort into a hashed cell table, allocation-free
// once warm). Triggers test the grid each step; queries and rays test it beside the broadphase. A
// mover near a dynamic body is put into the broadphase while it stays near, so Bullet sees the contact.
//
// The step reads records of its own, not the components: each entry keeps a sync item per Bullet
// object that follows its object (what the pose is made from), and each mover its pose, bounds and
// shape numbers in the mover list, walked in order. A mover's Bullet object is posed only while it is
// in the broadphase or a ray reads it.
//
// Data: ObjectEntry per object that has a collider or body in the world, found by slot index, from
// slabs; ColliderLink and BodyLink inside each component; flat sorted lists of trigger overlaps; the
// mover list and its grid; the list of trigger objects.

#include "platform/physics/physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace phx::physics_detail {

// Flags in btCollisionObject::getUserIndex().
enum ObjectFlags : int { kTrigger = 1, kHasBody = 2, kDynamic = 4, kMover = 8 };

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
    std::uint32_t serial = 0;  // creation order (construction)
    std::unique_ptr<btConvexInternalShape> shape;
    int shapeAxis = -1;  // capsule axis the shape was built for
    std::unique_ptr<btCollisionObject> own;
    btCollisionObject* co = nullptr;  // in Bullet (own, or the body's), or null
    RigidBody* body = nullptr;  // resolved at the last rebuild
    int mover = -1;  // index in World::movers while co is a mover
};

struct BodyLink {
    Physics* physics = nullptr;
    ObjectEntry* entry = nullptr;
    std::uint32_t id = 0;
    std::unique_ptr<btRigidBody> rigid;
    Collider* primary = nullptr;  // the solid collider whose shape the body uses
    bool inBullet = false;
    bool dynamic = false;  // in Bullet as a dynamic body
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

// What the sync of a moved object writes, one item per Bullet object that follows it: its colliders'
// own objects in serial order, then its body's. Copied from the components at the rebuild, so the
// step reads no collider, link or shape.
struct SyncItem {
    btCollisionObject* co = nullptr;
    Vec3 center{0.0f};  // the collider's, in the object's local space
    std::int32_t mover = -1;  // index in World::movers while co is a mover
    bool rigid = false;  // the body's own Bullet object
    bool atOrigin = false;  // a body without a solid collider: posed at the object's position
    bool dynamic = false;  // a dynamic body: its write-back state is in its BodyLink
};

struct ObjectEntry {
    // From slabs: the entries of a crowd's soldiers lie side by side in the order they joined.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    GameObject* object = nullptr;
    SlotId slot;
    bool dirty = false;
    int builtLayer = 0;
    GameObject* builtParent = nullptr;
    Vec3 builtScale{1.0f};
    // Sync items: the usual one inline (a soldier's body), the rest beyond.
    static constexpr int kInlineItems = 1;
    int itemCount = 0;
    std::array<SyncItem, kInlineItems> inlineItems{};
    std::vector<SyncItem> moreItems;
    SyncItem& Item(int k) {
        return k < kInlineItems ? inlineItems[static_cast<std::size_t>(k)]
                                : moreItems[static_cast<std::size_t>(k - kInlineItems)];
    }
    const SyncItem& Item(int k) const { return const_cast<ObjectEntry*>(this)->Item(k); }
    void AddItem(const SyncItem& item) {
        if (itemCount >= kInlineItems)
            moreItems.push_back(item);
        else
            inlineItems[static_cast<std::size_t>(itemCount)] = item;
        ++itemCount;
    }
    void ClearItems() {
        itemCount = 0;
        moreItems.clear();
    }
    std::vector<Collider*> colliders;  // in the world, in serial order
    RigidBody* body = nullptr;  // the body in the world on this object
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
    bool operator==(const TriggerOverlap& o) const {
        return triggerSerial == o.triggerSerial && otherSerial == o.otherSerial;
    }
};

// A kinematic non-trigger collider kept out of the sweep and prune, with what the step needs of it
// in one record: its pose, its bounds and how they follow from the pose (its shape's numbers), and
// what the grid walks and trigger tests read. While it is not promoted its Bullet object's pose is
// not kept up (nothing reads it): `pose` is.
struct Mover {
    // Read by the grid build and walks.
    btVector3 lo, hi;  // tight bounds at its last pose
    std::uint32_t seen = 0;  // query stamp: visited by the current grid walk
    std::uint32_t near = 0;  // step stamp: near a dynamic body at that step
    int group = 0, mask = 0;  // layer bit and the layers it meets
    int bodyId = 0;  // its body's id (Bullet user index 2)
    std::uint32_t serial = 0;  // its collider's
    bool promoted = false;  // in the broadphase, for contacts with dynamic bodies
    bool turns = true;  // its bounds turn with it (not a sphere)
    bool rigid = false;  // co is a body's rigid body (its interpolation pose is kept too)
    // Written by the sync.
    btTransform pose;
    btVector3 extents;  // half extents, margin included, before turning
    btCollisionObject* co = nullptr;
    Collider* collider = nullptr;
    // Cold: for shape tests and for keeping the sync item's index when movers are moved about.
    btConvexInternalShape* shape = nullptr;
    ObjectEntry* entry = nullptr;
    int item = -1;  // index of its sync item in entry, -1 when it has none yet

    // Its bounds at pose t, as its Bullet shape's getAabb gives them.
    void Bounds(const btTransform& t, btVector3& outLo, btVector3& outHi) const {
        btVector3 e = extents;
        if (turns) {
            const btMatrix3x3 a = t.getBasis().absolute();
            e = extents.dot3(a[0], a[1], a[2]);
        }
        outLo = t.getOrigin() - e;
        outHi = t.getOrigin() + e;
    }
    void Place(const btTransform& t) {
        pose = t;
        Bounds(t, lo, hi);
    }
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
    std::vector<RigidBody*> dynamicBodies;  // in Bullet as dynamic, join order
    std::vector<RigidBody*> pendingBodies;  // with forces or moves waiting for the step
    std::uint32_t nextSerial = 1;
    std::uint32_t nextBodyId = 1;
    int collidersInWorld = 0;
    int bodiesInWorld = 0;

    std::vector<Mover> movers;
    int promotedMovers = 0;
    bool gridDirty = true;
    std::uint32_t gridMask = 0;  // cell table size - 1
    std::vector<std::uint32_t> cellStart;  // per table cell, into cellItems; one past the end last
    std::vector<std::uint32_t> cellItems;  // mover indices by cell
    std::vector<std::uint32_t> bigMovers;  // spanning too many cells: tested by every walk
    struct MoverCells {
        std::int32_t x0, x1, z0, z1;  // the cells its bounds cover; none for a big one
    };
    std::vector<MoverCells> moverCells;  // BuildGrid's scratch, by mover index
    std::uint32_t walkStamp = 0;
    std::uint32_t stepStamp = 0;
    std::vector<btCollisionObject*> triggerObjects;  // in the broadphase

    std::vector<TriggerOverlap> previous, current;
    // Serials of colliders whose overlaps in `previous` are to be forgotten; taken out in one pass
    // before `previous` is next read, so switching off N colliders costs N log N, not N times the list.
    std::vector<std::uint32_t> purgedSerials;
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
    void FlushPurges();  // before any read of `previous`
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
    static bool IsMover(const btCollisionObject* co) { return (co->getUserIndex() & kMover) != 0; }
    void AddMover(btCollisionObject* co, int group, int mask);
    void RemoveMover(btCollisionObject* co);
    // Writes a mover's pose into its Bullet object (it joins the broadphase, or a ray needs it).
    static void WriteToBullet(const Mover& m);
    void BuildItems(ObjectEntry& e);  // after a rebuild
    // The per-step records agree with the components and Bullet (Physics::Validate).
    void Validate() const;
    void BuildGrid();
    // Calls f(Mover&) once for each mover whose tight bounds overlap [lo, hi].
    template <class F>
    void ForMovers(const btVector3& lo, const btVector3& hi, F&& f);
    void PromoteNearDynamics(float step);

    // The step.
    void Step(float step);
    void ApplyPending();
    void WriteBack();
    void DetectTriggers();
    void Deliver();

    // Shape tests.
    static bool Overlapping(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                            const btTransform& tb);
    static bool Contains(const btConvexShape& shape, const btTransform& t, const btVector3& point);

    int Query(const btConvexShape& shape, const btTransform& t, LayerMask mask, QueryTriggers triggers,
              std::span<Collider*> out, std::vector<Collider*>* all);

    static ColliderLink& Link(const Collider& c) { return *c.link_; }
    static BodyLink& Link(const RigidBody& b) { return *b.link_; }
    static World* Of(Physics* p) { return p ? p->world_.get() : nullptr; }
};

inline constexpr float kMoverCell = 2.0f;  // grid cell edge over x and z
inline constexpr std::int64_t kMaxWalkCells = 4096;

inline std::uint32_t CellHash(std::int64_t x, std::int64_t z) {
    return static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
}
inline std::int64_t CellOf(btScalar v) {
    if (!(v == v)) return 0;  // a broken pose still lands somewhere
    // floor() written out: the cast truncates toward zero, one less below it (the same whole number
    // for every float in range, without the library's rounding call).
    const btScalar c = std::clamp(v / kMoverCell, btScalar(-1e9), btScalar(1e9));
    const auto i = static_cast<std::int64_t>(c);
    return c < static_cast<btScalar>(i) ? i - 1 : i;
}

template <class F>
void World::ForMovers(const btVector3& lo, const btVector3& hi, F&& f) {
    if (movers.empty()) return;
    BuildGrid();
    ++walkStamp;
    auto visit = [&](std::uint32_t i) {
        Mover& m = movers[i];
        if (m.seen == walkStamp) return;
        m.seen = walkStamp;
        if (TestAabbAgainstAabb2(lo, hi, m.lo, m.hi)) f(m);
    };
    const std::int64_t x0 = CellOf(lo.x()), x1 = CellOf(hi.x()), z0 = CellOf(lo.z()), z1 = CellOf(hi.z());
    const std::int64_t cells = (x1 - x0 + 1) * (z1 - z0 + 1);
    if (cells > kMaxWalkCells || cells > static_cast<std::int64_t>(movers.size())) {
        // A wide box: every mover once is cheaper than every cell.
        for (std::uint32_t i = 0; i < movers.size(); ++i) visit(i);
        return;
    }
    for (std::uint32_t b : bigMovers) visit(b);
    for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t z = z0; z <= z1; ++z) {
            std::uint32_t c = CellHash(x, z) & gridMask;
            for (std::uint32_t k = cellStart[c]; k < cellStart[c + 1]; ++k) visit(cellItems[k]);
        }
}

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Rotation r) { return btQuaternion(r.x, r.y, r.z, r.w); }
inline Rotation FromBt(const btQuaternion& q) { return Rotation(q.w(), q.x(), q.y(), q.z()); }

}  // namespace phx::physics_detail
