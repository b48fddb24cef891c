#pragma once

// Registers the row and table classes of the language table and the settings tables with the row factory
// (table 1: Table01Data; tables 3 and 9: Table03Data rows in a DataTable03 / DataTable09) and installs the
// global text table as the data loader's text-table loader. Call once at start-up before the tables load
// (a second call is refused by the factory and reported).
namespace ql {

void registerLanguageAndSettingsClasses();

} // namespace ql
