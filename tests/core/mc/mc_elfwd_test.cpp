// The names of the justice-emptiness algorithms and the options that forward Emerson-Lei needs.

#include "core/mc/mc_elfwd.h"
#include "core/mc/mc_names.h"
#include "tests/core/compile/compile_env.h"

#include <string>

namespace {

// Handles the four options as one value, so a test can set up a whole starting state and later
// compare the whole state with it.
class McElfwdTest : public CompileEnv {
public:
    // Values are given in field order, so {false, false, true, true} means both searches off,
    // reachable states and counterexamples on.
    struct Options {
        bool forward_search, tableau_forward_search, use_reachable, counter_examples;
        bool operator==(const Options& o) const {
            return forward_search == o.forward_search &&
                   tableau_forward_search == o.tableau_forward_search &&
                   use_reachable == o.use_reachable && counter_examples == o.counter_examples;
        }
    };
    Options current() {
        return {opt_forward_search(opts), opt_ltl_tableau_forward_search(opts),
                opt_use_reachable_states(opts), opt_counter_examples(opts)};
    }
    // Each option is either set or unset, so nothing from an earlier call survives. The
    // conditional expressions are there only for the calls they make.
    void put(const Options& o) {
        o.forward_search ? set_forward_search(opts) : unset_forward_search(opts);
        o.tableau_forward_search ? set_ltl_tableau_forward_search(opts)
                                 : unset_ltl_tableau_forward_search(opts);
        o.use_reachable ? set_use_reachable_states(opts) : unset_use_reachable_states(opts);
        o.counter_examples ? set_counter_examples(opts) : unset_counter_examples(opts);
    }
};

// The tests compare the four texts exactly, newline included, and expect them joined in the order
// in which they are declared here.
const char* const forward_search_message =
    "Forward Emerson-Lei must be used with option forward_search enabled.\n";
const char* const tableau_message =
    "Forward Emerson-Lei must be used with option ltl_tableau_forward_search enabled.\n";
const char* const reachable_message =
    "Forward Emerson-Lei must be used with option use_reachable_states enabled.\n";
const char* const counter_examples_message =
    "Forward Emerson-Lei must be used with counterexamples disabled (feature not implemented "
    "yet).\n";

TEST_F(McElfwdTest, AlgorithmNames) {
    struct Row {
        const char* text;
        // -1 is the answer for a text that is no name: matching is exact, so other letter case, a
        // trailing blank and the empty string all give -1.
        int algorithm;
    } rows[] = {{"EL_bwd", 0}, {"EL_fwd", 1}, {"el_fwd", -1}, {"EL_fwd ", -1}, {"", -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.algorithm, Bdd_BddOregJusticeEmptinessBddAlgorithmType_from_string(row.text))
            << row.text;
    }
    EXPECT_STREQ("EL_bwd", Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(0));
    EXPECT_STREQ("EL_fwd", Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(1));
    // Numbers on either side of the valid 0 and 1 give a printable text, not a null pointer.
    EXPECT_STREQ("Unknown", Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(2));
    EXPECT_STREQ("Unknown", Bdd_BddOregJusticeEmptinessBddAlgorithmType_to_string(-1));
    test_support::CapturedFile file;
    Bdd_print_available_BddOregJusticeEmptinessBddAlgorithms(file.get());
    // A blank follows each name, so one stands before the newline as well.
    EXPECT_EQ("The available algorithms are: EL_bwd EL_fwd \n", file.text());
}

TEST_F(McElfwdTest, TheCheckNamesEverySelectedOptionOutOfPlace) {
    // Defaults: forward search off, tableau forward search off, reachable states on,
    // counterexamples on.
    put({false, false, true, true});
    // Mask 0 selects no option, so the check passes although three of the four are out of place.
    EXPECT_TRUE(Bdd_elfwd_check_options(env, 0, true));
    EXPECT_EQ("", take_errors());
    EXPECT_TRUE(Bdd_elfwd_check_options(env, BDD_ELFWD_OPT_USE_REACHABLE_STATES, true));
    // With false as the last argument the result is the same failure, but no message is written.
    EXPECT_FALSE(Bdd_elfwd_check_options(env, BDD_ELFWD_OPT_ALL, false));
    EXPECT_EQ("", take_errors());
    EXPECT_FALSE(Bdd_elfwd_check_options(env, BDD_ELFWD_OPT_ALL, true));
    // Reachable states are already on, so three messages come and not four. Reading the errors
    // also empties them, which the next comparison relies on.
    EXPECT_EQ(std::string(forward_search_message) + tableau_message + counter_examples_message,
              take_errors());
    // Now only reachable states are wrong. The full mask fails with that one message, and the same
    // settings pass once that bit is taken out of the mask.
    put({true, true, false, false});
    EXPECT_FALSE(Bdd_elfwd_check_options(env, BDD_ELFWD_OPT_ALL, true));
    EXPECT_EQ(reachable_message, take_errors());
    EXPECT_TRUE(Bdd_elfwd_check_options(
        env, BDD_ELFWD_OPT_ALL & ~BDD_ELFWD_OPT_USE_REACHABLE_STATES, true));
}

TEST_F(McElfwdTest, SaveSetAndRestore) {
    // All four values are the opposite of what forward Emerson-Lei needs, so each one must change
    // and each message can appear.
    Options earlier = {false, false, false, true};
    for (int verbosity : {0, 1}) {
        put(earlier);
        set_verbose_level(opts, verbosity);
        // Drops text left from before, so that the notes hold the output of the next call only.
        take_errors();
        BddElfwdSavedOptions_ptr saved =
            Bdd_elfwd_check_set_and_save_options(env, BDD_ELFWD_OPT_ALL);
        std::string notes = take_errors();
        // Verbosity 0 changes the options silently. At 1 the four messages come first and the line
        // about the temporary change closes them.
        EXPECT_EQ(verbosity == 0 ? std::string()
                                 : std::string(forward_search_message) + tableau_message +
                                       reachable_message + counter_examples_message +
                                       "Temporarily (un)setting options as required for forward "
                                       "Emerson-Lei.\n",
                  notes)
            << verbosity;
        EXPECT_TRUE((Options{true, true, true, false}) == current());
        EXPECT_TRUE(Bdd_elfwd_check_options(env, BDD_ELFWD_OPT_ALL, true));
        // The restore gets the same mask as the save.
        Bdd_elfwd_restore_options(env, BDD_ELFWD_OPT_ALL, saved);
        EXPECT_TRUE(earlier == current());
    }
    // The loop ends with verbosity 1, so it is put back before the silent part.
    set_verbose_level(opts, 0);
    // Only the selected options are touched.
    put(earlier);
    BddElfwdSavedOptions_ptr saved =
        Bdd_elfwd_check_set_and_save_options(env, BDD_ELFWD_OPT_COUNTER_EXAMPLES);
    // Only counterexamples go from on to off. The other three stay off although forward
    // Emerson-Lei would need them on.
    EXPECT_TRUE((Options{false, false, false, false}) == current());
    Bdd_elfwd_restore_options(env, BDD_ELFWD_OPT_COUNTER_EXAMPLES, saved);
    EXPECT_TRUE(earlier == current());
}

} // namespace
