/*
 * Turns a selection request into a row-choice command and queues it on a home mode. Building is
 * separate from queueing, so a request whose subject is unknown is refused before the mode is
 * touched.
 */
#include "app/SelectionCommands.h"

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "data/DataTables.h"
#include "home/HomeCommands.h"
#include "ui/SelectionTabsPopup.h"

namespace ql {

std::unique_ptr<Command> makeRowChoiceCommand(const SelectionRequest& request) {
    const GameData* subject = nullptr;
    // Id 0 leaves the subject null and still yields a command; only a nonzero id without a row
    // gives none.
    if (request.subject != 0) {
        subject = DataTables::getRowByGlobalId(request.subject);
        if (subject == nullptr) {
            return nullptr;
        }
    }
    auto command = std::make_unique<SetRowChoiceCommand>();
    command->setRow(0, subject);
    command->setRow(1, nullptr);
    command->setBool(2, request.zero != 0);
    command->setInt(3, request.slotCode);
    return command;
}

bool queueSelection(const SelectionRequest& request, HomeMode* home) {
    if (home == nullptr) {
        ModeManager* modes = getModeManager();
        // The cast gives null when the current mode is of another class, which the test below
        // treats like no mode.
        home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    }
    if (home == nullptr) {
        return false;
    }
    std::unique_ptr<Command> command = makeRowChoiceCommand(request);
    return command != nullptr && home->addCommand(std::move(command));
}

} // namespace ql
