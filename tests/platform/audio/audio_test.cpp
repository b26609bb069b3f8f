// The audio room: WAV reading and its faults, the mixer's voice budget, pitch and ducking, and the
// service's merging of a frame's asks, its switches, its record and its vibration.

#include "platform/audio/audio.h"
#include "platform/audio/sound_file.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

using namespace phx;

namespace {

// A WAV file's bytes: PCM of `bits` bits, `channels` channels, the given frames (each -1..1).
std::string Wav(int bits, int channels, int rate, const std::vector<float>& samples, int format = 1) {
    // Samples are taken in order with no regard to channels, so a stereo caller passes left and
    // right values in turn. A depth other than 16 goes through the 8-bit branch.
    std::string data;
    for (float s : samples) {
        if (bits == 16) {
            // The cast drops the fraction: 0.5 becomes 16383 rather than 16383.5. That is one
            // reason the reading tests compare with a tolerance instead of exactly.
            const auto v = static_cast<std::int16_t>(s * 32767.0f);
            data.push_back(static_cast<char>(v & 0xff));
            data.push_back(static_cast<char>((v >> 8) & 0xff));
        } else {
            // 8-bit WAV samples are unsigned with silence at 128, so 1.0 is stored as 127 + 128 =
            // 255.
            data.push_back(static_cast<char>(static_cast<int>(s * 127.0f) + 128));
        }
    }
    // WAV numbers are little-endian. Each cast to char keeps the low eight bits of what the shift
    // leaves.
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    // Bytes of one frame across its channels: 16-bit stereo gives 16 / 8 * 2 = 4. The header needs
    // it both as the block size and, times the rate, as the bytes per second.
    const int frame = bits / 8 * channels;
    std::string fmt = u16(static_cast<std::uint16_t>(format)) + u16(static_cast<std::uint16_t>(channels)) +
        u32(static_cast<std::uint32_t>(rate)) + u32(static_cast<std::uint32_t>(rate * frame)) +
        u16(static_cast<std::uint16_t>(frame)) + u16(static_cast<std::uint16_t>(bits));
    // The LIST chunk makes the reader skip a chunk it has no use for. Its size is odd, so RIFF
    // wants a pad byte after "abc" that the size of 3 leaves out; a reader that forgets the pad
    // would look for "data" one byte early.
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "LIST" + u32(3) + "abc" + std::string(1, '\0') +
        "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// Builds a clip that holds one constant value, so the peak of a mix can be worked out by hand as
// value times volume. At the default rate 22050 samples last one second.
SoundClipRef Tone(const char* name, int samples, float value = 0.5f, int rate = 22050) {
    auto c = std::make_shared<SoundClip>();
    c->name = name;
    c->sampleRate = rate;
    c->samples.assign(static_cast<std::size_t>(samples), value);
    return c;
}

// An output that pulls like a device, mixed by the test when it wants.
class TestOutput : public AudioOutput {
public:
    // Keeps the address of the test's own pointer, which must still exist when Attach writes
    // through it.
    explicit TestOutput(Mixer** where) : where_(where) {}
    int sampleRate() const override { return 22050; }
    bool pulls() const override { return true; }
    void Attach(Mixer& mixer) override { *where_ = &mixer; }

private:
    Mixer** where_;
};

// Mixes the given number of frames and returns the largest level in them. The mixer moves on by
// that many frames, so some tests call it just to let time pass and drop the result.
float Peak(Mixer& m, int frames) {
    // Two values for each frame, since the mixer's output is stereo.
    std::vector<float> out(static_cast<std::size_t>(2 * frames), 0.0f);
    m.Mix(out.data(), frames);
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Notes the length of each pulse in a vector the test owns and ignores the second argument. The
// vector has to outlive this output.
struct Pulses : VibrationOutput {
    std::vector<float>* seconds;
    explicit Pulses(std::vector<float>* s) : seconds(s) {}
    void Pulse(float s, float) override { seconds->push_back(s); }
};

}  // namespace

TEST(SoundFile, ReadsPcmAndMixesChannelsDown) {
    const SoundClipRef mono = DecodeWav(Wav(16, 1, 22050, {0.5f, -0.5f, 0.25f}), "mono.wav");
    ASSERT_EQ(mono->samples.size(), 3u);
    EXPECT_NEAR(mono->samples[1], -0.5f, 1e-3f);
    EXPECT_EQ(mono->sampleRate, 22050);
    // Two channels of one frame each: (0.5 + -0.25) / 2.
    const SoundClipRef stereo = DecodeWav(Wav(16, 2, 44100, {0.5f, -0.25f, 0.1f, 0.1f}), "stereo.wav");
    ASSERT_EQ(stereo->samples.size(), 2u);
    EXPECT_NEAR(stereo->samples[0], 0.125f, 1e-3f);
    // The stored byte 255 comes back as (255 - 128) / 128, a little short of 1.
    EXPECT_NEAR(DecodeWav(Wav(8, 1, 8000, {1.0f}), "8bit.wav")->samples[0], 127.0f / 128.0f, 1e-3f);
}

TEST(SoundFile, DamagedFilesAreErrorsNamingTheFileAndTheFault) {
    const std::string good = Wav(16, 1, 22050, {0.1f, 0.2f});
    // The bytes are a std::string because WAV data holds zero bytes, which would cut a C string
    // short. The fault is a part of the expected message, not the whole of it.
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    };
    // The patched and cut cases rely on the layout Wav writes: the channel count starts at byte
    // 22, the bit depth at byte 34, and the fmt chunk ends at byte 36. The "cut" case leaves one
    // of the four data bytes its header promises. Changing the chunks in Wav means working these
    // offsets out again.
    const Case cases[] = {
        {"empty", "", "not a WAV file"},
        {"text", "hello, this is not a sound at all", "not a WAV file"},
        {"cut", good.substr(0, good.size() - 3), "runs past the end"},
        {"compressed", Wav(16, 1, 22050, {0.1f}, 2), "format 2 is not PCM"},
        {"odd bits",
         [] {
             std::string w = Wav(16, 1, 22050, {0.1f});
             w[34] = 12;
             return w;
         }(),
         "12-bit"},
        {"no channels",
         [] {
             std::string w = Wav(16, 1, 22050, {0.1f});
             w[22] = 0;
             return w;
         }(),
         "0 channels"},
        {"slow", Wav(16, 1, 100, {0.1f}), "a rate of 100"},
        {"no data", good.substr(0, 36), "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeWav(c.bytes, "audio/broken.wav");
            // Reached when DecodeWav returns normally. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "read without an error";
        } catch (const SoundFileError& e) {
            EXPECT_NE(std::string(e.what()).find("audio/broken.wav: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    // Reading by content path reports a missing file, and a path that climbs out with "..",
    // through the same error type as damaged bytes.
    EXPECT_THROW(ReadContentSound("audio/no-such-sound.wav"), SoundFileError);
    EXPECT_THROW(ReadContentSound("../outside.wav"), SoundFileError);
}

TEST(Mixer, AFullBudgetGivesTheNewEffectTheVoiceNearestItsEnd) {
    Mixer m(22050);
    std::vector<SoundClipRef> clips;
    // Each clip is 100 samples longer than the one before, so the voice started first is the one
    // nearest its end. At volume 0.01 a voice adds just 0.5 * 0.01 = 0.005 to the mix.
    for (int i = 0; i < Mixer::kVoices; ++i) clips.push_back(Tone("long", 22050 + i * 100));
    for (const auto& c : clips) m.Start(*c, 1.0f, 0.01f, false);
    EXPECT_EQ(m.activeVoices(), Mixer::kVoices);
    const SoundClipRef late = Tone("late", 100, 0.9f);
    m.Start(*late, 1.0f, 1.0f, false);
    EXPECT_EQ(m.activeVoices(), Mixer::kVoices);
    // The new one sounds (its level is well above the quiet ones together).
    EXPECT_GT(Peak(m, 50), 0.8f);
    // At twice the pitch a clip of 22050 samples ends in half a second.
    Mixer fast(22050);
    const SoundClipRef second = Tone("second", 22050);
    fast.Start(*second, 2.0f, 1.0f, false);
    // 11000 frames at pitch 2 use up 22000 of the 22050 samples, so the voice is still there. The
    // next 100 frames carry it past the end.
    Peak(fast, 11000);
    EXPECT_EQ(fast.activeVoices(), 1);
    Peak(fast, 100);
    EXPECT_EQ(fast.activeVoices(), 0);
}

TEST(Mixer, LoudEffectsDuckTheMusicThenItComesBack) {
    Mixer m(22050);
    const SoundClipRef music = Tone("music", 22050, 0.5f);
    // The bang is made of zeros: it ducks the music without adding any level, so the peaks below
    // measure the music alone.
    const SoundClipRef bang = Tone("bang", 2205, 0.0f);
    m.SetMusic(music.get(), 1.0f);
    EXPECT_NEAR(Peak(m, 256), 0.5f, 1e-3f);
    m.Start(*bang, 1.0f, 1.0f, true);
    Peak(m, 22050 / 5);  // 0.2 s: well past the attack
    EXPECT_NEAR(m.musicGain(), Mixer::kDuckLevel, 1e-3f);
    EXPECT_NEAR(Peak(m, 64), 0.5f * Mixer::kDuckLevel, 0.01f);
    Peak(m, 22050 * 2);  // hold and release are over
    // The gain has to return to 1 itself, not just near it, or the music would stay slightly quiet
    // after a duck.
    EXPECT_FLOAT_EQ(m.musicGain(), 1.0f);
    // A quiet effect leaves it alone; the music loops past its end.
    m.Start(*bang, 1.0f, 1.0f, false);
    Peak(m, 22050 / 5);
    EXPECT_FLOAT_EQ(m.musicGain(), 1.0f);
    // By now 53240 frames have been mixed, more than twice the music's 22050 samples, and the
    // mixer still holds the same clip.
    EXPECT_EQ(m.music(), music.get());
}

TEST(Mixer, AdvancingIsMixingIntoNowhere) {
    // Two mixers given the same sounds, one mixed and one only moved on in frame-sized pieces, end
    // their voices at the same sample and then sound alike to the bit.
    const SoundClipRef music = Tone("music", 3000, 0.3f);
    const SoundClipRef shot = Tone("shot", 1500, 0.6f);
    const SoundClipRef hit = Tone("hit", 2200, 0.2f);
    Mixer heard(22050), silent(22050);
    for (Mixer* m : {&heard, &silent}) {
        m->SetMusic(music.get(), 0.8f);
        // At pitch 1.3 the shot's 1500 samples last about 1154 frames; at 0.7 the hit's 2200 last
        // about 3143. The pieces below add up to 1567, which falls between the two.
        m->Start(*shot, 1.3f, 1.0f, true);
        m->Start(*hit, 0.7f, 0.5f, false);
    }
    std::vector<float> out(2 * 400, 0.0f);
    // 367 and 368 are the whole-sample steps of a sixtieth of a second at 22050 (367.5). The shot
    // ends inside the piece of 64, so a voice ending partway through a piece is covered too.
    for (int piece : {367, 368, 367, 1, 64, 400}) {
        std::fill(out.begin(), out.end(), 0.0f);
        heard.Mix(out.data(), piece);
        silent.Advance(piece);
        EXPECT_EQ(heard.activeVoices(), silent.activeVoices());
        // Exact equality is meant: Advance has to take the gain through the same steps as Mix, or
        // the later samples would differ.
        EXPECT_EQ(heard.musicGain(), silent.musicGain());
    }
    EXPECT_EQ(heard.activeVoices(), 1);  // the hit still sounds, the shot is over
    std::vector<float> a(2 * 256, 0.0f), b(2 * 256, 0.0f);
    heard.Mix(a.data(), 256);
    silent.Mix(b.data(), 256);
    EXPECT_EQ(a, b);
}

TEST(AudioSystem, AHundredAsksOfOneFrameTakeOneVoice) {
    Engine engine;
    AudioSystem& audio = *AudioSystem::Of(engine);
    const SoundClipRef death = Tone("death", 4000);
    // The pitches rise from 1.0 to 1.99 at volume 0.3, and the ask after the loop is the loudest
    // but has the lowest pitch. The merged sound therefore takes its volume and its pitch from
    // different asks.
    for (int i = 0; i < 100; ++i) audio.PlayEffect(death, 1.0f + 0.01f * static_cast<float>(i), 0.3f);
    audio.PlayEffect(death, 1.0f, 0.8f);
    engine.StepFrames(1);
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_EQ(audio.played()[0].clip, death.get());
    EXPECT_FLOAT_EQ(audio.played()[0].volume, 0.8f);  // the loudest ask
    EXPECT_NEAR(audio.played()[0].pitch, 1.99f, 1e-4f);  // the highest
    EXPECT_EQ(audio.activeVoices(), 1);
    // The next frame's ask is a sound of its own; the null output lets voices run out by game time.
    audio.PlayEffect(death);
    engine.StepFrames(1);
    EXPECT_EQ(audio.played().size(), 2u);
    EXPECT_EQ(audio.activeVoices(), 2);
    engine.StepFrames(30);
    EXPECT_EQ(audio.activeVoices(), 0);
}

TEST(AudioSystem, TheSwitchesSilenceSoundMusicAndVibration) {
    Engine engine;
    AudioSystem& audio = *AudioSystem::Of(engine);
    Mixer* mixer = nullptr;
    audio.SetOutput(std::make_unique<TestOutput>(&mixer));
    // SetOutput has to attach the mixer before it returns, because the test mixes through this
    // pointer from here on.
    ASSERT_NE(mixer, nullptr);
    std::vector<float> pulses;
    audio.SetVibrationOutput(std::make_unique<Pulses>(&pulses));
    const SoundClipRef music = Tone("music", 22050, 0.25f), pop = Tone("pop", 22050, 0.5f);

    audio.PlayMusic(music, 1.0f);
    audio.PlayEffect(pop);
    audio.Vibrate(0.05f);
    engine.StepFrames(1);
    EXPECT_TRUE(audio.musicPlaying());
    // Music and effect add up at full level: 0.25 + 0.5.
    EXPECT_NEAR(Peak(*mixer, 64), 0.75f, 1e-3f);
    EXPECT_EQ(audio.played().size(), 3u);
    EXPECT_EQ(pulses.size(), 1u);

    audio.SetSoundEnabled(false);  // the effect sounding stops; the music plays on
    audio.PlayEffect(pop);
    engine.StepFrames(1);
    EXPECT_NEAR(Peak(*mixer, 64), 0.25f, 1e-3f);
    audio.SetMusicEnabled(false);
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_EQ(Peak(*mixer, 64), 0.0f);
    audio.SetVibrationEnabled(false);
    audio.Vibrate(0.05f);
    // The record still holds the music, the effect and the pulse from the first frame. What was
    // asked for while switched off is neither recorded nor passed on.
    EXPECT_EQ(audio.played().size(), 3u);
    EXPECT_EQ(pulses.size(), 1u);

    audio.SetMusicEnabled(true);  // the music comes back, and says so in the record
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_NEAR(Peak(*mixer, 64), 0.25f, 1e-3f);
    // PlayMusic was not called again, so the service has to remember its music while the switch is
    // off.
    ASSERT_EQ(audio.played().size(), 4u);
    EXPECT_EQ(audio.played()[3].kind, PlayedSound::Kind::Music);
}

TEST(AudioSystem, TheRecordKeepsItsRoomAndCountsWhatNoLongerFits) {
    Engine engine;
    AudioSystem& audio = *AudioSystem::Of(engine);
    const SoundClipRef pop = Tone("pop", 10);
    // One ask a frame, because several asks for the same clip within a frame would merge into a
    // single entry.
    for (std::size_t i = 0; i < AudioSystem::kRecordRoom + 5; ++i) {
        audio.PlayEffect(pop);
        engine.StepFrames(1);
    }
    EXPECT_EQ(audio.played().size(), AudioSystem::kRecordRoom);
    // An unchanged capacity shows that the record did not grow its storage to take in the extra
    // sounds.
    EXPECT_EQ(audio.played().capacity(), AudioSystem::kRecordRoom);
    EXPECT_EQ(audio.unrecorded(), 5u);
}

TEST(AudioSystem, WithoutASoundDeviceItPlaysSilentlyAndSaysSoOnce) {
    Engine engine;
    AudioSystem& audio = *AudioSystem::Of(engine);
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, since setenv may invalidate the pointer getenv returned.
    const std::string kept = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    log::LogCapture log;
    EXPECT_FALSE(OpenDeviceOutput(audio));
    EXPECT_FALSE(OpenDeviceOutput(audio));
    // The environment belongs to the whole test process, so it is put back for the tests that
    // follow. A variable that was not set is removed again rather than left empty.
    if (before)
        ::setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    // Two failed openings may log one warning at most; none is accepted as well.
    EXPECT_LE(log.Count(log::Level::Warning), 1);
    EXPECT_FALSE(audio.hasDevice());
    // It still plays, to the null output.
    const SoundClipRef pop = Tone("pop", 100);
    audio.PlayEffect(pop);
    engine.StepFrames(1);
    EXPECT_EQ(audio.played().size(), 1u);
}
