// The CDCL engine against MiniSat 2.2, CaDiCaL and CryptoMiniSat on the same
// DIMACS files: random 3-SAT at the threshold ratio 4.26 (200 to 250 and 400
// variables, fixed seeds), small pigeonhole problems and one clause of
// 62,500 to 1,000,000 literals. Each file is solved by `zentrov_dimacs` (the
// one built with this program) and by each peer found in /usr/bin or
// /usr/local/bin (left out where absent), under a CPU cap per run; the answers
// must agree, and the CPU times are reported with our ratio to the best peer.
//   zentrov_sat_bench [--minisat=PROGRAM] [--dimacs=PROGRAM] [--only=TEXT] [--cap=CPU_SECONDS]
//   zentrov_sat_bench [--only=TEXT] --write=DIR   (writes the files and their list rows.tsv)
#include "bench/bench_peer.h"
#include "bench/bench_process.h"
#include "bench/smt_bench_args.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Generator of the files: a 64-bit LCG, so that the files are the same on
// every machine.
class Rng {
public:
    // The seed is multiplied and shifted first, so that neighbouring seeds don't start from
    // neighbouring states. Unsigned overflow wraps modulo 2^64, which the generator relies on.
    explicit Rng(std::uint64_t seed) : x_(seed * 2862933555777941757ULL + 3037000493ULL) {}
    // Gives a value from 0 to n - 1; n must not be 0. The shift keeps the upper 31 bits, because
    // the low bits of a generator modulo a power of two repeat after short periods.
    std::uint32_t below(std::uint32_t n) {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((x_ >> 33) % n);
    }

private:
    std::uint64_t x_;
};

// The name is what --only is matched against and what the table shows; the path is handed to the
// solvers.
struct File {
    std::string name;
    std::string path;
};

// Output is buffered, so a full disk may show up only when the file is closed; that is why fclose
// belongs to the test. The order matters as well: fwrite is not reached with a null f. Any failure
// ends the program with status 2.
void write_file(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

// The clause count is rounded to the nearest integer: 200 variables give 852 clauses, 400 give
// 1704. At least 3 variables are needed, or the search for three different ones would never end.
std::string random_3sat(int vars, std::uint64_t seed) {
    Rng rng(seed);
    const int clauses = static_cast<int>(4.26 * vars + 0.5);
    std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses) + "\n";
    for (int i = 0; i < clauses; ++i) {
        int v[3];
        for (int k = 0; k < 3; ++k) {
            bool fresh;
            // Draws again until the variable differs from those already in the clause, so no
            // clause repeats a literal or holds one with its negation.
            do {
                v[k] = 1 + static_cast<int>(rng.below(static_cast<std::uint32_t>(vars)));
                fresh = true;
                for (int j = 0; j < k; ++j) {
                    fresh = fresh && v[j] != v[k];
                }
            } while (!fresh);
            text += std::to_string(rng.below(2) ? -v[k] : v[k]) + " ";
        }
        text += "0\n";
    }
    return text;
}

// n + 1 pigeons in n holes.
std::string pigeonhole(int n) {
    // Numbers the pairs of pigeon and hole from 1 without gaps, as 0 ends a clause in DIMACS. For
    // n = 6 the last pair, p = 6 and h = 5, gets 6 * 6 + 5 + 1 = 42, the variable count in the
    // header.
    auto var = [n](int p, int h) { return p * n + h + 1; };
    std::vector<std::string> clauses;
    // One clause per pigeon: it sits in at least one hole.
    for (int p = 0; p <= n; ++p) {
        std::string c;
        for (int h = 0; h < n; ++h) {
            c += std::to_string(var(p, h)) + " ";
        }
        clauses.push_back(c + "0");
    }
    // No two pigeons share a hole. For n = 6 these are 6 * 21 = 126 clauses, 133 with the 7 above.
    // One pigeon too many makes the whole unsatisfiable.
    for (int h = 0; h < n; ++h) {
        for (int p = 0; p <= n; ++p) {
            for (int q = p + 1; q <= n; ++q) {
                clauses.push_back("-" + std::to_string(var(p, h)) + " -" +
                                  std::to_string(var(q, h)) + " 0");
            }
        }
    }
    // The header states the number of clauses, so they are collected before any text is put
    // together.
    std::string text =
        "p cnf " + std::to_string((n + 1) * n) + " " + std::to_string(clauses.size()) + "\n";
    for (const std::string& c : clauses) {
        text += c + "\n";
    }
    return text;
}

// One clause of the n positive literals 1 ... n: satisfiable.
std::string long_clause(int n) {
    std::string text = "p cnf " + std::to_string(n) + " 1\n";
    for (int v = 1; v <= n; ++v) {
        text += std::to_string(v) + " ";
    }
    return text + "0\n";
}

// Exit status 10 means satisfiable and 20 unsatisfiable, the usual convention of SAT solvers. A
// run counts as capped only if it has status -1 and used up the cap; every other ending is an
// error. With a cap of 0 the word CAP never appears.
const char* answer(const bench::ProcessRun& r, int cap) {
    if (r.status == 10 || r.status == 20) {
        return r.status == 10 ? "SAT" : "UNSAT";
    }
    return cap > 0 && r.status == -1 && r.seconds >= cap ? "CAP" : "ERROR";
}

struct Peer {
    const char* name;
    std::string path; // empty: not installed
};

} // namespace

int main(int argc, char** argv) {
    std::string dimacs = ZENTROV_DIMACS_PATH;
    std::string only;
    std::string write_dir;
    int cap = 300;
    // The order is fixed by its uses: --minisat writes to peers[0], and the table columns and sums
    // follow the same indices.
    std::vector<Peer> peers = {{"minisat", bench::find_program("minisat")},
                               {"cadical", bench::find_program("cadical")},
                               {"cryptominisat5", bench::find_program("cryptominisat5")}};
    for (int i = 1; i < argc; ++i) {
        // The length compared is also the offset of the value: "--minisat=" has 10 characters, so
        // the path starts at argv[i] + 10. The options below work the same way and need both
        // numbers kept in step.
        if (std::strncmp(argv[i], "--minisat=", 10) == 0) {
            peers[0].path = argv[i] + 10;
        } else if (std::strncmp(argv[i], "--dimacs=", 9) == 0) {
            dimacs = argv[i] + 9;
        } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
            only = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--write=", 8) == 0) {
            write_dir = argv[i] + 8;
        } else if (std::strncmp(argv[i], "--cap=", 6) == 0) {
            cap = std::atoi(argv[i] + 6);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--minisat=PROGRAM] [--dimacs=PROGRAM] [--only=TEXT] "
                         "[--cap=CPU_SECONDS] [--write=DIR]\n",
                         argv[0]);
            return 2;
        }
    }

    // Without --write the files go to a temporary directory, which is emptied and removed at the
    // end; a directory given by the user keeps its files.
    const std::string dirname =
        write_dir.empty() ? bench::make_temp_dir("zentrov_sat_bench") : write_dir;
    if (!write_dir.empty() && !bench::start_rows(write_dir)) {
        std::perror(write_dir.c_str());
        return 2;
    }
    std::vector<File> files;
    // The text is passed as a function, so a file that --only leaves out is never generated, which
    // matters for the clauses of up to a million literals. The filter is a plain substring: "uf2"
    // selects the sizes 200, 225 and 250.
    auto add = [&](const std::string& name, const std::function<std::string()>& text) {
        if (!only.empty() && name.find(only) == std::string::npos) {
            return;
        }
        File f{name, dirname + "/" + name + ".cnf"};
        write_file(f.path, text());
        if (!write_dir.empty() &&
            !bench::append_row(write_dir, {name, "cnf", f.path, "", "", "cnf", 0})) {
            std::perror(write_dir.c_str());
            std::exit(2);
        }
        files.push_back(f);
    };
    for (int vars : {200, 225, 250, 400}) {
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            add("uf" + std::to_string(vars) + "-s" + std::to_string(seed), [vars, seed] {
                // Size and seed number give each file its own seed, from 1200 for uf200-s1 to 4400
                // for uf400-s4; they can't coincide while the sizes stay below 1000.
                return random_3sat(vars, seed * 1000 + static_cast<std::uint64_t>(vars));
            });
        }
    }
    for (int n : {6, 7, 8, 9}) {
        add("php" + std::to_string(n + 1) + "-" + std::to_string(n), [n] { return pigeonhole(n); });
    }
    for (int n : {62500, 125000, 250000, 500000, 750000, 1000000}) {
        add("clause" + std::to_string(n), [n] { return long_clause(n); });
    }
    // Writing mode stops before any solver is run or any file removed.
    if (!write_dir.empty()) {
        return 0;
    }

    for (const Peer& p : peers) {
        if (p.path.empty()) {
            std::printf("%s not found (install the Debian package %s): left out\n", p.name, p.name);
        }
    }
    std::printf("CPU seconds; CAP marks a run stopped at %d s; ratio: engine over the best peer\n",
                cap);
    std::printf("%-16s %-6s %10s", "file", "answer", "engine s");
    for (const Peer& p : peers) {
        std::printf(" %14s", (std::string(p.name) + " s").c_str());
    }
    std::printf(" %7s\n", "ratio");
    // Slot 0 sums the engine's time and slot k + 1 that of peers[k].
    std::vector<double> sums(peers.size() + 1, 0);
    bool agree = true;
    for (const File& f : files) {
        // The solver's output is thrown away; the verdict comes from the exit status alone.
        const bench::ProcessRun a = bench::run_into({dimacs, f.path}, "/dev/null", cap);
        sums[0] += a.seconds;
        // Starts out false if the engine gave no answer, so a capped or failed run of the engine
        // is reported as DISAGREE and leads to exit status 1, whatever the peers say.
        bool same = a.status == 10 || a.status == 20;
        // Stays 0 if no peer answers. The ratio then divides by the floor of 0.01, so an engine
        // time of 0.5 s shows as 50.00.
        double best = 0;
        std::string cells;
        for (std::size_t k = 0; k < peers.size(); ++k) {
            // The dash stays for a peer that is not installed.
            char cell[32] = "-";
            if (!peers[k].path.empty()) {
                const bench::ProcessRun b =
                    bench::run_into({peers[k].path, f.path}, "/dev/null", cap);
                sums[k + 1] += b.seconds;
                // A peer without an answer neither breaks the agreement nor counts as the best;
                // its time still goes into the sum and is printed with a question mark.
                if (b.status == 10 || b.status == 20) {
                    same = same && b.status == a.status;
                    best = best == 0 ? b.seconds : std::min(best, b.seconds);
                }
                std::snprintf(cell, sizeof cell, "%s%.3f",
                              b.status == 10 || b.status == 20 ? "" : "?", b.seconds);
            }
            // Pads the cell to 14 columns by hand: "12.345" gets 8 blanks. The min keeps the
            // unsigned subtraction from wrapping when the text is longer than that.
            cells +=
                " " + std::string(14 - std::min<std::size_t>(14, std::strlen(cell)), ' ') + cell;
        }
        agree = agree && same;
        // Below 10 ms a process's start dominates: the ratio takes 10 ms at least.
        std::printf("%-16s %-6s %10.3f%s %7.2f%s\n", f.name.c_str(), answer(a, cap), a.seconds,
                    cells.c_str(), a.seconds / std::max(best, 0.01), same ? "" : "  DISAGREE");
        std::fflush(stdout);
        // Each file goes as soon as all solvers have read it, and the directory must be empty by
        // the time rmdir is called, since rmdir removes only empty ones.
        std::remove(f.path.c_str());
    }
    rmdir(dirname.c_str());
    std::printf("%-16s %-6s %10.3f", "total", agree ? "agree" : "DIFFER", sums[0]);
    for (std::size_t k = 0; k < peers.size(); ++k) {
        std::printf(" %14.3f", sums[k + 1]);
    }
    std::printf("\n");
    // Status 1 means that some row differed or had no answer from the engine; bad options and file
    // errors have left with 2 before.
    return agree ? 0 : 1;
}
