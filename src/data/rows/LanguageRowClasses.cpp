/*
 * Registers row types for three tables and table types for two of them, then installs the
 * text-table loader.
 */
#include "data/rows/LanguageRowClasses.h"

#include "data/rows/DataTable03.h"
#include "data/rows/DataTable09.h"
#include "data/RowFactory.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table03Data.h"
#include "data/TextTable.h"

namespace ql {

void registerLanguageAndSettingsClasses() {
    RowFactory::registerRowClass<Table01Data>(1, "Table01Data");
    RowFactory::registerRowClass<Table03Data>(3, "Table03Data");
    // Table 9 reuses table 3's row class; the two differ only in the table class registered below.
    RowFactory::registerRowClass<Table03Data>(9, "Table03Data");
    RowFactory::registerTableClass(3, &DataTable03::createTable, "DataTable03");
    RowFactory::registerTableClass(9, &DataTable09::createTable, "DataTable09");
    installTextTableLoader();
}

} // namespace ql
