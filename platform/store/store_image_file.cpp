// The store image file: a fixed header, the area table, the used bytes and a CRC-32 of
// everything before it. All numbers little-endian.

#include <algorithm>

#include "platform/host/host_file.h"
#include "platform/store/crc32.h"
#include "platform/store/store_image.h"

namespace platform {

namespace {

constexpr std::array<uint8_t, 8> IMAGE_MAGIC = {'N', 'I', 'M', 'S', 'T', 'O', 'R', 'E'};
constexpr uint16_t IMAGE_VERSION = 1;
// magic, version, table length, base address, used length
constexpr uint32_t IMAGE_HEADER_BYTES = 8 + 2 + 2 + 4 + 4;
constexpr uint32_t IMAGE_CRC_BYTES = 4;
constexpr uint32_t IMAGE_FIXED_BYTES = IMAGE_HEADER_BYTES + STORE_TABLE_BYTES + IMAGE_CRC_BYTES;
// The limit in the header is spelled out in plain numbers; this stops the build if the layout here
// changes without it.
static_assert(MAX_STORE_IMAGE_BYTES == IMAGE_FIXED_BYTES + (STORE_LIMIT - STORE_LOWEST));

uint32_t get32(const uint8_t* p) {
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
    // overflow when shifted by 24.
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
// Writes v little-endian at p and returns the position after it.
uint8_t* put(uint8_t* p, uint32_t v, int bytes) {
    // Lowest byte first: 0x1BE70 in 4 bytes becomes 70 BE 01 00.
    for (int i = 0; i < bytes; ++i) *p++ = uint8_t(v >> (8 * i));
    return p;
}

uint32_t crc_of(std::span<const uint8_t> bytes) {
    return crc32_of(bytes);
}

[[noreturn]] void refuse(const std::string& file, const std::string& fault) {
    throw StoreImageError(file + ": " + fault);
}

}  // namespace

std::vector<uint8_t> encode_store_image(const StoreImage& image) {
    // Sized in full up front, since the writes below go through a bare pointer and cannot grow it.
    // A fresh store takes 125 + 922 = 1047 bytes. Consistency is not checked here;
    // write_store_image does that before calling.
    std::vector<uint8_t> out(IMAGE_FIXED_BYTES + image.used.size());
    uint8_t* p = std::copy(IMAGE_MAGIC.begin(), IMAGE_MAGIC.end(), out.data());
    p = put(p, IMAGE_VERSION, 2);
    p = put(p, STORE_TABLE_BYTES, 2);
    p = put(p, image.base, 4);
    p = put(p, uint32_t(image.used.size()), 4);
    p = std::copy(image.table.begin(), image.table.end(), p);
    p = std::copy(image.used.begin(), image.used.end(), p);
    // Has to come last, as it covers every byte written above but not its own four.
    put(p, crc_of(std::span(out).first(out.size() - IMAGE_CRC_BYTES)), 4);
    return out;
}

// Each check makes the next read possible: the header must be there before its fields are read,
// and the total length must match before the checksum and the used bytes are located.
StoreImage decode_store_image(std::span<const uint8_t> bytes, const std::string& file_name) {
    if (bytes.size() < IMAGE_HEADER_BYTES)
        refuse(file_name, "truncated: " + std::to_string(bytes.size()) +
                              " bytes, shorter than the image header");
    if (!std::equal(IMAGE_MAGIC.begin(), IMAGE_MAGIC.end(), bytes.begin()))
        refuse(file_name, "not a store image (bad magic)");
    const uint16_t version = get16(&bytes[8]);
    if (version != IMAGE_VERSION)
        refuse(file_name, "store image version " + std::to_string(version) +
                              " is not supported (this build reads version " +
                              std::to_string(IMAGE_VERSION) + ")");
    if (get16(&bytes[10]) != STORE_TABLE_BYTES)
        refuse(file_name, "the area table is " + std::to_string(get16(&bytes[10])) +
                              " bytes long, not " + std::to_string(STORE_TABLE_BYTES));
    const uint32_t used_bytes = get32(&bytes[16]);
    // Added in 64 bits because the length comes from the file: 0xFFFFFFFF plus 125 would wrap to
    // 124 in 32 bits and let a short file pass as too long instead of truncated.
    const uint64_t expected = uint64_t(IMAGE_FIXED_BYTES) + used_bytes;
    if (bytes.size() < expected)
        refuse(file_name, "truncated: " + std::to_string(bytes.size()) + " bytes of " +
                              std::to_string(expected));
    if (bytes.size() > expected)
        refuse(file_name,
               std::to_string(bytes.size() - expected) + " bytes follow the end of the image");
    const uint32_t stored_crc = get32(&bytes[expected - IMAGE_CRC_BYTES]);
    const uint32_t crc = crc_of(bytes.first(expected - IMAGE_CRC_BYTES));
    if (stored_crc != crc) refuse(file_name, "checksum mismatch: the image is corrupt");

    StoreImage image;
    image.base = get32(&bytes[12]);
    std::copy_n(&bytes[IMAGE_HEADER_BYTES], STORE_TABLE_BYTES, image.table.begin());
    // With no used bytes this points at the checksum, which is still inside the buffer, and the
    // assign copies nothing.
    const uint8_t* used = &bytes[IMAGE_HEADER_BYTES + STORE_TABLE_BYTES];
    image.used.assign(used, used + used_bytes);
    // A matching checksum only shows that the bytes are as they were encoded; whether they form a
    // store is decided here.
    if (auto fault = store_fault(image)) refuse(file_name, "inconsistent store: " + *fault);
    return image;
}

StoreImage read_store_image(const std::filesystem::path& path) {
    const HostRead file =
        host_read_file(path.string(), MAX_STORE_IMAGE_BYTES, "any store image can be");
    // Failures of the operating system get a prefix, while other refusals carry their own wording.
    if (file.os_error) refuse(path.string(), "cannot be read: " + file.fault);
    if (!file.ok()) refuse(path.string(), file.fault);
    return decode_store_image(file.bytes, path.string());
}

void write_store_image(const std::filesystem::path& path, const StoreImage& image) {
    const std::string name = path.string();
    // Checked before the host file is touched, so an inconsistent store leaves the existing image
    // as it was.
    if (auto fault = store_fault(image))
        refuse(name, "not written, the store is inconsistent: " + *fault);
    if (const std::string fault = host_write_file(name, encode_store_image(image)); !fault.empty())
        refuse(name, "cannot be written: " + fault);
}

}  // namespace platform
