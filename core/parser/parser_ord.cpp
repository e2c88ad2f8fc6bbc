/*
 * Turns a text of variable names into a list of shared nodes owned by a reader object. A read
 * points global_parser at the reader, installs a scanner buffer and runs the grammar, whose
 * actions build nodes with the mk functions and hand finished names to parser_ord_add_var. The
 * global is needed because the parse function takes no argument, so a second read must not start
 * before the first one ends. Successive reads add to the same list until ParserOrd_reset replaces
 * it. parser_ord_error finds the environment through the same global and therefore needs a read in
 * progress.
 */
#include "core/parser/parser_ord.h"

#include "core/parser/parse_stacks.h"
#include "core/parser/parser_ord_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

typedef struct ParserOrd_TAG {
    EnvObject __parent__;

    NodeList_ptr vars_list;
} ParserOrd;

namespace {

ParserOrd_ptr global_parser = nullptr;

BrannocEnv_ptr environment(ParserOrd_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

NodeMgr_ptr node_manager(ParserOrd_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
}

// Scanner buffer, parser being filled and grown stacks of one read, undone on every way out.
class OrderRead {
public:
    // Set before the scan starts, since the grammar's actions and parser_ord_error reach the
    // reader through the global.
    explicit OrderRead(ParserOrd_ptr parser) { parser_ord_set_global_parser(parser); }
    ~OrderRead() {
        parser_ord_end_scan();
        parser_release_stacks();
        parser_ord_reset_global_parser();
    }
    OrderRead(const OrderRead&) = delete;
    OrderRead& operator=(const OrderRead&) = delete;
};

} // namespace

static void parser_ord_finalize(Object_ptr object, void* arg);

static void parser_ord_init(ParserOrd_ptr self, BrannocEnv_ptr env) {
    env_object_init(ENV_OBJECT(self), env);
    self->vars_list = NodeList_create();
    // ParserOrd_destroy goes through Object_destroy, which gets to this struct's clean-up by this
    // pointer; the list is freed there.
    OBJECT(self)->finalize = parser_ord_finalize;
}

static void parser_ord_deinit(ParserOrd_ptr self) {
    // The list goes before the base part, the reverse of the order in which parser_ord_init set
    // them up.
    NodeList_destroy(self->vars_list);
    env_object_deinit(ENV_OBJECT(self));
}

static void parser_ord_finalize(Object_ptr object, void* arg) {
    (void)arg;
    parser_ord_deinit((ParserOrd_ptr)object);
    MMfree(object);
}

ParserOrd_ptr ParserOrd_create(BrannocEnv_ptr env) {
    auto self = (ParserOrd_ptr)MMalloc(sizeof(ParserOrd));
    parser_ord_init(self, env);
    return self;
}

void ParserOrd_destroy(ParserOrd_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void ParserOrd_parse_from_file(ParserOrd_ptr self, FILE* file) {
    if (file == nullptr) {
        auto streams = (StreamMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STREAM_MANAGER);
        file = StreamMgr_get_input_stream(streams);
    }
    // Lives to the end of the function, so the buffer and stacks are released after the parse has
    // returned and not while it still uses them.
    OrderRead read(self);
    parser_ord_scan_stream(file);
    parser_ord_parse();
}

void ParserOrd_parse_from_string(ParserOrd_ptr self, const char* text) {
    OrderRead read(self);
    parser_ord_scan_text(text);
    parser_ord_parse();
}

NodeList_ptr ParserOrd_get_vars_list(const ParserOrd_ptr self) {
    return self->vars_list;
}

void ParserOrd_reset(ParserOrd_ptr self) {
    NodeList_destroy(self->vars_list);
    self->vars_list = NodeList_create();
}

void parser_ord_set_global_parser(ParserOrd_ptr parser) {
    global_parser = parser;
}

ParserOrd_ptr parser_ord_get_global_parser(void) {
    return global_parser;
}

void parser_ord_reset_global_parser(void) {
    global_parser = nullptr;
}

void parser_ord_add_var(ParserOrd_ptr self, node_ptr name) {
    // Because names are prepended, they have to arrive from last to first for the list to follow
    // the text. The text a b a then adds a, puts b in front of it, and meets the first a as a
    // duplicate: the list is b a and the warning is for the earlier place.
    if (NodeList_belongs_to(self->vars_list, name)) {
        auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
        ErrorMgr_warning_var_appear_twice_in_order_file(errors, name);
        return;
    }
    NodeList_prepend(self->vars_list, name);
}

node_ptr parser_ord_mk_atom(ParserOrd_ptr self, const char* name) {
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STRING_MGR);
    return NodeMgr_find_node(node_manager(self), ATOM,
                             (node_ptr)UStringMgr_find_string(strings, name), nullptr);
}

node_ptr parser_ord_mk_num(ParserOrd_ptr self, int value) {
    return NodeMgr_find_node(node_manager(self), NUMBER, NODE_FROM_INT(value), nullptr);
}

node_ptr parser_ord_mk_dot(ParserOrd_ptr self, node_ptr context, node_ptr name) {
    return NodeMgr_find_node(node_manager(self), DOT, context, name);
}

node_ptr parser_ord_mk_array(ParserOrd_ptr self, node_ptr array, node_ptr index) {
    return NodeMgr_find_node(node_manager(self), ARRAY, array, index);
}

node_ptr parser_ord_mk_bit(ParserOrd_ptr self, node_ptr variable, int bit) {
    return NodeMgr_find_node(node_manager(self), BIT, variable, NODE_FROM_INT(bit));
}

void parser_ord_error(const char* message) {
    BrannocEnv_ptr env = environment(global_parser);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "\n");
    const char* order_file = get_input_order_file(opts);
    if (order_file != nullptr) {
        StreamMgr_print_error(streams, "file %s: ", order_file);
    } else {
        StreamMgr_print_error(streams, "file stdin: ");
    }
    if (parser_ord_lineno != 0) {
        StreamMgr_print_error(streams, "line %d: ", parser_ord_lineno);
    }
    StreamMgr_print_error(streams, "at token \"%s\": %s\n",
                          parser_ord_text != nullptr ? parser_ord_text : "", message);
    // Outside batch mode control returns to the caller in the middle of the parse, so code after a
    // call of this function must be ready to run.
    if (opt_batch(opts)) {
        auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        StreamMgr_print_error(streams, "\n");
        ErrorMgr_print_io_atom_stack(errors);
        ErrorMgr_brannoc_exit(errors, 1);
    }
}
