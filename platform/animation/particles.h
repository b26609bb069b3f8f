#pragma once
// Particle effects: emitters whose particles a renderer draws (flames, muzzle flashes, explosions).
//
// Guarantees:
// - Play starts an emission cycle (particles already alive go on); Stop ends emission and lets the
//   live particles run out their lifetimes; Clear removes them at once. With children, Play, Stop
//   and Clear act on this effect and on every effect of the object's active descendants.
// - An effect emits `emissionRate` particles a second (fractions carry over between frames) plus
//   `burstCount` at the start of each cycle; a cycle lasts `duration`; a looping effect starts the
//   next cycle at once, one that does not loop stops emitting after one cycle. A particle lives
//   `lifetime` seconds; at most `maxParticles` live at once (emission beyond is dropped).
// - With `playOnAwake` an effect plays whenever its object becomes active (from a clean start).
// - Effects advance in frame step 5 (service "particles", order 350) on game time, only while
//   their object is active and the component enabled. isEmitting, particleCount and the particles'
//   world positions, ages and velocities are what a renderer reads.
// - The same effect played the same way gives the same particles: each effect draws from its own
//   small generator seeded by `seed`, never from the game's shared generator.
//
// Algorithm: particles are born at the effect's world position (within `radius`), moving at
// `startSpeed` along the effect's up axis turned by up to `spreadAngle` degrees, and fall with
// `gravity`; each frame ages, moves and removes them (unordered swap removal), then emits.
//
// Data: one vector of particles per effect, reserved to maxParticles when the effect is enabled (and
// again at a play if maxParticles grew), so frames allocate nothing; the service keeps the list of enabled effects.

#include "platform/core/engine.h"
#include "platform/core/service_list.h"
#include "platform/core/types.h"

#include <cstdint>
#include <vector>

namespace phx {

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleEffect : public Component {
public:
    float duration = 1.0f;  // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10.0f;  // particles a second while emitting
    int burstCount = 0;  // particles at the start of each cycle
    float lifetime = 1.0f;  // seconds
    float startSpeed = 1.0f;  // units a second
    float startSize = 0.2f;  // for the renderer
    Color startColor{};  // for the renderer
    float spreadAngle = 25.0f;  // degrees around the object's up axis
    float radius = 0.0f;  // particles are born within this of the object's position
    Vec3 gravity{0.0f, 0.0f, 0.0f};
    int maxParticles = 500;
    int seed = 1;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Plain forms for wired events: with children.
    void PlayEffect() { Play(true); }
    void StopEffect() { Stop(true); }
    void ClearEffect() { Clear(true); }

    bool isEmitting() const { return emitting_; }
    // Emitting or with particles still alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // This effect (and with children its active descendants' effects) emitting or with live particles.
    bool IsAlive(bool withChildren = true) const;
    float time() const { return time_; }  // seconds into the current cycle
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances `deltaTime` seconds: ages, moves and removes particles, then emits.
    void Simulate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    ~ParticleEffect() override;

private:
    friend class ParticleSystem;
    void PlaySelf();
    void Reserve();
    void Emit(int count);
    float Random01();

    std::vector<Particle> particles_;
    bool emitting_ = false;
    bool burstPending_ = false;
    float time_ = 0.0f;
    float carry_ = 0.0f;  // fraction of a particle owed by the emission rate
    std::uint32_t rng_ = 0;
    class ParticleSystem* system_ = nullptr;
    int listIndex_ = -1;
};

// The engine service that advances the effects in frame step 5.
class ParticleSystem : public EngineSystem {
public:
    explicit ParticleSystem(Engine& engine) : engine_(engine) {}
    ~ParticleSystem() override;
    static ParticleSystem* Of(Engine& engine);

    void FrameMove(float deltaTime) override;
    void Validate() const override { effects_.Validate("particle effects"); }
    void Add(ParticleEffect& effect);
    void Remove(ParticleEffect& effect);
    int count() const { return static_cast<int>(effects_.count()); }
    // The enabled effects on active objects, in no particular order (what the renderer draws).
    const std::vector<ParticleEffect*>& effects() const { return effects_.items(); }

private:
    Engine& engine_;
    ServiceList<ParticleEffect, &ParticleEffect::listIndex_> effects_;
};

}  // namespace phx
