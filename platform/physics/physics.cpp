// The physics service: the Bullet world, membership of colliders and bodies, the sync of moved
// objects, the step and the trigger entries. See platform/physics/physics.h for the plan.

#include "platform/physics/physics.h"

// Algorithm: one Bullet dynamics world with a 32-bit sweep-and-prune broadphase. Before each step and
// each query, the objects moved since the last sync are re-posed, only those. Static objects, triggers
// and kinematic objects in the broadphase carry loose bounds snapped to a grid, refreshed only when the
// shape leaves them, so small moves cost the broadphase nothing. Kinematic non-trigger colliders (a
// crowd's soldiers) stay out of the broadphase: they never meet each other or static colliders, so
// they sit in a uniform grid over x and z, rebuilt after they move, which every trigger, query and ray
// also tests; one that comes near a dynamic body joins the broadphase while it stays near, so Bullet
// resolves the contact. A broadphase filter keeps just the pairs that matter: solid pairs
// with a dynamic side (Bullet resolves their contacts) and trigger pairs with a body on one side
// (Bullet leaves those alone; after the step their shapes are tested with GJK). Trigger entries are
// the difference of two sorted lists of overlapping (trigger, collider) pairs, this step's and the
// previous one's; they are delivered once both lists are settled, so handlers may change anything.
// Queries take candidates from the broadphase and test real shapes; rays use Bullet's GJK cast.
//
// Data: each collider owns its Bullet shape and collision object, except the first solid collider on
// a body's own object, which shares the body's Bullet body. Colliders on descendants of a body's object
// belong to that body but follow their own objects (they never push dynamically). A table indexed by
// object slot finds a moved object's colliders and body. Structural changes (switching, kind, size,
// trigger flag, layer, layer table) mark the object for a rebuild of its Bullet objects before the next
// step or query; a rebuild keeps trigger overlaps. Nothing is allocated per step once warm. Adding or
// removing one collider costs time in proportion to the colliders in the broadphase (sweep and prune);
// a kinematic non-trigger collider costs constant time. Stats::broadphaseObjects leaves out kinematic
// non-trigger colliders that are not near a dynamic body.

#include "platform/core/assert.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/object_pool.h"
#include "platform/physics/physics_world.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace phx {
namespace physics_detail {

namespace {

constexpr float kWorldExtent = 10000.0f;  // the broadphase's bounds; objects beyond still work, less well
constexpr int kInitialCapacity = 4096;  // broadphase handles; doubled when full (a rebuild)
constexpr float kFriction = 0.6f;
constexpr float kLooseMargin = 0.1f;  // loose bounds of static and kinematic objects
constexpr float kLooseGrid = 0.25f;
constexpr float kPromoteMargin = 0.5f;  // movers this near a dynamic body join the broadphase

std::unique_ptr<btBroadphaseInterface> MakeBroadphase(int capacity, PairFilter& filter) {
    // Sweep and prune over fixed bounds, without Bullet's second tree for rays: our queries cull
    // by bounding box themselves, and the tree would cost an update per moved object per step.
    auto bp = std::make_unique<bt32BitAxisSweep3>(btVector3(-kWorldExtent, -kWorldExtent, -kWorldExtent),
                                                  btVector3(kWorldExtent, kWorldExtent, kWorldExtent),
                                                  static_cast<unsigned int>(capacity), nullptr, true);
    bp->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    return bp;
}

Vec3 Abs(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// A mover's half extents (margin included) and whether they turn, read from its shape as the shape's
// own getAabb reads them.
void SetExtents(Mover& m) {
    const btConvexInternalShape& s = *m.shape;
    switch (s.getShapeType()) {
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(s);
        btVector3 e(c.getRadius(), c.getRadius(), c.getRadius());
        e[c.getUpAxis()] = c.getRadius() + c.getHalfHeight();
        m.extents = e;
        m.turns = true;
        break;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const auto& b = static_cast<const btBoxShape&>(s);
        const btScalar margin = b.getMargin();
        m.extents = b.getHalfExtentsWithoutMargin() + btVector3(margin, margin, margin);
        m.turns = true;
        break;
    }
    default: {  // a sphere: its margin is its radius, whichever way it turns
        const btScalar margin = s.getMargin();
        m.extents = btVector3(margin, margin, margin);
        m.turns = false;
        break;
    }
    }
}

}  // namespace

void* ObjectEntry::operator new(std::size_t size) { return object_pool::Allocate(size, alignof(ObjectEntry)); }
void ObjectEntry::operator delete(void* p, std::size_t size) noexcept {
    object_pool::Free(p, size, alignof(ObjectEntry));
}

void SetBox(btBoxShape& box, const btVector3& halfExtents) {
    btScalar smallest = btMin(halfExtents.x(), btMin(halfExtents.y(), halfExtents.z()));
    btScalar margin = btMin(btScalar(0.04), smallest * btScalar(0.1));
    box.btConvexInternalShape::setMargin(margin);  // the base's: the box's own would keep the old extents
    box.setImplicitShapeDimensions(halfExtents - btVector3(margin, margin, margin));
}

CapsuleShape::CapsuleShape(int axis) : btCapsuleShape() {
    m_upAxis = axis;
    Set(0.5f, 0.5f);
}

void CapsuleShape::Set(float radius, float halfHeight) {
    btVector3 d(radius, radius, radius);
    d[m_upAxis] = halfHeight;
    m_implicitShapeDimensions = d;
    m_collisionMargin = radius;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a->getUserPointer() || !b->getUserPointer()) return false;  // a body with no solid collider
    int fa = a->getUserIndex(), fb = b->getUserIndex();
    if (!((fa | fb) & kHasBody)) return false;  // static with static
    if ((fa & kHasBody) && (fb & kHasBody) && a->getUserIndex2() == b->getUserIndex2()) return false;  // one body
    if ((fa | fb) & kTrigger) return true;
    return ((fa | fb) & kDynamic) != 0;  // kinematic and static solids do not touch each other
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if ((a->getUserIndex() | b->getUserIndex()) & kTrigger) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

World::World(Engine& e, Physics& o) : engine(e), owner(o) {
    broadphaseCapacity = kInitialCapacity;
    broadphase = MakeBroadphase(broadphaseCapacity, filter);
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, broadphase.get(), &solver, &configuration);
    dynamics->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Bullet re-poses only awake objects; ours that are static or kinematic sleep and we update them.
    dynamics->setForceUpdateAllAabbs(false);
    for (int i = 0; i < 32; ++i) layerMasks[static_cast<std::size_t>(i)] = LayerTable::CollisionMask(i);
    // A crowd walking into trigger volumes adds overlaps step by step; room up front keeps the step
    // from growing these lists while it runs.
    current.reserve(kInitialCapacity);
    previous.reserve(kInitialCapacity);
    purgedSerials.reserve(kInitialCapacity);
    entriesOut.reserve(kInitialCapacity);
    found.reserve(kInitialCapacity);
}

World::~World() {
    for (auto& e : entries) {
        if (!e) continue;
        TakeOut(*e);
        for (Collider* c : e->colliders) {
            ColliderLink& L = Link(*c);
            L.physics = nullptr;
            L.entry = nullptr;
            L.body = nullptr;
        }
        if (e->body) {
            BodyLink& B = Link(*e->body);
            B.physics = nullptr;
            B.entry = nullptr;
            B.primary = nullptr;
        }
    }
    entries.clear();
}

// ---------------------------------------------------------------------------------------------
// Membership

ObjectEntry* World::Find(const GameObject& o) const {
    std::uint32_t i = o.slot().index;
    if (i >= entries.size()) return nullptr;
    ObjectEntry* e = entries[i].get();
    return e && e->object == &o ? e : nullptr;
}

ObjectEntry& World::Ensure(GameObject& o) {
    if (ObjectEntry* e = Find(o)) return *e;
    std::uint32_t i = o.slot().index;
    if (i >= entries.size()) entries.resize(i + 1);
    entries[i] = std::make_unique<ObjectEntry>();
    ObjectEntry& e = *entries[i];
    e.object = &o;
    e.slot = o.slot();
    o.SetTransformListener(true);
    return e;
}

void World::FreeEntry(ObjectEntry& e) {
    std::erase(dirty, &e);
    e.object->SetTransformListener(false);  // nothing here to keep in step any more
    std::uint32_t i = e.slot.index;
    if (i < entries.size() && entries[i].get() == &e) entries[i].reset();
}

void World::MarkDirty(ObjectEntry& e) {
    if (e.dirty) return;
    e.dirty = true;
    dirty.push_back(&e);
}

void World::MarkSubtreeDirty(GameObject& o) {
    if (ObjectEntry* e = Find(o)) MarkDirty(*e);
    for (GameObject* child : o.children())
        if (child) MarkSubtreeDirty(*child);
}

void World::MarkDirty(Collider& c) {
    if (ColliderLink& L = Link(c); L.entry) MarkDirty(*L.entry);
}

void World::MarkDirty(RigidBody& b) {
    if (BodyLink& B = Link(b); B.entry) MarkDirty(*B.entry);
}

void World::Pending(RigidBody& b) {
    BodyLink& B = Link(b);
    if (B.inPending) return;
    B.inPending = true;
    pendingBodies.push_back(&b);
}

void World::Join(Collider& c) {
    ColliderLink& L = Link(c);
    if (L.physics) return;
    ObjectEntry& e = Ensure(c.gameObject());
    L.physics = &owner;
    L.entry = &e;
    auto at = std::lower_bound(e.colliders.begin(), e.colliders.end(), &c,
                               [](const Collider* a, const Collider* b) { return Link(*a).serial < Link(*b).serial; });
    e.colliders.insert(at, &c);
    ++collidersInWorld;
    MarkDirty(e);
}

void World::Purge(const Collider& c) {
    // By serial: the collider may be freed, and another made at its address, before the flush.
    purgedSerials.push_back(Link(c).serial);
}

void World::FlushPurges() {
    if (purgedSerials.empty()) return;
    std::sort(purgedSerials.begin(), purgedSerials.end());
    auto purged = [&](std::uint32_t serial) {
        return std::binary_search(purgedSerials.begin(), purgedSerials.end(), serial);
    };
    std::erase_if(previous, [&](const TriggerOverlap& o) { return purged(o.triggerSerial) || purged(o.otherSerial); });
    purgedSerials.clear();
}

void World::Leave(Collider& c) {
    ColliderLink& L = Link(c);
    if (!L.physics) return;
    ObjectEntry& e = *L.entry;
    Purge(c);
    TakeOut(e);  // the others come back at the rebuild
    std::erase(e.colliders, &c);
    if (e.body && Link(*e.body).primary == &c) Link(*e.body).primary = nullptr;
    L.physics = nullptr;
    L.entry = nullptr;
    L.body = nullptr;
    --collidersInWorld;
    if (e.colliders.empty() && !e.body)
        FreeEntry(e);
    else
        MarkDirty(e);
}

void World::Join(RigidBody& b) {
    BodyLink& B = Link(b);
    if (B.physics) return;
    GameObject& o = b.gameObject();
    ObjectEntry& e = Ensure(o);
    if (e.body) {
        log::Warning("object '" + o.name() + "' has a second rigid body; it is ignored");
        if (e.colliders.empty()) FreeEntry(e);
        return;
    }
    if (!B.rigid) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &emptyShape);
        B.rigid = std::make_unique<btRigidBody>(info);
    }
    if (!B.id) B.id = nextBodyId++;
    B.physics = &owner;
    B.entry = &e;
    e.body = &b;
    ++bodiesInWorld;
    MarkSubtreeDirty(o);  // colliders here and below now belong to this body
}

void World::DropFromLists(RigidBody& b) {
    std::erase(dynamicBodies, &b);
    std::erase(pendingBodies, &b);
    BodyLink& B = Link(b);
    B.inPending = false;
    B.pendingForce = false;
    B.movePending = B.hasMovePosition = B.hasMoveRotation = false;
    B.force = B.torque = B.impulse = B.torqueImpulse = btVector3(0, 0, 0);
}

void World::Leave(RigidBody& b) {
    BodyLink& B = Link(b);
    if (!B.physics) return;
    ObjectEntry& e = *B.entry;
    TakeOut(e);
    DropFromLists(b);
    e.body = nullptr;
    B.primary = nullptr;
    B.physics = nullptr;
    B.entry = nullptr;
    B.written = false;
    --bodiesInWorld;
    GameObject* o = e.object;
    if (e.colliders.empty()) FreeEntry(e);
    MarkSubtreeDirty(*o);
}

// ---------------------------------------------------------------------------------------------
// Bullet upkeep

RigidBody* World::ResolveBody(GameObject& o) const {
    for (GameObject* p = &o; p; p = p->parent())
        if (ObjectEntry* e = Find(*p); e && e->body) return e->body;
    return nullptr;
}

btTransform World::ColliderTransform(const Collider& c) const {
    const GameObject& o = c.gameObject();
    Rotation r = glm::normalize(o.rotation());
    return btTransform(ToBt(r), ToBt(o.TransformPoint(c.center)));
}

void World::AddObject(btCollisionObject* co, int layer, bool dynamicBody) {
    int group = static_cast<int>(LayerBit(layer));
    int mask = static_cast<int>(layerMasks[static_cast<std::size_t>(layer) & 31u]);
    if (IsMover(co)) {
        AddMover(co, group, mask);
        return;
    }
    EnsureCapacity(broadphaseCount + 1);
    if (co->getUserIndex() & kTrigger) triggerObjects.push_back(co);
    if (dynamicBody)
        dynamics->addRigidBody(static_cast<btRigidBody*>(co), group, mask);
    else
        dynamics->addCollisionObject(co, group, mask);
    // Sweep and prune keeps a new proxy's bounds only in its edges; queries read the proxy's copy,
    // which only a bounds update fills in.
    UpdateBounds(co, true);
    ++broadphaseCount;
}

void World::UpdateBounds(btCollisionObject* co, bool force) {
    if (IsMover(co)) {
        // Its tight bounds are taken here, where its pose was just written, not by a later pass over
        // every mover's Bullet object.
        gridDirty = true;
        const Collider* c = static_cast<const Collider*>(co->getUserPointer());
        Mover& m = movers[static_cast<std::size_t>(Link(*c).mover)];
        m.Place(co->getWorldTransform());
        if (!m.promoted) return;  // the grid is all it has
    }
    if (co->getUserIndex() & kDynamic) {
        dynamics->updateSingleAabb(co);  // Bullet poses these and keeps their bounds tight
        return;
    }
    // Static and kinematic objects get loose bounds, snapped outward to a grid, and keep them while
    // their shape stays inside: small moves then touch the broadphase not at all, and neighbours
    // that stand in a row share edge values, which sweep and prune never needs to swap.
    btVector3 lo, hi;
    co->getCollisionShape()->getAabb(co->getWorldTransform(), lo, hi);
    btBroadphaseProxy* p = co->getBroadphaseHandle();
    if (!force && p->m_aabbMin.x() <= lo.x() && p->m_aabbMin.y() <= lo.y() && p->m_aabbMin.z() <= lo.z() &&
        hi.x() <= p->m_aabbMax.x() && hi.y() <= p->m_aabbMax.y() && hi.z() <= p->m_aabbMax.z())
        return;
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::floor((lo[i] - kLooseMargin) / kLooseGrid) * kLooseGrid;
        hi[i] = std::ceil((hi[i] + kLooseMargin) / kLooseGrid) * kLooseGrid;
    }
    broadphase->setAabb(p, lo, hi, &dispatcher);
}

void World::RemoveObject(btCollisionObject* co, bool dynamicBody) {
    if (IsMover(co)) {
        RemoveMover(co);
        return;
    }
    if (co->getUserIndex() & kTrigger) std::erase(triggerObjects, co);
    if (dynamicBody)
        dynamics->removeRigidBody(static_cast<btRigidBody*>(co));
    else
        dynamics->removeCollisionObject(co);
    --broadphaseCount;
}

void World::AddMover(btCollisionObject* co, int group, int mask) {
    auto* c = static_cast<Collider*>(co->getUserPointer());
    ColliderLink& L = Link(*c);
    L.mover = static_cast<int>(movers.size());
    Mover m;
    m.co = co;
    m.collider = c;
    m.group = group;
    m.mask = mask;
    m.bodyId = co->getUserIndex2();
    m.serial = L.serial;
    m.rigid = co->getInternalType() == btCollisionObject::CO_RIGID_BODY;
    m.shape = L.shape.get();
    SetExtents(m);
    m.Place(co->getWorldTransform());
    movers.push_back(m);
    gridDirty = true;
}

void World::WriteToBullet(const Mover& m) {
    m.co->setWorldTransform(m.pose);
    if (m.rigid) static_cast<btRigidBody*>(m.co)->setInterpolationWorldTransform(m.pose);
}

void World::RemoveMover(btCollisionObject* co) {
    auto* c = static_cast<Collider*>(co->getUserPointer());
    ColliderLink& L = Link(*c);
    const std::size_t i = static_cast<std::size_t>(L.mover);
    if (movers[i].promoted) {
        dynamics->removeCollisionObject(co);
        --broadphaseCount;
        --promotedMovers;
    }
    movers[i] = movers.back();
    const Mover& moved = movers[i];
    Link(*moved.collider).mover = static_cast<int>(i);
    if (moved.entry && moved.item >= 0) moved.entry->Item(moved.item).mover = static_cast<int>(i);
    movers.pop_back();
    L.mover = -1;
    gridDirty = true;
}

void World::BuildGrid() {
    if (!gridDirty) return;
    gridDirty = false;
    std::size_t size = 16;
    while (size < 2 * movers.size()) size *= 2;
    gridMask = static_cast<std::uint32_t>(size - 1);
    cellStart.assign(size + 1, 0u);
    bigMovers.clear();
    constexpr std::int64_t kMaxCells = 16;  // more than this and a mover is tested by every walk
    // Counting sort: counts per cell, running ends, then each item placed by stepping its cell's end
    // back, which leaves every cell's start behind. Each mover's cells are worked out once, in the
    // counting pass.
    moverCells.resize(movers.size());
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < movers.size(); ++i) {
        const Mover& m = movers[i];  // bounds as its last pose gave them (AddMover, UpdateBounds, Sync)
        MoverCells& cells = moverCells[i];
        const std::int64_t x0 = CellOf(m.lo.x()), x1 = CellOf(m.hi.x()), z0 = CellOf(m.lo.z()), z1 = CellOf(m.hi.z());
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCells) {
            bigMovers.push_back(i);
            cells = MoverCells{0, -1, 0, -1};  // in no cell
            continue;
        }
        cells = MoverCells{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x1), static_cast<std::int32_t>(z0),
                           static_cast<std::int32_t>(z1)};
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t z = z0; z <= z1; ++z) {
                ++cellStart[CellHash(x, z) & gridMask];
                ++total;
            }
    }
    for (std::size_t c = 1; c < size; ++c) cellStart[c] += cellStart[c - 1];
    cellStart[size] = total;
    cellItems.resize(total);
    for (std::uint32_t i = 0; i < movers.size(); ++i) {
        const MoverCells& cells = moverCells[i];
        for (std::int64_t x = cells.x0; x <= cells.x1; ++x)
            for (std::int64_t z = cells.z0; z <= cells.z1; ++z) cellItems[--cellStart[CellHash(x, z) & gridMask]] = i;
    }
}

void World::PromoteNearDynamics(float step) {
    if (movers.empty() || (dynamicBodies.empty() && promotedMovers == 0)) return;
    ++stepStamp;
    for (RigidBody* b : dynamicBodies) {
        btRigidBody& rb = *Link(*b).rigid;
        btVector3 lo, hi;
        rb.getCollisionShape()->getAabb(rb.getWorldTransform(), lo, hi);
        // Room for this step's travel and some more, so a mover is in before the contact begins and
        // does not flicker in and out at the edge.
        btScalar reach = 2.0f * rb.getLinearVelocity().length() * step + kPromoteMargin;
        btVector3 r(reach, reach, reach);
        lo -= r;
        hi += r;
        const int id = rb.getUserIndex2();
        ForMovers(lo, hi, [&](Mover& m) {
            if (m.bodyId == id) return;  // its own part: never a pair
            m.near = stepStamp;
            if (m.promoted) return;
            m.promoted = true;
            ++promotedMovers;
            EnsureCapacity(broadphaseCount + 1);
            WriteToBullet(m);  // kept in Bullet only while it is in the broadphase
            dynamics->addCollisionObject(m.co, m.group, m.mask);
            ++broadphaseCount;
            UpdateBounds(m.co, true);
        });
    }
    if (promotedMovers == 0) return;
    for (Mover& m : movers) {
        if (!m.promoted || m.near == stepStamp) continue;
        dynamics->removeCollisionObject(m.co);
        --broadphaseCount;
        --promotedMovers;
        m.promoted = false;
    }
}

void World::EnsureCapacity(int count) {
    if (count <= broadphaseCapacity) return;
    int capacity = broadphaseCapacity;
    while (capacity < count) capacity *= 2;
    // Sweep and prune has a fixed number of handles: move everything into a bigger one.
    struct Saved {
        btCollisionObject* co;
        int group, mask;
        bool dynamicBody;
    };
    std::vector<Saved> saved;
    btCollisionObjectArray& all = dynamics->getCollisionObjectArray();
    saved.reserve(static_cast<std::size_t>(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        btCollisionObject* co = all[i];
        btBroadphaseProxy* h = co->getBroadphaseHandle();
        saved.push_back(
            {co, h->m_collisionFilterGroup, h->m_collisionFilterMask, (co->getUserIndex() & kDynamic) != 0});
    }
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->dynamicBody)
            dynamics->removeRigidBody(static_cast<btRigidBody*>(it->co));
        else
            dynamics->removeCollisionObject(it->co);
    }
    auto next = MakeBroadphase(capacity, filter);
    dynamics->setBroadphase(next.get());
    broadphase = std::move(next);
    broadphaseCapacity = capacity;
    for (const Saved& s : saved) {
        if (s.dynamicBody)
            dynamics->addRigidBody(static_cast<btRigidBody*>(s.co), s.group, s.mask);
        else
            dynamics->addCollisionObject(s.co, s.group, s.mask);
        UpdateBounds(s.co, true);
    }
}

void World::TakeOut(ObjectEntry& e) {
    btRigidBody* rigid = e.body ? Link(*e.body).rigid.get() : nullptr;
    for (Collider* c : e.colliders) {
        ColliderLink& L = Link(*c);
        if (L.co && L.co != rigid) RemoveObject(L.co, false);
        L.co = nullptr;
    }
    if (e.body) {
        BodyLink& B = Link(*e.body);
        if (B.inBullet) {
            RemoveObject(rigid, B.dynamic);
            if (B.dynamic) std::erase(dynamicBodies, e.body);
        }
        B.inBullet = false;
        B.dynamic = false;
    }
    e.ClearItems();
}

void World::UpdateShape(Collider& c, const Vec3& scale) {
    ColliderLink& L = Link(c);
    switch (c.kind()) {
    case Collider::Kind::Box: {
        if (!L.shape) L.shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        Vec3 h = Abs(static_cast<BoxCollider&>(c).size) * scale * 0.5f;
        SetBox(static_cast<btBoxShape&>(*L.shape), ToBt(h));
        break;
    }
    case Collider::Kind::Sphere: {
        if (!L.shape) L.shape = std::make_unique<btSphereShape>(0.5f);
        float s = std::max(scale.x, std::max(scale.y, scale.z));
        static_cast<btSphereShape&>(*L.shape).setUnscaledRadius(std::fabs(static_cast<SphereCollider&>(c).radius) * s);
        break;
    }
    case Collider::Kind::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        int axis = std::clamp(cap.direction, 0, 2);
        if (!L.shape || L.shapeAxis != axis) {
            L.shape = std::make_unique<CapsuleShape>(axis);
            L.shapeAxis = axis;
        }
        float side = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        float r = std::fabs(cap.radius) * side;
        float h = std::fabs(cap.height) * scale[axis];
        static_cast<CapsuleShape&>(*L.shape).Set(r, std::max(0.0f, 0.5f * h - r));
        break;
    }
    }
}

void World::ConfigureBody(RigidBody& b) {
    BodyLink& B = Link(b);
    btRigidBody& rb = *B.rigid;
    btCollisionShape* shape = B.primary ? static_cast<btCollisionShape*>(Link(*B.primary).shape.get()) : &emptyShape;
    rb.setCollisionShape(shape);
    GameObject& o = b.gameObject();
    btTransform t =
        B.primary ? ColliderTransform(*B.primary) : btTransform(ToBt(glm::normalize(o.rotation())), ToBt(o.position()));
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    rb.setFriction(kFriction);
    rb.setRestitution(0.0f);
    B.written = false;
    int flags =
        rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.isKinematic) {
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.clearForces();
        rb.forceActivationState(ISLAND_SLEEPING);  // we pose it; Bullet need not look at it
    } else {
        btScalar m = std::max(b.mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (B.primary)
            shape->calculateLocalInertia(m, inertia);
        else
            inertia.setValue(0.1f * m, 0.1f * m, 0.1f * m);  // a ball of radius 0.5
        rb.setMassProps(m, inertia);
        rb.setCollisionFlags(flags);
        rb.updateInertiaTensor();
        rb.setLinearFactor(btVector3(1, 1, 1));
        rb.setAngularFactor(btVector3(b.freezeRotationX ? 0.0f : 1.0f, b.freezeRotationY ? 0.0f : 1.0f,
                                      b.freezeRotationZ ? 0.0f : 1.0f));
        rb.setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
        if (b.useGravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(dynamics->getGravity());
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
        rb.forceActivationState(DISABLE_DEACTIVATION);
    }
}

void World::Rebuild(ObjectEntry& e) {
    e.dirty = false;
    TakeOut(e);
    GameObject& o = *e.object;
    e.builtParent = o.parent();
    e.builtLayer = o.layer() & 31;
    e.builtScale = Abs(o.lossyScale());

    RigidBody* body = ResolveBody(o);
    RigidBody* own = e.body;
    Collider* primary = nullptr;
    if (own)
        for (Collider* c : e.colliders)
            if (!c->isTrigger) {
                primary = c;
                break;
            }
    for (Collider* c : e.colliders) {
        UpdateShape(*c, e.builtScale);
        Link(*c).body = body;
    }
    const int bodyId = body ? static_cast<int>(Link(*body).id) : 0;
    btRigidBody* rigid = nullptr;
    if (own) {
        BodyLink& B = Link(*own);
        B.primary = primary;
        ConfigureBody(*own);
        rigid = B.rigid.get();
        rigid->setUserPointer(primary);
        rigid->setUserIndex(kHasBody | (own->isKinematic ? kMover : kDynamic));
        rigid->setUserIndex2(bodyId);
    }
    for (Collider* c : e.colliders) {
        ColliderLink& L = Link(*c);
        if (c == primary) {
            L.co = rigid;
            continue;
        }
        if (!L.own) L.own = std::make_unique<btCollisionObject>();
        btCollisionObject& co = *L.own;
        co.setCollisionShape(L.shape.get());
        co.setWorldTransform(ColliderTransform(*c));
        int cf = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c->isTrigger) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        co.setCollisionFlags(cf);
        co.setFriction(kFriction);
        co.forceActivationState(ISLAND_SLEEPING);
        co.setUserPointer(c);
        co.setUserIndex(c->isTrigger ? (kTrigger | (body ? kHasBody : 0)) : (body ? kHasBody | kMover : 0));
        co.setUserIndex2(bodyId);
        L.co = &co;
        AddObject(&co, e.builtLayer, false);
    }
    if (own) {
        BodyLink& B = Link(*own);
        if (!own->isKinematic) {
            AddObject(rigid, e.builtLayer, true);
            B.inBullet = true;
            B.dynamic = true;
            dynamicBodies.push_back(own);
        } else if (primary) {
            AddObject(rigid, e.builtLayer, false);
            B.inBullet = true;
        }
    }
    BuildItems(e);
}

void World::BuildItems(ObjectEntry& e) {
    e.ClearItems();
    BodyLink* B = e.body ? &Link(*e.body) : nullptr;
    auto add = [&](SyncItem item, const Collider* c) {
        if (IsMover(item.co)) {
            item.mover = Link(*c).mover;
            Mover& m = movers[static_cast<std::size_t>(item.mover)];
            m.entry = &e;
            m.item = e.itemCount;
        }
        e.AddItem(item);
    };
    for (Collider* c : e.colliders) {
        ColliderLink& L = Link(*c);
        if (!L.co || (B && c == B->primary)) continue;
        SyncItem item;
        item.co = L.co;
        item.center = c->center;
        add(item, c);
    }
    if (B && B->inBullet) {
        SyncItem item;
        item.co = B->rigid.get();
        item.rigid = true;
        item.atOrigin = !B->primary;
        item.dynamic = B->dynamic;
        if (B->primary) item.center = B->primary->center;
        add(item, B->primary);  // a kinematic body is in Bullet only with a primary collider
    }
}

void World::Sync(ObjectEntry& e) {
    GameObject& o = *e.object;
    if (o.parent() != e.builtParent) {
        MarkSubtreeDirty(o);  // the body of this subtree may have changed
        return;
    }
    if ((o.layer() & 31) != e.builtLayer || Abs(o.lossyScale()) != e.builtScale) {
        MarkDirty(e);
        return;
    }
    // The records the rebuild left, not the components: colliders' own objects, then the body's.
    for (int k = 0; k < e.itemCount; ++k) {
        const SyncItem& item = e.Item(k);
        if (item.dynamic) {
            // Our own write-back comes back as a move; the body is already there.
            const BodyLink& B = Link(*e.body);
            if (B.written && o.transformVersion() == B.writtenVersion) continue;
        }
        const btTransform t(ToBt(glm::normalize(o.rotation())),
                            ToBt(item.atOrigin ? o.position() : o.TransformPoint(item.center)));
        if (item.mover >= 0) {
            Mover& m = movers[static_cast<std::size_t>(item.mover)];
            m.Place(t);
            gridDirty = true;
            if (!m.promoted) continue;  // its Bullet object waits until something reads it
        }
        item.co->setWorldTransform(t);
        if (item.rigid) static_cast<btRigidBody*>(item.co)->setInterpolationWorldTransform(t);
        UpdateBounds(item.co, false);
        if (item.rigid) Link(*e.body).written = false;
    }
}

void World::Prepare() {
    // Each object synced as it is taken, its pose just worked out; the entry of the one ahead asked for.
    engine.TakeMovedObjects([&](GameObject& o, const GameObject* next) {
        if (next && next->slot().index < entries.size()) detail::Prefetch(entries[next->slot().index].get());
        ObjectEntry* e = Find(o);
        if (e && !e->dirty) Sync(*e);
    });
    if (refreshAll) {
        refreshAll = false;
        for (auto& e : entries)
            if (e) MarkDirty(*e);
    }
    for (std::size_t i = 0; i < dirty.size(); ++i) Rebuild(*dirty[i]);
    dirty.clear();
}

// ---------------------------------------------------------------------------------------------
// The step

void World::ApplyPending() {
    for (RigidBody* b : pendingBodies) {
        BodyLink& B = Link(*b);
        if (B.pendingForce && B.dynamic) {
            btRigidBody& rb = *B.rigid;
            rb.applyCentralForce(B.force);
            rb.applyTorque(B.torque);
            rb.applyCentralImpulse(B.impulse);
            rb.applyTorqueImpulse(B.torqueImpulse);
        }
        B.force = B.torque = B.impulse = B.torqueImpulse = btVector3(0, 0, 0);
        B.pendingForce = false;
        B.inPending = false;
    }
    pendingBodies.clear();
}

void World::WriteBack() {
    for (RigidBody* b : dynamicBodies) {
        BodyLink& B = Link(*b);
        const btTransform& t = B.rigid->getWorldTransform();
        if (B.written && t == B.lastWritten) continue;  // at rest: nothing moved
        GameObject& o = b->gameObject();
        Rotation r = FromBt(t.getRotation());
        Vec3 p = FromBt(t.getOrigin());
        if (B.primary) p -= r * (o.lossyScale() * B.primary->center);
        o.SetPose(p, r);
        B.writtenVersion = o.transformVersion();
        B.written = true;
        B.lastWritten = t;
        dynamics->updateSingleAabb(B.rigid.get());  // trigger tests below need the new bounds
    }
}

bool World::Overlapping(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    // GJK on the shapes' cores (boxes shrunk by their margin, spheres as points, capsules as
    // segments); the shapes overlap when the cores come closer than the two margins.
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.length2() < btScalar(1e-12)) guess.setValue(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, r)) return true;  // the cores intersect or touch
    return r.distance < a.getMargin() + b.getMargin();
}

bool World::Contains(const btConvexShape& shape, const btTransform& t, const btVector3& point) {
    btSphereShape dot(0.0f);
    btTransform at(btQuaternion::getIdentity(), point);
    btVector3 guess = t.getOrigin() - point;
    if (guess.length2() < btScalar(1e-12)) guess.setValue(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(&dot, at, &shape, t, guess, r)) return true;
    return r.distance < shape.getMargin();
}

void World::DetectTriggers() {
    FlushPurges();
    current.clear();
    btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& p = pairs[i];
        auto* a = static_cast<const btCollisionObject*>(p.m_pProxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p.m_pProxy1->m_clientObject);
        int fa = a->getUserIndex(), fb = b->getUserIndex();
        if (!((fa | fb) & kTrigger) || ((fa | fb) & kMover)) continue;  // movers: from the grid below
        auto* ca = static_cast<Collider*>(a->getUserPointer());
        auto* cb = static_cast<Collider*>(b->getUserPointer());
        if (!ca || !cb) continue;
        ColliderLink& La = Link(*ca);
        ColliderLink& Lb = Link(*cb);
        // Broadphase bounds are loose; tight ones settle most pairs before GJK is asked.
        btVector3 loA, hiA, loB, hiB;
        La.shape->getAabb(a->getWorldTransform(), loA, hiA);
        Lb.shape->getAabb(b->getWorldTransform(), loB, hiB);
        if (!TestAabbAgainstAabb2(loA, hiA, loB, hiB)) continue;
        if (!Overlapping(*La.shape, a->getWorldTransform(), *Lb.shape, b->getWorldTransform())) continue;
        if (fa & kTrigger) current.push_back({La.serial, Lb.serial, ca, cb});
        if (fb & kTrigger) current.push_back({Lb.serial, La.serial, cb, ca});
    }
    for (btCollisionObject* t : triggerObjects) {
        auto* ct = static_cast<Collider*>(t->getUserPointer());
        if (!ct) continue;
        const ColliderLink& Lt = Link(*ct);
        const btBroadphaseProxy* h = t->getBroadphaseHandle();
        const int group = h->m_collisionFilterGroup, mask = h->m_collisionFilterMask;
        const bool hasBody = (t->getUserIndex() & kHasBody) != 0;
        const int id = t->getUserIndex2();
        btVector3 lo, hi;
        Lt.shape->getAabb(t->getWorldTransform(), lo, hi);
        ForMovers(lo, hi, [&](Mover& m) {
            if (!(group & m.mask) || !(m.group & mask)) return;
            if (hasBody && m.bodyId == id) return;  // one body
            if (!Overlapping(*Lt.shape, t->getWorldTransform(), *m.shape, m.pose)) return;
            current.push_back({Lt.serial, m.serial, ct, m.collider});
        });
    }
    std::sort(current.begin(), current.end());

    entriesOut.clear();
    std::size_t i = 0;
    for (const TriggerOverlap& now : current) {
        while (i < previous.size() && previous[i] < now) ++i;
        if (i < previous.size() && previous[i] == now) continue;
        entriesOut.push_back({Ref<Collider>(now.trigger), Ref<Collider>(now.other)});
    }
    previous.swap(current);
}

void World::Deliver() {
    for (std::size_t i = 0; i < entriesOut.size(); ++i) {
        Collider* trigger = entriesOut[i].trigger.get();
        Collider* other = entriesOut[i].other.get();
        if (!trigger || !other || !Link(*trigger).physics || !Link(*other).physics) continue;
        GameObject& o = trigger->gameObject();
        for (std::size_t k = 0; k < o.components().size(); ++k) {
            Component* c = o.components()[k];
            if (!c) continue;
            try {
                c->OnTriggerEnter(*other);
            } catch (const std::exception& ex) {
                log::Error(std::string("OnTriggerEnter of ") + std::string(c->TypeName()) + " on '" + o.name() +
                           "' failed: " + ex.what());
            } catch (...) {
                log::Error(std::string("OnTriggerEnter of ") + std::string(c->TypeName()) + " on '" + o.name() +
                           "' failed");
            }
        }
    }
    entriesOut.clear();
}

void World::Step(float step) {
    // Moves asked for since the last step place their objects first, so the sync below sees them.
    for (RigidBody* b : pendingBodies) {
        BodyLink& B = Link(*b);
        if (!B.movePending) continue;
        GameObject& o = b->gameObject();
        if (B.hasMovePosition && B.hasMoveRotation)
            o.SetPose(B.movePosition, B.moveRotation);
        else if (B.hasMovePosition)
            o.SetPosition(B.movePosition);
        else if (B.hasMoveRotation)
            o.SetRotation(B.moveRotation);
        B.movePending = B.hasMovePosition = B.hasMoveRotation = false;
    }
    Prepare();
    PromoteNearDynamics(step);
    ApplyPending();
    dynamics->stepSimulation(step, 0, step);
    WriteBack();
    Prepare();
    DetectTriggers();
    Deliver();
}

}  // namespace physics_detail

// ---------------------------------------------------------------------------------------------
// The service

using physics_detail::World;

Physics::Physics(Engine& engine) : world_(std::make_unique<World>(engine, *this)) {}
Physics::~Physics() = default;

Physics& Physics::Of(Engine& engine) {
    Physics* p = engine.system<Physics>();
    if (!p) throw std::logic_error("this engine has no physics service");
    return *p;
}

void Physics::FixedStep(float step) { world_->Step(step); }

void Physics::Validate() const { world_->Validate(); }

namespace physics_detail {

void World::Validate() const {
    constexpr const char* kMovers = "physics movers";
    for (std::size_t i = 0; i < movers.size(); ++i) {
        const Mover& m = movers[i];
        const int at = static_cast<int>(i);
        PHX_CHECK(m.collider && Link(*m.collider).mover == at && Link(*m.collider).co == m.co, kMovers,
                  "a mover that its collider does not name");
        PHX_CHECK(m.shape == Link(*m.collider).shape.get() && m.co->getCollisionShape() == m.shape, kMovers,
                  "a mover whose shape is not its collider's");
        PHX_CHECK(m.bodyId == m.co->getUserIndex2() && m.serial == Link(*m.collider).serial, kMovers,
                  "a mover whose body or serial is not its collider's");
        btVector3 lo, hi;
        m.shape->getAabb(m.pose, lo, hi);
        PHX_CHECK(lo == m.lo && hi == m.hi, kMovers, "bounds that its shape does not give at its pose");
        PHX_CHECK(!m.promoted || m.co->getWorldTransform() == m.pose, kMovers,
                  "a promoted mover whose Bullet pose is not its own");
        PHX_CHECK(m.entry && m.item >= 0 && m.item < m.entry->itemCount && m.entry->Item(m.item).mover == at &&
                      m.entry->Item(m.item).co == m.co,
                  kMovers, "a mover that no sync item names");
    }
    constexpr const char* kItems = "physics sync items";
    for (const auto& e : entries) {
        if (!e || e->dirty) continue;  // a dirty entry's records are rebuilt before they are read
        int k = 0;
        for (const Collider* c : e->colliders) {
            const ColliderLink& L = Link(*c);
            if (!L.co || (e->body && c == Link(*e->body).primary)) continue;
            PHX_CHECK(k < e->itemCount, kItems, "a collider in Bullet without its item");
            const SyncItem& item = e->Item(k++);
            PHX_CHECK(item.co == L.co && item.center == c->center && !item.rigid, kItems,
                      "an item that is not its collider's");
            PHX_CHECK(item.mover == L.mover, kItems, "an item whose mover is not its collider's");
        }
        if (e->body && Link(*e->body).inBullet) {
            const BodyLink& B = Link(*e->body);
            PHX_CHECK(k < e->itemCount, kItems, "a body in Bullet without its item");
            const SyncItem& item = e->Item(k++);
            PHX_CHECK(item.co == B.rigid.get() && item.rigid && item.dynamic == B.dynamic &&
                          item.atOrigin == !B.primary && (!B.primary || item.center == B.primary->center),
                      kItems, "an item that is not its body's");
            PHX_CHECK(item.mover == (B.primary && IsMover(item.co) ? Link(*B.primary).mover : -1), kItems,
                      "an item whose mover is not its body's");
        }
        PHX_CHECK(k == e->itemCount, kItems, "an item for nothing in Bullet");
    }
}

}  // namespace physics_detail

void Physics::OnObjectDestroyed(GameObject& object) {
    physics_detail::ObjectEntry* e = world_->Find(object);
    if (!e) return;
    // Normally its components have left already; make sure nothing points at the object afterwards.
    while (!e->colliders.empty()) {
        world_->Leave(*e->colliders.back());
        e = world_->Find(object);
        if (!e) return;
    }
    if (e->body) world_->Leave(*e->body);
    if ((e = world_->Find(object))) world_->FreeEntry(*e);
}

void Physics::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) throw std::out_of_range("layer outside 0..31");
    auto& m = world_->layerMasks;
    LayerMask before = m[static_cast<std::size_t>(a)];
    if (collide) {
        m[static_cast<std::size_t>(a)] |= LayerBit(b);
        m[static_cast<std::size_t>(b)] |= LayerBit(a);
    } else {
        m[static_cast<std::size_t>(a)] &= ~LayerBit(b);
        m[static_cast<std::size_t>(b)] &= ~LayerBit(a);
    }
    if (m[static_cast<std::size_t>(a)] != before) world_->refreshAll = true;
}

bool Physics::GetLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (world_->layerMasks[static_cast<std::size_t>(a)] & LayerBit(b)) != 0;
}

LayerMask Physics::LayerCollisionMask(int a) const {
    return a >= 0 && a < 32 ? world_->layerMasks[static_cast<std::size_t>(a)] : 0u;
}

int Physics::TriggerContents(const Collider& trigger, std::span<Collider*> results) const {
    const physics_detail::ColliderLink& L = physics_detail::World::Link(trigger);
    if (!L.physics || !trigger.isTrigger) return 0;
    world_->FlushPurges();
    const auto& list = world_->previous;
    // Sorted by trigger serial, then by the other's: one trigger's overlaps sit together.
    auto it =
        std::lower_bound(list.begin(), list.end(), L.serial,
                         [](const physics_detail::TriggerOverlap& o, std::uint32_t s) { return o.triggerSerial < s; });
    int n = 0;
    for (; it != list.end() && it->triggerSerial == L.serial && n < static_cast<int>(results.size()); ++it)
        if (it->trigger == &trigger && physics_detail::World::Link(*it->other).physics)
            results[static_cast<std::size_t>(n++)] = it->other;
    return n;
}

Vec3 Physics::gravity() const { return physics_detail::FromBt(world_->dynamics->getGravity()); }

void Physics::SetGravity(Vec3 g) {
    world_->dynamics->setGravity(physics_detail::ToBt(g));
    for (RigidBody* b : world_->dynamicBodies)
        if (b->useGravity) World::Link(*b).rigid->setGravity(physics_detail::ToBt(g));
}

Physics::Stats Physics::stats() const {
    Stats s;
    s.colliders = world_->collidersInWorld;
    s.bodies = world_->bodiesInWorld;
    s.dynamicBodies = static_cast<int>(world_->dynamicBodies.size());
    s.broadphaseObjects = world_->broadphaseCount;
    s.broadphaseCapacity = world_->broadphaseCapacity;
    s.pairs = world_->broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
    world_->FlushPurges();
    s.triggerOverlaps = static_cast<int>(world_->previous.size());
    return s;
}

namespace {
const bool registered = [] {
    RegisterEngineSystem("physics", 100, [](Engine& engine) { return std::make_unique<Physics>(engine); });
    return true;
}();
}  // namespace

}  // namespace phx
