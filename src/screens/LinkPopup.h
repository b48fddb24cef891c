#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The popup of a home entry that carries a web link (entries of type 83, kind 45): the entry's three texts
// and the clip name of its item, the item shown in the place of the popup's placeholder, a button that
// only closes, and the link button (labelled with the entry's third text, or a stored label when that is
// empty) beside the first two texts. Pressing the link button opens the entry's address once, when it is
// a well-formed https address (anything else is written to the debug log without its query and not
// opened), sends the "link_opened" client event, and closes the popup in every case. Main thread.

namespace ql {

class ClientEvent;
class GameButton;
class HomeEntry;
class HomeMode;

// What the link button opens and reports: the address, the entry's link label and item clip, its value.
struct LinkRecord {
    String address;
    String label;
    String clip;
    int32_t value = 0;
};

class LinkPopup : public Popup {
public:
    static constexpr int kKind = 45;
    static constexpr int32_t kEntryType = 83; // the home entry a link popup shows
    static constexpr const char kEventName[] = "link_opened";
    // The main clip file the entry's item clip is an export of, and the placeholder it takes.
    static constexpr const char kItemClipFile[] = "ui/main.qc";
    static constexpr const char kItemPlace[] = "item_place";
    // Hands an address to the platform; true when it was taken. The default asks the game instance.
    using Opener = std::function<bool(const String& url)>;

    LinkPopup(const HomeEntry& entry, HomeMode* home);
    ~LinkPopup() override;

    void onButtonPressed(Button& button) override;

    const LinkRecord& link() const { return link_; }
    GameButton* linkButton() const { return linkButton_; }
    Button* closeOnlyButton() const { return closeOnly_; }
    ClipWidget* item() const { return item_; }
    bool hasOpened() const { return opened_; }
    int32_t entryNumber() const { return number_; }

    // The platform's opener (null: the game instance's link handler).
    static void setOpener(Opener opener);

private:
    LinkRecord link_;
    GameButton* linkButton_ = nullptr;
    Button* closeOnly_ = nullptr;
    ClipWidget* item_ = nullptr; // owned by the popup's clip
    int32_t number_ = 0;
    bool opened_ = false;
};

// Whether the address may be opened: a well-formed https address.
bool isOpenableLinkAddress(const String& url);
// The address as the debug log may show it: scheme, host and path, without the query or the fragment
// (an address that does not parse: its length only).
String loggableLinkAddress(const String& url);
// The client event of an opened link: the label, the item clip and the value.
std::unique_ptr<ClientEvent> makeLinkOpenedEvent(const LinkRecord& link);

} // namespace ql
