// Loopback values and texts, the option checks with their messages, successor times, file-name
// templates, list matching, the fairness warning, constraints read from text and the uniqueness
// variables.

#include "core/bmc/bmc_utils.h"
#include "core/opt/opts_handler.h"
#include "tests/core/bmc/bmc_env.h"

#include <climits>

namespace {

// Adds nothing to BmcEnv. The handles used below (env, opts, errors, nodes, be_enc, bdd_enc) and
// helpers such as take_errors, expanded and load_bmc_model are inherited from it.
class BmcUtilsTest : public BmcEnv {};

// Conversion is strict and case-sensitive: "x", a leading blank or trailing characters give an
// error and the value 0. The last two numeric entries still return their number together with the
// error outcome, so a caller has to look at the outcome and not at the value.
TEST_F(BmcUtilsTest, LoopbackTexts) {
    struct Case {
        const char* text;
        int value;
        int outcome;
    } cases[] = {
        {"*", BMC_ALL_LOOPBACKS, BMC_OUTCOME_SUCCESS},
        {"X", BMC_NO_LOOPBACK, BMC_OUTCOME_SUCCESS},
        {"0", 0, BMC_OUTCOME_SUCCESS},
        {"12", 12, BMC_OUTCOME_SUCCESS},
        {"-1", -1, BMC_OUTCOME_SUCCESS},
        {"X1", 0, BMC_OUTCOME_ERROR},
        {"x", 0, BMC_OUTCOME_ERROR},
        {" *", 0, BMC_OUTCOME_ERROR},
        {"3a", 0, BMC_OUTCOME_ERROR},
        {"12 3", 0, BMC_OUTCOME_ERROR},
        {"", 0, BMC_OUTCOME_ERROR},
        {"-2147483646", INT_MIN + 2, BMC_OUTCOME_ERROR},
        {"-2147483645", INT_MIN + 3, BMC_OUTCOME_ERROR},
        {nullptr, 0, BMC_OUTCOME_ERROR},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the converter writes the outcome itself on both paths.
        int outcome = -1;
        // A null text is one of the cases and cannot be streamed as a C string into a failure
        // message, hence the replacement.
        const char* shown_text = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(c.value, Bmc_Utils_ConvertLoopFromString(c.text, &outcome)) << shown_text;
        EXPECT_EQ(c.outcome, outcome) << shown_text;
    }
    // The outcome pointer is optional; a null one is accepted and the value still comes back.
    EXPECT_EQ(7, Bmc_Utils_ConvertLoopFromString("7", nullptr));
    struct Text {
        int value;
        const char* text;
    } texts[] = {
        {BMC_ALL_LOOPBACKS, "*"}, {BMC_NO_LOOPBACK, "X"}, {0, "0"}, {-1, "-1"}, {123, "123"},
        {INT_MIN, "-2147483648"}};
    // INT_MIN gives the longest text here, "-2147483648": 11 characters and the terminator, so
    // BMC_LOOP_TEXT_SIZE must stay at 12 or more.
    for (const Text& t : texts) {
        char buffer[BMC_LOOP_TEXT_SIZE];
        Bmc_Utils_ConvertLoopFromInteger(t.value, buffer, sizeof(buffer));
        EXPECT_STREQ(t.text, buffer);
    }
    // A relative loopback such as -1 still counts as a single one; the two reserved values do not.
    EXPECT_TRUE(Bmc_Utils_IsSingleLoopback(-1));
    EXPECT_FALSE(Bmc_Utils_IsSingleLoopback(Bmc_Utils_GetNoLoopback()));
    EXPECT_FALSE(Bmc_Utils_IsSingleLoopback(Bmc_Utils_GetAllLoopbacks()));
    EXPECT_STREQ("*", Bmc_Utils_GetAllLoopbacksString());
    // The error manager's report writes the loopback through the package's entry point.
    take_errors();
    // With length 3 the reserved value has to appear as X in the message, not as the integer that
    // encodes it.
    ErrorMgr_error_bmc_invalid_k_l(errors, 3, BMC_NO_LOOPBACK);
    EXPECT_EQ("Error: length=3 and loopback=X are not compatible.\n", take_errors());
}

// Covers the arithmetic on lengths and loopbacks: which pairs fit together, how a relative
// loopback becomes absolute, and which time follows a given one on a path with or without a loop.
TEST_F(BmcUtilsTest, BoundsLoopbacksAndSuccessorTimes) {
    // A pair fits when the loopback is reserved or lies in 0..k-1, so (10, 9) fits and (10, 10)
    // does not. Length 0 leaves no room for a single loopback, which is why (0, 0) is refused. A
    // negative loopback such as (3, -1) is refused too: it must be made absolute first.
    struct Check {
        int k;
        int l;
        int outcome;
    } checks[] = {{10, 9, 5},
                  {10, 10, 0},
                  {10, 0, 5},
                  {0, BMC_NO_LOOPBACK, 5},
                  {0, BMC_ALL_LOOPBACKS, 5},
                  {-1, BMC_NO_LOOPBACK, 0},
                  {3, -1, 0},
                  {0, 0, 0}};
    for (const Check& c : checks) {
        EXPECT_EQ(c.outcome, Bmc_Utils_Check_k_l(c.k, c.l)) << c.k << " " << c.l;
    }
    // A negative loopback is added to the length: -1 + 10 = 9. There is no clamping, so -11 + 10
    // stays at -1 and the range check has to catch it. Non-negative and reserved values pass
    // through unchanged.
    EXPECT_EQ(9, Bmc_Utils_RelLoop2AbsLoop(-1, 10));
    EXPECT_EQ(-1, Bmc_Utils_RelLoop2AbsLoop(-11, 10));
    EXPECT_EQ(4, Bmc_Utils_RelLoop2AbsLoop(4, 10));
    EXPECT_EQ(BMC_NO_LOOPBACK, Bmc_Utils_RelLoop2AbsLoop(BMC_NO_LOOPBACK, 10));
    EXPECT_EQ(BMC_ALL_LOOPBACKS, Bmc_Utils_RelLoop2AbsLoop(BMC_ALL_LOOPBACKS, 10));
    // On a loop, time k is the same state as time l, so with k = 5 and l = 2 the successor of 4 is
    // 2 and not 5. Without a loop 4 is followed by 5, and 5 itself has no successor, which is
    // reported as BMC_NO_LOOPBACK.
    struct Succ {
        int time;
        int k;
        int l;
        int next;
    } succ[] = {{4, 5, 2, 2},
                {3, 5, 2, 4},
                {5, 5, BMC_NO_LOOPBACK, BMC_NO_LOOPBACK},
                {4, 5, BMC_NO_LOOPBACK, 5},
                {0, 1, 0, 0},
                {0, 0, BMC_NO_LOOPBACK, BMC_NO_LOOPBACK}};
    for (const Succ& s : succ) {
        EXPECT_EQ(s.next, Bmc_Utils_GetSuccTime(s.time, s.k, s.l))
            << s.time << " " << s.k << " " << s.l;
    }
}

// The order of the steps matters here: the loopback check reads the current length and the length
// check reads the current loopback, so each table depends on the values left by the lines before
// it.
TEST_F(BmcUtilsTest, OptionsAndTheirChecks) {
    // Defaults.
    EXPECT_FALSE(opt_bmc_mode(opts));
    EXPECT_STREQ("@f_k@k_l@l_n@n", get_bmc_dimacs_filename(opts));
    EXPECT_STREQ("@f_invar_n@n", get_bmc_invar_dimacs_filename(opts));
    EXPECT_EQ(10, get_bmc_pb_length(opts));
    EXPECT_STREQ("*", get_bmc_pb_loop(opts));
    EXPECT_STREQ("classic", get_bmc_invar_alg(opts));
    EXPECT_STREQ("dual", get_bmc_inc_invar_alg(opts));
    EXPECT_TRUE(opt_bmc_optimized_tableau(opts));
    EXPECT_FALSE(opt_bmc_force_pltl_tableau(opts));
    EXPECT_TRUE(opt_bmc_sbmc_il_opt(opts));
    EXPECT_TRUE(opt_bmc_sbmc_gf_fg_opt(opts));
    EXPECT_TRUE(opt_bmc_sbmc_cache(opts));
    EXPECT_FALSE(OptsHandler_is_option_public(opts, "bmc_mode"));
    EXPECT_TRUE(OptsHandler_is_option_public(opts, "bmc_loopback"));
    EXPECT_FALSE(OptsHandler_is_option_public(opts, "bmc_sbmc_cache_opt"));
    EXPECT_TRUE(OptsHandler_get_bool_option_value(opts, "__bmc_opt_initialized__"));
    // A second registration changes nothing.
    ASSERT_TRUE(set_bmc_pb_loop(opts, "3"));
    Bmc_init_opt(env);
    EXPECT_STREQ("3", get_bmc_pb_loop(opts));
    ASSERT_TRUE(set_bmc_pb_loop(opts, "*"));

    const std::string bad_loop = "Invalid value for the bmc_loopback variable.\n";
    // The length is still the default 10. So "-1" stands for 9 and is accepted, "10" is not below
    // the length, and "-11" gives -1, which is out of range.
    struct LoopCase {
        const char* text;
        bool accepted;
    } loops[] = {
        {"-1", true},           {"9", true},           {"X", true},  {"*", true},   {"10", false},
        {"-11", false},         {"X1", false},         {"x", false}, {" *", false}, {"4.5", false},
        {"-2147483646", false}, {"-2147483645", false}};
    take_errors();
    for (const LoopCase& c : loops) {
        EXPECT_EQ(c.accepted, set_bmc_pb_loop(opts, c.text)) << c.text;
        EXPECT_EQ(c.accepted ? "" : bad_loop, take_errors()) << c.text;
    }
    // "*" was the last accepted text and refused ones followed it, so this shows that a refused
    // value does not overwrite the stored one.
    EXPECT_STREQ("*", get_bmc_pb_loop(opts));

    ASSERT_TRUE(set_bmc_pb_loop(opts, "5"));
    // Only a length that is one blames the loopback.
    const std::string incompatible =
        "Given value is not compatible with current loopback value set to 5.\n";
    const std::string bad_length =
        "Invalid value for the bmc_length variable: a non-negative integer is expected.\n";
    // With loopback 5 the length must be greater than 5, so "5" fails and "6" passes. 4294967302
    // is 2^32 + 6: cut to 32 bits it would become an acceptable 6, so the parser has to notice the
    // overflow.
    struct LengthCase {
        const char* text;
        // For the accepted entry this reference binds to a temporary string. Brace initialization
        // of the local aggregate extends the life of that temporary to the life of the array,
        // which the loop below depends on.
        const std::string& error; // empty when accepted
    } lengths[] = {{"3", incompatible}, {"5", incompatible},       {"6", ""},
                   {"5x", bad_length},  {"-1", bad_length},        {"abc", bad_length},
                   {"", bad_length},    {"4294967302", bad_length}};
    for (const LengthCase& c : lengths) {
        EXPECT_EQ(c.error.empty(), OptsHandler_set_option_value(opts, "bmc_length", c.text))
            << c.text;
        EXPECT_EQ(c.error, take_errors()) << c.text;
    }
    // The length stays at 6 although five refused texts came after it.
    EXPECT_EQ(6, get_bmc_pb_length(opts));
    // With "*" no loopback can conflict with the length, so the remaining limit is the sign: -1 is
    // refused and 0 is allowed.
    ASSERT_TRUE(set_bmc_pb_loop(opts, "*"));
    EXPECT_FALSE(OptsHandler_set_option_value(opts, "bmc_length", "-1"));
    EXPECT_EQ(bad_length, take_errors());
    EXPECT_TRUE(OptsHandler_set_option_value(opts, "bmc_length", "0"));
    EXPECT_EQ("", take_errors());

    EXPECT_TRUE(set_bmc_invar_alg(opts, "een-sorensson"));
    EXPECT_STREQ("een-sorensson", get_bmc_invar_alg(opts));
    // Algorithm names are compared with case. A refusal prints the list of available names, and
    // the non-incremental and incremental options each have their own list, so "een-sorensson" is
    // valid for one and not for the other.
    EXPECT_FALSE(set_bmc_invar_alg(opts, "Classic"));
    EXPECT_EQ("The available INVAR solving (non-incremental) algorithms are:\n"
              "classic een-sorensson\n",
              take_errors());
    for (const char* name : {"zigzag", "falsification", "dual"}) {
        EXPECT_TRUE(set_bmc_inc_invar_alg(opts, name)) << name;
        EXPECT_STREQ(name, get_bmc_inc_invar_alg(opts));
    }
    EXPECT_FALSE(set_bmc_inc_invar_alg(opts, "een-sorensson"));
    EXPECT_EQ("The available INVAR solving (incremental) algorithms are:\ndual zigzag\n",
              take_errors());
    // An unknown name yields a marker pointer, which has to be compared for before the result is
    // read as text.
    EXPECT_EQ(OPTS_VALUE_ERROR_PTR, opt_get_bmc_invar_alg(opts, "other", nullptr));
}

// Replacement works on the symbols with their "@", repeats for each occurrence and leaves the
// plain "k" alone: "p@n_k@k@k" becomes "p", "undef", "_k", "5", "5".
TEST_F(BmcUtilsTest, FileNameTemplates) {
    SubstString table[2];
    table[0].symbol = "@k";
    // The type selects the member of the value union that is read, so type, value and format have
    // to be changed together.
    table[0].type = sv_integer;
    table[0].value.integer = 5;
    table[0].format = "%d";
    table[1].symbol = "@n";
    table[1].type = sv_pointer;
    table[1].value.pointer = "undef";
    table[1].format = "%s";
    char out[64];
    Bmc_Utils_ExpandMacrosInFilename("p@n_k@k@k", table, 2, out, sizeof(out));
    EXPECT_STREQ("pundef_k55", out);
}

TEST_F(BmcUtilsTest, MatchingMembersOfALists) {
    node_ptr list = nullptr;
    // Cons puts each element in front, so counting down yields 0, 1, ..., 5 and every number
    // equals its index. The expected indexes below can therefore be read as the numbers
    // themselves.
    for (int i = 5; i >= 0; --i) {
        list = NodeMgr_cons(nodes, num(i), list);
    }
    // Odd numbers match (the check answers false for them).
    BMC_PF_MATCH even = [](node_ptr n, int, void*) { return node_get_int(n) % 2 == 0; };
    std::vector<int> seen;
    // Both callbacks are plain function pointers, so the lambdas cannot capture; the vector
    // travels through the void argument instead.
    BMC_PF_MATCH_ANSWER record = [](node_ptr, int index, void* arg) {
        ((std::vector<int>*)arg)->push_back(index);
    };
    // The indexes are closed by -1, so the array needs one slot more than there can be matches:
    // seven for this list of six.
    int indexes[8];
    EXPECT_EQ(3, Bmc_WffListMatchProperty(env, list, even, nullptr, -1, indexes, record, &seen));
    EXPECT_EQ((std::vector<int>{1, 3, 5}), seen);
    EXPECT_EQ((std::vector<int>{1, 3, 5, -1}), std::vector<int>(indexes, indexes + 4));
    // A limit of -1 means no limit. With 2 the search stops after indexes 1 and 3 and writes the
    // terminator to slot 2; with 0 it writes the terminator alone.
    EXPECT_EQ(2, Bmc_WffListMatchProperty(env, list, even, nullptr, 2, indexes, nullptr, nullptr));
    EXPECT_EQ(-1, indexes[2]);
    EXPECT_EQ(0, Bmc_WffListMatchProperty(env, list, even, nullptr, 0, indexes, nullptr, nullptr));
    EXPECT_EQ(-1, indexes[0]);
    free_list(nodes, list);
}

TEST_F(BmcUtilsTest, OneTemporalFairnessMemberIsNamed) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model("MODULE main\nVAR x : boolean;\n"));
    node_ptr x = expanded("x");
    // The list is x, F x, !x, so the temporary offender sits at index 1 and has a valid formula on
    // either side; both must survive in their order.
    node_ptr members = NodeMgr_cons(
        nodes, x, NodeMgr_cons(nodes, find(F, x), NodeMgr_cons(nodes, find(NOT, x), nullptr)));
    set_verbose_level(opts, 1);
    node_ptr kept = nullptr;
    std::string log =
        logged([&] { kept = Bmc_CheckFairnessListForPropositionalFormulae(env, members); });
    set_verbose_level(opts, 0);
    EXPECT_EQ("Warning!\n  One offending fairness formula contains one or more temporal "
              "operators.\n  The offending formula has been found at index [1] into the fairness "
              "list.\n  (The first formula is located at index zero.)\n  The invalid formula will "
              "be ignored.\n",
              log);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(x, car(kept));
    EXPECT_EQ(find(NOT, x), car(cdr(kept)));
    EXPECT_EQ(nullptr, cdr(cdr(kept)));
    // The filtered list has cells of its own, so both it and the original list have to be freed.
    free_list(nodes, kept);
    free_list(nodes, members);
}

TEST_F(BmcUtilsTest, ConstraintsFromTextAndUniquenessVariables) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(
        "MODULE main\nVAR b : boolean; x : 0..3;\nIVAR i : boolean;\nFROZENVAR f : boolean;\n"));
    node_ptr parsed = nullptr;
    // Expressions are compared as pointers here and below. That works because the manager shares
    // equal expressions, so building the same conjunction by hand gives the same pointer.
    be_ptr simple = Bmc_Utils_simple_costraint_from_string(be_enc, bdd_enc, "b & f", &parsed);
    EXPECT_EQ(simple, Be_And(be_mgr(), BeEnc_name_to_untimed(be_enc, expanded("b")),
                             BeEnc_name_to_untimed(be_enc, expanded("f"))));
    EXPECT_NE(nullptr, parsed);
    // This form admits next() and input variables, and the out parameter for the parsed expression
    // may be null.
    be_ptr next = Bmc_Utils_next_costraint_from_string(be_enc, bdd_enc, "next(b) <-> i", nullptr);
    EXPECT_EQ(next, Be_Iff(be_mgr(), BeEnc_name_to_untimed(be_enc, find(NEXT, expanded("b"))),
                           BeEnc_name_to_untimed(be_enc, expanded("i"))));
    // A next() in a simple constraint, a non-boolean expression and a syntax error all end in the
    // same conversion failure.
    for (const char* text : {"next(b)", "x + 1", "b &"}) {
        parsed = expanded("b");
        std::string error = error_of(
            [&] { Bmc_Utils_simple_costraint_from_string(be_enc, bdd_enc, text, &parsed); });
        EXPECT_NE(std::string::npos,
                  error.find("Conversion from expression to BE (aka RBC) failed."))
            << text << ": " << error;
    }
    // b, then the bits of x; the frozen and input variables are left out.
    node_ptr vars = Bmc_Utils_get_vars_list_for_uniqueness_fsm(
        be_enc, SEXP_FSM(BrannocEnv_get_value(env, ENV_BOOL_FSM)));
    std::vector<be_ptr> got;
    for (node_ptr l = vars; l != nullptr; l = cdr(l)) {
        got.push_back((be_ptr)car(l));
    }
    // This frees the list cells; the expressions collected in the vector stay usable.
    free_list(nodes, vars);
    // One entry for b and two for x, because four values take two boolean bits.
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(BeEnc_name_to_untimed(be_enc, expanded("b")), got[0]);
    for (size_t j = 1; j < got.size(); ++j) {
        int index = BeEnc_var_to_index(be_enc, got[j]);
        EXPECT_TRUE(BeEnc_is_index_untimed_curr(be_enc, index));
    }
}

} // namespace
