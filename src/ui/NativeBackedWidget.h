#pragma once

#include "core/String.h"

// A widget that may hold a native view (the keyboard view of an entry): the view's activity test and value
// read, and the widget's own value operation. value() takes the view's value while the widget holds a view
// that answers its activity test, else the widget's own.

namespace ql {

class KeyInput;

class NativeBackedWidget {
public:
    virtual ~NativeBackedWidget() = default;

    // The native view the widget holds; null when it holds none.
    virtual const KeyInput* nativeView() const = 0;
    // The widget's own value.
    virtual String ownValue() const = 0;

    // The view's activity test: its keyboard is up.
    static bool isViewActive(const KeyInput& view);
    // The value the view holds: its text.
    static String viewValue(const KeyInput& view);

    String value() const;
};

} // namespace ql
