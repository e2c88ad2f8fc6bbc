/*
 * Pins down the exact text of three layouts: case expressions that align their arms, the
 * s-expression dump, and the PSL syntax. Expressions are built from shared nodes by the fixture's
 * short helpers and passed to wff, iwff or sexp, which return the printed string. Most checks are
 * tables of node and expected text, where spaces and line breaks count. The last tests cover the
 * priority passed through PSL nodes and the operators that are refused.
 */
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class LayoutTest : public NodePkgEnv {
public:
    node_ptr op(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return find(type, left, right);
    }
    // Builds one link of a case chain: the condition and value sit in a COLON on the left, and the
    // rest of the chain on the right. The last rest is the default value, so arm(p, a, arm(q, b,
    // d)) has two arms and the default d.
    node_ptr arm(node_ptr condition, node_ptr value, node_ptr rest) {
        return op(CASE, op(COLON, condition, value), rest);
    }
    // A failure node at the end of the chain marks a case whose conditions don't cover everything.
    // The printer must not show it as a default arm.
    node_ptr no_default() {
        return ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                     FAILURE_CASE_NOT_EXHAUSTIVE, 3);
    }
};

struct PrintCase {
    // Labels the table row in a failure message; it plays no part in the printing.
    const char* name;
    node_ptr expression;
    const char* expected;
};

// Indented case expressions.

TEST_F(LayoutTest, IndentedCaseAlignsArmsAfterTheKeyword) {
    node_ptr p = atom("p"), q = atom("q"), a = atom("a"), b = atom("b"), d = atom("d");
    // Arms start in the column after "case", hence four spaces. The default has no condition of
    // its own and is printed under TRUE.
    EXPECT_EQ("case\n    p : a;\n    q : b;\n    TRUE : d;\nesac", iwff(arm(p, a, arm(q, b, d))));
    // Without a default the last arm's line break is still indented before esac.
    EXPECT_EQ("case\n    p : a;\n    \nesac", iwff(arm(p, a, no_default())));
    // A null rest is treated like the failure node: no TRUE arm, but the indented empty line
    // remains.
    EXPECT_EQ("case\n    p : a;\n    \nesac", iwff(arm(p, a, nullptr)));
    // A case that starts further right indents its arms further.
    node_ptr assignment = op(EQDEF, atom("x"), arm(p, a, d));
    // "x := " takes 5 columns and "case" 4, so the arms start at column 9. The closing esac isn't
    // aligned with its case: it goes back to the column in force before the case, here 0.
    EXPECT_EQ("x := case\n         p : a;\n         TRUE : d;\nesac", iwff(assignment));
    // The plain printer breaks the lines in the same places but remembers no column, so nothing is
    // indented.
    EXPECT_EQ("case\np : a;\nTRUE : d;\nesac", wff(arm(p, a, d)));
    // If-then-else is laid out as a case.
    EXPECT_EQ("case\n    p : a;\n    TRUE : d;\nesac", iwff(op(IFTHENELSE, op(COLON, p, a), d)));
    // Other nodes print as in the expression syntax.
    EXPECT_EQ("(a & !b)", iwff(op(AND, a, op(NOT, b))));
}

// The inner case starts after "    p : ", at column 8, so its arms begin at 12. Its esac returns
// to 4, the column remembered by the outer case, and the outer esac returns to 0.
TEST_F(LayoutTest, NestedIndentedCasesIndentAgain) {
    node_ptr p = atom("p"), q = atom("q"), a = atom("a"), b = atom("b"), d = atom("d");
    node_ptr inner = arm(q, b, d);
    node_ptr outer = arm(p, inner, a);
    EXPECT_EQ("case\n"
              "    p : case\n"
              "            q : b;\n"
              "            TRUE : d;\n"
              "    esac;\n"
              "    TRUE : a;\n"
              "esac",
              iwff(outer));
}

// The starting column only shifts what is measured from it: the arms stand at 2 + 4 = 6. No spaces
// are written before the first "case", and esac still ends at column 0.
TEST_F(LayoutTest, IndentedPrintStartsAtTheGivenColumn) {
    node_ptr c = arm(atom("p"), atom("a"), atom("d"));
    char* text = sprint_node_indent_at(printer(ENV_WFFPRINT_PRINTER), c, 2);
    EXPECT_STREQ("case\n      p : a;\n      TRUE : d;\nesac", text);
    // The string belongs to the caller, as with the other sprint functions.
    MMfree(text);
}

// S-expressions.

TEST_F(LayoutTest, SexpDumpOfEveryLayout) {
    node_ptr a = atom("a"), b = atom("b");
    // The rows differ in where the breaks and spaces stand, so each group of types has its own
    // layout. A null child prints as " Nil " with its own spaces, which explains the two spaces in
    // "(CONTEXT  Nil ". In GOTO and BIT the right child is an integer, not a node. LAMBDA doesn't
    // follow its left child, and VAR with both children shows a BDD placeholder for the left one.
    // Codes with no layout, such as 100, 248 and 255, print a message with the code instead of
    // failing.
    PrintCase cases[] = {
        {"null", nullptr, " Nil "},
        {"no value", NODE_NO_VALUE, "No value"},
        {"true", op(TRUE), "(TRUE)\n"},
        {"false", op(FALSE), "(FALSE)\n"},
        {"self", op(SELF), "(SELF)\n"},
        {"boolean", op(BOOLEAN), "(BOOLEAN)\n"},
        {"bdd", op(BDD), "(BDD TO BE PRINTED)\n"},
        {"int", op(INT), "(INT)\n"},
        {"real", op(REAL), "(REAL)\n"},
        {"continuous", op(CONTINUOUS), "(CONTINUOUS)\n"},
        {"psl spec", op(PSLSPEC, a, b), "\n(PSL specification)\n"},
        {"atom", a, "(ATOM a)\n"},
        {"number", number(-4), "\n(NUMBER -4)\n"},
        {"not", op(NOT, a), "\n(NOT (ATOM a)\n)\n"},
        {"trans", op(TRANS, a), "\n(TRANS (ATOM a)\n)\n"},
        {"floor", op(FLOOR, a), "\n(FLOOR (ATOM a)\n)\n"},
        {"scalar", op(SCALAR, a), "(SCALAR (ATOM a)\n)\n"},
        {"cast unsigned", op(CAST_UNSIGNED, a), "(CAST_UNSIGNED (ATOM a)\n)\n"},
        {"constraint", op(CONSTRAINT, a), "\n (CONSTRAINT (ATOM a)\n)\n\n"},
        {"compid", op(COMPID, a), "\n (COMPID (ATOM a)\n)\n\n"},
        {"and", op(AND, a, b), "\n(AND (ATOM a)\n(ATOM b)\n)\n"},
        {"wresize", op(WRESIZE, a, b), "\n(WRESIZE (ATOM a)\n(ATOM b)\n)\n"},
        {"context", op(CONTEXT, nullptr, a), "\n(CONTEXT  Nil (ATOM a)\n)\n"},
        {"eqdef", op(EQDEF, a, b), "\n\t(EQDEF (ATOM a)\n(ATOM b)\n)\n"},
        {"dot", op(DOT, nullptr, a), "(DOT  Nil (ATOM a)\n)\n"},
        {"extend", op(EXTEND, a, b), "(EXTEND (ATOM a)\n(ATOM b)\n)\n"},
        {"pred", op(PRED, a, b), "\n (PRED (ATOM a)\n(ATOM b)\n)\n\n"},
        {"array def", op(ARRAY_DEF, a, nullptr), "\n (ARRAY_DEF (ATOM a)\n Nil )\n\n"},
        {"semi", op(SEMI, a, b), "\n(SEMI (ATOM a)\n(ATOM b)\n)\n\n"},
        {"module", op(MODULE, a, b), "\n(MODULE (ATOM a)\n(ATOM b)\n) \n"},
        {"array", op(ARRAY, a, b), "\n(ARRAY (ATOM a)\n(ATOM b)\n) \n"},
        {"goto", op(GOTO, a, NODE_FROM_INT(12)), "\n (GOTO (ATOM a)\n 12)\n\n"},
        {"lambda", op(LAMBDA, a, nullptr), "\n (LAMBDA <can be node or bdd>, Nil)\n\n"},
        {"lambda empty", op(LAMBDA), "\n (LAMBDA Nil, Nil)\n\n"},
        {"var with both", op(VAR, a, b), "\n(VAR (CAR (BDD TO BE PRINTED))(CDR (ATOM b)\n))\n\n"},
        {"frozenvar right", op(FROZENVAR, nullptr, b), "\n (FROZENVAR (CDR (ATOM b)\n))\n\n"},
        {"ivar left", op(IVAR, a), "\n (IVAR (ATOM a)\n)\n\n"},
        {"fun empty", op(FUN), "\n(FUN  Nil )\n\n"},
        {"next", op(NEXT, a), "\n(NEXT ((ATOM a)\n)) \n"},
        {"bit", op(BIT, a, NODE_FROM_INT(3)), "\n(BIT (ATOM a)\n 3)\n"},
        {"bit selection", op(BIT_SELECTION, a, op(COLON, number(3), number(0))),
         "(BIT_SELECTION (ATOM a)\n\n(NUMBER 3)\n\n(NUMBER 0)\n)\n"},
        {"function", op(NFUNCTION, a, b), "\n(NFUNCTION (ATOM a)\n((ATOM b)\n))\n"},
        {"function type", op(NFUNCTION_TYPE, a, b), "\n(NFUNCTION_TYPE (ATOM a)\n((ATOM b)\n))\n"},
        {"real", find(NUMBER_REAL, (node_ptr)UStringMgr_find_string(strings, "2.5")),
         "\n(NUMBER_REAL 2.5)\n"},
        {"no match low", op(100), "\n\n ********* No Match \n********** Descriptor: 100 \n\n"},
        {"no match named", op(WORDARRAY_TYPE, a, b),
         "\n\n ********* No Match \n********** Descriptor: 248 \n\n"},
        {"no match high", op(255), "\n\n ********* No Match \n********** Descriptor: 255 \n\n"},
    };
    for (const PrintCase& c : cases) {
        EXPECT_EQ(c.expected, sexp(c.expression)) << c.name;
    }
}

// Checks that each type code is paired with its own name, which a shift in a name table would
// break. Only the opening is compared, since the rest of the layout is covered above.
TEST_F(LayoutTest, SexpNamesFollowTheirCodes) {
    node_ptr a = atom("a");
    struct Case {
        int type;
        const char* opening;
    } cases[] = {
        {TRANS, "\n(TRANS "},
        {INIT, "\n(INIT "},
        {COMPASSION, "\n(COMPASSION "},
        {MODTYPE, "\n(MODTYPE "},
        {CONSTANTS, "\n(CONSTANTS "},
        {PREDS_LIST, "\n (PREDS_LIST "},
        {ATTIME, "\n (ATTIME "},
        {EU, "\n(EU "},
        {MAXU, "\n(MAXU "},
        {CONS, "\n(CONS "},
        {TWODOTS, "\n(TWODOTS "},
        {CASE, "\n(CASE "},
        {COLON, "\n(COLON "},
        {IFTHENELSE, "\n (IFTHENELSE "},
        {LTLWFF, "\n (LTLWFF "},
        {COMMA, "\n (COMMA "},
        {IMPLIES, "\n(IMPLIES "},
        {XNOR, "\n(XNOR "},
        {AG, "\n(AG "},
        {S, "\n(S "},
        {V, "\n(V "},
        {ABG, "\n(ABG "},
        {X, "\n(X "},
        {O, "\n(O "},
        {EQUAL, "\n(EQUAL "},
        {SETIN, "\n(SETIN "},
        {DIVIDE, "\n(DIVIDE "},
        {UMINUS, "\n(UMINUS "},
        {SMALLINIT, "\n(SMALLINIT "},
        {RANGE, "\n (RANGE "},
        {UNSIGNED_WORD, "(UNSIGNED_WORD "},
        {SIGNED_WORD, "(SIGNED_WORD "},
        {RROTATE, "\n(RROTATE "},
        {CONCATENATION, "(CONCATENATION "},
        {CAST_BOOL, "(CAST_BOOL "},
        {WORDARRAY, "\n(WORDARRAY "},
        {WAWRITE, "\n(WAWRITE "},
        {SWCONST, "\n(SWCONST "},
        {WSIZEOF, "\n(WSIZEOF "},
        {CAST_TOINT, "\n(CAST_TOINT "},
        {ARRAY_TYPE, "\n (ARRAY_TYPE "},
        {COUNT, "\n(COUNT "},
        {MIRROR, "\n (MIRROR "},
    };
    for (const Case& c : cases) {
        // Every type gets two children, even if its layout prints only one. That is enough here
        // because the name comes before the children.
        std::string text = sexp(op(c.type, a, a));
        // A position of 0 means the text starts with the opening; finding it further in would not
        // do.
        EXPECT_EQ(0u, text.find(c.opening)) << c.type << ": " << text;
    }
}

// These nodes carry data that isn't a node, such as a line number, a character string or a word
// number, so the printer has to know by type how to read each child.
TEST_F(LayoutTest, SexpOfFailureSyntaxErrorAndWords) {
    node_ptr failure =
        ErrorMgr_failure_make(errors, "out of bounds", FAILURE_ARRAY_OUT_OF_BOUNDS, 9);
    EXPECT_EQ("(FAILURE line = 9, message = \"out of bounds\", kind = 2)\n", sexp(failure));

    char token[] = "foo";
    char message[] = "syntax error";
    // Built with new_node, so it isn't an entry of the shared table. That matters because its left
    // child is changed in place below, and an entry looked up by its children must not change.
    node_ptr location = NodeMgr_new_node(
        nodes, COLON, (node_ptr)UStringMgr_find_string(strings, "m.smv"), NODE_FROM_INT(4));
    // Both children are plain character arrays cast to node pointers. They are printed one after
    // the other with nothing between them, giving "foosyntax error".
    node_ptr text = NodeMgr_new_node(nodes, COLON, (node_ptr)token, (node_ptr)message);
    EXPECT_EQ("\n (SYNTAX_ERROR (COLON m.smv 4) (COLON foosyntax error))\n\n",
              sexp(NodeMgr_new_node(nodes, SYNTAX_ERROR, location, text)));
    // Standard input has no file name.
    setcar(location, nullptr);
    // With no file name nothing is printed in its place, which leaves two spaces before the 4.
    EXPECT_EQ("\n (SYNTAX_ERROR (COLON  4) (COLON foosyntax error))\n\n",
              sexp(NodeMgr_new_node(nodes, SYNTAX_ERROR, location, text)));

    // The value is 3 in 4 bits. The constant prints as sign letter, base letter, width and digits:
    // 0sd4_3 is signed, decimal, 4 bits wide.
    node_ptr three = (node_ptr)WordNumberMgr_integer_to_word_number(words, 3, 4);
    EXPECT_EQ("\n(NUMBER_SIGNED_WORD 0sd4_3)\n", sexp(find(NUMBER_SIGNED_WORD, three)));
    // Changes the base of word constants from decimal to hexadecimal, so the letter d becomes h.
    // The digit is the same because 3 reads alike in both.
    set_output_word_format(opts, 16);
    EXPECT_EQ("\n(NUMBER_UNSIGNED_WORD 0uh4_3)\n", sexp(find(NUMBER_UNSIGNED_WORD, three)));
}

// PSL.

TEST_F(LayoutTest, PslForms) {
    node_ptr p = atom("p"), q = atom("q"), r = atom("r");
    // A p that is already in braces, used to check that operators don't add a second pair: always
    // prints {p} instead of ({p}), and braces around braces collapse to one pair.
    node_ptr sere = op(PSL_OP_SERE_BRACES, p);
    node_ptr boolean = op(BOOLEAN);
    // Operators with more than two operands pack them in a COLON child. In the next_event forms it
    // holds the count and then the condition, and a null count leaves out the brackets. The next
    // forms print only the left part of the COLON, so 1 and 3 give "[1]", and a null left part
    // prints no count. In the suffix forms the COLON holds both sides, and a right child that
    // isn't null marks the strong form, which adds "!" after q.
    PrintCase cases[] = {
        {"always over non-sere", op(PSL_OP_ALWAYS, p), "always (p)"},
        {"always over sere", op(PSL_OP_ALWAYS, sere), "always {p}"},
        {"never", op(PSL_OP_NEVER, op(AND, p, q)), "never ((p & q))"},
        {"eventually", op(PSL_OP_EVENTUALLY_S, p), "eventually! (p)"},
        {"sere of sere", op(PSL_OP_SERE_BRACES, sere), "{p}"},
        {"sere concatenation", op(PSL_OP_SERE_CONCAT, p, q), "{p; q}"},
        {"sere fusion", op(PSL_OP_SERE_FUSION, p, q), "{p : q}"},
        {"sere compound and", op(PSL_OP_SERE_COMPOUND, op(AND, p, q)), "{p & q}"},
        {"sere compound &&", op(PSL_OP_SERE_COMPOUND, op(PSL_OP_DOUBLE_AMP, p, q)), "{p && q}"},
        {"sere compound or", op(PSL_OP_SERE_COMPOUND, op(OR, p, q)), "{p | q}"},
        {"repeated star", op(PSL_OP_SERE_REPEAT, op(PSL_OP_REP_STAR, sere), number(3)),
         "{{p}[*3]}"},
        {"repeated eq", op(PSL_OP_SERE_REPEAT, op(PSL_OP_REP_EQ, p), number(2)), "{p[=2]}"},
        {"repeated goto", op(PSL_OP_SERE_REPEAT, op(PSL_OP_REP_GOTO, p)), "{p[->]}"},
        {"repeated plus", op(PSL_OP_SERE_REPEAT, op(PSL_OP_REP_PLUS)), "{[+]}"},
        {"concatenation", op(PSL_OP_BRACE_CONCAT, p), "{p}"},
        {"replicated property", op(PSL_OP_REPLICATED, p, q), "( p : q )"},
        {"inf", op(PSL_OP_INFINITY), "inf"},
        {"forall over boolean", op(PSL_OP_FORALL, r, op(COLON, nullptr, boolean)),
         "forall r in boolean"},
        {"forany over values", op(PSL_OP_FORANY, r, op(COLON, number(2), p)),
         "forany r [2] in {p}"},
        {"suffix implication", op(PSL_OP_SUFFIX_OVERLAP, op(COLON, sere, q)), "({p} |-> q)"},
        {"strong diamond", op(PSL_OP_SUFFIX_DIAMOND, op(COLON, p, q), p), "(p <>-> q!)"},
        {"next suffix", op(PSL_OP_SUFFIX_NEXT, op(COLON, p, q)), "(p |=> q)"},
        {"within!", op(PSL_OP_WITHIN_S, op(COLON, p, q), r), "within! (p, q) r"},
        {"within_", op(PSL_OP_WITHIN_I, op(COLON, p, q), r), "within_ (p, q) r"},
        {"whilenot", op(PSL_OP_WHILENOT, p, q), "whilenot (p) q"},
        {"whilenot!_", op(PSL_OP_WHILENOT_SI, p, q), "whilenot!_ (p) q"},
        {"next_event_a!", op(PSL_OP_NEXT_EVENT_A_S, p, op(COLON, number(1), q)),
         "next_event_a! (q) [1] (p)"},
        {"next_event_e", op(PSL_OP_NEXT_EVENT_E, p, op(COLON, number(1), q)),
         "next_event_e (q) [1] (p)"},
        {"next_event without count", op(PSL_OP_NEXT_EVENT, p, op(COLON, nullptr, q)),
         "next_event (q) (p)"},
        {"next_event! with count", op(PSL_OP_NEXT_EVENT_S, p, op(COLON, number(2), q)),
         "next_event! (q) [2] (p)"},
        {"next_a!", op(PSL_OP_NEXT_A_S, p, op(COLON, number(1), number(3))), "next_a! [1] (p)"},
        {"next without count", op(PSL_OP_NEXT, p), "next (p)"},
        {"next! without left count", op(PSL_OP_NEXT_S, p, op(COLON, nullptr, number(3))),
         "next! (p)"},
        {"next_e", op(PSL_OP_NEXT_E, p, op(COLON, number(2), nullptr)), "next_e [2] (p)"},
        {"X!", op(PSL_OP_X_S, p), "X!(p)"},
        {"X with count", op(PSL_OP_X, p, op(COLON, number(2), nullptr)), "X [2] (p)"},
        {"before!", op(PSL_OP_BEFORE_S, p, q), "(p before! q)"},
        {"until_", op(PSL_OP_UNTIL_I, p, q), "(p until_ q)"},
        {"abort", op(PSL_OP_ABORT, p, q), "(p abort q)"},
        {"W", op(PSL_OP_W, p, q), "(p W q)"},
        {"||", op(PSL_OP_DOUBLE_BAR, p, q), "(p || q)"},
        {"&&", op(PSL_OP_DOUBLE_AMP, p, q), "(p && q)"},
        {"or", op(PSL_OP_OR_WORD, p, q), "(p or q)"},
        {"caret", op(PSL_OP_CARET, p, q), "(p ^ q)"},
        {"tilde", op(PSL_OP_TILDE, p, q), "(p ~ q)"},
        {"eqeq", op(PSL_OP_DOUBLE_EQ, p, q), "(p == q)"},
        {"range", op(PSL_OP_RANGE, number(1), number(4)), "1:4"},
        {"ite", op(PSL_OP_ITE, op(COLON, p, q), r), "p ? q : r"},
        {"select", op(PSL_OP_SELECT, p, op(COLON, number(3), number(1))), "select(p, 3, 1)"},
        {"core inside psl", op(PSL_OP_ALWAYS, op(PSL_OP_DOUBLE_AMP, op(NOT, p), q)),
         "always ((!p && q))"},
    };
    for (const PrintCase& c : cases) {
        EXPECT_EQ(c.expected, wff(c.expression)) << c.name;
        // The indented printer has to give the same text, since only case expressions are laid out
        // differently.
        EXPECT_EQ(c.expected, iwff(c.expression)) << c.name;
    }
}

// A PSL operator passes on the priority it received instead of its own, so what stands around it
// decides whether its operands are enclosed.
TEST_F(LayoutTest, PslChildrenKeepTheReceivedPriority) {
    node_ptr p = atom("p"), q = atom("q");
    // Under NOT (priority 17) the sum below the PSL node is printed with 17 and so enclosed.
    EXPECT_EQ("!(p || (q + p))", wff(op(NOT, op(PSL_OP_DOUBLE_BAR, p, op(PLUS, q, p)))));
    // At the top no tighter operator surrounds the node, so the same sum is printed without
    // parentheses.
    EXPECT_EQ("(p || q + p)", wff(op(PSL_OP_DOUBLE_BAR, p, op(PLUS, q, p))));
    // TIMES has the same effect as NOT: its priority reaches the sum through the PSL node and
    // encloses it.
    EXPECT_EQ("(p || (q + p)) * p", wff(op(TIMES, op(PSL_OP_DOUBLE_BAR, p, op(PLUS, q, p)), p)));
}

// Some PSL types are valid only inside another. The repetition markers print under
// PSL_OP_SERE_REPEAT, but on their own they are refused. In the same way, a compound accepts AND,
// OR or && as its operator but not XOR, and a repeat accepts only the repetition markers, so &&
// fails there.
TEST_F(LayoutTest, PslUnsupportedOperatorsAreInternalErrors) {
    node_ptr p = atom("p");
    struct Case {
        node_ptr expression;
        // Matched as a part of the error output, so whatever else is written around it doesn't
        // matter.
        const char* message;
    } cases[] = {
        {op(PSL_RANGE_BEGIN, p), "printer_psl_print_node: not supported type"},
        {op(PSL_OP_REP_STAR, p), "printer_psl_print_node: not supported type"},
        {op(PSL_OP_REP_PLUS), "printer_psl_print_node: not supported type"},
        {op(PSL_OP_SERE_COMPOUND, op(XOR, p, p)),
         "printer_psl_print_node: Unsupported sere compound operator"},
        {op(PSL_OP_SERE_REPEAT, op(PSL_OP_DOUBLE_AMP, p, p)),
         "printer_psl_print_node: Unsupported sere repeated operator"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a case which doesn't throw can't pass on the flag set
        // by the one before it.
        bool thrown = false;
        std::string text = error_output([&] { wff(c.expression); }, &thrown);
        EXPECT_TRUE(thrown) << c.message;
        EXPECT_NE(std::string::npos, text.find(c.message)) << text;
    }
    // The s-expression printer has no PSL walker: a PSL node prints nothing.
    EXPECT_EQ("", sexp(op(PSL_OP_ALWAYS, p)));
}

} // namespace
