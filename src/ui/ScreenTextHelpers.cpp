/*
 * Helpers that strip prefixes, test identifiers, limit distances and angles, and fill named
 * children of clips and widgets. The prefix functions take their prefix from a process-wide cache,
 * which builds each text on first use and can be emptied at any time between uses. The functions
 * that look up children report a missing one through their result, so callers need not test for it
 * first.
 */
#include "ui/ScreenTextHelpers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

String withoutPrefix(const String& text, const String& prefix) {
    return text.startsWith(prefix.c_str()) ? text.substring(prefix.getCharacterCount()) : text;
}

// A null entry means not built yet; builds counts constructions since the last release.
struct TextCache {
    std::unique_ptr<String> texts[kCachedScreenTextCount];
    int builds = 0;
};

TextCache& textCache() {
    static TextCache cache;
    return cache;
}

// The order is the slot number: stripSchemePrefix reads slot 0 and stripStoredPrefix slot 1, so
// moving an entry means changing them too.
constexpr const char* kCachedSources[kCachedScreenTextCount] = {screen_text::kScheme, screen_text::kStoredPrefix,
                                                                 screen_text::kStripToken, screen_text::kStripClip,
                                                                 screen_text::kStripField};

} // namespace

// The reference points into the cache and is valid only until releaseCachedTexts; copy the text to
// keep it longer.
const String& cachedScreenText(int slot) {
    static const String none;
    if (slot < 0 || slot >= kCachedScreenTextCount) {
        return none;
    }
    TextCache& cache = textCache();
    std::unique_ptr<String>& text = cache.texts[slot];
    if (text == nullptr) {
        text = std::make_unique<String>(kCachedSources[slot]);
        ++cache.builds;
    }
    return *text;
}

int cachedScreenTextBuilds() {
    return textCache().builds;
}

void releaseCachedTexts() {
    TextCache& cache = textCache();
    cache.builds = 0;
    for (std::unique_ptr<String>& text : cache.texts) {
        text.reset();
    }
}

String stripSchemePrefix(const String& text) {
    return withoutPrefix(text, cachedScreenText(0));
}

String stripStoredPrefix(const String& text) {
    return withoutPrefix(text, cachedScreenText(1));
}

// Counts bytes, not characters. Digits of either case pass.
bool isUuidText(const String& text) {
    const std::string_view bytes = text.view();
    if (bytes.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? bytes[i] != '-' : !isHexDigit(bytes[i])) {
            return false;
        }
    }
    return true;
}

bool equalStringPairs(const std::pair<String, String>& a, const std::pair<String, String>& b) {
    return a.first == b.first && a.second == b.second;
}

// For centre (0, 0), point (3, 4) and limits 10 to 20, the length 5 becomes 10 and the result is
// (6, 8).
ScreenPoint clampDistance(ScreenPoint centre, ScreenPoint point, float minDistance, float maxDistance) {
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN length also returns the point, as a zero length does,
    // before the division.
    if (!(length > 0.0f)) {
        return point;
    }
    // std::clamp needs its lower bound not above the upper one; when maxDistance is the smaller,
    // minDistance serves as both.
    const float wanted = std::clamp(length, minDistance, std::max(minDistance, maxDistance));
    return {centre.x + dx / length * wanted, centre.y + dy / length * wanted};
}

// The difference is brought into (-180, 180], limited to the range, then added to b. For a = 350,
// b = 10 and range 15: 340 becomes -20, is limited to -15, and -5 wraps to 355. A negative range
// counts as 0 and gives b itself, wrapped.
float chooseAngle(float a, float b, float range) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d <= -180.0f) {
        d += 360.0f;
    }
    const float limit = std::max(range, 0.0f);
    d = std::clamp(d, -limit, limit);
    float result = std::fmod(b + d, 360.0f);
    if (result < 0.0f) {
        result += 360.0f;
    }
    // Adding 360 to a tiny negative float can round to exactly 360, which lies outside the
    // promised interval.
    return result >= 360.0f ? 0.0f : result;
}

MovieClip* findChildClip(const ClipWidget& widget, const char* name) {
    DisplayObject* child = widget.getChildByName(name);
    return child != nullptr && child->isMovieClip() ? static_cast<MovieClip*>(child) : nullptr;
}

bool setNamedInstanceVisible(MovieClip& clip, const String& name, bool visible) {
    DisplayObject* child = clip.getChildByName(name.c_str());
    if (child == nullptr) {
        return false;
    }
    child->setVisible(visible);
    return true;
}

bool setFieldText(ClipWidget& widget, const char* name, const String& text, bool fitIfTaller, bool relayout,
                  bool markup) {
    DisplayObject* object = widget.getChildByName(name);
    if (object == nullptr || !object->isTextField()) {
        debugLog(String::format("no text field %s", name != nullptr ? name : "(null)"));
        return false;
    }
    auto* field = static_cast<TextField*>(object);
    field->setMarkup(markup);
    field->setText(text);
    // Measured after setText, so the height is that of the new text. With fitIfTaller set,
    // relayout has no say.
    const bool taller = field->measureTextHeight() > field->getBoxHeight();
    if (fitIfTaller ? taller : relayout) {
        field->refreshLayout(false, true, true);
    }
    return true;
}

bool setTextWithoutToken(ClipWidget& widget, bool show, const String& key) {
    return setTextWithoutToken(widget.getClip(), show, key);
}

// The field is looked up inside the strip clip, not directly on the given clip. Nothing is changed
// unless both are found.
bool setTextWithoutToken(MovieClip* clip, bool show, const String& key) {
    if (!show) {
        return false;
    }
    MovieClip* strip = clip != nullptr ? clip->findMovieClip(screen_text::kStripClip) : nullptr;
    TextField* field = strip != nullptr ? strip->findTextField(screen_text::kStripField) : nullptr;
    if (field == nullptr) {
        return false;
    }
    // A key without a localized text is shown itself, with its tokens removed in the same way.
    const String* text = localize(key);
    field->setMarkup(true);
    field->setText((text != nullptr ? *text : key).replace(String(screen_text::kStripToken), String()));
    return true;
}

TextField* setClipFieldText(MovieClip* clip, const char* name, const String& text) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    if (field == nullptr) {
        return nullptr;
    }
    // A font the field already has is kept; the fallback is set before the text is.
    if (field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
    field->setText(text);
    return field;
}

} // namespace ql
