// The CNF encoders of and-inverter graphs against the truth tables of random
// graphs, the stored covers checked whole, the cut operations and the AIGER
// text read back.
#include "zentrov/aig/aigcnf.h"

#include "tests/zentrov/theory/bv/bv_testing.h"
#include "zentrov/theory/bv/aigclausesink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zent::AigManager;
using zent::bv::AigClauseSink;
using Cut = AigManager::Cut;
using edge = AigManager::edge;
using bvtesting::BvLit;
using bvtesting::BvLitList;
using bvtesting::Propagator;
using bvtesting::RecordingSink;

// Complementing an edge changes its sign and not its node, so e and neg(e) share one node
// reference. Tables and the label map both key on that reference and apply the sign separately.
edge neg(edge e) {
    return AigManager::aig_not(e);
}

// Truth tables of edges over variables 1..n: bit s of word s / 64 is the
// value under the assignment whose bit v - 1 is variable v.
class Tables {
public:
    // One 64-bit word covers up to six variables. With fewer than six the table repeats inside the
    // word, and with more the words double per variable: n = 8 gives 4 words for 256 assignments.
    explicit Tables(unsigned n) : words_(n >= 6 ? (1u << (n - 6)) : 1) {}

    // Only the unsigned node is memoised. A complemented edge inverts its own copy of the table,
    // so the stored one stays valid for both signs.
    std::vector<std::uint64_t> of(edge e) {
        std::vector<std::uint64_t> t = of_node(AigManager::aig_node_ref(e));
        if (AigManager::aig_sign(e)) {
            for (std::uint64_t& w : t) {
                w = ~w;
            }
        }
        return t;
    }
    bool value(const std::vector<std::uint64_t>& t, std::uint64_t s) const {
        return (t[s / 64] >> (s % 64)) & 1;
    }

private:
    std::vector<std::uint64_t> of_node(unsigned long node) {
        // The memo keeps a shared node from being expanded once per path, which could grow
        // exponentially with depth. Its key is the bare node reference, so one Tables object must
        // serve a single manager.
        auto found = memo_.find(node);
        if (found != memo_.end()) {
            return found->second;
        }
        std::vector<std::uint64_t> t(words_);
        if (AigManager::aig_is_and(node)) {
            const std::vector<std::uint64_t> a = of(AigManager::aig_first(node));
            const std::vector<std::uint64_t> b = of(AigManager::aig_second(node));
            for (std::size_t i = 0; i < words_; ++i) {
                t[i] = a[i] & b[i];
            }
        } else {
            const int v = AigManager::aig_var_number(node);
            for (std::uint64_t s = 0; s < std::uint64_t(words_) * 64; ++s) {
                // Variable number 0 marks the constant node, whose table is all ones. For v = 2
                // the bit is set when bit 1 of s is set, so s = 2, 3, 6, 7 and so on.
                if (v == 0 || ((s >> (v - 1)) & 1)) {
                    t[s / 64] |= std::uint64_t(1) << (s % 64);
                }
            }
        }
        memo_[node] = t;
        return t;
    }

    std::size_t words_;
    std::map<unsigned long, std::vector<std::uint64_t>> memo_;
};

// A graph of shared random conjunctions over n variables.
std::vector<edge> random_graph(AigManager& aig, unsigned n, int gates, std::mt19937& rng) {
    // Yields an index from 0 to k - 1, so k must be at least 1. pick(2) serves as a coin toss.
    auto pick = [&](std::size_t k) {
        return std::uniform_int_distribution<std::size_t>(0, k - 1)(rng);
    };
    std::vector<edge> pool;
    for (unsigned v = 1; v <= n; ++v) {
        pool.push_back(aig.aig_var(static_cast<int>(v)));
    }
    for (int k = 0; k < gates; ++k) {
        // Recent gates are picked more often, so the cones grow deep.
        const std::size_t size = pool.size();
        // Half of the time the operand comes from the last 12 entries, or from the whole pool
        // while it is smaller than that. The min keeps the subtraction from going below zero.
        const std::size_t i =
            pick(2) ? size - 1 - pick(std::min<std::size_t>(size, 12)) : pick(size);
        const std::size_t j = pick(size);
        const edge a = pick(2) ? neg(pool[i]) : pool[i];
        const edge b = pick(2) ? neg(pool[j]) : pool[j];
        // About one gate in four is an equivalence, which brings in complemented and shared inner
        // nodes that plain conjunctions would give less often.
        const edge g = pick(4) == 0 ? aig.aig_iff(a, b) : aig.aig_and(a, b);
        // Two operands can simplify to a constant of either sign. Comparing node references
        // catches both, and leaving constants out keeps later gates from collapsing.
        if (AigManager::aig_node_ref(g) != AigManager::aig_node_ref(aig.aig_true())) {
            pool.push_back(g);
        }
    }
    return pool;
}

// Clauses and labels outlive a single request: each encode call makes a new sink over the same two
// members. A later request therefore finds the nodes that earlier ones labelled, which the tests
// of repeated requests depend on.
struct Encoding {
    AigClauseSink sink(std::vector<unsigned long>* new_labels = nullptr) {
        return AigClauseSink(nullptr, clauses, &labels, new_labels);
    }
    // Returns the literal that stands for the root edge, sign included. When new_labels is not
    // null it receives the nodes labelled during this call.
    BvLit encode(AigManager& aig, edge root, bool ls, std::vector<unsigned long>* new_labels) {
        AigClauseSink s = sink(new_labels);
        if (ls) {
            aig.aig2cnf_ls(root, s);
        } else {
            aig.aig2cnf_tseitin(root, s);
        }
        return s.result;
    }
    // The labelled variables' literals under assignment s.
    BvLitList assumptions(AigManager& aig, unsigned n, std::uint64_t s) const {
        BvLitList out;
        for (unsigned v = 1; v <= n; ++v) {
            auto found = labels.find(AigManager::aig_node_ref(aig.aig_var(static_cast<int>(v))));
            // A variable outside the encoded cones, or one whose node needed no label, has no
            // literal and is skipped. With s = 5 variables 1 and 3 are assumed true and variable 2
            // false.
            if (found != labels.end()) {
                out.push_back(((s >> (v - 1)) & 1) ? found->second : -found->second);
            }
        }
        return out;
    }

    RecordingSink clauses;
    AigClauseSink::Labels labels;
};

// Every assignment of the inputs: propagation forces each root literal to
// the graph's value, and the assignment it reaches satisfies every clause.
void check_forced(AigManager& aig, unsigned n, const Encoding& enc,
                  const std::vector<std::pair<edge, BvLit>>& roots) {
    // The expected tables come straight from the graph and are computed once, before the loop over
    // all 2^n assignments, so n has to stay small.
    Tables tables(n);
    std::vector<std::vector<std::uint64_t>> expected;
    for (const auto& root : roots) {
        expected.push_back(tables.of(root.first));
    }
    Propagator p(enc.clauses.clauses);
    for (std::uint64_t s = 0; s < (std::uint64_t(1) << n); ++s) {
        // An ASSERT leaves only this helper, so a calling test carries on after a failure here.
        // Only the inputs are assumed; the gate values have to follow by propagation, with no
        // search.
        ASSERT_TRUE(p.run(enc.assumptions(aig, n, s))) << s;
        for (std::size_t r = 0; r < roots.size(); ++r) {
            // The root must come out as exactly 1 or -1. Any other value means that the clauses
            // left it undetermined, which fails just like a wrong value.
            ASSERT_EQ(p.value(roots[r].second), tables.value(expected[r], s) ? 1 : -1)
                << "root " << r << " assignment " << s;
        }
        ASSERT_TRUE(p.all_satisfied()) << s;
    }
}

TEST(AigCnf, BothEncodersForceRandomGraphsUnderEveryAssignment) {
    std::mt19937 rng(102);
    for (int round = 0; round < 6; ++round) {
        // Integer division gives 4, 5, 7, 8, 10 and 12 variables over the six rounds, so the
        // largest check runs through 4096 assignments.
        const unsigned n = 4 + static_cast<unsigned>(round) * 8 / 5;
        for (bool ls : {false, true}) {
            SCOPED_TRACE(std::string(ls ? "logic synthesis" : "tseitin") + " round " +
                         std::to_string(round));
            AigManager aig;
            // The generator is not reseeded between encoders, so each of them works on a different
            // graph within the same round.
            const std::vector<edge> pool = random_graph(aig, n, 150 + 40 * round, rng);
            Encoding enc;
            // Two requests over overlapping cones: the second sees the
            // labels of the first as inputs and only encodes new nodes.
            const edge first = pool[pool.size() - 1 - pool.size() / 3];
            const edge second = pool.back();
            const BvLit r1 = enc.encode(aig, first, ls, nullptr);
            // Marks where the second request's clauses begin, since both requests append to the
            // same recording.
            const std::size_t before = enc.clauses.clauses.size();
            std::vector<unsigned long> fresh;
            const BvLit r2 = enc.encode(aig, second, ls, &fresh);
            std::set<BvLit> fresh_atoms;
            for (unsigned long node : fresh) {
                fresh_atoms.insert(enc.labels.find(node)->second);
            }
            for (std::size_t c = before; c < enc.clauses.clauses.size(); ++c) {
                const BvLitList clause = enc.clauses.clauses[c];
                ASSERT_FALSE(clause.empty());
                // The first literal of a clause belongs to the gate that the clause defines.
                // Stripping its sign gives the atom, which must be one that the second request
                // introduced; otherwise a node already encoded was defined again.
                const BvLit head = clause[0] < 0 ? -clause[0] : clause[0];
                EXPECT_TRUE(fresh_atoms.count(head)) << "clause " << c;
            }
            // Both roots are checked against the combined clauses, so the second request must not
            // disturb what the first one established.
            check_forced(aig, n, enc, {{first, r1}, {second, r2}});
        }
    }
}

TEST(AigCnf, ConjunctionOfFourVariablesIsOneGate) {
    AigManager aig;
    const edge x = aig.aig_var(1), y = aig.aig_var(2), z = aig.aig_var(3), w = aig.aig_var(4);
    // Encoded gate by gate, these three conjunctions would need nine clauses and seven labels.
    // Folding the inner nodes into one four-input gate leaves four binary clauses and one long
    // clause.
    const edge g = aig.aig_and(aig.aig_and(x, y), aig.aig_and(z, w));
    Encoding enc;
    const BvLit r = enc.encode(aig, g, false, nullptr);
    ASSERT_EQ(enc.clauses.clauses.size(), 5u);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(enc.clauses.clauses[c].size(), 2u);
        // Each binary clause says that the gate implies one input. The fifth clause, checked
        // below, has the gate's positive literal first and covers the opposite direction.
        EXPECT_EQ(enc.clauses.clauses[c][0], -r);
    }
    EXPECT_EQ(enc.clauses.clauses[4].size(), 5u);
    EXPECT_EQ(enc.clauses.clauses[4][0], r);
    // Labels: the four inputs and the gate, none for the inner nodes.
    EXPECT_EQ(enc.labels.size(), 5u);
    check_forced(aig, 4, enc, {{g, r}});
}

TEST(AigCnf, SharedOrComplementedInnerNodesAreGatesOfTheirOwn) {
    struct Case {
        const char* what;
        // Each case builds its graph through a function because edges belong to a manager, and
        // every case gets a new one.
        std::function<edge(AigManager&, edge, edge, edge, edge)> make;
        std::size_t labels;
    };
    const Case cases[] = {
        {"inner node used twice",
         [](AigManager& a, edge x, edge y, edge z, edge w) {
             const edge i = a.aig_and(x, y);
             return a.aig_and(a.aig_and(i, z), a.aig_and(i, w));
         },
         // x, y, z, w, the shared node and the root
         6},
        {"inner node under a complemented edge",
         [](AigManager& a, edge x, edge y, edge z, edge w) {
             // The complemented edge keeps x AND y from being folded into the parent, so it needs
             // its own label. z AND w is still folded, which gives four inputs, the inner node and
             // the root.
             return a.aig_and(neg(a.aig_and(x, y)), a.aig_and(z, w));
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AigManager aig;
        const edge root =
            c.make(aig, aig.aig_var(1), aig.aig_var(2), aig.aig_var(3), aig.aig_var(4));
        Encoding enc;
        const BvLit r = enc.encode(aig, root, false, nullptr);
        EXPECT_EQ(enc.labels.size(), c.labels);
        check_forced(aig, 4, enc, {{root, r}});
    }
}

TEST(AigCnf, ALabelledRootEmitsNothing) {
    for (bool ls : {false, true}) {
        AigManager aig;
        const edge g = aig.aig_and(aig.aig_var(1), neg(aig.aig_var(2)));
        Encoding enc;
        const BvLit r = enc.encode(aig, g, ls, nullptr);
        const std::size_t clauses = enc.clauses.clauses.size();
        // Labels are stored per node, so asking for the complement finds the same label and only
        // flips the sign. The clause count compared below must not move for either request.
        EXPECT_EQ(enc.encode(aig, neg(g), ls, nullptr), -r);
        EXPECT_EQ(enc.encode(aig, g, ls, nullptr), r);
        EXPECT_EQ(enc.clauses.clauses.size(), clauses);
    }
}

TEST(AigCnf, TheConstantAloneIsAFreshOrPresetLiteral) {
    for (bool ls : {false, true}) {
        AigManager aig;
        Encoding enc;
        const BvLit r = enc.encode(aig, aig.aig_false(), ls, nullptr);
        EXPECT_TRUE(enc.clauses.clauses.empty());
        // The false edge is the complement of the constant's node, so it gets the negation of that
        // node's literal, which is 2 here. No clause pins the literal down.
        EXPECT_EQ(r, -2);
        Encoding preset;
        AigClauseSink s = preset.sink();
        // The preset has to be made on the sink that does the encoding, and before it starts. The
        // constant then resolves to 7 and no atom is created.
        s.preset(AigManager::aig_node_ref(aig.aig_true()), 7);
        if (ls) {
            aig.aig2cnf_ls(aig.aig_true(), s);
        } else {
            aig.aig2cnf_tseitin(aig.aig_true(), s);
        }
        EXPECT_EQ(s.result, 7);
        EXPECT_EQ(preset.clauses.num_atoms(), 0);
    }
}

// x AND y AND w AND NOT x AND z, built so that no rewriting sees the
// contradiction: the cut over {x, y, w, z} has the constant table.
TEST(AigCnf, ACutWithAConstantTableGivesOneUnitClause) {
    AigManager aig;
    const edge x = aig.aig_var(1), y = aig.aig_var(2), z = aig.aig_var(3), w = aig.aig_var(4);
    const edge c = aig.aig_and(aig.aig_and(x, y), w);
    const edge b = aig.aig_and(neg(x), z);
    const edge n = aig.aig_and(c, b);
    // If aig_and had already reduced the contradiction to a constant, the cut code would not be
    // reached, so the test first makes sure that a real gate is left.
    ASSERT_TRUE(AigManager::aig_is_and(n));
    Encoding enc;
    const BvLit r = enc.encode(aig, n, true, nullptr);
    ASSERT_EQ(enc.clauses.clauses.size(), 1u);
    EXPECT_EQ(enc.clauses.clauses[0], BvLitList{-r});
    // The constant table depends on no leaf, so the root is the only node labelled and none of the
    // four inputs gets a literal.
    EXPECT_EQ(enc.labels.size(), 1u);
}

TEST(AigCuts, CutLimitByConeSize) {
    // Each threshold is probed on both sides, since the upper bounds are inclusive: a cone of
    // 100000 nodes still gets 10 cuts, while 100001 gets 8.
    const std::pair<std::size_t, unsigned> rows[] = {
        {1, 10},     {100000, 10}, {100001, 8},  {500000, 8},
        {500001, 5}, {1000000, 5}, {1000001, 4}, {50000000, 4},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AigManager::cut_limit(row.first), row.second) << row.first;
    }
}

// Six variables and helpers that translate between variable numbers and leaf ids. The variables
// are created in ascending order, and leaf[v - 1] holds the node id of variable v.
struct CutBench {
    CutBench() {
        for (int v = 1; v <= 6; ++v) {
            leaf.push_back(AigManager::aig_node_ref(aig.aig_var(v)));
        }
    }
    // A cut of the numbered variables, leaves by decreasing id.
    Cut cut(std::vector<int> vars, std::uint16_t table = 0) const {
        Cut c = AigManager::constant_cut();
        std::sort(vars.rbegin(), vars.rend());
        for (int v : vars) {
            Cut one = AigManager::trivial_cut(leaf[v - 1]);
            Cut merged;
            EXPECT_TRUE(AigManager::merge_cuts(c, one, merged));
            c = merged;
        }
        // The table is set last because it is indexed by the final leaf order. For {1, 2} the
        // leaves are 2 and then 1, so bit 0 of a row index is the value of variable 2.
        c.truth_table = table;
        return c;
    }
    // Keeps the order of the leaves, so the result normally descends. A leaf that is none of the
    // six variables is skipped, which makes the trivial cut of a gate read as an empty list.
    std::vector<int> vars_of(const Cut& c) const {
        std::vector<int> out;
        for (int i = 0; i < c.size; ++i) {
            for (int v = 1; v <= 6; ++v) {
                if (leaf[v - 1] == c.leaves[i]) {
                    out.push_back(v);
                }
            }
        }
        return out;
    }
    AigManager aig;
    std::vector<unsigned long> leaf;
};

TEST(AigCuts, MergeSortsByDecreasingIdAndFailsAboveFourLeaves) {
    CutBench b;
    struct Row {
        std::vector<int> first, second, merged; // empty merged: fails
    };
    const Row rows[] = {
        {{1, 2}, {3}, {3, 2, 1}},
        {{1, 3, 5}, {2, 3, 4}, {5, 4, 3, 2, 1}},
        {{1, 2, 3}, {4, 5, 6}, {}},
        {{1, 2, 3}, {2, 3, 4}, {4, 3, 2, 1}},
        {{2}, {2}, {2}},
        {{}, {6}, {6}},
    };
    for (const Row& row : rows) {
        Cut out;
        const bool ok = AigManager::merge_cuts(b.cut(row.first), b.cut(row.second), out);
        // A row expects failure either by an empty list or by spelling out a union that is too
        // large, such as {5, 4, 3, 2, 1} from {1, 3, 5} and {2, 3, 4}.
        if (row.merged.empty() || row.merged.size() > 4) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(b.vars_of(out), row.merged);
        // The merged signature must be the bitwise OR of the two input signatures, also when the
        // cuts share leaves.
        EXPECT_EQ(out.signature, b.cut(row.first).signature | b.cut(row.second).signature);
    }
}

TEST(AigCuts, FilterRemovesSupersetsAndRejectsDominatedCuts) {
    CutBench b;
    struct Row {
        const char* what;
        std::vector<std::vector<int>> list;
        std::vector<int> cut;
        bool rejected;
        std::vector<std::vector<int>> after;
    };
    // In the fourth row {1, 2} removes {1, 2, 3}, the last entry {1, 2, 4} takes its place and is
    // removed in turn, and {4} remains. An accepted cut is not added to the list by filter_cut, so
    // the first row ends empty.
    const Row rows[] = {
        {"{x,y} removes {x,y,z}", {{1, 2, 3}}, {1, 2}, false, {}},
        {"{x,y,z} against {x,y} is rejected", {{1, 2}}, {1, 2, 3}, true, {{1, 2}}},
        {"an equal cut is rejected", {{1, 2}}, {1, 2}, true, {{1, 2}}},
        {"the last cut moves into a removed place and is examined",
         {{1, 2, 3}, {4}, {1, 2, 4}},
         {1, 2},
         false,
         {{4}}},
        {"removals before a rejection stay", {{1, 2, 3}, {2}}, {1, 2}, true, {{2}}},
        {"unrelated cuts stay", {{3, 4}, {1, 5}}, {1, 2}, false, {{3, 4}, {1, 5}}},
    };
    for (const Row& row : rows) {
        std::vector<Cut> list;
        for (const auto& vars : row.list) {
            list.push_back(b.cut(vars));
        }
        EXPECT_EQ(AigManager::filter_cut(b.cut(row.cut), list), row.rejected) << row.what;
        std::vector<std::vector<int>> after;
        for (const Cut& c : list) {
            std::vector<int> vars = b.vars_of(c);
            // Only the variables inside a cut are sorted, to match how the rows are written. The
            // order of the cuts in the list is part of what is compared.
            std::sort(vars.begin(), vars.end());
            after.push_back(vars);
        }
        EXPECT_EQ(after, row.after) << row.what;
    }
}

// Brute force over the 16 assignments of the merged leaves.
TEST(AigCuts, TruthTablesOverMergedLeavesAndMinimisedSupport) {
    CutBench b;
    std::mt19937 rng(4);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> all = {1, 2, 3, 4, 5, 6};
        std::shuffle(all.begin(), all.end(), rng);
        const std::vector<int> va(all.begin(), all.begin() + 1 + rng() % 3);
        // Both cuts draw on the first four shuffled variables: va takes one to three from the
        // front, vb one or two from the third on. Their union therefore has at most four leaves,
        // and they overlap when va has three.
        std::vector<int> vb(all.begin() + 2, all.begin() + 3 + rng() % 2);
        if (rng() % 2) {
            // Forces a shared leaf in about half of the rounds. vb starts at the third shuffled
            // entry, so va[0] cannot already be in it.
            vb.push_back(va[0]);
        }
        Cut c1 = b.cut(va);
        Cut c2 = b.cut(vb);
        // Random functions of the leaves, repeated beyond them.
        auto random_table = [&](int size) {
            std::uint16_t t = 0;
            const unsigned rows = 1u << size;
            const unsigned bits = rng();
            for (unsigned m = 0; m < 16; ++m) {
                // A function of fewer than four leaves fills all 16 rows by repetition: with two
                // leaves, row 6 copies row 2.
                t |= static_cast<std::uint16_t>(((bits >> (m % rows)) & 1) << m);
            }
            return t;
        };
        c1.truth_table = random_table(c1.size);
        c2.truth_table = random_table(c2.size);
        const bool n1 = rng() % 2, n2 = rng() % 2;
        Cut merged;
        if (!AigManager::merge_cuts(c1, c2, merged)) {
            continue;
        }
        merged.truth_table = AigManager::cut_compute_truth_table(merged, c1, n1, c2, n2);
        // The value of a cut under an assignment of variables 1..6.
        auto eval = [&](const Cut& c, unsigned assignment) {
            const std::vector<int> vars = b.vars_of(c);
            unsigned m = 0;
            for (int i = 0; i < c.size; ++i) {
                // Bit i of the row index is the value of leaf i, in leaf order and not by variable
                // number. For the leaves 5 and 2 with only variable 5 true, the row is 1.
                m |= ((assignment >> (vars[i] - 1)) & 1u) << i;
            }
            return ((c.truth_table >> m) & 1) != 0;
        };
        for (unsigned s = 0; s < 64; ++s) {
            // Comparing with n1 or n2 flips a value exactly when that input is complemented.
            // Running over all six variables lets the cuts be compared without matching their leaf
            // orders.
            EXPECT_EQ(eval(merged, s), (eval(c1, s) != n1) && (eval(c2, s) != n2));
        }
        Cut minimised = merged;
        // The return value says whether a leaf was dropped. Passing true lets a merged table that
        // turned out constant lose all of its leaves.
        const bool shrank = AigManager::cut_minimize_support(minimised, true);
        EXPECT_EQ(shrank, minimised.size < merged.size);
        for (unsigned s = 0; s < 64; ++s) {
            EXPECT_EQ(eval(minimised, s), eval(merged, s));
        }
        // What is left depends on every leaf, and the table repeats beyond.
        Cut again = minimised;
        // A second pass must find nothing more to drop, which shows that one call reaches the
        // smallest support.
        EXPECT_FALSE(AigManager::cut_minimize_support(again, true));
        const unsigned rows = 1u << minimised.size;
        for (unsigned m = 0; m < 16; ++m) {
            EXPECT_EQ((minimised.truth_table >> m) & 1, (minimised.truth_table >> (m % rows)) & 1);
        }
    }
    // A constant table shrinks to no leaf only when allowed.
    Cut c = b.cut({1, 2}, 0x0000);
    // With the flag off, the constant table keeps both leaves although it depends on neither.
    EXPECT_FALSE(AigManager::cut_minimize_support(c, false));
    EXPECT_EQ(c.size, 2);
    EXPECT_TRUE(AigManager::cut_minimize_support(c, true));
    EXPECT_EQ(c.size, 0);
    EXPECT_EQ(c.signature, 0u);
}

// Hand-made cut lists over variables of cost 0: equal clause counts, and
// parent counts that decide or not.
TEST(AigCuts, CostTiesGoToMoreParentsThenToTheEarlierCut) {
    struct Row {
        const char* what;
        int parents_y, parents_z;
        std::uint16_t table_a, table_b; // over {x,y} and {y,z}
        std::vector<int> chosen;
    };
    // Bit m of a table is its value in row m, and the two-leaf pattern repeats in every hex digit:
    // 8 is row 3 alone, E is rows 1 to 3, and 6 is rows 1 and 2. AND and OR take three clauses
    // each, XOR takes four.
    const std::uint16_t and2 = 0x8888;
    const std::uint16_t or2 = 0xEEEE;
    const std::uint16_t xor2 = 0x6666;
    // In the first row z has three parents, which favours the cut {y, z}. In the second x and z
    // have one parent each, so both cuts have equal counts. In the third the four clauses of XOR
    // outweigh z's five parents.
    const Row rows[] = {
        {"equal cost, more parents wins", 1, 3, and2, and2, {3, 2}},
        {"equal cost and parents: the earlier stays", 2, 1, and2, or2, {2, 1}},
        {"the cheaper cut wins whatever the parents", 1, 5, and2, xor2, {2, 1}},
    };
    for (const Row& row : rows) {
        CutBench b;
        const edge x = b.aig.aig_var(1), y = b.aig.aig_var(2), z = b.aig.aig_var(3);
        const edge g = b.aig.aig_and(x, y);
        const edge n = b.aig.aig_and(g, z);
        AigManager::CutMap cuts;
        for (int v = 1; v <= 3; ++v) {
            cuts[b.leaf[v - 1]].push_back(AigManager::trivial_cut(b.leaf[v - 1]));
        }
        cuts[AigManager::aig_node_ref(g)] = {AigManager::trivial_cut(g), b.cut({1, 2}, and2)};
        // Neither two-leaf cut computes n itself. The tables only set the clause counts that
        // compute_best_cuts compares, and the order in the list decides a full tie.
        cuts[AigManager::aig_node_ref(n)] = {AigManager::trivial_cut(n), b.cut({1, 2}, row.table_a),
                                             b.cut({2, 3}, row.table_b)};
        AigManager::ParentMap parents;
        parents[n] = 0;
        parents[g] = 1;
        parents[b.leaf[0]] = 1;
        parents[b.leaf[1]] = row.parents_y;
        parents[b.leaf[2]] = row.parents_z;
        AigManager::SopData sop;
        AigManager::cnf_init_sop_data(sop);
        std::vector<unsigned long> stack;
        b.aig.compute_best_cuts(stack, n, cuts, parents, sop);
        EXPECT_TRUE(stack.empty());
        // The chosen cut ends up at the front of the node's list, where the trivial cut was before
        // the call.
        EXPECT_EQ(b.vars_of(cuts[AigManager::aig_node_ref(n)][0]), row.chosen) << row.what;
    }
}

TEST(AigCuts, ParentCountsCoverTheCone) {
    AigManager aig;
    const edge x = aig.aig_var(1), y = aig.aig_var(2), z = aig.aig_var(3), w = aig.aig_var(4);
    const edge g = aig.aig_and(x, y);
    const edge r = aig.aig_and(aig.aig_and(g, z), aig.aig_and(g, neg(w)));
    ASSERT_TRUE(AigManager::aig_is_and(r));
    AigManager::ParentMap parents;
    std::vector<unsigned long> stack;
    aig.find_parents(stack, neg(r), parents);
    EXPECT_TRUE(stack.empty());
    // The complemented root's own entry, its two children, g, z, w, x, y.
    EXPECT_EQ(parents.size(), 8u);
    // The root's entry sits under the signed edge that was passed in, with no parents. The other
    // entries use bare nodes, so w is found although it is reached through a complemented edge.
    EXPECT_EQ(parents[neg(r)], 0);
    EXPECT_EQ(parents[AigManager::aig_node_ref(g)], 2);
    EXPECT_EQ(parents[AigManager::aig_node_ref(w)], 1);
    // g is reached from two parents but expanded once, so x counts one parent and not two.
    // is_shared is true for g with its two parents and false for x with one.
    EXPECT_EQ(parents[AigManager::aig_node_ref(x)], 1);
    EXPECT_TRUE(AigManager::is_shared(AigManager::aig_node_ref(g), parents));
    EXPECT_FALSE(AigManager::is_shared(AigManager::aig_node_ref(x), parents));
    EXPECT_FALSE(AigManager::is_shared(AigManager::aig_node_ref(r), parents));
}

// Every table's cover: its cubes' disjunction is the table, each cube is a
// prime implicant over the variables the table depends on, and no cube can
// be left out.
TEST(AigSop, EveryCoverIsAnIrredundantCoverOfPrimeCubes) {
    AigManager::SopData sop;
    AigManager::cnf_init_sop_data(sop);
    ASSERT_EQ(sop.size(), 65536u);
    EXPECT_TRUE(sop[0].empty());
    // on[k] holds the rows in which leaf k is true, so ANDing these masks or their complements
    // gives the rows of a cube.
    const std::uint16_t on[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
    // Minterms of a cube, and of the cube without the literal of leaf k.
    auto minterms = [&](int value, int skip) {
        std::uint16_t m = 0xFFFF;
        for (int k = 3; k >= 0; --k, value /= 3) {
            const int digit = value % 3;
            if (k == skip || digit == 2) {
                continue;
            }
            m &= digit == 1 ? on[k] : static_cast<std::uint16_t>(~on[k]);
        }
        return m;
    };
    auto digit_of = [](int value, int k) {
        for (int i = 3; i > k; --i) {
            value /= 3;
        }
        return value % 3;
    };
    for (unsigned t = 0; t < 65536; ++t) {
        const std::vector<char>& cover = sop[t];
        bool depends[4];
        for (int k = 0; k < 4; ++k) {
            const unsigned shift = 1u << k;
            // Compares each row in which leaf k is false with the row 2^k higher, where only leaf
            // k differs. One difference is enough to make the table depend on that leaf.
            depends[k] = (((t >> shift) ^ t) & ~on[k] & 0xFFFF) != 0;
        }
        std::uint16_t all = 0;
        for (std::size_t i = 0; i < cover.size(); ++i) {
            const int value = static_cast<unsigned char>(cover[i]);
            // 80 is 2222 in base 3, the cube with no literal at all, and so the largest valid
            // code.
            ASSERT_LE(value, 80) << t;
            const std::uint16_t m = minterms(value, -1);
            all |= m;
            for (int k = 0; k < 4; ++k) {
                if (digit_of(value, k) == 2) {
                    continue;
                }
                ASSERT_TRUE(depends[k]) << "table " << t << " cube " << value;
                // Prime: without any one literal the cube leaves the table.
                ASSERT_NE(minterms(value, k) & ~t & 0xFFFF, 0) << "table " << t;
            }
            std::uint16_t others = 0;
            for (std::size_t j = 0; j < cover.size(); ++j) {
                if (j != i) {
                    others |= minterms(static_cast<unsigned char>(cover[j]), -1);
                }
            }
            // The cubes together cover exactly t, so if the others alone differ from t, this cube
            // covers a row that they miss.
            ASSERT_NE(others, t) << "table " << t << " cube " << i << " is redundant";
        }
        ASSERT_EQ(all, t) << t;
    }
}

// Reads ASCII AIGER back into truth tables over its inputs.
std::vector<bool> read_aiger(const std::string& text, unsigned& inputs) {
    std::istringstream in(text);
    std::string magic;
    unsigned m = 0, latches = 0, outputs = 0, ands = 0;
    in >> magic >> m >> inputs >> latches >> outputs >> ands;
    EXPECT_EQ(magic, "aag");
    EXPECT_EQ(latches, 0u);
    EXPECT_EQ(outputs, 1u);
    std::vector<unsigned> input_lits(inputs);
    for (unsigned& l : input_lits) {
        in >> l;
    }
    unsigned output = 0;
    in >> output;
    std::vector<std::array<unsigned, 3>> gates(ands);
    for (auto& g : gates) {
        in >> g[0] >> g[1] >> g[2];
    }
    std::vector<bool> table;
    for (unsigned s = 0; s < (1u << inputs); ++s) {
        // Indexed by variable, with -1 for not yet computed. Variable 0 is the constant false,
        // which makes literal 0 false and literal 1 true.
        std::vector<int> value(m + 1, -1);
        value[0] = 0;
        for (unsigned i = 0; i < inputs; ++i) {
            value[input_lits[i] / 2] = (s >> i) & 1;
        }
        // The lowest bit of a literal is its complement flag. An uncomputed variable stays
        // negative under either sign, as -1 ^ 1 is -2, so the checks below catch a gate listed
        // before its operands.
        auto lit = [&](unsigned l) { return value[l / 2] ^ static_cast<int>(l & 1); };
        for (const auto& g : gates) {
            EXPECT_GE(lit(g[1]), 0);
            EXPECT_GE(lit(g[2]), 0);
            value[g[0] / 2] = lit(g[1]) & lit(g[2]);
        }
        table.push_back(lit(output) == 1);
    }
    return table;
}

TEST(AigAiger, ASmallConeExactlyAndReadBack) {
    AigManager aig;
    const edge x = aig.aig_var(1), y = aig.aig_var(2), z = aig.aig_var(3);
    const edge g = aig.aig_and(x, neg(y));
    const edge r = aig.aig_and(neg(g), z);
    std::ostringstream out;
    // A complemented root adds no gate and shows only in the output line. The variables are
    // numbered y 1, x 2, g 3, z 4 and r 5, so r is literal 10 and its complement 11; the line "6 4
    // 3" is g = x AND NOT y.
    aig.aig2aiger(neg(r), out);
    // r is (z and not g): the second child's cone is numbered first, g's
    // (y before x, then g), then z and r.
    EXPECT_EQ(out.str(), "aag 5 3 0 1 2\n"
                         "2\n"
                         "4\n"
                         "8\n"
                         "11\n"
                         "6 4 3\n"
                         "10 8 7\n");
    unsigned inputs = 0;
    const std::vector<bool> table = read_aiger(out.str(), inputs);
    ASSERT_EQ(inputs, 3u);
    // Inputs in numbering order: y, x, z.
    for (unsigned s = 0; s < 8; ++s) {
        const bool vy = s & 1, vx = (s >> 1) & 1, vz = (s >> 2) & 1;
        // The graph's formula written out by hand, so the text is checked by meaning as well as by
        // its exact characters.
        EXPECT_EQ(table[s], !(!(vx && !vy) && vz)) << s;
    }
}

TEST(AigAiger, TheConstantIsAigersConstant) {
    AigManager aig;
    struct Row {
        edge e;
        const char* text;
    };
    const edge x = aig.aig_var(1);
    // aig_nosimpl_and keeps a gate that has a constant operand. That operand prints as literal 0
    // or 1 and takes no variable, so x is literal 2 and the gate 4. The complemented last root
    // prints as 5.
    const Row rows[] = {
        {aig.aig_true(), "aag 0 0 0 1 0\n1\n"},
        {aig.aig_false(), "aag 0 0 0 1 0\n0\n"},
        {aig.aig_nosimpl_and(x, aig.aig_false()), "aag 2 1 0 1 1\n2\n4\n4 0 2\n"},
        {neg(aig.aig_nosimpl_and(aig.aig_true(), x)), "aag 2 1 0 1 1\n2\n5\n4 1 2\n"},
    };
    for (const Row& row : rows) {
        std::ostringstream out;
        aig.aig2aiger(row.e, out);
        EXPECT_EQ(out.str(), row.text);
    }
}

// The inputs are the cone's variables in the order the numbering meets
// them: some ordering of the variables gives the graph's truth table.
TEST(AigAiger, RandomConesReadBackToTheirTruthTables) {
    std::mt19937 rng(23);
    for (int round = 0; round < 5; ++round) {
        AigManager aig;
        const unsigned n = 6;
        const std::vector<edge> pool = random_graph(aig, n, 60, rng);
        const edge root = rng() % 2 ? neg(pool.back()) : pool.back();
        std::ostringstream out;
        aig.aig2aiger(root, out);
        unsigned inputs = 0;
        const std::vector<bool> table = read_aiger(out.str(), inputs);
        ASSERT_LE(inputs, n);
        Tables tables(n);
        const std::vector<std::uint64_t> expected = tables.of(root);
        // Starts in ascending order because next_permutation stops after the last ordering, so
        // only a sorted start visits all 720.
        std::vector<int> vars = {1, 2, 3, 4, 5, 6};
        bool found = false;
        do {
            bool same = true;
            for (std::uint64_t s = 0; s < 64 && same; ++s) {
                unsigned a = 0;
                for (unsigned i = 0; i < inputs; ++i) {
                    // vars[i] is the variable tried for input i. With vars starting 2, 1 and s =
                    // 1, only variable 1 is true, so a is 2. When the cone has fewer than six
                    // inputs, the tail of vars goes unused.
                    a |= static_cast<unsigned>((s >> (vars[i] - 1)) & 1) << i;
                }
                same = table[a] == tables.value(expected, s);
            }
            found = same;
        } while (!found && std::next_permutation(vars.begin(), vars.end()));
        EXPECT_TRUE(found) << "round " << round << "\n" << out.str();
    }
}

} // namespace
