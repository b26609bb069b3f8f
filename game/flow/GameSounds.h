#pragma once
// The sounds and vibration of play: hears the hub's and Feedback's moments and plays the sound table's
// entry for each through the engine's audio (platform/audio/audio.h), starts the table's music loop,
// and follows the save's `music`, `sound` and `vibration` switches (at activation and whenever
// Feedback::SettingsChanged says they changed).
//
// A caller may rely on:
// - Moments at a place (shots, blasts, fire walls, zones) sound at full volume within kNear of the
//   crowd and fade out by kFar; farther ones are silent. A cannon blast within kNear also vibrates.
// - Soldiers spawning pop only once the crowd has started to run (the crowd made at the level's load
//   is silent), at a pitch that rises with the crowd's number.
// - Many soldiers dying or spawning in one frame take one voice (the audio service merges them).
// - The coin sounds as each of the prize's flying coins lands, a step higher each time.
// Assumes: one per level (the level interface has it); the table is a shared data asset.

#include "platform/core/engine.h"

#include <string>

class Character;
class FollowerBehaviour;
struct SoundTable;
struct SoundEffect;
enum class SoundMoment;
namespace phx {
class AudioSystem;
class Button;
}  // namespace phx

class GameSounds : public phx::Component {
public:
    const SoundTable* table = nullptr;

    static constexpr float kNear = 12.0f;
    static constexpr float kFar = 45.0f;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Reads the save's switches into the audio service.
    void ApplySettings();
    void Play(SoundMoment moment, float volumeScale = 1.0f, int count = 0);
    // 1 near the crowd, falling to 0 at kFar.
    float Nearness(phx::Vec3 at) const;

private:
    void OnRunning() { running_ = true; }
    void Spawned(Character& c);
    void Killed(Character& c);
    void Hit(Character& c);
    void GatePassed(const std::string& label, bool grows);
    void ArrowShot(phx::Vec3 at);
    void CannonShot(phx::Vec3 at);
    void CannonBlast(phx::Vec3 at);
    void FireWall(phx::Vec3 at);
    void ZoneArmed(phx::Vec3 at);
    void ButtonClicked(phx::Button& button);
    void CoinLanded(int index);
    void Won();
    void Lost();
    void DoorsDown();

    phx::AudioSystem* audio_ = nullptr;  // the engine's service, as long as the engine
    phx::Ref<FollowerBehaviour> crowd_;
    bool running_ = false;
};
