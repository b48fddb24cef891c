/*
 * Stacks message lines by moving the existing ones up and placing the new one at the origin. The
 * vector of lines owns the line objects while the display list is handed raw pointers, so a line
 * leaves its parent before it is destroyed. A line comes from the artwork's clip or is a plain
 * text field, and both then go through the same text, fitting and placing steps.
 */
#include "ui/MessageStack.h"

#include "data/ResourceRegistry.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

MessageStack::MessageStack()
    : lineClipFile_(message_stack::kLineClipFile), lineExport_(message_stack::kLineExport) {}

MessageStack::~MessageStack() {
    // Members are destroyed before the Sprite base, so the lines are detached here while the stack
    // is still a whole parent.
    clear();
}

std::unique_ptr<MessageStack> MessageStack::create() {
    return std::unique_ptr<MessageStack>(new MessageStack());
}

MessageStack::Line MessageStack::makeLine(const String& text, bool flagged) const {
    Line line;
    // The artwork's line when its file is loaded (asked quietly: the plain line stands in otherwise).
    if (ResourceRegistry::instance().hasFile(lineClipFile_.c_str())) {
        if (std::unique_ptr<MovieClip> clip = createExportedClip(lineClipFile_, lineExport_)) {
            line.text = clip->findTextField(message_stack::kLineTextField);
            if (line.text != nullptr) {
                line.object = std::move(clip);
            }
        }
    }
    // Also reached when the clip was made but has no such text field: that clip is dropped, and
    // the plain field serves as both object and text.
    if (line.object == nullptr) {
        auto field = std::make_unique<TextField>();
        field->setFont(FontManager::firstFont());
        field->setBox({-kLineWidth * 0.5f, -kLineHeight, kLineWidth * 0.5f, 0.0f});
        field->setAlignFlags(0x12); // centred both ways
        field->setNoticeLatch(true);
        line.text = field.get();
        line.object = std::move(field);
    }
    line.text->setText(text);
    line.text->refreshLayout(false, true, true); // shrunk to fit the line
    if (flagged) {
        line.text->setDrawMode(kFlaggedDrawMode);
    }
    line.object->setInteractive(false);
    return line;
}

void MessageStack::addMessage(const String& text, bool flagged) {
    Line line = makeLine(text, flagged);
    // Leaves at most kMaxLines - 1 lines, so the push below never exceeds the limit.
    while (static_cast<int>(lines_.size()) >= kMaxLines) {
        lines_.front().object->removeFromParent();
        lines_.erase(lines_.begin());
    }
    const float step = line.object->getHeight() + kLineGap;
    for (Line& older : lines_) {
        older.object->setY(older.object->getY() - step);
    }
    line.object->setPosition(0.0f, 0.0f);
    addChild(line.object.get());
    lines_.push_back(std::move(line));
}

void MessageStack::clear() {
    for (Line& line : lines_) {
        line.object->removeFromParent();
    }
    lines_.clear();
}

String MessageStack::getLineText(int i) const {
    if (i < 0 || i >= static_cast<int>(lines_.size())) {
        return String();
    }
    return lines_[static_cast<size_t>(i)].text->getText();
}

} // namespace ql
