#pragma once
// DES in CBC mode with PKCS #7 padding, and Base64: the encodings of the save file.
//
// Guarantees:
// - DesCbcEncrypt always pads: 1 to 8 bytes, each equal to the number added, so a plaintext whose
//   length is a multiple of 8 gets a whole block of eight 8s; the ciphertext length is a positive
//   multiple of 8. DesCbcDecrypt checks the length and every padding byte before removing them.
// - Base64 is the standard alphabet (A-Z a-z 0-9 + /) with "=" padding, no line breaks.
//   Base64Decode ignores ASCII white space (as the runtime the save format comes from does) and
//   rejects anything else outside the alphabet, misplaced "=", lengths that are not whole groups and
//   a last group whose unused bits are not zero.
// - Errors in the data throw CryptoError with a text saying what is wrong ("not Base64: ...",
//   "bad padding or wrong key", ...). A key or initialisation vector that is not 8 bytes is a
//   programming error and throws std::invalid_argument.
// Assumes: single DES is what the format needs (it is weak; it hides the file, it does not protect it).
// Built on nettle (des_set_key, cbc_encrypt/cbc_decrypt, base64_encode_raw/base64_decode_update).

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace phx {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace crypto {

using Bytes = std::vector<std::uint8_t>;

Bytes DesCbcEncrypt(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> key,
                    std::span<const std::uint8_t> iv);
Bytes DesCbcDecrypt(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> key,
                    std::span<const std::uint8_t> iv);

std::string Base64Encode(std::span<const std::uint8_t> bytes);
Bytes Base64Decode(std::string_view text);

// The bytes of a text, and a text of bytes, unchanged (UTF-8 and ASCII texts are their bytes).
Bytes BytesOf(std::string_view text);
std::string TextOf(std::span<const std::uint8_t> bytes);

}  // namespace crypto
}  // namespace phx
