// Model-driven elimination by virtual term substitution: the models of the
// formula are enumerated, and each is projected by replacing every variable
// to eliminate with a test point chosen with the model (an exact bound, a
// bound plus or minus an infinitesimal, or an infinity).
#ifndef ZENTROV_EXISTELIM_VTSEXISTELIM_H
#define ZENTROV_EXISTELIM_VTSEXISTELIM_H

#include "zentrov/existelim/boolsimplifier.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <vector>

namespace zent {

class Environment;

namespace existelim {

class VtsExistElim {
public:
    using Model = hsh::HashMap<const Term*, const Term*>;

    // Bounds that atoms put on one variable v, each normalised so that v's
    // coefficient is -1.
    struct Bounds {
        std::vector<la::LinearTerm> eq_bounds;    // v = t, op "="
        std::vector<la::LinearTerm> upper_bounds; // v < t, op ">"
        std::vector<la::LinearTerm> lower_bounds; // v > t, op "<"
    };

    // A test point for v.
    struct Value {
        enum Kind { EXACT = 0, PLUS_INF = 1, MINUS_INF = 2, PLUS_EPSILON = 3, MINUS_EPSILON = 4 };
        int kind;
        const Term* term; // null for the infinite kinds
    };

    class BoundsVisitor {
    public:
        BoundsVisitor(TermManager* mgr, const Term* var, la::LinearTermMapper& mapper,
                      Bounds& bounds)
            : mgr_(mgr), var_(var), mapper_(mapper), bounds_(bounds) {}
        VisitAnswer visit(const Term* t, bool previsit);
        void do_map_bounds(const Term* atom, bool negated);

    private:
        TermManager* mgr_;
        const Term* var_;
        la::LinearTermMapper& mapper_;
        Bounds& bounds_;
        std::vector<const Term*> scratch_;
    };

    class SubstVisitor {
    public:
        SubstVisitor(TermManager* mgr, la::LinearTermMapper& mapper, const Term* var,
                     const Value& value)
            : mgr_(mgr), mapper_(mapper), var_(var), value_(&value) {}
        const Term* apply_subst(const Term* atom);
        VisitAnswer visit(const Term* t, bool previsit);
        const Term* get(const Term* t);
        // The rewrite of t, or null when it has none.
        const Term* cached(const Term* t) const;

    private:
        TermManager* mgr_;
        la::LinearTermMapper& mapper_;
        const Term* var_;
        const Value* value_;
        std::vector<const Term*> scratch_;
        hsh::HashMap<const Term*, const Term*> cache_;
    };

    VtsExistElim(Environment* env, Logger* logger, const Term* formula,
                 const std::vector<const Term*>& to_elim, BoolSimplifier* simplifier);
    VtsExistElim(const VtsExistElim&) = delete;
    VtsExistElim& operator=(const VtsExistElim&) = delete;

    const Term* operator()();
    const Term* operator()(const Model& model);

    // Test points and their substitution.
    void collect_bounds(const Term* var, const Term* formula, Bounds& bounds);
    Value eval_pivots(bool lower_side, const Term* var, const Term* value, const Bounds& bounds,
                      Model& model);
    const Term* make_term(const la::LinearTerm& bound, int var_id);
    const Term* apply_subst(const Term* formula, const Term* var, const Value& value);

    la::LinearTermMapper& get_mapper() { return mapper_; }

private:
    const Term* do_mb_elim(const std::vector<const Term*>& vars, std::vector<TheoryLit>& lits,
                           Model& model);
    const Term* eval_bool(const Term* formula, const Term* var, const Term* value);
    const Term* to_nnf(const Term* formula);
    // The model value of v; null when v has none and does not occur in f.
    const Term* value_of(const Term* v, const Term* f, Model& model);
    bool holds(const Term* comparison, Model& model);

    Environment* env_;
    TermManager* mgr_;
    Logger* logger_;
    BoolSimplifier* simplifier_;
    const Term* formula_;
    hsh::HashSet<const Term*> elim_terms_;
    hsh::HashMap<const Term*, Bounds> bounds_cache_;
    la::LinearTermMapper mapper_;
};

// Whether v occurs in t (depth first, stopping at the first occurrence).
bool occurs_in(const Term* v, const Term* t, std::vector<const Term*>& scratch);

} // namespace existelim
} // namespace zent

#endif
