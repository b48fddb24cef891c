/*
 * Runs two mode-driven dialogs whose button meanings depend on the current mode. The saved-data
 * dialog moves between a screen and its confirmation by changing the mode number by one, and
 * reaches files and the game only through a replaceable set of actions. The connection dialog
 * stores its numbers first, then switches mode, and its redraw puts them into the message. The
 * action set and the last connection record are process-wide and outlive the panels.
 */
#include "screens/SavedDataPanels.h"

#include <cstdio>
#include <utility>

#include "app/AccountOffers.h"
#include "app/GameInstance.h"
#include "core/Log.h"
#include "files/StandardDirectories.h"
#include "ui/PopupParts.h"

namespace ql {

namespace {

// Rows are keyed by the mode the button handlers switch on, and the two labels follow the
// handlers: in mode 2 the first button goes back and the second resets. Swapping labels here would
// make a button do the opposite of what it says.
constexpr KeyedTextProvider::ModeTexts kSavedDataTexts[] = {
    {1, "Downloaded data", "Delete the downloaded game data? It is fetched again at the next start.", "Delete", "More"},
    {2, "Reset everything", "Reset the downloaded data and end the game now?", "Back", "Reset"},
    {3, "Repair data", "Delete the downloaded data and the remembered account offer?", "Repair", "More"},
    {4, "End the game", "End the game without repairing?", "Back", "End"},
    {5, "Saved progress", "Delete the progress saved on this device? The game starts again.", "Delete", "More"},
    {6, "End the game", "End the game and keep the saved progress?", "Back", "End"},
};

// Mode 3 takes three values, mode 5 one and mode 6 none, matching what showProblem and showWait
// store.
constexpr KeyedTextProvider::ModeTexts kConnectionTexts[] = {
    {3, "Connection problem", "Error <VALUE1> (attempt <VALUE2> of <VALUE3>).", "Quit", "Wait"},
    {5, "Connecting", "Trying again in <VALUE1> s.", "Quit", "Details"},
    {6, "Connection", "The connection is back.", "OK", "Close"},
};

// Token i stands for values_[i]. Each is eight characters plus the terminator, hence the 9.
constexpr const char kSavedDataValueTokens[3][9] = {"<VALUE1>", "<VALUE2>", "<VALUE3>"};

// Handed out by reference so that a new dialog can replace the record in place.
std::unique_ptr<ConnectionTexts>& connectionRecordSlot() {
    static std::unique_ptr<ConnectionTexts> record;
    return record;
}

} // namespace

SavedDataActions defaultSavedDataActions() {
    return {[](const String& name) {
                const String documents = getDocumentsDirectory();
                // Without a folder nothing is removed and the caller gets false, the same answer
                // as for a file that could not be removed.
                if (documents.isEmpty()) {
                    debugLog("saved data: no documents folder");
                    return false;
                }
                // Fixed names only: the dialog never deletes a path that came from outside.
                return std::remove(joinPath(documents, name).c_str()) == 0;
            },
            [] { AccountOffers::instance().reset(); },
            [] {
                // With no running game the request is dropped.
                if (GameInstance* game = GameInstance::current()) {
                    game->requestRestart();
                }
            },
            [] {
                if (GameInstance* game = GameInstance::current()) {
                    game->requestQuit();
                }
            }};
}

SavedDataActions& savedDataActions() {
    static SavedDataActions actions = defaultSavedDataActions();
    return actions;
}

// The swap leaves the former actions in the parameter, so the caller gets them back and can
// restore them later.
SavedDataActions setSavedDataActions(SavedDataActions actions) {
    std::swap(savedDataActions(), actions);
    return actions;
}

SlotPanel::SlotPanel(std::unique_ptr<PanelTextProvider> provider) : ModeDialogPanel(kKind, std::move(provider), -1) {
    setMode(kStartMode);
}

SlotPanel::~SlotPanel() = default;

void SlotPanel::close() {
    if (subView_ != nullptr) {
        Panel* view = subView_;
        // Cleared before the call, so a close that comes back into this panel does not close the
        // view a second time. The panel does not own the view, which must stay alive until then.
        subView_ = nullptr;
        view->close();
    }
    ModeDialogPanel::close();
}

void SlotPanel::onFirstButton() {
    const SavedDataActions& actions = savedDataActions();
    switch (mode()) {
    case 1:
    case 3:
    case 5:
        // An empty action is skipped and the result is ignored: the dialog closes and the game
        // restarts even when there was no file to delete.
        if (actions.deleteSavedFile) {
            actions.deleteSavedFile(String(mode() == 5 ? kRunStateFile : kContentRecordFile));
        }
        if (mode() == 3 && actions.resetRecord) {
            actions.resetRecord();
        }
        close();
        // The actions live in a static, not in the panel, so the reference still holds after
        // close.
        if (actions.restart) {
            actions.restart();
        }
        break;
    case 2:
    case 4:
    case 6:
        setMode(mode() - 1);
        break;
    default:
        debugLog(String::format("saved data dialog: no mode %d", mode()));
        break;
    }
}

void SlotPanel::onSecondButton() {
    const SavedDataActions& actions = savedDataActions();
    switch (mode()) {
    case 1:
    case 3:
    case 5:
        setMode(mode() + 1);
        break;
    case 2:
        if (textProvider() != nullptr) {
            textProvider()->reset();
        }
        if (actions.deleteSavedFile) {
            actions.deleteSavedFile(String(kContentRecordFile));
        }
        close();
        // Mode 2 shares the quit below; modes 4 and 6 come straight here, deleting nothing and not
        // closing the dialog themselves.
        [[fallthrough]];
    case 4:
    case 6:
        if (actions.quit) {
            actions.quit();
        }
        break;
    default:
        debugLog(String::format("saved data dialog: no mode %d", mode()));
        break;
    }
}

void registerSlotPanelKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // A repeated call keeps the existing registration.
    if (!registry.isRegistered(SlotPanel::kKind)) {
        registry.registerKind<SlotPanel>(SlotPanel::kKind, String("saved_data"),
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<SlotPanel>(makeSavedDataTexts()); });
    }
}

// The pointer is good only until the next connection dialog is constructed, which destroys the
// record it points to.
const ConnectionTexts* connectionDialogRecord() { return connectionRecordSlot().get(); }

ConnectionModePanel::ConnectionModePanel(std::unique_ptr<PanelTextProvider> provider, const ConnectionTexts& record)
    : ModeDialogPanel(kKind, std::move(provider), kStartMode) {
    // The game's record of the three texts is this dialog's from now on (the previous one goes).
    connectionRecordSlot() = std::make_unique<ConnectionTexts>(record);
}

ConnectionModePanel::~ConnectionModePanel() = default;

void ConnectionModePanel::showWait(int value) {
    // Stored before setMode, because the redraw for the new mode reads them.
    values_ = {value, 0, 0};
    setMode(kWaitMode);
}

void ConnectionModePanel::showProblem(int first, int second, int third) {
    values_ = {first, second, third};
    setMode(kProblemMode);
}

// The base draws the mode's text with its tokens, then the message is shown again with the numbers
// in. showProblem(7, 2, 5) gives "Error 7 (attempt 2 of 5)."
void ConnectionModePanel::redraw() {
    ModeDialogPanel::redraw();
    String message = shownMessage();
    for (size_t i = 0; i < values_.size(); ++i) {
        message = message.replace(String(kSavedDataValueTokens[i]), String::format("%d", values_[i]));
    }
    showMessage(message);
}

void ConnectionModePanel::onFirstButton() {
    if (mode() == kDismissMode) {
        close();
        return;
    }
    // Modes 3 and 5 end the game here without closing the dialog.
    if (const SavedDataActions& actions = savedDataActions(); actions.quit) {
        actions.quit();
    }
}

void ConnectionModePanel::onSecondButton() {
    if (mode() == kDismissMode) {
        close();
    } else if (mode() == kWaitMode) {
        // Mode 3 has no branch, so its second button does nothing. A missing record gives an empty
        // text; with "Login" as its first text and 10 stored, the wording below reads "Login will
        // be tried again in 10 s."
        const ConnectionTexts* record = connectionDialogRecord();
        showMessage(popupPartsText("connection.170.wait", "<TEXT> will be tried again in <VALUE1> s.")
                        .replace(String("<TEXT>"), record != nullptr ? (*record)[0] : String())
                        .replace(String(kSavedDataValueTokens[0]), String::format("%d", values_[0])));
    }
}

std::unique_ptr<PanelTextProvider> makeSavedDataTexts() {
    // The row count is computed from the table, so an added row needs no change here.
    return std::make_unique<KeyedTextProvider>("saved_data", kSavedDataTexts,
                                               static_cast<int>(sizeof(kSavedDataTexts) / sizeof(kSavedDataTexts[0])));
}

std::unique_ptr<PanelTextProvider> makeConnectionDialogTexts() {
    return std::make_unique<KeyedTextProvider>("connection", kConnectionTexts,
                                               static_cast<int>(sizeof(kConnectionTexts) / sizeof(kConnectionTexts[0])));
}

} // namespace ql
