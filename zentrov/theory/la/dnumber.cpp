/*
 * Arithmetic, order and printing for delta-rationals held as shared representations. Operations on
 * finite values build a new pooled representation with one holder, except that += writes in place
 * when no other handle shares the number; an infinite operand is handed on unchanged.
 */
#include "zentrov/theory/la/dnumber.h"

#include <ostream>

namespace zent {
namespace la {

// Defined in this order so that start-up builds them in it and exit tears
// them down in reverse, the pool last.
ObjectPool<DNumber::num_repr> DNumber::pool(16384, 1.0f, 0);
DNumber DNumber::minus_inf = DNumber::make_infinite(0);
DNumber DNumber::plus_inf = DNumber::make_infinite(1);
DNumber::num_repr DNumber::zero{QNumber(), QNumber(), 2};

// r is 0 for minus and 1 for plus infinity, so plain cmp puts the two in the right order.
DNumber DNumber::make_infinite(int r) {
    return DNumber(num_repr::alloc(long(r), 0L, 1), infinite_tag());
}

DNumber& DNumber::operator+=(const DNumber& other) {
    if (is_inf()) {
        return *this;
    }
    if (other.is_inf()) {
        return *this = other;
    }
    num_repr* p = repr();
    // Writing in place needs a sole holder; otherwise the other handles would change value too.
    if (p != &zero && p->refcount < 2) {
        p->r += other.repr()->r;
        p->k += other.repr()->k;
        return *this;
    }
    // The sum is built before release, so a failed allocation leaves this number as it was.
    num_repr* sum = num_repr::alloc_moved(p->r + other.repr()->r, p->k + other.repr()->k);
    release();
    word_ = address(sum);
    return *this;
}

// With an infinite operand the result is that operand, a's first.
DNumber DNumber::combine(const DNumber& a, const DNumber& b, bool subtract) {
    if (a.is_inf()) {
        return a;
    }
    if (b.is_inf()) {
        return b;
    }
    const num_repr* x = a.repr();
    const num_repr* y = b.repr();
    DNumber result;
    // result starts at the static zero, which is not counted, so its word can be overwritten
    // without a release.
    result.word_ = address(subtract ? num_repr::alloc_moved(x->r - y->r, x->k - y->k)
                                    : num_repr::alloc_moved(x->r + y->r, x->k + y->k));
    return result;
}

DNumber operator+(const DNumber& a, const DNumber& b) {
    return DNumber::combine(a, b, false);
}

DNumber operator-(const DNumber& a, const DNumber& b) {
    return DNumber::combine(a, b, true);
}

DNumber DNumber::operator*(const QNumber& q) const {
    if (is_inf()) {
        return *this;
    }
    DNumber result;
    result.word_ = address(num_repr::alloc_moved(repr()->r * q, repr()->k * q));
    return result;
}

// Needs a finite value. Delta matters only next to an integer: 5/2 - delta gives 2, and so does 3
// - delta, while 3 + delta gives 3.
QNumber DNumber::floor() const {
    const num_repr* p = repr();
    if (!p->r.is_integer()) {
        return p->r.floor();
    }
    if (sgn(p->k) >= 0) {
        return p->r;
    }
    return p->r - 1L;
}

std::string DNumber::to_str() const {
    if (is_inf()) {
        return cmp(*this, plus_inf) == 0 ? "+INF" : "-INF";
    }
    std::string s = "<";
    s += repr()->r.to_str();
    s += ',';
    s += repr()->k.to_str();
    s += '>';
    return s;
}

int cmp(const DNumber& a, const DNumber& b) {
    if (a.word_ == b.word_) {
        return 0;
    }
    // An infinity counts here as its mark, 0 or 1, so a mixed pair needs the form with the flag.
    int c = cmp(a.repr()->r, b.repr()->r);
    return c != 0 ? c : cmp(a.repr()->k, b.repr()->k);
}

int cmp(const DNumber& a, const DNumber& b, bool) {
    bool ai = a.is_inf();
    if (ai != b.is_inf()) {
        if (ai) {
            return a.is_plus_inf() ? 1 : -1;
        }
        return b.is_plus_inf() ? -1 : 1;
    }
    return cmp(a, b);
}

std::ostream& operator<<(std::ostream& out, const DNumber& d) {
    return out << d.to_str();
}

} // namespace la
} // namespace zent
