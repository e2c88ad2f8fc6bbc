// The CDCL engine against MiniSat 2.2 on the same DIMACS files: random 3-SAT
// at the threshold ratio 4.26 (200 to 250 variables, fixed seeds) and small
// pigeonhole problems. Each file is solved by `zentrov_dimacs` (the one built
// with this program) and by the `minisat` program on the PATH; the answers
// must agree, and the CPU times of both are reported with their ratio.
//   zentrov_sat_bench [--minisat=PROGRAM] [--dimacs=PROGRAM]
#include "bench/bench_process.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Generator of the files: a 64-bit LCG, so that the files are the same on
// every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : x_(seed * 2862933555777941757ULL + 3037000493ULL) {}
    std::uint32_t below(std::uint32_t n) {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((x_ >> 33) % n);
    }

private:
    std::uint64_t x_;
};

struct File {
    std::string name;
    std::string path;
};

void write_file(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

std::string random_3sat(int vars, std::uint64_t seed) {
    Rng rng(seed);
    const int clauses = static_cast<int>(4.26 * vars + 0.5);
    std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses) + "\n";
    for (int i = 0; i < clauses; ++i) {
        int v[3];
        for (int k = 0; k < 3; ++k) {
            bool fresh;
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
    auto var = [n](int p, int h) { return p * n + h + 1; };
    std::vector<std::string> clauses;
    for (int p = 0; p <= n; ++p) {
        std::string c;
        for (int h = 0; h < n; ++h) {
            c += std::to_string(var(p, h)) + " ";
        }
        clauses.push_back(c + "0");
    }
    for (int h = 0; h < n; ++h) {
        for (int p = 0; p <= n; ++p) {
            for (int q = p + 1; q <= n; ++q) {
                clauses.push_back("-" + std::to_string(var(p, h)) + " -" +
                                  std::to_string(var(q, h)) + " 0");
            }
        }
    }
    std::string text =
        "p cnf " + std::to_string((n + 1) * n) + " " + std::to_string(clauses.size()) + "\n";
    for (const std::string& c : clauses) {
        text += c + "\n";
    }
    return text;
}

const char* answer(int status) {
    return status == 10 ? "SAT" : status == 20 ? "UNSAT" : "ERROR";
}

} // namespace

int main(int argc, char** argv) {
    std::string minisat = "minisat";
    std::string dimacs = ZENTROV_DIMACS_PATH;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--minisat=", 10) == 0) {
            minisat = argv[i] + 10;
        } else if (std::strncmp(argv[i], "--dimacs=", 9) == 0) {
            dimacs = argv[i] + 9;
        } else {
            std::fprintf(stderr, "usage: %s [--minisat=PROGRAM] [--dimacs=PROGRAM]\n", argv[0]);
            return 2;
        }
    }

    const std::string dirname = bench::make_temp_dir("zentrov_sat_bench");

    std::vector<File> files;
    for (int vars : {200, 225, 250}) {
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            File f;
            f.name = "uf" + std::to_string(vars) + "-s" + std::to_string(seed);
            f.path = dirname + "/" + f.name + ".cnf";
            write_file(f.path, random_3sat(vars, seed * 1000 + static_cast<std::uint64_t>(vars)));
            files.push_back(f);
        }
    }
    for (int n : {6, 7, 8, 9}) {
        File f;
        f.name = "php" + std::to_string(n + 1) + "-" + std::to_string(n);
        f.path = dirname + "/" + f.name + ".cnf";
        write_file(f.path, pigeonhole(n));
        files.push_back(f);
    }

    std::printf("%-14s %-6s %10s %10s %7s\n", "file", "answer", "engine s", "minisat s", "ratio");
    double ours = 0;
    double peer = 0;
    bool agree = true;
    for (const File& f : files) {
        const bench::ProcessRun a = bench::run_quietly({dimacs, f.path});
        const bench::ProcessRun b = bench::run_quietly({minisat, f.path});
        ours += a.seconds;
        peer += b.seconds;
        const bool same = a.status == b.status && (a.status == 10 || a.status == 20);
        agree = agree && same;
        std::printf("%-14s %-6s %10.3f %10.3f %7.2f%s\n", f.name.c_str(), answer(a.status),
                    a.seconds, b.seconds, b.seconds > 0 ? a.seconds / b.seconds : 0.0,
                    same ? "" : "  DISAGREE");
        std::remove(f.path.c_str());
    }
    rmdir(dirname.c_str());
    std::printf("%-14s %-6s %10.3f %10.3f %7.2f\n", "total", agree ? "agree" : "DIFFER", ours, peer,
                peer > 0 ? ours / peer : 0.0);
    return agree ? 0 : 1;
}
