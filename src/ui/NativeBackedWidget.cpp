/*
 * Delegates to KeyInput; value() passes it a possibly null view and ownValue(), which is therefore
 * evaluated every time.
 */
#include "ui/NativeBackedWidget.h"

#include "port/input/KeyInput.h"

namespace ql {

bool NativeBackedWidget::isViewActive(const KeyInput& view) { return view.isShown(); }

String NativeBackedWidget::viewValue(const KeyInput& view) { return view.text(); }

String NativeBackedWidget::value() const {
    return KeyInput::backedValue(nativeView(), ownValue());
}

} // namespace ql
