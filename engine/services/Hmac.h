// HMAC-SHA-256 for signing upload batches, so the secret key itself never leaves the device.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view data);
Sha256Digest hmacSha256(std::string_view key, std::string_view message);
std::string base64(const Sha256Digest& digest);
std::string hex(const Sha256Digest& digest);

}  // namespace engine
