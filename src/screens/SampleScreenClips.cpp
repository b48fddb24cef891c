#include "screens/SampleScreenClips.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "screens/ScreenNames.h"
#include "screens/home/RoomViewNames.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/Panel.h"

namespace ql {

namespace {

constexpr uint16_t kButtonFace = 1;
constexpr uint16_t kClipFace = 2;
constexpr uint16_t kPlaceFace = 3;
constexpr uint16_t kBacking = 4;
constexpr uint16_t kLabelField = 10;
constexpr uint16_t kTextField = 11;
constexpr uint16_t kFirstTimeline = 100;

// Grid steps of the children of a layout part, and of the children inside a clip.
constexpr float kStepX = 72.0f;
constexpr float kStepY = 48.0f;
constexpr int kColumns = 6;
// The widest a part centred sideways may run: its cells narrow to fit (16 cells of 62).
constexpr float kWideSpan = 992.0f;

uint8_t channel(unsigned rgb, int shift) { return static_cast<uint8_t>(rgb >> shift & 0xFFu); }

ClipFileRect rect(float halfWidth, float halfHeight, unsigned rgb) {
    return {-halfWidth, -halfHeight, halfWidth, halfHeight, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), 255};
}

// Which way the children of a part of an anchor kind run from its origin: -1 left / up, 1 right / down, 0
// centred on it.
std::array<int, 2> partDirection(int kind) {
    switch (kind) {
    case 2: return {0, 1};
    case 3: return {0, -1};
    case 4: return {-1, -1};
    case 5: return {1, 0};
    case 6: return {-1, 0};
    case 7: return {1, 1};
    case 8: return {-1, 1};
    case 9: return {1, -1};
    default: return {0, 0};
    }
}

// The parts that would meet their neighbours stand apart: the top centre below the top corners' rows, the
// middle ones lower (below the bottom centre's top row, where the character card shows), and the centre
// between the top centre's banner and the middle ones' row.
constexpr float kPartShiftY[10] = {0.0f, -24.0f, 64.0f, 0.0f, 0.0f, 108.0f, 108.0f, 0.0f, 0.0f, 0.0f};

float gridOffset(int direction, int index, int count, float step) {
    if (direction == 0) {
        return (static_cast<float>(index) - static_cast<float>(count - 1) * 0.5f) * step;
    }
    return static_cast<float>(direction) * (step * 0.5f + 8.0f + static_cast<float>(index) * step);
}

class LayoutBuilder {
public:
    explicit LayoutBuilder(const ScreenLayoutNames& layout) : layout_(layout) {
        w_.addShape(kButtonFace, {rect(30.0f, 18.0f, sample_clips::kButtonFaceRgb)});
        w_.addShape(kClipFace, {rect(16.0f, 16.0f, 0x6C8CC8)});
        w_.addShape(kPlaceFace, {rect(4.0f, 4.0f, 0x39466A)});
        w_.addShape(kBacking, {{0.0f, 0.0f, 4096.0f, 4096.0f, channel(sample_clips::kBackingRgb, 16),
                                channel(sample_clips::kBackingRgb, 8), channel(sample_clips::kBackingRgb, 0), 255}});
        w_.addTextField(kLabelField, String(), {-28, -10, 28, 10});
        w_.addTextField(kTextField, String(), {-60, -10, 60, 10});
    }

    std::shared_ptr<ClipFile> build() {
        const uint16_t root = next_++;
        w_.addTimeline(root, {{kBacking, "backing"}});
        w_.addExport(String(layout_.rootExport), root);
        for (int kind = 0; kind < 10; ++kind) {
            std::vector<size_t> top;
            for (size_t i = 0; i < layout_.children.size(); ++i) {
                if (layout_.children[i].parent < 0 && layout_.children[i].part == kind) {
                    top.push_back(i);
                }
            }
            if (top.empty()) {
                continue;
            }
            const uint16_t part = container(top, partDirection(kind), kPartShiftY[kind]);
            w_.addExport(String::format("%s_a%d", layout_.partBase, kind), part);
        }
        const std::vector<uint8_t> bytes = w_.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(layout_.clipFile)));
    }

private:
    // The children of the entry at `index` (those naming its role as their parent, in the part it is in).
    std::vector<size_t> childrenOf(size_t index) const {
        std::vector<size_t> found;
        const ScreenChildName& parent = layout_.children[index];
        if (parent.type == ScreenChildType::kText) {
            return found;
        }
        for (size_t i = 0; i < layout_.children.size(); ++i) {
            const ScreenChildName& child = layout_.children[i];
            if (child.parent == parent.role && child.part == parent.part) {
                found.push_back(i);
            }
        }
        return found;
    }

    // How many grid cells the entry takes: one for a button (its children stand on its face), else those
    // of its children side by side.
    int width(size_t index) const {
        if (layout_.children[index].type == ScreenChildType::kButton) {
            return 1;
        }
        int cells = 0;
        for (size_t child : childrenOf(index)) {
            cells += width(child);
        }
        return cells > 0 ? cells : 1;
    }

    uint16_t define(size_t index, int sideways, float step) {
        const ScreenChildName& child = layout_.children[index];
        switch (child.type) {
        case ScreenChildType::kText:
            return kTextField;
        case ScreenChildType::kButton: {
            // A button's own children (the spots its clip offers) follow its face and label, on the face: a
            // text as wide as the label, so that the button's bounds are its face's and it meets no
            // neighbour a cell away.
            std::vector<ClipFileChild> parts = {{kButtonFace, "face"}, {kLabelField, sample_clips::kButtonLabel}};
            std::vector<ClipFilePlacement> placements = {{0}, {1}};
            for (size_t inner : childrenOf(index)) {
                const uint16_t id = layout_.children[inner].type == ScreenChildType::kText ? kLabelField
                                                                                          : define(inner, sideways, step);
                place(parts, placements, inner, id, Matrix2x3());
            }
            return timeline(parts, child.labels, placements);
        }
        case ScreenChildType::kClip:
        case ScreenChildType::kPlace: {
            // A clip's own children stand in a row from its origin, each as wide as what it holds.
            std::vector<ClipFileChild> children = {
                {child.type == ScreenChildType::kClip ? kClipFace : kPlaceFace, "face"}};
            std::vector<ClipFilePlacement> placements = {{0}};
            int cell = 0;
            for (size_t inner : childrenOf(index)) {
                Matrix2x3 at;
                at.tx = static_cast<float>(sideways * cell) * step;
                place(children, placements, inner, define(inner, sideways, step), at);
                cell += width(inner);
            }
            return timeline(children, child.labels, placements);
        }
        }
        return kPlaceFace;
    }

    void place(std::vector<ClipFileChild>& children, std::vector<ClipFilePlacement>& placements, size_t entry,
               uint16_t id, const Matrix2x3& at) {
        const int16_t slot = static_cast<int16_t>(children.size());
        children.push_back({id, layout_.children[entry].name});
        placements.push_back({slot, w_.addMatrix(at)});
    }

    // A layout part: its entries on a grid from the part's origin, running in the part's direction (centred
    // on it along an axis of direction 0), a new row where an entry would pass the grid's width. Centred
    // sideways, the grid is as wide as its widest entry (kColumns cells at least), its cells narrowed so
    // that it spans at most kWideSpan: every entry, its children too, stays on the screen. Otherwise the
    // grid has kColumns cells of kStepX, and an entry wider than that has a row of its own.
    uint16_t container(const std::vector<size_t>& entries, std::array<int, 2> direction, float shiftY) {
        struct Cell {
            size_t entry;
            int column;
            int row;
        };
        int columns = kColumns;
        if (direction[0] == 0) {
            for (size_t entry : entries) {
                columns = std::max(columns, width(entry));
            }
        }
        const float stepX = direction[0] == 0 ? std::min(kStepX, kWideSpan / static_cast<float>(columns)) : kStepX;
        std::vector<Cell> cells;
        int column = 0;
        int row = 0;
        int widest = 0;
        for (size_t entry : entries) {
            const int cellsTaken = width(entry);
            if (column > 0 && column + cellsTaken > columns) {
                column = 0;
                ++row;
            }
            cells.push_back({entry, column, row});
            column += cellsTaken;
            const int reached = cellsTaken > columns ? 1 : column;
            widest = reached > widest ? reached : widest;
        }
        const int rows = row + 1;
        const int sideways = direction[0] == 0 ? 1 : direction[0];
        std::vector<ClipFileChild> children;
        std::vector<ClipFilePlacement> placements;
        for (const Cell& cell : cells) {
            const uint16_t id = define(cell.entry, sideways, stepX);
            Matrix2x3 at;
            at.tx = gridOffset(direction[0], cell.column, widest, stepX);
            at.ty = gridOffset(direction[1], cell.row, rows, kStepY) + shiftY;
            place(children, placements, cell.entry, id, at);
        }
        return timeline(children, {}, placements);
    }

    uint16_t timeline(const std::vector<ClipFileChild>& children, const ScreenChildLabels& labels,
                      std::vector<ClipFilePlacement> placements) {
        if (placements.empty()) {
            for (size_t i = 0; i < children.size(); ++i) {
                placements.push_back({static_cast<int16_t>(i)});
            }
        }
        std::vector<ClipFileFrame> frames;
        for (const char* label : labels) {
            if (label != nullptr) {
                frames.push_back({placements, String(label)});
            }
        }
        if (frames.empty()) {
            frames.push_back({placements, String()});
        }
        const uint16_t id = next_++;
        w_.addTimelineFrames(id, children, frames);
        return id;
    }

    const ScreenLayoutNames& layout_;
    ClipFileWriter w_;
    uint16_t next_ = kFirstTimeline;
};

std::shared_ptr<ClipFile> makePanelsFile() {
    ClipFileWriter w;
    w.addShape(1, {rect(90.0f, 80.0f, 0xF4EEDC)});
    w.addShape(2, {rect(10.0f, 8.0f, 0xF4EEDC)});
    w.addShape(3, {rect(10.0f, 8.0f, 0xC8504A)});
    w.addShape(4, {rect(80.0f, 18.0f, 0x3C8C5A)});
    w.addTextField(10, String(), {-80, -12, 80, 12});
    w.addTextField(11, String(), {-76, -10, 76, 10});
    // The arrow: frame 0 the plain pointer, frame 1 the marked one.
    std::vector<ClipFileFrame> arrowFrames(2);
    arrowFrames[0].placements = {{0}};
    arrowFrames[1].placements = {{1}};
    w.addTimelineFrames(20, {{2, "plain"}, {3, "marked"}}, arrowFrames);
    w.addTimeline(21, {{1, sample_clips::kBubbleBackground}, {10, sample_clips::kBubbleText}, {20, sample_clips::kBubbleArrow}});
    w.addExport(sample_clips::kLowerBubbleExport, 21);
    w.addTimeline(22, {{1, sample_clips::kBubbleBackground}, {10, sample_clips::kBubbleText}, {20, sample_clips::kBubbleArrow}});
    w.addExport(sample_clips::kUpperBubbleExport, 22);
    uint16_t id = 30;
    const char* plain[] = {"panel_8002", "panel_8004", "panel_8005", "panel_8008", "panel_8012", "panel_8013",
                           "panel_8016", "panel_8021", "panel_8023", "panel_8024", "panel_8025", "panel_8026",
                           "panel_8027", "panel_pair", "panel_common"};
    for (const char* name : plain) {
        w.addTimeline(id, {{4, "face"}, {11, sample_clips::kButtonLabel}});
        w.addExport(name, id);
        ++id;
    }
    // 8001 shows a pending state past its first frame.
    std::vector<ClipFileFrame> pending(3);
    for (ClipFileFrame& frame : pending) {
        frame.placements = {{0}, {1}};
    }
    w.addTimelineFrames(id, {{4, "face"}, {11, sample_clips::kButtonLabel}}, pending);
    w.addExport("panel_8001", id);
    // The row action list's header (one text) and its text clip (four texts).
    w.addTextField(12, String(), {-120, -14, 120, 14});
    w.addTimeline(60, {{12, "title"}});
    w.addExport("row_actions_header", 60);
    w.addTimeline(61, {{12, "text_0"}, {12, "text_1"}, {12, "text_2"}, {12, "text_3"}});
    w.addExport("row_actions_texts", 61);
    // The hint bubbles: a backing and a text part holding the text; five exports of one look.
    w.addTimeline(62, {{4, "text_bg"}, {12, "text"}});
    for (uint16_t i = 0; i < 5; ++i) {
        w.addTimeline(static_cast<uint16_t>(63 + i), {{1, sample_clips::kBubbleBackground}, {62, "text_part"}});
        w.addExport(String::format("hint_bubble_%c", 'a' + i).c_str(), static_cast<uint16_t>(63 + i));
    }
    // The hint pointers: an arrow and a text box holding the text (four placed variants), and the plain one
    // with the text beside the arrow.
    w.addTimeline(68, {{4, "text_bg"}, {12, "text"}});
    const char* pointers[] = {"hint_pointer_left", "hint_pointer_right", "hint_pointer_middle", "hint_pointer_upper"};
    for (uint16_t i = 0; i < 4; ++i) {
        w.addTimeline(static_cast<uint16_t>(69 + i), {{2, "arrow"}, {68, "text_box"}});
        w.addExport(pointers[i], static_cast<uint16_t>(69 + i));
    }
    w.addTimeline(73, {{2, "arrow"}, {12, "text"}});
    w.addExport("hint_pointer_plain", 73);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(
        ClipFile::fromBytes(bytes.data(), bytes.size(), String(sample_clips::kHomePanelsFile)));
}

// A screen without layout parts (the room view): its root export holds its top-level children in a row and
// shows them on two frames (the registry's root labels); the slot role's children make one slot timeline
// that every numbered slot clip of the three rows instances. Also the modifier icons and the cards.
class WidgetBuilder {
public:
    explicit WidgetBuilder(const ScreenLayoutNames& layout) : layout_(layout) {
        w_.addShape(kButtonFace, {rect(30.0f, 18.0f, sample_clips::kButtonFaceRgb)});
        w_.addShape(kClipFace, {rect(16.0f, 16.0f, 0x6C8CC8)});
        w_.addShape(kPlaceFace, {rect(4.0f, 4.0f, 0x39466A)});
        w_.addTextField(kLabelField, String(), {-28, -10, 28, 10});
        w_.addTextField(kTextField, String(), {-60, -10, 60, 10});
    }

    std::shared_ptr<ClipFile> build() {
        const int slotRole = layout_.find(kRoomSlot) != nullptr && std::string(layout_.nameOf(kRoomSlot)) ==
                                                                    roomName(kRoomSlot)
                                 ? static_cast<int>(kRoomSlot)
                                 : -1;
        const uint16_t slot = slotRole >= 0 ? define(slotRole) : 0;
        std::vector<ClipFileChild> children;
        std::vector<ClipFilePlacement> placements;
        int cell = 0;
        for (const ScreenChildName& child : layout_.children) {
            if (child.parent >= 0 || child.role == slotRole) {
                continue;
            }
            uint16_t id = define(child.role);
            if (slotRole >= 0 && std::string(child.name) == roomName(kRoomTeamsRow)) {
                id = slotRow(slot, room_view::kTeamsPrefix, room_view::kTeamsSlots, 60.0f);
            } else if (slotRole >= 0 && std::string(child.name) == roomName(kRoomDuoRow)) {
                id = slotRow(slot, room_view::kDuoPrefix, room_view::kDuoSlots, 120.0f);
            }
            Matrix2x3 at;
            at.tx = static_cast<float>(cell % kColumns) * kStepX;
            at.ty = -120.0f - static_cast<float>(cell / kColumns) * kStepY;
            add(children, placements, id, child.name, at);
            ++cell;
        }
        const uint16_t root = next_++;
        if (slotRole < 0) {
            w_.addTimelineFrames(root, children, {{placements, String()}});
            w_.addExport(String(layout_.rootExport), root);
            return finish();
        }
        for (int i = 1; i <= room_view::kFreeForAllSlots; ++i) {
            Matrix2x3 at;
            at.tx = (static_cast<float>(i) - 5.5f) * 90.0f;
            add(children, placements, slot, String::format(room_view::kFreeForAllPrefix, i).c_str(), at);
        }
        w_.addTimelineFrames(root, children,
                             {{placements, String(room_view::kPlainLabel)}, {placements, String(room_view::kSpecialLabel)}});
        w_.addExport(String(layout_.rootExport), root);
        for (int id : room_view::kSampleModifierIds) {
            const uint16_t icon = next_++;
            w_.addTimeline(icon, {{kClipFace, "face"}});
            w_.addExport(String::format(room_view::kModifierExportFormat, id), icon);
        }
        const uint16_t marker = next_++;
        w_.addTimelineFrames(marker, {{kClipFace, "face"}}, {{{{0}}, String()}, {{{0}}, String()}});
        const uint16_t card = next_++;
        w_.addTimeline(card, {{kButtonFace, "face"}, {marker, room_view::kCardMarker},
                              {kLabelField, sample_clips::kButtonLabel}});
        w_.addExport(String(room_view::kCardExport), card);
        return finish();
    }

    std::shared_ptr<ClipFile> finish() {
        const std::vector<uint8_t> bytes = w_.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(layout_.clipFile)));
    }

private:
    const ScreenChildName* entry(int role) const { return layout_.find(role); }

    uint16_t define(int role) {
        const ScreenChildName* child = entry(role);
        if (child == nullptr) {
            return kPlaceFace;
        }
        switch (child->type) {
        case ScreenChildType::kText:
            return kTextField;
        case ScreenChildType::kButton:
        case ScreenChildType::kClip:
        case ScreenChildType::kPlace: {
            // A button: its face and label, then whatever the registry puts in it.
            const bool button = child->type == ScreenChildType::kButton;
            std::vector<ClipFileChild> children = {
                {button ? kButtonFace : child->type == ScreenChildType::kClip ? kClipFace : kPlaceFace, "face"}};
            std::vector<ClipFilePlacement> placements = {{0}};
            if (button) {
                children.push_back({kLabelField, sample_clips::kButtonLabel});
                placements.push_back({1});
            }
            int cell = 0;
            for (const ScreenChildName& inner : layout_.children) {
                if (inner.parent != role) {
                    continue;
                }
                Matrix2x3 at;
                at.tx = static_cast<float>(cell % 4) * 20.0f - 30.0f;
                at.ty = static_cast<float>(cell / 4) * 16.0f - 40.0f;
                add(children, placements, define(inner.role), inner.name, at);
                ++cell;
            }
            return frames(children, placements, child->labels);
        }
        }
        return kPlaceFace;
    }

    uint16_t slotRow(uint16_t slot, const char* format, int count, float y) {
        std::vector<ClipFileChild> children = {{kPlaceFace, "face"}};
        std::vector<ClipFilePlacement> placements = {{0}};
        for (int i = 1; i <= count; ++i) {
            Matrix2x3 at;
            at.tx = (static_cast<float>(i) - 0.5f - static_cast<float>(count) * 0.5f) * 90.0f;
            at.ty = y;
            add(children, placements, slot, String::format(format, i).c_str(), at);
        }
        return frames(children, placements, {});
    }

    void add(std::vector<ClipFileChild>& children, std::vector<ClipFilePlacement>& placements, uint16_t id,
             const char* name, const Matrix2x3& at) {
        placements.push_back({static_cast<int16_t>(children.size()), w_.addMatrix(at)});
        children.push_back({id, name});
    }

    uint16_t frames(const std::vector<ClipFileChild>& children, std::vector<ClipFilePlacement> placements,
                    const ScreenChildLabels& labels) {
        if (placements.empty()) {
            for (size_t i = 0; i < children.size(); ++i) {
                placements.push_back({static_cast<int16_t>(i)});
            }
        }
        std::vector<ClipFileFrame> list;
        for (const char* label : labels) {
            if (label != nullptr) {
                list.push_back({placements, String(label)});
            }
        }
        if (list.empty()) {
            list.push_back({placements, String()});
        }
        const uint16_t id = next_++;
        w_.addTimelineFrames(id, children, list);
        return id;
    }

    const ScreenLayoutNames& layout_;
    ClipFileWriter w_;
    uint16_t next_ = kFirstTimeline;
};

} // namespace

std::shared_ptr<ClipFile> makeSampleLayoutFile(const ScreenLayoutNames& layout) {
    if (layout.partBase == nullptr) {
        return WidgetBuilder(layout).build();
    }
    return LayoutBuilder(layout).build();
}

void registerSampleScreenClips() {
    static const std::vector<std::shared_ptr<ClipFile>> files = [] {
        std::vector<std::shared_ptr<ClipFile>> made;
        for (const ScreenLayoutNames* layout : screenLayouts()) {
            made.push_back(makeSampleLayoutFile(*layout));
        }
        made.push_back(makePanelsFile());
        return made;
    }();
    // Registered once: a file a test or a loaded layout put in a sample's place stays.
    static const bool registered = [] {
        size_t i = 0;
        for (const ScreenLayoutNames* layout : screenLayouts()) {
            registerScreenClipFile(layout->clipFile, files[i++]);
        }
        registerScreenClipFile(sample_clips::kHomePanelsFile, files.back());
        return true;
    }();
    (void)registered;
}

namespace {

std::map<std::string, std::shared_ptr<ClipFile>>& screenClipFiles() {
    static std::map<std::string, std::shared_ptr<ClipFile>> files;
    return files;
}

} // namespace

void registerScreenClipFile(const char* name, std::shared_ptr<ClipFile> file) {
    registerBuiltInClipFile(String(name), file);
    if (file != nullptr) {
        screenClipFiles()[name] = std::move(file);
    } else {
        screenClipFiles().erase(name);
    }
}

const ClipFile* findScreenClipFile(const char* name) {
    const auto found = screenClipFiles().find(name);
    return found != screenClipFiles().end() ? found->second.get() : nullptr;
}

} // namespace ql
