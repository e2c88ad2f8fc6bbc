// Runs the solver's CDCL engine on a DIMACS CNF file, as SAT solvers do:
//   zentrov_dimacs [-model] [-verbosity=N] FILE      (FILE - is the standard input)
//   zentrov_dimacs --help                            (the usage, on standard output)
// prints "s SATISFIABLE" (exit 10) or "s UNSATISFIABLE" (exit 20); with
// -model the satisfying assignment follows as "v" lines; with a verbosity
// above 0 the search's counters come first as "c" lines. A model is checked
// against every clause read before it is reported. Errors exit with 1.
// Variables are numbered up to 10^8; the engine gets the ones the clauses
// name, whatever their numbers and whatever count the header declares.
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/parser/dimacsreader.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char usage[] = "usage: zentrov_dimacs [-model] [-verbosity=N] FILE\n";

enum class Number { VALUE, OUT_OF_RANGE, NONE };

// A decimal integer, optionally signed, as the whole word; OUT_OF_RANGE beyond a long.
Number integer_value(const std::string& word, long& value) {
    const std::size_t digits = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (word.size() == digits ||
        word.find_first_not_of("0123456789", digits) != std::string::npos) {
        return Number::NONE;
    }
    errno = 0;
    value = std::strtol(word.c_str(), nullptr, 10);
    return errno == 0 ? Number::VALUE : Number::OUT_OF_RANGE;
}

// The problem in the file, or on the standard input for "-".
zent::DimacsCnf read_problem(const char* path) {
    if (std::strcmp(path, "-") == 0) {
        return zent::read_dimacs(stdin, "the standard input");
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        throw zent::Exception(std::string("cannot open ") + path);
    }
    return zent::read_dimacs(file.get(), path);
}

zent::dpll::Lit to_lit(int dimacs) {
    return zent::dpll::make_lit((dimacs < 0 ? -dimacs : dimacs) - 1, dimacs < 0);
}

bool model_satisfies(const zent::DpllSolver& engine, const zent::DimacsCnf& cnf) {
    bool sat = false;
    for (int l : cnf.literals) {
        if (l == 0) {
            if (!sat) {
                return false;
            }
            sat = false;
        } else {
            sat = sat || engine.get_model_value(zent::dpll::lit_var(to_lit(l))) ==
                             zent::lbool(static_cast<std::uint8_t>(l < 0));
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool print_model = false;
    int verbosity = 0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%sSolves the DIMACS CNF problem in FILE (- for the standard input) and\n"
                        "prints \"s SATISFIABLE\" (status 10) or \"s UNSATISFIABLE\" (status 20);\n"
                        "-model adds the assignment as \"v\" lines.\n",
                        usage);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-model") == 0) {
            print_model = true;
        } else if (std::strncmp(argv[i], "-verbosity=", 11) == 0) {
            long value = 0;
            if (integer_value(argv[i] + 11, value) != Number::VALUE || value < 0 ||
                value > INT_MAX) {
                std::fprintf(stderr,
                             "zentrov_dimacs: the verbosity is a number from 0 to %d, not "
                             "\"%s\"\n",
                             INT_MAX, argv[i] + 11);
                path = nullptr;
                break;
            }
            verbosity = static_cast<int>(value);
        } else if (!path && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (!path) {
        std::fprintf(stderr, "%s", usage);
        return 1;
    }
    try {
        const zent::DimacsCnf cnf = read_problem(path);
        zent::Configuration config;
        zent::TermManager tm;
        zent::Logger logger;
        logger.set_verbosity(verbosity);
        zent::DpllSolver engine(&config.dpll, &tm);
        engine.set_logger(&logger, "", "");
        for (int v = 0; v < cnf.variables.count(); ++v) {
            engine.new_var();
        }
        std::vector<zent::dpll::Lit> lits;
        for (int l : cnf.literals) {
            if (l != 0) {
                lits.push_back(to_lit(l));
                continue;
            }
            engine.add_clause_inplace(lits, false, true);
            lits.clear();
        }
        const bool sat = engine.solve();
        if (verbosity > 0) {
            const zent::DpllSolver::Stats st = engine.get_stats();
            std::printf("c conflicts %llu\nc decisions %llu\nc propagations %llu\n"
                        "c restarts %llu\n",
                        static_cast<unsigned long long>(st.conflicts),
                        static_cast<unsigned long long>(st.decisions),
                        static_cast<unsigned long long>(st.propagations),
                        static_cast<unsigned long long>(st.restarts));
        }
        if (!sat) {
            std::printf("s UNSATISFIABLE\n");
            return 20;
        }
        if (!model_satisfies(engine, cnf)) {
            std::fprintf(stderr, "error: the model violates a clause\n");
            return 1;
        }
        std::printf("s SATISFIABLE\n");
        if (print_model) {
            std::string line = "v";
            for (int v = 1; v <= cnf.vars; ++v) {
                line += ' ';
                // A variable no clause uses may take either value.
                const int dense = cnf.variables.dense(v);
                const bool negative = dense >= 0 && engine.get_model_value(dense) == zent::l_False;
                line += std::to_string(negative ? -v : v);
                if (line.size() > 70) {
                    std::printf("%s\n", line.c_str());
                    line = "v";
                }
            }
            std::printf("%s 0\n", line.c_str());
        }
        return 10;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
