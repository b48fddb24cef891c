#pragma once

// The popup kinds a program registers, held against the classes the registry makes for them: one case per
// kind (or per name, where the kind is shared).

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "LogCapture.h"
#include "ui/Popup.h"

namespace ql::test {

struct PopupKindCase {
    int kind;
    const char* name; // null: made by kind
    bool (*isClass)(const Popup&);
};

template <class T>
bool isPopupOf(const Popup& popup) {
    return dynamic_cast<const T*>(&popup) != nullptr;
}

// Each case's kind is registered, shared exactly when the case names a class, and the registry makes that
// class with that kind.
inline void expectRegisteredClasses(const PopupKindRegistry& registry, std::initializer_list<PopupKindCase> cases) {
    for (const PopupKindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.name != nullptr ? " " : "") << (c.name ? c.name : ""));
        ASSERT_TRUE(registry.isRegistered(c.kind));
        EXPECT_EQ(findSharedPopupKind(c.kind) != nullptr, c.name != nullptr); // a shared kind is opened by name
        std::unique_ptr<Popup> made;
        errorsDuring([&] { made = c.name != nullptr ? registry.createByName(String(c.name)) : registry.create(c.kind); });
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getPopupKind(), c.kind);
        EXPECT_TRUE(c.isClass(*made));
    }
}

} // namespace ql::test
