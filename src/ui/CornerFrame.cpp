/*
 * Draws a square border from eight placed copies of one small bar. The bar comes from a clip file
 * written in memory and registered under a built-in name; the constructor registers it, makes the
 * clip, copies its first shape item and drops the clip. Each copy gets its rectangle first and
 * then the matrix of its side, so one bar serves all four sides.
 */
#include "ui/CornerFrame.h"

#include <vector>

#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

namespace {

std::shared_ptr<ClipFile> makeCornerFrameFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, CornerFrame::kHalf, CornerFrame::kThickness, 240, 210, 90, 255}});
    w.addTimeline(10, {{1, CornerFrame::kPieceChild}});
    w.addExport(CornerFrame::kExport, 10);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(CornerFrame::kClipFile)));
}

Matrix2x3 pieceMatrix(int index) {
    // Rotation and offset per side; every side then moves up by kHalf so the square centres on the origin.
    struct Side {
        float a, b, c, d, tx, ty;
    };
    constexpr float h = CornerFrame::kHalf;
    const Side sides[4] = {
        {1, 0, 0, 1, 0, 0},          // top
        {0, 1, -1, 0, h, h},         // right: 270 degrees
        {-1, 0, 0, -1, 0, 2 * h},    // bottom: 180 degrees
        {0, -1, 1, 0, -h, h},        // left: 90 degrees
    };
    // Two neighbouring indices share a side: 4 and 5 both give 2, the bottom, whose final vertical
    // offset is 200 - 100 = 100.
    const Side& s = sides[index / 2];
    return Matrix2x3{s.a, s.b, s.c, s.d, s.tx, s.ty - h};
}

} // namespace

void registerCornerFrameParts() {
    // Built on the first call and kept for the rest of the run, so another frame registers the
    // same object again without rebuilding it.
    static const std::shared_ptr<ClipFile> file = makeCornerFrameFile();
    registerBuiltInClipFile(String(CornerFrame::kClipFile), file);
}

CornerFrame::CornerFrame() {
    registerCornerFrameParts();
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(kClipFile), String(kExport));
    DisplayObject* source = clip != nullptr ? clip->getChildByName(kPieceChild) : nullptr;
    if (source == nullptr || !source->isShape() || static_cast<Shape*>(source)->items().empty()) {
        reportError(String::format("corner frame: no shape piece \"%s\" in %s", kPieceChild, kClipFile));
        addChild(&inner_);
        return;
    }
    const ShapeItem item = static_cast<Shape*>(source)->items().front();
    clip.reset(); // the pieces own copies of the item
    for (int i = 0; i < kPieces; ++i) {
        ShapeItem copy = item;
        // With the bar at x 0..100 and a thickness of 8, an odd piece covers x -92..0.
        if (i % 2 == 1) {
            // The mirrored half, its outer end pulled in onto the neighbouring side's inner edge.
            copy.rect = {-item.rect.right + kThickness, item.rect.top, -item.rect.left, item.rect.bottom};
        }
        pieces_[static_cast<size_t>(i)] = std::make_unique<Shape>();
        pieces_[static_cast<size_t>(i)]->setItems({copy});
        pieces_[static_cast<size_t>(i)]->setMatrix(pieceMatrix(i));
        inner_.addChild(pieces_[static_cast<size_t>(i)].get());
    }
    Matrix2x3 mirror;
    mirror.a = -1.0f;
    inner_.setMatrix(mirror);
    addChild(&inner_);
}

// The children are members of this object, so they are detached before the members and then the
// base sprite are destroyed.
CornerFrame::~CornerFrame() {
    inner_.removeAllChildren();
    removeAllChildren();
}

Shape* CornerFrame::piece(int index) const {
    return index >= 0 && index < kPieces ? pieces_[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace ql
