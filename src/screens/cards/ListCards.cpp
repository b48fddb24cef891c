// The list screens' small cards, rows and strips.
#include "screens/cards/ListCards.h"

#include <utility>

#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/rows/Table01Data.h"
#include "home/HomeModel.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace lc = list_cards;

namespace {

// The functions look the game objects up on each call and capture nothing, so the services can be
// made before a game or group exists.
ListCardServices defaultServices() {
    ListCardServices services;
    // The own group's level: its record's entry value (0 without a group record).
    services.groupMemberLevel = [] {
        const GroupState* group = GroupState::findInstance();
        const GroupRecord* record = group != nullptr ? group->record() : nullptr;
        return record != nullptr ? record->entryValue : 0;
    };
    // The default refuses each claim, so a claim card stays claimable until another function is
    // put in place.
    services.acceptClaim = [](const GameData*) { return false; };
    services.openUrl = [](const String& url) {
        GameInstance* game = GameInstance::current();
        return game != nullptr && game->openUrl(url, String());
    };
    return services;
}

// The result can be null, and each card below keeps working without a clip, only with less to
// show.
std::unique_ptr<MovieClip> cardClip(const char* exportName) {
    return createExportedClip(String(lc::kClipFile), exportName);
}

// The field shows the text shrunk to its box.
void setShrunkText(MovieClip& clip, const char* name, const String& text) {
    if (TextField* field = clip.findTextField(name)) {
        // The text goes in before the fit, because the fit has to work on the new text. A clip
        // without the field is skipped.
        field->setText(text);
        field->fitText(false, true, false, false);
    }
}

} // namespace

ListCardServices& ListCardServices::instance() {
    static ListCardServices services = defaultServices();
    return services;
}

// Assigns into the same static object, so references from instance() stay valid and see the
// defaults again.
void ListCardServices::reset() { instance() = defaultServices(); }

// ---- the milestone step card

MilestoneStepCard::MilestoneStepCard(const void* ownerData, const MilestoneStep& step)
    : ownerData_(ownerData), required_(step.required), second_(step.second) {
    std::unique_ptr<MovieClip> clip = cardClip(lc::kStepExport);
    // The plain pointer is taken before setup receives the ownership; after the move the local
    // pointer is empty.
    clip_ = clip.get();
    if (clip != nullptr) {
        setup(std::move(clip));
    }
    if (clip_ == nullptr) {
        return;
    }
    if (step.reward != nullptr) {
        MovieClip* place = clip_->findMovieClip(lc::kStepReward);
        // The reward goes into its place clip, or straight into the card's clip when that child is
        // missing.
        rewardView_ = RewardItemView::create(step.reward, lc::kStepRewardLayout, place != nullptr ? place : clip_);
    }
    const ProfileEntry* entry = findProfileEntryById(lc::kProgressEntryId);
    // A missing profile entry counts as progress 0. Both values are widened to 64 bits before the
    // comparisons below.
    const int64_t progress = entry != nullptr ? entry->count : 0;
    const int64_t required = required_;
    // Exactly one of the three holds. For a step that needs 5, progress 5 or more is reached, 4 is
    // next, and 3 or less is later. The reached state lights two marks, the first and the last in
    // the array.
    const bool reached = progress >= required;
    const bool next = progress + 1 == required;
    const bool later = progress + 1 != required && progress < required;
    const bool shown[4] = {reached, later, next, reached};
    for (int i = 0; i < 4; ++i) {
        clip_->setChildVisible(lc::kStepMarks[i], shown[i]);
    }
    setShrunkText(*clip_, lc::kStepTitle, localized(String(lc::kStepTitleKey)));
    setShrunkText(*clip_, lc::kStepRequired, String::format("%d", static_cast<int>(required_)));
    setInteractive(false);
}

// The reward view is deleted while the base button, and the content the view was placed in, still
// stand.
MilestoneStepCard::~MilestoneStepCard() { rewardView_.reset(); }

// ---- the claim state card

ClaimStateCard::ClaimStateCard() : title_(localized(String(lc::kClaimTitleKey))) {
    std::unique_ptr<MovieClip> clip = cardClip(lc::kClaimExport);
    clip_ = clip.get();
    if (clip != nullptr) {
        setup(std::move(clip), false);
    }
    DisplayObject* child = clip_ != nullptr ? clip_->getChildByName(lc::kClaimButton) : nullptr;
    // The button can sit deeper than the card's clip, so it is swapped in its actual parent, which
    // must be a movie clip for the cast to hold.
    if (child != nullptr && child->getParent() != nullptr && child->getParent()->isMovieClip()) {
        claimButton_ = replaceChildWithGameButton(*static_cast<MovieClip*>(child->getParent()), child, lc::kClaimButton);
        if (claimButton_ != nullptr) {
            claimButton_->setListener(this);
        }
    }
    // Goes through setState so that the label and the enabled flag match the starting state.
    setState(kClaimable);
}

ClaimStateCard::~ClaimStateCard() = default;

void ClaimStateCard::setState(int32_t state) {
    // A done card asked to become claimable is treated as asked for done: setState(0) in state 2
    // sets state 2 again.
    if (state == kClaimable && state_ == kDone) {
        state = kDone;
    }
    // The state indexes the three label keys below, so a value outside 0 to 2 is dropped and the
    // card keeps its state.
    if (state < kClaimable || state > kDone) {
        return;
    }
    // The state is recorded even when the clip had no button to update.
    if (claimButton_ != nullptr) {
        claimButton_->setLabel(localized(String(lc::kClaimStateKeys[state])), true);
        claimButton_->setEnabled(state == kClaimable);
    }
    state_ = state;
}

void ClaimStateCard::onChildButtonPressed(Button& button) {
    if (claimButton_ == nullptr || &button != claimButton_) {
        return;
    }
    const ListCardServices& services = ListCardServices::instance();
    // The record is null until setRecord is called and is passed on as it is, so the service must
    // cope with null. Once accepted, the claimed state disables the button, which keeps the same
    // claim from being pressed again.
    if (services.acceptClaim && services.acceptClaim(record_)) {
        setState(kClaimed);
    }
}

// ---- the level marker card

LevelMarkerCard::LevelMarkerCard(const void* owner, const GameData* levelRow, bool visible)
    : owner_(owner), levelRow_(levelRow) {
    rowLevel_ = levelRow_ != nullptr ? levelRow_->getIntByColumnName(String(lc::kLevelColumn)) : 0;
    const ListCardServices& services = ListCardServices::instance();
    const int32_t currentLevel = services.groupMemberLevel ? services.groupMemberLevel() : 0;
    std::unique_ptr<MovieClip> clip = cardClip(lc::kLevelExport);
    clip_ = clip.get();
    if (clip != nullptr) {
        setup(std::move(clip), false);
    }
    // Set before the clip check, so isCurrent() answers even for a card whose clip could not be
    // made.
    isCurrent_ = rowLevel_ == currentLevel;
    if (clip_ == nullptr) {
        return;
    }
    const bool below = rowLevel_ < currentLevel;
    for (const char* name : lc::kLevelSegments) {
        if (MovieClip* segment = clip_->findMovieClip(name)) {
            segment->setVisible(visible);
            // Frames count from 0, so the last one is the count minus one. With a current level of
            // 5, the card for level 3 shows its last frame, and those for 5 and 6 show frame 0.
            // The frame is set on hidden segments too.
            segment->gotoAndStop(below ? segment->getFrameCount() - 1 : 0);
        }
    }
    MovieClip* marker = clip_->findMovieClip(lc::kLevelMarker);
    if (marker == nullptr) {
        return;
    }
    markerX_ = marker->getX();
    markerY_ = marker->getY();
    marker->gotoAndStopAtLabel(isCurrent_ ? lc::kLevelCurrentLabel : lc::kLevelOtherLabel);
    // Other cards get an empty text, so whatever text the clip came with does not show on them.
    marker->setTextFieldText(lc::kLevelMarkerText, isCurrent_ ? localized(String(lc::kLevelCurrentKey)) : String());
    if (MovieClip* badge = marker->findMovieClip(lc::kLevelBadge)) {
        badge->setTextFieldText(lc::kLevelBadgeText, String::format("%d", static_cast<int>(rowLevel_)));
    }
    if (DisplayObject* end = clip_->getChildByName(lc::kLevelEndMarker)) {
        // The end marker only measures the distance and is then hidden: a marker at 40 and an end
        // marker at 200 give a spacing of 160. Without it the spacing stays 0.
        spacing_ = end->getX() - markerX_;
        end->setVisible(false);
    }
}

LevelMarkerCard::~LevelMarkerCard() = default;

// ---- the two-layout card

TwoLayoutCard::TwoLayoutCard(TwoLayoutCardOwner* owner, int32_t layout) : owner_(owner), layout_(layout) {
    // Layouts count from 1 and the export names from 0. Any other number is reported and leaves
    // the card without a clip, which hasClip() tells.
    if (layout_ != 1 && layout_ != 2) {
        reportError(String::format("two-layout card: no layout %d", static_cast<int>(layout_)));
    } else {
        std::unique_ptr<MovieClip> clip = cardClip(lc::kLayoutExports[layout_ - 1]);
        clip_ = clip.get();
        if (clip != nullptr) {
            setup(std::move(clip));
        }
    }
    if (clip_ != nullptr) {
        clip_->stopAllRecursive();
    }
    setInteractive(true);
}

TwoLayoutCard::~TwoLayoutCard() = default;

void TwoLayoutCard::notifyListener() {
    // The button's own listener is told first. The card's owner pointer is read after that call,
    // so the listener must not delete the card.
    GameButton::notifyListener();
    if (owner_ != nullptr) {
        owner_->onCardClicked(*this);
    }
}

// ---- the data pair button

DataPairButton::DataPairButton(const void* first, const void* second) : first_(first), second_(second) {
    setInteractive(true);
}

// The two pointers are only carried, not owned, so nothing is deleted here.
DataPairButton::~DataPairButton() {
    first_ = nullptr;
    second_ = nullptr;
}

// ---- the link row

LinkRow::LinkRow(bool enabled) : enabled_(enabled) {}

LinkRow::~LinkRow() = default;

void LinkRow::build(Panel& panel, MovieClip& clip) {
    button_ = panel.adoptGameButton(clip, lc::kLinkButton);
    // Without the link child the row stays empty, and onPressed then ignores each press.
    if (button_ == nullptr) {
        return;
    }
    button_->setListener(this);
    // A disabled row keeps its button, but hidden and deaf to presses.
    button_->setInteractive(enabled_);
    button_->setVisible(enabled_);
    if (MovieClip* shown = button_->getOwnerClip()) {
        shown->setTextFieldText(lc::kLinkText, localized(String(lc::kLinkKey)));
    }
}

void LinkRow::onPressed(Button& button) {
    // Presses arrive both as the button's listener and through the ShopRow interface, so a press
    // of any other button is filtered out here.
    if (button_ == nullptr || &button != button_) {
        return;
    }
    // Read at the press and not in build, so the address is that of the row selected at that
    // moment. An empty one opens nothing.
    const String& url = getSelectedGameDataText(lc::kLinkTextType);
    const ListCardServices& services = ListCardServices::instance();
    if (!url.isEmpty() && services.openUrl) {
        services.openUrl(url);
    }
}

const String& LinkRow::getName() {
    // Kept in a static because callers get a reference, which must outlive the call.
    static const String name(lc::kLinkRowName);
    return name;
}

// ---- the tab strip

TabStrip::TabStrip(const std::vector<String>& keys)
    : ScalableWidget(String(lc::kClipFile), String(lc::kTabExport)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    for (const String& key : keys) {
        std::unique_ptr<MovieClip> tabClip = cardClip("tab_item");
        if (tabClip == nullptr) {
            // Each tab uses the same export, so when one clip cannot be made the remaining keys
            // are given up too; the tabs made so far stay.
            break;
        }
        auto button = std::make_unique<GameButton>();
        button->setName(key);
        button->setup(std::move(tabClip));
        button->setLabel(localized(key), true);
        // Registering routes the tab's presses to onButtonPressed of this strip.
        registerButton(button.get());
        Tab tab;
        tab.key = key;
        tab.button = button.get();
        // The clip receives a plain pointer and the unique pointer lets go, so deleting the tab
        // falls to the strip's destructor.
        clip->addChild(button.release());
        tabs_.add(tab);
    }
    layout();
    if (tabs_.count() > 0) {
        selectTab(tabs_[0].key);
    }
}

TabStrip::~TabStrip() {
    deleteButtons(); // forgets the registered tabs while they still stand (they are the strip's, not instances)
    for (Tab& tab : tabs_) {
        if (tab.button != nullptr) {
            // The tab leaves the clip before it is deleted, so that the clip is not left with a
            // pointer to a deleted child.
            tab.button->removeFromParent();
            delete tab.button;
            tab.button = nullptr;
        }
    }
}

void TabStrip::layout() {
    float x = 0.0f;
    for (Tab& tab : tabs_) {
        tab.button->setPosition(x, 0.0f);
        // Only the width of the box is used, so its position does not matter. Tabs 90 wide stand
        // at 0, 98 and 196 with the spacing of 8.
        const QuadRect box = tab.button->getBounds();
        x += (box.right - box.left) + lc::kTabSpacing;
    }
}

void TabStrip::selectTab(const String& key) {
    for (int i = 0; i < tabs_.count(); ++i) {
        // Each tab is visited so that the old selection is switched off in the same pass. An
        // unknown key switches all of them off but leaves the selected index as it was.
        const bool selected = tabs_[i].key == key;
        if (MovieClip* shown = tabs_[i].button->getOwnerClip()) {
            if (MovieClip* selection = shown->findMovieClip(lc::kTabSelection)) {
                selection->gotoAndStop(selected ? 1 : 0);
            }
        }
        if (selected) {
            selectedIndex_ = i;
        }
    }
}

void TabStrip::onButtonPressed(Button& button) {
    for (const Tab& tab : tabs_) {
        if (tab.button == &button) {
            selectTab(tab.key);
            return;
        }
    }
}

void TabStrip::refresh() {
    layout();
    // The index is 0 even in a strip without tabs, so the range is checked before it is used.
    if (selectedIndex_ >= 0 && selectedIndex_ < tabs_.count()) {
        selectTab(tabs_[selectedIndex_].key);
    }
}

// ---- the owned parts widget

OwnedPartsWidget::OwnedPartsWidget(size_t bufferSize, std::unique_ptr<DisplayObject> first,
                                   std::unique_ptr<DisplayObject> second)
    : ScalableWidget(String(lc::kClipFile), String(lc::kOwnedPartsExport)), buffer_(bufferSize),
      first_(std::move(first)), second_(std::move(second)) {}

OwnedPartsWidget::~OwnedPartsWidget() {
    // The parts go in reverse order of their making and before the buffer, so the buffer still
    // stands while they are deleted.
    second_.reset();
    first_.reset();
    buffer_.clear();
}

} // namespace ql
