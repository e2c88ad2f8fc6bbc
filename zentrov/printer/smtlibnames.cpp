// Texts of symbols, sorts, names and numerals in SMT-LIB 1 and 2.
#include "zentrov/printer/smtlibprinter.h"

#include "zentrov/terms/scriptnames.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/ieeefloat.h"

#include <gmp.h>

#include <cstring>
#include <sstream>

namespace zent {

namespace {

// Plain range tests, unlike isalpha, don't depend on the locale and are defined for negative char
// values. Bytes outside ASCII are never letters here.
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Characters of an SMT-LIB 2 simple symbol besides letters and digits.
bool is_symbol_punctuation(char c) {
    // strchr also finds the terminating zero of its string, so without the first test a zero byte
    // would count as punctuation.
    return c != '\0' && std::strchr("~!@$%^&*_-+=<>.?/", c) != nullptr;
}

// Words the SMT-LIB 2 reader takes for keywords of its grammar, and the
// standard's other reserved words: as symbols they are written quoted.
bool is_reserved_word(const std::string& name) {
    static const char* const words[] = {"!",
                                        "_",
                                        "as",
                                        "let",
                                        "forall",
                                        "exists",
                                        "par",
                                        "NUMERAL",
                                        "DECIMAL",
                                        "STRING",
                                        "set-logic",
                                        "declare-sort",
                                        "define-sort",
                                        "declare-fun",
                                        "define-fun",
                                        "push",
                                        "pop",
                                        "assert",
                                        "check-sat",
                                        "get-assertions",
                                        "get-unsat-core",
                                        "get-proof",
                                        "set-option",
                                        "get-info",
                                        "set-info",
                                        "get-assignment",
                                        "get-model",
                                        "get-value",
                                        "exit",
                                        "get-interpolant",
                                        "check-allsat",
                                        "check-sat-assumptions",
                                        "get-unsat-assumptions",
                                        "reset-assertions",
                                        ".internal-parse-terms"};
    for (const char* word : words) {
        // Compares the whole name and minds case: let is reserved, Let and let1 are not.
        if (name == word) {
            return true;
        }
    }
    return false;
}

// A non-negative integral number as a GMP integer.
class Integer {
public:
    // The value is held as a rational of which get() hands out only the numerator. That is the
    // full value only because an integral number has denominator 1.
    explicit Integer(const QNumber& n) {
        mpq_init(q_);
        n.to_mpq(q_);
    }
    ~Integer() { mpq_clear(q_); }
    // A copy would share the GMP storage, and both destructors would clear it.
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;

    // Points into this object, so the result must not outlive it.
    mpz_srcptr get() const { return mpq_numref(q_); }

private:
    mpq_t q_;
};

} // namespace

// Fills the tables that the to_smtlib overloads consult first. sort_names and symbol_names are
// keyed by the very type or symbol, tag_names by operator kind, so that one entry serves an
// operator at every width or type. An interpreted symbol found in none of them must be a numeral
// or have an indexed form, or printing it throws.
void SmtLibTermPrinter::fill_name_tables() {
    TermManager* tm = term_manager;
    sort_names[tm->get_rational_type()] = "Real";
    sort_names[tm->get_integer_type()] = "Int";
    symbol_names[tm->get_true_symbol()] = "true";
    symbol_names[tm->get_false_symbol()] = "false";
    symbol_names[tm->get_and_symbol()] = "and";
    symbol_names[tm->get_or_symbol()] = "or";
    symbol_names[tm->get_not_symbol()] = "not";
    // Version 1 has a connective of its own for equivalence; version 2 uses equality on Bool.
    symbol_names[tm->get_iff_symbol()] = smtlib1 ? "iff" : "=";
    // Integer and rational operators are separate symbols with the same text; the sorts of the
    // arguments tell them apart for a reader.
    symbol_names[tm->get_rational_sum_symbol()] = "+";
    symbol_names[tm->get_integer_sum_symbol()] = "+";
    symbol_names[tm->get_rational_product_symbol()] = "*";
    symbol_names[tm->get_integer_product_symbol()] = "*";
    symbol_names[tm->get_rational_order_symbol()] = "<=";
    symbol_names[tm->get_integer_order_symbol()] = "<=";
    symbol_names[tm->get_floor_symbol()] = "to_int";
    // Bool gets no entry for version 1, so that asking for its sort text reaches the exception in
    // to_smtlib.
    if (!smtlib1) {
        sort_names[tm->get_bool_type()] = "Bool";
        sort_names[tm->get_fprounding_type()] = "RoundingMode";
        symbol_names[tm->get_fprounding_even()] = "RNE";
        symbol_names[tm->get_fprounding_zero()] = "RTZ";
        symbol_names[tm->get_fprounding_plus_inf()] = "RTP";
        symbol_names[tm->get_fprounding_minus_inf()] = "RTN";
    }

    static const std::pair<SymbolTag::tag, const char*> both[] = {
        {SymbolTag::EQ, "="},
        {SymbolTag::ITE, "ite"},
        {SymbolTag::BV_CONCAT, "concat"},
        {SymbolTag::BV_NOT, "bvnot"},
        {SymbolTag::BV_AND, "bvand"},
        {SymbolTag::BV_OR, "bvor"},
        {SymbolTag::BV_XOR, "bvxor"},
        {SymbolTag::BV_ULT, "bvult"},
        {SymbolTag::BV_SLT, "bvslt"},
        {SymbolTag::BV_ULE, "bvule"},
        {SymbolTag::BV_SLE, "bvsle"},
        {SymbolTag::BV_COMP, "bvcomp"},
        {SymbolTag::BV_NEG, "bvneg"},
        {SymbolTag::BV_ADD, "bvadd"},
        {SymbolTag::BV_SUB, "bvsub"},
        {SymbolTag::BV_MUL, "bvmul"},
        {SymbolTag::BV_UDIV, "bvudiv"},
        {SymbolTag::BV_SDIV, "bvsdiv"},
        {SymbolTag::BV_UREM, "bvurem"},
        {SymbolTag::BV_SREM, "bvsrem"},
        {SymbolTag::BV_LSHL, "bvshl"},
        {SymbolTag::BV_LSHR, "bvlshr"},
        {SymbolTag::BV_ASHR, "bvashr"},
        {SymbolTag::ARRAY_READ, "select"},
        {SymbolTag::ARRAY_WRITE, "store"},
    };
    // In version 1 these tags stay out of the table, so such a symbol falls through to
    // indexed_symbol and ends in its exception.
    static const std::pair<SymbolTag::tag, const char*> smtlib2_only[] = {
        {SymbolTag::FP_EQ, "fp.eq"},
        {SymbolTag::FP_LT, "fp.lt"},
        {SymbolTag::FP_LE, "fp.leq"},
        {SymbolTag::FP_NEG, "fp.neg"},
        {SymbolTag::FP_ADD, "fp.add"},
        {SymbolTag::FP_SUB, "fp.sub"},
        {SymbolTag::FP_MUL, "fp.mul"},
        {SymbolTag::FP_DIV, "fp.div"},
        {SymbolTag::FP_AS_IEEEBV, "FP_AS_IEEEBV"},
        {SymbolTag::FP_ISNAN, "fp.isNaN"},
        {SymbolTag::FP_ISINF, "fp.isInfinite"},
        {SymbolTag::FP_ISZERO, "fp.isZero"},
        {SymbolTag::FP_ISSUBNORMAL, "fp.isSubnormal"},
        {SymbolTag::INT_FROM_UBV, "ubv_to_int"},
        {SymbolTag::INT_FROM_SBV, "sbv_to_int"},
    };
    for (const auto& entry : both) {
        tag_names[entry.first] = entry.second;
    }
    if (!smtlib1) {
        for (const auto& entry : smtlib2_only) {
            tag_names[entry.first] = entry.second;
        }
    }
}

bool SmtLibTermPrinter::is_interpreted(const Symbol* symbol) const {
    return term_manager->is_interpreted(symbol);
}

void SmtLibTermPrinter::unprintable(const Symbol* symbol) const {
    throw error(std::string("can't print interpreted symbol ") + symbol->get_name() +
                "in SMT-LIB format");
}

// The order of the steps matters: a text stored for this very symbol wins, and the steps below the
// test for uninterpreted symbols count on an interpreted one. Numerals and indexed operators are
// stored once worked out, so a number format changed later would not reach numerals already
// printed.
std::string SmtLibTermPrinter::to_smtlib(const Symbol* symbol) {
    auto known = symbol_names.find(symbol);
    if (known != symbol_names.end()) {
        return known->second;
    }
    TermManager* tm = term_manager;
    if (tm->is_equality(symbol, nullptr)) {
        return symbol_names[symbol] = "=";
    }
    if (tm->is_term_ite(symbol, nullptr)) {
        return symbol_names[symbol] = "ite";
    }
    // The name is passed through the quoting rules of the string overload. Nothing is stored, so
    // this path is taken again on the next request.
    if (!is_interpreted(symbol)) {
        return to_smtlib(script_symbol_text(symbol->get_name()));
    }
    auto tag_name = tag_names.find(tm->get_tag(symbol));
    if (tag_name != tag_names.end()) {
        return tag_name->second;
    }
    QNumber value;
    // The type decides how a value is written: 5 is 5 as an Int but (_ bv5 8) as an 8-bit vector
    // in the default format. The plain number is therefore the last choice.
    if (tm->is_number(symbol, &value)) {
        const DataType* type = symbol->get_output_type();
        unsigned long w;
        unsigned long e;
        unsigned long m;
        std::string text;
        if (tm->is_bv_type(type, &w)) {
            text = bv_numeral(value, w);
        } else if (tm->is_fp_type(type, &e, &m)) {
            if (smtlib1) {
                unprintable(symbol);
            }
            text = fp_numeral(value, e, m);
        } else {
            // This overload takes the number by reference and strips its sign, so value must not
            // be read afterwards.
            text = to_smtlib(value);
        }
        return symbol_names[symbol] = text;
    }
    std::string text = indexed_symbol(symbol);
    return symbol_names[symbol] = text;
}

// Builds the text of operators that carry numbers in their name. The is_ predicates both test the
// symbol and fill in the variables, so an index may be read only after its predicate has returned
// true. A symbol that matches no form ends in an exception, not in an empty text.
std::string SmtLibTermPrinter::indexed_symbol(const Symbol* symbol) {
    TermManager* tm = term_manager;
    std::ostringstream text;
    unsigned long i;
    unsigned long j;
    unsigned long w;
    unsigned long e;
    unsigned long m;
    unsigned long e0;
    unsigned long m0;
    SymbolTag::tag tag = tm->get_tag(symbol);
    if (tag == SymbolTag::INT_MOD_CONGR && tm->is_int_modular_congruence(symbol, nullptr)) {
        QNumber k;
        // The call above only tested the symbol; this one fetches the modulus. For 3 the texts are
        // divisible[3] and (_ divisible 3).
        tm->is_int_modular_congruence(symbol, &k);
        if (smtlib1) {
            text << "divisible[" << k.to_str() << "]";
        } else {
            text << "(_ divisible " << k.to_str() << ")";
        }
        return text.str();
    }
    // With i = 7 and j = 0 this gives extract[7:0] in version 1 and (_ extract 7 0) in version 2.
    if (tag == SymbolTag::BV_EXTRACT && tm->is_bv_extract(symbol, &i, &j, &w)) {
        if (smtlib1) {
            text << "extract[" << i << ":" << j << "]";
        } else {
            text << "(_ extract " << i << " " << j << ")";
        }
        return text.str();
    }
    const char* indexed_op = nullptr;
    // These four share one text shape with a single index. The width w is fetched but not printed,
    // as it follows from the operand. A predicate that says no leaves indexed_op null, and the
    // search goes on below.
    switch (tag) {
    case SymbolTag::BV_ROL:
        indexed_op = tm->is_bv_rotate_left(symbol, &i, &w) ? "rotate_left" : nullptr;
        break;
    case SymbolTag::BV_ROR:
        indexed_op = tm->is_bv_rotate_right(symbol, &i, &w) ? "rotate_right" : nullptr;
        break;
    case SymbolTag::BV_ZEXT:
        indexed_op = tm->is_bv_zero_extend(symbol, &i, &w) ? "zero_extend" : nullptr;
        break;
    case SymbolTag::BV_SEXT:
        indexed_op = tm->is_bv_sign_extend(symbol, &i, &w) ? "sign_extend" : nullptr;
        break;
    default:
        break;
    }
    if (indexed_op) {
        if (smtlib1) {
            text << indexed_op << "[" << i << "]";
        } else {
            text << "(_ " << indexed_op << " " << i << ")";
        }
        return text.str();
    }
    const DataType* index;
    const DataType* element;
    if (tag == SymbolTag::ARRAY_CONST && tm->is_array_const(symbol, &index, &element)) {
        const DataType* result = symbol->get_output_type();
        // The full array sort has to be spelled out, because the element given as argument does
        // not reveal the index sort.
        if (!smtlib1) {
            text << "(as const " << to_smtlib(result) << ")";
            return text.str();
        }
        const DataType* integer = tm->get_integer_type();
        unsigned long wi;
        unsigned long we;
        // Version 1 knows just two kinds of array here, matching the sort texts: const goes with
        // Array, and const[32:8] with Array[32:8]. Other index or element types end in the
        // exception.
        if (index == integer && element == integer) {
            return "const";
        }
        if (tm->is_bv_type(index, &wi) && tm->is_bv_type(element, &we)) {
            text << "const[" << wi << ":" << we << "]";
            return text.str();
        }
        unprintable(symbol);
    }
    // None of the operators below has a version 1 form, so the switch can write version 2 text
    // without asking.
    if (smtlib1) {
        unprintable(symbol);
    }
    switch (tag) {
    case SymbolTag::FP_CAST:
        // e0 and m0 are the other format of the cast and are not printed. SMT-LIB counts the
        // hidden bit in the significand width while m leaves it out, hence m + 1: single precision
        // with e = 8 and m = 23 gives (_ to_fp 8 24).
        if (tm->is_fp_cast(symbol, &e0, &m0, &e, &m)) {
            text << "(_ to_fp " << e << " " << m + 1 << ")";
            return text.str();
        }
        break;
    case SymbolTag::FP_FROM_SBV:
        // The same text as for a cast: to_fp is overloaded in SMT-LIB, and the sorts of its
        // arguments select the conversion. The unsigned one takes the same arguments as this one
        // and so needs a name of its own.
        if (tm->is_fp_from_sbv(symbol, &w, &e, &m)) {
            text << "(_ to_fp " << e << " " << m + 1 << ")";
            return text.str();
        }
        break;
    case SymbolTag::FP_FROM_UBV:
        if (tm->is_fp_from_ubv(symbol, &w, &e, &m)) {
            text << "(_ to_fp_unsigned " << e << " " << m + 1 << ")";
            return text.str();
        }
        break;
    case SymbolTag::FP_TO_BV:
        // Only the target width is an index; the source format is known from the argument.
        if (tm->is_fp_to_bv(symbol, &e, &m, &w)) {
            text << "(_ fp.to_sbv " << w << ")";
            return text.str();
        }
        break;
    case SymbolTag::FP_FROM_IEEEBV:
        if (tm->is_fp_from_ieeebv(symbol, &e, &m)) {
            text << "(_ to_fp " << e << " " << m + 1 << ")";
            return text.str();
        }
        break;
    case SymbolTag::INT_TO_BV:
        if (tm->is_int_to_bv(symbol, &w)) {
            text << "(_ to_bv " << w << ")";
            return text.str();
        }
        break;
    default:
        break;
    }
    // Reached by an unknown tag and by a case whose predicate said no. The call throws, which is
    // why no return follows.
    unprintable(symbol);
}

// Composed sorts call this method for their parts, and each finished text is stored under its
// type, so a part shared by many sorts is built once. A type that throws stores nothing and throws
// again next time.
std::string SmtLibTermPrinter::to_smtlib(const DataType* type) {
    auto known = sort_names.find(type);
    if (known != sort_names.end()) {
        return known->second;
    }
    TermManager* tm = term_manager;
    if (smtlib1 && type == tm->get_bool_type()) {
        throw error("SMT-LIB v1 format doesn't have an explicit Bool type");
    }
    std::ostringstream text;
    std::vector<const DataType*> args;
    const DataType* result;
    const DataType* index;
    const DataType* element;
    unsigned long w;
    unsigned long e;
    unsigned long m;
    if (smtlib1) {
        // Version 1 writes a signature as the argument sorts followed by the result. Two Int
        // arguments give "Int Int Int" for an Int result and "Int Int " for a Bool one, since a
        // predicate names no result sort. Asking for the text of Bool would throw.
        if (tm->is_function_type(type, &args, &result)) {
            for (const DataType* a : args) {
                text << to_smtlib(a) << " ";
            }
            if (result != tm->get_bool_type()) {
                text << to_smtlib(result);
            }
        } else if (tm->is_array_type(type, &index, &element)) {
            const DataType* integer = tm->get_integer_type();
            unsigned long wi;
            unsigned long we;
            // The Int to Int array has a bare name; otherwise both sides must be bit vectors, as
            // their widths are all that the text can express.
            if (index == integer && element == integer) {
                text << "Array";
            } else {
                if (!tm->is_bv_type(index, &wi)) {
                    throw error("unsupported index type for Array: " + index->to_str());
                }
                if (!tm->is_bv_type(element, &we)) {
                    throw error("unsupported element type for Array: " + element->to_str());
                }
                text << "Array[" << wi << ":" << we << "]";
            }
        } else if (tm->is_bv_type(type, &w)) {
            text << "BitVec[" << w << "]";
        } else if (tm->is_fp_type(type, nullptr, nullptr) || tm->is_fprounding_type(type)) {
            throw error("type " + type->to_str() + " unsupported in SMT-LIB v1");
        }
    } else if (tm->is_array_type(type, &index, &element)) {
        text << "(Array " << to_smtlib(index) << " " << to_smtlib(element) << ")";
    } else if (tm->is_bv_type(type, &w)) {
        text << "(_ BitVec " << w << ")";
    } else if (tm->is_fp_type(type, &e, &m)) {
        // The extra one is the hidden bit, as in the conversions: e = 5 and m = 10 give (_
        // FloatingPoint 5 11).
        text << "(_ FloatingPoint " << e << " " << m + 1 << ")";
    } else if (type->get_id() != 0 && !type->get_name().empty()) {
        // A declared sort not declared by this printer (a single term, say)
        // keeps its own name, under which the readers know it.
        text << to_smtlib(script_symbol_text(type->get_name()));
    }
    return sort_names[type] = text.str();
}

// Makes a name fit for the script. Version 1 has no quoting, so characters that don't fit are
// replaced by a code; version 2 keeps the name and encloses it in bars where the syntax calls for
// it.
std::string SmtLibTermPrinter::to_smtlib(const std::string& name) {
    std::string text;
    if (smtlib1) {
        // An identifier has to begin with a letter or, here, an underscore: 1x becomes _1x.
        if (name.empty() || !(is_letter(name[0]) || name[0] == '_')) {
            text += '_';
        }
        for (char c : name) {
            if (is_letter(c) || is_digit(c) || c == '_' || c == '.') {
                text += c;
            } else {
                // The character's number stands between _h and _, so x-1 becomes x_h45_1.
                text += "_h";
                text += std::to_string(static_cast<int>(static_cast<signed char>(c)));
                text += '_';
            }
        }
        return text;
    }
    // A leading digit would make a reader see a numeral, and a reserved word would be taken for
    // grammar: let is written as |let|. A digit further on does no harm, so x1 stays bare.
    bool quote = (!name.empty() && is_digit(name[0])) || is_reserved_word(name);
    for (char c : name) {
        if (!(is_letter(c) || is_digit(c) || is_symbol_punctuation(c))) {
            quote = true;
            break;
        }
    }
    if (!quote) {
        return name;
    }
    text += '|';
    for (char c : name) {
        if (c == '|') {
            text += '\\';
        }
        text += c;
    }
    text += '|';
    return text;
}

// SMT-LIB numerals have no sign, so a negative number is written as a negation of its absolute
// value: -3/4 becomes (- (/ 3 4)), or (~ (/ 3 4)) in version 1. The argument is overwritten with
// that absolute value, which callers must allow for.
std::string SmtLibTermPrinter::to_smtlib(QNumber& number) {
    std::string text;
    bool negative = sgn(number) < 0;
    if (negative) {
        number = abs(number);
        text += smtlib1 ? "(~ " : "(- ";
    }
    if (number.is_integer()) {
        text += number.to_str();
    } else {
        text += "(/ " + number.get_num().to_str() + " " + number.get_den().to_str() + ")";
    }
    if (negative) {
        text += ")";
    }
    return text;
}

// Writes exactly width digits from the highest bit down: 5 at width 4 gives #b0101. Bits above the
// width are dropped, which fp_numeral relies on to cut out fields.
std::string SmtLibTermPrinter::to_smtlib_bin(const QNumber& number, unsigned long width) {
    Integer n(number);
    std::string text = "#b";
    text.reserve(width + 2);
    for (unsigned long i = width; i > 0; --i) {
        text += mpz_tstbit(n.get(), i - 1) ? '1' : '0';
    }
    return text;
}

// Each digit covers four bits, so width has to be a multiple of four; bv_numeral turns to binary
// for other widths. The value 10 at width 16 gives #x000a.
std::string SmtLibTermPrinter::to_smtlib_hex(const QNumber& number, unsigned long width) {
    Integer n(number);
    unsigned long digits = width / 4;
    // mpz_get_str needs two more bytes than the digit count, for a sign and the terminating zero.
    // The resize below then cuts the string at that zero.
    std::string hex(mpz_sizeinbase(n.get(), 16) + 2, '\0');
    mpz_get_str(&hex[0], 16, n.get());
    hex.resize(std::strlen(hex.c_str()));
    // Keeps the low digits when there are too many, like the binary form. It also keeps digits -
    // hex.size() below from wrapping around, as both are unsigned.
    if (hex.size() > digits) {
        hex.erase(0, hex.size() - digits);
    }
    return "#x" + std::string(digits - hex.size(), '0') + hex;
}

std::string SmtLibTermPrinter::bv_numeral(const QNumber& value, unsigned long width) const {
    std::ostringstream text;
    if (smtlib1) {
        text << "bv" << value.to_str() << "[" << width << "]";
        return text.str();
    }
    // Without settings the decimal form is used, as for any value other than 1 and 2: 5 at width 8
    // gives (_ bv5 8). Version 1 has returned above with bv5[8] and ignores the setting.
    int format = settings ? settings->bv_number_format : 0;
    // Format 2 asks for hexadecimal, which can't express a width such as 7, so such widths are
    // written in binary.
    if (format == 1 || (format == 2 && width % 4 != 0)) {
        return to_smtlib_bin(value, width);
    }
    if (format == 2) {
        return to_smtlib_hex(value, width);
    }
    text << "(_ bv" << value.to_str() << " " << width << ")";
    return text.str();
}

// bits is the packed number: the sign at bit e + m, then e exponent bits, then m fraction bits.
// Infinities and NaN are written by name before the format is looked at, since the real-valued
// form has no text for them.
std::string SmtLibTermPrinter::fp_numeral(const QNumber& bits, unsigned long e,
                                          unsigned long m) const {
    std::ostringstream text;
    IEEEFloat value = IEEEFloat::from_bits(bits, IEEEFloat::format(e, m));
    if (value.is_inf()) {
        text << (value.get_sign() ? "(_ -oo " : "(_ +oo ") << e << " " << m + 1 << ")";
        return text.str();
    }
    if (value.is_nan()) {
        text << "(_ NaN " << e << " " << m + 1 << ")";
        return text.str();
    }
    int format = settings ? settings->fp_number_format : 0;
    // Hands the packed bits as a decimal bit vector to to_fp. For single precision 1.0 this is ((_
    // to_fp 8 24) (_ bv1065353216 32)), where 32 is e + m + 1.
    if (format == 0) {
        text << "((_ to_fp " << e << " " << m + 1 << ") (_ bv" << bits.to_str() << " " << e + m + 1
             << "))";
    } else if (format == 2) {
        text << "((_ to_fp " << e << " " << m + 1 << ") RTZ ";
        // The sign is taken off before the digits are written and comes back as a negation around
        // them, because a numeral can't carry one.
        bool negative = value.get_sign();
        value.set_sign(false);
        if (negative) {
            text << "(- " << value.to_float_str() << ")";
        } else {
            text << value.to_float_str();
        }
        text << ")";
    } else {
        // Splits the bits into the three fields of fp. For -1.0 with e = 5 and m = 10 the bits are
        // 48128: bit 15 is set, the shift by 10 leaves 47 or 101111, of which the low five digits
        // 01111 are the exponent, and the low ten bits are all zero.
        bool sign = BVNumber::test_bit(bits, e + m);
        text << "(fp " << (sign ? "#b1 " : "#b0 ")
             << to_smtlib_bin(BVNumber::bit_right_shift(bits, m), e) << " "
             << to_smtlib_bin(bits, m) << ")";
    }
    return text.str();
}

} // namespace zent
