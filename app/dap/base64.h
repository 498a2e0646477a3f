#pragma once
// Base64 (RFC 4648, with padding), as the protocol carries memory bytes.

#include <cstdint>
#include <span>
#include <string>

namespace app::dap {

std::string base64_encode(std::span<const uint8_t> bytes);

}  // namespace app::dap
