/*
 * Validates, converts and gives access to the bounded model checker's options, which are held in
 * the options handler and not in this code. Check functions decide whether a text is acceptable
 * and print an error when it is not, while the get functions turn a text into the value to be
 * used. The problem length and the loopback constrain each other, so the check of one reads the
 * current value of the other. The remaining functions are typed wrappers that keep option names
 * out of the callers.
 */
#include "core/bmc/bmc_opt.h"

#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/stream_mgr.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

StreamMgr_ptr streams_of(void* env) {
    return (StreamMgr_ptr)BrannocEnv_get_value((BrannocEnv_ptr)env, ENV_STREAM_MANAGER);
}

// Whether the loopback text is valid against the bound.
bool loop_fits(const char* loop_text, int k) {
    int outcome = 0;
    // The conversion reports failure through outcome, so the returned number means something only
    // after that has been tested.
    int loop = Bmc_Utils_ConvertLoopFromString(loop_text, &outcome);
    // The loopback may be relative to the bound, so it is made absolute for this k before the pair
    // is checked. The same text can therefore fit one bound and not another.
    return outcome == BMC_OUTCOME_SUCCESS &&
           Bmc_Utils_Check_k_l(k, Bmc_Utils_RelLoop2AbsLoop(loop, k)) == BMC_OUTCOME_SUCCESS;
}

// The text as a whole decimal number from 0 to INT_MAX, or -1.
int length_of(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    char* end;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    // In order, this refuses text without digits, trailing characters as in "10x", a value outside
    // long, a negative number, and a value that fits long but not int. Leading blanks and a plus
    // sign pass, as strtol accepts them: " +7" gives 7.
    if (end == text || *end != '\0' || errno != 0 || number < 0 || number > INT_MAX) {
        return -1;
    }
    return (int)number;
}

} // namespace

// The text must first be a number, then suit the loopback now in force. A length that is valid in
// itself can thus be refused until the loopback is changed, which is why the second message shows
// the loopback.
bool opt_check_bmc_pb_length(OptsHandler_ptr opts, const char* value, void* env) {
    int k = length_of(value);
    if (k < 0) {
        StreamMgr_print_error(streams_of(env), "Invalid value for the bmc_length variable: a "
                                               "non-negative integer is expected.\n");
        return false;
    }
    // While the loopback option is not registered this yields the text for all loopbacks, so the
    // length can be checked before the other option exists.
    const char* loop = get_bmc_pb_loop(opts);
    if (loop_fits(loop, k)) {
        return true;
    }
    StreamMgr_print_error(streams_of(env), "Given value is not compatible with current ");
    StreamMgr_print_error(streams_of(env), "loopback value set to %s.\n", loop);
    return false;
}

// Mirror of the length check: the new loopback is tested against the length now in force, or
// against 10 while that option is not registered.
bool opt_check_bmc_pb_loop(OptsHandler_ptr opts, const char* value, void* env) {
    if (loop_fits(value, get_bmc_pb_length(opts))) {
        return true;
    }
    StreamMgr_print_error(streams_of(env), "Invalid value for the bmc_loopback variable.\n");
    return false;
}

// Names are compared exactly, including case, and null is refused before strcmp could read it. A
// refusal prints the accepted names.
bool opt_check_bmc_invar_alg(OptsHandler_ptr, const char* value, void* env) {
    if (value != nullptr && (std::strcmp(value, BMC_INVAR_ALG_CLASSIC) == 0 ||
                             std::strcmp(value, BMC_INVAR_ALG_EEN_SORENSSON) == 0)) {
        return true;
    }
    StreamMgr_print_error(streams_of(env),
                          "The available INVAR solving (non-incremental) algorithms are:\n");
    StreamMgr_print_error(streams_of(env), "%s %s\n", BMC_INVAR_ALG_CLASSIC,
                          BMC_INVAR_ALG_EEN_SORENSSON);
    return false;
}

bool opt_check_bmc_inc_invar_alg(OptsHandler_ptr, const char* value, void* env) {
    if (value != nullptr && (std::strcmp(value, BMC_INC_INVAR_ALG_ZIGZAG) == 0 ||
                             std::strcmp(value, BMC_INC_INVAR_ALG_FALSIFICATION) == 0 ||
                             std::strcmp(value, BMC_INC_INVAR_ALG_DUAL) == 0)) {
        return true;
    }
    StreamMgr_print_error(streams_of(env),
                          "The available INVAR solving (incremental) algorithms are:\n");
    StreamMgr_print_error(streams_of(env), "%s %s\n", BMC_INC_INVAR_ALG_DUAL,
                          BMC_INC_INVAR_ALG_ZIGZAG);
    return false;
}

// No copy is made, so the result stays valid only as long as the text passed in.
void* opt_get_string(OptsHandler_ptr, const char* value, void*) {
    return (void*)value;
}

// The result is the constant and not the caller's text, so it outlives the buffer that value
// points to.
void* opt_get_bmc_invar_alg(OptsHandler_ptr, const char* value, void*) {
    for (const char* name : {BMC_INVAR_ALG_CLASSIC, BMC_INVAR_ALG_EEN_SORENSSON}) {
        if (value != nullptr && std::strcmp(value, name) == 0) {
            return (void*)name;
        }
    }
    return OPTS_VALUE_ERROR_PTR;
}

// As for the non-incremental algorithms, a match yields the static constant; null or an unknown
// name yields the error pointer.
void* opt_get_bmc_inc_invar_alg(OptsHandler_ptr, const char* value, void*) {
    for (const char* name :
         {BMC_INC_INVAR_ALG_ZIGZAG, BMC_INC_INVAR_ALG_FALSIFICATION, BMC_INC_INVAR_ALG_DUAL}) {
        if (value != nullptr && std::strcmp(value, name) == 0) {
            return (void*)name;
        }
    }
    return OPTS_VALUE_ERROR_PTR;
}

// The Boolean options follow one pattern: a reader, a setter to true and a setter to false. The
// setters pass on the handler's answer. The readers do not test for registration, so Bmc_init_opt
// has to run first.
bool opt_bmc_mode(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_BMC_MODE);
}
bool set_bmc_mode(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_MODE, true);
}
bool unset_bmc_mode(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_MODE, false);
}

// The file name readers have no fallback for an unregistered option, unlike those of the length,
// the loopback and the non-incremental algorithm.
const char* get_bmc_dimacs_filename(OptsHandler_ptr opts) {
    return OptsHandler_get_string_option_value(opts, OPT_BMC_DIMACS_FILENAME);
}
bool set_bmc_dimacs_filename(OptsHandler_ptr opts, const char* name) {
    return OptsHandler_set_option_value(opts, OPT_BMC_DIMACS_FILENAME, name);
}
const char* get_bmc_invar_dimacs_filename(OptsHandler_ptr opts) {
    return OptsHandler_get_string_option_value(opts, OPT_BMC_INVAR_DIMACS_FILENAME);
}
bool set_bmc_invar_dimacs_filename(OptsHandler_ptr opts, const char* name) {
    return OptsHandler_set_option_value(opts, OPT_BMC_INVAR_DIMACS_FILENAME, name);
}

// The fallback must stay equal to the default "10" that Bmc_init_opt registers, or the bound would
// depend on whether the options had been set up.
int get_bmc_pb_length(OptsHandler_ptr opts) {
    if (!OptsHandler_is_option_registered(opts, OPT_BMC_PB_LENGTH)) {
        return 10;
    }
    return OptsHandler_get_int_option_value(opts, OPT_BMC_PB_LENGTH);
}
// Nothing is returned, so a caller that must know whether the length was taken has to read it
// back.
void set_bmc_pb_length(OptsHandler_ptr opts, int length) {
    OptsHandler_set_int_option_value(opts, OPT_BMC_PB_LENGTH, length);
}
// The answer is the option's text; callers convert it with Bmc_Utils_ConvertLoopFromString before
// using it as a number.
const char* get_bmc_pb_loop(OptsHandler_ptr opts) {
    if (!OptsHandler_is_option_registered(opts, OPT_BMC_PB_LOOP)) {
        return BMC_ALL_LOOPBACKS_TEXT;
    }
    return OptsHandler_get_string_option_value(opts, OPT_BMC_PB_LOOP);
}
bool set_bmc_pb_loop(OptsHandler_ptr opts, const char* loop) {
    return OptsHandler_set_option_value(opts, OPT_BMC_PB_LOOP, loop);
}

// The fallback repeats the default registered by Bmc_init_opt; keep the two in step.
const char* get_bmc_invar_alg(OptsHandler_ptr opts) {
    if (!OptsHandler_is_option_registered(opts, OPT_BMC_INVAR_ALG)) {
        return BMC_INVAR_ALG_CLASSIC;
    }
    return OptsHandler_get_string_option_value(opts, OPT_BMC_INVAR_ALG);
}
bool set_bmc_invar_alg(OptsHandler_ptr opts, const char* name) {
    return OptsHandler_set_option_value(opts, OPT_BMC_INVAR_ALG, name);
}
// There is no fallback here, so the option must be registered before it is read.
const char* get_bmc_inc_invar_alg(OptsHandler_ptr opts) {
    return OptsHandler_get_string_option_value(opts, OPT_BMC_INC_INVAR_ALG);
}
bool set_bmc_inc_invar_alg(OptsHandler_ptr opts, const char* name) {
    return OptsHandler_set_option_value(opts, OPT_BMC_INC_INVAR_ALG, name);
}

bool opt_bmc_optimized_tableau(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_BMC_OPTIMIZED_TABLEAU);
}
bool set_bmc_optimized_tableau(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_OPTIMIZED_TABLEAU, true);
}
bool unset_bmc_optimized_tableau(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_OPTIMIZED_TABLEAU, false);
}
bool opt_bmc_force_pltl_tableau(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_BMC_FORCE_PLTL_TABLEAU);
}
bool set_bmc_force_pltl_tableau(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_FORCE_PLTL_TABLEAU, true);
}
bool unset_bmc_force_pltl_tableau(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_FORCE_PLTL_TABLEAU, false);
}
bool opt_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_BMC_SBMC_GF_FG_OPT);
}
bool set_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_SBMC_GF_FG_OPT, true);
}
bool unset_bmc_sbmc_gf_fg_opt(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_SBMC_GF_FG_OPT, false);
}
bool opt_bmc_sbmc_il_opt(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_BMC_SBMC_IL_OPT);
}
bool set_bmc_sbmc_il_opt(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_SBMC_IL_OPT, true);
}
bool unset_bmc_sbmc_il_opt(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_SBMC_IL_OPT, false);
}
bool opt_bmc_sbmc_cache(OptsHandler_ptr opts) {
    return OptsHandler_get_bool_option_value(opts, OPT_BMC_SBMC_CACHE_OPT);
}
bool set_bmc_sbmc_cache(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_SBMC_CACHE_OPT, true);
}
bool unset_bmc_sbmc_cache(OptsHandler_ptr opts) {
    return OptsHandler_set_bool_option_value(opts, OPT_BMC_SBMC_CACHE_OPT, false);
}
