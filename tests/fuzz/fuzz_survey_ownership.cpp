// Fuzz target: the operator's operations on survey data and survey files,
// three bytes each (SurveyWritesModel.h: the operation, its argument, the
// answers to its questions), run against the survey data and its file
// ownership in a fresh folder. The promise: after every operation, each file
// the program wrote holds parts of one source only (its own survey's, or
// whatever one source the operator saved), unless a question named each
// other source and the file first; no write drops a part of a file unless
// the operator said Yes to a question naming that file; no part of the
// survey data is lost that no file holds unless the operator agreed to a
// clear or a reprocess; every station keeps the depth it was taken at.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Logging/LogManager.h"
#include "tests/core/DataModels/SurveyWritesModel.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Nothing drains the log queues here; keep them from growing.
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = MakeFuzzFolder() + "/run";
    std::string trace;
    const std::optional<swmodel::TFinding> finding = swmodel::RunFresh(folder, swmodel::DecodeOps(data, size), &trace);
    if (finding) {
        std::fprintf(stderr, "%s\n%s\noperations:\n%s", finding->kind.c_str(), finding->text.c_str(), trace.c_str());
        FuzzFail("survey writes carry one source unless each other is named, lose nothing unasked, keep depths");
    }
    return 0;
}
