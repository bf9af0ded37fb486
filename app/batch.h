// The batch command, kinloom-batch: GEDCOM import and export, the database
// statistics and report programs from the shell, through the same code as
// the menus.
//
//   kinloom-batch DATABASE import FILE
//   kinloom-batch DATABASE export FILE
//   kinloom-batch DATABASE stats
//   kinloom-batch DATABASE report PROGRAM [OUTPUT]
//   kinloom-batch --help
//
// Exit status 0 on success, 1 when the work was refused or failed, 2 on
// wrong usage.
#pragma once

int batch_main(int argc, char** argv);

// Exit codes.
inline constexpr int BATCH_OK = 0;
inline constexpr int BATCH_FAILED = 1;
inline constexpr int BATCH_USAGE = 2;
