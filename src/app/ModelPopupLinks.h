#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Popup.h"
#include "ui/PopupParts.h"

// How popups follow the home model: the callables they register in the model's listener lists (each
// holding the one popup or view it acts on) and the link that registers them and takes them away again.
//
// The lists a linked popup follows: list15 (a player list changed: its index), list5 and list6 (the
// progress and a context record changed: every entry), list7 and list8 (an item unlocked, an entry claimed:
// the items are made again), list19 (the model's events; 4: the home is leaving) and list10 (a row's panel
// changed). The home's bridges and the home screen holder fire them.

namespace ql {

class GameData;
class HomeMode;
class LogicListener;
class MessageManager;
class RewardViewRecord;

// A list view that follows the home model.
class IModelListView {
public:
    virtual ~IModelListView() = default;
    // The entry at `index` shows the model anew (-1: every entry).
    virtual void refreshList(int32_t index) = 0;
    // The items are made again from the model.
    virtual void rebuildItems() = 0;
};

// A view of one data row.
class IRowView {
public:
    virtual ~IRowView() = default;
    virtual const GameData* viewRow() const = 0;
    virtual void refreshRow() = 0;
    bool rowChanged = false;
};

std::function<void(int32_t)> popupRefreshWithIndex(IModelListView* owner);
std::function<void()> popupRefreshAll(IModelListView* owner);
std::function<void()> popupRebuild(IModelListView* owner);
// When the row is the owner's row (and not null): the owner refreshes and is marked changed.
std::function<void(const void*)> rowSelectedHandler(IRowView* owner);
// True for a view whose reward's row carries the same key (name) as the owner's reward's row.
std::function<bool(const RewardViewRecord*)> sameRowPredicate(const RewardViewRecord* owner);
// The first view of the list for which sameRowPredicate(owner) holds; null when none.
const RewardViewRecord* findSameRowView(const std::vector<const RewardViewRecord*>& views, const RewardViewRecord& owner);

// A popup that shows reward views: when a row's panel is refreshed, the view showing that row is.
class IRewardViewList {
public:
    virtual ~IRewardViewList() = default;
    virtual std::vector<const RewardViewRecord*> rewardViews() const = 0;
    virtual void refreshRewardView(const RewardViewRecord& view) = 0;
};
// For a row (not null): the owner's first view of the same row (findSameRowView) is refreshed.
std::function<void(const void*)> rowRewardViewHandler(IRewardViewList* owner);

// The last-activity time of the message manager becomes now.
std::function<void()> stampActivityTime(MessageManager* manager);
// Forwarders of the model's row-count and length events: the row handler gets the row and the count; the
// length handler the length, 0 and the pointer; the echo gives the length back unchanged.
using RowCountHandler = std::function<void(const GameData* row, uint32_t count)>;
using LengthHandler = std::function<void(uint32_t length, int32_t zero, const void* data)>;
std::function<void(const GameData*, uint32_t)> modelRowCountHandler(RowCountHandler* handler);
std::function<void(uint32_t, const void*)> modelLengthHandler(LengthHandler* handler);
std::function<uint32_t(uint32_t, const void*)> modelLengthEcho();

// The registrations of one popup in the model's lists. Destroying the link (or unlink) removes every entry
// of the popup; a model that went first is left alone (the link notices through its lifetime token).
class ModelPopupLink {
public:
    ModelPopupLink() = default;
    ~ModelPopupLink() { unlink(); }
    ModelPopupLink(const ModelPopupLink&) = delete;
    ModelPopupLink& operator=(const ModelPopupLink&) = delete;

    // Registers the list view's refreshes and the popup's event handler (a previous link is undone first).
    void link(LogicListener& model, Panel& popup, IModelListView& view);
    // Registers only the popup's event handler (list19: it closes when the home leaves).
    void linkEvents(LogicListener& model, Panel& popup);
    // Also follows the row's panel changes.
    void linkRow(IRowView& view);
    // Also follows the panel changes of the rows the popup's reward views show.
    void linkRewardViews(IRewardViewList& views);
    void unlink();
    bool isLinked() const { return model_ != nullptr && !alive_.expired(); }

private:
    LogicListener* model_ = nullptr;
    std::weak_ptr<const void> alive_;
    const void* owner_ = nullptr;
};

// ---- removing the current cost target (home command 565) ----
// The popup's stored keys.
inline constexpr const char kRemoveTargetTitleKey[] = "TID_REMOVE_TARGET_TITLE";
inline constexpr const char kRemoveTargetMessageKey[] = "TID_REMOVE_TARGET";

// The row of the current home context's cost target (null without context, selections or target).
const GameData* currentTargetRow(const HomeMode& home);
// Queues home command 565 for the current target's row. False when there is no target or the home refuses
// the command.
bool queueCommand565(HomeMode& home);

// The question whose ok button queues command 565 (after closing); it names the target's row and shows it
// anew when the model changes while linked.
class RemoveTargetPopup final : public QuestionPopup, public IRowView, public IModelListView {
public:
    static constexpr int kKind = engine_popup_kinds::kRemoveTarget;
    int getPopupKind() const override { return kKind; }
    explicit RemoveTargetPopup(HomeMode& home);
    ~RemoveTargetPopup() override;
    const GameData* viewRow() const override { return row_; }
    void refreshRow() override;
    void refreshList(int32_t) override { refreshRow(); }
    void rebuildItems() override { refreshRow(); }
    ModelPopupLink& modelLink() { return link_; }
    int rowRefreshes() const { return rowRefreshes_; }

private:
    const GameData* row_ = nullptr;
    ModelPopupLink link_;
    int rowRefreshes_ = 0;
};

// Shows the popup (forced, not centred, animated) linked to the home's listener; the popup, or null when
// the home has no target to remove or no popup manager exists.
RemoveTargetPopup* showCommand565Popup(HomeMode& home);

} // namespace ql
