// Whole-file replacement that leaves either the old file or the whole new one
// (only the in-place rewrite, used where nothing else could write the file at
// all, can be cut short), and never does more than a plain truncating rewrite
// of the file could have done; and the matching bounded, non-blocking read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The largest file either of the plugin's files may be. A million training
// packs take about 30 MB; anything past this is not a list the plugin wrote,
// and reading it whole could take all the game's memory.
inline constexpr std::uintmax_t kLargestPluginFile = std::uintmax_t{64} << 20;

// Writes `text` through to the file `file` names (a symbolic link is followed
// to its final target and stays a link), as text: line feeds become CRLF on
// Windows. Returns false, and leaves everything as it was, where a plain
// truncating write would have failed or where the reader refuses the file: an
// existing target that the process cannot both read and write, or that has
// the read-only attribute (Windows), or that is not a regular file (a FIFO, a
// folder, a device; found out without blocking), or that is larger than
// kLargestPluginFile; also when `text` itself is larger.
// Otherwise the text goes to a new temporary file beside the target, created
// exclusively under an unguessable name, given the old file's permission bits
// (and owner, where it can be), and renamed over the target in one step; after
// that, temporaries of the same file that a killed save left behind are
// removed. When no temporary can be made there (a folder the process may not
// write), or a rename would do what the plain write could not (cut a file off
// from its other hard links, hand it to another owner), or the system refuses
// the rename of the finished temporary while the file itself may be written
// (a file that is a mount point, or on another device: EBUSY, EXDEV, EPERM;
// on Windows a scanner or indexer that holds the file, after a few short
// retries), the existing file is rewritten in place, every write checked. On
// any failure the temporary is removed and the result is false, and `why`,
// when given, says why (as for replaceFileBytes, below). Never throws.
bool replaceFileText(const std::filesystem::path& file, std::string_view text, std::string* why = nullptr);

// The same, for bytes stored exactly as given (no text mode): a file that is
// not text, such as the host program's screenshot. When it fails and `why` is
// given, `why` says why in a few words: the system's own (strerror's), or
// what the target is that the save refuses.
bool replaceFileBytes(const std::filesystem::path& file, std::string_view bytes, std::string* why = nullptr);

// A fresh temporary name beside `file` as replaceFileText makes them: the
// file's own name, ".~kr", 16 random hexadecimal digits, ".tmp". Two calls
// never give the same name in practice, and no other user can guess one.
std::filesystem::path temporarySibling(const std::filesystem::path& file);

// Whether `name` is one of the temporary names replaceFileText makes (or
// made, in earlier versions: name, process id, counter) for a file named
// `fileName` in the same folder. Nothing else in a folder is ever removed.
bool isOwnTemporaryName(std::string_view name, std::string_view fileName);

// The bytes a text-mode write of `text` stores: a carriage return before
// every line feed on Windows, the text as it is elsewhere.
std::string textModeBytes(std::string_view text);
// How much of a file's `bytes` a text-mode read gives: on Windows the text
// ends at the first Ctrl-Z byte, elsewhere it is all of them. (Line ends are
// left as they are.)
std::size_t textModeLength(std::string_view bytes);

// Reads a whole file's bytes as they are, with no line-end translation: a
// Windows text-mode read would end the file at the first Ctrl-Z byte, and
// whatever followed would be lost at the next save. Callers fold CRLF
// themselves. Only a regular file (links followed) of at most
// kLargestPluginFile bytes is read, opened so that nothing can block; false
// when it is not read, also when memory runs out (bytes are then empty). A
// read error part way keeps what was read before it. Never throws.
bool readFileBytes(const std::filesystem::path& file, std::string& bytes);

// Whether the file, opened and read as readFileBytes reads it, holds exactly
// `bytes`: compared a slice at a time as it is read, so a long file costs no
// copy of itself in memory. False when it is not read, or holds anything
// else. Never throws.
bool fileHoldsBytes(const std::filesystem::path& file, std::string_view bytes);
