// Term-to-expression decoding of the SMT encoder, model values and lemmas.

#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"

#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/utils.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"

#include <gmp.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const SOURCE = "addons/src/addons/zentrov/enc/ZentEnc";

struct Dec : ZentEncServices {
    explicit Dec(ZentEnc_ptr enc) : ZentEncServices(enc) {}
};

// Takes ownership of a text allocated by the solver: it is copied and then released with
// zent_free, so the caller must not use the pointer afterwards. A null text gives an empty string.
std::string take_text(char* text) {
    std::string result = text != nullptr ? text : "";
    zent_free(text);
    return result;
}

// The digits are stored as an interned string and never parsed here, so a value of any size or
// precision survives unchanged.
node_ptr real_node(const Dec& d, const std::string& text) {
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(d.lib, ENV_STRING_MGR);
    return NodeMgr_find_node(d.nodes, NUMBER_REAL,
                             (node_ptr)UStringMgr_find_string(strings, text.c_str()), nullptr);
}

// The term's solver type picks the form of the node: integer, real or, for what remains, a word.
// Solver words carry no sign, so is_signed decides only which kind of word node holds the
// constant.
node_ptr decode_number(Dec& d, zent_term term, bool is_signed) {
    int code = zent_type_to_enum(d.env, zent_term_get_type(term));
    std::string text = take_text(zent_term_repr(term));
    if (code == 2) {
        // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE from
        // an earlier call would send a small number down the real_node path.
        errno = 0;
        char* end = nullptr;
        long value = strtol(text.c_str(), &end, 10);
        // The library's numbers are 32 bits: a wider integer keeps its exact value as "N.0".
        if (errno == ERANGE || value < -2147483647L || value > 2147483646L) {
            return real_node(d, text + ".0");
        }
        return ExprMgr_number(d.exprs, (int)value);
    }
    if (code == 3) {
        auto opts = (OptsHandler_ptr)BrannocEnv_get_value(d.lib, ENV_OPTS_HANDLER);
        // The option's value is read only once it is known to be registered; otherwise the exact
        // fraction form is used.
        bool as_float = OptsHandler_is_option_registered(opts, "zent_dump_frac_as_float") &&
                        OptsHandler_get_bool_option_value(opts, "zent_dump_frac_as_float");
        if (as_float) {
            mpq_t q;
            mpq_init(q);
            zent_term_to_number(d.env, term, q);
            double value = mpq_get_d(q);
            mpq_clear(q);
            char buffer[128];
            // Number nodes are built from the magnitude, and the sign goes into a UMINUS node
            // around them. With this option -1/3 gives UMINUS over "0.3333333333", so the result
            // is rounded to ten decimals.
            snprintf(buffer, sizeof buffer, "%.10f", value < 0 ? -value : value);
            node_ptr n = real_node(d, buffer);
            return value < 0 ? NodeMgr_find_node(d.nodes, UMINUS, n, nullptr) : n;
        }
        bool negative = !text.empty() && text[0] == '-';
        std::string body = negative ? text.substr(1) : text;
        // The fraction text needs a denominator, so a whole value gets "/1". For example, "5"
        // becomes "f'5/1", and "-3/4" becomes UMINUS over "f'3/4".
        std::string frac = "f'" + body + (body.find('/') == std::string::npos ? "/1" : "");
        auto strings = (UStringMgr_ptr)BrannocEnv_get_value(d.lib, ENV_STRING_MGR);
        node_ptr n = NodeMgr_find_node(
            d.nodes, NUMBER_FRAC, (node_ptr)UStringMgr_find_string(strings, frac.c_str()), nullptr);
        return negative ? NodeMgr_find_node(d.nodes, UMINUS, n, nullptr) : n;
    }
    // The constants true and false are recognised in decode before it tests for numbers, so a
    // Boolean type here means that the solver's predicates disagree with its types.
    if (code == 0) {
        zent_enc_internal_error(d.self, "unexpected boolean constant");
    }
    WordNumber_ptr w = zent_term_repr_bv(d.lib, text.c_str());
    node_ptr n = NodeMgr_find_node(d.nodes, is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                                   (node_ptr)w, nullptr);
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(d.lib, ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, n);
}

// Maps a solver variable back to the variable it was declared for. With untimed unset, the result
// keeps its time as an at-time node. With it set, time 0 gives v, time 1 gives next(v), and a
// later time such as 2 is an internal error, because a single untimed expression cannot name it.
node_ptr decode_variable(Dec& d, zent_term term, bool untimed) {
    node_ptr var;
    int time;
    ZentEnc_timed_var_from_term(d.self, term, &var, &time);
    if (var == nullptr) {
        // Solver variables of other origins (read from files, declared by hand) have no time.
        char* raw = zent_term_get_name(d.env, term);
        std::string name = raw != nullptr ? raw : "";
        free(raw);
        zent_enc_internal_error(d.self,
                                "%s:%d:%s: solver variable '%s' was not declared by the "
                                "encoder",
                                SOURCE, __LINE__, "zent_enc_term_to_expr_recur", name.c_str());
    }
    if (!untimed) {
        return ExprMgr_attime(d.exprs, var, time, d.st);
    }
    if (time == 0) {
        return var;
    }
    if (time == 1) {
        return ExprMgr_next(d.exprs, var, d.st);
    }
    char* text = sprint_node(d.printer, var);
    std::string printed = text != nullptr ? text : "";
    free(text);
    zent_enc_internal_error(d.self,
                            "%s:%d:%s: Invalid time variable (%s)\nFound %d, expected 0 or 1",
                            SOURCE, __LINE__, "zent_enc_term_to_expr_recur", printed.c_str(), time);
}

// 0 or 1 for a numeral or bit-vector constant of that value, else -1.
int zero_or_one(zent_env env, zent_term t) {
    if (zent_term_is_number(env, t) != 1) {
        return -1;
    }
    mpq_t q;
    mpq_init(q);
    int result = -1;
    if (zent_term_to_number(env, t, q) == 0) {
        if (mpq_cmp_si(q, 0, 1) == 0) {
            result = 0;
        } else if (mpq_cmp_si(q, 1, 1) == 0) {
            result = 1;
        }
    }
    mpq_clear(q);
    return result;
}

// A Boolean argument went to the solver as the if-then-else of its value over 1 and 0 (numbers
// or 2-bit words); it comes back as the Boolean, so that the application is well typed again.
node_ptr decode_boolean_argument(Dec& d, zent_term arg, bool is_signed, bool untimed) {
    // The solver may have reduced the if-then-else to a bare constant, so that case is tested
    // first: 1 gives TRUE and 0 gives FALSE. For ite(p, 1, 0) the result is the decoding of p. An
    // argument of neither shape is decoded like a non-Boolean one.
    int value = zero_or_one(d.env, arg);
    if (value >= 0) {
        return value == 1 ? ExprMgr_true(d.exprs) : ExprMgr_false(d.exprs);
    }
    if (zent_term_is_term_ite(d.env, arg) == 1 &&
        zero_or_one(d.env, zent_term_get_arg(arg, 1)) == 1 &&
        zero_or_one(d.env, zent_term_get_arg(arg, 2)) == 0) {
        return zent_enc_term_to_expr_recur(d.self, zent_term_get_arg(arg, 0), is_signed, d.st,
                                           untimed);
    }
    return zent_enc_term_to_expr_recur(d.self, arg, is_signed, d.st, untimed);
}

// Rebuilds an application as name plus argument list. The solver's declaration has to be traced
// back to the function's name, and the signature in the symbol table tells which arguments were
// Boolean before translation.
node_ptr decode_function(Dec& d, zent_term term, bool is_signed, bool untimed) {
    zent_decl decl = zent_term_get_decl(term);
    node_ptr name = nullptr;
    // assoc_get_keys returns a list whose cells are released here one by one. The loop therefore
    // runs on after a match, since leaving early would keep the remaining cells allocated. The
    // tail has to be read before its cell is freed; the name itself stays valid because only the
    // list cells go.
    for (node_ptr keys = assoc_get_keys(d.self->function_decls, d.nodes, true); keys != nullptr;) {
        auto cell = (zent_decl*)find_assoc(d.self->function_decls, car(keys));
        if (cell->repr == decl.repr) {
            name = car(keys);
        }
        node_ptr next = cdr(keys);
        NodeMgr_free_node(d.nodes, keys);
        keys = next;
    }
    if (name == nullptr) {
        ErrorMgr_rpterr(d.errors, "Unknown uninterpreted function found.");
    }
    size_t arity = zent_decl_get_arity(decl);
    // The argument types of the signature, in the order of the solver's arguments.
    std::vector<bool> boolean(arity, false);
    NFunction_ptr fun = SymbTable_get_function(d.st, name);
    if (fun != nullptr) {
        NodeList_ptr types = NFunction_get_args(fun);
        size_t i = 0;
        for (ListIter_ptr it = NodeList_get_first_iter(types); !ListIter_is_end(it) && i < arity;
             it = ListIter_get_next(it), ++i) {
            boolean[i] = SymbType_is_boolean((SymbType_ptr)NodeList_get_elem_at(types, it));
        }
    }
    node_ptr list = nullptr;
    // Going from the last argument to the first lets each CONS go in front of the list, which
    // leaves the arguments in their original order. Counting i down to 1 and using i - 1 avoids
    // wrapping the unsigned index below zero.
    for (size_t i = arity; i > 0; --i) {
        zent_term arg = zent_term_get_arg(term, i - 1);
        node_ptr decoded = boolean[i - 1]
                               ? decode_boolean_argument(d, arg, is_signed, untimed)
                               : zent_enc_term_to_expr_recur(d.self, arg, is_signed, d.st, untimed);
        list = NodeMgr_find_node(d.nodes, CONS, decoded, list);
    }
    return ExprMgr_function(d.exprs, name, list);
}

// The connectives, whose chains grow with the formula, are decoded by the caller's loop.
enum class Connective { none, conj, disj, negation, iff, implies, exclusive, ite };

// Decides whether the loop in zent_enc_term_to_expr_recur expands a term itself or hands it to
// decode. Constants are ruled out first and count as no connective. Word negation shares a case
// with Boolean negation because both become ExprMgr_not, whereas word and, or and xor stay with
// decode, which has to reconcile the signs of their operands.
Connective connective_of(zent_env env, zent_term term) {
    if (zent_term_is_true(env, term) == 1 || zent_term_is_false(env, term) == 1 ||
        zent_term_is_number(env, term) == 1) {
        return Connective::none;
    }
    if (zent_term_is_and(env, term) == 1) {
        return Connective::conj;
    }
    if (zent_term_is_or(env, term) == 1) {
        return Connective::disj;
    }
    if (zent_term_is_not(env, term) == 1 || zent_term_is_bv_not(env, term) == 1) {
        return Connective::negation;
    }
    if (zent_term_is_iff(env, term) == 1) {
        return Connective::iff;
    }
    if (zent_term_is_implies(env, term) == 1) {
        return Connective::implies;
    }
    if (zent_term_is_xor(env, term) == 1) {
        return Connective::exclusive;
    }
    if (zent_term_is_bool_ite(env, term) == 1) {
        return Connective::ite;
    }
    return Connective::none;
}

// Must agree with the number of entries that combine reads for the same connective: the main loop
// uses it both to push arguments and to take their results back. Three is the largest value, which
// is the size of the args array there.
size_t arity_of(Connective op) {
    return op == Connective::negation ? 1 : op == Connective::ite ? 3 : 2;
}

// The connective applied to its decoded arguments.
node_ptr combine(Dec& d, Connective op, const node_ptr* args) {
    ExprMgr_ptr x = d.exprs;
    switch (op) {
    case Connective::conj:
        return ExprMgr_and(x, args[0], args[1]);
    case Connective::disj:
        return ExprMgr_or(x, args[0], args[1]);
    case Connective::negation:
        return ExprMgr_not(x, args[0]);
    case Connective::iff:
        return ExprMgr_iff(x, args[0], args[1]);
    case Connective::implies:
        return ExprMgr_implies(x, args[0], args[1]);
    case Connective::exclusive:
        return ExprMgr_xor(x, args[0], args[1]);
    case Connective::ite:
        return ExprMgr_ite(x, args[0], args[1], args[2], d.st);
    case Connective::none:
        break;
    }
    zent_enc_internal_error(d.self, "%s:%d:%s: not a connective", SOURCE, __LINE__,
                            "zent_enc_term_to_expr_recur");
}

// A term other than a connective.
node_ptr decode(Dec& d, zent_term term, bool is_signed, bool untimed) {
    zent_env env = d.env;
    auto D = [&](size_t i) {
        return zent_enc_term_to_expr_recur(d.self, zent_term_get_arg(term, i), is_signed, d.st,
                                           untimed);
    };
    // For operators whose meaning depends on the sign. Passing sign down gives word constants the
    // right kind at once, and the cast afterwards covers operands whose kind comes from elsewhere,
    // such as a variable declared with the other sign.
    auto DS = [&](size_t i, bool sign) {
        return zent_enc_word_ensure_sign(
            d.self,
            zent_enc_term_to_expr_recur(d.self, zent_term_get_arg(term, i), sign, d.st, untimed),
            sign);
    };
    // For word operators that exist once for both signs in the solver. The operands may come back
    // with different signs, for instance a signed variable beside a constant decoded as unsigned,
    // so they are reconciled before the expression is made.
    auto repaired = [&](node_ptr (*make)(ExprMgr_ptr, node_ptr, node_ptr)) {
        node_ptr a = D(0);
        node_ptr b = D(1);
        zent_enc_fix_word_number_sign(d.self, &a, &b);
        return make(d.exprs, a, b);
    };
    ExprMgr_ptr x = d.exprs;
    if (zent_term_is_true(env, term) == 1) {
        return ExprMgr_true(x);
    }
    if (zent_term_is_false(env, term) == 1) {
        return ExprMgr_false(x);
    }
    if (zent_term_is_number(env, term) == 1) {
        return decode_number(d, term, is_signed);
    }
    // An array write has three operands but a node has two children, so index and value sit in a
    // second WAWRITE node: WAWRITE(array, WAWRITE(index, value)).
    if (zent_term_is_array_write(env, term) == 1) {
        return NodeMgr_find_node(d.nodes, WAWRITE, D(0),
                                 NodeMgr_find_node(d.nodes, WAWRITE, D(1), D(2)));
    }
    if (zent_term_is_array_read(env, term) == 1) {
        return NodeMgr_find_node(d.nodes, WAREAD, D(0), D(1));
    }
    if (zent_term_is_array_const(env, term) == 1) {
        // For a constant array of constant arrays, the inner CONSTARRAY wrappers are stripped down
        // to the innermost value. The nesting is not lost, because the type node built from the
        // whole term's type describes every level.
        node_ptr v = D(0);
        while (v != nullptr && node_get_type(v) == CONSTARRAY) {
            v = cdr(v);
        }
        return NodeMgr_find_node(d.nodes, CONSTARRAY,
                                 zent_enc_get_array_type_node(d.self, zent_term_get_type(term)), v);
    }
    if (zent_term_is_bv_and(env, term) == 1) {
        return repaired([](ExprMgr_ptr m, node_ptr a, node_ptr b) { return ExprMgr_and(m, a, b); });
    }
    if (zent_term_is_bv_or(env, term) == 1) {
        return repaired([](ExprMgr_ptr m, node_ptr a, node_ptr b) { return ExprMgr_or(m, a, b); });
    }
    if (zent_term_is_bv_xor(env, term) == 1) {
        return repaired([](ExprMgr_ptr m, node_ptr a, node_ptr b) { return ExprMgr_xor(m, a, b); });
    }
    // Only the two branches need matching signs; the condition is decoded separately. Boolean
    // if-then-else terms are picked out earlier by connective_of and combined in the main loop.
    if (zent_term_is_term_ite(env, term) == 1) {
        node_ptr a = D(1);
        node_ptr b = D(2);
        zent_enc_fix_word_number_sign(d.self, &a, &b);
        return ExprMgr_ite(x, D(0), a, b, d.st);
    }
    if (zent_term_is_variable(env, term) == 1) {
        return decode_variable(d, term, untimed);
    }
    if (zent_term_is_uf(env, term) == 1) {
        return decode_function(d, term, is_signed, untimed);
    }
    // Equality covers numbers and arrays as well as words; the sign repair leaves operands alone
    // unless both are words.
    if (zent_term_is_equal(env, term) == 1) {
        node_ptr a = D(0);
        node_ptr b = D(1);
        zent_enc_fix_word_number_sign(d.self, &a, &b);
        return ExprMgr_equal(x, a, b, d.st);
    }
    if (zent_term_is_lt(env, term) == 1) {
        return ExprMgr_lt(x, D(0), D(1));
    }
    // The flag records which of the two predicates matched and then serves as the operand sign: a
    // signed comparison reads both sides as signed words, an unsigned one as unsigned. The other
    // word comparisons, division and remainder below follow the same pattern.
    bool slt = zent_term_is_bv_slt(env, term) == 1;
    if (slt || zent_term_is_bv_ult(env, term) == 1) {
        return ExprMgr_lt(x, DS(0, slt), DS(1, slt));
    }
    if (zent_term_is_leq(env, term) == 1) {
        return ExprMgr_le(x, D(0), D(1), d.st);
    }
    bool sle = zent_term_is_bv_sleq(env, term) == 1;
    if (sle || zent_term_is_bv_uleq(env, term) == 1) {
        return ExprMgr_le(x, DS(0, sle), DS(1, sle), d.st);
    }
    if (zent_term_is_gt(env, term) == 1) {
        return ExprMgr_gt(x, D(0), D(1));
    }
    bool sgt = zent_term_is_bv_sgt(env, term) == 1;
    if (sgt || zent_term_is_bv_ugt(env, term) == 1) {
        return ExprMgr_gt(x, DS(0, sgt), DS(1, sgt));
    }
    if (zent_term_is_geq(env, term) == 1) {
        return ExprMgr_ge(x, D(0), D(1), d.st);
    }
    bool sge = zent_term_is_bv_sgeq(env, term) == 1;
    if (sge || zent_term_is_bv_ugeq(env, term) == 1) {
        return ExprMgr_ge(x, DS(0, sge), DS(1, sge), d.st);
    }
    if (zent_term_is_plus(env, term) == 1) {
        return ExprMgr_plus(x, D(0), D(1));
    }
    if (zent_term_is_bv_plus(env, term) == 1) {
        return repaired(ExprMgr_plus);
    }
    if (zent_term_is_minus(env, term) == 1) {
        return ExprMgr_minus(x, D(0), D(1));
    }
    if (zent_term_is_bv_minus(env, term) == 1) {
        return repaired(ExprMgr_minus);
    }
    // Word negation is written as zero minus the operand. The zero takes its width from the solver
    // type and its sign from the type of the decoded operand, so that both sides of the
    // subtraction have the same word type.
    if (zent_term_is_bv_neg(env, term) == 1) {
        node_ptr a = D(0);
        size_t width = 0;
        zent_is_bv_type(env, zent_term_get_type(term), &width);
        SymbType_ptr t = d.type_of(a);
        bool sign = t != nullptr && SymbType_is_signed_word(t);
        auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(d.lib, ENV_WORD_NUMBER_MGR);
        node_ptr zero = NodeMgr_find_node(
            d.nodes, sign ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
            (node_ptr)WordNumberMgr_integer_to_word_number(words, 0, (int)width), nullptr);
        return ExprMgr_minus(x, zero, a);
    }
    if (zent_term_is_times(env, term) == 1) {
        return ExprMgr_times(x, D(0), D(1));
    }
    if (zent_term_is_bv_times(env, term) == 1) {
        return repaired(ExprMgr_times);
    }
    if (zent_term_is_negate(env, term) == 1) {
        return ExprMgr_unary_minus(x, D(0));
    }
    if (zent_term_is_bv_concat(env, term) == 1) {
        return repaired(ExprMgr_word_concatenate);
    }
    size_t high = 0;
    size_t low = 0;
    // The predicate also returns the bounds, and they become a high:low range: extracting bits 7
    // down to 4 of w gives w[7:4].
    if (zent_term_is_bv_extract(env, term, &high, &low) == 1) {
        return ExprMgr_word_bit_select(x, D(0),
                                       NodeMgr_find_node(d.nodes, COLON,
                                                         ExprMgr_number(x, (int)high),
                                                         ExprMgr_number(x, (int)low)));
    }
    // The shift amount is converted to an unsigned word whatever sign it was decoded with, while
    // the shifted operand keeps its own.
    if (zent_term_is_bv_lsl(env, term) == 1) {
        return ExprMgr_word_left_shift(x, D(0), zent_enc_word_ensure_sign(d.self, D(1), false));
    }
    if (zent_term_is_bv_lsr(env, term) == 1 || zent_term_is_bv_asr(env, term) == 1) {
        return ExprMgr_word_right_shift(x, D(0), zent_enc_word_ensure_sign(d.self, D(1), false));
    }
    size_t amount = 0;
    if (zent_term_is_bv_zext(env, term, &amount) == 1 ||
        zent_term_is_bv_sext(env, term, &amount) == 1) {
        return ExprMgr_word_extend(x, D(0), ExprMgr_number(x, (int)amount), d.st);
    }
    bool sdiv = zent_term_is_bv_sdiv(env, term) == 1;
    if (sdiv || zent_term_is_bv_udiv(env, term) == 1) {
        return ExprMgr_divide(x, DS(0, sdiv), DS(1, sdiv));
    }
    bool srem = zent_term_is_bv_srem(env, term) == 1;
    if (srem || zent_term_is_bv_urem(env, term) == 1) {
        return ExprMgr_mod(x, DS(0, srem), DS(1, srem));
    }
    if (zent_term_is_floor(env, term) == 1) {
        return ExprMgr_simplify_floor(x, d.st, D(0));
    }
    // The integer operand does not tell how wide the result is, so the width comes from the type
    // of the conversion term itself.
    if (zent_term_is_int_to_bv(env, term) == 1) {
        size_t width = 0;
        zent_is_bv_type(env, zent_term_get_type(term), &width);
        return ExprMgr_cast_to_unsigned_word(x, ExprMgr_number(x, (int)width), D(0));
    }
    std::string text = take_text(zent_term_repr(term));
    zent_enc_internal_error(d.self, "%s:%d:%s unsupported term (%s)\nThe TAG for the term is: %d\n",
                            SOURCE, __LINE__, "zent_enc_term_to_expr_recur", text.c_str(),
                            zent_decl_get_tag(env, zent_term_get_decl(term)));
}

// Only at verbosity level 6 and above is the formula printed, so ordinary runs do not pay for
// formatting large results.
void log_formula(ZentEnc_ptr self, node_ptr result) {
    BrannocEnv_ptr lib = zent_enc_lib_env(self);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(lib, ENV_OPTS_HANDLER);
    if (opt_verbose_level_ge(opts, 6)) {
        Logger_nlog((Logger_ptr)BrannocEnv_get_value(lib, ENV_LOGGER),
                    (MasterPrinter_ptr)BrannocEnv_get_value(lib, ENV_WFF_PRINTER),
                    "\nFormula from term \n%N\n", result);
    }
}

} // namespace

node_ptr zent_enc_term_to_expr_recur(ZentEnc_ptr self, zent_term term, bool is_signed,
                                     SymbTable_ptr symb_table, bool untimed) {
    (void)symb_table;
    Dec d(self);
    auto key_of = [&](zent_term t) {
        // Both flags belong in the key because they change the result: one term can give a signed
        // or an unsigned constant, and at-time or untimed variables.
        return NodeMgr_find_node(d.nodes, CONS, (node_ptr)t.repr,
                                 NodeMgr_find_node(d.nodes, CONS, NODE_FROM_INT(is_signed ? 1 : 0),
                                                   NODE_FROM_INT(untimed ? 1 : 0)));
    };
    auto remember = [&](node_ptr key, node_ptr result) {
        // find_assoc reports a missing entry as null, so a null result could not be told apart
        // from an absent one; it is refused before it reaches the memo.
        if (result == nullptr) {
            StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(d.lib, ENV_STREAM_MANAGER),
                                  "%s:%d:%s: reached invalid code\n", SOURCE, __LINE__,
                                  "zent_enc_term_to_expr_recur");
            ErrorMgr_internal_error(d.errors, "ZentEnc: a decoding yielded no expression");
        }
        insert_assoc(self->decoding_memo, key, result);
        return result;
    };
    // Connectives with an explicit stack, arguments left to right, so that long chains (the
    // disjunctions of an elimination) decode without deep recursion; the other terms are
    // shallow and go through decode.
    struct Frame {
        zent_term term;
        node_ptr key;
        Connective op;
        bool arguments_done;
    };
    std::vector<Frame> todo;
    std::vector<node_ptr> decoded;
    todo.push_back({term, key_of(term), Connective::none, false});
    while (!todo.empty()) {
        Frame frame = todo.back();
        todo.pop_back();
        if (frame.arguments_done) {
            size_t arity = arity_of(frame.op);
            node_ptr args[3];
            // The arguments lie on top of the decoded stack with the leftmost lowest, so they are
            // copied in order and then dropped. For and(a, or(b, c)) the stack grows to A, B, C;
            // the or takes B and C and leaves A, B|C; the and then takes both.
            for (size_t i = 0; i < arity; ++i) {
                args[i] = decoded[decoded.size() - arity + i];
            }
            decoded.resize(decoded.size() - arity);
            decoded.push_back(remember(frame.key, combine(d, frame.op, args)));
            continue;
        }
        // The lookup happens when a term is popped, not when it is pushed. If the same term was
        // pushed twice, as in iff(t, t), the second copy finds the result that the first one
        // stored.
        node_ptr hit = find_assoc(self->decoding_memo, frame.key);
        if (hit != nullptr) {
            decoded.push_back(hit);
            continue;
        }
        // The operator is stored in the frame because the same frame is pushed again below and
        // needs it when its arguments are done.
        frame.op = connective_of(d.env, frame.term);
        if (frame.op == Connective::none) {
            decoded.push_back(remember(frame.key, decode(d, frame.term, is_signed, untimed)));
            continue;
        }
        // The frame goes back under its arguments, so it is popped only after all of them have
        // left their results on decoded. They are pushed right to left, which makes the leftmost
        // the next to be popped.
        frame.arguments_done = true;
        todo.push_back(frame);
        for (size_t i = arity_of(frame.op); i > 0; --i) {
            zent_term arg = zent_term_get_arg(frame.term, i - 1);
            todo.push_back({arg, key_of(arg), Connective::none, false});
        }
    }
    return decoded.back();
}

node_ptr ZentEnc_term_to_timed_expr(ZentEnc_ptr self, zent_term term) {
    node_ptr result =
        zent_enc_term_to_expr_recur(self, term, false, zent_enc_symb_table(self), false);
    log_formula(self, result);
    return result;
}

// Removes times while decoding, at the variables themselves, so it accepts only terms over times 0
// and 1. ZentEnc_term_to_untimed_expr instead builds the timed expression first and leaves the
// untiming to the expression manager.
node_ptr ZentEnc_term_to_untimed_expr_optimized(ZentEnc_ptr self, zent_term term) {
    node_ptr result =
        zent_enc_term_to_expr_recur(self, term, false, zent_enc_symb_table(self), true);
    log_formula(self, result);
    return result;
}

node_ptr ZentEnc_term_to_untimed_expr(ZentEnc_ptr self, zent_term term) {
    node_ptr result = ZentEnc_expr_to_untimed_expr(
        self, zent_enc_term_to_expr_recur(self, term, false, zent_enc_symb_table(self), false));
    log_formula(self, result);
    return result;
}

node_ptr ZentEnc_expr_to_untimed_expr(ZentEnc_ptr self, node_ptr expr) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_EXPR_MANAGER);
    return ExprMgr_untimed(exprs, zent_enc_symb_table(self), expr);
}

node_ptr ZentEnc_expr_to_untimed_expr_explicit_time(ZentEnc_ptr self, node_ptr expr, int time) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_EXPR_MANAGER);
    return ExprMgr_untimed_explicit_time(exprs, zent_enc_symb_table(self), expr, time);
}

// Normalizes by translating the expression to a solver term and decoding it again, so the result
// takes the form the solver gave the term. The route back is chosen to keep a timed expression
// timed and an untimed one untimed.
node_ptr ZentEnc_normalize_expr(ZentEnc_ptr self, node_ptr expr) {
    Dec d(self);
    SymbType_ptr type = d.type_of(expr);
    zent_term term = ZentEnc_expr_to_term(self, expr);
    node_ptr result = ExprMgr_is_timed(d.exprs, expr, nullptr)
                          ? ZentEnc_term_to_timed_expr(self, term)
                          : ZentEnc_term_to_untimed_expr_optimized(self, term);
    SymbType_ptr result_type = d.type_of(result);
    // The round trip can turn a real constant into an integer one: a real 3 may come back as the
    // number 3. The constant is then rebuilt from the term's text as "3.0" so that the expression
    // keeps its real type.
    if (type != nullptr && SymbType_is_real(type) && result_type != nullptr &&
        SymbType_is_integer(result_type)) {
        return real_node(d, take_text(zent_term_repr(term)) + ".0");
    }
    return result;
}

// Returns the model's value as a solver term, so the solver must have a model for its current
// state. On failure the message is printed and the error term is still returned, which callers
// have to test with ZENT_ERROR_TERM.
zent_term ZentEnc_expr_get_value(ZentEnc_ptr self, node_ptr expr) {
    zent_term term = ZentEnc_expr_to_term(self, expr);
    zent_term value = zent_get_model_value(self->env, term);
    if (ZENT_ERROR_TERM(value)) {
        ZentEnc_fail_when_out_of_memory();
        auto streams =
            (StreamMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_STREAM_MANAGER);
        zent_print_last_error(StreamMgr_get_error_stream(streams), self->env);
    }
    return value;
}

zent_term ZentEnc_expr_get_value_at_time(ZentEnc_ptr self, node_ptr expr, int time) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_EXPR_MANAGER);
    return ZentEnc_expr_get_value(self,
                                  ExprMgr_attime(exprs, expr, time, zent_enc_symb_table(self)));
}

// Reads a predicate's value at a time from the model as TRUE or FALSE. Null means that the
// evaluation failed or the value is no constant, so callers must check for it.
node_ptr Zent_model_extract_predicate_value(ZentEnc_ptr self, node_ptr expr, int time) {
    Dec d(self);
    zent_term v = ZentEnc_expr_get_value_at_time(self, expr, time);
    if (ZENT_ERROR_TERM(v)) {
        return nullptr;
    }
    // A predicate may have been translated to a number rather than to a Boolean term; any value
    // other than zero then counts as true.
    if (zent_term_is_number(d.env, v) == 1) {
        int value = 0;
        if (util_str2int(take_text(zent_term_repr(v)).c_str(), &value) != 0) {
            zent_enc_internal_error(self, "Unexpected error in model conversion");
        }
        return value != 0 ? ExprMgr_true(d.exprs) : ExprMgr_false(d.exprs);
    }
    if (zent_term_is_true(d.env, v) == 1) {
        return ExprMgr_true(d.exprs);
    }
    if (zent_term_is_false(d.env, v) == 1) {
        return ExprMgr_false(d.exprs);
    }
    return nullptr;
}

// Conjoins the expression with the mask of each variable it depends on. Without dependencies the
// masks stay TRUE.
node_ptr ZentEnc_get_expr_with_mask(ZentEnc_ptr self, node_ptr expr) {
    Dec d(self);
    Set_t deps = Formula_GetDependenciesByType(
        d.st, expr, nullptr, VFT_CURRENT | VFT_NEXT | VFT_INPUT | VFT_FROZEN, true);
    node_ptr masks = ExprMgr_true(d.exprs);
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        auto dep = (node_ptr)Set_GetMember(deps, it);
        node_ptr mask;
        // The mask is looked up for the bare variable, so the at-time or next wrapper is taken off
        // first and put back around the mask. That way the mask constrains the same instance of
        // the variable as the expression does: a dependency on v at time 3 gives v's mask at time
        // 3.
        if (node_get_type(dep) == ATTIME) {
            mask = NodeMgr_find_node(d.nodes, ATTIME,
                                     BoolEnc_get_var_mask(self->bool_enc, car(dep)), cdr(dep));
        } else if (node_get_type(dep) == NEXT) {
            mask = NodeMgr_find_node(d.nodes, NEXT, BoolEnc_get_var_mask(self->bool_enc, car(dep)),
                                     nullptr);
        } else {
            mask = BoolEnc_get_var_mask(self->bool_enc, dep);
        }
        masks = ExprMgr_and(d.exprs, masks, mask);
    }
    Set_ReleaseSet(deps);
    return ExprMgr_and(d.exprs, expr, masks);
}

// Returns the lemmas as timed expressions, or null when there are none or retrieval fails. Each is
// put in front of the list, so lemmas 0, 1, 2 come back as 2, 1, 0.
node_ptr ZentEnc_get_theory_lemmas(ZentEnc_ptr self) {
    Dec d(self);
    zent_term* lemmas = nullptr;
    int n = zent_retrieve_theory_lemmas(self->env, &lemmas);
    if (n <= 0) {
        zent_free(lemmas);
        return nullptr;
    }
    node_ptr list = nullptr;
    for (int i = 0; i < n; ++i) {
        list = NodeMgr_cons(d.nodes, ZentEnc_term_to_timed_expr(self, lemmas[i]), list);
    }
    // Only the array is released here, after the last term has been decoded from it.
    zent_free(lemmas);
    return list;
}

// Builds the type node of a solver type, recursing through array elements so that nested arrays
// keep every level. A word index gives WORDARRAY_TYPE with the index width; any other index gives
// INTARRAY_TYPE, which records the element type alone.
node_ptr zent_enc_get_array_type_node(ZentEnc_ptr self, zent_type type) {
    Dec d(self);
    zent_type index;
    zent_type element;
    if (zent_is_array_type(d.env, type, &index, &element) == 1) {
        node_ptr e = zent_enc_get_array_type_node(self, element);
        size_t width = 0;
        if (zent_is_bv_type(d.env, index, &width) == 1) {
            return NodeMgr_find_node(
                d.nodes, WORDARRAY_TYPE,
                NodeMgr_new_node(d.nodes, NUMBER, NODE_FROM_INT((int)width), nullptr), e);
        }
        return NodeMgr_find_node(d.nodes, INTARRAY_TYPE, e, nullptr);
    }
    int code = zent_type_to_enum(d.env, type);
    if (code == 2) {
        return NodeMgr_find_node(d.nodes, INT, nullptr, nullptr);
    }
    if (code == 3) {
        return NodeMgr_find_node(d.nodes, REAL, nullptr, nullptr);
    }
    // Codes other than those of integers and reals are taken as words, whose code is the width
    // plus 5: code 13 gives an unsigned word of width 8.
    return NodeMgr_find_node(d.nodes, UNSIGNED_WORD,
                             NodeMgr_new_node(d.nodes, NUMBER, NODE_FROM_INT(code - 5), nullptr),
                             nullptr);
}

// Makes two word operands agree in sign by casting the unsigned one to signed, in place through
// the pointers. Nothing changes if the signs already agree, if either side is not a word, or if a
// type cannot be determined.
void zent_enc_fix_word_number_sign(ZentEnc_ptr self, node_ptr* left, node_ptr* right) {
    Dec d(self);
    SymbType_ptr a = d.type_of(*left);
    SymbType_ptr b = d.type_of(*right);
    if (a == nullptr || b == nullptr || !SymbType_is_word(a) || !SymbType_is_word(b)) {
        return;
    }
    if (SymbType_is_signed_word(a) && SymbType_is_unsigned_word(b)) {
        *right = ExprMgr_unsigned_word_to_signed(d.exprs, *right);
    } else if (SymbType_is_unsigned_word(a) && SymbType_is_signed_word(b)) {
        *left = ExprMgr_unsigned_word_to_signed(d.exprs, *left);
    }
}

// Casts a word to the requested sign. Expressions that already have it, that are not words or
// whose type is unknown come back unchanged, so it can be applied to any decoded operand.
node_ptr zent_enc_word_ensure_sign(ZentEnc_ptr self, node_ptr expr, bool is_signed) {
    Dec d(self);
    SymbType_ptr t = d.type_of(expr);
    if (t == nullptr) {
        return expr;
    }
    if (is_signed && SymbType_is_unsigned_word(t)) {
        return ExprMgr_unsigned_word_to_signed(d.exprs, expr);
    }
    if (!is_signed && SymbType_is_signed_word(t)) {
        return ExprMgr_signed_word_to_unsigned(d.exprs, expr);
    }
    return expr;
}
