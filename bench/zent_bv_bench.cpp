// Generated QF_BV families (factoring x * y = N at 16 to 32 bits,
// bit-twiddling equivalences, shift and rotation identities, random
// formulas) written as SMT-LIB 2 files and decided by zentrov_smt2 (eager
// engine, bit-blast mode 0) and by the z3 binary in the same run; then by
// the flat interface in the other engine settings (lazy engine; bit-blast
// modes 1 and 2).
//   zent_bv_bench [scale]
// Prints one line per instance and the median time ratios to z3; answers
// that differ are marked, and a missing z3 is reported and the peer
// skipped.
#include "bench/bench_flat.h"
#include "bench/bench_peer.h"
#include "zentrov/api/zentrov.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// An SMT-LIB bit-vector literal of width w holding v modulo 2^w: bv(300, 8) masks 300 with 255 and
// gives (_ bv44 8).
std::string bv(std::uint64_t v, unsigned w) {
    // Shifting a 64-bit value by 64 is undefined, so from width 64 on v is left whole; it fits
    // anyway.
    if (w < 64) {
        v &= (std::uint64_t(1) << w) - 1;
    }
    return "(_ bv" + std::to_string(v) + " " + std::to_string(w) + ")";
}

// The head of a script: the logic and one constant of width w per name. Callers append assertions
// and close with finish(), since declarations have to precede their use.
std::string declare(const std::vector<std::string>& names, unsigned w) {
    std::string s = "(set-logic QF_BV)\n";
    for (const std::string& n : names) {
        s += "(declare-fun " + n + " () (_ BitVec " + std::to_string(w) + "))\n";
    }
    return s;
}

std::string finish(const std::string& s) {
    return s + "(check-sat)\n(exit)\n";
}

bool is_prime(std::uint64_t n) {
    if (n < 2) {
        return false;
    }
    // Trial division up to the square root: a composite n has a divisor d with d * d <= n.
    for (std::uint64_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) {
            return false;
        }
    }
    return true;
}

// The smallest prime not below n, so the result can lie a little above the range n was drawn from:
// 24 steps up to 29, while 29 is returned as it is.
std::uint64_t prime_near(std::uint64_t n) {
    while (!is_prime(n)) {
        ++n;
    }
    return n;
}

// x * y = N over w bits without overflow, both factors above 1: sat for a
// product of two primes, unsat for a prime.
Instance factoring(unsigned w, bool composite, unsigned seed) {
    std::mt19937_64 rng(seed);
    const unsigned half = w / 2;
    std::uint64_t n;
    if (composite) {
        // % binds tighter than +, so the start lies in [2^(half-2), 3 * 2^(half-2)). For w = 16
        // that is 64 to 191, and as 191 is prime the factors stay at or below it: the product is
        // at most 36481, below 2^16.
        const std::uint64_t p = prime_near((rng() >> 40) % (std::uint64_t(1) << (half - 1)) +
                                           (std::uint64_t(1) << (half - 2)));
        const std::uint64_t q = prime_near((rng() >> 40) % (std::uint64_t(1) << (half - 1)) +
                                           (std::uint64_t(1) << (half - 2)));
        n = p * q;
    } else {
        // The same layout for one prime of about w bits: for w = 16 the search starts between
        // 16384 and 49151.
        n = prime_near((rng() >> 8) % (std::uint64_t(1) << (w - 1)) +
                       (std::uint64_t(1) << (w - 2)));
    }
    const std::string wide = std::to_string(w);
    std::string s = declare({"x", "y"}, w);
    // Both factors are extended to 2 * w bits, where a product of two w-bit values can't wrap. At
    // width w a prime N could also be met by products that equal it only modulo 2^w, and the unsat
    // answer would be lost.
    s += "(assert (= (bvmul ((_ zero_extend " + wide + ") x) ((_ zero_extend " + wide + ") y)) " +
         bv(n, 2 * w) + "))\n";
    // Excludes the trivial factorization 1 * N, which would make the prime case sat.
    s += "(assert (bvugt x " + bv(1, w) + "))\n(assert (bvugt y " + bv(1, w) + "))\n";
    return {"factor-" + wide + (composite ? "-sat-" : "-unsat-") + std::to_string(seed), finish(s)};
}

// The negation of an identity: unsat. A broken variant (sat) with `broken`.
Instance twiddle(unsigned w, int which, bool broken) {
    const std::string W = std::to_string(w);
    const std::string one = bv(1, w);
    std::string lhs;
    std::string rhs;
    std::string s = declare({"x", "y"}, w);
    switch (which) {
    case 0: // the lowest set bit cleared
        // With x = 12: 12 & 11 = 8, and 12 - (12 & -12) = 12 - 4 = 8.
        lhs = "(bvand x (bvsub x " + one + "))";
        rhs = "(bvsub x (bvand x (bvneg x)))";
        break;
    case 1: // absolute value without a branch
        // The arithmetic shift by w - 1 gives 0 or all ones, that is -1. For x = -5: (-5 xor -1) -
        // (-1) = 4 + 1 = 5. The most negative value wraps to itself on both sides, so the identity
        // holds there too.
        lhs = "(bvsub (bvxor x (bvashr x " + bv(w - 1, w) + ")) (bvashr x " + bv(w - 1, w) + "))";
        rhs = "(ite (bvslt x " + bv(0, w) + ") (bvneg x) x)";
        break;
    case 2: // the average without overflow
        // Shared bits plus half of the differing ones: for 6 and 3, 2 + (5 >> 1) = 4. The right
        // side adds at w + 1 bits to keep the carry, (6 + 3) >> 1 = 4, then cuts back to w bits.
        lhs = "(bvadd (bvand x y) (bvlshr (bvxor x y) " + one + "))";
        rhs = "((_ extract " + std::to_string(w - 1) +
              " 0) (bvlshr (bvadd ((_ zero_extend 1) x) "
              "((_ zero_extend 1) y)) " +
              bv(1, w + 1) + "))";
        break;
    case 3: // the minimum by xor
        lhs =
            "(bvxor y (bvand (bvxor x y) (bvneg (ite (bvult x y) " + one + " " + bv(0, w) + "))))";
        rhs = "(ite (bvult x y) x y)";
        break;
    default: // addition through carries
        // The xor is the sum without carries, and the and, moved up one place, is the carries: for
        // 6 and 3, 5 + 4 = 9.
        lhs = "(bvadd (bvxor x y) (bvshl (bvand x y) " + one + "))";
        rhs = "(bvadd x y)";
        break;
    }
    if (broken) {
        // Flips bit w / 2 of the right side when x has that bit set, so any such x is a model of
        // the distinct assertion below.
        rhs = "(bvxor " + rhs + " (bvand x " + bv(1ull << (w / 2), w) + "))";
    }
    s += "(assert (distinct " + lhs + " " + rhs + "))\n";
    return {"twiddle-" + std::to_string(which) + "-" + W + (broken ? "-sat" : "-unsat"), finish(s)};
}

// Shift and rotation identities, negated.
Instance shifts(unsigned w, int which, bool broken) {
    const std::string W = std::to_string(w);
    std::string s = declare({"x", "a", "b"}, w);
    std::string lhs;
    std::string rhs;
    // Gives 6 for w = 16 and 11 for w = 32. Both k and 2 * k stay below w, so the rotations are
    // proper ones and w - k is a valid shift amount.
    const unsigned k = w / 3 + 1;
    switch (which) {
    case 0: // a rotation as two shifts
        lhs = "((_ rotate_left " + std::to_string(k) + ") x)";
        rhs = "(bvor (bvshl x " + bv(k, w) + ") (bvlshr x " + bv(w - k, w) + "))";
        break;
    // Left by 2 * k and back right by k leaves left by k.
    case 1: // rotations compose
        lhs = "((_ rotate_right " + std::to_string(k) + ") ((_ rotate_left " +
              std::to_string(2 * k) + ") x))";
        rhs = "((_ rotate_left " + std::to_string(k) + ") x)";
        break;
    case 2: // shifts by variable amounts compose while the sum stays below the width
        // The bounds keep a + b below w, so bvadd can't wrap. Without them a = b = 2^(w-1) would
        // sum to 0, making the right side x while the left side is 0.
        s += "(assert (bvult a " + bv(w / 2, w) + "))\n(assert (bvult b " + bv(w / 2, w) + "))\n";
        lhs = "(bvshl (bvshl x a) b)";
        rhs = "(bvshl x (bvadd a b))";
        break;
    default: // an arithmetic right shift of a non-negative word is a logical one
        // With the sign bit clear both shifts fill with zeros; a negative x would be filled with
        // ones by bvashr alone.
        s += "(assert (bvsge x " + bv(0, w) + "))\n";
        lhs = "(bvashr x a)";
        rhs = "(bvlshr x a)";
        break;
    }
    if (broken) {
        // Adds 1 whenever a is odd, which the bounds on a in case 2 still allow, so the two sides
        // can differ.
        rhs = "(bvadd " + rhs + " (bvand a " + bv(1, w) + "))";
    }
    s += "(assert (distinct " + lhs + " " + rhs + "))\n";
    return {"shift-" + std::to_string(which) + "-" + W + (broken ? "-sat" : "-unsat"), finish(s)};
}

// Draws random terms, atoms and clauses as text from one generator, so each call continues the
// random sequence of the previous one. The variables it names are x0 to x3, which the caller has
// to declare at the same width w.
class RandomFormula {
public:
    RandomFormula(unsigned seed, unsigned w) : rng_(seed), w_(w) {}

    std::string term(int depth) {
        // Depth 0 forces a leaf and so bounds the recursion; above it a quarter of the draws stop
        // early. A leaf is a constant one time in three, else a variable.
        if (depth == 0 || rng_() % 4 == 0) {
            return rng_() % 3 == 0 ? bv(rng_(), w_) : "x" + std::to_string(rng_() % 4);
        }
        static const char* const ops[] = {"bvadd", "bvsub", "bvand",  "bvor",  "bvxor",
                                          "bvmul", "bvshl", "bvlshr", "bvudiv"};
        // The order of ops matters: indices 5 to 8 (bvmul, bvshl, bvlshr, bvudiv) are the ones
        // that get a constant right operand below. That constant is 1 to 64, so no division by
        // zero arises.
        const unsigned op = rng_() % 9;
        // Products and quotients by constants keep the instances moderate.
        const std::string right = op >= 5 ? bv(rng_() % 64 + 1, w_) : term(depth - 1);
        return std::string("(") + ops[op] + " " + term(depth - 1) + " " + right + ")";
    }

    std::string atom() {
        static const char* const cmp[] = {"bvult", "bvule", "bvslt", "bvsle", "="};
        return std::string("(") + cmp[rng_() % 5] + " " + term(2) + " " + term(2) + ")";
    }

    // Three literals, each negated with even odds.
    std::string clause() {
        std::string c = "(or";
        for (int i = 0; i < 3; ++i) {
            c += rng_() % 2 ? " " + atom() : " (not " + atom() + ")";
        }
        return c + ")";
    }

private:
    std::mt19937 rng_;
    unsigned w_;
};

// Whether such a formula is satisfiable isn't known beforehand, unlike in the other families, so
// here the run checks only that the solvers agree.
Instance random_formula(unsigned w, int clauses, unsigned seed) {
    RandomFormula gen(seed, w);
    std::string s = declare({"x0", "x1", "x2", "x3"}, w);
    for (int i = 0; i < clauses; ++i) {
        s += "(assert " + gen.clause() + ")\n";
    }
    return {"random-" + std::to_string(w) + "-" + std::to_string(clauses) + "-" +
                std::to_string(seed),
            finish(s)};
}

// One engine configuration: name heads its column, while eager and mode become the option strings
// in run_flat.
struct Setting {
    const char* name;
    bool eager;
    int mode;
};

// The flat interface in one engine setting, the assertions read from the
// file's text.
std::pair<std::string, double> run_flat(const Instance& in, const Setting& s) {
    return bench::solve_flat(in.text, {{"theory.bv.eager", s.eager ? "true" : "false"},
                                       {"theory.bv.bit_blast_mode", std::to_string(s.mode)}});
}

} // namespace

int main(int argc, char** argv) {
    // A non-numeric argument reads as 0 and is raised to 1.
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::vector<Instance> family;
    for (unsigned w : {16u, 20u, 24u, 28u, 32u}) {
        family.push_back(factoring(w, true, w));
        // The prime case has no model to stumble on, so the wide ones run only at a larger scale.
        // At scale 1 this loop adds 8 instances, and the whole family has 8 + 20 + 16 + 6 = 50.
        if (w <= 24 || scale > 1) {
            family.push_back(factoring(w, false, w + 1));
        }
    }
    for (unsigned w : {16u, 32u}) {
        for (int which = 0; which < 5; ++which) {
            family.push_back(twiddle(w * static_cast<unsigned>(scale), which, false));
            family.push_back(twiddle(w * static_cast<unsigned>(scale), which, true));
        }
        for (int which = 0; which < 4; ++which) {
            family.push_back(shifts(w * static_cast<unsigned>(scale), which, false));
            family.push_back(shifts(w * static_cast<unsigned>(scale), which, true));
        }
    }
    for (unsigned seed = 1; seed <= 6; ++seed) {
        family.push_back(random_formula(seed % 2 ? 16 : 32, 12 * scale, seed));
    }

    const std::string z3 = bench::find_z3();
    if (z3.empty()) {
        std::printf("z3 not found (install the Debian package z3): the peer is skipped\n");
    }
    // mkdtemp overwrites the X characters in place, so this has to be a writable array, and dir
    // points into it.
    char dir_template[] = "/tmp/zent_bv_bench_XXXXXX";
    // Needed even without z3, because zentrov_smt2 reads its input from a file too.
    const char* dir = mkdtemp(dir_template);
    if (!dir) {
        std::printf("can't make a directory for the files\n");
        return 1;
    }
    const Setting others[] = {{"lazy-0", false, 0},
                              {"eager-1", true, 1},
                              {"eager-2", true, 2},
                              {"lazy-1", false, 1},
                              {"lazy-2", false, 2}};
    const std::size_t n_others = sizeof others / sizeof others[0];
    std::vector<double> ratios;
    // Runs parallel to others: entry i collects the ratios of others[i].
    std::vector<std::vector<double>> other_ratios(n_others);
    int differ = 0;
    std::printf("%-22s %-6s %9s %9s", "instance", "answer", "smt2 s", "z3 s");
    for (const Setting& s : others) {
        std::printf(" %9s", s.name);
    }
    std::printf("\n");
    for (const Instance& in : family) {
        const std::string file = std::string(dir) + "/" + in.name + ".smt2";
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before a solver opens it.
        std::ofstream(file) << in.text;
        const std::pair<std::string, double> ours = bench::run_peer(ZENTROV_SMT2_PATH, file);
        std::pair<std::string, double> theirs{"", 0};
        if (!z3.empty()) {
            theirs = bench::run_peer(z3, file);
        }
        // Only a definite answer from z3 is compared. If z3 is absent or ends otherwise, the
        // instance counts as agreeing and gives no ratio; an undecided answer of ours against a
        // definite one does count as differing.
        const bool compared = theirs.first == "sat" || theirs.first == "unsat";
        const bool same = !compared || theirs.first == ours.first;
        differ += same ? 0 : 1;
        if (compared && theirs.second > 0) {
            ratios.push_back(ours.second / theirs.second);
        }
        std::printf("%-22s %-6s %9.3f %9.3f", in.name.c_str(), ours.first.c_str(), ours.second,
                    theirs.second);
        for (std::size_t i = 0; i < n_others; ++i) {
            const std::pair<std::string, double> r = run_flat(in, others[i]);
            // The other settings are held against zentrov_smt2, not z3, so disagreement shows even
            // without the peer. One instance can therefore add up to 6 to differ: one for z3 and
            // one per setting.
            const bool agree = r.first == ours.first;
            differ += agree ? 0 : 1;
            if (compared && theirs.second > 0) {
                other_ratios[i].push_back(r.second / theirs.second);
            }
            std::printf(" %8.3f%s", r.second, agree ? " " : "!");
        }
        std::printf("%s\n", same ? "" : "  DIFFERS from z3");
        // rmdir removes only an empty directory, so each file has to go before the loop ends.
        unlink(file.c_str());
    }
    rmdir(dir);
    std::printf("instances %zu, differing answers %d\n", family.size(), differ);
    // other_ratios is filled under the same condition as ratios, so this one test keeps every
    // median below from being taken over an empty list.
    if (!ratios.empty()) {
        std::printf("median time ratio zentrov_smt2 (eager, mode 0) / z3: %.2f\n",
                    bench::median(ratios));
        for (std::size_t i = 0; i < n_others; ++i) {
            std::printf("median time ratio %s (flat interface) / z3: %.2f\n", others[i].name,
                        bench::median(other_ratios[i]));
        }
    }
    // The exit status reflects agreement alone; times never affect it.
    return differ == 0 ? 0 : 1;
}
