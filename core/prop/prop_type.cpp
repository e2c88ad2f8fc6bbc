#include "core/prop/prop_type.h"

#include "core/utils/fatal_reports.h"

#include <cstdio>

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
        std::printf("COMPID unhandled!");
        std::fflush(stdout);
        error_unreachable_code();
    }
    error_unreachable_code();
}
