// The timed reward popup: its clip file, its items over the home's step record and its state part.
#include "screens/home/TimedSlotsPopup.h"

#include <utility>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/Log.h"
#include "core/String.h"
#include "home/CombinedListRows.h"
#include "home/HomeContext.h"
#include "home/HomeEventLists.h"
#include "screens/cards/ScrollAreas.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The popup: a backing, its title, the close button, the step list's placeholder, eight part clips (the
// last with a running and a claimed frame) and the overlay; an item of four looks with its timer text; the
// empty clip the items' buttons go into.
void registerTimedSlotsClips() {
    static const bool registered = [] {
        namespace t = timed_slots;
        ClipFileWriter w;
        w.addShape(1, {{-320, -250, 320, 250, 40, 50, 80, 255}});
        w.addTextField(2, String(), {-300, -240, 240, -210});
        w.addShape(3, {{276, -246, 314, -208, 200, 60, 60, 255}});
        w.addTimeline(4, {{3, "face"}});
        w.addShape(5, {{-300, -200, 300, 160, 30, 40, 64, 255}}); // the list's box: its bounds size the list
        w.addShape(6, {{-316, -246, -306, -236, 90, 90, 90, 255}}); // in the corner, beside the list and the title
        w.addTimeline(7, {{6, "face"}});
        w.addTimeline(14, {{5, "face"}});
        w.addShape(8, {{-300, 170, 300, 240, 60, 120, 80, 255}});
        w.addShape(9, {{-300, 170, 300, 240, 120, 120, 60, 255}});
        w.addTimelineFrames(10, {{8, "running"}, {9, "claimed"}},
                            {{{{0}}, String(t::kRunningLabel)}, {{{1}}, String(t::kClaimedLabel)}});
        w.addShape(11, {{-290, 180, 290, 230, 220, 200, 60, 160}});
        w.addTimeline(12, {{11, "face"}});
        std::vector<ClipFileChild> children = {{1, "face"},
                                               {2, String(Panel::kTitleField)},
                                               {4, String(Panel::kCloseNames[0])},
                                               {14, String(t::kListPlaceholder)}};
        for (int i = 0; i < t::kPartCount; ++i) {
            const String name = String::format("%s%d", t::kPartPrefix, i);
            children.push_back({static_cast<uint16_t>(i == t::kStatePart ? 10 : 7), name});
        }
        children.push_back({12, String(t::kOverlay)});
        w.addTimeline(13, children);
        w.addExport(String(t::kExport), 13);
        // The item: one face per look, a title and the timer text; low enough that the list shows a ladder's
        // steps without scrolling.
        const char* labels[] = {"done", "current", "next", "locked"};
        std::vector<ClipFileChild> faces;
        std::vector<ClipFileFrame> frames;
        for (uint16_t i = 0; i < 4; ++i) {
            const auto shade = static_cast<uint8_t>(60 + i * 40);
            w.addShape(static_cast<uint16_t>(20 + i), {{-280, -15, 280, 15, shade, 90, 140, 255}});
            faces.push_back({static_cast<uint16_t>(20 + i), String(labels[i])});
        }
        w.addTextField(24, String(), {-270, -14, 270, 0});
        w.addTextField(25, String(), {-270, 1, 270, 14});
        faces.push_back({24, "title"});
        faces.push_back({25, String(reward_steps::kTimerText)});
        for (int16_t i = 0; i < 4; ++i) {
            frames.push_back({{{i}, {4}, {5}}, String(labels[i])});
        }
        w.addTimelineFrames(26, faces, frames);
        w.addExport(String(t::kItemExport), 26);
        w.addTimeline(27, {});
        w.addExport(String(t::kContainerExport), 27);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(t::kClipFile), std::shared_ptr<ClipFile>(ClipFile::fromBytes(
                                                          bytes.data(), bytes.size(), String(t::kClipFile))));
        return true;
    }();
    (void)registered;
}

String timedSlotsClipFile() {
    registerTimedSlotsClips();
    return String(timed_slots::kClipFile);
}

} // namespace

TimedSlotsPopup::TimedSlotsPopup(HomeMode* home, int32_t itemFlag)
    : Popup(kKind, timedSlotsClipFile(), String(timed_slots::kExport), PanelLook()), home_(home), itemFlag_(itemFlag) {
    namespace t = timed_slots;
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load): an empty popup
    }
    // The home shows the popup where it stands (not centred): it puts itself at the middle of the usable
    // screen, around which its clip is drawn.
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    setPositionRounded(width * 0.5f, height * 0.5f);
    setTitle(String(t::kTitleKey));
    // The clip's close button is the popup's close button: its tap and the back key close the popup.
    closeButton_ = addLabelledButton(Panel::kCloseNames[0], String());
    for (int i = 0; i < t::kPartCount; ++i) {
        parts_.push_back(clip->findMovieClip(String::format("%s%d", t::kPartPrefix, i).c_str()));
    }
    overlay_ = clip->findMovieClip(t::kOverlay);
    container_ = instantiatePanelPart(String(t::kClipFile), String(t::kContainerExport));
    if (DisplayObject* placeholder = clip->getChildByName(t::kListPlaceholder)) {
        content_ = ScrollView::createFromBounds(*placeholder);
        placeholder->setVisible(false);
        clip->addChildAt(content_.get(), placeholder->getIndexInParent() + 1);
        if (container_ != nullptr) {
            content_->content().addChild(container_.get());
        }
    }
    if (home_ != nullptr) {
        homeAlive_ = home_->lifetime();
        home_->events().add(HomeEventLists::kCombinedEntry, this, [this](const HomeEvent&) { onLogicEvent(); });
        // A new record from the server (226): the items point into the old one, so they are made again.
        home_->events().add(HomeEventLists::kCombinedList, this, [this](const HomeEvent&) { onForcedLogicEvent(); });
    }
    if (ladder() != nullptr) {
        rebuildCards();
        showState();
    }
}

TimedSlotsPopup::~TimedSlotsPopup() {
    if (home_ != nullptr && !homeAlive_.expired()) {
        home_->events().removeOwner(this);
    }
    clearItems();
    if (container_ != nullptr) {
        container_->removeFromParent();
    }
    if (content_ != nullptr) {
        content_->removeFromParent();
    }
}

const RewardLadder* TimedSlotsPopup::ladder() const {
    const HomeContext* context = home_ != nullptr && !homeAlive_.expired() ? home_->context() : nullptr;
    return context != nullptr ? context->ladder.get() : nullptr;
}

MovieClip* TimedSlotsPopup::getSlotClip(int index) const {
    if (index < 0 || index >= static_cast<int>(parts_.size())) {
        reportError(String::format("timed slots: no part clip at %d", index));
        return nullptr;
    }
    if (parts_[static_cast<size_t>(index)] == nullptr) {
        reportError(String::format("timed slots: the part clip at %d is empty", index));
        return nullptr;
    }
    return parts_[static_cast<size_t>(index)];
}

void TimedSlotsPopup::clearItems() {
    for (const auto& button : buttons_) {
        button->removeFromParent();
    }
    buttons_.clear();
    items_.clear();
}

void TimedSlotsPopup::onLogicEvent() {
    const RewardLadder* record = ladder();
    if (record != nullptr) {
        const int64_t elapsed = HomeLayoutScreen::timedRewardElapsed();
        if (record->secondsLeft(elapsed) > 0 || record->claimedCount() >= record->currentStep()) {
            clearItems();
            rebuildCards();
            showState();
            return;
        }
    }
    if (!isClosing() && !isClosed()) {
        close();
    }
}

void TimedSlotsPopup::onForcedLogicEvent() {
    setItemFlag(1);
    onLogicEvent();
}

void TimedSlotsPopup::rebuildCards() {
    const RewardLadder* record = ladder();
    if (record == nullptr) {
        return;
    }
    const int32_t selected = combinedListGroupIndex(*record);
    const auto makeItem = [this, selected](const RewardLadderTier* reward, const RewardLadderTier* partner) {
        std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(timed_slots::kClipFile), String(timed_slots::kItemExport));
        items_.push_back(std::make_unique<RewardStepItem>(reward, partner, selected, itemFlag_, std::move(clip)));
    };
    if (record->head != nullptr) {
        for (const auto& tier : record->head->tiers) {
            makeItem(tier.get(), nullptr);
        }
    }
    const RewardLadderStep* first = !record->steps.empty() ? record->steps[0].get() : nullptr;
    const RewardLadderStep* second = record->steps.size() > 1 ? record->steps[1].get() : nullptr;
    if (first != nullptr) {
        for (size_t i = 0; i < first->tiers.size(); ++i) {
            // A shorter second step leaves the items past its end without a partner.
            const RewardLadderTier* partner = second != nullptr && i < second->tiers.size() ? second->tiers[i].get() : nullptr;
            makeItem(first->tiers[i].get(), partner);
        }
    }
    RewardStepStrip::build(*this);
    if (content_ != nullptr) {
        std::vector<StackedRow> rows;
        for (const auto& button : buttons_) {
            rows.push_back({button.get(), timed_slots::kItemHeight * 0.5f, timed_slots::kItemHeight});
        }
        stackRowsAndFit(*content_, rows, content_->getViewWidth());
    }
}

void TimedSlotsPopup::showState() {
    const RewardLadder* record = ladder();
    MovieClip* state = getSlotClip(timed_slots::kStatePart);
    if (record == nullptr || state == nullptr) {
        return;
    }
    if (record->claimedCount() < record->currentStep()) {
        state->gotoAndStopAtLabel(timed_slots::kRunningLabel);
        if (overlay_ != nullptr) {
            overlay_->setVisible(false);
        }
        return;
    }
    state->gotoAndStopAtLabel(timed_slots::kClaimedLabel);
    if (overlay_ != nullptr) {
        if (movedOverlay_ == nullptr) {
            if (auto* holder = dynamic_cast<MovieClip*>(overlay_->getParent())) {
                movedOverlay_ = holder->removeChildInstance(overlay_);
            }
        }
        state->addChild(overlay_);
        overlay_->setVisible(true);
    }
}

void TimedSlotsPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (content_ != nullptr) {
        content_->update(dt);
    }
    for (const auto& item : items_) {
        item->update(dt);
    }
}

} // namespace ql
