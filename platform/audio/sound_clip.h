#pragma once
// A sound as the mixer plays it: mono samples in -1..1 at the file's own rate, read once from a WAV
// file and shared read-only.
//
// Guarantees: ReadWav accepts RIFF/WAVE PCM files of 8, 16, 24 or 32 bits and IEEE float files of 32
// bits, mono or with more channels (mixed down to one), at 4000..192000 samples a second, up to
// kMaxSoundFileBytes; anything else, a missing file and a damaged one are a SoundFileError naming the
// file and what is wrong with it. A clip's name is the name it was read under (its content path).

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace phx {

struct SoundClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;

    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};
using SoundClipRef = std::shared_ptr<const SoundClip>;

class SoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxSoundFileBytes = 16u << 20;

// Decodes WAV bytes; `name` goes into the clip and the errors.
SoundClipRef DecodeWav(std::string_view bytes, const std::string& name);
// Reads and decodes the file at `path`.
SoundClipRef ReadWav(const std::string& path, const std::string& name);

}  // namespace phx
