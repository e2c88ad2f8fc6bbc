// Expression-to-term translation of the SMT encoder.

#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"

#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/range_check.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns typed model expressions into solver terms. ZentEnc_expr_to_term normalises the expression,
// checks its type and starts zent_enc_expr_to_term_recur, which consults a memo, rewrites
// predicates in predicate_prestep and hands the node to the switch in translate; its cases come
// back through rec for the children. A time travels down with the recursion: -2 stands for the
// current state, -1 for the next one, and zero or more for an explicit step. What must last
// between calls sits in the encoder: the two memos, the branch depth and the det layer, whose new
// variables are declared right after a predicate is compiled. A separate stack-driven pass
// rebuilds applications of uninterpreted functions so that conditionals end up outside their
// arguments.
const char* const SOURCE = "addons/src/addons/zentrov/enc/ZentEnc";

// A short-lived view of the encoder and its services. zent_enc_expr_to_term_recur builds a new one
// at each call, so anything that must outlive one node belongs in self and not here.
struct Ctx : ZentEncServices {
    explicit Ctx(ZentEnc_ptr enc) : ZentEncServices(enc) {}

    // An expression without a type answers false here, as in the two tests below, so callers may
    // ask about a node before knowing that it is well typed.
    bool is_word(node_ptr e) const {
        SymbType_ptr t = type_of(e);
        return t != nullptr && SymbType_is_word(t);
    }
    bool is_signed(node_ptr e) const {
        SymbType_ptr t = type_of(e);
        return t != nullptr && SymbType_is_signed_word(t);
    }
    bool is_bool(node_ptr e) const {
        SymbType_ptr t = type_of(e);
        return t != nullptr && SymbType_is_boolean(t);
    }
    // Accepts whatever resolves to a NUMBER node through the symbol table, not just a literal, so
    // widths and bit positions may be given by name. Anything else ends in an internal error.
    int resolve_int(node_ptr e) const {
        node_ptr n = CompileFlatten_resolve_number(st, e, nullptr);
        if (n == nullptr || node_get_type(n) != NUMBER) {
            zent_enc_internal_error(self, "ZentEnc: a number was expected");
        }
        return node_get_int(n);
    }
    node_ptr number(int value) const { return ExprMgr_number(exprs, value); }
};

// The type is used without a null test: the argument must already be known to be a word.
int word_width(const Ctx& c, node_ptr e) {
    return SymbType_get_word_width(c.type_of(e));
}

// Children go through the memoising entry and not straight to translate, so a subexpression shared
// by several parents is translated once for each time and numeric flag, and predicates get their
// rewriting step at any depth.
zent_term rec(Ctx& c, node_ptr e, int time, bool numeric) {
    return zent_enc_expr_to_term_recur(c.self, e, time, numeric);
}

// Builds CONS(ATTIME(e, time), numeric). find_node returns the existing node for equal parts, so
// equal triples give the same pointer and the memo can be searched by it. The time must be in the
// key because x at 2 and x at 3 are different terms.
node_ptr memo_key(const Ctx& c, node_ptr e, int time, bool numeric) {
    return NodeMgr_find_node(
        c.nodes, CONS,
        NodeMgr_find_node(c.nodes, ATTIME, e,
                          NodeMgr_find_node(c.nodes, NUMBER, NODE_FROM_INT(time), nullptr)),
        NODE_FROM_INT(numeric ? 1 : 0));
}

// Resolves an identifier and translates what it names.
zent_term symbol_to_term(Ctx& c, node_ptr e, int time, bool numeric) {
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(c.st, e, nullptr);
    if (ResolveSymbol_is_error(resolved)) {
        ResolveSymbol_throw_error(resolved, c.lib);
    }
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    // A define has no solver variable of its own. Its flattened body is translated at the same
    // time as the name, so a define used at step 4 reads its variables at step 4.
    if (SymbTable_is_symbol_define(c.st, name)) {
        return rec(c, SymbTable_get_define_flatten_body(c.st, name), time, numeric);
    }
    if (SymbTable_is_symbol_var(c.st, name)) {
        SymbType_ptr type = SymbTable_get_var_type(c.st, name);
        // Such a variable is replaced by its Boolean encoding, an expression over its bits, and
        // the recursion then meets the bits as ordinary variables.
        if (SymbType_is_pure_int_enum(type)) {
            return rec(c, BoolEnc_get_var_encoding(c.self->bool_enc, name), time, numeric);
        }
        // Untimed expressions are laid over the first two steps: the current state (-2) becomes 0
        // and the next state (-1) becomes 1, while explicit times stay. So next(x) = x, translated
        // untimed, relates x at 1 to x at 0.
        int t = time == -2 ? 0 : (time == -1 ? 1 : time);
        // The timed copies must exist before the lookup that follows, which otherwise has no term
        // to find for a step not reached so far.
        ZentEnc_allocates_vars_upto_time(c.self, t);
        zent_term term = ZentEnc_term_from_timed_var(c.self, name, t);
        if (ZENT_ERROR_TERM(term)) {
            ZentEnc_fail_when_out_of_memory();
            StreamMgr_nprint_error(c.streams, c.printer, "%s:%d:%s unexpected symbol (%N).\n",
                                   SOURCE, __LINE__, "zent_enc_symbol_to_term", name);
            ErrorMgr_internal_error(c.errors, "Aborting.");
        }
        return term;
    }
    StreamMgr_nprint_error(c.streams, c.printer, "Error: '%N", name);
    ErrorMgr_internal_error(c.errors, "' Unknown leaf");
}

// Division of numbers, where the divisor must be a nonzero constant. Operands of integer type get
// a result rounded towards zero; otherwise the exact quotient is returned.
zent_term divide_numbers(Ctx& c, node_ptr e, int time, bool numeric) {
    node_ptr dividend = car(e);
    node_ptr divisor = cdr(e);
    Set_t deps = Formula_GetDependencies(c.st, divisor, nullptr);
    // A divisor counts as constant when it depends on no variable. It may still be a compound
    // expression such as 2 + 1.
    bool constant = Set_IsEmpty(deps);
    Set_ReleaseSet(deps);
    if (!constant) {
        ErrorMgr_error_div_by_nonconst(c.errors, e);
    }
    // The divisor is first translated on its own, outside any time, just to test it. The equality
    // with 0 is expected to have been simplified to true by the solver's term construction, so a
    // divisor written as 3 - 3 can be caught as well as a literal 0.
    zent_term d = ZentEnc_expr_to_term(c.self, divisor);
    if (zent_term_is_true(c.env, zent_make_equal(c.env, d, zent_make_number(c.env, "0"))) == 1) {
        ErrorMgr_error_div_by_zero(c.errors, e);
    }
    zent_term dt = rec(c, divisor, time, numeric);
    zent_term q = zent_make_divide(c.env, rec(c, dividend, time, numeric), dt);
    SymbType_ptr tl = c.type_of(dividend);
    SymbType_ptr tr = c.type_of(divisor);
    if (tl != nullptr && tr != nullptr && SymbType_is_integer(tl) && SymbType_is_integer(tr)) {
        zent_term zero = zent_make_number(c.env, "0");
        zent_term minus = zent_make_number(c.env, "-1");
        // Floor alone rounds down, which is wrong for negative quotients, so those are negated,
        // floored and negated back. For 7 / 2 the quotient 3.5 gives 3; for -7 / 2 the quotient
        // -3.5 fails 0 <= q and gives -1 * floor(3.5) = -3, where a plain floor would give -4.
        return zent_make_ite(
            c.env, zent_make_leq(c.env, zero, q), zent_make_floor(c.env, q),
            zent_make_times(c.env, minus,
                            zent_make_floor(c.env, zent_make_times(c.env, minus, q))));
    }
    return q;
}

// The solver's shifts take two words of equal width, so most of the work here is bringing the
// amount to the width of the shifted word.
zent_term shift(Ctx& c, node_ptr e, int time) {
    node_ptr word = car(e);
    node_ptr amount = cdr(e);
    int width = word_width(c, word);
    zent_term by;
    if (c.is_word(amount)) {
        int amount_width = word_width(c, amount);
        if (amount_width > width) {
            StreamMgr_nprint_error(c.streams, c.printer, "%N\n", e);
            zent_enc_internal_error(c.self, "ZentEnc: shift amount wider than the shifted word");
        }
        by = rec(c, amount, time, false);
        // A narrower amount is padded with zeros, whatever its sign type: for an 8-bit word and a
        // 3-bit amount, 5 zero bits are added in front.
        if (amount_width < width) {
            by = zent_make_bv_zext(c.env, (size_t)(width - amount_width), by);
        }
    } else {
        // An amount that is not a word is turned into a decision diagram whose leaves are its
        // possible numbers. Each leaf is cast to a word of the shifted word's width, and the
        // diagram is turned back into an expression over word constants, which can be translated
        // like any other.
        DDMgr_ptr dd = BddEnc_get_dd_manager(c.self->bdd_enc);
        add_ptr value = BddEnc_expr_to_add(c.self->bdd_enc, amount, nullptr);
        add_ptr width_leaf = add_leaf(dd, c.number(width));
        add_ptr words = add_apply(dd, zent_enc_cast_number_to_word_number, value, width_leaf);
        node_ptr scalar = BddEnc_add_to_scalar_expr(c.self->bdd_enc, words, nullptr);
        // The scalar expression has been built by now, so the three diagrams, each owned here, can
        // be released before the recursion starts.
        add_free(dd, value);
        add_free(dd, width_leaf);
        add_free(dd, words);
        by = rec(c, scalar, time, false);
    }
    zent_term w = rec(c, word, time, false);
    if (node_get_type(e) == LSHIFT) {
        return zent_make_bv_lsl(c.env, w, by);
    }
    // Signedness is read from the type of the expression, as the term does not show it. A signed
    // word is filled with copies of its sign bit from the left, an unsigned one with zeros.
    return c.is_signed(word) ? zent_make_bv_asr(c.env, w, by) : zent_make_bv_lsr(c.env, w, by);
}

// Changes a word to n bits, n being the total width wanted and not the number of bits added or
// dropped.
zent_term resize(Ctx& c, node_ptr e, int time) {
    node_ptr x = car(e);
    int w = word_width(c, x);
    int n = c.resolve_int(cdr(e));
    bool sign = c.is_signed(x);
    zent_term t = rec(c, x, time, false);
    if (n == w) {
        return t;
    }
    if (n < w) {
        if (!sign) {
            return zent_make_bv_extract(c.env, (size_t)(n - 1), 0, t);
        }
        // A signed word keeps its sign bit and its n - 1 lowest bits. Shrinking the 8-bit -3,
        // 11111101, to 4 bits joins 1 and 101 into 1101, again -3; shrinking 100, 01100100, joins
        // 0 and 100 into 4.
        zent_term sign_bit = zent_make_bv_extract(c.env, (size_t)(w - 1), (size_t)(w - 1), t);
        if (n == 1) {
            // The sign bit alone: there are no low bits to keep.
            return sign_bit;
        }
        return zent_make_bv_concat(c.env, sign_bit,
                                   zent_make_bv_extract(c.env, (size_t)(n - 2), 0, t));
    }
    // Growing adds the missing n - w bits: copies of the sign bit for a signed word, zeros for an
    // unsigned one.
    return sign ? zent_make_bv_sext(c.env, (size_t)(n - w), t)
                : zent_make_bv_zext(c.env, (size_t)(n - w), t);
}

// Applies an uninterpreted function through the declaration registered for it in function_decls.
// The function must be known to the symbol table and have its solver declaration before any
// expression that uses it is translated.
zent_term function_application(Ctx& c, node_ptr e, int time) {
    node_ptr fname = car(e);
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(c.st, fname, nullptr);
    node_ptr name = ResolveSymbol_get_resolved_name(resolved);
    NFunction_ptr fun = SymbTable_get_function(c.st, name);
    if (fun == nullptr) {
        StreamMgr_nprint_error(c.streams, c.printer, "%N\n", e);
        zent_enc_internal_error(c.self, "ZentEnc: application of an undeclared function");
    }
    if (!NFunction_is_uninterpreted(fun)) {
        ErrorMgr_rpterr(c.errors, "Interpreted functions not supported yet\n");
    }
    // Declarations may be registered under the name as written or under the resolved one, so both
    // are tried. The entry is stored as a node pointer but points to a zent_decl, and is cast back
    // when the term is made.
    node_ptr cell = find_assoc(c.self->function_decls, fname);
    if (cell == nullptr) {
        cell = find_assoc(c.self->function_decls, name);
    }
    if (cell == nullptr) {
        StreamMgr_nprint_error(c.streams, c.printer, "%N\n", e);
        zent_enc_internal_error(c.self,
                                "ZentEnc: function without a solver declaration (its layer is "
                                "not committed to the encoder)");
    }
    // The i-th argument as stored meets the i-th argument type of the signature, which is the
    // order of the declaration's solver sorts.
    if (llength(cdr(e)) != NFunction_get_args_number(fun)) {
        StreamMgr_nprint_error(c.streams, c.printer, "%N\n", e);
        zent_enc_internal_error(c.self,
                                "ZentEnc: application with %d arguments of a function "
                                "of %d arguments",
                                llength(cdr(e)), NFunction_get_args_number(fun));
    }
    // The main type of the signature decides how Boolean arguments are passed on: as words or as
    // integers.
    bool word_args = SymbType_is_word(NFunction_get_main_type(fun));
    std::vector<zent_term> args;
    WordNumberMgr_ptr wm = (WordNumberMgr_ptr)BrannocEnv_get_value(c.lib, ENV_WORD_NUMBER_MGR);
    for (node_ptr list = cdr(e); list != nullptr; list = cdr(list)) {
        node_ptr a = car(list);
        // A Boolean argument is replaced by a conditional over two constants. With a word
        // signature, TRUE is passed as the 2-bit word 1 and FALSE as the 2-bit word 0; with any
        // other signature they become the numbers 1 and 0.
        if (c.is_bool(a)) {
            node_ptr one;
            node_ptr zero;
            if (word_args) {
                one = NodeMgr_find_node(c.nodes, NUMBER_UNSIGNED_WORD,
                                        (node_ptr)WordNumberMgr_integer_to_word_number(wm, 1, 2),
                                        nullptr);
                zero = NodeMgr_find_node(c.nodes, NUMBER_UNSIGNED_WORD,
                                         (node_ptr)WordNumberMgr_integer_to_word_number(wm, 0, 2),
                                         nullptr);
            } else {
                one = c.number(1);
                zero = c.number(0);
            }
            a = ExprMgr_ite(c.exprs, a, one, zero, c.st);
        }
        args.push_back(rec(c, a, time, true));
    }
    return zent_make_uif(c.env, *(zent_decl*)cell, args.data());
}

// The same-variable shortcut of an equality or disequality between two times of one variable.
node_ptr same_variable_rewrite(Ctx& c, node_ptr e, int time) {
    int type = node_get_type(e);
    node_ptr left = car(e);
    // Under init() the variable itself is what is compared, so the wrapper is taken off before the
    // sides are split into variable and time.
    if (node_get_type(left) == SMALLINIT) {
        left = car(left);
    }
    // Splits a side into a variable and its time. With time 3, next(x) gives (x, 4), x@7 gives (x,
    // 7) and a bare x gives (x, 3). Untimed current and next states give -2 and -1, which the test
    // below turns away.
    auto split = [&](node_ptr x, node_ptr* var, int* t) {
        if (node_get_type(x) == NEXT) {
            *var = car(x);
            *t = time < 0 ? -1 : time + 1;
        } else if (node_get_type(x) == ATTIME) {
            *var = car(x);
            *t = node_get_int(cdr(x));
        } else {
            *var = x;
            *t = time;
        }
    };
    node_ptr v1;
    node_ptr v2;
    int t1;
    int t2;
    split(left, &v1, &t1);
    split(cdr(e), &v2, &t2);
    if (v1 != v2 || t1 < 0 || t2 < 0 || !SymbTable_is_symbol_var(c.st, v1) ||
        SymbTable_get_var_type(c.st, v1) != SymbTable_get_var_type(c.st, v2)) {
        return e;
    }
    NodeList_ptr bits;
    // A scalar variable is compared bit by bit; one without such an encoding serves as its own
    // single bit. Both ways yield a list that is destroyed at the end.
    if (BoolEnc_is_var_scalar(c.self->bool_enc, v1)) {
        bits = BoolEnc_get_var_bits(c.self->bool_enc, v1);
    } else {
        bits = NodeList_create();
        NodeList_append(bits, v1);
    }
    bool equal = type != NOTEQUAL;
    // The neutral element starts the chain: true for the conjunction of equal bits, false for the
    // disjunction of differing ones.
    node_ptr result = equal ? ExprMgr_true(c.exprs) : ExprMgr_false(c.exprs);
    for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr bit = NodeList_get_elem_at(bits, it);
        node_ptr a = ExprMgr_attime(c.exprs, bit, t1, c.st);
        node_ptr b = ExprMgr_attime(c.exprs, bit, t2, c.st);
        result = equal ? ExprMgr_and(c.exprs, result, ExprMgr_iff(c.exprs, a, b))
                       : ExprMgr_or(c.exprs, result, ExprMgr_xor(c.exprs, a, b));
    }
    NodeList_destroy(bits);
    if (opt_verbose_level_ge(c.opts, 5)) {
        Logger_ptr logger = (Logger_ptr)BrannocEnv_get_value(c.lib, ENV_LOGGER);
        Logger_nlog(logger, c.printer, "rewriting @%d{%N} --> ", time, e);
        StreamMgr_nprint_error(c.streams, c.printer, "%N\n", result);
    }
    return result;
}

node_ptr normalize_functions(Ctx& c, node_ptr e);

// The translation of a conditional's branch, for as long as it runs.
class InBranch {
public:
    InBranch(ZentEnc_ptr self, bool branch) : self_(self), branch_(branch) {
        self_->branch_depth += branch_ ? 1 : 0;
    }
    ~InBranch() { self_->branch_depth -= branch_ ? 1 : 0; }
    InBranch(const InBranch&) = delete;
    InBranch& operator=(const InBranch&) = delete;

private:
    ZentEnc_ptr self_;
    bool branch_;
};

// Predicates over finite-domain scalars go through the Boolean compilation, and so do those over
// words when words are encoded through their bits (the solver has no term for the word itself);
// others may need their if-then-else moved out.
node_ptr predicate_prestep(Ctx& c, node_ptr e, int time) {
    int type = node_get_type(e);
    // The first part asks whether the model can contain finite scalars at all, or words that must
    // be split into bits. Only then is the more detailed question put for this expression.
    if ((SymbTable_contains_enum_variables(c.st) || SymbTable_get_constants_num(c.st) > 0 ||
         !c.self->native_word_support) &&
        Compile_is_expr_booleanizable(c.st, e, c.self->native_word_support, nullptr)) {
        if (type == EQUAL || type == NOTEQUAL || type == EQDEF) {
            node_ptr rewritten = same_variable_rewrite(c, e, time);
            if (rewritten != e) {
                return rewritten;
            }
        }
        // The layer must be set up before its variables are counted and before the compilation
        // that may add to it.
        zent_enc_setup_det_layer(c.self);
        int before = SymbLayer_get_vars_num(c.self->det_layer);
        // In a branch the predicate is a piece of what was written: whether a value it assigns
        // out of range is ever taken cannot be told from it, so such a value is only recorded
        // (the cone of influence keeps the variables whose assignments may fail).
        RangeChecksOff unchecked(c.lib, c.self->branch_depth > 0, true);
        node_ptr b = Compile_expr2bexpr(c.self->bdd_enc, c.self->det_layer, e);
        // The compiled formula may mention variables just added to the layer. They need solver
        // declarations before the caller translates the result, and comparing the counts avoids
        // that work when nothing was added.
        if (SymbLayer_get_vars_num(c.self->det_layer) > before) {
            zent_enc_declare_det_layer_vars(c.self);
        }
        return b;
    }
    // Groups types that the solver can compare directly. Integers of unbounded range and reals
    // count as one group; finite scalars, untyped nodes and words without native support give 0,
    // meaning no direct comparison.
    auto kind = [&](node_ptr x) {
        SymbType_ptr t = c.type_of(x);
        if (t == nullptr) {
            return 0;
        }
        if (SymbType_is_infinite_precision(t)) {
            return 1;
        }
        if (SymbType_is_intarray(t)) {
            return 2;
        }
        if (SymbType_is_wordarray(t)) {
            return 3;
        }
        if (SymbType_is_boolean(t)) {
            return 4;
        }
        if (SymbType_is_word(t) && c.self->native_word_support) {
            return 5;
        }
        return 0;
    };
    // A predicate stays as it is when its operands fall in the same nonzero group, as in a
    // comparison of two reals. CAST_BOOL has one operand, so that one decides alone.
    bool keep;
    if (type == CAST_BOOL) {
        keep = kind(car(e)) != 0;
    } else {
        int k = kind(car(e));
        keep = k != 0 && k == kind(cdr(e));
    }
    if (keep) {
        return e;
    }
    PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(c.st);
    node_ptr n = PredicateNormaliser_normalise_expr(normaliser, e);
    PredicateNormaliser_destroy(normaliser);
    // Normalising may have moved parts of the expression around function applications, so these
    // are brought back into their own normal form before translation.
    if (SymbTable_get_functions_num(c.st) > 0) {
        n = normalize_functions(c, n);
    }
    return n;
}

// One case per kind of node. In the binary cases the right operand is translated in a statement of
// its own: C++ leaves the evaluation order of call arguments open, and this fixes the order in
// which terms and variables come into being. Cases that only report an error have no break and
// count on the error call not returning.
zent_term translate(Ctx& c, node_ptr e, int time, bool numeric) {
    auto E = [&](node_ptr x) { return rec(c, x, time, numeric); };
    auto E0 = [&](node_ptr x) { return rec(c, x, time, false); };
    auto E1 = [&](node_ptr x) { return rec(c, x, time, true); };
    zent_env env = c.env;
    int type = node_get_type(e);
    switch (type) {
    case ATTIME: {
        int t = node_get_int(cdr(e));
        // An explicit time replaces the one passed down, except under an untimed next, which moves
        // it by one: next(x@3) is read as x@4.
        int t2 = time == -1 ? t + 1 : t;
        ZentEnc_allocates_vars_upto_time(c.self, t2);
        return rec(c, car(e), t2, numeric);
    }
    case FAILURE:
        zent_enc_internal_error(c.self, "%s", ErrorMgr_failure_get_msg(c.errors, e));
    case CONTEXT:
        StreamMgr_nprint_output(c.streams, c.printer, "%N", car(e));
        return E(cdr(e));
    case EU:
    case AU:
    case EBU:
    case ABU:
        zent_enc_internal_error(c.self, "Temporal ops not supported by zentrov");
    case MINU:
    case MAXU:
        zent_enc_internal_error(c.self, "Min/Max operation not supported by zentrov");
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
    case WORDARRAY:
    case UNUSED_CODE_251:
        return symbol_to_term(c, e, time, numeric);
    case CONS:
    case AND: {
        // CONS is treated as a conjunction. The null that ends such a list is translated to true
        // by the recursion, so it does not change the result.
        if (c.is_word(car(e))) {
            zent_term r = E(cdr(e));
            return zent_make_bv_and(env, E(car(e)), r);
        }
        zent_term r = E0(cdr(e));
        return zent_make_and(env, E0(car(e)), r);
    }
    case EQDEF:
    case EQUAL: {
        node_ptr l = car(e);
        // The left side of an initial assignment arrives as init(x). The wrapper has to go here,
        // because a SMALLINIT node reaching the recursion is an error.
        if (type == EQDEF && node_get_type(l) == SMALLINIT) {
            l = car(l);
        }
        // Two Boolean sides are joined by an equivalence; the solver's equality is kept for terms
        // that are not formulas.
        if (c.is_bool(l) && c.is_bool(cdr(e))) {
            zent_term r = E0(cdr(e));
            return zent_make_iff(env, E0(l), r);
        }
        zent_term r = E1(cdr(e));
        return zent_make_equal(env, E1(l), r);
    }
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
        return zent_enc_number_to_term(c.self, e, numeric);
    case CASE:
    case IFTHENELSE: {
        node_ptr branch = car(e);
        node_ptr rest = cdr(e);
        // A FAILURE in the else position means that no default was written. The condition is left
        // out of the term and the branch's value stands for the whole, with a message if the
        // condition is not literally true. A lone branch a : 5 thus gives the term 5.
        if (rest != nullptr && node_get_type(rest) == FAILURE) {
            if (!ExprMgr_is_true(c.exprs, car(branch))) {
                StreamMgr_print_error(c.streams,
                                      "at line %d CASE has no explicit default condition\n",
                                      node_get_lineno(rest));
            }
            InBranch in_branch(c.self, !ExprMgr_is_true(c.exprs, car(branch)));
            return E(cdr(branch));
        }
        zent_term r;
        zent_term t;
        {
            // Both alternatives are translated with the branch depth raised, so that range checks
            // on values assigned inside them are relaxed. The scope closes before the condition,
            // which is evaluated whichever branch is taken.
            InBranch in_branch(c.self, true);
            r = E(rest);
            t = E(cdr(branch));
        }
        return zent_make_ite(env, E0(car(branch)), t, r);
    }
    case IMPLIES: {
        zent_term r = E(cdr(e));
        zent_term l = E(car(e));
        // On words the connective works bit by bit, as not l or r: for l = 1100 and r = 1010 the
        // result is 0011 | 1010 = 1011.
        if (c.is_word(car(e))) {
            return zent_make_bv_or(env, zent_make_bv_not(env, l), r);
        }
        return zent_make_implies(env, l, r);
    }
    case IFF:
    case XNOR: {
        // For words, bitwise equivalence is built as the negation of xor; only Booleans can use
        // the solver's iff.
        if (c.is_word(car(e))) {
            zent_term r = E(cdr(e));
            return zent_make_bv_not(env, zent_make_bv_xor(env, E(car(e)), r));
        }
        zent_term r = E0(cdr(e));
        return zent_make_iff(env, E0(car(e)), r);
    }
    case OR: {
        if (c.is_word(car(e))) {
            zent_term r = E(cdr(e));
            return zent_make_bv_or(env, E(car(e)), r);
        }
        zent_term r = E0(cdr(e));
        return zent_make_or(env, E0(car(e)), r);
    }
    case XOR: {
        if (c.is_word(car(e))) {
            zent_term r = E(cdr(e));
            return zent_make_bv_xor(env, E(car(e)), r);
        }
        zent_term r = E0(cdr(e));
        return zent_make_xor(env, E0(car(e)), r);
    }
    case NOT:
        if (c.is_word(car(e))) {
            return zent_make_bv_not(env, E(car(e)));
        }
        return zent_make_not(env, E0(car(e)));
    case NOTEQUAL: {
        if (c.is_bool(car(e)) && c.is_bool(cdr(e))) {
            zent_term r = E0(cdr(e));
            return zent_make_xor(env, E0(car(e)), r);
        }
        zent_term r = E1(cdr(e));
        return zent_make_not(env, zent_make_equal(env, E1(car(e)), r));
    }
    case LT:
    case GT:
    case LE:
    case GE: {
        if (!c.is_word(car(e))) {
            zent_term r = E1(cdr(e));
            zent_term l = E1(car(e));
            switch (type) {
            case LT:
                return zent_make_lt(env, l, r);
            case GT:
                return zent_make_gt(env, l, r);
            case LE:
                return zent_make_leq(env, l, r);
            default:
                return zent_make_geq(env, l, r);
            }
        }
        zent_term r = E0(cdr(e));
        zent_term l = E0(car(e));
        // The type of the left operand picks signed or unsigned comparison. The bits 11111111 are
        // less than 1 when read as a signed word, -1, but greater when read as an unsigned one,
        // 255.
        bool sign = c.is_signed(car(e));
        switch (type) {
        case LT:
            return sign ? zent_make_bv_slt(env, l, r) : zent_make_bv_ult(env, l, r);
        case GT:
            return sign ? zent_make_bv_sgt(env, l, r) : zent_make_bv_ugt(env, l, r);
        case LE:
            return sign ? zent_make_bv_sleq(env, l, r) : zent_make_bv_uleq(env, l, r);
        default:
            return sign ? zent_make_bv_sgeq(env, l, r) : zent_make_bv_ugeq(env, l, r);
        }
    }
    case UNION:
        zent_enc_internal_error(c.self, "Sets operation not supported by zentrov");
    case MOD: {
        // The remainder is translated for words only; any other operand type is reported to the
        // user.
        if (c.is_word(car(e))) {
            zent_term r = E(cdr(e));
            zent_term l = E(car(e));
            return c.is_signed(car(e)) ? zent_make_bv_srem(env, l, r)
                                       : zent_make_bv_urem(env, l, r);
        }
        StreamMgr_print_error(
            c.streams, "The \"mod\" operator is only supported among words within the SMT engine");
        ErrorMgr_error_mod_by_nonword(c.errors, e);
    }
    case PLUS:
    case MINUS:
    case TIMES: {
        if (c.is_word(car(e))) {
            zent_term r = E(cdr(e));
            zent_term l = E(car(e));
            return type == PLUS    ? zent_make_bv_plus(env, l, r)
                   : type == MINUS ? zent_make_bv_minus(env, l, r)
                                   : zent_make_bv_times(env, l, r);
        }
        zent_term r = E1(cdr(e));
        zent_term l = E1(car(e));
        return type == PLUS    ? zent_make_plus(env, l, r)
               : type == MINUS ? zent_make_minus(env, l, r)
                               : zent_make_times(env, l, r);
    }
    case DIVIDE: {
        if (c.is_word(car(e))) {
            zent_term r = E(cdr(e));
            zent_term l = E(car(e));
            return c.is_signed(car(e)) ? zent_make_bv_sdiv(env, l, r)
                                       : zent_make_bv_udiv(env, l, r);
        }
        return divide_numbers(c, e, time, numeric);
    }
    case UMINUS:
        if (c.is_word(car(e))) {
            return zent_make_bv_neg(env, E(car(e)));
        }
        return zent_make_negate(env, E1(car(e)));
    case NEXT: {
        if (time == -1) {
            zent_enc_internal_error(c.self, "Shifting twice next");
        }
        // An untimed next moves from the current state to the next one; with an explicit time it
        // adds one, so next(x) at 4 reads x at 5. At -1 there is no further state to move to,
        // hence the error above.
        int t2 = time == -2 ? -1 : time + 1;
        ZentEnc_allocates_vars_upto_time(c.self, t2);
        return rec(c, car(e), t2, numeric);
    }
    case SMALLINIT:
        zent_enc_internal_error(c.self, "Unexpect init()");
    case LSHIFT:
    case RSHIFT:
        return shift(c, e, time);
    case LROTATE:
    case RROTATE:
        zent_enc_internal_error(c.self, "Rotation word operations not yet supported by zentrov");
    case BIT_SELECTION: {
        // Both positions are inclusive and are resolved to numbers first: bits 7 to 4 of a word
        // give a 4-bit result.
        int h = c.resolve_int(car(cdr(e)));
        int l = c.resolve_int(cdr(cdr(e)));
        return zent_make_bv_extract(env, (size_t)h, (size_t)l, E(car(e)));
    }
    case CONCATENATION: {
        zent_term r = E0(cdr(e));
        return zent_make_bv_concat(env, E0(car(e)), r);
    }
    case CAST_BOOL:
    case CAST_TOINT:
        return E(Compile_FlattenSexp(c.st, e, nullptr));
    case CAST_WORD1:
        // A Boolean and a 1-bit word are different sorts to the solver, so the cast is a choice
        // between the 1-bit words 1 and 0.
        return zent_make_ite(env, E(car(e)), zent_make_bv_number(env, "1", 1, 10),
                             zent_make_bv_number(env, "0", 1, 10));
    case CAST_SIGNED:
    case CAST_UNSIGNED:
        // A sign cast leaves the bits alone. Its effect comes from the node's type, by which the
        // enclosing operator chooses its signed or unsigned form.
        return E(car(e));
    case EXTEND: {
        // Here n is the number of bits added, unlike in a resize, where it is the final width:
        // extending an 8-bit word by 4 gives 12 bits.
        int n = c.resolve_int(cdr(e));
        return c.is_signed(car(e)) ? zent_make_bv_sext(env, (size_t)n, E(car(e)))
                                   : zent_make_bv_zext(env, (size_t)n, E(car(e)));
    }
    case WAREAD: {
        zent_term i = E1(cdr(e));
        return zent_make_array_read(env, E1(car(e)), i);
    }
    case WAWRITE: {
        // The node nests as (array, (index, value)), so the index and the value are taken out of
        // the second child.
        zent_term v = E(cdr(cdr(e)));
        zent_term i = E(car(cdr(e)));
        return zent_make_array_write(env, E(car(e)), i, v);
    }
    case WRESIZE:
        return resize(c, e, time);
    case WSIZEOF:
        return zent_enc_number_to_term(c.self, Compile_FlattenSexp(c.st, e, nullptr), numeric);
    case NFUNCTION:
        return function_application(c, e, time);
    case FLOOR:
        return zent_make_floor(env, E(car(e)));
    case CONSTARRAY: {
        node_ptr t = car(e);
        zent_type type_of;
        // The array type is either written out in the node or borrowed from a variable through
        // TYPEOF; the solver needs it because the element value alone does not tell the index
        // sort.
        if (node_get_type(t) == TYPEOF) {
            type_of = zent_enc_get_zent_type(c.self, SymbTable_get_var_type(c.st, car(t)));
        } else {
            type_of = zent_enc_get_zent_type_from_node(c.self, t);
        }
        return zent_make_array_const(env, type_of, E(cdr(e)));
    }
    case CAST_TO_UNSIGNED_WORD: {
        int n = c.resolve_int(cdr(e));
        return zent_make_int_to_bv(env, (size_t)n, E(car(e)));
    }
    default:
        break;
    }
    // Relies on the temporal operators having consecutive node codes from EX to O.
    if ((type >= EX && type <= O)) {
        zent_enc_internal_error(c.self, "Temporal ops not supported by zentrov");
    }
    zent_enc_internal_error(c.self, "ZentEnc %s: Unexpected node type [%d]\n",
                            "zent_enc_expr_to_term_recur", type);
}

// Uninterpreted functions: rebuilds applications with resolved names and normalised arguments.

struct Pending {
    int time;
    node_ptr item;
    bool is_name;
};

// What stays the same during one normalisation pass. expand picks which form of the predicate
// normaliser is applied to arguments.
struct NormState {
    Ctx* c;
    PredicateNormaliser_ptr normaliser;
    hash_ptr memo;
    bool expand;
};

// Takes a finished application off the top of done: the name first, then as many arguments as its
// signature has. For done = b, a, f with f on top, it pops f, a and b and returns f(a, b). A name
// found in argument position is a nested application, which is rebuilt first, so f(g(x), y) comes
// back from y, x, g, f.
node_ptr rebuild_function(NormState& s, std::vector<Pending>& done) {
    Pending name = done.back();
    done.pop_back();
    NFunction_ptr fun = SymbTable_get_function(s.c->st, name.item);
    int n = fun != nullptr ? NFunction_get_args_number(fun) : 0;
    std::vector<node_ptr> args;
    for (int i = 0; i < n && !done.empty(); ++i) {
        if (done.back().is_name) {
            args.push_back(rebuild_function(s, done));
        } else {
            args.push_back(done.back().item);
            done.pop_back();
        }
    }
    node_ptr list = nullptr;
    // The argument list is linked from its last element, so that it ends up in the order in which
    // the arguments were popped.
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        list = NodeMgr_find_node(s.c->nodes, CONS, *it, list);
    }
    return ExprMgr_function(s.c->exprs, name.item, list);
}

node_ptr norm_aux(NormState& s, node_ptr e, std::vector<Pending>& pending,
                  std::vector<Pending>& done, int time, bool timed);

// Carries on after a node has been normalised. With nothing pending the node itself is the result;
// otherwise it is an argument, goes to done, and the next pending argument is taken up. Names pass
// straight over to done, and once pending runs out the collected application is rebuilt.
node_ptr finish_node(NormState& s, node_ptr n, std::vector<Pending>& pending,
                     std::vector<Pending>& done, bool timed) {
    if (pending.empty()) {
        return n;
    }
    done.push_back({0, n, false});
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        if (p.is_name) {
            done.push_back(p);
            continue;
        }
        return norm_aux(s, p.item, pending, done, p.time, timed);
    }
    return done.empty() ? nullptr : rebuild_function(s, done);
}

// Normalises e and then whatever pending still holds, so the result is the entire enclosing
// application and not just e. This lets a conditional inside an argument surface: f(c ? a : b)
// becomes c ? f(a) : f(b). With timed set, next and at-time marks are pushed down to the symbols;
// otherwise they stay as nodes around their normalised operand.
node_ptr norm_aux(NormState& s, node_ptr e, std::vector<Pending>& pending,
                  std::vector<Pending>& done, int time, bool timed) {
    Ctx& c = *s.c;
    node_ptr key = nullptr;
    // Only an expression outside any application may use the memo: inside one, the result also
    // depends on the stacks. timed and expand change the result too but are not in the key;
    // normalize_functions passes both as false, and a caller that varied them would have to add
    // them.
    bool top = pending.empty() && done.empty() && e != nullptr;
    if (top) {
        key = NodeMgr_find_node(c.nodes, CONS, e,
                                NodeMgr_find_node(c.nodes, NUMBER, NODE_FROM_INT(time), nullptr));
        node_ptr hit = find_assoc(s.memo, key);
        if (hit != nullptr) {
            return hit;
        }
    }
    node_ptr result;
    if (e == nullptr) {
        result = done.empty() ? nullptr : rebuild_function(s, done);
    } else {
        int type = node_get_type(e);
        if (type == ATTIME) {
            int k = node_get_int(cdr(e));
            if (timed) {
                result = norm_aux(s, car(e), pending, done, time == -1 ? k + 1 : k, true);
            } else {
                // The at-time node is finished like any other: inside an argument, the
                // application around it goes on.
                std::vector<Pending> p2;
                std::vector<Pending> d2;
                node_ptr n =
                    ExprMgr_attime(c.exprs, norm_aux(s, car(e), p2, d2, time, false), k, c.st);
                result = finish_node(s, n, pending, done, timed);
            }
        } else if (type == CASE || type == IFTHENELSE) {
            std::vector<Pending> p1;
            std::vector<Pending> d1;
            // The condition does not belong to the enclosing application, so it gets empty stacks
            // of its own.
            node_ptr cond = norm_aux(s, car(car(e)), p1, d1, time, timed);
            // Each branch completes the enclosing application by itself and uses up the stacks in
            // doing so. The then branch therefore works on copies, and the else branch takes the
            // originals.
            std::vector<Pending> p2 = pending;
            std::vector<Pending> d2 = done;
            node_ptr then = norm_aux(s, cdr(car(e)), p2, d2, time, timed);
            node_ptr rest = norm_aux(s, cdr(e), pending, done, time, timed);
            result = ExprMgr_ite(c.exprs, cond, then, rest, c.st);
        } else if (type == NEXT) {
            if (time == -1) {
                ErrorMgr_rpterr(c.errors, "Nested application of next operator found!");
            }
            if (timed) {
                result = norm_aux(s, car(e), pending, done, time == -2 ? -1 : time + 1, true);
            } else {
                std::vector<Pending> p2;
                std::vector<Pending> d2;
                node_ptr n = ExprMgr_next(c.exprs, norm_aux(s, car(e), p2, d2, time, false), c.st);
                result = finish_node(s, n, pending, done, timed);
            }
        } else if (type == NFUNCTION) {
            ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(c.st, car(e), nullptr);
            // The name is pushed below its arguments, so it comes off after them. For f(a, b)
            // pending holds f, a, b; b is normalised first, then a, and then f moves to done,
            // which leaves the order that rebuild_function expects.
            pending.push_back({time, ResolveSymbol_get_resolved_name(resolved), true});
            for (node_ptr list = cdr(e); list != nullptr; list = cdr(list)) {
                node_ptr a = s.expand ? PredicateNormaliser_normalise_expr(s.normaliser, car(list))
                                      : PredicateNormaliser_normalise_expr_no_expand(s.normaliser,
                                                                                     car(list));
                pending.push_back({time, a, false});
            }
            Pending last = pending.back();
            pending.pop_back();
            if (last.is_name) {
                done.push_back(last);
                result = finish_node(s, nullptr, pending, done, timed);
                if (result == nullptr) {
                    result = rebuild_function(s, done);
                }
            } else {
                result = norm_aux(s, last.item, pending, done, last.time, timed);
            }
        } else {
            node_ptr n;
            if (node_is_leaf(e) || SymbTable_is_symbol_declared(c.st, e)) {
                n = e;
                bool var_or_define =
                    SymbTable_is_symbol_var(c.st, e) || SymbTable_is_symbol_define(c.st, e);
                // Only variables and defines change with time. Constants and other symbols stay
                // bare, as does everything when the time is -2.
                if (var_or_define && time != -2) {
                    n = time == -1 ? ExprMgr_next(c.exprs, e, c.st)
                                   : ExprMgr_attime(c.exprs, e, time, c.st);
                }
            } else {
                std::vector<Pending> p1;
                std::vector<Pending> d1;
                // The operands of an ordinary operator are normalised with stacks of their own.
                // Only the rebuilt node counts as an argument of the enclosing application.
                node_ptr l = car(e) != nullptr ? norm_aux(s, car(e), p1, d1, time, timed) : nullptr;
                std::vector<Pending> p2;
                std::vector<Pending> d2;
                node_ptr r = cdr(e) != nullptr ? norm_aux(s, cdr(e), p2, d2, time, timed) : nullptr;
                n = ExprMgr_resolve(c.exprs, c.st, type, l, r);
            }
            result = finish_node(s, n, pending, done, timed);
        }
    }
    if (top && pending.empty() && done.empty() && result != nullptr) {
        insert_assoc(s.memo, key, result);
    }
    return result;
}

// Starts the pass untimed and with empty stacks. The memo belongs to the encoder and outlives the
// call, while the normaliser is created and destroyed here.
node_ptr normalize_functions(Ctx& c, node_ptr e) {
    NormState s{&c, PredicateNormaliser_create(c.st), c.self->function_norm_memo, false};
    std::vector<Pending> pending;
    std::vector<Pending> done;
    node_ptr result = norm_aux(s, e, pending, done, -2, false);
    PredicateNormaliser_destroy(s.normaliser);
    return result;
}

} // namespace

// The public entry: takes an expression without a fixed time and returns its term, with the
// current state at step 0 and the next at step 1.
zent_term ZentEnc_expr_to_term(ZentEnc_ptr self, node_ptr expr) {
    Ctx c(self);
    PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(c.st);
    expr = PredicateNormaliser_normalise_for_solver(normaliser, expr);
    PredicateNormaliser_destroy(normaliser);
    // Runs after the general normalisation, since that may rewrite the applications this step
    // rebuilds; models without functions skip it.
    if (SymbTable_get_functions_num(c.st) > 0) {
        expr = normalize_functions(c, expr);
    }
    if (opt_verbose_level_ge(c.opts, 7)) {
        Logger_nlog((Logger_ptr)BrannocEnv_get_value(c.lib, ENV_LOGGER), c.printer,
                    "%s:%d:%s: Normalized expression:\n%N\n\n", SOURCE, __LINE__,
                    "ZentEnc_expr_to_term", expr);
    }
    SymbType_ptr type = c.type_of(expr);
    if (type == nullptr || SymbType_is_error(type)) {
        StreamMgr_print_error(c.streams, "Attempting to encode a not well typed expression.\n");
        StreamMgr_nprint_error(c.streams, c.printer, "%N\n", expr);
        ErrorMgr_internal_error(c.errors, "%s", "");
    }
    // The numeric flag comes from the type and matters for null expressions, which become the
    // number 1 when it is set and true when it is not.
    zent_term term = zent_enc_expr_to_term_recur(self, expr, -2, !SymbType_is_boolean(type));
    // Translating predicates may have put new variables into the det layer, so it is committed
    // after the whole expression has been through.
    zent_enc_commit_det_layer(self);
    return term;
}

// Translates one node at one time, with results kept for the life of the memo. The entry is stored
// under the expression as given and not under its rewritten form, so a repeated request also skips
// predicate_prestep.
zent_term zent_enc_expr_to_term_recur(ZentEnc_ptr self, node_ptr expr, int time, bool numeric) {
    Ctx c(self);
    node_ptr key = memo_key(c, expr, time, numeric);
    node_ptr hit = find_assoc(self->encoding_memo, key);
    if (hit != nullptr) {
        zent_term t;
        // The memo stores node pointers, so the term's handle is kept as one and put back here. A
        // null answer means that there is no entry.
        t.repr = (void*)hit;
        return t;
    }
    if (expr == nullptr) {
        return numeric ? zent_make_number(c.env, "1") : zent_make_true(c.env);
    }
    node_ptr e = expr;
    int type = node_get_type(e);
    // The range test relies on the comparison operators having consecutive node codes from EQUAL
    // to GE.
    if (type == EQDEF || (type >= EQUAL && type <= GE) || type == SETIN || type == CAST_BOOL) {
        e = predicate_prestep(c, e, time);
    }
    zent_term result = translate(c, e, time, numeric);
    // Checked before the memo is written, so a failed translation is not handed out again as a
    // result.
    if (ZENT_ERROR_TERM(result)) {
        ZentEnc_fail_when_out_of_memory();
        StreamMgr_nprint_error(c.streams, c.printer,
                               "\nZentEnc: expr_to_term failure.\nMay be related to the linked "
                               "zentrov version\nExpression was:\n%N\n",
                               expr);
        zent_print_last_error(StreamMgr_get_error_stream(c.streams), c.env);
        StreamMgr_print_error(c.streams, "%s:%d:%s: reached invalid code\n", SOURCE, __LINE__,
                              "zent_enc_expr_to_term_recur");
        ErrorMgr_internal_error(c.errors, "ZentEnc: expr_to_term failure");
    }
    insert_assoc(self->encoding_memo, key, (node_ptr)result.repr);
    return result;
}

// Translates constants. Numbers are passed to the solver as text, so each form is first brought to
// a spelling that it can read.
zent_term zent_enc_number_to_term(ZentEnc_ptr self, node_ptr node, bool numeric) {
    Ctx c(self);
    if (node == nullptr) {
        return numeric ? zent_make_number(c.env, "1") : zent_make_true(c.env);
    }
    switch (node_get_type(node)) {
    case FALSE:
        return zent_make_false(c.env);
    case TRUE:
        return zent_make_true(c.env);
    case NUMBER:
    case NUMBER_REAL: {
        char* text = sprint_node(c.printer, node);
        zent_term t = zent_make_number(c.env, text);
        // The printed text belongs to this function, so it is freed once the solver has read it.
        free(text);
        return t;
    }
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
        auto w = (WordNumber_ptr)car(node);
        std::string text = WordNumber_to_based_string(w, 10, false);
        // Only the digits after the underscore are wanted, as the width is passed separately: a
        // text such as 0ud8_255 gives 255 with width 8. A text without an underscore is used
        // whole.
        std::string::size_type underscore = text.find('_');
        std::string digits = underscore == std::string::npos ? text : text.substr(underscore + 1);
        return zent_make_bv_number(c.env, digits.c_str(), (size_t)WordNumber_get_width(w), 10);
    }
    case NUMBER_FRAC: {
        const char* text = UStringMgr_get_string_text((string_ptr)car(node));
        // Skips the two-character prefix of a fraction, so that f'1/3 is passed on as 1/3.
        return zent_make_number(c.env, strlen(text) > 2 ? text + 2 : text);
    }
    case NUMBER_EXP:
        return zent_term_make_exp_number(c.lib, c.env, node);
    case UWCONST:
    case SWCONST:
        // A word constant written with a symbolic value or width is flattened first, and the
        // result is translated in its place.
        return zent_enc_number_to_term(self, Compile_FlattenSexp(c.st, node, nullptr), numeric);
    default:
        zent_enc_internal_error(self, "ZentEnc %s: Unexpected node type [%d]\n",
                                "zent_enc_number_to_term", node_get_type(node));
    }
}

// Applied to pairs of diagram leaves when a shift amount is converted. The number is wrapped to
// the width: -1 at width 8 becomes 255, and 300 becomes 44.
node_ptr zent_enc_cast_number_to_word_number(node_ptr value, node_ptr width, BrannocEnv_ptr env) {
    auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    int w = node_get_int(width);
    long long v = (long long)node_get_int(value);
    uint64_t bits = (uint64_t)v;
    // Shifting a 64-bit value by 64 or more is undefined in C++, so the mask is built only for
    // narrower words; from 64 bits on, the sign-extended value is used as it is.
    if (w < 64) {
        bits &= (uint64_t{1} << w) - 1;
    }
    return NodeMgr_find_node(
        nodes, NUMBER_UNSIGNED_WORD,
        (node_ptr)WordNumberMgr_integer_to_word_number(words, (WordNumberValue)bits, w), nullptr);
}

// Maps a type written as a node to the solver's type. Codes are 0 for Booleans, 2 for integers, 3
// for reals and 5 plus the width for words, so an 8-bit word has code 13.
zent_type zent_enc_get_zent_type_from_node(ZentEnc_ptr self, node_ptr type) {
    zent_env env = self->env;
    switch (node_get_type(type)) {
    case BOOLEAN:
        return zent_enum_to_type(env, 0);
    case UNSIGNED_WORD:
    case SIGNED_WORD:
        // Signed and unsigned words share one solver type; the sign is brought in by the choice of
        // operator.
        return zent_enum_to_type(env, 5 + node_get_int(car(type)));
    case INT:
        return zent_enum_to_type(env, 2);
    case REAL:
    case CONTINUOUS:
        return zent_enum_to_type(env, 3);
    case WORDARRAY_TYPE:
    case INTARRAY_TYPE: {
        // The two array nodes are laid out differently: a word array holds its index width first
        // and its element type second, while an integer array holds just the element type. The
        // element is converted recursively, so arrays of arrays work.
        bool word_index = node_get_type(type) == WORDARRAY_TYPE;
        zent_type element =
            zent_enc_get_zent_type_from_node(self, word_index ? cdr(type) : car(type));
        zent_enc_warn_boolean_elements(self, element);
        zent_type index = word_index ? zent_enum_to_type(env, 5 + node_get_int(car(type)))
                                     : zent_enum_to_type(env, 2);
        return zent_get_array_type(env, index, element);
    }
    default:
        zent_enc_internal_error(self, "Wrong type, or not supported type");
    }
}
