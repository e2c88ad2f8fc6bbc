// Bit-blasting in the three modes: the direct clausifier (0) and the AIG
// clausifier with Tseitin clauses (1) or clauses by logic synthesis (2). For
// adders, multipliers, dividers and barrel shifters of 16 and 32 bits, the
// atom (op x y) = z is bit-blasted into a counting sink: fresh variables,
// clauses and literals, and the time to produce them (the median of a few
// runs, each in a fresh clausifier whose first request is already made).
//
//   zent_bitblast_bench [RUNS]
#include "zentrov/aig/aigmanager.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/aigwordclausifier.h"
#include "zentrov/theory/bv/wordclausifier.h"

#include "bench/bench_timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zent::Term;
using zent::TermManager;
using zent::bv::BvLit;

// Counts what it receives; a clause with a true literal is dropped and false
// literals are left out, as the engine's sink does.
class CountingSink : public zent::bv::ClauseSink {
public:
    BvLit new_atom() override { return next_++; }
    bool get_proxy(const Term*, BvLit*) override { return false; }
    void add_clause() override {
        long kept = 0;
        bool satisfied = false;
        for (BvLit b : current_clause) {
            satisfied = satisfied || b == zent::bv::l_true;
            kept += b != zent::bv::l_false;
        }
        if (!satisfied) {
            ++clauses;
            literals += kept;
        }
        current_clause.clear();
    }
    long variables() const { return next_ - 2; }

    long clauses = 0;
    long literals = 0;

private:
    BvLit next_ = 2;
};

struct Circuit {
    const char* name;
    std::function<const Term*(TermManager&, const Term*, const Term*)> make;
};

std::unique_ptr<zent::bv::WordClausifierInterface> clausifier(TermManager& tm, int mode) {
    if (mode == 0) {
        return std::unique_ptr<zent::bv::WordClausifierInterface>(
            new zent::bv::WordClausifier(&tm));
    }
    return std::unique_ptr<zent::bv::WordClausifierInterface>(
        new zent::bv::AigWordClausifier(&tm, mode == 2));
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    using T = const Term*;
    const Circuit circuits[] = {
        {"add", [](TermManager& tm, T x, T y) { return tm.make_bv_add(x, y); }},
        {"mul", [](TermManager& tm, T x, T y) { return tm.make_bv_mul(x, y); }},
        {"udiv", [](TermManager& tm, T x, T y) { return tm.make_bv_udiv(x, y); }},
        {"sdiv", [](TermManager& tm, T x, T y) { return tm.make_bv_sdiv(x, y); }},
        {"shl", [](TermManager& tm, T x, T y) { return tm.make_bv_lshl(x, y); }},
        {"ashr", [](TermManager& tm, T x, T y) { return tm.make_bv_ashr(x, y); }},
    };
    {
        // The covers of mode 2 are built once per clausifier, on its first
        // request; the figures below leave them out.
        zent::AigManager::SopData sop;
        const bench::Clock::time_point start = bench::Clock::now();
        zent::AigManager::cnf_init_sop_data(sop);
        std::printf("covers of the 65536 tables: %.2f ms\n", 1000 * bench::seconds_since(start));
    }
    std::printf("%-6s %5s %5s %10s %10s %10s %10s\n", "op", "width", "mode", "variables", "clauses",
                "literals", "ms");
    for (unsigned width : {16u, 32u}) {
        for (const Circuit& circuit : circuits) {
            for (int mode = 0; mode <= 2; ++mode) {
                std::vector<double> times;
                long variables = 0, clauses = 0, literals = 0;
                for (int run = 0; run < runs; ++run) {
                    TermManager tm;
                    const zent::DataType* type = tm.get_bv_type(width);
                    T x = tm.make_constant(tm.make_symbol("x", type));
                    T y = tm.make_constant(tm.make_symbol("y", type));
                    T z = tm.make_constant(tm.make_symbol("z", type));
                    T atom = tm.make_equal(circuit.make(tm, x, y), z);
                    const zent::DataType* bit = tm.get_bv_type(1);
                    T warm = tm.make_bv_ult(tm.make_constant(tm.make_symbol("a", bit)),
                                            tm.make_constant(tm.make_symbol("b", bit)));
                    auto c = clausifier(tm, mode);
                    CountingSink warm_sink;
                    c->bit_blast(warm, warm_sink);
                    CountingSink sink;
                    const bench::Clock::time_point start = bench::Clock::now();
                    c->bit_blast(atom, sink);
                    times.push_back(bench::seconds_since(start));
                    variables = sink.variables();
                    clauses = sink.clauses;
                    literals = sink.literals;
                }
                std::sort(times.begin(), times.end());
                std::printf("%-6s %5u %5d %10ld %10ld %10ld %10.2f\n", circuit.name, width, mode,
                            variables, clauses, literals, 1000 * times[times.size() / 2]);
            }
        }
    }
    std::printf("peak memory %ld KiB\n", bench::peak_rss_kib());
    return 0;
}
