#pragma once

#include "core/String.h"
#include "net/Message.h"

#include <functional>

// What the client keeps across a battle's end: the companion message of the last group battle (the home
// reads its text), and the hook for named events of the platform. Main thread only.

namespace ql {

class CompanionHolder {
public:
    static CompanionHolder& instance();
    // Replaces the kept copy by the given copy (null clears it).
    void keep(MessagePtr copy) { kept_ = std::move(copy); }
    const Message* kept() const { return kept_.get(); }
    // A file name the holder was given (empty for none); the result header keeps it among its texts when
    // the documents folder holds that file.
    void setText(const String& text) { text_ = text; }
    const String& text() const { return text_; }

private:
    MessagePtr kept_;
    String text_;
};

// The platform's named-event hook (none installed: events go nowhere). onNamedEvent passes the name and
// the flag to it.
using NamedEventHook = std::function<void(const String& name, int32_t flag)>;
void setNamedEventHook(NamedEventHook hook);
void onNamedEvent(const String& name, int32_t flag);

} // namespace ql
