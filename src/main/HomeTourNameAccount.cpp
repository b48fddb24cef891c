/*
 * Drives two separate pieces of the interface without a player and prints the state they end in.
 * The first shows a name popup and presses its account button through the popup's own press
 * handler. The second builds a tiny clip in memory, hands its text field to a count badge and
 * changes the count, the stack size and the fade in turn.
 */
#include "main/HomeTourNameAccount.h"

#include <memory>
#include <string>
#include <vector>

#include "app/QLIDManager.h"
#include "main/HomeTourLine.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/CountBadge.h"
#include "ui/EntryPopups.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace {

void runNameEntryAccount(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    auto made = std::make_unique<ql::NameEntryPopup>(ql::String("Walker"), nullptr);
    ql::NameEntryPopup* popup = made.get();
    // The checks run from left to right, so the popup is moved to the manager only once the
    // manager and the button are known to exist. Otherwise made still owns it and frees it on
    // return. The raw pointer is what the rest uses.
    if (popups == nullptr || popup->accountButton() == nullptr || !popups->showPopup(std::move(made), true)) {
        printHomeTourLine(seconds, "name entry account button: not made");
        return;
    }
    const ql::QLIDManager* account = ql::getQLIDManager();
    popup->onButtonPressed(*popup->accountButton());
    popup->onButtonPressed(*popup->accountButton());
    // Both states are read before close(), which would otherwise decide the answer. The window
    // count is read after it, so the popup has to outlive the call.
    const bool open = !popup->isClosing() && !popup->isClosed();
    const bool pending = popup->isNamePending();
    popup->close();
    printHomeTourLine(seconds,
                      "name entry account button: 2 presses, %d account window(s) opened (service %s), popup "
                      "still open %s, name kept %s",
                      popup->accountWindowsOpened(), account == nullptr ? "none" : account->enabled ? "in use" : "not in use",
                      open ? "yes" : "no", pending ? "yes" : "no");
}

void runCountBadge(double seconds) {
    // The smallest clip that serves: text field 1, placed by timeline 2 under the name the badge's
    // field has, exported as "badge".
    ql::ClipFileWriter w;
    w.addTextField(1, ql::String());
    w.addTimeline(2, {{1, ql::CountBadge::kCountField}});
    w.addExport("badge", 2);
    const std::vector<uint8_t> bytes = w.write();
    std::unique_ptr<ql::ClipFile> file = ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String("walk_badge.qc"));
    std::unique_ptr<ql::MovieClip> clip = file != nullptr ? file->instantiateExport("badge") : nullptr;
    // A failure at any earlier stage passes on as null, so the single test of field covers the
    // file, the clip and the field.
    ql::TextField* field = clip != nullptr ? clip->findTextField(ql::CountBadge::kCountField) : nullptr;
    if (field == nullptr) {
        printHomeTourLine(seconds, "count badge: no badge clip");
        return;
    }
    ql::CountBadge badge(2, 1, 10);
    // The badge gets a raw pointer, and clip, declared earlier, outlives it.
    badge.setBadgeClip(clip.get());
    badge.setCount(12345);
    // Text and stack figures are copied now because the calls below change the badge again.
    const std::string shown(field->getText().c_str());
    const int stacks = badge.stacks();
    const int perStack = badge.itemsPerStack();
    badge.setPerStack(5000);
    const int fewer = badge.stacks();
    badge.setFadeValue(0.5f);
    badge.setCount(7);
    printHomeTourLine(seconds,
                      "count badge: \"%s\" in %d stacks of %d, %d stacks at 5000 a stack, fading: shown %s, %d in %d",
                      shown.c_str(), stacks, perStack, fewer, clip->isVisible() ? "yes" : "no", badge.shownCount(),
                      badge.stacks());
}

} // namespace

void runHomeTourNameAccount(double seconds) {
    runNameEntryAccount(seconds);
    runCountBadge(seconds);
}
