// Fixtures and helpers shared by the simplifier tests.
#ifndef TESTS_ZENTROV_SIMPLIFY_SIMPLIFYTESTING_H
#define TESTS_ZENTROV_SIMPLIFY_SIMPLIFYTESTING_H

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/simplify/termeval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace simplifytesting {

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;

// A logger writing NORM messages up to a verbosity into a string.
struct CapturedLog {
    explicit CapturedLog(int verbosity) {
        logger.set_stream(out);
        logger.set_verbosity(verbosity);
        logger.enable_section("NORM");
    }
    zent::Logger logger;
    std::ostringstream out;
};

inline std::string text(const Term* t) {
    return t ? t->to_str() : std::string("(null)");
}

// A term manager with a standard simplifier installed and switched on.
class Simplifying : public ::testing::Test {
protected:
    Simplifying() : simplifier(std::make_unique<zent::StdTermSimplifier>(&tm)) {
        tm.set_simplifier(simplifier.get());
        tm.enable_simplifications(true);
    }

    const Term* var(const char* name, const DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    const Term* bv_var(const char* name, unsigned long w) { return var(name, tm.get_bv_type(w)); }
    const Term* bv(long value, unsigned long w) { return tm.make_bv_number(QNumber(value), w); }
    const Term* num(long n, long d = 1) { return tm.make_number(QNumber(n, d)); }
    const Term* int_var(const char* name) { return var(name, tm.get_integer_type()); }
    const Term* real_var(const char* name) { return var(name, tm.get_rational_type()); }
    const Term* bool_var(const char* name) { return var(name, tm.get_bool_type()); }

    // Runs build with simplification off, so that it yields the term as
    // written.
    const Term* raw(const std::function<const Term*()>& build) {
        tm.enable_simplifications(false);
        const Term* t = build();
        tm.enable_simplifications(true);
        return t;
    }

    // A term built with simplification on and the term expected of it,
    // built as written.
    struct Case {
        std::string what;
        std::function<const Term*()> input;
        std::function<const Term*()> expected;
    };

    void expect_cases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const Term* got = c.input();
            const Term* want = raw(c.expected);
            EXPECT_EQ(got, want) << c.what << ": got " << text(got) << ", expected " << text(want);
        }
    }

    TermManager tm;
    std::unique_ptr<zent::StdTermSimplifier> simplifier;
    termeval::BitEvaluator bits{tm};
};

// The columns of all assignments of the variables (widths 0 stand for
// Booleans), the first variable varying fastest; kept per list of widths.
inline const std::vector<std::vector<std::uint64_t>>&
all_assignments(const std::vector<unsigned>& widths) {
    static std::map<std::vector<unsigned>, std::vector<std::vector<std::uint64_t>>> known;
    auto found = known.find(widths);
    if (found != known.end()) {
        return found->second;
    }
    std::size_t count = 1;
    for (unsigned w : widths) {
        count <<= (w == 0 ? 1 : w);
    }
    std::vector<std::vector<std::uint64_t>> columns(widths.size(),
                                                    std::vector<std::uint64_t>(count));
    std::size_t period = 1;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        std::uint64_t values = widths[k] == 0 ? 2 : 1ULL << widths[k];
        for (std::size_t i = 0; i < count; ++i) {
            columns[k][i] = (i / period) % values;
        }
        period *= values;
    }
    return known.emplace(widths, std::move(columns)).first->second;
}

// The free constants of t, in the order of a depth-first walk.
inline void collect_variables(const TermManager& tm, const Term* t,
                              std::vector<const Term*>& vars) {
    if (t->get_arity() == 0) {
        if (tm.is_constant(t->get_symbol()) &&
            std::find(vars.begin(), vars.end(), t) == vars.end()) {
            vars.push_back(t);
        }
        return;
    }
    for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
        collect_variables(tm, t->get_child(i), vars);
    }
}

// Whether a and b, terms over bit-vector and Boolean variables, agree on
// every assignment; the first disagreement is reported. With few
// assignments and an evaluator at hand, the terms are evaluated one
// assignment at a time instead of being compiled.
inline ::testing::AssertionResult
agree_on_all_assignments(TermManager& tm, const Term* a, const Term* b,
                         termeval::BitEvaluator* small = nullptr) {
    std::vector<const Term*> vars;
    collect_variables(tm, a, vars);
    collect_variables(tm, b, vars);
    std::vector<unsigned> widths;
    std::size_t count = 1;
    for (const Term* v : vars) {
        unsigned long w = 0;
        tm.is_bv_type(v->get_symbol()->get_output_type(), &w);
        widths.push_back(static_cast<unsigned>(w));
        count <<= (w == 0 ? 1 : w);
    }
    const std::vector<std::vector<std::uint64_t>>& columns = all_assignments(widths);
    auto report = [&](std::size_t i, std::uint64_t va, std::uint64_t vb) {
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << text(a) << " gives " << va << " and " << text(b) << " gives " << vb << " at";
        for (std::size_t k = 0; k < vars.size(); ++k) {
            failure << " " << text(vars[k]) << "=" << columns[k][i];
        }
        return failure;
    };
    if (small && count <= 16) {
        std::vector<std::uint64_t> values(vars.size());
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < vars.size(); ++k) {
                values[k] = columns[k][i];
            }
            std::uint64_t va = small->eval(a, vars, values);
            std::uint64_t vb = small->eval(b, vars, values);
            if (va != vb) {
                return report(i, va, vb);
            }
        }
        return ::testing::AssertionSuccess();
    }
    termeval::Program pa(tm, a);
    termeval::Program pb(tm, b);
    auto column = [&](const Term* v) -> const std::vector<std::uint64_t>& {
        return columns[std::find(vars.begin(), vars.end(), v) - vars.begin()];
    };
    static std::vector<std::uint64_t> va;
    static std::vector<std::uint64_t> vb;
    pa.run_all(count, column, va);
    pb.run_all(count, column, vb);
    for (std::size_t i = 0; i < count; ++i) {
        if (va[i] != vb[i]) {
            return report(i, va[i], vb[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace simplifytesting

#endif
