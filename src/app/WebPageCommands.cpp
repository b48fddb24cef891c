/*
 * Turns an address a web page navigates to into a command text and carries that command out for
 * the page's WebPageOwner. webCommandFromAddress cuts the address down to the command,
 * handleWebCommand picks a branch by name, and the branches with parameters read them through
 * webCommandParameter. Results land in the owner's wait, mode, music ducks and counters, or leave
 * as a server message, a script, a share or a game link. The caller must decide beforehand whether
 * the page may give commands, since the page's own address is not looked at here.
 */
#include "app/WebPageCommands.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/ClientEventSenders.h"
#include "app/DeviceReport.h"
#include "app/GameInstance.h"
#include "app/LinkRouter.h"
#include "app/QLIDManager.h"
#include "app/SoundManager.h"
#include "app/WebContentPopup.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/ClientEvent.h"
#include "net/MessageManager.h"
#include "port/web/WebView.h"

namespace ql {

String webCommandFromAddress(const String& url) {
    // The cap counts the bytes of the whole address, prefix included. An address that is only the
    // prefix also gives an empty text, so callers can't tell it from a refused one.
    if (!url.startsWith(web_command::kCommandPrefix) || url.view().size() > web_command::kMaxCommandBytes) {
        return String();
    }
    std::string_view rest = url.view().substr(std::string_view(web_command::kCommandPrefix).size());
    for (const char* marker : {deep_link::kShortMarker, deep_link::kLongMarker}) {
        const std::string_view m(marker);
        if (rest.substr(0, m.size()) == m) {
            rest.remove_prefix(m.size());
        }
    }
    return String(std::string(rest).c_str());
}

String webCommandParameter(const String& command, const char* name) {
    const std::string_view text = command.view();
    const std::string key = std::string(name) + web_command::kAssignment;
    const size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return String();
    }
    const size_t start = at + key.size();
    const size_t end = text.find(web_command::kDelimiter, start);
    // Decoding comes after the cut, so an encoded delimiter stays part of the value:
    // "share?text=a%26b&x=1" is cut to "a%26b" and then becomes "a&b".
    return percentDecode(String(std::string(text.substr(start, end == text.npos ? text.npos : end - start)).c_str()));
}

namespace {

String webCommandShareTitle() {
    const String* text = getLocalizedText(web_command::kShareTitleKey);
    // The key itself coming back counts as a missing text too; without that test the share dialog
    // could show the raw key.
    if (lastLookupFailed() || text == nullptr || text->isEmpty() || *text == web_command::kShareTitleKey) {
        return String(web_command::kShareTitle);
    }
    return *text;
}

bool webCommandIs(const String& command, const char* name) {
    const std::string_view n(name);
    // Names ending in '?' take parameters: the command starts with them.
    return n.back() == '?' ? command.view().substr(0, n.size()) == n : command.view() == n;
}

void webCommandSendRequest(WebPageOwner& owner) {
    MessageManager* messages = MessageManager::global();
    if (messages == nullptr) {
        return;
    }
    auto message = makeCatalogueMessage(web_command::kRequestType);
    // The message is released into a MessagePtr only after the null test, and the counter moves
    // only when sendMessage reports success.
    if (message != nullptr && messages->sendMessage(MessagePtr(message.release()))) {
        ++owner.requestsSent;
    }
}

void webCommandSendItems(WebPageOwner& owner) {
    std::string script = web_command::kItemsPrefix;
    if (QLIDManager* accounts = getQLIDManager()) {
        // Items p1 and p2 give window.qlItems(["p1","p2"]); while no account manager still calls
        // the page, with an empty list.
        bool first = true;
        for (const QLIDShopProduct& item : accounts->shopInventory) {
            if (!first) {
                script += web_command::kItemsSeparator;
            }
            script += jsonQuoted(item.productId).view();
            first = false;
        }
    }
    script += web_command::kItemsSuffix;
    if (owner.view != nullptr) {
        owner.view->evaluateJavascript(script);
    }
}

} // namespace

void handleWebCommand(WebPageOwner& owner, const String& command) {
    using namespace web_command;
    if (webCommandIs(command, kRequest)) {
        webCommandSendRequest(owner); // and also routed as a link below
    }
    // kNothing needs its empty branch below, or it would be routed as a link. kRequest has none,
    // so it ends up there.
    if (webCommandIs(command, kResume)) {
        if (owner.waiting) {
            owner.waiting = false;
            owner.waitValue = 0;
        }
    } else if (webCommandIs(command, kItems)) {
        webCommandSendItems(owner);
    } else if (webCommandIs(command, kShare)) {
        const String text = webCommandParameter(command, kTextParameter);
        sendClientEvent(String(kShareEvent), String(kShareCategory), String(kShareDetail), text);
        shareText(text, webCommandShareTitle(), String());
        ++owner.sharedTexts;
    } else if (webCommandIs(command, kText)) {
        const String text = webCommandParameter(command, kTextParameter);
        // The limit applies to the decoded text, where "%20" counts as one byte.
        if (text.view().size() <= kMaxTextBytes) {
            setWebPageText(text);
        } else {
            debugLog("web page: a text over the limit was ignored");
        }
    } else if (webCommandIs(command, kMusicOff)) {
        musicDuckBegin(owner.musicDucks);
    } else if (webCommandIs(command, kMusicOn)) {
        musicDuckEnd(owner.musicDucks);
    } else if (webCommandIs(command, kNothing)) {
    } else if (webCommandIs(command, kMode)) {
        const String mode = webCommandParameter(command, kModeParameter);
        owner.pageMode = mode == kFullMode ? 1 : mode == kCompactMode ? 2 : 0;
    } else if (GameInstance::current() != nullptr) {
        const String link((std::string(kLinkBase) + kLinkSeparator + std::string(command.view())).c_str());
        routeUrl(link, String(), true);
        ++owner.linksRouted;
    }
}

} // namespace ql
