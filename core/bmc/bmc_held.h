#ifndef CORE_BMC_BMC_HELD_H
#define CORE_BMC_BMC_HELD_H

// What the checking procedures hold while they solve: a solver with its CNF, and a property
// rewriter that copies its results back, each released on every way out.

#include "core/be/be.h"
#include "core/cinit/brannoc_env.h"
#include "core/fsm/be/BeFsm.h"
#include "core/prop/Prop_Rewriter.h"
#include "core/sat/SatSolver.h"

namespace bmc_detail {

template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

struct SolverHeld {
    SatSolver_ptr solver = nullptr;
    Be_Cnf_ptr cnf = nullptr;
    SolverHeld() = default;
    SolverHeld(const SolverHeld&) = delete;
    SolverHeld& operator=(const SolverHeld&) = delete;
    ~SolverHeld() {
        if (solver != nullptr) {
            SatSolver_destroy(solver);
        }
        if (cnf != nullptr) {
            Be_Cnf_Delete(cnf);
        }
    }
};

struct RewriterHeld {
    Prop_Rewriter_ptr rewriter;
    explicit RewriterHeld(Prop_Rewriter_ptr r) : rewriter(r) {}
    RewriterHeld(const RewriterHeld&) = delete;
    RewriterHeld& operator=(const RewriterHeld&) = delete;
    ~RewriterHeld() {
        Prop_Rewriter_update_original_property(rewriter);
        Prop_Rewriter_destroy(rewriter);
    }
};

enum class Solved { SATISFIABLE, UNSATISFIABLE, NO_SOLVER };

// Solves the problem (its CNF of polarity 1, converted unless held already) with a fresh solver
// of option sat_solver, kept in held for the model. Without the solver the error stream gets its
// message; a failing solver is an internal error.
Solved solve_problem(BrannocEnv_ptr env, Be_Manager_ptr mgr, be_ptr problem, SolverHeld& held);

// True for satisfiable, false for unsatisfiable; any other answer is an internal error (the
// procedure names it), so that a failing solver never passes for an answer.
bool satisfiable(BrannocEnv_ptr env, SatSolverResult answer, const char* procedure);

// The machine an LTL problem is built on: a path that ends in a deadlock is no counterexample,
// so on a model that may deadlock a machine without justice constraints is replaced by one with
// the justice constraint TRUE, which asks for a loop.
class LoopingFsm {
public:
    LoopingFsm(BrannocEnv_ptr env, BeFsm_ptr fsm);
    ~LoopingFsm();
    LoopingFsm(const LoopingFsm&) = delete;
    LoopingFsm& operator=(const LoopingFsm&) = delete;
    BeFsm_ptr get() const { return fsm_; }

private:
    NodeMgr_ptr nodes_;
    BeFsm_ptr fsm_;
    BeFsm_ptr own_ = nullptr;
    node_ptr justice_ = nullptr;
};

} // namespace bmc_detail

#endif
