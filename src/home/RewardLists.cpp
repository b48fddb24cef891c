#include "home/RewardLists.h"

#include <algorithm>
#include <vector>

#include "core/BitUtils.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"

namespace ql {

namespace {

const GameData* rowOfTable(int table, int32_t index) {
    const DataTable* t = DataTables::getTable(table);
    return t != nullptr && index >= 0 && index < t->rowCount() ? t->rowAt(index) : nullptr;
}

bool isVariantType(int32_t type) {
    return type == 3 || type == 30;
}

} // namespace

const GameData* rewardItemRow(const RewardEntry& entry) {
    if (entry.type != 4 && entry.type != 24 && entry.type != 26) {
        return nullptr;
    }
    return rowOfTable(29, entry.extra);
}

const GameData* rewardType5Row(const RewardEntry& entry) {
    return entry.type == 5 ? rowOfTable(23, entry.extra) : nullptr;
}

const GameData* rewardTable53Row(const RewardEntry& entry) {
    return entry.type == 20 ? rowOfTable(53, entry.extra) : nullptr;
}

const GameData* rewardTable68Row(const RewardEntry& entry) {
    return entry.type == 35 ? rowOfTable(68, entry.extra) : nullptr;
}

int32_t rewardTypeWeight(int32_t type) {
    switch (type) {
    case 2:
    case 31:
        return 80;
    case 3:
    case 30:
        return 10;
    case 4:
        return 20;
    case 5:
        return 50;
    case 9:
        return 200;
    default:
        return 9999;
    }
}

bool byRewardWeight(const RewardEntry* a, const RewardEntry* b) {
    return rewardTypeWeight(a->type) < rewardTypeWeight(b->type);
}

bool rewardListContainsType(const RewardEntryList& list, int32_t type) {
    return rewardListCountOfType(list, type) > 0;
}

int32_t rewardListCountOfType(const RewardEntryList& list, int32_t type) {
    int32_t found = 0;
    for (int i = 0; i < list.count(); ++i) {
        found += list.at(i)->type == type ? 1 : 0;
    }
    return found;
}

int32_t rewardListSumAmountOfType(const RewardEntryList& list, int32_t type) {
    int64_t sum = 0;
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == type) {
            sum = saturateToInt32(sum + list.at(i)->value);
        }
    }
    return static_cast<int32_t>(sum);
}

bool rewardListContainsRowReward(const RewardEntryList& list, const GameData* row) {
    for (int i = 0; i < list.count(); ++i) {
        if (isVariantType(list.at(i)->type) && list.at(i)->row == row) {
            return true;
        }
    }
    return false;
}

bool rewardListContainsItemReward(const RewardEntryList& list, const GameData* row) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == 4 && row != nullptr && rewardItemRow(*list.at(i)) == row) {
            return true;
        }
    }
    return false;
}

bool rewardListContainsTable52Reward(const RewardEntryList& list, const GameData* row) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == 19 && row != nullptr && rowOfTable(52, list.at(i)->extra) == row) {
            return true;
        }
    }
    return false;
}

bool rewardListHasSingleLeadReward(const RewardEntryList& list) {
    if (list.count() <= 1 || !isVariantType(list.at(0)->type)) {
        return false;
    }
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == 4 || (i > 0 && isVariantType(list.at(i)->type))) {
            return false;
        }
    }
    return true;
}

const RewardEntry* firstItemEntry(const RewardEntryList& list) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == 4) {
            return list.at(i);
        }
    }
    return nullptr;
}

const GameData* firstVariantRow(const RewardEntryList& list) {
    for (int i = 0; i < list.count(); ++i) {
        if (isVariantType(list.at(i)->type)) {
            return list.at(i)->row;
        }
    }
    return nullptr;
}

std::unique_ptr<RewardEntry> convertDoubling(const RewardEntry& entry) {
    if (entry.type != 41) {
        return nullptr;
    }
    return std::make_unique<RewardEntry>(1, saturateToInt32(int64_t{entry.value} * 2), nullptr, 0);
}

std::unique_ptr<RewardEntryList> copyRewardList(const RewardEntryList* list) {
    auto copy = std::make_unique<RewardEntryList>();
    if (list != nullptr) {
        for (int i = 0; i < list->count(); ++i) {
            copy->add(copyRewardEntry(*list->at(i)).release());
        }
    }
    return copy;
}

void sortRewardList(RewardEntryList& list, bool (*less)(const RewardEntry*, const RewardEntry*)) {
    std::vector<RewardEntry*> entries;
    for (int i = 0; i < list.count(); ++i) {
        entries.push_back(copyRewardEntry(*list.at(i)).release());
    }
    std::sort(entries.begin(), entries.end(), less);
    list.clear();
    for (RewardEntry* entry : entries) {
        list.add(entry);
    }
}

RewardBundle* findBundleForItem(const HomeSettings& settings, const GameData* row) {
    for (const auto& bundle : settings.bundles) {
        if (bundle->rewards.count() == 1 && bundle->rewards.at(0)->type == 4 && row != nullptr &&
            rewardItemRow(*bundle->rewards.at(0)) == row) {
            return bundle.get();
        }
    }
    return nullptr;
}

bool isSingleVariantOffer(const RewardBundle& bundle, const GameData* row) {
    if (bundle.rewards.count() != 1) {
        return false;
    }
    const RewardEntry& entry = *bundle.rewards.at(0);
    const bool kindFits = bundle.kind == 4 || (bundle.kind == 0 && bundle.count > 0);
    return isVariantType(entry.type) && entry.row == row && kindFits && !bundle.consumed && !bundle.flag;
}

} // namespace ql
