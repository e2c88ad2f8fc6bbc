// The brannoc program on random small models (random_models.h), judged by an explicit-state
// evaluator of this file: every CTL, LTL, PSL, INVAR and COMPUTE verdict, the reachable-state
// count, each printed counterexample replayed on the model (an initial state, transitions under
// the printed inputs, and a violation; the loop for LTL and PSL), the cone of influence and the
// written flat model.

#include "tests/brannoc/fair_machine.h"
#include "tests/brannoc/random_models.h"
#include "tests/brannoc/smv_reports.h"
#include "tests/support/run_program.h"
#include "tests/support/test_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brannoc_random {

using brannoc_models::any;
using brannoc_models::conj;
using brannoc_models::disj;
using brannoc_models::F;
using brannoc_models::Formula;
using brannoc_models::Generator;
using brannoc_models::make;
using brannoc_models::Model;
using brannoc_models::ModelKind;
using brannoc_models::neg;
using brannoc_models::take_listed;
using brannoc_reports::listed;
using brannoc_reports::replace_all;
using brannoc_reports::Report;
using brannoc_reports::States;
using brannoc_reports::Valuation;
using test_support::ProgramOutcome;

// The states satisfying a CTL formula (the relation is total: every state is fair).
States ctl_states(const Model& m, const F& f) {
    States all_states(m.size(), true);
    switch (f->kind) {
    case Formula::NOT:
        return neg(ctl_states(m, f->a));
    case Formula::AND:
        return conj(ctl_states(m, f->a), ctl_states(m, f->b));
    case Formula::OR:
        return disj(ctl_states(m, f->a), ctl_states(m, f->b));
    case Formula::IMPLIES:
        return disj(neg(ctl_states(m, f->a)), ctl_states(m, f->b));
    case Formula::EX:
        return m.ex(ctl_states(m, f->a));
    case Formula::AX:
        return neg(m.ex(neg(ctl_states(m, f->a))));
    case Formula::EF:
        return m.eu(all_states, ctl_states(m, f->a));
    case Formula::AF:
        return neg(m.eg(neg(ctl_states(m, f->a))));
    case Formula::EG:
        return m.eg(ctl_states(m, f->a));
    case Formula::AG:
        return neg(m.eu(all_states, neg(ctl_states(m, f->a))));
    case Formula::EU:
        return m.eu(ctl_states(m, f->a), ctl_states(m, f->b));
    case Formula::AU: {
        States not_b = neg(ctl_states(m, f->b));
        States not_a = neg(ctl_states(m, f->a));
        return neg(disj(m.eu(not_b, conj(not_a, not_b)), m.eg(not_b)));
    }
    default:
        return m.of(f);
    }
}

// MIN and MAX as distances between reachable states; -1 for infinity, -2 undefined.
int min_distance(const Model& m, const States& f, const States& g) {
    States reach = m.reachable();
    States r = conj(f, reach);
    for (int i = 0;; ++i) {
        if (any(conj(r, g), reach)) {
            return i;
        }
        States grown = disj(r, m.post(r));
        if (grown == r) {
            return -1;
        }
        r = grown;
    }
}
int max_distance(const Model& m, const States& f, const States& g) {
    States reach = m.reachable();
    if (!any(f, reach) || !any(g, reach)) {
        return -2;
    }
    States r = conj(neg(g), reach);
    for (int count = 0;; ++count) {
        if (!any(r, f)) {
            return count;
        }
        States back = conj(conj(m.ex(r), reach), neg(g));
        if (back == r) {
            return -1;
        }
        r = back;
    }
}

// Whether some loop of the path (its last state repeating the one at the loop start) falsifies
// the LTL formula.
bool some_loop_falsifies(const Model& m, const std::vector<int>& path, const F& f) {
    std::vector<Valuation> w;
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        w.push_back(m.states[(size_t)path[k]]);
    }
    for (size_t loop = 0; loop < w.size(); ++loop) {
        if (path[loop] == path.back() && !brannoc_models::ltl_values(m, f, w, loop)[0]) {
            return true;
        }
    }
    return false;
}

// The shape's PSL text on the two operands.
std::string psl_text(const char* shape, const Model& m, const F& a, const F& b) {
    return replace_all(replace_all(shape, "%a", "(" + m.text(a) + ")"), "%b",
                       "(" + m.text(b) + ")");
}

// An LTL property shape with its exact explicit verdict: whether some path from an initial
// state falsifies it.
struct LtlShape {
    std::function<F(F, F)> formula;
    std::function<bool(const Model&, const States&, const States&)> refuted;
    const char* psl; // the shape in PSL, with %a and %b, or null
};

const LtlShape kShapes[] = {
    {[](F a, F) { return make(Formula::GLOB, a); },
     [](const Model& m, const States& a, const States&) { return any(m.reachable(), neg(a)); },
     "always (%a)"},
    {[](F a, F) { return make(Formula::FUT, a); },
     [](const Model& m, const States& a, const States&) { return any(m.initial, m.eg(neg(a))); },
     nullptr},
    {[](F a, F) { return make(Formula::GLOB, make(Formula::FUT, a)); },
     [](const Model& m, const States& a, const States&) {
         return any(m.reachable(), m.eg(neg(a)));
     },
     nullptr},
    {[](F a, F) { return make(Formula::FUT, make(Formula::GLOB, a)); },
     [](const Model& m, const States& a, const States&) {
         // A reachable state without a on a cycle.
         States reach = m.reachable();
         for (size_t s = 0; s < m.size(); ++s) {
             if (!reach[s] || a[s]) {
                 continue;
             }
             States self(m.size(), false);
             self[s] = true;
             if (m.eu(States(m.size(), true), m.ex(self))[s]) {
                 return true;
             }
         }
         return false;
     },
     nullptr},
    {[](F a, F b) { return make(Formula::U, a, b); },
     [](const Model& m, const States& a, const States& b) {
         States stay = conj(a, neg(b));
         States out = m.eu(stay, conj(neg(a), neg(b)));
         States forever = m.eg(stay);
         for (size_t s = 0; s < m.size(); ++s) {
             if (m.initial[s] && (out[s] || forever[s])) {
                 return true;
             }
         }
         return false;
     },
     nullptr},
    {[](F a, F) { return make(Formula::X, a); },
     [](const Model& m, const States& a, const States&) { return any(m.initial, m.ex(neg(a))); },
     nullptr},
    {[](F a, F b) { return make(Formula::GLOB, make(Formula::IMPLIES, a, make(Formula::X, b))); },
     [](const Model& m, const States& a, const States& b) {
         return any(conj(m.reachable(), a), m.ex(neg(b)));
     },
     nullptr},
    {[](F a, F b) { return make(Formula::GLOB, make(Formula::IMPLIES, a, make(Formula::FUT, b))); },
     [](const Model& m, const States& a, const States& b) {
         return any(conj(m.reachable(), a), m.eg(neg(b)));
     },
     "always (%a -> eventually! %b)"},
};

// The properties of one model, in the order the program reports them: CTL, COMPUTE, LTL, PSL,
// INVAR.
struct Property {
    std::string kind; // "CTLSPEC", "COMPUTE", "LTLSPEC", "PSLSPEC", "INVARSPEC"
    std::string text;
    F formula;         // CTL or LTL formula; INVAR: the invariant
    std::string value; // the expected verdict: "true", "false", a number, "infinity", ...
};

// A random LTL property of some shape, and the same in PSL where the shape has a PSL form.
void add_ltl(Generator* gen, const Model& m, std::vector<Property>* ltl,
             std::vector<Property>* psl) {
    const LtlShape& shape = kShapes[(size_t)gen->pick(8)];
    F a = gen->prop(m);
    F b = gen->prop(m);
    F f = shape.formula(a, b);
    std::string value = shape.refuted(m, m.of(a), m.of(b)) ? "false" : "true";
    ltl->push_back({"LTLSPEC", m.text(f), f, value});
    if (shape.psl != nullptr) {
        psl->push_back({"PSLSPEC", psl_text(shape.psl, m, a, b), f, value});
    }
}

std::string distance_text(int d) {
    return d == -1 ? "infinity" : d == -2 ? "undefined" : std::to_string(d);
}

std::vector<Report> reports_of(const Model& m, const std::string& out) {
    return brannoc_reports::reports_of(m.state_vars, m.input_vars, out);
}

class BrannocRandomModels : public brannoc_models::ProgramTest {
protected:
    // The path of the report in the explicit machine, each step a transition under its input
    // from an initial state; empty after a failure.
    static std::vector<int> replay(const Model& m, const Report& r, const std::string& where) {
        std::vector<int> path;
        for (size_t k = 0; k < r.states.size(); ++k) {
            int s = m.index_of(r.states[k]);
            EXPECT_LT(s, (int)m.size()) << where << ": step " << k << " is no state";
            if (s >= (int)m.size()) {
                return {};
            }
            if (k == 0) {
                EXPECT_TRUE(m.initial[(size_t)s]) << where << ": the first state is not initial";
            } else {
                size_t i = (size_t)(std::find(m.inputs.begin(), m.inputs.end(), r.inputs[k]) -
                                    m.inputs.begin());
                EXPECT_LT(i, m.inputs.size()) << where << ": step " << k << " has no input";
                if (i >= m.inputs.size()) {
                    return {};
                }
                const std::vector<int>& targets = m.succ[(size_t)path.back()][i];
                EXPECT_NE(std::find(targets.begin(), targets.end(), s), targets.end())
                    << where << ": step " << k << " is no transition";
            }
            path.push_back(s);
        }
        return path;
    }
};

TEST_F(BrannocRandomModels, VerdictsAndCounterexamplesEqualTheExplicitEvaluator) {
    Generator gen(8181, ModelKind::Plain);
    int counterexamples = 0;
    std::map<std::string, int> falsified;
    for (int round = 0; round < 6; ++round) {
        Model m = gen.model();
        std::vector<Property> ctl, compute, ltl, psl, invar;
        for (int k = 0; k < 4; ++k) {
            F f = gen.ctl(m, 1 + k % 3);
            bool holds = !any(m.initial, neg(ctl_states(m, f)));
            ctl.push_back({"CTLSPEC", m.text(f), f, holds ? "true" : "false"});
        }
        for (int k = 0; k < 2; ++k) {
            F a = gen.prop(m);
            F b = gen.prop(m);
            std::string text =
                std::string(k == 0 ? "MIN" : "MAX") + " [ " + m.text(a) + ", " + m.text(b) + " ]";
            int d = k == 0 ? min_distance(m, m.of(a), m.of(b)) : max_distance(m, m.of(a), m.of(b));
            compute.push_back({"COMPUTE", text, nullptr, distance_text(d)});
        }
        for (int k = 0; k < 4; ++k) {
            add_ltl(&gen, m, &ltl, &psl);
        }
        for (int k = 0; k < 2; ++k) {
            F a = gen.prop(m);
            invar.push_back(
                {"INVARSPEC", m.text(a), a, any(m.reachable(), neg(m.of(a))) ? "false" : "true"});
        }
        std::vector<Property> all;
        for (auto* group : {&ctl, &compute, &ltl, &psl, &invar}) {
            all.insert(all.end(), group->begin(), group->end());
        }
        std::string text = brannoc_models::with_properties(m, all);
        const std::string model = write("m" + std::to_string(round) + ".smv", text);
        SCOPED_TRACE(text);

        // The printed formulas in database (file) order name the verdict lines, which come
        // in the order of the checks.
        ProgramOutcome list = run({"-lp", model});
        ASSERT_EQ(0, list.status) << list.err;
        std::vector<std::string> texts = listed(list.out);
        ASSERT_EQ(all.size(), texts.size()) << list.out;
        // All properties at once, with the reachable states.
        ProgramOutcome outcome = run({"-r", model});
        ASSERT_EQ(0, outcome.status) << outcome.err;
        std::vector<Report> reports = reports_of(m, outcome.out);
        ASSERT_EQ(all.size(), reports.size()) << outcome.out;
        std::vector<bool> used(all.size(), false);
        for (const Report& r : reports) {
            size_t k = take_listed(texts, &used, r.line);
            ASSERT_LT(k, all.size()) << r.line << " is no listed property";
            const Property& p = all[k];
            std::string where = p.kind + " " + p.text + "\n" + r.line;
            EXPECT_EQ(p.value, r.value) << where;
            if (r.value != "false" || p.value != "false") {
                continue;
            }
            ++falsified[p.kind];
            ASSERT_FALSE(r.states.empty()) << where << ": no counterexample";
            std::vector<int> path = replay(m, r, where);
            ASSERT_EQ(r.states.size(), path.size()) << where;
            ++counterexamples;
            if (p.kind == "CTLSPEC") {
                EXPECT_FALSE(ctl_states(m, p.formula)[(size_t)path[0]]) << where;
            } else if (p.kind == "INVARSPEC") {
                EXPECT_FALSE(m.of(p.formula)[(size_t)path.back()]) << where;
            } else {
                // A lasso: the last state repeats an earlier one, and the loop through one of
                // them falsifies the formula.
                ASSERT_GE(path.size(), 2u) << where;
                EXPECT_TRUE(some_loop_falsifies(m, path, p.formula))
                    << where << ": no loop of the trace falsifies it";
            }
        }
        States reach = m.reachable();
        char counts[160];
        std::snprintf(counts, sizeof counts, "reachable states: %g (2^%g) out of %g (2^%g)\n",
                      (double)std::count(reach.begin(), reach.end(), true),
                      std::log((double)std::count(reach.begin(), reach.end(), true)) /
                          0.6931471805599453,
                      (double)m.size(), std::log((double)m.size()) / 0.6931471805599453);
        EXPECT_NE(std::string::npos, outcome.out.find(counts)) << outcome.out;

        // The cone of influence changes no verdict.
        std::vector<std::string> lines;
        for (const Report& r : reports) {
            lines.push_back(r.line);
        }
        std::sort(lines.begin(), lines.end());
        ProgramOutcome coi = run({"-coi", model});
        ASSERT_EQ(0, coi.status) << coi.err;
        std::vector<std::string> coi_lines;
        for (const Report& r : reports_of(m, coi.out)) {
            coi_lines.push_back(r.line);
        }
        std::sort(coi_lines.begin(), coi_lines.end());
        EXPECT_EQ(lines, coi_lines);

        // The written flat model (its PSL properties are comments, and the daggifier names
        // shared subexpressions) gives the same verdicts.
        const std::string flat = dir + "/flat" + std::to_string(round) + ".smv";
        ProgramOutcome written = run({"-ofm", flat, model});
        ASSERT_EQ(0, written.status) << written.err;
        std::vector<Property> kept;
        for (const Property& p : all) {
            if (p.kind != "PSLSPEC") {
                kept.push_back(p);
            }
        }
        ProgramOutcome flat_list = run({"-lp", flat});
        ASSERT_EQ(0, flat_list.status) << flat_list.err;
        std::vector<std::string> flat_texts = listed(flat_list.out);
        ASSERT_EQ(kept.size(), flat_texts.size()) << flat_list.out;
        ProgramOutcome again = run({flat});
        ASSERT_EQ(0, again.status) << again.err;
        std::vector<Report> flat_reports = reports_of(m, again.out);
        ASSERT_EQ(kept.size(), flat_reports.size()) << again.out;
        std::vector<bool> flat_used(kept.size(), false);
        for (const Report& r : flat_reports) {
            size_t k = take_listed(flat_texts, &flat_used, r.line);
            ASSERT_LT(k, kept.size()) << r.line << " is no listed property";
            EXPECT_EQ(kept[k].value, r.value) << kept[k].text << "\n" << r.line;
        }
    }
    // The sample refutes properties of every kind.
    for (const char* kind : {"CTLSPEC", "LTLSPEC", "PSLSPEC", "INVARSPEC"}) {
        EXPECT_GT(falsified[kind], 1) << kind;
    }
    EXPECT_GT(counterexamples, 20);
}

// Forward Emerson-Lei decides the LTL and PSL properties as the explicit evaluator does and
// backs every "is false" with a lasso of the model that falsifies the formula.
TEST_F(BrannocRandomModels, ForwardEmersonLeiRefutesWithReplayableLassos) {
    Generator gen(8383, ModelKind::Plain);
    int lassos = 0;
    for (int round = 0; round < 5; ++round) {
        Model m = gen.model();
        // The database keeps the LTL properties before the PSL ones.
        std::vector<Property> all, psl;
        for (int k = 0; k < 4; ++k) {
            add_ltl(&gen, m, &all, &psl);
        }
        all.insert(all.end(), psl.begin(), psl.end());
        std::string text = brannoc_models::with_properties(m, all);
        const std::string model = write("m" + std::to_string(round) + ".smv", text);
        SCOPED_TRACE(text);
        ProgramOutcome list = run({"-lp", model});
        ASSERT_EQ(0, list.status) << list.err;
        std::vector<std::string> texts = listed(list.out);
        ASSERT_EQ(all.size(), texts.size()) << list.out;
        ProgramOutcome outcome = run({"-ojeba", "EL_fwd", model});
        ASSERT_EQ(0, outcome.status) << outcome.err;
        std::vector<Report> reports = reports_of(m, outcome.out);
        ASSERT_EQ(all.size(), reports.size()) << outcome.out;
        std::vector<bool> used(all.size(), false);
        for (const Report& r : reports) {
            size_t k = take_listed(texts, &used, r.line);
            ASSERT_LT(k, all.size()) << r.line << " is no listed property";
            const Property& p = all[k];
            std::string where = p.kind + " " + p.text + "\n" + r.line;
            EXPECT_EQ(p.value, r.value) << where;
            if (r.value != "false") {
                continue;
            }
            std::vector<int> path = replay(m, r, where);
            ASSERT_GE(path.size(), 2u) << where << ": no lasso";
            ASSERT_EQ(r.states.size(), path.size()) << where;
            EXPECT_TRUE(some_loop_falsifies(m, path, p.formula))
                << where << ": no loop of the trace falsifies it";
            ++lassos;
        }
    }
    EXPECT_GT(lassos, 5);
}

// The option differential: random models with arrays, set-valued DEFINEs, constraints, deadlocks
// and fairness, and properties of every kind over them: CTL with its bounded operators, COMPUTE,
// LTL with past, bounded and input operands and cases exhaustive in their context, PSL over
// inputs, invariants over inputs. Each model runs under every option set and its Boolean and
// flat dumps are read back; every verdict is judged by the fair-machine evaluator and every
// counterexample replayed. BRANNOC_RANDOM_MODELS sets the number of models, BRANNOC_RANDOM_SEED
// the seed; TARNWICK_FULL_TESTS runs a larger sample.

using brannoc_fair::Augmented;
using brannoc_fair::FairCtl;
using brannoc_fair::FairGraph;

// An LTL shape over two operands and bounds, with whether a fair path of the (augmented) machine
// falsifies it, and its PSL text where it has one.
struct LinearShape {
    std::function<F(F, F, int, int)> formula;
    std::function<bool(const Model&, const FairCtl&, const States&, const States&, int, int)>
        refuted;
    const char* psl;
};

std::vector<LinearShape> linear_shapes() {
    std::vector<LinearShape> shapes;
    const char* const psl[] = {"always (%a)",
                               nullptr,
                               "always (eventually! (%b))",
                               nullptr,
                               nullptr,
                               "next! (%a)",
                               "always (%a -> next! (%b))",
                               "always (%a -> eventually! (%b))"};
    for (size_t k = 0; k < 8; ++k) {
        const brannoc_fair::LtlShape& fair = brannoc_fair::kShapes[k];
        shapes.push_back({[fair](F a, F b, int, int) { return fair.formula(a, b); },
                          [fair](const Model& m, const FairCtl& c, const States& a, const States& b,
                                 int, int) { return fair.refuted(m, c, a, b); },
                          psl[k]});
    }
    // The PSL form of G F b above reads b: its LTL form is G F b.
    shapes[2].formula = [](F, F b, int, int) { return make(Formula::GLOB, make(Formula::FUT, b)); };
    shapes[2].refuted = [](const Model& m, const FairCtl& c, const States&, const States& b, int,
                           int) { return any(m.initial, c.eu(c.all(), c.eg(neg(b)))); };
    shapes.push_back(
        {[](F a, F, int lo, int hi) { return brannoc_models::bounded(Formula::FUT_IN, lo, hi, a); },
         [](const Model& m, const FairCtl& c, const States& a, const States&, int lo, int hi) {
             return any(m.initial, c.ebg(neg(a), lo, hi));
         },
         nullptr});
    shapes.push_back({[](F a, F, int lo, int hi) {
                          return brannoc_models::bounded(Formula::GLOB_IN, lo, hi, a);
                      },
                      [](const Model& m, const FairCtl& c, const States& a, const States&, int lo,
                         int hi) { return any(m.initial, c.ebu(c.all(), neg(a), lo, hi)); },
                      nullptr});
    shapes.push_back(
        {[](F a, F b, int lo, int hi) {
             return make(Formula::GLOB, make(Formula::IMPLIES, a,
                                             brannoc_models::bounded(Formula::FUT_IN, lo, hi, b)));
         },
         [](const Model& m, const FairCtl& c, const States& a, const States& b, int lo, int hi) {
             return any(m.initial, c.eu(c.all(), conj(a, c.ebg(neg(b), lo, hi))));
         },
         nullptr});
    shapes.push_back(
        {[](F a, F b, int lo, int hi) {
             return make(Formula::GLOB, make(Formula::IMPLIES, a,
                                             brannoc_models::bounded(Formula::GLOB_IN, lo, hi, b)));
         },
         [](const Model& m, const FairCtl& c, const States& a, const States& b, int lo, int hi) {
             return any(m.initial, c.eu(c.all(), conj(a, c.ebu(c.all(), neg(b), lo, hi))));
         },
         nullptr});
    shapes.push_back({[](F a, F b, int, int) {
                          return make(Formula::GLOB, make(Formula::NOT, make(Formula::AND, a,
                                                                             make(Formula::X, b))));
                      },
                      [](const Model& m, const FairCtl& c, const States& a, const States& b, int,
                         int) { return any(m.initial, c.eu(c.all(), conj(a, c.ex(b)))); },
                      "never (%a & next! (%b))"});
    return shapes;
}

// One property of a model with its expected verdict.
struct Judged {
    std::string kind; // "CTLSPEC", "COMPUTE", "LTLSPEC", "PSLSPEC", "INVARSPEC"
    std::string text;
    F formula;         // CTL: the formula; LTL, PSL: the formula on the augmented machine
    std::string value; // "true", "false" or the COMPUTE result
    bool ag_only = false;
    std::shared_ptr<Augmented> machine; // LTL, PSL
    bool transitions = false;           // INVARSPEC read on the transitions
    bool reads_inputs = false;          // LTL, PSL over inputs
};

Judged judged(const std::string& kind, const std::string& text, const F& formula,
              const std::string& value) {
    Judged j;
    j.kind = kind;
    j.text = text;
    j.formula = formula;
    j.value = value;
    return j;
}

// A set of options the differential runs every model under.
struct OptionSet {
    const char* name;
    std::vector<std::string> words;
    bool bounded; // bounded model checking: only its claims count
    bool ag_only; // the AG-only search skips the other CTL properties
};

const OptionSet kOptionSets[] = {
    {"default", {}, false, false},
    {"-coi", {"-coi"}, false, false},
    {"-sin on", {"-sin", "on"}, false, false},
    {"-sin on -coi", {"-sin", "on", "-coi"}, false, false},
    {"-df", {"-df"}, false, false},
    {"-df -coi", {"-df", "-coi"}, false, false},
    {"-ojeba EL_fwd", {"-ojeba", "EL_fwd"}, false, false},
    {"-flt", {"-flt"}, false, false},
    {"-AG", {"-AG"}, false, true},
    {"-dynamic", {"-dynamic"}, false, false},
    {"-mono", {"-mono"}, false, false},
    {"-iwls95 1", {"-iwls95", "1"}, false, false},
    {"-bmc", {"-bmc"}, true, false},
    {"-bmc -coi", {"-bmc", "-coi"}, true, false},
    {"-bmc -sin on", {"-bmc", "-sin", "on"}, true, false},
    {"-bmc -rin off", {"-bmc", "-rin", "off"}, true, false},
};

// The operands of the properties: propositions over states, inputs, past values and cases
// exhaustive in their context.
class Operands {
public:
    Operands(Generator* gen, const Model& m) : gen_(gen), m_(m) {}

    F state() { return gen_->prop(m_); }
    // A case whose conditions cover every state of its context.
    F exhaustive_case(bool inputs) {
        F c = gen_->atom(m_, inputs);
        F c2 = gen_->atom(m_, inputs);
        F x = gen_->atom(m_, inputs);
        F y = gen_->atom(m_, inputs);
        auto cased = [](std::vector<std::pair<F, F>> branches) {
            return brannoc_models::case_of(std::move(branches));
        };
        switch (gen_->pick(5)) {
        case 0:
            return cased({{c, x}, {make(Formula::NOT, c), y}});
        case 1:
            return cased({{c, x},
                          {c2, make(Formula::TRUE_)},
                          {make(Formula::NOT, make(Formula::OR, c, c2)), y}});
        case 2:
            return make(Formula::OR, make(Formula::NOT, c), cased({{c, x}}));
        case 3:
            return make(Formula::OR, cased({{c, x}}), make(Formula::NOT, c));
        default:
            return make(Formula::AND, c, cased({{c, x}}));
        }
    }
    F past(bool inputs) {
        F a = gen_->atom(m_, inputs);
        F b = gen_->atom(m_, inputs);
        static const Formula::Kind unary[] = {Formula::YESTERDAY, Formula::WEAK_YESTERDAY,
                                              Formula::ONCE, Formula::HISTORICALLY};
        switch (gen_->pick(6)) {
        case 0:
            return make(Formula::SINCE, a, b);
        case 1:
            return make(Formula::TRIGGERED, a, b);
        default: {
            F inner = make(unary[gen_->pick(4)], a);
            return gen_->pick(4) == 0 ? make(unary[gen_->pick(4)], inner) : inner;
        }
        }
    }
    // An operand of an LTL (past allowed) or PSL property.
    F linear(bool past_allowed) {
        bool inputs = !m_.input_vars.empty() && gen_->pick(2) == 0;
        F f;
        switch (gen_->pick(past_allowed ? 5 : 4)) {
        case 0:
            f = exhaustive_case(inputs);
            break;
        case 1:
            f = gen_->atom(m_, inputs);
            break;
        case 4:
            f = past(inputs);
            break;
        default:
            f = state();
        }
        if (gen_->pick(3) == 0) {
            f = make(gen_->pick(2) == 0 ? Formula::AND : Formula::OR, f, gen_->atom(m_, inputs));
        }
        return f;
    }
    F bounded_ctl() {
        static const Formula::Kind kinds[] = {Formula::EBF, Formula::EBG, Formula::ABF,
                                              Formula::ABG, Formula::EBU, Formula::ABU};
        Formula::Kind kind = kinds[gen_->pick(6)];
        int lo = gen_->pick(3);
        int hi = lo + gen_->pick(3);
        bool until = kind == Formula::EBU || kind == Formula::ABU;
        F f = brannoc_models::bounded(kind, lo, hi, state(), until ? state() : nullptr);
        switch (gen_->pick(3)) {
        case 0:
            return make(Formula::AG, make(Formula::IMPLIES, state(), f));
        case 1:
            return make(Formula::AND, f, gen_->ctl(m_, 1));
        default:
            return f;
        }
    }

private:
    Generator* gen_;
    const Model& m_;
};

bool mentions_input(const Model& m, const F& f) {
    if (f == nullptr) {
        return false;
    }
    if (f->kind == Formula::EQ) {
        return f->var >= (int)m.state_vars.size();
    }
    for (const auto& branch : f->branches) {
        if (mentions_input(m, branch.first) || mentions_input(m, branch.second)) {
            return true;
        }
    }
    return mentions_input(m, f->a) || mentions_input(m, f->b);
}

// The model's properties with their verdicts, in the order the file lists them.
std::vector<Judged> judged_properties(Generator* gen, const Model& m,
                                      const std::vector<LinearShape>& shapes) {
    FairCtl ctl(m);
    Operands operands(gen, m);
    std::vector<Judged> ctls, computes, ltls, psls, invars;
    auto ctl_property = [&](const F& f, bool ag_only) {
        ctls.push_back(judged("CTLSPEC", m.text(f), f, ctl.verdict(f) ? "true" : "false"));
        ctls.back().ag_only = ag_only;
    };
    for (int k = 0; k < 2; ++k) {
        ctl_property(gen->ctl(m, 1 + k), false);
    }
    ctl_property(operands.bounded_ctl(), false);
    F cased = operands.exhaustive_case(false);
    ctl_property(make(Formula::AG, make(Formula::OR, cased, operands.state())), true);
    for (int k = 0; k < 2; ++k) {
        F a = operands.state();
        F b = operands.state();
        std::string text =
            std::string(k == 0 ? "MIN" : "MAX") + " [ " + m.text(a) + ", " + m.text(b) + " ]";
        int d = k == 0 ? brannoc_fair::fair_min_distance(m, ctl, m.of(a), m.of(b))
                       : brannoc_fair::fair_max_distance(m, ctl, m.of(a), m.of(b));
        computes.push_back(judged("COMPUTE", text, nullptr, distance_text(d)));
    }
    auto linear = [&](bool psl) {
        size_t index;
        do {
            index = (size_t)gen->pick((int)shapes.size());
        } while (psl && shapes[index].psl == nullptr);
        const LinearShape& shape = shapes[index];
        F a = operands.linear(!psl);
        F b = operands.linear(!psl);
        int lo = gen->pick(3);
        int hi = lo + gen->pick(3);
        auto machine =
            std::make_shared<Augmented>(brannoc_fair::augment(m, make(Formula::AND, a, b)));
        F a2 = machine->formula->a;
        F b2 = machine->formula->b;
        machine->formula = shape.formula(a2, b2, lo, hi);
        FairCtl on_machine(machine->model);
        bool refuted = shape.refuted(machine->model, on_machine, machine->model.of(a2),
                                     machine->model.of(b2), lo, hi);
        F f = shape.formula(a, b, lo, hi);
        bool inputs = mentions_input(m, f);
        Judged j =
            judged(psl ? "PSLSPEC" : "LTLSPEC", psl ? psl_text(shape.psl, m, a, b) : m.text(f),
                   machine->formula, refuted ? "false" : "true");
        j.machine = machine;
        j.reads_inputs = inputs;
        (psl ? psls : ltls).push_back(j);
    };
    for (int k = 0; k < 4; ++k) {
        linear(false);
    }
    for (int k = 0; k < 2; ++k) {
        linear(true);
    }
    for (int k = 0; k < 2; ++k) {
        F a = k == 0 ? operands.state() : operands.linear(false);
        Judged j = judged("INVARSPEC", m.text(a), a,
                          brannoc_fair::invariant_holds(m, a) ? "true" : "false");
        j.transitions = brannoc_fair::reads_inputs(m, a);
        invars.push_back(j);
    }
    std::vector<Judged> all;
    for (auto* group : {&ctls, &computes, &ltls, &psls, &invars}) {
        all.insert(all.end(), group->begin(), group->end());
    }
    return all;
}

// Counts of one option set.
struct Tally {
    int models = 0;
    int verdicts = 0;
    int refuted = 0;
    int replayed = 0;
};

class BrannocOptionDifferential : public BrannocRandomModels {
protected:
    // Whether a state the step can be violates the invariant: on the transitions, the step
    // leaving it under the next step's input.
    static bool violated_at(const Model& m, const brannoc_fair::Replay& path, const Report& r,
                            const Judged& p) {
        size_t last = path.at.size() - 1;
        if (!p.transitions) {
            return any(path.at[last], neg(m.of(p.formula)));
        }
        if (last == 0) {
            return false;
        }
        for (size_t s = 0; s < m.size(); ++s) {
            for (size_t i = 0; i < m.inputs.size() && path.at[last - 1][s]; ++i) {
                if (brannoc_fair::matches(r.inputs[last], m.inputs[i]) && !m.succ[s][i].empty() &&
                    !m.holds(p.formula, m.states[s], m.inputs[i])) {
                    return true;
                }
            }
        }
        return false;
    }

    // The run of one option set (or of a dump) judged against the expected verdicts; the texts
    // are the program's list of the properties it read.
    void judge(const Model& m, const std::vector<Judged>& props,
               const std::vector<std::string>& texts, const OptionSet& option,
               const std::string& model, bool dump, Tally* tally) {
        std::vector<std::string> words = option.words;
        words.push_back(model);
        ProgramOutcome outcome = run(words);
        std::string where = std::string(option.name) + (dump ? " (dump)" : "");
        ASSERT_EQ(0, outcome.status) << where << "\n" << outcome.err;
        for (const char* text : {"internal error", "TYPE ERROR", "terminated by", "Sanitizer"}) {
            EXPECT_EQ(std::string::npos, outcome.err.find(text)) << where << "\n" << outcome.err;
        }
        if (!option.bounded) {
            EXPECT_EQ(std::string::npos, outcome.err.find("not exhaustive")) << where << "\n"
                                                                             << outcome.err;
        }
        ++tally->models;
        FairGraph graph(m);
        FairCtl ctl(m);
        std::vector<Report> reports = reports_of(m, outcome.out);
        std::vector<bool> used(props.size(), false);
        size_t answered = 0;
        for (const Report& r : reports) {
            if (r.line.rfind("-- cannot prove ", 0) == 0) {
                EXPECT_TRUE(option.bounded) << where << ": " << r.line;
                continue;
            }
            size_t k = take_listed(texts, &used, r.line);
            ASSERT_LT(k, props.size()) << where << ": " << r.line << "\n" << outcome.out;
            const Judged& p = props[k];
            std::string about = where + ": " + p.kind + " " + p.text + "\n" + r.line;
            ++answered;
            ++tally->verdicts;
            EXPECT_EQ(p.value, r.value) << about;
            if (r.value != "false" || p.value != "false" || dump || r.states.empty()) {
                continue;
            }
            ++tally->refuted;
            brannoc_fair::Replay path = brannoc_fair::replay(m, r);
            ASSERT_TRUE(path.ok) << about << ": the trace is no path of the model\n" << outcome.out;
            if (p.kind == "CTLSPEC") {
                EXPECT_TRUE(any(path.at[0], neg(ctl.eval(p.formula))))
                    << about << ": its first state satisfies it";
            } else if (p.kind == "INVARSPEC") {
                EXPECT_TRUE(violated_at(m, path, r, p)) << about << ": its end satisfies it";
            } else if (!brannoc_fair::lasso_falsifies(m, graph, *p.machine, r)) {
                // A path without a loop: bounded checking alone, on a machine without fairness,
                // from which the path goes on forever; the bounded meaning of an input at its
                // last step is not the one of the machine, so only the path is checked then.
                EXPECT_TRUE(option.bounded && !graph.has_fairness()) << about << "\n"
                                                                     << outcome.out;
                EXPECT_TRUE(any(path.at.back(), ctl.fair)) << about << ": it ends in a deadlock";
                if (!p.reads_inputs) {
                    std::vector<Valuation> w;
                    for (size_t k2 = 0; k2 < r.states.size(); ++k2) {
                        Valuation input(m.input_vars.size(), -1);
                        if (k2 + 1 < r.states.size()) {
                            input = r.inputs[k2 + 1];
                        }
                        w.push_back(
                            p.machine->step(r.states[k2], input, w.empty() ? nullptr : &w.back()));
                    }
                    EXPECT_TRUE(
                        brannoc_fair::bounded_holds(p.machine->model, p.formula, w, 0, true))
                        << about;
                }
            }
            ++tally->replayed;
        }
        if (!option.bounded && !option.ag_only) {
            EXPECT_EQ(props.size(), answered) << where << "\n" << outcome.out;
        }
    }

    // One model under every option set, then its dumps read back; a failed step ends only the
    // model's checks.
    void check_model(Generator* gen, const std::vector<LinearShape>& shapes,
                     std::map<std::string, Tally>* tallies) {
        Model m = gen->model();
        std::vector<Judged> props = judged_properties(gen, m, shapes);
        std::string text = m.smv();
        for (const Judged& p : props) {
            text += p.kind + " " + p.text + (p.kind == "PSLSPEC" ? ";\n" : "\n");
        }
        const std::string model = write("m.smv", text);
        SCOPED_TRACE(text);
        ProgramOutcome list = run({"-lp", model});
        ASSERT_EQ(0, list.status) << list.err;
        std::vector<std::string> texts = listed(list.out);
        ASSERT_EQ(props.size(), texts.size()) << list.out;
        for (const OptionSet& option : kOptionSets) {
            judge(m, props, texts, option, model, false, &(*tallies)[option.name]);
        }
        // The dumps hold every property but the PSL ones, which they keep as comments.
        std::vector<Judged> kept;
        for (const Judged& p : props) {
            if (p.kind != "PSLSPEC") {
                kept.push_back(p);
            }
        }
        for (const char* dump : {"-obm", "-ofm"}) {
            const std::string written = dir + "/dump.smv";
            ProgramOutcome made = run({dump, written, model});
            ASSERT_EQ(0, made.status) << dump << "\n" << made.err;
            ProgramOutcome dump_list = run({"-lp", written});
            ASSERT_EQ(0, dump_list.status) << dump << "\n"
                                           << dump_list.err << "\n"
                                           << test_support::read_text_file(written);
            std::vector<std::string> dump_texts = listed(dump_list.out);
            ASSERT_EQ(kept.size(), dump_texts.size()) << dump_list.out;
            OptionSet read_back{dump, {}, false, false};
            judge(m, kept, dump_texts, read_back, written, true, &(*tallies)[dump]);
        }
    }
};

TEST_F(BrannocOptionDifferential, EveryOptionSetAndDumpAgreesWithTheFairMachine) {
    const char* count_text = std::getenv("BRANNOC_RANDOM_MODELS");
    const char* seed_text = std::getenv("BRANNOC_RANDOM_SEED");
    int models = count_text != nullptr ? std::atoi(count_text) : test_support::sample_size(2, 100);
    unsigned seed = seed_text != nullptr ? (unsigned)std::atol(seed_text) : 9090u;
    Generator gen(seed, ModelKind::Rich);
    std::vector<LinearShape> shapes = linear_shapes();
    std::map<std::string, Tally> tallies;
    for (int round = 0; round < models; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " model " + std::to_string(round));
        check_model(&gen, shapes, &tallies);
    }
    for (const auto& entry : tallies) {
        std::printf("%-14s %d models, %d verdicts, %d false, %d traces replayed\n",
                    entry.first.c_str(), entry.second.models, entry.second.verdicts,
                    entry.second.refuted, entry.second.replayed);
    }
}

} // namespace brannoc_random
