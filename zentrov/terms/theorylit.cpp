/*
 * Prints theory literals through the term manager's shallow text; the list form prints each
 * element through the single-literal form, so negated and undefined literals look alike in both.
 */
#include "zentrov/terms/theorylit.h"

#include "zentrov/terms/termmanager.h"

#include <ostream>

namespace zent {

std::ostream& operator<<(std::ostream& out, const outtlit& l) {
    if (l.lit == tlit_Undef) {
        return out << "undef";
    }
    if (l.lit.is_negated()) {
        out << '!';
    }
    return out << l.mgr->to_shallow_str_literal(l.lit.get_term());
}

std::ostream& operator<<(std::ostream& out, const outtlitlist& l) {
    for (TheoryLit lit : *l.lits) {
        out << outtlit{l.mgr, lit} << ' ';
    }
    return out;
}

} // namespace zent
