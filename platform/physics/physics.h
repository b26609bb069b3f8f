#pragma once
// Physics: colliders, layers, trigger entries, rigid bodies and queries, on Bullet.
//
// Guarantees:
// - A collider (box, sphere, capsule) takes its pose from its object's transform, its centre in the
//   object's local space and its size scaled by the object's world scale. Its layer is its object's
//   layer (0..31). Two colliders interact only when the layer table lets their layers collide.
// - After each physics step every trigger volume reports, to every component of its object (switched
//   off or not), each collider whose shape overlaps its own now and did not at the previous step. The
//   order is stable: triggers by creation order, and for each trigger the entering colliders by
//   creation order. A collider that leaves the world (switched off, deactivated, destroyed) stops
//   overlapping, so when it comes back inside it enters again. A pair in which neither side has a body
//   is never reported; two triggers see each other when one side has a body. Colliders of one body
//   never see each other. An entry is delivered only while both colliders are still in the world.
// - A new world starts from the process-wide layer table's collisions (platform/core/layers.h).
// - Rigid bodies: a kinematic body follows its object; a dynamic body falls under gravity, takes
//   forces (in the default and in the plain force mode a force changes the velocity by
//   force × step ÷ mass at the next step) and writes its pose back to its object after every step.
//   MovePosition/MoveRotation place the body at the next step.
// - TriggerContents lists what a trigger volume holds now (as of the last step), so a handler that
//   becomes interested later need not wait for a new entry.
// - Queries take a 32-bit layer mask and see colliders where their objects are now. Results come in
//   collider creation order; a caller's fixed-size array keeps the first ones that fit and the call
//   returns how many it filled. A ray starting inside a collider does not hit that collider.
//
// Assumes: the engine lists moved objects (GameObject::SetTransformListener, Engine::TakeMovedObjects)
// and calls FixedStep once per physics step, after FixedUpdate. Collider and body fields are set before
// the component is created (scene data); at run time they change through the Set... operations.

#include "platform/core/engine.h"
#include "platform/core/types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace phx {

class Physics;
class RigidBody;

namespace physics_detail {
struct World;
struct ColliderLink;
struct BodyLink;
}  // namespace physics_detail

inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

// How a force changes a dynamic body. Force (the default) and Acceleration act over the next step;
// Impulse and VelocityChange at once, at the next step.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Whether a query reports trigger colliders.
enum class QueryTriggers { Hit, Ignore };

// ---------------------------------------------------------------------------------------------
// Colliders

class Collider : public Component {
public:
    enum class Kind { Box, Sphere, Capsule };

    Collider();
    ~Collider() override;

    Vec3 center{0.0f};  // in the object's local space
    bool isTrigger = false;  // a trigger volume: reports entries, pushes nothing

    virtual Kind kind() const = 0;

    void SetCenter(Vec3 c);
    void SetTrigger(bool trigger);
    int layer() const { return gameObject().layer(); }
    // The centre in world space.
    Vec3 worldCenter() const { return gameObject().TransformPoint(center); }
    // The body this collider belongs to: on its own object or its nearest ancestor; none for a static one.
    RigidBody* attachedRigidbody() const;
    // In the world: created, enabled, its object active in the hierarchy, and a physics service exists.
    bool inWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void MarkChanged();

private:
    friend struct physics_detail::World;
    std::unique_ptr<physics_detail::ColliderLink> link_;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};  // full edge lengths, local
    Kind kind() const override { return Kind::Box; }
    void SetSize(Vec3 s);
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Kind kind() const override { return Kind::Sphere; }
    void SetRadius(float r);
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;  // the capsule's axis in local space: 0 = x, 1 = y, 2 = z
    Kind kind() const override { return Kind::Capsule; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
};

// ---------------------------------------------------------------------------------------------
// Rigid bodies

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotationX = false;  // world axes
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    float drag = 0.0f;  // linear damping, fraction of velocity lost per second (0..1)
    float angularDrag = 0.05f;

    void SetKinematic(bool kinematic);
    void SetUseGravity(bool gravity);
    void SetMass(float m);
    void SetFreezeRotation(bool x, bool y, bool z);
    void SetDrag(float linear, float angular);

    // Forces on a dynamic body, applied at the next step; a kinematic body ignores them.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // Zero for a kinematic body.
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vec3 w);

    // Place the body (and its object) there at the next physics step.
    void MovePosition(Vec3 position);
    void MoveRotation(Rotation rotation);

    bool inWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct physics_detail::World;
    void MarkChanged();
    std::unique_ptr<physics_detail::BodyLink> link_;
};

// ---------------------------------------------------------------------------------------------
// The world

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // the surface normal at the point, facing the ray
    float distance = 0.0f;
    Collider* collider = nullptr;
};

class Physics : public EngineSystem {
public:
    explicit Physics(Engine& engine);
    ~Physics() override;

    // The physics service of an engine; throws when the engine has none.
    static Physics& Of(Engine& engine);

    void FixedStep(float step) override;
    void OnObjectDestroyed(GameObject& object) override;
    // The sync records and the movers' poses and bounds agree with the colliders and with Bullet.
    void Validate() const override;

    // The layer table: whether colliders on layers a and b interact (all do at first). Queries use
    // their own masks, not this table.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;
    // The layers that layer a interacts with.
    LayerMask LayerCollisionMask(int a) const;

    Vec3 gravity() const;
    void SetGravity(Vec3 g);

    // Colliders whose shapes overlap a sphere.
    int OverlapSphere(Vec3 center, float radius, LayerMask mask, std::span<Collider*> results,
                      QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Hit);
    // Colliders whose shapes overlap an oriented box.
    int OverlapBox(Vec3 center, Vec3 halfExtents, Rotation rotation, LayerMask mask, std::span<Collider*> results,
                   QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Rotation rotation, LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Hit);
    // A sphere swept from `origin` along `direction` over `distance`: every collider it touches at its
    // start or on its way (the swept volume is a capsule).
    int SphereSweep(Vec3 origin, float radius, Vec3 direction, float distance, LayerMask mask,
                    std::span<Collider*> results, QueryTriggers triggers = QueryTriggers::Hit);
    int SphereSweepUp(Vec3 origin, float radius, float distance, LayerMask mask, std::span<Collider*> results,
                      QueryTriggers triggers = QueryTriggers::Hit) {
        return SphereSweep(origin, radius, kVec3Up, distance, mask, results, triggers);
    }
    // The colliders overlapping a trigger volume at the end of the last physics step (what its entries
    // were reported against), in creation order, still in the world; 0 for a collider that is not a
    // trigger or not in the world. A trigger that was re-armed or had nothing enter sees the same list.
    int TriggerContents(const Collider& trigger, std::span<Collider*> results) const;
    // The nearest collider along a ray, up to maxDistance; false when there is none.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Hit);

    // Counts, for tests and tuning.
    struct Stats {
        int colliders = 0;  // in the world
        int bodies = 0;  // in the world
        int dynamicBodies = 0;
        int broadphaseObjects = 0;  // in the sweep and prune
        int broadphaseCapacity = 0;
        int pairs = 0;  // pairs the broadphase keeps
        int triggerOverlaps = 0;  // (trigger, collider) overlaps after the last step
    };
    Stats stats() const;

private:
    friend struct physics_detail::World;
    std::unique_ptr<physics_detail::World> world_;
};

}  // namespace phx
