// Sparse linear forms over variable ids: a linear expression with a
// constant, or a tableau row with its basic variable.
#ifndef ZENTROV_THEORY_LA_EQUATION_H
#define ZENTROV_THEORY_LA_EQUATION_H

#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zent {
namespace la {

// Entries are sorted by strictly ascending variable id. The head word is 0
// (nothing), even ((b + 1) * 2 for the basic variable b of a row) or odd
// (the address of the owned constant, tagged with bit 0). A row reads
// b = sum of the other entries, b itself having coefficient -1.
class Equation {
public:
    struct VarCoeff {
        std::int32_t var;
        QNumber coeff;
    };
    using const_iterator = std::vector<VarCoeff>::const_iterator;

    static const QNumber coeff_zero;

    Equation() : head_(0) {}
    Equation(const Equation& other);
    Equation(Equation&& other) noexcept : head_(other.head_), entries_(std::move(other.entries_)) {
        other.head_ = 0;
    }
    Equation& operator=(const Equation& other);
    Equation& operator=(Equation&& other) noexcept;
    ~Equation() { free_const(); }

    // Adds c to the coefficient of v; an entry that reaches zero goes.
    Equation& add_var(const QNumber& c, int v);
    // Only for equations without a basic variable. A constant that reaches
    // zero is dropped; adding 0 where there is none stores a constant 0.
    Equation& add_const(const QNumber& c);
    // The only way to get zero coefficients: q = 0 keeps every entry.
    Equation& mult(const QNumber& q);

    // One entry with coefficient 1 or -1.
    bool is_simple() const;
    std::vector<int> get_variables() const;
    int guess_basic_var(int limit);
    // v must occur; the row then reads v = ..., the old basic variable among
    // the right-hand ones.
    void change_basic_var(int v);
    // self + c * def, c the coefficient of v in self (v must occur), with v
    // removed. Ids other than v that cancel are appended to cancelled (when
    // given) in ascending order, and so are the ids that def brings in to
    // added. The new entries are built in scratch, which is appended to as
    // it is, and swapped in: scratch is left holding the old entries.
    void substitute_var(int v, const Equation& def, std::vector<int>* cancelled,
                        std::vector<VarCoeff>& scratch, std::vector<int>* added = nullptr);
    void substitute_var(int v, const Equation& def, std::vector<int>* cancelled);

    Equation* new_copy() const { return new Equation(*this); }
    std::string to_str(bool with_basic) const;

    int get_basic_var() const {
        return head_ != 0 && (head_ & 1) == 0 ? static_cast<int>(head_ / 2) - 1 : -1;
    }
    bool has_const() const { return (head_ & 1) != 0; }
    const QNumber& get_const() const { return has_const() ? *const_ptr() : coeff_zero; }
    const QNumber& get_coeff(int v) const;
    // Position of v among the entries, or -1.
    long find(int v) const;

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const VarCoeff& operator[](std::size_t i) const { return entries_[i]; }
    const std::vector<VarCoeff>& entries() const { return entries_; }

private:
    QNumber* const_ptr() const { return reinterpret_cast<QNumber*>(head_ & ~std::uintptr_t(1)); }
    void free_const() {
        if (has_const()) {
            delete const_ptr();
            head_ = 0;
        }
    }
    // First entry whose id is not below v.
    std::vector<VarCoeff>::iterator lower_bound(int v);
    std::vector<VarCoeff>::const_iterator lower_bound(int v) const;

    std::uintptr_t head_;
    std::vector<VarCoeff> entries_;
};

} // namespace la
} // namespace zent

#endif
