#pragma once
// A sound named in a content file: the path of a WAV file under the content folder
// ("audio/coin.wav"), read and decoded when the field is read. A file that is missing or that does
// not decode is a fault at the field's place, with what is wrong with it, as any content fault; the
// game never meets a broken sound.

#include "platform/audio/sound_clip.h"
#include "platform/content/content.h"
#include "platform/content/registry.h"

#include <string>

namespace phx {

struct SoundFile {
    std::string path;  // as written in the file
    SoundClipRef clip;
    explicit operator bool() const { return static_cast<bool>(clip); }
};

// The clip of a content path; throws SoundFileError naming the path.
SoundClipRef ReadContentSound(const std::string& path);

template <>
struct FieldKind<SoundFile> {
    static constexpr ValueType valueType = ValueType::None;
    static constexpr ValueType contentType = ValueType::String;
    static std::string Expected() { return "the content path of a WAV file (\"audio/coin.wav\"), or null"; }
    static bool Read(const JsonValue& v, SoundFile& out, ContentContext& ctx, const std::string& p) {
        if (auto done = detail::NullOrMismatch(v, out, ctx, p, Expected())) return *done;
        try {
            SoundFile f;
            f.path = v.AsString();
            f.clip = ReadContentSound(f.path);
            out = std::move(f);
            return true;
        } catch (const SoundFileError& e) {
            ctx.Error(v, p, e.what());
            return false;
        }
    }
};

}  // namespace phx
