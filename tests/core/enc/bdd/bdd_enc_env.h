/*
 * Gives a test two separate readings of one flat expression: a diagram built by BddEnc, and a
 * Value computed by walking the expression tree in plain C++ arithmetic. A test declares its
 * symbols, calls commit to create the encodings, builds diagrams with to_bdd and then walks
 * for_each_assignment. Each step of that walk supplies the same assignment in two forms: named
 * values for eval, and a bit vector, ordered by diagram index, for the diagram. Both forms come
 * from one counter over the variables' bits, which keeps them in step. The fixture owns the
 * encodings and the kept diagrams until TearDown.
 */
#ifndef TESTS_CORE_ENC_BDD_BDD_ENC_ENV_H
#define TESTS_CORE_ENC_BDD_BDD_ENC_ENV_H

// The library with a model layer declared by hand, its Boolean and BDD encodings, and an
// evaluator of flat expressions over values of the variables: the oracle the encoding's diagrams
// are checked against under every assignment of the variables' bits.

#include "tests/core/compile/flatten_env.h"
#include "tests/core/enc/bit_eval.h"

#include "core/dd/VarsHandler.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bdd/BddEnc_private.h"
#include "core/enc/bool/BitValues.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/utils/entry_points.h"
#include "core/utils/word_number.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bdd_enc_test {

// A value of the oracle.
struct Value {
    // The kind decides which of the fields below carry meaning; the others stay at their defaults.
    // A default-built Value is boolean false, which also serves as the filler result where decode
    // or eval has no value to give.
    enum Kind { BOOL, INT, SYMBOL, WORD, SET } kind = BOOL;
    bool b = false;
    long long i = 0;
    node_ptr symbol = nullptr;
    uint64_t bits = 0;
    int width = 0;
    bool is_signed = false;
    std::vector<Value> members; // of a set

    static Value boolean(bool value) {
        Value v;
        v.kind = BOOL;
        v.b = value;
        return v;
    }
    static Value integer(long long value) {
        Value v;
        v.kind = INT;
        v.i = value;
        return v;
    }
    // Masks the bits to the width, so callers can pass unmasked results and get arithmetic modulo
    // 2^width: 0x1FF at width 8 is stored as 0xFF. Width 64 skips the mask because shifting a
    // 64-bit one by 64 is undefined.
    static Value word(uint64_t bits, int width, bool is_signed) {
        Value v;
        v.kind = WORD;
        v.width = width;
        v.bits = width >= 64 ? bits : bits & ((uint64_t{1} << width) - 1);
        v.is_signed = is_signed;
        return v;
    }
    // Reads the bits as two's complement by subtracting 2^width when the top bit is set: 1101 at
    // width 4 is 13 - 16 = -3. At width 64 the cast alone does this. It ignores is_signed, so the
    // caller picks this reading.
    long long signed_value() const {
        if (width < 64 && ((bits >> (width - 1)) & 1) != 0) {
            return (long long)bits - (1LL << width);
        }
        return (long long)bits;
    }
    // Values of different kinds are unequal, so boolean true does not match integer 1. Words must
    // agree in width as well as bits, while signedness is not compared. Symbols compare by node
    // pointer, which relies on constant_value passing them through NodeMgr_find_atom.
    bool operator==(const Value& other) const {
        if (kind != other.kind) {
            return false;
        }
        switch (kind) {
        case BOOL:
            return b == other.b;
        case INT:
            return i == other.i;
        case SYMBOL:
            return symbol == other.symbol;
        case WORD:
            return bits == other.bits && width == other.width;
        // Sets have no equality here, not even with themselves; membership is tested element by
        // element in eval's SETIN case.
        case SET:
            return false;
        }
        return false;
    }
};

// Fallback for the booleanisation test until the compiler registers its own: every variable of
// finite type (words only when they count).
inline bool finite_variable(SymbTable_ptr table, node_ptr var, bool words_unbooleanizable,
                            hash_ptr) {
    // Constants and other non-variable symbols are refused first, before a variable type is asked
    // for.
    if (!SymbTable_is_symbol_var(table, var)) {
        return false;
    }
    SymbType_ptr type = SymbTable_get_var_type(table, var);
    if (SymbType_is_word(type)) {
        return !words_unbooleanizable;
    }
    return SymbType_is_enum(type) || SymbType_is_boolean(type);
}

} // namespace bdd_enc_test

class BddEncEnv : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        StreamMgr_set_output_stream(streams, output_file.release());
        // Both are borrowed from the environment that the base SetUp prepared; TearDown does not
        // free them.
        dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
        handler = (VarsHandler_ptr)BrannocEnv_get_value(env, ENV_DD_VARS_HANDLER);
        CompileEntryPoints& compile = EntryPoints_compile();
        // A registered test is left in place. The flag records that the fallback was installed
        // here, so that TearDown clears the hook only in that case and does not wipe someone
        // else's registration.
        if (compile.Compile_is_expr_booleanizable == nullptr) {
            compile.Compile_is_expr_booleanizable = bdd_enc_test::finite_variable;
            installed_booleanizable = true;
        }
    }
    void TearDown() override {
        // Teardown runs from dependents to what they depend on: kept diagrams are freed while the
        // manager still exists, the BDD encoding goes before the Boolean encoding it was created
        // with, and the base environment goes last.
        release_kept();
        if (bdd_enc != nullptr) {
            BddEnc_destroy(bdd_enc);
        }
        if (bool_enc != nullptr) {
            BoolEnc_destroy(bool_enc);
        }
        FlattenEnv::TearDown();
        // Cleared after the base teardown, so the hook stays callable until the environment is
        // gone. The entry points outlive the fixture, and the next SetUp tests this pointer again.
        if (installed_booleanizable) {
            EntryPoints_compile().Compile_is_expr_booleanizable = nullptr;
        }
    }

public:
    SymbType_ptr symbols(std::initializer_list<const char*> names) {
        node_ptr values = nullptr;
        std::vector<node_ptr> list;
        for (const char* text : names) {
            list.push_back(qname(text));
        }
        // Consing puts each new element in front, so walking the names backwards leaves the list
        // in the order given: {a, b, c} becomes a, b, c.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            values = NodeMgr_cons(nodes, *it, values);
        }
        return SymbType_create(env, SYMB_TYPE_ENUM, values);
    }

    // Commits the layer to the Boolean and then the BDD encoding, made on first use.
    void commit(const char* layer_name = "model") {
        if (bool_enc == nullptr) {
            bool_enc = BoolEnc_create(st);
        }
        if (bdd_enc == nullptr) {
            bdd_enc = BddEnc_create(st, bool_enc, handler, nullptr);
        }
        // The Boolean encoding takes the layer first because the BDD encoding is created on top of
        // it.
        BaseEnc_commit_layer(BASE_ENC(bool_enc), layer_name);
        BaseEnc_commit_layer(BASE_ENC(bdd_enc), layer_name);
    }
    // Undoes commit in reverse order, BDD encoding first. It does not create the encodings, so
    // commit must have run before.
    void remove(const char* layer_name) {
        BaseEnc_remove_layer(BASE_ENC(bdd_enc), layer_name);
        BaseEnc_remove_layer(BASE_ENC(bool_enc), layer_name);
    }

    // What the output stream received since the last call.
    std::string take_output() { return take_text(StreamMgr_get_output_stream(streams)); }

    // Hands one reference on the node to the fixture and returns the same pointer for use in an
    // expression. The caller must not free it too, and a node kept twice needs two references,
    // since release_kept frees it once per entry.
    DdNode* keep(DdNode* node) {
        kept.push_back(node);
        return node;
    }
    // Pointers returned by keep or to_bdd must not be used after this. Clearing the list makes a
    // second call, such as the one in TearDown, do nothing.
    void release_kept() {
        for (DdNode* node : kept) {
            bdd_free(dd, node);
        }
        kept.clear();
    }
    bdd_ptr to_bdd(node_ptr expr) { return keep(BddEnc_expr_to_bdd(bdd_enc, expr, nullptr)); }
    bdd_ptr to_bdd(const std::string& text) { return to_bdd(parse(text)); }

    node_ptr bit(node_ptr var, int index) { return BoolEnc_make_var_bit(bool_enc, var, index); }
    // The Boolean variables and bits of the variables, in order.
    std::vector<node_ptr> decision_vars(const std::vector<node_ptr>& vars) {
        std::vector<node_ptr> result;
        for (node_ptr var : vars) {
            // A boolean variable stands for itself as its only bit; decode depends on this when it
            // looks the variable up directly among the bit values.
            if (SymbTable_is_symbol_bool_var(st, var)) {
                result.push_back(var);
                continue;
            }
            NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
            for (ListIter_ptr iter = NodeList_get_first_iter(bits); !ListIter_is_end(iter);
                 iter = ListIter_get_next(iter)) {
                result.push_back(NodeList_get_elem_at(bits, iter));
            }
            NodeList_destroy(bits);
        }
        return result;
    }

    struct Assignment {
        std::map<node_ptr, bdd_enc_test::Value> values; // of the names
        std::vector<int> bits;                          // diagram assignment by index
    };

    // Every assignment of the variables (and of NEXT(v) for v in next_vars) that their bits can
    // take, decoded into values; computed once per list of names.
    const std::vector<Assignment>& assignments(const std::vector<node_ptr>& vars,
                                               const std::vector<node_ptr>& next_vars) {
        // The memo key is the current names followed by NEXT nodes, so the same variable can
        // appear in both roles. eval builds its key with the same find(NEXT, ...) call, and the
        // two must give the same node for the lookup to match.
        std::vector<node_ptr> names;
        for (node_ptr var : vars) {
            names.push_back(var);
        }
        for (node_ptr var : next_vars) {
            names.push_back(find(NEXT, var));
        }
        // The key holds names only, not the state of the encoding, so ask for assignments once the
        // layers involved are committed.
        auto known = assignment_memo.find(names);
        if (known != assignment_memo.end()) {
            return known->second;
        }
        // References to std::map elements stay valid when other entries are added, so a returned
        // list survives later calls with different names.
        std::vector<Assignment>& result = assignment_memo[names];
        std::vector<std::vector<node_ptr>> bits;
        size_t total = 0;
        for (node_ptr name : names) {
            node_ptr var = node_get_type(name) == NEXT ? car(name) : name;
            bits.push_back(decision_vars({var}));
            total += bits.back().size();
        }
        // The loop below runs 2^total times, about a million at 20 bits. EXPECT_LE reports a
        // larger total but does not stop the loop.
        EXPECT_LE(total, 20u);
        // Indexed by diagram variable, not by position in names. Entries for variables outside
        // names stay 0 in all the assignments.
        std::vector<int> values((size_t)std::max(dd_get_size(dd), 1), 0);
        // Each counter value is one bit pattern, handed out from the lowest bit in the order of
        // names. With a boolean x and NEXT(x), a = 2 (binary 10) gives x = 0 and next x = 1.
        for (uint64_t a = 0; a < (uint64_t{1} << total); ++a) {
            std::map<node_ptr, bdd_enc_test::Value> assignment;
            std::map<node_ptr, bool> bit_values;
            size_t position = 0;
            bool encodes = true;
            // Stops at the first name whose bits encode no value. The bits left unwritten in the
            // shared vector do no harm: this pattern is not stored, and a stored pattern has
            // rewritten them all.
            for (size_t n = 0; n < names.size() && encodes; ++n) {
                bool is_next = node_get_type(names[n]) == NEXT;
                for (node_ptr b : bits[n]) {
                    bool value = ((a >> position++) & 1) != 0;
                    // Keyed by the current-state bit even for a NEXT name, because decode works on
                    // the plain variable. If a variable occurs in both roles the second overwrites
                    // the first, which is fine since each name is decoded right after its own bits
                    // are set.
                    bit_values[b] = value;
                    // The diagram has separate variables for the two states, so a next-state value
                    // goes to the index of NEXT(b).
                    node_ptr diagram_var = is_next ? find(NEXT, b) : b;
                    values[(size_t)BddEnc_get_var_index_from_name(bdd_enc, diagram_var)] =
                        value ? 1 : 0;
                }
                node_ptr var = is_next ? car(names[n]) : names[n];
                bool known_value = true;
                bdd_enc_test::Value decoded = decode(var, bits[n], bit_values, &known_value);
                encodes = known_value;
                assignment[names[n]] = decoded;
            }
            // Patterns outside a variable's mask are dropped. If the mask of a variable with two
            // bits admits three of the four patterns, it contributes three entries.
            if (encodes) {
                result.push_back(Assignment{assignment, values});
            }
        }
        return result;
    }

    void
    for_each_assignment(const std::vector<node_ptr>& vars, const std::vector<node_ptr>& next_vars,
                        const std::function<void(const std::map<node_ptr, bdd_enc_test::Value>&,
                                                 const std::vector<int>&)>& visit) {
        for (const Assignment& assignment : assignments(vars, next_vars)) {
            visit(assignment.values, assignment.bits);
        }
    }

    // The value the bits of the variable encode; *known false for a combination outside its
    // mask.
    bdd_enc_test::Value decode(node_ptr var, const std::vector<node_ptr>& bits,
                               const std::map<node_ptr, bool>& bit_values, bool* known) {
        using bdd_enc_test::Value;
        SymbType_ptr type = SymbTable_get_var_type(st, var);
        // Booleans and words return without touching *known, so the caller must set it to true
        // beforehand. Each of their bit patterns is a value, and no mask is consulted.
        if (SymbType_is_boolean(type)) {
            return Value::boolean(bit_values.at(var));
        }
        if (SymbType_is_word(type)) {
            uint64_t word = 0;
            // Bits come most significant first.
            for (node_ptr b : bits) {
                word = (word << 1) | (bit_values.at(b) ? 1u : 0u);
            }
            return Value::word(word, SymbType_get_word_width(type), SymbType_is_signed_word(type));
        }
        // Narrows the bit values to this variable's own bits, since bit_values may also hold those
        // of names decoded earlier.
        std::map<node_ptr, bool> current;
        for (node_ptr b : bits) {
            current[b] = bit_values.at(b);
        }
        *known = enc_test::evaluate_bits(BoolEnc_get_var_mask(bool_enc, var), current);
        BitValues_ptr record = BitValues_create(bool_enc, var);
        for (node_ptr b : bits) {
            BitValues_set(record, BoolEnc_get_index_from_bit(bool_enc, b),
                          bit_values.at(b) ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
        }
        node_ptr value = BoolEnc_get_value_from_var_bits(bool_enc, record);
        BitValues_destroy(record);
        // A pattern outside the mask yields the filler Value, whatever value the encoding returned
        // for it; the caller is expected to look at *known.
        return *known && value != nullptr ? constant_value(value) : Value();
    }

    bdd_enc_test::Value constant_value(node_ptr value) {
        using bdd_enc_test::Value;
        switch (node_get_type(value)) {
        case TRUE:
            return Value::boolean(true);
        case FALSE:
            return Value::boolean(false);
        case NUMBER:
            return Value::integer(node_get_int(value));
        // Anything else is taken as a symbolic constant. Decoded variable values and constants met
        // by eval both pass through here, so the two sides of a comparison get their symbol node
        // the same way.
        default: {
            Value v;
            v.kind = Value::SYMBOL;
            v.symbol = NodeMgr_find_atom(nodes, value);
            return v;
        }
        }
    }

    // The oracle: a flat expression with DEFINEs expanded, under values of the variables.
    bdd_enc_test::Value eval(node_ptr e, const std::map<node_ptr, bdd_enc_test::Value>& values);

    test_support::CapturedFile output_file;
    DDMgr_ptr dd = nullptr;
    VarsHandler_ptr handler = nullptr;
    BoolEnc_ptr bool_enc = nullptr;
    BddEnc_ptr bdd_enc = nullptr;
    bool installed_booleanizable = false;
    // One reference is held per entry, given back by release_kept.
    std::vector<DdNode*> kept;
    std::map<std::vector<node_ptr>, std::vector<Assignment>> assignment_memo;
};

namespace bdd_enc_test {

inline long long number_of(node_ptr n) {
    return node_get_int(n);
}

// Wraps a single value as a one-element set and passes a set through, so UNION and SETIN can treat
// both alike.
inline Value set_of(const Value& v) {
    if (v.kind == Value::SET) {
        return v;
    }
    Value set;
    set.kind = Value::SET;
    set.members.push_back(v);
    return set;
}

inline bool compare(int type, long long a, long long b) {
    switch (type) {
    case LT:
        return a < b;
    case GT:
        return a > b;
    case LE:
        return a <= b;
    // Stands for GE, the one remaining type that eval passes.
    default:
        return a >= b;
    }
}

// Both words are expected to share a width; the result takes width and sign from the left one.
// Sum, difference and product need no signed case because the low bits are the same in two's
// complement: 200 + 100 at width 8 is 300, stored as 44.
inline Value word_arith(int type, const Value& a, const Value& b) {
    uint64_t x = a.bits;
    uint64_t y = b.bits;
    switch (type) {
    case PLUS:
        return Value::word(x + y, a.width, a.is_signed);
    case MINUS:
        return Value::word(x - y, a.width, a.is_signed);
    case TIMES:
        return Value::word(x * y, a.width, a.is_signed);
    case DIVIDE:
        // Division and remainder do depend on the sign. C++ truncates toward zero, so at width 4,
        // -7 / 2 is -3 (1101) and -7 % 2 is -1 (1111). The divisor must not be zero.
        if (a.is_signed) {
            return Value::word((uint64_t)(a.signed_value() / b.signed_value()), a.width, true);
        }
        return Value::word(x / y, a.width, false);
    default: // MOD
        if (a.is_signed) {
            return Value::word((uint64_t)(a.signed_value() % b.signed_value()), a.width, true);
        }
        return Value::word(x % y, a.width, false);
    }
}

} // namespace bdd_enc_test

inline bdd_enc_test::Value BddEncEnv::eval(node_ptr e,
                                           const std::map<node_ptr, bdd_enc_test::Value>& values) {
    using bdd_enc_test::Value;
    int type = node_get_type(e);
    switch (type) {
    case TRUE:
        return Value::boolean(true);
    case FALSE:
        return Value::boolean(false);
    case NUMBER:
        return Value::integer(node_get_int(e));
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
        auto number = (WordNumber_ptr)car(e);
        return Value::word(WordNumber_get_unsigned_value(number), WordNumber_get_width(number),
                           type == NUMBER_SIGNED_WORD);
    }
    case DOT:
    case ATOM: {
        // Variables are matched by node pointer before constants are considered, so the expression
        // must use the same nodes as the keys of values. A name that is neither fails the test.
        auto found = values.find(e);
        if (found != values.end()) {
            return found->second;
        }
        EXPECT_TRUE(SymbTable_is_symbol_constant(st, e)) << text(e);
        return constant_value(e);
    }
    case NEXT: {
        // Only NEXT applied directly to a variable name can be found; eval does not push NEXT down
        // into a compound expression.
        auto found = values.find(find(NEXT, car(e)));
        EXPECT_TRUE(found != values.end()) << text(e);
        return found != values.end() ? found->second : Value();
    }
    case NOT: {
        Value v = eval(car(e), values);
        if (v.kind == Value::WORD) {
            return Value::word(~v.bits, v.width, v.is_signed);
        }
        return Value::boolean(!v.b);
    }
    case AND:
    case OR:
    case XOR:
    case XNOR:
    case IMPLIES:
    case IFF: {
        // Both operands are evaluated before they are combined, without short-circuiting, so the
        // right side must be computable even when the left one already settles the result.
        Value a = eval(car(e), values);
        Value b = eval(cdr(e), values);
        if (a.kind == Value::WORD) {
            uint64_t r = type == AND       ? (a.bits & b.bits)
                         : type == OR      ? (a.bits | b.bits)
                         : type == XOR     ? (a.bits ^ b.bits)
                         : type == XNOR    ? ~(a.bits ^ b.bits)
                         : type == IMPLIES ? (~a.bits | b.bits)
                                           : ~(a.bits ^ b.bits);
            return Value::word(r, a.width, a.is_signed);
        }
        // XNOR and IFF share the last branch, since both mean equality on booleans.
        bool r = type == AND       ? (a.b && b.b)
                 : type == OR      ? (a.b || b.b)
                 : type == XOR     ? (a.b != b.b)
                 : type == IMPLIES ? (!a.b || b.b)
                                   : (a.b == b.b);
        return Value::boolean(r);
    }
    case CASE:
    case IFTHENELSE:
        // The node is ((condition . then) . else), and a longer case nests in the else part. Only
        // the chosen branch is evaluated, so a condition can shield an operation such as a
        // division from operands it cannot take.
        return eval(car(car(e)), values).b ? eval(cdr(car(e)), values) : eval(cdr(e), values);
    case EQUAL:
    case NOTEQUAL: {
        Value a = eval(car(e), values);
        Value b = eval(cdr(e), values);
        // Words compare by bits alone here, unlike Value's ==, which also wants equal widths.
        bool equal = a.kind == Value::WORD ? a.bits == b.bits : a == b;
        return Value::boolean(type == EQUAL ? equal : !equal);
    }
    case LT:
    case GT:
    case LE:
    case GE: {
        Value a = eval(car(e), values);
        Value b = eval(cdr(e), values);
        if (a.kind == Value::WORD) {
            if (a.is_signed) {
                return Value::boolean(
                    bdd_enc_test::compare(type, a.signed_value(), b.signed_value()));
            }
            return Value::boolean(
                bdd_enc_test::compare(type, (long long)a.bits, (long long)b.bits));
        }
        return Value::boolean(bdd_enc_test::compare(type, a.i, b.i));
    }
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case MOD: {
        Value a = eval(car(e), values);
        Value b = eval(cdr(e), values);
        if (a.kind == Value::WORD) {
            return bdd_enc_test::word_arith(type, a, b);
        }
        // Integer division and remainder follow C++ too: -7 / 2 is -3 and -7 % 2 is -1.
        long long r = type == PLUS     ? a.i + b.i
                      : type == MINUS  ? a.i - b.i
                      : type == TIMES  ? a.i * b.i
                      : type == DIVIDE ? a.i / b.i
                                       : a.i % b.i;
        return Value::integer(r);
    }
    case UMINUS: {
        Value a = eval(car(e), values);
        if (a.kind == Value::WORD) {
            // Two's complement negation, reduced to the width by Value::word: 3 at width 4 becomes
            // 13, which reads as -3 when signed.
            return Value::word(0 - a.bits, a.width, a.is_signed);
        }
        return Value::integer(-a.i);
    }
    case UNION: {
        Value a = bdd_enc_test::set_of(eval(car(e), values));
        Value b = bdd_enc_test::set_of(eval(cdr(e), values));
        // Members are appended without removing duplicates, which is harmless because SETIN only
        // asks whether some member matches.
        a.members.insert(a.members.end(), b.members.begin(), b.members.end());
        return a;
    }
    case TWODOTS: {
        Value set;
        set.kind = Value::SET;
        // Both ends are included, so 2..4 gives 2, 3, 4, and a lower end above the upper one gives
        // an empty set. The ends are read as number nodes, not evaluated.
        for (long long v = bdd_enc_test::number_of(car(e)); v <= bdd_enc_test::number_of(cdr(e));
             ++v) {
            set.members.push_back(Value::integer(v));
        }
        return set;
    }
    case SETIN: {
        Value a = eval(car(e), values);
        // The right side may be a single value, in which case this is an equality test under
        // Value's ==; word members therefore match only at the same width.
        Value set = bdd_enc_test::set_of(eval(cdr(e), values));
        for (const Value& member : set.members) {
            if (member == a) {
                return Value::boolean(true);
            }
        }
        return Value::boolean(false);
    }
    case LSHIFT:
    case RSHIFT: {
        Value a = eval(car(e), values);
        Value amount = eval(cdr(e), values);
        long long k = amount.kind == Value::WORD ? (long long)amount.bits : amount.i;
        if (type == LSHIFT) {
            // Shifting a 64-bit integer by 64 or more is undefined in C++, hence the explicit
            // zero. Amounts from the word's width up to 63 come out as zero through the mask.
            return Value::word(k >= 64 ? 0 : a.bits << k, a.width, a.is_signed);
        }
        if (a.is_signed) {
            // Shifts the signed reading so that copies of the sign bit move in: 1100 at width 4 is
            // -4, and shifted by 1 gives -2, or 1110. Capping at 63 keeps the shift defined and
            // still leaves only sign bits.
            return Value::word((uint64_t)(a.signed_value() >> std::min(k, 63LL)), a.width, true);
        }
        return Value::word(k >= 64 ? 0 : a.bits >> k, a.width, false);
    }
    case LROTATE:
    case RROTATE: {
        Value a = eval(car(e), values);
        Value amount = eval(cdr(e), values);
        long long k = (amount.kind == Value::WORD ? (long long)amount.bits : amount.i) % a.width;
        if (type == RROTATE) {
            // Rotating right by k equals rotating left by width - k; the outer remainder turns a
            // full turn back into 0.
            k = (a.width - k) % a.width;
        }
        // The bits pushed out on the left return on the right: 0x81 at width 8 rotated left by 1
        // is 0x102 | 0x01, masked to 0x03. Zero is handled apart because it would shift right by
        // the full width, undefined at 64.
        uint64_t r = k == 0 ? a.bits : (a.bits << k) | (a.bits >> (a.width - k));
        return Value::word(r, a.width, a.is_signed);
    }
    case BIT_SELECTION: {
        Value a = eval(car(e), values);
        // The second operand is a pair (high . low), both ends included. For 0xB4 with high 5 and
        // low 2, the shift gives 101101 and the mask to width 4 leaves 1101.
        long long high = bdd_enc_test::number_of(car(cdr(e)));
        long long low = bdd_enc_test::number_of(cdr(cdr(e)));
        return Value::word(a.bits >> low, (int)(high - low + 1), false);
    }
    case CONCATENATION: {
        Value a = eval(car(e), values);
        Value b = eval(cdr(e), values);
        // The left operand becomes the high part: 10 joined with 011 gives 10011 at width 5.
        return Value::word((a.bits << b.width) | b.bits, a.width + b.width, a.is_signed);
    }
    case EXTEND:
    case WRESIZE: {
        Value a = eval(car(e), values);
        int size = (int)bdd_enc_test::number_of(cdr(e));
        // For EXTEND the number is how many bits to add; for WRESIZE it is the final width.
        int width = type == EXTEND ? a.width + size : size;
        if (width >= a.width) {
            // Widening repeats the sign bit of a signed word by way of its 64-bit signed reading:
            // 1101 from width 4 to 8 becomes 0xFD. An unsigned word is filled with zeros.
            uint64_t bits = a.is_signed ? (uint64_t)a.signed_value() : a.bits;
            return Value::word(bits, width, a.is_signed);
        }
        if (!a.is_signed) {
            return Value::word(a.bits, width, false);
        }
        // Narrowing a signed word keeps its sign bit and the lowest width - 1 bits, rather than
        // simply cutting off the top: 10000101 from width 8 to 4 gives sign 1 and low bits 101, so
        // 1101.
        uint64_t sign = (a.bits >> (a.width - 1)) & 1;
        uint64_t low = a.bits & ((uint64_t{1} << (width - 1)) - 1);
        return Value::word(low | (sign << (width - 1)), width, true);
    }
    case CAST_SIGNED:
    case CAST_UNSIGNED: {
        Value a = eval(car(e), values);
        // Only the interpretation changes; bits and width stay the same.
        return Value::word(a.bits, a.width, type == CAST_SIGNED);
    }
    case CAST_WORD1:
        return Value::word(eval(car(e), values).b ? 1 : 0, 1, false);
    case CAST_BOOL: {
        Value a = eval(car(e), values);
        // A word is true when at least one of its bits is set, whatever its width.
        return Value::boolean(a.kind == Value::WORD ? a.bits != 0 : a.i != 0);
    }
    default:
        // A node type without a case fails the test here instead of passing quietly on the filler
        // value returned below.
        ADD_FAILURE() << "no oracle for node type " << type << ": " << text(e);
        return Value();
    }
}

#endif
