// Modules, sections, types and commands of the model grammar; parse modes and error recovery.

#include "tests/core/parser/parser_env.h"

namespace {

// Fixture for tests that parse whole models, commands, types and LTL expressions. Batch mode is
// switched off after the base setup so that a failed syntax check comes back as a status or a null
// tree. In batch mode the same failure leaves through the error manager as an exception, which
// would end most of these tests.
class SmvModelTest : public ParserEnv {
protected:
    void SetUp() override {
        ParserEnv::SetUp();
        unset_batch(opts);
    }

    // The sections of the only module of a model, as a list.
    std::string sections(const std::string& body) {
        node_ptr modules = model("MODULE main " + body);
        EXPECT_NE(nullptr, modules) << take_error();
        return modules != nullptr ? sexp(cdr(car(modules))) : "";
    }

    // The parse's result and report of a text in a mode.
    int parse_in_mode(const std::string& text, int mode, node_ptr* tree) {
        // Hides that the three readers hand back their trees in different ways: the model and LTL
        // readers leave theirs in the global parsed_tree, while the command reader fills the
        // pointer it is given. Any mode other than model or command is read as an LTL expression.
        // The result is the reader's status, 0 on success and 1 on an error.
        std::string path = write_file("input", text);
        if (mode == SMV_PARSE_MODEL) {
            // The status is kept in a variable because parsed_tree may be copied only after the
            // parse has run.
            int status = Parser_ReadSMVFromFile(env, path.c_str());
            *tree = parsed_tree;
            return status;
        }
        if (mode == SMV_PARSE_COMMAND) {
            return Parser_ReadCmdFromFile(env, path.c_str(), tree);
        }
        int status = Parser_ReadLtlExprFromFile(env, path.c_str());
        *tree = parsed_tree;
        return status;
    }
};

// Pairs an input text with the tree expected from it, written as sexp prints it.
struct ModelTreeCase {
    const char* text;
    const char* tree;
};

TEST_F(SmvModelTest, ModulesSectionsAndDeclarationsComeInReverse) {
    // The text holds three kinds of list, and each one is built back to front: module m comes
    // before main, declaration b before a, and in both the formal and the actual parameters the
    // last one written is the head.
    node_ptr modules = model("MODULE main VAR a : boolean; b : m(a, x);\nMODULE m(p, q)\n");
    ASSERT_NE(nullptr, modules) << take_error();
    EXPECT_EQ("(CONS (MODULE (MODTYPE (ATOM m) (CONS (ATOM q) (CONS (ATOM p) Nil))) Nil) "
              "(CONS (MODULE (MODTYPE (ATOM main) Nil) (CONS (VAR (CONS (COLON (ATOM b) "
              "(MODTYPE (ATOM m) (CONS (ATOM x) (CONS (ATOM a) Nil)))) (CONS (COLON (ATOM a) "
              "(BOOLEAN)) Nil))) Nil)) Nil))",
              sexp(modules));
    // From the first module, m, the steps go to its MODTYPE node and then to the formals. The
    // checks compare node pointers, so they also prove that the parameter names are the shared
    // atoms and not just equal ones.
    node_ptr formals = cdr(car(car(modules)));
    EXPECT_EQ(atom("q"), car(formals));
    EXPECT_EQ(atom("p"), car(cdr(formals)));
    EXPECT_EQ(2, node_get_lineno(car(modules)));
}

TEST_F(SmvModelTest, Sections) {
    // Sections and declarations come newest first, but the elements of an array definition keep
    // their order: [1, 2] gives 1, then 2. ASSIGN is no list but a chain of AND nodes that starts
    // from Nil and grows to the right. An index of -1 becomes the number -1, while the lower bound
    // in -1..N + 1 stays a UMINUS over 1. FAIRNESS turns into JUSTICE and MDEFINE into DEFINE. A
    // PRED without a name is named by its own text, x > 3, and gets the number 0.
    const ModelTreeCase cases[] = {
        {"VAR", "(CONS (VAR Nil) Nil)"},
        {"DEFINE", "(CONS (DEFINE Nil) Nil)"},
        {"ASSIGN", "(CONS (ASSIGN Nil) Nil)"},
        {"CONSTANTS ;", "(CONS (CONSTANTS Nil) Nil)"},
        {"CONSTANTS a, b.c;",
         "(CONS (CONSTANTS (CONS (DOT (ATOM b) (ATOM c)) (CONS (ATOM a) Nil))) Nil)"},
        {"VAR x : {a, 1, TRUE}; v[-1] : boolean; a.b.3 : boolean;",
         "(CONS (VAR (CONS (COLON (DOT (DOT (ATOM a) (ATOM b)) (NUMBER 3)) (BOOLEAN)) (CONS "
         "(COLON (ARRAY (ATOM v) (NUMBER -1)) (BOOLEAN)) (CONS (COLON (ATOM x) (SCALAR (CONS "
         "(TRUE) (CONS (NUMBER 1) (CONS (ATOM a) Nil))))) Nil)))) Nil)"},
        {"VAR p : process m; q : m(); r : -1..N + 1;",
         "(CONS (VAR (CONS (COLON (ATOM r) (TWODOTS (UMINUS (NUMBER 1)) (PLUS (ATOM N) (NUMBER "
         "1)))) "
         "(CONS "
         "(COLON (ATOM q) (MODTYPE (ATOM m) Nil)) (CONS (COLON (ATOM p) (PROCESS (MODTYPE (ATOM "
         "m) Nil))) Nil)))) Nil)"},
        {"FROZENVAR f : integer; IVAR i : word[3]; j : real;",
         "(CONS (IVAR (CONS (COLON (ATOM j) (REAL)) (CONS (COLON (ATOM i) (UNSIGNED_WORD (NUMBER "
         "3) Nil)) Nil))) (CONS (FROZENVAR (CONS (COLON (ATOM f) (INT)) Nil)) Nil))"},
        {"DEFINE d := [[1, 2], [3]]; e := next(a);",
         "(CONS (DEFINE (CONS (EQDEF (ATOM e) (NEXT ((ATOM a)))) (CONS (EQDEF (ATOM d) (ARRAY_DEF "
         "(CONS (ARRAY_DEF (CONS (NUMBER 1) (CONS (NUMBER 2) Nil)) Nil) (CONS (ARRAY_DEF (CONS "
         "(NUMBER 3) Nil) Nil) Nil)) Nil)) Nil))) Nil)"},
        {"MDEFINE m := [a, b];",
         "(CONS (DEFINE (CONS (EQDEF (ATOM m) (ARRAY_DEF (CONS (ATOM a) (CONS (ATOM b) Nil)) "
         "Nil)) Nil)) Nil)"},
        {"ASSIGN init(x) := 0; next(x) := x + 1; self.y := 2;",
         "(CONS (ASSIGN (AND (AND (AND Nil (EQDEF (SMALLINIT (ATOM x)) (NUMBER 0))) (EQDEF (NEXT "
         "((ATOM x))) (PLUS (ATOM x) (NUMBER 1)))) (EQDEF (DOT (SELF) (ATOM y)) (NUMBER 2)))) "
         "Nil)"},
        {"INIT a INVAR b; TRANS next(c)",
         "(CONS (TRANS (NEXT ((ATOM c)))) (CONS (INVAR (ATOM b)) (CONS (INIT (ATOM a) Nil) "
         "Nil)))"},
        {"FAIRNESS p JUSTICE q; COMPASSION (a, b)",
         "(CONS (COMPASSION (CONS (ATOM a) (ATOM b)) Nil) (CONS (JUSTICE (ATOM q)) (CONS "
         "(JUSTICE (ATOM p)) Nil)))"},
        {"SPEC AG p IN m; CTLSPEC NAME n := EF q", "(CONS (SPEC (EF (ATOM q))) (CONS (SPEC "
                                                   "(CONTEXT (ATOM m) (AG (ATOM p)))) Nil))"},
        {"LTLSPEC G p IN m.k INVARSPEC NAME i := x < 3; COMPUTE MIN[a, b]",
         "(CONS (COMPUTE (MINU (ATOM a) (ATOM b))) (CONS (INVARSPEC (LT (ATOM x) (NUMBER 3))) "
         "(CONS (LTLSPEC (CONTEXT (DOT (ATOM m) (ATOM k)) (G (ATOM p)))) Nil)))"},
        {"ISA m MIRROR v; PRED x > 3; PRED [2] <n> := x > 3",
         "(CONS (PRED (EQDEF (ATOM n) (GT (ATOM x) (NUMBER 3))) (NUMBER 2)) (CONS (PRED (EQDEF "
         "(DOT Nil (ATOM x > 3)) (GT (ATOM x) (NUMBER 3))) (NUMBER 0)) (CONS (MIRROR (ATOM v)) "
         "(CONS (ISA (ATOM m)) Nil))))"},
    };
    // The trace adds the input text to a failure, as all cases share the one assertion below. The
    // name given to a SPEC or INVARSPEC doesn't show in the printed tree;
    // NamesOfPropertiesAndLinesOfSections reads such names from the node itself.
    for (const ModelTreeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.tree, sections(c.text));
    }
}

TEST_F(SmvModelTest, SharedNodesWhereTheGrammarAsksForThem) {
    node_ptr modules = model("MODULE main VAR x : {a, 1, TRUE}; SPEC AG p IN m");
    ASSERT_NE(nullptr, modules);
    // SPEC was written last, so it heads this list and VAR is in the second cell.
    node_ptr sections = cdr(car(modules));
    // The steps lead from the SPEC section to its CONTEXT and on to the name m.
    node_ptr context = car(car(car(sections)));
    EXPECT_EQ(atom("m"), context);
    // Read from the inside out: the VAR cell, the VAR node, its declarations, the COLON of x, its
    // SCALAR type, and the list of values in that type.
    node_ptr values = car(cdr(car(car(car(cdr(sections))))));
    for (node_ptr v = values; v != nullptr; v = cdr(v)) {
        // Looking up a node that is already the shared one returns that same node, so equal
        // pointers prove that the value was entered in the node manager's table.
        EXPECT_EQ(car(v), NodeMgr_find_atom(nodes, car(v)));
    }
    // The plain CONTEXT of a section is a new node; a command's wrapped body is shared.
    node_ptr plain_context = car(car(sections));
    EXPECT_NE(plain_context, NodeMgr_find_atom(nodes, plain_context));
}

TEST_F(SmvModelTest, NamesOfPropertiesAndLinesOfSections) {
    node_ptr modules = model("MODULE main\nSPEC NAME n := AG p\nLTLSPEC\nNAME s.t[1] := G q");
    ASSERT_NE(nullptr, modules);
    node_ptr ltl = car(cdr(car(modules)));
    EXPECT_EQ(LTLSPEC, node_get_type(ltl));
    EXPECT_EQ(3, node_get_lineno(ltl));
    // A property keeps its name in the right child of the section node. The name may be a path
    // with an index, not just a single atom.
    EXPECT_EQ("(ARRAY (DOT (ATOM s) (ATOM t)) (NUMBER 1))", sexp(cdr(ltl)));
    node_ptr spec = car(cdr(cdr(car(modules))));
    EXPECT_EQ("(ATOM n)", sexp(cdr(spec)));
}

TEST_F(SmvModelTest, TypesOfDeclarations) {
    node_ptr modules = model("MODULE main VAR s : signed word[3]; u : unsigned word[4]; "
                             "w : array word[2] of boolean; i : array integer of 0..1; "
                             "a : array 0..3 of boolean;");
    ASSERT_NE(nullptr, modules) << take_error();
    // The list runs from the last declaration to the first: a, i, w, u, s. Each further cdr below
    // therefore moves one declaration back in the text.
    node_ptr decls = car(car(cdr(car(modules))));
    EXPECT_EQ("(COLON (ATOM a) (ARRAY_TYPE (TWODOTS (NUMBER 0) (NUMBER 3)) (BOOLEAN)))",
              sexp(car(decls)));
    // The three array types store their parts differently. An INTARRAY_TYPE has its element type
    // on the left, a WORDARRAY_TYPE has the index width on the left and the element type on the
    // right, and an ARRAY_TYPE has the index range on the left and the element type on the right.
    node_ptr int_array = cdr(car(cdr(decls)));
    EXPECT_EQ(INTARRAY_TYPE, node_get_type(int_array));
    EXPECT_EQ("(TWODOTS (NUMBER 0) (NUMBER 1))", sexp(car(int_array)));
    node_ptr word_array = cdr(car(cdr(cdr(decls))));
    EXPECT_EQ(WORDARRAY_TYPE, node_get_type(word_array));
    EXPECT_EQ("(NUMBER 2)", sexp(car(word_array)));
    EXPECT_EQ("(BOOLEAN)", sexp(cdr(word_array)));
    EXPECT_EQ("(COLON (ATOM u) (UNSIGNED_WORD (NUMBER 4) Nil))", sexp(car(cdr(cdr(cdr(decls))))));
    EXPECT_EQ("(COLON (ATOM s) (SIGNED_WORD (NUMBER 3) Nil))",
              sexp(car(cdr(cdr(cdr(cdr(decls)))))));
}

TEST_F(SmvModelTest, FunctionDeclarations) {
    node_ptr modules = model("MODULE main FUN f : integer * word[2] -> real; g : 0..3 -> boolean;");
    ASSERT_NE(nullptr, modules) << take_error();
    node_ptr fun = car(cdr(car(modules)));
    EXPECT_EQ(FUN, node_get_type(fun));
    // Function f was declared first and so sits behind g in the list.
    node_ptr f = car(cdr(car(fun)));
    EXPECT_EQ("(ATOM f)", sexp(car(f)));
    EXPECT_EQ(NFUNCTION_TYPE, node_get_type(cdr(f)));
    // Argument types are reversed too: integer * word[2] gives the word type first. The result
    // type is the right child of the function type and not part of this list.
    EXPECT_EQ("(CONS (UNSIGNED_WORD (NUMBER 2) Nil) (CONS (INT) Nil))", sexp(car(cdr(f))));
    EXPECT_EQ("(REAL)", sexp(cdr(cdr(f))));
    node_ptr g = car(car(fun));
    // A single argument type is still wrapped in a list, so code that walks the arguments needs no
    // special case for it.
    EXPECT_EQ("(CONS (TWODOTS (NUMBER 0) (NUMBER 3)) Nil)", sexp(car(cdr(g))));
}

TEST_F(SmvModelTest, PropertyPatterns) {
    // Only the first of the three definitions ends in a semicolon, which shows that it may be left
    // out. The names cover a plain atom and a dotted path.
    node_ptr modules =
        model("MODULE main DEFINE_PROPERTY p := INITIALLY_HOLDS(a, 1, 2);\n"
              "DEFINE_PROPERTY q.r := ALWAYS_OCCURS_AFTER(a, b, DELAY_EVENT(c, 3), d)\n"
              "DEFINE_PROPERTY s := INITIALLY_OCCURS_AFTER(next(a), b, 4, 5)");
    ASSERT_NE(nullptr, modules) << take_error();
    node_ptr sections = cdr(car(modules));
    // What is expected of one property: the node type of its pattern, its name, and the two halves
    // of the pattern. A null right half means that the tree holds a DELAY_EVENT and is checked
    // piece by piece instead.
    struct PatternCase {
        int type;
        const char* name;
        const char* left;
        const char* right;
    };
    // Listed from the last definition to the first, since the loop takes the sections from the
    // head of their reversed list.
    const PatternCase cases[] = {
        {INITIALLY_OCCURS_AFTER, "(ATOM s)", "(CONS (NEXT ((ATOM a))) (ATOM b))",
         "(CONS (NUMBER 4) (NUMBER 5))"},
        {ALWAYS_OCCURS_AFTER, "(DOT (ATOM q) (ATOM r))", "(CONS (ATOM a) (ATOM b))", nullptr},
        {INITIALLY_HOLDS, "(ATOM p)", "(ATOM a)", "(CONS (NUMBER 1) (NUMBER 2))"},
    };
    for (const PatternCase& c : cases) {
        node_ptr property = car(sections);
        sections = cdr(sections);
        // ASSERT ends the test here when the node is of another type, before the lines below take
        // its children apart.
        ASSERT_EQ(DEFINE_PROPERTY, node_get_type(property));
        EXPECT_EQ(c.name, sexp(cdr(property)));
        node_ptr pattern = car(property);
        EXPECT_EQ(c.type, node_get_type(pattern));
        EXPECT_EQ(c.left, sexp(car(pattern)));
        if (c.right != nullptr) {
            EXPECT_EQ(c.right, sexp(cdr(pattern)));
        } else {
            // For ALWAYS_OCCURS_AFTER(a, b, DELAY_EVENT(c, 3), d) the right half pairs the third
            // argument with the fourth. The third is itself a pair of the event c and the delay 3.
            node_ptr delays = cdr(pattern);
            EXPECT_EQ(DELAY_EVENT, node_get_type(car(delays)));
            EXPECT_EQ("(ATOM c)", sexp(car(car(delays))));
            EXPECT_EQ("(NUMBER 3)", sexp(cdr(car(delays))));
            EXPECT_EQ("(ATOM d)", sexp(cdr(delays)));
        }
    }
}

TEST_F(SmvModelTest, Commands) {
    // Commands that take an IN clause always wrap their body in a CONTEXT. Without the clause its
    // left child is Nil; with it the path starts from a DOT over Nil, so IN m gives (DOT Nil (ATOM
    // m)), unlike the bare (ATOM m) that a SPEC section keeps. INIT, TRANS, FAIRNESS, CONSTRAINT
    // and COMPID get no CONTEXT. The items of PREDICATES are listed newest first.
    const ModelTreeCase cases[] = {
        {"INIT a ;", "(INIT (ATOM a) Nil)"},
        {"FAIRNESS p ;", "(JUSTICE (ATOM p))"},
        {"TRANS next(a) ;", "(TRANS (NEXT ((ATOM a))))"},
        {"CONSTRAINT a ;", "(CONSTRAINT (ATOM a))"},
        {"SIMPWFF a IN m", "(SIMPWFF (CONTEXT (DOT Nil (ATOM m)) (ATOM a)))"},
        {"NEXTWFF next(a) ;", "(NEXTWFF (CONTEXT Nil (NEXT ((ATOM a)))))"},
        {"CTLWFF AG p IN m.n[2] ;", "(CTLWFF (CONTEXT (ARRAY (DOT (DOT Nil (ATOM m)) (ATOM n)) "
                                    "(NUMBER 2)) (AG (ATOM p))))"},
        {"LTLWFF G p ;", "(LTLWFF (CONTEXT Nil (G (ATOM p))))"},
        {"COMPWFF MIN[a, b] ;", "(COMPWFF (CONTEXT Nil (MINU (ATOM a) (ATOM b))))"},
        {"COMPWFF MAX[a, b] IN m",
         "(COMPWFF (CONTEXT (DOT Nil (ATOM m)) (MAXU (ATOM a) (ATOM b))))"},
        {"COMPID a.b[3] ;", "(COMPID (ARRAY (DOT (ATOM a) (ATOM b)) (NUMBER 3)))"},
        {"PREDICATES PRED x > 3 PRED [2] <n> := x > 3 ; MIRROR v ;",
         "(PREDS_LIST (CONS (MIRROR (ATOM v)) (CONS (PRED (EQDEF (ATOM n) (GT (ATOM x) (NUMBER "
         "3))) (NUMBER 2)) (CONS (PRED (EQDEF (DOT Nil (ATOM x > 3)) (GT (ATOM x) (NUMBER 3))) "
         "(NUMBER 0)) Nil))))"},
    };
    for (const ModelTreeCase& c : cases) {
        SCOPED_TRACE(c.text);
        node_ptr tree = command(c.text);
        ASSERT_NE(nullptr, tree) << take_error();
        EXPECT_EQ(c.tree, sexp(tree));
    }
}

TEST_F(SmvModelTest, WrappedBodiesAreSharedWithNormalisedContexts) {
    node_ptr first = command("CTLWFF AG p IN m ;");
    node_ptr second = command("CTLWFF AG p IN m ;");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    node_ptr body = car(first);
    // Unlike the CONTEXT of a SPEC section, this one is the node manager's own, so looking it up
    // returns the same pointer.
    EXPECT_EQ(body, NodeMgr_find_atom(nodes, body));
    // The context is the shared DOT node as well. Two commands that name the same module thus hold
    // the same context pointer.
    EXPECT_EQ(NodeMgr_find_node(nodes, DOT, nullptr, atom("m")), car(body));
    // The expressions are parsed anew, so the two shared bodies differ.
    EXPECT_NE(car(first), car(second));
}

TEST_F(SmvModelTest, TypeCommands) {
    // Word, Integer and Real are also accepted with a capital letter, and a word without a sign
    // counts as unsigned.
    const ModelTreeCase cases[] = {
        {"boolean", "(BOOLEAN)"},
        {"0..3", "(TWODOTS (NUMBER 0) (NUMBER 3))"},
        {"{a, -1, FALSE}", "(SCALAR (CONS (FALSE) (CONS (NUMBER -1) (CONS (ATOM a) Nil))))"},
        {"Word[8]", "(UNSIGNED_WORD (NUMBER 8) Nil)"},
        {"signed word[8]", "(SIGNED_WORD (NUMBER 8) Nil)"},
        {"array 0..3 of Integer", "(ARRAY_TYPE (TWODOTS (NUMBER 0) (NUMBER 3)) (INT))"},
        {"Real", "(REAL)"},
    };
    for (const ModelTreeCase& c : cases) {
        SCOPED_TRACE(c.text);
        node_ptr tree = nullptr;
        ASSERT_EQ(0, Parser_ReadTypeFromString(env, c.text, &tree)) << take_error();
        // The type comes wrapped in an ITYPE node with the type itself as the left child.
        ASSERT_EQ(ITYPE, node_get_type(tree));
        EXPECT_EQ(c.tree, sexp(car(tree)));
    }
}

TEST_F(SmvModelTest, ModeMismatchesAndSyntaxErrors) {
    // Each mode accepts only its own kind of input and says what it met instead. Empty input shows
    // the difference: the model and command modes report an unexpected expression, while the
    // expression mode, where an expression is allowed, reports a plain syntax error. An empty
    // token in a report means that the end of the input was reached.
    const struct {
        const char* text;
        int mode;
        const char* report;
    } cases[] = {
        {"SIMPWFF a ;", SMV_PARSE_MODEL,
         "at token \"SIMPWFF\": unexpected command encountered during parsing"},
        {"a & b", SMV_PARSE_MODEL,
         "at token \"a\": unexpected expression encountered during parsing"},
        {"", SMV_PARSE_MODEL, "at token \"\": unexpected expression encountered during parsing"},
        {"MODULE main", SMV_PARSE_COMMAND,
         "at token \"MODULE\": unexpected MODULE definition encountered during parsing"},
        {"CONSTANTS ;", SMV_PARSE_COMMAND,
         "at token \"CONSTANTS\": unexpected expression encountered during parsing"},
        {"", SMV_PARSE_COMMAND, "at token \"\": unexpected expression encountered during parsing"},
        {"SIMPWFF ;", SMV_PARSE_COMMAND, "at token \";\": syntax error"},
        {"FAIRNESS p", SMV_PARSE_COMMAND, "at token \"\": syntax error"},
        {"INIT a ; INIT b ;", SMV_PARSE_COMMAND, "at token \"INIT\": syntax error"},
        {"MODULE main", SMV_PARSE_EXPRESSION,
         "at token \"MODULE\": unexpected MODULE definition encountered during parsing"},
        {"INIT a", SMV_PARSE_EXPRESSION,
         "at token \"INIT\": unexpected command encountered during parsing"},
        {")", SMV_PARSE_EXPRESSION, "at token \")\": syntax error"},
        {"", SMV_PARSE_EXPRESSION, "at token \"\": syntax error"},
        {"MODULE main MDEFINE m := a;", SMV_PARSE_MODEL, "at token \"a\": syntax error"},
        {"MODULE main INIT a MODULE", SMV_PARSE_MODEL, "at token \"\": syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        node_ptr tree = nullptr;
        brannoc_yylineno = 1;
        EXPECT_EQ(1, parse_in_mode(c.text, c.mode, &tree));
        // A failed parse must leave no tree behind, neither in the command reader's result nor in
        // parsed_tree.
        EXPECT_EQ(nullptr, tree);
        std::string report = take_error();
        size_t prefix_end = report.find(": ", report.find("line 1"));
        ASSERT_NE(std::string::npos, prefix_end) << report;
        EXPECT_EQ(std::string(c.report) + "\n", report.substr(prefix_end + 2));
    }
}

TEST_F(SmvModelTest, LtlExpressionMode) {
    node_ptr tree = nullptr;
    ASSERT_EQ(0, parse_in_mode("G (p -> F q)", SMV_PARSE_EXPRESSION, &tree));
    // This reader returns the bare formula, with no CONTEXT around it such as LTLWFF adds.
    EXPECT_EQ("(G (IMPLIES (ATOM p) (F (ATOM q))))", sexp(tree));
}

TEST_F(SmvModelTest, ArraysOfModulesAreRefused) {
    EXPECT_EQ(nullptr, model("MODULE main\nVAR\n x : array 0..3 of m;"));
    // The report carries a line but no "at token" part, as it comes from a rule about types and
    // not from a token that doesn't fit.
    EXPECT_EQ("\nfile stdin: line 3: : array of modules is no supported\n", take_error());
}

TEST_F(SmvModelTest, APslPropertyIsReadByThePslReader) {
    node_ptr modules = model("MODULE main\n\nPSLSPEC always p;");
    ASSERT_NE(nullptr, modules);
    // The printed tree shows the property only as a fixed text. The test proves that it takes one
    // place in the section list and causes no report, not what its formula became.
    EXPECT_EQ("(CONS (MODULE (MODTYPE (ATOM main) Nil) (CONS (PSL specification) Nil)) Nil)",
              sexp(modules));
    EXPECT_EQ("", take_error());
}

const char* const two_errors = "MODULE main\n"
                               "VAR x : boolean;\n"
                               "INIT x = ;\n"
                               "TRANS next(x) = !x\n"
                               "INVAR & x\n"
                               "DEFINE d := x;\n";

TEST_F(SmvModelTest, StrictParsingStopsAtTheFirstError) {
    std::string path = write_file("two.smv", two_errors);
    EXPECT_EQ(1, Parser_ReadSMVFromFile(env, path.c_str()));
    EXPECT_EQ("\nfile stdin: line 3: at token \";\": syntax error\n", take_error());
    node_ptr list = Parser_get_syntax_errors_list(env);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(nullptr, cdr(list));
}

TEST_F(SmvModelTest, LaxParsingRecordsEveryErrorAndKeepsTheRest) {
    OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
    // Lax parsing must recover in batch mode too, where a strict parse would leave through the
    // handler.
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch);
        batch ? set_batch(opts) : unset_batch(opts);
        std::string path = write_file("two.smv", two_errors);
        ASSERT_EQ(0, Parser_ReadSMVFromFile(env, path.c_str()));
        // Recovered errors are recorded but not printed.
        EXPECT_EQ("", take_error());
        // INIT and INVAR, the two broken sections, are missing; DEFINE, TRANS and VAR remain in
        // the usual reverse order.
        EXPECT_EQ("(CONS (MODULE (MODTYPE (ATOM main) Nil) (CONS (DEFINE (CONS (EQDEF (ATOM d) "
                  "(ATOM x)) Nil)) (CONS (TRANS (EQUAL (NEXT ((ATOM x))) (NOT (ATOM x)))) (CONS "
                  "(VAR (CONS (COLON (ATOM x) (BOOLEAN)) Nil)) Nil)))) Nil)",
                  sexp(parsed_tree));
        node_ptr list = Parser_get_syntax_errors_list(env);
        int lines[2] = {0, 0};
        const char* tokens[2] = {nullptr, nullptr};
        int count = 0;
        for (node_ptr cell = list; cell != nullptr; cell = cdr(cell), ++count) {
            // Stops the test before a third error could write beyond the two arrays. It would also
            // fail if the second pass still held the errors of the first.
            ASSERT_LT(count, 2);
            // Null is passed for the parts of the error that the test doesn't need.
            Parser_get_syntax_error(car(cell), nullptr, &lines[count], &tokens[count], nullptr);
        }
        EXPECT_EQ(2, count);
        EXPECT_EQ(3, lines[0]);
        EXPECT_STREQ(";", tokens[0]);
        EXPECT_EQ(5, lines[1]);
        EXPECT_STREQ("&", tokens[1]);
    }
}

TEST_F(SmvModelTest, LaxRecoveryInsideDeclarationLists) {
    OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
    // Only the declaration of y is lost. Parsing goes on with z in the same VAR section instead of
    // dropping the section as a whole.
    EXPECT_EQ("(CONS (VAR (CONS (COLON (ATOM z) (BOOLEAN)) (CONS (COLON (ATOM x) (BOOLEAN)) Nil))) "
              "Nil)",
              sections("VAR x : boolean; y : ; z : boolean;"));
    EXPECT_NE(nullptr, Parser_get_syntax_errors_list(env));
}

TEST_F(SmvModelTest, CommandErrorsEndTheParseEvenWhenLax) {
    OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
    // A command is a single unit, so there is nothing to resume with: the result is null even in
    // lax mode, though the error is still recorded and not printed.
    EXPECT_EQ(nullptr, command("INIT & ;"));
    EXPECT_EQ("", take_error());
    node_ptr list = Parser_get_syntax_errors_list(env);
    ASSERT_NE(nullptr, list);
    const char* message = nullptr;
    Parser_get_syntax_error(car(list), nullptr, nullptr, nullptr, &message);
    EXPECT_STREQ("syntax error", message);
}

TEST_F(SmvModelTest, BatchModeLeavesThroughTheHandler) {
    set_batch(opts);
    node_ptr tree = nullptr;
    bool thrown = false;
    // The handler has to be registered before the parse that is expected to fail. It is cancelled
    // only on the path where no exception came.
    ErrorMgr_new_long_jmp(errors);
    try {
        Parser_ReadSimpExprFromString(env, "a +", &tree);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    // The text has no semicolon; the string reader puts one behind it, and that is the token at
    // which "a +" fails. In batch mode the report ends with one more line break than otherwise.
    EXPECT_EQ("\nfile <command-line>: line 1: at token \";\": syntax error\n\n", take_error());
    // Leaving by exception must still clear the input file's name in the options, or later reports
    // could name an input that is gone.
    EXPECT_EQ(nullptr, get_input_file(opts));
    // The scanner holds nothing of the freed text: the next parse reads its own.
    ASSERT_EQ(0, Parser_ReadSimpExprFromString(env, "b", &tree));
    // The tree's left child is a wrapper that holds the expression on its right, hence the two
    // steps.
    EXPECT_EQ("(ATOM b)", sexp(cdr(car(tree))));
}

} // namespace
