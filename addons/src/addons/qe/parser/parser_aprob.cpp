/*
 * Runs one parse of an abstraction-problem text and supplies the helpers the grammar calls
 * meanwhile. Both entry points build an AprobRead, start the scanner on a stream or a text, and
 * run the parser in an error trap. The environment and the result slot travel through process-wide
 * variables, because the parser functions take no arguments, so parses cannot overlap or nest. The
 * finished problem is a nested CONS record that the aprob_get functions take apart.
 */
#include "addons/src/addons/qe/parser/parser_aprob.h"

#include "addons/src/addons/qe/parser/parser_aprob_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/parser/parse_stacks.h"
#include "core/utils/error_mgr.h"
#include "core/utils/parser_line.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

// Set at the start of each parse and not cleared afterwards. The node builder and the error
// reporters below take their managers from it.
BrannocEnv_ptr __aprob_parser_env__ = nullptr;

namespace {

// Borrowed pointer to the caller's variable, null outside a parse.
node_ptr* result_slot = nullptr;

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

StreamMgr_ptr stream_manager(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

// The scanner buffer, grown parser stacks and result slot of one parse, undone on every way out.
class AprobRead {
public:
    AprobRead(BrannocEnv_ptr env, node_ptr* problem) {
        __aprob_parser_env__ = env;
        parser_aprob_set_global_parser(problem);
    }
    // Runs on a normal return and also when an exception leaves trapped_parse, so the next parse
    // starts without this one's buffer, stacks or slot.
    ~AprobRead() {
        parser_aprob_end_scan();
        parser_release_stacks();
        parser_aprob_reset_global_parser();
    }
    AprobRead(const AprobRead&) = delete;
    AprobRead& operator=(const AprobRead&) = delete;
};

// Runs the parser inside an error trap: an error report that leaves the parse is reported again
// as "Parser error".
int trapped_parse(BrannocEnv_ptr env) {
    ErrorMgr_ptr errors = error_manager(env);
    // Stays 1 if the parse throws before giving a status of its own.
    int status = 1;
    ErrorMgr_new_long_jmp(errors);
    try {
        status = parser_aprob_parse();
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        ErrorMgr_rpterr(errors, "Parser error");
    } catch (...) {
        // Running out of memory passes on, with the trap closed.
        ErrorMgr_cancel_long_jmp(errors);
        throw;
    }
    // Callers see only 0 or 1: a parser status of 2, for instance, becomes 1.
    return status != 0 ? 1 : 0;
}

} // namespace

int ParserAprob_parse_from_file(BrannocEnv_ptr env, node_ptr* problem, FILE* file) {
    if (file == nullptr) {
        file = StreamMgr_get_input_stream(stream_manager(env));
    }
    AprobRead read(env, problem);
    parser_aprob_scan_stream(file);
    return trapped_parse(env);
}

int ParserAProb_parse_from_string(BrannocEnv_ptr env, node_ptr* problem, const char* text) {
    AprobRead read(env, problem);
    parser_aprob_scan_text(text);
    return trapped_parse(env);
}

node_ptr aprob_make_abstraction_problem(NodeMgr_ptr nodes, node_ptr vars, node_ptr preds,
                                        node_ptr mirrors, node_ptr formula) {
    // The formula is the tail of the last CONS, not an element with a cell of its own. That is why
    // aprob_get_problem ends in cdr while the other getters end in car.
    return NodeMgr_cons(nodes, vars,
                        NodeMgr_cons(nodes, preds, NodeMgr_cons(nodes, mirrors, formula)));
}

node_ptr aprob_get_vars(node_ptr problem) {
    return car(problem);
}

node_ptr aprob_get_preds(node_ptr problem) {
    return car(cdr(problem));
}

node_ptr aprob_get_mirrors(node_ptr problem) {
    return car(cdr(cdr(problem)));
}

node_ptr aprob_get_problem(node_ptr problem) {
    return cdr(cdr(cdr(problem)));
}

void parser_aprob_set_global_parser(node_ptr* slot) {
    result_slot = slot;
}

void parser_aprob_set_global_parser_result(node_ptr problem) {
    // With no slot set the problem is dropped instead of being written through a null pointer.
    if (result_slot != nullptr) {
        *result_slot = problem;
    }
}

node_ptr* parser_aprob_get_global_parser(void) {
    return result_slot;
}

void parser_aprob_reset_global_parser(void) {
    result_slot = nullptr;
}

node_ptr brannoc_make_pred(node_ptr formula, node_ptr name, int line) {
    BrannocEnv_ptr env = __aprob_parser_env__;
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    // An unnamed predicate is named after its own text: a formula printed as p gets the name DOT
    // (null, p). Equal printed texts therefore lead to equal names.
    if (name == nullptr) {
        auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        auto strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        char* text = sprint_node(printer, formula);
        node_ptr atom = NodeMgr_find_node(
            nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, text != nullptr ? text : ""),
            nullptr);
        // The text is released only after the atom has been looked up from it.
        MMfree(text);
        name = NodeMgr_find_node(nodes, DOT, nullptr, atom);
    }
    return NodeMgr_new_lined_node(
        nodes, PRED, NodeMgr_new_lined_node(nodes, EQDEF, name, formula, line),
        NodeMgr_new_lined_node(nodes, NUMBER, NODE_FROM_INT(0), nullptr, line), line);
}

void parser_aprob_error(const char* message) {
    BrannocEnv_ptr env = __aprob_parser_env__;
    StreamMgr_ptr streams = stream_manager(env);
    StreamMgr_print_error(streams, "\n");
    StreamMgr_print_error(streams, "file stdin: ");
    if (parser_aprob_lineno != 0) {
        StreamMgr_print_error(streams, "line %d: ", parser_aprob_lineno);
    }
    StreamMgr_print_error(streams, "at token \"%s\": %s\n",
                          parser_aprob_text != nullptr ? parser_aprob_text : "", message);
    // In batch mode a syntax error ends the program with status 1. Otherwise control returns to
    // the parser, which reports the failure through its status.
    if (opt_batch((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER))) {
        ErrorMgr_ptr errors = error_manager(env);
        StreamMgr_print_error(streams, "\n");
        ErrorMgr_print_io_atom_stack(errors);
        ErrorMgr_brannoc_exit(errors, 1);
    }
}

void yyerror_lined(const char* message, int line) {
    BrannocEnv_ptr env = __aprob_parser_env__;
    ErrorMgr_ptr errors = error_manager(env);
    {
        // The inner block confines the line setting to the call that begins the report.
        ParserLineScope prefix_line(line);
        ErrorMgr_start_parsing_err(errors);
    }
    StreamMgr_print_error(stream_manager(env), ": %s\n", message);
    if (opt_batch((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER))) {
        ErrorMgr_finish_parsing_err(errors);
    }
}
