// Copying terms, symbols and types from another term manager.
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"

namespace zent {

// The caches of one copying operation and its visitor callback. Symbols and
// types that several inputs share are copied once.
class TermManager::TermCopyCallback {
public:
    // Seeding pairs the source's built-in types with the target's own. copy_type looks in
    // type_copies_ first, so these types never reach its branches that rebuild by name or by
    // components. The substitution is kept by reference, so the caller's map must outlive the
    // callback.
    TermCopyCallback(TermManager* target, const TermManager* source, const TermMap& subst)
        : target_(target), target_universe_(target->universe_.get()), source_(source),
          source_universe_(source->universe_.get()), subst_(subst) {
        type_copies_[source->bool_type_] = target->bool_type_;
        type_copies_[source->real_type_] = target->real_type_;
        type_copies_[source->int_type_] = target->int_type_;
        type_copies_[source->fprounding_type_] = target->fprounding_type_;
        // Should copy_type meet the application type as a component of a larger type, this entry
        // answers at once with the target's own object.
        type_copies_[source_universe_->get_application_type()] =
            target_universe_->get_application_type();
    }

    // Works in two calls per term: the first decides whether to descend, the second builds the
    // copy from the children's copies. Take f(x, g(x)) with g(x) mapped to c: f asks for its
    // children, x is copied to x', g(x) is recorded as c without descending, and the second call
    // for f makes f(x', c) in the target.
    VisitAnswer visit(const Term* u, bool previsit) {
        auto replaced = subst_.find(u);
        if (previsit) {
            // The replacement is taken as it stands, neither copied nor searched for further
            // substitutions. It becomes an argument of the target's make_term, so it must already
            // be a term of the target, while the keys of the map are terms of the source.
            if (replaced != subst_.end()) {
                term_copies_[u] = replaced->second;
                return SKIP_CHILDREN;
            }
            return VISIT_CHILDREN;
        }
        // A replaced term already has its entry. Building it here would overwrite the replacement,
        // and would look up children that were skipped and may have no copies.
        if (replaced != subst_.end()) {
            return VISIT_CHILDREN;
        }
        const Symbol* s = copy_symbol(u->get_symbol());
        // The argument buffer is one member reused for each term. That works because the children
        // are finished before this point, so nothing else fills it between the clear and
        // make_term.
        args_.clear();
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            // Relies on the children-first order: the lookup result is dereferenced without a
            // test, so each child must have its entry by now.
            args_.push_back(term_copies_.find(u->get_child(i))->second);
        }
        // This is the full term-making step, so the target's type check and simplifier apply when
        // they are switched on. The copy can therefore have a different shape from the source
        // term.
        term_copies_[u] = target_->make_term(s, args_);
        return VISIT_CHILDREN;
    }

    // Valid just for terms that the visitor has already handled; there is no test for a missing
    // entry.
    const Term* term_copy(const Term* t) const { return term_copies_.find(t)->second; }

    // Tries the cheapest source first: the cache, then a symbol of the same name in the target,
    // then the maker of an indexed family, and last a numeral or a plain declaration.
    const Symbol* copy_symbol(const Symbol* s) {
        auto found = symbol_copies_.find(s);
        if (found != symbol_copies_.end()) {
            return found->second;
        }
        // Reusing the symbol that the target already has under this name lets separate copying
        // operations into one target meet at the same symbol.
        const Symbol* copy = target_->signature_->get_symbol(s->get_name());
        if (!copy) {
            copy = copy_indexed_symbol(s);
        }
        // Null arises both for a tag without a family and for a recogniser that declines the
        // symbol; either way the symbol is then handled by its value or by its name and type.
        if (!copy) {
            copy = copy_plain_symbol(s);
        }
        symbol_copies_[s] = copy;
        return copy;
    }

    // Rebuilds a type from the bottom up in the target's universe. The recursion goes through this
    // same method, so component types are cached too and a type nested in several others is made
    // once.
    const DataType* copy_type(const DataType* d) {
        auto found = type_copies_.find(d);
        if (found != type_copies_.end()) {
            return found->second;
        }
        const DataType* copy;
        unsigned long w;
        unsigned long e;
        unsigned long m;
        const DataType* index;
        const DataType* element;
        // The width, array and format tests come before the is_simple test, so a type that passed
        // both kinds would still be rebuilt from its parameters and not from its name. For
        // example, a bit-vector type of width 32 sets w to 32 and becomes the target's
        // get_bv_type(32).
        if (source_->is_bv_type(d, &w)) {
            copy = target_->get_bv_type(w);
        } else if (source_->is_array_type(d, &index, &element)) {
            const DataType* element_copy = copy_type(element);
            const DataType* index_copy = copy_type(index);
            copy = target_->get_array_type(index_copy, element_copy);
        } else if (source_->is_fp_type(d, &e, &m)) {
            copy = target_->get_fp_type(e, m);
        } else if (d->is_simple()) {
            copy = target_->get_simple_type(d->get_name(), false);
        } else {
            // What remains is a compound type. Its components are copied in their original order,
            // because position carries meaning: the type check reads the type of argument i from
            // component i + 1.
            std::vector<const DataType*> components;
            for (std::uint64_t i = 0; i < d->get_num_components(); ++i) {
                components.push_back(copy_type(d->get_component(i)));
            }
            copy = target_universe_->make_type(components);
        }
        // Stored after the recursive calls, which insert entries of their own into this map; the
        // iterator from the lookup above is not used again.
        type_copies_[d] = copy;
        return copy;
    }

private:
    // The target's maker of the symbol's family, with the indices that the
    // source's recogniser reports; null when the tag names no family.
    const Symbol* copy_indexed_symbol(const Symbol* s) {
        const TermManager& src = *source_;
        TermManager& dst = *target_;
        // These locals stay unset until a recogniser succeeds, so they may be read just on the
        // branch where it returned true.
        unsigned long a;
        unsigned long b;
        unsigned long c;
        unsigned long d;
        const DataType* t1;
        const DataType* t2;
        QNumber n;
        // The tag picks the recogniser to ask. A case whose recogniser says no returns null
        // directly and does not go on to the tables below.
        switch (src.get_tag(s)) {
        case SymbolTag::EQ:
            if (src.is_equality(s, &t1)) {
                return dst.make_equality_symbol(copy_type(t1));
            }
            return nullptr;
        case SymbolTag::ITE:
            if (src.is_term_ite(s, &t1)) {
                return dst.make_term_ite_symbol(copy_type(t1));
            }
            return nullptr;
        case SymbolTag::INT_MOD_CONGR:
            if (src.is_int_modular_congruence(s, &n)) {
                return dst.make_int_modular_congruence_symbol(n);
            }
            return nullptr;
        case SymbolTag::BV_CONCAT:
            // The condition is evaluated before the chosen operand, so the indices are filled in
            // by the time the maker reads them. They are handed over in the order in which the
            // recogniser reports them.
            return src.is_bv_concat(s, &a, &b) ? dst.make_bv_concat_symbol(a, b) : nullptr;
        case SymbolTag::BV_EXTRACT:
            return src.is_bv_extract(s, &a, &b, &c) ? dst.make_bv_extract_symbol(a, b, c) : nullptr;
        case SymbolTag::BV_ROL:
            return src.is_bv_rotate_left(s, &a, &b) ? dst.make_bv_rotate_left_symbol(a, b)
                                                    : nullptr;
        case SymbolTag::BV_ROR:
            return src.is_bv_rotate_right(s, &a, &b) ? dst.make_bv_rotate_right_symbol(a, b)
                                                     : nullptr;
        case SymbolTag::BV_ZEXT:
            return src.is_bv_zero_extend(s, &a, &b) ? dst.make_bv_zero_extend_symbol(a, b)
                                                    : nullptr;
        case SymbolTag::BV_SEXT:
            return src.is_bv_sign_extend(s, &a, &b) ? dst.make_bv_sign_extend_symbol(a, b)
                                                    : nullptr;
        case SymbolTag::ARRAY_READ:
            if (src.is_array_read(s, &t1, &t2)) {
                // Copying the second type in its own statement fixes the order in which the target
                // makes the two types. As two calls within one argument list, their order would be
                // unspecified.
                const DataType* element = copy_type(t2);
                return dst.make_array_read_symbol(copy_type(t1), element);
            }
            return nullptr;
        case SymbolTag::ARRAY_WRITE:
            if (src.is_array_write(s, &t1, &t2)) {
                const DataType* element = copy_type(t2);
                return dst.make_array_write_symbol(copy_type(t1), element);
            }
            return nullptr;
        case SymbolTag::ARRAY_CONST:
            if (src.is_array_const(s, &t1, &t2)) {
                const DataType* element = copy_type(t2);
                return dst.make_array_const_symbol(copy_type(t1), element);
            }
            return nullptr;
        case SymbolTag::FP_CAST:
            return src.is_fp_cast(s, &a, &b, &c, &d) ? dst.make_fp_cast_symbol(a, b, c, d)
                                                     : nullptr;
        case SymbolTag::FP_FROM_SBV:
            return src.is_fp_from_sbv(s, &a, &b, &c) ? dst.make_fp_from_sbv_symbol(a, b, c)
                                                     : nullptr;
        case SymbolTag::FP_FROM_UBV:
            return src.is_fp_from_ubv(s, &a, &b, &c) ? dst.make_fp_from_ubv_symbol(a, b, c)
                                                     : nullptr;
        case SymbolTag::FP_TO_BV:
            return src.is_fp_to_bv(s, &a, &b, &c) ? dst.make_fp_to_bv_symbol(a, b, c) : nullptr;
        default:
            break;
        }
        // Symbols without a tag also come here, since get_tag reports them as UNKNOWN; they match
        // no row unless a table lists that tag.
        return copy_width_or_format_symbol(s);
    }

    // The families indexed by one width or by one format.
    const Symbol* copy_width_or_format_symbol(const Symbol* s) {
        using WidthRecogniser = bool (TermManager::*)(const Symbol*, unsigned long*) const;
        using WidthMaker = const Symbol* (TermManager::*)(unsigned long);
        using FormatRecogniser =
            bool (TermManager::*)(const Symbol*, unsigned long*, unsigned long*) const;
        using FormatMaker = const Symbol* (TermManager::*)(unsigned long, unsigned long);
        // One row ties a tag to a const recogniser, run on the source, and a maker, run on the
        // target. The two must belong to the same family, because the width read by one is passed
        // straight to the other.
        struct WidthFamily {
            SymbolTag::tag tag;
            WidthRecogniser recognise;
            WidthMaker make;
        };
        // The same pairing for families with two indices, which the recogniser writes and the
        // maker takes in the same order.
        struct FormatFamily {
            SymbolTag::tag tag;
            FormatRecogniser recognise;
            FormatMaker make;
        };
        // A new family with a single width needs just a row here. Families with more indices, or
        // indexed by types, need a case in the switch of copy_indexed_symbol.
        static const WidthFamily width_families[] = {
            {SymbolTag::BV_NOT, &TermManager::is_bv_not, &TermManager::make_bv_not_symbol},
            {SymbolTag::BV_AND, &TermManager::is_bv_and, &TermManager::make_bv_and_symbol},
            {SymbolTag::BV_OR, &TermManager::is_bv_or, &TermManager::make_bv_or_symbol},
            {SymbolTag::BV_XOR, &TermManager::is_bv_xor, &TermManager::make_bv_xor_symbol},
            {SymbolTag::BV_ULT, &TermManager::is_bv_ult, &TermManager::make_bv_ult_symbol},
            {SymbolTag::BV_SLT, &TermManager::is_bv_slt, &TermManager::make_bv_slt_symbol},
            {SymbolTag::BV_ULE, &TermManager::is_bv_ule, &TermManager::make_bv_ule_symbol},
            {SymbolTag::BV_SLE, &TermManager::is_bv_sle, &TermManager::make_bv_sle_symbol},
            {SymbolTag::BV_COMP, &TermManager::is_bv_comp, &TermManager::make_bv_comp_symbol},
            {SymbolTag::BV_NEG, &TermManager::is_bv_neg, &TermManager::make_bv_neg_symbol},
            {SymbolTag::BV_ADD, &TermManager::is_bv_add, &TermManager::make_bv_add_symbol},
            {SymbolTag::BV_SUB, &TermManager::is_bv_sub, &TermManager::make_bv_sub_symbol},
            {SymbolTag::BV_MUL, &TermManager::is_bv_mul, &TermManager::make_bv_mul_symbol},
            {SymbolTag::BV_UDIV, &TermManager::is_bv_udiv, &TermManager::make_bv_udiv_symbol},
            {SymbolTag::BV_SDIV, &TermManager::is_bv_sdiv, &TermManager::make_bv_sdiv_symbol},
            {SymbolTag::BV_UREM, &TermManager::is_bv_urem, &TermManager::make_bv_urem_symbol},
            {SymbolTag::BV_SREM, &TermManager::is_bv_srem, &TermManager::make_bv_srem_symbol},
            {SymbolTag::BV_LSHL, &TermManager::is_bv_lshl, &TermManager::make_bv_lshl_symbol},
            {SymbolTag::BV_LSHR, &TermManager::is_bv_lshr, &TermManager::make_bv_lshr_symbol},
            {SymbolTag::BV_ASHR, &TermManager::is_bv_ashr, &TermManager::make_bv_ashr_symbol},
            {SymbolTag::INT_FROM_UBV, &TermManager::is_int_from_ubv,
             &TermManager::make_int_from_ubv_symbol},
            {SymbolTag::INT_FROM_SBV, &TermManager::is_int_from_sbv,
             &TermManager::make_int_from_sbv_symbol},
            {SymbolTag::INT_TO_BV, &TermManager::is_int_to_bv, &TermManager::make_int_to_bv_symbol},
        };
        static const FormatFamily format_families[] = {
            {SymbolTag::FP_EQ, &TermManager::is_fp_equal, &TermManager::make_fp_equal_symbol},
            {SymbolTag::FP_LT, &TermManager::is_fp_lt, &TermManager::make_fp_lt_symbol},
            {SymbolTag::FP_LE, &TermManager::is_fp_le, &TermManager::make_fp_le_symbol},
            {SymbolTag::FP_NEG, &TermManager::is_fp_neg, &TermManager::make_fp_neg_symbol},
            {SymbolTag::FP_ADD, &TermManager::is_fp_add, &TermManager::make_fp_add_symbol},
            {SymbolTag::FP_SUB, &TermManager::is_fp_sub, &TermManager::make_fp_sub_symbol},
            {SymbolTag::FP_MUL, &TermManager::is_fp_mul, &TermManager::make_fp_mul_symbol},
            {SymbolTag::FP_DIV, &TermManager::is_fp_div, &TermManager::make_fp_div_symbol},
            {SymbolTag::FP_AS_IEEEBV, &TermManager::is_fp_as_ieeebv,
             &TermManager::make_fp_as_ieeebv_symbol},
            {SymbolTag::FP_ISNAN, &TermManager::is_fp_isnan, &TermManager::make_fp_isnan_symbol},
            {SymbolTag::FP_ISINF, &TermManager::is_fp_isinf, &TermManager::make_fp_isinf_symbol},
            {SymbolTag::FP_ISZERO, &TermManager::is_fp_iszero, &TermManager::make_fp_iszero_symbol},
            {SymbolTag::FP_ISSUBNORMAL, &TermManager::is_fp_issubnormal,
             &TermManager::make_fp_issubnormal_symbol},
            {SymbolTag::FP_FROM_IEEEBV, &TermManager::is_fp_from_ieeebv,
             &TermManager::make_fp_from_ieeebv_symbol},
        };
        SymbolTag::tag tag = source_->get_tag(s);
        for (const WidthFamily& family : width_families) {
            unsigned long w;
            // The tag is compared first, so recognisers of other families are not called. For a
            // BV_ADD symbol of width 8, is_bv_add sets w to 8 and the target's
            // make_bv_add_symbol(8) gives the result.
            if (family.tag == tag && (source_->*family.recognise)(s, &w)) {
                return (target_->*family.make)(w);
            }
        }
        for (const FormatFamily& family : format_families) {
            unsigned long e;
            unsigned long m;
            if (family.tag == tag && (source_->*family.recognise)(s, &e, &m)) {
                return (target_->*family.make)(e, m);
            }
        }
        // Null sends copy_symbol on to copy_plain_symbol.
        return nullptr;
    }

    // A numeral is made as a numeral of the target; anything else is
    // declared under its name with the copy of its type.
    const Symbol* copy_plain_symbol(const Symbol* s) {
        QNumber value;
        if (source_->is_number(s, &value)) {
            // The value alone does not identify a numeral: 5 as a bit-vector of width 8 and 5 as a
            // number are made by different calls, so the output type of the source symbol decides.
            const DataType* type = s->get_output_type();
            unsigned long w;
            unsigned long e;
            unsigned long m;
            if (source_->is_bv_type(type, &w)) {
                // The makers return a term; a numeral has no arguments, so its symbol is all that
                // the caller needs.
                return target_->make_bv_number(value, w)->get_symbol();
            }
            if (source_->is_fp_type(type, &e, &m)) {
                return target_->make_fp_bits_number(value, e, m)->get_symbol();
            }
            return target_->make_number(value)->get_symbol();
        }
        // make_symbol refuses an empty name and a name that starts with a backquote. A backquoted
        // symbol that the target lacks and that no family recognises therefore ends the copy with
        // an exception.
        return target_->make_symbol(s->get_name(), copy_type(s->get_type()));
    }

    TermManager* target_;
    TypeUniverse* target_universe_;
    const TermManager* source_;
    const TypeUniverse* source_universe_;
    const TermMap& subst_;
    // Maps source terms to target terms, including the replacements taken from the substitution.
    TermMap term_copies_;
    hsh::HashMap<const DataType*, const DataType*> type_copies_;
    // Keyed by the source's symbol object, so repeated uses of a symbol skip the name lookup and
    // the family search.
    hsh::HashMap<const Symbol*, const Symbol*> symbol_copies_;
    std::vector<const Term*> args_;
};

const Term* TermManager::copy_term(const TermManager* source, const Term* t) {
    TermMap empty;
    return copy_term_with_subst(source, t, empty);
}

// If t itself is a key of the substitution, the result is its replacement and nothing below t is
// copied.
const Term* TermManager::copy_term_with_subst(const TermManager* source, const Term* t,
                                              const TermMap& subst) {
    TermCopyCallback callback(this, source, subst);
    TermVisitor<TermCopyCallback> visitor(&callback, true);
    visitor.visit(t, false);
    return callback.term_copy(t);
}

// Appends one result per input, in input order, without clearing out first; a term listed twice
// gives two equal entries. One callback serves the whole list, so copies made for an earlier term
// remain available to later ones.
void TermManager::copy_terms(const TermManager* source, const std::vector<const Term*>& terms,
                             std::vector<const Term*>& out, bool share_marks) {
    // Needs a name and a place before the callback: the callback holds a reference to it, and a
    // temporary passed to the constructor would be gone before the first visit.
    TermMap empty;
    TermCopyCallback callback(this, source, empty);
    TermVisitor<TermCopyCallback> visitor(&callback, true, share_marks ? &visit_marks_ : nullptr);
    for (const Term* t : terms) {
        visitor.visit(t, true);
        out.push_back(callback.term_copy(t));
    }
}

// Needs no visitor, because symbols are copied directly; types are copied along the way as the
// makers and declarations require them. Results are appended in input order.
void TermManager::copy_symbols(const TermManager* source, const std::vector<const Symbol*>& symbols,
                               std::vector<const Symbol*>& out) {
    TermMap empty;
    TermCopyCallback callback(this, source, empty);
    for (const Symbol* s : symbols) {
        out.push_back(callback.copy_symbol(s));
    }
}

// Appends in input order. Types that share components also share the copies of those components
// through the callback's cache.
void TermManager::copy_types(const TermManager* source, const std::vector<const DataType*>& types,
                             std::vector<const DataType*>& out) {
    TermMap empty;
    TermCopyCallback callback(this, source, empty);
    for (const DataType* d : types) {
        out.push_back(callback.copy_type(d));
    }
}

} // namespace zent
