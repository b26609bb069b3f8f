/*
 * Each call builds the full path from the file name, and the content passes through DES under KEY
 * on its way to or from storage.
 */
#include "game/progress/EncryptedFile.h"

#include "platform/content/storage.h"

#include <stdexcept>

std::string EncryptedFile::GetPath(std::string_view fileName) {
    return phx::Storage::JoinPath(phx::Storage::JoinPath(phx::Storage::DataDir(), DEEP_PATH), fileName);
}

bool EncryptedFile::FileExists(std::string_view fileName) { return phx::Storage::FileExists(GetPath(fileName)); }

std::string EncryptedFile::ReadFile(std::string_view fileName) {
    const std::string path = GetPath(fileName);
    // A missing file and a stored empty text both come back as empty; FileExists tells them apart.
    if (!phx::Storage::FileExists(path)) return {};
    const std::string text = phx::Storage::ReadFile(path);
    try {
        return DES::DecryptFromBase64(text, KEY);
    } catch (const std::exception& e) {
        // Adds the path to the message; callers see a runtime_error, whatever type was thrown.
        throw std::runtime_error(path + ": " + e.what());
    }
}

void EncryptedFile::WriteFile(std::string_view fileName, std::string_view content) {
    phx::Storage::WriteFileAtomic(GetPath(fileName), DES::EncryptToBase64(content, KEY));
}
