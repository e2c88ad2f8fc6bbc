// The syntax errors of the last parse: SYNTAX_ERROR(COLON(file, line), COLON(token, message))
// records in a list kept in the environment, newest first until the list is first asked for.

#include "core/parser/parser.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"
#include "quarl/util.h"

namespace {

// Both values live in the environment under these keys, so each environment keeps its own list and
// its own order flag.
const char* const ERRORS_KEY = "parsUtilParsErr";
const char* const ERRORS_REVERSED_FLAG = "parsUtilErrRev";

// The copies belong to the record and are released in parser_free_parsed_syntax_errors. A null
// stays null, so a missing token can be told from an empty one.
char* copy_text(const char* text) {
    return text != nullptr ? util_strsav(text) : nullptr;
}

} // namespace

// The file name is looked up in the string manager and is not the record's to free; the token and
// the message are copied, so the caller may reuse its buffers.
void parser_add_syntax_error(BrannocEnv_ptr env, const char* filename, int lineno,
                             const char* token, const char* message) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    node_ptr file =
        filename != nullptr ? (node_ptr)UStringMgr_find_string(strings, filename) : nullptr;
    // The line number is stored in the pointer itself, not in a node. Read it with NODE_TO_INT and
    // never follow it.
    node_ptr location = NodeMgr_new_node(nodes, COLON, file, NODE_FROM_INT(lineno));
    node_ptr text =
        NodeMgr_new_node(nodes, COLON, (node_ptr)copy_text(token), (node_ptr)copy_text(message));
    node_ptr record = NodeMgr_new_node(nodes, SYNTAX_ERROR, location, text);
    auto list = (node_ptr)BrannocEnv_get_value(env, ERRORS_KEY);
    BrannocEnv_set_or_replace_value(env, ERRORS_KEY, NodeMgr_cons(nodes, record, list));
}

// Errors added as 1, 2, 3 are held as 3, 2, 1. The first call stores them as 1, 2, 3 and sets the
// flag, so a second call does not turn them round again. The environment keeps the list: the
// caller must not free it.
node_ptr Parser_get_syntax_errors_list(BrannocEnv_ptr env) {
    if (!BrannocEnv_has_value(env, ERRORS_KEY)) {
        return nullptr;
    }
    auto list = (node_ptr)BrannocEnv_get_value(env, ERRORS_KEY);
    if (!BrannocEnv_get_flag(env, ERRORS_REVERSED_FLAG)) {
        list = reverse(list);
        BrannocEnv_set_or_replace_value(env, ERRORS_KEY, list);
        BrannocEnv_set_flag(env, ERRORS_REVERSED_FLAG, true);
    }
    return list;
}

// Each part is read before the node that holds it is freed, the rest of the list included.
// Clearing the flag lets the next list be reversed in its turn.
void parser_free_parsed_syntax_errors(BrannocEnv_ptr env) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto list = (node_ptr)BrannocEnv_remove_value(env, ERRORS_KEY);
    while (list != nullptr) {
        node_ptr record = car(list);
        node_ptr text = cdr(record);
        NodeMgr_free_node(nodes, car(record));
        MMfree(car(text));
        MMfree(cdr(text));
        NodeMgr_free_node(nodes, text);
        NodeMgr_free_node(nodes, record);
        node_ptr rest = cdr(list);
        NodeMgr_free_node(nodes, list);
        list = rest;
    }
    BrannocEnv_set_flag(env, ERRORS_REVERSED_FLAG, false);
}

// An output whose pointer is null is skipped. The texts are borrowed from the record and end with
// it.
void Parser_get_syntax_error(node_ptr error, const char** filename, int* lineno, const char** token,
                             const char** message) {
    node_ptr location = car(error);
    node_ptr text = cdr(error);
    if (filename != nullptr) {
        auto file = (string_ptr)car(location);
        *filename = file != nullptr ? UStringMgr_get_string_text(file) : nullptr;
    }
    if (lineno != nullptr) {
        *lineno = NODE_TO_INT(cdr(location));
    }
    if (token != nullptr) {
        *token = (const char*)car(text);
    }
    if (message != nullptr) {
        *message = (const char*)cdr(text);
    }
}

void Parser_print_syntax_error(node_ptr error, FILE* file) {
    const char* filename = nullptr;
    int lineno = 0;
    const char* token = nullptr;
    const char* message = nullptr;
    Parser_get_syntax_error(error, &filename, &lineno, &token, &message);
    if (filename != nullptr) {
        std::fprintf(file, "file %s: ", filename);
    } else {
        std::fprintf(file, "file stdin: ");
    }
    std::fprintf(file, "line %d: ", lineno);
    if (token != nullptr) {
        std::fprintf(file, "at token \"%s\"", token);
    }
    std::fprintf(file, ": %s\n", message != nullptr ? message : "");
}
