// Three-valued truth of the search: one byte, 0 true, 1 false, 2 undefined.
#ifndef ZENTROV_CLAUSE_LBOOL_H
#define ZENTROV_CLAUSE_LBOOL_H

#include <cstdint>
#include <iosfwd>

namespace zent {

// Any byte with bit 1 set counts as undefined, so that the value of a literal
// is the variable's byte XOR the literal's sign.
class lbool {
public:
    constexpr lbool() : value_(2) {}
    explicit constexpr lbool(std::uint8_t v) : value_(v) {}

    constexpr std::uint8_t raw() const { return value_; }
    constexpr bool is_undef() const { return (value_ & 2) != 0; }

    constexpr bool operator==(lbool b) const {
        return (value_ & b.value_ & 2) != 0 || value_ == b.value_;
    }
    constexpr bool operator!=(lbool b) const { return !(*this == b); }
    // Flips a defined value when b is set.
    constexpr lbool operator^(bool b) const {
        return lbool(static_cast<std::uint8_t>(value_ ^ static_cast<std::uint8_t>(b)));
    }

private:
    std::uint8_t value_;
};

inline constexpr lbool l_True{0};
inline constexpr lbool l_False{1};
inline constexpr lbool l_Undef{2};

// "true", "false" or "undef".
std::ostream& operator<<(std::ostream& out, lbool b);

} // namespace zent

#endif
