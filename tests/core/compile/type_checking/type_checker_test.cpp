// The type checker's framework: memo and its clearing, dispatch, declarations and model parts,
// recursive DEFINEs, the forall replicator, and the stops.

#include "core/compile/type_checking/TypeChecker_private.h"
#include "core/compile/type_checking/checkers/CheckerBase_private.h"
#include "tests/core/compile/type_checking/type_check_env.h"
#include "core/parser/psl/psl_node.h"
#include "core/utils/node_list.h"

#include <functional>

namespace {

// A checker of its own node type that counts its calls and answers boolean.
const int COUNTED_NODE = 3500;
// Kept at file scope because the checker callback is a plain function and can't capture a test's
// state. A test sets it to zero just before the calls it counts.
int counted_checks = 0;

// Ignores both the expression and its context, so a node of this type is boolean whatever it
// holds. The count therefore shows how often dispatch reached the checker, not what it was given.
SymbType_ptr count_check(CheckerBase_ptr self, node_ptr, node_ptr) {
    ++counted_checks;
    return SymbTablePkg_boolean_type(EnvObject_get_environment(ENV_OBJECT(self)));
}

class TypeCheckerTest : public TypeCheckEnv {
protected:
    // The base setup has to run first, since it creates the layer that the three declarations go
    // into.
    void SetUp() override {
        TypeCheckEnv::SetUp();
        state_var("b", boolean());
        state_var("i", integer());
        state_var("w", word(8));
    }

    // The error-stream text and whether the action raised a library error.
    std::string raised(const std::function<void()>& action, bool* thrown) {
        ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        *thrown = false;
        // Opened before the action so that a library error comes back here as a BrannocError. The
        // matching cancel runs only when the action returns normally; a throw jumps past it.
        ErrorMgr_new_long_jmp(errors);
        try {
            action();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            *thrown = true;
        }
        // Taking the text also empties the stream, so a later check doesn't see the errors of this
        // action.
        return take_errors();
    }
    // Not called from the setup: until a test calls it, nodes of type COUNTED_NODE have no
    // checker, and one test needs that state first.
    void register_counter() {
        CheckerBase_ptr counter = CheckerBase_create(env, "counter", COUNTED_NODE, 1);
        counter->check_expr = count_check;
        MasterNodeWalker_register_walker(MASTER_NODE_WALKER(tc), NODE_WALKER(counter));
    }
    int count_occurrences(const std::string& text, const std::string& what) {
        int count = 0;
        // The search resumes one character after the last match, so the loop moves on after each
        // hit and ends when find returns npos.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(TypeCheckerTest, IllTypedExpressionsPrintOncePerQuestion) {
    // An unsigned word of width 8 plus an integer has no type, which makes this sum the ill-typed
    // sample for the whole test.
    node_ptr bad = op(PLUS, name("w"), name("i"));
    take_errors();
    EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, bad, nullptr));
    EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, bad, nullptr));
    // Two questions give two reports, so a failed well-formedness question leaves nothing behind
    // that would silence the next one.
    EXPECT_EQ(2, count_occurrences(take_errors(), "TYPE ERROR"));

    EXPECT_TRUE(SymbType_is_error(TypeChecker_get_expression_type(tc, bad, nullptr)));
    EXPECT_TRUE(SymbType_is_error(TypeChecker_get_expression_type(tc, bad, nullptr)));
    // Asking for the type behaves differently: the first call prints and stores the error type,
    // and the second is answered from the memo, which leaves one report for two calls.
    EXPECT_EQ(1, count_occurrences(take_errors(), "TYPE ERROR"));

    // A property whose type the memo holds answers without printing.
    node_ptr spec = op(INVARSPEC, bad);
    EXPECT_TRUE(SymbType_is_error(TypeChecker_get_expression_type(tc, spec, nullptr)));
    take_errors();
    EXPECT_FALSE(TypeChecker_is_specification_wellformed(tc, spec));
    EXPECT_EQ("", take_errors());

    // A null expression counts as well formed, and so do six null constraint lists. A model
    // without some of its parts thus passes.
    EXPECT_TRUE(TypeChecker_is_expression_wellformed(tc, nullptr, nullptr));
    EXPECT_TRUE(
        TypeChecker_check_constrains(tc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(TypeCheckerTest, MemoIsKeyedByContextAndClearedOnRedeclaration) {
    node_ptr m = name("m");
    state_var("x", boolean());
    // The second x is declared inside m, so the bare atom x stands for two variables, and only the
    // context tells the boolean from the integer.
    SymbLayer_declare_state_var(layer, name("x", m), integer());
    EXPECT_EQ("boolean", type_name(atom("x")));
    EXPECT_EQ("integer", type_name(atom("x"), m));
    EXPECT_TRUE(TypeChecker_is_expression_type_checked(tc, atom("x"), m));
    // A CONTEXT node asked about without a context reaches the same memo entry as atom x asked
    // about in m, because the node's own context becomes part of the key.
    EXPECT_TRUE(TypeChecker_is_expression_type_checked(tc, find(CONTEXT, m, atom("x")), nullptr));

    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(other, name("z"), boolean());
    EXPECT_EQ("boolean", type_name(name("z")));
    SymbTable_remove_layer(st, other);
    // Removal alone keeps the memo; declaring the removed name again clears it.
    EXPECT_TRUE(TypeChecker_is_expression_type_checked(tc, name("z"), nullptr));
    other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(other, name("z"), integer());
    EXPECT_FALSE(TypeChecker_is_expression_type_checked(tc, name("z"), nullptr));
    // This x has nothing to do with z, yet its entry is gone too: redeclaring one name clears the
    // whole memo, not just that name's entry.
    EXPECT_FALSE(TypeChecker_is_expression_type_checked(tc, atom("x"), m));
    EXPECT_EQ("integer", type_name(name("z")));
}

TEST_F(TypeCheckerTest, ExpressionsNoCheckerHandlesAreIllTyped) {
    take_errors();
    // No checker is registered for this node type yet, so dispatch finds none.
    node_ptr foreign = find(COUNTED_NODE, name("b"));
    EXPECT_TRUE(SymbType_is_error(TypeChecker_get_expression_type(tc, foreign, nullptr)));
    std::string text = take_errors();
    EXPECT_EQ(0u, text.find("Warning: no compatible checker found for expression:\n"));
    // The failure isn't stored. Were it memoized, the same shared node would remain ill-typed
    // after its checker is registered below.
    EXPECT_FALSE(TypeChecker_is_expression_type_checked(tc, foreign, nullptr));

    register_counter();
    counted_checks = 0;
    // The AND checker asks for the types of its operands through the same dispatch, so the node
    // that failed above now reaches the counting checker, exactly once.
    EXPECT_EQ("boolean", type_name(op(AND, name("b"), foreign)));
    EXPECT_EQ(1, counted_checks);
}

TEST_F(TypeCheckerTest, DuplicateEnumerationValues) {
    node_ptr values = list({atom("a"), atom("b"), atom("a")});
    SymbType_ptr type = SymbType_create(env, SYMB_TYPE_ENUM, values);
    struct Row {
        bool backward_compatibility;
        bool warnings;
        bool wellformed;
        int errors;
        int warning_count;
    };
    // For the values a, b, a: without backward compatibility the duplicate is one error and the
    // type is rejected. With it the type is accepted, with two warnings or, when warnings are off,
    // with no text at all.
    const Row rows[] = {
        {false, true, false, 1, 0}, {true, true, true, 0, 2}, {true, false, true, 0, 0}};
    take_errors();
    for (const Row& row : rows) {
        row.backward_compatibility ? set_backward_comp(opts) : unset_backward_comp(opts);
        row.warnings ? set_type_checking_warning_on(opts) : unset_type_checking_warning_on(opts);
        EXPECT_EQ(row.wellformed, TypeChecker_is_type_wellformed(tc, type, name("v")));
        std::string text = take_errors();
        EXPECT_EQ(row.errors, count_occurrences(text, "TYPE ERROR"));
        EXPECT_EQ(row.warning_count, count_occurrences(text, "TYPE WARNING"));
        if (row.errors + row.warning_count > 0) {
            EXPECT_NE(std::string::npos,
                      text.find("duplicate constants in the enum type of variable 'v'\n"));
        }
    }
    // Puts both options back to the values of the first row, as the loop leaves them at those of
    // the last.
    unset_backward_comp(opts);
    set_type_checking_warning_on(opts);
    // The type was not handed to a layer, so the test destroys it, and frees the value list only
    // after the type that refers to it.
    SymbType_destroy(type);
    free_list(nodes, values);
}

// A trace's values: sets (a union, or the list a set-valued diagram leaf holds) and any value of
// a set-typed DEFINE as memberships, others as equalities.
TEST_F(TypeCheckerTest, ValuesOfSymbolsAreCheckedAsTheirTypesAllow) {
    for (const char* value : {"ra", "rb", "rc"}) {
        SymbLayer_declare_constant(layer, atom(value));
    }
    node_ptr values = list({atom("ra"), atom("rb"), atom("rc")});
    state_var("x", SymbType_create(env, SYMB_TYPE_ENUM, values));
    node_ptr pair = op(UNION, atom("ra"), atom("rb"));
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                             FAILURE_CASE_NOT_EXHAUSTIVE, 3);
    // The define reads: if x = rc then the union of ra and rb, otherwise rc. The union in one
    // branch makes the whole define set-typed, although the other branch is a single value. The
    // failure node closes the case.
    SymbLayer_declare_define(layer, name("d"), nullptr,
                             op(CASE, op(COLON, op(EQUAL, name("x"), atom("rc")), pair),
                                op(CASE, op(COLON, find(TRUE), atom("rc")), failure)));
    node_ptr leaf = list({atom("ra"), atom("rb")});
    take_errors();
    // Both set forms, the list and the union, are accepted for d, and the list also for the plain
    // enum x. The number 7 is rejected for x because it is not among ra, rb and rc, and ra is
    // rejected for b because b is boolean.
    const struct {
        const char* symbol;
        node_ptr value;
        bool wellformed;
    } rows[] = {
        {"d", atom("rc"), true}, {"d", leaf, true},        {"d", pair, true},
        {"x", atom("rb"), true}, {"x", leaf, true},        {"x", num(7), false},
        {"b", find(TRUE), true}, {"b", atom("ra"), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.wellformed,
                  TypeChecker_is_symbol_value_wellformed(tc, name(row.symbol), row.value))
            << row.symbol;
        // A rejected value prints exactly one error and an accepted one prints none, so a row
        // can't pass by returning the right answer with stray reports.
        EXPECT_EQ(row.wellformed ? 0 : 1, count_occurrences(take_errors(), "TYPE ERROR"))
            << row.symbol;
    }
    free_list(nodes, leaf);
}

TEST_F(TypeCheckerTest, WordWidthsOfDeclarations) {
    take_errors();
    // These are the two widths just outside the range 1 to 64; the upper bound itself is accepted
    // further down.
    for (int width : {0, 65}) {
        SymbType_ptr type = word(width);
        EXPECT_FALSE(TypeChecker_is_type_wellformed(tc, type, name("v")));
        EXPECT_EQ("\nTYPE ERROR file stdin : in the declaration of 'v' the Word width is not a "
                  "positive number (from range [1..64])\n",
                  take_errors());
        SymbType_destroy(type);
    }
    SymbType_ptr widest = word(64);
    EXPECT_TRUE(TypeChecker_is_type_wellformed(tc, widest, name("v")));
    SymbType_destroy(widest);
    // The address width is 0 and the value width 8, so one bad width is enough for rejection. The
    // test destroys its own copy and leaves the type obtained from SymbTablePkg alone.
    SymbType_ptr array =
        SymbType_copy(SymbTablePkg_wordarray_type(env, 0, SymbTablePkg_unsigned_word_type(env, 8)));
    EXPECT_FALSE(TypeChecker_is_type_wellformed(tc, array, name("wa")));
    EXPECT_EQ("\nTYPE ERROR file stdin : in the declaration of 'wa' either the address or the "
              "value width are not in range [1..64]\n",
              take_errors());
    SymbType_destroy(array);
    SymbType_ptr integer_type = integer();
    EXPECT_TRUE(TypeChecker_is_type_wellformed(tc, integer_type, name("v")));
    SymbType_destroy(integer_type);
}

TEST_F(TypeCheckerTest, LayersTablesAndConstraintLists) {
    SymbLayer_declare_define(layer, name("good"), nullptr, op(AND, name("b"), name("b")));
    EXPECT_TRUE(TypeChecker_check_layer(tc, layer));
    EXPECT_TRUE(TypeChecker_check_symb_table(tc));
    SymbLayer_declare_define(layer, name("bad1"), nullptr, op(PLUS, name("w"), name("i")));
    SymbLayer_declare_define(layer, name("bad2"), nullptr, op(NOT, name("i")));
    take_errors();
    EXPECT_FALSE(TypeChecker_check_layer(tc, layer));
    // One report for each bad define: the check goes on after the first failure instead of
    // stopping there.
    EXPECT_EQ(2, count_occurrences(take_errors(), "TYPE ERROR"));

    // A wrong variable type skips the DEFINEs.
    SymbLayer_ptr broken = SymbTable_create_layer(st, "broken", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(broken, name("v0"), word(0));
    // This define is ill-typed as well. If it were checked, the count below would be 2 instead of
    // 1.
    SymbLayer_declare_define(broken, name("bad3"), nullptr, op(NOT, name("i")));
    EXPECT_FALSE(TypeChecker_check_layer(tc, broken));
    EXPECT_EQ(1, count_occurrences(take_errors(), "TYPE ERROR"));

    // The first conjunct and b are boolean; only the 3 is wrong. The message names an INIT
    // expression of type integer, which shows that nested conjunctions are split and each conjunct
    // is judged by itself, rather than the AND being reported.
    node_ptr init = op(AND, op(EQUAL, name("i"), num(0)), op(AND, name("b"), num(3)));
    // Here the constraints come as a CONS list with one element, while INIT above is a bare
    // expression. Both shapes are accepted.
    node_ptr trans = op(CONS, op(EQUAL, op(NEXT, name("w")), name("w")));
    EXPECT_FALSE(TypeChecker_check_constrains(tc, init, trans, nullptr, nullptr, nullptr, nullptr));
    std::string text = take_errors();
    EXPECT_EQ(1, count_occurrences(text, "TYPE ERROR"));
    EXPECT_NE(std::string::npos, text.find("illegal type of INIT expression : integer\n"));
    EXPECT_TRUE(
        TypeChecker_check_constrains(tc, nullptr, trans, nullptr, nullptr, nullptr, nullptr));
}

// What the two stubs below return. They are file-scope variables because the entry points are
// plain function pointers, so each test step sets them before it calls the checker.
int property_kind = 0;
node_ptr property_formula = nullptr;
int prop_kind(Prop_ptr) {
    return property_kind;
}
node_ptr prop_formula(Prop_ptr) {
    return property_formula;
}

TEST_F(TypeCheckerTest, PropertiesAreWrappedByTheirKind) {
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    props.Prop_get_type = prop_kind;
    props.Prop_get_expr = prop_formula;
    property_formula = op(AG, name("b"));
    property_kind = 102;
    // The property can be null because the stubs ignore their argument and answer from the
    // variables above.
    EXPECT_TRUE(TypeChecker_check_property(tc, nullptr));
    property_kind = 103;
    property_formula = op(G, name("i"));
    take_errors();
    EXPECT_FALSE(TypeChecker_check_property(tc, nullptr));
    EXPECT_NE(std::string::npos, take_errors().find("illegal operand type of \"G\" : integer\n"));
    // Each formula is paired with a kind that admits its operator: AG with 102, G with 103 and
    // MINU with 106. Kind and formula have to be changed together.
    property_kind = 106;
    property_formula = op(MINU, name("b"), name("b"));
    EXPECT_TRUE(TypeChecker_check_property(tc, nullptr));
    // The entry points live outside the fixture, so they are cleared here; otherwise the stubs
    // would stay installed for the tests that run later.
    props.Prop_get_type = nullptr;
    props.Prop_get_expr = nullptr;
}

TEST_F(TypeCheckerTest, RecursiveDefinesAreReported) {
    // Two shapes of recursion: d uses itself directly, while e1 reaches itself through e2. The
    // declarations themselves succeed, and the cycle shows only when a type is asked for.
    SymbLayer_declare_define(layer, name("d"), nullptr, op(PLUS, name("d"), num(1)));
    SymbLayer_declare_define(layer, name("e1"), nullptr, op(NOT, name("e2")));
    SymbLayer_declare_define(layer, name("e2"), nullptr, op(AND, name("b"), name("e1")));
    for (node_ptr define : {name("d"), name("e1")}) {
        bool thrown = false;
        // Recursion is raised as a library error rather than answered with false, which is why the
        // call goes through raised().
        std::string text =
            raised([&] { TypeChecker_is_expression_wellformed(tc, define, nullptr); }, &thrown);
        EXPECT_TRUE(thrown);
        EXPECT_NE(std::string::npos, text.find("recursively defined: ")) << text;
    }
    // Nothing stays marked: a well-founded DEFINE over the same names types afterwards.
    SymbLayer_declare_define(layer, name("ok"), nullptr, op(AND, name("b"), name("b")));
    EXPECT_EQ("boolean", type_name(name("ok")));
}

TEST_F(TypeCheckerTest, ForallChecksEachValueAndRemovesItsLayers) {
    register_counter();
    node_ptr x = atom("x");
    // The counted node doesn't mention x, so its type is the same for each value of x. That makes
    // it a probe for whether the memo is used between the values.
    node_ptr property = op(AND, x, find(COUNTED_NODE, num(1)));
    node_ptr replicator = op(PSL_OP_FORALL, x, op(CONS, nullptr, find(BOOLEAN)));
    node_ptr forall = op(PSL_OP_REPLICATED, replicator, property);
    int layers_before = NodeList_get_length(SymbTable_get_layers(st));
    counted_checks = 0;
    EXPECT_EQ("boolean", type_name(forall));
    // BOOLEAN gives x two values, so the property is checked twice. With the memo left on, the
    // second round would reuse the counted node's type and the count would be 1.
    EXPECT_EQ(2, counted_checks);
    EXPECT_EQ(layers_before, NodeList_get_length(SymbTable_get_layers(st)));
    EXPECT_FALSE(SymbTable_is_symbol_declared(st, name("x")));
    // Memoizing is off only while the values are tried; it has to be on again afterwards, or later
    // questions would be computed anew each time.
    EXPECT_TRUE(type_checker_is_memoizing_enabled(tc));

    // Duplicate values are duplicate constants.
    node_ptr ones = list({num(1), num(1)});
    node_ptr duplicated =
        op(PSL_OP_REPLICATED, op(PSL_OP_FORALL, x, op(CONS, nullptr, ones)), property);
    take_errors();
    EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, duplicated, nullptr));
    EXPECT_NE(std::string::npos,
              take_errors().find("duplicate constants in the enum type of variable 'x'"));

    // A replicator over a declared name is ambiguous; its layer goes all the same.
    node_ptr over_b = op(PSL_OP_REPLICATED,
                         op(PSL_OP_FORALL, atom("b"), op(CONS, nullptr, find(BOOLEAN))), property);
    // Since b is already a state variable, declaring it again for the replicator makes the name
    // ambiguous inside the property.
    EXPECT_FALSE(TypeChecker_is_expression_wellformed(tc, over_b, nullptr));
    EXPECT_NE(std::string::npos, take_errors().find("identifier 'b' is ambiguous\n"));
    EXPECT_EQ(layers_before, NodeList_get_length(SymbTable_get_layers(st)));

    // An error passing through the property removes the layer too.
    SymbLayer_declare_define(layer, name("loop"), nullptr, op(NOT, name("loop")));
    // The define loop refers to itself, so the error is thrown while the layer for x exists. The
    // layer count afterwards shows that the cleanup also runs on this path.
    node_ptr looping = op(PSL_OP_REPLICATED, op(PSL_OP_FORALL, x, op(CONS, nullptr, find(BOOLEAN))),
                          op(AND, x, name("loop")));
    bool thrown = false;
    raised([&] { TypeChecker_is_expression_wellformed(tc, looping, nullptr); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(layers_before, NodeList_get_length(SymbTable_get_layers(st)));
    free_list(nodes, ones);
}

using TypeCheckerDeathTest = TypeCheckerTest;

// GoogleTest runs suites whose names end in DeathTest before the others. These node types end the
// process, unlike a node without a checker, which only gets a warning and the error type.
TEST_F(TypeCheckerDeathTest, UnhandledNodesStop) {
    EXPECT_LIBRARY_DEATH(*this, TypeChecker_get_expression_type(tc, op(VAR, name("b")), nullptr), 4,
                         "\\*\\*\\* UNABLE TO HANDLE EXPRESSION: (.|\n)*reached invalid code");
    EXPECT_LIBRARY_DEATH(
        *this, TypeChecker_get_expression_type(tc, op(COLON, name("b"), name("b")), nullptr), 4,
        "reached invalid code");
    EXPECT_LIBRARY_DEATH(*this, TypeChecker_get_expression_type(tc, op(GOTO, name("b")), nullptr),
                         4, "reached invalid code");
}

} // namespace
