#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "home/HomeCommands.h"
#include "home/HomeScreenModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "render/BatchRenderer.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/RoomPopup.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/ConnectionPopup.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/Stage.h"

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
constexpr const char kBannerIdleLabel[] = "idle";
// The panels of the home's context menu, in the order added.
constexpr int kHomePanels[] = {8004, 8000, 8009, 8003, 8002};

// The three character places and their member children: centre, left, right.
constexpr HomeRole kPlaces[3] = {kHomeCentrePlace, kHomeLeftPlace, kHomeRightPlace};

MovieClip* childClipOf(MovieClip* clip, const char* name) {
    return clip != nullptr ? clip->findMovieClipByString(String(name)) : nullptr;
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
    createLayoutButtons();
    // The layout's marked children are game buttons.
    if (Button* play = findRoleButton(kHomePlayButton)) {
        static_cast<GameButton*>(play)->setLabel(localizedTextOr(kPlayTextKey, "Play"));
    }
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
            if (MovieClip* face = banner->clip()) {
                face->gotoAndStopAtLabel(kBannerIdleLabel);
            }
        }
    }
    createSideBar();
    createMembers();
    for (int i = 0; i < 3; ++i) {
        MovieClip* slot = findPartChild(homeName(kHomeSlot1 + i));
        slotButtons_[static_cast<size_t>(i)] = findButtonIn(homeName(kHomeSlotButton), slot);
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
    for (HomeRole text : {kHomeRoomCodeLabel, kHomeRoomCodeText}) {
        if (DisplayObject* field = part(kHomeRoomCodePart) != nullptr ? part(kHomeRoomCodePart)->getChildByName(homeName(text)) : nullptr) {
            field->setVisible(false);
        }
    }
    panelSet_ = std::make_unique<HomePanelSet>(this, clip);
    for (int id : kHomePanels) {
        panelSet_->addPanel(id);
    }
    reportMissingChildren();
}

MovieClip* HomeLayoutScreen::holderOf(const ScreenChildName& child) const {
    if (child.parent < 0) {
        return part(child.part);
    }
    const ScreenChildName* parent = homeLayoutNames().find(child.parent);
    return parent != nullptr ? childClipOf(holderOf(*parent), parent->name) : nullptr;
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

HomeLayoutScreen::~HomeLayoutScreen() {
    flushDeferredDeletes();
    panelSet_.reset();
    liftCornerClip(false);
    liftHomeBar(false);
    // Back in their places: gone before the parts they stand in.
    cornerOwned_.reset();
    homeBarOwned_.reset();
    // The buttons belong to the clips of the layout parts: listed only, never deleted here.
    buttonList_.clear();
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
    const String wanted(name);
    for (Button* button : buttonList_) {
        if (button->getName() == wanted) {
            return button;
        }
    }
    return nullptr;
}

Button* HomeLayoutScreen::findButtonIn(const char* name, const MovieClip* clip) const {
    const String wanted(name);
    for (Button* button : buttonList_) {
        if (button->getName() == wanted && button->getParent() == clip) {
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
    sideBar_.push_back(entry);
    return true;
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
    if (sideStep_ == 0.0f) {
        sideStep_ = placeX(2) - placeX(1);
    }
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

void HomeLayoutScreen::deferDelete(std::unique_ptr<DisplayObject> object) {
    if (object == nullptr) {
        return;
    }
    if (Sprite* parent = object->getParent()) {
        parent->removeChild(object.get());
    }
    object->setVisible(false);
    deferred_.push_back(std::move(object));
}

void HomeLayoutScreen::flushDeferredDeletes() { deferred_.clear(); }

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
        cornerX_ = corner_->getX();
        cornerY_ = corner_->getY();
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
    part(kHomeCornerPart)->addChildAt(corner_, cornerIndex_);
    corner_->setPosition(cornerX_, cornerY_);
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

bool HomeLayoutScreen::onTouchBegin(const TouchEvent& event) {
    // A touch on the home closes the open context menus first.
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, nullptr);
    } else {
        closeOverlays();
    }
    return HomeScreen::onTouchBegin(event);
}

bool HomeLayoutScreen::isReadyLocked() const {
    // The room's members do not carry their ready flag yet: no lock.
    return false;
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
    if (type == 549) {
        auto flag = std::make_unique<SetProgressFlag24Command>();
        flag->setBool(0, value != 0);
        command = std::move(flag);
    } else if (type == 544) {
        auto flag = std::make_unique<SetProgressFlag21Command>();
        flag->setBool(0, value != 0);
        command = std::move(flag);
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
    bool refresh = true;
    bool closeMenu = true;
    if (isReadyLocked() && !worksWhileReady(button)) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localizedTextOr("home.ready_locked", "You are ready"));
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
    if (&button == memberButtons_[0]) {
        return openPopup(39, false, false);
    }
    if (&button == memberButtons_[1] || &button == memberButtons_[2] || &button == memberInfoButtons_[0] ||
        &button == memberInfoButtons_[1] || &button == memberInfoButtons_[2]) {
        return false; // the character views are not shown yet
    }
    if (panelSet_ != nullptr) {
        if (&button == panelSet_->getPanel(8009)) {
            const bool opened = panelSet_->target() != nullptr && openPopup(63, false, false);
            panelSet_->close();
            return opened;
        }
        if (&button == panelSet_->getPanel(8000)) {
            // The target's profile page: a new paged popup (the page class is not made yet).
            const bool opened = panelSet_->target() != nullptr && openPagedPage();
            panelSet_->close();
            return opened;
        }
        if (&button == panelSet_->getPanel(8004) ||
            &button == panelSet_->getPanel(8002) || &button == panelSet_->getPanel(8003)) {
            refresh = &button != panelSet_->getPanel(8004);
            panelSet_->close();
            return false;
        }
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
        {kHomeEntryIndexButton, 75, false, true, false, false},
        {kHomeTimedRewardButton, 128, false, false, true, false},
        {kHomeTrackButton, 142, false, false, true, false},
        {kHomeCounterButton2, 8, false, false, true, false},
        {kHomeButton5, 5, false, false, true, false},
        {kHomeCounterButton3, 6, false, false, true, true},
        {kHomeCharactersButton, 39, false, false, true, false},
        {kHomeEntryInfoButton, 41, true, true, true, false},
        {kHomeButton47, 47, true, true, true, false},
        {kHomePlayerListButton, 37, false, false, true, false},
        {kHomeCounterButton1, 38, false, false, true, false},
        {kHomeButton38, 38, false, false, true, false},
        {kHomeRoomButton3, kRoomPopupKind, false, true, true, true},
        {kHomeEntrySwitchButton, 68, true, true, true, true},
        {kHomeEntryButton, 75, false, true, false, false},
        {kHomeCharacterChoiceButton, 75, false, true, false, false},
        {kHomeButton95, 95, false, false, false, false},
        {kHomeConnectionQualityButton, 89, false, true, true, false},
    };
    for (const Row& row : kPopupRows) {
        if (!is(button, row.role)) {
            continue;
        }
        refresh = row.keepsRefresh;
        return !(row.unlessOpen && isOpen(row.kind)) && openPopup(row.kind, row.centred, row.backdrop);
    }
    // The profile, season ranking and ranking pages open on a new paged popup (the ranking ones only when
    // the configuration notice does not apply). Their page classes are not made yet, so the popup opens
    // without a page and closes on its next frame.
    if (is(button, kHomeProfileButton)) {
        return openPagedPage();
    }
    if (is(button, kHomeSeasonRankingButton) || is(button, kHomeRankingButton)) {
        return !configNoticeApplies() && openPagedPage();
    }
    if (is(button, kHomeConnectionButton)) {
        return showMadePopup(createConnectionPopup(nullptr, String(), -1), false, true);
    }
    if (is(button, kHomePlayButton) || is(button, kHomeAltPlayButton)) {
        return false; // the battle start belongs to the home's start requests
    }
    if (is(button, kHomeEntrySelectorButton)) {
        return !isOpen(kEntryListKind) && openPopup(kEntryListKind, false, false);
    }
    if (is(button, kHomeEntryListButton)) {
        if (isOpen(kEntryListKind) || !openPopup(kEntryListKind, false, false)) {
            refresh = false;
            closeMenu = false;
            return false;
        }
        fade_ = 0.0f;
        return true;
    }
    if (is(button, kHomeRoomButton) || is(button, kHomeGroupModeRoomButton) || is(button, kHomeGroupBanner)) {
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
        return addHomeCommand(549, 1);
    }
    if (is(button, kHomeMessageButton)) {
        return sendMessageOfType(14353);
    }
    if (is(button, kHomeLevelButton) || is(button, kHomeInfoTextButton)) {
        refresh = false;
        return false;
    }
    return false;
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
    const Popup* entryList = popups->findPopupByType(kEntryListKind);
    bool fadeOut = true;
    if (entryList != nullptr && entryList == top) {
        liftCornerClip(true);
        fadeOut = popups->getFlyingCount(2) == 0;
    } else if (entryList != nullptr) {
        fade_ = 0.0f;
        liftCornerClip(false);
    }
    fade_ = std::clamp(fadeOut ? fade_ - step : fade_ + step, 0.0f, 1.0f);
}

void HomeLayoutScreen::dropFlightsUnderTopPopup() {
    PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    if (top == nullptr || top->isClosing() || top->isFinished()) {
        return;
    }
    // The rewards flying to the home's counters stop under a popup; the entry list keeps its own.
    popups->removeFlyingItems(4);
    popups->removeFlyingItems(3);
    if (top->getKind() != kEntryListKind) {
        popups->removeFlyingItems(2);
    }
}

void HomeLayoutScreen::update(float dt) {
    ++updates;
    stepHighlight(dt);
    flushDeferredDeletes();
    dropFlightsUnderTopPopup();
    updateFade(dt);
    placeSideBar(false);
    if (panelSet_ != nullptr) {
        panelSet_->refreshTargetButton();
        panelSet_->updateTransition(dt);
    }
    updateRoomView(dt);
}

} // namespace ql
