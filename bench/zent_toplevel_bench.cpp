// Top-level propagation: one call on the conjunction of n chained
// equalities x0 = x1, x1 = x2, ..., over an uninterpreted sort, which
// substitutes every constant but the last; the time per equality stays flat
// when the propagation is linear.
//
//   zent_toplevel_bench         n = 10^4, 10^5
//   zent_toplevel_bench N...    the given sizes
#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/preprocess/toplevelpropagator.h"
#include "zentrov/preprocess/tpsubst.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void run(long n) {
    zent::TermManager tm;
    zent::StdTermSimplifier simplifier(&tm);
    tm.set_simplifier(&simplifier);
    tm.enable_simplifications(true);
    const zent::DataType* u = tm.get_simple_type("U", false);
    std::vector<const zent::Term*> x;
    for (long i = 0; i <= n; ++i) {
        x.push_back(tm.make_constant(tm.make_symbol("x" + std::to_string(i), u)));
    }
    const zent::Term* f = tm.make_equal(x[0], x[1]);
    for (long i = 1; i < n; ++i) {
        f = tm.make_and(
            f, tm.make_equal(x[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i + 1)]));
    }
    zent::RewriteStack stack;
    zent::ToplevelPropagator prop(&tm, &stack, true);
    zent::tpsubst::register_standard_substitutions(&prop);
    const Clock::time_point start = Clock::now();
    const zent::Term* g = prop(f, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    long substituted = 0;
    for (const zent::Term* c : x) {
        substituted += prop.is_substituted(c) ? 1 : 0;
    }
    std::printf("%8ld equalities: %9.1f ms, %6.2f us per equality, %ld substituted, result %s\n", n,
                ms, 1e3 * ms / static_cast<double>(n), substituted,
                g == tm.make_true() ? "true" : "not true");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atol(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {10000, 100000};
    }
    for (long n : sizes) {
        run(n);
    }
    return 0;
}
