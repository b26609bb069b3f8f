#pragma once
// Navigation: a walkable mesh baked from the level's walkable surfaces, and agents that walk it as a
// crowd.
//
// Guarantees:
// - The mesh is baked from every enabled, active NavigationSurface: at the first navigation step after
//   the set of surfaces changed (a scene load), or at once with Navigation::Bake(). Surfaces that
//   this process baked before, exactly as they stand, give the same mesh again without a new bake. Slopes up to
//   NavBakeSettings::agentMaxSlope (45°) and steps up to agentMaxClimb are walkable; the mesh keeps
//   at least agentRadius from its edges and lies at most one cellHeight above the surfaces. Moving a
//   surface changes nothing until the next bake.
// - A NavigationAgent that is on (enabled, its object active) joins the crowd at its next move, where
//   its object stands; from then on it owns its object's position and moves it every frame (frame
//   step 5) toward its destination at up to its speed, with acceleration, turning the object about
//   world up to face where it goes (angular speed), keeping apart from the other agents. Switching
//   it off removes it from the crowd and leaves the object where it stands. FaceToward holds the
//   heading on a point instead (a fighter facing its foe while it strikes). An object moved by
//   someone else while its agent is on is taken as a warp: the agent rejoins there.
// - A destination set takes effect at the agent's next move. Velocity is the actual change of
//   position over the last move, all three axes. Remaining distance is measured along the path;
//   before a path exists it is the straight-line distance; with no destination, or the agent off,
//   it is 0. Within stoppingDistance (> 0) of the destination the agent brakes and stands.
//   Switching an agent off forgets its destination.
// - A destination off the mesh (a wide formation's outer slots beside the track) leads to the
//   mesh's closest point within NavCrowdSettings::destinationReach sideways; the agent follows it
//   along the edge as the destination moves, and its remaining distance counts to that point.
//   Farther than that from any mesh, the agent stands.
// - Agents sent to one point do not squeeze into each other on it: one that reached the point, or
//   that is held up touching an agent with the same point that did, stands until its point moves.
// - An agent at rest (slower than 0.02 units a second, wanting no more, for 15 moves in a row: its
//   destination reached, or held up, or none) with no moving agent within about two neighbour
//   ranges sleeps: it is not stepped and stands exactly where it is, and the others still keep apart
//   from it. It wakes when a moving agent comes that near, or at a new destination (one more than
//   0.01 away) or new parameters. A squad waiting in formation costs nothing until the fight comes.
// - Agent steps allocate nothing once the crowd has its capacity. It starts small (its cost per step
//   grows with it) and doubles when an agent joins a full crowd; the agents in it carry on as they
//   were, keeping their paths, velocities and neighbours.
//
// Assumes: one mesh for every agent, baked for one agent size (an agent larger than the bake's radius
// may brush edges); surfaces are static level geometry.

#include "platform/core/engine.h"
#include "platform/core/service_list.h"
#include "platform/core/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace phx {

// ---------------------------------------------------------------------------------------------
// Baking

struct NavBakeSettings {
    float cellSize = 0.2f;  // horizontal voxel size; the steepest walkable slope is also
                            // limited to atan(agentMaxClimb / (2 × cellSize)): 45° here
    float cellHeight = 0.05f;  // vertical voxel size; the mesh lies up to this above a surface
    float agentRadius = 0.5f;  // the mesh keeps this (rounded up to whole cells), and from drops
                               // one cell more, from its edges
    float agentHeight = 2.0f;  // clearance under ceilings
    float agentMaxClimb = 0.4f;  // highest step walked over
    float agentMaxSlope = 45.0f;  // steepest walkable slope, degrees
    float maxEdgeLength = 12.0f;  // long mesh edges are split (world units)
    float maxSimplificationError = 1.3f;  // contour simplification, in cells
    float regionMinSize = 8.0f;  // isolated regions smaller than this (cells, squared) are dropped
    float regionMergeSize = 20.0f;  // regions smaller than this (cells, squared) merge with neighbours
    float detailSampleDistance = 6.0f;  // height detail sampling, in cells
    float detailSampleMaxError = 1.0f;  // height detail error, in cell heights
    bool operator==(const NavBakeSettings&) const = default;
};

// Triangles in world space that a bake rasterises. Only walkable surfaces contribute.
struct NavGeometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;  // three vertex indices per triangle, counter-clockwise from above

    // A box of `size` around `centre` in the local space of `localToWorld` (its 8 corners, 12 faces).
    void AddBox(const Mat4& localToWorld, Vec3 centre, Vec3 size);
    void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
    bool empty() const { return triangles.empty(); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// A baked navigation mesh. Queries are not thread-safe (they share one node pool).
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes `geometry`; nullptr with `error` set when nothing walkable results or Recast fails.
    static std::unique_ptr<NavMesh> Bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                                         std::string* error = nullptr);
    // As Bake, but an input that this process baked before (the same triangles, bit for bit, and the
    // same settings) is not baked again: the mesh is made from that bake's tile, and is the same. The
    // last 16 bakes are kept.
    static std::unique_ptr<NavMesh> BakeOrReuse(const NavGeometry& geometry, const NavBakeSettings& settings,
                                                std::string* error = nullptr);
    // Starts baking `geometry` on a worker thread, so that a BakeOrReuse of the same input soon after
    // waits only for what is left of it. An input kept or being baked already starts nothing. Without
    // threads (a browser build without them) it does nothing.
    static void BakeAhead(const NavGeometry& geometry, const NavBakeSettings& settings);
    // Bakes BakeOrReuse took from BakeAhead so far in the process.
    static std::uint64_t bakesAhead();
    // Drops the kept bakes and any bake ahead (for measuring the bake itself).
    static void ForgetBakes();
    // Meshes BakeOrReuse made from a kept bake so far in the process.
    static std::uint64_t reusedBakes();

    const NavBakeSettings& settings() const { return settings_; }
    int polygonCount() const;
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    // The closest point of the mesh within `halfExtents` of `point`.
    bool ClosestPoint(Vec3 point, Vec3 halfExtents, Vec3& out) const;
    // The length of the shortest path between two points on the mesh; < 0 when there is none.
    float PathLength(Vec3 from, Vec3 to) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

    struct Packed;

private:
    NavMesh();
    static std::shared_ptr<const Packed> Pack(const NavGeometry& geometry, const NavBakeSettings& settings,
                                              std::string* error);
    static std::unique_ptr<NavMesh> Load(const Packed& tile, const NavBakeSettings& settings, std::string* error);
    std::unique_ptr<Impl> impl_;
    NavBakeSettings settings_;
    Vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
};

// ---------------------------------------------------------------------------------------------
// The crowd

enum class NavAvoidance {
    Separation,  // separation and collision resolution only (the default: cheap, looks right for formations)
    Low,  // plus DetourCrowd's sampled velocity avoidance, lowest quality
    Medium,
    High,
};

struct NavCrowdSettings {
    int capacity = 64;  // agents before the crowd grows
    float maxAgentRadius = 0.5f;  // sizes the neighbour grid (cells of 3 × this)
    NavAvoidance avoidance = NavAvoidance::Separation;
    float separationWeight = 2.0f;  // how hard neighbours push apart (speed units)
    float neighbourRangeFactor =
        2.4f;  // neighbours are looked for within radius × this (and separation reaches as far)
    float adjustDistance = 2.0f;  // a destination that moved less than this moves the corridor end
    float destinationReach =
        20.0f;  // a destination off the mesh heads for the mesh's closest point this near (sideways)
    bool anticipateTurns = true;
    bool optimizeTopology = true;  // occasional corridor re-search (cheap, queued)
    bool optimizeVisibility = false;  // per-step shortcut ray casts (costly; corners are string-pulled anyway)
    bool sleepAtRest = true;  // agents standing still with no moving agent near are not stepped
};

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    bool operator==(const NavAgentParams&) const = default;
};

// DetourCrowd over one NavMesh, with slots addressed by index. No step allocates.
class NavCrowd {
public:
    NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    const NavCrowdSettings& settings() const { return settings_; }
    int capacity() const { return settings_.capacity; }
    int count() const { return count_; }

    // A new agent at the mesh point closest to `position` (searched within `searchExtents`); -1 when
    // no mesh is near. A full crowd doubles first.
    int Add(Vec3 position, const NavAgentParams& params, Vec3 searchExtents = Vec3(2.0f, 4.0f, 2.0f));
    void Remove(int slot);
    bool Valid(int slot) const;
    void SetParams(int slot, const NavAgentParams& params);
    // Heads for `target`: moves the corridor's end when the target moved a little, else asks for a path.
    void SetTarget(int slot, Vec3 target);
    void ClearTarget(int slot);  // stands (still pushed by neighbours)
    // Brakes to a stand while keeping its path (stopping distance), or resumes.
    void SetHalted(int slot, bool halted);
    bool halted(int slot) const;
    // Asks for the lines of a slot's crowd agent that a walk over the agents reads (position, target,
    // path, parameters), a few agents before it gets there.
    void Prefetch(int slot) const;

    void Update(float dt);

    Vec3 Position(int slot) const;
    Vec3 Destination(int slot) const;  // the point last asked for, which may lie off the mesh
    Vec3 CrowdVelocity(int slot) const;  // DetourCrowd's own (horizontal) velocity
    Vec3 DesiredVelocity(int slot) const;
    bool HasPath(int slot) const;  // a path to the current target exists
    bool PartialPath(int slot) const;
    // Along the path to `destination` (the current target or a point near it); the straight line
    // when there is no path yet.
    float RemainingDistance(int slot, Vec3 destination) const;
    std::uint64_t updates() const { return updates_; }
    // Agents that slept through the last update (at rest, no moving agent near).
    int sleeping() const { return sleeping_; }
    // Counters of the target requests (for tests and benchmarks).
    std::uint64_t pathRequests() const { return pathRequests_; }
    std::uint64_t corridorMoves() const { return corridorMoves_; }
    // Debug checks (Navigation::Validate): slots in use agree with the count and with the crowd's
    // own agents.
    void Validate() const;

    struct Impl;

private:
    void Settle(float dt);
    void Grow(int capacity);

    std::unique_ptr<Impl> impl_;
    NavCrowdSettings settings_;
    int count_ = 0;
    std::uint64_t updates_ = 0;
    int sleeping_ = 0;
    std::uint64_t pathRequests_ = 0;
    std::uint64_t corridorMoves_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Components

// A walkable box on its object: `size` around `centre`, in the object's local space. Its world-space
// triangles feed the bake.
class NavigationSurface : public Component {
public:
    Vec3 size{1.0f, 1.0f, 1.0f};
    Vec3 center{0.0f, 0.0f, 0.0f};
    bool walkable = true;

    void AppendTriangles(NavGeometry& out) const;

    void OnEnable() override;
    void OnDisable() override;
    ~NavigationSurface() override;

private:
    friend class Navigation;
    bool listed_ = false;
};

class Navigation;

// An agent of the crowd. On and off is the component's enabled flag.
class NavigationAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;  // degrees per second
    float radius = 0.5f;
    float height = 2.0f;
    float stoppingDistance = 0.0f;

    void SetDestination(Vec3 destination);
    void ResetPath();  // no destination: the agent stands
    bool hasDestination() const { return hasDestination_; }
    Vec3 destination() const { return destination_; }
    void SetSpeed(float value) { speed = value; }
    void SetRadius(float value) { radius = value; }
    // Heading: the agent turns its object toward where it goes, unless told to face a point; then it
    // turns toward that point (at angularSpeed, standing or moving) until the facing is cleared.
    void FaceToward(Vec3 point) {
        facePoint_ = point;
        facing_ = true;
    }
    void ClearFacing() { facing_ = false; }
    bool facing() const { return facing_; }

    Vec3 velocity() const;
    float remainingDistance() const;
    // In the crowd, on the mesh.
    bool isOnNavMesh() const { return slot_ >= 0; }
    // A destination is set and its path has not been planned yet.
    bool pathPending() const;

    void OnEnable() override;
    void OnDisable() override;
    ~NavigationAgent() override;

private:
    friend class Navigation;
    Navigation* nav_ = nullptr;
    int listIndex_ = -1;
    int slot_ = -1;
    Vec3 destination_{0.0f};
    bool hasDestination_ = false;
    bool destinationDirty_ = false;
    NavAgentParams applied_;
    Vec3 velocity_{0.0f};
    Vec3 previous_{0.0f};  // crowd position before the last move
    Vec3 written_{0.0f};  // the position we last gave the object
    std::uint32_t writtenVersion_ = 0;  // the object's transform version after our last write
    float yaw_ = 0.0f;  // heading about world up, radians (0 looks along +z)
    Vec3 facePoint_{0.0f};
    bool facing_ = false;
    bool placementWarned_ = false;
    // Remaining distance cache: valid for one crowd update and one destination.
    mutable std::uint64_t remainingAt_ = ~std::uint64_t{0};
    mutable Vec3 remainingFor_{0.0f};
    mutable float remaining_ = 0.0f;
};

// ---------------------------------------------------------------------------------------------
// The engine service

class Navigation : public EngineSystem {
public:
    explicit Navigation(Engine& engine);
    ~Navigation() override;

    // The engine's navigation service (registered as "navigation", order 200).
    static Navigation* Of(Engine& engine);

    NavBakeSettings& bakeSettings() { return bakeSettings_; }
    NavCrowdSettings& crowdSettings() { return crowdSettings_; }

    // Bakes now from the enabled surfaces; agents rejoin at their next move. False (logged) when no
    // walkable mesh results; the old mesh is dropped then.
    bool Bake();
    const NavMesh* mesh() const { return mesh_.get(); }
    const NavCrowd* crowd() const { return crowd_.get(); }
    float lastBakeMilliseconds() const { return lastBakeMs_; }
    int agentCount() const { return static_cast<int>(agents_.size()); }

    void FrameMove(float deltaTime) override;
    // The first build ended with the new surfaces enabled starts their bake ahead, which the next
    // move takes up.
    void BuildEnded() override;
    // The agents' list, and their crowd slots: each agent in the crowd holds a slot of its own, and
    // the crowd holds no slot that no agent does.
    void Validate() const override;

    // For the components.
    void AddSurface(NavigationSurface& surface);
    void RemoveSurface(NavigationSurface& surface);
    void AddAgent(NavigationAgent& agent);
    void RemoveAgent(NavigationAgent& agent);
    Vec3 AgentVelocity(const NavigationAgent& agent) const;
    float RemainingDistance(const NavigationAgent& agent) const;
    bool PathPending(const NavigationAgent& agent) const;

private:
    void Join(NavigationAgent& agent);
    void Leave(NavigationAgent& agent);
    void RebuildCrowd(int capacity);
    void WritePose(NavigationAgent& agent, float dt);
    void PrefetchAgents(std::size_t i) const;  // for a walk over the agents at i

    Engine& engine_;
    NavBakeSettings bakeSettings_;
    NavCrowdSettings crowdSettings_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavigationSurface*> surfaces_;
    ServiceList<NavigationAgent, &NavigationAgent::listIndex_> agents_;
    bool surfacesChanged_ = false;
    bool bakingAhead_ = false;  // a bake ahead of the changed surfaces has been started
    float lastBakeMs_ = 0.0f;
    mutable std::vector<std::uint8_t> slotSeen_;  // Validate's scratch: kept, so checks allocate nothing
};

}  // namespace phx
