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
    std::string family;  // only the family of this name; empty: all
    std::string zentrov; // the driver to run in place of the built one; empty: the built one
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
            std::fprintf(stderr,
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

} // namespace bench

#endif
