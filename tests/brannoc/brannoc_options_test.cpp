// The brannoc program's options on random small models with constraints, fairness and
// deadlocks (random_models.h), judged by the explicit-state evaluator of fair_machine.h: fair CTL
// over the graph of state-input pairs (fair cycles by strongly connected components, under justice
// and compassion conditions that may read inputs), the LTL verdicts as fair-path questions on the
// same graph, and reachability for invariants. The default engine, the cone of influence, the
// AG-only search, both emptiness algorithms and bounded model checking (whose false verdicts must
// come with a real counterexample, and whose unproved properties claim nothing) are each compared
// with it; every printed counterexample replays on the explicit model (a trace of the cone of
// influence as the projection of a path of the model).
//
// The sample is seeded; BRANNOC_OPTIONS_MODELS sets the number of models and
// BRANNOC_OPTIONS_SEED the seed (TARNWICK_FULL_TESTS runs a larger sample).

#include "tests/brannoc/fair_machine.h"
#include "tests/brannoc/random_models.h"
#include "tests/brannoc/smv_reports.h"
#include "tests/support/run_program.h"
#include "tests/support/test_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brannoc_options {

using brannoc_fair::bounded_holds;
using brannoc_fair::fair_lasso_falsifies;
using brannoc_fair::FairCtl;
using brannoc_fair::FairGraph;
using brannoc_fair::kShapes;
using brannoc_fair::LtlShape;
using brannoc_fair::Replay;
using brannoc_fair::replay;
using brannoc_models::any;
using brannoc_models::conj;
using brannoc_models::disj;
using brannoc_models::F;
using brannoc_models::Formula;
using brannoc_models::Generator;
using brannoc_models::ltl_values;
using brannoc_models::make;
using brannoc_models::Model;
using brannoc_models::ModelKind;
using brannoc_models::neg;
using brannoc_models::take_listed;
using brannoc_reports::listed;
using brannoc_reports::Report;
using brannoc_reports::States;
using brannoc_reports::Valuation;
using test_support::ProgramOutcome;

struct Property {
    std::string kind; // "CTLSPEC", "LTLSPEC", "INVARSPEC"
    std::string text;
    F formula;
    bool holds;
    bool ag_only; // AG of a state formula
};

// The options compared; each run reads the whole model.
struct Option {
    const char* name;
    std::vector<std::string> words;
    bool bounded; // bounded model checking: only its claims count
    bool cone;    // traces show the cone's variables only
};

const Option kOptions[] = {
    {"default", {}, false, false},
    {"-coi", {"-coi"}, false, true},
    {"-AG", {"-AG"}, false, false},
    {"-ojeba EL_bwd", {"-ojeba", "EL_bwd"}, false, false},
    {"-ojeba EL_fwd", {"-ojeba", "EL_fwd"}, false, false},
    {"-bmc", {"-bmc"}, true, false},
    {"-bmc -coi", {"-bmc", "-coi"}, true, true},
};

class BrannocOptions : public brannoc_models::ProgramTest {};

TEST_F(BrannocOptions, VerdictsAndCounterexamplesEqualTheExplicitEvaluator) {
    const char* count_text = std::getenv("BRANNOC_OPTIONS_MODELS");
    const char* seed_text = std::getenv("BRANNOC_OPTIONS_SEED");
    int models = count_text != nullptr ? std::atoi(count_text) : test_support::sample_size(5, 200);
    Generator gen(seed_text != nullptr ? (unsigned)std::atol(seed_text) : 4242u,
                  ModelKind::Constrained);
    std::map<std::string, int> compared, refuted, replayed;
    for (int round = 0; round < models; ++round) {
        Model m = gen.model();
        FairCtl ctl(m);
        FairGraph graph(m);
        std::vector<Property> props;
        for (int k = 0; k < 4; ++k) {
            F f = gen.ctl(m, 1 + k % 3);
            props.push_back({"CTLSPEC", m.text(f), f, ctl.verdict(f), false});
        }
        F ag = make(Formula::AG, gen.prop(m));
        props.push_back({"CTLSPEC", m.text(ag), ag, ctl.verdict(ag), true});
        for (int k = 0; k < 4; ++k) {
            const LtlShape& shape = kShapes[(size_t)gen.pick(8)];
            F a = gen.prop(m);
            F b = gen.prop(m);
            F f = shape.formula(a, b);
            props.push_back(
                {"LTLSPEC", m.text(f), f, !shape.refuted(m, ctl, m.of(a), m.of(b)), false});
        }
        States reach = m.reachable();
        for (int k = 0; k < 2; ++k) {
            F a = gen.prop(m);
            props.push_back({"INVARSPEC", m.text(a), a, !any(reach, neg(m.of(a))), false});
        }
        std::string text = brannoc_models::with_properties(m, props);
        const std::string model = write("m" + std::to_string(round) + ".smv", text);
        SCOPED_TRACE(text);
        ProgramOutcome list = run({"-lp", model});
        ASSERT_EQ(0, list.status) << list.err;
        std::vector<std::string> texts = listed(list.out);
        ASSERT_EQ(props.size(), texts.size()) << list.out;

        for (const Option& option : kOptions) {
            std::vector<std::string> words = option.words;
            words.push_back(model);
            ProgramOutcome outcome = run(words);
            ASSERT_EQ(0, outcome.status) << option.name << "\n" << outcome.err;
            std::vector<Report> reports =
                brannoc_reports::reports_of(m.state_vars, m.input_vars, outcome.out);
            std::vector<bool> used(props.size(), false);
            for (const Report& r : reports) {
                if (r.line.rfind("-- cannot prove ", 0) == 0) {
                    // The bounded invariant check that could not decide claims nothing.
                    EXPECT_TRUE(option.bounded) << r.line;
                    continue;
                }
                size_t k = take_listed(texts, &used, r.line);
                ASSERT_LT(k, props.size()) << option.name << ": " << r.line;
                const Property& p = props[k];
                std::string where =
                    std::string(option.name) + ": " + p.kind + " " + p.text + "\n" + r.line;
                ASSERT_TRUE(r.value == "true" || r.value == "false") << where;
                if (option.bounded && p.kind == "LTLSPEC") {
                    EXPECT_TRUE(m.compassion.empty()) << where;
                    EXPECT_EQ("false", r.value) << where;
                }
                ++compared[option.name];
                EXPECT_EQ(p.holds ? "true" : "false", r.value) << where;
                if (r.value != "false" || p.holds || r.states.empty()) {
                    continue;
                }
                ++refuted[option.name];
                Replay path = replay(m, r);
                ASSERT_TRUE(path.ok) << where << ": the trace is no path of the model";
                ++replayed[option.name];
                if (p.kind == "CTLSPEC") {
                    States bad = neg(ctl.eval(p.formula));
                    EXPECT_TRUE(any(path.at[0], bad)) << where << ": its first state satisfies it";
                } else if (p.kind == "INVARSPEC") {
                    EXPECT_TRUE(any(path.at.back(), neg(m.of(p.formula)))) << where;
                } else if (fair_lasso_falsifies(m, graph, r, p.formula)) {
                    continue;
                } else {
                    // A path without loop: bounded checking alone, on a machine without
                    // fairness, from which it goes on forever.
                    std::vector<Valuation> w(r.states.begin(), r.states.end());
                    EXPECT_TRUE(option.bounded && !graph.has_fairness()) << where;
                    EXPECT_TRUE(bounded_holds(m, p.formula, w, 0, true)) << where;
                    EXPECT_TRUE(any(path.at.back(), ctl.fair))
                        << where << ": it ends in a deadlock";
                }
            }
            if (!option.bounded && std::string(option.name) != "-AG") {
                EXPECT_EQ(props.size(), reports.size()) << option.name << "\n" << outcome.out;
            }
        }
    }
    for (const Option& option : kOptions) {
        std::printf("%-14s %d models, %d verdicts, %d false, %d traces replayed\n", option.name,
                    models, compared[option.name], refuted[option.name], replayed[option.name]);
        EXPECT_GT(compared[option.name], 0) << option.name;
    }
}

// Constraints outside the property's cone that empty the initial states or cut every path, an
// AG property under fairness and deadlocks, and COMPASSION under CTL and bounded checking: the
// verdicts of every option are those of the default engine.
TEST_F(BrannocOptions, FixturesKeepTheirVerdictsUnderEveryOption) {
    struct Case {
        const char* name;
        const char* model;
        std::vector<std::string> verdicts; // in the order the default engine prints them
    };
    const Case cases[] = {
        {"INVAR outside the cone ends every path",
         "MODULE main\nVAR x : boolean; w : boolean;\n"
         "ASSIGN init(x) := FALSE; next(x) := !x; init(w) := FALSE; next(w) := TRUE;\n"
         "INVAR !w\nLTLSPEC G (!x)\nSPEC AG (!x)\nINVARSPEC !x\n",
         {"true", "true", "true"}},
        {"INIT outside the cone empties the initial states",
         "MODULE main\nVAR x : boolean; w : boolean;\n"
         "ASSIGN init(x) := FALSE; next(x) := !x; init(w) := TRUE; next(w) := TRUE;\n"
         "INIT !w\nLTLSPEC G (!x)\nSPEC AG (!x)\nINVARSPEC !x\n",
         {"true", "true", "true"}},
        {"TRANS outside the cone ends every path",
         "MODULE main\nVAR x : boolean; w : 0..3;\n"
         "ASSIGN init(x) := FALSE; next(x) := !x; init(w) := 0;\n"
         "TRANS next(w) = w + 1\nLTLSPEC G (!x)\nSPEC AG (!x)\nINVARSPEC !x\n",
         {"true", "true", "false"}},
        {"AG under fairness",
         "MODULE main\nVAR st : {s0, s1, s2};\nASSIGN init(st) := s0;\n"
         "next(st) := case st = s0 : {s1, s2}; st = s1 : s1; TRUE : s2; esac;\n"
         "FAIRNESS st = s2\nSPEC AG (st != s1)\n",
         {"true"}},
        {"AG with a deadlock",
         "MODULE main\nVAR st : {s0, s1, s2};\nASSIGN init(st) := s0;\n"
         "next(st) := case st = s0 : {s1, s2}; TRUE : st; esac;\n"
         "TRANS st != s1\nSPEC AG (st != s1)\n",
         {"true"}},
        {"COMPASSION",
         "MODULE main\nVAR st : {a, b, c};\nASSIGN init(st) := a;\n"
         "next(st) := case st = a : b; st = b : {a, c}; TRUE : c; esac;\n"
         "COMPASSION (st = b, st = c)\nSPEC AF (st = c)\nSPEC EG (st != c)\n"
         "LTLSPEC F (st = c)\n",
         {"true", "false", "true"}},
        {"COMPASSION over an input",
         "MODULE main\nIVAR go : boolean;\nVAR mode : {idle, busy};\n"
         "ASSIGN init(mode) := idle; next(mode) := case go : busy; TRUE : idle; esac;\n"
         "COMPASSION (go, mode = busy)\nSPEC AG AF (mode = busy)\nSPEC EG (mode = idle)\n"
         "LTLSPEC G F (mode = busy)\nLTLSPEC F G (mode = idle)\n",
         {"false", "true", "false", "false"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = write("fixture.smv", c.model);
        for (const Option& option : kOptions) {
            std::vector<std::string> words = option.words;
            words.push_back(model);
            ProgramOutcome outcome = run(words);
            ASSERT_EQ(0, outcome.status) << option.name << "\n" << outcome.err;
            std::vector<Report> reports = brannoc_reports::reports_of({}, {}, outcome.out);
            if (option.bounded) {
                // Invariants only, and no LTL verdict under COMPASSION.
                for (const Report& r : reports) {
                    EXPECT_EQ(std::string::npos, r.line.find("specification"))
                        << option.name << ": " << r.line;
                }
                continue;
            }
            std::vector<std::string> values;
            for (const Report& r : reports) {
                values.push_back(r.value);
            }
            EXPECT_EQ(c.verdicts, values) << option.name << "\n" << outcome.out;
        }
    }
}

} // namespace brannoc_options
