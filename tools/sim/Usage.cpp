/*
 * Supplies the command-line help as one constant string, which doubles as the reference for the
 * script language: set-up commands, program commands, state commands, report keys and exit
 * statuses. Nothing is computed or checked here, so the text has to be kept in step by hand with
 * the code that carries the commands out.
 */
#include "Usage.h"

namespace sim {

// Returns a pointer to a string literal, which lives as long as the process; the caller must
// neither free nor modify it.
const char* UsageText() {
  // A raw literal prints exactly as laid out, so the indentation and line breaks here are the
  // output's. It also keeps the registry path intact: in an ordinary literal the \t in it would
  // become a tab. The text may hold quotes, but a closing parenthesis directly followed by a
  // double quote would end it early. The list of keys mirrors FixedKeys and the box.N pattern in
  // StateReport.cpp, and the exit statuses 0, 1 and 2 are the values of TExitStatus in
  // Simulator.h, so a change to either belongs here too.
  return R"(usage: pulsegrid-sim [SCRIPT | -]
       pulsegrid-sim --help

Runs the gauge on a simulated machine (virtual clock, screen, memory and registry), driven
by a script read from SCRIPT, or from standard input when it is absent or "-".
One command a line; blank lines and lines starting with # are ignored.

Set-up (before start):
  screen W H                    screen size in pixels: one monitor at 0,0
  monitors X,Y,W,H[*] ...       the monitors, the primary one marked with *, e.g.
                                monitors 0,0,1920,1080* 1920,0,1280,1024
                                (unmarked: the one at 0,0, else the first)
  scale N                       the display's whole scale, 1 to 8: the window is N times
                                the gauge's size; mouse positions are the window's pixels
  dateformat FORMAT SEP         short date format and separator, e.g. dateformat yyyy/MM/dd /
Set-up (before or after start):
  memory TOTAL AVAIL            physical memory in bytes, read by the next ticks
  cpu-busy PERCENT              the processor's busy share from now on, 0 to 100
  lateness MS                   how late the CPU gauge's worker wakes after each sleep
  timer-granularity MS          timed waits end on the ticks of a clock of this period
                                (15.625: a system without high-resolution timers); 0: on time
  now YYYY-MM-DD HH:MM:SS       local date and time at this instant; the clock runs on from it
  registry-dword NAME VALUE     a DWORD under Software\tarnwick\vessk (l, t: the saved place)
  registry-string NAME TEXT     a REG_SZ value there, for bad data
  registry-fail open|create     no key can be opened / a missing key cannot be created
  registry-fail write NAME      writing value NAME fails
  registry-fail off             clears the injected faults
Program:
  start                         runs the program; the commands below run as its message loop
  advance DURATION              virtual time: 250 or 250ms, 2s, 1m, 1h
  press left|right X Y          mouse button down, window coordinates
  release left|right X Y        mouse button up
  click left|right X Y          press, then release
  move X Y                      pointer move; during a move drag, relative to where the
                                window was when the drag began
  menu N | menu dismiss         choose item N (from 0) of the open popup menu, or close it
  close                         the window manager's close request
  restore                       restore after a minimise
  Once the program has ended, these are skipped with a note on standard error.
State (any time):
  print [KEY]                   the state as "key: value" lines, or one line
  expect KEY [VALUE...]         exit 1 unless KEY's value is VALUE (the rest of the line)
  snapshot FILE.png             the window as shown, outside its outline transparent

Keys: clock (virtual ms), window (left top width height), shown, stay-on-top, minimised,
  label, cpu and mem (lit segments, e.g. 1-7, or none), greeting, hint, menu (the open menu's
  items, separated by " | "), boxes (error boxes so far), box.N.caption, box.N.text,
  l and t (stored place, "-" when missing or not a DWORD), presents, ended, exit.
  "-" means there is no such thing now: no window, no form, no menu, no exit code yet.

Exit status: 0 when the script ran through, 1 when an expect failed, 2 for an unknown
command, bad arguments, a command out of place or a command that could not be carried out.
)";
}

}  // namespace sim
