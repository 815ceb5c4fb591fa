#pragma once
// A thread's own table of open files.
//
// The threads of a process share one table of open files: each open and close takes the table's
// lock, and each read and write takes a reference on its file, so threads that open, read and
// close many small files at once spend much of their time on the table's memory passing between
// processors. A helper thread that does only that can take a table of its own: a copy of the
// process's table as it is when taken, after which the files this thread opens exist for it alone
// and the ones the others open or close later are not seen here.
//
// So a thread that took one must keep no file of its own open past its own work (another thread
// would find nothing, or another file, under that number), and must not use a number another
// thread opened after the copy. Its table goes with the thread's end, and the files only it still
// held with it.
namespace platform {

// Gives the calling thread a table of its own; false (the shared one kept) when the system
// refuses it. Meant for helper threads that end with their work, never for a long-lived thread.
bool TakeOwnFileTable();

// Whether the calling thread has a table of its own.
bool HasOwnFileTable();

}  // namespace platform
