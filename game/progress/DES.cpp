/*
 * The text forms check the key, convert between text and bytes and leave the cipher work to the
 * byte forms, which pass the password on without calling KeyBytes.
 */
#include "game/progress/DES.h"

#include "platform/kits/crypto.h"

#include <stdexcept>

namespace {

std::vector<std::uint8_t> KeyBytes(std::string_view key) {
    if (!DES::IsValidKey(key)) throw std::invalid_argument("a DES key must be exactly 8 ASCII characters");
    return phx::crypto::BytesOf(key);
}

}  // namespace

std::string DES::EncryptToBase64(std::string_view message, std::string_view key) {
    const auto password = KeyBytes(key);
    // Padding always adds 1 to 8 bytes, so a 3-byte message becomes 8 bytes and 12 Base64
    // characters, and an 8-byte one becomes 16 bytes and 24 characters.
    return phx::crypto::Base64Encode(Encrypt(phx::crypto::BytesOf(message), password));
}

std::string DES::DecryptFromBase64(std::string_view base64, std::string_view key) {
    // The key is checked before the text is decoded, so a bad key is reported even when the text
    // is damaged too.
    const auto password = KeyBytes(key);
    return Decrypt(phx::crypto::Base64Decode(base64), password);
}

std::vector<std::uint8_t> DES::Encrypt(std::span<const std::uint8_t> messageBytes,
                                       std::span<const std::uint8_t> passwordBytes) {
    return phx::crypto::DesCbcEncrypt(messageBytes, passwordBytes, passwordBytes);
}

std::string DES::Decrypt(std::span<const std::uint8_t> encryptedMessageBytes,
                         std::span<const std::uint8_t> passwordBytes) {
    // Texts are UTF-8 bytes; a byte run that is not valid UTF-8 fails later, in the JSON reader.
    return phx::crypto::TextOf(phx::crypto::DesCbcDecrypt(encryptedMessageBytes, passwordBytes, passwordBytes));
}
