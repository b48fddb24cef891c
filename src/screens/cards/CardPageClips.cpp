/*
 * Builds the clip files of several screens in memory and registers each under its file name, so
 * their pages, cards and buttons can be instantiated by export name. Each register function fills
 * its own ClipFileWriter with shapes and text fields, groups them by id into timelines, exports
 * the outer ones and hands the writer to registerFile. Ids belong to one writer, so the same small
 * numbers recur from function to function without clashing. setPageClip is the way in for a
 * widget: it makes sure the files are registered, then gives the widget its export name and clip.
 * Child names come largely from constants in the screens' own headers, so a name and its lookup
 * change together.
 */
#include "screens/cards/CardPageClips.h"

#include <array>
#include <memory>
#include <vector>

#include "core/String.h"
#include "screens/cards/CardListPanel.h"
#include "screens/cards/EntryListPage.h"
#include "screens/cards/EntryStatusPopup.h"
#include "screens/cards/RowRequestPopup.h"
#include "screens/cards/Table43CardList.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Popup.h"

namespace ql {

namespace {

// The collected parts are written to bytes and read back through ClipFile::fromBytes, so a built
// page passes through the byte format instead of being handed over as objects. The same name
// serves as the registry key and as the file's own name.
void registerFile(const char* name, const ClipFileWriter& writer) {
    const std::vector<uint8_t> bytes = writer.write();
    registerBuiltInClipFile(String(name),
                            std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(name))));
}

// A button clip of two frames, "normal" and "selected", each showing the face and the label field.
void addLookButton(ClipFileWriter& w, uint16_t id, uint16_t face, uint16_t label) {
    using namespace season_ranking;
    // Each number is a position in the child list, not a part id: 0 is the face, 1 the label. Both
    // frames place both children, so here the frames differ only in their frame label.
    const std::vector<ClipFilePlacement> both = {{0}, {1}};
    w.addTimelineFrames(id, {{face, "face"}, {label, "label"}},
                        {{both, String(kNormalLabel)}, {both, String(kSelectedLabel)}});
}

void registerSeasonRankingPage() {
    using namespace season_ranking;
    // The using-directive stays inside the function because other screens' namespaces also define
    // names such as kExport and kClipFile, which would be ambiguous side by side.
    ClipFileWriter w;
    // Each row is left, top, right, bottom; the first is 150 wide and 40 high. The values are
    // int16_t because the text fields take them as they are, while the shapes need the casts to
    // float below.
    const std::array<std::array<int16_t, 4>, 5> faces = {{{-480, -210, -330, -170},
                                                          {-320, -210, -170, -170},
                                                          {170, -210, 320, -170},
                                                          {330, -210, 480, -170},
                                                          {330, 200, 480, 240}}};
    // Parallel to faces: names[i] belongs to faces[i]. The loop's bound is faces.size(), so a face
    // added without a name here would read past the end of this array.
    const char* names[] = {kSeasonButton, kPreviousSeasonButton, kNumberedButton, kNamedButton, kRangeButton};
    std::vector<ClipFileChild> children;
    for (uint16_t i = 0; i < faces.size(); ++i) {
        const auto& f = faces[i];
        // Three ids per button: face, label, then the button timeline. Button 0 gets 10, 11 and
        // 12, button 4 gets 22, 23 and 24. Ids from 40 on belong to the fields below, so this
        // numbering has room for ten buttons before it collides.
        const uint16_t face = static_cast<uint16_t>(10 + i * 3);
        w.addShape(face, {{static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                           static_cast<float>(f[3]), 70, 120, 200, 255}});
        w.addTextField(static_cast<uint16_t>(face + 1), String(), {f[0], f[1], f[2], f[3]});
        addLookButton(w, static_cast<uint16_t>(face + 2), face, static_cast<uint16_t>(face + 1));
        children.push_back({static_cast<uint16_t>(face + 2), String(names[i])});
    }
    w.addTextField(40, String(), {-300, -160, 300, -136});
    w.addTextField(41, String(), {-480, 200, 300, 220});
    w.addTextField(42, String(), {-480, 222, 300, 242});
    // The info and hint lines end at x = 300, which keeps them clear of the range button that
    // starts at x = 330 in the same band.
    w.addTextField(43, String(), {-460, -130, 460, 190});
    children.push_back({40, String(kNoteText)});
    children.push_back({41, String(kInfoText)});
    children.push_back({42, String(kHintText)});
    // The placeholder is an empty text field that contributes only its name and rectangle, here
    // 920 by 320.
    children.push_back({43, String(list_layout::kPlaceholder)});
    w.addTimeline(50, children);
    w.addExport(String(kExport), 50);
    registerFile(kClipFile, w);
}

void registerTable14PickerPage() {
    using namespace table14_picker;
    ClipFileWriter w;
    w.addTextField(1, String(), {-460, -200, 460, 220});
    w.addTimeline(2, {{1, String(list_layout::kPlaceholder)}});
    w.addExport(String(kExport), 2);
    // The card is a second export of the same file. Its face is centred on the origin, so placing
    // the card by position places its middle.
    w.addShape(3, {{-100, -30, 100, 30, 60, 90, 150, 255}});
    w.addTextField(4, String(), {-96, -12, 96, 12});
    w.addTimeline(5, {{3, "face"}, {4, String(kCardTitle)}});
    w.addExport(String(kCardExport), 5);
    registerFile(kClipFile, w);
}

void registerGroupPage() {
    using namespace group_page;
    ClipFileWriter w;
    w.addTextField(1, String(), {-300, -200, 300, -170});
    w.addTimeline(2, {{1, String(kTitle)}});
    w.addExport(String(kExport), 2);
    registerFile(kClipFile, w);
}

void registerSelectionGrid() {
    using namespace selection_grid;
    ClipFileWriter w;
    w.addTextField(1, String(), {-400, -220, 400, 240});
    // The frame's shape reaches 10 units beyond the background field on every side. It is wrapped
    // in timeline 3 so that the named child is a clip and not a bare shape.
    w.addShape(2, {{-410, -230, 410, 250, 30, 40, 70, 255}});
    w.addTimeline(3, {{2, "face"}});
    w.addTimeline(4, {{3, String(kFrame)}, {1, String(kBackground)}});
    w.addExport(String(kExport), 4);
    // The row button: its origin at its centre; frame 0 marks the current row, frame 1 the others.
    w.addShape(5, {{-120, -30, 120, 30, 70, 120, 200, 255}});
    w.addTextField(6, String(), {-110, -12, 110, 12});
    w.addShape(7, {{90, -10, 110, 10, 240, 200, 60, 255}});
    w.addTimeline(8, {{7, "face"}});
    // Positions in the child list of timeline 9: face, title, marker. Both frames use this list,
    // so all three children exist whichever frame is current.
    const std::vector<ClipFilePlacement> all = {{0}, {1}, {2}};
    w.addTimelineFrames(9, {{5, "face"}, {6, String(kRowTitle)}, {8, String(kCurrentMarker)}},
                        {{all, String("current")}, {all, String("other")}});
    w.addExport(String(kRowExport), 9);
    registerFile(kClipFile, w);
}

// A page that is a list placeholder (and, for the entry list, its empty-list text), and its card.
void registerListPage(const char* file, const char* page, const char* card, const char* title,
                      const char* extraField, const char* extraChild) {
    ClipFileWriter w;
    w.addTextField(1, String(), {-330, -200, 330, 230});
    std::vector<ClipFileChild> children = {{1, String(list_layout::kPlaceholder)}};
    // A null extraField leaves id 2 out. The other ids stay as they are, because timelines refer
    // to parts by id and gaps in the numbering do no harm.
    if (extraField != nullptr) {
        w.addTextField(2, String(), {-200, -10, 200, 14});
        children.push_back({2, String(extraField)});
    }
    w.addTimeline(3, children);
    w.addExport(String(page), 3);
    w.addShape(4, {{-100, -60, 100, 60, 60, 90, 150, 255}});
    w.addTextField(5, String(), {-96, -12, 96, 12});
    std::vector<ClipFileChild> cardChildren = {{4, "face"}, {5, String(title)}};
    if (extraChild != nullptr) {
        // A 36-unit square set 4 units in from the card's top right corner: the card ends at x =
        // 100 and y = -60, the mark at x = 96 and y = -56.
        w.addShape(6, {{60, -56, 96, -20, 220, 60, 60, 255}});
        w.addTimeline(7, {{6, "face"}});
        cardChildren.push_back({7, String(extraChild)});
    }
    w.addTimeline(8, cardChildren);
    w.addExport(String(card), 8);
    registerFile(file, w);
}

// A list popup drawn from its top edge down over the 576-unit design height: its background, title, close
// button and list placeholder; and its card (a face, a title and, when named, a mark in its corner).
void addTopListPopup(ClipFileWriter& w, const char* exportName, const char* background, const char* cardExport,
                     const char* cardTitle, const char* cardMark, const std::vector<ClipFileChild>& extra = {}) {
    // Ids 1 to 12 of the caller's writer are taken here, 10 and 11 only when there is a card mark.
    // A caller that puts more parts into the same writer has to number them outside that range.
    w.addShape(1, {{-340, 0, 340, 576, 30, 40, 70, 255}});
    w.addTimeline(2, {{1, "face"}});
    w.addTextField(3, String(), {-300, 8, 300, 40});
    w.addShape(4, {{296, 8, 332, 44, 200, 60, 60, 255}});
    w.addTimeline(5, {{4, "face"}});
    w.addTextField(6, String(), {-330, 60, 330, 540});
    std::vector<ClipFileChild> children = {{2, String(background)},
                                           {3, String(Panel::kTitleField)},
                                           {5, String(Panel::kCloseNames[0])},
                                           {6, String(list_layout::kPlaceholder)}};
    // The extra children go after the popup's own four. Their ids must refer to parts the caller
    // adds to this same writer.
    children.insert(children.end(), extra.begin(), extra.end());
    w.addTimeline(7, children);
    w.addExport(String(exportName), 7);
    w.addShape(8, {{-100, -60, 100, 60, 60, 90, 150, 255}});
    w.addTextField(9, String(), {-96, -12, 96, 12});
    std::vector<ClipFileChild> card = {{8, "face"}, {9, String(cardTitle)}};
    if (cardMark != nullptr) {
        w.addShape(10, {{60, -56, 96, -20, 220, 60, 60, 255}});
        w.addTimeline(11, {{10, "face"}});
        card.push_back({11, String(cardMark)});
    }
    w.addTimeline(12, card);
    w.addExport(String(cardExport), 12);
}

void registerTable43List() {
    namespace t = table43_list;
    ClipFileWriter w;
    addTopListPopup(w, t::kExport, t::kBackground, t::kCardExport, t::kCardTitle, t::kLockChild);
    registerFile(t::kClipFile, w);
}

// The entry list popup: the top list with its empty-list text, two tab buttons (a face, a label, a
// two-frame current mark and a badge with its count) and three parts it hides; its row.
void registerEntryList() {
    namespace e = entry_list;
    ClipFileWriter w;
    // Parts made before the list's own: ids from 40 on.
    w.addTextField(40, String(), {-200, 280, 200, 304});
    std::vector<ClipFileChild> extra = {{40, String(e::kEmptyText)}};
    w.addShape(41, {{0, 0, 8, 8, 240, 200, 60, 255}});
    w.addShape(42, {{0, 0, 8, 8, 90, 90, 90, 255}});
    // Frame "off" places only position 0 (shape 42) and frame "on" only position 1 (shape 41), so
    // switching frames swaps one square for the other.
    w.addTimelineFrames(43, {{42, "off"}, {41, "on"}}, {{{{0}}, String("off")}, {{{1}}, String("on")}});
    w.addShape(44, {{-14, -14, 14, 14, 220, 60, 60, 255}});
    w.addTextField(45, String(), {-12, -10, 12, 10});
    // The badge, like the marker above, is defined once and placed by id in both tab buttons.
    w.addTimeline(46, {{44, "face"}, {45, String(e::kBadgeCount)}});
    const int16_t tabX[2] = {-330, -160};
    for (uint16_t i = 0; i < 2; ++i) {
        // Steps of four keep the tabs apart: tab 0 uses 50 to 52 and tab 1 uses 54 to 56, below
        // the hidden part's 60.
        const uint16_t id = static_cast<uint16_t>(50 + i * 4);
        const int16_t x = tabX[i];
        // Each tab is 160 wide: the first spans -330 to -170, the second -160 to 0, leaving a gap
        // of 10. The label field ends 10 units before the face does.
        w.addShape(id, {{static_cast<float>(x), 44, static_cast<float>(x + 160), 74, 70, 120, 200, 255}});
        w.addTextField(static_cast<uint16_t>(id + 1), String(), {x, 48, static_cast<int16_t>(x + 150), 70});
        w.addTimeline(static_cast<uint16_t>(id + 2), {{id, "face"},
                                                      {static_cast<uint16_t>(id + 1), "label"},
                                                      {43, String(e::kTabMarker)},
                                                      {46, String(e::kTabBadge)}});
        extra.push_back({static_cast<uint16_t>(id + 2), String(e::kTabButtons[i])});
    }
    w.addShape(60, {{-20, 0, 20, 20, 90, 90, 90, 255}});
    w.addTimeline(61, {{60, "face"}});
    // One small clip stands behind every hidden name: id 61 is added again for each, so a longer
    // name list needs no new parts.
    for (const char* hidden : e::kHiddenChildren) {
        extra.push_back({61, String(hidden)});
    }
    addTopListPopup(w, e::kExport, "bg", e::kRowExport, e::kRowTitle, nullptr, extra);
    registerFile(e::kClipFile, w);
}

// The entry status popup: a panel with its heading, the status text, the ok and close buttons and three
// parts it hides.
void registerEntryStatus() {
    namespace s = entry_status;
    ClipFileWriter w;
    w.addShape(1, {{-260, -130, 260, 130, 40, 50, 80, 255}});
    w.addTextField(2, String(), {-240, -120, 240, -90});
    w.addTextField(3, String(), {-240, -70, 240, 30});
    w.addShape(4, {{-100, 60, 100, 110, 60, 160, 90, 255}});
    w.addTextField(5, String(), {-96, 74, 96, 98});
    // The button is a timeline of face and label, so the name kOkButton finds a clip whose text is
    // reached as its "label" child.
    w.addTimeline(6, {{4, "face"}, {5, "label"}});
    w.addShape(7, {{220, -126, 256, -90, 200, 60, 60, 255}});
    w.addTimeline(8, {{7, "face"}});
    w.addShape(9, {{-250, 100, -230, 120, 90, 90, 90, 255}});
    w.addTimeline(10, {{9, "face"}});
    std::vector<ClipFileChild> children = {{1, "face"},
                                           {2, String(s::kHeading)},
                                           {3, String(s::kStatusText)},
                                           {6, String(s::kOkButton)},
                                           {8, String(s::kCloseButton)}};
    for (const char* hidden : s::kHiddenChildren) {
        children.push_back({10, String(hidden)});
    }
    w.addTimeline(11, children);
    w.addExport(String(s::kExport), 11);
    registerFile(s::kClipFile, w);
}

// The row request popup and its question: a title, a text, the cancel and send buttons and the four
// extras a plain popup may show.
void registerRowRequest() {
    namespace r = row_request;
    ClipFileWriter w;
    addTopListPopup(w, r::kExport, r::kBackground, r::kCardExport, r::kCardTitle, nullptr);
    // The question's parts start at id 20 because addTopListPopup has already used the low ids of
    // this writer. It becomes a second export beside the list popup and its card.
    w.addShape(20, {{-300, -140, 300, 140, 40, 50, 80, 255}});
    w.addTextField(21, String(), {-280, -130, 280, -100});
    w.addTextField(22, String(), {-280, -80, 280, 40});
    // Cancel and send mirror each other around x = 0: -220 to -20 and 20 to 220, each 200 wide
    // with 40 between them.
    w.addShape(23, {{-220, 70, -20, 120, 90, 90, 90, 255}});
    w.addTextField(24, String(), {-216, 84, -24, 108});
    w.addTimeline(25, {{23, "face"}, {24, "label"}});
    w.addShape(26, {{20, 70, 220, 120, 60, 160, 90, 255}});
    w.addTextField(27, String(), {24, 84, 216, 108});
    w.addTimeline(28, {{26, "face"}, {27, "label"}});
    w.addShape(29, {{250, -130, 290, -90, 220, 200, 60, 255}});
    std::vector<ClipFileChild> children = {{20, "face"},
                                           {21, String(Panel::kTitleField)},
                                           {22, String(r::kConfirmText)},
                                           {25, String(r::kCancelButton)},
                                           {28, String(r::kSendButton)}};
    for (const char* extra : popup_extras::kNames) {
        children.push_back({29, String(extra)});
    }
    w.addTimeline(30, children);
    w.addExport(String(r::kConfirmExport), 30);
    registerFile(r::kClipFile, w);
}

} // namespace

// The initialiser of the function-local static runs once, on the first call, and C++ makes
// concurrent first callers wait for it. Later calls do nothing, so this can be called before every
// use. If a registration throws, the static stays uninitialised and the next call starts again
// from the first page.
void registerCardPageClips() {
    static const bool registered = [] {
        registerSeasonRankingPage();
        registerTable14PickerPage();
        registerGroupPage();
        registerSelectionGrid();
        registerListPage(card_list::kClipFile, card_list::kExport, "card_list_unused_card", "title", nullptr, nullptr);
        registerTable43List();
        registerRowRequest();
        registerEntryStatus();
        registerEntryList();
        return true;
    }();
    (void)registered;
}

// Registration comes first because instantiatePanelPart asks for the clip by file name, and the
// files built here have to be registered by then. The file and exportName pair must match one
// exported above for a page of this file to be used.
void setPageClip(ScalableWidget& widget, const char* file, const char* exportName) {
    registerCardPageClips();
    widget.setExportName(String(exportName));
    widget.setClip(instantiatePanelPart(String(file), String(exportName)));
}

} // namespace ql
