/*
 * Builds a popup for one queued row, fills its clip once in the constructor and then only waits
 * for an event that closes it. The row, progress, price and pool are copied in at construction and
 * not refreshed; a change in the home's progress record closes the popup and may open a new one.
 * The factory at the end takes those values from the head of the row queue, and the kind
 * registration wraps it. The record is reached through a raw pointer, so a weak lifetime token
 * from the same home has to be checked before that pointer, or the stored home, is used again.
 */
#include "screens/TargetProgressPopup.h"

#include <algorithm>

#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "home/HomeContext.h"
#include "app/PopupButtons.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "home/CharacterOrder.h"
#include "home/HomeCommands.h"
#include "home/ProgressRecord.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/SmallPanels.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Runs while the base class's arguments are evaluated, so the popup parts are registered before
// the base constructor receives the export name.
String targetProgressExport() {
    registerPopupParts();
    return String(target_progress::kExport);
}

// The row's shown name: its text key's text (the row's name in place of "%s") when it has one, else
// its name.
String targetProgressRowName(const GameData* row) {
    if (row == nullptr) {
        return String();
    }
    if (row->getTextKey().isEmpty()) {
        return row->getNameString();
    }
    // A key without a text falls back to the plain name. With the text "Golden %s" and the name
    // "Axe" the result is "Golden Axe".
    const String* text = localize(row->getTextKey());
    return text != nullptr ? text->replace(String("%s"), row->getNameString()) : row->getNameString();
}

} // namespace

// The class sentence is completed first and then put into the text as a whole. For item class 2 it
// draws on TID_ITEM_CLASS_2 and TID_ITEM_CLASS_TEXT_2. The name goes into the text before the
// sentence does, so a "<NAME>" inside the sentence would stay as it is.
TargetProgressTexts targetProgressTexts(const GameData* row, int32_t itemClass) {
    using namespace target_progress;
    const String name = targetProgressRowName(row);
    const String className = smallPanelKey(String::format(kClassNameFormat, itemClass).c_str());
    const String classText = smallPanelKey(String::format(kClassTextFormat, itemClass).c_str());
    const String sentence = smallPanelKey(kClassSentenceKey)
                                .replace(String(kClassNameToken), className)
                                .replace(String(kClassTextToken), classText);
    return {smallPanelKey(kTitleKey).replace(String(kNameToken), name),
            smallPanelKey(kTextKey).replace(String(kNameToken), name).replace(String(kClassToken), sentence)};
}

TargetProgressPopup::TargetProgressPopup(int mode, const GameData* row, int32_t progress, int32_t price,
                                         int32_t pool, HomeMode* home)
    : HomeActionPopup(kKind, targetProgressExport()), mode_(mode), row_(row), progress_(progress), price_(price),
      pool_(pool) {
    using namespace target_progress;
    addIdButton(*this, kSpendButton);
    // The argument is stored as given, not as resolved: null keeps meaning "the running home" at
    // each later use.
    home_ = home;
    if (HomeMode* listened = resolveHome(home)) {
        // The record and the lifetime token must come from the same home, because the token tells
        // whether record_ may still be touched. The listener captures this and is registered under
        // it as owner, which is how the destructor removes it.
        record_ = &listened->progressRecord();
        recordHome_ = listened->lifetime();
        record_->add(this, [this](ProgressChange, int32_t, int32_t) { onProgressChange(); });
    }
    itemClass_ = row != nullptr ? getItemClass(row) : 0;
    MovieClip* clip = getClip();
    // Without a clip the popup still listens to the record, but it has no texts, no row clip and
    // no labelled buttons.
    if (clip == nullptr) {
        return;
    }
    smallPanelSetUp(*this);
    const TargetProgressTexts texts = targetProgressTexts(row, itemClass_);
    setTitleText(texts.title);
    if (TextField* message = findPopupField(*this, "message")) {
        message->setText(texts.text);
    }
    // The row's clip in the placeholder's place, at the placeholder's scale.
    if (DisplayObject* place = clip->getChildByName(kPlaceholder)) {
        // The name must be longer than the skipped part, otherwise nothing would be left to name
        // the clip. A 13-character export name ending in "axe" gives "item_axe_icon".
        if (row != nullptr && row->getExportName().getCharacterCount() > kExportSkip) {
            itemClip_ = std::make_unique<ClipSlot>();
            itemClip_->setScale(place->getScaleX());
            itemClip_->loadClip(row->getClipFileName(), String(kClipPrefix) + row->getExportName().substring(kExportSkip) +
                                                            kClipSuffix);
            itemClip_->placeAtPlaceholder(clip, String(kPlaceholder), 1, 0);
        }
    }
    // Two buttons with labels: one sends the queue head's row command (closing first), one closes.
    const struct {
        const char* name;
        const char* labelKey;
        bool closeFirst;
    } buttons[] = {{kSendButtonName, kSendLabelKey, true}, {kCloseButtonName, kCloseLabelKey, false}};
    for (const auto& b : buttons) {
        // The home is looked up when the button is pressed, not when it is made, since it can go
        // away while the popup is open.
        Button* made = b.closeFirst ? addButtonWithCallback(b.name, [this] { sendQueueHeadRowCommand(liveHome()); },
                                                            nullptr, true)
                                    : addButtonWithCallback(b.name, [this] { close(); });
        setPopupButtonLabel(made, kButtonLabel, smallPanelKey(b.labelKey));
        (b.closeFirst ? send_ : done_) = made;
    }
    hideParts();
    drawProgressOnce();
}

void TargetProgressPopup::onProgressChange() {
    ++changes_;
    // A change that arrives while the popup is closing or closed is counted but does nothing more,
    // so one popup opens at most one successor.
    if (isClosing() || isClosed()) {
        return;
    }
    close();
    // The queue moved on: the popup of its new head takes this one's place.
    const HomeSelections* list = currentCostList(liveHome());
    const SelectionChoice* head = list != nullptr ? list->target() : nullptr;
    // Rows are compared by address. If the head is still this row, or the queue is empty, the
    // popup just closes.
    if (head != nullptr && head->row != row_) {
        reopened_ = openTargetProgressPopup(mode_, liveHome(), true);
    }
}

void TargetProgressPopup::hideParts() {
    using namespace target_progress;
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // The placeholder only marks position and scale; it is hidden even when no row clip was
    // loaded.
    clip->setChildVisible(kPlaceholder, false);
    if (MovieClip* info = clip->findMovieClip(kInfoPart)) {
        info->setChildVisible(kInfoBadge, false);
    }
}

TargetProgressPopup::~TargetProgressPopup() {
    // The clip leaves its parent while the slot still exists; the slot itself is destroyed with
    // the members afterwards.
    if (itemClip_ != nullptr) {
        itemClip_->removeFromParent();
    }
    // An expired token means the record went with its home, so there is no listener left to remove
    // and record_ must not be followed.
    if (record_ != nullptr && !recordHome_.expired()) {
        record_->removeOwner(this);
    }
}

void TargetProgressPopup::drawProgressOnce() {
    using namespace target_progress;
    MovieClip* bar = getClip() != nullptr ? getClip()->findMovieClip(kBar) : nullptr;
    if (bar == nullptr) {
        return;
    }
    // A price of 0 or less gives an empty bar instead of a division by zero. The bar is clamped
    // but the text is not: 30 of 120 fills a quarter, while 150 of 120 fills the whole bar and
    // reads "150/120".
    const float fraction = price_ > 0 ? std::clamp(static_cast<float>(progress_) / static_cast<float>(price_), 0.0f, 1.0f) : 0.0f;
    if (DisplayObject* fill = bar->getChildByName(kBarFill)) {
        fill->setScaleX(fraction);
    }
    if (TextField* text = bar->findTextField(kBarText)) {
        text->setText(String::format("%d/%d", progress_, price_));
    }
}

std::unique_ptr<TargetProgressPopup> makeQueueHeadProgressPopup(HomeMode* home) {
    HomeMode* mode = resolveHome(home);
    const HomeContext* context = mode != nullptr ? mode->context() : nullptr;
    const HomeSelections* queue = context != nullptr ? context->getRowQueue() : nullptr;
    const SelectionChoice* head = queue != nullptr ? queue->target() : nullptr;
    // A home without a context, a context without a queue and a queue without a head all end here
    // with null.
    if (head == nullptr) {
        return nullptr;
    }
    return std::make_unique<TargetProgressPopup>(0, head->row, head->value5, head->getAdjustedPrice(*queue), queue->value,
                                                 home);
}

// With no stored home this follows whichever home is running at the time of the call. A stored
// home is tested through the token before its pointer is used; a token that was never set counts
// as expired too.
HomeMode* TargetProgressPopup::liveHome() const {
    if (home_ != nullptr && recordHome_.expired()) {
        return nullptr; // the home it was opened for is gone
    }
    return resolveHome(home_);
}

void TargetProgressPopup::onActionButton(Button*, int id) {
    HomeMode* home = liveHome();
    // The order matters: the command is created only for the spend button, with a pool above 0 and
    // a live home. If it is not queued, the popup stays open.
    if (id == kSpendButton && pool_ > 0 && home != nullptr &&
        queueHomeCommand(std::make_unique<SpendCostPoolCommand>(), home)) {
        close();
    }
}

void registerTargetProgressPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(TargetProgressPopup::kKind)) {
        registry.registerKind<TargetProgressPopup>(
            TargetProgressPopup::kKind, String("cost_target_progress"), [](int) -> std::unique_ptr<Popup> {
                std::unique_ptr<TargetProgressPopup> popup = makeQueueHeadProgressPopup();
                // A registered maker has to return a popup, so an empty queue yields one without a
                // row, whose bar text reads "0/0".
                return popup != nullptr ? std::move(popup) : std::make_unique<TargetProgressPopup>(0, nullptr, 0, 0, 0);
            });
    }
}

} // namespace ql
