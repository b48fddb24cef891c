#include "screens/RowStagePopup.h"

#include <cmath>

#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/ModeManager.h"
#include "app/PopupButtons.h"
#include "screens/RowQueuePopups.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopupParts.h"
#include "ui/StatWidgets.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql {

namespace {

HomeMode* homeOrRunning(HomeMode* home) { return home != nullptr ? home : runningHomeMode(); }

// The first selected entry's row of the home's queue; null without one.
const GameData* queueHeadRow(HomeMode* home) {
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSelections* queue = context != nullptr ? context->getRowQueue() : nullptr;
    const SelectionChoice* head = queue != nullptr ? queue->target() : nullptr;
    return head != nullptr ? head->row : nullptr;
}

} // namespace

namespace {

// The header and backdrop are parts of the shared popup parts: registered before the popup is made.
PanelLook rowStageLook() {
    registerPopupParts();
    PanelLook look;
    look.fullScreen = true;
    return look;
}

} // namespace

RowStagePopup::RowStagePopup(const Values& values, HomeMode* home, int extra) : RowStagePopup(values.row, home, extra) {
    values_ = values;
}

RowStagePopup::RowStagePopup(const GameData* row, HomeMode* home, int extra)
    : HomeActionPopup(kKind, screenPopupsFile(), String(screen_popups::kRowStagePopupExport), rowStageLook()), row_(row),
      extra_(extra), main_(std::make_unique<Button>()) {
    home_ = home;
    values_.row = row;
    main_->setListener(this);
    addIdButton(*this, kReleaseButton);
    addIdButton(*this, kPreviewButton);
    addChild(main_.get());
    // The header: the back button that closes the popup, no home button.
    showHeader();
    RowStagePopup::setVisible(isVisible()); // without the home button
    if (backButton_ != nullptr) {
        backButton_->setInteractive(true);
    }
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // The row's stage at the centre of the usable screen, the stage parts over the usable screen.
    stage_ = std::make_unique<StatLabel>(row_ != nullptr ? row_->getNameString() : String(), String::format("%d", extra_));
    if (stage_->getClip() != nullptr) {
        stage_->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
        addChild(stage_.get());
    }
    parts_ = instantiatePanelPart(screenPopupsFile(), String(screen_popups::kRowStageExport));
    if (parts_ != nullptr) {
        setUpPopupFields(*parts_);
        parts_->setInteractive(true);
        parts_->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
        parts_->setScale(width / screen_popups::kRowStageWidth, height / screen_popups::kRowStageHeight);
        if (getClip() != nullptr) {
            getClip()->addChild(parts_.get());
        } else {
            addChild(parts_.get());
        }
        stageButton_ = addButtonWithCallback(kStageButton, [this] { onButtonPressed(*main_); }, parts_.get());
        setPopupButtonLabel(stageButton_, "stage_label", localizedTextOr(kStageLabelKey, "Go"));
    }
    stageModels.views.push_back(std::make_unique<ModelView>());
    if (HomeMode* followed = homeOrRunning(home_)) {
        events_.linkEvents(followed->getListener(), *this);
    }
}

bool RowStagePopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        TransientPopup* bubble = popups->getTransientPopup();
        if (bubble != nullptr && bubble->getKind() == kDismissedBubbleKind) {
            bubble->setClosing();
        }
    }
    HomeActionPopup::onTouchBegin(event);
    return true;
}

void RowStagePopup::onActionButton(Button*, int id) {
    if (row_ == nullptr) {
        return;
    }
    if (id == kReleaseButton) {
        auto command = std::make_unique<ReleaseCostTargetCommand>();
        command->setRow(0, row_);
        if (queueHomeCommand(std::move(command), home_)) {
            close();
        }
    } else if (id == kPreviewButton) {
        auto command = std::make_unique<PreviewCostEntryCommand>();
        command->setRow(0, row_);
        queueHomeCommand(std::move(command), home_);
    }
}

void RowStagePopup::update(float dt) {
    Popup::update(dt);
    stageModels.update(dt);
}

RowStagePopup::~RowStagePopup() {
    events_.unlink();
    removeChild(main_.get());
    if (stage_ != nullptr) {
        stage_->removeFromParent();
    }
    if (parts_ != nullptr) {
        parts_->removeFromParent();
    }
}

void RowStagePopup::setVisible(bool visible) {
    Popup::setVisible(visible);
    if (homeButton_ != nullptr) {
        homeButton_->setVisible(false);
    }
}

void RowStagePopup::onButtonPressed(Button& button) {
    if (&button == main_.get()) {
        ++presses;
        lastPressResult = handleRowPopupButton(*this);
        if (lastPressResult == 1) {
            // The row was released: a popup over the queue's head steps on to the next head.
            closeIfQueueHead(*this, row_, home_);
        }
        return;
    }
    Popup::onButtonPressed(button);
}

int handleRowPopupButton(RowStagePopup& popup) {
    HomeMode* home = homeOrRunning(popup.home());
    closeHomeOverlays(home, false); // every press tells the home first
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSelections* queue = context != nullptr ? context->getRowQueue() : nullptr;
    const GameData* head = queueHeadRow(home);
    if (queue != nullptr && head != nullptr && queue->containsMarkedRow(head)) {
        return showRowInfoBubble(popup.mainButton(), head, 1) != nullptr ? 2 : 0;
    }
    if (popup.row() == nullptr) {
        return 0;
    }
    auto command = std::make_unique<ReleaseCostTargetCommand>();
    command->setRow(0, popup.row());
    return home != nullptr && home->addCommand(std::move(command)) ? 1 : 0;
}

void registerRowStagePopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(RowStagePopup::kKind)) {
        registry.registerKind<RowStagePopup>(RowStagePopup::kKind, String("row_stage"), [](int) -> std::unique_ptr<Popup> {
            HomeMode* home = runningHomeMode();
            const GameData* row = queueHeadRow(home);
            return std::make_unique<RowStagePopup>(row, home);
        });
    }
}

} // namespace ql
