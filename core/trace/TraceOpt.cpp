/*
 * Keeps the settings that a printing run reads while it walks a trace. Creation fills in fixed
 * defaults, and the environment variant then runs the same refresh that later calls use to pick up
 * changed options. The object owns its stream wrapper, its prefix copy and its compiled
 * expression, so each replacement releases the old one first.
 */
#include "core/trace/TraceOpt.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

struct TraceOpt_TAG {
    // Borrowed, not destroyed with the options; kept so that a refresh can ask again for the
    // current output stream.
    StreamMgr_ptr streams;
    bool obfuscate;
    bool show_defines;
    bool show_defines_with_next;
    int from_here;
    int to_here;
    OStream_ptr output;
    char* hiding_prefix;
    regex_t* regexp;
};

namespace {

// Two releases are needed: regfree for what regcomp allocated inside the expression, MMfree for
// the structure itself. Clearing the field makes a repeated call do nothing.
void drop_regexp(TraceOpt_ptr self) {
    if (self->regexp != nullptr) {
        regfree(self->regexp);
        MMfree(self->regexp);
        self->regexp = nullptr;
    }
}

} // namespace

TraceOpt_ptr TraceOpt_create(StreamMgr_ptr streams) {
    auto self = (TraceOpt_ptr)MMalloc(sizeof(TraceOpt_TAG));
    self->streams = streams;
    self->obfuscate = false;
    self->show_defines = true;
    self->show_defines_with_next = true;
    self->from_here = 0;
    self->to_here = 0;
    self->output = OStream_create(StreamMgr_get_output_stream(streams));
    self->hiding_prefix = nullptr;
    self->regexp = nullptr;
    return self;
}

TraceOpt_ptr TraceOpt_create_from_env(BrannocEnv_ptr env) {
    TraceOpt_ptr self =
        TraceOpt_create((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
    TraceOpt_update_from_env(self, env);
    return self;
}

void TraceOpt_destroy(TraceOpt_ptr self) {
    OStream_destroy_safe(self->output);
    MMfree(self->hiding_prefix);
    drop_regexp(self);
    MMfree(self);
}

void TraceOpt_update_from_env(TraceOpt_ptr self, BrannocEnv_ptr env) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // The wrapper is retargeted, not replaced, so a pointer taken earlier from
    // TraceOpt_output_stream stays usable. A stream chosen with TraceOpt_set_output_stream is lost
    // here.
    OStream_reset_stream(self->output);
    OStream_set_stream(self->output, StreamMgr_get_output_stream(self->streams));
    self->show_defines = opt_show_defines_in_traces(opts);
    // Backward compatibility wins: with both options on, the result is false.
    self->show_defines_with_next = !opt_backward_comp(opts) && opt_show_defines_with_next(opts);
    TraceOpt_set_hiding_prefix(self, opt_traces_hiding_prefix(opts));
    // Dropped before the pattern is tested, so an option that has been unset also ends the
    // filtering.
    drop_regexp(self);
    const char* pattern = opt_traces_regexp(opts);
    if (pattern != nullptr) {
        self->regexp = (regex_t*)MMalloc(sizeof(regex_t));
        if (regcomp(self->regexp, pattern, REG_EXTENDED | REG_NOSUB) != 0) {
            // An expression that failed to compile must not reach regfree, so only its memory is
            // released and the field is cleared before the error is raised.
            MMfree(self->regexp);
            self->regexp = nullptr;
            ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                    "%s:%d:%s: processing regular expression: %s", __FILE__,
                                    __LINE__, __func__, pattern);
        }
    }
}

bool TraceOpt_obfuscate(TraceOpt_ptr self) {
    return self->obfuscate;
}

void TraceOpt_set_obfuscate(TraceOpt_ptr self, bool obfuscate) {
    self->obfuscate = obfuscate;
}

int TraceOpt_from_here(TraceOpt_ptr self) {
    return self->from_here;
}

void TraceOpt_set_from_here(TraceOpt_ptr self, int index) {
    self->from_here = index;
}

int TraceOpt_to_here(TraceOpt_ptr self) {
    return self->to_here;
}

void TraceOpt_set_to_here(TraceOpt_ptr self, int index) {
    self->to_here = index;
}

bool TraceOpt_show_defines(TraceOpt_ptr self) {
    return self->show_defines;
}

void TraceOpt_set_show_defines(TraceOpt_ptr self, bool show_defines) {
    self->show_defines = show_defines;
}

bool TraceOpt_show_defines_with_next(TraceOpt_ptr self) {
    return self->show_defines_with_next;
}

void TraceOpt_set_show_defines_with_next(TraceOpt_ptr self, bool show_defines_with_next) {
    self->show_defines_with_next = show_defines_with_next;
}

const char* TraceOpt_hiding_prefix(TraceOpt_ptr self) {
    return self->hiding_prefix;
}

void TraceOpt_set_hiding_prefix(TraceOpt_ptr self, const char* prefix) {
    MMfree(self->hiding_prefix);
    self->hiding_prefix = prefix != nullptr ? util_strsav(prefix) : nullptr;
}

// The options keep ownership; the pointer is good until the next refresh or destruction.
regex_t* TraceOpt_regexp(TraceOpt_ptr self) {
    return self->regexp;
}

OStream_ptr TraceOpt_output_stream(TraceOpt_ptr self) {
    return self->output;
}

void TraceOpt_set_output_stream(TraceOpt_ptr self, FILE* out) {
    OStream_reset_stream(self->output);
    OStream_set_stream(self->output, out);
}
