/*
 * Shows a confirm popup whose behaviour comes from a ConfirmAction, and a small second-step bubble
 * that asks again before the action runs. A layout number and an option count choose the clip
 * export, the buttons and the slots; the action supplies titles, option views, labels and the
 * confirm step itself. Presses arrive at onActionButton, which opens option bubbles, info texts or
 * the confirm step and then passes most of them on to the action. The step closes the popup only
 * when the action's execute() answers true. Each frame the action is updated first, then the timer
 * text is read from it.
 */
#include "screens/rewards/ActionConfirmPopup.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/ResourceFileSet.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/RewardEntry.h"
#include "home/PopupReturnPoint.h"
#include "home/RewardLists.h"
#include "screens/rewards/ConfirmAction.h"
#include "screens/rewards/PurchaseTips.h"
#include "screens/rewards/RowActionBubble.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {

namespace cp = confirm_popup;

namespace {

String localized(const char* key, const char* fallback) { return localizedTextOr(key, fallback); }

// The slot number is the only link between the code and the clips: hiding a slot, looking it up
// and making its button all have to go through this name.
String slotName(int slot) { return String::format(cp::kSlotFormat, slot); }

// The clip file of the popup, acquired for as long as a popup shows it.
void holdClipFile(HeldName& held) {
    // A built-in clip file is not acquired, so held takes nothing then. A failed load is only
    // logged; the constructor still goes on to loadClip and copes with a null clip.
    const String file(cp::kClipFile);
    if (!hasBuiltInClipFile(file) && !held.acquire(file)) {
        debugLog("confirm popup: its clip file did not load");
    }
}

} // namespace

// ---- the confirm step's bubble ----

class ConfirmStepBubble::Listener : public IButtonListener {
public:
    explicit Listener(ConfirmStepBubble& bubble) : bubble_(bubble) {}
    void onButtonPressed(Button&) override { bubble_.runStep(); }

private:
    // The bubble owns this listener through listener_, so the reference stays valid as long as the
    // listener exists.
    ConfirmStepBubble& bubble_;
};

// Builds the bubble from its clip part, turns the part's confirm child into a real button and
// places the whole above the anchor. The step is kept in step_ until the button is pressed.
ConfirmStepBubble::ConfirmStepBubble(Button& anchor, std::function<void()> step, int low, int high)
    : TransientPopup(TextBubble::kKind, kBubbleId), listener_(std::make_unique<Listener>(*this)),
      step_(std::move(step)), low_(low), high_(high) {
    clip_ = instantiatePanelPart(String(cp::kClipFile), String("confirm_bubble"));
    // Without the clip there is no button to press, so the step never runs; the press handler of
    // the popup checks for that missing button.
    if (clip_ == nullptr) {
        return;
    }
    clip_->setTextFieldText("text", localized(cp::kBubbleKey, "Are you sure?"));
    addChild(clip_.get());
    if (DisplayObject* face = clip_->getChildByName(cp::kConfirmButton)) {
        // The face moves from the clip into a GameButton that is added to the bubble itself. Its
        // offset goes to the button and the face is zeroed, or the offset would count twice: a
        // face at (40, 60) gives a button at (40, 60) with the face at (0, 0) inside it.
        std::unique_ptr<DisplayObject> taken = clip_->removeChildInstance(face);
        auto button = std::make_unique<GameButton>();
        const float x = taken->getX();
        const float y = taken->getY();
        taken->setPosition(0.0f, 0.0f);
        button->setup(std::move(taken));
        button->setPosition(x, y);
        button->setListener(listener_.get());
        // The plain pointer is taken before ownership moves into addListItem; button() hands it
        // out later for decoration.
        button_ = button.get();
        addListItem(std::move(button));
        button_->setPosition(x, y);
    }
    // Above the pressed button, centred on it.
    const QuadRect bounds = anchor.getStageBounds();
    const QuadRect own = clip_->getBoundsIn(this);
    // For an anchor spanning x 100 to 300 with its top at 400, and a bubble 80 high, this gives
    // (200, 360). The bubble's lower edge then meets the anchor's top if the clip's origin is at
    // its middle.
    setPosition((bounds.left + bounds.right) * 0.5f, bounds.top - (own.bottom - own.top) * 0.5f);
}

ConfirmStepBubble::~ConfirmStepBubble() {
    // The clip is owned by clip_ and was added as a child by plain pointer. It is detached here
    // because members are destroyed before the base class, which would otherwise still list a
    // deleted child.
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
}

// Runs the step at most once. The bubble is marked closing and step_ is emptied before the call,
// so a second press, or one that arrives while the step is running, returns at the first check.
void ConfirmStepBubble::runStep() {
    if (isClosing() || !step_) {
        return;
    }
    setClosing();
    std::function<void()> step = std::move(step_);
    step_ = nullptr;
    step();
}

// ---- the popup ----

String ActionConfirmPopup::getClipExport(int layout, int optionCount, const ConfirmAction& action) {
    switch (layout) {
    case 1: return String(cp::kCapacityExport);
    case 2: return String(cp::kOfferCardExport);
    case 5: return String(cp::kPlainExport);
    case 7: return String(cp::kChoiceExport);
    case 8: return String(cp::kExtraExport);
    case 6:
        // For layout 6 only the counts 1 and 2 have exports of their own; 0 or 3 options get the
        // default one.
        return String(optionCount == 2 ? cp::kPairExport : optionCount == 1 ? cp::kSingleExport : cp::kDefaultExport);
    case 9: {
        ConfirmExportRow row;
        // The row offers two sources, tried in order: a non-empty name listed under the row's own
        // id, then the suffix put into one of two formats. An id listed with an empty name does
        // not end the search, so the suffix still gets its turn.
        if (action.getOptionData(optionCount, row)) {
            for (const auto& [id, name] : row.exportIds) {
                if (id == row.id && !name.isEmpty()) {
                    return name;
                }
            }
            if (!row.exportSuffix.isEmpty()) {
                const char* format = action.usesAlternateExport(row.value) ? cp::kBundleAltExportFormat : cp::kBundleExportFormat;
                return String::format(format, row.exportSuffix.c_str());
            }
        }
        debugLog("confirm popup: layout 9 without an export row, the default export shows");
        return String(cp::kDefaultExport);
    }
    default: return String(cp::kDefaultExport);
    }
}

// A null action is replaced by a plain ConfirmAction and a negative option count becomes 0, so the
// rest of the class uses action_ without a null check and loops over optionCount_ directly.
ActionConfirmPopup::ActionConfirmPopup(int layout, int optionCount, std::unique_ptr<ConfirmAction> action)
    : Popup(kKind), action_(action != nullptr ? std::move(action) : std::make_unique<ConfirmAction>()),
      layout_(layout), optionCount_(std::max(optionCount, 0)), file_(std::make_unique<HeldName>()) {
    // The clip file has to be held before loadClip looks for an export in it.
    holdClipFile(*file_);
    loadClip(String(cp::kClipFile), getClipExport(layout_, optionCount_, *action_));
    setUpPopupContent();
    if ((action_->getPopupFlags() & ConfirmAction::kNoCloseButton) != 0 && closeButton_ != nullptr) {
        closeButton_->setVisible(false);
    }
    // Attached once the clip and content are loaded, and even when the clip is null. Only the
    // export choice and the popup flags ask the action earlier, so those answers cannot depend on
    // the popup.
    action_->attach(*this);
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // reported where the export was looked for
    }
    confirmButton_ = addButtonWithId(cp::kConfirmButton, cp::kConfirmId);
    if (layout_ == 6 && optionCount_ == 2) {
        addOptionButton(cp::kFirstOption, cp::kFirstOptionId);
        addOptionButton(cp::kSecondOption, cp::kSecondOptionId);
        addButtonWithId(cp::kFirstInfo, cp::kFirstInfoId);
        addButtonWithId(cp::kSecondInfo, cp::kSecondInfoId);
    } else if (layout_ == 6) {
        addOptionButton(cp::kFirstOption, cp::kFirstOptionId);
    } else if (layout_ == 7) {
        addOptionButton(cp::kFirstOption, cp::kFirstOptionId);
        addButtonWithId(cp::kFirstInfo, cp::kFirstInfoId);
    } else {
        clip->setChildVisible(cp::kOptionArea, false);
        if (layout_ == 9) {
            addLabelledButton(cp::kContentButton, String());
            addOptionButton(cp::kFirstOption, cp::kFirstOptionId);
            // The list is empty when the clip had no such button. Otherwise the last bubble is the
            // one just added, and its button shows only when the action has a selection (-1 means
            // none).
            if (!bubbles_.empty()) {
                bubbles_.back()->anchor()->setVisible(action_->getSelectedIndex(0) != -1);
            }
        }
    }
    // The title: the action's, else one of the two default titles.
    TextField* title = content() != nullptr && content()->getClip() != nullptr
                           ? content()->getClip()->findTextField(cp::kTitle) : nullptr;
    if (title == nullptr) {
        title = clip->findTextField(cp::kTitle);
    }
    // writeTitle answers whether the action wrote the title itself; on false, or with no title
    // field found, setTitle supplies a default.
    if (title == nullptr || !action_->writeTitle(*title)) {
        setTitle(String(action_->usesAlternateTitle() ? cp::kAltTitleKey : cp::kTitleKey));
    }
    // The button's visibility first: showing a sprite shows all it holds, the highlights the reset hides
    // among them.
    if (confirmButton_ != nullptr) {
        confirmButton_->setVisible(action_->showsConfirmButton());
    }
    MovieClip* confirmClip = confirmButton_ != nullptr ? static_cast<GameButton*>(confirmButton_)->clip() : nullptr;
    // The reset comes before the decoration so that it cannot hide a highlight the action has just
    // turned on. Without a confirm button the clip is null here and is passed on like that, so
    // decorateConfirmButton has to accept null.
    resetHighlightChildren(confirmClip);
    action_->decorateConfirmButton(confirmClip);
    action_->prepareConfirmArea(clip->findMovieClip(cp::kConfirmArea));
    if (confirmClip != nullptr) {
        if (TextField* caption = confirmClip->findTextField(cp::kCaption)) {
            caption->setText(localized(cp::kCaptionKey, "Confirm"));
        }
    }
    if (layout_ == 8) {
        if (MovieClip* extra = clip->findMovieClip(cp::kExtraClip)) {
            if (action_->showsExtraClip()) {
                action_->fillExtraClip(*extra, *clip);
            } else {
                extra->stopAllRecursive();
                extra->setVisible(false);
            }
        }
    } else if (layout_ == 3) {
        if (TextField* detail = clip->findTextField(cp::kDetailText)) {
            action_->writeDetailText(*detail);
        }
    }
    for (int slot = 0; slot < cp::kHiddenSlots; ++slot) {
        clip->setChildVisible(slotName(slot).c_str(), false);
    }
    if (layout_ == 9) {
        action_->fillContent(*clip);
    } else if (layout_ == 6) {
        for (int i = 0; i < optionCount_; ++i) {
            action_->fillOption(i, *clip);
        }
    } else if (layout_ == 7) {
        buildChoiceSlots();
    } else {
        // With layout 1 and a single option, option 0 goes into the clip's slot 1 but keeps button
        // id 0. In the other cases slot, option and id are the same number.
        const int slot1 = layout_ == 1 && optionCount_ == 1;
        for (int i = 0; i < optionCount_; ++i) {
            addOptionSlot(i, slot1 ? 1 : i, i);
        }
    }
    // Done last, when the buttons, option views and texts are already under the popup.
    applyContentScaleToText(*this, getContentScale());
}

ActionConfirmPopup::~ActionConfirmPopup() {
    // The order matters: the bubbles refer to the popup and its buttons, and the action was
    // attached to the popup, so both go while the clip still exists. The clip goes next, and its
    // file last.
    bubbles_.clear();
    action_.reset();
    ScalableWidget::setClip(nullptr); // before the clip file goes
    file_->release();
}

// Gives an option button its own bubble, tagged with the button's id. onActionButton finds the
// bubble by that tag, and openOptionDetail tells first from second option by it.
void ActionConfirmPopup::addOptionButton(const char* name, int id) {
    auto* button = static_cast<GameButton*>(addButtonWithIdAndLabel(name, id, String(cp::kOptionLabelKey)));
    if (button == nullptr) {
        return;
    }
    auto bubble = std::make_unique<RowActionBubble>(*this, *button);
    bubble->tag = id;
    bubbles_.push_back(std::move(bubble));
}

void ActionConfirmPopup::openOptionDetail(const RowActionBubble& bubble, const Button& pressed) {
    const RewardEntryList* entries = action_->getOptionData(pressed);
    if (entries == nullptr) {
        return;
    }
    // When every entry is of type 3, 4 or 30, the list is read by option: the first option shows
    // entry 0, the second entry 1. One entry of another type, or a null one, makes the action's
    // selected index for that option decide instead. Types 3 and 30 under the second option give
    // entry 1; types 3 and 5 give getSelectedIndex(1).
    int index = bubble.tag == cp::kFirstOptionId ? 0 : 1;
    bool allCharacterOrItem = true;
    for (int i = 0; i < entries->count(); ++i) {
        const RewardEntry* entry = entries->at(i);
        const int type = entry != nullptr ? entry->type : -1;
        allCharacterOrItem = allCharacterOrItem && (type == 3 || type == 4 || type == 30);
    }
    if (!allCharacterOrItem) {
        index = action_->getSelectedIndex(index);
    }
    const RewardEntry* entry = entries->at(index);
    if (entry == nullptr) {
        return;
    }
    // The entry's row and its item complete each other: a character's item is its default one; an item
    // without a row of its own stands for both.
    const GameData* itemData = rewardItemRow(*entry);
    const GameData* row = entry->row != nullptr ? entry->row : itemData;
    if (itemData == nullptr) {
        itemData = linkedRowOf(row);
    }
    const int detail = action_->getDetailValue();
    if (&pressed == bubble.firstOption()) {
        showRowView(row, itemData, detail);
    } else {
        showRowViewAlt(row, itemData, detail);
    }
    PopupReturnPoint::set(detail, row, -1, 0);
    action_->onOptionDetail(String(cp::kOptionDetailText));
}

MovieClip* ActionConfirmPopup::slotClip(int slot) const {
    MovieClip* clip = getClip();
    return clip != nullptr ? clip->findMovieClip(slotName(slot).c_str()) : nullptr;
}

// The selected option is filled into the popup directly and the others get slots, so count options
// need count - 1 slots. Slots are gathered by number up to the first missing one.
void ActionConfirmPopup::buildChoiceSlots() {
    MovieClip* clip = getClip();
    const int main = action_->getSelectedIndex(0);
    action_->fillOption(main, *clip);
    std::vector<MovieClip*> found;
    for (int slot = 0; slot < cp::kChoiceSlots; ++slot) {
        MovieClip* one = slotClip(slot);
        if (one == nullptr) {
            break;
        }
        found.push_back(one);
    }
    const int count = optionCount_;
    if (static_cast<int>(found.size()) >= count && count > 1) {
        // The slots left stay centred where all of them were.
        const MovieClip* last = found.back();
        const MovieClip* kept = found[static_cast<size_t>(count - 2)];
        // Half the distance between the last slot and the last one kept. With slots at x 0, 100,
        // 200 and 300 and three options, two slots stay: dx is (300 - 100) / 2 = 100, they move to
        // 100 and 200, and the row's middle stays at 150.
        const float dx = (last->getX() - kept->getX()) * 0.5f;
        const float dy = (last->getY() - kept->getY()) * 0.5f;
        for (int i = 0; i < count - 1; ++i) {
            found[static_cast<size_t>(i)]->setPosition(found[static_cast<size_t>(i)]->getX() + dx,
                                                       found[static_cast<size_t>(i)]->getY() + dy);
        }
        for (int i = static_cast<int>(found.size()) - 1; i >= count - 1; --i) {
            clip->removeChildInstance(found[static_cast<size_t>(i)]);
        }
    }
    for (int i = 0; i < count - 1; ++i) {
        // Skips the selected option: with three options and option 1 selected, slot 0 shows option
        // 0 and slot 1 shows option 2.
        addOptionSlot(i >= main ? i + 1 : i, i, i);
    }
}

// The three numbers differ in use: option is the action's index, slot picks the clip by name, and
// id is what a press reports. They can part ways, as in the choice layout, where the label and
// view follow option while the clip follows slot.
void ActionConfirmPopup::addOptionSlot(int option, int slot, int id) {
    DisplayObject* view = action_->createOptionView(option, slot, id);
    const String name = slotName(slot);
    if (slotClip(slot) == nullptr) {
        debugLog(String::format("confirm popup: no option slot %d", slot));
        return;
    }
    auto* button = static_cast<GameButton*>(addButtonWithId(name.c_str(), id));
    if (button == nullptr) {
        return;
    }
    // onActionButton looks a slot up here by its button id, so ids are handed out from 0 in the
    // order the slots are added.
    slots_.push_back(button);
    MovieClip* shown = button->clip();
    MovieClip* frame = shown != nullptr ? shown->findMovieClip(cp::kSlotFrame) : nullptr;
    DisplayObject* placeholder = frame != nullptr ? frame->getChildByName(cp::kSlotPlaceholder) : nullptr;
    if (view != nullptr && frame != nullptr) {
        // The view takes the placeholder's place in the child order, so it keeps the same depth
        // among the frame's other parts; without a placeholder it goes on top.
        const int index = placeholder != nullptr ? frame->getChildIndex(placeholder) : frame->getNumChildren();
        frame->addChildAt(view, index);
        if (placeholder != nullptr) {
            placeholder->setVisible(false);
            view->setPosition(placeholder->getX(), placeholder->getY());
        }
    }
    if (TextField* label = shown != nullptr ? shown->findTextField(cp::kSlotLabel) : nullptr) {
        action_->writeOptionLabel(*label, option);
    }
}

bool ActionConfirmPopup::homeShowsBadges() const { return action_->showsHomeCounters(); }

TextField* ActionConfirmPopup::timerField() const {
    MovieClip* clip = getClip();
    return clip != nullptr ? clip->findTextField(cp::kTimer) : nullptr;
}

// A false from execute() leaves the popup open.
void ActionConfirmPopup::runConfirmStep() {
    if (action_->execute()) {
        close();
    }
}

// Sorts a press by id and by bubble. An option button toggles its bubble and closes the others,
// and a press inside a bubble opens the detail; both return without reaching the action's
// onButton. Any other button first closes the open bubbles. Slot ids are tested last, so they must
// not equal the option, info or confirm ids.
void ActionConfirmPopup::onActionButton(Button* button, int id) {
    if (button == nullptr) {
        return;
    }
    PopupManager* popups = PopupManager::findInstance();
    if (id == cp::kFirstOptionId || id == cp::kSecondOptionId) {
        for (const auto& bubble : bubbles_) {
            if (bubble->tag != id) {
                continue;
            }
            bubble->toggle();
            if (popups != nullptr) {
                popups->refreshTopPopupOnly();
            }
            for (const auto& other : bubbles_) {
                if (other != bubble) {
                    other->closeIfOpen();
                }
            }
            return;
        }
    }
    for (const auto& bubble : bubbles_) {
        if (bubble->firstOption() != button && bubble->secondOption() != button) {
            bubble->closeIfOpen();
            continue;
        }
        if (bubble->tag == cp::kFirstOptionId || bubble->tag == cp::kSecondOptionId) {
            openOptionDetail(*bubble, *button);
        }
        return;
    }
    if (id == cp::kSecondInfoId || id == cp::kFirstInfoId) {
        const bool first = id == cp::kFirstInfoId;
        // The choice layout's first info is the selected option's, -1 (none) included: the action answers it.
        const int index = first ? (layout_ == 7 ? action_->getSelectedIndex(0) : 0) : 1;
        showTextPopupUntitled(action_->getInfoText(index), button, cp::kInfoAlign,
                              first ? cp::kFirstInfoStyle : cp::kSecondInfoStyle, cp::kInfoFlags, false, false, -1.0f);
    } else if (id == cp::kConfirmId) {
        // Without a popup manager there is nobody to show the bubble, so the step runs at once.
        if (action_->confirmsWithBubble(*button) && popups != nullptr) {
            // The bubble may outlive the popup (it stays for its show time): its step runs only while the
            // popup is there and open.
            std::weak_ptr<int> alive = alive_;
            auto bubble = std::make_unique<ConfirmStepBubble>(
                *button,
                [this, alive] {
                    if (alive.lock() != nullptr && isOpenOrIdle()) {
                        runConfirmStep();
                    }
                },
                0, 99999);
            // Taken before the bubble is moved to the manager, because its button still gets the
            // same decoration as the popup's confirm button.
            ConfirmStepBubble* shown = bubble.get();
            popups->showTransientPopup(std::move(bubble));
            action_->decorateConfirmButton(shown->button() != nullptr ? shown->button()->clip() : nullptr);
        } else {
            runConfirmStep();
        }
    } else if (id != cp::kFirstOptionId && id != cp::kSecondOptionId) {
        if (!action_->isSlotToggle(*button)) {
            return;
        }
        auto* slot = id >= 0 && id < static_cast<int>(slots_.size()) ? static_cast<GameButton*>(slots_[static_cast<size_t>(id)]) : nullptr;
        MovieClip* shown = slot != nullptr ? slot->clip() : nullptr;
        if (shown != nullptr && shown->getFrameCount() > 1) {
            const int last = shown->getFrameCount() - 1;
            // The slot's clip works as a two-way switch: with 10 frames, a press at frame 0 plays
            // 0 to 9, and a press at any other frame plays 9 to 0.
            if (shown->getCurrentFrame() == 0) {
                shown->playRangeOnce(0, last);
            } else {
                shown->playRangeOnce(last, 0);
            }
        }
    }
    // Also reached after runConfirmStep, whose step may already have called close(), so the popup
    // and its action have to outlive that call.
    action_->onButton(id);
}

bool ActionConfirmPopup::onTouchEnd(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopup();
    }
    routeBubbleTouchEnd(bubbles_, event);
    return Popup::onTouchEnd(event);
}

void ActionConfirmPopup::update(float dt) {
    Popup::update(dt);
    // The action advances before the timer is read, so the text shows this frame's remaining time;
    // a negative rest is shown as 0.
    action_->update(dt);
    if (TextField* timer = timerField()) {
        // The countdown shrinks into its box whenever its text changes.
        timer->setTextIfChanged(formatTimeSpan(std::max(action_->getRemainingSeconds(), 0)));
        timer->setVisible(action_->showsTimer());
    }
    if (action_->refreshesEverySecond()) {
        refreshCountdown_ -= dt;
        if (refreshCountdown_ <= 0.0f) {
            // The wait restarts at its full length instead of carrying over the overshoot, so a
            // long frame causes one refresh, not several.
            refreshCountdown_ = cp::kRefreshSeconds;
            action_->decorateConfirmButton(confirmButton_ != nullptr ? static_cast<GameButton*>(confirmButton_)->clip() : nullptr);
        }
    }
}

void registerActionConfirmPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // The check lets this be called again without registering the kind twice.
    if (!registry.isRegistered(ActionConfirmPopup::kKind)) {
        // Made by kind: the capacity step's confirm (layout 1, one option, the base action).
        registry.registerKind<ActionConfirmPopup>(ActionConfirmPopup::kKind, String("action_confirm"), [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<ActionConfirmPopup>(1, 1, nullptr);
        });
    }
}

} // namespace ql
