/*
 * Supplies the titles, texts and views that a content popup shows for a reward bundle, a single
 * reward entry or a bundle laid out as a list. The popup side asks through the PopupContent
 * virtuals, and applyPopupTitle falls back to a default title when setTitle answers false. The
 * contents own the views they make, while the bundles are held by reference and must outlive them.
 * Confirming a reward entry checks the claim against the home logic and then queues a command.
 */
#include "app/PopupContents.h"

#include "app/RewardViewMaker.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "ui/MovieClip.h"

#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "home/HomeSettings.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr int32_t kPopupContentItemRewardType = 4;
constexpr int kPopupContentItemTable = 29;

// The item row of a reward of type 4 (a row of table 29); null otherwise.
const GameData* popupContentItemRow(const RewardEntry* entry) {
    // The null tests come first because the table id is read through the row.
    if (entry == nullptr || entry->type != kPopupContentItemRewardType || entry->row == nullptr ||
        entry->row->getTableId() != kPopupContentItemTable) {
        return nullptr;
    }
    return entry->row;
}

} // namespace

bool BundleContent::setTitle(TextField* field) {
    // Only a lone reward in a bundle of kind -1 can be titled after its item. If that reward is
    // not an item row, control falls through to the bundle's own title.
    if (bundle_.rewards.count() == 1 && bundle_.kind == -1 && field != nullptr) {
        if (const GameData* item = popupContentItemRow(bundle_.rewards.at(0))) {
            const GameData* owner = progressOwnerOf(item);
            // The item must be the very row its owner lists as default, compared by address; any
            // other item, or one without an owner, gets the general item title.
            if (owner != nullptr && defaultItemOf(owner) == item) {
                const String name = *localize(owner->getTextKey());
                field->setText(getLocalizedText(popup_content::kDefaultItemTitleKey)
                                   ->replace(String(popup_content::kNamePlaceholder), name));
            } else {
                field->setText(*getLocalizedText(popup_content::kItemTitleKey));
            }
            return true;
        }
    }
    if (field == nullptr) {
        return false;
    }
    const String fallback(popup_content::kBundleFallbackTitle);
    const String title = bundle_.title != nullptr ? bundle_.title->resolve(fallback) : fallback;
    // Tested before the field is written, so a false answer leaves the field untouched for the
    // default title.
    if (title.isEmpty()) {
        return false;
    }
    field->setText(title);
    return true;
}

// The view is built from the private copy, not from the caller's entry, so copy_ has to be made
// first. Afterwards entry_ serves only as the address that entry() returns.
RewardEntryContent::RewardEntryContent(const RewardEntry& entry, int32_t first, int32_t second, int32_t third)
    : entry_(&entry), copy_(std::make_unique<RewardEntry>(entry)), confirm_{first, second, third} {
    view_ = makeRewardEntryView(*copy_, kViewLayout);
}

RewardEntryContent::~RewardEntryContent() {
    entry_ = nullptr;
    if (copy_ != nullptr) {
        *copy_ = RewardEntry();
        copy_.reset();
    }
    view_.reset();
    confirm_[0] = confirm_[1] = confirm_[2] = 0;
}

// The content keeps ownership; the pointer is good only while the content lives.
DisplayObject* RewardEntryContent::getView() { return view_.get(); }

bool RewardEntryContent::setTitle(TextField* field) {
    if (field != nullptr) {
        field->setText(*getLocalizedText(popup_content::kEntryTitleKey));
    }
    return true;
}

void RewardEntryContent::setDetailText(TextField& field) {
    // An amount of 50 becomes "50" and takes the place of "<AMOUNT>" in the localized text;
    // without a copy the amount is 0.
    const int32_t amount = copy_ != nullptr ? copy_->value : 0;
    const String shown = String::format(popup_content::kAmountFormat, amount);
    field.setText(getLocalizedText(popup_content::kEntryDetailKey)
                      ->replace(String(popup_content::kAmountPlaceholder), shown));
}

void RewardEntryContent::prepareClip(Sprite& clip) {
    auto* movie = dynamic_cast<MovieClip*>(&clip);
    // A plain Sprite has no named instances to search, so it is left as it is.
    if (movie == nullptr) {
        return;
    }
    const String prefix(popup_content::kHighlightPrefix);
    for (int i = 0; i < movie->getInstanceCount(); ++i) {
        DisplayObject* child = movie->getInstance(i);
        if (child != nullptr && movie->getInstanceName(i).startsWith(prefix)) {
            child->setVisible(false);
        }
    }
    if (TextField* label = movie->findTextField(popup_content::kEntryLabelName)) {
        label->setVisible(true);
        label->setText(*getLocalizedText(popup_content::kEntryLabelKey));
    }
}

void RewardEntryContent::setTextFromView(TextField& field) {
    if (copy_ != nullptr) {
        field.setText(rewardDisplayName(copy_.get())); // the name the entry's view shows
    }
}

bool RewardEntryContent::confirm() {
    HomeMode* home = home_;
    if (home == nullptr) {
        ModeManager* modes = getModeManager();
        home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    }
    const GameData* row = copy_ != nullptr ? copy_->row : nullptr;
    // An answer of 0 means the claim is allowed. The check takes the kind, row, track and tier
    // that the command is then filled with, so the two must stay in step.
    if (home != nullptr && home->logic().checkTierClaim(confirm_[0], row, confirm_[1], confirm_[2]) == 0) {
        auto command = std::make_unique<ClaimTrackTierCommand>();
        command->setInt(ClaimTrackTierCommand::kKind, confirm_[0]);
        command->setRow(ClaimTrackTierCommand::kRow, row);
        command->setInt(ClaimTrackTierCommand::kTrack, confirm_[1]);
        command->setInt(ClaimTrackTierCommand::kTier, confirm_[2]);
        // addCommand stands left of the || so that it runs even when the flag is already set; once
        // true, the flag stays true.
        claimQueued_ = home->addCommand(std::move(command)) || claimQueued_;
    }
    return true;
}

BundleListContent::BundleListContent(const RewardBundle& bundle) : bundle_(bundle) {}

BundleListContent::~BundleListContent() { detach(); }

// Takes the title and views out of their parents before freeing them, so that no clip is left
// holding a deleted child. It also works before the first fill, when there is nothing to remove.
void BundleListContent::detach() {
    for (const auto& view : views_) {
        if (Sprite* parent = view->getParent()) {
            parent->removeChild(view.get());
        }
    }
    views_.clear();
    if (title_ != nullptr && title_->getParent() != nullptr) {
        title_->getParent()->removeChild(title_.get());
    }
    title_.reset();
}

void BundleListContent::fillBody(Sprite& clip) {
    detach();
    const String fallback = *getLocalizedText(popup_content::kBundleListFallbackKey);
    title_ = std::make_unique<TextField>();
    title_->setText(bundle_.title != nullptr ? bundle_.title->resolve(fallback) : fallback);
    clip.addChild(title_.get());
    auto view = makeRewardBundleView(bundle_, -1);
    if (view == nullptr) {
        return; // no reward screens installed: the title alone
    }
    // The view starts where the title box ends: a box 40 high puts it at y 40.
    view->setY(title_->getBoxHeight());
    clip.addChild(view.get());
    // Moving the pointer transfers ownership only; the object the clip already holds stays at the
    // same address.
    views_.push_back(std::move(view));
}

void applyPopupTitle(PopupContent& content, TextField& field) {
    if (!content.setTitle(&field)) {
        // Any selector but 1 becomes 0, which keeps the index inside the two-entry key table: 7
        // and -1 both pick the first title.
        const int selector = content.defaultTitleSelector() == 1 ? 1 : 0;
        field.setText(*getLocalizedText(popup_content::kDefaultTitleKeys[selector]));
    }
}

} // namespace ql
