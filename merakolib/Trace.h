#pragma once
// MERAKO_TRACE=FILE: one line per library call appended to FILE, off by default.
//
//   TIME <TAB> CALL <TAB> COMMAND <TAB> ANSWER <TAB> RESULT <TAB> DURATION
//
// TIME is UTC with microseconds; COMMAND and ANSWER are escaped so that a line stays one
// line (\r \n \t \\ and \xHH for other bytes outside printable ASCII); RESULT is the result
// and, for a failure, the reason in parentheses (also, for any call, how many replies of
// other requests it read past: "2 stale replies discarded"); DURATION is in microseconds.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace merakolib {

class CTrace {
public:
    ~CTrace();
    // Reads MERAKO_TRACE again: tracing starts, stops or moves to another file.
    void Configure();
    bool Enabled() const { return m_file != nullptr; }
    void Write(std::string_view call, std::string_view command, std::string_view answer, int result,
               std::string_view reason, std::chrono::steady_clock::duration took);

    static std::string Escape(std::string_view text);

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
};

} // namespace merakolib
