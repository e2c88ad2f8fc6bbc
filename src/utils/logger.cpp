/*
 * Defines the shared log, which writes to standard output with verbosity 2, and the handling of
 * the token that ends a message.
 */
#include "src/utils/logger.h"

#include <iostream>

namespace vostrel {

Logger Logger::log(2, std::cout);
const Logger::EndLog Logger::end{};

Logger::Logger(std::int32_t verbosity, std::ostream& stream)
    : verbosity(verbosity), stream(stream) {}

Logger::~Logger() = default;

Logger& Logger::operator<<(EndLog) {
    // Tested before the level is reset, so a suppressed message leaves no empty line.
    if (enabled()) {
        stream << '\n';
        stream.flush();
    }
    current_level = -1;
    return *this;
}

void Logger::flush() {
    if (enabled()) {
        stream.flush();
    }
}

} // namespace vostrel
