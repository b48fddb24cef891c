/*
 * Presses buttons and types text on a run of popups and screen widgets through their own handlers,
 * then prints one line per block with what came of it. The popups go through the popup manager,
 * and a block whose popup is refused prints a "not opened" line instead, while the widgets, the
 * grid, the preview and the status cards are plain locals the manager is not given here. Later
 * steps change the same objects, so earlier values are copied into locals before the next press.
 * The callbacks handed to these objects record into locals of the function, which is how the
 * printed counts come about.
 */
#include "main/HomeTourPanelScreens.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "screens/AppearancePreview.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "screens/SavedDataPanels.h"
#include "screens/TextEntryPanels.h"
#include "core/LongId.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeLogic.h"
#include "tilemap/MapEditController.h"
#include "ui/ClipSlot.h"
#include "ui/Button.h"
#include "ui/CategoryGridView.h"
#include "ui/DrawContext.h"
#include "ui/EntryStatusButton.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PanelScreens.h"
#include "ui/PopupManager.h"
#include "ui/RequestPanel.h"
#include "ui/TextField.h"
#include "ui/WidgetScreens.h"

namespace {

const char* panelTourYes(bool on) { return on ? "yes" : "no"; }

// True from the moment a panel starts closing, so the answer can be read straight after a press
// without waiting for the close to finish.
bool panelTourGone(const ql::Panel& panel) { return panel.isClosing() || panel.isClosed(); }

// Hands the panel over to the popup manager and returns a plain pointer the caller does not own,
// or nullptr when showPopup refuses it. Callers therefore test the result before they use it.
template <typename T>
T* panelTourShow(std::unique_ptr<T> made) {
    // Taken before the move below, because `made` is empty afterwards. The animation flag is set
    // at this point for the same reason.
    T* panel = made.get();
    made->setAnimatesOpen(false);
    return ql::getPopupManager()->showPopup(std::move(made), true) ? panel : nullptr;
}

// Returns a copy, so the title read before a press stays as it was when the panel changes its
// page. A panel without a title field gives an empty string.
std::string panelTourTitle(const ql::PageStackPanel& panel) {
    return panel.titleField() != nullptr ? std::string(panel.titleField()->getText().view()) : std::string();
}

} // namespace

void runHomeTourPanelScreens(double seconds) {
    // The values go straight to printf, so text has to be passed as a char pointer and has to
    // match its format mark; a std::string or ql::String object cannot go through. The flush puts
    // each line out at once, so the lines already printed survive if a later block ends the
    // program.
    auto line = [seconds](const char* format, auto... values) {
        std::printf("[%7.3f] home popups: ", seconds);
        std::printf(format, values...);
        std::printf("\n");
        std::fflush(stdout);
    };
    // Without a popup manager the whole step ends with no output, the widget blocks further down
    // included.
    if (ql::getPopupManager() == nullptr) {
        return;
    }

    // The page stack: two pages, the back button twice (the second closes it on its last page).
    if (ql::PageStackPanel* stack = panelTourShow(std::make_unique<ql::PageStackPanel>(true, true))) {
        stack->pushPage(std::make_unique<ql::TextStackPage>(ql::String("TID_ACCOUNT_FLOW_TITLE"), ql::String("first")));
        stack->pushPage(std::make_unique<ql::TextStackPage>(ql::String("TID_PAGE_STACK_TITLE"), ql::String("second")));
        // The button and the title are read while both pages are still stacked; the presses below
        // change them.
        const bool backShown = stack->stackBackButton() != nullptr && stack->stackBackButton()->isVisible();
        const std::string topTitle = panelTourTitle(*stack);
        stack->onButtonPressed(*stack->stackBackButton());
        // Read between the two presses: with two pages pushed, one step back is expected to leave
        // 1.
        const int left = stack->pageCount();
        const std::string backTitle = panelTourTitle(*stack);
        stack->onButtonPressed(*stack->stackBackButton());
        line("page stack: 2 pages under \"%s\", back shown %s; back: %d page under \"%s\"; back again: closed %s",
             topTitle.c_str(), panelTourYes(backShown), left, backTitle.c_str(), panelTourYes(panelTourGone(*stack)));
        stack->close();
    } else {
        line("page stack not opened");
    }

    // The type-the-word confirmation: the word typed as the player would, then the confirm button.
    int answered = -1;
    if (ql::ConfirmWordPanel* confirm = panelTourShow(std::make_unique<ql::ConfirmWordPanel>(
            42, ql::String("TID_NOTICE_DEFAULT_NAME"), ql::String("3 members"), [&answered](int value) { answered = value; }))) {
        // Taken before anything is typed, so the line can show whether the button starts out off.
        // A missing button also reads as "no".
        const bool enabledBefore = confirm->confirmButton() != nullptr && confirm->confirmButton()->isEnabled();
        if (confirm->entry() != nullptr && confirm->confirmButton() != nullptr) {
            confirm->entry()->setActive(true);
            // The word is asked of the panel, not written out here, so the entry matches whatever
            // text the panel expects.
            confirm->entry()->view().insertText(confirm->expectedWord());
            // Gives the panel one frame of 1/30 s with the typed word before the confirm button is
            // pressed.
            confirm->update(1.0f / 30.0f);
            confirm->onButtonPressed(*confirm->confirmButton());
        }
        line("confirm word: \"%s\", entry of %d, confirm enabled before typing %s; answered %d, closed %s",
             confirm->messageText().c_str(), confirm->entryLength(), panelTourYes(enabledBefore), answered,
             panelTourYes(panelTourGone(*confirm)));
        confirm->close();
    } else {
        line("confirm word not opened");
    }

    // The waiting request panel, frame by frame at 2 frames a second until its wait ends.
    std::vector<int> types;
    ql::RequestPanel::WaitServices services;
    // Both senders note just the message type and report success; the ids and the text are dropped
    // and nothing leaves the program. `types` thus keeps the order of the messages whichever of
    // the two the panel calls.
    services.sendId = [&types](int, int type, const ql::LongId&) {
        types.push_back(type);
        return true;
    };
    services.sendIdAndText = [&types](int, int type, const ql::LongId&, const ql::String&) {
        types.push_back(type);
        return true;
    };
    // `services` is moved into the panel here, so both callbacks have to be set before this point.
    if (ql::RequestPanel* wait = panelTourShow(
            std::make_unique<ql::RequestPanel>(ql::LongId(0, 4821), ql::String("a player of the ranking"), std::move(services)))) {
        const int stateAtStart = wait->requestState();
        int frames = 0;
        // The cap of 8 frames bounds the wait to 8 x 0.5 = 4 simulated seconds. A panel still open
        // by then ends the loop too and is reported as closed "no" after 8 frames.
        while (!panelTourGone(*wait) && frames < 8) {
            wait->update(0.5f);
            ++frames;
        }
        // Up to two message types are printed, with 0 for one that was not sent: a single message
        // of type N reads "N then 0".
        line("waiting request: state %d, then %d after %d frame(s) of 0.5 s, messages %d then %d, closed %s", stateAtStart,
             wait->requestState(), frames, types.empty() ? 0 : types[0], types.size() > 1 ? types[1] : 0,
             panelTourYes(panelTourGone(*wait)));
        wait->close();
    } else {
        line("waiting request not opened");
    }

    // The slot panel (the saved-data dialog) with a view shown beside it: the shade does not close it, its
    // close closes the view too.
    if (ql::SlotPanel* slot = panelTourShow(std::make_unique<ql::SlotPanel>(ql::makeSavedDataTexts()))) {
        ql::Popup view;
        slot->setSubView(&view);
        // Asked while the panel is still open, before the close below.
        const bool outside = slot->closesOnOutsideTap();
        slot->close();
        // The closed state printed is that of `view`, not of the slot panel, so it shows whether
        // the panel's close reached the view beside it.
        line("slot panel: mode %d \"%s\"; outside taps close it %s; closed with its view %s", slot->mode(),
             slot->shownTitle().c_str(), panelTourYes(outside), panelTourYes(panelTourGone(view)));
    } else {
        line("slot panel not opened");
    }

    // The screen parts: a code typed and submitted, markers along a path, a toggle row pressed, a layer drawn.
    std::vector<std::string> codes;
    // The codes typed below have 8 characters, the same number as given here. The callback copies
    // each code into `codes` and returns true to accept it.
    ql::CodeEntryWidget code(8, [&codes](const ql::String& entered) {
        codes.emplace_back(entered.view());
        return true;
    });
    // Stays true when one of the widget's parts is missing, so a "yes" next to 0 codes can mean
    // that nothing was typed at all.
    bool readyBefore = true;
    if (code.editButton() != nullptr && code.submitButton() != nullptr && code.entry() != nullptr) {
        readyBefore = code.submitButton()->isEnabled();
        code.onButtonPressed(*code.editButton());
        code.entry()->view().insertText("QL7F2026");
        code.update(1.0f / 30.0f);
        code.onButtonPressed(*code.submitButton());
        // A second press with no reply in between: one code in `codes` afterwards means the widget
        // ignored it, two mean it was sent again.
        code.onButtonPressed(*code.submitButton());
    }
    const bool busyAfterSubmit = code.isBusy();
    // Marks where the button's codes end. With one code sent by button and one by the return key,
    // `codes` holds 2 and this is 1, so the line knows that codes.back() came from the key.
    const size_t buttonSent = codes.size();
    // The reply comes; a new code typed and sent with the keyboard's return key, then the key pressed again.
    int returnSent = 0;
    if (code.editButton() != nullptr && code.entry() != nullptr) {
        code.setBusy(false);
        code.onButtonPressed(*code.editButton());
        // Cleared first because insertText adds to the text already there; the field then holds
        // just the new code, whatever the first submit left behind.
        code.entry()->setText(ql::String());
        code.entry()->view().insertText("QL7F2027");
        const size_t before = codes.size();
        // A line break inserted as text plays the return key. Two are inserted with no reply
        // between them, so returnSent is 1 if the second is ignored and 2 if both send.
        code.entry()->view().insertText("\n");
        code.entry()->view().insertText("\n");
        returnSent = static_cast<int>(codes.size() - before);
    }
    ql::PathMarkers markers;
    // The corners are (0, 0), (600, 0) and (600, 400), so the path is 600 + 400 = 1000 long, the
    // figure the line prints. The function given last scales path points to the screen: (600, 400)
    // becomes (38400, 25600).
    markers.show({0, 600, 600}, {0, 0, 400}, [](float x, float y) { return std::make_pair(x * 64.0f, y * 64.0f); });
    ql::ToggleRow toggle;
    toggle.setIndex(3);
    if (toggle.toggleButton() != nullptr) {
        toggle.onButtonPressed(*toggle.toggleButton());
    }
    // A row of the map editor: pressed while editing, it flips option 7 in the edited map's option set.
    const ql::TileKindSet kinds = ql::TileKindSet::fromTables();
    ql::MapEditController editor(kinds);
    int editorRefreshes = 0;
    ql::ToggleRow optionRow;
    optionRow.setIndex(7);
    // In order: whether the map is being edited, the toggle itself, the mark that the map has
    // changed, and the refresh. They refer to `editor` and `editorRefreshes`, which are declared
    // earlier and so are destroyed after the row.
    optionRow.setEditor({[] { return true; }, [&editor](int index) { return editor.toggleOptionId(index); },
                         [&editor] { editor.markDirty(); }, [&editorRefreshes] { ++editorRefreshes; }});
    std::string optionSets;
    // Two presses, so the option goes one way and back. When the row and the editor agree the text
    // reads "on {7} then off {}"; something like "on {}" would mean that the row's look and the
    // option set have come apart. Without a toggle button the text stays empty.
    for (int press = 0; press < 2 && optionRow.toggleButton() != nullptr; ++press) {
        optionRow.onButtonPressed(*optionRow.toggleButton());
        optionSets += press == 0 ? "" : " then ";
        optionSets += optionRow.isOn() ? "on" : "off";
        optionSets += std::string(" {") + (editor.optionSet().contains(7) ? "7" : "") + "}";
    }
    ql::BlendLayer layer(3);
    ql::DrawContext measure;
    measure.measuring = true;
    // The layer's effect is read from measure.blendMode after this call, so the line reports the
    // mode that the layer leaves set for whatever is drawn next.
    layer.draw(measure, ql::Matrix2x3{}, ql::ColorTransform{}, 0, 0.0f);
    line("code entry: submit enabled before typing %s, %zu code(s) sent (%s), busy %s; after the reply the return key "
         "sent %d (%s), busy %s; path of 1000: %zu marker(s) and the end %s; toggle row on %s at frame %d; blend layer 3 "
         "leaves mode %u; editor option row %s, map changed %s, %d refresh(es)",
         panelTourYes(readyBefore), buttonSent, codes.empty() ? "" : codes[0].c_str(),
         panelTourYes(busyAfterSubmit), returnSent, codes.size() > buttonSent ? codes.back().c_str() : "",
         panelTourYes(code.isBusy()),
         markers.markers().size(), markers.endMarker() != nullptr ? "marked" : "unmarked", panelTourYes(toggle.isOn()),
         toggle.shownFrame(), measure.blendMode, optionSets.c_str(), panelTourYes(editor.isDirty()), editorRefreshes);
    // Done after the line above, which still reads the widget's state.
    if (code.entry() != nullptr) {
        code.entry()->setActive(false);
    }

    // The category grid: eleven items in category 7 (the player's current item among them), category 9
    // without rows, then the first tab pressed.
    ql::CategoryGridSource source;
    // Ids are category * 100 + i: category 7 gives 701 to 711, so the current item 705 is its
    // fifth. Category 6 gives 601 to 603, and category 9 gives an empty list, in step with hasRows
    // below.
    source.items = [](int category) {
        std::vector<int> ids;
        for (int i = 1; category != 9 && i <= (category == 6 ? 3 : 11); ++i) {
            ids.push_back(category * 100 + i);
        }
        return ids;
    };
    source.hasRows = [](int category) { return category != 9; };
    // Category 10 is the one category with an unlock number other than 0.
    source.unlockNumber = [](int category) { return category == 10 ? 25 : 0; };
    source.unlockedCategories = [] { return 4; };
    source.currentItem = [] { return 705; };
    // The callbacks move into the grid here; `source` must not be used after this.
    ql::CategoryGridView grid(std::move(source));
    grid.refresh(true);
    std::string looks;
    for (int tab = 0; tab < ql::category_grid::kTabCount; ++tab) {
        // One letter per tab, in tab order. An empty look adds nothing, which would make the text
        // shorter than kTabCount.
        looks += std::string(grid.tabLook(tab).view().substr(0, 1));
    }
    std::set<float> columns;
    int marked = 0;
    for (const ql::CategoryGridView::Item& item : grid.items()) {
        // Columns are counted as the different x positions in the first row, meaning the items
        // with the same y as the first item. The exact float comparison relies on items of one row
        // getting the very same y. Items in later rows would add no new column and are left out.
        if (item.widget->getY() == grid.items().front().widget->getY()) {
            columns.insert(item.widget->getX());
        }
        // Adds up ids instead of counting: 705 means that item alone is marked, 0 means none, and
        // 705 with 706 would show as 1411.
        marked += item.marked ? item.id : 0;
    }
    // Category and item count are copied before the tab press, which may fill the grid with
    // another category's items.
    const int category = grid.category();
    const size_t shown = grid.items().size();
    if (grid.tabButton(0) != nullptr) {
        grid.onButtonPressed(*grid.tabButton(0));
    }
    line("category grid: category %d, tabs %s, %zu items in %zu columns, item %d marked; first tab: category %d with "
         "%zu items",
         category, looks.c_str(), shown, columns.size(), marked, grid.category(), grid.items().size());

    // The appearance preview: the running home's current appearance of the first character row, then an
    // appearance selected from a row of table 48 that names its clip.
    const ql::HomeMode* home = ql::runningHomeMode();
    // Null when no home is running; the preview calls below are then made with a null context.
    const ql::HomeContext* context = home != nullptr ? home->logic().getHomeContext() : nullptr;
    ql::AppearancePreviewPart preview;
    // The mode, the entry and the selected parts are set first; showAppearancePreview then works
    // from them, and items() is read after the call.
    preview.mode = ql::appearance_preview::kCurrentMode;
    preview.entry = ql::DataTables::getRow(16, 0);
    ql::showAppearancePreview(preview, context);
    const size_t current = preview.items().size();
    preview.mode = 0;
    // Parts are numbered from 1. All four take the same row, so the name of the first item's row
    // stands for the whole selection in the printed line.
    for (int part = 1; part <= 4; ++part) {
        preview.selected.setPart(part, ql::DataTables::getRow(48, 0), false);
    }
    ql::showAppearancePreview(preview, context);
    int loaded = 0;
    for (const auto& item : preview.items()) {
        // Counts an item only when it has a slot and that slot holds a clip, so a number below the
        // item count points to clips that did not load.
        loaded += item->slot() != nullptr && item->slot()->getClip() != nullptr ? 1 : 0;
    }
    const ql::GameData* shownRow = preview.items().empty() ? nullptr : preview.items().front()->row();
    line("appearance preview: current %zu part(s); selected: %zu part(s) of %s, %d with their clips, third part %s",
         current, preview.items().size(), shownRow != nullptr ? shownRow->getNameText().c_str() : "none", loaded,
         preview.thirdPart() != nullptr ? "kept" : "none");

    // The entry status card: a pending entry dims it, then the entry turns ready; the request button sends.
    struct TourStatusContext : ql::EntryStatusContext {
        ql::EntryStatusLook lookAfter(const ql::StatusEntry& entry, const ql::EntryStatusLook& before) override {
            // An entry in state 0 leaves a card that already has a label as it was; the open look
            // is given only to a card without one.
            if (entry.state == 0 && !before.labelKey.isEmpty()) {
                return before;
            }
            ql::EntryStatusLook look;
            look.labelKey = ql::String(entry.state == 2   ? "TID_ENTRY_STATUS_READY"
                                       : entry.state == 1 ? "TID_ENTRY_STATUS_PENDING"
                                                          : "TID_ENTRY_STATUS_OPEN");
            look.highlighted = entry.state == 2;
            look.dimmed = entry.state == 1 ? 1 : 0;
            look.enabled = entry.state != 1;
            return look;
        }
        bool setsCardFlag() const override { return true; }
        bool confirms(int) override { return true; }
        void onRequestSent() override { ++told; }
        int told = 0;
    };
    TourStatusContext statusContext;
    int requests = 0;
    // Two separate cards are built, not one that changes: their entries differ in the second
    // number, 1 here and 2 below. They share the context and the request counter, so `requests`
    // and `told` cover both, although only the second card is pressed.
    ql::EntryStatusButton card({{1, 1}}, &statusContext, nullptr, {nullptr, [&requests] {
                                                                      ++requests;
                                                                      return true;
                                                                  }});
    const std::string pendingLook(card.shownLook().view());
    const std::string pendingLabel(card.mainButton() != nullptr ? card.mainButton()->getLastLabelText().view() : "");
    ql::EntryStatusButton ready({{1, 2}}, &statusContext, nullptr, {nullptr, [&requests] {
                                                                       ++requests;
                                                                       return true;
                                                                   }});
    // One press is made, so a request that goes through leaves `requests` at 1; `told` shows
    // separately whether the context heard of it.
    if (ready.requestButton() != nullptr) {
        ready.onButtonPressed(*ready.requestButton());
    }
    // The mask tests a single bit: flags of 17 give 17 & 16 = 16, printed as "set", while 15 gives
    // 0, printed as "clear".
    line("entry status card: \"%s\" %s, then \"%s\" %s; request sent %d, context told %d, flag 16 %s", pendingLabel.c_str(),
         pendingLook.c_str(), ready.mainButton() != nullptr ? ready.mainButton()->getLastLabelText().c_str() : "",
         std::string(ready.shownLook().view()).c_str(), requests, statusContext.told, (ready.flags() & 16u) != 0 ? "set" : "clear");
}
