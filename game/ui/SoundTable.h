#pragma once
// Which moment of play sounds like what: a data asset (content/assets/sounds.json) of one entry per
// moment (the file, its volume and pitch, whether it ducks the music, the vibration pulse it sends),
// and the music loop. A moment without an entry is silent; a moment listed twice is a fault.
// Some moments rise in pitch with a count: pitch + pitchStep × count, at most maxPitch (the spawn pop
// with the crowd's number, the coin with the coins landed before it).
// Assumes: read-only once loaded; Find is a table lookup.

#include "platform/audio/sound_file.h"

#include <array>
#include <vector>

enum class SoundMoment {
    GateRising,  // a gate that adds or multiplies
    GateFalling,  // one that subtracts or divides
    Spawn,
    Hit,
    Death,
    Arrow,
    CannonShot,
    CannonBlast,
    FireWall,
    ZoneArming,
    ButtonTap,
    Coin,
    Win,
    Loss,
    DoorsFalling,
};
inline constexpr int kSoundMoments = static_cast<int>(SoundMoment::DoorsFalling) + 1;

struct SoundEffect {
    SoundMoment moment = SoundMoment::ButtonTap;
    phx::SoundFile sound;
    float volume = 1.0f;
    float pitch = 1.0f;
    float pitchStep = 0.0f;
    float maxPitch = 2.0f;
    bool loud = false;  // ducks the music while it plays
    float vibrate = 0.0f;  // seconds of a vibration pulse; 0: none
    float vibrateStrength = 0.6f;

    float PitchFor(int count) const;
};

struct SoundTable {
    SoundTable() { index_.fill(-1); }

    phx::SoundFile music;
    float musicVolume = 0.4f;
    std::vector<SoundEffect> effects;

    const SoundEffect* Find(SoundMoment moment) const;
    void Loaded();

private:
    std::array<int, kSoundMoments> index_{};  // into effects, -1: none
};
