/*
 * Writes a 64-bit id as a prefix plus digits in the alphabet's base, and reads such a text back.
 * The constructor sets base_ last, after each letter has passed its checks, so a refused alphabet
 * leaves base_ at 0 and both encode and decode turn back at isUsable.
 */
#include "app/TagCodec.h"

#include <cstdint>
#include <string>

namespace ql {

TagCodec::TagCodec(const String& prefix, const String& alphabet) : prefix_(prefix), alphabet_(alphabet) {
    const std::string letters(alphabet.c_str());
    if (letters.size() < 2 || letters.size() > 64) {
        return;
    }
    for (size_t i = 0; i < letters.size(); ++i) {
        const auto c = static_cast<unsigned char>(letters[i]);
        // Blanks and control characters fail the range; a repeated letter fails because find
        // returns its first place: in "aba" the last letter is found at 0, not 2.
        if (c < 0x21 || c > 0x7e || letters.find(letters[i]) != i) {
            return;
        }
    }
    base_ = static_cast<int>(letters.size());
}

String TagCodec::encode(const LongId& id) const {
    if (!isUsable()) {
        return String();
    }
    uint64_t value = (static_cast<uint64_t>(static_cast<uint32_t>(id.high)) << 32) | static_cast<uint32_t>(id.low);
    const char* letters = alphabet_.c_str();
    std::string digits;
    // The loop runs once even for id 0, which becomes the first letter. With the alphabet "ab", 5
    // gives b, a, b.
    do {
        digits.insert(digits.begin(), letters[value % static_cast<uint64_t>(base_)]);
        value /= static_cast<uint64_t>(base_);
    } while (value != 0);
    return prefix_ + String(digits.c_str());
}

bool TagCodec::decode(const String& tag, LongId& id) const {
    if (!isUsable()) {
        return false;
    }
    const std::string text(tag.c_str());
    const std::string prefix(prefix_.c_str());
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string letters(alphabet_.c_str());
    uint64_t value = 0;
    const auto base = static_cast<uint64_t>(base_);
    for (size_t i = prefix.size(); i < text.size(); ++i) {
        const size_t digit = letters.find(text[i]);
        // Tested before multiplying, since unsigned arithmetic would wrap silently.
        if (digit == std::string::npos || value > (UINT64_MAX - digit) / base) {
            return false;
        }
        value = value * base + digit;
    }
    id = LongId(static_cast<int32_t>(static_cast<uint32_t>(value >> 32)), static_cast<int32_t>(static_cast<uint32_t>(value)));
    return true;
}

} // namespace ql
