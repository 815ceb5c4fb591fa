#pragma once
// The program clock: one program-wide count of seconds since 1970. Start-up reads it and the
// main frame's timer refreshes it every second; change stamps, upload due times, the picture
// index's save deadlines and the schedules read it instead of the system time, so that a test
// can set it to any moment and step it.
#include <cstdint>

// The clock's current value. Before the first refresh it holds the time the program started.
int64_t ProgramClockNow();
// Sets the clock to the system's current time (start-up and the frame's one-second timer).
void RefreshProgramClock();
// Sets the clock to a given moment (tests, which then step it themselves).
void SetProgramClock(int64_t secondsSince1970);
