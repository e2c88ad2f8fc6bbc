// Existential elimination: a quantifier-free formula equivalent to
// exists V. phi over Booleans and linear arithmetic, without the variables V.
#ifndef ZENTROV_EXISTELIM_EXISTELIM_H
#define ZENTROV_EXISTELIM_EXISTELIM_H

#include "zentrov/dpll/allsatmodelfoundhook.h"
#include "zentrov/existelim/boolsimplifier.h"
#include "zentrov/existelim/projection.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <deque>
#include <vector>

namespace zent {

class PolarityChecker;

namespace existelim {

enum ExistElimAlgorithm : int {
    // All-SMT enumeration, each model projected by Fourier-Motzkin.
    EXIST_ELIM_ALLSMT_FM = 0,
    // Model-driven virtual term substitution.
    EXIST_ELIM_VTS = 1,
};

struct ExistElimOptions {
    bool toplevel_propagation;
    bool boolean_simplifications;
    bool remove_redundant_constraints;
    bool allsat_minimize_model;
    int max_models; // 0 or less: no limit
    bool fm_split_equalities;
};

// Raises zent::Exception; the result is a term of mgr.
const Term* exist_elim(TermManager* mgr, Logger* logger, const Term* formula,
                       const std::vector<const Term*>& to_elim, ExistElimAlgorithm algorithm,
                       ExistElimOptions options);

// Projects every model found, ORs the projections and hands each back as a
// blocking clause.
class ExistElimCallback : public AllSatModelFoundHook {
public:
    // simplifier may be null.
    ExistElimCallback(TermManager* mgr, Logger* logger, Projection& projection,
                      BoolSimplifier* simplifier, int max_models);

    bool operator()(const std::vector<TheoryLit>& model) const override;
    bool has_new_clauses() const override { return !clauses_.empty(); }
    void get_new_clause(std::vector<TheoryLit>& clause) const override;

    const Term* get_result() const { return result_; }
    int get_count() const { return count_; }
    // Debug output: the model and its projection in "proj_model_<n>.txt".
    void dump_proj(const std::vector<TheoryLit>& model, const Term* proj) const;

private:
    TermManager* mgr_;
    Logger* logger_;
    mutable const Term* result_;
    Projection& projection_;
    BoolSimplifier* simplifier_;
    int max_models_;
    mutable int count_;
    mutable std::deque<std::vector<TheoryLit>> clauses_;
};

// Collects the lemmas (a = b) or not(b <= a) or not(a <= b) of the
// arithmetic equalities of a formula.
class EqSplitter {
public:
    // polarity may be null.
    EqSplitter(TermManager* mgr, PolarityChecker* polarity) : mgr_(mgr), polarity_(polarity) {}
    VisitAnswer visit(const Term* t, bool previsit);
    bool occurs_negatively(const Term* t) const;
    const std::vector<const Term*>& get_result() const { return lemmas_; }

private:
    TermManager* mgr_;
    PolarityChecker* polarity_;
    std::vector<const Term*> lemmas_;
};

// Inserts every user constant of a formula into a set.
class VarsCollector {
public:
    VarsCollector(TermManager* mgr, hsh::HashSet<const Term*>& out) : mgr_(mgr), out_(out) {}
    VisitAnswer visit(const Term* t, bool previsit);

private:
    TermManager* mgr_;
    hsh::HashSet<const Term*>& out_;
};

} // namespace existelim
} // namespace zent

#endif
