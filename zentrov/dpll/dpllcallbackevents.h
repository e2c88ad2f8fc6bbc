// The way back from an external SAT engine into the solver: the engine
// reports its levels, backtracks and assignments, asks for the reasons of
// literals the theories forced, and asks for the theory checks after each
// propagation and at each complete model. Literals are DIMACS integers.
#ifndef ZENTROV_DPLL_DPLLCALLBACKEVENTS_H
#define ZENTROV_DPLL_DPLLCALLBACKEVENTS_H

#include <vector>

namespace zent {

class ExternalDpllEngineHook;

namespace dpll {

class DpllCallbackEvents {
public:
    // Answers of the two checks.
    static constexpr int THEORY_CONFLICT = 0; // the output holds the clause, 0-terminated
    static constexpr int CONTINUE = 1;        // something new was handed down: propagate again
    static constexpr int CONSISTENT = 2;      // nothing new; after model_found, the model stands

    explicit DpllCallbackEvents(ExternalDpllEngineHook* hook) : hook_(hook) {}

    void inform_hook_of_new_level();
    void inform_hook_of_backtrack(int level);
    void inform_hook_of_assignment(int lit);
    // Appends the reason clause of a literal the theories forced, then 0.
    bool ask_hook_for_theory_reason(int lit, std::vector<int>& out);
    // The check after a propagation without Boolean conflict.
    int no_conflict_ater_bcp(std::vector<int>& out);
    // The check of a complete Boolean model.
    int model_found(std::vector<int>& out);

private:
    // Appends the theory conflict clause and 0 to out, and logs it.
    void take_conflict(std::vector<int>& out, bool log);

    ExternalDpllEngineHook* hook_;
};

} // namespace dpll
} // namespace zent

#endif
