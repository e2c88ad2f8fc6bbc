// Models written as SMV text, instantiated into flat models: symbols, constraints, assignments
// with processes, properties; and a table of bad models with the messages they give.

#include "core/compile/compile_check.h"
#include "core/compile/compile_instantiation.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "tests/core/compile/flatten_env.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Turns small models written as text into flat hierarchies and compares the results with expected
// strings, symbol kinds and messages. instantiate() carries each model from text through parsing
// and flattening, hands back the error as a string, and leaves the reported warnings in a member
// that the next call overwrites. Symbols land in the fixture's layer and outlive the call, so a
// test that runs several models replaces the layer and quits the flattener between them. The last
// test skips the parser and checks case expressions built by hand.
class InstantiationTest : public FlattenEnv {
public:
    // Parses the text and flattens it into the layer "model" of a fresh table layer; the error
    // text, or "no error".
    std::string instantiate(const std::string& text, FlatHierarchy_ptr* result = nullptr) {
        // A text that does not parse returns before either output is touched, so warnings and
        // *result keep what they held. The returned words match neither "no error" nor a message
        // of the tables, so such a row fails its test.
        if (!read_model(text)) {
            return "not parsed";
        }
        CompileFlatten_init_flattener(env);
        FlatHierarchy_ptr h = nullptr;
        std::string error = error_of([&] {
            h = Compile_FlattenHierarchy(env, st, layer, atom("main"), nullptr, nullptr, true,
                                         false, false, nullptr);
        });
        warnings = take_errors();
        // Ownership goes to the caller when a result pointer is given, and the caller must then
        // destroy the hierarchy. Otherwise it is destroyed here, unless an error left none.
        if (result != nullptr) {
            *result = h;
        } else if (h != nullptr) {
            FlatHierarchy_destroy(h);
        }
        return error;
    }

    std::string warnings;
};

TEST_F(InstantiationTest, NestedInstancesWithParametersDefinesArraysAndConstants) {
    FlatHierarchy_ptr h = nullptr;
    std::string error = instantiate("MODULE counter(limit, enable)\n"
                                    "VAR c : 0..3;\n"
                                    "DEFINE full := c = limit;\n"
                                    "ASSIGN init(c) := 0;\n"
                                    "  next(c) := case enable & !full : c + 1; TRUE : c; esac;\n"
                                    "MODULE main\n"
                                    "CONSTANTS idle, busy;\n"
                                    "VAR go : boolean; a : array 0..1 of boolean;\n"
                                    "  m : counter(2, go); k : {one};\n"
                                    "  w : unsigned word[3];\n"
                                    "INIT !go\n"
                                    "TRANS next(go) = !go\n"
                                    "INVAR w != 0ud3_7\n"
                                    "SPEC AG m.c <= 2\n"
                                    "LTLSPEC NAME live := G F m.full\n",
                                    &h);
    ASSERT_EQ("no error", error);
    ASSERT_NE(nullptr, h);
    // Each name is paired with the check its symbol must satisfy. Parameters stay symbols of their
    // own under the instance's prefix, as m.limit, and k counts as a define because its type {one}
    // has a single value.
    struct Symbol {
        const char* name;
        bool (*kind)(SymbTable_ptr, node_ptr);
    } symbols[] = {
        {"go", SymbTable_is_symbol_state_var},       {"a[0]", SymbTable_is_symbol_state_var},
        {"a[1]", SymbTable_is_symbol_state_var},     {"m.c", SymbTable_is_symbol_state_var},
        {"m.full", SymbTable_is_symbol_define},      {"m.limit", SymbTable_is_symbol_parameter},
        {"m.enable", SymbTable_is_symbol_parameter}, {"k", SymbTable_is_symbol_define},
        {"w", SymbTable_is_symbol_state_var},
    };
    for (const Symbol& s : symbols) {
        EXPECT_TRUE(s.kind(st, qname(s.name))) << s.name;
    }
    EXPECT_TRUE(SymbTable_is_symbol_variable_array(st, qname("a")));
    EXPECT_TRUE(SymbTable_is_symbol_constant(st, atom("idle")));
    EXPECT_TRUE(SymbType_is_word(SymbTable_get_var_type(st, qname("w"))));
    EXPECT_NE(std::string::npos,
              warnings.find("WARNING: single-value variable 'k' has been stored as a constant\n"))
        << warnings;

    EXPECT_EQ("!go", shown(FlatHierarchy_get_init(h)));
    EXPECT_EQ("next(go) = !go", shown(FlatHierarchy_get_trans(h)));
    EXPECT_EQ("w != 0ud3_7", shown(FlatHierarchy_get_invar(h)));
    // Assignments are found by their left side, wrapped in SMALLINIT or NEXT, under the full name
    // m.c. In the next(c) case, enable turns into its actual go, while full stays a define and
    // gains the prefix, giving go & !m.full and not go & !(m.c = 2).
    EXPECT_EQ("0", shown(FlatHierarchy_lookup_assign(h, find(SMALLINIT, qname("m.c")))));
    // Parameters are replaced by their actuals.
    EXPECT_EQ("case (go & !m.full) : m.c + 1; TRUE : m.c; esac",
              shown(FlatHierarchy_lookup_assign(h, find(NEXT, qname("m.c")))));
    // Properties keep their contexts and qualified names.
    node_ptr spec = car(FlatHierarchy_get_spec(h));
    EXPECT_EQ(CONTEXT, node_get_type(car(spec)));
    node_ptr ltl = car(FlatHierarchy_get_ltlspec(h));
    EXPECT_EQ(qname("live"), cdr(ltl));
    FlatHierarchy_destroy(h);
}

// Both instances write the same variable through their first parameter, so one next(x) has to
// serve both. p2 is declared later and its condition is tested first; when neither process runs,
// the last branch keeps x as it was.
TEST_F(InstantiationTest, ProcessesAssigningOneVariableNestTheLaterOutermost) {
    FlatHierarchy_ptr h = nullptr;
    std::string error = instantiate("MODULE p(x, v)\n"
                                    "ASSIGN next(x) := v;\n"
                                    "MODULE main\n"
                                    "VAR x : boolean; p1 : process p(x, TRUE);\n"
                                    "  p2 : process p(x, FALSE);\n",
                                    &h);
    ASSERT_EQ("no error", error);
    // case p2.running : FALSE; TRUE : (case p1.running : TRUE; TRUE : x; esac) esac.
    EXPECT_EQ("case p2.running : FALSE; p1.running : TRUE; TRUE : x; esac",
              shown(FlatHierarchy_lookup_assign(h, find(NEXT, qname("x")))));
    EXPECT_TRUE(SymbTable_is_symbol_input_var(st, qname("_process_selector_")));
    EXPECT_TRUE(SymbTable_is_symbol_define(st, qname("p1.running")));
    EXPECT_NE(std::string::npos, warnings.find("Processes are still supported, but deprecated."));
    FlatHierarchy_destroy(h);
}

TEST_F(InstantiationTest, AModelOfMainAloneHasNoProcessSelector) {
    EXPECT_EQ("no error", instantiate("MODULE main VAR x : boolean; ASSIGN next(x) := !x;"));
    EXPECT_FALSE(SymbTable_is_symbol_declared(st, qname("_process_selector_")));
    EXPECT_EQ(std::string::npos, warnings.find("deprecated"));
}

// Each message is looked for inside the error and need not be the whole of it. The last row
// depends on this: x and y define each other through next, and the row accepts either one as the
// name reported first.
TEST_F(InstantiationTest, BadModels) {
    // The DEFINE rows turn on where d := next(y) is used: x := d puts a next into an assignment of
    // the current value, and next(x) := next(d) expands to next(next(y)).
    struct Row {
        const char* model;
        const char* message;
    } rows[] = {
        {"MODULE m VAR x : m; MODULE main VAR y : m;", "module \"m\" is recursively defined"},
        {"MODULE main(p)", "module 'main' cannot have formal parameters"},
        {"MODULE m(a, b) MODULE main VAR y : m(1);", "too few actual parameters"},
        {"MODULE m(a) MODULE main VAR y : m(1, 2);", "too many actual parameters"},
        {"MODULE main VAR v : 3..1;", "empty range type 3..1 for v"},
        {"MODULE main VAR v : {TRUE, a};", "Invalid enumerative value: TRUE"},
        {"MODULE main VAR x : boolean; ASSIGN next(x) := TRUE; next(x) := FALSE;",
         "variable is assigned more than once: x"},
        {"MODULE m MODULE main VAR y : m; y : boolean;", "multiple declaration of identifier: y"},
        {"MODULE main VAR x : boolean; y : boolean; ASSIGN x := y; y := x;",
         "recursively defined: x\nin definition of y at line 1\nin definition of x at line 1"},
        {"MODULE main VAR x : boolean; y : boolean; DEFINE d := next(y); ASSIGN x := d;",
         "found unexpected next operator: next(y)\nin definition of d\nin definition of x at "
         "line 1"},
        {"MODULE main VAR x : boolean; y : boolean; DEFINE d := next(y); "
         "ASSIGN next(x) := next(d);",
         "nested NEXT operators: next(y)"},
        {"MODULE main VAR x : 0..3;\nASSIGN x := 1;\nnext(x) := 2;",
         "assigned x, line 3: assigned next(x)"},
        {"MODULE main FROZENVAR f : boolean; ASSIGN next(f) := TRUE;",
         "illegal assignment to frozen variable \"f\". Assignment of an initial value only is "
         "allowed."},
        {"MODULE main IVAR i : boolean; ASSIGN init(i) := TRUE;",
         "illegal assignment of initial value to input variable \"i\""},
        {"MODULE main VAR v : boolean; DEFINE d := next(v); INIT d", "Unexpected next operator.\n"},
        {"MODULE main VAR v : boolean; IVAR i : boolean; INIT i", "INIT expression contains input "
                                                                  "variables:\ni"},
        {"MODULE main VAR v : boolean; IVAR i : boolean; TRANS next(i) = v",
         "\"next\" expression contains input variables:\nnext(i)"},
        {"MODULE main VAR x : boolean; ASSIGN next(x) := next(y); VAR y : boolean; "
         "ASSIGN next(y) := next(x);",
         "recursively defined: "},
    };
    // The rows reuse names such as x and y, which the row before has already declared. Without a
    // new layer they would clash, as the row that expects a multiple declaration shows. The
    // flattener is quit as well, because instantiate() starts it again for each model.
    for (const Row& row : rows) {
        // Each model on a fresh layer.
        SymbTable_remove_layer(st, layer);
        layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        CompileFlatten_quit_flattener(env);
        std::string error = instantiate(row.model);
        EXPECT_NE(std::string::npos, error.find(row.message)) << row.model << "\n" << error;
    }
}

// These models sit close to rejected ones in the table above. next(x) needs next(y), which needs
// the current x, so the chain ends without a cycle; had next(y) used next(x), it would be refused.
// A frozen variable may take an initial value, and a define holding next is accepted in TRANS
// though not in INIT.
TEST_F(InstantiationTest, AcceptedCornerModels) {
    const char* models[] = {
        "MODULE main VAR x : boolean; y : boolean; ASSIGN next(x) := next(y); next(y) := x;",
        "MODULE main FROZENVAR f : boolean; ASSIGN init(f) := TRUE;",
        "MODULE main VAR v : boolean; DEFINE d := next(v); TRANS d",
    };
    for (const char* model : models) {
        SymbTable_remove_layer(st, layer);
        layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        CompileFlatten_quit_flattener(env);
        EXPECT_EQ("no error", instantiate(model)) << model;
    }
}

TEST_F(InstantiationTest, CasesWithoutADefaultWarnOnce) {
    // Stands for the missing default of the case. Its last argument is the line that the warning
    // has to name, here 7.
    node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                             FAILURE_CASE_NOT_EXHAUSTIVE, 7);
    // Reads as case a : 1; b : 2; esac with the failure as the final else. Neither condition is
    // the constant TRUE, so the failure might be reached and the check warns.
    node_ptr expr = find(CASE, find(COLON, atom("a"), num(1)),
                         find(CASE, find(COLON, atom("b"), num(2)), failure));
    Compile_check_case(st, expr);
    std::string text = take_errors();
    EXPECT_NE(std::string::npos,
              text.find("CASE expression might contain not exhaustive conditions.\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("at line 7")) << text;
    // With TRUE as the second condition the failure can't be reached, so the same check stays
    // silent. The empty text also relies on the first warning having been taken already.
    Compile_check_case(st, find(CASE, find(COLON, atom("a"), num(1)),
                                find(CASE, find(COLON, find(TRUE), num(2)), failure)));
    EXPECT_EQ("", take_errors());
}

} // namespace
