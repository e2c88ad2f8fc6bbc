// Reordering method names, shell-level reordering actions, package parameters from options, and
// the list and output helpers.

#include "tests/core/dd/dd_env.h"

#include "core/dd/dd_pkg.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "tests/support/captured_file.h"

#include <cstring>

namespace {

// Sends the library's output stream to a file, so that tests can compare what each action prints.
class DdShellTest : public DdEnv {
protected:
    void SetUp() override {
        DdEnv::SetUp();
        // After this the file is reached through the stream manager, as take_output does, and no
        // longer through output_file.
        StreamMgr_set_output_stream(streams, output_file.release());
    }

public:
    // Returns what was written since the last call and leaves the file empty. A test that skips a
    // call finds the earlier text in front of the next one.
    std::string take_output() {
        std::FILE* file = StreamMgr_get_output_stream(streams);
        std::fflush(file);
        // The position equals the length of the new text, because each take leaves the file empty
        // with the position at its start.
        long end = std::ftell(file);
        std::rewind(file);
        std::string result((size_t)end, '\0');
        // Shrinks the string to the bytes really read.
        result.resize(std::fread(&result[0], 1, result.size(), file));
        // Needed besides the truncation: writing would otherwise go on at the old offset, and
        // after a take of 40 bytes the next text would be preceded by 40 zero bytes.
        std::rewind(file);
        EXPECT_EQ(ftruncate(fileno(file), 0), 0);
        return result;
    }

    test_support::CapturedFile output_file;
};

// Text that is not a known name gives 1, whether it is empty, differs in case as "Sift" does, or
// is a name the table lacks such as "lazy_sift".
TEST_F(DdShellTest, MethodNamesAreExactAndCaseSensitive) {
    struct Case {
        const char* text;
        int method;
    } cases[] = {{"same", 0},   {"sift", 4},      {"Sift", 1},
                 {"exact", 21}, {"linear", 18},   {"group_sift", 14},
                 {"", 1},       {"lazy_sift", 1}, {"window4_converge", 13}};
    for (const Case& c : cases) {
        EXPECT_EQ(StringConvertToDynOrderType(c.text), c.method) << c.text;
    }
    for (int method = 0; method <= 21; ++method) {
        // Code 20 has no name and raises an error, which the next test expects.
        if (method == 20) {
            continue;
        }
        EXPECT_EQ(StringConvertToDynOrderType(DynOrderTypeConvertToString(method)), method);
    }
    // This is why 1 survives the round trip above: its name is empty, and the empty text reads
    // back as 1.
    EXPECT_STREQ(DynOrderTypeConvertToString(1), "");
}

// The report is written, then the library's error is raised for the caller's handler.
TEST_F(DdShellTest, AnUnknownMethodCodeIsALibraryError) {
    // 20 is the gap inside the range of codes, 22 the first value past its end.
    for (int method : {20, 22}) {
        // The report goes to standard error, so the capture has to start before the call. Reading
        // the captured text ends the capture, hence one per code.
        testing::internal::CaptureStderr();
        EXPECT_THROW(DynOrderTypeConvertToString(method), BrannocError) << method;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Fatal error: file core/dd/dd, line 423\nunrecognized method\n")
            << method;
    }
}

TEST_F(DdShellTest, ActionNames) {
    // Indexed by action minus one, as the codes start at 1.
    const char* names[] = {"disable_dyn_var_order", "enable_dyn_var_order", "force_dyn_var_order"};
    for (int action = 1; action <= 3; ++action) {
        EXPECT_STREQ(Dd_action_enum_to_str(action), names[action - 1]);
        EXPECT_EQ(Dd_action_str_to_enum(names[action - 1]), action);
    }
    // A prefix of a name is not enough; unknown text gives -1, while an unknown code gives a null
    // pointer.
    EXPECT_EQ(Dd_action_str_to_enum("enable"), -1);
    EXPECT_EQ(Dd_action_enum_to_str(4), nullptr);
}

// The steps build on one another: enable, force one reordering, disable, disable again. After
// enabling and disabling, the manager and the options are both checked, since the action has to
// keep the two in agreement.
TEST_F(DdShellTest, DynamicVariableOrderingActions) {
    int method = 0;
    EXPECT_EQ(Dd_dynamic_var_ordering(env, dd, REORDER_GROUP_SIFT, DD_DYN_ORDERING_ENABLE), 0);
    EXPECT_EQ(take_output(), "Dynamic variable ordering is enabled with method \"group_sift\".\n");
    EXPECT_EQ(dd_reordering_status(dd, &method), 1);
    EXPECT_EQ(method, REORDER_GROUP_SIFT);
    EXPECT_EQ(get_reorder_method(opts), REORDER_GROUP_SIFT);
    EXPECT_TRUE(opt_dynamic_reorder(opts));

    // Read before forcing, so the check below asks for exactly one more reordering and would
    // notice an additional automatic one.
    int reorderings = dd_get_reorderings(dd);
    for (int i = 0; i < 12; ++i) {
        // Kept until the end of the test, so the forced reordering works on a manager with twelve
        // referenced variables.
        keep(bdd_new_var_with_index(dd, i));
    }
    EXPECT_EQ(Dd_dynamic_var_ordering(env, dd, REORDER_SIFT, DD_DYN_ORDERING_FORCE), 0);
    EXPECT_EQ(take_output(), "Dynamic variable ordering forced with method sift....\n");
    EXPECT_EQ(dd_get_reorderings(dd), reorderings + 1);

    EXPECT_EQ(Dd_dynamic_var_ordering(env, dd, REORDER_SIFT, DD_DYN_ORDERING_DISABLE), 0);
    EXPECT_EQ(take_output(), "Dynamic variable ordering is disabled.\n");
    EXPECT_EQ(dd_reordering_status(dd, &method), 0);
    EXPECT_FALSE(opt_dynamic_reorder(opts));

    // Stores "none" as the method and leaves ordering off. Disabling from this state gives the
    // "already" message, unlike the disable above, which followed an enable.
    dd_autodyn_enable(dd, REORDER_NONE);
    dd_autodyn_disable(dd);
    EXPECT_EQ(dd_get_ordering_method(dd), REORDER_NONE);
    EXPECT_EQ(Dd_dynamic_var_ordering(env, dd, REORDER_SIFT, DD_DYN_ORDERING_DISABLE), 0);
    EXPECT_EQ(take_output(), "Dynamic variable ordering is already disabled.\n");
    // Linear sifting changes the variables' basis: refused by the switches.
    EXPECT_LIBRARY_DEATH(*this,
                         Dd_dynamic_var_ordering(env, dd, REORDER_LINEAR, DD_DYN_ORDERING_ENABLE),
                         1, "dd_autodyn_enable: the reordering method \"linear\" changes");
    // The forced path is refused by dd_reorder itself, the enabling path above by
    // dd_autodyn_enable.
    EXPECT_LIBRARY_DEATH(
        *this, Dd_dynamic_var_ordering(env, dd, REORDER_LINEAR_CONVERGE, DD_DYN_ORDERING_FORCE), 1,
        "dd_reorder: the reordering method \"linear_converge\" changes");
    // The first 4 is the action, one past the last valid code; the second belongs to the death
    // check, where the cases above pass 1.
    EXPECT_LIBRARY_DEATH(*this, Dd_dynamic_var_ordering(env, dd, REORDER_SIFT, 4), 4,
                         "reached invalid code");
}

// The rows run in order on one manager, and some rely on those before them. "40x" must leave the
// limit at the 4096 set by the row above it, and "fast" must leave the growth at 1.5.
TEST_F(DdShellTest, PackageParametersFromOptions) {
    DecisionDiagramManager* manager = DDMgr_get_dd_manager(dd);
    // Output is the exact text expected, empty when the value is accepted in silence. The applied
    // check reads the setting back from the package; rows that return true check the text alone.
    struct Case {
        const char* parameter;
        const char* value;
        const char* output;
        std::function<bool()> applied;
    } cases[] = {
        {"Hard limit for cache size", "4096", "",
         [&] { return Quarl_ReadMaxCacheHard(manager) == 4096; }},
        {"Hard limit for cache size", "40x",
         "Warning: In parameter \"Hard limit for cache size\"\nIllegal type detected. unsigned "
         "integer expected\n",
         [&] { return Quarl_ReadMaxCacheHard(manager) == 4096; }},
        {"Cache hit threshold for resizing", "17", "",
         [&] { return Quarl_ReadMinHit(manager) == 17; }},
        {"Garbage collection enabled", "no", "",
         [&] { return Quarl_GarbageCollectionEnabled(manager) == 0; }},
        {"Garbage collection enabled", "yes", "",
         [&] { return Quarl_GarbageCollectionEnabled(manager) == 1; }},
        {"Limit for fast unique table growth", "1000", "",
         [&] { return Quarl_ReadLooseUpTo(manager) == 1000; }},
        {"Maximum number of variables sifted per reordering", "33", "",
         [&] { return Quarl_ReadSiftMaxVar(manager) == 33; }},
        {"Maximum number of variable swaps per reordering", "-3",
         "Warning: In parameter \"Maximum number of variable swaps per reordering\"\nIllegal "
         "type detected. unsigned integer expected\n",
         [] { return true; }},
        {"Maximum growth while sifting a variable", "1.5", "",
         [&] { return Quarl_ReadMaxGrowth(manager) == 1.5; }},
        {"Maximum growth while sifting a variable", "fast",
         "Warning: In parameter \"Maximum growth while sifting a variable\"\nIllegal type "
         "detected. real expected\n",
         [&] { return Quarl_ReadMaxGrowth(manager) == 1.5; }},
        {"Default BDD reordering method", "-1",
         "Warning: In parameter \"Default BDD reordering method\"\nIllegal type detected. "
         "integer expected\n",
         [] { return true; }},
        {"Dynamic reordering of BDDs enabled", "Yes",
         "Warning: In parameter \"Dynamic reordering of BDDs enabled\"\nIllegal type detected. "
         "(yes,no) expected\n",
         [&] {
             int method;
             // "Yes" is refused because of its capital letter, so reordering is still off here.
             return Quarl_ReorderingStatus(manager, &method) == 0;
         }},
        {"Dynamic reordering of BDDs enabled", "yes", "",
         [&] {
             int method;
             return Quarl_ReorderingStatus(manager, &method) == 1;
         }},
        {"Default BDD reordering method", "14", "",
         [&] {
             int method;
             // Changing the method must not switch reordering off; the row above turned it on.
             return Quarl_ReorderingStatus(manager, &method) == 1 && method == 14;
         }},
        {"Dynamic reordering of BDDs enabled", "no", "",
         [&] {
             int method;
             return Quarl_ReorderingStatus(manager, &method) == 0;
         }},
        {"Dynamic reordering of ZDDs enabled", "yes", "",
         [&] {
             int method;
             return Quarl_ReorderingStatusZdd(manager, &method) == 1;
         }},
        {"Default ZDD reordering method", "5", "",
         [&] {
             int method;
             // Reordering of ZDDs is still on from the row above, so both the status and the new
             // method can be checked.
             return Quarl_ReorderingStatusZdd(manager, &method) == 1 && method == 5;
         }},
        {"Realignment of ZDDs to BDDs enabled", "yes", "",
         [&] { return Quarl_zddRealignmentEnabled(manager) == 1; }},
        {"Realignment of BDDs to ZDDs enabled", "yes", "",
         [&] { return Quarl_bddRealignmentEnabled(manager) == 1; }},
        {"Dead nodes counted in triggering reordering", "no", "",
         [&] { return Quarl_DeadAreCounted(manager) == 0; }},
        {"Group checking criterion", "2", "", [&] { return Quarl_ReadGroupcheck(manager) == 2; }},
        {"Recombination threshold", "3", "", [&] { return Quarl_ReadRecomb(manager) == 3; }},
        {"Symmetry violation threshold", "4", "",
         [&] { return Quarl_ReadSymmviolation(manager) == 4; }},
        {"Arc violation threshold", "5", "", [&] { return Quarl_ReadArcviolation(manager) == 5; }},
        {"GA population size", "6", "", [&] { return Quarl_ReadPopulationSize(manager) == 6; }},
        {"Number of crossovers for GA", "7", "",
         [&] { return Quarl_ReadNumberXovers(manager) == 7; }},
        {"Number of crossovers for GA", "",
         "Warning: In parameter \"Number of crossovers for GA\"\nIllegal type detected. integer "
         "expected\n",
         [&] { return Quarl_ReadNumberXovers(manager) == 7; }},
        {"Speed", "9", "Warning: Parameter Speed not recognized. Ignored.\n", [] { return true; }},
    };
    for (const Case& c : cases) {
        // The options carry the prefix "BDD.", while the messages name the parameter without it.
        std::string name = std::string("BDD.") + c.parameter;
        ASSERT_TRUE(OptsHandler_register_generic_option(opts, name.c_str(), c.value, true));
        // The result is 0 for refused and unknown parameters too; a warning is the one sign of
        // them.
        EXPECT_EQ(Dd_set_bdd_parameters(env, dd, false), 0);
        EXPECT_EQ(take_output(), c.output) << c.parameter << " = " << c.value;
        EXPECT_TRUE(c.applied()) << c.parameter << " = " << c.value;
        // Removed before the next row, or the following call would apply this option again and
        // repeat its warning.
        ASSERT_TRUE(OptsHandler_unregister_option(opts, name.c_str()));
    }
    // With the last argument true the call also prints the package's statistics. Their closing
    // text is compared and what comes before it is not.
    EXPECT_EQ(Dd_set_bdd_parameters(env, dd, true), 0);
    std::string statistics = take_output();
    const char* tail = "\nMore detailed information about the semantics and values of these "
                       "parameters\ncan be found in the documentation of the decision-diagram "
                       "package.\n";
    // Stops the test if the output is too short, since the unsigned subtraction below would wrap
    // around.
    ASSERT_GE(statistics.size(), std::strlen(tail));
    EXPECT_EQ(statistics.substr(statistics.size() - std::strlen(tail)), tail);
}

// Callback for map_dd. The negation it returns carries a reference, which the test takes over from
// the new list.
DdNode* negate(DDMgr_ptr dd, DdNode* f) {
    return bdd_not(dd, f);
}

// A global, because the callback of walk_dd has no parameter for passing a counter.
int walked_count = 0;
void count_walked(DDMgr_ptr, DdNode*) {
    ++walked_count;
}

TEST_F(DdShellTest, ListsOfDiagrams) {
    DdNode* x0 = var(0);
    DdNode* x1 = var(1);
    // The list cells hold the diagrams as plain pointers cast to node_ptr, x0 first.
    node_ptr list = NodeMgr_cons(nodes, (node_ptr)x0, NodeMgr_cons(nodes, (node_ptr)x1, nullptr));
    node_ptr negated = map_dd(dd, negate, list);
    ASSERT_EQ(llength(negated), 2);
    // The reference now belongs to the fixture, which drops it at the end of the test; freeing the
    // list below gives back its cells.
    DdNode* not_x0 = keep((DdNode*)car(negated));
    DdNode* not_x1 = keep((DdNode*)car(cdr(negated)));
    // Bit a stands for assignment a. x0 is 0 in assignments 0 and 2, giving 1 + 4 = 5; x1 is 0 in
    // assignments 0 and 1, giving 1 + 2 = 3.
    EXPECT_EQ(mask_of(not_x0, 2), 0x5u);
    EXPECT_EQ(mask_of(not_x1, 2), 0x3u);
    walk_dd(dd, count_walked, list);
    EXPECT_EQ(walked_count, 2);
    free_list(nodes, negated);
    free_list(nodes, list);
    EXPECT_GT(get_dd_nodes_allocated(dd), 0);
}

TEST_F(DdShellTest, MintermsPrintTheirLeavesWithTheExpressionPrinter) {
    DdNode* x0 = keep(add_new_var_with_index(dd, 0));
    DdNode* seven = keep(add_leaf(dd, ExprMgr_number(exprs, 7)));
    DdNode* nine = keep(add_leaf(dd, ExprMgr_number(exprs, 9)));
    // 7 when x0 is 1, otherwise 9.
    DdNode* choice = keep(add_ifthenelse(dd, x0, seven, nine));
    test_support::CapturedFile file;
    DecisionDiagramManager* manager = DDMgr_get_dd_manager(dd);
    Quarl_SetStdout(manager, file.get());
    EXPECT_EQ(dd_printminterm(dd, choice), 1);
    // The manager lives until TearDown but the file only until the end of this test, so the stream
    // is put back first.
    Quarl_SetStdout(manager, stdout);
    // A line holds the value of x0 followed by the leaf, and the branch for 0 comes first.
    EXPECT_EQ(file.text(), "0 9\n1 7\n");
}

} // namespace
