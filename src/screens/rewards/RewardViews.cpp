/*
 * Turns reward data into display objects: single slots, whole bundles and the popups in which a
 * reward is claimed. A reward entry is wrapped in a counter item, from which a slot view makes the
 * clip of the requested layout, and the layout functions pick that layout's code from the entry or
 * bundle and the home's state. Views own their clips and fields through smart pointers while the
 * display tree gets raw pointers, so destructors detach children before the owners go. A claim
 * popup is filled by present, which its subclasses call once they have set the home, and its
 * confirm button sends one command.
 */
#include "screens/rewards/RewardViews.h"

#include "screens/rewards/RewardItemView.h"

#include <algorithm>
#include <cstdio>

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/RewardViewMaker.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RowRefs.h"
#include "data/rows/Table45Data.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "ui/ClipFile.h"
#include "ui/DisplayObject.h"
#include "ui/HudLayout.h"
#include "ui/MovieClip.h"
#include "ui/RewardClips.h"
#include "ui/TextField.h"

namespace ql {

// ---- reward views ----

namespace {

// The fallback is used in three cases: no text, an empty text, or a text equal to the key itself,
// which would otherwise show the raw key on screen.
String localizedOr(const char* key, const char* fallback) {
    const String keyText(key); // the lookup may hand the key itself back
    const String* text = localize(keyText);
    return text != nullptr && !text->isEmpty() && *text != keyText ? *text : String(fallback);
}

// The owner is given only a raw pointer. The caller keeps the field alive as long as it is a child
// and removes it before destroying it.
std::unique_ptr<TextField> makeField(Sprite& owner, const String& text, float y) {
    auto field = std::make_unique<TextField>();
    field->setText(text);
    field->setPosition(0.0f, y);
    owner.addChild(field.get());
    return field;
}

// A given home wins; otherwise the mode manager's current home mode is used. Null when there is no
// manager or the current mode is not a HomeMode, so callers check the result.
HomeMode* resolveHome(HomeMode* home) {
    if (home != nullptr) {
        return home;
    }
    ModeManager* modes = getModeManager();
    return modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

} // namespace

// A null item is replaced by an empty one, so item_ can be dereferenced everywhere in the class.
// The view ends in one of three states: the reward shown in the caller's clip, shown in a clip of
// its own above the square, or just the square.
RewardSlotView::RewardSlotView(std::unique_ptr<CounterItem> item, int32_t mode, MovieClip* target)
    : item_(item != nullptr ? std::move(item) : std::make_unique<CounterItem>()), mode_(mode) {
    // The slot's square: what a row of slots is spaced by, also where a slot has no clip.
    back_ = std::make_unique<Shape>();
    ShapeItem backing;
    backing.rect = {0.0f, 0.0f, kSize, kSize};
    backing.rgba = {0.16f, 0.2f, 0.3f, 1.0f};
    back_->setItems({backing});
    addChild(back_.get());
    const RewardSlot* slot = item_->slot.get();
    const RewardEntry* reward = slot != nullptr ? slot->getReward() : nullptr;
    // The reward's view in the slot's layout makes the clip of that layout (table 45 names an export per
    // layout) and shows the reward in it; a type the table does not list, or a layout without an export,
    // leaves the slot empty.
    if (target != nullptr) {
        // The caller's clip shows the reward where it stands; the square stays hidden behind it.
        if (reward != nullptr) {
            itemView_ = RewardItemView::create(reward, mode, target);
        }
        clip_ = itemView_ != nullptr ? itemView_->clip() : nullptr;
        fillsTarget_ = clip_ != nullptr;
        back_->setVisible(false);
    } else if (reward != nullptr && findTable45RowById(rewardClipTypeId(*reward)) != nullptr &&
               isClipFileRegistered(String(kRewardClipFile))) {
        itemView_ = RewardItemView::create(reward, mode, nullptr);
        clip_ = itemView_->clip();
        if (clip_ != nullptr) {
            // The clip is placed at the square's centre, whereas the square itself is drawn from
            // its top left corner at 0, 0.
            clip_->setPosition(kSize * 0.5f, kSize * 0.5f);
            addChild(clip_);
        } else {
            // An item view without a clip has nothing to show; dropping it also makes update do
            // nothing for this slot.
            itemView_.reset();
        }
    }
}

RewardSlotView::~RewardSlotView() {
    itemView_.reset(); // deletes the clip, which leaves whatever parent it has
    removeAllChildren();
}

// For owners that gave the clip away with setHoldsClip(false). While the slot holds its clip, draw
// already calls this, and a further call in the same frame would advance the view twice.
void RewardSlotView::update(float dt) {
    if (itemView_ != nullptr) {
        itemView_->update(dt);
    }
}

bool RewardSlotView::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                          uint32_t flags, float dt) {
    // A slot that holds its clip is drawn once a frame: its view moves on with it. A clip given away is
    // drawn by its new parent; the slot's owner moves the view on (update).
    if (holdsClip_) {
        update(dt);
    }
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

// Lends the clip out or takes it back. The item view stays with the slot in both cases, so the
// slot must outlive any use of the clip elsewhere.
void RewardSlotView::setHoldsClip(bool holds) {
    if (holds == holdsClip_) {
        return;
    }
    holdsClip_ = holds;
    if (clip_ == nullptr || fillsTarget_) {
        return; // a caller's clip stays where the caller has it
    }
    if (holds) {
        clip_->removeFromParent();
        // The clip is detached from whichever parent it was lent to before it is added here, and
        // being added last puts it above the backing. In the other direction it is removed only if
        // this slot is still its parent, so a new parent is left undisturbed.
        addChild(clip_); // over the square
    } else if (clip_->getParent() == this) {
        removeChild(clip_);
    }
}

// The slot's kind amount takes precedence over the reward's own value; a slot with neither counts
// as 0.
int32_t RewardSlotView::amount() const {
    const RewardSlot* slot = item_->slot.get();
    const RewardEntry* reward = slot != nullptr ? slot->getReward() : nullptr;
    return slot != nullptr && slot->kindAmount != nullptr ? slot->kindAmount->amount
           : reward != nullptr                            ? reward->value
                                                          : 0;
}

// The children are owned by the view's members, so they are detached before those members are
// destroyed.
RewardBundleView::~RewardBundleView() { removeAllChildren(); }

// The codes are matched to kRewardLayoutNames by position, so the first name gives 10, the second
// 32 and the third 33. Both arrays must keep the same order. An unknown name is logged and gives
// -1.
int32_t parseRewardLayoutName(const String& name) {
    static constexpr int32_t kCodes[3] = {10, 32, 33};
    for (int i = 0; i < 3; ++i) {
        if (name == String(kRewardLayoutNames[i])) {
            return kCodes[i];
        }
    }
    debugLog(String::format("reward layout: no layout named '%s'", name.c_str()));
    return -1;
}

namespace {

// The one type-4 item of the bundle is the item the home's value 29 asks for (a positive value that the
// home's value for the item row equals).
bool rewardViewsIsWantedItem(const RewardBundle& bundle, const HomeContext* context) {
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    const GameData* row = bundle.getSingleType4Row();
    if (model == nullptr || row == nullptr) {
        return false;
    }
    // The default 0 stands for no wanted item. Without the test for a positive value, a row whose
    // own value is 0 would match a home that asks for nothing.
    const int32_t wanted = model->getIntValue(kRewardWantedItemKey, 0);
    return wanted > 0 && model->getValueForRow(row) == wanted;
}

} // namespace

const HomeContext* currentRewardHomeContext() {
    const HomeMode* home = resolveHome(nullptr);
    return home != nullptr ? home->context() : nullptr;
}

// Flattens an entry into what a reward widget reads. An entry of type 4, for example, gets kind 9
// and no detail row, while one of type 19 gets kind 11 and the row of table 52 at the entry's
// extra index. A type outside the list keeps kind 0, which is reported, but the source is still
// returned with its amount and rows filled in.
RewardWidgetSource rewardWidgetSource(const RewardEntry& entry) {
    struct TypeKind {
        int32_t type;
        int32_t kind;
    };
    // Types 19, 25 and 35 show a detail row.
    constexpr TypeKind kKinds[] = {{1, 7},   {3, 1},   {4, 9},   {5, 4},   {9, 2},   {16, 8},  {17, 12},
                                   {19, 11}, {25, 11}, {35, 11}, {38, 22}, {39, 23}, {41, 24}};
    RewardWidgetSource source;
    source.amount = entry.value;
    source.row = entry.row;
    source.itemRow = rewardItemRow(entry);
    source.type5Row = rewardType5Row(entry);
    // Each type occurs once in the list, so running on to the end after a match cannot change the
    // result.
    for (const TypeKind& k : kKinds) {
        if (k.type == entry.type) {
            source.kind = k.kind;
        }
    }
    if (entry.type == 19) {
        const DataTable* variants = DataTables::getTable(52);
        source.detailRow = variants != nullptr ? variants->rowAt(entry.extra) : nullptr;
    } else if (entry.type == 25) {
        source.detailRow = rewardType25Row(entry);
    } else if (entry.type == 35) {
        source.detailRow = rewardTable68Row(entry);
    }
    if (source.kind == 0) {
        char text[64];
        std::snprintf(text, sizeof(text), "reward widget: no kind for reward type %d", entry.type);
        reportError(String(text));
    }
    return source;
}

// The fixed ids are settled before the profile entry is looked up. Id 3 gets the general icon
// directly only while the home's value 18 is 1; otherwise it is treated like any other id and its
// entry's kind decides.
String rewardProfileIconExport(int32_t id) {
    if (id == 14 || id == 15) {
        return String(kRewardEventIconExport);
    }
    const HomeModel* model = currentHomeModel();
    if (id == 4 || (id == 3 && model != nullptr && model->getIntValue(18, 0) == 1)) {
        return String(kRewardProfileIconExport);
    }
    const ProfileEntry* entry = model != nullptr ? model->findProfileEntry(id) : nullptr;
    const int32_t mode = entry != nullptr ? entry->getKind() : -1;
    // Only these kinds have an icon of their own, named by putting the kind into the format. Other
    // kinds, and the -1 of an id without an entry, fall through to the general icon.
    if (mode == 0 || mode == 2 || mode == 3 || mode == 5 || mode == 6) {
        char name[32];
        std::snprintf(name, sizeof(name), kRewardModeIconFormat, mode);
        return String(name);
    }
    return String(kRewardProfileIconExport);
}

// The state is checked first, so 9 and 10 override whatever the entry's type would give. After
// that some types have fixed codes, and the remaining ones are sized by their amount.
int32_t offerListLayoutCode(const RewardEntry& entry, int32_t state, int32_t secondState) {
    if (state == 9) {
        return 22;
    }
    if (state == 10) {
        return 23;
    }
    switch (entry.type) {
    case 3:
    case 4:
    case 10:
    case 13:
    case 29:
        return 8;
    case 37:
        return secondState == kOfferListCompactState ? 5 : 6;
    default:
        break;
    }
    const Table45Data* row = findTable45RowById(entry.type);
    int32_t code = 6;
    if (row != nullptr && row->getAmountLimitA() > 0 && row->getAmountLimitB() > 0) {
        // The higher limit is tested first. With limits A = 100 and B = 500, an amount of 99 gives
        // 6, 100 gives 7 and 500 gives 8. If either limit is 0 or less, the code stays 6 for any
        // amount.
        code = entry.value >= row->getAmountLimitB() ? 8 : entry.value >= row->getAmountLimitA() ? 7 : 6;
    }
    // The compact state shrinks 6 and 7 to 5 unless the row keeps its full size; an 8 is never
    // shrunk.
    if (secondState == kOfferListCompactState && (code == 6 || code == 7) && (row == nullptr || !row->keepsFullSize())) {
        code = 5;
    }
    return code;
}

// The first matching case wins, so the order of the tests is part of the result: a featured first
// entry comes before the bundle's kind, the kind before the list mode, and the entry count decides
// only when nothing more specific did.
int32_t rewardLayoutCode(const RewardBundle& bundle, int32_t listMode, int index, const HomeContext* context) {
    const std::vector<const RewardEntry*> list = bundle.collectEntries();
    const int count = static_cast<int>(list.size());
    const RewardEntry* first = list.empty() ? nullptr : list.front();
    const bool featured = listMode == 1 && first != nullptr && RewardBundle::isFeaturedType(first->type);
    if (featured && index == 0) {
        return 28;
    }
    if (bundle.kind == 5) {
        return 30;
    }
    if (listMode == 1) {
        const bool optionList = bundle.optionFlag() && bundle.containsType(8);
        // A short list gets 29 and a longer one 17. An option list with an entry of type 8 changes
        // over at three entries, any other at six: five entries give 29, six give 17.
        return count < (optionList ? 3 : 6) ? 29 : 17;
    }
    if (bundle.isPlainList() || bundle.isMainOffer()) {
        return 2;
    }
    // The running home is looked up only here, because the cases above do not depend on it. The
    // context can still be null afterwards, and then neither the wanted item nor the availability
    // test applies.
    if (context == nullptr) {
        context = currentRewardHomeContext();
    }
    const bool groupKind = bundle.kind >= 3 && bundle.kind <= 5;
    if (!groupKind && rewardViewsIsWantedItem(bundle, context)) {
        return 21;
    }
    if (bundle.kind == 3 && bundle.isSingleType4()) {
        return 20;
    }
    if (!groupKind && bundle.isSingleType4() && context != nullptr && !isOfferAvailableIn(bundle, context)) {
        return 18;
    }
    if (count == 1) {
        return 10;
    }
    // In a list of three the first slot gets 16 and the other two 17; in a list of two both get
    // 16. An empty list that gets this far ends with 17.
    if (count == 2 || (count == 3 && index == 0)) {
        return 16;
    }
    return 17;
}

// The entry is copied into the slot, so the view does not depend on the lifetime of the caller's
// object. The amount is stored in the kind amount and the counter item as well, which keeps
// amount() in step with the reward.
std::unique_ptr<RewardSlotView> makeRewardSlotView(const RewardEntry& reward, int32_t mode, MovieClip* target) {
    auto item = std::make_unique<CounterItem>();
    item->slot = std::make_unique<RewardSlot>();
    item->slot->setKindAmount(std::make_unique<KindAmount>(reward.type, reward.value));
    item->slot->setReward(std::make_unique<RewardEntry>(reward));
    item->value = reward.value;
    return std::make_unique<RewardSlotView>(std::move(item), mode, target);
}

// One absent slot clip is enough to refuse, since the slots are filled by name and a partly
// fitting popup would have rewards with no place to go. A definition without slots does not fit
// either.
bool popupClipFitsSlots(const MovieClip* root, const Table69Data* definition) {
    if (root == nullptr || reward_slots::slotCount(definition) == 0) {
        return false;
    }
    for (int32_t slot = 0; slot < reward_slots::slotCount(definition); ++slot) {
        if (root->findMovieClip(reward_slots::slotClipName(definition, slot).c_str()) == nullptr) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<RewardBundleView> createRewardItemView(const RewardBundle& bundle, int32_t listMode,
                                                       const String& title) {
    auto view = std::make_unique<RewardBundleView>();
    view->clipName_ = String(bundle.kind == 14 ? RewardBundleView::kKind14ClipName : RewardBundleView::kClipName);
    if (isClipFileRegistered(String(kRewardClipFile))) {
        view->root_ = createExportedClip(String(kRewardClipFile), reward_popup::kRewardBundleExport);
    }
    // A bundle whose slot definition the popup clip is made for fills the definition's slots (mode 2)
    // whatever list it was opened as; any other is listed.
    const int32_t mode = popupClipFitsSlots(view->root_.get(), bundle.slotDefinition()) ? 2 : listMode;
    // With a clip, the slot views are placed within it and only the root becomes a child of the
    // bundle view. Without one the root stays null, and the slot views become direct children laid
    // out as a row.
    view->holder_ = buildRewardBundleViews(view->views_, bundle, view->root_.get(), title, false, false, mode);
    if (view->root_ != nullptr) {
        view->addChild(view->root_.get());
        return view;
    }
    for (const auto& slotView : view->views_) {
        view->addChild(slotView.get());
    }
    // One row centred on the view, its slots drawn closer together until the row is narrower than 520.
    fitRowBelow520(*view, 0.0f);
    return view;
}

// ---- the reward popups ----

RewardClaimPopup::RewardClaimPopup(int32_t entryId, int32_t second)
    : Popup(kKind), entryId_(entryId), second_(second) {
    // Only the buttons are made here. The texts and reward views need the home and the reward,
    // which the subclasses supply through present after this constructor has run. Both buttons
    // lead to onDialogButton, with 0 to confirm and 1 to cancel.
    auto confirm = std::make_unique<Button>();
    confirm->setName(String("confirm"));
    confirm_ = addAction(std::move(confirm), kConfirmButton, [this](int) { onDialogButton(0); });
    auto cancel = std::make_unique<Button>();
    cancel->setName(String("cancel"));
    cancel_ = addAction(std::move(cancel), kCancelButton, [this](int) { onDialogButton(1); });
}

RewardClaimPopup::~RewardClaimPopup() {
    for (auto& view : views_) {
        removeChild(view.get());
    }
    removeChild(textField_.get());
    removeChild(hintField_.get());
}

// A null item means a plain slot reward: it gets the general text, no hint and no open bundle
// mark. The slot is copied for each view, so the caller's slot may be a local object.
void RewardClaimPopup::present(const GameData* item, const RewardSlot& slot, int32_t secondMode, bool secondArea) {
    HomeMode* home = resolveHome(home_);
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (item != nullptr) {
        // The search for an open bundle takes place only when second_ is 0 and the home has
        // settings; in any other case the item counts as unmarked and gets the plain text.
        marked_ = settings != nullptr && second_ == 0 && findOpenBundleForItem(*settings, item) != nullptr;
        text_ = marked_ ? localizedOr(kOpenBundleTextKey, "Also in an open offer")
                        : localizedOr(kPlainTextKey, "A new item");
        // The hint is for an item the player does not have yet; with no player the item is treated
        // as not owned.
        if (player == nullptr || !player->hasItem(item)) {
            const auto* entry = item->getTableId() == 23 ? static_cast<const Table23Data*>(item) : nullptr;
            const GameData* base = entry != nullptr ? findBaseTable23Row(entry->getReferencedRow().get()) : nullptr;
            // A base entry names the entry that follows it (the one linking to it), when there is one.
            const GameData* next = base != nullptr && base == item ? findTable23RowByLink(base) : nullptr;
            // A base row with a follower shows the follower's name, a row that has another row as
            // its base shows the base's name, and everything else shows the item's own name.
            hint_ = localizedRowName(next != nullptr ? next : base != nullptr ? base : item);
        }
    } else {
        text_ = localizedOr(kSlotTextKey, "A reward");
    }
    textField_ = makeField(*this, text_, -96.0f);
    hintField_ = makeField(*this, hint_, -64.0f);
    hintField_->setVisible(!hint_.isEmpty());
    // The view of mode 0 is always made, the one of the second mode only if the popup has a second
    // area.
    for (int32_t mode : {0, secondMode}) {
        if (mode != 0 && !secondArea) {
            break;
        }
        auto counter = std::make_unique<CounterItem>();
        counter->slot = slot.copy();
        counter->value = 1;
        auto view = std::make_unique<RewardSlotView>(std::move(counter), mode);
        // Each square extends to the right of its position, so the first covers -kSize to 0 and
        // the second 0 to kSize, and the two meet at the popup's centre line.
        view->setPosition(mode == 0 ? -RewardSlotView::kSize : 0.0f, -32.0f);
        addChild(view.get());
        views_.push_back(std::move(view));
    }
}

void RewardClaimPopup::onDialogButton(int which) {
    if (which == 0) {
        onConfirm();
    } else {
        close();
    }
}

// The flag is raised before the command goes out, so a repeated confirm only closes the popup.
// Only a command the home accepts is counted, but the home screen is refreshed either way.
void RewardClaimPopup::onConfirm() {
    if (!confirmed_) {
        confirmed_ = true;
        if (HomeMode* home = resolveHome(home_)) {
            auto command = std::make_unique<ValueCommand>(entryId_, second_);
            if (home->addCommand(std::move(command))) {
                ++commandsIssued_;
            }
            if (HomeScreenHolder* holder = home->controller()) {
                holder->refreshHomeScreen();
            }
        }
    }
    close();
}

ItemRewardPopup::ItemRewardPopup(const GameData* item, int32_t entryId, int32_t second, bool secondArea,
                                 HomeMode* home)
    : RewardClaimPopup(entryId, second) {
    // The home has to be set before present, which reads its settings and player; otherwise it
    // would fall back on the currently running home.
    setHomeMode(home);
    RewardSlot slot;
    slot.setKindAmount(std::make_unique<KindAmount>(2, 1));
    TypedRowRef ref{26};
    ref.setForKind4(item);
    // The entry takes a pointer to a mutable row, hence the cast. Kind and index come from the
    // reference that setForKind4 has just filled from the item.
    slot.setReward(std::make_unique<RewardEntry>(ref.kind, 1, const_cast<GameData*>(item), ref.index));
    present(item, slot, 4, secondArea);
}

SlotRewardPopup::SlotRewardPopup(const RewardSlot& slot, int32_t entryId, int32_t second, HomeMode* home)
    : RewardClaimPopup(entryId, second) {
    setHomeMode(home);
    const RewardEntry* reward = slot.getReward();
    // Only a reward of type 26 passes its row on as an item and so can get an item text and hint;
    // any other is presented as a plain slot. The second area is always on here, so this popup
    // shows its slot twice, in modes 0 and 3.
    present(reward != nullptr && reward->type == 26 ? reward->row : nullptr, slot, 3, true);
}

} // namespace ql
