// The audio service. Asks of a frame gather in a fixed array (merged by clip) and start together in
// frame step 5; the record and the kept clips have their room reserved when the service is made, so
// the frame's work allocates nothing once every clip of a level has played once. With the null
// output the service moves the mixer on by the frame's game time itself, making no sound.

#include "platform/audio/audio.h"

#include <algorithm>

namespace phx {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), output_(std::make_unique<AudioOutput>()) {
    played_.reserve(kRecordRoom);
    kept_.reserve(64);
    mixer_.SetSampleRate(output_->sampleRate());
    output_->Attach(mixer_);
}

AudioSystem::~AudioSystem() {
    // The device stops pulling before the mixer and the clips go.
    output_.reset();
}

AudioSystem* AudioSystem::Of(Engine& engine) { return engine.system<AudioSystem>(); }

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_.reset();
    output_ = output ? std::move(output) : std::make_unique<AudioOutput>();
    mixer_.StopAll();
    mixer_.SetSampleRate(output_->sampleRate());
    ApplyMusic();
    output_->Attach(mixer_);
}

void AudioSystem::Keep(const SoundClipRef& clip) {
    for (const SoundClipRef& k : kept_)
        if (k == clip) return;
    kept_.push_back(clip);
}

void AudioSystem::Record(PlayedSound::Kind kind, const SoundClip* clip, float pitch, float volume) {
    if (played_.size() >= kRecordRoom) {
        ++unrecorded_;
        return;
    }
    played_.push_back({kind, clip, engine_.clock().time, pitch, volume});
}

void AudioSystem::PlayEffect(const SoundClipRef& clip, float pitch, float volume, bool loud) {
    if (!soundOn_ || !clip || clip->samples.empty()) return;
    for (std::size_t i = 0; i < askCount_; ++i) {
        Ask& a = asks_[i];
        if (a.clip != clip.get()) continue;
        a.pitch = std::max(a.pitch, pitch);
        a.volume = std::max(a.volume, volume);
        a.loud = a.loud || loud;
        return;
    }
    if (askCount_ == asks_.size()) return;  // a frame this busy loses its latest new sounds
    Keep(clip);
    asks_[askCount_++] = {clip.get(), pitch, volume, loud};
}

void AudioSystem::ApplyMusic() {
    output_->Lock();
    mixer_.SetMusic(musicOn_ ? music_.get() : nullptr, musicVolume_);
    output_->Unlock();
}

void AudioSystem::PlayMusic(const SoundClipRef& clip, float volume) {
    const bool same = clip && clip == music_;
    musicVolume_ = volume;
    if (clip) Keep(clip);
    music_ = clip;
    ApplyMusic();
    if (!same && musicPlaying()) Record(PlayedSound::Kind::Music, music_.get(), 1.0f, volume);
}

void AudioSystem::StopMusic() {
    music_ = nullptr;
    ApplyMusic();
}

void AudioSystem::SetMusicEnabled(bool on) {
    if (on == musicOn_) return;
    musicOn_ = on;
    ApplyMusic();
    if (musicPlaying()) Record(PlayedSound::Kind::Music, music_.get(), 1.0f, musicVolume_);
}

void AudioSystem::SetSoundEnabled(bool on) {
    soundOn_ = on;
    if (on) return;
    askCount_ = 0;
    // Effects already sounding stop with the switch; the music is its own.
    const SoundClip* music = music_.get();
    output_->Lock();
    mixer_.StopAll();
    mixer_.SetMusic(musicOn_ ? music : nullptr, musicVolume_);
    output_->Unlock();
}

void AudioSystem::Vibrate(float seconds, float strength) {
    if (!vibrationOn_ || !(seconds > 0.0f)) return;
    const float s = std::clamp(strength, 0.0f, 1.0f);
    Record(PlayedSound::Kind::Vibration, nullptr, seconds, s);
    if (vibration_) vibration_->Pulse(seconds, s);
}

int AudioSystem::activeVoices() const {
    output_->Lock();
    const int n = mixer_.activeVoices();
    output_->Unlock();
    return n;
}

float AudioSystem::musicGain() const {
    output_->Lock();
    const float g = mixer_.musicGain();
    output_->Unlock();
    return g;
}

void AudioSystem::FrameMove(float deltaTime) {
    if (askCount_ > 0) {
        output_->Lock();
        for (std::size_t i = 0; i < askCount_; ++i)
            mixer_.Start(*asks_[i].clip, asks_[i].pitch, asks_[i].volume, asks_[i].loud);
        output_->Unlock();
        for (std::size_t i = 0; i < askCount_; ++i)
            Record(PlayedSound::Kind::Effect, asks_[i].clip, asks_[i].pitch, asks_[i].volume);
        askCount_ = 0;
    }
    if (output_->pulls() || !(deltaTime > 0.0f)) return;
    // The null output: the frame's game time goes through the mixer, which has no sound to make.
    mixer_.Advance(static_cast<int>(static_cast<double>(deltaTime) * mixer_.sampleRate() + 0.5));
}

namespace {
const bool kRegistered = [] {
    RegisterEngineSystem("audio", 950, [](Engine& e) { return std::make_unique<AudioSystem>(e); });
    return true;
}();
}  // namespace

}  // namespace phx
