/*
 * Recognizes the atoms that elimination works on and builds linear relations from leq and
 * equality, with negation for the rest.
 */
#include "zentrov/existelim/atoms.h"

#include "zentrov/theory/la/linearterm.h"

namespace zent {
namespace existelim {

bool is_atom_of_interest(const TermManager* mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    return mgr->is_equality(s, nullptr) || s == mgr->get_rational_order_symbol() ||
           s == mgr->get_integer_order_symbol();
}

// The order is total, so a strict relation is the negated leq with its sides swapped: x < 3
// becomes not (3 <= x), and x > 3 becomes not (x <= 3).
const Term* make_relation(TermManager* mgr, int op, const Term* lhs, const Term* rhs) {
    switch (op) {
    case la::LinearTerm::LT:
        return mgr->make_not(mgr->make_leq(rhs, lhs));
    case la::LinearTerm::LE:
        return mgr->make_leq(lhs, rhs);
    case la::LinearTerm::EQ:
        return mgr->make_equal(lhs, rhs);
    case la::LinearTerm::NE:
        return mgr->make_not(mgr->make_equal(lhs, rhs));
    case la::LinearTerm::GE:
        return mgr->make_leq(rhs, lhs);
    case la::LinearTerm::GT:
        return mgr->make_not(mgr->make_leq(lhs, rhs));
    default:
        return nullptr;
    }
}

} // namespace existelim
} // namespace zent
