// The one way in which every component builds the equality atom of two
// terms that theories share, so that all of them obtain the same term.
#ifndef ZENTROV_DPLL_IESIMPLIFIER_H
#define ZENTROV_DPLL_IESIMPLIFIER_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termsimplifier.h"

#include <vector>

namespace zent {

class TermManager;

// Decides only what needs no theory: an equality of a term with itself, or
// of two numerals. Otherwise orders the two sides (a numeral after an
// uninterpreted term, else the smaller id first) and builds the plain
// equality. Every other symbol is built unchanged.
class InterfaceEqSimplifier : public TermSimplifier {
public:
    explicit InterfaceEqSimplifier(TermManager* term_manager) : term_manager_(term_manager) {}
    const Term* operator()(const Symbol* symbol, const std::vector<const Term*>& args) override;

private:
    TermManager* term_manager_;
};

// The interface equality of a and b: may be true or false, and depends
// neither on the order of a and b nor on the simplifier installed in tm.
const Term* make_interface_equality(TermManager* tm, const Term* a, const Term* b);

} // namespace zent

#endif
