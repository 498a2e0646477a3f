// Build tool: turns a gzip-compressed PSF1 console font with a Unicode table into the
// C++ source of the system font (256 characters of 8 x 8 pixels, ISO-8859-1 order).
//   font_from_psf INPUT.psf.gz OUTPUT.cpp

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

bool read_gz(const char* path, std::vector<uint8_t>& out) {
    gzFile f = gzopen(path, "rb");
    if (!f) return false;
    uint8_t buffer[4096];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
    gzclose(f);
    return n == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_from_psf INPUT.psf.gz OUTPUT.cpp\n");
        return 2;
    }
    std::vector<uint8_t> psf;
    if (!read_gz(argv[1], psf)) {
        std::fprintf(stderr, "font_from_psf: cannot read %s\n", argv[1]);
        return 1;
    }
    // PSF1: magic 0x36 0x04, mode (bit 0: 512 glyphs, bit 1: Unicode table), height.
    if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04 || psf[3] != 8 || !(psf[2] & 0x02)) {
        std::fprintf(stderr, "font_from_psf: %s is not an 8-pixel PSF1 font with a Unicode table\n",
                     argv[1]);
        return 1;
    }
    const size_t glyph_count = (psf[2] & 0x01) ? 512 : 256;
    const size_t glyph_bytes = 8;
    const size_t table = 4 + glyph_count * glyph_bytes;
    if (psf.size() < table) {
        std::fprintf(stderr, "font_from_psf: %s is truncated\n", argv[1]);
        return 1;
    }
    std::array<int, 256> glyph_of_code;
    glyph_of_code.fill(-1);
    size_t pos = table;
    for (size_t g = 0; g < glyph_count && pos + 1 < psf.size(); ++g) {
        bool in_sequence = false;
        while (pos + 1 < psf.size()) {
            const uint16_t u = uint16_t(psf[pos] | (psf[pos + 1] << 8));
            pos += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) {
                in_sequence = true;  // combining sequences name no single code
                continue;
            }
            const bool printable = (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF);
            if (!in_sequence && printable && glyph_of_code[u] < 0) glyph_of_code[u] = int(g);
        }
    }
    std::ofstream out(argv[2]);
    out << "// Made by font_from_psf from " << argv[1] << "; do not edit.\n"
        << "#include \"platform/bios/system_font.h\"\n\n"
        << "namespace platform {\n\nnamespace {\n"
        << "constexpr uint8_t GLYPHS[SYSTEM_FONT_BYTES] = {\n";
    for (int code = 0; code < 256; ++code) {
        out << "    ";
        for (size_t row = 0; row < 8; ++row) {
            const int g = glyph_of_code[code];
            const unsigned byte = g < 0 ? 0 : psf[4 + size_t(g) * glyph_bytes + row];
            char text[8];
            std::snprintf(text, sizeof text, "0x%02X,", byte);
            out << text << (row < 7 ? " " : "");
        }
        out << "  // " << code << "\n";
    }
    out << "};\n}  // namespace\n\n"
        << "std::span<const uint8_t, SYSTEM_FONT_BYTES> system_font() {\n"
        << "    return std::span<const uint8_t, SYSTEM_FONT_BYTES>(GLYPHS);\n}\n\n"
        << "}  // namespace platform\n";
    return out ? 0 : 1;
}
