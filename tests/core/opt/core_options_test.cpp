/*
 * Checks the core options from three sides: how they are registered, which values they refuse and
 * with what message, and what their triggers do to other options or to the managers. The triggers
 * reach other layers through process-wide tables of function pointers, which the fixture fills
 * with local functions before a test and empties afterwards. Those functions log their calls in
 * file-level vectors, which tests compare with the expected sequence. One table of defaults drives
 * both the check of single options and the check of the total count, so a newly registered option
 * needs a row there.
 */
#include "core/opt/opt.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opts_handler.h"
#include "quarl/mm.h"
#include "tests/support/runtime_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using test_support::RuntimeEnv;

// Stand-ins for the SAT layer and the decision-diagram layer, recording what the triggers ask.
const char* normalize_sat_solver(const char* name) {
    // The comparison ignores case but the answer has one fixed spelling, so "minisat" comes back
    // as "MiniSat". Null means the name is unknown, and the option then refuses it.
    return strcasecmp(name, "MiniSat") == 0 ? "MiniSat" : nullptr;
}

void print_sat_solvers(FILE* file) {
    // The blank before the line end is deliberate: the refusal of "zchaff" below compares the
    // whole message, including that blank.
    std::fprintf(file, "The available SAT solvers are: MiniSat \n");
}

// Kept at file level because the entry points are plain function pointers and cannot carry a
// fixture object with them. The fixture's constructor clears it, so a test sees only its own
// calls.
std::vector<std::string> dd_calls;

void record_autodyn_enable(DDMgr_ptr, int method) {
    // The method number is logged with the call, so a test can tell not only that reordering was
    // switched on but also with which method, for example "enable 10".
    dd_calls.push_back("enable " + std::to_string(method));
}

void record_autodyn_disable(DDMgr_ptr) {
    dd_calls.push_back("disable");
}

int order_type_of(const char* name) {
    // The position is the method number: "sift" is 4 and "window4" is 10. The empty entry at
    // position 1 holds a place, and removing it would shift the numbers after it.
    static const char* names[] = {"same",          "",
                                  "random",        "random_pivot",
                                  "sift",          "sift_converge",
                                  "symmetry_sift", "symmetry_sift_converge",
                                  "window2",       "window3",
                                  "window4"};
    for (int i = 0; i < (int)(sizeof(names) / sizeof(names[0])); ++i) {
        if (std::string(names[i]) == name) {
            return i;
        }
    }
    // A name that is not in the table, such as "nonsense", gives -1, and the option keeps its old
    // value.
    return -1;
}

const char* order_type_name(int method) {
    // Two names are enough for these tests: 10 is the method they choose and "sift" is the
    // default. Another method would need its name added here before a test could read it back as
    // text.
    return method == 10 ? "window4" : "sift";
}

const char* vars_order_name(int order) {
    // The order number is used directly as an index, so valid numbers are 0 to 5. The default
    // "inputs_before_bi" is number 3.
    static const char* names[] = {"inputs_before",    "inputs_after",    "topological",
                                  "inputs_before_bi", "inputs_after_bi", "topological_bi"};
    return names[order];
}

std::vector<int> plugins_asked;

bool set_default_plugin(TraceMgr_ptr, int plugin) {
    // The request is logged before it is judged, so refused plugins appear in the list too.
    // Numbers below 3 are accepted.
    plugins_asked.push_back(plugin);
    return plugin < 3;
}

// Gives a test its own runtime environment, so an option changed in one test is back at its
// default in the next.
class CoreOptionsTest : public ::testing::Test {
protected:
    // opts_ is taken from runtime_, so runtime_ must stay declared before it: members are
    // initialised in declaration order. The entry points are filled in the body, after the
    // environment has been built, and what happens during its construction therefore does not
    // reach the functions above.
    CoreOptionsTest() : opts_(runtime_.opts()) {
        // These are references into the global tables, so the assignments take effect for the
        // whole process and not only for this object.
        SatBmcEntryPoints& sat = EntryPoints_sat_bmc();
        sat.Sat_NormalizeSatSolverName = &normalize_sat_solver;
        sat.Sat_PrintAvailableSolvers = &print_sat_solvers;
        DdEncEntryPoints& dd = EntryPoints_dd_enc();
        dd.dd_autodyn_enable = &record_autodyn_enable;
        dd.dd_autodyn_disable = &record_autodyn_disable;
        dd.StringConvertToDynOrderType = &order_type_of;
        dd.DynOrderTypeConvertToString = &order_type_name;
        dd.Enc_vars_ord_to_string = &vars_order_name;
        EntryPoints_prop_trace().TracePkg_set_default_trace_plugin = &set_default_plugin;
        dd_calls.clear();
        plugins_asked.clear();
    }
    // The tables outlive the fixture and would otherwise keep pointing at these functions in later
    // tests. This body runs before runtime_ is destroyed, so the environment is torn down with the
    // tables already empty.
    ~CoreOptionsTest() override {
        EntryPoints_sat_bmc() = SatBmcEntryPoints{};
        EntryPoints_dd_enc() = DdEncEntryPoints{};
        EntryPoints_prop_trace() = PropTraceEntryPoints{};
    }

    RuntimeEnv runtime_;
    // Borrowed from runtime_ and valid only as long as it lives. The fixture does not free it.
    OptsHandler_ptr opts_;
};

// The default is kept as text whatever the option's type, because it is compared with the printed
// form: booleans read "0" or "1", and enumerations read their value's name. A null default and an
// empty string are different cases, as with pp_cpp_path and pp_list.
struct DefaultCase {
    const char* name;
    Option_Type type;
    const char* value; // null for an unset value
    bool is_public;
};

// The whole core table in registration order.
const DefaultCase core_defaults[] = {
    {"open_path", GENERIC_OPTION, ".:/opt/brannoc/share", true},
    {"program_name", GENERIC_OPTION, "Brannoc", false},
    {"program_path", GENERIC_OPTION, nullptr, false},
    {"input_file", GENERIC_OPTION, nullptr, true},
    {"pp_cpp_path", GENERIC_OPTION, nullptr, true},
    {"pp_m4_path", GENERIC_OPTION, nullptr, true},
    {"script_file", GENERIC_OPTION, nullptr, false},
    {"quiet_mode", BOOL_OPTION, "0", false},
    {"input_order_file", GENERIC_OPTION, nullptr, true},
    {"output_order_file", GENERIC_OPTION, "temp.ord", true},
    {"trans_order_file", GENERIC_OPTION, nullptr, true},
    {"output_flatten_model_file", GENERIC_OPTION, nullptr, true},
    {"output_boolean_model_file", GENERIC_OPTION, nullptr, true},
    {"output_word_format", INTEGER_OPTION, "10", true},
    {"backward_compatibility", BOOL_OPTION, "0", true},
    {"type_checking_warning_on", BOOL_OPTION, "1", true},
    {"verbose_level", INTEGER_OPTION, "0", true},
    {"default_trace_plugin", INTEGER_OPTION, "0", true},
    {"run_cpp", GENERIC_OPTION, "", false},
    {"pp_list", GENERIC_OPTION, "", true},
    {"shown_states", INTEGER_OPTION, "25", true},
    {"check_fsm", BOOL_OPTION, "0", true},
    {"ignore_spec", BOOL_OPTION, "0", false},
    {"ignore_compute", BOOL_OPTION, "0", false},
    {"ignore_ltlspec", BOOL_OPTION, "0", false},
    {"ignore_pslspec", BOOL_OPTION, "0", false},
    {"ignore_invar", BOOL_OPTION, "0", false},
    {"forward_search", BOOL_OPTION, "1", true},
    {"ltl_tableau_forward_search", BOOL_OPTION, "0", true},
    {"use_reachable_states", BOOL_OPTION, "1", false},
    {"print_reachable", BOOL_OPTION, "0", false},
    {"enable_reorder", BOOL_OPTION, "0", false},
    {"reorder_method", ENUM_OPTION, "sift", true},
    {"dynamic_reorder", BOOL_OPTION, "0", true},
    {"enable_sexp2bdd_caching", BOOL_OPTION, "1", true},
    {"batch", BOOL_OPTION, "1", false},
    {"partition_method", ENUM_OPTION, "Threshold", true},
    {"conj_part_threshold", INTEGER_OPTION, "1000", true},
    {"image_cluster_size", INTEGER_OPTION, "1000", true},
    {"iwls95preorder", BOOL_OPTION, "0", true},
    {"affinity", BOOL_OPTION, "1", true},
    {"append_clusters", BOOL_OPTION, "1", false},
    {"ignore_init_file", BOOL_OPTION, "0", true},
    {"ag_only_search", BOOL_OPTION, "0", true},
    {"cone_of_influence", BOOL_OPTION, "0", true},
    {"list_properties", BOOL_OPTION, "0", false},
    {"prop_print_method", ENUM_OPTION, "formula", true},
    {"prop_no", INTEGER_OPTION, "-1", false},
    {"use_fair_states", BOOL_OPTION, "1", false},
    {"counter_examples", BOOL_OPTION, "1", true},
    {"traces_hiding_prefix", GENERIC_OPTION, "__", true},
    {"bdd_encode_word_bits", BOOL_OPTION, "1", false},
    {"traces_regexp", GENERIC_OPTION, nullptr, true},
    {"on_failure_script_quits", BOOL_OPTION, "0", true},
    {"write_order_dumps_bits", BOOL_OPTION, "1", true},
    {"use_ansi_c_div_op", BOOL_OPTION, "1", false},
    {"vars_order_type", ENUM_OPTION, "inputs_before_bi", true},
    {"bdd_static_order_heuristics", ENUM_OPTION, "basic", true},
    {"sexp_inlining", BOOL_OPTION, "0", true},
    {"rbc_rbc2cnf_algorithm", ENUM_OPTION, "sheridan", true},
    {"rbc_inlining", BOOL_OPTION, "1", true},
    {"rbc_inlining_lazy", BOOL_OPTION, "0", false},
    {"sat_solver", GENERIC_OPTION, "MiniSat", true},
    {"traces_show_defines", BOOL_OPTION, "1", true},
    {"traces_show_defines_with_next", BOOL_OPTION, "1", true},
    {"check_invar_strategy", ENUM_OPTION, "forward", true},
    {"check_invar_forward_backward_heuristic", ENUM_OPTION, "zigzag", true},
    {"check_invar_bddbmc_heuristic", ENUM_OPTION, "steps", true},
    {"check_invar_bddbmc_threshold", INTEGER_OPTION, "10", true},
    {"daggifier_enabled", BOOL_OPTION, "1", true},
    {"daggifier_counter_threshold", INTEGER_OPTION, "3", true},
    {"daggifier_depth_threshold", INTEGER_OPTION, "2", true},
    {"daggifier_statistics", BOOL_OPTION, "0", true},
    {"oreg_justice_emptiness_bdd_algorithm", ENUM_OPTION, "EL_bwd", true},
    {"use_coi_size_sorting", BOOL_OPTION, "1", true},
    {"disable_syntactic_checks", BOOL_OPTION, "0", true},
    {"keep_single_value_vars", BOOL_OPTION, "0", true},
    {"default_simulation_steps", INTEGER_OPTION, "10", true},
    {"ltl2smv_single_justice", BOOL_OPTION, "0", true},
    {"boolean_conversion_uses_predicate_normalization", BOOL_OPTION, "0", true},
};

// Joins the fixture with a table row. Rows run as separate tests with their own environment, so a
// failure names one option and does not hide the others.
class CoreOptionDefaults : public CoreOptionsTest,
                           public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(CoreOptionDefaults, IsRegisteredWithItsKindDefaultAndVisibility) {
    const DefaultCase& c = GetParam();
    // ASSERT ends the test here, since the questions that follow make no sense for an option that
    // is not registered.
    ASSERT_TRUE(OptsHandler_is_option_registered(opts_, c.name));
    // The row's type selects one predicate to ask. BOOL_OPTION is the last branch, so a new option
    // type would be tested as a boolean until it gets a branch of its own.
    EXPECT_TRUE(c.type == GENERIC_OPTION   ? OptsHandler_is_generic_option(opts_, c.name)
                : c.type == INTEGER_OPTION ? OptsHandler_is_int_option(opts_, c.name)
                : c.type == ENUM_OPTION    ? OptsHandler_is_enum_option(opts_, c.name)
                                           : OptsHandler_is_bool_option(opts_, c.name));
    EXPECT_EQ(OptsHandler_is_option_public(opts_, c.name), c.is_public);
    // Both strings are allocated for the caller, so they are released with MMfree below. Nothing
    // has been set yet, which is why the current value and the default must be the same text.
    char* value = OptsHandler_get_string_representation_option_value(opts_, c.name);
    char* def = OptsHandler_get_string_representation_option_default_value(opts_, c.name);
    // An unset value is printed as the word "NULL", so a null in the row is translated before
    // comparing.
    EXPECT_STREQ(value, c.value != nullptr ? c.value : "NULL");
    EXPECT_STREQ(def, c.value != nullptr ? c.value : "NULL");
    MMfree(value);
    MMfree(def);
}

INSTANTIATE_TEST_SUITE_P(CoreTable, CoreOptionDefaults, ::testing::ValuesIn(core_defaults),
                         [](const ::testing::TestParamInfo<DefaultCase>& info) {
                             // The option name becomes part of the test name. Test names must be
                             // unique within the suite, so listing an option twice is caught when
                             // the tests are registered.
                             return std::string(info.param.name);
                         });

// The tests by row show that the listed options exist, and the equal count shows that there are no
// further ones. Both are needed to pin down the whole table.
TEST_F(CoreOptionsTest, TheTableHasNoOtherOption) {
    int count = 0;
    // The position of the walk is kept by the handler, as no iterator is passed around. The loop
    // therefore has to stand between the init and deinit calls.
    Opts_Gen_init(opts_);
    char* name;
    char* value;
    while (Opts_Gen_next(opts_, &name, &value)) {
        ++count;
    }
    Opts_Gen_deinit(opts_);
    EXPECT_EQ(count, (int)(sizeof(core_defaults) / sizeof(core_defaults[0])));
}

// One attempt to set an option from text. An empty message is a demand too: the error stream must
// then stay silent. After a refusal, the stored text is the default, because the row starts from a
// new environment.
struct SetCase {
    const char* option;
    const char* value;
    bool accepted;
    const char* message; // on the error stream
    const char* stored;  // the text afterwards
};

class CoreOptionChecks : public CoreOptionsTest, public ::testing::WithParamInterface<SetCase> {};

// Three results are checked for one call: the answer, the message and the text stored afterwards.
// The last one shows that a refused value leaves the old one in place.
TEST_P(CoreOptionChecks, RefuseBadValuesWithTheirMessages) {
    const SetCase& c = GetParam();
    EXPECT_EQ(OptsHandler_set_option_value(opts_, c.option, c.value), c.accepted);
    EXPECT_EQ(runtime_.take_error(), c.message);
    char* stored = OptsHandler_get_string_representation_option_value(opts_, c.option);
    EXPECT_STREQ(stored, c.stored);
    MMfree(stored);
}

// The numeric rows sit on the edges: shown_states takes 1 and 65535 but refuses 0 and 65536.
// 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, so it has to be refused and not
// wrapped. A message does not always mean refusal: a preprocessor path to a file that does not
// exist is reported but still stored. The solver name is stored as typed, "minisat", without
// normalising.
INSTANTIATE_TEST_SUITE_P(
    Values, CoreOptionChecks,
    ::testing::Values(
        SetCase{"output_word_format", "7", false, "Valid values are 2, 8, 10 and 16.\n", "10"},
        SetCase{"output_word_format", "16", true, "", "16"},
        SetCase{"output_word_format", "2", true, "", "2"},
        SetCase{"output_word_format", "ten", false, "", "10"},
        SetCase{"output_word_format", "", false, "", "10"},
        SetCase{"shown_states", "0", false, "Number must be 1 <= n <= 65535\n", "25"},
        SetCase{"shown_states", "65536", false, "Number must be 1 <= n <= 65535\n", "25"},
        SetCase{"shown_states", "65535", true, "", "65535"},
        SetCase{"shown_states", "1", true, "", "1"},
        SetCase{"shown_states", "many", false, "", "25"},
        SetCase{"verbose_level", "4294967297", false, "", "0"},
        SetCase{"run_cpp", "1", false,
                "Error: the \"run_cpp\" option is no longer supported - use \"pp_list cpp\" "
                "instead.\n",
                ""},
        SetCase{"rbc_inlining_lazy", "1", false,
                "Warning: setting of variable rbc_inlining_lazyis not currently allowed\n", "0"},
        SetCase{"traces_regexp", "[ab", false,
                "Error: could not parse '[ab' (Unmatched [, [^, [:, [., or [=)\n", "NULL"},
        SetCase{"traces_regexp", "a.*b\\(c\\)", true, "", "a.*b\\(c\\)"},
        SetCase{"sat_solver", "zchaff", false, "The available SAT solvers are: MiniSat \n",
                "MiniSat"},
        SetCase{"sat_solver", "minisat", true, "", "minisat"},
        SetCase{"pp_list", "nosuchpp", false,
                "Some of the specified preprocessors does not exist\n", ""},
        SetCase{"pp_cpp_path", "/nonexistent-dir/mycpp", true,
                "Preprocessor file /nonexistent-dir/mycpp does not exist.\n",
                "/nonexistent-dir/mycpp"},
        SetCase{"pp_m4_path", "/bin/sh", true, "", "/bin/sh"},
        SetCase{"default_trace_plugin", "1", true, "", "1"},
        SetCase{"reorder_method", "window4", true, "", "window4"},
        SetCase{"reorder_method", "nonsense", false, "", "sift"},
        SetCase{"reorder_method", "linear", false,
                "The reordering method \"linear\" changes the variables' basis and cannot be "
                "used here.\n",
                "sift"},
        SetCase{"reorder_method", "linear_converge", false,
                "The reordering method \"linear_converge\" changes the variables' basis and "
                "cannot be used here.\n",
                "sift"},
        SetCase{"partition_method", "Iwls95CP", true, "", "Iwls95CP"},
        SetCase{"forward_search", "yes", false, "", "1"}));

TEST_F(CoreOptionsTest, SatSolverReadsAsTheNormalisedName) {
    // The option keeps the text as given, and the getter normalises it when it is read. Code that
    // needs the fixed spelling has to use the getter and not the stored text.
    EXPECT_TRUE(set_sat_solver(opts_, "minisat"));
    EXPECT_STREQ(get_sat_solver(opts_), "MiniSat");
}

TEST_F(CoreOptionsTest, RbcInliningLazyCanBeResetButNotSet) {
    EXPECT_FALSE(set_rbc_inlining_lazy(opts_));
    // Switching it off is refused as well, although off is already its value: the check rejects
    // the attempt to set it and does not look at the value. Only a reset is let through.
    EXPECT_TRUE(unset_rbc_inlining_lazy(opts_) == false);
    EXPECT_TRUE(OptsHandler_reset_option_value(opts_, "rbc_inlining_lazy"));
    EXPECT_FALSE(opt_rbc_inlining_lazy(opts_));
    // run_cpp is stricter and refuses even the reset.
    EXPECT_FALSE(OptsHandler_reset_option_value(opts_, "run_cpp"));
}

TEST_F(CoreOptionsTest, ReachableStatesOptionsFollowEachOther) {
    // Both options are on by default, so they are switched off first. Otherwise the next step
    // could not show that it turns them on.
    unset_forward_search(opts_);
    unset_use_reachable_states(opts_);
    // Printing the reachable states pulls in both other options.
    EXPECT_TRUE(set_print_reachable(opts_));
    EXPECT_TRUE(opt_forward_search(opts_));
    EXPECT_TRUE(opt_use_reachable_states(opts_));
    // The link works differently in this direction: without forward search the use of reachable
    // states goes off too, but the wish to print them stays on.
    EXPECT_TRUE(unset_forward_search(opts_));
    EXPECT_FALSE(opt_use_reachable_states(opts_));
    EXPECT_TRUE(opt_print_reachable(opts_));
}

TEST_F(CoreOptionsTest, ReadingTheScriptFileTurnsBatchOff) {
    EXPECT_TRUE(opt_batch(opts_));
    // This getter has a side effect: asking for the script file clears the batch option, even when
    // the answer is null. Code that needs the batch setting has to read it before this call.
    EXPECT_EQ(get_script_file(opts_), nullptr);
    EXPECT_FALSE(opt_batch(opts_));
}

TEST_F(CoreOptionsTest, ClusteringOrderFileClearsAffinity) {
    EXPECT_TRUE(opt_affinity(opts_));
    // For a file option, the opt_ accessor tells whether a name has been set, and the get_
    // accessor returns the name itself.
    EXPECT_FALSE(opt_trans_order_file(opts_));
    // Giving an order file switches affinity off, although the caller never touched that option.
    EXPECT_TRUE(set_trans_order_file(opts_, "t.ord"));
    EXPECT_FALSE(opt_affinity(opts_));
    EXPECT_TRUE(opt_trans_order_file(opts_));
    EXPECT_STREQ(get_trans_order_file(opts_), "t.ord");
}

TEST_F(CoreOptionsTest, PreprocessorPathResetIsReportedWhenVerbose) {
    // /bin/sh serves as a file that exists, so setting the path prints no message and the error
    // stream holds only what the reset writes.
    set_pp_cpp_path(opts_, "/bin/sh");
    reset_pp_cpp_path(opts_);
    EXPECT_EQ(runtime_.take_error(), "");
    set_pp_cpp_path(opts_, "/bin/sh");
    // The reset is reported only from this verbosity on. The path has to be set again first,
    // because the earlier reset removed it, and the message quotes the path being removed.
    set_verbose_level(opts_, 1);
    EXPECT_TRUE(reset_pp_cpp_path(opts_));
    EXPECT_EQ(runtime_.take_error(), "User specified /bin/sh preprocessor removed.\n");
    EXPECT_EQ(get_pp_cpp_path(opts_), nullptr);
}

TEST_F(CoreOptionsTest, PreprocessorPathWithoutDirectoryIsLookedUpInTheCurrentOne) {
    // A name without a slash has no directory part to look in. The check must cope with that and
    // report the bare name, without a directory put in front.
    set_pp_m4_path(opts_, "no-such-preprocessor-here");
    EXPECT_EQ(runtime_.take_error(),
              "Preprocessor file no-such-preprocessor-here does not exist.\n");
}

TEST_F(CoreOptionsTest, TracePluginTriggerAsksTheTraceManager) {
    // Without a trace manager the value is only stored.
    EXPECT_TRUE(set_default_trace_plugin(opts_, 7));
    EXPECT_TRUE(plugins_asked.empty());
    // Only the presence of a manager counts: the function above ignores the pointer, so the
    // address of any local variable will do.
    int trace_mgr = 0;
    BrannocEnv_set_value(runtime_.env(), ENV_TRACE_MGR, &trace_mgr);
    EXPECT_TRUE(set_default_trace_plugin(opts_, 2));
    // The trace manager's refusal reaches the caller and the previous value 2 remains, yet the
    // request for 5 is in the log.
    EXPECT_FALSE(set_default_trace_plugin(opts_, 5));
    EXPECT_EQ(get_default_trace_plugin(opts_), 2);
    EXPECT_EQ(plugins_asked, (std::vector<int>{2, 5}));
    // The environment belongs to the fixture and outlives the local variable, so its address is
    // taken out before the variable goes away.
    BrannocEnv_remove_value(runtime_.env(), ENV_TRACE_MGR);
}

TEST_F(CoreOptionsTest, ReorderingTriggersDriveTheDecisionDiagramManager) {
    // The option changes without a manager too, but there is nothing to drive. This call therefore
    // leaves no entry in the log compared below.
    set_dynamic_reorder(opts_);
    EXPECT_TRUE(dd_calls.empty()); // no manager yet
    int dd = 0;
    BrannocEnv_set_value(runtime_.env(), ENV_DD_MGR, &dd);

    EXPECT_TRUE(unset_dynamic_reorder(opts_));
    EXPECT_TRUE(set_reorder_method(opts_, 10));
    EXPECT_EQ(get_reorder_method(opts_), 10);
    EXPECT_TRUE(set_dynamic_reorder(opts_));
    EXPECT_TRUE(set_reorder(opts_));
    EXPECT_TRUE(OptsHandler_reset_option_value(opts_, "enable_reorder"));
    // The log is compared as one sequence, so order and repetitions count. The "enable" entries
    // carry 10, the method chosen above, which shows that enabling uses the current method and not
    // the default. Resetting enable_reorder ends the sequence with "disable".
    EXPECT_EQ(dd_calls, (std::vector<std::string>{"disable", "enable 10", "disable", "enable 10",
                                                  "enable 10", "disable"}));
    BrannocEnv_remove_value(runtime_.env(), ENV_DD_MGR);
}

// Points PATH at a directory with known contents for as long as the object lives, so the result
// does not depend on what the machine has installed. The change affects the whole process, so two
// such objects must be nested if used together, as each restores what it found.
class PathDirectory {
public:
    PathDirectory() {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/pp_pathXXXXXX";
        dir_ = mkdtemp(pattern);
        std::string m4 = dir_ + "/m4";
        // Opening for writing and closing at once leaves an empty file without execute permission.
        // Finding a program therefore means finding a file of that name, not being able to run it.
        FILE* file = std::fopen(m4.c_str(), "w");
        std::fclose(file);
        const char* path = std::getenv("PATH");
        // The text is copied because the setenv call below may invalidate the pointer from getenv.
        // An unset PATH is remembered as an empty one.
        saved_ = path != nullptr ? path : "";
        // The first entry does not exist, so m4 is found only if the search splits the list at the
        // semicolon and goes on past a directory it cannot use.
        setenv("PATH", ("/nonexistent;" + dir_).c_str(), 1);
    }
    ~PathDirectory() {
        setenv("PATH", saved_.c_str(), 1);
        // The file goes first, since rmdir removes only empty directories.
        unlink((dir_ + "/m4").c_str());
        rmdir(dir_.c_str());
    }

private:
    std::string dir_;
    std::string saved_;
};

TEST_F(CoreOptionsTest, PreprocessorListKeepsOnlyProgramsThatCanBeFound) {
    PathDirectory path; // PATH holds m4 but no cc
    // The list is split at spaces, tabs and line ends, and names that cannot be found drop out.
    // The remaining ones keep their order and are joined by single spaces. Duplicates stay, so two
    // m4 entries give "m4 m4". The caller owns the result.
    char* kept = remove_non_existant_pps(opts_, " cpp\tm4\n nosuch m4 ", runtime_.env());
    EXPECT_STREQ(kept, "m4 m4");
    MMfree(kept);

    // The two ways to set the list differ. Setting the option directly refuses the whole list if
    // one name is not found, while set_pp_list filters first and then stores what is left, so the
    // same "cpp m4" succeeds as "m4" and prints nothing.
    EXPECT_FALSE(OptsHandler_set_option_value(opts_, "pp_list", "cpp m4"));
    EXPECT_EQ(runtime_.take_error(), "Some of the specified preprocessors does not exist\n");
    EXPECT_TRUE(OptsHandler_set_option_value(opts_, "pp_list", "m4"));
    EXPECT_TRUE(set_pp_list(opts_, "cpp m4", runtime_.env()));
    EXPECT_STREQ(get_pp_list(opts_), "m4");
    EXPECT_TRUE(set_pp_list(opts_, "", runtime_.env()));
    EXPECT_STREQ(get_pp_list(opts_), "");
    EXPECT_EQ(runtime_.take_error(), "");
}

// These setters take the number of a value and not its name. The enumerations are not all numbered
// from the same start, so the number must come from the option's own list.
TEST_F(CoreOptionsTest, EnumerationSettersTakeValueNumbers) {
    EXPECT_TRUE(set_vars_order_type(opts_, 2));
    EXPECT_EQ(get_vars_order_type(opts_), 2);
    EXPECT_TRUE(set_bdd_static_order_heuristics(opts_, 0));
    EXPECT_EQ(get_bdd_static_order_heuristics(opts_), 0);
    EXPECT_TRUE(set_partition_method(opts_, 2));
    // 2 is the partition method named Iwls95CP. The next steps move to the monolithic method and
    // then, by a reset, back to the default, Threshold, which opt_conj_partitioning recognises.
    EXPECT_TRUE(opt_iwls95cp_partitioning(opts_));
    EXPECT_TRUE(set_monolithic(opts_));
    EXPECT_TRUE(opt_monolithic(opts_));
    EXPECT_FALSE(opt_conj_partitioning(opts_));
    EXPECT_TRUE(reset_partitioning_method(opts_));
    EXPECT_TRUE(opt_conj_partitioning(opts_));
    EXPECT_TRUE(set_rbc2cnf_algorithm(opts_, 1));
    EXPECT_EQ(get_rbc2cnf_algorithm(opts_), 1);
    EXPECT_TRUE(unset_rbc2cnf_algorithm(opts_));
    // Unsetting restores the default value, which has number 2 here. The test set 1 beforehand so
    // that the change can be seen.
    EXPECT_EQ(get_rbc2cnf_algorithm(opts_), 2);
    EXPECT_TRUE(set_check_invar_strategy(opts_, 3));
    EXPECT_STREQ(opt_check_invar_strategy_as_string(opts_), "bdd-bmc");
    EXPECT_TRUE(set_check_invar_fb_heuristic(opts_, 1));
    EXPECT_STREQ(opt_check_invar_fb_heuristic_as_string(opts_), "smallest");
    EXPECT_TRUE(set_check_invar_bddbmc_heuristic(opts_, 1));
    EXPECT_STREQ(opt_check_invar_bddbmc_heuristic_as_string(opts_), "size");
    EXPECT_TRUE(set_oreg_justice_emptiness_bdd_algorithm(opts_, 1));
    EXPECT_EQ(get_oreg_justice_emptiness_bdd_algorithm(opts_), 1);
    EXPECT_TRUE(reset_oreg_justice_emptiness_bdd_algorithm(opts_));
    EXPECT_EQ(get_oreg_justice_emptiness_bdd_algorithm(opts_), 0);
    // Unlike its neighbours, this setter takes the name. The match respects case: "index" is
    // accepted and reads back as 2, while "Index" is refused.
    EXPECT_TRUE(set_prop_print_method(opts_, "index"));
    EXPECT_EQ(get_prop_print_method(opts_), 2);
    EXPECT_FALSE(set_prop_print_method(opts_, "Index"));
    EXPECT_TRUE(reset_prop_print_method(opts_));
    EXPECT_EQ(get_prop_print_method(opts_), 0);
}

TEST_F(CoreOptionsTest, BooleanAccessorPairsNamedOtherwise) {
    // Despite the opt_ prefix, which elsewhere marks a plain read, the disable and enable calls
    // here change the option, and their result says whether the change was accepted. The state
    // itself is read through opt_syntactic_checks_disabled and opt_is_daggifier_enabled.
    EXPECT_TRUE(opt_disable_syntactic_checks(opts_));
    EXPECT_TRUE(opt_syntactic_checks_disabled(opts_));
    EXPECT_TRUE(opt_enable_syntactic_checks(opts_));
    EXPECT_FALSE(opt_syntactic_checks_disabled(opts_));
    EXPECT_TRUE(opt_disable_daggifier(opts_));
    EXPECT_FALSE(opt_is_daggifier_enabled(opts_));
    EXPECT_TRUE(unset_append_clusters(opts_));
    EXPECT_FALSE(opt_append_clusters(opts_));
    EXPECT_TRUE(set_ltl2smv_single_justice(opts_));
    EXPECT_TRUE(unset_ltl2smv_single_justice(opts_));
    EXPECT_FALSE(opt_ltl2smv_single_justice(opts_));
    EXPECT_TRUE(set_boolconv_uses_prednorm(opts_));
    EXPECT_TRUE(opt_boolconv_uses_prednorm(opts_));
    EXPECT_TRUE(unset_boolconv_uses_prednorm(opts_));
    EXPECT_FALSE(opt_boolconv_uses_prednorm(opts_));
    // Switched off first because the default is on: without this the reset would have nothing
    // visible to restore.
    EXPECT_TRUE(unset_bdd_encoding_word_bits(opts_));
    EXPECT_TRUE(reset_bdd_encoding_word_bits(opts_));
    EXPECT_TRUE(opt_bdd_encoding_word_bits(opts_));
    EXPECT_TRUE(unset_use_ansi_c_div_op(opts_));
    EXPECT_FALSE(opt_use_ansi_c_div_op(opts_));
    EXPECT_TRUE(set_quiet_mode(opts_));
    EXPECT_TRUE(opt_get_quiet_mode(opts_));
}

TEST_F(CoreOptionsTest, IntegerAndStringAccessors) {
    EXPECT_TRUE(set_verbose_level(opts_, 3));
    // With the level at 3, the comparisons are tried on the boundary: gt and lt are strict and
    // fail for 3 itself, while ge and le hold for it.
    EXPECT_TRUE(opt_verbose_level_eq(opts_, 3));
    EXPECT_TRUE(opt_verbose_level_gt(opts_, 2));
    EXPECT_FALSE(opt_verbose_level_gt(opts_, 3));
    EXPECT_TRUE(opt_verbose_level_ge(opts_, 3));
    EXPECT_TRUE(opt_verbose_level_lt(opts_, 4));
    EXPECT_TRUE(opt_verbose_level_le(opts_, 3));
    EXPECT_FALSE(opt_verbose_level_lt(opts_, 3));
    EXPECT_TRUE(set_conj_part_threshold(opts_, 5));
    EXPECT_EQ(get_conj_part_threshold(opts_), 5);
    EXPECT_TRUE(reset_conj_part_threshold(opts_));
    EXPECT_EQ(get_conj_part_threshold(opts_), 1000);
    EXPECT_TRUE(set_output_word_format(opts_, 8));
    EXPECT_EQ(get_output_word_format(opts_), 8);
    // 0 lies below the allowed range of 1 to 65535, so the default 25 stays in force.
    EXPECT_FALSE(set_shown_states_level(opts_, 0));
    EXPECT_EQ(opt_shown_states_level(opts_), 25);
    // The answer depends on the output order file still having its default name, so it changes
    // with the setter and comes back with the reset.
    EXPECT_TRUE(is_default_order_file(opts_));
    EXPECT_TRUE(set_output_order_file(opts_, "other.ord"));
    EXPECT_FALSE(is_default_order_file(opts_));
    EXPECT_TRUE(reset_output_order_file(opts_));
    EXPECT_TRUE(is_default_order_file(opts_));
    EXPECT_STREQ(get_pgm_name(opts_), "Brannoc");
    EXPECT_TRUE(set_pgm_name(opts_, "tool"));
    EXPECT_STREQ(get_pgm_name(opts_), "tool");
    EXPECT_STREQ(opt_traces_hiding_prefix(opts_), "__");
    // Discards what the refused shown_states value wrote to the error stream, as this test is not
    // about messages.
    runtime_.take_error();
}

TEST(CoreOptionsPrint, PartitionMethods) {
    char buffer[64] = {0};
    // The memory stream hands its text over when it is closed, so the buffer is compared only
    // after fclose. The text has no line end, which leaves the caller free to continue the line.
    FILE* file = fmemopen(buffer, sizeof(buffer), "w");
    print_partition_method(file);
    std::fclose(file);
    EXPECT_STREQ(buffer, "Monolithic, Threshold, Iwls95CP");
}

using CoreOptionsDeathTest = ::testing::Test;

// Numbers outside a name table end the process with status 4 instead of returning an error, so
// these calls must run in the separate process that EXPECT_EXIT starts. The values lie just
// outside the valid ranges: strategy 3 is still accepted above, and 4 is not.
TEST_F(CoreOptionsDeathTest, NumberToNameAccessorsOutsideTheirTableEndWithStatus4) {
    EXPECT_EXIT(opt_check_invar_strategy_to_string(4), ::testing::ExitedWithCode(4),
                "reached invalid code");
    EXPECT_EXIT(opt_check_invar_fb_heuristic_to_string(2), ::testing::ExitedWithCode(4),
                "reached invalid code");
    EXPECT_EXIT(opt_check_invar_bddbmc_heuristic_to_string(-1), ::testing::ExitedWithCode(4),
                "reached invalid code");
    // The environment is created inside the tested statement, so it exists only in the process
    // that is going to end. Numbers 0 to 2 name the partition methods, which makes 3 the first
    // invalid one.
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            set_partition_method(runtime.opts(), 3);
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
    // This enumeration does not start at 0: the values used above are 1 and 2, and 0 is already
    // outside the table.
    EXPECT_EXIT(
        {
            RuntimeEnv runtime(false);
            set_rbc2cnf_algorithm(runtime.opts(), 0);
        },
        ::testing::ExitedWithCode(4), "reached invalid code");
}

} // namespace
