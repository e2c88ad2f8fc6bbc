// Small models whose verdicts, messages and dumps must not depend on the options that met them:
// past-time LTL under expression inlining, PSL over inputs, COMPUTE without reachable states,
// arrays under past operators in bounded checking, cases exhaustive in their context, traces of
// set-valued DEFINEs, and the flat and Boolean dumps read back with the original's verdicts.

#include "tests/brannoc/random_models.h"
#include "tests/brannoc/smv_reports.h"
#include "tests/support/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brannoc_cases {

using brannoc_models::take_listed;
using brannoc_reports::listed;
using brannoc_reports::Report;
using test_support::ProgramOutcome;

typedef std::vector<std::string> Words;

struct Case {
    const char* name;
    std::string model;
    // The verdict of each property in file order: "true", "false" or a COMPUTE result.
    std::vector<std::string> verdicts;
    std::vector<Words> options;
};

// Texts no run of these models may print.
const char* const kNeverPrinted[] = {
    "internal error",       "not exhaustive",         "TYPE ERROR", "initial state is empty",
    "bdd_pick_one_minterm", "terminated by an error", "Sanitizer"};

bool bounded(const Words& words) {
    for (const std::string& word : words) {
        if (word == "-bmc") {
            return true;
        }
    }
    return false;
}

std::string joined(const Words& words) {
    std::string text = words.empty() ? "default" : "";
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

class BrannocCases : public brannoc_models::ProgramTest {
protected:
    // Runs the model under the options and compares every verdict with the expected ones:
    // bounded checking claims only what it refutes (LTL and PSL; an invariant it cannot prove by
    // induction and CTL it leaves open).
    void expect_verdicts(const std::string& model, const std::vector<std::string>& verdicts,
                         const Words& options) {
        SCOPED_TRACE(joined(options));
        ProgramOutcome list = run({"-lp", model});
        ASSERT_EQ(0, list.status) << list.err;
        std::vector<std::string> texts = listed(list.out);
        ASSERT_EQ(verdicts.size(), texts.size()) << list.out;
        Words words = options;
        words.push_back(model);
        ProgramOutcome outcome = run(words);
        EXPECT_EQ(0, outcome.status) << outcome.err;
        for (const char* text : kNeverPrinted) {
            EXPECT_EQ(std::string::npos, outcome.err.find(text)) << outcome.err;
            EXPECT_EQ(std::string::npos, outcome.out.find(text)) << outcome.out;
        }
        std::vector<bool> used(texts.size(), false);
        size_t reported = 0;
        for (const Report& r : brannoc_reports::reports_of({}, {}, outcome.out)) {
            if (r.line.rfind("-- cannot prove ", 0) == 0) {
                continue;
            }
            size_t k = take_listed(texts, &used, r.line);
            ASSERT_LT(k, texts.size()) << r.line << " is no listed property\n" << outcome.out;
            EXPECT_EQ(verdicts[k], r.value) << r.line;
            ++reported;
        }
        size_t refuted = 0;
        for (const std::string& verdict : verdicts) {
            refuted += verdict == "false" ? 1 : 0;
        }
        if (bounded(options)) {
            EXPECT_LE(reported, refuted) << outcome.out;
            EXPECT_LT(0u, reported) << outcome.out;
        } else {
            EXPECT_EQ(verdicts.size(), reported) << outcome.out;
        }
    }

    void expect_case(const Case& c) {
        SCOPED_TRACE(c.name);
        const std::string model = write("case.smv", c.model);
        for (const Words& options : c.options) {
            expect_verdicts(model, c.verdicts, options);
        }
    }
};

const char* const kPastModel = "MODULE main\nVAR a : boolean;\n"
                               "LTLSPEC F (Y FALSE)\nLTLSPEC F (O (a & !a))\nLTLSPEC F (Y (H a))\n"
                               "LTLSPEC (TRUE U (Y FALSE))\nLTLSPEC !(G !(Y FALSE))\n"
                               "LTLSPEC Y TRUE\nLTLSPEC X (Y FALSE)\nLTLSPEC G (Y a -> O a)\n";

// With expression inlining a negation read positively and its operand read under negation once
// shared one memo entry, and the tableau of a past operator became a machine without initial
// states.
TEST_F(BrannocCases, PastTimeLtlUnderInlining) {
    expect_case({"past operators",
                 kPastModel,
                 {"false", "false", "false", "false", "false", "false", "false", "true"},
                 {{},
                  {"-sin", "on"},
                  {"-sin", "on", "-coi"},
                  {"-sin", "on", "-ojeba", "EL_fwd"},
                  {"-sin", "on", "-flt"},
                  {"-sin", "on", "-bmc"}}});
}

// A PSL property over an input means what its LTL form means: it is rewritten over monitors as
// the LTL form is.
TEST_F(BrannocCases, PslOverInputsAsItsLtlForm) {
    const std::string model = "MODULE main\nIVAR i : boolean;\nVAR x : boolean;\n"
                              "ASSIGN init(x) := FALSE; next(x) := i;\n"
                              "LTLSPEC G (i -> X x)\n"
                              "PSLSPEC always (i -> next! (x));\n"
                              "PSLSPEC always (next! (x) -> i);\n"
                              "PSLSPEC always (!i -> next! (!x));\n"
                              "PSLSPEC always (i -> next! (!x));\n"
                              "PSLSPEC never (i & next! (x));\n";
    expect_case({"next! over an input",
                 model,
                 {"true", "true", "true", "true", "false", "false"},
                 {{}, {"-coi"}, {"-ojeba", "EL_fwd"}, {"-bmc"}, {"-sin", "on"}}});
}

// Building the machine without its reachable states changes no COMPUTE result, even where the
// only reachable state has no successor and so no reachable state is fair.
TEST_F(BrannocCases, ComputeWithoutReachableStates) {
    const std::string model = "MODULE main\nVAR x : boolean;\nASSIGN init(x) := FALSE;\nTRANS x\n"
                              "COMPUTE MAX [ !x, TRUE ]\nCOMPUTE MIN [ !x, TRUE ]\n"
                              "COMPUTE MIN [ x, !x ]\n";
    expect_case({"deadlocked initial state",
                 model,
                 {"0", "infinity", "infinity"},
                 {{}, {"-df"}, {"-df", "-coi"}}});
}

// An element of a Boolean array under a past operator is a variable of the bounded tableau.
TEST_F(BrannocCases, ArraysUnderPastOperatorsInBoundedChecking) {
    const std::string model = "MODULE main\nVAR arr : array 0..1 of boolean; b : boolean;\n"
                              "LTLSPEC (!arr[0] | O b)\n"
                              "LTLSPEC G (Y arr[1] -> O arr[1])\n";
    expect_case({"array element", model, {"false", "true"}, {{}, {"-bmc"}, {"-bmc", "-coi"}}});
}

// A case is exhaustive where its conditions cover every state of its context, whatever the
// grouping of the expression around it and the kind of the property.
TEST_F(BrannocCases, CasesExhaustiveInTheirContext) {
    const std::string model =
        "MODULE main\nVAR v : {rc, ra, rb}; a : boolean; b : boolean; p : boolean; q : boolean;\n"
        "  d : boolean;\n"
        "LTLSPEC (case v != ra : a; v != rc : TRUE; !(v != ra | v != rc) : b; esac)\n"
        "LTLSPEC (case a : b; !a : TRUE; esac)\n"
        "PSLSPEC (case a : b; !a : TRUE; esac);\n"
        "SPEC (case a : b; !a : TRUE; esac)\n"
        "INVARSPEC ((q & !p) | ((!p & !q) | case p : d; esac))\n"
        "INVARSPEC (((q & !p) | (!p & !q)) | case p : d; esac)\n"
        "INVARSPEC (!p & !q) | (case p : TRUE; esac | (q & !p))\n";
    expect_case({"context",
                 model,
                 {"false", "false", "false", "false", "false", "false", "true"},
                 {{}, {"-coi"}, {"-sin", "on"}, {"-ojeba", "EL_fwd"}}});
}

// The values of a set-valued DEFINE in a counterexample are sets, checked by membership.
TEST_F(BrannocCases, SetValuedDefinesInTraces) {
    const std::string model = "MODULE main\nVAR x : {ra, rb, rc};\n"
                              "DEFINE d := case x = rc : {ra, rb}; TRUE : rc; esac;\n"
                              "ASSIGN init(x) := ra; next(x) := d;\n"
                              "LTLSPEC G (x != rb)\nINVARSPEC x != rb\nSPEC AG (x != rb)\n";
    expect_case({"set-valued define",
                 model,
                 {"false", "false", "false"},
                 {{}, {"-coi"}, {"-ojeba", "EL_fwd"}, {"-bmc"}}});
}

// CR, LF and CRLF each end a line and the comment on it: the property after a comment stays.
TEST_F(BrannocCases, LineEndsChangeNoVerdict) {
    expect_case({"CR line ends",
                 "MODULE main\rVAR x : 0..3;\rASSIGN init(x) := 0; next(x) := (x + 1) mod 4; -- "
                 "step\rINVARSPEC x != 2\r",
                 {"false"},
                 {{}}});
    // Verdicts in the order of the property list: LTL, PSL, then invariants.
    const std::string model = "MODULE main\nVAR x : 0..3; -- x\nASSIGN init(x) := 0;\n"
                              "next(x) := (x + 1) mod 4; -- step\nINVARSPEC x != 2\n"
                              "PSLSPEC always -- x\n(x != 3);\nLTLSPEC G x < 4 -- x\n";
    for (const test_support::LineEnds& style : test_support::line_end_forms()) {
        expect_case({style.name,
                     test_support::with_line_ends(model, style),
                     {"true", "false", "false"},
                     {{}, {"-bmc"}}});
    }
}

// The properties' verdict lines keep the output format's words.
TEST_F(BrannocCases, VerdictLinesNameTheirKind) {
    const std::string model = write("kinds.smv", "MODULE main\nVAR a : boolean;\n"
                                                 "SPEC AG (a | !a)\nLTLSPEC G (a | !a)\n"
                                                 "PSLSPEC always (a | !a);\nINVARSPEC a | !a\n"
                                                 "COMPUTE MIN [ a, !a ]\n");
    ProgramOutcome outcome = run({model});
    ASSERT_EQ(0, outcome.status) << outcome.err;
    for (const char* line :
         {"-- specification AG (a | !a)  is true\n", "-- specification  G (a | !a)  is true\n",
          "-- specification always ((a | !a))  is true\n", "-- invariant (a | !a)  is true\n",
          "-- the result of MIN [ a , !a ]  is "}) {
        EXPECT_NE(std::string::npos, outcome.out.find(line)) << line << "\n" << outcome.out;
    }
}

// The flat and the Boolean dump of a model read back and give its verdicts: bounded operators
// keep their numbers, a word case stays a case, and an invariant whose value depends on no input
// is a condition on the states, whether it mentions an input or not.
TEST_F(BrannocCases, DumpsReadBackWithTheVerdictsOfTheModel) {
    const Case cases[] = {
        {"bounded operators and a word case",
         "MODULE main\nVAR a : boolean; b : boolean; w : unsigned word[2];\n"
         "ASSIGN next(w) := w + 0ud2_1;\n"
         "SPEC EBG 1..2 (a) & EBF 1..2 (b)\nSPEC ABG 0..1 (a | b) | ABF 0..3 b\n"
         "SPEC E [ a BU 1..2 b ]\nSPEC A [ a BU 0..1 (a | b) ]\n"
         "LTLSPEC F [0,2] a\nLTLSPEC G [1,3] (a | b)\n"
         "LTLSPEC (case w = 0ud2_1 : a; w = 0ud2_2 : b; esac | w = 0ud2_0 | w = 0ud2_3)\n",
         {"true", "false", "false", "false", "false", "false", "false"},
         {{}}},
        {"invariants over an input on a state without successors",
         "MODULE main\nIVAR i : boolean;\nVAR x : boolean;\n"
         "ASSIGN init(x) := FALSE; next(x) := TRUE;\nINVAR !x\n"
         "INVARSPEC (x & !x)\nINVARSPEC (i & !i)\nINVARSPEC (i | !i)\nINVARSPEC (i -> x)\n",
         {"false", "false", "true", "true"},
         {{}, {"-coi"}}},
        {"invariants over an input on a state with successors",
         "MODULE main\nIVAR i : boolean;\nVAR x : boolean;\n"
         "ASSIGN init(x) := FALSE; next(x) := i;\n"
         "INVARSPEC (i & !i) | !x\nINVARSPEC (i -> x)\nINVARSPEC next(x) = i\n",
         {"false", "false", "true"},
         {{}, {"-coi"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = write("model.smv", c.model);
        for (const Words& options : c.options) {
            expect_verdicts(model, c.verdicts, options);
        }
        for (const char* dump : {"-obm", "-ofm"}) {
            SCOPED_TRACE(dump);
            const std::string written = dir + "/dump.smv";
            ProgramOutcome outcome = run({dump, written, model});
            ASSERT_EQ(0, outcome.status) << outcome.err;
            for (const Words& options : c.options) {
                expect_verdicts(written, c.verdicts, options);
            }
        }
    }
}

} // namespace brannoc_cases
