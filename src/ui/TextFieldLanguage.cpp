// Text-field operations that depend on the selected language and on the text itself: the language's
// default alignment, size tags and keeping a changing text centred.

#include <string>
#include <string_view>

#include "core/Log.h"
#include "data/rows/Table01Data.h"
#include "ui/CachedSprite.h"
#include "ui/TextField.h"

namespace ql {

namespace {

uint8_t gSizeTagMode = 0;
constexpr std::string_view kSizeTagOpen = "<size=";
constexpr char kSizeTagClose = '>';
constexpr int kMaxTagSize = 199;
// Wide digits: an empty field measured against it starts from the width of a typical number.
constexpr const char kCentreReference[] = "00000";

const Table01Data* selectedLanguage() {
    return getCurrentLanguage();
}

// A tag at `at`: its length in bytes and its number (-1 when the digits are missing or too long).
bool readSizeTag(std::string_view text, size_t at, size_t& length, int& number) {
    if (text.compare(at, kSizeTagOpen.size(), kSizeTagOpen) != 0) {
        return false;
    }
    size_t pos = at + kSizeTagOpen.size();
    int value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (digits < 6) {
            value = value * 10 + (text[pos] - '0');
        }
        ++digits;
        ++pos;
    }
    if (digits == 0 || pos >= text.size() || text[pos] != kSizeTagClose) {
        return false;
    }
    length = pos + 1 - at;
    number = digits <= 6 ? value : -1;
    return true;
}

} // namespace

void TextField::setLayoutOption(uint8_t option) {
    if (option != layoutOption_) {
        layoutOption_ = option;
        dirty_ = true;
    }
}

void TextField::setLineSpacing(int16_t spacing) {
    if (spacing != lineSpacing_) {
        lineSpacing_ = spacing;
        dirty_ = true;
    }
}

void TextField::applyLanguageAlignment() {
    const Table01Data* language = selectedLanguage();
    if (language != nullptr && language->swapSides && (alignFlags_ & 0x0F) == 0) {
        setAlignFlags(static_cast<uint8_t>((alignFlags_ & 0xF0) | 0x01));
    }
}

bool TextField::languageFitsLongestLine() {
    const Table01Data* language = selectedLanguage();
    return language != nullptr && language->shrinkToFit;
}

void TextField::setSizeTagMode(uint8_t mode) {
    if (mode != gSizeTagMode) {
        setGlobalDirty(); // texts kept in cached textures are drawn again
    }
    gSizeTagMode = mode;
}

uint8_t TextField::sizeTagMode() {
    return gSizeTagMode;
}

String TextField::applySizeTags(const String& text) {
    int leading = 0; // the size of a leading tag, 0 when none
    const std::string_view view = text.view();
    std::string out;
    out.reserve(view.size());
    int tags = 0;
    size_t pos = 0;
    while (pos < view.size()) {
        size_t length = 0;
        int number = 0;
        if (view[pos] == kSizeTagOpen[0] && tags < kMaxSizeTags && readSizeTag(view, pos, length, number)) {
            if (pos == 0 && number >= 1 && number <= kMaxTagSize) {
                leading = number;
            }
            ++tags;
            pos += length;
            continue;
        }
        out.push_back(view[pos]);
        ++pos;
    }
    if (leading != tagSize_) { // a size from a tag comes or goes: the fit starts again from it
        tagSize_ = leading;
        restoreFontSize();
    }
    if (tags == 0) {
        return text;
    }
    return String(out.c_str(), static_cast<int>(out.size()));
}

void TextField::clearSizeTag() {
    if (tagSize_ != 0) {
        tagSize_ = 0;
        restoreFontSize();
    }
}

void TextField::setTextKeepCentre(DisplayObject* anchor, TextField* field, const String& text) {
    centerTextAfterChange(anchor, field, text, String(kCentreReference));
}

void centerTextAfterChange(DisplayObject* companion, TextField* field, const String& text, const String& reference) {
    if (field == nullptr) {
        debugLog("centerTextAfterChange: no text field");
        return;
    }
    if (field->getText().isEmpty()) {
        field->setText(reference);
    }
    const float before = field->measureTextWidth();
    field->setText(text);
    const float after = field->measureTextWidth();
    if (companion == nullptr) {
        return;
    }
    const float d = (before - after) * 0.5f;
    switch (field->getAlignFlags() & 0x0F) {
    case 0:
        companion->setX(companion->getX() + d);
        if (companion != field) {
            field->setX(field->getX() + d);
        }
        break;
    case 2:
        companion->setX(companion->getX() + d);
        break;
    default:
        break;
    }
}

} // namespace ql
