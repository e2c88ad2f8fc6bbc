// Helpers of the CNF-conversion tests: a sink that writes down what the
// generator hands it, and a Boolean evaluator of the tests' own.
#ifndef TESTS_ZENTROV_API_CNFTESTING_H
#define TESTS_ZENTROV_API_CNFTESTING_H

#include "zentrov/terms/termmanager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cnftesting {

using zent::Term;
using zent::TermManager;

// Clauses as texts "[b, ~a]"; a label is named by the order of its
// creation ("L1", "L2", ...), an atom by its text.
struct RecordingSink {
    explicit RecordingSink(TermManager* tm) : tm(tm) {}

    void begin_clause(bool) { clause.clear(); }
    void add_literal(const Term* t, bool negated) {
        while (t->get_symbol() == tm->get_not_symbol()) {
            t = t->get_child(0);
            negated = !negated;
        }
        auto label = labels.find(t);
        clause.push_back((negated ? "~" : "") +
                         (label == labels.end() ? t->to_str() : label->second));
    }
    int create_label(const Term* t) {
        const std::string name = "L" + std::to_string(labels.size() + 1);
        labels.emplace(t, name);
        return static_cast<int>(labels.size());
    }
    std::string end_clause() {
        std::string text = "[";
        for (std::size_t i = 0; i < clause.size(); ++i) {
            text += (i ? ", " : "") + clause[i];
        }
        text += "]";
        clauses.push_back(text);
        return text;
    }

    TermManager* tm;
    std::vector<std::string> clause;
    std::vector<std::string> clauses;
    std::map<const Term*, std::string> labels;
};

// The value of a formula over and, or, not, iff, true and false whose
// atoms take their values from value_of; iterative, for deep formulas.
inline bool evaluate(const TermManager& tm, const Term* f,
                     const std::function<bool(const Term*)>& value_of) {
    // By term id (every argument's id is below its term's): -1 unknown.
    std::vector<signed char> values(f->get_id() + 1, -1);
    auto value = [&values](const Term* t) { return values[t->get_id()] == 1; };
    std::vector<std::pair<const Term*, bool>> stack{{f, false}};
    while (!stack.empty()) {
        auto [t, expanded] = stack.back();
        stack.pop_back();
        if (values[t->get_id()] >= 0) {
            continue;
        }
        const zent::Symbol* s = t->get_symbol();
        const bool connective = s == tm.get_and_symbol() || s == tm.get_or_symbol() ||
                                s == tm.get_not_symbol() || s == tm.get_iff_symbol();
        bool result;
        if (!connective) {
            result = t == tm.make_true() ? true : t == tm.make_false() ? false : value_of(t);
        } else if (!expanded) {
            stack.push_back({t, true});
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                stack.push_back({t->get_child(i), false});
            }
            continue;
        } else {
            const bool a = value(t->get_child(0));
            const bool b = t->get_arity() > 1 && value(t->get_child(1));
            result = s == tm.get_and_symbol()   ? a && b
                     : s == tm.get_or_symbol()  ? a || b
                     : s == tm.get_not_symbol() ? !a
                                                : a == b;
        }
        values[t->get_id()] = result ? 1 : 0;
    }
    return value(f);
}

} // namespace cnftesting

#endif
