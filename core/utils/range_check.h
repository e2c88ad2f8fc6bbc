// Range checks that the encoders apply to assigned values. The variable and
// range are kept in the environment under "eucrv" and "eucrr", the mode
// under the flag "eucrif" (true: a violation is an error).
#ifndef CORE_UTILS_RANGE_CHECK_H
#define CORE_UTILS_RANGE_CHECK_H

#include "core/utils/handles.h"

void Utils_set_data_for_range_check(BrannocEnv_ptr env, node_ptr variable, node_ptr range);
void Utils_set_mode_for_range_check(BrannocEnv_ptr env, bool is_error);
// While off (flag "eucroff"), Utils_range_check lets every value pass: the caller checks the
// values elsewhere. With recording on as well (flag "eucrrec"), a value outside the range still
// counts its variable among the violated ones, without a warning: for a caller that cannot tell
// whether the value is ever taken.
void Utils_set_range_check_enabled(BrannocEnv_ptr env, bool enabled);
bool Utils_range_check_enabled(BrannocEnv_ptr env);
void Utils_set_range_check_recording(BrannocEnv_ptr env, bool recording);
bool Utils_range_check_recording(BrannocEnv_ptr env);

// Range checks off for the life of a scope when asked, back as they were on every way out;
// recording keeps the variables of values outside their ranges as violated ones.
class RangeChecksOff {
public:
    RangeChecksOff(BrannocEnv_ptr env, bool off, bool recording = false)
        : env_(env), saved_(Utils_range_check_enabled(env)),
          saved_recording_(Utils_range_check_recording(env)) {
        if (off) {
            Utils_set_range_check_enabled(env, false);
            Utils_set_range_check_recording(env, recording);
        }
    }
    ~RangeChecksOff() {
        Utils_set_range_check_enabled(env_, saved_);
        Utils_set_range_check_recording(env_, saved_recording_);
    }
    RangeChecksOff(const RangeChecksOff&) = delete;
    RangeChecksOff& operator=(const RangeChecksOff&) = delete;

private:
    BrannocEnv_ptr env_;
    bool saved_;
    bool saved_recording_;
};
void Utils_range_check(BrannocEnv_ptr env, node_ptr value);
bool Utils_is_in_range(node_ptr set, node_ptr range);
bool Utils_check_subrange(node_ptr range);
bool Utils_check_subrange_not_negative(node_ptr range);
void Utils_failure_node_check(BrannocEnv_ptr env, node_ptr node);
// The variables that were given a value outside their range while violations were warnings: their
// assignments drop the transitions that would take that value. Keys are the variables.
hash_ptr Utils_range_violated_variables(BrannocEnv_ptr env);
bool Utils_has_range_violations(BrannocEnv_ptr env);

#endif
