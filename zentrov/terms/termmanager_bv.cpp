// Bit-vector symbols, terms and numerals, and the integer conversions.
#include "zentrov/terms/termmanager.h"

namespace zent {

namespace {

// The width of t's bit-vector type; anything else is refused with `wording`
// ("bit-vector" or "bit vector": the builders differ in it).
unsigned long bv_width_of(const TermManager& tm, const Term* t, const char* wording) {
    unsigned long w = 0;
    // The test also delivers the width, so w keeps its initial 0 only on the path that throws.
    if (!tm.is_bv_type(t->get_symbol()->get_output_type(), &w)) {
        throw TermManager::error("type error. term " + t->to_shallow_str() + " is not a " +
                                 wording);
    }
    return w;
}

// (operand, ..., operand) -> result, the result defaulting to the operand.
const DataType* operator_type(TypeUniverse& universe, std::vector<const DataType*>& list,
                              const DataType* operand, unsigned long arity,
                              const DataType* result) {
    // The list is the caller's scratch storage and is overwritten here. Two slots are reserved
    // beyond the operands, one for the leading application marker and one for the result. For
    // arity 2, a width 8 operand and a Bool result, the list becomes (application, bv8, bv8,
    // Bool).
    list.clear();
    list.reserve(arity + 2);
    list.push_back(universe.get_application_type());
    list.insert(list.end(), arity, operand);
    list.push_back(result ? result : operand);
    return universe.make_type(list);
}

// The two spellings that bv_width_of puts in its message. Binary builders and the conversions to
// Int use SPACED; the other one-argument builders that look up a width use HYPHENATED.
const char* const HYPHENATED = "bit-vector";
const char* const SPACED = "bit vector";

} // namespace

// Last step of the builders that apply an operator. The symbol was already made while the call's
// arguments were evaluated, so nothing done by a symbol maker can disturb args_ once it is filled
// here. op_name_ is set before make_term so that it names the current operation while the term is
// being built.
const Term* TermManager::make_application(const char* op_name, const Symbol* s,
                                          std::initializer_list<const Term*> args) {
    args_.clear();
    args_.insert(args_.end(), args.begin(), args.end());
    op_name_ = op_name;
    return make_term(s, args_);
}

// Finds or creates the constant that stands for a numeral. The name is the identity: a second
// request with the same name reuses the symbol, provided its type agrees.
const Term* TermManager::make_typed_numeral(const std::string& name, const DataType* type,
                                            const QNumber& value) {
    // The lookup comes before any add_symbol, so a name already in the signature is never added
    // twice from here.
    const Symbol* s = signature_->get_symbol(name.c_str());
    if (!s) {
        s = signature_->add_symbol(name.c_str(), type);
    } else if (s->get_type() != type) {
        // Types are compared by pointer, so the existing symbol must carry the very same DataType
        // object. Throwing here leaves numeral_values_ unchanged.
        throw error("a symbol for " + name +
                    " already exists, but it has the wrong type: " + s->get_type()->to_str());
    }
    // A user constant declared under the numeral's name becomes the numeral:
    // without its value it would stay a free constant.
    if (numeral_values_.find(s) == numeral_values_.end()) {
        // Only the first value is recorded; a later request under the same name leaves it as it
        // is. The name must therefore determine the value.
        numeral_values_[s] = value;
    }
    // A numeral is a constant, so the term is made without an argument array.
    return bank_->make_term(s, nullptr);
}

// ---- Symbol makers ----------------------------------------------------------

const Symbol* TermManager::make_bv_symbol(const char* name, SymbolTag::tag tag, unsigned long width,
                                          unsigned long arity,
                                          hsh::HashMap<const Symbol*, unsigned long>& reverse,
                                          hsh::HashMap<unsigned long, const Symbol*>& forward,
                                          const DataType* result) {
    // The cache is keyed by width alone, so each operator needs its own pair of maps. With a
    // shared pair, asking for bvor at width 8 after bvand at width 8 would return the bvand
    // symbol.
    auto found = forward.find(width);
    if (found != forward.end()) {
        return found->second;
    }
    // get_bv_type fills the scratch type list, so it comes first.
    const DataType* operand = get_bv_type(width);
    const DataType* type = operator_type(*universe_, type_list_, operand, arity, result);
    // The width is part of the name because each width is a separate symbol with its own type, for
    // example bvadd_8 and bvadd_16.
    reset_text();
    text_ << name << "_" << width;
    std::string text = text_.str();
    const Symbol* s = add_interpreted_symbol(text.c_str(), type, tag);
    // Both maps are filled together. forward makes the next request return this symbol, and
    // reverse is what the recognisers consult; a symbol entered only in forward would be built
    // correctly but never recognised.
    reverse[s] = width;
    forward[width] = s;
    return s;
}

// Variant for operators with a numeric parameter besides the width. The parameter belongs to the
// symbol and is not an argument of the term, so it is in the key and the name, while the type is
// built from the width, the arity and the result.
const Symbol* TermManager::make_bv_symbol(const char* name, SymbolTag::tag tag, unsigned long index,
                                          unsigned long width, unsigned long arity,
                                          hsh::HashMap<const Symbol*, BVIndex1>& reverse,
                                          hsh::HashMap<BVIndex1, const Symbol*, Hasher>& forward,
                                          const DataType* result) {
    // Both numbers are needed in the key: rotating 8 bits by 1 and by 3 has the same type but must
    // give two symbols.
    BVIndex1 key{index, width};
    auto found = forward.find(key);
    if (found != forward.end()) {
        return found->second;
    }
    // As in the overload above, the operand type is fetched before operator_type fills type_list_,
    // since both use that list.
    const DataType* operand = get_bv_type(width);
    const DataType* type = operator_type(*universe_, type_list_, operand, arity, result);
    reset_text();
    // The underscore between the numbers keeps the names distinct: index 1 with width 12 gives
    // _1_12, and index 11 with width 2 gives _11_2.
    text_ << name << "_" << index << "_" << width;
    std::string text = text_.str();
    const Symbol* s = add_interpreted_symbol(text.c_str(), type, tag);
    reverse[s] = key;
    forward[key] = s;
    return s;
}

// The null result type makes operator_type repeat the operand type, so the symbol maps a vector to
// one of the same width. The other makers that pass nullptr rely on the same default.
const Symbol* TermManager::make_bv_not_symbol(unsigned long w) {
    return make_bv_symbol("bvnot", SymbolTag::BV_NOT, w, 1, bv_not_.reverse, bv_not_.forward,
                          nullptr);
}

// Arity 2 gives both operands the same width w, so one width is enough to identify the symbol.
const Symbol* TermManager::make_bv_and_symbol(unsigned long w) {
    return make_bv_symbol("bvand", SymbolTag::BV_AND, w, 2, bv_and_.reverse, bv_and_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_or_symbol(unsigned long w) {
    return make_bv_symbol("bvor", SymbolTag::BV_OR, w, 2, bv_or_.reverse, bv_or_.forward, nullptr);
}

const Symbol* TermManager::make_bv_xor_symbol(unsigned long w) {
    return make_bv_symbol("bvxor", SymbolTag::BV_XOR, w, 2, bv_xor_.reverse, bv_xor_.forward,
                          nullptr);
}

// The comparison makers pass bool_type_, so the result is a formula-level Bool, unlike bvcomp,
// whose result is a bit vector of width 1.
const Symbol* TermManager::make_bv_ult_symbol(unsigned long w) {
    return make_bv_symbol("bvult", SymbolTag::BV_ULT, w, 2, bv_ult_.reverse, bv_ult_.forward,
                          bool_type_);
}

// Signed and unsigned comparisons have identical types at a given width. Only the name, the tag
// and the pair of maps tell them apart, so these three must be changed together.
const Symbol* TermManager::make_bv_slt_symbol(unsigned long w) {
    return make_bv_symbol("bvslt", SymbolTag::BV_SLT, w, 2, bv_slt_.reverse, bv_slt_.forward,
                          bool_type_);
}

const Symbol* TermManager::make_bv_ule_symbol(unsigned long w) {
    return make_bv_symbol("bvule", SymbolTag::BV_ULE, w, 2, bv_ule_.reverse, bv_ule_.forward,
                          bool_type_);
}

const Symbol* TermManager::make_bv_sle_symbol(unsigned long w) {
    return make_bv_symbol("bvsle", SymbolTag::BV_SLE, w, 2, bv_sle_.reverse, bv_sle_.forward,
                          bool_type_);
}

const Symbol* TermManager::make_bv_comp_symbol(unsigned long w) {
    // make_bv_symbol would find a cached symbol by itself, but its arguments are evaluated first.
    // Looking here avoids asking for the width 1 type on every hit.
    auto found = bv_comp_.forward.find(w);
    if (found != bv_comp_.forward.end()) {
        return found->second;
    }
    // get_bv_type(1) is evaluated before make_bv_symbol starts, so its use of the scratch type
    // list is over before the operator type is put together there.
    return make_bv_symbol("bvcomp", SymbolTag::BV_COMP, w, 2, bv_comp_.reverse, bv_comp_.forward,
                          get_bv_type(1));
}

// Negation takes one operand, hence arity 1; subtraction has its own two-operand symbol.
const Symbol* TermManager::make_bv_neg_symbol(unsigned long w) {
    return make_bv_symbol("bvneg", SymbolTag::BV_NEG, w, 1, bv_neg_.reverse, bv_neg_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_add_symbol(unsigned long w) {
    return make_bv_symbol("bvadd", SymbolTag::BV_ADD, w, 2, bv_add_.reverse, bv_add_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_sub_symbol(unsigned long w) {
    return make_bv_symbol("bvsub", SymbolTag::BV_SUB, w, 2, bv_sub_.reverse, bv_sub_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_mul_symbol(unsigned long w) {
    return make_bv_symbol("bvmul", SymbolTag::BV_MUL, w, 2, bv_mul_.reverse, bv_mul_.forward,
                          nullptr);
}

// Only a symbol is made here. Nothing in this maker or in the matching builder looks at the
// divisor, so a zero divisor gets no special treatment when the term is built.
const Symbol* TermManager::make_bv_udiv_symbol(unsigned long w) {
    return make_bv_symbol("bvudiv", SymbolTag::BV_UDIV, w, 2, bv_udiv_.reverse, bv_udiv_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_sdiv_symbol(unsigned long w) {
    return make_bv_symbol("bvsdiv", SymbolTag::BV_SDIV, w, 2, bv_sdiv_.reverse, bv_sdiv_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_urem_symbol(unsigned long w) {
    return make_bv_symbol("bvurem", SymbolTag::BV_UREM, w, 2, bv_urem_.reverse, bv_urem_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_srem_symbol(unsigned long w) {
    return make_bv_symbol("bvsrem", SymbolTag::BV_SREM, w, 2, bv_srem_.reverse, bv_srem_.forward,
                          nullptr);
}

// The shift amount is an ordinary second operand of the same width w as the shifted value. That is
// why shifts go through the width-only cache, whereas rotations carry a fixed count in the symbol.
const Symbol* TermManager::make_bv_lshl_symbol(unsigned long w) {
    return make_bv_symbol("bvlshl", SymbolTag::BV_LSHL, w, 2, bv_lshl_.reverse, bv_lshl_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_lshr_symbol(unsigned long w) {
    return make_bv_symbol("bvlshr", SymbolTag::BV_LSHR, w, 2, bv_lshr_.reverse, bv_lshr_.forward,
                          nullptr);
}

const Symbol* TermManager::make_bv_ashr_symbol(unsigned long w) {
    return make_bv_symbol("bvashr", SymbolTag::BV_ASHR, w, 2, bv_ashr_.reverse, bv_ashr_.forward,
                          nullptr);
}

// w is the width of the operand; the result is Int whatever the width. The signed and unsigned
// readings need separate symbols because the type (bv) -> Int is the same for both.
const Symbol* TermManager::make_int_from_sbv_symbol(unsigned long w) {
    return make_bv_symbol("sbv2int", SymbolTag::INT_FROM_SBV, w, 1, int_from_sbv_.reverse,
                          int_from_sbv_.forward, int_type_);
}

const Symbol* TermManager::make_int_from_ubv_symbol(unsigned long w) {
    return make_bv_symbol("ubv2int", SymbolTag::INT_FROM_UBV, w, 1, int_from_ubv_.reverse,
                          int_from_ubv_.forward, int_type_);
}

// Written out in full because make_bv_symbol always builds bit-vector operands from the width.
// Here the operand is Int and w describes the result.
const Symbol* TermManager::make_int_to_bv_symbol(unsigned long w) {
    auto found = int_to_bv_.forward.find(w);
    if (found != int_to_bv_.forward.end()) {
        return found->second;
    }
    // get_bv_type(w) runs while the arguments are evaluated, so the result type is already
    // complete when make_function_type_of begins.
    const DataType* type = make_function_type_of({int_type_}, get_bv_type(w));
    reset_text();
    text_ << "int2bv_" << w;
    std::string text = text_.str();
    const Symbol* s = add_interpreted_symbol(text.c_str(), type, SymbolTag::INT_TO_BV);
    // The width stored for the recogniser is that of the result, since the operand has none.
    int_to_bv_.reverse[s] = w;
    int_to_bv_.forward[w] = s;
    return s;
}

// The count n is used exactly as given and is not reduced by the width: for w = 8, counts 1 and 9
// give two symbols, bvrol_1_8 and bvrol_9_8.
const Symbol* TermManager::make_bv_rotate_left_symbol(unsigned long n, unsigned long w) {
    return make_bv_symbol("bvrol", SymbolTag::BV_ROL, n, w, 1, bv_rotate_left_.reverse,
                          bv_rotate_left_.forward, nullptr);
}

const Symbol* TermManager::make_bv_rotate_right_symbol(unsigned long n, unsigned long w) {
    return make_bv_symbol("bvror", SymbolTag::BV_ROR, n, w, 1, bv_rotate_right_.reverse,
                          bv_rotate_right_.forward, nullptr);
}

// n is the number of bits added and w the operand width, so the result has n + w bits. Extending
// 24 bits by 8 gives bvzext_8_24 with a 32-bit result; extending 8 bits by 24 also gives 32 bits
// but is the different symbol bvzext_24_8.
const Symbol* TermManager::make_bv_zero_extend_symbol(unsigned long n, unsigned long w) {
    // A hit returns before get_bv_type(n + w) is evaluated, so the wider result type is requested
    // only for a new symbol.
    auto found = bv_zero_extend_.forward.find(BVIndex1{n, w});
    if (found != bv_zero_extend_.forward.end()) {
        return found->second;
    }
    return make_bv_symbol("bvzext", SymbolTag::BV_ZEXT, n, w, 1, bv_zero_extend_.reverse,
                          bv_zero_extend_.forward, get_bv_type(n + w));
}

// Has the same key layout and type as zero extension, but its own maps, tag and name, because the
// type alone cannot show how the new bits are filled.
const Symbol* TermManager::make_bv_sign_extend_symbol(unsigned long n, unsigned long w) {
    auto found = bv_sign_extend_.forward.find(BVIndex1{n, w});
    if (found != bv_sign_extend_.forward.end()) {
        return found->second;
    }
    return make_bv_symbol("bvsext", SymbolTag::BV_SEXT, n, w, 1, bv_sign_extend_.reverse,
                          bv_sign_extend_.forward, get_bv_type(n + w));
}

// The operands may differ in width, which make_bv_symbol cannot express since it repeats one
// operand type, so the type is put together here.
const Symbol* TermManager::make_bv_concat_symbol(unsigned long w1, unsigned long w2) {
    // The third field is always the sum of the first two, so it adds nothing to the identity of
    // the key. Widths 8 and 4 give the key (8, 4, 12) and the name bvconcat_8_4.
    BVIndex2 key{w1, w2, w1 + w2};
    auto found = bv_concat_.forward.find(key);
    if (found != bv_concat_.forward.end()) {
        return found->second;
    }
    // The order of the widths matters: (8, 4) and (4, 8) both give 12 bits but have different
    // operand types and are different symbols.
    const DataType* first = get_bv_type(w1);
    const DataType* second = get_bv_type(w2);
    const DataType* result = get_bv_type(w1 + w2);
    const DataType* type = make_function_type_of({first, second}, result);
    reset_text();
    text_ << "bvconcat_" << w1 << "_" << w2;
    std::string text = text_.str();
    const Symbol* s = add_interpreted_symbol(text.c_str(), type, SymbolTag::BV_CONCAT);
    bv_concat_.forward[key] = s;
    bv_concat_.reverse[s] = key;
    return s;
}

// Expects lsb <= msb < w and does not test it. make_bv_extract establishes this before calling;
// any other caller has to do the same, as the result width is computed with unsigned subtraction.
const Symbol* TermManager::make_bv_extract_symbol(unsigned long msb, unsigned long lsb,
                                                  unsigned long w) {
    // The operand width is part of the key, because taking bits 7 to 4 of a 16-bit vector and of a
    // 32-bit vector needs different operand types.
    BVIndex2 key{msb, lsb, w};
    auto found = bv_extract_.forward.find(key);
    if (found != bv_extract_.forward.end()) {
        return found->second;
    }
    const DataType* operand = get_bv_type(w);
    // Both ends are included, hence the + 1: bits 7 to 4 give 7 - 4 + 1 = 4 bits, and msb equal to
    // lsb gives a single bit.
    const DataType* result = get_bv_type(msb - lsb + 1);
    const DataType* type = make_function_type_of({operand}, result);
    reset_text();
    text_ << "bvextract_" << msb << "_" << lsb << "_" << w;
    std::string text = text_.str();
    const Symbol* s = add_interpreted_symbol(text.c_str(), type, SymbolTag::BV_EXTRACT);
    bv_extract_.forward[key] = s;
    bv_extract_.reverse[s] = key;
    return s;
}

// ---- Builders -----------------------------------------------------------------

const Term* TermManager::make_bv_not(const Term* t) {
    // The width is read from the operand first, so a term that is not a bit vector is refused
    // before any symbol is created for it.
    return make_application("make_bv_not", make_bv_not_symbol(bv_width_of(*this, t, HYPHENATED)),
                            {t});
}

// The symbol is chosen by the width of t1 alone. t2 is not measured here and is simply handed on
// with the arguments; the symbol's type demands that it have the same width. The other binary
// builders, apart from concatenation, work the same way.
const Term* TermManager::make_bv_and(const Term* t1, const Term* t2) {
    return make_application("make_bv_and", make_bv_and_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_or(const Term* t1, const Term* t2) {
    return make_application("make_bv_or", make_bv_or_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_xor(const Term* t1, const Term* t2) {
    return make_application("make_bv_xor", make_bv_xor_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

// The resulting term has type Bool, so passing it to a builder that needs a bit vector makes
// bv_width_of throw.
const Term* TermManager::make_bv_ult(const Term* t1, const Term* t2) {
    return make_application("make_bv_ult", make_bv_ult_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_slt(const Term* t1, const Term* t2) {
    return make_application("make_bv_slt", make_bv_slt_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_ule(const Term* t1, const Term* t2) {
    return make_application("make_bv_ule", make_bv_ule_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_sle(const Term* t1, const Term* t2) {
    return make_application("make_bv_sle", make_bv_sle_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

// The result is a bit vector of width 1 whatever the operand width, so it can be used as an
// operand of further bit-vector builders.
const Term* TermManager::make_bv_comp(const Term* t1, const Term* t2) {
    return make_application("make_bv_comp", make_bv_comp_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_neg(const Term* t) {
    return make_application("make_bv_neg", make_bv_neg_symbol(bv_width_of(*this, t, HYPHENATED)),
                            {t});
}

const Term* TermManager::make_bv_add(const Term* t1, const Term* t2) {
    return make_application("make_bv_add", make_bv_add_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_sub(const Term* t1, const Term* t2) {
    return make_application("make_bv_sub", make_bv_sub_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

// The result keeps the operand width; a caller that needs the full product has to extend the
// operands first.
const Term* TermManager::make_bv_mul(const Term* t1, const Term* t2) {
    return make_application("make_bv_mul", make_bv_mul_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_udiv(const Term* t1, const Term* t2) {
    return make_application("make_bv_udiv", make_bv_udiv_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_sdiv(const Term* t1, const Term* t2) {
    return make_application("make_bv_sdiv", make_bv_sdiv_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_urem(const Term* t1, const Term* t2) {
    return make_application("make_bv_urem", make_bv_urem_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_srem(const Term* t1, const Term* t2) {
    return make_application("make_bv_srem", make_bv_srem_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

// For a shift, t1 is the value and t2 the amount; swapping them would still have a matching type
// when the widths agree, so the order is not caught by types.
const Term* TermManager::make_bv_lshl(const Term* t1, const Term* t2) {
    return make_application("make_bv_lshl", make_bv_lshl_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_lshr(const Term* t1, const Term* t2) {
    return make_application("make_bv_lshr", make_bv_lshr_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

const Term* TermManager::make_bv_ashr(const Term* t1, const Term* t2) {
    return make_application("make_bv_ashr", make_bv_ashr_symbol(bv_width_of(*this, t1, SPACED)),
                            {t1, t2});
}

// The width is needed only to pick the symbol; the Int result no longer carries it.
const Term* TermManager::make_int_from_sbv(const Term* t) {
    return make_application("make_int_fromsbv",
                            make_int_from_sbv_symbol(bv_width_of(*this, t, SPACED)), {t});
}

const Term* TermManager::make_int_from_ubv(const Term* t) {
    return make_application("make_int_fromubv",
                            make_int_from_ubv_symbol(bv_width_of(*this, t, SPACED)), {t});
}

// The argument meets only the type check, which wants Int.
const Term* TermManager::make_int_to_bv(unsigned long w, const Term* t) {
    // Unlike the opposite conversions, the width cannot be read from the argument, because an Int
    // has none, so the caller supplies it.
    return make_application("make_int_to_bv", make_int_to_bv_symbol(w), {t});
}

// The count is a plain number fixed when the term is built. It becomes part of the symbol, and the
// term has t as its only argument.
const Term* TermManager::make_bv_rotate_left(unsigned long n, const Term* t) {
    return make_application("make_bv_rotate_left",
                            make_bv_rotate_left_symbol(n, bv_width_of(*this, t, HYPHENATED)), {t});
}

const Term* TermManager::make_bv_rotate_right(unsigned long n, const Term* t) {
    return make_application("make_bv_rotate_right",
                            make_bv_rotate_right_symbol(n, bv_width_of(*this, t, HYPHENATED)), {t});
}

// n is the number of bits to add, not the final width: to bring an 8-bit term to 32 bits, pass 24.
const Term* TermManager::make_bv_zero_extend(unsigned long n, const Term* t) {
    return make_application("make_bv_zero_extend",
                            make_bv_zero_extend_symbol(n, bv_width_of(*this, t, HYPHENATED)), {t});
}

const Term* TermManager::make_bv_sign_extend(unsigned long n, const Term* t) {
    return make_application("make_bv_sign_extend",
                            make_bv_sign_extend_symbol(n, bv_width_of(*this, t, HYPHENATED)), {t});
}

const Term* TermManager::make_bv_concat(const Term* t1, const Term* t2) {
    // Both operands are measured, since their widths are independent and both go into the symbol.
    // They are read in separate statements, so when neither is a bit vector the error names t1.
    unsigned long w1 = bv_width_of(*this, t1, SPACED);
    unsigned long w2 = bv_width_of(*this, t2, SPACED);
    return make_application("make_bv_concat", make_bv_concat_symbol(w1, w2), {t1, t2});
}

const Term* TermManager::make_bv_extract(unsigned long msb, unsigned long lsb, const Term* t) {
    // The range order is tested before t is looked at, so an empty range is reported even when t
    // is not a bit vector.
    if (lsb > msb) {
        throw error("bv extraction of an empty range: [" + std::to_string(msb) + ":" +
                    std::to_string(lsb) + "]");
    }
    unsigned long w = bv_width_of(*this, t, HYPHENATED);
    // Bits are numbered from 0, so the highest valid msb is w - 1: for width 8, [7:0] is accepted
    // and [8:0] is refused. With lsb <= msb already known, this one test also bounds lsb.
    if (msb >= w) {
        throw error("range too large in bv extraction. arg has width " + std::to_string(w) +
                    ", but range is [" + std::to_string(msb) + ":" + std::to_string(lsb) + "]");
    }
    return make_application("make_bv_extract", make_bv_extract_symbol(msb, lsb, w), {t});
}

// ---- Numerals -----------------------------------------------------------------

const Term* TermManager::make_bv_number(const QNumber& value, unsigned long width) {
    // The value is examined only while type checking is on. With it off, the caller must supply a
    // non-negative integer that fits the width, as the value is then named and stored as it comes.
    if (typecheck_on_) {
        // Fractions are excluded first, so the sign and size tests that follow deal only with
        // integers, and each kind of bad value gets its own message.
        if (!value.is_integer()) {
            throw error("can't make a bv number from a fractional number: " + value.to_str());
        }
        if (sgn(value) < 0) {
            throw error("can't make a bv number from a negative number: " + value.to_str());
        }
        if (!value.fits(width)) {
            throw error("the number " + value.to_str() + " doesn't fit in " +
                        std::to_string(width) + " bits");
        }
    }
    // The width is part of the name since equal values of different widths are different
    // constants: 5 becomes 5_8 at width 8 and 5_16 at width 16. This also gives make_typed_numeral
    // the name that determines value and type which it needs.
    reset_text();
    text_ << value.to_str() << "_" << width;
    std::string name = text_.str();
    return make_typed_numeral(name, get_bv_type(width), value);
}

// Convenience form that goes through the QNumber overload, so a negative int meets the same checks
// there.
const Term* TermManager::make_bv_number(int value, unsigned long width) {
    return make_bv_number(QNumber(static_cast<long>(value)), width);
}

// ---- Recognisers --------------------------------------------------------------

bool TermManager::is_bv_symbol(const Symbol* s,
                               const hsh::HashMap<const Symbol*, unsigned long>& reverse,
                               unsigned long* width) const {
    // Recognition is a lookup by symbol pointer in the operator's own reverse map. The name is not
    // parsed, so a symbol whose name merely looks like bvadd_8 is not taken for one unless the
    // maker entered it.
    auto found = reverse.find(s);
    if (found == reverse.end()) {
        return false;
    }
    // The width is written only on success and only if asked for, so callers must not read it
    // after a false result.
    if (width) {
        *width = found->second;
    }
    return true;
}

bool TermManager::is_bv_symbol(const Symbol* s,
                               const hsh::HashMap<const Symbol*, BVIndex1>& reverse,
                               unsigned long* index, unsigned long* width) const {
    auto found = reverse.find(s);
    if (found == reverse.end()) {
        return false;
    }
    // Each output is optional on its own, so a caller can ask for the parameter without the width
    // or the other way round.
    if (index) {
        *index = found->second.index;
    }
    if (width) {
        *width = found->second.width;
    }
    return true;
}

bool TermManager::is_bv_symbol(const Symbol* s,
                               const hsh::HashMap<const Symbol*, BVIndex2>& reverse,
                               unsigned long* first, unsigned long* second,
                               unsigned long* third) const {
    auto found = reverse.find(s);
    if (found == reverse.end()) {
        return false;
    }
    // The meaning of the three numbers depends on the operator: for concatenation they are the two
    // operand widths and their sum, for extraction msb, lsb and the operand width.
    if (first) {
        *first = found->second.first;
    }
    if (second) {
        *second = found->second.second;
    }
    if (third) {
        *third = found->second.third;
    }
    return true;
}

// Passing bv_not_.reverse is what selects the operator; the recognisers below differ only in the
// map they hand over, which must be the one filled by the maker of the same operator.
bool TermManager::is_bv_not(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_not_.reverse, w);
}

bool TermManager::is_bv_and(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_and_.reverse, w);
}

bool TermManager::is_bv_or(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_or_.reverse, w);
}

bool TermManager::is_bv_xor(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_xor_.reverse, w);
}

// w receives the width of the compared operands, as the Bool result has no width.
bool TermManager::is_bv_ult(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_ult_.reverse, w);
}

bool TermManager::is_bv_slt(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_slt_.reverse, w);
}

bool TermManager::is_bv_ule(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_ule_.reverse, w);
}

bool TermManager::is_bv_sle(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_sle_.reverse, w);
}

// Gives the operand width, not the width 1 of the result.
bool TermManager::is_bv_comp(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_comp_.reverse, w);
}

bool TermManager::is_bv_neg(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_neg_.reverse, w);
}

bool TermManager::is_bv_add(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_add_.reverse, w);
}

bool TermManager::is_bv_sub(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_sub_.reverse, w);
}

bool TermManager::is_bv_mul(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_mul_.reverse, w);
}

bool TermManager::is_bv_udiv(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_udiv_.reverse, w);
}

bool TermManager::is_bv_sdiv(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_sdiv_.reverse, w);
}

bool TermManager::is_bv_urem(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_urem_.reverse, w);
}

bool TermManager::is_bv_srem(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_srem_.reverse, w);
}

bool TermManager::is_bv_lshl(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_lshl_.reverse, w);
}

bool TermManager::is_bv_lshr(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_lshr_.reverse, w);
}

bool TermManager::is_bv_ashr(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, bv_ashr_.reverse, w);
}

// True only for the signed conversion; the unsigned one is kept in another map, so a caller
// interested in any conversion to Int has to ask both recognisers.
bool TermManager::is_int_from_sbv(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, int_from_sbv_.reverse, w);
}

bool TermManager::is_int_from_ubv(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, int_from_ubv_.reverse, w);
}

// Here w is the width of the result, whereas for the conversions to Int it is the width of the
// operand.
bool TermManager::is_int_to_bv(const Symbol* s, unsigned long* w) const {
    return is_bv_symbol(s, int_to_bv_.reverse, w);
}

// n is returned as it was passed to the maker, so it may be equal to or larger than w.
bool TermManager::is_bv_rotate_left(const Symbol* s, unsigned long* n, unsigned long* w) const {
    return is_bv_symbol(s, bv_rotate_left_.reverse, n, w);
}

bool TermManager::is_bv_rotate_right(const Symbol* s, unsigned long* n, unsigned long* w) const {
    return is_bv_symbol(s, bv_rotate_right_.reverse, n, w);
}

// w is the width before extension; the result width is n + w, so bvzext_8_24 gives n = 8 and w =
// 24 for a 32-bit result.
bool TermManager::is_bv_zero_extend(const Symbol* s, unsigned long* n, unsigned long* w) const {
    return is_bv_symbol(s, bv_zero_extend_.reverse, n, w);
}

bool TermManager::is_bv_sign_extend(const Symbol* s, unsigned long* n, unsigned long* w) const {
    return is_bv_symbol(s, bv_sign_extend_.reverse, n, w);
}

// The two operand widths, not their sum.
bool TermManager::is_bv_concat(const Symbol* s, unsigned long* w1, unsigned long* w2) const {
    // The stored sum is skipped by passing a null third output; a caller that needs the result
    // width adds w1 and w2.
    return is_bv_symbol(s, bv_concat_.reverse, w1, w2, nullptr);
}

// w is the width of the vector the bits are taken from. The result width follows from the other
// two as msb - lsb + 1.
bool TermManager::is_bv_extract(const Symbol* s, unsigned long* msb, unsigned long* lsb,
                                unsigned long* w) const {
    return is_bv_symbol(s, bv_extract_.reverse, msb, lsb, w);
}

} // namespace zent
