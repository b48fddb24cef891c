/*
 * Builds a popup that asks the player to confirm a character row, and looks up the player's entry
 * for that row. The constructor resolves the GlobalId to a row first, then the entry, then fills
 * the clip's texts and buttons, and each stage needs the one before. The clip's children are
 * reached by role through one shared name table, so a renamed child is changed there and nowhere
 * else in the code. homeEntryForRow stands apart from the popup and can be called for a row
 * without opening one.
 */
#include "screens/home/RowConfirmPopup.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "screens/SampleScreenClips.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupKinds.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using T = ScreenChildType;

constexpr ScreenChildName kRowConfirmChildren[] = {
    {kRowConfirmContent, "content", 0, -1, true, T::kPlace},
    {kRowConfirmTitle, "title", 0, -1, true, T::kText},
    {kRowConfirmBody, "body", 0, -1, true, T::kText},
    {kRowConfirmOk, "ok_btn", 0, -1, true, T::kButton},
    {kRowConfirmCancel, "cancel_btn", 0, -1, true, T::kButton},
    {kRowConfirmClose, "close_btn", 0, -1, true, T::kButton},
    {kRowConfirmPrice, "price", 0, -1, false, T::kClip},
    {kRowConfirmBadge, "badge", 0, -1, false, T::kClip},
};

// The constructor's initializer list calls this, so the sample clips are registered before the
// Popup base receives the file name.
String clipFile() {
    registerSampleScreenClips();
    return String(row_confirm::kClipFile);
}

} // namespace

const ScreenLayoutNames& rowConfirmPopupNames() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const ScreenLayoutNames names{"row_confirm_popup", row_confirm::kClipFile, row_confirm::kExport, nullptr,
                                         kRowConfirmChildren};
    return names;
}

const char* rowConfirmPopupName(int role) { return rowConfirmPopupNames().nameOf(role); }

HomeRowEntry homeEntryForRow(const GameData* row) {
    HomeRowEntry found;
    if (row == nullptr) {
        return found;
    }
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    if (context != nullptr && home->player() != nullptr) {
        found.item = context->findEntryForRow(*home->player(), row);
    }
    // The model is asked only when the context gave no item, so at most one of the two fields is
    // set. Its own fallback, currentHomeModel(), lets the lookup work without a running home.
    if (found.item == nullptr) {
        const HomeModel* model = context != nullptr && context->getModel() != nullptr ? context->getModel()
                                                                                    : currentHomeModel();
        found.modelEntry = model != nullptr ? model->findEntryForRow(row) : nullptr;
    }
    return found;
}

RowConfirmPopup::RowConfirmPopup(int32_t globalId)
    : Popup(kKind, clipFile(), String(row_confirm::kExport), PanelLook()) {
    row_ = DataTables::getRowByGlobalIdOfTable(globalId, row_confirm::kRowTable);
    if (row_ == nullptr) {
        // The popup closes inside its own constructor here, so row_ and entry_ stay empty and no
        // text or button is set up.
        debugLog(String::format("row confirm popup: no character row %d", globalId));
        close();
        return;
    }
    entry_ = homeEntryForRow(row_);
    MovieClip* clip = getClip();
    // Without a clip the row and entry are already stored, so row() and entry() still answer.
    if (clip == nullptr) {
        return;
    }
    if (TextField* title = clip->findTextField(rowConfirmPopupName(kRowConfirmTitle))) {
        title->setText(localizedTextOr(row_confirm::kTitleKey, "Confirm"));
    }
    if (TextField* body = clip->findTextField(rowConfirmPopupName(kRowConfirmBody))) {
        const String name = row_->getTextKey().isEmpty() ? row_->getNameText() : localized(row_->getTextKey());
        // With none of the three texts localized, a row named Ann reads "Choose: Ann". The action
        // text goes in before the name.
        body->setText(localizedTextOr(row_confirm::kBodyKey, "{what}: {name}")
                          .replace(String(row_confirm::kWhatMark), localizedTextOr(row_confirm::kActionKey, "Choose"))
                          .replace(String(row_confirm::kNameMark), name));
    }
    const struct {
        int role;
        int id;
        const char* sound;
    } buttons[] = {{kRowConfirmOk, row_confirm::kOkId, row_confirm::kOkSound},
                   {kRowConfirmCancel, row_confirm::kCancelId, row_confirm::kCancelSound}};
    for (const auto& made : buttons) {
        // A null result or a button of another class is passed over and simply gets no sound.
        if (auto* button = dynamic_cast<GameButton*>(addButtonWithId(rowConfirmPopupName(made.role), made.id))) {
            button->setSound(String(made.sound));
        }
    }
    addLabelledButton(rowConfirmPopupName(kRowConfirmClose), String());
    for (int role : {kRowConfirmPrice, kRowConfirmBadge}) {
        if (DisplayObject* child = clip->getChildByName(rowConfirmPopupName(role))) {
            child->setVisible(false);
        }
    }
}

std::unique_ptr<RowConfirmPopup> RowConfirmPopup::create(int32_t globalId) {
    return std::make_unique<RowConfirmPopup>(globalId);
}

void registerRowConfirmPopupKind() {
    PopupKindRegistry::instance().registerOpenedKind<RowConfirmPopup>(RowConfirmPopup::kKind,
                                                                      String("row_confirm_popup"));
}

} // namespace ql
