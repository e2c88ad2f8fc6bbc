// The brannoc program on random small models (random_models.h), judged by an explicit-state
// evaluator of this file: every CTL, LTL, PSL, INVAR and COMPUTE verdict, the reachable-state
// count, each printed counterexample replayed on the model (an initial state, transitions under
// the printed inputs, and a violation; the loop for LTL and PSL), the cone of influence and the
// written flat model.

#include "tests/brannoc/random_models.h"
#include "tests/brannoc/smv_reports.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

} // namespace brannoc_random
