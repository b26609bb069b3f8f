// Mixing: each voice walks its clip at step = pitch × clip rate ÷ output rate, reading between samples
// linearly; the music wraps at its end. The duck gain moves once per block of frames, by at most what
// its glide allows in that block's time, so its steps are too short to hear.

#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace phx {

float Mixer::Read(const SoundClip& clip, double position) {
    const auto i = static_cast<std::size_t>(position);
    const std::size_t n = clip.samples.size();
    if (i >= n) return 0.0f;
    const float a = clip.samples[i];
    const float b = i + 1 < n ? clip.samples[i + 1] : 0.0f;
    const float t = static_cast<float>(position - static_cast<double>(i));
    return a + (b - a) * t;
}

void Mixer::Start(const SoundClip& clip, float pitch, float volume, bool loud) {
    if (clip.samples.empty()) return;
    Voice* slot = nullptr;
    double leastLeft = 0.0;
    for (Voice& v : voices_) {
        if (!v.clip) {
            slot = &v;
            break;
        }
        // Time left is in output frames, not samples, so pitch counts: 1000 samples at step 2 end
        // after 500 frames, before 800 samples at step 1. The first voice looked at seeds the
        // minimum, so the slot is set even when none is free.
        const double left = (static_cast<double>(v.clip->samples.size()) - v.position) / v.step;
        if (!slot || left < leastLeft) {
            slot = &v;
            leastLeft = left;
        }
    }
    // The clamp keeps the step above zero, which the division above and the end of each voice rely
    // on; NaN would pass through a clamp, hence the separate test.
    const float p = std::isfinite(pitch) ? std::clamp(pitch, 0.125f, 8.0f) : 1.0f;
    slot->clip = &clip;
    slot->position = 0.0;
    // A 22050 Hz clip at pitch 2 into 48000 Hz steps 0.91875 samples a frame. The step is fixed
    // here, so a later SetSampleRate leaves playing voices as they are.
    slot->step = static_cast<double>(p) * clip.sampleRate / rate_;
    slot->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (loud) duckHold_ = kDuckHold;
}

void Mixer::SetMusic(const SoundClip* clip, float volume) {
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (clip && clip == music_.clip) {
        music_.volume = v;
        return;
    }
    music_ = {};
    if (!clip || clip->samples.empty()) return;
    music_.clip = clip;
    music_.step = static_cast<double>(clip->sampleRate) / rate_;
    music_.volume = v;
}

void Mixer::StopAll() {
    voices_ = {};
    music_ = {};
    duck_ = 1.0f;
    duckHold_ = 0.0f;
}

int Mixer::activeVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

void Mixer::Mix(float* out, int frames) { Run<true>(out, frames); }

void Mixer::Advance(int frames) { Run<false>(nullptr, frames); }

template <bool kWrite>
void Mixer::Run(float* out, int frames) {
    constexpr int kBlock = 64;
    for (int start = 0; start < frames; start += kBlock) {
        const int count = std::min(kBlock, frames - start);
        const float seconds = static_cast<float>(count) / static_cast<float>(rate_);
        // The glide down runs inside the hold time. At 48000 Hz a full block lasts about 1.33 ms,
        // so the gain falls by about 0.017 a block and rises again by about 0.0014.
        if (duckHold_ > 0.0f) {
            duckHold_ -= seconds;
            duck_ = std::max(kDuckLevel, duck_ - seconds * (1.0f - kDuckLevel) / kDuckAttack);
        } else {
            duck_ = std::min(1.0f, duck_ + seconds * (1.0f - kDuckLevel) / kDuckRelease);
        }
        float* o = kWrite ? out + 2 * start : nullptr;
        // Positions move sample by sample either way, so a voice ends at the same sample whether
        // its sound was wanted or not.
        for (Voice& v : voices_) {
            if (!v.clip) continue;
            const double end = static_cast<double>(v.clip->samples.size());
            for (int i = 0; i < count && v.position < end; ++i) {
                if constexpr (kWrite) {
                    const float s = Read(*v.clip, v.position) * v.volume;
                    o[2 * i] += s;
                    o[2 * i + 1] += s;
                }
                v.position += v.step;
            }
            if (v.position >= end) v.clip = nullptr;
        }
        if (music_.clip) {
            const double end = static_cast<double>(music_.clip->samples.size());
            const float gain = music_.volume * duck_;
            for (int i = 0; i < count; ++i) {
                if constexpr (kWrite) {
                    const float s = Read(*music_.clip, music_.position) * gain;
                    o[2 * i] += s;
                    o[2 * i + 1] += s;
                }
                music_.position += music_.step;
                // Subtracting the length keeps the fraction, so the loop does not drift: in a clip
                // of 1000 samples, 1000.4 goes on at 0.4.
                if (music_.position >= end) music_.position -= end;
            }
        }
        // Clamping waits until voices and music are summed, and covers what the caller already had
        // in the buffer.
        if constexpr (kWrite)
            for (int i = 0; i < 2 * count; ++i) o[i] = std::clamp(o[i], -1.0f, 1.0f);
    }
}

}  // namespace phx
