// The script's lines, each read with a bound on its length.
#include "host_program/program.h"

#include <cerrno>
#include <cstring>

ScriptReader::Read ScriptReader::next(std::string& line)
{
    line.clear();
    bool any = false;
    bool over = false;
    for (;;) {
        errno = 0;
        const int c = std::getc(in_);
        if (c == EOF) {
            // The end of the script, or a read that failed: only the stream's
            // error flag tells them apart.
            if (std::ferror(in_)) {
                failure_ = std::strerror(errno != 0 ? errno : EIO);
                return failed;
            }
            if (!any)
                return end;
            break;  // a last line without a line end
        }
        any = true;
        if (c == '\n')
            break;
        // One byte past the bound is kept for a CR that the line end takes;
        // past that, nothing more of the line is kept.
        if (line.size() <= longest_)
            line.push_back(static_cast<char>(c));
        else
            over = true;
    }
    ++number_;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (over || line.size() > longest_) {
        line.clear();
        return tooLong;
    }
    return Read::line;
}

std::string byteCount(std::size_t bytes)
{
    constexpr std::size_t kMiB = 1024 * 1024;
    if (bytes != 0 && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}
