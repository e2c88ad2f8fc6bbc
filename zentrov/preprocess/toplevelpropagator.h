// Top-level propagation: facts of an asserted conjunction that force the
// value of a constant become substitutions applied to the whole formula.
#ifndef ZENTROV_PREPROCESS_TOPLEVELPROPAGATOR_H
#define ZENTROV_PREPROCESS_TOPLEVELPROPAGATOR_H

#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/preprocess/toplevelfacts.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zent {

class TermManager;
class TerminationTest;

class ToplevelPropagator {
public:
    using TermMap = hsh::HashMap<const Term*, const Term*>;
    using TermSet = hsh::HashSet<const Term*>;
    using DepMap = hsh::HashMap<const Term*, TermSet>;

    struct TagHash {
        std::size_t operator()(SymbolTag::tag t) const { return t; }
    };

    // A finder recognises one shape of fact. On success it writes the term
    // to substitute and its value and answers true.
    class subst_check_fun {
    public:
        virtual ~subst_check_fun() = default;
        virtual bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                const Term*& var, const Term*& value);
        // The keep flag asks that the substitution also stay as an equality.
        virtual bool operator()(ToplevelPropagator* prop, TermManager* mgr, const Term* fact,
                                const Term*& var, const Term*& value, bool& keep);
        // Expensive finders run only in the first iteration of a call.
        virtual bool is_expensive() const { return false; }
        virtual std::string get_signature() { return "v"; }
    };

    // A term and its value, the keep flag in the value pointer's low bit.
    class TermPair {
    public:
        TermPair(const Term* term, const Term* value, bool keep)
            : term_(term), value_(reinterpret_cast<std::uintptr_t>(value) | (keep ? 1u : 0u)) {}
        const Term* term() const { return term_; }
        const Term* value() const {
            return reinterpret_cast<const Term*>(value_ & ~std::uintptr_t(1));
        }
        bool keep() const { return (value_ & 1u) != 0; }
        void set_value(const Term* v) {
            value_ = reinterpret_cast<std::uintptr_t>(v) | (value_ & 1u);
        }

    private:
        const Term* term_;
        std::uintptr_t value_;
    };

    // Orders candidates by the topological number of their terms.
    struct TopoSort_lt {
        explicit TopoSort_lt(const hsh::HashMap<const Term*, int>& order) : order(order) {}
        bool operator()(const TermPair& a, const TermPair& b) const {
            return number(a.term()) < number(b.term());
        }
        int number(const Term* t) const {
            auto found = order.find(t);
            return found == order.end() ? 0 : found->second;
        }
        const hsh::HashMap<const Term*, int>& order;
    };

    struct OccursCallback {
        VisitAnswer visit(const Term* u, bool previsit);

        ToplevelPropagator* owner;
        const Term* target;
        hsh::HashMap<const Term*, std::pair<std::size_t, std::size_t>>* leaf_ranges;
        bool strict;
        bool found;
        bool target_is_leaf;
    };

    using ConstPredicate = bool (ToplevelPropagator::*)(const Term*) const;

    // Collects the visited terms that are in the filter set or, without one,
    // that the predicate accepts.
    struct SeenVarsCallback {
        VisitAnswer visit(const Term* u, bool previsit);

        ToplevelPropagator* owner;
        ConstPredicate pred;
        TermSet* out;
        const TermSet* filter;
    };

    // rewrite_stack may be null: then no steps are recorded and no
    // substitution is ever forgotten.
    ToplevelPropagator(TermManager* mgr, RewriteStack* rewrite_stack, bool model_generation);
    ToplevelPropagator(const ToplevelPropagator&) = delete;
    ToplevelPropagator& operator=(const ToplevelPropagator&) = delete;
    virtual ~ToplevelPropagator();

    void set_logger(Logger* logger);
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }
    // Takes ownership; register each finder object once.
    void register_substitution(SymbolTag::tag tag, subst_check_fun* finder);

    // The formula with every substitution applied and the equalities that
    // must stay conjoined; a limit of 0 or less runs to a fixpoint.
    const Term* operator()(const Term* formula, int limit);

    // The value of a substituted term closed under every substitution, or
    // null.
    const Term* get_substitution(const Term* t);
    bool is_substituted(const Term* t) const { return subst_map_.find(t) != subst_map_.end(); }
    // The value as chosen; null when t is not substituted.
    const Term* get_subst_value(const Term* t) const;
    void undo_subst(const Term* t) { subst_map_.erase(t); }

    void set_protected(const Term* t) { protected_.insert(t); }
    bool is_protected(const Term* t) const { return protected_.find(t) != protected_.end(); }
    bool is_forbidden(const Term* t) const { return forbidden_.find(t) != forbidden_.end(); }
    void notify_introduced_var(const Term* t) { current_consts_.insert(t); }
    // The constants of a term the engine holds beside the propagated
    // formulas (an assumption): a later substitution of one of them is
    // restated, at every depth.
    void hold_constants(const Term* t);

    // Whether x occurs in t. Always false while a candidate search runs. In
    // strict mode a forbidden, unprotected subterm counts as an occurrence.
    bool occurs(const Term* x, const Term* t, bool strict);
    bool as_constant(const Term* t) const;

    void push_backtrack_point() { seen_trail_.push_back(nullptr); }
    void pop_backtrack_point();

    // ---- Steps of the propagation, also used by the finders -----------------
    bool is_substitution(const Term* fact, const Term*& var, const Term*& value, bool& keep);
    // Whether some subterm of t has an array type.
    bool mentions_array(const Term* t) const;
    void find_candidate_substitutions(const Term* formula, std::vector<TermPair>& candidates,
                                      DepMap& deps);
    void compute_subst_dependencies(const Term* x, const Term* v, const TermSet& candidates,
                                    DepMap& deps);
    void prepare_substitution_map(std::vector<TermPair>& candidates, DepMap& deps, TermMap& out);
    // One bottom-up pass over t with the rewrite cache, which it keeps.
    const Term* perform_substitutions(const Term* t, const TermMap& map);
    const Term* perform_substitutions_fixpoint(const Term* t, const TermMap& map);
    // t rewritten with the substitutions of the current iteration.
    const Term* rewrite_with_working_map(const Term* t) {
        return perform_substitutions(t, working_map_);
    }
    void find_consts(const Term* t, TermSet& out);
    Logger& log(int level);

private:
    using FactId = ToplevelFacts::Id;

    // What the finders answered for a leaf's fact.
    struct FactOutcome {
        const Term* var = nullptr;
        const Term* value = nullptr;
        bool found = false;
        bool keep = false;
        // Found by an expensive finder: asked again once they are off.
        bool expensive = false;
    };

    void poll() const;
    bool find_substitution(const Term* fact, const Term*& var, const Term*& value, bool& keep,
                           bool& expensive);
    void begin_search();
    void offer_candidate(const Term* x, const Term* v, bool keep,
                         std::vector<TermPair>& candidates);
    // The candidate search over the facts of the formula: the leaves in stale
    // are asked again, found holds the leaves whose fact gave a candidate.
    void find_fact_candidates(std::vector<FactId>& stale, std::vector<FactId>& found,
                              std::vector<TermPair>& candidates, DepMap& deps);
    // Rewrites with the working map the facts that mention its terms (every
    // fact in the first iteration); the leaves whose fact changed go to
    // changed.
    void rewrite_facts(bool first, std::vector<FactId>& changed);

    TermManager* mgr_;
    RewriteStack* rewrite_stack_;
    bool model_generation_;
    Logger* logger_;
    bool owns_logger_;
    const TerminationTest* termination_test_;
    TermMap working_map_;
    TermMap subst_map_;
    TermMap rewrite_cache_;
    TermSet forbidden_;
    std::vector<std::pair<const Term*, const Term*>> keep_list_;
    TermSet protected_;
    TermSet seen_consts_;
    TermSet held_consts_;
    std::vector<const Term*> seen_trail_;
    TermSet current_consts_;
    hsh::HashMap<SymbolTag::tag, std::vector<subst_check_fun*>, TagHash> finders_;
    bool expensive_allowed_;
    OccursCallback occurs_callback_;
    TermVisitor<OccursCallback> occurs_visitor_;
    hsh::HashMap<const Term*, std::pair<std::size_t, std::size_t>> leaf_ranges_;
    SeenVarsCallback seen_callback_;
    TermVisitor<SeenVarsCallback> seen_visitor_;
    bool in_search_;
    TermSet visited_;
    TermSet candidate_set_;
    std::vector<const Term*> work_stack_;
    hsh::HashMap<const Term*, int> order_;
    ToplevelFacts facts_;
    std::vector<FactOutcome> outcomes_;
    // Scratch of perform_substitutions.
    std::vector<const Term*> rewrite_stack_terms_;
    std::vector<const Term*> args_;
};

// The substitution of one constant; active while the propagator still holds
// it (an interrupted iteration or an overwritten entry may have lost it).
class ToplevelpropRewriteStep : public RewriteStep {
public:
    ToplevelpropRewriteStep(ToplevelPropagator* owner, const Term* term)
        : owner_(owner), term_(term) {}
    void undo() override { owner_->undo_subst(term_); }
    const Term* src() const override { return term_; }
    const Term* dst() const override { return owner_->get_subst_value(term_); }
    RewriteStep* new_copy() const override { return new ToplevelpropRewriteStep(owner_, term_); }
    void destroy() override { delete this; }
    bool is_adhoc() const override { return false; }
    bool is_active() const override { return owner_->is_substituted(term_); }

private:
    ToplevelPropagator* owner_;
    const Term* term_;
};

} // namespace zent

#endif
