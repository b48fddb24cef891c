/*
 * Holds the server's text in two process-wide objects, one counting its updates and one splitting
 * it into lines. They exist only between createServerTexts and destroyServerTexts; outside that
 * span the getters give null and an arriving text is dropped.
 */
#include "app/ServerTextHolders.h"

#include <memory>
#include <string>

namespace ql {

namespace {

std::unique_ptr<ServerNoticeText>& serverTextsNoticeHolder() {
    static std::unique_ptr<ServerNoticeText> holder;
    return holder;
}

std::unique_ptr<ServerLineText>& serverTextsLineHolder() {
    static std::unique_ptr<ServerLineText> holder;
    return holder;
}

} // namespace

void ServerNoticeText::setText(const String& text) {
    text_ = text;
    // Counts calls, not differences: setting the same text twice raises it twice.
    ++revision_;
}

void ServerLineText::setText(const String& text) {
    text_ = text;
    lines_.clear();
    // Leaves no lines at all; the loop below would make one empty line of an empty text.
    if (text.isEmpty()) {
        return;
    }
    const std::string whole(text.c_str(), static_cast<size_t>(text.length()));
    size_t start = 0;
    while (true) {
        const size_t end = whole.find('\n', start);
        // For "a\r\nb\n" the loop yields "a", "b" and a last empty line, since the text after the
        // final break counts as a line too.
        std::string line = whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines_.emplace_back(line.c_str());
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
}

ServerNoticeText* getServerNoticeText() { return serverTextsNoticeHolder().get(); }
ServerLineText* getServerLineText() { return serverTextsLineHolder().get(); }

void createServerTexts() {
    // An existing holder keeps its text, so a second call changes nothing.
    if (serverTextsNoticeHolder() == nullptr) {
        serverTextsNoticeHolder() = std::make_unique<ServerNoticeText>();
    }
    if (serverTextsLineHolder() == nullptr) {
        serverTextsLineHolder() = std::make_unique<ServerLineText>();
    }
}

void destroyServerTexts() {
    // Pointers taken earlier from the getters dangle from here on.
    serverTextsNoticeHolder().reset();
    serverTextsLineHolder().reset();
}

void applyServerText(const String& text) {
    if (ServerNoticeText* notice = getServerNoticeText()) {
        notice->setText(text);
    }
    if (ServerLineText* lines = getServerLineText()) {
        lines->setText(text);
    }
}

} // namespace ql
