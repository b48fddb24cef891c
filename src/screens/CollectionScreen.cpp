/*
 * Runs a tabbed popup in which the player picks one row, or the empty choice, for a subject row.
 * The constructor registers a clip file built in memory, turns its tab placeholders into buttons
 * and adds a scroll view. A press on a tab goes through selectTab, which sets the tab state first
 * and then has fillGrid destroy, filter, build, sort and lay out the cells. A press on a cell ends
 * in queueChoice, which hands a command to the home and closes through closeOnce. The clips form
 * one tree that refers to widgets owned elsewhere, so teardown detaches before it destroys.
 */
#include "screens/CollectionScreen.h"

#include <algorithm>
#include <cmath>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ModelViewportDisplay.h"
#include "screens/RowModelView.h"
#include "core/Array.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table52Data.h"
#include "home/CharacterChoices.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "home/Table52Variants.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/RowTextHelpers.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using CS = CollectionScreen;

// One child of a timeline: the id of a part added to the same writer, the instance name by which
// the screen later looks it up, and its offset from the timeline's origin.
struct CollectionPlaced {
    uint16_t id;
    const char* name;
    float x, y;
};

// One timeline whose frames (one per label, or one unlabelled frame) place the same children.
void addCollectionTimeline(ClipFileWriter& w, uint16_t id, const std::vector<CollectionPlaced>& children,
                           const std::vector<const char*>& labels = {}) {
    // A placement names its child by position in the named list, so both lists are filled in the
    // same loop. Each frame then takes a copy of the same placements: going to another label
    // changes the current frame but not what is drawn.
    std::vector<ClipFileChild> named;
    std::vector<ClipFilePlacement> placed;
    for (size_t i = 0; i < children.size(); ++i) {
        named.push_back({children[i].id, String(children[i].name)});
        Matrix2x3 at;
        at.tx = children[i].x;
        at.ty = children[i].y;
        placed.push_back({static_cast<int16_t>(i), w.addMatrix(at), 0xFFFF});
    }
    std::vector<ClipFileFrame> frames;
    // An empty label list would give no frames at all and thus nothing to show, hence the single
    // unlabelled frame.
    if (labels.empty()) {
        frames.push_back({placed, String()});
    }
    for (const char* label : labels) {
        frames.push_back({placed, String(label)});
    }
    w.addTimelineFrames(id, named, frames);
}

// collection_screen: four tabs (each with a label and a marker that the screen hides), the list part with its
// empty-list notice, the scroll reference and the selected-choice text. The three cells are 100 x 80, each
// with a hidden marker: the row cell has one slot, the pair cell two, the name cell a text field.
std::shared_ptr<ClipFile> makeCollectionScreenFile() {
    // Shapes, text fields and timelines share one range of ids, and a timeline refers to its
    // children by id alone, so a new part needs an id that no other part here uses. The instance
    // names come from the constants the screen searches with; a name changed in only one place
    // makes the lookup fail.
    ClipFileWriter w;
    w.addShape(1, {{-36, -14, 36, 14, 90, 110, 150, 255}});  // tab face
    w.addShape(2, {{-4, -4, 4, 4, 255, 60, 60, 255}});       // marker
    w.addShape(3, {{-50, -40, 50, 40, 210, 205, 190, 255}}); // cell face
    w.addShape(4, {{-20, -20, 20, 20, 255, 0, 255, 255}});   // slot placeholder
    w.addShape(5, {{-2, -2, 2, 2, 255, 0, 255, 255}});       // reference
    w.addTextField(6, String(), {-46, -10, 46, 10});
    w.addTextField(7, String(), {-150, -12, 150, 12});
    w.addTextField(8, String("TID_COLLECTION_EMPTY"), {-150, -12, 150, 12});
    w.addTextField(9, String(), {-34, -10, 34, 10});
    w.addShape(16, {{-60, -60, 60, 60, 40, 60, 90, 255}}); // model placeholder
    w.addShape(17, {{-24, -24, 24, 24, 255, 220, 0, 255}}); // selection frame
    addCollectionTimeline(w, 10, {{1, "face", 0, 0}, {2, CS::kMarkerName, 30, -10}, {9, GameButton::kLabelName, 0, 0}},
                          {CS::kUnselectedLabel, CS::kSelectedLabel});
    addCollectionTimeline(w, 11, {{8, CS::kEmptyListName, 0, 0}});
    using SV = SelectedItemView;
    addCollectionTimeline(w, 18, {{16, row_model_view::kPlaceholderName, 0, 0}});
    addCollectionTimeline(w, 19, {{18, row_model_view::kContainerName, 0, 0}, {4, SV::kItemSlot, 90, 30}});
    addCollectionTimeline(w, 20, {{17, "frame", 0, 0}, {4, SV::kRowSlot, 0, 0}}, {"on", "shine", "end"});
    // The screen itself. The four tabs are instances of the same timeline 10 and differ only by
    // name and offset; the parts nested in it (10, 11 and 19) are timelines of their own, so their
    // children are found inside the part and not among the screen's direct children.
    addCollectionTimeline(w, 12, {{10, CS::kTabNames[0], -120, 0},
                                  {10, CS::kTabNames[1], -40, 0},
                                  {10, CS::kTabNames[2], 40, 0},
                                  {10, CS::kTabNames[3], 120, 0},
                                  {7, CS::kSelectedField, 0, 30},
                                  {11, CS::kListPart, 0, 120},
                                  {5, CS::kScrollReference, 0, 0},
                                  {19, SV::kPartName, 260, 60}});
    addCollectionTimeline(w, 13, {{3, "face", 0, 0}, {2, CS::kMarkerName, 40, -30}, {4, CS::kSlotName, 0, 0}},
                          {CS::kCellLabel, CS::kSelectedLabel});
    addCollectionTimeline(w, 14, {{3, "face", 0, 0},
                                  {2, CS::kMarkerName, 40, -30},
                                  {4, CS::kPairSlotNames[0], -24, 0},
                                  {4, CS::kPairSlotNames[1], 24, 0}});
    addCollectionTimeline(w, 15, {{3, "face", 0, 0}, {2, CS::kMarkerName, 40, -30}, {6, CS::kNameField, 0, 0}});
    w.addExport(CS::kScreenExport, 12);
    w.addExport(SV::kSelectionExport, 20);
    w.addExport(CS::kCellExports[0], 13);
    w.addExport(CS::kCellExports[1], 14);
    w.addExport(CS::kCellExports[2], 15);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(CS::kClipFile)));
}

// A copy of the key's text (localize hands back the key itself when it has none).
String collectionText(const char* key) {
    const String name(key);
    const String* text = localize(name);
    return text != nullptr ? *text : name;
}

// Gives a field without a font the first one of the font manager. A field that already has a font
// keeps it, and null is accepted so that callers can pass a failed lookup straight on.
void collectionEnsureFont(TextField* field) {
    if (field != nullptr && field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
}

// The slot code of a tab's choices in the home (the row-choice command's value).
int collectionSlotOfTab(int tab) {
    // Indexed by tab, so tab 1 gives 1 and tab 2 gives kStyleMode; a tab outside the range gives
    // -1. These are the same codes that the selectEntryMode methods send, and the two must stay in
    // step, or the screen would read the current choice from another slot than the one it writes.
    static constexpr int kSlots[CS::kTabCount] = {0, 1, CS::kStyleMode, CS::kTitleMode};
    return tab >= 0 && tab < CS::kTabCount ? kSlots[tab] : -1;
}

// The row's own clip in place of the cell's named slot; false when the clip or the slot is missing (the
// clip file reports a missing file or export).
bool collectionPlaceRowClip(MovieClip& cell, const String& file, const String& exportName, const char* slot,
                            const char* stopLabel) {
    // Everything that can be checked without loading is checked first, so a row without a clip
    // leaves the placeholder in its place.
    DisplayObject* placeholder = cell.getChildByName(slot);
    if (placeholder == nullptr || file.isEmpty() || exportName.isEmpty()) {
        return false;
    }
    std::unique_ptr<MovieClip> rowClip = loadClipInitNamed(file, exportName);
    if (rowClip == nullptr) {
        return false;
    }
    // Without the label the clip rests on its last frame: one of 12 frames stops at index 11. The
    // lower bound of 0 covers a clip that reports no frames. With a null label the clip is left as
    // it was loaded.
    if (stopLabel != nullptr) {
        const int frame = rowClip->getFrameIndexByLabel(stopLabel);
        rowClip->gotoAndStop(frame >= 0 ? frame : std::max(0, rowClip->getFrameCount() - 1));
    }
    cell.replaceChild(placeholder, std::move(rowClip));
    return true;
}

} // namespace

// ---- SelectedItemView ----

SelectedItemView::SelectedItemView(MovieClip* part) : part_(part) {}

SelectedItemView::~SelectedItemView() {
    model_.reset(); // leaves the part's model frame while the part stands
}

// Swaps the part's named child for a fresh selection clip and returns it as a borrowed pointer,
// since the part owns it after the swap. Null means that the slot or the clip was missing. It
// works on the first placeholder as well as on the clip an earlier refresh put there.
MovieClip* SelectedItemView::attachLoadedClip(const char* slot) {
    DisplayObject* old = part_ != nullptr && slot != nullptr ? part_->getChildByName(slot) : nullptr;
    if (old == nullptr) {
        reportError(String::format("selected item view: no slot %s", slot != nullptr ? slot : "(none)"));
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(String(CollectionScreen::kClipFile), String(kSelectionExport));
    if (clip == nullptr) {
        return nullptr;
    }
    // Taken before the move, because the unique pointer is empty once the clip has been handed to
    // the part.
    MovieClip* shown = clip.get();
    std::unique_ptr<DisplayObject> replaced = part_->replaceChild(old, std::move(clip));
    if (replaced == nullptr) {
        reportError(String::format("selected item view: %s is not an instance of its part", slot));
        return nullptr;
    }
    // Only the translation is kept: scale goes back to 1 and shear to 0. A matrix with a scale of
    // 0.5 at (90, 30) becomes full size at (90, 30).
    Matrix2x3 place = shown->getMatrix();
    place.a = place.d = 1.0f;
    place.b = place.c = 0.0f;
    shown->setMatrix(place);
    shown->gotoAndStop(0);
    shown->play();
    // The old clip is destroyed with its owner when this method returns, and the row clip placed
    // inside it goes too. Both borrowed pointers are cleared so that neither outlives its object.
    if (old == selection_) {
        selection_ = nullptr;
        rowClip_ = nullptr;
    }
    return shown;
}

// Rebuilds the view from nothing: the subject's model, a fresh selection clip, and the choice's
// own clip inside that. A null subject gives no model and a null choice leaves the selection clip
// without a row clip.
void SelectedItemView::refresh(const GameData* subject, const GameData* choice) {
    if (part_ == nullptr) {
        return;
    }
    // The previous model has to leave the part's model frame before another is created for the
    // same part.
    model_.reset();
    // The table id is what makes the cast valid; a subject from another table is treated as having
    // no model.
    const auto* character = subject != nullptr && subject->getTableId() == 16 ? static_cast<const CharacterData*>(subject)
                                                                               : nullptr;
    if (const Table29Data* appearance = character != nullptr ? character->getDefaultAppearance() : nullptr) {
        model_ = createRowModelView(nullptr, appearance, part_);
    }
    selection_ = attachLoadedClip(kItemSlot);
    rowClip_ = nullptr;
    if (selection_ == nullptr || choice == nullptr) {
        return;
    }
    // Only tables 28 and 52 supply a clip here. For a choice from another table, such as the rows
    // of table 76 on the last tab, both strings stay empty and nothing is loaded.
    String file;
    String exportName;
    if (choice->getTableId() == 28) {
        const auto* order = static_cast<const Table28Data*>(choice);
        file = order->getClip();
        exportName = order->getClipExport();
    } else if (choice->getTableId() == 52) {
        const auto* style = static_cast<const Table52Data*>(choice);
        file = style->getClipFile();
        exportName = style->getClipExport();
    }
    DisplayObject* slot = selection_->getChildByName(kRowSlot);
    std::unique_ptr<MovieClip> clip = slot != nullptr && !file.isEmpty() && !exportName.isEmpty()
                                          ? loadClipInitNamed(file, exportName)
                                          : nullptr;
    if (clip != nullptr) {
        rowClip_ = clip.get();
        selection_->replaceChild(slot, std::move(clip));
    }
}

// The static builds the file on the first call only; later calls register the same shared instance
// again, so repeated calls cost no rebuild.
void registerCollectionScreenParts() {
    static const std::shared_ptr<ClipFile> file = makeCollectionScreenFile();
    registerBuiltInClipFile(String(CollectionScreen::kClipFile), file);
}

CollectionScreen::CollectionScreen(const GameData* subject, HomeMode* home, float viewWidth, float viewHeight,
                                   bool horizontal)
    : Popup(kDefaultKind), subject_(subject), home_(home), horizontal_(horizontal) {
    setKindValue(kCollectionKind);
    // Adds the count that queueChoice passes on with chosen_, which is 1 for a queued command and
    // 0 for a refused one. The callback captures this and so must not be called after the screen
    // is gone.
    chosen_.own = [this](int queued) { pendingCount_ += queued; };
    // Has to come before the first instantiatePanelPart, which finds the clip file by its
    // registered name.
    registerCollectionScreenParts();
    clip_ = instantiatePanelPart(String(kClipFile), String(kScreenExport));
    view_ = std::make_unique<ScrollView>(viewWidth, viewHeight);
    view_->setScrollerIntOption(12); // pinned to the top-left corner
    viewHolder_ = WidgetHolder<ScrollView>(view_.get(), view_.get());
    view_->setScrollX(horizontal);
    view_->setScrollY(!horizontal);
    if (clip_ != nullptr) {
        addChild(clip_.get());
        for (int tab = 0; tab < kTabCount; ++tab) {
            std::unique_ptr<DisplayObject> face = clip_->removeChildInstance(clip_->getChildByName(kTabNames[tab]));
            if (face == nullptr) {
                reportError(String::format("collection screen: no %s", kTabNames[tab]));
                continue;
            }
            // The offset moves from the face to the button that now wraps it. If the face kept its
            // matrix, the offset would count twice: the first tab, placed at x = -120, would
            // appear at -240.
            const Matrix2x3 place = face->getMatrix();
            face->setMatrix(Matrix2x3::identity());
            auto button = std::make_unique<GameButton>();
            button->setName(String(kTabNames[tab]));
            button->setup(std::move(face), false);
            button->setMatrix(place);
            collectionEnsureFont(button->getOwnerClip() != nullptr ? button->getOwnerClip()->findTextField(GameButton::kLabelName)
                                                                   : nullptr);
            button->setLabel(collectionText(kTabKeys[tab]));
            button->setOnClick([this, tab] { selectTab(tab); });
            // The clip gets a plain pointer while tabButtons_ keeps the ownership, which is why
            // the destructor takes the buttons out of the clip again.
            clip_->addChild(button.get());
            tabButtons_.push_back(std::move(button));
        }
        scrollReference_ = clip_->getChildByName(kScrollReference);
        collectionEnsureFont(clip_->findTextField(kSelectedField));
        collectionEnsureFont(clip_->findTextField(kEmptyListName));
        if (MovieClip* part = clip_->findMovieClip(SelectedItemView::kPartName)) {
            selectedView_ = std::make_unique<SelectedItemView>(part);
        }
    }
    addChild(view_.get());
}

// The order matters. The selected view goes first because its model sits in a part of clip_. Cells
// leave the scroll view and tabs leave the clip before their owners free them, and the holder
// drops its pointers to the view before the view itself is removed.
CollectionScreen::~CollectionScreen() {
    selectedView_.reset();
    destroyCells();
    view_->clearContent();
    if (clip_ != nullptr) {
        for (const auto& tab : tabButtons_) {
            clip_->removeChild(tab.get());
        }
    }
    tabButtons_.clear();
    viewHolder_ = WidgetHolder<ScrollView>();
    removeOwnedChild(view_);
    removeOwnedChild(clip_);
}

void CollectionScreen::update(float dt) {
    Popup::update(dt);
    viewHolder_.update(dt);
}

// The home given at construction wins over the running one. The result can still be null, so each
// caller checks it.
HomeMode* CollectionScreen::homeMode() const { return home_ != nullptr ? home_ : runningHomeMode(); }

CollectionCell* CollectionScreen::cell(int i) const {
    return i >= 0 && i < cellCount() ? cells_[static_cast<size_t>(i)].get() : nullptr;
}

GameButton* CollectionScreen::tabButton(int tab) const {
    return tab >= 0 && tab < static_cast<int>(tabButtons_.size()) ? tabButtons_[static_cast<size_t>(tab)].get()
                                                                  : nullptr;
}

bool CollectionScreen::isEmptyListShown() const {
    const MovieClip* list = clip_ != nullptr ? clip_->findMovieClip(kListPart) : nullptr;
    const DisplayObject* notice = list != nullptr ? list->getChildByName(kEmptyListName) : nullptr;
    return notice != nullptr && notice->isVisible();
}

String CollectionScreen::selectedText() const {
    const TextField* field = clip_ != nullptr ? clip_->findTextField(kSelectedField) : nullptr;
    return field != nullptr ? field->getText() : String();
}

// Makes a tab current and rebuilds all that depends on it. The tab number and entryFlag_ are set
// before fillGrid and refreshSelectedItem, which read currentTab_; entryFlag_ is true for tab 1
// alone and later decides the mode that a cell press sends.
void CollectionScreen::selectTab(int tab) {
    if (HomeMode* home = homeMode()) {
        home->refreshHomeScreen(0, nullptr);
    }
    currentTab_ = tab;
    entryFlag_ = tab == 1;
    for (size_t i = 0; i < tabButtons_.size(); ++i) {
        if (MovieClip* face = tabButtons_[i]->getOwnerClip()) {
            face->gotoAndStopAtLabel(static_cast<int>(i) == tab ? kSelectedLabel : kUnselectedLabel);
            face->setChildVisible(kMarkerName, false);
        }
    }
    fillGrid();
    refreshSelectedItem();
    // Comes after fillGrid, because layoutCells ends by scrolling to the origin and would override
    // this position. Without a reference clip the target is the origin as well.
    view_->scrollTo(0.0f, scrollReference_ != nullptr ? scrollReference_->getY() : 0.0f, 1.0f);
    pendingCount_ = 0;
}

// Each cell is taken out of the view before it is freed, since the view holds only a plain pointer
// to it. An entry can be null: the last tab stores one to stand for its empty list.
void CollectionScreen::destroyCells() {
    for (const auto& cell : cells_) {
        if (cell != nullptr) {
            view_->removeContent(cell.get());
        }
    }
    cells_.clear();
}

// Builds the cell of a row without adding it anywhere; null means the face could not be made. The
// kind picks the export: tabs 0 and 1 share kind 0, tab 2 gives 1 and tab 3 gives 2. A null row is
// the empty choice and yields a cell whose slots keep their placeholders, or the "none" text on
// the last tab.
std::unique_ptr<CollectionCell> CollectionScreen::makeCell(int tab, const GameData* row) {
    const int kind = tab <= 1 ? 0 : tab - 1;
    std::unique_ptr<MovieClip> face = instantiatePanelPart(String(kClipFile), String(kCellExports[kind]));
    if (face == nullptr) {
        return nullptr;
    }
    face->setChildVisible(kMarkerName, false);
    if (kind == 0) {
        face->gotoAndStopAtLabel(kCellLabel);
        const auto* order = row != nullptr && row->getTableId() == 28 ? static_cast<const Table28Data*>(row) : nullptr;
        if (order != nullptr) {
            collectionPlaceRowClip(*face, order->getClip(), order->getClipExport(), kSlotName, nullptr);
        }
    } else if (kind == 1) {
        const auto* style = row != nullptr && row->getTableId() == 52 ? static_cast<const Table52Data*>(row) : nullptr;
        for (const char* slot : kPairSlotNames) {
            if (style != nullptr) {
                collectionPlaceRowClip(*face, style->getClipFile(), style->getClipExport(), slot, kRowClipLabel);
            }
        }
    } else {
        TextField* name = nullptr;
        // The number shown counts from 1, so the row with index 2 reads as its text followed by
        // #3. A row whose text cannot be set falls through to the "none" text, just like a null
        // row.
        if (row != nullptr && (name = setTextFromRow(*face, row, kNameField)) != nullptr) {
            name->setText(String::format("%s #%d", name->getText().c_str(), row->getRowIndex() + 1));
        } else if ((name = face->findTextField(kNameField)) != nullptr) {
            name->setText(collectionText(kNoneKey));
        }
        collectionEnsureFont(name);
    }
    auto cell = std::make_unique<CollectionCell>(row);
    cell->setup(std::move(face), true);
    // A negative width means that nothing has been measured yet. The first cell built sets the
    // size for good, across tabs too, so the three cell exports must keep equal dimensions or the
    // grid would space the others wrongly.
    if (cellWidth_ < 0.0f) {
        cellWidth_ = cell->getWidth();
        cellHeight_ = cell->getHeight();
    }
    return cell;
}

// The press handlers keep only the row pointer, which is null for the empty choice. Tabs 0 and 1
// share a handler that tells them apart by entryFlag_.
void CollectionScreen::addCellForTab(int tab, const GameData* row) {
    std::unique_ptr<CollectionCell> cell = makeCell(tab, row);
    if (cell == nullptr) {
        return;
    }
    if (tab <= 1) {
        cell->setOnClick([this, row] { selectEntryModeA(row); });
    } else if (tab == 2) {
        cell->setOnClick([this, row] { selectEntryModeB(row); });
    } else {
        cell->setOnClick([this, row] { selectEntryModeC(row); });
    }
    cells_.push_back(std::move(cell));
}

void CollectionScreen::fillGrid() {
    destroyCells();
    const HomeMode* home = homeMode();
    const HomeLogic* logic = home != nullptr ? &home->logic() : nullptr;
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    const PlayerState* player = logic != nullptr ? logic->getPlayerState() : nullptr;
    const int tab = currentTab_;
    // Gathers the rows that really belong to the table. A missing table gives an empty list, and
    // null rows or rows with another table id are passed over, which makes the casts further down
    // valid.
    const auto tableRows = [](int table) {
        std::vector<const GameData*> rows;
        const DataTable* data = DataTables::getTable(table);
        for (int i = 0; data != nullptr && i < data->rowCount(); ++i) {
            const GameData* row = DataTables::getRow(table, i);
            if (row != nullptr && row->getTableId() == table) {
                rows.push_back(row);
            }
        }
        return rows;
    };
    switch (tab) {
    case 0:
    case 1: {
        // Without a home nothing can be checked: only the empty choice is offered.
        std::vector<const GameData*> rows{nullptr};
        if (logic != nullptr) {
            for (const GameData* row : tableRows(28)) {
                rows.push_back(row);
            }
        }
        for (const GameData* row : rows) {
            if (row != nullptr) {
                // A row with a character needs that character in time state 3 or a player who
                // holds its base. In state 1, for example, an unowned character drops the row,
                // while an owned one passes on to the row's own conditions. The logic pointer
                // needs no check here, as non-null rows are listed only when it exists.
                const GameData* character = static_cast<const Table28Data*>(row)->getCharacter().row();
                const bool owned = player != nullptr && character != nullptr && holdsBaseOf(*player, character);
                if ((character != nullptr && logic->getRowTimeState(character) != 3 && !owned) ||
                    !logic->rowConditionsMet(row)) {
                    continue;
                }
            }
            // The empty choice is tested as well, so it is not guaranteed a cell; 0 is the only
            // answer that lets a row in.
            if (logic != nullptr && logic->getRowAvailability(row, row == nullptr, tab) != 0) {
                continue;
            }
            addCellForTab(tab, row);
        }
        break;
    }
    case 2:
        // Without a home context this tab stays wholly empty: unlike tabs 0 and 1, it does not
        // even offer the empty choice.
        if (context != nullptr) {
            addCellForTab(tab, nullptr);
            for (const GameData* row : tableRows(52)) {
                if (logic->getRowAvailability(row, false, kStyleMode) == 0) {
                    addCellForTab(tab, row);
                }
            }
        }
        break;
    case 3:
        if (context != nullptr) {
            addCellForTab(tab, nullptr);
            for (const GameData* row : tableRows(76)) {
                if (context->isHeld(row)) {
                    addCellForTab(tab, row);
                }
            }
        }
        break;
    default:
        reportError(String::format(kUnknownTabFormat, tab));
        break;
    }
    sortCells();
    // The empty choice alone does not count as a list. With no held rows there is one cell, which
    // is replaced by a single null entry and the notice; with one held row there are two cells and
    // the grid stays. The sort has to be done by now, since its key functions would dereference
    // the null.
    if (tab == 3 && cells_.size() < 2) {
        destroyCells();
        cells_.push_back(nullptr);
    }
    if (clip_ != nullptr) {
        if (MovieClip* list = clip_->findMovieClip(kListPart)) {
            // Set on every fill and not only on the last tab, so the notice disappears again when
            // another tab is chosen.
            list->setChildVisible(kEmptyListName, tab == 3 && cells_.size() == 1 && cells_[0] == nullptr);
        }
    }
    layoutCells();
}

// Sorts plain pointers and then hands the ownership back in the new order. The rule depends on the
// tab: variants on tab 2, row index on tab 3, and otherwise the order of table 28, where a cell
// without such a row supplies null as its key.
void CollectionScreen::sortCells() {
    Array<CollectionCell*> order;
    for (const auto& cell : cells_) {
        order.add(cell.get());
    }
    const auto rowOf = [](const CollectionCell* cell) { return cell->row(); };
    if (currentTab_ == 2) {
        std::stable_sort(order.begin(), order.end(), [](const CollectionCell* a, const CollectionCell* b) {
            return compareTable52VariantsPreferring(a->row(), b->row(), nullptr);
        });
    } else if (currentTab_ == 3) {
        sortHoldersByRowIndex(order, rowOf);
    } else {
        sortHoldersByOrder(order, [](const CollectionCell* cell) {
            return cell->row() != nullptr && cell->row()->getTableId() == 28
                       ? static_cast<const Table28Data*>(cell->row())
                       : nullptr;
        });
    }
    // Ownership is given up for the whole list before any slot is refilled. If A and B were to
    // become B and A, resetting the first slot to B while it still owned A would delete A, which
    // the second slot needs. Nothing may return between the two loops, or the cells would leak.
    for (auto& cell : cells_) {
        (void)cell.release(); // each is taken again below, in the sorted order
    }
    for (int i = 0; i < order.count(); ++i) {
        cells_[static_cast<size_t>(i)].reset(order[i]);
    }
}

// Fills the view line by line: across and then down when it scrolls vertically, down and then
// across when it scrolls horizontally. Positions come from the index alone, so the cells must
// already be sorted.
void CollectionScreen::layoutCells() {
    const QuadRect area = view_->getClipRect();
    const float width = area.right - area.left;
    const float height = area.bottom - area.top;
    const int count = cellCount();
    if (cellWidth_ <= 0.0f || cellHeight_ <= 0.0f || count == 0) {
        view_->updateContentSize(0.0f, 0.0f);
        view_->scrollTo(0.0f, 0.0f, 1.0f);
        return;
    }
    // At least one column and one row, also for cells larger than the view.
    const int columns = std::max(1, static_cast<int>(std::floor(width / cellWidth_)));
    const int rows = std::max(1, static_cast<int>(std::floor(height / cellHeight_)));
    // Division rounded up, so that a partly filled last line still counts: 7 cells in 3 columns
    // give (7 + 2) / 3 = 3 lines.
    const int lines = horizontal_ ? (count + rows - 1) / rows : (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        CollectionCell* cell = cells_[static_cast<size_t>(i)].get();
        // The null entry of an empty list counts towards the size but has nothing to place.
        if (cell == nullptr) {
            continue;
        }
        float x = 0.0f;
        float y = 0.0f;
        if (horizontal_) {
            // Splits the unused height evenly above and below. A height of 200 with cells of 80
            // holds 2 rows and leaves a margin of 20, which puts the centres at 60 and 140. For a
            // cell taller than the view the margin is negative, and the cell stays centred.
            const float margin = (height - cellHeight_ * static_cast<float>(rows)) / 2.0f;
            y = margin + cellHeight_ * (static_cast<float>(i % rows) + 0.5f);
            x = cellWidth_ * (static_cast<float>(i / rows) + 0.5f);
        } else {
            // The same for the width: 340 with cells of 100 gives 3 columns and a margin of 20, so
            // with a cell height of 80 the cell at index 4 has its centre at (170, 120). The added
            // half is there because a cell is positioned by its centre.
            const float margin = (width - cellWidth_ * static_cast<float>(columns)) / 2.0f;
            x = margin + cellWidth_ * (static_cast<float>(i % columns) + 0.5f);
            y = cellHeight_ * (static_cast<float>(i / columns) + 0.5f);
        }
        cell->setPosition(x, y);
        view_->addContent(cell);
    }
    // The content grows along the scrolling axis only; across it, it matches the view exactly.
    if (horizontal_) {
        view_->updateContentSize(cellWidth_ * static_cast<float>(lines), height);
    } else {
        view_->updateContentSize(width, cellHeight_ * static_cast<float>(lines));
    }
    view_->scrollTo(0.0f, 0.0f, 1.0f);
}

// Shows what the home currently has assigned to the subject in this tab's slot, as text and in the
// selected item view. With no home, no subject, no assignment or no text for the row, the field
// reads "none". Without the text field the method stops early and leaves the view as it was.
void CollectionScreen::refreshSelectedItem() {
    TextField* field = clip_ != nullptr ? clip_->findTextField(kSelectedField) : nullptr;
    if (field == nullptr) {
        return;
    }
    const HomeMode* home = homeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const GameData* current = context != nullptr && subject_ != nullptr
                                  ? context->findSlotAssignment(subject_, collectionSlotOfTab(currentTab_))
                                  : nullptr;
    if (current == nullptr || setTextFromRow(*clip_, current, kSelectedField) == nullptr) {
        field->setText(collectionText(kNoneKey));
    }
    if (selectedView_ != nullptr) {
        selectedView_->refresh(subject_, current);
    }
}

// Sends the choice as a command and ends the popup. After the first choice choiceMade_ makes
// further presses do nothing, so one showing of the screen queues at most one command.
void CollectionScreen::queueChoice(const GameData* row, int mode) {
    if (choiceMade_) {
        return;
    }
    modeValue_ = mode;
    auto command = std::make_unique<SetRowChoiceCommand>();
    command->setRow(0, subject_);
    command->setRow(1, row);
    // Marks the empty choice explicitly, alongside the null row in argument 1.
    command->setBool(2, row == nullptr);
    command->setInt(3, mode);
    HomeMode* home = homeMode();
    const bool queued = home != nullptr && home->addCommand(std::move(command));
    if (!queued) {
        debugLog(home == nullptr ? "collection screen: no home for the choice" : "collection screen: choice refused");
        showRedNotice(kRefusedKey);
    }
    // Reached after a refusal too: the player then sees the notice, and the count passed on is 0
    // instead of 1.
    closeOnce(*this, choiceMade_, chosen_, queued ? 1 : 0);
}

// The flag is read at the time of the press. That matches the tab the cell was built for, because
// selectTab changes the flag and rebuilds the cells together.
void CollectionScreen::selectEntryModeA(const GameData* row) { queueChoice(row, entryFlag_ ? 1 : 0); }

void CollectionScreen::selectEntryModeB(const GameData* row) { queueChoice(row, kStyleMode); }

void CollectionScreen::selectEntryModeC(const GameData* row) { queueChoice(row, kTitleMode); }

} // namespace ql
