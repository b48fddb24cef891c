/*
 * Shows a single game mode row in the middle of the screen and starts a battle with it from the
 * play button. The constructor picks the row, places the clip, makes the buttons and then calls
 * refresh, which fills the texts and swaps in the clips of the row and its mode. While the panel
 * is visible the home screen's own layout parts are hidden, and setVisible keeps the two opposite.
 * The panel also tracks whether it loaded the row's clip file itself, because it unloads only a
 * file it brought in.
 */
#include "screens/home/SoloPanel.h"

#include <string>

#include "app/CodedBreadcrumbs.h"
#include "app/HomeScreen.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "datatools/EntryDetailsPanel.h"
#include "home/HomeModel.h"
#include "net/ClientEvent.h"
#include "screens/SampleScreenClips.h"
#include "ui/ClipInit.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using T = ScreenChildType;

// In the sample clip the children stand on a grid in this order: the wrapper first, which the panel moves
// to the middle, and the play button on the next row, clear of it.
constexpr ScreenChildName kSoloChildren[] = {
    {kSoloWrapper, "more_group", 0, -1, true, T::kPlace},
    {kSoloSecondButton, "more_btn", 0, kSoloWrapper, true, T::kButton},
    {kSoloTitleText, "title_text", 0, -1, true, T::kText},
    {kSoloModeText, "mode_text", 0, -1, true, T::kText},
    {kSoloNameText, "name_text", 0, -1, true, T::kText},
    {kSoloCaptionA, "caption_a", 0, -1, true, T::kText},
    {kSoloCaptionB, "caption_b", 0, -1, true, T::kText},
    {kSoloRowPlace, "row_clip", 0, -1, true, T::kClip},
    {kSoloModePlace, "mode_clip", 0, -1, true, T::kClip},
    {kSoloPlayButton, "play_btn", 0, -1, false, T::kButton},
    {kSoloPlayMark, "new_mark", 0, kSoloPlayButton, false, T::kClip},
};

void setPanelText(const ClipWidget& widget, int role, const String& text) {
    MovieClip::setDescendantText(widget, soloPanelName(role), text, true);
}

} // namespace

const ScreenLayoutNames& soloPanelNames() {
    static const ScreenLayoutNames names{"solo_panel", solo_panel::kClipFile, solo_panel::kExport, nullptr, kSoloChildren};
    return names;
}

const char* soloPanelName(int role) { return soloPanelNames().nameOf(role); }

std::unique_ptr<SoloPanel> SoloPanel::create(HomeScreen* homeScreen) { return std::make_unique<SoloPanel>(homeScreen); }

// A configured name wins if table 15 has it. An empty or unknown name falls back to the row of
// entry 1, and the result is null when that entry is missing too.
const Table15Data* SoloPanel::chooseRow() {
    const String& name = PlayerSettings::instance().configuredRowName();
    if (!name.isEmpty()) {
        if (const Table15Data* named = findInTable15(name, nullptr)) {
            return named;
        }
    }
    const ProfileEntry* first = findProfileEntryById(1);
    return first != nullptr ? first->getRow() : nullptr;
}

SoloPanel::SoloPanel(HomeScreen* homeScreen) : homeScreen_(homeScreen) {
    // Must come before the load below, which asks for the clip by file and export name.
    registerSampleScreenClips();
    setClip(loadClipInitNamed(String(solo_panel::kClipFile), String(solo_panel::kExport)));
    setExportName(String(solo_panel::kExport));
    // Chosen before refresh(), which reads row_ for its texts and clips.
    row_ = chooseRow();
    MovieClip* clip = getClip();
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    if (clip != nullptr) {
        // On a usable screen of 1280 by 720 the clip goes to 640, 360.
        clip->setPosition(width * 0.5f, height * 0.5f);
        // The wrapper is centred on the screen's middle too: the clip's own x 0.
        wrapper_ = ScalableWidget::createFromChild(*clip, String(soloPanelName(kSoloWrapper)));
        if (wrapper_ != nullptr) {
            wrapper_->setX(0.0f);
        }
    }
    playButton_ = createGameButton(soloPanelName(kSoloPlayButton), 0);
    if (playButton_ != nullptr) {
        playButton_->setLabel(localizedTextOr(solo_panel::kPlayKey, "Play"));
        if (MovieClip* face = playButton_->clip()) {
            face->setChildVisible(soloPanelName(kSoloPlayMark), false);
        }
    }
    if (wrapper_ != nullptr) {
        secondButton_ = wrapper_->createGameButton(soloPanelName(kSoloSecondButton), 1);
        if (secondButton_ != nullptr) {
            // The button is created through the wrapper, so the panel names itself as listener to
            // get the press in onButtonPressed.
            secondButton_->setListener(this);
            secondButton_->setVisible(false);
        }
    }
    refresh();
    // Brings the layout parts in line with the panel's starting state, since setVisible has not
    // been called on it yet.
    if (homeScreen_ != nullptr) {
        homeScreen_->setLayoutPartsVisible(!isVisible());
    }
}

void SoloPanel::setVisible(bool visible) {
    ScalableWidget::setVisible(visible);
    if (homeScreen_ != nullptr) {
        homeScreen_->setLayoutPartsVisible(!visible);
    }
}

SoloPanel::~SoloPanel() {
    // The clips are taken off their parent before they are destroyed, and both are gone before the
    // file is unloaded.
    for (DataClipSlot* slot : {rowClip_.get(), modeClip_.get()}) {
        if (slot != nullptr) {
            slot->removeFromParent();
        }
    }
    rowClip_.reset();
    modeClip_.reset();
    if (unloadFile_ && !loadedFile_.isEmpty()) {
        unloadResource(std::string(loadedFile_.view()));
    }
    // The buttons and the wrapper go with the clip that holds them (~ClipWidget).
}

// Takes ownership of made, which must not be null. The old clip leaves its parent before the
// assignment destroys it, and the placeholder is hidden once the new clip has been placed by it.
void SoloPanel::replaceSlot(std::unique_ptr<DataClipSlot>& slot, std::unique_ptr<DataClipSlot> made, int placeRole) {
    if (slot != nullptr) {
        slot->removeFromParent();
    }
    slot = std::move(made);
    MovieClip* clip = getClip();
    slot->placeAtPlaceholder(clip, String(soloPanelName(placeRole)), solo_panel::kSlotFitMode, 1);
    if (clip != nullptr) {
        clip->setChildVisible(soloPanelName(placeRole), false);
    }
}

void SoloPanel::refresh() {
    // Without a row the mode is -1, and the mode text's key is formatted with that number.
    const int32_t mode = row_ != nullptr ? row_->getReferencedTable48Int() : -1;
    setPanelText(*this, kSoloTitleText, *getLocalizedText(solo_panel::kTitleKey));
    setPanelText(*this, kSoloModeText, *getLocalizedText(String::format(solo_panel::kModeKeyFormat, mode).c_str()));
    setPanelText(*this, kSoloNameText, row_ != nullptr ? String(*localize(row_->getTextKey())) : String());
    setPanelText(*this, kSoloCaptionA, *getLocalizedText(solo_panel::kCaptionAKey));
    setPanelText(*this, kSoloCaptionB, *getLocalizedText(solo_panel::kCaptionBKey));

    // The row's clip: its file is loaded now when nothing brought it, and released with the panel or when
    // another row's file takes its place.
    const String file = row_ != nullptr ? row_->getClipFile() : String();
    // Applies only to a file this panel loaded. Going from file A to B releases A here; refreshing
    // with A again keeps it.
    if (unloadFile_ && loadedFile_ != file) {
        unloadResource(std::string(loadedFile_.view()));
        unloadFile_ = false;
    }
    const std::string path(file.view());
    // A file that is already registered is used as it is and unloadFile_ is not set for it, so the
    // panel does not unload what someone else loaded.
    if (!path.empty() && !ResourceRegistry::instance().hasFile(path)) {
        loadResourceFileNow(path);
        loadedFile_ = file;
        unloadFile_ = true;
    }
    replaceSlot(rowClip_, std::make_unique<DataClipSlot>(file, row_ != nullptr ? row_->getClipExport() : String()),
                kSoloRowPlace);
    // The icon of the row's game mode: the clip its mode's row (table 48) names.
    const Table48Data* modeRow = row_ != nullptr ? row_->ref2.get() : nullptr;
    // A row without a mode row still gets a slot, made with empty names, so the old icon is
    // removed.
    replaceSlot(modeClip_,
                std::make_unique<DataClipSlot>(modeRow != nullptr ? modeRow->getClipFile() : String(),
                                               modeRow != nullptr ? modeRow->getClipExport() : String()),
                kSoloModePlace);

    // The home screen's entry widgets are refreshed along with the panel.
    if (homeScreen_ != nullptr) {
        homeScreen_->refreshEntryWidgets();
    }
    if (MovieClip* clip = getClip()) {
        refreshTextFieldsRecursive(clip, false, false, false);
    }
}

void SoloPanel::onButtonPressed(Button& button) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups != nullptr) {
        popups->refreshTopPopup();
    }
    // The play event is sent even when there is no home screen to start the battle.
    if (&button == playButton_) {
        if (homeScreen_ != nullptr) {
            HomeScreen::BattleStartRequest start;
            start.row = row_;
            start.startMode = solo_panel::kPlayStartMode;
            start.fromPanel = true;
            homeScreen_->startBattle(start);
        }
        auto event = std::make_unique<ClientEvent>(String(solo_panel::kPlayEvent));
        event->setParam(String(solo_panel::kPlayEventKey), String(solo_panel::kPlayEventValue));
        ClientEvent::send(event);
        return;
    }
    if (&button == secondButton_ && popups != nullptr) {
        PopupKindRegistry& kinds = PopupKindRegistry::instance();
        // When the list popup's kind has not been registered, the press opens nothing.
        if (kinds.isRegistered(solo_panel::kListPopupKind)) {
            if (std::unique_ptr<Popup> list = kinds.create(solo_panel::kListPopupKind)) {
                popups->showPopup(std::move(list), true, false, true);
            }
        }
    }
}

void SoloPanel::update(float) {
    if (breadcrumbSent_) {
        return;
    }
    const PopupManager* popups = PopupManager::findInstance();
    // The breadcrumb waits until no popup is on top, and is then sent once; later updates return
    // at the first test.
    if (popups == nullptr || popups->getTopPopup() == nullptr) {
        addAppCodedBreadcrumb(solo_panel::kShownBreadcrumb);
        breadcrumbSent_ = true;
    }
}

} // namespace ql
