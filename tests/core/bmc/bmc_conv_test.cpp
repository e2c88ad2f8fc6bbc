// Boolean expressions to BEs: every node kind against a direct evaluation of the expression, the
// branches a constant condition leaves out, frozen next values, failures, errors, the memo, and
// chains of a hundred thousand conjuncts.

#include "tests/core/enc/bdd/bdd_enc_env.h"

#include "core/bmc/bmc_conv.h"
#include "core/enc/be/BeEnc.h"
#include "core/rbc/rbc.h"
#include "tests/core/rbc/circuit_eval.h"

#include <functional>
#include <map>
#include <random>

namespace {

// Declares two state variables, a frozen one and an input, all boolean, and commits their layer to
// a boolean encoding and then to a BE encoding built on it. The tests convert expressions through
// be_enc and judge the result by pointer, against BEs made with mgr, or by value, against
// direct().
class BmcConvTest : public BddEncEnv {
protected:
    void SetUp() override {
        BddEncEnv::SetUp();
        state_var("a", boolean());
        state_var("b", boolean());
        frozen_var("f", boolean());
        input_var("i", boolean());
        bool_enc = BoolEnc_create(st);
        BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
        // Takes bool_enc, so that encoding is made and given the layer first.
        be_enc = BeEnc_create(st, bool_enc);
        BaseEnc_commit_layer(BASE_ENC(be_enc), "model");
        mgr = BeEnc_get_be_manager(be_enc);
    }
    void TearDown() override {
        // The BE encoding was built on the symbol table, so it goes before the base class tears
        // down.
        BeEnc_destroy(be_enc);
        BddEncEnv::TearDown();
    }

public:
    be_ptr var(const char* text) { return BeEnc_name_to_untimed(be_enc, qname(text)); }
    // The next value is a variable of its own, looked up under the node NEXT(name).
    be_ptr next(const char* text) { return BeEnc_name_to_untimed(be_enc, find(NEXT, qname(text))); }

    // The expression's value, the leaves being names (or NEXT of names) with a value each.
    bool direct(node_ptr e, const std::map<node_ptr, bool>& values) {
        // Recurses as deep as the expression goes, which suits the random expressions but not the
        // long chains further down.
        switch (node_get_type(e)) {
        case TRUE:
            return true;
        case FALSE:
            return false;
        case NUMBER:
            return node_get_int(e) != 0;
        case NOT:
            return !direct(car(e), values);
        case AND:
        // A list made with CONS means the conjunction of its elements.
        case CONS:
            return direct(car(e), values) && direct(cdr(e), values);
        case OR:
            return direct(car(e), values) || direct(cdr(e), values);
        case IMPLIES:
            return !direct(car(e), values) || direct(cdr(e), values);
        case IFF:
        case EQUAL:
        case ASSIGN:
        case XNOR:
            return direct(car(e), values) == direct(cdr(e), values);
        case XOR:
            return direct(car(e), values) != direct(cdr(e), values);
        case CASE:
        case IFTHENELSE:
            // The node is built as type(COLON(condition, then), else), so the condition lies two
            // steps to the left.
            return direct(car(car(e)), values) ? direct(cdr(car(e)), values)
                                               : direct(cdr(e), values);
        default:
            // The lookup is by node pointer, which works because find returns the same node for
            // the same parts. NEXT(a) is thus a leaf with a value apart from a's; a leaf without a
            // value throws.
            return values.at(e);
        }
    }
    node_ptr random_expr(std::mt19937& rng, const std::vector<node_ptr>& leaves, int depth) {
        static const int binary[] = {AND, OR, IMPLIES, IFF, EQUAL, ASSIGN, XOR, XNOR, CONS};
        // At depth 0 only a leaf or a constant can be drawn, which ends the recursion. Above that
        // the six choices are equally likely, and 3 and 4 share a branch, so a third of the nodes
        // are binary.
        int choice = std::uniform_int_distribution<int>(0, depth <= 0 ? 1 : 5)(rng);
        switch (choice) {
        case 0:
            return leaves[std::uniform_int_distribution<size_t>(0, leaves.size() - 1)(rng)];
        case 1: {
            // Constants in both spellings, since the numbers 0 and 1 convert as false and true.
            const node_ptr constants[] = {find(TRUE), find(FALSE), num(0), num(1)};
            return constants[std::uniform_int_distribution<int>(0, 3)(rng)];
        }
        case 2:
            return find(NOT, random_expr(rng, leaves, depth - 1));
        case 3:
        case 4: {
            int type = binary[std::uniform_int_distribution<int>(0, 8)(rng)];
            return find(type, random_expr(rng, leaves, depth - 1),
                        random_expr(rng, leaves, depth - 1));
        }
        default: {
            int type = std::bernoulli_distribution(0.5)(rng) ? CASE : IFTHENELSE;
            node_ptr branch = find(COLON, random_expr(rng, leaves, depth - 1),
                                   random_expr(rng, leaves, depth - 1));
            return find(type, branch, random_expr(rng, leaves, depth - 1));
        }
        }
    }
    bool value(be_ptr f, const std::map<int, bool>& assignment) {
        // The assignment is keyed by BE index, where direct() is keyed by node.
        return circuit_eval::circuit_value_under((Rbc_ptr)Be_Manager_Be2Spec(mgr, f), assignment);
    }

    BeEnc_ptr be_enc = nullptr;
    // Borrowed from be_enc; the fixture does not delete it.
    Be_Manager_ptr mgr = nullptr;
};

TEST_F(BmcConvTest, RandomExpressionsKeepTheirValue) {
    // NEXT of f is not among the leaves: it converts to f's own variable, so a separate value for
    // it would contradict f's.
    std::vector<node_ptr> leaves = {qname("a"),
                                    qname("b"),
                                    qname("f"),
                                    qname("i"),
                                    find(NEXT, qname("a")),
                                    find(NEXT, qname("b"))};
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        node_ptr e = random_expr(rng, leaves, 5);
        be_ptr converted = Bmc_Conv_Bexp2Be(be_enc, e);
        // Six leaves give 2^6 = 64 assignments, so each expression is compared over its whole
        // truth table.
        for (int bits = 0; bits < 64; ++bits) {
            std::map<node_ptr, bool> values;
            std::map<int, bool> assignment;
            for (size_t k = 0; k < leaves.size(); ++k) {
                // Bit k is the value of leaf k: bits = 18 (binary 010010) makes b and NEXT(a) true
                // and the rest false. The value is stored twice, by node for direct() and by index
                // for the circuit.
                bool v = ((bits >> k) & 1) != 0;
                values[leaves[k]] = v;
                assignment[BeEnc_name_to_index(be_enc, leaves[k])] = v;
            }
            ASSERT_EQ(value(converted, assignment), direct(e, values)) << text(e);
        }
    }
}

TEST_F(BmcConvTest, NodeKinds) {
    node_ptr a = qname("a");
    node_ptr f = qname("f");
    // A null expression is the empty conjunction, hence true.
    EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, nullptr), Be_Truth(mgr));
    // next of a frozen variable is the variable itself.
    EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, find(NEXT, f)), var("f"));
    EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, find(NEXT, a)), next("a"));
    // A constant condition converts only its branch: the other one could not be converted.
    node_ptr unconvertible = atom("nowhere");
    node_ptr then_only = find(CASE, find(COLON, find(TRUE), a), unconvertible);
    EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, then_only), var("a"));
    node_ptr else_only = find(IFTHENELSE, find(COLON, find(FALSE), unconvertible), a);
    EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, else_only), var("a"));
    node_ptr ite = find(CASE, find(COLON, qname("b"), a), f);
    EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, ite), Be_Ite(mgr, var("b"), var("a"), var("f")));

    // Lists of expressions become lists of their BEs.
    node_ptr exprs = list({a, find(NOT, a), find(TRUE)});
    node_ptr bes = Bmc_Conv_BexpList2BeList(be_enc, exprs);
    ASSERT_NE(bes, nullptr);
    EXPECT_EQ((be_ptr)car(bes), var("a"));
    EXPECT_EQ((be_ptr)car(cdr(bes)), Be_Not(mgr, var("a")));
    EXPECT_EQ((be_ptr)car(cdr(cdr(bes))), Be_Truth(mgr));
    EXPECT_EQ(cdr(cdr(cdr(bes))), nullptr);
    EXPECT_EQ(Bmc_Conv_BexpList2BeList(be_enc, nullptr), nullptr);
    // The cells of the returned list are the caller's to free; the BEs in them stay with the
    // manager.
    free_list(nodes, bes);
    free_list(nodes, exprs);
}

TEST_F(BmcConvTest, FailuresWarnOrEndTheConversion) {
    for (int kind :
         {FAILURE_DIV_BY_ZERO, FAILURE_CASE_NOT_EXHAUSTIVE, FAILURE_ARRAY_OUT_OF_BOUNDS}) {
        node_ptr failure = ErrorMgr_failure_make(errors, "impossible", kind, 3);
        // Drops what was written so far, so that the check below sees the conversion's own
        // warning.
        take_errors();
        // The failure converts to true after its warning, so AND(a, true) comes back as a.
        EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, find(AND, qname("a"), failure)), var("a"));
        EXPECT_NE(take_errors(), "") << kind;
    }
    // This kind, unlike the three above, ends the conversion with an error.
    node_ptr other = ErrorMgr_failure_make(errors, "unspecified", FAILURE_UNSPECIFIED, 4);
    EXPECT_NE(error_of([&] { Bmc_Conv_Bexp2Be(be_enc, other); }), "no error");

    struct Case {
        node_ptr expr;
        const char* message;
    };
    // Each expression breaks one rule: a number must be 0 or 1, a variable must be a DOT name and
    // not a bare atom, word constants are refused, and arithmetic cannot be an operand here.
    const Case cases[] = {
        {num(2), "bmc_conv_bexp2be_recur: Unexpected number value [2]"},
        {atom("a"), "Not DOT node as variable has been found!"},
        {find(UNSIGNED_WORD, num(1), num(2)), "Words cannot be met in boolean expressions!"},
        {find(EQUAL, qname("a"), find(PLUS, num(1), num(1))),
         "bmc_conv_bexp2be_recur: Unexpected case value. Node type = "},
    };
    for (const Case& c : cases) {
        std::string message = error_of([&] { Bmc_Conv_Bexp2Be(be_enc, c.expr); });
        // A part of the message is looked for, since more can follow it, as the node type does in
        // the last case.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST_F(BmcConvTest, ResultsAreMemoisedUntilALayerGoes) {
    node_ptr inner = find(OR, qname("a"), qname("b"));
    node_ptr e = find(AND, inner, qname("i"));
    be_ptr first = Bmc_Conv_Bexp2Be(be_enc, e);
    // The conversion made the memo; later requests get it as it is.
    hash_ptr memo = SymbTable_get_handled_hash_ptr(st, BE_ENC_CONVERSION_MEMO_KEY, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
    // Subexpressions are stored under their own nodes too, not just the expression asked for.
    EXPECT_EQ((be_ptr)find_assoc(memo, inner), Be_Or(mgr, var("a"), var("b")));
    EXPECT_EQ((be_ptr)find_assoc(memo, e), first);
    EXPECT_EQ(Bmc_Conv_Bexp2Be(be_enc, e), first);
    SymbLayer_ptr extra = SymbTable_create_layer(st, "extra", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(extra, qname("e"), boolean());
    // The entry of e goes although e does not mention the layer's variable. Entries kept across a
    // removal could hand out a BE for a variable that is gone.
    SymbTable_remove_layer(st, extra);
    EXPECT_EQ(find_assoc(memo, e), nullptr);
}

TEST_F(BmcConvTest, LongChainsAreWalkedWithoutRecursion) {
    // Deep enough that a stack frame or more per node could exhaust the stack.
    const int length = 100000;
    node_ptr a = qname("a");
    node_ptr b = qname("b");
    for (int type : {AND, CONS}) {
        // Left-nested and right-nested chains.
        node_ptr left = a;
        node_ptr right = a;
        for (int k = 1; k < length; ++k) {
            // Odd k adds b and even k adds a, so the chain means a and b, whichever way it nests.
            left = find(type, left, k % 2 == 0 ? a : b);
            right = find(type, k % 2 == 0 ? a : b, right);
        }
        for (node_ptr chain : {left, right}) {
            be_ptr converted = Bmc_Conv_Bexp2Be(be_enc, chain);
            for (int bits = 0; bits < 4; ++bits) {
                std::map<int, bool> assignment = {{BeEnc_name_to_index(be_enc, a), bits & 1},
                                                  {BeEnc_name_to_index(be_enc, b), bits >> 1}};
                // The expected value is written out because direct() would recurse down the chain:
                // bit 0 is a, bit 1 is b, and just 3 sets both.
                EXPECT_EQ(value(converted, assignment), bits == 3);
            }
        }
    }
}

// BEs back to expressions: variables under one X per time step, and random untimed circuits of
// AND, OR, NOT and IFF that convert back to themselves.
TEST_F(BmcConvTest, BesBackToExpressions) {
    node_ptr a = qname("a");
    be_ptr a2 = BeEnc_name_to_timed(be_enc, a, 2);
    node_ptr xxa = find(X, find(X, a));
    EXPECT_EQ(xxa, Bmc_Conv_Be2Bexp(be_enc, a2));
    EXPECT_EQ(find(NOT, xxa), Bmc_Conv_Be2Bexp(be_enc, Be_Not(mgr, a2)));
    // A frozen variable has one value for all steps, so time 3 adds no X.
    EXPECT_EQ(qname("f"), Bmc_Conv_Be2Bexp(be_enc, BeEnc_name_to_timed(be_enc, qname("f"), 3)));
    EXPECT_EQ(find(TRUE), Bmc_Conv_Be2Bexp(be_enc, Be_Truth(mgr)));
    EXPECT_EQ(find(FALSE), Bmc_Conv_Be2Bexp(be_enc, Be_Falsity(mgr)));
    std::mt19937 rng(31);
    std::vector<be_ptr> leaves = {var("a"), var("b"), var("f"), var("i")};
    // A std::function, because the lambda has to call itself by name.
    std::function<be_ptr(int)> random_be = [&](int depth) -> be_ptr {
        int choice = std::uniform_int_distribution<int>(0, depth <= 0 ? 0 : 4)(rng);
        if (choice == 0) {
            return leaves[std::uniform_int_distribution<size_t>(0, 3)(rng)];
        }
        // Drawn in a statement of its own, so the order of the draws from rng does not depend on
        // how arguments are evaluated.
        be_ptr left = random_be(depth - 1);
        switch (choice) {
        case 1:
            return Be_Not(mgr, left);
        case 2:
            return Be_And(mgr, left, random_be(depth - 1));
        case 3:
            return Be_Or(mgr, left, random_be(depth - 1));
        default:
            return Be_Iff(mgr, left, random_be(depth - 1));
        }
    };
    for (int round = 0; round < 200; ++round) {
        be_ptr be = random_be(4);
        // This compares pointers, so the way there and back must rebuild the same structure, not
        // merely an equivalent circuit.
        EXPECT_EQ(be, Bmc_Conv_Bexp2Be(be_enc, Bmc_Conv_Be2Bexp(be_enc, be))) << round;
    }
    // Over three different variables the ITE stays a node of its own kind, which the conversion
    // back reports as an error instead of translating.
    be_ptr ite = Be_Ite(mgr, var("a"), var("b"), var("i"));
    EXPECT_NE(std::string::npos,
              error_of([&] { Bmc_Conv_Be2Bexp(be_enc, ite); }).find("rbc had an invalid value.\n"));
}

} // namespace
