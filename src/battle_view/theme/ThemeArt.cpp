/*
 * Turns a theme row and the current theme entry into clips and texts for the display. The selected
 * game data's name picks an export from the row's parallel lists, then a file holding that export
 * is sought among the theme files, with the row's own file as the last resort. Clip creation ends
 * in one checked function that logs a miss and returns null, so callers need only test the result.
 * Theme files are considered only once loaded, so they must be acquired before a clip is asked
 * for. The text functions fill tokens in localized strings from the entry's counts, step number
 * and remaining time.
 */
#include "battle_view/theme/ThemeArt.h"

#include <algorithm>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/SoundManager.h"
#include "app/SystemAlerts.h"
#include "core/Log.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "core/Time.h"
#include "data/SelectedGameData.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "files/DirectoryRegistry.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/ThemeEntry.h"
#include "net/MessageManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr const char kNoFileFormat[] = "theme art: the clip file %s is not loaded (export %s)";
constexpr const char kNoExportFormat[] = "theme art: %s has no export %s";
constexpr const char kNotMadeFormat[] = "theme art: %s / %s could not be made";
// The three places take the file, the separator and the export, in that order.
constexpr const char kEmptyNamesFormat[] = "theme art: no clip for \"%s%s%s\"";
constexpr const char kNullExportFormat[] = "theme art: a null export name asked of %s";

// The index of the first list name equal to `name` (0 when the name is not listed).
int listedIndex(const Table49Data& row, const String& name) {
    // The index found in texts1 is used on texts2 and texts3, so the three lists must keep the
    // same order. An unlisted name shares index 0 with the first one.
    for (int i = 0; i < row.texts1.count(); ++i) {
        if (row.texts1[i] == name) {
            return i;
        }
    }
    return 0;
}

// The range check covers lists shorter than the names: index 3 in a list of 2 gives the fallback.
String exportAt(const Array<String>& list, int index, const String& fallback) {
    return index >= 0 && index < list.count() ? list[index] : fallback;
}

// The localized text of a key (the key itself when no text is found), empty for an empty key.
String localizedOrEmpty(const String& key) { return key.isEmpty() ? String() : localized(key); }

// The file the themed export comes from: the first of the theme entry's file and the second theme name
// that is held in directory 1, when it has the export; else the row's default file.
String themedFileFor(const Table49Data& row, const String& exportName) {
    const String* entryFile = themeEntryFile();
    // The entry's file comes before the second theme name. An empty, absent or unloaded candidate
    // is passed over.
    const String candidates[2] = {entryFile != nullptr ? *entryFile : String(), PlayerSettings::instance().secondThemeName()};
    for (const String& name : candidates) {
        if (name.isEmpty()) {
            continue;
        }
        const String path = DirectoryRegistry::instance().pathIfPresent(DirectoryRegistry::kThemeFiles, name);
        if (path.isEmpty()) {
            continue;
        }
        if (const ClipFile* file = findLoadedClipFile(path)) {
            // The first loaded candidate decides the outcome: if it lacks the export, the row's
            // file is returned and the second candidate is not tried.
            return clipFileHasExport(file, &exportName) ? path : row.getText1();
        }
    }
    return row.getText1();
}

} // namespace

ClipFile* findLoadedClipFile(const String& name) {
    // Registration is tested before the lookup, so an unknown or empty name never reaches
    // findClipFile.
    return !name.isEmpty() && isClipFileRegistered(name) ? findClipFile(name) : nullptr;
}

bool clipFileHasExport(const ClipFile* file, const String* name) {
    // The file is tested before the name because the report for a null name reads the file's path.
    if (file == nullptr) {
        return false;
    }
    if (name == nullptr) {
        reportError(String::format(kNullExportFormat, file->getPath().c_str()));
        return false;
    }
    return file->hasExport(*name);
}

// Each check guards the next step: names, then the loaded file, then the export, and only then the
// creation. The returned clip belongs to the caller.
std::unique_ptr<MovieClip> createExportedClipChecked(const String& file, const String& exportName) {
    if (file.isEmpty() || exportName.isEmpty()) {
        debugLog(String::format(kEmptyNamesFormat, file.c_str(), theme_art::kNameSeparator, exportName.c_str()));
        return nullptr;
    }
    const ClipFile* clips = findLoadedClipFile(file);
    if (clips == nullptr) {
        debugLog(String::format(kNoFileFormat, file.c_str(), exportName.c_str()));
        return nullptr;
    }
    if (!clips->hasExport(exportName)) {
        debugLog(String::format(kNoExportFormat, file.c_str(), exportName.c_str()));
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = clips->instantiateExport(exportName);
    if (clip == nullptr) {
        debugLog(String::format(kNotMadeFormat, file.c_str(), exportName.c_str()));
    }
    return clip;
}

std::unique_ptr<MovieClip> createClipWithFallback(const String& file, const String& fallbackFile,
                                                  const String& exportName, const String& fallbackExport) {
    if (!file.isEmpty()) {
        const ClipFile* clips = findLoadedClipFile(file);
        // A file that is not loaded gives null here, which fails both export tests and leads on to
        // the fallback file.
        if (clipFileHasExport(clips, &exportName)) {
            return createExportedClipChecked(file, exportName);
        }
        if (!fallbackExport.isEmpty() && clipFileHasExport(clips, &fallbackExport)) {
            return createExportedClipChecked(file, fallbackExport);
        }
    }
    // The fallback file is asked for the main export, not for fallbackExport, which applies only
    // to the first file.
    return createExportedClipChecked(fallbackFile, exportName);
}

String themeExportFor(const Table49Data& row, const String& name) {
    return exportAt(row.texts2, listedIndex(row, name), row.getText4());
}

String themeAltExportFor(const Table49Data& row, const String& name) {
    // Texts3 may be shorter than the names; a missing alternative then gives the ordinary export
    // of the same name, and after that the row's Text4.
    return exportAt(row.texts3, listedIndex(row, name), themeExportFor(row, name));
}

String themeSelectionName() {
    const GameData* selected = getSelectedGameData();
    return selected != nullptr ? selected->getName() : String();
}

ClipFile* acquireThemeFile(LoadedFiles& files, const String& name) {
    const String path = DirectoryRegistry::instance().pathIfPresent(DirectoryRegistry::kThemeFiles, name);
    // The path is acquired into the caller's set before the lookup, as the lookup finds only files
    // that are already loaded.
    if (path.isEmpty() || !acquireInto(files, path)) {
        return nullptr;
    }
    return findLoadedClipFile(path);
}

const String* themeEntryFile() {
    const ProfileEntry* theme = findThemeEntry();
    // The pointer leads into the entry itself, so it must not be kept longer than the entry.
    return theme != nullptr && !theme->themeFile.isEmpty() ? &theme->themeFile : nullptr;
}

std::unique_ptr<MovieClip> placeThemedClip(MovieClip& container, int32_t rowId, int variant) {
    DisplayObject* placeholder = container.getChildByName(theme_art::kPlaceholder);
    if (placeholder == nullptr) {
        return nullptr;
    }
    // Hidden before the row and the clip are looked up, so the placeholder stays hidden even when
    // null is returned.
    placeholder->setVisible(false);
    const Table49Data* row = findTable49RowById(rowId);
    if (row == nullptr) {
        return nullptr;
    }
    const String name = themeSelectionName();
    const String exportName = variant == 1 ? themeAltExportFor(*row, name) : themeExportFor(*row, name);
    const String file = themedFileFor(*row, exportName);
    std::unique_ptr<MovieClip> clip = createExportedClipChecked(file, exportName);
    if (clip == nullptr) {
        return nullptr;
    }
    const QuadRect box = placeholder->getBounds();
    const float clipWidth = clip->getWidth();
    const float clipHeight = clip->getHeight();
    // A clip without width or height keeps its scale, since the ratios below would divide by zero.
    if (clipWidth > 0.0f && clipHeight > 0.0f) {
        // Scaled evenly so that it fits inside the placeholder: the smaller of the two ratios.
        const float fit = std::min((box.bottom - box.top) / clipHeight, (box.right - box.left) / clipWidth);
        // The fit multiplies the scale the clip already has, because its measured size includes
        // that scale. A 100 x 50 clip in a 150 x 100 box has ratios 1.5 and 2, so it grows by 1.5
        // to 150 x 75.
        clip->setScale(clip->getScaleX() * fit, clip->getScaleY() * fit);
    }
    clip->setPosition(placeholder->getX(), placeholder->getY());
    const int index = container.getChildIndex(placeholder);
    // The clip goes in at the placeholder's index to keep its place in the drawing order, or on
    // top if no index is found. The container gets a plain pointer, so the caller must hold the
    // returned clip for as long as it is to be shown.
    container.addChildAt(clip.get(), index < 0 ? container.getNumChildren() : index);
    return clip;
}

std::unique_ptr<MovieClip> createThemedClip(LoadedFiles& files, int32_t rowId) {
    const Table49Data* row = findTable49RowById(rowId);
    if (row == nullptr) {
        return nullptr;
    }
    if (const String* entryFile = themeEntryFile()) {
        // The result is not needed: if the file could not be acquired, themedFileFor passes over
        // it and ends at the row's file.
        acquireThemeFile(files, *entryFile);
    }
    const String exportName = themeExportFor(*row, themeSelectionName());
    return createExportedClipChecked(themedFileFor(*row, exportName), exportName);
}

String themedText(const Table49Data* row) {
    if (row == nullptr) {
        return String();
    }
    const String text = localizedOrEmpty(row->getTextKey());
    const ProfileEntry* theme = findThemeEntry();
    if (theme != nullptr && theme->textRef != nullptr) {
        // The localized text goes along as the fallback for the reference; without a reference it
        // is the result itself.
        return theme->textRef->resolve(text);
    }
    return text;
}

String themeCounterText(TextField* field) {
    const ProfileEntry* theme = findThemeEntry();
    // Tokens are replaced after localization, so a translation may place them in any order or
    // leave one out.
    const String text = localizedOrEmpty(String(theme_art::kCounterKey))
                            .replace(String(theme_art::kPointsToken), String::valueOf(theme != nullptr ? theme->count : 0))
                            .replace(String(theme_art::kTotalToken), String::valueOf(sumThemeValues()));
    if (field != nullptr) {
        field->setTextFitted(text);
    }
    return text;
}

String trackStepName(int32_t rowId, const ProfileEntry& entry) {
    // Entry kinds 20 to 29 become steps 1 to 10.
    const int n = entry.getId() - 19;
    const Table49Data* row = findTable49RowById(rowId);
    const String stepKey = row != nullptr ? row->getText9() : String();
    String name;
    if (entry.textRef != nullptr) {
        name = entry.textRef->resolve(localizedOrEmpty(stepKey) + String::valueOf(n));
    }
    // Reached with an empty name when the entry has no text reference, and also when the reference
    // resolves to the empty-step mark. The plain step text then takes over, without the number
    // added at its end.
    if (name.isEmpty() || name == theme_art::kEmptyStepName) {
        name = localizedOrEmpty(stepKey);
    }
    // The number is filled in last, so the step token works in a resolved name as well as in the
    // localized step text.
    return name.replace(String(theme_art::kStepToken), String::valueOf(n));
}

void trackStepProgressText(TextField* field, int32_t kind) {
    const ProfileEntry* entry = isThemeStepKind(kind) ? findProfileEntryById(kind) : nullptr;
    if (field == nullptr || entry == nullptr) {
        return;
    }
    field->setVisible(true);
    const ProfileEntry* theme = findThemeEntry();
    const int32_t points = theme != nullptr ? theme->count : 0;
    // Points count across the whole track, so the values of the earlier steps are taken off: 250
    // points with 200 before this step show 50. The subtraction is done in 64 bits so that it
    // cannot overflow an int32.
    const int64_t within = int64_t{points} - themeValuesBefore(kind);
    // The step is named from its own table-49 row.
    field->setTextFitted(trackStepName(themeValue(*entry, ThemeValue::kTableRowId), *entry)
                             .replace(String(theme_art::kSizeToken), String::valueOf(entry->width))
                             .replace(String(theme_art::kPointsToken), String::valueOf(static_cast<long long>(within))));
}

int32_t secondsSinceHomeData() {
    const MessageManager* messages = MessageManager::global();
    if (messages == nullptr || messages->homeTimestamps[0] == 0) return 0;
    const double ms = elapsedMilliseconds(messages->homeTimestamps[0], getTimeTicks());
    // The clamp comes before the cast because converting a double outside the int32 range is
    // undefined. The cast drops the fraction, so 1999 ms count as 1 s.
    return static_cast<int32_t>(std::clamp(ms / 1000.0, 0.0, 2147483647.0));
}

String modeArtExport(int32_t mode, bool variant) {
    const Table48Data* row = findTable48ByGameMode(mode);
    String exportName = row != nullptr ? row->getString2() : String();
    // The suffix is added before the test for an empty name, so the default export can result only
    // when variant is false.
    if (variant) {
        exportName = exportName + String(theme_art::kModeArtSuffix);
    }
    return exportName.isEmpty() ? String(theme_art::kModeArtDefaultExport) : exportName;
}

void loadModeArt(ClipSlot& slot, int32_t mode, bool variant, const String& file) {
    const String exportName = modeArtExport(mode, variant);
    const String defaultFile(theme_art::kDefaultClipFile);
    // A miss leaves the slot empty with a debug line (createExportedClipChecked), never a failure.
    slot.setClip(file.isEmpty() ? createExportedClipChecked(defaultFile, exportName)
                                : createClipWithFallback(file, defaultFile, exportName, String()));
}

String modeIconText(int32_t mode) {
    const Table48Data* row = findTable48ByGameMode(mode);
    return row != nullptr ? row->getText1() : String();
}

bool isEventModeKind(int32_t kind) { return kind == 7 || kind == 8 || kind == 10 || kind == 18 || kind == 29; }

int32_t entryCountdownText(const ProfileEntry* entry, MovieClip* clip, int32_t gameModeKind) {
    if (entry == nullptr || clip == nullptr) {
        return 0;
    }
    MovieClip* holder = clip->findMovieClip(theme_art::kCountdownChild);
    // Once the named child exists, only that child is searched for the two fields; the clip itself
    // is searched only without it.
    if (holder == nullptr) {
        holder = clip;
    }
    TextField* field = holder->findTextField(theme_art::kCountdownField);
    if (field == nullptr) {
        field = holder->findTextField(theme_art::kCountdownAltField);
    }
    if (field == nullptr) {
        return 0;
    }
    const int32_t kind = entry->getId();
    int32_t remaining = 0;
    String text;
    // Kinds 16 and 17 skip this block, so the empty text clears whatever the field showed before.
    if (kind != 16 && kind != 17) {
        remaining = themeRemainingSeconds(entry, secondsSinceHomeData());
        // The first condition wins over the entry kind: kind 14 with game mode 7 takes key 0,
        // while kind 14 with the default mode of -1 takes key 2.
        const int which = (kind == 19 || isEventModeKind(gameModeKind) || isThemeStepKind(kind)) ? 0
                          : (kind == 14 || kind == 15)                                          ? 2
                                                                                                : 1;
        text = localizedOrEmpty(String(theme_art::kCountdownKeys[which]))
                   .replace(String(theme_art::kTimeToken), formatTimeSpan(remaining));
    }
    // The caller may run this often; comparing first limits the recursive refresh to calls where
    // the shown text really changes.
    if (!(field->getText() == text)) {
        field->setText(text);
        refreshTextFieldsRecursive(clip, false, false, false);
    }
    return remaining;
}

} // namespace ql
