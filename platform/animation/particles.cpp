// Particle effects and the service that advances them. See particles.h.

#include "platform/animation/particles.h"

#include "platform/content/registry.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace phx {

namespace {

// Calls `f` on every effect of `o`'s active hierarchy, in hierarchy order. A walk, not a list: a
// trap's flames switch on and off all level long and must not allocate.
template <class F>
void WalkEffects(const GameObject& o, F& f) {
    if (!o.activeInHierarchy()) return;
    for (Component* c : o.components())
        if (auto* e = dynamic_cast<ParticleEffect*>(c)) f(*e);
    for (std::size_t i = 0; i < o.childCount(); ++i) WalkEffects(*o.child(i), f);
}

// `f` on this effect and, with children, on every effect of its object's active hierarchy, this one
// first (an effect on an inactive object still answers for itself).
template <class F>
void ForFamily(ParticleEffect& self, bool withChildren, F&& f) {
    if (!withChildren || !self.gameObject().activeInHierarchy()) {
        f(self);
        if (!withChildren) return;
    }
    WalkEffects(self.gameObject(), f);
}

}  // namespace

void ParticleEffect::Play(bool withChildren) {
    ForFamily(*this, withChildren, [](ParticleEffect& e) { e.PlaySelf(); });
}

void ParticleEffect::Reserve() {
    if (particles_.capacity() < static_cast<std::size_t>(std::max(0, maxParticles)))
        particles_.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
}

void ParticleEffect::PlaySelf() {
    if (emitting_) return;  // already playing: the cycle goes on
    Reserve();
    if (rng_ == 0) rng_ = static_cast<std::uint32_t>(seed) * 2654435761u + 0x9e3779b9u;
    if (rng_ == 0) rng_ = 1;
    emitting_ = true;
    burstPending_ = true;
    time_ = 0.0f;
    carry_ = 0.0f;
}

void ParticleEffect::Stop(bool withChildren, bool clear) {
    ForFamily(*this, withChildren, [clear](ParticleEffect& e) {
        e.emitting_ = false;
        e.burstPending_ = false;
        if (clear) e.particles_.clear();
    });
}

void ParticleEffect::Clear(bool withChildren) {
    ForFamily(*this, withChildren, [](ParticleEffect& e) { e.particles_.clear(); });
}

bool ParticleEffect::IsAlive(bool withChildren) const {
    if (isPlaying()) return true;
    if (!withChildren) return false;
    bool alive = false;
    auto any = [&alive](ParticleEffect& e) { alive = alive || e.isPlaying(); };
    WalkEffects(gameObject(), any);
    return alive;
}

float ParticleEffect::Random01() {
    // xorshift32: small, fast and the same everywhere.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEffect::Emit(int count) {
    if (count <= 0) return;
    const GameObject& o = gameObject();
    const Vec3 origin = o.position();
    const Rotation rot = o.rotation();
    const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
    const float cosSpread = std::cos(spread);
    for (int k = 0; k < count; ++k) {
        if (static_cast<int>(particles_.size()) >= maxParticles) return;
        // A direction uniform over the cap of the cone around local up, then into world space.
        const float z = 1.0f - Random01() * (1.0f - cosSpread);
        const float phi = Random01() * glm::two_pi<float>();
        const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vec3 local(s * std::cos(phi), z, s * std::sin(phi));
        Particle p;
        p.velocity = rot * local * startSpeed;
        p.position = origin;
        if (radius > 0.0f) {
            // Within a sphere of `radius`: a random direction at a cube-root-distributed distance.
            const float u = 2.0f * Random01() - 1.0f;
            const float a = Random01() * glm::two_pi<float>();
            const float r = radius * std::cbrt(Random01());
            const float w = std::sqrt(std::max(0.0f, 1.0f - u * u));
            p.position += r * Vec3(w * std::cos(a), u, w * std::sin(a));
        }
        p.lifetime = std::max(0.0f, lifetime);
        particles_.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt) {
    if (!(dt > 0.0f)) return;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!emitting_) return;
    const float cycle = std::max(duration, 1e-3f);
    float left = dt;
    // Walk the step cycle by cycle, so a long frame of a looping effect gets every burst.
    for (int guard = 0; guard < 64 && left > 0.0f && emitting_; ++guard) {
        if (burstPending_) {
            burstPending_ = false;
            Emit(burstCount);
        }
        const float span = std::min(left, cycle - time_);
        carry_ += std::max(0.0f, emissionRate) * span;
        // Rounding over many frames must not lose the last particle of a cycle.
        const int n = static_cast<int>(carry_ + 1e-3f);
        carry_ -= static_cast<float>(n);
        Emit(n);
        time_ += span;
        left -= span;
        if (time_ >= cycle - 1e-6f) {
            if (looping) {
                time_ = 0.0f;
                burstPending_ = true;
            } else {
                time_ = cycle;
                emitting_ = false;
            }
        }
    }
}

void ParticleEffect::OnEnable() {
    if (ParticleSystem* s = ParticleSystem::Of(engine())) s->Add(*this);
    Reserve();  // now, while objects are made, rather than at a first play in the middle of play
    if (playOnAwake) {
        particles_.clear();
        emitting_ = false;
        PlaySelf();
    }
}

void ParticleEffect::OnDisable() {
    if (system_) system_->Remove(*this);
}

ParticleEffect::~ParticleEffect() {
    if (system_) system_->Remove(*this);
}

PHX_REGISTER_COMPONENT(ParticleEffect, [](auto& t) {
    t.Field("duration", &ParticleEffect::duration);
    t.Field("looping", &ParticleEffect::looping);
    t.Field("playOnAwake", &ParticleEffect::playOnAwake);
    t.Field("emissionRate", &ParticleEffect::emissionRate, {0, 10000});
    t.Field("burstCount", &ParticleEffect::burstCount, {0, 5000});
    t.Field("lifetime", &ParticleEffect::lifetime);
    t.Field("startSpeed", &ParticleEffect::startSpeed);
    t.Field("startSize", &ParticleEffect::startSize);
    t.Field("startColor", &ParticleEffect::startColor);
    t.Field("spreadAngle", &ParticleEffect::spreadAngle);
    t.Field("radius", &ParticleEffect::radius);
    t.Field("gravity", &ParticleEffect::gravity);
    t.Field("maxParticles", &ParticleEffect::maxParticles, {0, 5000});
    t.Field("seed", &ParticleEffect::seed);
    t.Operation("Play", &ParticleEffect::PlayEffect);
    t.Operation("Stop", &ParticleEffect::StopEffect);
    t.Operation("Clear", &ParticleEffect::ClearEffect);
});

// ---------------------------------------------------------------------------------------------

ParticleSystem::~ParticleSystem() {
    for (ParticleEffect* e : effects_) e->system_ = nullptr;
    effects_.Clear();
}

ParticleSystem* ParticleSystem::Of(Engine& engine) { return engine.system<ParticleSystem>(); }

void ParticleSystem::Add(ParticleEffect& e) {
    if (e.system_) return;
    e.system_ = this;
    effects_.Add(e);
}

void ParticleSystem::Remove(ParticleEffect& e) {
    if (e.system_ != this) return;
    e.system_ = nullptr;
    effects_.Remove(e);
}

void ParticleSystem::FrameMove(float deltaTime) {
    // Simulation calls no game code, so the list cannot change during the pass.
    for (ParticleEffect* e : effects_)
        if (e->isPlaying()) e->Simulate(deltaTime);
}

namespace {
const bool kRegistered = [] {
    RegisterEngineSystem("particles", 350, [](Engine& e) { return std::make_unique<ParticleSystem>(e); });
    return true;
}();
}  // namespace

}  // namespace phx
