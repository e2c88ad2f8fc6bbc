/*
 * Maintains the interval of each term under a stack of bound elements. push records the element
 * and a mark into the changed list, then narrows one side of one interval; pop cuts the list back
 * to that mark. Calls must therefore pair up last in, first out, because infos, lowers and uppers
 * of an interval are stacks that shrink in step with the changed list.
 */
#include "zentrov/theory/fp/fpboundstrail.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/sortimpl.h"

#include <iostream>

namespace zent {
namespace fp {

FpBoundsTrail::FpBoundsTrail(FpIntervalDomain& domain)
    : domain(domain), tm(domain.tm), conflict(nullptr) {}

FpValueInterval& FpBoundsTrail::get_interval(const Term* t) {
    FpValueInterval& iv = values[t];
    if (!iv.is_init())
        iv.init(*tm, t);
    return iv;
}

void FpBoundsTrail::push(const FpBoundElement* e) {
    marks.push_back(changed.size());
    elements.push_back(e);
    if (e == &domain.top || e == &domain.bottom)
        return;
    const Term* t = e->get_term();
    FpValueInterval& iv = get_interval(t);
    if (e->is_lower()) {
        // Only a strictly tighter bound is recorded. From [1, 5], a lower bound 3 gives [3, 5] and
        // one entry in changed; a later lower bound 2 adds no entry, so popping it leaves [3, 5]
        // as it is.
        if (packed_lt(iv.lower(), e->value)) {
            iv.infos.push_back(FpValueInterval::INFO_LOWER);
            iv.lowers.push_back(e->value);
            changed.push_back(t);
        }
    } else if (packed_lt(e->value, iv.upper())) {
        iv.infos.push_back(FpValueInterval::INFO_UPPER);
        iv.uppers.push_back(e->value);
        changed.push_back(t);
    }
    if (iv.is_empty())
        conflict = t;
}

void FpBoundsTrail::pop() {
    const FpBoundElement* e = elements.back();
    const std::size_t m = marks.back();
    marks.pop_back();
    while (changed.size() > m) {
        FpValueInterval& iv = values[changed.back()];
        changed.pop_back();
        const bool lower = iv.infos.back();
        iv.infos.pop_back();
        if (lower == FpValueInterval::INFO_LOWER)
            iv.lowers.pop_back();
        else
            iv.uppers.pop_back();
    }
    elements.pop_back();
    conflict = nullptr;
    // The domain's own top and bottom outlive the trail's use of them, so they are not freed.
    if (e != &domain.top && e != &domain.bottom)
        domain.free_element(e);
}

void FpBoundsTrail::debug_dump(bool only_leaves) {
    std::cout << "BEGIN VALUE DOMAIN\n";
    std::vector<const Term*> terms;
    for (const auto& entry : values)
        if (!only_leaves || utils::is_terminal(*tm, entry.first, true))
            terms.push_back(entry.first);
    // The map has no useful order; sorting by id makes two dumps comparable.
    sortimpl::sort(terms.data(), terms.size(),
                   [](const Term* a, const Term* b) { return a->get_id() < b->get_id(); });
    for (const Term* t : terms)
        std::cout << " " << t->to_shallow_str() << " := " << values[t].to_str() << std::endl;
    std::cout << "END VALUE DOMAIN" << std::endl;
}

} // namespace fp
} // namespace zent
