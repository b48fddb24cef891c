/*
 * Shows a home entry as a popup with texts, an item clip and a button that opens the entry's link.
 * The constructor copies the link's data into a record, so later presses do not need the entry. A
 * press on the link button checks the address and hands it to the opener that was set, or else to
 * the current game; if it is taken, a client event is sent. The popup closes whatever the outcome.
 */
#include "screens/LinkPopup.h"

#include "app/GameInstance.h"
#include "app/WebAddressChecks.h"
#include "core/Log.h"
#include "home/HomeEntry.h"
#include "net/ClientEvent.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopupParts.h"
#include "ui/ScreenPopups.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// One opener shared by every link popup, created on first use so it can be set at any time. It
// starts empty, which selects the current game instead.
LinkPopup::Opener& linkPopupOpener() {
    static LinkPopup::Opener opener;
    return opener;
}

// Field i of the entry as a localised text (empty when the field holds none).
String linkPopupEntryText(const HomeEntry& entry, int field) {
    const LocalizedText* text = entry.getLocalizedText(field);
    return text != nullptr ? text->resolve(String()) : String();
}

// The fields of a type-83 entry: three texts, the link pair (address, label), the item's clip, a value.
constexpr int kLinkPopupClipField = 4;
constexpr int kLinkPopupValueField = 5;

} // namespace

bool isOpenableLinkAddress(const String& url) {
    // Both conditions are needed: an http address may parse, yet it is refused for its scheme.
    WebAddress address;
    return parseWebAddress(std::string_view(url.c_str(), url.length()), address) && address.scheme == String("https");
}

String loggableLinkAddress(const String& url) {
    WebAddress address;
    // Text that does not parse is described by its byte count alone, so its content stays out of
    // the log.
    if (!parseWebAddress(std::string_view(url.c_str(), url.length()), address)) {
        return String::format("(%d bytes that are no address)", static_cast<int>(url.length()));
    }
    return address.scheme + String("://") + address.host + address.path;
}

std::unique_ptr<ClientEvent> makeLinkOpenedEvent(const LinkRecord& link) {
    auto event = std::make_unique<ClientEvent>(String(LinkPopup::kEventName));
    event->setParam(String("link"), link.label);
    event->setParam(String("clip"), link.clip);
    event->setInt(String("value"), link.value);
    return event;
}

void LinkPopup::setOpener(Opener opener) { linkPopupOpener() = std::move(opener); }

LinkPopup::LinkPopup(const HomeEntry& entry, HomeMode* /*home*/)
    : Popup(kKind, screenPopupsFile(), String(screen_popups::kLinkExport), PanelLook()), number_(entry.number) {
    // Without a pair the address stays empty, and the link button then merely closes the popup.
    if (const StringPair* pair = entry.getTextPair(0)) {
        link_.address = pair->first;
        link_.label = pair->second;
    }
    if (const String* clip = entry.getText(kLinkPopupClipField)) {
        link_.clip = *clip;
    }
    link_.value = entry.getInt(kLinkPopupValueField);
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    // The entry's item in the placeholder's place (its display index, matrix and colour).
    if (!link_.clip.isEmpty() && isClipFileRegistered(String(kItemClipFile))) {
        auto item = std::make_unique<ScalableWidget>(String(kItemClipFile), link_.clip);
        DisplayObject* place = clip->getChildByName(kItemPlace);
        if (item->getClip() != nullptr && place != nullptr && clip->isInstance(place)) {
            // The raw pointer is taken before the move empties item. It is kept in item_ only if
            // the replacement succeeded, because the clip then owns the widget.
            ClipWidget* shown = item.get();
            if (clip->replaceChild(place, std::move(item)) != nullptr) {
                item_ = shown;
            }
        }
    }
    // Set up before link_part is looked for, so the popup has its close button even when that part
    // is missing.
    closeOnly_ = addLabelledButton("ok_btn", String());
    setPopupButtonLabel(closeOnly_, "ok_label", screenPopupText(String("TID_LINK_POPUP_CLOSE"), "Close"));
    MovieClip* part = clip->findMovieClip("link_part");
    if (part == nullptr) {
        debugLog("link popup: no link_part");
        return;
    }
    if ((linkButton_ = adoptGameButton(*part, "link_btn")) != nullptr) {
        const String label = linkPopupEntryText(entry, 2);
        setPopupButtonLabel(linkButton_, "link_label",
                            label.isEmpty() ? screenPopupText(String("TID_LINK_POPUP_OPEN"), "Open") : label);
    }
    // Pairs each child name with its entry field, 0 for the title and 1 for the text; field 2 was
    // the button's label above. The cast relies on the isTextField test.
    for (const auto& [name, field] : {std::pair{"link_title", 0}, std::pair{"link_text", 1}}) {
        DisplayObject* child = part->getChildByName(name);
        if (child != nullptr && child->isTextField()) {
            static_cast<TextField*>(child)->setText(linkPopupEntryText(entry, field));
        }
    }
    setUpPopupFields(*part);
}

LinkPopup::~LinkPopup() = default;

void LinkPopup::onButtonPressed(Button& button) {
    if (linkButton_ == nullptr || &button != linkButton_) {
        Popup::onButtonPressed(button);
        return;
    }
    // opened_ keeps a repeated press, for instance while the popup is closing, from opening the
    // link and sending the event twice.
    if (!link_.address.isEmpty() && !opened_) {
        if (!isOpenableLinkAddress(link_.address)) {
            debugLog(String("link popup: refused address ") + loggableLinkAddress(link_.address));
        } else {
            const Opener& opener = linkPopupOpener();
            // The game is looked up only when no opener is set; having neither counts as not
            // taken.
            GameInstance* game = opener ? nullptr : GameInstance::current();
            const bool taken = opener ? opener(link_.address)
                                      : game != nullptr && game->openUrl(link_.address, String());
            // An address that was not taken sends no event and leaves opened_ false.
            if (taken) {
                std::unique_ptr<ClientEvent> event = makeLinkOpenedEvent(link_);
                ClientEvent::send(event);
                opened_ = true;
            }
        }
    }
    close();
}

} // namespace ql
