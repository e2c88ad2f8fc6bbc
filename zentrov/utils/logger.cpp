/*
 * Moves one message at a time through a mute flag and a level, and draws a spinner between
 * messages. The section call sets section_muted_, a level or the terminal test changes
 * current_level_, and both last until an end or flush marker resets them through end_message. With
 * progress enabled, a printed end marker arms progress_pending_, and the next printed value
 * disarms it before writing.
 */
#include "zentrov/utils/logger.h"

#include "zentrov/utils/terminal.h"

#include <iostream>

namespace zent {

Logger::Logger()
    : verbosity_(0), current_level_(0), out_(&std::cout), section_muted_(false),
      all_sections_(false), interactive_progress_(false),
      progress_pending_(false), spinner_{'-', '\\', '|', '/'}, spinner_pos_(0) {}

Logger& Logger::operator()(const char* section) {
    section_muted_ = !section_enabled(section);
    return *this;
}

Logger& Logger::operator<<(const loglevel& level) {
    // A negative level is the mute left by TTYLog. Keeping it stops a later loglevel in the same
    // message from making the rest print.
    if (current_level_ >= 0) {
        current_level_ = level.level;
    }
    return *this;
}

Logger& Logger::operator<<(const EndLog&) {
    if (printable()) {
        *out_ << '\n';
        out_->flush();
        if (interactive_progress_) {
            progress_pending_ = true;
        }
    }
    end_message();
    return *this;
}

Logger& Logger::operator<<(const FlushLog&) {
    if (printable()) {
        out_->flush();
    }
    end_message();
    return *this;
}

Logger& Logger::operator<<(const TTYLog&) {
    if (!is_terminal(*out_)) {
        current_level_ = -1;
    }
    return *this;
}

void Logger::end_message() {
    current_level_ = 0;
    section_muted_ = false;
}

void Logger::enable_section(const char* name) {
    sections_.insert(name);
}

void Logger::disable_section(const char* name) {
    sections_.erase(name);
}

bool Logger::section_enabled(const char* name) const {
    if (all_sections_ || name[0] == '\0') {
        return true;
    }
    // With nothing enabled, a named section stays silent, while the empty name has already passed
    // above.
    if (sections_.empty()) {
        return false;
    }
    return sections_.find(name) != sections_.end();
}

void Logger::show_interactive_progress() {
    if (!interactive_progress_ || !is_terminal(*out_)) {
        return;
    }
    *out_ << '\r' << spinner_[spinner_pos_];
    out_->flush();
    spinner_pos_ = (spinner_pos_ + 1) % 4;
}

void Logger::clear_interactive_progress() {
    if (!progress_pending_) {
        return;
    }
    if (is_terminal(*out_)) {
        *out_ << '\r';
    }
    progress_pending_ = false;
}

} // namespace zent
