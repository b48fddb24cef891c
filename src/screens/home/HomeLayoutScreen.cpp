#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "app/BattleStart.h"
#include "app/CodedBreadcrumbs.h"
#include "app/DebugOptions.h"
#include "app/HomeEventPopups.h"
#include "app/BattleStartState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/StartChecks.h"
#include "app/QLIDManager.h"
#include "app/ScreenRequests.h"
#include "app/TeamRoom.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/HomeScreenModel.h"
#include "net/CatalogueMessage.h"
#include "net/ClientEvent.h"
#include "net/MessageManager.h"
#include "render/BatchRenderer.h"
#include "screens/SampleScreenClips.h"
#include "screens/cards/CardListPopups.h"
#include "screens/cards/CardPickerPopups.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/cards/SeasonRankingPage.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/MapPreview.h"
#include "screens/home/HintPointer.h"
#include "screens/home/TrackPopup.h"
#include "screens/home/FadingWidget.h"
#include "screens/home/GroupBanner.h"
#include "screens/home/HomeCharacterArea.h"
#include "app/PlayerPopup.h"
#include "data/rows/Table15Data.h"
#include "screens/home/EntryPopup.h"
#include "screens/home/ProposalPopup.h"
#include "screens/home/RowConfirmPopup.h"
#include "screens/home/MapInfoOpener.h"
#include "screens/home/HomeBattleStart.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/NameBadge.h"
#include "screens/home/ProgressPreview.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/SelectedEntryPanel.h"
#include "screens/home/RandomPickPopup.h"
#include "screens/home/RoomPopup.h"
#include "screens/home/RoomView.h"
#include "screens/home/SoloPanel.h"
#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/KeptText.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/ConnectionPopup.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "screens/rewards/GearSlotCard.h"
#include "ui/PopupManager.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/Stage.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Whether `parent` is a clip holding `child` in one of its instance slots: such a clip lets go of the
// child when it is moved out.
bool holdsInstance(const Sprite& parent, const DisplayObject* child) {
    if (!parent.isMovieClip()) {
        return false;
    }
    const MovieClip& clip = static_cast<const MovieClip&>(parent);
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        if (clip.getInstance(i) == child) {
            return true;
        }
    }
    return false;
}

constexpr const char kPlayTextKey[] = "home.play";
constexpr const char kSideButtonMissing[] = "the home side bar has no place or button %d (%s)";
constexpr const char kRoomButton2TakenLabel[] = "taken";
// The press event of the sampled players: one parameter, the pressed button (the member buttons by place).
constexpr const char kPressEventName[] = "home_button";
constexpr const char kPressEventKey[] = "button";
constexpr const char* kMemberPressNames[3] = {"member_centre", "member_left", "member_right"};
constexpr const char kReadyLockedKey[] = "home.ready_locked";
constexpr const char kNoticeKey[] = "home.notice";
constexpr const char kRoomCodeLabelKey[] = "home.room_code";
constexpr const char kDeveloperTitleKey[] = "home.developer";
constexpr const char kToggleLabelKey[] = "home.toggle";
constexpr const char kInfoTextKey[] = "home.info_text";
constexpr const char kLevelTextKey[] = "home.level_text";
constexpr const char kLevelText14Key[] = "home.level_text_14";
constexpr const char kLevelText31Key[] = "home.level_text_31";
// The level and info bubbles: under the button's middle, one bubble id for both.
constexpr int kInfoBubbleAlign = 17;
constexpr int kInfoBubbleId = 1026;
constexpr const char kEntryListProgressKey[] = "home.entry_list_progress";
constexpr const char kEntryListReadyKey[] = "home.entry_list_ready";
constexpr const char kEntryListRoomKey[] = "home.entry_list_room";
constexpr const char kEntryListClosedKey[] = "home.entry_list_closed";
constexpr const char kPlayTeamRoomKey[] = "home.play_team_room";
constexpr const char kPlayDuplicateKey[] = "home.play_duplicate_character";
constexpr const char kPlayPairRoomKey[] = "home.play_pair_room";
constexpr const char kPlayBlockedKey[] = "home.play_blocked_character";
// While the home context's configuration value 24 is 1 the group flow's flag is already raised.
constexpr int32_t kGroupFlowConfigId = 24;
constexpr const char kOwnMemberMissingKey[] = "home.own_member_missing";
constexpr const char kEntryListLeaderKey[] = "home.entry_list_room_leader";
constexpr const char kEntryListMemberKey[] = "home.entry_list_room_member";
constexpr const char kRoomActionCrowdedKey[] = "home.room_action_crowded";
// The entry list opens while model value 10023 is 1 and the progress reaches model value 10027.
constexpr int32_t kEntryListSwitchId = 10023;
constexpr int32_t kEntryListProgressId = 10027;
// The account window's view of the account switch.
constexpr const char kAccountSwitchView[] = "switch_account";
// The panels of the home's context menu, in the order added.
constexpr int kHomePanels[] = {8004, 8000, 8009, 8003, 8002};

// The three character places and their member children: centre, left, right.
constexpr HomeRole kPlaces[3] = {kHomeCentrePlace, kHomeLeftPlace, kHomeRightPlace};

MovieClip* childClipOf(MovieClip* clip, const char* name) {
    if (clip == nullptr) {
        return nullptr;
    }
    if (MovieClip* found = clip->findMovieClip(name)) {
        return found;
    }
    // A child made a widget around its clip (an invite slot) holds its children in that clip.
    auto* widget = dynamic_cast<ClipWidget*>(clip->getChildByName(name));
    return widget != nullptr ? widget->getClip() : nullptr;
}

} // namespace

HomeLayoutScreen::HomeLayoutScreen() {
    registerSampleScreenClips();
    const ScreenLayoutNames& names = homeLayoutNames();
    const String file(names.clipFile);
    setExportName(String(names.rootExport));
    // The sample layout unless a layout file of that name was loaded.
    const ClipFile* layoutFile = findScreenClipFile(names.clipFile);
    if (layoutFile == nullptr) {
        layoutFile = findClipFile(file, names.rootExport);
    }
    setClip(instantiatePanelPart(file, String(names.rootExport)));
    computeHintStep();
    MovieClip* clip = getClip();
    if (layoutFile != nullptr && clip != nullptr) {
        addScreenAnchoredParts(*clip, *layoutFile, String(names.partBase), parts_);
    }
    // The top decoration spans the whole width, insets included.
    if (MovieClip* decoration = findPartChild(homeName(kHomeTopDecoration))) {
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        const Stage* stage = mainStage();
        const float inset = stage != nullptr ? std::max(stage->insetLeft(), stage->insetRight()) : 0.0f;
        const float own = decoration->getWidth();
        const float f = own > 0.0f ? (2.0f * inset + width + 2.0f) / own : 0.0f;
        if (f > 1.0f) {
            decoration->setScaleX(decoration->getMatrix().a * f);
        }
    }
    createToggle();
    createLayoutButtons();
    sideMenuButton_ = findRoleButton(kHomeSideMenuButton);
    messageButton_ = findRoleButton(kHomeMessageButton);
    accountButton_ = findRoleButton(kHomeAccountButton);
    developerButton_ = findRoleButton(kHomeDeveloperButton);
    if (MovieClip* codes = part(kHomeRoomCodePart)) {
        roomCodeLabel_ = codes->findTextField(homeName(kHomeRoomCodeLabel));
        roomCodeText_ = codes->findTextField(homeName(kHomeRoomCodeText));
    }
    // The layout's marked children are game buttons.
    if (Button* play = findRoleButton(kHomePlayButton)) {
        static_cast<GameButton*>(play)->setLabel(localizedTextOr(kPlayTextKey, "Play"));
    }
    if (const ScreenChildName* name = homeLayoutNames().find(kHomeProfileName)) {
        MovieClip* bar = holderOf(*name);
        nameBadge_ = std::make_unique<NameBadge>(findRoleButton(kHomeProfileButton), bar, name->name,
                                                 childClipOf(bar, homeName(kHomeProfileBadge)),
                                                 homeName(kHomeProfileBadgeIcon));
    }
    if (Button* pulsing = findRoleButton(kHomePulsingButton)) {
        preview_ = std::make_unique<ProgressPreview>(pulsing->clip());
    }
    fading_ = std::make_unique<FadingWidget>(findRoleButton(kHomeEntryIndexButton));
    corner_ = part(9) != nullptr ? childClipOf(part(9), homeName(kHomeCornerClip)) : nullptr;
    homeBarClip_ = findPartChild(homeName(kHomeBar));
    for (HomeRole hidden : {kHomeGroupModeRoomButton, kHomeAltPlayButton}) {
        if (Button* button = findRoleButton(hidden)) {
            if (MovieClip* face = button->clip()) {
                face->gotoAndStop(0);
            }
            button->setVisible(false);
        }
    }
    // The group banner: a button in place of its part child, its clip the banner, stopped at its idle label.
    if (MovieClip* bannerPart = holderOf(*homeLayoutNames().find(kHomeGroupBanner))) {
        if (Button* banner = createButtonOnClip(bannerPart, String(homeName(kHomeGroupBanner)))) {
            banner->setName(String(homeName(kHomeGroupBanner)));
            buttonList_.push_back(banner);
            bannerButton_ = banner;
            if (MovieClip* face = banner->getOwnerClip()) {
                face->gotoAndStopAtLabel(kBannerIdle);
            }
        }
    }
    createSideBar();
    createMembers();
    for (int i = 0; i < 3; ++i) {
        MovieClip* slot = findPartChild(homeName(kHomeSlot1 + i));
        slotButtons_[static_cast<size_t>(i)] = findButtonIn(homeName(kHomeSlotButton), slot);
        // The button carries its slot's index for whoever it reports to.
        if (Button* slotButton = slotButtons_[static_cast<size_t>(i)]) {
            static_cast<GameButton*>(slotButton)->setIntTag(i);
        }
    }
    if (Button* quality = findRoleButton(kHomeConnectionQualityButton)) {
        quality->setVisible(false);
        quality->setInteractive(false);
    }
    sideMenu_ = findPartChild(homeName(kHomeSideMenu));
    if (sideMenu_ != nullptr) {
        sideMenu_->gotoAndStopAtLabel(kHomeSideMenuClosed);
        sideMenu_->setInteractive(false); // its buttons take touches once it opens
    }
    for (HomeRole anchor : {kHomeBannerAnchorA, kHomeBannerAnchorB}) {
        if (MovieClip* clip = findPartChild(homeName(anchor))) {
            clip->setVisible(false);
        }
    }
    if (bannerButton_ != nullptr) {
        banner_ = std::make_unique<GroupBanner>(bannerButton_, getBannerAnchor(false), getBannerAnchor(true));
    }
    for (HomeRole text : {kHomeRoomCodeLabel, kHomeRoomCodeText}) {
        if (DisplayObject* field = part(kHomeRoomCodePart) != nullptr ? part(kHomeRoomCodePart)->getChildByName(homeName(text)) : nullptr) {
            field->setVisible(false);
        }
    }
    applyDeveloperButton();
    refreshAccountButtons(true);
    panelSet_ = std::make_unique<HomePanelSet>(this, clip);
    for (int id : kHomePanels) {
        panelSet_->addPanel(id);
    }
    selectedEntry_ = std::make_unique<SelectedEntryPanel>(*this);
    selectedEntry_->refresh();
    characters_ = std::make_unique<HomeCharacterArea>(*this);
    refreshTeam(true);
    startHints();
    // The message button clicks as the ordinary buttons do, not as a game button.
    if (messageButton_ != nullptr) {
        static_cast<GameButton*>(messageButton_)->setSound(Panel::buttonSound());
    }
    createTexts();
    refreshEntryListButton();
    refreshLevelBar(levelClip());
    refreshTimedRewardButton();
    // Whether this player's presses are sampled, once for the screen's life.
    if (const HomeMode* home = runningHomeMode()) {
        pressesSampled_ = isPressSampled(currentHomeModel(), home->playerId());
    }
    registerEvents();
    noticeRequested_ = takeNoticeOnNextHome();
    reportMissingChildren();
}

void HomeLayoutScreen::createToggle() {
    toggleArea_ = findPartChild(homeName(kHomeToggleArea));
    if (toggleArea_ == nullptr) {
        return;
    }
    if (toggleArea_->getChildByName(homeName(kHomeToggle)) != nullptr) {
        toggle_ = ToggleWidget::createOnChild(*toggleArea_, String(homeName(kHomeToggle)), this);
        if (toggle_ != nullptr) {
            toggle_->setLabel(localizedTextOr(kToggleLabelKey, ""));
        }
    }
    toggleArea_->gotoAndStopAtLabel(kToggleHiddenLabel);
    toggleArea_->setVisible(false);
    toggleMode_ = 0;
}

void HomeLayoutScreen::applyReadyLock(bool locked) {
    for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
        if (kind != 1 && kind != 2 && kind != 4 && kind != 8 && part(kind) != nullptr) {
            part(kind)->setDimmed(locked, true);
        }
    }
    for (HomeRole role : {kHomeSeasonRankingButton, kHomeRankingButton, kHomeCharactersButton, kHomeCounterButton1,
                          kHomeCounterButton2, kHomeButton47, kHomeSideMenuButton, kHomePlayerListButton,
                          kHomeConnectionButton, kHomeMessageButton, kHomeEntrySelectorButton}) {
        if (Button* locks = findRoleButton(role)) {
            locks->setDimmed(locked, true);
        }
    }
    counterTimer_ = 0.0f;
    lastLocked_ = locked;
}

void HomeLayoutScreen::applyDeveloperButton() {
    Button* developer = developerButton_;
    if (developer == nullptr) {
        return;
    }
    if (!developerTitled_) {
        developerTitled_ = true;
        static_cast<GameButton*>(developer)->setLabel(localizedTextOr(kDeveloperTitleKey, "Developer"));
        if (MovieClip* face = developer->clip()) {
            TextField* title = face->findTextField("label");
            if (title == nullptr) {
                title = face->findTextField("title");
            }
            if (title != nullptr) {
                title->setMultiline(languageWrapsTitles());
            }
        }
        developerRoom_ = developer->getWidth();
        if (const Button* room = findRoleButton(kHomeRoomButton)) {
            developerRoom_ = std::max(developerRoom_, std::abs(developer->getX() - room->getX()));
        }
    }
    // Only while the developer options are on; under the social panel it follows the debug overlay, which
    // this client never shows.
    const DebugOptions* options = getDebugOptions();
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    const bool underSocialPanel = top != nullptr && top->getKind() == kSocialPanelKind;
    const bool shown = options != nullptr && options->enabled() && !underSocialPanel;
    developer->setVisible(shown);
    // The row beside it moves left to make room while it shows, and back when it goes.
    if (shown != developerShown_) {
        developerShown_ = shown;
        if (MovieClip* row = findPartChild(homeName(kHomeDeveloperRow))) {
            row->setX(row->getX() + (shown ? -developerRoom_ : developerRoom_));
        }
    }
}

void HomeLayoutScreen::refreshAccountButtons(bool atStart) {
    Button* account = accountButton_;
    if (account != nullptr && (atStart || !account->isVisible())) {
        account->setVisible(isAccountButtonOffered());
    }
    if (atStart) {
        if (Button* accountSwitch = findRoleButton(kHomeAccountSwitchButton)) {
            accountSwitch->setVisible(isAccountSwitchOffered(getQLIDManager()));
        }
    }
}

void HomeLayoutScreen::createTexts() {
    auto textIn = [this](int partKind, int role) -> TextField* {
        MovieClip* holder = part(partKind);
        return holder != nullptr ? holder->findTextField(homeName(role)) : nullptr;
    };
    if (TextField* notice = textIn(4, kHomeNoticeArea)) {
        notice->setLocalizedText(String(kNoticeKey));
        notice->fitText();
    }
    if (TextField* label = textIn(kHomeRoomCodePart, kHomeRoomCodeLabel)) {
        label->setLocalizedText(String(kRoomCodeLabelKey));
        label->fitText();
    }
}

MovieClip* HomeLayoutScreen::holderOf(const ScreenChildName& child) const {
    if (child.parent < 0) {
        return part(child.part);
    }
    const ScreenChildName* parent = homeLayoutNames().find(child.parent);
    if (parent == nullptr) {
        return nullptr;
    }
    if (parent->role == kHomeBar && homeBarClip_ != nullptr) {
        return homeBarClip_; // also while it is lifted out of its part
    }
    MovieClip* outer = holderOf(*parent);
    if (MovieClip* clip = childClipOf(outer, parent->name)) {
        return clip;
    }
    // A button's children (and those of a clip made into a button) stand in the clip the button shows.
    const Button* button = findButtonIn(parent->name, outer);
    return button != nullptr ? button->getOwnerClip() : nullptr;
}

int HomeLayoutScreen::reportMissingChildren() const {
    int missing = 0;
    for (const ScreenChildName& child : homeLayoutNames().children) {
        MovieClip* holder = holderOf(child);
        const bool found = child.type == ScreenChildType::kButton
                               ? findButtonIn(child.name, holder) != nullptr
                               : holder != nullptr && holder->getChildByName(child.name) != nullptr;
        if (!found && child.required) {
            reportError(String::format("the home layout lacks %s (part %d)", child.name, child.part).c_str(), false);
            ++missing;
        }
    }
    return missing;
}

void HomeLayoutScreen::refreshNameBadge() {
    if (nameBadge_ != nullptr) {
        nameBadge_->rebuildIcon();
        nameBadge_->refreshName();
    }
}

HomeLayoutScreen::~HomeLayoutScreen() {
    unregisterEvents();
    addAppCodedBreadcrumb(0);
    // The room view and the solo panel go the way every removed view goes: deferred, then flushed.
    if (roomView_ != nullptr) {
        deferDelete(std::move(roomView_));
    }
    dropSoloPanel();
    flushDeferredDeletes();
    panelSet_.reset();
    preview_.reset(); // its reward views stand in the pulsing button's clip
    characters_.reset(); // the character views and the invite slots
    hintPointer_.reset();
    liftCornerClip(false);
    liftHomeBar(false);
    // Back in their places: gone before the parts they stand in.
    cornerOwned_.reset();
    homeBarOwned_.reset();
    // The buttons belong to the clips of the layout parts: listed only, never deleted here.
    buttonList_.clear();
    for (SideBarEntry& entry : sideBar_) {
        if (entry.button->getListener() == &entry) {
            entry.button->setListener(nullptr);
        }
    }
    sideBar_.clear();
    sortedSideBar_.clear();
    if (MovieClip* clip = getClip()) {
        for (std::unique_ptr<MovieClip>& made : parts_) {
            if (made != nullptr) {
                clip->removeChild(made.get());
            }
        }
    }
    parts_.clear();
}

std::unique_ptr<HomeScreen> HomeLayoutScreen::create(HomeScreenHolder& /*holder*/) {
    return std::make_unique<HomeLayoutScreen>();
}

void installHomeLayoutScreen() {
    HomeScreen::setMaker(&HomeLayoutScreen::create);
    registerRoomPopupKind();
    registerRandomPickPopupKind();
    registerEntryBrowserPopupKind();
    registerCardPickerPopupKinds();
    registerCardListPopupKinds();
    registerEntryPopupKind();
    registerProposalPopupKind();
    registerRowConfirmPopupKind();
    registerTrackPopupKinds();
    installMapInfoPopupMaker();
}

MovieClip* HomeLayoutScreen::part(int kind) const {
    const size_t index = static_cast<size_t>(kind) + 1;
    return kind >= 0 && index < parts_.size() ? parts_[index].get() : nullptr;
}

MovieClip* HomeLayoutScreen::findPartChild(const char* name) const {
    for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
        if (MovieClip* found = childClipOf(part(kind), name)) {
            return found;
        }
    }
    return nullptr;
}

Button* HomeLayoutScreen::findButton(const char* name) const {
    // Compared as views: the frame's lookups make no text.
    const std::string_view wanted(name != nullptr ? name : "");
    for (Button* button : buttonList_) {
        if (button->getName().view() == wanted) {
            return button;
        }
    }
    return nullptr;
}

Button* HomeLayoutScreen::findButtonIn(const char* name, const MovieClip* clip) const {
    const std::string_view wanted(name != nullptr ? name : "");
    for (Button* button : buttonList_) {
        if (button->getName().view() == wanted && button->getParent() == clip) {
            return button;
        }
    }
    return nullptr;
}

Button* HomeLayoutScreen::findRoleButton(int role) const { return findButton(homeName(role)); }

MovieClip* HomeLayoutScreen::getBannerAnchor(bool second) const {
    return findPartChild(homeName(second ? kHomeBannerAnchorB : kHomeBannerAnchorA));
}

int HomeLayoutScreen::slotIndexOf(const Button* button) const {
    for (size_t i = 0; i < slotButtons_.size(); ++i) {
        if (button != nullptr && slotButtons_[i] == button) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool HomeLayoutScreen::is(const Button& button, int role) const {
    return button.getName() == String(homeName(role));
}

void HomeLayoutScreen::createLayoutButtons() {
    for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
        if (MovieClip* clip = part(kind)) {
            localizeTextFields(*clip);
            createGameButtonsByName(*clip, this, buttonList_);
        }
    }
}

bool HomeLayoutScreen::addSideButton(int orderIndex, MovieClip* place, Button* button) {
    if (place == nullptr || button == nullptr) {
        reportError(String::format(kSideButtonMissing, orderIndex,
                                   homeName(kHomeSidePlaces[std::clamp(orderIndex, 0, 6)])).c_str(), false);
        return false;
    }
    SideBarEntry entry;
    entry.orderIndex = orderIndex;
    entry.orderKey = orderIndex >= 0 && orderIndex < 7 ? kSideOrderKeys[static_cast<size_t>(orderIndex)] : kNoOrderKey;
    if (entry.orderKey == kNoOrderKey) {
        reportError(String::format("the home side bar has no order index %d", orderIndex).c_str(), false);
    }
    entry.place = place;
    entry.button = button;
    entry.screen = this;
    sideBar_.push_back(entry);
    button->setListener(&sideBar_.back());
    return true;
}

void SideBarEntry::onButtonPressed(Button& pressed) {
    if (screen != nullptr && &pressed == button) {
        screen->onSideBarPressed(*this);
    }
}

void HomeLayoutScreen::onSideBarPressed(const SideBarEntry& entry) {
    lastOpenedKind_ = -1;
    if (entry.button == nullptr) {
        return;
    }
    bool refresh = false;
    bool closeMenu = false;
    dispatch(*entry.button, refresh, closeMenu);
}

void HomeLayoutScreen::createSideBar() {
    MovieClip* bar = findPartChild(homeName(kHomeSideBar));
    for (int orderIndex : {1, 0, 2, 3, 4, 5, 6}) {
        MovieClip* place = childClipOf(bar, homeName(kHomeSidePlaces[orderIndex]));
        Button* button = nullptr;
        if (place != nullptr) {
            for (Button* listed : buttonList_) {
                if (listed->getParent() == place) {
                    button = listed;
                    break;
                }
            }
        }
        addSideButton(orderIndex, place, button);
    }
    auto placeX = [this](int orderIndex) {
        for (const SideBarEntry& entry : sideBar_) {
            if (entry.orderIndex == orderIndex) {
                return entry.place->getX();
            }
        }
        return 0.0f;
    };
    sideStartX_ = placeX(1);
    sideAltStartX_ = placeX(5);
    sideStep_ = placeX(0) - placeX(1);
    sortedSideBar_.clear();
    for (const SideBarEntry& entry : sideBar_) {
        if (entry.orderKey != kNoOrderKey) {
            sortedSideBar_.push_back(&entry);
        }
    }
    std::sort(sortedSideBar_.begin(), sortedSideBar_.end(),
              [](const SideBarEntry* a, const SideBarEntry* b) { return a->orderKey < b->orderKey; });
}

Button* HomeLayoutScreen::addMemberButton(MovieClip* parent, const char* name) {
    if (parent == nullptr) {
        return nullptr;
    }
    Button* button = createButtonOnClip(parent, String(name));
    if (button != nullptr) {
        buttonList_.push_back(button);
    }
    return button;
}

void HomeLayoutScreen::createMembers() {
    // Right, left, then centre, as the layout's designers expect the order of the button list.
    for (int place : {2, 1, 0}) {
        MovieClip* clip = findPartChild(homeName(kPlaces[place]));
        memberButtons_[static_cast<size_t>(place)] = addMemberButton(clip, homeName(kHomeCentreMember));
        memberInfoButtons_[static_cast<size_t>(place)] = addMemberButton(clip, homeName(kHomeCentreMemberInfo));
    }
}

void HomeLayoutScreen::deferDelete(std::unique_ptr<DisplayObject> object) { deferred_.defer(std::move(object)); }

void HomeLayoutScreen::flushDeferredDeletes() { deferred_.flush(); }

void HomeLayoutScreen::liftCornerClip(bool lift) {
    if (corner_ == nullptr) {
        return;
    }
    PopupManager* popups = PopupManager::findInstance();
    if (lift) {
        if (cornerIndex_ >= 0 || popups == nullptr || corner_->getParent() == nullptr) {
            return;
        }
        float x = 0.0f;
        float y = 0.0f;
        corner_->getParent()->localToGlobal(corner_->getX(), corner_->getY(), x, y);
        cornerIndex_ = corner_->getIndexInParent();
        Sprite& layer = popups->layer(2);
        float lx = x;
        float ly = y;
        layer.globalToLocal(x, y, lx, ly);
        const bool released = holdsInstance(*corner_->getParent(), corner_);
        if (layer.addChild(corner_) && released && cornerOwned_ == nullptr) {
            cornerOwned_.reset(corner_);
        }
        corner_->setPosition(lx, ly);
        return;
    }
    if (cornerIndex_ < 0 || part(kHomeCornerPart) == nullptr) {
        return;
    }
    // Back at its index, at the part's origin.
    part(kHomeCornerPart)->addChildAt(corner_, cornerIndex_);
    corner_->setPosition(0.0f, 0.0f);
    cornerIndex_ = -1;
}

void HomeLayoutScreen::toggleSideMenu(bool immediate, bool forceClose) {
    if (sideMenu_ == nullptr) {
        return;
    }
    sideMenuOpen_ = forceClose ? false : !sideMenuOpen_;
    (void)immediate; // the sample menu has no animation: it stands at its label at once either way
    sideMenu_->gotoAndStopAtLabel(sideMenuOpen_ ? kHomeSideMenuOpen : kHomeSideMenuClosed);
    sideMenu_->setInteractive(sideMenuOpen_);
}

bool HomeLayoutScreen::isSideMenuReady() const {
    if (sideMenu_ == nullptr || sideMenuOpen_) {
        return false;
    }
    const int frame = sideMenu_->getCurrentFrame();
    return frame <= 0 || frame >= sideMenu_->getFrameCount() - 1;
}

int HomeLayoutScreen::stage() const {
    const HomeMode* home = runningHomeMode();
    return home != nullptr && home->controller() != nullptr ? home->controller()->progressStage() : 0;
}

bool HomeLayoutScreen::menuAnswer() const {
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    return top == nullptr || stage() <= 1 || top->homeShowsMenu();
}

bool HomeLayoutScreen::canUseSideMenu() const { return isSideMenuReady() && menuAnswer(); }

bool HomeLayoutScreen::canShowSideMenu() const {
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    return ((rooms != nullptr && rooms->teamRoom != nullptr) || roomView_ != nullptr) && canUseSideMenu();
}

void HomeLayoutScreen::refreshRoomCode() {
    TextField* label = roomCodeLabel_;
    TextField* text = roomCodeText_;
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const HomeLogic* logic = runningHomeMode() != nullptr ? &runningHomeMode()->logic() : nullptr;
    const bool shown = rooms != nullptr && !rooms->roomCode.isEmpty() && canUseSideMenu() &&
                       homeConfigValue(logic, kRoomCodeConfigId) != 1;
    for (TextField* field : {label, text}) {
        if (field != nullptr) {
            field->setVisible(shown);
        }
    }
    // The text only when it changed: setting a text lays it out again.
    if (shown && text != nullptr && !(rooms->roomCode == shownRoomCode_)) {
        shownRoomCode_ = rooms->roomCode;
        text->setText(shownRoomCode_);
    }
}

void HomeLayoutScreen::layout() { ++layouts; }

void HomeLayoutScreen::buildPanels() { ++panelBuilds; }

void HomeLayoutScreen::closeOverlays() {
    ++overlayCloses;
    if (panelSet_ != nullptr) {
        panelSet_->close();
    }
    closeRoomOverlays();
    if (sideMenuOpen_) {
        toggleSideMenu(true, true);
    }
}

DisplayObject& HomeLayoutScreen::homeBar() {
    return homeBarClip_ != nullptr ? static_cast<DisplayObject&>(*homeBarClip_) : HomeScreen::homeBar();
}

bool HomeLayoutScreen::liftHomeBar(bool lift) {
    if (homeBarClip_ == nullptr) {
        return HomeScreen::liftHomeBar(lift);
    }
    PopupManager* popups = PopupManager::findInstance();
    if (lift) {
        if (popups == nullptr) {
            return false;
        }
        Sprite& layer = popups->layer(2);
        if (homeBarPlace_ == nullptr) {
            Sprite* place = homeBarClip_->getParent();
            if (place == nullptr) {
                return false;
            }
            homeBarPlace_ = place;
            homeBarPlaceIndex_ = homeBarClip_->getIndexInParent();
            homeBarX_ = homeBarClip_->getX();
            homeBarY_ = homeBarClip_->getY();
        }
        float x = 0.0f;
        float y = 0.0f;
        homeBarPlace_->localToGlobal(homeBarX_, homeBarY_, x, y);
        float lx = x;
        float ly = y;
        layer.globalToLocal(x, y, lx, ly);
        const bool released = homeBarClip_->getParent() != nullptr && holdsInstance(*homeBarClip_->getParent(), homeBarClip_);
        if (!layer.addChild(homeBarClip_)) {
            return false;
        }
        if (released && homeBarOwned_ == nullptr) {
            homeBarOwned_.reset(homeBarClip_);
        }
        homeBarClip_->setPosition(lx, ly);
        return true;
    }
    if (homeBarPlace_ == nullptr) {
        return homeBarClip_->getParent() != nullptr; // standing in its place already
    }
    const bool back = homeBarPlace_->addChildAt(homeBarClip_, homeBarPlaceIndex_);
    homeBarClip_->setPosition(homeBarX_, homeBarY_);
    homeBarPlace_ = nullptr;
    homeBarPlaceIndex_ = -1;
    return back;
}

namespace {

uint32_t touchBit(int touchId) { return touchId >= 0 && touchId < 32 ? 1u << touchId : 0u; }

// Whether the touch is on the sprite or inside it (the stage marks everything under a touch, deepest first).
bool touchIsOn(const DisplayObject* object, int touchId) {
    return object != nullptr && object->isVisible() && (object->getPendingTouchMask() & touchBit(touchId)) != 0;
}

} // namespace

bool HomeLayoutScreen::onTouchBegin(const TouchEvent& event) {
    // A touch on the home closes the open context menus first.
    ownTouches_ |= touchBit(event.touchId);
    closeOverlaysForTouch();
    return HomeScreen::onTouchBegin(event);
}

void HomeLayoutScreen::markTouchPending(int touchId) {
    const uint32_t bit = touchBit(touchId);
    const bool first = (heardTouches_ & bit) == 0;
    heardTouches_ |= bit;
    HomeScreen::markTouchPending(touchId);
    // A button of the home took the touch's begin: the overlays close before the button's press comes, but
    // not the overlay the touch is on, whose press needs its target (its own press refreshes the home).
    if (bit != 0 && first && (ownTouches_ & bit) == 0) {
        closeOverlaysForChildTouch(touchId);
    }
}

void HomeLayoutScreen::closeOverlaysForChildTouch(int touchId) {
    const bool onPanelSet = panelSet_ != nullptr && panelSet_->isOpen() &&
                            (touchIsOn(panelSet_->frame(HomePanelSet::kLowerFrame), touchId) ||
                             touchIsOn(panelSet_->frame(HomePanelSet::kUpperFrame), touchId));
    const bool onSideMenu = sideMenuOpen_ && touchIsOn(sideMenu_, touchId);
    if (onPanelSet || onSideMenu) {
        return;
    }
    closeOverlaysForTouch();
}

void HomeLayoutScreen::closeOverlaysForTouch() {
    // A touch closes the panel set, the room view's overlays and the side menu and refreshes the top popup
    // only: the rest of the home stays as it is until something changes it.
    closeOverlays();
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* top = popups->getTopPopup()) {
            top->refresh();
        }
    }
}

bool HomeLayoutScreen::onTouchEnd(const TouchEvent& event) {
    ownTouches_ &= ~touchBit(event.touchId);
    heardTouches_ &= ~touchBit(event.touchId);
    return HomeScreen::onTouchEnd(event);
}

void HomeLayoutScreen::releaseTouch(int touchId) {
    ownTouches_ &= ~touchBit(touchId);
    heardTouches_ &= ~touchBit(touchId);
    HomeScreen::releaseTouch(touchId);
}

bool HomeLayoutScreen::isReadyLocked() const {
    const HomeMode* home = runningHomeMode();
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    return home != nullptr && rooms != nullptr && isOwnMemberReady(rooms->teamRoom.get(), home->playerId());
}

void HomeLayoutScreen::sendPressEvent(const Button& button) const {
    // The member buttons are named by their place, and the side ones only while their character is shown.
    String value = button.getName();
    for (size_t place = 0; place < memberButtons_.size(); ++place) {
        if (&button == memberButtons_[place] && (place == 0 || memberButtons_[place]->isVisible())) {
            value = String(kMemberPressNames[place]);
        }
    }
    if (value.isEmpty()) {
        return;
    }
    auto event = std::make_unique<ClientEvent>(String(kPressEventName));
    event->setParam(String(kPressEventKey), value);
    ClientEvent::send(event);
}

bool HomeLayoutScreen::worksWhileReady(const Button& button) const {
    for (HomeRole role : {kHomePlayButton, kHomeAltPlayButton, kHomeGroupModeRoomButton, kHomeRoomButton,
                          kHomeRoomButton2, kHomeLevelButton, kHomeEntryButton}) {
        if (is(button, role)) {
            return true;
        }
    }
    return false;
}

bool HomeLayoutScreen::openPopup(int kind, bool centred, bool backdrop, bool forced) {
    if (!PopupKindRegistry::instance().isRegistered(kind)) {
        return false;
    }
    return showMadePopup(PopupKindRegistry::instance().create(kind), centred, backdrop, forced);
}

bool HomeLayoutScreen::showMadePopup(std::unique_ptr<Popup> popup, bool centred, bool backdrop, bool forced) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || popup == nullptr) {
        return false;
    }
    // Everything is set on the popup before it is shown: a refused popup is deleted by showPopup.
    const int kind = popup->getKind();
    const bool shown = popups->showPopup(std::move(popup), centred, forced, backdrop);
    if (shown) {
        lastOpenedKind_ = kind;
    }
    return shown;
}

bool HomeLayoutScreen::configNoticeApplies() const {
    const HomeMode* home = runningHomeMode();
    return home != nullptr && showNoticeIfConfig6Set(home->logic());
}

bool HomeLayoutScreen::openPagedPage(std::unique_ptr<TabPage> page) {
    PagedPopup* popup = createPagedPopup();
    if (popup == nullptr) {
        return false;
    }
    lastOpenedKind_ = popup->getKind();
    if (page != nullptr) {
        popup->push(std::move(page));
    }
    return true;
}

bool HomeLayoutScreen::addHomeCommand(int type, int32_t value) {
    HomeMode* home = runningHomeMode();
    if (home == nullptr) {
        return false;
    }
    std::unique_ptr<Command> command;
    if (type == 567) {
        auto notice = std::make_unique<SetProgressFlag28Command>();
        notice->setInt(0, value);
        command = std::move(notice);
    } else if (type == 549) {
        auto flag = std::make_unique<SetProgressFlag24Command>();
        flag->setBool(0, value != 0);
        command = std::move(flag);
    } else if (type == 544) {
        auto flag = std::make_unique<SetProgressFlag21Command>();
        flag->setBool(0, value != 0);
        command = std::move(flag);
    } else if (type == 556) {
        auto state = std::make_unique<SetProgressFlag25Command>();
        state->setInt(0, value);
        command = std::move(state);
    }
    return command != nullptr && home->addCommand(std::move(command));
}

bool HomeLayoutScreen::sendMessageOfType(int type) {
    MessageManager* messages = MessageManager::global();
    auto message = makeCatalogueMessage(type);
    return messages != nullptr && message != nullptr && messages->sendMessage(MessagePtr(message.release()));
}

void HomeLayoutScreen::onButtonPressed(Button& button) {
    ++presses_;
    lastOpenedKind_ = -1;
    if (pressesSampled_) {
        sendPressEvent(button);
    }
    bool refresh = true;
    bool closeMenu = true;
    if (isReadyLocked() && !worksWhileReady(button)) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localizedTextOr(kReadyLockedKey, "You are ready"));
        }
        return;
    }
    dispatch(button, refresh, closeMenu);
    if (refresh) {
        if (HomeMode* home = runningHomeMode()) {
            home->refreshHomeScreen(0, nullptr);
        } else {
            closeOverlays(); // what the home's refresh closes first
        }
    } else if (closeMenu && sideMenuOpen_) {
        toggleSideMenu(true, true);
    }
}

bool HomeLayoutScreen::dispatch(Button& button, bool& refresh, bool& closeMenu) {
    PopupManager* popups = PopupManager::findInstance();
    auto isOpen = [popups](int kind) { return popups != nullptr && popups->findPopupByType(kind) != nullptr; };
    // By member first.
    if (characters_ != nullptr && characters_->onViewButton(button)) { return true; }
    if (&button == memberButtons_[0]) {
        // The picker selects the character of the centre place.
        return showMadePopup(CharacterPickerPopup::create(1, 0, 0, nullptr), false, false);
    }
    if (&button == memberButtons_[1] || &button == memberButtons_[2] || &button == memberInfoButtons_[0] ||
        &button == memberInfoButtons_[1] || &button == memberInfoButtons_[2]) {
        return false; // the character views are not shown yet
    }
    if (panelSet_ != nullptr) {
        if (&button == panelSet_->getPanel(8009)) {
            const bool opened = openMemberPopup(*panelSet_);
            if (opened) {
                lastOpenedKind_ = PlayerCardsPopup::kKind;
            }
            panelSet_->close();
            return opened;
        }
        if (&button == panelSet_->getPanel(8000)) {
            // The target's profile page: a new paged popup (the page class is not made yet).
            const bool opened = panelSet_->target() != nullptr && openPagedPage();
            panelSet_->close();
            return opened;
        }
        if (&button == panelSet_->getPanel(8002)) {
            // The request to the target player: only while the player stands in the room held, if any.
            const bool sent = panelSet_->target() != nullptr && checkOwnMemberPresent() &&
                              sendPlayerAction(player_popup::kPlayerRequestType, *panelSet_->target());
            panelSet_->close();
            return sent;
        }
        if (&button == panelSet_->getPanel(8004)) {
            refresh = false;
            const bool sent = panelSet_->target() != nullptr && sendScreenPlayerMessage(2, *panelSet_->target());
            panelSet_->close();
            return sent;
        }
        if (&button == panelSet_->getPanel(8003)) {
            panelSet_->close();
            return false;
        }
    }
    if (toggle_ != nullptr && &button == static_cast<Button*>(toggle_)) {
        // Mode 2: the shared room's open flag; mode 1: the unshared room's option.
        const HomeUiContext* rooms = HomeUiContext::findInstance();
        if (toggleMode_ == 2) {
            return rooms != nullptr && sendMessage14374(*rooms);
        }
        return toggleMode_ == 1 && RoomPopup::toggleCOption();
    }
    if (const int slot = slotIndexOf(&button); slot >= 0) {
        return openPopup(104, false, false);
    }
    // By name, in the table's order.
    struct Row {
        HomeRole role;
        int kind;
        bool centred;
        bool backdrop;
        bool keepsRefresh;
        bool unlessOpen;
    };
    static constexpr Row kPopupRows[] = {
        {kHomePulsingButton, 25, true, true, true, false},
        {kHomeMapButton, 62, true, true, true, false},
        {kHomeTimedRewardButton, 128, false, false, true, false},
        {kHomeCounterButton2, 8, false, false, true, false},
        {kHomeButton5, 5, false, false, true, false},
        {kHomeCounterButton3, 6, false, false, true, true},
        {kHomeCharactersButton, 39, false, false, true, false},
        {kHomeButton47, 47, true, true, true, false},
        {kHomePlayerListButton, 37, false, false, true, false},
        {kHomeCounterButton1, 38, false, false, true, false},
        {kHomeButton38, 38, false, false, true, false},
        {kHomeRoomButton3, kRoomPopupKind, false, true, true, true},
        {kHomeEntrySwitchButton, 68, true, true, true, true},
        {kHomeCharacterChoiceButton, 75, false, true, false, false},
        {kHomeButton95, 95, false, false, false, false},
        {kHomeConnectionQualityButton, 89, false, true, true, false},
    };
    // The indexed popup opens at the context's largest entry number; from the entry button its page shows
    // the selected entry's kind.
    if (is(button, kHomeEntryIndexButton) || is(button, kHomeEntryButton)) {
        refresh = false;
        const HomeMode* home = runningHomeMode();
        const HomeContext* context = home != nullptr ? home->context() : nullptr;
        auto popup = std::make_unique<IndexedPopup>(context != nullptr ? context->getMaxEntryNumber() : -1);
        if (is(button, kHomeEntryButton)) {
            const ProfileEntry* entry = selectedEntry();
            popup->rebuildList(-1, entry != nullptr ? entry->getKind() : -1, -1);
        }
        return showMadePopup(std::move(popup), false, true);
    }
    if (is(button, kHomeEntryInfoButton)) {
        return openSelectedEntryMapInfo();
    }
    // The track popup opens on its summary while there is no track list or the list has a current entry,
    // else on its characters. (The list's two tests that open popups 153 and 152 first are not made yet.)
    if (is(button, kHomeTrackButton)) {
        const HomeMode* home = runningHomeMode();
        const HomeContext* context = home != nullptr ? home->context() : nullptr;
        const RowQueue* list = context != nullptr ? context->getRowQueue() : nullptr;
        const bool shown = openTrackPopup(list == nullptr || list->target() != nullptr ? 0 : 1);
        if (shown) {
            lastOpenedKind_ = track_popup::kKind;
        }
        return shown;
    }
    for (const Row& row : kPopupRows) {
        if (!is(button, row.role)) {
            continue;
        }
        refresh = row.keepsRefresh;
        return !(row.unlessOpen && isOpen(row.kind)) && openPopup(row.kind, row.centred, row.backdrop);
    }
    // The profile, season ranking and ranking pages open on a new paged popup (the ranking ones only when
    // the configuration notice does not apply). The profile and tabbed ranking page classes are not made
    // yet: for them the popup opens without a page and closes on its next frame.
    if (is(button, kHomeProfileButton)) {
        return openPagedPage();
    }
    if (is(button, kHomeSeasonRankingButton)) {
        return !configNoticeApplies() && openPagedPage(createSeasonRankingPage());
    }
    if (is(button, kHomeRankingButton)) {
        return !configNoticeApplies() && openPagedPage();
    }
    if (is(button, kHomeConnectionButton)) {
        return showMadePopup(createConnectionPopup(nullptr, String(), -1), false, true);
    }
    if (is(button, kHomePlayButton) || is(button, kHomeAltPlayButton)) {
        return onPlayPressed();
    }
    if (is(button, kHomeEntrySelectorButton)) {
        return openEntryListAt(-1);
    }
    if (is(button, kHomeEntryListButton)) {
        if (!openEntryList()) {
            refresh = false;
            closeMenu = false;
            return false;
        }
        return true;
    }
    if (is(button, kHomeGroupBanner)) {
        // Unlike the room buttons, the banner leaves an open room popup alone, on top or not.
        return !isOpen(kRoomPopupKind) && openPopup(kRoomPopupKind, false, true);
    }
    if (is(button, kHomeRoomButton) || is(button, kHomeGroupModeRoomButton)) {
        Popup* open = popups != nullptr ? popups->findPopupByType(kRoomPopupKind) : nullptr;
        if (open == nullptr) {
            return openPopup(kRoomPopupKind, false, true);
        }
        if (open != popups->getTopPopup()) {
            open->close();
            return openPopup(kRoomPopupKind, false, true, true);
        }
        return false;
    }
    if (is(button, kHomeRoomButton2)) {
        if (isOpen(kRoomPopupKind) || !openPopup(kRoomPopupKind, false, true)) {
            return false;
        }
        if (MovieClip* face = button.clip()) {
            face->gotoAndStopAtLabel(kRoomButton2TakenLabel);
        }
        button.setInteractive(false);
        return true;
    }
    if (is(button, kHomeSideMenuButton)) {
        refresh = false;
        closeMenu = false;
        toggleSideMenu(false, false);
        return true;
    }
    if (is(button, kHomeSocialTeamButton)) {
        refresh = false;
        return !isOpen(kSocialPanelKind) && openPopup(kSocialPanelKind, false, false);
    }
    if (is(button, kHomeSocialGroupButton)) {
        const bool opened = openPopup(65, false, false);
        refresh = opened;
        return opened;
    }
    if (is(button, kHomeGroupActionButton)) {
        const HomeMode* home = runningHomeMode();
        if (home == nullptr || homeConfigValue(&home->logic(), kGroupFlowConfigId) == 1) {
            return false;
        }
        return addHomeCommand(549, 1);
    }
    if (is(button, kHomeMessageButton)) {
        return sendMessageOfType(14353);
    }
    if (is(button, kHomeRoomActionButton)) {
        return pressRoomAction();
    }
    if (is(button, kHomeWebPageButton)) {
        const HomeMode* home = runningHomeMode();
        return isWebPageOffered(currentHomeModel(), home != nullptr ? &home->logic() : nullptr) &&
               !isOpen(kWebPagePopupKind) &&
               openPopup(kWebPagePopupKind, false, false);
    }
    if (is(button, kHomeAccountButton) || is(button, kHomeAccountSwitchButton)) {
        QLIDManager* account = getQLIDManager();
        const bool switching = is(button, kHomeAccountSwitchButton);
        if (account == nullptr || !isAccountButtonOffered() || configNoticeApplies() ||
            (switching && !isAccountSwitchOffered(account))) {
            return false;
        }
        if (!switching) {
            if (sideMenuOpen_) {
                toggleSideMenu(true, true);
            }
            if (popups != nullptr) {
                popups->closeAll();
            }
        }
        account->openWindow(String(switching ? kAccountSwitchView : ""));
        return true;
    }
    if (is(button, kHomeLevelButton) || is(button, kHomeInfoTextButton)) {
        // A text bubble under the button (the level's text by what the model says of the level track).
        refresh = false;
        String text;
        if (is(button, kHomeInfoTextButton)) {
            text = localizedTextOr(kInfoTextKey, "Info");
        } else {
            const HomeModel* model = currentHomeModel();
            const char* key = model != nullptr && model->getValueOrDefault(31) == 1   ? kLevelText31Key
                              : model != nullptr && model->getValueOrDefault(14) == 1 ? kLevelText14Key
                                                                                      : kLevelTextKey;
            text = localizedTextOr(key, "Level");
        }
        return showTextPopupUntitled(text, &button, kInfoBubbleAlign, kInfoBubbleId, 0, false, false, 0.0f) != nullptr;
    }
    return false;
}

bool HomeLayoutScreen::onPlayPressed() {
    const HomeMode* home = runningHomeMode();
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    const ProfileEntry* entry = selectedEntry();
    const HomeModel* model = currentHomeModel();
    // The characters on the places of the team: one the model blocks (its row's value is 1) or one standing
    // on two places refuses the start.
    std::vector<const GameData*> team;
    if (characters_ != nullptr) {
        const std::vector<const GameData*>& chosen = characters_->selectedCharacters();
        team.assign(chosen.begin(), chosen.begin() + std::min<std::ptrdiff_t>(teamSize(), std::ssize(chosen)));
    }
    bool blocked = false;
    bool duplicate = false;
    for (size_t i = 0; i < team.size(); ++i) {
        if (team[i] == nullptr) {
            continue;
        }
        blocked = blocked || (model != nullptr && model->getValueForRow(team[i]) == 1);
        duplicate = duplicate || std::find(team.begin(), team.begin() + static_cast<std::ptrdiff_t>(i), team[i]) !=
                                     team.begin() + static_cast<std::ptrdiff_t>(i);
    }
    // A player still in the first steps plays the selected entry on the device at once.
    if (stage() <= 1 && entry != nullptr) {
        BattleStartRequest start;
        start.entry = entry;
        start.row = entry->getRow();
        start.startMode = kLocalStartMode;
        start.localValueA = 1;
        startBattle(start);
        const MessageManager* messages = MessageManager::global();
        return messages != nullptr && messages->hasPendingLocalStart();
    }
    if (duplicate || blocked) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(duplicate ? localizedTextOr(kPlayDuplicateKey, "A character stands on two places")
                                               : localizedTextOr(kPlayBlockedKey, "A character of the team is blocked"));
        }
        return false;
    }
    if (room == nullptr) {
        // Outside a room: the battle of the selected entry (start mode 1), else a matched one (4), with the
        // first selected character and the others after it.
        std::erase(team, nullptr);
        BattleStartRequest start;
        start.entry = entry;
        start.row = entry != nullptr ? entry->getRow() : nullptr;
        start.startMode = entry != nullptr ? 1 : 4;
        if (!team.empty()) {
            start.firstCharacter = team.front();
            start.otherCharacters.assign(team.begin() + 1, team.end());
        }
        startBattle(start);
        return lastRequestSent_ != 0;
    }
    // In a room the player alone, or one a side outside mode 14, toggles the ready flag of its member.
    PopupManager* popups = PopupManager::findInstance();
    if ((room->modeId() != 14 && teamSize() < 2) || room->members.size() == 1) {
        const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(room, home->playerId()) : nullptr;
        if (own == nullptr) {
            return false;
        }
        if (!own->isReady && home != nullptr && home->hasPendingStart()) {
            return false;
        }
        // The start checks: the room's entry (its mode, its members' sides, its closed places as the
        // selection) must still have open places; a ready member takes its flag back (0), any other asks
        // to start (1) unless the server blocked starts.
        const StartEntry start = startEntryForRoom(room, room->modeValue, &room->closedSlots);
        return requestStart(&start, own->isReady) == StartRequestResult::kSent;
    }
    if (popups != nullptr) {
        const bool pairs = isDuoMode(room->modeId()) || room->modeId() == 20;
        popups->showFloatingText(pairs ? localizedTextOr(kPlayPairRoomKey, "The room starts when its pairs are ready")
                                       : localizedTextOr(kPlayTeamRoomKey, "The room starts when its teams are ready"));
    }
    return false;
}

bool HomeLayoutScreen::pressRoomAction() {
    HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    const ProfileEntry* entry = selectedEntry();
    if (room == nullptr) {
        // A room for the selected entry; the server picks one for entries that make no room of their own.
        const int32_t kind = entry != nullptr ? entry->getKind() : -1;
        const int32_t id = entry != nullptr ? entry->getId() : -1;
        const bool none = entry == nullptr || kind == 7 || kind == 8 || kind == 10 || kind == 18 || kind == 29 ||
                          id == 12 || id == 13;
        return rooms != nullptr && rooms->requestRoomCreation(none ? -1 : id, none ? -1 : kind);
    }
    if (room->members.size() != 1) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingTextCentred(localizedTextOr(kRoomActionCrowdedKey, "Not while others are in the room"));
        }
        return false;
    }
    MessageManager* messages = MessageManager::global();
    if (room->settings != nullptr) {
        // The room's settings, named by their identity.
        auto request = makeCatalogueMessage(12110);
        if (request == nullptr || messages == nullptr) {
            return false;
        }
        request->fields().setId("playerId", room->settings->id);
        return messages->sendMessage(MessagePtr(request.release()));
    }
    if (room->modeRow != nullptr) {
        return sendCatalogueMessage(messages, 14363, [room](FieldRecord& fields) {
            fields.setNumber("row", room->modeRow->getGlobalId());
        });
    }
    return false;
}

bool HomeLayoutScreen::checkOwnMemberPresent() const {
    const HomeMode* home = runningHomeMode();
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    if (room == nullptr || (home != nullptr && findOwnRoomMember(room, home->playerId()) != nullptr)) {
        return true;
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(localizedTextOr(kOwnMemberMissingKey, "You are not in the room yet"));
    }
    return false;
}

bool HomeLayoutScreen::openEntryList() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || popups->findPopupByType(kEntryListKind) != nullptr) {
        return false;
    }
    const HomeMode* home = runningHomeMode();
    const HomeModel* model = currentHomeModel();
    const HomeContext* context = home != nullptr ? home->logic().getHomeContext() : nullptr;
    const HomeSettings* progress = context != nullptr ? context->getLinkedContext() : nullptr;
    const int32_t value = progress != nullptr ? progress->headValues[HomeSettings::kScoreTotal] : 0;
    const int32_t needed = model != nullptr ? model->getValueOrDefault(kEntryListProgressId)
                                            : HomeModel::defaultValue(kEntryListProgressId);
    const bool listOpen = (model != nullptr ? model->getValueOrDefault(kEntryListSwitchId)
                                            : HomeModel::defaultValue(kEntryListSwitchId)) == 1;
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(room, home->playerId()) : nullptr;
    const bool ready = own != nullptr && own->isReady;
    const bool leads = own != nullptr && own->isLeader;
    // The room's state is its kind: only a room still gathering (state 0) lets the list open.
    const int32_t roomState = room != nullptr ? room->kind : 0;
    const bool crowded = room != nullptr && (room->members.size() > 1 || !room->invites.empty());
    if (!listOpen || value < needed || crowded || roomState != 0 || ready) {
        String text;
        if (value < needed) {
            text = localizedTextOr(kEntryListProgressKey, "Reach {0} to open the list")
                       .replace(String("{0}"), formatNumber(needed, true));
        } else if (roomState == 1) {
            text = leads ? localizedTextOr(kEntryListLeaderKey, "Your room is starting")
                         : localizedTextOr(kEntryListMemberKey, "Your room's leader picks the entry");
        } else if (roomState == 0 && crowded) {
            text = localizedTextOr(kEntryListRoomKey, "Not while others are in the room");
        } else if (ready) {
            text = localizedTextOr(kEntryListReadyKey, "You are ready");
        } else {
            text = localizedTextOr(kEntryListClosedKey, "The list is closed");
        }
        popups->showFloatingText(text);
        return false;
    }
    if (home == nullptr || home->player() == nullptr) {
        return false;
    }
    // The room's own list: its row and settings, the plain source, whether a room exists and its leader flag.
    if (!showMadePopup(EntryBrowserPopup::create(room != nullptr ? room->modeRow : nullptr, nullptr,
                                                 room != nullptr ? room->settings.get() : nullptr, 1, room != nullptr,
                                                 leads, 2),
                       false, false)) {
        return false;
    }
    fade_ = 0.0f;
    return true;
}

bool HomeLayoutScreen::openEntryListAt(int mode) {
    HomeMode* home = runningHomeMode();
    if (home != nullptr) {
        home->refreshHomeScreen(0, nullptr);
    }
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    const ProfileEntry* entry = selectedEntry();
    std::unique_ptr<EntryBrowserPopup> list;
    if (room != nullptr) {
        const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(room, home->playerId()) : nullptr;
        if (own != nullptr && own->isReady) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingTextCentred(localizedTextOr(kEntryListReadyKey, "You are ready"));
            }
            return false;
        }
        // The room's row only while no entry is chosen; the entry's own list with one.
        list = EntryBrowserPopup::create(entry == nullptr ? room->modeRow : nullptr, entry, room->settings.get(),
                                         entry != nullptr ? 2 : 1, true, own != nullptr && own->isLeader, mode);
    } else {
        list = EntryBrowserPopup::create(nullptr, entry, nullptr, 2, false, false, mode);
    }
    if (!showMadePopup(std::move(list), false, false)) {
        return false;
    }
    fade_ = 0.0f;
    return true;
}

void HomeLayoutScreen::markRoomSettingsPending() {
    if (roomView_ != nullptr) {
        roomView_->setSettingsPending(true);
    }
}

void HomeLayoutScreen::refreshProgressPreview() {
    if (preview_ != nullptr) {
        preview_->refresh(true);
    }
}

bool HomeLayoutScreen::hasOpenSubPanel() const { return sideMenuOpen_ || (panelSet_ != nullptr && panelSet_->isOpen()); }

void HomeLayoutScreen::placeSideBar(bool altStart) {
    float x = altStart ? sideAltStartX_ : sideStartX_;
    for (const SideBarEntry* entry : sortedSideBar_) {
        if (!entry->place->isVisible()) {
            continue; // a hidden entry takes no place
        }
        entry->place->setPosition(x, entry->place->getY());
        x += sideStep_;
    }
}

void HomeLayoutScreen::updateFade(float dt) {
    PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    const int topKind = top != nullptr ? top->getKind() : -1;
    const float step = dt > 0.0f ? kFadeRate * dt : 0.0f;
    if (top == nullptr || topKind == 62 || topKind == 67 || topKind == 68) {
        liftCornerClip(false);
        fade_ = 1.0f;
        return;
    }
    // Covered: a popup of kind 62, 67 or 68 or the entry list is open, or the top popup blocks.
    const Popup* entryList = popups->findPopupByType(kEntryListKind);
    const bool covered = entryList != nullptr || top->isModal() || popups->findPopupByType(62) != nullptr ||
                         popups->findPopupByType(67) != nullptr || popups->findPopupByType(68) != nullptr;
    bool fadeOut = covered;
    if (entryList != nullptr && entryList == top) {
        liftCornerClip(true);
        fadeOut = covered && popups->getFlyingCount(2) == 0;
    } else if (entryList != nullptr) {
        fade_ = 0.0f;
        liftCornerClip(false);
        fadeOut = true;
    }
    fade_ = std::clamp(fadeOut ? fade_ - step : fade_ + step, 0.0f, 1.0f);
}

void HomeLayoutScreen::dropFlightsUnderTopPopup() {
    PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    if (top == nullptr || top->isClosing() || top->isFinished()) {
        return;
    }
    // The rewards flying to the home's counters stop under a popup; the entry list keeps its own. A popup
    // other than the one that holds the hints ends the pause between the pending flights.
    if (!hintsHeld()) {
        flightDelay_ = -1.0f;
    }
    popups->removeFlyingItems(4);
    popups->removeFlyingItems(3);
    if (top->getKind() != kEntryListKind) {
        popups->removeFlyingItems(2);
    }
}

const ProfileEntry* HomeLayoutScreen::selectedEntry() const {
    return selectedEntry_ != nullptr ? selectedEntry_->entry() : nullptr;
}

const GameData* HomeLayoutScreen::selectedEntryRow() const {
    return selectedEntry_ != nullptr ? selectedEntry_->selectedRow() : nullptr;
}

int HomeLayoutScreen::teamSize() const { return selectedEntry_ != nullptr ? selectedEntry_->teamSize() : 1; }

void HomeLayoutScreen::refreshSelectedEntry() {
    if (selectedEntry_ != nullptr) {
        selectedEntry_->refresh();
    }
    refreshTeam(false);
}

void HomeLayoutScreen::refreshTeam(bool immediate) {
    ++hookCalls_[static_cast<size_t>(kTeamHook)];
    if (characters_ != nullptr) {
        characters_->refreshTeam(immediate);
    }
    refreshCharacterCard(); // the first character's card (also the screen's first showing of it)
    refreshRoomDependentButtons();
}

void HomeLayoutScreen::refreshAll() {
    HomeScreen::refreshAll();
    computeHintStep();
    refreshSelectedEntry(); // the team with it
}

void HomeLayoutScreen::update(float dt) {
    ++updates;
    showNextModelPopup(); // the home's pending model entries, one walk a frame
    mapRetryCooldown_ -= dt;
    if (selectedMapEntryId() >= 0) {
        retryMapPreview();
    }
    checkMapEntry(); // the map badge follows the map button's show (updateSelectedEntry)
    syncTimedRewardState();
    computeHintStep();
    stepHighlight(dt);
    // The entries the model turned off fall back to entry 1; the widgets that follow the entry.
    updateSelectedEntry();
    if (characters_ != nullptr) { characters_->watchMessageLog(); }
    const ProfileEntry* entry = selectedEntry();
    const int32_t entryId = entry != nullptr ? entry->getId() : -1;
    updateScreenShown();
    const bool locked = isReadyLocked();
    if (locked != lastLocked_) {
        applyReadyLock(locked);
    }
    flySecondPendingAmount();
    updateRoomView(dt);
    flushDeferredDeletes();
    refreshLevelBar(levelClip());
    if (characters_ != nullptr) {
        characters_->update(dt);
    }
    updateGroupBanner(dt);
    if (preview_ != nullptr) {
        preview_->update(dt);
    }
    if (nameBadge_ != nullptr) {
        nameBadge_->refreshCount();
    }
    const TopAnswers answers = topPopupAnswers();
    updateStageButtons(answers, locked, entryId);
    updateToggleMode(dt, entryId);
    refreshAccountButtons(false);
    refreshRoomCode();
    if (messageButton_ != nullptr) {
        messageButton_->setVisible(canShowSideMenu());
    }
    applyDeveloperButton();
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    placeSideBar(top != nullptr && top->homeUsesAltSideStart());
    updateConnectionQuality();
    dropFlightsUnderTopPopup();
    if (!hintsHeld()) {
        startPendingRewardFlight(dt);
    }
    flyPendingReward();
    updateFade(dt);
    if (fading_ != nullptr) {
        fading_->setValue(fade_);
        fading_->update(dt);
    }
    if (panelSet_ != nullptr) {
        panelSet_->refreshTargetButton();
        panelSet_->updateTransition(dt);
    }
    refreshEntryListButton();
    updateHalfSecondTimers(dt, locked);
    updateHintPointer(hintsHeld(), dt);
    refreshTimedRewardTimer();
    watchTrackInputs();
    computePlayHint();
    // The notices asked for before this home: once, unless configuration value 28 marks them asked for.
    if (noticeRequested_) {
        noticeRequested_ = false;
        const HomeMode* home = runningHomeMode();
        const int32_t value = openNoticeValue(homeConfigValue(home != nullptr ? &home->logic() : nullptr, kNoticeConfigId));
        if (value >= 0) {
            addHomeCommand(567, value);
        }
    }
}

} // namespace ql
