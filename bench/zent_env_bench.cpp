// Generated QF_UF families decided through the flat interface and, written
// as SMT-LIB 2 files, by the z3 binary in the same run.
//   zent_env_bench [scale]
// Prints one line per instance (answers and CPU/wall seconds) and the
// median time ratio; a missing z3 is reported and the peer skipped.
#include "bench/bench_peer.h"
#include "zentrov/api/zentrov.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::find_z3;
using bench::now;
using bench::run_peer;

// One problem written twice: as flat-interface calls and as SMT-LIB 2 text.
struct Instance {
    // Also names the instance's .smt2 file in main, so it must be unique in the family and valid
    // as a file name.
    std::string name;
    std::vector<std::string> consts;                    // of sort U
    std::vector<std::pair<std::string, int>> functions; // name, arity (U^n -> U)
    // The same text goes to z3 unchanged and through Builder to the flat interface. A generator
    // may therefore use only what Builder::expr reads: false, and, or, not, =, declared constants
    // and applications of declared functions.
    std::vector<std::string> assertions;                // SMT-LIB 2 formulas
};

std::string app(const std::string& f, const std::string& a) {
    return "(" + f + " " + a + ")";
}
std::string eq(const std::string& a, const std::string& b) {
    return "(= " + a + " " + b + ")";
}
std::string op(const char* o, const std::string& a, const std::string& b) {
    return std::string("(") + o + " " + a + " " + b + ")";
}

// x0 = xn is forced through n diamonds, and denied: unsatisfiable.
Instance diamonds(int n) {
    // Yields 3n + 1 constants, n disjunctions and one disequality. Each diamond can be passed
    // through y or z, so there are 2^n combinations of paths: 4096 for n = 12.
    Instance in{"diamonds-" + std::to_string(n), {}, {}, {}};
    for (int i = 0; i <= n; ++i) {
        in.consts.push_back("x" + std::to_string(i));
    }
    for (int i = 0; i < n; ++i) {
        const std::string y = "y" + std::to_string(i);
        const std::string z = "z" + std::to_string(i);
        in.consts.push_back(y);
        in.consts.push_back(z);
        const std::string x = "x" + std::to_string(i);
        const std::string x1 = "x" + std::to_string(i + 1);
        in.assertions.push_back(
            op("or", op("and", eq(x, y), eq(y, x1)), op("and", eq(x, z), eq(z, x1))));
    }
    in.assertions.push_back("(not " + eq("x0", "x" + std::to_string(n)) + ")");
    return in;
}

// f^k(a) = a and f^m(a) = a with gcd(k, m) = 1 force f(a) = a, denied.
Instance chains(int k, int m) {
    Instance in{"chains-" + std::to_string(k) + "-" + std::to_string(m), {"a"}, {{"f", 1}}, {}};
    // Wraps the text n times, so power(2) is "(f (f a))". The nesting depth equals n, and
    // Builder::expr recurses once per level.
    auto power = [](int n) {
        std::string t = "a";
        for (int i = 0; i < n; ++i) {
            t = app("f", t);
        }
        return t;
    };
    in.assertions.push_back(eq(power(k), "a"));
    in.assertions.push_back(eq(power(m), "a"));
    // The contradiction in small, for k = 3 and m = 2: f^3(a) is f(f^2(a)), which is f(a) as
    // f^2(a) = a, and f^3(a) = a then gives f(a) = a.
    in.assertions.push_back("(not " + eq(power(1), "a") + ")");
    return in;
}

// Random clauses of three literals over equalities of constants and of
// applications of a binary function.
Instance random_clauses(int consts, int clauses, unsigned seed) {
    Instance in{"random-" + std::to_string(consts) + "-" + std::to_string(clauses) + "-" +
                    std::to_string(seed),
                {},
                {{"g", 2}, {"h", 1}},
                {}};
    // A generator of its own, seeded from the argument, keeps an instance independent of how many
    // others are built before it.
    std::mt19937 rng(seed);
    for (int i = 0; i < consts; ++i) {
        in.consts.push_back("c" + std::to_string(i));
    }
    // Gives a constant, h of a constant, or g of two constants, so applications are never nested.
    auto term = [&]() {
        const std::string a = in.consts[rng() % in.consts.size()];
        switch (rng() % 3) {
        case 0:
            return a;
        case 1:
            return app("h", a);
        default:
            return "(g " + a + " " + in.consts[rng() % in.consts.size()] + ")";
        }
    };
    for (int i = 0; i < clauses; ++i) {
        // Makes one disjunction with three arguments, unlike the two-argument ones from op; this
        // is why Builder folds "or" over a whole list.
        std::string c = "(or";
        for (int j = 0; j < 3; ++j) {
            const std::string l = eq(term(), term());
            c += " " + (rng() % 2 ? l : "(not " + l + ")");
        }
        in.assertions.push_back(c + ")");
    }
    return in;
}

// f injective on n + 1 distinct pigeons with every value among n holes:
// unsatisfiable.
Instance pigeons(int n) {
    // For n = 7 this gives 8 disjunctions and, for the 28 pairs of pigeons, 56 disequalities. The
    // holes need no disequalities: 8 distinct values cannot all be among 7 constants, even if some
    // of those are equal.
    Instance in{"pigeons-" + std::to_string(n), {}, {{"f", 1}}, {}};
    for (int i = 0; i <= n; ++i) {
        in.consts.push_back("p" + std::to_string(i));
    }
    for (int i = 0; i < n; ++i) {
        in.consts.push_back("h" + std::to_string(i));
    }
    for (int i = 0; i <= n; ++i) {
        // Starting from false lets every step use the two-argument op without a special case for
        // the first hole.
        std::string some = "false";
        for (int j = 0; j < n; ++j) {
            some = op("or", some, eq(app("f", "p" + std::to_string(i)), "h" + std::to_string(j)));
        }
        in.assertions.push_back(some);
        // k starts above i, so each unordered pair is stated once and no pigeon is compared with
        // itself.
        for (int k = i + 1; k <= n; ++k) {
            in.assertions.push_back("(not " + eq("p" + std::to_string(i), "p" + std::to_string(k)) +
                                    ")");
            in.assertions.push_back(
                "(not " + eq(app("f", "p" + std::to_string(i)), app("f", "p" + std::to_string(k))) +
                ")");
        }
    }
    return in;
}

// Builds a flat term from the SMT-LIB text of the generators (a tiny reader).
class Builder {
public:
    // All constants and functions are declared before any parsing, because expr looks names up
    // with at(), which throws on an unknown one. Both kinds share decls_, so a constant and a
    // function must not have the same name.
    Builder(zent_env env, const Instance& in) : env_(env) {
        sort_ = zent_get_simple_type(env, "U");
        for (const auto& c : in.consts) {
            decls_[c] = zent_declare_function(env, c.c_str(), sort_);
        }
        for (const auto& f : in.functions) {
            std::vector<zent_type> args(static_cast<std::size_t>(f.second), sort_);
            decls_[f.first] = zent_declare_function(
                env, f.first.c_str(), zent_get_function_type(env, args.data(), args.size(), sort_));
        }
    }

    // Only the address of text is kept, so text must outlive the call but not more; the next call
    // resets both pointer and position.
    zent_term parse(const std::string& text) {
        pos_ = 0;
        text_ = &text;
        return expr();
    }

private:
    // Returns a parenthesis by itself or a run of characters up to a blank or parenthesis. At the
    // end of the text the string's terminating null stops the blank loop and the token is empty,
    // which expr then fails to find in decls_.
    std::string token() {
        while ((*text_)[pos_] == ' ') {
            ++pos_;
        }
        const std::size_t start = pos_;
        if ((*text_)[pos_] == '(' || (*text_)[pos_] == ')') {
            ++pos_;
        } else {
            while (pos_ < text_->size() && (*text_)[pos_] != ' ' && (*text_)[pos_] != '(' &&
                   (*text_)[pos_] != ')') {
                ++pos_;
            }
        }
        return text_->substr(start, pos_ - start);
    }

    // Recursive descent with one call per term: "(= (f a) a)" reads the head "=", then calls
    // itself for "(f a)" and for "a". The depth follows the nesting of the text, so the chains
    // instances need thousands of stack frames.
    zent_term expr() {
        const std::string t = token();
        if (t == "false") {
            return zent_make_false(env_);
        }
        if (t != "(") {
            return zent_make_constant(env_, decls_.at(t));
        }
        const std::string head = token();
        std::vector<zent_term> args;
        for (;;) {
            // Looks one token ahead for the closing parenthesis. Anything else is the start of an
            // argument, so the position is restored for expr to read it from its beginning.
            const std::size_t save = pos_;
            if (token() == ")") {
                break;
            }
            pos_ = save;
            args.push_back(expr());
        }
        if (head == "and") {
            return zent_make_and(env_, args[0], args[1]);
        }
        if (head == "or") {
            // Folds to the left, as the interface call takes two operands: (or a b c) becomes
            // or(or(a, b), c).
            zent_term r = args[0];
            for (std::size_t i = 1; i < args.size(); ++i) {
                r = zent_make_or(env_, r, args[i]);
            }
            return r;
        }
        if (head == "not") {
            return zent_make_not(env_, args[0]);
        }
        if (head == "=") {
            return zent_make_equal(env_, args[0], args[1]);
        }
        // No argument count is passed, so the number of arguments in the text must match the arity
        // declared in the constructor.
        return zent_make_uf(env_, decls_.at(head), args.data());
    }

    zent_env env_;
    zent_type sort_;
    std::map<std::string, zent_decl> decls_;
    const std::string* text_ = nullptr;
    std::size_t pos_ = 0;
};

// Our answer and seconds.
std::pair<std::string, double> run_ours(const Instance& in) {
    // The time covers creating the environment, building the terms, solving and destroying the
    // environment, since the second clock reading comes after zent_destroy_env.
    const double start = now();
    zent_config cfg = zent_create_config();
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    Builder b(env, in);
    for (const auto& a : in.assertions) {
        zent_assert_formula(env, b.parse(a));
    }
    const zent_result r = zent_solve(env);
    std::string answer = r == ZENT_SAT ? "sat" : r == ZENT_UNSAT ? "unsat" : "unknown";
    // The message is copied into answer while the environment still exists.
    if (r == ZENT_UNKNOWN) {
        answer += std::string(" (") + zent_last_error_message(env) + ")";
    }
    zent_destroy_env(env);
    return {answer, now() - start};
}

std::string smtlib(const Instance& in) {
    std::ostringstream out;
    out << "(set-logic QF_UF)\n(declare-sort U 0)\n";
    for (const auto& c : in.consts) {
        out << "(declare-fun " << c << " () U)\n";
    }
    for (const auto& f : in.functions) {
        out << "(declare-fun " << f.first << " (";
        // Writes the argument sorts separated by blanks: arity 2 gives "(U U)".
        for (int i = 0; i < f.second; ++i) {
            out << (i ? " U" : "U");
        }
        out << ") U)\n";
    }
    for (const auto& a : in.assertions) {
        out << "(assert " << a << ")\n";
    }
    out << "(check-sat)\n(exit)\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, as are negative values.
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::vector<Instance> family;
    for (int n : {12, 15, 17}) {
        // Scale adds to the length here instead of multiplying it, because the number of paths
        // doubles with each diamond. Scale 3 gives 14, 17 and 19.
        family.push_back(diamonds(n + scale - 1));
    }
    for (auto km :
         {std::make_pair(1009, 1013), std::make_pair(3001, 3011), std::make_pair(6007, 6011)}) {
        family.push_back(chains(km.first * scale, km.second * scale));
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        family.push_back(random_clauses(8, 70 * scale, seed));
        family.push_back(random_clauses(14, 200 * scale, seed + 100));
    }
    for (int n : {7, 8}) {
        family.push_back(pigeons(n));
    }

    const std::string z3 = find_z3();
    if (z3.empty()) {
        std::printf("z3 not found (install the Debian package z3): the peer is skipped\n");
    }
    // mkdtemp writes the final name into this array, so it must be writable and live as long as
    // dir. dir is null when z3 is absent or the directory cannot be made, and every step for the
    // peer below tests it.
    char dir_template[] = "/tmp/zent_env_bench_XXXXXX";
    const char* dir = z3.empty() ? nullptr : mkdtemp(dir_template);
    // The peer's start-up, measured on an empty problem, is part of its
    // times: it is printed so that small instances can be read.
    double startup = 0;
    if (dir) {
        const std::string empty = std::string(dir) + "/empty.smt2";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before z3 opens it.
        std::ofstream(empty) << "(check-sat)\n";
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            runs.push_back(run_peer(z3, empty).second);
        }
        std::remove(empty.c_str());
        std::sort(runs.begin(), runs.end());
        // The middle of the five sorted runs, so that a single slow start does not count.
        startup = runs[2];
        std::printf("z3 start-up on an empty problem: %.4f s\n", startup);
    }
    std::vector<double> ratios;
    double ours_total = 0;
    double peer_total = 0;
    std::printf("%-22s %-10s %10s %-10s %10s %8s\n", "instance", "zentrov", "seconds", "z3",
                "seconds", "ratio");
    for (const Instance& in : family) {
        const auto ours = run_ours(in);
        ours_total += ours.second;
        std::string peer_answer = "-";
        double peer_time = 0;
        if (dir) {
            const std::string file = std::string(dir) + "/" + in.name + ".smt2";
            std::ofstream(file) << smtlib(in);
            const auto peer = run_peer(z3, file);
            std::remove(file.c_str());
            peer_answer = peer.first.empty() ? "failed" : peer.first;
            peer_time = peer.second;
            peer_total += peer_time;
            // Guards the division; an instance without a usable peer time adds nothing to the
            // median and shows a ratio of 0.00.
            if (peer_time > 0) {
                ratios.push_back(ours.second / peer_time);
            }
        }
        std::printf("%-22s %-10s %10.4f %-10s %10.4f %8.2f%s\n", in.name.c_str(),
                    ours.first.c_str(), ours.second, peer_answer.c_str(), peer_time,
                    peer_time > 0 ? ours.second / peer_time : 0.0,
                    dir && peer_answer != ours.first ? "  ANSWERS DIFFER" : "");
    }
    if (dir) {
        // rmdir removes only an empty directory, which is why each problem file is removed right
        // after its run.
        rmdir(dir);
    }
    std::printf("total: zentrov %.3f s", ours_total);
    if (!ratios.empty()) {
        std::printf(", z3 %.3f s (process start included)\nmedian ratio zentrov/z3 %.2f",
                    peer_total, bench::median(ratios));
    }
    std::printf("\n");
    return 0;
}
