/*
 * Checks the conversion of Boolean terms into clauses, in which nested subformulas get labels
 * defined by clauses of their own. The first tests send the clauses to a recording sink and
 * compare them as text, literal order included. The oracle test sends them to a real solver,
 * directly or through an atom classifier, and compares answers and models with truth tables while
 * levels are pushed and popped. The last tests drive the solver's sink for initial phases and for
 * clauses the solver doesn't store.
 */
#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"

#include "tests/zentrov/api/cnftesting.h"
#include "tests/zentrov/dpll/dpll_testing.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using cnftesting::RecordingSink;
using zent::Term;
using zent::TseitinCNFGenerator;
using Strings = std::vector<std::string>;

class CnfGeneratorTest : public ::testing::Test {
protected:
    // The order of the members matters: sink, gen and the atoms below are all initialised from tm,
    // and gen from sink.
    zent::TermManager tm;
    RecordingSink sink{&tm};
    TseitinCNFGenerator<RecordingSink> gen{&tm, &sink};

    const Term* atom(const char* name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bool_type()));
    }
    const Term* a = atom("a");
    const Term* b = atom("b");
    const Term* c = atom("c");

    // What one call of the generator adds.
    Strings convert(const Term* f) {
        // The sink keeps collecting over the whole test, so the size before the call marks where
        // the new clauses start.
        const std::size_t before = sink.clauses.size();
        gen(f);
        return Strings(sink.clauses.begin() + static_cast<std::ptrdiff_t>(before),
                       sink.clauses.end());
    }
};

TEST_F(CnfGeneratorTest, AClauseBecomesOneClause) {
    EXPECT_EQ(convert(tm.make_or(a, b)), Strings({"[b, a]"}));
    EXPECT_TRUE(sink.labels.empty());
    EXPECT_EQ(convert(tm.make_not(tm.make_and(a, c))), Strings({"[~c, ~a]"}));
    // An equivalence of two literals at the top needs no label: its two clauses rule out the two
    // rows in which the sides differ, here a and b both true and both false.
    EXPECT_EQ(convert(tm.make_iff(a, tm.make_not(b))), Strings({"[~a, ~b]", "[b, a]"}));
    EXPECT_EQ(convert(tm.make_not(tm.make_iff(b, c))), Strings({"[b, c]", "[~c, ~b]"}));
}

TEST_F(CnfGeneratorTest, NestedSubformulasGetLabels) {
    // L1 stands for the inner conjunction and L2 for the disjunction. Each takes three clauses,
    // two for one direction and one for the other, and the unit clause [L2] asserts the whole,
    // seven in all.
    EXPECT_EQ(convert(tm.make_or(tm.make_and(a, b), c)),
              Strings({"[~L1, b]", "[~L1, a]", "[L1, ~b, ~a]", "[L2, ~c]", "[L2, ~L1]",
                       "[~L2, c, L1]", "[L2]"}));
    EXPECT_EQ(sink.labels[tm.make_and(a, b)], "L1");

    // Asserted again: only the unit clause of its label.
    EXPECT_EQ(convert(tm.make_or(tm.make_and(a, b), c)), Strings({"[L2]"}));
    // A clause asserted again adds nothing.
    convert(tm.make_or(b, c));
    // A formula that is itself a clause has no label to assert again, so the repeated call yields
    // nothing at all.
    EXPECT_TRUE(convert(tm.make_or(b, c)).empty());
}

TEST_F(CnfGeneratorTest, ConjunctionsAreSplitAndChainsFlattened) {
    const Term* d = atom("d");
    // The top-level and is split; the nested or chain is one definition.
    const Term* chain = tm.make_or(tm.make_or(a, tm.make_and(b, c)), d);
    // The conjunct not a comes out directly as a unit clause. The chain has three operands after
    // flattening, so L2 gets three short clauses and one long one, and the inner or gets no label.
    EXPECT_EQ(convert(tm.make_and(chain, tm.make_not(a))),
              Strings({"[~a]", "[~L1, c]", "[~L1, b]", "[L1, ~c, ~b]", "[L2, ~d]", "[L2, ~L1]",
                       "[L2, ~a]", "[~L2, d, L1, a]", "[L2]"}));
}

TEST_F(CnfGeneratorTest, EquivalencesAndSharedSubformulas) {
    const Term* shared = tm.make_and(a, b);
    // The shared conjunction is not split: it is defined once.
    EXPECT_EQ(convert(tm.make_and(tm.make_iff(shared, c), tm.make_or(shared, c))),
              Strings({"[~L1, b]", "[~L1, a]", "[L1, ~b, ~a]", "[L2, ~c]", "[L2, ~L1]",
                       "[~L2, c, L1]", "[L2]", "[~L3, ~L1, c]", "[~L3, L1, ~c]", "[L3, ~L1, ~c]",
                       "[L3, L1, c]", "[L3]"}));
}

TEST_F(CnfGeneratorTest, BacktrackPointsForgetDefinitions) {
    const Term* f = tm.make_or(tm.make_and(a, b), c);
    gen.push_backtrack_point();
    const Strings first = convert(f);
    // The seven clauses are three for each of the two labels and the final unit clause. Getting
    // seven again after a pop shows that the definitions were made anew.
    EXPECT_EQ(first.size(), 7u);
    gen.pop_backtrack_point();
    gen.push_backtrack_point();
    EXPECT_EQ(convert(f).size(), 7u);
    gen.pop_backtrack_point();
    // A pop with no point open changes nothing.
    gen.pop_backtrack_point();
    EXPECT_EQ(convert(f).size(), 7u);
    EXPECT_EQ(convert(f), Strings({"[L2]"}));
}

TEST_F(CnfGeneratorTest, ConstantsBelowTheTopAreRefused) {
    // The second formula hides its constant under a negation inside a conjunction, and the third
    // is a bare constant, which is refused as well.
    for (const Term* f :
         {tm.make_or(a, tm.make_true()),
          tm.make_and(tm.make_or(a, b), tm.make_not(tm.make_false())), tm.make_true()}) {
        EXPECT_THROW(gen(f), zent::CNFGenerator::error) << f->to_str();
    }
}

TEST_F(CnfGeneratorTest, EveryNodeIsPolled) {
    // The call operator is const in the base class, so the counter has to be mutable.
    struct Count : zent::TerminationTest {
        mutable int calls = 0;
        void operator()() const override { ++calls; }
    } count;
    gen.set_termination_test(&count);
    gen(tm.make_or(tm.make_and(a, b), tm.make_iff(b, c)));
    // One call for each of the three connectives: the or, the and, and the iff.
    EXPECT_EQ(count.calls, 3);
}

// ---- Through the engine's sinks --------------------------------------------

using dplltesting::Engine;

// A truth table over the eight atoms of the oracle.
using Table = std::bitset<256>;

class CnfOracleTest : public ::testing::TestWithParam<bool> {};

TEST_P(CnfOracleTest, AnswersAndModelsAgreeWithTruthTables) {
    const bool classified = GetParam();
    std::mt19937 rng(classified ? 11 : 7);
    for (int run = 0; run < 30; ++run) {
        Engine e;
        zent::TermManager& tm = e.tm;
        zent::PolarityChecker polarities(&tm);
        zent::DpllClauseSink dpll_sink(&tm, &e.get(), &polarities);
        zent::itp::AtomClassifier classifier;
        classifier.set_dpll_solver(&e.get());
        // The classifier's sink wraps the solver's sink, so the routed generator reaches the same
        // solver as the plain one.
        zent::itp::AtomClassifierSink classifier_sink(&tm, &classifier, &dpll_sink);
        TseitinCNFGenerator<zent::DpllClauseSink> plain(&tm, &dpll_sink);
        TseitinCNFGenerator<zent::itp::AtomClassifierSink> routed(&tm, &classifier_sink);
        // The two generators are unrelated types, and the cast of one to the common base lets the
        // conditional yield a reference to that base.
        zent::CNFGenerator& gen = classified ? static_cast<zent::CNFGenerator&>(routed) : plain;

        const int atoms = 1 + static_cast<int>(rng() % 8);
        std::vector<const Term*> pool;
        std::vector<Table> tables;
        for (int i = 0; i < atoms; ++i) {
            pool.push_back(
                tm.make_constant(tm.make_symbol("a" + std::to_string(i), tm.get_bool_type())));
            Table t;
            for (int k = 0; k < 256; ++k) {
                t[k] = (k >> i) & 1;
            }
            tables.push_back(t);
        }
        // Each level: the formulas asserted at it, as terms and tables, and
        // their groups.
        struct Level {
            std::vector<const Term*> formulas;
            // Holds the conjunction of everything asserted at this level and below. A push copies
            // it from the level beneath, so a pop needs no recomputation.
            Table table;
            std::vector<int> groups;
            int label;
        };
        std::vector<Level> levels(1);
        // With nothing asserted, each row satisfies the empty conjunction.
        levels[0].table.set();

        for (int step = 0; step < 25; ++step) {
            // 0 pushes, 1 pops, 2 to 4 add terms and 5 to 9 assert one. A push at four levels or a
            // pop at the base falls through to adding terms.
            const unsigned op = rng() % 10;
            if (op == 0 && levels.size() < 4) {
                Level next;
                next.table = levels.back().table;
                next.label = e->push_backtrack_point();
                classifier.add_btpoint_atom(next.label);
                gen.push_backtrack_point();
                polarities.push_backtrack_point();
                levels.push_back(next);
            } else if (op == 1 && levels.size() > 1) {
                const int label = levels.back().label;
                // Read before the pop, so that the loop below covers the variables that existed at
                // that moment: with label 5 and vars 9 it removes 5 to 8.
                const int vars = e->num_vars();
                e->pop_backtrack_point();
                gen.pop_backtrack_point();
                polarities.pop_backtrack_point();
                for (int g : levels.back().groups) {
                    classifier.remove_group(g);
                }
                for (int v = label; v < vars; ++v) {
                    classifier.remove_atom(v);
                }
                levels.pop_back();
            } else if (op < 5) {
                // New nodes over the pool: sharing and nesting come from
                // reuse.
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i = rng() % pool.size();
                    const std::size_t j = rng() % pool.size();
                    switch (rng() % 4) {
                    case 0:
                        pool.push_back(tm.make_and(pool[i], pool[j]));
                        tables.push_back(tables[i] & tables[j]);
                        break;
                    case 1:
                        pool.push_back(tm.make_or(pool[i], pool[j]));
                        tables.push_back(tables[i] | tables[j]);
                        break;
                    case 2:
                        pool.push_back(tm.make_not(pool[i]));
                        tables.push_back(~tables[i]);
                        break;
                    default:
                        pool.push_back(tm.make_iff(pool[i], pool[j]));
                        tables.push_back(~(tables[i] ^ tables[j]));
                        break;
                    }
                }
            } else {
                // Picks among the newest six entries, which favours deeper terms: with ten in the
                // pool, indices 4 to 9.
                const std::size_t i =
                    pool.size() - 1 - rng() % std::min<std::size_t>(pool.size(), 6);
                const Term* f = pool[i];
                const int group = classifier.new_group_index();
                // The group is set before gen runs, so that the atoms met during the conversion
                // are recorded under it and a later pop can remove them by group.
                classifier.set_current_group(group);
                levels.back().groups.push_back(group);
                levels.back().formulas.push_back(f);
                levels.back().table &= tables[i];
                polarities.add_formula(f);
                gen(f);
            }
            // The atoms beyond the pool's count are free: a table row
            // stands for every value of them.
            const Table& want = levels.back().table;
            bool expected = false;
            for (int k = 0; k < (1 << atoms); ++k) {
                expected = expected || want[k];
            }
            // The solver is asked after every step, including those that only push, pop or add
            // terms, so a wrong state shows up at the step that caused it.
            ASSERT_EQ(e->solve(), expected) << "run " << run << " step " << step;
            if (!expected) {
                continue;
            }
            auto value_of = [&](const Term* t) {
                const int v = e->proxy_for_term(t);
                // An atom that has no solver variable is read as false.
                return v >= 0 && e->get_model_value(v) == zent::l_True;
            };
            for (const Level& level : levels) {
                for (const Term* f : level.formulas) {
                    ASSERT_TRUE(cnftesting::evaluate(tm, f, value_of))
                        << f->to_str() << " false in the model, run " << run;
                }
            }
            if (classified) {
                // Every atom of an asserted formula is an atom of a group.
                for (int i = 0; i < atoms; ++i) {
                    const int v = e->proxy_for_term(pool[i]);
                    if (v >= 0 && e->is_problem_var(v)) {
                        EXPECT_TRUE(classifier.has_atom(v));
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSinks, CnfOracleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Classified" : "Plain");
                         });

TEST(DpllClauseSinkTest, InitialPhasesFollowThePolarities) {
    for (int setting : {0, 2}) {
        Engine e;
        e.config.dpll.branching_initial_phase = setting;
        zent::TermManager& tm = e.tm;
        const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_bool_type()));
        const Term* b = tm.make_constant(tm.make_symbol("b", tm.get_bool_type()));
        // a occurs only negated and b only unnegated. Setting 2 gives them different phases
        // accordingly, while setting 0 gives both 1.
        const Term* f = tm.make_or(tm.make_not(a), b);
        zent::PolarityChecker polarities(&tm);
        // The polarities are collected before the conversion, because that is when the sink
        // creates the solver variables.
        polarities.add_formula(f);
        zent::DpllClauseSink sink(&tm, &e.get(), &polarities);
        TseitinCNFGenerator<zent::DpllClauseSink> gen(&tm, &sink);
        gen(f);
        const int va = e->proxy_for_term(a);
        const int vb = e->proxy_for_term(b);
        EXPECT_TRUE(e->is_problem_var(va));
        EXPECT_EQ(e->saved_phase_[va], 1) << setting;
        EXPECT_EQ(e->saved_phase_[vb], setting == 2 ? 0 : 1) << setting;
    }
}

TEST(DpllClauseSinkTest, ClausesTheEngineKeepsNoneOfAreBuiltOnRequest) {
    for (bool keep : {false, true}) {
        Engine e;
        zent::TermManager& tm = e.tm;
        const Term* a = tm.make_constant(tm.make_symbol("a", tm.get_bool_type()));
        zent::DpllClauseSink sink(&tm, &e.get(), nullptr);
        sink.set_keep_unstored(keep);
        sink.begin_clause(false);
        // Three negations leave one, so the literal is that of a with its sign set.
        const zent::dpll::Lit lit =
            sink.add_literal(tm.make_not(tm.make_not(tm.make_not(a))), false);
        EXPECT_EQ(lit, zent::dpll::make_lit(e->proxy_for_term(a), true));
        zent::dpll::Clause* c = sink.end_clause();
        if (!keep) {
            // By default a unit clause gives no clause object back, and the loop must move on
            // before anything is read through the pointer.
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->size(), 1u);
        EXPECT_EQ((*c)[0], lit);
    }
}

} // namespace
