// Refutations checked step by step on sets too large for brute force: an
// unsatisfiable answer must come with a proof of the empty clause from the
// clauses and the label and assumption hypotheses, a satisfiable one with a
// model.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/dpll/proof_checking.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace dplltesting;

// Parameterised runs drive an engine with proof generation on through random and pigeonhole sets,
// and single tests then pin down the proof interface on small inputs. A test adds clauses to the
// engine and allows the same clauses in a ProofChecker, solves, and hands the engine's proof to
// that checker. The two sides share nothing but the clause sets, so a leaf passes only if the test
// allowed exactly its literals. Later tests feed hand-built proof nodes to the engine's own check
// and to the checker.
struct Run {
    int strategy;
    bool store_tlemmas;
};

class ProofTest : public ::testing::TestWithParam<Run> {
protected:
    // Called on a fresh engine before any variable or clause is added, so the settings hold from
    // the first clause on.
    void configure(Engine& e) {
        e.config.proof_generation = true;
        e.config.dpll.restart_strategy = GetParam().strategy;
        e.config.dpll.store_tlemmas = GetParam().store_tlemmas;
        e.config.dpll.restart_initial = 20;
    }
};

TEST_P(ProofTest, RandomSetsUnderPointsAndAssumptions) {
    // Each run gets its own repeatable sequence: strategies 0, 1 and 3 seed with 99, 100 and 102.
    std::mt19937 rng(99 + GetParam().strategy);
    int refuted = 0;
    int reduced = 0;
    for (int round = 0; round < 12; ++round) {
        Engine e;
        configure(e);
        const int vars = 25 + static_cast<int>(rng() % 15);
        add_vars(*e, vars);
        ProofChecker checker;
        Cnf all;
        // Two thirds of the clauses at the root, the rest under two points.
        const Cnf cnf = random_cnf(rng, vars, vars * 5, 3);
        std::vector<int> labels;
        for (std::size_t i = 0; i < cnf.size(); ++i) {
            // With 150 clauses the points open at i = 100 and i = 125, leaving 100 clauses at the
            // root and 25 under each point.
            if (i == 2 * cnf.size() / 3 || i == 5 * cnf.size() / 6) {
                labels.push_back(e->push_backtrack_point());
                // A refutation may assume that the label holds, so its unit clause is a legal
                // leaf.
                checker.allow({make_lit(labels.back())});
            }
            std::vector<Lit> stored = cnf[i];
            // A clause under a point is expected in the proof with the negated label of the newest
            // point added. The checker compares whole sets, so allowing the bare clause would not
            // cover that leaf.
            if (!labels.empty()) {
                stored.push_back(make_lit(labels.back(), true));
            }
            checker.allow(lit_set(stored));
            std::vector<Lit> lits = cnf[i];
            e->add_clause_inplace(lits, false, true);
            // The bare clause is kept for the model check: a model has to satisfy it outright, not
            // merely by making a label false.
            all.push_back(cnf[i]);
        }
        for (int k = 0; k < 3; ++k) {
            std::vector<Lit> assumptions;
            // The tries use 0, 2 and 4 random assumptions, each allowed as a unit leaf. Those of
            // earlier tries stay allowed.
            for (int i = 0; i < k * 2; ++i) {
                assumptions.push_back(random_lit(rng, vars));
                checker.allow({assumptions.back()});
            }
            if (e->solve(assumptions)) {
                EXPECT_TRUE(model_satisfies(*e, all));
            } else {
                std::string fault;
                EXPECT_TRUE(checker.check_refutation(e->get_unsat_proof(), &fault))
                    << fault << " (round " << round << ", try " << k << ")";
                ++refuted;
            }
            // Reducing between tries makes the next refutation work on a database that may have
            // lost clauses. The sum is tested at the end to show that some reduction took place.
            reduced += e->reduce_db();
        }
        // Popping the points restores the satisfiable root part, if it was.
        e->pop_backtrack_point();
        e->pop_backtrack_point();
        // The label variables must disappear with their points.
        EXPECT_EQ(e->num_vars(), vars);
        if (!e->solve()) {
            std::string fault;
            EXPECT_TRUE(checker.check_refutation(e->get_unsat_proof(), &fault)) << fault;
            ++refuted;
        }
    }
    // At most 48 solves happen, four in each of 12 rounds. The two bounds keep the test from
    // passing without having exercised refutations and reductions.
    EXPECT_GT(refuted, 10);
    EXPECT_GT(reduced, 0);
}

TEST_P(ProofTest, Pigeonhole) {
    for (int n = 2; n <= 6; ++n) {
        Engine e;
        configure(e);
        const Cnf cnf = pigeonhole(n);
        ProofChecker checker;
        for (const std::vector<Lit>& c : cnf) {
            checker.allow(lit_set(c));
        }
        // One variable for each pair of n + 1 pigeons and n holes: 6 for n = 2, 42 for n = 6.
        add_vars(*e, n * (n + 1));
        add_cnf(*e, cnf);
        EXPECT_FALSE(e->solve());
        std::string fault;
        EXPECT_TRUE(checker.check_refutation(e->get_unsat_proof(), &fault)) << fault;
        // The checker is new for each n, so the count belongs to this proof alone.
        EXPECT_GT(checker.steps_checked(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ProofTest,
                         ::testing::Values(Run{0, false}, Run{1, true}, Run{3, false}));

// Unsatisfiable under two labels: the labels enter as hypotheses for the
// walk only.
TEST(Proofs, LabelHypothesesAreTemporary) {
    Engine e;
    e.config.proof_generation = true;
    add_vars(*e, 1);
    const int a = e->push_backtrack_point();
    std::vector<Lit> x = {make_lit(0)};
    e->add_clause_inplace(x, false, true);
    const int b = e->push_backtrack_point();
    std::vector<Lit> not_x = {make_lit(0, true)};
    e->add_clause_inplace(not_x, false, true);
    EXPECT_FALSE(e->solve());
    EXPECT_EQ(e->get_unsat_level(), 2);
    // Taken after solving but before the proof is asked for, so the comparison at the end isolates
    // what building the proof leaves behind.
    const std::size_t kept = e->proof_only_clauses_.size();
    ProofChecker checker;
    checker.allow({make_lit(a)});
    checker.allow({make_lit(b)});
    checker.allow({make_lit(0), make_lit(a, true)});
    checker.allow({make_lit(0, true), make_lit(b, true)});
    std::string fault;
    EXPECT_TRUE(checker.check_refutation(e->get_unsat_proof(), &fault)) << fault;
    // The four leaves are the two labels and the two stored clauses: {x, not a} with {a} gives
    // {x}, {not x, not b} with {b} gives {not x}, and those two give the empty clause. A node met
    // again comes from the memo and is not counted twice.
    EXPECT_EQ(checker.leaves_seen(), 4u);
    EXPECT_EQ(e->reason(a), nullptr);
    EXPECT_EQ(e->reason(b), nullptr);
    for (Clause* c : e->proof_only_clauses_) {
        EXPECT_FALSE(c->size() == 1 && ((*c)[0] == make_lit(a) || (*c)[0] == make_lit(b)))
            << clause_text(*c);
    }
    EXPECT_EQ(e->proof_only_clauses_.size(), kept);
}

TEST(Proofs, RootConflictNeedsNoHypotheses) {
    Engine e;
    e.config.proof_generation = true;
    add_vars(*e, 2);
    add_cnf(*e, {{make_lit(0)}, {make_lit(0, true), make_lit(1)}});
    const std::size_t before = e->proof_only_clauses_.size();
    // The first two clauses force both variables true at the root, so this one is false as soon as
    // it is added; no solve is needed for the proof.
    std::vector<Lit> last = {make_lit(1, true), make_lit(0, true)};
    e->add_clause_inplace(last, false, true);
    EXPECT_EQ(e->get_unsat_level(), 0);
    EXPECT_EQ(e->proof_only_clauses_.size(), before);
    ProofChecker checker;
    checker.allow({make_lit(0)});
    checker.allow({make_lit(0, true), make_lit(1)});
    checker.allow({make_lit(1, true), make_lit(0, true)});
    std::string fault;
    EXPECT_TRUE(checker.check_refutation(e->get_unsat_proof(), &fault)) << fault;
}

TEST(Proofs, EmptyInputClauseIsItsOwnRefutation) {
    Engine e;
    e.config.proof_generation = true;
    add_vars(*e, 1);
    std::vector<Lit> empty;
    EXPECT_NE(e->add_clause_inplace(empty, false, true), nullptr);
    EXPECT_FALSE(e->solve());
    ProofChecker checker;
    // With only the empty clause allowed, no resolution step could pass, since no premise would
    // hold a pivot.
    checker.allow({});
    std::string fault;
    EXPECT_TRUE(checker.check_refutation(e->get_unsat_proof(), &fault)) << fault;
}

TEST(Proofs, StatusTextAndAccessors) {
    Engine e;
    e.config.proof_generation = true;
    e.config.dpll.proof_simplification = true;
    std::ostringstream out;
    e->print_proof(out);
    EXPECT_EQ(out.str(), "ERROR, NO UNSAT PROOF!\n");
    EXPECT_EQ(e->get_unsat_proof(), nullptr);
    add_vars(*e, 3 * 4);
    add_cnf(*e, pigeonhole(3));
    EXPECT_FALSE(e->solve());
    zent::proof::Proof* p = e->get_unsat_proof();
    EXPECT_NE(p, nullptr);
    // Asking again must return the same node, not a second proof.
    EXPECT_EQ(e->get_unsat_proof(), p);
    EXPECT_TRUE(e->check_unsat_proof(p, nullptr));
    out.str("");
    e->print_proof(out);
    // One line per node, premises first, so the root comes last.
    const std::string text = out.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // The search starts before the final newline, or it would find that one. For "a\nb\n" it
    // starts at index 2, finds index 1 and leaves "b\n"; a single line gives npos and is taken
    // whole.
    const std::size_t last = text.rfind('\n', text.size() - 2);
    const std::string root_line = text.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_NE(root_line.find(" RES: #"), std::string::npos) << root_line;
    EXPECT_NE(text.find(" HYP: "), std::string::npos);

    // Against an expected clause: the refutation derives the empty one only.
    std::vector<Lit> one{pos(0)};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(e->check_unsat_proof(p, &one));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR, expected: 0 , GOT: <empty>\n");
}

TEST(Proofs, CheckerRefusesBrokenSteps) {
    Engine e;
    auto hyp = [](std::vector<Lit> lits) {
        return new zent::dpll::proof::ClauseHyp(
            zent::dpll::Clause_new(false, 0, lits, false, false));
    };
    struct Case {
        const char* name;
        std::vector<Lit> first;
        Lit pivot;
        std::vector<Lit> premise;
        std::vector<Lit> expected;
        bool ok;
    };
    // In the second to fourth cases the expected clause is what a careless merge would yield, so
    // only the test of the step itself can refuse them. In the last the step is sound, giving {1},
    // and only the comparison with {2} fails.
    const Case cases[] = {
        {"a sound step", {neg(0), pos(1)}, pos(0), {pos(0), pos(2)}, {pos(1), pos(2)}, true},
        {"the running clause lacks the negation", {pos(1)}, pos(0), {pos(0)}, {pos(1)}, false},
        {"the premise lacks the pivot", {neg(0)}, pos(0), {pos(2)}, {pos(2)}, false},
        {"the premise holds both signs", {neg(0)}, pos(0), {pos(0), neg(0)}, {neg(0)}, false},
        {"a different resolvent", {neg(0), pos(1)}, pos(0), {pos(0)}, {pos(2)}, false},
    };
    for (const Case& c : cases) {
        auto* chain = new zent::dpll::proof::BooleanResolutionChain(hyp(c.first));
        chain->add_to_chain(c.pivot, hyp(c.premise));
        std::vector<Lit> expected = c.expected;
        testing::internal::CaptureStdout();
        EXPECT_EQ(e->check_unsat_proof(chain, &expected), c.ok) << c.name;
        const std::string printed = testing::internal::GetCapturedStdout();
        // The check must print something exactly when it refuses.
        EXPECT_EQ(printed.empty(), c.ok) << c.name << ": " << printed;
        chain->unref();
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(e->check_unsat_proof(nullptr, nullptr));
    testing::internal::GetCapturedStdout();
}

// Between two checks the engine may free the nodes of its last refutation and
// make new ones at the same addresses; the checker judges the node it is
// given, not one it saw there before. The second node is built in the first
// one's storage so that the address is reused whatever the allocator.
TEST(Proofs, CheckerJudgesANewNodeAtAnOldAddress) {
    using zent::dpll::proof::ClauseHyp;
    ProofChecker checker;
    // Both clauses are allowed, so a failure below can only come from the derived clause and not
    // from an unknown leaf.
    checker.allow({pos(0)});
    checker.allow({neg(0)});
    alignas(ClauseHyp) unsigned char storage[sizeof(ClauseHyp)];
    std::string fault;
    auto* first = new (storage) ClauseHyp(zent::dpll::Clause_new(false, 1, {pos(0)}, false, false));
    EXPECT_TRUE(checker.derives(first, {pos(0)}, &fault)) << fault;
    // The node lives in the local buffer, so it is destroyed in place and never deleted.
    first->~ClauseHyp();
    auto* second =
        new (storage) ClauseHyp(zent::dpll::Clause_new(false, 2, {neg(0)}, false, false));
    // A memo entry left from the first node would answer {pos(0)} here, because the address is the
    // same.
    EXPECT_TRUE(checker.derives(second, {neg(0)}, &fault)) << fault;
    EXPECT_FALSE(checker.derives(second, {pos(0)}, &fault));
    second->~ClauseHyp();
}

// A refutation outlives its engine; releasing it afterwards frees every
// node and clause (ASan reports a leak or a use after free otherwise).
TEST(Proofs, RefutationOutlivesTheEngine) {
    zent::proof::Proof* p = nullptr;
    {
        Engine e;
        e.config.proof_generation = true;
        add_vars(*e, 4 * 5);
        add_cnf(*e, pigeonhole(4));
        EXPECT_FALSE(e->solve());
        p = e->get_unsat_proof();
        ASSERT_NE(p, nullptr);
        // The test's own reference has to be taken while the engine still exists; the final unref
        // gives it back.
        ++p->ref_count;
    }
    ProofChecker checker;
    for (const std::vector<Lit>& c : pigeonhole(4)) {
        checker.allow(lit_set(c));
    }
    std::string fault;
    EXPECT_TRUE(checker.check_refutation(p, &fault)) << fault;
    p->unref();
}

} // namespace
