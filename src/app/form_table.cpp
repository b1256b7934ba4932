/*
 * Finds, places and orders the controls of the constant table; the references and pointers handed
 * out point into that table, so they never dangle.
 */
#include "app/form_table.h"

#include <algorithm>
#include <stdexcept>

namespace morvel::form {

const Control& control(std::u16string_view name) {
    const std::size_t i = indexOf(name);
    if (i == kControls.size()) throw std::out_of_range("no such control in the form table");
    return kControls[i];
}

Twips inWindow(const Control& c) {
    Twips at = c.place;
    // One step up suffices, as the table's frames have no parent: optTest at 2400, 1440 in Frame3
    // at 120, 3720 gives 2520, 5160.
    if (!c.parent.empty()) {
        const Twips frame = control(c.parent).place;
        at.left += frame.left;
        at.top += frame.top;
    }
    return at;
}

std::array<const Control*, kControls.size()> inTabOrder() {
    std::array<const Control*, kControls.size()> order{};
    for (std::size_t i = 0; i < kControls.size(); ++i) order[i] = &kControls[i];
    std::stable_sort(order.begin(), order.end(),
                     [](const Control* a, const Control* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

}  // namespace morvel::form
