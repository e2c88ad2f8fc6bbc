// Delta-rationals r + k*delta for a symbolic positive infinitesimal delta,
// and the two infinities that stand for absent bounds.
#ifndef ZENTROV_THEORY_LA_DNUMBER_H
#define ZENTROV_THEORY_LA_DNUMBER_H

#include "zentrov/utils/memorypool.h"
#include "zentrov/utils/qnumber.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>
#include <string>

namespace zent {
namespace la {

// One word: the address of a shared, reference-counted representation, with
// bit 0 set on the two infinities. Zero points at a static representation
// whose count is never touched, so it costs no allocation. A representation
// is changed in place only while one handle holds it.
class DNumber {
public:
    struct num_repr {
        QNumber r;
        QNumber k;
        std::int32_t refcount;

        // A pooled item holding (a, b) with the given count.
        template <class A, class B> static num_repr* alloc(const A& a, const B& b, int count) {
            void* item = pool.allocate();
            try {
                return new (item) num_repr{QNumber(a), QNumber(b), count};
            } catch (...) {
                pool.deallocate(item);
                throw;
            }
        }
        static num_repr* alloc_moved(QNumber&& a, QNumber&& b) {
            return new (pool.allocate()) num_repr{std::move(a), std::move(b), 1};
        }
    };

    static ObjectPool<num_repr> pool;
    static DNumber minus_inf;
    static DNumber plus_inf;
    static num_repr zero;

    DNumber() : word_(reinterpret_cast<std::uintptr_t>(&zero)) {}
    DNumber(const QNumber& c) : word_(address(num_repr::alloc(c, 0L, 1))) {}
    DNumber(const QNumber& r, int k) : word_(address(num_repr::alloc(r, long(k), 1))) {}
    DNumber(const QNumber& r, const QNumber& k) : word_(address(num_repr::alloc(r, k, 1))) {}
    DNumber(int r, int k) : word_(address(num_repr::alloc(long(r), long(k), 1))) {}
    DNumber(const DNumber& other) : word_(other.word_) { acquire(); }
    DNumber(DNumber&& other) noexcept : word_(other.word_) { other.word_ = address(&zero); }
    ~DNumber() { release(); }

    DNumber& operator=(const DNumber& other) {
        // The new reference is taken first: self-assignment stays balanced.
        other.acquire();
        release();
        word_ = other.word_;
        return *this;
    }
    DNumber& operator=(DNumber&& other) noexcept {
        if (this != &other) {
            release();
            word_ = other.word_;
            other.word_ = address(&zero);
        }
        return *this;
    }

    bool is_inf() const { return (word_ & 1) != 0; }
    // Of an infinite value: r = 0 marks minus infinity.
    bool is_plus_inf() const { return is_inf() && sgn(repr()->r) != 0; }
    bool is_minus_inf() const { return is_inf() && sgn(repr()->r) == 0; }

    const QNumber& get_r() const { return repr()->r; }
    const QNumber& get_k() const { return repr()->k; }
    bool has_delta() const { return sgn(repr()->k) != 0; }
    // The representation's count; the static zero always reads 2.
    int shares() const { return repr()->refcount; }
    std::uintptr_t get_word() const { return word_; }

    DNumber& operator+=(const DNumber& other);
    // Whatever q is, an infinity stays as it is.
    DNumber operator*(const QNumber& q) const;
    friend DNumber operator+(const DNumber& a, const DNumber& b);
    // With an infinite operand the result is that operand, b's sign unchanged.
    friend DNumber operator-(const DNumber& a, const DNumber& b);

    // The largest integer not above the value for a small positive delta.
    QNumber floor() const;

    std::string to_str() const;

    friend int cmp(const DNumber& a, const DNumber& b);

private:
    static std::uintptr_t address(num_repr* p) { return reinterpret_cast<std::uintptr_t>(p); }
    struct infinite_tag {};
    DNumber(num_repr* p, infinite_tag) : word_(address(p) | 1) {}

    num_repr* repr() const { return reinterpret_cast<num_repr*>(word_ & ~std::uintptr_t(1)); }
    void acquire() const {
        num_repr* p = repr();
        if (p != &zero) {
            ++p->refcount;
        }
    }
    void release() {
        num_repr* p = repr();
        if (p != &zero && --p->refcount == 0) {
            p->~num_repr();
            pool.deallocate(p);
        }
    }
    static DNumber make_infinite(int r);
    static DNumber combine(const DNumber& a, const DNumber& b, bool subtract);

    std::uintptr_t word_;
};

// r first, then k; the infinite mark is not read. Equal words give 0 at once.
int cmp(const DNumber& a, const DNumber& b);
// The total order with the infinities: plus_inf above and minus_inf below
// every finite value. The flag is the same in every call.
int cmp(const DNumber& a, const DNumber& b, bool);

inline bool operator<(const DNumber& a, const DNumber& b) {
    return cmp(a, b, true) < 0;
}
inline bool operator>(const DNumber& a, const DNumber& b) {
    return cmp(a, b, true) > 0;
}
inline bool operator<=(const DNumber& a, const DNumber& b) {
    return cmp(a, b, true) <= 0;
}
inline bool operator>=(const DNumber& a, const DNumber& b) {
    return cmp(a, b, true) >= 0;
}

std::ostream& operator<<(std::ostream& out, const DNumber& d);

// Hashing and equality by value, for hash maps keyed by values.
struct DNumberHash {
    std::size_t operator()(const DNumber& d) const {
        return static_cast<std::size_t>(d.get_r().hash() * 0x9e3779b97f4a7c15ULL ^
                                        d.get_k().hash());
    }
};
struct DNumberEq {
    bool operator()(const DNumber& a, const DNumber& b) const { return cmp(a, b) == 0; }
};

} // namespace la
} // namespace zent

#endif
