// Physics benchmarks: N soldiers (a capsule collider on a kinematic body) walking in formation along a
// 10 x 300 strip with 10 trigger volumes across it, every soldier moved every step.
//
// BM_PhysicsStep/N   one physics step through our components: sync of the moved objects, the Bullet
//                    step, trigger tests and entries. Moving the objects (engine transforms) is left
//                    out of the timing; it is the engine's cost, not physics'.
// BM_BulletFloor/N   the same work on Bullet alone, written plainly with the same care (sweep and
//                    prune, only trigger pairs kept, GJK on those pairs): what the library costs.
// Both report heap allocations per step (bench/alloc_counter.cpp) and trigger entries per step.

#include "bench/alloc_counter.h"
#include "bench/strip.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using phx::Vec3;
using namespace phx::bench;

// Spread evenly over the 300-unit strip, the gates sit 30 units apart, and both step benchmarks
// use the same count.
constexpr int kTriggers = 10;

// The formation of a crowd that runs up and down the strip; each soldier wobbles a little about its
// slot, as agents do, so the broadphase sees neighbours pass each other.
struct Formation {
    int n;
    // Declared before z because the constructor computes z from it and members initialise in
    // declaration order.
    float rows;
    float z;
    float dir = 1.0f;
    float t = 0.0f;
    // A partly filled last row counts as a whole one: 100 soldiers in 9 columns give 12 rows, so
    // the front row starts at z = 14 and the last at z = 3.
    explicit Formation(int count)
        : n(count), rows(std::ceil(static_cast<float>(count) / kColumns)), z(rows * kSpacing + 2.0f) {}
    // z is the front row's position. It moves 0.06 units a step and turns round when clamped at
    // either end. The lower bound leaves room for the whole block behind the front row: 2000
    // soldiers make 223 rows, so z runs between 225 and 298.
    void Advance() {
        t += kStep;
        z += dir * kCrowdSpeed * kStep;
        const float lo = rows * kSpacing + 2.0f, hi = kStripLength - 2.0f;
        if (z > hi) {
            z = hi;
            dir = -1.0f;
        }
        if (z < lo) {
            z = lo;
            dir = 1.0f;
        }
    }
    // Works from the current z and t alone and changes nothing, so it can be asked for any soldier
    // in any order between two calls of Advance. Index 9 is column 0 of row 1, one unit behind
    // index 0.
    Vec3 Position(int i) const {
        const int c = i % kColumns, r = i / kColumns;
        const float wobble = 0.15f * std::sin(3.0f * t + 0.7f * static_cast<float>(i));
        // Centring nine columns puts the slots at x = -4 to 4; the wobble adds at most 0.15, which
        // keeps the centres on the 10-wide strip.
        return Vec3((static_cast<float>(c) - (kColumns - 1) * 0.5f) * kSpacing + wobble, 1.0f,
                    z - static_cast<float>(r) * kSpacing + 0.5f * wobble);
    }
};

// Centres each gate in its own tenth of the strip: k = 0 gives z = 15 and k = 9 gives z = 285.
Vec3 TriggerPosition(int k) { return Vec3(0.0f, 1.0f, (static_cast<float>(k) + 0.5f) * kStripLength / kTriggers); }
const Vec3 kTriggerSize(kStripWidth, 2.0f, 1.0f);

// All gates add to one shared counter. The pointer has to be set before the first step, since an
// entry dereferences it unchecked.
class CountEntries : public phx::Component {
public:
    void OnTriggerEnter(phx::Collider&) override { ++*count; }
    long* count = nullptr;
};

// Calls FixedStep directly instead of running engine frames, so the timed part holds the physics
// step alone.
void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    phx::Engine engine;
    engine.SetHeadlessFrameTime(kStep);
    phx::Physics& physics = phx::Physics::Of(engine);
    Formation f(n);
    long entries = 0;
    std::vector<phx::GameObject*> soldiers;
    engine.Build([&] {
        auto& floor = engine.CreateObject("Track");
        floor.SetPosition(Vec3(0.0f, -0.5f, kStripLength * 0.5f));
        floor.AddComponent<phx::BoxCollider>().size = Vec3(kStripWidth, 1.0f, kStripLength);
        for (int k = 0; k < kTriggers; ++k) {
            auto& gate = engine.CreateObject("Gate");
            gate.SetPosition(TriggerPosition(k));
            auto& box = gate.AddComponent<phx::BoxCollider>();
            box.size = kTriggerSize;
            box.isTrigger = true;
            gate.AddComponent<CountEntries>().count = &entries;
        }
        for (int i = 0; i < n; ++i) {
            auto& o = engine.CreateObject("Soldier");
            o.SetPosition(f.Position(i));
            o.AddComponent<phx::CapsuleCollider>();
            o.AddComponent<phx::RigidBody>().isKinematic = true;
            soldiers.push_back(&o);
        }
    });
    auto move = [&] {
        f.Advance();
        for (int i = 0; i < n; ++i) soldiers[static_cast<std::size_t>(i)]->SetPosition(f.Position(i));
    };
    // 200 steps are 4 simulated seconds, or 12 units of walking. The first overlaps and the early
    // growth of buffers happen here, before the baselines below are read.
    for (int i = 0; i < 200; ++i) {
        move();
        physics.FixedStep(kStep);
    }
    const long entries0 = entries;
    const auto allocs0 = phx::bench::AllocationCount();
    // Pausing stops the clock but not the allocation counter, so allocs/step also covers whatever
    // move allocates.
    for (auto _ : state) {
        state.PauseTiming();
        move();
        state.ResumeTiming();
        physics.FixedStep(kStep);
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs/step"] = static_cast<double>(phx::bench::AllocationCount() - allocs0) / steps;
    state.counters["entries/step"] = static_cast<double>(entries - entries0) / steps;
    // A snapshot after the last step, not an average like the two counters above.
    state.counters["pairs"] = physics.stats().pairs;
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Bullet alone

constexpr int kTriggerFlag = 1;

// Setting this callback replaces Bullet's own group and mask test. The exclusive or keeps a pair
// only when exactly one side has the flag: 1 ^ 0 passes, while 0 ^ 0 (two soldiers) and 1 ^ 1 (two
// gates) are dropped.
struct TriggerPairsOnly : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return ((a->getUserIndex() ^ b->getUserIndex()) & kTriggerFlag) != 0;  // a trigger and a soldier
    }
};

// Bullet's near callback asks needsCollision before it runs a narrow phase, so refusing here means
// no contacts are built. The step function tests the kept pairs itself through Overlap.
struct NoContacts : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject*, const btCollisionObject*) override { return false; }
};

// Both shapes must be convex, as the casts are unchecked. GJK measures between the shapes without
// their margins, so the margins are added back in the comparison. A capsule's margin is its
// radius, 0.5, and the box keeps Bullet's default 0.04: a core gap below 0.54 is an overlap, which
// is a centre distance along z below 1.0.
bool Overlap(const btCollisionObject& a, const btCollisionObject& b) {
    auto* sa = static_cast<const btConvexShape*>(a.getCollisionShape());
    auto* sb = static_cast<const btConvexShape*>(b.getCollisionShape());
    btGjkEpaSolver2::sResults r;
    // False means there is no separating distance, as when the cores already cross, so it counts
    // as an overlap. The vector is only the first search direction.
    if (!btGjkEpaSolver2::Distance(sa, a.getWorldTransform(), sb, b.getWorldTransform(), btVector3(1, 0, 0), r))
        return true;
    return r.distance < sa->getMargin() + sb->getMargin();
}

void BM_BulletFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration configuration;
    NoContacts dispatcher(&configuration);
    TriggerPairsOnly filter;
    // 4096 is the handle limit and must cover the gates plus the largest crowd, 2010 objects. Null
    // lets the broadphase make its own pair cache, and true leaves out the ray-cast accelerator,
    // as nothing here casts rays.
    bt32BitAxisSweep3 broadphase(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 4096, nullptr, true);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    // With this off, the world refreshes bounds only for active objects. The soldiers are put to
    // sleep below, so step has to update theirs itself.
    world.setForceUpdateAllAabbs(false);

    btCapsuleShape capsule(0.5f, 1.0f);
    // Bullet takes half extents, so the 10 x 2 x 1 gate becomes 5 x 1 x 0.5.
    btBoxShape gateShape(btVector3(kTriggerSize.x, kTriggerSize.y, kTriggerSize.z) * 0.5f);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int k = 0; k < kTriggers; ++k) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&gateShape);
        Vec3 p = TriggerPosition(k);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Set before the object joins the world, because adding it can already run the pair
        // filter, which reads this index.
        o->setUserIndex(kTriggerFlag);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    Formation f(n);
    std::vector<btCollisionObject*> soldiers;
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&capsule);
        Vec3 p = f.Position(i);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        o->forceActivationState(ISLAND_SLEEPING);
        // Needed although it is zero: Bullet's default index is -1, whose lowest bit is set, and
        // the filter would take the soldier for a trigger.
        o->setUserIndex(0);
        world.addCollisionObject(o.get());
        soldiers.push_back(o.get());
        objects.push_back(std::move(o));
    }
    // Identifies an overlap by the two objects' addresses, which stay fixed because each object
    // has its own heap allocation.
    struct Seen {
        const btCollisionObject* trigger;
        const btCollisionObject* other;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> before, now;
    std::vector<Vec3> positions(static_cast<std::size_t>(n));
    // Computes the positions outside the timing; step then only copies them into Bullet.
    auto advance = [&] {
        f.Advance();
        for (int i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = f.Position(i);
    };
    long entries = 0;
    auto step = [&] {
        for (int i = 0; i < n; ++i) {
            const Vec3 p = positions[static_cast<std::size_t>(i)];
            soldiers[static_cast<std::size_t>(i)]->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
            // Without this the broadphase would keep the old bounds of a sleeping soldier, and its
            // pairs would not follow the move.
            world.updateSingleAabb(soldiers[static_cast<std::size_t>(i)]);
        }
        // Zero substeps selects Bullet's variable step: one step of exactly kStep, with no time
        // carried over.
        world.stepSimulation(kStep, 0, kStep);
        now.clear();
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            // The pair may come in either order. The filter lets through just one trigger per
            // pair, so one swap is enough to put it in a.
            if (b->getUserIndex() & kTriggerFlag) std::swap(a, b);
            if (Overlap(*a, *b)) now.push_back({a, b});
        }
        // An entry is an overlap that was absent one step earlier. A soldier crossing a gate
        // overlaps it for about 2 units, some 33 steps, yet counts once.
        for (const Seen& s : now)
            if (std::find(before.begin(), before.end(), s) == before.end()) ++entries;
        // Swapping keeps both buffers' capacity, so steady steps need no new storage for these
        // lists.
        before.swap(now);
    };
    for (int i = 0; i < 200; ++i) {
        advance();
        step();
    }
    const long entries0 = entries;
    const auto allocs0 = phx::bench::AllocationCount();
    for (auto _ : state) {
        state.PauseTiming();
        advance();
        state.ResumeTiming();
        step();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs/step"] = static_cast<double>(phx::bench::AllocationCount() - allocs0) / steps;
    state.counters["entries/step"] = static_cast<double>(entries - entries0) / steps;
    // The objects are declared after the world and so destroyed before it; removing them first
    // keeps the world from holding dangling pointers.
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletFloor)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Spawning: N soldiers created at once in formation and brought into the world by one step, then
// destroyed (a level load and unload).
void BM_PhysicsSpawn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Formation f(n);
    // The engine is built and destroyed inside the timed loop, so teardown is part of the figure.
    // The formation is not advanced, which gives each iteration the same layout.
    for (auto _ : state) {
        phx::Engine engine;
        phx::Physics& physics = phx::Physics::Of(engine);
        engine.Build([&] {
            for (int i = 0; i < n; ++i) {
                auto& o = engine.CreateObject("Soldier");
                o.SetPosition(f.Position(i));
                o.AddComponent<phx::CapsuleCollider>();
                o.AddComponent<phx::RigidBody>().isKinematic = true;
            }
        });
        physics.FixedStep(kStep);
        benchmark::DoNotOptimize(physics.stats().colliders);
    }
}
BENCHMARK(BM_PhysicsSpawn)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Switching off N capsules that stand inside one trigger, all within one frame (a gate's kill, a fight's
// deaths), and the physics step after it, which forgets their overlaps. Switching them back on is left
// out of the timing.
void BM_SwitchOffInsideTrigger(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    phx::Engine engine;
    phx::Physics& physics = phx::Physics::Of(engine);
    std::vector<phx::Collider*> capsules;
    engine.Build([&] {
        auto& zone = engine.CreateObject("Zone");
        auto& box = zone.AddComponent<phx::BoxCollider>();
        box.size = Vec3(200.0f, 4.0f, 200.0f);
        box.isTrigger = true;
        for (int i = 0; i < n; ++i) {
            auto& o = engine.CreateObject("Soldier");
            // Rows of 64 at 1.5 units: index 65 stands at x = z = -46.5. Even 4000 capsules reach
            // only z = 45, well inside the zone's 100 units to each side.
            o.SetPosition(
                Vec3(static_cast<float>(i % 64) * 1.5f - 48.0f, 1.0f, static_cast<float>(i / 64) * 1.5f - 48.0f));
            capsules.push_back(&o.AddComponent<phx::CapsuleCollider>());
            o.AddComponent<phx::RigidBody>().isKinematic = true;
        }
    });
    // Forms the overlaps before timing starts, so the first iteration has something to forget.
    physics.FixedStep(kStep);
    for (auto _ : state) {
        for (phx::Collider* c : capsules) c->SetEnabled(false);
        physics.FixedStep(kStep);
        state.PauseTiming();
        for (phx::Collider* c : capsules) c->SetEnabled(true);
        // Brings the overlaps back for the next iteration. It is also the last step before the
        // counter below is read, so that counter shows the overlaps present with the capsules
        // switched on.
        physics.FixedStep(kStep);
        state.ResumeTiming();
    }
    state.counters["overlaps"] = static_cast<double>(physics.stats().triggerOverlaps);
}
BENCHMARK(BM_SwitchOffInsideTrigger)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
