// The theory solver for equality with uninterpreted functions: the e-graph
// behind the theory-solver interface, with theory combination, models and
// dynamic Ackermann lemmas.
#ifndef ZENTROV_THEORY_EUF_EUFSOLVERINTERFACE_H
#define ZENTROV_THEORY_EUF_EUFSOLVERINTERFACE_H

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/theory/euf/dynack.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/theory/euf/interpolator.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace zent {

class EufSolverInterface;

// An equality deduced by the e-graph, explained by it on demand.
class EufEq : public TheoryEq {
public:
    EufEq(const Term* a, const Term* b, EufSolverInterface* solver)
        : TheoryEq(a, b), solver_(solver) {}
    ~EufEq() override;

    // False, with out untouched, when the two terms are no longer equal.
    bool explain(std::vector<TheoryLit>& out, dpll::proof::TheoryProof** proof) override;
    TheoryEq* new_copy() const override;
    void destroy() override;

private:
    EufSolverInterface* solver_;
};

// Hands the e-graph's deduced equalities to the theory manager's propagator.
class EufEqPropagator : public euf::EqPropagator {
public:
    EufEqPropagator(EufSolverInterface* solver, TheoryEqPropagator* propagator)
        : solver_(solver), propagator_(propagator) {}
    ~EufEqPropagator() override;

    bool propagate(const Term* a, const Term* b, std::uint64_t level) override;

private:
    EufSolverInterface* solver_;
    TheoryEqPropagator* propagator_;
};

class EufSolverInterface : public TheorySolver {
public:
    EufSolverInterface(Configuration::Theory::Euf* config, TermManager* term_manager);
    ~EufSolverInterface() override;

    const char* get_name() const override { return "euf"; }
    bool is_euf_extension() const override { return true; }
    void set_logger(Logger* logger) override;
    void set_eq_propagator(TheoryEqPropagator* propagator) override;
    std::pair<bool, bool> tell_atom(const Term* atom) override;
    void retract_atom(const Term* atom) override;
    void new_decision_level() override;
    void cancel_until(int level) override;
    void push_backtrack_point() override;
    void pop_backtrack_point() override;
    bool assume(TheoryLit lit) override;
    bool assume(TheoryEq* eq) override;
    bool check(bool approximate) override;
    void get_conflict(std::vector<TheoryLit>& out) override;
    proof::Proof* get_conflict_proof() override;
    TheoryLit get_next_implied() override;
    bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) override;
    proof::Proof* get_implied_proof(TheoryLit lit) override;
    bool has_lemmas() override { return dyn_ack_.has_lemmas(); }
    LemmaResult get_lemma(std::vector<TheoryLit>& out) override;
    proof::Proof* get_lemma_proof(void* handle) override;
    void retract_lemma(void* handle) override;
    using TheorySolver::build_model;
    const Term* get_model_value(const Term* t) override;
    void build_abstract_model() override {}
    bool equal_in_model(const Term* a, const Term* b) override;
    bool is_alien(const Term* t) override;
    Stats get_stats() const override;
    // The proofs are equality proofs; the interpolator is made on first use.
    const Term* get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                       proof::Proof* p) override;
    std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* classifier,
                                                              proof::Proof* p,
                                                              itp::EqItpMap& map) override;
    ExternalProof* get_external_proof(ProofManager* manager, proof::Proof* p) override;

    // An uninterpreted predicate or Boolean constant, or an equality with an
    // application of an uninterpreted function on a side.
    bool owns_atom(const Term* atom) const;
    // The deduction of another theory behind an interface equality; null
    // when there is none.
    TheoryEq* get_teq(TheoryLit lit) const;
    euf::Solver* get_solver() const { return egraph_.get(); }
    // The model, with the value of a class taken from the given terms (terms
    // shared with other theories) where it has one.
    virtual void build_model(const hsh::HashSet<const Term*>& interface_terms);
    // The members of the class whose model value is the term, when no
    // interface term gave the class its value; null otherwise.
    virtual const std::vector<const Term*>* get_model_congruence_class(const Term* value);

    // Dynamic Ackermann expansion.
    void add_dyn_ack_tag(SymbolTag::tag tag);
    // In the order added.
    const std::vector<SymbolTag::tag>& get_dyn_ack_tags() const { return dyn_ack_tags_; }
    std::uint64_t new_dyn_ack_id() { return dyn_ack_.new_dyn_ack_id(); }
    void enqueue_dyn_ack_lemmas() { dyn_ack_.enqueue_dyn_ack_lemmas(*egraph_); }
    std::uint64_t make_dyn_ack_lemma(const EufDynAck::TermPair& pair, std::vector<TheoryLit>& out) {
        return dyn_ack_.make_dyn_ack_lemma(pair, out);
    }
    // Transitivity lemmas: on by the settings, off when interpolating.
    bool transitivity_lemmas_enabled() const;

protected:
    friend class EufEq;

    // A literal asserted into the e-graph: the undo-stack sizes around its
    // assertion and the checkpoint count at the time.
    struct Pushed {
        TheoryLit lit;
        std::uint64_t size_before;
        std::uint64_t size_after;
        std::uint64_t checkpoints;
    };

    Logger& log(int level) { return TheorySolver::log(level, "EUF"); }
    void push_literal(TheoryLit lit);
    void forget_polarity(TheoryLit lit);
    // The literal of a premise atom, negated when the atom was asserted
    // false.
    TheoryLit premise_literal(const Term* atom) const;
    // Keeps the record of asserted literals in step with the e-graph.
    void drop_pushed_above(std::uint64_t checkpoints);
    // After an explanation rewound the e-graph to the state in which an atom
    // was derived: rebuilds the state of the asserted literals up to the
    // given number of checkpoints.
    void restore(std::uint64_t max_checkpoints);
    void restore() { restore(UINT64_MAX); }
    // The e-graph's premises as literals, with the deductions of other
    // theories replaced by their explanations.
    void translate(bool negated_first, std::vector<TheoryLit>& out);
    void set_last_proof(euf::EqProof* p);
    // Terms of a sort that no other enabled theory interprets.
    bool uninterpreted_sort(const Term* t) const;
    // Counts the transitivity steps of the conflict just explained.
    void count_transitivity();
    euf::Interpolator& interpolator();

    Configuration::Theory::Euf* config_;
    std::unique_ptr<euf::Solver> egraph_;
    // The theory manager's propagator, and the e-graph's adapter to it.
    TheoryEqPropagator* propagator_;
    std::unique_ptr<EufEqPropagator> eq_propagator_;
    std::uint32_t decision_levels_;
    std::uint32_t backtrack_points_;
    std::vector<const Term*> premises_;
    euf::EqProof* last_proof_;
    hsh::HashMap<const Term*, std::uint64_t> implied_levels_;
    std::deque<TheoryLit> pending_;
    hsh::HashMap<TheoryLit, TheoryEq*> interface_eqs_;
    hsh::HashMap<const Term*, const Term*> model_values_;
    hsh::HashMap<const Term*, std::vector<const Term*>> model_classes_;
    EufDynAck dyn_ack_;
    std::vector<SymbolTag::tag> dyn_ack_tags_;

    // What the e-graph holds, in assertion order, and the polarity of each
    // asserted atom.
    std::vector<Pushed> pushed_;
    hsh::HashMap<const Term*, std::pair<bool, std::uint32_t>> polarity_;
    // Set while an explanation has left the e-graph rewound; the checkpoint
    // count it had before.
    bool rewound_;
    std::uint64_t rewound_checkpoints_;
    // The lowest undo size that explanations rewound the e-graph to: what
    // the e-graph holds above it (atoms told again by the backtrack, merges
    // of a check in the rewound state) is no pushed literal's.
    std::uint64_t rewound_size_;
    // The e-graph was inconsistent when it was rewound.
    bool conflict_rewound_;
    // Deductions found again while restoring, handed out first.
    std::deque<TheoryLit> restored_implied_;
    std::unique_ptr<euf::Interpolator> interpolator_;
};

} // namespace zent

#endif
