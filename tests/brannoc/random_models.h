/*
 * Draws small random transition systems from a seed and holds each in two forms that a test can
 * compare: SMV text for the program, and tables of states and successors found by brute force.
 * Generator::model fills in variables, assignments and constraints and then calls explore, which
 * needs them complete; post, ex, eu and eg work on the tables it leaves, while ltl_values
 * evaluates a formula along a given lasso. Formulas are shared constant trees that Model::text
 * prints and Model::value evaluates, so the two have to agree on what a kind means. ProgramTest
 * writes texts to a scratch folder and runs the program.
 */
#ifndef TESTS_BRANNOC_RANDOM_MODELS_H
#define TESTS_BRANNOC_RANDOM_MODELS_H

// Random small models for the tests that run the brannoc program: the formulas, the model with
// its SMV text and its explicit machine (every valuation, the transitions under every input), LTL
// on lassos, the seeded generator, and a fixture that runs the program in a scratch folder.

#include "tests/brannoc/smv_reports.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace brannoc_models {

using brannoc_reports::States;
using brannoc_reports::Valuation;
using brannoc_reports::Var;

struct Formula;
typedef std::shared_ptr<const Formula> F;
// A node of a formula tree. The kind decides which fields count: atoms use var and value, unary
// operators a, binary ones a and b, and the bounded operators lo and hi besides their operands.
// Nodes are reached through pointers to const, so one subtree can sit in several formulas.
struct Formula {
    // NEXT_EQ: the next value of a state variable (TRANS only). FUT_IN and GLOB_IN: F and G
    // within the steps lo to hi; EBF to ABU: the bounded CTL operators over lo..hi. CASE: its
    // branches in order.
    enum Kind {
        // The order matters in two places: is_past takes the range from YESTERDAY to TRIGGERED,
        // and Model::text indexes a table by the distance from EBF, so EBF, EBG, ABF and ABG have
        // to stay together in this order.
        EQ,
        NEXT_EQ,
        TRUE_,
        NOT,
        AND,
        OR,
        IMPLIES,
        EX,
        AX,
        EF,
        AF,
        EG,
        AG,
        EU,
        AU,
        X,
        FUT,
        GLOB,
        U,
        YESTERDAY,
        WEAK_YESTERDAY,
        ONCE,
        HISTORICALLY,
        SINCE,
        TRIGGERED,
        FUT_IN,
        GLOB_IN,
        EBF,
        EBG,
        ABF,
        ABG,
        EBU,
        ABU,
        CASE
    };
    Kind kind;
    int var = 0;   // EQ: states, then inputs; NEXT_EQ: a state variable
    int value = 0; // its value
    F a, b;
    // Both ends are included: FUT_IN with lo 1 and hi 3 looks at steps 1, 2 and 3.
    int lo = 0, hi = 0;
    std::vector<std::pair<F, F>> branches; // CASE: (condition, value)
};

// Looks at the top operator only: a NOT over a ONCE is not past by this test.
inline bool is_past(Formula::Kind kind) {
    return kind >= Formula::YESTERDAY && kind <= Formula::TRIGGERED;
}

// Without temporal operators: evaluated whole, so that a case exhaustive in its context gets
// that context.
inline bool is_propositional(const F& f) {
    // An absent operand counts as propositional, so NOT, which has no b, and the atoms, which have
    // neither operand, can share the return of the binary connectives.
    if (f == nullptr) {
        return true;
    }
    switch (f->kind) {
    case Formula::EQ:
    case Formula::NEXT_EQ:
    case Formula::TRUE_:
    case Formula::NOT:
    case Formula::AND:
    case Formula::OR:
    case Formula::IMPLIES:
        return is_propositional(f->a) && is_propositional(f->b);
    case Formula::CASE:
        for (const auto& branch : f->branches) {
            if (!is_propositional(branch.first) || !is_propositional(branch.second)) {
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

// Sets no variable, value, bounds or branches; kinds that need them are built by atom_of, bounded
// and case_of. The node is filled while it is still mutable and becomes constant on return.
inline F make(Formula::Kind kind, F a = nullptr, F b = nullptr) {
    auto f = std::make_shared<Formula>();
    f->kind = kind;
    f->a = std::move(a);
    f->b = std::move(b);
    return f;
}

inline F bounded(Formula::Kind kind, int lo, int hi, F a, F b = nullptr) {
    auto f = std::make_shared<Formula>();
    f->kind = kind;
    f->lo = lo;
    f->hi = hi;
    f->a = std::move(a);
    f->b = std::move(b);
    return f;
}

inline F case_of(std::vector<std::pair<F, F>> branches) {
    auto f = std::make_shared<Formula>();
    f->kind = Formula::CASE;
    f->branches = std::move(branches);
    return f;
}

inline F atom_of(Formula::Kind kind, int var, int value) {
    auto f = std::make_shared<Formula>();
    f->kind = kind;
    f->var = var;
    f->value = value;
    return f;
}

// One guarded choice of a next assignment: a set of values, or the word's successor.
struct Choice {
    // Evaluated on the current state and the input alone: step_allowed passes no next state, so a
    // guard must not hold a NEXT_EQ.
    F guard;
    // Indexes into the variable's list of values, not the values themselves; not read when
    // increment is set.
    std::vector<int> values;
    bool increment = false;
};

// A word is known by the text of its first value alone, so a variable needs at least one value and
// a word has to list this one first.
inline bool is_word(const Var& v) {
    return v.values[0] == "0ud2_0";
}

inline States neg(States a) {
    a.flip();
    return a;
}
// The copy of the first set becomes the result. The loop runs over its size and indexes both sets,
// so b needs at least as many entries; disj and any share this rule.
inline States conj(States a, const States& b) {
    for (size_t s = 0; s < a.size(); ++s) {
        a[s] = a[s] && b[s];
    }
    return a;
}
inline States disj(States a, const States& b) {
    for (size_t s = 0; s < a.size(); ++s) {
        a[s] = a[s] || b[s];
    }
    return a;
}
// Tests whether the sets meet, not whether one of them has a member: {0, 1} and {1, 2} give true,
// {0} and {1} give false.
inline bool any(const States& a, const States& b) {
    for (size_t s = 0; s < a.size(); ++s) {
        if (a[s] && b[s]) {
            return true;
        }
    }
    return false;
}

// The description comes first and the machine computed from it after the text methods. A state
// valuation holds one value index per state variable, in the order of state_vars. init and next
// need an entry for every state variable, if only an empty one, because smv, explore and
// step_allowed index them without a size check.
struct Model {
    std::vector<Var> state_vars;
    std::vector<Var> input_vars;
    std::vector<std::vector<int>> init;    // per state variable, empty: any
    std::vector<std::vector<Choice>> next; // per state variable, empty: unassigned
    std::vector<F> init_constraints, invar, trans;
    std::vector<std::pair<bool, F>> justice; // (written as FAIRNESS, condition)
    std::vector<std::pair<F, F>> compassion;
    // Per state variable, whether its next value is the value of a DEFINE "choiceK" holding the
    // case of its choices (a set-valued DEFINE where a choice has several values); empty: none.
    std::vector<bool> next_by_define;

    // Variables are numbered through both lists: with two state variables and one input, 1 is the
    // second state variable and 2 is input_vars[0].
    const Var& var_of(int var) const {
        return var < (int)state_vars.size() ? state_vars[(size_t)var]
                                            : input_vars[(size_t)var - state_vars.size()];
    }

    // Binary operators put brackets around themselves and unary ones around their operand, so
    // nesting in the tree survives in the text. An AND of an atom and a negated atom reads (v0 = 1
    // & !(v1 = TRUE)). The bare atoms rely on "=" binding tighter than the connectives.
    std::string text(const F& f) const {
        switch (f->kind) {
        case Formula::EQ:
            return var_of(f->var).name + " = " + var_of(f->var).values[(size_t)f->value];
        case Formula::NEXT_EQ:
            return "next(" + state_vars[(size_t)f->var].name +
                   ") = " + state_vars[(size_t)f->var].values[(size_t)f->value];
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
        case Formula::YESTERDAY:
            return "Y (" + text(f->a) + ")";
        case Formula::WEAK_YESTERDAY:
            return "Z (" + text(f->a) + ")";
        case Formula::ONCE:
            return "O (" + text(f->a) + ")";
        case Formula::HISTORICALLY:
            return "H (" + text(f->a) + ")";
        case Formula::SINCE:
            return "(" + text(f->a) + " S " + text(f->b) + ")";
        case Formula::TRIGGERED:
            return "(" + text(f->a) + " T " + text(f->b) + ")";
        case Formula::FUT_IN:
        case Formula::GLOB_IN:
            return std::string(f->kind == Formula::FUT_IN ? "F [" : "G [") + std::to_string(f->lo) +
                   "," + std::to_string(f->hi) + "] (" + text(f->a) + ")";
        case Formula::EBF:
        case Formula::EBG:
        case Formula::ABF:
        case Formula::ABG: {
            // Indexed by the distance from EBF in Kind: ABF is two places after it and takes the
            // third name.
            static const char* const names[] = {"EBF ", "EBG ", "ABF ", "ABG "};
            return names[f->kind - Formula::EBF] + std::to_string(f->lo) + ".." +
                   std::to_string(f->hi) + " (" + text(f->a) + ")";
        }
        case Formula::EBU:
        case Formula::ABU:
            return std::string(f->kind == Formula::EBU ? "E [ " : "A [ ") + text(f->a) + " BU " +
                   std::to_string(f->lo) + ".." + std::to_string(f->hi) + " " + text(f->b) + " ]";
        case Formula::CASE: {
            std::string result = "(case";
            for (const auto& branch : f->branches) {
                result += " " + text(branch.first) + " : " + text(branch.second) + ";";
            }
            return result + " esac)";
        }
        }
        // Every Kind returns above, so this only ends the function. A new Kind without a case
        // would vanish from the text without an error.
        return "";
    }

    // A single value is written bare and several as a set: in a range from 0, the indexes {1} give
    // "1" and {0, 2} give "{0, 2}". Without increment the list should have an element, since an
    // empty one prints as "{}".
    std::string choice_text(const Var& v, const Choice& c) const {
        if (c.increment) {
            return v.name + " + 0ud2_1";
        }
        if (c.values.size() == 1) {
            return v.values[(size_t)c.values[0]];
        }
        std::string result = "{";
        for (size_t k = 0; k < c.values.size(); ++k) {
            result += (k == 0 ? "" : ", ") + v.values[(size_t)c.values[k]];
        }
        return result + "}";
    }

    std::string smv() const {
        // The type is not stored but recovered from the first value, so this chain of tests and
        // the value lists in Generator::model have to change together. A list starting with "0" is
        // a range that ends at the number of values less one: "0", "1", "2" gives 0..2. Whatever
        // matches no test becomes an enumeration.
        auto declare = [](const Var& v) {
            // The elements of a Boolean array: the array is declared at its first one.
            size_t bracket = v.name.find('[');
            if (bracket != std::string::npos) {
                // Any other element adds no text, as the declaration at [0] covers it. The bounds
                // are fixed, so an array has to have exactly two elements.
                return v.name.compare(bracket, 3, "[0]") == 0
                           ? "  " + v.name.substr(0, bracket) + " : array 0..1 of boolean;\n"
                           : std::string();
            }
            std::string line = "  " + v.name + " : ";
            if (v.values[0] == "FALSE") {
                return line + "boolean;\n";
            }
            if (is_word(v)) {
                return line + "unsigned word[2];\n";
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
        std::string result = "MODULE main\nVAR\n";
        for (const Var& v : state_vars) {
            result += declare(v);
        }
        if (!input_vars.empty()) {
            result += "IVAR\n";
            for (const Var& v : input_vars) {
                result += declare(v);
            }
        }
        // The same case text serves as the right side of next() or as the body of a DEFINE.
        // Branches keep the order of the list, and in SMV the first true condition wins;
        // step_allowed stops at the first guard that holds for the same reason.
        auto choices = [&](size_t k) {
            std::string cases = "case\n";
            for (const Choice& c : next[k]) {
                cases += "    " + text(c.guard) + " : " + choice_text(state_vars[k], c) + ";\n";
            }
            return cases + "  esac;\n";
        };
        // The size test lets a model leave next_by_define empty or short. A variable without
        // choices gets no DEFINE, since there would be no case to put in it.
        auto by_define = [&](size_t k) {
            return k < next_by_define.size() && next_by_define[k] && !next[k].empty();
        };
        // DEFINE opens a section of its own, so these are written before ASSIGN begins; among the
        // assignments they would cut that section in two.
        for (size_t k = 0; k < state_vars.size(); ++k) {
            if (by_define(k)) {
                result += "DEFINE choice" + std::to_string(k) + " := " + choices(k);
            }
        }
        result += "ASSIGN\n";
        for (size_t k = 0; k < state_vars.size(); ++k) {
            const Var& v = state_vars[k];
            if (!init[k].empty()) {
                // Wrapped in a Choice so that choice_text can print it. The guard stays null,
                // which is fine because choice_text does not read it.
                Choice c;
                c.values = init[k];
                result += "  init(" + v.name + ") := " + choice_text(v, c) + ";\n";
            }
            if (next[k].empty()) {
                continue;
            }
            result += "  next(" + v.name +
                      ") := " + (by_define(k) ? "choice" + std::to_string(k) + ";\n" : choices(k));
        }
        for (const F& f : init_constraints) {
            result += "INIT " + text(f) + "\n";
        }
        for (const F& f : invar) {
            result += "INVAR " + text(f) + "\n";
        }
        for (const F& f : trans) {
            result += "TRANS " + text(f) + "\n";
        }
        for (const auto& j : justice) {
            result += std::string(j.first ? "FAIRNESS " : "JUSTICE ") + text(j.second) + "\n";
        }
        for (const auto& c : compassion) {
            result += "COMPASSION (" + text(c.first) + ", " + text(c.second) + ")\n";
        }
        return result;
    }

    // The explicit machine.
    std::vector<Valuation> states, inputs;
    States legal;                                    // INVAR holds
    States initial;                                  // legal, the initial assignments and INIT hold
    // The list is empty for every input of an illegal s, and also where a legal s has no allowed
    // step under i.
    std::vector<std::vector<std::vector<int>>> succ; // succ[s][i]: legal targets from legal s

    // Builds the product one variable at a time, the last one changing fastest: sizes 2 and 3 give
    // 00, 01, 02, 10, 11, 12. It starts from a single empty valuation, so an empty list of
    // variables yields one valuation, not none. A model without inputs therefore still has one
    // input to step under, and the loops over inputs need no special case.
    static std::vector<Valuation> all(const std::vector<Var>& vars) {
        std::vector<Valuation> result = {{}};
        for (const Var& v : vars) {
            std::vector<Valuation> grown;
            for (const Valuation& partial : result) {
                for (int value = 0; value < (int)v.values.size(); ++value) {
                    grown.push_back(partial);
                    grown.back().push_back(value);
                }
            }
            result = grown;
        }
        return result;
    }

    // A formula on a state, the input leaving it and (for NEXT_EQ) the next state; -1 in a
    // valuation is an unknown value, which no atom matches. A case that no condition selects
    // has no value; the context of every case written keeps it from mattering.
    bool holds(const F& f, const Valuation& s, const Valuation& i,
               const Valuation* t = nullptr) const {
        // The check marks the test as failed but does not stop it; the undefined value then counts
        // as false.
        int v = value(f, s, i, t);
        EXPECT_NE(UNDEFINED, v) << text(f) << " has no value here";
        return v == 1;
    }
    // Arises only in a CASE and spreads from there through the connectives. It has to differ from
    // 0 and 1, which are truth values.
    static constexpr int UNDEFINED = 2;
    // 0, 1 or UNDEFINED: a connective with a deciding operand is decided by it.
    int value(const F& f, const Valuation& s, const Valuation& i, const Valuation* t) const {
        switch (f->kind) {
        case Formula::EQ:
            // The size of s decides where the inputs start, so s has to be a full state valuation:
            // with two state variables, var 2 reads i[0].
            return (f->var < (int)s.size() ? s[(size_t)f->var] == f->value
                                           : i[(size_t)f->var - s.size()] == f->value)
                       ? 1
                       : 0;
        case Formula::NEXT_EQ:
            // The one kind that reads t, which may be null for every formula without it.
            return (*t)[(size_t)f->var] == f->value ? 1 : 0;
        case Formula::TRUE_:
            return 1;
        case Formula::NOT: {
            int a = value(f->a, s, i, t);
            return a == UNDEFINED ? a : 1 - a;
        }
        case Formula::AND:
        case Formula::OR:
        case Formula::IMPLIES: {
            int a = value(f->a, s, i, t);
            int b = value(f->b, s, i, t);
            // a -> b is treated as !a | b, so after this flip the OR rule serves both. With a = 0
            // and b undefined, a becomes 1, which decides, and the result is 1; with a = 1 and b
            // undefined, nothing decides and the result is undefined.
            if (f->kind == Formula::IMPLIES && a != UNDEFINED) {
                a = 1 - a;
            }
            int deciding = f->kind == Formula::AND ? 0 : 1;
            if (a == deciding || b == deciding) {
                return deciding;
            }
            return a == UNDEFINED || b == UNDEFINED ? UNDEFINED : 1 - deciding;
        }
        case Formula::CASE:
            for (const auto& branch : f->branches) {
                int c = value(branch.first, s, i, t);
                // The first condition that is not false settles the case. A true one takes its
                // branch; an undefined one makes the whole case undefined, as it is not known
                // whether the later branches count.
                if (c != 0) {
                    return c == 1 ? value(branch.second, s, i, t) : UNDEFINED;
                }
            }
            return UNDEFINED;
        default:
            ADD_FAILURE() << "not propositional: " << text(f);
            return 0;
        }
    }

    // A linear search. A valuation that is not in the table gives states.size(), which is no valid
    // index.
    int index_of(const Valuation& state) const {
        return (int)(std::find(states.begin(), states.end(), state) - states.begin());
    }

    // Works in two passes, because a step is kept only if its target is legal, and so legal has to
    // be complete before the first successor is looked for. To be called once per model: legal and
    // initial are appended to, not cleared. The second pass tries every state, input and target:
    // three variables of four values with two Boolean inputs make 64 * 4 * 64 = 16384 combinations
    // at most.
    void explore() {
        states = all(state_vars);
        inputs = all(input_vars);
        // INVAR and INIT are tested with every input at its first value, so they must not read
        // inputs. The generator keeps to this by drawing them with atom and prop, which leave
        // inputs out here.
        Valuation none(input_vars.size(), 0);
        succ.assign(states.size(), std::vector<std::vector<int>>(inputs.size()));
        for (const Valuation& s : states) {
            bool ok = true;
            for (const F& f : invar) {
                ok = ok && holds(f, s, none);
            }
            legal.push_back(ok);
            bool start = ok;
            for (size_t k = 0; k < state_vars.size(); ++k) {
                start = start &&
                        (init[k].empty() || std::count(init[k].begin(), init[k].end(), s[k]) > 0);
            }
            for (const F& f : init_constraints) {
                start = start && holds(f, s, none);
            }
            initial.push_back(start);
        }
        for (size_t s = 0; s < states.size(); ++s) {
            // An illegal state keeps its empty lists. As illegal targets are refused too, no step
            // enters or leaves it.
            if (!legal[s]) {
                continue;
            }
            for (size_t i = 0; i < inputs.size(); ++i) {
                for (size_t t = 0; t < states.size(); ++t) {
                    if (legal[t] && step_allowed(states[s], inputs[i], states[t])) {
                        succ[s][i].push_back((int)t);
                    }
                }
            }
        }
    }

    // The first choice whose guard holds binds the variable's next value, and the later ones are
    // skipped. With no choices, or none whose guard holds, the variable may take any value. The
    // TRANS constraints come on top of the assignments and can contradict them, so a state may be
    // left with no successor.
    bool step_allowed(const Valuation& s, const Valuation& i, const Valuation& t) const {
        for (size_t k = 0; k < state_vars.size(); ++k) {
            for (const Choice& c : next[k]) {
                if (!holds(c.guard, s, i)) {
                    continue;
                }
                // Words wrap around: from 3 the successor is (3 + 1) % 4 = 0. The arithmetic is on
                // value indexes, which match the numbers only because the four values are listed
                // in order.
                bool taken = c.increment ? t[k] == (s[k] + 1) % 4
                                         : std::count(c.values.begin(), c.values.end(), t[k]) > 0;
                if (!taken) {
                    return false;
                }
                break;
            }
        }
        for (const F& f : trans) {
            if (!holds(f, s, i, &t)) {
                return false;
            }
        }
        return true;
    }

    size_t size() const { return states.size(); }
    size_t pairs() const { return states.size() * inputs.size(); }

    // A condition tabulated on state-input pairs (pair = state * inputs + input).
    States on_pairs(const F& f) const {
        // With four inputs, state 2 under input 3 is at 2 * 4 + 3 = 11.
        States result(pairs());
        for (size_t s = 0; s < size(); ++s) {
            for (size_t i = 0; i < inputs.size(); ++i) {
                result[s * inputs.size() + i] = holds(f, states[s], inputs[i]);
            }
        }
        return result;
    }
    // Every input is fixed at its first value, so f should read state variables only; on_pairs is
    // for conditions that read inputs.
    States of(const F& f) const {
        States result;
        for (const Valuation& s : states) {
            result.push_back(holds(f, s, Valuation(input_vars.size(), 0)));
        }
        return result;
    }

    // The successors of the set under any input.
    States post(const States& set) const {
        States result(size(), false);
        for (size_t s = 0; s < size(); ++s) {
            if (!set[s]) {
                continue;
            }
            for (const auto& targets : succ[s]) {
                for (int t : targets) {
                    result[(size_t)t] = true;
                }
            }
        }
        return result;
    }
    // Adds successors until a round brings nothing new. The set only grows and is finite, so the
    // loop ends after at most size() + 1 rounds. Without initial states the first round already
    // returns the empty set.
    States reachable() const {
        States z = initial;
        while (true) {
            States grown = disj(z, post(z));
            if (grown == z) {
                return z;
            }
            z = grown;
        }
    }

    // The path operators of the machine, every path counted (no fairness).
    States ex(const States& set) const {
        // A state without successors is never in the result, even when set holds every state.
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
    // Least fixed point: starts from b and adds the states of a that have a successor already in
    // the set. With steps 0 to 1 to 2, a = {0, 1} and b = {2}, the set grows from {2} to {1, 2} to
    // {0, 1, 2}. States of b belong to it whether or not a holds there.
    States eu(const States& a, const States& b) const {
        States z = b;
        while (true) {
            States grown = disj(z, conj(a, ex(z)));
            if (grown == z) {
                return z;
            }
            z = grown;
        }
    }
    // Greatest fixed point: starts from a and drops states with no successor left in the set. Dead
    // ends go first, then whatever leads only to them, so the states that remain are those with an
    // infinite path inside a.
    States eg(const States& a) const {
        States z = a;
        while (true) {
            States shrunk = conj(z, ex(z));
            if (shrunk == z) {
                return z;
            }
            z = shrunk;
        }
    }
};

// LTL on a lasso of valuations s_0 .. s_{n-1}, s_{n-1} followed by s_loop.
inline std::vector<bool> ltl_values(const Model& m, const F& f, const std::vector<Valuation>& w,
                                    size_t loop) {
    // The result has one value per position, the one at 0 being the verdict for the whole lasso.
    // The word must not be empty, and loop has to be below n.
    size_t n = w.size();
    // With n = 4 and loop = 1 the positions run 0, 1, 2, 3, 1, 2, 3 and so on.
    auto next = [&](size_t k) { return k + 1 < n ? k + 1 : loop; };
    std::vector<bool> v(n);
    // EQ has no case of its own below, so a propositional formula, whatever its kind, goes to the
    // default and is evaluated whole. The cases for NOT, AND, OR and IMPLIES are thus reached only
    // with a temporal operator somewhere beneath them.
    switch (is_propositional(f) ? Formula::EQ : f->kind) {
    case Formula::X: {
        std::vector<bool> a = ltl_values(m, f->a, w, loop);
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
            f->kind == Formula::U ? ltl_values(m, f->a, w, loop) : std::vector<bool>(n, true);
        std::vector<bool> b = ltl_values(m, f->kind == Formula::U ? f->b : f->a, w, loop);
        // F b is computed as true U b, hence the all-true a. G starts from true and is cut down; F
        // and U start from false and grow. U started from true would stay true around a loop where
        // a holds and b never comes.
        v.assign(n, greatest);
        for (size_t round = 0; round <= n; ++round) {
            // Going backwards carries a value from the end to the front in one round, but the step
            // from the last position to loop needs another. With n = 3, loop = 0 and b true only
            // at 0, F b is true only at 0 after the first round and everywhere after the second.
            // The n + 1 rounds are enough for any lasso.
            for (size_t k = n; k-- > 0;) {
                v[k] = greatest ? b[k] && v[next(k)] : b[k] || (a[k] && v[next(k)]);
            }
        }
        return v;
    }
    case Formula::FUT_IN:
    case Formula::GLOB_IN: {
        bool glob = f->kind == Formula::GLOB_IN;
        std::vector<bool> a = ltl_values(m, f->a, w, loop);
        for (size_t k = 0; k < n; ++k) {
            // The steps go on round the loop, so the bounds may exceed the length of the word.
            // With n = 3 and loop = 2, the interval 1 to 4 from position 0 reads positions 1, 2,
            // 2, 2. An interval with hi below lo reads nothing and keeps the starting value, false
            // for F and true for G.
            size_t at = k;
            for (int step = 0; step < f->lo; ++step) {
                at = next(at);
            }
            bool result = glob;
            for (int step = f->lo; step <= f->hi; ++step, at = next(at)) {
                result = glob ? result && a[at] : result || a[at];
            }
            v[k] = result;
        }
        return v;
    }
    case Formula::NOT:
        v = ltl_values(m, f->a, w, loop);
        v.flip();
        return v;
    case Formula::AND:
    case Formula::OR:
    case Formula::IMPLIES: {
        std::vector<bool> a = ltl_values(m, f->a, w, loop);
        std::vector<bool> b = ltl_values(m, f->b, w, loop);
        for (size_t k = 0; k < n; ++k) {
            v[k] = f->kind == Formula::AND  ? a[k] && b[k]
                   : f->kind == Formula::OR ? a[k] || b[k]
                                            : !a[k] || b[k];
        }
        return v;
    }
    default:
        for (size_t k = 0; k < n; ++k) {
            // Inputs are passed as -1, which matches no value, so an atom read from them is false
            // and its negation true. Past and CTL operators end up here too, and Model::value
            // reports them as a test failure.
            v[k] = m.holds(f, w[k], Valuation(m.input_vars.size(), -1));
        }
        return v;
    }
}

// What the generated models hold. Plain: booleans, enumerations and ranges, at most one input,
// every variable assigned. Constrained as well: two-bit words, unassigned variables, up to two
// inputs, INIT, INVAR and TRANS constraints (often with a last variable that only they tie to the
// rest), justice and compassion conditions. Rich as well: a Boolean array of two elements, and
// next values given by set-valued DEFINEs.
enum class ModelKind { Plain, Constrained, Rich };

// Every draw comes from one engine, so with one compiler and standard library the same seed, kind
// and order of calls give the same models and formulas. Adding or moving a single pick changes
// everything drawn after it. model has to run before atom, guard, prop or ctl, which depend on the
// visible_ it sets.
class Generator {
public:
    Generator(unsigned seed, ModelKind kind)
        : rng_(seed), constrained_(kind != ModelKind::Plain), rich_(kind == ModelKind::Rich) {}

    // Gives 0 to n - 1, so n has to be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Each part is drawn after those it reads: guards need all variables and inputs, constraints
    // need the variables too, and explore comes last because it tabulates the finished
    // description.
    Model model() {
        Model m;
        int count = 2 + pick(2);
        for (int k = 0; k < count; ++k) {
            Var v;
            v.name = "v" + std::to_string(k);
            // Types 0 to 3 are Boolean, enumeration, word and range. A plain model draws only 0 to
            // 2, and its 2 is turned into a range.
            int type = pick(constrained_ ? 4 : 3);
            if (!constrained_ && type == 2) {
                type = 3; // no words
            }
            switch (type) {
            case 0:
                v.values = {"FALSE", "TRUE"};
                break;
            case 1:
                // The variable's name is part of each element (v0lo, v1lo), so no two enumerations
                // share a symbol.
                for (const char* e : {"lo", "mid", "hi"}) {
                    v.values.push_back(v.name + e);
                }
                break;
            case 2:
                v.values = {"0ud2_0", "0ud2_1", "0ud2_2", "0ud2_3"};
                break;
            default:
                v.values = {"0", "1", "2"};
                if (pick(2) == 0) {
                    v.values.push_back("3");
                }
            }
            m.state_vars.push_back(v);
        }
        if (rich_ && pick(2) == 0) {
            for (const char* element : {"arr[0]", "arr[1]"}) {
                m.state_vars.push_back(Var{element, {"FALSE", "TRUE"}});
            }
            // Keeps count equal to the number of state variables, which visible_ is computed from.
            // The array comes last, so its second element may be the one that is hidden.
            count += 2;
        }
        // Often a last variable that neither the properties nor the other variables read: only
        // the constraints may tie it to the rest.
        visible_ = count - (constrained_ && count > 2 && pick(2) == 0 ? 1 : 0);
        // A constrained model has no, one or two inputs with equal chance; a plain one has one
        // input in two cases out of three.
        int inputs = constrained_ ? pick(3) : pick(3) != 0 ? 1 : 0;
        for (int k = 0; k < inputs; ++k) {
            m.input_vars.push_back(Var{k == 0 ? "inp" : "go", {"FALSE", "TRUE"}});
        }
        for (const Var& v : m.state_vars) {
            // 0 leaves the initial value open, 1 fixes one value, and 2 gives a set of two, or one
            // value for a word.
            int how = pick(3);
            // Words take no sets of values.
            m.init.push_back(how == 0 ? std::vector<int>{}
                                      : values_of(v, how == 1 || is_word(v) ? 1 : 2));
        }
        for (size_t k = 0; k < m.state_vars.size(); ++k) {
            const Var& v = m.state_vars[k];
            std::vector<Choice> choices;
            // A plain model assigns every variable. Elsewhere one variable in six keeps an empty
            // list, which leaves its next value free.
            if (!constrained_ || pick(6) != 0) {
                int guarded = constrained_ ? pick(3) : 1 + pick(2);
                for (int c = 0; c < guarded; ++c) {
                    // Only a hidden variable's own guards may read every state variable. The
                    // others draw from the visible ones, so no assignment makes a visible variable
                    // depend on the hidden one.
                    F g = guard(m, (int)k >= visible_);
                    choices.push_back(choice(v, std::move(g)));
                }
                // The closing TRUE makes the case exhaustive in every state; it has to stay last,
                // since choices after it would never be reached.
                choices.push_back(choice(v, make(Formula::TRUE_)));
            }
            m.next.push_back(choices);
            m.next_by_define.push_back(rich_ && !is_word(v) && pick(3) == 0);
        }
        if (constrained_) {
            add_constraints(&m);
        }
        m.explore();
        return m;
    }

    F atom(const Model& m, bool inputs = false, bool all = false) {
        int states = all ? (int)m.state_vars.size() : visible_;
        int var = pick(states + (inputs ? (int)m.input_vars.size() : 0));
        // The draw counts the inputs straight after the visible variables, while Model counts them
        // after all state variables. With four state variables, three of them visible, and one
        // input, a draw of 3 becomes 3 + 4 - 3 = 4, the input; unshifted it would name the hidden
        // variable.
        if (var >= states) {
            var += (int)m.state_vars.size() - states;
        }
        F f = atom_of(Formula::EQ, var, pick((int)m.var_of(var).values.size()));
        return pick(4) == 0 ? make(Formula::NOT, f) : f;
    }
    F guard(const Model& m, bool all = false) {
        F f = atom(m, true, all);
        return pick(2) == 0 ? make(Formula::AND, f, atom(m, true, all)) : f;
    }
    // Reads no inputs, so Model::of and the INIT test in explore, which hold the inputs fixed, can
    // evaluate it.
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
    // Every branch goes down exactly one level, so depth is the number of operators above each
    // prop: depth 2 with binary operators throughout has four of them. NOT, AND and IMPLIES use up
    // a level too, so there may be fewer path operators than depth. A negative depth would never
    // reach the end of the recursion.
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
            // The bound has to follow the length of unary.
            return make(unary[pick(7)], ctl(m, depth - 1));
        }
    }

private:
    // Constraints over any variable, then the fairness conditions.
    void add_constraints(Model* m) {
        // While the constraints are drawn, every state variable counts as visible, so INIT, INVAR
        // and TRANS can tie the hidden one to the rest.
        int saved = visible_;
        visible_ = (int)m->state_vars.size();
        if (pick(5) == 0) {
            m->init_constraints.push_back(prop(*m));
        }
        if (pick(3) == 0) {
            m->invar.push_back(make(Formula::OR, atom(*m), atom(*m)));
        }
        if (pick(3) == 0) {
            int var = pick((int)m->state_vars.size());
            F target =
                atom_of(Formula::NEXT_EQ, var, pick((int)m->state_vars[(size_t)var].values.size()));
            // Where the guard holds, the next value has to be, or must not be, the drawn one;
            // elsewhere the constraint binds nothing.
            m->trans.push_back(make(Formula::IMPLIES, guard(*m),
                                    pick(2) == 0 ? target : make(Formula::NOT, target)));
        }
        // Restored before the fairness conditions, which like the properties must not read the
        // hidden variable.
        visible_ = saved;
        if (pick(3) == 0) {
            m->justice.emplace_back(true, prop(*m));
        }
        if (pick(4) == 0) {
            m->justice.emplace_back(false, guard(*m));
        }
        // Two pairs in one case of five; otherwise one pair in one case of three. That makes 3/15
        // for two, 4/15 for one and 8/15 for none.
        int pairs = pick(5) == 0 ? 2 : pick(3) == 0 ? 1 : 0;
        for (int k = 0; k < pairs; ++k) {
            m->compassion.emplace_back(guard(*m), guard(*m));
        }
    }

    // A repeated value is drawn again, so count must not exceed the number of values or the loop
    // would not end. The callers ask for at most two, and every generated variable has at least
    // two. Sorting puts a set in the order of the variable's values: draws of 2 and then 0 give
    // {0, 2}.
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
    // A word moves to its successor in one case of three and otherwise takes a single value; other
    // variables take one value or a set of two.
    Choice choice(const Var& v, F guard) {
        Choice c;
        c.guard = std::move(guard);
        if (is_word(v) && pick(3) == 0) {
            c.increment = true;
        } else {
            c.values = values_of(v, is_word(v) ? 1 : 1 + pick(2));
        }
        return c;
    }

    std::mt19937 rng_;
    bool constrained_;
    bool rich_;
    int visible_ = 0; // the state variables that properties and guards read
};

// The model's text followed by its properties (each with a kind and a text), PSL ones closed by
// a semicolon.
template <typename Property>
std::string with_properties(const Model& m, const std::vector<Property>& properties) {
    // Property can be any type whose kind and text are strings. The properties follow the
    // constraints, one to a line and in list order, so a test can match them with the program's
    // verdicts.
    std::string text = m.smv();
    for (const Property& p : properties) {
        text += p.kind + " " + p.text + (p.kind == "PSLSPEC" ? ";\n" : "\n");
    }
    return text;
}

// The index of the first listed formula not used yet that the verdict line prints, now used;
// texts.size() when there is none.
inline size_t take_listed(const std::vector<std::string>& texts, std::vector<bool>* used,
                          const std::string& line) {
    size_t k = 0;
    // The flags keep equal texts apart: if one formula is listed at 0 and 1, the first line that
    // prints it takes 0, the second 1, and a third gets texts.size(). used has to be as long as
    // texts.
    while (k < texts.size() && ((*used)[k] || texts[k] != brannoc_reports::formula_of(line))) {
        ++k;
    }
    if (k < texts.size()) {
        (*used)[k] = true;
    }
    return k;
}

// Runs the program (quiet, no BDD statistics) with a scratch folder for the models.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brannoc_models_XXXXXX";
        // mkdtemp writes the folder's name over the X characters, so pattern has to be a writable
        // array. It also creates the folder under a name not in use, which keeps tests running
        // side by side apart.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    // Runs after a failed test as well, so the models of a failure have to be looked at before
    // this or written elsewhere.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes a file of the scratch folder; its path.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the text has left
        // its buffer before the path is returned to a caller that runs the program on it. An
        // earlier file of the same name is replaced.
        std::ofstream(path) << text;
        return path;
    }

    // The fixed options go in front of the caller's words: {"m.smv"} becomes -quiet -bdd_soh none
    // m.smv. The model's path can thus stay last.
    static test_support::ProgramOutcome run(std::vector<std::string> words) {
        words.insert(words.begin(), {"-quiet", "-bdd_soh", "none"});
        return test_support::run_program(BRANNOC_PATH, "brannoc", std::move(words), "");
    }

    std::string dir;
};

} // namespace brannoc_models

#endif
