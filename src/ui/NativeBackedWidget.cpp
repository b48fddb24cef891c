#include "ui/NativeBackedWidget.h"

#include "port/input/KeyInput.h"

namespace ql {

bool NativeBackedWidget::isViewActive(const KeyInput& view) { return view.isShown(); }

String NativeBackedWidget::viewValue(const KeyInput& view) { return view.text(); }

String NativeBackedWidget::value() const {
    const KeyInput* view = nativeView();
    if (view != nullptr && isViewActive(*view)) return viewValue(*view);
    return ownValue();
}

} // namespace ql
