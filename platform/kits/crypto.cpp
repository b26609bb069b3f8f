/*
 * Encrypts and decrypts bytes with DES in CBC mode, and converts bytes to and from Base64, using
 * nettle for the ciphers and the coding. Encryption pads the data to whole blocks and decryption
 * checks and strips that padding, so both sides must use the same key and initialisation vector.
 * Sizes of key and vector that do not fit throw std::invalid_argument; data that cannot be decoded
 * throws CryptoError.
 */
#include "platform/kits/crypto.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstring>

namespace phx::crypto {
namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;

void CheckKeyAndIv(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) {
    if (key.size() != DES_KEY_SIZE)
        throw std::invalid_argument("DES key must be 8 bytes, got " + std::to_string(key.size()));
    if (iv.size() != kBlock)
        throw std::invalid_argument("DES initialisation vector must be 8 bytes, got " + std::to_string(iv.size()));
}

// Nettle's CBC functions want a cipher that takes an untyped context. These two adapters restore
// the type, which avoids calling des_encrypt through a mismatched function pointer.
void EncryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void DecryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string Printable(char c) {
    // Unsigned, because a negative char would give a negative index into the digits below.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    static const char* hex = "0123456789abcdef";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

}  // namespace

Bytes DesCbcEncrypt(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> key,
                    std::span<const std::uint8_t> iv) {
    CheckKeyAndIv(key, iv);
    // Five bytes get three bytes of value 3. Eight bytes get a whole extra block of value 8, so
    // that decryption always finds padding to remove.
    const std::size_t pad = kBlock - plain.size() % kBlock;  // 1..8, never 0
    Bytes buffer(plain.begin(), plain.end());
    buffer.insert(buffer.end(), pad, static_cast<std::uint8_t>(pad));

    des_ctx ctx;
    des_set_key(&ctx, key.data());  // weak keys still give a working schedule; parity bits are ignored
    // The CBC call overwrites its vector with the last cipher block, so it works on a copy and the
    // caller's stays as it was.
    std::uint8_t chain[kBlock];
    std::memcpy(chain, iv.data(), kBlock);
    Bytes out(buffer.size());
    cbc_encrypt(&ctx, &EncryptBlocks, kBlock, chain, buffer.size(), out.data(), buffer.data());
    return out;
}

Bytes DesCbcDecrypt(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> key,
                    std::span<const std::uint8_t> iv) {
    CheckKeyAndIv(key, iv);
    // Padding makes even empty text one block long, so no input of length 0 can be valid. This
    // also guarantees that out.back() below exists.
    if (cipher.empty() || cipher.size() % kBlock != 0) {
        throw CryptoError("not DES data: its length " + std::to_string(cipher.size()) +
                          " is not a positive multiple of 8");
    }
    des_ctx ctx;
    des_set_key(&ctx, key.data());
    std::uint8_t chain[kBlock];
    std::memcpy(chain, iv.data(), kBlock);
    Bytes out(cipher.size());
    cbc_decrypt(&ctx, &DecryptBlocks, kBlock, chain, cipher.size(), out.data(), cipher.data());

    const std::uint8_t pad = out.back();
    bool good = pad >= 1 && pad <= kBlock;
    // Each of the last pad bytes must equal pad: an ending of 03 03 03 is good and loses three
    // bytes. Since pad is at most 8 and out holds at least 8 bytes, the index stays in range.
    for (std::size_t i = 0; good && i < pad; ++i) good = out[out.size() - 1 - i] == pad;
    if (!good) throw CryptoError("bad padding or wrong key");
    out.resize(out.size() - pad);
    return out;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    // Every started group of 3 bytes takes 4 characters, '=' included: 5 bytes give 8. The raw
    // encoder writes no terminator.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    if (!bytes.empty()) base64_encode_raw(out.data(), bytes.size(), bytes.data());
    return out;
}

Bytes Base64Decode(std::string_view text) {
    // Validate first, so that the error can say where; nettle would only say "no". Stray bits in the
    // last group (which no correct encoder writes) are refused by nettle.
    std::string clean;
    clean.reserve(text.size());
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsSpace(c)) continue;
        if (c == '=') {
            // The '=' is counted and also kept in clean, as the group check and nettle both need
            // it. Once one is seen, just more '=' or white space may follow.
            ++padding;
        } else if (!InAlphabet(c) || padding > 0) {
            throw CryptoError(
                "not Base64: " + (padding > 0 && InAlphabet(c) ? std::string("text after '='") : Printable(c)) +
                " at offset " + std::to_string(i));
        }
        clean += c;
    }
    if (clean.size() % 4 != 0) {
        throw CryptoError("not Base64: " + std::to_string(clean.size()) + " characters are not whole groups of 4");
    }
    if (padding > 2) throw CryptoError("not Base64: too many '=' at the end");

    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // The extra byte keeps the buffer non-empty for empty text; length then comes back as the
    // number of bytes decoded, and out is cut to it.
    Bytes out(BASE64_DECODE_LENGTH(clean.size()) + 1);
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), clean.size(), clean.data()) || !base64_decode_final(&ctx)) {
        // Everything else was checked above: what is left is a last group with stray low bits.
        throw CryptoError("not Base64: the last group has bits set beyond the data");
    }
    out.resize(length);
    return out;
}

// Bytes are copied one for one in both directions, with no character conversion, so zero bytes
// survive.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string TextOf(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace phx::crypto
