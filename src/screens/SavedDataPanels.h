#pragma once

#include <array>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/ModeDialogPanel.h"

// Two dialogs of the game's own state, on the mode dialog panel.
//
// The saved-data dialog, the slot panel (kind 79): what the player may do with the data the game keeps on the
// device, in three variants, each a first screen and a confirmation screen (modes 1/2, 3/4, 5/6). Its
// sub-object is the text provider, its index the mode: -1 at construction, then mode 5 is shown.
// On a first screen the first button deletes a saved file from the documents folder (modes 1 and 3 the
// content record, mode 5 the run state; mode 3 also resets the remembered account offer), closes the
// dialog and restarts the game; the second button goes to the confirmation (mode + 1). On a confirmation
// the first button goes back (mode - 1) and the second ends the game (in mode 2 after the provider's reset,
// deleting the content record and closing the dialog).
//
// The connection dialog (kind 170): a dialog with modes about the connection; `showWait` puts it in mode 5
// with a value, `showProblem` in mode 3 with three values, each redrawing the texts. In mode 6 either button
// closes it; in mode 5 the second button shows the formatted wait message; otherwise the first ends the game.
// Opening one replaces the game's record of its three texts by the dialog's own.

namespace ql {

// What the dialogs do to the game; the defaults delete under the documents folder, restart and end the
// running game and reset the remembered account offer. Tests replace them.
struct SavedDataActions {
    std::function<bool(const String& name)> deleteSavedFile;
    std::function<void()> resetRecord;
    std::function<void()> restart;
    std::function<void()> quit;
};
SavedDataActions& savedDataActions();
SavedDataActions setSavedDataActions(SavedDataActions actions);
// The default actions.
SavedDataActions defaultSavedDataActions();

class SlotPanel final : public ModeDialogPanel {
public:
    static constexpr int kKind = 79;
    static constexpr int kStartMode = 5;
    static constexpr const char kContentRecordFile[] = "content-manifest.json";
    static constexpr const char kRunStateFile[] = "run-state.json";

    explicit SlotPanel(std::unique_ptr<PanelTextProvider> provider);
    ~SlotPanel() override;
    // Taps on the shade beside it do not close it.
    bool closesOnOutsideTap() const override { return false; }
    // Its close also closes the sub-view (a view the opener shows with it).
    void close() override;
    void setSubView(Panel* view) { subView_ = view; }

protected:
    void onFirstButton() override;
    void onSecondButton() override;

private:
    Panel* subView_ = nullptr;
};

// Kind 79 asked for by its number opens the saved-data dialog with the game's texts.
void registerSlotPanelKind();

// The three texts of the connection dialog's record.
using ConnectionTexts = std::array<String, 3>;
// The game's record (the last dialog's), null before the first.
const ConnectionTexts* connectionDialogRecord();

class ConnectionModePanel final : public ModeDialogPanel {
public:
    static constexpr int kKind = 170;
    static constexpr int kStartMode = 6;
    static constexpr int kWaitMode = 5;
    static constexpr int kProblemMode = 3;
    static constexpr int kDismissMode = 6;

    ConnectionModePanel(std::unique_ptr<PanelTextProvider> provider, const ConnectionTexts& record);
    ~ConnectionModePanel() override;
    // Mode 5 with a value (the seconds to wait), mode 3 with three values (a code, an attempt, a limit).
    void showWait(int value);
    void showProblem(int first, int second, int third);

protected:
    void redraw() override;
    void onFirstButton() override;
    void onSecondButton() override;

private:
    std::array<int, 3> values_{};
};

// The text providers the game opens the two dialogs with.
std::unique_ptr<PanelTextProvider> makeSavedDataTexts();
std::unique_ptr<PanelTextProvider> makeConnectionDialogTexts();

} // namespace ql
