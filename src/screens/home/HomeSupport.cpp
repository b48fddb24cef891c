#include "screens/home/HomeSupport.h"

#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "screens/home/HomeButtonRules.h"

namespace ql {

int32_t countClaimableContextEntries(const HomeLogic& logic) {
    const HomeContext* context = logic.getHomeContext();
    if (context == nullptr || homeConfigValue(&logic, 6) == 1) {
        return 0;
    }
    int32_t count = 0;
    for (const auto& entry : context->entries) {
        if (entry != nullptr && !entry->flag) {
            ++count;
        }
    }
    return count;
}

} // namespace ql
