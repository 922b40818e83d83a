// The directories a run works in when the command names one (--into): making and entering them,
// and running the runs of several directories side by side, each in a process of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tessaron {

class Interrupts;
struct Platform;

// How the run of one directory ended: 0 complete (its marker removed), 1 not done in full (its
// marker kept, or ended by a signal), 2 its directory could not be made or entered.
struct PlaceOutcome {
  int status = 0;
  // The last lines the run showed on standard output that are not blank (three at most, the
  // last last), without their ends.
  std::vector<std::string> last_lines;
  // Whether the run wrote anything on standard error.
  bool said = false;
};

class Workplaces {
 public:
  virtual ~Workplaces() = default;
  // The working directory's absolute path; empty when it cannot be read.
  virtual std::string here() = 0;
  // Makes dir with its parents where missing: 0, or the error number of the failure. made gets
  // the directories this call made, parents first, for unmake.
  virtual int make(const std::string& dir, std::vector<std::string>& made) = 0;
  // Makes dir as make does, for directories of their own to be made in it side by side: where
  // this call made dir itself, the file system is asked to place the directories made in it
  // apart from one another, so that runs side by side do not all make their files in one part
  // of the disk, whose allocation they would queue on. A directory that was there is left as it
  // is. By default only make.
  virtual int make_for_many(const std::string& dir, std::vector<std::string>& made) { return make(dir, made); }
  // Removes the directories a make made, last first, where they are still empty.
  virtual void unmake(const std::vector<std::string>& made) = 0;
  // Makes dir the working directory: 0, or the error number of the failure.
  virtual int enter(const std::string& dir) = 0;
  // The cores the process may run on.
  virtual unsigned cores() = 0;
  // Runs body(k, platform) for k from 0 to count - 1, each in a process of its own on a platform
  // of its own, at most width at a time; body's result is that process's exit status. What each
  // shows on standard output and standard error is passed on whole and in its own order, run by
  // run in the order of k. done(k, outcome) is called in the order of k once run k's output has
  // been passed on; the line it gives back (when not empty) is written on standard error. On a
  // terminal, standard error shows the progress while there is more than one run. An interrupt
  // that interrupts notes (none: not looked at) is passed on once to every run going on, and no
  // run is started after it; the call returns when those have ended.
  virtual void side_by_side(std::size_t count, unsigned width, Interrupts* interrupts,
                            const std::function<int(std::size_t, Platform&)>& body,
                            const std::function<std::string(std::size_t, const PlaceOutcome&)>& done) = 0;
};

// The progress line of runs side by side: "tessaron: 12 of 1000 directories done, 1 incomplete".
std::string progress_text(std::size_t done, std::size_t total, std::size_t incomplete);

}  // namespace tessaron
