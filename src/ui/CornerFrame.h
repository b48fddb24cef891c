#pragma once

#include <array>
#include <memory>

#include "ui/DisplayObject.h"

// A square frame of eight pieces around the origin, cut from one shape item of a built-in clip: half a
// side (x 0..kHalf along the top edge, kThickness thick). Pieces 0-1 form the top, 2-3 the right side,
// 4-5 the bottom and 6-7 the left side (turned 270, 180 and 90 degrees); the second piece of each side is
// the first mirrored, its outer end pulled in by the thickness so that it meets the next side without
// overlapping it. The pieces sit in an inner sprite mirrored horizontally.

namespace ql {

class CornerFrame : public Sprite {
public:
    static constexpr const char kClipFile[] = "builtin/corner_frame.qc";
    static constexpr const char kExport[] = "corner_frame";
    static constexpr const char kPieceChild[] = "piece";
    static constexpr float kHalf = 100.0f;
    static constexpr float kThickness = 8.0f;
    static constexpr int kPieces = 8;

    CornerFrame();
    ~CornerFrame() override;
    CornerFrame(const CornerFrame&) = delete;
    CornerFrame& operator=(const CornerFrame&) = delete;

    // Null when the stored clip has no shape piece (reported; the frame is empty then).
    Shape* piece(int index) const;
    Sprite& inner() { return inner_; }

private:
    Sprite inner_;
    std::array<std::unique_ptr<Shape>, kPieces> pieces_;
};

// Registers the built-in clip file of the corner frame (again: the same file).
void registerCornerFrameParts();

} // namespace ql
