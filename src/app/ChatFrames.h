#pragma once

#include <functional>

#include "ui/ClipWidget.h"

// The chat panels' bottom bars: the drawer's submit sends the typed text of the panel the bar belongs to.

namespace ql {

class ChatFrame : public ScalableWidget {
public:
    ChatFrame(const String& clipFile, const String& exportName, std::function<void()> submit)
        : ScalableWidget(clipFile, exportName), submit_(std::move(submit)) {}
    void onTextEntrySubmit(TextInput*) override {
        if (submit_) {
            submit_();
        }
    }

private:
    std::function<void()> submit_;
};

// The group chat's bar (its submit: GroupChatPanel::sendTypedText).
class GroupChatFrame final : public ChatFrame {
public:
    using ChatFrame::ChatFrame;
};

// The room chat's bar (its submit: RoomChatPanel::sendTypedText).
class RoomChatFrame final : public ChatFrame {
public:
    using ChatFrame::ChatFrame;
};

} // namespace ql
