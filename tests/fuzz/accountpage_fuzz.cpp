// Account page commands over arbitrary addresses: splitting never reads outside the address, every bridge
// address is cancelled, and every reply is one call of a script-name function. The download pages'
// commands over the same bytes: the command stays inside the address, the music ducks never go negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/GameQLIDManager.h"
#include "app/WebAccountPage.h"
#include "app/WebPageCommands.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));
    const ql::String url(input.c_str());
    const ql::WebAccountPage::CommandParts parts = ql::WebAccountPage::splitCommandUrl(url);
    if (parts.command.view().size() + parts.query.view().size() + parts.fragment.view().size() > input.size()) {
        std::abort();
    }
    ql::GameQLIDManager manager;
    manager.enabled = true;
    ql::WebAccountPage page(&manager, nullptr);
    const bool bridge = url.startsWith("qlaccount://");
    if (page.shouldStartLoad(ql::String(("qlaccount://" + input).c_str()), true) || bridge != !page.shouldStartLoad(url, true)) {
        std::abort();
    }
    for (const std::string& script : page.scripts()) {
        if (script.size() < 3 || script.compare(script.size() - 2, 2, ");") != 0) {
            std::abort();
        }
    }
    const ql::String command = ql::webCommandFromAddress(ql::String(("qlweb://" + input).c_str()));
    if (command.view().size() > input.size()) {
        std::abort();
    }
    ql::WebPageOwner owner;
    owner.waiting = true;
    ql::handleWebCommand(owner, command);
    ql::handleWebCommand(owner, ql::String(input.c_str()));
    if (owner.musicDucks < 0 || owner.musicDucks > 2 || owner.pageMode < 0 || owner.pageMode > 2) {
        std::abort();
    }
    return 0;
}
