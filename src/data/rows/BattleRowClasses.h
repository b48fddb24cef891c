#pragma once

// Registers the row classes of the battle's objects with the RowFactory: CharacterData (table 16),
// ProjectileData (table 6), Table17Data (table 17) and Table18Data (table 18). Called once at start-up,
// before the tables load (a second call reports the tables as taken and changes nothing).

namespace ql {

void registerBattleRowClasses();

} // namespace ql
