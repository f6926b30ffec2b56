// Whole-file replacement that never leaves a file empty or half written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes `text` through a text-mode stream (line feeds become CRLF on
// Windows) to a temporary file beside `file`, and only when every write and
// the close succeeded renames it over `file` in one step. On any failure the
// temporary file is removed, `file` is left exactly as it was, and the result
// is false. Never throws.
bool replaceFileText(const std::filesystem::path& file, std::string_view text);

// The temporary name replaceFileText writes to next to `file`: the file's own
// name, then the process id and a per-process counter, so that two writers
// (two processes, or two calls in one) never share one. Nothing reads these
// names; a crash may leave one behind and readers go on opening `file` only.
std::filesystem::path temporarySibling(const std::filesystem::path& file);

// Reads a whole file's bytes as they are, with no line-end translation: a
// Windows text-mode read would end the file at the first Ctrl-Z byte, and
// whatever followed would be lost at the next save. Callers fold CRLF
// themselves. False when it cannot be opened; a read error part way keeps
// what was read before it.
bool readFileBytes(const std::filesystem::path& file, std::string& bytes);
