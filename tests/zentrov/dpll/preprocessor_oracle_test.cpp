// The engine with the DPLL preprocessor against brute force: random
// sequences of variables, clauses, backtrack points and solve calls give the
// answers of the clause sets in every preprocessing setting, and every model,
// extended to the eliminated variables, satisfies every clause of the open
// points.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "zentrov/dpll/dpllpreprocessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace dplltesting;

struct Setting {
    const char* name;
    std::function<void(zent::Configuration&)> set;
};

// The order matters: Sequence builds one engine for each entry and finds the name for a failure
// message by the same index.
const Setting SETTINGS[] = {
    {"mode 0", [](zent::Configuration&) {}},
    {"mode 1", [](zent::Configuration& c) { c.dpll.preprocessor.mode = 1; }},
    {"mode 2", [](zent::Configuration& c) { c.dpll.preprocessor.mode = 2; }},
    {"mode 2, no re-elimination",
     [](zent::Configuration& c) {
         c.dpll.preprocessor.mode = 2;
         c.dpll.preprocessor.try_reelimination = false;
     }},
    {"mode 1, elimination phase 2",
     [](zent::Configuration& c) {
         c.dpll.preprocessor.mode = 1;
         c.dpll.preprocessor.elimination_phase = 2;
     }},
    {"mode 2, grow limit 2, recent variables only",
     [](zent::Configuration& c) {
         c.dpll.preprocessor.mode = 2;
         c.dpll.preprocessor.elimination_grow_limit = 2;
         c.dpll.preprocessor.elimination_recent_vars_only = true;
     }},
    {"mode 2, no size limits",
     [](zent::Configuration& c) {
         c.dpll.preprocessor.mode = 2;
         c.dpll.preprocessor.clause_size_limit = 0;
         c.dpll.preprocessor.subsumption_size_limit = 3;
     }},
};

// One open backtrack point of the test: its clauses over test variables and
// the test variables made under it.
struct Scope {
    Cnf clauses;
    // The number of test variables when the point was opened; pop() cuts back to it.
    int first_var;
};

// The same operations on every engine, and the clause sets they stand for.
class Sequence {
public:
    explicit Sequence(std::mt19937& rng) : rng_(rng) {
        for (const Setting& s : SETTINGS) {
            engines_.emplace_back(new Engine);
            s.set(engines_.back()->config);
            // Short runs, so that small sets restart and simplify too.
            engines_.back()->config.dpll.restart_initial = 2;
            // Called for its effect alone, and only after the configuration is complete.
            engines_.back()->get();
        }
        // The base scope stands for no backtrack point and is not popped, so there is a scope to
        // take clauses at any time.
        scopes_.push_back(Scope{{}, 0});
    }

    void new_var() {
        int v = -1;
        for (auto& e : engines_) {
            const int w = (*e)->new_var();
            // One table maps test variables to engine variables for all engines, so they must
            // agree on each new number. The two numberings differ because a backtrack point takes
            // a variable as its label: after two variables and a push, test variable 2 is engine
            // variable 3.
            ASSERT_TRUE(v == -1 || v == w);
            v = w;
        }
        vars_.push_back(v);
        trace_ += "var " + std::to_string(v) + "\n";
    }

    void push() {
        for (auto& e : engines_) {
            (*e)->push_backtrack_point();
        }
        scopes_.push_back(Scope{{}, static_cast<int>(vars_.size())});
        trace_ += "push\n";
    }

    void pop() {
        for (auto& e : engines_) {
            (*e)->pop_backtrack_point();
        }
        // Must come before the scope is removed, as the count is stored in it. The clauses that
        // remain were added when only the remaining variables existed, so none of them names a
        // dropped one.
        vars_.resize(static_cast<std::size_t>(scopes_.back().first_var));
        scopes_.pop_back();
        trace_ += "pop\n";
    }

    void add_clause() {
        std::vector<Lit> c;
        // One to four independent draws, so a clause may repeat a literal or hold both signs of a
        // variable. At least one variable must exist, or the remainder below divides by zero.
        const int width = 1 + static_cast<int>(rng_() % 4);
        for (int k = 0; k < width; ++k) {
            c.push_back(make_lit(static_cast<int>(rng_() % vars_.size()), rng_() % 2 == 1));
        }
        scopes_.back().clauses.push_back(c);
        trace_ += "clause " + lits_text(engine_lits(c)) + "\n";
        for (auto& e : engines_) {
            // Each engine gets a fresh copy, so that changes made to the vector by one call do not
            // reach the next engine.
            std::vector<Lit> lits = engine_lits(c);
            (*e)->add_clause_inplace(lits, false, true);
        }
    }

    void solve(const std::string& where) {
        std::vector<Lit> assumptions;
        // Up to two assumptions, which may contradict each other; the expected answer is then
        // unsatisfiable whatever the clauses say.
        const int count = static_cast<int>(rng_() % 3);
        for (int i = 0; i < count; ++i) {
            assumptions.push_back(make_lit(static_cast<int>(rng_() % vars_.size()), rng_() % 2));
        }
        Cnf all;
        for (const Scope& s : scopes_) {
            all.insert(all.end(), s.clauses.begin(), s.clauses.end());
        }
        // Brute force works on test variables alone and knows no labels. The driver stops at 11
        // variables, which keeps this to at most 2048 assignments.
        const bool expected = brute_force_sat(all, static_cast<int>(vars_.size()), assumptions);
        // Written before the engines run, so that the message of a failure includes the call that
        // failed.
        trace_ +=
            "solve " + lits_text(engine_lits(assumptions)) + (expected ? " sat\n" : " unsat\n");
        for (std::size_t i = 0; i < engines_.size(); ++i) {
            Probe& e = engines_[i]->get();
            const std::vector<Lit> lits = engine_lits(assumptions);
            ASSERT_EQ(e.solve(lits), expected) << SETTINGS[i].name << ", " << where << "\n"
                                               << trace_;
            if (expected) {
                EXPECT_TRUE(model_satisfies(e, engine_cnf(all)))
                    << SETTINGS[i].name << ", " << where << "\n"
                    << trace_;
                for (Lit a : lits) {
                    EXPECT_EQ(e.get_model_value(lit_var(a)), zent::l_True ^ lit_sign(a))
                        << SETTINGS[i].name << ", " << where;
                }
            }
            // An engine without a preprocessor gives null here and skips the check.
            if (zent::DpllPreprocessor* p = e.get_preprocessor()) {
                EXPECT_TRUE(p->watches_correct()) << SETTINGS[i].name << ", " << where;
            }
        }
    }

    // Counts open backtrack points, so the base scope is left out.
    std::size_t depth() const { return scopes_.size() - 1; }
    std::size_t vars() const { return vars_.size(); }
    bool can_pop_vars() const { return scopes_.size() > 1; }

private:
    static std::string lits_text(const std::vector<Lit>& lits) {
        std::ostringstream out;
        out << zent::dpll::outlits(lits);
        return out.str();
    }
    Lit engine_lit(Lit l) const {
        return make_lit(vars_[static_cast<std::size_t>(lit_var(l))], lit_sign(l));
    }
    std::vector<Lit> engine_lits(const std::vector<Lit>& c) const {
        std::vector<Lit> out;
        for (Lit l : c) {
            out.push_back(engine_lit(l));
        }
        return out;
    }
    Cnf engine_cnf(const Cnf& cnf) const {
        Cnf out;
        for (const std::vector<Lit>& c : cnf) {
            out.push_back(engine_lits(c));
        }
        return out;
    }

    std::mt19937& rng_;
    std::vector<std::unique_ptr<Engine>> engines_;
    std::vector<Scope> scopes_;
    // Engine variable of each test variable.
    std::vector<int> vars_;
    // The operations so far, for a failure message.
    std::string trace_;
};

TEST(PreprocessorOracle, RandomIncrementalSequences) {
    // One generator serves all rounds, so repeating a late round means running the earlier ones
    // with the same seed as well.
    std::mt19937 rng(getenv("SEED") ? atoi(getenv("SEED")) : 4711);
    const int rounds = getenv("ROUNDS") ? atoi(getenv("ROUNDS")) : 120;
    for (int round = 0; round < rounds; ++round) {
        Sequence run(rng);
        // Two to eight variables, made before any point is opened, so no pop can remove them.
        const int base = 2 + static_cast<int>(rng() % 7);
        for (int i = 0; i < base; ++i) {
            run.new_var();
        }
        for (int op = 0; op < 40; ++op) {
            const std::string where =
                "round " + std::to_string(round) + " op " + std::to_string(op);
            const unsigned r = rng() % 100;
            // A choice whose limit is reached falls through to the next test that holds. At depth
            // 3, r = 5 pops instead of pushing; at depth 0, r = 12 makes a variable, or adds a
            // clause once there are 11.
            if (r < 10 && run.depth() < 3) {
                run.push();
            } else if (r < 17 && run.depth() > 0) {
                run.pop();
            } else if (r < 22 && run.vars() < 11) {
                run.new_var();
            } else if (r < 75) {
                run.add_clause();
            } else {
                run.solve(where);
            }
            // A failed ASSERT inside a Sequence method leaves only that method, so the test has to
            // stop here itself.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        // Checks the operations that came after the last random solve.
        run.solve("round " + std::to_string(round) + " end");
    }
}

} // namespace
