/* The flat interface used from C: the header compiles as C99 and a small
 * problem is decided through it. */
#include "zentrov/api/zentrov.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;

/* Reports a failure and carries on, so one run shows all failed checks; main turns the count into
   the exit status. */
static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

/* Keeps every group the solver hands over: the whole problem is the core. */
static int keep_all_groups(int* clauses, int* core, size_t* size, void* user_data) {
    (void)clauses;
    (void)core;
    (void)size;
    /* user_data is the address of calls in check_core, which expects exactly one call. The arrays
       and the size stay as they were passed in. */
    ++*(int*)user_data;
    return 0;
}

static void check_core(void) {
    zent_config cfg = zent_create_config();
    zent_env env;
    zent_term p, np;
    zent_term* core;
    size_t size = 0;
    int calls = 0;

    check(zent_set_option(cfg, "unsat_core_generation", "2") == 0, "set option");
    env = zent_create_env(cfg);
    /* The configuration is destroyed as soon as the environment exists; everything below works
       without it. */
    zent_destroy_config(cfg);
    p = zent_make_constant(env, zent_declare_function(env, "p", zent_get_bool_type(env)));
    np = zent_make_not(env, p);
    check(zent_assert_formula(env, p) == 0, "assert");
    check(zent_assert_formula(env, np) == 0, "assert");
    check(zent_solve(env) == ZENT_UNSAT, "unsatisfiable");
    core = zent_get_unsat_core_ext(env, &size, keep_all_groups, &calls);
    check(core != NULL && size == 2 && calls == 1, "core from an external extractor");
    /* The two entries may come in either order. The tests on core and size come first, so that the
       entries are read only when both exist. */
    check(core != NULL && size == 2 &&
              ((core[0].repr == p.repr && core[1].repr == np.repr) ||
               (core[0].repr == np.repr && core[1].repr == p.repr)),
          "core entries");
    zent_free(core);
    zent_destroy_env(env);
}

int main(void) {
    zent_config cfg = zent_create_config();
    zent_env env;
    zent_type b;
    zent_term p, q, v;
    char* version;

    check(zent_set_option(cfg, "model_generation", "true") == 0, "set option");
    env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    check(!ZENT_ERROR_ENV(env), "environment");
    b = zent_get_bool_type(env);
    p = zent_make_constant(env, zent_declare_function(env, "p", b));
    q = zent_make_constant(env, zent_declare_function(env, "q", b));
    check(zent_assert_formula(env, zent_make_or(env, p, q)) == 0, "assert");
    check(zent_assert_formula(env, zent_make_not(env, p)) == 0, "assert");
    check(zent_solve(env) == ZENT_SAT, "satisfiable");
    /* With p asserted false, the disjunction leaves q no choice but true, so the expected value
       doesn't depend on which model is found. */
    v = zent_get_model_value(env, q);
    check(zent_term_is_true(env, v) == 1, "model value");
    /* Nothing was pushed, so the pop is refused and leaves the message read on the next line. */
    check(zent_pop_backtrack_point(env) == -1, "pop refused");
    check(strcmp(zent_last_error_message(env), "no backtrack points to pop") == 0, "message");
    version = zent_get_version();
    /* The 16 characters compared are the fixed prefix, including its trailing space; what follows
       is left open. */
    check(version != NULL && strncmp(version, "Zentrov version ", 16) == 0, "version");
    zent_free(version);
    {
        const char* names[] = {"first"};
        zent_term list[1];
        char* text;
        size_t n = 0;
        char** read_names = NULL;
        zent_term* read_terms = NULL;
        list[0] = zent_make_or(env, p, q);
        text = zent_named_list_to_smtlib2(env, 1, names, list);
        check(text != NULL, "named list printed");
        /* The outputs are looked at only after the call has returned 0 and n is 1. The term read
           back has the same repr, since it is built in the same environment. */
        check(zent_named_list_from_smtlib2(env, text, &n, &read_names, &read_terms) == 0 &&
                  n == 1 && strcmp(read_names[0], "first") == 0 &&
                  read_terms[0].repr == list[0].repr,
              "named list read back");
        zent_free(text);
        /* The caller frees each name, then both arrays. The pointers start as NULL, so a failed
           read that leaves them alone doesn't lead to a read through read_names. */
        if (read_names != NULL) {
            zent_free(read_names[0]);
        }
        zent_free(read_names);
        zent_free(read_terms);
        text = zent_to_smtlib2_term(env, p);
        check(text != NULL && strcmp(text, "p") == 0, "term text");
        zent_free(text);
    }
    zent_destroy_env(env);
    check_core();
    /* The whole program counts as one test, however many checks failed. */
    printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
