// Timings of the solver's floating-point numbers and configuration: the
// software binary32/binary64 core against the host FPU, IEEEFloat in the
// word formats and through the exact rational algorithms, and the cost of
// making a configuration handle (registration, text, update).
#include "zentrov/utils/configurationsetter.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/softfloat.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zent::IEEEFloat;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, double seconds, std::size_t ops, unsigned long check) {
    std::printf("%-52s %8.1f ms %8.1f ns/op  (check %lx)\n", what, seconds * 1e3,
                seconds * 1e9 / static_cast<double>(ops), check);
}

// Finite values of moderate magnitude, so that the operations stay in the
// normal range and the work is the common case.
std::vector<std::uint64_t> operands(bool single, std::size_t n) {
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> v(n);
    for (auto& x : v) {
        const std::uint64_t r = rng();
        // Keeps the random sign and fraction bits and sets the exponent field to 100..155 for
        // binary32 or 1000..1047 for binary64, that is 2^-27..2^28 or 2^-23..2^24. No operand is
        // zero, subnormal, infinite or NaN, and even a product of two extremes stays normal.
        x = single ? ((r & 0x807FFFFF) | (std::uint64_t(100 + r % 56) << 23)) & 0xFFFFFFFF
                   : (r & 0x800FFFFFFFFFFFFF) | (std::uint64_t(1000 + r % 48) << 52);
    }
    return v;
}

// Applies op to neighbouring operands, so n values give n - 1 operations and v must hold at least
// two. The results are combined by exclusive or, which keeps each of them in use.
template <class Op> void bench_core(const char* what, const std::vector<std::uint64_t>& v, Op op) {
    std::uint64_t check = 0;
    const Clock::time_point t = Clock::now();
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        check ^= op(v[i], v[i + 1]);
    report(what, seconds_since(t), v.size() - 1, check);
}

template <class Float> Float as(std::uint64_t bits) {
    Float f;
    if (sizeof(Float) == 4) {
        // Narrowing first makes the copy take the low 32 bits whatever the byte order; memcpy then
        // reinterprets them without breaking the aliasing rules.
        const std::uint32_t b = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &b, 4);
    } else {
        std::memcpy(&f, &bits, 8);
    }
    return f;
}

template <class Float> std::uint64_t bits_of(Float f) {
    // Zeroed first because a float fills only four of the eight bytes.
    std::uint64_t b = 0;
    std::memcpy(&b, &f, sizeof f);
    return b;
}

// Each step works on a copy of v[i], as the operators change their left side; the copy is part of
// the measured time. Any op other than '+' and '*' divides.
void bench_ieeefloat(const char* what, const std::vector<IEEEFloat>& v, char op) {
    std::uint64_t check = 0;
    const Clock::time_point t = Clock::now();
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        IEEEFloat x = v[i];
        switch (op) {
        case '+':
            x += v[i + 1];
            break;
        case '*':
            x *= v[i + 1];
            break;
        default:
            x /= v[i + 1];
            break;
        }
        // Only the sign of a result enters the check, moved to a bit that changes with i so that
        // successive signs do not all fall on one bit.
        check ^= static_cast<std::uint64_t>(x.get_sign()) << (i % 64);
    }
    report(what, seconds_since(t), v.size() - 1, check);
}

std::vector<IEEEFloat> values(const IEEEFloat::format& f, const std::vector<std::uint64_t>& bits,
                              bool rational) {
    std::vector<IEEEFloat> out;
    for (std::uint64_t b : bits) {
        // The pattern is passed as a decimal number, so it must have been generated for the same
        // format f. This slow conversion happens before any timing.
        IEEEFloat x = IEEEFloat::from_bits(zent::QNumber::from_str(std::to_string(b)), f);
        if (rational) { // the same pattern held as a rational
            IEEEFloat r(f, IEEEFloat::REPR_QNUMBER, IEEEFloat::RTN);
            r += x;
            // Set after the addition, so RTN applies only to building r, and the value stored in
            // the list carries RNE.
            r.rm = IEEEFloat::RNE;
            x = r;
        }
        out.push_back(x);
    }
    return out;
}

} // namespace

int main() {
    using namespace zent::swflt;
    const std::size_t n = 1000000;
    const auto v32 = operands(true, n), v64 = operands(false, n);

    std::printf("software core, %zu operations each\n", n - 1);
    bench_core("binary32 add", v32, [](std::uint64_t a, std::uint64_t b) {
        return float32_add(static_cast<unsigned>(a), static_cast<unsigned>(b), 0);
    });
    bench_core("binary32 mul", v32, [](std::uint64_t a, std::uint64_t b) {
        return float32_mul(static_cast<unsigned>(a), static_cast<unsigned>(b), 0);
    });
    bench_core("binary32 div", v32, [](std::uint64_t a, std::uint64_t b) {
        return float32_div(static_cast<unsigned>(a), static_cast<unsigned>(b), 0);
    });
    bench_core("binary32 sqrt", v32, [](std::uint64_t a, std::uint64_t) {
        // Clearing the sign bit keeps the square root away from negative operands, which would
        // take the invalid path. The second operand is ignored.
        return float32_sqrt(static_cast<unsigned>(a) & 0x7FFFFFFF, 0);
    });
    bench_core("binary64 add", v64,
               [](std::uint64_t a, std::uint64_t b) { return float64_add(a, b, 0); });
    bench_core("binary64 mul", v64,
               [](std::uint64_t a, std::uint64_t b) { return float64_mul(a, b, 0); });
    bench_core("binary64 div", v64,
               [](std::uint64_t a, std::uint64_t b) { return float64_div(a, b, 0); });
    bench_core("binary64 sqrt", v64, [](std::uint64_t a, std::uint64_t) {
        return float64_sqrt(a & 0x7FFFFFFFFFFFFFFF, 0);
    });
    bench_core("binary64 rem", v64,
               [](std::uint64_t a, std::uint64_t b) { return float64_rem(a, b, 0); });
    // Clears flags that the runs above may have raised in this shared variable, so that they do
    // not reach the later measurements.
    float_exception_flags = 0;

    std::printf("host FPU, for comparison\n");
    bench_core("binary32 add (host)", v32, [](std::uint64_t a, std::uint64_t b) {
        // volatile forces both operands to be loaded in every step, which keeps the compiler from
        // vectorising the loop and flattering the host's figure.
        volatile float x = as<float>(a), y = as<float>(b);
        return bits_of<float>(x + y);
    });
    bench_core("binary64 div (host)", v64, [](std::uint64_t a, std::uint64_t b) {
        volatile double x = as<double>(a), y = as<double>(b);
        return bits_of<double>(x / y);
    });

    const std::size_t m = 100000;
    const std::vector<std::uint64_t> s32(v32.begin(), v32.begin() + m);
    const std::vector<std::uint64_t> s64(v64.begin(), v64.begin() + m);
    std::vector<std::uint64_t> half;
    std::mt19937_64 rng(11);
    for (std::size_t i = 0; i < m; ++i) { // normal (5, 10) values near 1
        const std::uint64_t r = rng();
        // Keeps the sign and 10 fraction bits and sets the 5-bit exponent field to 10..19, giving
        // magnitudes from 2^-5 to just under 2^5.
        half.push_back((r & 0x83FF) | ((10 + r % 10) << 10));
    }
    std::printf("IEEEFloat, %zu operations each\n", m - 1);
    const auto w32 = values(IEEEFloat::format(8, 23), s32, false);
    const auto w64 = values(IEEEFloat::format(11, 52), s64, false);
    // Same patterns as w64, so the two lists differ in representation and not in the values
    // measured.
    const auto r64 = values(IEEEFloat::format(11, 52), s64, true);
    const auto h16 = values(IEEEFloat::format(5, 10), half, false);
    bench_ieeefloat("(8, 23) words: add", w32, '+');
    bench_ieeefloat("(11, 52) words: mul", w64, '*');
    bench_ieeefloat("(11, 52) as rationals: add", r64, '+');
    bench_ieeefloat("(11, 52) as rationals: mul", r64, '*');
    bench_ieeefloat("(11, 52) as rationals: div", r64, '/');
    bench_ieeefloat("(5, 10) rationals: add", h16, '+');

    const int handles = 1000;
    std::printf("configuration, %d handles\n", handles);
    std::string text;
    {
        std::ostringstream out;
        // The text of a default configuration is produced once, outside the timing, and every
        // handle below loads this same text.
        zent::ConfigurationSetter().dump(zent::Configuration(), out, std::string());
        text = out.str();
    }
    unsigned long check = 0;
    Clock::time_point t = Clock::now();
    for (int i = 0; i < handles; ++i) {
        zent::ConfigurationSetter setter;
        setter.initialize_options();
        // A new stream per handle is needed because loading consumes it; copying the text into it
        // is part of the measured cost.
        std::istringstream in(text);
        setter.load(in, 2);
        zent::Configuration config;
        setter.update_config(config);
        // Reading a field after the update keeps the finished configuration in use.
        check += static_cast<unsigned long>(config.random_seed);
    }
    report("register, load 126 entries, update", seconds_since(t), handles, check);
    return 0;
}
