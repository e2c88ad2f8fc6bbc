/*
 * Keeps one process-wide record per package and hands each out by mutable reference, so a
 * providing package fills its record through the same accessor that callers read it with. The
 * records have static storage and start with null in every field, which is the state ENTRY_POINT
 * tests for before a call; a null field leads to the missing-entry report. The line number
 * accessors work on the scanner's variable once it is registered and on a local one until then.
 */
#include "core/utils/entry_points.h"

#include "core/utils/fatal_reports.h"

namespace {
NodePkgEntryPoints node_pkg_entry_points;
CInitEntryPoints cinit_entry_points;
CompileEntryPoints compile_entry_points;
SymbTableEntryPoints symb_table_entry_points;
FlattenerEntryPoints flattener_entry_points;
ParserEntryPoints parser_entry_points;
DdEncEntryPoints dd_enc_entry_points;
SatBmcEntryPoints sat_bmc_entry_points;
PropTraceEntryPoints prop_trace_entry_points;
HrcEntryPoints hrc_entry_points;
ZentReaderEntryPoints zent_reader_entry_points;
TraceEntryPoints trace_entry_points;
QeEntryPoints qe_entry_points;
AbstractionEntryPoints abstraction_entry_points;
ZentrovEntryPoints zentrov_entry_points;
ClusterEntryPoints cluster_entry_points;
int runtime_yylineno = 0;

int* yylineno_variable() {
    return parser_entry_points.brannoc_yylineno != nullptr ? parser_entry_points.brannoc_yylineno
                                                           : &runtime_yylineno;
}
} // namespace

NodePkgEntryPoints& EntryPoints_node_pkg() {
    return node_pkg_entry_points;
}
CInitEntryPoints& EntryPoints_cinit() {
    return cinit_entry_points;
}
CompileEntryPoints& EntryPoints_compile() {
    return compile_entry_points;
}
SymbTableEntryPoints& EntryPoints_symb_table() {
    return symb_table_entry_points;
}
FlattenerEntryPoints& EntryPoints_flattener() {
    return flattener_entry_points;
}
ParserEntryPoints& EntryPoints_parser() {
    return parser_entry_points;
}
DdEncEntryPoints& EntryPoints_dd_enc() {
    return dd_enc_entry_points;
}
SatBmcEntryPoints& EntryPoints_sat_bmc() {
    return sat_bmc_entry_points;
}
PropTraceEntryPoints& EntryPoints_prop_trace() {
    return prop_trace_entry_points;
}
ZentReaderEntryPoints& EntryPoints_zent_reader() {
    return zent_reader_entry_points;
}
HrcEntryPoints& EntryPoints_hrc() {
    return hrc_entry_points;
}
TraceEntryPoints& EntryPoints_trace() {
    return trace_entry_points;
}
QeEntryPoints& EntryPoints_qe() {
    return qe_entry_points;
}
AbstractionEntryPoints& EntryPoints_abstraction() {
    return abstraction_entry_points;
}
ZentrovEntryPoints& EntryPoints_zentrov() {
    return zentrov_entry_points;
}
ClusterEntryPoints& EntryPoints_cluster() {
    return cluster_entry_points;
}

int EntryPoints_get_yylineno(void) {
    return *yylineno_variable();
}

void EntryPoints_set_yylineno(int line) {
    *yylineno_variable() = line;
}

void EntryPoints_report_missing(const char* name, const char* file, int line,
                                const char* function) {
    // Names the field before the process ends. Control must not come back from here, because
    // ENTRY_POINT would then yield the null pointer to its caller.
    std::fprintf(stderr, "entry point %s is not registered\n", name);
    Utils_report_unreachable_code(file, line, function);
}
