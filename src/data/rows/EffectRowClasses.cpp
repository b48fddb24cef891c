/*
 * Ties seven table numbers to the classes their rows are built from. In each call the number, the
 * type and the class name text must be changed together, since nothing here checks one against the
 * other.
 */
#include "data/rows/EffectRowClasses.h"

#include "data/RowFactory.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table50Data.h"

namespace ql {

void registerEffectRowClasses() {
    RowFactory::registerRowClass<Table04Data>(4, "Table04Data");
    RowFactory::registerRowClass<Table07Data>(7, "Table07Data");
    RowFactory::registerRowClass<Table20Data>(20, "Table20Data");
    RowFactory::registerRowClass<Table27Data>(27, "Table27Data");
    RowFactory::registerRowClass<Table44Data>(44, "Table44Data");
    RowFactory::registerRowClass<Table47Data>(47, "Table47Data");
    RowFactory::registerRowClass<Table50Data>(50, "Table50Data");
}

} // namespace ql
