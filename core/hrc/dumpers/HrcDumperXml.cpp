/*
 * Writes the hierarchy as XML. The snippet function first drops empty lists, then passes
 * dump_begin and dump_end to hrc_dumper_dump_parts: the first opens an element and writes its own
 * content, the second closes it, and child snippets sent in between become nested elements. Both
 * take their names from element_of or symbol_list_element, which keeps the tags paired. Symbols
 * are the exception, being opened and closed within dump_begin. Names, types and expressions are
 * escaped on their way out, while tags and fixed words are written as they are.
 */
#include "core/hrc/dumpers/HrcDumperXml.h"

#include "core/cinit/brannoc_env.h"
#include "core/hrc/HrcNode.h"
#include "core/hrc/dumpers/HrcDumper_private.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/utils.h"
#include "quarl/mm.h"

#include <cstdio>

// The base record must stay the first member, since the same address is used as HrcDumper, as
// Object and as HrcDumperXml through plain casts.
typedef struct HrcDumperXml_TAG {
    HrcDumper __parent__;
} HrcDumperXml;

namespace {

ErrorMgr_ptr error_manager(HrcDumper_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                              ENV_ERROR_MANAGER);
}

void hrc_dumper_xml_deinit(HrcDumperXml_ptr self) {
    hrc_dumper_deinit(HRC_DUMPER(self));
}

void hrc_dumper_xml_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = HRC_DUMPER_XML(object);
    hrc_dumper_xml_deinit(self);
    MMfree(self);
}

void hrc_dumper_xml_dump_comment(HrcDumper_ptr self, const char* text) {
    hrc_dumper_write(self, "<!-- ");
    hrc_dumper_write(self, text);
    hrc_dumper_write(self, " -->");
    // The line break depends on the indentation flag, so with indentation off a comment adds no
    // white space to the document.
    if (self->use_indentation) {
        hrc_dumper_nl(self);
    }
}

// Nodes are written as escaped text: names and type leaves may be quoted identifiers holding
// any character.
void hrc_dumper_xml_dump_node(HrcDumper_ptr self, node_ptr node) {
    // The printed text is a separate string that this function owns, so it is released with MMfree
    // once it has been written.
    char* text = sprint_node(self->printer, node);
    Utils_str_escape_xml_file(text, self->output);
    MMfree(text);
}

void escaped(HrcDumper_ptr self, const char* text) {
    // The escaping routine is given the stream itself and does not go through hrc_dumper_write, so
    // the indent is asked for before it runs.
    hrc_dumper_dump_indent(self);
    Utils_str_escape_xml_file(text, self->output);
}

// Adds no line break after the tag, so text that follows sits directly against it and no white
// space becomes part of a name or an expression.
void open_tag(HrcDumper_ptr self, const char* element) {
    hrc_dumper_write(self, "<");
    hrc_dumper_write(self, element);
    hrc_dumper_write(self, ">");
}

void close_tag(HrcDumper_ptr self, const char* element) {
    hrc_dumper_write(self, "</");
    hrc_dumper_write(self, element);
    hrc_dumper_write(self, ">");
    // Breaks come only after closing tags and only with indentation on; with it off the elements
    // follow each other without a gap.
    if (self->use_indentation) {
        hrc_dumper_nl(self);
    }
}

void open_tag_with_line(HrcDumper_ptr self, const char* element, int lineno) {
    char tag[150];
    int written = std::snprintf(tag, sizeof(tag), "<%s lineno=\"%d\">", element, lineno);
    SNPRINTF_CHECK(written, sizeof(tag));
    hrc_dumper_write(self, tag);
}

int line_of(node_ptr node) {
    return node != nullptr ? node_get_lineno(node) : 0;
}

// An element holding the text of a node.
void node_element(HrcDumper_ptr self, const char* element, node_ptr node) {
    open_tag(self, element);
    hrc_dumper_write_node(self, node);
    close_tag(self, element);
}

// An element holding a text, or nothing when there is none.
void text_element(HrcDumper_ptr self, const char* element, const char* text) {
    open_tag(self, element);
    // A null text still leaves an empty element, so an error without a token keeps its token
    // element, and one from standard input has an empty filename.
    if (text != nullptr) {
        escaped(self, text);
    }
    close_tag(self, element);
}

// Types of variables and functions go through hrc_dumper_dump_var_type rather than the plain node
// writer that node_element uses.
void type_element(HrcDumper_ptr self, node_ptr type) {
    open_tag(self, "type");
    hrc_dumper_dump_var_type(self, type);
    close_tag(self, "type");
}

// The element of a symbol list; none for a kind outside the table.
const char* symbol_list_element(int kind) {
    switch (kind) {
    case HRC_SYMBOL_CONSTANT:
        return "Constants";
    case HRC_SYMBOL_FROZEN_VAR:
        return "FrozenVars";
    case HRC_SYMBOL_STATE_VAR:
        return "StateVars";
    case HRC_SYMBOL_INPUT_VAR:
        return "InputVars";
    case HRC_SYMBOL_DEFINE:
        return "Defines";
    case HRC_SYMBOL_FUNCTION:
        return "Functions";
    default:
        return nullptr;
    }
}

// The words name the property type alone, without the SPEC ending of the model keywords. Codes
// outside 102 to 106 give null, which the caller tests before it opens the element.
const char* spec_type_name(int spec_type) {
    switch (spec_type) {
    case 102:
        return "CTL";
    case 103:
        return "LTL";
    case 104:
        return "PSL";
    case 105:
        return "INVAR";
    case 106:
        return "COMPUTE";
    default:
        return nullptr;
    }
}

// Writes the whole element, closing tag included, because the tag depends on the symbol kind. The
// end part of HDS_SYMBOL must therefore stay empty, or the element would be closed twice.
void dump_symbol(HrcDumper_ptr self, const HrcDumperInfo* info) {
    // The line is that of the symbol's name, not of its type or body.
    int line = line_of(info->first_node);
    switch (info->symbol_kind) {
    case HRC_SYMBOL_CONSTANT:
        open_tag_with_line(self, "Constant", line);
        node_element(self, "name", info->first_node);
        close_tag(self, "Constant");
        break;
    case HRC_SYMBOL_FROZEN_VAR:
    case HRC_SYMBOL_STATE_VAR:
    case HRC_SYMBOL_INPUT_VAR:
        open_tag_with_line(self, "Var", line);
        node_element(self, "name", info->first_node);
        type_element(self, info->second_node);
        close_tag(self, "Var");
        break;
    case HRC_SYMBOL_DEFINE:
        open_tag_with_line(self, "Define", line);
        node_element(self, "name", info->first_node);
        node_element(self, "body", info->second_node);
        close_tag(self, "Define");
        break;
    case HRC_SYMBOL_FUNCTION:
        open_tag_with_line(self, "Function", line);
        node_element(self, "name", info->first_node);
        type_element(self, info->second_node);
        close_tag(self, "Function");
        break;
    default:
        ErrorMgr_internal_error(error_manager(self), "Unexpected symbol type");
    }
}

void dump_error(HrcDumper_ptr self, const HrcDumperInfo* info) {
    // Holds any 32-bit number: the sign, ten digits and the terminator make 12 characters.
    char line[12];
    int written = std::snprintf(line, sizeof(line), "%d", info->error_lineno);
    SNPRINTF_CHECK(written, sizeof(line));
    // Only opened here: the default case of dump_end closes it with the name that element_of gives
    // for HDS_ERROR. The four children are closed one by one as they are written.
    open_tag(self, "Error");
    text_element(self, "filename", info->error_filename);
    text_element(self, "lineno", line);
    text_element(self, "token", info->error_token);
    text_element(self, "message", info->error_message);
}

// The element a snippet opens and closes around its content, or none.
const char* element_of(HrcDumperSnippet snippet) {
    switch (snippet) {
    case HDS_LIST_MODS:
        return "Modules";
    case HDS_MOD:
        return "Module";
    case HDS_MOD_NAME:
        return "name";
    case HDS_LIST_MOD_FORMAL_PARAMS:
        return "FormalParameters";
    case HDS_MOD_FORMAL_PARAM:
        return "FormalParameter";
    case HDS_LIST_MOD_INSTANCES:
        return "ModInstances";
    case HDS_MOD_INSTANCE:
        return "ModInstance";
    case HDS_MOD_INSTANCE_VARNAME:
        return "name";
    case HDS_MOD_INSTANCE_MODNAME:
        return "type";
    case HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS:
        return "ActualParameters";
    case HDS_MOD_INSTANCE_ACTUAL_PARAM:
        return "value";
    case HDS_LIST_ASSIGNS:
        return "Assigns";
    case HDS_ASSIGN_INIT:
        return "InitAssign";
    case HDS_ASSIGN_INVAR:
        return "InvarAssign";
    case HDS_ASSIGN_NEXT:
        return "NextAssign";
    case HDS_LIST_CONSTRAINTS:
        return "Constraints";
    case HDS_CONSTRAINT_INIT:
        return "Init";
    case HDS_CONSTRAINT_INVAR:
        return "Invar";
    case HDS_CONSTRAINT_TRANS:
        return "Trans";
    case HDS_LIST_FAIRNESS:
        return "Fairness";
    case HDS_JUSTICE:
        return "Justice";
    case HDS_COMPASSION:
        return "Compassion";
    case HDS_LIST_SPECS:
        return "Specs";
    case HDS_SPEC:
        return "Spec";
    case HDS_COMPILER_INFO:
        return "CompilerInfo";
    case HDS_LIST_SYNTAX_ERRORS:
        return "SyntaxErrors";
    case HDS_ERROR:
        return "Error";
    // HDS_HRC_TOP, HDS_LIST_SYMBOLS and HDS_SYMBOL end up here and have cases of their own in both
    // dump_begin and dump_end. A new snippet code needs either an entry in this table or such
    // cases, since the default cases pass the result straight to the tag writers.
    default:
        return nullptr;
    }
}

// Lists that write nothing at all when they are empty.
bool is_silent_when_empty(HrcDumperSnippet snippet) {
    // HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS is not among these, so an instance without parameters
    // still gets an ActualParameters element with nothing in it.
    switch (snippet) {
    case HDS_LIST_MODS:
    case HDS_LIST_MOD_FORMAL_PARAMS:
    case HDS_LIST_MOD_INSTANCES:
    case HDS_LIST_SYMBOLS:
    case HDS_LIST_ASSIGNS:
    case HDS_LIST_CONSTRAINTS:
    case HDS_LIST_FAIRNESS:
    case HDS_LIST_SPECS:
    case HDS_COMPILER_INFO:
    case HDS_LIST_SYNTAX_ERRORS:
        return true;
    default:
        return false;
    }
}

void dump_begin(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info) {
    switch (snippet) {
    case HDS_HRC_TOP: {
        char tag[150];
        int written =
            std::snprintf(tag, sizeof(tag), "<SmvHRC xmlns=\"%s\">", HRC_DUMPER_XML_NAMESPACE);
        SNPRINTF_CHECK(written, sizeof(tag));
        hrc_dumper_write(self, tag);
        break;
    }
    case HDS_MOD:
        open_tag_with_line(self, "Module", info->lineno);
        break;
    case HDS_MOD_NAME:
        open_tag(self, "name");
        hrc_dumper_write_node(self, info->first_node);
        // The suffix is added before dump_end closes the element, so it is part of the name's
        // text. The root, which has no parent, stays without it.
        if (self->use_mod_suffix && HrcNode_get_parent(info->hrc_node) != nullptr) {
            hrc_dumper_write(self, "_hrc");
        }
        break;
    case HDS_MOD_FORMAL_PARAM:
        open_tag(self, "FormalParameter");
        node_element(self, "name", info->first_node);
        node_element(self, "type", info->second_node);
        break;
    case HDS_MOD_INSTANCE:
        open_tag_with_line(self, "ModInstance", line_of(info->first_node));
        break;
    case HDS_MOD_INSTANCE_VARNAME:
    case HDS_MOD_INSTANCE_ACTUAL_PARAM:
        // Only the tag differs between the two: element_of gives "name" for the variable and
        // "value" for the parameter.
        open_tag(self, element_of(snippet));
        hrc_dumper_write_node(self, info->first_node);
        break;
    case HDS_MOD_INSTANCE_MODNAME:
        open_tag(self, "type");
        hrc_dumper_write_node(self, info->first_node);
        // Added with suffixes on, whatever the module, so that the type matches the suffixed name
        // a non-root module gets under HDS_MOD_NAME.
        if (self->use_mod_suffix) {
            hrc_dumper_write(self, "_hrc");
        }
        break;
    case HDS_LIST_SYMBOLS: {
        // The tag depends on the kind in the record, not on the snippet code alone. dump_end looks
        // it up again, so symbol_kind must be the same in both calls: 3 opens StateVars, and 3
        // must close it.
        const char* element = symbol_list_element(info->symbol_kind);
        if (element == nullptr) {
            ErrorMgr_internal_error(error_manager(self), "Unexpected type of list of symbols");
        }
        open_tag(self, element);
        break;
    }
    case HDS_SYMBOL:
        dump_symbol(self, info);
        break;
    case HDS_ASSIGN_INIT:
    case HDS_ASSIGN_INVAR:
    case HDS_ASSIGN_NEXT:
        // The line comes from the node being assigned, which is also written as the name; the
        // value's own line is not recorded.
        open_tag_with_line(self, element_of(snippet), line_of(info->first_node));
        node_element(self, "name", info->first_node);
        node_element(self, "value", info->second_node);
        break;
    case HDS_CONSTRAINT_INIT:
    case HDS_CONSTRAINT_INVAR:
    case HDS_CONSTRAINT_TRANS:
    case HDS_JUSTICE:
        open_tag_with_line(self, element_of(snippet), line_of(info->first_node));
        node_element(self, "expr", info->first_node);
        break;
    case HDS_COMPASSION:
        open_tag_with_line(self, "Compassion", line_of(info->first_node));
        node_element(self, "expr1", info->first_node);
        node_element(self, "expr2", info->second_node);
        break;
    case HDS_SPEC: {
        const char* type_name = spec_type_name(info->spec_type);
        if (type_name == nullptr) {
            ErrorMgr_internal_error(error_manager(self), "Invalid property type");
        }
        // The line is taken from the expression in second_node, since first_node holds only the
        // property's name.
        open_tag_with_line(self, "Spec", line_of(info->second_node));
        node_element(self, "name", info->first_node);
        open_tag(self, "proptype");
        hrc_dumper_write(self, type_name);
        close_tag(self, "proptype");
        node_element(self, "expr", info->second_node);
        break;
    }
    case HDS_ERROR:
        dump_error(self, info);
        break;
    default:
        // Pure containers, such as Modules or Specs, need just their opening tag; their content
        // arrives as further snippets.
        open_tag(self, element_of(snippet));
        break;
    }
}

void dump_end(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info) {
    switch (snippet) {
    case HDS_HRC_TOP:
        close_tag(self, "SmvHRC");
        break;
    case HDS_SYMBOL:
        // Nothing is left to close, as dump_symbol has already written the closing tag.
        break;
    case HDS_LIST_SYMBOLS: {
        const char* element = symbol_list_element(info->symbol_kind);
        if (element == nullptr) {
            ErrorMgr_internal_error(error_manager(self), "Unexpected type of list of symbols");
        }
        close_tag(self, element);
        break;
    }
    default:
        close_tag(self, element_of(snippet));
        break;
    }
}

void hrc_dumper_xml_dump_snippet(HrcDumper_ptr self, HrcDumperSnippet snippet,
                                 const HrcDumperInfo* info) {
    // Tested before the stages are split, so an empty list loses its opening and closing tags
    // together. Both conditions are needed: the record keeps old values in fields a snippet does
    // not use, so list_is_empty may still be true from an earlier list when, say, HDS_MOD arrives,
    // and that module must not be dropped.
    if (info->list_is_empty && is_silent_when_empty(snippet)) {
        return;
    }
    hrc_dumper_dump_parts(self, snippet, info, dump_begin, dump_end);
}

void hrc_dumper_xml_init(HrcDumperXml_ptr self, BrannocEnv_ptr env, FILE* output) {
    hrc_dumper_init(HRC_DUMPER(self), env, output);
    OBJECT(self)->finalize = hrc_dumper_xml_finalize;
    HRC_DUMPER(self)->dump_snippet = hrc_dumper_xml_dump_snippet;
    HRC_DUMPER(self)->dump_comment = hrc_dumper_xml_dump_comment;
    // This slot makes nodes come out escaped. Without it a quoted identifier holding a character
    // such as & could break the document.
    HRC_DUMPER(self)->dump_node = hrc_dumper_xml_dump_node;
}

} // namespace

HrcDumperXml_ptr HrcDumperXml_create(BrannocEnv_ptr env, FILE* output) {
    // The memory comes from MMalloc, and the finalize function installed by the init call returns
    // it with MMfree.
    auto self = (HrcDumperXml_ptr)MMalloc(sizeof(HrcDumperXml));
    hrc_dumper_xml_init(self, env, output);
    return self;
}
