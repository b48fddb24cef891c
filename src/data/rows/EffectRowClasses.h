#pragma once

// Registers the row classes of the sound, effect and arena tables with the row factory: tables 4
// (Table04Data), 7 (Table07Data), 20 (Table20Data), 27 (Table27Data), 44 (Table44Data), 47 (Table47Data)
// and 50 (Table50Data). Called once at start-up, before the tables load; a table that already has a class
// keeps it (the factory reports the clash).

namespace ql {

void registerEffectRowClasses();

} // namespace ql
