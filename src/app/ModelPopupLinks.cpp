/*
 * Makes small callables that each keep a raw pointer to a view or popup, and registers them in the
 * model's listener lists. ModelPopupLink adds them under one owner key, the popup's Panel address,
 * so a single unlink takes them all out again; it has to run while the view still exists. The rest
 * applies this to the popup for command 565: its text follows the linked model, and its ok button
 * looks up the target row and queues the command.
 */
#include "app/ModelPopupLinks.h"

#include "app/HomeMode.h"
#include "app/LogicListener.h"
#include "app/ProgressTrackViews.h"
#include "core/LocalizedText.h"
#include "core/Time.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "net/MessageManager.h"
#include "ui/PopupCallbacks.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

std::function<void(int32_t)> popupRefreshWithIndex(IModelListView* owner) {
    return [owner](int32_t index) { owner->refreshList(index); };
}

std::function<void()> popupRefreshAll(IModelListView* owner) {
    return [owner] { owner->refreshList(-1); };
}

std::function<void()> popupRebuild(IModelListView* owner) {
    return [owner] { owner->rebuildItems(); };
}

std::function<void(const void*)> rowSelectedHandler(IRowView* owner) {
    return [owner](const void* row) {
        // The null test comes first because viewRow() may itself be null, and two nulls would
        // otherwise count as a match.
        if (row != nullptr && row == owner->viewRow()) {
            owner->refreshRow();
            owner->rowChanged = true;
        }
    };
}

namespace {

const GameData* rowOf(const RewardViewRecord* view) {
    return view != nullptr && view->reward != nullptr ? view->reward->row : nullptr;
}

} // namespace

// Rows match by name, not by address, so two row objects with equal names count as the same. A
// view without a reward or a row matches nothing, not even itself.
std::function<bool(const RewardViewRecord*)> sameRowPredicate(const RewardViewRecord* owner) {
    return [owner](const RewardViewRecord* view) {
        const GameData* mine = rowOf(owner);
        const GameData* theirs = rowOf(view);
        return mine != nullptr && theirs != nullptr && mine->getName() == theirs->getName();
    };
}

const RewardViewRecord* findSameRowView(const std::vector<const RewardViewRecord*>& views, const RewardViewRecord& owner) {
    const auto same = sameRowPredicate(&owner);
    for (const RewardViewRecord* view : views) {
        if (same(view)) {
            return view;
        }
    }
    return nullptr;
}

std::function<void(const void*)> rowRewardViewHandler(IRewardViewList* owner) {
    return [owner](const void* row) {
        if (owner == nullptr || row == nullptr) {
            return;
        }
        // A view of the row, to look for the popup's view of the same row (only read).
        RewardEntry probe;
        // The pointer must have been a GameData pointer when it became void, since the cast back
        // is unchecked. The probe and the record built on it live only for this call.
        probe.row = const_cast<GameData*>(static_cast<const GameData*>(row));
        const RewardViewRecord wanted(&probe, 0);
        if (const RewardViewRecord* view = findSameRowView(owner->rewardViews(), wanted)) {
            owner->refreshRewardView(*view);
        }
    };
}

std::function<void()> stampActivityTime(MessageManager* manager) {
    return [manager] {
        if (manager != nullptr) {
            manager->lastActivityTicks = getTimeTicks();
        }
    };
}

// The address of the handler is captured, not a copy, so one assigned or emptied later takes
// effect at the next event. The second test matters because calling an empty std::function throws.
std::function<void(const GameData*, uint32_t)> modelRowCountHandler(RowCountHandler* handler) {
    return [handler](const GameData* row, uint32_t count) {
        if (handler != nullptr && *handler) {
            (*handler)(row, count);
        }
    };
}

std::function<void(uint32_t, const void*)> modelLengthHandler(LengthHandler* handler) {
    return [handler](uint32_t length, const void* data) {
        if (handler != nullptr && *handler) {
            (*handler)(length, 0, data);
        }
    };
}

std::function<uint32_t(uint32_t, const void*)> modelLengthEcho() {
    return [](uint32_t length, const void*) { return length; };
}

// ---- ModelPopupLink

void ModelPopupLink::link(LogicListener& model, Panel& popup, IModelListView& view) {
    unlink();
    model_ = &model;
    // A weak token lets isLinked() notice that the model is gone before model_ is dereferenced.
    alive_ = model.lifetime();
    // The key is the address of the Panel base. The same object seen through IRowView can have
    // another address, so every add and the removal go through owner_.
    owner_ = &popup;
    model.list15.add(owner_, popupRefreshWithIndex(&view));
    model.list5.add(owner_, popupRefreshAll(&view));
    model.list6.add(owner_, popupRefreshAll(&view));
    model.list7.add(owner_, popupRebuild(&view));
    model.list8.add(owner_, popupRebuild(&view));
    model.list19.add(owner_, popupEventHandler(&popup));
}

void ModelPopupLink::linkEvents(LogicListener& model, Panel& popup) {
    unlink();
    model_ = &model;
    alive_ = model.lifetime();
    owner_ = &popup;
    model.list19.add(owner_, popupEventHandler(&popup));
}

void ModelPopupLink::linkRow(IRowView& view) {
    // Without an earlier link or linkEvents this does nothing, as there is no model or key to
    // register with.
    if (isLinked()) {
        model_->list10.add(owner_, rowSelectedHandler(&view));
    }
}

void ModelPopupLink::linkRewardViews(IRewardViewList& views) {
    if (isLinked()) {
        model_->list10.add(owner_, rowRewardViewHandler(&views));
    }
}

void ModelPopupLink::unlink() {
    // When the model has already been destroyed its lists went with it, so only the fields are
    // cleared. A repeated call finds model_ null and is harmless.
    if (isLinked()) {
        model_->removeOwnerEverywhere(owner_);
    }
    model_ = nullptr;
    alive_.reset();
    owner_ = nullptr;
}

// ---- command 565

const GameData* currentTargetRow(const HomeMode& home) {
    const HomeContext* context = home.context();
    const HomeSelections* list = context != nullptr ? context->selections.get() : nullptr;
    const SelectionChoice* target = list != nullptr ? list->target() : nullptr;
    return target != nullptr ? target->row : nullptr;
}

// The target is read when this runs, so the command carries the row that is current at that
// moment.
bool queueCommand565(HomeMode& home) {
    const GameData* row = currentTargetRow(home);
    if (row == nullptr) {
        return false;
    }
    auto command = std::make_unique<RemoveCostTargetCommand>();
    command->setRow(0, row);
    return home.addCommand(std::move(command));
}

namespace {

String localizedOr(const char* key) {
    const String name(key);
    const String* text = localize(name);
    return text != nullptr ? *text : name;
}

} // namespace

RemoveTargetPopup::RemoveTargetPopup(HomeMode& home)
    : QuestionPopup(localizedOr(kRemoveTargetTitleKey), String(), [mode = &home] { queueCommand565(*mode); }),
      row_(currentTargetRow(home)) {
    refreshRow();
    // The refresh above only fills in the first text; resetting the counter makes it count later
    // refreshes alone.
    rowRefreshes_ = 0;
}

RemoveTargetPopup::~RemoveTargetPopup() {
    // Done in the destructor body, before members and bases go, so no list can call into a partly
    // destroyed popup.
    link_.unlink();
}

void RemoveTargetPopup::refreshRow() {
    ++rowRefreshes_;
    if (TextField* message = messageField()) {
        String text = localizedOr(kRemoveTargetMessageKey);
        if (row_ != nullptr) {
            // With a message text of "Remove" and a row named "Gold" this shows "Remove: Gold".
            text += String(": ") + row_->getNameText();
        }
        message->setText(text);
    }
}

RemoveTargetPopup* showCommand565Popup(HomeMode& home) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || currentTargetRow(home) == nullptr) {
        return nullptr;
    }
    auto popup = std::make_unique<RemoveTargetPopup>(home);
    RemoveTargetPopup* raw = popup.get();
    // The popup serves as both Panel and list view here. This must precede linkRow, which needs
    // the model and key set by it.
    raw->modelLink().link(home.getListener(), *raw, *raw);
    raw->modelLink().linkRow(*raw);
    // Ownership moves into the call, so raw is handed out only when the popup was accepted.
    return popups->showPopup(std::move(popup), false, true) ? raw : nullptr;
}

} // namespace ql
