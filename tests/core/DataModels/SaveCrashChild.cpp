// The process the save-crash test kills: it opens the survey file it is
// given, adds two stations and saves, and the save kills it once the new
// text is on disk and before it replaces the old file. A program of its own
// rather than a fork of the test, whose other threads could hold a lock the
// copy would then wait on for ever.
//
//   save_crash_child <survey file> <folder for its own temporary folders>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/core/DataModels/DocumentFixture.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_crash_child <survey file> <temporary folder>\n");
        return 2;
    }
    // A killed process removes nothing: its settings and log folders go
    // where the test removes them.
    ::setenv("TMPDIR", argv[2], 1);
    doctest::TOpenDocument d;
    if (!d.doc.LoadFromFile(argv[1])) {
        std::fprintf(stderr, "%s\n", d.doc.LoadError().c_str());
        return 3;
    }
    doctest::AddStations(d, 4, 2);
    d.doc.SetBeforeReplaceHook([] { ::raise(SIGKILL); });
    d.doc.SaveToFile(argv[1]);
    return 4;  // still alive: the save never reached the rename
}
