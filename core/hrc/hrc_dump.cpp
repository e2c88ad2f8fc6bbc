// The dump driver: walks the hierarchy and describes it to a dumper as a fixed sequence of
// snippets over one shared record.

#include "core/cinit/brannoc_env.h"
#include "core/hrc/HrcNode.h"
#include "core/hrc/dumpers/HrcDumperDebug.h"
#include "core/hrc/dumpers/HrcDumperSmv.h"
#include "core/hrc/dumpers/HrcDumperXml.h"
#include "core/hrc/hrc_pkg.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_set>

namespace {

using DumpedModules = std::unordered_set<node_ptr>;

// Codes for the record's spec_type. dump_properties stores one before it walks a property list, so
// a dumper can tell which of the five lists an HDS_SPEC snippet came from.
enum PropertyType {
    PROP_CTL = 102,
    PROP_LTL = 103,
    PROP_PSL = 104,
    PROP_INVAR = 105,
    PROP_COMPUTE = 106,
};

// Sets the stage and sends the record. Nothing else in the record is touched here, so a snippet
// carries whatever earlier steps left there, and callers must fill the fields it needs before the
// call.
void emit(HrcDumper_ptr dumper, HrcDumperInfo* info, HrcDumperSnippet snippet, int stage) {
    info->stage = stage;
    HrcDumper_dump_snippet(dumper, snippet, info);
}

bool is_empty(Oiter iter) {
    return Oiter_is_end(iter);
}

// A list in list order: every element whole, with last_in_list set on the last one; fill puts
// the element's nodes into the record.
void emit_elements(HrcDumper_ptr dumper, HrcDumperInfo* info, HrcDumperSnippet snippet,
                   Oiter iter, const std::function<void(node_ptr)>& fill) {
    // An empty list sends nothing and leaves last_in_list as it was. In a list of three the flag
    // goes out as false, false, true.
    for (; !Oiter_is_end(iter); iter = Oiter_next(iter)) {
        fill((node_ptr)Oiter_element(iter));
        info->last_in_list = Oiter_is_end(Oiter_next(iter));
        emit(dumper, info, snippet, HRC_STAGE_BEGIN_END);
    }
}

void emit_cells(HrcDumper_ptr dumper, HrcDumperInfo* info, HrcDumperSnippet snippet, Oiter iter) {
    emit_elements(dumper, info, snippet, iter, [info](node_ptr cell) {
        info->first_node = car(cell);
        info->second_node = cdr(cell);
    });
}

// Sends one section of symbols of a single kind. The begin and end snippets go out for an empty
// list too; list_is_empty tells the dumper about it, and still holds at the end because the
// element loop does not change it.
void dump_symbol_list(HrcDumper_ptr dumper, HrcDumperInfo* info, int kind, Oiter iter) {
    info->symbol_kind = kind;
    info->list_is_empty = is_empty(iter);
    emit(dumper, info, HDS_LIST_SYMBOLS, HRC_STAGE_BEGIN);
    HrcDumper_inc_indent(dumper);
    // Constants are stored as bare nodes, while the other kinds are cells with the name on the
    // left. A constant therefore goes whole into first_node, and second_node keeps its earlier
    // value.
    if (kind == HRC_SYMBOL_CONSTANT) {
        emit_elements(dumper, info, HDS_SYMBOL, iter,
                      [info](node_ptr constant) { info->first_node = constant; });
    } else {
        emit_cells(dumper, info, HDS_SYMBOL, iter);
    }
    HrcDumper_dec_indent(dumper);
    emit(dumper, info, HDS_LIST_SYMBOLS, HRC_STAGE_END);
}

void dump_properties(HrcDumper_ptr dumper, HrcDumperInfo* info, int spec_type, Oiter iter) {
    info->spec_type = spec_type;
    emit_elements(dumper, info, HDS_SPEC, iter, [info](node_ptr property) {
        // The halves go in the opposite order from emit_cells: the right half of the cell becomes
        // first_node and the left half second_node.
        info->first_node = cdr(property);
        info->second_node = car(property);
    });
}

// Dumps the module of one instance, then descends into its children. With children a of module M,
// b of N and c of M, and no deeper instances, the order is the node's own module, M, N; c is
// skipped because its module name is already in dumped.
void hrc_dump_module_instance(HrcNode_ptr node, HrcDumper_ptr dumper, HrcDumperInfo* info,
                              DumpedModules& dumped) {
    // Names are compared by node address. The entry is made before the children are visited, so an
    // instance further down with the same module name is not dumped again.
    dumped.insert(HrcNode_get_name(node));
    // Oldest child first; freed also when an error report unwinds the dump.
    std::unique_ptr<std::remove_pointer_t<Slist_ptr>, void (*)(Slist_ptr)> owned(
        Slist_copy_reversed(HrcNode_get_child_hrc_nodes(node)), Slist_destroy);
    Slist_ptr children = owned.get();

    info->hrc_node = node;
    info->first_node = HrcNode_get_crude_name(node);
    info->lineno = HrcNode_get_lineno(node);
    emit(dumper, info, HDS_MOD, HRC_STAGE_BEGIN);
    HrcDumper_inc_indent(dumper);
    emit(dumper, info, HDS_MOD_NAME, HRC_STAGE_BEGIN_END);

    Oiter formals = HrcNode_get_formal_parameters_iter(node);
    info->list_is_empty = is_empty(formals);
    emit(dumper, info, HDS_LIST_MOD_FORMAL_PARAMS, HRC_STAGE_BEGIN);
    emit_cells(dumper, info, HDS_MOD_FORMAL_PARAM, formals);
    emit(dumper, info, HDS_LIST_MOD_FORMAL_PARAMS, HRC_STAGE_END);

    // Without this, the instances of a second module would carry HRC_SYMBOL_CONSTANT, left by the
    // last symbol section of the module before.
    info->symbol_kind = HRC_SYMBOL_STATE_VAR;
    info->list_is_empty = Slist_is_empty(children);
    emit(dumper, info, HDS_LIST_MOD_INSTANCES, HRC_STAGE_BEGIN);
    HrcDumper_inc_indent(dumper);
    for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
        auto child = HRC_NODE(Siter_element(it));
        info->last_in_list = Siter_is_last(it);
        info->first_node = HrcNode_get_instance_name(child);
        info->second_node = HrcNode_get_name(child);
        emit(dumper, info, HDS_MOD_INSTANCE, HRC_STAGE_BEGIN);
        emit(dumper, info, HDS_MOD_INSTANCE_VARNAME, HRC_STAGE_BEGIN_END);
        info->first_node = HrcNode_get_name(child);
        emit(dumper, info, HDS_MOD_INSTANCE_MODNAME, HRC_STAGE_BEGIN_END);
        Oiter actuals = HrcNode_get_actual_parameters_iter(child);
        info->list_is_empty = is_empty(actuals);
        emit(dumper, info, HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS, HRC_STAGE_BEGIN);
        emit_elements(dumper, info, HDS_MOD_INSTANCE_ACTUAL_PARAM, actuals,
                      [info](node_ptr cell) { info->first_node = car(cell); });
        emit(dumper, info, HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS, HRC_STAGE_END);
        // The loop over the actual parameters has overwritten last_in_list. For the first of two
        // instances, with one parameter, it is now true and must be false again for the end
        // snippet.
        info->last_in_list = Siter_is_last(it);
        emit(dumper, info, HDS_MOD_INSTANCE, HRC_STAGE_END);
    }
    // The parameter lists of the instances reused list_is_empty, so it is set again to make the
    // end snippet agree with the begin one.
    info->list_is_empty = Slist_is_empty(children);
    HrcDumper_dec_indent(dumper);
    emit(dumper, info, HDS_LIST_MOD_INSTANCES, HRC_STAGE_END);

    dump_symbol_list(dumper, info, HRC_SYMBOL_STATE_VAR, HrcNode_get_state_variables_iter(node));
    dump_symbol_list(dumper, info, HRC_SYMBOL_INPUT_VAR, HrcNode_get_input_variables_iter(node));
    dump_symbol_list(dumper, info, HRC_SYMBOL_FROZEN_VAR, HrcNode_get_frozen_variables_iter(node));
    dump_symbol_list(dumper, info, HRC_SYMBOL_DEFINE, HrcNode_get_defines_iter(node));
    // Array defines go out as a second section of the define kind, with its own begin, end and
    // emptiness flag.
    dump_symbol_list(dumper, info, HRC_SYMBOL_DEFINE, HrcNode_get_array_defines_iter(node));
    dump_symbol_list(dumper, info, HRC_SYMBOL_FUNCTION, HrcNode_get_frozen_functions_iter(node));
    dump_symbol_list(dumper, info, HRC_SYMBOL_CONSTANT, HrcNode_get_constants_iter(node));

    Oiter init_assigns = HrcNode_get_init_assign_exprs_iter(node);
    Oiter invar_assigns = HrcNode_get_invar_assign_exprs_iter(node);
    Oiter next_assigns = HrcNode_get_next_assign_exprs_iter(node);
    // One section covers three lists, so it is empty just when all three are: a single next
    // assignment makes the flag false. The test does not move the iterators, which are walked from
    // their start afterwards.
    info->list_is_empty = is_empty(init_assigns) && is_empty(invar_assigns) && is_empty(next_assigns);
    emit(dumper, info, HDS_LIST_ASSIGNS, HRC_STAGE_BEGIN);
    HrcDumper_inc_indent(dumper);
    emit_cells(dumper, info, HDS_ASSIGN_INIT, init_assigns);
    emit_cells(dumper, info, HDS_ASSIGN_INVAR, invar_assigns);
    emit_cells(dumper, info, HDS_ASSIGN_NEXT, next_assigns);
    HrcDumper_dec_indent(dumper);
    emit(dumper, info, HDS_LIST_ASSIGNS, HRC_STAGE_END);

    // Writes first_node alone; second_node still holds a leftover during the snippets that use
    // this filler.
    auto expression = [info](node_ptr e) { info->first_node = e; };
    Oiter inits = HrcNode_get_init_exprs_iter(node);
    Oiter invars = HrcNode_get_invar_exprs_iter(node);
    Oiter transes = HrcNode_get_trans_exprs_iter(node);
    info->list_is_empty = is_empty(inits) && is_empty(invars) && is_empty(transes);
    emit(dumper, info, HDS_LIST_CONSTRAINTS, HRC_STAGE_BEGIN);
    emit_elements(dumper, info, HDS_CONSTRAINT_INIT, inits, expression);
    emit_elements(dumper, info, HDS_CONSTRAINT_INVAR, invars, expression);
    emit_elements(dumper, info, HDS_CONSTRAINT_TRANS, transes, expression);
    emit(dumper, info, HDS_LIST_CONSTRAINTS, HRC_STAGE_END);

    Oiter justice = HrcNode_get_justice_exprs_iter(node);
    Oiter compassion = HrcNode_get_compassion_exprs_iter(node);
    info->list_is_empty = is_empty(justice) && is_empty(compassion);
    emit(dumper, info, HDS_LIST_FAIRNESS, HRC_STAGE_BEGIN);
    emit_elements(dumper, info, HDS_JUSTICE, justice, expression);
    emit_cells(dumper, info, HDS_COMPASSION, compassion);
    emit(dumper, info, HDS_LIST_FAIRNESS, HRC_STAGE_END);

    Oiter ctl = HrcNode_get_ctl_properties_iter(node);
    Oiter ltl = HrcNode_get_ltl_properties_iter(node);
    Oiter psl = HrcNode_get_psl_properties_iter(node);
    Oiter invar = HrcNode_get_invar_properties_iter(node);
    Oiter compute = HrcNode_get_compute_properties_iter(node);
    info->list_is_empty = is_empty(ctl) && is_empty(ltl) && is_empty(psl) && is_empty(invar) &&
                          is_empty(compute);
    emit(dumper, info, HDS_LIST_SPECS, HRC_STAGE_BEGIN);
    dump_properties(dumper, info, PROP_CTL, ctl);
    dump_properties(dumper, info, PROP_LTL, ltl);
    dump_properties(dumper, info, PROP_PSL, psl);
    dump_properties(dumper, info, PROP_INVAR, invar);
    dump_properties(dumper, info, PROP_COMPUTE, compute);
    emit(dumper, info, HDS_LIST_SPECS, HRC_STAGE_END);

    // By now first_node may hold a part of the last element sent. The module's own values are put
    // back so that the end snippet matches the begin one.
    info->first_node = HrcNode_get_crude_name(node);
    info->lineno = HrcNode_get_lineno(node);
    info->hrc_node = node;
    HrcDumper_dec_indent(dumper);
    emit(dumper, info, HDS_MOD, HRC_STAGE_END);

    // Children are visited after the module's end snippet, so modules follow one another in the
    // output and are not nested.
    for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
        auto child = HRC_NODE(Siter_element(it));
        // Tested at the moment of the visit, not in advance: the subtree of an earlier sibling may
        // have dumped this module already.
        if (dumped.count(HrcNode_get_name(child)) == 0) {
            hrc_dump_module_instance(child, dumper, info, dumped);
        }
    }
}

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

// Closes a file the caller handed over, unless the stream manager owns it.
void close_unless_managed(BrannocEnv_ptr env, FILE* file) {
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    if (file != nullptr && file != StreamMgr_get_output_stream(streams) &&
        file != StreamMgr_get_error_stream(streams)) {
        std::fclose(file);
    }
}

} // namespace

// Searches the names given by Hrc_dump_format_enum_to_str. For "smv", code 1 gives "debug", no
// match, then code 2 matches. The codes from debug to xml must stay contiguous and each must have
// a name, since a null name would reach strcmp.
HrcDumpFormat Hrc_dump_format_str_to_enum(const char* text) {
    if (text == nullptr) {
        return HRC_DUMP_FORMAT_INVALID;
    }
    for (int format = HRC_DUMP_FORMAT_DEBUG; format <= HRC_DUMP_FORMAT_XML; ++format) {
        if (std::strcmp(text, Hrc_dump_format_enum_to_str((HrcDumpFormat)format)) == 0) {
            return (HrcDumpFormat)format;
        }
    }
    return HRC_DUMP_FORMAT_INVALID;
}

const char* Hrc_dump_format_enum_to_str(HrcDumpFormat format) {
    switch (format) {
    case HRC_DUMP_FORMAT_DEBUG:
        return "debug";
    case HRC_DUMP_FORMAT_SMV:
        return "smv";
    case HRC_DUMP_FORMAT_XML:
        return "xml";
    default:
        return nullptr;
    }
}

// Written by hand rather than built from the enum, so a new format has to be added here as well.
const char* Hrc_dump_format_get_available(void) {
    return "debug, smv, xml";
}

// Keeps a fixed frame: the top, module list, compiler info and syntax error snippets are sent even
// for a null root or an empty error list, with list_is_empty telling which is the case.
void Hrc_DumpModel(HrcNode_ptr hrcNode, HrcDumper_ptr dumper) {
    DumpedModules dumped;
    HrcDumperInfo info{};

    info.hrc_node = hrcNode;
    emit(dumper, &info, HDS_HRC_TOP, HRC_STAGE_BEGIN);
    info.list_is_empty = hrcNode == nullptr;
    emit(dumper, &info, HDS_LIST_MODS, HRC_STAGE_BEGIN);
    if (hrcNode != nullptr) {
        hrc_dump_module_instance(hrcNode, dumper, &info, dumped);
    }
    // The recursion leaves hrc_node at the module dumped last and list_is_empty from its property
    // section, so both are set again for the end snippet.
    info.hrc_node = hrcNode;
    info.list_is_empty = hrcNode == nullptr;
    emit(dumper, &info, HDS_LIST_MODS, HRC_STAGE_END);

    // Without a root the errors are those of the dumper's environment.
    BrannocEnv_ptr env = EnvObject_get_environment(
        hrcNode != nullptr ? ENV_OBJECT(hrcNode) : ENV_OBJECT(dumper));
    node_ptr errors = Parser_get_syntax_errors_list(env);
    info.hrc_node = hrcNode;
    info.list_is_empty = errors == nullptr;
    emit(dumper, &info, HDS_COMPILER_INFO, HRC_STAGE_BEGIN);
    HrcDumper_inc_indent(dumper);
    info.list_is_empty = errors == nullptr;
    emit(dumper, &info, HDS_LIST_SYNTAX_ERRORS, HRC_STAGE_BEGIN);
    HrcDumper_inc_indent(dumper);
    for (node_ptr cell = errors; cell != nullptr; cell = cdr(cell)) {
        Parser_get_syntax_error(car(cell), &info.error_filename, &info.error_lineno,
                                &info.error_token, &info.error_message);
        emit(dumper, &info, HDS_ERROR, HRC_STAGE_BEGIN_END);
    }
    HrcDumper_dec_indent(dumper);
    emit(dumper, &info, HDS_LIST_SYNTAX_ERRORS, HRC_STAGE_END);
    HrcDumper_dec_indent(dumper);
    emit(dumper, &info, HDS_COMPILER_INFO, HRC_STAGE_END);
    emit(dumper, &info, HDS_HRC_TOP, HRC_STAGE_END);
}

// Creates the dumper for the format, runs the dump under an error handler, then finishes and
// destroys the dumper, also after a caught error report. An error report and a failed write both
// turn the result into 1.
int Hrc_dump_model(BrannocEnv_ptr env, HrcDumpFormat format, FILE* ofile, bool use_mod_suffix,
                   bool use_indentation) {
    ErrorMgr_ptr errors = error_manager(env);
    HrcDumper_ptr dumper = nullptr;
    switch (format) {
    case HRC_DUMP_FORMAT_SMV:
        dumper = HRC_DUMPER(HrcDumperSmv_create(env, ofile));
        break;
    case HRC_DUMP_FORMAT_XML:
        dumper = HRC_DUMPER(HrcDumperXml_create(env, ofile));
        break;
    case HRC_DUMP_FORMAT_DEBUG:
        dumper = HRC_DUMPER(HrcDumperDebug_create(env, ofile));
        break;
    default:
        ErrorMgr_error_msg(errors, "Unknown hierarchy dump format %d (available: %s)\n",
                           (int)format, Hrc_dump_format_get_available());
        close_unless_managed(env, ofile);
        return 1;
    }
    HrcDumper_enable_mod_suffix(dumper, use_mod_suffix);
    HrcDumper_enable_indentation(dumper, use_indentation);

    int result = 0;
    // Opened before the try and cancelled as its last step, so an error raised while logging is
    // still caught.
    ErrorMgr_new_long_jmp(errors);
    try {
        Hrc_DumpModel((HrcNode_ptr)BrannocEnv_get_value(env, ENV_HRC_HIERARCHY), dumper);
        auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        if (opt_verbose_level_gt(opts, 0)) {
            Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "  done.\n");
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        result = 1;
    }
    // Cleared so that the message below names a cause set while finishing the output, not one left
    // by an earlier call. With errno still 0 the text ends after "failed".
    errno = 0;
    if (!HrcDumper_finish_output(dumper)) {
        ErrorMgr_error_msg(errors, "Writing the hierarchy dump failed%s%s\n",
                           errno != 0 ? ": " : "", errno != 0 ? std::strerror(errno) : "");
        result = 1;
    }
    HrcDumper_destroy(dumper);
    return result;
}
