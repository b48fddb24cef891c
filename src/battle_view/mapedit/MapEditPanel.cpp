/*
 * Builds the map editor's bars, buttons and tile palette, and turns presses on them into edits of
 * the map. Clips come from a clip file assembled in memory; each named child is swapped for a game
 * button that reports back here. A press goes from the button to onButton, which works on the
 * logic's editor, then has the view, the highlights and the counts refreshed. buildClips makes the
 * bars and the scroller, build the palette's entries, and fillPalette places one face per entry by
 * the same index. Leaving is only requested through exitRequested, never carried out here.
 */
#include "battle_view/mapedit/MapEditPanel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/TileKind.h"
#include "battle_view/mapedit/MapEditLogic.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "tilemap/MapEditController.h"
#include "tilemap/TileRules.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "tilemap/MapDocument.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ClipFileWriter.h"
#include "ui/ConfirmPopup.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "battle_view/mapedit/TilePaletteItem.h"
#include "battle_view/view/MapScreenClips.h"
#include "ui/PopupManager.h"
#include "ui/ScreenPopups.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Puts the three numbers into a text that may use some of the markers or none. With count 3, min 1
// and max 5, "%count% of %max%" becomes "3 of 5", and min goes unused.
String mapEditPanelFill(const char* text, int32_t count, int32_t min, int32_t max) {
    return String(text)
        .replace(String("%count%"), String(std::to_string(count).c_str()))
        .replace(String("%min%"), String(std::to_string(min).c_str()))
        .replace(String("%max%"), String(std::to_string(max).c_str()));
}

// The built-in face of the panel: each button a plate with its label field, on its bar.
std::shared_ptr<ClipFile> makeMapEditPanelFace() {
    using namespace map_edit_panel;
    // Shapes, fields and shared timelines take fixed ids up to 13, and the timelines below refer
    // to them by these numbers. A new part needs an id that neither this range nor the running ids
    // from 20 up use.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 90, 40, 52, 60, 84, 255}});   // a button's plate
    w.addShape(2, {{0, 0, 300, 48, 28, 32, 44, 220}});  // a bar's back
    w.addShape(3, {{0, 0, 600, 90, 20, 24, 32, 200}});  // the palette's frame
    w.addTextField(4, String(), {4, 8, 86, 32});
    w.addTextField(5, String(), {0, 0, 600, 50});
    w.addTimeline(10, {{1, "plate"}, {4, "label"}});
    // The symmetry button's plate: one frame per symmetry look (0 none, 1 across, 2 down, 3 turned, 4 both).
    std::vector<ClipFileFrame> symmetryLooks(5);
    // Every look places the same two children, 0 the plate and 1 the label. Only the frame number
    // tells the looks apart in this face, but all five must exist because the panel stops the clip
    // on frames 0 to 4.
    for (ClipFileFrame& look : symmetryLooks) look.placements = {{0}, {1}};
    w.addTimelineFrames(12, {{1, "plate"}, {4, "label"}}, symmetryLooks);
    // Bar B's option frame: the parts showOptionIcons switches, and its marker.
    w.addTimeline(11, {{1, kOptionsShownName}, {1, kOptionsNoneName}, {4, kOptionsTitleName}, {1, kOptionMarkerName}});
    // The exported parts are numbered from here in the order they are added: the three bars take
    // 20 to 22, the palette's frame 23, the back button 24, the cover 25 and the mode's block 26.
    uint16_t id = 20;
    w.addShape(9, {{0, 0, 96, 48, 28, 32, 44, 220}});   // the middle bar's back: one button wide, so that it
                                                         // covers no button of the right bar
    // Each bar's buttons stand side by side, a button's width apart: from the bar's origin rightwards, or,
    // for the right bar (whose origin is the screen's right edge), leftwards ending at it.
    constexpr float kButtonStep = 96.0f;
    // Adds one bar and exports it under its name. Child 0 is the back, so it lies first in the
    // list, and every later placement refers to the child just pushed, as children.size() - 1. A
    // child has to be pushed before its placement is written.
    const auto bar = [&](const char* exportName, std::vector<const char*> buttons, bool optionFrame = false,
                         uint16_t back = 2, bool endsAtOrigin = false) {
        std::vector<ClipFileChild> children{{back, "back"}};
        ClipFileFrame frame;
        frame.placements.push_back({0});
        // For the right bar's four buttons this is -96 * 4 = -384, so they stand at -384, -288,
        // -192 and -96. The last plate, 90 wide, ends at -6, just inside the screen's edge.
        const float first = endsAtOrigin ? -kButtonStep * static_cast<float>(buttons.size()) : 0.0f;
        for (size_t i = 0; i < buttons.size(); ++i) {
            children.push_back({10, buttons[i]});
            const float x = first + kButtonStep * static_cast<float>(i);
            frame.placements.push_back({static_cast<int16_t>(children.size() - 1), w.addMatrix(Matrix2x3{1, 0, 0, 1, x, 0})});
        }
        // The symmetry button uses timeline 12 instead of the common button timeline 10, because
        // it needs a frame per look. The names are compared as std::string, since comparing the
        // two char pointers would compare addresses.
        if (std::string(exportName) == kBarCExport) {
            children.push_back({12, kSymmetryName});
            frame.placements.push_back({static_cast<int16_t>(children.size() - 1)});
        }
        // The option frame is pushed after the buttons and has no matrix of its own, so it stands
        // at the bar's origin.
        if (optionFrame) {
            children.push_back({11, kOptionFrameName});
            frame.placements.push_back({static_cast<int16_t>(children.size() - 1)});
        }
        w.addTimelineFrames(id, children, {frame});
        w.addExport(String(exportName), id);
        ++id;
    };
    bar(kBarAExport, {kClearName, kUndoName, kRedoName});
    bar(kBarBExport, {kSaveName, kColouringName, kInfoName, kExitName}, true, 2, true);
    // The middle bar passes no buttons: the loop adds nothing, and the bar holds its back and the
    // symmetry button alone.
    bar(kBarCExport, {}, false, 9);
    // The frame's field sits above the frame's origin, so that the palette (placed by the field) stands
    // on the screen's bottom edge.
    const uint16_t fieldAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, 0, -140});
    // Child 1, the field, is the one that gets the shifted matrix. buildClips reads this shift
    // back from the field to place the frame, the scroller and the empty kind's entry.
    w.addTimelineFrames(id, {{3, "back"}, {5, kFrameField}}, {{{{0, 0xFFFF, 0xFFFF}, {1, fieldAt, 0xFFFF}}, String()}});
    w.addExport(String(kFrameExport), id++);
    w.addTimeline(id, {{10, kBackName}});
    w.addExport(String(kBackExport), id++);
    w.addShape(8, {{-40, -40, 40, 40, 0, 0, 0, 140}});
    w.addTimeline(id, {{8, "cover"}});
    w.addExport(String(kOverlayExport), id++);
    w.addTextField(6, String(), {0, 0, 240, 28});
    w.addTextField(7, String(), {0, 30, 240, 58});
    w.addShape(13, {{248, 4, 292, 48, 0, 0, 0, 0}}); // where the mode's icon stands
    w.addTimeline(id, {{2, "back"}, {6, kModeNameField}, {7, kMapNameField}, {13, kModeIconPlaceholder}});
    w.addExport(String(kModeInfoExport), id++);
    // The face is written to bytes and read back by the ordinary clip file reader, so the rest of
    // the panel handles it like a loaded clip file.
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
}

// Makes one exported part of the built-in face. The face is built on the first call and kept by
// the static pointer for the rest of the run. It is registered before each instantiation, because
// the part is looked up by the file's name.
std::unique_ptr<MovieClip> panelClip(const char* exportName) {
    static const std::shared_ptr<ClipFile> face = makeMapEditPanelFace();
    registerBuiltInClipFile(String(map_edit_panel::kClipFile), face);
    return instantiatePanelPart(String(map_edit_panel::kClipFile), String(exportName));
}

// A game button in place of the clip's named child, which it then shows, standing where the child stood;
// null, reported, without one.
GameButton* adoptButton(MovieClip* clip, const char* childName, IButtonListener* listener, const String& label) {
    DisplayObject* child = clip != nullptr ? clip->getChildByName(childName) : nullptr;
    // The parent is checked to be a movie clip here because the cast below is unchecked. The child
    // may sit deeper than the clip itself, so its own parent is used for the exchange, not the
    // clip.
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("the map editor's panel has no %s", childName));
        return nullptr;
    }
    // The place is read while the child still stands in its parent; after the exchange the new
    // button is put there.
    const float x = child->getMatrix().tx;
    const float y = child->getMatrix().ty;
    GameButton* raw = replaceChildWithGameButton(*static_cast<MovieClip*>(child->getParent()), child, childName);
    if (raw == nullptr) {
        return nullptr;
    }
    raw->setListener(listener);
    raw->setPosition(x, y);
    raw->setLabel(label);
    raw->setSound(String(kGameButtonSoundRow));
    return raw;
}

} // namespace

// Makes the dark cover of the screen, hidden until someone shows it. Its shape reaches equally far
// to each side of its origin, so it is set on the screen's centre and stretched by width and
// height separately. Null when the clip cannot be made.
std::unique_ptr<MovieClip> makeMapEditOverlay(float width, float height) {
    std::unique_ptr<MovieClip> overlay = panelClip(map_edit_panel::kOverlayExport);
    if (overlay != nullptr) {
        overlay->setPosition(width / 2.0f, height / 2.0f);
        overlay->setScale(width * map_edit_panel::kOverlayScale, height * map_edit_panel::kOverlayScale);
        overlay->setVisible(false);
    }
    return overlay;
}

// Decides whether a kind is offered for this game mode and tile set. The tests run from the row's
// category to its name to the map character, and the first that applies settles it, so a kind of a
// special category never reaches the character cases.
bool isPaletteKindShown(const TileKind* kind, int32_t gameMode, const Table47Data* tileSet) {
    using namespace map_edit_panel;
    if (kind == nullptr) {
        return false;
    }
    const int32_t m = gameMode;
    const auto* row = dynamic_cast<const Table27Data*>(kind->row);
    const String category = row != nullptr ? row->getKindName() : String();
    if (category == kTwinCategory) {
        // Group A is the wall's, group B the fence's.
        const auto same = [tileSet](const String& (Table47Data::*text)(int, int) const) {
            return (tileSet->*text)(Table47Data::tileGroupOf('A'), 0) == (tileSet->*text)(Table47Data::tileGroupOf('B'), 0);
        };
        // The twin kind is hidden only when both the model and the part of groups A and B are
        // equal, since placing it would then look no different. One difference is enough to show
        // it, and without a tile set it is shown.
        return tileSet == nullptr || !(same(&Table47Data::getGroupModel) && same(&Table47Data::getGroupPart));
    }
    if (category == kNoMode5Category) {
        return m != 5;
    }
    // This one kind depends on the tile set's "Properties" text: it needs a text that is not empty
    // and does not contain the switching-off word. Without a tile set the text is empty and the
    // kind is hidden.
    if (row != nullptr && row->getName() == kPropertyKindName) {
        const String properties = tileSet != nullptr ? tileSet->getStringByColumnName(String("Properties")) : String();
        return !properties.isEmpty() && !properties.contains(kPropertyKindOff);
    }
    // Some characters trade places by mode. In mode 9 kOne goes and kFour comes; in mode 6 kTwo
    // goes and kFour comes. In mode 5 kSix and kSeven come, while the paired characters and the
    // block below go.
    switch (kind->symbol) {
    case tile_chars::kOne: return m != 9;
    case tile_chars::kTwo: return m != 6;
    case tile_chars::kSix:
    case tile_chars::kSeven: return m == 5;
    case tile_chars::kFour: return m == 9 || m == 6;
    case tile_chars::kEight: return m == 17 || m == 2;
    case tile_chars::kNumbered: return m == 11;
    default: break;
    }
    if (isPairedChar(kind->symbol) || kind->symbol == tile_chars::kBlock) {
        return m != 5;
    }
    // A kind that no rule names is offered in every mode.
    return true;
}

String map_edit_panel::labelText(const LabelText& label) { return localizedTextOr(label.key, label.fallback); }

// Codes 1 to 6 have their own texts, stored from index 0, so code 3 takes entry 2. Other codes,
// such as 0 or 7, get the general text rather than reading outside the array.
const char* map_edit_panel::markedCellsText(int32_t markCode) {
    return markCode >= 1 && markCode <= 6 ? kMarkCodeTexts[markCode - 1] : kMarkedCellsText;
}

MapEditPanel::MapEditPanel(MapEditMode& mode) : mode_(mode) {}

MapEditPanel::~MapEditPanel() = default;

// Makes the panel's clips for a screen size, and may be called again to make them anew. A map that
// is only shown gets the back button and nothing else; an edited one gets three bars, the palette
// and the mode's block.
void MapEditPanel::buildClips(float width, float height) {
    using namespace map_edit_panel;
    // The button pointers point into the bars' clips, so they are cleared before the bars go. The
    // option icons also go before barB, which they are children of.
    clearButton = undoButton = redoButton = saveButton = colouringButton = infoButton = exitButton = nullptr;
    symmetryButton = backButton = nullptr;
    optionIcons.clear();
    optionIconIds.clear();
    shownOptionIds.clear();
    palette.reset();
    barA.reset();
    barB.reset();
    barC.reset();
    frame.reset();
    backClip.reset();
    const bool viewOnly = mode_.logic != nullptr && mode_.logic->context.viewOnly;
    if (viewOnly) {
        backClip = panelClip(kBackExport);
        backButton = adoptButton(backClip.get(), kBackName, this, labelText(kBackLabel));
        if (backButton != nullptr) {
            backButton->setPosition(10.0f, 10.0f); // its top-left corner in from the panel's
        }
        // The palette pointer stays null for a map only shown, and fillPalette and checkTileLimits
        // test for that before they scroll.
        paletteWidth = paletteHeight = 0.0f;
        return;
    }
    barA = panelClip(kBarAExport);
    barB = panelClip(kBarBExport);
    barC = panelClip(kBarCExport);
    frame = panelClip(kFrameExport);
    // With one part missing no button is adopted. The button pointers stay null, which the code
    // using them allows for.
    if (barA == nullptr || barB == nullptr || barC == nullptr || frame == nullptr) {
        return;
    }
    barA->setPosition(0.0f, 0.0f);
    barB->setPosition(width, 0.0f);
    barC->setPosition(width / 2.0f, 0.0f);
    const TextField* field = frame->findTextField(kFrameField);
    const float fieldY = field != nullptr ? field->getMatrix().ty : 0.0f;
    paletteWidth = width - 100.0f;
    paletteHeight = (field != nullptr ? field->getBoxHeight() : 0.0f) + 40.0f;
    // The field's shift of -140 is included: on a screen 768 high the frame and the scroller both
    // stand at 768 - 140 - 30 = 598. The two must share this position, or the entries would slide
    // beside their frame.
    frame->setPosition(100.0f, height + fieldY - 30.0f);
    palette = std::make_unique<ScrollView>(paletteWidth, paletteHeight);
    palette->setPosition(100.0f, height + fieldY - 30.0f);
    palette->setScrollerByteOption(0); // no pinch zoom
    palette->setScrollerIntOption(1);
    // The palette is a single row, so it scrolls sideways only.
    palette->setScrollX(true);
    palette->setScrollY(false);
    palette->scrollTo(0.0f, 0.0f);
    // The empty kind's place is kept in screen coordinates, because its face stays outside the
    // scroller. On a screen 768 high its y is 768 - 140 + 35 = 663.
    firstEntryX = 50.0f;
    firstEntryY = height + fieldY + 35.0f;
    // Each button at its clip's place in its bar.
    const struct {
        MovieClip* bar;
        const char* name;
        const LabelText& label;
        GameButton** slot;
    } buttons[] = {
        {barA.get(), kClearName, kClearLabel, &clearButton},
        {barA.get(), kUndoName, kUndoLabel, &undoButton},
        {barA.get(), kRedoName, kRedoLabel, &redoButton},
        {barB.get(), kSaveName, kSaveLabel, &saveButton},
        {barB.get(), kColouringName, kColouringLabel, &colouringButton},
        {barB.get(), kInfoName, kInfoLabel, &infoButton},
        {barB.get(), kExitName, kExitLabel, &exitButton},
        {barC.get(), kSymmetryName, kSymmetryLabels[0], &symmetryButton},
    };
    // A button whose child is missing leaves its slot null, and the other buttons are still made.
    for (const auto& b : buttons) {
        *b.slot = adoptButton(b.bar, b.name, this, labelText(b.label));
    }
    buildModeInfo();
    showOptionIcons();
    // The labels and names just written are laid out in their fields.
    for (MovieClip* clip : {barA.get(), barB.get(), barC.get(), frame.get(), modeInfo.get()}) {
        refreshTextFieldsRecursive(clip, false, false, false);
    }
    MapEditController* edit = editor();
    // The editor, not the panel, holds the symmetry, so clips made anew take up the current choice
    // instead of falling back to none.
    const int32_t symmetry = edit != nullptr ? edit->symmetry() : 0;
    if (symmetryButton != nullptr && symmetry >= 0 && symmetry <= 4) {
        symmetryButton->setLabel(labelText(kSymmetryLabels[symmetry]));
        // The frames are ordered differently from the editor's symmetry numbers: symmetry 3 shows
        // frame 4 and symmetry 4 shows frame 3. The labels are indexed by the symmetry itself, not
        // by the frame. onButton holds the same table, and the two must agree.
        constexpr int32_t kFrames[5] = {0, 1, 2, 4, 3};
        symmetryFrame = kFrames[symmetry];
        if (MovieClip* look = symmetryButton->getOwnerClip()) look->gotoAndStop(symmetryFrame);
    }
}

// Draws the icons of the map's options on barB from scratch. optionIcons and optionIconIds stay
// parallel: both grow only once an icon has really been added to the bar.
void MapEditPanel::showOptionIcons() {
    optionIcons.clear(); // each icon leaves barB as it goes
    optionIconIds.clear();
    const MapEditController* edit = editor();
    // The ids are noted before any early return and include those that get no picture.
    // followOptionIcons compares against this list, so an id without a picture does not cause a
    // rebuild at every check.
    shownOptionIds = edit != nullptr ? edit->optionIds() : std::vector<int32_t>();
    if (barB == nullptr || edit == nullptr || mode_.logic->context.viewOnly) {
        return;
    }
    const DisplayObject* back = barB->getChildByName("back");
    // The icons are measured from a point half the back's size left of and above its position, or
    // from the bar's origin when there is no back.
    const float referenceX = back != nullptr ? back->getX() - back->getWidth() / 2.0f : 0.0f;
    const float referenceY = back != nullptr ? back->getY() - back->getHeight() / 2.0f : 0.0f;
    for (const int32_t id : shownOptionIds) {
        const String exportName = String::format(map_screen_clips::kOptionPictureFormat, id);
        // An id that is negative or has no picture in the clip file is passed over, and its place
        // in the grid stays empty.
        if (id < 0 || !mapScreensClipFile().hasExport(exportName)) {
            continue;
        }
        std::unique_ptr<MovieClip> icon = createMapScreenClip(exportName);
        if (icon == nullptr) {
            continue;
        }
        icon->setScale(kOptionIconScale, kOptionIconScale);
        // Two columns, even ids left and odd ids right, with a row for each pair. Id 0 stands at
        // 17, 26 from the reference point; id 5 at 17 + 44 = 61 and 26 + 42 * 2 = 110.
        icon->setPosition(referenceX + 17.0f + (id % 2 != 0 ? 44.0f : 0.0f),
                          referenceY + 26.0f + 42.0f * static_cast<float>(id / 2));
        // An icon the bar does not take is destroyed at the end of this round, since only the
        // local pointer owns it.
        if (!barB->addChild(icon.get())) {
            continue;
        }
        optionIconIds.push_back(id);
        optionIcons.push_back(std::move(icon));
    }
    // The option frame: its parts for a map with and without option icons switched, its marker hidden.
    using namespace map_edit_panel;
    if (auto* frame = dynamic_cast<MovieClip*>(barB->getChildByName(kOptionFrameName))) {
        const bool any = !optionIcons.empty();
        frame->setChildVisible(kOptionsShownName, any);
        frame->setChildVisible(kOptionsNoneName, !any);
        frame->setChildVisible(kOptionsTitleName, any);
        frame->setChildVisible(kOptionMarkerName, false);
    }
}

// Rebuilds the icons only when the editor's option list differs from the one last shown, in its
// ids or their order. Otherwise it costs one comparison.
void MapEditPanel::followOptionIcons() {
    const MapEditController* edit = editor();
    if (barB != nullptr && edit != nullptr && edit->optionIds() != shownOptionIds) {
        showOptionIcons();
    }
}

// Fills the block with the mode's name, its icon and the map's name. Each part is optional: a
// missing row, field or document leaves just that part as the clip has it.
void MapEditPanel::buildModeInfo() {
    using namespace map_edit_panel;
    modeIcon = nullptr;
    modeInfo = panelClip(kModeInfoExport);
    MapEditController* edit = editor();
    if (modeInfo == nullptr || edit == nullptr) {
        return;
    }
    modeInfo->setScale(kModeInfoScale, kModeInfoScale);
    modeInfo->setPosition(0.0f, kModeInfoY); // below barA, clear of its buttons
    const Table48Data* modeRow = nullptr;
    // Table 48 is searched by the row's game mode, not by row number, and the first match is
    // taken.
    if (const DataTable* table = DataTables::getTable(48)) {
        for (int i = 0; i < table->rowCount() && modeRow == nullptr; ++i) {
            const auto* row = dynamic_cast<const Table48Data*>(table->rowAt(i));
            if (row != nullptr && row->getGameMode() == edit->gameMode()) {
                modeRow = row;
            }
        }
    }
    if (TextField* name = modeInfo->findTextField(kModeNameField); name != nullptr && modeRow != nullptr) {
        // The row's text key, localized; a table without text keys names the mode by its row.
        const String key = modeRow->getTextKey().isEmpty() ? modeRow->getName() : modeRow->getTextKey();
        // A key without a translation is shown as it stands, so the field is not left blank.
        const String* text = localize(key);
        name->setText(text != nullptr ? *text : key);
    }
    // -1 means no limit, and it stays so unless the row gives a usable number.
    mapNameLimit = -1;
    if (modeRow != nullptr && !modeRow->getText1().isEmpty()) {
        // Only a whole number bounds the name (a text that is no number leaves it unbounded).
        const char* text = modeRow->getText1().c_str();
        char* end = nullptr;
        const long limit = std::strtol(text, &end, 10);
        // "12" gives a limit of 12. "12a" stops before the end of the text, and 1000 is out of
        // range, so both leave the name unbounded.
        if (end != text && *end == '\0' && limit >= 0 && limit < 1000) {
            mapNameLimit = static_cast<int32_t>(limit);
        }
    }
    // The mode's icon, when its row names one, in place of the block's placeholder.
    if (modeRow != nullptr && !modeRow->getString3().isEmpty()) {
        modeIcon = ClipSlot::replacePlaceholder(std::make_unique<DataClipSlot>(String(kModeIconFile), modeRow->getString3()),
                                                modeInfo.get(), String(kModeIconPlaceholder), kModeIconFitMode, 0);
    }
    if (TextField* name = modeInfo->findTextField(kMapNameField);
        name != nullptr && mode_.logic->context.firstDocument() != nullptr) {
        String text = mode_.logic->context.firstDocument()->name;
        // The shortening is done on a local copy for display; the document keeps its full name.
        if (mapNameLimit >= 0 && text.countCharacters() > mapNameLimit) {
            text = text.substring(0, mapNameLimit);
        }
        name->setText(text);
    }
}

// Places the palette's faces. items must run parallel to entries, as showCounts matches them by
// index. The address of the vector is kept, not a copy, so it has to stay valid for as long as
// counts are shown.
void MapEditPanel::fillPalette(const std::vector<std::unique_ptr<TilePaletteItem>>& items) {
    paletteItems_ = &items;
    // The counts are written before the scroller is tested, so the faces get their texts even when
    // there is no scroller.
    showCounts();
    if (palette == nullptr) {
        return;
    }
    palette->clearContent();
    int32_t n = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        TilePaletteItem* item = items[i].get();
        if (item == nullptr) {
            continue;
        }
        if (i == 0) {
            item->setPosition(firstEntryX, firstEntryY); // the empty kind, outside the scrolled row
            continue;
        }
        // n counts only the faces present, so a null face leaves no gap in the row. The first
        // stands at 50 and the next at kEntryWidth + 50.
        item->setPosition(static_cast<float>(n) * kEntryWidth + 50.0f, 65.0f);
        palette->addContent(item);
        ++n;
    }
    palette->updateContentSize(static_cast<float>(n) * kEntryWidth + 10.0f, 50.0f);
    palette->scrollTo(0.0f, 0.0f);
}

// The listener is called with the base type. Only game buttons are passed on, to the overload
// below; the others are ignored.
void MapEditPanel::onButtonPressed(ql::Button& button) {
    if (auto* game = dynamic_cast<GameButton*>(&button)) {
        onButtonPressed(*game);
    }
}

// Finds the pressed button by its address. The back button is answered first, without onButton, so
// it works even without an editor and while a save is waiting. It is also not counted in
// buttonPresses.
void MapEditPanel::onButtonPressed(GameButton& button) {
    using namespace map_edit_panel;
    const struct {
        const GameButton* button;
        Button which;
    } known[] = {{clearButton, Button::Clear}, {undoButton, Button::Undo},          {redoButton, Button::Redo},
                 {saveButton, Button::Save},   {colouringButton, Button::Colouring}, {infoButton, Button::Info},
                 {exitButton, Button::Exit},   {symmetryButton, Button::Symmetry}};
    if (&button == backButton) {
        exitRequested = true;
        return;
    }
    for (const auto& k : known) {
        if (k.button == &button) {
            onButton(k.which);
            // A press of a known button counts even when onButton turned it down.
            ++buttonPresses;
            return;
        }
    }
}

// Null when the mode has no logic, or its logic no editor. A result that is not null therefore
// proves that the logic exists, which is why callers use mode_.logic without testing it again.
MapEditController* MapEditPanel::editor() const {
    return mode_.logic != nullptr ? mode_.logic->editor() : nullptr;
}

// The text is remembered even when there is no popup manager to show it.
void MapEditPanel::show(const String& text) {
    lastMessage = text;
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(text);
    }
}

// Makes the palette's entries for the edited map: entry 0 for the empty kind, then the offered
// kinds. A map only shown has no entries. It has to run before faces are matched to entries by
// index.
void MapEditPanel::build() {
    entries.clear();
    lastSelected = -1;
    MapEditController* edit = editor();
    if (edit == nullptr || mode_.logic->context.viewOnly) {
        return;
    }
    const TileKindSet& kinds = edit->kinds();
    entries.push_back(PaletteEntry{kinds.empty(), true, String()});
    // The tile rows in table order, the first standing for the empty kind. A row is offered when its kind
    // carries the palette flag (whatever its map character) and the filter accepts it.
    const DataTable* table = DataTables::getTable(27);
    for (int i = 1; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = dynamic_cast<const Table27Data*>(table->rowAt(i));
        const TileKind* kind = row != nullptr ? tileKindForChar(kinds, row->getSymbol(), true) : nullptr;
        // Rows are looked up by map character, so two rows with one character find the same kind.
        // Comparing the kind's row with this row keeps that kind from being listed twice.
        if (kind != nullptr && kind != kinds.empty() && kind->row == row && kind->placeable &&
            isPaletteKindShown(kind, edit->gameMode(), mode_.tileSetRow)) {
            entries.push_back(PaletteEntry{kind, false, String()});
        }
    }
    entryBroken.assign(entries.size(), false);
    // The editor's choice is brought in line with entry 0, which was just made the selected one.
    edit->selectKind(kinds.empty());
    // Every recount of the editor (each placement of a tap or drag, undo, redo) refreshes the counts.
    edit->afterRecount = [panel = this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock() != nullptr) {
            panel->showCounts();
        }
    };
    refreshCounts();
}

// Counts the tiles again and shows the result. With the hook of build set, the recount already
// leads to showCounts, so it is called directly only without the hook.
void MapEditPanel::refreshCounts() {
    MapEditController* edit = editor();
    if (edit == nullptr || mode_.logic->context.viewOnly) {
        return;
    }
    edit->recountKinds();
    if (!edit->afterRecount) {
        showCounts();
    }
}

// Writes each entry's count from the editor's present figures. It must not start a recount itself:
// it runs from the recount's hook and would call itself without end.
void MapEditPanel::showCounts() {
    MapEditController* edit = editor();
    if (edit == nullptr || mode_.logic->context.viewOnly) {
        return;
    }
    ++countRefreshes;
    for (size_t i = 0; i < entries.size(); ++i) {
        PaletteEntry& entry = entries[i];
        const int32_t max = edit->kindLimit(entry.kind);
        const int32_t min = edit->kindMinimum(entry.kind);
        const int32_t count = edit->kindCount(entry.kind);
        // With max 0 there is no text. With min 0 and max 5, a count of 3 shows "3" and a count of
        // 0 shows nothing. With a min of 1 or more, the full format with count, min and max is
        // used.
        if (max <= 0) {
            entry.countText = String();
        } else if (min == 0 && count > 0) {
            entry.countText = String(std::to_string(count).c_str());
        } else if (min < 1) {
            entry.countText = String();
        } else {
            const String format = localizedTextOr(map_edit_panel::kCountKey, map_edit_panel::kCountFormat);
            entry.countText = mapEditPanelFill(format.c_str(), count, min, max);
        }
        // The text is kept in the entry in any case; it reaches a face only when fillPalette has
        // handed the faces over and this one has a clip.
        if (paletteItems_ != nullptr && i < paletteItems_->size() && (*paletteItems_)[i] != nullptr) {
            if (MovieClip* clip = (*paletteItems_)[i]->getClip()) {
                clip->setTextFieldText(map_edit_panel::kCountField, entry.countText);
            }
        }
    }
}

// Without an editor the map counts as empty, so clearMap then has nothing to do.
bool MapEditPanel::isMapEmpty() const {
    const MapEditController* edit = editor();
    if (edit == nullptr) {
        return true;
    }
    for (int32_t r = 0; r < edit->height(); ++r) {
        for (int32_t c = 0; c < edit->width(); ++c) {
            if (edit->kindAt(c, r) != edit->kinds().empty()) {
                return false;
            }
        }
    }
    return true;
}

bool MapEditPanel::clearMap() {
    MapEditController* edit = editor();
    if (edit == nullptr || isMapEmpty()) {
        return false;
    }
    // All the placements go into one undo step, so a single undo brings the whole map back. An
    // empty map returned earlier, so no step without content is made.
    edit->beginUndoStep();
    for (int32_t r = 0; r < edit->height(); ++r) {
        for (int32_t c = 0; c < edit->width(); ++c) {
            const TileKind* kind = edit->kindAt(c, r);
            // The kind is read anew at each cell, so a cell that an earlier placement emptied is
            // passed over. Cells holding the corner character are not emptied directly.
            if (kind != edit->kinds().empty() && kind != nullptr && kind->symbol != tile_chars::kCorner) {
                edit->placeTile(edit->kinds().empty(), c, r, -1, false, false);
            }
        }
    }
    edit->endUndoStep();
    edit->afterEdit();
    return true;
}

// Checks each entry's count against its minimum and maximum. Note the sense: true means that a
// limit is broken, so the save goes on only at false. Without an editor it returns false.
bool MapEditPanel::checkTileLimits() {
    MapEditController* edit = editor();
    entryBroken.assign(entries.size(), false);
    if (edit == nullptr) {
        return false;
    }
    // The counts are taken fresh, so the check does not rest on figures from before the last edit.
    edit->recountKinds();
    String first;
    bool broken = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TileKind* kind = entries[i].kind;
        const int32_t count = edit->kindCount(kind);
        const int32_t max = edit->kindLimit(kind);
        const int32_t min = edit->kindMinimum(kind);
        // Only kinds with a minimum are checked; for a min of 0 neither the count nor the maximum
        // matters here.
        if (count == -1 || min <= 0) {
            continue;
        }
        const bool eight = kind->symbol == tile_chars::kEight;
        String message;
        bool breaks = false;
        // The lone tile is tested first, so its text wins over the count texts. For a paired kind
        // with min and max 2, a count of 1 gives the lone-pair text and a count of 3 the
        // exact-count text. With min 1 and max 3, a count of 0 falls to the last branch.
        if (isPairedChar(kind->symbol) && count == 1) {
            // A lone tile of a pair.
            breaks = true;
            message = String(map_edit_panel::kLonePairText);
        } else if (min == max && count != max) {
            breaks = true;
            message = mapEditPanelFill(eight ? map_edit_panel::kObjectiveCountText : map_edit_panel::kExactCountText,
                                       count, min, max);
        } else if (count < min) {
            breaks = true;
            // Only two cases have a text of their own. Any other kind below its minimum still
            // breaks the check, but leaves the message empty.
            if (eight && edit->gameMode() == 17) {
                message = mapEditPanelFill(map_edit_panel::kTooFewObjectivesText, count, min, max);
            } else if (kind->symbol == tile_chars::kNumbered) {
                message = mapEditPanelFill(map_edit_panel::kTooFewNumberedText, count, min, max);
            }
        }
        if (i < entryFaces.size() && entryFaces[i] != nullptr) {
            // A broken limit's entry pulses; the others stop.
            entryFaces[i]->setPulse(breaks, breaks ? map_edit_panel::kBrokenEntrySeconds : 0, true);
        }
        if (breaks) {
            entryBroken[i] = true;
            broken = true;
            // One text is shown for the whole check, the first that is not empty. An entry that
            // broke without a text lets a later one supply it.
            if (first.isEmpty()) {
                first = message;
            }
        }
    }
    if (broken) {
        if (palette != nullptr) {
            palette->scrollTo(0.0f, 0.0f); // back to the palette's start, where the marked entries begin
        }
        mode_.playSoundRow(mode_.popupButtonSound, 1.0f, 1.0f);
        // When no broken entry had a text, the sound and the pulsing entries are the only signs.
        if (!first.isEmpty()) {
            show(first);
        }
    }
    return broken;
}

// Has the editor mark the cells that break the map rules. Here true means that the map passes, the
// opposite sense to checkTileLimits. Without an editor it returns false, so nothing is saved.
bool MapEditPanel::reportCheckResult() {
    MapEditController* edit = editor();
    if (edit == nullptr) {
        return false;
    }
    edit->markInvalidCells();
    if (edit->marks().empty()) {
        return true;
    }
    // The camera goes to the first marked cell, a little closer, and the player is told why.
    if (mode_.controller != nullptr && edit->width() > 0) {
        // A mark is a cell's number counted row by row. With a width of 21, mark 65 is column 65 %
        // 21 = 2 and row 65 / 21 = 3. The test for a width above 0 keeps the division valid.
        const int32_t first = edit->marks().front();
        mode_.controller->camera.moveToCell(first % edit->width(), first / edit->width(), kMarkedCellZoom,
                                            kMarkedCellSeconds);
    }
    mode_.playSoundRow(mode_.popupButtonSound, 1.0f, 1.0f);
    show(String(map_edit_panel::markedCellsText(edit->markCode())));
    return false;
}

// Works out which tools and entries are disabled and passes that on to the buttons and faces.
// While suspended, everything keeps its last state.
void MapEditPanel::updateTools(bool suspended) {
    const MapEditController* edit = editor();
    if (edit == nullptr || suspended) {
        return;
    }
    const MapEditLogic& logic = *mode_.logic;
    entryDisabled.assign(entries.size(), false);
    // The tools go grey only after a save has waited longer than kToolWaitSeconds, so a quick
    // answer causes no flicker. Until then onButton and onEntry turn presses away with the busy
    // text.
    if (logic.waiting && logic.saveWaitTime > kToolWaitSeconds) {
        for (bool& disabled : toolDisabled) {
            disabled = true;
        }
        entryDisabled.assign(entries.size(), true);
        toolsWaiting = true;
    } else {
        toolDisabled[kToolClear] = false;
        toolDisabled[kToolUndo] = false;
        toolDisabled[kToolRedo] = false;
        toolDisabled[kToolSave] = logic.context.viewOnly;
        toolsWaiting = false;
    }
    // Undo and redo are set again here, because they also depend on the undo history: step index
    // -1 means that there is nothing to undo.
    toolDisabled[kToolUndo] = toolsWaiting || edit->undoStepIndex() == -1;
    // With three steps, index 2 is the newest, as 2 + 1 >= 3, and redo is off; at index 1 it is on
    // unless the tools are waiting. An empty history turns it off as well.
    toolDisabled[kToolRedo] = edit->undoStepCount() == 0 || edit->undoStepIndex() + 1 >= edit->undoStepCount()
                                  ? true
                                  : toolsWaiting;
    // The states go to the buttons themselves: a disabled button shows and acts disabled.
    GameButton* const tools[kToolCount] = {clearButton, undoButton, redoButton, saveButton};
    for (int i = 0; i < kToolCount; ++i) {
        if (tools[i] != nullptr) {
            tools[i]->setDisabledFlag(toolDisabled[i]);
        }
    }
    // The faces and the entries may differ in number, so the loop stops at the shorter list.
    for (size_t i = 0; i < entryFaces.size() && i < entryDisabled.size(); ++i) {
        if (entryFaces[i] != nullptr) {
            entryFaces[i]->setDisabledFlag(entryDisabled[i]);
        }
    }
}

// Runs once per frame. It asks the current mode for its screen rather than using mode_, so nothing
// moves once map editing is no longer current or while the screen suspends the tools.
void MapEditPanel::update(float dt, const std::vector<std::unique_ptr<TilePaletteItem>>& items) {
    const MapEditMode* current = getCurrentMapEditMode();
    const MapEditScreen* screen = current != nullptr ? current->controller.get() : nullptr;
    if (screen == nullptr || screen->suspendTools) {
        return;
    }
    updateTools(false);
    for (const std::unique_ptr<TilePaletteItem>& item : items) {
        if (item != nullptr) {
            item->update(dt);
        }
    }
}

// Carries out a bar button. While a save waits for its answer every button here, exit included,
// gets the busy text and a sound instead, so the map does not change under the save.
void MapEditPanel::onButton(Button button) {
    MapEditController* edit = editor();
    if (edit == nullptr) {
        return;
    }
    if (mode_.logic->waiting) {
        show(String(map_edit_panel::kBusyText));
        mode_.playSoundRow(mode_.popupButtonSound, 1.0f, 1.0f);
        return;
    }
    switch (button) {
    case Button::ModeInfo:
        break;
    case Button::Info:
        showInfo();
        break;
    case Button::Symmetry: {
        // Steps through symmetries 0 to 4 and back to 0.
        const int32_t next = edit->symmetry() >= 4 ? 0 : edit->symmetry() + 1;
        edit->setSymmetry(next);
        constexpr int32_t kFrames[5] = {0, 1, 2, 4, 3};
        symmetryFrame = kFrames[next];
        if (symmetryButton != nullptr) {
            symmetryButton->setLabel(map_edit_panel::labelText(map_edit_panel::kSymmetryLabels[next]));
            if (MovieClip* look = symmetryButton->getOwnerClip()) look->gotoAndStop(symmetryFrame);
        }
        mode_.highlights.refreshHighlights = true;
        break;
    }
    case Button::Clear:
        // clearMap has already called afterEdit, so only the view is left to refresh. Undo and
        // redo below have to call it themselves.
        if (clearMap()) {
            showEditedCells();
        }
        break;
    case Button::Undo:
        if (edit->undo()) {
            edit->afterEdit();
            showEditedCells();
        }
        break;
    case Button::Redo:
        if (edit->redo()) {
            edit->afterEdit();
            showEditedCells();
        }
        break;
    case Button::Save:
        // The order matters: an unchanged map is not checked at all, and cells are marked only
        // once the tile limits hold. The player thus gets one complaint at a time, and save runs
        // only when both checks pass.
        if (edit->isDirty() && !checkTileLimits() && reportCheckResult()) {
            mode_.save();
        }
        break;
    case Button::Colouring:
        mode_.highlights.floorColouring = !mode_.highlights.floorColouring;
        mode_.highlights.refreshHighlights = true;
        break;
    case Button::Exit:
        // A map only shown has nothing to lose, so it is left without a question.
        if (mode_.logic->context.viewOnly) {
            exitRequested = true;
        } else {
            confirmExit(edit->isDirty());
        }
        break;
    }
    // Every accepted press ends with fresh counts, whether or not it changed the map.
    refreshCounts();
}

void MapEditPanel::showEditedCells() {
    // The emptied and restored cells and the rings around them are drawn again (or the whole view where
    // only that shows the change), and the highlights follow.
    if (mode_.controller != nullptr) {
        mode_.controller->refreshView();
    }
    mode_.highlights.refreshHighlights = true;
}

// Asks before leaving, with a different text when there are unsaved changes. The answer sets only
// the request flag, and a no changes nothing.
void MapEditPanel::confirmExit(bool dirty) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        exitRequested = true; // nobody to ask
        return;
    }
    // The answer comes after the popup closed; the screen may be gone by then.
    auto popup = std::make_unique<ConfirmPopup>(kExitConfirmType, [](bool yes) {
        // The screen is looked up when the answer comes, and the lambda captures nothing, so no
        // pointer to this panel can go stale.
        if (MapEditScreen* screen = getMapEditController(); screen != nullptr && yes) {
            screen->panel().exitRequested = true;
        }
    });
    if (TextField* text = popup->description()) {
        text->setText(String(dirty ? map_edit_panel::kExitUnsavedText : map_edit_panel::kExitText));
    }
    exitConfirmShown = popups->showPopup(std::move(popup), true);
    // If the popup could not be shown, nobody can answer it, so the exit is requested at once
    // instead of leaving the player stuck in the editor.
    if (!exitConfirmShown) {
        exitRequested = true;
    }
}

// Opens the popup for the edited map's game mode; without a popup manager or an editor nothing
// happens.
void MapEditPanel::showInfo() {
    PopupManager* popups = PopupManager::findInstance();
    const MapEditController* edit = editor();
    if (popups == nullptr || edit == nullptr) {
        return;
    }
    auto popup = std::make_unique<TopBarPopup>(edit->gameMode());
    popup->skipHomeContent(); // the editor has no home bar or home elements to keep or hide
    infoShown = popups->showPopup(std::move(popup), true);
}

// Chooses the kind of a tapped palette entry. An index outside the entries is ignored, and exactly
// one entry is selected afterwards.
void MapEditPanel::onEntry(int32_t i) {
    MapEditController* edit = editor();
    if (edit == nullptr || i < 0 || i >= static_cast<int32_t>(entries.size())) {
        return;
    }
    if (mode_.logic->waiting) {
        // No other kind is chosen while the saved map waits for the server's answer.
        show(String(map_edit_panel::kBusyText));
        mode_.playSoundRow(mode_.popupButtonSound, 1.0f, 1.0f);
        return;
    }
    if (i > 0) {
        mode_.selectKind(entries[static_cast<size_t>(i)].kind);
        for (size_t k = 0; k < entries.size(); ++k) {
            entries[k].selected = static_cast<int32_t>(k) == i;
        }
        // Only real kinds are remembered here. Tap entry 3, then 0, then 0 again: the second tap
        // leaves lastSelected at 3, and the third goes back to entry 3. Right after build it is
        // -1, so tapping 0 again stays on the empty kind.
        lastSelected = i;
    } else if (entries[0].selected && lastSelected > 0) {
        // The empty kind tapped again: back to the kind chosen before it.
        mode_.selectKind(entries[static_cast<size_t>(lastSelected)].kind);
        entries[0].selected = false;
        entries[static_cast<size_t>(lastSelected)].selected = true;
    } else {
        mode_.selectKind(nullptr); // the empty kind
        for (size_t k = 0; k < entries.size(); ++k) {
            entries[k].selected = k == 0;
        }
    }
    mode_.highlights.refreshHighlights = true;
}

} // namespace ql
