// Term manager timings: building distinct terms, looking existing ones up,
// and collecting them again.
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/rusage.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock never goes backwards, so the difference can't be negative.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, long count, double seconds) {
    std::printf("%-44s %9ld  %8.3f s  %7.1f ns/op\n", what, count, seconds,
                seconds * 1e9 / static_cast<double>(count));
}

} // namespace

// The phases share one manager and depend on their order: the look-ups need the chain that the
// first loop built, and the last loop needs the collection before it so that its terms are new
// again.
int main() {
    const long n = 1000000;
    zent::TermManager tm;
    const zent::DataType* I = tm.get_integer_type();
    const zent::Symbol* f = tm.make_symbol("f", tm.get_function_type({I, I}, I));
    const zent::Term* a = tm.make_constant(tm.make_symbol("a", I));
    const zent::Term* b = tm.make_constant(tm.make_symbol("b", I));
    // Read after a, b and f exist, so the growth printed below leaves them out.
    long mem_before = zent::get_mem_used_bytes();

    // A chain of applications, each one new: f(f(a, b), a), ...
    std::vector<const zent::Term*> args(2);
    Clock::time_point start = Clock::now();
    const zent::Term* t = a;
    // The second argument alternates, starting with b at i = 0. The vector is reused for every
    // application and keeps the two entries that the type of f asks for.
    for (long i = 0; i < n; ++i) {
        args[0] = t;
        args[1] = (i & 1) ? a : b;
        t = tm.make_uninterpreted_function(f, args);
    }
    report("distinct terms (type-checked builder)", n, seconds_since(start));
    std::printf("%-44s %9zu terms, %.1f MiB resident more\n", "term bank",
                tm.get_term_bank()->size(),
                static_cast<double>(zent::get_mem_used_bytes() - mem_before) / (1 << 20));

    // The same chain again: every application is found in the bank.
    start = Clock::now();
    // The same start and the same alternation rebuild the chain step by step, so each application
    // must come back as the pointer made the first time.
    const zent::Term* again = a;
    for (long i = 0; i < n; ++i) {
        args[0] = again;
        args[1] = (i & 1) ? a : b;
        again = tm.make_uninterpreted_function(f, args);
    }
    report("repeated look-ups (type-checked builder)", n, seconds_since(start));
    // Comparing pointers is enough, since equal terms are shared; the last link can only match if
    // every link below it did.
    if (again != t) {
        std::printf("error: look-ups gave another term\n");
        return 1;
    }

    // Checking is off for this loop alone. The arguments have the right types by construction, as
    // the loop repeats applications that the checked builder accepted.
    tm.enable_typechecking(false);
    start = Clock::now();
    again = a;
    for (long i = 0; i < n; ++i) {
        args[0] = again;
        args[1] = (i & 1) ? a : b;
        again = tm.make_term(f, args);
    }
    report("repeated look-ups (unchecked make_term)", n, seconds_since(start));
    tm.enable_typechecking(true);

    // Integer sums over numerals: many small distinct terms, shallow graph.
    start = Clock::now();
    // The numerals run from 0 to 999, so the first 1000 rounds can add sums and the other 999,000
    // find theirs in the bank.
    for (long i = 0; i < n; ++i) {
        tm.make_plus(tm.make_number(static_cast<int>(i % 1000)), a);
    }
    report("make_plus of a numeral (1000 distinct)", n, seconds_since(start));

    // Only a, b and f are named as roots. The pointers t and again lead into the dropped chain
    // afterwards and must not be used until they are set anew; t restarts from a below.
    start = Clock::now();
    tm.gc({a, b}, {f}, {});
    report("gc keeping only a, b and f", static_cast<long>(n), seconds_since(start));
    std::printf("%-44s %9zu terms left\n", "after gc", tm.get_term_bank()->size());

    // The second argument is b throughout, giving f(f(a, b), b) and so on.
    start = Clock::now();
    t = a;
    for (long i = 0; i < n; ++i) {
        args[0] = t;
        args[1] = b;
        t = tm.make_uninterpreted_function(f, args);
    }
    report("distinct terms after gc (pool slots reused)", n, seconds_since(start));
    return 0;
}
