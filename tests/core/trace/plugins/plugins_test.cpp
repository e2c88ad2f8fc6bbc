// What the printers do beyond the golden texts: ranges, unregistered and one-step traces, hidden
// symbols, loop lists, the shape of the tables, the run's error trap and its anonymizer.

#include "tests/core/trace/trace_env.h"

#include "core/trace/plugins/TracePlugin.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These are plugin positions in the trace manager, passed as they are to
// TraceMgr_get_plugin_at_index. Their order has to follow the order in which the package registers
// the printers, so a printer inserted in the middle shifts every number after it here.
enum {
    EXPLAINER_CHANGES = 0,
    EXPLAINER_ALL = 1,
    TABLE_COLUMNS = 2,
    TABLE_ROWS = 3,
    XML_DOCUMENT = 4,
    COMPACT = 5,
    XML_ELEMENT = 6,
    EMPTY = 7,
};

// Splits at newlines and drops them. A newline at the very end adds no empty line, so "a\nb\n"
// gives two entries, while a blank line in the middle is kept. Empty text gives an empty vector,
// so a caller that indexes the result needs some output first.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Stands in for the number of fields in a table line: two lines have the same columns when they
// have the same tabs, provided both end in the same way.
size_t tabs(const std::string& line) {
    return (size_t)std::count(line.begin(), line.end(), '\t');
}

// Runs the printers directly on a trace, without going through the manager. The traces need no
// registration for that, and an unregistered trace has the id -1, which is why the expected texts
// name states such as "-1.2" where a registered trace would give "1.2".
class PluginTest : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
    }

public:
    // The plugin's run on the trace with options made from the environment, adjusted.
    std::string run(
        int plugin, Trace_ptr trace,
        const std::function<void(TraceOpt_ptr)>& setting = [](TraceOpt_ptr) {},
        int* result = nullptr) {
        // The unique_ptr destroys the options however the function is left, by return or by an
        // exception.
        std::unique_ptr<TraceOpt_TAG, void (*)(TraceOpt_ptr)> opt(TraceOpt_create_from_env(env),
                                                                  TraceOpt_destroy);
        setting(opt.get());
        // Throws away what earlier steps printed, so that the text returned below comes from this
        // run alone.
        take_output();
        int status =
            TracePlugin_action(TraceMgr_get_plugin_at_index(mgr(), plugin), trace, opt.get());
        if (result != nullptr) {
            *result = status;
        }
        return take_output();
    }

    // A trace of the given length whose steps all have the same state.
    Trace_ptr steady_trace(int length) {
        // The trace has length + 1 states: steady_trace(4) has the states 1 to 5. Since x and b
        // repeat at each of them, a test can mark any state as a loop start. The input i
        // alternates: FALSE into state 2 (k = 1), TRUE into state 3 (k = 2).
        Trace_ptr trace = new_trace();
        for (int k = 0; k <= length; ++k) {
            TraceIter step = k == 0 ? Trace_first_iter(trace) : Trace_append_step(trace);
            put(trace, step, {{"x", num(1)}, {"b", yes()}});
            // An input belongs to the transition into a step, so the first step has none.
            if (k > 0) {
                put(trace, step, {{"i", boolean_value(k % 2 == 0)}});
            }
        }
        return trace;
    }
};

// The first call asks for 3 to 2. Besides the message, the test needs the output to stay empty, so
// the range has to be checked before the description and type lines are written.
TEST_F(PluginTest, ARangeEndingBeforeItStartsIsRefusedBeforeAnythingIsPrinted) {
    Trace_ptr trace = steady_trace(4);
    take_output();
    std::string error = error_of([&] {
        run(EXPLAINER_ALL, trace, [](TraceOpt_ptr opt) {
            TraceOpt_set_from_here(opt, 3);
            TraceOpt_set_to_here(opt, 2);
        });
    });
    EXPECT_NE(std::string::npos, error.find("invalid range detected (3-2). Aborting dump"))
        << error;
    EXPECT_EQ("", take_output());
    // From 3 with no end: states 3 to the last, numbered from 3.
    std::string out =
        run(EXPLAINER_ALL, trace, [](TraceOpt_ptr opt) { TraceOpt_set_from_here(opt, 3); });
    EXPECT_EQ(std::string::npos, out.find("-> State: -1.2 <-")) << out;
    // The input that leads into the first state of the range is printed with it, although state 2,
    // where that transition begins, is left out.
    EXPECT_NE(std::string::npos, out.find("-> Input: -1.3 <-\n")) << out;
    EXPECT_NE(std::string::npos, out.find("-> State: -1.3 <-\n")) << out;
    EXPECT_NE(std::string::npos, out.find("-> State: -1.5 <-\n")) << out;
    // From 2 to 3.
    out = run(COMPACT, trace, [](TraceOpt_ptr opt) {
        TraceOpt_set_from_here(opt, 2);
        TraceOpt_set_to_here(opt, 3);
    });
    std::vector<std::string> lines = lines_of(out);
    // One header and one line for each of the steps 2 and 3. A find result of 0 in the checks
    // below means that the line starts with the step's name.
    ASSERT_EQ(3u, lines.size()) << out;
    EXPECT_EQ(0u, lines[1].find("Step2\t"));
    EXPECT_EQ(0u, lines[2].find("Step3\t"));
}

TEST_F(PluginTest, AnUnregisteredTwoStepCounterexample) {
    Trace_ptr trace = new_trace(TRACE_TYPE_CNTEXAMPLE, "two steps");
    put(trace, Trace_first_iter(trace), {{"x", num(0)}, {"b", no()}});
    TraceIter second = Trace_append_step(trace);
    // The value of b is stored again unchanged. The changes-only explainer therefore leaves it out
    // of state 2 and prints x, which goes from 0 to 1.
    put(trace, second, {{"i", yes()}, {"x", num(1)}, {"b", no()}});
    set_option("traces_show_defines", "0");
    EXPECT_EQ("Trace Description: two steps \n"
              "Trace Type: Counterexample \n"
              "  -> State: -1.1 <-\n"
              "    x = 0\n"
              "    b = FALSE\n"
              "  -> Input: -1.2 <-\n"
              "    i = TRUE\n"
              "  -> State: -1.2 <-\n"
              "    x = 1\n",
              run(EXPLAINER_CHANGES, trace));
}

TEST_F(PluginTest, HiddenInputsStillHaveTheirHeader) {
    Trace_ptr trace = steady_trace(1);
    // The prefix also matches the defines idf and ind, so nothing is left to stand between the
    // input header and the state header.
    set_option("traces_hiding_prefix", "i");
    std::string out = run(EXPLAINER_ALL, trace);
    EXPECT_NE(std::string::npos, out.find("  -> Input: -1.2 <-\n  -> State: -1.2 <-\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("i = ")) << out;
    // The table has no column for them either.
    out = run(TABLE_COLUMNS, trace);
    // The tabs on both sides make this match a whole column title, not a longer name that contains
    // an i.
    EXPECT_EQ(std::string::npos, lines_of(out)[0].find("\ti\t")) << out;
}

TEST_F(PluginTest, AOneStepTraceInBothTableStyles) {
    Trace_ptr trace = new_trace();
    put(trace, Trace_first_iter(trace), {{"x", num(2)}});
    set_option("traces_show_defines", "0");
    // One step gives a header and one line. A symbol without a value shows "-", and __h has no
    // column because its name begins with the default hiding prefix.
    std::vector<std::string> columns = lines_of(run(TABLE_COLUMNS, trace));
    ASSERT_EQ(2u, columns.size());
    EXPECT_EQ("Name\tf\tx\tb\tw\te\tm.v\ti\t", columns[0]);
    EXPECT_EQ("S1\t-\t2\t-\t-\t-\t-\t-\t", columns[1]);
    std::vector<std::string> rows = lines_of(run(TABLE_ROWS, trace));
    // The same trace turned round: the header and one row for each of the seven visible variables.
    // Row 0 is the header and row 1 is f, so x is at 2 and i, the last, at 7.
    ASSERT_EQ(8u, rows.size());
    EXPECT_EQ("Step\tS1\t", rows[0]);
    EXPECT_EQ("x\t2", rows[2]);
    EXPECT_EQ("i\t-", rows[7]);
}

// With defines off the header and the lines of both styles are built over the same symbols.
TEST_F(PluginTest, TableLinesHaveAFieldUnderEveryColumnWithDefinesOnAndOff) {
    for (const char* show_defines : {"1", "0"}) {
        SCOPED_TRACE(show_defines);
        set_option("traces_show_defines", show_defines);
        Trace_ptr trace = fixture_trace();
        std::vector<std::string> columns = lines_of(run(TABLE_COLUMNS, trace));
        // Stops the test before columns[0] is read from an empty vector.
        ASSERT_FALSE(columns.empty());
        for (const std::string& line : columns) {
            EXPECT_EQ(tabs(columns[0]), tabs(line)) << line;
        }
        std::vector<std::string> rows = lines_of(run(TABLE_ROWS, trace));
        ASSERT_FALSE(rows.empty());
        // The header ends with a tab, the symbol lines do not.
        for (size_t i = 1; i < rows.size(); ++i) {
            // The one-step trace above shows the difference: "Step\tS1\t" has two tabs and "x\t2"
            // has one.
            EXPECT_EQ(tabs(rows[0]), tabs(rows[i]) + 1) << rows[i];
        }
        std::vector<std::string> compact = lines_of(run(COMPACT, trace));
        for (const std::string& line : compact) {
            EXPECT_EQ(tabs(compact[0]), tabs(line)) << line;
        }
        // Eight rows are the header and the seven visible variables; showing defines adds four
        // more.
        size_t rows_expected = std::string(show_defines) == "1" ? 12u : 8u;
        EXPECT_EQ(rows_expected, rows.size());
    }
}

TEST_F(PluginTest, TheLoopListOfTheXmlDumps) {
    Trace_ptr plain = steady_trace(4);
    Trace_set_type(plain, TRACE_TYPE_SIMULATION);
    std::string out = run(XML_DOCUMENT, plain);
    EXPECT_NE(std::string::npos, out.find("\t<loops> </loops>\n</counter-example>\n")) << out;
    EXPECT_NE(std::string::npos, out.find("<counter-example type=\"1\" ")) << out;

    Trace_ptr looping = steady_trace(4);
    // Frozen first and marked afterwards, the order fixture_trace keeps too. Trace_ith_iter counts
    // from 1, so the states marked are the 2 and 4 of the expected list, whose entries are
    // separated by a space and a comma.
    Trace_freeze(looping);
    Trace_step_force_loopback(looping, Trace_ith_iter(looping, 2));
    Trace_step_force_loopback(looping, Trace_ith_iter(looping, 4));
    std::string document = run(XML_DOCUMENT, looping);
    EXPECT_NE(std::string::npos, document.find("\t<loops> 2 ,4 </loops>\n")) << document;
    // The element is the document without its prolog.
    std::string element = run(XML_ELEMENT, looping);
    // Ties the two XML printers together: a change to the body of one has to show up in the other.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + element, document);
}

TEST_F(PluginTest, AnErrorWhilePrintingEndsTheRunWithMinusOne) {
    // A define whose value divides by zero stops the explainer at the first step.
    SymbLayer_declare_define(SymbTable_get_layer(st, "model"), qname("bad"), nullptr,
                             parse("1 / (x - 1)"));
    // The "bad" here is the trace's description and has nothing to do with the define of that
    // name. With x = 1 the define becomes 1 / 0.
    Trace_ptr trace =
        keep_trace(Trace_create(st, "bad", TRACE_TYPE_CNTEXAMPLE, model_symbols(), false));
    put(trace, Trace_first_iter(trace), {{"x", num(1)}});
    int result = 0;
    take_errors();
    std::string out = run(
        EXPLAINER_ALL, trace, [](TraceOpt_ptr) {}, &result);
    // The error is caught inside the run and comes back as a status, so a caller has to look at
    // the result to notice it.
    EXPECT_EQ(-1, result);
    EXPECT_NE("", take_errors()) << out;
    // The plugin and the streams go on.
    set_option("traces_show_defines", "0");
    out = run(
        EXPLAINER_ALL, trace, [](TraceOpt_ptr) {}, &result);
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, out.find("    x = 1\n")) << out;
}

TEST_F(PluginTest, TheAnonymizerLivesForOneRun) {
    Trace_ptr trace = steady_trace(1);
    std::string hidden =
        run(EXPLAINER_ALL, trace, [](TraceOpt_ptr opt) { TraceOpt_set_obfuscate(opt, true); });
    // Only names are replaced: the value 1 of x is still readable after its new name ss_0.
    EXPECT_EQ(std::string::npos, hidden.find("x = ")) << hidden;
    EXPECT_NE(std::string::npos, hidden.find("ss_0 = 1")) << hidden;
    std::string plain = run(EXPLAINER_ALL, trace);
    EXPECT_NE(std::string::npos, plain.find("    x = 1\n")) << plain;
    // A fresh anonymizer numbers from the start again.
    EXPECT_EQ(hidden, run(EXPLAINER_ALL, trace,
                          [](TraceOpt_ptr opt) { TraceOpt_set_obfuscate(opt, true); }));
}

TEST_F(PluginTest, SetValuesPrintAsListsAndTheEmptyPluginPrintsNothing) {
    Trace_ptr trace = new_trace();
    put(trace, Trace_first_iter(trace), {{"x", set_of(num(1), num(2))}});
    EXPECT_NE(std::string::npos, run(EXPLAINER_ALL, trace).find("    x = 1, 2\n"));
    // Starts at a value that is neither success (0) nor a caught error (-1), so the 0 expected
    // below must have been written by the run.
    int result = -2;
    EXPECT_EQ("", run(
                      EMPTY, trace, [](TraceOpt_ptr) {}, &result));
    EXPECT_EQ(0, result);
}

TEST_F(PluginTest, OptionsComeFromTheEnvironment) {
    // Created from the streams alone, the options hold built-in defaults, with no hiding prefix.
    // The prefix "__" arrives with the first update from the environment.
    TraceOpt_ptr opt = TraceOpt_create(streams);
    EXPECT_TRUE(TraceOpt_show_defines(opt));
    EXPECT_TRUE(TraceOpt_show_defines_with_next(opt));
    EXPECT_FALSE(TraceOpt_obfuscate(opt));
    EXPECT_EQ(nullptr, TraceOpt_hiding_prefix(opt));
    EXPECT_EQ(nullptr, TraceOpt_regexp(opt));
    TraceOpt_set_from_here(opt, 2);
    TraceOpt_set_obfuscate(opt, true);
    TraceOpt_update_from_env(opt, env);
    EXPECT_STREQ("__", TraceOpt_hiding_prefix(opt));
    // The range and the anonymizing flag are set per print and are not taken from the environment,
    // so an update must leave them alone.
    EXPECT_EQ(2, TraceOpt_from_here(opt));
    EXPECT_TRUE(TraceOpt_obfuscate(opt));
    set_option("backward_compatibility", "1");
    TraceOpt_update_from_env(opt, env);
    EXPECT_FALSE(TraceOpt_show_defines_with_next(opt));
    // Switched back off, so that the FALSE expected next can come only from
    // traces_show_defines_with_next itself.
    set_option("backward_compatibility", "0");
    set_option("traces_show_defines_with_next", "0");
    set_option("traces_regexp", "^x$");
    TraceOpt_update_from_env(opt, env);
    EXPECT_FALSE(TraceOpt_show_defines_with_next(opt));
    EXPECT_NE(nullptr, TraceOpt_regexp(opt));
    // A pattern that only extended syntax refuses.
    set_option("traces_regexp", "(");
    // The option accepts the text; the pattern is compiled, and refused, when the options are
    // updated. The test still owns opt after the failure and destroys it below.
    std::string error = error_of([&] { TraceOpt_update_from_env(opt, env); });
    EXPECT_NE(std::string::npos, error.find("processing regular expression: (")) << error;
    TraceOpt_destroy(opt);
}

TEST_F(PluginTest, WithoutNextDefinesOnlyTheStateInputDefinesPrecedeTheInputs) {
    set_option("traces_show_defines_with_next", "0");
    Trace_ptr trace = fixture_trace();
    std::string out = run(EXPLAINER_ALL, trace);
    // The define sid is b & i, taken over the state before the transition and the input of the
    // transition. With b FALSE at state 1 and i TRUE into step 2 it is FALSE, and it is printed at
    // the end of state 1, ahead of the input.
    EXPECT_NE(std::string::npos, out.find("    sid = FALSE\n  -> Input: -1.2 <-\n")) << out;
    // The define sind reads next(w), which is enough for the option to drop it.
    EXPECT_EQ(std::string::npos, out.find("sind = ")) << out;
}

} // namespace
