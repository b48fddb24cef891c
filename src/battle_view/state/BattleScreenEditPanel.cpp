// The control layout's editing panel of training battles: the mirror, finish and reset buttons and the
// title over the screen while the layout is edited, and the editing copies of the sticks.

#include <algorithm>

#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/LocalizedText.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/StatWidgets.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Builds the panel shown while the control layout of an editable training battle is changed, finds
// its buttons under a touch, and shows ghost copies of a control. buildLayoutEditPanel makes the
// panel and the hidden copies from the layout file and keeps plain pointers to the panel's parts,
// which are null where the file lacks them. Touches become button tags in editPanelButtonAt, and a
// refused control move makes showControlMoveMarks reveal the copies of that control. Copies are
// found by their fixed place in editingCopies, so the build, the marks and controlGhost share one
// order.
constexpr const char* kEditPanelExport = "battle_layout_edit_panel";
constexpr float kEditPanelDesignHeight = 576.0f;

// Gives a copy stopped at the wanted frame and hidden until a mark is needed, or null when the
// export is missing. The frame is held to what the clip has: frame 2 of a two-frame clip becomes
// 1, and a clip reporting no frames gets 0.
std::unique_ptr<MovieClip> editPanelCopy(const ClipFile& file, const char* name, int32_t frame, const char* hiddenChild) {
    if (!file.hasExport(String(name))) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = file.instantiateExport(String(name));
    if (clip == nullptr) {
        return nullptr;
    }
    clip->gotoAndStop(std::clamp(frame, 0, std::max(clip->getFrameCount() - 1, 0)));
    if (hiddenChild != nullptr) {
        if (DisplayObject* child = clip->getChildByName(hiddenChild)) {
            child->setVisible(false);
        }
    }
    clip->setVisible(false);
    return clip;
}

void editPanelLabel(MovieClip* button, const char* field, const char* key) {
    if (button != nullptr) {
        button->setTextFieldTextRefit(field, localized(String(key)));
    }
}

// The target's box is taken in the panel's space, so the touch is moved there by subtracting the
// panel's position; that holds while the panel itself is neither scaled nor turned. With the panel
// at (480, 640), a touch at (500, 600) is tested as (20, -40). The edges count as inside, and a
// hidden or missing target does not answer.
bool editPanelHit(const MovieClip* panel, DisplayObject* target, float x, float y) {
    if (panel == nullptr || target == nullptr || !target->isVisible()) {
        return false;
    }
    const QuadRect box = target->getBoundsIn(panel);
    const float px = x - panel->getX(), py = y - panel->getY();
    return px >= box.left && px <= box.right && py >= box.top && py <= box.bottom;
}

} // namespace

// Does nothing once the panel exists, so the places derived from the usable size and the slider
// range derived from the control scales are fixed by the first successful call. Both must be known
// before it.
void BattleScreen::buildLayoutEditPanel() {
    const ClientBattleState* state = manager_.state();
    if (layoutFile_ == nullptr || layoutEditPanel != nullptr || state == nullptr || !isEditableTrainingBattle() ||
        !layoutFile_->hasExport(String(kEditPanelExport))) {
        return;
    }
    // The editing copies: attack base and knob, the super meter, the super knob, the move base and knob.
    const ClipFile& file = *layoutFile_;
    // A copy keeps its index even when it is null: 0 and 1 belong to the attack control, 2 and 3
    // to the super, 4 and 5 to the move control. A further copy may only go at the end. The clear
    // matters when an earlier call made the copies but got no panel.
    editingCopies.clear();
    editingCopies.push_back(editPanelCopy(file, "battle_attack_stick_base", 1, nullptr));
    editingCopies.push_back(editPanelCopy(file, "battle_attack_stick_knob", 0, "knob_marker"));
    editingCopies.push_back(editPanelCopy(file, "battle_super_meter", 2, "glow"));
    editingCopies.push_back(editPanelCopy(file, "battle_super_stick_knob", 1, nullptr));
    editingCopies.push_back(editPanelCopy(file, "battle_move_stick_base", 0, nullptr));
    editingCopies.push_back(editPanelCopy(file, "battle_move_stick_knob", 1, nullptr));

    layoutEditPanel = file.instantiateExport(String(kEditPanelExport));
    if (layoutEditPanel == nullptr) {
        return;
    }
    MovieClip& panel = *layoutEditPanel;
    // The panel stands at the bottom centre of the usable screen; its parts are drawn above that point.
    panel.setPosition(usableWidth * 0.5f, usableHeight);
    // Parts drawn for the top of the screen are raised by this amount to keep their distance from
    // the top edge. At a usable height of 640 the lift is 64: a title drawn at y -500 goes to
    // -564, which is 76 below the top, as it is at 576. On a lower screen the lift is negative and
    // moves them down.
    const float lift = usableHeight - kEditPanelDesignHeight; // the panel is drawn for a height of 576
    mirrorButton = panel.findMovieClip("mirror_button");
    if (mirrorButton != nullptr) {
        for (int32_t i = 1; i <= 4; ++i) {
            const String name = String::format("text_%d", static_cast<int>(i));
            if (TextField* field = mirrorButton->findTextField(name.c_str())) {
                field->setInteractive(false);
                field->setText(localized(String(i <= 2 ? "TID_LAYOUT_MIRROR" : "TID_LAYOUT_MIRRORED")));
            }
        }
    }
    showMirrorFrame();
    editTitleText = panel.findTextField("title_text");
    if (editTitleText != nullptr) {
        editTitleText->setText(localized(String("TID_LAYOUT_EDIT_TITLE")));
        editTitleText->setY(editTitleText->getY() - lift);
    }
    finishEditButton = panel.findMovieClip("finish_button");
    resetLayoutButton = panel.findMovieClip("reset_button");
    for (MovieClip* button : {finishEditButton, resetLayoutButton}) {
        if (button != nullptr) {
            // This replaces the button's y instead of shifting it: at a usable height of 640 it
            // becomes -64, which puts the button's origin at 576 in the layer.
            button->setY(kEditPanelDesignHeight - usableHeight);
        }
    }
    editPanelLabel(finishEditButton, "label", "TID_LAYOUT_FINISH");
    editPanelLabel(resetLayoutButton, "label", "TID_LAYOUT_RESET");
    layoutSettingsToggle = ToggleWidget::createOnChild(panel, String("settings_toggle"), nullptr);
    if (layoutSettingsToggle != nullptr) {
        // State 1 means set and 2 means cleared; toggleControlOption uses the same pair.
        layoutSettingsToggle->setState(controlOptionSet() ? 1 : 2);
        layoutSettingsToggle->setY(layoutSettingsToggle->getY() - lift);
    }
    if (TextField* caption = panel.findTextField("settings_caption")) {
        panel.setTextFieldTextRefit("settings_caption", localized(String("TID_LAYOUT_OPTION")));
        caption->setY(caption->getY() - lift);
    }
    if (MovieClip* slider = panel.findMovieClip("scale_slider")) {
        slider->setY(slider->getY() - lift);
        layoutScaleSliderClip = slider;
        layoutScaleSlider = ValueSlider::createOnTrack(slider->getChildByName("track"), slider->getChildByName("thumb"),
                                                       slider->findMovieClip("label"), 1);
        if (layoutScaleSlider != nullptr) {
            // The scales a control may take, in percent (int(minControlScale x 100) to maxControlScale x 100,
            // above 100 where the screen lets the controls grow); the selected control follows the value
            // (updateEditMarks).
            const int32_t low = std::max(static_cast<int32_t>(sizes.minControlScale * 100.0f), 0);
            const int32_t high = std::max(static_cast<int32_t>(sizes.maxControlScale * 100.0f), low);
            layoutScaleSlider->setRange(low, high);
            // The callback holds the screen by a plain this, so the slider must not report changes
            // after the screen is destroyed. It only records the percentage and rescales nothing
            // itself.
            layoutScaleSlider->setOnChange([this](int32_t percent) {
                layoutScalePercent = percent;
                layoutScaleValue = percent;
            });
            layoutScaleSlider->setValue(static_cast<int32_t>(sizes.controlScale * 100.0f));
            layoutScaleSlider->setInteractive(true);
        }
        slider->setTextFieldTextRefit("caption", localized(String("TID_LAYOUT_SIZE")));
    }
    if (DisplayObject* hint = panel.getChildByName("drag_hint")) {
        hint->setVisible(false);
    }
    panel.setVisible(layoutEditing_);
    // The parents receive plain pointers; the panel and the copies stay owned by the screen's
    // unique_ptr members. The copies go under controlsRoot, so the marker positions given to them
    // are in that space and not in the panel's.
    layer.addChild(&panel);
    for (const std::unique_ptr<MovieClip>& copy : editingCopies) {
        if (copy != nullptr) {
            controlsRoot.addChild(copy.get());
        }
    }
}

// A mirrored layout shows frame 1 and a plain one frame 0; a clip with a single frame stays at 0.
// Call it again after controlLayout.mirrored changes.
void BattleScreen::showMirrorFrame() {
    if (mirrorButton != nullptr) {
        mirrorButton->gotoAndStop(std::min(controlLayout.mirrored ? 1 : 0, std::max(mirrorButton->getFrameCount() - 1, 0)));
    }
}

// Returns 0 for no hit, which buttonAt takes as leave to test the controls beneath, so a panel tag
// must not be 0. Where boxes overlap, the first one tested wins. The size slider is not among the
// buttons tested.
int32_t BattleScreen::editPanelButtonAt(float x, float y) const {
    const MovieClip* panel = layoutEditPanel.get();
    if (panel == nullptr || !panel->isVisible()) {
        return 0;
    }
    // The mirror button answers inside the box of its hit area.
    DisplayObject* mirrorArea = mirrorButton != nullptr ? mirrorButton->getChildByName("hit_area") : nullptr;
    if (editPanelHit(panel, mirrorArea != nullptr ? mirrorArea : mirrorButton, x, y)) {
        return kMirrorButton;
    }
    if (editPanelHit(panel, finishEditButton, x, y)) {
        return kFinishEditingButton;
    }
    if (editPanelHit(panel, resetLayoutButton, x, y)) {
        return kResetLayoutButton;
    }
    if (editPanelHit(panel, layoutSettingsToggle, x, y)) {
        return kLayoutSettingsToggle;
    }
    return 0;
}

bool BattleScreen::controlOptionSet() const { return manager_.controls.controlOption != 0; }

// The value in memory changes even when the store has no remove or write function. Any nonzero
// value counts as set, so 3 turns to 0 and the next toggle gives 1.
void BattleScreen::toggleControlOption() {
    const bool before = controlOptionSet();
    manager_.controls.controlOption = before ? 0 : 1;
    // The option is kept as its entry: "1" while set, no entry once cleared.
    if (before && layoutStore.remove) {
        layoutStore.remove(String(kControlOptionEntry));
    } else if (!before && layoutStore.write) {
        layoutStore.write(String(kControlOptionEntry), String("1"));
    }
    if (layoutSettingsToggle != nullptr) {
        layoutSettingsToggle->setState(before ? 2 : 1);
    }
}

// A negative sizePercent leaves the size label alone. The stick and gadget marks are hidden before
// the refusal is checked, so an accepted move clears what a refused one left on the screen.
void BattleScreen::showControlMoveMarks(ControlSlot slot, const ControlMove& move) {
    if (move.sizePercent >= 0) {
        // The slider's value label: the new control's scale over its base scale, in whole percent.
        sizeIndicatorPercent = move.sizePercent;
        MovieClip* label = layoutScaleSliderClip != nullptr ? layoutScaleSliderClip->findMovieClip("label") : nullptr;
        if (TextField* text = label != nullptr ? label->findTextField("value_text") : nullptr) {
            text->setText(String::valueOf(move.sizePercent));
        }
    }
    hideControlMoveMarks();
    if (!move.refused) {
        return;
    }
    DisplayObject* marks[2] = {nullptr, nullptr};
    auto copy = [this](size_t i) -> DisplayObject* { return i < editingCopies.size() ? editingCopies[i].get() : nullptr; };
    switch (slot) {
    case ControlSlot::kAttack: marks[0] = copy(0); marks[1] = copy(1); break;
    case ControlSlot::kSuper: marks[0] = copy(2); marks[1] = copy(3); break;
    case ControlSlot::kMove: marks[0] = copy(4); marks[1] = copy(5); break;
    case ControlSlot::kGadget:
        // The gadget's copy and, inside it, its clip.
        marks[0] = editGhostGadget.get();
        marks[1] = editGhostGadgetClip.get();
        break;
    case ControlSlot::kEmote: marks[0] = editGhostEmoteToggle.get(); break;
    }
    bool shown = false;
    for (DisplayObject* mark : marks) {
        if (mark == nullptr) {
            continue;
        }
        mark->setVisible(true);
        // As a child of the copy it already takes on the copy's place, scale and alpha; setting
        // them here as well would apply them twice.
        if (mark != editGhostGadgetClip.get()) { // the clip stands where its copy stands
            mark->setPosition(move.markerX, move.markerY);
            mark->setScale(move.markerScale);
            mark->setAlpha(move.markerAlpha);
        }
        shown = true;
    }
    // Counts the refused moves that showed something, not the marks: base and knob together add 1.
    ghostMarksShown += shown ? 1 : 0;
}

// Gives only the first mark of a control, so for a stick its base and not its knob. Null when that
// copy could not be made.
DisplayObject* BattleScreen::controlGhost(ControlSlot slot) const {
    auto copy = [this](size_t i) -> DisplayObject* { return i < editingCopies.size() ? editingCopies[i].get() : nullptr; };
    switch (slot) {
    case ControlSlot::kAttack: return copy(0);
    case ControlSlot::kSuper: return copy(2);
    case ControlSlot::kMove: return copy(4);
    case ControlSlot::kGadget: return editGhostGadget.get();
    case ControlSlot::kEmote: return editGhostEmoteToggle.get();
    }
    return nullptr;
}

// The gadget's inner clip disappears with its copy. The emote toggle's copy is not touched here;
// updateEmoteClips sets its visibility from layoutEditing_.
void BattleScreen::hideControlMoveMarks() {
    for (const std::unique_ptr<MovieClip>& copy : editingCopies) {
        if (copy != nullptr) {
            copy->setVisible(false);
        }
    }
    if (editGhostGadget != nullptr) {
        editGhostGadget->setVisible(false);
    }
}

// A missing button or toggle is reported as -1 and a missing title as empty text, so the
// description works with a partly filled panel.
String BattleScreen::describeEditPanel() const {
    if (layoutEditPanel == nullptr) {
        return String("none");
    }
    int32_t copies = 0;
    for (const std::unique_ptr<MovieClip>& copy : editingCopies) {
        copies += copy != nullptr ? 1 : 0;
    }
    String slider("no size slider");
    if (layoutScaleSlider != nullptr) {
        slider = String::format("size slider at %d%%", static_cast<int>(layoutScaleSlider->getValue()));
    }
    return String::format("%s, mirror button at frame %d, title \"%s\", %d editing copies, option toggle at state %d, %s",
                          layoutEditPanel->isVisible() ? "shown" : "hidden",
                          mirrorButton != nullptr ? mirrorButton->getCurrentFrame() : -1,
                          editTitleText != nullptr ? editTitleText->getText().c_str() : "", static_cast<int>(copies),
                          layoutSettingsToggle != nullptr ? layoutSettingsToggle->getCurrentState() : -1, slider.c_str());
}

} // namespace ql
