/*
 * Writes the save slots as a JSON object and reads such an object back. Slots are keyed "1" to "3"
 * and hold 256 numbers or null; non-finite floats travel as strings, since JSON has no numbers for
 * them. Parsing runs on one Reader whose position moves forward as saves_from_json and read_slot
 * ask for tokens, and the first mismatch ends it with a fault naming that position.
 */
#include "app/store/saves_json.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace app {

namespace {

constexpr size_t NUMBERS_PER_SLOT = 256;

std::string number_json(float v) {
    if (std::isnan(v)) return "\"nan\"";
    if (std::isinf(v)) return v > 0 ? "\"inf\"" : "\"-inf\"";
    // The fewest digits that read back as the same float (not every library has the
    // floating-point to_chars, the web player's among them).
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    return text;
}

// A reader of the one shape of text saves_from_json takes.
class Reader {
  public:
    // Only a view is kept, so the text must outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}

    Fault fault(const std::string& what) const {
        return Fault{EXIT_FAILURE_STATUS,
                     "JSON at character " + std::to_string(at_ + 1) + ": " + what};
    }
    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    // On a mismatch only white space has been passed, so the caller can try another token at the
    // same place.
    bool take(char c) {
        space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Compares just the word's length; in "nullx" the x is left over and fails the caller's next
    // check for a comma or brace.
    bool take_word(std::string_view word) {
        space();
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    bool at_end() {
        space();
        return at_ == text_.size();
    }
    // A string without escapes (slot names and the words for non-finite numbers).
    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        const size_t end = text_.find('"', at_);
        if (end == std::string_view::npos) return std::nullopt;
        std::string s(text_.substr(at_, end - at_));
        at_ = end + 1;
        return s;
    }
    std::optional<float> number() {
        space();
        if (at_ < text_.size() && text_[at_] == '"') {
            const auto word = string();
            if (word == "nan") return std::numeric_limits<float>::quiet_NaN();
            if (word == "inf") return std::numeric_limits<float>::infinity();
            if (word == "-inf") return -std::numeric_limits<float>::infinity();
            return std::nullopt;
        }
        // A JSON number: a sign, digits, a fraction and an exponent.
        std::string token;
        // strchr also finds the terminating zero of its list, so the extra test is what stops the
        // loop at a zero byte in the text.
        while (at_ < text_.size() && std::strchr("0123456789+-.eE", text_[at_]) && text_[at_])
            token += text_[at_++];
        // strtof would accept a leading plus or point, which JSON does not allow.
        if (token.empty() ||
            !(token[0] == '-' || std::isdigit(static_cast<unsigned char>(token[0]))))
            return std::nullopt;
        char* end = nullptr;
        const float value = std::strtof(token.c_str(), &end);
        // The whole token must be used up: "1-2" is refused, not read as 1.
        if (end != token.c_str() + token.size()) return std::nullopt;
        return value;
    }

  private:
    std::string_view text_;
    size_t at_ = 0;
};

Expected<std::vector<float>> read_slot(Reader& r, const std::string& name) {
    if (!r.take('[')) return r.fault("slot " + name + " is not an array of numbers (or null)");
    std::vector<float> numbers;
    // An empty array skips the loop and then fails the count check with 0 numbers.
    if (!r.take(']')) {
        do {
            const auto n = r.number();
            if (!n) return r.fault("slot " + name + ": not a number");
            numbers.push_back(*n);
        } while (r.take(','));
        if (!r.take(']')) return r.fault("slot " + name + ": expected , or ]");
    }
    if (numbers.size() != NUMBERS_PER_SLOT)
        return r.fault("slot " + name + " has " + std::to_string(numbers.size()) +
                       " numbers, not 256");
    return numbers;
}

}  // namespace

std::string saves_to_json(const SaveSlots& slots) {
    std::string out = "{";
    for (size_t s = 0; s < slots.size(); ++s) {
        out += (s ? ",\n \"" : "\"") + std::to_string(s + 1) + "\": ";
        if (!slots[s]) {
            out += "null";
            continue;
        }
        out += "[";
        // Eight numbers go on a line: none is preceded by a separator at i = 0, and i = 8 starts
        // the second line.
        for (size_t i = 0; i < slots[s]->size(); ++i)
            out += (i ? (i % 8 ? ", " : ",\n  ") : "") + number_json((*slots[s])[i]);
        out += "]";
    }
    return out + "}\n";
}

Expected<SaveSlots> saves_from_json(std::string_view text) {
    Reader r(text);
    SaveSlots slots;
    // Kept apart from the slots because a null stores nothing there, yet naming that slot again
    // must still be a fault.
    std::array<bool, 3> seen{};
    if (!r.take('{')) return r.fault("expected an object {\"1\": [...], ...}");
    if (!r.take('}')) {
        do {
            const auto name = r.string();
            if (!name || (*name != "1" && *name != "2" && *name != "3"))
                return r.fault("expected a slot name \"1\", \"2\" or \"3\"");
            const size_t s = size_t((*name)[0] - '1');
            if (seen[s]) return r.fault("slot " + *name + " given twice");
            seen[s] = true;
            if (!r.take(':')) return r.fault("expected :");
            // In a do-while, continue goes to the condition, so the comma after a null is still
            // taken.
            if (r.take_word("null")) continue;
            auto numbers = read_slot(r, *name);
            if (!numbers) return numbers.fault();
            slots[s] = std::move(*numbers);
        } while (r.take(','));
        if (!r.take('}')) return r.fault("expected , or }");
    }
    if (!r.at_end()) return r.fault("text after the object");
    return slots;
}

}  // namespace app
