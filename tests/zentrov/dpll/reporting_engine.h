// A small external SAT engine of the tests' own: DPLL with chronological
// backtracking and propagation by scanning every clause. It reports every
// level, backtrack and assignment to the solver, asks for the theory checks
// after each propagation and at each model, turns every literal the theories
// force into its reason clause, and records every call it receives.
#ifndef TESTS_ZENTROV_DPLL_REPORTING_ENGINE_H
#define TESTS_ZENTROV_DPLL_REPORTING_ENGINE_H

#include "zentrov/dpll/externaldpllinterface.h"

#include <functional>
#include <string>
#include <vector>

namespace dplltesting {

class ReportingEngine : public zent::dpll::ExternalDpllInterface {
public:
    // Every call, e.g. "add_clause 2 -1 0 in callback", "solve 3 0",
    // "set_frozen 4 0", "fiver_reset".
    std::vector<std::string> calls;
    // Runs at the start of every add_clause, e.g. to throw.
    std::function<void()> on_add_clause;

    bool add_clause(std::vector<int>& clause, bool flag, bool in_callback) override;
    bool solve(std::vector<int>& assumptions, std::vector<int>& failed) override;
    int model_value(int var) override;
    void set_decision_var(int var, bool decision) override;
    void set_frozen(int var, bool frozen) override;
    int new_var(bool polarity, bool decision) override;
    void enqueue_assignment(int lit) override;
    void remove_clauses_containing(int var) override;
    void reset_interface() override;
    void fiver_reset() override;
    void set_callback_sink(zent::dpll::DpllCallbackEvents* events) override;

    zent::dpll::DpllCallbackEvents* events() const { return events_; }
    // Whether the solver's mirror is what this engine holds: the same
    // literals at the same levels.
    int level() const { return static_cast<int>(trail_lim_.size()); }
    const std::vector<int>& trail() const { return trail_; }
    int level_of(int var) const;

private:
    struct Decision {
        int lit;
        bool flipped;
    };
    int val(int lit) const;
    void assign(int lit);
    void new_level();
    void backtrack(int level);
    void add(const std::vector<int>& ints);
    // False on a conflict.
    bool propagate();
    // Flips the newest decision not flipped yet; false when none is left
    // above the assumptions.
    bool resolve_conflict(std::size_t assumption_levels);

    zent::dpll::DpllCallbackEvents* events_ = nullptr;
    std::vector<std::vector<int>> clauses_;
    // Per variable (1-based): 1, -1 or 0.
    std::vector<int> values_{0};
    std::vector<int> trail_;
    std::vector<std::size_t> trail_lim_;
    std::vector<Decision> decisions_;
    std::vector<int> forced_;
};

} // namespace dplltesting

#endif
