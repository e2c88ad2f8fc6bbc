// Expressions of the model grammar: text in, tree out as the s-expression printer prints it.

#include "tests/core/parser/parser_env.h"

namespace {

// One table row. The tree text is compared character for character with what sexp prints, so
// spacing and letter case count.
struct TreeCase {
    const char* text;
    const char* tree;
};

// Shared helpers for the expression tests. A null head sends the text through simple(); any other
// head goes through framed(), which puts that command word in front of it.
class SmvExpressionTest : public ParserEnv {
protected:
    // This override replaces the base setup, so it has to call it explicitly before adjusting the
    // options.
    void SetUp() override {
        ParserEnv::SetUp();
        unset_batch(opts);
    }

    // The expression of a framed command ("CTLWFF ", "LTLWFF ", ...): the CONTEXT's body.
    node_ptr framed(const char* head, const std::string& text) {
        // The head brings its own trailing space, and the " ;" added here ends the command, so
        // callers pass the bare expression.
        node_ptr result = command(std::string(head) + text + " ;");
        // A rejected text yields null, which is passed on before car and cdr are applied. That
        // lets rejection() expect a null tree.
        return result != nullptr ? cdr(car(result)) : nullptr;
    }

    // A tree that differs is reported and the loop goes on. A text that does not parse stops the
    // function at the ASSERT, so later rows are not run and the final check on the error text is
    // not reached.
    void expect_trees(const char* head, const TreeCase* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // Tags failures with the row's text, for this iteration only.
            SCOPED_TRACE(cases[i].text);
            node_ptr tree = head == nullptr ? simple(cases[i].text) : framed(head, cases[i].text);
            ASSERT_NE(nullptr, tree) << take_error();
            EXPECT_EQ(cases[i].tree, sexp(tree));
        }
        // Even when all trees match, leftover error output fails the test, so a row that parses
        // with a warning does not pass.
        EXPECT_EQ("", take_error());
    }

    // The report of a rejected text, with the parse's result.
    std::string rejection(const char* head, const std::string& text) {
        node_ptr tree = head == nullptr ? simple(text) : framed(head, text);
        // This check is non-fatal so that the report is still returned, and compared by the
        // caller, when the text was accepted by mistake.
        EXPECT_EQ(nullptr, tree);
        return take_error();
    }
};

// A macro rather than a function because sizeof needs the array itself. Pass a real array: with a
// pointer the division would no longer give the number of rows.
#define EXPECT_TREES(head, cases) expect_trees((head), (cases), sizeof(cases) / sizeof((cases)[0]))

TEST_F(SmvExpressionTest, EachLevelBindsTighterThanTheNext) {
    // Most rows mix operators of different levels, and the one nested deeper in the tree binds
    // tighter: "a << b + c" has PLUS inside LSHIFT. The order runs from :: down to ->. The middle
    // part of "? :" is enclosed by its two signs, so "a ? b -> c : d" can hold the loosest
    // operator there without parentheses.
    const TreeCase cases[] = {
        {"a :: b * c", "(TIMES (CONCATENATION (ATOM a) (ATOM b)) (ATOM c))"},
        {"a * b :: c", "(TIMES (ATOM a) (CONCATENATION (ATOM b) (ATOM c)))"},
        {"a + b mod c", "(PLUS (ATOM a) (MOD (ATOM b) (ATOM c)))"},
        {"a / b - c", "(MINUS (DIVIDE (ATOM a) (ATOM b)) (ATOM c))"},
        {"a << b + c", "(LSHIFT (ATOM a) (PLUS (ATOM b) (ATOM c)))"},
        {"a >> b union c", "(UNION (RSHIFT (ATOM a) (ATOM b)) (ATOM c))"},
        {"a union b in c", "(SETIN (UNION (ATOM a) (ATOM b)) (ATOM c))"},
        {"a in b = c", "(EQUAL (SETIN (ATOM a) (ATOM b)) (ATOM c))"},
        {"a < b & c", "(AND (LT (ATOM a) (ATOM b)) (ATOM c))"},
        {"a & b | c", "(OR (AND (ATOM a) (ATOM b)) (ATOM c))"},
        {"a xor b & c", "(XOR (ATOM a) (AND (ATOM b) (ATOM c)))"},
        {"a | b ? c : d", "(IFTHENELSE (COLON (OR (ATOM a) (ATOM b)) (ATOM c)) (ATOM d))"},
        {"a ? b : c <-> d", "(IFF (IFTHENELSE (COLON (ATOM a) (ATOM b)) (ATOM c)) (ATOM d))"},
        {"a <-> b -> c", "(IMPLIES (IFF (ATOM a) (ATOM b)) (ATOM c))"},
        {"a ? b -> c : d", "(IFTHENELSE (COLON (ATOM a) (IMPLIES (ATOM b) (ATOM c))) (ATOM d))"},
        {"!a = b", "(EQUAL (NOT (ATOM a)) (ATOM b))"},
        {"-a.b", "(UMINUS (DOT (ATOM a) (ATOM b)))"},
        {"-a[1] * 2", "(TIMES (UMINUS (ARRAY (ATOM a) (NUMBER 1))) (NUMBER 2))"},
        {"a * -b", "(TIMES (ATOM a) (UMINUS (ATOM b)))"},
        {"f(x) + 1", "(PLUS (NFUNCTION (ATOM f) ((CONS (ATOM x) Nil))) (NUMBER 1))"},
    };
    EXPECT_TREES(nullptr, cases);
}

TEST_F(SmvExpressionTest, InfixOperatorsAssociate) {
    // Grouping is to the left, except for "->" and "? :". So "a - b - c" means (a - b) - c: with
    // 7, 2 and 1 that is 4, not 6. In "c1 ? a : c2 ? b : d" the second conditional becomes the
    // else part of the first. Rows with two different operators, such as "a / b * c", show that
    // both share one level.
    const TreeCase cases[] = {
        {"a :: b :: c", "(CONCATENATION (CONCATENATION (ATOM a) (ATOM b)) (ATOM c))"},
        {"a / b * c", "(TIMES (DIVIDE (ATOM a) (ATOM b)) (ATOM c))"},
        {"a - b - c", "(MINUS (MINUS (ATOM a) (ATOM b)) (ATOM c))"},
        {"a << b >> c", "(RSHIFT (LSHIFT (ATOM a) (ATOM b)) (ATOM c))"},
        {"a union b union c", "(UNION (UNION (ATOM a) (ATOM b)) (ATOM c))"},
        {"a in b in c", "(SETIN (SETIN (ATOM a) (ATOM b)) (ATOM c))"},
        {"a = b = c", "(EQUAL (EQUAL (ATOM a) (ATOM b)) (ATOM c))"},
        {"a != b >= c", "(GE (NOTEQUAL (ATOM a) (ATOM b)) (ATOM c))"},
        {"a & b & c", "(AND (AND (ATOM a) (ATOM b)) (ATOM c))"},
        {"a | b xnor c", "(XNOR (OR (ATOM a) (ATOM b)) (ATOM c))"},
        {"c1 ? a : c2 ? b : d", "(IFTHENELSE (COLON (ATOM c1) (ATOM a)) (IFTHENELSE (COLON (ATOM "
                                "c2) (ATOM b)) (ATOM d)))"},
        {"a ? b : c -> d", "(IMPLIES (IFTHENELSE (COLON (ATOM a) (ATOM b)) (ATOM c)) (ATOM d))"},
        {"a <-> b <-> c", "(IFF (IFF (ATOM a) (ATOM b)) (ATOM c))"},
        {"a -> b -> c", "(IMPLIES (ATOM a) (IMPLIES (ATOM b) (ATOM c)))"},
    };
    EXPECT_TREES(nullptr, cases);
}

TEST_F(SmvExpressionTest, TemporalLevels) {
    // V and T get no node of their own: "a V b" is built as the negation of "!a U !b", and T does
    // the same with S. X takes in a comparison but stops at "&", so "X a = b" puts EQUAL under X
    // while "X a & b" puts X under AND.
    const TreeCase ltl[] = {
        {"X a & b", "(AND (X (ATOM a)) (ATOM b))"},
        {"X a = b", "(X (EQUAL (ATOM a) (ATOM b)))"},
        {"a = b U c", "(U (EQUAL (ATOM a) (ATOM b)) (ATOM c))"},
        {"a U b U c", "(U (U (ATOM a) (ATOM b)) (ATOM c))"},
        {"a S b & c", "(AND (S (ATOM a) (ATOM b)) (ATOM c))"},
        {"a V b", "(NOT (U (NOT (ATOM a)) (NOT (ATOM b))))"},
        {"a T b", "(NOT (S (NOT (ATOM a)) (NOT (ATOM b))))"},
        {"!X a", "(NOT (X (ATOM a)))"},
        {"G F Y Z H O p", "(G (F (Y (Z (H (O (ATOM p)))))))"},
        {"next(x) = y", "(EQUAL (NEXT ((ATOM x))) (ATOM y))"},
    };
    EXPECT_TREES("LTLWFF ", ltl);
    // A bounded until wraps the plain one: "A [ a BU 1..3 b ]" gives ABU with an ordinary AU node
    // first and the range second, although the range is written between the operands. Inside the
    // brackets each side may be a whole formula, so the until splits "a & b | c U d -> e" at the
    // U.
    const TreeCase ctl[] = {
        {"EX a = b", "(EX (EQUAL (ATOM a) (ATOM b)))"},
        {"a & EF b -> c", "(IMPLIES (AND (ATOM a) (EF (ATOM b))) (ATOM c))"},
        {"!AX EG p", "(NOT (AX (EG (ATOM p))))"},
        {"A [ a U b ]", "(AU (ATOM a) (ATOM b))"},
        {"E [ a & b | c U d -> e ]",
         "(EU (OR (AND (ATOM a) (ATOM b)) (ATOM c)) (IMPLIES (ATOM d) (ATOM e)))"},
        {"A [ a BU 1..3 b ]", "(ABU (AU (ATOM a) (ATOM b)) (TWODOTS (NUMBER 1) (NUMBER 3)))"},
        {"E [ a BU 0..2 b ]", "(EBU (EU (ATOM a) (ATOM b)) (TWODOTS (NUMBER 0) (NUMBER 2)))"},
        {"EBF 1..3 p", "(EBF (ATOM p) (TWODOTS (NUMBER 1) (NUMBER 3)))"},
        {"ABG 0..2 p & q", "(AND (ABG (ATOM p) (TWODOTS (NUMBER 0) (NUMBER 2))) (ATOM q))"},
    };
    EXPECT_TREES("CTLWFF ", ctl);
}

TEST_F(SmvExpressionTest, BoundedLtlOperatorsKeepTheirBounds) {
    for (const char* op : {"G", "H", "F", "O"}) {
        SCOPED_TRACE(op);
        // The operand is in car and the bounds are in cdr. "[1, 3]" arrives there as the same
        // TWODOTS node that the range 1..3 produces.
        node_ptr tree = framed("LTLWFF ", std::string(op) + " [1, 3] a");
        ASSERT_NE(nullptr, tree);
        EXPECT_EQ("(ATOM a)", sexp(car(tree)));
        EXPECT_EQ("(TWODOTS (NUMBER 1) (NUMBER 3))", sexp(cdr(tree)));
    }
}

// Several forms leave no trace of their syntax: parentheses and a one-element set vanish, and a
// longer set becomes a left-nested UNION chain, so {1, 2, 3} reads as (1 union 2) union 3.
TEST_F(SmvExpressionTest, OperandsListsSetsAndRanges) {
    // Argument order differs by construct: f(a, b, c) stores its list reversed, with c first,
    // while count(a, b, c) keeps the written order. A sign on a range limit is folded into the
    // number, so -1..5 starts at NUMBER -1, whereas "- 5" stays a UMINUS over 5. WRITE has three
    // operands and needs two nested WAWRITE nodes.
    const TreeCase cases[] = {
        {"{a}", "(ATOM a)"},
        {"{1, 2, 3}", "(UNION (UNION (NUMBER 1) (NUMBER 2)) (NUMBER 3))"},
        {"-1..5", "(TWODOTS (NUMBER -1) (NUMBER 5))"},
        {"+1..-5", "(TWODOTS (NUMBER 1) (NUMBER -5))"},
        {"- 5", "(UMINUS (NUMBER 5))"},
        {"+3", "(NUMBER 3)"},
        {"x in 1..5 union {7}",
         "(SETIN (ATOM x) (UNION (TWODOTS (NUMBER 1) (NUMBER 5)) (NUMBER 7)))"},
        {"f(a, b, c)",
         "(NFUNCTION (ATOM f) ((CONS (ATOM c) (CONS (ATOM b) (CONS (ATOM a) Nil)))))"},
        {"m.f(x)", "(NFUNCTION (DOT (ATOM m) (ATOM f)) ((CONS (ATOM x) Nil)))"},
        {"count(a, b, c)", "(COUNT (CONS (ATOM a) (CONS (ATOM b) (CONS (ATOM c) Nil))))"},
        {"a[next(i)]", "(ARRAY (ATOM a) (NEXT ((ATOM i))))"},
        {"a[1][2]", "(ARRAY (ARRAY (ATOM a) (NUMBER 1)) (NUMBER 2))"},
        {"x[3:0]", "(BIT_SELECTION (ATOM x) (NUMBER 3) (NUMBER 0))"},
        {"a.1", "(DOT (ATOM a) (NUMBER 1))"},
        {"self.x", "(DOT (SELF) (ATOM x))"},
        {"(a)", "(ATOM a)"},
        {"uwconst(3, 4 + 1)", "(UWCONST (NUMBER 3) (PLUS (NUMBER 4) (NUMBER 1)))"},
        {"swconst(3, 4)", "(SWCONST (NUMBER 3) (NUMBER 4))"},
        {"READ(a, i)", "(WAREAD (ATOM a) (ATOM i))"},
        {"WRITE(a, i, v)", "(WAWRITE (ATOM a) (WAWRITE (ATOM i) (ATOM v)))"},
        {"extend(a, 2)", "(EXTEND (ATOM a) (NUMBER 2))"},
        {"resize(a, 4)", "(WRESIZE (ATOM a) (NUMBER 4))"},
        {"sizeof(a)", "(WSIZEOF (ATOM a))"},
        {"toint(a)", "(CAST_TOINT (ATOM a))"},
        {"bool(a)", "(CAST_BOOL (ATOM a))"},
        {"word1(a)", "(CAST_WORD1 (ATOM a))"},
        {"signed(a)", "(CAST_SIGNED (ATOM a))"},
        {"unsigned(a)", "(CAST_UNSIGNED (ATOM a))"},
        {"floor(a)", "(FLOOR (ATOM a))"},
    };
    EXPECT_TREES(nullptr, cases);
}

TEST_F(SmvExpressionTest, WordCastsAndConstantArrays) {
    // The cast keeps the operand in car and the width in cdr, the reverse of the written order.
    node_ptr cast = simple("unsigned word[8](x)");
    ASSERT_NE(nullptr, cast);
    EXPECT_EQ(CAST_TO_UNSIGNED_WORD, node_get_type(cast));
    EXPECT_EQ("(ATOM x)", sexp(car(cast)));
    EXPECT_EQ("(NUMBER 8)", sexp(cdr(cast)));

    // A signed word cast is built from two nodes: an outer CAST_SIGNED around the unsigned word
    // cast of the same operand.
    node_ptr signed_cast = simple("signed word[8](x)");
    ASSERT_NE(nullptr, signed_cast);
    EXPECT_EQ(CAST_SIGNED, node_get_type(signed_cast));
    EXPECT_EQ(CAST_TO_UNSIGNED_WORD, node_get_type(car(signed_cast)));
    // Both nodes come from one piece of source text, so they must carry the same line for later
    // messages.
    EXPECT_EQ(node_get_lineno(signed_cast), node_get_lineno(car(signed_cast)));

    node_ptr constant = simple("CONSTARRAY(typeof(a.b), 0)");
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(CONSTARRAY, node_get_type(constant));
    EXPECT_EQ(TYPEOF, node_get_type(car(constant)));
    EXPECT_EQ("(DOT (ATOM a) (ATOM b))", sexp(car(car(constant))));
    EXPECT_EQ("(NUMBER 0)", sexp(cdr(constant)));
}

TEST_F(SmvExpressionTest, CaseChainsEndInTheFailureNode) {
    // The line in this node is that of "esac", not that of the first condition.
    const std::string failure = "(FAILURE line = 3, message = \"case conditions are not "
                                "exhaustive\", kind = 1)";
    node_ptr tree = nullptr;
    // The direct call returns 0 on success and hands back the whole framed command, so the body
    // has to be taken out with cdr(car(tree)).
    ASSERT_EQ(0, Parser_ReadSimpExprFromString(env, "case a : 1;\nb : 2;\nesac", &tree));
    // The framed text starts on line 1; "esac" stands on line 3.
    node_ptr chain = cdr(car(tree));
    EXPECT_EQ("(CASE (COLON (ATOM a) (NUMBER 1)) (CASE (COLON (ATOM b) (NUMBER 2)) " + failure +
                  "))",
              sexp(chain));
    // Each CASE holds its condition and value in car and the rest of the chain in cdr. With two
    // branches, the first cdr reaches the second CASE and the next one the failure node.
    node_ptr last = cdr(cdr(chain));
    // This compares pointers, not contents: asking for a failure with the same message, kind and
    // line must give back the very node in the tree.
    EXPECT_EQ(last, ErrorMgr_failure_make(errors, "case conditions are not exhaustive", 1, 3));

    brannoc_yylineno = 1;
    ASSERT_EQ(0, Parser_ReadSimpExprFromString(env, "case FALSE : 1;\n\n esac", &tree));
    EXPECT_EQ("(CASE (COLON (FALSE) (NUMBER 1)) " + failure + ")", sexp(cdr(car(tree))));
}

TEST_F(SmvExpressionTest, BackwardCompatibilityTurnsConditionOneIntoTrue) {
    set_backward_comp(opts);
    node_ptr first = simple("case 1 : a; esac");
    brannoc_yylineno = 1;
    node_ptr second = simple("case b : a; 1 : c; esac");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The inner car is the COLON pair and the outer one its condition. Only a literal 1 changes:
    // condition b stays an ATOM, and the 1 in the second link becomes TRUE.
    EXPECT_EQ(TRUE, node_get_type(car(car(first))));
    EXPECT_EQ("(ATOM b)", sexp(car(car(second))));
    EXPECT_EQ(TRUE, node_get_type(car(car(cdr(second)))));
    // The banner comes once per process, before the first warning of all.
    std::string warnings = take_error();
    const std::string warning =
        "WARNING (file <command-line>, line 1) : Deprecated use of \"1\" for case condition\n";
    size_t first_warning = warnings.find(warning);
    ASSERT_NE(std::string::npos, first_warning) << warnings;
    // Searching from one character past the first match proves there are two warnings, one for
    // each text.
    EXPECT_NE(std::string::npos, warnings.find(warning, first_warning + 1)) << warnings;
    std::string banner = "\nWARNING *** Option backward_compatibility (-old) is deprecate ***\n"
                         "WARNING *** and will no longer be supported in future Brannoc "
                         "versions. ***\n\n";
    size_t banner_at = warnings.find(banner);
    // Another test in the same process may already have used up the banner, so its absence is
    // accepted. If present, it must open the output and not be repeated.
    if (banner_at != std::string::npos) {
        EXPECT_EQ(0u, banner_at);
        EXPECT_EQ(std::string::npos, warnings.find(banner, banner_at + 1));
    }
    brannoc_yylineno = 1;
    // Only the report matters here. The banner has been spent by now, so the output must be
    // exactly the warning.
    simple("case 1 : a; esac");
    EXPECT_EQ(warning, take_error());
}

TEST_F(SmvExpressionTest, IncorrectDotExpressions) {
    // These get a message of their own instead of a syntax error naming a token. The limits are
    // narrow: "-f(x)" is refused here, while "-a.b" and "f(x) + 1" parse.
    for (const char* text : {"(a + b).c", "-f(x)", "!f(x)", "f(x)(y)", "1.a"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ("\nfile <command-line>: line 1: : incorrect DOT expression\n",
                  rejection(nullptr, text));
        brannoc_yylineno = 1;
    }
}

TEST_F(SmvExpressionTest, SyntaxErrorsNameTheirToken) {
    // The reported token is what the scanner made of the text. After "a." it reads "1.5" as one
    // number, so "a.1.5" fails although "a.1" is accepted. For "(a" the token is a semicolon that
    // the text does not contain: it comes from the frame around it.
    const struct {
        const char* text;
        const char* token;
    } cases[] = {
        {"f(x).y", "."},    {"f()", ")"},     {"x <<< 2", "<<<"},
        {"x >>> 2", ">>>"}, {"a.1.5", "1.5"}, {"(a", ";"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string("\nfile <command-line>: line 1: at token \"") + c.token +
                      "\": syntax error\n",
                  rejection(nullptr, c.text));
        brannoc_yylineno = 1;
    }
}

TEST_F(SmvExpressionTest, KindChecksReportTheOffendingOperator) {
    // The head selects which operators are allowed. Being of the right logic is not enough: LTLWFF
    // accepts "X a = b", where X is outermost, but refuses the X under "+" in "G (a + X b = c)",
    // and CTLWFF likewise refuses EF as an operand of "=".
    const struct {
        const char* head;
        const char* text;
        const char* message;
    } cases[] = {
        {nullptr, "next(x)", "unexpected 'next' operator"},
        {nullptr, "a & X b", "unexpected LTL operator"},
        {nullptr, "EF p", "unexpected CTL operator"},
        {"NEXTWFF ", "a U b", "unexpected LTL operator"},
        {"LTLWFF ", "EF p", "unexpected CTL operator"},
        {"LTLWFF ", "X EX a", "unexpected CTL operator"},
        {"LTLWFF ", "G (a + X b = c)", "unexpected LTL operator"},
        {"CTLWFF ", "AG (x = EF y)", "unexpected CTL operator"},
        {"CTLWFF ", "x = EF y = z", "unexpected CTL operator"},
        {"CTLWFF ", "EF next(x)", "unexpected 'next' operator"},
        {"CTLWFF ", "X p", "unexpected LTL operator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string("\nfile <command-line>: line 1: : ") + c.message + "\n",
                  rejection(c.head, c.text));
    }
}

TEST_F(SmvExpressionTest, KindCheckReportsAtTheOperatorsLine) {
    node_ptr tree = nullptr;
    EXPECT_EQ(1, Parser_ReadSimpExprFromString(env, "a &\n\n next(x)", &tree));
    EXPECT_EQ("\nfile <command-line>: line 3: : unexpected 'next' operator\n", take_error());
}

TEST_F(SmvExpressionTest, KindCheckLooksInsideNoIndexOrArgument) {
    // Indexes, calls and counts are not walked.
    for (const char* text : {"a[next(i)]", "f(next(x))", "count(next(a))"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(nullptr, simple(text)) << take_error();
    }
    brannoc_yylineno = 1;
    // Here the grammar itself refuses the X after EX, so the report names a token. "X p" under the
    // same head does parse and is turned down later by the kind check, with the other message.
    EXPECT_EQ(nullptr, framed("CTLWFF ", "EX X a"));
    EXPECT_EQ("\nfile <command-line>: line 1: at token \"X\": syntax error\n", take_error());
}

// No fixture is needed, since the check is given just a node and a kind.
TEST(SmvExpressionKind, IgnoresNodesNoProductionMakes) {
    // The braces zero the remaining fields, so the node has no children and the answer depends on
    // the type alone.
    node_rec node{};
    node.type = MODULE;
    EXPECT_FALSE(isCorrectExp(&node, SMV_EXPR_SIMPLE));
    node.type = 300;
    EXPECT_FALSE(isCorrectExp(&node, SMV_EXPR_LTL));
}

TEST_F(SmvExpressionTest, DeepNestingGrowsTheParseStacks) {
    // Each open parenthesis stays pending until its partner arrives, so 5000 are held at once.
    // None of them leaves a node behind.
    std::string text(5000, '(');
    text += "a";
    text += std::string(5000, ')');
    node_ptr tree = simple(text);
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ("(ATOM a)", sexp(tree));

    // No "!" can be completed before the final "a" is read, so all 20000 wait on the stack
    // together.
    std::string negations(20000, '!');
    negations += "a";
    tree = simple(negations);
    ASSERT_NE(nullptr, tree);
    int depth = 0;
    // Walks down the operands in a loop and counts. The exact total also shows that pairs of
    // negations are not cancelled out.
    for (node_ptr n = tree; node_get_type(n) == NOT; n = car(n)) {
        ++depth;
    }
    EXPECT_EQ(20000, depth);
}

} // namespace
