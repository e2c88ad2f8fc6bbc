/*
 * Writes one bounded problem to a file, as clauses with a variable table or as a circuit graph.
 * Bmc_Dump_WriteProblem expands the name template, appends the extension and picks the writer by
 * dump type. The DIMACS functions that take a file name go through dimacs_to_file, which opens the
 * file, lets Bmc_Dump_DimacsProblem fill it and closes it; graph_to_file does the same work for
 * the two graph formats. Options, logger and streams are looked up in the encoding's environment,
 * so nothing is kept between calls. A file that cannot be opened gives a warning on the output
 * stream.
 */
#include "core/bmc/bmc_dump.h"

#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/prop/Prop.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/utils.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

BrannocEnv_ptr env_of(BeEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(enc));
}

OptsHandler_ptr options_of(BeEnc_ptr enc) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env_of(enc), ENV_OPTS_HANDLER);
}

Logger_ptr logger_of(BeEnc_ptr enc) {
    return (Logger_ptr)BrannocEnv_get_value(env_of(enc), ENV_LOGGER);
}

// The warning of a file that cannot be written, on the output stream.
void report_open_failure(BeEnc_ptr enc, const char* filename, int error, const char* kind) {
    StreamMgr_print_output(
        (StreamMgr_ptr)BrannocEnv_get_value(env_of(enc), ENV_STREAM_MANAGER),
        "\n*************    WARNING    *************\n An error has occurred when writing the "
        "file \"%s\".\n (error was '%s')\n %s dumping aborted.\n*************  END WARNING  "
        "*************\n\n",
        filename, std::strerror(error), kind);
}

// Only the pointer is stored, so the text has to stay alive until the file name has been expanded.
SubstString text_macro(const char* symbol, const char* text) {
    SubstString macro;
    macro.symbol = symbol;
    macro.type = sv_pointer;
    macro.value.pointer = text;
    macro.format = "%s";
    return macro;
}

SubstString number_macro(const char* symbol, int number) {
    SubstString macro;
    macro.symbol = symbol;
    macro.type = sv_integer;
    macro.value.integer = number;
    macro.format = "%d";
    return macro;
}

int dimacs_to_file(BeEnc_ptr enc, Be_Cnf_ptr cnf, const char* filename, int k) {
    if (opt_verbose_level_gt(options_of(enc), 1)) {
        Logger_log(logger_of(enc), "\nOpening file '%s' for writing...\n", filename);
    }
    FILE* file = Utils_open_for_writing(filename, "w");
    if (file == nullptr) {
        // errno is read as the argument of this call, before the printing inside it can change the
        // value.
        report_open_failure(enc, filename, errno, "DIMACS");
        return 1;
    }
    Bmc_Dump_DimacsProblem(enc, cnf, k, file);
    std::fclose(file);
    return 0;
}

// Draws the original problem held by the CNF, that is the formula before conversion, so the
// clauses do not show up in the graph. Unlike dimacs_to_file it returns nothing; a failed opening
// is seen only in the warning.
void graph_to_file(BeEnc_ptr enc, Be_Cnf_ptr cnf, const char* filename, int dump_type) {
    bool verbose = opt_verbose_level_gt(options_of(enc), 1);
    if (verbose) {
        Logger_log(logger_of(enc), "\nOpening file '%s' for writing...\n", filename);
    }
    FILE* file = Utils_open_for_writing(filename, "w");
    if (file == nullptr) {
        report_open_failure(enc, filename, errno,
                            dump_type == BMC_DUMP_DA_VINCI ? "DA VINCI" : "GDL");
        return;
    }
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    if (dump_type == BMC_DUMP_DA_VINCI) {
        Be_DumpDavinci(mgr, Be_Cnf_GetOriginalProblem(cnf), file);
    } else {
        Be_DumpGdl(mgr, Be_Cnf_GetOriginalProblem(cnf), file);
    }
    if (verbose) {
        Logger_log(logger_of(enc), "%s", filename);
    }
    std::fclose(file);
}

} // namespace

// The results of the DIMACS writers are dropped here, so a caller learns of a failed opening from
// the warning alone. The dump type is tested first, and BMC_DUMP_NONE returns before the template
// or the options are looked at.
void Bmc_Dump_WriteProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, Prop_ptr prop, const int k,
                           const int loop, const int dump_type, const char* dump_fname_template) {
    if (dump_type == BMC_DUMP_NONE) {
        return;
    }
    const char* input_file = get_input_file(options_of(be_enc));
    // Without an input file the macros @F and @f expand to an empty text instead of passing null
    // to strlen.
    if (input_file == nullptr) {
        input_file = "";
    }
    std::vector<char> stripped(std::strlen(input_file) + 1);
    Utils_StripPathNoExtension(input_file, stripped.data());
    char loop_text[BMC_LOOP_TEXT_SIZE];
    Bmc_Utils_ConvertLoopFromInteger(loop, loop_text, BMC_LOOP_TEXT_SIZE);
    // The index -1 stands for a problem without a property, and also for a property whose own
    // index is -1; both give "undef" for @n.
    int index = prop != nullptr ? Prop_get_index(prop) : -1;
    // The order of the entries matters. The doubled sign is first hidden behind the byte 1 and
    // turned into a single "@" by the last entry, after the real macros are done. With k = 5,
    // "@@k" becomes byte 1 plus "k" and then "@k", while "@k" becomes "5". The 7 is repeated in
    // the call below and must follow the table's size.
    SubstString table[7] = {
        text_macro("@@", "\001"),
        text_macro("@F", input_file),
        text_macro("@f", stripped.data()),
        number_macro("@k", k),
        text_macro("@l", loop_text),
        index == -1 ? text_macro("@n", "undef") : number_macro("@n", index),
        text_macro("\001", "@"),
    };
    char filename[BMC_FILENAME_BUFFER_SIZE];
    Bmc_Utils_ExpandMacrosInFilename(dump_fname_template, table, 7, filename,
                                     BMC_FILENAME_EXPANSION_LIMIT);
    std::string name = filename;
    switch (dump_type) {
    case BMC_DUMP_DIMACS:
        name += ".dimacs";
        // An invariant problem is written with length 1 whatever k is, yet the file name still
        // shows k if the template uses @k.
        if (prop != nullptr && Prop_get_type(prop) == Prop_Invar) {
            Bmc_Dump_DimacsInvarProblemFilename(be_enc, cnf, name.c_str());
        } else {
            Bmc_Dump_DimacsProblemFilename(be_enc, cnf, name.c_str(), k);
        }
        return;
    case BMC_DUMP_DA_VINCI:
        graph_to_file(be_enc, cnf, (name + ".davinci").c_str(), dump_type);
        return;
    case BMC_DUMP_GDL:
        graph_to_file(be_enc, cnf, (name + ".gdl").c_str(), dump_type);
        return;
    default:
        ErrorMgr_internal_error(
            (ErrorMgr_ptr)BrannocEnv_get_value(env_of(be_enc), ENV_ERROR_MANAGER),
            "Bmc_DumpProblem: Unexpected value in dump_type");
    }
}

int Bmc_Dump_DimacsProblemFilename(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf,
                                   const char* filename, const int k) {
    return dimacs_to_file(be_enc, cnf, filename, k);
}

// Length 1 covers the times 0 and 1, so the table lists state variables at both and input
// variables at time 0.
int Bmc_Dump_DimacsInvarProblemFilename(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf,
                                        const char* filename) {
    return dimacs_to_file(be_enc, cnf, filename, 1);
}

void Bmc_Dump_DimacsInvarProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, FILE* dimacsfile) {
    Bmc_Dump_DimacsProblem(be_enc, cnf, 1, dimacsfile);
}

// The caller opens and closes the stream. Lines that start with "c" are comments in DIMACS, so the
// table and the variable list can share the file with the clauses without a solver reading them.
void Bmc_Dump_DimacsProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, const int k,
                            FILE* dimacsfile) {
    BrannocEnv_ptr env = env_of(be_enc);
    bool verbose = opt_verbose_level_gt(options_of(be_enc), 0);
    if (verbose) {
        Logger_log(logger_of(be_enc), "Dumping problem to Dimacs file (problem length is %d)\n", k);
    }
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    std::fprintf(dimacsfile, "c BMC problem generated by %s\n", BrannocCore_get_tool_name());
    std::fprintf(dimacsfile,
                 "c Time steps from 0 to %d, %d State Variables, %d Frozen Variables and %d "
                 "Input Variables\n",
                 k, BeEnc_get_state_vars_num(be_enc), BeEnc_get_frozen_vars_num(be_enc),
                 BeEnc_get_input_vars_num(be_enc));
    std::fprintf(dimacsfile, "c Model to Dimacs Conversion Table\n");
    int mask = BE_VAR_TYPE_CURR | BE_VAR_TYPE_FROZEN | BE_VAR_TYPE_INPUT;
    for (int i = 0; i <= k; ++i) {
        std::fprintf(dimacsfile, "c \nc @@@@@ Time %d\n", i);
        for (int index = BeEnc_get_first_untimed_var_index(be_enc, mask); index >= 0;
             index = BeEnc_get_next_var_index(be_enc, index, mask)) {
            // Inputs belong to the step that leaves a state, so the last time has none, and frozen
            // variables never change, so they are listed at time 0 only. For k = 2, state
            // variables appear at 0, 1 and 2, inputs at 0 and 1, and frozen ones at 0.
            if ((i == k && BeEnc_is_index_untimed_input(be_enc, index)) ||
                (i != 0 && BeEnc_is_index_untimed_frozen(be_enc, index))) {
                continue;
            }
            // The walk runs over untimed indices; the literal is found through the variable's copy
            // at time i, while the printed name is that of the untimed variable.
            int timed = BeEnc_var_to_index(be_enc, BeEnc_index_to_timed(be_enc, index, i));
            int cnf_literal = Be_BeIndex2CnfLiteral(mgr, timed);
            // A literal of 0 means that the timed variable has no counterpart in the CNF, so it
            // gets no line in the table.
            if (cnf_literal != 0) {
                std::fprintf(dimacsfile, "c CNF variable %d => Time %d, Model Variable ",
                             cnf_literal, i);
                print_node(printer, dimacsfile, BeEnc_index_to_name(be_enc, index));
                std::fprintf(dimacsfile, "\n");
            }
        }
    }
    std::fprintf(dimacsfile, "c \n");
    std::fprintf(dimacsfile, "c Beginning of the DIMACS dumping\n");
    std::fprintf(dimacsfile, "c model %lu\n", (unsigned long)Be_Cnf_GetVarsNumber(cnf));
    std::fprintf(dimacsfile, "c ");
    Slist_ptr vars = Be_Cnf_GetVarsList(cnf);
    for (Siter it = Slist_first(vars); !Siter_is_end(it); it = Siter_next(it)) {
        // The list elements are integers stored in the pointers themselves and must not be
        // dereferenced.
        std::fprintf(dimacsfile, "%ld ", (long)(intptr_t)Siter_element(it));
    }
    std::fprintf(dimacsfile, "0\n");
    Slist_ptr clauses = Be_Cnf_GetClausesList(cnf);
    // The literal INT_MAX marks a constant formula, which has no literal to assert. The clause
    // list then tells the two constants apart: empty is true, anything else is false.
    if (Be_Cnf_GetFormulaLiteral(cnf) == INT_MAX) {
        if (Slist_is_empty(clauses)) {
            std::fprintf(dimacsfile, "p cnf %d 0\n", Be_Cnf_GetMaxVarIndex(cnf));
            std::fprintf(dimacsfile, "c Warning: the true constant is printed out\n");
        } else {
            std::fprintf(dimacsfile, "p cnf %d 2\n", Be_Cnf_GetMaxVarIndex(cnf));
            std::fprintf(dimacsfile, "c Warning: the false constant is printed out\n");
            // Two contradicting unit clauses state the false constant, which is why the header
            // above announces 2 clauses.
            std::fprintf(dimacsfile, "1 0\n-1 0\n");
        }
    } else {
        // The count is one higher than the CNF's own because the formula literal is added as a
        // unit clause. With 3 clauses and literal 7 the header says 4 and the first clause is "7
        // 0". Without that clause the others would only define the formula and not require it to
        // hold.
        std::fprintf(dimacsfile, "p cnf %d %lu\n", Be_Cnf_GetMaxVarIndex(cnf),
                     (unsigned long)Be_Cnf_GetClausesNumber(cnf) + 1);
        std::fprintf(dimacsfile, "%d 0\n", Be_Cnf_GetFormulaLiteral(cnf));
        for (Siter it = Slist_first(clauses); !Siter_is_end(it); it = Siter_next(it)) {
            const int* clause = (const int*)Siter_element(it);
            // A clause is an array of literals ended by 0, the same end mark that DIMACS uses.
            for (int j = 0; clause[j] != 0; ++j) {
                std::fprintf(dimacsfile, "%ld ", (long)clause[j]);
            }
            std::fprintf(dimacsfile, "0\n");
        }
    }
    std::fprintf(dimacsfile, "c End of dimacs dumping\n");
    if (verbose) {
        Logger_log(logger_of(be_enc), "End of dump.\n");
    }
}
