// The A/B view of terms, atoms and symbols that the theory interpolators
// need in one interpolation query.
#ifndef ZENTROV_PROOF_THEORYATOMCLASSIFIER_H
#define ZENTROV_PROOF_THEORYATOMCLASSIFIER_H

#include "zentrov/clause/clause.h"
#include "zentrov/terms/symbol.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <string>
#include <vector>

namespace zent {
namespace itp {

class AtomClassifier;

// Each side keeps the symbols and the terms (with their subterms) of the
// atoms given to it; a term is classified by walking its subterms against
// them. Term if-then-else are opaque: recorded and tested as a whole.
class TheoryAtomClassifier {
public:
    // 4, with no enumerator, is "something occurs on neither side".
    enum status { A_LOCAL = 0, B_LOCAL = 1, AB_COMMON = 2, AB_MIXED = 3 };

    // The constant true is given to both sides.
    explicit TheoryAtomClassifier(AtomClassifier* classifier);
    TheoryAtomClassifier(const TheoryAtomClassifier&) = default;
    TheoryAtomClassifier& operator=(const TheoryAtomClassifier&) = delete;
    ~TheoryAtomClassifier();

    void add_A_atom(const Term* t);
    void add_B_atom(const Term* t);
    void add_atom(int var);
    void add_clause(const dpll::Clause& c, bool with_mixed_equalities);
    // Records the A-pure side of an AB-mixed equality on A and the other on
    // B; false when the atom is of A or B or not mixed.
    bool add_mixed_interface_equality(int var);

    int classify_atom(const Term* t) const;
    int classify_symbol(const Symbol* s) const;
    int classify(const Term* t, bool all_symbols) const;

    static bool is_A_colorable(int s) { return s == A_LOCAL || s == AB_COMMON; }
    static bool is_B_colorable(int s) { return s == B_LOCAL || s == AB_COMMON; }
    static std::string to_str(int s);

    // A copy with the two sides swapped, over the same atom classifier.
    TheoryAtomClassifier flip() const;
    bool is_flipped() const { return flipped_; }
    void debug_dump() const;

private:
    using SymbolSet = hsh::HashSet<const Symbol*>;
    using TermSet = hsh::HashSet<const Term*>;

    void do_add_term(const Term* t, SymbolSet* symbols, TermSet* terms,
                     std::vector<const Term*>* collected) const;
    void do_add_atom(int var, std::vector<const Term*>* collected);
    const Term* atom_term(int var) const;
    bool is_ite(const Term* t) const;
    bool is_A_pure(const Term* t) const;
    bool is_B_pure(const Term* t) const;
    bool atom_is_of_A(int var) const;
    bool atom_is_of_B(int var) const;
    void mark_temporary(const Term* t, bool side_A) const;

    AtomClassifier* atom_classifier_;
    // Set on a copy whose sides are swapped: the atom classifier's A is B.
    bool flipped_ = false;
    SymbolSet a_symbols_;
    TermSet a_terms_;
    SymbolSet b_symbols_;
    TermSet b_terms_;
    // Scratch of the walks, so even the const ones change it.
    mutable std::vector<const Term*> work_stack_;
    mutable TermSet work_seen_;
};

// Ascending term id.
bool term_lt(const Term* a, const Term* b);

} // namespace itp
} // namespace zent

#endif
