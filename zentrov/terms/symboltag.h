// Operator tags of the interpreted function symbols.
#ifndef ZENTROV_TERMS_SYMBOLTAG_H
#define ZENTROV_TERMS_SYMBOLTAG_H

#include <cstdint>
#include <string>

namespace zent {
namespace SymbolTag {

// The numbers are part of the interface: dispatch tables and the flat API
// hand them out as they stand.
enum tag : std::uint32_t {
    UNKNOWN = 0,
    TRUE = 1,
    FALSE = 2,
    AND = 3,
    OR = 4,
    NOT = 5,
    IFF = 6,
    PLUS = 7,
    TIMES = 8,
    FLOOR = 9,
    LEQ = 10,
    EQ = 11,
    ITE = 12,
    INT_MOD_CONGR = 13,
    BV_CONCAT = 14,
    BV_EXTRACT = 15,
    BV_NOT = 16,
    BV_AND = 17,
    BV_OR = 18,
    BV_XOR = 19,
    BV_ULT = 20,
    BV_SLT = 21,
    BV_ULE = 22,
    BV_SLE = 23,
    BV_COMP = 24,
    BV_NEG = 25,
    BV_ADD = 26,
    BV_SUB = 27,
    BV_MUL = 28,
    BV_UDIV = 29,
    BV_SDIV = 30,
    BV_UREM = 31,
    BV_SREM = 32,
    BV_LSHL = 33,
    BV_LSHR = 34,
    BV_ASHR = 35,
    BV_ROL = 36,
    BV_ROR = 37,
    BV_ZEXT = 38,
    BV_SEXT = 39,
    ARRAY_READ = 40,
    ARRAY_WRITE = 41,
    ARRAY_CONST = 42,
    FP_EQ = 43,
    FP_LT = 44,
    FP_LE = 45,
    FP_NEG = 46,
    FP_ADD = 47,
    FP_SUB = 48,
    FP_MUL = 49,
    FP_DIV = 50,
    FP_CAST = 51,
    FP_FROM_SBV = 52,
    FP_FROM_UBV = 53,
    FP_TO_BV = 54,
    FP_AS_IEEEBV = 55,
    FP_ISNAN = 56,
    FP_ISINF = 57,
    FP_ISZERO = 58,
    FP_ISSUBNORMAL = 59,
    FP_FROM_IEEEBV = 60,
    INT_FROM_UBV = 61,
    INT_FROM_SBV = 62,
    INT_TO_BV = 63,
};

// "SymbolTag::" and the enumerator name; "" for a value outside 0..63.
std::string to_str(tag t);

} // namespace SymbolTag
} // namespace zent

#endif
