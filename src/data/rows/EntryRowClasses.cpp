/*
 * Ties each table number listed below to the C++ type its rows are built as, with one RowFactory
 * template call per table.
 */
#include "data/rows/EntryRowClasses.h"

#include "data/RowFactory.h"
#include "data/rows/Table05Data.h"
#include "data/rows/Table10Data.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table21Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table45Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table73Data.h"

namespace ql {

void registerEntryRowClasses() {
    // The number, the template argument and the name string state one pairing three times and the
    // compiler does not compare them, so a new or renumbered table must change all three together.
    RowFactory::registerRowClass<Table05Data>(5, "Table05Data");
    RowFactory::registerRowClass<Table10Data>(10, "Table10Data");
    RowFactory::registerRowClass<Table15Data>(15, "Table15Data");
    RowFactory::registerRowClass<Table21Data>(21, "Table21Data");
    RowFactory::registerRowClass<Table23Data>(23, "Table23Data");
    RowFactory::registerRowClass<Table24Data>(24, "Table24Data");
    RowFactory::registerRowClass<Table28Data>(28, "Table28Data");
    // getRowKindByVariant compares table 29's row class id with Table29Data's before it casts.
    RowFactory::registerRowClass<Table29Data>(29, "Table29Data");
    RowFactory::registerRowClass<Table45Data>(45, "Table45Data");
    RowFactory::registerRowClass<Table48Data>(48, "Table48Data");
    RowFactory::registerRowClass<Table73Data>(73, "Table73Data");
}

} // namespace ql
