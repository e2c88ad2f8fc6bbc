/* The flat C interface of the Zentrov SMT solver. Every function catches
 * every error: a failure returns the function's error value (-1, ZENT_UNKNOWN,
 * a handle whose pointer is null, or a null array or string) and, where an
 * environment is at hand, keeps the message for zent_last_error_message. */
#ifndef ZENTROV_API_ZENTROV_H
#define ZENTROV_API_ZENTROV_H

#include <gmp.h>
#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares a C interface whose objects are mostly opaque handles: small structs around one
   pointer, passed by value, so a copy duplicates only the pointer while the compiler still tells a
   term from a type. Work starts with a configuration, from which an environment is created; terms
   are built bottom-up from types and declarations, asserted, and checked with a solve call.
   Models, unsatisfiable cores, interpolants and proofs are then read from that same environment,
   which carries the state between calls. Callbacks and the external SAT engine run the other way,
   from the solver into the caller's code. */
typedef struct zent_config {
    void* repr;
} zent_config;
typedef struct zent_env {
    void* repr;
} zent_env;
typedef struct zent_term {
    void* repr;
} zent_term;
typedef struct zent_decl {
    void* repr;
} zent_decl;
typedef struct zent_type {
    void* repr;
} zent_type;
typedef struct zent_model_iterator {
    void* repr;
} zent_model_iterator;
typedef struct zent_dpll_callback {
    void* repr;
} zent_dpll_callback;
/* A proof manager and its proof records; null for none. */
typedef struct zent_proof_manager_record* zent_proof_manager;
typedef struct zent_proof_record* zent_proof;
/* The incremental constraint checker; null for none. */
typedef struct zent_tcc_environment* zent_tcc_env;

/* C has no == for structs, so a result is tested with the macros below rather than compared with
   these constants. */
extern const zent_config zent_error_config;
extern const zent_env zent_error_env;
extern const zent_term zent_error_term;
extern const zent_decl zent_error_decl;
extern const zent_type zent_error_type;
extern const zent_model_iterator zent_error_model_iterator;

/* The argument is evaluated once, so a call can stand directly inside the macro. The macros look
   only at repr and accept any handle struct; proof and checker handles are plain pointers and are
   compared with NULL instead. */
#define ZENT_ERROR_CONFIG(x) ((x).repr == NULL)
#define ZENT_ERROR_ENV(x) ((x).repr == NULL)
#define ZENT_ERROR_TERM(x) ((x).repr == NULL)
#define ZENT_ERROR_DECL(x) ((x).repr == NULL)
#define ZENT_ERROR_TYPE(x) ((x).repr == NULL)
#define ZENT_ERROR_MODEL_ITERATOR(x) ((x).repr == NULL)

/* ZENT_UNKNOWN is nonzero, so a bare truth test would take it for ZENT_SAT; compare with the named
   value. */
typedef enum { ZENT_UNKNOWN = -1, ZENT_UNSAT = 0, ZENT_SAT = 1 } zent_result;
/* Three-valued as well: ZENT_UNDEF is -1 and counts as true in a C condition. */
typedef enum { ZENT_UNDEF = -1, ZENT_FALSE = 0, ZENT_TRUE = 1 } zent_truth_value;

/* Callbacks; the user data comes last. */
typedef int (*zent_termination_test)(void* user_data);
/* The size arrives as an int, although zent_all_sat takes its count as a size_t. */
typedef int (*zent_all_sat_model_callback)(zent_term* model, int size, void* user_data);
typedef int (*zent_solve_diversify_model_callback)(zent_model_iterator model, void* user_data);
typedef int (*zent_visit_term_callback)(zent_env env, zent_term term, int preorder,
                                        void* user_data);
/* clauses: the clauses one after another, each ended by 0; core: on the call
 * the group of each clause, to be overwritten with the groups of a core;
 * size: on the call the number of clauses, to be set to the number of core
 * groups. 0 for success. */
typedef int (*zent_ext_unsat_core_extractor)(int* clauses, int* core, size_t* size,
                                             void* user_data);

/* An external SAT engine: variables from 1, literals v / -v, lists ended by 0. */
typedef struct zent_ext_dpll_interface zent_ext_dpll_interface;
/* A table of functions that the engine fills in; each receives the table itself as self. An engine
   with state of its own can put this struct first in a larger one and cast self back to it. The
   clause (x1 or not x3) travels as 1, -3, 0, which is why no variable may be numbered 0. */
struct zent_ext_dpll_interface {
    int (*new_var)(zent_ext_dpll_interface* self, int polarity, int decision);
    int (*set_decision_var)(zent_ext_dpll_interface* self, int var, int flag);
    int (*set_frozen)(zent_ext_dpll_interface* self, int var, int flag);
    int (*add_clause)(zent_ext_dpll_interface* self, int* clause, int flag, int in_callback);
    /* The engine stores the address of its conflict list in *conflict. That list must outlive the
       return, so it cannot be a local array of the function. */
    int (*solve)(zent_ext_dpll_interface* self, int* assumptions, int** conflict);
    int (*model_value)(zent_ext_dpll_interface* self, int var);
    int (*enqueue_assignment)(zent_ext_dpll_interface* self, int lit);
    int (*remove_clauses_containing)(zent_ext_dpll_interface* self, int var);
    int (*reset)(zent_ext_dpll_interface* self);
    /* Gives the engine the handle that the zent_dpll_callback_* functions need; the engine has to
       store it to be able to report back during solve. */
    int (*set_callback)(zent_ext_dpll_interface* self, zent_dpll_callback callback);
};

/* Memory, version, errors, configurations and environments. */
void zent_free(void* mem);
char* zent_get_version(void);
/* The result is const, unlike the char* strings that the caller releases. Copy the text if it must
   survive later calls. Failures in functions that get no environment, such as zent_create_config
   or zent_term_repr, cannot be looked up here. */
const char* zent_last_error_message(zent_env env);
/* How many calls have failed because memory ran out, since the process started;
 * their message, where one is kept, is "malloc() failed". */
size_t zent_num_memory_failures(void);
zent_config zent_create_config(void);
zent_config zent_create_default_config(const char* logic);
zent_config zent_parse_config(const char* text);
zent_config zent_parse_config_file(FILE* file);
void zent_destroy_config(zent_config cfg);
/* Names and values are both text. Options are set on a configuration and not on an environment, so
   set them before zent_create_env. */
int zent_set_option(zent_config cfg, const char* name, const char* value);
zent_env zent_create_env(zent_config cfg);
zent_env zent_create_shared_env(zent_config cfg, zent_env sibling);
/* Returns nothing, so a failure is not visible in a result. Terms, types and declarations have no
   destroy function of their own; they belong to an environment. */
void zent_destroy_env(zent_env env);

/* Types. */
zent_type zent_get_bool_type(zent_env env);
zent_type zent_get_rational_type(zent_env env);
zent_type zent_get_integer_type(zent_env env);
zent_type zent_get_bv_type(zent_env env, size_t width);
zent_type zent_get_array_type(zent_env env, zent_type index, zent_type element);
zent_type zent_get_fp_roundingmode_type(zent_env env);
zent_type zent_get_fp_type(zent_env env, size_t exp_width, size_t mant_width);
zent_type zent_get_simple_type(zent_env env, const char* name);
zent_type zent_get_function_type(zent_env env, zent_type* args, size_t count, zent_type result);
/* These tests can also return -1 on failure, which C treats as true; check for a result above 0
   rather than for nonzero. */
int zent_is_bool_type(zent_env env, zent_type t);
int zent_is_rational_type(zent_env env, zent_type t);
int zent_is_integer_type(zent_env env, zent_type t);
/* width is an output and means something only when t really is a bit-vector type; the array and
   floating-point tests below hand back their parts in the same way. */
int zent_is_bv_type(zent_env env, zent_type t, size_t* width);
int zent_is_array_type(zent_env env, zent_type t, zent_type* index, zent_type* element);
int zent_is_fp_roundingmode_type(zent_env env, zent_type t);
int zent_is_fp_type(zent_env env, zent_type t, size_t* exp_width, size_t* mant_width);
int zent_type_equals(zent_type t1, zent_type t2);
/* The string belongs to the caller and is released with zent_free, like the other char* results. */
char* zent_type_repr(zent_type t);

/* Declarations and terms. */
zent_decl zent_declare_function(zent_env env, const char* name, zent_type type);
zent_term zent_make_true(zent_env env);
zent_term zent_make_false(zent_env env);
zent_term zent_make_iff(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_or(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_and(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_not(zent_env env, zent_term t);
zent_term zent_make_equal(zent_env env, zent_term t1, zent_term t2);
/* The only arithmetic comparison offered. The others follow from it: x < y is the negation of y <=
   x, and x >= y is y <= x. */
zent_term zent_make_leq(zent_env env, zent_term t1, zent_term t2);
/* Subtraction has no function of its own: x - y is built as x plus the product of the number -1
   and y. */
zent_term zent_make_plus(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_times(zent_env env, zent_term t1, zent_term t2);
/* An mpz_t parameter is a pointer in C, so the modulus is passed by reference and the caller still
   owns and clears it. Modulo 3, for example, 7 and 1 are congruent because their difference 6 is a
   multiple of 3. */
zent_term zent_make_int_modular_congruence(zent_env env, mpz_t modulus, zent_term t1, zent_term t2);
/* Floor rounds towards minus infinity, so -7/2 gives -4 and not -3. A ceiling can be written as
   the negated floor of the negated term. */
zent_term zent_make_floor(zent_env env, zent_term t);
/* The number is text, so its size is not bound by a machine integer; zent_term_to_number goes the
   other way through a GMP rational. */
zent_term zent_make_number(zent_env env, const char* num_rep);
zent_term zent_make_term_ite(zent_env env, zent_term cond, zent_term tt, zent_term te);
/* A constant in the SMT-LIB sense: a declared symbol without arguments whose value the solver
   chooses. Literal numbers come from zent_make_number. */
zent_term zent_make_constant(zent_env env, zent_decl var);
zent_term zent_make_array_read(zent_env env, zent_term arr, zent_term idx);
/* Builds a new array term and leaves arr as it was. Reading the result at idx gives elem; reading
   it elsewhere gives what arr holds there. */
zent_term zent_make_array_write(zent_env env, zent_term arr, zent_term idx, zent_term elem);
/* Takes the whole array type, since elem alone would not fix the index type. */
zent_term zent_make_array_const(zent_env env, zent_type arrtp, zent_term elem);
/* width comes before base and both are size_t, so swapping them still compiles. The text "1010" in
   base 2 and "10" in base 10 both stand for ten. */
zent_term zent_make_bv_number(zent_env env, const char* num_rep, size_t width, size_t base);
/* The result is as wide as both operands together; in SMT-LIB the first operand supplies the high
   bits. */
zent_term zent_make_bv_concat(zent_env env, zent_term t1, zent_term t2);
/* Both bounds are inclusive, as in SMT-LIB, so the result has msb - lsb + 1 bits: msb 7 and lsb 4
   give 4 bits. */
zent_term zent_make_bv_extract(zent_env env, size_t msb, size_t lsb, zent_term t);
zent_term zent_make_bv_or(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_xor(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_and(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_not(zent_env env, zent_term t);
zent_term zent_make_bv_lshl(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_lshr(zent_env env, zent_term t1, zent_term t2);
/* The arithmetic shift copies the sign bit in, the logical one zeros: 4-bit 1000 shifted by 1
   becomes 1100 here and 0100 with zent_make_bv_lshr. */
zent_term zent_make_bv_ashr(zent_env env, zent_term t1, zent_term t2);
/* Bit-vector arithmetic wraps modulo 2 to the width: in 8 bits, 200 + 100 gives 44. */
zent_term zent_make_bv_plus(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_minus(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_neg(zent_env env, zent_term t);
zent_term zent_make_bv_times(zent_env env, zent_term t1, zent_term t2);
/* In SMT-LIB division is total: an unsigned division by zero yields all ones, and the matching
   remainder yields the dividend. */
zent_term zent_make_bv_udiv(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_urem(zent_env env, zent_term t1, zent_term t2);
/* Signed division truncates towards zero and the remainder takes the dividend's sign: -7 by 2
   gives -3 with remainder -1. */
zent_term zent_make_bv_sdiv(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_srem(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_ult(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_uleq(zent_env env, zent_term t1, zent_term t2);
/* Signedness lies in the operation and not in the type: 4-bit 1111 is 15 for the unsigned
   comparisons and -1 for the signed ones. */
zent_term zent_make_bv_slt(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_bv_sleq(zent_env env, zent_term t1, zent_term t2);
/* In SMT-LIB this comparison yields a one-bit vector, not a formula, so it can feed further
   bit-vector operations. */
zent_term zent_make_bv_comp(zent_env env, zent_term t1, zent_term t2);
/* Rotation loses no bits: 4-bit 1001 rotated left by 1 becomes 0011. */
zent_term zent_make_bv_rol(zent_env env, size_t amount, zent_term t);
zent_term zent_make_bv_ror(zent_env env, size_t amount, zent_term t);
/* amount is the number of bits added, as in SMT-LIB, not the final width: going from 8 to 32 bits
   takes 24. */
zent_term zent_make_bv_zext(zent_env env, size_t amount, zent_term t);
zent_term zent_make_bv_sext(zent_env env, size_t amount, zent_term t);
zent_term zent_make_fp_roundingmode_nearest_even(zent_env env);
zent_term zent_make_fp_roundingmode_zero(zent_env env);
zent_term zent_make_fp_roundingmode_plus_inf(zent_env env);
zent_term zent_make_fp_roundingmode_minus_inf(zent_env env);
/* IEEE equality differs from identity: NaN is unequal even to itself, and +0 equals -0. */
zent_term zent_make_fp_equal(zent_env env, zent_term t1, zent_term t2);
/* An ordered comparison with NaN is false, so the negation of x < y does not imply y <= x. */
zent_term zent_make_fp_lt(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_fp_leq(zent_env env, zent_term t1, zent_term t2);
zent_term zent_make_fp_neg(zent_env env, zent_term t);
/* Arithmetic takes the rounding mode as a term, because the exact result may not fit the format;
   negation needs none. */
zent_term zent_make_fp_plus(zent_env env, zent_term rounding, zent_term t1, zent_term t2);
zent_term zent_make_fp_minus(zent_env env, zent_term rounding, zent_term t1, zent_term t2);
zent_term zent_make_fp_times(zent_env env, zent_term rounding, zent_term t1, zent_term t2);
zent_term zent_make_fp_div(zent_env env, zent_term rounding, zent_term t1, zent_term t2);
zent_term zent_make_fp_cast(zent_env env, size_t exp_w, size_t mant_w, zent_term rounding,
                            zent_term t);
/* Converts the value, not the bits: 2.5 becomes 2 when rounding to nearest even and 3 when
   rounding towards plus infinity. For the raw bit pattern use zent_make_fp_as_ieeebv. */
zent_term zent_make_fp_to_bv(zent_env env, size_t width, zent_term rounding, zent_term t);
/* Reads the vector as signed: 8-bit 11111111 is -1 here and 255 with zent_make_fp_from_ubv. */
zent_term zent_make_fp_from_sbv(zent_env env, size_t exp_w, size_t mant_w, zent_term rounding,
                                zent_term t);
zent_term zent_make_fp_from_ubv(zent_env env, size_t exp_w, size_t mant_w, zent_term rounding,
                                zent_term t);
zent_term zent_make_fp_as_ieeebv(zent_env env, zent_term t);
/* Takes no rounding mode, since the bits are reinterpreted and nothing is computed. */
zent_term zent_make_fp_from_ieeebv(zent_env env, size_t exp_w, size_t mant_w, zent_term t);
zent_term zent_make_fp_isnan(zent_env env, zent_term t);
zent_term zent_make_fp_isinf(zent_env env, zent_term t);
zent_term zent_make_fp_iszero(zent_env env, zent_term t);
zent_term zent_make_fp_issubnormal(zent_env env, zent_term t);
zent_term zent_make_fp_plus_inf(zent_env env, size_t exp_w, size_t mant_w);
zent_term zent_make_fp_minus_inf(zent_env env, size_t exp_w, size_t mant_w);
zent_term zent_make_fp_nan(zent_env env, size_t exp_w, size_t mant_w);
/* Rounding is needed because a number such as 1/10 has no finite binary form. The mode comes last
   here, unlike in the casts above. */
zent_term zent_make_fp_rat_number(zent_env env, const char* num_rep, size_t exp_w, size_t mant_w,
                                  zent_term rounding);
zent_term zent_make_fp_bits_number(zent_env env, const char* bits_rep, size_t exp_w, size_t mant_w);
/* In SMT-LIB the integer is reduced modulo 2 to the width, so 300 in 8 bits becomes 44. */
zent_term zent_make_int_to_bv(zent_env env, size_t width, zent_term t);
zent_term zent_make_int_from_ubv(zent_env env, zent_term t);
zent_term zent_make_int_from_sbv(zent_env env, zent_term t);
/* No count is passed, so args must hold at least as many entries as zent_decl_get_arity reports
   for func. */
zent_term zent_make_uf(zent_env env, zent_decl func, zent_term* args);
/* With zent_term_get_decl and zent_term_get_arg this rebuilds a term over changed arguments; args
   again carries no length. */
zent_term zent_make_term(zent_env env, zent_decl func, zent_term* args);
/* The order is destination, term, source: t belongs to src and the result to env. */
zent_term zent_make_copy_from(zent_env env, zent_term t, zent_env src);

/* Inspection. */
size_t zent_term_id(zent_term t);
/* A failure value of -1 turns into the largest size_t, so check the result before using it as a
   loop bound. */
size_t zent_term_arity(zent_term t);
/* Indices start at 0 and stay below zent_term_arity(t). */
zent_term zent_term_get_arg(zent_term t, size_t index);
zent_type zent_term_get_type(zent_term t);
zent_decl zent_term_get_decl(zent_term t);
size_t zent_decl_id(zent_decl d);
size_t zent_decl_get_arity(zent_decl d);
zent_type zent_decl_get_return_type(zent_decl d);
zent_type zent_decl_get_arg_type(zent_decl d, size_t index);
char* zent_decl_get_name(zent_decl d);
char* zent_decl_repr(zent_decl d);
char* zent_term_repr(zent_term t);
zent_decl zent_find_decl(zent_env env, const char* name);
int zent_decl_get_tag(zent_env env, zent_decl d);
/* GMP requires out to be set up with mpq_init before the call and cleared by the caller
   afterwards; the mpz_t of the next function likewise needs mpz_init. */
int zent_term_to_number(zent_env env, zent_term t, mpq_t out);
int zent_term_is_int_modular_congruence(zent_env env, zent_term t, mpz_t out);
int zent_visit_term(zent_env env, zent_term t, zent_visit_term_callback func, void* user_data);
int zent_term_is_true(zent_env env, zent_term t);
int zent_term_is_false(zent_env env, zent_term t);
int zent_term_is_boolean_constant(zent_env env, zent_term t);
int zent_term_is_atom(zent_env env, zent_term t);
int zent_term_is_number(zent_env env, zent_term t);
int zent_term_is_and(zent_env env, zent_term t);
int zent_term_is_or(zent_env env, zent_term t);
int zent_term_is_not(zent_env env, zent_term t);
int zent_term_is_iff(zent_env env, zent_term t);
int zent_term_is_term_ite(zent_env env, zent_term t);
int zent_term_is_constant(zent_env env, zent_term t);
int zent_term_is_uf(zent_env env, zent_term t);
int zent_term_is_equal(zent_env env, zent_term t);
int zent_term_is_leq(zent_env env, zent_term t);
int zent_term_is_plus(zent_env env, zent_term t);
int zent_term_is_times(zent_env env, zent_term t);
int zent_term_is_floor(zent_env env, zent_term t);
int zent_term_is_array_read(zent_env env, zent_term t);
int zent_term_is_array_write(zent_env env, zent_term t);
int zent_term_is_array_const(zent_env env, zent_term t);
int zent_term_is_bv_concat(zent_env env, zent_term t);
/* Hands back msb and lsb in the order in which zent_make_bv_extract takes them, which allows an
   extraction to be rebuilt. */
int zent_term_is_bv_extract(zent_env env, zent_term t, size_t* msb, size_t* lsb);
int zent_term_is_bv_zext(zent_env env, zent_term t, size_t* amount);
int zent_term_is_bv_sext(zent_env env, zent_term t, size_t* amount);
int zent_term_is_bv_rol(zent_env env, zent_term t, size_t* amount);
int zent_term_is_bv_ror(zent_env env, zent_term t, size_t* amount);
int zent_term_is_bv_or(zent_env env, zent_term t);
int zent_term_is_bv_xor(zent_env env, zent_term t);
int zent_term_is_bv_and(zent_env env, zent_term t);
int zent_term_is_bv_not(zent_env env, zent_term t);
int zent_term_is_bv_plus(zent_env env, zent_term t);
int zent_term_is_bv_minus(zent_env env, zent_term t);
int zent_term_is_bv_times(zent_env env, zent_term t);
int zent_term_is_bv_neg(zent_env env, zent_term t);
int zent_term_is_bv_udiv(zent_env env, zent_term t);
int zent_term_is_bv_urem(zent_env env, zent_term t);
int zent_term_is_bv_sdiv(zent_env env, zent_term t);
int zent_term_is_bv_srem(zent_env env, zent_term t);
int zent_term_is_bv_ult(zent_env env, zent_term t);
int zent_term_is_bv_uleq(zent_env env, zent_term t);
int zent_term_is_bv_slt(zent_env env, zent_term t);
int zent_term_is_bv_sleq(zent_env env, zent_term t);
int zent_term_is_bv_lshl(zent_env env, zent_term t);
int zent_term_is_bv_lshr(zent_env env, zent_term t);
int zent_term_is_bv_ashr(zent_env env, zent_term t);
int zent_term_is_bv_comp(zent_env env, zent_term t);
int zent_term_is_fp_roundingmode_nearest_even(zent_env env, zent_term t);
int zent_term_is_fp_roundingmode_zero(zent_env env, zent_term t);
int zent_term_is_fp_roundingmode_plus_inf(zent_env env, zent_term t);
int zent_term_is_fp_roundingmode_minus_inf(zent_env env, zent_term t);
int zent_term_is_fp_equal(zent_env env, zent_term t);
int zent_term_is_fp_lt(zent_env env, zent_term t);
int zent_term_is_fp_leq(zent_env env, zent_term t);
int zent_term_is_fp_neg(zent_env env, zent_term t);
int zent_term_is_fp_plus(zent_env env, zent_term t);
int zent_term_is_fp_minus(zent_env env, zent_term t);
int zent_term_is_fp_times(zent_env env, zent_term t);
int zent_term_is_fp_div(zent_env env, zent_term t);
int zent_term_is_fp_cast(zent_env env, zent_term t);
int zent_term_is_fp_to_bv(zent_env env, zent_term t);
int zent_term_is_fp_from_sbv(zent_env env, zent_term t);
int zent_term_is_fp_from_ubv(zent_env env, zent_term t);
int zent_term_is_fp_as_ieeebv(zent_env env, zent_term t);
int zent_term_is_fp_from_ieeebv(zent_env env, zent_term t);
int zent_term_is_fp_isnan(zent_env env, zent_term t);
int zent_term_is_fp_isinf(zent_env env, zent_term t);
int zent_term_is_fp_iszero(zent_env env, zent_term t);
int zent_term_is_fp_issubnormal(zent_env env, zent_term t);
int zent_term_is_int_to_bv(zent_env env, zent_term t);
int zent_term_is_int_from_ubv(zent_env env, zent_term t);
int zent_term_is_int_from_sbv(zent_env env, zent_term t);

/* Solving and models. */
int zent_push_backtrack_point(zent_env env);
/* Goes back to the latest backtrack point, so pushes and pops have to pair up;
   zent_num_backtrack_points tells how many are open. */
int zent_pop_backtrack_point(zent_env env);
size_t zent_num_backtrack_points(zent_env env);
int zent_reset_env(zent_env env);
int zent_assert_formula(zent_env env, zent_term formula);
int zent_add_preferred_for_branching(zent_env env, zent_term var);
int zent_clear_preferred_for_branching(zent_env env);
zent_result zent_solve(zent_env env);
/* The assumptions hold for this one check, in contrast to formulas added with zent_assert_formula. */
zent_result zent_solve_with_assumptions(zent_env env, zent_term* assumptions, size_t count);
/* The caller releases the array with zent_free; the term handles inside it need no release. */
zent_term* zent_get_asserted_formulas(zent_env env, size_t* size);
zent_term* zent_get_theory_lemmas(zent_env env, size_t* size);
char* zent_get_search_stats(zent_env env);
/* Needs a model, so ask only after a check that returned ZENT_SAT. */
zent_term zent_get_model_value(zent_env env, zent_term term);
/* Loop while zent_model_iterator_has_next returns more than 0, as its -1 would also pass for true;
   then destroy the iterator. */
zent_model_iterator zent_create_model_iterator(zent_env env);
int zent_model_iterator_has_next(zent_model_iterator it);
int zent_model_iterator_next(zent_model_iterator it, zent_term* term, zent_term* value);
void zent_destroy_model_iterator(zent_model_iterator it);
/* Relates to the assumptions of zent_solve_with_assumptions, while zent_get_unsat_core covers
   asserted formulas. */
zent_term* zent_get_unsat_assumptions(zent_env env, size_t* size);
zent_term* zent_get_unsat_core(zent_env env, size_t* size);
/* Groups, not clause positions, come back from the extractor. For the clauses 1 0 -1 0 2 0 with
   groups 5 5 7, size is 3 on the call; the first two clauses already conflict, so core becomes 5
   and size 1. */
zent_term* zent_get_unsat_core_ext(zent_env env, size_t* size, zent_ext_unsat_core_extractor func,
                                   void* user_data);
/* The number of assignments can grow exponentially: ten Boolean terms allow up to 1024. */
int zent_all_sat(zent_env env, zent_term* important, size_t count, zent_all_sat_model_callback func,
                 void* user_data);
int zent_solve_diversify(zent_env env, zent_term* terms, size_t count,
                         zent_solve_diversify_model_callback func, void* user_data);
/* List in keep the terms that the caller will still use after the collection. */
int zent_gc_env(zent_env env, zent_term* keep, size_t count);

/* Interpolation: groups are chosen before asserting; after an unsatisfiable
 * check, the interpolant of the groups given (A) against all others (B). */
int zent_create_itp_group(zent_env env);
/* Takes a group returned by zent_create_itp_group, after checking it for -1, and applies to the
   assertions that follow. */
int zent_set_itp_group(zent_env env, int group);
/* An interpolant follows from A, contradicts B and uses only symbols common to both. With A saying
   x = 1 and x = y, and B saying y = 2, the formula y = 1 is one. */
zent_term zent_get_interpolant(zent_env env, int* groups_of_a, size_t count);

/* Proofs of unsatisfiability: a manager over the last refutation (null when
 * there is none); its records stay valid until it is destroyed. A record is
 * a term leaf or a rule with a name and children. */
zent_proof_manager zent_get_proof_manager(zent_env env);
void zent_destroy_proof_manager(zent_proof_manager manager);
zent_proof zent_get_proof(zent_proof_manager manager);
size_t zent_proof_id(zent_proof p);
/* Decides which accessors apply: zent_proof_get_term for a leaf, the name, arity and children for
   a rule. */
int zent_proof_is_term(zent_proof p);
zent_term zent_proof_get_term(zent_proof p);
const char* zent_proof_get_name(zent_proof p);
size_t zent_proof_get_arity(zent_proof p);
zent_proof zent_proof_get_child(zent_proof p, size_t i);

/* Termination and the external SAT engine. */
int zent_set_termination_test(zent_env env, zent_termination_test func, void* user_data);
/* The table is passed by pointer, so it and its functions must stay alive while the environment
   uses the engine. */
int zent_set_external_dpll_engine(zent_env env, zent_ext_dpll_interface* engine);
int zent_dpll_callback_notify_assignment(zent_dpll_callback cb, int lit);
int zent_dpll_callback_notify_new_level(zent_dpll_callback cb);
int zent_dpll_callback_notify_backtrack(zent_dpll_callback cb, int level);
/* enqueue_assignment passes a bare literal without its reason; through this call the engine can
   fetch the reason when it needs one. */
int zent_dpll_callback_ask_theory_reason(zent_dpll_callback cb, int lit, int** out);
int zent_dpll_callback_model_found(zent_dpll_callback cb, int* status, int** out);
int zent_dpll_callback_no_conflict_after_bcp(zent_dpll_callback cb, int* status, int** out);

/* SMT-LIB text. Strings and arrays handed out are released with zent_free;
 * FILE arguments stay open and owned by the caller. In the annotated
 * families entry 2i of the string array is the key of pair i (without the
 * leading ':') and entry 2i+1 its value. */
char* zent_to_smtlib1(zent_env env, zent_term formula);
char* zent_to_smtlib2(zent_env env, zent_term formula);
char* zent_to_smtlib2_ext(zent_env env, zent_term formula, const char* logic, int use_defines);
char* zent_to_smtlib2_term(zent_env env, zent_term term);
int zent_to_smtlib1_file(zent_env env, zent_term formula, FILE* file);
int zent_to_smtlib2_file(zent_env env, zent_term formula, FILE* file);
int zent_to_smtlib2_ext_file(zent_env env, zent_term formula, const char* logic, int use_defines,
                             FILE* file);
/* names and terms run in parallel: names[i] belongs to terms[i], with n entries in each. */
char* zent_named_list_to_smtlib2(zent_env env, size_t n, const char* const* names,
                                 zent_term* terms);
int zent_named_list_to_smtlib2_file(zent_env env, size_t n, const char* const* names,
                                    zent_term* terms, FILE* file);
/* n counts terms, so annotations holds 2n strings: for n = 2, entries 2 and 3 are the key and
   value for terms[1]. */
char* zent_annotated_list_to_smtlib2(zent_env env, size_t n, zent_term* terms,
                                     const char* const* annotations);
int zent_annotated_list_to_smtlib2_file(zent_env env, size_t n, zent_term* terms,
                                        const char* const* annotations, FILE* file);
zent_term zent_from_smtlib1(zent_env env, const char* data);
zent_term zent_from_smtlib1_file(zent_env env, FILE* file);
zent_term zent_from_smtlib2(zent_env env, const char* data);
zent_term zent_from_smtlib2_file(zent_env env, FILE* file);
zent_term zent_from_string(zent_env env, const char* data);
/* Three outputs to release on success: each of the n name strings first, then the names array that
   holds their pointers, and the terms array. */
int zent_named_list_from_smtlib2(zent_env env, const char* data, size_t* n, char*** names,
                                 zent_term** terms);
int zent_named_list_from_smtlib2_file(zent_env env, FILE* file, size_t* n, char*** names,
                                      zent_term** terms);
/* As above, but the string array has 2n entries to release, a key and a value for each term. */
int zent_annotated_list_from_smtlib2(zent_env env, const char* data, size_t* n, zent_term** terms,
                                     char*** annotations);
int zent_annotated_list_from_smtlib2_file(zent_env env, FILE* file, size_t* n, zent_term** terms,
                                          char*** annotations);

/* Existential elimination and simplification of formulas. */
typedef int zent_exist_elim_algorithm;
/* Fourier-Motzkin pairs each lower bound with each upper bound: eliminating x from a <= x and x <=
   b leaves a <= b. */
#define ZENT_EXIST_ELIM_ALLSMT_FM 0 /* all-SMT enumeration, Fourier-Motzkin projection */
#define ZENT_EXIST_ELIM_VTS 1       /* model-driven virtual term substitution */
/* Each field is a flag: nonzero is on. */
typedef struct zent_exist_elim_options {
    /* The struct is passed by value with all three flags, so initialise each one; an unset local
       field has an indeterminate value. */
    int toplevel_propagation;
    int boolean_simplifications;
    int remove_redundant_constraints;
} zent_exist_elim_options;

/* The formula without the variables; zent_error_term on failure, no message
 * is kept. */
zent_term zent_exist_elim(zent_env env, zent_term formula, zent_term* vars, size_t count,
                          zent_exist_elim_algorithm algorithm, zent_exist_elim_options options);
/* Negations move inwards until they stand only before atoms: not (a and b) becomes (not a) or (not
   b). */
zent_term zent_to_nnf(zent_env env, zent_term formula);
/* On failure the message is kept as the last error. */
zent_term zent_aig_simplify(zent_env env, zent_term formula);
zent_term zent_lra_simplify(zent_env env, zent_term formula);

/* The incremental constraint checker. Status results: 0 success, -1 failure;
 * no message is kept. */
zent_tcc_env zent_create_tcc_env(zent_env env);
void zent_destroy_tcc_env(zent_tcc_env tcc);
int zent_tcc_add_constraint(zent_tcc_env tcc, zent_term constraint);
int zent_tcc_assert_formula(zent_tcc_env tcc, zent_term formula);
int zent_tcc_assume(zent_tcc_env tcc, zent_term constraint, int value);
int zent_tcc_undo(zent_tcc_env tcc, zent_term constraint);
int zent_tcc_undo_all(zent_tcc_env tcc);
/* 1 consistent; 0 inconsistent, the blamed constraint written to out
 * (zent_error_term when none is blamed); -1 on failure. */
int zent_tcc_check(zent_tcc_env tcc, int unused, zent_term* out);
int zent_tcc_solve(zent_tcc_env tcc, zent_term* out);
/* ZENT_UNDEF is also the -1 that marks a failure, so the two cannot be told apart from the result. */
zent_truth_value zent_tcc_get_value(zent_tcc_env tcc, zent_term term);

#ifdef __cplusplus
}
#endif

#endif
