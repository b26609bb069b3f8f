// Navigation components and the engine service that bakes the mesh and moves the agents in frame
// step 5. See navigation.h; the library side is in navigation_detour.cpp.

#include "platform/navigation/navigation.h"

// Algorithm. Bake (Recast): the surfaces' world-space box triangles are rasterised into voxels,
// walkable by slope, filtered for ledges and low ceilings, eroded by the agent radius, split into
// watershed regions, traced into contours and convex polygons with a height detail mesh, and stored
// as one Detour tile. Crowd (DetourCrowd): a destination that moved a little from the agent's current
// target moves the end of its existing corridor (no new search); a new or far destination is a path
// request (a destination still inside the corridor's last polygon only moves the end point). Agents
// keep apart by separation and DetourCrowd's collision resolution over neighbours within 2.4 radii;
// sampled obstacle avoidance is a setting, off by default (soldiers walk to their own formation
// slots, so separation keeps them apart, and the sampling costs half as much again). Remaining
// distance: when the crowd's corner list already ends at the destination it is the length of that
// short polyline, otherwise a straight path along the whole corridor, cached until the next move.
// Sleep: an agent that has stood still for a quarter second, with no moving agent within a coarse
// grid cell or two, is marked as not walking for the crowd's update, so DetourCrowd neither steps
// nor queries for it but keeps it in its neighbour grid for the others.
//
// Data: NavMesh owns the Detour mesh and a query; NavCrowd owns the DetourCrowd and mirrors each
// slot's parameters; the Navigation system keeps a dense list of agents (each knows its index in the
// list and its crowd slot) and the list of surfaces. Library types stay inside the .cpp files.

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace phx {

// ---------------------------------------------------------------------------------------------
// NavigationSurface

void NavigationSurface::AppendTriangles(NavGeometry& out) const {
    if (!walkable) return;
    out.AddBox(gameObject().localToWorld(), center, size);
}

void NavigationSurface::OnEnable() {
    if (Navigation* nav = Navigation::Of(engine())) nav->AddSurface(*this);
}

void NavigationSurface::OnDisable() {
    if (Navigation* nav = Navigation::Of(engine())) nav->RemoveSurface(*this);
}

NavigationSurface::~NavigationSurface() {
    // Its object outlives it (an engine frees components first), so its engine is at hand.
    if (listed_)
        if (Navigation* nav = Navigation::Of(engine())) nav->RemoveSurface(*this);
}

PHX_REGISTER_COMPONENT(NavigationSurface, [](auto& t) {
    t.Field("size", &NavigationSurface::size);
    t.Field("center", &NavigationSurface::center);
    t.Field("walkable", &NavigationSurface::walkable);
});

// ---------------------------------------------------------------------------------------------
// NavigationAgent

void NavigationAgent::SetDestination(Vec3 destination) {
    destination_ = destination;
    hasDestination_ = true;
    destinationDirty_ = true;
}

void NavigationAgent::ResetPath() {
    hasDestination_ = false;
    destinationDirty_ = true;
}

Vec3 NavigationAgent::velocity() const { return nav_ ? nav_->AgentVelocity(*this) : Vec3(0.0f); }

float NavigationAgent::remainingDistance() const { return nav_ ? nav_->RemainingDistance(*this) : 0.0f; }

bool NavigationAgent::pathPending() const { return nav_ && nav_->PathPending(*this); }

void NavigationAgent::OnEnable() {
    if (Navigation* nav = Navigation::Of(engine())) nav->AddAgent(*this);
}

void NavigationAgent::OnDisable() {
    if (nav_) nav_->RemoveAgent(*this);
}

NavigationAgent::~NavigationAgent() {
    if (nav_) nav_->RemoveAgent(*this);
}

PHX_REGISTER_COMPONENT(NavigationAgent, [](auto& t) {
    t.Field("speed", &NavigationAgent::speed);
    t.Field("acceleration", &NavigationAgent::acceleration);
    t.Field("angularSpeed", &NavigationAgent::angularSpeed);
    t.Field("radius", &NavigationAgent::radius);
    t.Field("height", &NavigationAgent::height);
    t.Field("stoppingDistance", &NavigationAgent::stoppingDistance);
    t.Operation("SetDestination", &NavigationAgent::SetDestination);
    t.Operation("ResetPath", &NavigationAgent::ResetPath);
    t.Operation("SetSpeed", &NavigationAgent::SetSpeed);
    t.Operation("SetRadius", &NavigationAgent::SetRadius);
});

// ---------------------------------------------------------------------------------------------
// Navigation

Navigation::Navigation(Engine& engine) : engine_(engine) {
    agents_.reserve(static_cast<std::size_t>(crowdSettings_.capacity));
}

Navigation::~Navigation() {
    for (NavigationAgent* a : agents_) {
        a->nav_ = nullptr;
        a->slot_ = -1;
    }
    agents_.Clear();
    for (NavigationSurface* s : surfaces_) s->listed_ = false;
    crowd_.reset();
    mesh_.reset();
}

Navigation* Navigation::Of(Engine& engine) { return engine.system<Navigation>(); }

void Navigation::AddSurface(NavigationSurface& surface) {
    if (surface.listed_) return;
    surface.listed_ = true;
    surfaces_.push_back(&surface);
    surfacesChanged_ = true;
    bakingAhead_ = false;
}

void Navigation::RemoveSurface(NavigationSurface& surface) {
    if (!surface.listed_) return;
    surface.listed_ = false;
    auto it = std::find(surfaces_.begin(), surfaces_.end(), &surface);
    if (it != surfaces_.end()) surfaces_.erase(it);
    surfacesChanged_ = true;
    bakingAhead_ = false;
}

void Navigation::AddAgent(NavigationAgent& agent) {
    if (agent.nav_ == this) return;
    agent.nav_ = this;
    agent.slot_ = -1;
    agent.hasDestination_ = false;
    agent.destinationDirty_ = false;
    agent.velocity_ = Vec3(0.0f);
    agent.placementWarned_ = false;
    agent.remainingAt_ = ~std::uint64_t{0};
    agents_.Add(agent);
}

void Navigation::RemoveAgent(NavigationAgent& agent) {
    if (agent.nav_ != this) return;
    Leave(agent);
    agents_.Remove(agent);
    agent.nav_ = nullptr;
    // Off: the destination is forgotten; switching on again starts with none.
    agent.hasDestination_ = false;
    agent.destinationDirty_ = false;
    agent.velocity_ = Vec3(0.0f);
}

namespace {
float YawOf(const GameObject& o) {
    const Vec3 f = o.rotation() * kVec3Forward;
    return std::atan2(f.x, f.z);
}
float WrapAngle(float a) {
    const float pi = glm::pi<float>();
    while (a > pi) a -= 2.0f * pi;
    while (a < -pi) a += 2.0f * pi;
    return a;
}
}  // namespace

void Navigation::Join(NavigationAgent& agent) {
    if (!crowd_) return;
    const NavAgentParams p{agent.radius, agent.height, agent.speed, agent.acceleration};
    const Vec3 at = agent.gameObject().position();
    const int slot = crowd_->Add(at, p);
    if (slot < 0) {
        if (!agent.placementWarned_) {
            agent.placementWarned_ = true;
            log::Warning("Navigation agent on '" + agent.gameObject().name() +
                         "' is not close enough to the navigation mesh to join it");
        }
        return;
    }
    agent.slot_ = slot;
    agent.applied_ = p;
    agent.previous_ = crowd_->Position(slot);
    agent.written_ = agent.gameObject().position();
    agent.writtenVersion_ = agent.gameObject().transformVersion();
    agent.yaw_ = YawOf(agent.gameObject());
    agent.velocity_ = Vec3(0.0f);
    agent.destinationDirty_ = agent.hasDestination_;
    agent.remainingAt_ = ~std::uint64_t{0};
}

void Navigation::Leave(NavigationAgent& agent) {
    if (agent.slot_ >= 0 && crowd_) crowd_->Remove(agent.slot_);
    agent.slot_ = -1;
    agent.velocity_ = Vec3(0.0f);
    agent.remainingAt_ = ~std::uint64_t{0};
}

void Navigation::RebuildCrowd(int capacity) {
    for (NavigationAgent* a : agents_) Leave(*a);
    crowd_.reset();
    if (!mesh_) return;
    NavCrowdSettings s = crowdSettings_;
    s.capacity = capacity;
    crowd_ = std::make_unique<NavCrowd>(*mesh_, s);
}

void Navigation::BuildEnded() {
    if (!surfacesChanged_ || bakingAhead_ || surfaces_.empty()) return;
    bakingAhead_ = true;
    NavGeometry geometry;
    for (NavigationSurface* s : surfaces_) s->AppendTriangles(geometry);
    if (!geometry.empty()) NavMesh::BakeAhead(geometry, bakeSettings_);
}

bool Navigation::Bake() {
    surfacesChanged_ = false;
    bakingAhead_ = false;
    NavGeometry geometry;
    for (NavigationSurface* s : surfaces_) s->AppendTriangles(geometry);
    for (NavigationAgent* a : agents_) Leave(*a);
    crowd_.reset();
    mesh_.reset();
    const auto t0 = std::chrono::steady_clock::now();
    std::string error;
    mesh_ = NavMesh::BakeOrReuse(geometry, bakeSettings_, &error);
    lastBakeMs_ = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!mesh_) {
        if (!geometry.empty()) log::Warning("Navigation mesh not baked: " + error);
        return false;
    }
    int capacity = std::max(1, crowdSettings_.capacity);
    while (capacity < static_cast<int>(agents_.size())) capacity *= 2;
    RebuildCrowd(capacity);
    return true;
}

void Navigation::Validate() const {
    agents_.Validate("navigation agents");
    int holding = 0;
    if (crowd_) {
        crowd_->Validate();
        slotSeen_.assign(static_cast<std::size_t>(crowd_->capacity()), 0);
    }
    for (const NavigationAgent* a : agents_) {
        if (!a || a->slot_ < 0) continue;
        PHX_CHECK(crowd_ && crowd_->Valid(a->slot_), "navigation agents",
                  "an agent holds a slot the crowd does not use");
        std::uint8_t& seen = slotSeen_[static_cast<std::size_t>(a->slot_)];
        PHX_CHECK(!seen, "navigation agents", "two agents hold one crowd slot");
        seen = 1;
        ++holding;
    }
    PHX_CHECK(!crowd_ || holding == crowd_->count(), "navigation agents", "a crowd slot in use that no agent holds");
}

void Navigation::FrameMove(float dt) {
    if (surfacesChanged_) Bake();
    if (!crowd_ || dt <= 0.0f) return;  // frozen time freezes the crowd too

    for (std::size_t i = 0; i < agents_.size(); ++i) {
        PrefetchAgents(i);
        NavigationAgent* a = agents_[i];
        GameObject& o = a->gameObject();
        if (a->slot_ >= 0 && o.transformVersion() != a->writtenVersion_) {
            // Someone else touched the transform. A new position is a warp; scale or rotation is not.
            const Vec3 now = o.position();
            const Vec3 d = now - a->written_;
            if (glm::dot(d, d) > 1e-6f) {
                Leave(*a);
            } else {
                a->writtenVersion_ = o.transformVersion();
                a->yaw_ = YawOf(o);
            }
        }
        if (a->slot_ < 0) {
            Join(*a);
            if (a->slot_ < 0) continue;
        }
        const NavAgentParams p{a->radius, a->height, a->speed, a->acceleration};
        if (!(p == a->applied_)) {
            crowd_->SetParams(a->slot_, p);
            a->applied_ = p;
        }
        if (a->destinationDirty_) {
            a->destinationDirty_ = false;
            if (a->hasDestination_)
                crowd_->SetTarget(a->slot_, a->destination_);
            else
                crowd_->ClearTarget(a->slot_);
        }
        if (a->stoppingDistance > 0.0f || crowd_->halted(a->slot_)) {
            // Brake in time to stand at the stopping distance; stay standing until the destination
            // has moved clearly away.
            bool halt = false;
            if (a->hasDestination_ && a->stoppingDistance > 0.0f && crowd_->HasPath(a->slot_)) {
                const float brake =
                    a->acceleration > 0.0f ? glm::dot(a->velocity_, a->velocity_) / (2.0f * a->acceleration) : 0.0f;
                const float margin = crowd_->halted(a->slot_) ? 0.1f : 0.0f;
                halt = crowd_->RemainingDistance(a->slot_, a->destination_) <= a->stoppingDistance + brake + margin;
            }
            crowd_->SetHalted(a->slot_, halt);
        }
        a->previous_ = crowd_->Position(a->slot_);
    }

    crowd_->Update(dt);

    for (std::size_t i = 0; i < agents_.size(); ++i) {
        PrefetchAgents(i);
        if (agents_[i]->slot_ >= 0) WritePose(*agents_[i], dt);
    }
}

void Navigation::PrefetchAgents(std::size_t i) const {
    // The whole agent two strides ahead; the pose of the one a stride ahead (the three lines a move
    // writes), whose agent came a stride ago.
    constexpr std::size_t ahead = detail::kPrefetchAhead;
    if (i + 2 * ahead < agents_.size()) PrefetchLines(agents_[i + 2 * ahead], 4);
    if (i + ahead < agents_.size())
        if (const NavigationAgent* next = agents_[i + ahead]) {
            PrefetchLines(&next->gameObject(), 3);
            if (next->slot_ >= 0) crowd_->Prefetch(next->slot_);
        }
}

void Navigation::WritePose(NavigationAgent& a, float dt) {
    GameObject& o = a.gameObject();
    const Vec3 p = crowd_->Position(a.slot_);
    a.velocity_ = (p - a.previous_) / dt;
    // Face where it goes (or the point it was told to face): yaw toward the horizontal velocity, at
    // most angularSpeed this frame. Standing or shuffling agents (under 0.1 units a second) keep
    // their heading.
    const Vec3 v = a.facing_ ? a.facePoint_ - p : a.velocity_;
    // A point to face counts from any distance but its own spot; a velocity from 0.1 units a second.
    const float least = a.facing_ ? 1e-6f : 0.01f;
    bool turned = false;
    if (v.x * v.x + v.z * v.z > least) {
        float delta = WrapAngle(std::atan2(v.x, v.z) - a.yaw_);
        if (std::fabs(delta) > 1e-4f) {
            const float limit = glm::radians(std::max(0.0f, a.angularSpeed)) * dt;
            delta = std::clamp(delta, -limit, limit);
            a.yaw_ = WrapAngle(a.yaw_ + delta);
            turned = true;
        }
    }
    if (turned)
        o.SetPose(p, glm::angleAxis(a.yaw_, kVec3Up));
    else if (p != a.written_)
        o.SetPosition(p);
    else
        return;  // standing: the object is where it was, and nothing needs to hear of a move
    a.written_ = p;
    a.writtenVersion_ = o.transformVersion();
}

Vec3 Navigation::AgentVelocity(const NavigationAgent& agent) const {
    return agent.slot_ >= 0 ? agent.velocity_ : Vec3(0.0f);
}

float Navigation::RemainingDistance(const NavigationAgent& agent) const {
    if (!agent.hasDestination_) return 0.0f;
    const Vec3 dest = agent.destination_;
    if (agent.slot_ < 0 || !crowd_) return glm::distance(agent.gameObject().position(), dest);
    if (agent.destinationDirty_) {
        // A destination far from the crowd's target gets a new path at the next move: none exists yet.
        const Vec3 t = crowd_->Destination(agent.slot_);
        const float dx = t.x - dest.x, dz = t.z - dest.z;
        const float adjust = crowdSettings_.adjustDistance;
        if (!crowd_->HasPath(agent.slot_) || dx * dx + dz * dz >= adjust * adjust)
            return glm::distance(crowd_->Position(agent.slot_), dest);
    }
    if (agent.remainingAt_ == crowd_->updates() && agent.remainingFor_ == dest) return agent.remaining_;
    agent.remaining_ = crowd_->RemainingDistance(agent.slot_, dest);
    agent.remainingAt_ = crowd_->updates();
    agent.remainingFor_ = dest;
    return agent.remaining_;
}

bool Navigation::PathPending(const NavigationAgent& agent) const {
    if (!agent.hasDestination_) return false;
    if (agent.destinationDirty_ || agent.slot_ < 0 || !crowd_) return true;
    return !crowd_->HasPath(agent.slot_);
}

namespace {
const bool kRegistered = [] {
    RegisterEngineSystem("navigation", 200, [](Engine& e) { return std::make_unique<Navigation>(e); });
    return true;
}();
}  // namespace

}  // namespace phx
