#ifndef CORE_BMC_BMC_CONV_H
#define CORE_BMC_BMC_CONV_H

// Conversion of Boolean library expressions into untimed BEs over a BE encoding. Results are
// memoised per symbol table (every sub-expression too) until the table removes a layer or the
// encoding goes; chains of conjuncts of any length are walked without recursion.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/utils/handles.h"
#include "core/utils/slist.h"

// The true BE for null. Variables are the encoding's untimed ones; next(v) is the next-state
// variable of v, or v itself when v is frozen.
be_ptr Bmc_Conv_Bexp2Be(BeEnc_ptr be_enc, node_ptr bexp);
// A new CONS list of the BEs of the list's elements, in order (null for null).
node_ptr Bmc_Conv_BexpList2BeList(BeEnc_ptr be_enc, node_ptr bexp_list);
// The library expression of a BE: AND, IFF and NOT over the names of the untimed variables,
// each under as many X operators as its time. A BE with an if-then-else vertex is an internal
// error.
node_ptr Bmc_Conv_Be2Bexp(BeEnc_ptr be_enc, be_ptr be);
// The assignments of a model of BE literals: per time 0 .. k the states (states[t]) and the
// inputs (inputs[t]), and the frozen variables, each a chain of unshared AND nodes whose left
// children are the assignments (a name or its negation). With scalar set, the bits of scalar
// variables are decoded into EQUAL(variable, value) and every Boolean one becomes EQUAL(variable,
// TRUE or FALSE). The arrays have k + 1 entries; the caller frees arrays and chains.
void Bmc_Conv_get_BeModel2SymbModel(BeEnc_ptr be_enc, Slist_ptr be_model, int k, bool scalar,
                                    node_ptr* frozen, node_ptr** states, node_ptr** inputs);

#endif
