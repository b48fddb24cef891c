// The chat panels' builds: display parts made on first need, and the entries that came before them.

#include <utility>

#include "app/ChatFrames.h"
#include "app/ChatPanels.h"
#include "core/LocalizedText.h"
#include "app/HomeMode.h"
#include "data/ResourceRegistry.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace chat_build {
inline constexpr char kClipFile[] = "ui/main.qc";
inline constexpr char kGroupRoot[] = "group_chat";
inline constexpr char kGroupBar[] = "group_chat_bar";
inline constexpr char kGroupBarLabel[] = "group";
inline constexpr char kRoomRoot[] = "room_chat";
inline constexpr char kRoomBar[] = "room_chat_bar";
inline constexpr char kRoomBarLabel[] = "room";
inline constexpr char kGroupBadge[] = "badge";
inline constexpr char kRoomBadge[] = "room_badge";
inline constexpr char kBarState[] = "bar_state";
// Each name has 12 bytes including its closing zero; room_part and info_part take 10, and a name
// of more than 11 letters would not compile.
inline constexpr char kBarHidden[2][12] = {"room_part", "info_part"};
inline constexpr char kChatButton[] = "chat_button";
inline constexpr char kFirstTab[] = "tab_first";
inline constexpr char kSecondTab[] = "tab_second";
inline constexpr char kRoomButton[] = "room_button";
inline constexpr char kRoomButtonKey[] = "TID_GROUP_CHAT_ROOM";
inline constexpr char kFadePart[] = "fade_part";
inline constexpr char kInput[] = "input";
inline constexpr char kInfoButton[] = "info_button";
inline constexpr char kInfoIcon[] = "icon";
inline constexpr char kInfoIconLabel[] = "info";
inline constexpr char kRoomTitle[] = "room_title";
inline constexpr char kRoomTitleKey[] = "TID_ROOM_CHAT_TITLE";
} // namespace chat_build

ChatPanelBase::~ChatPanelBase() = default;
GroupChatPanel::~GroupChatPanel() = default;
RoomChatPanel::~RoomChatPanel() = default;

// Entries that come before the build are held in order of arrival. At the limit the oldest is
// dropped for each new one, so the latest kMaxHeldEntries survive.
void ChatPanelBase::receiveEntry(FieldRecord entry) {
    if (isBuilt()) {
        chatList_->addEntry(std::move(entry));
    } else {
        if (pendingEntries_.size() >= kMaxHeldEntries) {
            pendingEntries_.erase(pendingEntries_.begin());
        }
        pendingEntries_.push_back(std::move(entry));
    }
}

// Gives the held entries to the list, oldest first. The builds call it only after buildCommon has
// succeeded, when the list has its scroll view.
void ChatPanelBase::handPendingEntries() {
    std::vector<FieldRecord> held = std::move(pendingEntries_);
    // A moved-from vector has no promised content, so clear makes sure that it is empty before the
    // list takes the entries.
    pendingEntries_.clear();
    for (FieldRecord& entry : held) {
        chatList_->addEntry(std::move(entry));
    }
}

String ChatPanelBase::typedText() const { return drawerField != nullptr ? drawerField->text() : String(); }

void ChatPanelBase::clearDrawer() {
    if (drawerField != nullptr) {
        drawerField->setText(String());
    }
}

namespace {
GameButton* listenedButton(ScalableWidget& widget, const char* name, bool required, IButtonListener* listener) {
    GameButton* button = widget.createGameButton(name, required ? 1 : 0);
    if (button != nullptr && listener != nullptr) {
        button->setListener(listener);
    }
    return button;
}

void stopAtFirstFrame(Button* button) {
    if (button != nullptr && button->getDisplayClip() != nullptr) {
        button->getDisplayClip()->gotoAndStop(0);
    }
}
} // namespace

bool ChatPanelBase::canBuild() const {
    // The build runs every frame until it succeeds: without the clip file it waits quietly; a file that
    // lacks the panel's exports is reported once.
    ResourceRegistry& resources = ResourceRegistry::instance();
    // A file that is known but still pending also holds the build back. While buildFailed_ is set
    // there is no further try, which keeps a file without the exports from being opened every
    // frame.
    return !buildFailed_ && resources.hasFile(chat_build::kClipFile) && !resources.isPending(chat_build::kClipFile);
}

// Makes the parts both chat panels share. It can fail only at the clip check near the top, before
// any member but buildFailed_ is touched; after that, missing optional children are skipped one by
// one. The bar is taken by value, so a failure destroys it together with its submit action.
bool ChatPanelBase::buildCommon(const char* rootExport, std::unique_ptr<ScalableWidget> bar, const char* barLabel,
                                const char* badgeName, bool tabsShown) {
    auto widget = std::make_unique<ScalableWidget>(String(chat_build::kClipFile), String(rootExport));
    if (widget->getClip() == nullptr || bar == nullptr || bar->getClip() == nullptr) {
        buildFailed_ = true;
        return false;
    }
    // References, because widget and bar are moved from at the end. The objects themselves stay
    // where they are, so these and the submit lambda's reference remain valid.
    ScalableWidget& rootWidget = *widget;
    ScalableWidget& barWidget = *bar;
    barWidget.getClip()->gotoAndStopAtLabel(barLabel);
    if (MovieClip* state = barWidget.findMovieClip(chat_build::kBarState)) {
        state->gotoAndStop(0);
    }
    // Hidden once the bar stands at its label (a frame change would make them anew).
    for (const char* name : chat_build::kBarHidden) {
        if (DisplayObject* part = barWidget.getChildByName(name)) {
            part->setVisible(false);
        }
    }
    badge = listenedButton(rootWidget, badgeName, true, this);
    if (badge != nullptr) {
        badge->setVisible(false);
    }
    barWidget.setPosition(0.0f, rootWidget.getHeight());
    rootWidget.addChild(&barWidget);
    // Measured after addChild, since the bounds are wanted in the root's coordinates. With the bar
    // at y 600 and its top edge at 520, listOffset is 80: how far the bar reaches above its own
    // origin.
    const QuadRect barBounds = barWidget.getBoundsIn(&rootWidget);
    const float listOffset = barWidget.getY() - barBounds.top;

    chatButton = listenedButton(barWidget, chat_build::kChatButton, true, this);
    firstTabButton = listenedButton(barWidget, chat_build::kFirstTab, false, this);
    secondTabButton = listenedButton(barWidget, chat_build::kSecondTab, false, this);
    // The tabs are asked for as optional, so either may be null here; stopAtFirstFrame accepts
    // null too.
    for (GameButton* tab : {firstTabButton, secondTabButton}) {
        stopAtFirstFrame(tab);
        if (tab != nullptr && !tabsShown) {
            tab->setVisible(false);
            tab->setInteractive(false);
        }
    }
    // The fade part answers to the list, not the panel.
    if (GameButton* fade = listenedButton(barWidget, chat_build::kFadePart, true, chatList_.get())) {
        fade->setAlpha(0.0f);
        chatList_->fadePart = fade;
        // The fade part is also the list's jump button.
        chatList_->jumpButton = fade;
    }
    if (TextField* input = barWidget.getClip()->findTextField(chat_build::kInput)) {
        input->setVisible(false);
        drawerInput_ = std::make_unique<LimitedInputField>(input);
        // A plain pointer to the input that drawerInput_ owns; typedText and clearDrawer go
        // through it and cope with null.
        drawerField = drawerInput_.get();
        // The player's submit goes to the bar, which sends the text (the bar outlives the drawer).
        drawerInput_->setOnSubmit([&barWidget](PanelInputField& entry) { barWidget.onTextEntrySubmit(&entry); });
    }
    auto view = std::make_unique<ScrollView>(rootWidget.getWidth(), listOffset);
    view->setScrollX(false);
    // The root's child list gets only a plain pointer, at index 0 ahead of the bar; the ownership
    // goes to chatList_ in the next step.
    rootWidget.addChildAt(view.get(), 0);
    chatList_->takeScrollView(std::move(view));

    bottomBar = barWidget.getClip();
    // The badge, button and bottomBar pointers set above refer to parts of these two widgets, so
    // bar_ and root must live as long as those pointers are used.
    bar_ = std::move(bar);
    root = std::move(widget);
    return true;
}

// May be called again at any time: the parts are made once, while the text fields are refreshed on
// every call that finds or makes a built panel.
void GroupChatPanel::build() {
    if (!isBuilt() && !canBuild()) {
        return;
    }
    if (!isBuilt()) {
        auto bar = std::make_unique<GroupChatFrame>(String(chat_build::kClipFile), String(chat_build::kGroupBar),
                                                    [this] { sendTypedText(); });
        // Taken before the move, which leaves bar null. The widget lives on in bar_ after a
        // successful buildCommon; after a failed one it is gone and the pointer must not be used.
        ScalableWidget* barWidget = bar.get();
        if (!buildCommon(chat_build::kGroupRoot, std::move(bar), chat_build::kGroupBarLabel, chat_build::kGroupBadge,
                         false)) {
            return;
        }
        roomButton = listenedButton(*barWidget, chat_build::kRoomButton, true, this);
        if (roomButton != nullptr) {
            roomButton->setLabel(localizedTextOr(chat_build::kRoomButtonKey, "Room"));
            // Starts hidden and without input; nothing in this build shows it.
            roomButton->setVisible(false);
            roomButton->setInteractive(false);
        }
        handPendingEntries();
    }
    refreshTextFieldsRecursive(root.get(), false, false, false);
}

void RoomChatPanel::build() {
    if (!isBuilt() && !canBuild()) {
        return;
    }
    if (!isBuilt()) {
        // Stays set while the parts are made and the held entries are handed over. A failed
        // buildCommon does not return early here, as it does in the group panel, so the flag is
        // cleared on both outcomes.
        building_ = true;
        auto bar = std::make_unique<RoomChatFrame>(String(chat_build::kClipFile), String(chat_build::kRoomBar),
                                                   [this] { sendTypedText(); });
        ScalableWidget* barWidget = bar.get();
        if (buildCommon(chat_build::kRoomRoot, std::move(bar), chat_build::kRoomBarLabel, chat_build::kRoomBadge,
                        true)) {
            infoButton = listenedButton(*barWidget, chat_build::kInfoButton, true, this);
            if (infoButton != nullptr) {
                if (MovieClip* icon = infoButton->getDisplayClip() != nullptr
                                          ? infoButton->getDisplayClip()->findMovieClip(chat_build::kInfoIcon)
                                          : nullptr) {
                    icon->gotoAndStopAtLabel(chat_build::kInfoIconLabel);
                }
                infoButton->setVisible(!isHomeConfigValue15Set());
                infoButton->setDisabledFlagBits(RenderFlag::kDisabled);
            }
            if (TextField* title = barWidget->getClip()->findTextField(chat_build::kRoomTitle)) {
                title->setText(localizedTextOr(chat_build::kRoomTitleKey, "Room chat"));
            }
            handPendingEntries();
        }
        building_ = false;
        // Ends a failed build after the flag is cleared, so the refresh below runs only for a
        // built panel.
        if (!isBuilt()) {
            return;
        }
    }
    refreshTextFieldsRecursive(root.get(), false, false, false);
}

} // namespace ql
