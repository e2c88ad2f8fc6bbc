// Construction-time simplification: building 10^6 random terms with the
// standard simplifier off and on.
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/rusage.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zent::QNumber;
using zent::Term;
using zent::TermManager;

// Each new term applies a random operator to terms built before it: 8-bit
// vectors, integers and Booleans, a quarter of the leaves numerals.
class RandomTerms {
public:
    // Each pool gets four constants here, because from() needs at least one term to choose from:
    // pick(0) would turn its upper bound n - 1 into the largest unsigned value.
    RandomTerms(TermManager& tm, unsigned seed) : tm_(tm), rng_(seed) {
        const zent::DataType* bv8 = tm.get_bv_type(8);
        const zent::DataType* I = tm.get_integer_type();
        for (const char* name : {"a", "b", "c", "d"}) {
            bvs_.push_back(tm.make_constant(tm.make_symbol(std::string("bv_") + name, bv8)));
            ints_.push_back(tm.make_constant(tm.make_symbol(std::string("i_") + name, I)));
            bools_.push_back(
                tm.make_constant(tm.make_symbol(std::string("p_") + name, tm.get_bool_type())));
        }
    }

    // Each step adds one entry to one of the three pools, chosen evenly. The count is of
    // constructions, not of distinct terms: a builder may give back a term that exists already,
    // and the pool then holds it twice.
    void build(long count) {
        for (long k = 0; k < count; ++k) {
            switch (pick(3)) {
            case 0:
                bvs_.push_back(bv());
                break;
            case 1:
                ints_.push_back(integer());
                break;
            default:
                bools_.push_back(boolean());
                break;
            }
        }
    }

private:
    // The distribution includes both bounds, hence n - 1: pick(3) gives 0, 1 or 2. n must be at
    // least 1.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

    // Recent terms more often than old ones, so that terms nest.
    const Term* from(const std::vector<const Term*>& pool) {
        // With 200 terms in the pool, half the draws fall on the last 64 (indices 136 to 199) and
        // the other half on all of 0 to 199. Below 64 terms the window is the whole pool, so the
        // index never goes below 0.
        std::size_t n = pool.size();
        std::size_t window = n < 64 ? n : 64;
        return pick(2) ? pool[n - 1 - pick(window)] : pool[pick(n)];
    }

    // One operand in four is a numeral from 0 to 255, which is the full range of 8 bits.
    const Term* bv_operand() {
        return pick(4) == 0 ? tm_.make_bv_number(QNumber(static_cast<long>(pick(256))), 8)
                            : from(bvs_);
    }
    // The numerals run from -4 to 4. The cast to long comes before the subtraction, since an
    // unsigned 0 - 4 would wrap round.
    const Term* int_operand() {
        return pick(4) == 0 ? tm_.make_number(QNumber(static_cast<long>(pick(9)) - 4))
                            : from(ints_);
    }

    // Both operands are drawn before the operator, whichever case follows. The ite case takes its
    // condition from the Boolean pool, which ties the sorts together in one DAG.
    const Term* bv() {
        const Term* a = bv_operand();
        const Term* b = bv_operand();
        switch (pick(8)) {
        case 0:
            return tm_.make_bv_add(a, b);
        case 1:
            return tm_.make_bv_mul(a, b);
        case 2:
            return tm_.make_bv_and(a, b);
        case 3:
            return tm_.make_bv_or(a, b);
        case 4:
            return tm_.make_bv_xor(a, b);
        case 5:
            return tm_.make_bv_sub(a, b);
        case 6:
            return tm_.make_bv_lshr(a, b);
        default:
            return tm_.make_term_ite(from(bools_), a, b);
        }
    }

    const Term* integer() {
        const Term* a = int_operand();
        const Term* b = int_operand();
        switch (pick(3)) {
        case 0:
            return tm_.make_plus(a, b);
        case 1:
            // One factor is a numeral from -2 to 2, so the product stays linear; 0 and 1 turn up
            // too, for which a shorter result exists.
            return tm_.make_times(tm_.make_number(QNumber(static_cast<long>(pick(5)) - 2)), a);
        default:
            return tm_.make_term_ite(from(bools_), a, b);
        }
    }

    // Comparisons take their operands from the other two pools and may draw numerals; the
    // connectives draw only from the Boolean pool.
    const Term* boolean() {
        switch (pick(6)) {
        case 0:
            return tm_.make_bv_ult(bv_operand(), bv_operand());
        case 1:
            return tm_.make_equal(bv_operand(), bv_operand());
        case 2:
            return tm_.make_leq(int_operand(), int_operand());
        case 3:
            return tm_.make_and(from(bools_), from(bools_));
        case 4:
            return tm_.make_or(from(bools_), from(bools_));
        default:
            return tm_.make_not(from(bools_));
        }
    }

    TermManager& tm_;
    std::mt19937 rng_;
    std::vector<const Term*> bvs_;
    std::vector<const Term*> ints_;
    std::vector<const Term*> bools_;
};

// Both runs start from a fresh manager and the same seed. The draws depend on the generator and
// the pool sizes, never on which term a builder returned, so the two runs make the same sequence
// of choices even where simplification changes the terms.
void run(bool simplify, long count) {
    TermManager tm;
    zent::StdTermSimplifier simplifier(&tm);
    tm.set_simplifier(&simplifier);
    // The simplifier is attached in both runs and only this switch differs.
    tm.enable_simplifications(simplify);
    RandomTerms terms(tm, 42);
    long mem_before = zent::get_mem_used_bytes();
    Clock::time_point start = Clock::now();
    terms.build(count);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The bank size can differ from count in both directions: numerals and inner terms add to it,
    // repeated terms don't.
    std::printf("%-28s %9ld terms  %8.3f s  %7.1f ns/term  %9zu in the bank  %.1f MiB more\n",
                simplify ? "simplification on" : "simplification off", count, seconds,
                seconds * 1e9 / static_cast<double>(count), tm.get_term_bank()->size(),
                static_cast<double>(zent::get_mem_used_bytes() - mem_before) / (1 << 20));
}

} // namespace

int main() {
    const long n = 1000000;
    run(false, n);
    run(true, n);
    return 0;
}
