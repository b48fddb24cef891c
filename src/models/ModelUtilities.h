#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"

// Small helpers the screens ask beside the model links: the message shown for a message type, and whether
// a feature the game can switch off for a selected data row (the community link) is offered.

namespace ql {

class GameData;

// The message keys by type: type 0 names its sender when it has one; types 1, 2 and 3 have their own
// message; every other type (and a type 0 without a sender) the general one.
inline constexpr char kTypeMessageKey[] = "TID_TYPE_MESSAGE";
inline constexpr char kTypeMessageNamedKey[] = "TID_TYPE_MESSAGE_NAMED";
inline constexpr char kTypeMessage1Key[] = "TID_TYPE_MESSAGE_1";
inline constexpr char kTypeMessage2Key[] = "TID_TYPE_MESSAGE_2";
inline constexpr char kTypeMessage3Key[] = "TID_TYPE_MESSAGE_3";
// The placeholder of those texts that the sender's text replaces.
inline constexpr char kTypeMessagePlaceholder[] = "<NAME>";

const char* messageKeyForType(int type, bool named);
// The localized message of the type with the placeholder replaced by `text` (an empty text chooses the
// unnamed form of type 0).
String messageForType(int type, const String& text);

// The community link the external-link feature opens, and the selected data rows it is never offered under.
inline constexpr char kExternalLinkUrl[] = "https://www.qlgame.example/community";
inline constexpr char kExternalLinkBlockedRowA[] = "CN";
inline constexpr char kExternalLinkBlockedRowB[] = "KR";

using UrlOpenCheck = bool (*)(const String& url);

// Features by kind: kind 1 is the external link.
inline constexpr int kExternalLinkFeature = 1;

// True when the link can be opened (`canOpenUrl`; none: it cannot) and `selectedRow` (none: no name) is
// named neither of the blocked rows.
bool isExternalLinkAvailableFor(UrlOpenCheck canOpenUrl, const GameData* selectedRow);
// The same for the session's selected data row (getSelectedGameData).
bool isExternalLinkAvailable(UrlOpenCheck canOpenUrl);
// Kind 1 answers isExternalLinkAvailable; every other kind is available.
bool isFeatureAvailable(int kind, UrlOpenCheck canOpenUrl);

// One item of an item list: a word, a shared reference and a vector of values.
struct ListItem {
    int32_t word = 0;
    std::shared_ptr<const void> reference;
    std::vector<int32_t> values;
};

// A list that owns its items; an item keeps its address while it is in the list, so it can be removed by
// address. Destroying an item drops its shared reference and its vector.
class ItemList {
public:
    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    virtual ~ItemList();

    // Appends the item and gives the list's own copy.
    ListItem& add(ListItem item);
    // Destroys item i and moves the later items down; an index out of range removes nothing (false).
    bool removeAt(size_t i);
    // Removes the item held at that address; null or an item the list does not hold removes nothing.
    bool remove(const ListItem* item);

    size_t count() const { return items_.size(); }
    // Item i; null past the end.
    const ListItem* at(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }

private:
    std::vector<std::unique_ptr<ListItem>> items_;
};

} // namespace ql
