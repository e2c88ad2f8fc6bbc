/*
 * Builds an equality under a simplifier that is installed for a single call.
 * make_interface_equality swaps in an InterfaceEqSimplifier, calls make_equal, and lets
 * SimplifierRestorer put the term manager's earlier settings back.
 */
#include "zentrov/dpll/iesimplifier.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/qnumber.h"

#include <utility>

namespace zent {

const Term* InterfaceEqSimplifier::operator()(const Symbol* symbol,
                                              const std::vector<const Term*>& args) {
    // args may be the manager's shared list, which do_make_term refills.
    std::vector<const Term*> sides(args.begin(), args.begin() + symbol->get_arity());
    if (!term_manager_->is_equality(symbol, nullptr)) {
        return term_manager_->do_make_term(symbol, sides);
    }
    const Term* a = sides[0];
    const Term* b = sides[1];
    if (a == b) {
        return term_manager_->make_true();
    }
    QNumber va;
    QNumber vb;
    const bool na = term_manager_->is_number(a->get_symbol(), &va);
    const bool nb = term_manager_->is_number(b->get_symbol(), &vb);
    // Numerals are compared by value, not by term, so the result is a truth constant either way.
    if (na && nb) {
        return va == vb ? term_manager_->make_true() : term_manager_->make_false();
    }
    bool swap;
    if (na && !term_manager_->is_interpreted(b->get_symbol())) {
        swap = true;
    } else if (nb && !term_manager_->is_interpreted(a->get_symbol())) {
        swap = false;
    } else {
        // Ids give the same order whichever side came first: sides with ids 12 and 7 are swapped,
        // 7 and 12 are left alone. A numeral next to an interpreted term is ordered this way too.
        swap = b->get_id() < a->get_id();
    }
    if (swap) {
        std::swap(sides[0], sides[1]);
    }
    return term_manager_->do_make_term(symbol, sides);
}

namespace {

// Puts back the simplifier and the switch of the term manager.
class SimplifierRestorer {
public:
    explicit SimplifierRestorer(TermManager* tm)
        : tm_(tm), simplifier_(tm->get_simplifier()), enabled_(tm->is_simplification_enabled()) {}
    ~SimplifierRestorer() {
        tm_->enable_simplifications(enabled_);
        tm_->set_simplifier(simplifier_);
    }
    SimplifierRestorer(const SimplifierRestorer&) = delete;
    SimplifierRestorer& operator=(const SimplifierRestorer&) = delete;

private:
    TermManager* tm_;
    TermSimplifier* simplifier_;
    bool enabled_;
};

} // namespace

const Term* make_interface_equality(TermManager* tm, const Term* a, const Term* b) {
    InterfaceEqSimplifier simplifier(tm);
    // Must come before the two setters, to save the old settings, and after simplifier, so that it
    // is destroyed first and the manager never points to a dead simplifier. The settings also
    // return when make_equal throws.
    SimplifierRestorer restore(tm);
    tm->set_simplifier(&simplifier);
    tm->enable_simplifications(true);
    return tm->make_equal(a, b);
}

} // namespace zent
