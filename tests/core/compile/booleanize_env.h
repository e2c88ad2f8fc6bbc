#ifndef TESTS_CORE_COMPILE_BOOLEANIZE_ENV_H
#define TESTS_CORE_COMPILE_BOOLEANIZE_ENV_H

// The library with a model layer committed to the real Boolean encoding, and a small BDD encoding
// of the tests' own in place of the decision-diagram one: it evaluates a scalar expression by
// brute force over the bits of its variables and reads it back as an if-then-else over them. A
// three-valued evaluator (undefined values are null) folds expressions under an assignment with
// the expression layer's constant operators.

#include "core/compile/compile_booleanize.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/set/set.h"
#include "core/utils/node_list.h"
#include "tests/core/compile/flatten_env.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

typedef std::map<node_ptr, node_ptr> Assignment;

class BooleanizeEnv : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        saved_entries = EntryPoints_dd_enc();
        DdEncEntryPoints& entries = EntryPoints_dd_enc();
        entries.BaseEnc_get_symb_table = [](BaseEnc_ptr enc) { return fake(enc)->st; };
        entries.BaseEnc_get_type_checker = [](BaseEnc_ptr enc) {
            return SymbTable_get_type_checker(fake(enc)->st);
        };
        entries.BoolEncClient_get_bool_enc = [](BoolEncClient_ptr enc) {
            return fake(enc)->bool_enc;
        };
        entries.BddEnc_expr_to_add = [](BddEnc_ptr enc, node_ptr expr, node_ptr context) {
            return fake(enc)->expr_to_add(expr, context);
        };
        entries.BddEnc_add_to_expr = [](BddEnc_ptr enc, add_ptr add, SymbLayer_ptr layer) {
            return fake(enc)->add_to_expr(add, layer);
        };
        entries.add_free = [](DDMgr_ptr, add_ptr add) { delete (TestAdd*)add; };
        encoding.fixture = this;
        encoding.st = st;
    }

    void TearDown() override {
        if (encoding.bool_enc != nullptr) {
            BoolEnc_destroy(encoding.bool_enc);
        }
        EntryPoints_dd_enc() = saved_entries;
        FlattenEnv::TearDown();
    }

public:
    // The "ADD" of the test encoding: the expression read back.
    struct TestAdd {
        node_ptr expr;
    };

    struct TestEncoding {
        BooleanizeEnv* fixture = nullptr;
        SymbTable_ptr st = nullptr;
        BoolEnc_ptr bool_enc = nullptr;
        // What the conversion asked the encoding to evaluate, in order.
        std::vector<node_ptr> evaluated;

        add_ptr expr_to_add(node_ptr expr, node_ptr context) {
            evaluated.push_back(expr);
            return (add_ptr) new TestAdd{fixture->brute_force(expr, context)};
        }
        node_ptr add_to_expr(add_ptr add, SymbLayer_ptr layer) {
            return fixture->determinise(((TestAdd*)add)->expr, layer);
        }
    };

    static TestEncoding* fake(void* enc) { return (TestEncoding*)enc; }

    // Commits the model layer to the Boolean encoding; declare the variables first.
    void encode() {
        encoding.bool_enc = BoolEnc_create(st);
        BaseEnc_commit_layer(BASE_ENC(encoding.bool_enc), "model");
    }
    BddEnc_ptr enc() { return (BddEnc_ptr)&encoding; }

    // Declarations of the model's variables by name, as flat names.
    node_ptr enum_var(const std::string& var, std::vector<const char*> values) {
        node_ptr list = nullptr;
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            list = NodeMgr_cons(nodes, atom(*it), list);
            if (SymbLayer_can_declare_constant(layer, atom(*it))) {
                SymbLayer_declare_constant(layer, atom(*it));
            }
        }
        state_var(var, SymbType_create(env, SYMB_TYPE_ENUM, list));
        return qname(var);
    }
    node_ptr range_var(const std::string& var, int low, int high) {
        for (int v = low; v <= high; ++v) {
            if (SymbLayer_can_declare_constant(layer, num(v))) {
                SymbLayer_declare_constant(layer, num(v));
            }
        }
        state_var(var, range(low, high));
        return qname(var);
    }

    // The bits of a variable (or of next(variable)), most significant first.
    std::vector<node_ptr> bits_of(node_ptr var) {
        bool is_next = node_get_type(var) == NEXT;
        node_ptr base = is_next ? car(var) : var;
        std::vector<node_ptr> result;
        if (SymbTable_is_symbol_bool_var(st, base)) {
            result.push_back(var);
            return result;
        }
        NodeList_ptr bits = BoolEnc_get_var_bits(encoding.bool_enc, base);
        for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr bit = NodeList_get_elem_at(bits, it);
            result.push_back(is_next ? find(NEXT, bit) : bit);
        }
        NodeList_destroy(bits);
        return result;
    }

    // The value the bit values give the variable.
    node_ptr decode(node_ptr var, const Assignment& bits) {
        bool is_next = node_get_type(var) == NEXT;
        node_ptr base = is_next ? car(var) : var;
        if (SymbTable_is_symbol_bool_var(st, base)) {
            return bits.at(var);
        }
        SymbType_ptr type = SymbTable_get_var_type(st, base);
        std::vector<node_ptr> var_bits = bits_of(var);
        if (SymbType_is_word(type)) {
            uint64_t value = 0;
            for (node_ptr bit : var_bits) {
                value = value * 2 + (bits.at(bit) == ExprMgr_true(exprs) ? 1 : 0);
            }
            node_ptr constant = uword(value, (int)var_bits.size());
            return SymbType_is_signed_word(type) ? find(NUMBER_SIGNED_WORD, car(constant))
                                                 : constant;
        }
        // The encoding tree is over the current bits.
        Assignment current;
        for (node_ptr bit : var_bits) {
            current[is_next ? car(bit) : bit] = bits.at(bit);
        }
        return eval3(BoolEnc_get_var_encoding(encoding.bool_enc, base), current);
    }

    // Bit values that encode the values of the variables.
    Assignment encode_values(const Assignment& values) {
        Assignment bits;
        for (const auto& entry : values) {
            std::vector<node_ptr> var_bits = bits_of(entry.first);
            for (uint64_t combo = 0; combo < ((uint64_t)1 << var_bits.size()); ++combo) {
                Assignment trial = bits;
                for (size_t j = 0; j < var_bits.size(); ++j) {
                    bool set = (combo >> (var_bits.size() - 1 - j)) & 1;
                    trial[var_bits[j]] = set ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
                }
                if (decode(entry.first, trial) == entry.second) {
                    bits = trial;
                    break;
                }
            }
        }
        return bits;
    }

    // The variables (and next(variables)) an expression reads, in a fixed order.
    void collect_vars(node_ptr expr, bool in_next, std::vector<node_ptr>* vars) {
        if (expr == nullptr || node_is_leaf(expr)) {
            return;
        }
        int type = node_get_type(expr);
        if (type == NEXT) {
            collect_vars(car(expr), true, vars);
            return;
        }
        if (type == ATOM || type == DOT || type == ARRAY || type == BIT) {
            if (SymbTable_is_symbol_var(st, expr)) {
                node_ptr var = in_next ? find(NEXT, expr) : expr;
                for (node_ptr known : *vars) {
                    if (known == var) {
                        return;
                    }
                }
                vars->push_back(var);
            }
            if (type != ARRAY) {
                return;
            }
        }
        collect_vars(car(expr), in_next, vars);
        collect_vars(cdr(expr), in_next, vars);
    }

    // Every assignment of values to the variables, through every bit combination.
    std::vector<Assignment> assignments(const std::vector<node_ptr>& vars) {
        std::vector<node_ptr> bits;
        for (node_ptr var : vars) {
            for (node_ptr bit : bits_of(var)) {
                bits.push_back(bit);
            }
        }
        std::vector<Assignment> result;
        std::set<Assignment> seen;
        for (uint64_t combo = 0; combo < ((uint64_t)1 << bits.size()); ++combo) {
            Assignment bit_values;
            for (size_t j = 0; j < bits.size(); ++j) {
                bit_values[bits[j]] =
                    ((combo >> j) & 1) ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
            }
            Assignment values;
            for (node_ptr var : vars) {
                values[var] = decode(var, bit_values);
            }
            if (seen.insert(values).second) {
                result.push_back(values);
            }
        }
        return result;
    }

    // An if-then-else of the decision tree that keeps undefined leaves.
    node_ptr decision(node_ptr c, node_ptr t, node_ptr e) {
        if (t == e) {
            return t;
        }
        if (node_is_failure(t) || node_is_failure(e) || !is_truth(t) || !is_truth(e)) {
            return find(CASE, find(COLON, c, t), e);
        }
        return ExprMgr_ite(exprs, c, t, e, nullptr);
    }
    bool is_truth(node_ptr n) { return node_get_type(n) == TRUE || node_get_type(n) == FALSE; }

    node_ptr undefined_leaf() {
        return ErrorMgr_failure_make(errors, "undefined", FAILURE_UNSPECIFIED, 0);
    }

    // The test encoding's evaluation: the leaves of every bit combination, as a decision tree.
    node_ptr brute_force(node_ptr expr, node_ptr context) {
        node_ptr flat = Compile_FlattenSexpExpandDefine(st, expr, context);
        std::vector<node_ptr> vars;
        collect_vars(flat, false, &vars);
        std::vector<node_ptr> bits;
        for (node_ptr var : vars) {
            for (node_ptr bit : bits_of(var)) {
                bits.push_back(bit);
            }
        }
        EXPECT_LE(bits.size(), 16u);
        Assignment bit_values;
        return tree(flat, vars, bits, 0, &bit_values);
    }
    node_ptr tree(node_ptr flat, const std::vector<node_ptr>& vars,
                  const std::vector<node_ptr>& bits, size_t index, Assignment* bit_values) {
        if (index == bits.size()) {
            Assignment values;
            for (node_ptr var : vars) {
                values[var] = decode(var, *bit_values);
            }
            node_ptr value = eval3(flat, values);
            return value != nullptr ? value : undefined_leaf();
        }
        (*bit_values)[bits[index]] = ExprMgr_true(exprs);
        node_ptr then_value = tree(flat, vars, bits, index + 1, bit_values);
        (*bit_values)[bits[index]] = ExprMgr_false(exprs);
        node_ptr else_value = tree(flat, vars, bits, index + 1, bit_values);
        return decision(bits[index], then_value, else_value);
    }

    // Leaves holding several values: a choice over fresh bits declared in the layer, or their
    // union without one.
    node_ptr determinise(node_ptr expr, SymbLayer_ptr det_layer) {
        int type = node_get_type(expr);
        if (type == CASE) {
            node_ptr then_value = determinise(cdr(car(expr)), det_layer);
            return decision(car(car(expr)), then_value, determinise(cdr(expr), det_layer));
        }
        if (type != UNION || det_layer == nullptr) {
            return expr;
        }
        Set_t members = Set_MakeFromUnion(nodes, expr);
        node_ptr values = nullptr;
        for (Set_Iterator_t it = Set_GetFirstIter(members); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            values = find(CONS, (node_ptr)Set_GetMember(members, it), values);
        }
        Set_ReleaseSet(members);
        Set_t fresh = Set_MakeEmpty();
        node_ptr choice = BoolEnc_get_values_bool_encoding(encoding.bool_enc, values, &fresh);
        for (Set_Iterator_t it = Set_GetFirstIter(fresh); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            SymbLayer_declare_state_var(det_layer, (node_ptr)Set_GetMember(fresh, it), boolean());
        }
        Set_ReleaseSet(fresh);
        return choice;
    }

    // Three-valued evaluation: null is undefined. Connectives and conditionals absorb what they
    // do not need; every other operator is folded by the expression layer when its operands are
    // defined, and is undefined when the fold raises an error or leaves a non-constant.
    bool is_value(node_ptr n) {
        switch (node_get_type(n)) {
        case TRUE:
        case FALSE:
        case NUMBER:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
            return true;
        case ATOM:
        case DOT:
            return SymbTable_is_symbol_constant(st, n);
        case UNION:
            return is_value(car(n)) && is_value(cdr(n));
        default:
            return false;
        }
    }
    node_ptr fold(int type, node_ptr left, node_ptr right) {
        node_ptr result = nullptr;
        ErrorMgr_new_long_jmp(errors);
        try {
            result = ExprMgr_resolve(exprs, st, type, left, right);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            return nullptr;
        }
        return result != nullptr && is_value(result) ? result : nullptr;
    }
    node_ptr negate(node_ptr truth) {
        if (truth == nullptr) {
            return nullptr;
        }
        return truth == ExprMgr_true(exprs) ? ExprMgr_false(exprs) : ExprMgr_true(exprs);
    }
    // Shared sub-expressions are evaluated once per call.
    node_ptr eval3(node_ptr expr, const Assignment& values) {
        std::unordered_map<node_ptr, node_ptr> memo;
        std::unordered_map<node_ptr, node_ptr>* saved = memo_;
        memo_ = &memo;
        node_ptr result = eval_node(expr, values);
        memo_ = saved;
        return result;
    }
    node_ptr eval_node(node_ptr expr, const Assignment& values) {
        auto cached = memo_->find(expr);
        if (cached != memo_->end()) {
            return cached->second;
        }
        node_ptr result = eval_uncached(expr, values);
        (*memo_)[expr] = result;
        return result;
    }
    node_ptr eval_uncached(node_ptr expr, const Assignment& values) {
        auto known = values.find(expr);
        if (known != values.end()) {
            return known->second;
        }
        node_ptr t = ExprMgr_true(exprs);
        node_ptr f = ExprMgr_false(exprs);
        int type = node_get_type(expr);
        switch (type) {
        case FAILURE:
            undefined_by = expr;
            return nullptr;
        case TRUE:
        case FALSE:
        case NUMBER:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
            return NodeMgr_find_atom(nodes, expr);
        case ATOM:
        case DOT:
            return SymbTable_is_symbol_constant(st, expr) ? expr : nullptr;
        case CASE:
        case IFTHENELSE: {
            node_ptr condition = eval_node(car(car(expr)), values);
            if (condition == t) {
                return eval_node(cdr(car(expr)), values);
            }
            return condition == f ? eval_node(cdr(expr), values) : nullptr;
        }
        case AND:
        case OR:
        case IMPLIES: {
            node_ptr a = eval_node(car(expr), values);
            node_ptr b = eval_node(cdr(expr), values);
            if ((a != nullptr && !is_truth(a)) || (b != nullptr && !is_truth(b))) {
                // Bitwise on words.
                return a == nullptr || b == nullptr ? nullptr : fold(type, a, b);
            }
            if (type == IMPLIES) {
                a = negate(a);
            }
            node_ptr absorbing = type == AND ? f : t;
            if (a == absorbing || b == absorbing) {
                return absorbing;
            }
            return a == nullptr || b == nullptr ? nullptr : (type == AND ? t : f);
        }
        case LT:
        case GT:
        case LE:
        case GE: {
            // Between truth values these are the connectives !a & b, a & !b, !a | b, a | !b,
            // which need only one defined operand to absorb.
            node_ptr a = eval_node(car(expr), values);
            node_ptr b = eval_node(cdr(expr), values);
            bool truths = (a == nullptr || is_truth(a)) && (b == nullptr || is_truth(b)) &&
                          (a != nullptr || b != nullptr);
            if (!truths) {
                return a == nullptr || b == nullptr ? nullptr : fold(type, a, b);
            }
            node_ptr left = type == LT || type == LE ? negate(a) : a;
            node_ptr right = type == GT || type == GE ? negate(b) : b;
            node_ptr absorbing = type == LT || type == GT ? f : t;
            if (left == absorbing || right == absorbing) {
                return absorbing;
            }
            return left == nullptr || right == nullptr ? nullptr : (absorbing == f ? t : f);
        }
        case CAST_TOINT: {
            // The expression layer leaves toint of a constant to the flattener.
            node_ptr word = eval_node(car(expr), values);
            if (word == nullptr) {
                return nullptr;
            }
            if (node_get_type(word) == NUMBER_UNSIGNED_WORD) {
                return num((int)WordNumber_get_unsigned_value((WordNumber_ptr)car(word)));
            }
            if (node_get_type(word) == NUMBER_SIGNED_WORD) {
                return num((int)WordNumber_get_signed_value((WordNumber_ptr)car(word)));
            }
            return fold(CAST_TOINT, word, nullptr);
        }
        case COUNT: {
            int count = 0;
            for (node_ptr list = car(expr); list != nullptr; list = cdr(list)) {
                node_ptr value = eval_node(car(list), values);
                if (value == nullptr) {
                    return nullptr;
                }
                count += value == t ? 1 : 0;
            }
            return num(count);
        }
        case BIT_SELECTION:
        case EXTEND:
        case WRESIZE:
        case UWCONST:
        case SWCONST: {
            node_ptr left = eval_node(car(expr), values);
            return left == nullptr ? nullptr : fold(type, left, cdr(expr));
        }
        default: {
            node_ptr left = nullptr;
            node_ptr right = nullptr;
            if (car(expr) != nullptr) {
                left = eval_node(car(expr), values);
                if (left == nullptr) {
                    return nullptr;
                }
            }
            if (cdr(expr) != nullptr) {
                right = eval_node(cdr(expr), values);
                if (right == nullptr) {
                    return nullptr;
                }
            }
            return fold(type, left, right);
        }
        }
    }

    std::unordered_map<node_ptr, node_ptr>* memo_ = nullptr;
    TestEncoding encoding;
    DdEncEntryPoints saved_entries;
    // The last FAILURE node the evaluator met.
    node_ptr undefined_by = nullptr;
};

#endif
