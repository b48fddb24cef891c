// Small builders and copies of the shared home records.

#include <memory>
#include <vector>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table59Data.h"
#include "home/PayloadRecords.h"
#include "home/ProfileRecords.h"

namespace ql {

namespace {

// The table-43 row a new row-reference record points at, and the table-59 row that lists nothing.
constexpr const char kDefaultLinkRow[] = "link_archer";
constexpr const char kUnlistedRow[] = "unlisted";

} // namespace

// Looks up two rows and stores their global ids: the first row of table 28 and the link_archer row
// of table 43. A row that cannot be found leaves id 0, so the record is complete even when a table
// is missing or empty.
std::unique_ptr<NamedRowRefs> newNamedRowRefs(const String& name) {
    auto refs = std::make_unique<NamedRowRefs>();
    refs->name = name;
    const GameData* first = DataTables::getTable(28) != nullptr && DataTables::getTable(28)->rowCount() > 0
                                ? DataTables::getRow(28, 0)
                                : nullptr;
    const GameData* link = DataTables::findInTable(String(kDefaultLinkRow), 43, nullptr);
    refs->rowA = first != nullptr ? first->getGlobalId() : 0;
    refs->rowB = link != nullptr ? link->getGlobalId() : 0;
    refs->index = -1;
    return refs;
}

std::unique_ptr<GroupMemberStatus> copyMemberHolder(const GroupMemberStatus& holder) {
    auto copy = std::make_unique<GroupMemberStatus>();
    copy->a = holder.a;
    copy->b = holder.b;
    copy->id = holder.id;
    copy->c = holder.c;
    copy->idA = holder.idA;
    copy->idB = holder.idB;
    copy->flags = holder.flags;
    copy->members.reserve(holder.members.size());
    // A null slot stays null in the copy, so member positions match the source; calling clone on a
    // null member would dereference it.
    for (const std::unique_ptr<MemberIdentity>& member : holder.members) {
        copy->members.push_back(member != nullptr ? member->clone() : nullptr);
    }
    copy->row = holder.row;
    copy->d = holder.d;
    copy->lastFlag = holder.lastFlag;
    copy->fromContact = holder.fromContact;
    copy->score = holder.score;
    return copy;
}

// Appends to out without clearing it, and a table-15 row linked from two table-59 rows is added
// twice.
void collectReferencedRows(std::vector<const GameData*>& out) {
    const DataTable* table = DataTables::getTable(59);
    // The null test sits in the loop condition, so a missing table 59 simply adds nothing.
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = DataTables::getRowAs<Table59Data>(59, i);
        // The row named unlisted is skipped even when it carries a link.
        if (row == nullptr || row->getName() == kUnlistedRow) {
            continue;
        }
        if (const GameData* linked = row->linkedTable15Row.get(); linked != nullptr) {
            out.push_back(linked);
        }
    }
}

} // namespace ql
