// The search engine handed over to an external SAT engine: clauses,
// decisions, propagation and the model live there, while this class keeps
// the engine's assignment bookkeeping in step with it, so that the theory
// layer works as with the engine's own search. The external engine reports
// back through DpllCallbackEvents.
#ifndef ZENTROV_DPLL_EXTERNALDPLLENGINEHOOK_H
#define ZENTROV_DPLL_EXTERNALDPLLENGINEHOOK_H

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/externaldpllinterface.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zent {

namespace dpll {
class DpllCallbackEvents;
}

class ExternalDpllEngineHook : public DpllSolver {
    friend class dpll::DpllCallbackEvents;

public:
    // The order of a clause handed to the external engine: unassigned, then
    // false, then true literals; within one value the later assignment
    // first, then the smaller literal.
    class ClauseLitLess {
    public:
        explicit ClauseLitLess(const DpllSolver* solver) : solver_(solver) {}
        bool operator()(Lit a, Lit b) const;

    private:
        const DpllSolver* solver_;
    };

    ExternalDpllEngineHook(Configuration::Dpll* config, TermManager* tm);
    ~ExternalDpllEngineHook() override;

    bool make_proxy(const Term* t, int& var) override;
    // The clause goes to the external engine; no clause object is made.
    Clause* add_clause_inplace(std::vector<Lit>& lits, bool theory, bool tell_ghost) override;
    bool solve() override;
    int push_backtrack_point() override;
    // Variables stay: the external engine keeps them.
    int pop_backtrack_point() override;
    void build_model() override;
    void set_frozen(int var, bool frozen) override;
    int new_var() override;
    int pop_var() override;
    bool enqueue_theory_implications() override;
    lbool add_theory_lemmas() override;
    void cancel_until(unsigned level) override;
    bool solve(const std::vector<Lit>& assumptions) override;
    void remove_clauses_containing(int var) override;

    // Not owned; told where the callbacks go.
    void set_dpll_engine_interface(dpll::ExternalDpllInterface* engine);
    dpll::DpllCallbackEvents* get_callback_events() const { return events_.get(); }

    // A backtrack the external engine reports: at once outside a callback,
    // inside one deferred to its end, to the lowest level reported.
    void call_back_safe_cancel_until(std::size_t level);
    void set_incallback();
    // Leaves callback mode, carrying out a deferred backtrack and then the
    // assignments reported after it.
    void unset_incallback();
    bool in_callback() const { return in_callback_; }
    // -1 when no backtrack is deferred.
    int pending_backtrack_level() const { return pending_level_; }
    // Failed assumptions of the last unsatisfiable solve, as the external
    // engine gave them.
    const std::vector<int>& get_failed_assumptions() const { return failed_; }

private:
    dpll::ExternalDpllInterface& engine() const;
    // Assigns p in the mirror at the current level, without reason.
    void mirror_assign(Lit p);
    bool solve_with(const std::vector<Lit>& assumptions);

    std::vector<Lit> pending_assignments_;
    int pending_level_;
    dpll::ExternalDpllInterface* engine_;
    std::unique_ptr<dpll::DpllCallbackEvents> events_;
    std::vector<int> failed_;
    std::vector<bool> frozen_;
    bool in_callback_;
    bool new_var_in_callback_;
};

} // namespace zent

#endif
