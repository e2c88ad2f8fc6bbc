// Simplifiers of array reads and writes, and the comparison of array values.
#include "zentrov/simplify/termsimplifications.h"

#include "zentrov/utils/bvnumber.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace zent {
namespace termsimpl {

int eval_array_values(TermManager* mgr, const Term* a, const Term* b);

namespace {

using IndexMap = hsh::HashMap<const Term*, const Term*>;

// The written elements of an array value by index, outermost write
// winning, and its default; false when the chain has no constant base.
bool flatten_array_value(const TermManager* mgr, const Term* array, IndexMap& elements,
                         const Term** default_value) {
    std::vector<std::pair<const Term*, bool>> stack;
    stack.emplace_back(array, false);
    *default_value = nullptr;
    while (!stack.empty()) {
        const Term* t = stack.back().first;
        const Symbol* s = t->get_symbol();
        if (mgr->is_array_const(s, nullptr, nullptr)) {
            *default_value = t->get_child(0);
            stack.pop_back();
        } else if (mgr->is_array_write(s, nullptr, nullptr)) {
            if (!stack.back().second) {
                stack.back().second = true;
                stack.emplace_back(t->get_child(0), false);
            } else {
                elements[t->get_child(1)] = t->get_child(2);
                stack.pop_back();
            }
        } else {
            stack.pop_back();
        }
    }
    return *default_value != nullptr;
}

enum class IndexDomain { INFINITE, FINITE, UNKNOWN };

// Whether the index type has infinitely many values, finitely many (then
// how many distinct values its numerals and constants denote), or values
// whose distinctness the term structure does not show.
IndexDomain index_domain(const TermManager* mgr, const DataType* index, QNumber* count) {
    if (index == mgr->get_integer_type() || index == mgr->get_rational_type()) {
        return IndexDomain::INFINITE;
    }
    unsigned long e;
    unsigned long s;
    if (mgr->is_fp_type(index, &e, &s)) {
        // Every NaN pattern denotes the one NaN.
        *count = BVNumber::pow2(e + s + 1) - BVNumber::pow2(s + 1) + 3;
        return IndexDomain::FINITE;
    }
    if (mgr->is_finite_domain_type(index, count)) {
        return IndexDomain::FINITE;
    }
    return IndexDomain::UNKNOWN;
}

// 1 when e is true, -1 when false, 0 when undecided.
int decided(const TermManager* mgr, const Term* e) {
    if (e == mgr->make_true()) {
        return 1;
    }
    return e == mgr->make_false() ? -1 : 0;
}

// Every value of the index type when there are at most 256, else none.
std::vector<const Term*> index_values(TermManager* mgr, const DataType* index) {
    std::vector<const Term*> out;
    unsigned long width = 0;
    if (index == mgr->get_bool_type()) {
        out = {mgr->make_false(), mgr->make_true()};
    } else if (mgr->is_bv_type(index, &width) && width <= 8) {
        for (int k = 0; k < (1 << width); ++k) {
            out.push_back(mgr->make_bv_number(k, width));
        }
    }
    return out;
}

// The number of index_values(mgr, index), 0 when there are none.
std::uint64_t index_count(const TermManager* mgr, const DataType* index) {
    unsigned long width = 0;
    if (index == mgr->get_bool_type()) {
        return 2;
    }
    return mgr->is_bv_type(index, &width) && width <= 8 ? std::uint64_t(1) << width : 0;
}

// Whether t is one of index_values(mgr, index).
bool is_index_value(const TermManager* mgr, const DataType* index, const Term* t) {
    if (index == mgr->get_bool_type()) {
        return t == mgr->make_true() || t == mgr->make_false();
    }
    return t->get_symbol()->get_output_type() == index && mgr->is_number(t->get_symbol(), nullptr);
}

} // namespace

const Term* canonical_array_value(TermManager* mgr, const Term* value) {
    const DataType* type = value->get_symbol()->get_output_type();
    const DataType* index_type = nullptr;
    if (!mgr->is_array_type(type, &index_type, nullptr)) {
        return value;
    }
    IndexMap elements;
    const Term* base = nullptr;
    if (!flatten_array_value(mgr, value, elements, &base) ||
        !(base = canonical_array_value(mgr, base))) {
        return nullptr;
    }
    std::vector<std::pair<const Term*, const Term*>> entries;
    for (const auto& e : elements) {
        const Term* element = canonical_array_value(mgr, e.second);
        if (!element) {
            return nullptr;
        }
        entries.emplace_back(e.first, element);
    }
    // Over a few indices the value is its element at each of them, whatever
    // the writes cover. The default is the element at more than half of the
    // indices, when there is one, else the element at the first index; the
    // indices are listed only when the base is not that majority already.
    const std::uint64_t count = index_count(mgr, index_type);
    if (count > 0) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [mgr, index_type](const std::pair<const Term*, const Term*>& e) {
                                         return !is_index_value(mgr, index_type, e.first);
                                     }),
                      entries.end());
        std::uint64_t at_base = count - entries.size();
        for (const auto& e : entries) {
            at_base += e.second == base;
        }
        if (2 * at_base <= count) {
            IndexMap written;
            for (const auto& e : entries) {
                written[e.first] = e.second;
            }
            std::vector<std::pair<const Term*, const Term*>> all;
            hsh::HashMap<const Term*, std::uint64_t> occurrences;
            const Term* majority = nullptr;
            for (const Term* i : index_values(mgr, index_type)) {
                auto found = written.find(i);
                all.emplace_back(i, found == written.end() ? base : found->second);
                if (2 * ++occurrences[all.back().second] > count) {
                    majority = all.back().second;
                }
            }
            entries.swap(all);
            base = majority ? majority : entries[0].second;
        }
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [base](const std::pair<const Term*, const Term*>& e) {
                                     return e.second == base;
                                 }),
                  entries.end());
    std::sort(entries.begin(), entries.end(),
              [](const std::pair<const Term*, const Term*>& x,
                 const std::pair<const Term*, const Term*>& y) {
                  return x.first->get_id() < y.first->get_id();
              });
    // A value in canonical form already is itself: nothing is built again.
    const Term* t = value;
    auto e = entries.rbegin();
    while (e != entries.rend() && mgr->is_array_write(t->get_symbol(), nullptr, nullptr) &&
           t->get_child(1) == e->first && t->get_child(2) == e->second) {
        t = t->get_child(0);
        ++e;
    }
    if (e == entries.rend() && mgr->is_array_const(t->get_symbol(), nullptr, nullptr) &&
        t->get_child(0) == base && t->get_symbol()->get_output_type() == type) {
        return value;
    }
    const Term* out = mgr->make_array_const(type, base);
    for (const auto& e : entries) {
        out = mgr->make_array_write(out, e.first, e.second);
    }
    return out;
}

int eval_array_values(TermManager* mgr, const Term* a, const Term* b) {
    const DataType* index_type;
    mgr->is_array_type(a->get_symbol()->get_output_type(), &index_type, nullptr);
    IndexMap a_elements;
    IndexMap b_elements;
    const Term* a_default;
    const Term* b_default;
    if (!flatten_array_value(mgr, a, a_elements, &a_default) ||
        !flatten_array_value(mgr, b, b_elements, &b_default)) {
        return 0;
    }
    // Over a finite index type the writes may cover every index, and then
    // the defaults say nothing; over a type whose values need not be
    // distinct nothing can be told.
    QNumber count;
    IndexDomain domain = index_domain(mgr, index_type, &count);
    if (domain == IndexDomain::UNKNOWN) {
        return 0;
    }
    bool covered = false;
    if (domain == IndexDomain::FINITE) {
        long written = static_cast<long>(a_elements.size());
        for (const auto& entry : b_elements) {
            if (a_elements.find(entry.first) == a_elements.end()) {
                ++written;
            }
        }
        covered = !(QNumber(written) < count);
    }
    if (!covered) {
        int r = decided(mgr, mgr->make_equal(a_default, b_default));
        if (r <= 0) {
            return r;
        }
    }
    for (const auto& entry : a_elements) {
        const Term* e;
        auto other = b_elements.find(entry.first);
        if (other != b_elements.end()) {
            e = mgr->make_equal(entry.second, other->second);
            b_elements.erase(entry.first);
        } else {
            e = mgr->make_equal(entry.second, b_default);
        }
        int r = decided(mgr, e);
        if (r <= 0) {
            return r;
        }
    }
    for (const auto& entry : b_elements) {
        int r = decided(mgr, mgr->make_equal(entry.second, a_default));
        if (r <= 0) {
            return r;
        }
    }
    return 1;
}

const Term* ArrayReadSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    const Term* a = args[0];
    if (mgr->is_array_const(a->get_symbol(), nullptr, nullptr)) {
        return a->get_child(0);
    }
    return arith_(mgr, s, args);
}

const Term* ArrayWriteSimpl::operator()(TermManager* mgr, const Symbol* s, Args& args) {
    for (;;) {
        const Term* a = args[0];
        const Term* i = args[1];
        const Term* v = args[2];
        const Symbol* sa = a->get_symbol();
        const Term* candidate = nullptr;
        if (mgr->is_array_write(sa, nullptr, nullptr) && a->get_child(1) == i) {
            if (a->get_child(2) == v) {
                candidate = a;
            } else {
                // The inner write is overwritten.
                args[0] = a->get_child(0);
                const Term* r = arith_(mgr, s, args);
                if (r->get_symbol() != s) {
                    return r;
                }
                args.assign({r->get_child(0), r->get_child(1), r->get_child(2)});
                continue;
            }
        } else if (mgr->is_array_const(sa, nullptr, nullptr) && a->get_child(0) == v) {
            candidate = a;
        } else if (mgr->is_array_read(v->get_symbol(), nullptr, nullptr) && v->get_child(0) == a &&
                   v->get_child(1) == i) {
            candidate = a;
        } else {
            return arith_(mgr, s, args);
        }
        if (candidate->get_symbol() != s) {
            return candidate;
        }
        args.assign({candidate->get_child(0), candidate->get_child(1), candidate->get_child(2)});
    }
}

} // namespace termsimpl
} // namespace zent
