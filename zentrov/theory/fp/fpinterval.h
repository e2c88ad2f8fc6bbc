// Intervals of IEEE values in the packed order (NaN < -inf < ... < -0 < +0
// < ... < +inf, equality of bit patterns), each with the history of its
// narrowing steps, and the abstract values that map terms to them.
#ifndef ZENTROV_THEORY_FP_FPINTERVAL_H
#define ZENTROV_THEORY_FP_FPINTERVAL_H

#include "zentrov/clause/lbool.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace zent {

class TermManager;

namespace fp {

inline bool packed_lt(const IEEEFloat& a, const IEEEFloat& b) {
    return IEEEFloat::Packed(&a) < IEEEFloat::Packed(&b);
}
inline bool packed_eq(const IEEEFloat& a, const IEEEFloat& b) {
    return IEEEFloat::Packed(&a) == IEEEFloat::Packed(&b);
}
inline bool packed_le(const IEEEFloat& a, const IEEEFloat& b) {
    return !packed_lt(b, a);
}

// The interval [last(lowers), last(uppers)], both ends included. Every step
// pushes one bound and its flag; an interval without steps is not
// initialised and stands for no information.
class FpValueInterval {
public:
    static constexpr bool INFO_LOWER = true;
    static constexpr bool INFO_UPPER = false;

    void init(const IEEEFloat::format& f);
    // The term's format; a numeral's interval is the singleton of its value.
    void init(const TermManager& tm, const Term* t);

    bool is_init() const { return !infos.empty(); }
    const IEEEFloat& lower() const { return lowers.back(); }
    const IEEEFloat& upper() const { return uppers.back(); }
    bool is_empty() const { return packed_lt(upper(), lower()); }
    bool singleton() const;
    lbool get_nan() const;

    std::string to_str() const;

    std::vector<IEEEFloat> lowers;
    std::vector<IEEEFloat> uppers;
    std::vector<bool> infos;
};

std::ostream& operator<<(std::ostream& out, const FpValueInterval& iv);

class FpValueElement : public hsh::HashMap<const Term*, FpValueInterval> {
public:
    std::string to_str() const;
};

std::ostream& operator<<(std::ostream& out, const FpValueElement& e);

namespace utils {

// A split point between a and b in the packed order; never throws.
IEEEFloat pick_mid_packed(const IEEEFloat& a, const IEEEFloat& b);
// b + (a - b) / 2 rounded downward, a >= b after ordering the arguments.
IEEEFloat pick_mid_avg(IEEEFloat a, IEEEFloat b);
bool is_terminal(const TermManager& tm, const Term* t, bool exclude_interpreted);

} // namespace utils
} // namespace fp
} // namespace zent

#endif
