#include "ui/LabelBox.h"

#include <algorithm>

#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// label_box: a background (0..160, 0..30) with the label's field inside it, an icon and an arrow to its
// right and two parts centred over it.
std::shared_ptr<ClipFile> makeLabelBoxFile() {
    using L = LabelBox;
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 160, 30, 40, 48, 70, 255}});
    w.addTextField(2, String(), {8, 5, 88, 25});
    w.addShape(3, {{0, 0, 20, 20, 230, 200, 90, 255}});
    w.addShape(4, {{0, 0, 10, 6, 250, 250, 250, 255}});
    const struct {
        uint16_t id;
        const char* name;
        float x, y;
    } placed[] = {{1, L::kBackground, 0, 0},   {2, L::kLabelField, 0, 0}, {3, L::kNeighbours[0], 166, 5},
                  {3, L::kNeighbours[1], 190, 5}, {4, L::kParts[0], 75, -8},  {4, L::kParts[1], 75, 32}};
    std::vector<ClipFileChild> named;
    std::vector<ClipFileFrame> frames(1);
    for (size_t i = 0; i < std::size(placed); ++i) {
        named.push_back({placed[i].id, String(placed[i].name)});
        Matrix2x3 at;
        at.tx = placed[i].x;
        at.ty = placed[i].y;
        frames[0].placements.push_back({static_cast<int16_t>(i), w.addMatrix(at), 0xFFFF});
    }
    w.addTimelineFrames(5, named, frames);
    w.addExport(L::kExport, 5);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(L::kClipFile)));
}

} // namespace

void registerLabelBoxParts() {
    static const std::shared_ptr<ClipFile> file = makeLabelBoxFile();
    registerBuiltInClipFile(String(LabelBox::kClipFile), file);
}

LabelBox::LabelBox() {
    registerLabelBoxParts();
    setExportName(String(kExport));
    ClipWidget::setClip(instantiatePanelPart(String(kClipFile), String(kExport)));
    if (TextField* field = label(); field != nullptr && field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
}

LabelBox::~LabelBox() = default;

TextField* LabelBox::label() const {
    MovieClip* clip = getClip();
    return clip != nullptr ? clip->findTextField(kLabelField) : nullptr;
}

void LabelBox::moveNamed(const char* name, float dx, float dy) {
    if (DisplayObject* child = getClip()->getChildByName(name)) {
        child->setPosition(child->getX() + dx, child->getY() + dy);
    }
}

bool LabelBox::setText(const String& text, bool alignLeft) {
    TextField* field = label();
    DisplayObject* background = getClip() != nullptr ? getClip()->getChildByName(kBackground) : nullptr;
    if (field == nullptr || background == nullptr) {
        return false;
    }
    const QuadRect backBox = background->getBounds();
    const float backWidth = backBox.right - backBox.left;
    const float backHeight = backBox.bottom - backBox.top;
    const float oldWidth = field->getBoxWidth();
    const float oldHeight = field->getBoxHeight();
    field->setMultiline(false);
    field->setText(text);
    const float textWidth = field->measureTextWidth();
    if (textWidth > kWrapShare * backWidth || text.contains(kBreakMarker)) {
        field->setText(String());
        field->setMultiline(true);
        field->setBoxWidth(std::min(kWrapShare * backWidth, std::max(textWidth, oldWidth)));
        field->setText(text);
    }
    const float grownX = std::max(0.0f, field->measureTextWidth() - oldWidth);
    const float grownY = std::max(0.0f, field->measureTextHeight() - oldHeight);
    if (grownX <= 0.0f && grownY <= 0.0f) {
        return true;
    }
    const float dx = alignLeft ? grownX : -grownX;
    field->setBoxWidth(std::max(field->getBoxWidth(), oldWidth + grownX));
    field->setBoxHeight(oldHeight + grownY);
    if (!alignLeft) {
        field->setX(field->getX() - grownX);
        background->setX(background->getX() - grownX);
    }
    if (grownX > 0.0f) {
        background->stretchToWidth(backWidth + grownX);
    }
    if (grownY > 0.0f) {
        background->setHeight(backHeight + grownY);
    }
    for (const char* name : kNeighbours) {
        moveNamed(name, dx, grownY);
    }
    for (const char* name : kParts) {
        moveNamed(name, dx * 0.5f, grownY * 0.5f);
    }
    return true;
}

} // namespace ql
