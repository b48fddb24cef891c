/*
 * Fills two home text fields by fetching a localized template, swapping its placeholder tokens for
 * decimal counts and handing the result to the field. Both setters check their record first and
 * return false before touching the field when something is missing; they share textOr for the
 * template and decimal for the numbers.
 */
#include "app/HomeTextFields.h"

#include "app/ProgressTrackViews.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// localize answers with the key itself when it cannot look up; the fallback serves then.
String textOr(const char* keyText, const char* fallback) {
    const String key(keyText);
    const String* found = localize(key);
    // The pointers are compared, not the texts: a result at key's own address means the lookup
    // failed. key is a local, so the String has to be returned by value.
    return found != nullptr && found != &key ? *found : String(fallback);
}

String decimal(int64_t value) {
    return String::format("%lld", static_cast<long long>(value));
}

} // namespace

bool setOwnedCountText(const RewardViewRecord& view, TextField& field, const HomeContext* context) {
    return setOwnedCountText(view.reward, field, context);
}

bool setOwnedCountText(const RewardEntry* reward, TextField& field, const HomeContext* context) {
    const GameData* row = reward != nullptr ? reward->row : nullptr;
    if (row == nullptr || context == nullptr) {
        return false;
    }
    const int32_t count = context->getConfigValue(row->getGlobalId(), 0);
    field.setText(textOr(home_text::kOwnedKey, home_text::kOwnedFallback)
                      .replace(String(home_text::kCountToken), decimal(count)));
    return true;
}

bool setProgressRowText(TextField& field, int32_t id) {
    if (id != home_text::kProgressEntryId) {
        return false;
    }
    const ProfileEntry* entry = findProfileEntryById(id);
    if (entry == nullptr) {
        return false;
    }
    field.setVisible(true);
    // a - b in 64 bits: counts at the ends of the range do not wrap.
    const String text = textOr(home_text::kProgressKey, home_text::kProgressFallback)
                            .replace(String(home_text::kTokenA), decimal(entry->countA))
                            .replace(String(home_text::kTokenB), decimal(entry->countB))
                            .replace(String(home_text::kTokenC), decimal(static_cast<int64_t>(entry->countA) - entry->countB));
    // With countA 10 and countB 4 the fallback reads "4 of 10 done, 6 to go".
    field.setTextFitted(text);
    return true;
}

} // namespace ql
