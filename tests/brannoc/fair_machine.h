#ifndef TESTS_BRANNOC_FAIR_MACHINE_H
#define TESTS_BRANNOC_FAIR_MACHINE_H

// The explicit-state evaluator of the random models (random_models.h) under their fairness
// conditions and deadlocks: fair cycles over the graph of state-input pairs, fair CTL with its
// bounded operators, LTL shapes as fair-path questions, the bounded semantics of paths without a
// loop, and the replay of printed counterexamples (unknown values matching anything).

#include "tests/brannoc/random_models.h"
#include "tests/brannoc/smv_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace brannoc_fair {

using brannoc_models::any;
using brannoc_models::conj;
using brannoc_models::disj;
using brannoc_models::F;
using brannoc_models::Formula;
using brannoc_models::ltl_values;
using brannoc_models::make;
using brannoc_models::Model;
using brannoc_models::neg;
using brannoc_reports::Report;
using brannoc_reports::States;
using brannoc_reports::Valuation;

// The fair part of the explicit machine under its fairness conditions (and extra justice sets).
class FairGraph {
public:
    FairGraph(const Model& m, std::vector<States> extra_justice = {}) : m_(m) {
        for (const auto& j : m.justice) {
            justice_.push_back(m.on_pairs(j.second));
        }
        for (States& j : extra_justice) {
            justice_.push_back(std::move(j));
        }
        for (const auto& c : m.compassion) {
            compassion_.emplace_back(m.on_pairs(c.first), m.on_pairs(c.second));
        }
    }

    // The states from which a fair path runs within the allowed states.
    States fair_states(const States& allowed) const {
        size_t ni = m_.inputs.size();
        std::vector<bool> nodes(m_.pairs(), false);
        for (size_t s = 0; s < m_.size(); ++s) {
            for (size_t i = 0; i < ni; ++i) {
                nodes[s * ni + i] = allowed[s] && m_.legal[s];
            }
        }
        std::vector<bool> core(m_.pairs(), false);
        fair_cycles(nodes, &core);
        // Backward closure of the core within the nodes.
        std::vector<bool> reach = core;
        for (bool grown = true; grown;) {
            grown = false;
            for (size_t p = 0; p < m_.pairs(); ++p) {
                if (reach[p] || !nodes[p]) {
                    continue;
                }
                for (int t : m_.succ[p / ni][p % ni]) {
                    for (size_t j = 0; j < ni && !reach[p]; ++j) {
                        reach[p] = reach[(size_t)t * ni + j];
                    }
                }
                grown = grown || reach[p];
            }
        }
        States result(m_.size(), false);
        for (size_t p = 0; p < m_.pairs(); ++p) {
            result[p / ni] = result[p / ni] || reach[p];
        }
        return result;
    }

    // Whether running around the loop of pairs forever is fair.
    bool fair_loop(const std::vector<size_t>& loop) const {
        auto meets = [&](const States& set) {
            for (size_t p : loop) {
                if (set[p]) {
                    return true;
                }
            }
            return false;
        };
        for (const States& j : justice_) {
            if (!meets(j)) {
                return false;
            }
        }
        for (const auto& c : compassion_) {
            if (meets(c.first) && !meets(c.second)) {
                return false;
            }
        }
        return true;
    }

    bool has_fairness() const { return !justice_.empty() || !compassion_.empty(); }

private:
    // Adds the pairs of the strongly connected parts of the nodes that are fair cycles; a part
    // meeting p and not q of a compassion pair is searched again without its p pairs.
    void fair_cycles(const std::vector<bool>& nodes, std::vector<bool>* core) const {
        size_t ni = m_.inputs.size();
        size_t n = m_.pairs();
        std::vector<int> index(n, -1), low(n, 0), component(n, -1);
        std::vector<bool> on_stack(n, false);
        std::vector<size_t> stack;
        int counter = 0, components = 0;
        std::function<void(size_t)> visit = [&](size_t v) {
            index[v] = low[v] = counter++;
            stack.push_back(v);
            on_stack[v] = true;
            for (int t : m_.succ[v / ni][v % ni]) {
                for (size_t j = 0; j < ni; ++j) {
                    size_t w = (size_t)t * ni + j;
                    if (!nodes[w]) {
                        continue;
                    }
                    if (index[w] < 0) {
                        visit(w);
                        low[v] = std::min(low[v], low[w]);
                    } else if (on_stack[w]) {
                        low[v] = std::min(low[v], index[w]);
                    }
                }
            }
            if (low[v] == index[v]) {
                while (true) {
                    size_t w = stack.back();
                    stack.pop_back();
                    on_stack[w] = false;
                    component[w] = components;
                    if (w == v) {
                        break;
                    }
                }
                ++components;
            }
        };
        for (size_t v = 0; v < n; ++v) {
            if (nodes[v] && index[v] < 0) {
                visit(v);
            }
        }
        for (int c = 0; c < components; ++c) {
            std::vector<size_t> members;
            for (size_t v = 0; v < n; ++v) {
                if (component[v] == c) {
                    members.push_back(v);
                }
            }
            bool cyclic = false;
            for (size_t v : members) {
                for (int t : m_.succ[v / ni][v % ni]) {
                    for (size_t j = 0; j < ni; ++j) {
                        cyclic = cyclic || component[(size_t)t * ni + j] == c;
                    }
                }
            }
            if (!cyclic) {
                continue;
            }
            bool just = true;
            for (const States& j : justice_) {
                bool meets = false;
                for (size_t v : members) {
                    meets = meets || j[v];
                }
                just = just && meets;
            }
            if (!just) {
                continue;
            }
            const States* broken = nullptr;
            for (const auto& pq : compassion_) {
                bool p = false, q = false;
                for (size_t v : members) {
                    p = p || pq.first[v];
                    q = q || pq.second[v];
                }
                if (p && !q) {
                    broken = &pq.first;
                    break;
                }
            }
            if (broken == nullptr) {
                for (size_t v : members) {
                    (*core)[v] = true;
                }
                continue;
            }
            std::vector<bool> rest(n, false);
            for (size_t v : members) {
                rest[v] = !(*broken)[v];
            }
            fair_cycles(rest, core);
        }
    }

    const Model& m_;
    std::vector<States> justice_;
    std::vector<std::pair<States, States>> compassion_;
};

// Fair CTL on the explicit machine, with the default engine's meaning: path quantifiers range
// over fair paths, and EX and EU end in fair states.
class FairCtl {
public:
    explicit FairCtl(const Model& m) : m_(m), graph_(m) {
        fair = graph_.fair_states(States(m.size(), true));
    }

    States ex(const States& g) const {
        States result(m_.size(), false);
        for (size_t s = 0; s < m_.size(); ++s) {
            for (const auto& targets : m_.succ[s]) {
                for (int t : targets) {
                    result[s] = result[s] || (g[(size_t)t] && fair[(size_t)t]);
                }
            }
        }
        return result;
    }
    States eu(const States& f, const States& g) const {
        States y = conj(g, fair);
        while (true) {
            States grown = disj(y, conj(f, ex(y)));
            if (grown == y) {
                return y;
            }
            y = grown;
        }
    }
    States eg(const States& g) const { return conj(g, graph_.fair_states(g)); }
    States all() const { return States(m_.size(), true); }
    States ax(const States& g) const { return neg(ex(neg(g))); }

    // The bounded operators over the steps lo to hi: a fair path (all fair paths for abu) on which
    // g holds at some step within them and f at every step before it (ebu, abu), or g at every
    // step within them (ebg).
    States ebu(const States& f, const States& g, int lo, int hi) const {
        States y = conj(g, fair);
        for (int k = 0; k < hi - lo; ++k) {
            y = disj(y, conj(f, ex(y)));
        }
        for (int k = 0; k < lo; ++k) {
            y = conj(f, ex(y));
        }
        return y;
    }
    States abu(const States& f, const States& g, int lo, int hi) const {
        States y = conj(g, fair);
        for (int k = 0; k < hi - lo; ++k) {
            y = disj(y, conj(f, ax(y)));
        }
        for (int k = 0; k < lo; ++k) {
            y = conj(f, ax(y));
        }
        return y;
    }
    States ebg(const States& g, int lo, int hi) const {
        States y = conj(g, fair);
        for (int k = 0; k < hi - lo; ++k) {
            y = conj(y, ex(y));
        }
        for (int k = 0; k < lo; ++k) {
            y = ex(y);
        }
        return y;
    }

    States eval(const F& f) const {
        switch (brannoc_models::is_propositional(f) ? Formula::EQ : f->kind) {
        case Formula::NOT:
            return neg(eval(f->a));
        case Formula::AND:
            return conj(eval(f->a), eval(f->b));
        case Formula::OR:
            return disj(eval(f->a), eval(f->b));
        case Formula::IMPLIES:
            return disj(neg(eval(f->a)), eval(f->b));
        case Formula::EX:
            return ex(eval(f->a));
        case Formula::AX:
            return neg(ex(neg(eval(f->a))));
        case Formula::EF:
            return eu(all(), eval(f->a));
        case Formula::AF:
            return neg(eg(neg(eval(f->a))));
        case Formula::EG:
            return eg(eval(f->a));
        case Formula::AG:
            return neg(eu(all(), neg(eval(f->a))));
        case Formula::EU:
            return eu(eval(f->a), eval(f->b));
        case Formula::AU: {
            States not_b = neg(eval(f->b));
            States not_a = neg(eval(f->a));
            return neg(disj(eu(not_b, conj(not_a, not_b)), eg(not_b)));
        }
        case Formula::EBF:
            return ebu(all(), eval(f->a), f->lo, f->hi);
        case Formula::EBG:
            return ebg(eval(f->a), f->lo, f->hi);
        case Formula::ABF:
            return neg(ebg(neg(eval(f->a)), f->lo, f->hi));
        case Formula::ABG:
            return neg(ebu(all(), neg(eval(f->a)), f->lo, f->hi));
        case Formula::EBU:
            return ebu(eval(f->a), eval(f->b), f->lo, f->hi);
        case Formula::ABU:
            return abu(eval(f->a), eval(f->b), f->lo, f->hi);
        default:
            return m_.of(f);
        }
    }

    // Whether every fair initial state satisfies the formula.
    bool verdict(const F& f) const { return !any(conj(m_.initial, fair), neg(eval(f))); }

    States fair;

private:
    const Model& m_;
    FairGraph graph_;
};

// An LTL property shape over state atoms, with whether some fair path from an initial state
// falsifies it.
struct LtlShape {
    std::function<F(F, F)> formula;
    std::function<bool(const Model&, const FairCtl&, const States&, const States&)> refuted;
};

const LtlShape kShapes[] = {
    {[](F a, F) { return make(Formula::GLOB, a); },
     [](const Model& m, const FairCtl& c, const States& a, const States&) {
         return any(m.initial, c.eu(c.all(), neg(a)));
     }},
    {[](F a, F) { return make(Formula::FUT, a); },
     [](const Model& m, const FairCtl& c, const States& a, const States&) {
         return any(m.initial, c.eg(neg(a)));
     }},
    {[](F a, F) { return make(Formula::GLOB, make(Formula::FUT, a)); },
     [](const Model& m, const FairCtl& c, const States& a, const States&) {
         return any(m.initial, c.eu(c.all(), c.eg(neg(a))));
     }},
    {[](F a, F) { return make(Formula::FUT, make(Formula::GLOB, a)); },
     [](const Model& m, const FairCtl&, const States& a, const States&) {
         // A fair path that leaves a infinitely often.
         States leaving(m.pairs());
         for (size_t p = 0; p < m.pairs(); ++p) {
             leaving[p] = !a[p / m.inputs.size()];
         }
         FairGraph more(m, {leaving});
         return any(m.initial, more.fair_states(States(m.size(), true)));
     }},
    {[](F a, F b) { return make(Formula::U, a, b); },
     [](const Model& m, const FairCtl& c, const States& a, const States& b) {
         States stay = conj(a, neg(b));
         return any(m.initial, disj(c.eu(stay, conj(neg(a), neg(b))), c.eg(stay)));
     }},
    {[](F a, F) { return make(Formula::X, a); },
     [](const Model& m, const FairCtl& c, const States& a, const States&) {
         return any(conj(m.initial, c.fair), c.ex(neg(a)));
     }},
    {[](F a, F b) { return make(Formula::GLOB, make(Formula::IMPLIES, a, make(Formula::X, b))); },
     [](const Model& m, const FairCtl& c, const States& a, const States& b) {
         return any(m.initial, c.eu(c.all(), conj(a, c.ex(neg(b)))));
     }},
    {[](F a, F b) { return make(Formula::GLOB, make(Formula::IMPLIES, a, make(Formula::FUT, b))); },
     [](const Model& m, const FairCtl& c, const States& a, const States& b) {
         return any(m.initial, c.eu(c.all(), conj(a, c.eg(neg(b)))));
     }},
};

// Whether the formula (negated: its negation) holds on the finite path by the bounded semantics
// of paths without loop: then it holds on every infinite path that starts with it.
inline bool bounded_holds(const Model& m, const F& f, const std::vector<Valuation>& w, size_t i,
                          bool negated) {
    size_t n = w.size();
    switch (brannoc_models::is_propositional(f) ? Formula::EQ : f->kind) {
    case Formula::NOT:
        return bounded_holds(m, f->a, w, i, !negated);
    case Formula::AND:
    case Formula::OR: {
        bool both = (f->kind == Formula::AND) != negated;
        bool a = bounded_holds(m, f->a, w, i, negated);
        bool b = bounded_holds(m, f->b, w, i, negated);
        return both ? a && b : a || b;
    }
    case Formula::IMPLIES: {
        bool a = bounded_holds(m, f->a, w, i, !negated);
        bool b = bounded_holds(m, f->b, w, i, negated);
        return negated ? a && b : a || b;
    }
    case Formula::X:
        return i + 1 < n && bounded_holds(m, f->a, w, i + 1, negated);
    case Formula::FUT:
    case Formula::GLOB:
        // Eventually (F, or G negated) needs a witness on the prefix; always never holds.
        if ((f->kind == Formula::FUT) == negated) {
            return false;
        }
        for (size_t j = i; j < n; ++j) {
            if (bounded_holds(m, f->a, w, j, negated)) {
                return true;
            }
        }
        return false;
    case Formula::U:
        for (size_t j = i; j < n; ++j) {
            // a U b: b at j, a before; its negation !a R !b: !a at j, !b up to j.
            if (!negated && bounded_holds(m, f->b, w, j, false)) {
                return true;
            }
            if (negated && bounded_holds(m, f->a, w, j, true) &&
                bounded_holds(m, f->b, w, j, true)) {
                return true;
            }
            if (!bounded_holds(m, negated ? f->b : f->a, w, j, negated)) {
                return false;
            }
        }
        return false;
    case Formula::FUT_IN:
    case Formula::GLOB_IN: {
        // Within the steps lo to hi: eventually needs a witness among them on the prefix, always
        // needs every one of them on it.
        bool eventually = (f->kind == Formula::FUT_IN) != negated;
        for (int step = f->lo; step <= f->hi; ++step) {
            size_t j = i + (size_t)step;
            if (j >= n) {
                return false;
            }
            bool here = bounded_holds(m, f->a, w, j, negated);
            if (here == eventually) {
                return eventually;
            }
        }
        return !eventually;
    }
    default:
        return m.holds(f, w[i], Valuation(m.input_vars.size(), -1)) != negated;
    }
}

// The states of the model that each step of the trace can be (unknown values match
// anything), each a transition under the step's input from the one before, from an initial
// state; the pairs taken as well. Empty when the trace is no path of the model.
struct Replay {
    std::vector<std::vector<bool>> at; // per step, the possible states
    bool ok = false;
};
inline bool matches(const Valuation& known, const Valuation& full) {
    for (size_t k = 0; k < known.size(); ++k) {
        if (known[k] >= 0 && known[k] != full[k]) {
            return false;
        }
    }
    return true;
}
inline Replay replay(const Model& m, const Report& r) {
    Replay result;
    for (size_t k = 0; k < r.states.size(); ++k) {
        std::vector<bool> here(m.size(), false);
        bool some = false;
        for (size_t s = 0; s < m.size(); ++s) {
            if (!matches(r.states[k], m.states[s])) {
                continue;
            }
            if (k == 0) {
                here[s] = m.initial[s];
            } else {
                for (size_t p = 0; p < m.size() && !here[s]; ++p) {
                    if (!result.at.back()[p]) {
                        continue;
                    }
                    for (size_t i = 0; i < m.inputs.size() && !here[s]; ++i) {
                        const std::vector<int>& targets = m.succ[p][i];
                        here[s] = matches(r.inputs[k], m.inputs[i]) &&
                                  std::count(targets.begin(), targets.end(), (int)s) > 0;
                    }
                }
            }
            some = some || here[s];
        }
        result.at.push_back(here);
        if (!some) {
            return result;
        }
    }
    result.ok = !r.states.empty();
    return result;
}

// Whether some loop of the lasso (its last state repeating the one at the loop start) is
// fair and falsifies the formula; the loop's pairs are the steps' states with the inputs of
// the steps leaving them.
inline bool fair_lasso_falsifies(const Model& m, const FairGraph& graph, const Report& r,
                                 const F& f) {
    size_t n = r.states.size();
    if (n < 2) {
        return false;
    }
    std::vector<Valuation> w(r.states.begin(), r.states.end() - 1);
    for (size_t loop = 0; loop + 1 < n; ++loop) {
        if (r.states[loop] != r.states.back() || ltl_values(m, f, w, loop)[0]) {
            continue;
        }
        // The pairs of the loop, every completion of unknown values allowed.
        std::vector<size_t> pairs;
        bool unknown = false;
        for (size_t k = loop; k + 1 < n; ++k) {
            int s = m.index_of(r.states[k]);
            size_t i = (size_t)(std::find(m.inputs.begin(), m.inputs.end(), r.inputs[k + 1]) -
                                m.inputs.begin());
            if (s >= (int)m.size() || i >= m.inputs.size()) {
                unknown = true;
                break;
            }
            pairs.push_back((size_t)s * m.inputs.size() + i);
        }
        if (unknown || graph.fair_loop(pairs)) {
            return true;
        }
    }
    return false;
}

// The machine whose states are a state of the model, the input leaving it and the values of the
// formula's past subformulas at that step, and the formula with those subformulas read from the
// state. Inputs and past values become state variables after the model's own (inputs keep their
// indices), the past values being a function of the path so far: each path of the model is one
// path of this machine, and an LTL question on the model one on the machine. The fairness
// conditions keep their meaning on the pairs.
struct Augmented {
    Model model;
    F formula;
    std::vector<F> past;    // the past subformulas, inner ones first
    std::vector<F> operand; // per past subformula, its operands read on the machine (a, b)
    std::vector<F> second;
    size_t memory_start = 0;

    // The past values at a step from the values at the step before (none at the first step).
    void remember(Valuation* now, const Valuation* before) const {
        Valuation none;
        for (size_t j = 0; j < past.size(); ++j) {
            size_t at = memory_start + j;
            auto read = [&](const F& f, const Valuation& v) { return model.holds(f, v, none); };
            bool previous = before != nullptr && (*before)[at] == 1;
            bool result = false;
            switch (past[j]->kind) {
            case Formula::YESTERDAY:
                result = before != nullptr && read(operand[j], *before);
                break;
            case Formula::WEAK_YESTERDAY:
                result = before == nullptr || read(operand[j], *before);
                break;
            case Formula::ONCE:
                result = read(operand[j], *now) || previous;
                break;
            case Formula::HISTORICALLY:
                result = read(operand[j], *now) && (before == nullptr || previous);
                break;
            case Formula::SINCE:
                result = read(second[j], *now) || (read(operand[j], *now) && previous);
                break;
            case Formula::TRIGGERED:
                result = read(second[j], *now) &&
                         (read(operand[j], *now) || before == nullptr || previous);
                break;
            default:
                ADD_FAILURE() << "not a past operator";
            }
            (*now)[at] = result ? 1 : 0;
        }
    }

    // The machine's valuation of a state with the input leaving it, after the given one.
    Valuation step(const Valuation& state, const Valuation& input, const Valuation* before) const {
        Valuation now = state;
        now.insert(now.end(), input.begin(), input.end());
        now.resize(model.state_vars.size(), 0);
        remember(&now, before);
        return now;
    }
};

inline F with_past_read(const F& f, std::vector<F>* past, const std::function<F(const F&)>& at) {
    if (f == nullptr) {
        return f;
    }
    if (f->kind == Formula::CASE) {
        std::vector<std::pair<F, F>> branches;
        for (const auto& branch : f->branches) {
            branches.emplace_back(with_past_read(branch.first, past, at),
                                  with_past_read(branch.second, past, at));
        }
        return brannoc_models::case_of(branches);
    }
    F a = with_past_read(f->a, past, at);
    F b = with_past_read(f->b, past, at);
    if (brannoc_models::is_past(f->kind)) {
        return at(f);
    }
    if (a == f->a && b == f->b) {
        return f;
    }
    auto copy = std::make_shared<Formula>(*f);
    copy->a = a;
    copy->b = b;
    return copy;
}

inline Augmented augment(const Model& m, const F& f) {
    Augmented result;
    Model& a = result.model;
    a.state_vars = m.state_vars;
    a.state_vars.insert(a.state_vars.end(), m.input_vars.begin(), m.input_vars.end());
    result.memory_start = a.state_vars.size();
    // Past subformulas become atoms, inner ones first; their operands are read on the machine.
    std::function<F(const F&)> at = [&](const F& p) {
        for (size_t j = 0; j < result.past.size(); ++j) {
            if (result.past[j] == p) {
                return brannoc_models::atom_of(Formula::EQ, (int)(result.memory_start + j), 1);
            }
        }
        result.operand.push_back(with_past_read(p->a, &result.past, at));
        result.second.push_back(with_past_read(p->b, &result.past, at));
        result.past.push_back(p);
        a.state_vars.push_back(
            brannoc_reports::Var{"past" + std::to_string(result.past.size()), {"FALSE", "TRUE"}});
        return brannoc_models::atom_of(Formula::EQ,
                                       (int)(result.memory_start + result.past.size() - 1), 1);
    };
    result.formula = with_past_read(f, &result.past, at);
    a.inputs = {Valuation()};
    a.justice = m.justice;
    a.compassion = m.compassion;
    std::map<Valuation, int> index;
    std::vector<size_t> origin;  // the model's state of each machine state
    std::vector<size_t> leaving; // and its input
    auto node = [&](const Valuation& v, size_t s, size_t i) {
        auto found = index.find(v);
        if (found != index.end()) {
            return found->second;
        }
        int n = (int)a.states.size();
        index[v] = n;
        a.states.push_back(v);
        a.initial.push_back(false);
        a.legal.push_back(true);
        a.succ.emplace_back(1);
        origin.push_back(s);
        leaving.push_back(i);
        return n;
    };
    for (size_t s = 0; s < m.size(); ++s) {
        if (!m.initial[s]) {
            continue;
        }
        for (size_t i = 0; i < m.inputs.size(); ++i) {
            a.initial[(size_t)node(result.step(m.states[s], m.inputs[i], nullptr), s, i)] = true;
        }
    }
    for (size_t n = 0; n < a.states.size(); ++n) {
        std::vector<int> targets;
        for (int t : m.succ[origin[n]][leaving[n]]) {
            for (size_t j = 0; j < m.inputs.size(); ++j) {
                Valuation before = a.states[n];
                targets.push_back(
                    node(result.step(m.states[(size_t)t], m.inputs[j], &before), (size_t)t, j));
            }
        }
        a.succ[n][0] = targets;
    }
    return result;
}

// Whether a lasso of the trace falsifies the LTL formula on a fair loop: its last state repeats
// the one at the loop start, the inputs are those printed (the one leaving the last state is
// the one into the state after the loop start), and the loop is unrolled until the past values at
// its start repeat. Unknown values outside the formula's cone are taken as fair.
inline bool lasso_falsifies(const Model& m, const FairGraph& graph, const Augmented& a,
                            const Report& r) {
    size_t n = r.states.size();
    if (n < 2) {
        return false;
    }
    for (size_t loop = 0; loop + 1 < n; ++loop) {
        if (r.states[loop] != r.states.back()) {
            continue;
        }
        auto input_leaving = [&](size_t k) { return r.inputs[k + 1 < n ? k + 1 : loop + 1]; };
        std::vector<Valuation> w;
        std::vector<size_t> pass_starts;
        std::vector<Valuation> entries;
        for (size_t k = 0; k + 1 < n; ++k) {
            w.push_back(a.step(r.states[k], input_leaving(k), w.empty() ? nullptr : &w.back()));
        }
        size_t start = loop;
        for (;;) {
            Valuation entry(w[start].begin() + (long)a.memory_start, w[start].end());
            auto seen = std::find(entries.begin(), entries.end(), entry);
            if (seen != entries.end()) {
                start = pass_starts[(size_t)(seen - entries.begin())];
                break;
            }
            entries.push_back(entry);
            pass_starts.push_back(start);
            size_t next_start = w.size();
            for (size_t k = loop; k + 1 < n; ++k) {
                w.push_back(a.step(r.states[k], input_leaving(k), &w.back()));
            }
            start = next_start;
        }
        // The last unrolled pass ends where the pass at `start` begins.
        w.resize(w.size() - (n - 1 - loop));
        if (ltl_values(a.model, a.formula, w, start)[0]) {
            continue;
        }
        std::vector<size_t> pairs;
        bool unknown = false;
        for (size_t k = loop; k + 1 < n; ++k) {
            int s = m.index_of(r.states[k]);
            const Valuation& in = input_leaving(k);
            size_t i = (size_t)(std::find(m.inputs.begin(), m.inputs.end(), in) - m.inputs.begin());
            if (s >= (int)m.size() || i >= m.inputs.size()) {
                unknown = true;
                break;
            }
            pairs.push_back((size_t)s * m.inputs.size() + i);
        }
        if (unknown || graph.fair_loop(pairs)) {
            return true;
        }
    }
    return false;
}

// COMPUTE on the fair machine, as the check defines it: MIN, the length of a shortest path from
// a reachable fair f-state to a reachable fair g-state through fair states (-1 for none); MAX,
// the largest number of steps a path from an f-state takes before a g-state, within the
// reachable fair states, fairness left out when no reachable state is fair (-1 for infinity, -2
// when there is no f-state or no g-state).
inline int fair_min_distance(const Model& m, const FairCtl& c, const States& f, const States& g) {
    States reach = m.reachable();
    States goal = conj(conj(g, c.fair), reach);
    States r = conj(conj(conj(f, c.fair), reach), m.legal);
    for (int i = 0;; ++i) {
        if (any(r, goal)) {
            return i;
        }
        States grown = disj(r, conj(m.post(r), c.fair));
        if (grown == r) {
            return -1;
        }
        r = grown;
    }
}

inline int fair_max_distance(const Model& m, const FairCtl& c, const States& f, const States& g) {
    States reach = m.reachable();
    States fair = any(c.fair, reach) ? c.fair : States(m.size(), true);
    States allowed = conj(conj(m.legal, reach), fair);
    if (!any(f, allowed) || !any(g, allowed)) {
        return -2;
    }
    States within = conj(allowed, neg(g));
    States r = within;
    for (int count = 0;; ++count) {
        if (!any(r, f)) {
            return count;
        }
        States back = conj(m.ex(r), within);
        if (back == r) {
            return -1;
        }
        r = back;
    }
}

// Whether the invariant's value depends on an input, over every valuation.
inline bool reads_inputs(const Model& m, const F& f) {
    for (const Valuation& s : m.states) {
        for (const Valuation& i : m.inputs) {
            if (m.holds(f, s, i) != m.holds(f, s, m.inputs[0])) {
                return true;
            }
        }
    }
    return false;
}

// An invariant whose value depends on an input holds when every transition from a reachable
// state satisfies it with the transition's input; any other invariant, when every reachable state
// satisfies it.
inline bool invariant_holds(const Model& m, const F& f) {
    States reach = m.reachable();
    bool transitions = reads_inputs(m, f);
    for (size_t s = 0; s < m.size(); ++s) {
        if (!reach[s]) {
            continue;
        }
        for (size_t i = 0; i < m.inputs.size(); ++i) {
            if ((!transitions || !m.succ[s][i].empty()) && !m.holds(f, m.states[s], m.inputs[i])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace brannoc_fair

#endif
