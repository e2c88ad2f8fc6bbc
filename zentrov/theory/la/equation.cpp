/*
 * Stores sparse linear forms as sorted coefficient lists and does the arithmetic that expressions
 * and tableau rows need. Lookups are binary searches through lower_bound, so each mutator has to
 * leave the ids strictly ascending. The tagged head word is the second piece of state: copying
 * duplicates a constant it points to, while moving hands it over. Row operations build on each
 * other: change_basic_var gives the basic variable coefficient -1, which is the form
 * substitute_var needs in the row it substitutes.
 */
#include "zentrov/theory/la/equation.h"

#include <algorithm>

namespace zent {
namespace la {

const QNumber Equation::coeff_zero;

Equation::Equation(const Equation& other) : head_(other.head_), entries_(other.entries_) {
    // The initializer copied the head word as it is, so with a tagged constant both objects would
    // own one QNumber and free it twice; a fresh copy replaces it.
    if (other.has_const()) {
        head_ = reinterpret_cast<std::uintptr_t>(new QNumber(*other.const_ptr())) | 1;
    }
}

Equation& Equation::operator=(const Equation& other) {
    if (this != &other) {
        entries_ = other.entries_;
        // free_const reads the old head, so it has to run before head_ is overwritten, or the old
        // constant would leak.
        free_const();
        head_ = other.has_const()
                    ? reinterpret_cast<std::uintptr_t>(new QNumber(*other.const_ptr())) | 1
                    : other.head_;
    }
    return *this;
}

Equation& Equation::operator=(Equation&& other) noexcept {
    if (this != &other) {
        free_const();
        head_ = other.head_;
        // Leaves other without an owned constant, so its destructor does not free the one taken
        // over here.
        other.head_ = 0;
        entries_ = std::move(other.entries_);
    }
    return *this;
}

std::vector<Equation::VarCoeff>::iterator Equation::lower_bound(int v) {
    return std::lower_bound(entries_.begin(), entries_.end(), v,
                            [](const VarCoeff& e, int id) { return e.var < id; });
}

std::vector<Equation::VarCoeff>::const_iterator Equation::lower_bound(int v) const {
    return std::lower_bound(entries_.begin(), entries_.end(), v,
                            [](const VarCoeff& e, int id) { return e.var < id; });
}

long Equation::find(int v) const {
    auto it = lower_bound(v);
    return it != entries_.end() && it->var == v ? it - entries_.begin() : -1;
}

const QNumber& Equation::get_coeff(int v) const {
    auto it = lower_bound(v);
    return it != entries_.end() && it->var == v ? it->coeff : coeff_zero;
}

Equation& Equation::add_var(const QNumber& c, int v) {
    if (sgn(c) == 0) {
        return *this;
    }
    auto it = lower_bound(v);
    if (it == entries_.end() || it->var != v) {
        // The iterator stands at the first id above v, so the order is kept: 4 inserted into 2, 7
        // gives 2, 4, 7.
        entries_.insert(it, VarCoeff{v, c});
    } else {
        it->coeff += c;
        if (sgn(it->coeff) == 0) {
            entries_.erase(it);
        }
    }
    return *this;
}

Equation& Equation::add_const(const QNumber& c) {
    if (!has_const()) {
        head_ = reinterpret_cast<std::uintptr_t>(new QNumber(c)) | 1;
        return *this;
    }
    QNumber* k = const_ptr();
    *k += c;
    if (sgn(*k) == 0) {
        free_const();
    }
    return *this;
}

Equation& Equation::mult(const QNumber& q) {
    for (VarCoeff& e : entries_) {
        e.coeff *= q;
    }
    if (has_const()) {
        *const_ptr() *= q;
    }
    return *this;
}

bool Equation::is_simple() const {
    if (entries_.size() != 1) {
        return false;
    }
    const QNumber& c = entries_[0].coeff;
    return c == 1L || c == -1L;
}

std::vector<int> Equation::get_variables() const {
    std::vector<int> vars;
    vars.reserve(entries_.size());
    for (const VarCoeff& e : entries_) {
        vars.push_back(e.var);
    }
    return vars;
}

int Equation::guess_basic_var(int limit) {
    if (entries_.empty()) {
        return -1;
    }
    // A coefficient of -1 means the row already defines that variable. With limit 5, a -1 on x3 is
    // passed over and a -1 on x8 is taken.
    for (const VarCoeff& e : entries_) {
        if (e.var >= 1 && e.var > limit && e.coeff == -1L) {
            return e.var;
        }
    }
    if (limit >= 1) {
        return -1;
    }
    int found = -1;
    for (VarCoeff& e : entries_) {
        // Negating a sum that equals zero keeps its meaning and turns coefficients 1 into -1. The
        // loop runs on after a hit so that the whole row is flipped, and the flip stays even when
        // -1 is returned.
        e.coeff.self_neg();
        if (found < 0 && e.var >= 1 && e.coeff == -1L) {
            found = e.var;
        }
    }
    return found;
}

void Equation::change_basic_var(int v) {
    std::uintptr_t new_head = static_cast<std::uintptr_t>(v + 1) * 2;
    if (head_ == new_head) {
        return;
    }
    auto pos = lower_bound(v);
    // The factor -1/c sends the coefficient of v to -1: solving 2*x1 + 6*x2 - x3 for x1, f = -1/2
    // gives -x1 - 3*x2 + 1/2*x3. Factors 1 and -1 avoid the general multiplication.
    QNumber f = pos->coeff.inv();
    f.self_neg();
    bool negate = f == -1L;
    bool keep = f == 1L;
    for (VarCoeff& e : entries_) {
        if (e.var == v) {
            e.coeff = -1L;
        } else if (negate) {
            e.coeff.self_neg();
        } else if (!keep) {
            e.coeff *= f;
        }
    }
    head_ = new_head;
}

void Equation::substitute_var(int v, const Equation& def, std::vector<int>* cancelled,
                              std::vector<VarCoeff>& scratch, std::vector<int>* added) {
    // The entry of v is never moved from or changed below.
    const QNumber& c = lower_bound(v)->coeff;
    int mode = c == 1L ? 1 : c == -1L ? -1 : 0;
    auto scaled = [&](const QNumber& a) {
        if (mode == 1) {
            return a;
        }
        if (mode == -1) {
            return a.neg();
        }
        return a * c;
    };
    scratch.reserve(scratch.size() + entries_.size() + def.entries_.size() - 1);
    auto a = entries_.begin();
    auto a_end = entries_.end();
    auto b = def.entries_.begin();
    auto b_end = def.entries_.end();
    // Merges two lists sorted by id, skipping v in both. With self = 2*x1 + 3*x2 and def = -x1 +
    // x3, c is 2 and the result is 3*x2 + 2*x3.
    while (a != a_end || b != b_end) {
        if (b == b_end || (a != a_end && a->var < b->var)) {
            if (a->var != v) {
                scratch.push_back(std::move(*a));
            }
            ++a;
        } else if (a == a_end || b->var < a->var) {
            if (b->var != v) {
                scratch.push_back(VarCoeff{b->var, scaled(b->coeff)});
                if (added) {
                    added->push_back(b->var);
                }
            }
            ++b;
        } else {
            if (a->var != v) {
                QNumber& sum = a->coeff;
                if (mode == 1) {
                    sum += b->coeff;
                } else if (mode == -1) {
                    sum -= b->coeff;
                } else {
                    sum.self_addmul(b->coeff, c);
                }
                if (sgn(sum) == 0) {
                    if (cancelled) {
                        cancelled->push_back(a->var);
                    }
                } else {
                    scratch.push_back(std::move(*a));
                }
            }
            ++a;
            ++b;
        }
    }
    // c refers into entries_, so the swap has to wait until the merge has finished reading it.
    entries_.swap(scratch);
}

void Equation::substitute_var(int v, const Equation& def, std::vector<int>* cancelled) {
    std::vector<VarCoeff> scratch;
    substitute_var(v, def, cancelled, scratch);
}

std::string Equation::to_str(bool with_basic) const {
    if (entries_.empty() && !has_const()) {
        return "EMPTY";
    }
    std::string s;
    int basic = get_basic_var();
    for (const VarCoeff& e : entries_) {
        if (e.var == basic && !with_basic) {
            continue;
        }
        s += e.coeff.to_str();
        s += "*x";
        s += std::to_string(e.var);
        s += " + ";
    }
    if (has_const()) {
        s += const_ptr()->to_str();
        s += " + ";
    }
    // The last separator becomes " = 0"; a row whose only entry is its basic
    // variable, printed without it, has no separator to overwrite.
    if (s.size() >= 3) {
        s.resize(s.size() - 3);
    }
    s += " = 0";
    return s;
}

} // namespace la
} // namespace zent
