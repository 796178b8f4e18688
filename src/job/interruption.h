// Interruptions of a job: SIGINT, SIGTERM, SIGHUP, SIGQUIT and, for z64cli, a closed standard
// output. The first one asks the job to stop; the job ends as it must (a dump stops at its next
// piece, a save write is finished and checked, then rolled back) and the front end then says
// what happened and ends by the signal.
#pragma once
#include <QByteArray>


// SIGPIPE is ignored for the whole program: a closed output shows as a failed write instead.
void ignore_broken_pipe();

// Catches the interrupting signals for a job. The first raises the job's cancel request (for the
// job running and any later one) and writes note to stderr.
// A later one ends the process at once, unless the job must be let finish (a save write): then
// it writes still and the job goes on.
void watch_interruptions(bool must_finish, const QByteArray& note, const QByteArray& still);
// Becomes readable at the first interruption: a front end's event loop watches it.
int interruption_notice_fd();
// Keeps the interrupting signals from the calling thread and the threads it starts: a job thread
// calls it first, so they reach the main thread only and no device transfer is cut short by one.
void block_interruptions_in_this_thread();
// Standard output failed: taken as a hangup.
void interrupt_for_closed_output();
// Looks whether standard output was closed by its reader (a pipe shows it before a write fails).
void check_output_open();
// The first interruption's signal, 0 when there was none.
int interruption_signal();
// A name for the user: "SIGINT", ..., "a closed output" for a failed standard output.
const char* interruption_name(int signal_number);
// Ends the process by the interruption's own signal, so a calling shell sees how it ended.
[[noreturn]] void end_by_interruption();
