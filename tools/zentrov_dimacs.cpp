// Runs the solver's CDCL engine on a DIMACS CNF file, as SAT solvers do:
//   zentrov_dimacs [-model] [-verbosity=N] FILE
// prints "s SATISFIABLE" (exit 10) or "s UNSATISFIABLE" (exit 20); with
// -model the satisfying assignment follows as "v" lines; with a verbosity
// above 0 the search's counters come first as "c" lines. A model is checked
// against every clause read before it is reported. Errors exit with 1.
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Cnf {
    int vars = 0;
    std::vector<std::vector<int>> clauses;
};

class ParseError : public std::exception {
public:
    explicit ParseError(std::string msg) : msg_(std::move(msg)) {}
    const char* what() const noexcept override { return msg_.c_str(); }

private:
    std::string msg_;
};

Cnf read_dimacs(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ParseError(std::string("cannot open ") + path);
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Cnf cnf;
    bool header = false;
    std::vector<int> clause;
    const char* p = text.c_str();
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        if (*p == 'c' || *p == '%') {
            while (*p && *p != '\n') {
                ++p;
            }
            continue;
        }
        if (*p == 'p') {
            int clauses = 0;
            if (header || std::sscanf(p, "p cnf %d %d", &cnf.vars, &clauses) != 2 || cnf.vars < 0 ||
                clauses < 0) {
                throw ParseError("bad problem line");
            }
            header = true;
            while (*p && *p != '\n') {
                ++p;
            }
            continue;
        }
        char* end = nullptr;
        long lit = std::strtol(p, &end, 10);
        if (end == p) {
            throw ParseError(std::string("unexpected character '") + *p + "'");
        }
        p = end;
        if (lit == 0) {
            cnf.clauses.push_back(clause);
            clause.clear();
            continue;
        }
        long v = lit < 0 ? -lit : lit;
        if (v > 100000000) {
            throw ParseError("variable out of range");
        }
        if (v > cnf.vars) {
            cnf.vars = static_cast<int>(v);
        }
        clause.push_back(static_cast<int>(lit));
    }
    if (!clause.empty()) {
        cnf.clauses.push_back(clause);
    }
    return cnf;
}

zent::dpll::Lit to_lit(int dimacs) {
    return zent::dpll::make_lit((dimacs < 0 ? -dimacs : dimacs) - 1, dimacs < 0);
}

bool model_satisfies(const zent::DpllSolver& engine, const Cnf& cnf) {
    for (const std::vector<int>& c : cnf.clauses) {
        bool sat = false;
        for (int l : c) {
            sat = sat || engine.get_model_value(zent::dpll::lit_var(to_lit(l))) ==
                             zent::lbool(static_cast<std::uint8_t>(l < 0));
        }
        if (!sat) {
            return false;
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
        if (std::strcmp(argv[i], "-model") == 0) {
            print_model = true;
        } else if (std::strncmp(argv[i], "-verbosity=", 11) == 0) {
            verbosity = std::atoi(argv[i] + 11);
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (!path) {
        std::fprintf(stderr, "usage: zentrov_dimacs [-model] [-verbosity=N] FILE\n");
        return 1;
    }
    try {
        Cnf cnf = read_dimacs(path);
        zent::Configuration config;
        zent::TermManager tm;
        zent::Logger logger;
        logger.set_verbosity(verbosity);
        zent::DpllSolver engine(&config.dpll, &tm);
        engine.set_logger(&logger, "", "");
        for (int v = 0; v < cnf.vars; ++v) {
            engine.new_var();
        }
        std::vector<zent::dpll::Lit> lits;
        for (const std::vector<int>& c : cnf.clauses) {
            lits.clear();
            for (int l : c) {
                lits.push_back(to_lit(l));
            }
            engine.add_clause_inplace(lits, false, true);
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
            for (int v = 0; v < cnf.vars; ++v) {
                line += ' ';
                line +=
                    std::to_string(engine.get_model_value(v) == zent::l_False ? -(v + 1) : v + 1);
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
