/*
 * Turns the equality classes of arrays and the reads registered on them into concrete array
 * values. Reads have to be registered first; build_model then numbers the classes, finds a base
 * for each, spreads bases across writes and gives groups without one a fresh base where that is
 * allowed. Values are computed on demand, once per class, as the base overwritten at the index
 * values that are read. The axiom checks rebuild what a term's value should be from the values of
 * its parts and compare the two.
 */
#include "zentrov/theory/arr/arrmodelcomputer.h"

#include "zentrov/simplify/termsimplifications.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/sortimpl.h"

#include <algorithm>
#include <utility>

namespace zent {
namespace arr {

namespace {

bool is_array_term(const TermManager* mgr, const Term* t) {
    return mgr->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr);
}

} // namespace

void ModelBuilder::add_read(const Term* read, const Term* array) {
    reads_of_[array].push_back(read);
}

// The order of the terms decides. A write chain counts through its innermost array, so
// write(write(K, i, e), j, f) over a constant array K answers K, while a chain that ends in any
// other array is passed over and the next term is tried.
const Term* ModelBuilder::get_base_value(const std::vector<const Term*>& terms) const {
    for (const Term* t : terms) {
        if (mgr_->is_array_const(t->get_symbol(), nullptr, nullptr)) {
            return t;
        }
        if (!mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
            continue;
        }
        const Term* a = t;
        while (mgr_->is_array_write(a->get_symbol(), nullptr, nullptr)) {
            a = a->get_child(0);
        }
        if (mgr_->is_array_const(a->get_symbol(), nullptr, nullptr)) {
            return a;
        }
    }
    return nullptr;
}

// The tables of an earlier build are dropped, but the registered reads stay, as they are the input
// of this step.
void ModelBuilder::build_model() {
    class_of_.clear();
    classes_.clear();
    base_values_.clear();
    values_.clear();
    std::vector<const Term*> reps;
    euf_->get_all_representatives(reps);
    for (const Term* r : reps) {
        if (!is_array_term(mgr_, r)) {
            continue;
        }
        const std::uint64_t k = classes_.size();
        classes_.emplace_back();
        euf_->get_congruence_class(r, classes_.back());
        for (const Term* m : classes_.back()) {
            class_of_[m] = k;
        }
        // Pushed once for each class, in step with classes_, so that one number k names the same
        // class in both vectors.
        base_values_.push_back(get_base_value(classes_.back()));
    }
    for (const auto& entry : reads_of_) {
        const Term* a = entry.first;
        if (class_of_.find(a) != class_of_.end()) {
            continue;
        }
        // The size is taken before the push and is therefore the position the new class gets.
        class_of_[a] = classes_.size();
        classes_.push_back({a});
        base_values_.push_back(get_base_value(classes_.back()));
    }
    // Sharing has to come first. Otherwise a class joined by a write to one with a constant array
    // would still look baseless and could get a fresh default that contradicts it.
    share_base_values();
    give_fresh_bases();
}

// The arrays of a group of classes joined by writes and without a constant
// array agree only where they are read. The group with the oldest term
// keeps the model computer's default elsewhere, every other group gets a
// default of its own, so that arrays the equality solver keeps apart (arguments of a
// function with different values, say) differ in the model.
void ModelBuilder::give_fresh_bases() {
    // A union-find forest over class numbers: group[k] is the parent of k, and a root is its own
    // parent. The classes of a write and of its base array end up under one root.
    std::vector<std::uint64_t> group(classes_.size());
    for (std::uint64_t k = 0; k < group.size(); ++k) {
        group[k] = k;
    }
    auto find = [&group](std::uint64_t k) {
        while (group[k] != k) {
            // Halves the path on the way up, which keeps later searches short.
            group[k] = group[group[k]];
            k = group[k];
        }
        return k;
    };
    for (std::uint64_t k = 0; k < classes_.size(); ++k) {
        for (const Term* m : classes_[k]) {
            if (!mgr_->is_array_write(m->get_symbol(), nullptr, nullptr)) {
                continue;
            }
            auto base = class_of_.find(m->get_child(0));
            if (base != class_of_.end()) {
                group[find(base->second)] = find(k);
            }
        }
    }
    // The groups without a base, each with the id of its oldest term.
    hsh::HashMap<std::uint64_t, std::uint64_t> oldest;
    for (std::uint64_t k = 0; k < classes_.size(); ++k) {
        // Sharing ran until nothing changed, so the classes of a group either all have a base or
        // all lack one, and testing the single class is enough.
        if (base_values_[k]) {
            continue;
        }
        std::uint64_t id = ~std::uint64_t(0);
        for (const Term* m : classes_[k]) {
            id = std::min(id, m->get_id());
        }
        auto entry = oldest.find(find(k));
        if (entry == oldest.end()) {
            oldest[find(k)] = id;
        } else {
            entry->second = std::min(entry->second, id);
        }
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> order;
    for (const auto& entry : oldest) {
        order.emplace_back(entry.second, entry.first);
    }
    // Ranks follow the oldest term ids and not the order of the hash table. Groups whose oldest
    // ids are 12, 5 and 30 get the ranks 1, 0 and 2.
    std::sort(order.begin(), order.end());
    hsh::HashMap<std::uint64_t, std::uint64_t> rank;
    for (std::uint64_t n = 0; n < order.size(); ++n) {
        rank[order[n].second] = n;
    }
    for (std::uint64_t k = 0; k < classes_.size(); ++k) {
        if (base_values_[k]) {
            continue;
        }
        const std::uint64_t n = rank[find(k)];
        const DataType* type = classes_[k][0]->get_symbol()->get_output_type();
        // Rank 0 and types with finite elements keep a null base, for which class_value later asks
        // the model computer.
        if (n > 0 && !has_finite_elements(type)) {
            base_values_[k] = fresh_constant_array(type, n);
        }
    }
}

// Whether the elements of the array type, through nested arrays, have few
// values: new defaults would use up values that reads need.
bool ModelBuilder::has_finite_elements(const DataType* type) const {
    const DataType* element = nullptr;
    // Each round steps one array level inwards, so an array of arrays of bit-sized elements is
    // judged by the innermost element type alone.
    while (mgr_->is_array_type(type, nullptr, &element)) {
        type = element;
    }
    return mgr_->is_finite_domain_type(type, nullptr);
}

// A constant array over a new constant of the element type, or over such a
// constant array for nested arrays; the model gives the constant its value.
const Term* ModelBuilder::fresh_constant_array(const DataType* type, std::uint64_t n) {
    // The array sorts from the outermost in, without recursion: sorts may
    // nest deeply.
    std::vector<const DataType*> sorts{type};
    const DataType* element = nullptr;
    // The first test sets element and the second ends the loop once it is no array, so element is
    // then the innermost sort. For Array(I, Array(J, E)) sorts holds the outer and the inner array
    // sort and element is E. The type passed in has to be an array type.
    while (mgr_->is_array_type(sorts.back(), nullptr, &element) &&
           mgr_->is_array_type(element, nullptr, nullptr)) {
        sorts.push_back(element);
    }
    // All classes of a group pass the same rank and so ask for the same name, while another group
    // has another rank.
    const Term* value = mgr_->make_constant(
        mgr_->make_symbol(".arr_default_" + std::to_string(n) + "_" + element->to_str(), element));
    // Wraps from the innermost sort outwards, because each constant array needs the value of the
    // level below as its element.
    for (auto it = sorts.rbegin(); it != sorts.rend(); ++it) {
        value = mgr_->make_array_const(*it, value);
    }
    return value;
}

// A write and its base array agree outside one index, so a class without a
// constant array of its own takes the base value of the class across a
// write, in either direction, up and down the chains.
void ModelBuilder::share_base_values() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    for (std::uint64_t k = 0; k < classes_.size(); ++k) {
        for (const Term* m : classes_[k]) {
            if (!mgr_->is_array_write(m->get_symbol(), nullptr, nullptr)) {
                continue;
            }
            auto base = class_of_.find(m->get_child(0));
            if (base != class_of_.end() && base->second != k) {
                steps.emplace_back(k, base->second);
            }
        }
    }
    bool changed = true;
    // Each change fills an empty base and none is emptied, so the loop ends. With steps (2,1) and
    // (1,0) and a base in class 0 alone, the first pass fills class 1, the second class 2, and the
    // third finds nothing to do.
    while (changed) {
        changed = false;
        for (const auto& step : steps) {
            const Term*& up = base_values_[step.first];
            const Term*& down = base_values_[step.second];
            if (!up && down) {
                up = down;
                changed = true;
            } else if (up && !down) {
                down = up;
                changed = true;
            }
        }
    }
}

// An empty class table means that build_model has not run or found no arrays. The value belongs to
// the class, so every member of it gets the same term.
const Term* ModelBuilder::get_value(const Term* t) {
    if (!model_computer_ || !is_array_term(mgr_, t) || class_of_.size() == 0) {
        return nullptr;
    }
    auto found = class_of_.find(t);
    if (found == class_of_.end()) {
        return nullptr;
    }
    const std::uint64_t k = found->second;
    auto known = values_.find(k);
    if (known != values_.end()) {
        return known->second;
    }
    const Term* value = class_value(k, t);
    // Stored after class_value has returned, since for nested arrays that call comes back here for
    // other classes and adds entries to the same table.
    values_[k] = value;
    return value;
}

const Term* ModelBuilder::class_value(std::uint64_t k, const Term* t) {
    std::vector<const Term*> reads;
    for (const Term* m : classes_[k]) {
        auto r = reads_of_.find(m);
        if (r != reads_of_.end()) {
            reads.insert(reads.end(), r->second.begin(), r->second.end());
        }
    }
    const Term* base = base_values_[k];
    if (!base) {
        base = model_computer_->get_base_array_value(t->get_symbol()->get_output_type());
    }
    base = valued_constant(base);
    // Stays null when the base is no constant array; the comparison below then drops no read.
    const Term* default_value =
        mgr_->is_array_const(base->get_symbol(), nullptr, nullptr) ? base->get_child(0) : nullptr;

    using Entry = std::pair<const Term*, const Term*>;
    std::vector<Entry> entries;
    for (const Term* r : reads) {
        const Term* idx = (*model_computer_)(r->get_child(1));
        const Term* val = is_array_term(mgr_, r) ? get_value(r) : (*model_computer_)(r);
        // A read that equals the default needs no write. Over a base with default 0, reads giving
        // 0 at index 1 and 7 at index 3 leave one entry, (3, 7).
        if (idx && val && val != default_value) {
            entries.emplace_back(idx, val);
        }
    }
    if (entries.empty()) {
        return base;
    }
    // read_idx_lt: by the id of the index value's symbol.
    sortimpl::sort(entries.data(), entries.size(), [](const Entry& x, const Entry& y) {
        return x.first->get_symbol()->get_id() < y.first->get_symbol()->get_id();
    });
    const Term* value = base;
    const Term* previous = nullptr;
    // Goes from the highest symbol id down, and of neighbours with the same index value just the
    // last in sort order is written. Sorted entries (1, a), (1, b), (4, c) give write(write(base,
    // 4, c), 1, b).
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->first == previous) {
            continue;
        }
        previous = e->first;
        value = mgr_->make_array_write(value, e->first, e->second);
    }
    return value;
}

// A constant array over the value of its element, the element standing for
// itself when it has none.
const Term* ModelBuilder::valued_constant(const Term* constant) {
    if (!mgr_->is_array_const(constant->get_symbol(), nullptr, nullptr)) {
        return constant;
    }
    const Term* e = constant->get_child(0);
    if (termsimpl::is_value(mgr_, e, true)) {
        return constant;
    }
    // A scalar element is valued by the model computer and an array element with a class by that
    // class. An array element without a class, such as the inner level of a fresh nested base, is
    // treated as a constant array in its turn.
    const Term* v = !is_array_term(mgr_, e)                ? (*model_computer_)(e)
                    : class_of_.find(e) != class_of_.end() ? get_value(e)
                                                           : valued_constant(e);
    return v && v != e ? mgr_->make_array_const(constant->get_symbol()->get_output_type(), v)
                       : constant;
}

// ---- Checks of the values against the axioms ----------------------------------------

const Term* ModelBuilder::value_of(const Term* t) {
    if (!model_computer_) {
        return nullptr;
    }
    return is_array_term(mgr_, t) ? get_value(t) : (*model_computer_)(t);
}

bool ModelBuilder::entries_of(const Term* value, const Term** default_value,
                              std::vector<std::pair<const Term*, const Term*>>& entries) const {
    entries.clear();
    const Term* t = value;
    // Inner writes to an index already met are listed too. The comparison is not misled by them,
    // because it takes just the index from an entry and asks lookup for the element.
    while (mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
        entries.emplace_back(t->get_child(1), t->get_child(2));
        t = t->get_child(0);
    }
    if (!mgr_->is_array_const(t->get_symbol(), nullptr, nullptr)) {
        return false;
    }
    *default_value = t->get_child(0);
    return true;
}

// Walks from the outermost write inwards, so the latest write to an index wins. Indices are
// compared by identity, which requires them to be values and not arbitrary terms.
const Term* ModelBuilder::lookup(const Term* value, const Term* index) const {
    const Term* t = value;
    while (mgr_->is_array_write(t->get_symbol(), nullptr, nullptr)) {
        if (t->get_child(1) == index) {
            return t->get_child(2);
        }
        t = t->get_child(0);
    }
    return mgr_->is_array_const(t->get_symbol(), nullptr, nullptr) ? t->get_child(0) : nullptr;
}

// Scalar values are compared by identity, array values entry by entry.
bool ModelBuilder::same_value(const Term* x, const Term* y) const {
    if (x == y) {
        return true;
    }
    const Term* dx = nullptr;
    const Term* dy = nullptr;
    std::vector<std::pair<const Term*, const Term*>> ex;
    std::vector<std::pair<const Term*, const Term*>> ey;
    // Two different scalars end here, as neither is a chain over a constant array. The defaults
    // are compared by the same rules, since those of nested arrays are arrays themselves.
    if (!entries_of(x, &dx, ex) || !entries_of(y, &dy, ey) || !same_value(dx, dy)) {
        return false;
    }
    for (const auto& e : ex) {
        const Term* other = lookup(y, e.first);
        if (!other || !same_value(lookup(x, e.first), other)) {
            return false;
        }
    }
    // Needed as well as the loop above: comparing K(0) with write(K(0), 3, 7), the first has no
    // entries, and index 3 is found just from this side, where 7 meets the default 0.
    for (const auto& e : ey) {
        const Term* other = lookup(x, e.first);
        if (!other || !same_value(lookup(y, e.first), other)) {
            return false;
        }
    }
    return true;
}

bool ModelBuilder::holds_write(const Term* write) {
    const Term* w = value_of(write);
    const Term* a = value_of(write->get_child(0));
    const Term* i = value_of(write->get_child(1));
    const Term* e = value_of(write->get_child(2));
    if (!w || !a || !i || !e) {
        return true;
    }
    // The write is rebuilt from values, so its array part already carries all its other entries
    // and the comparison covers every index that either side mentions.
    return same_value(w, mgr_->make_array_write(a, i, e));
}

bool ModelBuilder::holds_const(const Term* constant) {
    const Term* c = value_of(constant);
    const Term* v = value_of(constant->get_child(0));
    if (!c || !v) {
        return true;
    }
    return same_value(c, mgr_->make_array_const(constant->get_symbol()->get_output_type(), v));
}

bool ModelBuilder::holds_read(const Term* read) {
    const Term* r = value_of(read);
    const Term* a = value_of(read->get_child(0));
    const Term* i = value_of(read->get_child(1));
    if (!r || !a || !i) {
        return true;
    }
    const Term* found = lookup(a, i);
    // An array value that has no answer for the index counts as a broken axiom, unlike a missing
    // value above.
    return found && same_value(found, r);
}

} // namespace arr
} // namespace zent
