/*
 * Runs a popup with a sideways scrolling list of cards, an action menu on the chosen card and a
 * row of tabs that follows the scroll position. The constructor sets up the scroll view, the menu
 * and the prefetched list, and then calls rebuild, which clears everything and lets the builder
 * callback add pages and cards. Presses arrive in onButtonPressed or through the owner object
 * given to the entry buttons, and end in the menu, a scroll or a focused card. Scroll requests,
 * the lifting of a focused card and tab tracking are finished later in update. Cards, pages, tabs
 * and the scroll view are owned by members, while the display tree holds raw pointers, so they
 * must leave their parents before they are freed.
 */
#include "screens/cards/EntryBrowserPopup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/PlayerRequests.h"
#include "app/TeamRoom.h"
#include "core/Log.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "screens/cards/EntryStatusPopup.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/EntryButton.h"
#include "screens/home/EntryButtonLists.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using T = ScreenChildType;
namespace eb = entry_browser;

// entryBrowserName looks names up here by role. The fourth field is the role of the enclosing
// child, or -1: the stripe names the background, and the constructor searches for it inside that
// clip.
constexpr ScreenChildName kBrowserChildren[] = {
    {kBrowserContent, "content", 0, -1, true, T::kPlace},
    {kBrowserClose, "close_btn", 0, -1, true, T::kButton},
    {kBrowserTitle, "title", 0, -1, true, T::kText},
    {kBrowserListArea, "list_area", 0, -1, true, T::kClip},
    {kBrowserBackground, "background", 0, -1, false, T::kPlace},
    {kBrowserStripe, "stripe", 0, kBrowserBackground, false, T::kClip},
    {kBrowserBackButton, "info_btn", 0, -1, false, T::kButton},
    {kBrowserTouchArea, "touch_area", 0, -1, false, T::kClip},
    {kBrowserTabBar, "tab_bar", 0, -1, false, T::kClip},
};

// The model values that open the entry list and its two requests.
constexpr int32_t kListOpenValue = 10023;
// Outside mode 2 this must be 1, along with kListOpenValue, before the players are prefetched.
constexpr int32_t kListShownValue = 10024;
// Holds the lowest level at which the entry list opens.
constexpr int32_t kListLevelValue = 10027;
// Must be 1, as must kListOpenValue, before the confirm A action does anything.
constexpr int32_t kConfirmAValue = 10025;
// Plays the same part for the confirm B action.
constexpr int32_t kConfirmBValue = 10026;
// A value of 1 hides the profile button, and runAction then answers with a text instead of the
// profile.
constexpr int32_t kProfileClosedValue = 111;
// Holds the level from which the room can be reached.
constexpr int32_t kRoomLevelValue = 91;
// A config value of 1 opens the room at any level.
constexpr int32_t kRoomOpenConfig = 6;

// One opener shared by all browsers, built on first use. It stays empty until setPlayerPopupOpener
// fills it.
EntryBrowserPopup::PlayerPopupOpener& playerPopupOpener() {
    static EntryBrowserPopup::PlayerPopupOpener opener;
    return opener;
}

// Returns a reference in both cases: to the entry's own name, which lives no longer than the
// entry, or to a shared empty string.
const String& entryName(const ProfileSummary& entry) {
    static const String empty;
    return entry.name != nullptr ? *entry.name : empty;
}

// A missing opener is reported and counts as not opened, so the caller needs no check of its own.
bool openPlayerPopup(int kind, const ProfileSummary& player) {
    if (!playerPopupOpener()) {
        reportError(String::format("entry browser: no opener for the player popup of kind %d", kind));
        return false;
    }
    return playerPopupOpener()(kind, player);
}

// Called while the Popup base is being constructed, so the clips are registered before the base
// gets the file name.
String browserClipFile() {
    registerSampleScreenClips();
    return String(eb::kClipFile);
}


// Types 6 and 4 count as the same: 6 against 4 matches because 6 maps to 4, while 5 against 4 does
// not.
bool entryTypesMatch(int32_t type, int32_t wanted) {
    const auto twin = [](int32_t t) { return t == 6 ? 4 : t; };
    return type == wanted || twin(type) == twin(wanted);
}

} // namespace

// The browser's side that its entry button cards report to.
class EntryBrowserOwnerSide final : public EntryButtonOwner {
public:
    // Built while the popup's own initializer list is still running, so it stores the reference
    // and calls nothing on the popup yet.
    explicit EntryBrowserOwnerSide(EntryBrowserPopup& popup) : popup_(popup) {}
    // Choosing a card scrolls to it and marks it for focus. A button that is not in the current
    // list is ignored.
    void onEntryButtonChosen(EntryButton* button) override {
        for (const auto& card : popup_.cards()) {
            if (card->button.get() == button) {
                popup_.focusCard(*card);
                return;
            }
        }
    }
    void afterEntryUsed() override { popup_.close(); }
    // Same lookup, but this one opens the action menu on the card instead of focusing it.
    void onListEntryInfo(EntryButton* button) override {
        for (const auto& card : popup_.cards()) {
            if (card->button.get() == button) {
                popup_.onEntrySelected(*card);
                return;
            }
        }
    }
    bool restrictsLocalSelection() const override { return popup_.isEntryMode(); }
    bool wantsChooseFlow() const override { return true; }

private:
    EntryBrowserPopup& popup_;
};

const ScreenLayoutNames& entryBrowserNames() {
    static const ScreenLayoutNames names{"entry_browser", eb::kClipFile, eb::kExport, nullptr, kBrowserChildren};
    return names;
}

const char* entryBrowserName(int role) { return entryBrowserNames().nameOf(role); }

EntryBrowserCard::EntryBrowserCard() = default;
EntryBrowserCard::~EntryBrowserCard() = default;
EntryBrowserPage::EntryBrowserPage() = default;
EntryBrowserPage::~EntryBrowserPage() = default;
// A page owns its sprite and can't be copied. With a noexcept move, pages_ can grow by moving its
// pages.
EntryBrowserPage::EntryBrowserPage(EntryBrowserPage&&) noexcept = default;
EntryBrowserPage& EntryBrowserPage::operator=(EntryBrowserPage&&) noexcept = default;

// Gathers what the browser needs from the running home. The callbacks capture raw pointers to the
// model, context and logic, so the result must not be used after that home is gone. The level is
// read once here, while model and config values are read anew on each call.
EntryBrowserHome EntryBrowserHome::fromRunningHome() {
    EntryBrowserHome home;
    HomeMode* mode = runningHomeMode();
    const HomeContext* context = mode != nullptr ? mode->context() : nullptr;
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    // Without a model the callbacks are left unset and inHome is not raised, which is what
    // canOpenEntryList and roomFeatureReachable test first.
    if (model == nullptr) {
        return home;
    }
    home.inHome = true;
    home.modelValue = [model](int32_t id) { return model->getIntValue(id, 0); };
    home.configValue = [context](int32_t id) { return context->getConfigValue(id, 0); };
    const HomeLogic* logic = &mode->logic();
    home.locked = [logic](int32_t kind) { return logic->isFeatureLocked(kind); };
    home.level = logic->getLevelFromPoints();
    if (const HomeUiContext* ui = HomeUiContext::findInstance()) {
        // Borrowed: the room stays owned by the UI context.
        home.room = ui->teamRoom.get();
    }
    return home;
}

// The entry's value serves as its relation to the player, the number that entryBrowserActions and
// the invite action decide by.
int32_t listEntryRelation(const ProfileSummary& entry) { return entry.value; }

// The minimum level itself is enough: with a minimum of 10, level 10 opens the list and level 9
// does not.
bool canOpenEntryList(const EntryBrowserHome& home) {
    return home.inHome && home.model(kListOpenValue) == 1 && home.level >= home.model(kListLevelValue);
}

// runAction passes one of these constants and openRegisteredPlayerPopup compares with the other.
// If they differed, the status popup would be looked up in the registry instead.
static_assert(eb::kStatusPopupKind == EntryStatusPopup::kKind);

// The status kind is built directly from the entry. Other kinds come from the registry and must
// accept the player before they are shown; a popup that refuses is destroyed on return, and the
// failure is reported.
bool openRegisteredPlayerPopup(int kind, const ProfileSummary& player) {
    PopupManager* popups = PopupManager::findInstance();
    if (kind == EntryStatusPopup::kKind) {
        // The status popup shows the entry itself, not only its player.
        return popups != nullptr && popups->showPopup(EntryStatusPopup::create(player), true);
    }
    std::unique_ptr<Popup> popup =
        popups != nullptr && PopupKindRegistry::instance().canCreate(kind) ? PopupKindRegistry::instance().create(kind)
                                                                           : nullptr;
    if (popup == nullptr) {
        reportError(String::format("entry browser: no popup of kind %d to open", kind));
        return false;
    }
    if (!popup->takePlayer(player.id, entryName(player))) {
        reportError(String::format("entry browser: the popup of kind %d shows no player", kind));
        return false;
    }
    return popups->showPopup(std::move(popup), true, true);
}

// Either the level or the config switch is enough, but a running home is needed in both cases.
bool roomFeatureReachable(const EntryBrowserHome& home) {
    return home.inHome && (home.level >= home.model(kRoomLevelValue) || home.config(kRoomOpenConfig) == 1);
}

namespace {

// No room counts as free, because the invite can open a new one. An existing room must have at
// most one member, no invites out and kind 0.
bool roomTakesInvites(const TeamRoom* room) {
    return room == nullptr || (room->members.size() <= 1 && room->invites.empty() && room->kind == 0);
}

} // namespace

// Flag i belongs to panel eb::kPanels[i], so the two orders must match. For a relation of 1 with
// the profile not closed and confirm A allowed, flags 0 to 3 are on and 4 is off.
std::array<bool, 7> entryBrowserActions(const ProfileSummary* entry, int mode, const EntryBrowserHome& home) {
    std::array<bool, 7> shown{};
    // A card without a player counts as relation 0. It still gets flag 2, since 0 is not 5, and in
    // mode 2 it can get flag 6.
    const int32_t k = entry != nullptr ? listEntryRelation(*entry) : 0;
    shown[0] = k == 1 || k == 2 || k == 3 || k == 6;
    shown[1] = k == 1 && home.model(kProfileClosedValue) != 1;
    shown[2] = k != 5;
    shown[3] = k == 1 && home.confirmAAllowed;
    shown[4] = k == 3 && home.confirmBAllowed;
    // statusShown may be unset, so it is tested before the call.
    shown[5] = entry != nullptr && home.statusShown && home.statusShown(*entry);
    shown[6] = mode == 2 && roomFeatureReachable(home) && k != 6 && k != 7 && roomTakesInvites(home.room);
    return shown;
}

// Spreads the visible tabs evenly about x 0. At width 1024, {true, false, true, true} has n = 3
// and a spacing of 1024 / 4 = 256, giving -256, NaN, 0 and 256. From four tabs on the divisor is n
// + 0.3, so five tabs stand about 193 apart.
std::vector<float> entryBrowserTabXs(const std::vector<bool>& visible, float screenWidth) {
    const auto n = static_cast<float>(std::count(visible.begin(), visible.end(), true));
    const float spacing = screenWidth / (n < 4.0f ? n + 1.0f : n + 0.3f);
    std::vector<float> xs;
    float x = -spacing * (n - 1.0f) * 0.5f;
    for (bool shown : visible) {
        if (shown) {
            xs.push_back(x);
            x += spacing;
        } else {
            // Hidden tabs get NaN to keep the result in step with the input. Callers must check
            // visibility before using a value.
            xs.push_back(std::numeric_limits<float>::quiet_NaN());
        }
    }
    return xs;
}

void EntryBrowserPopup::setPlayerPopupOpener(PlayerPopupOpener opener) { playerPopupOpener() = std::move(opener); }

// The order of the body matters: the builder runs inside rebuild at the very end and uses the
// scroll view, the prefetched list and the clip, while rebuild itself asks the action panels
// whether they are open.
EntryBrowserPopup::EntryBrowserPopup(const GameData* row, const ProfileEntry* entryRef, const void* ref, int listSource,
                                     bool flagA, bool flagB, int mode, const EntryBrowserHome& home,
                                     ListBuilder builder)
    : Popup(kKind, browserClipFile(), String(eb::kExport), PanelLook()), home_(home), builder_(std::move(builder)),
      listSource_(listSource), openedForRow_(row), openedForEntry_(entryRef), openedForRef_(ref), flagA_(flagA),
      flagB_(flagB), entryOwner_(std::make_unique<EntryBrowserOwnerSide>(*this)) {
    const float width = usableScreenWidth();
    const float height = usableScreenHeight();
    setPosition(width * 0.5f, getY());
    // A mode of -1 is worked out from the flags: flagA without flagB gives 1, any other pair gives
    // 0.
    mode_ = mode != -1 ? mode : (flagA && !flagB ? 1 : 0);
    // The mode goes before the list source: modes 1 and 2 have their own titles, and the source
    // picks between the last two keys for the other modes.
    const char* titleKey = mode_ == 1                ? eb::kTitleKeys[0]
                           : mode_ == 2             ? eb::kTitleKeys[1]
                           : listSource_ == 1 ? eb::kTitleKeys[2]
                                              : eb::kTitleKeys[3];
    MovieClip* clip = getClip();
    TextField* title = clip != nullptr ? clip->findTextField(entryBrowserName(kBrowserTitle)) : nullptr;
    if (title != nullptr) {
        title->setText(localizedTextOr(titleKey, titleKey));
    } else if (closeButton() != nullptr) {
        // In a clip without a title field the close button carries the title.
        closeButton()->setText(localizedTextOr(titleKey, titleKey));
    }
    // The list: as wide as the usable screen, the placeholder's height plus what the screen has above 576.
    DisplayObject* placeholder = clip != nullptr ? clip->getChildByName(entryBrowserName(kBrowserListArea)) : nullptr;
    const float placeholderHeight = placeholder != nullptr ? placeholder->getHeight() : 0.0f;
    // On a screen 640 high with a placeholder of 400, the list is 640 - 576 + 400 = 464 high. The
    // lower bound of 1 covers a missing placeholder on a screen of 576 or less.
    scroll_ = std::make_unique<ScrollView>(width, std::max(1.0f, height - 576.0f + placeholderHeight));
    scroll_->setScrollerByteOption(0);
    scroll_->setScrollX(true);
    scroll_->setScrollY(false);
    scroll_->touchOption = 1;
    scroll_->setExtraOption(1);
    scroll_->setScrollerIntOption(12);
    if (placeholder != nullptr) {
        // The popup's origin is at the middle of the screen, so half the width is taken off to
        // start the list at the left. The placeholder just marks the spot and is hidden.
        scroll_->setPosition(placeholder->getX() - width * 0.5f, placeholder->getY());
        placeholder->setVisible(false);
    }
    addChild(scroll_.get());
    if (clip != nullptr) {
        if (Button* info = createButton(entryBrowserName(kBrowserBackButton), false)) {
            info->setVisible(true);
        }
    }
    actionPanels_ = std::make_unique<HomePanelSet>(this, clip != nullptr ? static_cast<Sprite*>(clip) : this);
    for (int panel : eb::kPanels) {
        actionPanels_->addPanel(panel);
    }
    if (shouldPrefetch()) {
        // Created empty before rebuild, so buildRowList finds a list and does not send a second
        // request.
        prefetched_ = std::make_unique<std::vector<std::unique_ptr<ProfileSummary>>>();
        if (!prefetchStarted_) {
            prefetchStarted_ = true;
            PlayerRequestState::instance().request(nullptr);
        }
    }
    if (clip != nullptr) {
        if (MovieClip* background = clip->findMovieClip(entryBrowserName(kBrowserBackground))) {
            background->setPosition(background->getX(), height);
            if (DisplayObject* stripe = background->getChildByName(entryBrowserName(kBrowserStripe))) {
                const float full = width + 2.0f;
                // Dividing the current width by the current scale gives the unscaled width. A
                // stripe 200 wide at scale 2 is 100 unscaled, so a full width of 1026 needs a
                // scale of 10.26. The lower bounds prevent a division by zero.
                stripe->setScale(full / std::max(1.0f, stripe->getWidth() / std::max(0.0001f, stripe->getScaleX())),
                                 stripe->getScaleY());
            }
        }
    }
    // Asks for a scroll to the entry the popup was opened for, if there is one.
    rebuild(true);
}

// The cards, tabs and pages leave their parents while the scroll view still exists; then the
// scroll view itself is taken out before its owner frees it.
EntryBrowserPopup::~EntryBrowserPopup() {
    clearList();
    if (scroll_ != nullptr) {
        removeChild(scroll_.get());
    }
}

// Ties the popup to the running home and to the two builders of entryButtonLists. The constructor
// takes both as arguments, so it can also work with other ones.
std::unique_ptr<EntryBrowserPopup> EntryBrowserPopup::create(const GameData* row, const ProfileEntry* entryRef,
                                                             const void* ref, int listSource, bool flagA, bool flagB,
                                                             int mode) {
    return std::make_unique<EntryBrowserPopup>(row, entryRef, ref, listSource, flagA, flagB, mode,
                                               EntryBrowserHome::fromRunningHome(), entryButtonLists());
}

bool EntryBrowserPopup::entryListOpens() const { return canOpenEntryList(home_); }

// Needs list source 1 and an open list. Mode 2 asks for nothing more, modes 0 and 3 also need
// kListShownValue at 1, and mode 1 does not prefetch.
bool EntryBrowserPopup::shouldPrefetch() const {
    if (listSource_ != 1 || (mode_ != 0 && mode_ != 2 && mode_ != 3)) {
        return false;
    }
    if (!entryListOpens()) {
        return false;
    }
    return mode_ == 2 || (home_.model(kListOpenValue) == 1 && home_.model(kListShownValue) == 1);
}

const String* EntryBrowserPopup::listText() const {
    // Localized on the first call and kept from then on. The returned pointer stays valid, but it
    // is null outside mode 0 with list source 2.
    static const String text = localizedTextOr(eb::kOtherListText, eb::kOtherListText);
    return mode_ == 0 && listSource_ == 2 ? &text : nullptr;
}

float EntryBrowserPopup::getListTailHeight() const {
    return scroll_ != nullptr ? std::max(0.0f, scroll_->getContentHeight() - 20.0f) : 0.0f;
}

// Leaves a null pointer, not an empty list, so the next buildRowList with prefetching on takes the
// request path.
void EntryBrowserPopup::freePrefetchedEntries() { prefetched_.reset(); }

// ---- the list ----

EntryBrowserPage* EntryBrowserPopup::page(int index) {
    // Null for an index out of range, including the -1 of cards without a page. The pointer must
    // not be kept across addPage, which may move the pages.
    return index >= 0 && index < static_cast<int>(pages_.size()) ? &pages_[static_cast<size_t>(index)] : nullptr;
}

// Adds the page, its tab and its badge together, so one index serves pages_, tabButtons_ and
// tabBadges_.
int EntryBrowserPopup::addPage(bool groupConditions) {
    EntryBrowserPage page;
    page.index = static_cast<int>(pages_.size());
    page.sprite = std::make_unique<Sprite>();
    page.groupConditions = groupConditions;
    // A provisional place, one screen width per page; buildEntryPages sets the final one after
    // layout.
    page.sprite->setPosition(static_cast<float>(page.index) * usableScreenWidth(), 0.0f);
    scroll_->addContent(page.sprite.get());
    pages_.push_back(std::move(page));
    // The group is made with the first page, so a null tabs_ tells the other methods that the list
    // has no pages.
    if (tabs_ == nullptr) {
        tabs_ = std::make_unique<TabGroup>();
    }
    auto tab = std::make_unique<CallbackCheckButton>(tabs_.get());
    tabs_->addButton(tab.get());
    addChild(tab.get());
    tabButtons_.push_back(std::move(tab));
    tabBadges_.push_back(0);
    return pages_.back().index;
}

// Takes over the button and the list entry and hangs the button in its page or, without one,
// directly in the scroll view. The returned reference stays valid until the list is cleared, even
// as more cards are added.
EntryBrowserCard& EntryBrowserPopup::addCard(std::unique_ptr<GameButton> button, const EntryCardFacts& entry,
                                             std::unique_ptr<ProfileSummary> listEntry, int pageIndex, bool listens) {
    auto card = std::make_unique<EntryBrowserCard>();
    card->button = std::move(button);
    card->entry = entry;
    card->listEntry = std::move(listEntry);
    // An index without a page is stored as -1, so later lookups need no second check.
    card->page = page(pageIndex) != nullptr ? pageIndex : -1;
    if (card->button != nullptr) {
        if (listens) {
            card->button->setListener(this);
        }
        if (EntryBrowserPage* holder = page(card->page)) {
            holder->sprite->addChild(card->button.get());
        } else {
            scroll_->addContent(card->button.get());
        }
    }
    if (EntryBrowserPage* holder = page(card->page)) {
        // The size before the push is the slot the card is about to get, so this has to run before
        // cards_.push_back.
        holder->cards.push_back(static_cast<int>(cards_.size()));
    }
    cards_.push_back(std::move(card));
    return *cards_.back();
}

// Empties the list without leaving dangling children. A focused card is put back first, which
// still needs its page; then the buttons leave their parents, and the raw pointers in topCards_
// and jumpTargets_ go before the cards they point to.
void EntryBrowserPopup::clearList() {
    cancelFocus();
    for (auto& card : cards_) {
        if (card->button != nullptr && card->button->getParent() != nullptr) {
            card->button->getParent()->removeChild(card->button.get());
        }
    }
    topCards_.clear();
    jumpTargets_.clear();
    for (auto& jump : jumpButtons_) {
        if (jump->getParent() != nullptr) {
            jump->getParent()->removeChild(jump.get());
        }
    }
    jumpButtons_.clear();
    cards_.clear();
    for (auto& tab : tabButtons_) {
        removeChild(tab.get());
    }
    tabButtons_.clear();
    tabBadges_.clear();
    // Freed after the tab buttons, which were constructed with a pointer to this group.
    tabs_.reset();
    if (scroll_ != nullptr) {
        for (EntryBrowserPage& page : pages_) {
            scroll_->removeContent(page.sprite.get());
        }
    }
    pages_.clear();
}

// Replaces the whole list, so references and indices to old cards are invalid afterwards. The
// selection is matched by player id, since the card it came from no longer exists.
void EntryBrowserPopup::rebuild(bool scrollToOpenedFor) {
    clearList();
    if (builder_) {
        builder_(*this, listSource_);
    }
    scroll_->updateContentSize();
    // The selection stays only while the menu is open on a card of the same player.
    bool kept = false;
    if (selectedEntry_ != nullptr && actionPanels_->isOpen()) {
        for (const auto& card : cards_) {
            if (card->listEntry != nullptr && card->listEntry->id == selectedEntry_->id) {
                // Copied again from the new card, so the menu works with the player's current name
                // and relation.
                auto copy = std::make_unique<ProfileSummary>();
                copy->id = card->listEntry->id;
                copy->name = card->listEntry->name != nullptr ? std::make_unique<String>(*card->listEntry->name) : nullptr;
                copy->value = card->listEntry->value;
                copy->secondId = card->listEntry->secondId;
                selectedEntry_ = std::move(copy);
                kept = true;
                break;
            }
        }
    }
    if (!kept) {
        // With the menu closed, or the player gone from the list, a later action finds no
        // selection.
        selectedEntry_.reset();
    }
    if (scrollToOpenedFor && openedForEntry_ != nullptr) {
        for (size_t i = 0; i < cards_.size(); ++i) {
            if (cards_[i]->entry.present && cards_[i]->entry.id == openedForEntry_->getId()) {
                // The scroll itself happens in update, which checks the index against cards_
                // again.
                requestScrollTo(static_cast<int>(i));
                break;
            }
        }
    }
}

// Compares addresses, not contents, and gives -1 for a card that is not in the list.
int EntryBrowserPopup::cardIndex(const EntryBrowserCard& card) const {
    for (size_t i = 0; i < cards_.size(); ++i) {
        if (cards_[i].get() == &card) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool EntryBrowserPopup::cardInPage(const EntryBrowserCard& card, int pageIndex) const { return card.page == pageIndex; }

CallbackCheckButton* EntryBrowserPopup::tabButton(int index) const {
    return index >= 0 && index < static_cast<int>(tabButtons_.size()) ? tabButtons_[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

int EntryBrowserPopup::tabBadge(int index) const {
    return index >= 0 && index < static_cast<int>(tabBadges_.size()) ? tabBadges_[static_cast<size_t>(index)] : 0;
}

// ---- the card events ----

void EntryBrowserPopup::onEntrySelected(EntryBrowserCard& card) {
    // Every panel's visibility is set before the menu opens, so nothing is left over from the card
    // shown before.
    const std::array<bool, 7> shown = entryBrowserActions(card.listEntry.get(), mode_, home_);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (GameButton* panel = actionPanels_->getPanel(eb::kPanels[i])) {
            panel->setVisible(shown[i]);
        }
    }
    if (GameButton* confirmA = actionPanels_->getPanel(eb::kConfirmAPanel)) {
        // Confirm A can be visible and still disabled, when the config holds the value that rules
        // out a second confirmation.
        confirmA->setEnabled(home_.config(player_requests::kConfirmConfigId) != player_requests::kNoSecondConfirmValue);
    }
    // With no action to offer, or no button to open at, the menu does not open and the previous
    // selection stays.
    if (!std::any_of(shown.begin(), shown.end(), [](bool on) { return on; }) || card.button == nullptr) {
        return;
    }
    // A card without a player gets an id made from its position: the third card becomes 3. The
    // added 1 keeps the first card from getting 0.
    const LongId target = card.listEntry != nullptr ? card.listEntry->id : LongId(0, static_cast<uint32_t>(cardIndex(card) + 1));
    actionPanels_->openAt(target, *card.button, false);
    // The selection is a copy of its own, because the card and its entry are destroyed by the next
    // rebuild.
    selectedEntry_.reset();
    if (card.listEntry != nullptr) {
        auto copy = std::make_unique<ProfileSummary>();
        copy->id = card.listEntry->id;
        copy->name = card.listEntry->name != nullptr ? std::make_unique<String>(*card.listEntry->name) : nullptr;
        copy->value = card.listEntry->value;
        copy->secondId = card.listEntry->secondId;
        selectedEntry_ = std::move(copy);
    }
}

void EntryBrowserPopup::floatText(const char* key) {
    // The text is recorded even when there is no popup manager to show it, and falls back to the
    // key itself.
    lastFloatingText_ = localizedTextOr(key, key);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(lastFloatingText_);
    }
}

void EntryBrowserPopup::closeMenu() { actionPanels_->close(); }

// Closes the menu at once and then acts on the selected player. The model and config are read
// again here, as they may have changed since the menu was opened.
void EntryBrowserPopup::runAction(int panel) {
    actionPanels_->closeNow();
    const ProfileSummary* entry = selectedEntry_.get();
    switch (panel) {
    case eb::kRequestPanel:
        if (entry != nullptr) {
            PlayerRequestState::instance().request(&entry->id);
        }
        break;
    case eb::kProfilePanel:
        if (entry != nullptr) {
            if (home_.model(kProfileClosedValue) == 1) {
                floatText(eb::kProfileClosedKey);
            } else {
                openPlayerPopup(eb::kProfilePopupKind, *entry);
            }
        }
        break;
    case eb::kSecondPopupPanel:
        if (entry != nullptr) {
            openPlayerPopup(eb::kSecondPopupKind, *entry);
        }
        break;
    case eb::kConfirmAPanel:
        if (home_.model(kListOpenValue) == 1 && home_.model(kConfirmAValue) == 1) {
            // The closed text comes before the test for a player, so it appears even without a
            // selection.
            if (home_.config(player_requests::kConfirmConfigId) == player_requests::kNoSecondConfirmValue) {
                floatText(eb::kConfirmClosedKey);
            } else if (entry != nullptr) {
                offerSecondPlayerConfirm(entry->id, entryName(*entry));
            }
        }
        break;
    case eb::kConfirmBPanel:
        if (home_.model(kListOpenValue) == 1 && home_.model(kConfirmBValue) == 1 && entry != nullptr) {
            offerFirstPlayerConfirm(entry->id, entryName(*entry));
        }
        break;
    case eb::kStatusPanel:
        if (entry != nullptr) {
            openPlayerPopup(eb::kStatusPopupKind, *entry);
        }
        break;
    case eb::kInvitePanel: {
        // A missing entry is treated as relation 6, which leaves the case just below. From there
        // on entry can't be null.
        const int32_t k = entry != nullptr ? listEntryRelation(*entry) : 6;
        if (k == 6 || k == 7 || !roomFeatureReachable(home_)) {
            break;
        }
        const TeamRoom* room = home_.room;
        if (room != nullptr) {
            // A room that already has company, open invites or another kind gets a text, and the
            // list stays open.
            if (!roomTakesInvites(room)) {
                floatText(eb::kRoomBusyKey);
                break;
            }
            const LongId id = entry->id;
            if (!sendCatalogueMessage(12110, [&id](FieldRecord& fields) { fields.setId("playerId", id); })) {
                break; // not sent: the list stays
            }
        } else {
            // Without a room, the UI context is asked to open one together with the invited
            // player.
            HomeUiContext* ui = HomeUiContext::findInstance();
            if (ui == nullptr || !ui->openRoomWith(1, -1, -1, entry->id)) {
                break; // no room asked for: the list stays
            }
        }
        // Reached when the invite was sent or a room was asked for; the failure paths leave the
        // switch earlier.
        close();
        break;
    }
    default:
        break;
    }
}

// Tries menu panels, cards, jump buttons and tabs in turn, and passes the rest to Popup. Each way
// closes the menu except a card press, which is there to open it.
void EntryBrowserPopup::onButtonPressed(Button& button) {
    for (int panel : eb::kPanels) {
        if (actionPanels_->getPanel(panel) == &button) {
            runAction(panel);
            closeMenu();
            return;
        }
    }
    for (const auto& card : cards_) {
        if (card->button.get() == &button) {
            onEntrySelected(*card);
            return;
        }
    }
    for (size_t i = 0; i < jumpButtons_.size(); ++i) {
        if (jumpButtons_[i].get() == &button) {
            // A null target is allowed: such a button was made while there were no top cards yet.
            if (jumpTargets_[i] != nullptr) {
                scrollToCard(*jumpTargets_[i], 0.5f);
            }
            closeMenu();
            return;
        }
    }
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        if (tabButtons_[i].get() == &button) {
            // A tab: its page's first card is the jump target.
            const EntryBrowserPage& target = pages_[i];
            if (target.cards.empty()) {
                debugLog(String("entry browser: a tab without a card"));
            } else {
                scrollToCard(*cards_[static_cast<size_t>(target.cards.front())], 0.5f);
            }
            closeMenu();
            return;
        }
    }
    Popup::onButtonPressed(button);
    closeMenu();
}

// A card on a page aims at its centre: page x 700, card left 120 and width 100 give 870. A card
// without a page aims at its left edge plus half the clip's right edge less 35, so a left of 300
// with a right edge of 1024 gives 777.
float EntryBrowserPopup::scrollTargetFor(const EntryBrowserCard& card) {
    if (card.button == nullptr) {
        return 0.0f;
    }
    const float cardLeft = card.button->getX();
    const float cardCentre = cardLeft + card.button->getWidth() * 0.5f;
    if (EntryBrowserPage* holder = page(card.page)) {
        return holder->sprite->getX() + cardCentre;
    }
    return cardLeft + scroll_->getClipRect().right * 0.5f - 35.0f;
}

void EntryBrowserPopup::scrollToCard(const EntryBrowserCard& card, float duration) {
    const float x = scrollTargetFor(card);
    if (page(card.page) != nullptr && tabs_ != nullptr) {
        // Both values are set together so that update doesn't take this for a tab press and start
        // its own scroll to the page.
        tabs_->selectIndex(card.page);
        lastSelectedTab_ = card.page;
    }
    scroll_->scrollTo(x, 0.0f, duration);
}

// First half of focusing: the card is remembered and scrolled to. update lifts it out of the list
// once the scroll has come to rest.
void EntryBrowserPopup::focusCard(EntryBrowserCard& card) {
    focusedCard_ = &card;
    scrollToCard(card, 0.5f);
}

// Undoes focusCard at either stage and does no harm when nothing is focused. A focusIndex_ other
// than -1 means the card was already lifted, so it must go back into its page or the scroll view.
void EntryBrowserPopup::cancelFocus() {
    if (focusIndex_ != -1 && focusedCard_ != nullptr && focusedCard_->button != nullptr) {
        GameButton* button = focusedCard_->button.get();
        if (button->getParent() != nullptr) {
            button->getParent()->removeChild(button);
        }
        if (EntryBrowserPage* holder = page(focusedCard_->page)) {
            holder->sprite->addChild(button);
        } else {
            scroll_->addContent(button);
        }
        // Restores the height that update saved before it lifted the card.
        button->setPosition(button->getX(), focusY_);
        backdrop_.reset();
    }
    if (focusedCard_ != nullptr && focusedCard_->button != nullptr) {
        focusedCard_->button->setState(Button::kNormal);
    }
    focusedCard_ = nullptr;
    if (scroll_ != nullptr) {
        scroll_->updateContentSize();
    }
    focusIndex_ = -1;
}

// Per-frame work in a fixed order: pending pulse and scroll requests, the scroll view, the focused
// card, the badges, and last the tabs, which need the position the scroll view has just reached.
void EntryBrowserPopup::update(float dt) {
    Popup::update(dt);
    if (pulseEntryType_ != -1) {
        for (const auto& card : cards_) {
            if (card->button != nullptr && card->entry.present && entryTypesMatch(card->entry.kind, pulseEntryType_)) {
                // Each matching card pulses, with 3 for a nonzero count and 0 otherwise. Each one
                // also starts a scroll, so the last match is the last target set.
                card->button->setPulse(true, card->entry.count != 0 ? 3 : 0);
                scrollToCard(*card, 0.5f);
            }
        }
        pulseEntryType_ = -1;
    }
    if (scrollRequest_) {
        // Cleared before the range check, so a request for an index that no longer exists is
        // dropped and not tried again.
        scrollRequest_ = false;
        if (scrollRequestIndex_ >= 0 && scrollRequestIndex_ < static_cast<int>(cards_.size())) {
            scroll_->scrollTo(scrollTargetFor(*cards_[static_cast<size_t>(scrollRequestIndex_)]), 0.0f, 0.5f);
        }
    }
    scroll_->setVisible(true);
    scroll_->update(dt);
    if (focusedCard_ != nullptr) {
        PopupManager* popups = PopupManager::findInstance();
        // Another popup on top ends the focus and puts the card back.
        if (popups != nullptr && popups->getTopPopup() != this) {
            cancelFocus();
        } else if (focusIndex_ == -1 && !scroll_->getScroller().isAnimating() && focusedCard_->button != nullptr) {
            // Setting this index makes the lift happen once per focus.
            focusIndex_ = cardIndex(*focusedCard_);
            GameButton* button = focusedCard_->button.get();
            focusY_ = button->getY();
            backdrop_ = std::make_unique<Sprite>();
            backdrop_->setScale(1.2f, 1.2f);
            float x = 0.0f;
            float y = 0.0f;
            // The stage position has to be taken while the button still has its parent. Converted
            // back below, it keeps the card at the same spot on the screen after the move into the
            // popup.
            button->localToStage(0.0f, 0.0f, x, y);
            if (button->getParent() != nullptr) {
                button->getParent()->removeChild(button);
            }
            addChild(backdrop_.get());
            addChild(button);
            float lx = x;
            float ly = y;
            stageToLocal(x, y, lx, ly);
            button->setPosition(lx, ly);
        }
    }
    if (scroll_->getOptionFlag() && actionPanels_->isOpen()) {
        closeMenu();
    }
    if (!isClosing()) {
        if (tabs_ != nullptr) {
            refreshTabBadges();
        }
    }
    actionPanels_->updateTransition(dt);
    // The tab that follows the scroll position.
    if (tabs_ != nullptr && !pages_.empty()) {
        const int selected = tabs_->getSelectedIndex();
        int newSelection = -1;
        // A difference means the tab group changed by itself, by a press for example, since most
        // of the code here that selects a tab updates both values.
        if (selected != lastSelectedTab_) {
            newSelection = selected;
            lastSelectedTab_ = selected;
        }
        const float viewWidth = scroll_->getClipRect().right - scroll_->getClipRect().left;
        const float position = scroll_->getNegatedX();
        int chosen = -1;
        if (newSelection < 0) {
            int first = -1;
            int last = -1;
            for (const EntryBrowserPage& pageEntry : pages_) {
                // The page's left edge as seen from the view. At position 500 a page at x 100 has
                // left -400, and with a screen width of 1024 it still reaches 624, so it counts as
                // in view.
                const float left = pageEntry.sprite->getX() - position;
                if (pageEntry.attached && pageEntry.hasContent() && left < viewWidth &&
                    left + usableScreenWidth() > 0.0f) {
                    first = first < 0 ? pageEntry.index : first;
                    last = pageEntry.index;
                }
            }
            // With a content width of 3000 and a view of 1024, end is 3000 - 512 - 20 = 2468. Past
            // that point the last visible page gets the tab, because near the end of the list it
            // may not be able to become the first one in view.
            const float end = scroll_->getContentWidth() - viewWidth * 0.5f - 20.0f;
            chosen = (position != end && position >= end) ? last : first;
        } else if (EntryBrowserPage* target = page(newSelection)) {
            // Brings the page's left edge to a third of the view's width. chosen stays -1 in this
            // branch, so the new tab is not overruled in the same frame.
            scroll_->scrollTo(target->sprite->getX() - viewWidth / 3.0f, 0.0f, 0.5f);
        }
        // Waits for the scroller to rest, so the tabs don't flicker through the pages passed on
        // the way.
        if (!scroll_->getScroller().isAnimating() && chosen >= 0 && chosen < tabs_->size() && chosen != selected) {
            tabs_->selectIndex(chosen);
            lastSelectedTab_ = chosen;
        }
    }
    if (!tabButtons_.empty()) {
        updateTabs();
    }
}

// Shows the tabs of attached pages, spreads them out, and moves the selection off a page without
// content.
void EntryBrowserPopup::updateTabs() {
    std::vector<bool> visible;
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        const bool attached = i < pages_.size() && pages_[i].attached;
        tabButtons_[i]->setEnabled(attached);
        tabButtons_[i]->setVisible(attached);
        tabButtons_[i]->setAlpha(attached ? 1.0f : 0.5f);
        visible.push_back(attached);
    }
    const std::vector<float> xs = entryBrowserTabXs(visible, usableScreenWidth());
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        // Hidden tabs have NaN as their x and must keep their old position.
        if (visible[i]) {
            tabButtons_[i]->setPosition(xs[i], tabButtons_[i]->getY());
        }
    }
    if (tabs_ == nullptr) {
        return;
    }
    const int selected = tabs_->getSelectedIndex();
    EntryBrowserPage* current = page(selected);
    if (current == nullptr || current->hasContent()) {
        return;
    }
    // Looks to the right first, then to the left. lastSelectedTab_ is left alone, so the next
    // update sees a new tab and scrolls to its page.
    for (int i = selected + 1; i < static_cast<int>(pages_.size()); ++i) {
        if (pages_[static_cast<size_t>(i)].hasContent()) {
            tabs_->selectIndex(i);
            return;
        }
    }
    for (int i = selected - 1; i >= 0; --i) {
        if (pages_[static_cast<size_t>(i)].hasContent()) {
            tabs_->selectIndex(i);
            return;
        }
    }
}

// A badge counts the page's cards that have something pending, a step below 2, no count yet and an
// unlocked kind. A card with pending 1, step 1 and count 0 counts; with count 1 it does not.
void EntryBrowserPopup::refreshTabBadges() {
    for (size_t i = 0; i < pages_.size() && i < tabBadges_.size(); ++i) {
        int n = 0;
        for (int index : pages_[i].cards) {
            const EntryCardFacts& entry = cards_[static_cast<size_t>(index)]->entry;
            if (entry.present && entry.pending > 0 && entry.step < 2 && entry.count <= 0 &&
                !(home_.locked && entry.kind >= 0 && home_.locked(entry.kind))) {
                ++n;
            }
        }
        tabBadges_[i] = n;
    }
}

// Uses the first card of the kind and returns true when the flying item was really created.
// Without a popup manager the card still changes frame and stops pulsing, but the result is false.
bool EntryBrowserPopup::flyRewardFromEntryOfKind(int32_t kind, int32_t amount) {
    PopupManager* popups = PopupManager::findInstance();
    for (const std::unique_ptr<EntryBrowserCard>& card : cards_) {
        if (card->entry.present && card->entry.kind == kind && card->button != nullptr) {
            // The card's clip settles on its reward frame when it has one, then the reward flies from it.
            if (MovieClip* clip = card->button->clip(); clip != nullptr && clip->getFrameIndexByLabel(kRewardLabel) >= 0) {
                clip->gotoAndStopAtLabel(kRewardLabel);
            }
            card->button->setPulse(false);
            return popups != nullptr && popups->addFlyingItem(card->button.get(), kRewardFlyingKind, amount) != nullptr;
        }
    }
    return false;
}

// The factory ignores its argument. Mode -1 with both flags off becomes mode 0, and list source 1
// leads to buildRowList.
void registerEntryBrowserPopupKind() {
    // The home's entry list button opens it by kind: the player's own list in the plain mode.
    PopupKindRegistry::instance().registerKind<EntryBrowserPopup>(
        EntryBrowserPopup::kKind, String("entry_browser"),
        [](int) { return EntryBrowserPopup::create(nullptr, nullptr, nullptr, 1, false, false, -1); });
}

} // namespace ql
