/*
 * Supplies the shared true and false texts and keeps yes/no markers as keychain items. Each marker
 * is mapped to an item name that the test and the setter share, so what counts is that the item
 * exists, not the text it holds.
 */
#include "app/AppGlobals.h"

#include "core/TextConstants.h"
#include "data/KeychainFlags.h"

namespace ql {

namespace {
constexpr const char* kFirstTimeMarkerName = "firstTimeMarker";
constexpr const char* kMarkerValue = "1";
} // namespace

const String& pickGlobalString(bool value) {
    static const String trueText(text_constants::kTrueText);
    static const String falseText(text_constants::kFalseText);
    return value ? trueText : falseText;
}

const String& keychainMarkerName(KeychainMarker marker) {
    static const String firstTime(kFirstTimeMarkerName);
    switch (marker) {
    case KeychainMarker::kFirstStart: return firstStartFlagName();
    case KeychainMarker::kFlagB: return keychainFlagBName();
    case KeychainMarker::kFlagC: return keychainFlagCName();
    // kFirstTime arrives here, and so would a value outside the enum, so a valid reference is
    // returned in every case.
    default: return firstTime;
    }
}

bool isKeychainMarkerSet(KeychainMarker marker) {
    return keychainHasItem(keychainMarkerName(marker));
}

bool setKeychainMarker(KeychainMarker marker) {
    return writeKeychainEntry(keychainMarkerName(marker), String(kMarkerValue));
}

bool takeFirstTimeMarker() {
    if (isKeychainMarkerSet(KeychainMarker::kFirstTime)) {
        return false;
    }
    setKeychainMarker(KeychainMarker::kFirstTime);
    return true;
}

bool ensureKeychainDefault(const String& name, const String& value) {
    // An entry that exists but holds an empty text counts as missing and is written.
    if (!readKeychainEntry(name).isEmpty()) {
        return false; // an entry holding a value is kept
    }
    return writeKeychainEntry(name, value);
}

} // namespace ql
