// The assignment of the interval search: the bound elements asserted so far
// and the interval they give every term, undone step by step.
#ifndef ZENTROV_THEORY_FP_FPBOUNDSTRAIL_H
#define ZENTROV_THEORY_FP_FPBOUNDSTRAIL_H

#include "zentrov/theory/fp/fpinterval.h"
#include "zentrov/theory/fp/fpintervaldomain.h"

#include <vector>

namespace zent {
namespace fp {

class FpBoundsTrail {
public:
    explicit FpBoundsTrail(FpIntervalDomain& domain);
    FpBoundsTrail(const FpBoundsTrail&) = delete;
    FpBoundsTrail& operator=(const FpBoundsTrail&) = delete;

    // Initialised on first use: the whole format, or a numeral's value.
    FpValueInterval& get_interval(const Term* t);
    // The trail owns e from here on (unless it is top or bottom).
    void push(const FpBoundElement* e);
    void pop();
    void debug_dump(bool only_leaves);

    FpIntervalDomain& domain;
    TermManager* tm;
    FpValueElement values;
    std::vector<const FpBoundElement*> elements;
    std::vector<std::size_t> marks;
    std::vector<const Term*> changed;
    // The term whose interval the last push emptied.
    const Term* conflict;
};

} // namespace fp
} // namespace zent

#endif
