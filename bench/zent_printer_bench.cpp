// SMT-LIB printing timings over a random term DAG of 10^6 distinct terms:
// whole documents in define and let mode, the atom printer, and an API trace
// with global and with scoped declarations asserting pieces of the DAG.
#include "zentrov/printer/smtlib2apitracer.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/terms/termmanager.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, std::size_t terms, std::size_t bytes, double seconds) {
    std::printf("%-40s %9zu terms %7.1f MiB  %8.3f s  %6.1f ns/term\n", what, terms,
                static_cast<double>(bytes) / (1 << 20), seconds,
                seconds * 1e9 / static_cast<double>(terms));
    std::fflush(stdout);
}

} // namespace

int main() {
    const int n = 1000000;
    zent::TermManager tm;
    const zent::DataType* I = tm.get_integer_type();
    std::mt19937 random(20261216);
    std::vector<const zent::Term*> ints;
    std::vector<const zent::Term*> atoms;
    for (int i = 0; i < 100; ++i) {
        ints.push_back(tm.make_constant(tm.make_symbol("x" + std::to_string(i), I)));
    }
    // Sums and products over earlier terms, atoms over them, connectives
    // over atoms: a DAG with much sharing.
    auto pick = [&](const std::vector<const zent::Term*>& v) {
        std::size_t window = std::min<std::size_t>(v.size(), 1000);
        return v[v.size() - 1 - random() % window];
    };
    while (tm.get_term_bank()->size() < static_cast<std::size_t>(n)) {
        switch (random() % 4) {
        case 0:
            ints.push_back(tm.make_plus(pick(ints), pick(ints)));
            break;
        case 1:
            ints.push_back(
                tm.make_times(tm.make_number(static_cast<int>(random() % 7)), pick(ints)));
            break;
        case 2:
            atoms.push_back(tm.make_leq(pick(ints), pick(ints)));
            break;
        default:
            if (atoms.size() > 2) {
                atoms.push_back(random() % 2 ? tm.make_and(pick(atoms), pick(atoms))
                                             : tm.make_or(pick(atoms), tm.make_not(pick(atoms))));
            }
            break;
        }
    }
    // One root over the last atoms reaches most of the DAG.
    const zent::Term* root = atoms.back();
    for (std::size_t i = atoms.size() - 1000; i < atoms.size(); ++i) {
        root = tm.make_and(root, atoms[i]);
    }
    const std::size_t terms = tm.get_term_bank()->size();

    for (bool use_defines : {true, false}) {
        zent::SmtLib2TermPrinter printer(&tm, nullptr, "QF_LIA", "", use_defines, nullptr);
        std::ostringstream out;
        Clock::time_point start = Clock::now();
        printer.print_formula(out, root);
        report(use_defines ? "print_formula, define mode" : "print_formula, let mode", terms,
               out.str().size(), seconds_since(start));
    }
    {
        zent::SmtLib2TermPrinter printer(&tm, nullptr, "", "", true, nullptr);
        std::ostringstream out;
        Clock::time_point start = Clock::now();
        printer.print_atom(out, root);
        report("print_atom", terms, out.str().size(), seconds_since(start));
    }
    // With global declarations every term is defined once however many
    // assertions share it; with scoped ones every assertion binds its whole
    // sub-DAG again, so that mode traces fewer assertions.
    for (bool global_decls : {true, false}) {
        std::ostringstream out;
        zent::SmtLib2ApiTracer tracer(nullptr, &tm, out, global_decls, false);
        const std::size_t count = global_decls ? 2000 : 20;
        Clock::time_point start = Clock::now();
        for (std::size_t i = 1; i <= count; ++i) {
            tracer.trace_assert_formula(atoms[i * (atoms.size() - 1) / count]);
        }
        double seconds = seconds_since(start);
        std::printf("%-40s %9zu asserts %7.1f MiB  %8.3f s  %6.2f ms/assert\n",
                    global_decls ? "trace, global declarations" : "trace, scoped declarations",
                    count, static_cast<double>(out.str().size()) / (1 << 20), seconds,
                    seconds * 1e3 / static_cast<double>(count));
        std::fflush(stdout);
    }
    return 0;
}
