/*
 * Ties the table numbers below to their row types, one RowFactory call per table, in rising order
 * of the number. The calls do not build on one another's results; what counts is that each number
 * is paired with the right type and registered in one place only.
 */
#include "data/rows/ListRowClasses.h"

#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/RowFactory.h"
#include "data/rows/Table02Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table14Data.h"
#include "data/rows/Table22Data.h"
#include "data/rows/Table25Data.h"
#include "data/rows/Table36Data.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table41Data.h"
#include "data/rows/Table43Data.h"
#include "data/rows/Table46Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "data/rows/Table54Data.h"
#include "data/rows/Table56Data.h"
#include "data/rows/Table58Data.h"
#include "data/rows/Table59Data.h"
#include "data/rows/Table62Data.h"
#include "data/rows/Table64Data.h"
#include "data/rows/Table65Data.h"
#include "data/rows/Table66Data.h"
#include "data/rows/Table68Data.h"
#include "data/rows/Table69Data.h"
#include "data/rows/Table70Data.h"
#include "data/rows/Table71Data.h"
#include "data/rows/Table74Data.h"
#include "data/rows/Table75Data.h"
#include "data/rows/Table76Data.h"

namespace ql {

// The numbers have gaps. Some of them are filled by the sibling functions:
// registerLanguageAndSettingsClasses takes 1, 3 and 9, and registerEntryRowClasses takes 5, 10,
// 15, 21 and others. Check those before adding a number here, so that a table does not get two
// registrations.
void registerListRowClasses() {
    RowFactory::registerRowClass<Table02Data>(2, "Table02Data");
    // Table08Data has no include of its own above; like 11, 26, 30, 40, 57, 60, 61, 63, 67 and 72,
    // it comes in through the CellRowsGroup headers.
    RowFactory::registerRowClass<Table08Data>(8, "Table08Data");
    RowFactory::registerRowClass<Table11Data>(11, "Table11Data");
    RowFactory::registerRowClass<Table12Data>(12, "Table12Data");
    RowFactory::registerRowClass<Table14Data>(14, "Table14Data");
    RowFactory::registerRowClass<Table22Data>(22, "Table22Data");
    RowFactory::registerRowClass<Table25Data>(25, "Table25Data");
    RowFactory::registerRowClass<Table26Data>(26, "Table26Data");
    RowFactory::registerRowClass<Table30Data>(30, "Table30Data");
    RowFactory::registerRowClass<Table36Data>(36, "Table36Data");
    RowFactory::registerRowClass<Table39Data>(39, "Table39Data");
    RowFactory::registerRowClass<Table40Data>(40, "Table40Data");
    RowFactory::registerRowClass<Table41Data>(41, "Table41Data");
    RowFactory::registerRowClass<Table43Data>(43, "Table43Data");
    RowFactory::registerRowClass<Table46Data>(46, "Table46Data");
    RowFactory::registerRowClass<Table49Data>(49, "Table49Data");
    RowFactory::registerRowClass<Table51Data>(51, "Table51Data");
    // getRowKindByVariant reads keyword2Code from a table-52 row only if the table's row class is
    // Table52Data, so another class here would make it answer -1 for choice rows.
    RowFactory::registerRowClass<Table52Data>(52, "Table52Data");
    RowFactory::registerRowClass<Table53Data>(53, "Table53Data");
    RowFactory::registerRowClass<Table54Data>(54, "Table54Data");
    RowFactory::registerRowClass<Table56Data>(56, "Table56Data");
    RowFactory::registerRowClass<Table57Data>(57, "Table57Data");
    RowFactory::registerRowClass<Table58Data>(58, "Table58Data");
    RowFactory::registerRowClass<Table59Data>(59, "Table59Data");
    RowFactory::registerRowClass<Table60Data>(60, "Table60Data");
    RowFactory::registerRowClass<Table61Data>(61, "Table61Data");
    RowFactory::registerRowClass<Table62Data>(62, "Table62Data");
    RowFactory::registerRowClass<Table63Data>(63, "Table63Data");
    RowFactory::registerRowClass<Table64Data>(64, "Table64Data");
    RowFactory::registerRowClass<Table65Data>(65, "Table65Data");
    RowFactory::registerRowClass<Table66Data>(66, "Table66Data");
    RowFactory::registerRowClass<Table67Data>(67, "Table67Data");
    RowFactory::registerRowClass<Table68Data>(68, "Table68Data");
    RowFactory::registerRowClass<Table69Data>(69, "Table69Data");
    RowFactory::registerRowClass<Table70Data>(70, "Table70Data");
    RowFactory::registerRowClass<Table71Data>(71, "Table71Data");
    RowFactory::registerRowClass<Table72Data>(72, "Table72Data");
    // 73 is left out of this run because registerEntryRowClasses registers it.
    RowFactory::registerRowClass<Table74Data>(74, "Table74Data");
    RowFactory::registerRowClass<Table75Data>(75, "Table75Data");
    RowFactory::registerRowClass<Table76Data>(76, "Table76Data");
}

} // namespace ql
