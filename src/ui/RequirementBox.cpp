#include "ui/RequirementBox.h"

#include <vector>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/ScreenPartClips.h"
#include "ui/TextField.h"

namespace ql {

namespace {

std::shared_ptr<ClipFile> requirementBoxMakeFile() {
    ClipFileWriter w;
    w.addShape(1, {{-100, 0, 100, 30, 52, 60, 90, 255}});   // a text block
    w.addShape(2, {{-100, 0, 100, 40, 52, 60, 90, 255}});   // the action block
    w.addShape(3, {{-40, -12, 40, 12, 80, 160, 90, 255}});  // the action button's face
    w.addTextField(10, String(), {0, 0, 190, 24});           // left edge at its origin: widening keeps x = -w / 2
    w.addTextField(11, String(), {-35, -10, 35, 10});
    w.addTimeline(20, {{3, "face"}, {11, "label"}});
    const uint16_t textAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, -95, 3});
    const uint16_t buttonAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, 60, 20});
    w.addTimelineFrames(21, {{1, "bg"}, {10, requirement_box::kTextField}},
                        {{{{0, 0xFFFF, 0xFFFF}, {1, textAt, 0xFFFF}}, String()}});
    w.addTimelineFrames(22, {{2, "bg"}, {10, requirement_box::kTextField}, {20, requirement_box::kButton}},
                        {{{{0, 0xFFFF, 0xFFFF}, {1, textAt, 0xFFFF}, {2, buttonAt, 0xFFFF}}, String()}});
    w.addExport(String(requirement_box::kTextExport), 21);
    w.addExport(String(requirement_box::kActionExport), 22);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(
        ClipFile::fromBytes(bytes.data(), bytes.size(), String(requirement_box::kClipFile)));
}

std::unique_ptr<ScalableWidget> requirementBlock(const char* exportName, const String& text) {
    static const std::shared_ptr<ClipFile> file = requirementBoxMakeFile();
    std::unique_ptr<MovieClip> clip = instantiateScreenPart(String(requirement_box::kClipFile), file, exportName);
    std::unique_ptr<ScalableWidget> block = ScalableWidget::wrapClip(std::move(clip));
    TextField* field = block->getClip() != nullptr ? block->getClip()->findTextField(requirement_box::kTextField) : nullptr;
    if (field != nullptr) {
        field->setText(text);
        // A text wider than its box widens the box and is centred again.
        const float width = field->measureTextWidth();
        if (width > field->getBoxWidth()) {
            field->setBoxWidth(width);
            field->setX(-width * 0.5f);
        }
    }
    return block;
}

} // namespace

String requirementText(const char* key, int difference, int level) {
    return localizedTextOr(key, key)
        .replace(String("<DIFF>"), String::format("%d", difference))
        .replace(String("<LEVEL>"), String::format("%d", level));
}

RequirementBox buildRequirementBox(Sprite& container, const RequirementBoxSettings& settings) {
    namespace rb = requirement_box;
    RequirementBox box;
    const int required = settings.requiredLevel;
    const int difference = required - settings.playerLevel;
    auto add = [&](std::unique_ptr<ScalableWidget> block) {
        block->setPosition(0.0f, box.height);
        box.height += block->getHeight();
        container.addChild(block.get());
        box.blocks.push_back(std::move(block));
    };
    if (difference > 0) {
        add(requirementBlock(rb::kTextExport, requirementText(rb::kLeftKey, difference, required)));
        add(requirementBlock(rb::kTextExport, requirementText(rb::kMissingKey, difference, required)));
        std::unique_ptr<ScalableWidget> action = requirementBlock(rb::kActionExport, requirementText(rb::kActionKey, difference, required));
        box.button = action->createGameButton(rb::kButton);
        if (box.button != nullptr) {
            box.button->setLabel(localizedTextOr(rb::kButtonKey, rb::kButtonKey));
            box.button->setListener(settings.owner);
            box.button->setY(box.button->getY() + box.button->getHeight() * 0.75f);
        }
        add(std::move(action));
        return box;
    }
    if (settings.mode != 2 && settings.mode != 0) {
        add(requirementBlock(rb::kTextExport, requirementText(rb::kMetNoteKey, 0, required)));
    } else {
        add(requirementBlock(rb::kTextExport, requirementText(rb::kMetKey, 0, required)));
        if (settings.mode == 2) {
            add(requirementBlock(rb::kTextExport, requirementText(rb::kMetNoteKey, 0, required)));
        }
    }
    add(requirementBlock(rb::kTextExport, requirementText(rb::kLevelKey, 0, required)));
    return box;
}

} // namespace ql
