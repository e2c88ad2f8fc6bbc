/*
 * Runs a MiniSat solver behind the external engine interface, translating between signed numbers
 * and MiniSat literals. Number n stands for MiniSat variable n - 1, a minus sign negates it, and 0
 * ends a list. Clauses and assumptions go in through to_lits, which makes missing variables, and
 * the assumptions behind a failed solve come back through to_int.
 */
#include "tests/zentrov/dpll/minisat_engine.h"

#include "minisat/core/Solver.h"
#include "zentrov/utils/exception.h"

#include <cstdlib>

namespace dplltesting {

namespace {

// MiniSat's truth constants are macros over an unqualified lbool.
using Minisat::lbool;

class MinisatEngine : public zent::dpll::ExternalDpllInterface {
public:
    bool add_clause(std::vector<int>& clause, bool, bool) override {
        Minisat::vec<Minisat::Lit> lits;
        to_lits(clause, lits);
        // The result is not passed on: a clause that makes the set unsatisfiable still returns
        // true here, and the next solve fails.
        solver_.addClause(lits);
        return true;
    }

    bool solve(std::vector<int>& assumptions, std::vector<int>& failed) override {
        Minisat::vec<Minisat::Lit> lits;
        to_lits(assumptions, lits);
        const bool sat = solver_.solve(lits);
        if (!sat) {
            failed.clear();
            for (int i = 0; i < solver_.conflict.size(); ++i) {
                // MiniSat's final conflict holds the assumptions negated, so each is negated back.
                // If the clauses fail without any assumption, the list is just the closing 0.
                failed.push_back(to_int(~solver_.conflict[i]));
            }
            failed.push_back(0);
        }
        return sat;
    }

    int model_value(int var) override {
        const Minisat::Var v = var - 1;
        // A variable beyond the stored model, for example one made after the solve, has no value
        // and gives 0.
        if (v >= solver_.model.size()) {
            return 0;
        }
        const Minisat::lbool value = solver_.modelValue(v);
        return value == l_True ? 1 : value == l_False ? -1 : 0;
    }

    void set_decision_var(int var, bool decision) override {
        solver_.setDecisionVar(var - 1, decision);
    }

    // The core solver eliminates nothing.
    void set_frozen(int, bool) override {}

    int new_var(bool, bool decision) override { return solver_.newVar(l_Undef, decision) + 1; }

    void enqueue_assignment(int) override {
        throw zent::Exception("this engine takes no theory implications");
    }

    // Only labels of backtrack points are removed, and their clauses hold
    // them negated: fixing the label false switches them off for good.
    void remove_clauses_containing(int var) override {
        solver_.addClause(Minisat::mkLit(var - 1, true));
    }

    void reset_interface() override {}

    void set_callback_sink(zent::dpll::DpllCallbackEvents* events) override { events_ = events; }

private:
    void to_lits(const std::vector<int>& ints, Minisat::vec<Minisat::Lit>& lits) {
        for (int d : ints) {
            if (d == 0) {
                break;
            }
            const Minisat::Var v = std::abs(d) - 1;
            // Gaps are filled too: number 5 in an empty solver makes variables 0 to 4.
            while (v >= solver_.nVars()) {
                solver_.newVar();
            }
            lits.push(Minisat::mkLit(v, d < 0));
        }
    }
    static int to_int(Minisat::Lit p) {
        return Minisat::sign(p) ? -(Minisat::var(p) + 1) : Minisat::var(p) + 1;
    }

    Minisat::Solver solver_;
    zent::dpll::DpllCallbackEvents* events_ = nullptr;
};

} // namespace

std::unique_ptr<zent::dpll::ExternalDpllInterface> make_minisat_engine() {
    return std::unique_ptr<zent::dpll::ExternalDpllInterface>(new MinisatEngine);
}

} // namespace dplltesting
