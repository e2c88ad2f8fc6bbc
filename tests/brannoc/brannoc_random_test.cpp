// The brannoc program on random small models, judged by an explicit-state evaluator of this file:
// every CTL, LTL, PSL, INVAR and COMPUTE verdict, the reachable-state count, each printed
// counterexample replayed on the model (an initial state, transitions under the printed inputs,
// and a violation; the loop for LTL and PSL), the cone of influence and the written flat model.

#include "tests/brannoc/smv_reports.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace brannoc_random {

using brannoc_reports::formula_of;
using brannoc_reports::listed;
using brannoc_reports::replace_all;
using brannoc_reports::Report;
using brannoc_reports::States;
using brannoc_reports::Valuation;
using brannoc_reports::Var;
using test_support::ProgramOutcome;

// Propositional and temporal formulas.
struct Formula;
typedef std::shared_ptr<const Formula> F;
struct Formula {
    enum Kind { EQ, TRUE_, NOT, AND, OR, IMPLIES, EX, AX, EF, AF, EG, AG, EU, AU, X, FUT, GLOB, U };
    Kind kind;
    int var = 0;   // EQ: the variable (states, then inputs)
    int value = 0; // EQ: its value
    F a, b;
};

F make(Formula::Kind kind, F a = nullptr, F b = nullptr) {
    auto f = std::make_shared<Formula>();
    f->kind = kind;
    f->a = std::move(a);
    f->b = std::move(b);
    return f;
}

F eq(int var, int value) {
    auto f = std::make_shared<Formula>();
    f->kind = Formula::EQ;
    f->var = var;
    f->value = value;
    return f;
}

struct Model {
    std::vector<Var> state_vars;
    std::vector<Var> input_vars;
    // Per state variable: its possible initial values (empty: any).
    std::vector<std::vector<int>> init;
    // Per state variable: guarded choices, the first guard that holds picks the value set.
    std::vector<std::vector<std::pair<F, std::vector<int>>>> next;

    std::string text(const F& f) const {
        switch (f->kind) {
        case Formula::EQ: {
            const Var& v = f->var < (int)state_vars.size()
                               ? state_vars[(size_t)f->var]
                               : input_vars[(size_t)f->var - state_vars.size()];
            return v.name + " = " + v.values[(size_t)f->value];
        }
        case Formula::TRUE_:
            return "TRUE";
        case Formula::NOT:
            return "!(" + text(f->a) + ")";
        case Formula::AND:
            return "(" + text(f->a) + " & " + text(f->b) + ")";
        case Formula::OR:
            return "(" + text(f->a) + " | " + text(f->b) + ")";
        case Formula::IMPLIES:
            return "(" + text(f->a) + " -> " + text(f->b) + ")";
        case Formula::EX:
            return "EX (" + text(f->a) + ")";
        case Formula::AX:
            return "AX (" + text(f->a) + ")";
        case Formula::EF:
            return "EF (" + text(f->a) + ")";
        case Formula::AF:
            return "AF (" + text(f->a) + ")";
        case Formula::EG:
            return "EG (" + text(f->a) + ")";
        case Formula::AG:
            return "AG (" + text(f->a) + ")";
        case Formula::EU:
            return "E [ " + text(f->a) + " U " + text(f->b) + " ]";
        case Formula::AU:
            return "A [ " + text(f->a) + " U " + text(f->b) + " ]";
        case Formula::X:
            return "X (" + text(f->a) + ")";
        case Formula::FUT:
            return "F (" + text(f->a) + ")";
        case Formula::GLOB:
            return "G (" + text(f->a) + ")";
        case Formula::U:
            return "(" + text(f->a) + " U " + text(f->b) + ")";
        }
        return "";
    }

    std::string values_text(const Var& v, const std::vector<int>& values) const {
        if (values.size() == 1) {
            return v.values[(size_t)values[0]];
        }
        std::string result = "{";
        for (size_t k = 0; k < values.size(); ++k) {
            result += (k == 0 ? "" : ", ") + v.values[(size_t)values[k]];
        }
        return result + "}";
    }

    std::string smv() const {
        std::string result = "MODULE main\nVAR\n";
        auto declare = [](const Var& v) {
            std::string line = "  " + v.name + " : ";
            if (v.values[0] == "FALSE") {
                return line + "boolean;\n";
            }
            if (v.values[0] == "0") {
                return line + "0.." + std::to_string(v.values.size() - 1) + ";\n";
            }
            line += "{";
            for (size_t k = 0; k < v.values.size(); ++k) {
                line += (k == 0 ? "" : ", ") + v.values[k];
            }
            return line + "};\n";
        };
        for (const Var& v : state_vars) {
            result += declare(v);
        }
        if (!input_vars.empty()) {
            result += "IVAR\n";
            for (const Var& v : input_vars) {
                result += declare(v);
            }
        }
        result += "ASSIGN\n";
        for (size_t k = 0; k < state_vars.size(); ++k) {
            const Var& v = state_vars[k];
            if (!init[k].empty()) {
                result += "  init(" + v.name + ") := " + values_text(v, init[k]) + ";\n";
            }
            result += "  next(" + v.name + ") := case\n";
            for (const auto& choice : next[k]) {
                result +=
                    "    " + text(choice.first) + " : " + values_text(v, choice.second) + ";\n";
            }
            result += "  esac;\n";
        }
        return result;
    }

    // The explicit machine.
    std::vector<Valuation> states; // every valuation of the state variables
    std::vector<Valuation> inputs; // every valuation of the inputs
    States initial;
    // succ[s][i]: the successors of state s under input i.
    std::vector<std::vector<std::vector<int>>> succ;

    static std::vector<Valuation> all(const std::vector<Var>& vars) {
        std::vector<Valuation> result = {{}};
        for (const Var& v : vars) {
            std::vector<Valuation> grown;
            for (const Valuation& partial : result) {
                for (int value = 0; value < (int)v.values.size(); ++value) {
                    Valuation more = partial;
                    more.push_back(value);
                    grown.push_back(more);
                }
            }
            result = grown;
        }
        return result;
    }

    bool holds(const F& f, const Valuation& state, const Valuation& input) const {
        switch (f->kind) {
        case Formula::EQ:
            return f->var < (int)state.size() ? state[(size_t)f->var] == f->value
                                              : input[(size_t)f->var - state.size()] == f->value;
        case Formula::TRUE_:
            return true;
        case Formula::NOT:
            return !holds(f->a, state, input);
        case Formula::AND:
            return holds(f->a, state, input) && holds(f->b, state, input);
        case Formula::OR:
            return holds(f->a, state, input) || holds(f->b, state, input);
        case Formula::IMPLIES:
            return !holds(f->a, state, input) || holds(f->b, state, input);
        default:
            ADD_FAILURE() << "not propositional";
            return false;
        }
    }

    int index_of(const Valuation& state) const {
        return (int)(std::find(states.begin(), states.end(), state) - states.begin());
    }

    void explore() {
        states = all(state_vars);
        inputs = all(input_vars);
        succ.assign(states.size(), std::vector<std::vector<int>>(inputs.size()));
        for (size_t s = 0; s < states.size(); ++s) {
            bool is_initial = true;
            for (size_t k = 0; k < state_vars.size(); ++k) {
                is_initial =
                    is_initial && (init[k].empty() ||
                                   std::count(init[k].begin(), init[k].end(), states[s][k]) > 0);
            }
            initial.push_back(is_initial);
            for (size_t i = 0; i < inputs.size(); ++i) {
                std::vector<Valuation> targets = {{}};
                for (size_t k = 0; k < state_vars.size(); ++k) {
                    std::vector<int> values;
                    for (const auto& choice : next[k]) {
                        if (holds(choice.first, states[s], inputs[i])) {
                            values = choice.second;
                            break;
                        }
                    }
                    std::vector<Valuation> grown;
                    for (const Valuation& partial : targets) {
                        for (int value : values) {
                            Valuation more = partial;
                            more.push_back(value);
                            grown.push_back(more);
                        }
                    }
                    targets = grown;
                }
                for (const Valuation& t : targets) {
                    succ[s][i].push_back(index_of(t));
                }
            }
        }
    }

    size_t size() const { return states.size(); }

    States of(const F& f) const {
        States result;
        for (const Valuation& s : states) {
            result.push_back(holds(f, s, {}));
        }
        return result;
    }

    // Some successor (under some input) in the set.
    States ex(const States& set) const {
        States result(size(), false);
        for (size_t s = 0; s < size(); ++s) {
            for (const auto& targets : succ[s]) {
                for (int t : targets) {
                    result[s] = result[s] || set[(size_t)t];
                }
            }
        }
        return result;
    }
    States eu(const States& a, const States& b) const {
        States z = b;
        while (true) {
            States e = ex(z);
            States grown = z;
            for (size_t s = 0; s < size(); ++s) {
                grown[s] = z[s] || (a[s] && e[s]);
            }
            if (grown == z) {
                return z;
            }
            z = grown;
        }
    }
    States eg(const States& a) const {
        States z = a;
        while (true) {
            States e = ex(z);
            States shrunk = z;
            for (size_t s = 0; s < size(); ++s) {
                shrunk[s] = z[s] && e[s];
            }
            if (shrunk == z) {
                return z;
            }
            z = shrunk;
        }
    }
    States reachable() const {
        States z = initial;
        while (true) {
            States grown = z;
            for (size_t s = 0; s < size(); ++s) {
                if (!z[s]) {
                    continue;
                }
                for (const auto& targets : succ[s]) {
                    for (int t : targets) {
                        grown[(size_t)t] = true;
                    }
                }
            }
            if (grown == z) {
                return z;
            }
            z = grown;
        }
    }

    // The states satisfying a CTL formula (the relation is total: every state is fair).
    States ctl(const F& f) const {
        auto negate = [](States a) {
            a.flip();
            return a;
        };
        auto both = [](States a, const States& b) {
            for (size_t s = 0; s < a.size(); ++s) {
                a[s] = a[s] && b[s];
            }
            return a;
        };
        auto either = [](States a, const States& b) {
            for (size_t s = 0; s < a.size(); ++s) {
                a[s] = a[s] || b[s];
            }
            return a;
        };
        States all_states(size(), true);
        switch (f->kind) {
        case Formula::NOT:
            return negate(ctl(f->a));
        case Formula::AND:
            return both(ctl(f->a), ctl(f->b));
        case Formula::OR:
            return either(ctl(f->a), ctl(f->b));
        case Formula::IMPLIES:
            return either(negate(ctl(f->a)), ctl(f->b));
        case Formula::EX:
            return ex(ctl(f->a));
        case Formula::AX:
            return negate(ex(negate(ctl(f->a))));
        case Formula::EF:
            return eu(all_states, ctl(f->a));
        case Formula::AF:
            return negate(eg(negate(ctl(f->a))));
        case Formula::EG:
            return eg(ctl(f->a));
        case Formula::AG:
            return negate(eu(all_states, negate(ctl(f->a))));
        case Formula::EU:
            return eu(ctl(f->a), ctl(f->b));
        case Formula::AU: {
            States not_b = negate(ctl(f->b));
            States not_a = negate(ctl(f->a));
            return negate(either(eu(not_b, both(not_a, not_b)), eg(not_b)));
        }
        default:
            return of(f);
        }
    }

    // MIN and MAX as distances between reachable states; -1 for infinity, -2 undefined.
    int min_distance(const States& f, const States& g) const {
        States reach = reachable();
        States r(size(), false);
        for (size_t s = 0; s < size(); ++s) {
            r[s] = f[s] && reach[s];
        }
        for (int i = 0;; ++i) {
            for (size_t s = 0; s < size(); ++s) {
                if (r[s] && g[s] && reach[s]) {
                    return i;
                }
            }
            States grown = r;
            for (size_t s = 0; s < size(); ++s) {
                if (!r[s]) {
                    continue;
                }
                for (const auto& targets : succ[s]) {
                    for (int t : targets) {
                        grown[(size_t)t] = true;
                    }
                }
            }
            if (grown == r) {
                return -1;
            }
            r = grown;
        }
    }
    int max_distance(const States& f, const States& g) const {
        States reach = reachable();
        bool start = false;
        bool goal = false;
        for (size_t s = 0; s < size(); ++s) {
            start = start || (f[s] && reach[s]);
            goal = goal || (g[s] && reach[s]);
        }
        if (!start || !goal) {
            return -2;
        }
        States r(size());
        for (size_t s = 0; s < size(); ++s) {
            r[s] = !g[s] && reach[s];
        }
        for (int count = 0;; ++count) {
            bool meets = false;
            for (size_t s = 0; s < size(); ++s) {
                meets = meets || (r[s] && f[s]);
            }
            if (!meets) {
                return count;
            }
            States e = ex(r);
            States back(size());
            for (size_t s = 0; s < size(); ++s) {
                back[s] = e[s] && reach[s] && !g[s];
            }
            if (back == r) {
                return -1;
            }
            r = back;
        }
    }

    // Whether the lasso s_0 ... s_{n-1} (then s_loop again) satisfies an LTL formula at 0.
    bool ltl_on(const F& f, const std::vector<int>& w, int loop) const {
        return ltl_values(f, w, loop)[0];
    }
    std::vector<bool> ltl_values(const F& f, const std::vector<int>& w, int loop) const {
        size_t n = w.size();
        auto next = [&](size_t k) { return k + 1 < n ? k + 1 : (size_t)loop; };
        std::vector<bool> v(n);
        switch (f->kind) {
        case Formula::X: {
            std::vector<bool> a = ltl_values(f->a, w, loop);
            for (size_t k = 0; k < n; ++k) {
                v[k] = a[next(k)];
            }
            return v;
        }
        case Formula::FUT:
        case Formula::GLOB:
        case Formula::U: {
            bool greatest = f->kind == Formula::GLOB;
            std::vector<bool> a =
                f->kind == Formula::U ? ltl_values(f->a, w, loop) : std::vector<bool>(n, true);
            std::vector<bool> b = ltl_values(f->kind == Formula::U ? f->b : f->a, w, loop);
            v.assign(n, greatest);
            for (size_t round = 0; round <= n; ++round) {
                for (size_t k = n; k-- > 0;) {
                    v[k] = greatest ? b[k] && v[next(k)] : b[k] || (a[k] && v[next(k)]);
                }
            }
            return v;
        }
        case Formula::NOT: {
            v = ltl_values(f->a, w, loop);
            v.flip();
            return v;
        }
        case Formula::AND:
        case Formula::OR:
        case Formula::IMPLIES: {
            std::vector<bool> a = ltl_values(f->a, w, loop);
            std::vector<bool> b = ltl_values(f->b, w, loop);
            for (size_t k = 0; k < n; ++k) {
                v[k] = f->kind == Formula::AND  ? a[k] && b[k]
                       : f->kind == Formula::OR ? a[k] || b[k]
                                                : !a[k] || b[k];
            }
            return v;
        }
        default:
            for (size_t k = 0; k < n; ++k) {
                v[k] = holds(f, states[(size_t)w[k]], {});
            }
            return v;
        }
    }
};

// An LTL property shape with its exact explicit verdict: whether some path from an initial
// state falsifies it.
struct LtlShape {
    std::function<F(F, F)> formula;
    std::function<bool(const Model&, const States&, const States&)> refuted;
    const char* psl; // the shape in PSL, with %a and %b, or null
};

States neg(States a) {
    a.flip();
    return a;
}
States conj(States a, const States& b) {
    for (size_t s = 0; s < a.size(); ++s) {
        a[s] = a[s] && b[s];
    }
    return a;
}
bool any(const States& a, const States& b) {
    for (size_t s = 0; s < a.size(); ++s) {
        if (a[s] && b[s]) {
            return true;
        }
    }
    return false;
}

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

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Model model() {
        Model m;
        int count = 2 + pick(2);
        for (int k = 0; k < count; ++k) {
            Var v;
            v.name = "v" + std::to_string(k);
            switch (pick(3)) {
            case 0:
                v.values = {"FALSE", "TRUE"};
                break;
            case 1:
                for (const char* e : {"lo", "mid", "hi"}) {
                    v.values.push_back(v.name + e);
                }
                break;
            default:
                v.values = {"0", "1", "2"};
                if (pick(2) == 0) {
                    v.values.push_back("3");
                }
            }
            m.state_vars.push_back(v);
        }
        if (pick(3) != 0) {
            m.input_vars.push_back(Var{"inp", {"FALSE", "TRUE"}});
        }
        for (const Var& v : m.state_vars) {
            switch (pick(3)) {
            case 0:
                m.init.push_back({});
                break;
            case 1:
                m.init.push_back({pick((int)v.values.size())});
                break;
            default:
                m.init.push_back(values_of(v, 2));
            }
        }
        for (size_t k = 0; k < m.state_vars.size(); ++k) {
            std::vector<std::pair<F, std::vector<int>>> choices;
            int guarded = 1 + pick(2);
            for (int c = 0; c < guarded; ++c) {
                choices.emplace_back(guard(m), values_of(m.state_vars[k], 1 + pick(2)));
            }
            choices.emplace_back(make(Formula::TRUE_), values_of(m.state_vars[k], 1 + pick(2)));
            m.next.push_back(choices);
        }
        m.explore();
        return m;
    }

    // Atoms over state variables (with inputs: when asked).
    F atom(const Model& m, bool inputs = false) {
        int vars = (int)m.state_vars.size() + (inputs ? (int)m.input_vars.size() : 0);
        int var = pick(vars);
        const Var& v = var < (int)m.state_vars.size()
                           ? m.state_vars[(size_t)var]
                           : m.input_vars[(size_t)var - m.state_vars.size()];
        F f = eq(var, pick((int)v.values.size()));
        return pick(4) == 0 ? make(Formula::NOT, f) : f;
    }
    F guard(const Model& m) {
        F f = atom(m, true);
        return pick(2) == 0 ? make(Formula::AND, f, atom(m, true)) : f;
    }
    F prop(const Model& m) {
        F f = atom(m);
        switch (pick(4)) {
        case 0:
            return make(Formula::AND, f, atom(m));
        case 1:
            return make(Formula::OR, f, atom(m));
        default:
            return f;
        }
    }
    F ctl(const Model& m, int depth) {
        if (depth == 0) {
            return prop(m);
        }
        static const Formula::Kind unary[] = {Formula::EX, Formula::AX, Formula::EF, Formula::AF,
                                              Formula::EG, Formula::AG, Formula::NOT};
        switch (pick(4)) {
        case 0:
            return make(pick(2) == 0 ? Formula::EU : Formula::AU, ctl(m, depth - 1),
                        ctl(m, depth - 1));
        case 1:
            return make(pick(2) == 0 ? Formula::AND : Formula::IMPLIES, ctl(m, depth - 1),
                        ctl(m, depth - 1));
        default:
            return make(unary[pick(7)], ctl(m, depth - 1));
        }
    }

private:
    std::vector<int> values_of(const Var& v, int count) {
        std::vector<int> values;
        while ((int)values.size() < count) {
            int value = pick((int)v.values.size());
            if (std::count(values.begin(), values.end(), value) == 0) {
                values.push_back(value);
            }
        }
        std::sort(values.begin(), values.end());
        return values;
    }

    std::mt19937 rng_;
};

std::string distance_text(int d) {
    return d == -1 ? "infinity" : d == -2 ? "undefined" : std::to_string(d);
}

std::vector<Report> reports_of(const Model& m, const std::string& out) {
    return brannoc_reports::reports_of(m.state_vars, m.input_vars, out);
}

class BrannocRandomModels : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brannoc_random_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static ProgramOutcome run(std::vector<std::string> words) {
        words.insert(words.begin(), {"-quiet", "-bdd_soh", "none"});
        return test_support::run_program(BRANNOC_PATH, "brannoc", std::move(words), "");
    }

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

    std::string dir;
};

TEST_F(BrannocRandomModels, VerdictsAndCounterexamplesEqualTheExplicitEvaluator) {
    Generator gen(8181);
    int counterexamples = 0;
    std::map<std::string, int> falsified;
    for (int round = 0; round < 6; ++round) {
        Model m = gen.model();
        std::vector<Property> ctl, compute, ltl, psl, invar;
        for (int k = 0; k < 4; ++k) {
            F f = gen.ctl(m, 1 + k % 3);
            bool holds = !any(m.initial, neg(m.ctl(f)));
            ctl.push_back({"CTLSPEC", m.text(f), f, holds ? "true" : "false"});
        }
        for (int k = 0; k < 2; ++k) {
            F a = gen.prop(m);
            F b = gen.prop(m);
            std::string text =
                std::string(k == 0 ? "MIN" : "MAX") + " [ " + m.text(a) + ", " + m.text(b) + " ]";
            int d = k == 0 ? m.min_distance(m.of(a), m.of(b)) : m.max_distance(m.of(a), m.of(b));
            compute.push_back({"COMPUTE", text, nullptr, distance_text(d)});
        }
        for (int k = 0; k < 4; ++k) {
            const LtlShape& shape = kShapes[(size_t)gen.pick(8)];
            F a = gen.prop(m);
            F b = gen.prop(m);
            F f = shape.formula(a, b);
            bool refuted = shape.refuted(m, m.of(a), m.of(b));
            ltl.push_back({"LTLSPEC", m.text(f), f, refuted ? "false" : "true"});
            if (shape.psl != nullptr) {
                std::string text = replace_all(replace_all(shape.psl, "%a", "(" + m.text(a) + ")"),
                                               "%b", "(" + m.text(b) + ")");
                psl.push_back({"PSLSPEC", text, f, refuted ? "false" : "true"});
            }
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
        std::string text = m.smv();
        for (const Property& p : all) {
            text += p.kind + " " + p.text + (p.kind == "PSLSPEC" ? ";\n" : "\n");
        }
        const std::string model = dir + "/m" + std::to_string(round) + ".smv";
        std::ofstream(model) << text;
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
            size_t k = 0;
            while (k < all.size() && (used[k] || texts[k] != formula_of(r.line))) {
                ++k;
            }
            ASSERT_LT(k, all.size()) << r.line << " is no listed property";
            used[k] = true;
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
                EXPECT_FALSE(m.ctl(p.formula)[(size_t)path[0]]) << where;
            } else if (p.kind == "INVARSPEC") {
                EXPECT_FALSE(m.of(p.formula)[(size_t)path.back()]) << where;
            } else {
                // A lasso: the last state repeats an earlier one, and the loop through one of
                // them falsifies the formula.
                ASSERT_GE(path.size(), 2u) << where;
                std::vector<int> w(path.begin(), path.end() - 1);
                bool shown_false = false;
                for (size_t loop = 0; loop < w.size(); ++loop) {
                    shown_false = shown_false ||
                                  (path[loop] == path.back() && !m.ltl_on(p.formula, w, (int)loop));
                }
                EXPECT_TRUE(shown_false) << where << ": no loop of the trace falsifies it";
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
            size_t k = 0;
            while (k < kept.size() && (flat_used[k] || flat_texts[k] != formula_of(r.line))) {
                ++k;
            }
            ASSERT_LT(k, kept.size()) << r.line << " is no listed property";
            flat_used[k] = true;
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
    Generator gen(8383);
    int lassos = 0;
    for (int round = 0; round < 5; ++round) {
        Model m = gen.model();
        // The database keeps the LTL properties before the PSL ones.
        std::vector<Property> all, psl;
        for (int k = 0; k < 4; ++k) {
            const LtlShape& shape = kShapes[(size_t)gen.pick(8)];
            F a = gen.prop(m);
            F b = gen.prop(m);
            F f = shape.formula(a, b);
            std::string value = shape.refuted(m, m.of(a), m.of(b)) ? "false" : "true";
            all.push_back({"LTLSPEC", m.text(f), f, value});
            if (shape.psl != nullptr) {
                std::string text = replace_all(replace_all(shape.psl, "%a", "(" + m.text(a) + ")"),
                                               "%b", "(" + m.text(b) + ")");
                psl.push_back({"PSLSPEC", text, f, value});
            }
        }
        all.insert(all.end(), psl.begin(), psl.end());
        std::string text = m.smv();
        for (const Property& p : all) {
            text += p.kind + " " + p.text + (p.kind == "PSLSPEC" ? ";\n" : "\n");
        }
        const std::string model = dir + "/m" + std::to_string(round) + ".smv";
        std::ofstream(model) << text;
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
            size_t k = 0;
            while (k < all.size() && (used[k] || texts[k] != formula_of(r.line))) {
                ++k;
            }
            ASSERT_LT(k, all.size()) << r.line << " is no listed property";
            used[k] = true;
            const Property& p = all[k];
            std::string where = p.kind + " " + p.text + "\n" + r.line;
            EXPECT_EQ(p.value, r.value) << where;
            if (r.value != "false") {
                continue;
            }
            std::vector<int> path = replay(m, r, where);
            ASSERT_GE(path.size(), 2u) << where << ": no lasso";
            ASSERT_EQ(r.states.size(), path.size()) << where;
            std::vector<int> w(path.begin(), path.end() - 1);
            bool shown_false = false;
            for (size_t loop = 0; loop < w.size(); ++loop) {
                shown_false = shown_false ||
                              (path[loop] == path.back() && !m.ltl_on(p.formula, w, (int)loop));
            }
            EXPECT_TRUE(shown_false) << where << ": no loop of the trace falsifies it";
            ++lassos;
        }
    }
    EXPECT_GT(lassos, 5);
}

} // namespace brannoc_random
