#pragma once

#include <memory>

#include "app/ModelViewportDisplay.h"

// The 3-D model of a row shown in a clip: a model viewport put into the clip's model frame over its
// placeholder (which it hides), the item placed by the offsets of the two rows. Main thread only.
namespace ql {

class MovieClip;
class Table29Data;

namespace row_model_view {
inline constexpr const char kContainerName[] = "model_frame";
inline constexpr const char kPlaceholderName[] = "model_placeholder";
inline constexpr int kViewportKind = 7;
inline constexpr int kAnimation = 7;
// Units of the model's world a whole offset (100 hundredths) moves it by.
inline constexpr float kOffsetUnit = 34.4f;
// The one random start advance is a whole number (0 to 99) of these steps.
inline constexpr float kStartStep = 0.02f;
} // namespace row_model_view

// Row A is the placed item's row, row B the row whose model is shown. The new viewport (owned by the
// caller; it stays in the clip's model frame until destroyed): sized by the placeholder, put above it with
// the placeholder hidden, animation 7 playing through when B's view is animated (else held at its first
// pose), advanced once by a random 0 to 1.98 s so that several views do not move in step, its model at
// x = (A's x offset + B's x offset) x 34.4, z likewise, y 0. Null (nothing changed) without row B, the model
// frame or its placeholder.
std::unique_ptr<ModelViewportDisplay> createRowModelView(const Table29Data* rowA, const Table29Data* rowB,
                                                         MovieClip* clip);

} // namespace ql
