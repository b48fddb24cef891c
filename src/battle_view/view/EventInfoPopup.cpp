/*
 * Puts together one event's popup entirely in its constructor: the entry's id picks the table row,
 * and an entry with the event id is settled on, either the one passed in or the model's. That row
 * and entry then go through the text and artwork functions, which fill the description, swap in
 * the artwork and note the downloaded file used. The results stay in members for the accessors.
 * Without a row only the close button and an empty description are set up.
 */
#include "battle_view/view/EventInfoPopup.h"

#include "battle_view/view/MapScreenClips.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "home/RewardLists.h"
#include "files/DirectoryRegistry.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The text is localized first and stripped afterwards, because the markup sits in the localized
// text and not in the key.
String plainLocalized(const String& key) {
    if (key.isEmpty()) return String();
    return removeTextMarkup(String(*localize(key)));
}

} // namespace

EventProgress eventProgressOf(const HomeModel* model) {
    EventProgress progress;
    if (model == nullptr) return progress;
    bool first = true;
    for (int i = 0; i < model->profileEntryCount(); ++i) {
        const ProfileEntry* entry = model->profileEntryAt(i);
        if (entry == nullptr || entry->getId() < 20 || entry->getId() > 29) continue;
        progress.countSum += entry->count;
        if (first) {
            // The cast comes before the subtraction, so the difference is taken in 64 bits. It is
            // negative once countA has passed countB; with countA 1000 and countB 8200 it is 7200.
            progress.secondsLeft = static_cast<int64_t>(entry->countB) - entry->countA;
            first = false;
        }
    }
    return progress;
}

const ProfileEntry* eventEntryOf(const ProfileEntry* entry, const HomeModel* model) {
    // The caller's entry wins over the model's, so a popup opened from the event entry shows that
    // very entry.
    if (entry != nullptr && entry->getId() == event_info::kEventEntryId) return entry;
    return model != nullptr ? model->findProfileEntry(event_info::kEventEntryId) : nullptr;
}

String eventInfoText(const Table49Data& row, const EventProgress& progress, const ProfileEntry* eventEntry) {
    using namespace event_info;
    String text(*localize(row.getText3()));
    text = text.replace(String(kCountPlaceholder), String::format("%lld", static_cast<long long>(progress.countSum)));
    // Whole hours only, the rest is cut off: 7200 seconds give 2 and 7199 give 1.
    text = text.replace(String(kHoursPlaceholder), String::format("%lld", static_cast<long long>(progress.secondsLeft / 3600)));
    // The row's own text, unless the event entry's text reference gives another.
    String own = row.getText2().isEmpty() ? String() : String(*localize(row.getText2()));
    // The row's text is passed in for the reference to work on, and markup is removed only
    // afterwards, so text from either source ends up plain.
    if (eventEntry != nullptr && eventEntry->textRef != nullptr) own = eventEntry->textRef->resolve(own);
    text = text.replace(String(kEventPlaceholder), removeTextMarkup(own));
    if (const Table51Data* second = row.linkedTable51Row1.get()) {
        text = text.replace(String(kSecondPlaceholder), plainLocalized(second->getName()));
    }
    if (eventEntry != nullptr && eventEntry->reward != nullptr) {
        text = text.replace(String(kRewardPlaceholder), rewardDisplayName(*eventEntry->reward));
    }
    return text;
}

bool showEventArtwork(MovieClip& clip, const Table49Data& eventRow, std::vector<String>& nameList,
                      const ProfileEntry* eventEntry) {
    // The event entry's downloaded artwork when the download directory holds it, else the row's clip file.
    // A downloaded artwork in use is recorded as soon as the registry knows it.
    String file = eventRow.getText1();
    if (eventEntry != nullptr && !eventEntry->themeFile.isEmpty()) {
        const String path =
            DirectoryRegistry::instance().pathIfPresent(DirectoryRegistry::kThemeFiles, eventEntry->themeFile);
        if (!path.isEmpty()) {
            file = path;
            // The name stays listed even when a check below fails and the function returns false.
            nameList.push_back(eventEntry->themeFile);
        }
    }
    const String exportName = eventRow.getText4();
    if (file.isEmpty() || exportName.isEmpty() || !isClipFileRegistered(file)) return false;
    const ClipFile* clips = findClipFile(file, "the event info popup");
    if (clips == nullptr || !clips->hasExport(exportName)) return false;
    std::unique_ptr<MovieClip> art = createExportedClip(file, exportName);
    if (art == nullptr) return false;
    // Taken before the move, since `art` is empty afterwards and the icon step still needs the
    // clip.
    MovieClip* shown = art.get();
    if (!clip.setNamedInstance(event_info::kArtPlace, std::move(art))) return false;
    // The icon: the item of the table-49 row the row's id names.
    const Table49Data* iconRow = findTable49RowById(eventRow.getId());
    const Table29Data* item = iconRow != nullptr ? iconRow->item.get() : nullptr;
    // The icon is optional: artwork without an icon child, or a row without an item, still counts
    // as shown.
    if (item != nullptr && shown->getChildByName(event_info::kIconChild)) {
        ClipSlot::replacePlaceholder(std::make_unique<ClipSlot>(item), shown, String(event_info::kIconChild), 1, 0);
    }
    return true;
}

EventInfoPopup::EventInfoPopup(const ProfileEntry& entry, const HomeModel* model)
    : Popup(event_info::kKind, mapScreensFile(), String(map_screen_clips::kEventInfoExport), PanelLook()) {
    MovieClip* clip = getClip();
    row_ = findTable49RowById(entry.getId());
    if (clip == nullptr) return;
    clip->setInteractive(false);
    const ProfileEntry* eventEntry = eventEntryOf(&entry, model);
    if (row_ != nullptr) {
        clip->setTextFieldText("title", plainLocalized(row_->getText2()));
        description_ = eventInfoText(*row_, eventProgressOf(model), eventEntry);
        artworkShown_ = showEventArtwork(*clip, *row_, artworkNames_, eventEntry);
    }
    if (TextField* field = clip->findTextField("desc_text")) {
        field->setText(description_);
        field->restoreFontSize();
    }
    // Inside the lambda a bare `close` would name the Button pointer being declared here, so the
    // method is reached through `this`.
    if (Button* close = createCallbackButton("close_btn", [this] { this->close(); })) close->setVisible(true);
}

} // namespace ql
