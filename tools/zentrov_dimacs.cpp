// Runs the solver's CDCL engine on a DIMACS CNF file, as SAT solvers do:
//   zentrov_dimacs [-model] [-verbosity=N] FILE      (FILE - is the standard input)
//   zentrov_dimacs --help                            (the usage, on standard output)
// prints "s SATISFIABLE" (exit 10) or "s UNSATISFIABLE" (exit 20); with
// -model the satisfying assignment follows as "v" lines; with a verbosity
// above 0 the search's counters come first as "c" lines. A model is checked
// against every clause read before it is reported. Errors exit with 1.
// Variables are numbered up to 10^8; the engine gets the ones the clauses
// name, whatever count the header declares.
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char usage[] = "usage: zentrov_dimacs [-model] [-verbosity=N] FILE\n";

// Variables are numbered from 1 up to this bound, in the header as in the clauses.
constexpr long max_variable = 100000000;

struct Cnf {
    // The larger of the header's count and the highest variable of a clause.
    int vars = 0;
    // The highest variable of a clause: the engine gets only those.
    int used = 0;
    std::vector<std::vector<int>> clauses;
};

class ParseError : public std::exception {
public:
    explicit ParseError(std::string msg) : msg_(std::move(msg)) {}
    const char* what() const noexcept override { return msg_.c_str(); }

private:
    std::string msg_;
};

// The reader's place in the text, with its line and column for the error messages.
class Cursor {
public:
    explicit Cursor(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool at_end() const { return p_ == end_; }
    // The next byte; a NUL byte at the end of the text.
    char peek() const { return at_end() ? '\0' : *p_; }
    void advance() {
        if (*p_ == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++p_;
    }
    // Up to the end of the line, the line break not taken.
    void skip_line() {
        while (!at_end() && peek() != '\n' && peek() != '\0') {
            advance();
        }
    }
    [[noreturn]] void fail(const std::string& message) const {
        throw ParseError("line " + std::to_string(line_) + ", column " + std::to_string(column_) +
                         ": " + message);
    }

private:
    const char* p_;
    const char* end_;
    int line_ = 1;
    int column_ = 1;
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

void skip_spaces(Cursor& at) {
    while (!at.at_end() && is_space(at.peek())) {
        at.advance();
    }
}

// The bytes up to white space, a NUL byte or the end of the text.
std::string read_word(Cursor& at) {
    std::string word;
    while (!at.at_end() && !is_space(at.peek()) && at.peek() != '\n' && at.peek() != '\0') {
        word += at.peek();
        at.advance();
    }
    return word;
}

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

// A count of the problem line: a non-negative decimal that fits a long.
long read_count(Cursor& at) {
    skip_spaces(at);
    const Cursor start = at;
    long count = 0;
    if (integer_value(read_word(at), count) != Number::VALUE || count < 0) {
        start.fail("bad problem line");
    }
    return count;
}

// The variable count of "p cnf VARIABLES CLAUSES", at most max_variable, with nothing but
// blanks after the counts on the line.
long read_header(Cursor& at) {
    const Cursor start = at;
    const std::string p = read_word(at);
    skip_spaces(at);
    if (p != "p" || read_word(at) != "cnf") {
        start.fail("bad problem line");
    }
    skip_spaces(at);
    const Cursor vars_field = at;
    const long vars = read_count(at);
    read_count(at);
    skip_spaces(at);
    if (!at.at_end() && at.peek() != '\n') {
        at.fail(at.peek() == '\0' ? "NUL byte" : "bad problem line");
    }
    if (vars > max_variable) {
        vars_field.fail("variable count out of range");
    }
    return vars;
}

// The whole text of the file, or of the standard input for "-".
std::string read_text(const char* path) {
    const bool standard_input = std::strcmp(path, "-") == 0;
    const std::string name = standard_input ? "the standard input" : path;
    std::ifstream file;
    if (!standard_input) {
        file.open(path, std::ios::binary);
        if (!file) {
            throw ParseError("cannot open " + name);
        }
    }
    std::istream& in = standard_input ? std::cin : file;
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        throw ParseError("cannot read " + name);
    }
    if (in.bad() || (standard_input && std::ferror(stdin))) {
        throw ParseError("cannot read " + name);
    }
    return text;
}

// The clauses up to the end of the text, or up to a "%", which ends them in the form of the
// standard benchmark files; a last clause without its 0 is taken as ended there.
Cnf read_dimacs(const char* path) {
    const std::string text = read_text(path);
    Cnf cnf;
    bool header = false;
    std::vector<int> clause;
    Cursor at(text);
    for (;;) {
        while (!at.at_end() && (is_space(at.peek()) || at.peek() == '\n')) {
            at.advance();
        }
        if (at.at_end() || at.peek() == '%') {
            break;
        }
        const char c = at.peek();
        if (c == '\0') {
            at.fail("NUL byte");
        }
        if (c == 'c') {
            at.skip_line();
            continue;
        }
        if (c == 'p') {
            if (header) {
                at.fail("bad problem line");
            }
            const long vars = read_header(at);
            cnf.vars = std::max(cnf.vars, static_cast<int>(vars));
            header = true;
            continue;
        }
        const Cursor start = at;
        const std::string word = read_word(at);
        long lit = 0;
        const Number read = integer_value(word, lit);
        if (read == Number::NONE) {
            if (c != '-' && c != '+' && (c < '0' || c > '9')) {
                start.fail(std::string("unexpected character '") + c + "'");
            }
            start.fail("bad literal \"" + word + "\"");
        }
        if (read == Number::OUT_OF_RANGE || lit > max_variable || lit < -max_variable) {
            start.fail("variable out of range");
        }
        if (lit == 0) {
            cnf.clauses.push_back(clause);
            clause.clear();
            continue;
        }
        cnf.used = std::max(cnf.used, static_cast<int>(lit < 0 ? -lit : lit));
        cnf.vars = std::max(cnf.vars, cnf.used);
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
        Cnf cnf = read_dimacs(path);
        zent::Configuration config;
        zent::TermManager tm;
        zent::Logger logger;
        logger.set_verbosity(verbosity);
        zent::DpllSolver engine(&config.dpll, &tm);
        engine.set_logger(&logger, "", "");
        for (int v = 0; v < cnf.used; ++v) {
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
                // A variable no clause uses may take either value.
                const bool negative = v < cnf.used && engine.get_model_value(v) == zent::l_False;
                line += std::to_string(negative ? -(v + 1) : v + 1);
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
