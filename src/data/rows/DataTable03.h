#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "data/DataTable.h"

// Table 3: the game's named constants. After its rows resolved their references the table copies 41 int
// constants and one text constant out of the rows named language_texts::kTable3ConstantNames (in that
// order; the 34th is the text) into its own fields, at every resolution, so that a reload changes them. A
// name without a row leaves its constant as it was. The rows are Table03Data rows.
// Main thread only.

namespace ql {

class DataTable03 : public DataTable {
public:
    static constexpr int kIntConstantCount = 41;
    static constexpr int kConstantCount = 42;
    // The position (0-based) of the text constant among the 42 lookups.
    static constexpr int kTextConstantLookup = 33;

    DataTable03(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source = {},
                const String& fileName = String());
    ~DataTable03() override;

    // For RowFactory::registerTableClass.
    static DataTable* createTable(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                                  const String& fileName);
    // The table as a DataTable03 when it is one, else null.
    static DataTable03* cast(DataTable* table);

    void unloadRows() override;
    void createReferences() override;

    // Constant n (1 to 41); 0 outside.
    int32_t getIntConstant(int n) const;
    const String& getTextConstant() const { return textConstant_; }

private:
    void clearConstants();

    int32_t intConstants_[kIntConstantCount];
    String textConstant_;
};

} // namespace ql
