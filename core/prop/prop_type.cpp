/*
 * Translates property kinds into a display name, a node type and a parser keyword, with one switch
 * per translation. The switches have no default, so a value outside the listed kinds drops out of
 * them into error_unreachable_code. Prop_CompId has only a keyword; the other two translations
 * hand it to a shared helper that prints a message and does not return.
 */
#include "core/prop/prop_type.h"

#include "core/node/node_types.h"
#include "core/utils/fatal_reports.h"

#include <cstdio>

namespace {

[[noreturn]] void compid_unhandled() {
    std::printf("COMPID unhandled!");
    // The message has no newline, so without the flush it could stay in the buffer if the process
    // ends abruptly.
    std::fflush(stdout);
    error_unreachable_code();
}

} // namespace

const char* PropType_to_string(PropType type) {
    switch (type) {
    case Prop_NoType:
        return "NoType";
    case Prop_Ctl:
        return "CTL";
    case Prop_Ltl:
        return "LTL";
    case Prop_Psl:
        return "PSL";
    case Prop_Invar:
        return "Invar";
    case Prop_Compute:
        return "Quantitative";
    case Prop_CompId:
        compid_unhandled();
    }
    error_unreachable_code();
}

int PropType_to_node_type(PropType type) {
    switch (type) {
    case Prop_Ctl:
        return SPEC;
    case Prop_Ltl:
        return LTLSPEC;
    case Prop_Psl:
        return PSLSPEC;
    case Prop_Invar:
        return INVARSPEC;
    case Prop_Compute:
        return COMPUTE;
    case Prop_CompId:
        compid_unhandled();
    case Prop_NoType:
        break;
    }
    error_unreachable_code();
}

const char* PropType_to_parsing_string(PropType type) {
    switch (type) {
    case Prop_NoType:
        return "SIMPWFF ";
    case Prop_Ctl:
        return "CTLWFF ";
    case Prop_Ltl:
        return "LTLWFF ";
    case Prop_Psl:
        return "PSLWFF ";
    case Prop_Invar:
        return "NEXTWFF ";
    case Prop_Compute:
        return "COMPWFF ";
    case Prop_CompId:
        return "COMPID ";
    }
    error_unreachable_code();
}
