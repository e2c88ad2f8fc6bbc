#ifndef CORE_BMC_BMC_CONV_H
#define CORE_BMC_BMC_CONV_H

// Conversion of Boolean library expressions into untimed BEs over a BE encoding. Results are
// memoised per symbol table (every sub-expression too) until the table removes a layer or the
// encoding goes; chains of conjuncts of any length are walked without recursion.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/utils/handles.h"

// The true BE for null. Variables are the encoding's untimed ones; next(v) is the next-state
// variable of v, or v itself when v is frozen.
be_ptr Bmc_Conv_Bexp2Be(BeEnc_ptr be_enc, node_ptr bexp);
// A new CONS list of the BEs of the list's elements, in order (null for null).
node_ptr Bmc_Conv_BexpList2BeList(BeEnc_ptr be_enc, node_ptr bexp_list);

#endif
