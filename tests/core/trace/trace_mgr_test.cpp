// The trace manager and the trace package: numbering, plugins and their messages, executors by
// name, layers, labels, visibility, showing traces and plugins, and the package's start-up.

#include "tests/core/trace/trace_env.h"

#include "core/trace/TraceUtils.h"
#include "core/trace/eval/BaseEvaluator.h"
#include "core/trace/exec/BaseTraceExecutor_private.h"
#include "core/trace/plugins/TracePlugin.h"
#include "core/utils/entry_points.h"
#include "quarl/mm.h"

#include <string>
#include <vector>

namespace {

// A complete executor that records the traces it runs and fails on one of them.
struct RecordingExecutor {
    // Has to stay the first member: the functions below cast between this struct, the executor and
    // the object, and that works only while they share one address.
    CompleteTraceExecutor base;
    // Borrowed from the test fixture, as is the counter below. Both belong to the fixture object,
    // which outlives TearDown, so an executor destroyed there can still write to them.
    std::vector<int>* ran;
    // The id of the trace to fail on. Registered traces are numbered from 1, so -1 lets each of
    // them pass.
    int failing_id;
    int* destroyed;
};

// The trace is recorded before the result is chosen, so a failing trace appears in the list as
// well. That lets a test see where an execution stopped.
bool recording_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace, int*) {
    auto recorder = (RecordingExecutor*)self;
    recorder->ran->push_back(Trace_get_id(trace));
    return Trace_get_id(trace) != recorder->failing_id;
}

// Counts the destruction while the struct can still be read, then takes down the base part and
// frees the memory last. MMfree pairs with the MMalloc in recorder().
void recording_finalize(Object_ptr object, void*) {
    auto recorder = (RecordingExecutor*)object;
    ++*recorder->destroyed;
    complete_trace_executor_deinit(COMPLETE_TRACE_EXECUTOR(object));
    MMfree(object);
}

// Each test starts with the fixture model loaded and the manager the package set up. The recording
// executors made here report to the two members at the end, so a test can tell which traces were
// run and how many executors were destroyed.
class TraceMgrTest : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
    }

public:
    CompleteTraceExecutor_ptr recorder(int failing_id = -1) {
        auto self = (RecordingExecutor*)MMalloc(sizeof(RecordingExecutor));
        // The base is initialised before the two functions are put in, so that its own setup
        // cannot overwrite them. The caller gets an executor it does not free itself once it is
        // registered: the manager then owns it.
        complete_trace_executor_init(COMPLETE_TRACE_EXECUTOR(self), env);
        OBJECT(self)->finalize = recording_finalize;
        COMPLETE_TRACE_EXECUTOR(self)->execute = recording_execute;
        self->ran = &ran;
        self->failing_id = failing_id;
        self->destroyed = &destroyed;
        return COMPLETE_TRACE_EXECUTOR(self);
    }
    // Registers traces of the lengths given; the new manager numbers them from 1.
    void register_traces(std::initializer_list<int> lengths) {
        // A trace of length n has n + 1 states, so {3, 1} gives trace 1 four states and trace 2
        // two states. The expected state numbers in the tests below rest on this.
        for (int length : lengths) {
            register_trace(full_trace(length));
        }
    }

    std::vector<int> ran;
    int destroyed = 0;
};

// Two countings meet here: registering returns an index from 0, while the id shown to users is one
// higher. The second trace is at index 1 and has the id 2.
TEST_F(TraceMgrTest, RegisteredTracesAreNumberedFromOne) {
    Trace_ptr first = full_trace(1);
    EXPECT_EQ(0, register_trace(first));
    EXPECT_EQ(1, Trace_get_id(first));
    EXPECT_TRUE(Trace_is_registered(first));
    Trace_ptr second = full_trace(2);
    EXPECT_EQ(1, register_trace(second));
    EXPECT_EQ(2, Trace_get_id(second));
    EXPECT_EQ(2, TraceMgr_get_size(mgr()));
    EXPECT_EQ(second, TraceMgr_get_trace_at_index(mgr(), 1));
    // Registering a trace does not make it the current one; the number stays -1 until it is set.
    EXPECT_EQ(-1, TraceMgr_get_current_trace_number(mgr()));
    TraceMgr_set_current_trace_number(mgr(), 2);
    EXPECT_EQ(2, TraceMgr_get_current_trace_number(mgr()));
    // Index -1 is the last trace.
    EXPECT_NE(std::string::npos, print(1, -1).find("-> State: 2.3 <-"));
}

TEST_F(TraceMgrTest, PluginNumbersOutOfRangeAreRefusedWithTheirMessages) {
    register_traces({1});
    EXPECT_EQ(8, TraceMgr_get_plugin_size(mgr()));
    EXPECT_EQ(8, TraceMgr_get_internal_plugin_size(mgr()));
    EXPECT_TRUE(TraceMgr_is_plugin_internal(mgr(), 7));
    EXPECT_FALSE(TraceMgr_is_plugin_internal(mgr(), 8));
    EXPECT_FALSE(TraceMgr_is_plugin_internal(mgr(), -1));
    // One refused or accepted call, with its result and the exact text it leaves on the error
    // stream.
    struct Case {
        std::function<int()> call;
        int result;
        std::string error;
    };
    // A result of 1 means refused. The setter returns a bool, so its calls are turned into the
    // same 0 and 1. The second case passes trace index 1 and is told about trace 2, because
    // messages use the number counted from 1. With eight plugins, 8 is the first number out of
    // range.
    const Case cases[] = {
        {[&] { return TraceMgr_execute_plugin(mgr(), nullptr, 8, 0); }, 1,
         "Warning: Requested plugin 8 is not available.\n"},
        {[&] { return TraceMgr_execute_plugin(mgr(), nullptr, 0, 1); }, 1,
         "Invalid trace number specified: 2\n"},
        {[&] { return TracePkg_set_default_trace_plugin(mgr(), 8) ? 0 : 1; }, 1,
         "Error: Plugin 8 is not currently available\n"},
        {[&] { return TracePkg_set_default_trace_plugin(mgr(), -1) ? 0 : 1; }, 1,
         "Error: Not a proper plugin to show a trace \n"},
        {[&] { return TracePkg_set_default_trace_plugin(mgr(), 7) ? 0 : 1; }, 0, ""},
        {[&] { return TraceMgr_show_plugins(mgr(), false, 8); }, 1,
         "Error: Plugin 8 is not yet registered\n"},
    };
    for (const Case& c : cases) {
        // Empties the error stream before each call, so that a case is compared with its own
        // message only.
        take_errors();
        EXPECT_EQ(c.result, c.call()) << c.error;
        EXPECT_EQ(c.error, take_errors());
    }
    // The refused calls left the default alone, and the one accepted call set it to 7.
    EXPECT_EQ(7, TracePkg_get_default_trace_plugin(mgr()));
    // A negative number prints with the default plugin, which is now the silent one.
    int result = -2;
    EXPECT_EQ("", print(-1, 0, nullptr, &result));
    EXPECT_EQ(0, result);
}

// The option can name a plugin that does not exist while there is no manager to refuse it.
TEST_F(TraceMgrTest, ADefaultPluginThatDoesNotExistIsRefusedWhenUsed) {
    // The manager has to go before the option is set: while one exists, it refuses a plugin number
    // that is out of range, and the option would not take the value. The new manager then starts
    // with 9 as its default.
    TracePkg_quit(env);
    set_option("default_trace_plugin", "9");
    TracePkg_init(env);
    register_traces({1});
    take_errors();
    // Starts at 0, the value for success, so the 1 expected below has to come from the print.
    int result = 0;
    EXPECT_EQ("", print(-1, 0, nullptr, &result));
    EXPECT_EQ(1, result);
    EXPECT_EQ("Warning: Requested plugin 9 is not available.\n", take_errors());
}

TEST_F(TraceMgrTest, ThePluginListMarksTheDefault) {
    take_output();
    // With true the whole list is shown and the number is not used to pick a plugin; with false
    // the number selects a single line. The default is marked "[D]", the others have spaces of the
    // same width.
    EXPECT_EQ(0, TraceMgr_show_plugins(mgr(), true, 0));
    std::string list = take_output();
    EXPECT_EQ(0u, list.find("[D]  0\t BASIC TRACE EXPLAINER - shows changes only\n")) << list;
    EXPECT_NE(std::string::npos, list.find("     7\t Empty Trace Plugin\n")) << list;
    EXPECT_EQ(0, TraceMgr_show_plugins(mgr(), false, 5));
    EXPECT_EQ("     5\t TRACE COMPACT PLUGIN - Shows the trace in a compact tabular fashion\n",
              take_output());
    // The option's trigger sets the default.
    set_option("default_trace_plugin", "2");
    EXPECT_EQ(0, TraceMgr_show_plugins(mgr(), false, 2));
    EXPECT_EQ("[D]  2\t TRACE TABLE PLUGIN - symbols on column\n", take_output());
    // The manager's refusal makes setting the option fail, and the default stays at 2.
    EXPECT_FALSE(OptsHandler_set_option_value(opts, "default_trace_plugin", "9"));
    EXPECT_EQ(2, TraceMgr_get_default_plugin(mgr()));

    // A manager created directly has no plugins, since those are added by the package's start-up.
    // It is not stored in the environment, so the test destroys it itself.
    TraceMgr_ptr bare = TraceMgr_create(env);
    take_errors();
    EXPECT_EQ(1, TraceMgr_show_plugins(bare, true, 0));
    EXPECT_EQ("There are no registered plugins to be shown\n", take_errors());
    TraceMgr_destroy(bare);
}

TEST_F(TraceMgrTest, ShowTracesChecksTheTraceAndTheStates) {
    register_traces({3, 1});
    // The command indents its own lines by two levels.
    const std::string indent = "    ";
    // One call for a single trace. Trace and states are given as a user would, counted from 1, and
    // an error text makes both state fields empty.
    struct Case {
        int trace;
        int from;
        int to;
        int result;
        std::string error;
        std::string first_state; // the first state printed, "" for none
        std::string last_state;
    };
    // Trace 1 has four states. A 0 means not given: no bounds print the whole trace, and a start
    // without an end prints that one state. Negative numbers count from the end, so -2 to -1 is 3
    // to 4. A start of 5 and an end of 6 lie past the last state, 3 to 2 runs backwards, and there
    // are only two traces.
    const Case cases[] = {
        {1, 0, 0, 0, "", "1.1", "1.4"},
        {1, 2, 0, 0, "", "1.2", "1.2"},
        {1, 2, 3, 0, "", "1.2", "1.3"},
        {1, -2, -1, 0, "", "1.3", "1.4"},
        {1, 5, 0, 1, "Invalid starting state specified: 5\n", "", ""},
        {1, 1, 6, 1, "Invalid end state specified: 6\n", "", ""},
        {1, 3, 2, 1, "Invalid state range specified: 3:2\n", "", ""},
        {3, 0, 0, 1, "Invalid trace number specified: 3\n", "", ""},
        {0, 0, 0, 1, "Invalid trace number specified: 0\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trace) + ": " + std::to_string(c.from) + " .. " +
                     std::to_string(c.to));
        TraceOpt_ptr opt = TraceOpt_create_from_env(env);
        take_output();
        take_errors();
        EXPECT_EQ(c.result, TraceMgr_show_traces(mgr(), 1, false, c.trace, opt, 0, c.from, c.to));
        TraceOpt_destroy(opt);
        // The whole error text is compared, so a successful case must leave the stream empty.
        EXPECT_EQ(c.error.empty() ? "" : indent + c.error, take_errors());
        std::string out = take_output();
        if (c.first_state.empty()) {
            // A refused call prints nothing, not even the trace header.
            EXPECT_EQ("", out);
            continue;
        }
        EXPECT_NE(std::string::npos,
                  out.find("<!-- ################### Trace number: " + std::to_string(c.trace) +
                           " ################### -->\n"))
            << out;
        size_t first = out.find("-> State: ");
        size_t last = out.rfind("-> State: ");
        ASSERT_NE(std::string::npos, first) << out;
        // The marker "-> State: " is ten characters long, and three more cover a label such as
        // "1.4". That holds while trace and state numbers have one digit.
        EXPECT_EQ(c.first_state, out.substr(first + 10, 3)) << out;
        EXPECT_EQ(c.last_state, out.substr(last + 10, 3)) << out;
    }
    // All traces: one header each; the XML document has none.
    take_output();
    // The sixth argument is the number of traces to show when all are asked for; it has to match
    // the two registered here.
    EXPECT_EQ(0, TraceMgr_show_traces(mgr(), 1, true, 0, nullptr, 2, 0, 0));
    std::string out = take_output();
    EXPECT_NE(std::string::npos, out.find("Trace number: 2 ")) << out;
    EXPECT_NE(std::string::npos, out.find("-> State: 2.2 <-")) << out;
    // The header line is an XML comment, and nothing may stand before the declaration that opens
    // an XML document.
    EXPECT_EQ(0, TraceMgr_show_traces(mgr(), 4, true, 0, nullptr, 1, 0, 0));
    EXPECT_EQ(std::string::npos, take_output().find("Trace number"));
    // Asking for more traces than there are reports the missing one.
    take_errors();
    // Traces 1 and 2 exist and print nothing with the empty plugin; the error concerns the third.
    EXPECT_EQ(1, TraceMgr_show_traces(mgr(), 7, true, 0, nullptr, 3, 0, 0));
    EXPECT_EQ(indent + "Invalid trace number specified: 3\n", take_errors());
    // Later messages are not indented.
    EXPECT_EQ(0, StreamMgr_get_indent_size(streams));
}

TEST_F(TraceMgrTest, ExecutorsAreFoundByNameAndTheFirstNameIsTheDefault) {
    // A manager starts without executors, and asking for the default then gives null, not an
    // error.
    EXPECT_EQ(nullptr, TraceMgr_get_default_complete_trace_executor(mgr()));
    EXPECT_EQ(nullptr, TraceMgr_get_default_partial_trace_executor(mgr()));
    // The one called smt is registered first and still does not become the default: the default is
    // the first in name order, and "bdd" comes before "smt".
    CompleteTraceExecutor_ptr smt = recorder();
    CompleteTraceExecutor_ptr bdd = recorder();
    // The registration messages appear at this verbosity. It is set back to 0 after the
    // replacement below, whose message is wanted too.
    set_option("verbose_level", "4");
    std::string log = logged([&] {
        TraceMgr_register_complete_trace_executor(mgr(), "smt", "SMT complete", smt);
        TraceMgr_register_complete_trace_executor(mgr(), "bdd", "BDD complete", bdd);
    });
    EXPECT_EQ("Registering complete trace executor 'smt'\n"
              "Registering complete trace executor 'bdd'\n",
              log);
    EXPECT_EQ(bdd, TraceMgr_get_default_complete_trace_executor(mgr()));
    EXPECT_EQ(smt, TraceMgr_get_complete_trace_executor(mgr(), "smt"));
    EXPECT_EQ(nullptr, TraceMgr_get_complete_trace_executor(mgr(), "sat"));
    // Complete and partial executors are kept apart, so a name known to one kind is unknown to the
    // other.
    EXPECT_EQ(nullptr, TraceMgr_get_partial_trace_executor(mgr(), "smt"));
    EXPECT_STREQ("BDD complete", TraceMgr_get_complete_trace_executor_desc(mgr(), "bdd"));
    array_t* ids = TraceMgr_get_complete_trace_executor_ids(mgr());
    ASSERT_EQ(2, array_n(ids));
    EXPECT_STREQ("bdd", array_fetch(const char*, ids, 0));
    EXPECT_STREQ("smt", array_fetch(const char*, ids, 1));
    // The caller frees the array. The names in it are not freed here.
    array_free(ids);
    // The same name again replaces the executor and destroys the old one.
    CompleteTraceExecutor_ptr newer = recorder();
    log = logged(
        [&] { TraceMgr_register_complete_trace_executor(mgr(), "smt", "SMT again", newer); });
    set_option("verbose_level", "0");
    EXPECT_EQ("Replacing complete trace executor 'smt'\n", log);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(newer, TraceMgr_get_complete_trace_executor(mgr(), "smt"));
    EXPECT_STREQ("SMT again", TraceMgr_get_complete_trace_executor_desc(mgr(), "smt"));
    // The manager destroys the rest with itself.
    TracePkg_init(env);
    // Starting the package again replaces the manager. The old one takes the current smt and bdd
    // with it, which makes three together with the smt replaced before.
    EXPECT_EQ(3, destroyed);
}

TEST_F(TraceMgrTest, ExecutionStopsAtTheFirstFailingTrace) {
    // The traces get the ids 1, 2 and 3, and the recorder fails on 2.
    register_traces({1, 2, 1});
    TraceMgr_register_complete_trace_executor(mgr(), "rec", "recording", recorder(2));
    EXPECT_EQ(1, TracePkg_execute_traces(env, mgr(), nullptr, "rec", 1, 0));
    // Trace 2 is in the list because it was run and failed; trace 3 was not reached.
    EXPECT_EQ(std::vector<int>({1, 2}), ran);
    ran.clear();
    // No name means the default executor, here the single one registered. The last two arguments
    // now select trace 3 alone, where the call above asked for all traces.
    EXPECT_EQ(0, TracePkg_execute_traces(env, mgr(), nullptr, nullptr, 0, 3));
    EXPECT_EQ(std::vector<int>({3}), ran);
    take_errors();
    EXPECT_EQ(1, TracePkg_execute_traces(env, mgr(), nullptr, "rec", 0, 4));
    EXPECT_EQ("Invalid trace number specified: 4\n", take_errors());
    // An unknown trace number is refused before the executor is called, so the list has not grown.
    EXPECT_EQ(std::vector<int>({3}), ran);
    // The executor gets its verbosity and stream back.
    auto base = BASE_TRACE_EXECUTOR(TraceMgr_get_complete_trace_executor(mgr(), "rec"));
    EXPECT_EQ(0, BaseTraceExecutor_get_verbosity(base));
    EXPECT_EQ(StreamMgr_get_output_stream(streams), BaseTraceExecutor_get_output_stream(base));
}

TEST_F(TraceMgrTest, LayersLeaveHolesThatTheNextRegistrationFills) {
    // The model's layer is registered when the model is flattened.
    EXPECT_TRUE(TraceMgr_is_layer_registered(mgr(), "model"));
    // A manager of its own starts without layers, so the slots below can be counted from 0; the
    // environment's manager already holds "model".
    TraceMgr_ptr own = TraceMgr_create(env);
    const char* names[] = {"a", "b", "c"};
    for (const char* name : names) {
        TraceMgr_register_layer(own, name);
    }
    // Registering a name again adds no second entry, hence the length of 3 below.
    TraceMgr_register_layer(own, "b");
    // This is the manager's own array, not a copy: the changes made below are read through the
    // same pointer, and the test does not free it.
    array_t* layers = TraceMgr_get_registered_layers(own);
    EXPECT_EQ(3, array_n(layers));
    TraceMgr_unregister_layer(own, "b");
    // A removed layer leaves null in its slot and the others keep their places, so code that walks
    // this array has to skip null entries.
    EXPECT_EQ(nullptr, array_fetch(char*, layers, 1));
    EXPECT_FALSE(TraceMgr_is_layer_registered(own, "b"));
    TraceMgr_register_layer(own, "d");
    EXPECT_STREQ("d", array_fetch(char*, layers, 1));
    // The layer d went into slot 1, where b had been, and the array did not grow.
    EXPECT_EQ(3, array_n(layers));
    EXPECT_TRUE(TraceMgr_is_layer_registered(own, "d"));
    std::string error = error_of([&] { TraceMgr_unregister_layer(own, "b"); });
    EXPECT_NE(std::string::npos,
              error.find("TraceMgr_unregister_layer: given layer had not been registered"))
        << error;
    TraceMgr_destroy(own);
}

TEST_F(TraceMgrTest, LabelsNameStatesFromEitherEnd) {
    register_traces({3, 1});
    // Parsing and validity are separate answers: a text can be a well-formed label and still name
    // a state that does not exist. The index counts from 0.
    struct Case {
        const char* text;
        bool parsed;
        bool valid;
        int index; // of the state, when valid
    };
    // Trace 1 has four states and trace 2 has two. Negative states count from the end: "1.-4" is
    // the first of four, index 0, and "1.-5" is one too far. State 0 and trace 0 parse but name
    // nothing. Spaces are accepted, while trailing characters, a negative trace, a missing part
    // and a number too large for an int are refused by the parser.
    const Case cases[] = {
        {"2.-1", true, true, 1},
        {"2.0", true, false, 0},
        {"1 . 3", true, true, 2},
        {"1.3x", false, false, 0},
        {" 1.4 ", true, true, 3},
        {"1.5", true, false, 0},
        {"1.-4", true, true, 0},
        {"1.-5", true, false, 0},
        {"3.1", true, false, 0},
        {"0.1", true, false, 0},
        {"-1.1", false, false, 0},
        {"1", false, false, 0},
        {".1", false, false, 0},
        {"1.", false, false, 0},
        {"99999999999.1", false, false, 0},
        {"1.99999999999", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TraceLabel label = TraceLabel_create_from_string(nodes, c.text);
        EXPECT_EQ(c.parsed, label != nullptr);
        // A text that did not parse gives null, and there is no label to ask the manager about.
        if (label == nullptr) {
            continue;
        }
        EXPECT_EQ(c.valid, TraceMgr_is_label_valid(mgr(), label));
        if (c.valid) {
            EXPECT_EQ(c.index, TraceMgr_get_abs_index_from_label(mgr(), label));
            Trace_ptr trace = TraceMgr_get_trace_at_index(mgr(), TraceLabel_get_trace(label));
            // Trace_ith_iter counts steps from 1, the index from 0.
            EXPECT_EQ(Trace_ith_iter(trace, (unsigned int)c.index + 1),
                      TraceMgr_get_iterator_from_label(mgr(), label));
        }
    }
    // A label stores both numbers one lower than they are written: "2.-1" becomes trace 1 and
    // state -2. Code that reads the parts must not take the stored state -2 for the second to
    // last. Equal labels are also the same node, so they can be compared by pointer.
    TraceLabel label = TraceLabel_create(nodes, 1, -2);
    EXPECT_EQ(label, TraceLabel_create_from_string(nodes, "2.-1"));
    EXPECT_EQ(1, TraceLabel_get_trace(label));
    EXPECT_EQ(-2, TraceLabel_get_state(label));
}

TEST_F(TraceMgrTest, VisibilityHidesByPrefixAndFiltersByExpression) {
    // A name, the expression in force, and whether the symbol is to be shown under the default
    // prefix "__".
    struct Case {
        const char* name;
        const char* regexp; // null for none
        bool visible;
    };
    // Prefix and expression look at the last part of a name: "__a.b" is shown although its
    // instance starts with the prefix, and "^v$" accepts m.v. An index is skipped to reach that
    // part, so "a.__b[2]" is hidden by __b. Both tests have to pass: "__sd" matches "d$" and stays
    // hidden.
    const Case cases[] = {
        {"a.b.__x", nullptr, false}, {"__a.b", nullptr, true},   {"__h", nullptr, false},
        {"x", nullptr, true},        {"m.v", "^v$", true},       {"m.out", "^v$", false},
        {"sd", "d$", true},          {"x", "d$", false},         {"__sd", "d$", false},
        {"a[2]", nullptr, true},     {"__a[2]", nullptr, false}, {"a.__b[2]", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.regexp != nullptr ? c.regexp : "-"));
        if (c.regexp != nullptr) {
            set_option("traces_regexp", c.regexp);
        } else {
            // Clears the expression left by an earlier case, since the options are shared by the
            // whole loop.
            OptsHandler_reset_option_value(opts, "traces_regexp");
        }
        EXPECT_EQ(c.visible, TraceMgr_is_visible_symbol(mgr(), qname(c.name)));
    }
    OptsHandler_reset_option_value(opts, "traces_regexp");
    // The new prefix takes the place of the old one, so names starting with "__" become visible.
    set_option("traces_hiding_prefix", "zz");
    EXPECT_TRUE(TraceMgr_is_visible_symbol(mgr(), qname("__h")));
    EXPECT_FALSE(TraceMgr_is_visible_symbol(mgr(), qname("m.zzv")));
    NodeList_ptr list = NodeList_create();
    for (const char* name : {"zz1", "b", "__c"}) {
        NodeList_append(list, qname(name));
    }
    // The filter builds a new list in the order of the old one, here b and then __c. The given
    // list is left intact, and the caller destroys both.
    NodeList_ptr shown = TracePkg_get_filtered_symbols(mgr(), list);
    ASSERT_EQ(2, NodeList_get_length(shown));
    EXPECT_EQ(qname("b"), NodeList_get_elem_at(shown, NodeList_get_first_iter(shown)));
    NodeList_destroy(shown);
    NodeList_destroy(list);
}

TEST_F(TraceMgrTest, StartUpGivesEveryEnvironmentAFreshManager) {
    // Listed in the order of the plugin numbers, as are the descriptions below, because the loop
    // uses one index for all three.
    const char* keys[] = {
        "env_trace_explainer_changes_only",
        "env_trace_explainer",
        "env_trace_table_column",
        "env_trace_table_row",
        "env_trace_xml_dumper",
        "env_trace_compact",
        "env_trace_embedded_xml_dumper",
        "etraceemptyindex",
    };
    const char* descriptions[] = {
        "BASIC TRACE EXPLAINER - shows changes only",
        "BASIC TRACE EXPLAINER - shows all variables",
        "TRACE TABLE PLUGIN - symbols on column",
        "TRACE TABLE PLUGIN - symbols on row",
        "TRACE XML DUMP PLUGIN - an xml document",
        "TRACE COMPACT PLUGIN - Shows the trace in a compact tabular fashion",
        "TRACE XML EMBEDDED DUMP PLUGIN - an xml element",
        "Empty Trace Plugin",
    };
    for (int i = 0; i < 8; ++i) {
        // The environment holds the plugin's number plus one: plugin 0 is stored as 1 and plugin 7
        // as 8. Code that reads an entry has to subtract one, and no stored value is a null
        // pointer.
        EXPECT_EQ((void*)(intptr_t)(i + 1), BrannocEnv_get_value(env, keys[i])) << keys[i];
        EXPECT_STREQ(descriptions[i], TracePlugin_get_desc(TraceMgr_get_plugin_at_index(mgr(), i)));
    }
    EXPECT_NE(nullptr, TraceMgr_get_evaluator(mgr()));
    EXPECT_EQ(0, TracePkg_get_default_trace_plugin(mgr()));
    EXPECT_EQ(nullptr, TracePkg_read_trace());
    register_traces({1, 1});
    // Set before the second start-up, so that the new manager has to pick its default up from the
    // option.
    set_option("default_trace_plugin", "5");
    TracePkg_init(env);
    EXPECT_EQ(0, TraceMgr_get_size(mgr()));
    EXPECT_EQ(5, TracePkg_get_default_trace_plugin(mgr()));
    register_traces({1});
    // The new manager has none of the old traces and numbers from 1 again.
    EXPECT_EQ(1, Trace_get_id(TraceMgr_get_trace_at_index(mgr(), 0)));
    // The entry points that lower packages and the add-ons call are the package's own.
    EXPECT_EQ(&TraceMgr_register_trace, EntryPoints_trace().TraceMgr_register_trace);
    EXPECT_EQ(&TraceMgr_execute_plugin, EntryPoints_trace().TraceMgr_execute_plugin);
    EXPECT_EQ(&Trace_concat, EntryPoints_trace().Trace_concat);
    EXPECT_EQ(&TraceUtils_fetch_as_bdd, EntryPoints_trace().TraceUtils_fetch_as_bdd);
    EXPECT_EQ(&TracePkg_set_default_trace_plugin,
              EntryPoints_prop_trace().TracePkg_set_default_trace_plugin);
    TracePkg_quit(env);
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_TRACE_MGR));
    EXPECT_FALSE(BrannocEnv_has_value(env, "env_trace_compact"));
    // Quitting twice in a row is allowed: the second call finds no manager. The start-up after it
    // leaves the environment with one again, as it was at the beginning of the test.
    TracePkg_quit(env);
    TracePkg_init(env);
}

TEST_F(TraceMgrTest, EvaluatorsAreReplacedAndDestroyed) {
    // Registering hands the evaluator over to the manager, in place of the one from start-up. The
    // test uses this pointer for a comparison and no longer touches it after the evaluator is
    // unregistered.
    BaseEvaluator_ptr mine = BaseEvaluator_create();
    set_option("verbose_level", "4");
    EXPECT_EQ("Registering evaluator\n", logged([&] { TraceMgr_register_evaluator(mgr(), mine); }));
    set_option("verbose_level", "0");
    EXPECT_EQ(mine, TraceMgr_get_evaluator(mgr()));
    TraceMgr_unregister_evaluator(mgr());
    EXPECT_EQ(nullptr, TraceMgr_get_evaluator(mgr()));
    // Gives the manager an evaluator again, since unregistering left it with none.
    TraceMgr_register_evaluator(mgr(), BaseEvaluator_create());
}

} // namespace
