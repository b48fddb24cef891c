#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// The layout-editing panel of an editable training battle: its title, its three buttons and the marker
// over the selected control.

namespace ql {

void BattleScreen::buildLayoutEditPanel() {
    if (layoutFile_ == nullptr || layoutEditPanel != nullptr || !isEditableTrainingBattle() ||
        !layoutFile_->hasExport(String(kEditPanelExport))) {
        return;
    }
    layoutEditPanel = layoutFile_->instantiateExport(String(kEditPanelExport));
    if (layoutEditPanel == nullptr) {
        return;
    }
    const float panelX = usableWidth * 0.5f, panelY = usableHeight;
    layoutEditPanel->setPosition(panelX, panelY);
    layoutEditPanel->setVisible(false);
    layer.addChild(layoutEditPanel.get());
    editTitleText = layoutEditPanel->findTextField("title");
    // Each button leaves the panel's timeline for a button of the screen at the same place.
    struct EditButton {
        const char* child;
        int32_t tag;
        const char* label;
        Sprite** made;
    } buttons[] = {{"mirror_button", kMirrorButton, "TID_HUD_LAYOUT_MIRROR", &mirrorButton},
                   {"reset_button", kResetLayoutButton, "TID_HUD_LAYOUT_RESET", &resetLayoutButton},
                   {"finish_button", kFinishEditingButton, "TID_HUD_LAYOUT_DONE", &finishEditingButton}};
    for (const EditButton& b : buttons) {
        MovieClip* clip = layoutEditPanel->findMovieClip(b.child);
        if (clip == nullptr) {
            continue;
        }
        clip->setTextFieldText("label", battleHudText(b.label));
        const float x = panelX + clip->getX(), y = panelY + clip->getY();
        *b.made = makeScreenButton(b.tag, clip, x, y);
        if (*b.made != nullptr) {
            taggedParts.back().clip->setY(0.0f);
            (*b.made)->setVisible(false);
        }
    }
    if (layoutFile_->hasExport(String(kEditMarkerExport))) {
        editMarker = layoutFile_->instantiateExport(String(kEditMarkerExport));
        if (editMarker != nullptr) {
            editMarker->setVisible(false);
            editMarker->setInteractive(false);
            layer.addChild(editMarker.get());
        }
    }
}

void BattleScreen::updateLayoutEditPanel() {
    if (layoutEditPanel == nullptr) {
        return;
    }
    layoutEditPanel->setVisible(layoutEditing_);
    if (editTitleText != nullptr && layoutEditing_ && !editTitleKey.isEmpty()) {
        editTitleText->setText(battleHudText(editTitleKey.c_str()));
    }
    if (editMarker != nullptr) {
        editMarker->setVisible(layoutEditing_ && editMarkerAlpha > 0.0f);
        editMarker->setAlpha(editMarkerAlpha);
        editMarker->setPosition(editMarkerX, editMarkerY);
    }
}

String BattleScreen::describeLayoutEditPanel() const {
    if (layoutEditPanel == nullptr) {
        return String("none");
    }
    return String::format("%s, title \"%s\", marker %s at %.0f,%.0f", layoutEditPanel->isVisible() ? "shown" : "hidden",
                          editTitleText != nullptr ? editTitleText->getText().c_str() : "",
                          editMarker != nullptr && editMarker->isVisible() ? "shown" : "hidden", editMarkerX, editMarkerY);
}

} // namespace ql
