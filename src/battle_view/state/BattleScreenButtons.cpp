// The battle screen's button actions: each button carries a tag, and a press changes the screen (layout
// editing, the emote panel), queues a battle input, sends a message to the game server or leaves the
// battle.

#include <algorithm>

#include "battle_view/state/BattleControls.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/LocalizedText.h"
#include "net/ClientEvent.h"
#include "app/ClientEventSenders.h"
#include "app/QLIDManager.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "render/ScreenMetrics.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "app/HomeUiContext.h"
#include "app/ListUpdateState.h"
#include "app/QLIDManager.h"
#include "battle_view/hud/BattleHud.h"
#include "core/TextUtilities.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr int32_t kScreenButtonsLeaveOnline = 14117;
constexpr int32_t kScreenButtonsExitInput = 4;
constexpr int32_t kScreenButtonsSeekInput = 2;
constexpr int32_t kScreenButtonsEditInput = 11;
// How far before its end a replay can be sought, and where it starts per game mode.
constexpr int32_t kScreenButtonsSeekEndMargin = 100;
constexpr int32_t kScreenButtonsSurvivorInput = 12;
constexpr const char* kScreenButtonsSurvivorSetting = "SURVIVOR_EXTRA_SECONDS";
constexpr const char* kScreenButtonsAccountView = "account";
constexpr const char* kScreenButtonsAccountEvent = "battle_account_button";

bool screenButtonsSend(int32_t type) {
    if (MessageManager::global() == nullptr || findCatalogueShape(type) == nullptr) {
        return false;
    }
    sendCatalogueMessage(type); // handed over is what counts, not whether the connection takes it now
    return true;
}

} // namespace

bool BattleScreen::listWatchHidesButtons() {
    const ListUpdateState& watch = ListUpdateState::instance();
    return watch.active && watch.mode == 3;
}

BattleScreen::ScreenButton* BattleScreen::screenButton(int32_t tag) {
    for (ScreenButton& button : taggedParts) {
        if (button.tag == tag) {
            return &button;
        }
    }
    return nullptr;
}

Sprite* BattleScreen::makeScreenButton(int32_t tag, MovieClip* clip, float x, float y, bool keepClipX) {
    MovieClip* part = clip != nullptr ? dynamic_cast<MovieClip*>(clip->getParent()) : nullptr;
    std::unique_ptr<DisplayObject> taken = part != nullptr ? part->removeChildInstance(clip) : nullptr;
    if (taken == nullptr) {
        return nullptr;
    }
    if (!keepClipX) {
        taken->setX(0.0f);
    }
    Sprite* button = keepAsButton(tag, std::move(taken), x, y);
    layer.addChild(button);
    return button;
}

Sprite* BattleScreen::keepAsButton(int32_t tag, std::unique_ptr<DisplayObject> clip, float x, float y) {
    ScreenButton button;
    button.tag = tag;
    button.sprite = std::make_unique<Sprite>();
    button.sprite->setPosition(x, y);
    button.sprite->addChild(clip.get());
    button.clip = std::move(clip);
    taggedParts.push_back(std::move(button));
    return taggedParts.back().sprite.get();
}

void BattleScreen::buildBottomButtons() {
    const ClientBattleState* state = manager_.state();
    if (state == nullptr || !layoutBuilt()) {
        return;
    }
    const bool watching = isSpectating(*state);
    const bool editable = isEditableTrainingBattle();
    const float u = usableWidth, v = usableHeight;
    // A clip of the layout becomes a button: it leaves its part's timeline for a sprite of the screen.
    auto make = [this](int32_t tag, MovieClip* clip, float x, float y) { return makeScreenButton(tag, clip, x, y); };
    MovieClip* a = findAnchoredClip(String("edit_layout_button"));
    MovieClip* b = findAnchoredClip(String("exit_button"));
    // Widths of what the clips draw, hidden or not.
    auto widthOf = [](MovieClip* clip) {
        const bool shown = clip->isVisible();
        clip->setVisible(true);
        const float width = clip->getWidth();
        clip->setVisible(shown);
        return width;
    };
    if (a != nullptr && b != nullptr) {
        const float wa = widthOf(a), wb = widthOf(b);
        const float d = (b->getX() - a->getX()) + (wa + wb) * 0.5f;
        a->setTextFieldText("label", battleHudText("TID_HUD_EDIT_LAYOUT_BUTTON"));
        // While a list watch runs, the label counts the battles it joined.
        const ListUpdateState& watch = ListUpdateState::instance();
        exitLabelText = watch.active ? battleHudText("TID_HUD_EXIT_WATCH_BUTTON").replace("<N>", String::valueOf(watch.joinsSent))
                                     : battleHudText("TID_HUD_EXIT_BUTTON");
        b->setTextFieldText("label", exitLabelText);
        if (Sprite* edit = make(kEditLayoutButton, a, (u - d + wa) * 0.5f, v - 16.0f)) {
            edit->setVisible(editable);
        }
        const float exitX = editable ? (d + u - wb) * 0.5f : watching ? 65.0f : u * 0.5f;
        // A watcher may always leave; a player when the battle state lets it (the frame then keeps it
        // hidden until leaving is allowed, updateTopButtons).
        exitButtonVisible = watching || exitButtonAllowed(*state) || state->leaveAllowed;
        if (Sprite* exit = make(kExitButton, b, exitX, v - 16.0f)) {
            exit->setVisible(exitButtonVisible);
        }
    }
    if (spectateNameLabel != nullptr) {
        const float width = widthOf(spectateNameLabel);
        nextPlayerButton = make(kNextWatchedButton, spectateNameLabel, u - width + 10.0f, v - 16.0f);
        if (nextPlayerButton != nullptr) {
            spectateNameLabel->setY(0.0f);
            nextPlayerButton->setVisible(watching && !listWatchHidesButtons());
        }
        // A watcher sees whom it watches from the first frame on.
        if (spectatingTest(*state)) {
            showSpectatedName();
        }
    }
}

void BattleScreen::buildAccountButton() {
    accountPanel = findAnchoredClip(String("account_panel"));
    if (accountPanel == nullptr) {
        return;
    }
    const ClientBattleState* state = manager_.state();
    QLIDManager* account = getQLIDManager();
    const bool shown = state != nullptr && state->battleType == 5 && account != nullptr && account->isWindowAllowed();
    accountPanel->setTextFieldText("text", battleHudText("TID_HUD_ACCOUNT_TEXT"));
    if (MovieClip* clip = accountPanel->findMovieClip("account_button")) {
        clip->setTextFieldText("label", battleHudText("TID_HUD_ACCOUNT_BUTTON"));
        // The button stands where the clip stood in the layer.
        float x = clip->getX(), y = clip->getY();
        for (const DisplayObject* up = clip->getParent(); up != nullptr && up != &layer; up = up->getParent()) {
            x += up->getX();
            y += up->getY();
        }
        accountButton = makeScreenButton(kAccountButton, clip, x, y);
        if (accountButton != nullptr) {
            taggedParts.back().clip->setY(0.0f);
            accountButton->setVisible(shown);
        }
    }
    accountPanel->setVisible(shown);
}

void BattleScreen::updateBottomButtons() {
    const bool hidden = listWatchHidesButtons();
    for (ScreenButton& button : taggedParts) {
        bool shown = button.sprite->isVisible();
        switch (button.tag) {
        case kExitButton: shown = exitButtonVisible && !hidden; break;
        case kEditLayoutButton: shown = editButtonVisible; break;
        case kNextWatchedButton: shown = nextPlayerButtonVisible && !hidden; break;
        case kAccountButton: shown = accountPanel != nullptr && accountPanel->isVisible(); break;
        case kMirrorButton:
        case kResetLayoutButton:
        case kFinishEditingButton: shown = layoutEditing_; break;
        default: break;
        }
        button.sprite->setVisible(shown);
    }
}

String BattleScreen::describeBottomButtons() const {
    if (taggedParts.empty()) {
        return String("none");
    }
    String line;
    for (const ScreenButton& button : taggedParts) {
        if (button.tag == kLeftTeamPanel || button.tag == kRightTeamPanel) {
            continue; // the side panels (describeSidePanels)
        }
        const char* name = button.tag == kExitButton         ? "exit"
                           : button.tag == kEditLayoutButton ? "edit layout"
                           : button.tag == kNextWatchedButton ? "next player"
                           : button.tag == kAccountButton ? "account"
                           : button.tag == kMirrorButton ? "mirror"
                           : button.tag == kResetLayoutButton ? "reset layout"
                           : button.tag == kFinishEditingButton ? "done editing"
                                                              : "button";
        line += String::format("%s%s at %.0f,%.0f %s", line.isEmpty() ? "" : ", ", name, button.sprite->getX(),
                               button.sprite->getY(), button.sprite->isVisible() ? "shown" : "hidden");
    }
    return line;
}

String BattleScreen::describeSidePanels() const {
    String line;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t tag = side == 0 ? kLeftTeamPanel : kRightTeamPanel;
        const ScreenButton* held = nullptr;
        for (const ScreenButton& button : taggedParts) {
            held = button.tag == tag ? &button : held;
        }
        line += String(side == 0 ? "left " : ", right ");
        if (held == nullptr || held->clip == nullptr) {
            line += String("none");
            continue;
        }
        // Where the panel's origin lands: the button's place plus the panel's own x.
        line += String::format("%s at %.0f,%.0f %s", sidePanelNames[side].c_str(),
                               held->sprite->getX() + held->clip->getX(), held->sprite->getY(),
                               held->clip->isVisible() ? "shown" : "hidden");
    }
    return line;
}

void BattleScreen::onButtonPressed(int32_t tag) {
    ClientBattleState* state = manager_.state();
    if (state != nullptr && state->viewerKind == 2) {
        seekPanelIdleTime = 0.0f;
    }
    ++buttonsPressed;
    BattleMode& mode = manager_.mode();
    switch (tag) {
    case kExitButton: pressExit(); return;
    case kEditLayoutButton:
        setLayoutEditing(true);
        clearDraggedControl();
        return;
    case kNextWatchedButton:
        if (state == nullptr) {
            return;
        }
        if (!manager_.followCamera) {
            // The free camera is in use: the press gives the view back to the followed player (a running
            // scroll stops, the zoom returns to its base).
            manager_.toggleFreeCamera();
            return;
        }
        state->selectNextWatchedPlayer(!isSpectating(*state));
        showSpectatedName();
        return;
    case kGadgetButton:
        if (!layoutEditing_ && mode.queueDirectionInput()) {
            ++gadgetsSent;
        }
        return;
    case kMirrorButton: mirrorLayout(); return;
    case kFinishEditingButton:
        setLayoutEditing(false);
        clearDraggedControl();
        return;
    case kResetLayoutButton: resetLayout(); return;
    case kLayoutSettingsToggle: toggleControlOption(); return;
    case kEmoteToggleButton: showEmotePanel(!emotePanelOpen); return;
    case kEmoteMuteButton: {
        const bool wasMuted = emoteMuteChoice.load() != 0;
        emoteMuteChoice.store(wasMuted ? 0 : 1);
        mode.queueChoiceInput(wasMuted ? 7 : 6);
        showEmotePanel(wasMuted);
        return;
    }
    case kAccountButton:
        // The account window, then the analytics event of the press.
        if (QLIDManager* accounts = getQLIDManager(); accounts != nullptr && accounts->isWindowAllowed()) {
            accounts->openWindow(String(kScreenButtonsAccountView));
            ++accountWindowsOpened;
        }
        sendClientEvent(String(kScreenButtonsAccountEvent), String("battle"), String(kScreenButtonsAccountView),
                        String("guided"));
        return;
    case kSurvivorGiveUpButton:
        survivorTimer.store(-1.0f);
        survivorState.store(3);
        survivorPanelShown.store(false);
        if (survivorCountdownPanel != nullptr) {
            survivorCountdownPanel->setVisible(false);
        }
        return;
    case kSurvivorGoOnButton: {
        if (survivorState.load() != 1) {
            return;
        }
        if (state != nullptr && state->gameMode == 6) {
            survivorTimer.store(-1.0f);
            survivorState.store(4);
            survivorPanelShown.store(false);
            if (survivorCountdownPanel != nullptr) {
                survivorCountdownPanel->setVisible(false);
            }
        } else {
            survivorState.store(2);
            DataTable09* settings = DataTable09::getRegistered();
            const float extra = static_cast<float>(settings != nullptr
                                                       ? settings->getIntSetting(String(kScreenButtonsSurvivorSetting), 10)
                                                       : 10);
            survivorTimer.store(survivorTimer.load() + extra);
        }
        BattleInputCommand input;
        input.kind = kScreenButtonsSurvivorInput;
        mode.addInput(input);
        resultWaitDone = true;
        endSkip = true;
        return;
    }
    default: break;
    }
    if (tag >= kFirstEmoteButton && tag < kFirstEmoteButton + 5) {
        int32_t emote = tag - kEmoteMuteButton;
        for (const PanelButton& button : emoteButtons) {
            if (button.tag == tag && button.emote > 0) {
                emote = button.emote; // the emote the button is bound to
            }
        }
        if (emoteMuteChoice.load() == 0 && mode.queueChoiceInput(emote)) {
            ++emotesSent;
        }
        showEmotePanel(false);
    } else if (tag >= kFirstPinButton && tag < kFirstPinButton + 5) {
        if (pinsAllowed) {
            if (mode.sendFacingInput(tag - kEmoteMuteButton)) {
                ++pinsSent;
            }
            showEmotePanel(false);
        }
    } else if (tag >= kSeekButtons && tag < kSeekButtons + 4) {
        static const int32_t steps[4] = {200, 600, -200, -600};
        seekBy(steps[tag - kSeekButtons]);
    }
    // The team panels (3002, 3003) and any other tag: nothing here.
}

void BattleScreen::pressExit() {
    ClientBattleState* state = manager_.state();
    BattleMode& mode = manager_.mode();
    resultWaitDone = true;
    if (state == nullptr) {
        return;
    }
    if (!isSpectating(*state)) {
        BattleInputCommand input;
        input.kind = kScreenButtonsExitInput;
        mode.addInput(input);
        if (mode.localBattle != nullptr) {
            state->battleOutcome = 1;
            manager_.leaveDeviceBattle();
            ++leavesSent;
        } else if (state->battleOutcome == -1 && leaveCooldown <= 0.0f) {
            // Asked once per cool-down: the server answers with the battle's end.
            if (screenButtonsSend(kScreenButtonsLeaveOnline)) {
                ++leavesSent;
            }
            leaveCooldown = kLeaveCooldown;
        }
        return;
    }
    // A watched battle: a list watch that runs (in a mode other than 0) takes up after it and asks for the
    // next entry; otherwise the watch is over and the player goes home. The watcher's leave is the only
    // message of the battle.
    state->battleOutcome = 1;
    if (manager_.leaveSent) {
        return;
    }
    ListUpdateState& watch = ListUpdateState::instance();
    bool toHome = true;
    if (watch.active && watch.mode != 0) {
        watch.onBattleLeft();
        toHome = false;
    } else {
        watch.active = false;
        watch.joinsSent = 0;
    }
    manager_.leaveWatchedBattle(toHome);
    ++leavesSent;
}

bool BattleScreen::seekBy(int32_t ticks) {
    const ClientBattleState* state = manager_.state();
    if (seekRequestPending > 0.0f || state == nullptr || !isSpectating(*state)) {
        return false;
    }
    const int32_t start = seekStartTick(state->gameMode);
    // A replay ends at its last tick; a live battle that is watched at its end tick.
    const int32_t last = state->viewerKind == 2 && state->replayEndTick > 0 ? state->replayEndTick : state->countdownEndTick();
    const int32_t end = std::max(start, last - kScreenButtonsSeekEndMargin);
    BattleInputCommand input;
    input.kind = kScreenButtonsSeekInput;
    input.x = std::clamp(state->displayTick + ticks, start, end);
    input.y = 0;
    if (!manager_.mode().addInput(input)) {
        return false;
    }
    seekRequestPending = 1.0f;
    lastSeekTarget = input.x;
    ++seeksSent;
    return true;
}

void BattleScreen::showSpectatedName() {
    const ClientBattleState* state = manager_.state();
    const int32_t index = state != nullptr ? state->watchedPlayerIndex : -1;
    TextField* label = spectateNameLabel != nullptr ? spectateNameLabel->findTextField("text") : nullptr;
    if (index < 0) {
        spectatedName = localizedTextOr("TID_SPECTATE_NOBODY", "Free view");
        spectatedColour = 0xff2222ffu;
        if (label != nullptr) {
            label->setTextFitted(spectatedName);
            label->setTextColour(argbColourOf(spectatedColour));
        }
        return;
    }
    spectatedColour = 0xff000000u;
    const BattlePlayerEntry* entry = state->player(index);
    // A key name shows its localized text; a player's own name loses the blocked sequence (it may not
    // turn the label's text around) and is fitted to the label.
    const bool keyName = entry != nullptr && isLocalizationKeyName(entry->name);
    spectatedName = entry == nullptr ? String()
                    : keyName        ? formatPlayerName(*localize(entry->name))
                                     : formatPlayerName(stripBlockedCodePointSequence(entry->name));
    if (label != nullptr) {
        if (keyName) {
            label->setText(spectatedName);
        } else {
            label->setTextFitted(spectatedName);
        }
        label->setTextColour(argbColourOf(spectatedColour));
    }
}

void BattleScreen::setLayoutEditing(bool editing) {
    if (layoutEditing_ == editing) {
        return;
    }
    // The battle holds the own character still while its controls are being placed.
    BattleInputCommand input;
    input.kind = kScreenButtonsEditInput;
    input.flagA = !editing;
    manager_.mode().addInput(input);
    layoutEditing_ = editing;
    manager_.controls.layout.layoutEditing = editing;
    // The bottom buttons make way for the editing and its panel shows; the gadget shows while editing or
    // while it can be used; the gadget, the toggle and the emote buttons take no presses while their places
    // are being edited; the emote buttons show outside editing, and while editing only with an open panel.
    for (ScreenButton& part : taggedParts) {
        if (part.sprite != nullptr) {
            part.sprite->setVisible(!editing);
        }
    }
    if (layoutEditPanel != nullptr) {
        layoutEditPanel->setVisible(editing);
    }
    // A training battle's intro clip (the sequence's own clip too) stays up at its first frame behind the
    // controls being placed.
    if (introClip != nullptr) {
        introClip->gotoAndStop(0);
        introClip->setVisible(editing);
    }
    if (gadgetButton != nullptr) {
        gadgetButton->setVisible(editing || manager_.playerHasGadget);
        gadgetButton->setInteractive(!editing);
    }
    if (emoteToggleButton != nullptr) {
        emoteToggleButton->setInteractive(!editing);
    }
    for (PanelButton& button : emoteButtons) {
        button.sprite->setVisible(!editing || emotePanelOpen);
        button.sprite->setInteractive(!editing);
    }
    if (!editing) {
        draggedControl = nullptr;
    }
    auto event = std::make_unique<ClientEvent>(String(kLayoutEditEvent));
    event->setParam(String("action"), String(editing ? "entered" : "left"));
    ++layoutEventsMade;
    if (!editing) {
        saveLayout(layoutStore);
        copyToControls(manager_.controls.layout);
        // What the player made of the layout: its sides, the screen and every control's place and scale.
        event->setParam(String("mirrored"), String(controlLayout.mirrored ? "yes" : "no"));
        const Table03Data* leftHanded = Table03Data::findInTable3(kLeftHandedSetting);
        event->setParam(String("left_handed"), String(leftHanded != nullptr && leftHanded->boolValue ? "yes" : "no"));
        // The device's whole screen, not the part the battle uses.
        const int32_t screenWidth = getScreenWidth(), screenHeight = getScreenHeight();
        event->setInt(String("screen_width"), screenWidth);
        event->setInt(String("screen_height"), screenHeight);
        static const char* const names[kControlSlotCount] = {"move", "attack", "super", "gadget", "emote"};
        for (int32_t i = 0; i < kControlSlotCount; ++i) {
            const ControlPlacement& p = controlLayout.slots[i];
            event->setInt(String::format("%s_x", names[i]), static_cast<int32_t>(p.x));
            event->setInt(String::format("%s_y", names[i]), static_cast<int32_t>(p.y));
            event->setInt(String::format("%s_scale", names[i]), static_cast<int32_t>(p.scale * 100.0f));
        }
        event->setInt(String("emote_default_scale"), static_cast<int32_t>(sizes.emoteToggleScale * 100.0f));
        event->setInt(String("screen_ratio"),
                      screenWidth > 0 ? static_cast<int32_t>((static_cast<float>(screenHeight) / static_cast<float>(screenWidth) + 1.0f) * 100.0f) : 0);
    }
    lastLayoutEventText = event->paramsText();
    // Without a connection the event stays here and goes with the screen.
    if (ClientEvent::send(event)) {
        ++layoutEventsSent;
    }
}


bool exitButtonAllowed(const ClientBattleState& state) {
    const HomeUiContext* context = HomeUiContext::findInstance();
    if (!state.roomFlag || context == nullptr) {
        return false;
    }
    const TeamRoom* room = context->teamRoom.get();
    if (room == nullptr || room->members.size() < 2) {
        return true;
    }
    if (room->getModeKind() != 24) {
        return false;
    }
    // The room entry test: the member leads the room.
    const auto counted = std::count_if(room->members.begin(), room->members.end(), [](const TeamRoom::Member& m) {
        return m.values.size() > 1 && m.values[1] != 0 && !m.isLeader;
    });
    return counted == 1;
}

} // namespace ql
