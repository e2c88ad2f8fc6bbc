// One table of typing cases: declarations, expression and options, and the exact text on the
// error stream, the type and the well-formedness that follow.

#include "core/compile/symb_table/NFunction.h"
#include "tests/core/compile/type_checking/type_check_env.h"
#include "core/parser/psl/psl_node.h"

#include <functional>
#include <vector>

namespace {

// The defaults are strict typing with warnings on and no input file, which is what a row written
// with {} gets.
struct Options {
    bool backward_compatibility = false;
    bool warnings = true;
    // Null makes run reset the input file, and the message headers then name stdin.
    const char* input_file = nullptr;
};

// A row holds a function that builds its expression, not a finished node, because run first sets
// up the table and the options and only then asks for the expression.
struct Row {
    const char* what;
    std::function<node_ptr()> expr;
    Options options;
    // The error-stream text, or a function of the expression for texts that print it.
    std::string text;
    // The printed type. "error-type" marks a refusal, and run also takes the expected
    // well-formedness from it.
    std::string type;
    // When set, it replaces text, which such rows leave empty. It gets the very node that was
    // typed, so messages that quote the expression can be matched exactly.
    std::function<std::string(node_ptr)> text_of = nullptr;
};

// Declares one fixed set of symbols, then types a row's expression against them and compares the
// error text, the type and the well-formedness. The helpers at the end are shorthand for building
// nodes in the rows.
class DiagnosticsTest : public TypeCheckEnv {
protected:
    // A table of its own for each case, so that no memo carries over.
    void declare_all() {
        state_var("b", boolean());
        state_var("i", integer());
        state_var("r", real());
        // A variable, so not a constant: rows use n where a constant is required, as in a resize
        // width or an ATTIME time, and also as a shift amount, where a variable is accepted.
        state_var("n", integer());
        // The numbers in the rows depend on this width of 8: shifts go up to 8, the top bit is 7,
        // and extending by 56 reaches the limit of 64.
        state_var("w", word(8));
        state_var("sw", word(8, true));
        SymbType_ptr element = SymbTablePkg_unsigned_word_type(env, 8);
        // Addresses have 4 bits and elements 8. Reading with the 8-bit w is therefore refused, and
        // reading with a 4-bit constant gives unsigned word[8]. The layer is given a copy, not the
        // instance that the package function returned.
        state_var("wa", SymbType_copy(SymbTablePkg_wordarray_type(env, 4, element)));
        SymbType_ptr int_arg[] = {integer()};
        SymbType_ptr word_arg[] = {word(8)};
        SymbType_ptr b = boolean();
        SymbType_ptr i = integer();
        // f1 takes one integer and returns a boolean, so two arguments give the count message and
        // a boolean argument the type message.
        SymbLayer_declare_function(
            layer, name("f1"), nullptr,
            SymbType_create_nfunction(env, NFunction_create_uninterpreted(1, int_arg, b)));
        // fw takes a word and returns an integer. Word and integer fall in different supported
        // sets, so a call is refused even though its argument has the right type.
        SymbLayer_declare_function(
            layer, name("fw"), nullptr,
            SymbType_create_nfunction(env, NFunction_create_uninterpreted(1, word_arg, i)));
        // These four are separate objects, each destroyed once. A type created for a further
        // function signature has to join this list as well.
        for (SymbType_ptr t : {int_arg[0], word_arg[0], b, i}) {
            SymbType_destroy(t);
        }
        // The constant k and the variable m.k exist side by side on purpose: k looked up inside m
        // then matches both, which the "ambiguous" row needs.
        SymbLayer_declare_constant(layer, atom("k"));
        SymbLayer_declare_state_var(layer, name("k", name("m")), boolean());
    }

    // Runs one row from a new table to its destruction. The order matters: declarations and
    // options first, then the error stream is emptied, then the expression is built and typed, and
    // the shared state is put back last.
    void run(const Row& row) {
        SCOPED_TRACE(row.what);
        SymbTable_ptr table = SymbTable_create(env);
        // st is redirected to the row's own table and restored at the end, while layer and tc are
        // assigned afresh by every run.
        SymbTable_ptr saved = st;
        st = table;
        layer = SymbTable_create_layer(table, "model", SYMB_LAYER_POS_DEFAULT);
        tc = SymbTable_get_type_checker(table);
        declare_all();
        // Each option is written in both directions, so a row never inherits a setting from the
        // row before it.
        row.options.backward_compatibility ? set_backward_comp(opts) : unset_backward_comp(opts);
        row.options.warnings ? set_type_checking_warning_on(opts)
                             : unset_type_checking_warning_on(opts);
        if (row.options.input_file != nullptr) {
            set_input_file(opts, row.options.input_file);
        } else {
            reset_input_file(opts);
        }
        // Drops whatever the set-up wrote, so that the text compared below comes from typing
        // alone.
        take_errors();

        // Built once and kept: the same node is typed, printed by text_of and asked about again
        // for well-formedness.
        node_ptr expr = row.expr();
        std::string type = type_text(TypeChecker_get_expression_type(tc, expr, nullptr));
        // Read before the well-formedness question, so that the later check on an empty stream
        // covers that question only.
        std::string text = take_errors();
        EXPECT_EQ(row.text_of ? row.text_of(expr) : row.text, text);
        EXPECT_EQ(row.type, type);
        // A warning does not make an expression ill-formed: under backward compatibility, b = 1 is
        // reported yet keeps the type boolean, so true is expected here.
        EXPECT_EQ(row.type != "error-type",
                  TypeChecker_is_expression_wellformed(tc, expr, nullptr));
        EXPECT_EQ("", take_errors()) << "the memo answers the second question";

        SymbTable_destroy(table);
        st = saved;
        // Puts the options back to the defaults of Options for the tests that follow. The EXPECT
        // macros do not leave the function, so this is reached after a failed comparison too.
        reset_input_file(opts);
        unset_backward_comp(opts);
        set_type_checking_warning_on(opts);
    }

    node_ptr v(const char* var) { return name(var); }
    // The bounds are not checked here, which lets a row build 3..1 to provoke the invalid range
    // message.
    node_ptr range(int low, int high) { return op(TWODOTS, num(low), num(high)); }
    // PSL operators take their ranges as a node kind of their own, not as TWODOTS.
    node_ptr psl_range(int low, int high) { return op(PSL_OP_RANGE, num(low), num(high)); }
    node_ptr t() { return find(TRUE); }
};

const std::string ERROR = "\nTYPE ERROR file stdin : ";
const std::string WARNING = "\nTYPE WARNING file stdin : ";

TEST_F(DiagnosticsTest, MessagesTypesAndWellFormedness) {
    // The same mismatch, b = 1, is run under three settings: strict gives an error, compatible
    // gives a warning and the type boolean, and compatible with warnings off gives the type with
    // no text.
    Options warn_compatible;
    warn_compatible.backward_compatibility = true;
    // Copied after backward compatibility was switched on, so only the warnings differ between the
    // two.
    Options silent_compatible = warn_compatible;
    silent_compatible.warnings = false;
    Options with_file;
    with_file.input_file = "m.smv";
    // Returns a text_of function that wraps the printed expression in the two given pieces. The
    // inner lambda outlives this call and so captures the pointers by value; they must point to
    // string literals or other storage that lasts as long as the rows.
    auto call_text = [this](const char* before, const char* after) {
        return [this, before, after](node_ptr e) { return ERROR + before + text(e) + after; };
    };

    // Most rows break one rule each and expect the full message. With 8-bit w, a shift or rotate
    // by 9 exceeds the width, extending by 60 would give 68 bits against a limit of 64, and
    // selecting [3:5] has its bounds in the wrong order. The few accepted rows sit beside a
    // refused neighbour to show where the line runs: ATTIME with the constant 2 passes, but with
    // the variable n it does not.
    const std::vector<Row> rows = {
        // Headers and the back-compatible mismatch under the three option settings.
        {"header with a line",
         [&] { return at_line(3, EQUAL, v("b"), num(1)); },
         {},
         "\nTYPE ERROR file stdin: line 3 : illegal operand types of \"=\" : boolean and "
         "integer\n",
         "error-type"},
        {"header with a file", [&] { return at_line(0, EQUAL, v("b"), num(1)); }, with_file,
         "\nTYPE ERROR file m.smv : illegal operand types of \"=\" : boolean and integer\n",
         "error-type"},
        {"warning", [&] { return at_line(3, EQUAL, v("b"), num(1)); }, warn_compatible,
         "\nTYPE WARNING file stdin: line 3 : potentially incorrect operand types of \"=\" : "
         "boolean and integer\n",
         "boolean"},
        {"silenced warning", [&] { return at_line(3, EQUAL, v("b"), num(1)); }, silent_compatible,
         "", "boolean"},

        // Identifiers.
        {"undefined",
         [&] { return op(AND, v("b"), v("y")); },
         {},
         ERROR + "undefined identifier 'y'\n",
         "error-type"},
        {"ambiguous",
         [&] { return find(CONTEXT, name("m"), atom("k")); },
         {},
         ERROR + "identifier 'k' is ambiguous\n",
         "error-type"},

        // Operand-text shapes of kinds 3 and 4.
        {"unary",
         [&] { return op(NOT, v("i")); },
         {},
         ERROR + "illegal operand type of \"!\" : integer\n",
         "error-type"},
        {"word plus integer",
         [&] { return op(PLUS, v("w"), v("i")); },
         {},
         ERROR + "illegal operand types of \"+\" : unsigned word[8] and integer\n",
         "error-type"},
        {"unsigned plus signed",
         [&] { return op(PLUS, v("w"), v("sw")); },
         {},
         ERROR + "illegal operand types of \"+\" : unsigned word[8] and signed word[8]\n",
         "error-type"},
        {"unary minus",
         [&] { return op(UMINUS, v("b")); },
         {},
         ERROR + "illegal operand types of \"unary -\" : boolean\n",
         "error-type"},
        {"case",
         [&] {
             // A case is a chain: each CASE holds a condition and value under COLON on its left
             // and the remaining branches on its right, and FAILURE ends it. The values here are 1
             // and TRUE, which have no common type.
             return op(CASE, op(COLON, t(), num(1)), op(CASE, op(COLON, t(), t()), find(FAILURE)));
         },
         {},
         ERROR + "illegal types of \"case\" list elements : integer and boolean\n",
         "error-type"},
        {"then and else",
         [&] { return op(IFTHENELSE, op(COLON, v("b"), num(1)), t()); },
         {},
         ERROR + "illegal types of \"then\" and \"else\" expressions : integer and boolean\n",
         "error-type"},
        {"colon",
         [&] { return op(CASE, op(COLON, num(1), t()), find(FAILURE)); },
         {},
         ERROR + "illegal left operand type of \":\". It should be boolean, but is integer\n",
         "error-type"},
        {"bit selection of a boolean",
         [&] { return op(BIT_SELECTION, v("b"), op(COLON, num(1), num(0))); },
         {},
         ERROR + "illegal operand types of \"[ : ]\" : boolean, integer and integer\n",
         "error-type"},
        {"write to a boolean",
         [&] { return op(WAWRITE, v("b"), op(WAWRITE, num(0), num(1))); },
         {},
         ERROR + "illegal operand types of \"WRITE\" : boolean, integer and integer\n",
         "error-type"},
        {"count",
         [&] { return op(COUNT, op(CONS, v("b"), op(CONS, v("i")))); },
         {},
         ERROR + "illegal non-boolean expressions for \"count\" operator\n",
         "error-type"},
        {"indexing a boolean",
         [&] { return op(ARRAY, v("b"), num(0)); },
         {},
         ERROR + "illegal operand types of \"[]\" : boolean and integer\n",
         "error-type"},
        {"calling a boolean",
         [&] { return op(NFUNCTION, v("b"), op(CONS, num(1))); },
         {},
         ERROR + "illegal type of called name 'b' : boolean, not a function\n",
         "error-type"},

        // Widths, shifts and word arrays.
        {"shift",
         [&] { return op(LSHIFT, v("w"), num(9)); },
         {},
         ERROR + "word shift is out of range [0..width] ('<<' operator)\n",
         "error-type"},
        {"rotate",
         [&] { return op(RROTATE, v("w"), num(9)); },
         {},
         ERROR + "word rotate is out of range [0..width] ('>>>' operator)\n",
         "error-type"},
        {"selection order",
         [&] { return op(BIT_SELECTION, v("w"), op(COLON, num(3), num(5))); },
         {},
         ERROR + "out of Word's width index or first index smaller than the second one ('[ : ]' "
                 "operator)\n",
         "error-type"},
        {"extend",
         [&] { return op(EXTEND, v("w"), num(60)); },
         {},
         ERROR + "word width is out of range [1..64] ('extend' operator)\n",
         "error-type"},
        {"resize",
         [&] { return op(WRESIZE, v("w"), num(65)); },
         {},
         ERROR + "word width is out of range [1..64] ('resize' operator)\n",
         "error-type"},
        {"read width",
         [&] { return op(WAREAD, v("wa"), v("w")); },
         {},
         ERROR + "in READ operator the width of address operand is not consistent with "
                 "word-array operand\n",
         "error-type"},
        {"write width",
         [&] { return op(WAWRITE, v("wa"), op(WAWRITE, v("w"), v("w"))); },
         {},
         ERROR + "in WRITE expression the width of address or value operands is not consistent "
                 "with word-array operand\n",
         "error-type"},

        // Function calls, constants and ranges.
        {"argument count",
         [&] { return op(NFUNCTION, v("f1"), op(CONS, num(1), op(CONS, num(2)))); },
         {},
         "",
         "error-type",
         call_text("Wrong number of parameters for function call '", "'\n")},
        {"argument type",
         [&] { return op(NFUNCTION, v("f1"), op(CONS, v("b"))); },
         {},
         "",
         "error-type",
         call_text("Wrong type of parameters for function call '", "'\n")},
        {"mixed types",
         [&] { return op(NFUNCTION, v("fw"), op(CONS, v("w"))); },
         {},
         "",
         "error-type",
         call_text("Multiple function parameter types not supported in function call '",
                   "'\nSupported sets are: [(BV|Bool) | (R|I|Bool)]\n")},
        {"expected constant",
         [&] { return op(WRESIZE, v("w"), v("n")); },
         {},
         "",
         "error-type",
         call_text("Expected constant expression in '", "'\n")},
        {"invalid range",
         [&] { return op(EBF, v("b"), range(3, 1)); },
         {},
         "",
         "error-type",
         call_text("Invalid range in expression '", "'\n")},

        // Statements.
        {"INIT of an integer",
         [&] { return op(INIT, op(PLUS, v("i"), num(1))); },
         {},
         ERROR + "illegal type of INIT expression : integer\n",
         "error-type"},
        {"INIT of an integer, compatible", [&] { return op(INIT, op(PLUS, v("i"), num(1))); },
         warn_compatible, WARNING + "potentially incorrect type of INIT expression : integer\n",
         "integer"},
        {"nested ATTIME",
         [&] { return op(INVAR, op(ATTIME, op(ATTIME, v("b"), num(1)), num(2))); },
         {},
         ERROR + "Nested ATTIME are not allowed\n",
         "error-type"},
        {"ATTIME time",
         [&] { return op(INVAR, op(ATTIME, v("b"), v("n"))); },
         {},
         ERROR + "ATTIME requires time is a constant integer number\n",
         "error-type"},
        {"ATTIME", [&] { return op(INVAR, op(ATTIME, v("b"), num(2))); }, {}, "", "boolean"},

        // PSL.
        {"always",
         [&] { return op(PSL_OP_ALWAYS, v("i")); },
         {},
         ERROR + "illegal operand types of \"always\" : integer\n",
         "error-type"},
        {"sere",
         [&] { return op(PSL_OP_SERE_BRACES, v("i")); },
         {},
         ERROR + "illegal sere type of {i} : integer\n",
         "error-type"},
        {"suffix implication",
         [&] { return op(PSL_OP_SUFFIX_OVERLAP, op(CONS, v("i"), v("b"))); },
         {},
         ERROR + "illegal operand types of suffix implication: integer |-> boolean\n",
         "error-type"},
        {"until",
         [&] { return op(PSL_OP_UNTIL, v("b"), v("w")); },
         {},
         ERROR + "illegal operand types of \"until\" : boolean and unsigned word[8]\n",
         "error-type"},
        {"within",
         [&] { return op(PSL_OP_WITHIN, op(CONS, v("b"), v("i")), v("b")); },
         {},
         ERROR + "illegal operand types of \"within\" : (boolean, integer) boolean\n",
         "error-type"},
        {"next_event_a! from 0",
         [&] { return op(PSL_OP_NEXT_EVENT_A_S, v("b"), op(CONS, psl_range(0, 3))); },
         {},
         ERROR + "illegal operand types of \"next_event_a!\" :  [integer-set] (boolean)\n",
         "error-type"},
        {"next_a! from 0",
         [&] { return op(PSL_OP_NEXT_A_S, v("b"), op(CONS, psl_range(0, 3))); },
         {},
         "",
         "boolean"},
        {"next_a! to inf",
         [&] {
             // Only the upper bound differs from the accepted row before it: next_a! takes 0..3
             // but not 0..inf. The lower bound 0 is fine for next_a!, whereas next_event_a!
             // refuses it.
             return op(PSL_OP_NEXT_A_S, v("b"),
                       op(CONS, op(PSL_OP_RANGE, num(0), find(PSL_OP_INFINITY))));
         },
         {},
         ERROR + "illegal operand types of \"next_a!\" :  [integer-set] (boolean)\n",
         "error-type"},
        {"next! with condition",
         [&] { return op(PSL_OP_NEXT_S, v("b"), op(CONS, num(2), v("i"))); },
         {},
         ERROR + "illegal operand types of \"next!\" :  (integer) [integer] (boolean)\n",
         "error-type"},
        {"ITE",
         [&] { return op(PSL_OP_ITE, op(COLON, v("b"), num(1)), t()); },
         {},
         ERROR + "illegal operand types of \"ITE\" : boolean ? integer : boolean\n",
         "error-type"},
        {"select out of range",
         [&] { return op(PSL_OP_SELECT, v("w"), op(COLON, num(9), num(0))); },
         {},
         ERROR + "out of Word's width index or first index smaller than the second one ('select' "
                 "operator)\n",
         "error-type"},
        {"select",
         [&] { return op(PSL_OP_SELECT, v("w"), op(COLON, num(7), num(0))); },
         {},
         "",
         "unsigned word[8]"},
        {"select of a boolean",
         [&] { return op(PSL_OP_SELECT, v("b"), op(COLON, num(0), num(0))); },
         {},
         ERROR + "illegal operand type of \"select\" : boolean\n",
         "error-type"},
    };
    // Every row gets its own table and options, so rows can be added, removed or reordered without
    // changing the result of another.
    for (const Row& row : rows) {
        run(row);
    }
}

// Types the rules give, and the refusals at the edges of widths and ranges.
TEST_F(DiagnosticsTest, TypesAtTheEdges) {
    // These rows sit on both sides of the limits. w << 8 and w[7:0] are the last accepted values
    // and w[8:0] is the first refused; extend(w, 56) gives exactly 8 + 56 = 64 bits, and resizing
    // to 0 falls below the minimum of 1. Signedness matters too: extend and resize keep it, while
    // w :: sw is unsigned with 8 + 8 = 16 bits.
    const std::vector<Row> rows = {
        {"w + w", [&] { return op(PLUS, v("w"), v("w")); }, {}, "", "unsigned word[8]"},
        {"i + r", [&] { return op(PLUS, v("i"), v("r")); }, {}, "", "real"},
        {"w << 8", [&] { return op(LSHIFT, v("w"), num(8)); }, {}, "", "unsigned word[8]"},
        {"w << n", [&] { return op(LSHIFT, v("w"), v("n")); }, {}, "", "unsigned word[8]"},
        {"w << 2^32 + 3",
         [&] { return op(LSHIFT, v("w"), uword(((uint64_t)1 << 32) + 3, 64)); },
         {},
         ERROR + "word shift is out of range [0..width] ('<<' operator)\n",
         "error-type"},
        {"signed amount",
         [&] {
             // Both this amount and the 2^32 + 3 of the row before would look harmless if cut to
             // 32 bits, as 0 and 3. The earlier one must fail on its full value. This one is
             // refused for its signed type, so the message is about operand types and not about
             // the range.
             return op(
                 LSHIFT, v("w"),
                 find(NUMBER_SIGNED_WORD, (node_ptr)WordNumberMgr_signed_integer_to_word_number(
                                              words, -((int64_t)1 << 40), 64)));
         },
         {},
         ERROR + "illegal operand types of \"<<\" : unsigned word[8] and signed word[64]\n",
         "error-type"},
        {"w[7:0]",
         [&] { return op(BIT_SELECTION, v("w"), op(COLON, num(7), num(0))); },
         {},
         "",
         "unsigned word[8]"},
        {"w[8:0]",
         [&] { return op(BIT_SELECTION, v("w"), op(COLON, num(8), num(0))); },
         {},
         ERROR + "out of Word's width index or first index smaller than the second one ('[ : ]' "
                 "operator)\n",
         "error-type"},
        {"extend(w, 56)", [&] { return op(EXTEND, v("w"), num(56)); }, {}, "", "unsigned word[64]"},
        {"extend(sw, 2)", [&] { return op(EXTEND, v("sw"), num(2)); }, {}, "", "signed word[10]"},
        {"resize(w, 0)",
         [&] { return op(WRESIZE, v("w"), num(0)); },
         {},
         ERROR + "word width is out of range [1..64] ('resize' operator)\n",
         "error-type"},
        {"resize(sw, 3)", [&] { return op(WRESIZE, v("sw"), num(3)); }, {}, "", "signed word[3]"},
        {"w :: sw",
         [&] { return op(CONCATENATION, v("w"), v("sw")); },
         {},
         "",
         "unsigned word[16]"},
        {"case over int and real",
         [&] {
             // The integer and real branches combine to real. Compare the integer and boolean
             // branches in the first table, which are refused.
             return op(CASE, op(COLON, v("b"), v("i")),
                       op(CASE, op(COLON, t(), v("r")), find(FAILURE)));
         },
         {},
         "",
         "real"},
        {"case with a set branch",
         [&] {
             // One branch is the single value 1 and the other the set 1..3, so the whole case
             // becomes an integer-set.
             return op(CASE, op(COLON, v("b"), num(1)),
                       op(CASE, op(COLON, t(), range(1, 3)), find(FAILURE)));
         },
         {},
         "",
         "integer-set"},
        {"case without default",
         [&] { return op(CASE, op(COLON, v("b"), v("i")), find(FAILURE)); },
         {},
         "",
         "integer"},
        {"count", [&] { return op(COUNT, op(CONS, v("b"), op(CONS, t()))); }, {}, "", "integer"},
        {"call", [&] { return op(NFUNCTION, v("f1"), op(CONS, num(1))); }, {}, "", "boolean"},
        {"read", [&] { return op(WAREAD, v("wa"), uword(3, 4)); }, {}, "", "unsigned word[8]"},
        {"uwconst", [&] { return op(UWCONST, num(5), num(4)); }, {}, "", "unsigned word[4]"},
        {"next", [&] { return op(NEXT, v("w")); }, {}, "", "unsigned word[8]"},
        {"set membership", [&] { return op(SETIN, v("i"), range(1, 3)); }, {}, "", "boolean"},
        {"assignment", [&] { return op(EQDEF, v("r"), v("i")); }, {}, "", "boolean"},
        {"to unsigned word",
         [&] { return op(CAST_TO_UNSIGNED_WORD, v("i"), num(5)); },
         {},
         "",
         "unsigned word[5]"},
    };
    // Accepted rows expect an empty stream as well as a type, so an unwanted warning fails them
    // too.
    for (const Row& row : rows) {
        run(row);
    }
}

} // namespace
