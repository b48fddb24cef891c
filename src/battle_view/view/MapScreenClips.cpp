/*
 * Builds in memory the one clip file behind the map info popup, the event info popup, the home's
 * mode cards, the palette items and the editor's options. Shapes and text fields go in first,
 * timelines place them by id, and exports give the outer timelines names that callers ask for. The
 * file is built once, on first use, and then shared by every function here. Child names, frame
 * labels and export names are what screens find parts by, so changing one here means changing the
 * code that looks it up.
 */
#include "battle_view/view/MapScreenClips.h"

#include <initializer_list>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

namespace {

// Frames that each show every child, one a label.
std::vector<ClipFileFrame> labelledFrames(std::initializer_list<const char*> labels, int16_t children) {
    // The frames differ only in their label: moving from one to another neither hides nor moves a
    // child. Code that wants a part gone in some state has to hide that part itself.
    std::vector<ClipFileFrame> frames;
    for (const char* label : labels) {
        ClipFileFrame frame;
        // A placement holds the child's position in the timeline's child list, not its id. So
        // `children` has to equal the length of that list: with 3 for a list of four, positions 0
        // to 2 are placed and the last child appears in no frame.
        for (int16_t i = 0; i < children; ++i) frame.placements.push_back({i});
        frame.label = String(label);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Shapes, text fields and timelines share one id space, since a child entry names its part by id
// alone. A new part therefore needs an id none of the three kinds uses. Each part is added before
// the timeline that places it.
std::shared_ptr<ClipFile> makeMapScreensFile() {
    using namespace map_screen_clips;
    ClipFileWriter w;
    // The first four numbers are the left, top, right and bottom edges around the clip's own
    // origin. This back spans 600 by 400, and the popup's texts, which run from -280 to 280, stay
    // inside it.
    w.addShape(1, {{-300, -200, 300, 200, 40, 50, 74, 255}});  // a popup's back
    w.addShape(2, {{-40, -14, 40, 14, 224, 176, 64, 255}});    // a button face
    w.addShape(3, {{-12, -12, 12, 12, 96, 128, 192, 255}});    // a small part
    w.addShape(4, {{-100, -70, 100, 70, 20, 28, 44, 255}});    // a minimap's area
    w.addShape(5, {{-32, -32, 32, 32, 214, 224, 240, 255}});   // a placeholder
    w.addShape(6, {{-90, -60, 90, 60, 48, 58, 80, 255}});      // a card's face
    // Text field ids count up from 1000, clear of the hand-picked ids, which end at 411.
    uint16_t field = 1000;
    auto text = [&](int16_t l, int16_t t, int16_t r, int16_t b) {
        w.addTextField(field, String(), {l, t, r, b});
        // Returns the id just used and then moves on, so a call can stand directly inside a child
        // list. Braced lists are evaluated left to right, which makes the ids follow the written
        // order: the first group gets 1000 to 1003, the second 1004 to 1007.
        return field++;
    };
    w.addTimeline(10, {{5, "face"}});  // a placeholder clip
    w.addTimeline(11, {{3, "face"}});  // a small part clip
    w.addTimeline(42, {{2, "face"}});  // a plain button

    // The map info popup.
    w.addTimelineFrames(21, {{3, "mark"}}, labelledFrames({"plain", "event"}, 1));
    const uint16_t a[4] = {text(-280, -20, -140, 0), text(-280, 0, -140, 20), text(-280, 20, -140, 40), text(-280, 40, -140, 60)};
    w.addTimeline(20, {{21, "frame"}, {a[0], "a_1"}, {a[1], "a_2"}, {a[2], "a_3"}, {a[3], "a_4"}});
    // Same rectangles as the first group, but with fields of its own, so the two groups can hold
    // different texts. Placed together they cover the same spot.
    const uint16_t b[4] = {text(-280, -20, -140, 0), text(-280, 0, -140, 20), text(-280, 20, -140, 40), text(-280, 40, -140, 60)};
    w.addTimeline(22, {{21, "frame"}, {b[0], "b_1"}, {b[1], "b_2"}, {b[2], "b_3"}, {b[3], "b_4"}});
    const uint16_t rows[3] = {text(-120, -40, 120, -20), text(-120, -10, 120, 10), text(-120, 20, 120, 40)};
    w.addTimelineFrames(31, {{4, String()}, {rows[0], "row_1"}, {rows[1], "row_2"}, {rows[2], "row_3"}},
                        labelledFrames({"score", "result"}, 4));
    // The panel has two independent states: this outer clip carries closed or open, the inner one
    // score or result. Either content can thus be combined with either position.
    w.addTimelineFrames(30, {{31, "rows"}}, labelledFrames({"closed", "open"}, 1));
    const uint16_t mult[3] = {text(-120, -40, 120, -20), text(-120, -10, 120, 10), text(-120, 20, 120, 40)};
    w.addTimeline(33, {{4, String()}, {mult[0], "mult_text"}, {mult[1], "mult_text_a"}, {mult[2], "mult_text_b"}});
    w.addTimelineFrames(32, {{33, "mult"}}, labelledFrames({"closed", "open"}, 1));
    w.addTimeline(40, {{2, "face"}, {text(-38, -10, 38, 10), "name_text"}});
    w.addTimeline(41, {{2, "face"}, {11, "icon"}});
    w.addTimeline(43, {{2, "face"}, {text(-38, -10, 38, 10), "action_label"}});
    w.addTimeline(51, {{4, "face"}});
    // The area is a clip inside the frame clip, under the name map_info::kMinimapArea holds.
    w.addTimeline(50, {{51, "map_area"}});
    w.addTimelineFrames(60, {{3, "count"}}, labelledFrames({"0", "1", "2", "3"}, 1));
    std::vector<ClipFileChild> info = {
        {1, String()}, {text(-280, -190, 280, -160), "title"}, {10, "header_place"}, {text(-200, -150, 200, -124), "header_text"},
        {text(-280, -120, 280, -96), "main_text"}, {text(-280, -90, 40, -20), "desc_text"},
        {text(-280, -90, 280, -20), "desc_text_wide"}, {text(-280, -16, 280, 4), "mode_name_text"},
        {text(-280, 8, 280, 28), "second_text"}, {20, "group_a"}, {22, "group_b"}, {30, "info_panel_1"},
        {32, "info_panel_2"}, {40, "name_btn"}, {text(-280, 150, 0, 170), "creator_text"}, {41, "details_btn"},
        {42, "close_btn"}, {42, "info_btn"}, {42, "extra_btn"}, {42, "score_btn"}, {42, "mode24_btn"},
        {43, "action_btn"}, {60, "count_marker"}, {11, "event_part"}, {11, "result_part"}, {11, "tip_a"},
        {11, "tip_b"}, {11, "tip_c"}, {11, "tip_d"}};
    // Numbered from 1, giving minimap_frame_1 to minimap_frame_8. The count and the name pattern
    // are written out again here and have to agree with map_info::kMinimapFrames and
    // kMinimapFrameFormat.
    for (int i = 1; i <= 8; ++i) info.push_back({50, String::format("minimap_frame_%d", i)});
    // The two clips that close the team draft's intro (three frames: shown, closing, gone).
    w.addTimelineFrames(61, {{3, "face"}}, labelledFrames({"shown", "closing", "gone"}, 1));
    // These two names have to match map_info::kIntroClosingClips. The popup plays only those of
    // the clips it has, so a misspelt name would drop the animation without an error.
    info.push_back({61, "intro_close_top"});
    info.push_back({61, "intro_close_bottom"});
    w.addTimeline(100, info);
    w.addExport(String(kMapInfoExport), 100);
    w.addTimeline(70, {{3, "face"}});
    // Starts at 0 and includes the last number, so there is one export more than kCreatorExports,
    // while the value exports below start at 1. All of them point at one timeline and look alike.
    // CreatorBadge::setId refuses an id that has no export.
    for (int i = 0; i <= kCreatorExports; ++i) w.addExport(String::format(kCreatorExportFormat, i), 70);
    for (int i = 1; i <= kValueExports; ++i) w.addExport(String::format(kValueExportFormat, i), 70);
    for (const char* header : {kEventHeaderExport, kResultHeaderExport, kFeaturedHeaderExport}) w.addExport(String(header), 10);

    // The event info popup and an event's artwork.
    w.addTimeline(200, {{1, String()}, {text(-280, -190, 280, -160), "title"}, {text(-280, -150, 280, 60), "desc_text"},
                        {10, "art_place"}, {42, "close_btn"}, {11, "mark_part"}});
    w.addExport(String(kEventInfoExport), 200);
    w.addTimeline(201, {{5, "face"}, {11, "icon"}});
    w.addExport(String(kEventArtExport), 201);

    // A counted entry's timer part, with the place of the icon it shows while running.
    w.addTimeline(302, {{text(-80, 16, 80, 36), "countdown_text"}, {10, "icon_place"}});
    // The home's mode card: its state frames, the content and timer parts, the icon place and markers.
    w.addTimeline(301, {{text(-80, -50, 80, -30), "title_text"}, {text(-80, -28, 80, -8), "detail_text"},
                        {text(-80, -6, 80, 14), "info_text"}, {text(-80, 16, 80, 36), "count_text"},
                        {text(-80, 38, 80, 58), "countdown_text"}, {text(-80, 60, 80, 80), "entry_text"},
                        {text(-80, 82, 80, 102), "limit_text"}, {10, "icon_place"}, {11, "anchor"},
                        {text(-80, 104, 80, 124), "number_text"}, {text(-80, 126, 80, 146), "counters_text"}});
    // The event entries' number badge: a numbered part with a frame per number 0 to 20.
    w.addTimelineFrames(306, {{3, "face"}},
                        labelledFrames({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                                        "14", "15", "16", "17", "18", "19", "20"},
                                       1));
    // The number shown is picked by the label of the inner clip's frame, "7" for 7. There is no
    // frame above 20.
    w.addTimeline(305, {{3, "face"}, {306, "number"}});
    // The ticket entries' part: a frame per kind, its title, its text and a mark.
    w.addTimelineFrames(304, {{11, String()}, {text(-80, -20, 80, 0), "x_title"}, {text(-80, 2, 80, 22), "x_text"},
                              {11, "x_mark"}},
                        labelledFrames({"t12", "t13"}, 4));
    // Clip 301 is placed twice, as content and as timer_part, so names such as title_text occur
    // once under each. A lookup has to start from the right one of the two.
    const std::vector<ClipFileChild> card = {{6, "face"}, {301, "content"}, {301, "timer_part"}, {11, "colour"},
                                             {11, "locked_mark"}, {11, "progress_mark"}, {11, "new_badge"},
                                             {304, "x_part"}, {10, "icon_place"}, {10, "count_icon_place"},
                                             {text(-80, 150, 80, 170), "mode9_part"}, {302, "count_part"}, {10, "theme_placeholder"}, {11, "ticket_part"},
                                             {text(-80, -80, 80, -60), "event_title"},
                                             {text(-80, -58, 80, -38), "event_text"},
                                             {text(-80, -36, 80, -18), "event_extra_title"},
                                             {text(-80, -16, 80, 2), "event_extra_text"},
                                             {text(40, -58, 88, -40), "counter_text"},
                                             {305, "event_badge_14"}, {305, "event_badge_15"}};
    // The count comes from the list itself, so a child added to the card is placed in all eight
    // frames without a number to update.
    w.addTimelineFrames(300, card,
                        labelledFrames({"state", "open", "count", "count2", "empty", "progress", "l1", "l2"},
                                       static_cast<int16_t>(card.size())));
    // Five export names lead to the same card timeline, so a change to the card reaches every one
    // of them.
    w.addExport(String(kModeCardExport), 300);
    w.addExport(String(kModeCardMapExport), 300);
    w.addExport(String(kModeCardCountExport), 300);
    w.addExport(String(kModeCardModeExport), 300);
    w.addExport(String(kModeCardFeaturedExport), 300);
    w.addTimeline(303, {{11, "star"}});
    w.addExport(String(kFeaturedIconExport), 303);

    // The palette item: a face, the preview's place, the kind's label and its count.
    w.addTimeline(400, {{2, "face"}, {10, "preview_place"}, {text(-40, 34, 40, 50), "label"},
                        {text(-40, -50, 40, -34), "count"}});
    w.addExport(String(kPaletteItemExport), 400);

    // The editor's option item and the options' pictures.
    w.addTimelineFrames(411, {{2, "face"}, {text(-38, -10, 38, 10), "on_label"}, {text(-38, -10, 38, 10), "off_label"}},
                        labelledFrames({"on", "off"}, 3));
    w.addTimeline(410, {{6, "face"}, {411, "toggle"}, {text(-80, -56, 80, -36), "value_text"},
                        {text(-80, -34, 80, -14), "value_caption"}, {10, "picture_place"}});
    w.addExport(String(kOptionItemExport), 410);
    for (int i = 1; i <= kOptionPictures; ++i) w.addExport(String::format(kOptionPictureFormat, i), 11);

    // The writer's content is turned into bytes and read back, so callers work with a parsed
    // ClipFile and never with the writer.
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile)));
}

const std::shared_ptr<ClipFile>& sharedMapScreensFile() {
    // Initialised on the first call, once even if several threads arrive together, and kept until
    // the program ends. References handed out from here stay valid for that time.
    static const std::shared_ptr<ClipFile> file = makeMapScreensFile();
    return file;
}

} // namespace

// Gives the file for reading without registering it; a lookup by name needs mapScreensFile()
// instead.
const ClipFile& mapScreensClipFile() { return *sharedMapScreensFile(); }

String mapScreensFile() {
    // Registered before the name is returned, so whoever receives the name can already open the
    // file by it. Repeated calls register the same shared object again, not a new build.
    registerBuiltInClipFile(String(map_screen_clips::kFile), sharedMapScreensFile());
    return String(map_screen_clips::kFile);
}

std::unique_ptr<MovieClip> createMapScreenClip(const String& exportName) {
    // Asking mapScreensFile() for the name also registers the file, so this works as the first
    // call into this code. The caller owns the clip returned.
    return instantiatePanelPart(mapScreensFile(), exportName);
}

} // namespace ql
