/*
 * Tests the MiniSat solver at two levels: through the generic solver calls on a SatMinisat object,
 * and through the integer functions that drive MiniSat directly. The fixture makes one solver per
 * test and reads its internal fields to check the clause buffer and the variable maps. CNF
 * variables are translated to solver variables on the way in and back again for models and
 * conflicts, while group variables stay hidden. Expected models are exact because the clauses or
 * the decision phase leave one outcome.
 */
#include "core/sat/solvers/SatMinisat.h"

#include "core/sat/sat.h"
#include "core/sat/solvers/SatMinisat_private.h"
#include "core/sat/solvers/minisat_ifc.h"
#include "tests/core/rbc/circuit_oracle.h"
#include "tests/core/sat/sat_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using sat_oracle::Clause;
using sat_oracle::literals_of;
using sat_oracle::make_cnf;

class SatMinisatTest : public circuit_oracle::RbcEnv {
protected:
    // The base class must be set up first, since creating the solver uses env; TearDown runs in
    // the reverse order for the same reason.
    void SetUp() override {
        RbcEnv::SetUp();
        minisat = SatMinisat_create(env, "MiniSat", false);
        solver = SAT_SOLVER(minisat);
        permanent = SatSolver_get_permanent_group(solver);
    }
    void TearDown() override {
        SatMinisat_destroy(minisat);
        RbcEnv::TearDown();
    }

public:
    void add(const std::vector<Clause>& clauses, SatSolverGroup group) {
        Be_Cnf_ptr cnf = make_cnf(clauses);
        SatSolver_add(solver, cnf, group);
        Be_Cnf_Delete(cnf);
    }
    // Solves the permanent clauses under the given literals; other groups take no part. The list
    // is destroyed before returning, so a conflict read afterwards cannot depend on it.
    SatSolverResult assume(std::initializer_list<int> literals) {
        Slist_ptr assumptions = Slist_create();
        for (int l : literals) {
            Slist_push(assumptions, (void*)(intptr_t)l);
        }
        const SatSolverResult result = SatSolver_solve_all_groups_assume(solver, assumptions);
        Slist_destroy(assumptions);
        return result;
    }
    // An empty list still solves the permanent group.
    SatSolverResult solve_groups(std::initializer_list<SatSolverGroup> groups) {
        Olist_ptr list = Olist_create();
        for (SatSolverGroup g : groups) {
            Olist_append(list, (void*)g);
        }
        const SatSolverResult result = SatIncSolver_solve_groups(SAT_INC_SOLVER(minisat), list);
        Olist_destroy(list);
        return result;
    }
    // Ordering by absolute value puts variable 1 first whatever its sign, so {3, -1, 2} becomes
    // {-1, 2, 3} and results can be compared directly.
    std::vector<int> sorted_model() {
        std::vector<int> model = literals_of(SatSolver_get_model(solver));
        std::sort(model.begin(), model.end(),
                  [](int a, int b) { return std::abs(a) < std::abs(b); });
        return model;
    }

    SatMinisat_ptr minisat = nullptr;
    // The same object as minisat seen through the base type, so it must not be destroyed
    // separately.
    SatSolver_ptr solver = nullptr;
    SatSolverGroup permanent = 0;
};

TEST_F(SatMinisatTest, PolarityModesFollowTheRandomMode) {
    EXPECT_EQ(SAT_POLARITY_FALSE_FIRST, SatSolver_get_polarity_mode(solver));
    // Zero turns randomness off and selects saved phases, not the false-first mode the solver
    // starts in.
    SatSolver_set_random_mode(solver, 0.0);
    EXPECT_EQ(SAT_POLARITY_SAVED, SatSolver_get_polarity_mode(solver));
    SatSolver_set_random_mode(solver, 7.0);
    EXPECT_EQ(SAT_POLARITY_RANDOM, SatSolver_get_polarity_mode(solver));
    // Going back to zero first ensures that it is NaN that switches the random mode on, not the
    // 7.0 left from before.
    SatSolver_set_random_mode(solver, 0.0);
    SatSolver_set_random_mode(solver, std::nan(""));
    EXPECT_EQ(SAT_POLARITY_RANDOM, SatSolver_get_polarity_mode(solver));
    // Seeds the generator cannot take still give random phases that solve.
    for (double seed : {-3.5, 1e300, std::nan(""), HUGE_VAL}) {
        SatSolver_set_random_mode(solver, seed);
        add({{1, -2, 3}, {-1, 2}}, permanent);
        EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    }
    SatSolver_set_polarity_mode(solver, SAT_POLARITY_TRUE_FIRST);
    EXPECT_EQ(SAT_POLARITY_TRUE_FIRST, SatSolver_get_polarity_mode(solver));
}

// Clauses that every all-true and every all-false assignment satisfies: the first model follows
// the decision phase.
TEST_F(SatMinisatTest, TrueFirstAndFalseFirstGiveTheirFirstModel) {
    // Every clause has a positive and a negative literal, so neither phase forces a conflict. The
    // clause {6, -6} constrains nothing, but its variable must still appear in the model.
    const std::vector<Clause> free = {{1, -2}, {3, 4, -5}, {-3, 5}, {6, -6}};
    add(free, permanent);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    EXPECT_EQ((std::vector<int>{-1, -2, -3, -4, -5, -6}), sorted_model());
    SatSolver_set_polarity_mode(solver, SAT_POLARITY_TRUE_FIRST);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), sorted_model());
    // A variable met later takes the current phase too.
    add({{7, 8}}, permanent);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), sorted_model());
    // The new mode applies to old variables too: variable 1 was true in the last model and must
    // now be false. The model covers 1 to 10 without gaps, so index 8 holds variable 9.
    SatSolver_set_polarity_mode(solver, SAT_POLARITY_FALSE_FIRST);
    add({{9, -10}}, permanent);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    std::vector<int> model = sorted_model();
    EXPECT_EQ(-1, model[0]);
    EXPECT_EQ(-9, model[8]);
}

TEST_F(SatMinisatTest, GroupsConstrainOnlyTheSolvesTheyTakePartIn) {
    SatIncSolver_ptr incremental = SAT_INC_SOLVER(minisat);
    const SatSolverGroup g = SatIncSolver_create_group(incremental);
    EXPECT_GT(g, 0);
    // The group needs 1 or 2 while the permanent units deny both. Any solve that includes the
    // group must fail, and any that omits it must succeed.
    add({{1, 2}}, g);
    add({{-1}, {-2}}, permanent);
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, solve_groups({g}));
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, solve_groups({}));
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, assume({}));
    // The model holds the CNF variables met, not the group's.
    EXPECT_EQ((std::vector<int>{-1, -2}), sorted_model());
    SatIncSolver_destroy_group(incremental, g);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    // The permanent group is itself in the list of existing groups, so one entry remains.
    EXPECT_EQ(1, Olist_get_size(solver->existingGroups));

    const SatSolverGroup h = SatIncSolver_create_group(incremental);
    add({{3, 4}}, h);
    // No clauses and formula literal 4: setting polarity -1 adds the unit -4 to the group. With
    // {3, 4} this forces 3, but only once the group takes part.
    Be_Cnf_ptr unit = make_cnf({}, 4);
    SatSolver_set_polarity(solver, unit, -1, h);
    Be_Cnf_Delete(unit);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, assume({-3}));
    // Before the move the group is ignored under assumptions, so -3 is accepted. Afterwards its
    // clauses are permanent, and the same assumption fails and is the one blamed.
    SatIncSolver_move_to_permanent_and_destroy_group(incremental, h);
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, assume({-3}));
    EXPECT_EQ((std::vector<int>{-3}), literals_of(SatSolver_get_conflicts(solver)));
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, assume({}));
    EXPECT_EQ((std::vector<int>{-1, -2, 3, -4}), sorted_model());
}

TEST_F(SatMinisatTest, ConflictsAreTheAssumptionsToBlame) {
    // Assumptions 1 and 2 break {-1, -2}; 3 and 4 occur in no clause, so they must not be reported
    // although they were assumed as well.
    add({{-1, -2}, {5, 6}}, permanent);
    ASSERT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, assume({3, 1, 4, 2}));
    std::vector<int> conflict = literals_of(SatSolver_get_conflicts(solver));
    std::sort(conflict.begin(), conflict.end());
    EXPECT_EQ((std::vector<int>{1, 2}), conflict);
    EXPECT_EQ(SatSolver_get_conflicts(solver), SatSolver_get_conflicts(solver));
    // An unsatisfiable group moved to the permanent group: every later answer is unsatisfiable
    // and no assumption is to blame.
    SatIncSolver_ptr incremental = SAT_INC_SOLVER(minisat);
    const SatSolverGroup g = SatIncSolver_create_group(incremental);
    Be_Cnf_ptr falsity = sat_oracle::constant_cnf(false);
    SatSolver_set_polarity(solver, falsity, 1, g);
    Be_Cnf_Delete(falsity);
    // The unsatisfiable mark has to move along with the group, or the solver would become
    // satisfiable again once the group is gone.
    SatIncSolver_move_to_permanent_and_destroy_group(incremental, g);
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, assume({3}));
    EXPECT_TRUE(literals_of(SatSolver_get_conflicts(solver)).empty());
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, solve_groups({}));
    EXPECT_TRUE(literals_of(SatSolver_get_model(solver)).empty());
}

TEST_F(SatMinisatTest, TheClauseBufferGrowsFromFourBelowItsCapacity) {
    // Growth starts when a clause's length reaches the capacity minus 4, and the sizes fit
    // doubling plus one: 10 stays for 5 literals, but 6 gives 2 * 10 + 1 = 21.
    EXPECT_EQ(10, minisat->clauseBufferSize);
    add({{1, 2, 3, 4, 5}}, permanent);
    EXPECT_EQ(10, minisat->clauseBufferSize);
    add({{1, 2, 3, 4, 5, 6}}, permanent); // capacity - 4
    EXPECT_EQ(21, minisat->clauseBufferSize);
    const SatSolverGroup g = SatIncSolver_create_group(SAT_INC_SOLVER(minisat));
    Clause longer;
    for (int i = 1; i <= 17; ++i) {
        longer.push_back(-i);
    }
    add({longer}, g); // 21 - 4, and the group's literal
    EXPECT_EQ(43, minisat->clauseBufferSize);
    Clause longest;
    for (int i = 1; i <= 200; ++i) {
        longest.push_back(i % 2 ? i : -i);
    }
    add({longest}, g);
    // A single step from 43 to 87 is not enough for 200 literals, and 175 - 4 = 171 is still too
    // small, so the size goes on to 351.
    EXPECT_EQ(351, minisat->clauseBufferSize);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    std::set<int> model;
    for (int l : literals_of(SatSolver_get_model(solver))) {
        model.insert(l);
    }
    // One literal for each CNF variable 1 to 200; the group's own variable would make it 201.
    EXPECT_EQ(200u, model.size());
    EXPECT_TRUE(sat_oracle::model_satisfies(model, longer));
    EXPECT_TRUE(sat_oracle::model_satisfies(model, longest));
}

TEST_F(SatMinisatTest, CnfAndSolverVariablesMapBothWays) {
    add({{40, -7}}, permanent);
    // The map is keyed by the CNF variable stored as a pointer-sized integer, so the lookup needs
    // the same cast. Translating back keeps the sign: -m40 gives -40.
    const int m40 = (int)(intptr_t)find_assoc(minisat->cnfToMinisat, (node_ptr)(intptr_t)40);
    EXPECT_EQ(40, SatSolver_get_cnf_var(solver, m40));
    EXPECT_EQ(-40, SatSolver_get_cnf_var(solver, -m40));
    const SatSolverGroup g = SatIncSolver_create_group(SAT_INC_SOLVER(minisat));
    // The group id doubles as its solver variable, and 0 says that no CNF variable belongs to it.
    EXPECT_EQ(0, SatSolver_get_cnf_var(solver, (int)g)); // a group variable
    // Preferences are accepted and change no answer.
    Slist_ptr preferred = Slist_create();
    Slist_push(preferred, (void*)(intptr_t)40);
    // Variable 99 occurs in no clause, so a preference for an unknown variable must be tolerated
    // too.
    Slist_push(preferred, (void*)(intptr_t)99);
    SatSolver_set_preferred_variables(solver, preferred);
    Slist_destroy(preferred);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
    SatSolver_clear_preferred_variables(solver);
}

TEST_F(SatMinisatTest, TheIntegerLayerSpeaksOneBasedLiterals) {
    MiniSat_ptr s = MiniSat_Create();
    EXPECT_EQ(SAT_POLARITY_FALSE_FIRST, MiniSat_Get_Polarity_Mode(s));
    // Variables must be created before clauses use them, and are numbered upwards from 1.
    EXPECT_EQ(1, MiniSat_New_Variable(s));
    EXPECT_EQ(2, MiniSat_New_Variable(s));
    EXPECT_EQ(3, MiniSat_New_Variable(s));
    EXPECT_EQ(3, MiniSat_Nof_Variables(s));
    const int clause[] = {1, -2, 3};
    EXPECT_TRUE(MiniSat_Add_Clause(s, clause, 3));
    EXPECT_EQ(1, MiniSat_Nof_Clauses(s));
    const int assumptions[] = {-1, 2};
    // Assuming -1 and 2 falsifies the first two literals of {1, -2, 3}, so 3 must be true. Values
    // read as 0 for false, 1 for true and -1 for no value, as for variable 4, which does not exist
    // yet.
    EXPECT_EQ(1, MiniSat_Solve_Assume(s, 2, assumptions));
    EXPECT_EQ(0, MiniSat_Get_Value(s, 1));
    EXPECT_EQ(1, MiniSat_Get_Value(s, 2));
    EXPECT_EQ(1, MiniSat_Get_Value(s, 3));
    EXPECT_EQ(-1, MiniSat_Get_Value(s, 4));
    EXPECT_EQ(4, MiniSat_New_Variable(s));
    EXPECT_EQ(-1, MiniSat_Get_Value(s, 4)); // newer than the model
    const int against[] = {-1, 2, -3};
    EXPECT_EQ(0, MiniSat_Solve_Assume(s, 3, against));
    // The count has to be asked first, because the buffer for the literals is supplied by the
    // caller. All three assumptions are needed to falsify the clause, so all three come back with
    // their assumed signs.
    std::vector<int> conflict((size_t)MiniSat_Get_Nof_Conflict_Lits(s));
    MiniSat_Get_Conflict_Lits(s, conflict.data());
    std::sort(conflict.begin(), conflict.end());
    EXPECT_EQ((std::vector<int>{-3, -1, 2}), conflict);
    // Failed assumptions leave no trace, so the clauses alone are satisfiable again.
    EXPECT_EQ(1, MiniSat_Solve(s));
    EXPECT_TRUE(MiniSat_simplifyDB(s));
    // The empty clause is a lasting contradiction: from here on simplifying and solving fail, no
    // assumption is blamed, and no model value remains.
    EXPECT_FALSE(MiniSat_Add_Clause(s, nullptr, 0));
    EXPECT_FALSE(MiniSat_simplifyDB(s));
    EXPECT_EQ(0, MiniSat_Solve_Assume(s, 0, nullptr));
    EXPECT_EQ(0, MiniSat_Get_Nof_Conflict_Lits(s));
    EXPECT_EQ(-1, MiniSat_Get_Value(s, 1));
    MiniSat_Delete(s);
    MiniSat_Delete(nullptr);
}

TEST_F(SatMinisatTest, InterpolationIsNotProvided) {
    // The statement runs in a child process, so its exit with code 4 does not end the test run and
    // TearDown still finds the solver intact. The text is looked for in the child's error output.
    EXPECT_EXIT(SatSolver_new_itp_group(solver), testing::ExitedWithCode(4),
                "reached invalid code");
}

} // namespace
