// Fixtures and helpers shared by the simplifier tests.
#ifndef TESTS_ZENTROV_SIMPLIFY_SIMPLIFYTESTING_H
#define TESTS_ZENTROV_SIMPLIFY_SIMPLIFYTESTING_H

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"

#include "termeval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simplifytesting {

using zent::DataType;
using zent::QNumber;
using zent::Symbol;
using zent::Term;
using zent::TermManager;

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
};

// The columns of all assignments of the variables (widths 0 stand for
// Booleans), the first variable varying fastest.
inline std::vector<std::vector<std::uint64_t>>
all_assignments(const std::vector<unsigned>& widths) {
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
    return columns;
}

// Whether a and b, terms over bit-vector and Boolean variables, agree on
// every assignment; the first disagreement is reported.
inline ::testing::AssertionResult agree_on_all_assignments(TermManager& tm, const Term* a,
                                                           const Term* b) {
    termeval::Program pa(tm, a);
    termeval::Program pb(tm, b);
    std::vector<const Term*> vars = pa.variables();
    for (const Term* v : pb.variables()) {
        if (std::find(vars.begin(), vars.end(), v) == vars.end()) {
            vars.push_back(v);
        }
    }
    std::vector<unsigned> widths;
    for (const Term* v : vars) {
        unsigned long w = 0;
        tm.is_bv_type(v->get_symbol()->get_output_type(), &w);
        widths.push_back(static_cast<unsigned>(w));
    }
    std::vector<std::vector<std::uint64_t>> columns = all_assignments(widths);
    auto column = [&](const Term* v) -> const std::vector<std::uint64_t>& {
        return columns[std::find(vars.begin(), vars.end(), v) - vars.begin()];
    };
    std::size_t count = columns.empty() ? 1 : columns[0].size();
    std::vector<std::uint64_t> va = pa.run_all(count, column);
    std::vector<std::uint64_t> vb = pb.run_all(count, column);
    for (std::size_t i = 0; i < count; ++i) {
        if (va[i] != vb[i]) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << text(a) << " gives " << va[i] << " and " << text(b) << " gives " << vb[i]
                    << " at";
            for (std::size_t k = 0; k < vars.size(); ++k) {
                failure << " " << text(vars[k]) << "=" << columns[k][i];
            }
            return failure;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace simplifytesting

#endif
