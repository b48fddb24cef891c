// A text input listener that writes every call it gets, in order, as a short line ("text:ab", "caret:2").
#pragma once

#include <string>
#include <vector>

#include "port/input/KeyInput.h"

namespace ql::test {

struct KeyInputRecorder : KeyInputListener {
    std::vector<std::string> calls;
    void onTextChanged(const String& t) override { calls.push_back("text:" + std::string(t.view())); }
    void onTextUpdated(int s, int l) override { calls.push_back("marked:" + std::to_string(s) + "," + std::to_string(l)); }
    void onCursorMoved(int i) override { calls.push_back("caret:" + std::to_string(i)); }
    void onSubmit() override { calls.push_back("submit"); }
    void onEditingEnded() override { calls.push_back("ended"); }
    void onKeyboardHidden() override { calls.push_back("hidden"); }
    int cursorMoveQuery(int index, int delta) override { return index + delta; }
};

} // namespace ql::test
