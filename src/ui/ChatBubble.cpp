/*
 * Builds the bubble's clip file in memory, puts an instance of it in a sprite and resizes its
 * parts around a message. create registers the file, then instantiates the clip from it and sets
 * fonts; layoutText later gathers the clip's parts and passes them to layoutBubbleText, which does
 * the measuring and moving. That function keeps no state of its own, so it works on any set of
 * parts that has a text field.
 */
#include "ui/ChatBubble.h"
#include "core/TextUtilities.h"

#include <algorithm>

#include "core/Utf8.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/InputField.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace {

std::shared_ptr<ClipFile> makeBubbleFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 160, 44, 250, 248, 240, 255}});
    w.addTextField(2, String(), {10, 18, 150, 38});
    w.addTextField(3, String(), {10, 2, 90, 16});
    w.addTextField(4, String(), {110, 2, 150, 16});
    w.addTimeline(10, {{1, ChatBubble::kBackground}, {2, ChatBubble::kMessageField}, {3, ChatBubble::kNameField},
                       {4, ChatBubble::kTimeField}});
    w.addExport(ChatBubble::kExport, 10);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(ChatBubble::kClipFile)));
}

} // namespace

std::unique_ptr<ChatBubble> ChatBubble::create(float maxWidth, bool ownMessage) {
    // The file is built on the first call and shared by later ones. It has to be registered before
    // instantiatePanelPart asks for it by name.
    static const std::shared_ptr<ClipFile> file = makeBubbleFile();
    registerBuiltInClipFile(String(kClipFile), file);
    auto bubble = std::make_unique<ChatBubble>(instantiatePanelPart(String(kClipFile), String(kExport)), maxWidth,
                                               ownMessage);
    Font* font = FontManager::firstFont();
    if (MovieClip* clip = bubble->getClip()) {
        for (const char* name : {kMessageField, kNameField, kTimeField}) {
            if (TextField* field = clip->findTextField(name)) {
                field->setFont(font);
                field->setTextColour({0.16f, 0.16f, 0.2f, 1.0f});
            }
        }
    }
    return bubble;
}

ChatBubble::ChatBubble(std::unique_ptr<MovieClip> clip, float maxWidth, bool ownMessage)
    : clip_(std::move(clip)), maxWidth_(maxWidth), own_(ownMessage) {
    // The field and background pointers are borrowed from the clip, so they are valid only as long
    // as clip_ is.
    if (clip_ != nullptr) {
        addChild(clip_.get());
        message_ = clip_->findTextField(kMessageField);
        background_ = clip_->getChildByName(kBackground);
    }
}

ChatBubble::~ChatBubble() {
    // Members are destroyed before the Sprite base, so the clip leaves the child list here, while
    // both still exist.
    if (clip_ != nullptr) {
        clip_->removeFromParent();
    }
}

bool ChatBubble::isPictographOnly(const String& text) {
    const std::string_view bytes = text.view();
    if (bytes.empty()) {
        return false;
    }
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the UTF-8 length. A stray continuation byte (0x80 to 0xBF) counts as
        // a one-byte character with its own value.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > bytes.size()) {
            return false; // cut off: not a pictograph
        }
        // The mask keeps the payload bits of the lead byte, and each further byte adds six. F0 9F
        // 98 84 gives 0, 0x1F, 0x7D8 and then 0x1F604.
        int32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        if (cp != 0x1F604 && !InputField::isPictograph(cp)) {
            return false;
        }
        i += length;
    }
    return true;
}

void ChatBubble::layoutText(const String& written) {
    if (message_ == nullptr) {
        return;
    }
    BubbleParts parts;
    parts.text = message_;
    parts.bubble = background_;
    parts.sides[0] = clip_->getChildByName(kNameField);
    parts.sides[1] = clip_->getChildByName(kTimeField);
    // A player's text.
    plainText_ = layoutBubbleText(parts, stripBlockedCodePointSequence(written), maxWidth_, own_, true).plainText;
}

BubbleGrowth layoutBubbleText(const BubbleParts& parts, const String& text, float maxWidth, bool own,
                              bool pictographRule) {
    BubbleGrowth growth;
    TextField* message = parts.text;
    if (message == nullptr) {
        return growth;
    }
    // Growth is measured against the box the field has on entry, so both sizes are read before
    // anything changes them.
    const float w0 = message->getBoxWidth();
    const float h0 = message->getBoxHeight();
    const bool hasBreak = text.view().find(ChatBubble::kLineBreakToken) != std::string_view::npos;
    message->setAutoFit(false);
    message->setMultiline(false);
    message->setText(text);
    float w = message->measureTextWidth();
    growth.plainText = !pictographRule || !ChatBubble::isPictographOnly(text);
    if (!growth.plainText) {
        message->setFontSize(message->getOriginalFontSize() * 2);
    }
    if (hasBreak || w > maxWidth) {
        message->setText(String());
        message->setMultiline(true);
        // With a 140 wide box and maxWidth 180, a 200 wide text wraps at 180, while a 60 wide one
        // holding a line break keeps 140.
        message->setBoxWidth(std::min(maxWidth, std::max(w, w0)));
        message->setText(text);
        w = message->measureTextWidth();
    }
    // The wrapped lines may be narrower than the wrap width, so the box takes their measured
    // width. If they measure 170 against 140, dw is 30 and a 160 wide background becomes 190.
    const float dw = w - w0;
    if (dw > 0.0f) {
        growth.width = dw;
        message->setBoxWidth(w);
        for (DisplayObject* grown : {parts.bubble, parts.frame}) {
            if (grown != nullptr) {
                const QuadRect b = grown->getBounds();
                grown->stretchToWidth(b.right - b.left + dw);
            }
        }
        if (own) {
            message->setX(message->getX() - dw);
            if (parts.sides[0] != nullptr) {
                parts.sides[0]->setX(parts.sides[0]->getX() - dw);
            }
        } else {
            for (DisplayObject* side : parts.sides) {
                if (side != nullptr) {
                    side->setX(side->getX() + dw);
                }
            }
        }
    }
    // Height is measured last, because the width and font size set above decide how many lines
    // there are and how tall they are. A shorter text never shrinks the box.
    const float dh = message->measureTextHeight() - h0;
    if (dh > 0.0f) {
        growth.height = dh;
        message->setBoxHeight(h0 + dh);
        for (DisplayObject* grown : {parts.bubble, parts.frame}) {
            if (grown != nullptr) {
                const QuadRect b = grown->getBounds();
                grown->setHeight(b.bottom - b.top + dh);
            }
        }
    }
    return growth;
}

} // namespace ql
