#include "data/DataClasses.h"

#include "data/rows/BattleRowClasses.h"
#include "data/rows/CharacterData.h"
#include "data/DataLoader.h"
#include "data/rows/DataTable03.h"
#include "data/rows/EffectRowClasses.h"
#include "data/rows/EntryRowClasses.h"
#include "data/rows/LanguageRowClasses.h"
#include "data/rows/ListRowClasses.h"
#include "data/RowFactory.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table05Data.h"
#include "data/rows/Table76Data.h"
#include "data/TextTable.h"

namespace ql {

namespace {

// One group of classes: a table whose registered class tells whether the group is registered already,
// and the group's registration function.
struct ClassGroup {
    int probeTable;
    const void* (*probeClass)();
    void (*registerGroup)();
};

template <class Row>
const void* classOf() {
    return rowClassId<Row>();
}

// The language group's probe is its table class of table 3, checked separately below.
constexpr ClassGroup kGroups[] = {
    {1, &classOf<Table01Data>, &registerLanguageAndSettingsClasses},
    {16, &classOf<CharacterData>, &registerBattleRowClasses},
    {4, &classOf<Table04Data>, &registerEffectRowClasses},
    {5, &classOf<Table05Data>, &registerEntryRowClasses},
    {76, &classOf<Table76Data>, &registerListRowClasses},
};

bool isGroupRegistered(const ClassGroup& group) {
    if (RowFactory::getRowClassId(group.probeTable) != group.probeClass()) {
        return false;
    }
    return group.registerGroup != &registerLanguageAndSettingsClasses ||
           RowFactory::getTableCreator(3) == &DataTable03::createTable;
}

} // namespace

void registerAllDataClasses() {
    for (const ClassGroup& group : kGroups) {
        if (!isGroupRegistered(group)) {
            group.registerGroup();
        }
    }
    // The language group installs the text-table loader; a test may have removed it since.
    if (DataLoader::getTextTableLoader() == nullptr) {
        installTextTableLoader();
    }
}

bool areAllDataClassesRegistered() {
    for (const ClassGroup& group : kGroups) {
        if (!isGroupRegistered(group)) {
            return false;
        }
    }
    return DataLoader::getTextTableLoader() != nullptr;
}

} // namespace ql
