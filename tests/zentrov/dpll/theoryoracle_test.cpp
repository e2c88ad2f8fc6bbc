// The engine and the theory manager against brute force, over the tests'
// equality theory: every answer, every model, and every clause that reaches
// the engine from the theory must hold in it. The same with the search
// handed to the tests' reporting engine behind the external-engine hook.
#include "tests/zentrov/dpll/equality_theory.h"
#include "tests/zentrov/dpll/reporting_engine.h"
#include "zentrov/dpll/externaldpllenginehook.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace theorytesting;

// A clause over theory atoms (by index into the universe's atoms) and plain
// Boolean variables (after them).
using Clauses = std::vector<std::vector<std::pair<int, bool>>>;

// Drives a solver through random pushes, pops and clauses and checks it after each step against an
// enumeration of partitions and Boolean assignments. One object joins the term universe, the
// theory manager and the solver, while the parameterised test keeps its own stack of clause scopes
// in step with the solver's. The answer is compared first, then the model if there is one, then
// the clauses that came from the theory. A second test runs two engines side by side on Boolean
// clauses, one with a manager and one without.
class Problem {
public:
    Problem(int constants, int booleans, unsigned seed,
            const std::function<void(zent::Configuration&)>& settings, bool external)
        : rng_(seed), u_(e_.tm, constants), factory_(&u_, &rng_) {
        settings(e_.config);
        // Set after the variant's settings, so that none of them can switch it off:
        // check_theory_clauses reads the stored lemmas.
        e_.config.dpll.store_tlemmas = true;
        if (external) {
            // The hook works on e_'s configuration and term manager, so both must outlive it.
            hook_.reset(new zent::ExternalDpllEngineHook(&e_.config.dpll, &e_.tm));
            hook_->set_dpll_engine_interface(&reporting_);
            solver_ = hook_.get();
        } else {
            solver_ = &e_.get();
        }
        // Built once solver_ is settled, since the manager is given that pointer and the solver is
        // then told of the manager.
        manager_.reset(new TheoryManager(&e_.config.theory, &e_.tm, solver_, &factory_));
        solver_->set_theory_manager(manager_.get());
        for (int b = 0; b < booleans; ++b) {
            terms_.push_back(e_.tm.make_constant(
                e_.tm.make_symbol("b" + std::to_string(b), e_.tm.get_bool_type())));
        }
        // Theory atoms go in front, so an index below the number of atoms is an atom and the rest
        // are Boolean constants. brute_force and the triangles of the test count on this layout.
        terms_.insert(terms_.begin(), u_.atoms.begin(), u_.atoms.end());
    }
    // The body runs before the members are destroyed, so the solver lets go of the manager while
    // both still exist.
    ~Problem() { solver_->set_theory_manager(nullptr); }

    std::mt19937& rng() { return rng_; }
    int num_terms() const { return static_cast<int>(terms_.size()); }
    EqualityTheory& theory() { return *factory_.theory; }
    Probe& engine() { return *e_; }
    zent::DpllSolver& solver() { return *solver_; }

    // Turns a term index into a literal of the solver; make_proxy hands the variable back through
    // v.
    Lit lit(int term, bool negated) {
        int v = -1;
        solver_->make_proxy(terms_[static_cast<std::size_t>(term)], v);
        return make_lit(v, negated);
    }
    void add(const std::vector<std::pair<int, bool>>& clause) {
        std::vector<Lit> lits;
        for (const auto& l : clause) {
            lits.push_back(lit(l.first, l.second));
        }
        solver_->add_clause_inplace(lits, false, true);
    }

    // Some partition and Boolean assignment satisfies every clause.
    bool brute_force(const Clauses& clauses) const {
        const int atoms = static_cast<int>(u_.atoms.size());
        const int booleans = num_terms() - atoms;
        for (const std::vector<int>& p : u_.partitions) {
            // Bit k of b is the value of Boolean k: with 6 atoms and 2 Booleans, b runs from 0 to
            // 3 and term 7 reads bit 1. With no Booleans the loop still runs once, so the
            // partitions are tried all the same.
            for (std::uint32_t b = 0; b < (1u << booleans); ++b) {
                // Starting from true makes an empty clause set satisfiable, and starting some from
                // false makes an empty clause fail.
                bool all = true;
                for (const auto& clause : clauses) {
                    bool some = false;
                    for (const auto& l : clause) {
                        const bool value = l.first < atoms
                                               ? u_.holds(TheoryLit(u_.atoms[l.first]), p)
                                               : ((b >> (l.first - atoms)) & 1) != 0;
                        // The second part of a pair says whether the literal is negated, so an
                        // atom that holds with a true flag counts as false.
                        some = some || value != l.second;
                    }
                    all = all && some;
                }
                if (all) {
                    return true;
                }
            }
        }
        return false;
    }

    // Looks for one term with both signs. Random clauses may contain such a pair, and check_model
    // then accepts them without a true literal.
    static bool tautology(const std::vector<std::pair<int, bool>>& clause) {
        for (const auto& l : clause) {
            for (const auto& m : clause) {
                if (l.first == m.first && l.second != m.second) {
                    return true;
                }
            }
        }
        return false;
    }

    // The model satisfies the clauses (a ghost may be left undefined in a
    // tautology), and its atom literals the theory.
    void check_model(const Clauses& clauses) {
        std::vector<TheoryLit> literals;
        for (const Term* atom : u_.atoms) {
            const int v = solver_->proxy_for_term(atom);
            // An atom that has no variable yet, or no value in the model, says nothing about the
            // theory and is left out of the consistency check.
            if (v >= 0 && solver_->get_model_value(v) != zent::l_Undef) {
                literals.push_back(TheoryLit(atom, solver_->get_model_value(v) == zent::l_False));
            }
        }
        EXPECT_TRUE(u_.consistent(literals));
        for (const auto& clause : clauses) {
            bool some = false;
            for (const auto& l : clause) {
                const int v = solver_->proxy_for_term(terms_[static_cast<std::size_t>(l.first)]);
                // The xor turns l_True into l_False for a negated literal. An undefined value
                // matches neither, so it does not satisfy the clause.
                some = some || solver_->get_model_value(v) == (zent::l_True ^ l.second);
            }
            EXPECT_TRUE(some || tautology(clause));
        }
    }

    // Every clause the engine took from the theory holds in it, labels
    // aside; so does every conflict, explanation and lemma given.
    void check_theory_clauses() {
        for (Clause* c : solver_->get_stored_tlemmas()) {
            std::vector<TheoryLit> lits;
            for (std::uint32_t k = 0; k < c->size(); ++k) {
                const int v = lit_var((*c)[k]);
                const std::vector<const Term*>& terms = solver_->get_var_terms();
                // Literals whose variable has no term, such as scope labels, are skipped. That
                // makes the check stricter, because the shorter clause must be valid without them.
                if (static_cast<std::size_t>(v) < terms.size() && terms[v]) {
                    lits.push_back(TheoryLit(terms[v], lit_sign((*c)[k])));
                }
            }
            EXPECT_TRUE(u_.valid(lits)) << clause_text(*c);
        }
        // Conflicts and explanations are sets of literals that cannot hold together, hence the
        // test for inconsistency; lemmas are clauses and are tested for validity.
        for (const auto& s : theory().conflicts_given) {
            EXPECT_FALSE(u_.consistent(s));
        }
        for (const auto& s : theory().explanations_given) {
            EXPECT_FALSE(u_.consistent(s));
        }
        for (const auto& s : theory().lemmas_given) {
            EXPECT_TRUE(u_.valid(s));
        }
    }

private:
    // The order of the members matters. rng_ and e_ come before u_ and factory_, which are
    // initialised from them, and manager_ comes after the solver and factory it points to, so it
    // is destroyed before them.
    std::mt19937 rng_;
    Engine e_;
    ReportingEngine reporting_;
    // Stays null unless the variant asks for the external engine.
    std::unique_ptr<zent::ExternalDpllEngineHook> hook_;
    // Not owned: points either to the hook or to the engine inside e_.
    zent::DpllSolver* solver_;
    Universe u_;
    EqualityFactory factory_;
    std::unique_ptr<TheoryManager> manager_;
    std::vector<const Term*> terms_;
};

// One configuration to run the whole random test under. The settings edit the configuration before
// the solver is taken from it, and the name ends up in the test's name.
struct Variant {
    const char* name;
    std::function<void(zent::Configuration&)> settings;
    // The default lets the variants that search with the built-in engine leave this out.
    bool external = false;
};

class TheoryOracleTest : public ::testing::TestWithParam<Variant> {};

TEST_P(TheoryOracleTest, AnswersAsBruteForceUnderPushAndPop) {
    // Counts pops of a scope whose label is already false at the root, a case that the test
    // insists on meeting at least once.
    int root_false_pops = 0;
    int unsat = 0;
    int sat = 0;
    for (unsigned round = 0; round < 40; ++round) {
        const bool external = GetParam().external;
        // The seed depends on the round alone (13, 7932, 15851 and so on), so a failing round can
        // be replayed by itself.
        Problem pb(4, 2, 7919 * round + 13, GetParam().settings, external);
        zent::DpllSolver& solver = pb.solver();
        std::mt19937& rng = pb.rng();
        // The first scope is the root. Popping needs a size above 1, so it stays for the whole
        // round.
        std::vector<Clauses> scopes(1);
        auto all = [&scopes] {
            Clauses out;
            for (const Clauses& s : scopes) {
                out.insert(out.end(), s.begin(), s.end());
            }
            return out;
        };
        for (int step = 0; step < 14; ++step) {
            // Values 0 and 1 push, 2 and 3 pop, 4 adds a triangle and the rest add random clauses.
            // A choice whose guard fails falls through to a later branch: at the root 2 to 4 add
            // clauses, and with four scopes open 0 and 1 pop.
            const unsigned op = rng() % 10;
            if (op < 2 && scopes.size() < 4) {
                solver.push_backtrack_point();
                scopes.emplace_back();
            } else if (op < 4 && scopes.size() > 1) {
                if (!external) {
                    // Read before the pop, which takes the label away. With an external engine the
                    // search does not run in e_, so there is no label to look at.
                    const Lit label = pb.engine().bt_labels_.back();
                    if (pb.engine().value(label) == zent::l_False &&
                        pb.engine().level(lit_var(label)) <= 0) {
                        ++root_false_pops;
                    }
                }
                solver.pop_backtrack_point();
                scopes.pop_back();
            } else if (op < 5 && scopes.size() > 1) {
                // Units that contradict transitivity: unsatisfiable under
                // the label, found by the theory.
                const int i = static_cast<int>(rng() % 3);
                // Each row names two equalities that share a constant and the third that follows
                // from them. Row 0 asserts atoms 0 and 3 and denies atom 1: if the first constant
                // equals the second and the second the third, the first cannot differ from the
                // third.
                const int triangle[3][3] = {{0, 3, 1}, {0, 4, 2}, {1, 5, 2}};
                const std::vector<std::vector<std::pair<int, bool>>> units = {
                    {{triangle[i][0], false}}, {{triangle[i][1], false}}, {{triangle[i][2], true}}};
                for (const auto& unit : units) {
                    pb.add(unit);
                    scopes.back().push_back(unit);
                }
            } else {
                const int n = 1 + static_cast<int>(rng() % 4);
                for (int c = 0; c < n; ++c) {
                    std::vector<std::pair<int, bool>> clause;
                    // Wider at the root, so that it stays satisfiable longer.
                    const int width = (scopes.size() == 1 ? 2 : 1) + static_cast<int>(rng() % 3);
                    for (int k = 0; k < width; ++k) {
                        // Repeated and opposite literals are allowed on purpose of coverage, so a
                        // clause may have fewer distinct literals than its width.
                        clause.emplace_back(static_cast<int>(rng() % pb.num_terms()),
                                            rng() % 2 == 1);
                    }
                    pb.add(clause);
                    scopes.back().push_back(clause);
                }
            }
            // The clauses of the open scopes together are what the solver should now be answering
            // for.
            const Clauses clauses = all();
            const bool expected = pb.brute_force(clauses);
            // A wrong answer ends the test at once, since a model check after it would mean
            // nothing.
            ASSERT_EQ(solver.solve(), expected) << "round " << round << " step " << step;
            if (expected) {
                ++sat;
                // The external variants need the model built explicitly before its values are
                // read.
                if (external) {
                    solver.build_model();
                }
                pb.check_model(clauses);
            } else {
                ++unsat;
            }
            pb.check_theory_clauses();
        }
    }
    // Guards against a run that proves nothing because it met one kind of answer only.
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
    EXPECT_TRUE(GetParam().external || root_false_pops > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TheoryOracleTest,
    ::testing::Values(
        Variant{"plain", [](zent::Configuration&) {}},
        Variant{"proofs", [](zent::Configuration& c) { c.proof_generation = true; }},
        Variant{"luby and random decisions",
                [](zent::Configuration& c) {
                    c.dpll.restart_strategy = 1;
                    c.dpll.restart_initial = 2;
                    c.dpll.branching_random_frequency = 0.2;
                }},
        Variant{"ghosts", [](zent::Configuration& c) { c.dpll.ghost_filtering = true; }},
        Variant{"no equality propagation",
                [](zent::Configuration& c) { c.theory.eq_propagation = false; }},
        Variant{"inprocessing",
                [](zent::Configuration& c) {
                    c.dpll.preprocessor.mode = 2;
                    c.dpll.restart_initial = 2;
                }},
        Variant{"external engine", [](zent::Configuration&) {}, true},
        Variant{"external engine without equality propagation",
                [](zent::Configuration& c) { c.theory.eq_propagation = false; }, true}),
    [](const ::testing::TestParamInfo<Variant>& info) {
        // GoogleTest accepts letters, digits and underscores in parameter names, so "external
        // engine" becomes "external_engine".
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') {
                ch = '_';
            }
        }
        return name;
    });

} // namespace

namespace {

// With the theories' own fronts, a problem over Boolean constants never
// reaches a theory: the engine answers as it does without a manager.
TEST(TheoryFronts, PropositionalProblemsAnswerAsWithoutAManager) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 30; ++round) {
        Engine with;
        Engine without;
        TheoryManager m(&with.config.theory, &with.tm, &with.get());
        with->set_theory_manager(&m);
        const int vars = 2 + static_cast<int>(rng() % 6);
        std::vector<int> proxied;
        // The proxies are made before any clause, because random_cnf names variables by number and
        // the same clauses go to both engines.
        for (int i = 0; i < vars; ++i) {
            int v = -1;
            with->make_proxy(with.tm.make_constant(with.tm.make_symbol("p" + std::to_string(i),
                                                                       with.tm.get_bool_type())),
                             v);
            proxied.push_back(v);
            EXPECT_FALSE(m.is_theory_var(v));
        }
        add_vars(*without, vars);
        std::vector<Cnf> scopes(1);
        for (int step = 0; step < 8; ++step) {
            const unsigned op = rng() % 6;
            if (op == 0) {
                with->push_backtrack_point();
                without->push_backtrack_point();
                scopes.emplace_back();
            } else if (op == 1 && scopes.size() > 1) {
                with->pop_backtrack_point();
                without->pop_backtrack_point();
                scopes.pop_back();
            } else {
                const Cnf cnf = random_cnf(rng, vars, 1 + static_cast<int>(rng() % 5), 3);
                add_cnf(*with, cnf);
                add_cnf(*without, cnf);
                scopes.back().insert(scopes.back().end(), cnf.begin(), cnf.end());
            }
            Cnf all;
            for (const Cnf& s : scopes) {
                all.insert(all.end(), s.begin(), s.end());
            }
            const bool expected = brute_force_sat(all, vars);
            // The engine without a manager is compared first, so a failure of the second
            // comparison alone points at the manager.
            ASSERT_EQ(without->solve(), expected) << round;
            ASSERT_EQ(with->solve(), expected) << round;
            if (expected) {
                EXPECT_TRUE(model_satisfies(*with, all));
            }
        }
        // m is declared after the engine and so destroyed before it; the engine must drop its
        // pointer first.
        with->set_theory_manager(nullptr);
    }
}

} // namespace
