// The solver's own search engine behind the flat interface's external SAT
// engine structure. It searches alone, then hands each complete model to
// the solver's theory check and learns the conflicts it gets back.
#ifndef TESTS_ZENTROV_API_OWN_ENGINE_H
#define TESTS_ZENTROV_API_OWN_ENGINE_H

#include "zentrov/api/zentrov.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace flatapi_testing {

// Adapts zent::DpllSolver to a C table of function pointers. Each table entry that needs the
// engine gets back to its OwnEngine from the interface pointer, and literals are translated
// between signed 1-based integers and the solver's own 0-based form. Solving is a loop: find a
// full model, report it to the callback, then stop or learn the returned clause and search again.
// The count of known variables must stay in step with the solver, so variables are created through
// one helper.
struct OwnEngine;

// The structure handed to the solver, followed by its owner.
struct EngineShell {
    // Must stay the first member: of() casts a pointer to it straight to EngineShell.
    zent_ext_dpll_interface iface;
    OwnEngine* owner;
};

struct OwnEngine {
    // Holds this object's own address, so the engine must not move while the interface is in use.
    EngineShell shell;
    // This and the term manager are declared before `sat`, which is given their addresses, so that
    // they are destroyed after it.
    zent::Configuration config;
    zent::TermManager tm;
    std::unique_ptr<zent::DpllSolver> sat;
    // A null `repr` means no theory check: solve() then accepts the first model.
    zent_dpll_callback callback = {nullptr};
    // Backs the array returned through `conflict`; the next unsatisfiable solve overwrites it.
    std::vector<int> failed;
    int vars = 0;

    zent_ext_dpll_interface* iface() { return &shell.iface; }

    OwnEngine() {
        shell.owner = this;
        zent_ext_dpll_interface& iface = shell.iface;
        iface.new_var = new_var;
        iface.set_decision_var = set_decision_var;
        iface.set_frozen = set_frozen;
        iface.add_clause = add_clause;
        iface.solve = solve;
        iface.model_value = model_value;
        iface.enqueue_assignment = enqueue_assignment;
        iface.remove_clauses_containing = remove_clauses_containing;
        iface.reset = reset;
        iface.set_callback = set_callback;
        sat.reset(new zent::DpllSolver(&config.dpll, &tm));
    }

    static OwnEngine* of(zent_ext_dpll_interface* self) {
        return reinterpret_cast<EngineShell*>(self)->owner;
    }
    // Variable numbers shift by one because 0 ends a list: -3 becomes variable 2 with the negative
    // sign, and dimacs() turns that back into -3.
    static zent::dpll::Lit lit(int d) { return zent::dpll::make_lit(std::abs(d) - 1, d < 0); }
    static int dimacs(zent::dpll::Lit l) {
        return zent::dpll::lit_sign(l) ? -(zent::dpll::lit_var(l) + 1) : zent::dpll::lit_var(l) + 1;
    }
    // Creates the variables missing up to `var`: with 2 known, ensure(5) adds three. A known
    // number changes nothing.
    void ensure(int var) {
        while (vars < var) {
            sat->new_var();
            ++vars;
        }
    }
    void add(const int* clause) {
        std::vector<zent::dpll::Lit> lits;
        for (const int* p = clause; *p != 0; ++p) {
            ensure(std::abs(*p));
            lits.push_back(lit(*p));
        }
        sat->add_clause_inplace(lits, false, true);
    }

    static int new_var(zent_ext_dpll_interface* self, int, int) {
        OwnEngine* e = of(self);
        e->ensure(e->vars + 1);
        return e->vars;
    }
    static int set_decision_var(zent_ext_dpll_interface* self, int var, int flag) {
        of(self)->ensure(var);
        of(self)->sat->set_decision_var(var - 1, flag != 0);
        return 0;
    }
    static int set_frozen(zent_ext_dpll_interface* self, int var, int flag) {
        of(self)->ensure(var);
        of(self)->sat->set_frozen(var - 1, flag != 0);
        return 0;
    }
    static int add_clause(zent_ext_dpll_interface* self, int* clause, int, int) {
        of(self)->add(clause);
        return 0;
    }
    // Returns 1 for a model, 0 for unsatisfiable and -1 when the callback fails. The assumptions
    // must end with 0 even when there are none.
    static int solve(zent_ext_dpll_interface* self, int* assumptions, int** conflict) {
        OwnEngine* e = of(self);
        std::vector<zent::dpll::Lit> assumed;
        for (const int* p = assumptions; *p != 0; ++p) {
            e->ensure(std::abs(*p));
            assumed.push_back(lit(*p));
        }
        for (;;) {
            // Withdraws the assignments reported for the previous model before a new one is sent.
            if (e->callback.repr) {
                zent_dpll_callback_notify_backtrack(e->callback, 0);
            }
            if (!e->sat->solve(assumed)) {
                e->failed.clear();
                for (zent::dpll::Lit l : e->sat->get_conflict()) {
                    e->failed.push_back(dimacs(l));
                }
                e->failed.push_back(0);
                *conflict = e->failed.data();
                return 0;
            }
            if (!e->callback.repr) {
                return 1;
            }
            // Opens a level above 0 for the model, so that the next round's backtrack to 0 removes
            // all of it.
            zent_dpll_callback_notify_new_level(e->callback);
            for (int v = 0; v < e->vars; ++v) {
                const zent::lbool value = e->sat->get_model_value(v);
                if (!value.is_undef()) {
                    zent_dpll_callback_notify_assignment(e->callback,
                                                         value == zent::l_True ? v + 1 : -(v + 1));
                }
            }
            int status = 0;
            int* clause = nullptr;
            if (zent_dpll_callback_model_found(e->callback, &status, &clause) != 0) {
                return -1;
            }
            if (status == 1) {
                return 1;
            }
            // A status of 0 brings a clause to learn, which rules this model out of later rounds.
            if (status == 0) {
                std::vector<int> learnt;
                for (const int* p = clause; *p != 0; ++p) {
                    learnt.push_back(*p);
                }
                // The copy loop stops before the terminator, and add() reads until it meets one.
                learnt.push_back(0);
                e->add(learnt.data());
            }
        }
    }
    static int model_value(zent_ext_dpll_interface* self, int var) {
        const zent::lbool v = of(self)->sat->get_model_value(var - 1);
        // Gives 1 for true, 0 for false and 2 for unassigned.
        return v.is_undef() ? 2 : v == zent::l_True ? 1 : 0;
    }
    // The literal is ignored, so nothing enqueued here steers the search.
    static int enqueue_assignment(zent_ext_dpll_interface*, int) { return 0; }
    static int remove_clauses_containing(zent_ext_dpll_interface* self, int var) {
        of(self)->ensure(var);
        of(self)->sat->remove_clauses_containing(var - 1);
        return 0;
    }
    static int reset(zent_ext_dpll_interface* self) {
        OwnEngine* e = of(self);
        e->sat.reset(new zent::DpllSolver(&e->config.dpll, &e->tm));
        // The new solver has no variables, so the count restarts for ensure() to create them
        // again. The callback stays set.
        e->vars = 0;
        return 0;
    }
    static int set_callback(zent_ext_dpll_interface* self, zent_dpll_callback cb) {
        of(self)->callback = cb;
        return 0;
    }
};

} // namespace flatapi_testing

#endif
