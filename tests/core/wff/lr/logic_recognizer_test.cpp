/*
 * Checks which logic the master recognizer assigns to an expression and how it gets there. The
 * codes of the operands are merged by taking the greatest, and results of compound expressions are
 * kept in a cache keyed by expression and context. Each test gets its own master with the default
 * recognizers, so an answer cached or planted in one test cannot reach another. Expressions
 * without a recognizer yield a warning and LOGIC_UNKNOWN, whereas unhandled operators end the run.
 */
#include "core/wff/lr/logic_recognizer_base.h"
#include "core/wff/lr/master_logic_recognizer.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LogicRecognizerTest : public NodePkgEnv {
public:
    void SetUp() override {
        NodePkgEnv::SetUp();
        master = MasterLogicRecognizer_create_with_default_recognizers(env);
    }
    // The master was created from env, so it goes before the base class takes the environment
    // down.
    void TearDown() override {
        MasterLogicRecognizer_destroy(master);
        NodePkgEnv::TearDown();
    }
    LogicType recognize(node_ptr e, node_ptr context = nullptr) {
        return MasterLogicRecognizer_recognize(master, e, context);
    }
    // Builds nodes through find(), so the same arguments give the same pointer. The cache tests
    // depend on this when they build an expression a second time for a lookup.
    node_ptr op(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return find(type, left, right);
    }

    MasterLogicRecognizer_ptr master = nullptr;
};

TEST_F(LogicRecognizerTest, CodesOfExpressions) {
    node_ptr a = atom("a"), b = atom("b");
    // An argument list of two cons cells, a and NEXT b, ended by null; the NEXT in its second
    // element is what the function case has to find.
    node_ptr args = NodeMgr_cons(nodes, a, NodeMgr_cons(nodes, op(NEXT, b), nullptr));
    // Several rows pin down what is left unexamined. COUNT is a leaf, so the NEXT inside it does
    // not matter. The name of an NFUNCTION is ignored: with args the NEXT b among the arguments
    // decides, and with a null list the result is propositional despite the NEXT in the name. "X
    // and AG" mixes LTL with CTL and gives CTL, the greater code of the two.
    struct Case {
        const char* name;
        node_ptr expression;
        LogicType expected;
    } cases[] = {
        {"atom", a, LOGIC_PROPOSITIONAL},
        {"true", op(TRUE), LOGIC_PROPOSITIONAL},
        {"number", number(3), LOGIC_PROPOSITIONAL},
        {"range leaf", op(TWODOTS, a, b), LOGIC_PROPOSITIONAL},
        {"count leaf", op(COUNT, op(NEXT, a)), LOGIC_PROPOSITIONAL},
        {"and of next", op(AND, a, op(NEXT, b)), LOGIC_NEXT},
        {"X and AG", op(AND, op(X, a), op(AG, b)), LOGIC_CTL},
        {"G over next", op(G, op(NEXT, a)), LOGIC_LTL},
        {"until", op(U, a, b), LOGIC_LTL},
        {"since", op(S, a, b), LOGIC_LTL},
        {"EBU", op(EBU, a, b), LOGIC_CTL},
        {"ABG", op(ABG, a, b), LOGIC_CTL},
        {"not true", op(NOT, op(TRUE)), LOGIC_PROPOSITIONAL},
        {"cast of next", op(CAST_BOOL, op(NEXT, a)), LOGIC_NEXT},
        {"sizeof", op(WSIZEOF, a), LOGIC_PROPOSITIONAL},
        {"case with LTL", op(CASE, op(COLON, a, op(F, b)), op(TRUE)), LOGIC_LTL},
        {"comparison", op(LE, a, op(PLUS, b, number(1))), LOGIC_PROPOSITIONAL},
        {"write", op(WAWRITE, a, op(COLON, number(1), op(NEXT, b))), LOGIC_NEXT},
        {"cons without rest", NodeMgr_cons(nodes, op(EX, a), nullptr), LOGIC_CTL},
        {"function of next", op(NFUNCTION, op(NEXT, a), args), LOGIC_NEXT},
        {"function name not examined", op(NFUNCTION, op(NEXT, a), nullptr), LOGIC_PROPOSITIONAL},
        {"context", op(CONTEXT, atom("m"), op(OR, a, op(EX, b))), LOGIC_CTL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, recognize(c.expression)) << c.name;
    }
}

TEST_F(LogicRecognizerTest, CompoundResultsAreCachedPerContext) {
    node_ptr e = op(NOT, op(TRUE));
    // LOGIC_NONE means that the cache has no entry, so this shows the cache empty before the first
    // recognition.
    EXPECT_EQ(LOGIC_NONE, master_logic_recognizer_lookup(master, e, nullptr));
    EXPECT_EQ(LOGIC_PROPOSITIONAL, recognize(e));
    EXPECT_EQ(LOGIC_PROPOSITIONAL, master_logic_recognizer_lookup(master, e, nullptr));
    // A planted answer shows that the second call reads the cache.
    master_logic_recognizer_insert(master, e, nullptr, LOGIC_CTL);
    EXPECT_EQ(LOGIC_CTL, recognize(e));

    node_ptr context = atom("m");
    node_ptr f = op(AND, atom("a"), atom("b"));
    // Recognising f under a context fills the entry for that context alone; the lookup without
    // context still finds nothing.
    EXPECT_EQ(LOGIC_PROPOSITIONAL, recognize(f, context));
    EXPECT_EQ(LOGIC_PROPOSITIONAL, master_logic_recognizer_lookup(master, f, context));
    EXPECT_EQ(LOGIC_NONE, master_logic_recognizer_lookup(master, f, nullptr));
    // The key of a context is the shared CONTEXT node.
    EXPECT_EQ(LOGIC_PROPOSITIONAL,
              master_logic_recognizer_lookup(master, find(CONTEXT, context, f), nullptr));
    // Without the context the expression is worked out again and gets an entry of its own beside
    // the first.
    EXPECT_EQ(LOGIC_PROPOSITIONAL, recognize(f));
    EXPECT_EQ(LOGIC_PROPOSITIONAL, master_logic_recognizer_lookup(master, f, nullptr));
    // Leaves and temporal operators are not cached.
    recognize(op(EX, f));
    EXPECT_EQ(LOGIC_NONE, master_logic_recognizer_lookup(master, op(EX, f), nullptr));
}

TEST_F(LogicRecognizerTest, MergeTakesTheGreaterCode) {
    // The three checks fix part of the order: NEXT lies below LTL, and UNKNOWN above CTL.
    // Renumbering the codes would change the result of mixed expressions.
    EXPECT_EQ(LOGIC_LTL, master_logic_recognizer_merge(master, LOGIC_NEXT, LOGIC_LTL));
    EXPECT_EQ(LOGIC_UNKNOWN, master_logic_recognizer_merge(master, LOGIC_UNKNOWN, LOGIC_CTL));
    EXPECT_EQ(LOGIC_PROPOSITIONAL,
              master_logic_recognizer_merge(master, LOGIC_PROPOSITIONAL, LOGIC_PROPOSITIONAL));
}

TEST_F(LogicRecognizerTest, PslExpressionIsUnknownWithAWarning) {
    node_ptr psl = op(PSL_OP_ALWAYS, atom("p"));
    LogicType result = LOGIC_NONE;
    // The result leaves the lambda by reference because error_output returns the captured text.
    // The warning names the PSL operand and appears once: the AND around it merges propositional
    // with unknown and adds no message.
    std::string text = error_output([&] { result = recognize(op(AND, atom("a"), psl)); });
    EXPECT_EQ(LOGIC_UNKNOWN, result);
    EXPECT_EQ("Warning: no compatible logic recognizer found for expression:\n"
              "always (p)\n",
              text);
    // A null child has no recognizer either.
    text = error_output([&] { result = recognize(op(EQUAL, atom("a"), nullptr)); });
    EXPECT_EQ(LOGIC_UNKNOWN, result);
    EXPECT_EQ("Warning: no compatible logic recognizer found for expression:\n\n Nil ", text);
}

TEST_F(LogicRecognizerTest, UnknownDominatesEveryMerge) {
    node_ptr psl = op(PSL_OP_ALWAYS, atom("p"));
    LogicType result = LOGIC_NONE;
    // AG alone would give CTL; the unknown operand still decides the result. The captured warning
    // is not needed here.
    error_output([&] { result = recognize(op(AND, op(AG, atom("a")), psl)); });
    EXPECT_EQ(LOGIC_UNKNOWN, result);
}

TEST_F(LogicRecognizerTest, UnhandledOperatorsEndTheRun) {
    // T and V are refused although their relatives S and U are recognised as LTL. Giving one of
    // these types a recognizer means taking it off this list.
    const int unhandled[] = {T,       V,         MINU,  MAXU,  VAR,
                             BOOLEAN, SCALAR,    SEMI,  EQDEF, SIMPWFF,
                             COMMA,   SMALLINIT, RANGE, INT,   WORDARRAY,
                             COMPID,  FUN,       129,   FLOOR, CAST_TO_UNSIGNED_WORD};
    for (int type : unhandled) {
        bool thrown = false;
        node_ptr e = op(type, atom("a"), atom("b"));
        // The second argument reports whether the call was left by a throw, which here is the
        // expected way out.
        std::string text = error_output([&] { recognize(e); }, &thrown);
        EXPECT_TRUE(thrown) << type;
        // Position 0 requires the message to be the very start of the output, with no warning
        // before it.
        EXPECT_EQ(0u, text.find("Internal Error: unhandled operator in expr \n")) << text;
    }
}

TEST_F(LogicRecognizerTest, UnhandledOperatorEndsTheProcessWithoutHandler) {
    // Outside error_output nothing catches the error, so the process exits with code 1.
    // EXPECT_EXIT runs the call in a child process, which keeps the test program alive.
    EXPECT_EXIT(recognize(op(T, atom("a"), atom("b"))), ::testing::ExitedWithCode(1),
                "Internal Error: unhandled operator in expr");
}

TEST_F(LogicRecognizerTest, BaseRecognizerIsPureVirtual) {
    // This master starts without the default recognizers, so the base registered below is the one
    // that has to answer for node type 100, the number it was created with.
    MasterLogicRecognizer_ptr own = MasterLogicRecognizer_create(env);
    LogicRecognizerBase_ptr base = LogicRecognizerBase_create(env, "base", 100, 10);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(own), NODE_WALKER(base));
    bool thrown = false;
    std::string text =
        error_output([&] { MasterLogicRecognizer_recognize(own, find(100), nullptr); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos,
              text.find("logic_recognizer_base_recognize: Pure virtual method\n"));
    MasterLogicRecognizer_destroy(own);
}

} // namespace
