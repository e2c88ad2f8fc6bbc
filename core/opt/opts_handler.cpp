#include "core/opt/opts_handler.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opts_handler_private.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/slist.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"
#include "quarl/st.h"
#include "quarl/util.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

struct OptsValueRec {
    OptsValueRec* next;
    char* name;
    int value;
};

struct OptionTrigger {
    Opts_TriggerFnType trigger;
    void* arg;
};

struct OptionRec {
    char* name;
    char* default_value;
    char* value;
    OptsValueRec* values; // last registered value first
    bool is_public;
    Opts_CheckFnType check;
    Opts_ReturnFnType get;
    Option_Type type;
    bool user_defined;
    Slist_ptr triggers; // most recent first
    void* arg;
};

void* int_to_ptr(int value) {
    return (void*)(intptr_t)value;
}

int ptr_to_int(void* value) {
    return (int)(intptr_t)value;
}

char* copy_or_null(const char* text) {
    return text != nullptr ? util_strsav(text) : nullptr;
}

} // namespace

struct OptsHandler_TAG {
    UStringMgr_ptr names;
    hash_ptr options; // interned name -> OptionRec
    StTableIterator* generator;
    int longest_name;
    BrannocEnv_ptr env; // for internal errors; may be null
};

// Built-in check and get functions.

static bool opts_check_any(OptsHandler_ptr, const char*, void*) {
    return true;
}

static void* opts_get_text(OptsHandler_ptr, const char* value, void*) {
    return (void*)value;
}

static bool opts_check_int(OptsHandler_ptr, const char* value, void*) {
    if (value == nullptr) {
        return false;
    }
    if (value[0] == '\0') {
        return true;
    }
    char* end;
    errno = 0;
    long number = std::strtol(value, &end, 10);
    // A number that does not fit the option's 32 bits would read back as another number.
    return end != value && *end == '\0' && errno == 0 && number >= INT_MIN && number <= INT_MAX;
}

static void* opts_get_int(OptsHandler_ptr, const char* value, void*) {
    char* end;
    long number = std::strtol(value, &end, 10);
    if (*end != '\0') {
        return OPTS_VALUE_ERROR_PTR;
    }
    return int_to_ptr((int)number);
}

static bool opts_check_enum(OptsHandler_ptr, const char* value, void* arg) {
    if (value == nullptr) {
        return false;
    }
    for (OptsValueRec* rec = (OptsValueRec*)arg; rec != nullptr; rec = rec->next) {
        if (std::strcmp(rec->name, value) == 0) {
            return true;
        }
    }
    return false;
}

static void* opts_get_enum(OptsHandler_ptr, const char* value, void* arg) {
    for (OptsValueRec* rec = (OptsValueRec*)arg; rec != nullptr; rec = rec->next) {
        if (std::strcmp(rec->name, value) == 0) {
            return int_to_ptr(rec->value);
        }
    }
    return OPTS_VALUE_ERROR_PTR;
}

// Records.

static OptionRec* option_alloc(void) {
    OptionRec* opt = (OptionRec*)MMalloc(sizeof(OptionRec));
    if (opt == nullptr) {
        std::printf("option_alloc: unable to allocate option entry.");
        error_unreachable_code();
    }
    return opt;
}

static OptsValueRec* ovl_rec_alloc(void) {
    OptsValueRec* rec = (OptsValueRec*)MMalloc(sizeof(OptsValueRec));
    if (rec == nullptr) {
        std::printf("ovl_rec_alloc: unable to allocate a value record.");
        error_unreachable_code();
    }
    return rec;
}

static void opts_free_values(OptsValueRec* values) {
    while (values != nullptr) {
        OptsValueRec* next = values->next;
        MMfree(values->name);
        MMfree(values);
        values = next;
    }
}

static void opts_free_option(OptionRec* opt) {
    MMfree(opt->name);
    MMfree(opt->default_value);
    MMfree(opt->value);
    opts_free_values(opt->values);
    for (Siter iter = Slist_first(opt->triggers); !Siter_is_end(iter); iter = Siter_next(iter)) {
        MMfree(Siter_element(iter));
    }
    Slist_destroy(opt->triggers);
    MMfree(opt);
}

static void* opts_key(OptsHandler_ptr self, const char* name) {
    return UStringMgr_find_string(self->names, name);
}

static OptionRec* opts_lookup(OptsHandler_ptr self, const char* name) {
    return (OptionRec*)find_assoc(self->options, (node_ptr)opts_key(self, name));
}

static void* opts_check_arg(const OptionRec* opt) {
    return opt->values != nullptr ? (void*)opt->values : opt->arg;
}

// Runs every trigger, front to back, even after one has refused; true when all accepted.
static bool opts_run_triggers(OptsHandler_ptr self, OptionRec* opt, const char* value,
                              Trigger_Action action) {
    bool accepted = true;
    for (Siter iter = Slist_first(opt->triggers); !Siter_is_end(iter); iter = Siter_next(iter)) {
        OptionTrigger* rec = (OptionTrigger*)Siter_element(iter);
        if (!rec->trigger(self, opt->name, value, action, rec->arg)) {
            accepted = false;
        }
    }
    return accepted;
}

static void opts_store_value(OptionRec* opt, const char* value) {
    MMfree(opt->value);
    opt->value = copy_or_null(value);
}

[[noreturn]] static void opts_report_unregistered(OptsHandler_ptr self, const char* function,
                                                  const char* name) {
    ErrorMgr_ptr errmgr = self->env != nullptr
                              ? (ErrorMgr_ptr)BrannocEnv_get_value(self->env, ENV_ERROR_MANAGER)
                              : nullptr;
    if (errmgr != nullptr) {
        ErrorMgr_internal_error(errmgr, "%s: option \"%s\" is not registered", function, name);
    }
    // No error manager to report through.
    std::fflush(stdout);
    std::fprintf(stderr, "\n\n*** internal error *** \n%s: option \"%s\" is not registered\n",
                 function, name);
    std::exit(1);
}

// Creation and registration.

OptsHandler_ptr OptsHandler_create(void) {
    OptsHandler_ptr self = (OptsHandler_ptr)MMalloc(sizeof(OptsHandler_TAG));
    self->names = UStringMgr_create();
    self->options = new_assoc();
    if (self->options == nullptr) {
        error_unreachable_code();
    }
    self->generator = nullptr;
    self->longest_name = 0;
    self->env = nullptr;
    return self;
}

void opts_handler_set_environment(OptsHandler_ptr self, BrannocEnv_ptr env) {
    self->env = env;
}

void OptsHandler_destroy(OptsHandler_ptr self) {
    StTableIterator* gen = st_init_gen((st_table*)self->options);
    void* key;
    void* value;
    while (st_gen(gen, &key, &value) != 0) {
        opts_free_option((OptionRec*)value);
    }
    st_free_gen(gen);
    if (self->generator != nullptr) {
        st_free_gen(self->generator);
    }
    free_assoc(self->options);
    UStringMgr_destroy(self->names);
    MMfree(self);
}

static OptionRec* opts_register(OptsHandler_ptr self, const char* name, const char* def,
                                Opts_CheckFnType check, Opts_ReturnFnType get, bool is_public,
                                Option_Type type, void* arg) {
    void* key = opts_key(self, name);
    if (find_assoc(self->options, (node_ptr)key) != nullptr) {
        return nullptr;
    }
    OptionRec* opt = option_alloc();
    opt->name = util_strsav(name);
    opt->default_value = copy_or_null(def);
    opt->value = copy_or_null(def);
    opt->values = nullptr;
    opt->is_public = is_public;
    opt->check = check;
    opt->get = get;
    opt->type = type;
    opt->user_defined = false;
    opt->triggers = Slist_create();
    opt->arg = arg;
    insert_assoc(self->options, (node_ptr)key, (node_ptr)opt);
    self->longest_name = std::max(self->longest_name, (int)std::strlen(name));
    return opt;
}

bool OptsHandler_register_option(OptsHandler_ptr self, const char* name, const char* def,
                                 Opts_CheckFnType check, Opts_ReturnFnType get, bool is_public,
                                 Option_Type type, void* arg) {
    return opts_register(self, name, def, check, get, is_public, type, arg) != nullptr;
}

bool OptsHandler_register_generic_option(OptsHandler_ptr self, const char* name, const char* def,
                                         bool is_public) {
    return OptsHandler_register_option(self, name, def, opts_check_any, opts_get_text, is_public,
                                       GENERIC_OPTION, nullptr);
}

bool OptsHandler_register_user_option(OptsHandler_ptr self, const char* name, const char* value) {
    OptionRec* opt =
        opts_register(self, name, value, opts_check_any, opts_get_text, true, USER_OPTION, nullptr);
    if (opt == nullptr) {
        return false;
    }
    opt->user_defined = true;
    return true;
}

static void opts_push_value(OptionRec* opt, const char* name, int value) {
    OptsValueRec* rec = ovl_rec_alloc();
    rec->name = util_strsav(name);
    rec->value = value;
    rec->next = opt->values;
    opt->values = rec;
}

static bool opts_register_enum(OptsHandler_ptr self, const char* name, const char* def,
                               const Opts_EnumRec* values, int num_values, bool is_public,
                               Option_Type type) {
    OptionRec* opt =
        opts_register(self, name, def, opts_check_enum, opts_get_enum, is_public, type, nullptr);
    if (opt == nullptr) {
        return false;
    }
    for (int i = 0; i < num_values; ++i) {
        opts_push_value(opt, values[i].name, values[i].value);
    }
    return true;
}

bool OptsHandler_register_enum_option(OptsHandler_ptr self, const char* name, const char* def,
                                      const Opts_EnumRec* values, int num_values, bool is_public) {
    return opts_register_enum(self, name, def, values, num_values, is_public, ENUM_OPTION);
}

bool OptsHandler_register_bool_option(OptsHandler_ptr self, const char* name, bool def,
                                      bool is_public) {
    static const Opts_EnumRec bool_values[] = {{"0", 0}, {"1", 1}};
    return opts_register_enum(self, name, def ? "1" : "0", bool_values, 2, is_public, BOOL_OPTION);
}

bool OptsHandler_register_int_option(OptsHandler_ptr self, const char* name, int def,
                                     bool is_public) {
    char text[16];
    int written = std::snprintf(text, sizeof(text), "%d", def);
    SNPRINTF_CHECK(written, sizeof(text));
    return OptsHandler_register_option(self, name, text, opts_check_int, opts_get_int, is_public,
                                       INTEGER_OPTION, nullptr);
}

bool OptsHandler_unregister_option(OptsHandler_ptr self, const char* name) {
    OptionRec* opt = (OptionRec*)remove_assoc(self->options, (node_ptr)opts_key(self, name));
    if (opt == nullptr) {
        return false;
    }
    opts_free_option(opt);
    return true;
}

// Queries.

bool OptsHandler_is_option_registered(OptsHandler_ptr self, const char* name) {
    return opts_lookup(self, name) != nullptr;
}

bool OptsHandler_is_option_not_registered(OptsHandler_ptr self, const char* name) {
    return opts_lookup(self, name) == nullptr;
}

bool OptsHandler_is_option_public(OptsHandler_ptr self, const char* name) {
    OptionRec* opt = opts_lookup(self, name);
    return opt != nullptr && opt->is_public;
}

static bool opts_is_type(OptsHandler_ptr self, const char* name, Option_Type type) {
    OptionRec* opt = opts_lookup(self, name);
    return opt != nullptr && opt->type == type;
}

bool OptsHandler_is_generic_option(OptsHandler_ptr self, const char* name) {
    return opts_is_type(self, name, GENERIC_OPTION);
}

bool OptsHandler_is_user_option(OptsHandler_ptr self, const char* name) {
    return opts_is_type(self, name, USER_OPTION);
}

bool OptsHandler_is_int_option(OptsHandler_ptr self, const char* name) {
    return opts_is_type(self, name, INTEGER_OPTION);
}

bool OptsHandler_is_enum_option(OptsHandler_ptr self, const char* name) {
    return opts_is_type(self, name, ENUM_OPTION);
}

bool OptsHandler_is_bool_option(OptsHandler_ptr self, const char* name) {
    return opts_is_type(self, name, BOOL_OPTION);
}

void OptsHandler_get_enum_option_values(OptsHandler_ptr self, const char* name, char*** values,
                                        int* num_values) {
    OptionRec* opt = opts_lookup(self, name);
    int count = 0;
    for (OptsValueRec* rec = opt != nullptr ? opt->values : nullptr; rec != nullptr;
         rec = rec->next) {
        ++count;
    }
    *num_values = count;
    *values = (char**)MMalloc(sizeof(char*) * (size_t)count);
    int i = 0;
    for (OptsValueRec* rec = opt != nullptr ? opt->values : nullptr; rec != nullptr;
         rec = rec->next) {
        (*values)[i++] = util_strsav(rec->name);
    }
}

node_ptr OptsHandler_get_enum_option_values_as_node(OptsHandler_ptr self, BrannocEnv_ptr env,
                                                    const char* name, int* num_values) {
    OptionRec* opt = opts_lookup(self, name);
    node_ptr list = nullptr;
    *num_values = 0;
    if (opt == nullptr || opt->values == nullptr) {
        return list;
    }
    NodeMgr_ptr nodemgr = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto sym_intern = ENTRY_POINT(EntryPoints_compile(), sym_intern);
    auto cons = ENTRY_POINT(EntryPoints_node_pkg(), NodeMgr_cons);
    // The value list runs from the last registered value, so prepending restores table order.
    for (OptsValueRec* rec = opt->values; rec != nullptr; rec = rec->next) {
        list = cons(nodemgr, sym_intern(env, rec->name), list);
        ++*num_values;
    }
    return list;
}

// Setting and resetting.

bool OptsHandler_set_option_value(OptsHandler_ptr self, const char* name, const char* value) {
    OptionRec* opt = opts_lookup(self, name);
    if (opt == nullptr) {
        return false;
    }
    if (!opt->check(self, value, opts_check_arg(opt))) {
        return false;
    }
    if (!opts_run_triggers(self, opt, value, ACTION_SET)) {
        return false;
    }
    if (value == opt->value) {
        return true;
    }
    opts_store_value(opt, value);
    return true;
}

bool OptsHandler_set_enum_option_value(OptsHandler_ptr self, const char* name, const char* value) {
    return OptsHandler_set_option_value(self, name, value);
}

bool OptsHandler_set_int_option_value(OptsHandler_ptr self, const char* name, int value) {
    char text[16];
    int written = std::snprintf(text, sizeof(text), "%d", value);
    SNPRINTF_CHECK(written, sizeof(text));
    return OptsHandler_set_option_value(self, name, text);
}

bool OptsHandler_set_bool_option_value(OptsHandler_ptr self, const char* name, bool value) {
    OptionRec* opt = opts_lookup(self, name);
    if (opt == nullptr) {
        return false;
    }
    const char* text = value ? "1" : "0";
    if (!opts_run_triggers(self, opt, text, ACTION_SET)) {
        return false;
    }
    opts_store_value(opt, text);
    return true;
}

bool OptsHandler_reset_option_value(OptsHandler_ptr self, const char* name) {
    OptionRec* opt = opts_lookup(self, name);
    if (opt == nullptr) {
        return false;
    }
    if (!opts_run_triggers(self, opt, opt->value, ACTION_RESET)) {
        return false;
    }
    opts_store_value(opt, opt->default_value);
    return true;
}

// Reading.

static void* opts_read(OptsHandler_ptr self, OptionRec* opt, bool default_value) {
    opts_run_triggers(self, opt, opt->value, ACTION_GET);
    const char* text = default_value ? opt->default_value : opt->value;
    if (text == nullptr) {
        return nullptr;
    }
    return opt->get(self, text, opts_check_arg(opt));
}

void* OptsHandler_get_option_value(OptsHandler_ptr self, const char* name) {
    OptionRec* opt = opts_lookup(self, name);
    return opt != nullptr ? opts_read(self, opt, false) : OPTS_VALUE_ERROR_PTR;
}

void* OptsHandler_get_option_default_value(OptsHandler_ptr self, const char* name) {
    OptionRec* opt = opts_lookup(self, name);
    return opt != nullptr ? opts_read(self, opt, true) : OPTS_VALUE_ERROR_PTR;
}

static const char* opts_get_string(OptsHandler_ptr self, const char* name, bool default_value) {
    OptionRec* opt = opts_lookup(self, name);
    return opt != nullptr ? (const char*)opts_read(self, opt, default_value) : nullptr;
}

const char* OptsHandler_get_string_option_value(OptsHandler_ptr self, const char* name) {
    return opts_get_string(self, name, false);
}

const char* OptsHandler_get_string_option_default_value(OptsHandler_ptr self, const char* name) {
    return opts_get_string(self, name, true);
}

static int opts_get_number(OptsHandler_ptr self, const char* name, bool default_value) {
    OptionRec* opt = opts_lookup(self, name);
    return opt != nullptr ? ptr_to_int(opts_read(self, opt, default_value)) : OPTS_VALUE_ERROR;
}

int OptsHandler_get_enum_option_value(OptsHandler_ptr self, const char* name) {
    return opts_get_number(self, name, false);
}

int OptsHandler_get_enum_option_default_value(OptsHandler_ptr self, const char* name) {
    return opts_get_number(self, name, true);
}

int OptsHandler_get_int_option_value(OptsHandler_ptr self, const char* name) {
    return opts_get_number(self, name, false);
}

int OptsHandler_get_int_option_default_value(OptsHandler_ptr self, const char* name) {
    return opts_get_number(self, name, true);
}

static bool opts_get_bool(OptsHandler_ptr self, const char* name, bool default_value,
                          const char* function) {
    OptionRec* opt = opts_lookup(self, name);
    if (opt == nullptr) {
        opts_report_unregistered(self, function, name);
    }
    const char* text = default_value ? opt->default_value : opt->value;
    void* result = opts_read(self, opt, default_value);
    return text == nullptr || ptr_to_int(result) != 0;
}

bool OptsHandler_get_bool_option_value(OptsHandler_ptr self, const char* name) {
    return opts_get_bool(self, name, false, __func__);
}

bool OptsHandler_get_bool_option_default_value(OptsHandler_ptr self, const char* name) {
    return opts_get_bool(self, name, true, __func__);
}

static char* opts_get_representation(OptsHandler_ptr self, const char* name, bool default_value) {
    OptionRec* opt = opts_lookup(self, name);
    if (opt == nullptr) {
        return nullptr;
    }
    opts_run_triggers(self, opt, opt->value, ACTION_GET);
    const char* text = default_value ? opt->default_value : opt->value;
    return util_strsav(text != nullptr ? text : "NULL");
}

char* OptsHandler_get_string_representation_option_value(OptsHandler_ptr self, const char* name) {
    return opts_get_representation(self, name, false);
}

char* OptsHandler_get_string_representation_option_default_value(OptsHandler_ptr self,
                                                                 const char* name) {
    return opts_get_representation(self, name, true);
}

// Triggers.

bool OptsHandler_add_option_trigger(OptsHandler_ptr self, const char* name,
                                    Opts_TriggerFnType trigger, void* arg) {
    OptionRec* opt = opts_lookup(self, name);
    if (opt == nullptr) {
        return false;
    }
    OptionTrigger* rec = (OptionTrigger*)MMalloc(sizeof(OptionTrigger));
    rec->trigger = trigger;
    rec->arg = arg;
    Slist_push(opt->triggers, rec);
    return true;
}

bool OptsHandler_remove_option_trigger(OptsHandler_ptr self, const char* name,
                                       Opts_TriggerFnType trigger) {
    OptionRec* opt = opts_lookup(self, name);
    if (opt == nullptr) {
        return false;
    }
    for (Siter iter = Slist_first(opt->triggers); !Siter_is_end(iter); iter = Siter_next(iter)) {
        OptionTrigger* rec = (OptionTrigger*)Siter_element(iter);
        if (rec->trigger == trigger) {
            Slist_remove(opt->triggers, rec);
            MMfree(rec);
            return true;
        }
    }
    return false;
}

// Iteration, listing and copying.

void Opts_Gen_init(OptsHandler_ptr self) {
    if (self->generator != nullptr) {
        // One iteration per handler at a time.
        error_unreachable_code();
    }
    self->generator = st_init_gen((st_table*)self->options);
    if (self->generator == nullptr) {
        std::printf("Opts_GenInit: Unable to allocate generator");
        error_unreachable_code();
    }
}

bool Opts_Gen_next(OptsHandler_ptr self, char** name, char** value) {
    void* key;
    void* rec;
    if (st_gen(self->generator, &key, &rec) == 0) {
        return false;
    }
    OptionRec* opt = (OptionRec*)rec;
    *name = opt->name;
    *value = opt->value;
    return true;
}

void Opts_Gen_deinit(OptsHandler_ptr self) {
    st_free_gen(self->generator);
    self->generator = nullptr;
}

// The options in table order, independent of an iteration in progress.
static std::vector<OptionRec*> opts_all(OptsHandler_ptr self) {
    std::vector<OptionRec*> all;
    StTableIterator* gen = st_init_gen((st_table*)self->options);
    void* key;
    void* value;
    while (st_gen(gen, &key, &value) != 0) {
        all.push_back((OptionRec*)value);
    }
    st_free_gen(gen);
    return all;
}

void OptsHandler_print_all_options(OptsHandler_ptr self, FILE* file, bool print_private) {
    std::vector<OptionRec*> listed;
    for (OptionRec* opt : opts_all(self)) {
        if (opt->is_public || print_private) {
            listed.push_back(opt);
        }
    }
    std::sort(listed.begin(), listed.end(), [](const OptionRec* a, const OptionRec* b) {
        return strcasecmp(a->name, b->name) < 0;
    });
    for (const OptionRec* opt : listed) {
        std::fprintf(file, "%-*s", self->longest_name + 2, opt->name);
        if (opt->value != nullptr) {
            std::fprintf(file, " \"%s\"\n", opt->value);
        } else {
            std::fprintf(file, " NULL\n");
        }
    }
}

void OptsHandler_copy(OptsHandler_ptr src, OptsHandler_ptr dst) {
    for (const OptionRec* opt : opts_all(src)) {
        OptionRec* target = opts_lookup(dst, opt->name);
        if (target == nullptr) {
            target = opts_register(dst, opt->name, opt->default_value, opt->check, opt->get,
                                   opt->is_public, opt->type, nullptr);
            target->user_defined = opt->user_defined;
            OptsValueRec** tail = &target->values;
            for (const OptsValueRec* rec = opt->values; rec != nullptr; rec = rec->next) {
                OptsValueRec* copy = ovl_rec_alloc();
                copy->name = util_strsav(rec->name);
                copy->value = rec->value;
                copy->next = nullptr;
                *tail = copy;
                tail = &copy->next;
            }
        }
        if (opt->value != nullptr && target->value != nullptr &&
            std::strcmp(opt->value, target->value) != 0) {
            OptsHandler_set_option_value(dst, opt->name, opt->value);
        }
    }
}

static void opts_test_lines(FILE* file, const char* name, const char* const* formats) {
    for (const char* const* format = formats; *format != nullptr; ++format) {
        std::fprintf(file, *format, name);
    }
}

static void opts_generate_set_test(FILE* file, const OptionRec* opt) {
    static const char* const word_format[] = {" {%s 2, PASS[]}\n|",
                                              " {%s 8, PASS[]}\n|",
                                              " {%s 10, PASS[]}\n|",
                                              " {%s 16, PASS[]}\n|",
                                              " {%s 1, FAIL[]}\n|",
                                              " {%s 7, FAIL[]}\n|",
                                              nullptr};
    static const char* const sat_solver[] = {" {%s zchaff, PASS[]}\n|", " {%s minisat, PASS[]}\n|",
                                             " {%s iamnotasatsolver, FAIL[]}\n|", nullptr};
    static const char* const pp_list[] = {" {%s m4, PASS[]}\n|", " {%s \"m4 cpp\", PASS[]}\n|",
                                          " {%s \"cpp\", PASS[]}\n|", nullptr};
    static const char* const bmc_loopback[] = {" {%s \"*\", PASS[]}\n|", nullptr};
    static const char* const bmc_inc_invar_alg[] = {" {%s zigzag, PASS[]}\n|",
                                                    " {%s dual, PASS[]}\n|",
                                                    " {%s falsification, PASS[]}\n|", nullptr};
    static const char* const bmc_invar_alg[] = {" {%s classic, PASS[]}\n|",
                                                " {%s een-sorensson, PASS[]}\n|", nullptr};
    static const char* const boolean[] = {" {%s, PASS[]}\n|", " {%s 1, PASS[]}\n|",
                                          " {%s 0, PASS[]}\n|", " {%s 2, FAIL[]}\n|", nullptr};
    static const char* const integer[] = {" {%s 1, PASS[]}\n|", " {%s 2, PASS[]}\n|",
                                          " {%s 3, PASS[]}\n|", " {%s NaN, FAIL[]}\n|", nullptr};
    static const char* const generic[] = {" {%s \"\", PASS[]}\n|",
                                          " {%s \"custom_string\", PASS[]}\n|", nullptr};

    const char* name = opt->name;
    if (std::strcmp(name, "output_word_format") == 0) {
        opts_test_lines(file, name, word_format);
    } else if (std::strcmp(name, "sat_solver") == 0) {
        opts_test_lines(file, name, sat_solver);
    } else if (std::strcmp(name, "pp_list") == 0) {
        opts_test_lines(file, name, pp_list);
    } else if (std::strcmp(name, "bmc_loopback") == 0) {
        opts_test_lines(file, name, bmc_loopback);
    } else if (std::strcmp(name, "bmc_inc_invar_alg") == 0) {
        opts_test_lines(file, name, bmc_inc_invar_alg);
    } else if (std::strcmp(name, "bmc_invar_alg") == 0) {
        opts_test_lines(file, name, bmc_invar_alg);
    } else {
        switch (opt->type) {
        case BOOL_OPTION:
            opts_test_lines(file, name, boolean);
            break;
        case ENUM_OPTION:
            for (const OptsValueRec* rec = opt->values; rec != nullptr; rec = rec->next) {
                std::fprintf(file, " {%s %s, PASS[]}\n|", name, rec->name);
            }
            std::fprintf(file, " {%s __i_am_not_valid__, FAIL[]}\n|", name);
            break;
        case INTEGER_OPTION:
            opts_test_lines(file, name, integer);
            break;
        case GENERIC_OPTION:
            opts_test_lines(file, name, generic);
            break;
        case USER_OPTION:
            break;
        }
    }
}

void OptsHandler_generate_test(OptsHandler_ptr self, FILE* file, bool is_unset) {
    const char* command = is_unset ? "unset" : "set";
    std::fprintf(file, "COMMAND %s\n", command);
    std::fprintf(file, "MODELS nomodelneeded\n");
    std::fprintf(file, "OPTS {\"-h\", FAIL[usage: %s]}\n", command);
    std::fprintf(file, "OPTS ");
    for (const OptionRec* opt : opts_all(self)) {
        if (!opt->is_public) {
            continue;
        }
        if (is_unset) {
            std::fprintf(file, " {%s, PASS[]}\n|", opt->name);
        } else {
            opts_generate_set_test(file, opt);
        }
    }
}
