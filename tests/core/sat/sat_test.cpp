/*
 * Exercises the solver interface from creation by name through clause groups, constants, models,
 * conflicts and log output. Tests build a CNF, add it to a group of a solver, solve, then read
 * back a model when the answer is satisfiable or a conflict list when it is not. Solvers come from
 * the factory and are destroyed by the test that made them. The random test mirrors each change to
 * the solver in plain clause lists, so the mirror must be updated together with the solver or the
 * brute-force answer no longer describes the same problem.
 */
#include "core/sat/sat.h"

#include "core/sat/SatSolver_private.h"
#include "tests/core/rbc/circuit_oracle.h"
#include "tests/core/sat/sat_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>

namespace {

using sat_oracle::Clause;
using sat_oracle::constant_cnf;
using sat_oracle::literals_of;
using sat_oracle::make_cnf;
using sat_oracle::model_satisfies;
using sat_oracle::satisfiable;

class SatTest : public circuit_oracle::RbcEnv {
public:
    // The caller owns the result and must pass it to SatIncSolver_destroy. EXPECT_NE records a
    // failure but does not stop the test, so a null solver would still be returned.
    SatIncSolver_ptr create() {
        SatIncSolver_ptr solver = Sat_CreateIncSolver(env, "MiniSat");
        EXPECT_NE(nullptr, solver);
        return solver;
    }
    // The CNF is deleted as soon as it has been added, so every test using this helper relies on
    // the solver not needing it for later solves. The formula literal stays at make_cnf's default
    // of 1 and is not asserted; that takes SatSolver_set_polarity.
    void add(SatIncSolver_ptr solver, const std::vector<Clause>& clauses, SatSolverGroup group) {
        Be_Cnf_ptr cnf = make_cnf(clauses);
        SatSolver_add(SAT_SOLVER(solver), cnf, group);
        Be_Cnf_Delete(cnf);
    }
};

TEST_F(SatTest, TheFactoryKnowsMiniSatInAnyCaseAndNothingElse) {
    SatIncSolver_ptr solver = Sat_CreateIncSolver(env, "minisat");
    ASSERT_NE(nullptr, solver);
    EXPECT_STREQ("MiniSat", SatSolver_get_name(SAT_SOLVER(solver)));
    EXPECT_EQ(SAT_SOLVER_PERMANENT_GROUP, SatSolver_get_permanent_group(SAT_SOLVER(solver)));
    SatIncSolver_destroy(solver);
    // Unknown names give null from both factories, whatever their case, rather than an error exit.
    for (const char* name : {"ZChaff", "zchaff", "ZCHAFF", "Glucose", ""}) {
        EXPECT_EQ(nullptr, Sat_CreateIncSolver(env, name)) << name;
        EXPECT_EQ(nullptr, Sat_CreateNonIncSolver(env, name)) << name;
    }
    EXPECT_EQ(nullptr, Sat_CreateIncProofSolver(env, nullptr));
    SatSolver_ptr plain = Sat_CreateNonIncProofSolver(env, "MINISAT");
    ASSERT_NE(nullptr, plain);
    SatSolver_destroy(plain);
    // Normalizing gives the one canonical spelling for a known name and null for an unknown one.
    EXPECT_STREQ("MiniSat", Sat_NormalizeSatSolverName("MINISAT"));
    EXPECT_EQ(nullptr, Sat_NormalizeSatSolverName("ZChaff"));
    // The string belongs to the caller and is released with MMfree. The expected text includes the
    // space after the name.
    char* names = Sat_GetAvailableSolversString();
    EXPECT_STREQ("MiniSat ", names);
    MMfree(names);
    EXPECT_EQ("The available SAT solvers are: MiniSat \n",
              written([](FILE* file) { Sat_PrintAvailableSolvers(file); }));
}

TEST_F(SatTest, TheFactoryAndTheSolversLogWhenVerbose) {
    // With verbosity still unset, creating and destroying a solver must write nothing; the same
    // calls log once it is 1.
    EXPECT_EQ("", logged([&] { SatIncSolver_destroy(create()); }));
    set_verbosity(1);
    SatIncSolver_ptr solver = nullptr;
    // The creation messages quote the name as requested, 'minisat', while the solving and
    // destruction messages below use the solver's own name, 'MiniSat'.
    EXPECT_EQ("Creating an incremental SAT solver instance 'minisat'...\n"
              "Created an incremental SAT solver instance 'minisat'\n",
              logged([&] { solver = Sat_CreateIncSolver(env, "minisat"); }));
    const std::string solving = logged([&] { SatSolver_solve_all_groups(SAT_SOLVER(solver)); });
    // The elapsed time differs from run to run, so the text is matched by a pattern: digits, a
    // point and exactly six decimals.
    EXPECT_TRUE(std::regex_match(solving, std::regex("Invoking solver 'MiniSat'...\n"
                                                     "Solver 'MiniSat' returned after "
                                                     "[0-9]+\\.[0-9]{6} secs \n")))
        << solving;
    EXPECT_GE(SatSolver_get_last_solving_time(SAT_SOLVER(solver)), 0);
    EXPECT_EQ("Destroying a SAT solver instance 'MiniSat'\nDone\n",
              logged([&] { SatIncSolver_destroy(solver); }));
    EXPECT_EQ("Creating an incremental SAT solver instance 'ZChaff'...\n"
              "Failed: 'ZChaff' is not available\n",
              logged([&] { Sat_CreateIncProofSolver(env, "ZChaff"); }));
    SatSolver_ptr plain = nullptr;
    EXPECT_EQ("Creating a SAT solver instance 'MiniSat' ...\n"
              "Created an SAT solver instance 'MiniSat'\n",
              logged([&] { plain = Sat_CreateNonIncSolver(env, "MiniSat"); }));
    EXPECT_EQ("Creating a SAT solver instance 'other' ...\nFailed: 'other' is not available\n",
              logged([&] { Sat_CreateNonIncSolver(env, "other"); }));
    set_verbosity(0);
    SatSolver_destroy(plain);
}

TEST_F(SatTest, TheFalseConstantMakesItsGroupUnsatisfiableWithoutTheBackEnd) {
    SatIncSolver_ptr solver = create();
    SatSolver_ptr s = SAT_SOLVER(solver);
    Be_Cnf_ptr falsity = constant_cnf(false);
    Be_Cnf_ptr truth = constant_cnf(true);
    const SatSolverGroup group = SatIncSolver_create_group(solver);
    // Adding the false constant without a polarity asserts nothing, which is why the solve below
    // is still satisfiable. It is SatSolver_set_polarity that forces a formula to a truth value.
    SatSolver_add(s, falsity, group); // adds nothing
    SatSolver_add(s, truth, SatSolver_get_permanent_group(s));
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(s));
    set_verbosity(1);
    // False forced to -1 is the same as true, as is true forced to 1 below. Both log the true
    // constant and leave the group satisfiable.
    EXPECT_EQ("The true constant has been added to a solver\n",
              logged([&] { SatSolver_set_polarity(s, falsity, -1, group); }));
    EXPECT_EQ("The true constant has been added to a solver\n",
              logged([&] { SatSolver_set_polarity(s, truth, 1, group); }));
    set_verbosity(0);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(s));
    set_verbosity(1);
    EXPECT_EQ("The false constant has been added to a solver\n",
              logged([&] { SatSolver_set_polarity(s, falsity, 1, group); }));
    set_verbosity(0);
    // True forced to -1 is false again, for a group already marked by the previous call. The mark
    // must not be entered twice, so the list size stays 1.
    SatSolver_set_polarity(s, truth, -1, group); // once in the list
    EXPECT_EQ(1, Olist_get_size(s->unsatisfiableGroups));
    // The back end holds no clause at all, yet the answer is unsatisfiable.
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, SatSolver_solve_all_groups(s));
    // No assumption took part in the failure, so there is none to report.
    EXPECT_TRUE(Slist_is_empty(SatSolver_get_conflicts(s)));
    // One list serves two opposite calls: the first leaves the marked group out and is
    // satisfiable, the second solves with it and is not. Group ids are stored in the list as
    // pointer-sized values.
    Olist_ptr without = Olist_create();
    Olist_append(without, (void*)group);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatIncSolver_solve_without_groups(solver, without));
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, SatIncSolver_solve_groups(solver, without));
    Olist_destroy(without);
    // Destroying the group must also drop its unsatisfiable mark; otherwise the next solve would
    // still fail because of a group that no longer exists.
    SatIncSolver_destroy_group(solver, group);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(s));
    Be_Cnf_Delete(falsity);
    Be_Cnf_Delete(truth);
    SatIncSolver_destroy(solver);
}

TEST_F(SatTest, EachSolveDiscardsTheLastModel) {
    SatIncSolver_ptr solver = create();
    SatSolver_ptr s = SAT_SOLVER(solver);
    add(solver, {{1, 2}}, SatSolver_get_permanent_group(s));
    Slist_ptr assumptions = Slist_create();
    // With the clause {1, 2}, assuming -1 forces 2, and assuming -2 later forces 1. Each solve
    // thus has exactly one possible model, and a stale first model would show up as a wrong second
    // one.
    Slist_push(assumptions, (void*)(intptr_t)-1);
    ASSERT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups_assume(s, assumptions));
    // The literals are copied out before the next solve, which discards this model. Asking twice
    // without a solve in between must give the same list, as the pointer comparison checks.
    std::vector<int> first = literals_of(SatSolver_get_model(s));
    EXPECT_EQ(SatSolver_get_model(s), SatSolver_get_model(s));
    // The old assumption has to go first: -1 and -2 together would contradict {1, 2}.
    Slist_pop(assumptions);
    Slist_push(assumptions, (void*)(intptr_t)-2);
    ASSERT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups_assume(s, assumptions));
    std::vector<int> second = literals_of(SatSolver_get_model(s));
    // Sorting removes any dependence on the order in which the model lists its variables.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ((std::vector<int>{-1, 2}), first);
    EXPECT_EQ((std::vector<int>{-2, 1}), second);
    Slist_destroy(assumptions);
    SatIncSolver_destroy(solver);
}

TEST_F(SatTest, PolaritiesOtherThanOneAndMinusOneAndThePermanentGroupAreRefused) {
    SatIncSolver_ptr solver = create();
    SatSolver_ptr s = SAT_SOLVER(solver);
    // The formula literal 3 makes this a non-constant CNF, so the refusal is due to the polarity 0
    // and not to a constant.
    Be_Cnf_ptr cnf = make_cnf({{1, 2}}, 3);
    bool thrown = false;
    std::string message = error_output(
        [&] { SatSolver_set_polarity(s, cnf, 0, SatSolver_get_permanent_group(s)); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, message.find("invalid polarity 0"));
    // The flag is shared by the three checks and cleared before each, so an earlier error cannot
    // count for a later call.
    thrown = false;
    message = error_output(
        [&] { SatIncSolver_destroy_group(solver, SatSolver_get_permanent_group(s)); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, message.find("the permanent group cannot be destroyed"));
    thrown = false;
    error_output(
        [&] {
            SatIncSolver_move_to_permanent_and_destroy_group(solver,
                                                             SatSolver_get_permanent_group(s));
        },
        &thrown);
    EXPECT_TRUE(thrown);
    Be_Cnf_Delete(cnf);
    SatIncSolver_destroy(solver);
}

// The solver's state mirrored: permanent clauses and the clauses of each existing group.
struct Mirror {
    // An empty clause in these lists stands for an unsatisfiable group: no assignment satisfies
    // it, so brute force answers unsatisfiable whenever it is active.
    std::vector<Clause> permanent;
    // Each existing group needs a key here, even with no clauses, because with() looks it up by
    // at(), which throws on a missing key.
    std::map<SatSolverGroup, std::vector<Clause>> groups;
    std::set<int> vars; // CNF variables the solver has met

    // Permanent clauses are part of the result whichever groups are named, just as they bind every
    // solve.
    std::vector<Clause> with(const std::vector<SatSolverGroup>& active) const {
        std::vector<Clause> clauses = permanent;
        for (SatSolverGroup g : active) {
            clauses.insert(clauses.end(), groups.at(g).begin(), groups.at(g).end());
        }
        return clauses;
    }
};

// Random sequences of group creation, destruction, moves to the permanent group and solves,
// with and without assumptions, against brute force over the clauses active at each solve.
TEST_F(SatTest, RandomSequencesAgreeWithBruteForce) {
    // The seed alone determines the generator's state, and the traces name the seed and step of a
    // failure, so a failing sequence can be run again.
    for (unsigned seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // Yields 0 to n - 1 and needs n of at least 1, hence the check for an empty list before a
        // group is picked for destruction.
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        // At most 12 variables, so brute force tries no more than 4096 assignments per solve.
        const int count = 1 + pick(12);
        auto literal = [&] {
            const int v = 1 + pick(count);
            return pick(2) ? v : -v;
        };
        SatIncSolver_ptr solver = create();
        SatSolver_ptr s = SAT_SOLVER(solver);
        SatSolverGroup permanent = SatSolver_get_permanent_group(s);
        Mirror mirror;
        std::vector<SatSolverGroup> existing;
        // The index one past the last group selects the permanent group. With two groups k is 0, 1
        // or 2, and 2 means permanent, so there is a choice even when no group exists.
        auto random_group = [&] {
            const int k = pick((int)existing.size() + 1);
            return k == (int)existing.size() ? permanent : existing[(size_t)k];
        };
        auto clauses_of_group = [&](SatSolverGroup g) -> std::vector<Clause>& {
            return g == permanent ? mirror.permanent : mirror.groups[g];
        };
        // A model satisfies the active clauses and holds one literal per variable met, none
        // of a group variable.
        auto check_model = [&](const std::vector<Clause>& active) {
            const std::vector<int> literals = literals_of(SatSolver_get_model(s));
            std::set<int> model(literals.begin(), literals.end());
            std::set<int> vars;
            for (int l : literals) {
                EXPECT_TRUE(vars.insert(std::abs(l)).second) << "variable twice: " << l;
            }
            // Variables are never taken out of mirror.vars, so a variable whose clauses went with
            // a destroyed group must still have a literal in the model.
            EXPECT_EQ(mirror.vars, vars);
            for (const Clause& c : active) {
                EXPECT_TRUE(model_satisfies(model, c));
            }
        };
        for (int step = 0; step < 30; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            // Out of ten equally likely values, two add clauses, two solve chosen groups and two
            // solve under assumptions; the other four actions get one each.
            switch (pick(10)) {
            case 0: {
                const SatSolverGroup g = SatIncSolver_create_group(solver);
                existing.push_back(g);
                // Indexing is done for its side effect: it inserts an empty clause list under the
                // new id.
                mirror.groups[g];
                break;
            }
            case 1:
            case 2: {
                std::vector<Clause> clauses((size_t)(1 + pick(3)));
                for (Clause& c : clauses) {
                    // One to three literals, so never an empty clause, but repeats such as {2, 2}
                    // and opposites such as {2, -2} do occur and the solver has to cope with them.
                    c.resize((size_t)(1 + pick(3)));
                    for (int& l : c) {
                        l = literal();
                        mirror.vars.insert(std::abs(l));
                    }
                }
                const SatSolverGroup g = random_group();
                add(solver, clauses, g);
                auto& target = clauses_of_group(g);
                target.insert(target.end(), clauses.begin(), clauses.end());
                break;
            }
            case 3: {
                const SatSolverGroup g = random_group();
                const int polarity = pick(2) ? 1 : -1;
                if (pick(5) == 0) {
                    // A constant: the false one forced true, or the true one forced false,
                    // leaves the group unsatisfiable.
                    const bool value = pick(2) == 1;
                    Be_Cnf_ptr cnf = constant_cnf(value);
                    SatSolver_set_polarity(s, cnf, polarity, g);
                    Be_Cnf_Delete(cnf);
                    // False with polarity 1 compares false with true, so the empty clause is
                    // recorded. True with polarity 1 matches and adds no constraint.
                    if (value != (polarity > 0)) {
                        clauses_of_group(g).push_back(Clause{});
                    }
                } else {
                    const int l = literal();
                    mirror.vars.insert(std::abs(l));
                    // The clause {l, 1} is a decoy. Setting a polarity asserts just the formula
                    // literal, so neither this clause nor variable 1 is mirrored. For l = -3 and
                    // polarity -1 the mirror gets the unit clause {3}.
                    Be_Cnf_ptr cnf = make_cnf({{l, 1}}, l);
                    SatSolver_set_polarity(s, cnf, polarity, g);
                    Be_Cnf_Delete(cnf);
                    clauses_of_group(g).push_back(Clause{polarity * l});
                }
                break;
            }
            case 4:
                if (!existing.empty()) {
                    const size_t k = (size_t)pick((int)existing.size());
                    const SatSolverGroup g = existing[k];
                    if (pick(2)) {
                        SatIncSolver_destroy_group(solver, g);
                    } else {
                        SatIncSolver_move_to_permanent_and_destroy_group(solver, g);
                        // The clauses must be copied before the erase below, since indexing the
                        // map afterwards would create an empty entry and lose them.
                        mirror.permanent.insert(mirror.permanent.end(), mirror.groups[g].begin(),
                                                mirror.groups[g].end());
                    }
                    mirror.groups.erase(g);
                    existing.erase(existing.begin() + (long)k);
                }
                break;
            case 5: {
                const std::vector<Clause> active = mirror.with(existing);
                const SatSolverResult result = SatSolver_solve_all_groups(s);
                ASSERT_EQ(satisfiable(active, count) ? SAT_SOLVER_SATISFIABLE_PROBLEM
                                                     : SAT_SOLVER_UNSATISFIABLE_PROBLEM,
                          result);
                if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) {
                    check_model(active);
                }
                break;
            }
            case 6:
            case 7: {
                std::vector<SatSolverGroup> chosen;
                for (SatSolverGroup g : existing) {
                    if (pick(2)) {
                        chosen.push_back(g);
                    }
                }
                Olist_ptr list = Olist_create();
                for (SatSolverGroup g : chosen) {
                    Olist_append(list, (void*)g);
                }
                // Listing the permanent group must change nothing: its clauses stay active when it
                // is named for solving and also when it is named for leaving out. The expected
                // clauses therefore ignore this entry.
                if (pick(3) == 0) {
                    Olist_append(list, (void*)permanent);
                }
                const bool without = pick(2) == 1;
                std::vector<SatSolverGroup> active = chosen;
                // Leaving out the chosen groups activates the others: with groups a, b, c and b
                // chosen, a and c are active.
                if (without) {
                    active.clear();
                    for (SatSolverGroup g : existing) {
                        if (std::find(chosen.begin(), chosen.end(), g) == chosen.end()) {
                            active.push_back(g);
                        }
                    }
                }
                const SatSolverResult result = without
                                                   ? SatIncSolver_solve_without_groups(solver, list)
                                                   : SatIncSolver_solve_groups(solver, list);
                Olist_destroy(list);
                const std::vector<Clause> clauses = mirror.with(active);
                ASSERT_EQ(satisfiable(clauses, count) ? SAT_SOLVER_SATISFIABLE_PROBLEM
                                                      : SAT_SOLVER_UNSATISFIABLE_PROBLEM,
                          result);
                if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) {
                    check_model(clauses);
                }
                break;
            }
            default: {
                // Zero to four assumptions, possibly repeated or contradictory; 2 with -2 must
                // simply come out unsatisfiable.
                std::vector<int> assumed((size_t)pick(5));
                Slist_ptr assumptions = Slist_create();
                for (int& l : assumed) {
                    l = literal();
                    // Assuming a literal counts as meeting its variable, so the model must include
                    // it even if no clause does.
                    mirror.vars.insert(std::abs(l));
                    Slist_push(assumptions, (void*)(intptr_t)l);
                }
                const SatSolverResult result = SatSolver_solve_all_groups_assume(s, assumptions);
                Slist_destroy(assumptions);
                // Despite the name of the call, solving under assumptions uses the permanent
                // clauses alone, so the other groups are left out. Each assumption then acts as a
                // unit clause.
                std::vector<Clause> clauses = mirror.permanent;
                for (int l : assumed) {
                    clauses.push_back(Clause{l});
                }
                ASSERT_EQ(satisfiable(clauses, count) ? SAT_SOLVER_SATISFIABLE_PROBLEM
                                                      : SAT_SOLVER_UNSATISFIABLE_PROBLEM,
                          result);
                if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) {
                    check_model(clauses);
                } else {
                    // The conflict: assumptions that with the permanent clauses are
                    // unsatisfiable.
                    std::vector<Clause> refuted = mirror.permanent;
                    // Conflict literals keep the sign they were assumed with. The list may be
                    // empty when the permanent clauses are unsatisfiable by themselves, and the
                    // final check still holds then.
                    for (int l : literals_of(SatSolver_get_conflicts(s))) {
                        EXPECT_NE(assumed.end(), std::find(assumed.begin(), assumed.end(), l))
                            << "not an assumption: " << l;
                        refuted.push_back(Clause{l});
                    }
                    EXPECT_FALSE(satisfiable(refuted, count));
                }
            }
            }
        }
        SatIncSolver_destroy(solver);
    }
}

} // namespace
