#include "ui/ScreenPopupParts.h"

#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/Panel.h"

namespace ql {

namespace {

// One text field per named child, each a line below the one before.
std::vector<ClipFileChild> screenPopupLines(ClipFileWriter& w, uint16_t& nextId, const char* format, int count,
                                            int16_t top, int16_t lineHeight) {
    std::vector<ClipFileChild> children;
    for (int i = 1; i <= count; ++i) {
        const int16_t y = static_cast<int16_t>(top + (i - 1) * lineHeight);
        w.addTextField(nextId, String(), {-160, y, 160, static_cast<int16_t>(y + lineHeight - 2)});
        children.push_back({nextId++, String::format(format, i)});
    }
    return children;
}

std::shared_ptr<ClipFile> makeScreenPopupsFile() {
    ClipFileWriter w;
    // Shapes: the content's background, a button face, a close face, a back face, a mark, a slot.
    w.addShape(1, {{-200, -150, 200, 150, 246, 240, 226, 255}});
    w.addShape(2, {{-60, 90, 60, 125, 60, 160, 90, 255}});
    w.addShape(3, {{166, -146, 194, -118, 200, 60, 60, 255}});
    w.addShape(4, {{-194, -146, -166, -118, 60, 110, 200, 255}});
    w.addShape(5, {{-6, -6, 6, 6, 230, 180, 60, 255}});
    w.addShape(6, {{-40, -40, 40, 40, 214, 224, 240, 255}});
    w.addShape(7, {{-80, -20, 80, 20, 140, 140, 150, 255}});
    w.addTextField(10, String(), {-180, -140, 180, -112}); // title
    w.addTextField(11, String(), {-50, 94, 50, 120});      // a button's label
    w.addTextField(12, String(), {-180, -100, 180, 60});   // a body text
    w.addTimeline(20, {{3, "face"}});
    w.addTimeline(21, {{4, "face"}});
    w.addTimeline(22, {{1, "bg"}, {10, "title"}, {20, "close_btn"}, {21, "back_btn"}});
    w.addTimeline(23, {{2, "face"}, {11, "ok_label"}});
    w.addTimeline(24, {{2, "face"}});
    uint16_t nextId = 100;

    // The information popup: four sections of a title, a text, ten rows and a note.
    std::vector<ClipFileChild> sections;
    for (int s = 1; s <= 4; ++s) {
        std::vector<ClipFileChild> children = screenPopupLines(w, nextId, "row_%d", 10, -80, 12);
        w.addTextField(nextId, String(), {-160, -120, 160, -104});
        children.push_back({nextId++, String("section_title")});
        w.addTextField(nextId, String(), {-160, -102, 160, -84});
        children.push_back({nextId++, String("section_text")});
        w.addTextField(nextId, String(), {-160, 42, 160, 58});
        children.push_back({nextId++, String("section_note")});
        const uint16_t id = nextId++;
        w.addTimeline(id, children);
        sections.push_back({id, String::format("section_%d", s)});
    }
    w.addTimeline(30, {{2, "face"}, {11, "more_label"}});
    std::vector<ClipFileChild> info = {{22, "content"}, {24, "prev_btn"}, {24, "next_btn"}, {23, "ok_btn"}, {30, "more_btn"}};
    const std::vector<ClipFileChild> entries = screenPopupLines(w, nextId, "entry_%d", 4, 62, 12);
    std::vector<ClipFileChild> full = info;
    full.insert(full.end(), sections.begin(), sections.end());
    full.insert(full.end(), entries.begin(), entries.end());
    w.addTimeline(31, full);
    w.addExport(screen_popups::kInfoSectionsExport, 31);
    std::vector<ClipFileChild> shortened = info;
    shortened.insert(shortened.end(), sections.begin(), sections.begin() + 3);
    shortened.insert(shortened.end(), entries.begin(), entries.end());
    w.addTimeline(32, shortened);
    w.addExport(screen_popups::kInfoSectionsShortExport, 32);

    // The two-tab popup: two tabs of two looks each over the row's two contents.
    {
        std::vector<ClipFileFrame> frames(2);
        for (auto& f : frames) f.placements = {{0}, {1}};
        frames[0].label = String("first");
        frames[1].label = String("second");
        w.addTimelineFrames(40, {{7, "face"}, {11, "tab_label"}}, frames);
    }
    w.addTimeline(41, {{5, "mark"}});
    w.addTimeline(42, {{40, "tab_first"}, {40, "tab_second"}, {41, "tab_first_mark"}, {41, "tab_second_mark"}});
    w.addTimeline(43, {{6, "bg"}});
    w.addTimeline(44, {{5, "hint_mark"}});
    w.addTimeline(45, {{22, "content"}, {43, "row_content"}, {43, "second_content"}, {42, "tab_bar"}, {44, "single_hint"}});
    w.addExport(screen_popups::kTwoTabExport, 45);

    // The watch popup: a waiting text.
    w.addTimeline(50, {{22, "content"}, {12, "watch_text"}});
    w.addExport(screen_popups::kWatchExport, 50);

    // The link popup: the entry's item in a placeholder, a close button and the link part.
    w.addTimeline(60, {{2, "face"}, {11, "link_label"}});
    w.addTextField(nextId, String(), {-160, -40, 160, -20});
    const uint16_t linkTitle = nextId++;
    w.addTextField(nextId, String(), {-160, -18, 160, 40});
    const uint16_t linkText = nextId++;
    w.addTimeline(61, {{60, "link_btn"}, {linkTitle, "link_title"}, {linkText, "link_text"}});
    w.addTimeline(62, {{22, "content"}, {43, "item_place"}, {23, "ok_btn"}, {61, "link_part"}});
    w.addExport(screen_popups::kLinkExport, 62);

    // The capture popup: the item of its file in a placeholder, a close button and the capture part.
    w.addTimeline(70, {{2, "face"}, {11, "capture_label"}});
    w.addTimeline(71, {{70, "capture_btn"}});
    w.addTimeline(72, {{22, "content"}, {43, "item_place"}, {23, "ok_btn"}, {71, "capture_part"}});
    w.addExport(screen_popups::kCaptureExport, 72);

    // The offer popup: six slots with a marker each in a container of two labelled frames.
    w.addTextField(nextId, String(), {-30, 24, 30, 38});
    const uint16_t markerText = nextId++;
    w.addTimeline(80, {{6, "bg"}, {41, "marker"}, {markerText, "marker_text"}});
    {
        std::vector<ClipFileChild> slots;
        for (int i = 1; i <= 6; ++i) {
            slots.push_back({80, String::format("slot_%d", i)});
        }
        std::vector<ClipFileFrame> frames(2);
        for (auto& f : frames) {
            for (int16_t i = 0; i < 6; ++i) f.placements.push_back({i});
        }
        frames[0].label = String("idle");
        frames[1].label = String("refresh");
        w.addTimelineFrames(81, slots, frames);
    }
    w.addTimeline(82, {{2, "face"}, {11, "offer_label"}});
    w.addTimeline(83, {{22, "content"}, {81, "offer_items"}, {82, "offer_btn"}});
    w.addExport(screen_popups::kOfferExport, 83);

    // The row stage popup's parts: a clip over the whole design screen with the stage's button.
    w.addShape(8, {{-512, -288, 512, 288, 0, 0, 0, 0}});
    w.addTimeline(90, {{2, "face"}, {11, "stage_label"}});
    w.addTimeline(91, {{8, "stage_area"}, {90, "stage_btn"}});
    w.addExport(screen_popups::kRowStageExport, 91);
    w.addTimeline(92, {{8, "stage_back"}});
    w.addExport(screen_popups::kRowStagePopupExport, 92);

    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(
        ClipFile::fromBytes(bytes.data(), bytes.size(), String(screen_popups::kScreenPopupsFile)));
}

} // namespace

std::shared_ptr<ClipFile> registerScreenPopupParts() {
    static const std::shared_ptr<ClipFile> file = makeScreenPopupsFile();
    registerBuiltInClipFile(String(screen_popups::kScreenPopupsFile), file);
    return file;
}

String screenPopupsFile() {
    registerScreenPopupParts();
    return String(screen_popups::kScreenPopupsFile);
}

} // namespace ql
