#pragma once

#include "home/FieldCommand.h"
#include "home/HomeSettings.h"

namespace ql {

// Replaces the progress's missions record (the slot block) with the one the server sends. The progress
// record hears whether a mission of the new record was marked premium-only, then that the missions
// changed; the premium-only markers are then cleared. 1 without a context or its progress.
// Wire: a presence flag and the record, then the server header.
class ServerMissionsCommand final : public TableCommand<ServerMissionsCommand, 220, ServerCommand> {
public:
    enum : int { kMissions };
    static constexpr CommandField kFields[] = {
        {FieldKind::kOptionalRecord, "missions", 0, 0, &createRecordOf<SettingsSlotBlock>}, {FieldKind::kBase, ""}};
    int execute(HomeLogic& logic, int mode, int reserved) override;
};

} // namespace ql
