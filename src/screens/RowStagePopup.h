#pragma once

#include <cstdint>
#include <memory>

#include "app/HomeActionPopup.h"
#include "app/ModelPopupLinks.h"
#include "app/ScreenPopupMaker.h"
#include "scene3d/ModelHolder.h"

// The row stage popup over the home's row queue: one data row on a full-screen stage with a main button.
// The application opens it through the screens' maker (showRowPopup, openTargetDetailsPopup). Main thread
// only.

namespace ql {

class Button;
class ClipWidget;
class GameData;
class HomeMode;
class MovieClip;

// A full-screen popup showing one data row with a main button (kind 160): a press queues a 564 command
// with the row, unless the queue's current row is already marked, when it only shows that row's
// information bubble. Its header shows the back button (which closes it) without the home button; the
// row's stage (a line naming the row) sits at the centre of the usable screen under the stage parts,
// sized to the usable screen, whose stage button acts as the main button; its viewport holds the row's
// model. It follows the home's model events (it closes when the home leaves).
// Opened with the details of the selected cost entry (openTargetDetailsPopup) it also holds their values
// (the progress made towards the price, the percent that is, what the rest costs); its release button (1)
// queues the 564 command and closes it once queued, its preview button (2) queues the 559 preview. A touch
// on it lets a transient bubble of kind kDismissedBubbleKind go (the touch stays with the popup).
class RowStagePopup : public HomeActionPopup {
public:
    static constexpr int kKind = kRowStagePopupKind;
    static constexpr const char kStageButton[] = "stage_btn";
    static constexpr const char kStageLabelKey[] = "TID_ROW_STAGE_GO";
    enum ButtonId : int { kReleaseButton = 1, kPreviewButton = 2 };
    static constexpr int kDismissedBubbleKind = 3;
    using Values = RowStageValues;

    explicit RowStagePopup(const GameData* row, HomeMode* home = nullptr, int extra = 0);
    explicit RowStagePopup(const Values& values, HomeMode* home = nullptr, int extra = 0);
    ~RowStagePopup() override;
    const GameData* row() const { return row_; }
    const Values& values() const { return values_; }
    Button* mainButton() const { return main_.get(); }
    int extra() const { return extra_; }
    void onButtonPressed(Button& button) override;
    void onActionButton(Button* button, int id) override;
    void onBackButton(Button&) override { close(); }
    bool keepsHomeElementsVisible() const override { return false; }
    bool onTouchBegin(const TouchEvent& event) override;
    // Showing the popup keeps the header's home button hidden.
    void setVisible(bool visible) override;
    // The stage parts (null when they could not be made), their button and the row's stage.
    MovieClip* stageParts() const { return parts_.get(); }
    Button* stageButton() const { return stageButton_; }
    ClipWidget* stageContent() const { return stage_.get(); }
    bool followsModel() const { return events_.isLinked(); }
    // Per frame: the panel's update, then every model holder's (the stage's viewport with the row's model).
    void update(float dt) override;
    ModelViewport stageModels;
    // The main button's presses (its own and the stage button's) and what they gave (handleRowPopupButton).
    int presses = 0;
    int lastPressResult = 0;

private:
    const GameData* row_ = nullptr;
    Values values_;
    int extra_ = 0;
    std::unique_ptr<Button> main_;
    std::unique_ptr<ClipWidget> stage_;
    std::unique_ptr<MovieClip> parts_;
    Button* stageButton_ = nullptr;
    ModelPopupLink events_;
};
// The main button's press: 1 when the command was queued, 2 when the bubble was shown, 0 otherwise.
int handleRowPopupButton(RowStagePopup& popup);

// Registers the row stage popup (kind 160, made over the queue's head; again: nothing).
void registerRowStagePopupKind();

} // namespace ql
