#pragma once
// Audio and vibration: the engine service "audio" that plays effects and one music stream through an
// output (a sound device, or none), and sends vibration pulses to a vibration output.
//
// A caller may rely on:
// - PlayEffect asks for a clip to be played at a pitch and volume; the asks of one frame are started
//   together at frame step 5 (order 950). The same clip asked for again in that frame takes no second
//   voice: the one voice plays at the loudest volume and the highest pitch asked for, so a hundred
//   deaths in one frame sound once. With sound switched off nothing is asked for.
// - PlayMusic loops one clip as the music (the same clip again goes on where it is); switched off,
//   the music is silent and shows as not playing, and it comes back when switched on.
// - Vibrate sends a pulse to the vibration output when vibration is on.
// - Every effect started, music begun and pulse sent is recorded (clip, game time, pitch, volume),
//   whatever the output: up to kRecordRoom rows, room kept in advance so that playing allocates
//   nothing; later rows are only counted. Tests and headless runs read what would have been heard.
// - The null output (the default, and headless runs) mixes on the game's thread by game time, so
//   voices end and the budget fills exactly as with a device. A device that cannot open leaves the
//   null output in place and says so once per process (OpenDeviceOutput).
// Assumes: one output per engine; clips are shared read-only and the service keeps every clip it has
// played until it goes, so an output's thread never meets a freed clip.

#include "platform/audio/mixer.h"
#include "platform/core/engine.h"

#include <array>
#include <memory>
#include <vector>

namespace phx {

// Where the mix goes. A device output runs Mixer::Mix on its own thread and brackets the service's
// changes to the mixer with Lock/Unlock; the null output does neither.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int sampleRate() const { return 22050; }
    // True when the output pulls the mix itself (a device thread); false: the service mixes by game time.
    virtual bool pulls() const { return false; }
    virtual void Lock() {}
    virtual void Unlock() {}
    // Called once with the mixer to play (the output may start pulling from then on).
    virtual void Attach(Mixer& mixer) {}
};

// A phone's (or a pad's) vibration; the web build maps it to the browser's.
class VibrationOutput {
public:
    virtual ~VibrationOutput() = default;
    virtual void Pulse(float seconds, float strength) = 0;  // strength 0..1
};

struct PlayedSound {
    enum class Kind { Effect, Music, Vibration } kind = Kind::Effect;
    const SoundClip* clip = nullptr;  // none for a pulse
    double time = 0.0;  // game seconds
    float pitch = 1.0f;  // a pulse: its seconds
    float volume = 1.0f;  // a pulse: its strength
};

class AudioSystem : public EngineSystem {
public:
    static constexpr std::size_t kRecordRoom = 4096;
    static constexpr std::size_t kAsksPerFrame = 32;

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    static AudioSystem* Of(Engine& engine);

    // Replaces the output (null: the null output). The music goes on through the new one.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    void SetVibrationOutput(std::unique_ptr<VibrationOutput> output) { vibration_ = std::move(output); }
    bool hasDevice() const { return output_->pulls(); }

    void PlayEffect(const SoundClipRef& clip, float pitch = 1.0f, float volume = 1.0f, bool loud = false);
    void PlayMusic(const SoundClipRef& clip, float volume = 0.5f);
    void StopMusic();
    void Vibrate(float seconds, float strength = 1.0f);

    void SetSoundEnabled(bool on);
    void SetMusicEnabled(bool on);
    void SetVibrationEnabled(bool on) { vibrationOn_ = on; }
    bool soundEnabled() const { return soundOn_; }
    bool musicEnabled() const { return musicOn_; }
    bool vibrationEnabled() const { return vibrationOn_; }
    bool musicPlaying() const { return musicOn_ && music_ != nullptr; }
    const SoundClip* music() const { return music_.get(); }

    const std::vector<PlayedSound>& played() const { return played_; }
    std::size_t unrecorded() const { return unrecorded_; }
    void ClearRecord() {
        played_.clear();
        unrecorded_ = 0;
    }
    // Voices sounding now (read under the output's lock).
    int activeVoices() const;
    float musicGain() const;

    void FrameMove(float deltaTime) override;

private:
    struct Ask {
        const SoundClip* clip = nullptr;
        float pitch = 1.0f;
        float volume = 1.0f;
        bool loud = false;
    };
    void Keep(const SoundClipRef& clip);
    void Record(PlayedSound::Kind kind, const SoundClip* clip, float pitch, float volume);
    void ApplyMusic();

    Engine& engine_;
    Mixer mixer_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<VibrationOutput> vibration_;
    std::array<Ask, kAsksPerFrame> asks_{};
    std::size_t askCount_ = 0;
    std::vector<SoundClipRef> kept_;
    SoundClipRef music_;
    float musicVolume_ = 0.5f;
    bool soundOn_ = true, musicOn_ = true, vibrationOn_ = true;
    std::vector<PlayedSound> played_;
    std::size_t unrecorded_ = 0;
};

// Opens the machine's sound device for `audio` (SDL's audio; SDL_AUDIODRIVER picks the driver). False,
// with the null output kept, when there is none; the first failure in a process is logged as a
// warning saying the game plays silently.
bool OpenDeviceOutput(AudioSystem& audio);
// Opens the first vibration the machine offers (a haptic device or a game controller's rumble); false
// when it has none.
bool OpenDeviceVibration(AudioSystem& audio);

}  // namespace phx
