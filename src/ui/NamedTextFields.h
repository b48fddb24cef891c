#pragma once

// Operations on the text fields a widget's clip holds under fixed instance names (configuration).
// Main thread only.

namespace ql {

class ClipWidget;

namespace named_text_fields {
// The fields fitNamedTextFields re-fits.
inline constexpr const char* kFitNames[2] = {"title", "text"};
// The fields readNamedTextFieldPlacement reads.
inline constexpr const char* kPlacementNames[2] = {"value", "amount"};
} // namespace named_text_fields

// Every text field among the display children of the widget's clip whose instance name is one of
// kFitNames is fitted again (TextField::fitOrRestore). The number fitted (0 without a clip).
int fitNamedTextFields(ClipWidget& widget);

// What a widget keeps of its placement field: the field's horizontal scale and its layout scale.
struct NamedTextFieldPlacement {
    float scale = 1.0f;
    float layoutScale = 0.0f;
};
// The first display child of the widget's clip that is a text field named by kPlacementNames gives its
// two values to `out`; false (out unchanged) without one.
bool readNamedTextFieldPlacement(const ClipWidget& widget, NamedTextFieldPlacement& out);

} // namespace ql
