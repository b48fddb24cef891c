#pragma once

// Every row and table class of the data tables, registered with the row factory in one call.
//
// registerAllDataClasses registers the five groups (the language and settings classes of tables 1, 3
// and 9 with the text-table loader, then the battle, effect, entry and list row classes); after it every
// table with a data file has its class except tables 13, 19 and 55, whose rows stay plain GameData rows.
// Start-up calls it once, before the tables load. A second call changes nothing and reports nothing: a
// group whose classes are registered already is skipped, so tests may call it before every load (after
// RowFactory::clearRegistrations it registers everything again). A table that another class holds is
// reported by the factory, as any clash is.
//
// Main thread only, like the row factory.

namespace ql {

void registerAllDataClasses();

// Whether every class of registerAllDataClasses is registered (and the text-table loader installed).
bool areAllDataClassesRegistered();

} // namespace ql
