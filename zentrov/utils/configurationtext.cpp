// Configuration text: lines of "key = value", comments after a leading "#",
// and section headers "[name]" or "[name, name, ...]".
#include "zentrov/utils/configurationsetter.h"

#include "zentrov/utils/tokenizer.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <sstream>

namespace zent {

// The one piece is a comment line, so loading the defaults adds no entries. Pieces are joined with
// nothing between them, so a line feed has to be part of the piece.
const char* const zent_default_config[] = {"# default configuration settings (empty)\n", nullptr};

namespace {

bool is_space(char c) {
    // Bytes above 127 are negative where char is signed, and isspace is undefined for such values,
    // hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_space(text[begin]))
        ++begin;
    while (end > begin && is_space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

[[noreturn]] void bad_format(const std::string& line) {
    throw OptionParser::error("bad format of configuration file", line, "", "");
}

} // namespace

// Each call starts in the default section, whatever header the previous text ended with. Entries
// stored before a bad header stay stored.
void ConfigurationSetter::load(std::istream& in, int level) {
    using Tokens = str::Tokenizer::TokenizerImpl<str::Tokenizer::IsDelim>;
    // Entries go to the target and then to the extra targets of a header
    // that names several sections. Sections never move in the map.
    std::vector<OptEntry>* target = &section("");
    std::vector<std::vector<OptEntry>*> extra_targets;
    std::string raw;
    while (std::getline(in, raw)) {
        // Trimming also drops the carriage return of a CRLF line. Only a leading "#" starts a
        // comment, so "a = 1 # x" has the value "1 # x".
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A header with one name sets only the target, so extra targets left from an earlier
            // header would go on receiving entries.
            extra_targets.clear();
            if (line.size() == 1 || line.back() != ']')
                bad_format(line);
            // The line has at least its two brackets here, so size() - 2 cannot wrap; "[]" gives
            // an empty name and is refused.
            std::string names = trim(line.substr(1, line.size() - 2));
            if (names.empty())
                bad_format(line);
            if (names == "default")
                names.clear();
            if (names.find(',') == std::string::npos) {
                target = &section(names);
                continue;
            }
            std::vector<std::vector<OptEntry>*> sections;
            Tokens t(names, str::Tokenizer::IsDelim(","));
            for (auto it = t.begin(); it != t.end(); ++it) {
                const std::string name = trim(*it);
                if (name.empty())
                    bad_format(line);
                sections.push_back(&section(name));
            }
            // For "[a, b, c]" the target becomes c and the extra targets a and b, so a following
            // entry is stored in all three.
            target = sections.back();
            sections.pop_back();
            extra_targets = sections;
            continue;
        }
        Tokens t(line, str::Tokenizer::IsDelim("="), 1);
        auto it = t.begin();
        const std::string key = trim(*it);
        // A line without "=" yields one token and gets an empty value; whether the key accepts
        // that is settled when the sections are applied.
        const std::string value = ++it != t.end() ? trim(*it) : std::string();
        const OptEntry entry{key, value, level};
        target->push_back(entry);
        for (std::vector<OptEntry>* extra : extra_targets)
            extra->push_back(entry);
    }
}

void ConfigurationSetter::load_default() {
    std::stringstream text;
    for (const char* const* piece = zent_default_config; *piece != nullptr; ++piece)
        text << *piece;
    text.seekg(0);
    // Level 3 ranks last, so the defaults may be loaded before or after other text without
    // replacing its values.
    load(text, 3);
}

void ConfigurationSetter::dump(const Configuration& config, std::ostream& out,
                               const std::string& section) const {
    if (!section.empty())
        out << "[" << section << "]\n";
    out.setf(std::ios::boolalpha);
    dump(config, out, ConfigFileEntryPrinter());
}

void ConfigFileEntryPrinter::print(std::ostream& out, const std::string& key, bool value) const {
    // The dump passes the list of every logging section as true; "ALL" is
    // what reads back as that list.
    if (key == "debug.log_sections" && value)
        out << key << " = ALL\n";
    else
        out << key << " = " << (value ? "true" : "false") << "\n";
}

void ConfigFileEntryPrinter::print(std::ostream& out, const std::string& key, int value) const {
    out << key << " = " << value << "\n";
}

void ConfigFileEntryPrinter::print(std::ostream& out, const std::string& key,
                                   unsigned int value) const {
    out << key << " = " << value << "\n";
}

void ConfigFileEntryPrinter::print(std::ostream& out, const std::string& key, double value) const {
    // Uses the stream's own precision; at the default of 6 digits, 0.123456789 is written as
    // 0.123457.
    out << key << " = " << value << "\n";
}

void ConfigFileEntryPrinter::print(std::ostream& out, const std::string& key,
                                   const std::string& value) const {
    out << key << " = " << value << "\n";
}

} // namespace zent
