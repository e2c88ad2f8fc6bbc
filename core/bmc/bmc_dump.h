#ifndef CORE_BMC_BMC_DUMP_H
#define CORE_BMC_BMC_DUMP_H

// Bounded problems written to files: DIMACS CNF with the table of model variables per time, or
// the problem's circuit in the daVinci or GDL formats. File names come from a template whose
// macros are the model file, bound, loopback and property index; the extension is appended.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/utils/handles.h"

#include <cstdio>

enum Bmc_DumpType {
    BMC_DUMP_NONE = 0,
    BMC_DUMP_DIMACS = 1,
    BMC_DUMP_DA_VINCI = 2,
    BMC_DUMP_GDL = 3,
};

// k is the bound, l the loopback (as its text goes into the name); nothing for BMC_DUMP_NONE.
void Bmc_Dump_WriteProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, Prop_ptr prop, const int k,
                           const int loop, const int dump_type, const char* dump_fname_template);
// 0 on success, 1 when the file cannot be opened.
int Bmc_Dump_DimacsProblemFilename(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf,
                                   const char* filename, const int k);
int Bmc_Dump_DimacsInvarProblemFilename(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf,
                                        const char* filename);
// The DIMACS text of a problem of length k (1 for an invariant problem).
void Bmc_Dump_DimacsProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, const int k,
                            FILE* dimacsfile);
void Bmc_Dump_DimacsInvarProblem(const BeEnc_ptr be_enc, const Be_Cnf_ptr cnf, FILE* dimacsfile);

#endif
