// Fourier-Motzkin projection of one model: the model's equalities substitute
// eliminated variables away, its inequalities are combined pairwise on each
// eliminated variable, and an incremental simplex drops the derived
// constraints that the others imply.
#ifndef ZENTROV_EXISTELIM_FMELIM_H
#define ZENTROV_EXISTELIM_FMELIM_H

#include "zentrov/existelim/projection.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/la/constraintmapper.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/theory/la/solver.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/qnumber.h"
#include "zentrov/utils/terminationtest.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zent {

class Environment;

namespace existelim {

class FMElim : public Projection {
public:
    using LinearTerm = la::LinearTerm;
    // Variable id to its definition: an equality whose coefficient of the
    // variable is -1.
    using SubstMap = hsh::HashMap<int, LinearTerm>;
    using Occurrences = hsh::HashMap<int, std::vector<LinearTerm*>>;
    using LinearSet = hsh::HashSet<LinearTerm*>;

    // Heap order of the variables to eliminate: the top has the fewest
    // constraints not yet discarded, ties to the smaller id.
    struct VarPriority {
        VarPriority(const Occurrences& occurrences, const LinearSet& dead)
            : occurrences(occurrences), dead(dead) {}
        bool operator()(int a, int b) const;
        int getsize(const std::vector<LinearTerm*>& v) const;
        const Occurrences& occurrences;
        const LinearSet& dead;
    };
    // Heap order of equalities: fewer variables first, then the id list,
    // then the constant.
    struct LinearEq_lt {
        bool operator()(const LinearTerm* a, const LinearTerm* b) const;
    };
    // Ascending order of the final constraints.
    struct LinearTerm_lt {
        bool operator()(const LinearTerm* a, const LinearTerm* b) const;
    };

    FMElim(TermManager* mgr, Logger* logger, const Term* formula,
           const std::vector<const Term*>& to_elim, bool keep_disequalities, bool split_equalities);
    FMElim(const FMElim&) = delete;
    FMElim& operator=(const FMElim&) = delete;
    ~FMElim() override;

    void operator()(const std::vector<TheoryLit>& model, std::vector<TheoryLit>& out) override;
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }
    std::int64_t get_last_pivot_count() const { return pivots_; }

    // Constraint operations.
    LinearTerm* get_linear(int c);
    void delete_linear(LinearTerm* t);
    QNumber get_coeff(int v, const LinearTerm* t) const;
    const Term* get_term(const LinearTerm* t, bool unused);
    LinearTerm* elim_var(int v, const LinearTerm* t1, const LinearTerm* t2);
    bool get_eq_subst(std::vector<LinearTerm*>& eqs, SubstMap& subst);
    LinearTerm* substitute(LinearTerm* t, const SubstMap& subst);
    void eq_substitute_var(LinearTerm& t, int v, const LinearTerm& def) const;
    bool should_keep_eq_subst(const SubstMap& subst, SubstMap::const_iterator entry,
                              TheoryLit& out);
    void uf_init() { uf_parent_.clear(); }
    int uf_find(int a);
    void uf_union(int a, int b);

    la::LinearTermMapper& get_mapper() { return mapper_; }
    bool is_elim_id(int v) const { return elim_ids_.find(v) != elim_ids_.end(); }

private:
    std::vector<bool> minimize_model(const std::vector<TheoryLit>& model);
    bool all_vars_to_eliminate(TheoryLit l) const;
    bool has_vars_to_eliminate(TheoryLit l);
    void check_early_termination() const;
    Logger& log(int level);
    // Rewrites t by every entry of subst except the one of skip (0: none).
    void rewrite_with(LinearTerm& t, const SubstMap& subst, int skip) const;
    // Tells t (its op possibly replaced) under a fresh constraint id.
    int tell_fresh(LinearTerm& t);

    TermManager* mgr_;
    Logger* logger_;
    const std::vector<const Term*>& to_elim_;
    la::LinearTermMapper mapper_;
    hsh::HashSet<int> elim_ids_;
    Occurrences occurrences_;
    LinearSet owned_terms_;
    hsh::HashMap<int, LinearTerm*> linear_cache_;
    hsh::HashMap<LinearTerm*, int> linear_ids_;
    hsh::HashSet<const Term*> elim_terms_;
    std::unique_ptr<Environment> env_;
    bool keep_disequalities_;
    bool split_equalities_;
    const TerminationTest* termination_test_;
    la::Solver* solver_;
    std::int64_t pivots_;
    hsh::HashMap<int, int> uf_parent_;
    hsh::HashSet<int> kept_seen_;
    la::ConstraintMapper* constraint_mapper_;
};

} // namespace existelim
} // namespace zent

#endif
