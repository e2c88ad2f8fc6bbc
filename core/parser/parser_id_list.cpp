/*
 * Reads a list of identifiers from a stream or a text and collects them as nodes in a list owned
 * by a ParserIdList object. Both readers go through run_read, which installs an error handler,
 * makes the object the global parser, starts the scanner and runs the grammar. The global pointer
 * is needed because the error function receives only a message, and it is valid only during a
 * read. Successive reads add to the same list until the object is reset.
 */
#include "core/parser/parser_id_list.h"

#include "core/parser/parse_stacks.h"
#include "core/parser/parser_id_list_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

typedef struct ParserIdList_TAG {
    EnvObject __parent__;

    // Owned by this object and newest first, since identifiers are prepended.
    NodeList_ptr id_list;
} ParserIdList;

namespace {

ParserIdList_ptr global_parser = nullptr;

BrannocEnv_ptr environment(ParserIdList_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

NodeMgr_ptr node_manager(ParserIdList_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
}

ErrorMgr_ptr error_manager(ParserIdList_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
}

// Scanner buffer, parser being filled and grown stacks of one read, undone on every way out.
class IdListRead {
public:
    explicit IdListRead(ParserIdList_ptr parser) { parser_idlist_set_global_parser(parser); }
    // The global parser is reset last, and only here, so it stays set for as long as the grammar
    // can report an error.
    ~IdListRead() {
        parser_idlist_end_scan();
        parser_release_stacks();
        parser_idlist_reset_global_parser();
    }
    IdListRead(const IdListRead&) = delete;
    IdListRead& operator=(const IdListRead&) = delete;
};

// Runs one read under its own handler: an error of the text ends with status 1 (at the next
// enclosing handler when there is one).
template <typename Start> void run_read(ParserIdList_ptr self, Start start) {
    ErrorMgr_ptr errors = error_manager(self);
    ErrorMgr_new_long_jmp(errors);
    try {
        // This object lives inside the try block, so scanner, stacks and global parser are already
        // cleaned up when the catch block ends the read with status 1.
        IdListRead read(self);
        start();
        parser_idlist_parse();
    } catch (const BrannocError&) {
        ErrorMgr_brannoc_exit(errors, 1);
    }
    ErrorMgr_cancel_long_jmp(errors);
}

} // namespace

static void parser_id_list_finalize(Object_ptr object, void* arg);

// Also used by ParserIdList_reset on memory that is already allocated, so it must set every field.
static void parser_id_list_init(ParserIdList_ptr self, BrannocEnv_ptr env) {
    env_object_init(ENV_OBJECT(self), env);
    self->id_list = NodeList_create();
    OBJECT(self)->finalize = parser_id_list_finalize;
}

static void parser_id_list_deinit(ParserIdList_ptr self) {
    NodeList_destroy(self->id_list);
    env_object_deinit(ENV_OBJECT(self));
}

// Frees the memory itself, which the deinit step leaves alone so that a reset can use the object
// again.
static void parser_id_list_finalize(Object_ptr object, void* arg) {
    (void)arg;
    parser_id_list_deinit((ParserIdList_ptr)object);
    MMfree(object);
}

ParserIdList_ptr ParserIdList_create(BrannocEnv_ptr env) {
    auto self = (ParserIdList_ptr)MMalloc(sizeof(ParserIdList));
    parser_id_list_init(self, env);
    return self;
}

void ParserIdList_destroy(ParserIdList_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// A null file means the environment's current input stream. The scanner is started inside
// run_read, so an error while starting it is handled like one in the text.
void ParserIdList_parse_from_file(ParserIdList_ptr self, FILE* file) {
    if (file == nullptr) {
        auto streams = (StreamMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STREAM_MANAGER);
        file = StreamMgr_get_input_stream(streams);
    }
    run_read(self, [file] { parser_idlist_scan_stream(file); });
}

void ParserIdList_parse_from_string(ParserIdList_ptr self, const char* text) {
    run_read(self, [text] { parser_idlist_scan_text(text); });
}

// This is the object's own list and not a copy; it is gone after a reset or destroy.
NodeList_ptr ParserIdList_get_id_list(ParserIdList_ptr self) {
    return self->id_list;
}

// The environment is fetched before the deinit step, because it is read from the object being torn
// down.
void ParserIdList_reset(ParserIdList_ptr self) {
    BrannocEnv_ptr env = environment(self);
    parser_id_list_deinit(self);
    parser_id_list_init(self, env);
}

void parser_id_list_register_entry_points(void) {
    ParserEntryPoints& entries = EntryPoints_parser();
    entries.ParserIdList_create = ParserIdList_create;
    entries.ParserIdList_parse_from_file = ParserIdList_parse_from_file;
    entries.ParserIdList_get_id_list = ParserIdList_get_id_list;
    entries.ParserIdList_destroy = ParserIdList_destroy;
}

void parser_idlist_set_global_parser(ParserIdList_ptr parser) {
    global_parser = parser;
}

ParserIdList_ptr parser_idlist_get_global_parser(void) {
    return global_parser;
}

void parser_idlist_reset_global_parser(void) {
    global_parser = nullptr;
}

// A repeated identifier gives a warning and keeps its first entry: reading a, b, a leaves the list
// b, a.
void parser_id_list_add_id(ParserIdList_ptr self, node_ptr id) {
    if (NodeList_belongs_to(self->id_list, id)) {
        ErrorMgr_warning_id_appears_twice_in_idlist_file(error_manager(self), id);
        return;
    }
    NodeList_prepend(self->id_list, id);
}

node_ptr parser_id_list_mk_atom(ParserIdList_ptr self, const char* name) {
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STRING_MGR);
    return NodeMgr_find_node(node_manager(self), ATOM,
                             (node_ptr)UStringMgr_find_string(strings, name), nullptr);
}

// The value is packed into the node's left field itself, so no separate number object is
// allocated.
node_ptr parser_id_list_mk_num(ParserIdList_ptr self, int value) {
    return NodeMgr_find_node(node_manager(self), NUMBER, NODE_FROM_INT(value), nullptr);
}

node_ptr parser_id_list_mk_dot(ParserIdList_ptr self, node_ptr prefix, node_ptr component) {
    return NodeMgr_find_node(node_manager(self), DOT, prefix, component);
}

node_ptr parser_id_list_mk_array(ParserIdList_ptr self, node_ptr array, node_ptr index) {
    return NodeMgr_find_node(node_manager(self), ARRAY, array, index);
}

// The bit number sits directly in the right field, whereas the index of an ARRAY node is a node of
// its own. Code that walks these nodes must not follow a BIT's right field as a pointer.
node_ptr parser_id_list_mk_bit(ParserIdList_ptr self, node_ptr variable, int bit) {
    return NodeMgr_find_node(node_manager(self), BIT, variable, NODE_FROM_INT(bit));
}

void parser_idlist_error(const char* message) {
    ParserIdList_ptr self = global_parser;
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(environment(self), ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "\nIn id list file ");
    if (parser_idlist_lineno != 0) {
        StreamMgr_print_error(streams, "line %d: ", parser_idlist_lineno);
    }
    StreamMgr_print_error(streams, "at token \"%s\": %s\n",
                          parser_idlist_text != nullptr ? parser_idlist_text : "", message);
    ErrorMgr_brannoc_exit(error_manager(self), 1);
}
