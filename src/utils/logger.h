#ifndef TARNWICK_UTILS_LOGGER_H
#define TARNWICK_UTILS_LOGGER_H

#include <cstdint>
#include <ostream>

namespace vostrel {

// The checker's progress log. A message is streamed as
//   Logger::log << Logger::level(n) << parts... << Logger::end;
// and printed only when the verbosity is at least its level. A message that
// sets no level has level -1, which the end token restores after every message.
class Logger {
public:
    struct LogLevel {
        std::int32_t level;
    };
    struct EndLog {};

    static Logger log;
    static const EndLog end;

    static LogLevel level(std::int32_t n) { return LogLevel{n}; }

    Logger(std::int32_t verbosity, std::ostream& stream);
    virtual ~Logger();

    std::int32_t get_verbosity() const { return verbosity; }
    void set_verbosity(std::int32_t value) { verbosity = value; }

    Logger& operator<<(LogLevel l) {
        current_level = l.level;
        return *this;
    }

    template <typename T> Logger& operator<<(const T& value) {
        if (enabled()) {
            stream << value;
        }
        return *this;
    }

    Logger& operator<<(EndLog);

    void flush();

private:
    bool enabled() const { return verbosity >= current_level; }

    std::int32_t verbosity;
    std::int32_t current_level = -1;
    std::ostream& stream;
};

} // namespace vostrel

#endif
