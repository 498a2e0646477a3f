/*
 * Builds the code image from a fill byte, a tag and two segment-load sites, then computes the one
 * word that brings its plain form to the stored checksum. The sum is taken over a patched copy,
 * but the word goes into the image that is returned. Each call makes a new vector.
 */
#include "interpreter/image/rxe_code_image.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "interpreter/image/rxe_layout.h"

namespace interpreter {

namespace {
constexpr std::string_view CODE_TAG = "VALDRUNE runs natively";
constexpr std::array<uint8_t, 5> SEGMENT_LOAD_SITE = {0xCD, 0x90, 0x00, 0x8E, 0xD8};
constexpr std::array<uint8_t, 3> PLAIN_DATA_SEGMENT_LOAD = {0xB8, 0x93, 0x0F};
constexpr std::array<uint16_t, 2> SITES = {RXE_START_UP_SITE, RXE_FRAME_HANDLER_SITE};

uint16_t word_sum(const std::vector<uint8_t>& bytes) {
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum = uint16_t(sum + (bytes[i] | (bytes[i + 1] << 8)));
    return sum;
}
}  // namespace

std::vector<uint8_t> rxe_code_image() {
    static_assert(CODE_TAG.size() == RXE_START_UP_SITE);
    std::vector<uint8_t> code(RXE_CODE_BYTES, RXE_CODE_FILL);
    std::copy(CODE_TAG.begin(), CODE_TAG.end(), code.begin());
    for (uint16_t site : SITES)
        std::copy(SEGMENT_LOAD_SITE.begin(), SEGMENT_LOAD_SITE.end(), code.begin() + site);

    std::vector<uint8_t> plain = code;
    for (uint16_t site : SITES)
        std::copy(PLAIN_DATA_SEGMENT_LOAD.begin(), PLAIN_DATA_SEGMENT_LOAD.end(),
                  plain.begin() + site);
    // The word must count as zero here, or its fill bytes would enter the sum it has to balance.
    plain[RXE_BALANCE_OFFSET] = plain[RXE_BALANCE_OFFSET + 1] = 0;
    // Modulo 0x10000. Each site sums to 0x2FA less as shipped than in plain form, hence 0xD928 - 2
    // * 0x2FA = 0xD334 for the returned image.
    const auto balance = uint16_t(RXE_STORED_CHECKSUM - word_sum(plain));
    code[RXE_BALANCE_OFFSET] = uint8_t(balance);
    code[RXE_BALANCE_OFFSET + 1] = uint8_t(balance >> 8);
    return code;
}

}  // namespace interpreter
