#pragma once
// The mixer: short effects on a fixed budget of voices plus one looping music stream, summed into
// interleaved stereo floats. It runs wherever the output wants it (an audio device's own thread, under
// that device's lock, or the game's thread for the null output) and knows no device.
//
// Guarantees:
// - Start plays a clip once at `pitch` (a rate factor: 2 is an octave up) and `volume` (0..1). With
//   every voice busy it takes the voice closest to its end, so a new effect is never lost to old ones.
// - A loud effect ducks the music: its gain glides to kDuckLevel in kDuckAttack seconds, holds while
//   loud effects keep coming and for kDuckHold seconds after the last, then glides back.
// - Mix adds nothing to the heap and never blocks; the output is clamped to -1..1.
// Assumes: every clip handed over outlives the voices playing it (the audio service keeps them).

#include "platform/audio/sound_clip.h"

#include <array>

namespace phx {

class Mixer {
public:
    static constexpr int kVoices = 12;
    static constexpr float kDuckLevel = 0.35f;
    static constexpr float kDuckAttack = 0.05f;
    static constexpr float kDuckHold = 0.5f;
    static constexpr float kDuckRelease = 0.6f;

    explicit Mixer(int sampleRate = 48000) : rate_(sampleRate) {}
    void SetSampleRate(int rate) { rate_ = rate > 0 ? rate : 48000; }
    int sampleRate() const { return rate_; }

    void Start(const SoundClip& clip, float pitch, float volume, bool loud);
    // null stops the music; the same clip again keeps it playing where it is.
    void SetMusic(const SoundClip* clip, float volume);
    void StopAll();

    // Adds `frames` stereo frames to `out` (2 × frames floats), clamped.
    void Mix(float* out, int frames);
    // As Mix into nowhere: every voice, the music and the ducking move on exactly as far.
    void Advance(int frames);

    int activeVoices() const;
    const SoundClip* music() const { return music_.clip; }
    float musicGain() const { return duck_; }  // 1, or less while ducked

private:
    struct Voice {
        const SoundClip* clip = nullptr;
        double position = 0.0;  // in the clip's samples
        double step = 1.0;
        float volume = 1.0f;
    };
    static float Read(const SoundClip& clip, double position);
    template <bool kWrite>
    void Run(float* out, int frames);

    int rate_;
    std::array<Voice, kVoices> voices_{};
    Voice music_;
    float duck_ = 1.0f;
    float duckHold_ = 0.0f;  // seconds the music stays ducked
};

}  // namespace phx
