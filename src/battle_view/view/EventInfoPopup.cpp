#include "battle_view/view/EventInfoPopup.h"

#include "battle_view/view/MapScreenClips.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "home/HomeModel.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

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
            progress.secondsLeft = static_cast<int64_t>(entry->countB) - entry->countA;
            first = false;
        }
    }
    return progress;
}

String eventInfoText(const Table49Data& row, const EventProgress& progress) {
    using namespace event_info;
    String text(*localize(row.getText3()));
    text = text.replace(String(kCountPlaceholder), String::format("%lld", static_cast<long long>(progress.countSum)));
    text = text.replace(String(kHoursPlaceholder), String::format("%lld", static_cast<long long>(progress.secondsLeft / 3600)));
    text = text.replace(String(kEventPlaceholder), plainLocalized(row.getText2()));
    if (const Table51Data* second = row.linkedTable51Row1.get()) {
        text = text.replace(String(kSecondPlaceholder), plainLocalized(second->getName()));
    }
    // No event entry carries a reward yet: the reward placeholder stays.
    return text;
}

bool showEventArtwork(MovieClip& clip, const Table49Data& eventRow, std::vector<String>& nameList) {
    // No entry names downloaded artwork yet: the row's own clip file is the one looked up.
    const String file = eventRow.getText1();
    const String exportName = eventRow.getText4();
    if (file.isEmpty() || exportName.isEmpty() || !isClipFileRegistered(file)) return false;
    const ClipFile* clips = findClipFile(file, "the event info popup");
    if (clips == nullptr || !clips->hasExport(exportName)) return false;
    std::unique_ptr<MovieClip> art = createExportedClip(file, exportName);
    if (art == nullptr) return false;
    nameList.push_back(file);
    MovieClip* shown = art.get();
    if (!clip.setNamedInstance(event_info::kArtPlace, std::move(art))) return false;
    if (const Table29Data* item = eventRow.item.get(); item != nullptr && shown->getChildByName(event_info::kIconChild)) {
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
    if (row_ != nullptr) {
        clip->setTextFieldText("title", plainLocalized(row_->getText2()));
        description_ = eventInfoText(*row_, eventProgressOf(model));
        artworkShown_ = showEventArtwork(*clip, *row_, artworkNames_);
    }
    if (TextField* field = clip->findTextField("desc_text")) {
        field->setText(description_);
        field->restoreFontSize();
    }
    if (Button* close = createCallbackButton("close_btn", [this] { this->close(); })) close->setVisible(true);
}

} // namespace ql
