#pragma once
// The unattended mode of quibex-setup, for silent deployment and for tests:
// the installation the main window would make, without a window. It reads
// the installation record, picks the folder ("-installdir=<folder>" or the
// window's default), makes the install button's checks, removes an earlier
// installation as "安装最新版本" does, runs the pipeline, prints every event
// on standard output as "event <code> <value> <text>" (UTF-8; control
// characters as ^M, ^J, ..., a literal caret as ^^), and on success writes
// the record and starts the product as the finished page does.
//
// Where the entry point calls it: after the start-up steps (library
// hardening, crash filter, transfer library, single-instance mutex, tracker,
// ApplyCommandLine), in place of creating and running the main window, when
// IsUnattendedRequested(options) holds; the shutdown steps follow as after
// the modal loop, and RunUnattended's result becomes the exit status.
// Main thread.

#include <ostream>

#include "utils/CommandLine.h"

// Exit statuses of the unattended mode. A second installer never gets here:
// start-up ends it with -1 (status 255).
inline constexpr int kUnattendedInstalled = 0;
inline constexpr int kUnattendedDownloadFailed = 1;
inline constexpr int kUnattendedInstallFailed = 2;
inline constexpr int kUnattendedEarlierNotRemoved = 3;
inline constexpr int kUnattendedRefused = 4;

// "-unattended=true" is on the command line.
bool IsUnattendedRequested(const CommandLineOptions& options);

// Runs one installation and returns its exit status; prints to `out`.
int RunUnattended(const CommandLineOptions& options, std::ostream& out);
// The same, printing to standard output.
int RunUnattended(const CommandLineOptions& options);
