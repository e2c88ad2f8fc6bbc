// Helpers of the interval tests: every value of a small format in the packed
// order, intervals by positions in that order, and terms.
#ifndef TESTS_ZENTROV_THEORY_FP_FP_TESTING_H
#define TESTS_ZENTROV_THEORY_FP_FP_TESTING_H

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/fp/fpinterval.h"
#include "zentrov/utils/ieeefloat.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fptesting {

using zent::IEEEFloat;
using zent::QNumber;
using zent::fp::FpValueInterval;

inline const IEEEFloat::format F32(3, 2);
inline const IEEEFloat::format F23(2, 3);

// Every value of a format, NaN first, in the packed order.
struct Values {
    explicit Values(const IEEEFloat::format& f) : f(f) {
        const long n = 1L << (f.e + f.s + 1);
        IEEEFloat nan(f, IEEEFloat::RNE);
        nan.self_nan();
        for (long bits = 0; bits < n; ++bits) {
            IEEEFloat v(f, IEEEFloat::RNE);
            try {
                v = IEEEFloat::from_bits(QNumber(bits), f);
            } catch (const IEEEFloat::error&) {
                continue; // a NaN pattern other than the canonical one
            }
            all.push_back(v);
        }
        std::sort(all.begin(), all.end(),
                  [](const IEEEFloat& a, const IEEEFloat& b) { return zent::fp::packed_lt(a, b); });
        for (std::size_t i = 0; i < all.size(); ++i)
            index_by_bits[std::stol(all[i].get_bits().to_str())] = static_cast<int>(i);
    }
    int index(const IEEEFloat& v) const {
        return index_by_bits.at(std::stol(v.get_bits().to_str()));
    }
    int size() const { return static_cast<int>(all.size()); }
    FpValueInterval interval(int lo, int hi) const {
        FpValueInterval iv;
        iv.init(f);
        iv.lowers.back() = all[lo];
        iv.uppers.back() = all[hi];
        return iv;
    }
    // Whether the interval holds value i (an uninitialised one holds all).
    bool holds(const FpValueInterval& iv, int i) const {
        if (!iv.is_init())
            return true;
        return !zent::fp::packed_lt(all[i], iv.lower()) && !zent::fp::packed_lt(iv.upper(), all[i]);
    }
    // The positions [lo, hi] of an interval (lo > hi when empty; the whole
    // format when uninitialised).
    std::pair<int, int> range(const FpValueInterval& iv) const {
        if (!iv.is_init())
            return {0, size() - 1};
        return {index(iv.lower()), index(iv.upper())};
    }
    // A random non-empty interval, often with special ends or a single value.
    std::pair<int, int> random_interval(std::mt19937& rng) const {
        const int n = size();
        const int zero = index(IEEEFloat(f, IEEEFloat::RNE));
        const int special[] = {0, 1, zero - 1, zero, n - 1};
        auto pick = [&]() {
            if (rng() % 3 == 0)
                return special[rng() % 5];
            return static_cast<int>(rng() % n);
        };
        int lo = pick();
        int hi = rng() % 4 == 0 ? lo : pick();
        if (hi < lo)
            std::swap(lo, hi);
        return {lo, hi};
    }

    IEEEFloat::format f;
    std::vector<IEEEFloat> all;
    std::map<long, int> index_by_bits;
};

inline const zent::Term* fp_var(zent::TermManager& tm, const std::string& name,
                                const IEEEFloat::format& f) {
    return tm.make_constant(tm.make_symbol(name, tm.get_fp_type(f.e, f.s)));
}

} // namespace fptesting

#endif
