/*
 * Builds the account screen in one pass: the constructor copies a few numbers from the home, group
 * and account state, then looks up the clip's named children and fills in those it finds. Each
 * lookup result used here is checked for null first, so a layout may lack parts. Afterwards the
 * state handled here changes once, when the entry button swaps the name label for the name entry.
 * The destructor drops the menu and detaches the entry button before the members and the base
 * class go.
 */
#include "screens/cards/AccountScreen.h"

#include <utility>

#include "app/AccountRequests.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/KakaoBridge.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "home/PlayerState.h"
#include "screens/cards/ScrollAreas.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace acs = account_screen;

namespace {

// A field the layout lacks is skipped, which lets one constructor serve several exports.
void setLocalizedText(MovieClip& clip, const char* field, const char* key) {
    if (TextField* text = clip.findTextField(field)) {
        text->setText(localized(String(key)));
    }
}

} // namespace

// Static because the base class initializer calls it, before the members exist. With the feature
// switch off, the bridge decides: an active one gives "account_screen_bridge", an inactive or null
// one "account_screen".
const char* AccountScreen::chosenExport() {
    if (kPlatformAccountFeature) {
        return acs::kPlatformExport;
    }
    const KakaoBridge* bridge = getKakaoBridge();
    return bridge != nullptr && bridge->isActive() ? acs::kBridgeExport : acs::kPlainExport;
}

AccountScreen::AccountScreen() : ScalableWidget(String(acs::kClipFile), String(chosenExport())) {
    // The three numbers are read ahead of the clip check, so they are set even on a screen without
    // a clip. They are copies from the moment of construction; nothing here refreshes them.
    // Without an item list the entry count stays 0.
    if (const auto* entries = currentHomeItemList()) {
        entryCount_ = static_cast<int>(entries->size());
    }
    groupStatus_ = GroupState::getInstance().statusValue();
    playerCount_ = AccountRequests::instance().playerCount();
    MovieClip* clip = getClip();
    // From here on the list, buttons, name parts and menu stay null, so users of the getters must
    // check them.
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    // The list in the placeholder's place, as high as the placeholder plus what the screen grows by.
    list_ = makeTallPageScrollFromPlaceholder(scrolls_, *clip, acs::kListPlaceholder);
    if (DisplayObject* stretched = clip->getChildByName(acs::kStretched)) {
        stretchToExtraHeight(stretched);
    }
    if (DisplayObject* hidden = clip->getChildByName(acs::kHidden)) {
        hidden->setVisible(false);
    }

    // The plain account button pair (the platform pair goes with the platform-account feature).
    buttonA_ = createButton(acs::kButtonA, true);
    buttonB_ = createButton(acs::kButtonB, true);
    optionButton_ = createButton(acs::kOptionButton, true);
    // The button is made even when the setting panel is not allowed, so a non-null option button
    // can still be invisible.
    if (optionButton_ != nullptr) {
        optionButton_->setText(localized(String(acs::kOptionKey)));
        optionButton_->setVisible(HomePanelSet::settingPanelAllowed());
    }
    setLocalizedText(*clip, acs::kTitle, acs::kTitleKey);
    setLocalizedText(*clip, acs::kSubtitle, acs::kSubtitleKey);

    // The name: the label shows, the entry on its field waits hidden.
    nameLabel_ = clip->findTextField(acs::kNameLabel);
    if (nameLabel_ != nullptr) {
        nameLabel_->setText(localized(String(acs::kNameLabelKey)));
        nameLabel_->setAlignShrink();
        nameLabel_->setVisible(true);
    }
    if (TextField* entryField = clip->findTextField(acs::kNameEntry)) {
        nameEntry_ = std::make_unique<PanelInputField>(entryField);
        nameEntry_->setMaxTextLength(acs::kMaxNameLength);
        nameEntry_->setPlaceholder(localized(String(acs::kNamePlaceholderKey)));
        nameEntry_->addStoredCharacters();
        nameEntry_->blockEmoji();
        for (const char* blocked : acs::kBlockedTexts) {
            nameEntry_->appendString(String(blocked));
        }
        entryField->setAlignShrink();
        entryField->setVisible(false);

        // A tap on the entry's field goes through the entry button over it.
        entryButton_ = std::make_unique<GameButton>();
        auto face = std::make_unique<Shape>();
        ShapeItem item;
        // The face has alpha 0: it draws nothing visible but gives the button the same box as the
        // entry field.
        item.rect = entryField->getBox();
        item.rgba = {1.0f, 1.0f, 1.0f, 0.0f};
        face->setItems({item});
        entryButton_->setup(std::move(face));
        entryButton_->setPosition(entryField->getX(), entryField->getY());
        // With the screen as listener, the tap arrives in onButtonPressed below.
        entryButton_->setListener(this);
        // The child is added by raw pointer while entryButton_ keeps the ownership, which is why
        // the destructor has to detach it.
        addChild(entryButton_.get());
    }
    extraButton_ = createButton(acs::kExtraButton, true);

    setLocalizedText(*clip, acs::kInfoA, acs::kInfoAKey);
    setLocalizedText(*clip, acs::kInfoB, acs::kInfoBKey);
    // The tag stays empty without a running home, without its player, or when the codec makes no
    // tag of the player's id. An empty tag hides the field below instead of showing the localized
    // text with its <TAG> token unreplaced.
    String tag;
    const HomeMode* home = runningHomeMode();
    if (home != nullptr && home->player() != nullptr) {
        if (std::optional<String> own = tagCodec_.makeTag(home->player()->playerId)) {
            tag = localized(String(acs::kTagKey)).replace(String(acs::kTagToken), *own);
        }
    }
    if (TextField* tagField = clip->findTextField(acs::kTagField)) {
        tagField->setText(tag);
        tagField->setVisible(!tag.isEmpty());
    }

    menu_ = std::make_unique<HomePanelSet>(this, clip);
    for (const int panel : acs::kMenuPanels) {
        menu_->addPanel(panel);
    }
    // Every text set above is laid out again.
    refreshTextFieldsRecursive(this, false, false, false);
}

AccountScreen::~AccountScreen() {
    // The menu was built on this screen and its clip, so it goes first, while both still exist.
    menu_.reset();
    // Members are destroyed before the base class, so a button left attached would leave the base
    // with a pointer to a deleted child. The parent check skips a button that has already been
    // moved or removed.
    if (entryButton_ != nullptr && entryButton_->getParent() == this) {
        removeChild(entryButton_.get());
    }
}

// The swap goes one way: once nameEntryShown_ is set, further presses do nothing here, and nothing
// here brings the label back. Presses of other buttons are ignored.
void AccountScreen::onButtonPressed(Button& button) {
    // The entry button brings up the name entry in the label's place.
    if (&button == entryButton_.get() && nameEntry_ != nullptr && !nameEntryShown_) {
        nameEntryShown_ = true;
        if (nameLabel_ != nullptr) {
            nameLabel_->setVisible(false);
        }
        nameEntry_->field()->setVisible(true);
        nameEntry_->setActive(true);
    }
}

} // namespace ql
