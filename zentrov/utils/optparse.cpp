/*
 * Keeps a table of typed options, fills them from text and lists them as help. Both parse_option
 * and parse_args end in check_and_store, which checks the text against the option's type and then
 * lets the priority level decide whether it is stored. A lower level number is the stronger one.
 * Command-line arguments are matched by the option's display name, while parse_option and the
 * getters use the registration key. String values are owned by their Option, so copies duplicate
 * them and the destructor frees them.
 */
#include "zentrov/utils/optparse.h"

#include "zentrov/utils/alloc.h"
#include "zentrov/utils/sortimpl.h"
#include "zentrov/utils/tokenizer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace zent {

// --- Option -----------------------------------------------------------------

Option::Option(const std::string& name, OptionType type, const std::string& help, int group,
               int order)
    : name(name), type(type), help(help), group(group), set(false), order(order), level(0) {
    // Zeroing the whole 64-bit word clears whichever member is read later, so a new string option
    // starts with a null pointer.
    value.raw = 0;
}

Option::Option(const Option& other) : type(OPT_FLAG) {
    value.raw = 0;
    copy_from(other);
}

Option& Option::operator=(const Option& other) {
    // Self-assignment has to stop here, because release would free the very text that copy_from
    // then reads.
    if (this != &other) {
        release();
        copy_from(other);
    }
    return *this;
}

Option::~Option() {
    release();
}

void Option::release() {
    // The other types keep plain numbers in the same word, so the type decides whether there is a
    // pointer to free.
    if (type == OPT_STR && value.s != nullptr)
        std::free(value.s);
    value.raw = 0;
}

void Option::copy_from(const Option& other) {
    // The old value is overwritten without being freed, so an option that may hold text must go
    // through release first, as the assignment operator does.
    name = other.name;
    type = other.type;
    help = other.help;
    group = other.group;
    set = other.set;
    order = other.order;
    level = other.level;
    value.raw = 0;
    // Text is duplicated with its terminating zero so that each option frees its own copy, and a
    // null pointer stays null. Types below OPT_STR are copied as raw bits; flags and higher codes
    // keep the zero.
    if (type == OPT_STR) {
        if (other.value.s != nullptr) {
            const std::size_t n = std::strlen(other.value.s) + 1;
            value.s = xmalloc<char>(n);
            std::memcpy(value.s, other.value.s, n);
        }
    } else if (type < OPT_STR) {
        value.raw = other.value.raw;
    }
}

// --- errors -------------------------------------------------------------------

OptionParser::error::error(const std::string& msg, const std::string& option,
                           const std::string& value, const std::string& cmdline)
    : Exception(msg), option_(option), value_(value), cmdline_(cmdline) {
    // The base already holds the message, so the details are appended to it. Parsing -foo=3
    // without such an option reads: unknown option: foo, value: 3, command-line: -foo=3.
    message_stream() << ": " << option << ", value: " << value;
    if (!cmdline.empty())
        message_stream() << ", command-line: " << cmdline;
}

namespace {

// --- value text -----------------------------------------------------------------

bool all_digits(const std::string& text, std::size_t from) {
    // An empty range counts as all digits, which is why parse_int tests for empty text and for a
    // lone minus itself.
    for (std::size_t i = from; i < text.size(); ++i) {
        // The cast matters because isdigit is undefined for a negative char other than EOF.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// A number that does not fit the 32-bit field is refused, not truncated.
bool parse_int(const std::string& text, bool allow_minus, int* out) {
    if (text.empty())
        return false;
    const bool minus = allow_minus && text[0] == '-';
    if (!all_digits(text, minus ? 1 : 0))
        return false;
    if (minus && text.size() == 1) { // a lone minus reads as 0
        *out = 0;
        return true;
    }
    // strtol signals overflow through errno and does not reset it on success, so it is cleared
    // first. With a 64-bit long, 2147483648 converts without ERANGE and is refused by the INT_MAX
    // test, while -2147483648 passes when a minus is allowed.
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Digits with at most one point, no sign or exponent; a value too large for
// single precision is refused instead of becoming infinite.
bool parse_float(const std::string& text, float* out) {
    if (text.empty())
        return false;
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            if (point)
                return false;
            point = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    // From FLT_MAX plus half its last place on, the value rounds to infinity
    // (and converting it would be undefined).
    const double overflow = std::ldexp(double((1 << 25) - 1), 103);
    const double v = std::strtod(text.c_str(), nullptr);
    // The bound equals 2^128 - 2^103 and is itself refused, since that tie rounds up to 2^128.
    // Digits beyond the range of double come back from strtod as infinity and fail the same test.
    if (!(v < overflow))
        return false;
    *out = static_cast<float>(v);
    return true;
}

// Checks text against a type and, when it fits, converts it into `option`
// if the priority rule lets it in.
bool check_and_store(Option& option, const std::string& text, int level) {
    // Parsed values wait in these locals until the level has been compared. Malformed text
    // therefore fails even when a stronger value is held, and a failure leaves the option as it
    // was.
    bool b = false;
    int i = 0;
    float f = 0;
    switch (option.type) {
    case OPT_BOOL:
        if (text != "true" && text != "false")
            return false;
        b = text == "true";
        break;
    case OPT_UINT:
    case OPT_INT:
        if (!parse_int(text, option.type == OPT_INT, &i))
            return false;
        break;
    case OPT_FLOAT:
        if (!parse_float(text, &f))
            return false;
        break;
    case OPT_STR:
        break;
    case OPT_FLAG:
        if (!text.empty())
            return false;
        break;
    default: // other codes take any text and hold only the mark
        break;
    }
    // With a value held at level 1, new text at level 2 is dropped yet reported as accepted, while
    // text at level 1 or 0 replaces it.
    if (option.set && level > option.level)
        return true; // a stronger value is held
    switch (option.type) {
    case OPT_BOOL:
        option.value.b = b;
        break;
    case OPT_UINT:
    case OPT_INT:
        option.value.i = i;
        break;
    case OPT_FLOAT:
        option.value.f = f;
        break;
    case OPT_STR: {
        // The copy is complete before the old text is freed, so value.s points at live memory
        // throughout. The extra byte carries the terminating zero.
        char* copy = xmalloc<char>(text.size() + 1);
        std::memcpy(copy, text.c_str(), text.size() + 1);
        std::free(option.value.s);
        option.value.s = copy;
        break;
    }
    default:
        break;
    }
    option.set = true;
    option.level = level;
    return true;
}

std::string to_lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Wraps a help text to a width: paragraphs at line feeds, longer paragraphs
// packed word by word, each packed line ending with a blank.
void break_into_lines(const std::string& text, unsigned width, std::vector<std::string>& lines) {
    // An empty help text takes this path and still yields one line for print_help to place beside
    // the head.
    if (text.find('\n') == std::string::npos && text.size() <= width) {
        lines.push_back(text);
        return;
    }
    str::Tokenizer::TokenizerImpl<str::Tokenizer::IsDelim> paragraphs(
        text, str::Tokenizer::IsDelim("\n"));
    for (auto p = paragraphs.begin(); p != paragraphs.end(); ++p) {
        const std::string paragraph = *p;
        if (paragraph.size() <= width) {
            lines.push_back(paragraph);
            continue;
        }
        str::Tokenizer::TokenizerImpl<str::Tokenizer::IsSpace> words(paragraph,
                                                                     str::Tokenizer::IsSpace());
        std::string line;
        for (auto w = words.begin(); w != words.end(); ++w) {
            // The extra one is the blank that follows the word. At width 10 a line holding "abcd "
            // takes "efg" (5 + 3 + 1 = 9), but then "hi" would need 12 and starts a new line. A
            // word longer than the width is not split.
            if (line.size() + (*w).size() + 1 > width) {
                lines.push_back(line);
                line.clear();
            }
            line += *w;
            line += ' ';
        }
        // The loop stores a line only when the next word overflows it, so the last one is still
        // pending here.
        lines.push_back(line);
    }
}

} // namespace

// --- OptionParser ---------------------------------------------------------------

OptionParser::OptionParser(OptionBoolStyle style)
    : bool_style(style), num_options(0), num_groups(0), cur_group(0) {}

bool OptionParser::add_option(const std::string& key, const std::string& name, OptionType type,
                              const std::string& help) {
    // The duplicate test comes before the counter moves, so a refused key uses up no sequence
    // number.
    if (options.find(key) != options.end())
        return false;
    // del_option does not lower this count. Sequence numbers are therefore not reused, and sorting
    // by them gives the registration order even after deletions.
    ++num_options;
    options.insert(std::make_pair(key, Option(name, type, help, cur_group, num_options)));
    return true;
}

bool OptionParser::add_option(const std::string& name, OptionType type, const std::string& help) {
    return add_option(name, name, type, help);
}

void OptionParser::set_cur_help_group(const std::string& name) {
    auto it = groups.find(name);
    if (it != groups.end()) {
        cur_group = it->second;
        return;
    }
    // The group is entered in both directions: by name, so that naming it again returns to the
    // same number, and by number, so that print_help can find its heading.
    ++num_groups;
    groups.insert(std::make_pair(name, num_groups));
    group_names.insert(std::make_pair(num_groups, name));
    cur_group = num_groups;
}

bool OptionParser::del_option(const std::string& key) {
    return options.erase(key);
}

const Option* OptionParser::find(const std::string& key) const {
    auto it = options.find(key);
    return it == options.end() ? nullptr : &it->second;
}

Option* OptionParser::get_option(const std::string& key) {
    auto it = options.find(key);
    return it == options.end() ? nullptr : &it->second;
}

bool OptionParser::has_option(const std::string& key, OptionType* type) const {
    const Option* option = find(key);
    if (option != nullptr && type != nullptr)
        *type = option->type;
    return option != nullptr;
}

bool OptionParser::set_option_help(const std::string& key, const std::string& help) {
    Option* option = get_option(key);
    if (option == nullptr)
        return false;
    option->help = help;
    return true;
}

const std::string& OptionParser::get_option_help(const std::string& key) const {
    // The caller receives a reference, so the fallback text must outlive this call.
    static const std::string none;
    const Option* option = find(key);
    return option != nullptr ? option->help : none;
}

bool OptionParser::get_bool_option(const std::string& key, bool* out) const {
    // The union member is read without a look at the option's type, so the key must belong to an
    // option of the matching type. An unknown or unset option leaves *out untouched. The int and
    // float getters work the same way.
    const Option* option = find(key);
    if (option == nullptr || !option->set)
        return false;
    *out = option->value.b;
    return true;
}

bool OptionParser::get_int_option(const std::string& key, int* out) const {
    const Option* option = find(key);
    if (option == nullptr || !option->set)
        return false;
    *out = option->value.i;
    return true;
}

bool OptionParser::get_float_option(const std::string& key, float* out) const {
    const Option* option = find(key);
    if (option == nullptr || !option->set)
        return false;
    *out = option->value.f;
    return true;
}

bool OptionParser::get_str_option(const std::string& key, std::string* out) const {
    // This getter does check the type, because a number in the union must not be read as a
    // pointer. A set option of another type gives the empty text.
    const Option* option = find(key);
    if (option == nullptr || !option->set)
        return false;
    *out = option->type == OPT_STR && option->value.s != nullptr ? option->value.s : "";
    return true;
}

bool OptionParser::get_flag_option(const std::string& key) const {
    const Option* option = find(key);
    return option != nullptr && option->set;
}

void OptionParser::parse_option(const std::string& key, const std::string& value, int level) {
    Option* option = get_option(key);
    if (option == nullptr)
        throw error("unknown option", key, value, "");
    if (!check_and_store(*option, value, level))
        throw error("bad value for option", key, value, "");
}

void OptionParser::split_option(const std::string& arg, std::string* name, std::string* value,
                                std::string* prefix) const {
    // The first character is later dropped unseen, as parse_args has already tested it, but there
    // must be one. In the no_ style, -no_color gives name color and prefix no_; -depth=3 gives
    // name depth and value 3.
    if (arg.empty())
        throw error("bad option format", "", "", "");
    if (bool_style == OPT_BOOL_NO_PREFIX && arg.compare(1, 3, "no_") == 0) {
        *prefix = "no_";
        *name = arg.substr(4);
    } else {
        prefix->clear();
        *name = arg.substr(1);
    }
    // The first equals sign splits, so -define=a=b yields the value a=b. An argument without the
    // sign and one that ends in it both give an empty value.
    const std::string::size_type eq = name->find('=');
    if (eq == std::string::npos) {
        value->clear();
    } else {
        *value = name->substr(eq + 1);
        name->erase(eq);
    }
}

Option* OptionParser::find_by_name(const std::string& name) {
    // The table is keyed by registration key, which may differ from the display name, so a scan is
    // needed. If two options share a name, the first one met in table order is taken.
    for (auto& entry : options) {
        if (entry.second.name == name)
            return &entry.second;
    }
    return nullptr;
}

void OptionParser::parse_args(int argc, const char* const* argv, std::vector<std::string>& rest,
                              int level) {
    // argv[0] is skipped. Options stored before a malformed argument keep their new values when
    // the error is thrown.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool minus = !arg.empty() && arg[0] == '-';
        // In the other two styles a leading plus has no meaning, and such an argument goes to
        // rest.
        const bool plus = bool_style == OPT_BOOL_PLUS_MINUS && !arg.empty() && arg[0] == '+';
        if (!minus && !plus) {
            rest.push_back(arg);
            continue;
        }
        std::string name, value, prefix;
        split_option(arg, &name, &value, &prefix);
        // The switch below replaces value for Booleans, so the text as typed is kept for the error
        // messages.
        const std::string given = value;
        Option* option = find_by_name(name);
        if (option == nullptr)
            throw error("unknown option", name, given, arg);
        const bool boolean = option->type == OPT_BOOL;
        bool well_formed = true;
        switch (bool_style) {
        case OPT_BOOL_NO_PREFIX:
            // The prefix is accepted only on a Boolean without a value, so both -no_depth for an
            // INT option and -no_color=true are refused.
            if (!prefix.empty()) {
                well_formed = boolean && value.empty();
                value = "false";
            } else if (boolean) {
                // A bare Boolean name means true, and in this style -color=true is refused because
                // the value must be empty. Other types pass their text on unchanged.
                well_formed = value.empty();
                value = "true";
            }
            break;
        case OPT_BOOL_PLUS_MINUS:
            if (minus) {
                well_formed = boolean && value.empty();
                value = "false";
            } else if (boolean) {
                well_formed = value.empty();
                value = "true";
            }
            break;
        case OPT_BOOL_VALUE:
            if (boolean) {
                // check_and_store accepts only lower-case true and false, so -color=TRUE has to be
                // folded before it gets there.
                well_formed = !value.empty();
                value = to_lower(value);
            }
            break;
        }
        // The malformed case is tested first, so that a true or false substituted above is not
        // stored for an argument that is about to be refused.
        if (!well_formed || !check_and_store(*option, value, level))
            throw error("bad option format", name, given, arg);
    }
}

std::string OptionParser::head(const Option& option) const {
    if (option.type == OPT_BOOL && bool_style == OPT_BOOL_NO_PREFIX)
        return " -[no_]" + option.name;
    if (option.type == OPT_BOOL && bool_style == OPT_BOOL_PLUS_MINUS)
        return " (+|-)" + option.name;
    std::string h = " -" + option.name;
    switch (option.type) {
    case OPT_BOOL:
        return h + "=BOOL";
    case OPT_UINT:
    case OPT_INT:
        return h + "=INT";
    case OPT_FLOAT:
        return h + "=FLOAT";
    case OPT_STR:
        return h + "=STR";
    default:
        return h;
    }
}

void OptionParser::print_help(std::ostream& out, const std::string& header, OptionPrintOrder order,
                              OptionPrintStyle style) const {
    if (!header.empty())
        out << header << "\n";
    // The entries are sorted through pointers into the table, which spares copying each Option
    // with its texts.
    std::vector<const Option*> sorted;
    for (const auto& entry : options)
        sorted.push_back(&entry.second);
    sortimpl::sort(sorted.data(), sorted.size(), [order](const Option* a, const Option* b) {
        switch (order) {
        case OPT_ORDER_ADDED:
            return a->order < b->order;
        case OPT_ORDER_NAME:
            return a->name < b->name;
        case OPT_ORDER_TYPE_ADDED:
            return a->type != b->type ? a->type < b->type : a->order < b->order;
        case OPT_ORDER_TYPE_NAME:
            return a->type != b->type ? a->type < b->type : a->name < b->name;
        // This branch serves OPT_ORDER_GROUP. It makes the options of one group adjacent, which
        // the headings below rely on to appear once per group.
        default:
            return a->group != b->group ? a->group < b->group : a->name < b->name;
        }
    });

    std::size_t column = 0;
    unsigned width = 0;
    if (style == OPT_PRINT_INDENTED) {
        column = 10;
        width = 70;
    } else if (style == OPT_PRINT_ALIGNED) {
        if (sorted.empty()) {
            column = 3;
        } else {
            // A widest head of 12 characters gives column 13 and a help width of 67. Since each
            // head is followed by one blank, a head of 8 characters is then padded by 13 - 8 - 1 =
            // 4 more.
            for (const Option* option : sorted)
                column = std::max(column, head(*option).size());
            ++column;
        }
        width = static_cast<unsigned>(80 - column);
    }

    bool first_group = true;
    int group = 0;
    for (const Option* option : sorted) {
        // The flag is needed beside the number comparison because 0 is a real group, holding
        // options added before a group was named.
        if (order == OPT_ORDER_GROUP && (first_group || option->group != group)) {
            if (!first_group)
                out << "\n";
            // Group 0 has no entry in group_names, so its heading is an empty line.
            auto name = group_names.find(option->group);
            out << (name != group_names.end() ? name->second : std::string()) << "\n";
            first_group = false;
            group = option->group;
        }
        const std::string h = head(*option);
        out << h << " ";
        if (style == OPT_PRINT_TAB) {
            out << "\t" << option->help << "\n";
            continue;
        }
        std::vector<std::string> lines;
        break_into_lines(option->help, width, lines);
        if (style == OPT_PRINT_INDENTED)
            out << "\n" << std::string(10, ' ');
        else if (h.size() + 1 < column)
            out << std::string(column - h.size() - 1, ' ');
        out << lines[0] << "\n";
        for (std::size_t i = 1; i < lines.size(); ++i)
            out << std::string(column, ' ') << lines[i] << "\n";
    }
    out.flush();
}

void OptionParser::get_options_set(hsh::HashSet<std::string>& out) const {
    for (const auto& entry : options) {
        // The registration key goes into the set, not the display name, so the results can be
        // passed back to the getters.
        if (entry.second.set)
            out.insert(entry.first);
    }
}

} // namespace zent
