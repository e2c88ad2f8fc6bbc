// Circuits through CNF to SAT: miters of adders and of unrolled counters are built as Boolean
// expressions, converted by both CNF algorithms (variables, clauses, conversion time) and solved
// through the SAT interface over MiniSat; the same CNF, written as DIMACS, is solved in the same
// run by the `minisat` program on the PATH, once as it is and once with -no-elim: the interface
// freezes every variable (later problems may use any of them), so the program's variable
// elimination is what it cannot do. The answers must agree; the CPU times are reported with the
// ratios (interface time, clauses added and solved, over the program's).
//   circuits_sat_bench [--minisat=PROGRAM] [--quick]
#include "bench/bench_process.h"
#include "core/be/be.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/rbc/rbc.h"
#include "core/sat/sat.h"
#include "tests/core/rbc/circuit_eval.h"

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Bits = std::vector<be_ptr>;

double cpu_seconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Circuits over one BE manager; variables are numbered in the order asked for.
class Builder {
public:
    explicit Builder(Be_Manager_ptr be) : be_(be) {}

    be_ptr fresh() { return Be_Index2Var(be_, next_++); }
    Bits fresh_bits(int n) {
        Bits bits;
        for (int i = 0; i < n; ++i) {
            bits.push_back(fresh());
        }
        return bits;
    }
    be_ptr And(be_ptr a, be_ptr b) { return Be_And(be_, a, b); }
    be_ptr Or(be_ptr a, be_ptr b) { return Be_Or(be_, a, b); }
    be_ptr Xor(be_ptr a, be_ptr b) { return Be_Xor(be_, a, b); }
    be_ptr Ite(be_ptr c, be_ptr t, be_ptr e) { return Be_Ite(be_, c, t, e); }
    be_ptr zero() { return Be_Falsity(be_); }

    // Sum bits (and the carry out, last) of a ripple-carry adder.
    Bits ripple(const Bits& a, const Bits& b, be_ptr carry) {
        Bits sum;
        for (size_t i = 0; i < a.size(); ++i) {
            be_ptr half = Xor(a[i], b[i]);
            sum.push_back(Xor(half, carry));
            carry = Or(And(a[i], b[i]), And(carry, half));
        }
        sum.push_back(carry);
        return sum;
    }

    // A carry-select adder over blocks of four bits: each block is added for both carries in
    // and the real carry chooses. With a fault, one block's carry out ignores its inputs' carry.
    Bits carry_select(const Bits& a, const Bits& b, be_ptr carry, bool faulty) {
        Bits sum;
        for (size_t start = 0; start < a.size(); start += 4) {
            const size_t end = std::min(a.size(), start + 4);
            Bits ba(a.begin() + (long)start, a.begin() + (long)end);
            Bits bb(b.begin() + (long)start, b.begin() + (long)end);
            Bits low = ripple(ba, bb, zero());
            Bits high = ripple(ba, bb, Be_Not(be_, zero()));
            for (size_t i = 0; i < ba.size(); ++i) {
                sum.push_back(Ite(carry, high[i], low[i]));
            }
            const bool broken = faulty && start == 4;
            carry = broken ? low.back() : Ite(carry, high.back(), low.back());
        }
        sum.push_back(carry);
        return sum;
    }

    be_ptr differ(const Bits& x, const Bits& y) {
        be_ptr any = zero();
        for (size_t i = 0; i < x.size(); ++i) {
            any = Or(any, Xor(x[i], y[i]));
        }
        return any;
    }

    // s + e, the carry rippling from the enable.
    Bits increment_ripple(const Bits& s, be_ptr enable) {
        Bits next;
        be_ptr carry = enable;
        for (be_ptr bit : s) {
            next.push_back(Xor(bit, carry));
            carry = And(bit, carry);
        }
        return next;
    }

    // e ? s + 1 : s, each bit flipping when every lower bit is set.
    Bits increment_select(const Bits& s, be_ptr enable) {
        Bits next;
        be_ptr lower = Be_Not(be_, zero());
        for (be_ptr bit : s) {
            next.push_back(Ite(enable, Xor(bit, lower), bit));
            lower = And(lower, bit);
        }
        return next;
    }

    be_ptr equals(const Bits& s, unsigned value) {
        be_ptr all = Be_Not(be_, zero());
        for (size_t i = 0; i < s.size(); ++i) {
            all = And(all, ((value >> i) & 1) ? s[i] : Be_Not(be_, s[i]));
        }
        return all;
    }

private:
    Be_Manager_ptr be_;
    int next_ = 1;
};

// Two adders of n bits differ somewhere (unsatisfiable unless one is faulty).
be_ptr adder_miter(Builder& b, int n, bool faulty) {
    Bits x = b.fresh_bits(n);
    Bits y = b.fresh_bits(n);
    be_ptr carry = b.fresh();
    return b.differ(b.ripple(x, y, carry), b.carry_select(x, y, carry, faulty));
}

// Two counters of the given width, from one free state and under the same enables, differ
// after the steps (unsatisfiable).
be_ptr counter_miter(Builder& b, int width, int steps) {
    Bits first = b.fresh_bits(width);
    Bits second = first;
    for (int t = 0; t < steps; ++t) {
        be_ptr enable = b.fresh();
        first = b.increment_ripple(first, enable);
        second = b.increment_select(second, enable);
    }
    return b.differ(first, second);
}

// A counter from zero reaches the value after the steps (satisfiable when value <= steps).
be_ptr counter_reach(Builder& b, int width, int steps, unsigned value) {
    Bits s((size_t)width, b.zero());
    for (int t = 0; t < steps; ++t) {
        s = b.increment_ripple(s, b.fresh());
    }
    return b.equals(s, value);
}

struct Problem {
    std::string name;
    std::function<be_ptr(Builder&)> build;
};

void write_dimacs(const std::string& path, Be_Cnf_ptr cnf) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::fprintf(f, "p cnf %d %zu\n", Be_Cnf_GetMaxVarIndex(cnf), Be_Cnf_GetClausesNumber(cnf) + 1);
    for (Siter it = Slist_first(Be_Cnf_GetClausesList(cnf)); !Siter_is_end(it);
         it = Siter_next(it)) {
        for (const int* l = (const int*)Siter_element(it); *l != 0; ++l) {
            std::fprintf(f, "%d ", *l);
        }
        std::fputs("0\n", f);
    }
    std::fprintf(f, "%d 0\n", Be_Cnf_GetFormulaLiteral(cnf));
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string minisat = "minisat";
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--minisat=", 10) == 0) {
            minisat = argv[i] + 10;
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            std::fprintf(stderr, "usage: %s [--minisat=PROGRAM] [--quick]\n", argv[0]);
            return 2;
        }
    }
    const std::string dirname = bench::make_temp_dir("circuits_sat_bench");

    std::vector<Problem> problems = {
        {"adder64", [](Builder& b) { return adder_miter(b, 64, false); }},
        {"adder256", [](Builder& b) { return adder_miter(b, 256, false); }},
        {"adder256-faulty", [](Builder& b) { return adder_miter(b, 256, true); }},
        {"counter8x8", [](Builder& b) { return counter_miter(b, 8, 8); }},
        {"counter12x8", [](Builder& b) { return counter_miter(b, 12, 8); }},
        {"reach10x300", [](Builder& b) { return counter_reach(b, 10, 300, 555); }},
        {"reach10x600", [](Builder& b) { return counter_reach(b, 10, 600, 555); }},
    };
    if (quick) {
        problems.resize(4);
    }

    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    OptsHandler_ptr opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);

    std::printf("%-16s %-8s %7s %8s %8s %8s %10s %6s %10s %6s %s\n", "problem", "cnf", "vars",
                "clauses", "conv ms", "iface s", "minisat s", "ratio", "no-elim s", "ratio",
                "answer");
    double ours = 0;
    double peer = 0;
    double peerNoElim = 0;
    bool agree = true;
    for (const Problem& p : problems) {
        for (const char* algorithm : {"tseitin", "sheridan"}) {
            OptsHandler_set_enum_option_value(opts, OPT_RBC_RBC2CNF_ALGORITHM, algorithm);
            Be_Manager_ptr be = Be_RbcManager_Create(env, 0);
            Builder builder(be);
            be_ptr f = p.build(builder);
            const double c0 = cpu_seconds();
            Be_Cnf_ptr cnf = Be_ConvertToCnf(be, f, 1);
            const double conversion = cpu_seconds() - c0;

            const double s0 = cpu_seconds();
            SatSolver_ptr solver = Sat_CreateNonIncSolver(env, "MiniSat");
            const SatSolverGroup permanent = SatSolver_get_permanent_group(solver);
            SatSolver_add(solver, cnf, permanent);
            SatSolver_set_polarity(solver, cnf, 1, permanent);
            const SatSolverResult result = SatSolver_solve_all_groups(solver);
            const double solving = cpu_seconds() - s0;
            bool modelHolds = true;
            if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) {
                Slist_ptr model = Be_CnfModelToBeModel(be, SatSolver_get_model(solver));
                std::map<int, bool> values;
                for (Siter it = Slist_first(model); !Siter_is_end(it); it = Siter_next(it)) {
                    const int literal = (int)(intptr_t)Siter_element(it);
                    values[Be_BeLiteral2BeIndex(be, literal)] = literal > 0;
                }
                Slist_destroy(model);
                modelHolds =
                    circuit_eval::circuit_value<bool>((Rbc_ptr)Be_Manager_Be2Spec(be, f),
                                                      [&](int index) {
                                                          auto it = values.find(index);
                                                          return it != values.end() && it->second;
                                                      },
                                                      true);
            }
            SatSolver_destroy(solver);

            const std::string path = dirname + "/" + p.name + "-" + algorithm + ".cnf";
            write_dimacs(path, cnf);
            const bench::ProcessRun binary = bench::run_quietly({minisat, path});
            const bench::ProcessRun noElim = bench::run_quietly({minisat, "-no-elim", path});
            std::remove(path.c_str());
            const bool ourSat = result == SAT_SOLVER_SATISFIABLE_PROBLEM;
            const int expected = ourSat ? 10 : 20;
            const bool same = result != SAT_SOLVER_INTERNAL_ERROR && binary.status == expected &&
                              noElim.status == expected;
            agree = agree && same && modelHolds;
            ours += solving;
            peer += binary.seconds;
            peerNoElim += noElim.seconds;
            std::printf("%-16s %-8s %7d %8zu %8.1f %8.3f %10.3f %6.2f %10.3f %6.2f %s%s%s\n",
                        p.name.c_str(), algorithm, Be_Cnf_GetMaxVarIndex(cnf),
                        Be_Cnf_GetClausesNumber(cnf), conversion * 1e3, solving, binary.seconds,
                        binary.seconds > 0 ? solving / binary.seconds : 0.0, noElim.seconds,
                        noElim.seconds > 0 ? solving / noElim.seconds : 0.0,
                        ourSat ? "SAT" : "UNSAT", same ? "" : "  DISAGREE",
                        modelHolds ? "" : "  BAD MODEL");
            Be_Cnf_Delete(cnf);
            Be_RbcManager_Delete(be);
        }
    }
    std::printf("total: interface %.3f s, minisat %.3f s (ratio %.2f), minisat -no-elim %.3f s "
                "(ratio %.2f)\n",
                ours, peer, peer > 0 ? ours / peer : 0.0, peerNoElim,
                peerNoElim > 0 ? ours / peerNoElim : 0.0);
    rmdir(dirname.c_str());
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    if (!agree) {
        std::printf("answers disagree\n");
        return 1;
    }
    return 0;
}
