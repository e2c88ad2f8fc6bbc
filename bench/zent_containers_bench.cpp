// Timings of the solver's hash map and rationals: insert/lookup of 10^6
// keys, and 10^6 rational additions around the machine-word boundary.
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <gmp.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The check value is printed so that the timed results are used and the compiler cannot drop the
// loop that made them. Example: 10^6 operations in 0.05 s print as 50.0 ms and 50.0 ns/op. ops
// must not be zero.
void report(const char* what, double seconds, std::size_t ops, unsigned long check) {
    std::printf("%-52s %8.1f ms %8.1f ns/op  (check %lu)\n", what, seconds * 1e3,
                seconds * 1e9 / static_cast<double>(ops), check);
}

// The four phases share one map and depend on their order: the insert phase fills it, and the
// lookups and operator[] that follow rely on every entry of keys being there. The clock is
// restarted for each phase.
void bench_hash_map(const char* label, const std::vector<long>& keys,
                    const std::vector<long>& misses) {
    zent::hsh::HashMap<long, long> map;
    Clock::time_point t = Clock::now();
    for (long k : keys) {
        map.insert({k, k ^ 0x5a5a});
    }
    std::string name = std::string(label) + ": insert";
    report(name.c_str(), seconds_since(t), keys.size(), map.size());

    unsigned long sum = 0;
    t = Clock::now();
    for (long k : keys) {
        // The iterator is dereferenced without a test against end(), which holds because this key
        // was inserted above. The sum is unsigned, so it may wrap without undefined behaviour.
        sum += static_cast<unsigned long>(map.find(k)->second);
    }
    name = std::string(label) + ": lookup, present";
    report(name.c_str(), seconds_since(t), keys.size(), sum);

    unsigned long found = 0;
    t = Clock::now();
    for (long k : misses) {
        // The comparison adds 0 or 1, so the printed check is the number of supposed misses that
        // were in fact present. It is 0 for the sequential keys, whose misses start at n.
        found += map.find(k) != map.end();
    }
    name = std::string(label) + ": lookup, absent";
    report(name.c_str(), seconds_since(t), misses.size(), found);

    t = Clock::now();
    for (long k : keys) {
        // No key is new here, so the size printed as the check should equal the one from the
        // insert phase.
        map[k] += 1;
    }
    name = std::string(label) + ": operator[] on present keys";
    report(name.c_str(), seconds_since(t), keys.size(), map.size());
}

// Adds b[i] to a[i] for every i, each sum a fresh value.
template <class Add>
void bench_sums(const char* what, const std::vector<zent::QNumber>& a,
                const std::vector<zent::QNumber>& b, Add add) {
    // big counts the sums that did not end in the small form and serves as the check; hash makes
    // the whole value of each sum count as used.
    unsigned long big = 0;
    unsigned long hash = 0;
    Clock::time_point t = Clock::now();
    for (std::size_t i = 0; i < a.size(); ++i) {
        zent::QNumber s = add(a[i], b[i]);
        big += !s.is_small();
        hash += s.hash();
    }
    double elapsed = seconds_since(t);
    report(what, elapsed, a.size(), big);
    std::printf("%52s %lu of %zu sums in the GMP form (hash %lu)\n", "", big, a.size(), hash);
}

// Baseline for bench_sums on the same operands. The conversion to mpq_t is done before the clock
// starts, and one result s is reused, so the loop times mpq_add without creating a rational per
// sum. Both vectors must have the same length, as a.size() bounds every loop.
void bench_gmp_sums(const char* what, const std::vector<zent::QNumber>& a,
                    const std::vector<zent::QNumber>& b) {
    // Sized at once because mpq_t is an array type and cannot be pushed back or copied. Each
    // element needs mpq_init before to_mpq writes to it and mpq_clear at the end.
    std::vector<mpq_t> qa(a.size());
    std::vector<mpq_t> qb(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        mpq_init(qa[i]);
        mpq_init(qb[i]);
        a[i].to_mpq(qa[i]);
        b[i].to_mpq(qb[i]);
    }
    mpq_t s;
    mpq_init(s);
    unsigned long check = 0;
    Clock::time_point t = Clock::now();
    for (std::size_t i = 0; i < a.size(); ++i) {
        mpq_add(s, qa[i], qb[i]);
        check += mpz_size(mpq_numref(s));
    }
    report(what, seconds_since(t), a.size(), check);
    mpq_clear(s);
    for (std::size_t i = 0; i < a.size(); ++i) {
        mpq_clear(qa[i]);
        mpq_clear(qb[i]);
    }
}

} // namespace

int main() {
    const std::size_t n = 1000000;
    std::mt19937_64 rng(1);

    std::printf("Hash map of 10^6 long keys\n");
    std::vector<long> sequential(n);
    std::vector<long> sequential_misses(n);
    for (std::size_t i = 0; i < n; ++i) {
        sequential[i] = static_cast<long>(i);
        // Shifted by n, the misses run from n to 2n - 1 and cannot meet the keys 0 to n - 1.
        sequential_misses[i] = static_cast<long>(i + n);
    }
    bench_hash_map("sequential keys", sequential, sequential_misses);
    std::vector<long> scattered(n);
    std::vector<long> scattered_misses(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The shift clears the top bit, so the 64-bit draw fits a non-negative long.
        scattered[i] = static_cast<long>(rng() >> 1);
        scattered_misses[i] = static_cast<long>(rng() >> 1);
    }
    bench_hash_map("random keys", scattered, scattered_misses);

    std::printf("\n10^6 rational additions\n");
    std::vector<zent::QNumber> a;
    std::vector<zent::QNumber> b;
    a.reserve(n);
    b.reserve(n);

    // Integers just below 2^63: about half of the sums leave the small form.
    for (std::size_t i = 0; i < n; ++i) {
        // A sum passes LONG_MAX when the addend exceeds the offset taken off here. With offset
        // 500, addends 501 to 1999 pass it and 0 to 500 do not.
        a.emplace_back(LONG_MAX - static_cast<long>(rng() % 1000));
        b.emplace_back(static_cast<long>(rng() % 2000));
    }
    auto plus = [](const zent::QNumber& x, const zent::QNumber& y) { return x + y; };
    bench_sums("integers around 2^63", a, b, plus);
    bench_gmp_sums("  same sums with mpq_add", a, b);

    // Fractions whose denominators near 2^32 make the cross products
    // overflow some of the time.
    a.clear();
    b.clear();
    for (std::size_t i = 0; i < n; ++i) {
        long d1 = (1L << 31) + static_cast<long>(rng() % 100000);
        long d2 = (1L << 31) + static_cast<long>(rng() % 100000);
        // With numerator 2^32 - 1, a cross product with denominator 2^31 is 2^63 - 2^31 and still
        // fits a long, while one with 2^31 + 99999 does not.
        a.emplace_back(static_cast<long>(rng() % (1UL << 32)), d1);
        b.emplace_back(static_cast<long>(rng() % (1UL << 32)), d2);
    }
    bench_sums("fractions with denominators near 2^31", a, b, plus);
    bench_gmp_sums("  same sums with mpq_add", a, b);

    // Values already in the GMP form that fit the small one.
    for (zent::QNumber& x : a) {
        // Only a is changed, and in form rather than value, so the sums equal those of the run
        // before and the mpq_add baseline above still applies.
        x.make_big();
    }
    bench_sums("  same sums, left operand in the GMP form", a, b, plus);

    // Small values far from the boundary, for reference.
    a.clear();
    b.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // Adding 1 keeps the denominator from being zero. Each cross product is at most 99999 *
        // 1000, far below the word limit.
        a.emplace_back(static_cast<long>(rng() % 100000), 1 + static_cast<long>(rng() % 1000));
        b.emplace_back(static_cast<long>(rng() % 100000), 1 + static_cast<long>(rng() % 1000));
    }
    bench_sums("small fractions (reference)", a, b, plus);
    bench_gmp_sums("  same sums with mpq_add", a, b);
    return 0;
}
