#pragma once

// The popup kinds that the engine itself shows, registered once in the popup kind registry, and the
// request that shows a popup of a registered kind.

namespace ql {

class String;

constexpr int kConnectionPopupKind = 29;   // the connection popup (shared with the web page popup)
constexpr int kSystemMessagePopupKind = 3; // the system message panel (the generic dialog)
constexpr int kQuitQuestionPopupKind = 1031; // the engine's own quit question (engine_popup_kinds)
constexpr int kQuitQuestionMode = 31;        // the system message panel's mode it shows
constexpr int kShopShelfPopupKind = 40;
constexpr int kShopShelfStartCoins = 500; // the wallet of a shelf opened by kind
constexpr int kRedeemCodeLength = 12;     // characters of a code to redeem

// The name entry, the code entry and the full-screen gallery (part of registerStandardPopupKinds).
void registerEntryPopupKinds();

// The screens' popups of this library, each made empty (part of registerStandardPopupKinds).
void registerScreenPopupKinds();

// Registers the engine's kinds (again: nothing).
void registerStandardPopupKinds();
// Creates a popup of the kind and shows it centred; false when the kind is unknown or one is open.
bool showPopupOfKind(int kind);
// The same by the registered name (how a shared kind's class is opened).
bool showPopupNamed(const String& name);

} // namespace ql
