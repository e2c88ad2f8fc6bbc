/*
 * Quantifier elimination runs here in two ways. Either the models of the encoder's assertions are
 * enumerated into a disjunction of cubes over the variables to keep, or the formula is turned into
 * a solver term from which the unwanted variables are eliminated directly. The entry points that
 * take an environment build a private encoder for one call and choose the way from the engine
 * option, while the timed and untimed wrappers work on an encoder the caller already holds. The
 * option functions keep the settings in the options handler, and the benchmark functions manage
 * the timer that the enumeration starts, laps and stops.
 */
#include "addons/src/addons/qe/zent/qe_zent.h"

#include "addons/src/addons/qe/qe_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_types.h"
#include "core/opt/opts_handler.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/wff/expr_mgr.h"

#include <vector>

namespace {

const char* const OPT_ENGINE = "qe.zent.engine";
const char* const OPT_TOPLEVEL = "qe.zent.toplevel_propagation_enabled";
const char* const OPT_BOOLEAN = "qe.zent.boolean_simplifications_enabled";
const char* const OPT_REDUNDANT = "qe.zent.remove_redundant_constraints_enabled";

// State passed through the untyped data pointer of the all-SMT callback. The disjunction starts as
// false and gains one cube per call, so it is still false if the callback never runs.
struct CubeAccumulator {
    ExprMgr_ptr exprs;
    node_ptr disjunction;
    BrannocEnv_ptr env;
};

// Joins the literals of one model into a conjunction and ors it into the accumulator. For the
// literals a and !b, a disjunction of false becomes false | (a & !b). The data pointer must refer
// to a live CubeAccumulator.
int add_cube(NodeList_ptr literals, void* data) {
    auto acc = (CubeAccumulator*)data;
    Qe_utils_lap_mtimer(acc->env, QE_ZENT_MTIMER_CUBES);
    // Null marks that no literal has been taken yet, so the first literal becomes the cube itself
    // and is not joined to a constant.
    node_ptr cube = nullptr;
    for (ListIter_ptr it = NodeList_get_first_iter(literals); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr literal = NodeList_get_elem_at(literals, it);
        cube = cube == nullptr ? literal : ExprMgr_and(acc->exprs, cube, literal);
    }
    // An empty literal list constrains nothing, so its cube is true.
    if (cube == nullptr) {
        cube = ExprMgr_true(acc->exprs);
    }
    acc->disjunction = ExprMgr_or(acc->exprs, acc->disjunction, cube);
    return 1;
}

// Projects the encoder's current assertions onto the important variables. The timed flag only
// selects which enumeration is called; the accumulator and the cleanup are shared.
node_ptr allsmt(ZentEnc_ptr enc, Set_t important, bool timed) {
    BrannocEnv_ptr env = zent_enc_lib_env(enc);
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    // With nothing to project onto there are no literals to collect, so one solve call decides
    // between the constants true and false.
    if (Set_IsEmpty(important)) {
        return ZentEnc_solve(enc) == 1 ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
    }
    CubeAccumulator acc{exprs, ExprMgr_false(exprs), env};
    // Whatever the enumeration asserts lies above this point, and popping it gives the caller's
    // assertions back. The push and the timer start are undone on both the normal and the throwing
    // path, and a new exit would have to do the same.
    ZentEnc_push_backtrack_point(enc);
    Qe_utils_start_mtimer(env, QE_ZENT_MTIMER_CUBES);
    int result;
    try {
        result = timed ? Zent_timed_all_sat(enc, important, add_cube, &acc)
                       : Zent_untimed_all_sat(enc, important, add_cube, &acc);
    } catch (...) {
        Qe_utils_stop_mtimer(env, QE_ZENT_MTIMER_CUBES);
        ZentEnc_pop_backtrack_point(enc);
        throw;
    }
    Qe_utils_stop_mtimer(env, QE_ZENT_MTIMER_CUBES);
    ZentEnc_pop_backtrack_point(enc);
    return result == -2 ? ExprMgr_true(exprs) : acc.disjunction;
}

// Eliminates vars from the formula with one solver call and converts the resulting term back to an
// expression. It works on the formula passed in and asserts nothing itself.
node_ptr exist_elim(ZentEnc_ptr enc, node_ptr formula, Set_t vars, QeZentOpts options, bool timed) {
    BrannocEnv_ptr env = zent_enc_lib_env(enc);
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    zent_term term = ZentEnc_expr_to_term(enc, formula);
    std::vector<zent_term> eliminated;
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = (node_ptr)Set_GetMember(vars, it);
        // Each variable is split into an untimed name and a time index, the pair by which its term
        // is looked up. A plain x becomes x at 0, NEXT of x becomes x at 1, and an ATTIME node for
        // x with time 3 becomes x at 3.
        int time = 0;
        if (node_get_type(var) == NEXT) {
            var = car(var);
            time = 1;
        } else if (node_get_type(var) == ATTIME) {
            time = ExprMgr_attime_get_time(exprs, var);
            var = ExprMgr_attime_get_untimed(exprs, var);
        }
        // The lookup returns a list, so one variable may contribute several terms, all at the same
        // time index.
        NodeList_ptr one = NodeList_create_from_element(var);
        NodeList_ptr encodable = ZentEnc_get_encodable_vars(enc, one);
        for (ListIter_ptr e = NodeList_get_first_iter(encodable); !ListIter_is_end(e);
             e = ListIter_get_next(e)) {
            // The variables have to be allocated up to this time before the term for that time is
            // requested.
            ZentEnc_allocates_vars_upto_time(enc, time);
            eliminated.push_back(
                ZentEnc_term_from_timed_var(enc, NodeList_get_elem_at(encodable, e), time));
        }
        NodeList_destroy(encodable);
        NodeList_destroy(one);
    }
    // The unsigned cast lets one comparison cover both ends: an engine of -1 turns into 4294967295
    // and is rejected, and so is QE_ZENT_ALLSMT with its value 2. Only QE_ZENT_FM and QE_ZENT_LW
    // get past.
    if ((uint32_t)options.engine > QE_ZENT_LW) {
        error_unreachable_code();
    }
    zent_exist_elim_options flags;
    flags.toplevel_propagation = options.toplevel_propagation_enabled ? 1 : 0;
    flags.boolean_simplifications = options.boolean_simplifications_enabled ? 1 : 0;
    flags.remove_redundant_constraints = options.remove_redundant_constraints_enabled ? 1 : 0;
    zent_term result = zent_exist_elim(enc->env, term, eliminated.data(), eliminated.size(),
                                       options.engine, flags);
    // The deadline is checked before the error is reported, so that running out of time can
    // surface as an interruption and not as an internal error.
    if (ZENT_ERROR_TERM(result)) {
        ZentEnc_interrupt_when_out_of_time(enc);
        const char* message = zent_last_error_message(enc->env);
        ErrorMgr_internal_error(errors, "existential elimination failed: %s",
                                message != nullptr && message[0] != '\0' ? message
                                                                         : "no solver message");
    }
    return timed ? ZentEnc_term_to_timed_expr(enc, result)
                 : ZentEnc_term_to_untimed_expr_optimized(enc, result);
}

// A fresh encoder over the environment's BDD encoding with the elimination language committed.
ZentEnc_ptr new_encoder(BrannocEnv_ptr env) {
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    ZentEnc_ptr enc = ZentEnc_create(bdd_enc, true);
    ZentEnc_stop_at_deadline(enc);
    qe_commit_language(env, BASE_ENC(enc));
    return enc;
}

// Runs the body on a fresh encoder that is destroyed however the body ends.
template <typename Body> auto with_encoder(BrannocEnv_ptr env, Body body) {
    ZentEnc_ptr enc = new_encoder(env);
    try {
        // The result outlives the encoder, so a body must not return anything that points into it.
        // The bodies used here return expression nodes.
        auto result = body(enc);
        ZentEnc_destroy(enc);
        return result;
    } catch (...) {
        ZentEnc_destroy(enc);
        throw;
    }
}

} // namespace

// Repeats the defaults that qe_zent_init_opts registers, allsmt and three times false, so the two
// places have to change together. The handler is not consulted.
QeZentOpts Qe_Zent_get_default(OptsHandler_ptr opts) {
    (void)opts;
    return QeZentOpts{QE_ZENT_ALLSMT, false, false, false};
}

QeZentOpts Qe_Zent_get_opts(OptsHandler_ptr opts) {
    QeZentOpts result;
    result.engine = OptsHandler_get_enum_option_value(opts, OPT_ENGINE);
    result.toplevel_propagation_enabled = OptsHandler_get_bool_option_value(opts, OPT_TOPLEVEL);
    result.boolean_simplifications_enabled = OptsHandler_get_bool_option_value(opts, OPT_BOOLEAN);
    result.remove_redundant_constraints_enabled =
        OptsHandler_get_bool_option_value(opts, OPT_REDUNDANT);
    return result;
}

bool qe_zent_init_opts(OptsHandler_ptr opts) {
    // The count 3 in the registration below is the length of this table and must grow with it.
    static const Opts_EnumRec engines[] = {
        {"fm", QE_ZENT_FM}, {"lw", QE_ZENT_LW}, {"allsmt", QE_ZENT_ALLSMT}};
    bool ok = OptsHandler_register_enum_option(opts, OPT_ENGINE, "allsmt", engines, 3, true);
    // Each registration runs only if those before it succeeded, so the result is true only when
    // all four were accepted.
    ok = ok && OptsHandler_register_bool_option(opts, OPT_TOPLEVEL, false, true);
    ok = ok && OptsHandler_register_bool_option(opts, OPT_BOOLEAN, false, true);
    ok = ok && OptsHandler_register_bool_option(opts, OPT_REDUNDANT, false, true);
    return ok;
}

void qe_zent_quit_opts(OptsHandler_ptr opts) {
    OptsHandler_unregister_option(opts, OPT_ENGINE);
    OptsHandler_unregister_option(opts, OPT_TOPLEVEL);
    OptsHandler_unregister_option(opts, OPT_BOOLEAN);
    OptsHandler_unregister_option(opts, OPT_REDUNDANT);
}

void qe_zent_init_benchmark(BrannocEnv_ptr env) {
    Qe_utils_init_mtimer(env, QE_ZENT_MTIMER_CUBES);
}

void qe_zent_quit_benchmark(BrannocEnv_ptr env) {
    Qe_utils_quit_mtimer(env, QE_ZENT_MTIMER_CUBES);
}

void Qe_Zent_print_benchmark(BrannocEnv_ptr env, FILE* stream) {
    Qe_utils_print_mtimer(env, QE_ZENT_MTIMER_CUBES, stream);
}

// Both ways compute the same projection from opposite sides: elimination is given the variables to
// remove, enumeration the ones to keep.
bdd_ptr Qe_Zent_allsmt(QeZentOpts options, BrannocEnv_ptr env, Set_t important, node_ptr formula) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    bool timed = ExprMgr_is_timed(exprs, formula, nullptr);
    node_ptr result = with_encoder(env, [&](ZentEnc_ptr enc) {
        if ((uint32_t)options.engine <= QE_ZENT_LW) {
            // For a formula over x, y and z with y important, the set to eliminate is x and z.
            Set_t vars = Set_Difference(qe_get_variables(env, formula), important);
            node_ptr r;
            try {
                r = exist_elim(enc, formula, vars, options, timed);
            } catch (...) {
                Set_ReleaseSet(vars);
                throw;
            }
            Set_ReleaseSet(vars);
            return r;
        }
        if (options.engine == QE_ZENT_ALLSMT) {
            // The enumeration takes no formula, so it must be asserted first.
            ZentEnc_assert_expr(enc, formula);
            return allsmt(enc, important, timed);
        }
        error_unreachable_code();
    });
    // The encoder is already destroyed here; the conversion needs only the expression and the BDD
    // encoder.
    return BddEnc_expr_to_bdd(bdd_enc, result, nullptr);
}

// The formula holds its bound variables in car and the body in cdr. Whether it is timed is decided
// on the whole node and steers both engines.
node_ptr Qe_Zent_quantifier_elimination(QeZentOpts options, BrannocEnv_ptr env, node_ptr formula) {
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    bool timed = ExprMgr_is_timed(exprs, formula, nullptr);
    return with_encoder(env, [&](ZentEnc_ptr enc) {
        if ((uint32_t)options.engine <= QE_ZENT_LW) {
            // Flattens the list of bound variables with an explicit stack. Pushing cdr before car
            // makes car come off first, so CONS(a, CONS(b, null)) adds a, then b, and the closing
            // null is skipped. A single variable without a CONS works too, and duplicates collapse
            // in the set.
            Set_t vars = Set_MakeEmpty();
            std::vector<node_ptr> stack{car(formula)};
            while (!stack.empty()) {
                node_ptr n = stack.back();
                stack.pop_back();
                if (n == nullptr) {
                    continue;
                }
                if (node_get_type(n) == CONS) {
                    stack.push_back(cdr(n));
                    stack.push_back(car(n));
                } else {
                    vars = Set_AddMember(vars, (Set_Element_t)n);
                }
            }
            node_ptr r;
            try {
                r = exist_elim(enc, cdr(formula), vars, options, timed);
            } catch (...) {
                Set_ReleaseSet(vars);
                throw;
            }
            Set_ReleaseSet(vars);
            return r;
        }
        if (options.engine == QE_ZENT_ALLSMT) {
            // The quantifier is expressed by what is kept: only the body is asserted, and the
            // bound variables are left out of the important set.
            Set_t important = qe_get_free_variables(env, formula);
            node_ptr r;
            try {
                ZentEnc_assert_expr(enc, cdr(formula));
                r = allsmt(enc, important, timed);
            } catch (...) {
                Set_ReleaseSet(important);
                throw;
            }
            Set_ReleaseSet(important);
            return r;
        }
        error_unreachable_code();
    });
}

node_ptr Qe_Zent_timed_allsmt(ZentEnc_ptr enc, Set_t important) {
    return allsmt(enc, important, true);
}

node_ptr Qe_Zent_untimed_allsmt(ZentEnc_ptr enc, Set_t important) {
    return allsmt(enc, important, false);
}

// Unlike in the all-SMT wrappers, the formula is an argument, and options.engine must be
// QE_ZENT_FM or QE_ZENT_LW.
node_ptr Qe_Zent_timed_exist_elim(ZentEnc_ptr enc, node_ptr formula, Set_t vars,
                                  QeZentOpts options) {
    return exist_elim(enc, formula, vars, options, true);
}

node_ptr Qe_Zent_untimed_exist_elim(ZentEnc_ptr enc, node_ptr formula, Set_t vars,
                                    QeZentOpts options) {
    return exist_elim(enc, formula, vars, options, false);
}
