/*
 * Keeps the one installed maker in a function-local static, empty until the first install;
 * installing swaps, so the caller receives the previous maker.
 */
#include "app/ScreenPopupMaker.h"

#include <utility>

namespace ql {

namespace {

ScreenPopupMaker& installedScreenPopupMaker() {
    static ScreenPopupMaker maker;
    return maker;
}

} // namespace

ScreenPopupMaker installScreenPopupMaker(ScreenPopupMaker maker) {
    std::swap(installedScreenPopupMaker(), maker);
    return maker;
}

const ScreenPopupMaker& screenPopupMaker() { return installedScreenPopupMaker(); }

} // namespace ql
