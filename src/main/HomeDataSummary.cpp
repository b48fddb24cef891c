#include "main/HomeDataSummary.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/ByteStream.h"
#include "home/HomeContext.h"
#include "home/HomeDataBody.h"
#include "home/PlayerState.h"

namespace {

// Bodies are far smaller; a larger file is not a home data body.
constexpr std::streamoff kMaxBodyBytes = 64 * 1024 * 1024;

} // namespace

int printHomeDataSummary(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        std::fprintf(stderr, "client: cannot read %s\n", path.c_str());
        return 1;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxBodyBytes) {
        std::fprintf(stderr, "client: %s is not a home data body (%lld bytes)\n", path.c_str(),
                     static_cast<long long>(size));
        return 1;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(bytes.data(), size)) {
        std::fprintf(stderr, "client: cannot read %s\n", path.c_str());
        return 1;
    }
    ql::ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    ql::HomeDataBody body;
    if (!body.decode(stream)) {
        std::fprintf(stderr, "client: %s holds no valid home data body\n", path.c_str());
        return 1;
    }
    const ql::HomeContext& context = *body.getContext();
    const ql::PlayerState& state = *body.getPlayerState();
    const ql::HomeModel& model = *context.getModel();
    const ql::HomeSettings& settings = *context.getLinkedContext();
    std::printf("  home data:  %s, %lld bytes, %d bytes left unread\n", path.c_str(), static_cast<long long>(size),
                stream.getRemainingBytes());
    std::printf("    player:   \"%s\" (%d, %d), balance %d (paid %d)\n", state.name.c_str(), state.playerId.high,
                state.playerId.low, state.balance, state.paidBalance);
    int entries = 0;
    for (int list = 0; list < ql::PlayerState::kListCount; ++list) {
        entries += state.getListLength(list);
    }
    std::printf("    lists:    %d entries in %d lists\n", entries, ql::PlayerState::kListCount);
    std::printf("    model:    id %d, %zu + %zu events, %zu row entries, %zu configuration values\n", model.id,
                model.events.size(), model.moreEvents.size(), model.rowEntries.size(), model.configValues.size());
    std::printf("    settings: %zu bundles, %zu progress entries (newest %d), %zu rows\n", settings.bundles.size(),
                settings.entries.size(), settings.getMaxEntryNumber(), settings.rows.size());
    std::printf("    context:  %zu home entries, %zu grant units, %zu row groups, %s ladder, %s selections\n",
                context.entries.size(), context.grantQueue != nullptr ? context.grantQueue->size() : size_t{0},
                context.rowGroups.size(), context.ladder != nullptr ? "a" : "no",
                context.selections != nullptr ? "with" : "no");
    std::printf("    values:   home %d, extra %d\n", body.getHomeValue(), body.getExtraValue());
    return 0;
}
