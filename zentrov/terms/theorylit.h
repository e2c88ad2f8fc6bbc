// A literal of a theory atom as it crosses between the search and the
// theories: the atom's term address with bit 0 set for the negation.
#ifndef ZENTROV_TERMS_THEORYLIT_H
#define ZENTROV_TERMS_THEORYLIT_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/hash.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace zent {

class TermManager;

// Terms are at least 2-byte aligned, so bit 0 of their address is free.
class TheoryLit {
public:
    constexpr TheoryLit() : word_(0) {}
    explicit TheoryLit(const Term* atom, bool negated = false)
        : word_(reinterpret_cast<std::uintptr_t>(atom) | (negated ? 1 : 0)) {}
    static constexpr TheoryLit from_word(std::uintptr_t word) { return TheoryLit(word, 0); }

    const Term* get_term() const {
        return reinterpret_cast<const Term*>(word_ & ~static_cast<std::uintptr_t>(1));
    }
    bool is_negated() const { return (word_ & 1) != 0; }
    TheoryLit operator~() const { return from_word(word_ ^ 1); }
    std::uintptr_t get_word() const { return word_; }
    // The packed word itself, not the atom's id.
    std::size_t hash() const { return word_; }

    bool operator==(TheoryLit other) const { return word_ == other.word_; }
    bool operator!=(TheoryLit other) const { return word_ != other.word_; }

private:
    constexpr TheoryLit(std::uintptr_t word, int) : word_(word) {}

    std::uintptr_t word_;
};

// No literal.
inline constexpr TheoryLit tlit_Undef{};

// Printing record: "!" before a negated literal, then the atom's short text; "undef" for no
// literal.
struct outtlit {
    const TermManager* mgr;
    TheoryLit lit;
};

std::ostream& operator<<(std::ostream& out, const outtlit& l);

// Printing record: each literal as outtlit prints it, followed by a blank.
struct outtlitlist {
    const TermManager* mgr;
    const std::vector<TheoryLit>* lits;
};

std::ostream& operator<<(std::ostream& out, const outtlitlist& l);

namespace hsh {
template <> struct hash<TheoryLit> {
    std::size_t operator()(TheoryLit l) const { return l.hash(); }
};
} // namespace hsh

} // namespace zent

#endif
