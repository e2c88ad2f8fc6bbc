// QF_FP files decided in one run by the interval solver (theory.fp.mode 2),
// by bit-blasting (mode 1) and by the z3 binary: range reasoning over sums
// and products, ordered chains, rounding-mode intervals and random clauses
// of comparisons, at formats (5,10), (8,23) and (11,52). Each run is a
// process of its own with a time cap (this program again, or z3).
//   zent_fp_acdcl_bench [scale] [cap seconds]
// Prints one line per file, the answers (marked where they differ) and the
// median time ratios of mode 2 and mode 1 to z3; a missing z3 is reported
// and the peer skipped.
#include "bench/bench_flat.h"
#include "bench/bench_peer.h"
#include "zentrov/api/zentrov.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Instance {
    std::string name;
    std::string text;
};

struct Format {
    unsigned e;
    unsigned s;
    std::string sort() const {
        return "(_ FloatingPoint " + std::to_string(e) + " " + std::to_string(s + 1) + ")";
    }
    std::string tag() const { return std::to_string(e) + "." + std::to_string(s); }
    // A small integer as a term of the format.
    std::string num(int v) const {
        return "((_ to_fp " + std::to_string(e) + " " + std::to_string(s + 1) + ") RNE " +
               (v < 0 ? "(- " + std::to_string(-v) + ".0)" : std::to_string(v) + ".0") + ")";
    }
};

std::string header(const Format& f, int vars) {
    std::string s = "(set-logic QF_FP)\n";
    for (int i = 0; i < vars; ++i)
        s += "(declare-fun x" + std::to_string(i) + " () " + f.sort() + ")\n";
    return s;
}

std::string x(int i) {
    return "x" + std::to_string(i);
}

std::string in_range(const Format& f, const std::string& t, int lo, int hi) {
    return "(assert (and (fp.leq " + f.num(lo) + " " + t + ") (fp.leq " + t + " " + f.num(hi) +
           ")))\n";
}

// Sums of bounded variables beyond their reach (unsat) or within (sat).
Instance sum_range(const Format& f, int n, bool sat) {
    std::string s = header(f, n);
    std::string sum = x(0);
    for (int i = 0; i < n; ++i)
        s += in_range(f, x(i), 1, 4);
    for (int i = 1; i < n; ++i)
        sum = "(fp.add RNE " + sum + " " + x(i) + ")";
    s += "(assert (fp.gt " + sum + " " + f.num(sat ? 4 * n - 1 : 4 * n + 1) + "))\n";
    return {"sum" + std::to_string(n) + (sat ? "-sat-" : "-unsat-") + f.tag(), s};
}

// A product of two bounded variables against a bound.
Instance product_range(const Format& f, bool sat) {
    std::string s = header(f, 2);
    s += in_range(f, x(0), 2, 3) + in_range(f, x(1), -5, -3);
    s += "(assert (fp.lt (fp.mul RNE x0 x1) " + f.num(sat ? -14 : -16) + "))\n";
    return {std::string("product") + (sat ? "-sat-" : "-unsat-") + f.tag(), s};
}

// x0 < x1 < ... < x(n-1) < x0 + 1 within [0, 1]: satisfiable only when
// the format has the room.
Instance chain(const Format& f, int n, bool closed) {
    std::string s = header(f, n);
    for (int i = 0; i < n; ++i)
        s += in_range(f, x(i), 0, 1);
    for (int i = 0; i + 1 < n; ++i)
        s += "(assert (fp.lt " + x(i) + " " + x(i + 1) + "))\n";
    if (closed)
        s += "(assert (fp.lt " + x(n - 1) + " " + x(0) + "))\n";
    return {"chain" + std::to_string(n) + (closed ? "-unsat-" : "-sat-") + f.tag(), s};
}

// Rounding down never exceeds rounding up, for bounded operands.
Instance rounding_order(const Format& f) {
    std::string s = header(f, 2);
    s += in_range(f, x(0), -100, 100) + in_range(f, x(1), -100, 100);
    s += "(assert (fp.gt (fp.div RTN x0 x1) (fp.div RTP x0 x1)))\n";
    return {"div-rtn-rtp-unsat-" + f.tag(), s};
}

// Random clauses of comparisons of sums, differences and negations of
// bounded variables.
Instance random_clauses(const Format& f, int clauses, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s = header(f, 4);
    for (int i = 0; i < 4; ++i)
        s += in_range(f, x(i), -50, 50);
    auto var = [&]() { return x(static_cast<int>(rng() % 4)); };
    auto term = [&]() -> std::string {
        switch (rng() % 4) {
        case 0:
            return "(fp.add RNE " + var() + " " + var() + ")";
        case 1:
            return "(fp.sub RTZ " + var() + " " + var() + ")";
        case 2:
            return "(fp.neg " + var() + ")";
        default:
            return var();
        }
    };
    static const char* const cmp[] = {"fp.lt", "fp.leq", "fp.gt", "fp.geq"};
    for (int i = 0; i < clauses; ++i) {
        s += "(assert (or";
        for (int k = 0; k < 3; ++k) {
            const std::string a =
                std::string("(") + cmp[rng() % 4] + " " + term() + " " + term() + ")";
            s += rng() % 2 ? " " + a : " (not " + a + ")";
        }
        s += "))\n";
    }
    return {"random-" + f.tag() + "-" + std::to_string(seed), s};
}

// The child's work: decide the file in the mode and print the answer.
int solve_file(const char* mode, const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::pair<std::string, double> r =
        bench::solve_flat(text.str(), {{"theory.fp.mode", mode}});
    std::printf("%s\n", r.first.c_str());
    return 0;
}

std::string self_path() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

std::string shown(const bench::ProgramRun& r) {
    return r.stopped ? "timeout" : r.answer;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--solve") == 0)
        return solve_file(argv[2], argv[3]);
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const double cap = argc > 2 ? std::atof(argv[2]) : 60.0;
    std::vector<Instance> family;
    const Format formats[] = {{5, 10}, {8, 23}, {11, 52}};
    for (const Format& f : formats) {
        for (bool sat : {false, true}) {
            family.push_back(sum_range(f, 3 + scale, sat));
            family.push_back(product_range(f, sat));
            family.push_back(chain(f, 4 + scale, !sat));
        }
        family.push_back(rounding_order(f));
        for (unsigned seed = 1; seed <= 2; ++seed)
            family.push_back(random_clauses(f, 8 * scale, seed));
    }
    for (Instance& in : family)
        in.text += "(check-sat)\n(exit)\n";
    const std::string self = self_path();
    const std::string z3 = bench::find_z3();
    if (z3.empty())
        std::printf("z3 not found (install the Debian package z3): the peer is skipped\n");
    char dir_template[] = "/tmp/zent_fp_acdcl_bench_XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir || self.empty()) {
        std::printf("can't make a directory for the files or find this program\n");
        return 1;
    }
    std::vector<double> ratios2;
    std::vector<double> ratios1;
    int differ = 0;
    std::printf("%-24s %-8s %9s %-8s %9s %-8s %9s\n", "file", "mode 2", "s", "mode 1", "s", "z3",
                "s");
    for (const Instance& in : family) {
        const std::string file = std::string(dir) + "/" + in.name + ".smt2";
        std::ofstream(file) << in.text;
        const bench::ProgramRun m2 = bench::run_program({self, "--solve", "2", file}, cap);
        const bench::ProgramRun m1 = bench::run_program({self, "--solve", "1", file}, cap);
        bench::ProgramRun peer{"", 0, false};
        if (!z3.empty())
            peer = bench::run_program({z3, file}, cap);
        std::vector<std::string> answers;
        const bench::ProgramRun* runs[] = {&m2, &m1, &peer};
        for (const bench::ProgramRun* r : runs)
            if (!r->stopped && (r->answer == "sat" || r->answer == "unsat"))
                answers.push_back(r->answer);
        bool same = true;
        for (const std::string& a : answers)
            same = same && a == answers.front();
        differ += same ? 0 : 1;
        const bool peer_ok = !peer.stopped && (peer.answer == "sat" || peer.answer == "unsat");
        if (peer_ok && peer.seconds > 0) {
            // A timed-out run counts with the cap.
            ratios2.push_back(m2.seconds / peer.seconds);
            ratios1.push_back(m1.seconds / peer.seconds);
        }
        std::printf("%-24s %-8s %9.3f %-8s %9.3f %-8s %9.3f%s\n", in.name.c_str(),
                    shown(m2).c_str(), m2.seconds, shown(m1).c_str(), m1.seconds,
                    shown(peer).c_str(), peer.seconds, same ? "" : "  ANSWERS DIFFER");
        unlink(file.c_str());
    }
    rmdir(dir);
    std::printf("files %zu, differing answers %d\n", family.size(), differ);
    if (!ratios2.empty()) {
        std::printf("median time ratio mode 2 / z3: %.2f\n", bench::median(ratios2));
        std::printf("median time ratio mode 1 / z3: %.2f\n", bench::median(ratios1));
    }
    return differ == 0 ? 0 : 1;
}
