// The free-input eliminator: replaces subterms whose inputs can be chosen
// freely by fresh proxies, and restores their defining constraints when a
// later assertion session mentions those inputs again.
#ifndef ZENTROV_PREPROCESS_FREECODER_H
#define ZENTROV_PREPROCESS_FREECODER_H

#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace zent {

class TermManager;

class FreeCoder {
public:
    // Whether a term whose arguments are free is itself free. Declaration
    // mode (true) asks is_free_in_this_session of the arguments,
    // restoration mode (false) child_still_frees_parent_in_current_session.
    class test_fun {
    public:
        virtual ~test_fun() = default;
        virtual bool operator()(const Term* t, bool declaring) = 0;
    };

    // kind 0: a term declared replaceable (term: its proxy); 1: a constraint
    // restored; 2: a session constant that appeared; 3: a backtrack point.
    struct UndoStep {
        std::int32_t kind;
        const Term* term;
    };

    // The proxy stands in the formula for the term it replaced; active until
    // the proxy's constraint is restored.
    class FreeCodeRewriteStep : public RewriteStep {
    public:
        FreeCodeRewriteStep(FreeCoder* owner, const Term* proxy) : owner_(owner), proxy_(proxy) {}
        void undo() override {}
        const Term* src() const override { return proxy_; }
        const Term* dst() const override { return owner_->proxied_term(proxy_); }
        RewriteStep* new_copy() const override { return new FreeCodeRewriteStep(owner_, proxy_); }
        void destroy() override { delete this; }
        bool is_adhoc() const override { return true; }
        bool is_active() const override {
            return !owner_->has_its_unconstraint_part_restored(proxy_);
        }

    private:
        FreeCoder* owner_;
        const Term* proxy_;
    };

    // With model_generation, terms whose values no calculator can rebuild
    // (array reads and writes) are never replaced.
    FreeCoder(TermManager* mgr, RewriteStack* rewrite_stack, bool model_generation = false);
    FreeCoder(const FreeCoder&) = delete;
    FreeCoder& operator=(const FreeCoder&) = delete;
    virtual ~FreeCoder();

    void set_logger(Logger* logger);

    void open_session();
    // The formula with its free subterms replaced by proxies.
    const Term* operator()(const Term* t);
    // out: the conjunction of the constraints restored in this session.
    void close_session(const Term*& out);
    void push_backtrack_point();
    void pop_backtrack_point();
    // What a session mentioning the constants of t would restore, restored
    // now: the conjunction of the constraints (true when there are none).
    // The constants count as appeared from then on.
    const Term* restore_constraints_of(const Term* t);

    // A live proxy, or a constant found free whose constraints are not
    // restored.
    virtual bool is_proxy_for_unconstrained_term(const Term* t) const;

    // ---- Questions of the tests ---------------------------------------------
    bool is_free_in_this_session(const Term* t);
    bool child_still_frees_parent_in_current_session(const Term* child, const Term* parent) const;
    bool builds_models() const { return model_generation_; }
    TermManager* get_term_manager() const { return mgr_; }

    // The term a live proxy stands for; null for anything else.
    const Term* proxied_term(const Term* proxy) const;
    bool has_its_unconstraint_part_restored(const Term* t) const {
        return restored_.find(t) != restored_.end();
    }
    bool is_replaceable(const Term* t) const;

private:
    using TermSet = hsh::HashSet<const Term*>;
    using TermMap = hsh::HashMap<const Term*, const Term*>;
    using ParentList = hsh::HashMap<const Term*, bool>;

    struct ParentFinder {
        VisitAnswer visit(const Term* t, bool previsit);
        TermManager* mgr;
        hsh::HashMap<const Term*, ParentList>* parents;
        std::uint64_t visits;
    };

    struct VariableFinder {
        VisitAnswer visit(const Term* t, bool previsit);
        TermManager* mgr;
        std::vector<const Term*>* found;
    };

    bool has_not_previously_appeared(const Term* t) const {
        return appeared_.find(t) == appeared_.end();
    }
    bool is_in_queue(const Term* t) const { return queued_.find(t) != queued_.end(); }
    void enqueue(const Term* t);
    const Term* dequeu();
    bool has_lt_two_parents_in_this_session(const Term* t, const Term*& parent);
    bool is_still_a_child_of_term_in_this_session(const Term* c, const Term* p);
    void remove_from_parent_list_for_this_session(const Term* c, const Term* p);
    bool can_be_declared_replaceable(const Term* t);
    const Term* return_proxy_for_unconstrained_term(const Term* t);
    void declare_replaceable(const Term* t);
    const Term* evaluate_according_to_replacabe_terms(const Term* root);
    const Term* replace_replaceable_terms(const Term* root);
    void restore_unconstraint_formula_for_proxy(const Term* x, const Term*& acc);
    const Term* calculate_constraints_that_must_be_restored();
    bool is_constant(const Term* t) const;
    Logger& log(int level);

    TermManager* mgr_;
    bool owns_logger_;
    Logger* logger_;
    RewriteStack* rewrite_stack_;
    std::vector<test_fun*> tests_;
    std::deque<UndoStep> undo_;
    TermSet appeared_;
    TermSet restored_;
    TermSet replaceable_;
    TermMap freed_parent_;
    TermMap proxy_map_;
    // The term each live proxy was declared for, as it stood when declared.
    TermMap declared_of_;
    TermSet session_consts_;
    const Term* restore_acc_;
    std::deque<const Term*> queue_;
    TermSet queued_;
    hsh::HashMap<const Term*, ParentList> parents_;
    std::vector<const Term*> args_;
    TermMap declared_in_call_;
    hsh::HashMap<const Term*, std::vector<const Term*>> free_children_;
    std::vector<const Term*> new_proxies_;
    std::uint64_t call_count_;
    bool model_generation_;
};

} // namespace zent

#endif
