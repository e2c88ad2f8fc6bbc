// Command line shared by the SMT family benchmarks:
//   NAME [--cap=SECONDS] [--family=NAME] [--zentrov=PROGRAM] [--write=DIR]
#ifndef BENCH_SMT_BENCH_ARGS_H
#define BENCH_SMT_BENCH_ARGS_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

struct SmtBenchArgs {
    double cap = 60;
    std::string family;    // only the family of this name; empty: all
    std::string zentrov;   // the driver to run in place of the built one; empty: the built one
    std::string write_dir; // write the scripts there instead of running them
};

// Reads the command line into args; prints the usage line and returns false on anything else.
inline bool parse_smt_bench_args(int argc, char** argv, const char* name, SmtBenchArgs& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--cap=", 0) == 0) {
            args.cap = std::atof(a.c_str() + 6);
        } else if (a.rfind("--family=", 0) == 0) {
            args.family = a.substr(9);
        } else if (a.rfind("--zentrov=", 0) == 0) {
            args.zentrov = a.substr(10);
        } else if (a.rfind("--write=", 0) == 0) {
            args.write_dir = a.substr(8);
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--cap=SECONDS] [--family=NAME] [--zentrov=PROGRAM] [--write=DIR]\n",
                name);
            return false;
        }
    }
    return true;
}

// Writes a script to a file; false when it could not be written whole.
inline bool write_script(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// A row of rows.tsv, the list that a benchmark's --write=DIR leaves beside its files for
// bench/compare-builds.sh, which runs every row on two builds.
struct BenchRow {
    std::string name;
    // smt2: the driver on the file; flat: `smt_slow_bench --flat FILE SETTINGS...`;
    // cnf: zentrov_dimacs on the file.
    std::string mode;
    std::string file;
    std::string settings;  // NAME=VALUE words, space-separated; empty: none
    std::string peer_file; // the file the peers read; empty: the row's file
    // smt (z3, cvc5), smt-bv (z3, cvc5, boolector), cnf (minisat, cadical, cryptominisat5), none.
    std::string peers;
    long address_kb = 0; // the address-space limit of every run, in KB; 0: none
};

// Starts DIR/rows.tsv empty; false when it could not.
inline bool start_rows(const std::string& dir) {
    std::ofstream out(dir + "/rows.tsv", std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

// Appends the row as one tab-separated line to DIR/rows.tsv; false when it could not.
inline bool append_row(const std::string& dir, const BenchRow& row) {
    std::ofstream out(dir + "/rows.tsv", std::ios::binary | std::ios::app);
    auto field = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    out << row.name << '\t' << row.mode << '\t' << row.file << '\t' << field(row.settings) << '\t'
        << field(row.peer_file) << '\t' << row.peers << '\t' << row.address_kb << '\n';
    return static_cast<bool>(out);
}

} // namespace bench

#endif
