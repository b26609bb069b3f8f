// Queries: sphere and oriented-box overlaps, sphere sweeps and ray casts. Each first brings the
// world up to date with moved objects, then asks the broadphase for candidates by bounding box and
// tests their real shapes.

#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace phx {

using physics_detail::CapsuleShape;
using physics_detail::ToBt;
using physics_detail::World;

namespace {
// Cheap test run before any shape test: triggers are dropped only when the caller asks to ignore
// them, then the object's layer bit must be in the mask. A mask of 0 therefore matches nothing.
bool Wanted(const Collider& c, LayerMask mask, QueryTriggers triggers) {
    if (triggers == QueryTriggers::Ignore && c.isTrigger) return false;
    return (mask & LayerBit(c.gameObject().layer())) != 0;
}
}  // namespace

namespace physics_detail {

// Shared by the overlap and sweep calls. With `all` set, every match goes there and `out` is
// ignored; otherwise `out` is filled and the return value is the number written.
int World::Query(const btConvexShape& shape, const btTransform& t, LayerMask mask, QueryTriggers triggers,
                 std::span<Collider*> out, std::vector<Collider*>* all) {
    // Must come first: it may move or rebuild Bullet objects and movers, and both searches below
    // rely on their bounds and poses being current.
    Prepare();
    btVector3 lo, hi;
    shape.getAabb(t, lo, hi);

    struct Candidates : btBroadphaseAabbCallback {
        const btConvexShape& shape;
        const btTransform& t;
        LayerMask mask;
        QueryTriggers triggers;
        std::vector<Collider*>& found;
        Candidates(const btConvexShape& s, const btTransform& tr, LayerMask m, QueryTriggers q,
                   std::vector<Collider*>& f)
            : shape(s), t(tr), mask(m), triggers(q), found(f) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* c = static_cast<Collider*>(co->getUserPointer());
            // The user pointer is null for a body with no solid collider of its own. A mover
            // promoted into the broadphase is skipped here because ForMovers visits it too, and it
            // would otherwise be reported twice. Returning true just passes over this object.
            if (!c || World::IsMover(co) || !Wanted(*c, mask, triggers)) return true;  // movers: below
            if (World::Overlapping(shape, t, *Link(*c).shape, co->getWorldTransform())) found.push_back(c);
            return true;
        }
    } candidates(shape, t, mask, triggers, found);

    // The vector is the world's shared scratch, which `candidates` holds by reference; clearing
    // drops the previous query's results but keeps the capacity.
    found.clear();
    broadphase->aabbTest(lo, hi, candidates);
    ForMovers(lo, hi, [&](Mover& m) {
        if (Wanted(*m.collider, mask, triggers) && Overlapping(shape, t, *m.shape, m.pose)) found.push_back(m.collider);
    });
    // The broadphase and the grid find colliders in no useful order. Sorting by creation serial
    // makes the result repeatable and decides which colliders survive a short output span.
    std::sort(found.begin(), found.end(),
              [](const Collider* a, const Collider* b) { return Link(*a).serial < Link(*b).serial; });
    if (all) {
        all->assign(found.begin(), found.end());
        return static_cast<int>(found.size());
    }
    // With 5 matches and room for 3, the 3 lowest serials are copied and 3 is returned.
    std::size_t n = std::min(found.size(), out.size());
    std::copy_n(found.begin(), n, out.begin());
    return static_cast<int>(n);
}

}  // namespace physics_detail

namespace {
// glm normalizes a zero quaternion to the identity, so such a rotation gives an unturned pose.
btTransform Pose(Vec3 position, Rotation rotation) {
    return btTransform(ToBt(glm::normalize(rotation)), ToBt(position));
}
}  // namespace

int Physics::OverlapSphere(Vec3 center, float radius, LayerMask mask, std::span<Collider*> results,
                           QueryTriggers triggers) {
    // A negative radius becomes 0, which makes the query a point test.
    btSphereShape sphere(std::max(radius, 0.0f));
    return world_->Query(sphere, Pose(center, IdentityRotation()), mask, triggers, results, nullptr);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> all;
    btSphereShape sphere(std::max(radius, 0.0f));
    // The empty span is never written, since passing `all` takes the other branch of Query.
    world_->Query(sphere, Pose(center, IdentityRotation()), mask, triggers, {}, &all);
    return all;
}

int Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Rotation rotation, LayerMask mask, std::span<Collider*> results,
                        QueryTriggers triggers) {
    // The starting size is irrelevant: SetBox resizes the box at once and picks a margin that fits
    // thin boxes.
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    physics_detail::SetBox(box, ToBt(glm::abs(halfExtents)));
    return world_->Query(box, Pose(center, rotation), mask, triggers, results, nullptr);
}

std::vector<Collider*> Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Rotation rotation, LayerMask mask,
                                           QueryTriggers triggers) {
    std::vector<Collider*> all;
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    physics_detail::SetBox(box, ToBt(glm::abs(halfExtents)));
    world_->Query(box, Pose(center, rotation), mask, triggers, {}, &all);
    return all;
}

int Physics::SphereSweep(Vec3 origin, float radius, Vec3 direction, float distance, LayerMask mask,
                         std::span<Collider*> results, QueryTriggers triggers) {
    // The volume a sphere sweeps along a straight line is a capsule; touching it at the start or on
    // the way is overlapping that capsule.
    float length = glm::length(direction);
    // Written as negated comparisons so that NaN also lands here. With no usable direction or
    // distance, the sweep is just the sphere at its origin.
    if (!(length > 1e-6f) || !(distance > 0.0f)) return OverlapSphere(origin, radius, mask, results, triggers);
    btVector3 d = ToBt(direction / length);
    CapsuleShape capsule(1);
    // The half height excludes the caps: radius 1 over distance 10 puts the cap centres 5 either
    // side of the middle, 12 from tip to tip.
    capsule.Set(std::max(radius, 0.0f), 0.5f * distance);
    // The capsule is built along y, so it is turned from y onto the direction and centred halfway
    // along the path.
    btTransform t(shortestArcQuat(btVector3(0, 1, 0), d), ToBt(origin) + d * (0.5f * distance));
    return world_->Query(capsule, t, mask, triggers, results, nullptr);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                      QueryTriggers triggers) {
    world_->Prepare();
    float length = glm::length(direction);
    // `hit` is left untouched whenever the function returns false.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return false;
    Vec3 dir = direction / length;
    // Keeps the end point finite when the caller passes infinity. Hit fractions are later relative
    // to this reach, not to maxDistance.
    float reach = std::min(maxDistance, 1.0e6f);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * reach);

    struct Closest : btCollisionWorld::RayResultCallback {
        btVector3 from, invDir;
        unsigned int sign[3];
        float reach;
        LayerMask mask;
        QueryTriggers triggers;
        Collider* best = nullptr;
        btVector3 normal{0, 0, 0};

        Closest(const btVector3& f, const btVector3& d, float r, LayerMask m, QueryTriggers q)
            : from(f), reach(r), mask(m), triggers(q) {
            // GJK's convex cast: far closer points and normals on round shapes than the default.
            m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            for (int i = 0; i < 3; ++i) {
                // A zero component gets a huge inverse instead of a division by zero. The sign
                // picks which bound the ray meets first: going down from y 10 with inverse -1, a
                // box top at 2 is entered at (2 - 10) * -1 = 8.
                invDir[i] = d[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / d[i];
                sign[i] = invDir[i] < 0.0f;
            }
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* c = static_cast<const Collider*>(co->getUserPointer());
            if (!c || World::IsMover(co) || !Wanted(*c, mask, triggers)) return false;  // movers: below
            // Sweep and prune hands every object to a ray: cull by bounding box here.
            btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
            btScalar enter = 0;
            // The direction has unit length, so the limits 0 and reach are world distances.
            return btRayAabb2(from, invDir, sign, bounds, enter, 0.0f, reach);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            auto* c = static_cast<Collider*>(r.m_collisionObject->getUserPointer());
            const btTransform& t = r.m_collisionObject->getWorldTransform();
            // A collider containing the start is not hit. Returning the current fraction unchanged
            // lets farther colliders still be found.
            if (World::Contains(*World::Link(*c).shape, t, from)) return m_closestHitFraction;  // started inside
            // Bullet reports a convex hit only when it is nearer than this fraction, so storing it
            // is enough to keep the closest.
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = normalInWorldSpace ? r.m_hitNormalLocal : t.getBasis() * r.m_hitNormalLocal;
            best = c;
            return r.m_hitFraction;
        }
    } closest(from, ToBt(dir), reach, mask, triggers);

    world_->dynamics->rayTest(from, to, closest);
    // Movers are not in the broadphase: the grid hands over those near the ray.
    btVector3 lo = from, hi = from;
    // The box around a diagonal ray is mostly empty space, so each mover's bounds are tested
    // against the ray itself below.
    lo.setMin(to);
    hi.setMax(to);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    world_->ForMovers(lo, hi, [&](physics_detail::Mover& m) {
        // rayTestSingle does not call needsCollision, so the filter and the bounds test are
        // repeated here. Sharing `closest` means a mover wins only if nearer than the hit already
        // found.
        if (!Wanted(*m.collider, mask, triggers)) return;
        btVector3 bounds[2] = {m.lo, m.hi};
        btScalar enter = 0;
        if (!btRayAabb2(from, closest.invDir, closest.sign, bounds, enter, 0.0f, reach)) return;
        World::WriteToBullet(m);  // the hit reads the pose from the Bullet object
        btCollisionWorld::rayTestSingle(fromT, toT, m.co, m.co->getCollisionShape(), m.co->getWorldTransform(),
                                        closest);
    });
    if (!closest.best) return false;
    btVector3 n = closest.normal;
    // A zero normal cannot be normalized and is passed on as it is.
    if (n.length2() > 0) n.normalize();
    if (n.dot(ToBt(dir)) > 0) n = -n;  // facing the ray
    // A fraction of 0.25 over a reach of 40 is a distance of 10.
    hit.distance = closest.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = physics_detail::FromBt(n);
    hit.collider = closest.best;
    return true;
}

}  // namespace phx
