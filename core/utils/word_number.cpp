// The word-number manager: interning, the written form of word constants and its printer.

#include "core/utils/word_number.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "core/utils/word_number_private.h"
#include "quarl/mm.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Values are held in 64-bit integers, so a larger limit would need a wider WordNumberValue as well
// as changes to the shifts and masks below.
const int max_width = 64;

const char* const msg_undefined = "undefined error with a Word constant";
const char* const msg_width_overflow =
    "overflow or underflow in the width specifier of a Word constant";
const char* const msg_no_width = "decimal Word constant without width specifier";
const char* const msg_value_overflow = "overflow or underflow in the value of a Word constant";

// Declared ahead because WordNumberMgr_create installs it before its definition further down.
void word_number_mgr_finalize(Object_ptr object, void* arg);

// Does no checking and no interning; text is null for a number that was not read from a written
// constant. The result must be entered in one of the manager's tables, which is what gets it
// freed.
WordNumber_ptr word_number_create(WordNumberValue value, int width, string_ptr text) {
    WordNumber_ptr number = (WordNumber_ptr)MMalloc(sizeof(WordNumber));
    if (number == nullptr) {
        return nullptr;
    }
    number->value = value;
    number->width = width;
    number->parsed_string = text;
    return number;
}

// Equal value and width give the same pointer, so such numbers can be compared by address. The
// value is stored as given: callers must make sure it has no bits above width, or it becomes a
// separate entry that does not fit its own width.
WordNumber_ptr word_number_intern(WordNumberMgr_ptr self, WordNumberValue value, int width) {
    WordNumber_ptr& slot = (*self->numbers)[WordNumberKey{value, width}];
    if (slot == nullptr) {
        slot = word_number_create(value, width, nullptr);
        if (slot == nullptr) {
            // operator[] has already inserted an empty entry, which must not stay behind. The
            // erase invalidates slot, hence the explicit null return.
            self->numbers->erase(WordNumberKey{value, width});
            return nullptr;
        }
    }
    return slot;
}

// The key is the text alone; value and width matter only when the entry is first made, so they
// must be what that text parses to. These numbers live apart from the plain ones: "0ud8_5" and a
// computed 5 of width 8 are different pointers.
WordNumber_ptr word_number_intern_text(WordNumberMgr_ptr self, const char* text,
                                       WordNumberValue value, int width) {
    string_ptr interned = UStringMgr_find_string(self->strings, text);
    WordNumber_ptr& slot = (*self->parsed_numbers)[interned];
    if (slot == nullptr) {
        slot = word_number_create(value, width, interned);
        if (slot == nullptr) {
            self->parsed_numbers->erase(interned);
            return nullptr;
        }
    }
    return slot;
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // Larger than any base accepted here (at most 36), so read_digits treats the character as bad
    // without a separate test.
    return 99;
}

enum DigitsResult { DIGITS_OK, DIGITS_OVERFLOW, DIGITS_BAD_CHARACTER };

// Reads the whole text as an unsigned number in the base. As the standard conversion does, an
// overflow before the first bad character is reported as the overflow; bad points at the
// offending character otherwise.
DigitsResult read_digits(const char* text, int base, WordNumberValue* value, const char** bad) {
    WordNumberValue result = 0;
    bool overflow = false;
    const char* p = text;
    for (; *p != '\0'; ++p) {
        int digit = digit_value(*p);
        if (digit >= base) {
            break;
        }
        // Tests whether result * base + digit would exceed UINT64_MAX without computing it. In
        // base 10, after 1844674407370955161 a 5 still fits and a 6 does not.
        if (result > (UINT64_MAX - (WordNumberValue)digit) / (WordNumberValue)base) {
            // The scan goes on after an overflow, but the accumulated value has wrapped and must
            // not be used unless the result is DIGITS_OK.
            overflow = true;
        }
        result = result * (WordNumberValue)base + (WordNumberValue)digit;
    }
    *value = result;
    *bad = p;
    if (overflow) {
        return DIGITS_OVERFLOW;
    }
    return *p == '\0' ? DIGITS_OK : DIGITS_BAD_CHARACTER;
}

// The attribute lets the compiler check the arguments against the format; its positions count self
// as the first parameter.
const char* format_error(WordNumberMgr_ptr self, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Formats into the manager's growable buffer, so a long constant only makes a long message.
const char* format_error(WordNumberMgr_ptr self, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy taken beforehand.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        Utils_report_buffer_write_error(__FILE__, __LINE__, __func__);
    }
    self->error_text->assign((size_t)length + 1, '\0');
    std::vsnprintf(&(*self->error_text)[0], (size_t)length + 1, fmt, again);
    va_end(again);
    self->error_text->resize((size_t)length);
    return self->error_text->c_str();
}

// Lets each failing branch of the parser store its message and return null in one statement; a
// caller that wants no message passes null.
WordNumber_ptr parse_error(const char** error_message, const char* message) {
    if (error_message != nullptr) {
        *error_message = message;
    }
    return nullptr;
}

// The process-wide text of WordNumber_to_based_string.
std::string& based_string_buffer() {
    static std::string buffer;
    return buffer;
}

} // namespace

void WordNumber_init(BrannocEnv_ptr env) {
    BrannocEnv_set_value(env, ENV_WORD_NUMBER_MGR, WordNumberMgr_create(env));
}

// Removes the manager from the environment before destroying it. Every WordNumber_ptr obtained
// from it becomes invalid, as do parsed strings and error texts.
void WordNumber_quit(BrannocEnv_ptr env) {
    WordNumberMgr_destroy((WordNumberMgr_ptr)BrannocEnv_remove_value(env, ENV_WORD_NUMBER_MGR));
}

WordNumberMgr_ptr WordNumberMgr_create(BrannocEnv_ptr env) {
    // MMalloc runs no constructors, so the tables and the error text are held through pointers and
    // created with new.
    WordNumberMgr_ptr self = (WordNumberMgr_ptr)MMalloc(sizeof(WordNumberMgr));
    env_object_init(ENV_OBJECT(self), env);
    // Object_destroy gets only the base object; this hook is what leads it to the code that frees
    // the tables and numbers.
    OBJECT(self)->finalize = word_number_mgr_finalize;
    self->numbers = new WordNumberTable();
    self->parsed_numbers = new ParsedWordNumberTable();
    self->strings = UStringMgr_create();
    self->error_text = new std::string();
    return self;
}

void WordNumberMgr_destroy(WordNumberMgr_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

namespace {
// The tables own their numbers, so the entries go first, then the tables that list them. The
// string manager follows, because parsed numbers point at its strings, and the base part is
// finalized last.
void word_number_mgr_finalize(Object_ptr object, void* arg) {
    WordNumberMgr_ptr self = (WordNumberMgr_ptr)object;
    for (auto& entry : *self->numbers) {
        MMfree(entry.second);
    }
    for (auto& entry : *self->parsed_numbers) {
        MMfree(entry.second);
    }
    delete self->numbers;
    delete self->parsed_numbers;
    UStringMgr_destroy(self->strings);
    delete self->error_text;
    env_object_finalize(object, arg);
}
} // namespace

int WordNumberMgr_max_width(void) {
    static int width = 0;
    if (width == 0) {
        width = max_width;
    }
    return width;
}

int WordNumber_max_width(void) {
    return WordNumberMgr_max_width();
}

WordNumber_ptr WordNumberMgr_integer_to_word_number(WordNumberMgr_ptr self, WordNumberValue value,
                                                    int width) {
    return word_number_intern(self, value, width);
}

// Tells whether value is representable in width bits: for width 8, -128..127 when signed and
// 0..255 when unsigned. The width must be at least 1, since width - 1 is used as a shift count.
bool WordNumber_integer_fits(long long value, int width, bool is_signed) {
    if (value < 0) {
        return is_signed && (width > 63 || value >= -(1LL << (width - 1)));
    }
    const int bits = is_signed ? width - 1 : width;
    // With 63 bits or more every non-negative long long fits, and the test comes first because 1LL
    // << 63 would overflow.
    return bits > 62 || value < (1LL << bits);
}

WordNumber_ptr WordNumberMgr_signed_integer_to_word_number(WordNumberMgr_ptr self,
                                                           WordNumberSignedValue value, int width) {
    // The cast wraps modulo 2^64 and the mask keeps the low width bits, so -5 at width 8 becomes
    // 0xFB. A value out of range is cut silently (300 at width 8 gives 44);
    // WordNumber_integer_fits can be asked beforehand.
    return WordNumberMgr_integer_to_word_number(
        self, (WordNumberValue)value & word_number_mask(width), width);
}

// Derives the width from the digit count, so leading zeros matter: "0F" in base 16 has width 8 and
// "F" has width 4. Only bases with a whole number of bits per digit are possible; any other ends
// the process.
WordNumber_ptr WordNumberMgr_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                   int base) {
    int bits_per_digit = 0;
    switch (base) {
    case 2:
        bits_per_digit = 1;
        break;
    case 8:
        bits_per_digit = 3;
        break;
    case 16:
        bits_per_digit = 4;
        break;
    default:
        error_unreachable_code();
    }
    size_t digits = std::strlen(text);
    // Checked before the narrowing to int below. In octal at most 21 digits pass (63 bits), since
    // 22 would need 66.
    if (digits == 0 || digits * (size_t)bits_per_digit > (size_t)max_width) {
        return nullptr;
    }
    return WordNumberMgr_sized_string_to_word_number(self, text, base,
                                                     (int)digits * bits_per_digit);
}

// Unlike the parser of written constants, it reports every failure by null alone: bad base or
// width, empty text, a foreign character, or a value that needs more than width bits.
WordNumber_ptr WordNumberMgr_sized_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                         int base, int width) {
    if (base < 2 || base > 36 || width < 1 || width > max_width || *text == '\0') {
        return nullptr;
    }
    WordNumberValue value = 0;
    const char* bad = nullptr;
    if (read_digits(text, base, &value, &bad) != DIGITS_OK ||
        (value & ~word_number_mask(width)) != 0) {
        return nullptr;
    }
    return WordNumberMgr_integer_to_word_number(self, value, width);
}

// Reads "0", an optional "u" or "s", a base letter, an optional width, "_" and the digits, as in
// "0sd8_100". A wrong prefix or a missing "_" ends the process, so the caller must have checked
// that shape already; errors in width, digits or value come back as null with a message.
WordNumber_ptr WordNumberMgr_parsed_string_to_word_number(WordNumberMgr_ptr self, const char* text,
                                                          const char** error_message) {
    // The first character is the "0" of every constant.
    const char* p = text + 1;
    bool is_signed = false;
    if (*p == 'u' || *p == 's') {
        is_signed = *p == 's';
        ++p;
    }
    int base = 0;
    switch (*p) {
    case 'b':
    case 'B':
        base = 2;
        break;
    case 'o':
    case 'O':
        base = 8;
        break;
    case 'd':
    case 'D':
        base = 10;
        break;
    case 'h':
    case 'H':
        base = 16;
        break;
    default:
        error_unreachable_code();
    }
    ++p;
    if (base != 10) {
        // The sign letter restricts decimal values only. "0sh8_FF" spells out a bit pattern and is
        // accepted, while "0sd8_255" is refused by the range test further down.
        is_signed = false;
    }

    int64_t width = -1;
    if (*p != '_') {
        WordNumberValue specified = 0;
        bool overflow = false;
        for (; *p >= '0' && *p <= '9'; ++p) {
            specified = specified * 10 + (WordNumberValue)(*p - '0');
            if (specified > (WordNumberValue)INT64_MAX) {
                overflow = true;
                specified = (WordNumberValue)INT64_MAX;
            }
        }
        if (overflow) {
            return parse_error(error_message, msg_width_overflow);
        }
        if (*p != '_') {
            error_unreachable_code();
        }
        width = (int64_t)specified;
    }
    ++p;

    std::string digits;
    for (; *p != '\0'; ++p) {
        // Underscores only group digits and must not count towards a derived width: "0b_1010_1010"
        // has width 8.
        if (*p != '_') {
            digits.push_back(*p);
        }
    }

    if (width < 0) {
        // A decimal digit does not stand for a whole number of bits, so no width can be derived
        // from the digit count.
        if (base == 10) {
            return parse_error(error_message, msg_no_width);
        }
        width = (int64_t)digits.size() * (base == 2 ? 1 : base == 8 ? 3 : 4);
    }
    // Must come before the mask and shifts, which rely on a width in 1..64; it also makes the
    // later casts to int lossless. A constant without width and without digits fails here with
    // width 0.
    if (width < 1 || width > max_width) {
        return parse_error(
            error_message,
            format_error(self, "width of a Word constant is out of range 1..%i", max_width));
    }

    WordNumberValue value = 0;
    const char* bad = nullptr;
    switch (read_digits(digits.c_str(), base, &value, &bad)) {
    case DIGITS_OVERFLOW:
        return parse_error(error_message, msg_value_overflow);
    case DIGITS_BAD_CHARACTER:
        return parse_error(
            error_message,
            format_error(self, "erroneous character '%c' in a Word constant value", *bad));
    case DIGITS_OK:
        break;
    }
    if ((value & ~word_number_mask((int)width)) != 0) {
        return parse_error(
            error_message,
            format_error(self, "value of a Word constant %s is outside of its width", text));
    }
    // The limit itself is let through: "0sd8_128" is accepted, and its bits read as signed give
    // -128. "0sd8_129" is refused.
    if (is_signed && value > ((WordNumberValue)1 << (width - 1))) {
        return parse_error(
            error_message,
            format_error(self, "value of a decimal Signed Word constant %s is outside of its width",
                         text));
    }

    // The message is set on success too, so a caller must judge by the returned pointer and not by
    // the message.
    if (error_message != nullptr) {
        *error_message = msg_undefined;
    }
    return word_number_intern_text(self, text, value, (int)width);
}

// Finds or creates in self's tables the counterpart of a number, which may come from another
// manager. Written constants are looked up by their text, so they keep their spelling; others go
// by value and width.
WordNumber_ptr WordNumberMgr_normalize_word_number(WordNumberMgr_ptr self, WordNumber_ptr number) {
    if (number->parsed_string != nullptr) {
        return word_number_intern_text(self, UStringMgr_get_string_text(number->parsed_string),
                                       number->value, number->width);
    }
    return WordNumberMgr_integer_to_word_number(self, number->value, number->width);
}

WordNumberValue WordNumberMgr_max_unsigned_value(int width) {
    return word_number_mask(width);
}

WordNumberValue WordNumberMgr_max_signed_value(int width) {
    return word_number_mask(width - 1);
}

// Returns the bit pattern, not a negative number: for width 8 it is 0x80, which reads as -128.
WordNumberValue WordNumberMgr_min_signed_value(int width) {
    return (WordNumberValue)1 << (width - 1);
}

WordNumberValue WordNumber_get_unsigned_value(WordNumber_ptr self) {
    return self->value;
}

// Fills the bits above width with the sign bit. For 0xFB at width 8, bits becomes
// 0xFFFFFFFFFFFFFFFB; its complement is 4, and -4 - 1 gives -5.
WordNumberSignedValue WordNumber_get_signed_value(WordNumber_ptr self) {
    WordNumberValue bits = self->value;
    if (WordNumber_get_sign(self)) {
        bits |= ~word_number_mask(self->width);
    }
    // Two's-complement conversion without implementation-defined behaviour.
    return bits <= (WordNumberValue)INT64_MAX ? (WordNumberSignedValue)bits
                                              : -(WordNumberSignedValue)(~bits) - 1;
}

// Returns false and leaves *value alone when the chosen reading does not fit an int. 0xFFFFFFFF at
// width 32 fails as unsigned but yields -1 as signed.
bool WordNumber_get_int_value(WordNumber_ptr self, bool is_signed, int* value) {
    if (is_signed) {
        const WordNumberSignedValue v = WordNumber_get_signed_value(self);
        if (v < INT32_MIN || v > INT32_MAX) {
            return false;
        }
        *value = (int)v;
        return true;
    }
    const WordNumberValue v = WordNumber_get_unsigned_value(self);
    if (v > (WordNumberValue)INT32_MAX) {
        return false;
    }
    *value = (int)v;
    return true;
}

int WordNumber_get_width(WordNumber_ptr self) {
    return self->width;
}

// n must lie in 0..63, since shifting a 64-bit value further is undefined; bit 0 is the lowest.
bool WordNumber_get_bit(WordNumber_ptr self, int n) {
    return ((self->value >> n) & 1) != 0;
}

bool WordNumber_get_sign(WordNumber_ptr self) {
    return WordNumber_get_bit(self, self->width - 1);
}

// Null for numbers made from a value; only constants read by
// WordNumberMgr_parsed_string_to_word_number carry their text, which the manager owns.
const char* WordNumber_get_parsed_string(WordNumber_ptr self) {
    return self->parsed_string != nullptr ? UStringMgr_get_string_text(self->parsed_string)
                                          : nullptr;
}

bool WordNumber_is_zero(WordNumber_ptr self) {
    return self->value == 0;
}

// The result lies in one buffer shared by all calls, so the next call overwrites it; two results
// in the same printf argument list would show the same text. The caller must copy it to keep it
// and must not free it.
const char* WordNumber_to_based_string(WordNumber_ptr self, int base, bool is_signed) {
    const char* letter = is_signed ? "s" : "u";
    std::string& buffer = based_string_buffer();
    // The buffer only ever grows. Binary needs the most room, one character per bit, and the extra
    // 20 cover the prefix and terminator: width 8 asks for 28 and uses 14.
    if ((size_t)self->width + 19 >= buffer.size()) {
        buffer.assign((size_t)self->width + 20, '\0');
    }
    char* text = &buffer[0];
    int written = 0;
    switch (base) {
    case 2: {
        written = std::snprintf(text, buffer.size(), "0%sb%d_", letter, self->width);
        SNPRINTF_CHECK(written, buffer.size());
        // Checked once for all the bits, because the loop below stores characters without any
        // bound of its own.
        if ((size_t)written + (size_t)self->width >= buffer.size()) {
            Utils_report_buffer_overflow(__FILE__, __LINE__, __func__);
        }
        for (int bit = self->width - 1; bit >= 0; --bit) {
            text[written++] = WordNumber_get_bit(self, bit) ? '1' : '0';
        }
        text[written] = '\0';
        return text;
    }
    case 8:
        written =
            std::snprintf(text, buffer.size(), "0%so%d_%" PRIo64, letter, self->width, self->value);
        break;
    case 10: {
        bool negative = is_signed && WordNumber_get_sign(self);
        // The magnitude of a negative reading, in unsigned arithmetic.
        WordNumberValue shown =
            negative ? (~self->value + 1) & word_number_mask(self->width) : self->value;
        written = std::snprintf(text, buffer.size(), "%s0%sd%d_%" PRIu64, negative ? "-" : "",
                                letter, self->width, shown);
        break;
    }
    case 16:
        written =
            std::snprintf(text, buffer.size(), "0%sh%d_%" PRIX64, letter, self->width, self->value);
        break;
    default:
        error_unreachable_code();
    }
    SNPRINTF_CHECK(written, buffer.size());
    return text;
}

// Uses the shared buffer, so a text obtained earlier from WordNumber_to_based_string is
// overwritten. The result is that of fprintf: the character count, or a negative number on an
// output error.
int WordNumber_based_print(FILE* file, WordNumber_ptr self, int base, bool is_signed) {
    const char* text = WordNumber_to_based_string(self, base, is_signed);
    if (text == nullptr) {
        return -1;
    }
    return std::fprintf(file, "%s", text);
}
