// The term manager: the one factory of the solver's types, symbols and terms.
#ifndef ZENTROV_TERMS_TERMMANAGER_H
#define ZENTROV_TERMS_TERMMANAGER_H

#include "zentrov/terms/datatype.h"
#include "zentrov/terms/symbol.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termsimplifier.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hash.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/ieeefloat.h"
#include "zentrov/utils/qnumber.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zent {

// Types, symbols and terms are handed out as pointers to const objects that
// stay valid until a garbage collection removes them or the manager goes.
// Interpreted symbols are stored under backquoted names, so user symbols
// (which may not begin with a backquote) never clash with them.
//
// The scratch members (type list, argument list, text stream, operation
// name) are shared by every builder: no operation may run while another is
// running on the same manager.
class TermManager {
public:
    // Derives publicly from Exception, so a handler for Exception also catches it; put the handler
    // for this narrower type first when both are present.
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // Rotation amount or extension bits, then the operand width.
    struct BVIndex1 {
        unsigned long index;
        unsigned long width;
        // Packs index into the upper half and width into the lower: index 3 with width 8 gives 3 *
        // 2^32 + 8. Pairs stay distinct while both numbers are below 2^32; beyond that, two keys
        // may share a hash and operator== decides.
        std::uint64_t hash() const { return (std::uint64_t(index) << 32) + width; }
        bool operator==(const BVIndex1& o) const { return index == o.index && width == o.width; }
    };

    // Concatenation: the two operand widths and their sum. Extraction: msb,
    // lsb and the operand width.
    struct BVIndex2 {
        // Concatenating 8 bits with 16 gives the key {8, 16, 24}; extracting bits 7 down to 4 of a
        // 16-bit operand gives {7, 4, 16}. The two families share this struct but not a cache, so
        // equal triples never meet.
        unsigned long first;
        unsigned long second;
        unsigned long third;
        std::uint64_t hash() const {
            // The fields start at bits 40, 20 and 0, so second and third have 20 bits each before
            // they spill into the next field. {7, 4, 16} becomes 7 * 2^40 + 4 * 2^20 + 16. Larger
            // numbers may collide, which costs only an extra comparison.
            return (std::uint64_t(first) << 40) + (std::uint64_t(second) << 20) + third;
        }
        bool operator==(const BVIndex2& o) const {
            return first == o.first && second == o.second && third == o.third;
        }
    };

    // Index type and element type, compared by identity.
    struct ArrIndex {
        // Identity works as equality only among types of one manager: a structurally equal type
        // from another manager is a different object and makes a different key.
        const DataType* index;
        const DataType* element;
        std::uint64_t hash() const {
            // The xor is symmetric, so (A, B) and (B, A) share a hash, and a pair of two equal
            // types hashes to 0. operator== compares the fields in order and keeps such keys
            // apart.
            return reinterpret_cast<std::uintptr_t>(index) ^
                   reinterpret_cast<std::uintptr_t>(element);
        }
        bool operator==(const ArrIndex& o) const {
            return index == o.index && element == o.element;
        }
    };

    // Source format, then target format; a bit-vector of width w stands as
    // the format (0, w).
    struct FPFormatCast {
        // A cast from (8, 24) to (11, 53) is {8, 24, 11, 53}. A conversion from BV(32) to (8, 24)
        // is {0, 32, 8, 24}, and one from (8, 24) to BV(32) is {8, 24, 0, 32}.
        unsigned long src_e;
        unsigned long src_s;
        unsigned long dst_e;
        unsigned long dst_s;
        std::uint64_t hash() const {
            // Each format is packed into one 64-bit word and the words are added, so a cast and
            // its reverse hash alike: both directions between (8, 24) and (11, 53) give (19 << 32)
            // + 77. operator== tells them apart.
            return ((std::uint64_t(src_e) << 32) | src_s) + ((std::uint64_t(dst_e) << 32) | dst_s);
        }
        bool operator==(const FPFormatCast& o) const {
            return src_e == o.src_e && src_s == o.src_s && dst_e == o.dst_e && dst_s == o.dst_s;
        }
    };

    // Hash and equality of numeral-cache keys: pointers to numbers compared
    // by the numbers' values.
    struct NumberCache_hash_eq {
        // The two overloads let this one type serve as both the hash and the equality parameter of
        // numeral_cache_. Since hashing and comparing go through the pointer, a lookup may use the
        // address of a local number, but a stored key must point at a number that stays alive and
        // unchanged.
        std::size_t operator()(const QNumber* n) const { return n->hash(); }
        bool operator()(const QNumber* a, const QNumber* b) const { return *a == *b; }
    };

    // One family of indexed symbols: symbol to key for the recogniser, key to
    // symbol for the maker. A living symbol of the family is in both maps.
    template <class Key, class KeyHash = hsh::hash<Key>> struct SymbolCache {
        // The recogniser finds the indices of a symbol here by address. A deleted symbol has to
        // leave this map too, or a later symbol allocated at the same address would be taken for a
        // member of the family.
        hsh::HashMap<const Symbol*, Key> reverse;
        // The maker looks here first, which is what gives one symbol per key. The default KeyHash
        // serves plain integers such as a width; the struct keys are paired with Hasher in the
        // aliases below.
        hsh::HashMap<Key, const Symbol*, KeyHash> forward;
    };
    using WidthCache = SymbolCache<unsigned long>;
    using BVIndex1Cache = SymbolCache<BVIndex1, Hasher>;
    using BVIndex2Cache = SymbolCache<BVIndex2, Hasher>;
    using FormatCache = SymbolCache<IEEEFloat::format, Hasher>;
    using FormatCastCache = SymbolCache<FPFormatCast, Hasher>;
    using ArrayCache = hsh::HashMap<ArrIndex, const Symbol*, Hasher>;

    using TermMap = hsh::HashMap<const Term*, const Term*>;

    TermManager();
    // A copy could not work member by member: the tables hold pointers to this manager's own
    // objects, and the keys of numeral_cache_ point into numeral_values_. To carry terms over to
    // another manager, use copy_term or copy_terms on the receiving one.
    TermManager(const TermManager&) = delete;
    TermManager& operator=(const TermManager&) = delete;
    // Virtual because make_term can be overridden: deleting a derived manager through a
    // TermManager pointer must run the derived destructor.
    virtual ~TermManager();

    // The one term-making step: type check, then the installed simplifier
    // when simplification is on, else the unique stored application.
    virtual const Term* make_term(const Symbol* s, const std::vector<const Term*>& args);

    // ---- Standard types, symbols and terms --------------------------------
    const DataType* get_bool_type() const { return bool_type_; }
    // Rational and real are one type here: this returns real_type_, and no separate real type has
    // a getter.
    const DataType* get_rational_type() const { return real_type_; }
    const DataType* get_integer_type() const { return int_type_; }
    const DataType* get_array_base_type() const { return array_type_; }
    const DataType* get_bv_base_type() const { return bv_type_; }
    const DataType* get_fprounding_type() const { return fprounding_type_; }
    const DataType* get_fp_base_type() const { return fp_type_; }

    const Symbol* get_true_symbol() const { return true_symbol_; }
    const Symbol* get_false_symbol() const { return false_symbol_; }
    const Symbol* get_and_symbol() const { return and_symbol_; }
    const Symbol* get_or_symbol() const { return or_symbol_; }
    const Symbol* get_not_symbol() const { return not_symbol_; }
    const Symbol* get_iff_symbol() const { return iff_symbol_; }
    // Equality, order, sum and product each exist twice, once over rationals and once over
    // integers, as distinct symbols. Code that matches on a symbol has to test both, or it misses
    // one of the two sorts.
    const Symbol* get_rational_equality_symbol() const { return rat_eq_symbol_; }
    const Symbol* get_rational_order_symbol() const { return rat_leq_symbol_; }
    const Symbol* get_rational_sum_symbol() const { return rat_plus_symbol_; }
    const Symbol* get_rational_product_symbol() const { return rat_times_symbol_; }
    const Symbol* get_integer_equality_symbol() const { return int_eq_symbol_; }
    const Symbol* get_integer_order_symbol() const { return int_leq_symbol_; }
    const Symbol* get_integer_sum_symbol() const { return int_plus_symbol_; }
    const Symbol* get_integer_product_symbol() const { return int_times_symbol_; }
    const Symbol* get_floor_symbol() const { return floor_symbol_; }

    // Returns a stored pointer and builds nothing, so it is const and can be called in the middle
    // of another operation without touching the scratch members.
    const Term* make_true() const { return true_term_; }
    const Term* make_false() const { return false_term_; }

    // The universe, signature and bank stay owned by the manager through unique_ptr; these plain
    // pointers must not be deleted or used after the manager is gone.
    const TypeUniverse* get_type_universe() const { return universe_.get(); }
    const Signature* get_signature() const { return signature_.get(); }
    const TermBank* get_term_bank() const { return bank_.get(); }

    // ---- Interpreted symbols and types --------------------------------------
    // Registers `name` (between backquotes) with the type and records its tag.
    const Symbol* add_interpreted_symbol(const char* name, const DataType* type,
                                         SymbolTag::tag tag);
    // Equality and if-then-else are indexed by a type instead of a number, so each type has its
    // own symbol, kept in equality_symbol_of_type_ and ite_symbol_of_type_.
    const Symbol* make_equality_symbol(const DataType* t);
    const Symbol* make_term_ite_symbol(const DataType* t);

    const DataType* get_simple_type(const std::string& name, bool lookup_only);
    // Turns a number into a type, so that a width can stand where a type is expected, as a
    // component of a compound type. get_width_from_type reads the number back.
    const DataType* get_type_from_width(unsigned long w);
    const DataType* get_bv_type(unsigned long w);
    // The widest formats get_fp_type makes.
    static constexpr unsigned long max_fp_exponent_width = 24;
    // This is 65536. Both limits are inclusive: check_fp_widths refuses only what is wider, so
    // (24, 65536) is still accepted and an exponent width of 25 is not.
    static constexpr unsigned long max_fp_significand_width = 1ul << 16;
    const DataType* get_fp_type(unsigned long e, unsigned long s);
    const DataType* get_array_type(const DataType* index, const DataType* element);
    const DataType* get_function_type(const std::vector<const DataType*>& args,
                                      const DataType* result);
    const DataType* get_compound_type(const std::vector<const DataType*>& components);

    bool is_bv_type(const DataType* t, unsigned long* width) const;
    // Defined only for the width types made by get_type_from_width.
    unsigned long get_width_from_type(const DataType* t) const;
    bool is_fp_type(const DataType* t, unsigned long* e, unsigned long* s) const;
    // One pointer comparison is enough, as a manager has a single rounding-mode type. The
    // rounding-mode type of another manager is another object and gives false.
    bool is_fprounding_type(const DataType* t) const { return t == fprounding_type_; }
    bool is_array_type(const DataType* t, const DataType** index, const DataType** element) const;
    bool is_function_type(const DataType* t, std::vector<const DataType*>* args,
                          const DataType** result) const;
    // FP types fill in the count but answer false.
    bool is_finite_domain_type(const DataType* t, QNumber* count) const;
    // Asks whether a is a subtype of b; the order of the arguments matters, unlike in
    // get_supertype's question about two types at once.
    bool is_subtype(const DataType* a, const DataType* b) const {
        return universe_->is_subtype(a, b);
    }
    const DataType* get_supertype(const DataType* a, const DataType* b) const;

    // The type is deleted at the next garbage collection.
    void free_type(const DataType* t);

    // ---- Settings -----------------------------------------------------------
    void enable_typechecking(bool on) { typecheck_on_ = on; }
    bool is_typechecking_enabled() const { return typecheck_on_; }
    // This flag and set_simplifier are independent: switching simplification off keeps simplifier_
    // stored, so switching it on again needs no second set_simplifier.
    void enable_simplifications(bool on) { simplify_on_ = on; }
    bool is_simplification_enabled() const { return simplify_on_; }
    // The previous simplifier is neither told nor deleted.
    void set_simplifier(TermSimplifier* simplifier) { simplifier_ = simplifier; }
    // Gives the pointer last passed to set_simplifier. To swap simplifiers for a while, save this
    // value first and set it again afterwards, since the manager keeps no record of the earlier
    // one.
    TermSimplifier* get_simplifier() const { return simplifier_; }

    // ---- Symbols and core terms ---------------------------------------------
    const Symbol* make_symbol(const std::string& name, const DataType* type);
    const Symbol* make_unique_symbol(const std::string& name, const DataType* type);
    const Term* make_fresh_variable(const DataType* type);
    void free_symbol(const Symbol* s);

    // This overload checks a whole application, a symbol with its arguments, as the first stage of
    // make_term does. The overload below checks one term against one expected type. Terms made
    // through do_make_term pass through neither.
    void typecheck(const Symbol* s, const std::vector<const Term*>& args);
    void typecheck(const Term* t, const DataType* expected, const char* name) const;
    // The plain stored application, without check or simplification.
    const Term* do_make_term(const Symbol* s, const std::vector<const Term*>& args);

    const Term* make_constant(const Symbol* s);
    const Term* make_uninterpreted_function(const Symbol* s, const std::vector<const Term*>& args);
    const Term* make_not(const Term* t);
    const Term* make_and(const Term* a, const Term* b);
    const Term* make_or(const Term* a, const Term* b);
    const Term* make_iff(const Term* a, const Term* b);
    const Term* make_plus(const Term* a, const Term* b);
    const Term* make_times(const Term* a, const Term* b);
    // Less-or-equal is the only arithmetic order with a maker here. A strict a < b can be written
    // as the negation of b <= a, which is equivalent because numbers are totally ordered.
    const Term* make_leq(const Term* a, const Term* b);
    const Term* make_floor(const Term* t);
    const Term* make_equal(const Term* a, const Term* b);
    const Term* make_term_ite(const Term* c, const Term* a, const Term* b);

    // The tag names the operation but not its indices: make_bv_symbol takes tag and width as
    // separate arguments. After a switch on the tag, call the matching is_ method to get the
    // width, format or type.
    SymbolTag::tag get_tag(const Symbol* s) const;
    bool is_interpreted(const Symbol* s) const;
    bool is_variable(const Symbol* s) const;
    bool is_constant(const Symbol* s) const;
    bool is_uninterpreted_function(const Symbol* s) const;
    bool is_equality(const Symbol* s, const DataType** type) const;
    bool is_term_ite(const Symbol* s, const DataType** type) const;

    std::string to_shallow_str_literal(const Term* t) const;
    const Term* debug_get_term(unsigned long id) const;

    // The shared visit marks: one walk at a time may borrow them, and leaves
    // them clear when it ends.
    std::vector<bool>* get_visit_marks() { return &visit_marks_; }

    // ---- Numerals and integer congruences -----------------------------------
    const Term* make_number(const QNumber& n);
    // An int argument matches this overload exactly, so a call such as make_number(0) does not
    // depend on a conversion to QNumber.
    const Term* make_number(int n);
    // Numerals from make_typed_numeral carry no tag, so get_tag cannot pick them out. What marks
    // them is the value recorded for the symbol in numeral_values_.
    bool is_number(const Symbol* s, QNumber* value) const;
    // Refuses a modulus that is not a positive integer with zent::Exception.
    const Symbol* make_int_modular_congruence_symbol(const QNumber& modulus);
    // The modulus belongs to the symbol, not to the arguments: congruence modulo 3 and modulo 5
    // are two symbols, each applied to a and b. Modulo 3, the numbers 7 and 1 are congruent since
    // 3 divides 6, while 7 and 2 are not.
    const Term* make_int_modular_congruence(const QNumber& modulus, const Term* a, const Term* b);
    bool is_int_modular_congruence(const Symbol* s, QNumber* modulus) const;

    // ---- Bit-vector symbols and terms ---------------------------------------
    // result null means BV(width).
    const Symbol* make_bv_symbol(const char* name, SymbolTag::tag tag, unsigned long width,
                                 unsigned long arity,
                                 hsh::HashMap<const Symbol*, unsigned long>& reverse,
                                 hsh::HashMap<unsigned long, const Symbol*>& forward,
                                 const DataType* result);
    // Same as the overload above, for families with a second number; the key is {index, width} in
    // that order. The two maps are the reverse and forward halves of one SymbolCache and must come
    // from the same family, or maker and recogniser would disagree. Where the result is not
    // BV(width), as for an extension, its type has to be passed.
    const Symbol* make_bv_symbol(const char* name, SymbolTag::tag tag, unsigned long index,
                                 unsigned long width, unsigned long arity,
                                 hsh::HashMap<const Symbol*, BVIndex1>& reverse,
                                 hsh::HashMap<BVIndex1, const Symbol*, Hasher>& forward,
                                 const DataType* result);
    // The three overloads are chosen by the key type of the reverse map, which must be the one of
    // the family asked about. The outputs are read from the stored key, so they are the numbers
    // the symbol was made with.
    bool is_bv_symbol(const Symbol* s, const hsh::HashMap<const Symbol*, unsigned long>& reverse,
                      unsigned long* width) const;
    bool is_bv_symbol(const Symbol* s, const hsh::HashMap<const Symbol*, BVIndex1>& reverse,
                      unsigned long* index, unsigned long* width) const;
    // The outputs follow the fields of BVIndex2. For a concatenation the third is the sum of the
    // first two; for an extraction it is the operand width.
    bool is_bv_symbol(const Symbol* s, const hsh::HashMap<const Symbol*, BVIndex2>& reverse,
                      unsigned long* first, unsigned long* second, unsigned long* third) const;

    // In this group w is the operand width and also the cache key: negating 8 bits and negating 32
    // bits are two symbols.
    const Symbol* make_bv_not_symbol(unsigned long w);
    const Symbol* make_bv_and_symbol(unsigned long w);
    const Symbol* make_bv_or_symbol(unsigned long w);
    const Symbol* make_bv_xor_symbol(unsigned long w);
    // A comparison's result is not BV(w), so the null default of make_bv_symbol does not fit it
    // and a result type has to be given.
    const Symbol* make_bv_ult_symbol(unsigned long w);
    const Symbol* make_bv_slt_symbol(unsigned long w);
    const Symbol* make_bv_ule_symbol(unsigned long w);
    const Symbol* make_bv_sle_symbol(unsigned long w);
    const Symbol* make_bv_comp_symbol(unsigned long w);
    const Symbol* make_bv_neg_symbol(unsigned long w);
    const Symbol* make_bv_add_symbol(unsigned long w);
    const Symbol* make_bv_sub_symbol(unsigned long w);
    const Symbol* make_bv_mul_symbol(unsigned long w);
    const Symbol* make_bv_udiv_symbol(unsigned long w);
    const Symbol* make_bv_sdiv_symbol(unsigned long w);
    const Symbol* make_bv_urem_symbol(unsigned long w);
    const Symbol* make_bv_srem_symbol(unsigned long w);
    const Symbol* make_bv_lshl_symbol(unsigned long w);
    const Symbol* make_bv_lshr_symbol(unsigned long w);
    const Symbol* make_bv_ashr_symbol(unsigned long w);
    // For the two conversions to integers, w is the width of the operand. Signedness is part of
    // the symbol: the 4-bit pattern 1111 reads as -1 when signed and as 15 when unsigned.
    const Symbol* make_int_from_sbv_symbol(unsigned long w);
    const Symbol* make_int_from_ubv_symbol(unsigned long w);
    // Here w is the width of the result, as the integer operand has none.
    const Symbol* make_int_to_bv_symbol(unsigned long w);
    const Symbol* make_bv_rotate_left_symbol(unsigned long n, unsigned long w);
    const Symbol* make_bv_rotate_right_symbol(unsigned long n, unsigned long w);
    // n is the number of bits added, not the final width: extending BV(8) by 4 has the key {4, 8}
    // and gives BV(12).
    const Symbol* make_bv_zero_extend_symbol(unsigned long n, unsigned long w);
    const Symbol* make_bv_sign_extend_symbol(unsigned long n, unsigned long w);
    // The operand widths may differ, and the result has w1 + w2 bits. The order counts, as the
    // first operand supplies the high bits in SMT-LIB.
    const Symbol* make_bv_concat_symbol(unsigned long w1, unsigned long w2);
    // Both ends are inclusive, so the result has msb - lsb + 1 bits: 7 down to 4 gives 4 bits.
    // This needs lsb <= msb < w; with unsigned arithmetic a reversed pair would wrap around
    // instead of going negative.
    const Symbol* make_bv_extract_symbol(unsigned long msb, unsigned long lsb, unsigned long w);

    // The term makers take no width where an operand already fixes it; the operand must therefore
    // be a bit-vector term.
    const Term* make_bv_not(const Term* t);
    // Both operands must have the same width, because the symbol is indexed by a single one. This
    // holds for the other two-operand makers here too, except make_bv_concat.
    const Term* make_bv_and(const Term* t1, const Term* t2);
    const Term* make_bv_or(const Term* t1, const Term* t2);
    const Term* make_bv_xor(const Term* t1, const Term* t2);
    const Term* make_bv_ult(const Term* t1, const Term* t2);
    const Term* make_bv_slt(const Term* t1, const Term* t2);
    const Term* make_bv_ule(const Term* t1, const Term* t2);
    const Term* make_bv_sle(const Term* t1, const Term* t2);
    const Term* make_bv_comp(const Term* t1, const Term* t2);
    const Term* make_bv_neg(const Term* t);
    const Term* make_bv_add(const Term* t1, const Term* t2);
    const Term* make_bv_sub(const Term* t1, const Term* t2);
    const Term* make_bv_mul(const Term* t1, const Term* t2);
    const Term* make_bv_udiv(const Term* t1, const Term* t2);
    const Term* make_bv_sdiv(const Term* t1, const Term* t2);
    const Term* make_bv_urem(const Term* t1, const Term* t2);
    const Term* make_bv_srem(const Term* t1, const Term* t2);
    const Term* make_bv_lshl(const Term* t1, const Term* t2);
    const Term* make_bv_lshr(const Term* t1, const Term* t2);
    const Term* make_bv_ashr(const Term* t1, const Term* t2);
    const Term* make_int_from_sbv(const Term* t);
    const Term* make_int_from_ubv(const Term* t);
    // The width must be given, since nothing in an integer term tells how many bits the result
    // should have.
    const Term* make_int_to_bv(unsigned long w, const Term* t);
    // The amount comes first and the operand width is taken from t, so the symbol's key is {n,
    // width of t}.
    const Term* make_bv_rotate_left(unsigned long n, const Term* t);
    const Term* make_bv_rotate_right(unsigned long n, const Term* t);
    const Term* make_bv_zero_extend(unsigned long n, const Term* t);
    const Term* make_bv_sign_extend(unsigned long n, const Term* t);
    const Term* make_bv_concat(const Term* t1, const Term* t2);
    const Term* make_bv_extract(unsigned long msb, unsigned long lsb, const Term* t);
    // The width is part of the numeral's identity: 5 in BV(4) and 5 in BV(8) are different terms
    // of different types.
    const Term* make_bv_number(const QNumber& value, unsigned long width);
    const Term* make_bv_number(int value, unsigned long width);

    bool is_bv_not(const Symbol* s, unsigned long* w) const;
    bool is_bv_and(const Symbol* s, unsigned long* w) const;
    bool is_bv_or(const Symbol* s, unsigned long* w) const;
    bool is_bv_xor(const Symbol* s, unsigned long* w) const;
    // The width reported for a comparison is that of its operands; it cannot be read off the type
    // of the comparison itself.
    bool is_bv_ult(const Symbol* s, unsigned long* w) const;
    bool is_bv_slt(const Symbol* s, unsigned long* w) const;
    bool is_bv_ule(const Symbol* s, unsigned long* w) const;
    bool is_bv_sle(const Symbol* s, unsigned long* w) const;
    bool is_bv_comp(const Symbol* s, unsigned long* w) const;
    bool is_bv_neg(const Symbol* s, unsigned long* w) const;
    bool is_bv_add(const Symbol* s, unsigned long* w) const;
    bool is_bv_sub(const Symbol* s, unsigned long* w) const;
    bool is_bv_mul(const Symbol* s, unsigned long* w) const;
    bool is_bv_udiv(const Symbol* s, unsigned long* w) const;
    bool is_bv_sdiv(const Symbol* s, unsigned long* w) const;
    bool is_bv_urem(const Symbol* s, unsigned long* w) const;
    bool is_bv_srem(const Symbol* s, unsigned long* w) const;
    bool is_bv_lshl(const Symbol* s, unsigned long* w) const;
    bool is_bv_lshr(const Symbol* s, unsigned long* w) const;
    bool is_bv_ashr(const Symbol* s, unsigned long* w) const;
    bool is_int_from_sbv(const Symbol* s, unsigned long* w) const;
    bool is_int_from_ubv(const Symbol* s, unsigned long* w) const;
    // This w is the width of the result, in contrast to the two recognisers above, where it is the
    // width of the operand.
    bool is_int_to_bv(const Symbol* s, unsigned long* w) const;
    // The outputs come in the order of BVIndex1: the amount first, then the operand width. For an
    // extension the width of the result is their sum.
    bool is_bv_rotate_left(const Symbol* s, unsigned long* n, unsigned long* w) const;
    bool is_bv_rotate_right(const Symbol* s, unsigned long* n, unsigned long* w) const;
    bool is_bv_zero_extend(const Symbol* s, unsigned long* n, unsigned long* w) const;
    bool is_bv_sign_extend(const Symbol* s, unsigned long* n, unsigned long* w) const;
    // Only the two operand widths are handed out; the stored third number is their sum and would
    // add nothing.
    bool is_bv_concat(const Symbol* s, unsigned long* w1, unsigned long* w2) const;
    bool is_bv_extract(const Symbol* s, unsigned long* msb, unsigned long* lsb,
                       unsigned long* w) const;

    // ---- Array symbols and terms --------------------------------------------
    const Symbol* make_array_read_symbol(const DataType* index, const DataType* element);
    const Symbol* make_array_write_symbol(const DataType* index, const DataType* element);
    const Symbol* make_array_const_symbol(const DataType* index, const DataType* element);
    // An array term carries its index and element types, so no type arguments are needed; i and v
    // have to fit those types.
    const Term* make_array_read(const Term* a, const Term* i);
    const Term* make_array_write(const Term* a, const Term* i, const Term* v);
    // The whole array type must be given: v shows only the element type, and the index type could
    // not be found from it.
    const Term* make_array_const(const DataType* array_type, const Term* v);
    bool is_array_read(const Symbol* s, const DataType** index, const DataType** element) const;
    bool is_array_write(const Symbol* s, const DataType** index, const DataType** element) const;
    bool is_array_const(const Symbol* s, const DataType** index, const DataType** element) const;

    // ---- Floating-point symbols and terms -----------------------------------
    const Symbol* get_fprounding_even() const { return fprounding_even_; }
    // These getters only read a field, whereas the make_ counterparts below are not const. The
    // modes offered are to even, to zero, up and down; the IEEE 754 mode that rounds ties away
    // from zero has no symbol.
    const Symbol* get_fprounding_zero() const { return fprounding_zero_; }
    const Symbol* get_fprounding_plus_inf() const { return fprounding_plus_inf_; }
    const Symbol* get_fprounding_minus_inf() const { return fprounding_minus_inf_; }
    const Symbol* make_fprounding_even_symbol();
    const Symbol* make_fprounding_zero_symbol();
    const Symbol* make_fprounding_plus_inf_symbol();
    const Symbol* make_fprounding_minus_inf_symbol();
    // The rounding modes are ordinary terms, so they can be passed as the rm operand of
    // make_fp_add and the like.
    const Term* make_fprounding_even();
    const Term* make_fprounding_zero();
    const Term* make_fprounding_plus_inf();
    const Term* make_fprounding_minus_inf();
    bool is_fprounding_even(const Symbol* s) const;
    bool is_fprounding_zero(const Symbol* s) const;
    bool is_fprounding_plus_inf(const Symbol* s) const;
    bool is_fprounding_minus_inf(const Symbol* s) const;

    const Term* make_fp_bits_number(const QNumber& bits, unsigned long e, unsigned long s);
    // A rational need not be exactly representable, so a rounding mode is needed: 1/10 has no
    // finite binary expansion in any format. make_fp_bits_number takes bits instead and so needs
    // no rm.
    const Term* make_fp_rat_number(const QNumber& value, unsigned long e, unsigned long s,
                                   const Term* rm);
    // The special values have no operand to take a format from, so e and s must be given, and each
    // format has its own infinities and NaN.
    const Term* make_fp_plus_inf(unsigned long e, unsigned long s);
    const Term* make_fp_minus_inf(unsigned long e, unsigned long s);
    const Term* make_fp_nan(unsigned long e, unsigned long s);

    // The map from format to symbol comes first here and the one from symbol to format second, the
    // reverse of the order in make_bv_symbol. The map types differ, so swapped arguments do not
    // compile.
    const Symbol* make_fp_symbol(const char* stem, SymbolTag::tag tag, bool is_predicate,
                                 hsh::HashMap<IEEEFloat::format, const Symbol*, Hasher>& reuse,
                                 hsh::HashMap<const Symbol*, IEEEFloat::format>& recognition,
                                 unsigned long e, unsigned long s);
    // Here the map precedes the symbol, unlike in is_bv_symbol.
    bool is_fp_symbol(const hsh::HashMap<const Symbol*, IEEEFloat::format>& recognition,
                      const Symbol* sym, unsigned long* e, unsigned long* s) const;

    // This is a family apart from make_equality_symbol. Under IEEE 754 a NaN is not equal to
    // itself, while +0 equals -0, so floating-point equality cannot be swapped for identity of
    // values.
    const Symbol* make_fp_equal_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_lt_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_le_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_neg_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_add_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_sub_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_mul_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_div_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_isnan_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_isinf_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_iszero_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_issubnormal_symbol(unsigned long e, unsigned long s);
    // The source format comes first and the target second, as in FPFormatCast. make_fp_cast takes
    // only the target and leaves the source to its operand.
    const Symbol* make_fp_cast_symbol(unsigned long e1, unsigned long s1, unsigned long e2,
                                      unsigned long s2);
    // The arguments run from source to target: with w = 32 and format (8, 24) the key is {0, 32,
    // 8, 24}.
    const Symbol* make_fp_from_sbv_symbol(unsigned long w, unsigned long e, unsigned long s);
    const Symbol* make_fp_from_ubv_symbol(unsigned long w, unsigned long e, unsigned long s);
    // Again source before target, so the width comes last; the term maker make_fp_to_bv puts it
    // first.
    const Symbol* make_fp_to_bv_symbol(unsigned long e, unsigned long s, unsigned long w);
    // This and the next symbol go between a value and its bit pattern, so their term makers take
    // no rounding mode, unlike the numeric conversions above.
    const Symbol* make_fp_as_ieeebv_symbol(unsigned long e, unsigned long s);
    const Symbol* make_fp_from_ieeebv_symbol(unsigned long e, unsigned long s);

    // The format is not an argument: it comes from the operands, which must share one, as the
    // symbol is indexed by a single (e, s).
    const Term* make_fp_equal(const Term* a, const Term* b);
    const Term* make_fp_lt(const Term* a, const Term* b);
    const Term* make_fp_le(const Term* a, const Term* b);
    const Term* make_fp_neg(const Term* a);
    // The rounding mode is the first argument. Negation and the comparisons have none, since their
    // results need no rounding.
    const Term* make_fp_add(const Term* rm, const Term* a, const Term* b);
    const Term* make_fp_sub(const Term* rm, const Term* a, const Term* b);
    const Term* make_fp_mul(const Term* rm, const Term* a, const Term* b);
    const Term* make_fp_div(const Term* rm, const Term* a, const Term* b);
    const Term* make_fp_isnan(const Term* a);
    const Term* make_fp_isinf(const Term* a);
    const Term* make_fp_iszero(const Term* a);
    const Term* make_fp_issubnormal(const Term* a);
    // e2 and s2 are the target format; the source format is that of t.
    const Term* make_fp_cast(unsigned long e2, unsigned long s2, const Term* rm, const Term* t);
    const Term* make_fp_from_sbv(unsigned long e, unsigned long s, const Term* rm, const Term* t);
    const Term* make_fp_from_ubv(unsigned long e, unsigned long s, const Term* rm, const Term* t);
    const Term* make_fp_to_bv(unsigned long w, const Term* rm, const Term* t);
    const Term* make_fp_as_ieeebv(const Term* t);
    // The format must be given because the width of t alone does not settle it: the same number of
    // bits can be split between exponent and significand in several ways.
    const Term* make_fp_from_ieeebv(unsigned long e, unsigned long s, const Term* t);

    bool is_fp_equal(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_lt(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_le(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_neg(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_add(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_sub(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_mul(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_div(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_isnan(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_isinf(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_iszero(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_issubnormal(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    // The outputs are source first, then target, the same order as the arguments of
    // make_fp_cast_symbol.
    bool is_fp_cast(const Symbol* sym, unsigned long* e1, unsigned long* s1, unsigned long* e2,
                    unsigned long* s2) const;
    bool is_fp_from_sbv(const Symbol* sym, unsigned long* w, unsigned long* e,
                        unsigned long* s) const;
    bool is_fp_from_ubv(const Symbol* sym, unsigned long* w, unsigned long* e,
                        unsigned long* s) const;
    // The format comes before the width, the other way round from is_fp_from_sbv, because each
    // lists source before target.
    bool is_fp_to_bv(const Symbol* sym, unsigned long* e, unsigned long* s, unsigned long* w) const;
    bool is_fp_as_ieeebv(const Symbol* sym, unsigned long* e, unsigned long* s) const;
    bool is_fp_from_ieeebv(const Symbol* sym, unsigned long* e, unsigned long* s) const;

    // ---- Substitution and copying -------------------------------------------
    // Replaces every occurrence of a key of map by its value, simultaneously
    // and once; map also receives the image of every rebuilt term.
    const Term* substitute(const Term* t, TermMap& map, bool share_marks, bool check_types);
    // Here sources[i] is replaced by replacements[i], so the lists are matched by position.
    // Replacing x by y and y by x at once turns f(x, y) into f(y, x), not f(x, x). A cache holding
    // images from one set of pairs must not be used with another set, or old images would be taken
    // for new ones.
    const Term* substitute(const Term* t, const std::vector<const Term*>& sources,
                           const std::vector<const Term*>& replacements, TermMap& cache,
                           bool share_marks);
    const Term* substitute(const Term* t, const std::vector<const Term*>& sources,
                           const std::vector<const Term*>& replacements);

    // Copies from another manager into this one.
    const Term* copy_term(const TermManager* source, const Term* t);
    // The values of subst are terms of this manager, used unchanged.
    const Term* copy_term_with_subst(const TermManager* source, const Term* t,
                                     const TermMap& subst);
    // Terms of the source cannot simply be passed to this manager's methods: its tables look
    // symbols and types up by address and would not find foreign ones.
    void copy_terms(const TermManager* source, const std::vector<const Term*>& terms,
                    std::vector<const Term*>& out, bool share_marks);
    void copy_symbols(const TermManager* source, const std::vector<const Symbol*>& symbols,
                      std::vector<const Symbol*>& out);
    void copy_types(const TermManager* source, const std::vector<const DataType*>& types,
                    std::vector<const DataType*>& out);

    // ---- Garbage collection -------------------------------------------------
    // Deletes every term, symbol and type that is neither standard nor
    // reachable from what is given.
    void gc(const std::vector<const Term*>& terms, const std::vector<const Symbol*>& symbols,
            const std::vector<const DataType*>& types);

private:
    // Being nested, this class may use the manager's private members; declaring it only by name
    // keeps its definition out of this header.
    class TermCopyCallback;

    void initialize_standard_signature();
    // Takes a braced list, so a fixed signature can be written in place, such as a rounding mode
    // and two operands, without building a vector as get_function_type requires.
    const DataType* make_function_type_of(std::initializer_list<const DataType*> args,
                                          const DataType* result);
    // Raises the error of a format wider than max_fp_exponent_width or
    // max_fp_significand_width.
    void check_fp_widths(unsigned long e, unsigned long s) const;
    // "rat", "int" or the type's name, for symbol names indexed by a type.
    void write_type_name(const DataType* t);
    // The text of a simple type; a compound type's components' names in "<...>", where a
    // compound component of a long name stands as "#k", k numbering the compound types named:
    // names grow with the number of types, never with the text of their components.
    std::string type_name(const DataType* t);
    // text_ keeps what was written until it is emptied. A name built without emptying it first
    // would begin with the previous name and so denote another symbol.
    void reset_text();
    // Writes to the stream it is given, as a const method cannot write to the shared text_;
    // printing a term therefore leaves a name under construction alone.
    void write_literal(std::ostream& out, const Term* t, int depth) const;

    // ---- Helpers of the bit-vector, floating-point and array builders -------
    // Fills the shared argument list, records the operation name and runs the
    // term-making step.
    const Term* make_application(const char* op_name, const Symbol* s,
                                 std::initializer_list<const Term*> args);
    // The term of the numeral symbol `name` of `type`, declared directly in
    // the signature (no backquotes, no tag) with `value` recorded.
    const Term* make_typed_numeral(const std::string& name, const DataType* type,
                                   const QNumber& value);
    // Operands of one format, optionally after a rounding mode; the result is
    // Bool for a predicate, else the format.
    const Symbol*
    make_fp_format_symbol(const char* stem, SymbolTag::tag tag,
                          hsh::HashMap<IEEEFloat::format, const Symbol*, Hasher>& reuse,
                          hsh::HashMap<const Symbol*, IEEEFloat::format>& recognition,
                          unsigned long e, unsigned long s, bool with_rounding,
                          unsigned long operands, bool predicate);
    // A pair of the key stands for BV(width) when its flag is set.
    const Symbol* make_fp_conversion_symbol(const char* stem, SymbolTag::tag tag,
                                            FormatCastCache& cache, const FPFormatCast& key,
                                            bool source_is_bv, bool target_is_bv,
                                            bool with_rounding);
    // Reports all four numbers of the key. For a side that is a bit-vector the exponent slot holds
    // 0 and the significand slot holds the width, so a caller asking for a width must read src_s
    // or dst_s.
    bool is_fp_conversion(const FormatCastCache& cache, const Symbol* sym, unsigned long* src_e,
                          unsigned long* src_s, unsigned long* dst_e, unsigned long* dst_s) const;
    // Takes one map where the other makers take two: arrays keep no map from symbol back to key.
    const Symbol* make_array_symbol(const char* stem, SymbolTag::tag tag, ArrayCache& cache,
                                    const DataType* index, const DataType* element);
    // With no reverse map to ask, the family is told by its tag, and the index and element types
    // have to come from the symbol itself.
    bool is_array_symbol(SymbolTag::tag tag, const Symbol* s, const DataType** index,
                         const DataType** element) const;

    // Members are destroyed in reverse order of declaration, so the term bank goes first, then the
    // signature, then the type universe. Terms thus go before the symbols they apply, and symbols
    // before their types; keep this order.
    std::unique_ptr<TypeUniverse> universe_;
    std::unique_ptr<Signature> signature_;
    std::unique_ptr<TermBank> bank_;

    // The standard types, symbols and terms below are plain pointers without initialisers here,
    // and the getters return them unchecked, so they must be set before anything else uses the
    // manager. They point to objects owned elsewhere and are not deleted through these fields.
    const DataType* bool_type_;
    const DataType* real_type_;
    const DataType* int_type_;
    const DataType* array_type_;
    const DataType* bv_type_;
    const DataType* fprounding_type_;
    const DataType* fp_type_;

    // This map and the next are inverses, as are the two format maps after them. An entry added to
    // or removed from one must be added to or removed from the other.
    hsh::HashMap<unsigned long, const DataType*> width_types_;
    hsh::HashMap<const DataType*, unsigned long> type_widths_;
    hsh::HashMap<IEEEFloat::format, const DataType*, Hasher> format_types_;
    hsh::HashMap<const DataType*, IEEEFloat::format> type_formats_;
    hsh::HashMap<std::string, const DataType*> simple_types_;

    // Keyed by address, like the symbol tables below. When a symbol is deleted its entry must go
    // as well, or a new symbol at the same address would inherit the old tag.
    hsh::HashMap<const Symbol*, SymbolTag::tag> tags_;

    const Symbol* true_symbol_;
    const Symbol* false_symbol_;
    const Symbol* and_symbol_;
    const Symbol* or_symbol_;
    const Symbol* not_symbol_;
    const Symbol* iff_symbol_;
    const Symbol* rat_eq_symbol_;
    const Symbol* rat_leq_symbol_;
    const Symbol* rat_plus_symbol_;
    const Symbol* rat_times_symbol_;
    const Symbol* int_eq_symbol_;
    const Symbol* int_leq_symbol_;
    const Symbol* int_plus_symbol_;
    const Symbol* int_times_symbol_;
    const Symbol* floor_symbol_;

    const Term* true_term_;
    const Term* false_term_;

    // Each of these sets answers whether a symbol belongs to the family, and the map beside it
    // finds the symbol of a type. A symbol must be in both or in neither.
    hsh::HashSet<const Symbol*> equality_symbols_;
    hsh::HashMap<const DataType*, const Symbol*> equality_symbol_of_type_;
    hsh::HashSet<const Symbol*> ite_symbols_;
    hsh::HashMap<const DataType*, const Symbol*> ite_symbol_of_type_;

    // numeral_cache_ points at the numbers stored here, so they must keep their addresses while
    // cached. Drop the cache entry before erasing a value, as hashing and comparing the key read
    // the number. The cache key is the value alone, so it cannot tell 5 in BV(4) from 5 in BV(8).
    hsh::HashMap<const Symbol*, QNumber> numeral_values_;
    // Keys point at values of numeral_values_.
    hsh::HashMap<const QNumber*, const Term*, NumberCache_hash_eq, NumberCache_hash_eq>
        numeral_cache_;
    // Keyed by the number itself, not by a pointer, so this pair of maps has no such tie between
    // them; they still have to hold the same symbols.
    hsh::HashMap<QNumber, const Symbol*, Hasher> congruence_symbols_;
    hsh::HashMap<const Symbol*, QNumber> congruence_moduli_;

    BVIndex2Cache bv_concat_;
    BVIndex2Cache bv_extract_;
    // One cache per operation, so the width alone is a sufficient key: 8-bit conjunction and 8-bit
    // disjunction both have key 8 but sit in different caches. A new operation needs its own
    // cache, and garbage collection has to clean that one too.
    WidthCache bv_not_;
    WidthCache bv_and_;
    WidthCache bv_or_;
    WidthCache bv_xor_;
    WidthCache bv_ult_;
    WidthCache bv_slt_;
    WidthCache bv_ule_;
    WidthCache bv_sle_;
    WidthCache bv_comp_;
    WidthCache bv_neg_;
    WidthCache bv_add_;
    WidthCache bv_sub_;
    WidthCache bv_mul_;
    WidthCache bv_udiv_;
    WidthCache bv_sdiv_;
    WidthCache bv_urem_;
    WidthCache bv_srem_;
    WidthCache bv_lshl_;
    WidthCache bv_lshr_;
    WidthCache bv_ashr_;
    BVIndex1Cache bv_rotate_left_;
    BVIndex1Cache bv_rotate_right_;
    BVIndex1Cache bv_zero_extend_;
    BVIndex1Cache bv_sign_extend_;

    // These hold only the way from types to symbol. Their keys contain type pointers, so an entry
    // becomes stale when its index or element type is deleted, not just when the symbol is.
    ArrayCache array_read_;
    ArrayCache array_write_;
    ArrayCache array_const_;

    const Symbol* fprounding_even_;
    const Symbol* fprounding_zero_;
    const Symbol* fprounding_plus_inf_;
    const Symbol* fprounding_minus_inf_;

    FormatCache fp_equal_;
    FormatCache fp_lt_;
    FormatCache fp_le_;
    FormatCache fp_neg_;
    FormatCache fp_add_;
    FormatCache fp_sub_;
    FormatCache fp_mul_;
    FormatCache fp_div_;
    FormatCache fp_isnan_;
    FormatCache fp_isinf_;
    FormatCache fp_iszero_;
    FormatCache fp_issubnormal_;
    // The conversions share one key layout but have a cache each: signed and unsigned conversion
    // from BV(32) to (8, 24) have the same key {0, 32, 8, 24} and would be confused in one map.
    FormatCastCache fp_cast_;
    FormatCastCache fp_to_bv_;
    FormatCastCache fp_from_ubv_;
    FormatCastCache fp_from_sbv_;
    FormatCastCache fp_as_ieeebv_;
    FormatCastCache fp_from_ieeebv_;

    WidthCache int_to_bv_;
    WidthCache int_from_sbv_;
    WidthCache int_from_ubv_;

    std::vector<const DataType*> type_list_;
    // Nested calls such as make_bv_add(make_bv_neg(x), y) work because C++ evaluates the operands
    // first: the inner call has finished with this list before the outer one fills it. Calling a
    // builder between filling the list and using it would overwrite the arguments.
    std::vector<const Term*> args_;
    // Only the pointer is kept, not a copy of the text, so the name must outlive its use; a string
    // literal does.
    const char* op_name_;
    std::ostringstream text_;
    // The names given by type_name, with the number of each.
    std::unordered_map<const DataType*, std::pair<std::string, std::size_t>> type_names_;
    bool typecheck_on_;
    bool simplify_on_;
    bool bool_args_refused_;
    // A plain pointer that set_simplifier just overwrites, so the object must live at least as
    // long as it is installed and simplification is on.
    TermSimplifier* simplifier_;
    std::uint32_t fresh_var_counter_;
    // Two bits per term id, lent to term visitors (all clear between walks).
    std::vector<bool> visit_marks_;
};

} // namespace zent

#endif
