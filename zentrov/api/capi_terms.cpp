// Flat functions: types, declarations, term construction and inspection.
#include "zentrov/api/capi.h"

#include "zentrov/parser/smtlibtermparser.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/qnumber.h"
#include "zentrov/utils/varmethodsetter.h"

#include <gmp.h>

using namespace zent;
using namespace zent::capi;

namespace {

// Gives C callers access to the types, declarations and terms of an environment's TermManager. A
// constructor unwraps its handles inside a lambda, which make_term_of or make_type_of runs under
// guard, so that a bad handle or a failing manager call ends as an error handle. Recognisers take
// the opposite line: they look at the top symbol of a term and answer a plain 1 or 0. Much of the
// API is stamped out by macros that pair a C name with a manager method, so a new operation
// usually needs only one line in the matching list. Inspection functions work on the handle's
// pointer directly and check it for null themselves.
TermManager* mgr_of(zent_env env) {
    return env_of(env)->get_term_manager();
}

// f receives the manager and returns a term, which mk wraps as a handle. mgr_of runs inside the
// guarded lambda too, so a bad env is handled the same way as an error raised by f.
template <class F> zent_term make_term_of(zent_env env, F f) noexcept {
    return guard(env, zent_error_term, [&]() { return mk(f(mgr_of(env))); });
}

template <class F> zent_type make_type_of(zent_env env, F f) noexcept {
    return guard(env, zent_error_type, [&]() { return mk(f(mgr_of(env))); });
}

// A recogniser: 1 or 0, never fails (an error handle answers 0).
template <class F> int recognise(zent_env env, zent_term t, F f) noexcept {
    // Null handles are sorted out before the try block, so asking about an error term costs no
    // exception.
    if (!env.repr || !t.repr) {
        return 0;
    }
    try {
        // Only the top symbol reaches f. For not(and(a, b)) f sees the symbol of not, and nothing
        // of the conjunction below it.
        return f(mgr_of(env), static_cast<const Term*>(t.repr)->get_symbol()) ? 1 : 0;
    } catch (...) {
        count_memory_failure();
        return 0;
    }
}

QNumber number_of(const char* text) {
    // The parameter hides the helper of the same name, hence the qualified capi::text.
    return QNumber::from_str(capi::text(text));
}

// The number of arguments comes from the symbol, not from the caller: the array must hold at least
// get_arity() handles. For arity 2, args[0] and args[1] are read and later entries are ignored.
std::vector<const Term*> args_of(const Symbol* s, zent_term* args) {
    std::vector<const Term*> out;
    // A symbol of arity 0 needs no array, so null is an error only when something would be read
    // from it.
    if (s->get_arity() > 0 && !args) {
        throw bad_handle("invalid argument array (null)");
    }
    for (std::uint64_t i = 0; i < s->get_arity(); ++i) {
        out.push_back(term(args[i]));
    }
    return out;
}

// A visitor callback that calls the caller's C function.
class CTermVisitorCallback {
public:
    // Keeps env only to hand it back to the C function on each visit; data is passed through
    // untouched and stays the caller's.
    CTermVisitorCallback(zent_env env, zent_visit_term_callback func, void* data)
        : env_(env), func_(func), data_(data) {}
    VisitAnswer visit(const Term* t, bool preorder) {
        // The C function learns the visiting phase as 1 for preorder and 0 otherwise.
        const int answer = func_(env_, mk(t), preorder ? 1 : 0, data_);
        if (answer == 0) {
            return VISIT_CHILDREN;
        }
        // Any answer other than 0 and 1 stops the visit, so 2 and -1 have the same effect.
        return answer == 1 ? SKIP_CHILDREN : STOP_VISIT;
    }

private:
    zent_env env_;
    zent_visit_term_callback func_;
    void* data_;
};

} // namespace

// The ZENT_MAKE macros each define a complete C function, where op is the name of a TermManager
// method. Handles are unwrapped by term inside the lambda and not before it, because only there
// does guard catch a bad one.
#define ZENT_MAKE1(name, op)                                                                       \
    zent_term name(zent_env env, zent_term t) {                                                    \
        return make_term_of(env, [&](TermManager* m) { return m->op(term(t)); });                  \
    }
#define ZENT_MAKE2(name, op)                                                                       \
    zent_term name(zent_env env, zent_term t1, zent_term t2) {                                     \
        return make_term_of(env, [&](TermManager* m) { return m->op(term(t1), term(t2)); });       \
    }
// Three term operands, with r passed first; the floating-point arithmetic operations are built on
// this form.
#define ZENT_MAKE_RM2(name, op)                                                                    \
    zent_term name(zent_env env, zent_term r, zent_term t1, zent_term t2) {                        \
        return make_term_of(env,                                                                   \
                            [&](TermManager* m) { return m->op(term(r), term(t1), term(t2)); });   \
    }
// The number goes to the manager ahead of the term and is not range-checked here.
#define ZENT_MAKE_N1(name, op)                                                                     \
    zent_term name(zent_env env, size_t n, zent_term t) {                                          \
        return make_term_of(env, [&](TermManager* m) { return m->op(n, term(t)); });               \
    }
#define ZENT_MAKE0(name, op)                                                                       \
    zent_term name(zent_env env) {                                                                 \
        return make_term_of(env, [&](TermManager* m) { return m->op(); });                         \
    }
#define ZENT_MAKE_EM(name, op)                                                                     \
    zent_term name(zent_env env, size_t e, size_t s) {                                             \
        return make_term_of(env, [&](TermManager* m) { return m->op(e, s); });                     \
    }
// The two sizes come first, then r, then the term to convert, in the same order for the C function
// and the manager method.
#define ZENT_MAKE_EMRT(name, op)                                                                   \
    zent_term name(zent_env env, size_t e, size_t s, zent_term r, zent_term t) {                   \
        return make_term_of(env, [&](TermManager* m) { return m->op(e, s, term(r), term(t)); });   \
    }
// test is an expression over m and s, the manager and the term's top symbol. The lambda captures
// nothing, so env and t cannot be used in it. Commas in test are fine as long as they stand inside
// parentheses, as in a call's argument list.
#define ZENT_IS(name, test)                                                                        \
    int name(zent_env env, zent_term t) {                                                          \
        return recognise(env, t, [](TermManager* m, const Symbol* s) { return test; });            \
    }
// For manager tests with one output pointer after the symbol; null says that the extra result is
// not wanted.
#define ZENT_IS_W(name, op) ZENT_IS(name, m->op(s, nullptr))
// The same for tests with two output pointers. Choosing the wrong one of these two macros gives a
// call with the wrong number of arguments.
#define ZENT_IS_FP(name, op) ZENT_IS(name, m->op(s, nullptr, nullptr))

extern "C" {

// ---- Types ----------------------------------------------------------------------

zent_type zent_get_bool_type(zent_env env) {
    return make_type_of(env, [](TermManager* m) { return m->get_bool_type(); });
}
zent_type zent_get_rational_type(zent_env env) {
    return make_type_of(env, [](TermManager* m) { return m->get_rational_type(); });
}
zent_type zent_get_integer_type(zent_env env) {
    return make_type_of(env, [](TermManager* m) { return m->get_integer_type(); });
}
zent_type zent_get_bv_type(zent_env env, size_t width) {
    return make_type_of(env, [&](TermManager* m) { return m->get_bv_type(width); });
}
zent_type zent_get_array_type(zent_env env, zent_type index, zent_type element) {
    return make_type_of(
        env, [&](TermManager* m) { return m->get_array_type(type(index), type(element)); });
}
zent_type zent_get_fp_roundingmode_type(zent_env env) {
    return make_type_of(env, [](TermManager* m) { return m->get_fprounding_type(); });
}
zent_type zent_get_fp_type(zent_env env, size_t e, size_t s) {
    return make_type_of(env, [&](TermManager* m) { return m->get_fp_type(e, s); });
}
zent_type zent_get_simple_type(zent_env env, const char* name) {
    // The name is converted inside the lambda so that a failure there also yields the error type.
    return make_type_of(env, [&](TermManager* m) { return m->get_simple_type(text(name), false); });
}
zent_type zent_get_function_type(zent_env env, zent_type* args, size_t count, zent_type result) {
    // A function type needs at least one argument. This exit comes before guard, so neither env
    // nor the other parameters are looked at when count is 0.
    if (count == 0) {
        return zent_error_type;
    }
    return make_type_of(env, [&](TermManager* m) {
        if (!args) {
            throw bad_handle("invalid argument array (null)");
        }
        // The handles are unwrapped in order into a vector of their own; one bad entry abandons
        // the whole type.
        std::vector<const DataType*> types;
        for (size_t i = 0; i < count; ++i) {
            types.push_back(type(args[i]));
        }
        return m->get_function_type(types, type(result));
    });
}

// Compares pointers, not structure: the answer is 1 only if t holds the very type object that the
// manager returns. The null tests must come first, since mgr_of runs here without guard around it.
int zent_is_bool_type(zent_env env, zent_type t) {
    return env.repr && t.repr && mgr_of(env)->get_bool_type() == t.repr;
}
int zent_is_rational_type(zent_env env, zent_type t) {
    return env.repr && t.repr && mgr_of(env)->get_rational_type() == t.repr;
}
int zent_is_integer_type(zent_env env, zent_type t) {
    return env.repr && t.repr && mgr_of(env)->get_integer_type() == t.repr;
}
int zent_is_bv_type(zent_env env, zent_type t, size_t* width) {
    // The manager reports widths as unsigned long while the API uses size_t. The local keeps the
    // two apart, which matters where they differ in size, as on 64-bit Windows with 4 and 8 bytes.
    unsigned long w = 0;
    if (!env.repr || !t.repr ||
        !mgr_of(env)->is_bv_type(static_cast<const DataType*>(t.repr), &w)) {
        return 0;
    }
    // Reached only for a bit-vector type, so a caller's width keeps its old value when the answer
    // is 0. Passing null just asks the question.
    if (width) {
        *width = w;
    }
    return 1;
}
// Index and element types are written only when the answer is 1, and either pointer may be null if
// that part is not needed.
int zent_is_array_type(zent_env env, zent_type t, zent_type* index, zent_type* element) {
    const DataType* i = nullptr;
    const DataType* e = nullptr;
    if (!env.repr || !t.repr ||
        !mgr_of(env)->is_array_type(static_cast<const DataType*>(t.repr), &i, &e)) {
        return 0;
    }
    if (index) {
        *index = mk(i);
    }
    if (element) {
        *element = mk(e);
    }
    return 1;
}
int zent_is_fp_roundingmode_type(zent_env env, zent_type t) {
    return env.repr && t.repr &&
           mgr_of(env)->is_fprounding_type(static_cast<const DataType*>(t.repr));
}
// Works like zent_is_bv_type with two sizes: e and s are filled independently, and only on a
// positive answer.
int zent_is_fp_type(zent_env env, zent_type t, size_t* e, size_t* s) {
    unsigned long ew = 0;
    unsigned long sw = 0;
    if (!env.repr || !t.repr ||
        !mgr_of(env)->is_fp_type(static_cast<const DataType*>(t.repr), &ew, &sw)) {
        return 0;
    }
    if (e) {
        *e = ew;
    }
    if (s) {
        *s = sw;
    }
    return 1;
}
// Identity of the underlying objects; no environment is needed. Two handles that are both null
// compare equal.
int zent_type_equals(zent_type t1, zent_type t2) {
    return t1.repr == t2.repr;
}
char* zent_type_repr(zent_type t) {
    // A type handle carries no environment, so guard gets zent_error_env in place of a real one.
    // The caller sees a failure as a null string.
    return guard(zent_error_env, static_cast<char*>(nullptr),
                 [&]() { return copy_string(type(t)->to_str()); });
}

// ---- Declarations and terms -----------------------------------------------------

zent_decl zent_declare_function(zent_env env, const char* name, zent_type t) {
    // Declares through the Environment instead of its manager, which is also where zent_find_decl
    // looks a name up.
    return guard(env, zent_error_decl,
                 [&]() { return mk(env_of(env)->declare_function(text(name), type(t))); });
}

// Core Boolean and arithmetic constructors. An error term passed as an operand is meant to fail in
// term, so callers can nest calls and test just the outermost result.
ZENT_MAKE0(zent_make_true, make_true)
ZENT_MAKE0(zent_make_false, make_false)
ZENT_MAKE2(zent_make_iff, make_iff)
ZENT_MAKE2(zent_make_or, make_or)
ZENT_MAKE2(zent_make_and, make_and)
ZENT_MAKE1(zent_make_not, make_not)
ZENT_MAKE2(zent_make_equal, make_equal)
ZENT_MAKE2(zent_make_leq, make_leq)
ZENT_MAKE2(zent_make_plus, make_plus)
ZENT_MAKE2(zent_make_times, make_times)
ZENT_MAKE1(zent_make_floor, make_floor)

zent_term zent_make_int_modular_congruence(zent_env env, mpz_t modulus, zent_term t1,
                                           zent_term t2) {
    return make_term_of(env, [&](TermManager* m) {
        // The modulus arrives as an integer but the manager wants a QNumber, so it is built as a
        // fraction over 1: modulus 5 becomes 5/1. zent_term_is_int_modular_congruence reads the
        // numerator back.
        mpz_t one;
        mpz_init_set_ui(one, 1);
        QNumber q(modulus, one);
        mpz_clear(one);
        return m->make_int_modular_congruence(q, term(t1), term(t2));
    });
}

zent_term zent_make_number(zent_env env, const char* num_rep) {
    // The text is parsed inside the lambda, so malformed input takes the same error path as a bad
    // handle.
    return make_term_of(env, [&](TermManager* m) { return m->make_number(number_of(num_rep)); });
}

zent_term zent_make_term_ite(zent_env env, zent_term c, zent_term a, zent_term b) {
    return make_term_of(
        env, [&](TermManager* m) { return m->make_term_ite(term(c), term(a), term(b)); });
}

zent_term zent_make_constant(zent_env env, zent_decl var) {
    return make_term_of(env, [&](TermManager* m) { return m->make_constant(decl(var)); });
}

ZENT_MAKE2(zent_make_array_read, make_array_read)

zent_term zent_make_array_write(zent_env env, zent_term a, zent_term i, zent_term v) {
    return make_term_of(
        env, [&](TermManager* m) { return m->make_array_write(term(a), term(i), term(v)); });
}

zent_term zent_make_array_const(zent_env env, zent_type at, zent_term v) {
    // The first handle is the type of the whole array, not of its elements; v is the value the
    // array is filled with.
    return make_term_of(env,
                        [&](TermManager* m) { return m->make_array_const(type(at), term(v)); });
}

zent_term zent_make_bv_number(zent_env env, const char* num_rep, size_t width, size_t base) {
    return make_term_of(env, [&](TermManager* m) {
        // Base 10 is parsed as a number and given its width afterwards: "5" with width 4 becomes
        // make_bv_number(5, 4). The digits of any other base go to the SMT-LIB reader together
        // with width and base, and it decides what it accepts.
        if (base == 10) {
            return m->make_bv_number(number_of(num_rep), width);
        }
        SmtLibTermParser reader(m, false);
        return reader.make_number_term(text(num_rep), width, static_cast<unsigned>(base));
    });
}

ZENT_MAKE2(zent_make_bv_concat, make_bv_concat)

zent_term zent_make_bv_extract(zent_env env, size_t msb, size_t lsb, zent_term t) {
    // Bit positions are given highest first, both inclusive as in SMT-LIB: msb 7 and lsb 4 select
    // four bits. The order of the two is not checked here.
    return make_term_of(env, [&](TermManager* m) { return m->make_bv_extract(msb, lsb, term(t)); });
}

// The C names and the manager's names differ in places: plus, minus, times, uleq and sleq map to
// add, sub, mul, ule and sle. Check both columns when adding a line, because a swapped pair of the
// same shape still compiles.
ZENT_MAKE2(zent_make_bv_or, make_bv_or)
ZENT_MAKE2(zent_make_bv_xor, make_bv_xor)
ZENT_MAKE2(zent_make_bv_and, make_bv_and)
ZENT_MAKE1(zent_make_bv_not, make_bv_not)
ZENT_MAKE2(zent_make_bv_lshl, make_bv_lshl)
ZENT_MAKE2(zent_make_bv_lshr, make_bv_lshr)
ZENT_MAKE2(zent_make_bv_ashr, make_bv_ashr)
ZENT_MAKE2(zent_make_bv_plus, make_bv_add)
ZENT_MAKE2(zent_make_bv_minus, make_bv_sub)
ZENT_MAKE1(zent_make_bv_neg, make_bv_neg)
ZENT_MAKE2(zent_make_bv_times, make_bv_mul)
ZENT_MAKE2(zent_make_bv_udiv, make_bv_udiv)
ZENT_MAKE2(zent_make_bv_urem, make_bv_urem)
ZENT_MAKE2(zent_make_bv_sdiv, make_bv_sdiv)
ZENT_MAKE2(zent_make_bv_srem, make_bv_srem)
ZENT_MAKE2(zent_make_bv_ult, make_bv_ult)
ZENT_MAKE2(zent_make_bv_uleq, make_bv_ule)
ZENT_MAKE2(zent_make_bv_slt, make_bv_slt)
ZENT_MAKE2(zent_make_bv_sleq, make_bv_sle)
ZENT_MAKE2(zent_make_bv_comp, make_bv_comp)
ZENT_MAKE_N1(zent_make_bv_rol, make_bv_rotate_left)
ZENT_MAKE_N1(zent_make_bv_ror, make_bv_rotate_right)
ZENT_MAKE_N1(zent_make_bv_zext, make_bv_zero_extend)
ZENT_MAKE_N1(zent_make_bv_sext, make_bv_sign_extend)
ZENT_MAKE0(zent_make_fp_roundingmode_nearest_even, make_fprounding_even)
ZENT_MAKE0(zent_make_fp_roundingmode_zero, make_fprounding_zero)
ZENT_MAKE0(zent_make_fp_roundingmode_plus_inf, make_fprounding_plus_inf)
ZENT_MAKE0(zent_make_fp_roundingmode_minus_inf, make_fprounding_minus_inf)
ZENT_MAKE2(zent_make_fp_equal, make_fp_equal)
ZENT_MAKE2(zent_make_fp_lt, make_fp_lt)
ZENT_MAKE2(zent_make_fp_leq, make_fp_le)
ZENT_MAKE1(zent_make_fp_neg, make_fp_neg)
ZENT_MAKE_RM2(zent_make_fp_plus, make_fp_add)
ZENT_MAKE_RM2(zent_make_fp_minus, make_fp_sub)
ZENT_MAKE_RM2(zent_make_fp_times, make_fp_mul)
ZENT_MAKE_RM2(zent_make_fp_div, make_fp_div)
ZENT_MAKE_EMRT(zent_make_fp_cast, make_fp_cast)
ZENT_MAKE_EMRT(zent_make_fp_from_sbv, make_fp_from_sbv)
ZENT_MAKE_EMRT(zent_make_fp_from_ubv, make_fp_from_ubv)
ZENT_MAKE1(zent_make_fp_as_ieeebv, make_fp_as_ieeebv)
ZENT_MAKE1(zent_make_fp_isnan, make_fp_isnan)
ZENT_MAKE1(zent_make_fp_isinf, make_fp_isinf)
ZENT_MAKE1(zent_make_fp_iszero, make_fp_iszero)
ZENT_MAKE1(zent_make_fp_issubnormal, make_fp_issubnormal)
ZENT_MAKE_EM(zent_make_fp_plus_inf, make_fp_plus_inf)
ZENT_MAKE_EM(zent_make_fp_minus_inf, make_fp_minus_inf)
ZENT_MAKE_EM(zent_make_fp_nan, make_fp_nan)
ZENT_MAKE_N1(zent_make_int_to_bv, make_int_to_bv)
ZENT_MAKE1(zent_make_int_from_ubv, make_int_from_ubv)
ZENT_MAKE1(zent_make_int_from_sbv, make_int_from_sbv)

zent_term zent_make_fp_to_bv(zent_env env, size_t width, zent_term r, zent_term t) {
    // The width of the result leads, followed by the rounding mode and the term to convert.
    return make_term_of(env,
                        [&](TermManager* m) { return m->make_fp_to_bv(width, term(r), term(t)); });
}

zent_term zent_make_fp_from_ieeebv(zent_env env, size_t e, size_t s, zent_term t) {
    return make_term_of(env, [&](TermManager* m) { return m->make_fp_from_ieeebv(e, s, term(t)); });
}

zent_term zent_make_fp_rat_number(zent_env env, const char* num_rep, size_t e, size_t s,
                                  zent_term r) {
    return make_term_of(env, [&](TermManager* m) {
        // The rounding mode is the last parameter here, unlike in the arithmetic operations, where
        // it is the first.
        return m->make_fp_rat_number(number_of(num_rep), e, s, term(r));
    });
}

zent_term zent_make_fp_bits_number(zent_env env, const char* bits_rep, size_t e, size_t s) {
    return make_term_of(
        env, [&](TermManager* m) { return m->make_fp_bits_number(number_of(bits_rep), e, s); });
}

zent_term zent_make_uf(zent_env env, zent_decl func, zent_term* args) {
    return make_term_of(env, [&](TermManager* m) {
        // The declaration has to be unwrapped first, since its arity tells args_of how many
        // handles to read.
        const Symbol* s = decl(func);
        return m->make_uninterpreted_function(s, args_of(s, args));
    });
}

// Takes the same steps as zent_make_uf but ends in the manager's general make_term, so func is not
// tied to uninterpreted functions by the call made here.
zent_term zent_make_term(zent_env env, zent_decl func, zent_term* args) {
    return make_term_of(env, [&](TermManager* m) {
        const Symbol* s = decl(func);
        return m->make_term(s, args_of(s, args));
    });
}

zent_term zent_make_copy_from(zent_env env, zent_term t, zent_env src) {
    return make_term_of(env, [&](TermManager* m) {
        // Rebuilt as it is, not simplified again under this manager's order.
        VarMethodSetter<bool, TermManager> plain(m, &TermManager::enable_simplifications, false,
                                                 m->is_simplification_enabled());
        // t must belong to src, while the result belongs to env. The setter named plain is still
        // alive during the copy and puts the previous setting back when the lambda is left, also
        // by an exception.
        return m->copy_term(env_of(src)->get_term_manager(), term(t));
    });
}

// ---- Inspection -----------------------------------------------------------------

size_t zent_term_id(zent_term t) {
    return t.repr ? static_cast<const Term*>(t.repr)->get_id() : 0;
}
size_t zent_term_arity(zent_term t) {
    return t.repr ? static_cast<const Term*>(t.repr)->get_arity() : 0;
}
zent_term zent_term_get_arg(zent_term t, size_t index) {
    // The null test must precede the arity test, which follows the pointer. With arity 2, indexes
    // 0 and 1 give children and 2 gives the error term.
    if (!t.repr || index >= static_cast<const Term*>(t.repr)->get_arity()) {
        return zent_error_term;
    }
    return mk(static_cast<const Term*>(t.repr)->get_child(index));
}
zent_type zent_term_get_type(zent_term t) {
    // A term's type is the output type of its top symbol, so no walk through the children is
    // needed.
    return t.repr ? mk(static_cast<const Term*>(t.repr)->get_symbol()->get_output_type())
                  : zent_error_type;
}
zent_decl zent_term_get_decl(zent_term t) {
    return t.repr ? mk(static_cast<const Term*>(t.repr)->get_symbol()) : zent_error_decl;
}
size_t zent_decl_id(zent_decl d) {
    return d.repr ? static_cast<const Symbol*>(d.repr)->get_id() : 0;
}
size_t zent_decl_get_arity(zent_decl d) {
    return d.repr ? static_cast<const Symbol*>(d.repr)->get_arity() : 0;
}
zent_type zent_decl_get_return_type(zent_decl d) {
    return d.repr ? mk(static_cast<const Symbol*>(d.repr)->get_output_type()) : zent_error_type;
}
zent_type zent_decl_get_arg_type(zent_decl d, size_t index) {
    if (!d.repr || index >= static_cast<const Symbol*>(d.repr)->get_arity()) {
        return zent_error_type;
    }
    // Component 0 of a function type is not an argument, so positions are shifted by one: argument
    // 0 is component 1, argument 2 is component 3. The arity test above keeps index + 1 in range.
    return mk(static_cast<const Symbol*>(d.repr)->get_type()->get_component(index + 1));
}
char* zent_decl_get_name(zent_decl d) {
    return guard(zent_error_env, static_cast<char*>(nullptr),
                 [&]() { return copy_string(decl(d)->get_name()); });
}
char* zent_decl_repr(zent_decl d) {
    return guard(zent_error_env, static_cast<char*>(nullptr), [&]() {
        const Symbol* s = decl(d);
        // Joins name and type with a colon, so a declaration x gives "x:" followed by the text of
        // its type.
        return copy_string(std::string(s->get_name()) + ":" + s->get_type()->to_str());
    });
}
char* zent_term_repr(zent_term t) {
    return guard(zent_error_env, static_cast<char*>(nullptr),
                 [&]() { return copy_string(term(t)->to_str()); });
}

// An unknown name is an ordinary answer here, not an error: it gives the error declaration. That
// is why this function has its own try block and does not go through guard.
zent_decl zent_find_decl(zent_env env, const char* name) {
    if (!env.repr || !name) {
        return zent_error_decl;
    }
    try {
        const Symbol* s = env_of(env)->get_symbol(name);
        return s ? mk(s) : zent_error_decl;
    } catch (...) {
        count_memory_failure();
        return zent_error_decl;
    }
}

int zent_decl_get_tag(zent_env env, zent_decl d) {
    // Both handles are tested up front because nothing below catches an exception.
    if (!env.repr || !d.repr) {
        return 0;
    }
    return static_cast<int>(mgr_of(env)->get_tag(static_cast<const Symbol*>(d.repr)));
}

// Success is 0 and failure is -1, the reverse of the recognisers, where a nonzero result means
// yes. By GMP's rules out must have been initialised by the caller; it is written only on success.
int zent_term_to_number(zent_env env, zent_term t, mpq_t out) {
    if (!env.repr || !t.repr || !out) {
        return -1;
    }
    try {
        QNumber q;
        if (!mgr_of(env)->is_number(static_cast<const Term*>(t.repr)->get_symbol(), &q)) {
            return -1;
        }
        q.to_mpq(out);
        return 0;
    } catch (...) {
        count_memory_failure();
        return -1;
    }
}

// Three answers: 1 with the modulus in out, 0 for a different kind of term, -1 for an error. out
// must already be an initialised mpz_t and is left alone unless the answer is 1.
int zent_term_is_int_modular_congruence(zent_env env, zent_term t, mpz_t out) {
    return guard(env, -1, [&]() {
        QNumber m;
        if (!mgr_of(env)->is_int_modular_congruence(term(t)->get_symbol(), &m)) {
            return 0;
        }
        mpq_t q;
        mpq_init(q);
        m.to_mpq(q);
        // The constructor stored the modulus over 1, so the numerator is the whole value: 5/1
        // gives back 5. The temporary q is needed because QNumber is exported as a fraction.
        mpz_set(out, mpq_numref(q));
        mpq_clear(q);
        return 1;
    });
}

int zent_visit_term(zent_env env, zent_term t, zent_visit_term_callback func, void* user_data) {
    return guard(env, -1, [&]() {
        if (!func) {
            throw bad_handle("invalid callback (null)");
        }
        const Term* root = term(t);
        // The result is dropped; the call is made only to have the handle examined before the
        // callback starts receiving it.
        env_of(env);
        CTermVisitorCallback cb(env, func, user_data);
        TermVisitor<CTermVisitorCallback> visitor(&cb, true);
        visitor.visit(root, true);
        // A visit that the callback stopped early also returns 0; a caller who needs to know must
        // record it through user_data.
        return 0;
    });
}

// Tests on the top symbol, mostly by comparing it with the manager's own symbol objects. Order,
// sum and product each exist once for rationals and once for integers, so their tests accept
// either. An atom is a term of Boolean type whose symbol is neither true, false nor one of and,
// or, not, iff: a Boolean variable p and x <= y qualify, not(p) does not.
ZENT_IS(zent_term_is_true, s == m->get_true_symbol())
ZENT_IS(zent_term_is_false, s == m->get_false_symbol())
ZENT_IS(zent_term_is_boolean_constant,
        m->is_constant(s) && s->get_output_type() == m->get_bool_type())
ZENT_IS(zent_term_is_atom, s->get_output_type() == m->get_bool_type() &&
                               s != m->get_true_symbol() && s != m->get_false_symbol() &&
                               s != m->get_and_symbol() && s != m->get_or_symbol() &&
                               s != m->get_not_symbol() && s != m->get_iff_symbol())
ZENT_IS(zent_term_is_number, m->is_number(s, nullptr))
ZENT_IS(zent_term_is_and, s == m->get_and_symbol())
ZENT_IS(zent_term_is_or, s == m->get_or_symbol())
ZENT_IS(zent_term_is_not, s == m->get_not_symbol())
ZENT_IS(zent_term_is_iff, s == m->get_iff_symbol())
ZENT_IS(zent_term_is_term_ite, m->is_term_ite(s, nullptr))
ZENT_IS(zent_term_is_constant, m->is_constant(s))
ZENT_IS(zent_term_is_uf, m->is_uninterpreted_function(s))
ZENT_IS(zent_term_is_equal, m->is_equality(s, nullptr))
ZENT_IS(zent_term_is_leq, s == m->get_rational_order_symbol() || s == m->get_integer_order_symbol())
ZENT_IS(zent_term_is_plus, s == m->get_rational_sum_symbol() || s == m->get_integer_sum_symbol())
ZENT_IS(zent_term_is_times,
        s == m->get_rational_product_symbol() || s == m->get_integer_product_symbol())
ZENT_IS(zent_term_is_floor, s == m->get_floor_symbol())
ZENT_IS(zent_term_is_array_read, m->is_array_read(s, nullptr, nullptr))
ZENT_IS(zent_term_is_array_write, m->is_array_write(s, nullptr, nullptr))
ZENT_IS(zent_term_is_array_const, m->is_array_const(s, nullptr, nullptr))
ZENT_IS(zent_term_is_bv_concat, m->is_bv_concat(s, nullptr, nullptr))
ZENT_IS_W(zent_term_is_bv_or, is_bv_or)
ZENT_IS_W(zent_term_is_bv_xor, is_bv_xor)
ZENT_IS_W(zent_term_is_bv_and, is_bv_and)
ZENT_IS_W(zent_term_is_bv_not, is_bv_not)
ZENT_IS_W(zent_term_is_bv_plus, is_bv_add)
ZENT_IS_W(zent_term_is_bv_minus, is_bv_sub)
ZENT_IS_W(zent_term_is_bv_times, is_bv_mul)
ZENT_IS_W(zent_term_is_bv_neg, is_bv_neg)
ZENT_IS_W(zent_term_is_bv_udiv, is_bv_udiv)
ZENT_IS_W(zent_term_is_bv_urem, is_bv_urem)
ZENT_IS_W(zent_term_is_bv_sdiv, is_bv_sdiv)
ZENT_IS_W(zent_term_is_bv_srem, is_bv_srem)
ZENT_IS_W(zent_term_is_bv_ult, is_bv_ult)
ZENT_IS_W(zent_term_is_bv_uleq, is_bv_ule)
ZENT_IS_W(zent_term_is_bv_slt, is_bv_slt)
ZENT_IS_W(zent_term_is_bv_sleq, is_bv_sle)
ZENT_IS_W(zent_term_is_bv_lshl, is_bv_lshl)
ZENT_IS_W(zent_term_is_bv_lshr, is_bv_lshr)
ZENT_IS_W(zent_term_is_bv_ashr, is_bv_ashr)
ZENT_IS_W(zent_term_is_bv_comp, is_bv_comp)
ZENT_IS(zent_term_is_fp_roundingmode_nearest_even, m->is_fprounding_even(s))
ZENT_IS(zent_term_is_fp_roundingmode_zero, m->is_fprounding_zero(s))
ZENT_IS(zent_term_is_fp_roundingmode_plus_inf, m->is_fprounding_plus_inf(s))
ZENT_IS(zent_term_is_fp_roundingmode_minus_inf, m->is_fprounding_minus_inf(s))
ZENT_IS_FP(zent_term_is_fp_equal, is_fp_equal)
ZENT_IS_FP(zent_term_is_fp_lt, is_fp_lt)
ZENT_IS_FP(zent_term_is_fp_leq, is_fp_le)
ZENT_IS_FP(zent_term_is_fp_neg, is_fp_neg)
ZENT_IS_FP(zent_term_is_fp_plus, is_fp_add)
ZENT_IS_FP(zent_term_is_fp_minus, is_fp_sub)
ZENT_IS_FP(zent_term_is_fp_times, is_fp_mul)
ZENT_IS_FP(zent_term_is_fp_div, is_fp_div)
ZENT_IS(zent_term_is_fp_cast, m->is_fp_cast(s, nullptr, nullptr, nullptr, nullptr))
ZENT_IS(zent_term_is_fp_to_bv, m->is_fp_to_bv(s, nullptr, nullptr, nullptr))
ZENT_IS(zent_term_is_fp_from_sbv, m->is_fp_from_sbv(s, nullptr, nullptr, nullptr))
ZENT_IS(zent_term_is_fp_from_ubv, m->is_fp_from_ubv(s, nullptr, nullptr, nullptr))
ZENT_IS_FP(zent_term_is_fp_as_ieeebv, is_fp_as_ieeebv)
ZENT_IS_FP(zent_term_is_fp_from_ieeebv, is_fp_from_ieeebv)
ZENT_IS_FP(zent_term_is_fp_isnan, is_fp_isnan)
ZENT_IS_FP(zent_term_is_fp_isinf, is_fp_isinf)
ZENT_IS_FP(zent_term_is_fp_iszero, is_fp_iszero)
ZENT_IS_FP(zent_term_is_fp_issubnormal, is_fp_issubnormal)
ZENT_IS_W(zent_term_is_int_to_bv, is_int_to_bv)
ZENT_IS_W(zent_term_is_int_from_ubv, is_int_from_ubv)
ZENT_IS_W(zent_term_is_int_from_sbv, is_int_from_sbv)

int zent_term_is_bv_extract(zent_env env, zent_term t, size_t* msb, size_t* lsb) {
    unsigned long m = 0;
    unsigned long l = 0;
    // The lambda captures by reference so that the manager can fill m and l, and its parameter is
    // called tmg because m is taken. The null stands for the third output, which this API does not
    // report.
    if (!recognise(env, t, [&](TermManager* tmg, const Symbol* s) {
            return tmg->is_bv_extract(s, &m, &l, nullptr);
        })) {
        return 0;
    }
    // For an extraction of bits 7 down to 4 this stores 7 and 4. On a negative answer neither
    // target is touched.
    if (msb) {
        *msb = m;
    }
    if (lsb) {
        *lsb = l;
    }
    return 1;
}

// Recognisers that also report a number held in the symbol, not in a child term. It is collected
// in a local first and copied to amount only after a positive answer, so amount may be null and is
// never half-written.
#define ZENT_IS_AMOUNT(name, op)                                                                   \
    int name(zent_env env, zent_term t, size_t* amount) {                                          \
        unsigned long n = 0;                                                                       \
        if (!recognise(env, t,                                                                     \
                       [&](TermManager* m, const Symbol* s) { return m->op(s, &n, nullptr); })) {  \
            return 0;                                                                              \
        }                                                                                          \
        if (amount) {                                                                              \
            *amount = n;                                                                           \
        }                                                                                          \
        return 1;                                                                                  \
    }
// These correspond to the ZENT_MAKE_N1 constructors: the number passed as n when the term was
// built is what amount receives.
ZENT_IS_AMOUNT(zent_term_is_bv_zext, is_bv_zero_extend)
ZENT_IS_AMOUNT(zent_term_is_bv_sext, is_bv_sign_extend)
ZENT_IS_AMOUNT(zent_term_is_bv_rol, is_bv_rotate_left)
ZENT_IS_AMOUNT(zent_term_is_bv_ror, is_bv_rotate_right)

} // extern "C"
