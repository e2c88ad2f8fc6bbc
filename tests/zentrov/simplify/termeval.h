// An evaluator of the tests' own for solver terms: Booleans, bit-vectors of
// up to 64 bits with SMT-LIB semantics, exact integers and rationals,
// arrays as a default plus a finite map, and uninterpreted functions as
// fixed tables over their argument values. It is the oracle of the
// simplifier tests, so it shares no code with the simplifier.
#ifndef TESTS_ZENTROV_SIMPLIFY_TERMEVAL_H
#define TESTS_ZENTROV_SIMPLIFY_TERMEVAL_H

#include "zentrov/terms/termmanager.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace termeval {

using zent::DataType;
using zent::Term;
using zent::TermManager;
using zent::SymbolTag::tag;

// Raised when a rational leaves the range of the representation; the case
// is then skipped, never judged.
struct Overflow : std::runtime_error {
    Overflow() : std::runtime_error("rational overflow") {}
};

// A rational in lowest terms with a positive denominator.
struct Rat {
    // The default is 0/1, the one form of zero that normalize produces. Equality compares the two
    // fields directly, so it depends on this unique form.
    __int128 n = 0;
    __int128 d = 1;

    Rat() = default;
    Rat(long long num, long long den = 1) : n(num), d(den) { normalize(); }

    static __int128 checked(__int128 v) {
        // The bound is 2^100 in either direction. Two checked products therefore add up to at most
        // 2^101 in magnitude, which leaves the addition itself well inside 128 bits.
        const __int128 limit = static_cast<__int128>(1) << 100;
        if (v > limit || v < -limit) {
            throw Overflow();
        }
        return v;
    }
    // Euclid's algorithm on absolute values. With a = 0 it returns b, which is what turns 0/5 into
    // 0/1.
    static __int128 gcd(__int128 a, __int128 b) {
        a = a < 0 ? -a : a;
        b = b < 0 ? -b : b;
        while (b != 0) {
            __int128 t = a % b;
            a = b;
            b = t;
        }
        return a;
    }
    void normalize() {
        // The sign moves to the numerator before reduction. For example 6/-4 becomes -6/4, the
        // divisor is 2, and the result is -3/2.
        if (d < 0) {
            n = -n;
            d = -d;
        }
        __int128 g = gcd(n, d);
        if (g > 1) {
            n /= g;
            d /= g;
        }
        checked(n);
        checked(d);
    }
    // Takes 128-bit parts, which the constructor with long long parameters could not receive
    // without narrowing. The arithmetic operators build their results through here, so these come
    // out reduced and range-checked.
    static Rat make(__int128 num, __int128 den) {
        Rat r;
        r.n = num;
        r.d = den;
        r.normalize();
        return r;
    }
    bool is_integer() const { return d == 1; }
    Rat floor() const {
        // Integer division truncates towards zero, so negative fractions need one step down. For
        // -7/2 the quotient is -3 with remainder -1, giving -4; for 7/2 the quotient 3 is already
        // the floor.
        __int128 q = n / d;
        if (n % d != 0 && n < 0) {
            --q;
        }
        return make(q, 1);
    }
    // Parses the text of a QNumber: "n" or "n/d".
    static Rat parse(const std::string& text) {
        // Without a slash the position is npos, and substr(0, npos) then yields the whole text as
        // the numerator.
        std::size_t slash = text.find('/');
        long long num = std::stoll(text.substr(0, slash));
        long long den = slash == std::string::npos ? 1 : std::stoll(text.substr(slash + 1));
        return Rat(num, den);
    }
};

inline Rat operator+(const Rat& a, const Rat& b) {
    return Rat::make(Rat::checked(a.n * b.d) + Rat::checked(b.n * a.d), Rat::checked(a.d * b.d));
}
inline Rat operator-(const Rat& a, const Rat& b) {
    return Rat::make(Rat::checked(a.n * b.d) - Rat::checked(b.n * a.d), Rat::checked(a.d * b.d));
}
inline Rat operator*(const Rat& a, const Rat& b) {
    return Rat::make(Rat::checked(a.n * b.n), Rat::checked(a.d * b.d));
}
inline bool operator==(const Rat& a, const Rat& b) {
    return a.n == b.n && a.d == b.d;
}
inline bool operator<(const Rat& a, const Rat& b) {
    // Cross-multiplying keeps the direction of the comparison only because both denominators are
    // positive. For -1/2 and 1/3 it compares -3 with 2.
    return Rat::checked(a.n * b.d) < Rat::checked(b.n * a.d);
}
inline bool operator<=(const Rat& a, const Rat& b) {
    return !(b < a);
}

struct ArrayValue;

// A tagged value: BOOL and BV use bits, NUM uses num, and ARRAY uses array. The array is held by a
// pointer to const, so copying a value shares its contents and a write has to make a new
// ArrayValue.
struct Value {
    enum class Kind { BOOL, BV, NUM, ARRAY };
    Kind kind = Kind::BOOL;
    unsigned width = 0;
    std::uint64_t bits = 0;
    Rat num;
    std::shared_ptr<const ArrayValue> array;

    static Value boolean(bool b) {
        Value v;
        v.bits = b ? 1 : 0;
        return v;
    }
    static Value bv(std::uint64_t bits, unsigned width) {
        Value v;
        v.kind = Kind::BV;
        v.width = width;
        v.bits = bits;
        return v;
    }
    static Value number(const Rat& q) {
        Value v;
        v.kind = Kind::NUM;
        v.num = q;
        return v;
    }
    bool truth() const { return bits != 0; }
};

// Order of scalar values, for the keys of array maps.
struct ScalarLess {
    bool operator()(const Value& a, const Value& b) const {
        // Numbers are ordered by value and the other kinds by their bits. Widths are not compared,
        // since the keys of one map share the index type of its array.
        if (a.kind != b.kind) {
            return a.kind < b.kind;
        }
        if (a.kind == Value::Kind::NUM) {
            return a.num < b.num;
        }
        return a.bits < b.bits;
    }
};

// The map may hold entries equal to the default, so one array can have several representations.
// Compare arrays through read, as Program::equal does, and not map against map.
struct ArrayValue {
    Value default_value;
    std::map<Value, Value, ScalarLess> elements;

    const Value& read(const Value& index) const {
        auto found = elements.find(index);
        return found == elements.end() ? default_value : found->second;
    }
};

inline std::uint64_t mask(unsigned w) {
    // A shift by 64 is undefined for a 64-bit word, so full width is handled apart. For w = 3 the
    // result is 7.
    return w >= 64 ? ~0ULL : (1ULL << w) - 1;
}

inline std::int64_t signed_of(std::uint64_t a, unsigned w) {
    // A set top bit means the value stands for a - 2^w: with w = 4, the bits 13 give 13 - 16 = -3.
    // At 64 bits the cast alone does this.
    if (w < 64 && ((a >> (w - 1)) & 1)) {
        return static_cast<std::int64_t>(a) - static_cast<std::int64_t>(1ULL << w);
    }
    return static_cast<std::int64_t>(a);
}

// The bit-vector operations of SMT-LIB on w-bit values.
inline std::uint64_t bv_neg(std::uint64_t a, unsigned w) {
    return (0 - a) & mask(w);
}
inline std::uint64_t bv_udiv(std::uint64_t a, std::uint64_t b, unsigned w) {
    // Division by zero is defined and gives all ones, so at width 4 the quotient 7 / 0 is 15. The
    // remainder by zero is the dividend.
    return b == 0 ? mask(w) : a / b;
}
inline std::uint64_t bv_urem(std::uint64_t a, std::uint64_t b) {
    return b == 0 ? a : a % b;
}
inline bool bv_msb(std::uint64_t a, unsigned w) {
    return (a >> (w - 1)) & 1;
}
inline std::uint64_t bv_sdiv(std::uint64_t a, std::uint64_t b, unsigned w) {
    bool sa = bv_msb(a, w);
    bool sb = bv_msb(b, w);
    // Divides magnitudes and negates the quotient when the signs differ. At width 4, -7 / 2 is 9
    // and 2 as bits: 7 / 2 = 3, negated to 13, which is -3. With divisor zero a negative dividend
    // gives 1 and any other gives all ones.
    std::uint64_t q = bv_udiv(sa ? bv_neg(a, w) : a, sb ? bv_neg(b, w) : b, w);
    return sa != sb ? bv_neg(q, w) : q;
}
inline std::uint64_t bv_srem(std::uint64_t a, std::uint64_t b, unsigned w) {
    bool sa = bv_msb(a, w);
    std::uint64_t r = bv_urem(sa ? bv_neg(a, w) : a, bv_msb(b, w) ? bv_neg(b, w) : b);
    // The remainder takes the sign of the dividend, whatever the divisor's sign. At width 4, -7 by
    // 2 leaves 1, negated to 15, which is -1.
    return sa ? bv_neg(r, w) : r;
}
inline std::uint64_t bv_shl(std::uint64_t a, std::uint64_t b, unsigned w) {
    // The distance is the full value of the second operand and may exceed 63, where the built-in
    // shift is undefined. The test for b >= w must come first.
    return b >= w ? 0 : (a << b) & mask(w);
}
inline std::uint64_t bv_lshr(std::uint64_t a, std::uint64_t b, unsigned w) {
    return b >= w ? 0 : a >> b;
}
inline std::uint64_t bv_ashr(std::uint64_t a, std::uint64_t b, unsigned w) {
    if (!bv_msb(a, w)) {
        return bv_lshr(a, b, w);
    }
    if (b >= w) {
        return mask(w);
    }
    // The second part fills the vacated top bits with ones. At width 4, shifting 1000 right by 1
    // gives 0100, the fill is 1000, and the result is 1100.
    return ((a >> b) | (mask(w) & ~(mask(w) >> b))) & mask(w);
}
inline std::uint64_t bv_rol(std::uint64_t a, std::uint64_t k, unsigned w) {
    k %= w;
    // Distance zero returns early because w - k would then be w, an undefined shift at 64 bits. At
    // width 4, rotating 1001 by 1 gives 0011.
    return k == 0 ? a : ((a << k) | (a >> (w - k))) & mask(w);
}

class BitEvaluator;

// A term compiled into its distinct subterms, children first.
class Program {
public:
    Program(TermManager& tm, const Term* root) : tm_(tm) {
        // Slots by term; a list, as compiled terms are small.
        std::vector<std::pair<const Term*, int>> index;
        // An explicit stack replaces recursion. A term is popped twice: first it is pushed back as
        // expanded beneath its children, then, when these have slots, it gets its own. For and(p,
        // not p) the slots are p = 0, not p = 1 and the conjunction = 2, so the root comes last.
        std::vector<std::pair<const Term*, bool>> stack{{root, false}};
        while (!stack.empty()) {
            auto [t, expanded] = stack.back();
            stack.pop_back();
            // A shared subterm can be pushed by several parents before it has a slot. The later
            // copies are dropped here, which keeps one slot per distinct term.
            if (slot_of(index, t) >= 0) {
                continue;
            }
            if (!expanded && t->get_arity() > 0) {
                stack.push_back({t, true});
                for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                    stack.push_back({t->get_child(i), false});
                }
                continue;
            }
            // The slot is the size of nodes_ before the push, so index and nodes_ must grow
            // together. The term's own entry does no harm to compile, which looks up children
            // only.
            index.emplace_back(t, static_cast<int>(nodes_.size()));
            nodes_.push_back(compile(t, index));
        }
    }

    // The free constants, in the order of first appearance.
    const std::vector<const Term*>& variables() const { return variables_; }

    Value run(const std::function<Value(const Term*)>& value_of) {
        // The slots are sized before the loop because step holds references into them. Each node
        // reads only earlier slots, and value_of is asked once per variable in a run. Results of
        // the previous run are overwritten.
        slots_.resize(nodes_.size());
        for (std::size_t k = 0; k < nodes_.size(); ++k) {
            slots_[k] = step(nodes_[k], value_of);
        }
        return slots_.back();
    }

    // For terms over Boolean and bit-vector variables only (integers only
    // as small conversions): the bits of the root under each of count
    // assignments into out, column(v) holding v's bits. The node buffers
    // are kept from call to call.
    void run_all(std::size_t count,
                 const std::function<const std::vector<std::uint64_t>&(const Term*)>& column,
                 std::vector<std::uint64_t>& out) {
        // The buffers are static and so shared by all Programs. They only grow, and the first
        // count entries of a node are rewritten before anything reads them. The column callback
        // must not start another run_all, which would overwrite them midway.
        static std::vector<std::vector<std::uint64_t>> values;
        if (values.size() < nodes_.size()) {
            values.resize(nodes_.size());
        }
        for (std::size_t k = 0; k < nodes_.size(); ++k) {
            const Node& n = nodes_[k];
            std::vector<std::uint64_t>& node_values = values[k];
            node_values.resize(count);
            if (n.op == Op::VARIABLE) {
                const std::vector<std::uint64_t>& c = column(n.term);
                // A column must hold at least count entries.
                std::copy(c.begin(), c.begin() + count, node_values.begin());
                continue;
            }
            if (n.op == Op::CONSTANT) {
                const Value& v = constants_[n.constant];
                // An integer constant enters as the low 64 bits of its numerator, so -1 becomes
                // all ones. The conversion to bit-vectors then only has to mask it.
                bool integer = v.kind == Value::Kind::NUM && v.num.is_integer();
                std::fill(node_values.begin(), node_values.end(),
                          integer ? static_cast<std::uint64_t>(v.num.n) : v.bits);
                continue;
            }
            // The three conversions are not marked bits_only, yet bits_step can handle them on
            // 64-bit words. Other integer, array or function nodes are rejected here.
            if (!n.bits_only && n.op != Op::TO_BV && n.op != Op::FROM_SBV && n.op != Op::FROM_UBV) {
                throw std::logic_error("not a term over bits");
            }
            // Unused argument slots are 0, so these pointers are valid even for a unary operation.
            // The arity tests below then pass 0 in place of the unrelated value.
            const std::uint64_t* a = values[n.arg[0]].data();
            const std::uint64_t* b = values[n.arg[1]].data();
            const std::uint64_t* c = values[n.arg[2]].data();
            std::size_t arity = n.term->get_arity();
            for (std::size_t i = 0; i < count; ++i) {
                node_values[i] = bits_step(n, a[i], arity > 1 ? b[i] : 0, arity > 2 ? c[i] : 0);
            }
        }
        out.assign(values[nodes_.size() - 1].begin(), values[nodes_.size() - 1].begin() + count);
    }

    // Equality of two values of one type.
    static bool equal(const TermManager& tm, const Value& a, const Value& b, const DataType* type) {
        switch (a.kind) {
        case Value::Kind::BOOL:
        case Value::Kind::BV:
            return a.bits == b.bits;
        case Value::Kind::NUM:
            return a.num == b.num;
        case Value::Kind::ARRAY:
            break;
        }
        // Arrays are equal when they agree at every index, whatever their representation. Over a
        // Boolean index, default 0 with 1 written at both indices equals default 1, so finite
        // domains are enumerated without comparing defaults.
        const DataType* index_type;
        const DataType* element_type;
        tm.is_array_type(type, &index_type, &element_type);
        unsigned long w = 0;
        std::vector<Value> domain;
        if (index_type == tm.get_bool_type()) {
            domain = {Value::boolean(false), Value::boolean(true)};
        } else if (tm.is_bv_type(index_type, &w)) {
            // The limit keeps the enumeration to at most 4096 indices per comparison.
            if (w > 12) {
                throw std::logic_error("index domain too large to enumerate");
            }
            for (std::uint64_t i = 0; i <= mask(w); ++i) {
                domain.push_back(Value::bv(i, w));
            }
        } else {
            // Infinitely many indices: one of them holds both defaults.
            if (!equal(tm, a.array->default_value, b.array->default_value, element_type)) {
                return false;
            }
            // With equal defaults, two arrays can differ only where one of them was written. An
            // index written in both is listed twice, which costs a repeated comparison and nothing
            // more.
            for (const auto& e : a.array->elements) {
                domain.push_back(e.first);
            }
            for (const auto& e : b.array->elements) {
                domain.push_back(e.first);
            }
        }
        for (const Value& i : domain) {
            if (!equal(tm, a.array->read(i), b.array->read(i), element_type)) {
                return false;
            }
        }
        return true;
    }

private:
    // BitEvaluator reuses Node, Op, decode_operator and bits_step, so both evaluators give bit
    // operations the same meaning.
    friend class BitEvaluator;

    // CONSTANT and VARIABLE are assigned by compile, the others by decode_operator. A new
    // operation needs a case there, and then one in bits_step or, if it works on numbers or
    // arrays, one in step plus an entry in the false list of on_bits, whose default is true.
    enum class Op {
        CONSTANT,
        VARIABLE,
        AND,
        OR,
        NOT,
        IFF,
        ITE,
        EQ,
        LEQ,
        PLUS,
        TIMES,
        FLOOR,
        MOD_CONGR,
        UF,
        READ,
        WRITE,
        ARRAY_CONST,
        CONCAT,
        EXTRACT,
        BVNOT,
        BVAND,
        BVOR,
        BVXOR,
        ULT,
        SLT,
        ULE,
        SLE,
        COMP,
        NEG,
        ADD,
        SUB,
        MUL,
        UDIV,
        SDIV,
        UREM,
        SREM,
        SHL,
        LSHR,
        ASHR,
        ROL,
        ROR,
        ZEXT,
        SEXT,
        TO_BV,
        FROM_SBV,
        FROM_UBV
    };

    // p1 and p2 depend on op: p1 holds a modulus, a rotation distance, a function's id or the
    // width of the low half of a concatenation. p2 is the lowest bit of an extraction and
    // otherwise the width of the first argument. width is 0 when the result is not a bit-vector,
    // and type is the operand type for EQ.
    struct Node {
        const Term* term;
        Op op;
        int arg[3];
        unsigned long p1;
        unsigned long p2;
        unsigned width;
        // Index into constants_ of a constant, or of a congruence's modulus.
        int constant;
        const DataType* type;
        bool bits_only;
    };

    int add_constant(const Value& v) {
        constants_.push_back(v);
        // An index is returned, not a pointer, because constants_ may reallocate while compilation
        // continues.
        return static_cast<int>(constants_.size()) - 1;
    }

    static unsigned width_of(const TermManager& tm, const DataType* type) {
        // Zero marks a type that is not a bit-vector. The tests for width > 0 elsewhere depend on
        // that.
        unsigned long w = 0;
        tm.is_bv_type(type, &w);
        return static_cast<unsigned>(w);
    }

    static int slot_of(const std::vector<std::pair<const Term*, int>>& index, const Term* t) {
        for (const auto& entry : index) {
            if (entry.first == t) {
                return entry.second;
            }
        }
        // No slot is -1 because 0 is a valid one. The constructor uses this to tell whether a term
        // has been compiled.
        return -1;
    }

    Node compile(const Term* t, const std::vector<std::pair<const Term*, int>>& index) {
        Node n{};
        n.term = t;
        const zent::Symbol* s = t->get_symbol();
        n.type = s->get_output_type();
        n.width = width_of(tm_, n.type);
        for (std::uint64_t i = 0; i < t->get_arity() && i < 3; ++i) {
            n.arg[i] = slot_of(index, t->get_child(i));
        }
        zent::QNumber value;
        // Truth values and numerals are recognised before the arity test below. Otherwise true,
        // which has no arguments, would be listed as a free variable.
        if (t == tm_.make_true() || t == tm_.make_false()) {
            n.op = Op::CONSTANT;
            n.constant = add_constant(Value::boolean(t == tm_.make_true()));
            return n;
        }
        if (tm_.is_number(s, &value)) {
            n.op = Op::CONSTANT;
            if (n.width > 0) {
                n.constant = add_constant(Value::bv(std::stoull(value.to_str()), n.width));
            } else if (tm_.is_fp_type(n.type, nullptr, nullptr)) {
                throw std::logic_error("floating-point terms are not evaluated");
            } else {
                n.constant = add_constant(Value::number(Rat::parse(value.to_str())));
            }
            return n;
        }
        if (t->get_arity() == 0) {
            n.op = Op::VARIABLE;
            variables_.push_back(t);
            return n;
        }
        Node decoded = decode_operator(tm_, t);
        decoded.term = t;
        // The decoded node knows nothing of slots, so those found above are copied into it.
        std::copy(n.arg, n.arg + 3, decoded.arg);
        return decoded;
    }

    // The operation of an application, its parameters read from the symbol
    // and the argument types; the argument slots are left to the caller.
    static Node decode_operator(TermManager& tm, const Term* t) {
        Node n{};
        n.term = t;
        const zent::Symbol* s = t->get_symbol();
        n.type = s->get_output_type();
        n.width = width_of(tm, n.type);
        zent::QNumber value;
        // Reads the first child, so the term must have at least one argument. Callers deal with
        // constants and variables beforehand.
        const DataType* arg_type = t->get_child(0)->get_symbol()->get_output_type();
        unsigned arg_width = width_of(tm, arg_type);
        switch (tm.get_tag(s)) {
        case tag::AND:
            n.op = Op::AND;
            break;
        case tag::OR:
            n.op = Op::OR;
            break;
        case tag::NOT:
            n.op = Op::NOT;
            break;
        case tag::IFF:
            n.op = Op::IFF;
            break;
        case tag::ITE:
            n.op = Op::ITE;
            break;
        case tag::EQ:
            n.op = Op::EQ;
            // The result of an equality is Boolean, which says nothing about how to compare. The
            // operand type is kept instead, so that equal can find the index and element types of
            // arrays.
            n.type = arg_type;
            break;
        case tag::LEQ:
            n.op = Op::LEQ;
            break;
        case tag::PLUS:
            n.op = Op::PLUS;
            break;
        case tag::TIMES:
            n.op = Op::TIMES;
            break;
        case tag::FLOOR:
            n.op = Op::FLOOR;
            break;
        case tag::INT_MOD_CONGR:
            n.op = Op::MOD_CONGR;
            tm.is_int_modular_congruence(s, &value);
            n.p1 = std::stoul(value.to_str());
            break;
        case tag::ARRAY_READ:
            n.op = Op::READ;
            break;
        case tag::ARRAY_WRITE:
            n.op = Op::WRITE;
            break;
        case tag::ARRAY_CONST:
            n.op = Op::ARRAY_CONST;
            break;
        case tag::BV_CONCAT:
            n.op = Op::CONCAT;
            // The second operand forms the low bits, so its width is how far the first must be
            // shifted.
            n.p1 = width_of(tm, t->get_child(1)->get_symbol()->get_output_type());
            break;
        case tag::BV_EXTRACT:
            n.op = Op::EXTRACT;
            tm.is_bv_extract(s, &n.p1, &n.p2, nullptr);
            break;
        case tag::BV_NOT:
            n.op = Op::BVNOT;
            break;
        case tag::BV_AND:
            n.op = Op::BVAND;
            break;
        case tag::BV_OR:
            n.op = Op::BVOR;
            break;
        case tag::BV_XOR:
            n.op = Op::BVXOR;
            break;
        case tag::BV_ULT:
            n.op = Op::ULT;
            break;
        case tag::BV_SLT:
            n.op = Op::SLT;
            break;
        case tag::BV_ULE:
            n.op = Op::ULE;
            break;
        case tag::BV_SLE:
            n.op = Op::SLE;
            break;
        case tag::BV_COMP:
            n.op = Op::COMP;
            break;
        case tag::BV_NEG:
            n.op = Op::NEG;
            break;
        case tag::BV_ADD:
            n.op = Op::ADD;
            break;
        case tag::BV_SUB:
            n.op = Op::SUB;
            break;
        case tag::BV_MUL:
            n.op = Op::MUL;
            break;
        case tag::BV_UDIV:
            n.op = Op::UDIV;
            break;
        case tag::BV_SDIV:
            n.op = Op::SDIV;
            break;
        case tag::BV_UREM:
            n.op = Op::UREM;
            break;
        case tag::BV_SREM:
            n.op = Op::SREM;
            break;
        case tag::BV_LSHL:
            n.op = Op::SHL;
            break;
        case tag::BV_LSHR:
            n.op = Op::LSHR;
            break;
        case tag::BV_ASHR:
            n.op = Op::ASHR;
            break;
        case tag::BV_ROL:
            n.op = Op::ROL;
            tm.is_bv_rotate_left(s, &n.p1, nullptr);
            break;
        case tag::BV_ROR:
            n.op = Op::ROR;
            tm.is_bv_rotate_right(s, &n.p1, nullptr);
            break;
        case tag::BV_ZEXT:
            n.op = Op::ZEXT;
            break;
        case tag::BV_SEXT:
            n.op = Op::SEXT;
            break;
        case tag::INT_TO_BV:
            n.op = Op::TO_BV;
            break;
        case tag::INT_FROM_SBV:
            n.op = Op::FROM_SBV;
            break;
        case tag::INT_FROM_UBV:
            n.op = Op::FROM_UBV;
            break;
        case tag::UNKNOWN:
            if (!tm.is_uninterpreted_function(s)) {
                throw std::logic_error("no semantics for " + std::string(s->get_name()));
            }
            n.op = Op::UF;
            // The id enters the hash in uninterpreted, so different functions get different
            // tables.
            n.p1 = s->get_id();
            break;
        default:
            throw std::logic_error("no semantics for " + std::string(s->get_name()));
        }
        n.p2 = n.op == Op::EXTRACT ? n.p2 : arg_width;
        // An if-then-else or equality of numbers or arrays works on values.
        bool scalar_bits = n.op == Op::EQ ? (arg_type == tm.get_bool_type() || arg_width > 0)
                                          : (n.type == tm.get_bool_type() || n.width > 0);
        // An if-then-else over integers fails the second condition and is evaluated by step on
        // whole values, while one over bit-vectors goes through bits_step.
        n.bits_only = on_bits(n.op) && scalar_bits;
        return n;
    }

    // A fixed function of the symbol and the argument values.
    Value uninterpreted(const Node& n) const {
        // Hashes the function's id and its arguments. Equal arguments always give equal results,
        // as a function requires; for numbers this rests on rationals having one reduced form.
        std::uint64_t h = 1469598103934665603ULL ^ n.p1;
        auto mix = [&h](std::uint64_t x) { h = (h ^ x) * 1099511628211ULL; };
        for (std::uint64_t i = 0; i < n.term->get_arity(); ++i) {
            const Value& a = slots_[n.arg[i]];
            if (a.kind == Value::Kind::NUM) {
                mix(static_cast<std::uint64_t>(a.num.n));
                mix(static_cast<std::uint64_t>(a.num.d));
            } else if (a.kind == Value::Kind::ARRAY) {
                throw std::logic_error("array arguments of functions are not evaluated");
            } else {
                mix(a.bits);
            }
        }
        // Folds high bits into the low ones, from which the Boolean and bit-vector results are
        // taken.
        h ^= h >> 29;
        if (n.type == tm_.get_bool_type()) {
            return Value::boolean(h & 1);
        }
        if (n.width > 0) {
            return Value::bv(h & mask(n.width), n.width);
        }
        // Numbers are kept small, from -4 to 4. For a non-integer type k is halved, so k = 3 gives
        // 3/2 and fractions occur too.
        long long k = static_cast<long long>(h % 9) - 4;
        return Value::number(n.type == tm_.get_integer_type() ? Rat(k) : Rat(k, 2));
    }

    // The operations on Boolean and bit-vector operands, on their bits.
    static bool on_bits(Op op) {
        switch (op) {
        case Op::CONSTANT:
        case Op::VARIABLE:
        case Op::LEQ:
        case Op::PLUS:
        case Op::TIMES:
        case Op::FLOOR:
        case Op::MOD_CONGR:
        case Op::UF:
        case Op::READ:
        case Op::WRITE:
        case Op::ARRAY_CONST:
        // The conversions are listed although bits_step has cases for them: in step an integer
        // operand lives in num, not in bits.
        case Op::TO_BV:
        case Op::FROM_SBV:
        case Op::FROM_UBV:
            return false;
        default:
            return true;
        }
    }

    static std::uint64_t bits_step(const Node& n, std::uint64_t a, std::uint64_t b,
                                   std::uint64_t c) {
        // Operands are expected to have no bits above their width, and the results keep to that,
        // so equality and unsigned order can compare whole words. Signed comparisons need aw,
        // because their own result is Boolean and w is 0.
        unsigned w = n.width;
        unsigned aw = static_cast<unsigned>(n.p2);
        switch (n.op) {
        case Op::AND:
            return a & b;
        case Op::OR:
            return a | b;
        case Op::NOT:
            return a ^ 1;
        case Op::IFF:
            return a == b;
        case Op::ITE:
            return a ? b : c;
        case Op::EQ:
            return a == b;
        case Op::CONCAT:
            // With p1 = 4, the halves 1010 and 0011 give 10100011.
            return ((a << n.p1) | b) & mask(w);
        case Op::EXTRACT:
            return (a >> n.p2) & mask(w);
        case Op::BVNOT:
            return ~a & mask(w);
        case Op::BVAND:
            return a & b;
        case Op::BVOR:
            return a | b;
        case Op::BVXOR:
            return a ^ b;
        case Op::ULT:
            return a < b;
        case Op::SLT:
            return signed_of(a, aw) < signed_of(b, aw);
        case Op::ULE:
            return a <= b;
        case Op::SLE:
            return signed_of(a, aw) <= signed_of(b, aw);
        case Op::COMP:
            return a == b;
        case Op::NEG:
            return bv_neg(a, w);
        case Op::ADD:
            return (a + b) & mask(w);
        case Op::SUB:
            return (a - b) & mask(w);
        case Op::MUL:
            return (a * b) & mask(w);
        case Op::UDIV:
            return bv_udiv(a, b, w);
        case Op::SDIV:
            return bv_sdiv(a, b, w);
        case Op::UREM:
            return bv_urem(a, b);
        case Op::SREM:
            return bv_srem(a, b, w);
        case Op::SHL:
            return bv_shl(a, b, w);
        case Op::LSHR:
            return bv_lshr(a, b, w);
        case Op::ASHR:
            return bv_ashr(a, b, w);
        case Op::ROL:
            return bv_rol(a, n.p1, w);
        case Op::ROR:
            // Rotating right by k is rotating left by w - k. At width 4, right by 1 is left by 3;
            // a multiple of w yields w, which bv_rol reduces to 0.
            return bv_rol(a, w - n.p1 % w, w);
        case Op::ZEXT:
            return a;
        case Op::SEXT:
            // Sets the bits between the old and the new width when the sign bit is set: from 4 to
            // 8 bits, 1001 becomes 11111001.
            return bv_msb(a, aw) ? (a | (mask(w) & ~mask(aw))) : a;
        // Integers as 64-bit two's complement words (run_all only).
        case Op::TO_BV:
            return a & mask(w);
        case Op::FROM_SBV:
            return static_cast<std::uint64_t>(signed_of(a, aw));
        case Op::FROM_UBV:
            return a;
        default:
            throw std::logic_error("not an operation on bits");
        }
    }

    Value step(const Node& n, const std::function<Value(const Term*)>& value_of) {
        // For nodes with fewer arguments the spare references point at slot 0. They are valid but
        // carry no meaning, so a case must read only the operands it has.
        const Value& a = slots_[n.arg[0]];
        const Value& b = slots_[n.arg[1]];
        const Value& c = slots_[n.arg[2]];
        if (n.bits_only) {
            std::uint64_t r = bits_step(n, a.bits, b.bits, c.bits);
            // A width of 0 means the result is Boolean, as for the comparisons. COMP has a
            // bit-vector result and keeps its width.
            return n.width > 0 ? Value::bv(r, n.width) : Value::boolean(r != 0);
        }
        unsigned w = n.width;
        unsigned aw = static_cast<unsigned>(n.p2);
        switch (n.op) {
        case Op::CONSTANT:
            return constants_[n.constant];
        case Op::VARIABLE:
            return value_of(n.term);
        case Op::ITE:
            return a.truth() ? b : c;
        case Op::EQ:
            return Value::boolean(equal(tm_, a, b, n.type));
        case Op::LEQ:
            return Value::boolean(a.num <= b.num);
        case Op::PLUS:
            return Value::number(a.num + b.num);
        case Op::TIMES:
            return Value::number(a.num * b.num);
        case Op::FLOOR:
            return Value::number(a.num.floor());
        case Op::MOD_CONGR: {
            Rat diff = a.num - b.num;
            // The sign of the difference does not matter, since a multiple of the modulus leaves
            // remainder 0 either way. For 1 and 7 modulo 3 the difference is -6, and the result is
            // true.
            return Value::boolean(diff.is_integer() && diff.n % static_cast<__int128>(n.p1) == 0);
        }
        case Op::UF:
            return uninterpreted(n);
        case Op::READ:
            return a.array->read(b);
        case Op::WRITE: {
            // The operand array may still be in use by other slots, so the write goes into a copy.
            // A second write at the same index replaces the first.
            auto array = std::make_shared<ArrayValue>(*a.array);
            array->elements[b] = c;
            Value v;
            v.kind = Value::Kind::ARRAY;
            v.array = array;
            return v;
        }
        case Op::ARRAY_CONST: {
            auto array = std::make_shared<ArrayValue>();
            array->default_value = a;
            Value v;
            v.kind = Value::Kind::ARRAY;
            v.array = array;
            return v;
        }
        case Op::TO_BV: {
            // The remainder takes the sign of the numerator and is moved into range by adding 2^w:
            // at width 4, -3 becomes 13. In 128 bits, 2^64 is still representable.
            __int128 m = static_cast<__int128>(1) << w;
            __int128 r = a.num.n % m;
            if (r < 0) {
                r += m;
            }
            return Value::bv(static_cast<std::uint64_t>(r), w);
        }
        case Op::FROM_SBV:
            return Value::number(Rat(signed_of(a.bits, aw)));
        case Op::FROM_UBV:
            return Value::number(Rat(static_cast<long long>(a.bits)));
        default:
            throw std::logic_error("unknown operation");
        }
    }

    TermManager& tm_;
    std::vector<Node> nodes_;
    // Slot k holds the value of nodes_[k] from the latest run.
    std::vector<Value> slots_;
    std::vector<Value> constants_;
    std::vector<const Term*> variables_;
};

// Evaluates small terms over bits one assignment at a time without
// compiling them: the operation of each symbol is decoded once and kept, so
// that many small terms cost no allocation each.
class BitEvaluator {
public:
    explicit BitEvaluator(TermManager& tm) : tm_(tm) {}

    // values[k] holds the bits of vars[k].
    std::uint64_t eval(const Term* t, const std::vector<const Term*>& vars,
                       const std::vector<std::uint64_t>& values) {
        // This reference is held across the recursive calls below, which may add entries. That
        // works because std::map leaves references to its elements valid on insertion; a container
        // that moves its elements would break it.
        const Entry& e = entry(t);
        if (e.kind == Entry::CONSTANT) {
            return e.bits;
        }
        if (e.kind == Entry::VARIABLE) {
            for (std::size_t k = 0; k < vars.size(); ++k) {
                // Variables are matched by term pointer, so vars must hold the very terms that
                // occur in t, in the same order as values.
                if (vars[k] == t) {
                    return values[k];
                }
            }
            throw std::logic_error("unassigned variable");
        }
        std::uint64_t a[3] = {0, 0, 0};
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            // Children are evaluated anew at every occurrence, with no memory of shared subterms.
            // This suits small terms; Program evaluates a shared subterm once.
            a[i] = eval(t->get_child(i), vars, values);
        }
        return Program::bits_step(e.node, a[0], a[1], a[2]);
    }

private:
    struct Entry {
        enum Kind { CONSTANT, VARIABLE, OPERATOR } kind;
        std::uint64_t bits;
        Program::Node node;
    };

    const Entry& entry(const Term* t) {
        const zent::Symbol* s = t->get_symbol();
        // Entries are keyed by symbol, so all applications of one operator share a decoding. The
        // node keeps the first term seen with that symbol, which is harmless because bits_step
        // never reads it.
        auto found = entries_.find(s);
        if (found != entries_.end()) {
            return found->second;
        }
        Entry e{Entry::OPERATOR, 0, Program::Node{}};
        zent::QNumber value;
        if (t == tm_.make_true() || t == tm_.make_false()) {
            e.kind = Entry::CONSTANT;
            e.bits = t == tm_.make_true();
        } else if (tm_.is_number(s, &value)) {
            e.kind = Entry::CONSTANT;
            std::string digits = value.to_str();
            // Negative integers are stored as two's complement words, so -1 becomes all ones.
            // Other numerals are read as unsigned, which admits 64-bit constants with the top bit
            // set.
            e.bits = digits[0] == '-' ? static_cast<std::uint64_t>(std::stoll(digits))
                                      : std::stoull(digits);
        } else if (t->get_arity() == 0) {
            e.kind = Entry::VARIABLE;
        } else {
            e.node = Program::decode_operator(tm_, t);
            Program::Op op = e.node.op;
            if (!e.node.bits_only && op != Program::Op::TO_BV && op != Program::Op::FROM_SBV &&
                op != Program::Op::FROM_UBV) {
                throw std::logic_error("not a term over bits");
            }
        }
        return entries_.emplace(s, e).first->second;
    }

    TermManager& tm_;
    std::map<const zent::Symbol*, Entry> entries_;
};

} // namespace termeval

#endif
