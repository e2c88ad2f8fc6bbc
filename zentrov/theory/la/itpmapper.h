// The interpolation view of linear variables and constraints: the term
// mapper's ids, interface equalities that have a constraint but no literal,
// and fake (negative) ids for the terms and literals that interpolation
// introduces.
#ifndef ZENTROV_THEORY_LA_ITPMAPPER_H
#define ZENTROV_THEORY_LA_ITPMAPPER_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/utils/hashmap.h"

namespace zent {

class TermManager;

namespace la {

class ItpLinearTermMapper {
public:
    virtual ~ItpLinearTermMapper() {}
    virtual LinearTerm linear_term(int c) = 0;
    virtual LinearTerm make_linear(TheoryLit l) = 0;
    // 0 when the literal has no constraint.
    virtual int to_constraint(TheoryLit l) = 0;
    virtual TheoryLit to_lit(int c) = 0;
    // Null for a variable without a term.
    virtual const Term* to_term(int v) = 0;
    // Never creates a variable; 0 when there is none.
    virtual int to_variable(const Term* t, bool allow_fake) = 0;
    virtual int new_fake_constraint(TheoryLit l) = 0;
    virtual int get_fake_variable(const Term* t) = 0;
    virtual int get_epsilon_var() const = 0;
    virtual int get_zero_constraint() const = 0;
};

class LaItpMapper : public ItpLinearTermMapper {
public:
    // teq_map: the interface equalities that have a constraint id but no
    // literal in the term mapper.
    LaItpMapper(TermManager* term_manager, LinearTermMapper* term_mapper,
                hsh::HashMap<int, TheoryEq*>& teq_map);
    ~LaItpMapper() override;

    LinearTerm linear_term(int c) override;
    LinearTerm make_linear(TheoryLit l) override;
    int to_constraint(TheoryLit l) override;
    TheoryLit to_lit(int c) override;
    const Term* to_term(int v) override;
    int to_variable(const Term* t, bool allow_fake) override;
    int new_fake_constraint(TheoryLit l) override;
    int get_fake_variable(const Term* t) override;
    int get_epsilon_var() const override { return -1; }
    int get_zero_constraint() const override { return -1; }

private:
    TermManager* term_manager_;
    LinearTermMapper* term_mapper_;
    hsh::HashMap<int, TheoryEq*>& teq_map_;
    int next_fake_constraint_;
    int next_fake_var_;
    hsh::HashMap<int, const Term*> fake_var_terms_;
    hsh::HashMap<const Term*, int> term_fake_vars_;
    hsh::HashMap<int, TheoryLit> fake_constraint_lits_;
    hsh::HashMap<TheoryLit, int> lit_fake_constraints_;
};

} // namespace la
} // namespace zent

#endif
