#pragma once
// Whole-file reading and the one atomic writer. Every file the program writes goes through
// WriteFileAtomic: the bytes go to a temporary file in the target's own folder, which is
// flushed to disk and then renamed over the target, so a crash leaves the old file or the new
// one, never a mix of both. Paths are UTF-8 file names.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Why a whole-file read gave nothing. A file that exists but cannot be read is not an empty
// one: callers must not save over it.
enum class ReadFailure {
  kNone,
  kMissing,     // no such file
  kUnreadable,  // it exists (or may exist) but could not be read: a folder, no permission, I/O error
};

// The whole file, or nothing; `why` (optional) tells a missing file from an unreadable one.
std::optional<std::string> ReadWholeFile(const std::string& path, ReadFailure* why = nullptr);
// The same for the file `name` in an open folder (openat: no walk of the folder's path), into
// `bytes`, whose memory a reader of many files uses again. False when it gave nothing.
bool ReadWholeFileAt(int folder, const char* name, std::string& bytes, ReadFailure* why = nullptr);
// The same for a file the folder's listing gave as a plain file, for a reader of very many small
// files: it is read at once into room for a small file, and asked for its kind and size only if
// it fills that room (one call to the system less for each file that fits). A folder or a
// device in its place is still refused.
bool ReadListedFileAt(int folder, const char* name, std::string& bytes, ReadFailure* why = nullptr);

// Replaces the file with exactly these bytes. False when any step failed; errno then holds the
// cause, the target is unchanged and no temporary file is left behind.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// One file of a batch of atomic writes: its new bytes, or its deletion when it has none.
struct AtomicFileChange {
  std::string path;
  std::optional<std::string_view> bytes;
  // After the batch: 0 when the change landed, else the errno of its failure (the file unchanged).
  int error = 0;
};

// The changes with the guarantees of WriteFileAtomic (and deletions, where a file that is not
// there is no failure), at about the disk's own cost: up to `threads` threads write and flush the
// temporary files together, then they are renamed in the order given, then every folder that
// changed is flushed once. Each change succeeds or fails on its own. No two changes may name the
// same file.
void WriteFilesAtomic(std::span<AtomicFileChange> changes, unsigned threads);

// A seam for tests and benchmarks: called on the writing thread with the target's path right
// before each new file's bytes are flushed to the disk, so that a slow disk can be had, or a write
// held at that moment. Null (the start): none.
using FlushSeam = void (*)(const std::string& path);
void SetFlushSeam(FlushSeam seam);

// True for the name of a temporary file of WriteFileAtomic (a base name, no folder).
bool IsAtomicWriteTempName(std::string_view name);
// Deletes the temporary files that interrupted atomic writes left in the folder and every folder
// below it (links to folders are not followed). The temporary files of this process's own writes
// (its id in their names, made since it began) are kept: the sweep may run on a thread of its own
// while the process writes. Only for a folder no other process writes at the same time. The
// number of files deleted.
int RemoveAtomicWriteLeftovers(const std::string& folder);

}  // namespace platform
