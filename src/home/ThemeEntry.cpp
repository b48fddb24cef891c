/*
 * Reads and updates theme progress held in the home model's profile entries. One entry, found by
 * kEntryId, holds the progress count, the indexed values and the countdown spans; entries with ids
 * in the step range each give one step's size in their width. Steps lie end to end in the order
 * the model stores them, so that order decides where a step starts. No result is kept between
 * calls.
 */
#include "home/ThemeEntry.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "home/HomeModel.h"

namespace ql {

namespace {

// Sums that stay inside an int32 whatever sizes the server sends.
int32_t addClamped(int32_t a, int32_t b) {
    // Adding in 64 bits avoids signed overflow: 2147483647 + 1 comes back as 2147483647.
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

bool isThemeStepKind(int32_t kind) {
    return kind >= theme_entry::kFirstStepKind && kind <= theme_entry::kLastStepKind;
}

int32_t themeValue(const ProfileEntry& entry, ThemeValue which) {
    const size_t i = static_cast<size_t>(which);
    // A list too short for the slot reads as 0, the same value setThemeValue fills gaps with.
    return i < entry.values.size() ? entry.values[i] : 0;
}

void setThemeValue(ProfileEntry& entry, ThemeValue which, int32_t value) {
    const size_t i = static_cast<size_t>(which);
    if (entry.values.size() <= i) {
        entry.values.resize(i + 1, 0);
    }
    entry.values[i] = value;
}

ProfileEntry* findThemeEntry() { return findProfileEntryById(theme_entry::kEntryId); }

// Unlike findThemeEntry, this adds the entry when the model lacks it; null means there is no
// model.
ProfileEntry* themeEntry() {
    HomeModel* model = currentHomeModel();
    if (model == nullptr) {
        return nullptr;
    }
    if (ProfileEntry* entry = model->findProfileEntry(theme_entry::kEntryId)) {
        return entry;
    }
    model->addProfileEntry(std::make_unique<ProfileEntry>(theme_entry::kEntryId));
    // The model took ownership of the new entry, so the pointer is fetched from it again.
    return model->findProfileEntry(theme_entry::kEntryId);
}

int32_t sumThemeValues() {
    const HomeModel* model = currentHomeModel();
    int32_t sum = 0;
    for (int i = 0; model != nullptr && i < model->profileEntryCount(); ++i) {
        const ProfileEntry* entry = model->profileEntryAt(i);
        if (entry != nullptr && isThemeStepKind(entry->getId())) {
            sum = addClamped(sum, entry->width);
        }
    }
    return sum;
}

// With widths 10, 20 and 30, the third step gives 30. A kind that is not found gives the total of
// all steps.
int32_t themeValuesBefore(int32_t kind) {
    const HomeModel* model = currentHomeModel();
    int32_t sum = 0;
    for (int i = 0; model != nullptr && i < model->profileEntryCount(); ++i) {
        const ProfileEntry* entry = model->profileEntryAt(i);
        if (entry == nullptr || !isThemeStepKind(entry->getId())) {
            continue;
        }
        if (entry->getId() == kind) {
            break;
        }
        sum = addClamped(sum, entry->width);
    }
    return sum;
}

ProfileEntry* currentThemeStep() {
    const HomeModel* model = currentHomeModel();
    const ProfileEntry* theme = findThemeEntry();
    if (model == nullptr || theme == nullptr) {
        return nullptr;
    }
    ProfileEntry* found = nullptr;
    int32_t end = 0;
    for (int i = 0; i < model->profileEntryCount(); ++i) {
        ProfileEntry* entry = model->profileEntryAt(i);
        if (entry == nullptr || !isThemeStepKind(entry->getId())) {
            continue;
        }
        end = addClamped(end, entry->width);
        // Keeps the last step whose end the count has reached: ends 10, 30 and 60 with count 35
        // give the second step, and count 9 gives null.
        if (end <= theme->count) {
            found = entry;
        }
    }
    return found;
}

int32_t themeVariantFrame() {
    const ProfileEntry* theme = findThemeEntry();
    // Without a theme entry, -1 falls through to the third id, as does any variant other than 0 or
    // 1.
    const int32_t variant = theme != nullptr ? themeValue(*theme, ThemeValue::kVariant) : -1;
    return variant == 0 ? theme_entry::kTrackDataIds[0] : variant == 1 ? theme_entry::kTrackDataIds[1]
                                                                       : theme_entry::kTrackDataIds[2];
}

bool themeEntryAccepted() {
    const ProfileEntry* theme = findThemeEntry();
    return theme != nullptr && (theme->countA > 0 || theme->countB > 0);
}

int32_t themeRemainingSeconds(const ProfileEntry* entry, int32_t elapsedSeconds) {
    if (entry == nullptr) {
        return 0;
    }
    // countB is used only when countA is below 1. Negative elapsed time counts as 0, and an
    // overrun span gives 0.
    const int32_t span = entry->countA >= 1 ? entry->countA : entry->countB;
    const int64_t left = int64_t{span} - std::max(0, elapsedSeconds);
    return static_cast<int32_t>(std::max<int64_t>(0, left));
}

int themeCountdownSuffix(int32_t remainingSeconds) {
    if (remainingSeconds < theme_entry::kShortSuffixLimit) {
        return 0;
    }
    return remainingSeconds < theme_entry::kLongSuffixLimit ? 1 : -1;
}

// The end is exclusive: start 10 and size 20 give locked at 9, current from 10 to 29 and done at
// 30. A size of 0 is never current.
int trackStepState(int32_t points, int32_t start, int32_t size) {
    if (points < start) {
        return kStepLocked;
    }
    return int64_t{points} < int64_t{start} + size ? kStepCurrent : kStepDone;
}

} // namespace ql
