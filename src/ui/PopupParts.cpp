#include "ui/PopupParts.h"

#include <cmath>

#include "ui/PopupManager.h"
#include "ui/SmallPanels.h"
#include "ui/CodeEntryPopup.h"

#include "core/LocalizedText.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/TextField.h"
#include "ui/UiEvents.h"

namespace ql {

namespace {

struct FieldLook {
    const char* name;
    QuadRect box;
    uint8_t align;
    bool multiline;
    std::array<float, 4> colour;
};

constexpr std::array<float, 4> kInk = {0.16f, 0.16f, 0.2f, 1.0f};
constexpr std::array<float, 4> kLight = {1.0f, 1.0f, 1.0f, 1.0f};

constexpr FieldLook kFields[] = {
    {"title", {-170, -92, 170, -64}, 0x12, false, kInk},    {"message", {-170, -52, 170, 40}, 0x12, true, kInk},
    {"ok_label", {20, 50, 150, 85}, 0x12, false, kLight},   {"cancel_label", {-150, 50, -20, 85}, 0x12, false, kLight},
    {"info_label", {-12, 50, 12, 85}, 0x12, false, kLight}, {"gallery_title", {-300, -40, 300, 0}, 0x12, false, kLight},
    {"entry_text", {-146, -30, 106, 0}, 0x10, false, kInk}, {"preview", {-170, 8, 170, 30}, 0x12, false, kInk},
    {"hint", {-170, -60, 170, -36}, 0x12, false, kInk},
    {"stat_name", {-170, -12, 0, 12}, 0x10, false, kInk},   {"stat_value", {0, -12, 170, 12}, 0x11, false, kInk},
    {"value_text", {-18, -44, 18, -20}, 0x12, false, kLight},
    {"line_text", {-170, 0, 170, 24}, 0x12, false, kLight},
    {info_panel::kInfoCaptionText, {-170, 62, -10, 92}, 0x10, false, kInk},
    {info_panel::kInfoText, {10, 62, 170, 92}, 0x11, false, kInk},
};

TextField* findField(MovieClip& clip, const char* name) {
    DisplayObject* object = clip.findDescendantByName(String(name));
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

void setUpFields(MovieClip& clip) {
    Font* font = FontManager::firstFont();
    for (const FieldLook& look : kFields) {
        if (TextField* field = findField(clip, look.name)) {
            field->setFont(font);
            field->setBox(look.box);
            field->setAlignFlags(look.align);
            field->setMultiline(look.multiline);
            field->setTextColour(look.colour);
        }
    }
}

std::shared_ptr<ClipFile> makeFile() {
    ClipFileWriter w;
    w.addShape(1, {{-180, -100, 180, 100, 246, 240, 226, 255}});
    w.addShape(2, {{20, 50, 150, 85, 60, 160, 90, 255}});
    w.addShape(3, {{-150, 50, -20, 85, 140, 140, 150, 255}});
    w.addShape(4, {{146, -96, 174, -68, 200, 60, 60, 255}});
    w.addShape(5, {{-174, -96, -146, -68, 60, 110, 200, 255}});
    w.addShape(6, {{-512, -288, 512, 288, 28, 36, 64, 255}});
    w.addShape(7, {{-512, 0, 512, 48, 44, 58, 96, 255}});
    w.addShape(8, {{452, 6, 500, 42, 230, 180, 60, 255}});
    w.addShape(9, {{-500, 6, -452, 42, 60, 110, 200, 255}});
    w.addShape(10, {{-440, 12, -300, 36, 80, 96, 140, 255}});
    w.addShape(11, {{-12, 50, 12, 85, 60, 110, 200, 255}});
    w.addShape(12, {{-300, -60, 300, 60, 52, 68, 110, 255}});
    w.addShape(13, {{-512, -288, 512, 288, 64, 28, 36, 255}});
    for (uint16_t id = 20; id <= 25; ++id) {
        w.addTextField(id, String());
    }
    w.addTimeline(30, {{2, "face"}, {22, "ok_label"}});
    w.addTimeline(31, {{3, "face"}, {23, "cancel_label"}});
    w.addTimeline(32, {{4, "face"}});
    w.addTimeline(33, {{5, "face"}});
    w.addTimeline(35, {{11, "face"}, {24, "info_label"}});
    w.addTimeline(34, {{1, "bg"}, {20, "title"}, {21, "message"}, {32, "close_btn"}, {33, "back_btn"}});
    w.addTimeline(40, {{34, "content"}, {30, "ok_btn"}, {31, "cancel_btn"}, {35, "info_btn"}});
    w.addExport(popup_parts::kQuestionExport, 40);
    // The reward question: the question with a reward part (a placeholder the reward's view takes, one
    // labelled frame per display mode) and a marker part (a text and a status with a reached and a
    // not-yet-reached frame, each with its own text).
    w.addShape(790, {{-40, -40, 40, 40, 200, 200, 210, 255}});
    {
        std::vector<ClipFileFrame> modeFrames(2);
        for (auto& f : modeFrames) f.placements = {{0}};
        modeFrames[0].label = String(popup_parts::kRewardPartModeLabels[0]);
        modeFrames[1].label = String(popup_parts::kRewardPartModeLabels[1]);
        w.addTimelineFrames(791, {{790, popup_parts::kRewardPlaceholder}}, modeFrames);
    }
    for (uint16_t id = 792; id <= 794; ++id) {
        w.addTextField(id, String());
    }
    {
        std::vector<ClipFileFrame> statusFrames(2);
        statusFrames[0].placements = {{0}};
        statusFrames[1].placements = {{1}};
        w.addTimelineFrames(795, {{793, popup_parts::kRewardStatusFields[0]}, {794, popup_parts::kRewardStatusFields[1]}},
                            statusFrames);
    }
    w.addTimeline(796, {{792, popup_parts::kRewardMarkerText}, {795, popup_parts::kRewardStatus}});
    w.addTimeline(797, {{34, "content"}, {30, "ok_btn"}, {31, "cancel_btn"}, {35, "info_btn"},
                        {791, popup_parts::kRewardPart}, {796, popup_parts::kRewardMarkerPart}});
    w.addExport(popup_parts::kRewardQuestionExport, 797);
    w.addTimeline(41, {{6, Panel::kBackdropInner}});
    w.addExport(Panel::kDefaultBackdrop, 41);
    w.addTimeline(42, {{13, Panel::kBackdropInner}});
    w.addExport(Panel::kDefaultAltBackdrop, 42);
    w.addTimeline(36, {{9, "face"}});
    w.addTimeline(37, {{8, "face"}});
    w.addTimeline(38, {{10, "face"}});
    w.addTimeline(39, {{7, "face"}});
    w.addTimeline(43, {{39, Panel::kHeaderBar}, {36, Panel::kHeaderBackName}, {37, Panel::kHeaderHomeName},
                       {38, Panel::kHeaderLeftPart}});
    w.addExport(Panel::kDefaultHeader, 43);
    w.addTimeline(44, {{12, "bg"}, {25, "gallery_title"}, {32, "close_btn"}});
    w.addTimeline(45, {{44, "content_small"}});
    w.addExport(popup_parts::kGalleryExport, 45);
    // The entry popups: a name entry (entry field, edit and ok buttons, preview) and a code entry.
    w.addShape(14, {{-150, -30, 150, 0, 255, 255, 255, 255}});
    w.addShape(15, {{110, -30, 150, 0, 60, 110, 200, 255}});
    for (uint16_t id = 26; id <= 28; ++id) {
        w.addTextField(id, String());
    }
    w.addTimeline(46, {{15, "face"}});
    w.addTimeline(47, {{1, "bg"}, {20, "title"}, {32, "close_btn"}});
    // The entry popups' slot for their help part (an empty clip until the popup puts the part in).
    w.addTimeline(789, {});
    w.addTimeline(48, {{47, "content"}, {14, "entry_bg"}, {26, "entry_text"}, {46, "edit_btn"}, {30, "ok_btn"},
                       {27, "preview"}, {28, "hint"}, {789, "entry_help"}});
    w.addExport(popup_parts::kEntryExport, 48);
    w.addExport(popup_parts::kCodeEntryExport, 48);
    // The name entry's account button sits under the entry's left end.
    w.addShape(53, {{-150, 10, -110, 40, 60, 110, 200, 255}});
    w.addTimeline(54, {{53, "face"}});
    w.addTimeline(55, {{47, "content"}, {14, "entry_bg"}, {26, "entry_text"}, {46, "edit_btn"}, {30, "ok_btn"},
                       {27, "preview"}, {28, "hint"}, {789, "entry_help"}, {54, "account_btn"}});
    w.addExport(popup_parts::kNameEntryExport, 55);
    // The page-stack popup (its pages shown in a container the popup makes) and the text entry page: an
    // entry field, an edit button, an accept button whose face has an open and a locked frame, a cancel
    // button and a hint line.
    w.addTimeline(700, {{34, "content"}});
    w.addExport("page_stack_popup", 700);
    {
        std::vector<ClipFileFrame> acceptFrames(2);
        acceptFrames[0].placements = {{0}, {1}};
        acceptFrames[0].label = String("open");
        acceptFrames[1].placements = {{0}, {1}};
        acceptFrames[1].label = String("locked");
        w.addTimelineFrames(701, {{2, "face"}, {22, "ok_label"}}, acceptFrames);
    }
    w.addTimeline(702, {{14, "entry_bg"}, {26, "entry_text"}, {46, "edit_btn"}, {701, "ok_btn"}, {31, "cancel_btn"},
                        {28, "hint"}});
    w.addExport("text_entry_page", 702);
    // The clips a row placeholder shows when there is no row.
    w.addTextField(705, String(), {-60, -30, 60, 30});
    w.addTimeline(703, {{2, "face"}, {705, "hit_area"}});
    w.addExport("row_fallback", 703);
    w.addTimeline(704, {{3, "face"}});
    w.addExport("row_fallback_alt", 704);
    // A row's model card: the model frame holds the placeholder a model view is put over (and hides).
    w.addShape(860, {{-60, -80, 60, 80, 90, 110, 150, 255}});
    w.addShape(861, {{-90, -110, 90, 110, 40, 48, 70, 255}});
    w.addTimeline(862, {{860, "model_placeholder"}});
    w.addTimeline(863, {{861, "bg"}, {862, "model_frame"}});
    w.addExport("row_model_card", 863);
    // The list popup (kind 4) and its content: title, description, a button, a list area whose text scrolls
    // and a hint the content hides.
    w.addTextField(706, String(), {-160, 0, 160, 240});
    w.addTimeline(707, {{706, "list_text"}});
    w.addTimeline(708, {{34, "content"}, {30, "ok_btn"}, {707, "list_area"}, {28, "hint"}});
    w.addExport("list_popup_content", 708);
    w.addTimeline(709, {});
    w.addExport("list_content_popup", 709);
    // A statistics line and a value slider.
    w.addShape(16, {{-150, -4, 150, 4, 170, 170, 180, 255}});
    w.addShape(17, {{-10, -12, 10, 12, 240, 140, 40, 255}});
    w.addShape(18, {{-20, -44, 20, -20, 44, 58, 96, 255}});
    for (uint16_t id = 60; id <= 62; ++id) {
        w.addTextField(id, String());
    }
    w.addShape(19, {{-172, -14, 172, 14, 232, 226, 210, 255}});
    w.addTimeline(49, {{19, "row_bg"}, {60, "stat_name"}, {61, "stat_value"}});
    w.addExport("stat_label", 49);
    w.addTimeline(50, {{17, "grip"}});
    w.addTimeline(51, {{18, "value_back"}, {62, "value_text"}});
    w.addTimeline(52, {{16, "track"}, {50, "thumb"}, {51, "value_label"}});
    w.addExport("value_slider", 52);
    // The notes popup: a scroll area over a page of rows, and an info panel (a caption and an info box
    // with an empty and a filled look) under it.
    std::vector<ClipFileRect> rows;
    for (int i = 0; i < 10; ++i) {
        const float top = static_cast<float>(i * 40);
        const uint8_t shade = i % 2 == 0 ? 214 : 236;
        rows.push_back({-150, top, 150, top + 32, shade, shade, 200, 255});
    }
    w.addShape(70, rows);
    w.addShape(71, {{150, 60, 170, 70, 230, 180, 60, 255}});
    w.addShape(72, {{-180, 58, -172, 66, 200, 60, 60, 255}});
    w.addShape(73, {{10, 62, 170, 92, 232, 226, 210, 255}});
    w.addTextField(63, String(), {-170, -58, 170, 56});
    w.addTextField(64, String());
    w.addTextField(65, String());
    w.addTimeline(74, {{70, "rows"}});
    w.addExport(popup_parts::kNotesPageExport, 74);
    w.addTimeline(75, {{64, info_panel::kInfoCaptionText}});
    std::vector<ClipFileFrame> infoFrames(2);
    for (auto& f : infoFrames) f.placements = {{0}, {1}};
    infoFrames[0].label = String(info_panel::kInfoEmptyLabel);
    infoFrames[1].label = String(info_panel::kInfoFilledLabel);
    w.addTimelineFrames(76, {{73, "back"}, {65, info_panel::kInfoText}}, infoFrames);
    w.addTimeline(77, {{75, info_panel::kInfoCaption}, {76, info_panel::kInfoBox},
                       {71, info_panel::kHiddenParts[0]}, {72, info_panel::kHiddenParts[1]}});
    w.addExport(popup_parts::kInfoPanelExport, 77);
    w.addTimeline(78, {{1, "bg"}, {20, "title"}, {32, "close_btn"}, {63, Panel::kScrollPlaceholder}});
    w.addExport(popup_parts::kNotesExport, 78);
    // The count popup: the question's content, its ok button and a mark the popup hides.
    w.addTimeline(79, {{34, "content"}, {30, "ok_btn"}, {33, "count_mark"}});
    w.addExport("count_popup", 79);
    // The confirm popup: the question's content and its two buttons, one frame per type.
    std::vector<ClipFileFrame> confirmFrames(6);
    for (size_t i = 0; i < confirmFrames.size(); ++i) {
        confirmFrames[i].placements = {{0}, {1}, {2}};
        confirmFrames[i].label = String::format("type_%d", static_cast<int>(i) + 1);
    }
    w.addTimelineFrames(81, {{34, "content"}, {30, "ok_btn"}, {31, "cancel_btn"}}, confirmFrames);
    w.addExport("confirm_popup", 81);
    // The titled popup: the question's content, one game button and a mark with a plain and a marked look.
    std::vector<ClipFileFrame> markFrames(2);
    markFrames[0].placements = {{0}};
    markFrames[0].label = String("plain");
    markFrames[1].placements = {{0}};
    markFrames[1].label = String("marked");
    w.addTimelineFrames(82, {{11, "dot"}}, markFrames);
    w.addTimeline(83, {{34, "content"}, {30, "action_btn"}, {82, "mark"}});
    w.addExport("titled_popup", 83);
    // The limit popup: the question's content, its main (ok) and cancel buttons.
    w.addTimeline(84, {{34, "content"}, {30, "ok_btn"}, {31, "cancel_btn"}});
    w.addExport("limit_popup", 84);
    // The two-page popup: the question's content over two pages, each with a page button; page 0 also
    // has an extra button.
    w.addTimeline(85, {{30, "page_btn"}, {31, "extra_btn"}});
    w.addTimeline(86, {{30, "page_btn"}});
    w.addTimeline(87, {{34, "content"}, {85, "page_0"}, {86, "page_1"}});
    w.addExport("two_page_popup", 87);
    // A notice line: one text.
    w.addTextField(66, String());
    w.addTimeline(80, {{66, "line_text"}});
    w.addExport("notice_line", 80);
    // The mode, map-edit and static popups: the question's content; the first two with their buttons.
    // The mode popup's progress bar: eleven frames, frame n filled n tenths.
    {
        std::vector<ClipFileFrame> frames(11);
        for (int i = 0; i < 11; ++i) {
            w.addShape(static_cast<uint16_t>(120 + i), {{-100, 40, static_cast<float>(-100 + 20 * i), 48, 90, 200, 110, 255}});
            frames[static_cast<size_t>(i)].placements = {{static_cast<int16_t>(i), 0xFFFF, 0xFFFF}};
        }
        std::vector<ClipFileChild> steps;
        for (int i = 0; i < 11; ++i) {
            steps.push_back({static_cast<uint16_t>(120 + i), String()});
        }
        w.addTimelineFrames(131, steps, frames);
    }
    w.addTimeline(88, {{34, "content"}, {30, "ok_btn"}, {131, "progress"}});
    w.addExport("mode_popup", 88);
    w.addTimeline(89, {{34, "content"}, {30, "ok_btn"}, {31, "cancel_btn"}});
    w.addExport("map_edit_popup", 89);
    w.addTimeline(90, {{34, "content"}});
    w.addExport("static_popup", 90);
    // The text popup: a backing and its message, no buttons (a tap beside it closes it).
    w.addTimeline(870, {{1, "bg"}, {21, "message"}});
    w.addTimeline(871, {{870, "content"}});
    w.addExport(popup_parts::kTextExport, 871);
    // The section list popup: the content, a confirm button and the place of its scrolled sections; a
    // section is a bar with a title.
    w.addTextField(67, String(), {-170, -64, 170, 44});
    w.addShape(91, {{0, 0, 300, 36, 214, 224, 240, 255}});
    w.addTextField(68, String(), {8, 4, 292, 32});
    w.addTimeline(92, {{91, "section_bg"}, {68, "section_title"}});
    w.addExport("section_part", 92);
    w.addTimeline(93, {{34, "content"}, {30, "ok_btn"}, {67, "sections_area"}});
    w.addExport("section_list_popup", 93);
    // The story popup: the question's content and a text that drops in on each page turn.
    w.addTextField(69, String(), {-150, -60, 150, -20});
    {
        std::vector<ClipFileFrame> frames(3);
        for (auto& f : frames) f.placements = {{0}, {1}};
        frames[1].label = String("turn");
        frames[2].label = String("turn_end");
        w.addTimelineFrames(94, {{34, "content"}, {69, "story_text"}}, frames);
    }
    w.addExport("story_popup", 94);
    // The tabbed panel: the question's content; its content clip holds five tabs, each a backing and a
    // tab button, the first also a second button.
    w.addTimeline(95, {{34, "content"}});
    w.addExport("tabbed_panel", 95);
    w.addShape(96, {{-170, -40, 170, 40, 236, 230, 214, 255}});
    w.addTimeline(97, {{96, "tab_bg"}, {30, "tab_btn"}, {31, "extra_btn"}});
    w.addTimeline(98, {{96, "tab_bg"}, {30, "tab_btn"}});
    w.addTimeline(99, {{97, "tab_0"}, {98, "tab_1"}, {98, "tab_2"}, {98, "tab_3"}, {98, "tab_4"}});
    w.addExport("tab_content", 99);
    // A countdown line for bubbles, and an announcement of four frames with a top and a bottom text.
    w.addTextField(100, String(), {-60, 0, 60, 24});
    w.addTimeline(101, {{100, "countdown_text"}});
    w.addExport("countdown_bubble", 101);
    w.addTextField(102, String("top"), {0, 0, 400, 40});
    w.addTextField(103, String("bottom"), {0, 0, 400, 40});
    {
        std::vector<ClipFileFrame> frames(4);
        for (auto& f : frames) f.placements = {{0}, {1}};
        w.addTimelineFrames(104, {{102, "top_text"}, {103, "bottom_text"}}, frames);
    }
    w.addExport("announcement", 104);
    // The row info section: a title, a line, a footer and the place of its scrolled entries; a marker row
    // of two texts with a marker under them.
    w.addTextField(105, String(), {-170, -100, 170, -76});
    w.addTextField(106, String(), {-170, -72, 170, -48});
    w.addTextField(107, String(), {-170, 80, 170, 100});
    w.addTextField(108, String(), {-150, -44, 150, 76});
    w.addTimeline(109, {{1, "bg"}, {105, "info_title"}, {106, "info_line"}, {107, "info_footer"}, {108, "info_area"}});
    w.addExport("row_info_section", 109);
    w.addTextField(110, String(), {0, 0, 160, 24});
    w.addTextField(111, String(), {170, 0, 300, 24});
    w.addShape(112, {{-4, 26, 4, 34, 230, 180, 60, 255}});
    w.addTimeline(113, {{112, "row_marker"}, {110, "row_name"}, {111, "row_value"}});
    w.addExport("marker_row", 113);
    addSmallPanelParts(w);
    addCodeEntryParts(w);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(Popup::kPopupClipFile)));
}

} // namespace

std::unique_ptr<MovieClip> instantiatePopupPart(const char* exportName) {
    registerPopupParts();
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(Popup::kPopupClipFile), String(exportName));
    if (clip != nullptr) {
        setUpFields(*clip);
    }
    return clip;
}

void setUpPopupFields(MovieClip& clip) {
    setUpFields(clip);
}

void centrePopupOfParts(Popup& popup) {
    MovieClip* clip = popup.getClip();
    if (clip == nullptr) {
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    clip->setPosition(std::floor(width * 0.5f), clip->getY()); // the popup itself stays at the origin
    setUpFields(*clip);
    if (MovieClip* inner = popup.content() != nullptr ? popup.content()->getClip() : nullptr) {
        setUpFields(*inner);
    }
}

TextField* findPopupField(const Popup& popup, const char* name) {
    TextField* field = popup.getClip() != nullptr ? findField(*popup.getClip(), name) : nullptr;
    MovieClip* inner = popup.content() != nullptr ? popup.content()->getClip() : nullptr;
    return field != nullptr || inner == nullptr ? field : findField(*inner, name);
}

TextField* findButtonField(const Button* button, const char* fieldName) {
    MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
    return clip != nullptr ? findField(*clip, fieldName) : nullptr;
}

void setPopupButtonLabel(Button* button, const char* fieldName, const String& text) {
    if (button == nullptr) {
        return;
    }
    button->setText(text);
    if (TextField* field = findButtonField(button, fieldName)) {
        field->setText(text);
    }
}

void setPopupTexts(const Popup& popup, const String& title, const String& message) {
    if (TextField* field = findPopupField(popup, "title")) {
        field->setText(title);
    }
    if (TextField* field = findPopupField(popup, "message")) {
        field->setText(message);
    }
}

void hideUnusedQuestionButtons(Popup& popup, bool keepButtons) {
    MovieClip* clip = popup.getClip();
    if (clip == nullptr) {
        return;
    }
    for (const char* unused : {"ok_btn", "cancel_btn", "info_btn"}) {
        if (DisplayObject* part = clip->getChildByName(unused); part != nullptr && (!keepButtons || unused[0] == 'i')) {
            part->setVisible(false);
        }
    }
}

String popupPartsText(const char* key, const char* fallback) { return localizedTextOr(key, fallback); }

std::shared_ptr<ClipFile> registerPopupParts() {
    static const std::shared_ptr<ClipFile> file = makeFile();
    registerBuiltInClipFile(String(Popup::kPopupClipFile), file);
    return file;
}

namespace {

// The parts are registered before the popup's clip is made.
const String& questionExport() {
    registerPopupParts();
    static const String name(popup_parts::kQuestionExport);
    return name;
}

const String& notesExport() {
    registerPopupParts();
    static const String name(popup_parts::kNotesExport);
    return name;
}

const String& galleryExport() {
    registerPopupParts();
    static const String name(popup_parts::kGalleryExport);
    return name;
}

} // namespace

QuestionPopup::QuestionPopup(const String& title, const String& message, std::function<void()> onOk,
                             std::function<void()> onCancel)
    : Popup(popup_parts::kQuestionKind, questionExport()) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // The title and the message sit in the content, which its own widget holds.
    centrePopupOfParts(*this);
    auto textOf = [&](const char* name) { return findPopupField(*this, name); };
    if (TextField* field = textOf("title")) {
        field->setText(title);
    }
    if (TextField* field = textOf("message")) {
        field->setText(message);
    }
    const char* const labels[3][2] = {{"ok_label", "OK"}, {"cancel_label", "Cancel"}, {"info_label", "i"}};
    for (const auto& label : labels) {
        if (TextField* field = findField(*clip, label[0])) {
            field->setText(String(label[1]));
        }
    }
    ok_ = addButtonWithCallback("ok_btn", std::move(onOk), nullptr, true);
    cancel_ = onCancel ? addButtonWithCallback("cancel_btn", std::move(onCancel), nullptr, true)
                       : addLabelledButton("cancel_btn", String());
    info_ = addButtonWithId("info_btn", popup_parts::kInfoButtonId);
    setSize(360.0f, 200.0f);
}

QuestionPopup::~QuestionPopup() {
    if (sliderParts_ != nullptr) {
        sliderParts_->removeFromParent();
    }
    if (line_ != nullptr) {
        line_->removeFromParent();
    }
}

ValueSlider* QuestionPopup::addAmountChooser(const String& name, int minValue, int maxValue, int unitPrice) {
    if (getClip() == nullptr) {
        return nullptr;
    }
    if (slider_ != nullptr) {
        return slider_;
    }
    // The slider's export laid out in the popup, the slider made over its track, thumb and label.
    std::unique_ptr<MovieClip> parts = instantiatePopupPart(ValueSlider::kExport);
    if (parts == nullptr) {
        return nullptr;
    }
    parts->stop();
    DisplayObject* label = parts->getChildByName("value_label");
    slider_ = ValueSlider::createOnTrack(parts->getChildByName("track"), parts->getChildByName("thumb"),
                                         label != nullptr && label->isMovieClip() ? static_cast<MovieClip*>(label)
                                                                                  : nullptr,
                                         0);
    if (slider_ == nullptr) {
        return nullptr;
    }
    sliderParts_ = std::move(parts);
    line_ = std::make_unique<StatLabel>(name, String());
    sliderParts_->setPosition(0.0f, 28.0f);
    line_->setPosition(0.0f, -4.0f);
    addChildToClip(line_.get());
    addChildToClip(sliderParts_.get());
    slider_->setRange(minValue, maxValue);
    slider_->setOnChange([this, name, unitPrice](int32_t amount) {
        line_->setTwoTexts(name, String::format("%d for %d", amount, amount * unitPrice));
    });
    slider_->setValue(minValue);
    line_->setTwoTexts(name, String::format("%d for %d", minValue, minValue * unitPrice));
    if (TextField* message = messageField()) {
        message->setVisible(false); // the chooser takes its place
    }
    return slider_;
}

TextField* QuestionPopup::messageField() const {
    if (getClip() == nullptr) {
        return nullptr;
    }
    // The message sits in the content, which its own widget holds, unless the popup's clip has one.
    TextField* field = findField(*getClip(), "message");
    MovieClip* inner = content() != nullptr ? content()->getClip() : nullptr;
    return field != nullptr || inner == nullptr ? field : findField(*inner, "message");
}

void QuestionPopup::onActionButton(Button*, int id) {
    if (id == popup_parts::kInfoButtonId) {
        ++infoPresses_;
    }
}

GalleryPanel::GalleryPanel() : Popup(popup_parts::kGalleryKind, galleryExport(), PanelLook{true, false, {}, {}, {}}) {
    if (MovieClip* clip = getClip()) {
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
        setUpFields(*clip);
        if (TextField* field = findField(*clip, "gallery_title")) {
            field->setText(String("Gallery"));
        }
        // The list under the title, in the content's frame.
        view_ = std::make_unique<ScrollView>(600.0f, 56.0f);
        view_->setScrollerIntOption(12); // pinned to the top-left corner
        view_->setPosition(-300.0f, 2.0f);
        addChildToClip(view_.get());
        list_ = std::make_unique<ScrollList>(*view_, 600.0f);
    }
    showHeader();
}

GalleryPanel::~GalleryPanel() {
    list_.reset(); // its rows leave the view first
    if (view_ != nullptr) {
        view_->removeFromParent();
    }
}

StatLabel* GalleryPanel::addEntry(const String& name, const String& value) {
    if (list_ == nullptr) {
        return nullptr;
    }
    return static_cast<StatLabel*>(list_->appendCentredRow(std::make_unique<StatLabel>(name, value)));
}

} // namespace ql

namespace ql {

NotesPopup::NotesPopup(const String& title, const String& captionKey)
    : Popup(popup_parts::kNotesKind, notesExport(),
            PanelLook{false, false, String(Popup::kPopupClipFile), String(popup_parts::kNotesPageExport), {}}) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    clip->setPosition(std::floor(width * 0.5f), clip->getY()); // as the question popup
    setUpFields(*clip);
    if (TextField* field = findField(*clip, "title")) {
        field->setText(title);
    }
    letScrollAreaScroll(); // the page is longer than the area
    info_ = std::make_unique<ClipWidget>();
    info_->setClip(instantiatePanelPart(String(Popup::kPopupClipFile), String(popup_parts::kInfoPanelExport)));
    if (info_->getClip() != nullptr) {
        setUpFields(*info_->getClip());
        addChildToClip(info_.get());
        registerWidget(String(popup_parts::kInfoWidgetName), info_.get());
        setupInfoPanel(*this, String(popup_parts::kInfoWidgetName), captionKey);
    }
    setSize(360.0f, 200.0f);
    sendUiEvent(String(popup_parts::kNotesExport));
}

NotesPopup::~NotesPopup() {
    registerWidget(String(popup_parts::kInfoWidgetName), nullptr);
    if (info_ != nullptr) {
        info_->removeFromParent();
    }
}

void NotesPopup::setInfo(const String& text) {
    if (ClipWidget* widget = findRegisteredWidget(String(popup_parts::kInfoWidgetName))) {
        setInfoPanelText(*widget, text);
    }
}

} // namespace ql
