// WAV reading. A RIFF file is a list of chunks (4-byte id, 4-byte little-endian size, the bytes, a pad
// byte when the size is odd); "fmt " says how the samples are laid out and "data" holds them. Other
// chunks are skipped. Every length is checked against what is left before it is used.

#include "platform/audio/sound_clip.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace phx {

namespace {

// Building the value byte by byte works at unaligned addresses and on hosts of either byte order.
// Each byte is widened before its shift, so the top one never lands in a signed int's sign bit.
std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

[[noreturn]] void Fail(const std::string& name, const std::string& what) { throw SoundFileError(name + ": " + what); }

// Turns one stored sample into a float in -1..1. The caller has checked the width: a float sample
// is read as 32 bits whatever `bits` says.
float Sample(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        const std::uint32_t u = U32(p);
        std::memcpy(&f, &u, sizeof f);
        // Only NaN differs from itself; it becomes silence here, as it would otherwise spread
        // through every sum it enters.
        return f == f ? (f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f) : 0.0f;
    }
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
        return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
        // The three bytes go into the top of the word so that the sign bit lands in place;
        // dividing by 256 is then exact. Bytes FF FF FF become -256, then -1.
        std::int32_t v =
            static_cast<std::int32_t>(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
        return static_cast<float>(v / 256) / 8388608.0f;
    }
    default:
        return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 65536) / 32768.0f;
    }
}

}  // namespace

SoundClipRef DecodeWav(std::string_view bytes, const std::string& name) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        Fail(name, "not a WAV file (it does not start with RIFF....WAVE)");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataBytes = 0;
    for (std::size_t at = 12; at + 8 <= n;) {
        const std::uint32_t size = U32(b + at + 4);
        const std::size_t body = at + 8;
        // Subtracting on this side cannot wrap, because the loop condition keeps body within n;
        // adding a huge size to body could wrap where size_t is 32 bits.
        if (size > n - body)
            Fail(name, "chunk '" + std::string(bytes.substr(at, 4)) + "' runs past the end of the file");
        if (std::memcmp(b + at, "fmt ", 4) == 0) {
            if (size < 16) Fail(name, "its fmt chunk is shorter than 16 bytes");
            format = U16(b + body);
            channels = U16(b + body + 2);
            // A rate too large for int turns negative here and is refused by the range check
            // below.
            rate = static_cast<int>(U32(b + body + 4));
            bits = U16(b + body + 14);
            // The sub-format's first two bytes lie at offsets 24 and 25, so the chunk must hold at
            // least 26 bytes.
            if (format == 0xFFFE && size >= 26) format = U16(b + body + 24);  // extensible: the sub-format
        } else if (std::memcmp(b + at, "data", 4) == 0) {
            // Only the place is noted, because the samples cannot be decoded until fmt is known;
            // the two chunks may come in either order.
            data = b + body;
            dataBytes = size;
        }
        // An odd size skips its pad byte: a 5-byte chunk at 12 puts the next one at 26. If the pad
        // is absent at the file's end, the loop simply stops.
        at = body + size + (size & 1u);
    }
    if (format == 0) Fail(name, "it has no fmt chunk");
    if (!data) Fail(name, "it has no data chunk");
    const bool isFloat = format == 3;
    if (format != 1 && !isFloat) Fail(name, "format " + std::to_string(format) + " is not PCM or float samples");
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        Fail(name, std::to_string(bits) + "-bit samples are not supported");
    if (channels < 1 || channels > 8) Fail(name, std::to_string(channels) + " channels are not supported");
    if (rate < 4000 || rate > 192000)
        Fail(name, "a rate of " + std::to_string(rate) + " samples a second is not supported");

    auto clip = std::make_shared<SoundClip>();
    clip->name = name;
    clip->sampleRate = rate;
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    const std::size_t frame = width * static_cast<std::size_t>(channels);
    // The checks above make a frame at least one byte. An incomplete last frame is dropped: 10
    // bytes of 16-bit stereo give 2 frames.
    const std::size_t frames = dataBytes / frame;
    clip->samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += Sample(data + i * frame + static_cast<std::size_t>(c) * width, bits, isFloat);
        // Averaging rather than summing keeps the mono sample in -1..1: 0.5 and -0.1 give 0.2.
        clip->samples[i] = sum / static_cast<float>(channels);
    }
    return clip;
}

SoundClipRef ReadWav(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(name, "cannot be opened (" + path + ")");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) Fail(name, "cannot be read (" + path + ")");
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::size_t>(size) > kMaxSoundFileBytes)
        Fail(name, "is larger than " + std::to_string(kMaxSoundFileBytes >> 20) + " MB");
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) Fail(name, "cannot be read (" + path + ")");
    return DecodeWav(bytes, name);
}

}  // namespace phx
