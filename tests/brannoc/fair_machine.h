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

    States eval(const F& f) const {
        switch (f->kind) {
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
    switch (f->kind) {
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

} // namespace brannoc_fair

#endif
