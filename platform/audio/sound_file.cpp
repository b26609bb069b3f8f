// Sounds named by content files, read from under the content folder.

#include "platform/audio/sound_file.h"

namespace phx {

SoundClipRef ReadContentSound(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos)
        throw SoundFileError("'" + path + "' is not a path inside the content folder");
    return ReadWav(Content::PathOf(path), path);
}

}  // namespace phx
