// The solver's diagnostic channel: messages with levels and sections.
#ifndef ZENTROV_UTILS_LOGGER_H
#define ZENTROV_UTILS_LOGGER_H

#include "zentrov/utils/hashmap.h"

#include <ostream>
#include <string>

namespace zent {

// Level of the message being written: `log << loglevel(2) << ...`.
struct loglevel {
    explicit loglevel(int l) : level(l) {}
    int level;
};

// Ends a message: newline and flush when it was printed.
struct EndLog {};
// Ends a message with a flush and no newline.
struct FlushLog {};
// Mutes the rest of the message unless the output is a terminal.
struct TTYLog {};

static constexpr EndLog endlog{};
static constexpr FlushLog flushlog{};

// A message is `log(section) << loglevel(n) << values... << endlog`, both
// the section and the level optional; it prints when its section is enabled
// and 0 <= level <= verbosity. The logger adds no prefix of its own.
class Logger {
public:
    Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    Logger& operator()(const char* section);
    Logger& operator<<(const loglevel& level);
    Logger& operator<<(const EndLog&);
    Logger& operator<<(const FlushLog&);
    Logger& operator<<(const TTYLog&);

    template <class T> Logger& operator<<(const T& value) {
        if (printable()) {
            clear_interactive_progress();
            *out_ << value;
        }
        return *this;
    }

    void set_verbosity(int verbosity) { verbosity_ = verbosity; }
    int get_verbosity() const { return verbosity_; }
    // The stream is not owned.
    void set_stream(std::ostream& out) { out_ = &out; }
    std::ostream& get_stream() const { return *out_; }

    void enable_section(const char* name);
    void disable_section(const char* name);
    bool section_enabled(const char* name) const;
    void enable_all_sections(bool yes) { all_sections_ = yes; }

    void enable_interactive_progress(bool yes) { interactive_progress_ = yes; }
    bool interactive_progress_enabled() const { return interactive_progress_; }
    // Draws the next spinner character on a terminal.
    void show_interactive_progress();
    void clear_interactive_progress();

private:
    using SectionSet = hsh::HashSet<std::string, hsh::hash<std::string>>;

    bool printable() const {
        return !section_muted_ && current_level_ >= 0 && current_level_ <= verbosity_;
    }
    void end_message();

    int verbosity_;
    // Negative: muted for the rest of the message.
    int current_level_;
    std::ostream* out_;
    SectionSet sections_;
    bool section_muted_;
    bool all_sections_;
    bool interactive_progress_;
    // The line under the last message may hold a spinner character.
    bool progress_pending_;
    char spinner_[4];
    int spinner_pos_;
};

} // namespace zent

#endif
