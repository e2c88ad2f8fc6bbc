// Garbage collection of terms, symbols and types.
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"

#include <algorithm>

namespace zent {

namespace {

using SymbolSet = hsh::HashSet<const Symbol*>;
using TypeSet = hsh::HashSet<const DataType*>;

// Retains a type with all its components at any depth; a type met again is
// not walked again.
void gc_insert_tps(const DataType* d, TypeSet& types) {
    // The insertion comes first, so a simple type is retained too, though it has no components to
    // walk. A failed insertion means that the type was met before and its components have been
    // dealt with.
    if (!types.insert(d).second || d->is_simple()) {
        return;
    }
    for (std::uint64_t i = 0; i < d->get_num_components(); ++i) {
        gc_insert_tps(d->get_component(i), types);
    }
}

// Symbols and types are retained together. A symbol kept without its type would point at a type
// that the final sweep removes.
void gc_keep_sym(const Symbol* s, SymbolSet& symbols, TypeSet& types) {
    symbols.insert(s);
    gc_insert_tps(s->get_type(), types);
}

// Each walks the table once and erases the entries whose value, whose key or
// which itself is not in the retained set. The walk steps past an entry
// before erasing it.
template <class Table, class Retained> void gc_clear_tbl_val(Table& table, const Retained& kept) {
    // For tables that lead from an index to an object, such as width_types_. Stepping on first
    // matters because erasing ends the life of the entry that the iterator would otherwise still
    // stand on.
    for (auto it = table.begin(); it != table.end();) {
        auto& entry = *it;
        ++it;
        if (kept.find(entry.second) == kept.end()) {
            table.erase(entry.first);
        }
    }
}

template <class Table, class Retained> void gc_clear_tbl_key(Table& table, const Retained& kept) {
    for (auto it = table.begin(); it != table.end();) {
        auto& entry = *it;
        ++it;
        if (kept.find(entry.first) == kept.end()) {
            table.erase(entry.first);
        }
    }
}

template <class Set, class Retained> void gc_clear_set(Set& set, const Retained& kept) {
    for (auto it = set.begin(); it != set.end();) {
        auto& element = *it;
        ++it;
        if (kept.find(element) == kept.end()) {
            set.erase(element);
        }
    }
}

// Symbols are the keys of reverse and the values of forward, so each map needs its own filter. If
// forward were left alone, a later make call would find the entry and return a symbol that has
// been collected.
template <class Cache> void gc_clear_pair(Cache& cache, const SymbolSet& kept) {
    gc_clear_tbl_key(cache.reverse, kept);
    gc_clear_tbl_val(cache.forward, kept);
}

// Marks the terms that survive: one bit per term id.
class GcVisitCallback {
public:
    // Only borrows the three collections. They are locals of gc, which reads them again after the
    // marking is done.
    GcVisitCallback(std::vector<bool>* seen, SymbolSet& symbols, TypeSet& types)
        : seen_(seen), symbols_(symbols), types_(types) {}

    void set_seen(const Term* t) {
        std::uint64_t id = t->get_id();
        std::size_t n = seen_->size();
        // Grows at least twofold, so rising ids don't cause a resize each time, and far enough to
        // hold the id. With n=8, id 8 gives 16; with n=0, id 5 gives 6. New bits start as unseen.
        if (id >= n) {
            seen_->resize(std::max<std::uint64_t>(2 * n, id + 1), false);
        }
        (*seen_)[id] = true;
        symbols_.insert(t->get_symbol());
        gc_insert_tps(t->get_symbol()->get_type(), types_);
    }

    VisitAnswer visit(const Term* t, bool previsit) {
        // Marks on the way down and does nothing on the way back. The answer is the same in both
        // cases, so the visitor is told to go on into the arguments, and subterms of a root
        // survive with it.
        if (previsit) {
            set_seen(t);
        }
        return VISIT_CHILDREN;
    }

private:
    std::vector<bool>* seen_;
    SymbolSet& symbols_;
    TypeSet& types_;
};

} // namespace

// Marks everything reachable from the three root lists and the built-ins, then sweeps. All marking
// must be finished before the first table is filtered, as the sweeps test against the retained
// sets. Any other term, symbol or type that the caller still holds must be among the roots.
void TermManager::gc(const std::vector<const Term*>& terms,
                     const std::vector<const Symbol*>& symbols,
                     const std::vector<const DataType*>& types) {
    std::vector<bool> seen;
    SymbolSet kept_symbols;
    TypeSet kept_types;
    GcVisitCallback callback(&seen, kept_symbols, kept_types);
    TermVisitor<GcVisitCallback> visitor(&callback, true);

    // The manager holds these as members and goes on using them, so they survive even when no root
    // mentions them.
    for (const DataType* t : {bool_type_, real_type_, int_type_, array_type_, bv_type_,
                              fprounding_type_, fp_type_, universe_->get_application_type()}) {
        kept_types.insert(t);
    }
    for (const Symbol* s :
         {true_symbol_, false_symbol_, and_symbol_, or_symbol_, not_symbol_, iff_symbol_,
          rat_eq_symbol_, rat_leq_symbol_, rat_plus_symbol_, rat_times_symbol_, int_eq_symbol_,
          int_leq_symbol_, int_plus_symbol_, int_times_symbol_, floor_symbol_, fprounding_even_,
          fprounding_zero_, fprounding_plus_inf_, fprounding_minus_inf_}) {
        gc_keep_sym(s, kept_symbols, kept_types);
    }
    // Marked directly, without the visitor, which also retains their symbol and its type.
    callback.set_seen(true_term_);
    callback.set_seen(false_term_);
    for (const Term* t : terms) {
        visitor.visit(t, false);
    }
    for (const Symbol* s : symbols) {
        gc_keep_sym(s, kept_symbols, kept_types);
    }
    for (const DataType* t : types) {
        gc_insert_tps(t, kept_types);
    }

    // Types are the values of one table and the keys of its inverse, so each pair needs both
    // filters to stay in step.
    gc_clear_tbl_val(width_types_, kept_types);
    gc_clear_tbl_key(type_widths_, kept_types);
    gc_clear_tbl_val(format_types_, kept_types);
    gc_clear_tbl_key(type_formats_, kept_types);
    gc_clear_tbl_val(simple_types_, kept_types);
    gc_clear_tbl_key(tags_, kept_symbols);
    gc_clear_set(equality_symbols_, kept_symbols);
    gc_clear_tbl_val(equality_symbol_of_type_, kept_symbols);
    gc_clear_set(ite_symbols_, kept_symbols);
    gc_clear_tbl_val(ite_symbol_of_type_, kept_symbols);
    // Its keys point into the numeral values, which are filtered next.
    numeral_cache_.clear();
    // After the clearing above, make_number refills the cache as numerals are asked for again,
    // starting from the symbols that survive here.
    gc_clear_tbl_key(numeral_values_, kept_symbols);
    gc_clear_tbl_val(congruence_symbols_, kept_symbols);
    gc_clear_tbl_key(congruence_moduli_, kept_symbols);
    gc_clear_pair(bv_concat_, kept_symbols);
    gc_clear_pair(bv_extract_, kept_symbols);
    // A new width-indexed operator has to be added to this list. Left out, its cache would keep
    // pointers to symbols that the signature has dropped.
    for (WidthCache* cache :
         {&bv_not_,  &bv_and_,  &bv_or_,   &bv_xor_,  &bv_ult_,  &bv_slt_, &bv_ule_,
          &bv_sle_,  &bv_comp_, &bv_neg_,  &bv_add_,  &bv_sub_,  &bv_mul_, &bv_udiv_,
          &bv_sdiv_, &bv_urem_, &bv_srem_, &bv_lshl_, &bv_lshr_, &bv_ashr_}) {
        gc_clear_pair(*cache, kept_symbols);
    }
    for (BVIndex1Cache* cache :
         {&bv_rotate_left_, &bv_rotate_right_, &bv_zero_extend_, &bv_sign_extend_}) {
        gc_clear_pair(*cache, kept_symbols);
    }
    // These caches have just the one direction, with the symbol as value, so gc_clear_pair doesn't
    // apply.
    for (ArrayCache* cache : {&array_read_, &array_write_, &array_const_}) {
        gc_clear_tbl_val(*cache, kept_symbols);
    }
    for (FormatCache* cache : {&fp_equal_, &fp_lt_, &fp_le_, &fp_neg_, &fp_add_, &fp_sub_, &fp_mul_,
                               &fp_div_, &fp_isnan_, &fp_isinf_, &fp_iszero_, &fp_issubnormal_}) {
        gc_clear_pair(*cache, kept_symbols);
    }
    for (FormatCastCache* cache :
         {&fp_cast_, &fp_to_bv_, &fp_from_ubv_, &fp_from_sbv_, &fp_as_ieeebv_, &fp_from_ieeebv_}) {
        gc_clear_pair(*cache, kept_symbols);
    }
    for (WidthCache* cache : {&int_to_bv_, &int_from_sbv_, &int_from_ubv_}) {
        gc_clear_pair(*cache, kept_symbols);
    }

    // Terms before the symbols they apply, symbols before their types.
    bank_->remove_unseen(seen);
    // Both sets are closed at this point: each retained term has its symbol in kept_symbols, and
    // each retained symbol has its type in kept_types.
    signature_->gc(kept_symbols);
    universe_->gc(kept_types);
}

} // namespace zent
