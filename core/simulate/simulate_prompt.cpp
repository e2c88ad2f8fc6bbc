/*
 * Asks the user for a state number or a line of text and reads the answer one character at a time
 * through next_char, which turns an interrupt into an end of input. Both prompts flush before
 * reading, so the question is visible while they wait, and test the flag again afterwards to tell
 * an interrupt from a real end of input.
 */
#include "core/simulate/simulate_prompt.h"

#include "core/utils/stream_mgr.h"

#include <cstdio>

namespace {

bool was_interrupted(const volatile sig_atomic_t* interrupted) {
    return interrupted != nullptr && *interrupted != 0;
}

// The next character, or EOF at the end of input or after an interrupt (whose error mark on the
// stream is cleared so that later reads work).
int next_char(FILE* in, const volatile sig_atomic_t* interrupted) {
    // Tested before the read as well, so that a pending interrupt does not wait for another key.
    if (was_interrupted(interrupted)) {
        return EOF;
    }
    int c = std::fgetc(in);
    if (c == EOF && std::ferror(in)) {
        std::clearerr(in);
    }
    return was_interrupted(interrupted) ? EOF : c;
}

} // namespace

int Simulate_prompt_choice(StreamMgr_ptr streams, int highest,
                           const volatile sig_atomic_t* interrupted) {
    FILE* in = StreamMgr_get_input_stream(streams);
    int choice = 0;
    if (highest < 1) {
        StreamMgr_print_output(streams,
                               "\nThere's only one available state. Press Return to Proceed.");
        StreamMgr_flush_streams(streams);
        int c;
        do {
            c = next_char(in, interrupted);
        } while (c != EOF && c != '\n');
    } else {
        StreamMgr_print_output(streams, "\nChoose a state from the above (0-%d): ", highest);
        while (true) {
            StreamMgr_flush_streams(streams);
            // A piece of at most 7 characters, ended early by a newline.
            char piece[8];
            int length = 0;
            int c = 0;
            // A longer line is taken in several pieces, each tried as a number of its own.
            while (length < 7 && (c = next_char(in, interrupted)) != EOF) {
                piece[length++] = (char)c;
                if (c == '\n') {
                    break;
                }
            }
            piece[length] = '\0';
            int value;
            // With highest 3, "2" is taken, even when the input ends without a newline, while "12"
            // and "x" prompt again.
            if (length > 0 && std::sscanf(piece, "%d", &value) == 1 && value >= 0 &&
                value <= highest) {
                choice = value;
                break;
            }
            if (c == EOF) {
                break;
            }
            StreamMgr_print_output(streams, "Choose a state from the above (0-%d): ", highest);
        }
    }
    // An interrupt wins over a number already parsed.
    if (was_interrupted(interrupted)) {
        return -1;
    }
    StreamMgr_print_output(streams, "\nChosen state is: %d\n", choice);
    return choice;
}

bool Simulate_prompt_line(StreamMgr_ptr streams, std::string& line,
                          const volatile sig_atomic_t* interrupted) {
    FILE* in = StreamMgr_get_input_stream(streams);
    StreamMgr_print_output(streams, "> ");
    StreamMgr_flush_streams(streams);
    line.clear();
    int c;
    while ((c = next_char(in, interrupted)) != EOF && c != '\n') {
        line.push_back((char)c);
    }
    return c == '\n' || (!line.empty() && !was_interrupted(interrupted));
}
