// The expression inliner: the rows of its rules, forcing, and random conjunctions whose result
// must keep the input's value under every assignment.

#include "core/sexp/SexpInliner.h"
#include "tests/core/compile/flatten_env.h"

#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Supplies small ranges, Booleans, reals and an unbounded integer, so that a test can write its
// expressions as text, and one inliner without an iteration limit.
class SexpInlinerTest : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        for (const char* var : {"x", "y", "z", "w"}) {
            state_var(var, range(0, 3));
        }
        for (const char* var : {"b0", "b1", "b2"}) {
            state_var(var, boolean());
        }
        state_var("r", SymbType_create(env, SYMB_TYPE_REAL, nullptr));
        state_var("r2", SymbType_create(env, SYMB_TYPE_REAL, nullptr));
        state_var("n", integer());
        inliner = SexpInliner_create(st, 0);
    }
    void TearDown() override {
        // The inliner was created from the symbol table of the environment, so it goes before the
        // base class tears that down.
        SexpInliner_destroy(inliner);
        FlattenEnv::TearDown();
    }
    // Turns members into text and drops their order, so expectations do not depend on the order in
    // which equalities were learnt.
    std::set<std::string> texts(Set_t set) {
        std::set<std::string> result;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            result.insert(shown(Set_GetMember(set, it)));
        }
        return result;
    }
    struct Outcome {
        std::string inlined;
        std::set<std::string> kept;
        std::set<std::string> invariants;
    };
    // Uses the fixture's inliner unless another is passed. Everything is copied into strings
    // before the result is destroyed, so the outcome can outlive it.
    Outcome inline_text(const std::string& text, SexpInliner_ptr with = nullptr) {
        InlineRes_ptr result =
            SexpInliner_inline(with != nullptr ? with : inliner, flat(text), nullptr);
        Outcome outcome{shown(InlineRes_get_inlined_expr(result)),
                        texts(InlineRes_get_equivalences(result)),
                        texts(InlineRes_get_invariants(result))};
        InlineRes_destroy(result);
        return outcome;
    }
    typedef std::set<std::string> Names;
    SexpInliner_ptr inliner = nullptr;
};

TEST_F(SexpInlinerTest, RowsOfTheRules) {
    // In the first row x = 3 is learnt, turns y = x into y = 3, and that is learnt as well,
    // leaving TRUE. In the third row x already stands for 1, so x = y becomes an equality on y. An
    // equality whose variable occurs on its other side, such as x = x + 1, stays a constraint, and
    // so does a disjunction.
    const struct {
        const char* text;
        const char* inlined;
        Names kept;
    } rows[] = {
        {"x = 3 & y = x", "TRUE", {"y = 3", "x = 3"}},
        {"x = x + 1", "x = x + 1", {}},
        {"x = 1 & x = y", "TRUE", {"x = 1", "y = 1"}},
        {"x = 1 | y = 2", "(x = 1 | y = 2)", {}},
        {"!(x != 2) & y = x + 1", "TRUE", {"x = 2", "y = 3"}},
        {"b0 & !b1 & (b2 <-> b0)", "TRUE", {"(b0 <-> TRUE)", "(b1 <-> FALSE)", "(b2 <-> TRUE)"}},
        {"n = r & z = 1", "TRUE", {"r = n", "z = 1"}},
        {"n = r + r2 & z = 1", "n = r + r2", {"z = 1"}},
        {"r = r2 + 1 & z = 1", "TRUE", {"r = r2 + 1", "z = 1"}},
        // A literal read under negation, and a negation read positively, of one node.
        {"!(b0 | b1) & !b0", "TRUE", {"(b0 <-> FALSE)", "(b1 <-> FALSE)"}},
        {"!b0 & !(b1 | b0)", "TRUE", {"(b0 <-> FALSE)", "(b1 <-> FALSE)"}},
    };
    // All rows share one inliner, so what one call learns must not reach the next: x = 3 from the
    // first row may not rewrite x = x + 1 in the second.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Outcome outcome = inline_text(row.text);
        EXPECT_EQ(row.inlined, outcome.inlined);
        EXPECT_EQ(row.kept, outcome.kept);
    }
}

TEST_F(SexpInlinerTest, BlacklistedVariablesStay) {
    // The ban covers only replacing x. The equality y = x can still be learnt, because there x is
    // the value and y the variable replaced.
    SexpInliner_blacklist_name(inliner, qname("x"));
    Outcome outcome = inline_text("x = 3 & y = x");
    EXPECT_EQ("x = 3", outcome.inlined);
    EXPECT_EQ((Names{"y = x"}), outcome.kept);
    SexpInliner_clear_blacklist(inliner);
    EXPECT_EQ("TRUE", inline_text("x = 3 & y = x").inlined);
}

// An explicit assignment is collected as an invariant rather than an equivalence. It does not
// rewrite other conjuncts here: z = x is learnt with x in it, not y.
TEST_F(SexpInlinerTest, AssignmentsBecomeInvariants) {
    node_ptr assignment = NodeMgr_new_node(nodes, EQDEF, qname("x"), qname("y"));
    node_ptr expr = find(AND, NodeMgr_find_atom(nodes, assignment), flat("z = x"));
    InlineRes_ptr result = SexpInliner_inline(inliner, expr, nullptr);
    EXPECT_EQ((Names{"x := y"}), texts(InlineRes_get_invariants(result)));
    EXPECT_EQ("TRUE", shown(InlineRes_get_inlined_expr(result)));
    EXPECT_EQ((Names{"z = x"}), texts(InlineRes_get_equivalences(result)));
    InlineRes_destroy(result);
}

TEST_F(SexpInlinerTest, ForcedEquivalencesAndInvariants) {
    // Refused because x would be replaced by an expression that contains x, and the substitution
    // would never settle.
    EXPECT_FALSE(SexpInliner_force_equivalence(inliner, qname("x"), flat("x + 1")));
    EXPECT_TRUE(SexpInliner_force_equivalence(inliner, qname("x"), flat("y + 1")));
    // Forcing y back onto x would go round for ever.
    EXPECT_FALSE(SexpInliner_force_equivalence(inliner, qname("y"), flat("x")));
    // A union stands for a choice among values, so it cannot replace a variable the way a single
    // value can.
    EXPECT_FALSE(SexpInliner_force_equivalence(inliner, qname("z"), find(UNION, num(1), num(2))));
    bool changed = false;
    // Applies what was forced and learns nothing from the expression itself. With x standing for y
    // + 1, x < 2 turns into y + 1 < 2.
    node_ptr substituted = SexpInliner_inline_no_learning(inliner, flat("x < 2"), &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ("y + 1 < 2", shown(substituted));
    // The flag still holds true from the previous call, so this also shows that it is written when
    // nothing is replaced.
    SexpInliner_inline_no_learning(inliner, flat("z < 2"), &changed);
    EXPECT_FALSE(changed);

    EXPECT_TRUE(SexpInliner_force_invariant(inliner, qname("w"), num(2)));
    // A variable takes one forced invariant; repeating the very same one is reported as false too.
    EXPECT_FALSE(SexpInliner_force_invariant(inliner, qname("w"), num(2)));
    InlineRes_ptr result = SexpInliner_inline(inliner, flat("w = z"), nullptr);
    EXPECT_EQ((Names{"w = 2"}), texts(InlineRes_get_invariants(result)));
    InlineRes_destroy(result);

    // The copy takes the forced equivalences along, and destroying it leaves the first inliner
    // usable. The changed flag may be null.
    SexpInliner_ptr copy = SexpInliner_copy(inliner);
    EXPECT_EQ("y + 1 < 2", shown(SexpInliner_inline_no_learning(copy, flat("x < 2"), nullptr)));
    SexpInliner_destroy(copy);
    SexpInliner_clear_equivalences(inliner);
    SexpInliner_clear_invariants(inliner);
    // With both stores cleared the inliner behaves like a new one and x stays as written.
    EXPECT_EQ("x < 2", shown(SexpInliner_inline_no_learning(inliner, flat("x < 2"), nullptr)));

    // A null expression is read as the empty conjunction, so both the original and the inlined
    // expression are TRUE.
    InlineRes_ptr empty = SexpInliner_inline(inliner, nullptr, nullptr);
    EXPECT_EQ(find(TRUE), InlineRes_get_inlined_expr(empty));
    EXPECT_EQ(find(TRUE), InlineRes_get_original_expr(empty));
    InlineRes_destroy(empty);
}

// Random conjunctions of equalities, literals and other constraints over small ranges, inlined by
// one inliner after another with forced equivalences and invariants: under every assignment that
// satisfies what was forced, the result has the input's value.
TEST_F(SexpInlinerTest, ResultsKeepTheValueOfTheInput) {
    // The fixed seed repeats the same expressions in every run. Taking the remainder instead of
    // using a library distribution keeps them equal across standard libraries as well.
    std::mt19937 random(7);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    const char* ints[] = {"x", "y", "z", "w"};
    const char* bools[] = {"b0", "b1", "b2"};
    auto conjunct = [&]() -> std::string {
        std::string a = ints[pick(4)];
        std::string b = ints[pick(4)];
        std::string c = std::to_string(pick(4));
        std::string p = bools[pick(3)];
        std::string q = bools[pick(3)];
        // The operands are drawn before the shape is chosen, so each conjunct uses up six random
        // numbers whichever case is taken. The default is the eleventh shape.
        switch (pick(11)) {
        case 0:
            return a + " = " + c;
        case 1:
            return a + " = " + b;
        case 2:
            // For b = 3 the sum is 4, outside the range of a, so inlining must keep such an
            // assignment false. When both names are the same, the conjunct is never true.
            return a + " = " + b + " + 1";
        case 3:
            return p;
        case 4:
            return "!" + p;
        case 5:
            return "(" + p + " <-> " + q + ")";
        case 6:
            return "(" + a + " = " + c + " | " + p + ")";
        case 7:
            return "!(" + a + " != " + c + ")";
        case 8:
            return "!(" + p + " | " + q + ")";
        case 9:
            // The negated implication holds exactly when p is true and a = c, so it hides two
            // facts that can be learnt.
            return "!(" + p + " -> " + a + " != " + c + ")";
        default:
            return a + " != " + b;
        }
    };
    // Starts with one empty assignment, since the loops extend what is already there. Four
    // integers with four values give 256 and three Booleans multiply that by 8, so 2048
    // assignments cover the whole space.
    std::vector<std::map<node_ptr, node_ptr>> assignments(1);
    for (const char* var : ints) {
        std::vector<std::map<node_ptr, node_ptr>> more;
        for (const auto& partial : assignments) {
            for (int v = 0; v <= 3; ++v) {
                auto extended = partial;
                extended[qname(var)] = num(v);
                more.push_back(extended);
            }
        }
        assignments.swap(more);
    }
    for (const char* var : bools) {
        std::vector<std::map<node_ptr, node_ptr>> more;
        for (const auto& partial : assignments) {
            for (node_ptr v : {find(TRUE), find(FALSE)}) {
                auto extended = partial;
                extended[qname(var)] = v;
                more.push_back(extended);
            }
        }
        assignments.swap(more);
    }

    // A failing ASSERT leaves the test body at once, so the destructor does the cleanup. It
    // destroys the last result before the inliner that produced it.
    struct Owned {
        SexpInliner_ptr inliner = nullptr;
        InlineRes_ptr result = nullptr;
        ~Owned() {
            if (result != nullptr) {
                InlineRes_destroy(result);
            }
            if (inliner != nullptr) {
                SexpInliner_destroy(inliner);
            }
        }
    };
    for (int round = 0; round < 16; ++round) {
        Owned owned;
        // Rounds take the iteration limits 0, 1 and 2 in turn, so results cut short are judged as
        // well as finished ones.
        owned.inliner = SexpInliner_create(st, round % 3);
        SexpInliner_ptr one = owned.inliner;
        // Says which assignments count. TRUE admits them all; rounds 1, 5, 9 and 13 force an
        // equivalence, and rounds 2, 6, 10 and 14 an invariant.
        node_ptr forced = find(TRUE);
        if (round % 4 == 1) {
            ASSERT_TRUE(SexpInliner_force_equivalence(one, qname("w"), flat("x + 1")));
            forced = flat("w = x + 1");
        } else if (round % 4 == 2) {
            ASSERT_TRUE(SexpInliner_force_invariant(one, qname("b2"), find(TRUE)));
            forced = qname("b2");
        }
        // Six expressions of one to five conjuncts pass through the same inliner, so anything kept
        // wrongly from an earlier call would change a later value.
        for (int call = 0; call < 6; ++call) {
            std::string text = conjunct();
            int size = 1 + pick(5);
            for (int k = 1; k < size; ++k) {
                text += " & " + conjunct();
            }
            SCOPED_TRACE("round " + std::to_string(round) + ": " + text);
            node_ptr input = flat(text);
            if (owned.result != nullptr) {
                InlineRes_destroy(owned.result);
            }
            owned.result = SexpInliner_inline(one, input, nullptr);
            InlineRes_ptr result = owned.result;
            node_ptr whole = InlineRes_get_result(result);
            node_ptr unique = InlineRes_get_result_unique(result);
            for (const auto& assignment : assignments) {
                // Forced facts are taken for granted by the inliner, so the value needs to agree
                // only where they hold. With w = x + 1 forced, assignments with x = 3 drop out,
                // since w cannot be 4.
                if (evaluate(forced, assignment) != find(TRUE)) {
                    continue;
                }
                node_ptr expected = evaluate(input, assignment);
                ASSERT_EQ(expected, evaluate(whole, assignment)) << shown(whole);
                ASSERT_EQ(expected, evaluate(unique, assignment)) << shown(unique);
            }
        }
    }
}

// A conjunct that cannot be inlined is kept in every iteration, also when an earlier iteration
// saw the same expression.
TEST_F(SexpInlinerTest, ReintroducedEqualitiesSurviveLaterIterations) {
    // The first conjunct is false for each value of w, so the whole result must be false even at x
    // = 1, y = 1, where the other two conjuncts hold.
    InlineRes_ptr result = SexpInliner_inline(inliner, flat("w = w + 1 & x = 1 & x = y"), nullptr);
    node_ptr whole = InlineRes_get_result(result);
    for (int w = 0; w <= 3; ++w) {
        for (int y = 0; y <= 3; ++y) {
            EXPECT_EQ(
                find(FALSE),
                evaluate(whole, {{qname("w"), num(w)}, {qname("x"), num(1)}, {qname("y"), num(y)}}))
                << shown(whole);
        }
    }
    InlineRes_destroy(result);
}

TEST_F(SexpInlinerTest, IterationLimits) {
    // Each iteration inlines one more link of the chain through re-introduced equalities.
    const char* chain = "x = 1 & x = y & y = z & z = w";
    // One iteration may leave part of the chain unresolved, while 0 sets no limit and lets the
    // chain be followed to its end.
    for (uint64_t limit : {1u, 0u}) {
        SexpInliner_ptr limited = SexpInliner_create(st, limit);
        InlineRes_ptr result = SexpInliner_inline(limited, flat(chain), nullptr);
        node_ptr whole = InlineRes_get_result(result);
        for (int v = 0; v <= 3; ++v) {
            // All four variables get the same value v, which satisfies the links between them, so
            // only x = 1 decides: true for v = 1, false for 0, 2 and 3. This must hold for the
            // cut-short run too, because its result carries the learnt equalities with it.
            EXPECT_EQ(v == 1 ? find(TRUE) : find(FALSE), evaluate(whole, {{qname("x"), num(v)},
                                                                          {qname("y"), num(v)},
                                                                          {qname("z"), num(v)},
                                                                          {qname("w"), num(v)}}));
        }
        if (limit == 0) {
            // Only the unlimited run is expected to absorb all the conjuncts; with a limit of 1
            // just the value of the whole is fixed.
            EXPECT_EQ("TRUE", shown(InlineRes_get_inlined_expr(result)));
        }
        InlineRes_destroy(result);
        SexpInliner_destroy(limited);
    }
}

} // namespace
