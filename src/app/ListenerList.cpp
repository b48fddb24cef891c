/*
 * Defines the process-wide listener lists and hands out references to them, so callers share the
 * same list objects.
 */
#include "app/ListenerList.h"

namespace ql {

namespace {
ListenerList<> gPlainList;
ListenerList<int32_t> gIntLists[2];
ListenerList<const void*> gObjectList;
} // namespace

ListenerList<>& globalListenerList() { return gPlainList; }
ListenerList<int32_t>& globalIntListenerList(int index) { return gIntLists[index == 1 ? 1 : 0]; }
ListenerList<const void*>& globalObjectListenerList() { return gObjectList; }

} // namespace ql
