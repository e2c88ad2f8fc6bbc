/*
 * Checks the encoder that turns model expressions into solver terms and decodes solver terms back
 * into expressions. The tests that need variables declare them first and then ask for an encoder,
 * since the terms come from the layer that is committed to it. From there they look at variable
 * names per time step, at the shape of translated terms, at decoded expressions, and at solver
 * answers, where 1 means satisfiable and 0 unsatisfiable. A base time of -2 stands for the current
 * state and -1 for the next one, while zero and above are plain steps. Refusals are checked by
 * running the call under error_of and searching the message it returns.
 */
#include "tests/addons/zentrov/enc/zent_enc_env.h"

#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/parser/smv_parser.h"
#include "core/utils/node_list.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using ZentEnc = ZentEncEnv;

// Times from zero up append a suffix, so x at 3 becomes x__AT3, while -1 and -2 are the next and
// the current state and keep expression form. For a[2] the suffix lands inside the quotes, because
// the quoted text as a whole is the solver's name.
TEST_F(ZentEnc, TimedNames) {
    struct Case {
        const char* var;
        int time;
        const char* name;
    } cases[] = {
        {"x", 3, "x__AT3"},
        {"proc1.x", 0, "proc1.x__AT0"},
        {"a[2]", 1, "\"a[2]__AT1\""},
        {"x", -1, "next(x)"},
        {"x", -2, "x"},
    };
    for (const Case& c : cases) {
        char* name = zent_enc_get_var_name_at_time(env, qname(c.var), c.time);
        EXPECT_STREQ(c.name, name) << c.var << " at " << c.time;
        // The name is allocated for the caller, so each round releases its own.
        free(name);
    }
}

// The terms array gets one entry for each pair of variable and time, and its length shows whether
// a step was declared twice. Two variables at times 0 and 1 make 4 entries, and at times 0 to 3
// they make 8.
TEST_F(ZentEnc, CommitDeclaresEveryVariableAtTimesZeroAndOne) {
    state_var("b", boolean());
    state_var("i", integer());
    ZentEnc_ptr enc = encoder();
    EXPECT_EQ(1, ZentEnc_get_max_time(enc));
    std::vector<std::string> names;
    for (int p = 0; p < array_n(enc->terms); ++p) {
        zent_term t;
        t.repr = array_fetch(void*, enc->terms, p);
        names.push_back(term_name(enc, t));
    }
    // The order is part of the check: the variables of time 0 come first, in declaration order,
    // followed by those of time 1.
    EXPECT_EQ((std::vector<std::string>{"b__AT0", "i__AT0", "b__AT1", "i__AT1"}), names);

    // Growing the times declares the later steps once; lookups go both ways.
    ZentEnc_allocates_vars_upto_time(enc, 3);
    // A bound below the one already reached adds nothing, so the count stays at 2 * 4 = 8.
    ZentEnc_allocates_vars_upto_time(enc, 2);
    EXPECT_EQ(8, array_n(enc->terms));
    zent_term i3 = ZentEnc_term_from_timed_var(enc, qname("i"), 3);
    EXPECT_EQ("i__AT3", term_name(enc, i3));
    node_ptr var = nullptr;
    int time = 0;
    ZentEnc_timed_var_from_term(enc, i3, &var, &time);
    EXPECT_EQ(qname("i"), var);
    EXPECT_EQ(3, time);
    // The constant true is no timed variable. The lookup then overwrites both results with null
    // and -1, so the i and 3 of the call before cannot be mistaken for an answer.
    ZentEnc_timed_var_from_term(enc, zent_make_true(ZentEnc_get_environment(enc)), &var, &time);
    EXPECT_EQ(nullptr, var);
    EXPECT_EQ(-1, time);

    // Removing and committing the layer again reuses the variables.
    BaseEnc_remove_layer(BASE_ENC(enc), "model");
    BaseEnc_commit_layer(BASE_ENC(enc), "model");
    EXPECT_EQ(8, array_n(enc->terms));
}

// A frozen variable keeps one value along the whole trace, so one term serves each step. The
// commit adds a single entry where a state variable adds two, and asking for time 5 gives the term
// of time 0.
TEST_F(ZentEnc, FrozenVariablesLiveAtTimeZeroOnly) {
    frozen_var("f", integer());
    ZentEnc_ptr enc = encoder();
    ASSERT_EQ(1, array_n(enc->terms));
    zent_term f5 = ZentEnc_term_from_timed_var(enc, qname("f"), 5);
    EXPECT_EQ("f__AT0", term_name(enc, f5));
}

// The length of the answer depends on how a word is encoded. Three symbols need two bits and b is
// one variable; the 8-bit word counts once with native words and eight times without, which gives
// 4 and 11.
TEST_F(ZentEnc, EncodableVariables) {
    state_var("s", symbols({"sa", "sb", "sc"}));
    state_var("w", word(8));
    state_var("b", boolean());
    commit();
    ZentEnc_ptr enc = encoder(nullptr, false);
    NodeList_ptr in = NodeList_create();
    for (const char* v : {"s", "w", "b"}) {
        NodeList_append(in, qname(v));
    }
    NodeList_ptr native = ZentEnc_get_encodable_vars(enc, in);
    EXPECT_EQ(2 + 1 + 1, NodeList_get_length(native)); // two bits of s, w, b
    // The same encoder is asked again after the switch, so the answer has to follow the current
    // setting and not the one at creation.
    ZentEnc_set_native_word_support(enc, false);
    NodeList_ptr bits = ZentEnc_get_encodable_vars(enc, in);
    EXPECT_EQ(2 + 8 + 1, NodeList_get_length(bits));
    // Both answers are lists that belong to the caller, separate from the input list.
    NodeList_destroy(bits);
    NodeList_destroy(native);
    NodeList_destroy(in);
}

// Without native words and with neither enumerations nor constants in the table, word
// predicates still go through their bits: every value pair against the arithmetic.
TEST_F(ZentEnc, WordsThroughTheirBitsWithoutEnumerations) {
    state_var("u", word(3));
    state_var("v", word(3));
    commit();
    ZentEnc_ptr enc = encoder(nullptr, false);
    // The word mode is settled before the layer is committed, because the commit is what declares
    // the variables and they differ between the two modes.
    ZentEnc_set_native_word_support(enc, false);
    BaseEnc_commit_layer(BASE_ENC(enc), "model");
    // Pairs a predicate on u and v with the same predicate computed on plain unsigned numbers,
    // which serves as the expected answer.
    struct Row {
        const char* predicate;
        std::function<bool(unsigned, unsigned)> holds;
    };
    // Three-bit arithmetic is modulo 8: 5 + 3 wraps to 0, and 5 << 1 is 10, of which the mask 7
    // leaves 2. The slice u[2:2] is the top bit, set exactly for the values from 4 up.
    const std::vector<Row> rows = {
        {"u + v = 0ud3_0", [](unsigned a, unsigned b) { return (a + b) % 8 == 0; }},
        {"u < v", [](unsigned a, unsigned b) { return a < b; }},
        {"u[2:2] = 0ud1_1", [](unsigned a, unsigned) { return a >= 4; }},
        {"(u << 1) = v", [](unsigned a, unsigned b) { return ((a << 1) & 7) == b; }},
    };
    for (const Row& row : rows) {
        for (unsigned a = 0; a < 8; ++a) {
            for (unsigned b = 0; b < 8; ++b) {
                // Both words are pinned to constants, so the formula is satisfiable exactly when
                // the predicate holds for that pair. For a = 5 and b = 3 the first row answers 1,
                // and for b = 4 it answers 0.
                std::string text = "u = 0ud3_" + std::to_string(a) + " & v = 0ud3_" +
                                   std::to_string(b) + " & (" + row.predicate + ")";
                // One encoder serves all 4 * 64 queries. An assertion left behind by one query
                // would contradict the pinned values of the next, so solve_under has to leave the
                // encoder as it found it.
                EXPECT_EQ(row.holds(a, b) ? 1 : 0, solve_under(enc, flat(text))) << text;
            }
        }
    }
}

// Each round sets up a layer, declares a variable in it and commits it, after which det_layer is
// null again and the next setup can start afresh. The number in the layer's name comes from a
// counter that the environment holds, not the encoder.
TEST_F(ZentEnc, DeterminisationLayerNames) {
    state_var("b", boolean());
    ZentEnc_ptr enc = encoder();
    std::vector<std::string> names;
    for (int round = 0; round < 3; ++round) {
        // The first round already gets 001, so 000 is taken by the time the loop starts. Resetting
        // before the last round makes the count begin at 000 again, while 001 and 002 are still in
        // use.
        if (round == 2) {
            zent_enc_reset_det_layers_counter(env);
        }
        zent_enc_setup_det_layer(enc);
        SymbLayer_ptr layer = enc->det_layer;
        names.push_back(SymbLayer_get_name(layer));
        SymbLayer_declare_state_var(layer, qname("d" + std::to_string(round)), boolean());
        zent_enc_commit_det_layer(enc);
        EXPECT_EQ(nullptr, enc->det_layer);
    }
    EXPECT_EQ((std::vector<std::string>{"ZENT_determ_001", "ZENT_determ_002", "ZENT_determ_000"}),
              names);
    // The variable d1 was declared in the second round's layer. Having a term at time 1 shows that
    // the commit declared it to the solver for the same steps as a model variable.
    EXPECT_FALSE(ZENT_ERROR_TERM(ZentEnc_term_from_timed_var(enc, qname("d1"), 1)));
    // The determinisation layers go away with their encoder, so the symbol table no longer finds
    // them by name. The encoder must not be used after this call.
    destroy(enc);
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, "ZENT_determ_001"));
}

// Follows the count of open backtrack points. A pop with none open raises an error and leaves the
// count at 0, so it never turns negative.
TEST_F(ZentEnc, BacktrackDepthAndErrors) {
    state_var("b", boolean());
    ZentEnc_ptr enc = encoder();
    EXPECT_NE("no error", error_of([&] { ZentEnc_pop_backtrack_point(enc); }));
    EXPECT_EQ(0, ZentEnc_get_backtrack_count(enc));
    ZentEnc_push_backtrack_point(enc);
    ZentEnc_push_backtrack_point(enc);
    ZentEnc_pop_backtrack_point(enc);
    EXPECT_EQ(1, ZentEnc_get_backtrack_count(enc));
    // Two pushes and one pop leave one point open. The reset drops that one too, which is why the
    // next pop is refused just as it was at the start.
    ZentEnc_reset_assertions(enc);
    EXPECT_EQ(0, ZentEnc_get_backtrack_count(enc));
    std::string error = error_of([&] { ZentEnc_pop_backtrack_point(enc); });
    EXPECT_NE(std::string::npos, error.find("no backtrack point to restore")) << error;
    EXPECT_NE(std::string::npos, error.find("ZentEnc_pop_backtrack_point")) << error;
    EXPECT_EQ(0, ZentEnc_get_backtrack_count(enc));
}

// The third query shows that next(b) names one and the same variable in both places, so its
// conjunction with its own negation is refuted like the one on b.
TEST_F(ZentEnc, SolvesBooleanProblemsAndRefusesUnknown) {
    state_var("b", boolean());
    state_var("c", boolean());
    ZentEnc_ptr enc = encoder();
    EXPECT_EQ(1, solve_under(enc, parse("b & !c")));
    EXPECT_EQ(0, solve_under(enc, parse("b & !b")));
    EXPECT_EQ(0, solve_under(enc, parse("next(b) & !next(b)")));

    // Solver options are pairs of name and value, and a pair of nulls ends the list.
    static const char* const off[][2] = {{"debug.solver_enabled", "false"}, {nullptr, nullptr}};
    ZentEnc_ptr disabled = encoder(off);
    ZentEnc_assert_expr(disabled, parse("b"));
    // A disabled solver gives neither yes nor no. The solve call raises an error in that case, so
    // no caller can take an unknown answer for unsatisfiable.
    std::string error = error_of([&] { ZentEnc_solve(disabled); });
    EXPECT_NE(std::string::npos, error.find("Solver replied UNKNOWN")) << error;
}

TEST_F(ZentEnc, TranslationErrorsAreLibraryErrors) {
    state_var("x", integer());
    state_var("y", integer());
    state_var("w", word(4, true));
    state_var("v", word(8));
    ZentEnc_ptr enc = encoder();
    // Each action runs later, under error_of, and its message only has to occur somewhere in the
    // error text. The base time -1 in the first case already means one step on, so a next below it
    // has nowhere to go. The divisor 1 - 1 is recognised as zero although it is not written as a
    // literal, and the refused shift has an 8-bit amount for a 4-bit word.
    struct Case {
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {[&] { zent_enc_expr_to_term_recur(enc, parse("next(x)"), -1, true); },
         "Shifting twice next"},
        {[&] { ZentEnc_expr_to_term(enc, parse("x / (1 - 1) = 2")); }, "Division by zero: "},
        {[&] { ZentEnc_expr_to_term(enc, parse("x / y = 2")); },
         "Division by non constant expression: "},
        {[&] { ZentEnc_expr_to_term(enc, parse("(w << v) = w")); },
         "shift amount wider than the shifted word"},
    };
    for (const Case& c : cases) {
        std::string error = error_of(c.action);
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
    // The encoder goes on after a refused expression.
    EXPECT_EQ(0, solve_under(enc, parse("x < y & y < x")));
}

// Declares in the model layer the functions of a FUN section as the model reader and the
// flattener declare them.
void declare_functions(ZentEncEnv& t, const std::string& section) {
    // The ASSERT macros return from the function they stand in, so this helper has to be void.
    ASSERT_TRUE(t.read_model("MODULE main FUN " + section));
    // The tree is a list of modules. The first module's cdr holds its sections, and the first of
    // those must be the FUN section, which is checked before it is walked.
    node_ptr fun = car(cdr(car(parsed_tree)));
    ASSERT_EQ(FUN, node_get_type(fun));
    // The section is a list of declarations ended by null, each with the function's name in its
    // car and the type in its cdr.
    for (node_ptr d = car(fun); d != nullptr; d = cdr(d)) {
        node_ptr name = car(car(d));
        SymbType_ptr type =
            Compile_InstantiateType(t.st, t.layer, name, cdr(car(d)), nullptr, false);
        ASSERT_TRUE(Compile_DeclareFunction(t.st, t.layer, name, type, nullptr, 1));
    }
}

// Takes applications of uninterpreted functions through the whole encoder: the placing of
// arguments, the solver's reasoning, decoding in both forms, and the refusals. The order of the
// steps matters, since g and k must be declared in the model layer before the encoder is made.
TEST_F(ZentEnc, UninterpretedFunctions) {
    state_var("x", integer());
    state_var("b", boolean());
    state_var("w", word(3, false));
    // Arguments of different types, so that an argument meeting the wrong sort shows.
    declare_functions(*this, "g : boolean * integer -> integer;\n"
                             "k : unsigned word[3] * boolean -> unsigned word[3];");
    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbType_ptr one[] = {integer()};
    SymbType_ptr result = integer();
    SymbLayer_declare_function(
        other, qname("h"), nullptr,
        SymbType_create_nfunction(env, NFunction_create_uninterpreted(1, one, result)));
    SymbType_destroy(one[0]);
    SymbType_destroy(result);
    ZentEnc_ptr enc = encoder();
    zent_env zenv = ZentEnc_get_environment(enc);
    // Copies the printed term into a string and releases the solver's text, so that the checks
    // below have nothing to free.
    auto pretty = [&](zent_term t) {
        char* text = zent_term_pretty_repr(env, zenv, t);
        std::string r = text;
        free(text);
        return r;
    };

    // Each argument lands where the signature has its type: the Boolean one as the if-then-else
    // of b over the numbers 1 and 0.
    zent_term app = zent_enc_expr_to_term_recur(enc, parse("g(b, x)"), -2, true);
    ASSERT_EQ(1, zent_term_is_uf(zenv, app));
    NodeList_ptr types = NFunction_get_args(SymbTable_get_function(st, qname("g")));
    // Moves in step with the list of argument types, so that argument number i of the term is held
    // against type number i of the signature. The expected text follows from the type found there,
    // not from a fixed position.
    size_t position = 0;
    for (ListIter_ptr it = NodeList_get_first_iter(types); !ListIter_is_end(it);
         it = ListIter_get_next(it), ++position) {
        bool boolean_type = SymbType_is_boolean((SymbType_ptr)NodeList_get_elem_at(types, it));
        EXPECT_EQ(boolean_type ? "ITE(b__AT0, 1, 0)" : "x__AT0",
                  pretty(zent_term_get_arg(app, position)))
            << position;
    }

    // Word arguments: the Boolean one is a 2-bit word, the other has 3 bits, so that swapped
    // arguments would not meet the declared sorts.
    zent_term word_app = zent_enc_expr_to_term_recur(enc, parse("k(w, b)"), -2, true);
    ASSERT_EQ(1, zent_term_is_uf(zenv, word_app));
    EXPECT_NE(std::string::npos, pretty(word_app).find("ITE(b__AT0, 1_2, 0_2)"))
        << pretty(word_app);
    EXPECT_NE(std::string::npos, pretty(word_app).find("w__AT0")) << pretty(word_app);

    // The answers rest on the one promise of an uninterpreted function: equal arguments give equal
    // results. With b true and x = 3, g(b, x) is g(TRUE, 3), which is 7 and cannot be 8, so the
    // answer is 0. With b false it is g(FALSE, 3) = 8 and the answer is 1. Likewise next(x) = x
    // makes g(b, next(x)) and g(b, x) equal, so they cannot be 3 and 4.
    struct Row {
        const char* formula;
        int answer;
    } rows[] = {
        {"g(b, x) = x & !(g(b, x) = x)", 0},
        {"g(TRUE, 3) = 7 & g(FALSE, 3) = 8 & b & x = 3 & g(b, x) = 8", 0},
        {"g(TRUE, 3) = 7 & g(FALSE, 3) = 8 & !b & x = 3 & g(b, x) = 8", 1},
        // next inside an argument stays inside the application.
        {"g(b, next(x)) = 3 & next(x) = x & g(b, x) = 4", 0},
        {"g(next(b), x) = 3 & next(b) = b & g(b, x) = 4", 0},
        {"g(next(b), x) = 3 & next(b) != b & g(b, x) = 4", 1},
        {"g(b, g(!b, next(x))) = 3 & next(x) = x & g(b, g(!b, x)) = 4", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.answer, solve_under(enc, parse(row.formula))) << row.formula;
    }

    // Decoded applications are well typed (a Boolean argument comes back as the Boolean) and
    // translate to the very term they came from, timed or not.
    TypeChecker_ptr checker = SymbTable_get_type_checker(st);
    for (const char* text :
         {"g(b, x)", "g(TRUE, 3)", "g(!b, g(b, next(x)))", "k(w, next(b))", "k(0ud3_5, FALSE)"}) {
        zent_term term = ZentEnc_expr_to_term(enc, parse(text));
        // The same term goes through both decoders, and each result has to translate back by
        // itself.
        for (bool timed : {false, true}) {
            node_ptr decoded = timed ? ZentEnc_term_to_timed_expr(enc, term)
                                     : ZentEnc_term_to_untimed_expr(enc, term);
            if (!timed) {
                EXPECT_TRUE(TypeChecker_is_expression_wellformed(checker, decoded, nullptr))
                    << text << " came back as " << shown(decoded);
            }
            // Comparing repr asks for the identical term, which is stricter than asking for an
            // equivalent one.
            EXPECT_EQ(term.repr, ZentEnc_expr_to_term(enc, decoded).repr)
                << text << " came back as " << shown(decoded);
        }
    }

    // The argument list is a CONS chain ended by null. It holds x alone here, one short of the two
    // arguments that g declares.
    node_ptr short_call =
        ExprMgr_function(exprs, qname("g"), NodeMgr_find_node(nodes, CONS, qname("x"), nullptr));
    // The message gives the reason and shown the expression as it is printed; the error has to
    // contain both, so that a user can find the call at fault.
    struct Refusal {
        std::function<void()> translate;
        const char* message;
        const char* shown;
    } refusals[] = {
        // h has no declaration in this encoder: its layer was never committed to it.
        {[&] { ZentEnc_expr_to_term(enc, parse("h(x) = x")); },
         "function without a solver declaration", "h(x)"},
        // The type check refuses a call with too few arguments; below it, the translation.
        {[&] { ZentEnc_expr_to_term(enc, short_call); },
         "Wrong number of parameters for function call", "g(x)"},
        {[&] { zent_enc_expr_to_term_recur(enc, short_call, -2, true); },
         "application with 1 arguments of a function of 2 arguments", "g(x)"},
    };
    for (const Refusal& r : refusals) {
        std::string error = error_of(r.translate);
        EXPECT_NE(std::string::npos, error.find(r.message)) << error;
        EXPECT_NE(std::string::npos, error.find(r.shown)) << error;
    }
}

// Looks at the structure of single translated terms, by printing them or by asking the solver what
// kind of term they are, and not at answers.
TEST_F(ZentEnc, TranslationShapes) {
    state_var("x", integer());
    state_var("y", integer());
    state_var("w", word(8, true));
    ZentEnc_ptr enc = encoder();
    zent_env zenv = ZentEnc_get_environment(enc);
    zent_term eq = ZentEnc_expr_to_term(enc, parse("x + 1 = y"));
    // Translating equal text again gives the same repr. The comparisons by repr in the other tests
    // rest on this.
    EXPECT_EQ(eq.repr, ZentEnc_expr_to_term(enc, parse("x + 1 = y")).repr);
    char* pretty = zent_term_pretty_repr(env, zenv, eq);
    std::string text = pretty;
    free(pretty);
    EXPECT_NE(std::string::npos, text.find("x__AT0")) << text;
    EXPECT_NE(std::string::npos, text.find("y__AT0")) << text;
    // Only y stands below next, so only y moves to time 1.
    zent_term next = ZentEnc_expr_to_term(enc, parse("x + 1 = next(y)"));
    pretty = zent_term_pretty_repr(env, zenv, next);
    text = pretty;
    free(pretty);
    EXPECT_NE(std::string::npos, text.find("y__AT1")) << text;

    // A signed word resized to one bit is its sign bit.
    zent_term one_bit = zent_enc_expr_to_term_recur(enc, parse("resize(w, 1)"), -2, true);
    size_t high = 0;
    size_t low = 0;
    // High and low are both 7, so the extract takes just the top bit of the 8-bit word.
    ASSERT_EQ(1, zent_term_is_bv_extract(zenv, one_bit, &high, &low));
    EXPECT_EQ(7u, high);
    EXPECT_EQ(7u, low);
    // Narrowing a signed word to four bits gives a concatenation, not one extract of the low bits.
    // Widening it from 8 to 16 bits is a sign extension by 16 - 8 = 8.
    zent_term four = zent_enc_expr_to_term_recur(enc, parse("resize(w, 4)"), -2, true);
    EXPECT_EQ(1, zent_term_is_bv_concat(zenv, four));
    zent_term sixteen = zent_enc_expr_to_term_recur(enc, parse("resize(w, 16)"), -2, true);
    size_t amount = 0;
    EXPECT_EQ(1, zent_term_is_bv_sext(zenv, sixteen, &amount));
    EXPECT_EQ(8u, amount);

    // At-time inside next moves one step further.
    zent_term x6 =
        zent_enc_expr_to_term_recur(enc, ExprMgr_attime(exprs, qname("x"), 5, st), -1, true);
    EXPECT_EQ("x__AT6", term_name(enc, x6));
    // With a plain step as the base, next adds one to it: 3 gives the variable at time 4.
    zent_term x4 = zent_enc_expr_to_term_recur(enc, parse("next(x)"), 3, true);
    EXPECT_EQ("x__AT4", term_name(enc, x4));
}

// Decodes variables, foreign variables and number constants. The timed form writes the step out,
// while the untimed form has words only for time 0, which is x, and time 1, which is next(x).
TEST_F(ZentEnc, DecodesVariablesAndNumbers) {
    state_var("x", integer());
    ZentEnc_ptr enc = encoder();
    zent_env zenv = ZentEnc_get_environment(enc);
    zent_term x0 = ZentEnc_term_from_timed_var(enc, qname("x"), 0);
    zent_term x1 = ZentEnc_term_from_timed_var(enc, qname("x"), 1);
    // Equal expressions are shared nodes, so comparing the pointers compares the whole
    // expressions.
    EXPECT_EQ(ExprMgr_attime(exprs, qname("x"), 0, st), ZentEnc_term_to_timed_expr(enc, x0));
    EXPECT_EQ(qname("x"), ZentEnc_term_to_untimed_expr_optimized(enc, x0));
    EXPECT_EQ(ExprMgr_next(exprs, qname("x"), st), ZentEnc_term_to_untimed_expr_optimized(enc, x1));
    ZentEnc_allocates_vars_upto_time(enc, 2);
    zent_term x2 = ZentEnc_term_from_timed_var(enc, qname("x"), 2);
    // Time 2 has no untimed form, so decoding is refused with an error that names the step found.
    std::string error = error_of([&] { ZentEnc_term_to_untimed_expr_optimized(enc, x2); });
    EXPECT_NE(std::string::npos, error.find("Invalid time variable")) << error;
    EXPECT_NE(std::string::npos, error.find("Found 2")) << error;

    // A solver variable that the encoder did not declare, in every mode.
    zent_decl other = zent_declare_function(zenv, "other", zent_get_integer_type(zenv));
    zent_term o = zent_make_constant(zenv, other);
    EXPECT_NE("no error", error_of([&] { ZentEnc_term_to_timed_expr(enc, o); }));
    EXPECT_NE("no error", error_of([&] { ZentEnc_term_to_untimed_expr_optimized(enc, o); }));
    EXPECT_NE("no error", error_of([&] { ZentEnc_term_to_untimed_expr(enc, o); }));

    // Integers keep their plain form up to 2147483646. From the largest 32-bit int, 2147483647,
    // the listed ones come back as reals with .0, and the negative one past the range does so too.
    // A fraction prints as f'1/3, with a minus sign put in front of the whole.
    struct Case {
        const char* number;
        bool rational;
        const char* text;
    } cases[] = {
        {"5", false, "5"},
        {"3000000000", false, "3000000000.0"},
        {"-3000000000", false, "-3000000000.0"},
        {"2147483646", false, "2147483646"},
        {"2147483647", false, "2147483647.0"},
        {"1/3", true, "f'1/3"},
        {"-1/3", true, "-f'1/3"},
    };
    for (const Case& c : cases) {
        zent_term t = zent_make_number(zenv, c.number);
        EXPECT_EQ(c.text, shown(ZentEnc_term_to_timed_expr(enc, t))) << c.number;
    }
    OptsHandler_set_bool_option_value(opts, "zent_dump_frac_as_float", true);
    // A fresh encoder: decodings are remembered per encoder.
    ZentEnc_ptr floats = encoder();
    // With the option on, 1/3 prints with ten decimals and no longer as the exact fraction f'1/3.
    EXPECT_EQ("0.3333333333",
              shown(ZentEnc_term_to_timed_expr(
                  floats, zent_make_number(ZentEnc_get_environment(floats), "1/3"))));
}

// A disjunction of many cubes, as an enumeration or an elimination answers, decodes without
// deep recursion into the expression built connective by connective, and each partial chain is
// remembered.
TEST_F(ZentEnc, DecodesLongChainsOfConnectives) {
    state_var("x", integer());
    state_var("y", integer());
    ZentEnc_ptr enc = encoder();
    zent_env zenv = ZentEnc_get_environment(enc);
    zent_term x0 = ZentEnc_term_from_timed_var(enc, qname("x"), 0);
    zent_term y1 = ZentEnc_term_from_timed_var(enc, qname("y"), 1);
    // Each round wraps the chain in one more disjunction, so the term ends up nested this many
    // levels deep.
    const int length = 25000;
    zent_term chain = zent_make_false(zenv);
    zent_term middle = chain;
    // The expected expressions grow in step with the term and through the expression manager's own
    // constructors, so whatever those simplify, such as the leading false, is simplified here as
    // well.
    node_ptr expected = ExprMgr_false(exprs);
    node_ptr expected_untimed = ExprMgr_false(exprs);
    node_ptr expected_middle = expected;
    for (int i = 0; i < length; ++i) {
        std::string number = std::to_string(i);
        zent_term a = zent_make_equal(zenv, x0, zent_make_number(zenv, number.c_str()));
        zent_term b = zent_make_equal(zenv, y1, zent_make_number(zenv, number.c_str()));
        // For i = 0 the cube says that x at time 0 equals 0 and y at time 1 does not. The untimed
        // form of the same cube uses x and next(y).
        zent_term cube = zent_make_and(zenv, a, zent_make_not(zenv, b));
        chain = zent_make_or(zenv, chain, cube);
        node_ptr a_expr = ZentEnc_term_to_timed_expr(enc, a);
        node_ptr b_expr = ZentEnc_term_to_timed_expr(enc, b);
        expected = ExprMgr_or(exprs, expected,
                              ExprMgr_and(exprs, a_expr, ExprMgr_not(exprs, b_expr)));
        expected_untimed = ExprMgr_or(
            exprs, expected_untimed,
            ExprMgr_and(exprs, ZentEnc_term_to_untimed_expr_optimized(enc, a),
                        ExprMgr_not(exprs, ZentEnc_term_to_untimed_expr_optimized(enc, b))));
        // Keeps the chain as it stands after the cube for 12500, together with its expected
        // expression, to be decoded on its own later.
        if (i == length / 2) {
            middle = chain;
            expected_middle = expected;
        }
    }
    EXPECT_EQ(expected, ZentEnc_term_to_timed_expr(enc, chain));
    // This chain is a part of the one decoded just before, so its answer has to be the expression
    // of that part and not of the whole.
    EXPECT_EQ(expected_middle, ZentEnc_term_to_timed_expr(enc, middle));
    EXPECT_EQ(expected_untimed, ZentEnc_term_to_untimed_expr_optimized(enc, chain));
}

// A bit-vector term carries bits but no sign. The public decoder reads 255 on 8 bits as unsigned,
// while the inner one can be asked for the signed reading of the same bits, which is 255 - 256 =
// -1.
TEST_F(ZentEnc, DecodesWordConstantsWithTheirSign) {
    state_var("s", word(8, true));
    ZentEnc_ptr enc = encoder();
    zent_env zenv = ZentEnc_get_environment(enc);
    zent_term c255 = zent_make_bv_number(zenv, "255", 8, 10);
    node_ptr u = ZentEnc_term_to_timed_expr(enc, c255);
    EXPECT_EQ(NUMBER_UNSIGNED_WORD, node_get_type(u));
    EXPECT_EQ(255u, WordNumber_get_unsigned_value((WordNumber_ptr)car(u)));
    node_ptr signed_value = zent_enc_term_to_expr_recur(enc, c255, true, st, false);
    EXPECT_EQ(NUMBER_SIGNED_WORD, node_get_type(signed_value));
    EXPECT_EQ(-1, (int)WordNumber_get_signed_value((WordNumber_ptr)car(signed_value)));
}

// Uses bounds past the range of a 32-bit int, written as reals, to show that neither translation
// nor decoding cuts them down.
TEST_F(ZentEnc, WideIntegersKeepTheirValue) {
    state_var("x", integer());
    ZentEnc_ptr enc = encoder();
    // The refutation needs no integer model.
    EXPECT_EQ(0, solve_under(enc, parse("x <= 3000000000.0 & x >= 3000000001.0")));
    // The satisfiable side: x is 3000000000 in the model.
    ZentEnc_push_backtrack_point(enc);
    // The lower bound 2999999999.5 rules out 2999999999, so 3000000000 is the only integer left
    // and the model's value is fixed.
    ZentEnc_assert_expr(enc, parse("x <= 3000000000.0 & x >= 2999999999.5"));
    ASSERT_EQ(1, ZentEnc_solve(enc));
    // The value comes from the model of the last solve, so it is read before the pop withdraws the
    // assertion.
    zent_term value = ZentEnc_expr_get_value(enc, parse("x"));
    EXPECT_EQ("3000000000", term_text(value));
    EXPECT_EQ("3000000000.0", shown(ZentEnc_term_to_timed_expr(enc, value)));
    ZentEnc_pop_backtrack_point(enc);
    zent_term big = zent_make_number(ZentEnc_get_environment(enc), "3000000000");
    node_ptr decoded = ZentEnc_term_to_timed_expr(enc, big);
    EXPECT_EQ(NUMBER_REAL, node_get_type(decoded));
    // The integer is decoded as a real node but translates back to the same solver term, so the
    // change of node type loses nothing.
    EXPECT_EQ(big.repr, ZentEnc_expr_to_term(enc, decoded).repr);
}

// A requested trace name serves one encoder: creating it writes the file and clears the name, and
// the encoder after it writes no trace.
TEST_F(ZentEnc, TraceOnlyOnRequest) {
    state_var("b", boolean());
    struct stat before {};
    // The default trace file may already be there from another run. The test therefore compares
    // its presence and its time of change before and after, and does not demand that it is absent.
    bool existed = stat("/tmp/zentrov.smt2", &before) == 0;
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char dir_template[] = "/tmp/zentenc_trace_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir_template));
    std::string requested = std::string(dir_template) + "/requested.smt2";
    zent_set_tracing_filename(requested.c_str());
    ZentEnc_ptr traced = encoder();
    EXPECT_EQ(nullptr, zent_get_tracing_filename());
    struct stat st_requested {};
    EXPECT_EQ(0, stat(requested.c_str(), &st_requested));
    destroy(traced);
    encoder();
    struct stat after {};
    bool exists = stat("/tmp/zentrov.smt2", &after) == 0;
    EXPECT_EQ(existed, exists);
    if (existed && exists) {
        EXPECT_EQ(before.st_mtime, after.st_mtime);
    }
    unlink(requested.c_str());
    rmdir(dir_template);
}

// Goes through the life of the encoder kept in the environment: absent after quit, present with
// the model layer already committed after init, and absent again.
TEST_F(ZentEnc, GlobalEncoder) {
    state_var("b", boolean());
    commit();
    // The BDD encoder is put into the environment for the time of the test only. The value it
    // replaces is kept, and at the end it is put back, or the key is removed if there was none.
    void* saved = BrannocEnv_set_or_replace_value(env, ENV_BDD_ENCODER, bdd_enc);
    Zent_quit_encodings(env);
    EXPECT_EQ(nullptr, Zent_get_zent_encoding(env));
    Zent_init_zent_encoding(env);
    ZentEnc_ptr global = Zent_get_zent_encoding(env);
    ASSERT_NE(nullptr, global);
    EXPECT_TRUE(BaseEnc_layer_occurs(BASE_ENC(global), "model"));
    Zent_quit_encodings(env);
    EXPECT_EQ(nullptr, Zent_get_zent_encoding(env));
    if (saved != nullptr) {
        BrannocEnv_set_or_replace_value(env, ENV_BDD_ENCODER, saved);
    } else {
        BrannocEnv_remove_value(env, ENV_BDD_ENCODER);
    }
}

} // namespace
