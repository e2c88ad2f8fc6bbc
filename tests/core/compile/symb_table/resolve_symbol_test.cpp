// Name resolution: qualification in a context, kind flags, constants as global names,
// parameters replaced by their actual values, array indices, and the error texts.

#include "tests/core/compile/compile_env.h"
#include "core/compile/symb_table/ResolveSymbol.h"

#include <climits>
#include <functional>

namespace {

// Checks how an expression and a context resolve to a full name, which kind flags the result
// carries and which errors it reports. SetUp declares one symbol of several kinds under the module
// m, plus a global constant, and each test resolves expressions against them. Failures come in two
// forms: a result object that is undefined or ambiguous and can be turned into a message, and a
// library error raised during resolution, which a helper catches. Resolved names are compared as
// node pointers, since equal names are the same node.
class ResolveSymbolTest : public CompileEnv {
protected:
    void SetUp() override {
        CompileEnv::SetUp();
        layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        m = name("m");
        c = name("c");
        SymbLayer_declare_state_var(layer, name("x", m),
                                    SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
        SymbLayer_declare_constant(layer, atom("a"));
        SymbLayer_declare_define(layer, name("d", m), m, num(1));
        // The value n is written in context c, while the parameter itself lives in m. References
        // through m.p must therefore resolve to c.n and not to m.n.
        SymbLayer_declare_parameter(layer, name("p", m), c, atom("n"));
        SymbLayer_declare_array_define(layer, name("ad", m), m, find(ARRAY_DEF, num(1)));
    }

    ResolveSymbol_ptr resolve(node_ptr expr, node_ptr context) {
        return SymbTable_resolve_symbol(st, expr, context);
    }
    std::string message(ResolveSymbol_ptr resolved) {
        char* text = ResolveSymbol_get_error_message(
            resolved, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER));
        // A null text means that there is no error. The text is copied into a string before it is
        // released, and "(none)" keeps that case apart from an empty message.
        std::string result = text != nullptr ? text : "(none)";
        MMfree(text);
        return result;
    }
    // The error stream's text and whether the action raised a library error.
    std::string raised(const std::function<void()>& action, bool* thrown) {
        ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        *thrown = false;
        // The handler is registered before the action runs and cancelled here when the action
        // returns normally. The catch branch does not cancel it.
        ErrorMgr_new_long_jmp(errors);
        try {
            action();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            *thrown = true;
        }
        // Taken after both outcomes, so the text is also available when the action raised an
        // error.
        return take_errors();
    }

    SymbLayer_ptr layer = nullptr;
    node_ptr m = nullptr;
    node_ptr c = nullptr;
};

TEST_F(ResolveSymbolTest, KindsAndResolvedNames) {
    // A row gives the expression, its context, the expected name, and then one flag per query in
    // the order of the fields.
    struct Row {
        node_ptr expr;
        node_ptr context;
        node_ptr resolved;
        bool var, define, array_def, parameter, constant, undefined, ambiguous;
    };
    // An explicit CONTEXT node supplies m even though the context argument is null. The undeclared
    // y still gets the full name m.y, which is what the error text prints.
    const Row rows[] = {
        {atom("x"), m, name("x", m), true, false, false, false, false, false, false},
        // A dotted name without prefix is already a full name: no context applies.
        {name("x"), m, name("x"), false, false, false, false, false, true, false},
        {find(CONTEXT, m, atom("x")), nullptr, name("x", m), true, false, false, false, false,
         false, false},
        {atom("d"), m, name("d", m), false, true, false, false, false, false, false},
        {atom("ad"), m, name("ad", m), false, false, true, false, false, false, false},
        {atom("p"), m, name("p", m), false, false, false, true, false, false, false},
        // Symbolic constants are global names.
        {atom("a"), m, atom("a"), false, false, false, false, true, false, false},
        {atom("a"), nullptr, atom("a"), false, false, false, false, true, false, false},
        {atom("y"), m, name("y", m), false, false, false, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(text(row.expr));
        ResolveSymbol_ptr r = resolve(row.expr, row.context);
        EXPECT_EQ(row.resolved, ResolveSymbol_get_resolved_name(r));
        EXPECT_EQ(row.var, ResolveSymbol_is_var(r));
        EXPECT_EQ(row.define, ResolveSymbol_is_define(r));
        EXPECT_EQ(row.array_def, ResolveSymbol_is_array_def(r));
        EXPECT_EQ(row.parameter, ResolveSymbol_is_parameter(r));
        EXPECT_EQ(row.constant, ResolveSymbol_is_constant(r));
        EXPECT_EQ(row.undefined, ResolveSymbol_is_undefined(r));
        // Defined is the exact opposite of undefined, so an ambiguous symbol would count as
        // defined and yet be an error.
        EXPECT_EQ(!row.undefined, ResolveSymbol_is_defined(r));
        EXPECT_EQ(row.ambiguous, ResolveSymbol_is_ambiguous(r));
        EXPECT_EQ(row.undefined || row.ambiguous, ResolveSymbol_is_error(r));
        EXPECT_FALSE(ResolveSymbol_is_function(r));
        EXPECT_FALSE(ResolveSymbol_is_array(r));
    }
}

TEST_F(ResolveSymbolTest, ErrorMessages) {
    ResolveSymbol_ptr undefined = resolve(atom("y"), m);
    EXPECT_EQ("\"m.y\" undefined", message(undefined));

    // x is a constant by its plain name while m.x is a variable.
    SymbLayer_declare_constant(layer, atom("x"));
    // Both readings now exist, the global constant x and the variable m.x, so neither is chosen.
    ResolveSymbol_ptr ambiguous = resolve(atom("x"), m);
    EXPECT_TRUE(ResolveSymbol_is_ambiguous(ambiguous));
    EXPECT_EQ("Symbol \"x\" is ambiguous in \"m\"", message(ambiguous));

    EXPECT_EQ("(none)", message(resolve(atom("d"), m)));

    test_support::CapturedFile file;
    ResolveSymbol_print_error_message(resolve(atom("y"), m),
                                      (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER),
                                      file.get());
    // Printing to a file ends the message with a newline, which the returned text does not have.
    EXPECT_EQ("\"m.y\" undefined\n", file.text());

    bool thrown = false;
    std::string errors =
        raised([&] { ResolveSymbol_throw_error(resolve(atom("y"), m), env); }, &thrown);
    EXPECT_TRUE(thrown);
    // The raised error also carries an input location before the message, so the test looks for
    // parts and not for the whole text.
    EXPECT_NE(std::string::npos, errors.find("file stdin"));
    EXPECT_NE(std::string::npos, errors.find("\"m.y\" undefined"));
}

TEST_F(ResolveSymbolTest, ParametersAreReplacedByTheirActualValues) {
    // p.x in m, where m.p is the instance n written in context c: c.n.x.
    ResolveSymbol_ptr r = resolve(find(DOT, atom("p"), atom("x")), m);
    EXPECT_EQ(name("x", name("n", c)), ResolveSymbol_get_resolved_name(r));
    // An array of a parameter's instance: p[1] in m.
    r = resolve(find(ARRAY, atom("p"), num(1)), m);
    // The index stays outside the replaced name: p[1] becomes c.n[1].
    EXPECT_EQ(find(ARRAY, name("n", c), num(1)), ResolveSymbol_get_resolved_name(r));
}

// Neither v nor w is declared. Names are built without looking at declarations, so rows with an
// expected name check just that name.
TEST_F(ResolveSymbolTest, IndicesSelfBitsAndFailures) {
    struct Row {
        node_ptr expr;
        node_ptr context;
        node_ptr resolved;
    };
    node_ptr w = name("w", m);
    // A minus sign on a number is folded into the index: -(1) gives -1 and -(-7) gives 7. Negating
    // INT_MIN has no int result and must give INT_MIN again. SELF resolves to the context itself,
    // and bit positions are plain integers packed in the node, so they stay unchanged. A sum is
    // not a name and gives null, and so does a sum used as a bit bound.
    const Row rows[] = {
        {find(ARRAY, atom("v"), find(UMINUS, num(1))), nullptr, find(ARRAY, name("v"), num(-1))},
        {find(ARRAY, atom("v"), find(UMINUS, num(-7))), m, find(ARRAY, name("v", m), num(7))},
        {find(ARRAY, atom("v"), find(UMINUS, num(INT_MIN))), nullptr,
         find(ARRAY, name("v"), num(INT_MIN))},
        {find(ARRAY, atom("v"), atom("i")), nullptr, find(ARRAY, name("v"), atom("i"))},
        {find(SELF), m, m},
        {find(NUMBER, NODE_FROM_INT(5)), m, num(5)},
        {find(BIT, atom("w"), NODE_FROM_INT(3)), m, find(BIT, w, NODE_FROM_INT(3))},
        {find(BIT_SELECTION, atom("w"), find(COLON, num(3), num(0))), m,
         find(BIT_SELECTION, w, find(COLON, num(3), num(0)))},
        {find(PLUS, num(1), num(2)), m, nullptr},
        {find(BIT_SELECTION, atom("w"), find(COLON, find(PLUS, num(1)), num(0))), m, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(text(row.expr));
        ResolveSymbol_ptr r = resolve(row.expr, row.context);
        EXPECT_EQ(row.resolved, ResolveSymbol_get_resolved_name(r));
        if (row.resolved == nullptr) {
            EXPECT_TRUE(ResolveSymbol_is_undefined(r));
        }
    }
}

// The sum that merely gives an undefined result on its own raises an error once it stands as the
// prefix of a dot or a bit.
TEST_F(ResolveSymbolTest, FailedPrefixesAreParseErrors) {
    bool thrown = false;
    std::string errors =
        raised([&] { resolve(find(DOT, find(PLUS, num(1), num(2)), atom("x")), m); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, errors.find("error in name resolution, operator = ."));

    // The helper resets the flag to false before running the action, so the first error cannot
    // make the second check pass.
    errors = raised([&] { resolve(find(BIT, find(PLUS, num(1), num(2)), NODE_FROM_INT(0)), m); },
                    &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, errors.find("error in name resolution, operator bit"));
}

} // namespace
