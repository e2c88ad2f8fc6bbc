#ifndef CORE_PROP_PROP_TYPE_H
#define CORE_PROP_PROP_TYPE_H

// The kinds of properties and their printable names.

typedef enum PropType : int {
    Prop_NoType = 101,
    Prop_Ctl = 102,
    Prop_Ltl = 103,
    Prop_Psl = 104,
    Prop_Invar = 105,
    Prop_Compute = 106,
    Prop_CompId = 107,
} PropType;

// "NoType", "CTL", "LTL", "PSL", "Invar" or "Quantitative". COMPID has no name: it prints
// "COMPID unhandled!" and, like any value outside the kinds, ends as unreachable code.
const char* PropType_to_string(PropType type);
// The node that wraps a formula of the kind (SPEC, LTLSPEC, PSLSPEC, INVARSPEC,
// COMPUTE); NoType and COMPID have none and end like PropType_to_string.
int PropType_to_node_type(PropType type);
// The parser's start keyword of the kind ("SIMPWFF ", "CTLWFF ", ...).
const char* PropType_to_parsing_string(PropType type);

#endif
