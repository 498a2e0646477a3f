/*
 * Changes the case of text and cuts it up by blanks or a separator. The case functions return new
 * strings; the others return views into the caller's text, which must outlive them.
 */
#include "app/keys/text_util.h"

#include <cctype>

namespace app {

std::string to_upper(std::string_view text) {
    std::string out(text);
    // toupper needs a value that fits an unsigned char; a negative char passed as it is would be
    // undefined behaviour.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

namespace {
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

std::string_view trim(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // What follows the last separator is a piece even when empty: "a;" gives "a" and "",
            // and empty text gives one empty piece.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !blank(text[i])) ++i;
        // Trailing blanks leave start at the end of the text, with no word to add.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

}  // namespace app
