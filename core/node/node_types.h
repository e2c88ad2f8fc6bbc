#ifndef CORE_NODE_NODE_TYPES_H
#define CORE_NODE_NODE_TYPES_H

// Node-type codes: the type of every expression node. The model grammar maps its tokens to
// these codes in its actions and must use this header rather than numbers of its own. Core
// expression types occupy 100 to 255 (100 and 255 only bound the range), PSL operators 1000 to
// 1061, property patterns 10001 to 10007. Walkers, printers, checkers and encoders switch on these
// values, so they never change. The names are those the s-expression printer prints.

enum NodeTypeRange {
    NODE_TYPE_CORE_FIRST = 100,
    NODE_TYPE_CORE_COUNT = 156, // 100 to 255
    NODE_TYPE_PSL_FIRST = 1000,
    NODE_TYPE_PSL_COUNT = 62, // 1000 to 1061
    NODE_TYPE_PATTERN_FIRST = 10001,
    NODE_TYPE_PATTERN_COUNT = 7, // 10001 to 10007
};

enum NodeType {
    CORE_RANGE_BEGIN = 100,

    TRANS = 101,
    INIT = 102,
    INVAR = 103,
    ASSIGN = 104,
    FAIRNESS = 105,
    JUSTICE = 106,
    COMPASSION = 107,
    SPEC = 108,
    LTLSPEC = 109,
    PSLSPEC = 110,
    INVARSPEC = 111,
    COMPUTE = 112,
    DEFINE = 113,
    ISA = 114,
    GOTO = 115,
    CONSTRAINT = 116,
    MODULE = 117,
    PROCESS = 118,
    MODTYPE = 119,
    LAMBDA = 120,
    CONSTANTS = 121,
    PRED = 122,
    ATTIME = 123,
    PREDS_LIST = 124,
    MIRROR = 125,
    DEFINE_PROPERTY = 126,
    SYNTAX_ERROR = 127,
    UNUSED_CODE_128 = 128,
    UNUSED_CODE_129 = 129,
    FAILURE = 130,

    CONTEXT = 131,
    EU = 132,
    AU = 133,
    EBU = 134,
    ABU = 135,
    MINU = 136,
    MAXU = 137,
    VAR = 138,
    FROZENVAR = 139,
    IVAR = 140,
    BOOLEAN = 141,
    ARRAY = 142,
    SCALAR = 143,
    CONS = 144,
    BDD = 145,
    SEMI = 146,
    EQDEF = 147,
    TWODOTS = 148,
    FALSE = 149,
    TRUE = 150,
    SELF = 151,
    CASE = 152,
    COLON = 153,
    IFTHENELSE = 154,
    SIMPWFF = 155,
    NEXTWFF = 156,
    LTLWFF = 157,
    CTLWFF = 158,
    COMPWFF = 159,
    ATOM = 160,
    NUMBER = 161,
    COMMA = 162,

    IMPLIES = 163,
    IFF = 164,
    OR = 165,
    XOR = 166,
    XNOR = 167,
    AND = 168,
    NOT = 169,
    EX = 170,
    AX = 171,
    EF = 172,
    AF = 173,
    EG = 174,
    AG = 175,
    S = 176,
    U = 177,
    T = 178,
    V = 179,
    EBF = 180,
    EBG = 181,
    ABF = 182,
    ABG = 183,
    X = 184,
    G = 185,
    F = 186,
    Y = 187,
    Z = 188,
    H = 189,
    O = 190,

    EQUAL = 191,
    NOTEQUAL = 192,
    LT = 193,
    GT = 194,
    LE = 195,
    GE = 196,
    UNION = 197,
    SETIN = 198,
    MOD = 199,
    PLUS = 200,
    MINUS = 201,
    TIMES = 202,
    DIVIDE = 203,
    UMINUS = 204,
    NEXT = 205,
    SMALLINIT = 206,
    DOT = 207,
    BIT = 208,
    RANGE = 209,
    UNSIGNED_WORD = 210,
    SIGNED_WORD = 211,
    INT = 212,
    REAL = 213,
    CONTINUOUS = 214,
    NUMBER_UNSIGNED_WORD = 215,
    NUMBER_SIGNED_WORD = 216,
    NUMBER_FRAC = 217,
    NUMBER_REAL = 218,
    NUMBER_EXP = 219,

    LSHIFT = 220,
    RSHIFT = 221,
    LROTATE = 222,
    RROTATE = 223,
    BIT_SELECTION = 224,
    CONCATENATION = 225,
    CAST_BOOL = 226,
    CAST_WORD1 = 227,
    CAST_SIGNED = 228,
    CAST_UNSIGNED = 229,
    EXTEND = 230,
    WORDARRAY = 231,
    WAREAD = 232,
    WAWRITE = 233,
    UWCONST = 234,
    SWCONST = 235,
    WRESIZE = 236,
    WSIZEOF = 237,
    CAST_TOINT = 238,
    COMPID = 239,
    ARRAY_TYPE = 240,
    ARRAY_DEF = 241,
    NFUNCTION = 242,
    NFUNCTION_TYPE = 243,
    FUN = 244,
    COUNT = 245,
    FLOOR = 246,
    ITYPE = 247,
    WORDARRAY_TYPE = 248,
    ARRAY_VALUE = 249, // an array value made by flattening: NUMBER(count), entry vector
    CONSTARRAY = 250,
    UNUSED_CODE_251 = 251,
    INTARRAY_TYPE = 252,
    TYPEOF = 253,
    CAST_TO_UNSIGNED_WORD = 254,

    CORE_RANGE_END = 255,
};

// PSL operators. A node of the PSL reader carries one of these codes, or a core code for the core
// operators that PSL embeds (AND, OR, BOOLEAN, ...). 1000 only opens the range.
enum PslNodeType {
    PSL_RANGE_BEGIN = 1000,

    PSL_OP_SERE_BRACES = 1001,   // {L}
    PSL_OP_SERE_CONCAT = 1002,   // {L; R}
    PSL_OP_SERE_FUSION = 1003,   // {L : R}
    PSL_OP_SERE_COMPOUND = 1004, // {l op r}, op the type of L
    PSL_OP_SERE_REPEAT = 1005,   // {l[op R]}, op the type of L
    PSL_OP_BRACE_CONCAT = 1006,  // {L}
    PSL_OP_REPLICATED = 1007,    // (L : R), a replicated property
    PSL_OP_INFINITY = 1008,
    PSL_OP_FORALL = 1009,
    PSL_OP_FORANY = 1010,
    PSL_OP_SUFFIX_OVERLAP = 1011, // |->
    PSL_OP_SUFFIX_DIAMOND = 1012, // <>->
    PSL_OP_SUFFIX_NEXT = 1013,    // |=>
    PSL_OP_ALWAYS = 1014,
    PSL_OP_NEVER = 1015,
    PSL_OP_EVENTUALLY_S = 1016,
    PSL_OP_WITHIN_S = 1017,
    PSL_OP_WITHIN = 1018,
    PSL_OP_WITHIN_SI = 1019,
    PSL_OP_WITHIN_I = 1020,
    PSL_OP_WHILENOT_S = 1021,
    PSL_OP_WHILENOT = 1022,
    PSL_OP_WHILENOT_SI = 1023,
    PSL_OP_WHILENOT_I = 1024,
    PSL_OP_NEXT_EVENT_A_S = 1025,
    PSL_OP_NEXT_EVENT_A = 1026,
    PSL_OP_NEXT_EVENT_E_S = 1027,
    PSL_OP_NEXT_EVENT_E = 1028,
    PSL_OP_NEXT_EVENT_S = 1029,
    PSL_OP_NEXT_EVENT = 1030,
    PSL_OP_NEXT_A_S = 1031,
    PSL_OP_NEXT_E_S = 1032,
    PSL_OP_NEXT_A = 1033,
    PSL_OP_NEXT_E = 1034,
    PSL_OP_NEXT_S = 1035,
    PSL_OP_NEXT = 1036,
    PSL_OP_BEFORE_S = 1037,
    PSL_OP_BEFORE = 1038,
    PSL_OP_BEFORE_SI = 1039,
    PSL_OP_BEFORE_I = 1040,
    PSL_OP_UNTIL_S = 1041,
    PSL_OP_UNTIL = 1042,
    PSL_OP_UNTIL_SI = 1043,
    PSL_OP_UNTIL_I = 1044,
    PSL_OP_ABORT = 1045,
    PSL_OP_X_S = 1046,
    PSL_OP_X = 1047,
    PSL_OP_W = 1048,
    PSL_OP_DOUBLE_BAR = 1049, // ||
    PSL_OP_DOUBLE_AMP = 1050, // &&
    PSL_OP_OR_WORD = 1051,    // or
    PSL_OP_CARET = 1052,      // ^
    PSL_OP_REP_STAR = 1053,   // [*
    PSL_OP_REP_EQ = 1054,     // [=
    PSL_OP_REP_GOTO = 1055,   // [->
    PSL_OP_REP_PLUS = 1056,   // [+]
    PSL_OP_TILDE = 1057,
    PSL_OP_DOUBLE_EQ = 1058,
    PSL_OP_RANGE = 1059, // L:R
    PSL_OP_ITE = 1060,
    PSL_OP_SELECT = 1061,
};

// Property patterns (DEFINE_PROPERTY bodies). Each takes its operands as CONS pairs; the delays
// of the two ALWAYS patterns are expressions or DELAY_EVENT(expression, NUMBER).
enum PatternNodeType {
    INITIALLY_HOLDS = 10001,
    INITIALLY_HOLDS_AFTER = 10002,
    INITIALLY_OCCURS = 10003,
    INITIALLY_OCCURS_AFTER = 10004,
    ALWAYS_HOLDS_AFTER = 10005,
    ALWAYS_OCCURS_AFTER = 10006,
    DELAY_EVENT = 10007,
};

#endif
