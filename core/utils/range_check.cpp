/*
 * Judges the values assigned to a variable against the list of values it may take. The caller
 * first stores the variable and its range in the environment, then passes each value, single or a
 * CONS list, to Utils_range_check. A value outside the range is an error, or a warning that also
 * records the variable, or with checks off is recorded silently or ignored. All state lives in the
 * environment, so it outlasts a call and is shared by whoever uses the same environment.
 * Membership is by node identity, so values and range must be built from the same shared nodes.
 */
#include "core/utils/range_check.h"

#include <cstdint>

#include "core/cinit/brannoc_env.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"

#define RANGE_CHECK_VARIABLE "eucrv"
#define RANGE_CHECK_RANGE "eucrr"
#define RANGE_CHECK_IS_ERROR "eucrif"
// Key of both the hash of violated variables and the flag that tells whether there are some. The
// two are written together, so the flag answers without a look into the hash.
#define RANGE_CHECK_VIOLATED "eucrvv"

// Node-type codes of the SMV grammar used here.
enum { NODE_TYPE_FAILURE = 130, NODE_TYPE_CONS = 144 };

static int range_check_type(node_ptr n) {
    return ENTRY_POINT(EntryPoints_node_pkg(), node_get_type)(n);
}
static node_ptr range_check_car(node_ptr n) {
    return ENTRY_POINT(EntryPoints_node_pkg(), car)(n);
}
static node_ptr range_check_cdr(node_ptr n) {
    return ENTRY_POINT(EntryPoints_node_pkg(), cdr)(n);
}

// Whether some cell of the CONS list holds element (by identity).
static bool range_check_in_list(node_ptr element, node_ptr list) {
    for (; list != nullptr; list = range_check_cdr(list)) {
        if (range_check_car(list) == element) {
            return true;
        }
    }
    return false;
}

// The value a NUMBER node holds in its left word.
static int range_check_number(node_ptr number) {
    // Keeps the low 32 bits of the word and reads them as signed, so a word ending in 0xFFFFFFFF
    // gives -1 whatever the upper half holds.
    return static_cast<int>(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(range_check_car(number))));
}

// Call this before checking the values of another variable; otherwise they are measured against
// the range stored last.
void Utils_set_data_for_range_check(BrannocEnv_ptr env, node_ptr variable, node_ptr range) {
    BrannocEnv_set_or_replace_value(env, RANGE_CHECK_VARIABLE, variable);
    BrannocEnv_set_or_replace_value(env, RANGE_CHECK_RANGE, range);
}

void Utils_set_mode_for_range_check(BrannocEnv_ptr env, bool is_error) {
    BrannocEnv_set_flag(env, RANGE_CHECK_IS_ERROR, is_error);
}

static void range_check_value(BrannocEnv_ptr env, ErrorMgr_ptr errmgr, node_ptr value,
                              node_ptr variable, node_ptr range, bool is_error) {
    // A FAILURE node is no value to compare, so it passes here; Utils_failure_node_check is what
    // reports such nodes.
    if (range_check_type(value) == NODE_TYPE_FAILURE || range_check_in_list(value, range)) {
        return;
    }
    if (is_error) {
        ErrorMgr_range_error(errmgr, value, variable);
    } else {
        // The variable is both key and datum, so the hash serves as a set.
        insert_assoc(Utils_range_violated_variables(env), variable, variable);
        BrannocEnv_set_flag(env, RANGE_CHECK_VIOLATED, true);
        ErrorMgr_range_warning(errmgr, value, variable);
    }
}

// Off while the flag is set.
static const char* const RANGE_CHECK_OFF = "eucroff";
// While checks are off: values outside the range are recorded, not reported.
static const char* const RANGE_CHECK_RECORDING = "eucrrec";

static void record_values_out_of_range(BrannocEnv_ptr env, node_ptr value, node_ptr variable,
                                       node_ptr range) {
    bool list = range_check_type(value) == NODE_TYPE_CONS;
    // One loop serves both shapes: a list moves on by cdr, while a single value sets rest to null
    // after the first round.
    for (node_ptr rest = value; rest != nullptr; rest = list ? range_check_cdr(rest) : nullptr) {
        node_ptr element = list ? range_check_car(rest) : rest;
        if (range_check_type(element) != NODE_TYPE_FAILURE &&
            !range_check_in_list(element, range)) {
            insert_assoc(Utils_range_violated_variables(env), variable, variable);
            BrannocEnv_set_flag(env, RANGE_CHECK_VIOLATED, true);
        }
    }
}

void Utils_range_check(BrannocEnv_ptr env, node_ptr value) {
    node_ptr variable = static_cast<node_ptr>(BrannocEnv_get_value(env, RANGE_CHECK_VARIABLE));
    node_ptr range = static_cast<node_ptr>(BrannocEnv_get_value(env, RANGE_CHECK_RANGE));
    // An environment where the mode was never set counts as error mode; warnings must be asked
    // for.
    bool is_error = !BrannocEnv_has_flag(env, RANGE_CHECK_IS_ERROR) ||
                    BrannocEnv_get_flag(env, RANGE_CHECK_IS_ERROR);
    ErrorMgr_ptr errmgr = static_cast<ErrorMgr_ptr>(BrannocEnv_get_value(env, ENV_ERROR_MANAGER));
    // Null is turned away first because the steps below take the type of the value.
    if (value == nullptr) {
        ErrorMgr_internal_error(errmgr, "Utils_range_check: n == Nil");
    }
    if (!Utils_range_check_enabled(env)) {
        if (Utils_range_check_recording(env)) {
            record_values_out_of_range(env, value, variable, range);
        }
        return;
    }
    if (range_check_type(value) == NODE_TYPE_CONS) {
        // Each element is judged by itself: with range {1, 2, 3}, the list (2, 5, 7) raises a
        // report for 5 and another for 7.
        for (node_ptr list = value; list != nullptr; list = range_check_cdr(list)) {
            range_check_value(env, errmgr, range_check_car(list), variable, range, is_error);
        }
    } else {
        range_check_value(env, errmgr, value, variable, range, is_error);
    }
}

hash_ptr Utils_range_violated_variables(BrannocEnv_ptr env) {
    return BrannocEnv_get_handled_hash_ptr(env, RANGE_CHECK_VIOLATED);
}

bool Utils_has_range_violations(BrannocEnv_ptr env) {
    return BrannocEnv_has_flag(env, RANGE_CHECK_VIOLATED) &&
           BrannocEnv_get_flag(env, RANGE_CHECK_VIOLATED);
}

// A pure question: it reports and records nothing. Unlike the checks above it makes no exception
// for FAILURE nodes, and a null range contains nothing.
bool Utils_is_in_range(node_ptr set, node_ptr range) {
    if (range == nullptr) {
        return false;
    }
    if (set != nullptr && range_check_type(set) == NODE_TYPE_CONS) {
        for (node_ptr list = set; list != nullptr; list = range_check_cdr(list)) {
            if (!range_check_in_list(range_check_car(list), range)) {
                return false;
            }
        }
        return true;
    }
    return range_check_in_list(set, range);
}

bool Utils_check_subrange(node_ptr range) {
    // Both ends must be NUMBER nodes. Equal ends pass, so 3..3 is accepted and 5..2 is not.
    return range_check_number(range_check_car(range)) <= range_check_number(range_check_cdr(range));
}

bool Utils_check_subrange_not_negative(node_ptr range) {
    // Testing the lower end is enough, as the upper one may not be below it: -1..4 fails, 0..4
    // passes.
    return range_check_number(range_check_car(range)) >= 0 && Utils_check_subrange(range);
}

void Utils_failure_node_check(BrannocEnv_ptr env, node_ptr node) {
    if (node != nullptr && range_check_type(node) == NODE_TYPE_FAILURE) {
        ErrorMgr_report_failure_node(
            static_cast<ErrorMgr_ptr>(BrannocEnv_get_value(env, ENV_ERROR_MANAGER)), node);
    }
}

void Utils_set_range_check_recording(BrannocEnv_ptr env, bool recording) {
    BrannocEnv_set_flag(env, RANGE_CHECK_RECORDING, recording);
}

bool Utils_range_check_recording(BrannocEnv_ptr env) {
    return BrannocEnv_has_flag(env, RANGE_CHECK_RECORDING) &&
           BrannocEnv_get_flag(env, RANGE_CHECK_RECORDING);
}

void Utils_set_range_check_enabled(BrannocEnv_ptr env, bool enabled) {
    // Stored inverted, so that an environment without the flag has its checks on.
    BrannocEnv_set_flag(env, RANGE_CHECK_OFF, !enabled);
}

bool Utils_range_check_enabled(BrannocEnv_ptr env) {
    return !BrannocEnv_has_flag(env, RANGE_CHECK_OFF) || !BrannocEnv_get_flag(env, RANGE_CHECK_OFF);
}
