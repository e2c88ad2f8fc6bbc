/*
 * Turns snippets into model text piece by piece: dump_begin writes the keywords, names and
 * expressions, and dump_end adds closing brackets, separators and semicolons. Both read the info
 * record, so list_is_empty and symbol_kind must hold the same values at the two ends of a list, or
 * its brackets and keywords would not match. Comment lines and banners go through the dump_comment
 * and dump_header slots that hrc_dumper_smv_init fills. Symbol kinds and property types outside
 * the tables are reported as internal errors.
 */
#include "core/hrc/dumpers/HrcDumperSmv.h"

#include "core/cinit/brannoc_env.h"
#include "core/hrc/HrcNode.h"
#include "core/hrc/dumpers/HrcDumper_private.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"

#include <cstdio>
#include <cstring>

// The base record must stay the first member: HRC_DUMPER, OBJECT and HRC_DUMPER_SMV are used as
// plain pointer casts between the two views of one address.
typedef struct HrcDumperSmv_TAG {
    HrcDumper __parent__;
} HrcDumperSmv;

namespace {

// Looks the manager up in the dumper's environment on each call instead of keeping a pointer, so
// the environment must still hold it whenever an error is reported.
ErrorMgr_ptr error_manager(HrcDumper_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                              ENV_ERROR_MANAGER);
}

void hrc_dumper_smv_deinit(HrcDumperSmv_ptr self) {
    hrc_dumper_deinit(HRC_DUMPER(self));
}

void hrc_dumper_smv_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = HRC_DUMPER_SMV(object);
    // The base part is released while the record is still allocated; only then does the memory
    // from MMalloc go back.
    hrc_dumper_smv_deinit(self);
    MMfree(self);
}

// Writes no line break, so the caller can go on with the same comment line and must end it itself.
// An empty text gives just the comment prefix.
void hrc_dumper_smv_dump_comment(HrcDumper_ptr self, const char* text) {
    hrc_dumper_write(self, "-- ");
    hrc_dumper_write(self, text);
}

// The prefix comes first, so that the row of equals signs is a comment to whoever parses the
// output.
void rule_line(HrcDumper_ptr self) {
    self->dump_comment(self, "");
    for (unsigned i = 0; i < self->columns; ++i) {
        hrc_dumper_write(self, "=");
    }
    hrc_dumper_nl(self);
}

void hrc_dumper_smv_dump_header(HrcDumper_ptr self, const char* text) {
    hrc_dumper_nl(self);
    rule_line(self);
    // Without a title the banner is a single rule. HDS_MOD uses this form, so its MODULE line
    // follows the rule directly.
    if (text[0] == '\0') {
        return;
    }
    self->dump_comment(self, "");
    // Centres the title, taking 3 off for the comment prefix. With 79 columns and the 13
    // characters of "End of module", n is (79 - 3 - 13) / 2 = 31, and the loop, which starts at 1,
    // writes 30 spaces. A title too long for the line makes n zero or negative, and no space is
    // written.
    int n = ((int)self->columns - 3 - (int)std::strlen(text)) / 2;
    for (int i = 1; i < n; ++i) {
        hrc_dumper_write(self, " ");
    }
    hrc_dumper_write(self, text);
    hrc_dumper_nl(self);
    rule_line(self);
}

// A text inside a comment line: each line break continues the comment on the next line, so
// that no part of the text reads as model text.
void write_commented(HrcDumper_ptr self, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            hrc_dumper_nl(self);
            self->dump_comment(self, "");
        } else {
            // hrc_dumper_write takes a terminated string, so each character is wrapped in one of
            // its own.
            char piece[2] = {*c, '\0'};
            hrc_dumper_write(self, piece);
        }
    }
}

// The module name, with the suffix where the module is not the root.
void write_module_name(HrcDumper_ptr self, node_ptr name, bool suffix) {
    hrc_dumper_write_node(self, name);
    if (suffix) {
        hrc_dumper_write(self, "_hrc");
    }
}

// Gives null for constants as well as for unknown kinds, because a constant list is laid out on
// one line. Callers that accept constants must therefore test for them before they call this.
const char* symbol_list_keyword(int kind) {
    switch (kind) {
    case HRC_SYMBOL_FROZEN_VAR:
        return "FROZENVAR";
    case HRC_SYMBOL_STATE_VAR:
        return "VAR";
    case HRC_SYMBOL_INPUT_VAR:
        return "IVAR";
    case HRC_SYMBOL_DEFINE:
        return "DEFINE";
    case HRC_SYMBOL_FUNCTION:
        return "FUN";
    default:
        return nullptr;
    }
}

const char* spec_keyword(int spec_type) {
    switch (spec_type) {
    case 102:
        return "CTLSPEC";
    case 103:
        return "LTLSPEC";
    case 104:
        return "PSLSPEC";
    case 105:
        return "INVARSPEC";
    case 106:
        return "COMPUTE";
    default:
        return nullptr;
    }
}

// One line break puts the next statement on the following line; two leave a blank line between
// them.
void end_statement(HrcDumper_ptr self, int newlines) {
    hrc_dumper_write(self, ";");
    for (int i = 0; i < newlines; ++i) {
        hrc_dumper_nl(self);
    }
}

void dump_symbol(HrcDumper_ptr self, const HrcDumperInfo* info) {
    switch (info->symbol_kind) {
    case HRC_SYMBOL_CONSTANT:
        // Just the name: the comma between constants comes from the end part of the symbol, and
        // the semicolon from the end part of the list.
        hrc_dumper_write_node(self, info->first_node);
        break;
    case HRC_SYMBOL_FROZEN_VAR:
    case HRC_SYMBOL_STATE_VAR:
    case HRC_SYMBOL_INPUT_VAR:
    case HRC_SYMBOL_FUNCTION:
        hrc_dumper_write_node(self, info->first_node);
        hrc_dumper_write(self, " : ");
        hrc_dumper_dump_var_type(self, info->second_node);
        break;
    case HRC_SYMBOL_DEFINE:
        hrc_dumper_write_node(self, info->first_node);
        hrc_dumper_write(self, " := ");
        hrc_dumper_write_node(self, info->second_node);
        break;
    default:
        ErrorMgr_internal_error(error_manager(self), "Unexpected symbol type");
    }
}

void dump_error(HrcDumper_ptr self, const HrcDumperInfo* info) {
    // Room for the longest 32-bit value: -2147483648 has 11 characters, and the terminator makes
    // 12.
    char line[12];
    int written = std::snprintf(line, sizeof(line), "%d", info->error_lineno);
    SNPRINTF_CHECK(written, sizeof(line));
    self->dump_comment(self, "");
    hrc_dumper_write(self, "File ");
    write_commented(self, info->error_filename != nullptr ? info->error_filename : "stdin");
    hrc_dumper_write(self, ": line ");
    hrc_dumper_write(self, line);
    hrc_dumper_write(self, ": ");
    if (info->error_token != nullptr) {
        hrc_dumper_write(self, "at token \"");
        write_commented(self, info->error_token);
        hrc_dumper_write(self, "\"");
    }
    hrc_dumper_write(self, ": ");
    write_commented(self, info->error_message != nullptr ? info->error_message : "");
    hrc_dumper_nl(self);
}

// The begin part of a snippet.
void dump_begin(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info) {
    switch (snippet) {
    case HDS_MOD:
        self->dump_header(self, "");
        hrc_dumper_write(self, "MODULE ");
        break;
    case HDS_MOD_NAME:
        // The record's hrc_node is read only when suffixes are on. A module without a parent is
        // the root and keeps its plain name.
        write_module_name(self, info->first_node,
                          self->use_mod_suffix && HrcNode_get_parent(info->hrc_node) != nullptr);
        break;
    case HDS_LIST_MOD_FORMAL_PARAMS:
    case HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS:
        // A module or instance without parameters gets no brackets at all. The end part tests the
        // same flag before it writes the closing one.
        if (!info->list_is_empty) {
            hrc_dumper_write(self, "(");
        }
        break;
    case HDS_MOD_FORMAL_PARAM:
    case HDS_MOD_INSTANCE_ACTUAL_PARAM:
        hrc_dumper_write_node(self, info->first_node);
        if (!info->last_in_list) {
            hrc_dumper_write(self, ", ");
        }
        break;
    case HDS_LIST_MOD_INSTANCES:
        if (!info->list_is_empty) {
            int kind = info->symbol_kind;
            // Stricter than symbol_list_keyword alone, which would also return DEFINE or FUN: an
            // instance list is accepted only under one of the three variable kinds.
            const char* keyword = kind == HRC_SYMBOL_STATE_VAR || kind == HRC_SYMBOL_INPUT_VAR ||
                                          kind == HRC_SYMBOL_FROZEN_VAR
                                      ? symbol_list_keyword(kind)
                                      : nullptr;
            if (keyword == nullptr) {
                ErrorMgr_internal_error(error_manager(self),
                                        "Unexpected type of list of mod instances");
            }
            hrc_dumper_write(self, keyword);
            hrc_dumper_nl(self);
        }
        break;
    case HDS_MOD_INSTANCE_VARNAME:
        hrc_dumper_write_node(self, info->first_node);
        break;
    case HDS_MOD_INSTANCE_MODNAME:
        hrc_dumper_write(self, " : ");
        // There is no parent test here, unlike for HDS_MOD_NAME: with suffixes on, an instance of
        // module m is written with type m_hrc, which is also the name a non-root module m gets in
        // its own MODULE line.
        write_module_name(self, info->first_node, self->use_mod_suffix);
        break;
    case HDS_LIST_SYMBOLS:
        if (!info->list_is_empty) {
            // Constants share one line, so no line break follows the keyword. Three of them come
            // out as CONSTANTS a, b, c; with the commas and the semicolon written by dump_end.
            if (info->symbol_kind == HRC_SYMBOL_CONSTANT) {
                hrc_dumper_write(self, "CONSTANTS ");
                break;
            }
            const char* keyword = symbol_list_keyword(info->symbol_kind);
            if (keyword == nullptr) {
                ErrorMgr_internal_error(error_manager(self), "Unexpected type of list of symbols");
            }
            hrc_dumper_write(self, keyword);
            hrc_dumper_nl(self);
        }
        break;
    case HDS_SYMBOL:
        dump_symbol(self, info);
        break;
    case HDS_LIST_ASSIGNS:
        if (!info->list_is_empty) {
            hrc_dumper_write(self, "ASSIGN");
            hrc_dumper_nl(self);
        }
        break;
    case HDS_ASSIGN_INIT:
    case HDS_ASSIGN_NEXT:
        hrc_dumper_write(self, snippet == HDS_ASSIGN_INIT ? "init(" : "next(");
        hrc_dumper_write_node(self, info->first_node);
        hrc_dumper_write(self, ") := ");
        hrc_dumper_write_node(self, info->second_node);
        break;
    case HDS_ASSIGN_INVAR:
        hrc_dumper_write_node(self, info->first_node);
        hrc_dumper_write(self, " := ");
        hrc_dumper_write_node(self, info->second_node);
        break;
    case HDS_CONSTRAINT_INIT:
    case HDS_CONSTRAINT_INVAR:
    case HDS_CONSTRAINT_TRANS:
    case HDS_JUSTICE: {
        const char* keyword = snippet == HDS_CONSTRAINT_INIT    ? "INIT "
                              : snippet == HDS_CONSTRAINT_INVAR ? "INVAR "
                              : snippet == HDS_CONSTRAINT_TRANS ? "TRANS "
                                                                : "JUSTICE ";
        hrc_dumper_write(self, keyword);
        hrc_dumper_write_node(self, info->first_node);
        break;
    }
    case HDS_COMPASSION:
        hrc_dumper_write(self, "COMPASSION ");
        hrc_dumper_write(self, "(");
        hrc_dumper_write_node(self, info->first_node);
        hrc_dumper_write(self, ", ");
        hrc_dumper_write_node(self, info->second_node);
        hrc_dumper_write(self, ")");
        break;
    case HDS_SPEC: {
        const char* keyword = spec_keyword(info->spec_type);
        if (keyword == nullptr) {
            ErrorMgr_internal_error(error_manager(self), "Invalid property type");
        }
        hrc_dumper_write(self, keyword);
        hrc_dumper_write(self, " ");
        // The name of a property is optional. A named one reads LTLSPEC NAME p := and then the
        // formula; without a name the formula follows the keyword directly.
        if (info->first_node != nullptr) {
            hrc_dumper_write(self, "NAME ");
            hrc_dumper_write_node(self, info->first_node);
            hrc_dumper_write(self, " := ");
        }
        hrc_dumper_write_node(self, info->second_node);
        break;
    }
    case HDS_LIST_SYNTAX_ERRORS:
        if (!info->list_is_empty) {
            self->dump_header(self, "Syntactic Errors");
        }
        break;
    case HDS_ERROR:
        dump_error(self, info);
        break;
    // Snippets that only group others, such as HDS_LIST_MODS and HDS_MOD_INSTANCE, have no opening
    // text.
    default:
        break;
    }
}

// The end part of a snippet.
void dump_end(HrcDumper_ptr self, HrcDumperSnippet snippet, const HrcDumperInfo* info) {
    switch (snippet) {
    case HDS_MOD:
        self->dump_header(self, "End of module");
        break;
    case HDS_LIST_MOD_FORMAL_PARAMS:
        if (!info->list_is_empty) {
            hrc_dumper_write(self, ")");
        }
        // Written for an empty list too, since this break ends the MODULE line. The actual
        // parameters below get none, because the semicolon of their instance still has to follow
        // on the same line.
        hrc_dumper_nl(self);
        break;
    case HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS:
        if (!info->list_is_empty) {
            hrc_dumper_write(self, ")");
        }
        break;
    case HDS_MOD_INSTANCE:
    case HDS_ASSIGN_INIT:
    case HDS_ASSIGN_INVAR:
        end_statement(self, 1);
        break;
    case HDS_LIST_SYMBOLS:
        if (!info->list_is_empty) {
            // Constants are tested first, because symbol_list_keyword returns null for them and
            // they would be reported as an unexpected kind.
            if (info->symbol_kind == HRC_SYMBOL_CONSTANT) {
                end_statement(self, 1);
            } else if (symbol_list_keyword(info->symbol_kind) == nullptr) {
                ErrorMgr_internal_error(error_manager(self), "Unexpected type of list of symbols");
            }
            // The last symbol or the semicolon has already ended its line, so this break leaves a
            // blank line after the section.
            hrc_dumper_nl(self);
        }
        break;
    case HDS_SYMBOL:
        if (info->symbol_kind == HRC_SYMBOL_CONSTANT) {
            // A comma goes between constants but not after the last one; symbols of the other
            // kinds are statements of their own and end with a semicolon.
            if (!info->last_in_list) {
                hrc_dumper_write(self, ", ");
            }
        } else {
            end_statement(self, 1);
        }
        break;
    case HDS_ASSIGN_NEXT:
    case HDS_CONSTRAINT_INIT:
    case HDS_CONSTRAINT_INVAR:
    case HDS_CONSTRAINT_TRANS:
    case HDS_JUSTICE:
    case HDS_COMPASSION:
    case HDS_SPEC:
        end_statement(self, 2);
        break;
    case HDS_LIST_SYNTAX_ERRORS:
        if (!info->list_is_empty) {
            self->dump_header(self, "End of Syntactic Errors");
        }
        break;
    default:
        break;
    }
}

void hrc_dumper_smv_dump_snippet(HrcDumper_ptr self, HrcDumperSnippet snippet,
                                 const HrcDumperInfo* info) {
    hrc_dumper_dump_parts(self, snippet, info, dump_begin, dump_end);
}

void hrc_dumper_smv_init(HrcDumperSmv_ptr self, BrannocEnv_ptr env, FILE* output) {
    // The base is set up first, and then the slots are replaced. The helpers above call
    // dump_comment and dump_header through these slots, not by name.
    hrc_dumper_init(HRC_DUMPER(self), env, output);
    OBJECT(self)->finalize = hrc_dumper_smv_finalize;
    HRC_DUMPER(self)->dump_snippet = hrc_dumper_smv_dump_snippet;
    HRC_DUMPER(self)->dump_comment = hrc_dumper_smv_dump_comment;
    HRC_DUMPER(self)->dump_header = hrc_dumper_smv_dump_header;
}

} // namespace

HrcDumperSmv_ptr HrcDumperSmv_create(BrannocEnv_ptr env, FILE* output) {
    auto self = (HrcDumperSmv_ptr)MMalloc(sizeof(HrcDumperSmv));
    hrc_dumper_smv_init(self, env, output);
    return self;
}
