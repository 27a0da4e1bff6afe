// Outside text (a file's value, a key, a remote setting) made safe to put into a log line.
//
// Control characters cannot start a line of their own or drive the terminal: a line feed
// shows as \n, a carriage return as \r, a tab as \t, any other control byte (NUL, ESC, DEL)
// and any byte that is not part of well-formed UTF-8 as \xHH in hexadecimal, and a backslash
// as \\ so that what is shown reads back to exactly one text. Text longer than the limit is
// cut at a character boundary and its full length stated, so a huge value cannot flood the
// log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kLogTextMaxBytes = 200;

std::string logText(std::string_view text, std::size_t maxBytes = kLogTextMaxBytes);

// The same escaping without the cut and without touching backslashes: what the log itself
// does to a whole line, so that nothing written anywhere can break a line in two.
std::string escapeControls(std::string_view line);

}  // namespace engine
