/*
 * Binds four table numbers to row classes; the number passed beside a class decides which table it
 * is registered for, whatever the order of the calls.
 */
#include "data/rows/BattleRowClasses.h"

#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/RowFactory.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"

namespace ql {

void registerBattleRowClasses() {
    RowFactory::registerRowClass<ProjectileData>(6, "ProjectileData");
    RowFactory::registerRowClass<CharacterData>(16, "CharacterData");
    RowFactory::registerRowClass<Table17Data>(17, "Table17Data");
    RowFactory::registerRowClass<Table18Data>(18, "Table18Data");
}

} // namespace ql
