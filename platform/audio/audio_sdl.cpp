// The machine's sound device and vibration through SDL. The device's callback runs on SDL's audio
// thread and only mixes; the service's changes to the mixer take SDL's device lock. A device that
// cannot open (no driver, no card, a headless box) is reported once per process, and the game plays
// on through the null output.

#include "platform/audio/audio.h"
#include "platform/core/log.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <string>

namespace phx {

namespace {

std::atomic<bool> g_toldNoDevice{false};
std::atomic<bool> g_toldNoVibration{false};

class SdlAudioOutput : public AudioOutput {
public:
    // Made after SDL's audio is initialised; it quits it when it goes.
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void SetDevice(SDL_AudioDeviceID device, int rate) {
        device_ = device;
        rate_ = rate;
    }
    int sampleRate() const override { return rate_; }
    bool pulls() const override { return true; }
    void Lock() override { SDL_LockAudioDevice(device_); }
    void Unlock() override { SDL_UnlockAudioDevice(device_); }
    void Attach(Mixer& mixer) override {
        Lock();
        mixer_ = &mixer;
        Unlock();
        SDL_PauseAudioDevice(device_, 0);
    }

    static void Callback(void* self, Uint8* stream, int bytes) {
        auto* out = static_cast<SdlAudioOutput*>(self);
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
        if (out->mixer_)
            out->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
    }

private:
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 48000;
    Mixer* mixer_ = nullptr;
};

class SdlVibration : public VibrationOutput {
public:
    SdlVibration(SDL_Haptic* haptic, SDL_Joystick* pad) : haptic_(haptic), pad_(pad) {}
    ~SdlVibration() override {
        if (haptic_) SDL_HapticClose(haptic_);
        if (pad_) SDL_JoystickClose(pad_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_JOYSTICK);
    }
    void Pulse(float seconds, float strength) override {
        const auto ms = static_cast<Uint32>(seconds * 1000.0f);
        if (haptic_) SDL_HapticRumblePlay(haptic_, strength, ms);
        if (pad_) {
            const auto level = static_cast<Uint16>(strength * 65535.0f);
            SDL_JoystickRumble(pad_, level, level, ms);
        }
    }

private:
    SDL_Haptic* haptic_;
    SDL_Joystick* pad_;
};

void TellOnce(std::atomic<bool>& told, log::Level level, const std::string& text) {
    if (!told.exchange(true)) log::Write(level, text);
}

}  // namespace

bool OpenDeviceOutput(AudioSystem& audio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        TellOnce(g_toldNoDevice, log::Level::Warning,
                 std::string("No sound device (") + SDL_GetError() + "): the game plays silently");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudioOutput::Callback;
    auto output = std::make_unique<SdlAudioOutput>();
    want.userdata = output.get();
    // The callback reads the mixer as floats in stereo: SDL converts to whatever the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        TellOnce(g_toldNoDevice, log::Level::Warning,
                 std::string("No sound device (") + SDL_GetError() + "): the game plays silently");
        return false;
    }
    output->SetDevice(device, have.freq);
    log::Info(std::string("Sound through ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") +
              " at " + std::to_string(have.freq) + " Hz");
    audio.SetOutput(std::move(output));
    return true;
}

bool OpenDeviceVibration(AudioSystem& audio) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_JOYSTICK) != 0) {
        TellOnce(g_toldNoVibration, log::Level::Info, "No vibration on this machine");
        return false;
    }
    SDL_Haptic* haptic = nullptr;
    for (int i = 0; i < SDL_NumHaptics() && !haptic; ++i) {
        haptic = SDL_HapticOpen(i);
        if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
            SDL_HapticClose(haptic);
            haptic = nullptr;
        }
    }
    // A pad that can rumble, through the joystick layer: it needs no controller mapping.
    SDL_Joystick* pad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks() && !haptic && !pad; ++i) {
        pad = SDL_JoystickOpen(i);
        if (pad && !SDL_JoystickHasRumble(pad)) {
            SDL_JoystickClose(pad);
            pad = nullptr;
        }
    }
    if (!haptic && !pad) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_JOYSTICK);
        TellOnce(g_toldNoVibration, log::Level::Info, "No vibration on this machine");
        return false;
    }
    audio.SetVibrationOutput(std::make_unique<SdlVibration>(haptic, pad));
    return true;
}

}  // namespace phx
