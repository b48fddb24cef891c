#pragma once

#include <array>
#include <cstdint>
#include <span>

// The name registry of the screens: for every screen, the clip file and exports it is built from and, per
// role the screen gives a child, the child's instance name, the layout part (or the clip) that holds it,
// whether the screen needs it, what it is and the frame labels it plays. The screens look their children
// up through it, the sample clips are made from it and the contract test checks one against the other.

namespace ql {

enum class ScreenChildType : uint8_t {
    kClip,   // a clip the screen addresses (stopped, shown, lifted)
    kButton, // a marked clip that becomes a game button (its name carries the button marker)
    kText,   // a text field
    kPlace,  // a clip whose named children the screen replaces or fills
};

// A child's frame labels in frame order (null: none).
using ScreenChildLabels = std::array<const char*, 8>;

struct ScreenChildName {
    int role = 0;
    const char* name = nullptr;
    int part = 0;    // the anchor kind of the layout part holding it, when parent < 0
    int parent = -1; // the role of the clip holding it; -1: the layout part itself
    bool required = true;
    ScreenChildType type = ScreenChildType::kClip;
    ScreenChildLabels labels{};
};

struct ScreenLayoutNames {
    const char* screen = nullptr;     // the registry key
    const char* clipFile = nullptr;   // the built-in or loaded clip file
    const char* rootExport = nullptr; // the screen's own clip
    const char* partBase = nullptr;   // the layout parts' exports: <base>_a<kind>
    std::span<const ScreenChildName> children;

    // The entry of a role; null when the screen has none.
    const ScreenChildName* find(int role) const {
        for (const ScreenChildName& child : children) {
            if (child.role == role) {
                return &child;
            }
        }
        return nullptr;
    }
    const char* nameOf(int role) const {
        const ScreenChildName* child = find(role);
        return child != nullptr ? child->name : "";
    }
};

// Every screen of the registry, in a fixed order.
std::span<const ScreenLayoutNames* const> screenLayouts();
// The screen of the key; null when none.
const ScreenLayoutNames* findScreenLayout(const char* screen);

} // namespace ql
